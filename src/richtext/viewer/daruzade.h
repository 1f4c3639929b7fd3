#pragma once
#include <QStringList>

class QIODevice;
class QTimer;
#include <functional>
#include <memory>
#include <vector>

#include "richtext/base/rvgraphic.h"
#include "richtext/document/rvdatatypes.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/viewer/rvscroll.h"

namespace tavrino::rv {

class TCanvas;
class TCustomImageList;
class TDaruZadeRVData;
class TGraphic;
class TRVBackground;
class TRVDocParameters;
class TRVLayoutInfo;
class TRVStyle;

enum TRVAnimationMode : uint8_t { rvaniDisabled, rvaniManualStart, rvaniOnFormat };
enum TRVLiveSpellingMode : uint8_t { rvlspManualStart, rvlspOnChange };

// The rich-text viewer: a scrolling window that owns one document and keeps the settings the document asks
// for. The document is formatted only on request (Format, Reformat, FormatTail) or when the window resizes.
class TCustomDaruZade : public TRVScroller, public TRVInvalidateTarget {
 public:
  explicit TCustomDaruZade(QWidget* parent = nullptr);
  ~TCustomDaruZade() override;

  static const QString DefaultDelimiters;

  std::unique_ptr<TDaruZadeRVData> RVData;
  TRVFlags Flags;
  std::unique_ptr<TRVBackground> Background;
  TColor Color;
  TRVOptions Options;
  TRVFOptions RVFOptions;
  TRVRTFOptions RTFOptions;
  TRVFWarnings RVFWarnings = 0;
  QString Delimiters = DefaultDelimiters;
  QString NoteText = QStringLiteral("?");
  int LeftMargin = 5, RightMargin = 5, TopMargin = 5, BottomMargin = 5;
  int MinTextWidth = 0, MaxTextWidth = 0;
  int MaxLength = 0;
  bool WordWrap = true;
  bool UseStyleTemplates = false;
  int Cursor = 0;
  TRVFReaderStyleMode RVFTextStylesReadMode = rvf_sInsertMerge, RVFParaStylesReadMode = rvf_sInsertMerge;
  TRVAnimationMode AnimationMode = rvaniManualStart;
  TRVLiveSpellingMode LiveSpellingMode = rvlspManualStart;
  TRVVerticalAlign VAlign = rvveraTop;
  QStringList DocProperties;
  bool CurPictureInvalid = false;

  TRVStyle* Style() const { return FStyle; }
  virtual void SetStyle(TRVStyle* value) { FStyle = value; }
  // Color, else the style sheet's colour, else the window colour.
  TColor GetEffectiveColor() const;
  bool DocParametersAssigned() const { return FDocParameters != nullptr; }
  // Made on first use.
  virtual TRVDocParameters* GetDocParameters();
  virtual TCanvas* GetFormatCanvas(TCanvas* defCanvas) { return defCanvas; }
  // The canvas formatting measures with; none until painting is wired to the window.
  TCanvas* Canvas() const { return FCanvas; }
  void SetCanvas(TCanvas* canvas) { FCanvas = canvas; }

  virtual void Format();
  void Reformat();
  void FormatTail();
  void Clear();
  // Appends a copy of another viewer's document.
  void AppendFrom(TCustomDaruZade& source);
  void SetAddParagraphMode(bool allowNewPara);
  // Taken only when above 0 and the scroll range in steps still fits 32000 (or the bar is hidden).
  void SetVSmallStep(int value) override;
  void SetBiDiMode(TRVBiDiMode value) override;
  // The component's own format. Loading replaces the document, takes the stored colour (else keeps Color)
  // and the stored layout (else keeps margins and direction), and never formats.
  bool LoadRVFFromStream(QIODevice& stream);
  bool LoadRVF(const QString& fileName);
  bool InsertRVFFromStream(QIODevice& stream, int index);
  bool AppendRVFFromStream(QIODevice& stream, int paraNo);
  bool SaveRVFToStream(QIODevice& stream, bool selectionOnly);
  bool SaveRVF(const QString& fileName, bool selectionOnly);
  // HTML of the document in the viewer's colour, margins and background, classic or with CSS; pictures are
  // written beside the page (imagesPrefix starts their names) through SavePicture.
  bool SaveHTML(const QString& fileName, const QString& title, const QString& imagesPrefix, TRVSaveOptions options);
  bool SaveHTMLToStream(QIODevice& stream, const QString& path, const QString& title, const QString& imagesPrefix,
                        TRVSaveOptions options);
  bool SaveHTMLEx(const QString& fileName, const QString& title, const QString& imagesPrefix,
                  const QString& extraStyles, const QString& externalCSS, const QString& cpPrefix,
                  TRVSaveOptions options);
  bool SaveHTMLToStreamEx(QIODevice& stream, const QString& path, const QString& title, const QString& imagesPrefix,
                          const QString& extraStyles, const QString& externalCSS, const QString& cpPrefix,
                          TRVSaveOptions options);
  // Writes a picture of the export in progress beside the document and answers its location.
  virtual QString SavePicture(TRVSaveFormat documentSaveFormat, const QString& path, const TGraphic& gr);
  // The state of the HTML export in progress.
  QString imgSavePrefix;
  int imgSaveNo = 0;
  TRVSaveOptions SaveOptions;
  TColor CurrentFileColor = clNone;
  std::unique_ptr<TRVLayoutInfo> CreateLayoutInfo() const;
  // Margins, text widths and direction; the direction change does not format.
  virtual void ApplyLayoutInfo(const TRVLayoutInfo& layout);

  // Copies the callbacks a viewer shares with a viewer standing in for it.
  void AssignEvents(const TCustomDaruZade& source);

  // Handlers told when the style templates change; kept by the root viewer of nested viewers.
  void RegisterStyleTemplatesChangeHandler(QObject* component, std::function<void(QObject* sender)> event);
  void UnregisterStyleTemplatesChangeHandler(QObject* component);
  int StyleTemplatesChangeHandlerCount() const { return int(FStyleTemplatesChangeHandlers.size()); }
  virtual void StyleTemplatesChange();
  int DocumentHeight() const;
  int ItemCount() const;
  // Animation of pictures: window timer 2 runs the document's animators.
  void StartAnimation();
  void StopAnimation();
  void ResetAnimation();
  bool AnimationRunning() const { return FAnimationRunning; }
  bool AnimationTimerActive() const;
  int AnimationTimerInterval() const;
  void SetAnimationMode(TRVAnimationMode value);
  // What the timer runs when it fires.
  void AnimationTimerEvent();
  bool Destroying() const { return FDestroying; }

  // Paints the document (and what is shown over it) into clip of the canvas.
  void Paint(TCanvas& canvas, const QRect& clip);
  void InvalidateRect(const QRect* rect) override;
  // The last rectangle invalidated through the document (null: the whole client area).
  QRect LastInvalidRect;

  // Callbacks; unset ones are skipped and the document uses its defaults.
  std::function<void(TCustomDaruZade* sender, int id)> OnJump, OnRVMouseMove;
  std::function<void(TCustomDaruZade* sender, int id, QString& url)> OnURLNeeded;
  std::function<void(TCustomDaruZade* sender, const QString& target, const QString& extras, TRVLoadFormat docFormat,
                     int& styleNo, TRVTag& itemTag, TRVRawByteString& itemName)>
      OnReadHyperlink;
  std::function<void(TCustomDaruZade* sender, int id, TCustomRVData* rvData, int itemNo, TRVSaveFormat saveFormat,
                     QString& target, QString& extras)>
      OnWriteHyperlink;
  std::function<void(TCustomDaruZade* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int itemNo, int x,
                     int y)>
      OnRVMouseDown, OnRVMouseUp;
  std::function<void(TCustomDaruZade* sender, TCustomRVData* rvData, int itemNo, QString& hint)> OnItemHint;
  std::function<std::unique_ptr<TGraphic>(TCustomDaruZade* sender, const QString& location, int width, int height)>
      OnImportPicture;
  std::function<std::unique_ptr<TGraphic>(TCustomDaruZade* sender, const QString& itemName, TCustomRVItemInfo* item,
                                          int index1, int index2)>
      OnRVFPictureNeeded;
  std::function<QObject*(TCustomDaruZade* sender, const QString& name, const TRVTag& tag)> OnRVFControlNeeded;
  std::function<TCustomImageList*(TCustomDaruZade* sender, int imageListTag)> OnRVFImageListNeeded;
  std::function<void(TCustomDaruZade* sender, const QString& path, QObject* saveMe, TRVSaveFormat saveFormat,
                     QString& outStr)>
      OnSaveComponentToFile;
  std::function<void(TCustomDaruZade* sender, const QString& path, TCustomRVData* rvData, int itemNo,
                     TRVSaveFormat saveFormat, bool unicode, TRVRawByteString& outStr, bool& doDefault)>
      OnSaveItemToFile;
  std::function<void(TCustomDaruZade* sender, TCustomRVData* rvData, int itemNo, const QString& path,
                     TColor backgroundColor, QString& location, bool& doDefault)>
      OnHTMLSaveImage;
  std::function<void(TCustomDaruZade* sender, const TGraphic* graphic, TRVSaveFormat saveFormat, const QString& path,
                     const QString& imagePrefix, int& imageSaveNo, QString& location, bool& doDefault)>
      OnSaveImage2;
  std::function<void(TCustomDaruZade* sender, TRVItemAction action, TCustomRVItemInfo* item, TRVRawByteString& text,
                     TCustomRVData* rvData)>
      OnItemAction;
  std::function<void(TCustomDaruZade* sender, TRVControlAction action, int itemNo, QObject*& control)> OnControlAction;
  std::function<void(TCustomDaruZade* sender)> OnStyleTemplatesChange;
  std::function<void(TCustomDaruZade* sender, TRVHTMLSaveArea area, bool cssVersion, QString& htmlCode)>
      OnSaveHTMLExtra;
  std::function<void(TCustomDaruZade* sender, TCustomRVData* rvData, int itemNo, bool paraStart, bool cssVersion,
                     QString& htmlCode)>
      OnSaveParaToHTML;
  std::function<void(TCustomDaruZade* sender)> OnSelect;
  std::function<void(TCustomDaruZade* sender, TCustomRVData* rvData, int itemNo, const QRect& r)> OnDrawHyperlink;
  std::function<void(TCustomDaruZade* sender, TCanvas& canvas, bool prepaint)> OnPaint;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 protected:
  void RunFormat(bool onlyResized, bool forceFormat, bool onlyTail, bool noCaching, bool reformatting);

 private:
  TRVStyle* FStyle = nullptr;
  TCanvas* FCanvas = nullptr;
  std::unique_ptr<TRVDocParameters> FDocParameters;
  bool FAnimationRunning = false;
  std::unique_ptr<QTimer> FAnimationTimer;
  bool FDestroying = false;
  struct THandler {
    QObject* Component;
    std::function<void(QObject*)> Event;
  };
  std::vector<THandler> FStyleTemplatesChangeHandlers;
  TCustomDaruZade* RootControl();
};

}  // namespace tavrino::rv
