#pragma once
#include <QString>
#include <memory>
#include <vector>

#include "richtext/base/rvunits.h"
#include "richtext/document/rvback.h"
#include "richtext/edit/rvitemprops.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/style/rvborder.h"

namespace tavrino::rv {

class TRVTableItemInfo;
class TRVTableRow;
class TRVTableRows;
class TRVUndoInfo;
class TRVUndoDeleteRows;
class TRVUndoMerge;
class TCustomRVUndoWithCells;

// EDaruZadeError "Invalid row or column index".
[[noreturn]] void RaiseBadTableIndex();

// A wanted width: above 0 a length in style units, below 0 a percentage, 0 automatic.
using TRVHTMLLength = int32_t;

enum TRVCellVAlign : uint8_t { rvcTop, rvcMiddle, rvcBottom, rvcVDefault };

// An owning list of the sub-documents of one item; every sub-document reports the list's flags.
class TRVDataList {
 public:
  explicit TRVDataList(TCustomRVData* parentRVData);
  virtual ~TRVDataList() = default;
  TRVFlags Flags;
  virtual TCustomRVData* GetParentRVData() const { return nullptr; }
};

// A formatted document owned by an item: it never acts as a control of its own, and what a control would
// answer it asks of the document that holds its item.
class TRVItemFormattedData : public TCustomRVFormattedData {
 public:
  explicit TRVItemFormattedData(TRVDataList* list) : FList(list) {}

  TRVDataList* FList;  // null while the document is parked in an undo record

  TCustomRVData* GetParentData() const override { return FList ? FList->GetParentRVData() : nullptr; }
  TCustomRVData* GetAbsoluteParentData() const override { return GetParentData(); }
  TCustomRVData* GetRootData() override;
  TCustomRVData* GetAbsoluteRootData() override;
  TRVFlags GetFlags() override { return FList ? FList->Flags : TRVFlags(0); }
  // Raises: a sub-document's flags are its list's.
  void SetFlags(TRVFlags value) override;
  void ShowRectangle(int left, int top, int width, int height) override;
  int GetNormalCursor() override;
  QString GetURL(int id);
  TCanvas* GetCanvas() override;
  int GetLeftMargin() override { return 0; }
  int GetRightMargin() override { return 0; }
  int GetTopMargin() override { return 0; }
  int GetBottomMargin() override { return 0; }
  int GetAreaWidth() override { return 0; }
  int GetAreaHeight() override { return 0; }
  int GetMinTextWidth() override { return 0; }
  int GetMaxTextWidth() override { return 0; }
  int GetVSmallStep() override { return 0; }
  // No viewport of its own: a search starting from what is visible covers every item.
  int GetFirstItemVisible() override { return 0; }
  int GetLastItemVisible() override { return ItemCount() - 1; }
  TRVBackground* GetBackground() override { return nullptr; }
  bool IsAssignedRVMouseDown() override { return false; }
  bool IsAssignedRVMouseUp() override { return false; }
  // The document holding the table reports a right click on a word in a cell: its own word lookup reaches into
  // the cell, at the control's coordinates.
  bool IsAssignedRVRightClick() override { return false; }
  bool IsAssignedJump() override { return false; }
  bool IsAssignedCheckpointVisible() override { return false; }
  void ScrollTo(int, bool) override {}
  void HScrollTo(int) override {}
  void AdjustVScrollUnits() override {}
  void SetDocumentAreaSize(int, int, bool) override {}
  void DoRVMouseMove(int) override {}
  void DoJump(int) override {}
  void ControlAction2(TCustomRVData*, TRVControlAction, int, QObject*&) override {}
};

// One cell of a table: a complete formatted document laid out inside the table's box for it. Undo records
// set its named properties as a part of the table item.
class TRVTableCellData : public TRVItemFormattedData, public TRVSubObject {
 public:
  explicit TRVTableCellData(TRVTableRow* row);
  ~TRVTableCellData() override;

  TColor FColor = clNone;
  TRVCellVAlign FVAlign = rvcVDefault;
  TRVHTMLLength FBestWidth = 0;
  TRVStyleLength FBestHeight = 0;
  int FRowSpan = 1, FColSpan = 1;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TRVBooleanRect FVisibleBorders;
  TCustomRVFormattedData* FChosenRVData = nullptr;
  TCustomRVItemInfo* FChosenItem = nullptr;
  TRVUndoInfo* ContainerUndoItem = nullptr;
  TColor FBorderColor = clNone, FBorderLightColor = clNone;
  std::unique_ptr<TRVBackground> FBackground;
  QString FBackgroundImageFileName;
  TRVDocRotation FRotation = rvrotNone;
  QString FHint;
  int FTag = 0;
  // The minimal width of the cell's content on screen as last measured, good while its stamp is the table's
  // (see TRVTableItemInfo::CellMinWidth); stamp 0: not measured since the content last changed.
  int FMinWidthCache = 0;
  unsigned FMinWidthStamp = 0;
  // The content changed since the table's last layout: the next one lays the cell out again.
  bool FLayoutPending = false;

  // Properties.
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  TRVCellVAlign VAlign() const { return FVAlign; }
  void SetVAlign(TRVCellVAlign value) { FVAlign = value; }
  TRVHTMLLength BestWidth() const { return FBestWidth; }
  void SetBestWidth(TRVHTMLLength value) { FBestWidth = value; }
  TRVStyleLength BestHeight() const { return FBestHeight; }
  void SetBestHeight(TRVStyleLength value) { FBestHeight = value; }
  const TRVBooleanRect& VisibleBorders() const { return FVisibleBorders; }
  void SetVisibleBorders(const TRVBooleanRect& value) { FVisibleBorders = value; }
  const TGraphic* BackgroundImage() const { return FBackground ? FBackground->Image.get() : nullptr; }
  void SetBackgroundImage(const TGraphic* value) { AssignBackgroundImage(value, true); }
  TRVItemBackgroundStyle BackgroundStyle() const { return FBackground ? FBackground->ItemBackStyle() : rvbsColor; }
  void SetBackgroundStyle(TRVItemBackgroundStyle value);
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int ColSpan() const { return FColSpan; }
  int RowSpan() const { return FRowSpan; }

  TRVTableRow* Row() const;
  // Null while the cell is out of a grid (in an undo record or without a row).
  TRVTableItemInfo* GetTable() const;
  // The document holding the table.
  TCustomRVData* MainData() const;
  // The document holding the cell's content now: the cell editor's while the cell is edited.
  TCustomRVData* GetRVData() override;
  QWidget* GetEditor() override;
  TCustomRVData* Edit() override;
  bool IsTransparent() const { return FColor == clNone; }
  TColor GetColor() override;
  TRVCellVAlign GetRealVAlign() const;
  TRVVerticalAlign GetVerticalAlign() override { return TRVVerticalAlign(GetRealVAlign()); }
  TRVDocRotation GetRotation() override;
  bool KeepTogether() override;
  bool SupportsPageBreaks() override { return false; }

  // Geometry, in pixels.
  int GetWidth() override;
  int GetHeight() override;
  int GetAreaWidth() override { return GetWidth(); }
  int GetAreaHeight() override { return GetHeight(); }
  int GetHOffs() override;
  int GetVOffs() override;
  void GetOrigin(int& left, int& top) override;
  void GetOriginEx(int& left, int& top) override;
  int GetExtraVOffs();
  int GetCellHeight();
  int GetMinWidth(const TRVScreenAndDevice* sad, TCanvas* canvas);
  bool CanUseContentHeight();
  bool HasData(bool checkStyles);

  void AssignAttributesFrom(const TRVTableCellData& cell, bool includeSize, int divColSpan, int divRowSpan);
  void AssignSizeFrom(const TRVTableCellData& cell);
  void AssignBackgroundImage(const TGraphic* graphic, bool copy);

  // As a sub-document of the outer document.
  void GetParentInfo(int& parentItemNo, std::unique_ptr<TRVStoreSubRVData>& location) override;
  QString GetItemHint(TCustomRVData* rvData, int itemNo, const QString& upperRVDataHint) override;
  TCustomRVData* GetChosenRVData() override { return FChosenRVData; }
  TCustomRVItemInfo* GetChosenItem() override { return FChosenItem; }
  void AssignChosenRVData(TCustomRVFormattedData* rvData, TCustomRVItemInfo* item) override;
  void UnassignChosenRVData(TCustomRVFormattedData* rvData) override;
  void Deselect(TCustomRVItemInfo* newPartiallySelected, bool makeEvent) override;
  void DoSelect() override {}
  void AdjustFocus(int newFocusedItemNo, TCustomRVFormattedData* topLevelRVData, int topLevelItemNo) override;
  void ControlAction(TCustomRVData* rvData, TRVControlAction action, int itemNo, TCustomRVItemInfo* item) override;
  void ControlAction2(TCustomRVData* rvData, TRVControlAction action, int itemNo, QObject*& control) override;
  void ItemAction(TRVItemAction action, TCustomRVItemInfo* item, TRVRawByteString& text, TCustomRVData* rvData) override;
  TRVOptions GetOptions() override;
  TRVMarkerList* GetMarkers(bool allowCreate) override;
  TRVSeqList* GetSeqList(bool allowCreate) override;
  void ResetSubCoords() override;
  void ConvertToDifferentUnits(TRVStyleUnits newUnits, TRVStyle* rvStyle, bool convertItems) override;
  // The background under one item of the cell, for items with see-through parts.
  void GetItemBackground(int itemNo, const QRect& r, bool makeImageRect, TColor& color, std::unique_ptr<TBitmap>& bmp,
                         bool& useBitmap, TRVGraphicInterface& gi, bool allowPictures, bool allowThumbnails) override;

  // Drops the entries from index on without freeing their items (other cells own them now).
  void ForgetItemsFrom(int index) { ItemList().DeleteRange(index, ItemCount() - index); }
  // Leaving the grid for an undo record and coming back.
  void MovingToUndoList(TRVUndoInfo* containerUndoItem);
  void MovingFromUndoList();

 private:
  // Horizontal and vertical padding of the table, in pixels.
  int HPadding() const;
  int VPadding() const;
  void AfterBackgroundChange();
  void DrawTableBackground(TRVTableItemInfo& table, TBitmap& bmp, const QRect& r, TColor color,
                           TRVGraphicInterface& gi, bool allowThumbnails);
  void DrawCellBackground(TBitmap& bmp, const QRect& r, TColor color, TRVGraphicInterface& gi, bool allowThumbnails);
};

// One row of the grid: its slots hold cells or null where a merged cell covers them.
class TRVTableRow : public TRVDataList {
 public:
  TRVTableRow(int nCols, TRVTableRows* rows, TCustomRVData* mainRVData);
  ~TRVTableRow() override;
  TRVTableRow(const TRVTableRow&) = delete;
  TRVTableRow& operator=(const TRVTableRow&) = delete;

  TRVCellVAlign FVAlign = rvcTop;
  bool FPageBreakBefore = false;
  bool FKeepTogether = false;
  TRVTableRows* FRows;

  TRVCellVAlign VAlign() const { return FVAlign; }
  bool PageBreakBefore() const { return FPageBreakBefore; }
  bool KeepTogether() const { return FKeepTogether; }
  TCustomRVData* GetParentRVData() const override;

  int Count() const { return int(FCells.size()); }
  TRVTableCellData* Add();
  TRVTableCellData* Insert(int index);
  TRVTableCellData* GetItem(int index) const { return FCells[size_t(index)]; }
  TRVTableCellData* operator[](int index) const { return GetItem(index); }
  // A cell gets this row as its owner list; the slot's previous cell is freed.
  void SetItem(int index, std::unique_ptr<TRVTableCellData> cell);
  // Takes the cell out of its slot without freeing it; the slot becomes empty.
  std::unique_ptr<TRVTableCellData> Extract(int index);
  void InsertEmptySlot(int index);
  void InsertCellObject(int index, std::unique_ptr<TRVTableCellData> cell);
  void Delete(int index);
  TRVStyleLength GetBestHeight() const;
  int GetHeight() const;
  bool HasCellsInsideSpan(int row, int topRow, int rowCount) const;

 private:
  // Owned. Plain pointers, so that a slot put in or taken out moves the others as one block of memory:
  // splitting a cell of a row thousands of columns wide moves every slot after it.
  std::vector<TRVTableCellData*> FCells;
};

// The grid of a table. Invariant: every row has the same slot count; a cell covers the rectangle of its
// spans from its own slot, every other slot of it is empty, and rectangles neither overlap nor leave the grid.
class TRVTableRows {
 public:
  TRVTableRows(int nRows, int nCols, TCustomRVData* mainRVData, TRVTableItemInfo* table);
  ~TRVTableRows();

  TCustomRVData* FMainRVData;
  TRVTableItemInfo* FTable;

  void Reset(int nRows, int nCols);
  void Clear() { FRows.clear(); }
  TRVTableRow* Add(int nCols);
  TRVTableRow* Insert(int index, int nCols);
  void InsertRowObject(int index, std::unique_ptr<TRVTableRow> row);
  std::unique_ptr<TRVTableRow> ExtractRow(int index);
  void DeleteRow(int index);
  int Count() const { return int(FRows.size()); }
  bool Empty() const;
  TRVTableRow* GetItem(int index) const { return FRows[size_t(index)].get(); }
  TRVTableRow* operator[](int index) const { return GetItem(index); }
  int GetColCount() const { return FRows.empty() ? 0 : FRows[0]->Count(); }

  // The cell covering (aRow, aCol) and its own slot; null (and -1, -1) when the position is outside the
  // grid or the grid breaks its invariant there.
  TRVTableCellData* GetMainCell(int aRow, int aCol, int& mRow, int& mCol) const;

  // Column queries of table layout.
  int GetMinColWidth(int col, const TRVScreenAndDevice* sad, TCanvas* canvas) const;
  bool IsPercentCol(int col) const;
  int GetPercentColWidth(int col, int width) const;
  int GetFixedColBestWidth(int col) const;
  int CalcMergedBestWidth(int topRow, int leftCol, int rowCount, int colCount) const;

  // Joins the cells of the rectangle into its top-left cell (as files store merges); false when the
  // rectangle leaves the grid or cuts a merged cell.
  bool CanMergeCells(int topRow, int leftCol, int colSpan, int rowSpan) const;
  bool MergeCells(int topRow, int leftCol, int colSpan, int rowSpan, bool changeBestWidth);

  // ---- Restructuring with undo. itemNo is the table's item number for undo, -1 when nothing is recorded;
  // removed cells and rows are then freed at once, else the records keep them.
  // False when there is nothing to merge; raises "Parameters for cell merging are not correct".
  bool CheckMergeRange(int topRow, int leftCol, int& rowSpan, int& colSpan) const;
  bool CanMergeCells(int topRow, int leftCol, int colSpan, int rowSpan, bool allowMergeRC) const;
  // A merge the rules refuse beeps and changes nothing.
  void MergeCells(int topRow, int leftCol, int colSpan, int rowSpan, bool allowMergeRC, bool changeBestWidth);
  void DoMerge(int itemNo, int topRow, int leftCol, int rowSpan, int colSpan, bool changeBestWidth,
               TRVUndoMerge* undoItem);
  void UndoMerge(int row, int col, TRVHTMLLength oldBestWidth, TRVUndoMerge& mergedItems, int oldRowSpan,
                 int oldColSpan);
  void UnmergeCell(int row, int col, bool unmergeCols, bool unmergeRows);
  void UnmergeRange(int topRow, int leftCol, int rowCount, int colCount, bool unmergeCols, bool unmergeRows);
  void DoUnmerge(int row, int col, bool unmergeCols, bool unmergeRows);
  void UndoUnmerge(int row, int col, int oldRowSpan, int oldColSpan, TRVHTMLLength oldBestWidth,
                   TRVStyleLength oldBestHeight);
  // The columns (rows) the table gained.
  int SplitCellVertically(int row, int col, int colCount);
  int SplitCellHorizontally(int row, int col, int rowCount);
  int SplitRangeVertically(int topRow, int leftCol, int rowSpan, int colSpan, int colCount);
  int SplitRangeHorizontally(int topRow, int leftCol, int rowSpan, int colSpan, int rowCount);
  // Raise "Invalid row or column index" before changing anything.
  void InsertCols(int index, int count, bool decreaseWidth, int copyIndex);
  void InsertRows(int index, int count, bool decreaseHeight, int copyIndex);
  void DeleteRows(int index, int count, bool decreaseHeight);
  void DeleteCols(int index, int count, bool decreaseWidth);
  // cellsList null: no undo.
  void ClearCells(std::vector<std::unique_ptr<TRVTableCellData>>* cellsList, const std::vector<int>& rowList,
                  const std::vector<int>& colList, TRVUndoInfo* undoItem);
  void RestoreClearedCells(std::vector<std::unique_ptr<TRVTableCellData>>& cellsList,
                           const std::vector<int>& rowList, const std::vector<int>& colList);
  void ChangeSpan(int itemNo, int row, int col, bool isColSpan, int newSpan);
  void ChangeEmptyCellStyles(int itemNo, int row, int col, int styleNo, int paraNo);
  void DoInsertRows(int index, int count);
  void DoDeleteRows(int index, int count);
  void DeleteRowsToUndo(int itemNo, int index, TRVUndoDeleteRows* undoItem, int count);
  void RestoreDeletedRows(int index, std::vector<std::unique_ptr<TRVTableRow>>& rows);
  void DeleteColsToUndo(int itemNo, int col, TCustomRVUndoWithCells* undoItem, int count);
  void RestoreDeletedCols(int col, std::vector<std::unique_ptr<TRVTableCellData>>& cells);
  void SpreadOverEmptyCells(int row, int col, int colSpan);
  void UnspreadOverEmptyCells(int row, int col, int colSpan);
  void FreeCells(int row, int col, int rowCount, int colCount);
  void CreateCells(int row, int col, int rowCount, int colCount);
  void InsertEmptySlots(int row, int col, int rowCount, int colCount);
  void DeleteSlots(int row, int col, int rowCount, int colCount);
  void CellSplitHorz(int row, int col, bool decreaseHeight, int row2);
  void CellUnsplitHorz(int row, int col, TRVStyleLength oldBestHeight, int row2);
  void CellSplitVert(int row, int col, bool decreaseWidth, int col2);
  void CellUnsplitVert(int row, int col, TRVHTMLLength oldBestWidth, int col2);

  // Recording; each adds nothing when itemNo does not allow undo.
  void AddUndoInsertRows(int itemNo, int row, int count);
  void AddUndoInsertCell(int itemNo, int row, int col);
  void AddUndoSpreadOverEmptyCells(int itemNo, int row, int col, int colSpan);
  void AddUndoFreeEmptyCell(int itemNo, int row, int col, int rowSpan, int colSpan);
  void AddUndoInsertEmptyCell(int itemNo, int row, int col, int rowCount, int colCount);
  void AddUndoCellSplitHorz(int itemNo, int row, int col, int row2, bool decreaseHeight);
  void AddUndoCellSplitVert(int itemNo, int row, int col, int col2, bool decreaseWidth);
  TRVUndoDeleteRows* AddUndoDeleteRows(int itemNo, int row, int count);
  TCustomRVUndoWithCells* AddUndoDeleteCols(int itemNo, int col, int count);
  // The list that ClearCells fills, or null without undo.
  TCustomRVUndoWithCells* AddUndoCellsClear(int itemNo, const std::vector<int>& rowList,
                                            const std::vector<int>& colList);
  TRVUndoMerge* AddUndoMerge(int itemNo, int topRow, int leftCol, int rowSpan, int colSpan);
  void AddUndoUnmerge(int itemNo, int row, int col, bool unmergeCols, bool unmergeRows);

  // Every cell of a rectangle to / from an undo record.
  void CellsMovingToUndoList(int row, int col, int rowCount, int colCount, TRVUndoInfo* undoItem);
  void CellsMovingFromUndoList(int row, int col, int rowCount, int colCount);
  // The editor document holding the table, null in a viewer or without one.
  TCustomRVData* UndoData() const;

 private:
  std::vector<std::unique_ptr<TRVTableRow>> FRows;
};

// GetMainCell for the slots of one row asked left to right, for walks that visit every slot of a row while
// the grid stays as it is. Each row it looks into is read once, so a cell thousands of columns wide is not
// walked back over from each of its empty slots; the answers are those of GetMainCell.
class TRVRowMainCells {
 public:
  TRVRowMainCells(const TRVTableRows& rows, int row) : FRows(rows), FRow(row) {}
  // A column left of one asked before starts the reading over.
  TRVTableCellData* Get(int col, int& mRow, int& mCol);

 private:
  struct TRead {
    int Upto = -1;  // the columns read, from 0
    int Own = -1;   // the rightmost of them with a cell of its own
  };
  const TRVTableRows& FRows;
  int FRow;
  std::vector<TRead> FRead;  // by rows upwards from FRow
};

}  // namespace tavrino::rv
