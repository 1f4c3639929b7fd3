#pragma once
#include <QPoint>
#include <optional>

#include "platform/graphics/gdi.h"

class QScreen;
class QWidget;

namespace tavrino::rz {

// The desktop less the taskbar; answers the taskbar's width, 0 when there is none.
int GetDesktopAreaWithoutTaskbar(TRect& rect);
// The rule behind it: a taskbar rectangle on one edge of the desktop is taken off that edge.
int DesktopAreaWithoutTaskbar(const TRect& desktop, const std::optional<TRect>& taskbar, TRect& rect);

void GetControlMonitorWorkArea(const QWidget* control, TRect& rect);
int ControlMonitorWorkAreaWidth(const QWidget* control);
void GetMonitorWorkArea(const QScreen* monitor, TRect& rect);
void GetMonitorBounds(const QScreen* monitor, TRect& rect);
// The first screen whose full rectangle holds Point, or none.
QScreen* FindMonitorAtPoint(QPoint point);

// The hourglass while long work runs, taken away however the work ends.
class TWaitCursor {
 public:
  TWaitCursor();
  ~TWaitCursor();
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Tells the form designer that a control changed; there is no designer here.
inline void NotifyDesignerModified(const QWidget*) {}

}  // namespace tavrino::rz
