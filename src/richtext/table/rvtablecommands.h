#pragma once
// The table menu's commands, run on the table at the caret as an editing panel runs them.

namespace tavrino::rv {

class TCustomDaruZadeEdit;

enum class TRVTableCommand {
  InsertRowsAbove,
  InsertRowsBelow,
  InsertColsLeft,
  InsertColsRight,
  DeleteRows,
  DeleteCols,
  MergeCells,
  UnmergeRows,
  UnmergeCols,
  Unmerge,
  SplitVertically,
  SplitHorizontally
};

// Runs the command on the current table of the innermost editor under `editor` (a table nested in an open
// cell included), inside that editor's item modification. A deletion or a merge undoes as one step with the
// clean-up of the rows and columns it emptied, and deleting every row or every column deletes the table.
// A split makes splitCount cells of each selected cell. False when there is no table at the caret or the
// document may not change.
bool RunTableCommand(TCustomDaruZadeEdit& editor, TRVTableCommand command, int splitCount = 2);

}  // namespace tavrino::rv
