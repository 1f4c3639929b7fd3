/*
 * Runs style commands and their undo on closed table cells by lending each cell's items to a
 * hidden editor. The items move into that editor, the command works there on the whole selected
 * content, and the items move back before the next cell is taken. The undo groups this leaves go
 * into one multi-cell record of the surrounding document, where RowList, ColList and CountList run
 * in parallel and CountList tells how many groups of UndoList belong to each cell. Undoing the
 * record lends the cells out again and fills its opposite in the same way.
 */
#include <qscopeguard.h>

#include "richtext/table/rvtable.h"
#include "richtext/table/rvtableundo.h"
#include "richtext/table/rvtinplace.h"

namespace tavrino::rv {

namespace {

// Runs op over the whole content of the cell inside the hidden editor, the content going back into the cell
// afterwards (also on an error). The groups op recorded into the editor's list (undo, or redo when
// fromRedo) move to target in order, or are dropped without one; returns their number.
int RunOnCell(TCustomDaruZadeEdit& temp, TRVTableCellData& cell, const std::function<void()>& op, bool fromRedo,
              TRVUndoList* target) {
  TRVEditRVData& data = temp.EditData();
  data.Clear();
  auto* place = dynamic_cast<TRVTableTemporalEditorData*>(&data);
  if (place) place->Cell = &cell;
  data.DrainFrom(&cell);
  // Set up before Format and op, so that a failure in either still returns the items; otherwise
  // they would be lost with the hidden editor's content.
  const auto back = qScopeGuard([&] {
    cell.DrainFrom(&data);
    if (place) place->Cell = nullptr;
  });
  temp.Format();
  data.SelectAll();
  {
    // The flag comes off even when op throws, because the same editor serves the next cell, whose
    // Format must run.
    data.State |= rvstSkipFormatting;
    const auto formatting = qScopeGuard([&] { data.State &= ~TRVStates(rvstSkipFormatting); });
    op();
  }
  TRVUndoList& list = fromRedo ? *data.RedoList : *data.UndoList;
  // Taken before the loop below empties the list; callers store this number as the cell's entry in
  // CountList.
  const int count = list.Count();
  if (target)
    while (!list.Empty()) target->AddInfos(list.Extract(0));
  else
    list.Clear();
  return count;
}

}  // namespace

// Adds a record without cells to whichever list GetUndoList returns. Null means there is no edit
// data, no list or a negative item number, and callers then go on without recording. The list owns
// the record, and the returned pointer serves only to fill it.
TRVUndoMultiCellsModify* AddMultiCellsModify(TCustomRVData* rvData, int itemNo, bool isRedo) {
  auto* data = dynamic_cast<TRVEditRVData*>(rvData);
  TRVUndoList* list = data ? data->GetUndoList() : nullptr;
  if (!list || itemNo < 0) return nullptr;
  auto ui = std::make_unique<TRVUndoMultiCellsModify>();
  ui->Action = rvuModifyItem;
  ui->ItemNo = itemNo;
  ui->IsRedo = isRedo;
  ui->UndoList = std::make_unique<TRVUndoList>(list->FRVData);
  return list->Add(std::move(ui));
}

// Runs a change on this table when it lies in a closed cell of another table. The cell's content
// is lent to a hidden editor, so this table is inside an edit document while change runs. The
// result tells whether change ran, not whether it altered anything. With C in a cell of B and B in
// a closed cell of A, the call climbs from C to A, then lends B's content first and C's second.
bool TRVTableItemInfo::ChangeInHolderCell(const std::function<void()>& change) {
  auto* cell = dynamic_cast<TRVTableCellData*>(FRows->FMainRVData);
  if (!cell || !(FState & rvtsInserted) || !IsUndoEnabled()) return false;
  TRVTableItemInfo* holder = cell->GetTable();
  int row = -1, col = -1;
  if (!holder || !(holder->FState & rvtsInserted) || !holder->GetCellPosition(cell, row, col)) return false;
  bool done = false;
  const auto inHolder = [&] {
    // Made inside the lambda because it needs the holder to be in an edit document already, which
    // for a nested holder is true only once its own content has been lent.
    std::unique_ptr<TCustomDaruZadeEdit> temp = holder->CreateTemporalEditor();
    const int itemNo = holder->GetItemNoForUndo();
    if (!temp || itemNo < 0) return;
    auto* data = static_cast<TRVEditRVData*>(holder->FRows->FMainRVData);
    // The cell's layout left with its content: the holder is laid out again as after any change of its items.
    const int holderNo = holder->GetMyItemNo();
    // A document that has no layout yet gets none here, so BeginModify and EndModify are both left
    // out.
    const bool relayout = !data->NotFormatted();
    const int modifyData = relayout ? holder->BeginModify(holderNo) : 0;
    TRVUndoList groups(data->UndoList->FRVData);
    {
      // Marks the cell and the holder as changed even if change throws, and does so ahead of
      // EndModify, which lays the holder out again.
      const auto changed = qScopeGuard([&] {
        holder->CellChanged(cell);
        holder->Changed();
      });
      RunOnCell(*temp, *cell, change, false, &groups);
    }
    if (relayout) holder->EndModify(holderNo, modifyData);
    done = true;
    if (groups.Empty()) return;
    data->BeginUndoSequence(rvutModifyItem, true);
    if (TRVUndoMultiCellsModify* record = AddMultiCellsModify(data, itemNo, false)) {
      record->RowList.push_back(row);
      record->ColList.push_back(col);
      // One cell, so its count covers every group about to be moved into the record.
      record->CountList.push_back(groups.Count());
      while (!groups.Empty()) record->UndoList->AddInfos(groups.Extract(0));
    }
  };
  // A holder in a closed cell itself goes through its own holder first.
  if (holder->IsInEditor())
    inHolder();
  else
    holder->ChangeInHolderCell(inHolder);
  return done;
}

// Keeps the item's minimum width in OldW for RequiresFullReformat2. With a document width of 500,
// an item of 450 gives false here; if it then measures 520, the second method returns true, since
// the width differs from OldW and exceeds 500.
bool TRVUndoMultiCellsModify::RequiresFullReformat1(TCustomRVFormattedData* rvData) {
  if (ItemNo >= rvData->ItemCount()) return false;
  OldW = rvData->CalculateMinItemWidthPlusEx(ItemNo);
  return OldW >= rvData->DocumentWidth;
}

bool TRVUndoMultiCellsModify::RequiresFullReformat2(TCustomRVFormattedData* rvData) {
  if (ItemNo >= rvData->ItemCount()) return false;
  const int w = rvData->CalculateMinItemWidthPlusEx(ItemNo);
  return w != OldW && w > rvData->DocumentWidth;
}

// Takes the cells from the front of the lists, each with its own share of groups. With counts 2
// and 1, the first cell gets two groups of UndoList and the second gets the third. The record is
// used up on the way, and what is needed to go back is in the opposite.
void TRVUndoMultiCellsModify::Undo(TDaruZadeRVData* rvData) {
  TRVTableItemInfo& table = UndoTable(rvData, ItemNo);
  TRVUndoMultiCellsModify* opposite = AddMultiCellsModify(rvData, ItemNo, !IsRedo);
  std::unique_ptr<TCustomDaruZadeEdit> temp = table.CreateTemporalEditor();
  if (!temp) RaiseRVError(TRVError::Undo);
  while (UndoList && !UndoList->Empty() && !RowList.empty()) {
    TRVTableCellData* cell = table.GetCell(RowList.front(), ColList.front());
    if (!cell) RaiseRVError(TRVError::Undo);
    const int count = std::min(CountList.front(), UndoList->Count());
    // Undoing inside the hidden editor leaves the reverse groups in its redo list, hence fromRedo;
    // they move to the opposite, or are dropped when there is none.
    const int redone = RunOnCell(
        *temp, *cell,
        [&] {
          TRVUndoList& own = *temp->EditData().UndoList;
          for (int i = 0; i < count; ++i) own.AddInfos(UndoList->Extract(0));
          temp->Undo();
        },
        true, opposite ? opposite->UndoList.get() : nullptr);
    if (opposite) {
      opposite->RowList.push_back(RowList.front());
      opposite->ColList.push_back(ColList.front());
      opposite->CountList.push_back(redone);
    }
    // The front entries go together with the groups already extracted, which keeps all four lists
    // in step for the next round.
    RowList.erase(RowList.begin());
    ColList.erase(ColList.begin());
    CountList.erase(CountList.begin());
  }
  table.Changed();
}

// Gives null when the table's main data is not an edit document with an editor, as for a table in
// a closed cell. A result that is not null therefore also proves the static casts of FMainRVData
// made by the callers.
std::unique_ptr<TCustomDaruZadeEdit> TRVTableItemInfo::CreateTemporalEditor() {
  auto* data = dynamic_cast<TRVEditRVData*>(FRows->FMainRVData);
  TCustomDaruZadeEdit* main = data ? data->Editor() : nullptr;
  if (!main) return nullptr;
  auto temp = std::make_unique<TRVTableTemporalEditor>(main);
  // Nobody sees this editor: hidden text is laid out as shown, so that a command takes the cell's whole
  // content and a cell of hidden text alone gets no empty line added for the keys.
  temp->Options = main->Options | rvoShowHiddenText;
  temp->EditorOptions = main->EditorOptions;
  temp->SetStyle(main->Style());
  temp->SetCanvas(main->Canvas());
  temp->UseStyleTemplates = main->UseStyleTemplates;
  temp->EditData().State |= rvstSkipFormatting;
  temp->SetBiDiMode(main->BiDiMode());
  temp->EditData().State &= ~TRVStates(rvstSkipFormatting);
  // Only whether undo is on follows the main editor, not its number: a limit of 10 becomes -1
  // here, and 0 stays 0.
  temp->SetUndoLimit(main->UndoLimit() != 0 ? -1 : 0);
  return temp;
}

void TRVTableItemInfo::ApplyStyleConversionToSubRVDatas(int userData, bool selectedOnly, int convType) {
  ApplyToCells(convType, userData, selectedOnly);
}

// With selectedOnly the method brackets the work itself with BeginModify and an undo group;
// without it, all cells are visited and that bracket is left to the caller. Conversion types
// outside the two kinds below do nothing.
void TRVTableItemInfo::ApplyToCells(int convType, int userData, bool selectedOnly) {
  if (!(FOptions & rvtoEditing)) return;
  const bool paraKind = convType == rvscParaStyle || convType == rvscParaStyleConversion ||
                        convType == rvscParaStyleTemplateReset || convType == rvscParaStyleTemplateNoReset;
  const bool textKind = convType == rvscTextStyle || convType == rvscTextStyleConversion ||
                        convType == rvscTextStyleTemplateReset || convType == rvscTextStyleTemplateNoReset;
  if (!paraKind && !textKind) return;
  int top = 0, left = 0, cs = 0, rs = 0;
  const int itemNo = GetMyItemNo();
  int modifyData = 0;
  if (selectedOnly) {
    if (!GetNormalizedSelectionBounds(false, top, left, cs, rs) || !CanChange()) return;
    modifyData = BeginModify(itemNo);
    BeginUndoGroupMode();
  }
  // Closes what was opened above on each way out, including the return for a missing editor.
  // EndModify is skipped when no cell was processed and the table is not marked as modified.
  const auto end = qScopeGuard([&] {
    if (!selectedOnly) return;
    if (FState & rvtsModified) EndModify(itemNo, modifyData);
    EndUndoGroupMode();
    DocChanged();
  });
  std::unique_ptr<TCustomDaruZadeEdit> temp = CreateTemporalEditor();
  if (!temp) return;
  // Added with the first cell that records a change: cells that all had the style (or that the application
  // keeps) leave no step that undoes nothing, as the main text records none.
  TRVUndoMultiCellsModify* record = nullptr;
  auto* mainData = static_cast<TRVEditRVData*>(FRows->FMainRVData);
  if (TCustomDaruZadeEdit* main = mainData->Editor()) {
    // The conversion runs in the hidden editor, so it needs the main editor's current conversion
    // and handler there.
    temp->FCurStyleConversion = main->FCurStyleConversion;
    if (convType == rvscParaStyleConversion) temp->OnParaStyleConversion = main->OnParaStyleConversion;
    if (convType == rvscTextStyleConversion) temp->OnStyleConversion = main->OnStyleConversion;
  }
  TRVEditRVData& tempData = temp->EditData();
  TRVUndoList cellGroups(mainData->UndoList->FRVData);
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c) {
      TRVTableCellData* cell = GetCell(r, c);
      if (!cell || (selectedOnly && !IsCellSelected(r, c))) continue;
      bool allow = true;
      // lifetime: asked mid-edit: freeing the editor here is the caller's error by Qt's convention (deleteLater)
      if (OnCellEditing) OnCellEditing(this, r, c, true, allow);
      if (!allow) continue;
      const int groups = RunOnCell(
          *temp, *cell,
          [&] {
            if (paraKind) {
              tempData.BeginUndoSequence(rvutPara, true);
              tempData.ApplyParaStyle(userData, TRVEStyleConversionType(convType), true, true);
              tempData.EndUndoSequence();
            } else {
              tempData.ApplyStyleConversion_(userData, TRVEStyleConversionType(convType), true);
            }
          },
          false, &cellGroups);
      // If cell (0,0) records one group, (0,1) none and (1,0) two, the record is made at (0,0) and
      // ends with rows 0, 1, columns 0, 0 and counts 1, 2.
      if (groups > 0 && !record) record = AddMultiCellsModify(FRows->FMainRVData, GetItemNoForUndo(), false);
      if (record && groups > 0) {
        while (!cellGroups.Empty()) record->UndoList->AddInfos(cellGroups.Extract(0));
        record->RowList.push_back(r);
        record->ColList.push_back(c);
        record->CountList.push_back(groups);
      }
      // Without a record the groups are still here, and they must not be counted in with the next
      // cell's.
      cellGroups.Clear();
      Changed();
    }
  if (textKind) LaterSetBackLiveSpelling();
}

}  // namespace tavrino::rv
