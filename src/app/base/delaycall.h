#pragma once
#include <QObject>
#include <functional>

namespace tavrino {

// Calls AEvent(AObject) once, ADelay ms from now, from the main thread's event loop. A sender that is
// destroyed meanwhile is passed as null.
void DelayCall(int ADelay, QObject* AObject, std::function<void(QObject* Sender)> AEvent);

}  // namespace tavrino
