/*
 * Paints the common face of a tab control's small buttons and turns mouse events into three flags:
 * pressed, down and hovered. A press sets pressed and down together, dragging while pressed moves
 * down alone, and a release calls Clicked if down is still set. Subclasses read the flags when
 * they paint, so a change in the button's look is followed by a repaint.
 */
#include "controls/composite/tabbutton.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>

#include "controls/base/colormath.h"
#include "controls/base/gradient.h"
#include "controls/composite/tabcontrol.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {

void DrawButtonFace(TCanvas& canvas, const TRect& rect, const TRzCustomTabControl& tabControl, bool enabled,
                    TColor frameColor, bool hot, bool down) {
  const TColor base = tabControl.ButtonColor();
  canvas.Pen = TPen{frameColor, 1, psSolid, pmCopy};
  if (!enabled) {
    canvas.Brush = TBrush{LightenColor(clBtnShadow, 30), bsSolid};
    canvas.Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom);
  } else if (tabControl.UseGradients()) {
    // Down is tested before hot, so a pressed button darkens although the mouse is over it. Both
    // ends shift the same way, which keeps the gradient visible.
    TColor light = LightenColor(base, 20), dark = DarkenColor(base, 20);
    if (down)
      light = DarkenColor(light, 30), dark = DarkenColor(dark, 30);
    else if (hot)
      light = LightenColor(light, 30), dark = LightenColor(dark, 30);
    FillGradientRect(canvas, rect.Inflated(-1, -1), gdHorizontalEnd, light, dark, 1);
    // With a clear brush Rectangle draws the outline alone; a solid one would cover the gradient
    // just filled.
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom);
    canvas.Brush.Style = bsSolid;
  } else {
    TColor face = base;
    if (down)
      face = DarkenColor(face, 30);
    else if (hot)
      face = LightenColor(face, 30);
    canvas.Brush = TBrush{face, bsSolid};
    canvas.Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom);
  }
}

TRzTabButton::TRzTabButton(TRzCustomTabControl* tabControl) : QWidget(tabControl), FTabControl(tabControl) {
  // Qt does not erase the background for such a widget, so paintEvent has to cover the whole area.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  // Placed by the tab control when it paints.
  setGeometry(0, 0, 0, 0);
}

void TRzTabButton::SetFrameColor(TColor value) {
  if (value == FFrameColor) return;
  FFrameColor = value;
  update();
}

void TRzTabButton::UpdateMouseOver() {
  if (!isEnabled()) return;
  if (QApplication::widgetAt(QCursor::pos()) == this) {
    // flag: the hover state, set and cleared as the mouse comes and goes
    if (!FMouseOverButton) FMouseOverButton = true, repaint();
  } else if (FMouseOverButton) {
    FMouseOverButton = false;
    repaint();
  }
}

void TRzTabButton::enterEvent(QEnterEvent* event) {
  FMouseOverButton = true;
  QWidget::enterEvent(event);
  repaint();
}

void TRzTabButton::leaveEvent(QEvent* event) {
  FMouseOverButton = false;
  QWidget::leaveEvent(event);
  repaint();
}

void TRzTabButton::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  FPressed = FDown = true;
  update();
}

void TRzTabButton::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  if (FPressed) {
    // Qt keeps sending moves to the pressed widget when the pointer leaves it. On a button 16
    // wide, x = 20 clears FDown and a return to x = 5 sets it again.
    const bool down = rect().contains(event->position().toPoint());
    if (down != FDown) {
      FDown = down;
      update();
    }
  } else {
    UpdateMouseOver();
  }
}

void TRzTabButton::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  FPressed = false;
  if (FDown) {
    FDown = false;
    // Closing a tab may free the tab control, and this button with it.
    const QPointer<TRzTabButton> alive(this);
    Clicked();
    if (alive) update();
  }
}

}  // namespace tavrino::rz
