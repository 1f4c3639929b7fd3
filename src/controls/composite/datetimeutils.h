#pragma once
#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "platform/base/datetime.h"

namespace tavrino::rz {

// The run-time library's date and time format settings. Formats use the library's letters (d, m, y,
// h, n or m after h, s, z, t, ampm; "/" and ":" stand for the separators) in either case.
struct TFormatSettings {
  QString ShortDateFormat = QStringLiteral("dd/MM/yyyy");
  QString LongDateFormat = QStringLiteral("dddd, d MMMM yyyy");
  QChar DateSeparator = u'/';
  QString ShortTimeFormat = QStringLiteral("HH:mm");
  QString LongTimeFormat = QStringLiteral("HH:mm:ss");
  QChar TimeSeparator = u':';
  QString TimeAMString = QStringLiteral("AM");
  QString TimePMString = QStringLiteral("PM");
  // The names on their own, as a user types them and a month menu lists them ("Sep", "Okt", "март").
  std::array<QString, 12> ShortMonthNames, LongMonthNames;
  // Month names as the language writes them after a day number, in the user's locale and in English.
  std::array<QString, 12> LocaleMonthNames, EnglishMonthNames;
  // Further names read back from typed dates: the short ones inside a date ("Sept.", "мар.") and the
  // English short ones.
  std::array<QString, 12> DateShortMonthNames, EnglishShortMonthNames;
  // Sunday first, as the library's day numbers have it; on their own, as a calendar heads its columns.
  std::array<QString, 7> ShortDayNames, LongDayNames;
  // 0 Monday .. 6 Sunday.
  int FirstDayOfWeek = 0;
  // Upper-cases typed text and month names.
  QLocale Locale = QLocale(QLocale::English, QLocale::UnitedKingdom);

  // The settings of a locale: its short date and time formats turned into the library's letters.
  static TFormatSettings FromLocale(const QLocale& locale);
};

// The process-wide settings, taken from the system locale on first use; tests set their own.
const TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& settings);

// The current date and time; tests replace the clock (an empty function restores the real one).
TDateTime Now();
TDateTime Today();
void SetNowSource(std::function<TDateTime()> source);

bool TryEncodeDate(int year, int month, int day, TDateTime& value);
// Whether the value's day lies in the years 1 to 9999, the dates the controls encode, read and show.
bool IsInDateRange(TDateTime value);
TDateTime EncodeDate(int year, int month, int day);  // 0 for an impossible date
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond);
int DateOf(TDateTime value);  // the whole days
TDateTime TimeOf(TDateTime value);  // the fraction
// 1 Sunday .. 7 Saturday.
int DayOfWeek(TDateTime value);
int DaysInMonth(int year, int month);
// Months or years on, keeping the day where the target month has it (else its last day) and the time.
TDateTime IncMonth(TDateTime value, int months);
TDateTime IncYear(TDateTime value, int years);
// The ISO 8601 week.
int WeekOf(TDateTime value);
TDateTime StartOfTheMonth(TDateTime value);

// The library's FormatDateTime: "c", "d".."dddddd", "m".."mmmm", "yy", "yyyy", "h", "hh", "n", "nn",
// "s", "ss", "z", "zzz", "t", "tt", "am/pm", "a/p", "ampm", "/", ":", quoted text.
QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& settings);
QString FormatDateTime(const QString& format, TDateTime value);
QString DateToStr(TDateTime value);

}  // namespace tavrino::rz
