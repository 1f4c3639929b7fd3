#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <qscopeguard.h>

#include <exception>
#include <utility>

#include "richtext/document/rvlayout.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtableundo.h"
#include "richtext/table/rvtinplace.h"
#include "richtext/viewer/rvctrldata.h"
#include "richtext/viewer/rvmessages.h"
#include "richtext/viewer/rvscroll.h"
#include "richtext/viewer/rvthread.h"

namespace tavrino::rv {

namespace {

TRVTableInplaceEdit* InplaceOf(const TRVTableItemInfo& table) {
  return static_cast<TRVTableInplaceEdit*>(table.FInplaceEditor);
}

int MinWidthPlus(TRVTableInplaceEdit& editor) {
  TRVEditRVData& data = editor.EditData();
  return data.ItemCount() > 0 ? data.CalculateMinDocWidthPlus(0, nullptr, data.GetCanvas()) : 0;
}

// The table's layout now holds the cell editor's content as it is.
void NoteInplaceLayout(TRVTableItemInfo& table, TRVTableCellData& cell) {
  table.FInplaceLayouts = table.CellsFormatted;
  table.FInplaceCellHeight = cell.GetCellHeight();
  table.FInplaceCellMinWidth = cell.GetMinWidth(nullptr, nullptr);
}

// The cell editor over its cell, below the cell's vertical offset; a middle or bottom offset follows the
// editor's formatted document height.
void PlaceInplaceOnCell(TRVTableItemInfo& table, TCustomRVFormattedData& data, TRVTableCellData& cell) {
  data.GetItemClientCoords(table.GetMyItemNo(), table.MyLeft, table.MyTop);
  const int extra = cell.GetExtraVOffs();
  table.SetInplaceBounds(table.MyLeft + cell.Left(), table.MyTop + cell.Top() + extra, cell.Width(),
                         cell.Height() - extra);
}

// Sets a state flag of a document for the scope; a flag set before stays.
class TStateScope {
 public:
  TStateScope(TCustomRVData* data, TRVStates flag) : FData(data), FFlag(flag), FHad(data && (data->State & flag)) {
    if (FData) FData->State |= flag;
  }
  ~TStateScope() {
    if (FData && !FHad) FData->State &= ~FFlag;
  }

 private:
  TCustomRVData* FData;
  TRVStates FFlag;
  bool FHad;
};

// Moves the items of a cell into its editor or back. Each item tells the item handler; it moves whatever the
// handler answers (stopping half-way would leave items in both documents), and an error the handler raised is
// reported: no caller waits for a cell that opens or closes.
void DrainTold(TCustomRVData& to, TCustomRVData* from, TCustomDaruZadeEdit* reporter) {
  TRVUndoFreeErrors heldErrors(true);
  to.DrainFrom(from);
  try {
    heldErrors.Rethrow();
  } catch (const std::exception& e) {
    if (reporter) reporter->ReportHandlerError(e);
  }
}

}  // namespace

TCustomDaruZadeEdit* TRVTableItemInfo::GetEditedCell(int& row, int& col) const {
  TRVTableInplaceEdit* editor = InplaceOf(*this);
  row = editor ? editor->FRow : -1;
  col = editor ? editor->FCol : -1;
  return editor;
}

TCustomDaruZadeEdit* TRVTableItemInfo::InplaceEditorOf(const TRVTableCellData* cell) const {
  TRVTableInplaceEdit* editor = InplaceOf(*this);
  return editor && editor->FCell == cell ? editor : nullptr;
}

bool TRVTableItemInfo::OwnsInplaceEditor(const QObject* editor) const { return editor && editor == FInplaceEditor; }

void TRVTableItemInfo::CreateInplace(int itemNo, int row, int col, bool buildJumps, bool caretAtStart,
                                     bool caretAtEnd, bool setTime, bool unquestioning) {
  auto* data = dynamic_cast<TRVEditRVData*>(FRows->FMainRVData);
  // Nobody sees or types into the hidden editor that changes a cell's content for the table holding it.
  if (!(FState & rvtsInserted) || !data || dynamic_cast<TRVTableTemporalEditorData*>(data)) return;
  TRVTableCellData* cell = row >= 0 && col >= 0 && row < RowCount() && col < ColCount() ? GetCell(row, col) : nullptr;
  if (!cell) return;
  if (!unquestioning && OnCellEditing) {
    bool allow = true;
    // lifetime: asked mid-edit: freeing the editor here is the caller's error by Qt's convention (deleteLater)
    OnCellEditing(this, row, col, false, allow);
    if (!allow) return;
  }
  TStateScope creating(data->GetAbsoluteRootData(), rvstCreatingInplace);
  if (itemNo < 0) itemNo = GetMyItemNo();
  // Opening the cell is one selection change for the control, whatever the closing, the deselecting and the
  // caret placed in the new editor tell on the way.
  TRVSelectNewsHold news(data);
  CloseInplace(true);
  DeselectPartial();
  // Cells selected in another table lose their highlight with the document's memory of them.
  if (data->FPartialSelectedItem && data->FPartialSelectedItem != this) data->FPartialSelectedItem->DeselectPartial();
  data->FPartialSelectedItem = nullptr;
  // The selection moves behind the table without scrolling: the cell being opened is where the user looks.
  data->RestoreSelBounds(itemNo, itemNo, 1, 1);
  data->ClampSelectionOffsets();
  data->DoOnSelection(false);
  TCustomDaruZadeEdit* main = data->Editor();
  if (!main) {
    news.Announce();
    return;
  }
  buildJumps = buildJumps || main->GetReadOnly();
  {
    TRVMinWidthTrust trust(this);
    FMinWidthPlus = data->CalculateMinItemWidthPlusEx(itemNo);
  }

  auto* editor = new TRVTableInplaceEdit(main->viewport());
  FInplaceEditor = editor;
  editor->OnChangeEx = [this](TRVTableInplaceEdit*, bool clearRedo) { InplaceChanged(clearRedo); };
  editor->OnCaretGetOut = [editor](TCustomDaruZadeEdit*, TRVGetOutDirection direction) {
    static constexpr int arrows[] = {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down};
    if (editor->KeyShift() & Qt::ShiftModifier) {
      if (direction <= rvdDown) editor->PostLeaveForCellSelection(arrows[direction]);
    } else {
      editor->PostMoveTo(TRVCellDirection(direction));
    }
  };
  editor->EditData().State |= rvstSkipFormatting;
  editor->SetBiDiMode(main->BiDiMode());
  editor->EditData().State &= ~TRVStates(rvstSkipFormatting);
  editor->UseStyleTemplates = main->UseStyleTemplates;
  editor->Cursor = main->Cursor;
  editor->Delimiters = main->Delimiters;
  editor->AssignEvents(*main);
  editor->RVFTextStylesReadMode = main->RVFTextStylesReadMode;
  editor->RVFParaStylesReadMode = main->RVFParaStylesReadMode;
  // The program knows the outer control: the cell editor's mouse reaches it as that control's, at its
  // coordinates, with the number of the item that holds the table there.
  auto upDown = [this, editor, main](TRVEventType event) {
    return [this, editor, main, event](TCustomDaruZade*, Qt::MouseButton button, Qt::KeyboardModifiers shift, int,
                                       int x, int y) {
      const QPoint p = editor->MapToControl(main, QPoint(x, y));
      QCoreApplication::postEvent(
          main, new TRVMouseUpDownMessageData(event, button, p.x(), p.y(), GetTopLevelItemNo(), shift));
    };
  };
  editor->OnRVMouseDown = upDown(rvetRVMouseDown);
  editor->OnRVMouseUp = upDown(rvetRVMouseUp);
  editor->OnMouseMove = [editor, main](TCustomDaruZade*, Qt::KeyboardModifiers shift, int x, int y) {
    const QPoint p = editor->MapToControl(main, QPoint(x, y));
    if (main->OnMouseMove) main->OnMouseMove(main, shift, p.x(), p.y());
  };
  editor->OnDragOver = [editor, main](TCustomDaruZade*, QObject* source, int x, int y, bool& accept) {
    const QPoint p = editor->MapToControl(main, QPoint(x, y));
    if (main->OnDragOver) main->OnDragOver(main, source, p.x(), p.y(), accept);
  };
  // A drop on the editor is posted to the root control by the editor itself.
  editor->EditorOptions = main->EditorOptions | rvoWantTabs;
  // A paste or a drop in the cell accepts what the program lets the main editor accept, and aligns its pictures
  // the same.
  editor->AcceptPasteFormats = main->AcceptPasteFormats;
  editor->AcceptDragDropFormats = main->AcceptDragDropFormats;
  editor->DefaultPictureVAlign = main->DefaultPictureVAlign;
  editor->CustomCaretInterval = main->CustomCaretInterval;
  editor->SetUndoLimit(main->UndoLimit() != 0 ? -1 : 0);
  editor->SetParentRVData(data);
  // Tied to its cell first, the editor's document registers the cell's list markers in the document's list:
  // numbering goes on while the cell is edited.
  editor->SetCell(row, col, this, ToPixX(FCellHPadding), ToPixY(FCellVPadding));
  // The word thread may be reading the cell: it waits while the items move into the editor.
  TRVWordEnumThread* spelling = main->WordEnumThread();
  if (spelling) spelling->Stop(false, true);
  DrainTold(editor->EditData(), cell, main);
  if (spelling) main->ContinueLiveSpelling();
  editor->Options &= ~TRVOptions(rvoClientTextWidth);
  RefreshInplaceBackground(cell);

  PlaceInplaceOnCell(*this, *data, *cell);
  editor->Format();
  PlaceInplaceOnCell(*this, *data, *cell);
  if (editor->viewport()->height() < editor->EditData().DocumentHeight &&
      editor->EditData().GetRealRotation(true) == rvrotNone)
    editor->SetNormalScrolling(true);
  editor->FClickTime = setTime ? LastMousePressTime() : 0;
  if (buildJumps) editor->EditData().BuildJumpsInfo(true);
  editor->show();
  data->AssignChosenRVData(cell, this);
  ChosenCellRow = row;
  ChosenCellCol = col;
  FInplaceMinWidthPlus = MinWidthPlus(*editor);
  // The editor took the cell's own size: the table is laid out for it already.
  editor->Resized();
  NoteInplaceLayout(*this, *cell);
  TRVEditRVData& ed = editor->EditData();
  if (ed.ItemCount() > 0 && (caretAtEnd || caretAtStart)) {
    const int last = ed.ItemCount() - 1;
    if (caretAtEnd)
      ed.SetSelectionBounds(last, ed.GetOffsAfterItem(last), last, ed.GetOffsAfterItem(last));
    else
      ed.SetSelectionBounds(0, ed.GetOffsBeforeItem(0), 0, ed.GetOffsBeforeItem(0));
    editor->CurTextStyleChange();
    editor->CurParaStyleChange();
  }
  if (main->hasFocus()) {
    TStateScope noKill(data->GetAbsoluteRootData(), rvstNoKillFocusEvents);
    editor->setFocus();
  }
  // Links being followed (Ctrl held): the cell's links now live in the editor and are numbered there anew.
  if (data->GetAbsoluteRootData()->GetFlags() & rvflUseJumps) data->BuildJumpsInfo(true);
  editor->RestartCaretBlink();
  news.Announce();
}

void TRVTableItemInfo::CloseInplace(bool keepChosen) {
  TRVTableInplaceEdit* editor = InplaceOf(*this);
  if (!editor || editor->FBeingDestroyed) return;
  auto* data = dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData);
  if (keepChosen) {
    if (data) data->UnassignChosenRVData(editor->FCell);
  } else {
    editor->SetClearingState();
  }
  // Unassigning the cell may have closed the editor already.
  editor = InplaceOf(*this);
  if (!editor || editor->FBeingDestroyed) return;
  auto* edit = dynamic_cast<TRVEditRVData*>(data);
  const int upDownX = edit ? edit->FUpDownMovingX : 0;
  delete editor;
  if (edit) edit->FUpDownMovingX = upDownX;
  FInplaceEditor = nullptr;
}

void TRVTableItemInfo::InplaceDeleted(bool clearing) {
  TRVTableInplaceEdit* editor = InplaceOf(*this);
  if (!editor) return;
  auto* data = dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData);
  TCustomRVData* root = data ? data->GetAbsoluteRootData() : nullptr;
  const bool quiet = clearing || !data || (root && (root->State & rvstClearing));
  MergeInplaceUndo(true);
  TRVTableCellData* cell = editor->FCell;
  const int row = editor->FRow, col = editor->FCol;
  int startNo = -1, endNo = -1, startOffs = 0, endOffs = 0;
  TRVEditRVData& ed = editor->EditData();
  if (!ed.NotFormatted()) ed.GetSelectionBounds(startNo, startOffs, endNo, endOffs, false);
  // No layout since the editor's last report and the same minimal width: the columns stay as they are, and
  // the cell alone is laid out again when its height stays too.
  bool cellOnly = !quiet && cell && FInplaceLayouts == CellsFormatted && !(FState & rvtsModified) &&
                  !editor->InplaceData().resized && cell->GetMinWidth(nullptr, nullptr) == FInplaceCellMinWidth;
  FInplaceLayouts = -1;
  FInplaceEditor = nullptr;
  // The word thread may be reading the editor: it waits while the items go back into the cell.
  auto* mainEdit = dynamic_cast<TRVEditRVData*>(data);
  TCustomDaruZadeEdit* mainEditor = mainEdit ? mainEdit->Editor() : nullptr;
  TRVWordEnumThread* spelling = mainEditor ? mainEditor->WordEnumThread() : nullptr;
  if (spelling) spelling->Stop(false, true);
  if (cell) {
    cell->FMinWidthStamp = 0;
    if (quiet) {
      TStateScope clearingCell(cell, rvstClearing);
      DrainTold(*cell, &ed, mainEditor);
    } else {
      DrainTold(*cell, &ed, mainEditor);
    }
  }
  if (spelling && !quiet) mainEditor->ContinueLiveSpelling();
  if (cellOnly) {
    const int itemNo = GetMyItemNo();
    cellOnly = itemNo >= 0 && data->GetItemClientCoords(itemNo, MyClientLeft, MyClientTop);
    if (cellOnly) {
      TStateScope part(root, rvstFormattingPart);
      cell->Format(true);
      cellOnly = cell->GetCellHeight() == FInplaceCellHeight;
    }
  }
  if (!quiet) {
    const int itemNo = GetMyItemNo();
    auto* edit = dynamic_cast<TRVEditRVData*>(data);
    // Otherwise the cell is laid out again with what it reaches; the other cells keep their measures.
    if (!cellOnly && cell) {
      CellChanged(cell);
    } else if (!cellOnly) {
      Changed();
      Fmt->FWidth = 0;
    }
    if (!cellOnly && edit && itemNo >= 0) {
      int s = -1, e = -1, so = 0, eo = 0;
      edit->StoreSelBounds(s, e, so, eo, false);
      // The table's width as the document was last laid out with it: a wider one widens the document.
      TStateScope part(root, rvstFormattingPart);
      TRVMinWidthTrust trust(this);
      edit->EndItemModifyEx(itemNo, FMinWidthPlus, s, so, e, eo);
    }
    if (cell && startNo >= 0 && startNo < cell->ItemCount() && endNo < cell->ItemCount() && cell->DrawItems && cell->DrawItems->Count() > 0)
      cell->SetSelectionBounds(startNo, startOffs, endNo, endOffs);
    // A read-only editor follows its links, as any editor does while they are in use: the cell laid out on its
    // own numbered its links from 0, and each must answer to its place among the root's again.
    if (edit && ((edit->Editor() && edit->Editor()->GetReadOnly()) || (root && (root->GetFlags() & rvflUseJumps))))
      edit->BuildJumpsInfo(true);
    data->Invalidate();
    if (TCustomDaruZadeEdit* rootEditor = edit ? edit->RootEditor() : nullptr) rootEditor->AfterCaretMove();
  }
  if (OnCellEndEdit) OnCellEndEdit(this, row, col, quiet);
}

namespace {

// A record of cell (row, col) of the table at itemNo, holding groups, added to the last group of list.
TRVUndoCellModify* AddCellModify(TRVUndoList& list, int itemNo, int row, int col, bool isRedo,
                                 std::unique_ptr<TRVUndoList> groups) {
  auto record = std::make_unique<TRVUndoCellModify>();
  record->Action = rvuModifyItem;
  record->ItemNo = itemNo;
  record->IsRedo = isRedo;
  record->Row = row;
  record->Col = col;
  record->UndoList = std::move(groups);
  return list.Add(std::move(record));
}

}  // namespace

void TRVTableItemInfo::MergeInplaceUndo(bool) {
  TRVTableInplaceEdit* editor = InplaceOf(*this);
  auto* data = dynamic_cast<TRVEditRVData*>(FRows->FMainRVData);
  if (!editor || !data) return;
  TRVEditRVData& ed = editor->EditData();
  const int itemNo = GetItemNoForUndo();
  for (const bool redo : {false, true}) {
    std::unique_ptr<TRVUndoList>& own = redo ? ed.RedoList : ed.UndoList;
    TRVUndoList& target = redo ? *data->RedoList : *data->UndoList;
    if (own->Empty()) {
      target.PopIfEmpty();
      continue;
    }
    auto fresh = std::make_unique<TRVUndoList>(own->FRVData);
    fresh->Limit = own->Limit;
    if (itemNo < 0 || !target.BeginItem(rvutModifyItem, QString(), itemNo, data->GetOffsAfterItem(itemNo))) {
      own = std::move(fresh);
      continue;
    }
    std::unique_ptr<TRVUndoList> groups = std::exchange(own, std::move(fresh));
    TRVUndoCellModify* record = AddCellModify(target, itemNo, editor->FRow, editor->FCol, redo, std::move(groups));
    record->CaretItemNo = ed.GetCurItemNo();
    record->CaretOffs = ed.GetOffsetInCurItem();
    // Performed, the step opens the cell again and its editor puts the cell's caret back; until then the
    // document's caret waits behind the table, where opening a cell puts it, and the view stays on the table.
    if (TRVUndoInfos* group = target.Last()) {
      group->CaretItemNo = itemNo;
      group->CaretOffs = data->GetOffsAfterItem(itemNo);
    }
  }
}

void TRVTableItemInfo::InplaceChanged(bool clearRedo) {
  TRVTableInplaceEdit* editor = InplaceOf(*this);
  auto* data = dynamic_cast<TRVEditRVData*>(FRows->FMainRVData);
  // A cell that keeps its size but needs another minimal width moves the columns all the same.
  if (editor && data && !(FState & rvtsInplaceIsReformatting) &&
      (editor->Resized() || (editor->FCell && editor->FCell->GetMinWidth(nullptr, nullptr) != FInplaceCellMinWidth))) {
    // The edited cell is laid out again with the rows it reaches; the other cells keep their measures.
    CellChanged(editor->FCell);
    TRVMinWidthTrust trust(this);
    FState |= rvtsInplaceIsReformatting;
    const auto end = qScopeGuard([&] {
      if (TRVTableInplaceEdit* e = InplaceOf(*this)) e->Resized();
      FState &= ~TRVTableStates(rvtsInplaceIsReformatting);
    });
    const QRect before = editor->geometry();
    const int itemNo = GetMyItemNo();
    const int minWidth = MinWidthPlus(*editor);
    bool full = false;
    // The editor's own minimal width breaks inside words; the table's keeps the cell's widest word whole, so a
    // word typed or taken out moves the table's alone.
    if (minWidth != FInplaceMinWidthPlus ||
        (editor->FCell && editor->FCell->GetMinWidth(nullptr, nullptr) != FInplaceCellMinWidth)) {
      FInplaceMinWidthPlus = minWidth;
      const int itemMin = data->CalculateMinItemWidthPlusEx(itemNo);
      full = itemMin != FMinWidthPlus &&
             !(data->DocumentWidth >= itemMin && FMinWidthPlus < data->DocumentWidth);
      FMinWidthPlus = itemMin;
    }
    int s = -1, e = -1, so = 0, eo = 0;
    data->StoreSelBounds(s, e, so, eo, false);
    data->ReformatEx(full, true, false, itemNo, false, s, so, e, eo);
    if (TRVTableInplaceEdit* e = InplaceOf(*this); e && e->FCell) {
      // The new layout put the editor on a cell of another width, where its lines broke anew: the rows hold
      // the old breaking, so this layout is no ground for closing by laying out the cell alone.
      if (e->InplaceData().resized)
        FInplaceLayouts = -1;
      else
        NoteInplaceLayout(*this, *e->FCell);
      PlaceInplaceOnCell(*this, *data, *e->FCell);
    }
    if (editor->geometry() != before) data->Invalidate();
  }
  DocChangedEx(clearRedo);
}

void TRVTableItemInfo::SaveInplace() {
  TRVTableInplaceEdit* editor = InplaceOf(*this);
  if (!editor) return;
  TRVEditRVData& ed = editor->EditData();
  FStoredInplace.Stored = true;
  FStoredInplace.Row = editor->FRow;
  FStoredInplace.Col = editor->FCol;
  FStoredInplace.StartNo = FStoredInplace.EndNo = -1;
  if (!ed.NotFormatted())
    ed.GetSelectionBounds(FStoredInplace.StartNo, FStoredInplace.StartOffs, FStoredInplace.EndNo,
                          FStoredInplace.EndOffs, false);
  FStoredInplace.PartialSelected = ed.FPartialSelectedItem;
  CloseInplace(true);
}

void TRVTableItemInfo::RestoreInplace() {
  if (!FStoredInplace.Stored) return;
  // lifetime: OnCellEditing is asked mid-edit: freeing the editor there is the caller's error by Qt's convention
  CreateInplace(-1, FStoredInplace.Row, FStoredInplace.Col, false, true, false, false, true);
  TRVTableInplaceEdit* editor = InplaceOf(*this);
  if (!editor) return;
  TRVEditRVData& ed = editor->EditData();
  const TRVTableInplaceParamStorage& s = FStoredInplace;
  if (s.StartNo >= 0 && s.EndNo >= 0 && s.StartNo < ed.ItemCount() && s.EndNo < ed.ItemCount())
    ed.SetSelectionBounds(s.StartNo, s.StartOffs, s.EndNo, s.EndOffs);
  if (s.PartialSelected && ed.GetItemNo(s.PartialSelected) >= 0) ed.SetPartialSelectedItem(s.PartialSelected);
  editor->viewport()->update();
  FStoredInplace.Stored = false;
}

void TRVTableItemInfo::UpdateStoredInplaceSelection() {
  TRVTableInplaceEdit* editor = InplaceOf(*this);
  if (!editor || !FStoredInplace.Stored || editor->FRow != FStoredInplace.Row || editor->FCol != FStoredInplace.Col)
    return;
  TRVEditRVData& ed = editor->EditData();
  if (!ed.NotFormatted())
    ed.GetSelectionBounds(FStoredInplace.StartNo, FStoredInplace.StartOffs, FStoredInplace.EndNo,
                          FStoredInplace.EndOffs, false);
}

void TRVTableItemInfo::SetInplaceBounds(int left, int top, int width, int height) {
  TRVTableInplaceEdit* editor = InplaceOf(*this);
  if (!editor) return;
  TRVEditRVData& ed = editor->EditData();
  const bool upright = ed.GetRealRotation(true) == rvrotNone;
  if (upright) {
    // A widget taller than this cannot be shown: the editor scrolls its content itself.
    editor->SetNormalScrolling(height > 10000);
    height = std::min(height, 10000);
  }
  // The rectangle is the cell's in the document holding the table; in a turned cell's editor that document
  // is drawn turned, and so is the cell.
  QRect r(left, top, std::max(width, 0), std::max(height, 0));
  editor->FCellRect = r;
  if (editor->FRVData) editor->FRVData->RotateRectFromDocToScreen(r, rvtrbRoot);
  editor->setGeometry(r);
  // Scrolling moves the editor by its tag, as it moves every control over the document.
  SetControlTag(*editor, r.top());
  if (FState & rvtsFormatInplace) {
    ed.DocumentWidth = -1;
    editor->Format();
  }
  if (ed.DocumentHeight > height && upright) editor->SetNormalScrolling(true);
  FState &= ~TRVTableStates(rvtsFormatInplace);
}

void TRVTableItemInfo::FitInplaceToCellWidth(const TRVTableCellData& cell, bool reformatting) {
  TRVTableInplaceEdit* editor = InplaceOf(*this);
  if (!editor || editor->FCell != &cell) return;
  // The editor's own reformatting reports no change of the table's size back to it.
  const bool was = FState & rvtsInplaceIsReformatting;
  FState |= rvtsInplaceIsReformatting;
  const auto restore = qScopeGuard([this, was] {
    if (!was) FState &= ~TRVTableStates(rvtsInplaceIsReformatting);
  });
  if (editor->CellBoxWidth() != cell.Width()) {
    const bool formatted = FState & rvtsFormatInplace;
    // In a turned document the editor's place on the screen is not the cell's in the document.
    const QRect& at = editor->FCellRect;
    if (editor->FRVData && editor->FRVData->GetRealRotation(false) != rvrotNone)
      SetInplaceBounds(at.left(), at.top(), cell.Width(), at.height());
    else
      SetInplaceBounds(editor->x(), editor->y(), cell.Width(), editor->height());
    if (!formatted) editor->Reformat();
  } else if (reformatting) {
    // The document is laid out again in place (new fonts or styles): so is the open cell's content.
    editor->Reformat();
  }
}

void TRVTableItemInfo::RefreshInplaceBackground(const TRVTableCellData* cell) {
  TRVTableInplaceEdit* editor = InplaceOf(*this);
  if (!editor || !editor->FCell || (cell && editor->FCell != cell)) return;
  editor->Color = GetCellColor(editor->FCell);
  editor->FTransparent = CellHasNoColor(editor->FCell);
  editor->viewport()->update();
}

void TRVTableItemInfo::ApplyPaddingsToInplace() {
  TRVTableInplaceEdit* editor = InplaceOf(*this);
  if (!editor) return;
  editor->SetCellPaddings(ToPixX(FCellHPadding), ToPixY(FCellVPadding));
  FState |= rvtsFormatInplace;
}

void TRVTableItemInfo::ApplyVAlignToInplace() {
  TRVTableInplaceEdit* editor = InplaceOf(*this);
  if (!editor) return;
  editor->UpdateVerticalAlignment();
  FState |= rvtsFormatInplace;
}

void TRVTableItemInfo::EditCellEx(int row, int col, bool unquestioning) {
  if (!(FState & rvtsInserted)) return;
  TCustomRVData* main = FRows->FMainRVData;
  if (!(FState & rvtsEditMode) && !IsInEditor()) {
    if (auto* formatted = dynamic_cast<TCustomRVFormattedData*>(main))
      if (TRVTableCellData* cell = GetCell(row, col)) formatted->AssignChosenRVData(cell, this);
    return;
  }
  if (!unquestioning && !(FOptions & rvtoEditing)) return;
  // A table inside a cell: that cell is edited first, in its own table.
  if (auto* parentCell = dynamic_cast<TRVTableCellData*>(main)) {
    TRVTableItemInfo* parent = parentCell->GetTable();
    int pr = -1, pc = -1;
    if (!parent || !parent->GetCellPosition(parentCell, pr, pc)) throw EDaruZadeError(QStringLiteral("Internal error"));
    parent->EditCellEx(pr, pc, unquestioning);
    main = FRows->FMainRVData;
  }
  if (!dynamic_cast<TRVTableCellData*>(main)) CreateInplace(-1, row, col, false, true, false, false, unquestioning);
}

bool TRVTableItemInfo::EnterItem(int from, int coord) {
  if (FRows->Empty() || !(FOptions & rvtoEditing)) return false;
  int row = 0, col = 0;
  switch (from) {
    case rvedLeft:
      CreateInplace(-1, 0, 0, false, true, false, false, false);
      return true;
    case rvedRight: {
      int mr = 0, mc = 0;
      FRows->GetMainCell(RowCount() - 1, ColCount() - 1, mr, mc);
      CreateInplace(-1, mr, mc, false, false, true, false, false);
      return true;
    }
    default:
      break;
  }
  const int c = GetColAt(coord);
  if (c < 0) return false;
  const bool top = from == rvedTop;
  int mr = 0, mc = 0;
  FRows->GetMainCell(top ? 0 : RowCount() - 1, c, mr, mc);
  row = mr;
  col = mc;
  // lifetime: OnCellEditing is asked mid-edit: freeing the editor there is the caller's error by Qt's convention
  CreateInplace(-1, row, col, false, top, true, false, false);
  int er = -1, ec = -1;
  auto* editor = dynamic_cast<TRVTableInplaceEdit*>(GetEditedCell(er, ec));
  if (editor && er == row && ec == col) {
    TRVEditRVData& ed = editor->EditData();
    // From the edited cell's own left: a merged cell starts in a column left of the one under Coord.
    const int x = coord - Fmt->ColStarts[size_t(col)];
    const int y = top ? 0 : ed.DocumentHeight;
    int drawNo = -1, drawOffs = 0;
    ed.FindDrawItemForSel(x, y, drawNo, drawOffs, false, false, true);
    if (drawNo >= 0) {
      int itemNo = 0, offs = 0;
      ed.DrawItem2Item(drawNo, drawOffs, itemNo, offs);
      ed.SetSelectionBounds(itemNo, offs, itemNo, offs);
    }
  }
  return true;
}

bool TRVTableItemInfo::StartSelecting(int row, int col, bool fromKeyboard) {
  auto* data = dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData);
  if (!data || !(data->GetOptions() & rvoAllowSelection) || (FOptions & rvtoNoCellSelect)) return false;
  TRVTableInplaceEdit* editor = InplaceOf(*this);
  FStoredInplace.Stored = editor != nullptr;
  if (editor) {
    FStoredInplace.Row = editor->FRow;
    FStoredInplace.Col = editor->FCol;
    TRVEditRVData& ed = editor->EditData();
    if (!ed.NotFormatted())
      ed.GetSelectionBounds(FStoredInplace.StartNo, FStoredInplace.StartOffs, FStoredInplace.EndNo,
                            FStoredInplace.EndOffs, false);
    FStoredInplace.PartialSelected = ed.FPartialSelectedItem;
  }
  FSelStartRow = row;
  FSelStartCol = col;
  FSelRowOffs = FSelColOffs = 0;
  if (fromKeyboard)
    FState |= rvtsSelExists;
  else
    FState &= ~TRVTableStates(rvtsSelExists);
  data->SetPartialSelectedItem(this);
  if (!fromKeyboard) {
    // The document's moves come to the table from now on, wherever the press that starts it was.
    int left = 0, top = 0;
    data->SetMouseCapture(this, left, top);
  }
  UpdateCellSelection();
  FMakingSelection = !fromKeyboard;
  return true;
}

void TRVTableItemInfo::FinalizeUndoGroup() {
  // The cell editor's own steps reach here through the cell it edits: they stay its own until the document
  // itself begins a step.
  TRVTableInplaceEdit* editor = InplaceOf(*this);
  if (editor && (editor->EditData().State & rvstFinalizingUndo)) return;
  // A cell open in a table inside this cell first hands its steps to this cell's editor, or they would stay
  // behind when this editor's steps join the document's.
  if (editor) editor->EditData().FinalizeUndoGroup();
  MergeInplaceUndo(false);
}

void TRVTableItemInfo::MovingToUndoList(int itemNo, TCustomRVData* rvData, TRVUndoInfo* containerUndoItem) {
  ClearTemporal();
  if (FBackground && FBackground->HasThumbnail()) {
    if (TRVThumbnailCache* cache = rvData ? rvData->GetThumbnailCache() : nullptr)
      cache->RemoveThumbnail(FBackground.get());
    FBackground->FreeThumbnail();
  }
  // The cells' list markers, numbers and controls leave the document while the cells still find it.
  FRows->CellsMovingToUndoList(0, 0, FRows->Count(), FRows->GetColCount(), containerUndoItem);
  // A cell editor's document the table was deleted in goes before the record does.
  FRows->FMainRVData = nullptr;
  CachedItemNo = -1;
  TRVFullLineItemInfo::MovingToUndoList(itemNo, rvData, containerUndoItem);
}

void TRVTableItemInfo::Hiding() {
  TRVFullLineItemInfo::Hiding();
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* cell = GetCell(r, c))
        if (auto* content = dynamic_cast<TCustomRVFormattedData*>(cell->GetRVData())) content->Hiding();
  ClearTemporal();
}

void TRVTableItemInfo::MovingFromUndoList(int itemNo, TCustomRVData* rvData) {
  if (rvData) FRows->FMainRVData = rvData;
  CachedItemNo = -1;
  FRows->CellsMovingFromUndoList(0, 0, FRows->Count(), FRows->GetColCount());
  TRVFullLineItemInfo::MovingFromUndoList(itemNo, rvData);
}

// ---------------------------------------------------------------------------------------------------------------
// The cell-modify record

namespace {

// Whether the record is one of several the step being performed holds (the list performs its last group).
bool SharesItsStep(const TRVUndoInfo& info) {
  const TRVUndoInfos* group = info.FUndoList ? info.FUndoList->Last() : nullptr;
  if (!group || group->Count() < 2) return false;
  for (int i = 0; i < group->Count(); ++i)
    if ((*group)[i] == &info) return true;
  return false;
}

// Set while a cell editor performs the cell's half of a step that also changed the document: a table inside
// that cell then hands its own half back in the same group, though it stands alone in its cell's step.
int CellHalfDepth = 0;

}  // namespace

void TRVUndoCellModify::Undo(TDaruZadeRVData* rvData) {
  // The document's own step ends by putting its caret, which would close a cell editor opened here: the
  // groups wait in a list of their own until that step is over, then the editor opens on the cell and takes
  // them.
  auto* data = dynamic_cast<TRVEditRVData*>(rvData);
  TCustomDaruZadeEdit* control = data ? data->Editor() : nullptr;
  UndoTable(rvData, ItemNo);
  if (!control || !UndoList) RaiseRVError(TRVError::Undo);
  std::shared_ptr<TRVUndoList> groups(UndoList.release());
  UndoList = std::make_unique<TRVUndoList>(groups->FRVData);
  if (groups->Empty()) return;
  // Alone in its step, the record leaves its group empty, so the document's list drops it, and the inverse
  // stays in the cell editor until it closes. Beside other records, the inverse joins theirs: one Shift+Ctrl+Z
  // (or Ctrl+Z) then takes the whole step again, not the cell's half and then the document's.
  TRVUndoCellModify* opposite = nullptr;
  if (TRVUndoList* list = SharesItsStep(*this) || CellHalfDepth > 0 ? data->GetUndoList() : nullptr)
    opposite = AddCellModify(*list, ItemNo, Row, Col, !IsRedo, std::make_unique<TRVUndoList>(list->FRVData));
  std::weak_ptr<bool> oppositeAlive = opposite ? std::weak_ptr<bool>(opposite->FAlive) : std::weak_ptr<bool>();
  QPointer<TCustomDaruZadeEdit> guard(control);
  // The records of the step performed after this one (those made before it) may put items back in front of the
  // table or take them away: the half finds its table by itself, not by the number it has now.
  const TCustomRVItemInfo* tableItem = data->GetItem(ItemNo);
  QMetaObject::invokeMethod(
      control,
      [guard, data, groups, tableItem, row = Row, col = Col, caretItemNo = CaretItemNo, caretOffs = CaretOffs,
       redo = IsRedo, opposite, oppositeAlive] {
        if (!guard) return;
        const int itemNo = data->GetItemNo(tableItem);
        if (itemNo < 0) return;
        auto* table = dynamic_cast<TRVTableItemInfo*>(data->GetItem(itemNo));
        if (!table) return;
        // The caller of the step has returned: a handler's error is reported once the cell editor is open, has
        // taken the step whole and its opposite is filed. The item handler's errors wait till then: the cell's
        // items move into the editor as they are told of.
        std::exception_ptr handlerError;
        const auto takeStep = [&](TRVTableInplaceEdit* editor) {
          try {
            redo ? editor->Redo() : editor->Undo();
          } catch (const EDaruZadeError&) {
            throw;
          } catch (const std::exception&) {
            handlerError = std::current_exception();
          }
        };
        try {
          TRVUndoFreeErrors heldErrors(true);
          int r = -1, c = -1;
          if (!table->GetEditedCell(r, c) || r != row || c != col) table->EditCellEx(row, col, true);
          auto* editor = dynamic_cast<TRVTableInplaceEdit*>(table->GetEditedCell(r, c));
          if (!editor || r != row || c != col) return;
          TRVEditRVData& ed = editor->EditData();
          TRVUndoList& own = redo ? *ed.RedoList : *ed.UndoList;
          while (!groups->Empty()) own.AddInfos(groups->Extract(0));
          if (caretItemNo >= 0 && caretItemNo < ed.ItemCount())
            ed.SetSelectionBounds(caretItemNo, caretOffs, caretItemNo, caretOffs);
          if (!opposite) {
            takeStep(editor);
            if (handlerError) std::rethrow_exception(handlerError);
            heldErrors.Rethrow();
            return;
          }
          const auto inverse = [&ed, redo]() -> TRVUndoList& { return redo ? *ed.UndoList : *ed.RedoList; };
          const int kept = inverse().Count();
          QPointer<TRVTableInplaceEdit> open(editor);
          {
            ++CellHalfDepth;
            const auto done = qScopeGuard([] { --CellHalfDepth; });
            takeStep(editor);
            // The halves of tables inside this cell wait for its step to end, as this one waited for the
            // document's; they run now, before the half of another cell of the step closes this one.
            QCoreApplication::sendPostedEvents(editor, QEvent::MetaCall);
          }
          // Closed meanwhile, the cell handed its steps to its table's history on its own.
          if (open && !oppositeAlive.expired() && opposite->UndoList) {
            for (int i = std::min(kept, inverse().Count()); i < inverse().Count();)
              opposite->UndoList->AddInfos(inverse().Extract(i));
            opposite->CaretItemNo = ed.GetCurItemNo();
            opposite->CaretOffs = ed.GetOffsetInCurItem();
          }
          if (handlerError) std::rethrow_exception(handlerError);
          heldErrors.Rethrow();
        } catch (const EDaruZadeError&) {
          if (RVBeepHook) RVBeepHook();
        } catch (const std::exception& e) {
          if (guard) guard->ReportHandlerError(e);
        }
      },
      Qt::QueuedConnection);
}

}  // namespace tavrino::rv
