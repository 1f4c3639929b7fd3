// The process's resident memory, for benchmarks that report the most memory an operation took.
#pragma once
#include <QFile>
#include <malloc.h>

namespace tavrino::bench {

// A line of /proc/self/status in bytes, such as "VmHWM" (the peak resident memory) or "VmRSS".
inline double StatusBytes(const char* AKey) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(AKey)) return line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toDouble() * 1024;
  return 0;
}

// Starts the peak resident memory over from what is resident now, with the heap's free memory given
// back first.
inline void ResetResidentPeak() {
  malloc_trim(0);
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

}  // namespace tavrino::bench
