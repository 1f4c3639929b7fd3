#pragma once
#include <QObject>
#include <QVariantList>
#include <functional>

namespace tavrino {

// Bus messages in use.
inline constexpr int kMsgLanguageChanged = 2;  // no values: reload every caption
inline constexpr int kMsgCardVersion = 3;      // one value: the card's version text

class TEventNotify;
using TOnEventNotify = std::function<void(TEventNotify* Sender, int MsgNum, const QVariantList& Params)>;

// The broadcast bus: every living instance's handler receives every message, in creation order.
// Owned by its form through Qt's parent; main thread only.
class TEventNotify : public QObject {
  Q_OBJECT
 public:
  explicit TEventNotify(QObject* AOwner = nullptr);
  ~TEventNotify() override;

  void SetOnEventNotify(TOnEventNotify handler) { FOnEventNotify = std::move(handler); }
  const TOnEventNotify& OnEventNotify() const { return FOnEventNotify; }

  // Calls the handlers of the instances living when the broadcast began, the sender's own included;
  // an instance destroyed by an earlier handler is skipped. A handler's exception ends the walk.
  void NotifyEvent(int MsgNum, const QVariantList& Params = {});

 private:
  TOnEventNotify FOnEventNotify;
  quint64 FSerial;
};

}  // namespace tavrino
