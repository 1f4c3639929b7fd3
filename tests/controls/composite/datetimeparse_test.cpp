#include <gtest/gtest.h>

#include <QDate>
#include <algorithm>
#include <functional>

#include "controls/composite/datetimeparse.h"

using namespace tavrino;
using namespace tavrino::rz;

namespace {

TFormatSettings EnglishSettings(const QString& shortDate = QStringLiteral("dd/MM/yyyy"),
                                const QString& longTime = QStringLiteral("HH:mm:ss")) {
  TFormatSettings fs = TFormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
  fs.ShortDateFormat = shortDate;
  fs.DateSeparator = u'/';
  fs.LongTimeFormat = longTime;
  fs.TimeSeparator = u':';
  fs.TimeAMString = QStringLiteral("AM");
  fs.TimePMString = QStringLiteral("PM");
  return fs;
}

const TDateTime kToday = EncodeDate(2026, 7, 14);

TEST(DateText, ReadsTypedDatesLeniently) {
  const struct {
    const char* Text;
    const char* Format;
    bool Ok;
    TDateTime Expected;
  } cases[] = {
      {"", "dd/MM/yyyy", true, 0},
      {"   ", "dd/MM/yyyy", true, 0},
      {"15", "dd/MM/yyyy", true, EncodeDate(2026, 7, 15)},
      {"15/3", "dd/MM/yyyy", true, EncodeDate(2026, 3, 15)},
      // 3 goes to the day first; 25 is over 12 and takes the day guess.
      {"3/25/2026", "dd/MM/yyyy", true, EncodeDate(2026, 7, 25)},
      {"3/25/2026", "MM/dd/yyyy", true, EncodeDate(2026, 3, 25)},
      {"13/5/2026", "MM/dd/yyyy", true, EncodeDate(2026, 5, 13)},
      // The guess is used up by 25, so 13 is a month; no swap with a day over 12.
      {"25/13/2026", "dd/MM/yyyy", false, 0},
      {"5/25/2026", "dd/MM/yyyy", true, EncodeDate(2026, 7, 25)},
      {"13/5/26", "dd/MM/yyyy", true, EncodeDate(2026, 5, 13)},
      {"1/2/80", "dd/MM/yyyy", true, EncodeDate(1980, 2, 1)},
      {"150324", "dd/MM/yyyy", true, EncodeDate(2024, 3, 15)},
      {"15032024", "dd/MM/yyyy", true, EncodeDate(2024, 3, 15)},
      {"20240315", "yyyy/MM/dd", false, 0},
      {"MARCH 5 2026", "dd/MM/yyyy", true, EncodeDate(2026, 3, 5)},
      {"5 March 2026", "dd/MM/yyyy", true, EncodeDate(2026, 3, 5)},
      {"Thursday 5 March", "dd/MM/yyyy", true, EncodeDate(2026, 3, 5)},
      {"5 mar", "dd/MM/yyyy", true, EncodeDate(2026, 3, 5)},
      {"31/2/2026", "dd/MM/yyyy", false, 0},
      {"1/2/3/4/5", "dd/MM/yyyy", true, EncodeDate(2003, 2, 1)},
      // Numbers too large for their field fail instead of wrapping round.
      {"1/1/70000", "dd/MM/yyyy", false, 0},
      {"65537/1/2026", "dd/MM/yyyy", false, 0},
      {"1/1/99999999999999999999999", "dd/MM/yyyy", false, 0},
      // Words only: no date at all, where the fields would all have come from today.
      {"abc", "dd/MM/yyyy", false, 0},
      {"Thursday", "dd/MM/yyyy", false, 0},
      {"March", "dd/MM/yyyy", true, EncodeDate(2026, 3, 14)},
      // A month name after a number, where the month comes first or the year does.
      {"5 March 2026", "MM/dd/yyyy", true, EncodeDate(2026, 3, 5)},
      {"5 March", "MM/dd/yyyy", true, EncodeDate(2026, 3, 5)},
      {"Thursday 5 March 2026", "MM/dd/yyyy", true, EncodeDate(2026, 3, 5)},
      {"March 5 2026", "MM/dd/yyyy", true, EncodeDate(2026, 3, 5)},
      {"5 March", "yyyy/MM/dd", true, EncodeDate(2026, 3, 5)},
      {"2026 5 March", "yyyy/MM/dd", true, EncodeDate(2026, 3, 5)},
      {"2026 March 5", "yyyy/MM/dd", true, EncodeDate(2026, 3, 5)},
      // A month name with a four-digit year and no day: the year whole, today's day.
      {"March 2026", "dd/MM/yyyy", true, EncodeDate(2026, 3, 14)},
      {"Mar 2027", "dd/MM/yyyy", true, EncodeDate(2027, 3, 14)},
      {"2026 March", "yyyy/MM/dd", true, EncodeDate(2026, 3, 14)},
      {"March 2026", "MM/dd/yyyy", true, EncodeDate(2026, 3, 14)},
      // A number over 999 is the year also where the numbers before it would fall on the year.
      {"15 March 2026", "yyyy/MM/dd", true, EncodeDate(2026, 3, 15)},
      {"3/5/2026", "yyyy/MM/dd", true, EncodeDate(2026, 3, 5)},
      // A date typed without separators is still cut.
      {"1503", "dd/MM/yyyy", true, EncodeDate(2026, 3, 15)},
      // A name past the third number is never read.
      {"5/3/2026 April", "dd/MM/yyyy", true, EncodeDate(2026, 3, 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " as " + c.Format);
    TDateTime value = -1;
    EXPECT_EQ(ParseDateText(QString::fromUtf8(c.Text), value, EnglishSettings(QString::fromLatin1(c.Format)), kToday),
              c.Ok);
    EXPECT_EQ(value, c.Expected);
  }
}

TEST(TimeText, ReadsTypedTimesAndCorrectsWhatIsOutOfRange) {
  const struct {
    const char* Text;
    const char* Format;
    bool Ok;
    int H, M, S, Ms;
  } cases[] = {
      {"", "HH:mm:ss", true, 0, 0, 0, 0},
      {"930", "HH:mm:ss", true, 9, 30, 0, 0},
      {"1230", "HH:mm:ss", true, 12, 30, 0, 0},
      {"2:05 pm", "HH:mm:ss", true, 14, 5, 0, 0},
      {"12 am", "HH:mm:ss", true, 0, 0, 0, 0},
      {"12 pm", "HH:mm:ss", true, 12, 0, 0, 0},
      {"25:70", "HH:mm:ss", false, 1, 0, 0, 0},
      {"7:15:30:99", "HH:mm:ss", true, 7, 15, 30, 0},
      {"7:15:30:12345", "HH:mm:ss.zzz", false, 7, 15, 30, 123},
      // The minute comes first: three digits cut 2+1.
      {"305", "mm:ss", true, 0, 30, 5, 0},
      // Never wraps at 16 bits: 65545 is past 24 and is corrected, not read as 9.
      {"65545:00", "HH:mm:ss", false, 1, 0, 0, 0},
      {"99999999999999999999:30", "HH:mm:ss", false, 15, 30, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " as " + c.Format);
    TDateTime value = -1;
    EXPECT_EQ(ParseTimeText(QString::fromUtf8(c.Text), value, EnglishSettings({}, QString::fromLatin1(c.Format))),
              c.Ok);
    int h, m, s, ms;
    DecodeTime(value, h, m, s, ms);
    EXPECT_EQ(h * 10000000 + m * 100000 + s * 1000 + ms, c.H * 10000000 + c.M * 100000 + c.S * 1000 + c.Ms);
  }
}

TEST(DateText, FormatOrderAndTokens) {
  EXPECT_EQ(ExtractFormatOrder(QStringLiteral("yyyy/M/d"), QStringLiteral("DMY")), QStringLiteral("YMD"));
  EXPECT_EQ(ExtractFormatOrder(QStringLiteral("HH:mm:ss"), QStringLiteral("HMNSZ")), QStringLiteral("HMS"));
  QString rest = QStringLiteral("  12MARCH, 5"), token;
  EXPECT_EQ(NextDateToken(rest, token), 1);
  EXPECT_EQ(token, QStringLiteral("12"));
  EXPECT_EQ(NextDateToken(rest, token), -1);
  EXPECT_EQ(token, QStringLiteral("MARCH"));
  EXPECT_EQ(NextDateToken(rest, token), 1);
  EXPECT_EQ(NextDateToken(rest, token), 0);
  EXPECT_TRUE(token.isEmpty());
}

TEST(DateText, MonthNamesOfTheLocaleAndOfEnglish) {
  TFormatSettings fs = TFormatSettings::FromLocale(QLocale(QLocale::Chinese, QLocale::China));
  EXPECT_EQ(MonthFromName(QStringLiteral("MARCH"), fs), 3);
  EXPECT_EQ(MonthFromName(fs.Locale.toUpper(fs.LongMonthNames[10]), fs), 11);
  EXPECT_EQ(MonthFromName(QStringLiteral("MARS"), fs), -1);
  TDateTime value = 0;
  fs.ShortDateFormat = QStringLiteral("yyyy/M/d");
  fs.DateSeparator = u'/';
  EXPECT_TRUE(ParseDateText(QStringLiteral("2026/") + fs.LongMonthNames[2] + QStringLiteral("/5"), value, fs, kToday));
  EXPECT_EQ(value, EncodeDate(2026, 3, 5));
  EXPECT_TRUE(ParseDateText(QStringLiteral("2026/april/5"), value, fs, kToday));
  EXPECT_EQ(value, EncodeDate(2026, 4, 5));
}

// Settings changed between two dates (a name, a weekday, the locale) are the ones the next date is read with.
TEST(DateText, ChangedSettingsReadTheNextDate) {
  TFormatSettings fs = EnglishSettings();
  TDateTime value = 0;
  ASSERT_TRUE(ParseDateText(QStringLiteral("5 Mar 2026"), value, fs, kToday));
  EXPECT_EQ(value, EncodeDate(2026, 3, 5));
  const struct {
    const char* Name;
    std::function<void(TFormatSettings&)> Change;
    const char* Text;
    TDateTime Expected;
  } cases[] = {
      {"a short name renamed", [](TFormatSettings& s) { s.ShortMonthNames[2] = QStringLiteral("Mrz"); }, "5 Mrz 2026",
       EncodeDate(2026, 3, 5)},
      {"a long name renamed", [](TFormatSettings& s) { s.LongMonthNames[3] = QStringLiteral("Grasmaand"); },
       "5 Grasmaand 2026", EncodeDate(2026, 4, 5)},
      {"a weekday given a number", [](TFormatSettings& s) { s.ShortDayNames[4] = QStringLiteral("Day 7"); },
       "Day 7, 5/3/2026", EncodeDate(2026, 3, 5)},
      {"the locale changed", [](TFormatSettings& s) { s = TFormatSettings::FromLocale(QLocale(QLocale::German)); },
       "5. März 2026", EncodeDate(2026, 3, 5)},
      // A word that names no month leaves this month.
      {"back to English", [](TFormatSettings& s) { s = EnglishSettings(); }, "5 Mrz 2026", EncodeDate(2026, 7, 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Change(fs);
    value = -1;
    EXPECT_TRUE(ParseDateText(QString::fromUtf8(c.Text), value, fs, kToday));
    EXPECT_EQ(value, c.Expected);
  }
}

TEST(DateTimeFormat, WritesTheLibraryFormats) {
  TFormatSettings fs = EnglishSettings();
  const TDateTime v = EncodeDate(2026, 3, 5) + EncodeTime(14, 7, 9, 45);
  const struct {
    const char* Format;
    const char* Expected;
  } cases[] = {
      {"ddddd", "05/03/2026"},   {"d/m/yy", "5/3/26"},        {"mmmm yyyy", "March 2026"},
      {"h:mm ampm", "2:07 PM"},  {"HH:mm", "14:07"},          {"hh:nn:ss.zzz", "14:07:09.045"},
      {"ddd d mmm", "Thu 5 Mar"}, {"'at' h a/p", "at 2 p"},   {"t", "14:07"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(QString::fromLatin1(c.Format), v, fs), QString::fromUtf8(c.Expected)) << c.Format;
  EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd"), 0, fs), QStringLiteral("30/12/1899"));
}

// Where a locale puts AM/PM before the hour ("ampm h:mm": Korean, Chinese of Hong Kong and Singapore) or
// writes words between the fields ("HH 'h' mm"), the numbers typed still go to hour, minute and second in
// turn; and the AM/PM words the edit writes in the locale's own form are read back.
TEST(TimeText, FieldsFollowTheLocaleWhereverItPutsAmPm) {
  const char* locales[] = {"ko_KR", "zh_HK", "zh_SG", "ta_IN", "fr_CA", "el_GR", "en_US", "de_DE"};
  const struct {
    const char* Text;
    int H, M, S;
  } typed[] = {{"14:30", 14, 30, 0}, {"2:05 pm", 14, 5, 0}, {"930", 9, 30, 0}, {"7:15:30:99", 7, 15, 30}};
  for (const char* name : locales) {
    const TFormatSettings fs = TFormatSettings::FromLocale(QLocale(QString::fromLatin1(name)));
    for (const auto& t : typed) {
      SCOPED_TRACE(std::string(name) + ": " + t.Text);
      TDateTime value = -1;
      EXPECT_TRUE(ParseTimeText(QString::fromLatin1(t.Text), value, fs));
      EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn:ss"), value, fs),
                FormatDateTime(QStringLiteral("hh:nn:ss"), EncodeTime(t.H, t.M, t.S, 0), fs));
    }
    for (const TDateTime time : {EncodeTime(14, 5, 0, 0), EncodeTime(0, 45, 0, 0), EncodeTime(12, 10, 0, 0)}) {
      for (const char* format : {"t", "tt"}) {
        const QString written = FormatDateTime(QString::fromLatin1(format), time, fs);
        SCOPED_TRACE(std::string(name) + ": " + written.toStdString());
        TDateTime value = -1;
        EXPECT_TRUE(ParseTimeText(written, value, fs));
        EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), value, fs), FormatDateTime(QStringLiteral("hh:nn"), time, fs));
      }
    }
  }
  EXPECT_EQ(ExtractFormatOrder(QStringLiteral("ampm h:mm:ss"), QStringLiteral("HMNSZ")), QStringLiteral("HMS"));
  EXPECT_EQ(ExtractFormatOrder(QStringLiteral("HH 'h' nn 'min' ss"), QStringLiteral("HMNSZ")), QStringLiteral("HNS"));
}

// A month name is read whole in the locale's own forms: names of two words ("Meán Fómhair",
// "كانون الثاني" beside "كانون الأول"), with dots inside ("มี.ค." beside "ม.ค."), with vowel signs
// ("জুন" beside "জানু"), beyond the first plane (Adlam), and a name of the locale's own that English
// gives another month ("may", the Basaa November). An unread name would have left today's month.
TEST(DateText, MonthNamesReadWholeInEveryLocale) {
  const struct {
    const char* Locale;
    int Month;
  } cases[] = {{"ga_IE", 9}, {"ar_SY", 1}, {"ar_SY", 12}, {"th_TH", 3}, {"bn_BD", 6}, {"mr_IN", 6},
               {"bas_CM", 11}, {"cgg_UG", 11}, {"mn_MN", 11}, {"ff_Adlm_GN", 1}, {"ru_RU", 9}, {"en_GB", 5}};
  for (const auto& c : cases) {
    const TFormatSettings fs = TFormatSettings::FromLocale(QLocale(QString::fromLatin1(c.Locale)));
    const size_t m = static_cast<size_t>(c.Month - 1);
    for (const QString& name : {fs.ShortMonthNames[m], fs.LongMonthNames[m], fs.DateShortMonthNames[m]}) {
      SCOPED_TRACE(std::string(c.Locale) + ": " + name.toStdString());
      TDateTime value = 0;
      ASSERT_TRUE(ParseDateText(QStringLiteral("5 ") + name + QStringLiteral(" 2026"), value, fs, kToday));
      int year, month, day;
      DecodeDate(value, year, month, day);
      EXPECT_EQ(month, c.Month);
    }
  }
}

// Numbers kept apart by anything but the locale's separator are separate fields, not packed digits: in a
// year-first locale "2026-3-5" and "2026年3月5日" are 5 March 2026, not a 2020 date with the 26th from the
// year's last digits; a date typed without any separator is still cut.
TEST(DateText, NumbersApartAreNeverPackedDigits) {
  const struct {
    const char* Locale;
    const char* Text;
    bool Ok;
    TDateTime Expected;
  } cases[] = {
      {"zh_CN", "2026-3-5", true, EncodeDate(2026, 3, 5)},
      {"zh_CN", "2026.03.05", true, EncodeDate(2026, 3, 5)},
      {"zh_CN", "2026年3月5日", true, EncodeDate(2026, 3, 5)},
      {"zh_CN", "2026 3 5", true, EncodeDate(2026, 3, 5)},
      {"zh_CN", "2026/3/5", true, EncodeDate(2026, 3, 5)},
      {"ja_JP", "2026-03-05", true, EncodeDate(2026, 3, 5)},
      {"hu_HU", "2026/3/5", true, EncodeDate(2026, 3, 5)},
      {"de_DE", "05-03-2026", true, EncodeDate(2026, 3, 5)},
      {"de_DE", "050326", true, EncodeDate(2026, 3, 5)},
      {"zh_CN", "260305", true, EncodeDate(2026, 3, 5)},
      {"zh_CN", "20260305", false, 0},
      // The month's name holds its number: in a day-first locale the 3 of "3月" is still the month.
      {"zh_HK", "2026年3月5日", true, EncodeDate(2026, 3, 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Locale) + ": " + c.Text);
    const TFormatSettings fs = TFormatSettings::FromLocale(QLocale(QString::fromLatin1(c.Locale)));
    TDateTime value = -1;
    EXPECT_EQ(ParseDateText(QString::fromUtf8(c.Text), value, fs, kToday), c.Ok);
    EXPECT_EQ(DateToStr(value).toStdString(), DateToStr(c.Expected).toStdString());
  }
}

// A shortened date leaves the year out in every order: '15' is the 15th of this month and '3/5' the 5th of
// March also where the year comes first, not the years 2015 and 2003; a whole date keeps its order.
TEST(DateText, AShortenedDateLeavesTheYearOut) {
  const struct {
    const char* Locale;
    const char* Text;
    TDateTime Expected;
  } cases[] = {
      {"zh_CN", "15", EncodeDate(2026, 7, 15)},          {"zh_CN", "3/5", EncodeDate(2026, 3, 5)},
      {"zh_CN", "3月5日", EncodeDate(2026, 3, 5)},       {"zh_CN", "26/3/5", EncodeDate(2026, 3, 5)},
      {"zh_CN", "2026/3", EncodeDate(2026, 3, 14)},      {"ja_JP", "12/24", EncodeDate(2026, 12, 24)},
      {"en_GB", "15", EncodeDate(2026, 7, 15)},          {"en_GB", "15/3", EncodeDate(2026, 3, 15)},
      {"en_US", "15", EncodeDate(2026, 7, 15)},          {"en_US", "3/5", EncodeDate(2026, 3, 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Locale) + ": " + c.Text);
    const TFormatSettings fs = TFormatSettings::FromLocale(QLocale(QString::fromLatin1(c.Locale)));
    TDateTime value = -1;
    EXPECT_TRUE(ParseDateText(QString::fromUtf8(c.Text), value, fs, kToday));
    EXPECT_EQ(DateToStr(value).toStdString(), DateToStr(c.Expected).toStdString());
  }
}

// For every locale: the date and the time the edits write by themselves (the short formats) read back as the
// same value; and a date shortened or reordered as users type it (the year or the day left out, a month name,
// the year first or last) reads as that date or is refused, never as another date.
struct TDay {
  int Year, Month, Day;
};

std::string Describe(const QLocale& locale, const QString& text) {
  return (locale.name() + QStringLiteral(" (") + locale.bcp47Name() + QStringLiteral("): \"") + text + u'"').toStdString();
}

std::string DateText(TDateTime value) {
  if (value == 0) return "0";
  int y, m, d;
  DecodeDate(value, y, m, d);
  return QDate(y, m, d).toString(Qt::ISODate).toStdString();
}

// The short date's numeric fields in its order, joined by its separator; without the year, or with the year
// moved to the other end.
QString NumericDate(const TFormatSettings& fs, TDay day, bool withYear, bool yearMoved) {
  const QString order = ExtractFormatOrder(fs.ShortDateFormat, QStringLiteral("DMY"));
  QStringList fields;
  for (QChar letter : order)
    if (letter != u'Y') fields += QString::number(letter == u'D' ? day.Day : day.Month);
  if (withYear) {
    const bool yearFirst = order.startsWith(u'Y') != yearMoved;
    fields.insert(yearFirst ? 0 : fields.size(), QString::number(day.Year));
  }
  return fields.join(fs.DateSeparator);
}

TEST(DateText, EveryLocaleReadsBackWhatItWritesAndNeverAnotherDate) {
  const QList<QLocale> locales =
      QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
  const TDay days[] = {{2026, 3, 5}, {2026, 12, 31}, {2027, 1, 1}, {1999, 11, 23}, {2000, 2, 29}, {2041, 7, 16}};
  const int times[][3] = {{0, 0, 0}, {9, 5, 7}, {12, 0, 0}, {12, 30, 45}, {13, 59, 59}, {23, 1, 2}};
  int failures = 0;
  const auto fail = [&failures] { return ++failures <= 30; };
  for (qsizetype l = 0; l < locales.size(); ++l) {
    const QLocale& locale = locales[l];
    const TFormatSettings fs = TFormatSettings::FromLocale(locale);
    const auto expect = [&](const QString& text, TDateTime expected, bool mayRefuse) {
      TDateTime value = -1;
      const bool ok = ParseDateText(text, value, fs, kToday);
      if ((ok && value == expected) || (mayRefuse && !ok)) return;
      if (fail())
        ADD_FAILURE() << Describe(locale, text) << " gives " << (ok ? "" : "refused ") << DateText(value)
                      << ", not " << DateText(expected);
    };
    // Each locale takes its turn of the samples: every sample meets every kind of order.
    for (size_t k = 0; k < 3; ++k) {
      const TDay& day = days[(static_cast<size_t>(l) + 2 * k) % std::size(days)];
      const TDateTime date = EncodeDate(day.Year, day.Month, day.Day);
      expect(FormatDateTime(QStringLiteral("ddddd"), date, fs), date, false);
      expect(FormatDateTime(QStringLiteral("dddddd"), date, fs), date, false);
      const auto& t = times[(static_cast<size_t>(l) + 2 * k) % std::size(times)];
      const TDateTime time = EncodeTime(t[0], t[1], t[2], 0);
      const QString text = FormatDateTime(QStringLiteral("t"), time, fs);
      TDateTime value = -1;
      const bool ok = ParseTimeText(text, value, fs);
      int h, mi, s, ms;
      DecodeTime(value, h, mi, s, ms);
      if ((!ok || h != t[0] || mi != t[1] || FormatDateTime(QStringLiteral("t"), value, fs) != text) && fail())
        ADD_FAILURE() << Describe(locale, text) << " gives " << (ok ? "" : "refused ") << h << ":" << mi;
    }
    const TDay& day = l % 2 ? TDay{2027, 11, 23} : TDay{2026, 3, 5};
    const size_t m = static_cast<size_t>(day.Month - 1);
    const TDateTime whole = EncodeDate(day.Year, day.Month, day.Day);
    const TDateTime thisYear = EncodeDate(2026, day.Month, day.Day);
    expect(NumericDate(fs, day, false, false), thisYear, true);
    expect(NumericDate(fs, day, true, true), whole, true);
    // A day over 12 alone is a day of this month in every order.
    if (day.Day > 12) expect(QString::number(day.Day), EncodeDate(2026, 7, day.Day), true);
    const QString y = QString::number(day.Year), d = QString::number(day.Day);
    for (const QString& name : {fs.LongMonthNames[m], fs.ShortMonthNames[m], fs.EnglishMonthNames[m]}) {
      // Names written with digits ("M03") are numbers to a reader.
      if (name.isEmpty() || std::any_of(name.begin(), name.end(), [](QChar c) { return c.isDigit(); })) continue;
      expect(name + u' ' + y, EncodeDate(day.Year, day.Month, 14), true);
      expect(y + u' ' + name, EncodeDate(day.Year, day.Month, 14), true);
      expect(d + u' ' + name, thisYear, true);
      expect(name + u' ' + d, thisYear, true);
      for (const QString& text : {d + u' ' + name + u' ' + y, name + u' ' + d + u' ' + y, y + u' ' + name + u' ' + d,
                                  y + u' ' + d + u' ' + name, d + u' ' + y + u' ' + name, name + u' ' + y + u' ' + d})
        expect(text, whole, true);
    }
  }
  EXPECT_EQ(failures, 0) << "of " << locales.size() << " locales";
}

}  // namespace
