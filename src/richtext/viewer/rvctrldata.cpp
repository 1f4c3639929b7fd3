/*
 * Tracks which item of a control's document has the keyboard focus, moves it with Tab, and paints
 * the document with its focus rectangle. Focus is held twice: FocusedItemNo is an index in this
 * document, while TopLevelFocusedRVData and TopLevelFocusedItemNo name the innermost item, which
 * may sit in a table cell's own document. DoTabNavigation finds the next stop through
 * GetNextFocusedItem and hands focus to another widget when the document has no more. Painting,
 * executing and the focus rectangle all read the top-level pair, so code that removes items has to
 * reset it.
 */
#include "richtext/viewer/rvctrldata.h"

#include <QApplication>
#include <QScopeGuard>
#include <QWidget>
#include <exception>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/document/rvcontrolitem.h"
#include "richtext/document/rvitem.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

TRVControlData::TRVControlData() = default;

QWidget* TRVControlData::ControlWidget() { return qobject_cast<QWidget*>(GetParentControl()); }

// Returns the index in this document of the next stop, or -1, and fills the two references with
// the innermost item. They are left untouched when nothing is found. A negative itemNo starts from
// the first item, or from the last when going backwards.
int TRVControlData::GetNextFocusedItem(int itemNo, bool goForward, TCustomRVFormattedData*& topLevelRVData,
                                       int& topLevelItemNo) {
  // Items may have gone since the focus was set, so an index past the end counts as no focus.
  if (FocusedItemNo >= ItemCount()) FocusedItemNo = -1;
  TRVStyle* style = GetRVStyle();
  auto takesFocus = [&](int i) { return !IsInvisibleItem(i) && GetItem(i)->GetBoolValueEx(rvbpAllowsFocus, style); };
  int i;
  // An item that takes focus itself is stepped over, but a container is entered again so that its
  // next inner stop is tried. Going forward from a focused link at 2 starts at 3, while from a
  // table at 2 it starts at 2.
  if (goForward) i = itemNo < 0 ? 0 : (takesFocus(itemNo) ? itemNo + 1 : itemNo);
  else i = itemNo < 0 ? ItemCount() - 1 : (takesFocus(itemNo) ? itemNo - 1 : itemNo);
  for (; i >= 0 && i < ItemCount(); i += goForward ? 1 : -1) {
    if (IsInvisibleItem(i)) continue;
    if (takesFocus(i)) {
      topLevelRVData = this;
      topLevelItemNo = i;
      return i;
    }
    TCustomRVData* inner = nullptr;
    int innerItemNo = -1;
    // The item does not take focus itself but may hold something that does; it then reports the
    // inner document and index, while the return value stays the outer index.
    if (GetItem(i)->MoveFocus(goForward, inner, innerItemNo)) {
      topLevelRVData = dynamic_cast<TCustomRVFormattedData*>(inner);
      topLevelItemNo = innerItemNo;
      return i;
    }
  }
  return -1;
}

void TRVControlData::ClearFocus() {
  if (FocusedItemNo >= ItemCount()) FocusedItemNo = -1;
  if (FocusedItemNo >= 0) GetItem(FocusedItemNo)->ClearFocus();
}

void TRVControlData::AdjustFocus(int newFocusedItemNo, TCustomRVFormattedData* topLevelRVData, int topLevelItemNo) {
  // The old innermost item loses its focus before the fields are overwritten, as they are the only
  // way to find it. The bounds test covers an index left over from a longer document.
  if (TopLevelFocusedRVData && TopLevelFocusedItemNo >= 0 && TopLevelFocusedItemNo < TopLevelFocusedRVData->ItemCount())
    TopLevelFocusedRVData->GetItem(TopLevelFocusedItemNo)->ClearFocus();
  LeaveFocusedItem(newFocusedItemNo);
  FocusedItemNo = newFocusedItemNo;
  TopLevelFocusedItemNo = topLevelItemNo;
  TopLevelFocusedRVData = topLevelRVData;
}

namespace {

bool IsInside(const QWidget* w, const QWidget* ancestor) {
  for (; w; w = w->parentWidget())
    if (w == ancestor) return true;
  return false;
}

// The next widget of the focus chain that takes Tab focus, outside the control, wrapping around.
QWidget* NextTabWidget(QWidget* control, bool forward) {
  QWidget* w = control;
  // The focus chain is a ring that normally ends on coming back to the control; the count bounds
  // the walk in case it does not.
  for (int guard = 0; guard < 10000; ++guard) {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    if (!w || w == control) return nullptr;
    // Widgets embedded in the document are its own tab stops, so they do not count as the next
    // widget.
    if (IsInside(w, control)) continue;
    if (w->isEnabled() && w->isVisibleTo(control->window()) && (w->focusPolicy() & Qt::TabFocus) &&
        w->window() == control->window())
      return w;
  }
  return nullptr;
}

}  // namespace

void TRVControlData::DoTabNavigation(bool shift, QWidget* prevCtrl) {
  // The flag suppresses a single navigation and is used up by it.
  if (State & rvstDoNotTab) {
    State &= ~TRVStates(rvstDoNotTab);
    return;
  }
  QWidget* self = ControlWidget();
  if (!self) return;
  if (prevCtrl && prevCtrl->window() != self->window()) return;
  // Focus coming from nowhere leaves an already focused item as it is.
  if (FocusedItemNo >= 0 && !prevCtrl) return;
  if (prevCtrl && prevCtrl != self) {
    // The focused item is asked first, and the document is searched only when that item does not
    // own the widget.
    const bool focusedOwns =
        FocusedItemNo >= 0 && FocusedItemNo < ItemCount() && GetItem(FocusedItemNo)->OwnsControl(prevCtrl);
    const int itemNo = focusedOwns ? FocusedItemNo : FindControlItemNo(prevCtrl);
    if (itemNo >= 0) {
      Invalidate();
      if (TopLevelFocusedRVData && TopLevelFocusedItemNo >= 0 &&
          TopLevelFocusedItemNo < TopLevelFocusedRVData->ItemCount())
        TopLevelFocusedRVData->GetItem(TopLevelFocusedItemNo)->ClearFocus();
      LeaveFocusedItem(itemNo);
      FocusedItemNo = itemNo;
      // An item holding the control deeper inside (a table) names the innermost item that holds it.
      TCustomRVItemInfo* item = GetItem(itemNo);
      TCustomRVData* top = TopLevelFocusedRVData;
      int topItemNo = TopLevelFocusedItemNo;
      item->AdjustFocusToControl(prevCtrl, top, topItemNo);
      // When the item owns the widget directly, the top-level pair is simply this document and
      // this item.
      if (item->GetBoolValue(rvbpImmediateControlOwner)) {
        top = this;
        topItemNo = itemNo;
      }
      TopLevelFocusedRVData = dynamic_cast<TCustomRVFormattedData*>(top);
      TopLevelFocusedItemNo = TopLevelFocusedRVData ? topItemNo : -1;
    }
  }
  Invalidate();
  if (TopLevelFocusedRVData && TopLevelFocusedItemNo >= 0 &&
      TopLevelFocusedItemNo < TopLevelFocusedRVData->ItemCount())
    TopLevelFocusedRVData->GetItem(TopLevelFocusedItemNo)->ClearFocus();
  // Remembered because FocusedItemNo is overwritten below, and the last step needs to know whether
  // the search began at an item.
  const int hadFocused = FocusedItemNo;
  TCustomRVFormattedData* topData = nullptr;
  int topItemNo = -1;
  const int found = GetNextFocusedItem(FocusedItemNo, !shift, topData, topItemNo);
  TopLevelFocusedRVData = found >= 0 ? topData : nullptr;
  TopLevelFocusedItemNo = found >= 0 ? topItemNo : -1;
  // Focus came from outside and the document has no stop at all, so the control takes the focus
  // itself instead of passing it on.
  if (prevCtrl != self && found < 0 && hadFocused < 0) {
    self->setFocus(Qt::OtherFocusReason);
    return;
  }
  FocusedItemNo = found;
  if (TopLevelFocusedRVData && TopLevelFocusedItemNo >= 0) {
    TopLevelFocusedRVData->GetItem(TopLevelFocusedItemNo)->Focusing();
    Invalidate();
    const int drawItemNo = TopLevelFocusedRVData->GetItem(TopLevelFocusedItemNo)->DrawItemNo;
    if (TopLevelFocusedRVData->DrawItems && drawItemNo >= 0 && drawItemNo < TopLevelFocusedRVData->DrawItems->Count()) {
      // A floating item is shown where it stands, in its float rectangle.
      const TRVDrawLineInfo* d = (*TopLevelFocusedRVData->DrawItems)[drawItemNo];
      TopLevelFocusedRVData->ShowRectangle(d->ObjectLeft(), d->ObjectTop(), d->ObjectWidth(), d->ObjectHeight());
    }
  }
  if (found >= 0) return;
  if (QWidget* next = NextTabWidget(self, !shift)) {
    next->setFocus(shift ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return;
  }
  // No other widget can take the focus, so Tab wraps round inside the document. FocusedItemNo is
  // -1 by now, so the second call searches from the first item, or the last with shift, and cannot
  // recurse again.
  if (hadFocused >= 0) DoTabNavigation(shift, self);
}

std::vector<QRect> TRVControlData::FocusedRects() {
  std::vector<QRect> rects;
  TCustomRVFormattedData* data = TopLevelFocusedRVData;
  if (!data || TopLevelFocusedItemNo < 0 || TopLevelFocusedItemNo >= data->ItemCount() || !data->DrawItems) return rects;
  TCustomRVItemInfo* item = data->GetItem(TopLevelFocusedItemNo);
  if (!item->GetBoolValueEx(rvbpXORFocus, data->GetRVStyle()) || item->DrawItemNo < 0) return rects;
  int topLeft = 0, topTop = 0, ownLeft = 0, ownTop = 0;
  data->GetOriginEx(topLeft, topTop);
  GetOriginEx(ownLeft, ownTop);
  // Moves from the focused item's document to client coordinates. With that document's origin at
  // 50, this one's at 0 and a scroll offset of 20, dx is 30, so a draw item at left 10 and 40 wide
  // gives a rectangle at 39 that is 42 wide.
  const int dx = topLeft - ownLeft - GetHOffs(), dy = topTop - ownTop - GetVOffs();
  // An item broken over several lines has consecutive draw items with the same ItemNo, and each
  // gets its own rectangle.
  for (int n = item->DrawItemNo; n < data->DrawItems->Count() && (*data->DrawItems)[n]->ItemNo == TopLevelFocusedItemNo;
       ++n) {
    const TRVDrawLineInfo* d = (*data->DrawItems)[n];
    rects.push_back(
        QRect(d->ObjectLeft() - 1 + dx, d->ObjectTop() - 1 + dy, d->ObjectWidth() + 2, d->ObjectHeight() + 2));
  }
  return rects;
}

void TRVControlData::DrawFocusedRect(TCanvas& canvas) {
  const std::vector<QRect> rects = FocusedRects();
  if (rects.empty()) return;
  TRVGraphicInterface& gi = GetRVStyle()->GraphicInterface();
  canvas.Font.Color = clBlack;
  canvas.Brush.Style = bsSolid;
  for (const QRect& r : rects) gi.DrawFocusRect(canvas, r);
}

void TRVControlData::ExecuteFocused() {
  if (TopLevelFocusedRVData && TopLevelFocusedItemNo >= 0 && TopLevelFocusedItemNo < TopLevelFocusedRVData->ItemCount())
    TopLevelFocusedRVData->GetItem(TopLevelFocusedItemNo)->Execute(this);
}

void TRVControlData::PaintBuffered(TCanvas& canvas, const QRect& clip) {
  // Draw items are not in a state to be painted while the document is being formatted.
  if ((State & rvstSkipFormatting) || (GetAbsoluteRootData()->State & rvstFormattingPart)) return;
  TRVStyle* style = GetRVStyle();
  if (!style) return;
  LastPaintError.clear();
  // Qt double-buffers the window already: the document is painted straight onto the control's canvas.
  const int saved = canvas.SaveDC();
  try {
    // QRect's right and bottom are inclusive, hence the 1 added: a clip at 0 that is 100 wide has
    // right() 99 and passes 100.
    style->GraphicInterface().IntersectClipRect(canvas, clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1);
    DrawBackground(canvas, clip, style->GraphicInterface(), true);
    // The painter draws from the clip's corner, as into a bitmap of the clip's size.
    style->GraphicInterface().SetWindowOrgEx(canvas, -clip.left(), -clip.top(), nullptr);
    PaintTo(canvas, clip, false, false, false, false, true, 0, 0, 0, ItemCount() - 1);
  } catch (const std::exception& e) {
    LastPaintError = QString::fromUtf8(e.what());
  }
  // Undoes the clip and the shifted origin after a failure too, so the error text, the carets and
  // the focus rectangle are drawn in the control's own coordinates.
  canvas.RestoreDC(saved);
  if (!LastPaintError.isNull() && !LastPaintError.isEmpty()) {
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.SetSize(10);
    canvas.Font.Color = 0x0000FF;
    canvas.Font.Style = 0;
    canvas.Brush.Color = 0xFFFFFF;
    canvas.Brush.Style = bsSolid;
    canvas.TextOut(0, 0, QStringLiteral("Error:") + LastPaintError);
  }
  PaintCarets(canvas);
  DrawFocusedRect(canvas);
}

void TRVControlData::PaintCarets(TCanvas& canvas) {
  if (const TRVDragDropCaretInfo* info = GetDragDropCaretInfo(); info && info->Drawn) DrawDragDropCaret(canvas, false);
}

void TRVControlData::XorDrawing() {
  if (!FXORDrawing) return;
  // Only the flag flips here; the repaint then shows or drops the image.
  XorImageDrawn = !XorImageDrawn;
  Invalidate();
}

void TRVControlData::XorDrawingEx(int x, int y) {
  MouseX = x;
  MouseY = y;
  RotateCoordsFromScreenToDoc(MouseX, MouseY, false, false);
  XorDrawing();
}

bool TRVControlData::ClearXorDrawing() {
  const bool drawn = XorImageDrawn;
  if (drawn) XorDrawing();
  return drawn;
}

void TRVControlData::AssignXorDrawing(const std::function<void(TCustomRVFormattedData*, uint32_t, int, int)>& p,
                                      const void* id) {
  // Must come before the new routine is set, since an image still shown belongs to the old one and
  // XorDrawing does nothing without a routine.
  ClearXorDrawing();
  FXORDrawing = p;
  FXorDrawingId = id;
}

void TRVControlData::UnAssignXorDrawing(const void* id) {
  // Only the id that installed the routine can remove it, and a null id matches nothing.
  if (!UsingThisXorDrawing(id)) return;
  if (XorImageDrawn) {
    XorImageDrawn = false;
    Invalidate();
  }
  FXORDrawing = nullptr;
  FXorDrawingId = nullptr;
}

void TRVControlData::ClearTemporal() {
  if (DrawItems && DrawItems->Count() > 0) {
    TopLevelFocusedItemNo = -1;
    TopLevelFocusedRVData = nullptr;
  }
  TCustomRVFormattedData::ClearTemporal();
}

void TRVControlData::DeleteParas(int firstItemNo, int lastItemNo) {
  TCustomRVFormattedData::DeleteParas(firstItemNo, lastItemNo);
  // The pair may point at an item, or into a cell document, that has just been deleted.
  TopLevelFocusedItemNo = -1;
  TopLevelFocusedRVData = nullptr;
}

void TRVControlData::Deselect(TCustomRVItemInfo* newPartiallySelected, bool makeEvent) {
  if (State & rvstDeselecting) return;
  {
    // Clearing the focus may lead back here, and the flag makes such a nested call return at once.
    // The guard drops it at the end of the block, even on an exception and before the inherited
    // Deselect runs.
    State |= rvstDeselecting;
    const auto restore = qScopeGuard([this] { State &= ~TRVStates(rvstDeselecting); });
    ClearFocus();
    if (TopLevelFocusedItemNo >= 0) Invalidate();
    TopLevelFocusedItemNo = -1;
    TopLevelFocusedRVData = nullptr;
  }
  TCustomRVFormattedData::Deselect(newPartiallySelected, makeEvent);
}

}  // namespace tavrino::rv
