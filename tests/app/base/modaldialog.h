#pragma once
// Acts on a modal dialog while it runs: the action is queued before the dialog opens and runs inside
// its event loop; a dialog the action left open is closed, so a failing test never hangs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace tavrino::test {

// Buttons take the focus when pressed, which a window only gives while it is active.
inline void Activate(QWidget& Window) {
  QApplication::setActiveWindow(&Window);
}

inline void WhenModal(const std::function<void(QDialog&)>& Action) {
  QTimer::singleShot(0, [Action] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      ADD_FAILURE() << "no modal dialog is open";
      return;
    }
    Activate(*dialog);
    Action(*dialog);
    if (dialog->isVisible()) {
      ADD_FAILURE() << "the dialog is still open";
      dialog->done(-1);
    }
  });
}

}  // namespace tavrino::test
