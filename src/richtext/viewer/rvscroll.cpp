#include "richtext/viewer/rvscroll.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "richtext/base/rvunits.h"

namespace tavrino::rv {

namespace {
const char* const kTagProperty = "rvTag";
}

int GetControlTopFromTag(const QWidget& control) {
  return std::clamp(control.property(kTagProperty).toInt(), -10000, 10000);
}

void SetControlTopFromTag(QWidget& control) { control.move(control.x(), GetControlTopFromTag(control)); }

void SetControlTag(QWidget& control, int top) { control.setProperty(kTagProperty, top); }

// Qt makes the window with the widget, so the step of a created window holds from the start.
TRVScroller::TRVScroller(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame);
  // Right to left only moves the vertical bar to the left: the view keeps the document's left edge at
  // position 0, so a mirrored horizontal bar would run against it.
  horizontalScrollBar()->setLayoutDirection(Qt::LeftToRight);
  FSmallStep = GetDefSmallStep();
  ResetScrollPos();
  AdjustScrollBars();
}

void TRVScroller::SetBorderStyle(TBorderStyle value) {
  FBorderStyle = value;
  setFrameShape(value == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TRVScroller::SetBiDiMode(TRVBiDiMode value) {
  FBiDiMode = value;
  setLayoutDirection(value == rvbdRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

void TRVScroller::SetFocusSilent() {
  const QScopedValueRollback silent(FSilentFocusing, true);
  if (focusPolicy() != Qt::NoFocus && isEnabled() && isVisible()) setFocus(Qt::OtherFocusReason);
}

bool TRVScroller::FocusedEx() const {
  for (const QWidget* w = this; w;) {
    if (w->hasFocus()) return true;
    const auto* scroller = dynamic_cast<const TRVScroller*>(w);
    w = scroller ? scroller->InplaceEditorControl() : nullptr;
  }
  return false;
}

// Qt's enabled state already takes the parents in.
bool TRVScroller::EnabledEx() const { return isEnabled(); }

void TRVScroller::MoveChildControls(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  for (QObject* object : viewport()->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (!child) continue;
    if (dy != 0) {
      child->setProperty(kTagProperty, child->property(kTagProperty).toInt() + dy);
      SetControlTopFromTag(*child);
    }
    if (dx != 0) child->move(child->x() + dx, child->y());
  }
}

void TRVScroller::SetTracking(bool value) {
  FTracking = value;
  verticalScrollBar()->setTracking(value);
  horizontalScrollBar()->setTracking(value);
}

void TRVScroller::ResetScrollPos() { HPos = VPos = 0; }

void TRVScroller::AdjustScrollBars() {
  UpdateScrollBars(viewport()->width(), viewport()->height() / FSmallStep, true, true);
}

void TRVScroller::ApplyVScrollBarPolicy() {
  setVerticalScrollBarPolicy(!FVScrollVisible    ? Qt::ScrollBarAlwaysOff
                             : FVDisableNoScroll ? Qt::ScrollBarAlwaysOn
                                                 : Qt::ScrollBarAsNeeded);
}

void TRVScroller::SetVDisableNoScroll(bool value) {
  FVDisableNoScroll = value;
  ApplyVScrollBarPolicy();
}

void TRVScroller::SetVScrollVisible(bool value) {
  const bool switchedOn = value && !FVScrollVisible;
  FVScrollVisible = value;
  ApplyVScrollBarPolicy();
  if (Loading) {
    UpdateScrollBars(XSize, YSize, true, true);
    return;
  }
  UpdateScrollBars(XSize, YSize, false, true);
  // A bar that stays when nothing scrolls narrows the view for good: the horizontal range follows.
  if (switchedOn && FVDisableNoScroll) UpdateScrollBars(XSize, YSize, true, true);
}

void TRVScroller::SetHScrollVisible(bool value) {
  FHScrollVisible = value;
  setHorizontalScrollBarPolicy(value ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  UpdateScrollBars(XSize, YSize, true, true);
}

int TRVScroller::VScrollMax() const {
  const int max = FVScrollMax - FVScrollPage + 1;
  return FVScrollVisible ? std::max(max, 0) : max;
}

int TRVScroller::HScrollMax() const {
  const int max = FHScrollMax - FHScrollPage + 1;
  return FHScrollVisible ? std::max(max, 0) : max;
}

void TRVScroller::ShowPositions() {
  const QScopedValueRollback setting(FSettingBars, true);
  QScrollBar* h = horizontalScrollBar();
  h->setRange(0, std::max(FHScrollMax - FHScrollPage + 1, 0));
  h->setPageStep(std::max(FHScrollPage, 1));
  h->setSingleStep(FSmallStep);
  h->setValue(HPos);
  QScrollBar* v = verticalScrollBar();
  v->setRange(0, std::max(FVScrollMax - FVScrollPage + 1, 0));
  v->setPageStep(std::max(FVScrollPage, 1));
  v->setSingleStep(1);
  v->setValue(VPos);
}

void TRVScroller::UpdateScrollBars(int xs, int ys, bool updateH, bool) {
  if (FUpdatingScrollBars) return;
  {
    const QScopedValueRollback updating(FUpdatingScrollBars, true);
    if (updateH) {
      XSize = xs;
      FHScrollPage = viewport()->width();
      FHScrollMax = XSize - 1;
      HPos = std::clamp(HPos, 0, std::max(XSize - viewport()->width(), 0));
    }
    YSize = ys;
    FVScrollPage = viewport()->height() / FSmallStep;
    FVScrollMax = YSize - 1;
    VPos = std::clamp(VPos, 0, std::max(YSize - FVScrollPage, 0));
    ShowPositions();
  }
  DoResize();
}

void TRVScroller::SetVPos(int p, bool redraw) {
  if (NoVScroll) p = 0;
  const int old = VPos;
  // As the bar clamps a position: to 0 .. maximum - page + 1.
  VPos = std::clamp(p, 0, std::max(FVScrollMax - FVScrollPage + 1, 0));
  if (VPos == old) return;
  BeforeScroll();
  ShowPositions();
  // The pixels scroll without the children (given a rectangle, Qt leaves them); they move by their tags.
  const int dy = (old - VPos) * FSmallStep;
  MoveChildControls(0, dy);
  if (redraw) {
    if (FullRedraw)
      viewport()->update();
    else
      viewport()->scroll(0, dy, viewport()->rect());
  }
  DoVScrolled();
}

void TRVScroller::SetHPos(int x) {
  const int old = HPos;
  HPos = std::clamp(x, 0, std::max(FHScrollMax - FHScrollPage + 1, 0));
  if (HPos == old) return;
  BeforeScroll();
  ShowPositions();
  MoveChildControls(old - HPos, 0);
  if (FullRedraw)
    viewport()->update();
  else
    viewport()->scroll(old - HPos, 0, viewport()->rect());
  DoHScrolled();
}

void TRVScroller::DoVScrolled() {
  if (OnVScrolled) OnVScrolled();
}

void TRVScroller::DoHScrolled() {
  if (OnHScrolled) OnHScrolled();
}

void TRVScroller::DoResize() {
  if (OnResize) OnResize();
}

void TRVScroller::VScroll(TScrollCode code, int pos) {
  const int page = viewport()->height() / FSmallStep;
  switch (code) {
    case sbLineUp: return SetVScrollPos(VPos - FScrollFactor);
    case sbLineDown: return SetVScrollPos(VPos + FScrollFactor);
    case sbPageUp: return SetVScrollPos(VPos - page);
    case sbPageDown: return SetVScrollPos(VPos + page);
    case sbThumbPosition: return SetVScrollPos(pos);
    case sbThumbTrack:
      if (FTracking) SetVScrollPos(pos);
      return;
    case sbTop: return SetVScrollPos(0);
    case sbBottom: return SetVScrollPos(YSize);
  }
}

void TRVScroller::HScroll(TScrollCode code, int pos) {
  switch (code) {
    case sbLineUp: return SetHPos(HPos - FSmallStep * FScrollFactor);
    case sbLineDown: return SetHPos(HPos + FSmallStep * FScrollFactor);
    case sbPageUp: return SetHPos(HPos - viewport()->width());
    case sbPageDown: return SetHPos(HPos + viewport()->width());
    case sbThumbPosition: return SetHPos(pos);
    case sbThumbTrack:
      if (FTracking) SetHPos(pos);
      return;
    case sbTop: return SetHPos(0);
    case sbBottom: return SetHPos(XSize);
  }
}

void TRVScroller::scrollContentsBy(int, int) {
  // The user moved a bar (or the bars are being set here): take its position.
  if (FSettingBars) return;
  const int v = verticalScrollBar()->value(), h = horizontalScrollBar()->value();
  if (v != VPos) VScroll(sbThumbPosition, v);
  if (h != HPos) HScroll(sbThumbPosition, h);
}

int TRVScroller::WheelScrollLines() const { return QApplication::wheelScrollLines(); }

bool TRVScroller::DoMouseWheel(bool down) {
  if (WheelStep == 0) return false;
  const int lines = WheelScrollLines();
  if (lines == 0) return false;
  const int steps = lines < 0 ? viewport()->height() / FSmallStep : RV_Round(WheelStep * lines / 3.0);
  SetVScrollPos(down ? VPos + steps : VPos - steps);
  return true;
}

void TRVScroller::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta == 0) return QAbstractScrollArea::wheelEvent(event);
  // A control that does not scroll by the wheel leaves it to its parent, parts of notches included.
  if (WheelStep == 0 || WheelScrollLines() == 0) return event->ignore();
  // One request per whole notch, as the system sends them: the parts that finer wheels and touchpads send
  // add up until they make one.
  FWheelDelta += delta;
  const int notches = FWheelDelta / 120;
  FWheelDelta -= notches * 120;
  for (int i = 0; i < std::abs(notches); ++i) DoMouseWheel(notches < 0);
  event->accept();
}

void TRVScroller::keyPressEvent(QKeyEvent* event) {
  // The navigation keys are this control's own (the area's default would move the bars a second time).
  if (!KeyboardScroll) {
    // The keys move the owner's caret: the area's default would scroll the bars under it.
    switch (event->key()) {
      case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_End: case Qt::Key_Home:
      case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right: return;
      default: return QAbstractScrollArea::keyPressEvent(event);
    }
  }
  switch (event->key()) {
    case Qt::Key_PageUp: VScroll(sbPageUp); break;
    case Qt::Key_PageDown: VScroll(sbPageDown); break;
    case Qt::Key_End: VScroll(sbBottom); break;
    case Qt::Key_Home: VScroll(sbTop); break;
    case Qt::Key_Up: VScroll(sbLineUp); break;
    case Qt::Key_Down: VScroll(sbLineDown); break;
    case Qt::Key_Left: HScroll(sbLineUp); break;
    case Qt::Key_Right: HScroll(sbLineDown); break;
    default: return QAbstractScrollArea::keyPressEvent(event);
  }
  event->accept();
}

}  // namespace tavrino::rv
