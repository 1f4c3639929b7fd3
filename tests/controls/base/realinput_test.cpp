/*
 * Checks that the input helpers in the x11 namespace send a widget the events a real X11 session
 * would, in the same order and with the same key text. Each row of the table pairs a gesture with
 * the full list of events it must cause. The gesture runs on a fresh TRecorder, which turns the
 * events it receives into short strings, and the two lists are then compared as a whole, so an
 * extra, missing or misplaced event fails the row.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <vector>

#include "realinput.h"

namespace {

// Records the events the helper delivers, in order, as the table of X11 forms names them.
class TRecorder : public QWidget {
 public:
  // Filled in order of arrival and not cleared anywhere, so each gesture needs its own recorder.
  std::vector<QString> Seen;

 protected:
  // Mouse buttons are noted and still go on to QWidget, while menu and key events end here. For
  // Shift+Tab this matters, as QWidget would otherwise use the key to move the focus.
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
        // Key and modifiers are written in hex, and so is each byte of the text, because control
        // characters could not be read otherwise. It also keeps a zero byte, [00], apart from no
        // text at all, []. Ctrl+A gives key 41, modifier 4000000 and text 01: "Key 41 4000000
        // [01]".
        Seen.push_back(QStringLiteral("Key %1 %2 [%3]")
                           .arg(k->key(), 0, 16)
                           .arg(int(k->modifiers()), 0, 16)
                           .arg(QString::fromLatin1(k->text().toLatin1().toHex())));
        return true;
      }
      // Other events, key releases among them, are not recorded, so the table says nothing about
      // them.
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
  // Modifier values add up: Ctrl 4000000 and keypad 20000000 give 24000000. With Ctrl a letter's
  // text is its code cut to five bits, so 41 becomes 01, but digits follow no such rule: 2 gives
  // 00, 3 gives 1b, 8 gives 7f and 1 stays 31. Delete has the text 7f on the main keys and none on
  // the keypad. The third press of a triple click is a plain Press, and a right click brings its
  // menu before the release.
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
      {"keypad Delete, NumLock off",
       [](QWidget* w) { x11::Key(w, Qt::Key_Delete, Qt::KeypadModifier); },
       {"Key 1000007 20000000 []"}},
      {"keypad 5, NumLock off",
       [](QWidget* w) { x11::Key(w, Qt::Key_Clear, Qt::KeypadModifier); },
       {"Key 100000b 20000000 []"}},
      {"keypad 7, NumLock on", [](QWidget* w) { x11::Key(w, Qt::Key_7, Qt::KeypadModifier); }, {"Key 37 20000000 [37]"}},
      {"Ctrl+keypad 7, NumLock on",
       [](QWidget* w) { x11::Key(w, Qt::Key_7, Qt::ControlModifier | Qt::KeypadModifier); },
       {"Key 37 24000000 [1f]"}},
      {"Ctrl+Space", [](QWidget* w) { x11::Key(w, Qt::Key_Space, Qt::ControlModifier); }, {"Key 20 4000000 [00]"}},
      {"Ctrl+2", [](QWidget* w) { x11::Key(w, Qt::Key_2, Qt::ControlModifier); }, {"Key 32 4000000 [00]"}},
      {"Ctrl+3", [](QWidget* w) { x11::Key(w, Qt::Key_3, Qt::ControlModifier); }, {"Key 33 4000000 [1b]"}},
      {"Ctrl+7", [](QWidget* w) { x11::Key(w, Qt::Key_7, Qt::ControlModifier); }, {"Key 37 4000000 [1f]"}},
      {"Ctrl+8", [](QWidget* w) { x11::Key(w, Qt::Key_8, Qt::ControlModifier); }, {"Key 38 4000000 [7f]"}},
      {"Ctrl+1", [](QWidget* w) { x11::Key(w, Qt::Key_1, Qt::ControlModifier); }, {"Key 31 4000000 [31]"}},
      {"Ctrl+[", [](QWidget* w) { x11::Key(w, Qt::Key_BracketLeft, Qt::ControlModifier); }, {"Key 5b 4000000 [1b]"}},
      {"Ctrl+/", [](QWidget* w) { x11::Key(w, Qt::Key_Slash, Qt::ControlModifier); }, {"Key 2f 4000000 [1f]"}},
      {"Ctrl+o umlaut",
       [](QWidget* w) { x11::Key(w, Qt::Key_Odiaeresis, Qt::ControlModifier); },
       {"Key d6 4000000 [f6]"}},
      {"Ctrl+AltGr+q",
       [](QWidget* w) { x11::Key(w, Qt::Key_At, Qt::ControlModifier | Qt::GroupSwitchModifier); },
       {"Key 40 44000000 [00]"}},
      {"Ctrl+Alt+q",
       [](QWidget* w) { x11::Key(w, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier); },
       {"Key 51 c000000 [11]"}},
      {"Alt+a", [](QWidget* w) { x11::Key(w, Qt::Key_A, Qt::AltModifier); }, {"Key 41 8000000 [61]"}},
      {"Ctrl+Backspace",
       [](QWidget* w) { x11::Key(w, Qt::Key_Backspace, Qt::ControlModifier); },
       {"Key 1000003 4000000 [08]"}},
      {"Shift+Escape",
       [](QWidget* w) { x11::Key(w, Qt::Key_Escape, Qt::ShiftModifier); },
       {"Key 1000000 2000000 [1b]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new widget for each row, so that Seen starts empty. It is given a size but is not shown,
    // and the click point (5, 5) lies inside its 50 by 50.
    TRecorder w;
    w.resize(50, 50);
    c.gesture(&w);
    EXPECT_EQ(w.Seen, c.seen);
  }
}

}  // namespace
