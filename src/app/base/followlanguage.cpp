#include "app/base/followlanguage.h"

#include "ledscreen/base/eventnotify.h"

namespace tavrino {

TEventNotify* FollowLanguage(QObject* Owner, std::function<void()> Load) {
  auto* bus = new TEventNotify(Owner);
  bus->SetOnEventNotify([Load](TEventNotify*, int MsgNum, const QVariantList&) {
    if (MsgNum == kMsgLanguageChanged) Load();
  });
  Load();
  return bus;
}

}  // namespace tavrino
