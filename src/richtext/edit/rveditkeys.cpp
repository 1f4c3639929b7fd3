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

void TCustomDaruZadeEdit::RemoveCurrentPageBreak() {
  if (InplaceEditEditor() || !EditData().SupportsPageBreaks()) {
    // Page breaks belong to the main document only: the plain beep of the insertion's refusal.
    if (RVBeepHook) RVBeepHook();
    return;
  }
  TRVEditRVData& data = EditData();
  const int itemNo = data.GetCurItemNo(), offs = data.GetOffsetInCurItem();
  if (itemNo < 0 || !BeforeChange(false)) return;
  // The break is the paragraph's: it sits on its first item, wherever in the paragraph the caret is. A paragraph
  // without one has nothing to remove, and nothing is told.
  const int first = data.GetFirstParaItem(itemNo);
  if (!data.GetItem(first)->PageBreakBefore()) return;
  data.BeginUndoSequence(rvutRemovePageBreak, true);
  data.Do_PageBreak(first, false);
  data.EndUndoSequence();
  Format();
  data.CaretToItemPos(itemNo, offs, false);
  data.Change();
  viewport()->update();
}

}  // namespace tavrino::rv
