/*
 * Translates between a widget's font and palette and the font record that the canvas draws with.
 */
#include "controls/base/controlfont.h"

#include <QFont>
#include <QWidget>
#include <cmath>

#include "platform/graphics/canvas.h"

namespace tavrino::rz {

TCanvasFont CanvasFontOf(const QFont& font, TColor color) {
  TCanvasFont f;
  f.Name = font.family();
  // pixelSize is -1 for a font set in points, which is then converted at 96 dpi: 9 points become
  // 12 pixels, stored as -12.
  f.Height = font.pixelSize() > 0 ? -font.pixelSize() : -static_cast<int>(std::lround(font.pointSizeF() * 96 / 72));
  f.Color = color;
  f.Style = (font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) | (font.underline() ? fsUnderline : 0) |
            (font.strikeOut() ? fsStrikeOut : 0);
  return f;
}

TCanvasFont ControlCanvasFont(const QWidget* control) {
  return CanvasFontOf(control->font(), ControlFontColor(control));
}

TColor ControlFontColor(const QWidget* control) { return FromQColor(control->palette().color(QPalette::WindowText)); }

void SetControlFontColor(QWidget* control, TColor color) {
  QPalette p = control->palette();
  // Without a colour group this sets the role for all groups, including disabled.
  p.setColor(QPalette::WindowText, ToQColor(color));
  control->setPalette(p);
}

}  // namespace tavrino::rz
