/*
 * Drives a TRzCalendar with real mouse and key events and checks its date, its view month, its
 * grid and its notifications. The tests fix the current date at 10 March 2026, and the held-button
 * and clock tests move timers on with TTimer::Advance, so results depend neither on the day of the
 * run nor on real waiting. Most tests find their click points by asking the calendar for its areas
 * and cells instead of using fixed coordinates. The selected date and the viewed month are
 * separate: arrows and the year spinner move the view, while picking a day moves both.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <functional>

#include "../base/focuswindow.h"
#include "../base/widgetimage.h"
#include "controls/base/popupmenu.h"
#include "controls/composite/calendar.h"
#include "controls/widgets/button.h"
#include "datesettings.h"
#include "platform/base/errors.h"

using namespace tavrino;
using namespace tavrino::rz;

namespace {

QPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// Members are built in order, so the date is fixed before the window and calendar exist, and they
// are gone before it is released. The window is the calendar's Qt parent and deletes it, so no
// test may do so. The fraction 0.4 is 09:36, which shows that "today" is compared as a day and not
// as an exact time.
struct CalendarFixture : ::testing::Test {
  test::DateSettingsScope dates{EncodeDate(2026, 3, 10) + 0.4};
  test::FocusWindow window;
  TRzCalendar* calendar = new TRzCalendar(&window);
  CalendarFixture() {
    calendar->move(10, 10);
    calendar->SetFirstDayOfWeek(fdowMonday);
    calendar->show();
  }
  // The client point of the cell showing Date (which must be in the grid).
  QPoint CellOf(TDateTime date) {
    // The column follows from the date's distance to the first cell: with a Monday start, 18 March
    // 2026 lies 23 days after 23 February, and 23 % 7 is column 2, Wednesday. The row is found by
    // probing HitTest down that column, so row heights need not be known.
    const TRect days = calendar->AreaRect(caDays);
    const int index = static_cast<int>(date - calendar->FirstDateInGrid());
    const int cw = days.Width() / 7;
    // The first hit is the cell's top left pixel, and stepping 2 pixels in keeps the click off the
    // border.
    for (int y = days.Top; y < days.Bottom; ++y)
      for (int x = days.Left + (index % 7) * cw; x < days.Left + (index % 7 + 1) * cw; ++x)
        if (calendar->HitTest(x, y) == date) return {x + 2, y + 2};
    // Reached when no point in the column answers with the date, which tests also use to show that
    // a day cannot be picked.
    return {-1, -1};
  }
};

// A month that begins on the first weekday gets a full week of the previous month above it, hence
// 25 May for June; July begins on a Wednesday and needs only 29 and 30 June in front.
TEST_F(CalendarFixture, AMonthStartingOnTheFirstWeekdayStartsOnTheSecondRow) {
  calendar->SetDate(EncodeDate(2026, 6, 10));  // 1 June 2026 is a Monday
  EXPECT_EQ(calendar->FirstDateInGrid(), EncodeDate(2026, 5, 25));
  calendar->SetDate(EncodeDate(2026, 7, 10));  // 1 July 2026 is a Wednesday
  EXPECT_EQ(calendar->FirstDateInGrid(), EncodeDate(2026, 6, 29));
  // A Sunday start moves the first cell back one day, from 29 to 28 June. FirstDay counts from
  // Monday as 0, so Sunday is 6.
  calendar->SetFirstDayOfWeek(fdowSunday);
  EXPECT_EQ(calendar->FirstDateInGrid(), EncodeDate(2026, 6, 28));
  EXPECT_EQ(calendar->FirstDay(), 6);
}

// The month menu, the header and the day names show the names on their own ("март", "Mo"), not as they
// stand inside a date ("марта", "Mo.").
TEST(CalendarNames, MonthsAndDaysStandAlone) {
  test::DateSettingsScope dates{EncodeDate(2026, 3, 10) + 0.4};
  const struct {
    const char* Locale;
    QString March, Monday;
  } cases[] = {
      {"ru_RU", QString::fromUtf8("март"), QString::fromUtf8("пн")},
      {"de_DE", QString::fromUtf8("März"), QStringLiteral("Mo")},
      {"en_GB", QStringLiteral("March"), QStringLiteral("Mon")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Locale);
    // The settings are changed before the calendar is constructed, so its month menu is built from
    // this locale's names.
    SetFormatSettings(TFormatSettings::FromLocale(QLocale(QString::fromLatin1(c.Locale))));
    TRzCalendar calendar;
    ASSERT_EQ(calendar.MonthPopupMenu()->actions().size(), 12);
    // Actions count from 0, so March is at index 2, while Monday is at index 1 of the short day
    // names.
    EXPECT_EQ(calendar.MonthPopupMenu()->actions()[2]->text(), c.March);
    EXPECT_EQ(FormatDateTime(QStringLiteral("mmmm yyyy"), EncodeDate(2026, 3, 1)), c.March + QStringLiteral(" 2026"));
    EXPECT_EQ(FormatSettings().ShortDayNames[1], c.Monday);
  }
}

TEST_F(CalendarFixture, LimitsRefuseDatesAndMoveTheSelection) {
  // A date equal to the maximum is allowed. From there a key is ignored silently, whereas SetDate
  // in code raises an error that names the limit.
  calendar->SetDate(EncodeDate(2026, 3, 15));
  calendar->SetMaxDate(EncodeDate(2026, 3, 15));
  calendar->setFocus();
  QTest::keyClick(calendar, Qt::Key_Right);
  EXPECT_EQ(calendar->Date(), EncodeDate(2026, 3, 15)) << "keys ignore dates beyond the limit";
  try {
    calendar->SetDate(EncodeDate(2026, 3, 16));
    ADD_FAILURE() << "no error";
  } catch (const ERzCalendarError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Date exceeds maximum of 15/03/2026"));
  }
  // A minimum above the maximum of 15 March is refused outright. The minimum of 12 March set next
  // is accepted, so the failed call has not replaced the limits.
  EXPECT_THROW(calendar->SetMinDate(EncodeDate(2026, 4, 1)), ERzCalendarError);
  calendar->SetMinDate(EncodeDate(2026, 3, 12));
  try {
    calendar->SetDate(EncodeDate(2026, 3, 11));
    ADD_FAILURE() << "no error";
  } catch (const ERzCalendarError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Date is less than minimum of 12/03/2026"));
  }
  // Three presses go from 15 to 12 March, and the fourth would pass the minimum and is ignored.
  QTest::keyClick(calendar, Qt::Key_Left);
  QTest::keyClick(calendar, Qt::Key_Left);
  QTest::keyClick(calendar, Qt::Key_Left);
  QTest::keyClick(calendar, Qt::Key_Left);
  EXPECT_EQ(calendar->Date(), EncodeDate(2026, 3, 12));

  TRzCalendar other;
  other.SetDate(EncodeDate(2026, 3, 2));
  other.SetMinDate(EncodeDate(2026, 3, 20));
  EXPECT_EQ(other.Date(), EncodeDate(2026, 3, 20)) << "a date below a new minimum moves up to it";
}

// A change handler that raises while a limit, the first weekday, Clear or Today moves the date leaves the
// calendar whole: the limits stay in force for the keys afterwards, and a new limit is kept.
TEST_F(CalendarFixture, AChangeHandlerThatRaisesLeavesTheLimitsInForce) {
  const struct {
    const char* Name;
    std::function<void(TRzCalendar&)> Run;
    // The limits expected once the handler has raised; a Min of 0 means that no minimum is set.
    TDateTime Min, Max;
  } cases[] = {
      {"minimum", [](TRzCalendar& c) { c.SetMinDate(EncodeDate(2026, 3, 14)); }, EncodeDate(2026, 3, 14),
       EncodeDate(2026, 3, 20)},
      {"maximum", [](TRzCalendar& c) { c.SetMaxDate(EncodeDate(2026, 3, 11)); }, 0, EncodeDate(2026, 3, 11)},
      {"first weekday", [](TRzCalendar& c) { c.SetFirstDayOfWeek(fdowSunday); }, 0, EncodeDate(2026, 3, 20)},
      {"clear", [](TRzCalendar& c) { c.Clear(); }, 0, EncodeDate(2026, 3, 20)},
      {"today", [](TRzCalendar& c) { c.Today(); }, 0, EncodeDate(2026, 3, 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRzCalendar cal(&window);
    cal.show();
    cal.SetMaxDate(EncodeDate(2026, 3, 20));
    // From 12 March each limit case has to move the date, up to the new minimum of 14 or down to
    // the new maximum of 11, so the handler is reached.
    cal.SetDate(EncodeDate(2026, 3, 12));
    bool raise = true;
    // Installed only after the setup calls, which would otherwise raise too. The flag is captured
    // by reference, so clearing it below lets the later date changes through.
    cal.OnChange = [&](QObject*) {
      if (raise) throw Exception(QStringLiteral("handler failed"));
    };
    EXPECT_THROW(c.Run(cal), Exception);
    raise = false;
    EXPECT_EQ(cal.MinDate(), c.Min);
    EXPECT_EQ(cal.MaxDate(), c.Max);
    // Stands on the maximum itself, so that one more step is enough to show whether the limit
    // still holds.
    cal.SetDate(c.Max);
    cal.setFocus();
    QTest::keyClick(&cal, Qt::Key_Right);
    EXPECT_EQ(cal.Date(), c.Max) << "a key beyond the maximum";
    if (c.Min != 0) {
      cal.SetDate(c.Min);
      QTest::keyClick(&cal, Qt::Key_Left);
      EXPECT_EQ(cal.Date(), c.Min) << "a key below the minimum";
    }
  }
}

// A calendar dropped down leaves the focus where it was when it is clicked; on its own it takes it.
TEST_F(CalendarFixture, AClickTakesTheFocusUnlessTheCalendarIsAPopup) {
  auto* edit = new QLineEdit(&window);
  edit->move(200, 10);
  edit->show();
  calendar->SetDate(EncodeDate(2026, 3, 10));
  for (const bool popup : {true, false}) {
    SCOPED_TRACE(popup ? "popup" : "alone");
    calendar->SetIsPopup(popup);
    edit->setFocus();
    int changes = 0;
    calendar->OnChange = [&](QObject*) { ++changes; };
    // Each pass clicks a different day, so the second click also picks a new date and counts as
    // one change.
    QTest::mouseClick(calendar, Qt::LeftButton, {}, CellOf(popup ? EncodeDate(2026, 3, 18) : EncodeDate(2026, 3, 19)));
    EXPECT_EQ(changes, 1) << "the day is picked";
    EXPECT_EQ(edit->hasFocus(), popup);
    EXPECT_EQ(calendar->hasFocus(), !popup);
  }
}

TEST_F(CalendarFixture, KeysMoveTheSelection) {
  calendar->SetDate(EncodeDate(2026, 3, 18));
  calendar->setFocus();
  // Each case starts from the date the previous one left, so their order matters: 18, 19, 26, 19,
  // 18, then 31 March. Page Down from there gives 30 April, because the day is cut to the length
  // of the new month.
  const struct {
    Qt::Key Key;
    TDateTime Expected;
  } cases[] = {
      {Qt::Key_Right, EncodeDate(2026, 3, 19)}, {Qt::Key_Down, EncodeDate(2026, 3, 26)},
      {Qt::Key_Up, EncodeDate(2026, 3, 19)},    {Qt::Key_Left, EncodeDate(2026, 3, 18)},
      {Qt::Key_End, EncodeDate(2026, 3, 31)},   {Qt::Key_PageDown, EncodeDate(2026, 4, 30)},
      {Qt::Key_Home, EncodeDate(2026, 4, 1)},   {Qt::Key_PageUp, EncodeDate(2026, 3, 1)},
  };
  for (const auto& c : cases) {
    QTest::keyClick(calendar, c.Key);
    EXPECT_EQ(calendar->Date(), c.Expected) << c.Key;
  }
  // The view date is the first of the shown month, whatever day is selected.
  EXPECT_EQ(calendar->ViewDate(), EncodeDate(2026, 3, 1));
}

// A key that would step past 31/12/9999 or before 01/01/0001 leaves the date: no such date can be shown or read
// back (a step there once selected the year 10000).
TEST_F(CalendarFixture, KeysStopAtTheFirstAndLastDates) {
  int changes = 0;
  calendar->OnChange = [&](QObject*) { ++changes; };
  // Each start is less than one step from the end: a week after 28 December 9999 or a month after
  // 15 December would fall in the year 10000, and the same holds downwards from January of year 1.
  const struct {
    TDateTime From;
    Qt::Key Key;
  } cases[] = {
      {EncodeDate(9999, 12, 31), Qt::Key_Right},   {EncodeDate(9999, 12, 28), Qt::Key_Down},
      {EncodeDate(9999, 12, 15), Qt::Key_PageDown}, {EncodeDate(1, 1, 1), Qt::Key_Left},
      {EncodeDate(1, 1, 5), Qt::Key_Up},            {EncodeDate(1, 1, 15), Qt::Key_PageUp},
  };
  calendar->setFocus();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    calendar->SetDate(c.From);
    // Setting the start date may itself report a change, so counting begins after it.
    changes = 0;
    QTest::keyClick(calendar, c.Key);
    EXPECT_EQ(calendar->Date(), c.From);
    EXPECT_EQ(changes, 0);
  }
}

TEST_F(CalendarFixture, AHeldArrowStepsFasterTheLongerItIsHeld) {
  int steps = 0;
  calendar->OnViewDateChange = [&](QObject*, TDateTime) { ++steps; };
  QTest::mousePress(calendar, Qt::LeftButton, {}, Centre(calendar->AreaRect(caRightArrow)));
  EXPECT_EQ(steps, 1) << "one step at once";
  // The press steps once, then holding repeats every 250 ms up to 1000 ms, every 100 ms up to
  // 10000 ms and every 50 ms after that. So there are 5 steps at 1000 ms, 5 + 90 = 95 at 10000 ms
  // and 97 at 10100 ms. The entries at 200, 950 and 1050 ms check that no step comes early.
  const struct {
    int At, Steps;
  } schedule[] = {{200, 1}, {250, 2}, {500, 3}, {750, 4}, {950, 4}, {1000, 5}, {1050, 5},
                  {1100, 6}, {9900, 94}, {10000, 95}, {10050, 96}, {10100, 97}};
  int now = 0;
  for (const auto& s : schedule) {
    // Advance takes a distance while the table holds times since the press, hence the difference.
    TTimer::Advance(s.At - now);
    now = s.At;
    EXPECT_EQ(steps, s.Steps) << "after " << s.At << " ms";
  }
  QTest::mouseRelease(calendar, Qt::LeftButton, {}, Centre(calendar->AreaRect(caRightArrow)));
  // Another second after the release must add nothing. The 97 steps are 8 years and 1 month, which
  // brings the view from March 2026 to April 2034.
  TTimer::Advance(1000);
  EXPECT_EQ(steps, 97);
  EXPECT_EQ(calendar->ViewDate(), IncMonth(EncodeDate(2026, 3, 1), 97));
}

TEST_F(CalendarFixture, ClearAndTodayButtons) {
  calendar->SetDate(EncodeDate(2025, 11, 5));
  QTest::mouseClick(calendar, Qt::LeftButton, {}, Centre(calendar->AreaRect(caClearButton)));
  EXPECT_TRUE(calendar->ClearClicked());
  // A cleared calendar has the date 0, and its view goes back from November 2025 to the current
  // month.
  EXPECT_EQ(calendar->Date(), 0);
  EXPECT_EQ(calendar->ViewDate(), EncodeDate(2026, 3, 1));
  int clicks = 0;
  calendar->OnClick = [&](QObject*) { ++clicks; };
  calendar->SetDate(EncodeDate(2025, 11, 5));
  QTest::mouseClick(calendar, Qt::LeftButton, {}, Centre(calendar->AreaRect(caTodayButton)));
  EXPECT_EQ(calendar->Date(), EncodeDate(2026, 3, 10));
  EXPECT_EQ(clicks, 1);
  bool allow = false;
  // The handler's second argument decides whether the clear goes ahead; with false the date stays.
  calendar->OnClear = [&](QObject*, bool& a) { a = allow; };
  calendar->Clear();
  EXPECT_EQ(calendar->Date(), EncodeDate(2026, 3, 10)) << "OnClear refused";
  calendar->OnClear = nullptr;
  calendar->SetCaptionClearBtn(QStringLiteral("C&lear"));
  calendar->setFocus();
  // With the focus on the calendar the bare letter is enough, without Alt.
  QTest::keyClick(calendar, Qt::Key_L);
  EXPECT_EQ(calendar->Date(), 0) << "the caption's accelerator clears";
}

// The buttons' accelerators work as a button's do in a window: Alt with the letter from any control
// of the window, not only while the calendar has the focus; a disabled calendar ignores them.
TEST_F(CalendarFixture, ButtonAcceleratorsWorkFromAnywhereInTheWindow) {
  auto* edit = new QLineEdit(&window);
  edit->setGeometry(200, 10, 60, 20);
  edit->show();
  calendar->SetCaptionTodayBtn(QStringLiteral("&Today"));
  calendar->SetCaptionClearBtn(QStringLiteral("C&lear"));
  struct Case {
    const char* Name;
    Qt::Key Key;
    bool Enabled;
    TDateTime Expected;
  };
  const TDateTime start = EncodeDate(2025, 11, 5);
  for (const Case& c : {Case{"Alt+T", Qt::Key_T, true, EncodeDate(2026, 3, 10)}, Case{"Alt+L", Qt::Key_L, true, 0},
                        Case{"Alt+T disabled", Qt::Key_T, false, start}, Case{"Alt+L disabled", Qt::Key_L, false, start}}) {
    // Every case starts from a date that neither button would produce, so an ignored key shows as
    // the unchanged start date.
    calendar->SetDate(start);
    calendar->setEnabled(c.Enabled);
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    // The key goes to the edit, not to the calendar, so only a window-wide accelerator can reach
    // the button.
    QTest::keyClick(edit, c.Key, Qt::AltModifier);
    EXPECT_EQ(calendar->Date(), c.Expected) << c.Name;
    edit->clear();
  }
}

TEST_F(CalendarFixture, ClickingDays) {
  calendar->SetDate(EncodeDate(2026, 3, 10));
  const TDateTime greyed = EncodeDate(2026, 4, 2);  // shown in the last row of March
  QTest::mouseClick(calendar, Qt::LeftButton, {}, CellOf(greyed));
  EXPECT_EQ(calendar->Date(), greyed);
  EXPECT_EQ(calendar->ViewDate(), EncodeDate(2026, 4, 1)) << "the view follows a day of another month";

  // Without fill days the cells of other months no longer answer HitTest. 30 April is still found,
  // which shows that the search works; 5 May would be at index 36, inside the 42 cells, and yet is
  // not.
  calendar->SetElements(ceDefaultElements & ~CalendarElement(ceFillDays));
  EXPECT_NE(CellOf(EncodeDate(2026, 4, 30)), QPoint(-1, -1));
  EXPECT_EQ(CellOf(EncodeDate(2026, 5, 5)), QPoint(-1, -1)) << "days of other months cannot be picked";

  calendar->SetMaxDate(EncodeDate(2026, 4, 20));
  int changes = 0;
  calendar->OnChange = [&](QObject*) { ++changes; };
  // 25 April is in the shown month but past the maximum, so the click neither selects it nor
  // reports a change.
  QTest::mouseClick(calendar, Qt::LeftButton, {}, CellOf(EncodeDate(2026, 4, 25)));
  EXPECT_EQ(calendar->Date(), greyed);
  EXPECT_EQ(changes, 0);
}

TEST_F(CalendarFixture, YearSpinnerMovesTheViewWithinTheLimits) {
  calendar->SetMaxDate(EncodeDate(2027, 6, 15));
  // The spinner opens on a click to the right of the middle of the year area, hence the 30 pixels.
  QTest::mouseClick(calendar, Qt::LeftButton, {}, Centre(calendar->AreaRect(caYear)) + QPoint(30, 0));
  ASSERT_TRUE(calendar->YearSpinnerVisible());
  TRzYearSpinner* spinner = calendar->YearSpinner();
  EXPECT_EQ(spinner->Value(), 2026);
  EXPECT_EQ(spinner->Max(), 2027);
  // A step changes the year and keeps the month: March 2026 becomes March 2027, which is still
  // before the maximum in June.
  spinner->StepUp(1);
  EXPECT_EQ(calendar->ViewDate(), EncodeDate(2027, 3, 1));
  calendar->SetViewDate(EncodeDate(2027, 1, 1));
  spinner->SetValue(2026);
  spinner->StepUp(1);
  EXPECT_EQ(calendar->ViewDate(), EncodeDate(2027, 6, 1)) << "not past the maximum's month";
  QTest::keyClick(spinner, Qt::Key_Escape);
  EXPECT_FALSE(calendar->YearSpinnerVisible());
}

TEST_F(CalendarFixture, TodayFollowsTheClockAndBoldDaysAreAsked) {
  std::vector<int> askedMonths;
  calendar->OnGetBoldDays = [&](QObject*, uint16_t, uint16_t month, uint32_t& mask) {
    askedMonths.push_back(month);
    // Day d sets bit d - 1, so days 1 and 31 give 0x1 + 0x40000000. Numbers outside 1 to 31 are
    // dropped: of 0, 32 and 2 only bit 1 remains, which is 2.
    mask = DaysToBitmask({1, 31});
  };
  calendar->SetElements(ceAllElements);
  calendar->resize(calendar->CanAutoSize());
  test::SavePicture(*calendar, QStringLiteral("calendar.png"));
  // The shown month is asked for first, then the ones before and after it, whose days fill the
  // rest of the grid.
  EXPECT_EQ(askedMonths, (std::vector<int>{3, 2, 4}));
  EXPECT_EQ(DaysToBitmask({1, 31}), 0x40000001u);
  EXPECT_EQ(DaysToBitmask({0, 32, 2}), 2u);

  const QImage before = test::Render(*calendar);
  // The clock passes midnight with no call to the calendar, which has to notice by its own timer
  // within the second that follows.
  dates.Set(EncodeDate(2026, 3, 11) + 0.1);
  TTimer::Advance(1000);
  EXPECT_NE(test::Render(*calendar), before) << "the today outline moved on";
}

}  // namespace

namespace {

// Day numbers stand apart: in every row the ink of one cell's number ends at least 2 pixels before the
// next cell's number begins, also for two-digit days after a one-digit one ("9 10 11").
// Right-to-left reverses the reading of the calendar's controls: Clear stands left of Today, and the
// left arrow goes forward a month; each button keeps the width of its own caption.
TEST_F(CalendarFixture, RightToLeftSwapsTheButtonsAndReversesTheArrows) {
  // A longer caption makes the two buttons differ in width, so a swap that exchanged places but
  // kept the old widths would be caught.
  calendar->SetCaptionTodayBtn(QStringLiteral("Today's date"));
  calendar->SetDate(EncodeDate(2026, 3, 10));
  calendar->resize(calendar->CanAutoSize());
  // Reports the direction the view moved, as 1, -1 or 0. Press and release follow at once, so only
  // the immediate step happens and no repeat.
  const auto arrowSteps = [this](TRzCalendarArea arrow) {
    const TDateTime before = calendar->ViewDate();
    QTest::mousePress(calendar, Qt::LeftButton, {}, Centre(calendar->AreaRect(arrow)));
    QTest::mouseRelease(calendar, Qt::LeftButton, {}, Centre(calendar->AreaRect(arrow)));
    const TDateTime after = calendar->ViewDate();
    return after > before ? 1 : after < before ? -1 : 0;
  };
  const struct {
    Qt::LayoutDirection Direction;
    const char* Picture;
    bool TodayFirst;
    int LeftArrow;
  } cases[] = {{Qt::LeftToRight, "calendar_left_to_right.png", true, -1},
               {Qt::RightToLeft, "calendar_right_to_left.png", false, 1}};
  const TRect ltrToday = calendar->AreaRect(caTodayButton), ltrClear = calendar->AreaRect(caClearButton);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Picture);
    calendar->setLayoutDirection(c.Direction);
    const TRect today = calendar->AreaRect(caTodayButton), clear = calendar->AreaRect(caClearButton);
    EXPECT_EQ(today.Left < clear.Left, c.TodayFirst);
    EXPECT_EQ(today.Width(), ltrToday.Width());
    EXPECT_EQ(clear.Width(), ltrClear.Width());
    EXPECT_EQ(today.Top, clear.Top);
    // The two arrows undo each other, so the view is back in March before the picture is saved.
    EXPECT_EQ(arrowSteps(caLeftArrow), c.LeftArrow);
    EXPECT_EQ(arrowSteps(caRightArrow), -c.LeftArrow);
    test::SavePicture(*calendar, QString::fromLatin1(c.Picture));
    // The click lands on the button that stands there.
    calendar->SetDate(EncodeDate(2026, 1, 20));
    // The date was moved to January so that a click on Today has something to change.
    QTest::mouseClick(calendar, Qt::LeftButton, {}, Centre(today));
    EXPECT_EQ(calendar->Date(), EncodeDate(2026, 3, 10));
    QTest::mouseClick(calendar, Qt::LeftButton, {}, Centre(clear));
    EXPECT_EQ(calendar->Date(), 0);
    // Ends the pass on a real date again, so the next direction starts from March and not from a
    // cleared calendar.
    calendar->SetDate(EncodeDate(2026, 3, 10));
  }
}

// The locale's first weekday is read again when the calendar is shown; the grid follows it, so each
// column holds the weekday its heading names.
TEST(Calendar, ShowingAfterTheLocalesFirstWeekdayChangedRebuildsTheGrid) {
  test::DateSettingsScope dates{EncodeDate(2026, 3, 10) + 0.4};
  test::FocusWindow window;
  auto* calendar = new TRzCalendar(&window);
  calendar->move(10, 10);
  calendar->SetDate(EncodeDate(2026, 3, 10));
  ASSERT_EQ(calendar->FirstDay(), 0);
  // DayOfWeek counts from Sunday as 1, unlike FirstDay, which counts from Monday as 0. The same
  // weekday therefore appears as 2 here and 0 there.
  EXPECT_EQ(DayOfWeek(calendar->FirstDateInGrid()), 2) << "a Monday";
  int changes = 0;
  calendar->OnChange = [&](QObject*) { ++changes; };
  TFormatSettings fs = FormatSettings();
  // Only the settings change here; the calendar picks them up in the show that follows. With a
  // Sunday start, 1 March 2026 falls on the first weekday, so a full week goes before it and the
  // grid begins on 22 February.
  fs.FirstDayOfWeek = 6;
  SetFormatSettings(fs);
  calendar->show();
  EXPECT_EQ(calendar->FirstDay(), 6);
  EXPECT_EQ(DayOfWeek(calendar->FirstDateInGrid()), 1) << "a Sunday under the heading Sun";
  EXPECT_EQ(calendar->FirstDateInGrid(), EncodeDate(2026, 2, 22));
  EXPECT_EQ(calendar->Date(), EncodeDate(2026, 3, 10));
  EXPECT_EQ(changes, 0) << "showing changes no date";
  test::SavePicture(*calendar, QStringLiteral("calendar_first_weekday_sunday.png"));
}

TEST_F(CalendarFixture, DayNumbersStandAtLeastTwoPixelsApart) {
  {
    calendar->SetElements(ceAllElements);
    calendar->SetDate(EncodeDate(2026, 12, 1));  // selected in the first row; today (March) not shown
    calendar->resize(calendar->CanAutoSize());
    const QImage image = test::Render(*calendar);
    const TRect days = calendar->AreaRect(caDays);
    const int cw = days.Width() / 7, ch = days.Height() / 6;
    ASSERT_GT(cw, 0);
    // The first row is left out because the selection is drawn there. The second row holds 7 to 13
    // December and so includes the step from one digit to two.
    for (int row = 1; row < 6; ++row) {
      int previousRight = -1;
      for (int col = 0; col < 7; ++col) {
        int left = -1, right = -1;
        // A pixel with a grey value below 200 counts as ink. The scan runs from left to right, so
        // the first dark column sets left and the last one sets right; the bottom pixel line of
        // the cell is left out.
        for (int x = days.Left + col * cw; x < days.Left + (col + 1) * cw; ++x)
          for (int y = days.Top + row * ch; y < days.Top + (row + 1) * ch - 1; ++y)
            if (qGray(image.pixel(x, y)) < 200) {
              if (left < 0) left = x;
              right = x;
            }
        // A cell without ink would leave left at -1 and make the gap meaningless, so it ends the
        // test.
        ASSERT_GE(left, 0) << "row " << row << " column " << col << " shows no number";
        if (previousRight >= 0) {
          // Counts the empty columns between two numbers: ink ending at 20 and starting again at
          // 23 leaves 21 and 22, which is 23 - 20 - 1 = 2.
          EXPECT_GE(left - previousRight - 1, 2) << "row " << row << " column " << col;
        }
        previousRight = right;
      }
    }
  }
  test::SavePicture(*calendar, QStringLiteral("calendar_december.png"));
}

}  // namespace

namespace {

// While the year spinner is shown, a press on the calendar only hides it, though the press gives the
// calendar the focus (and so hides the spinner) before the calendar sees it; Tab stays in the spinner.
TEST_F(CalendarFixture, APressWhileTheYearSpinnerIsShownOnlyHidesIt) {
  calendar->SetDate(EncodeDate(2026, 3, 10));
  QTest::mouseClick(calendar, Qt::LeftButton, {}, Centre(calendar->AreaRect(caYear)) + QPoint(30, 0));
  ASSERT_TRUE(calendar->YearSpinnerVisible());
  TRzYearSpinner* spinner = calendar->YearSpinner();
  // The spinner has to hold the focus first, because losing it to the press is the case under
  // test.
  ASSERT_TRUE(spinner->hasFocus());
  QTest::keyClick(spinner, Qt::Key_Tab);
  EXPECT_TRUE(spinner->hasFocus()) << "Tab is swallowed";
  EXPECT_TRUE(calendar->YearSpinnerVisible());
  int clicks = 0;
  calendar->OnClick = [&](QObject*) { ++clicks; };
  QTest::mouseClick(calendar, Qt::LeftButton, {}, CellOf(EncodeDate(2026, 3, 20)));
  EXPECT_FALSE(calendar->YearSpinnerVisible());
  EXPECT_EQ(calendar->Date(), EncodeDate(2026, 3, 10)) << "no day is picked";
  EXPECT_EQ(clicks, 0);
  // The same point is clicked again, so the only difference from the ignored press is that the
  // spinner is gone.
  QTest::mouseClick(calendar, Qt::LeftButton, {}, CellOf(EncodeDate(2026, 3, 20)));
  EXPECT_EQ(calendar->Date(), EncodeDate(2026, 3, 20)) << "the next press picks";
}

// The second press of a quick double click is a press: two quick clicks on an arrow move two months.
TEST_F(CalendarFixture, TheSecondPressOfADoubleClickStepsToo) {
  calendar->SetDate(EncodeDate(2026, 3, 10));
  const QPoint arrow = Centre(calendar->AreaRect(caRightArrow));
  QTest::mouseClick(calendar, Qt::LeftButton, {}, arrow);
  QTest::mouseDClick(calendar, Qt::LeftButton, {}, arrow);
  // March plus one step for the click and one for the double-click press is May.
  EXPECT_EQ(calendar->ViewDate(), EncodeDate(2026, 5, 1));
}

// Enter goes to the window's default button first; only without one does it click the calendar.
TEST_F(CalendarFixture, EnterPressesTheDefaultButtonBeforeClickingTheCalendar) {
  int clicks = 0, pressed = 0;
  calendar->OnClick = [&](QObject*) { ++clicks; };
  calendar->setFocus();
  // Runs before any button exists; the default button is added afterwards, so one calendar shows
  // both outcomes.
  QTest::keyClick(calendar, Qt::Key_Return);
  EXPECT_EQ(clicks, 1) << "no default button: the calendar's click";
  auto* ok = new TRzButton(&window);
  ok->OnClick = [&](QObject*) { ++pressed; };
  ok->show();
  ok->SetDefault(true);
  calendar->setFocus();
  QTest::keyClick(calendar, Qt::Key_Return);
  EXPECT_EQ(pressed, 1);
  // Still 1 from the first Enter: the default button takes the key and the calendar does not click
  // as well.
  EXPECT_EQ(clicks, 1);
}

}  // namespace

namespace {

// The arrows and page keys step the focused year spinner only: the calendar beneath keeps its date.
TEST_F(CalendarFixture, KeysOnTheYearSpinnerLeaveTheDateAlone) {
  calendar->SetDate(EncodeDate(2026, 3, 10));
  QTest::mouseClick(calendar, Qt::LeftButton, {}, Centre(calendar->AreaRect(caYear)) + QPoint(30, 0));
  ASSERT_TRUE(calendar->YearSpinnerVisible());
  TRzYearSpinner* spinner = calendar->YearSpinner();
  ASSERT_TRUE(spinner->hasFocus());
  // The years run on from case to case. Up and Right add one and Down and Left take one off, while
  // the page keys move ten years, with Page Down going back: 2026 to 2016.
  const struct {
    Qt::Key Key;
    int Year;
  } cases[] = {{Qt::Key_Up, 2027}, {Qt::Key_Left, 2026}, {Qt::Key_Down, 2025}, {Qt::Key_Right, 2026},
               {Qt::Key_PageDown, 2016}, {Qt::Key_PageUp, 2026}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    QTest::keyClick(spinner, c.Key);
    EXPECT_EQ(spinner->Value(), c.Year);
    EXPECT_EQ(calendar->ViewDate(), EncodeDate(c.Year, 3, 1));
    EXPECT_EQ(calendar->Date(), EncodeDate(2026, 3, 10));
  }
  EXPECT_TRUE(calendar->YearSpinnerVisible());
  test::SavePicture(*calendar, QStringLiteral("calendar-year-spinner.png"));
}

// Escape while the year spinner's plus button is held hides the spinner, and the years stop there.
TEST_F(CalendarFixture, HidingTheYearSpinnerWhileHeldStopsTheYears) {
  QTest::mouseClick(calendar, Qt::LeftButton, {}, Centre(calendar->AreaRect(caYear)) + QPoint(30, 0));
  ASSERT_TRUE(calendar->YearSpinnerVisible());
  TRzYearSpinner* spinner = calendar->YearSpinner();
  // Three pixels in from the right edge at half height, which is on the plus button.
  const QPoint plus(spinner->width() - 3, spinner->height() / 2);
  QTest::mousePress(spinner, Qt::LeftButton, {}, plus);
  // Holding for 400 ms gives exactly one year. The button is never released, so after Escape only
  // the hiding can keep the next 1000 ms from adding more.
  TTimer::Advance(400);
  EXPECT_EQ(calendar->ViewDate(), EncodeDate(2027, 3, 1));
  QTest::keyClick(spinner, Qt::Key_Escape);
  EXPECT_FALSE(calendar->YearSpinnerVisible());
  TTimer::Advance(1000);
  EXPECT_EQ(calendar->ViewDate(), EncodeDate(2027, 3, 1));
}

}  // namespace
