#include "ledscreen/areas/ledclock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <utility>

#include "areatestsupport.h"
#include "ledscreen/base/pixels.h"
#include "ledscreen/base/textout.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

class LEDClockTest : public AreaFixture {
 protected:
  // A clock area 200 x 40 dots (no border), so the default format fits.
  template <class T>
  T* AddClock() {
    MakeScreen(256, 64);
    return AddArea<T>(0, 0, 200, 40);
  }
  QImage Expected(const TLEDClock& AClock, const QString& AText, bool ASingleLine) const {
    return TemplatePicture(AText, AClock.Font(), AClock.ClientWidth(), AClock.ClientHeight(), ASingleLine,
                           AClock.FontDiv());
  }
  // What the card shows of the area's template (each field's glyph at its place) with these values.
  static QImage CardShows(const TLEDClock& AClock, TTemplateKind AKind, const TTemplateValues& AValues) {
    const TCardTemplate t = BuildCardTemplate(AClock.Font(), AClock.FontDiv(), AClock.SingleLine(),
                                              QSize(AClock.ClientWidth(), AClock.ClientHeight()),
                                              TemplateText(AClock.DispalyFormat(), AKind), AKind);
    return FillCardTemplate(t, AClock.Font(), AClock.FontDiv(), AValues);
  }
};

struct ClockSetup {
  QString Text = {};
  bool Single = true;
  QString DateFormat = {}, WeekFormat = {}, TimeFormat = {};
  bool Date = false, Week = false, Time = false;
  bool Year = true, Month = true, Day = true, Hours = true, Minute = true, Seconds = true;
};

// Fills the clock as the main window loads it from its document, with IsRefresh given.
void Load(TLEDTimeClock& AClock, const ClockSetup& ASetup, bool AIsRefresh) {
  AClock.SetIsLoading(true);
  AClock.SetYearEnable(ASetup.Year);
  AClock.SetMonthEnable(ASetup.Month);
  AClock.SetDayEnable(ASetup.Day);
  AClock.SetHoursEnable(ASetup.Hours);
  AClock.SetMinuteEnable(ASetup.Minute);
  AClock.SetSecondsEnable(ASetup.Seconds);
  AClock.SetIsRefresh(false);
  AClock.SetSingleLine(ASetup.Single);
  AClock.SetDateFormat(ASetup.DateFormat);
  AClock.SetTimeFormat(ASetup.TimeFormat);
  AClock.SetWeekFormat(ASetup.WeekFormat);
  AClock.SetDateEnable(ASetup.Date);
  AClock.SetTimeEnable(ASetup.Time);
  AClock.SetWeekEnable(ASetup.Week);
  AClock.SetText(ASetup.Text);
  AClock.SetIsRefresh(AIsRefresh);
  AClock.SetIsLoading(false);
}

}  // namespace

TEST(ClockFormatTest, SplitClockFormatKnowsTheListedFormatsOnly) {
  struct Row {
    const char* Format;
    QStringList Expected;
  } rows[] = {
      {"YYYY年MM月DD日", {"", "YYYY年", "MM月", "DD日"}},
      {"yyyy-mm-dd", {"-", "YYYY", "MM", "DD"}},
      {"YYYY/MM/DD", {"/", "YYYY", "MM", "DD"}},
      {"MM/DD/YYYY", {"/", "MM", "DD", "YYYY"}},
      {"DD/MM/YYYY", {"/", "DD", "MM", "YYYY"}},
      {"HH时NN分SS秒", {"", "HH时", "NN分", "SS秒"}},
      {"hh:nn:ss", {":", "HH", "NN", "SS"}},
      {"星期日", {"CN"}},
      {"sun", {"ENS"}},
      {"SUNDAY", {"ENL"}},
      {"YYYY.MM.DD", {}},
      {"", {}},
  };
  for (const Row& row : rows) EXPECT_EQ(SplitClockFormat(QString::fromUtf8(row.Format)), row.Expected) << row.Format;
}

TEST(ClockFormatTest, WeekdayTextsKeepTheirBlanks) {
  const char* const expected[3][7] = {
      {"日", "一", "二", "三", "四", "五", "六"},
      {" SUN ", " MON ", "TUES", " WED ", "THUR", " FRI ", " SAT "},
      {"   Sunday   ", "   Monday   ", "  Tuesday  ", "Wednesday", " Thursday ", "   Friday   ", " Saturday "},
  };
  for (int kind = 0; kind < 3; ++kind)
    for (int day = 0; day < 7; ++day) EXPECT_EQ(WeekdayText(day, kind), QString::fromUtf8(expected[kind][day]));
  EXPECT_TRUE(WeekdayText(7, 0).isEmpty());
  EXPECT_TRUE(WeekdayText(0, 3).isEmpty());
}

// The countdown's user text is no printf pattern: only the day items the system writes are filled in.
TEST(ClockFormatTest, DayCountFillsOnlyIntegerItems) {
  struct Row {
    const char* Format;
    int Days;
    const char* Expected;
  } rows[] = {
      {"%d", 3, "3"},
      {"离月末%0.4d天", 12, "离月末0012天"},
      {"%0.3d", 5, "005"},
      {"%.2d days", 7, "07 days"},
      {"%0.4D", 123456, "123456"},
      {"%d/%d", 2, "2/2"},
      {"%s", 3, "%s"},
      {"100%", 3, "100%"},
      {"50% %d", 4, "50% 4"},
      {"%", 1, "%"},
      {"%%", 1, "%%"},
      {"%5d", 1, "%5d"},
      {"%.d", 1, "%.d"},
      {"%0.123d", 1, "%0.123d"},
      {"%x %n %p", 1, "%x %n %p"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(FormatDayCount(QString::fromUtf8(row.Format), row.Days), QString::fromUtf8(row.Expected)) << row.Format;
}

// Minutes are "nn": the default format shows the month again where the minutes would be.
TEST_F(LEDClockTest, DefaultFormatShowsTheMonthAfterTheHour) {
  auto* clock = AddClock<TLEDTimeClock>();
  EXPECT_EQ(clock->DispalyFormat(), QStringLiteral("yyyy-mm-dd hh:mm:ss"));
  clock->RefreshBitmap();
  EXPECT_TRUE(HasLit(clock->BmpShow()));
  EXPECT_EQ(clock->BmpShow(), Expected(*clock, QStringLiteral("2024-05-06 07:05:09"), false));
}

TEST_F(LEDClockTest, FieldsAreReplacedWithTheCurrentDateAndTime) {
  auto* clock = AddClock<TLEDTimeClock>();
  SetNow(QDateTime(QDate(2005, 3, 4), QTime(1, 2, 3)));  // a Friday
  // Digits show as the text with them; a weekday as the card sets its name in the field's place
  // (Shown empty).
  struct Row {
    const char* Format;
    const char* Shown;
  } rows[] = {
      {"yy", "05"},  // the card's two year digits
      {"YYYY/MM/DD", "2005/03/04"},
      {"HH时NN分SS秒", "01时02分03秒"},
      {"星期ww", ""},
      {"wwENS", ""},
      {"WWens", ""},
      {"wwENL", ""},
      {"hh:mm", "01:03"},
      {"No fields", "No fields"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Format);
    clock->SetDispalyFormat(QString::fromUtf8(row.Format));
    clock->RefreshBitmap();
    EXPECT_TRUE(HasLit(clock->BmpShow()));
    const QImage expected = *row.Shown
                                ? Expected(*clock, QString::fromUtf8(row.Shown), false)
                                : CardShows(*clock, tkClock, {QDateTime(QDate(2005, 3, 4), QTime(1, 2, 3))});
    EXPECT_EQ(clock->BmpShow(), expected);
  }
  clock->SetDispalyFormat({});
  clock->RefreshBitmap();
  EXPECT_EQ(clock->BmpShow().size(), QSize(200, 40));
  EXPECT_FALSE(HasLit(clock->BmpShow())) << "an empty format shows a black area";
}

// With IsRefresh the whole formats are joined and shown; without it the display format becomes the
// text of the enabled parts only.
TEST_F(LEDClockTest, DisplayFormatIsBuiltFromTheEnabledParts) {
  auto* clock = AddClock<TLEDTimeClock>();
  struct Row {
    const char* Name;
    ClockSetup Setup;
    bool IsRefresh;
    const char* Expected;
  } rows[] = {
      {"month disabled", {.DateFormat = "YYYY-MM-DD", .Date = true, .Month = false}, false, "YYYY-DD"},
      {"all parts, single line",
       {.Text = "今天", .DateFormat = "YYYY年MM月DD日", .WeekFormat = "星期日", .TimeFormat = "HH:NN:SS",
        .Date = true, .Week = true, .Time = true, .Seconds = false},
       false,
       "今天YYYY年MM月DD日 星期ww HH:NN"},
      {"time parts all off", {.Text = "T", .TimeFormat = "HH:NN:SS", .Time = true, .Hours = false,
                              .Minute = false, .Seconds = false}, false, "T"},
      {"multi-line parts",
       {.Text = "  ", .Single = false, .DateFormat = "MM/DD/YYYY", .WeekFormat = "SUN", .Date = true, .Week = true,
        .Year = false},
       false,
       "MM/DD\r\nwwENS\r\n"},
      {"whole formats, single line",
       {.Text = "A", .DateFormat = "YYYY-MM-DD", .WeekFormat = "Sunday", .TimeFormat = "HH:NN:SS", .Date = true,
        .Week = true, .Time = true, .Month = false},
       true,
       "A  YYYY-MM-DD  wwENL  HH:NN:SS"},
      {"whole formats, multi-line",
       {.Single = false, .DateFormat = "YYYY-MM-DD", .WeekFormat = "星期日", .TimeFormat = "HH:NN:SS",
        .Date = true, .Week = true, .Time = true},
       true,
       "YYYY-MM-DD\r\n星期ww\r\nHH:NN:SS"},
      {"unknown week format", {.WeekFormat = "Mo", .Week = true}, true, "wwENS"},
      // Formats typed into the boxes keep what was typed; a field left out takes its unit or separator along.
      {"typed formats, seconds out",
       {.Single = false, .DateFormat = "YYYY.MM.DD", .WeekFormat = "周日", .TimeFormat = "HH:NN:SS", .Date = true,
        .Week = true, .Time = true, .Seconds = false},
       false,
       "YYYY.MM.DD\r\nwwENS\r\nHH:NN\r\n"},
      {"typed date with units, month out",
       {.DateFormat = "dd日mm月yyyy年", .Date = true, .Month = false}, false, "dd日yyyy年"},
      {"typed date with a word, year out",
       {.DateFormat = "Date: DD.MM.YYYY", .Date = true, .Year = false}, false, "Date: DD.MM"},
      {"typed date, first field out", {.DateFormat = "MM-DD", .Date = true, .Month = false}, false, "DD"},
      {"typed date without the field left out", {.DateFormat = "yyyy年mm月", .Date = true, .Day = false}, false,
       "yyyy年mm月"},
      {"typed date, every field out",
       {.DateFormat = "Date: DD.MM", .Date = true, .Month = false, .Day = false}, false, ""},
      {"typed week, one line", {.Text = "A", .WeekFormat = "Mo", .Week = true, .Seconds = false}, false, "A wwENS"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    Load(*clock, row.Setup, row.IsRefresh);
    EXPECT_EQ(clock->DispalyFormat(), QString::fromUtf8(row.Expected));
  }
}

TEST_F(LEDClockTest, LongEnglishWeekdayOnAMonday) {
  auto* clock = AddClock<TLEDTimeClock>();
  Load(*clock, {.WeekFormat = "Sunday", .Week = true}, true);
  EXPECT_EQ(clock->DispalyFormat(), QStringLiteral("wwENL"));
  EXPECT_TRUE(HasLit(clock->BmpShow()));
  EXPECT_EQ(clock->BmpShow(), CardShows(*clock, tkClock, {AreaNow()}));
}

// Loading builds nothing until it ends; a part enable clears IsRefresh, so the preview's rebuild draws
// the text of the fields shown (here the date format holds none of the date's fields) until IsRefresh is
// set again.
TEST_F(LEDClockTest, LoadingAndRefreshProtocol) {
  auto* clock = AddClock<TLEDTimeClock>();
  clock->SetIsLoading(true);
  clock->SetSingleLine(true);
  clock->SetDateFormat(QStringLiteral("HH:NN:SS"));
  clock->SetDateEnable(true);
  clock->SetText(QStringLiteral("x"));
  EXPECT_EQ(clock->DispalyFormat(), QStringLiteral("yyyy-mm-dd hh:mm:ss")) << "nothing built while loading";
  clock->SetIsRefresh(true);
  clock->SetIsLoading(false);
  EXPECT_EQ(clock->DispalyFormat(), QStringLiteral("x  HH:NN:SS"));
  EXPECT_EQ(clock->BmpShow(), Expected(*clock, QStringLiteral("x  07:08:09"), true));

  clock->DoClockTimer();
  SetNow(FNow.addSecs(1));
  clock->DoClockTimer();
  EXPECT_EQ(clock->BmpShow(), Expected(*clock, QStringLiteral("x  07:08:09"), true)) << "ticks only in preview";

  FScreen->SetIsPreview(true);
  EXPECT_TRUE(clock->MTimer().isActive());
  Tick(clock->MTimer());
  EXPECT_EQ(clock->BmpShow(), Expected(*clock, QStringLiteral("x  07:08:10"), true));

  clock->SetHoursEnable(!clock->HoursEnable());
  EXPECT_FALSE(clock->IsRefresh());
  SetNow(FNow.addSecs(1));
  clock->DoClockTimer();
  EXPECT_EQ(clock->DispalyFormat(), QStringLiteral("x"));
  EXPECT_EQ(clock->BmpShow(), Expected(*clock, QStringLiteral("x"), true)) << "the fields shown";
  clock->SetIsRefresh(true);
  clock->DoClockTimer();
  EXPECT_EQ(clock->BmpShow(), Expected(*clock, QStringLiteral("x  07:08:11"), true));

  FScreen->SetIsPreview(false);
  EXPECT_FALSE(clock->MTimer().isActive());
  EXPECT_EQ(clock->MTimer().interval(), 1000);
}

// A clock that leaves a field out goes on in preview as the card's does, showing the fields it keeps.
TEST_F(LEDClockTest, AClockLeavingAFieldOutGoesOnInPreview) {
  auto* clock = AddClock<TLEDTimeClock>();
  Load(*clock, {.TimeFormat = "HH:NN:SS", .Time = true, .Seconds = false}, false);
  EXPECT_EQ(clock->DispalyFormat(), QStringLiteral("HH:NN"));
  FScreen->SetIsPreview(true);
  for (const char* shown : {"07:09", "07:10"}) {
    SCOPED_TRACE(shown);
    SetNow(FNow.addSecs(60));
    Tick(clock->MTimer());
    EXPECT_EQ(clock->DispalyFormat(), QStringLiteral("HH:NN"));
    EXPECT_EQ(clock->BmpShow(), Expected(*clock, QString::fromLatin1(shown), true));
  }
  FScreen->SetIsPreview(false);
}

TEST_F(LEDClockTest, CountdownShowsWholeDaysToTheTarget) {
  auto* back = AddClock<TLEDBackClock>();
  EXPECT_FALSE(back->MTimer().isActive());
  // The card's count has as many digits as its format asks for.
  back->SetBackFormat(QStringLiteral("%0.3d"));
  EXPECT_EQ(back->DispalyFormat(), QStringLiteral("%0.3d"));
  struct Row {
    const char* Name;
    QDateTime Target;
    const char* Shown;
  } rows[] = {
      {"midnight three days ago", QDateTime(QDate(2024, 5, 3), QTime(0, 0)), "003"},
      {"two and a half days ahead", QDateTime(QDate(2024, 5, 8), QTime(12, 0)), "002"},
      {"later today", QDateTime(QDate(2024, 5, 6), QTime(23, 59)), "000"},
      {"a year ahead", QDateTime(QDate(2025, 5, 6), QTime(0, 0)), "365"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    back->SetTargetTime(row.Target);
    EXPECT_EQ(back->BmpShow(), Expected(*back, QString::fromUtf8(row.Shown), true));
  }
  // The user's own "%" is shown as typed.
  back->SetTargetTime(QDateTime(QDate(2024, 5, 3), QTime(0, 0)));
  back->SetBackFormat(QStringLiteral("%s 100% %0.4d"));
  back->RefreshBitmap();
  EXPECT_EQ(back->BmpShow(), Expected(*back, QStringLiteral("%s 100% 0003"), true));

  back->SetText(QStringLiteral("离"));
  EXPECT_EQ(back->DispalyFormat(), QStringLiteral("离\r\n%s 100% %0.4d"));
  back->SetSingleLine(true);
  EXPECT_EQ(back->DispalyFormat(), QStringLiteral("离%s 100% %0.4d"));
}

TEST_F(LEDClockTest, TemperatureFormatBreaksAfterTheUnit) {
  auto* weather = AddClock<TLEDWeatherClock>();
  struct Row {
    const char* Text;
    const char* Format;
    bool Single;
    const char* Expected;
  } rows[] = {
      {"", "TT℃ZZ%", false, "TT℃\r\nZZ%"},
      {"", "TT℃ZZ", false, "TT℃ZZ"},
      {"温度", "TT℃ZZ%", false, "温度\r\nTT℃\r\nZZ%"},
      {"", "tt℃zz%", false, "tt℃zz%"},
      {"温度", "TT℃ZZ%", true, "温度TT℃ZZ%"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Format);
    weather->SetSingleLine(row.Single);
    weather->SetText(QString::fromUtf8(row.Text));
    weather->SetWetherFormat(QString::fromUtf8(row.Format));
    EXPECT_EQ(weather->DispalyFormat(), QString::fromUtf8(row.Expected));
  }
  weather->A = 23;
  weather->B = 45;
  weather->SetSingleLine(false);
  weather->SetText({});
  weather->SetWetherFormat(QStringLiteral("TT℃ZZ%"));
  // The sign stands in a digit's room, as on the card.
  EXPECT_EQ(weather->BmpShow(), CardShows(*weather, tkTemperature, {AreaNow(), 0, 23, 45}));
}

// Readings are 10 to 29, repeatable from the seed, and drawn anew on every rebuild in preview only.
TEST_F(LEDClockTest, TemperatureSampleReadings) {
  MakeScreen(256, 64);
  SetAreaSampleSeed(42);
  auto* first = AddArea<TLEDWeatherClock>(0, 0, 100, 20);
  SetAreaSampleSeed(42);
  auto* second = AddArea<TLEDWeatherClock>(0, 20, 100, 20);
  EXPECT_EQ(std::pair(first->A, first->B), std::pair(second->A, second->B));
  first->SetWetherFormat(QStringLiteral("TT"));
  const std::pair before(first->A, first->B);
  first->DoClockTimer();
  EXPECT_EQ(std::pair(first->A, first->B), before) << "no new readings outside preview";
  FScreen->SetIsPreview(true);
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    first->DoClockTimer();
    ASSERT_GE(first->A, 10);
    ASSERT_LE(first->A, 29);
    ASSERT_GE(first->B, 10);
    ASSERT_LE(first->B, 29);
    seen.insert(first->A);
  }
  EXPECT_EQ(seen.size(), 20u);
  EXPECT_EQ(first->BmpShow(), CardShows(*first, tkTemperature, {AreaNow(), 0, first->A, first->B}));
}

// A new temperature area gets a quarter of the screen, narrower than its text: the text keeps its
// beginning ("温度 +"), where centred it lost both ends ("度 +1").
TEST_F(LEDClockTest, ATemperatureWiderThanItsAreaShowsItsBeginning) {
  MakeScreen(64, 32);
  auto* weather = AddArea<TLEDWeatherClock>(0, 0, 32, 16);
  weather->SetFont(MakeFont("宋体", 9));
  weather->A = 10;
  weather->SetSingleLine(true);
  weather->SetWetherFormat(QStringLiteral("温度 TT℃"));
  ASSERT_GT(QFontMetrics(LEDFont(weather->Font())).horizontalAdvance(QStringLiteral("温度 +10℃")), 32);
  EXPECT_EQ(weather->BmpShow(), Expected(*weather, QStringLiteral("温度 +10℃"), true));
  EXPECT_LE(LitBounds(weather->BmpShow(), clBlack).left(), 1);
  // "温度" whole: the same dots as the two characters drawn alone from the left edge.
  const QImage alone = Expected(*weather, QStringLiteral("温度"), true);
  const int shift = LitBounds(alone, clBlack).left() - LitBounds(weather->BmpShow(), clBlack).left();
  const QRect word = LitBounds(alone, clBlack);
  EXPECT_EQ(weather->BmpShow().copy(word.translated(-shift, 0)), alone.copy(word));
  weather->Paint();
  QDir().mkpath(OutputPath(QString()));
  FScreen->BackBuffer().save(OutputPath(QStringLiteral("temperature_area_narrow.png")));
}

TEST_F(LEDClockTest, ClockAreasWithoutRoomDrawNothing) {
  MakeScreen(64, 32);
  std::vector<TLEDClock*> clocks = {AddArea<TLEDTimeClock>(0, 0, 0, 16), AddArea<TLEDBackClock>(0, 0, 30, 0),
                                    AddArea<TLEDWeatherClock>(0, 0, 0, 0)};
  for (TLEDClock* clock : clocks) {
    clock->SetText(QStringLiteral("hh 12"));
    clock->RefreshBitmap();
    EXPECT_FALSE(HasLit(clock->BmpShow()));
    EXPECT_EQ(clock->PageCount(), 1);
  }
}

// A clock that leaves a field out keeps the user's words apart from the date's first field, and every field
// reaches the card: "Today" and "MM/DD/YYYY" ran together into the word "TodayMM" (no month on the card),
// "TodayYYYY" lost the year. Chinese words run on as they did.
TEST_F(LEDClockTest, APartialClockKeepsTheWordsApartFromTheDate) {
  auto* clock = AddClock<TLEDTimeClock>();
  clock->SetFont(MakeFont("Tahoma", 8));
  struct Row {
    const char* Name;
    ClockSetup Setup;
    const char* Expected;
    std::vector<uint8_t> Codes;
  } rows[] = {
      {"seconds out",
       {.Text = "Today", .DateFormat = "MM/DD/YYYY", .TimeFormat = "HH:NN:SS", .Date = true, .Time = true,
        .Seconds = false},
       "Today MM/DD/YYYY HH:NN",
       {13, 14, 15, 16, 11, 12, 17, 18, 19, 20}},
      {"day out", {.Text = "Today", .DateFormat = "YYYY-MM-DD", .Date = true, .Day = false}, "Today YYYY-MM",
       {11, 12, 13, 14}},
      {"typed date, month out",
       {.Text = "Open", .DateFormat = "DD.MM", .WeekFormat = "SUN", .Date = true, .Week = true, .Month = false},
       "Open DD wwENS",
       {15, 16, 21}},
      {"Chinese words", {.Text = "今天", .DateFormat = "YYYY年MM月DD日", .Date = true, .Day = false},
       "今天YYYY年MM月", {11, 12, 13, 14}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    Load(*clock, row.Setup, false);
    EXPECT_EQ(clock->DispalyFormat(), QString::fromUtf8(row.Expected));
    const TCardTemplate t = BuildCardTemplate(clock->Font(), clock->FontDiv(), true, QSize(200, 40),
                                              TemplateText(clock->DispalyFormat(), tkClock), tkClock);
    std::vector<uint8_t> codes;
    for (const TTemplateField& f : t.Fields) codes.push_back(f.Code);
    EXPECT_EQ(codes, row.Codes);
  }
}

// Several lines: a date or a time with every field left out (its box still ticked) is as if its box were
// unticked. Its empty line pushed the other parts down, out of a two-line area.
TEST_F(LEDClockTest, APartWithEveryFieldLeftOutLeavesNoEmptyLine) {
  auto* clock = AddClock<TLEDTimeClock>();
  clock->SetFont(MakeFont("宋体", 9));
  struct Row {
    const char* Name;
    ClockSetup FieldsOut, BoxUnticked;
    const char* Expected;
  } rows[] = {
      {"date",
       {.Single = false, .DateFormat = "YYYY-MM-DD", .WeekFormat = "星期日", .TimeFormat = "HH:NN:SS", .Date = true,
        .Week = true, .Time = true, .Year = false, .Month = false, .Day = false, .Seconds = false},
       {.Single = false, .DateFormat = "YYYY-MM-DD", .WeekFormat = "星期日", .TimeFormat = "HH:NN:SS", .Date = false,
        .Week = true, .Time = true, .Seconds = false},
       "星期ww\r\nHH:NN\r\n"},
      {"time",
       {.Text = "Shop", .Single = false, .DateFormat = "YYYY-MM-DD", .TimeFormat = "HH:NN:SS", .Date = true,
        .Time = true, .Hours = false, .Minute = false, .Seconds = false},
       {.Text = "Shop", .Single = false, .DateFormat = "YYYY-MM-DD", .TimeFormat = "HH:NN:SS", .Date = true,
        .Time = false, .Seconds = false},
       "Shop\r\nYYYY-MM-DD\r\n"},
      {"typed date",
       {.Single = false, .DateFormat = "Date: DD.MM", .TimeFormat = "HH:NN", .Date = true, .Time = true,
        .Month = false, .Day = false},
       {.Single = false, .DateFormat = "Date: DD.MM", .TimeFormat = "HH:NN", .Time = true, .Month = false},
       "HH:NN\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    Load(*clock, row.BoxUnticked, false);
    clock->RefreshBitmap();
    const QImage unticked = clock->BmpShow();
    Load(*clock, row.FieldsOut, false);
    clock->RefreshBitmap();
    EXPECT_EQ(clock->DispalyFormat(), QString::fromUtf8(row.Expected));
    EXPECT_TRUE(HasLit(clock->BmpShow()));
    EXPECT_EQ(clock->BmpShow(), unticked);
  }
}

// A clock shows again the picture it drew last only for the same settings and values: after each change of a
// run, the clock shows what the card shows of its template as it now stands, drawn afresh.
TEST_F(LEDClockTest, AClockShowsItsTemplateAsItStandsAfterEveryChange) {
  auto* clock = AddClock<TLEDTimeClock>();
  const QString dated = QStringLiteral("YYYY-MM-DD HH:NN:SS");
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"format", [&] { clock->SetDispalyFormat(dated); }},
      {"the same format again", [&] { clock->SetDispalyFormat(dated); }},
      {"a second later", [&] { SetNow(FNow.addSecs(1)); }},
      {"the same second", [] {}},
      {"font colour", [&] { clock->SetFont(MakeFont("宋体", 12, clLime)); }},
      {"font size", [&] { clock->SetFont(MakeFont("宋体", 9, clLime)); }},
      {"spacing", [&] { clock->SetFontDiv(2); }},
      // The setting builds the format from the clock's parts again (none here): the test's format comes back.
      {"one line", [&] {
         clock->SetSingleLine(true);
         clock->SetDispalyFormat(dated);
       }},
      {"width", [&] { clock->SetWidth(150); }},
      {"height", [&] { clock->SetHeight(30); }},
      {"weekday format", [&] { clock->SetDispalyFormat(QStringLiteral("星期ww HH:NN")); }},
      {"a day later", [&] { SetNow(FNow.addDays(1)); }},
      {"the first format again, values changed since", [&] { clock->SetDispalyFormat(dated); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    change();
    clock->RefreshBitmap();
    EXPECT_TRUE(HasLit(clock->BmpShow()));
    EXPECT_EQ(clock->BmpShow(), CardShows(*clock, tkClock, {FNow}));
  }
}

// A hold keeps the picture while settings are tried and ends however its scope is left: after a setting
// that raised, the clock shows what was asked for last and draws every change again.
TEST_F(LEDClockTest, ADrawingHoldEndsAlsoWhenASettingRaises) {
  auto* clock = AddClock<TLEDTimeClock>();
  clock->SetDispalyFormat(QStringLiteral("YYYY-MM-DD HH:NN:SS"));
  clock->RefreshBitmap();
  const QImage before = clock->BmpShow();
  const QSize wide = clock->ContentExtent();
  try {
    const TLEDClock::TDrawingHold hold(*clock);
    clock->SetDispalyFormat(QStringLiteral("HH:NN"));
    clock->RefreshBitmap();
    EXPECT_EQ(clock->BmpShow(), before) << "drawn while held";
    EXPECT_LT(clock->ContentExtent().width(), wide.width()) << "the text tried is not what is measured";
    throw std::runtime_error("a setting failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_NE(clock->BmpShow(), before);
  EXPECT_EQ(clock->BmpShow(), CardShows(*clock, tkClock, {FNow}));
  clock->SetDispalyFormat(QStringLiteral("SS"));
  clock->RefreshBitmap();
  EXPECT_EQ(clock->BmpShow(), CardShows(*clock, tkClock, {FNow})) << "still held";
}
