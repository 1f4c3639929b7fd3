/*
 * Paints an optional etched groove in a gap widget. The setters change state and size and request
 * a repaint, and paintEvent picks the line's direction from the current rectangle alone.
 */
#include "controls/widgets/spacer.h"

#include <QPainter>

#include "platform/graphics/canvas.h"

namespace tavrino::rz {

TRzSpacer::TRzSpacer(QWidget* parent) : QWidget(parent) { resize(8, 25); }

void TRzSpacer::SetGrooved(bool value) {
  if (FGrooved == value) return;
  FGrooved = value;
  update();
}

void TRzSpacer::SetOrientation(TOrientation value) {
  if (FOrientation == value) return;
  FOrientation = value;
  // Both arguments are read before the resize, so the default 8 by 25 becomes 25 by 8.
  resize(height(), width());
  update();
}

void TRzSpacer::paintEvent(QPaintEvent*) {
  if (!FGrooved) return;
  QPainter painter(this);
  TCanvas canvas(&painter);
  const QRect c = rect();
  // The line follows the shape, not the orientation.
  if (height() < width()) {
    const int y = c.height() / 2 + c.top() - 1;
    for (auto [color, dy] : {std::pair{clBtnShadow, 0}, std::pair{clBtnHighlight, 1}}) {
      canvas.Pen.Color = color;
      canvas.MoveTo(c.left() + 1, y + dy);
      canvas.LineTo(c.left() + c.width(), y + dy);
    }
  } else {
    // A square also lands here. At 8 by 25 the shadow is at x = 8 / 2 - 1 = 3, the highlight at 4.
    const int x = c.width() / 2 + c.left() - 1;
    for (auto [color, dx] : {std::pair{clBtnShadow, 0}, std::pair{clBtnHighlight, 1}}) {
      canvas.Pen.Color = color;
      canvas.MoveTo(x + dx, c.top() + 1);
      canvas.LineTo(x + dx, c.top() + c.height());
    }
  }
}

}  // namespace tavrino::rz
