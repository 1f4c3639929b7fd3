/*
 * Works out screen rectangles from Qt's screens and holds the wait cursor for the length of a
 * scope. The desktop query turns the gap between a screen's full and available geometry into a
 * bar, and a separate rule takes that bar off the desktop. The monitor queries answer an empty
 * rectangle when there is no screen.
 */
#include "controls/base/screenhelpers.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tavrino::rz {
namespace {

TRect ScreenRect(const QRect& r) { return TRect::FromQRect(r); }

// A missing control, or one without a screen, falls back to the primary screen, which is itself
// null when no screen exists.
const QScreen* ScreenOf(const QWidget* control) {
  if (control && control->screen()) return control->screen();
  return QGuiApplication::primaryScreen();
}

}  // namespace

// The bar is clipped to the desktop first so that the edge tests can compare for equality. On a
// desktop of 0,0,1920,1080 a bar of 0,1040,1920,1080 shares the left but not the top, so Bottom
// drops to 1040 and the answer is 1920.
int DesktopAreaWithoutTaskbar(const TRect& desktop, const std::optional<TRect>& taskbar, TRect& rect) {
  rect = desktop;
  if (!taskbar) return 0;
  const TRect t{std::max(taskbar->Left, desktop.Left), std::max(taskbar->Top, desktop.Top),
                std::min(taskbar->Right, desktop.Right), std::min(taskbar->Bottom, desktop.Bottom)};
  if (t.Left == rect.Left && t.Top == rect.Top) {
    if (t.Right == rect.Right)
      rect.Top += t.Height();  // along the top
    else
      rect.Left += t.Width();  // down the left
  } else if (t.Left == rect.Left) {
    rect.Bottom -= t.Height();
  } else {
    rect.Right -= t.Width();
  }
  return t.Width();
}

int GetDesktopAreaWithoutTaskbar(TRect& rect) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    rect = {};
    return 0;
  }
  const QRect full = screen->geometry(), avail = screen->availableGeometry();
  // The panel that the window manager reserves stands in for the taskbar.
  std::optional<TRect> bar;
  const TRect d = ScreenRect(full), a = ScreenRect(avail);
  // The first edge that differs wins, so a screen with space reserved on two edges loses just one
  // of them here.
  if (a.Top > d.Top)
    bar = TRect{d.Left, d.Top, d.Right, a.Top};
  else if (a.Bottom < d.Bottom)
    bar = TRect{d.Left, a.Bottom, d.Right, d.Bottom};
  else if (a.Left > d.Left)
    bar = TRect{d.Left, d.Top, a.Left, d.Bottom};
  else if (a.Right < d.Right)
    bar = TRect{a.Right, d.Top, d.Right, d.Bottom};
  return DesktopAreaWithoutTaskbar(d, bar, rect);
}

void GetControlMonitorWorkArea(const QWidget* control, TRect& rect) { GetMonitorWorkArea(ScreenOf(control), rect); }

int ControlMonitorWorkAreaWidth(const QWidget* control) {
  TRect r;
  GetControlMonitorWorkArea(control, r);
  return r.Width();
}

void GetMonitorWorkArea(const QScreen* monitor, TRect& rect) {
  rect = monitor ? ScreenRect(monitor->availableGeometry()) : TRect{};
}

void GetMonitorBounds(const QScreen* monitor, TRect& rect) { rect = monitor ? ScreenRect(monitor->geometry()) : TRect{}; }

QScreen* FindMonitorAtPoint(QPoint point) {
  for (QScreen* screen : QGuiApplication::screens())
    if (screen->geometry().contains(point)) return screen;
  return nullptr;
}

TWaitCursor::TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

TWaitCursor::~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }

}  // namespace tavrino::rz
