#include "richtext/edit/rvedit.h"

#include <QKeyEvent>

#include "richtext/base/rvcanvas.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

TCustomDaruZadeEdit::TCustomDaruZadeEdit(QWidget* parent) : TCustomDaruZade(parent) {
  RVData->Clear();
  RVData = std::make_unique<TRVEditRVData>(this);
  Flags = (Flags | rvflRootEditor) & ~TRVFlags(rvflUseJumps | rvflUseExternalLeading);
  Cursor = -4;  // the I-beam
  LiveSpellingMode = rvlspOnChange;
  KeyboardScroll = false;  // keys move the caret, not the view
  setFocusPolicy(Qt::StrongFocus);
}

TCustomDaruZadeEdit::~TCustomDaruZadeEdit() = default;

void TCustomDaruZadeEdit::SetReadOnly(bool value) {
  FReadOnly = value;
  GetTopLevelEditor()->EditData().ChangeCaret(false, false, false, true);
  viewport()->update();
}

void TCustomDaruZadeEdit::SetCurTextStyleNo(int value) {
  TRVEditRVData& data = EditData();
  if (data.FCurTextStyleNo == value) return;
  data.FCurTextStyleNo = value;
  CurTextStyleChange();
}

void TCustomDaruZadeEdit::SetCurParaStyleNo(int value) {
  TRVEditRVData& data = EditData();
  if (data.FCurParaStyleNo == value && !(data.State & rvstForceStyleChangeEvent)) return;
  data.FCurParaStyleNo = value;
  CurParaStyleChange();
}

void TCustomDaruZadeEdit::CurTextStyleChange() {
  if (TCustomDaruZadeEdit* root = GetRootEditor(); root && root->OnCurTextStyleChanged)
    root->OnCurTextStyleChanged(root);
}

void TCustomDaruZadeEdit::CurParaStyleChange() {
  if (TCustomDaruZadeEdit* root = GetRootEditor(); root && root->OnCurParaStyleChanged)
    root->OnCurParaStyleChanged(root);
}

TCustomDaruZadeEdit* TCustomDaruZadeEdit::GetTopLevelEditor() { return this; }

TCustomDaruZadeEdit* TCustomDaruZadeEdit::GetRootEditor() {
  if (!RVData) return nullptr;
  auto* root = dynamic_cast<TDaruZadeRVData*>(RVData->GetAbsoluteRootData());
  auto* editor = root ? dynamic_cast<TCustomDaruZadeEdit*>(root->DaruZade()) : nullptr;
  return editor ? editor : this;
}

bool TCustomDaruZadeEdit::BeforeChange(bool fromOutside) {
  const bool allowed = !GetReadOnly() && Style() && (fromOutside || !EditData().FCaptureMouseItem) && DoChanging();
  if (!allowed) {
    EditData().Beep();
    return false;
  }
  EditData().PrepareForEdit();
  return true;
}

bool TCustomDaruZadeEdit::DoChanging() {
  bool canEdit = true;
  if (TCustomDaruZadeEdit* root = GetRootEditor(); root && root->OnChanging) root->OnChanging(root, canEdit);
  return canEdit;
}

void TCustomDaruZadeEdit::DoChange(bool clearRedo) {
  Modified = true;
  if (clearRedo) EditData().RedoList->Clear();
  if (OnChange) OnChange(this);
}

void TCustomDaruZadeEdit::AfterCaretMove() {
  if (Destroying()) return;
  if (TCustomDaruZadeEdit* root = GetRootEditor(); root && root->OnCaretMove) root->OnCaretMove(root);
}

bool TCustomDaruZadeEdit::DeleteSelection() {
  if (!BeforeChange(false)) return false;
  return EditData().DeleteSelection_();
}

void TCustomDaruZadeEdit::Undo() {
  TRVEditRVData& data = EditData();
  if (GetReadOnly() || data.UndoList->Empty() || !BeforeChange(false)) {
    data.Beep();
    return;
  }
  data.UndoList->Undo(&data);
  data.ChangeEx(false);
}

void TCustomDaruZadeEdit::Redo() {
  TRVEditRVData& data = EditData();
  if (GetReadOnly() || data.RedoList->Empty() || !BeforeChange(false)) {
    data.Beep();
    return;
  }
  data.RedoList->Redo(&data);
  data.ChangeEx(false);
}

void TCustomDaruZadeEdit::ApplyParaStyle(int paraStyleNo) {
  if (!BeforeChange(false)) return;
  TRVEditRVData& data = EditData();
  data.BeginUndoSequence(rvutPara, true);
  data.ApplyParaStyle(paraStyleNo, rvscParaStyle, true, true);
  data.EndUndoSequence();
}

void TCustomDaruZadeEdit::keyPressEvent(QKeyEvent* event) {
  const bool deleting = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
  if (deleting && RVData->SelectionExists(false, false)) {
    DeleteSelection();
    event->accept();
    return;
  }
  TCustomDaruZade::keyPressEvent(event);
}

void TCustomDaruZadeEdit::focusInEvent(QFocusEvent* event) {
  TCustomDaruZade::focusInEvent(event);
  EditData().PrepareForEdit();
}

}  // namespace tavrino::rv
