#pragma once
#include <QObject>
#include <QString>
#include <QVariant>
#include <QStringList>
#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

namespace tavrino {

// Set once at start-up from the settings store: section kTraceKey holds a value named after the
// executable ("tavrino"). The program reads no environment.
inline constexpr const char* kTraceKey = "HKEY_LOCAL_MACHINE\\Software\\Tavrino\\Trace";
extern bool TraceEnabled;
extern bool RunningAsService;

void InitDebugMode();
// A trace line goes to standard output, or to DebugOutput prefixed with the executable's name and
// two blanks when running as a service; nothing when tracing is off.
void WriteTraceLine(const QString& line);
// The debugger output: standard error of a service, dropped otherwise.
void DebugOutput(const QString& line);

// True when the parent of the process runs the executable "services.exe" (compared ignoring case);
// false when the parent is not found. Read from /proc.
bool IsServiceProcess(qint64 processId);
// True when standard output is a terminal.
bool HasConsole();

namespace trace_detail {
template <typename T>
void Append(QString& line, const T& v) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, bool>)
    line += v ? QStringLiteral("True") : QStringLiteral("False");
  else if constexpr (std::is_same_v<D, char> || std::is_same_v<D, char16_t> || std::is_same_v<D, QChar>)
    line += QChar(v);
  else if constexpr (std::is_integral_v<D>)
    line += QString::number(v);
  else if constexpr (std::is_floating_point_v<D>)
    line += QString::number(static_cast<double>(v), 'g', 15);
  else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>)
    line += QString::fromUtf8(v);
  else if constexpr (std::is_convertible_v<const T&, QString>)
    line += QString(v);
  else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
    line += QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
  else if constexpr (std::is_same_v<D, QVariant>)
    line += v.toString();
  else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<QObject, std::remove_cv_t<std::remove_pointer_t<D>>>) {
    if (!v) return;  // nothing to name
    line += QString::fromLatin1(v->metaObject()->className());
  } else if constexpr (std::is_pointer_v<D>)
    return;  // pointers are skipped, as the trace always did
  else
    static_assert(!sizeof(T), "DebugPrint: unsupported value type");
  line += u' ';
}
}  // namespace trace_detail

// One line of the values, each followed by one blank; nothing when tracing is off.
template <typename... Args>
QString DebugLine(const Args&... args) {
  QString line;
  (trace_detail::Append(line, args), ...);
  return line;
}

template <typename... Args>
void DebugPrint(const Args&... args) {
  if (!TraceEnabled) return;
  WriteTraceLine(DebugLine(args...));
}

}  // namespace tavrino
