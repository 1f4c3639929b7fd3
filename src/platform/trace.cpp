#include "platform/trace.h"

#include <cstdio>

#include "platform/folders.h"
#include "platform/registry.h"

namespace tavrino {

bool TraceEnabled = false;
bool RunningAsService = false;  // no service manager here

void InitDebugMode() {
  try {
    TraceEnabled = SettingsStore().ValueExists(QString::fromLatin1(kTraceKey), AppFolders::ExeName());
  } catch (...) {
    TraceEnabled = false;  // an unreadable store leaves tracing off
  }
}

void WriteTraceLine(const QString& line) {
  std::fputs(line.toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace tavrino
