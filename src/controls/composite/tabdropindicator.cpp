/*
 * Shows, moves and hides the drop arrow as a masked child of the tab control's window. Toggle
 * places and shapes it, and painting just fills it with one colour. The caller must pass the same
 * rectangle again to remove it.
 */
#include "controls/composite/tabdropindicator.h"

#include <QPainter>
#include <QPolygon>

#include "controls/composite/tabcontrol.h"

namespace tavrino::rz {

TRzTabDropIndicator::TRzTabDropIndicator(TRzCustomTabControl* tabControl)
    : QWidget(tabControl->window()), FTabControl(tabControl) {
  // The arrow may lie under the pointer, so mouse events have to pass through to the widgets
  // below.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void TRzTabDropIndicator::Toggle(const TRect& rect) {
  if (isVisible() && rect == FShown) {
    hide();
    FShown = {};
    return;
  }
  FShown = rect;
  QWidget* host = parentWidget();
  const QPoint at(rect.Left, rect.Top);
  // The rectangle is in the control's coordinates and needs mapping unless the control is itself
  // the window.
  const QPoint origin = host == FTabControl ? at : FTabControl->mapTo(host, at);
  setGeometry(QRect(origin, QSize(rect.Width(), rect.Height())));
  // The two black triangles of the picture leave the screen as it was; the rest is the arrow.
  static const QList<QPoint> kTriangles[4][2] = {
      {{{0, 0}, {8, 8}, {0, 8}}, {{7, 8}, {15, 0}, {15, 8}}},
      {{{1, 0}, {8, 0}, {8, 8}}, {{-1, 15}, {8, 7}, {8, 15}}},
      {{{-1, 8}, {-1, -1}, {8, -1}}, {{7, -1}, {15, 0}, {15, 8}}},
      {{{0, 0}, {7, 0}, {0, 7}}, {{0, 7}, {8, 15}, {0, 15}}}};
  // For tabs on top the area is 15 by 8, and cutting both lower corners leaves an arrow pointing
  // down.
  QRegion shape(0, 0, rect.Width(), rect.Height());
  for (const QList<QPoint>& triangle : kTriangles[FTabControl->TabOrientation()])
    shape -= QRegion(QPolygon(triangle));
  setMask(shape);
  raise();
  show();
}

void TRzTabDropIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(FTabControl->DragIndicatorColor()));
}

}  // namespace tavrino::rz
