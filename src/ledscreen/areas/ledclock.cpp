#include "ledscreen/areas/ledclock.h"

#include <QTimer>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "ledscreen/base/areasupport.h"
#include "ledscreen/render/getkeyword.h"
#include "ledscreen/base/pixels.h"

namespace tavrino {
namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// The user's text and the format after it on one line. A text ending in a word of a script that spaces its
// words gets a blank before the format ("Closing in" and "%0.4d days"); Chinese and Japanese run on without.
QString OnOneLine(const QString& AText, const QString& AFormat) {
  if (AText.isEmpty() || AFormat.isEmpty()) return AText + AFormat;
  const QChar last = AText.back();
  const bool spaced = last.isLetterOrNumber() && last.script() != QChar::Script_Han &&
                      last.script() != QChar::Script_Hiragana && last.script() != QChar::Script_Katakana &&
                      last.script() != QChar::Script_Bopomofo && last.script() != QChar::Script_Yi;
  return spaced && !AFormat.front().isSpace() ? AText + u' ' + AFormat : AText + AFormat;
}

struct TFormatParts {
  const char* Format;
  const char* Separator;
  std::array<const char*, 3> Parts;
};

const TFormatParts kFormatParts[] = {
    {"YYYY年MM月DD日", "", {"YYYY年", "MM月", "DD日"}},
    {"YYYY-MM-DD", "-", {"YYYY", "MM", "DD"}},
    {"YYYY/MM/DD", "/", {"YYYY", "MM", "DD"}},
    {"MM/DD/YYYY", "/", {"MM", "DD", "YYYY"}},
    {"DD/MM/YYYY", "/", {"DD", "MM", "YYYY"}},
    {"HH时NN分SS秒", "", {"HH时", "NN分", "SS秒"}},
    {"HH:NN:SS", ":", {"HH", "NN", "SS"}},
    {"星期日", "CN", {}},
    {"SUN", "ENS", {}},
    {"Sunday", "ENL", {}},
};

// The parts of a split format whose leading field is enabled, joined by the separator's first
// character. AEnabled answers for a part's field letters ("YYYY", "MM", "HH" ...).
template <typename Enabled>
QString JoinEnabledParts(const QStringList& ASplit, Enabled&& AEnabled) {
  if (ASplit.isEmpty()) return {};
  QStringList taken;
  for (qsizetype i = 1; i < ASplit.size(); ++i)
    if (AEnabled(ASplit[i])) taken << ASplit[i];
  return taken.join(ASplit[0].left(1));
}

// A date or time format typed by the user with the fields the switches leave out taken out; the rest of
// what was typed stays. The fields are found as the drawing finds them. Each field goes with the text after
// it up to the next field (its unit, "年"); where the format ends in a field, that text is a separator, and
// the one after the last field kept goes too ("YYYY-MM-DD" without the day is "YYYY-MM"). AShown answers
// for a field's letter (y, m, d, h, n, s). A format whose fields are all left out is empty.
template <typename Shown>
QString KeepShownFields(const QString& AFormat, Shown&& AShown) {
  static const char* const kFields[] = {"yyyy", "yy", "mm", "dd", "hh", "nn", "ss"};
  struct TRun {
    qsizetype At, Length;
  };
  std::vector<TRun> runs;
  for (qsizetype i = 0; i < AFormat.size();) {
    qsizetype length = 0;
    for (const char* field : kFields)
      if (QStringView(AFormat).mid(i).startsWith(QLatin1String(field), Qt::CaseInsensitive)) {
        length = qsizetype(qstrlen(field));
        break;
      }
    if (length > 0) runs.push_back({i, length});
    i += std::max<qsizetype>(length, 1);
  }
  if (runs.empty()) return AFormat;
  QString kept = AFormat.left(runs.front().At);
  qsizetype lastTail = -1;
  bool lastKept = false;
  for (size_t k = 0; k < runs.size(); ++k) {
    const qsizetype end = k + 1 < runs.size() ? runs[k + 1].At : AFormat.size();
    lastKept = AShown(AFormat[runs[k].At].toLower());
    if (!lastKept) continue;
    kept += AFormat.mid(runs[k].At, end - runs[k].At);
    lastTail = end - runs[k].At - runs[k].Length;
  }
  if (lastTail < 0) return {};
  const bool endsInField = runs.back().At + runs.back().Length == AFormat.size();
  if (endsInField && !lastKept) kept.chop(lastTail);
  return kept;
}

}  // namespace

QStringList SplitClockFormat(const QString& AFormat) {
  for (const TFormatParts& f : kFormatParts) {
    if (AFormat.compare(QString::fromUtf8(f.Format), Qt::CaseInsensitive) != 0) continue;
    QStringList list{QString::fromUtf8(f.Separator)};
    for (const char* part : f.Parts)
      if (part) list << QString::fromUtf8(part);
    return list;
  }
  return {};
}

QString WeekdayText(int ADayOfWeek, int AKind) {
  static const char* const kTexts[3][7] = {
      {"日", "一", "二", "三", "四", "五", "六"},
      {" SUN ", " MON ", "TUES", " WED ", "THUR", " FRI ", " SAT "},
      {"   Sunday   ", "   Monday   ", "  Tuesday  ", "Wednesday", " Thursday ", "   Friday   ", " Saturday "},
  };
  if (ADayOfWeek < 0 || ADayOfWeek > 6 || AKind < 0 || AKind > 2) return {};
  return QString::fromUtf8(kTexts[AKind][ADayOfWeek]);
}

QString FormatDayCount(const QString& AFormat, int ADays) {
  auto at = [&](qsizetype k) { return k < AFormat.size() ? AFormat[k] : QChar(); };
  auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  QString result;
  for (qsizetype i = 0; i < AFormat.size(); ++i) {
    if (AFormat[i] != u'%') {
      result += AFormat[i];
      continue;
    }
    // "%d", "%.Nd" or "%0.Nd" with one or two digits N; anything else is the user's own "%".
    qsizetype j = i + 1;
    int digits = 0;
    bool item = true;
    if (at(j) == u'0' && at(j + 1) == u'.') ++j;
    if (at(j) == u'.') {
      const qsizetype first = ++j;
      while (j - first < 2 && isDigit(at(j))) digits = digits * 10 + (at(j++).unicode() - u'0');
      item = j > first;
    }
    if (item && (at(j) == u'd' || at(j) == u'D')) {
      result += QStringLiteral("%1").arg(ADays, digits, 10, QLatin1Char('0'));
      i = j;
    } else {
      result += u'%';
    }
  }
  return result;
}

// --- TLEDClock

TLEDClock::TLEDClock() : FMTimer(MakeSecondTimer([this] { DoClockTimer(); })) {
  FFont.Name = QStringLiteral("Tahoma");
  FFont.Size = 12;
  FFont.Color = 0x0000FF;
}

TLEDClock::~TLEDClock() = default;

void TLEDClock::PreviewChanged(bool AValue) {
  TLEDElement::PreviewChanged(AValue);
  SetTimerRunning(*FMTimer, AValue);
}

void TLEDClock::DoClockTimer() {
  if (IsPreview()) BuildDisplayText();
}

void TLEDClock::SetFont(const TFont& AValue) {
  FFont = AValue;
  RefreshBitmap();
}

void TLEDClock::SetText(const QString& AValue) {
  FText = AValue;
  BuildDisplayText();
  RefreshBitmap();
}

void TLEDClock::SetSingleLine(bool AValue) {
  if (FSingleLine == AValue) return;
  FSingleLine = AValue;
  BuildDisplayText();
  RefreshBitmap();
}

QSize TLEDClock::ContentExtent() const {
  TGetKeyWord finder;
  finder.SetFont(FFont);
  finder.SetFontDiv(FFontDiv);
  return finder.TextExtent(FShownText);
}

void TLEDClock::ShowTemplate(TTemplateKind AKind, const TTemplateValues& AValues) {
  // The card fills in the template it gets, each field's glyph at its place: the screen shows just that.
  FShownText = TemplateText(FDispalyFormat, AKind);
  TTemplateShow show{{FShownText, AKind, FFont, FFontDiv, FSingleLine, QSize(ClientWidth(), ClientHeight())}, AValues};
  if (FDrawingHeld) {
    FHeldShow = std::move(show);
    return;
  }
  DrawTemplate(show);
}

void TLEDClock::DrawTemplate(const TTemplateShow& AShow) {
  const TTemplateShow::TLayout& layout = AShow.Layout;
  if (!FLastShow || FLastShow->Layout != layout) {
    FLastShow.reset();  // until the picture below matches it
    FLastTemplate = BuildCardTemplate(layout.Font, layout.FontDiv, layout.SingleLine, layout.Size, layout.Text,
                                      layout.Kind);
  }
  if (!FLastShow || FLastShow->Values != AShow.Values) {
    FLastShown = FillCardTemplate(FLastTemplate, layout.Font, layout.FontDiv, AShow.Values);
    FLastShow = AShow;
  }
  SetSourceGraphic(FLastShown);
}

void TLEDClock::HoldDrawing(bool AHold) {
  FDrawingHeld = AHold;
  if (AHold) return;
  if (std::optional<TTemplateShow> held = std::exchange(FHeldShow, std::nullopt)) DrawTemplate(*held);
}

// --- TLEDTimeClock

void TLEDTimeClock::BuildDisplayText() {
  if (FIsLoading) return;
  const QString week = WeekCode();
  const QString separator = FSingleLine ? QStringLiteral("  ") : kLineBreak;
  QString whole = FText;
  auto add = [&](bool AEnabled, const QString& APart) {
    if (!AEnabled) return;
    if (!whole.isEmpty()) whole += separator;
    whole += APart;
  };
  add(FDateEnable, FDateFormat);
  add(FWeekEnable, week);
  add(FTimeEnable, FTimeFormat);
  FDispalyFormat = whole;
  if (FIsRefresh) {
    RefreshBitmap();
    return;
  }
  FDispalyFormat = PerPartText();
}

void TLEDTimeClock::DoClockTimer() {
  if (!IsPreview()) return;
  BuildDisplayText();
  if (!FIsRefresh) RefreshBitmap();
}

QString TLEDTimeClock::WeekCode() const {
  if (FWeekFormat.compare(QStringLiteral("星期日"), Qt::CaseInsensitive) == 0) return QStringLiteral("星期ww");
  if (FWeekFormat.compare(QStringLiteral("Sunday"), Qt::CaseInsensitive) == 0) return QStringLiteral("wwENL");
  return QStringLiteral("wwENS");
}

QString TLEDTimeClock::PerPartText() const {
  auto starts = [](const QString& APart, const char* AField) {
    return APart.startsWith(QLatin1String(AField), Qt::CaseInsensitive);
  };
  const auto shown = [this](QChar AField) {
    switch (AField.unicode()) {
      case u'y': return FYearEnable;
      case u'm': return FMonthEnable;
      case u'd': return FDayEnable;
      case u'h': return FHoursEnable;
      case u'n': return FMinuteEnable;
      default: return FSecondsEnable;
    }
  };
  // A listed format is cut into its listed parts; one typed into the box keeps all but the fields left out.
  const QStringList dateSplit = SplitClockFormat(FDateFormat);
  const QString date = dateSplit.isEmpty() ? KeepShownFields(FDateFormat, shown)
                                           : JoinEnabledParts(dateSplit, [&](const QString& p) {
                                               return (starts(p, "YYYY") && FYearEnable) ||
                                                      (starts(p, "MM") && FMonthEnable) || (starts(p, "DD") && FDayEnable);
                                             });
  const QStringList timeSplit = SplitClockFormat(FTimeFormat);
  const QString time = timeSplit.isEmpty() ? KeepShownFields(FTimeFormat, shown)
                                           : JoinEnabledParts(timeSplit, [&](const QString& p) {
                                               return (starts(p, "HH") && FHoursEnable) ||
                                                      (starts(p, "NN") && FMinuteEnable) ||
                                                      (starts(p, "SS") && FSecondsEnable);
                                             });
  // The week has no fields to leave out: it stays as the whole format shows it.
  const bool hasWeek = FWeekEnable;

  // A date or time with every field left out shows as with its box unticked: no empty line stands for it.
  if (!FSingleLine) {
    QString text;
    if (!FText.trimmed().isEmpty()) text += FText + kLineBreak;
    if (FDateEnable && !date.isEmpty()) text += date + kLineBreak;
    if (hasWeek) text += WeekCode() + kLineBreak;
    if (FTimeEnable && !time.isEmpty()) text += time + kLineBreak;
    return text;
  }
  // The user's words stay apart from the date's first field ("Today MM/DD", not the word "TodayMM").
  QString text = FText;
  if (FDateEnable) text = OnOneLine(text, date);
  if (hasWeek) {
    if (!text.isEmpty()) text += u' ';
    text += WeekCode();
  }
  if (FTimeEnable && !time.isEmpty()) {
    if (!text.trimmed().isEmpty()) text += u' ';
    text += time;
  }
  return text;
}

void TLEDTimeClock::RefreshBitmap() {
  if (FIsLoading) return;
  if (FDispalyFormat.isEmpty()) {
    SetSourceGraphic(BlackImage(ClientWidth(), ClientHeight()));
    return;
  }
  ShowTemplate(tkClock, {AreaNow()});
}

void TLEDTimeClock::SetDateFormat(const QString& AValue) {
  if (FDateFormat == AValue) return;
  FDateFormat = AValue;
  BuildDisplayText();
}

void TLEDTimeClock::SetTimeFormat(const QString& AValue) {
  if (FTimeFormat == AValue) return;
  FTimeFormat = AValue;
  BuildDisplayText();
}

void TLEDTimeClock::SetWeekFormat(const QString& AValue) {
  if (FWeekFormat == AValue) return;
  FWeekFormat = AValue;
  BuildDisplayText();
}

void TLEDTimeClock::SetDateEnable(bool AValue) {
  if (FDateEnable == AValue) return;
  FDateEnable = AValue;
  BuildDisplayText();
}

void TLEDTimeClock::SetTimeEnable(bool AValue) {
  if (FTimeEnable == AValue) return;
  FTimeEnable = AValue;
  BuildDisplayText();
}

void TLEDTimeClock::SetWeekEnable(bool AValue) {
  if (FWeekEnable == AValue) return;
  FWeekEnable = AValue;
  BuildDisplayText();
}

void TLEDTimeClock::SetPartEnable(bool& AField, bool AValue) {
  if (AField == AValue) return;
  AField = AValue;
  FIsRefresh = false;
  BuildDisplayText();
}

void TLEDTimeClock::SetYearEnable(bool AValue) { SetPartEnable(FYearEnable, AValue); }
void TLEDTimeClock::SetMonthEnable(bool AValue) { SetPartEnable(FMonthEnable, AValue); }
void TLEDTimeClock::SetDayEnable(bool AValue) { SetPartEnable(FDayEnable, AValue); }
void TLEDTimeClock::SetHoursEnable(bool AValue) { SetPartEnable(FHoursEnable, AValue); }
void TLEDTimeClock::SetMinuteEnable(bool AValue) { SetPartEnable(FMinuteEnable, AValue); }
void TLEDTimeClock::SetSecondsEnable(bool AValue) { SetPartEnable(FSecondsEnable, AValue); }

void TLEDTimeClock::SetIsLoading(bool AValue) {
  FIsLoading = AValue;
  if (!AValue) BuildDisplayText();
}

// --- TLEDBackClock

void TLEDBackClock::BuildDisplayText() {
  FDispalyFormat = FSingleLine || FText.isEmpty() ? OnOneLine(FText, FBackFormat) : FText + kLineBreak + FBackFormat;
}

void TLEDBackClock::RefreshBitmap() {
  const QDateTime midnight(AreaNow().date(), QTime(0, 0));
  const qint64 days = std::abs(CalendarMSecsBetween(midnight, FTargetTime)) / kMSecsPerDay;
  ShowTemplate(tkCountdown, {AreaNow(), int(days)});
}

void TLEDBackClock::SetTargetTime(const QDateTime& AValue) {
  FTargetTime = AValue;
  RefreshBitmap();
}

void TLEDBackClock::SetBackFormat(const QString& AValue) {
  FBackFormat = AValue;
  BuildDisplayText();
}

// --- TLEDWeatherClock

TLEDWeatherClock::TLEDWeatherClock() : A(10 + AreaSampleRandom(20)), B(10 + AreaSampleRandom(20)) {}

void TLEDWeatherClock::BuildDisplayText() {
  if (IsPreview()) {
    A = 10 + AreaSampleRandom(20);
    B = 10 + AreaSampleRandom(20);
  }
  if (FSingleLine) {
    FDispalyFormat = OnOneLine(FText, FWetherFormat);
  } else {
    // The temperature and the unit after it on one line, the humidity on the next.
    QString format = FWetherFormat;
    const qsizetype p = FWetherFormat.indexOf(QStringLiteral("TT")) + 1;
    if (p > 0 && p + 4 < FWetherFormat.size())
      format = FWetherFormat.left(p + 2) + kLineBreak + FWetherFormat.mid(p + 2);
    FDispalyFormat = FText.isEmpty() ? format : FText + kLineBreak + format;
  }
  RefreshBitmap();
}

void TLEDWeatherClock::RefreshBitmap() { ShowTemplate(tkTemperature, {AreaNow(), 0, A, B}); }

void TLEDWeatherClock::SetWetherFormat(const QString& AValue) {
  FWetherFormat = AValue;
  BuildDisplayText();
}

}  // namespace tavrino
