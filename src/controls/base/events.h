#pragma once
#include <functional>

class QObject;

namespace tavrino::rz {

// The class library's event with only a sender.
using TNotifyEvent = std::function<void(QObject* Sender)>;

}  // namespace tavrino::rz
