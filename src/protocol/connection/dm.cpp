/*
 * Opens the link to a card and reads its version, which counts as the proof that a card is there,
 * and copies the link's traffic to the serial monitor. ConnectOK closes the link, aims it, opens
 * it again and sends the version request. The answer goes into VerSting, into an event and onto
 * the matching entry of the manager's device list. The two hooks are called from within the
 * manager's sending and receiving.
 */
#include "protocol/connection/dm.h"

#include <algorithm>

#include "ledscreen/base/eventnotify.h"
#include "protocol/base/packstream.h"
#include "protocol/connection/serialmon.h"
#include "platform/system/trace.h"

namespace tavrino {

namespace {
const QString kSetting = QStringLiteral("Setting");
const QString kWaitTimeEx = QStringLiteral("WaitTimeEx");
}  // namespace

TDM::TDM(const QString& iniFileName) : TDMServices(iniFileName), FEventNotify1(std::make_unique<TEventNotify>()) {
  DefaultUserID = 0;
  FLED = std::make_unique<TLEDScreenMgr>();
  FLED->OnSendStream = [this](TLEDScreenMgr* s, TPackStream* p) { SendHook(s, p); };
  FLED->OnReciveStream = [this](TLEDScreenMgr* s, TPackStream* p) { ReciveHook(s, p); };
  FMultiComm = false;
  FWaitTimeEx = Ini().ReadInteger(kSetting, kWaitTimeEx, 0);
}

TDM::~TDM() {
  // A settings file that cannot be written was reported when the main window closed; an error leaving a
  // destructor would end the process instead.
  try {
    Ini().WriteInteger(kSetting, kWaitTimeEx, FWaitTimeEx);
  } catch (const std::exception& e) {
    DebugPrint("Settings:", QString::fromUtf8(e.what()));
  }
  // The manager's callbacks point back at this object, so it is destroyed while the rest of the
  // object still stands.
  FLED.reset();
}

TDM* TDM::Instance() { return dynamic_cast<TDM*>(TDMServices::Instance()); }

// Called before each write, so a frame written again after a reopened link shows twice; exported
// frames do not come here.
void TDM::SendHook(TLEDScreenMgr*, TPackStream* Pack) {
  if (!fmSerialMon) return;
  fmSerialMon->AppendLine(QStringLiteral("发出数据:"));
  fmSerialMon->AppendLine(Pack->HexCode());
  fmSerialMon->AppendLine(QString());
  fmSerialMon->AppendLine(Pack->RuleData());
}

void TDM::ReciveHook(TLEDScreenMgr*, TPackStream* Pack) {
  if (!fmSerialMon) return;
  fmSerialMon->AppendLine(QStringLiteral("收到数据:"));
  fmSerialMon->AppendLine(Pack->HexCode());
  fmSerialMon->AppendLine(QString());
}

bool TDM::ConnectOK(const QString& ACOM, int MinWaitMs) {
  // The version of this connection or none: a failed one does not leave the card before its version.
  VerSting.clear();
  if (IsCancelCheckCOM) return false;
  TLEDScreenMgr& led = *FLED;
  // SetActive returns at once when the state is already the one asked for, so without closing
  // first an open link would never be opened afresh.
  try {
    led.SetActive(false);
  } catch (const std::exception&) {
  }
  switch (led.ConnectType()) {
    case ctByCOMM:
      try {
        led.SetCOMName(ACOM);
      } catch (const std::exception&) {
        return false;  // another command waits on the link: it is not re-aimed under it
      }
      break;
    case ctByTCP:
    case ctByWifi:
    case ctByUDP:
      if (led.ClientSocket().Host().isEmpty()) return false;
      break;
    case ctByServer: break;
  }
  try {
    led.SetActive(true);
  } catch (const std::exception&) {
    return false;
  }
  // Opening the link lets events run, so the cancel flag may have been set since the first check.
  if (IsCancelCheckCOM) return false;
  try {
    // The longer wait wins: with FWaitTimeEx 500 and MinWaitMs 2000 the extra wait is 2000.
    VerSting = led.GetDeviceVersion(std::max(FWaitTimeEx, MinWaitMs));
    FEventNotify1->NotifyEvent(kMsgCardVersion, {VerSting});
    if (!VerSting.isEmpty()) {
      TDeviceList& list = led.FDeviceList;
      const QString host = led.ClientSocket().Host();
      switch (led.ConnectType()) {
        // A serial card enters the list here, not through a search answer; while the list is empty
        // the manager refuses to send commands other than the version request.
        case ctByCOMM: list.Add(led.COMName()).FVersion = VerSting; break;
        case ctByWifi:
          for (int i = list.Count() - 1; i >= 0; --i)
            if (list.Object(i).FIp == host) {
              // WiFi entries are found by address from the end, then looked up by FMac, so the
              // version goes to the first entry with that key.
              const int at = list.IndexOf(list.Object(i).FMac);
              if (at >= 0) list.Object(at).FVersion = VerSting;
              break;
            }
          break;
        case ctByUDP:
          if (const int at = list.IndexOf(host); at >= 0) list.Object(at).FVersion = VerSting;
          break;
        case ctByTCP:
        case ctByServer: break;
      }
    }
  } catch (const std::exception&) {
    return false;
  }
  return !VerSting.isEmpty();
}

}  // namespace tavrino
