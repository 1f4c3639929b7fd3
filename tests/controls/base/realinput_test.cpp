#include <gtest/gtest.h>

#include <QWidget>
#include <vector>

#include "realinput.h"

namespace {

// Records the events the helper delivers, in order, as the table of X11 forms names them.
class TRecorder : public QWidget {
 public:
  std::vector<QString> Seen;

 protected:
  bool event(QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress: Seen.push_back("Press"); break;
      case QEvent::MouseButtonRelease: Seen.push_back("Release"); break;
      case QEvent::MouseButtonDblClick: Seen.push_back("DblClick"); break;
      case QEvent::ContextMenu:
        Seen.push_back(static_cast<QContextMenuEvent*>(e)->reason() == QContextMenuEvent::Mouse ? "Menu(mouse)"
                                                                                                 : "Menu(key)");
        return true;
      case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        // The modifier keys' own presses come first, as from a keyboard; the table is about the key itself.
        if (k->key() >= Qt::Key_Shift && k->key() <= Qt::Key_Alt) return true;
        Seen.push_back(QStringLiteral("Key %1 %2 [%3]")
                           .arg(k->key(), 0, 16)
                           .arg(int(k->modifiers()), 0, 16)
                           .arg(QString::fromLatin1(k->text().toLatin1().toHex())));
        return true;
      }
      default: break;
    }
    return QWidget::event(e);
  }
};

TEST(RealInput, SendsTheFormsX11Delivers) {
  using namespace tavrino::test;
  struct Case {
    const char* name;
    std::function<void(QWidget*)> gesture;
    std::vector<QString> seen;
  };
  const QPoint at(5, 5);
  const Case cases[] = {
      {"double click", [&](QWidget* w) { x11::DoubleClick(w, at); }, {"Press", "Release", "DblClick", "Release"}},
      {"triple click",
       [&](QWidget* w) { x11::TripleClick(w, at); },
       {"Press", "Release", "DblClick", "Release", "Press", "Release"}},
      {"right click", [&](QWidget* w) { x11::RightClick(w, at); }, {"Press", "Menu(mouse)", "Release"}},
      {"Shift+Tab", [](QWidget* w) { x11::Key(w, Qt::Key_Tab, Qt::ShiftModifier); }, {"Key 1000002 2000000 []"}},
      {"Menu key", [](QWidget* w) { x11::MenuKey(w); }, {"Menu(key)", "Key 1000055 0 []"}},
      {"Delete", [](QWidget* w) { x11::Key(w, Qt::Key_Delete); }, {"Key 1000007 0 [7f]"}},
      {"Ctrl+A", [](QWidget* w) { x11::Key(w, Qt::Key_A, Qt::ControlModifier); }, {"Key 41 4000000 [01]"}},
      {"keypad Enter",
       [](QWidget* w) { x11::Key(w, Qt::Key_Enter, Qt::KeypadModifier); },
       {"Key 1000005 20000000 [0d]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecorder w;
    w.resize(50, 50);
    c.gesture(&w);
    EXPECT_EQ(w.Seen, c.seen);
  }
}

}  // namespace
