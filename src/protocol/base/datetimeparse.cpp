/*
 * Parses dates and times with a small scanner that walks the text once from left to right.
 * ScanDate and ScanTime read one part each and leave the scanner behind it, which lets a date and
 * a time be read in sequence; ParseDate and ParseTime also demand that nothing follows. Failure
 * travels as an empty optional up to the public functions, which replace it with the current date
 * or time.
 */
#include "protocol/base/datetimeparse.h"

#include <optional>

namespace tavrino {

namespace {

enum class DateOrder { MDY, DMY, YMD };

// The first Y, M or D decides, in either case: "yyyy-mm-dd" gives YMD, "dd/mm/yyyy" DMY. A format
// with none of them counts as MDY.
DateOrder OrderOf(const QString& format) {
  for (QChar c : format) {
    switch (c.toUpper().unicode()) {
      case u'Y': return DateOrder::YMD;
      case u'M': return DateOrder::MDY;
      case u'D': return DateOrder::DMY;
      default: break;
    }
  }
  return DateOrder::MDY;
}

// Keeps a reference to the text, which must outlive the scanner. Char and Word skip blanks first
// and move past the item only when it matches, so a failed try can be followed by another.
class Scanner {
 public:
  explicit Scanner(const QString& s) : S(s) {}

  void Blanks() {
    while (P < S.size() && S[P] == u' ') ++P;
  }
  bool Char(QChar c) {
    Blanks();
    if (P < S.size() && S[P] == c) {
      ++P;
      return true;
    }
    return false;
  }
  bool Word(QStringView w) {
    Blanks();
    if (S.mid(P, w.size()).compare(w, Qt::CaseInsensitive) == 0) {
      P += w.size();
      return true;
    }
    return false;
  }
  // Digits only, with the count of digits read; large numbers are refused rather than wrapped.
  bool Number(int& value, int& digits) {
    Blanks();
    value = 0;
    digits = 0;
    while (P < S.size() && S[P].isDigit() && S[P].unicode() < 128) {
      // Tested before the next digit is added, so the value stops at 99999 at most and cannot
      // overflow; leading zeros do not count towards the limit.
      if (value > 9999) return false;
      value = value * 10 + (S[P].unicode() - u'0');
      ++digits;
      ++P;
    }
    return digits > 0;
  }
  bool AtEnd() {
    Blanks();
    return P >= S.size();
  }

  const QString& S;
  qsizetype P = 0;
};

std::optional<QDate> ScanDate(Scanner& sc, DateOrder order) {
  int n1, n2, n3, l1, l2, l3;
  if (!(sc.Number(n1, l1) && sc.Char(u'-') && sc.Number(n2, l2))) return std::nullopt;
  int y, m, d;
  if (sc.Char(u'-')) {
    if (!sc.Number(n3, l3)) return std::nullopt;
    int yearLen;
    switch (order) {
      case DateOrder::MDY: y = n3, yearLen = l3, m = n1, d = n2; break;
      case DateOrder::DMY: y = n3, yearLen = l3, m = n2, d = n1; break;
      default: y = n1, yearLen = l1, m = n2, d = n3; break;
    }
    if (yearLen <= 2) {
      // The window starts 50 years back. In 2024 the base is 1974: "80" becomes 1980, while "24"
      // first becomes 1924, lies before the base and moves on to 2024.
      const int centuryBase = QDate::currentDate().year() - 50;
      y += centuryBase / 100 * 100;
      if (y < centuryBase) y += 100;
    }
  } else {
    // Two numbers alone are a day and month of the current year; for YMD the month comes first, as
    // for MDY.
    y = QDate::currentDate().year();
    if (order == DateOrder::DMY)
      d = n1, m = n2;
    else
      m = n1, d = n2;
  }
  // One more dash may part the date from the time, as in "2024-5-6-7:08".
  sc.Char(u'-');
  if (y < 1 || !QDate::isValid(y, m, d)) return std::nullopt;
  return QDate(y, m, d);
}

std::optional<QTime> ScanTime(Scanner& sc) {
  // The AM or PM mark may stand before or after the time; -1 means none was seen, and a second
  // mark is left unread, so the text fails.
  int base = -1;
  if (sc.Word(u"AM"))
    base = 0;
  else if (sc.Word(u"PM"))
    base = 12;
  int hour, min = 0, sec = 0, msec = 0, len;
  if (!sc.Number(hour, len)) return std::nullopt;
  if (sc.Char(u':')) {
    if (!sc.Number(min, len)) return std::nullopt;
    if (sc.Char(u':')) {
      if (!sc.Number(sec, len)) return std::nullopt;
      if (sc.Char(u'.') && !sc.Number(msec, len)) return std::nullopt;
    }
  }
  if (base < 0) {
    if (sc.Word(u"AM"))
      base = 0;
    else if (sc.Word(u"PM"))
      base = 12;
  }
  if (base >= 0) {
    // With a mark the hour runs from 1 to 12: 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
    if (hour == 0 || hour > 12) return std::nullopt;
    if (hour == 12) hour = 0;
    hour += base;
  }
  if (!QTime::isValid(hour, min, sec, msec)) return std::nullopt;
  return QTime(hour, min, sec, msec);
}

std::optional<QDate> ParseDate(const QString& text, DateOrder order) {
  Scanner sc(text);
  auto d = ScanDate(sc, order);
  if (!d || !sc.AtEnd()) return std::nullopt;
  return d;
}

std::optional<QTime> ParseTime(const QString& text) {
  Scanner sc(text);
  auto t = ScanTime(sc);
  if (!t || !sc.AtEnd()) return std::nullopt;
  return t;
}

// The zero of the date-time type the documents were written with: a bare time lies on that day.
const QDate kZeroDate(1899, 12, 30);

}  // namespace

QDateTime StrToDateTimeByFormat(const QString& Text, const QString& DateFormat, const QString& TimeFormat) {
  Scanner sc(Text);
  if (auto d = ScanDate(sc, OrderOf(DateFormat))) {
    if (sc.AtEnd()) return QDateTime(*d, QTime(0, 0));
    // A date followed by something that is no time fails as a whole; the date is not kept.
    if (auto t = ScanTime(sc); t && sc.AtEnd()) return QDateTime(*d, *t);
  } else if (auto t = ParseTime(Text)) {
    return QDateTime(kZeroDate, *t);
  }
  return QDateTime::currentDateTime();
}

QDate StrToDateByFormat(const QString& Text, const QString& DateFormat) {
  if (auto d = ParseDate(Text, OrderOf(DateFormat))) return *d;
  return QDate::currentDate();
}

QTime StrToTimeByFormat(const QString& Text, const QString& TimeFormat) {
  if (auto t = ParseTime(Text)) return *t;
  return QTime::currentTime();
}

}  // namespace tavrino
