// The single-instance socket: whatever a later start (or anything else on the socket) sends, in one piece
// or two, the running instance shows its window and answers only for the request line "show", and every
// connection ends closed: at once after a line or a flood of bytes without one, after the wait on its
// timer's clock otherwise.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <unistd.h>

#include "app/base/singleinstance.h"
#include "fuzzapp.h"
#include "fuzztarget.h"
#include "platform/base/timer.h"

namespace tavrino::fuzz {
namespace {

struct TRunningInstance {
  QTemporaryDir Dir;
  std::unique_ptr<TSingleInstance> Instance;
  int Shown = 0;
  TRunningInstance() {
    TTimer::UseManualClock(true);
    EnsureApplication();
    Instance = std::make_unique<TSingleInstance>(Dir.filePath(QStringLiteral("instance.lock")),
                                                 QStringLiteral("tavrino-fuzz-%1").arg(::getpid()));
    if (Instance->Start(1000) != TSingleInstance::TStart::First) FuzzFailure("the instance does not start");
    Instance->OnShowRequest = [this] { ++Shown; };
  }
};

void FuzzInstanceMsg(QByteArrayView data) {
  static TRunningInstance running;
  const int shownBefore = running.Shown;
  QLocalSocket client;
  client.connectToServer(QStringLiteral("tavrino-fuzz-%1").arg(::getpid()));
  if (!client.waitForConnected(5000)) FuzzFailure("the instance does not accept");
  // A partial line first, as a slow sender gives it.
  const qsizetype half = data.size() / 2;
  client.write(data.data(), half);
  client.flush();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  client.write(data.data() + half, data.size() - half);
  client.flush();
  const bool show = data.startsWith("show\n");
  QByteArray answer;
  const bool closesAtOnce = data.contains('\n') || data.size() > 256;
  // A line or a flood closes at once; anything else when its wait has passed on the timer's clock (moved
  // on until the instance has taken the connection and its timer fired).
  const QDeadlineTimer deadline(10000);
  while (client.state() != QLocalSocket::UnconnectedState && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    answer += client.readAll();
    if (!closesAtOnce) TTimer::Advance(5000);
  }
  answer += client.readAll();
  if (client.state() != QLocalSocket::UnconnectedState)
    FuzzFailure(closesAtOnce ? "a connection that sent a line or a flood stays open" : "a silent connection stays open",
                data.toByteArray());
  if ((running.Shown != shownBefore) != show) FuzzFailure("the window is shown for another message", data.toByteArray());
  if (answer != (show ? QByteArray("shown\n") : QByteArray())) FuzzFailure("another answer", answer);
}

std::vector<QByteArray> InstanceMsgSeeds(const QString&) {
  return {"show\n",
          "show\nshow\n",
          "shown\n",
          "show",
          "\n",
          "SHOW\n",
          QByteArray("sh\0ow\n", 6),
          "show\r\n",
          "sh",
          QByteArray(),
          QByteArray(256, 'x'),
          QByteArray(257, 'x'),
          QByteArray(4096, 's'),
          QByteArray(300, 'x') + "\n",
          "show\n" + QByteArray(1000, 'y'),
          QByteArray(200, 'x') + "\nshow\n"};
}

const TFuzzRegistrar kInstanceMsg{{"instancemsg", FuzzInstanceMsg, {}, InstanceMsgSeeds}};

}  // namespace
}  // namespace tavrino::fuzz
