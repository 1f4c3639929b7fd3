/*
 * Turns a key event into the text it typed, judging by key code and modifiers first and by the
 * event's own text last. KeyTypedText makes that decision, and the character, printable and
 * copied-event variants build on its result. The accelerator lookup goes straight to PrintableOf
 * instead, because KeyTypedText answers nothing while Alt is held.
 */
#include "platform/base/keychar.h"

#include <QKeyEvent>

namespace tavrino {

namespace {

bool IsControlCode(QChar c) { return c.unicode() < 32 || (c.unicode() >= 127 && c.unicode() < 160); }

// The printable text of a key, ignoring its modifiers: the text X11 gives a plain or Shift or AltGr press.
QString PrintableOf(const QKeyEvent* event) {
  switch (event->key()) {
    // X11 gives these their control code, a test none: no key of them types a printable character.
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Clear:
    case Qt::Key_Insert: return {};
    default: break;
  }
  const QString text = event->text();
  // Testing the first unit is enough, and a surrogate pair passes whole.
  if (text.isEmpty() || IsControlCode(text[0])) return {};
  return text;
}

}  // namespace

QString KeyTypedText(const QKeyEvent* event) {
  if (!event) return {};
  const Qt::KeyboardModifiers mods = event->modifiers();
  const int key = event->key();
  // Tested before Ctrl, so Ctrl+Alt+A gives nothing rather than code 1.
  if (mods & (Qt::AltModifier | Qt::MetaModifier)) return {};
  // The letter key codes are consecutive, so Ctrl+C gives 3.
  if (mods & Qt::ControlModifier)
    return key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar(key - Qt::Key_A + 1)) : QString();
  switch (key) {
    case Qt::Key_Backspace: return QString(QChar(8));
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QString(QChar(9));
    case Qt::Key_Return:
    case Qt::Key_Enter: return QString(QChar(13));
    case Qt::Key_Escape: return QString(QChar(27));
    default: return PrintableOf(event);
  }
}

QChar KeyTypedChar(const QKeyEvent* event) {
  const QString text = KeyTypedText(event);
  return text.isEmpty() ? QChar() : text[0];
}

QString KeyPrintableText(const QKeyEvent* event) {
  const QString text = KeyTypedText(event);
  // Backspace, Tab, Return, Escape and Ctrl with a letter arrive here as control codes and become
  // empty.
  return text.isEmpty() || IsControlCode(text[0]) ? QString() : text;
}

QChar KeyAcceleratorChar(const QKeyEvent* event) {
  if (!event || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return {};
  const QString text = PrintableOf(event);
  return text.isEmpty() ? QChar() : text[0];
}

QKeyEvent KeyEventAsTyped(const QKeyEvent& event) {
  return QKeyEvent(event.type(), event.key(), event.modifiers(), event.nativeScanCode(), event.nativeVirtualKey(),
                   event.nativeModifiers(), KeyPrintableText(&event), event.isAutoRepeat(), event.count());
}

}  // namespace tavrino
