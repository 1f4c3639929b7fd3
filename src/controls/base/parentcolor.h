#pragma once
// The parent-colour notification: a control whose Color changes tells its child widgets, and those
// that take their parent's colour (ParentColor) follow it.
#include "platform/base/colors.h"

class QWidget;

namespace tavrino::rz {

class IParentColorClient {
 public:
  virtual ~IParentColorClient() = default;
  // The parent's colour changed; a control with ParentColor takes it, the others ignore it.
  virtual void ParentColorChanged() = 0;
};

// Tells every child widget of Parent that listens that Parent's colour changed.
void NotifyParentColorChanged(QWidget* parent);
// The colour of Control's parent: its "Color" property, or the window colour of a parent without one.
// The control's own colour when it has no parent.
TColor ParentWindowColor(const QWidget* control, TColor own);

}  // namespace tavrino::rz
