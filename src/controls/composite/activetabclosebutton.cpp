/*
 * Draws the close cross of the active tab and runs OnClose when a left press is released while
 * FDown still holds. The constructor points OnClose at the tab control, and an owner may replace
 * it.
 */
#include "controls/composite/activetabclosebutton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "controls/base/glyphs.h"
#include "controls/composite/tabcontrol.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {

TRzActiveTabCloseButton::TRzActiveTabCloseButton(TRzCustomTabControl* tabControl) : TRzTabButton(tabControl) {
  // Away from the mouse only a cross is drawn, so Qt has to paint what lies behind the button
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  OnClose = [tabControl] { tabControl->CloseActiveTab(); };
}

void TRzActiveTabCloseButton::DoClose() {
  if (OnClose) OnClose();
}

void TRzActiveTabCloseButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TCanvas canvas(&painter);
  const TRect r{0, 0, width(), height()};
  if (FMouseOverButton) {
    DrawButtonFace(canvas, r, *FTabControl, true, FFrameColor, true, FDown);
    DrawCloseCross(canvas, r, FTabControl->TabColors().HighlightBar());
  } else {
    DrawCloseCross(canvas, r, FFrameColor);
  }
}

void TRzActiveTabCloseButton::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  FPressed = FDown = true;
  repaint();
}

void TRzActiveTabCloseButton::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  FPressed = false;
  if (FDown) {
    // The button is marked up before OnClose runs, because afterwards it may no longer exist to be
    // changed.
    FDown = false;
    // OnClose may free the tab control with the button, as the plain tab button guards too.
    const QPointer<TRzActiveTabCloseButton> alive(this);
    DoClose();
    if (!alive) return;
    repaint();
    UpdateMouseOver();
  }
}

}  // namespace tavrino::rz
