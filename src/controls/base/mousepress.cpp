#include "controls/base/mousepress.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace tavrino::rz {

bool HiddenInWindow(const QWidget* control) {
  for (const QWidget* w = control; w && !w->isWindow(); w = w->parentWidget())
    if (w->isHidden()) return true;
  return false;
}

bool PressHandedOver(const QWidget* control, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos) {
  if ((buttons & ~button) == Qt::NoButton) return false;
  return !control->rect().contains(pos) || HiddenInWindow(control);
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
  if (event->type() != QEvent::MouseButtonRelease) return false;
  if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
  // The window's own copy of the event comes first. Qt may hand it to no widget at all (after a pop-up
  // closed by a press, while another button is held): once it has been handled, a press still on with
  // the left button up has lost its release.
  if (watched->isWindowType()) {
    if (!FCheckPosted) {
      FCheckPosted = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            FCheckPosted = false;
            if (!FWatching || (QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
            Stop();
            if (FLost) FLost();
          },
          Qt::QueuedConnection);
    }
    return false;
  }
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget == FControl || FControl->isAncestorOf(widget)) return false;
  Stop();
  if (FLost) FLost();
  return false;
}

}  // namespace tavrino::rz
