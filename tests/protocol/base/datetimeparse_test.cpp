/*
 * Feeds date, time and combined texts to the three parsers and compares the results with fixed
 * values. Text that cannot be parsed gives the current date or time instead of an error, so those
 * cases compare with the clock read around the call. This makes a wrong text look like a valid
 * result to a caller, who gets no sign of the difference.
 */
#include "protocol/base/datetimeparse.h"

#include <gtest/gtest.h>

#include "testsupport.h"

using namespace tavrino;

TEST(DateTimeParse, Dates) {
  // A date with only two parts is read as month and day, and this year is filled in: "05-06"
  // becomes 6 May.
  const int year = QDate::currentDate().year();
  const struct {
    const char* text;
    const char* format;
    QDate expected;
  } cases[] = {
      {"2024-05-06", "yyyy-MM-dd", QDate(2024, 5, 6)},
      {"2024-5-6", "yyyy-MM-dd", QDate(2024, 5, 6)},
      {" 2024-12-31 ", "yyyy-MM-dd", QDate(2024, 12, 31)},
      {"06-05-2024", "dd-MM-yyyy", QDate(2024, 5, 6)},
      {"05-06-2024", "MM-dd-yyyy", QDate(2024, 5, 6)},
      {"24-05-06", "yy-MM-dd", QDate(2024, 5, 6)},
      {"05-06", "yyyy-MM-dd", QDate(year, 5, 6)},
      {"2024-02-29", "yyyy-MM-dd", QDate(2024, 2, 29)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StrToDateByFormat(QString::fromLatin1(c.text), QString::fromLatin1(c.format)), c.expected) << c.text;
}

TEST(DateTimeParse, UnparsableDatesGiveToday) {
  // Covered here are a month and a day that do not exist, another separator, no digits at all, and
  // text left over after a complete date.
  for (const char* text : {"2024-13-01", "2023-02-29", "2024/05/06", "", "abc", "2024-05-06 10:00", "2024-05-06x"}) {
    const QDate today = QDate::currentDate();
    const QDate got = StrToDateByFormat(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(got == today || got == QDate::currentDate()) << text;  // midnight may pass
  }
}

TEST(DateTimeParse, Times) {
  // The part after the dot counts as a number of milliseconds, not as a fraction: "1:02:03.5" is 5
  // ms, not 500. With AM, hour 12 becomes 0; with PM it stays 12.
  const struct {
    const char* text;
    QTime expected;
  } cases[] = {
      {"7:08:09", QTime(7, 8, 9)},   {"07:08", QTime(7, 8)},       {"23:59:59", QTime(23, 59, 59)},
      {"0:00:00", QTime(0, 0)},      {"8", QTime(8, 0)},           {"1:02:03.5", QTime(1, 2, 3, 5)},
      {"12:30 PM", QTime(12, 30)}, {"12:30 AM", QTime(0, 30)}, {"1:15 pm", QTime(13, 15)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StrToTimeByFormat(QString::fromLatin1(c.text), QStringLiteral("H:mm:ss")), c.expected) << c.text;

  // Not a time: the current time of day.
  for (const char* text : {"24:00:00", "7:60", "13:00 PM", "", "7-08", "7:08:09x"}) {
    const QTime before = QTime::currentTime();
    const QTime got = StrToTimeByFormat(QString::fromLatin1(text), QStringLiteral("H:mm:ss"));
    const QTime after = QTime::currentTime();
    // When midnight falls between the two readings, after is smaller than before and the range
    // says nothing, so the case passes.
    EXPECT_TRUE((got >= before && got <= after) || after < before) << text;
  }
}

TEST(DateTimeParse, DateTimes) {
  EXPECT_EQ(StrToDateTimeByFormat(QStringLiteral("2024-05-06 07:08:09"), QStringLiteral("yyyy-MM-dd"),
                                  QStringLiteral("HH:mm:ss")),
            QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
  EXPECT_EQ(StrToDateTimeByFormat(QStringLiteral("2024-05-06"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm")),
            QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
  // A bare time lies on the zero day of the stored date-time values.
  EXPECT_EQ(StrToDateTimeByFormat(QStringLiteral("10:20"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm")),
            QDateTime(QDate(1899, 12, 30), QTime(10, 20)));
  // One bad part spoils the whole value: "2024-05-06 25:00" does not keep its good date but gives
  // the current date and time.
  for (const char* text : {"2024-05-06 25:00", "2024-13-06 10:00", "now"}) {
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime got = StrToDateTimeByFormat(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd"),
                                                QStringLiteral("HH:mm:ss"));
    EXPECT_GE(got, before) << text;
    EXPECT_LE(got, QDateTime::currentDateTime()) << text;
  }
}
