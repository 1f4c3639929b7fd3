#pragma once
#include <QPoint>
#include <QRect>
#include <functional>
#include <memory>
#include <vector>

#include "richtext/base/rvgdi.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvdata.h"
#include "richtext/layout/rvdrawlines.h"

class QMimeData;
class QWidget;

namespace tavrino::rv {

class TBitmap;
class TCanvas;
class TCustomRVItemInfo;
class TRVAnimator;
class TRVGraphicInterface;
class TRVPaintItemPart;
class TParaInfo;
class TRVBackground;
class TRVFontInfoCache;
class TRVFontInfoCacheItem;
class TRVInvalidateTarget;
class TRVListLevel;
class TRVCPInfo;
struct TRVLineFormattingState;

enum TRVDrawItemPosition : uint8_t { rvdpStrict, rvdpBetterAbove, rvdpBetterBelow };
enum TRVVerticalAlign : uint8_t { rvveraTop, rvveraMiddle, rvveraBottom };
enum TRVTransformBase : uint8_t { rvtrbLocal, rvtrbRoot, rvtrbAbsRoot, rvtrbRecursive, rvtrbInplaceBackground };

// The canvas transform of a rotated document, saved by PrepareTransform for RestoreTransform.
struct TRVStoreDocTransform {
  bool Used = false;
  bool AdvancedMode = false;  // the canvas already was in the advanced graphics mode
  TXForm XForm;
};

// A page start that a print component computed, shown in the document.
struct TRVSoftPageBreakInfo {
  int ItemNo = 0;
  int Offset = 0;
  int ExtraData = -1;  // the part an item split across pages reports; -1 for an ordinary page start
};
using TRVSoftPageBreakList = std::vector<TRVSoftPageBreakInfo>;

class TCustomRVFormattedData;

// Which checkpoints the viewer reports while it scrolls.
enum TCPEventKind : uint8_t { cpeNone, cpeAsSectionStart, cpeWhenVisible };

// The insertion mark shown while something is dragged over an editor. Drawn tells whether the caret is
// shown: the window's paint draws it there, where GDI inverted the pixels and drew twice to erase.
struct TRVDragDropCaretInfo {
  int X = 0, Y = 0, Height = 0;  // document coordinates inside RVData
  int ItemNo = -1, ItemOffs = 0;
  TCustomRVFormattedData* RVData = nullptr;
  int RefCount = 0;
  bool Drawn = false;
};

// Where a paginated document's pages start, for copying them into the shown document as soft page breaks.
class TRVSoftPageBreakSource {
 public:
  virtual ~TRVSoftPageBreakSource() = default;
  // Whether page pageNo (1-based) starts inside an item split across pages.
  virtual bool IsComplexSoftPageBreak(int pageNo) = 0;
  // Lets the split item give the break to its own sub-documents in rvData's copy of the item.
  virtual void AssignComplexSoftPageBreakToItem(int pageNo, TCustomRVData* rvData) = 0;
  virtual void GetFirstItemOnPageEx(int pageNo, int& itemNo, int& offsetInItem, int& extraData) = 0;
};

// Runs a drag of data (taken) from source and answers the drop's action; tests replace the drag loop by the
// hook, which sees the data and answers the action.
inline std::function<Qt::DropAction(const QMimeData& data, Qt::DropActions actions)> RVDragExecHook;
Qt::DropAction RVExecDrag(QWidget* source, QMimeData* data, Qt::DropActions actions);

// The keys and buttons held during a mouse event; Double marks the press of a double click.
struct TRVShiftState {
  Qt::KeyboardModifiers Keys;
  Qt::MouseButtons Buttons;
  bool Double = false;
  bool Shift() const { return Keys & Qt::ShiftModifier; }
};

// Cursor numbers of the style sheet and the controls (0 the default cursor).
inline constexpr int crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4;

enum TRVSelectingState : uint8_t { rvsesInWord, rvsesOutsideWord, rvsesFreeMode, rvsesParaMode };

// The state of a mouse selection by words or paragraphs: the word under the anchor (the start word) and the
// word the end was last in. Offsets are draw-item offsets.
class TRVSelectingInfo {
 public:
  int DrawItemSOffs = 0, DrawItemEOffs = 0;
  int DrawItemSWordOffs1 = 0, DrawItemSWordOffs2 = 0;
  int DrawItemEWordOffs1 = 0, DrawItemEWordOffs2 = 0;
  int DrawItemSNo = 0, DrawItemENo = 0;
  TRVSelectingState SWordState = rvsesInWord, EWordState = rvsesInWord;

  void InitE(TRVSelectingState sWordState);
  bool IsInSWord(int no, int offs) const;
  bool IsAboveSWord(int no, int offs) const;
  bool IsBelowSWord(int no, int offs) const;
  bool AreWordsEqual() const;
  bool IsEWord(int, int wordOffs1, int wordOffs2) const {
    return wordOffs1 == DrawItemEWordOffs1 && wordOffs2 == DrawItemEWordOffs2;
  }
  // The end moves back towards the anchor inside the end word.
  bool IsEFreeStateNeeded(int no, int offs) const;
};

// The list level a marker item stands for; null for another item and for a marker without one.
const TRVListLevel* GetMarkerLevel(TCustomRVData& rvData, int markerItemNo);
class TCustomRVFormattedData;
// The list level the paragraph starting at paraStart is laid out in: its marker's or, for the first paragraph
// of a document cut from a larger one, the level of the list it continues; null when it is in no list.
const TRVListLevel* GetParaListLevel(TCustomRVFormattedData& rvData, int paraStart);

// A laid-out document: the items of TCustomRVData placed as draw items on lines, in document pixels. What
// it needs of its control (size, margins, scrolling, canvas, callbacks) it asks through virtual operations
// that the viewer's and the cells' documents answer.
class TCustomRVFormattedData : public TCustomRVData {
 public:
  TCustomRVFormattedData();
  ~TCustomRVFormattedData() override;

  TRVCPInfo* LastRaisedCP = nullptr;
  std::function<void(TCustomRVFormattedData* sender, uint32_t shift, int x, int y)> FXORDrawing;
  TCustomRVItemInfo* FCaptureMouseItem = nullptr;
  // Mouse capture by an item: the mouse handlers pass every event to it. In a cell the item takes the events that
  // reach the cell.
  void SetMouseCapture(TCustomRVItemInfo* item, int& left, int& top);
  void ReleaseMouseCapture(TCustomRVItemInfo* item);
  std::unique_ptr<TRVSelectingInfo> FSelectingInfo;
  bool XorImageDrawn = false;
  int MouseX = 0, MouseY = 0;
  int nJmps = 0;
  int LastItemFormatted = -1;
  int LastJumpDIMovedAboveFirst = -1, LastJumpDIMovedAboveLast = -1;
  int LastDIMovedAbove = -1;
  int LastJumpDIDowned = -1;
  TCustomRVItemInfo* FPartialSelectedItem = nullptr;
  bool AlreadyFormatted = false;
  std::unique_ptr<TRVSoftPageBreakList> FSoftPageBreaks;
  int FClickedDrawItemNo = -1;
  TCustomRVItemInfo* FActiveItem = nullptr;
  int DocumentWidth = -1;
  int DocumentHeight = 0;
  int TextWidth = -1;
  int FocusedItemNo = -1;
  std::unique_ptr<TRVDrawLines> DrawItems;
  int FSelStartNo = -1, FSelEndNo = -1;
  int FSelStartOffs = 0, FSelEndOffs = 0;

  // What the owner answers: area and control size, margins, text width limits, scrolling, background,
  // canvas and callbacks.
  virtual TRVSoftPageBreakList* GetSoftBreakList() { return FSoftPageBreaks.get(); }
  virtual void PaintOverlay(TCanvas&, int /*xShift*/, int /*yShift*/, int /*firstDrawItemNo*/,
                            int /*lastDrawItemNo*/, bool /*printMode*/, bool /*strictTop*/, bool /*strictBottom*/) {}
  virtual void GetScreenAndDevice(TCanvas& canvas, TRVScreenAndDevice& sad);
  virtual bool GetFirstParaListInfo(int& listNo, int& level);
  virtual void ClearTemporal();
  virtual void GetOrigin(int& left, int& top) { left = top = 0; }
  virtual void GetOriginEx(int& left, int& top) { GetOrigin(left, top); }
  virtual int GetAreaWidthRot() { return IsVerticalText() ? GetAreaHeight() : GetAreaWidth(); }
  virtual int GetAreaWidth() = 0;
  virtual int GetAreaHeight() = 0;
  virtual int GetLeftMargin() = 0;
  virtual int GetRightMargin() = 0;
  virtual int GetTopMargin() = 0;
  virtual int GetBottomMargin() = 0;
  virtual int GetMinTextWidth() = 0;
  virtual int GetMaxTextWidth() = 0;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  virtual int GetWidthRot() { return IsVerticalText() ? GetHeight() : GetWidth(); }
  // The width to lay out, in the canvas's pixels; a piece of a printed page is given its width in them.
  virtual int GetDeviceWidthRot(const TRVScreenAndDevice& sad) { return ScreenToDeviceX(GetWidthRot(), &sad); }
  virtual int GetHeightRot() { return IsVerticalText() ? GetWidth() : GetHeight(); }
  virtual void SetDocumentAreaSize(int width, int height, bool updateH) = 0;
  virtual TRVVerticalAlign GetVerticalAlign() { return rvveraTop; }
  virtual void AdjustVScrollUnits() = 0;
  virtual int GetHOffs() { return 0; }
  virtual int GetVOffs() { return 0; }
  virtual int GetRVDataExtraVOffs() { return 0; }
  virtual void ScrollTo(int y, bool redraw) = 0;
  virtual void HScrollTo(int x) = 0;
  virtual int GetVSmallStep() = 0;
  virtual TRVBackground* GetBackground() = 0;
  // The background follows the document's palette; the picture change that causes is not reported.
  void UpdateBackgroundPaletteInfo(TRVBackground& background);
  bool UpdatingBackgroundPalette() const { return (State & rvstChangingBkPalette) != 0; }
  void FreeBackgroundThumbnail() override;
  virtual TCanvas* GetCanvas() = 0;
  virtual TCanvas* GetFormatCanvasEx(TCanvas* defCanvas);
  TCanvas* GetHighPrecisionCanvas() override { return GetFormatCanvasEx(nullptr); }
  // The size before the document's own rotation; the control's size here.
  virtual void GetPrerotatedSize(int& width, int& height) {
    width = GetWidth();
    height = GetHeight();
  }
  virtual void ResetSubCoords() {}
  // The control to invalidate: a document without a control of its own (a cell) is shown by the control of the
  // document that holds it.
  virtual TRVInvalidateTarget* GetInvalidateTarget();
  // Widgets live in the parent control's client area (inserted controls, a cell editor, the smart popup
  // button): only then is there anything for formatting and scrolling to move.
  virtual bool HasChildControls();
  virtual void AdjustSpecialControlsCoords(TCustomRVFormattedData*) {}
  // Repaint, repaint now and update the control that shows the document (see GetInvalidateTarget).
  virtual void Invalidate();
  virtual void Refresh();
  virtual void UpdateView();
  // Client coordinates of the parent control to and from the screen; unchanged without a control.
  virtual QPoint ClientToScreen(const QPoint& p);
  virtual QPoint ScreenToClient(const QPoint& p);
  void SetControlHint(const QString& hint) override;
  void SetCursor(int cursor) override;

  // Callback relays of the owning control.
  virtual bool IsAssignedRVMouseUp() = 0;
  virtual bool IsAssignedRVMouseDown() = 0;
  virtual bool IsAssignedJump() = 0;
  virtual bool IsAssignedCheckpointVisible() = 0;
  virtual void DoRVMouseMove(int id) = 0;
  void DoJump(int id) override = 0;

  // Formatting hooks.
  virtual void AfterFormat(int /*startItemNo*/, int /*endItemNo*/, bool /*partial*/) {}
  virtual void FormatCompleted() {}
  virtual void StartPartialFormatting() {}
  virtual void CreateFontInfoCache(TCanvas* /*canvas*/, TCanvas* /*formatCanvas*/) {}
  // The cache of the pass: the root document's; a root without its own makes one owned by rvData.
  virtual TRVFontInfoCache* GetFontInfoCache(TCanvas* canvas, TCanvas* formatCanvas, TCustomRVFormattedData* rvData);
  virtual void DestroyFontInfoCache(TRVFontInfoCache*& cache);
  // The draw item of an item in a paragraph: its kind follows the paragraph's alignment and line spacing.
  // Documents that allow custom draw items let non-text items make their own (pictures split over pages).
  virtual std::unique_ptr<TRVDrawLineInfo> GetStandardDrawLineInfoClass(TCustomRVItemInfo* item, TParaInfo* para,
                                                                        const TRVScreenAndDevice* sad = nullptr);

  void Clear() override;
  void DestroyItemObject(TCustomRVItemInfo* item, bool clearing) override;
  void ClearJumps(bool callEvent);
  void Hiding();
  // Joins adjacent items of one paragraph that can be one item; the caller reformats.
  void Normalize();

  // Draw items and items.
  int GetOffsBeforeDrawItem(int drawItemNo) const;
  int GetOffsAfterDrawItem(int drawItemNo) const;
  void DrawItem2Item(int drawItemNo, int drawItemOffs, int& itemNo, int& itemOffs) const;
  void Item2DrawItem(int itemNo, int itemOffs, int& drawItemNo, int& drawItemOffs, TRVDrawItemPosition posIfHidden);
  void Item2FirstDrawItem(int itemNo, int& drawItemNo);
  void Item2LastDrawItem(int itemNo, int& drawItemNo);
  int FindDrawItemByItem(int itemNo) const;
  // option 1: the first draw item to paint from a top coordinate (a line above it); 3: the last one.
  int GetDrawItemNo(int boundLine, int option) const;
  int GetLineNo(int itemNo, int itemOffs);
  int GetItemPart(int itemNo, int offsetInItem);
  int GetDrawItemStyleNo(int n) const { return GetItemStyle((*DrawItems)[n]->ItemNo); }

  // Visibility (with rvoShowHiddenText everything is shown).
  bool IsInvisibleItem(int itemNo);
  bool IsInvisibleItemObj(TCustomRVItemInfo* item);
  bool IsInvisibleToLineEnd(int itemNo);
  int GetFirstShownItemNo();
  int GetLastShownItemNo();
  int GetPrevShownItemNo(int itemNo);
  int GetNextShownItemNo(int itemNo);
  bool IsParaStartSkippingInvisible(int itemNo);
  bool IsFromNewLineSkippingInvisible(int itemNo);
  bool IsParaEndSkippingInvisible(int itemNo);
  bool IsLineEndSkippingInvisible(int itemNo);
  int GetParaStartSkippingInvisible(int itemNo);
  int GetLineStartSkippingInvisible(int itemNo);
  void ExpandToParaSkippingInvisible(int startItemNo, int endItemNo, int& firstItemNo, int& lastItemNo);
  void ExpandToLineSkippingInvisible(int startItemNo, int endItemNo, int& firstItemNo, int& lastItemNo);
  int GetItemParaSkippingInvisible(int itemNo);
  bool IsDrawItemParaStart(int n);
  bool IsDrawItemItemStart(int n) const;
  bool IsDrawItemItemLineStart(int n);
  bool IsDrawItemLineStart(int n) const;
  bool IsDrawItemWrapEnd(int n);
  // The characters of text draw item n as they are drawn and measured: prepared on their own, so that a soft
  // hyphen ending a wrapped line shows as "-" (it is the last character of the line, not of the item).
  TRVRawByteString DrawItemDisplayText(int n, bool showSpecial);
  // The text of text item itemNo as it is laid out: capitals for an all-caps style, special characters
  // visible while they are shown. One character stands for one, so positions are those of the stored text.
  TRVRawByteString ItemDisplayText(int itemNo);
  bool IsDrawItemTailSkipped(int n) const;

  // Canvas and resolution.
  TCanvas* GetFormatCanvas();
  void SetFormattingState() { State |= rvstSkipFormatting | rvstFormatting; }
  void ClearFormattingState() { State &= ~(rvstSkipFormatting | rvstFormatting); }

  // Whole-document formatting.
  void Format(bool noCaching, bool absRotation = false);
  virtual bool Format_(bool onlyResized, bool forceFormat, bool noScroll, int depth, TCanvas* canvas, bool onlyTail,
                       bool noCaching, bool reformatting, bool callOnFormat, bool absRotation);

  // Minimum widths, in device px of sad (of the screen when null); canvas null means the format canvas.
  int CalculateMinItemWidthWrap(int itemNo, const TRVScreenAndDevice* sad, TCanvas* canvas, bool ignoreFloating);
  // The widest piece of a text item that no line can break, in screen pixels.
  int WidestUnbreakablePiece(int itemNo, TCanvas* canvas);
  int CalculateMinItemsWidthNoWrap(int startItemNo, int endItemNo, const TRVScreenAndDevice* sad, TCanvas* canvas,
                                   bool ignoreFloating);
  int CalculateMinLineWidth(int firstItemNo, const TRVScreenAndDevice* sad, TCanvas* canvas);
  int CalculateEmptyParaSectionWidth(int itemNo, int& firstParaItemNo, const TRVScreenAndDevice* sad,
                                     TCanvas* canvas, bool eventNegativeFirstIndent);
  int CalculateParaSectionMinWidth(int startItemNo, int& firstParaItemNo, const TRVScreenAndDevice* sad,
                                   TCanvas* canvas);
  int CalculateParaSectionMinWidthDef(int startItemNo);
  int CalculateMinItemsWidthPlusWrap(int startItemNo, int endItemNo, int& firstParaItemNo,
                                     const TRVScreenAndDevice* sad, TCanvas* canvas);
  int CalculateParaSectionsMinWidth(int startItemNo, int endItemNo, int& firstParaItemNo,
                                    const TRVScreenAndDevice* sad, TCanvas* canvas);
  int CalculateParaSectionsMinWidthDef(int startItemNo, int endItemNo);
  int CalculateMinItemWidthPlusEx(int itemNo);
  int CalculateMinItemsWidthPlusEx(int startItemNo, int endItemNo);
  int CalculateMinDocWidthPlus(int firstItemNo, const TRVScreenAndDevice* sad, TCanvas* canvas);
  int CalculateMinWidthAfterInsert(TCustomRVItemInfo* item, int insertItemNo);

  // Line formatting: one visible item appended to the layout of a pass; the open line finished.
  void FormatItem(const TRVRawByteString& displayText, const TRVRawByteString& rawText, TRVLineFormattingState& state,
                  TRVScreenAndDevice& sad, int itemNo, int length);
  void FinishLine(TRVScreenAndDevice& sad, bool lastLineOfPara, TRVLineFormattingState& state, int& extra);
  void ApplyPendingTab(TRVLineFormattingState& state);
  void ChangeDItemWidth(int dItemNo, int newWidth);
  // How far the word that ends item itemNo continues into the following items.
  void FindUnbreakableRunEnd(int& itemNo, int& offs);

  // Coordinates between the control (screen) and the document.
  void RotateCoordsFromScreenToDoc(int& x, int& y, bool alwaysLocal, bool parentInplace);
  void RotateCoordsFromScreenToDocAbs(int& x, int& y);
  void RotateCoordsFromDocToScreen(int& x, int& y, TRVTransformBase base);
  void RotateRectFromDocToScreen(QRect& r, TRVTransformBase base);
  bool IsAboveLineSelectMargin(int x, int y);
  void PrepareTransform(TCanvas& canvas, TRVStoreDocTransform& oldState, int extraX, int extraY,
                        TRVTransformBase base, int docHeight);
  void DoPrepareTransform(TCanvas& canvas, TRVStoreDocTransform& oldState, int extraX, int extraY, int hOffs,
                          int vOffs, int width, int height, int docHeight, TRVVerticalAlign vAlign,
                          TRVTransformBase base);
  void RestoreTransform(TCanvas& canvas, const TRVStoreDocTransform& oldState);
  void AdjustChildrenCoords();

  // What is shown and where.
  int GetFirstVisible(int topLine) const { return GetDrawItemNo(topLine, 1); }
  // The first and last items shown in the control's viewport; a sub-document shows all of its items.
  virtual int GetFirstItemVisible();
  virtual int GetLastItemVisible();
  int FindDrawItemAtPos(int x, int y);
  int FindFloatingDrawItemAt(int x, int y, int startDrawItemNo);
  void UpdateDrawItemUnderMouse(int x, int y, int xShift, int yShift);
  void InvalidateDrawItem(int drawItemNo, int spacing, bool fromLiveSpelling);
  void InvalidateHighlightedJump();
  void InvalidateRect(const QRect& r, bool fromLiveSpelling);
  void MouseLeave();

  // Painting. An all-zero clip paints everything; strictTop/strictBottom paint only whole lines inside it.
  virtual void PaintTo(TCanvas& canvas, QRect clipRect, bool strictTop, bool strictBottom, bool inplaceOnMainCanvas,
                       bool printMode, bool useWordPainters, int extraXOffs, int extraYOffs, int minItemNo,
                       int maxItemNo, const TRVPaintItemPart* minItemPart = nullptr,
                       const TRVPaintItemPart* maxItemPart = nullptr);
  virtual void DrawBackground(TCanvas& canvas, const QRect& r, TRVGraphicInterface& gi, bool allowThumbnails);
  // The background an item with see-through parts is drawn on: a colour, or (useBitmap) the document
  // background behind the item in bmp.
  virtual void GetItemBackground(int itemNo, const QRect& r, bool makeImageRect, TColor& color,
                                 std::unique_ptr<TBitmap>& bmp, bool& useBitmap, TRVGraphicInterface& gi,
                                 bool allowPictures, bool allowThumbnails);
  // A hyperlink drawn in a sub-document is announced by its absolute root.
  virtual void DoDrawHyperlink(TCustomRVData* rvData, int itemNo, const QRect& r);
  // Animation: whether pictures animate here, and the list that schedules a new animator.
  // A sub-document's pictures animate as its absolute root allows, on the root's list.
  virtual bool AllowAnimation();
  virtual void InsertAnimator(TRVAnimator*& animator);
  // The animators keep copies of what lies under their pictures: they take them again after a change there.
  virtual void ResetAniBackground();
  // The owning control's keyboard focus and enabled state; a nested document (a cell) is drawn in the states
  // of its absolute root's control.
  virtual bool IsControlFocused();
  virtual bool IsControlEnabled();
  // Whether the owning control is being destroyed; a nested document asks its absolute root.
  virtual bool IsControlDestroying();
  bool SpecialCharactersShown();

  // Selection, in draw-item positions (anchor FSelStart*, end FSelEnd*).
  virtual void GetSelBounds(int& startNo, int& endNo, int& startOffs, int& endOffs, bool normalize);
  void StoreSelBounds(int& startItemNo, int& endItemNo, int& startItemOffs, int& endItemOffs, bool normalize);
  // Item positions to the selection; a position in a hidden item moves to the next shown one.
  void RestoreSelBounds(int startItemNo, int endItemNo, int startItemOffs, int endItemOffs);
  void GetSelectionBounds(int& startItemNo, int& startItemOffs, int& endItemNo, int& endItemOffs, bool normalize);
  virtual void GetSelStart(int& diNo, int& diOffs);
  bool SelectionExists(bool allowReset, bool usePartialSelected);
  bool IsSelectionForward() const;
  bool IsMultiParagraphSelection();
  bool IsWholeParagraphSelection();
  bool IsDrawPositionInSelection(int drawItemNo, int drawItemOffs, bool includeBorders);
  bool Item_InsideSelection(int itemNo, int itemOffs, bool includeBorders);
  bool GetSingleSelectedItem(TCustomRVFormattedData*& rvData, int& itemNo);
  const TGraphic* GetSelectedImage();
  TRVRawByteString GetSelTextR(bool unicode);
  QRect GetSelectionClientRect();
  // The selection's rectangle in screen coordinates.
  virtual QRect GetSelectionRect();
  void SetSelectionBounds(int startItemNo, int startItemOffs, int endItemNo, int endItemOffs);
  void DoSetSelectionBounds(int startItemNo, int startItemOffs, int endItemNo, int endItemOffs);
  virtual void Deselect(TCustomRVItemInfo* newPartiallySelected, bool makeEvent);
  void SelectAll();
  void SelectLine(int itemNo, int offs);
  // The word (or non-text item) under a point of the visible area; only when selection is allowed.
  void SelectWordAt(int x, int y);
  // Selects the control item that owns the control, here or in a sub-document.
  bool SelectControl(const QObject* control);
  bool ExpandSelectionToParagraph(bool onlyIfMultiple);
  void ExpandSelectionToLines(bool startWithWholeLine);
  void ClampSelectionOffsets();
  virtual void SetPartialSelectedItem(TCustomRVItemInfo* item);
  virtual void DeselectPartiallySelectedItem(TCustomRVItemInfo* item);
  // A mouse selection: the anchor and end are already at the clicked position.
  void StartMouseSelection(bool inLineSelectMargin, bool shift, int x, int y);
  bool ExtendSelectionTo(int x, int y);
  bool ExtendLineSelectionTo(int x, int y);
  bool IsDrawPositionInWord(int drawItemNo, int offs);
  void GetDrawItemWordBounds(int drawItemNo, int offs, int& wordOffs1, int& wordOffs2);
  void DeleteItems(int firstItemNo, int count) override;
  virtual void DeleteParas(int firstItemNo, int lastItemNo);
  void JoinWithNextItem(int itemNo);
  void GetSaveScopeBounds(TRVFSaveScope scope, int& startItemNo, int& startOffs, int& endItemNo,
                          int& endOffs) override;
  // Hooks of the owning control: the caret leaves its place (the root document's hook); the selection changed.
  virtual void BeforeCaretMove();
  virtual void DestroyInplaceEditor() {}
  virtual void DoOnSelection(bool /*allowScrolling*/) {}
  virtual void DoSelect() {}
  // Held selection news (see TRVSelectNewsHold), counted on the absolute root.
  int FSelectNewsHolds = 0;

  // Text search from the selection (or the visible part, or an end with fromStart), table cells included;
  // s is ANSI bytes, or UTF-16LE with unicode. A hit is selected and scrolled into view.
  bool SearchTextR(bool down, bool matchCase, bool wholeWord, bool fromStart, bool unicode, bool multiItem,
                   bool smartStart, const TRVRawByteString& s);
  virtual void SrchStart(bool down, bool fromStart, bool smartStart, int& strt, int& offs);
  // invert puts the anchor at the hit's end and the caret end at its start.
  virtual void SrchSelectIt(int startItemNo, int startOffs, int endItemNo, int endOffs, bool invert);

  // Copying the selection to the clipboard (a chosen cell copies its own). Copy writes every format, CopyDef
  // those the options ask for and answers whether any applies; the others write one format each.
  void Copy(TColor color, const TRVBackground* background);
  bool CopyDef(TColor color, const TRVBackground* background);
  void CopyRVF(TColor color, const TRVBackground* background);
  void CopyRTF(TColor color, const TRVBackground* background);
  void CopyTextA();
  void CopyTextW();
  void CopyText() { CopyTextW(); }
  void CopyImage();
  // The root's control adds formats of its own (first) to what is copied.
  virtual void DoCopy(QMimeData& data);
  virtual bool IsAssignedCopy();
  void CopyRVFToClipboard(QMimeData& data, TColor color, const TRVBackground* background);
  void CopyTextAToClipboard(QMimeData& data);
  void CopyTextWToClipboard(QMimeData& data);
  void CopyRTFToClipboard(QMimeData& data, TColor color, const TRVBackground* background);
  void CopyImageToClipboard(QMimeData& data);

  // Hit testing, in document coordinates.
  void FindDrawItemForSel(int x, int y, int& no, int& offs, bool strict, bool ignoreFloating = false,
                          bool xyAlreadyRotated = false, bool xyLocalRotation = false);
  void GetScreenLineBounds(int drawItemNo, int& firstDrawItemNo, int& lastDrawItemNo) const;
  void GetItemAt(int x, int y, int& itemNo, int& offsetInItem);
  void GetItemAtEx(int x, int y, TCustomRVFormattedData*& rvData, int& itemNo, int& offsetInItem, bool strict,
                   bool closestSubRVData, bool& inSubRVDataOwnerItem, bool ignoreFloating,
                   bool coordRelativeToControl);
  bool FindWordAtR_(TRVRawByteString& word, int x, int y, int& styleNo, int& itemNo, int& offs,
                    TCustomRVFormattedData*& rvData, bool coordRelativeToControl);
  bool FindWordAtR(TRVRawByteString& word, int x, int y, int& styleNo, int& itemNo, int& offs,
                   TCustomRVFormattedData*& rvData);
  void GetWordAtR(int x, int y, TCustomRVFormattedData*& rvData, int& itemNo, TRVRawByteString& word);

  // Partial formatting after an edit: the paragraphs of the draw items are laid out again in place.
  void FormatParas(int startDrawItemNo, int endDrawItemNo, int itemsInserted);
  void AdjustDrawItemsForFormatParas(int& startDrawItemNo, int& endDrawItemNo);
  void GetParaBoundsEx(int diNo1, int diNo2, int& paraStart, int& paraEnd, bool includeAdjacent) const;
  void FormatParasExact(int startDrawItemNo, int endDrawItemNo, int itemsInserted, bool noCaching);
  // The band the last partial formatting invalidated, in client coordinates.
  QRect LastPartialBand;
  // Told by an edit that changed only the text of one item before its partial formatting: Delta characters
  // came in at offset Offs of item ItemNo. The formatting that follows (and clears it) then invalidates only
  // the lines whose picture changed; without it, the paragraphs laid out again and 10 pixels around them.
  struct TRVTextChange {
    int ItemNo = -1, Offs = 0, Delta = 0;
  };
  TRVTextChange PendingTextChange;

  // Soft page breaks: the page starts (from the second page on) of a paginated copy of this document.
  void AssignSoftPageBreaks(TRVSoftPageBreakSource& source, int pageCount);
  void AssignSoftPageBreak(TRVSoftPageBreakSource& source, int pageNo);
  // False (and the list kept) while rvstPreserveSoftPageBreaks is set, or when there was no list.
  bool ClearSoftPageBreaks();

  // Checkpoints: the document position of a checkpoint's item; the end-of-document checkpoint lies at
  // (0, DocumentHeight) even unformatted.
  void GetCheckpointXY(const TRVCPInfo* checkpointData, int& x, int& y);
  int GetCheckpointYEx(const TRVCPInfo* checkpointData);
  // Reports the checkpoint the view now shows, after a vertical scroll.
  void AfterVScroll();
  virtual TCPEventKind GetCPEventKind();
  virtual void DoCheckpointVisible(TRVCPInfo* checkpointData);

  // Item coordinates: of the item's first draw item, in the document or in the visible area.
  bool GetItemCoords(int itemNo, int& left, int& top);
  bool GetItemClientCoords(int itemNo, int& left, int& top);
  // Part (line) of an item in the absolute root's coordinates; allowFloating gives a float's own box.
  bool GetItemCoordsAbsRoot(int itemNo, int part, bool allowFloating, QRect& r);
  // Scrolls so that a document rectangle is seen; one taller than the view keeps the vertical position.
  virtual void ShowRectangle(int left, int top, int width, int height);

  // The chosen sub-document (a table cell) that selection operations go to in a viewer.
  virtual void ChooseMe();
  // A selection the program made in this sub-document becomes the control's: a viewer chooses it, an editor
  // opens the cell in its cell editor with the selection, as a search hit does.
  void ChooseSelection();
  virtual void AssignChosenRVData(TCustomRVFormattedData*, TCustomRVItemInfo*) {}
  virtual void SilentReplaceChosenRVData(TCustomRVFormattedData*) {}
  virtual void UnassignChosenRVData(TCustomRVFormattedData*) { State |= rvstForceStyleChangeEvent; }
  // The in-place editor of a chosen cell and the editor a cell document belongs to; none here.
  virtual QWidget* GetInplaceEditor() { return nullptr; }
  virtual QWidget* GetEditor() { return nullptr; }

  // The drag-and-drop caret of an editor being dragged over; the absolute root owns it.
  virtual TRVDragDropCaretInfo* GetDragDropCaretInfo();
  // x, y in the visible area of this document.
  void SetDragDropCaretTo(int x, int y);
  void SetDragDropCaret(int itemNo, int offs);
  void RemoveDragDropCaret();
  // Shows or hides the caret (the paint draws a shown one).
  void ToggleDragDropCaret();
  // Draws the caret onto canvas (a dotted line that inverts the pixels under it).
  void DrawDragDropCaret(TCanvas& canvas, bool recursing);

  // Protection of items and paragraphs against editing.
  bool IsProtected(int itemNo, TRVProtectOption option);
  bool IsParaProtected(int paraNo, TRVParaOption option);
  bool IsItemParaProtected(int itemNo);
  bool CanInsertHere(int itemNo, int offs);
  // Whether nothing may come between item firstItemNo and the next; a True answer beeps unless noSound.
  virtual bool IsSticking(int firstItemNo, bool noSound);
  virtual bool AllowChanging();
  virtual bool IgnorePageBreaks() { return false; }
  void OnTimerScroll() {}

  // Mouse handling, in client coordinates of the control.
  virtual void MouseDown(Qt::MouseButton button, const TRVShiftState& shift, int x, int y);
  virtual void MouseMove(const TRVShiftState& shift, int x, int y);
  virtual void MouseUp(Qt::MouseButton button, const TRVShiftState& shift, int x, int y);
  // A double click where the mouse now is.
  void DblClick();
  void DblClickAt(const QPoint& p);
  void TripleClick();
  // What the editor does to a selection just made by the mouse; nothing here.
  virtual void AdjustMouseUpSelection() {}
  // The control takes the keyboard focus.
  virtual void SetControlFocus();
  // Keyboard focus of items (hyperlinks, controls) moved by Tab; the focusable control's document answers.
  virtual bool UsesTabNavigation() { return false; }
  virtual void AdjustFocus(int newFocusedItemNo, TCustomRVFormattedData* /*topLevelRVData*/,
                           int /*topLevelItemNo*/) {
    LeaveFocusedItem(newFocusedItemNo);
    FocusedItemNo = newFocusedItemNo;
  }
  // The focus goes to another item: the one that had it (a table) forgets the cell and item it kept, or the
  // next Tab into it would go on from there instead of from its first or last focusable item.
  void LeaveFocusedItem(int newFocusedItemNo) {
    if (FocusedItemNo >= 0 && FocusedItemNo < ItemCount() && FocusedItemNo != newFocusedItemNo)
      GetItem(FocusedItemNo)->ClearFocus();
  }
  // The cursor the mouse shows when nothing else asks for one.
  virtual int GetNormalCursor();
  // The items under the mouse drawn as one hovered hyperlink: the draw items of equal tags around it.
  void ExpandHoveredJumpRange();

  // Callback relays answered by the absolute root document.
  virtual bool IsAssignedRVDblClick();
  virtual void DoRVDblClick(const TRVRawByteString& clickedWord, int styleNo);
  virtual bool IsAssignedRVRightClick();
  virtual void DoRVRightClick(const TRVRawByteString& clickedWord, int styleNo, int x, int y);
  virtual void DoGetItemCursor(TCustomRVFormattedData* rvData, int itemNo, int& cursor);
  virtual void DoRVMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int itemNo, int x, int y);
  virtual void DoRVMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int itemNo, int x, int y);

  // Hyperlink numbers: given in draw-item order from startJumpNo, which moves past them.
  void BuildJumps(int& startJumpNo);
  int GetJumpPointItemNo(int id);
  int GetJumpPointY(int id);
  void GetJumpPointLocation(int id, TCustomRVFormattedData*& rvData, int& itemNo);

  // Dragging the selection out; the absolute root answers. Points are in document coordinates.
  virtual bool CanStartDrag();
  virtual void InitDragging(int x, int y);
  virtual bool IsDragThresholdExceeded(int x, int y);
  virtual bool IsDragging();
  // Asks the root control to start the drag once the current mouse event is handled.
  virtual void BeginOleDrag();
  // Runs the drag of the selection; a move into another place lets an editor delete what was dragged.
  void DoDrag();
  // True when a drag was started by this call; dropSource gets the running drag's source either way.
  virtual bool PrepareOleDrag(QObject*& dropSource, int& effects);
  virtual void FinishOleDrag(bool moveDone);
  // The data a drag of the selection carries; null when there is nothing to drag.
  virtual QMimeData* CreateDragData();

  // XOR drawing of the owning control (Qt repaints: see the control data).
  virtual bool ClearXorDrawing() { return false; }
  virtual void XorDrawingEx(int, int) {}

 private:
  // Lays out the items of a pass, hidden ones getting no draw item.
  void FormatItems(int firstItemNo, int lastItemNo, TRVLineFormattingState& state, TRVScreenAndDevice& sad);
  friend class TRVLineFormatter;
  TRVFontInfoCache* FOwnFontCache = nullptr;  // made by GetFontInfoCache for a root without one
};

// One selection change made in steps (a partly selected item deselected, the bounds set, an item made the
// partly selected one) is one piece of news for the control: while a hold lives the steps tell nothing, and the
// operation tells the change once when its hold is gone (Announce).
class TRVSelectNewsHold {
 public:
  // No document (null): nothing is held or told.
  explicit TRVSelectNewsHold(TCustomRVData* data);
  ~TRVSelectNewsHold();
  TRVSelectNewsHold(const TRVSelectNewsHold&) = delete;
  TRVSelectNewsHold& operator=(const TRVSelectNewsHold&) = delete;
  // Ends the hold and tells the change as the document does (its DoSelect); an outer hold still swallows it.
  void Announce();

 private:
  TCustomRVFormattedData* FData;
  TCustomRVFormattedData* FRoot;  // where the holds are counted
};

}  // namespace tavrino::rv
