/*
 * Changes the cell grid of a table: merging, splitting, inserting, deleting and clearing cells,
 * together with the reverse steps that undo needs. A spanning cell lives in the slot of its top
 * left corner and the other slots it covers hold null, so each operation has to keep spans and
 * null slots in agreement. The editing operations ask the table for an item number, add an undo
 * record while the old spans and sizes can still be read, and then change the grid; -1 as the
 * number stands for no recording. Removed cells and rows move into the record when there is one
 * and are destroyed otherwise. Splitting into more or fewer pieces is composed of unmerging,
 * inserting and merging, so it leaves the records of those steps and has none of its own.
 */
#include <algorithm>
#include <qscopeguard.h>

#include "richtext/base/rvstrings.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablerenumber.h"
#include "richtext/table/rvtableundo.h"

namespace tavrino::rv {

void RaiseBadTableIndex() { throw EDaruZadeError(QStringLiteral("Invalid row or column index")); }

namespace {

// The item number a recording operation records under; -1 when nothing is recorded.
int RecordNo(const TRVTableRows& rows, int itemNo, bool lookUp) {
  // Without an undo target the result is -1 even for a valid itemNo, so callers need only test for
  // a negative number.
  if (!rows.UndoData()) return -1;
  // Only the recorders of inserted rows and inserted cells pass lookUp as true. For them -1 is
  // replaced by the table's own number, while for the other recorders -1 means that nothing is
  // recorded.
  if (itemNo == -1 && lookUp) itemNo = rows.FTable->GetMyItemNo();
  return itemNo;
}

// Opens the undo-modify terminator of an insertion or deletion; the destructor closes it, also on an error.
class TTerminators {
 public:
  TTerminators(const TRVTableRows& rows, int itemNo) : FItemNo(itemNo) {
    // FData stays null when itemNo is -1 or the data is not an editor's, and then both the
    // constructor and the destructor do nothing.
    if (itemNo != -1) FData = dynamic_cast<TRVEditRVData*>(rows.UndoData());
    if (FData) FData->Do_ItemModifyTerminator(itemNo, true);
  }
  ~TTerminators() {
    if (FData) FData->Do_ItemModifyTerminator(FItemNo, false);
  }
  // A copy would close the same terminator a second time from its own destructor.
  TTerminators(const TTerminators&) = delete;
  TTerminators& operator=(const TTerminators&) = delete;

 private:
  int FItemNo;
  TRVEditRVData* FData = nullptr;
};

// Fixed and percent widths never turn automatic when divided.
TRVHTMLLength DivideWidth(TRVHTMLLength width, int divisor) {
  // The divisor is raised to at least 1, so a span of 0 cannot cause a division by zero.
  const TRVHTMLLength w = width / std::max(divisor, 1);
  // Integer division would turn a small width into 0, which means automatic. A width of 2 over 3
  // columns gives 1, and a percent width, stored as a negative number, of -2 over 3 gives -1.
  if (w == 0 && width != 0) return width > 0 ? 1 : -1;
  return w;
}

// Numbered items (list markers and sequence items, also in tables they hold) from item `from` of data on
// have moved to another place in document order: each takes its place in its list again, and the list
// renumbers from where it was and from where it goes. Items not in a list stay out.
void ReplaceNumberedItems(TCustomRVData* data, int from) {
  for (int i = from; i < data->ItemCount(); ++i) {
    // Items are taken in ascending order, so when one is put back in its list, the moved ones
    // before it in this data already stand in their new places.
    TCustomRVItemInfo* item = data->GetItem(i);
    if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(item)) {
      if (marker->GetIndexInList(data->GetMarkers(false)) >= 0) {
        // The item leaves the list before it is added again; the second call takes the position i,
        // from which the new place in the list follows.
        data->DeleteMarkerFromList(marker, false);
        data->AddMarkerInList(i);
      }
    } else if (auto* seq = dynamic_cast<TRVSeqItemInfo*>(item)) {
      if (seq->GetIndexInList(data->GetSeqList(false)) >= 0) {
        data->DeleteSeqFromList(seq, false);
        data->AddSeqInList(i);
      }
    }
    std::unique_ptr<TRVStoreSubRVData> store;
    // An item may hold further data, such as the cells of a nested table. The recursion starts at
    // 0 there, because the whole of that content moved along with its item.
    for (TCustomRVData* sub = item->GetSubRVData(store, rvdFirst); sub; sub = item->GetSubRVData(store, rvdNext))
      ReplaceNumberedItems(sub->GetRVData(), 0);
  }
}

}  // namespace

// Gives the data that undo records go to, or null when the table has no owner item, is not yet
// inserted in a document, or sits in data that is not an editor's. The recorders and the
// terminator guard rely on this null to stay silent.
TCustomRVData* TRVTableRows::UndoData() const {
  if (!FTable || !(FTable->FState & rvtsInserted)) return nullptr;
  return dynamic_cast<TRVEditRVData*>(FMainRVData) ? FMainRVData : nullptr;
}

// ---- recording

void TRVTableRows::AddUndoInsertRows(int itemNo, int row, int count) {
  // The lookup is on here, so rows are recorded even when the caller passes -1, provided the table
  // is inserted in an editor.
  itemNo = RecordNo(*this, itemNo, true);
  if (itemNo < 0) return;
  if (auto* ui = AddTableUndoInfo<TRVUndoInsertTableRows>(UndoData(), itemNo, true, true)) {
    ui->Row = row;
    ui->Count = count;
  }
}

void TRVTableRows::AddUndoInsertCell(int itemNo, int row, int col) {
  itemNo = RecordNo(*this, itemNo, true);
  if (itemNo < 0) return;
  if (auto* ui = AddTableUndoInfo<TRVUndoInsertTableCell>(UndoData(), itemNo, true, true)) {
    ui->Row = row;
    ui->Col = col;
  }
}

void TRVTableRows::AddUndoSpreadOverEmptyCells(int itemNo, int row, int col, int colSpan) {
  itemNo = RecordNo(*this, itemNo, false);
  if (itemNo < 0) return;
  if (auto* ui = AddTableUndoInfo<TRVUndoSpreadOverEmptyCells>(UndoData(), itemNo, true, true)) {
    ui->Row = row;
    ui->Col = col;
    ui->ColSpan = colSpan;
  }
}

void TRVTableRows::AddUndoFreeEmptyCell(int itemNo, int row, int col, int rowSpan, int colSpan) {
  itemNo = RecordNo(*this, itemNo, false);
  if (itemNo < 0) return;
  if (auto* ui = AddTableUndoInfo<TRVUndoFreeEmptyCell>(UndoData(), itemNo, true, true)) {
    ui->Row = row;
    ui->Col = col;
    ui->RowSpan = rowSpan;
    ui->ColSpan = colSpan;
  }
}

void TRVTableRows::AddUndoInsertEmptyCell(int itemNo, int row, int col, int rowCount, int colCount) {
  itemNo = RecordNo(*this, itemNo, false);
  // An empty rectangle changes nothing, so it leaves no record.
  if (itemNo < 0 || rowCount <= 0 || colCount <= 0) return;
  if (auto* ui = AddTableUndoInfo<TRVUndoInsertEmptyCell>(UndoData(), itemNo, true, true)) {
    ui->Row = row;
    ui->Col = col;
    ui->RowCount = rowCount;
    ui->ColCount = colCount;
  }
}

void TRVTableRows::AddUndoCellSplitHorz(int itemNo, int row, int col, int row2, bool decreaseHeight) {
  itemNo = RecordNo(*this, itemNo, false);
  if (itemNo < 0) return;
  if (auto* ui = AddTableUndoInfo<TRVUndoCellSpitHorz>(UndoData(), itemNo, true, false)) {
    ui->Row = row;
    ui->Col = col;
    ui->Row2 = row2;
    ui->DecreaseHeight = decreaseHeight;
    // The old height is stored because CellSplitHorz may shrink it with a rounding division that
    // cannot be reversed. This recorder therefore has to run before the split.
    ui->OldBestHeight = GetItem(row)->GetItem(col)->FBestHeight;
  }
}

void TRVTableRows::AddUndoCellSplitVert(int itemNo, int row, int col, int col2, bool decreaseWidth) {
  itemNo = RecordNo(*this, itemNo, false);
  if (itemNo < 0) return;
  if (auto* ui = AddTableUndoInfo<TRVUndoCellSpitVert>(UndoData(), itemNo, true, true)) {
    ui->Row = row;
    ui->Col = col;
    ui->Col2 = col2;
    ui->DecreaseWidth = decreaseWidth;
    // Read before CellSplitVert shrinks it; CellUnsplitVert puts this exact value back.
    ui->OldBestWidth = GetItem(row)->GetItem(col)->FBestWidth;
  }
}

// Returns the record so that DeleteRowsToUndo can move the removed rows into it. Null means
// nothing is recorded, and the rows are then destroyed.
TRVUndoDeleteRows* TRVTableRows::AddUndoDeleteRows(int itemNo, int row, int count) {
  itemNo = RecordNo(*this, itemNo, false);
  if (itemNo < 0) return nullptr;
  auto* ui = AddTableUndoInfo<TRVUndoDeleteRows>(UndoData(), itemNo, true, true);
  if (ui) {
    ui->Row = row;
    ui->Count = count;
  }
  return ui;
}

TCustomRVUndoWithCells* TRVTableRows::AddUndoDeleteCols(int itemNo, int col, int count) {
  itemNo = RecordNo(*this, itemNo, false);
  if (itemNo < 0) return nullptr;
  auto* ui = AddTableUndoInfo<TRVUndoDeleteCols>(UndoData(), itemNo, true, true);
  if (ui) {
    ui->Col = col;
    ui->Count = count;
  }
  return ui;
}

TCustomRVUndoWithCells* TRVTableRows::AddUndoCellsClear(int itemNo, const std::vector<int>& rowList,
                                                        const std::vector<int>& colList) {
  itemNo = RecordNo(*this, itemNo, false);
  if (itemNo < 0) return nullptr;
  auto* ui = AddTableUndoInfo<TRVUndoCellsClear>(UndoData(), itemNo, true, true);
  if (ui) {
    ui->RowList = rowList;
    ui->ColList = colList;
  }
  return ui;
}

// Has to run before DoMerge, since it takes the main cell's old spans and width and lists the
// cells about to be absorbed. The list goes row by row from the top, left to right, the order in
// which DoMerge drains the cells; UndoMerge walks it backwards to find out which items belong to
// which cell.
TRVUndoMerge* TRVTableRows::AddUndoMerge(int itemNo, int topRow, int leftCol, int rowSpan, int colSpan) {
  itemNo = RecordNo(*this, itemNo, false);
  if (itemNo < 0) return nullptr;
  auto* ui = AddTableUndoInfo<TRVUndoMerge>(UndoData(), itemNo, true, true);
  if (!ui) return nullptr;
  const TRVTableCellData* main = GetItem(topRow)->GetItem(leftCol);
  ui->Row = topRow;
  ui->Col = leftCol;
  ui->OldColSpan = main->FColSpan;
  ui->OldRowSpan = main->FRowSpan;
  ui->NewColSpan = colSpan;
  ui->NewRowSpan = rowSpan;
  ui->OldBestWidth = main->FBestWidth;
  // Null slots get no entry, because their covering cell is listed at its own place. Merging a 2
  // by 2 rectangle of single cells lists three entries: the main cell is left out.
  for (int r = topRow; r < topRow + rowSpan; ++r)
    for (int c = leftCol; c < leftCol + colSpan; ++c)
      if ((r != topRow || c != leftCol) && GetItem(r)->GetItem(c))
        ui->MergedItemsList.push_back(std::make_unique<TRVUndoMergeItem>(*this, r, c));
  return ui;
}

void TRVTableRows::AddUndoUnmerge(int itemNo, int row, int col, bool unmergeCols, bool unmergeRows) {
  itemNo = RecordNo(*this, itemNo, false);
  if (itemNo < 0) return;
  if (auto* ui = AddTableUndoInfo<TRVUndoUnmerge>(UndoData(), itemNo, true, true)) {
    // Spans and sizes are read here while the cell is still whole, so DoUnmerge must come after
    // this call.
    const TRVTableCellData* cell = GetItem(row)->GetItem(col);
    ui->Row = row;
    ui->Col = col;
    ui->UnmergeCols = unmergeCols;
    ui->UnmergeRows = unmergeRows;
    ui->OldColSpan = cell->FColSpan;
    ui->OldRowSpan = cell->FRowSpan;
    ui->OldBestWidth = cell->FBestWidth;
    ui->OldBestHeight = cell->FBestHeight;
  }
}

// ---- cells to and from records

void TRVTableRows::CellsMovingToUndoList(int row, int col, int rowCount, int colCount, TRVUndoInfo* undoItem) {
  // Null slots are passed over: they have no cell to notify.
  for (int r = row; r < row + rowCount; ++r)
    for (int c = col; c < col + colCount; ++c)
      if (TRVTableCellData* cell = GetItem(r)->GetItem(c)) cell->MovingToUndoList(undoItem);
}

void TRVTableRows::CellsMovingFromUndoList(int row, int col, int rowCount, int colCount) {
  for (int r = row; r < row + rowCount; ++r) {
    TRVTableRow* rw = GetItem(r);
    for (int c = col; c < col + colCount; ++c)
      if (TRVTableCellData* cell = rw->GetItem(c)) {
        // The cell is tied to the row it now stands in before it is told that it has left the undo
        // list.
        cell->FList = rw;
        cell->MovingFromUndoList();
      }
  }
}

// ---- merging

bool TRVTableRows::CheckMergeRange(int topRow, int leftCol, int& rowSpan, int& colSpan) const {
  // Cuts the spans to the table through the reference parameters, so callers go on with the
  // reduced values. With 4 rows, a topRow of 2 and a rowSpan of 5 become a rowSpan of 2.
  if (topRow < 0 || leftCol < 0) throw EDaruZadeError(QStringLiteral("Parameters for cell merging are not correct"));
  const int slotCount = topRow < Count() ? GetItem(topRow)->Count() : GetColCount();
  rowSpan = std::min(rowSpan, Count() - topRow);
  colSpan = std::min(colSpan, slotCount - leftCol);
  // This test comes before the error below, so a rectangle of one cell or less is quietly refused,
  // while one with no rows but several columns raises the error. Past the error both spans are at
  // least 1, which makes topRow and leftCol valid for the lookup that follows.
  if (rowSpan <= 1 && colSpan <= 1) return false;
  if (rowSpan <= 0 || colSpan <= 0) throw EDaruZadeError(QStringLiteral("Parameters for cell merging are not correct"));
  const TRVTableCellData* cell = GetItem(topRow)->GetItem(leftCol);
  // There must be a cell in the corner itself, and the rectangle has to exceed its present span in
  // at least one direction. Otherwise there is nothing to merge.
  return cell && (cell->FRowSpan < rowSpan || cell->FColSpan < colSpan);
}

bool TRVTableRows::CanMergeCells(int topRow, int leftCol, int colSpan, int rowSpan, bool allowMergeRC) const {
  // The helper takes rowSpan before colSpan, the reverse of this method's order. Both are ints, so
  // a swapped call would still compile.
  if (!CheckMergeRange(topRow, leftCol, rowSpan, colSpan)) return false;
  const TRVTableCellData* m = GetItem(topRow)->GetItem(leftCol);
  bool other = false;
  for (int r = topRow; r < topRow + rowSpan; ++r)
    for (int c = leftCol; c < leftCol + colSpan; ++c) {
      int mr = 0, mc = 0;
      const TRVTableCellData* cell = GetMainCell(r, c, mr, mc);
      // A cell that sticks out of the rectangle on any side forbids the merge, since the result
      // would no longer be a rectangle.
      if (!cell || mr < topRow || mc < leftCol || mr + cell->FRowSpan > topRow + rowSpan ||
          mc + cell->FColSpan > leftCol + colSpan)
        return false;
      if (cell != m) other = true;
    }
  if (allowMergeRC) return other;
  // A row or column must keep a cell of its own somewhere outside the rectangle.
  auto ownCell = [this](int r, int c) { return GetItem(r)->GetItem(c) != nullptr; };
  // The first column is left out because the merged cell itself will stand in it. In a table of
  // one row and two columns, merging both cells would leave column 1 without a cell of its own, so
  // it is refused here unless allowMergeRC is set.
  for (int c = leftCol + 1; colSpan > 1 && c < leftCol + colSpan; ++c) {
    bool found = false;
    for (int r = 0; r < Count() && !found; ++r)
      if (r < topRow || r >= topRow + rowSpan) found = ownCell(r, c);
    if (!found) return false;
  }
  // The same rule for rows: those below the top one need a cell outside the rectangle's columns.
  for (int r = topRow + 1; rowSpan > 1 && r < topRow + rowSpan; ++r) {
    bool found = false;
    for (int c = 0; c < GetItem(r)->Count() && !found; ++c)
      if (c < leftCol || c >= leftCol + colSpan) found = ownCell(r, c);
    if (!found) return false;
  }
  return true;
}

void TRVTableRows::MergeCells(int topRow, int leftCol, int colSpan, int rowSpan, bool allowMergeRC,
                              bool changeBestWidth) {
  // This check comes first so that a merge with nothing to do ends silently, while a refused one
  // beeps. It also cuts the spans, and the record and DoMerge then work with the same reduced
  // rectangle.
  if (!CheckMergeRange(topRow, leftCol, rowSpan, colSpan)) return;
  if (!CanMergeCells(topRow, leftCol, colSpan, rowSpan, allowMergeRC)) {
    if (FMainRVData) FMainRVData->Beep();
    return;
  }
  const int itemNo = FTable ? FTable->GetItemNoForUndo() : -1;
  TRVUndoMerge* ui = AddUndoMerge(itemNo, topRow, leftCol, rowSpan, colSpan);
  DoMerge(itemNo, topRow, leftCol, rowSpan, colSpan, changeBestWidth, ui);
}

// Empties the other cells of the rectangle into the corner cell and nulls their slots. The cells
// themselves go to the matching entries of undoItem, or are destroyed when it is null. The
// rectangle must have passed CanMergeCells, as nothing is checked here.
void TRVTableRows::DoMerge(int, int topRow, int leftCol, int rowSpan, int colSpan, bool changeBestWidth,
                           TRVUndoMerge* undoItem) {
  TRVTableCellData* main = GetItem(topRow)->GetItem(leftCol);
  // The width is worked out while the absorbed cells are still in the grid with their own widths.
  if (changeBestWidth) main->FBestWidth = CalcMergedBestWidth(topRow, leftCol, rowSpan, colSpan);
  // The number of items main has before draining is the index of the first absorbed one, so
  // renumbering at the end can leave main's earlier items alone.
  const int firstDrained = main->ItemCount();
  for (int r = topRow; r < topRow + rowSpan; ++r) {
    TRVTableRow* row = GetItem(r);
    for (int c = leftCol; c < leftCol + colSpan; ++c) {
      TRVTableCellData* v = row->GetItem(c);
      if (!v || v == main) continue;
      // A cell without data is not drained, so merging blank cells does not add their empty lines
      // to main.
      if (v->HasData(false)) {
        main->DrainFrom(v);
        main->FMinWidthStamp = v->FMinWidthStamp = 0;
      }
      // Extract leaves null in the slot, which marks it as covered. Without a record, the cell is
      // destroyed at the end of this pass.
      std::unique_ptr<TRVTableCellData> cell = row->Extract(c);
      if (!undoItem) continue;
      for (auto& item : undoItem->MergedItemsList)
        if (item->Row == r && item->Col == c) {
          cell->State &= ~TRVStates(rvstCompletelySelected);
          cell->MovingToUndoList(undoItem);
          // The pointer is empty after this move, so the search has to stop here.
          item->Cell = std::move(cell);
          break;
        }
    }
  }
  main->FColSpan = colSpan;
  main->FRowSpan = rowSpan;
  // The absorbed items now stand before the cells between the rectangle's rows.
  ReplaceNumberedItems(main, firstDrained);
}

// Takes main's items apart again from the end. If main had 2 items and absorbed A with 1 and B
// with 3, it now holds 6: B gets items 3 to 5, k drops to 3, A gets item 2, and k ends at 2. This
// works only if main's content is again what it was right after the merge.
void TRVTableRows::UndoMerge(int row, int col, TRVHTMLLength oldBestWidth, TRVUndoMerge& mergedItems, int oldRowSpan,
                             int oldColSpan) {
  TRVTableCellData* main = GetItem(row)->GetItem(col);
  main->FBestWidth = oldBestWidth;
  int k = main->ItemCount();
  for (int i = int(mergedItems.MergedItemsList.size()) - 1; i >= 0; --i) {
    TRVUndoMergeItem& item = *mergedItems.MergedItemsList[size_t(i)];
    if (!item.Cell) continue;
    // The raw pointer is taken before SetItem takes over the ownership and leaves item.Cell empty.
    TRVTableCellData* cell = item.Cell.get();
    GetItem(item.Row)->SetItem(item.Col, std::move(item.Cell));
    cell->MovingFromUndoList();
    const int first = std::max(k - item.ItemCount, 0);
    // Items go over in ascending order, so they keep their sequence in the returned cell. Until
    // ForgetItemsFrom runs below, main still lists the same objects that the cell now owns, so
    // main must not free them in between.
    for (int j = first; j < k; ++j) {
      // A checkpoint leaves the merged cell's chain with its item; the returned cell chains it anew.
      main->DetachCheckpoint(main->GetItem(j)->Checkpoint, true);
      cell->AddItemAsIsR(main->GetItemTextR(j), std::unique_ptr<TCustomRVItemInfo>(main->GetItem(j)));
    }
    cell->FMinWidthStamp = 0;
    k = first;
  }
  // The items past k belong to the returned cells now.
  main->ForgetItemsFrom(k);
  main->FMinWidthStamp = 0;
  main->FColSpan = oldColSpan;
  main->FRowSpan = oldRowSpan;
  // The returned items stand after the cells between the rectangle's rows again; in document order, so
  // that each finds the one before it in its place.
  for (const auto& item : mergedItems.MergedItemsList)
    if (TRVTableCellData* cell = GetItem(item->Row)->GetItem(item->Col); cell && item->ItemCount > 0)
      ReplaceNumberedItems(cell, 0);
  // Cleared only now, because the loop above still needs the entries' places and item counts.
  mergedItems.MergedItemsList.clear();
}

// ---- unmerging

void TRVTableRows::UnmergeCell(int row, int col, bool unmergeCols, bool unmergeRows) {
  const TRVTableCellData* cell = GetItem(row)->GetItem(col);
  // A covered slot, or a cell with no span in the requested directions, is left alone and adds no
  // record.
  if (!cell || !((cell->FColSpan != 1 && unmergeCols) || (cell->FRowSpan != 1 && unmergeRows))) return;
  AddUndoUnmerge(FTable ? FTable->GetItemNoForUndo() : -1, row, col, unmergeCols, unmergeRows);
  DoUnmerge(row, col, unmergeCols, unmergeRows);
}

void TRVTableRows::UnmergeRange(int topRow, int leftCol, int rowCount, int colCount, bool unmergeCols,
                                bool unmergeRows) {
  // Runs from the bottom right to the top left. Unmerging creates cells to the right and below,
  // which are places already passed, so the loop does not meet its own new cells. Places outside
  // the table are skipped.
  for (int r = topRow + rowCount - 1; r >= topRow; --r)
    for (int c = leftCol + colCount - 1; c >= leftCol; --c)
      if (r >= 0 && r < Count() && c >= 0 && c < GetItem(r)->Count()) UnmergeCell(r, c, unmergeCols, unmergeRows);
}

// With both flags set, the cell is first cut into rows that keep the full column span, and each
// row is then cut into columns. A cell of 2 rows by 3 columns with best width 90 and height 40
// becomes two strips of width 90, the first with height 20, and then six cells of width 30. The
// content stays in the first cell.
void TRVTableRows::DoUnmerge(int row, int col, bool unmergeCols, bool unmergeRows) {
  TRVTableCellData* c0 = GetItem(row)->GetItem(col);
  // Computed before any span changes, since splitColumns sets FColSpan to 1.
  const TRVHTMLLength nw = unmergeCols ? DivideWidth(c0->FBestWidth, c0->FColSpan) : c0->FBestWidth;
  auto splitColumns = [&](int r, int span) {
    TRVTableRow* rw = GetItem(r);
    TRVTableCellData* d = rw->GetItem(col);
    // The bound reads d's span, so the span may be reset only after this loop.
    for (int c = col + 1; c < col + d->FColSpan; ++c) {
      auto cell = std::make_unique<TRVTableCellData>(rw);
      cell->AssignAttributesFrom(*d, false, 1, 1);
      cell->FBestWidth = nw;
      cell->FRowSpan = span;
      rw->SetItem(c, std::move(cell));
    }
    d->FColSpan = 1;
    d->FBestWidth = nw;
  };
  if (unmergeRows) {
    // Kept in a local because FRowSpan becomes 1 below, while the height division and the column
    // loop still need the old count.
    const int rs = c0->FRowSpan;
    for (int r = row + 1; r < row + rs; ++r) {
      TRVTableRow* rw = GetItem(r);
      auto cell = std::make_unique<TRVTableCellData>(rw);
      cell->AssignAttributesFrom(*c0, true, 1, rs);
      cell->FBestWidth = c0->FBestWidth;
      cell->FColSpan = c0->FColSpan;
      rw->SetItem(col, std::move(cell));
    }
    c0->FRowSpan = 1;
    c0->FBestHeight = c0->FBestHeight / std::max(rs, 1);
    if (unmergeCols)
      for (int r = row; r < row + rs; ++r) splitColumns(r, 1);
  } else if (unmergeCols) {
    // Only columns are separated, so the new cells keep the full row span. Their slots in the
    // lower rows stay null, as before.
    splitColumns(row, c0->FRowSpan);
  }
}

void TRVTableRows::UndoUnmerge(int row, int col, int oldRowSpan, int oldColSpan, TRVHTMLLength oldBestWidth,
                               TRVStyleLength oldBestHeight) {
  TRVTableCellData* cell = GetItem(row)->GetItem(col);
  // The old span is compared with the present one to see which directions were unmerged. For a
  // former 2 by 3 cell at row 1, column 1, this line nulls columns 1 to 3 of row 2, and the next
  // one nulls columns 2 and 3 of row 1. The cells standing there are dropped, not kept.
  if (cell->FRowSpan != oldRowSpan) FreeCells(row + 1, col, oldRowSpan - 1, oldColSpan);
  if (cell->FColSpan != oldColSpan) FreeCells(row, col + 1, 1, oldColSpan - 1);
  cell->FColSpan = oldColSpan;
  cell->FRowSpan = oldRowSpan;
  cell->FBestWidth = oldBestWidth;
  cell->FBestHeight = oldBestHeight;
}

// ---- splitting

int TRVTableRows::SplitCellVertically(int row, int col, int colCount) {
  // Makes colCount cells side by side out of one and returns how many table columns were added, 0
  // if the columns it already spans were enough. Existing columns are used first: a cell over
  // several columns is unmerged, and the result is then refined or joined.
  TRVTableCellData* cell = GetItem(row)->GetItem(col);
  if (colCount <= 1 || !cell) return 0;
  // Both spans are read before UnmergeCell resets the column span.
  const int n = cell->FColSpan, ownRows = cell->FRowSpan;
  if (n > 1) UnmergeCell(row, col, true, false);
  if (n < colCount) {
    const int result = colCount - n;
    // The pieces are handled from right to left, so inserted columns do not shift those still to
    // come. Dividing what is left by the pieces left spreads the remainder: 2 pieces for 5 columns
    // give the right one 5 / 2 = 2 and the left one 3, with 1 + 2 = 3 columns inserted.
    int pieces = n, a = col + n - 1;
    while (pieces > 0 && colCount > 0) {
      const int b = colCount / pieces;
      if (b > 1) {
        InsertCols(a + 1, b - 1, true, a);
        for (int r = Count() - 1; r >= 0;) {
          int mr = 0, mc = 0;
          TRVTableCellData* m = GetMainCell(r, a, mr, mc);
          if (!m) {
            --r;
            continue;
          }
          // Rows outside the split cell must look as before, so there the copies just inserted are
          // joined to the cell they came from. Where InsertCols already widened a cell across the
          // place, the requested span equals its own and MergeCells does nothing.
          if (mr < row || mr >= row + ownRows) {
            int lr = 0, lc = 0;
            TRVTableCellData* last = GetMainCell(mr, a + b - 1, lr, lc);
            if (last) MergeCells(mr, mc, lc + last->FColSpan - mc, m->FRowSpan, true, true);
          }
          // Continues above the cell just handled, so a cell over several rows is treated once.
          r = mr - 1;
        }
      }
      colCount -= b;
      --pieces;
      --a;
    }
    return result;
  }
  if (n > colCount) {
    // There are more columns than wanted, so neighbours are joined from the right. With 5 pieces
    // and colCount 2, first 5 / 2 = 2 cells are merged, then the remaining 3.
    int pieces = n;
    while (colCount > 0 && pieces > 0) {
      const int s = pieces / colCount;
      if (s > 1) MergeCells(row, col + pieces - s, s, ownRows, true, true);
      pieces -= s;
      --colCount;
    }
  }
  return 0;
}

// Mirrors SplitCellVertically with rows in place of columns, and returns the number of table rows
// added. Pieces are handled from the bottom up, so rows inserted below do not shift the pieces
// above.
int TRVTableRows::SplitCellHorizontally(int row, int col, int rowCount) {
  TRVTableCellData* cell = GetItem(row)->GetItem(col);
  if (rowCount <= 1 || !cell) return 0;
  const int n = cell->FRowSpan, ownCols = cell->FColSpan;
  if (n > 1) UnmergeCell(row, col, false, true);
  if (n < rowCount) {
    const int result = rowCount - n;
    int pieces = n, a = row + n - 1;
    while (pieces > 0 && rowCount > 0) {
      const int b = rowCount / pieces;
      if (b > 1) {
        InsertRows(a + 1, b - 1, true, a);
        for (int c = GetItem(a)->Count() - 1; c >= 0;) {
          int mr = 0, mc = 0;
          TRVTableCellData* m = GetMainCell(a, c, mr, mc);
          if (!m) {
            --c;
            continue;
          }
          // Columns beside the split cell get their copies merged back. Splitting a single cell
          // into 3 adds 2 rows, and the neighbour in the same row then spans 3 rows.
          if (mc < col || mc >= col + ownCols) {
            int lr = 0, lc = 0;
            TRVTableCellData* last = GetMainCell(a + b - 1, mc, lr, lc);
            // MergeCells takes the column span before the row span; here the first keeps the
            // cell's width and the second reaches down to the end of the last copy.
            if (last) MergeCells(mr, mc, m->FColSpan, lr + last->FRowSpan - mr, true, true);
          }
          c = mc - 1;
        }
      }
      rowCount -= b;
      --pieces;
      --a;
    }
    return result;
  }
  if (n > rowCount) {
    int pieces = n;
    while (rowCount > 0 && pieces > 0) {
      const int s = pieces / rowCount;
      if (s > 1) MergeCells(row + pieces - s, col, ownCols, s, true, true);
      pieces -= s;
      --rowCount;
    }
  }
  return 0;
}

int TRVTableRows::SplitRangeVertically(int topRow, int leftCol, int rowSpan, int colSpan, int colCount) {
  int sum = 0;
  // Columns go from right to left because a split adds columns to the right of c. Within one
  // column the first split does the inserting: for 3 parts in two rows of single cells, the first
  // row adds 2 columns and widens the second row's cell to 3, which is then merely unmerged and
  // returns 0, so the sum is 2.
  for (int c = leftCol + colSpan - 1; c >= leftCol; --c)
    for (int r = topRow; r < topRow + rowSpan; ++r)
      if (r < Count() && c < GetItem(r)->Count() && GetItem(r)->GetItem(c)) sum += SplitCellVertically(r, c, colCount);
  return sum;
}

int TRVTableRows::SplitRangeHorizontally(int topRow, int leftCol, int rowSpan, int colSpan, int rowCount) {
  int sum = 0;
  // Rows go from the bottom up because each split may insert rows below r, which would move the
  // rows not yet handled.
  for (int r = topRow + rowSpan - 1; r >= topRow; --r)
    for (int c = leftCol; c < leftCol + colSpan; ++c)
      if (r < Count() && c < GetItem(r)->Count() && GetItem(r)->GetItem(c))
        sum += SplitCellHorizontally(r, c, rowCount);
  return sum;
}

// ---- inserting and deleting

void TRVTableRows::InsertCols(int index, int count, bool decreaseWidth, int copyIndex) {
  const int colCount = GetColCount();
  // An index equal to the column count appends at the right edge. A copyIndex of -1 means new
  // cells without a model.
  if (index < 0 || index > colCount || copyIndex < -1 || copyIndex >= colCount || count < 0) RaiseBadTableIndex();
  const int itemNo = FTable ? FTable->GetItemNoForUndo() : -1;
  TTerminators terminators(*this, itemNo);
  // Marks the rows in which a cell from the left reaches across the insertion point. That cell is
  // widened, and such rows get empty slots in place of new cells.
  std::vector<bool> flagged(size_t(Count()), false);
  if (index != colCount)
    for (int r = Count() - 1; r >= 0;) {
      int mr = 0, mc = 0;
      TRVTableCellData* m = GetMainCell(r, index, mr, mc);
      if (!m) {
        --r;
        continue;
      }
      // A cell starting exactly at index is not crossed; it simply moves to the right.
      if (mc < index) {
        for (int k = mr; k < mr + m->FRowSpan && k < Count(); ++k) flagged[size_t(k)] = true;
        ChangeSpan(itemNo, mr, mc, true, m->FColSpan + count);
      }
      // Jumps above the whole cell. Visiting it again for another of its rows would widen it a
      // second time.
      r = mr - 1;
    }
  for (int r = 0; r < Count();) {
    TRVTableRow* row = GetItem(r);
    if (flagged[size_t(r)]) {
      AddUndoInsertEmptyCell(itemNo, r, index, 1, count);
      InsertEmptySlots(r, index, 1, count);
      ++r;
      continue;
    }
    // The model is looked up before anything is inserted into this row, while copyIndex still
    // names its old column. It is null when the slot is covered, and the new cells are then left
    // as Insert makes them.
    TRVTableCellData* s = copyIndex >= 0 ? row->GetItem(copyIndex) : nullptr;
    // A model away from the insertion point may span rows that a cell widened over it already covers there:
    // the copies stop above the first of them, which keeps its empty slots.
    int span = 1;
    if (s)
      while (span < s->FRowSpan && r + span < Count() && !flagged[size_t(r + span)]) ++span;
    // The model gives up part of its width before the copies are made: 100 over one column with
    // one new column becomes 100 * 1 / 2 = 50. The product is formed in 64 bits, so it cannot
    // overflow before the division.
    if (s && decreaseWidth)
      FTable->SetCellBestWidth(itemNo, TRVHTMLLength(int64_t(s->FBestWidth) * s->FColSpan / (s->FColSpan + count)),
                               r, copyIndex);
    for (int k = 0; k < count; ++k) {
      AddUndoInsertCell(itemNo, r, index);
      row->Insert(index);
      if (s) {
        FTable->AssignCellAttributes(itemNo, *s, r, index, true, s->FColSpan, 1);
        ChangeEmptyCellStyles(itemNo, r, index, GetFirstUntaggedTextStyleNo(s), GetFirstParaNo(s));
        ChangeSpan(itemNo, r, index, false, span);
      }
    }
    // The copies reach down over these rows, so the rows get empty slots there and are skipped by
    // the step below.
    for (int k = r + 1; k < r + span; ++k) {
      AddUndoInsertEmptyCell(itemNo, k, index, 1, count);
      InsertEmptySlots(k, index, 1, count);
    }
    r += span;
  }
}

void TRVTableRows::InsertRows(int index, int count, bool decreaseHeight, int copyIndex) {
  if (index < 0 || index > Count() || copyIndex < -1 || copyIndex >= Count() || count < 0) RaiseBadTableIndex();
  const int itemNo = FTable ? FTable->GetItemNoForUndo() : -1;
  TTerminators terminators(*this, itemNo);
  // Read before the insertion; the flags and the column loop below rest on this count.
  const int colCount = GetColCount();
  std::vector<bool> flagged(size_t(colCount), false);
  if (index != Count())
    for (int c = colCount - 1; c >= 0;) {
      int mr = 0, mc = 0;
      TRVTableCellData* m = GetMainCell(index, c, mr, mc);
      if (!m) {
        --c;
        continue;
      }
      // A cell from above that reaches across the insertion point is lengthened once, and its
      // columns are marked so that the new rows leave them empty.
      if (mr < index) {
        for (int k = mc; k < mc + m->FColSpan && k < colCount; ++k) flagged[size_t(k)] = true;
        ChangeSpan(itemNo, mr, mc, false, m->FRowSpan + count);
      }
      c = mc - 1;
    }
  // The model row moves down when the new rows come at or above it. With index 2, count 3 and
  // copyIndex 2, the model is found at row 5 after the insertion.
  if (copyIndex >= index) copyIndex += count;
  AddUndoInsertRows(itemNo, index, count);
  DoInsertRows(index, count);
  if (copyIndex >= 0)
    for (int i = 0; i < count; ++i) {
      const TRVTableRow* model = GetItem(copyIndex);
      FTable->SetRowVAlign(itemNo, model->FVAlign, index + i);
      FTable->SetRowKeepTogether(itemNo, model->FKeepTogether, index + i);
    }
  for (int c = 0; c < colCount;) {
    if (flagged[size_t(c)]) {
      // DoInsertRows filled the new rows with cells, so those under a lengthened cell are taken
      // out again. InsertCols differs here: it puts in empty slots from the start.
      AddUndoFreeEmptyCell(itemNo, index, c, count, 1);
      FreeCells(index, c, count, 1);
      ++c;
      continue;
    }
    TRVTableCellData* s = copyIndex >= 0 ? GetItem(copyIndex)->GetItem(c) : nullptr;
    if (!s) {
      ++c;
      continue;
    }
    // A model away from the insertion point may span columns that a cell lengthened over it already covers
    // there: the copies stop left of the first of them, which gets its empty slots.
    int span = 1;
    while (span < s->FColSpan && c + span < colCount && !flagged[size_t(c + span)]) ++span;
    // The height is shared like the width in InsertCols, and only once per model, before the loop
    // that makes the copies.
    if (decreaseHeight)
      FTable->SetCellBestHeight(itemNo, TRVStyleLength(int64_t(s->FBestHeight) * s->FRowSpan / (s->FRowSpan + count)),
                                copyIndex, c);
    for (int i = 0; i < count; ++i) {
      const int r = index + i;
      FTable->AssignCellAttributes(itemNo, *s, r, c, true, 1, s->FRowSpan);
      ChangeEmptyCellStyles(itemNo, r, c, GetFirstUntaggedTextStyleNo(s), GetFirstParaNo(s));
      if (span > 1) {
        // The new row has a cell in each of the columns the copy shall cover. Spreading widens the
        // first and frees the others, so the record is made beforehand.
        AddUndoSpreadOverEmptyCells(itemNo, r, c, span);
        SpreadOverEmptyCells(r, c, span);
      }
    }
    c += span;
  }
}

namespace {

// Deleting a band of whole rows (or columns): a cell reaching past the band is split at the band's far edge,
// a cell reaching into it from before loses the band's share of its span (and of its best size), then the
// band goes to the undo list.
void DeleteBand(TRVTableRows& rows, bool cols, int index, int count, bool decrease) {
  const int lines = cols ? rows.GetColCount() : rows.Count();
  // A count running past the end is shortened below, except from index 0, where asking for more
  // lines than there are is an error. Deleting exactly all lines is accepted.
  if (index < 0 || index >= lines || count < 1 || (index == 0 && count > lines)) RaiseBadTableIndex();
  count = std::min(count, lines - index);
  TRVTableItemInfo* table = rows.FTable;
  const int itemNo = table ? table->GetItemNoForUndo() : -1;
  TTerminators terminators(rows, itemNo);
  const int last = index + count - 1;
  // The main cell at a place given along the band (line) and across it; its line, across place and span.
  struct TMain {
    TRVTableCellData* cell;
    int row, col, line, across, span;
  };
  // Lets both passes work the same way for rows and columns by swapping the coordinates. The span
  // is copied into the result, so it stays the old one after the cell changes; it remains 0 if no
  // cell is found.
  auto mainAt = [&](int line, int across) {
    TMain m{};
    m.cell = cols ? rows.GetMainCell(across, line, m.row, m.col) : rows.GetMainCell(line, across, m.row, m.col);
    m.line = cols ? m.col : m.row;
    m.across = cols ? m.row : m.col;
    if (m.cell) m.span = cols ? m.cell->FColSpan : m.cell->FRowSpan;
    return m;
  };
  const int acrossCount = cols ? rows.Count() : rows.GetColCount();
  // First pass, along the band's last line: a cell that starts inside the band and goes on past it
  // leaves a new cell at index + count. Afterwards cells starting in the band also end in it, so
  // they can be removed whole.
  for (int a = acrossCount - 1; a >= 0;) {
    const TMain m = mainAt(last, a);
    if (!m.cell) {
      --a;
      continue;
    }
    if (m.line >= index && m.line + m.span - 1 > last) {
      if (cols) {
        rows.AddUndoCellSplitVert(itemNo, m.row, m.col, index + count, decrease);
        rows.CellSplitVert(m.row, m.col, decrease, index + count);
      } else {
        rows.AddUndoCellSplitHorz(itemNo, m.row, m.col, index + count, decrease);
        rows.CellSplitHorz(m.row, m.col, decrease, index + count);
      }
    }
    a = m.across - 1;
  }
  // Second pass, along the band's first line: cells that start before the band stay and are
  // shortened.
  for (int a = acrossCount - 1; a >= 0;) {
    const TMain m = mainAt(index, a);
    if (!m.cell) {
      --a;
      continue;
    }
    if (m.line < index) {
      const int newSpan = m.line + m.span - 1 > last ? m.span - count : index - m.line;
      if (decrease && cols)
        table->SetCellBestWidth(itemNo, TRVHTMLLength(int64_t(newSpan) * m.cell->FBestWidth / m.span), m.row, m.col);
      else if (decrease)
        table->SetCellBestHeight(itemNo, TRVStyleLength(int64_t(newSpan) * m.cell->FBestHeight / m.span), m.row,
                                 m.col);
      rows.ChangeSpan(itemNo, m.row, m.col, cols, newSpan);
    }
    a = m.across - 1;
  }
  // The record is created as an argument, thus before anything is removed. If it is null, the
  // removed cells are destroyed.
  if (cols)
    rows.DeleteColsToUndo(itemNo, index, rows.AddUndoDeleteCols(itemNo, index, count), count);
  else
    rows.DeleteRowsToUndo(itemNo, index, rows.AddUndoDeleteRows(itemNo, index, count), count);
}

}  // namespace

void TRVTableRows::DeleteRows(int index, int count, bool decreaseHeight) {
  DeleteBand(*this, false, index, count, decreaseHeight);
}

void TRVTableRows::DeleteCols(int index, int count, bool decreaseWidth) {
  DeleteBand(*this, true, index, count, decreaseWidth);
}

// ---- clearing

void TRVTableRows::ClearCells(std::vector<std::unique_ptr<TRVTableCellData>>* cellsList,
                              const std::vector<int>& rowList, const std::vector<int>& colList,
                              TRVUndoInfo* undoItem) {
  auto* main = dynamic_cast<TCustomRVFormattedData*>(FMainRVData);
  // The guard gets the main data only when content is really destroyed. It is created before the
  // first cell is cleared and lives until the method ends.
  const TRVRenumberFreed renumber(cellsList ? nullptr : FMainRVData);
  for (size_t i = 0; i < rowList.size() && i < colList.size(); ++i) {
    TRVTableRow* row = GetItem(rowList[i]);
    TRVTableCellData* cell = row->GetItem(colList[i]);
    if (!cell) continue;
    // The style numbers are read before the content goes, so the blank cell keeps the formatting
    // of the old one.
    const int styleNo = GetFirstUntaggedTextStyleNo(cell), paraNo = GetFirstParaNo(cell);
    if (!cellsList) {
      cell->Clear();
      cell->AddNL(QString(), styleNo, paraNo);
      cell->FMinWidthStamp = 0;
      continue;
    }
    cell->Deselect(nullptr, true);
    cell->State &= ~TRVStates(rvstCompletelySelected);
    // When cells are kept for undo, the old object leaves the grid whole and a blank one with its
    // attributes, sizes and spans takes the place. The spans must match, as the null slots around
    // it do not change.
    auto fresh = std::make_unique<TRVTableCellData>(row);
    fresh->Clear();
    fresh->AddNL(QString(), styleNo, paraNo);
    fresh->AssignAttributesFrom(*cell, true, 1, 1);
    fresh->AssignSizeFrom(*cell);
    fresh->FColSpan = cell->FColSpan;
    fresh->FRowSpan = cell->FRowSpan;
    TRVTableCellData* freshCell = fresh.get();
    std::unique_ptr<TRVTableCellData> old = row->Extract(colList[i]);
    row->SetItem(colList[i], std::move(fresh));
    // If the old cell was the chosen one, the main data is pointed to its replacement; otherwise
    // it would go on using a cell that now sits in the undo list.
    if (main && main->GetChosenRVData() == old.get()) main->SilentReplaceChosenRVData(freshCell);
    old->MovingToUndoList(undoItem);
    cellsList->push_back(std::move(old));
  }
}

void TRVTableRows::RestoreClearedCells(std::vector<std::unique_ptr<TRVTableCellData>>& cellsList,
                                       const std::vector<int>& rowList, const std::vector<int>& colList) {
  auto* main = dynamic_cast<TCustomRVFormattedData*>(FMainRVData);
  for (size_t i = 0; i < cellsList.size() && i < rowList.size() && i < colList.size(); ++i) {
    if (!cellsList[i]) continue;
    TRVTableRow* row = GetItem(rowList[i]);
    TRVTableCellData* kept = cellsList[i].get();
    // Has to come before SetItem, which takes the present cell out of the grid; afterwards the
    // comparison with the chosen data would no longer find it.
    if (main && main->GetChosenRVData() == row->GetItem(colList[i])) main->SilentReplaceChosenRVData(kept);
    row->SetItem(colList[i], std::move(cellsList[i]));
    kept->MovingFromUndoList();
  }
  cellsList.clear();
}

// ---- spans and empty cells

void TRVTableRows::ChangeSpan(int itemNo, int row, int col, bool isColSpan, int newSpan) {
  // Changes the number only. The slots the span gains or loses are the caller's task: they have to
  // be inserted, freed or deleted to match.
  TRVTableCellData* cell = GetItem(row)->GetItem(col);
  int& span = isColSpan ? cell->FColSpan : cell->FRowSpan;
  // An unchanged span adds no record.
  if (span == newSpan) return;
  if (itemNo != -1 && UndoData())
    if (auto* ui = AddTableUndoInfo<TRVUndoSpan>(UndoData(), itemNo, true, isColSpan)) {
      ui->IsColSpan = isColSpan;
      ui->Row = row;
      ui->Col = col;
      ui->OldSpan = span;
    }
  span = newSpan;
}

// Meant for cells without content of their own, such as those just inserted. The content is
// cleared, and the record holds just the style and paragraph numbers of the first item, so text in
// the cell could not be brought back.
void TRVTableRows::ChangeEmptyCellStyles(int itemNo, int row, int col, int styleNo, int paraNo) {
  TRVTableCellData* cell = GetItem(row)->GetItem(col);
  if (itemNo != -1 && UndoData())
    if (auto* ui = AddTableUndoInfo<TRVUndoChangeEmptyCellStyles>(UndoData(), itemNo, true, true)) {
      ui->Row = row;
      ui->Col = col;
      ui->StyleNo = cell->ItemCount() > 0 ? cell->GetItem(0)->StyleNo : 0;
      ui->ParaNo = cell->ItemCount() > 0 ? cell->GetItem(0)->ParaNo : 0;
    }
  cell->Clear();
  cell->AddNL(QString(), styleNo, paraNo);
  cell->FMinWidthStamp = 0;
}

void TRVTableRows::DoInsertRows(int index, int count) {
  const int cols = GetColCount();
  for (int i = 0; i < count; ++i) Insert(index, cols);
}

void TRVTableRows::DoDeleteRows(int index, int count) {
  // The rows below move up after each deletion, so the index stays the same, and the loop ends
  // early at the last row.
  for (int i = 0; i < count && index < Count(); ++i) DeleteRow(index);
}

void TRVTableRows::DeleteRowsToUndo(int, int index, TRVUndoDeleteRows* undoItem, int count) {
  const TRVRenumberFreed renumber(undoItem ? nullptr : FMainRVData);
  // Rows are taken from the same index and stored from top to bottom, the order RestoreDeletedRows
  // relies on.
  for (int i = 0; i < count && index < Count(); ++i) {
    std::unique_ptr<TRVTableRow> row = ExtractRow(index);
    if (!undoItem) continue;
    for (int c = 0; c < row->Count(); ++c)
      if (TRVTableCellData* cell = row->GetItem(c)) cell->MovingToUndoList(undoItem);
    undoItem->Rows.push_back(std::move(row));
  }
}

void TRVTableRows::RestoreDeletedRows(int index, std::vector<std::unique_ptr<TRVTableRow>>& rows) {
  // Going from the last row to the first and inserting at one index brings the rows back in their
  // old order, since each pushes the former one down.
  for (int i = int(rows.size()) - 1; i >= 0; --i) {
    TRVTableRow* row = rows[size_t(i)].get();
    InsertRowObject(index, std::move(rows[size_t(i)]));
    for (int c = 0; c < row->Count(); ++c)
      if (TRVTableCellData* cell = row->GetItem(c)) {
        cell->FList = row;
        cell->MovingFromUndoList();
      }
  }
  rows.clear();
}

void TRVTableRows::DeleteColsToUndo(int, int col, TCustomRVUndoWithCells* undoItem, int count) {
  const TRVRenumberFreed renumber(undoItem ? nullptr : FMainRVData);
  for (int r = 0; r < Count(); ++r) {
    TRVTableRow* row = GetItem(r);
    // Extract takes the cell out and leaves its slot, and Delete then removes the slot. Going from
    // right to left keeps the columns still to be removed at their numbers.
    for (int c = col + count - 1; c >= col; --c) {
      std::unique_ptr<TRVTableCellData> cell = row->Extract(c);
      row->Delete(c);
      if (!undoItem) continue;
      if (cell) cell->MovingToUndoList(undoItem);
      // Null is stored for a covered slot too, so that each row adds the same number of entries;
      // RestoreDeletedCols finds the cells by that count.
      undoItem->CellsList.push_back(std::move(cell));
    }
  }
}

void TRVTableRows::RestoreDeletedCols(int col, std::vector<std::unique_ptr<TRVTableCellData>>& cells) {
  // Three rows with two deleted columns give 6 entries, 2 per row, and row 1 owns entries 2 and 3.
  // This holds only while the table has the same number of rows as at the deletion; a table
  // without rows gives 0.
  const int perRow = Count() > 0 ? int(cells.size()) / Count() : 0;
  for (int r = 0; r < Count(); ++r) {
    TRVTableRow* row = GetItem(r);
    for (int k = 0; k < perRow; ++k) {
      std::unique_ptr<TRVTableCellData>& cell = cells[size_t(r * perRow + k)];
      TRVTableCellData* p = cell.get();
      // The entries of a row run from right to left, so inserting each one at col pushes the
      // earlier ones to the right and restores the order.
      row->InsertCellObject(col, std::move(cell));
      if (p) p->MovingFromUndoList();
    }
  }
  cells.clear();
}

// The cells to the right are dropped with their content, so they are expected to be blank.
// UnspreadOverEmptyCells reverses this by creating new ones.
void TRVTableRows::SpreadOverEmptyCells(int row, int col, int colSpan) {
  GetItem(row)->GetItem(col)->FColSpan = colSpan;
  FreeCells(row, col + 1, 1, colSpan - 1);
}

void TRVTableRows::UnspreadOverEmptyCells(int row, int col, int colSpan) {
  GetItem(row)->GetItem(col)->FColSpan = 1;
  CreateCells(row, col + 1, 1, colSpan - 1);
}

void TRVTableRows::FreeCells(int row, int col, int rowCount, int colCount) {
  // The slots remain and become null, so the columns keep their numbers. DeleteSlots, in contrast,
  // removes the slots and shifts the rest of the row.
  for (int r = row; r < row + rowCount; ++r)
    for (int c = col; c < col + colCount; ++c) GetItem(r)->SetItem(c, nullptr);
}

void TRVTableRows::CreateCells(int row, int col, int rowCount, int colCount) {
  for (int r = row; r < row + rowCount; ++r) {
    TRVTableRow* rw = GetItem(r);
    for (int c = col; c < col + colCount; ++c) rw->SetItem(c, std::make_unique<TRVTableCellData>(rw));
  }
}

void TRVTableRows::InsertEmptySlots(int row, int col, int rowCount, int colCount) {
  for (int r = row; r < row + rowCount; ++r)
    for (int k = 0; k < colCount; ++k) GetItem(r)->InsertEmptySlot(col);
}

void TRVTableRows::DeleteSlots(int row, int col, int rowCount, int colCount) {
  // The rest of the row slides left after each deletion, so the column index does not advance.
  for (int r = row; r < row + rowCount; ++r)
    for (int k = 0; k < colCount; ++k) GetItem(r)->Delete(col);
}

void TRVTableRows::CellSplitHorz(int row, int col, bool decreaseHeight, int row2) {
  // Cuts a cell at row2, which must lie below its first row and within its span. A cell at row 1
  // with span 5 and height 100, cut at row 4, gives a lower cell of span 1 + 5 - 4 = 2 and height
  // 2 * 100 / 5 = 40. The upper one keeps the content and span 3, and with decreaseHeight its
  // height becomes 60.
  TRVTableCellData* c0 = GetItem(row)->GetItem(col);
  TRVTableRow* target = GetItem(row2);
  auto cell = std::make_unique<TRVTableCellData>(target);
  cell->AssignAttributesFrom(*c0, true, 1, 1);
  cell->FColSpan = c0->FColSpan;
  cell->FRowSpan = row + c0->FRowSpan - row2;
  cell->FBestHeight = TRVStyleLength(int64_t(cell->FRowSpan) * c0->FBestHeight / c0->FRowSpan);
  if (decreaseHeight)
    c0->FBestHeight = TRVStyleLength(int64_t(c0->FRowSpan - cell->FRowSpan) * c0->FBestHeight / c0->FRowSpan);
  // The span is reduced last, because both height formulas divide by the old one.
  c0->FRowSpan -= cell->FRowSpan;
  target->SetItem(col, std::move(cell));
}

void TRVTableRows::CellUnsplitHorz(int row, int col, TRVStyleLength oldBestHeight, int row2) {
  TRVTableCellData* c0 = GetItem(row)->GetItem(col);
  c0->FBestHeight = oldBestHeight;
  // The lower cell's span is added back before its slot is nulled, which drops that cell.
  c0->FRowSpan += GetItem(row2)->GetItem(col)->FRowSpan;
  GetItem(row2)->SetItem(col, nullptr);
}

void TRVTableRows::CellSplitVert(int row, int col, bool decreaseWidth, int col2) {
  TRVTableRow* rw = GetItem(row);
  TRVTableCellData* c0 = rw->GetItem(col);
  auto cell = std::make_unique<TRVTableCellData>(rw);
  cell->AssignAttributesFrom(*c0, true, 1, 1);
  cell->FRowSpan = c0->FRowSpan;
  // The column counterpart of CellSplitHorz, with both parts in the same row. A cell at column 0
  // with span 4 and width 200, cut at col2 3, gives a right cell of span 1 and width 50; the left
  // one keeps span 3 and, with decreaseWidth, a width of 150.
  cell->FColSpan = col + c0->FColSpan - col2;
  cell->FBestWidth = TRVHTMLLength(int64_t(cell->FColSpan) * c0->FBestWidth / c0->FColSpan);
  if (decreaseWidth)
    c0->FBestWidth = TRVHTMLLength(int64_t(c0->FColSpan - cell->FColSpan) * c0->FBestWidth / c0->FColSpan);
  c0->FColSpan -= cell->FColSpan;
  rw->SetItem(col2, std::move(cell));
}

void TRVTableRows::CellUnsplitVert(int row, int col, TRVHTMLLength oldBestWidth, int col2) {
  TRVTableRow* rw = GetItem(row);
  TRVTableCellData* c0 = rw->GetItem(col);
  // The recorded width is put back as it was, since adding the two parts could miss what the
  // integer divisions cut off.
  c0->FBestWidth = oldBestWidth;
  c0->FColSpan += rw->GetItem(col2)->FColSpan;
  rw->SetItem(col2, nullptr);
}

}  // namespace tavrino::rv
