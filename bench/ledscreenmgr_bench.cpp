// While the connection manager waits for a card's reply, the window must stay live: the longest
// pause between two turns of a 1 ms window timer should stay near the wait loop's slice.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

#include "protocol/device/devicepackets.h"
#include "protocol/connection/ledscreenmgr.h"

using namespace tavrino;

namespace {

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "ledscreenmgr_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// A card that takes the connection and never answers.
struct SilentCard {
  QTcpServer Server;
  std::vector<std::unique_ptr<QTcpSocket>> Peers;
  SilentCard() {
    Server.listen(QHostAddress::LocalHost);
    QObject::connect(&Server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = Server.nextPendingConnection()) Peers.emplace_back(s);
    });
  }
};

void BM_WindowLatencyDuringReplyWait(benchmark::State& state) {
  App();
  SilentCard card;
  TLEDScreenMgr mgr;
  mgr.SetConnectType(ctByTCP);
  mgr.ClientSocket().SetHost(QStringLiteral("127.0.0.1"));
  mgr.ClientSocket().SetPort(card.Server.serverPort());
  mgr.FDeviceList.Add(QStringLiteral("card"));

  double worstGap = 0;
  QElapsedTimer clock;
  qint64 last = 0;
  QTimer window;
  QObject::connect(&window, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (last && mgr.IsSending()) worstGap = std::max(worstGap, double(now - last) / 1e6);
    last = now;
  });
  for (auto _ : state) {
    TSwitchScreenStream frame;
    frame.SwitchState = ssOn;
    frame.SetWaiteTimeEx(0);  // about 300 ms of waiting per round
    clock.start();
    last = 0;
    window.start(1);
    try {
      mgr.SendStream(&frame);
    } catch (const std::exception&) {
      // the time-out is the point of the exercise
    }
    window.stop();
  }
  state.counters["worst_gap_ms"] = worstGap;
  state.counters["slice_ms"] = TLEDScreenMgr::kWaitSliceMs;
}
BENCHMARK(BM_WindowLatencyDuringReplyWait)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
