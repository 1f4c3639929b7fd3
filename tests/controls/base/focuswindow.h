#pragma once
#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <functional>
#include <vector>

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

// The ways a control is taken from under a held mouse button without seeing the release, and how it comes back.
struct TakeAway {
  const char* Name;
  std::function<void(QWidget&)> Take, Give;
};
inline const std::vector<TakeAway>& TakeAwayWays() {
  static const std::vector<TakeAway> ways = {
      {"disabled", [](QWidget& b) { b.setEnabled(false); }, [](QWidget& b) { b.setEnabled(true); }},
      {"hidden", [](QWidget& b) { b.hide(); }, [](QWidget& b) { b.show(); }},
  };
  return ways;
}

}  // namespace tavrino::test
