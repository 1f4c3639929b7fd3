#pragma once
// Shared pieces of the connection tests: a clock that can be sped up or driven by hand, and the
// simulated card wired to a manager on one channel.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <vector>
#include <functional>
#include <mutex>
#include <algorithm>

#include "cardsim.h"
#include "platform/base/clock.h"
#include "protocol/connection/ledscreenmgr.h"
#include "protocol/base/protocolerror.h"
#include "ptypair.h"

namespace tavrino::test {

// Milliseconds of the manager's clock run Rate times as fast as real ones: a rate above 1 lets
// waits of seconds pass in a fraction of that; a rate below 1 gives a reply the card sends at once
// room to arrive on a loaded machine although its allowance is a few milliseconds.
// A sped-up clock moves at most one wait slice's worth per reading: when the test process is held up
// by a loaded machine, the card's reply that arrived meanwhile is still read before a wait runs out.
class FastClock {
 public:
  explicit FastClock(double rate) : FRate(rate) {
    FTimer.start();
    SetTickSource([this] { return Now(); });
  }
  ~FastClock() { SetTickSource({}); }

  // The clock goes on from where it stands, so no wait sees it jump.
  void SetRate(double rate) {
    std::lock_guard lock(FMutex);
    FBase = Read();
    FTimer.restart();
    FRate = rate;
  }

 private:
  uint32_t Read() const { return FBase + uint32_t(double(FTimer.elapsed()) * FRate); }

  // The manager's serial threads read the clock too.
  uint32_t Now() {
    std::lock_guard lock(FMutex);
    const uint32_t now = Read();
    const uint32_t step = uint32_t(std::max(1.0, FRate) * TLEDScreenMgr::kWaitSliceMs);
    if (FRate <= 1 || now - FLast <= step) return FLast = now;
    FBase = FLast + step;
    FTimer.restart();
    return FLast = FBase;
  }

  std::mutex FMutex;
  QElapsedTimer FTimer;
  uint32_t FBase = 1000;
  uint32_t FLast = 1000;
  double FRate;
};

inline const char* ChannelName(TLEDConnectType t) {
  switch (t) {
    case ctByCOMM: return "Serial";
    case ctByTCP: return "Tcp";
    case ctByWifi: return "Wifi";
    case ctByServer: return "Server";
    case ctByUDP: return "Udp";
  }
  return "?";
}

// Points the manager at the simulated card on the given channel.
inline void ConnectToSim(TLEDScreenMgr& mgr, cardsim::TCardSim& sim, TLEDConnectType type) {
  mgr.SetConnectType(type);
  switch (type) {
    case ctByCOMM:
      mgr.SetCOMName(sim.PtyPath());
      mgr.Comm().SetReadIntervalTimeout(1);  // the far end is in this process: no line to be quiet on
      break;
    case ctByTCP:
    case ctByWifi:
    case ctByServer:
      mgr.ClientSocket().SetHost(QStringLiteral("127.0.0.1"));
      mgr.ClientSocket().SetPort(sim.TcpPort());
      break;
    case ctByUDP:
      mgr.ClientSocket().SetHost(QStringLiteral("127.0.0.1"));
      mgr.ClientSocket().SetPort(sim.UdpPort());
      mgr.UDPServer().SetBinding(QHostAddress::LocalHost);
      break;
  }
}

// Opens the simulated card (UDP for a UDP manager, else TCP, and the pty), points the manager at it on
// the channel with one known card, and keeps every frame the manager announces, as built, in Announced.
inline void OpenOnSim(TLEDScreenMgr& mgr, cardsim::TCardSim& sim, TLEDConnectType type,
                      std::vector<QByteArray>* Announced = nullptr) {
  ASSERT_TRUE(type == ctByUDP ? sim.ListenUdp() : sim.ListenTcp());
  ASSERT_TRUE(sim.OpenPty());
  ConnectToSim(mgr, sim, type);
  mgr.FDeviceList.Add(QStringLiteral("card"));
  if (!Announced) return;
  mgr.OnSendStream = [Announced](TLEDScreenMgr*, TPackStream* p) {
    QByteArray f;
    p->SaveToStream(f);
    Announced->push_back(f);
  };
}

// A manager opened on the simulated card over the channel the suite is instantiated with.
class OnSimChannel : public ::testing::TestWithParam<TLEDConnectType> {
 protected:
  void SetUp() override { OpenOnSim(mgr, sim, GetParam()); }
  cardsim::TCardSim sim;
  TLEDScreenMgr mgr;
};

// Text of the exception the call raises; empty when it raises none.
inline QString ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

}  // namespace tavrino::test
