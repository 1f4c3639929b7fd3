/*
 * Runs a table of key presses through the four functions that read characters from a QKeyEvent.
 * Each row stores the text that two kinds of event carry, plus the typed text and the accelerator
 * character expected from both. The loop builds one event per form and derives the other two
 * expected results, the first typed character and the printable text, from the typed text. A new
 * key therefore needs just a row in the table.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "platform/base/keychar.h"

namespace {

using tavrino::KeyAcceleratorChar;
using tavrino::KeyPrintableText;
using tavrino::KeyTypedChar;
using tavrino::KeyTypedText;

// Each key as X11 delivers it (the measured table) and as a test's synthetic event carries it, with the character
// the system's character message gives for it: both forms must give the same answer.
TEST(KeyChar, X11AndSyntheticFormsTypeWhatTheKeyTypes) {
  // The keypad flag matters because Qt gives a keypad key the code of its present function: keypad
  // 7 arrives as Key_Home with NumLock off and as Key_7 with it on.
  constexpr auto none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier,
                 keypad = Qt::KeypadModifier, group = Qt::GroupSwitchModifier;
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    // The two texts often differ: Ctrl+A carries 0x01 in one and "a" in the other, yet both must
    // type 0x01.
    QString x11, synthetic;
    // Empty means the key types nothing, even when the event carries text, as Delete does with
    // 0x7f.
    QString typed;
    // A null QChar means no accelerator. Alt+a has one although it types nothing, while Return
    // types "\r" and has none.
    QChar accelerator;
  };
  // Built from a QChar because a C string literal ends at its first NUL and would give an empty
  // QString. Here the event text must have length one, and the key must still type nothing.
  const QString nul(QChar(0));
  // The same text can need different answers, so the key code and modifiers have to count as well.
  // 0x1b is typed for Escape but not for Ctrl+3 or Ctrl+[, and "\b" is typed for Ctrl+H but not
  // for Ctrl+Backspace.
  const Case cases[] = {
      {"Delete", Qt::Key_Delete, none, "\x7f", "", "", {}},
      {"Shift+Delete", Qt::Key_Delete, shift, "\x7f", "", "", {}},
      {"Ctrl+Delete", Qt::Key_Delete, ctrl, "\x7f", "", "", {}},
      {"Backspace", Qt::Key_Backspace, none, "\b", "\b", "\b", {}},
      {"Shift+Backspace", Qt::Key_Backspace, shift, "\b", "", "\b", {}},
      {"Ctrl+Backspace", Qt::Key_Backspace, ctrl, "\b", "", "", {}},
      {"Alt+Backspace", Qt::Key_Backspace, alt, "\b", "", "", {}},
      {"Tab", Qt::Key_Tab, none, "\t", "\t", "\t", {}},
      {"Shift+Tab", Qt::Key_Backtab, shift, "", "\t", "\t", {}},
      {"Ctrl+Tab", Qt::Key_Tab, ctrl, "\t", "\t", "", {}},
      {"Return", Qt::Key_Return, none, "\r", "\r", "\r", {}},
      {"Shift+Return", Qt::Key_Return, shift, "\r", "", "\r", {}},
      {"keypad Enter", Qt::Key_Enter, keypad, "\r", "\r", "\r", {}},
      {"Escape", Qt::Key_Escape, none, "\x1b", "", "\x1b", {}},
      {"Shift+Escape", Qt::Key_Escape, shift, "\x1b", "\x1b", "\x1b", {}},
      {"Ctrl+A", Qt::Key_A, ctrl, "\x01", "a", "\x01", {}},
      {"Ctrl+Shift+Z", Qt::Key_Z, ctrl | shift, "\x1a", "Z", "\x1a", {}},
      {"Ctrl+H", Qt::Key_H, ctrl, "\b", "h", "\b", {}},
      {"Ctrl+2", Qt::Key_2, ctrl, nul, "2", "", {}},
      {"Ctrl+Space", Qt::Key_Space, ctrl, nul, " ", "", {}},
      {"Ctrl+`", Qt::Key_QuoteLeft, ctrl, nul, "`", "", {}},
      {"Ctrl+3", Qt::Key_3, ctrl, "\x1b", "3", "", {}},
      {"Ctrl+7", Qt::Key_7, ctrl, "\x1f", "7", "", {}},
      {"Ctrl+8", Qt::Key_8, ctrl, "\x7f", "8", "", {}},
      {"Ctrl+[", Qt::Key_BracketLeft, ctrl, "\x1b", "[", "", {}},
      {"Ctrl+1", Qt::Key_1, ctrl, "1", "1", "", {}},
      {"Ctrl+=", Qt::Key_Equal, ctrl, "=", "=", "", {}},
      {"Alt+a", Qt::Key_A, alt, "a", "a", "", QChar('a')},
      {"Alt+Shift+a", Qt::Key_A, alt | shift, "A", "A", "", QChar('A')},
      {"Insert", Qt::Key_Insert, none, "", "", "", {}},
      {"Home", Qt::Key_Home, none, "", "", "", {}},
      {"keypad 7, NumLock off", Qt::Key_Home, keypad, "", "", "", {}},
      {"keypad Delete, NumLock off", Qt::Key_Delete, keypad, "", "", "", {}},
      {"keypad 0, NumLock off", Qt::Key_Insert, keypad, "", "", "", {}},
      {"keypad 5, NumLock off", Qt::Key_Clear, keypad, "", "", "", {}},
      {"keypad 7, NumLock on", Qt::Key_7, keypad, "7", "7", "7", QChar('7')},
      {"keypad +", Qt::Key_Plus, keypad, "+", "+", "+", QChar('+')},
      {"keypad ., NumLock on", Qt::Key_Period, keypad, ".", ".", ".", QChar('.')},
      {"Shift+keypad 7, NumLock on", Qt::Key_Home, shift | keypad, "", "", "", {}},
      {"Ctrl+keypad 7, NumLock on", Qt::Key_7, ctrl | keypad, "\x1f", "7", "", {}},
      {"Ctrl+keypad 7, NumLock off", Qt::Key_Home, ctrl | keypad, "", "", "", {}},
      {"AltGr+q (German)", Qt::Key_At, group, "@", "@", "@", QChar('@')},
      {"Ctrl+AltGr+q (German)", Qt::Key_At, ctrl | group, nul, "@", "", {}},
      {"Ctrl+Alt+q (German)", Qt::Key_Q, ctrl | alt, "\x11", "q", "", {}},
      {"Ctrl+o umlaut (German)", Qt::Key_Odiaeresis, ctrl, QString(QChar(0xf6)), QString(QChar(0xf6)), "", {}},
      {"o umlaut (German)", Qt::Key_Odiaeresis, none, QString(QChar(0xf6)), QString(QChar(0xf6)),
       QString(QChar(0xf6)), QChar(0xf6)},
      {"Shift+1", Qt::Key_Exclam, shift, "!", "!", "!", QChar('!')},
      {"a Chinese character from an input method", Qt::Key_unknown, none, QString::fromUtf8("中"),
       QString::fromUtf8("中"), QString::fromUtf8("中"), QChar(0x4e2d)},
      {"a surrogate pair", Qt::Key_unknown, none, QString::fromUtf8("\U00020000"), QString::fromUtf8("\U00020000"),
       QString::fromUtf8("\U00020000"), QString::fromUtf8("\U00020000")[0]},
      {"dead acute", Qt::Key_Dead_Acute, none, "", "", "", {}},
      {"Menu key", Qt::Key_Menu, none, "", "", "", {}},
  };
  for (const Case& c : cases) {
    for (const bool x11 : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (x11 ? " (X11)" : " (synthetic)"));
      const QString& text = x11 ? c.x11 : c.synthetic;
      const QKeyEvent e(QEvent::KeyPress, c.key, c.mods, text);
      EXPECT_EQ(KeyTypedText(&e), c.typed);
      // The character is the first UTF-16 unit, so for U+20000 it is the high surrogate 0xD840
      // alone, while the typed text keeps both units.
      EXPECT_EQ(KeyTypedChar(&e), c.typed.isEmpty() ? QChar() : c.typed[0]);
      // Codes below 32 are typed but not printable: "\r" is 13, so Return's printable text is
      // empty, while a blank, 32, would stay. The check for empty text must come first, since
      // indexing an empty string is invalid.
      const bool control = !c.typed.isEmpty() && c.typed[0].unicode() < 32;
      EXPECT_EQ(KeyPrintableText(&e), control ? QString() : c.typed);
      EXPECT_EQ(KeyAcceleratorChar(&e), c.accelerator);
    }
  }
}

}  // namespace
