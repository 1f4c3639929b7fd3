/*
 * Sends key, button and motion requests to the X server over the connection Qt itself uses, then
 * waits for the resulting events in Qt's event loop. Fake queues a single request, and the input
 * functions flush once their requests are queued. Waiting rests on WaitUntil, and a motion to a
 * known point serves as a marker that an application-wide event filter recognises. Without an X11
 * connection, sending does nothing.
 */
#include "xtestinput.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <vector>

namespace tavrino::test::xtest {

namespace {

// The connection belongs to Qt and must not be closed here; null on other platforms.
xcb_connection_t* Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

void Fake(uint8_t type, uint8_t detail, int x = 0, int y = 0) {
  xcb_connection_t* c = Connection();
  if (!c) return;
  // A motion with detail 0 takes x and y as absolute positions on the given root window; keys and
  // buttons name no window.
  xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? Root(c) : XCB_NONE,
                      int16_t(x), int16_t(y), 0);
}

// The key code that gives keysym without modifiers, or else with Shift (then *shifted is set); 0 when the
// keyboard has none.
uint8_t KeyCodeOf(uint32_t keysym, bool* shifted) {
  xcb_connection_t* c = Connection();
  if (!c) return 0;
  const xcb_setup_t* setup = xcb_get_setup(c);
  const uint8_t first = setup->min_keycode;
  // Both ends count: key codes 8 to 255 give 248.
  const int count = setup->max_keycode - first + 1;
  xcb_get_keyboard_mapping_reply_t* reply =
      xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, uint8_t(count)), nullptr);
  if (!reply) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
  const int per = reply->keysyms_per_keycode;
  uint8_t found = 0;
  // The level is the outer loop, so an unshifted place on any key wins over a shifted one on a
  // lower key code. With 7 symbols per key, key index 30 at level 1 is syms[211].
  for (int level = 0; level < 2 && !found && level < per; ++level)
    for (int k = 0; k < count && !found; ++k)
      if (syms[k * per + level] == keysym) {
        found = uint8_t(first + k);
        if (shifted) *shifted = level == 1;
      }
  // The caller owns an xcb reply and frees it, whereas the setup data above belongs to the
  // connection.
  std::free(reply);
  return found;
}

void KeyEvent(uint32_t keysym, bool press) {
  // Code 0 means the keyboard lacks the symbol, and nothing is sent.
  if (const uint8_t code = KeyCodeOf(keysym, nullptr)) Fake(press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code);
}

}  // namespace

bool Available() {
  xcb_connection_t* c = Connection();
  if (!c) return false;
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_test_id);
  return ext && ext->present;
}

void MoveTo(QWidget* w, QPoint p) {
  const QPoint global = w->mapToGlobal(p);
  Fake(XCB_MOTION_NOTIFY, 0, global.x(), global.y());
  Flush();
}

void Press(TButton button) {
  Fake(XCB_BUTTON_PRESS, button);
  Flush();
}

void Release(TButton button) {
  Fake(XCB_BUTTON_RELEASE, button);
  Flush();
}

void Clicks(int count, TButton button) {
  for (int i = 0; i < count; ++i) {
    Fake(XCB_BUTTON_PRESS, button);
    Fake(XCB_BUTTON_RELEASE, button);
  }
  Flush();
}

void Key(uint32_t keysym, std::initializer_list<uint32_t> held) {
  for (uint32_t k : held) KeyEvent(k, true);
  KeyEvent(keysym, true);
  KeyEvent(keysym, false);
  // Steps back before reading, as end() lies past the last key; an empty list ends the loop at
  // once.
  for (auto k = held.end(); k != held.begin();) KeyEvent(*--k, false);
  Flush();
}

void Type(const QString& s) {
  for (QChar ch : s) {
    const char16_t u = ch.unicode();
    bool shifted = false;
    const uint32_t lower = ch.toLower().unicode();
    // Latin-1 characters double as their own key symbols. One without a key is skipped silently.
    if (!KeyCodeOf(lower, &shifted)) continue;
    // "A" is looked up as 0x61 and sent with Shift; "!" has no lower case but sits at level 1 on a
    // US layout, so it needs Shift too.
    if (ch.isUpper() || shifted)
      Key(lower, {XK_Shift_L});
    else
      Key(u);
  }
}

void Flush() {
  if (xcb_connection_t* c = Connection()) xcb_flush(c);
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
  QDeadlineTimer deadline(ms);
  // The condition is tested before the deadline, so a state that already holds gives true even
  // with ms 0.
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    QCoreApplication::sendPostedEvents();
  }
  return true;
}

namespace {

// Watches the application's mouse moves for one at a global point.
class TMoveWatch : public QObject {
 public:
  // A filter on the application object sees the events of its objects before they do; QObject's
  // destructor removes it.
  explicit TMoveWatch(QPoint at) : At(at) { qApp->installEventFilter(this); }
  QPoint At;
  bool Seen = false;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseMove && static_cast<QMouseEvent*>(e)->globalPosition().toPoint() == At) Seen = true;
    // False lets the event travel on, so watching does not change what widgets receive.
    return false;
  }
};

bool MoveGloballyAwaited(QPoint at, int ms) {
  // Watching starts before the motion is sent, so its arrival cannot be missed.
  TMoveWatch watch(at);
  Fake(XCB_MOTION_NOTIFY, 0, at.x(), at.y());
  Flush();
  return WaitUntil([&] { return watch.Seen; }, ms);
}

}  // namespace

bool MoveToAwaited(QWidget* w, QPoint p, int ms) { return MoveGloballyAwaited(w->mapToGlobal(p), ms); }

// From (100, 50) the pointer goes to (101, 50) and back. Each leg gets the full ms, and if the
// first times out the second is not sent.
bool Settle(int ms) {
  if (!Connection()) return false;
  const QPoint here = QCursor::pos();
  // Aside and back, each awaited: the moves come after everything sent before them.
  return MoveGloballyAwaited(here + QPoint(1, 0), ms) && MoveGloballyAwaited(here, ms);
}

}  // namespace tavrino::test::xtest
