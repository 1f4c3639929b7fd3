#pragma once
#include "platform/base/colors.h"

class QFont;
class QWidget;

namespace tavrino {
struct TCanvasFont;
}

namespace tavrino::rz {

// A control's font as the canvas takes it: the widget font at 96 dpi in the palette's text colour.
TCanvasFont ControlCanvasFont(const QWidget* control);
TCanvasFont CanvasFontOf(const QFont& font, TColor color);
// The palette's text colour, which the canvas font of a control carries.
TColor ControlFontColor(const QWidget* control);
void SetControlFontColor(QWidget* control, TColor color);

}  // namespace tavrino::rz
