/*
 * Disables a widget and shows the wait cursor for as long as a guard object lives, optionally with
 * a busy text. The constructor records which text property it changed, and the destructor uses
 * that record to put the old text back.
 */
#include "protocol/base/waitctrl.h"

#include <QApplication>
#include <QVariant>

namespace tavrino {

TWaitCtrl::TWaitCtrl(QWidget* ACn, const QString& AText) : FCn(ACn) {
  if (FCn) {
    FCn->setEnabled(false);
    if (!AText.isEmpty()) {
      if (FCn->metaObject()->indexOfProperty("text") >= 0)
        FProperty = "text";
      else if (FCn->metaObject()->indexOfProperty("Caption") >= 0)
        FProperty = "Caption";  // the framed controls' own
      else if (FCn->isWindow())
        FProperty = "windowTitle";
      if (!FProperty.isEmpty()) {
        FHasCaption = true;
        FOldText = FCn->property(FProperty.constData()).toString();
        FCn->setProperty(FProperty.constData(), AText);
      }
    }
  }
  // Qt stacks override cursors, so this push, made even without a widget, pairs with the one pop
  // in the destructor.
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

TWaitCtrl::~TWaitCtrl() {
  if (FCn) {
    if (FHasCaption) FCn->setProperty(FProperty.constData(), FOldText);
    // Enabled afterwards even when it was disabled before, as every command handler expects.
    FCn->setEnabled(true);
  }
  QApplication::restoreOverrideCursor();
}

std::unique_ptr<TWaitCtrl> StartWaitCtrl(QWidget* ACn, const QString& AText) {
  return std::make_unique<TWaitCtrl>(ACn, AText);
}

}  // namespace tavrino
