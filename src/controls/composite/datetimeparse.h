#pragma once
#include <QString>

#include "controls/composite/datetimeutils.h"

namespace tavrino::rz {

// Lenient readers of typed dates and times: fields in the order of the locale's formats, with or without
// separators, month names, AM/PM; what the text leaves out comes from today's date (dates) or zero
// (times). Blank text gives true and 0.
//
// A date that cannot be made gives false and 0, and so does text with neither a number nor a month name. A time gives false with its range-corrected value when
// a part had to be corrected. Numbers too large for their field (also runs of digits beyond any
// integer) never wrap: they fail a date and count as a correction in a time.
bool ParseDateText(const QString& text, TDateTime& value, const TFormatSettings& settings, TDateTime today);
bool ParseDateText(const QString& text, TDateTime& value);
bool ParseTimeText(const QString& text, TDateTime& value, const TFormatSettings& settings);
bool ParseTimeText(const QString& text, TDateTime& value);

// The letters of Letters in the order the upper-cased format first uses them ("yyyy/M/d", "DMY" -> "YMD");
// quoted text and the AM/PM marker are no fields ("ampm h:mm", "HMNSZ" -> "HM").
QString ExtractFormatOrder(const QString& format, const QString& letters);
// 0 neither letter nor digit, -1 a letter or a mark going with one, +1 a digit (any other alphanumeric
// character).
int GetCharClass(QChar c);
// Skips separators, then cuts the longest run of one class off Rest; returns its class, 0 at the end.
int NextDateToken(QString& rest, QString& token);
// 1..12 for a (locale-upper-cased) short, long, locale or English month name, else -1. The parser also
// reads names of several runs of letters ("Meán Fómhair", "ม.ค.") and names holding their number ("11-р сар").
int MonthFromName(const QString& name, const TFormatSettings& settings);
// -1 AM, +1 PM, 0 neither; Token is upper-cased already.
int AmPmIndicator(const QString& token, const TFormatSettings& settings);

}  // namespace tavrino::rz
