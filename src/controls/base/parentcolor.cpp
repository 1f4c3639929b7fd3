/*
 * Pushes a colour change down to direct child widgets and looks a parent's colour up for them.
 */
#include "controls/base/parentcolor.h"

#include <QWidget>

namespace tavrino::rz {

void NotifyParentColorChanged(QWidget* parent) {
  if (!parent) return;
  // Iterating a copy keeps the loop valid when a client adds children while it reacts.
  const QObjectList children = parent->children();
  for (QObject* child : children)
    if (auto* client = dynamic_cast<IParentColorClient*>(child)) client->ParentColorChanged();
}

TColor ParentWindowColor(const QWidget* control, TColor own) {
  const QWidget* parent = control ? control->parentWidget() : nullptr;
  if (!parent) return own;
  const QVariant c = parent->property("Color");
  return c.isValid() ? TColor(c.toInt()) : FromQColor(parent->palette().color(QPalette::Window));
}

}  // namespace tavrino::rz
