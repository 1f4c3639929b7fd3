/*
 * Checks a spinner control, first through its setters and step methods, then through simulated
 * mouse, key and wheel input. The input tests share a fixture that places one spinner at value 50
 * in a window and puts the timers on a manual clock, so a held button repeats only when a test
 * advances the time. Several tests run a table of cases, and in the key and wheel tables each row
 * starts from the value the row before it left.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <climits>
#include <vector>

#include "../base/focuswindow.h"
#include "../base/widgetimage.h"
#include "controls/widgets/spinner.h"
#include "platform/base/timer.h"

using namespace tavrino;
using namespace tavrino::rz;

namespace {

TEST(Spinner, ShowsTheValueInHexadecimal) {
  TRzSpinner spinner;
  spinner.SetMin(-10);
  spinner.SetMax(1000);
  spinner.SetShowHexValue(true);
  spinner.SetValue(255);
  // Negative values show as their 32-bit two's complement pattern, so -1 becomes FFFFFFFF. The
  // minimum of -10 set above lets -1 through.
  EXPECT_EQ(spinner.ValueText(), QStringLiteral("$FF"));
  spinner.SetValue(-1);
  EXPECT_EQ(spinner.ValueText(), QStringLiteral("$FFFFFFFF"));
  spinner.SetHexValuePrefix(QStringLiteral("0x"));
  spinner.SetValue(10);
  EXPECT_EQ(spinner.ValueText(), QStringLiteral("0xA"));
}

TEST(Spinner, RangeRules) {
  TRzSpinner spinner;
  spinner.SetMax(0);
  spinner.SetValue(-40);
  EXPECT_EQ(spinner.Value(), -40) << "Min = Max leaves the value unbounded";
  spinner.SetCheckRange(true);
  EXPECT_EQ(spinner.Value(), 0) << "CheckRange holds it to the single allowed value";
  spinner.SetValue(7);
  EXPECT_EQ(spinner.Value(), 0);

  TRzSpinner other;
  other.SetValue(50);
  // A limit that crosses the other pushes it along, and the value follows: Max = -5 pulls Min down
  // to -5 and 50 becomes -5, then Min = 10 lifts Max and the value to 10.
  other.SetMax(-5);
  EXPECT_EQ(other.Min(), -5);
  EXPECT_EQ(other.Value(), -5);
  other.SetMin(10);
  EXPECT_EQ(other.Max(), 10);
  EXPECT_EQ(other.Value(), 10);

  int increments = 0;
  TRzSpinner top;
  top.SetValue(100);
  top.OnIncrement = [&](QObject*, int) { ++increments; };
  top.StepUp(1);
  EXPECT_EQ(top.Value(), 100);
  EXPECT_EQ(increments, 0) << "a step that changes nothing fires no OnIncrement";
}

// A step past the ends of the 32-bit range stops at the limit instead of wrapping round to the other
// end of the range.
TEST(Spinner, StepsStopAtTheEndsOfTheIntegerRange) {
  const struct {
    int Min, Max, Value, Step, Expected;
  } cases[] = {
      {0, INT_MAX, INT_MAX - 5, 10, INT_MAX},
      {INT_MIN, 0, INT_MIN + 5, -10, INT_MIN},
      {0, 0, INT_MAX, 1, INT_MAX},  // no range: as far as the integers go
      {0, 0, INT_MIN, -1, INT_MIN},
  };
  for (const auto& c : cases) {
    TRzSpinner spinner;
    spinner.SetMax(c.Max);
    spinner.SetMin(c.Min);
    // The value goes in after the limits, since the starting range would not hold one such as
    // INT_MAX - 5.
    spinner.SetValue(c.Value);
    // StepDown takes a positive amount, so a Step of -10 is passed as 10.
    if (c.Step > 0)
      spinner.StepUp(c.Step);
    else
      spinner.StepDown(-c.Step);
    EXPECT_EQ(spinner.Value(), c.Expected) << c.Value << " " << c.Step;
  }
}

TEST(Spinner, ChangingCanRefuse) {
  TRzSpinner spinner;
  int changes = 0;
  spinner.OnChange = [&](QObject*) { ++changes; };
  // The handler sees the proposed value before it is stored and answers through allow. Refusing 3
  // keeps 2 and leaves OnChange at one call.
  spinner.OnChanging = [](QObject*, int newValue, bool& allow) { allow = newValue != 3; };
  spinner.SetValue(2);
  spinner.SetValue(3);
  EXPECT_EQ(spinner.Value(), 2);
  EXPECT_EQ(changes, 1);
}

struct SpinnerInput : ::testing::Test {
  test::FocusWindow window;
  // The window owns the spinner as its Qt parent. It must be declared before this member, because
  // the initialiser uses it.
  TRzSpinner* spinner = new TRzSpinner(&window);
  int amounts = 0;
  SpinnerInput() {
    TTimer::UseManualClock(true);
    spinner->setGeometry(10, 10, 85, 21);
    spinner->SetValue(50);
    spinner->OnIncrement = [this](QObject*, int a) { amounts += a; };
    spinner->OnDecrement = [this](QObject*, int a) { amounts -= a; };
    spinner->show();
  }
  // The manual clock is a static setting that outlives the fixture, so it is switched back for the
  // tests that follow.
  ~SpinnerInput() override { TTimer::UseManualClock(false); }
  // Positions inside the 85-pixel-wide spinner: the plus button at the right end, minus at the
  // left, the value area between.
  const QPoint plus{80, 10}, minus{5, 10}, middle{42, 10};
};

TEST_F(SpinnerInput, AClickStepsOnReleaseAndTheRepeatFollowsTheCursor) {
  QTest::mousePress(spinner, Qt::LeftButton, {}, plus);
  EXPECT_EQ(spinner->Value(), 50) << "the press itself does not step";
  // The first 400 ms bring one step, then one comes per 100 ms: 200 ms more give 53, and 300 ms
  // over minus lead back to 50.
  TTimer::Advance(400);
  EXPECT_EQ(spinner->Value(), 51);
  TTimer::Advance(200);
  EXPECT_EQ(spinner->Value(), 53);
  QTest::mouseMove(spinner, minus);
  TTimer::Advance(300);
  EXPECT_EQ(spinner->Value(), 50) << "sliding onto the minus button turns the repeat into decrements";
  QTest::mouseMove(spinner, middle);
  TTimer::Advance(300);
  QTest::mouseRelease(spinner, Qt::LeftButton, {}, middle);
  EXPECT_EQ(spinner->Value(), 50) << "nothing over the value area, not even on release";
  TTimer::Advance(1000);
  EXPECT_EQ(spinner->Value(), 50) << "the repeat stops with the release";
  QTest::mouseClick(spinner, Qt::LeftButton, {}, minus);
  EXPECT_EQ(spinner->Value(), 49);
  // The net of all steps: +3 over plus, -3 over minus and -1 for the click.
  EXPECT_EQ(amounts, -1);
}

// Counts the key presses that reach a widget.
struct KeyCount : QObject {
  int Keys = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    Keys += event->type() == QEvent::KeyPress;
    // Returning false lets the window still receive the key after it is counted.
    return false;
  }
};

// A key that steps stays with the spinner; any other goes on to the parent.
// A hold ends when the spinner is disabled or hidden, which takes the release away from it.
TEST_F(SpinnerInput, DisablingOrHidingEndsAHold) {
  for (bool hide : {false, true}) {
    SCOPED_TRACE(hide ? "hidden" : "disabled");
    // Both passes use the same spinner, so the value is reset first.
    spinner->SetValue(50);
    QTest::mousePress(spinner, Qt::LeftButton, {}, plus);
    TTimer::Advance(400);
    ASSERT_EQ(spinner->Value(), 51);
    if (hide)
      spinner->hide();
    else
      spinner->setEnabled(false);
    TTimer::Advance(1000);
    EXPECT_EQ(spinner->Value(), 51);
    spinner->show();
    spinner->setEnabled(true);
    // Being shown and enabled again must not revive the old hold.
    TTimer::Advance(1000);
    EXPECT_EQ(spinner->Value(), 51) << "no step until the next press";
    if (!hide) test::SavePicture(*spinner, QStringLiteral("spinner-reenabled.png"));
  }
}

TEST_F(SpinnerInput, KeysAndWheel) {
  spinner->setFocus();
  KeyCount parentKeys;
  window.installEventFilter(&parentKeys);
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    int Expected;
    int ParentKeys;
  } cases[] = {
      {Qt::Key_Up, {}, 51, 0},   {Qt::Key_Right, {}, 52, 0},   {Qt::Key_Down, {}, 51, 0},
      {Qt::Key_Left, {}, 50, 0}, {Qt::Key_PageUp, {}, 60, 0},  {Qt::Key_PageDown, {}, 50, 0},
      {Qt::Key_Plus, Qt::KeypadModifier, 51, 0}, {Qt::Key_Minus, Qt::KeypadModifier, 50, 0},
      {Qt::Key_Plus, {}, 50, 1},
  };
  for (const auto& c : cases) {
    parentKeys.Keys = 0;
    QTest::keyClick(spinner, c.Key, c.Mods);
    EXPECT_EQ(spinner->Value(), c.Expected) << c.Key;
    EXPECT_EQ(parentKeys.Keys, c.ParentKeys) << c.Key;
  }
  window.removeEventFilter(&parentKeys);
  // A step per whole notch (120), also when the wheel reports it in parts.
  const struct {
    std::vector<int> Deltas;
    Qt::KeyboardModifiers Mods;
    int Expected;
  } wheels[] = {
      {{-120}, Qt::ControlModifier, 40}, {{240}, {}, 42}, {{30, 30, 30}, {}, 42}, {{30}, {}, 43},
      {{-60, -50}, {}, 43},              {{-10}, {}, 42},
  };
  // Parts of a notch carry over between rows: 30 + 30 + 30 leaves 42, the next 30 completes 120
  // and gives 43. Likewise -110 changes nothing until -10 more gives 42. With Ctrl a notch counts
  // ten, from 50 to 40.
  for (const auto& c : wheels) {
    for (int delta : c.Deltas) {
      QWheelEvent wheel(QPointF(40, 10), QPointF(50, 20), {}, QPoint(0, delta), Qt::NoButton, c.Mods,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(spinner, &wheel);
    }
    EXPECT_EQ(spinner->Value(), c.Expected) << c.Deltas.front();
  }
}

TEST_F(SpinnerInput, TabOnEnterMovesTheFocus) {
  // Created after the fixture's spinner in the same window, so it comes next in Qt's tab order.
  auto* next = new TRzSpinner(&window);
  next->setGeometry(10, 40, 85, 21);
  next->show();
  spinner->SetTabOnEnter(true);
  spinner->setFocus();
  QTest::keyClick(spinner, Qt::Key_Return);
  test::FocusWindow::Deliver();
  EXPECT_TRUE(next->hasFocus());
  test::SavePicture(*spinner, QStringLiteral("spinner.png"));
}

}  // namespace
