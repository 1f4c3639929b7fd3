/*
 * Carries out the undo and redo of single table changes. Each record finds its table by item
 * number, checks that its positions still fit the grid and raises an undo error if they do not. It
 * then adds an opposite record holding the present state, makes the change and marks the table as
 * changed. The opposite has to be filled before the change, since it reads values the change
 * overwrites. Grid records work in both directions: Flag chooses which, and the opposite carries
 * it inverted.
 */
#include "richtext/table/rvtableundo.h"

#include "richtext/base/rvstrings.h"
#include "richtext/table/rvtable.h"

namespace tavrino::rv {

// For a table that is not inserted or not in an editor both members stay empty, and the guard then
// has no effect on the command.
TRVTableCommandGuard::TRVTableCommandGuard(TRVTableItemInfo& table) {
  if (!(table.State() & rvtsInserted) || !table.IsInEditor()) return;
  if (auto* data = dynamic_cast<TRVEditRVData*>(table.Rows().FMainRVData)) {
    FRollback.emplace(*data);
    FHeld.emplace(true);
  }
}

// Raises rather than returning null, so callers can use the reference at once. The item number is
// checked before GetItem reads with it, and the item must really be a table, since the document
// may hold another kind at that number.
TRVTableItemInfo& UndoTable(TDaruZadeRVData* rvData, int itemNo) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckUndoItem(data, itemNo);
  auto* table = dynamic_cast<TRVTableItemInfo*>(data.GetItem(itemNo));
  if (!table) RaiseRVError(TRVError::Undo);
  return *table;
}

// Counts up instead of setting a flag, so that nested holders on one table do not end each other's
// effect. An item that is out of range or no table leaves FTable null, and the destructor then
// does nothing.
TRVUndoWidthTrust::TRVUndoWidthTrust(TCustomRVData* rvData, int itemNo) {
  if (rvData && itemNo >= 0 && itemNo < rvData->ItemCount())
    FTable = dynamic_cast<TRVTableItemInfo*>(rvData->GetItem(itemNo));
  if (FTable) ++FTable->FMinWidthTrust;
}

// Works through a plain pointer, so the table has to outlive this object.
TRVUndoWidthTrust::~TRVUndoWidthTrust() {
  if (FTable) --FTable->FMinWidthTrust;
}

namespace {

void CheckRow(const TRVTableItemInfo& table, int row) {
  if (row < 0 || row >= table.RowCount()) RaiseRVError(TRVError::Undo);
}

// Measures the column against this row's own count, because single-cell inserts and deletes can
// leave rows of different lengths. A slot without a cell passes; CheckCell is the stricter test.
void CheckSlot(const TRVTableItemInfo& table, int row, int col) {
  CheckRow(table, row);
  if (col < 0 || col >= table.Rows()[row]->Count()) RaiseRVError(TRVError::Undo);
}

// For records that read or change the cell itself; a slot that holds no cell raises here instead
// of giving a null reference.
TRVTableCellData& CheckCell(const TRVTableItemInfo& table, int row, int col) {
  CheckSlot(table, row, col);
  TRVTableCellData* cell = table.GetCell(row, col);
  if (!cell) RaiseRVError(TRVError::Undo);
  return *cell;
}

// The opposite record: the same class, the same positions, Flag inverted.
template <class T>
T* Opposite(TDaruZadeRVData* rvData, const T& self, bool affectSize, bool affectWidth) {
  // Fills in only the item number; the caller copies positions and inverts Flag. The result may be
  // null, in which case the change is still made, just without a way back.
  return AddTableUndoInfo<T>(rvData, self.ItemNo, affectSize, affectWidth);
}

}  // namespace

// ---- properties of cells set by name

void TRVUndoModifyCellIntProperty::SetOppositeUndoInfoProps(TRVUndoModifyItemProps* undoInfo) {
  // The opposite needs the position as well, because its own Undo looks up the cell from Row and
  // Col.
  if (auto* p = dynamic_cast<TRVUndoModifyCellIntProperty*>(undoInfo)) {
    p->Row = Row;
    p->Col = Col;
  }
}

void TRVUndoModifyCellIntProperty::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  TRVTableCellData& cell = CheckCell(table, Row, Col);
  // A property leaves the cells' content as it is.
  TRVMinWidthTrust trust(&table);
  table.Changed();
  // The base class sets the property on SubObject, so it has to point to the cell before the call
  // below. It is looked up anew on each undo, as an earlier step may have replaced the cell
  // object.
  SubObject = &cell;
  TRVUndoModifyItemIntProperty::Undo(rvData);
}

void TRVUndoModifyCellStrProperty::SetOppositeUndoInfoProps(TRVUndoModifyItemProps* undoInfo) {
  if (auto* p = dynamic_cast<TRVUndoModifyCellStrProperty*>(undoInfo)) {
    p->Row = Row;
    p->Col = Col;
  }
}

void TRVUndoModifyCellStrProperty::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  TRVTableCellData& cell = CheckCell(table, Row, Col);
  // A property leaves the cells' content as it is.
  TRVMinWidthTrust trust(&table);
  table.Changed();
  // Set before the base call, which writes the string property to the cell and not to the table
  // item.
  SubObject = &cell;
  TRVUndoModifyItemStrProperty::Undo(rvData);
}

void TRVUndoModifyCellIntProperties::SetOppositeUndoInfoProps(TRVUndoModifyItemProps* undoInfo) {
  if (auto* p = dynamic_cast<TRVUndoModifyCellIntProperties*>(undoInfo)) {
    p->Row = Row;
    p->Col = Col;
  }
}

void TRVUndoModifyCellIntProperties::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  TRVTableCellData& cell = CheckCell(table, Row, Col);
  // A property leaves the cells' content as it is.
  TRVMinWidthTrust trust(&table);
  table.Changed();
  // One cell serves as the target of all the integer properties the base class restores.
  SubObject = &cell;
  TRVUndoModifyItemIntProperties::Undo(rvData);
}

// ---- borders, pictures, rows

void TRVUndoModifyVisibleBorders::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  TRVBooleanRect* borders = &table.FVisibleBorders;
  SubObject = nullptr;
  // A negative Row or Col means the borders of the table itself; otherwise both must name an
  // existing cell.
  if (Row >= 0 && Col >= 0) {
    TRVTableCellData& cell = CheckCell(table, Row, Col);
    SubObject = &cell;
    borders = &cell.FVisibleBorders;
  }
  if (auto* op = Opposite(rvData, *this, false, false)) {
    op->Row = Row;
    op->Col = Col;
    // Read before SetValues overwrites them: if the left border is on and the record says off, the
    // opposite keeps on.
    op->Left = borders->Left;
    op->Top = borders->Top;
    op->Right = borders->Right;
    op->Bottom = borders->Bottom;
  }
  borders->SetValues(Left, Top, Right, Bottom);
  table.Changed();
}

void TRVUndoModifyBackgroundImage::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  TRVTableCellData* cell = Row >= 0 && Col >= 0 ? &CheckCell(table, Row, Col) : nullptr;
  // The present picture is detached even when no opposite takes it, making room for the one
  // attached below; without an opposite it is freed on return.
  std::unique_ptr<TGraphic> shown = cell ? table.DetachCellBackgroundImage(*cell) : table.DetachBackgroundImage();
  if (auto* op = Opposite(rvData, *this, false, false)) {
    op->Row = Row;
    op->Col = Col;
    op->Image = std::move(shown);
  }
  // Image is moved out, so the record has no picture afterwards and a second run needs the
  // opposite.
  if (cell)
    table.AttachCellBackgroundImage(*cell, std::move(Image));
  else
    table.AttachBackgroundImage(std::move(Image));
  table.Changed();
}

void TRVUndoRowVAlign::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  CheckRow(table, Row);
  TRVTableRow* row = table.Rows()[Row];
  // Unlike the two page-related row records below, this one passes affectSize as true.
  if (auto* op = Opposite(rvData, *this, true, false)) {
    op->Row = Row;
    op->OldVAlign = row->FVAlign;
  }
  row->FVAlign = OldVAlign;
  table.Changed();
}

void TRVUndoRowPageBreakBefore::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  CheckRow(table, Row);
  TRVTableRow* row = table.Rows()[Row];
  // Swaps the row's present value with the stored one, so undo and redo run through the same code
  // without a Flag.
  if (auto* op = Opposite(rvData, *this, false, false)) {
    op->Row = Row;
    op->OldValue = row->FPageBreakBefore;
  }
  row->FPageBreakBefore = OldValue;
  table.Changed();
}

void TRVUndoRowKeepTogether::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  CheckRow(table, Row);
  TRVTableRow* row = table.Rows()[Row];
  // The row's present value has to be saved here, before the assignment below replaces it.
  if (auto* op = Opposite(rvData, *this, false, false)) {
    op->Row = Row;
    op->OldValue = row->FKeepTogether;
  }
  row->FKeepTogether = OldValue;
  table.Changed();
}

// ---- the grid

void TRVUndoInsertTableRows::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  // Inserting may go right behind the last row, while deleting needs all its rows to exist. In a
  // table of 5 rows, inserting at 5 passes, but deleting 2 rows from 4 raises, as 4 + 2 is over 5.
  if (Row < 0 || Count < 0 || (Flag ? Row > table.RowCount() : Row + Count > table.RowCount()))
    RaiseRVError(TRVError::Undo);
  if (auto* op = Opposite(rvData, *this, true, true)) {
    op->Row = Row;
    op->Count = Count;
    op->Flag = !Flag;
  }
  if (Flag)
    table.Rows().DoInsertRows(Row, Count);
  else
    table.Rows().DoDeleteRows(Row, Count);
  table.Changed();
}

void TRVUndoInsertTableCell::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  CheckRow(table, Row);
  TRVTableRow* row = table.Rows()[Row];
  // A row of 3 slots takes an insert at 0 to 3 but a delete only at 0 to 2.
  if (Col < 0 || Col > row->Count() - (Flag ? 0 : 1)) RaiseRVError(TRVError::Undo);
  if (auto* op = Opposite(rvData, *this, true, true)) {
    op->Row = Row;
    op->Col = Col;
    op->Flag = !Flag;
  }
  if (Flag)
    row->Insert(Col);
  else
    row->Delete(Col);
  table.Changed();
}

void TRVUndoSpreadOverEmptyCells::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  CheckCell(table, Row, Col);
  // The span has to end within the row: from column 1 a span of 3 needs at least 4 slots.
  if (ColSpan < 1 || Col + ColSpan > table.Rows()[Row]->Count()) RaiseRVError(TRVError::Undo);
  if (auto* op = Opposite(rvData, *this, true, true)) {
    op->Row = Row;
    op->Col = Col;
    op->ColSpan = ColSpan;
    op->Flag = !Flag;
  }
  if (Flag)
    table.Rows().SpreadOverEmptyCells(Row, Col, ColSpan);
  else
    table.Rows().UnspreadOverEmptyCells(Row, Col, ColSpan);
  table.Changed();
}

void TRVUndoSpan::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  TRVTableCellData& cell = CheckCell(table, Row, Col);
  // Only the number in the cell is exchanged; no slot is filled or emptied here, so records for
  // the covered cells have to do that.
  int& span = IsColSpan ? cell.FColSpan : cell.FRowSpan;
  if (auto* op = Opposite(rvData, *this, true, true)) {
    op->IsColSpan = IsColSpan;
    op->Row = Row;
    op->Col = Col;
    op->OldSpan = span;
  }
  span = OldSpan;
  table.Changed();
}

void TRVUndoFreeEmptyCell::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  CheckSlot(table, Row, Col);
  // Tests the far corner of the area: from row 1 with a RowSpan of 2 it is row 2. Slots are tested
  // rather than cells because, when Flag is false, the cells are yet to be created.
  CheckSlot(table, Row + RowSpan - 1, Col + ColSpan - 1);
  if (auto* op = Opposite(rvData, *this, true, true)) {
    op->Row = Row;
    op->Col = Col;
    op->RowSpan = RowSpan;
    op->ColSpan = ColSpan;
    op->Flag = !Flag;
  }
  if (Flag)
    table.Rows().FreeCells(Row, Col, RowSpan, ColSpan);
  else
    table.Rows().CreateCells(Row, Col, RowSpan, ColSpan);
  table.Changed();
}

void TRVUndoChangeEmptyCellStyles::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  TRVTableCellData& cell = CheckCell(table, Row, Col);
  if (auto* op = Opposite(rvData, *this, true, true)) {
    op->Row = Row;
    op->Col = Col;
    // Only the styles of the first item are kept, with 0 for a cell without items. Other content
    // would be lost in the Clear below, so the record suits empty cells alone.
    op->StyleNo = cell.ItemCount() > 0 ? cell.GetItem(0)->StyleNo : 0;
    op->ParaNo = cell.ItemCount() > 0 ? cell.GetItem(0)->ParaNo : 0;
  }
  cell.Clear();
  cell.AddNL(QString(), StyleNo, ParaNo);
  table.Changed();
}

void TRVUndoInsertEmptyCell::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  CheckRow(table, Row);
  // Slots go into or come out of existing rows, so the last row touched must exist in both
  // directions.
  CheckRow(table, Row + RowCount - 1);
  if (auto* op = Opposite(rvData, *this, true, true)) {
    op->Row = Row;
    op->Col = Col;
    op->RowCount = RowCount;
    op->ColCount = ColCount;
    op->Flag = !Flag;
  }
  if (Flag)
    table.Rows().InsertEmptySlots(Row, Col, RowCount, ColCount);
  else
    table.Rows().DeleteSlots(Row, Col, RowCount, ColCount);
  table.Changed();
}

void TRVUndoCellSpitHorz::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  CheckCell(table, Row, Col);
  CheckSlot(table, Row2, Col);
  // Splitting needs only a slot at Row2, but joining takes back the cell there, so it has to
  // exist.
  if (!Flag) CheckCell(table, Row2, Col);
  // Splitting by rows passes affectWidth as false, whereas the split by columns below passes true.
  if (auto* op = Opposite(rvData, *this, true, false)) {
    op->Row = Row;
    op->Col = Col;
    op->Row2 = Row2;
    op->DecreaseHeight = DecreaseHeight;
    op->OldBestHeight = OldBestHeight;
    op->Flag = !Flag;
  }
  if (Flag)
    table.Rows().CellSplitHorz(Row, Col, DecreaseHeight, Row2);
  else
    table.Rows().CellUnsplitHorz(Row, Col, OldBestHeight, Row2);
  table.Changed();
}

void TRVUndoCellSpitVert::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  CheckCell(table, Row, Col);
  CheckSlot(table, Row, Col2);
  // As with rows, joining needs a real cell at Col2, while splitting is content with a slot.
  if (!Flag) CheckCell(table, Row, Col2);
  if (auto* op = Opposite(rvData, *this, true, true)) {
    op->Row = Row;
    op->Col = Col;
    op->Col2 = Col2;
    op->DecreaseWidth = DecreaseWidth;
    op->OldBestWidth = OldBestWidth;
    op->Flag = !Flag;
  }
  if (Flag)
    table.Rows().CellSplitVert(Row, Col, DecreaseWidth, Col2);
  else
    table.Rows().CellUnsplitVert(Row, Col, OldBestWidth, Col2);
  table.Changed();
}

void TRVUndoDeleteRows::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  // Restoring at the very end is allowed: after rows 2 and 3 of 4 are deleted, two remain, and Row
  // 2 equals the row count.
  if (Row < 0 || (Flag ? Row + Count > table.RowCount() : Row > table.RowCount())) RaiseRVError(TRVError::Undo);
  // Kept outside the condition because DeleteRowsToUndo receives it too and can store the removed
  // rows there for a later restore.
  auto* op = Opposite(rvData, *this, true, true);
  if (op) {
    op->Row = Row;
    op->Count = Count;
    op->Flag = !Flag;
  }
  if (Flag)
    table.Rows().DeleteRowsToUndo(ItemNo, Row, op, Count);
  else
    table.Rows().RestoreDeletedRows(Row, Rows);
  table.Changed();
}

void TRVUndoDeleteCols::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  // Deleting needs the full range of columns, while restoring may start at the column count: the
  // last 2 of 5 columns come back at column 3 of a table that now has 3.
  if (Col < 0 || (Flag ? Col + Count > table.ColCount() : Col > table.ColCount())) RaiseRVError(TRVError::Undo);
  // Handed on to DeleteColsToUndo below, so that the cells taken out can be kept in the opposite.
  auto* op = Opposite(rvData, *this, true, true);
  if (op) {
    op->Col = Col;
    op->Count = Count;
    op->Flag = !Flag;
  }
  if (Flag)
    table.Rows().DeleteColsToUndo(ItemNo, Col, op, Count);
  else
    table.Rows().RestoreDeletedCols(Col, CellsList);
  table.Changed();
}

void TRVUndoCellsClear::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  // All positions are tested before anything is changed, so a bad one raises with the table still
  // as it was.
  for (size_t i = 0; i < RowList.size() && i < ColList.size(); ++i) CheckCell(table, RowList[i], ColList[i]);
  auto* op = Opposite(rvData, *this, true, true);
  if (op) {
    op->RowList = RowList;
    op->ColList = ColList;
    op->Flag = !Flag;
  }
  if (Flag)
    table.Rows().ClearCells(op ? &op->CellsList : nullptr, RowList, ColList, op);
  else
    table.Rows().RestoreClearedCells(CellsList, RowList, ColList);
  table.Changed();
}

// Has to be built before the merge moves content. ItemCount is then what the slot itself holds,
// and 0 for a slot with no cell or a cell without data.
TRVUndoMergeItem::TRVUndoMergeItem(const TRVTableRows& rows, int aRow, int aCol) : Row(aRow), Col(aCol) {
  TRVTableCellData* cell = rows[aRow]->GetItem(aCol);
  ItemCount = cell && cell->HasData(false) ? cell->ItemCount() : 0;
}

void TRVUndoMerge::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  // The grid marks the cells whose content it moves.
  TRVMinWidthTrust trust(&table);
  CheckCell(table, Row, Col);
  // Merging again needs the whole area: from row 1, column 2 with new spans of 2 rows and 3
  // columns, the far corner is row 2, column 4. Splitting up needs each recorded slot, which may
  // be without a cell.
  if (Flag) {
    CheckSlot(table, Row + NewRowSpan - 1, Col + NewColSpan - 1);
  } else {
    for (const auto& item : MergedItemsList) CheckSlot(table, item->Row, item->Col);
  }
  auto* op = Opposite(rvData, *this, true, true);
  if (op) {
    op->Row = Row;
    op->Col = Col;
    op->OldColSpan = OldColSpan;
    op->OldRowSpan = OldRowSpan;
    op->NewColSpan = NewColSpan;
    op->NewRowSpan = NewRowSpan;
    op->OldBestWidth = OldBestWidth;
    op->Flag = !Flag;
    // Lists the other cells of the area while they still have their content, leaving out the main
    // cell and empty slots. In the other direction the opposite needs no list, as its own Undo
    // builds one from the grid.
    if (Flag)
      for (int r = Row; r < Row + NewRowSpan; ++r)
        for (int c = Col; c < Col + NewColSpan; ++c)
          if ((r != Row || c != Col) && table.GetCell(r, c))
            op->MergedItemsList.push_back(std::make_unique<TRVUndoMergeItem>(table.Rows(), r, c));
  }
  if (Flag)
    table.Rows().DoMerge(ItemNo, Row, Col, NewRowSpan, NewColSpan, true, op);
  else
    table.Rows().UndoMerge(Row, Col, OldBestWidth, *this, OldRowSpan, OldColSpan);
  table.Changed();
}

void TRVUndoUnmerge::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  // The grid marks the cells whose content it moves.
  TRVMinWidthTrust trust(&table);
  CheckCell(table, Row, Col);
  // The area the cell covered before the unmerge must still fit: from row 0 with an OldRowSpan of
  // 3, row 2 has to exist.
  CheckSlot(table, Row + OldRowSpan - 1, Col + OldColSpan - 1);
  if (auto* op = Opposite(rvData, *this, true, true)) {
    op->Row = Row;
    op->Col = Col;
    op->UnmergeCols = UnmergeCols;
    op->UnmergeRows = UnmergeRows;
    // The old spans and best sizes are passed on from the record, not read from the cell, which no
    // longer has them once it is unmerged.
    op->OldColSpan = OldColSpan;
    op->OldRowSpan = OldRowSpan;
    op->OldBestWidth = OldBestWidth;
    op->OldBestHeight = OldBestHeight;
    op->Flag = !Flag;
  }
  if (Flag)
    table.Rows().DoUnmerge(Row, Col, UnmergeCols, UnmergeRows);
  else
    table.Rows().UndoUnmerge(Row, Col, OldRowSpan, OldColSpan, OldBestWidth, OldBestHeight);
  table.Changed();
}

}  // namespace tavrino::rv
