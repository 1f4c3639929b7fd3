#include "platform/system/trace.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "platform/system/folders.h"
#include "platform/system/registry.h"

namespace tavrino {

bool TraceEnabled = false;
bool RunningAsService = false;

namespace {

// The parent process id from /proc/<pid>/stat; the command name may hold blanks and parentheses.
qint64 ParentOf(qint64 processId) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  if (close < 0) return -1;
  const QList<QByteArray> fields = line.mid(close + 2).split(' ');
  bool ok = false;
  const qint64 parent = fields.size() > 1 ? fields[1].toLongLong(&ok) : -1;
  return ok ? parent : -1;
}

}  // namespace

bool IsServiceProcess(qint64 processId) {
  const qint64 parent = ParentOf(processId);
  if (parent <= 0) return false;
  const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(parent)).symLinkTarget();
  QString name = QFileInfo(exe).fileName();
  if (name.isEmpty()) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(parent));
    if (comm.open(QIODevice::ReadOnly)) name = QString::fromLocal8Bit(comm.readAll()).trimmed();
  }
  return name.compare(QLatin1String("services.exe"), Qt::CaseInsensitive) == 0;
}

bool HasConsole() { return isatty(STDOUT_FILENO) == 1; }

void DebugOutput(const QString& line) {
  // A service's standard error is its log; elsewhere, as with no debugger attached, nobody reads it.
  if (!RunningAsService) return;
  std::fputs(line.toUtf8().constData(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void InitDebugMode() {
  RunningAsService = IsServiceProcess(getpid());
  try {
    TraceEnabled = SettingsStore().ValueExists(QString::fromLatin1(kTraceKey), AppFolders::ExeName());
  } catch (...) {
    TraceEnabled = false;  // an unreadable store leaves tracing off
  }
  const QString exe = AppFolders::ExeName();
  auto yesNo = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
  DebugOutput(exe + QStringLiteral("  服务状态:") + yesNo(RunningAsService));
  DebugOutput(exe + QStringLiteral("  调试模式:") + yesNo(TraceEnabled));
  if (TraceEnabled && RunningAsService) DebugPrint("服务调试功能已开启...");
}

void WriteTraceLine(const QString& line) {
  // Failures that are not shown to the user come here directly: the switch holds for them too.
  if (!TraceEnabled) return;
  if (RunningAsService) {
    DebugOutput(AppFolders::ExeName() + QStringLiteral("  ") + line);
    return;
  }
  std::fputs(line.toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace tavrino
