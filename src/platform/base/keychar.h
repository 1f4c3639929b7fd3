#pragma once
#include <QChar>
#include <QKeyEvent>
#include <QString>

namespace tavrino {

// What a key press typed, decided by the key code and the modifiers before the text on the event: X11 puts text
// on keys that type nothing (Delete "\x7f", Ctrl+3 "\x1b", Ctrl+2 a NUL, Ctrl+ö "ö", Alt+a "a"), and a test's
// event may carry none where X11 does. The answer is the system's character message for the key:
//  - Backspace 8, Tab and Shift+Tab 9, Return and keypad Enter 13, Escape 27, with Shift held or not;
//  - Ctrl (with Shift or not) and a letter A..Z: its control code 1..26;
//  - nothing for Ctrl with any other key, for Alt or Meta with any key, for Delete, Insert, the navigation,
//    function and keypad keys that carry no text (keypad keys with NumLock off, keypad 5 as Key_Clear);
//  - otherwise the printable text the key carries (an AltGr character, a keypad digit with NumLock on, a
//    surrogate pair whole), or nothing when it carries a control character.
QString KeyTypedText(const QKeyEvent* event);
// The first code unit of KeyTypedText, or a null character.
QChar KeyTypedChar(const QKeyEvent* event);
// KeyTypedText without the control characters: the text a key puts into an edit or a search.
QString KeyPrintableText(const QKeyEvent* event);
// The printable character a key names as an accelerator: what it types, Alt held or not (the system's dialog
// character); nothing with Ctrl or Meta held or for a key that types no printable character.
QChar KeyAcceleratorChar(const QKeyEvent* event);

// A copy of the event carrying KeyPrintableText as its text, for a filtering control to hand to Qt's own handler,
// which would otherwise type what the filter saw as nothing (Alt+a's "a") or search for Delete's "\x7f". Keys
// still match their shortcuts, which go by key code. The caller copies the copy's acceptance back.
QKeyEvent KeyEventAsTyped(const QKeyEvent& event);

}  // namespace tavrino
