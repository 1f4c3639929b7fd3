#pragma once
#include <QEvent>
#include <cstdint>

class QObject;

namespace tavrino {

inline constexpr uint32_t WM_USER = 0x400;

// A window message posted to an object: it reaches the object's event() on the object's own thread,
// after what is queued before it. Any thread may post.
class TPostedMessage : public QEvent {
 public:
  static QEvent::Type EventType();
  TPostedMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
      : QEvent(EventType()), Msg(msg), WParam(wParam), LParam(lParam) {}

  uint32_t Msg;
  uintptr_t WParam;
  intptr_t LParam;
};

void PostMessage(QObject* receiver, uint32_t msg, uintptr_t wParam, intptr_t lParam);

}  // namespace tavrino
