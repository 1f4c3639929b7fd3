#pragma once
#include <memory>

#include "platform/base/colors.h"

class QObject;
class QWidget;

namespace tavrino::rv {

class TBitmap;
class TCanvas;

// Pictures of live controls for printers and bitmaps, which cannot show the controls themselves. Push
// buttons, line and multi-line edits and panels are drawn from their properties, so the picture does not
// depend on the control being on the screen; other widgets render themselves.
//
// Widgets stand in for the class library's controls: QPushButton for buttons, QLineEdit itself for edits,
// QPlainTextEdit and QTextEdit for memos, a plain QFrame for panels, QLabel for the windowless controls.
// Edits answer their 3D look and memos their alignment through the dynamic properties below.
inline constexpr const char* kCtl3DProperty = "Ctl3D";          // bool, true when absent
inline constexpr const char* kAlignmentProperty = "Alignment";  // int of TAlignment, left when absent

// A new bitmap of the control's size with the control drawn on it; filled with color first unless that
// is clNone.
std::unique_ptr<TBitmap> GetControlImage(QWidget& control, TColor color);
// Draws the control with its top-left corner at (x, y).
void DrawControlImage(QWidget& control, TCanvas& canvas, int x, int y);

// The widget whose client area a document's client coordinates refer to, and where the controls inserted
// into the document live: a scroll area's viewport, else the control itself (null for no widget).
QWidget* RVClientWidget(QObject* control);

}  // namespace tavrino::rv
