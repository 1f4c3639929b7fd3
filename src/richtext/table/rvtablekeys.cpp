/*
 * Extends a cell selection by arrow key, steps from one cell to the next with a row added when
 * none follows, and checks that no merged cell straddles the end of the heading rows. The
 * selection is a fixed start cell plus signed row and column offsets, so a key changes only an
 * offset.
 */
#include <qscopeguard.h>

#include <algorithm>

#include "richtext/table/rvtable.h"

namespace tavrino::rv {

void TRVTableItemInfo::KeyDown(int key, bool) {
  auto* data = dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData);
  if (!(FState & rvtsSelExists) || !data || !(data->GetOptions() & rvoAllowSelection) ||
      (FOptions & rvtoNoCellSelect))
    return;
  // The moving corner of the selection stops at the table's edges; a refused move refreshes nothing.
  const int cornerRow = FSelStartRow + FSelRowOffs, cornerCol = FSelStartCol + FSelColOffs;
  switch (key) {
    case Qt::Key_Left:
      if (cornerCol <= 0) return;
      --FSelColOffs;
      break;
    case Qt::Key_Up:
      if (cornerRow <= 0) return;
      --FSelRowOffs;
      break;
    case Qt::Key_Right:
      if (cornerCol >= ColCount() - 1) return;
      ++FSelColOffs;
      break;
    case Qt::Key_Down:
      if (cornerRow >= RowCount() - 1) return;
      ++FSelRowOffs;
      break;
    default:
      break;
  }
  // Zero offsets mean the start cell alone; it stays selected as a cell unless a stored editor is
  // waiting to reopen there.
  if (FSelRowOffs != 0 || FSelColOffs != 0)
    FState |= rvtsSelExists;
  else if (FStoredInplace.Stored)
    FState &= ~TRVTableStates(rvtsSelExists);
  UpdateCellSelection();
  data->Invalidate();
  // Back to the cell the selection left: its editor opens again with the caret where it was.
  if (!(FState & rvtsSelExists)) RestoreInplace();
}

bool TRVTableItemInfo::GetCellTo(int row, int col, TRVCellDirection dir, int& newRow, int& newCol, bool quiet,
                                 bool canAddRow) {
  if (dir != rvcdNext || !canAddRow) return GetCellTo(row, col, dir, newRow, newCol, quiet);
  // This probe is always quiet; the caller's own setting applies only once the outcome is final.
  if (GetCellTo(row, col, dir, newRow, newCol, true)) return true;
  if (!(FState & rvtsInserted) || !IsInEditor() || !CanChange())
    return GetCellTo(row, col, dir, newRow, newCol, quiet);
  const int itemNo = GetMyItemNo();
  const int modifyData = BeginModify(itemNo);
  {
    // The guard ends the modification when this block closes, so the search below runs on the
    // finished table.
    const auto end = qScopeGuard([&] {
      EndModify(itemNo, modifyData);
      DocChanged();
    });
    InsertRows(RowCount(), 1, RowCount() - 1, false);
  }
  return GetCellTo(row, col, dir, newRow, newCol, quiet);
}

bool TRVTableItemInfo::CanUseHeadingRowCount() const {
  const int n = std::min(FHeadingRowCount, RowCount());
  if (n <= 0) return false;
  for (int c = 0; c < ColCount(); ++c) {
    int mr = 0, mc = 0;
    const TRVTableCellData* cell = FRows->GetMainCell(n - 1, c, mr, mc);
    // With two heading rows, a cell starting in row 1 and spanning 2 gives 1 + 2 > 2, so the
    // heading is refused.
    if (cell && mr + cell->FRowSpan > n) return false;
  }
  return true;
}

}  // namespace tavrino::rv
