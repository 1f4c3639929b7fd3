#pragma once
#include <QtGlobal>
#include <vector>

namespace tavrino {

// The top-level windows of a process on an X display, topmost first: only those that are shown and owned
// by no other window (no WM_TRANSIENT_FOR); menus and tooltips, which bypass the window manager, are left
// out. Display names the display as DISPLAY does; null takes DISPLAY. Empty without a reachable display.
std::vector<quint32> ProcessTopLevelWindows(qint64 ProcessId, const char* Display = nullptr);

}  // namespace tavrino
