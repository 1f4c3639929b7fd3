#pragma once
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "richtext/base/rvtypes.h"
#include "richtext/document/rvrectitem.h"
#include "richtext/style/rvstyletypes.h"

class QIODevice;

namespace tavrino::rv {

class TRVSeqList;
enum TRVSeqType : uint8_t;

// A short text drawn inline with a text style, like a picture: measured as a whole, in a box of at least
// MinWidth where the text is aligned.
class TRVLabelItemInfo : public TRVRectItemInfo {
 public:
  explicit TRVLabelItemInfo(TCustomRVData* rvData);
  TRVLabelItemInfo(TCustomRVData* rvData, int textStyleNo, const QString& text);
  std::unique_ptr<TCustomRVItemInfo> NewOfSameClass(TCustomRVData* rvData) const override {
    return std::make_unique<TRVLabelItemInfo>(rvData);
  }

  // Measured size in screen pixels, valid while FUpdated.
  mutable int Width = 0, Height = 0, Descend = 0, YOffs = 0;
  bool ProtectTextStyleNo = false;
  bool RemoveInternalLeading = false;
  int Cursor = 0;  // 0: the document's
  TAlignment Alignment = taLeftJustify;

  const QString& Text() const { return FText; }
  void SetText(const QString& value);
  int TextStyleNo() const { return FTextStyleNo; }
  void SetTextStyleNo(int value);
  TRVStyleLength MinWidth() const { return FMinWidth; }
  void SetMinWidth(TRVStyleLength value);
  TCustomRVData* ParentRVData() const { return FParentRVData; }
  void SetParentRVData(TCustomRVData* value) { FParentRVData = value; }
  TRVStyle* RVStyle() const;
  // The text measured on another canvas and the text printed; notes show something else.
  virtual QString GetMeasuredText(TCustomRVData*) const { return FText; }
  // dli: the draw item being printed, when known.
  virtual QString GetPrintedText(TCustomRVData*, const TRVDrawLineInfo* /*dli*/ = nullptr) const { return FText; }
  // The size must be measured again.
  void Changed() { FUpdated = false; }

  int GetAssociatedTextStyleNo() const override { return FTextStyleNo; }
  void SetAssociatedTextStyleNo(int value) override { SetTextStyleNo(value); }
  int GetMinWidth(const TRVScreenAndDevice* sad, TCanvas* canvas, TCustomRVData* rvData) const override;
  bool GetBoolValue(TRVItemBoolProperty prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const override;
  int GetHeight(const TRVStyle* rvStyle) const override;
  int GetWidth(const TRVStyle* rvStyle) const override;
  void Inserted(TCustomRVData* rvData, int itemNo) override;
  void OnDocWidthChange(int docWidth, TRVDrawLineInfo& dli, bool printing, TCanvas& canvas, TCustomRVData* rvData,
                        const TRVScreenAndDevice* sad, int& hShift, int& desc, bool noCaching, bool reformatting,
                        bool useFormatCanvas) override;
  void Paint(int x, int y, TCanvas& canvas, TRVItemDrawStates state, const TRVDrawLineInfo& dli,
             TCustomRVData* rvData) override;
  void Print(TCanvas& canvas, int x, int y, int x2, bool preview, bool correction, const TRVScreenAndDevice* sad,
             const TRVDrawLineInfo& dli, const TRVMultiDrawItemPart* part, TRVColorMode colorMode,
             TCustomRVData* rvData) override;
  void Assign(const TCustomRVItemInfo& source) override;
  void MarkStylesInUse(TRVDeleteUnusedStylesData& data) override;
  void UpdateStyles(TRVDeleteUnusedStylesData& data) override;
  void ApplyStyleConversion(TCustomRVData* rvData, int itemNo, int userData, int convType, bool recursive) override;
  void ConvertToDifferentUnits(TRVStyleUnits newUnits, TRVStyle* rvStyle, bool recursive) override;
  void MovingToUndoList(int itemNo, TCustomRVData* rvData, TRVUndoInfo* containerUndoItem) override;
  void MovingFromUndoList(int itemNo, TCustomRVData* rvData) override;
  // A label with its own Cursor shows it over the document.
  bool MouseMove(Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, int x, int y, int itemNo,
                 TCustomRVData* rvData) override;
  // A label in a hyperlink style follows the link.
  void Execute(TCustomRVData* rvData) override;
  bool SetExtraCustomProperty(const QByteArray& name, const QString& value) override;
  int GetRVFExtraPropertyCount() const override;
  void SaveRVFExtraProperties(QIODevice& stream) const override;
  void SaveRVF(QIODevice& stream, TCustomRVData* rvData, int itemNo, int paraNo, const QByteArray& name,
               const TRVMultiDrawItemPart* part, bool forceSameAsPrev) override;
  bool ReadRVFLine(const QByteArray& s, TCustomRVData* rvData, int readType, int lineNo, int lineCount,
                   QByteArray& name, TRVFReadMode& readMode, TRVFReadState& readState, bool utf8Strings,
                   bool& assStyleNameUsed) override;
  void SaveOOXML(QIODevice& stream, TCustomRVData* rvData, int itemNo, TRVDocXSavingData& savingData,
                 bool hiddenParent) override;
  void SaveRTF(QIODevice& stream, const QString& path, TCustomRVData* rvData, int itemNo, int level,
               TCustomRVRTFTables& rtfTables, const TRVIntegerList* styleToFont,
               TRVIntegerList* listOverrideOffsetsList1, TRVIntegerList* listOverrideOffsetsList2,
               bool hiddenParent) override;
  // The run's content in a DOCX document part.
  virtual void SaveOOXML(QIODevice& stream, TCustomRVData* rvData, int itemNo) const;
  QString AsText(int lineWidth, TCustomRVData* rvData, const TRVRawByteString& text, bool textOnly, bool unicode,
                 TRVCodePage codePage) const override;
  // The text as HTML: UTF-8 with rvsoUTF8, else entities, a trailing space kept when the next item
  // starts with one; floated in a div when CSS is used.
  void SaveToHTML(QIODevice& stream, TCustomRVData* rvData, int itemNo, TRVSaveOptions saveOptions,
                  bool useCSS) const;
  void SaveToHTML(QIODevice& stream, TCustomRVData* rvData, int itemNo, const TRVRawByteString&, const QString&,
                  const QString&, int&, TColor, TRVSaveOptions saveOptions, bool useCSS, TRVHTMLBulletList&,
                  const TRVHTMLListCSSList*) override {
    SaveToHTML(stream, rvData, itemNo, saveOptions, useCSS);
  }

  // Text metrics of text in the item's actual style on canvas (or a screen canvas); the width raised to
  // MinWidth when asked. Nothing without a style sheet.
  void Measure(int& width, int& height, TCanvas* canvas, const QString& text, TCustomRVData* rvData,
               bool applyMinWidth, bool canUseCustomPPI, int& descend, int& yOffs) const;
  // Draws text into rect: aligned in a box, or spread over the rectangle's width.
  void PaintLabel(const QRect& rect, TCanvas& canvas, TCustomRVData* rvData, const QString& text,
                  TRVColorMode colorMode, TRVItemDrawStates state) const;

 protected:
  void UpdateMe() const;
  // The RVF lines from the text style reference to the protection flag.
  void WriteLabelLines(QIODevice& stream, TCustomRVData* rvData) const;
  // One of those four lines (0 to 3).
  void ReadLabelLine(const QByteArray& s, TCustomRVData* rvData, int index, bool utf8Strings, bool& assStyleNameUsed);

  TRVStyleLength FMinWidth = 0;
  bool FCanUseCustomPPI = false;
  TCustomRVData* FParentRVData = nullptr;
  int FTextStyleNo = 0;
  QString FText;
  mutable bool FUpdated = false;
};

// A label showing the number of its place among the document's sequence items of the same name.
class TRVSeqItemInfo : public TRVLabelItemInfo {
 public:
  explicit TRVSeqItemInfo(TCustomRVData* rvData);
  TRVSeqItemInfo(TCustomRVData* rvData, const QString& seqName, TRVSeqType numberType, int textStyleNo,
                 int startFrom, bool reset);
  std::unique_ptr<TCustomRVItemInfo> NewOfSameClass(TCustomRVData* rvData) const override {
    return std::make_unique<TRVSeqItemInfo>(rvData);
  }

  int Counter = 0;
  int StartFrom = 0;
  bool Reset = false;
  QString SeqName;
  // With "%s" standing for the number text; a malformed one is shown as it is.
  QString FormatString;
  int FCachedIndexInList = -1;

  // Notes take theirs from the style sheet.
  virtual TRVSeqType NumberType() const { return FNumberType; }
  virtual void SetNumberType(TRVSeqType value);
  QString GetDisplayString(const TRVSeqList* list, int counter) const;
  virtual void CalcDisplayString(const TRVSeqList* list);
  // The text a note item owns and the name of its anchor in HTML; none for other sequences.
  virtual TCustomRVData* GetNoteDocument() const { return nullptr; }
  virtual QString GetHTMLAnchorName() const { return {}; }
  int GetIndexInList(const TRVSeqList* list);

  void Assign(const TCustomRVItemInfo& source) override;
  void MovingToUndoList(int itemNo, TCustomRVData* rvData, TRVUndoInfo* containerUndoItem) override;
  void MovingFromUndoList(int itemNo, TCustomRVData* rvData) override;
  void SaveRVF(QIODevice& stream, TCustomRVData* rvData, int itemNo, int paraNo, const QByteArray& name,
               const TRVMultiDrawItemPart* part, bool forceSameAsPrev) override;
  bool ReadRVFLine(const QByteArray& s, TCustomRVData* rvData, int readType, int lineNo, int lineCount,
                   QByteArray& name, TRVFReadMode& readMode, TRVFReadState& readState, bool utf8Strings,
                   bool& assStyleNameUsed) override;
  void SaveRTF(QIODevice& stream, const QString& path, TCustomRVData* rvData, int itemNo, int level,
               TCustomRVRTFTables& rtfTables, const TRVIntegerList* styleToFont,
               TRVIntegerList* listOverrideOffsetsList1, TRVIntegerList* listOverrideOffsetsList2,
               bool hiddenParent) override;
  // The simple field that encloses the item's run in a DOCX document part.
  void SaveOOXMLBeforeRun(QIODevice& stream, TCustomRVData*, int, TRVDocXSavingData&) override {
    SaveOOXMLBeforeRun(stream);
  }
  void SaveOOXMLAfterRun(QIODevice& stream, TCustomRVData*, int, TRVDocXSavingData&) override {
    SaveOOXMLAfterRun(stream);
  }
  void SaveOOXMLBeforeRun(QIODevice& stream) const;
  void SaveOOXMLAfterRun(QIODevice& stream) const;

 private:
  TRVSeqType FNumberType{};
};

// The sequence items of a document tree in document order; the document owns the items.
class TRVSeqList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TRVSeqItemInfo* Items(int index) const { return FItems.at(static_cast<size_t>(index)); }
  int IndexOf(const TRVSeqItemInfo* item) const;
  void Delete(int index);
  // At 0 when afterMe is null, else right after it; the new index, cached in insertMe.
  int InsertAfter(TRVSeqItemInfo* insertMe, TRVSeqItemInfo* afterMe);
  // Renumbers the items named as the one at startFrom, from there to the end.
  void RecalcCounters(int startFrom, const TRVStyle* rvStyle);
  void RecalcDisplayStrings(const TRVStyle* rvStyle);

 private:
  std::vector<TRVSeqItemInfo*> FItems;
};

// The notes of one kind (StyleNo rvsFootnote or rvsEndnote) of the document tree, in sequence order.
std::vector<TRVSeqItemInfo*> NotesOfKind(TCustomRVData& data, int styleNo);

// The name given to a sequence created without one.
inline const QString kDefaultSeqName = QStringLiteral("tdaruzade");

}  // namespace tavrino::rv
