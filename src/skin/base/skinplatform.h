#pragma once
#include <cstdint>

class QWidget;

namespace tavrino::skin {

struct TRect;

// The platform reports itself as the NT family 6.1.
void GetWindowsVersion(int& Major, int& Minor);
bool IsWindowsXPOrNewer();
bool IsWindows2000OrNewer();

// Alpha 0..255 becomes the window's opacity; a widget that is not a window keeps its look.
void SetWindowAlpha(QWidget* Wnd, uint8_t Alpha);
bool HasMultipleMonitors();
// The primary screen's work area, or (0, 0, width, height) of the whole screen.
void GetScreenArea(bool WorkArea, TRect& R);
// The area of the screen that holds most of Wnd; the primary screen's when there is only one.
void GetMonitorArea(QWidget* Wnd, bool WorkArea, TRect& R);
// The application's main form, which the application names; none until it does, and none once that
// window is gone.
void SetApplicationMainForm(QWidget* Form);
QWidget* ApplicationMainForm();

}  // namespace tavrino::skin
