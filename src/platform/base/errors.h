#pragma once
#include <QByteArray>
#include <QString>
#include <exception>

namespace tavrino {

// Failures carry the user-visible text; the user interface shows it in a message box.
class Exception : public std::exception {
 public:
  explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
  const QString& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FUtf8.constData(); }

 private:
  QString FMessage;
  QByteArray FUtf8;
};

// Errors of the platform layer itself (files, XML, conversions).
class EPlatformError : public Exception {
 public:
  using Exception::Exception;
};

// Readers that answer a failure with False swallow every exception. One that is not the system's own
// is a fault of the code, not of the input: such readers report it here first. The application lets it
// pass; fuzz targets stop on it.
using TInternalErrorHook = void (*)(const char* what);
extern TInternalErrorHook InternalErrorHook;
void ReportIfInternalError(const std::exception& e);

// The system's reason for a failed file or device call, as Qt or the C library word it (in the system's
// locale), in the interface's language: the reason goes through Qt's translation in the context "QIODevice",
// where the language document holds the C locale's words translated; a reason it has no words for keeps the
// system's own.
QString SystemReasonText(const QString& Reason);

}  // namespace tavrino
