// lifechild: plays one side of the process-life tests.
//   lifechild wait                     runs until standard input closes
//   lifechild hold LOCK SERVER         takes the instance lock, then never answers (until stdin closes)
//   lifechild second LOCK SERVER MS    starts as a further instance, prints "raised" or "first" and
//                                      whether it holds the lock
//   lifechild hang-on-close MS DIR     closes a main window whose watchdog waits MS, then hangs
#include <unistd.h>

#include <QApplication>
#include <QStandardPaths>
#include <QDir>
#include <cstdio>

#include "app/main/mainwindow.h"
#include "app/base/shutdownwatchdog.h"
#include "app/base/singleinstance.h"
#include "protocol/connection/dm.h"

using namespace tavrino;

namespace {

void WaitForStdinToClose() {
  char buffer[256];
  while (::read(0, buffer, sizeof buffer) > 0) {
  }
}

void Say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
  const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
  if (mode == "wait") {
    WaitForStdinToClose();
    return 0;
  }
  if ((mode == "hold" && argc == 4) || (mode == "second" && argc == 5)) {
    QCoreApplication app(argc, argv);
    TSingleInstance instance(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (mode == "hold") {
      instance.Start();
      Say(instance.HoldsLock() ? "held" : "not held");
      WaitForStdinToClose();
      return 0;
    }
    const bool raised = instance.Start(QByteArray(argv[4]).toInt()) == TSingleInstance::TStart::Raised;
    Say(raised ? "raised" : instance.HoldsLock() ? "first" : "first without lock");
    return 0;
  }
  if (mode == "hang-on-close" && argc == 4) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // The watchdog ends this process hard, so the caller owns (and removes) the folder.
    const QDir dir(QString::fromLocal8Bit(argv[3]));
    TDM dm(dir.filePath(QStringLiteral("lifechild.ini")));
    TShutdownWatchdog watchdog(QByteArray(argv[2]).toInt());
    TfmMain window;
    window.SetShutdownWatchdog(&watchdog);
    window.show();
    window.close();
    Say("closed");
    WaitForStdinToClose();  // a shutdown that never finishes
    return 1;
  }
  std::fprintf(stderr, "usage: lifechild wait | hold LOCK SERVER | second LOCK SERVER MS | hang-on-close MS DIR\n");
  return 2;
}
