// The editor's mouse: the item resizer's handles and their drag, the click that selects an object whole,
// the drag-and-drop caret record, and drags that move the selection out of the editor.
#include <algorithm>

#include "richtext/base/rvfinally.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/document/rvcontrolitem.h"
#include "richtext/document/rvrectitem.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// The option lives on the editor the program set up: the root one.
bool NoImageResize(TRVEditRVData& data) {
  TCustomDaruZadeEdit* root = data.RootEditor();
  return root && (root->EditorOptions & rvoNoImageResize);
}

TRVEditRVData* AbsoluteRootEditData(TRVEditRVData& data) {
  return dynamic_cast<TRVEditRVData*>(data.GetAbsoluteRootData());
}

}  // namespace

// ---- the item resizer

void TRVEditRVData::CreateResizer() {
  if (State & rvstInvalidSelection) return;
  DestroyResizer();
  TRVStyle* style = GetRVStyle();
  if (!style || NotFormatted() || !AllowChanging() || NoImageResize(*this)) return;
  int s = -1, so = 0, e = -1, eo = 0;
  GetSelectionBounds(s, so, e, eo, true);
  if (s < 0 || e < 0) return;
  // A selection ending at an item's start (starting at an item's end) does not reach into that item.
  if (e > s && eo <= GetOffsBeforeItem(e)) {
    --e;
    eo = GetOffsAfterItem(e);
  }
  if (s < e && so >= GetOffsAfterItem(s)) {
    ++s;
    so = GetOffsBeforeItem(s);
  }
  if (s != e || so != GetOffsBeforeItem(s) || eo != GetOffsAfterItem(s)) return;
  TCustomRVItemInfo* item = GetItem(s);
  if (item->StyleNo >= 0 || !item->GetBoolValue(rvbpResizable)) return;
  int d = -1;
  Item2FirstDrawItem(s, d);
  if (d < 0 || IsItemParaProtected(s)) return;
  FResizer = std::make_unique<TRVItemResizer>((*DrawItems)[d], item, d, style->GetAsPixels(item->GetBorderWidth()),
                                              style->GetAsPixels(item->GetBorderHeight()), IsReallyVerticalText());
  if (item->GetBoolValue(rvbpResizeHandlesOutside)) FResizer->Position = rvhpOutside;
}

void TRVEditRVData::DestroyResizer() {
  // A frame being dragged goes with its resizer.
  if (FResizer && FResizer->Dragging() && XorImageDrawn) {
    XorImageDrawn = false;
    Invalidate();
  }
  FResizer.reset();
}

void TRVEditRVData::UpdateResizer() {
  if (!FResizer) return;
  const int d = FResizer->DrawItemNo();
  if (!DrawItems || d < 0 || d >= DrawItems->Count() || (*DrawItems)[d] != FResizer->DrawItem()) CreateResizer();
}

bool TRVEditRVData::CancelResize() {
  if (!FResizer || !FResizer->Dragging()) return false;
  ClearXorDrawing();
  FResizer->CancelDrag();
  SetCursor(GetNormalCursor());
  return true;
}

void TRVEditRVData::ResizeItem(int itemNo, int width, int height) {
  TRVStyle* style = GetRVStyle();
  TCustomDaruZadeEdit* editor = Editor();
  if (!style || !editor || itemNo < 0 || itemNo >= ItemCount()) return;
  TCustomRVItemInfo* item = GetItem(itemNo);
  TRVStyleLength unitsWidth = style->PixelsToUnits(width), unitsHeight = style->PixelsToUnits(height);
  auto* rectItem = dynamic_cast<TRVRectItemInfo*>(item);
  if (rectItem) {
    // The size given is the outer one; the item stores its content's.
    width -= 2 * style->GetAsPixels(item->GetBorderWidth());
    height -= 2 * style->GetAsPixels(item->GetBorderHeight());
    unitsWidth -= 2 * item->GetBorderWidth();
    unitsHeight -= 2 * item->GetBorderHeight();
  }
  if (!editor->BeforeChange(false)) return;
  BeginUndoSequence(rvutModifyItem, true);
  SetUndoGroupMode(true);
  {
    const auto groupEnd = RVFinally([this] {
      SetUndoGroupMode(false);
      EndUndoSequence();
    });
    if (dynamic_cast<TRVControlItemInfo*>(item)) {
      Do_Resize(itemNo, std::max(width, 1), std::max(height, 1), true);
    } else {
      int modifyData = 0;
      BeginItemModify(itemNo, modifyData);
      if (rectItem) {
        editor->SetItemExtraIntPropertyEd(itemNo, rvepImageHeight, std::max<int>(unitsHeight, 1), false);
        editor->SetItemExtraIntPropertyEd(itemNo, rvepImageWidth, std::max<int>(unitsWidth, 1), false);
      }
      EndItemModify(itemNo, modifyData);
    }
  }
  Change();
  Invalidate();
  if (TCustomDaruZadeEdit* root = RootEditor(); root && root->OnItemResize)
    root->OnItemResize(root, this, itemNo, -1, -1);
}

void TRVEditRVData::PaintOverlay(TCanvas& canvas, int xShift, int yShift, int firstDrawItemNo, int lastDrawItemNo,
                                 bool printMode, bool strictTop, bool strictBottom) {
  TDaruZadeRVData::PaintOverlay(canvas, xShift, yShift, firstDrawItemNo, lastDrawItemNo, printMode, strictTop,
                                strictBottom);
  if (printMode) return;
  UpdateResizer();
  TRVStyle* style = GetRVStyle();
  if (!FResizer || !style) return;
  const int d = FResizer->DrawItemNo();
  if ((strictTop && d < firstDrawItemNo) || (strictBottom && d > lastDrawItemNo)) return;
  if (!IsControlFocused() && style->InactiveSelColor == clNone) return;
  FResizer->Draw(canvas, xShift, yShift, style->GraphicInterface());
}

void TRVEditRVData::StartPartialFormatting() {
  TDaruZadeRVData::StartPartialFormatting();
  DestroyResizer();
}

// ---- the mouse

void TRVEditRVData::MouseDown(Qt::MouseButton button, const TRVShiftState& shift, int x, int y) {
  if (button == Qt::LeftButton || button == Qt::RightButton) ResetUpDownMovingX();
  UpdateResizer();
  int docX = x, docY = y;
  RotateCoordsFromScreenToDoc(docX, docY, false, false);
  // Only the left button drags a handle; the right one still opens the menu over it.
  if (FResizer && button == Qt::LeftButton && FResizer->MouseDown(docX + GetHOffs(), docY + GetVOffs())) {
    XorDrawing();
    SetCursor(crCross);
    return;
  }
  TDaruZadeRVData::MouseDown(button, shift, x, y);
}

void TRVEditRVData::MouseMove(const TRVShiftState& shift, int x, int y) {
  UpdateResizer();
  int docX = x, docY = y;
  RotateCoordsFromScreenToDoc(docX, docY, false, false);
  docX += GetHOffs();
  docY += GetVOffs();
  if (FResizer && FResizer->Dragging()) {
    XorDrawing();
    FResizer->DragTo(shift.Keys, docX, docY);
    XorDrawingEx(x, y);
    return;
  }
  TRVResizeHandleIndex handle = rvrhLeftTop;
  if (FResizer && FResizer->GetResizeHandleAt(docX, docY, handle)) {
    SetCursor(FResizer->GetResizeHandleCursor(handle));
    return;
  }
  TDaruZadeRVData::MouseMove(shift, x, y);
}

void TRVEditRVData::MouseUp(Qt::MouseButton button, const TRVShiftState& shift, int x, int y) {
  if (!FResizer || (!FResizer->Dragging() && !FResizer->DragCancelled()))
    return TDaruZadeRVData::MouseUp(button, shift, x, y);
  ClearXorDrawing();
  const bool cancelled = FResizer->DragCancelled();
  const int oldWidth = FResizer->Width(), oldHeight = FResizer->Height();
  FResizer->MouseUp(x, y);
  if (cancelled) return;
  SetCursor(GetNormalCursor());
  // A handle pressed and let go where it was changes nothing, and leaves no undo step.
  if (FResizer->Width() == oldWidth && FResizer->Height() == oldHeight) return;
  ResizeItem(FResizer->ItemNo(), FResizer->Width(), FResizer->Height());
}

void TRVEditRVData::XorDrawing() {
  if (!FResizer || !FResizer->Dragging()) return TDaruZadeRVData::XorDrawing();
  // The paint draws the frame while it is shown.
  XorImageDrawn = !XorImageDrawn;
  Invalidate();
}

int TRVEditRVData::GetNormalCursor() {
  // The laying I-beam over vertical text.
  if (IsReallyVerticalText()) return 107;
  return TDaruZadeRVData::GetNormalCursor();
}

void TRVEditRVData::AdjustMouseUpSelection() {
  const int d = FClickedDrawItemNo;
  if (d < 0 || d != LastDIMovedAbove || !DrawItems || d >= DrawItems->Count()) return;
  const TCustomRVItemInfo* item = GetItem((*DrawItems)[d]->ItemNo);
  const bool selectsWhole = (item->GetBoolValue(rvbpResizable) && !NoImageResize(*this)) ||
                            item->GetBoolValue(rvbpFloating) || item->GetBoolValue(rvbpClickSelect);
  if (!selectsWhole || SelectionExists(false, false)) return;
  FSelStartNo = FSelEndNo = d;
  FSelStartOffs = 0;
  FSelEndOffs = 1;
}

// ---- the drag-and-drop caret record

void TRVEditRVData::CreateDragDropCaretInfo() {
  if (!IsRoot()) {
    if (TRVEditRVData* root = AbsoluteRootEditData(*this); root && root != this) root->CreateDragDropCaretInfo();
    return;
  }
  if (!FDragDropCaretInfo) FDragDropCaretInfo = std::make_unique<TRVDragDropCaretInfo>();
  ++FDragDropCaretInfo->RefCount;
}

void TRVEditRVData::ReleaseDragDropCaretInfo() {
  if (!IsRoot()) {
    if (TRVEditRVData* root = AbsoluteRootEditData(*this); root && root != this) root->ReleaseDragDropCaretInfo();
    return;
  }
  if (!FDragDropCaretInfo) return;
  if (--FDragDropCaretInfo->RefCount <= 0) {
    // A caret still shown goes with its record.
    if (FDragDropCaretInfo->Drawn) Invalidate();
    FDragDropCaretInfo.reset();
  }
}

TRVDragDropCaretInfo* TRVEditRVData::GetDragDropCaretInfo() {
  if (IsRoot()) return FDragDropCaretInfo.get();
  return TDaruZadeRVData::GetDragDropCaretInfo();
}

// ---- dragging the selection out

bool TRVEditRVData::PrepareOleDrag(QObject*& dropSource, int& effects) {
  const bool started = TDaruZadeRVData::PrepareOleDrag(dropSource, effects);
  if (started && IsRoot() && AllowChanging() && CanDelete()) effects |= 2;  // the drop may move it
  return started;
}

void TRVEditRVData::FinishOleDrag(bool moveDone) {
  TDaruZadeRVData::FinishOleDrag(moveDone);
  // The root answers for the drag; a moved selection leaves the editor.
  if (!moveDone || !IsRoot()) return;
  if (TCustomDaruZadeEdit* editor = Editor()) editor->DeleteSelection();
}

// ---- the control

void TCustomDaruZadeEdit::MouseDown(Qt::MouseButton button, const TRVShiftState& shift, int x, int y) {
  // An input method's open composition is to be committed here, before the press moves the caret.
  TCustomDaruZade::MouseDown(button, shift, x, y);
}

}  // namespace tavrino::rv
