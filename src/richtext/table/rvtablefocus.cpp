/*
 * Numbers the jumps in a table's cells and walks the focus through the cells' items. The focus is
 * kept on two levels: the table remembers a cell in FocusedCellRow and FocusedCellCol, and that
 * cell's document remembers an item in FocusedItemNo. Moving resumes from this pair, clearing
 * resets it, and when a control inside a cell has the focus, the pair is set to the cell and item
 * that own it.
 */
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtinplace.h"

namespace tavrino::rv {

void TRVTableItemInfo::BuildJumps(int& startJumpNo) {
  auto* main = dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData);
  const int first = main ? main->FFirstJumpNo : 0;
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c) {
      TRVTableCellData* cell = GetCell(r, c);
      if (!cell) continue;
      cell->FFirstJumpNo = first;
      auto* editor = InplaceEditorOf(cell);
      if (!editor) {
        cell->BuildJumps(startJumpNo);
        continue;
      }
      // The edited cell's items are in its editor, whose numbers count from its own first number.
      auto& ed = static_cast<TRVTableInplaceRVData&>(*editor->RVData);
      // With startJumpNo 5 and first 100 the editor counts from 105. If it reports 3 jumps,
      // startJumpNo becomes 105 + 3 - 100 = 8, without the first number again, as the next cell
      // expects it.
      ed.FFirstJumpNo = startJumpNo + first;
      startJumpNo = ed.FFirstJumpNo + ed.ReallyBuildJumpsInfo() - first;
    }
}

namespace {

// The next item of a cell's document after itemNo (none: -1, from the start or the end) that takes the
// focus, itself or through an item inside it.
int NextFocusedItem(TCustomRVFormattedData& d, int itemNo, bool goForward, TCustomRVData*& topLevelRVData,
                    int& topLevelItemNo) {
  TRVStyle* style = d.GetRVStyle();
  auto takesFocus = [&](int i) { return d.GetItem(i)->GetBoolValueEx(rvbpAllowsFocus, style); };
  // A number left over from a longer document is past the end now, so the search starts afresh.
  if (itemNo >= d.ItemCount()) itemNo = -1;
  int i = itemNo < 0 ? (goForward ? 0 : d.ItemCount() - 1) : itemNo;
  // An item that took the focus itself is left; one that holds it inside is asked again.
  if (itemNo >= 0 && takesFocus(itemNo)) i += goForward ? 1 : -1;
  for (; i >= 0 && i < d.ItemCount(); i += goForward ? 1 : -1) {
    if (d.IsInvisibleItem(i)) continue;
    if (takesFocus(i)) {
      topLevelRVData = &d;
      topLevelItemNo = i;
      return i;
    }
    // An item that doesn't take the focus itself may hold one that does. The nested call then
    // fills in the top-level pair, and this document remembers the outer item.
    if (d.GetItem(i)->MoveFocus(goForward, topLevelRVData, topLevelItemNo)) return i;
  }
  return -1;
}

}  // namespace

bool TRVTableItemInfo::MoveFocus(bool goForward, TCustomRVData*& topLevelRVData, int& topLevelItemNo) {
  if (FRows->Empty()) return false;
  // The remembered position may be unset, outside the present grid or covered by a merged cell.
  // The walk then begins at the first or last cell.
  if (FocusedCellRow < 0 || FocusedCellCol < 0 || FocusedCellRow >= RowCount() || FocusedCellCol >= ColCount() ||
      !GetCell(FocusedCellRow, FocusedCellCol)) {
    FocusedCellRow = FocusedCellCol = -1;
    if (goForward) {
      FocusedCellRow = FocusedCellCol = 0;
    } else {
      // The bottom right position may be covered by a merged cell, so its main cell is asked for.
      FRows->GetMainCell(RowCount() - 1, ColCount() - 1, FocusedCellRow, FocusedCellCol);
    }
  }
  for (;;) {
    TRVTableCellData* cell = GetCell(FocusedCellRow, FocusedCellCol);
    auto* d = dynamic_cast<TCustomRVFormattedData*>(cell ? cell->GetRVData() : nullptr);
    if (d) {
      // A cell with nothing more to focus is left with -1, so a later visit searches it from its
      // start or end again.
      d->FocusedItemNo = NextFocusedItem(*d, d->FocusedItemNo, goForward, topLevelRVData, topLevelItemNo);
      if (d->FocusedItemNo >= 0) return true;
    }
    int nr = -1, nc = -1;
    if (!GetCellTo(FocusedCellRow, FocusedCellCol, goForward ? rvcdNext : rvcdPrev, nr, nc, true)) {
      // Past the last cell the position is forgotten, and the next call enters the table anew from
      // either side.
      FocusedCellRow = FocusedCellCol = -1;
      return false;
    }
    FocusedCellRow = nr;
    FocusedCellCol = nc;
  }
}

void TRVTableItemInfo::ClearFocus() {
  if (FocusedCellRow >= 0 && FocusedCellCol >= 0 && FocusedCellRow < RowCount() && FocusedCellCol < ColCount())
    if (TRVTableCellData* cell = GetCell(FocusedCellRow, FocusedCellCol))
      if (auto* d = dynamic_cast<TCustomRVFormattedData*>(cell->GetRVData())) {
        if (d->FocusedItemNo >= 0 && d->FocusedItemNo < d->ItemCount()) d->GetItem(d->FocusedItemNo)->ClearFocus();
        d->FocusedItemNo = -1;
      }
  FocusedCellRow = FocusedCellCol = -1;
}

bool TRVTableItemInfo::GetCellWhichOwnsControl(const QObject* control, int& row, int& col, int& itemNo) const {
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* cell = GetCell(r, c))
        if (const int i = cell->GetRVData()->FindControlItemNo(control); i >= 0) {
          row = r;
          col = c;
          itemNo = i;
          return true;
        }
  return false;
}

bool TRVTableItemInfo::OwnsControl(const QObject* control) const {
  int row = -1, col = -1, itemNo = -1;
  return control && GetCellWhichOwnsControl(control, row, col, itemNo);
}

bool TRVTableItemInfo::AdjustFocusToControl(const QObject* control, TCustomRVData*& topLevelRVData,
                                            int& topLevelItemNo) {
  int row = -1, col = -1, itemNo = -1;
  if (!control || !GetCellWhichOwnsControl(control, row, col, itemNo)) return false;
  // The old cell's item must let go before the position is overwritten, since ClearFocus finds it
  // through that position.
  if (row != FocusedCellRow || col != FocusedCellCol) ClearFocus();
  FocusedCellRow = row;
  FocusedCellCol = col;
  TCustomRVData* d = GetCell(row, col)->GetRVData();
  if (auto* formatted = dynamic_cast<TCustomRVFormattedData*>(d)) {
    formatted->LeaveFocusedItem(itemNo);
    formatted->FocusedItemNo = itemNo;
  }
  TCustomRVItemInfo* item = d->GetItem(itemNo);
  item->AdjustFocusToControl(control, topLevelRVData, topLevelItemNo);
  // An item that holds the control directly is itself the top-level one, whatever the call above
  // reported.
  if (item->GetBoolValue(rvbpImmediateControlOwner)) {
    topLevelRVData = d;
    topLevelItemNo = itemNo;
  }
  return true;
}

}  // namespace tavrino::rv
