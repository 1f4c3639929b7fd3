#include "richtext/viewer/rvscroll.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <vector>

#include "testsupport.h"

using namespace tavrino::rv;

namespace {

// A scroller with the system's wheel setting under the test's control.
class TTestScroller : public TRVScroller {
 public:
  // Shown off screen, so that the viewport has the client size.
  TTestScroller() {
    setAttribute(Qt::WA_DontShowOnScreen);
    resize(200, 100);
    show();
  }
  int Page() const { return viewport()->height() / VSmallStep(); }
  int Lines = 3;
  int BeforeScrolls = 0;
  using TRVScroller::VPos;

 protected:
  int WheelScrollLines() const override { return Lines; }
  void BeforeScroll() override { ++BeforeScrolls; }
};

void Wheel(TRVScroller& scroller, int delta) {
  const QPointF at(10, 10);
  QWheelEvent event(at, scroller.mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(scroller.viewport(), &event);
}

TEST(Scroller, PositionsAreClampedToTheDocument) {
  TTestScroller s;
  s.UpdateScrollBars(500, 100, true, true);
  const int page = s.Page();
  EXPECT_EQ(s.VSmallStep(), 10);
  s.SetVPos(1000, true);
  EXPECT_EQ(s.VScrollPos(), 100 - page) << "past the end: the last position the bar allows";
  EXPECT_EQ(s.VScrollPos(), s.VScrollMax());
  EXPECT_EQ(s.verticalScrollBar()->value(), s.VScrollPos());
  s.SetVPos(-5, true);
  EXPECT_EQ(s.VScrollPos(), 0);
  s.SetHPos(10000);
  EXPECT_EQ(s.HScrollPos(), 500 - s.viewport()->width());
  // A shorter document pulls the position back.
  s.SetVPos(60, false);
  s.UpdateScrollBars(500, 20, false, true);
  EXPECT_EQ(s.VScrollPos(), 20 - s.Page());
  s.NoVScroll = true;
  s.SetVPos(5, true);
  EXPECT_EQ(s.VScrollPos(), 0);
}

// A document shorter (or narrower) than the client area has nowhere to scroll: its largest position is 0,
// as the bar reads it back, not the negative difference of the two sizes.
TEST(Scroller, AShortDocumentsLargestPositionIsZero) {
  TTestScroller s;
  s.UpdateScrollBars(50, 3, true, true);
  EXPECT_EQ(s.VScrollMax(), 0);
  EXPECT_EQ(s.HScrollMax(), 0);
  s.SetVPos(2, true);
  s.SetHPos(20);
  EXPECT_EQ(s.VScrollPos(), 0);
  EXPECT_EQ(s.HScrollPos(), 0);
}

TEST(Scroller, OnlyRealMovesAreReported) {
  TTestScroller s;
  s.UpdateScrollBars(100, 100, true, true);
  int scrolled = 0;
  s.OnVScrolled = [&] { ++scrolled; };
  s.SetVPos(7, true);
  s.SetVPos(7, true);
  EXPECT_EQ(scrolled, 1);
  EXPECT_EQ(s.BeforeScrolls, 1);
  s.ScrollTo(125);  // pixels: 12 steps
  EXPECT_EQ(s.VScrollPos(), 12);
  // Dragging the bar is a scroll request too.
  s.verticalScrollBar()->setValue(30);
  EXPECT_EQ(s.VScrollPos(), 30);
  EXPECT_EQ(scrolled, 3);
}

TEST(Scroller, WheelNotchesMoveByTheWheelStep) {
  struct Case {
    const char* name;
    int wheelStep, lines, delta, expected;
  } cases[] = {
      {"defaults: one notch, 2 steps", 2, 3, -120, 42},
      {"up", 2, 3, 120, 38},
      {"two notches", 2, 3, -240, 44},
      {"five lines: 2 x 5 / 3 rounds to 3", 2, 5, -120, 43},
      {"page scrolling: a client height", 2, -1, -120, -1},
      {"no step: nothing", 0, 3, -120, 40},
      {"no lines: nothing", 2, 0, -120, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestScroller s;
    s.UpdateScrollBars(100, 200, true, true);
    s.SetVPos(40, false);
    s.WheelStep = c.wheelStep;
    s.Lines = c.lines;
    Wheel(s, c.delta);
    EXPECT_EQ(s.VScrollPos(), c.expected >= 0 ? c.expected : 40 + s.Page());
  }
}

TEST(Scroller, NavigationKeysScrollUnlessTheEditorTakesThem) {
  // From (20, 50) in a document of 400 x 200 steps; page: the steps the client height holds.
  struct Case {
    Qt::Key key;
    std::function<int(int page)> v;
    int h;
  } cases[] = {
      {Qt::Key_Down, [](int) { return 21; }, 50},
      {Qt::Key_Up, [](int) { return 19; }, 50},
      {Qt::Key_PageDown, [](int page) { return 20 + page; }, 50},
      {Qt::Key_PageUp, [](int page) { return 20 - page; }, 50},
      {Qt::Key_Home, [](int) { return 0; }, 50},
      {Qt::Key_End, [](int page) { return 200 - page; }, 50},
      {Qt::Key_Right, [](int) { return 20; }, 60},
      {Qt::Key_Left, [](int) { return 20; }, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    TTestScroller s;
    s.UpdateScrollBars(400, 200, true, true);
    s.SetVPos(20, false);
    s.SetHPos(50);
    QTest::keyClick(&s, c.key);
    const int v = c.v(s.Page());
    EXPECT_EQ(s.VScrollPos(), v);
    EXPECT_EQ(s.HScrollPos(), c.h);
    s.KeyboardScroll = false;
    QTest::keyClick(&s, Qt::Key_Home);
    EXPECT_EQ(s.VScrollPos(), v);
  }
}

// Controls inside the document keep their document position in their tag; far ones park at +-10000.
TEST(Scroller, ChildControlsMoveWithTheDocument) {
  TTestScroller s;
  s.UpdateScrollBars(400, 5000, true, true);
  QWidget near(s.viewport()), far(s.viewport());
  near.setProperty("rvTag", 30);
  near.move(5, 30);
  far.setProperty("rvTag", 20030);
  SetControlTopFromTag(far);
  EXPECT_EQ(far.y(), 10000);
  s.SetVPos(2, true);  // 20 pixels
  EXPECT_EQ(near.y(), 10);
  EXPECT_EQ(near.property("rvTag").toInt(), 10);
  s.SetVPos(1500, false);
  EXPECT_EQ(far.property("rvTag").toInt(), 20030 - 15000);
  EXPECT_EQ(far.y(), 5030);
  EXPECT_EQ(near.y(), -10000);
  s.SetHPos(100);
  EXPECT_EQ(near.x(), -95);
  EXPECT_TRUE(s.EnabledEx());
  QWidget parent;
  s.setParent(&parent);
  parent.setEnabled(false);
  EXPECT_FALSE(s.EnabledEx());
  s.setParent(nullptr);
}

TEST(Scroller, RightToLeftPutsTheVerticalBarOnTheLeft) {
  TTestScroller s;
  s.UpdateScrollBars(100, 500, true, true);
  s.SetBiDiMode(rvbdRightToLeft);
  QApplication::processEvents();
  auto barX = [&] { return s.verticalScrollBar()->mapTo(&s, QPoint()).x(); };
  auto viewportX = [&] { return s.viewport()->mapTo(&s, QPoint()).x(); };
  EXPECT_LT(barX(), viewportX());
  s.SetBiDiMode(rvbdLeftToRight);
  QApplication::processEvents();
  EXPECT_GT(barX(), viewportX());
}


// Touchpads and free-spinning wheels send parts of a notch; they scroll once they add up to whole notches.
TEST(Scroller, WheelPartsAddUpToNotches) {
  struct Case {
    const char* name;
    std::vector<int> deltas;
    int expected;
  } cases[] = {
      {"eight eighths: one notch", {-15, -15, -15, -15, -15, -15, -15, -15}, 42},
      {"a notch and a half, then a half", {-180, -60}, 44},
      {"half a notch: nothing yet", {-60}, 40},
      {"half down, half up", {-60, 60}, 40},
      {"up in parts", {90, 30}, 38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestScroller s;
    s.UpdateScrollBars(100, 200, true, true);
    s.SetVPos(40, false);
    for (const int delta : c.deltas) Wheel(s, delta);
    EXPECT_EQ(s.VScrollPos(), c.expected);
  }
}

// Only the vertical bar changes sides: the horizontal bar still runs from the document's left edge at its left
// end to its right edge, as the view does, in both directions.
TEST(Scroller, RightToLeftKeepsTheHorizontalBarRunningLeftToRight) {
  for (const TRVBiDiMode mode : {rvbdLeftToRight, rvbdRightToLeft}) {
    SCOPED_TRACE(int(mode));
    TTestScroller s;
    s.UpdateScrollBars(1000, 200, true, true);
    s.SetBiDiMode(mode);
    QApplication::processEvents();
    QScrollBar* bar = s.horizontalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const int y = bar->height() / 2;
    s.SetHPos(0);
    ASSERT_TRUE(bar->grab().save(tavrino::test::OutputPath(QStringLiteral("scroller_hbar_%1.png").arg(mode))));
    // At the start the thumb sits at the left end, beside the arrow: a press there pages nothing.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->height() + 3, y));
    EXPECT_EQ(s.HScrollPos(), 0);
    s.SetHPos(100);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(3, y));
    EXPECT_EQ(s.HScrollPos(), 100 - s.VSmallStep()) << "the left arrow scrolls to the left";
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, y));
    EXPECT_EQ(s.HScrollPos(), 100) << "the right arrow scrolls to the right";
  }
}

}  // namespace
