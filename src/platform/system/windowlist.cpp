/*
 * Finds a process's windows by asking the X server directly, over a connection opened and closed
 * within the one call. It takes a list of candidate windows from the root window, turns it topmost
 * first and keeps those that pass the process, visibility and ownership tests. Each question waits
 * for its reply, and a missing reply counts as a missing property or drops the window.
 */
#include "platform/system/windowlist.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tavrino {
namespace {

// xcb hands over replies as malloc'ed memory that the caller must release with free, hence the
// deleter.
template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

// The 1 asks for existing atoms only: a name nobody has registered gives XCB_ATOM_NONE, which
// Property32 answers with an empty list.
xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
  XcbReply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a window property; empty when it is absent.
std::vector<uint32_t> Property32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  if (property == XCB_ATOM_NONE) return {};
  XcbReply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1 << 16), nullptr), &std::free);
  if (!reply || reply->format != 32) return {};
  const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  // The length counts bytes: 12 bytes make three values.
  return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

}  // namespace

std::vector<quint32> ProcessTopLevelWindows(qint64 ProcessId, const char* Display) {
  int screenNumber = 0;
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(Display, &screenNumber),
                                                                          &xcb_disconnect);
  xcb_connection_t* c = connection.get();
  // xcb_connect returns an object even when it fails, so the error is asked for here and the
  // object is still disconnected.
  if (xcb_connection_has_error(c)) return {};
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  // The display name chooses the screen: ":0.1" steps once, to the second root window.
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) return {};
  const xcb_window_t root = screens.data->root;
  const xcb_atom_t pidAtom = InternAtom(c, "_NET_WM_PID");

  // The window manager's list in stacking order when one runs; else the root's children, which are the
  // top-level windows themselves, bottom first as well.
  std::vector<uint32_t> stack = Property32(c, root, InternAtom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
  if (stack.empty()) {
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    stack.assign(children, children + xcb_query_tree_children_length(tree.get()));
  }
  std::reverse(stack.begin(), stack.end());

  std::vector<quint32> windows;
  for (const uint32_t window : stack) {
    const std::vector<uint32_t> pid = Property32(c, window, pidAtom, XCB_ATOM_CARDINAL);
    // A window that does not state its process cannot be matched and is skipped.
    if (pid.empty() || qint64(pid[0]) != ProcessId) continue;
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || attributes->override_redirect) continue;
    if (!Property32(c, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW).empty()) continue;
    windows.push_back(window);
  }
  return windows;
}

}  // namespace tavrino
