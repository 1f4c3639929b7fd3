#pragma once
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "richtext/document/rvrectitem.h"
#include "richtext/style/rvstyletypes.h"

class QIODevice;

namespace tavrino {
class TComponentReader;
class TComponentWriter;
}  // namespace tavrino

namespace tavrino::rv {

// A control class that documents may make by name when they read RVF. The program registers the classes
// its documents hold; a stream naming any other class makes no control.
struct TRVControlClass {
  QByteArray ClassName;
  const QMetaObject* Meta = nullptr;  // the widget class, to find the entry of a given control
  std::function<std::unique_ptr<QWidget>()> Create;
  // The class's own properties besides the bounds every control streams.
  std::function<void(const QWidget&, TComponentWriter&)> WriteProperties;
  // One property whose name has been read; False when the class does not know it (its value is then
  // skipped and reported).
  std::function<bool(QWidget&, TComponentReader&, QByteArrayView name)> ReadProperty;
};
// Replaces an entry of the same class name.
void RegisterRVControlClass(TRVControlClass controlClass);
const TRVControlClass* FindRVControlClass(QByteArrayView className);
// The class a control was made of by name, else the entry of its widget class or nearest registered
// ancestor; null when none.
const TRVControlClass* FindRVControlClassOf(const QWidget& control);
// A new control of a registered class; null for any other name.
std::unique_ptr<QWidget> CreateRVControl(QByteArrayView className);

// A control in the component stream format: "Left", "Top", "Width", "Height" (and "Enabled" when not)
// and the class's properties. An unregistered control is written with its Qt class name and bounds only.
QByteArray SaveComponentToBytes(const QWidget& control);
QByteArray SaveComponentToHex(const QWidget& control);
// Reads a control written by SaveComponentToBytes into component, making it first (when it is null) of the
// registered class className, or else of the class the stream names. onError hears about unknown
// properties and bad values; without it they fail the read. False (and a component made here freed) on
// any failure; parent, when given, becomes the control's parent.
bool LoadComponentFromBytes(QByteArrayView s, QWidget*& component, const QByteArray& className,
                            const std::function<void(const QString&)>& onError, QWidget* parent);
bool LoadComponentFromHex(QByteArrayView s, QWidget*& component, const QByteArray& className,
                          const std::function<void(const QString&)>& onError, QWidget* parent);

// A live widget inside the text. The item places it after formatting, hides it while it is not part of the
// shown document, can size it to a percentage of the text width, prints it through an image, and stores it
// in RVF through the component stream or asks the application for it by name.
class TRVControlItemInfo : public TRVRectItemInfo {
 public:
  explicit TRVControlItemInfo(TCustomRVData* rvData);
  TRVControlItemInfo(TCustomRVData* rvData, QWidget* control, TRVVAlign vAlign);
  ~TRVControlItemInfo() override;
  std::unique_ptr<TCustomRVItemInfo> NewOfSameClass(TCustomRVData* rvData) const override {
    return std::make_unique<TRVControlItemInfo>(rvData);
  }

  // 1 to 100: the control's width follows that percentage of the document width.
  int PercentWidth = 0;

  QWidget* Control() const { return FControl; }
  // The item owns the control unless it is shared.
  void SetControl(QWidget* control);
  // Moves the control of another item (a copy, which Assign leaves without one, takes its source's) here.
  void TakeControlFrom(TRVControlItemInfo& source);
  bool OwnsControl(const QObject* control) const override;
  bool Resizable() const { return FResizable; }
  bool Visible() const { return FVisible; }
  bool Shared() const { return FShared; }

  bool GetBoolValue(TRVItemBoolProperty prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const override;
  bool SetExtraIntProperty(TRVExtraItemProperty prop, int value) override;
  bool GetExtraIntProperty(TRVExtraItemProperty prop, int& value) const override;
  int GetRVFExtraPropertyCount() const override;
  void SaveRVFExtraProperties(QIODevice& stream) const override;
  void Assign(const TCustomRVItemInfo& source) override;
  int GetImageWidth(const TRVStyle* rvStyle) const override;
  int GetImageHeight(const TRVStyle* rvStyle) const override;
  int GetWidth(const TRVStyle* rvStyle) const override;
  int GetHeight(const TRVStyle* rvStyle) const override;
  int GetWidthEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const override;
  int GetHeightEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const override;
  int GetMinWidth(const TRVScreenAndDevice* sad, TCanvas* canvas, TCustomRVData* rvData) const override;
  void OnDocWidthChange(int docWidth, TRVDrawLineInfo& dli, bool printing, TCanvas& canvas, TCustomRVData* rvData,
                        const TRVScreenAndDevice* sad, int& hShift, int& desc, bool noCaching, bool reformatting,
                        bool useFormatCanvas) override;
  // Places the control at its item after formatting; it shows when the item is visible and unrotated.
  void AdjustInserted(int x, int y, bool adjustY, TCustomRVData* rvData) override;
  void Paint(int x, int y, TCanvas& canvas, TRVItemDrawStates state, const TRVDrawLineInfo& dli,
             TCustomRVData* rvData) override;
  // Printed through a bitmap that may split over pages when the item allows a least height on a page.
  std::unique_ptr<TRVDrawLineInfo> CreatePrintingDrawItem(TCustomRVData* rvData, const TParaInfo* para,
                                                          const TRVScreenAndDevice* sad) override;
  bool PrintToBitmap(TBitmap& bkgnd, bool preview, const TRVDrawLineInfo& dli, const TRVMultiDrawItemPart* part,
                     TRVColorMode colorMode, TCustomRVData* rvData) override;
  void Inserting(TCustomRVData* rvData, TRVRawByteString& text, bool safe) override;
  void MovingToUndoList(int itemNo, TCustomRVData* rvData, TRVUndoInfo* containerUndoItem) override;
  void MovingFromUndoList(int itemNo, TCustomRVData* rvData) override;
  void Hiding() override;
  void Unhiding(TCustomRVData* rvData) override;
  void Focusing() override;
  void SaveRVF(QIODevice& stream, TCustomRVData* rvData, int itemNo, int paraNo, const QByteArray& name,
               const TRVMultiDrawItemPart* part, bool forceSameAsPrev) override;
  bool ReadRVFLine(const QByteArray& s, TCustomRVData* rvData, int readType, int lineNo, int lineCount,
                   QByteArray& name, TRVFReadMode& readMode, TRVFReadState& readState, bool utf8Strings,
                   bool& assStyleNameUsed) override;
  // The other formats show what the document's owner says stands for the control.
  void SaveOOXML(QIODevice& stream, TCustomRVData* rvData, int itemNo, TRVDocXSavingData& savingData,
                 bool hiddenParent) override;
  void SaveRTF(QIODevice& stream, const QString& path, TCustomRVData* rvData, int itemNo, int level,
               TCustomRVRTFTables& rtfTables, const TRVIntegerList* styleToFont,
               TRVIntegerList* listOverrideOffsetsList1, TRVIntegerList* listOverrideOffsetsList2,
               bool hiddenParent) override;
  void SaveToHTML(QIODevice& stream, TCustomRVData* rvData, const QString& path, TRVSaveOptions saveOptions) const;
  void SaveToHTML(QIODevice& stream, TCustomRVData* rvData, int, const TRVRawByteString&, const QString& path,
                  const QString&, int&, TColor, TRVSaveOptions saveOptions, bool, TRVHTMLBulletList&,
                  const TRVHTMLListCSSList*) override {
    SaveToHTML(stream, rvData, path, saveOptions);
  }
  void SaveOOXML(QIODevice& stream, TCustomRVData* rvData, const QString& path) const;
  QString AsText(int lineWidth, TCustomRVData* rvData, const TRVRawByteString& text, bool textOnly, bool unicode,
                 TRVCodePage codePage) const override;

 private:
  QPointer<QWidget> FControl;
  bool FResizable = false;
  bool FVisible = true;
  bool FShared = false;
};

}  // namespace tavrino::rv
