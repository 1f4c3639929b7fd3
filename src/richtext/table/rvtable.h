#pragma once
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "richtext/base/rvstrings.h"
#include "richtext/document/rvback.h"
#include "richtext/document/rvitem.h"
#include "richtext/style/rvborder.h"
#include "richtext/table/rvtablegrid.h"
#include "richtext/table/rvtablestartup.h"

class QIODevice;

namespace tavrino::rv {

class TRVTableStreamSaveInfo;
class TCustomDaruZadeEdit;
class TCellPtblRVData;
class TRVTablePrintInfo;
class TRVTablePrintPart;

// A stream of a table that does not read: a broken cell list, a cut picture block.
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

enum TRVTableOption : uint16_t {
  rvtoEditing = 1u << 0,
  rvtoRowSizing = 1u << 1,
  rvtoColSizing = 1u << 2,
  rvtoRowSelect = 1u << 3,
  rvtoColSelect = 1u << 4,
  rvtoNoCellSelect = 1u << 5,
  rvtoRTFSaveCellPixelBestWidth = 1u << 6,
  rvtoRTFAllowAutofit = 1u << 7,
  rvtoHideGridLines = 1u << 8,
  rvtoOverlappingCorners = 1u << 9,
  rvtoCellBelowBorders = 1u << 10,
  rvtoIgnoreContentWidth = 1u << 11,
  rvtoIgnoreContentHeight = 1u << 12,
};
using TRVTableOptions = uint16_t;

enum TRVTablePrintOption : uint8_t {
  rvtoHalftoneBorders = 1u << 0,
  rvtoRowsSplit = 1u << 1,
  rvtoWhiteBackground = 1u << 2,
  rvtoContinue = 1u << 3,
};
using TRVTablePrintOptions = uint8_t;

enum TRVTableBorderStyle : uint8_t { rvtbRaised, rvtbLowered, rvtbColor, rvtbRaisedColor, rvtbLoweredColor };

enum TRVTableState : uint16_t {
  rvtsInserted = 1u << 0,
  rvtsEditMode = 1u << 1,
  rvtsModified = 1u << 2,
  rvtsFormatInplace = 1u << 3,
  rvtsVerticalDraggedRule = 1u << 4,
  rvtsDRChangeTableWidth = 1u << 5,
  rvtsJustCreated = 1u << 6,
  rvtsInplaceIsReformatting = 1u << 7,
  rvtsSelExists = 1u << 8,
};
using TRVTableStates = uint16_t;

enum TRVCellDirection : uint8_t { rvcdLeft, rvcdUp, rvcdRight, rvcdDown, rvcdDocTop, rvcdDocBottom, rvcdNext, rvcdPrev };

// The names files store for the enumerations and sets above, in value order.
extern const char* const RVTableOptionNames[13];
extern const char* const RVTablePrintOptionNames[4];
extern const char* const RVTableBorderStyleNames[5];
extern const char* const RVCellVAlignNames[4];

// The result of formatting a table for one output; device pixels.
class TRVTableItemFormattingInfo {
 public:
  explicit TRVTableItemFormattingInfo(bool createRows = false);
  std::vector<int> ColWidths, RowHeights, ColStarts, RowStarts;
  int FWidth = 0, FHeight = 0;  // FWidth 0: to be formatted again
  // A printing copy: the printed copy of every slot's cell, row by row (none for covered slots); the print
  // item owns them.
  bool HasRows = false;
  std::vector<TCellPtblRVData*> Rows;
  void Clear();
  void QuickClear() { Clear(); }
};

// What the in-place editor had selected when it was parked.
struct TRVTableInplaceParamStorage {
  bool Stored = false;
  int StartNo = 0, EndNo = 0, StartOffs = 0, EndOffs = 0;
  int Row = 0, Col = 0;
  TCustomRVItemInfo* PartialSelected = nullptr;
};

// A cell as the position of a sub-document.
class TRVTableStoreSubRVData : public TRVStoreSubRVData {
 public:
  TRVTableStoreSubRVData(int row, int col) : Row(row), Col(col) {}
  int Row, Col;
  std::unique_ptr<TRVStoreSubRVData> Duplicate() const override;
  // Raises EDaruZadeError for a position of another kind.
  int Compare(const TRVStoreSubRVData& storeSub) const override;
};

using TRVTableDrawBorderEvent =
    std::function<void(TRVTableItemInfo* sender, TCanvas& canvas, int left, int top, int right, int bottom,
                       TRVStyleLength width, TColor lightColor, TColor color, TColor backgroundColor,
                       TRVTableBorderStyle style, bool printing, const TRVBooleanRect& visibleBorders, int row,
                       int col, bool& doDefault)>;
using TRVCellEditingEvent =
    std::function<void(TRVTableItemInfo* sender, int row, int col, bool automatic, bool& allowEdit)>;
using TRVCellEndEditEvent = std::function<void(TRVTableItemInfo* sender, int row, int col, bool clearing)>;

// A table in a document: one full-line item owning a grid of cells, each a formatted document of its own.
class TRVTableItemInfo : public TRVFullLineItemInfo {
 public:
  explicit TRVTableItemInfo(TCustomRVData* rvData) : TRVTableItemInfo(1, 1, rvData) {}
  TRVTableItemInfo(int nRows, int nCols, TCustomRVData* mainRVData);
  ~TRVTableItemInfo() override;

  std::unique_ptr<TCustomRVItemInfo> NewOfSameClass(TCustomRVData* rvData) const override {
    return std::make_unique<TRVTableItemInfo>(rvData);
  }

  TRVTableCellData* FPrintCell = nullptr;
  TRVTableCellData* FLastCellMovedAbove = nullptr;
  QRect FPrintCellRect;
  // Of the cell printed now, in screen units: its content box and, when turned, its alignment shift there.
  QRect FPrintCellContent;
  int FPrintCellShift = 0;
  TRVCellEditingEvent OnCellEditing;
  TRVCellEndEditEvent OnCellEndEdit;
  TRVTableStates FState = 0;
  int CachedItemNo = -1;
  int MyTop = 0, MyLeft = 0, MyClientTop = 0, MyClientLeft = 0;
  int MouseRow = -1, MouseCol = -1;
  int DRMin = 0, DRMax = -1, DRNo = 0, DRCoord = 0, DRDelta = 0;
  std::unique_ptr<TRVTableRows> FRows;
  TRVStyleLength FCellVSpacing = 2, FCellHSpacing = 2;
  TRVStyleLength FCellHPadding = 1, FCellVPadding = 1;
  TRVHTMLLength FBestWidth = 0;
  TRVStyleLength FBorderWidth = 0;
  TColor FBorderColor = clWindowText;
  TColor FColor = clWindow;
  TRVStyleLength FCellBorderWidth = 0;
  TRVStyleLength FHRuleWidth = 0, FVRuleWidth = 0;
  TColor FHRuleColor = clWindowText, FCellBorderColor = clWindowText, FVRuleColor = clWindowText;
  TRVTableBorderStyle FBorderStyle = rvtbRaised, FCellBorderStyle = rvtbLowered;
  TRVStyleLength FBorderHSpacing = 2, FBorderVSpacing = 2;
  bool FHOutermostRule = false, FVOutermostRule = false;
  TColor FCellBorderLightColor = clBtnHighlight, FBorderLightColor = clBtnHighlight;
  int FSelStartCol = -1, FSelStartRow = -1, FSelColOffs = 0, FSelRowOffs = 0;
  int BusyCount = 0;
  TRVTableOptions FOptions = rvtoEditing | rvtoRowSizing | rvtoColSizing | rvtoRowSelect | rvtoColSelect;
  TRVTablePrintOptions FPrintOptions = rvtoHalftoneBorders | rvtoRowsSplit;
  TRVTableInplaceParamStorage FStoredInplace;
  int FMinWidthPlus = 0, FInplaceMinWidthPlus = 0;
  // The layout the cell editor last kept the table in step with: the cells laid out by then and the edited
  // cell's height and minimal width in it (-1: none). Closing the editor lays out only its cell while these
  // still hold.
  int FInplaceLayouts = -1, FInplaceCellHeight = -1, FInplaceCellMinWidth = -1;
  QString FTextRowSeparator = QStringLiteral("\r\n"), FTextColSeparator = QStringLiteral("\r\n");
  int FocusedCellRow = -1, FocusedCellCol = -1, ChosenCellRow = -1, ChosenCellCol = -1;
  TRVTableDrawBorderEvent OnDrawBorder;
  int FHeadingRowCount = 0;
  std::unique_ptr<TRVBackground> FBackground;
  QString FBackgroundImageFileName;
  TRVBooleanRect FVisibleBorders;
  TRVTableStreamSaveInfo* FStreamSaveInfo = nullptr;
  std::unique_ptr<TRVTableItemFormattingInfo> Fmt;
  const TRVScreenAndDevice* cursad = nullptr;
  bool FMakingSelection = false;
  bool FReadPicturesOutside = false;  // the RVF record being read keeps its pictures outside the file
  TCustomDaruZadeEdit* FInplaceEditor = nullptr;
  // How many cells the screen formatting has laid out, and how many cells' minimal widths were measured, for
  // tests and benchmarks.
  int CellsFormatted = 0, CellsMeasured = 0;
  // Measuring every cell's minimal width is the bulk of a layout. Within a trusted scope (an edit whose every
  // change of cell content is reported: the cell editor, CellChanged, restructuring the grid) a cell's width
  // measured before is taken again; a stamp the cells' do not match marks them all unmeasured.
  unsigned FMinWidthStamp = 1;
  int FMinWidthTrust = 0;
  // Some cell has FLayoutPending set.
  bool FCellsPending = false;
  // The minimal width of a cell's own content (rotation and best widths aside), measured or as measured before.
  int CellMinWidth(TRVTableCellData* cell, const TRVScreenAndDevice* sad, TCanvas* canvas);

  // Cursors over the row- and column-selection zones, registered with the viewer by the first table made.
  static constexpr int crRVSelectRow = 104;
  static constexpr int crRVSelectCol = 105;
  static void RegisterCursors();

  // Published properties. With the table inserted in a viewer a setter goes by name; otherwise it stores.
  TRVTableOptions Options() const { return FOptions; }
  void SetOptions(TRVTableOptions value);
  TRVTablePrintOptions PrintOptions() const { return FPrintOptions; }
  void SetPrintOptions(TRVTablePrintOptions value);
  TRVHTMLLength BestWidth() const { return FBestWidth; }
  void SetBestWidth(TRVHTMLLength value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  const TGraphic* BackgroundImage() const { return FBackground ? FBackground->Image.get() : nullptr; }
  void SetBackgroundImage(const TGraphic* value);
  TRVItemBackgroundStyle BackgroundStyle() const { return FBackground ? FBackground->ItemBackStyle() : rvbsColor; }
  void SetBackgroundStyle(TRVItemBackgroundStyle value);
  int HeadingRowCount() const { return FHeadingRowCount; }
  void SetHeadingRowCount(int value);
  const QString& TextRowSeparator() const { return FTextRowSeparator; }
  void SetTextRowSeparator(const QString& value) { FTextRowSeparator = value; }
  const QString& TextColSeparator() const { return FTextColSeparator; }
  void SetTextColSeparator(const QString& value) { FTextColSeparator = value; }
  TRVStyleLength BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(TRVStyleLength value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor value);
  TColor BorderLightColor() const { return FBorderLightColor; }
  void SetBorderLightColor(TColor value);
  TRVTableBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TRVTableBorderStyle value);
  TRVStyleLength BorderVSpacing() const { return FBorderVSpacing; }
  void SetBorderVSpacing(TRVStyleLength value);
  TRVStyleLength BorderHSpacing() const { return FBorderHSpacing; }
  void SetBorderHSpacing(TRVStyleLength value);
  const TRVBooleanRect& VisibleBorders() const { return FVisibleBorders; }
  void SetVisibleBorders(const TRVBooleanRect& value) { FVisibleBorders = value; }
  TRVStyleLength CellBorderWidth() const { return FCellBorderWidth; }
  void SetCellBorderWidth(TRVStyleLength value);
  TColor CellBorderColor() const { return FCellBorderColor; }
  void SetCellBorderColor(TColor value);
  TColor CellBorderLightColor() const { return FCellBorderLightColor; }
  void SetCellBorderLightColor(TColor value);
  TRVStyleLength CellHPadding() const { return FCellHPadding; }
  void SetCellHPadding(TRVStyleLength value);
  TRVStyleLength CellVPadding() const { return FCellVPadding; }
  void SetCellVPadding(TRVStyleLength value);
  // The mean of the two paddings, rounded half to even.
  TRVStyleLength CellPadding() const;
  void SetCellPadding(TRVStyleLength value);
  TRVTableBorderStyle CellBorderStyle() const { return FCellBorderStyle; }
  void SetCellBorderStyle(TRVTableBorderStyle value);
  TRVStyleLength VRuleWidth() const { return FVRuleWidth; }
  void SetVRuleWidth(TRVStyleLength value);
  TColor VRuleColor() const { return FVRuleColor; }
  void SetVRuleColor(TColor value);
  TRVStyleLength HRuleWidth() const { return FHRuleWidth; }
  void SetHRuleWidth(TRVStyleLength value);
  TColor HRuleColor() const { return FHRuleColor; }
  void SetHRuleColor(TColor value);
  TRVStyleLength CellVSpacing() const { return FCellVSpacing; }
  void SetCellVSpacing(TRVStyleLength value);
  TRVStyleLength CellHSpacing() const { return FCellHSpacing; }
  void SetCellHSpacing(TRVStyleLength value);
  bool VOutermostRule() const { return FVOutermostRule; }
  void SetVOutermostRule(bool value);
  bool HOutermostRule() const { return FHOutermostRule; }
  void SetHOutermostRule(bool value);
  // Which padding properties a stream stores.
  bool StoreCellPadding() const;
  bool StoreCellHPadding() const;
  bool StoreCellVPadding() const;

  // Cell, row and border settings through the table; a cell setter names an own cell, else
  // EDaruZadeError "Invalid row or column index". They mark the table for formatting; row settings do not.
  void SetCellBestHeight(TRVStyleLength value, int row, int col);
  void SetCellBestWidth(TRVHTMLLength value, int row, int col);
  void SetCellRotation(TRVDocRotation value, int row, int col);
  void SetCellVAlign(TRVCellVAlign value, int row, int col);
  void SetCellColor(TColor value, int row, int col);
  void SetCellBorderColor(TColor value, int row, int col);
  void SetCellBorderLightColor(TColor value, int row, int col);
  void SetCellTag(int value, int row, int col);
  void SetCellBackgroundStyle(TRVItemBackgroundStyle value, int row, int col);
  void SetCellBackgroundImage(const TGraphic* value, int row, int col);
  void SetCellBackgroundImageFileName(const QString& value, int row, int col);
  void SetCellHint(const QString& value, int row, int col);
  void SetCellVisibleBorders(bool left, bool top, bool right, bool bottom, int row, int col);
  void SetTableVisibleBorders(bool left, bool top, bool right, bool bottom);
  void SetRowVAlign(TRVCellVAlign value, int row);
  void SetRowPageBreakBefore(bool value, int row);
  void SetRowKeepTogether(bool value, int row);

  // Forms that take the table's item number for undo (-1: looked up).
  void SetCellBestHeight(int itemNo, TRVStyleLength value, int row, int col);
  void SetCellBestWidth(int itemNo, TRVHTMLLength value, int row, int col);
  void SetRowVAlign(int itemNo, TRVCellVAlign value, int row);
  void SetRowPageBreakBefore(int itemNo, bool value, int row);
  void SetRowKeepTogether(int itemNo, bool value, int row);

  // ---- Taking part in the editor's undo. In an editor an inserted table records every change; in a viewer
  // it changes at once; a table not inserted stores the value.
  bool IsInEditor() const;
  // The table lies in an editor's text, itself or in a cell of a table there.
  bool IsInEditorRoot() const;
  // A table in a closed cell lies in no editing document: change runs in a hidden editor that takes that
  // cell's content (recording there as in any editor) and the holder table keeps what it recorded as a
  // change of the cell. False, with change not run, when the table is not in such a cell of an editor.
  bool ChangeInHolderCell(const std::function<void()>& change);
  bool IsUndoEnabled() const;
  int GetItemNoForUndo();
  void BeginUndoGroupMode();
  void EndUndoGroupMode();
  void DocChanged() { DocChangedEx(true); }
  void DocChangedEx(bool clearRedo);
  int BeginModify(int itemNo);
  void EndModify(int itemNo, int modifyData);
  bool CanChange();
  void LaterSetBackLiveSpelling();
  void BeforeUndoChangeProperty() override;
  void AfterUndoChangeProperty() override;
  void ChangeIntProperty(const QString& propertyName, int value, bool affectSize, bool affectWidth);
  void ChangeCellIntProperty(int itemNo, const QString& propertyName, int value, int row, int col, bool affectSize,
                             bool affectWidth);
  void ChangeCellStrProperty(int itemNo, const QString& propertyName, const QString& value, int row, int col);
  void AssignCellAttributes(int itemNo, const TRVTableCellData& cell, int row, int col, bool includeSize,
                            int divColSpan, int divRowSpan);
  // The picture objects themselves, for the records that move them.
  std::unique_ptr<TGraphic> DetachBackgroundImage();
  void AttachBackgroundImage(std::unique_ptr<TGraphic> image);
  std::unique_ptr<TGraphic> DetachCellBackgroundImage(TRVTableCellData& cell);
  void AttachCellBackgroundImage(TRVTableCellData& cell, std::unique_ptr<TGraphic> image);
  void SetBackgroundStyleRaw(TRVItemBackgroundStyle value);

  // ---- Merging, unmerging, splitting and clearing cells, undoably.
  bool CanMergeCells(int topRow, int leftCol, int colSpan, int rowSpan, bool allowMergeRC) const;
  bool CanMergeSelectedCells(bool allowMergeRC);
  void MergeCells(int topRow, int leftCol, int colSpan, int rowSpan, bool allowMergeRC);
  void MergeSelectedCells(bool allowMergeRC);
  void UnmergeCells(int topRow, int leftCol, int colSpan, int rowSpan, bool unmergeRows, bool unmergeCols);
  void UnmergeSelectedCells(bool unmergeRows, bool unmergeCols);
  void SplitSelectedCellsVertically(int colCount);
  void SplitSelectedCellsHorizontally(int rowCount);
  bool CanDeletePartiallySelected() const override;
  void DeletePartiallySelected() override;
  // Rows the program filled: one undo empties them again.
  void DoAfterFillingRows(int row, int count);
  void AssignProperties(const TRVTableItemInfo& source);

  TRVTableRows& Rows() const { return *FRows; }
  int RowCount() const { return FRows->Count(); }
  int ColCount() const { return FRows->GetColCount(); }
  TRVTableStates State() const { return FState; }
  void SetState(TRVTableStates value) { FState = value; }
  // The cell stored in the slot; null where a merged cell covers it.
  TRVTableCellData* GetCell(int row, int col) const;
  TRVTableCellData* Cells(int row, int col) const { return GetCell(row, col); }
  // The slot of a cell of this table; false when it is none of its own.
  bool GetCellPosition(const TRVTableCellData* cell, int& row, int& col) const;
  TRVStyle* GetRVStyle() const;
  // The table's index in its document, -1 when it is in none.
  int GetMyItemNo();
  // The table changed in ways the next layout cannot tell: it is laid out whole, and outside a trusted scope
  // its cells' minimal widths are measured again.
  void Changed() {
    FState |= rvtsModified;
    if (FMinWidthTrust == 0) ++FMinWidthStamp;
  }
  // The content of one cell changed: the next layout measures and lays out that cell again, with its rows,
  // the rows they move and, when its minimal width changed, the columns.
  void CellChanged(TRVTableCellData* cell);

  // Effective colours.
  TColor GetCellColor(TRVTableCellData* cell);
  TColor GetTableColor(bool useDocColor);
  bool CellHasNoColor(TRVTableCellData* cell);
  bool IsSemiTransparentBackground() const;

  // Life cycle.
  void ClearTemporal();
  int GetWidth(const TRVStyle*) const override;
  int GetHeight(const TRVStyle*) const override;
  bool GetBoolValue(TRVItemBoolProperty prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const override;
  bool HasThumbnail() const override;
  void FreeThumbnail() override;
  void Inserting(TCustomRVData* rvData, TRVRawByteString& text, bool safe) override;
  void Inserted(TCustomRVData* rvData, int itemNo) override;
  void BeforeLoading(TRVLoadFormat fileFormat);
  // Once the table stands in its document: the numbered items of every cell, nested tables' included, join
  // the document's sequence and marker lists.
  void AfterLoading(TRVLoadFormat fileFormat);
  void AddCellItemsToLists();
  void Assign(const TCustomRVItemInfo& source) override;

  // Sub-documents.
  TCustomRVData* GetSubRVData(std::unique_ptr<TRVStoreSubRVData>& storeState, int position) override;
  TCustomRVData* GetSubRVDataAt(int x, int y, bool returnClosest) override;
  // Makes the cell the document's chosen sub-document, keeping the cell's own selection.
  void ChooseCell(int row, int col);
  void ChooseSubRVData(const TRVStoreSubRVData* storeState) override;
  void SetFocusedCell(int row, int col, TCustomRVData* topLevelRVData, int topLevelItemNo);
  void UnassignChosenCell();
  void ValidateChosenCell();
  void CleanUpChosen() override;
  void ResetSubCoords() override;
  void MarkStylesInUse(TRVDeleteUnusedStylesData& data) override;
  void UpdateStyles(TRVDeleteUnusedStylesData& data) override;
  void ChangeParagraphStyles(const TRVIntegerList* paraMapList, const TRVIntegerList* newIndices,
                             TRVIntegerList* oldIndices, int& index) override;
  void ChangeTextStyles(const TRVIntegerList* textMapList, const TRVIntegerList* newIndices,
                        TRVIntegerList* oldIndices, int& index) override;
  // Hyperlinks of the cells, numbered row by row; an edited cell's through its editor.
  void BuildJumps(int& startJumpNo) override;
  // The keyboard focus of focusable items walks the cells in order.
  bool MoveFocus(bool goForward, TCustomRVData*& topLevelRVData, int& topLevelItemNo) override;
  void ClearFocus() override;
  // The first own cell, row by row, with an item holding the control (a nested table's cells count).
  bool GetCellWhichOwnsControl(const QObject* control, int& row, int& col, int& itemNo) const;
  bool OwnsControl(const QObject* control) const override;
  bool AdjustFocusToControl(const QObject* control, TCustomRVData*& topLevelRVData, int& topLevelItemNo) override;
  void ConvertToDifferentUnits(TRVStyleUnits newUnits, TRVStyle* rvStyle, bool recursive) override;
  bool IsInsideDocSelection();
  // The chosen cell's document has a selection of its own.
  bool ChosenCellHasSelection();
  // The number of the outermost item holding the table, in the root document (the table's own there).
  int GetTopLevelItemNo();
  bool GetCellTo(int row, int col, TRVCellDirection dir, int& newRow, int& newCol, bool quiet) const;

  // Formatting.
  int GetMinWidth(const TRVScreenAndDevice* sad, TCanvas* canvas, TCustomRVData* rvData) const override;
  int CalculateMinWidth(const TRVScreenAndDevice* sad, TCanvas* canvas, bool useBestWidth);
  void OnDocWidthChange(int docWidth, TRVDrawLineInfo& dli, bool printing, TCanvas& canvas, TCustomRVData* rvData,
                        const TRVScreenAndDevice* sad, int& hShift, int& desc, bool noCaching, bool reformatting,
                        bool useFormatCanvas) override;
  void FormatTable(int docWidth, TRVTableItemFormattingInfo& fmt, TCanvas* canvas, bool noCaching, bool reformatting);
  bool HasFixedColumnWidths() const;
  int GetHorzExtra() const;
  int DeviceHeightFromScreen(int h) const;

  // Painting.
  void PaintFullWidth(int left, int right, int top, TCanvas& canvas, TRVItemDrawStates state, TRVStyle& style,
                      const QRect& clipRect, const TRVDrawLineInfo& dli, int extraX, int extraY,
                      const TRVPaintItemPart* paintPart) override;
  void PaintTable(int left, int top, int extraX, int extraY, QRect clipRect, const TRVTableItemFormattingInfo& fmt,
                  TCanvas& canvas, TRVItemDrawStates state, TRVStyle& style, TRVColorMode colorMode);
  // Printing: the part of a split table (none: the whole table) with the heading rows repeated when asked,
  // each cell's printed copy drawing its page of the part.
  void PaintPrintedTable(int left, int top, const QRect& clip, TRVTablePrintInfo& info, const TRVTablePrintPart* part,
                         bool headingRows, TCanvas& canvas, TRVItemDrawStates state, TRVStyle& style,
                         TRVColorMode colorMode);
  void Print(TCanvas& canvas, int x, int y, int x2, bool preview, bool correction, const TRVScreenAndDevice* sad,
             const TRVDrawLineInfo& dli, const TRVMultiDrawItemPart* part, TRVColorMode colorMode,
             TCustomRVData* rvData) override;
  std::unique_ptr<TRVDrawLineInfo> CreatePrintingDrawItem(TCustomRVData* rvData, const TParaInfo* para,
                                                          const TRVScreenAndDevice* sad) override;
  void DrawBackgroundForPrinting(TCanvas& canvas, const QRect& rect, const QRect& fullRect, TRVColorMode colorMode,
                                 int itemBackgroundLayer, TRVGraphicInterface& gi, bool allowBitmaps) override;
  void DrawBorder(TCanvas& canvas, int left, int top, int right, int bottom, TRVStyleLength width, TColor lightColor,
                  TColor color, TColor backgroundColor, TRVTableBorderStyle style, bool printing,
                  const TRVBooleanRect& visibleBorders, int row, int col, bool showGrid, bool editable,
                  TRVColorMode colorMode, const QRect& clipRect, TRVStyle& rvStyle);
  void DrawBackgroundUnderCell(TCanvas& canvas, TRVTableCellData* cell, const QRect& rect, TRVGraphicInterface& gi,
                               bool allowThumbnails);
  void AdjustInserted(int x, int y, bool adjustY, TCustomRVData* rvData) override;
  // The first index of a sorted list whose value is below v (0 for short lists, the last when v passes it).
  static int FindStartIndex(int v, const std::vector<int>& list);

  // The cell selection.
  void Select(int startRow, int startCol, int rowOffs, int colOffs);
  void SelectRows(int startRow, int count);
  void SelectCols(int startCol, int count);
  void Deselect();
  bool GetSelectionBounds(int& startRow, int& startCol, int& rowOffs, int& colOffs) const;
  bool GetNormalizedSelectionBounds(bool includeEditedCell, int& topRow, int& leftCol, int& colSpan, int& rowSpan);
  void GetSelectionRect(int& topRow, int& leftCol, int& rowCount, int& colCount);
  bool IsCellSelected(int row, int col);
  void UpdateCellSelection();
  bool PartiallySelected() const override { return (FState & rvtsSelExists) != 0; }
  void DeselectPartial() override { Deselect(); }

  // ---- The mouse, in coordinates relative to the table's top-left corner.
  // The cell under a point; outside the cells' borders none unless IgnoreBorders.
  bool GetCellAt(int x, int y, int& row, int& col, bool ignoreBorders);
  // The rule under a coordinate: 0 the first outer border, the column (row) count the last, -1 none.
  int GetVerticalRuleNo(int x, int& minX, int& zeroChangeX) const;
  int GetHorizontalRuleNo(int y, int& minY, int& zeroChangeY) const;
  int GetColAt(int x) const;
  int GetRowAt(int y) const;
  bool MouseMove(Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, int x, int y, int itemNo,
                 TCustomRVData* rvData) override;
  bool MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y, int itemNo,
                 TCustomRVData* rvData) override;
  bool MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y, int itemNo,
               TCustomRVData* rvData) override;
  void MouseLeave() override;
  // Height, Width: from the row's (column's) start to where its rule is dropped, in pixels; one undo step.
  void ResizeRow(int index, int height);
  // Without Shift the next fixed column keeps its right edge; with it the table grows or shrinks.
  void ResizeCol(int index, int width, bool shift);
  void DrawDraggedRule(TCustomRVFormattedData* sender, int x, int y);

  // ---- Whole rows and columns, undoably: by index, or around the selection (or the cell being edited);
  // without either the relative commands beep. Bad indices raise "Invalid row or column index" first.
  void InsertRows(int index, int count, int copyIndex, bool select);
  void InsertCols(int index, int count, int copyIndex, bool select);
  void InsertRowsAbove(int count);
  void InsertRowsBelow(int count);
  void InsertColsLeft(int count);
  void InsertColsRight(int count);
  void DeleteRows(int index, int count, bool decreaseHeight);
  void DeleteCols(int index, int count, bool decreaseWidth);
  void DeleteSelectedRows();
  void DeleteSelectedCols();
  // Rows (columns) every slot of which a merged cell covers.
  void DeleteEmptyRows();
  void DeleteEmptyCols();

  // ---- Editing a cell in place.
  // The cell editor and its cell's position; null with -1, -1 when no cell is edited.
  TCustomDaruZadeEdit* GetEditedCell(int& row, int& col) const;
  // The cell editor when it edits this cell.
  TCustomDaruZadeEdit* InplaceEditorOf(const TRVTableCellData* cell) const;
  // Opens the cell editor on a cell of a table inserted in an editor (the application may refuse unless
  // Unquestioning); the cell's items move into it.
  void CreateInplace(int itemNo, int row, int col, bool buildJumps, bool caretAtStart, bool caretAtEnd,
                     bool setTime, bool unquestioning);
  // KeepChosen False: the editor goes as when its document is cleared.
  void CloseInplace(bool keepChosen);
  // The cell editor is going away: its items go back into the cell.
  void InplaceDeleted(bool clearing);
  // The cell editor's undo and redo groups become one cell-modify group of the document's lists each.
  void MergeInplaceUndo(bool destroyLists);
  void InplaceChanged(bool clearRedo);
  // Parking the cell editor around operations that reformat the table.
  void SaveInplace();
  void RestoreInplace();
  void UpdateStoredInplaceSelection();
  // In the document's client coordinates; a height above 10000 is cut and the editor scrolls itself.
  void SetInplaceBounds(int left, int top, int width, int height);
  // The cell editor on cell, if any, breaks its lines at the cell's width, so that the cell's height the
  // rows take from it is the new one.
  void FitInplaceToCellWidth(const TRVTableCellData& cell, bool reformatting);
  void ApplyPaddingsToInplace();
  void ApplyVAlignToInplace();
  // The open cell editor takes its cell's colour, transparency and background again (only when it edits
  // cell, unless cell is null).
  void RefreshInplaceBackground(const TRVTableCellData* cell = nullptr);
  bool OwnsInplaceEditor(const QObject* editor) const override;
  void EditCell(int row, int col) { EditCellEx(row, col, false); }
  void EditCellEx(int row, int col, bool unquestioning);
  bool EnterItem(int from, int coord) override;
  // A cell selection anchored at the cell; from the keyboard it exists at once, by mouse once it grows.
  bool StartSelecting(int row, int col, bool fromKeyboard);
  void FinalizeUndoGroup() override;
  // The cells go to the record that takes the table (or the record its sub-document went to): from there
  // they report to the document owning that record.
  void MovingToUndoList(int itemNo, TCustomRVData* rvData, TRVUndoInfo* containerUndoItem) override;
  void MovingFromUndoList(int itemNo, TCustomRVData* rvData) override;
  void Hiding() override;
  // Arrows with Shift move the moving corner of a keyboard cell selection.
  void KeyDown(int key, bool shift) override;
  // With CanAddRow, moving on from the last cell of a table in an editor appends a row like the last.
  bool GetCellTo(int row, int col, TRVCellDirection dir, int& newRow, int& newCol, bool quiet, bool canAddRow);
  bool CanUseHeadingRowCount() const;
  // Soft page breaks: a row's top in the table for a page starting at that row; the cells' own breaks go.
  int GetSoftPageBreakDY(int data) const override;
  void ClearSoftPageBreaks() override;

  // ---- Styles over the selected cells (or all), one editor step each cell, through a hidden editor.
  void ApplyStyleConversionToSubRVDatas(int userData, bool selectedOnly, int convType) override;
  void ApplyToCells(int convType, int userData, bool selectedOnly);
  // A hidden editor under the document's editor, set up as it is; null when the table is in no editor.
  std::unique_ptr<TCustomDaruZadeEdit> CreateTemporalEditor();

  // Streams.
  void StartExport() override { ++BusyCount; }
  void EndExport() override { --BusyCount; }
  int GetRVFExtraPropertyCount() const override;
  void SaveRVFExtraProperties(QIODevice& stream) const override;
  bool SetExtraStrProperty(TRVExtraItemStrProperty prop, const QString& value) override;
  bool GetExtraStrProperty(TRVExtraItemStrProperty prop, QString& value) const override;
  void SaveRVF(QIODevice& stream, TCustomRVData* rvData, int itemNo, int paraNo, const QByteArray& name,
               const TRVMultiDrawItemPart* part, bool forceSameAsPrev) override;
  void SaveRVFSelection(QIODevice& stream, TCustomRVData* rvData, int itemNo, int paraNo) override;
  bool ReadRVFLine(const QByteArray& s, TCustomRVData* rvData, int readType, int lineNo, int lineCount,
                   QByteArray& name, TRVFReadMode& readMode, TRVFReadState& readState, bool utf8Strings,
                   bool& assStyleNameUsed) override;
  void SaveToStream(QIODevice& stream);
  // Export: the grid in each format, every cell written by the document writer one level deeper.
  void FillRTFTables(TCustomRVRTFTables& rtfTables, TRVIntegerList* listOverrideCountList,
                     TCustomRVData* rvData) override;
  void SaveRTF(QIODevice& stream, const QString& path, TCustomRVData* rvData, int itemNo, int level,
               TCustomRVRTFTables& rtfTables, const TRVIntegerList* styleToFont,
               TRVIntegerList* listOverrideOffsetsList1, TRVIntegerList* listOverrideOffsetsList2,
               bool hiddenParent) override;
  void SaveOOXML(QIODevice& stream, TCustomRVData* rvData, int itemNo, TRVDocXSavingData& savingData,
                 bool hiddenParent) override;
  void SaveToHTML(QIODevice& stream, TCustomRVData* rvData, int itemNo, const TRVRawByteString& text,
                  const QString& path, const QString& imgSavePrefix, int& imgSaveNo, TColor currentFileColor,
                  TRVSaveOptions saveOptions, bool useCSS, TRVHTMLBulletList& bullets,
                  const TRVHTMLListCSSList* listBullets) override;
  QString AsText(int lineWidth, TCustomRVData* rvData, const TRVRawByteString& text, bool textOnly, bool unicode,
                 TRVCodePage codePage) const override;
  void SaveTextSelection(QIODevice& stream, TCustomRVData* rvData, int lineWidth, const QString& path,
                         bool textOnly, bool unicode, TRVCodePage codePage) override;
  void SaveRowsToStream(QIODevice& stream, int index, int count);
  void SaveRectangleToStream(QIODevice& stream, int topRow, int leftCol, int rowCount, int colCount,
                             bool selectionOnly);
  // False when a cell could not be read: the read ended there, the cells before it kept.
  bool LoadFromStream(QIODevice& stream) { return LoadFromStreamEx(stream, 0); }
  bool LoadFromStreamEx(QIODevice& stream, int startRow);
  void SetBackgroundImageRaw(const TGraphic* image);

  // Pixels of a style length through the current screen-and-device record.
  int ToPixX(TRVStyleLength v) const;
  int ToPixY(TRVStyleLength v) const;

 private:
  void InitTable(int nRows, int nCols, TCustomRVData* mainRVData);
  void SaveRVFCore(QIODevice& stream, TCustomRVData* rvData, bool selectionOnly, int paraNo,
                   const TRVMultiDrawItemPart* part, bool forceSameAsPrev);
  // Sets a published property: stored when the table is not inserted, by name (without undo) in a viewer.
  template <class T>
  void ChangeProperty(T& field, T value) {
    field = value;
    if (FState & rvtsInserted) Changed();
  }
  // An inserted table changes the property by name (undoably in an editor); otherwise it stores the field.
  template <class T>
  void ChangeProperty(T& field, T value, const char* name, bool affectSize, bool affectWidth) {
    if (FState & rvtsInserted)
      ChangeIntProperty(QString::fromLatin1(name), int(value), affectSize, affectWidth);
    else
      field = value;
  }
  bool FInsertedBeforeUndoChange = false;
  // Property changes by name nest (a cell's setter may change the table): only the outermost one parks
  // and restores the inserted state.
  int FUndoChangeDepth = 0;
  // The own cell at (row, col); raises for a slot outside the grid or covered by a merged cell.
  TRVTableCellData* CellToChange(int row, int col) const;
  TRVTableRow* RowToChange(int row) const;
  void PaintCell(TCanvas& canvas, TRVStyle& style, int row, int col, TRVTableCellData* cell, int x, int y,
                 const TRVTableItemFormattingInfo& fmt, TRVItemDrawStates state, TColor selColor, bool useClip,
                 const QRect& clip, bool showGrid, bool editable, TRVColorMode colorMode);
};

// Trusts the cells' measured minimal widths of a table for the scope (see TRVTableItemInfo::FMinWidthTrust).
class TRVMinWidthTrust {
 public:
  explicit TRVMinWidthTrust(TRVTableItemInfo* table, bool trust = true) : FTable(trust ? table : nullptr) {
    if (FTable) ++FTable->FMinWidthTrust;
  }
  ~TRVMinWidthTrust() {
    if (FTable) --FTable->FMinWidthTrust;
  }
  TRVMinWidthTrust(const TRVMinWidthTrust&) = delete;
  TRVMinWidthTrust& operator=(const TRVMinWidthTrust&) = delete;

 private:
  TRVTableItemInfo* FTable;
};

// The style of the first text item without a tag, 0 when there is none.
int GetFirstUntaggedTextStyleNo(TCustomRVData* rvData);
// The paragraph style of the first item, 0 for an empty document.
int GetFirstParaNo(TCustomRVData* rvData);
// False when an item may not be deleted; True without a style sheet.
bool HasNoDeleteProtectedItems(TCustomRVData* rvData);

}  // namespace tavrino::rv
