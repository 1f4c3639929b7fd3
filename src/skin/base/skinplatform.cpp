/*
 * Answers version, opacity and screen questions for the skin code through Qt. The version tests
 * share one fixed version pair, and the monitor query falls back to the primary screen query when
 * there is a single screen or no widget. The main form is one weak pointer kept for the whole
 * process.
 */
#include "skin/base/skinplatform.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "skin/base/skinvalues.h"

namespace tavrino::skin {
namespace {

// QRect::right() is left + width - 1, so the exclusive edge is built from the width: left 100 and
// width 50 give Right 150.
TRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

QPointer<QWidget>& MainForm() {
  static QPointer<QWidget> form;
  return form;
}

}  // namespace

void GetWindowsVersion(int& Major, int& Minor) {
  Major = 6;
  Minor = 1;
}

bool IsWindowsXPOrNewer() {
  int major, minor;
  GetWindowsVersion(major, minor);
  return major > 5 || (major == 5 && minor == 1);
}

bool IsWindows2000OrNewer() {
  int major, minor;
  GetWindowsVersion(major, minor);
  return major > 5 || (major == 5 && minor <= 2);
}

void SetWindowAlpha(QWidget* Wnd, uint8_t Alpha) {
  if (Wnd && Wnd->isWindow()) Wnd->setWindowOpacity(Alpha / 255.0);
}

bool HasMultipleMonitors() { return QGuiApplication::screens().size() > 1; }

void GetScreenArea(bool WorkArea, TRect& R) {
  QScreen* screen = QGuiApplication::primaryScreen();
  // With no primary screen, R keeps what the caller put in it.
  if (!screen) return;
  if (WorkArea) {
    R = FromQRect(screen->availableGeometry());
  } else {
    const QSize size = screen->size();
    R = {0, 0, size.width(), size.height()};
  }
}

void GetMonitorArea(QWidget* Wnd, bool WorkArea, TRect& R) {
  QScreen* screen = HasMultipleMonitors() && Wnd ? Wnd->screen() : nullptr;
  if (!screen) {
    GetScreenArea(WorkArea, R);
    return;
  }
  R = FromQRect(WorkArea ? screen->availableGeometry() : screen->geometry());
}

void SetApplicationMainForm(QWidget* Form) { MainForm() = Form; }

QWidget* ApplicationMainForm() { return MainForm(); }

}  // namespace tavrino::skin
