#include "controls/composite/datetimeparse.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace tavrino::rz {
namespace {

// The value of a run of digits; none for a run holding a number character that is no decimal digit.
// Runs longer than any field keep their leading 18 digits: enough to fail a date and to correct a time.
std::optional<int64_t> RunValue(QStringView digits) {
  int64_t value = 0;
  int used = 0;
  for (QChar c : digits) {
    const int digit = c.digitValue();
    if (digit < 0 || digit > 9) return std::nullopt;
    if (used < 18) {
      value = value * 10 + digit;
      ++used;
    }
  }
  return value;
}

// Splits a run of digits into the parts given by their lengths.
std::vector<QStringView> Cut(QStringView run, std::initializer_list<int> lengths) {
  std::vector<QStringView> parts;
  qsizetype at = 0;
  for (int n : lengths) {
    parts.push_back(run.mid(at, n));
    at += n;
  }
  return parts;
}

void RemoveFirst(QString& order, QChar letter) {
  const qsizetype at = order.indexOf(letter);
  if (at >= 0) order.remove(at, 1);
}

// The length of the AM/PM marker ("am/pm", "a/p", "ampm", any case) starting at At, else 0.
qsizetype AmPmMarkerLength(const QString& format, qsizetype at) {
  for (QLatin1StringView marker : {QLatin1StringView("am/pm"), QLatin1StringView("ampm"), QLatin1StringView("a/p")})
    if (QStringView(format).mid(at, marker.size()).compare(marker, Qt::CaseInsensitive) == 0) return marker.size();
  return 0;
}

// The runs of letters and of digits of an upper-cased text, in order, as the parsers read them.
struct TToken {
  int Class;
  QString Text;
};
std::vector<TToken> Tokens(QString rest) {
  std::vector<TToken> tokens;
  QString token;
  while (const int cls = NextDateToken(rest, token)) tokens.push_back({cls, token});
  return tokens;
}

// The runs of letters of a name ("Meán Fómhair", "π.μ.", "كانون الثاني"), upper-cased; none when it
// holds a digit.
QStringList WordsOf(const QString& name, const QLocale& locale) {
  QStringList words;
  for (const TToken& token : Tokens(locale.toUpper(name))) {
    if (token.Class > 0) return {};
    words += token.Text;
  }
  return words;
}

// How many letter runs from At on spell Words; 0 when they do not.
size_t Spells(const std::vector<TToken>& tokens, size_t at, const QStringList& words) {
  if (words.isEmpty() || at + static_cast<size_t>(words.size()) > tokens.size()) return 0;
  for (qsizetype w = 0; w < words.size(); ++w) {
    const TToken& token = tokens[at + static_cast<size_t>(w)];
    if (token.Class > 0 || token.Text != words[w]) return 0;
  }
  return static_cast<size_t>(words.size());
}

// The runs of a month name, upper-cased, digits included ("11-р сар"); none without a letter.
std::vector<TToken> RunsOfName(const QString& name, const QLocale& locale) {
  std::vector<TToken> runs = Tokens(locale.toUpper(name));
  if (std::none_of(runs.begin(), runs.end(), [](const TToken& t) { return t.Class < 0; })) return {};
  return runs;
}

// How many runs from At on spell the runs of a name; 0 when they do not.
size_t SpellsName(const std::vector<TToken>& tokens, size_t at, const std::vector<TToken>& runs) {
  if (runs.empty() || at + runs.size() > tokens.size()) return 0;
  for (size_t r = 0; r < runs.size(); ++r)
    if (tokens[at + r].Class != runs[r].Class || tokens[at + r].Text != runs[r].Text) return 0;
  return runs.size();
}

}  // namespace

QString ExtractFormatOrder(const QString& format, const QString& letters) {
  QString result;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    // Quoted text ("HH 'h' mm 'min'") and the AM/PM marker are no fields: the M of "ampm" standing
    // before the hour ("ampm h:mm") would make the hour typed first a minute.
    if (c == u'\'' || c == u'"') {
      const qsizetype end = format.indexOf(c, i + 1);
      if (end < 0) break;
      i = end;
      continue;
    }
    if (const qsizetype marker = AmPmMarkerLength(format, i)) {
      i += marker - 1;
      continue;
    }
    const char16_t u = c.unicode();
    const QChar upper = u >= u'a' && u <= u'z' ? QChar(u - 32) : c;
    if (letters.contains(upper) && !result.contains(upper)) result += upper;
  }
  return result;
}

namespace {

int ClassOf(char32_t c) {
  // A vowel sign or accent belongs to the word it stands in ("জুন" is not "জানু").
  if (QChar::isMark(c)) return -1;
  if (!QChar::isLetterOrNumber(c)) return 0;
  return QChar::isLetter(c) ? -1 : 1;
}

// The class at a position of Text; both halves of a character beyond the first plane take its class.
int ClassAt(const QString& text, qsizetype at) {
  const QChar c = text[at];
  if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
    return ClassOf(QChar::surrogateToUcs4(c, text[at + 1]));
  if (c.isLowSurrogate() && at > 0 && text[at - 1].isHighSurrogate())
    return ClassOf(QChar::surrogateToUcs4(text[at - 1], c));
  return ClassOf(c.unicode());
}

}  // namespace

int GetCharClass(QChar c) { return ClassOf(c.unicode()); }

int NextDateToken(QString& rest, QString& token) {
  qsizetype start = 0;
  while (start < rest.size() && ClassAt(rest, start) == 0) ++start;
  if (start == rest.size()) {
    token.clear();
    rest.clear();
    return 0;
  }
  const int cls = ClassAt(rest, start);
  qsizetype end = start + 1;
  while (end < rest.size() && ClassAt(rest, end) == cls) ++end;
  token = rest.mid(start, end - start);
  rest = rest.mid(end);
  return cls;
}

int MonthFromName(const QString& name, const TFormatSettings& settings) {
  const QLocale& locale = settings.Locale;
  // A typed word is a run of letters: an abbreviation's dot ("Okt.", "сент.") never reaches here.
  const auto undotted = [](QString text) {
    while (text.endsWith(u'.')) text.chop(1);
    return text;
  };
  for (size_t m = 0; m < 12; ++m) {
    for (const QString* candidate :
         {&settings.ShortMonthNames[m], &settings.LongMonthNames[m], &settings.LocaleMonthNames[m],
          &settings.EnglishMonthNames[m], &settings.DateShortMonthNames[m], &settings.EnglishShortMonthNames[m]}) {
      if (candidate->isEmpty()) continue;
      if (const QString upper = locale.toUpper(*candidate); upper == name || undotted(upper) == name)
        return static_cast<int>(m) + 1;
    }
  }
  return -1;
}

namespace {

// The month whose name, in any of its forms, the runs from At on spell, the longest name first
// ("Okwaikumi na kumwe" before "Okwaikumi"); Used becomes the number of runs it takes. -1 for none. A name
// may hold its number ("11-р сар", "3月"): that number is the month, not a day or a year.
struct TMonthName {
  std::vector<TToken> Runs;
  int Month;
  // The locale's own full name, which its long dates may inflect: a case ending glued after it
  // ("urtarrilaren", "сарын") or a preposition before it ("בדצמבר").
  bool Inflected = false;
};

// Every name of every month as runs, once for a whole parse. The locale's own names before the English
// ones: a name of its own that English gives another month ("may" for November) is its own month.
std::vector<TMonthName> MonthNames(const TFormatSettings& settings) {
  std::vector<TMonthName> names;
  const auto add = [&](const QString& name, size_t m, bool inflected) {
    if (std::vector<TToken> runs = RunsOfName(name, settings.Locale); !runs.empty())
      names.push_back({std::move(runs), static_cast<int>(m) + 1, inflected});
  };
  for (size_t m = 0; m < 12; ++m) {
    for (const QString* name : {&settings.LongMonthNames[m], &settings.LocaleMonthNames[m]}) add(*name, m, true);
    for (const QString* name : {&settings.ShortMonthNames[m], &settings.DateShortMonthNames[m]}) add(*name, m, false);
  }
  for (size_t m = 0; m < 12; ++m)
    for (const QString* name : {&settings.EnglishMonthNames[m], &settings.EnglishShortMonthNames[m]})
      add(*name, m, false);
  return names;
}

// How many runs from At on spell an inflected full name; 0 when they do not. Only a short ending or
// prefix of letters may be glued to it, so that no other word (a weekday) reads as a month.
size_t SpellsInflected(const std::vector<TToken>& tokens, size_t at, const std::vector<TToken>& runs) {
  constexpr qsizetype kGlued = 3;
  if (runs.empty() || at + runs.size() > tokens.size()) return 0;
  const size_t last = runs.size() - 1;
  for (size_t r = 0; r < last; ++r)
    if (tokens[at + r].Class != runs[r].Class || tokens[at + r].Text != runs[r].Text) return 0;
  const TToken& token = tokens[at + last];
  const TToken& run = runs[last];
  if (token.Class >= 0 || run.Class >= 0 || token.Text.size() <= run.Text.size() ||
      token.Text.size() > run.Text.size() + kGlued)
    return 0;
  if (token.Text.startsWith(run.Text) || (runs.size() == 1 && token.Text.endsWith(run.Text))) return runs.size();
  return 0;
}

int MonthAt(const std::vector<TToken>& tokens, size_t at, const std::vector<TMonthName>& names, size_t& used) {
  int month = -1;
  size_t longest = 0;
  for (const TMonthName& name : names) {
    if (const size_t n = SpellsName(tokens, at, name.Runs); n > longest) {
      longest = n;
      month = name.Month;
    }
  }
  if (month < 0)
    for (const TMonthName& name : names)
      if (const size_t n = name.Inflected ? SpellsInflected(tokens, at, name.Runs) : 0; n > longest) {
        longest = n;
        month = name.Month;
      }
  if (month > 0) used = longest;
  return month;
}

// The weekday names that hold a digit ("Aneg 3"), whose number is no part of the date, as runs.
std::vector<std::vector<TToken>> NumberedDayNames(const TFormatSettings& settings) {
  std::vector<std::vector<TToken>> names;
  for (const auto* list : {&settings.LongDayNames, &settings.ShortDayNames})
    for (const QString& name : *list) {
      std::vector<TToken> runs = RunsOfName(name, settings.Locale);
      if (std::any_of(runs.begin(), runs.end(), [](const TToken& t) { return t.Class > 0; }))
        names.push_back(std::move(runs));
    }
  return names;
}

// The names above for one set of settings. Upper-casing and splitting them costs far more than reading a
// date, so they are built again only when the settings' names or locale change, not for every date read.
struct TNames {
  std::vector<TMonthName> Months;
  std::vector<std::vector<TToken>> NumberedDays;
};

const TNames& NamesOf(const TFormatSettings& settings) {
  struct TCache {
    std::array<std::array<QString, 12>, 6> MonthSources;
    std::array<std::array<QString, 7>, 2> DaySources;
    QLocale Locale;
    TNames Names;
  };
  thread_local std::optional<TCache> cache;
  const std::array<std::array<QString, 12>, 6> months = {
      settings.ShortMonthNames,    settings.LongMonthNames,         settings.LocaleMonthNames,
      settings.EnglishMonthNames, settings.DateShortMonthNames, settings.EnglishShortMonthNames};
  const std::array<std::array<QString, 7>, 2> days = {settings.LongDayNames, settings.ShortDayNames};
  if (!cache || cache->Locale != settings.Locale || cache->MonthSources != months || cache->DaySources != days)
    cache = TCache{months, days, settings.Locale, {MonthNames(settings), NumberedDayNames(settings)}};
  return cache->Names;
}

size_t DayNameAt(const std::vector<TToken>& tokens, size_t at, const std::vector<std::vector<TToken>>& names) {
  size_t longest = 0;
  for (const auto& runs : names) longest = std::max(longest, SpellsName(tokens, at, runs));
  return longest;
}

}  // namespace

int AmPmIndicator(const QString& token, const TFormatSettings& settings) {
  if (token == settings.TimeAMString || token == u"AM" || token == u"A") return -1;
  if (token == settings.TimePMString || token == u"PM" || token == u"P") return 1;
  return 0;
}

bool ParseDateText(const QString& text, TDateTime& value, const TFormatSettings& settings, TDateTime today) {
  value = 0;
  if (text.trimmed().isEmpty()) return true;
  QString order = ExtractFormatOrder(settings.ShortDateFormat, QStringLiteral("DMY"));
  const QString firstOrder = order;
  int y, m, d;
  DecodeDate(today, y, m, d);
  int64_t year = y, month = m, day = d;
  bool dayGuessUsed = false;
  const std::vector<TToken> tokens = Tokens(settings.Locale.toUpper(text));
  const TNames& names = NamesOf(settings);
  const std::vector<TMonthName>& monthNames = names.Months;
  const std::vector<std::vector<TToken>>& dayNames = names.NumberedDays;
  size_t next = 0;
  // A month named anywhere the passes read is the month: the numbers typed before it ("5 March 2026" where the
  // month comes first) go to the day and the year, not to a month the name then overwrites with today's day.
  bool named = false;
  // The numbers typed, apart from those in a month name ("11-р сар").
  std::vector<QString> numbersTyped;
  for (size_t i = 0; i < tokens.size();) {
    size_t used = 1;
    if (const size_t dayName = DayNameAt(tokens, i, dayNames)) {
      used = dayName;
    } else if (MonthAt(tokens, i, monthNames, used) > 0) {
      if (numbersTyped.size() < 3) {
        RemoveFirst(order, u'M');
        named = true;
      }
    } else if (tokens[i].Class > 0) {
      numbersTyped.push_back(tokens[i].Text);
    }
    i += used;
  }
  // A shortened date leaves the year out ("15", "3/5", "3月5日"): where the year comes first, the numbers
  // typed are the month and the day, as in the other orders, not a year of the first century.
  const auto numbers = static_cast<qsizetype>(numbersTyped.size());
  const bool shortNumbers =
      std::none_of(numbersTyped.begin(), numbersTyped.end(), [](const QString& n) { return n.size() > 2; });
  if (shortNumbers && numbers > 0 && numbers < order.size() && order.startsWith(u'Y')) order = order.mid(1) + u'Y';
  // Digits are packed ("150324") only in a date typed without separators. Numbers apart from each other
  // are separated whatever stands between them ("2026-3-5", "2026年3月5日" where the locale writes
  // "2026/3/5"): cut 2+2, that year would give a day and another year.
  // A month name stands apart from the numbers too: "March 2026" is a month and a year, not the 20th of
  // March 2026.
  const bool separated = text.contains(settings.DateSeparator) || numbers > 1 || named;
  // A number over 999 is the year wherever it stands: in a year-first locale "15 March 2026" and "3/5/2026"
  // leave the year to 2026, not to the 15 or the 3 read before it.
  const bool yearComing =
      separated && std::any_of(numbersTyped.begin(), numbersTyped.begin() + std::min<qsizetype>(numbers, 3),
                               [](const QString& n) { return RunValue(n).value_or(0) > 999; });

  // A number no date field can hold fails the date instead of wrapping round.
  bool tooLarge = false;
  // Text that names no day, month or year (a typo of letters only) is no date, not today's.
  bool read = false;
  auto assign = [&](QChar letter, int64_t n) {
    if (n > 0xFFFF) tooLarge = true;
    if (letter == u'D')
      day = n;
    else if (letter == u'M')
      month = n;
    else
      year = n;
    RemoveFirst(order, letter);
  };

  for (int pass = 0; pass < 3; ++pass) {
    while (next < tokens.size()) {
      size_t used = 1;
      int monthNamed = -1;
      if (const size_t dayName = DayNameAt(tokens, next, dayNames)) {
        used = dayName;
      } else if ((monthNamed = MonthAt(tokens, next, monthNames, used)) > 0) {
        month = monthNamed;
        RemoveFirst(order, u'M');
        read = true;
      } else if (tokens[next].Class > 0) {
        break;
      }
      next += used;
    }
    const QString token = next < tokens.size() ? tokens[next++].Text : QString();
    if (!token.isEmpty()) read = true;
    if (token.isEmpty() || order.isEmpty()) continue;
    const qsizetype n = token.size();
    if ((n == 3 || n == 4 || n == 5 || n == 6 || n == 8) && !separated && order != u"Y") {
      const auto parts = n == 3   ? Cut(token, {1, 2})
                         : n == 4 ? Cut(token, {2, 2})
                         : n == 5 ? Cut(token, {1, 2, 2})
                         : n == 6 ? Cut(token, {2, 2, 2})
                                  : Cut(token, {2, 2, 4});
      for (QStringView part : parts) {
        if (order.isEmpty()) break;
        const auto number = RunValue(part);
        if (!number) return false;
        QChar letter = *number > 999 ? QChar(u'Y') : order[0];
        if (*number > 12 && letter != u'Y') letter = u'D';
        assign(letter, *number);
      }
      continue;
    }
    const auto number = RunValue(token);
    if (!number) return false;
    QChar letter = u'Y';
    if (*number <= 999) {
      letter = yearComing && order[0] == u'Y' && order.size() > 1 ? order[1] : order[0];
      if (*number > 12 && letter != u'Y' && !dayGuessUsed) {
        letter = u'D';
        dayGuessUsed = true;
      }
    }
    assign(letter, *number);
  }

  if (tooLarge || !read) return false;
  if (month > 12 && day <= 12) std::swap(month, day);
  if (month < 1 || month > 12 || day < 1 || day > 31 || year > 9999) return false;
  if (year < 100) {
    // A short year falls in the fifty years either side of this one.
    int thisYear, unusedMonth, unusedDay;
    DecodeDate(today, thisYear, unusedMonth, unusedDay);
    year += ((thisYear - 50) / 100) * 100;
    if (year < thisYear - 50) year += 100;
    if (firstOrder.size() != 3) return false;
  }
  TDateTime date = 0;
  if (!TryEncodeDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), date)) return false;
  value = date;
  return true;
}

bool ParseDateText(const QString& text, TDateTime& value) {
  return ParseDateText(text, value, FormatSettings(), Today());
}

bool ParseTimeText(const QString& text, TDateTime& value, const TFormatSettings& settings) {
  value = 0;
  if (text.trimmed().isEmpty()) return true;
  QString order = ExtractFormatOrder(settings.LongTimeFormat, QStringLiteral("HMNSZ"));
  int64_t hour = 0, minute = 0, second = 0, millisecond = 0;
  int ampm = 0;
  bool corrected = false;
  const std::vector<TToken> tokens = Tokens(settings.Locale.toUpper(text));
  size_t next = 0;
  // The locale's own words as the edit writes them ("오후", "π.μ.", "da manhã") read as a whole.
  const QStringList amWords = WordsOf(settings.TimeAMString, settings.Locale),
                    pmWords = WordsOf(settings.TimePMString, settings.Locale);

  for (int pass = 0; pass < 4; ++pass) {
    while (next < tokens.size() && tokens[next].Class < 0) {
      size_t used = 1;
      if (ampm == 0) {
        const size_t am = Spells(tokens, next, amWords), pm = Spells(tokens, next, pmWords);
        if (am > 0 || pm > 0) {
          ampm = pm > am ? 1 : -1;
          used = std::max(am, pm);
        } else {
          ampm = AmPmIndicator(tokens[next].Text, settings);
        }
      }
      next += used;
    }
    const QString token = next < tokens.size() ? tokens[next++].Text : QString();
    if (token.isEmpty() || order.isEmpty()) continue;
    const qsizetype n = token.size();
    const auto parts = n == 3   ? (order[0] == u'H' ? Cut(token, {1, 2}) : Cut(token, {2, 1}))
                       : n == 4 ? Cut(token, {2, 2})
                                : std::vector<QStringView>{QStringView(token)};
    for (QStringView part : parts) {
      if (order.isEmpty()) break;
      auto number = RunValue(part);
      if (!number) {
        number = 0;
        corrected = true;
      }
      const QChar letter = order[0];
      order.remove(0, 1);
      if (letter == u'H')
        hour = *number;
      else if (letter == u'M' || letter == u'N')
        minute = *number;
      else if (letter == u'S')
        second = *number;
      else
        millisecond = *number;
    }
  }

  if (ampm > 0 && hour < 12) hour += 12;
  if (ampm < 0 && hour == 12) hour = 0;
  if (hour >= 24) {
    hour %= 24;
    corrected = true;
  }
  if (minute >= 60) {
    minute = 0;
    corrected = true;
  }
  if (second >= 60) {
    second = 0;
    corrected = true;
  }
  while (millisecond >= 1000) {
    millisecond /= 10;
    corrected = true;
  }
  value = EncodeTime(static_cast<int>(hour), static_cast<int>(minute), static_cast<int>(second),
                     static_cast<int>(millisecond));
  return !corrected;
}

bool ParseTimeText(const QString& text, TDateTime& value) { return ParseTimeText(text, value, FormatSettings()); }

}  // namespace tavrino::rz
