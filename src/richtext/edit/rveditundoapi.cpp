#include <QMetaObject>
#include <QPointer>

#include "richtext/base/rvfinally.h"
#include "richtext/base/rvtext.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvitem.h"
#include "richtext/edit/rvedit.h"
#include "richtext/viewer/rvthread.h"

namespace tavrino::rv {

namespace {

// The plain system sound, not the document's (which the style sheet may silence).
void SystemBeep() {
  if (RVBeepHook) RVBeepHook();
}

// Cuts the caret's text item in two at offs (strictly inside it); the second part continues the paragraph.
// Runs inside the caller's undo group.
void SplitCaretTextItem(TRVEditRVData& data, int itemNo, int offs) {
  int firstDI = 0, lastDI = 0;
  data.GetParaBoundsEx(data.CharEnds.front().DrawItemNo, data.CharEnds.back().DrawItemNo, firstDI, lastDI, true);
  const TCustomRVItemInfo* item = data.GetItem(itemNo);
  const TRVRawByteString oldText = item->ItemText;
  const TRVRawByteString tail = ItemTextCopy(oldText, offs, data.ItemLength(itemNo) - offs + 1, item->ItemOptions);
  data.Do_DeleteSubstring(itemNo, offs, -1);
  std::unique_ptr<TCustomRVItemInfo> copy = data.CopyTextItemForSplit(*data.GetItem(itemNo));
  copy->SetSameAsPrev(true);
  bool fullReformat = false;
  data.Do_InsertItem(itemNo + 1, tail, std::move(copy), false, fullReformat);
  data.CallItemTextEditEvent(oldText, itemNo);
  data.CallItemTextEditEvent(oldText, itemNo + 1);
  data.Reformat_(fullReformat, firstDI, lastDI, 1);
}

}  // namespace

// ---- undo and redo

namespace {

// One step back (or forward, redo). With a cell being edited, the cell's own step goes first; else its
// editing ends and the step runs once the cell editor is gone.
void UndoOrRedo(TCustomDaruZadeEdit& ed, bool redo) {
  if (ed.GetReadOnly()) {
    SystemBeep();
    return;
  }
  TRVEditRVData& data = ed.EditData();
  TRVUndoList& list = redo ? *data.RedoList : *data.UndoList;
  if (TCustomDaruZadeEdit* cell = ed.InplaceEditEditor()) {
    if ((redo ? cell->RedoAction() : cell->UndoAction()) != rvutNone) {
      redo ? cell->Redo() : cell->Undo();
    } else if (list.CurrentUndoType() != rvutNone) {
      QPointer<TCustomDaruZadeEdit> self(&ed);
      QMetaObject::invokeMethod(
          &ed,
          [self, redo] {
            if (!self) return;
            self->RVData->DestroyInplaceEditor();
            redo ? self->Redo() : self->Undo();
          },
          Qt::QueuedConnection);
    }
    return;
  }
  if (list.CurrentUndoType() == rvutNone) {
    data.Beep();
    return;
  }
  if (TRVWordEnumThread* thread = ed.WordEnumThread()) thread->Stop(true, false);
  // An item or control handler that raised during the step waits until the step is done and told as a change.
  TRVUndoFreeErrors handlerErrors(true);
  if (redo)
    list.Redo(&data);
  else
    list.Undo(&data);
  data.ChangeEx(false);
  handlerErrors.Rethrow();
}

}  // namespace

void TCustomDaruZadeEdit::Undo() { UndoOrRedo(*this, false); }
void TCustomDaruZadeEdit::Redo() { UndoOrRedo(*this, true); }

TRVUndoType TCustomDaruZadeEdit::UndoAction() {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor())
    if (const TRVUndoType type = cell->UndoAction(); type != rvutNone) return type;
  return EditData().UndoList->CurrentUndoType();
}

TRVUndoType TCustomDaruZadeEdit::RedoAction() {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor())
    if (const TRVUndoType type = cell->RedoAction(); type != rvutNone) return type;
  return EditData().RedoList->CurrentUndoType();
}

QString TCustomDaruZadeEdit::UndoName() {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor(); cell && cell->UndoAction() != rvutNone)
    return cell->UndoName();
  return EditData().UndoList->CurrentUndoCaption();
}

QString TCustomDaruZadeEdit::RedoName() {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor(); cell && cell->RedoAction() != rvutNone)
    return cell->RedoName();
  return EditData().RedoList->CurrentUndoCaption();
}

void TCustomDaruZadeEdit::ClearUndo() {
  TRVUndoFreeErrors freeErrors;
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) cell->ClearUndo();
  EditData().UndoList->Clear();
  EditData().RedoList->Clear();
  freeErrors.Rethrow();
}

void TCustomDaruZadeEdit::BeginUndoGroup(TRVUndoType undoType) { EditData().BeginUndoSequence(undoType, true); }

void TCustomDaruZadeEdit::BeginUndoCustomGroup(const QString& name) {
  EditData().BeginNamedUndoSequence(rvutCustom, name, true);
}

void TCustomDaruZadeEdit::SetUndoGroupMode(bool groupUndo) {
  TRVEditRVData& data = EditData();
  data.SetUndoGroupMode(groupUndo);
  // The program's bracket has no call of its own to close its group: when the last bracket ends with nothing
  // recorded, no step may stand for it (the next Undo would undo nothing).
  if (!groupUndo && data.UndoList->GroupModeCount <= 0) data.UndoList->PopIfEmpty();
}

bool TCustomDaruZadeEdit::EMUndo() {
  const bool can = EMCanUndo();
  Undo();
  return can;
}

bool TCustomDaruZadeEdit::EMRedo() {
  const bool can = EMCanRedo();
  if (can) Redo();
  return can;
}

// ---- checkpoints

void TCustomDaruZadeEdit::SetCheckpointInfoEd(int itemNo, const TRVTag& tag, const QString& name, bool raiseEvent) {
  if (!BeforeChange(false)) return;
  TRVEditRVData& data = EditData();
  TRVTag newTag = tag;
  if (const TRVCPInfo* old = data.GetItem(itemNo)->Checkpoint) {
    data.BeginUndoSequence(rvutModifyCheckpoint, true);
    // The old tag stays with the old checkpoint in the undo list: the new one gets its own.
    if (newTag == old->Tag) newTag = CopyItemTag(newTag, data.TagsArePChars());
    data.Do_DeleteCP(itemNo);
  } else {
    data.BeginUndoSequence(rvutAddCheckpoint, true);
  }
  auto cp = std::make_unique<TRVCPInfo>();
  cp->Name = name;
  cp->Tag = newTag;
  cp->RaiseEvent = raiseEvent;
  data.Do_AddCP(itemNo, std::move(cp));
  Change();
  viewport()->update();
}

void TCustomDaruZadeEdit::RemoveCheckpointEd(int itemNo) {
  TRVEditRVData& data = EditData();
  if (!data.GetItem(itemNo)->Checkpoint || !BeforeChange(false)) return;
  data.BeginUndoSequence(rvutRemoveCheckpoint, true);
  data.Do_DeleteCP(itemNo);
  Change();
  viewport()->update();
}

void TCustomDaruZadeEdit::SetCurrentCheckpointInfo(const TRVTag& tag, const QString& name, bool raiseEvent) {
  TCustomDaruZadeEdit* editor = GetTopLevelEditor();
  const int itemNo = editor->CurItemNo();
  if (itemNo >= 0) editor->SetCheckpointInfoEd(itemNo, tag, name, raiseEvent);
}

bool TCustomDaruZadeEdit::InsertCheckpoint(const TRVTag& tag, const QString& name, bool raiseEvent) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->InsertCheckpoint(tag, name, raiseEvent);
  TRVEditRVData& data = EditData();
  const int itemNo = CurItemNo(), offs = OffsetInCurItem();
  if (itemNo < 0 || !BeforeChange(false)) return false;
  const bool inside = data.GetItemStyle(itemNo) >= 0 && offs > data.GetOffsBeforeItem(itemNo) &&
                      offs < data.GetOffsAfterItem(itemNo);
  // Protected text is not cut, as at the caret: the checkpoint goes to the whole item and the caret stays.
  const bool uncut = inside && data.IsProtected(itemNo, rvprModifyProtect);
  int target = itemNo;
  if (uncut) {
    data.Beep();
  } else if (inside) {
    target = itemNo + 1;
  } else if (offs >= data.GetOffsAfterItem(itemNo)) {
    // The checkpoint belongs to the next item; at the document's end there is none, and nothing is changed.
    target = itemNo + 1;
    if (target < data.ItemCount() && data.GetItemStyle(target) == rvsListMarker) ++target;
    if (target >= data.ItemCount()) {
      SystemBeep();
      return false;
    }
  }
  TRVEditRollback rollback(data);
  data.BeginUndoSequence(rvutAddCheckpoint, true);
  data.SetUndoGroupMode(true);
  {
    const auto groupOff = RVFinally([&] { data.SetUndoGroupMode(false); });
    if (inside && !uncut) SplitCaretTextItem(data, itemNo, offs);
    SetCheckpointInfoEd(target, tag, name, raiseEvent);
  }
  rollback.Dismiss();
  data.LaterSetBackLiveSpellingTo(itemNo, 0, false);
  const int targetOffs = uncut ? offs : data.GetOffsBeforeItem(target);
  data.SetSelectionBounds(target, targetOffs, target, targetOffs);
  Change();
  viewport()->update();
  return true;
}

TRVCPInfo* TCustomDaruZadeEdit::GetCurrentCheckpoint() {
  TCustomDaruZadeEdit* editor = GetTopLevelEditor();
  const int itemNo = editor->CurItemNo();
  return itemNo < 0 ? nullptr : editor->EditData().GetItem(itemNo)->Checkpoint;
}

namespace {

// The item whose checkpoint stands exactly at the caret: the caret item at its start, the next one at its end.
int CheckpointItemAtCaret(TCustomDaruZadeEdit& editor) {
  TRVEditRVData& data = editor.EditData();
  const int itemNo = editor.CurItemNo(), offs = editor.OffsetInCurItem();
  if (itemNo < 0) return -1;
  if (offs <= data.GetOffsBeforeItem(itemNo)) return itemNo;
  if (offs >= data.GetOffsAfterItem(itemNo) && itemNo + 1 < data.ItemCount()) return itemNo + 1;
  return -1;
}

}  // namespace

TRVCPInfo* TCustomDaruZadeEdit::GetCheckpointAtCaret() {
  TCustomDaruZadeEdit* editor = GetTopLevelEditor();
  const int itemNo = CheckpointItemAtCaret(*editor);
  return itemNo < 0 ? nullptr : editor->EditData().GetItem(itemNo)->Checkpoint;
}

void TCustomDaruZadeEdit::RemoveCurrentCheckpoint() {
  TCustomDaruZadeEdit* editor = GetTopLevelEditor();
  const int itemNo = editor->CurItemNo();
  if (itemNo >= 0) editor->RemoveCheckpointEd(itemNo);
}

void TCustomDaruZadeEdit::RemoveCheckpointAtCaret() {
  TCustomDaruZadeEdit* editor = GetTopLevelEditor();
  const int itemNo = CheckpointItemAtCaret(*editor);
  if (itemNo >= 0) editor->RemoveCheckpointEd(itemNo);
}

}  // namespace tavrino::rv
