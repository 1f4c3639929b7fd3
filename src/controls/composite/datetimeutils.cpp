/*
 * Turns day-number values into calendar dates, clock times and text, and back from year, month and
 * day numbers. A value counts whole days from 30 December 1899, with the time of day as its
 * fraction, and calendar arithmetic goes through QDate. Formatting walks a format string letter by
 * letter and calls itself where one letter stands for a whole stored format. The format settings
 * and a replaceable clock are process-wide state held in function-local statics; the settings fill
 * themselves from the system locale when first read, unless a caller has stored some before.
 */
#include "controls/composite/datetimeutils.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <optional>

namespace tavrino::rz {
namespace {

// A double, so that dividing by it in EncodeTime keeps the fraction of a day.
constexpr double kMsPerDay = 86400000.0;
// 30 December 1899 as a Julian day, usable during static initialisation elsewhere.
constexpr qint64 kEpochJulianDay = 2415019;
QDate Epoch() { return QDate::fromJulianDay(kEpochJulianDay); }

// Empty until FormatSettings() or SetFormatSettings() fills it. Being local to the function, it is
// built on the first call, so code that runs during static initialisation can use it too.
std::optional<TFormatSettings>& Settings() {
  static std::optional<TFormatSettings> settings;
  return settings;
}

std::function<TDateTime()>& NowSource() {
  static std::function<TDateTime()> source;
  return source;
}

// A Qt date or time format in the library's letters: minutes become "n", AM/PM "ampm", the time zone
// is dropped.
QString FromQtFormat(const QString& qt) {
  // Only a small "m" is rewritten: AppendFormatted ignores case, so Qt's "MM" and "mm" would
  // otherwise both read as months. "HH:mm:ss AP t" comes out as "HH:nn:ss ampm".
  QString out;
  for (qsizetype i = 0; i < qt.size(); ++i) {
    const QChar c = qt[i];
    if (c == u'\'') {
      const qsizetype end = qt.indexOf(u'\'', i + 1);
      // Quoted text is copied with its quotes, so its letters are not converted here and stay
      // literal when formatted. An unclosed quote runs to the end of the string.
      const qsizetype stop = end < 0 ? qt.size() - 1 : end;
      out += qt.mid(i, stop - i + 1);
      i = stop;
    } else if (c == u'm') {
      out += u'n';
    } else if (c == u'A' || c == u'a') {
      if (i + 1 < qt.size() && (qt[i + 1] == u'P' || qt[i + 1] == u'p')) ++i;
      out += QStringLiteral("ampm");
    } else if (c == u't') {
      while (i + 1 < qt.size() && qt[i + 1] == u't') ++i;
    } else {
      out += c;
    }
  }
  // Dropping a time zone at either end leaves its space behind.
  return out.trimmed();
}

// The first punctuation mark decides: "dd/MM/yyyy" gives "/", "d. M. yyyy" gives ".". Spaces and
// quotes do not count, and a format without such a mark takes the fallback.
QChar FirstSeparator(const QString& format, QChar fallback) {
  for (QChar c : format)
    if (!c.isLetterOrNumber() && c != u'\'' && c != u'"' && !c.isSpace()) return c;
  return fallback;
}

// Truncates towards zero, in step with DecodeTime, which reads the fraction without its sign:
// -1.25 is 29 December 1899 at 06:00, not the day before.
QDate ToDate(TDateTime value) { return Epoch().addDays(static_cast<qint64>(std::trunc(value))); }

QString Pad(int value, int width) { return QString::number(value).rightJustified(width, u'0'); }

// The letter must be passed in lower case, since only the format's side is lowered.
int RunLength(const QString& format, qsizetype i, QChar letter) {
  int n = 0;
  while (i + n < format.size() && format[i + n].toLower() == letter) ++n;
  return n;
}

bool StartsWithCi(const QString& format, qsizetype i, QLatin1StringView word) {
  return format.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// The whole format is searched before any output, because the hour usually stands ahead of its
// marker. Quoted text is skipped, so a quoted "ampm" leaves the 24-hour clock on.
bool UsesTwelveHourClock(const QString& format) {
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == u'\'' || c == u'"') {
      const qsizetype end = format.indexOf(c, i + 1);
      if (end < 0) return false;
      i = end;
    } else if (StartsWithCi(format, i, QLatin1StringView("am/pm")) ||
               StartsWithCi(format, i, QLatin1StringView("a/p")) ||
               StartsWithCi(format, i, QLatin1StringView("ampm"))) {
      return true;
    }
  }
  return false;
}

// Appends to the caller's string, so nested formats write straight into place. Each nested call
// scans its own format for a 12-hour marker and starts with its own "m" state.
void AppendFormatted(QString& out, const QString& format, TDateTime value, const TFormatSettings& fs, int depth) {
  if (depth > 2) return;  // formats that name themselves
  int year, month, day, hour, minute, second, ms;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, ms);
  const bool twelve = UsesTwelveHourClock(format);
  bool afterHour = false;
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format[i];
    const QChar lc = c.toLower();
    bool hourToken = false;
    if (c == u'\'' || c == u'"') {
      const qsizetype end = format.indexOf(c, i + 1);
      const qsizetype stop = end < 0 ? format.size() : end;
      out += format.mid(i + 1, stop - i - 1);
      i = stop + 1;
      // Skips the bookkeeping at the loop's end, so quoted text between an hour and "m" still
      // leaves "m" meaning minutes.
      continue;
    }
    if (lc == u'c') {
      AppendFormatted(out, fs.ShortDateFormat, value, fs, depth + 1);
      // At exactly midnight "c" shows the date alone.
      if (TimeOf(value) != 0) {
        out += u' ';
        AppendFormatted(out, fs.LongTimeFormat, value, fs, depth + 1);
      }
      ++i;
    } else if (lc == u'd') {
      const int n = RunLength(format, i, u'd');
      switch (n) {
        case 1: out += QString::number(day); break;
        case 2: out += Pad(day, 2); break;
        case 3: out += fs.ShortDayNames[DayOfWeek(value) - 1]; break;
        case 4: out += fs.LongDayNames[DayOfWeek(value) - 1]; break;
        case 5: AppendFormatted(out, fs.ShortDateFormat, value, fs, depth + 1); break;
        default: AppendFormatted(out, fs.LongDateFormat, value, fs, depth + 1); break;
      }
      i += n;
    } else if (lc == u'm') {
      const int n = RunLength(format, i, u'm');
      // In "hh:mm dd/mm" the first "mm" follows an hour and gives minutes; the second follows "dd"
      // and gives the month.
      if (afterHour) {
        out += n == 1 ? QString::number(minute) : Pad(minute, 2);
      } else {
        switch (n) {
          case 1: out += QString::number(month); break;
          case 2: out += Pad(month, 2); break;
          case 3: out += fs.ShortMonthNames[month - 1]; break;
          default: out += fs.LongMonthNames[month - 1]; break;
        }
      }
      i += n;
    } else if (lc == u'y') {
      const int n = RunLength(format, i, u'y');
      // Any count but two gives four digits: for 2005, "yy" is "05" and "y" is "2005".
      out += n == 2 ? Pad(year % 100, 2) : Pad(year, 4);
      i += n;
    } else if (lc == u'h') {
      const int n = RunLength(format, i, u'h');
      int h = hour;
      if (twelve) {
        // Hour 0 becomes 12, 12 stays 12 and 13 becomes 1.
        h = hour % 12;
        if (h == 0) h = 12;
      }
      out += n == 1 ? QString::number(h) : Pad(h, 2);
      i += n;
      hourToken = true;
    } else if (lc == u'n') {
      const int n = RunLength(format, i, u'n');
      out += n == 1 ? QString::number(minute) : Pad(minute, 2);
      i += n;
    } else if (lc == u's') {
      const int n = RunLength(format, i, u's');
      out += n == 1 ? QString::number(second) : Pad(second, 2);
      i += n;
    } else if (lc == u'z') {
      const int n = RunLength(format, i, u'z');
      out += n >= 3 ? Pad(ms, 3) : QString::number(ms);
      i += n;
    } else if (lc == u't') {
      const int n = RunLength(format, i, u't');
      AppendFormatted(out, n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, value, fs, depth + 1);
      i += n;
    } else if (lc == u'a' && StartsWithCi(format, i, QLatin1StringView("am/pm"))) {
      // The marker is cut from the format itself, at offset 0 or 3, and so keeps its case: "AM/PM"
      // gives "PM", "am/pm" gives "pm".
      const QString word = format.mid(i + (hour >= 12 ? 3 : 0), 2);
      out += word;
      i += 5;
    } else if (lc == u'a' && StartsWithCi(format, i, QLatin1StringView("a/p"))) {
      out += format[i + (hour >= 12 ? 2 : 0)];
      i += 3;
    } else if (lc == u'a' && StartsWithCi(format, i, QLatin1StringView("ampm"))) {
      out += hour >= 12 ? fs.TimePMString : fs.TimeAMString;
      i += 4;
    } else if (c == u'/') {
      out += fs.DateSeparator;
      ++i;
    } else if (c == u':') {
      out += fs.TimeSeparator;
      ++i;
    } else {
      out += c;
      ++i;
    }
    // "m" means minutes right after an hour; separators and spaces do not interrupt that.
    if (hourToken)
      afterHour = true;
    else if (c.isLetter())
      afterHour = false;
  }
}

}  // namespace

TFormatSettings TFormatSettings::FromLocale(const QLocale& locale) {
  TFormatSettings fs;
  fs.Locale = locale;
  fs.ShortDateFormat = FromQtFormat(locale.dateFormat(QLocale::ShortFormat));
  fs.LongDateFormat = FromQtFormat(locale.dateFormat(QLocale::LongFormat));
  // Read from the converted format, so the formats must be set before their separators.
  fs.DateSeparator = FirstSeparator(fs.ShortDateFormat, u'/');
  fs.ShortTimeFormat = FromQtFormat(locale.timeFormat(QLocale::ShortFormat));
  fs.LongTimeFormat = FromQtFormat(locale.timeFormat(QLocale::LongFormat));
  fs.TimeSeparator = FirstSeparator(fs.LongTimeFormat, u':');
  // A locale without such texts keeps the default "AM" and "PM".
  if (!locale.amText().isEmpty()) fs.TimeAMString = locale.amText();
  if (!locale.pmText().isEmpty()) fs.TimePMString = locale.pmText();
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  for (int m = 1; m <= 12; ++m) {
    fs.ShortMonthNames[m - 1] = locale.standaloneMonthName(m, QLocale::ShortFormat);
    fs.LongMonthNames[m - 1] = locale.standaloneMonthName(m, QLocale::LongFormat);
    fs.DateShortMonthNames[m - 1] = locale.monthName(m, QLocale::ShortFormat);
    fs.EnglishShortMonthNames[m - 1] = english.standaloneMonthName(m, QLocale::ShortFormat);
    // What follows "01 " in day 1 of the month, as the language writes a month after a day number.
    fs.LocaleMonthNames[m - 1] = locale.toString(QDate(2000, m, 1), QStringLiteral("dd MMMM")).mid(3);
    fs.EnglishMonthNames[m - 1] = english.toString(QDate(2000, m, 1), QStringLiteral("dd MMMM")).mid(3);
  }
  for (int d = 0; d < 7; ++d) {
    const int qtDay = d == 0 ? 7 : d;  // Sunday first
    fs.ShortDayNames[d] = locale.standaloneDayName(qtDay, QLocale::ShortFormat);
    fs.LongDayNames[d] = locale.standaloneDayName(qtDay, QLocale::LongFormat);
  }
  // Qt counts Monday as 1 and Sunday as 7; the setting runs from 0 to 6.
  fs.FirstDayOfWeek = static_cast<int>(locale.firstDayOfWeek()) - 1;
  return fs;
}

// The reference is to the stored settings themselves, so a caller that keeps it sees what
// SetFormatSettings() writes later.
const TFormatSettings& FormatSettings() {
  auto& s = Settings();
  if (!s) s = TFormatSettings::FromLocale(QLocale::system());
  return *s;
}

void SetFormatSettings(const TFormatSettings& settings) { Settings() = settings; }

TDateTime Now() {
  if (const auto& source = NowSource()) return source();
  return ToDateTime(QDateTime::currentDateTime());
}

// Goes through Now(), so a replaced clock moves both.
TDateTime Today() { return std::trunc(Now()); }

void SetNowSource(std::function<TDateTime()> source) { NowSource() = std::move(source); }

// On failure the value is left untouched. 29 February 2023 fails because that month has 28 days; 1
// January 1900 gives 2.
bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  value = static_cast<TDateTime>(Epoch().daysTo(QDate(year, month, day)));
  return true;
}

bool IsInDateRange(TDateTime value) {
  // The upper bound compares whole days, so 31 December 9999 at 18:00 still passes.
  return value >= EncodeDate(1, 1, 1) && std::trunc(value) <= EncodeDate(9999, 12, 31);
}

// 0 is also the value of 30 December 1899; a caller that must tell the two apart needs
// TryEncodeDate.
TDateTime EncodeDate(int year, int month, int day) {
  TDateTime value = 0;
  return TryEncodeDate(year, month, day, value) ? value : 0;
}

// No range is checked: 6 hours give 0.25, and 24 hours give 1.0, a whole day.
TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / kMsPerDay;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) { ToDate(value).getDate(&year, &month, &day); }

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond) {
  // Rounds to the nearest millisecond, as most times have no exact binary fraction and cutting off
  // could show 11:59:59.999 for noon-like values.
  qint64 ms = std::llround(std::fabs(value - std::trunc(value)) * kMsPerDay);
  // Rounding can reach a full day, which would decode as hour 24; the last millisecond of the same
  // day is used instead.
  if (ms >= 86400000) ms = 86399999;
  millisecond = static_cast<int>(ms % 1000);
  second = static_cast<int>(ms / 1000 % 60);
  minute = static_cast<int>(ms / 60000 % 60);
  hour = static_cast<int>(ms / 3600000);
}

int DateOf(TDateTime value) { return static_cast<int>(std::trunc(value)); }

TDateTime TimeOf(TDateTime value) { return std::fabs(value - std::trunc(value)); }

// Qt's Sunday, 7, becomes 1, Monday, 1, becomes 2 and Saturday, 6, becomes 7.
int DayOfWeek(TDateTime value) { return ToDate(value).dayOfWeek() % 7 + 1; }

int DaysInMonth(int year, int month) { return QDate(year, month, 1).daysInMonth(); }

TDateTime IncMonth(TDateTime value, int months) {
  const QDate date = ToDate(value).addMonths(months);
  // With no valid date to move to, the value comes back unchanged.
  if (!date.isValid()) return value;
  return static_cast<TDateTime>(Epoch().daysTo(date)) + TimeOf(value);
}

// Counted as twelve months a year, so 29 February 2024 plus one year is 28 February 2025.
TDateTime IncYear(TDateTime value, int years) { return IncMonth(value, years * 12); }

// The week may belong to the neighbouring year, which is not reported: 1 January 2023 gives 52.
int WeekOf(TDateTime value) { return ToDate(value).weekNumber(); }

TDateTime StartOfTheMonth(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return EncodeDate(y, m, 1);
}

QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& settings) {
  QString out;
  // An empty format counts as "c", the short date with any time after it.
  AppendFormatted(out, format.isEmpty() ? QStringLiteral("c") : format, value, settings, 0);
  return out;
}

QString FormatDateTime(const QString& format, TDateTime value) {
  return FormatDateTime(format, value, FormatSettings());
}

// "ddddd" stands for the short date format of the current settings, so the time is left out.
QString DateToStr(TDateTime value) { return FormatDateTime(QStringLiteral("ddddd"), value); }

}  // namespace tavrino::rz
