#include "controls/base/mousepress.h"

#include <QWidget>

namespace tavrino::rz {

bool PressHandedOver(const QWidget* control, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos) {
  if ((buttons & ~button) == Qt::NoButton) return false;
  if (!control->rect().contains(pos)) return true;
  for (const QWidget* w = control; w && !w->isWindow(); w = w->parentWidget())
    if (w->isHidden()) return true;
  return false;
}

}  // namespace tavrino::rz
