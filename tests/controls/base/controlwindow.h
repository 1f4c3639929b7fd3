#pragma once
#include <QApplication>
#include <QEnterEvent>
#include <QWidget>

#include "controls/base/beep.h"
#include "platform/base/timer.h"

namespace tavrino::test {

// A window shown offscreen and made the active one, so that focus, keys and mouse reach its controls
// as on a screen. Timers started while it lives run on the manual clock.
class ControlWindow : public QWidget {
 public:
  ControlWindow() {
    TTimer::UseManualClock(true);
    resize(400, 300);
    setAttribute(Qt::WA_DontShowOnScreen);
  }
  ~ControlWindow() override { TTimer::UseManualClock(false); }

  void Show() {
    show();
    // A window closed just before (a popup) may still have its deactivation pending.
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(this);
    QCoreApplication::processEvents();
  }
};

// Counts the beeps of refused keys while it lives.
struct BeepCounter {
  int Count = 0;
  BeepCounter() {
    rz::SetBeepHook([this] { ++Count; });
  }
  ~BeepCounter() { rz::SetBeepHook({}); }
};

// The mouse coming over a widget and leaving it, as the window system reports it.
inline void Hover(QWidget& widget, bool over) {
  if (over) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), widget.mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(&widget, &enter);
  } else {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
  }
}

}  // namespace tavrino::test
