#include "controls/base/parentcolor.h"

#include <QWidget>

namespace tavrino::rz {

void NotifyParentColorChanged(QWidget* parent) {
  if (!parent) return;
  const QObjectList children = parent->children();
  for (QObject* child : children)
    if (auto* client = dynamic_cast<IParentColorClient*>(child)) client->ParentColorChanged();
}

}  // namespace tavrino::rz
