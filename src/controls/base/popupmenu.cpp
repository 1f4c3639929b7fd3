/*
 * Shifts the requested point left by the menu's width, or half, before running it.
 */
#include "controls/base/popupmenu.h"

namespace tavrino::rz {

void TPopupMenu::Popup(int x, int y) {
  const int width = sizeHint().width();
  if (FAlignment == paRight) x -= width;
  if (FAlignment == paCenter) x -= width / 2;
  exec(QPoint(x, y));
}

}  // namespace tavrino::rz
