#pragma once
#include <QString>
#include <memory>

#include "platform/system/dmservices.h"
#include "protocol/connection/ledscreenmgr.h"

namespace tavrino {

class TEventNotify;
class TPackStream;

// The application's data module: besides the shared services (language, ini, message boxes) it owns
// the one connection to the card and the version text the card gave last.
class TDM : public TDMServices {
 public:
  explicit TDM(const QString& iniFileName = {});
  ~TDM() override;

  static TDM* Instance();

  TLEDScreenMgr& LED() { return *FLED; }
  TEventNotify* EventNotify1() const { return FEventNotify1.get(); }

  // Connects the card on ACOM (serial) or on the manager's host and reads its version; true when a
  // version was read. Never raises and shows nothing: callers report failures their own way. The reply
  // is awaited the extra time of the ini's WaitTimeEx, and at least MinWaitMs.
  bool ConnectOK(const QString& ACOM, int MinWaitMs = 0);

  bool IsCancelCheckCOM = false;
  QString VerSting;
  bool FMultiComm = false;
  int FWaitTimeEx = 0;

 private:
  void SendHook(TLEDScreenMgr* Sender, TPackStream* Pack);
  void ReciveHook(TLEDScreenMgr* Sender, TPackStream* Pack);

  std::unique_ptr<TEventNotify> FEventNotify1;
  std::unique_ptr<TLEDScreenMgr> FLED;
};

}  // namespace tavrino
