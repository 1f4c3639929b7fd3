#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace tavrino {

// Lenient parsers of the date and time texts in screen documents. Dates use "-" and times ":"; a
// format only fixes the order of year, month and day (by its first letter) and the numbers may have
// any width ("2024-5-6 7:08"). Two-digit years fall within 50 years back from now. None of them fails:
// a text that does not parse gives the current date and time, today, or the current time of day.
QDateTime StrToDateTimeByFormat(const QString& Text, const QString& DateFormat, const QString& TimeFormat);
QDate StrToDateByFormat(const QString& Text, const QString& DateFormat);
QTime StrToTimeByFormat(const QString& Text, const QString& TimeFormat);

}  // namespace tavrino
