/*
 * Inserts and deletes whole rows and columns of a table, each command as one undo group. The
 * index-based methods check their arguments, offer the call to ChangeInHolderCell, close the
 * in-place editor, change the grid through FRows inside InTableGroup, and only then select or
 * reopen an editor and report the change. The selection-based methods turn the normalized
 * selection into an index and a count for them, and beep when there is none.
 */
#include <qscopeguard.h>

#include <algorithm>

#include "richtext/table/rvtable.h"
#include "richtext/table/rvtableundo.h"

namespace tavrino::rv {

namespace {

// The grid change of a whole-row or whole-column command in one undo group; the follow-up steps run only
// when the grid change went through.
template <class Op>
void InTableGroup(TRVTableItemInfo& table, Op op) {
  // The guard outlives the inner block, so Done() is reached only after the undo group has closed;
  // if op throws, the guard is destroyed without it.
  TRVTableCommandGuard guard(table);
  {
    table.BeginUndoGroupMode();
    // Ends the undo group on every way out of the block, also when op throws.
    const auto end = qScopeGuard([&table] { table.EndUndoGroupMode(); });
    op();
  }
  guard.Done();
}

void BeepOf(const TRVTableRows& rows) {
  if (rows.FMainRVData) rows.FMainRVData->Beep();
}

}  // namespace

void TRVTableItemInfo::InsertRows(int index, int count, int copyIndex, bool select) {
  // A count below 1 would lower spans under 1, after which no slot finds its main cell.
  if (index < 0 || index > RowCount() || copyIndex < -1 || copyIndex >= RowCount() || count < 1)
    RaiseBadTableIndex();
  // The lambda repeats the whole call with the same arguments; a true result means that nothing
  // more may be done here.
  if (ChangeInHolderCell([&] { InsertRows(index, count, copyIndex, select); })) return;
  CloseInplace(true);
  InTableGroup(*this, [&] { FRows->InsertRows(index, count, false, copyIndex); });
  if (select) SelectRows(index, count);
  LaterSetBackLiveSpelling();
  Changed();
}

void TRVTableItemInfo::InsertCols(int index, int count, int copyIndex, bool select) {
  // With 3 columns, index may be 0 to 3, where 3 appends, and copyIndex -1 to 2.
  if (index < 0 || index > ColCount() || copyIndex < -1 || copyIndex >= ColCount() || count < 1)
    RaiseBadTableIndex();
  if (ChangeInHolderCell([&] { InsertCols(index, count, copyIndex, select); })) return;
  CloseInplace(true);
  InTableGroup(*this, [&] { FRows->InsertCols(index, count, false, copyIndex); });
  if (select) SelectCols(index, count);
  LaterSetBackLiveSpelling();
  Changed();
}

void TRVTableItemInfo::InsertRowsAbove(int count) {
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!GetNormalizedSelectionBounds(true, top, left, cs, rs)) return BeepOf(*FRows);
  InsertRows(top, count, top, true);
}

void TRVTableItemInfo::InsertRowsBelow(int count) {
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!GetNormalizedSelectionBounds(true, top, left, cs, rs)) return BeepOf(*FRows);
  // A selection with top 2 and rs 3 covers rows 2 to 4: the new rows go in at 5 and copy row 4.
  InsertRows(top + rs, count, top + rs - 1, true);
}

void TRVTableItemInfo::InsertColsLeft(int count) {
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!GetNormalizedSelectionBounds(true, top, left, cs, rs)) return BeepOf(*FRows);
  InsertCols(left, count, left, true);
}

void TRVTableItemInfo::InsertColsRight(int count) {
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!GetNormalizedSelectionBounds(true, top, left, cs, rs)) return BeepOf(*FRows);
  InsertCols(left + cs, count, left + cs - 1, true);
}

void TRVTableItemInfo::DeleteRows(int index, int count, bool decreaseHeight) {
  if (FRows->Empty()) return;
  const int rows = RowCount();
  if (index < 0 || index >= rows || count <= 0 || (index == 0 && count > rows)) RaiseBadTableIndex();
  if (ChangeInHolderCell([&] { DeleteRows(index, count, decreaseHeight); })) return;
  int editRow = -1, editCol = -1;
  // Read before CloseInplace, while there still is an edited cell. Deleting 2 rows at index 2
  // turns edited row 5 into 3; a row inside the deleted range keeps its number and is clamped
  // below.
  if (GetEditedCell(editRow, editCol) && editRow >= index + count) editRow -= count;
  CloseInplace(true);
  Deselect();
  InTableGroup(*this, [&] { FRows->DeleteRows(index, count, decreaseHeight); });
  if (RowCount() > 0 && (FOptions & rvtoEditing)) {
    int row = editRow >= 0 ? editRow : index, col = editRow >= 0 ? editCol : 0;
    row = std::min(row, RowCount() - 1);
    // The slot may now lie under a merged cell, so the editor opens in the main cell that covers
    // it.
    int mr = 0, mc = 0;
    // lifetime: OnCellEditing is asked mid-edit: freeing the editor there is the caller's error by Qt's convention
    if (FRows->GetMainCell(row, col, mr, mc)) CreateInplace(-1, mr, mc, false, true, false, false, false);
  }
  LaterSetBackLiveSpelling();
  Changed();
}

void TRVTableItemInfo::DeleteCols(int index, int count, bool decreaseWidth) {
  if (FRows->Empty()) return;
  const int cols = ColCount();
  if (index < 0 || index >= cols || count <= 0 || (index == 0 && count > cols)) RaiseBadTableIndex();
  if (ChangeInHolderCell([&] { DeleteCols(index, count, decreaseWidth); })) return;
  int editRow = -1, editCol = -1;
  if (GetEditedCell(editRow, editCol) && editCol >= index + count) editCol -= count;
  CloseInplace(true);
  Deselect();
  InTableGroup(*this, [&] { FRows->DeleteCols(index, count, decreaseWidth); });
  if (RowCount() > 0 && ColCount() > 0 && (FOptions & rvtoEditing) && IsInEditor()) {
    // Without a remembered edited cell, the editor goes to the first row of the column that took
    // the place of the deleted ones.
    int row = editCol >= 0 ? editRow : 0, col = editCol >= 0 ? editCol : index;
    col = std::min(col, ColCount() - 1);
    int mr = 0, mc = 0;
    // lifetime: OnCellEditing is asked mid-edit: freeing the editor there is the caller's error by Qt's convention
    if (FRows->GetMainCell(row, col, mr, mc)) CreateInplace(-1, mr, mc, false, true, false, false, false);
  }
  LaterSetBackLiveSpelling();
  Changed();
}

void TRVTableItemInfo::DeleteSelectedRows() {
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!GetNormalizedSelectionBounds(true, top, left, cs, rs)) return BeepOf(*FRows);
  DeleteRows(top, rs, true);
}

void TRVTableItemInfo::DeleteSelectedCols() {
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!GetNormalizedSelectionBounds(true, top, left, cs, rs)) return BeepOf(*FRows);
  DeleteCols(left, cs, true);
}

void TRVTableItemInfo::DeleteEmptyRows() {
  if (FRows->Empty()) return;
  // Goes from the last row up, so that a deletion does not shift the rows still to be checked.
  // Each deletion is a command with its own undo group.
  for (int r = RowCount() - 1; r >= 0; --r) {
    bool empty = true;
    // A slot under a merged cell has no cell of its own, so a row counts as empty when no cell
    // starts in it.
    for (int c = 0; c < ColCount() && empty; ++c) empty = GetCell(r, c) == nullptr;
    if (empty) DeleteRows(r, 1, false);
  }
}

void TRVTableItemInfo::DeleteEmptyCols() {
  if (FRows->Empty()) return;
  for (int c = ColCount() - 1; c >= 0; --c) {
    bool empty = true;
    for (int r = 0; r < RowCount() && empty; ++r) empty = GetCell(r, c) == nullptr;
    if (empty) DeleteCols(c, 1, false);
  }
}

}  // namespace tavrino::rv
