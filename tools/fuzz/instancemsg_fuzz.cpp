// The single-instance socket: whatever a later start (or anything else on the socket) sends, the
// running instance shows its window and answers only for the request line "show", and closes every
// connection that has sent a line.
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <unistd.h>

#include "app/base/singleinstance.h"
#include "fuzztarget.h"

namespace tavrino::fuzz {
namespace {

struct TRunningInstance {
  QTemporaryDir Dir;
  std::unique_ptr<QGuiApplication> App;
  std::unique_ptr<TSingleInstance> Instance;
  int Shown = 0;
  TRunningInstance() {
    if (!QCoreApplication::instance()) {
      static int argc = 1;
      static char name[] = "instancemsg_fuzz";
      static char* argv[] = {name, nullptr};
      App = std::make_unique<QGuiApplication>(argc, argv);
    }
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
  client.write(data.data(), data.size());
  client.flush();
  const bool line = data.contains('\n');
  const bool show = data.startsWith("show\n");
  QByteArray answer;
  if (line) {
    // The instance answers and closes the connection.
    const QDeadlineTimer deadline(10000);
    while (client.state() != QLocalSocket::UnconnectedState && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      answer += client.readAll();
    }
    if (client.state() != QLocalSocket::UnconnectedState) FuzzFailure("a connection that sent a line stays open", data.toByteArray());
    answer += client.readAll();
  } else {
    client.disconnectFromServer();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  if ((running.Shown != shownBefore) != show) FuzzFailure("the window is shown for another message", data.toByteArray());
  if (answer != (show ? QByteArray("shown\n") : QByteArray())) FuzzFailure("another answer", answer);
}

std::vector<QByteArray> InstanceMsgSeeds(const QString&) {
  return {"show\n", "show\nshow\n", "shown\n", "show", "\n", "SHOW\n", QByteArray("sh\0ow\n", 6)};
}

const TFuzzRegistrar kInstanceMsg{{"instancemsg", FuzzInstanceMsg, {}, InstanceMsgSeeds}};

}  // namespace
}  // namespace tavrino::fuzz
