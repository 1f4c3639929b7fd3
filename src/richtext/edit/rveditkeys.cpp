// The editor's deletion and caret keys: Backspace, Delete, Home, End, the arrows, PageUp and PageDown with
// Shift and Ctrl, routed to the document's handlers with the selection bracket around Shift moves.
#include <QKeyEvent>

#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"

namespace tavrino::rv {

int TCustomDaruZadeEdit::RemapArrowKey(int key) {
  static constexpr int arrows[4] = {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down};
  int index = -1;
  for (int i = 0; i < 4; ++i)
    if (arrows[i] == key) index = i;
  if (index < 0) return key;
  // Each quarter turn moves an arrow one place back round Left, Up, Right, Down.
  const int turns = int(EditData().GetRealRotation(true));
  key = arrows[(index + 4 - turns) % 4];
  if (BiDiMode() == rvbdRightToLeft) {
    if (key == Qt::Key_Left)
      key = Qt::Key_Right;
    else if (key == Qt::Key_Right)
      key = Qt::Key_Left;
  }
  return key;
}

bool TCustomDaruZadeEdit::CaretOrDeletionKeyDown(int key, Qt::KeyboardModifiers shift) {
  TRVEditRVData& data = EditData();
  const bool withShift = (shift & Qt::ShiftModifier) != 0, ctrl = (shift & Qt::ControlModifier) != 0;
  if ((key == Qt::Key_Up || key == Qt::Key_Down) && ctrl && !withShift) {
    // Ctrl+Up and Ctrl+Down scroll the view a step; the caret stays.
    if (TCustomDaruZadeEdit* root = GetRootEditor())
      root->SetVScrollPos(root->VScrollPos() + (key == Qt::Key_Up ? -1 : 1));
    return true;
  }
  // Alt+Backspace is the undo shortcut, never a deletion.
  if (key == Qt::Key_Backspace && (shift & Qt::AltModifier)) return false;
  const bool deletion = key == Qt::Key_Backspace || key == Qt::Key_Delete;
  const bool movement = key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home ||
                        key == Qt::Key_End || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
                        key == Qt::Key_Down;
  if (!deletion && !movement) return false;
  const bool keepsX = !(shift & (Qt::AltModifier | Qt::ControlModifier)) &&
                      (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down);
  if (!keepsX) data.ResetUpDownMovingX();
  if (deletion) {
    if (data.SelectionExists(false, false)) {
      if (BeforeChange(false)) {
        data.DeleteSelection_();
        viewport()->update();
      }
      return true;
    }
    if (key == Qt::Key_Backspace)
      data.OnBackSpacePress_(ctrl, false, false);
    else
      data.OnDeletePress_(ctrl, false);
    // A refused key leaves no empty step for Undo to swallow.
    if (TRVUndoList* list = data.GetUndoList()) list->EndItem();
    if (!GetReadOnly()) data.Change();
    return true;
  }
  bool selectionChanged = false;
  if (withShift) {
    data.StartShiftMoving();
    selectionChanged = true;
  } else if (data.SelectionExists(false, false)) {
    selectionChanged = true;
    data.Deselect(nullptr, true);
  }
  bool out = false;
  TRVGetOutDirection direction = rvdLeft;
  switch (RemapArrowKey(key)) {
    case Qt::Key_Home:
      out = data.OnHomePress(withShift, ctrl);
      direction = rvdTop;
      break;
    case Qt::Key_End:
      out = data.OnEndPress(withShift, ctrl);
      direction = rvdBottom;
      break;
    case Qt::Key_Left:
      out = data.OnLeftPress(withShift, ctrl);
      direction = rvdLeft;
      break;
    case Qt::Key_Right:
      out = data.OnRightPress(withShift, ctrl);
      direction = rvdRight;
      break;
    case Qt::Key_Up:
      out = data.OnUpPress(withShift, ctrl);
      direction = rvdUp;
      break;
    case Qt::Key_Down:
      out = data.OnDownPress(withShift, ctrl);
      direction = rvdDown;
      break;
    case Qt::Key_PageUp:
      data.OnPgUpPress(withShift);
      break;
    case Qt::Key_PageDown:
      data.OnPgDownPress(withShift);
      break;
    default:
      break;
  }
  if (out && OnCaretGetOut) OnCaretGetOut(this, direction);
  if (withShift) data.EndShiftMoving();
  if (selectionChanged) {
    data.DoOnSelection(true);
    viewport()->update();
  }
  return true;
}

void TCustomDaruZadeEdit::RemoveCurrentPageBreak() {
  if (InplaceEditEditor()) {
    // Page breaks belong to the main document only.
    EditData().Beep();
    return;
  }
  TRVEditRVData& data = EditData();
  const int itemNo = data.GetCurItemNo();
  if (itemNo < 0 || !BeforeChange(false)) return;
  data.BeginUndoSequence(rvutRemovePageBreak, true);
  data.Do_PageBreak(itemNo, false);
  data.EndUndoSequence();
  Format();
  data.CaretToItemPos(itemNo, data.GetOffsBeforeItem(itemNo), false);
  data.Change();
  viewport()->update();
}

}  // namespace tavrino::rv
