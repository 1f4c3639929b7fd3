/*
 * Posts window-style messages as Qt events of one type, registered at first use; the event queue
 * owns each posted event.
 */
#include "platform/base/postedmessage.h"

#include <QCoreApplication>

namespace tavrino {

QEvent::Type TPostedMessage::EventType() {
  static const auto type = QEvent::Type(QEvent::registerEventType());
  return type;
}

void PostMessage(QObject* receiver, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  QCoreApplication::postEvent(receiver, new TPostedMessage(msg, wParam, lParam));
}

}  // namespace tavrino
