/*
 * Draws the two arrow cursors used for picking table rows and columns, and registers them under
 * their cursor numbers.
 */
#include <QCursor>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>

#include "richtext/table/rvtable.h"
#include "richtext/viewer/daruzade.h"

namespace tavrino::rv {

namespace {

// A short thick arrow pointing down, its tip the hot spot; transposed it points right.
QPolygon SelectArrow(bool pointsRight) {
  const QPoint points[] = {{14, 3}, {18, 3}, {18, 13}, {22, 13}, {16, 20}, {10, 13}, {14, 13}};
  QPolygon arrow;
  for (const QPoint& p : points) arrow << (pointsRight ? p.transposed() : p);
  return arrow;
}

QCursor SelectArrowCursor(bool pointsRight) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(Qt::white);
  p.setBrush(Qt::black);
  p.drawPolygon(SelectArrow(pointsRight));
  // These hot spots must follow the tip point {16, 20} in SelectArrow: transposing swaps it to
  // (20, 16), so moving the tip means changing both pairs.
  return pointsRight ? QCursor(pixmap, 20, 16) : QCursor(pixmap, 16, 20);
}

QCursor SelectRowCursor() { return SelectArrowCursor(true); }
QCursor SelectColCursor() { return SelectArrowCursor(false); }

}  // namespace

void TRVTableItemInfo::RegisterCursors() {
  // A function-local static runs its initializer once, so repeated calls register nothing again.
  static const bool registered = [] {
    RegisterRVCursor(crRVSelectRow, SelectRowCursor);
    RegisterRVCursor(crRVSelectCol, SelectColCursor);
    return true;
  }();
  (void)registered;
}

}  // namespace tavrino::rv
