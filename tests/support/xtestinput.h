#pragma once
// A user's keyboard and mouse on the X display the application draws on: the XTEST extension makes the server
// produce the events a real device would, which Qt then reads from the display like any other. Everything the
// server answers arrives later through the event loop: a test waits for the state it expects (WaitUntil),
// never for a fixed time.
#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

namespace tavrino::test::xtest {

// X key symbols used by the tests (the names of X11's keysymdef.h).
enum TKeySym : uint32_t {
  XK_BackSpace = 0xff08,
  XK_Tab = 0xff09,
  XK_Return = 0xff0d,
  XK_Escape = 0xff1b,
  XK_Delete = 0xffff,
  XK_Home = 0xff50,
  XK_Left = 0xff51,
  XK_Right = 0xff53,
  XK_End = 0xff57,
  XK_Menu = 0xff67,
  XK_KP_Enter = 0xff8d,
  XK_Shift_L = 0xffe1,
  XK_Control_L = 0xffe3,
};

enum TButton : uint8_t { Left = 1, Middle = 2, Right = 3 };

// The application runs on X11 and its display has the XTEST extension.
bool Available();

// The pointer moves to the point p of w (its client coordinates).
void MoveTo(QWidget* w, QPoint p);
// The same, and the event loop runs until the move has arrived (Qt folds moves that wait in a row into the
// last one). Whether it came within ms milliseconds.
bool MoveToAwaited(QWidget* w, QPoint p, int ms = 5000);
void Press(TButton button);
void Release(TButton button);
// Clicks at the pointer's place, sent together: the server stamps them well inside the double-click time.
void Clicks(int count, TButton button = Left);
// Each key of `held` goes down, then `key` is pressed and released, then the held keys come up in reverse.
void Key(uint32_t keysym, std::initializer_list<uint32_t> held = {});
// Letters, digits and spaces of s as keys, capitals with Shift.
void Type(const QString& s);
// Lets the application's connection send what was asked.
void Flush();

// Runs the event loop until `done` holds or `ms` milliseconds pass; whether it holds.
bool WaitUntil(const std::function<bool()>& done, int ms = 5000);
// Runs the event loop until every event of the input sent before is delivered: the pointer goes one dot
// aside, and the move arriving tells that all before it arrived (the server keeps the devices' order). The
// pointer must stand over one of the application's windows. Whether it came within ms milliseconds.
bool Settle(int ms = 5000);

}  // namespace tavrino::test::xtest
