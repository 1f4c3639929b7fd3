/*
 * Drives a clock-face time picker through mouse and key events and checks the time it then shows.
 * A fixture builds a fresh picker in a focusable window for each test and turns an hour or minute
 * into a pixel on the face, so the tests can aim at clock positions instead of coordinates. The
 * points go either straight to the picker's hit-testing or into simulated clicks and drags.
 * Results are read back as hh:nn:ss text, with callbacks counting the set and confirm events.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <numbers>

#include "../base/focuswindow.h"
#include "../base/widgetimage.h"
#include "controls/composite/timepicker.h"
#include "controls/widgets/button.h"
#include "datesettings.h"

using namespace tavrino;
using namespace tavrino::rz;

namespace {

constexpr double kPi = std::numbers::pi;

QPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

struct TimePickerFixture : ::testing::Test {
  // Declared ahead of the window and picker, so the settings are in place before either is built
  // and outlast both. The 0.4 is a fraction of a day: 0.4 * 24 = 9.6 hours, or 09:36.
  test::DateSettingsScope dates{EncodeDate(2026, 3, 10) + 0.4};
  test::FocusWindow window;
  TRzTimePicker* picker = new TRzTimePicker(&window);
  TimePickerFixture() {
    picker->move(10, 10);
    picker->show();
    // The points below are worked out from the picker's centre and radius, so the layout is
    // calculated before a test asks for them.
    picker->CalcLayout();
  }
  // Angle 0 points at 3 o'clock, hence the quarter turn taken off: hour 3 gives 3 * pi / 6 - pi /
  // 2 = 0, and hour 12 comes out straight up.
  QPoint HourPoint(int hour) const { return picker->PointAt(hour * kPi / 6 - kPi / 2, 0.75 * picker->Radius()); }
  QPoint MinutePoint(int minute) const {
    return picker->PointAt(minute * kPi / 30 - kPi / 2, 0.75 * picker->Radius());
  }
  QString Shown() const { return FormatDateTime(QStringLiteral("hh:nn:ss"), picker->Time()); }
};

TEST_F(TimePickerFixture, PointsOnTheFaceGiveHoursAndMinutes) {
  const QPoint c = picker->ClockCenter();
  const int r = picker->Radius();
  EXPECT_EQ(picker->HourAt(c + QPoint(r / 2, 0)), 3) << "exactly at 3 o'clock";
  // Three pixels from the centre is enough, since the direction decides the hour and not the
  // distance.
  EXPECT_EQ(picker->HourAt(c + QPoint(0, 3)), 6) << "just below the centre";
  // The centre has no direction; it counts as 12.
  EXPECT_EQ(picker->HourAt(c), 12);
  EXPECT_EQ(picker->MinuteAt(c + QPoint(0, -r / 2), false), 0);
  for (int h = 1; h <= 12; ++h) EXPECT_EQ(picker->HourAt(HourPoint(h)), h);
  // Each hour owns 15 degrees on either side of its position, one o'clock too.
  for (int h = 1; h <= 12; ++h)
    for (const double off : {-0.2, 0.2}) {
      // 0.2 of an hour is 6 degrees. The ends of the range matter most: 0.8 must still read as 1,
      // and 12.2 as 12, not 0.
      const QPoint p = picker->PointAt((h + off) * kPi / 6 - kPi / 2, 0.75 * picker->Radius());
      EXPECT_EQ(picker->HourAt(p), h) << h << (off < 0 ? " just before" : " just after");
    }
  for (int m = 0; m < 60; ++m) EXPECT_EQ(picker->MinuteAt(MinutePoint(m), false), m);
  const struct {
    int Minute, Step, Snapped;
  } snaps[] = {{17, 5, 15}, {58, 5, 0}, {13, 5, 15}, {7, 15, 0}, {8, 15, 15}, {52, 15, 45}};
  for (const auto& s : snaps) {
    picker->SetRestrictMinutesBy(s.Step);
    EXPECT_EQ(picker->MinuteAt(MinutePoint(s.Minute), true), s.Snapped) << s.Minute << " by " << s.Step;
  }
}

TEST_F(TimePickerFixture, ClicksSetTheTime) {
  int setTimes = 0;
  picker->OnSetTime = [&](QObject*) { ++setTimes; };
  // The picker starts at midnight, so choosing PM adds twelve hours and gives noon.
  QTest::mouseClick(picker, Qt::LeftButton, {}, Centre(picker->PMRect()));
  EXPECT_EQ(Shown(), QStringLiteral("12:00:00"));
  QTest::mouseClick(picker, Qt::LeftButton, {}, HourPoint(3));
  EXPECT_EQ(Shown(), QStringLiteral("15:00:00"));
  QTest::mouseClick(picker, Qt::LeftButton, {}, Centre(picker->AMRect()));
  EXPECT_EQ(Shown(), QStringLiteral("03:00:00"));
  // Ctrl turns on the five-minute snapping, so 17 becomes 15; the same click without it, below,
  // keeps 17.
  QTest::mouseClick(picker, Qt::RightButton, Qt::ControlModifier, MinutePoint(17));
  EXPECT_EQ(Shown(), QStringLiteral("03:15:00"));
  QTest::mouseClick(picker, Qt::RightButton, {}, MinutePoint(17));
  EXPECT_EQ(Shown(), QStringLiteral("03:17:00"));
  QTest::mouseClick(picker, Qt::LeftButton, {}, HourPoint(12));
  EXPECT_EQ(Shown(), QStringLiteral("00:17:00")) << "12 in the morning half is midnight";
  // Six clicks were made, four of them on the clock face; the count matches those four.
  EXPECT_EQ(setTimes, 4);

  // Seconds and milliseconds are dropped when a time is assigned.
  picker->SetTime(EncodeTime(10, 30, 45, 500));
  EXPECT_EQ(Shown(), QStringLiteral("10:30:00"));
  EXPECT_FALSE(picker->TimeIsPM());
}

// A time picker dropped down leaves the focus where it was when it is clicked; on its own it takes it.
TEST_F(TimePickerFixture, AClickTakesTheFocusUnlessThePickerIsAPopup) {
  auto* edit = new QLineEdit(&window);
  edit->move(200, 10);
  edit->show();
  for (const bool popup : {true, false}) {
    SCOPED_TRACE(popup ? "popup" : "alone");
    picker->SetIsPopup(popup);
    edit->setFocus();
    // A different hour for each pass, so the second check cannot succeed on the time left by the
    // first.
    QTest::mouseClick(picker, Qt::LeftButton, {}, HourPoint(popup ? 4 : 5));
    EXPECT_EQ(Shown(), popup ? QStringLiteral("04:00:00") : QStringLiteral("05:00:00")) << "the hour is set";
    EXPECT_EQ(edit->hasFocus(), popup);
    EXPECT_EQ(picker->hasFocus(), !popup);
  }
}

TEST_F(TimePickerFixture, DraggingTheMinuteHandPastTheTopTurnsTheHour) {
  const struct {
    const char* Name;
    // Start is in minutes since midnight, 10 * 60 + 55 being 10:55; From and To are minute
    // positions on the face.
    int Start, From, To;
    const char* Expected;
  } drags[] = {
      {"clockwise past 12", 10 * 60 + 55, 55, 0, "11:00:00"},
      {"clockwise past 12 in one jump", 10 * 60 + 55, 55, 3, "11:03:00"},
      {"back from 2 to 58", 10 * 60 + 2, 2, 58, "09:58:00"},
      {"across the half hour at the bottom", 10 * 60 + 29, 29, 31, "10:31:00"},
      {"back past midnight", 2, 2, 58, "23:58:00"},
  };
  for (const auto& d : drags) {
    SCOPED_TRACE(d.Name);
    picker->SetTime(EncodeTime(d.Start / 60, d.Start % 60, 0, 0));
    QTest::mousePress(picker, Qt::RightButton, {}, MinutePoint(d.From));
    // A move changes no button, so the right one appears just among those held. A single event
    // carries the hand from From to To, with no positions in between to show which way it went.
    QMouseEvent move(QEvent::MouseMove, MinutePoint(d.To), picker->mapToGlobal(MinutePoint(d.To)), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(picker, &move);
    EXPECT_EQ(Shown(), QString::fromLatin1(d.Expected));
    // Releasing at the same point must not turn the hour a second time.
    QTest::mouseRelease(picker, Qt::RightButton, {}, MinutePoint(d.To));
    EXPECT_EQ(Shown(), QString::fromLatin1(d.Expected));
  }
}

TEST_F(TimePickerFixture, KeysStepAndEnterConfirms) {
  picker->SetTime(EncodeTime(23, 59, 0, 0));
  picker->setFocus();
  // One minute past 23:59 carries through the hour and the day to 00:00; Page Down then steps an
  // hour back across midnight.
  QTest::keyClick(picker, Qt::Key_Up);
  EXPECT_EQ(Shown(), QStringLiteral("00:00:00"));
  QTest::keyClick(picker, Qt::Key_PageDown);
  EXPECT_EQ(Shown(), QStringLiteral("23:00:00"));
  int sets = 0;
  picker->OnSetBtnClick = [&](QObject*) { ++sets; };
  QTest::keyClick(picker, Qt::Key_Return);
  EXPECT_EQ(sets, 0) << "Enter confirms only with the Set button shown";
  picker->SetShowSetButton(true);
  QTest::keyClick(picker, Qt::Key_Return);
  // Enter and a click on the Set button raise the same event, which makes two.
  QTest::mouseClick(picker, Qt::LeftButton, {}, Centre(picker->SetRect()));
  EXPECT_EQ(sets, 2);
  EXPECT_EQ(picker->HowToUseText(),
            QStringLiteral("Left-click to set Hour\nRight-click to set Minute\n    Ctrl key restricts to 5 minutes"));
  picker->SetTime(EncodeTime(14, 40, 0, 0));
  test::SavePicture(*picker, QStringLiteral("timepicker.png"));
}

// The AM, PM and Set accelerators work as a button's do in a window: Alt with the letter from any
// control of the window; a disabled picker ignores them.
TEST_F(TimePickerFixture, AcceleratorsWorkFromAnywhereInTheWindow) {
  auto* edit = new QLineEdit(&window);
  edit->setGeometry(200, 10, 60, 20);
  edit->show();
  picker->SetCaptionAM(QStringLiteral("&Morning"));
  picker->SetCaptionPM(QStringLiteral("&Evening"));
  picker->SetCaptionSet(QStringLiteral("&Keep"));
  picker->SetShowSetButton(true);
  int sets = 0;
  picker->OnSetBtnClick = [&](QObject*) { ++sets; };
  struct Case {
    const char* Name;
    Qt::Key Key;
    bool Enabled;
    QString Time;
    int Sets;
  };
  for (const Case& c : {Case{"Alt+E", Qt::Key_E, true, QStringLiteral("21:30:00"), 0},
                        Case{"Alt+M", Qt::Key_M, true, QStringLiteral("09:30:00"), 0},
                        Case{"Alt+K", Qt::Key_K, true, QStringLiteral("09:30:00"), 1},
                        Case{"Alt+E disabled", Qt::Key_E, false, QStringLiteral("09:30:00"), 0},
                        Case{"Alt+K disabled", Qt::Key_K, false, QStringLiteral("09:30:00"), 0}}) {
    // Starting again from 09:30 keeps the 21:30 left by Alt+E out of the next case.
    picker->SetTime(EncodeTime(9, 30, 0, 0));
    picker->setEnabled(c.Enabled);
    sets = 0;
    edit->setFocus();
    // The key is sent to the edit, so the picker has to react without having the focus itself.
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClick(edit, c.Key, Qt::AltModifier);
    EXPECT_EQ(Shown(), c.Time) << c.Name;
    EXPECT_EQ(sets, c.Sets) << c.Name;
  }
}

// Enter goes to the window's default button first, with or without the Set button shown.
TEST_F(TimePickerFixture, EnterPressesTheDefaultButtonFirst) {
  int sets = 0, pressed = 0;
  picker->OnSetBtnClick = [&](QObject*) { ++sets; };
  auto* ok = new TRzButton(&window);
  ok->OnClick = [&](QObject*) { ++pressed; };
  ok->show();
  ok->SetDefault(true);
  for (const bool set : {false, true}) {
    // Showing the Set button makes Enter confirm when there is no default button; here both passes
    // must press the default button and leave the picker's event unraised.
    picker->SetShowSetButton(set);
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Return);
  }
  EXPECT_EQ(pressed, 2);
  EXPECT_EQ(sets, 0);
}

TEST_F(TimePickerFixture, HowToUseHintShowsOverTheClockOnly) {
  QTest::mouseMove(picker, picker->ClockCenter());
  EXPECT_TRUE(picker->HintShowing());
  QTest::mouseMove(picker, Centre(picker->AMRect()));
  EXPECT_FALSE(picker->HintShowing());
  picker->SetShowHowToUseHint(false);
  QTest::mouseMove(picker, picker->ClockCenter());
  EXPECT_FALSE(picker->HintShowing());
  // A message of one's own replaces the built-in instructions, and can be read back even with the
  // hint turned off.
  picker->SetHowToUseMsg(QStringLiteral("Point at the hour"));
  EXPECT_EQ(picker->HowToUseText(), QStringLiteral("Point at the hour"));
}

}  // namespace
