#pragma once
#include "platform/colors.h"

class QFont;
class QWidget;

namespace tavrino {
struct TCanvasFont;
}

namespace tavrino::rz {

// A control's font as the canvas takes it: the widget font at 96 dpi in the palette's text colour.
TCanvasFont ControlCanvasFont(const QWidget* control);
TCanvasFont CanvasFontOf(const QFont& font, TColor color);

}  // namespace tavrino::rz
