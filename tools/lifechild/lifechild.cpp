// lifechild: plays one side of the process-life tests.
//   lifechild wait                     runs until standard input closes
//   lifechild hold LOCK SERVER         takes the instance lock, then never answers (until stdin closes)
//   lifechild second LOCK SERVER MS [HUNG_MS]
//                                      starts as a further instance, prints "raised", "running" or
//                                      "first" and whether it holds the lock
//   lifechild app SERVER               runs the application itself, its settings and data in the
//                                      folders of XDG_CONFIG_HOME and XDG_DATA_HOME and its instance
//                                      socket SERVER; prints "ready" once the start-up is done and
//                                      "message: TEXT" for every message box (questions answered yes),
//                                      and takes the commands "save" (the save menu), "close" (the close
//                                      box), "edit" (a change to the first screen's address) and "throw" (a
//                                      timer whose handler fails), one a line, on its input, each answered
//                                      "done COMMAND"
//   lifechild hang-on-close MS DIR     closes a main window whose watchdog waits MS, then hangs
#include <unistd.h>

#include <QApplication>
#include <QAction>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QDir>
#include <QTimer>
#include <cstdio>

#include "app/base/guarded.h"
#include "app/base/shutdownwatchdog.h"
#include "app/base/singleinstance.h"
#include "app/main/application.h"
#include "app/main/mainwindow.h"
#include "app/main/treenodedata.h"
#include "controls/composite/treeview.h"
#include "platform/base/errors.h"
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

// The application, driven through its input.
int RunApplicationChild(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication app(argc, argv);
  TRunOptions options;
  options.ServerName = QString::fromLocal8Bit(argv[2]);
  options.Messages = [](TMsgKind, const QString&, const QString& text) {
    QString line = text;
    line.replace(u'\n', u' ');
    Say(("message: " + line.toUtf8()).constData());
    return true;
  };
  QSocketNotifier input(0, QSocketNotifier::Read);
  QTimer started;
  QByteArray pending;
  options.Started = [&](TfmMain& window) {
    started.setInterval(20);
    QObject::connect(&started, &QTimer::timeout, [&] {
      if (window.FDevicesFinding || window.IsComBusy) return;
      started.stop();
      Say("ready");
    });
    started.start();
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
      char buffer[256];
      const ssize_t n = ::read(0, buffer, sizeof buffer);
      if (n <= 0) {
        input.setEnabled(false);
        return;
      }
      pending.append(buffer, n);
      for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
        const QByteArray command = pending.left(end).trimmed();
        if (command == "save") window.S2->trigger();
        if (command == "close") window.close();
        if (command == "edit")
          if (TScreenData* screen = window.ScreenDataOf(window.TreeView1->Items().GetFirstNode()))
            screen->XML()->SetAttribute(QStringLiteral("安装地址"), QStringLiteral("edited"));
        if (command == "throw")
          QTimer::singleShot(0, [] { throw EPlatformError(QStringLiteral("an error no handler caught")); });
        Say(("done " + command).constData());
      }
    });
  };
  return RunApplication(options);
}

}  // namespace

int main(int argc, char* argv[]) {
  const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
  if (mode == "wait") {
    WaitForStdinToClose();
    return 0;
  }
  if (mode == "app" && argc == 3) return RunApplicationChild(argc, argv);
  if ((mode == "hold" && argc == 4) || (mode == "second" && (argc == 5 || argc == 6))) {
    QCoreApplication app(argc, argv);
    TSingleInstance instance(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (mode == "hold") {
      instance.Start();
      Say(instance.HoldsLock() ? "held" : "not held");
      WaitForStdinToClose();
      return 0;
    }
    const int answerMs = QByteArray(argv[4]).toInt();
    const TSingleInstance::TStart start = instance.Start(answerMs, argc == 6 ? QByteArray(argv[5]).toInt() : answerMs);
    Say(start == TSingleInstance::TStart::Raised    ? "raised"
        : start == TSingleInstance::TStart::Running ? "running"
        : instance.HoldsLock()                      ? "first"
                                                    : "first without lock");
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
  std::fprintf(stderr, "usage: lifechild wait | hold LOCK SERVER | second LOCK SERVER MS [HUNG_MS] | app SERVER | hang-on-close MS DIR\n");
  return 2;
}
