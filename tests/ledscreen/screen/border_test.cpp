/*
 * Checks the ring that a TLEDBorder draws round the screen. A pattern text becomes a block
 * repeated along the four sides, the style decides whether there is a ring, and the direction
 * decides how each DoTimer call moves the phase or flashes the ring. The ring's thickness is also
 * taken off every side of the screen's ClientRect. Tests call DoTimer by hand, and those that
 * watch movement on the dots turn the preview on first, because design mode draws the ring still.
 */
#include "ledscreen/screen/border.h"

#include <gtest/gtest.h>

#include <set>

#include "ledscreen/screen/ledelement.h"
#include "ledscreenfixture.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

class BorderTest : public LEDScreenFixture {
 protected:
  // A screen whose own border is a one-dot ring of the given pattern.
  TLEDBorder& ScreenBorder(const QImage& APattern, TLEDBorderDirect ADirect = lbdStatic) {
    // MakeScreen must come first, as the reference returned is the border of the current FScreen.
    // The ring is as many dots thick as the pattern has rows.
    TLEDBorder& border = FScreen->LEDBorder();
    border.SetBorderMatrixBmp(PatternText(APattern));
    border.SetBorderStyle(lbsUserCustom);
    border.SetBorderDirect(ADirect);
    return border;
  }
};

// Each corner belongs to two sides but counts once: 2 * 10 + 2 * 6 - 4 = 28. The same sum for 1x1
// is 2 + 2 - 4 = 0.
TEST(RectCalc, CountsTheRimDots) {
  TRectCalc calc;
  calc.SetWidth(10);
  calc.SetHeight(6);
  EXPECT_EQ(calc.DotCount(), 28);
  calc.SetWidth(1);
  calc.SetHeight(1);
  EXPECT_EQ(calc.DotCount(), 0);
}

TEST_F(BorderTest, PatternIsWidenedToWholeBytesAndThePhaseRunsOverIt) {
  MakeScreen(64, 32);
  TLEDBorder& border = ScreenBorder(Filled(12, 2, clRed), lbdClockWise);
  EXPECT_EQ(border.OneBlock().size(), QSize(16, 2));
  EXPECT_EQ(FromQRgb(border.OneBlock().pixel(11, 0)), TColor(clRed));
  EXPECT_EQ(FromQRgb(border.OneBlock().pixel(12, 0)), TColor(clBlack)) << "four black columns added";
  EXPECT_EQ(border.BorderSize(), 2);
  EXPECT_EQ(border.Timer().Interval(), 150u);
  std::vector<int> phases;
  // Seventeen ticks are one more than the widened block's 16 columns, enough to see 15 wrap to 0
  // and go on.
  for (int tick = 0; tick < 17; ++tick) {
    border.DoTimer();
    phases.push_back(border.LastPos());
  }
  EXPECT_EQ(phases, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1}));
  // The phase stands at 1, so a plain step back would give 0. Getting 15 shows that it was first
  // reset to 0 by these two calls and then wrapped backwards.
  border.SetBorderDirect(lbdAntiClockWise);
  border.SetPreview(true);
  border.DoTimer();
  EXPECT_EQ(border.LastPos(), 15);
  border.DoTimer();
  EXPECT_EQ(border.LastPos(), 14);
  border.SetBorderDirect(lbdStatic);
  border.DoTimer();
  EXPECT_EQ(border.LastPos(), 0);
}

TEST_F(BorderTest, StillRingCoversTheRimAtEveryZoomStep) {
  for (int step : {-1, 0, 1, 3}) {
    SCOPED_TRACE(step);
    MakeScreen(24, 12, step);
    ScreenBorder(Filled(8, 1, clLime));
    for (int x = 0; x < 24; ++x) {
      EXPECT_EQ(DotAt(x, 0), TColor(clLime)) << "top " << x;
      EXPECT_EQ(DotAt(x, 11), TColor(clLime)) << "bottom " << x;
    }
    for (int y = 0; y < 12; ++y) {
      EXPECT_EQ(DotAt(0, y), TColor(clLime)) << "left " << y;
      EXPECT_EQ(DotAt(23, y), TColor(clLime)) << "right " << y;
    }
    // These are the first dots inside the ring at two opposite corners; a ring two dots thick
    // would light them.
    EXPECT_FALSE(Lit(1, 1));
    EXPECT_FALSE(Lit(22, 10));
    EXPECT_EQ(FScreen->ClientRect(), QRect(1, 1, 22, 10));
  }
}

TEST_F(BorderTest, ClockwisePhaseMovesThePatternRightAlongTheTop) {
  MakeScreen(32, 16, 1);
  QImage pattern = Filled(8, 1, clBlack);
  pattern.setPixel(0, 0, ToQRgb(clRed));
  TLEDBorder& border = ScreenBorder(pattern, lbdClockWise);
  FScreen->SetIsPreview(true);
  // The top side is the pattern turned by 180 degrees; the corners belong to the sides.
  auto topLit = [&] {
    std::vector<int> xs;
    for (int x = 1; x < 31; ++x)
      if (Lit(x, 0)) xs.push_back(x);
    return xs;
  };
  // Turned by 180 degrees, the red column 0 of the 8-dot block lands on 7, then repeats at 15 and
  // 23. The next, 31, is a corner and is not collected.
  EXPECT_EQ(topLit(), (std::vector<int>{7, 15, 23}));
  border.DoTimer();
  EXPECT_EQ(topLit(), (std::vector<int>{8, 16, 24}));
  border.DoTimer();
  border.DoTimer();
  // Three ticks in all give 10, 18 and 26, and a further dot has come in from the left at 7 + 3 -
  // 8 = 2.
  EXPECT_EQ(topLit(), (std::vector<int>{2, 10, 18, 26}));
  FScreen->SetIsPreview(false);
  EXPECT_EQ(topLit(), (std::vector<int>{7, 15, 23})) << "design mode draws the ring still";
}

TEST_F(BorderTest, GrowingPhaseRunsClockwiseRoundAllFourSides) {
  MakeScreen(32, 32, 2);
  QImage pattern = Filled(8, 1, clBlack);
  pattern.setPixel(2, 0, ToQRgb(clRed));
  TLEDBorder& border = ScreenBorder(pattern, lbdClockWise);
  FScreen->SetIsPreview(true);
  // Lit positions along one side, away from the corners.
  auto side = [&](auto dot) {
    std::set<int> lit;
    for (int i = 3; i < 29; ++i)
      if (dot(i)) lit.insert(i);
    return lit;
  };
  auto shifted = [](const std::set<int>& s, int by) {
    std::set<int> out;
    for (int i : s)
      if (i + by >= 3 && i + by < 29) out.insert(i + by);
    return out;
  };
  auto top = [&](int i) { return Lit(i, 0); };
  auto right = [&](int i) { return Lit(31, i); };
  auto bottom = [&](int i) { return Lit(i, 31); };
  auto left = [&](int i) { return Lit(0, i); };
  const auto t0 = side(top), r0 = side(right), b0 = side(bottom), l0 = side(left);
  // An empty side would equal any shift of itself, and the comparisons below would pass without
  // proving anything.
  ASSERT_FALSE(t0.empty() || r0.empty() || b0.empty() || l0.empty());
  border.DoTimer();
  // Drops one more dot at each end than side does. A dot that moves from 2 to 3 was never recorded
  // at 2, so position 3 cannot be predicted; for 4 to 27 the dot's earlier place, one step either
  // way, lies within the recorded 3 to 28.
  auto within = [](const std::set<int>& s) {
    std::set<int> out;
    for (int i : s)
      if (i >= 4 && i < 28) out.insert(i);
    return out;
  };
  EXPECT_EQ(within(side(top)), within(shifted(t0, 1))) << "rightwards along the top";
  EXPECT_EQ(within(side(right)), within(shifted(r0, 1))) << "down the right side";
  EXPECT_EQ(within(side(bottom)), within(shifted(b0, -1))) << "leftwards along the bottom";
  EXPECT_EQ(within(side(left)), within(shifted(l0, -1))) << "up the left side";
}

TEST_F(BorderTest, FlashShowsTheRingOnEverySecondTick) {
  MakeScreen(32, 16, 0);
  TLEDBorder& border = ScreenBorder(Filled(8, 1, clRed), lbdFlash);
  FScreen->SetIsPreview(true);
  std::vector<bool> shown;
  for (int tick = 0; tick < 5; ++tick) {
    // Read before the tick, so the first false is the state at the start: flashing begins with the
    // ring hidden.
    shown.push_back(Lit(5, 0));
    border.DoTimer();
  }
  EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true, false}));
}

TEST_F(BorderTest, ColourIndexesAndStyles) {
  MakeScreen(32, 16);
  TLEDBorder& border = FScreen->LEDBorder();
  border.SetBorderColor(3);
  EXPECT_EQ(border.BorderColor(), TColor(0xFF0000));
  border.SetBorderColor(9);
  EXPECT_EQ(border.BorderColor(), TColor(0xFF0000)) << "unknown indexes keep the colour";
  border.SetBorderColor(7);
  EXPECT_EQ(border.BorderColor(), TColor(0));
  border.SetBorderMatrixBmp(PatternText(Filled(8, 3, clRed)));
  EXPECT_EQ(border.BorderSize(), 0) << "the pattern alone does not make a ring";
  border.SetBorderStyle(lbsUserCustom);
  EXPECT_EQ(border.BorderSize(), 3);
  // Width and height are those of the whole screen, and the three-dot thickness does not enter the
  // count.
  EXPECT_EQ(border.RectCalc().DotCount(), 2 * 32 + 2 * 16 - 4);
  border.SetBorderStyle(lbsNone);
  EXPECT_EQ(border.BorderSize(), 0);
  EXPECT_EQ(border.Timer().Interval(), 0u);
  border.SetBorderMatrixBmp(QString());
  EXPECT_FALSE(border.BorderMatrixBmp().isEmpty()) << "an empty text changes nothing";
}

TEST_F(BorderTest, LineStylesDrawNothingAndTakeNoRoomWhateverCameBefore) {
  MakeScreen(32, 16);
  TLEDBorder& border = ScreenBorder(Filled(8, 3, clRed));
  ASSERT_EQ(FScreen->ClientRect(), QRect(3, 3, 26, 10));
  for (TLEDBorderStyle style : {lbsSingleLine, lbsDoubleLine}) {
    SCOPED_TRACE(style);
    // Brings the three-dot ring back on each pass, so both line styles are tested against a border
    // that took up room before.
    border.SetBorderStyle(lbsUserCustom);
    border.SetBorderStyle(style);
    EXPECT_EQ(border.BorderSize(), 0);
    EXPECT_EQ(FScreen->ClientRect(), QRect(0, 0, 32, 16));
    EXPECT_FALSE(Lit(0, 0));
    // The screen sets the pattern again after a zoom change.
    border.SetBorderMatrixBmp(border.BorderMatrixBmp());
    EXPECT_EQ(border.BorderSize(), 0);
    FScreen->SetStep(2);
    EXPECT_EQ(FScreen->ClientRect(), QRect(0, 0, 32, 16));
    // Restores the zoom for the next style, whose SetStep(2) would otherwise change nothing.
    FScreen->SetStep(1);
  }
}

TEST_F(BorderTest, DamagedPatternTextDrawsNothing) {
  MakeScreen(32, 16);
  TLEDBorder& border = FScreen->LEDBorder();
  for (const char* text : {"03 00 10 00 08 FF", "zz", "00 00 00 00 00"}) {
    SCOPED_TRACE(text);
    border.SetBorderMatrixBmp(QString::fromLatin1(text));
    // This style does make a ring from a sound pattern, so a size of 0 afterwards is due to the
    // text. The texts must not throw either, since an exception would fail the test.
    border.SetBorderStyle(lbsUserCustom);
    EXPECT_EQ(border.BorderSize(), 0);
    EXPECT_FALSE(Lit(0, 0));
  }
}

}  // namespace
