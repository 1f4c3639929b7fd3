#include "platform/base/errors.h"

#include <QCoreApplication>
#include <clocale>
#include <cstring>
#include <locale.h>

namespace tavrino {

TInternalErrorHook InternalErrorHook = nullptr;

void ReportIfInternalError(const std::exception& e) {
  if (InternalErrorHook && !dynamic_cast<const Exception*>(&e)) InternalErrorHook(e.what());
}

namespace {

QString Translated(const QString& Words) {
  const QByteArray source = Words.toUtf8();
  return QCoreApplication::translate("QIODevice", source.constData());
}

// The C library's words for an error code in a locale; an unknown code gives its "Unknown error" words.
QString ErrorWords(int Code, locale_t Locale) { return QString::fromLocal8Bit(strerror_l(Code, Locale)); }

}  // namespace

QString SystemReasonText(const QString& Reason) {
  if (const QString direct = Translated(Reason); direct != Reason) return direct;
  // Qt words a few reasons itself in English and the rest as strerror does in the system's locale: the code
  // behind them leads to the C locale's words, which the translation knows.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  const locale_t here = duplocale(uselocale(locale_t(nullptr)));
  QString reason = Reason;
  for (int code = 1; c && here && code < 256; ++code) {
    if (ErrorWords(code, here) != Reason && ErrorWords(code, c) != Reason) continue;
    reason = Translated(ErrorWords(code, c));
    break;
  }
  if (here) freelocale(here);
  return reason;
}

}  // namespace tavrino
