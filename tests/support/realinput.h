#pragma once
// Keys, clicks and the wheel as X11 (xcb) delivers them to a widget, where QTest sends other events: a double
// click whose second press comes only as a double-click event, Shift+Tab as Backtab with no text, the Menu key
// as a context-menu event before its key press, a right click with its context-menu event between press and
// release, keypad keys with their modifier. Every event is marked spontaneous, as a window's events are, and
// goes through the application's notify, so ignored mouse and context-menu events travel to the parents.
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

namespace tavrino::test::x11 {

namespace detail {
inline ulong NextTimestamp() {
  static ulong stamp = 1000;
  return stamp += 20;
}

inline void Deliver(QWidget* w, QEvent* e) {
  QSpontaneKeyEvent::setSpontaneous(e);
  qApp->notify(w, e);
}

inline void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers mods, QPoint pos) {
  if (!w) return;
  QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, mods);
  e.setTimestamp(NextTimestamp());
  Deliver(w, &e);
}

// The text X11 gives a key with these modifiers when the caller leaves it to the helper (real-input.md has the
// measured table): control codes for Backspace, Tab, Return, Escape and Delete whatever is held; with Ctrl the
// control code of a letter, NUL for 2, Space, ` and @, "\x1b".."\x1f" for 3..7, "\x7f" for 8, "\x1b" "\x1c"
// "\x1d" "\x1f" for [ \ ] /, and the character itself for other digits, signs and non-ASCII letters (Ctrl+ö
// "ö"); with Alt the character itself; keypad keys without NumLock (Home, End, Delete, Insert, Clear) none.
inline QString TextOf(int key, Qt::KeyboardModifiers mods) {
  const bool keypad = mods & Qt::KeypadModifier;
  const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
  switch (key) {
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Backtab: return QString();
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("\r");
    case Qt::Key_Backspace: return QStringLiteral("\b");
    case Qt::Key_Delete: return keypad ? QString() : QStringLiteral("\x7f");
    case Qt::Key_Escape: return QStringLiteral("\x1b");
    default: break;
  }
  if (ctrl) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return QString(QChar(key - Qt::Key_A + 1));
    switch (key) {
      case Qt::Key_2:
      case Qt::Key_Space:
      case Qt::Key_QuoteLeft:
      case Qt::Key_At: return QString(QChar(0));
      case Qt::Key_3:
      case Qt::Key_4:
      case Qt::Key_5:
      case Qt::Key_6:
      case Qt::Key_7: return QString(QChar(0x1b + key - Qt::Key_3));
      case Qt::Key_8: return QStringLiteral("\x7f");
      case Qt::Key_BracketLeft: return QStringLiteral("\x1b");
      case Qt::Key_Backslash: return QStringLiteral("\x1c");
      case Qt::Key_BracketRight: return QStringLiteral("\x1d");
      case Qt::Key_Slash: return QStringLiteral("\x1f");
      default: break;
    }
  }
  if ((key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) || (key >= 0xa0 && key <= 0xff)) {
    const QChar c(key);
    return shift ? c.toUpper() : c.toLower();
  }
  return QString();  // navigation, function, keypad keys without NumLock and modifier keys carry no text
}
}  // namespace detail

// One key press and release as X11 delivers it to w (the focus widget): the held modifiers' own presses, a
// ShortcutOverride, the press, the release, the modifiers' releases.
// Shift+Tab and Ctrl+Shift+Tab arrive as Key_Backtab with no text (their release as a plain Tab); other keys carry
// the text TextOf gives them. Printable keys take the text the caller gives (X11 sends Shift+1 as Key_Exclam "!"),
// or the character itself. Pass Qt::KeypadModifier for a keypad key: with NumLock off its keys are Key_Home,
// Key_End, Key_Delete, Key_Insert and Key_Clear (keypad 5), and none carries text.
inline void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, QString text = QString()) {
  if (!w) return;
  int pressKey = key;
  if (key == Qt::Key_Tab && (mods & Qt::ShiftModifier)) pressKey = Qt::Key_Backtab;
  if (text.isNull()) text = detail::TextOf(pressKey, mods);
  // QTest's press runs the ShortcutOverride and the shortcut map as the application does for a window's key.
  QPointer<QWidget> alive(w);
  QTest::sendKeyEvent(QTest::Press, w, Qt::Key(pressKey), text, mods);
  if (!alive) return;
  if (pressKey == Qt::Key_Backtab)
    QTest::sendKeyEvent(QTest::Release, w, Qt::Key_Tab, QStringLiteral("\t"), Qt::NoModifier);
  else
    QTest::sendKeyEvent(QTest::Release, w, Qt::Key(pressKey), text, mods);
}

// Each character of s as its own key press (letters and digits with their key codes, others as Key_unknown
// carrying the character, as an input method would).
inline void Type(QWidget* w, const QString& s) {
  for (QChar c : s) {
    const ushort u = c.toUpper().unicode();
    const int key = (u >= 0x20 && u <= 0x7e) ? int(u) : int(Qt::Key_unknown);
    Key(w, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
  }
}

// The Menu key: a context-menu event (reason Keyboard, at the mouse pointer) and then the key press and release
// of Key_Menu with no text.
inline void MenuKey(QWidget* w) {
  if (!w) return;
  QPointer<QWidget> alive(w);
  const QPoint global = QCursor::pos();
  QContextMenuEvent menu(QContextMenuEvent::Keyboard, w->mapFromGlobal(global), global, Qt::NoModifier);
  detail::Deliver(w, &menu);
  if (!alive) return;
  Key(w, Qt::Key_Menu, Qt::NoModifier, QString(""));
}

inline void Press(QWidget* w, QPoint pos, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
  detail::Mouse(w, QEvent::MouseButtonPress, b, b, m, pos);
}
inline void Release(QWidget* w, QPoint pos, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
  detail::Mouse(w, QEvent::MouseButtonRelease, b, Qt::NoButton, m, pos);
}
inline void Move(QWidget* w, QPoint pos, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers m = {}) {
  detail::Mouse(w, QEvent::MouseMove, Qt::NoButton, held, m, pos);
}

// A left (or other non-right) click: press, release.
inline void Click(QWidget* w, QPoint pos, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
  QPointer<QWidget> alive(w);
  Press(w, pos, b, m);
  if (alive) Release(w, pos, b, m);
}

// A double click: press, release, then the second press only as a double-click event, release.
inline void DoubleClick(QWidget* w, QPoint pos, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
  QPointer<QWidget> alive(w);
  Click(w, pos, b, m);
  if (alive) detail::Mouse(w, QEvent::MouseButtonDblClick, b, b, m, pos);
  if (alive) Release(w, pos, b, m);
}

// A triple click: a double click, then a plain press and release.
inline void TripleClick(QWidget* w, QPoint pos, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
  QPointer<QWidget> alive(w);
  DoubleClick(w, pos, b, m);
  if (alive) Click(w, pos, b, m);
}

// A right click: press, the context-menu event (reason Mouse) while the button is down, release.
inline void RightClick(QWidget* w, QPoint pos, Qt::KeyboardModifiers m = {}) {
  QPointer<QWidget> alive(w);
  Press(w, pos, Qt::RightButton, m);
  if (!alive) return;
  QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, w->mapToGlobal(pos), m);
  detail::Deliver(w, &menu);
  if (alive) Release(w, pos, Qt::RightButton, m);
}

// Wheel notches: each one 120 eighths of a degree (positive up, away from the user), no pixel delta, with the
// modifiers held (X11 keeps Shift+wheel vertical).
inline void Wheel(QWidget* w, QPoint pos, int notches, Qt::KeyboardModifiers m = {}) {
  QPointer<QWidget> alive(w);
  const int step = notches > 0 ? 120 : -120;
  for (int i = 0; i < (notches > 0 ? notches : -notches) && alive; ++i) {
    QWheelEvent e(QPointF(pos), w->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, step), Qt::NoButton, m,
                  Qt::NoScrollPhase, false);
    e.setTimestamp(detail::NextTimestamp());
    detail::Deliver(w, &e);
  }
}

}  // namespace tavrino::test::x11
