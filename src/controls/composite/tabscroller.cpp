/*
 * Paints a button split into two arrow halves and turns mouse presses on them into scroll calls on
 * the tab control. A press fixes the active half in FCurrent and arms the repeat timer, moves set
 * FDown as the pointer leaves and re-enters that half, and Fire runs from the timer or the
 * release. HalfEnabled reads the control's tabs anew at each paint, and its answer changes only
 * the drawing, not whether a press fires.
 */
#include "controls/composite/tabscroller.h"

#include <QMouseEvent>
#include <QPointer>
#include <QPainter>

#include "controls/base/colormath.h"
#include "controls/base/glyphs.h"
#include "controls/composite/tabcontrol.h"
#include "controls/composite/tabcontrol_p.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {

TRzTabScroller::TRzTabScroller(TRzCustomTabControl* tabControl) : TRzTabButton(tabControl) {
  OnDownLeftClick = [tabControl] { tabControl->ScrollDownLeft(); };
  OnUpRightClick = [tabControl] { tabControl->ScrollUpRight(); };
}

// Defaulted here because the header only forward-declares TTimer, and the unique_ptr needs the
// complete type to delete it.
TRzTabScroller::~TRzTabScroller() = default;

void TRzTabScroller::SetOrientation(TOrientation value) {
  if (value == FOrientation) return;
  FOrientation = value;
  update();
}

void TRzTabScroller::DoDownLeftClick() {
  if (OnDownLeftClick) OnDownLeftClick();
}

void TRzTabScroller::DoUpRightClick() {
  if (OnUpRightClick) OnUpRightClick();
}

// A half is idle at the start of the row or when the row's end is in view.
bool TRzTabScroller::HalfEnabled(TRzTabScrollerBtn half) const {
  const TRzCustomTabControl& tc = *FTabControl;
  // Down-left leads to the first tab unless exactly one of toRight and tsReverse holds: toRight
  // with another sequence gives true == false, so there the up half leads to the start.
  const bool standardLike = (tc.TabOrientation() == toRight) == (tc.TabSequence() == tsReverse);
  const bool towardStart = half == sbDownLeft ? standardLike : !standardLike;
  // At the start when no visible tab lies before the first in view (a hidden first tab is no room to
  // scroll back into).
  if (towardStart) {
    for (int i = 0; i < tc.FirstInView() && i < tc.Tabs().Count(); ++i)
      if (tc.Tabs()[i]->Visible) return true;
    return false;
  }
  // Hidden tabs at the end are no room to scroll; with no visible tab last stays -1 and the half
  // is idle.
  int last = -1;
  for (int i = tc.Tabs().Count() - 1; i >= 0 && last < 0; --i)
    if (tc.Tabs()[i]->Visible) last = i;
  return last >= 0 && !tc.TabIndexInView(last);
}

void TRzTabScroller::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TCanvas canvas(&painter);
  const int w = width(), h = height();
  const bool horizontal = FOrientation == orHorizontal;
  // At width 21 the halves span 0 to 11 and 10 to 21, sharing column 10; vertically the down half
  // is the lower one.
  const TRect first = horizontal ? TRect{0, 0, w / 2 + 1, h} : TRect{0, h - h / 2 - 1, w, h};
  const TRect second = horizontal ? TRect{w - w / 2 - 1, 0, w, h} : TRect{0, 0, w, h / 2 + 1};
  const TColor frame = LightenColor(FFrameColor, 30);
  const struct {
    TRect Rect;
    TRzTabScrollerBtn Half;
    uint8_t Arrow;
  } halves[] = {{first, sbDownLeft, uint8_t(horizontal ? adLeft : adDown)},
                {second, sbUpRight, uint8_t(horizontal ? adRight : adUp)}};
  for (const auto& half : halves) {
    const bool enabled = HalfEnabled(half.Half);
    DrawButtonFace(canvas, half.Rect, *FTabControl, enabled, frame, FMouseOverButton && FOver == half.Half,
                   FDown && FCurrent == half.Half);
    DrawArrowGlyph(canvas, half.Rect, 0, half.Arrow, false, enabled);
  }
}

TRzTabScrollerBtn TRzTabScroller::HalfAt(QPoint p) const {
  // The middle pixel counts as up-right in both orientations: at size 21 that is position 10.
  if (FOrientation == orVertical) return p.y() <= height() / 2 ? sbUpRight : sbDownLeft;
  return p.x() >= width() / 2 ? sbUpRight : sbDownLeft;
}

void TRzTabScroller::Fire() {
  if (FCurrent == sbDownLeft)
    DoDownLeftClick();
  else
    DoUpRightClick();
}

void TRzTabScroller::Tick() {
  // The first tick replaces the initial delay with the repeat delay. The timer keeps running while
  // the pointer is off the half, so scrolling resumes when it returns.
  FRepeatTimer->SetInterval(FDelay);
  if (!FDown || !FPressed) return;
  try {
    Fire();
  } catch (...) {
    // Stopped before the rethrow, or a failing handler would be called again at the next interval.
    FRepeatTimer->SetEnabled(false);
    throw;
  }
}

void TRzTabScroller::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  FCurrent = HalfAt(event->position().toPoint());
  FPressed = FDown = true;
  update();
  // Nothing is fired yet: a click shorter than the initial delay scrolls once, at the release.
  StartTimer(FRepeatTimer, FInitialDelay, [this] { Tick(); });
}

void TRzTabScroller::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  const QPoint p = event->position().toPoint();
  if (FPressed) {
    const bool down = rect().contains(p) && HalfAt(p) == FCurrent;
    if (down != FDown) {
      FDown = down;
      update();
    }
  } else if (!FMouseOverButton) {
    UpdateMouseOver();
  } else if (HalfAt(p) != FOver) {
    FOver = HalfAt(p);
    update();
  }
}

void TRzTabScroller::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
  FPressed = false;
  if (FDown) {
    FDown = false;
    // The handler may delete the scroller, so the repaint needs the guard.
    const QPointer<TRzTabScroller> alive(this);
    Fire();
    if (alive) update();
  }
}

// Hidden or disabled, the scroller is given no release: a held half lets go here, so the repeat stops.
bool TRzTabScroller::event(QEvent* event) {
  const bool lost = event->type() == QEvent::Hide || (event->type() == QEvent::EnabledChange && !isEnabled());
  if (lost && FPressed) {
    if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
    FPressed = FDown = false;
    update();
  }
  return TRzTabButton::event(event);
}

}  // namespace tavrino::rz
