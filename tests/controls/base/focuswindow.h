#pragma once
#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

namespace tavrino::test {

// A shown, active top-level window, so that its children can take the focus.
struct FocusWindow : QWidget {
  FocusWindow() {
    resize(300, 200);
    show();
    QApplication::setActiveWindow(this);
  }
  // Delivers posted events (posted keys, queued calls) without waiting for anything.
  static void Deliver() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
  }
};

}  // namespace tavrino::test
