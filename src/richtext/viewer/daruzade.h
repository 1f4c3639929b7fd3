#pragma once
#include <QCursor>
#include <QPointer>
#include <QStringList>

class QIODevice;
class QMimeData;
class QMenu;
class QTimer;
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "richtext/base/rvgraphic.h"
#include "richtext/document/rvback.h"
#include "richtext/document/rvdatatypes.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/viewer/rvctrldata.h"
#include "richtext/viewer/rvmessages.h"
#include "richtext/viewer/rvscroll.h"

namespace tavrino::rv {

class TCanvas;
class TCustomRVInfo;
class TCustomImageList;
class TCustomRVPrint;
class TRVDeleteUnusedStylesData;
class TDaruZadeRVData;
class TGraphic;
class TRVDocParameters;
class TRVLayoutInfo;
class TRVRTFReaderProperties;
class TRVStyle;
class TRVWordEnumThread;
class TRVSmartPopupProperties;

enum TRVAnimationMode : uint8_t { rvaniDisabled, rvaniManualStart, rvaniOnFormat };
enum TRVLiveSpellingMode : uint8_t { rvlspManualStart, rvlspOnChange };
enum TRVSearchOption : uint8_t {
  rvsroMatchCase = 1u << 0,
  rvsroDown = 1u << 1,
  rvsroWholeWord = 1u << 2,
  rvsroFromStart = 1u << 3,
  rvsroMultiItem = 1u << 4,
  rvsroSmartStart = 1u << 5,
};
using TRVSearchOptions = uint8_t;

// The rich-text viewer: a scrolling window that owns one document and keeps the settings the document asks
// for. The document is formatted only on request (Format, Reformat, FormatTail) or when the window resizes.
enum TRVYesNoAuto : uint8_t { rvynaNo, rvynaYes, rvynaAuto };

class TCustomDaruZade : public TRVScroller, public TRVInvalidateTarget {
 public:
  explicit TCustomDaruZade(QWidget* parent = nullptr);
  ~TCustomDaruZade() override;

  static const QString DefaultDelimiters;

  std::unique_ptr<TDaruZadeRVData> RVData;
  TRVFlags Flags;
  std::unique_ptr<TRVBackground> Background;
  std::unique_ptr<TRVRTFReaderProperties> FRTFReadProperties;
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
  TRVStyleTemplateInsertMode StyleTemplateInsertMode = rvstimUseTargetFormatting;
  int Cursor = 0;
  TRVFReaderStyleMode RVFTextStylesReadMode = rvf_sInsertMerge, RVFParaStylesReadMode = rvf_sInsertMerge;
  TRVAnimationMode AnimationMode = rvaniManualStart;
  TRVLiveSpellingMode LiveSpellingMode = rvlspManualStart;
  TRVVerticalAlign VAlign = rvveraTop;
  QStringList DocProperties;
  bool CurPictureInvalid = false;

  // The Options bits of mouse selection and of following hyperlinks with a single click.
  bool AllowSelection() const { return (Options & rvoAllowSelection) != 0; }
  void SetAllowSelection(bool value) { Options = value ? Options | rvoAllowSelection : Options & ~rvoAllowSelection; }
  bool SingleClick() const { return (Options & rvoSingleClick) != 0; }
  void SetSingleClick(bool value) { Options = value ? Options | rvoSingleClick : Options & ~rvoSingleClick; }
  // The number of the document's first hyperlink; the others follow it in document order.
  int FirstJumpNo() const;
  void SetFirstJumpNo(int value);

  // Where the background's picture goes; a change decides again how scrolling repaints.
  TBackgroundStyle BackgroundStyle() const;
  void SetBackgroundStyle(TBackgroundStyle value);
  const TGraphic* BackgroundBitmap() const;
  // A copy of value becomes the background's picture.
  void SetBackgroundBitmap(const TGraphic* value);
  // A viewer drawn over another document's background answers True: it cannot scroll by moving pixels.
  virtual bool IsTransparent() const { return false; }

  TRVStyle* Style() const { return FStyle; }
  // The style sheet is not owned: one destroyed while in use leaves Style null.
  virtual void SetStyle(TRVStyle* value);
  // Color, else the style sheet's colour, else the window colour.
  TColor GetEffectiveColor() const;
  virtual bool DocParametersAssigned() const { return FDocParameters != nullptr; }
  // Made on first use.
  virtual TRVDocParameters* GetDocParameters();
  // Copies the given parameters in; none frees the viewer's own.
  void SetDocParameters(const TRVDocParameters* value);
  virtual TCanvas* GetFormatCanvas(TCanvas* defCanvas) { return defCanvas; }
  // The canvas formatting measures with; none until painting is wired to the window.
  TCanvas* Canvas() const { return FCanvas; }
  void SetCanvas(TCanvas* canvas) { FCanvas = canvas; }

  virtual void Format();
  void Reformat();
  void FormatTail();
  // Format / Reformat of the extra documents' viewers first, then of this one.
  void FormatAll();
  void ReformatAll();
  void Clear();
  // Clear of the extra documents, then of this one.
  void ClearAll();
  // The selection of the whole document, and none; both tell the select callback and repaint.
  void SelectAll();
  void Deselect();
  // Converts every length of the document and of the style sheet; nothing without a style sheet or when
  // the sheet already counts in newUnits.
  void ConvertDocToDifferentUnits(TRVStyleUnits newUnits);
  void ConvertDocToTwips() { ConvertDocToDifferentUnits(rvstuTwips); }
  void ConvertDocToPixels() { ConvertDocToDifferentUnits(rvstuPixels); }
  // Stops auto-scrolling and drops the layout (the document must be formatted again).
  void ClearTemporalData();
  // After a scroll: with refresh the document repaints now; a cell editor that is itself a viewer follows
  // when the control repaints fully on scrolling.
  void RefreshAfterScroll(bool refresh);
  // Appends a copy of another viewer's document.
  void AppendFrom(TCustomDaruZade& source);
  void SetAddParagraphMode(bool allowNewPara);
  // Taken only when above 0 and the scroll range in steps still fits 32000 (or the bar is hidden).
  void SetVSmallStep(int value) override;
  void SetBiDiMode(TRVBiDiMode value) override;
  QWidget* InplaceEditorControl() const override;
  // The component's own format. Loading replaces the document, takes the stored colour (else keeps Color)
  // and the stored layout (else keeps margins and direction), and never formats.
  bool LoadRVFFromStream(QIODevice& stream);
  bool LoadRVF(const QString& fileName);
  bool InsertRVFFromStream(QIODevice& stream, int index);
  bool AppendRVFFromStream(QIODevice& stream, int paraNo);
  bool SaveRVFToStream(QIODevice& stream, bool selectionOnly);
  bool SaveRVF(const QString& fileName, bool selectionOnly);
  // RTF through the viewer's RTF settings (made on first use). The savers write the headers and footers
  // the settings name when RTFOptions asks for them.
  virtual TRVRTFReaderProperties* GetRTFReadProperties();
  virtual bool RTFReaderAssigned() const { return FRTFReadProperties != nullptr; }
  TRVRTFReaderProperties& RTFReadProperties() { return *GetRTFReadProperties(); }
  // Copies the given settings in; none frees the viewer's own.
  void SetRTFReadProperties(const TRVRTFReaderProperties* value);
  bool LoadRTFFromStream(QIODevice& stream);
  bool LoadRTF(const QString& fileName);
  bool SaveRTFToStream(QIODevice& stream, bool selectionOnly);
  bool SaveRTF(const QString& fileName, bool selectionOnly);
  // DOCX: the document as an Office Open XML package, with the headers and footers of the RTF settings
  // when RTFOptions asks for them. False on any failure; the stream keeps what was written.
  virtual bool SaveDocXToStream(QIODevice& stream, bool selectionOnly);
  // False also when the file cannot be created (it is then removed).
  bool SaveDocX(const QString& fileName, bool selectionOnly);
  // Plain text: 8-bit in a code page, or UTF-16.
  bool LoadText(const QString& fileName, int styleNo, int paraNo, bool asSingleParagraph, TRVCodePage codePage);
  bool LoadTextFromStream(QIODevice& stream, int styleNo, int paraNo, bool asSingleParagraph, TRVCodePage codePage);
  bool LoadTextW(const QString& fileName, int styleNo, int paraNo, bool defAsSingleParagraph);
  bool LoadTextFromStreamW(QIODevice& stream, int styleNo, int paraNo, bool defAsSingleParagraph);
  bool SaveText(const QString& fileName, int lineWidth, TRVCodePage codePage);
  bool SaveTextW(const QString& fileName, int lineWidth);
  bool SaveTextToStream(const QString& path, QIODevice& stream, int lineWidth, bool selectionOnly, bool textOnly,
                        TRVCodePage codePage);
  bool SaveTextToStreamW(const QString& path, QIODevice& stream, int lineWidth, bool selectionOnly, bool textOnly);
  // RVF, then RTF, then text from the stream's position; True only for RVF or RTF.
  bool LoadFromStream(QIODevice& stream, TRVYesNoAuto isTextUnicode);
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
  // This control or the control at the root of its tree (a cell editor's main editor) is being freed. No event
  // may then reach an owner: it sets the handlers on the root and may already be half gone.
  bool TreeDestroying();

  // Paints the document (and what is shown over it) into clip of the canvas.
  void Paint(TCanvas& canvas, const QRect& clip);
  void InvalidateRect(const QRect* rect) override;
  // The last rectangle invalidated through the document (null: the whole client area).
  QRect LastInvalidRect;


  // ---- Building the document item by item (nothing is formatted until Format)
  void AddNLRTag(const TRVRawByteString& s, int styleNo, int paraNo, const TRVTag& tag);
  void AddNLR(const TRVRawByteString& s, int styleNo, int paraNo);
  void AddRTag(const TRVRawByteString& s, int styleNo, const TRVTag& tag);
  void AddR(const TRVRawByteString& s, int styleNo);
  void AddNLWTag(const QString& s, int styleNo, int paraNo, const TRVTag& tag);
  void AddNLTag(const QString& s, int styleNo, int paraNo, const TRVTag& tag);
  void AddNL(const QString& s, int styleNo, int paraNo);
  void AddTag(const QString& s, int styleNo, const TRVTag& tag);
  void Add(const QString& s, int styleNo);
  // The text made by filling %1 .. %9 of formatStr with args, added as AddNL adds text.
  void AddFmt(const QString& formatStr, const QStringList& args, int styleNo, int paraNo);
  void AddNLATag(const TRVAnsiString& s, int styleNo, int paraNo, const TRVTag& tag);
  void AddFromNewLine(const QString& s, int styleNo);
  void AddCenterLine(const QString& s, int styleNo);
  void AddText(const QString& s, int styleNo);
  void AddTextFromNewLine(const QString& s, int styleNo);
  void AddTextNL(const QString& s, int styleNo, int firstParaNo, int otherParaNo);
  void AddTextNLR(const TRVRawByteString& s, int styleNo, int firstParaNo, int otherParaNo);
  void AddTextNLA(const TRVAnsiString& s, int styleNo, int firstParaNo, int otherParaNo);
  void AddTextBlockNLA(const TRVAnsiString& s, int styleNo, int paraNo);
  // Into a style that is not Unicode the text goes in the style's code page, "?" for what it cannot hold.
  void AddTextNLW(const QString& s, int styleNo, int firstParaNo, int otherParaNo, bool defAsSingleParagraph);
  void AddItem(const QString& text, std::unique_ptr<TCustomRVItemInfo> item);
  void AddItemR(const TRVRawByteString& text, std::unique_ptr<TCustomRVItemInfo> item, bool adjustPara);
  void AddTab(int textStyleNo, int paraNo);
  void AddBreakExTag(int32_t width, TRVBreakStyle style, TColor color, const TRVTag& tag);
  void AddBreakEx(int32_t width, TRVBreakStyle style, TColor color);
  void AddBreakTag(const TRVTag& tag);
  void AddBreak();
  int AddNamedCheckpointExTag(const QString& cpName, bool raiseEvent, const TRVTag& tag);
  int AddNamedCheckpointEx(const QString& cpName, bool raiseEvent);
  int AddNamedCheckpoint(const QString& cpName);
  int AddCheckpointTag(const TRVTag& tag);
  int AddCheckpoint();
  void AddHotspotExTag(const TRVAnsiString& name, int imageIndex, int hotImageIndex, TCustomImageList* imageList,
                       int paraNo, const TRVTag& tag);
  void AddHotspotEx(const TRVAnsiString& name, int imageIndex, int hotImageIndex, TCustomImageList* imageList,
                    int paraNo);
  void AddHotspot(int imageIndex, TCustomImageList* imageList, bool fromNewLine);
  void AddBulletExTag(const TRVAnsiString& name, int imageIndex, TCustomImageList* imageList, int paraNo,
                      const TRVTag& tag);
  void AddBulletEx(const TRVAnsiString& name, int imageIndex, TCustomImageList* imageList, int paraNo);
  void AddBullet(int imageIndex, TCustomImageList* imageList, bool fromNewLine);
  void AddPictureExTag(const TRVAnsiString& name, std::unique_ptr<TGraphic> gr, int paraNo, TRVVAlign vAlign,
                       const TRVTag& tag);
  void AddPictureEx(const TRVAnsiString& name, std::unique_ptr<TGraphic> gr, int paraNo, TRVVAlign vAlign);
  void AddHotPictureTag(const TRVAnsiString& name, std::unique_ptr<TGraphic> gr, int paraNo, TRVVAlign vAlign,
                        const TRVTag& tag);
  void AddHotPicture(const TRVAnsiString& name, std::unique_ptr<TGraphic> gr, int paraNo, TRVVAlign vAlign);
  // A new paragraph of paragraph style 1.
  void AddPicture(std::unique_ptr<TGraphic> gr);
  void AddControlExTag(const TRVAnsiString& name, QWidget* ctrl, int paraNo, TRVVAlign vAlign, const TRVTag& tag);
  void AddControlEx(const TRVAnsiString& name, QWidget* ctrl, int paraNo, TRVVAlign vAlign);
  // A new paragraph of paragraph style 1 when centred, else of style 0.
  void AddControl(QWidget* ctrl, bool center);

  // ---- Reading and changing items (itemNo must be valid)
  int LineCount() const { return ItemCount(); }
  TCustomRVItemInfo* GetItem(int itemNo) const;
  int GetItemNo(const TCustomRVItemInfo* item) const;
  int GetItemStyle(int itemNo) const;
  int GetItemPara(int itemNo) const;
  bool IsParaStart(int itemNo) const;
  bool IsFromNewLine(int itemNo) const;
  TRVTag GetItemTag(int itemNo) const;
  void SetItemTag(int itemNo, const TRVTag& tag);
  TRVVAlign GetItemVAlign(int itemNo) const;
  void SetItemVAlign(int itemNo, TRVVAlign vAlign);
  QString GetItemText(int itemNo) const;
  QString GetItemTextW(int itemNo) const;
  TRVAnsiString GetItemTextA(int itemNo) const;
  TRVRawByteString GetItemTextR(int itemNo) const;
  void SetItemText(int itemNo, const QString& s);
  void SetItemTextW(int itemNo, const QString& s);
  void SetItemTextA(int itemNo, const TRVAnsiString& s);
  void SetItemTextR(int itemNo, const TRVRawByteString& s);
  void GetTextInfo(int itemNo, QString& text, TRVTag& tag) const;
  void GetBreakInfo(int itemNo, TRVStyleLength& width, TRVBreakStyle& style, TColor& color, TRVTag& tag) const;
  void SetBreakInfo(int itemNo, TRVStyleLength width, TRVBreakStyle style, TColor color, const TRVTag& tag);
  void GetBulletInfo(int itemNo, TRVAnsiString& name, int& imageIndex, TCustomImageList*& imageList,
                     TRVTag& tag) const;
  void SetBulletInfo(int itemNo, const TRVAnsiString& name, int imageIndex, TCustomImageList* imageList,
                     const TRVTag& tag);
  void GetHotspotInfo(int itemNo, TRVAnsiString& name, int& imageIndex, int& hotImageIndex,
                      TCustomImageList*& imageList, TRVTag& tag) const;
  void SetHotspotInfo(int itemNo, const TRVAnsiString& name, int imageIndex, int hotImageIndex,
                      TCustomImageList* imageList, const TRVTag& tag);
  void GetPictureInfo(int itemNo, TRVAnsiString& name, TGraphic*& gr, TRVVAlign& vAlign, TRVTag& tag) const;
  bool SetPictureInfo(int itemNo, const TRVAnsiString& name, std::unique_ptr<TGraphic> gr, TRVVAlign vAlign,
                      const TRVTag& tag);
  void GetControlInfo(int itemNo, TRVAnsiString& name, QWidget*& ctrl, TRVVAlign& vAlign, TRVTag& tag) const;
  bool SetControlInfo(int itemNo, const TRVAnsiString& name, TRVVAlign vAlign, const TRVTag& tag);
  bool GetItemExtraIntProperty(int itemNo, TRVExtraItemProperty prop, int& value) const;
  bool SetItemExtraIntProperty(int itemNo, TRVExtraItemProperty prop, int value);
  bool GetItemExtraStrProperty(int itemNo, TRVExtraItemStrProperty prop, QString& value) const;
  bool SetItemExtraStrProperty(int itemNo, TRVExtraItemStrProperty prop, const QString& value);
  int GetOffsBeforeItem(int itemNo) const;
  int GetOffsAfterItem(int itemNo) const;
  int FindControlItemNo(const QObject* ctrl) const;
  void DeleteItems(int firstItemNo, int count);
  void DeleteParas(int firstItemNo, int lastItemNo);
  void DeleteSection(const QString& cpName);

  // ---- Checkpoints
  TRVCPInfo* GetFirstCheckpoint() const;
  TRVCPInfo* GetNextCheckpoint(const TRVCPInfo* checkpointData) const;
  TRVCPInfo* GetLastCheckpoint() const;
  TRVCPInfo* GetPrevCheckpoint(const TRVCPInfo* checkpointData) const;
  TRVCPInfo* GetItemCheckpoint(int itemNo) const;
  TRVCPInfo* FindCheckpointByName(const QString& name) const;
  TRVCPInfo* FindCheckpointByTag(const TRVTag& tag) const;
  TRVCPInfo* GetCheckpointByNo(int no) const;
  int GetCheckpointNo(const TRVCPInfo* checkpointData) const;
  int GetCheckpointItemNo(const TRVCPInfo* checkpointData) const;
  void GetCheckpointInfo(const TRVCPInfo* checkpointData, TRVTag& tag, QString& name, bool& raiseEvent) const;
  void SetCheckpointInfo(int itemNo, const TRVTag& tag, const QString& name, bool raiseEvent);
  bool RemoveCheckpoint(int itemNo);
  // Need a formatted document.
  void GetCheckpointXY(const TRVCPInfo* checkpointData, int& x, int& y) const;
  int GetCheckpointYEx(const TRVCPInfo* checkpointData) const;
  int GetCheckpointY(int no) const;
  TCPEventKind CPEventKind = cpeNone;
  std::function<void(TCustomDaruZade* sender, TRVCPInfo* checkpointData)> OnCheckpointVisible;

  // ---- Coordinates (formatted document)
  bool GetItemCoords(int itemNo, int& left, int& top) const;
  bool GetItemClientCoords(int itemNo, int& left, int& top) const;
  bool GetItemCoordsEx(TCustomRVFormattedData* rvData, int itemNo, int part, bool allowFloating, QRect& r) const;
  // The item under a client point, sub-documents entered; False when there is none.
  bool GetItemAt(int x, int y, TCustomRVFormattedData*& rvData, int& itemNo, int& offsetInItem, bool strict) const;
  QPoint ClientToDocument(const QPoint& p) const;
  QPoint DocumentToClient(const QPoint& p) const;
  int GetLineNo(int itemNo, int itemOffs) const;
  // The selection's rectangle in screen coordinates (in an open cell editor: that editor's).
  QRect GetSelectionRect() const;
  int FirstItemVisible() const;
  int LastItemVisible() const;
  void GetFocusedItem(TCustomRVFormattedData*& rvData, int& itemNo) const;
  // The (sub-)document and item of hyperlink id as OnJump gives it; null and -1 when there is none.
  void GetJumpPointLocation(int id, TCustomRVFormattedData*& rvData, int& itemNo) const;
  // Hyperlink id among the document's own items: its item, and the document top of its first line; -1 when
  // there is none.
  int GetJumpPointItemNo(int id) const;
  int GetJumpPointY(int id) const;

  // ---- Selection and words
  // True for a non-empty selection (a partial one inside an item too); an empty one is reset.
  bool SelectionExists();
  void GetSelectionBounds(int& startItemNo, int& startItemOffs, int& endItemNo, int& endItemOffs,
                          bool normalize) const;
  void SetSelectionBounds(int startItemNo, int startItemOffs, int endItemNo, int endItemOffs);
  const TGraphic* GetSelectedImage() const;
  QString GetSelText() const;
  QString GetSelTextW() const;
  TRVAnsiString GetSelTextA() const;
  void SelectWordAt(int x, int y);
  bool SelectControl(const QObject* ctrl);
  void GetWordAtR(int x, int y, TCustomRVFormattedData*& rvData, int& itemNo, TRVRawByteString& word) const;
  void GetWordAt(int x, int y, TCustomRVFormattedData*& rvData, int& itemNo, QString& word) const;
  TRVAnsiString GetWordAtA(int x, int y) const;
  QString GetWordAtW(int x, int y) const;
  QString GetWordAt(int x, int y) const;

  // ---- Search and clipboard
  // Searches from the selection (or the visible part, or an end with rvsroFromStart); a hit is selected.
  bool SearchTextA(const TRVAnsiString& s, TRVSearchOptions options);
  bool SearchTextW(const QString& s, TRVSearchOptions options);
  bool SearchText(const QString& s, TRVSearchOptions options) { return SearchTextW(s, options); }
  void Copy();
  bool CopyDef();
  void CopyRVF();
  void CopyRTF();
  void CopyText();
  void CopyTextA();
  void CopyTextW();
  void CopyImage();
  // The copy message: a cell being edited in place copies its own selection, else CopyDef.
  void WMCopy();
  // Adds formats of the application's own to a copy, before the component's.
  std::function<void(TCustomDaruZade* sender, QMimeData& data)> OnCopy;

  // ---- Edit-control messages: the selection and text as linear character positions (rvlinear.h)
  // Start <= end, through the pointers given; answers end * 65536 + (start & 0xFFFF).
  int64_t EMGetSel(int* start, int* end);
  // Start -1 deselects, (0, -1) selects everything, otherwise start .. end within one sub-document.
  void EMSetSel(int start, int end);
  // The text from cpMin to cpMax (to the end when cpMax < 0): at most buffer.size() - 1 characters and a
  // zero are copied; answers the characters copied, 0 for no buffer.
  int EMGetTextRange(int cpMin, int cpMax, std::span<char16_t> buffer);

  // ---- Styles in use, soft page breaks, list markers
  void DeleteUnusedStyles(bool textStyles, bool paraStyles, bool listStyles);
  void MarkStylesInUse(TRVDeleteUnusedStylesData& data);
  void DeleteMarkedStyles(TRVDeleteUnusedStylesData& data);
  // Shows the page starts of a paginated print component.
  void AssignSoftPageBreaks(TCustomRVPrint& rvPrint);
  void ClearSoftPageBreaks();
  int SetListMarkerInfo(int itemNo, int listNo, int listLevel, int startFrom, int paraNo, bool useStartFrom);
  void RemoveListMarker(int itemNo);
  int GetListMarkerInfo(int itemNo, int& listNo, int& listLevel, int& startFrom, bool& useStartFrom);
  void RefreshListMarkers();
  void RefreshSequences();

  // ---- Input: mouse, keys, focus, context menu, auto-scrolling and deferred events
  // Client coordinates; the editor replaces these.
  virtual void MouseDown(Qt::MouseButton button, const TRVShiftState& shift, int x, int y);
  virtual void MouseMove(const TRVShiftState& shift, int x, int y);
  virtual void MouseUp(Qt::MouseButton button, const TRVShiftState& shift, int x, int y);
  virtual void KeyDown(int key, Qt::KeyboardModifiers shift);
  virtual void Click();
  // The class library's dragging of controls: a drag over this control, dropped on it, and the end of a drag
  // that started here (client coordinates).
  virtual void DragOver(QObject* source, int x, int y, bool& accept);
  virtual void DragDrop(QObject* source, int x, int y);
  virtual void DoEndDrag(QObject* target, int x, int y);
  // OnDblClick, then the word under the mouse is selected (or reported).
  virtual void DblClick();
  void TripleClick();
  // Where the editor shows its context menu below a misspelled word; the viewer keeps the click point.
  virtual void AdjustPopupMenuPos(QPoint&) {}
  // Whether Enter is this control's key: a viewer takes it only to follow its focused link or control and
  // leaves it to the dialog (its default button) otherwise; the editor takes it for its paragraphs.
  virtual bool WantsReturn();
  // Auto-scrolling while selecting: steps per tick follow the last mouse move outside the client area.
  void ActivateScrollTimer(bool slow);
  void DeactivateScrollTimer();
  bool ScrollTimerActive() const { return FScrollTimerActive; }
  int ScrollTimerInterval() const;
  // One tick of the auto-scroll timer.
  void ScrollTimerTick();
  int VScrollDelta = 0, HScrollDelta = 0;
  // A mouse move at the cursor's place, so that hover and cursor follow the document under a still mouse.
  void SimulateMouseMove();
  // Posts the start of the drag of the selection to the root control.
  void BeginOleDrag();
  // Fires a deferred event.
  void WMDeferredEvent(const TRVMessageData& message);
  // The cursor shown over the document at the moment (a cursor number).
  int ShownCursor() const { return FShownCursor; }
  void SetShownCursor(int cursor);
  TRVTabNavigationType TabNavigation() const;
  void SetTabNavigation(TRVTabNavigationType value);
  // The menu the right button opens; a parent viewer's when this one has none.
  QPointer<QMenu> PopupMenu;
  TCustomDaruZade* RootControl();

  // ---- Live spelling: a worker thread of the root viewer marks the words OnSpellingCheck calls misspelt.
  // The callback runs on that thread.
  std::function<void(TCustomDaruZade* sender, const QString& word, int styleNo, bool& misspelled)> OnSpellingCheck;
  void StartLiveSpelling();
  // Ends this viewer's thread and drops every mark.
  void ClearLiveSpellingResults();
  // Drops the marks of a word the user accepted.
  void LiveSpellingValidateWord(const QString& aWord);
  void LaterSetBackLiveSpellingTo(TCustomRVData* rvData, int itemNo, int offs);
  void RemoveRVDataFromLiveSpelling(TCustomRVData* rvData);
  // After ch was typed at index (1-based) of an item, or count characters deleted there.
  void AdjustLiveSpellingOnKeyPress(TCustomRVData* rvData, int itemNo, int index, QChar ch);
  void AdjustLiveSpellingOnDelete(TCustomRVData* rvData, int itemNo, int index, int count);
  void ContinueLiveSpelling();
  void LiveSpellingCheckCurrentItem(TCustomRVData* rvData, int itemNo);
  // The thread of the root viewer; null when live spelling does not run.
  TRVWordEnumThread* WordEnumThread();
  // Repaints this viewer and the cell editors open in it.
  void InvalidateWithEditors();

  // ---- Smart popup: a button beside the item the editor's caret is in, opening a menu
  // The settings, made on first use.
  TRVSmartPopupProperties* SmartPopupProperties();
  // Null frees the settings; another object is copied in.
  void SetSmartPopupProperties(TRVSmartPopupProperties* value);
  bool SmartPopupPropertiesAssigned() const { return FSmartPopupProperties != nullptr; }
  bool SmartPopupVisible() const;
  void SetSmartPopupVisible(bool value);
  void ShowSmartPopup();
  void HideSmartPopup();
  // Places a shown button; the editor puts it at the caret's item.
  virtual void SetSmartPopupTarget() {}
  // A click on a button without a menu.
  std::function<void(TCustomDaruZade* sender, QWidget* button)> OnSmartPopupClick;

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
  // Code of the application's own written into RTF and DOCX at the places area names (obj, index1 and
  // index2 name the style or list written there).
  std::function<void(TCustomDaruZade* sender, TRVRTFSaveArea area, const void* obj, int index1, int index2,
                     bool inStyleSheet, TRVAnsiString& rtfCode)>
      OnSaveRTFExtra;
  std::function<void(TCustomDaruZade* sender, TRVDocXSaveArea area, const void* obj, int index1, int index2,
                     TRVAnsiString& ooxmlCode)>
      OnSaveDocXExtra;
  // A style added to the style sheet by a read or an insertion.
  std::function<void(TCustomDaruZade* sender, TCustomRVInfo* styleInfo)> OnAddStyle;
  // Long loads and saves: starting, running with the percent done whenever it changes, ending.
  std::function<void(TCustomDaruZade* sender, TRVLongOperation operation, TRVProgressStage stage,
                     uint8_t percentDone)>
      OnProgress;
  std::function<void(TCustomDaruZade* sender, TCustomRVData* rvData, int itemNo, bool paraStart, bool cssVersion,
                     QString& htmlCode)>
      OnSaveParaToHTML;
  std::function<void(TCustomDaruZade* sender)> OnSelect;
  std::function<void(TCustomDaruZade* sender, TCustomRVData* rvData, int itemNo, const QRect& r)> OnDrawHyperlink;
  std::function<void(TCustomDaruZade* sender, TCanvas& canvas, bool prepaint)> OnPaint;
  std::function<void(TCustomDaruZade* sender, const TRVRawByteString& clickedWord, int styleNo)> OnRVDblClick;
  std::function<void(TCustomDaruZade* sender, const TRVRawByteString& clickedWord, int styleNo, int x, int y)>
      OnRVRightClick;
  std::function<void(TCustomDaruZade* sender, TCustomRVFormattedData* rvData, int itemNo, int& cursor)>
      OnGetItemCursor;
  // The control's own events: clicks, buttons and moves in client coordinates.
  std::function<void(TCustomDaruZade* sender)> OnClick, OnDblClick;
  std::function<void(TCustomDaruZade* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>
      OnMouseDown, OnMouseUp;
  std::function<void(TCustomDaruZade* sender, Qt::KeyboardModifiers shift, int x, int y)> OnMouseMove;
  // Before the context menu opens at mousePos (client coordinates); handled keeps it closed.
  std::function<void(TCustomDaruZade* sender, QPoint mousePos, bool& handled)> OnContextPopup;
  // A drag of another control dropped here, and the end of a drag that started here.
  std::function<void(TCustomDaruZade* sender, QObject* source, int x, int y, bool& accept)> OnDragOver;
  std::function<void(TCustomDaruZade* sender, QObject* source, int x, int y)> OnDragDrop;
  std::function<void(TCustomDaruZade* sender, QObject* target, int x, int y)> OnEndDrag;

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  // The mouse going onto a widget in the document (a control, a cell's editor) leaves the text, though Qt tells
  // the viewport nothing then: each widget put there tells it on entering.
  bool viewportEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  // Tab leaving a control embedded in the document goes on through the document's links and controls.
  bool focusNextPrevChild(bool next) override;
  void resizeEvent(QResizeEvent* event) override;
  // After a scroll the mouse is simulated at the cursor; a vertical one also reports checkpoints.
  void DoVScrolled() override;
  void DoHScrolled() override;
  void paintEvent(QPaintEvent* event) override;

 protected:
  std::unique_ptr<TRVWordEnumThread> FWordEnumThread;
  // The second press of a double click: OnDblClick, the word under it, then the press marked as double. The
  // window system delivers it as a double-click event; a cell editor opened by the first press also takes a
  // quick plain press as one.
  void SecondPress(const QMouseEvent& event);
  void RunFormat(bool onlyResized, bool forceFormat, bool onlyTail, bool noCaching, bool reformatting);
  // After the background's picture or placement changed.
  void DoOnBackBitmapChange();
  // A derived destructor marks the control before its own part goes, so what that part closes calls no event.
  void MarkDestroying() { FDestroying = true; }

 private:
  TRVStyle* FStyle = nullptr;
  TCanvas* FCanvas = nullptr;
  std::unique_ptr<TRVDocParameters> FDocParameters;
  std::unique_ptr<TRVSmartPopupProperties> FSmartPopupProperties;
  bool FAnimationRunning = false;
  std::unique_ptr<QTimer> FAnimationTimer;
  bool FDestroying = false;
  struct THandler {
    QObject* Component;
    std::function<void(QObject*)> Event;
  };
  std::vector<THandler> FStyleTemplatesChangeHandlers;
  std::unique_ptr<QTimer> FScrollTimer;
  bool FScrollTimerActive = false;
  int FShownCursor = crDefault;
  // The time of the last double click, until the next left press (which may be the third of a triple click).
  std::optional<ulong> FDblClickTime;
  bool FClicked = false;
  // The buttons held as the control's own mouse events tell (a simulated move keeps a selection going).
  Qt::MouseButtons FMouseButtons;
  void DblClickAt(const QPoint& p);
  // The inactive selection colours differ from the active ones: the focus changes the picture.
  void InvalidateForFocusChange();
};

// The standard shortcuts of the clipboard (used by the viewer and the editor).
bool IsCopyShortcut(Qt::KeyboardModifiers shift, int key);
bool IsCutShortcut(Qt::KeyboardModifiers shift, int key);
bool IsPasteShortcut(Qt::KeyboardModifiers shift, int key);
// Qt's cursor for a cursor number of the style sheet.
QCursor RVCursorToQCursor(int cursor);
// Adds a cursor number of the application's own (as the table does for selecting rows and columns); the
// cursor is drawn by make when it is first shown. A number registered again keeps its first cursor.
void RegisterRVCursor(int cursor, QCursor (*make)());
// Gates every viewer's auto-scrolling.
inline bool RVAutoScrollEnabled = true;

}  // namespace tavrino::rv
