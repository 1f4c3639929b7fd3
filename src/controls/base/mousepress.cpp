#include "controls/base/mousepress.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <bit>

namespace tavrino::rz {

namespace {

// Whether the control, or a parent below its window, is hidden (a page turned away); the window itself
// may not be shown, as for a control driven on its own.
bool HiddenInWindow(const QWidget* control) { return !control->isVisibleTo(control->window()); }

// Moves the focus from the control to the next one in the window that can take it, as Qt does when a
// focused control is hidden, or clears it where none can.
void PassFocusOn(QWidget* widget) {
  for (QWidget* next = widget->nextInFocusChain(); next && next != widget; next = next->nextInFocusChain())
    if (next->window() == widget->window() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus) &&
        !HiddenInWindow(next) && !widget->isAncestorOf(next)) {
      next->setFocus(Qt::TabFocusReason);
      return;
    }
  widget->clearFocus();
}

// While a button is held, Qt gives the focus for another button's press to the widget the held one went
// down on, even when that widget or its page is hidden. The focus stays where it was, or goes on as it
// does when a focused control is hidden.
class THiddenFocusGuard : public QObject {
 public:
  void Watch(QApplication* app) {
    app->installEventFilter(this);
    // Qt tells of a change after the widget that gets the focus has heard of it: until then this is the
    // widget that had it.
    connect(app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FLast = now; });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Qt moves the focus off a control being hidden only when another one in the window takes it, and
    // leaves it on the hidden control otherwise: it goes on, or away, as from any hidden control.
    if (event->type() == QEvent::Hide && watched->isWidgetType() && !static_cast<QWidget*>(watched)->isWindow()) {
      if (QWidget* focus = QApplication::focusWidget();
          focus && (focus == watched || static_cast<QWidget*>(watched)->isAncestorOf(focus)) && HiddenInWindow(focus))
        PassFocusOn(focus);
      return false;
    }
    if (event->type() != QEvent::FocusIn || !watched->isWidgetType()) return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // A closing pop-up gives the focus back to the control that last had it in the window, even when that
    // control was hidden while the pop-up showed: it goes on as from a focused control hidden.
    if (reason == Qt::PopupFocusReason && HiddenInWindow(static_cast<QWidget*>(watched))) {
      PassFocusOn(static_cast<QWidget*>(watched));
      return true;
    }
    if (reason != Qt::MouseFocusReason) return false;
    // Only a press handed over: the button that went down on the widget is still held beside the new one.
    if (std::popcount(static_cast<unsigned>(QGuiApplication::mouseButtons().toInt())) < 2) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!HiddenInWindow(widget)) return false;
    if (QWidget* last = FLast.data(); last && last != widget && last->window() == widget->window() &&
                                      last->isEnabled() && !HiddenInWindow(last))
      last->setFocus(Qt::OtherFocusReason);
    else
      PassFocusOn(widget);
    return true;
  }

 private:
  QPointer<QWidget> FLast;
};

void InstallHiddenFocusGuard() {
  // Only an application with widgets has controls to guard.
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return;
  static THiddenFocusGuard guard;
  guard.Watch(app);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallHiddenFocusGuard)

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

void TPressWatch::Lose() {
  Stop();
  FLost();
}

bool TPressWatch::eventFilter(QObject* watched, QEvent* event) {
  // A modal window that opens while the button is held blocks the control's window: Qt hands the release to
  // no one there, not even the window.
  if (event->type() == QEvent::WindowBlocked) {
    if (watched == FControl->window()) Lose();
    return false;
  }
  if (event->type() != QEvent::MouseButtonRelease) return false;
  if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
  // The window's own copy of the event comes first. Qt may hand it to no widget at all (after a pop-up
  // closed by a press, while another button is held): once it has been handled, a press still on with
  // the left button up has lost its release.
  if (watched->isWindowType()) {
    if (!FCheckPosted) {
      FCheckPosted = true;  // flag: cleared by the posted check it marks, which a scope guard would clear first
      QMetaObject::invokeMethod(
          this,
          [this] {
            FCheckPosted = false;
            if (FWatching && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) Lose();
          },
          Qt::QueuedConnection);
    }
    return false;
  }
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget != FControl && !FControl->isAncestorOf(widget)) Lose();
  return false;
}

}  // namespace tavrino::rz
