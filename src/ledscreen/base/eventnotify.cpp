#include "ledscreen/base/eventnotify.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tavrino {
namespace {
struct Registered {
  TEventNotify* Instance;
  quint64 Serial;
};
std::vector<Registered>& EventNotifyList() {
  static std::vector<Registered> list;
  return list;
}
quint64 gNextSerial = 1;
}  // namespace

TEventNotify::TEventNotify(QObject* AOwner) : QObject(AOwner), FSerial(gNextSerial++) {
  EventNotifyList().push_back({this, FSerial});
}

TEventNotify::~TEventNotify() {
  auto& list = EventNotifyList();
  auto it = std::find_if(list.begin(), list.end(), [this](const Registered& r) { return r.Instance == this; });
  if (it != list.end()) list.erase(it);
}

void TEventNotify::NotifyEvent(int MsgNum, const QVariantList& Params) {
  const QVariantList copy = Params;  // handlers see the values as they were sent
  const std::vector<Registered> snapshot = EventNotifyList();
  for (const Registered& r : snapshot) {
    const auto& live = EventNotifyList();
    bool alive = std::any_of(live.begin(), live.end(),
                             [&](const Registered& l) { return l.Instance == r.Instance && l.Serial == r.Serial; });
    if (!alive || !r.Instance->FOnEventNotify) continue;
    // A copy of the handler keeps it valid if the handler destroys its own instance.
    TOnEventNotify handler = r.Instance->FOnEventNotify;
    handler(this, MsgNum, copy);
  }
}

}  // namespace tavrino
