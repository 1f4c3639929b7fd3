#include "app/base/delaycall.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace tavrino {

void DelayCall(int ADelay, QObject* AObject, std::function<void(QObject* Sender)> AEvent) {
  // A single-shot timer owned by the application: it is released after the call or at the end.
  QTimer::singleShot(ADelay, QCoreApplication::instance(),
                     [object = QPointer<QObject>(AObject), event = std::move(AEvent)] {
                       if (event) event(object.data());
                     });
}

}  // namespace tavrino
