#include "controls/base/mousepress.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace tavrino::rz {

bool PressHandedOver(const QWidget* control, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos) {
  if ((buttons & ~button) == Qt::NoButton) return false;
  if (!control->rect().contains(pos)) return true;
  for (const QWidget* w = control; w && !w->isWindow(); w = w->parentWidget())
    if (w->isHidden()) return true;
  return false;
}

bool PopupHoldsTheMouse(const QWidget* control) {
  const QWidget* popup = QApplication::activePopupWidget();
  return popup && !popup->isAncestorOf(control);
}

TPressWatch::TPressWatch(QWidget* control, std::function<void()> lost)
    : QObject(control), FControl(control), FLost(std::move(lost)) {}

TPressWatch::~TPressWatch() { Stop(); }

void TPressWatch::Start() {
  if (FWatching || !qApp) return;
  FWatching = true;
  qApp->installEventFilter(this);
}

void TPressWatch::Stop() {
  if (!FWatching) return;
  FWatching = false;
  if (qApp) qApp->removeEventFilter(this);
}

bool TPressWatch::eventFilter(QObject* watched, QEvent* event) {
  // The window's own copy of the event comes first and is no widget's; the control's is its own to handle.
  if (event->type() != QEvent::MouseButtonRelease || !watched->isWidgetType()) return false;
  if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget == FControl || FControl->isAncestorOf(widget)) return false;
  Stop();
  if (FLost) FLost();
  return false;
}

}  // namespace tavrino::rz
