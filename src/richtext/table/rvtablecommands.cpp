/*
 * Applies one table menu command to the table at the caret and reports whether it ran. Commands
 * that change the grid run between BeginItemModify and EndItemModify on the innermost editor,
 * followed by Change. Deletions and merges also pass through a grouped undo step that drops
 * emptied rows and columns. Deleting the whole grid takes another path and removes the table item
 * from its editor.
 */
#include "richtext/table/rvtablecommands.h"

#include <functional>

#include "richtext/edit/rvedit.h"
#include "richtext/table/rvtable.h"

namespace tavrino::rv {

bool RunTableCommand(TCustomDaruZadeEdit& editor, TRVTableCommand command, int splitCount) {
  TCustomDaruZadeEdit* holder = nullptr;
  TRVTableItemInfo* table = nullptr;
  if (!editor.CanChange() || !editor.GetCurrentItemEx(holder, table)) return false;
  const int itemNo = holder->GetItemNo(table);
  if (command == TRVTableCommand::DeleteRows || command == TRVTableCommand::DeleteCols) {
    // Every row (column) gone leaves no table: the table itself goes, as one step.
    int top = 0, left = 0, colSpan = 0, rowSpan = 0;
    // With 3 rows, a selection whose rowSpan is 3 takes this branch, while a rowSpan of 2 falls
    // through to the switch.
    if (table->GetNormalizedSelectionBounds(true, top, left, colSpan, rowSpan) &&
        (command == TRVTableCommand::DeleteRows ? rowSpan == table->RowCount() : colSpan == table->ColCount())) {
      // The cell selection is cleared first, then offsets 0 to 1 select the table as a single item
      // for DeleteSelection.
      table->Deselect();
      holder->SetSelectionBounds(itemNo, 0, itemNo, 1);
      holder->DeleteSelection();
      return true;
    }
  }
  // The grid change and the clean-up of what it emptied undo as one step.
  const auto grouped = [holder, table](const std::function<void()>& op) {
    holder->BeginUndoGroup(rvutModifyItem);
    holder->SetUndoGroupMode(true);
    op();
    table->DeleteEmptyRows();
    table->DeleteEmptyCols();
    holder->SetUndoGroupMode(false);
  };
  // Filled by BeginItemModify and handed back to EndItemModify, so the two calls must stay paired
  // around the switch.
  int modifyData = 0;
  holder->BeginItemModify(itemNo, modifyData);
  switch (command) {
    case TRVTableCommand::InsertRowsAbove: table->InsertRowsAbove(1); break;
    case TRVTableCommand::InsertRowsBelow: table->InsertRowsBelow(1); break;
    case TRVTableCommand::InsertColsLeft: table->InsertColsLeft(1); break;
    case TRVTableCommand::InsertColsRight: table->InsertColsRight(1); break;
    case TRVTableCommand::DeleteRows: grouped([table] { table->DeleteSelectedRows(); }); break;
    case TRVTableCommand::DeleteCols: grouped([table] { table->DeleteSelectedCols(); }); break;
    case TRVTableCommand::MergeCells: grouped([table] { table->MergeSelectedCells(true); }); break;
    case TRVTableCommand::UnmergeRows: table->UnmergeSelectedCells(true, false); break;
    case TRVTableCommand::UnmergeCols: table->UnmergeSelectedCells(false, true); break;
    case TRVTableCommand::Unmerge: table->UnmergeSelectedCells(true, true); break;
    case TRVTableCommand::SplitVertically: table->SplitSelectedCellsVertically(splitCount); break;
    case TRVTableCommand::SplitHorizontally: table->SplitSelectedCellsHorizontally(splitCount); break;
  }
  holder->EndItemModify(itemNo, modifyData);
  holder->Change();
  return true;
}

}  // namespace tavrino::rv
