/*
 * Draws borders on small pixel canvases and compares the exact set of changed pixels, and the
 * rectangle each call returns, with hand-built expectations. The returned rectangle is what is
 * left inside the border, so borders can be chained from the outside in. Rectangles leave out
 * their right and bottom edges. The last test compares no pixels and saves a picture to look at.
 */
#include <gtest/gtest.h>

#include "controls/base/borders.h"
#include "controls/base/colormath.h"
#include "pixelcanvas.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::PixelCanvas;
using Points = std::set<std::pair<int, int>>;

namespace {

// Two unlike colours, so a pixel tells which pair of sides drew it last.
constexpr TColor kUL = 0x000000C0, kLR = 0x00C00000;

// Takes in y1 but not y2, like the rectangles: Column(2, 3, 8) is the five pixels from y 3 to y 7.
Points Column(int x, int y1, int y2) {
  Points p;
  for (int y = y1; y < y2; ++y) p.insert({x, y});
  return p;
}
Points Row(int y, int x1, int x2) {
  Points p;
  for (int x = x1; x < x2; ++x) p.insert({x, y});
  return p;
}
// A union, so a corner shared by a row and a column counts once.
Points Join(std::initializer_list<Points> parts) {
  Points out;
  for (const Points& p : parts) out.insert(p.begin(), p.end());
  return out;
}

TEST(Borders, SideLinesLeaveOutTheEndPixelAndShrinkPerSide) {
  const TRect r{2, 3, 12, 9};
  {
    PixelCanvas c;
    EXPECT_EQ(DrawSideLines(*c.Canvas, r, kUL, kLR, 0), r);
    EXPECT_TRUE(c.Changed().empty());
  }
  {
    PixelCanvas c;
    // With clNone nothing is painted, yet the chosen sides still take their pixel: left goes from
    // 2 to 3 and bottom from 9 to 8.
    EXPECT_EQ(DrawSideLines(*c.Canvas, r, clNone, clNone, SideBit(sdLeft) | SideBit(sdBottom)), (TRect{3, 3, 12, 8}));
    EXPECT_TRUE(c.Changed().empty());
  }
  {
    PixelCanvas c;
    EXPECT_EQ(DrawSideLines(*c.Canvas, r, kUL, kLR, sdAllSides), (TRect{3, 4, 11, 8}));
    // The right and bottom lines come last and take the shared corners.
    EXPECT_EQ(c.ChangedIn(kUL), Join({Column(2, 3, 8), Row(3, 2, 11)}));
    EXPECT_EQ(c.ChangedIn(kLR), Join({Column(11, 3, 9), Row(8, 2, 12)}));
  }
  {
    PixelCanvas c;
    EXPECT_EQ(DrawBevelLines(*c.Canvas, r, kUL, kLR, 0, sdAllSides), r);
    // Three lines on the top side alone move the top from 3 to 6 and fill rows 3, 4 and 5.
    EXPECT_EQ(DrawBevelLines(*c.Canvas, r, kUL, kLR, 3, SideBit(sdTop)), (TRect{2, 6, 12, 9}));
    EXPECT_EQ(c.ChangedIn(kUL), Join({Row(3, 2, 12), Row(4, 2, 12), Row(5, 2, 12)}));
  }
}

TEST(Borders, GrooveOnTheBottomSideOnly) {
  PixelCanvas c;
  const TRect r{2, 3, 12, 9};
  // A groove is two lines wide, so the bottom goes from 9 to 7: the light line is the outer row 8,
  // the dark one row 7.
  EXPECT_EQ(DrawStyledBorderSides(*c.Canvas, r, fsGroove, SideBit(sdBottom)), (TRect{2, 3, 12, 7}));
  const TColor light = ColorToRGB(clBtnHighlight), dark = ColorToRGB(clBtnShadow);
  auto changed = c.Changed();
  EXPECT_EQ((changed[{2, 8}]), light);
  EXPECT_EQ((changed[{11, 7}]), dark);
  EXPECT_EQ(c.ChangedIn(light), Row(8, 2, 12));
  EXPECT_EQ(c.ChangedIn(dark), Row(7, 2, 12));
}

TEST(Borders, StylesShrinkByTheirWidth) {
  const struct {
    TFrameStyleEx Style;
    int Width;
  } cases[] = {{fsNone, 0},       {fsFlat, 1},   {fsGroove, 2},   {fsBump, 2},  {fsLowered, 2},  {fsButtonDown, 2},
               {fsRaised, 2},     {fsButtonUp, 2}, {fsStatus, 1}, {fsPopup, 1}, {fsFlatBold, 2}, {fsFlatRounded, 2}};
  const TRect r{0, 0, 20, 20};
  for (const auto& c : cases) {
    PixelCanvas styled, colored;
    EXPECT_EQ(DrawStyledBorder(*styled.Canvas, r, c.Style), r.Inflated(-c.Width, -c.Width)) << int(c.Style);
    if (c.Style != fsFlatRounded) {
      EXPECT_EQ(DrawColorBorder(*colored.Canvas, r, clYellow, c.Style), r.Inflated(-c.Width, -c.Width))
          << int(c.Style);
    }
  }
}

TEST(Borders, ControlFrame) {
  {
    // fsFlat on the bottom: the 2-pixel ring in Color on all four sides, one bottom line in FrameColor.
    PixelCanvas c(12, 10);
    DrawControlFrame(*c.Canvas, 12, 10, fsFlat, clYellow, kLR, SideBit(sdBottom));
    EXPECT_EQ(c.ChangedIn(kLR), Row(9, 0, 12));
    // The outer columns stop before y 9 because the frame line on the bottom row is drawn over the
    // ring there.
    Points ring = Join({Column(0, 0, 9), Column(11, 0, 9), Row(0, 0, 12), Row(1, 1, 11), Column(1, 1, 9),
                        Column(10, 1, 9), Row(8, 1, 11)});
    EXPECT_EQ(c.ChangedIn(clYellow), ring);
  }
  {
    PixelCanvas c(12, 10);
    DrawControlFrame(*c.Canvas, 12, 10, fsLowered, clWindow, kLR, sdAllSides, true);
    EXPECT_EQ(c.At(0, 0), ColorToRGB(clBtnShadow));
    EXPECT_EQ(c.At(1, 1), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(c.At(11, 9), ColorToRGB(clBtnHighlight));
  }
  {
    // Any other colour than clWindow shades the edge from that colour.
    PixelCanvas c(12, 10);
    DrawControlFrame(*c.Canvas, 12, 10, fsLowered, clYellow, kLR, sdAllSides);
    EXPECT_EQ(c.At(0, 0), DarkenColor(clYellow, 50));
    EXPECT_EQ(c.At(1, 1), DarkenColor(clYellow, 100));
    EXPECT_EQ(c.At(11, 9), LightenColor(clYellow, 100));
  }
}

TEST(Borders, FocusRoundedAndCornerPixels) {
  {
    PixelCanvas c;
    EXPECT_EQ(DrawFocusBorder(*c.Canvas, {2, 2, 9, 8}), (TRect{3, 3, 8, 7}));
    Points expected;
    // Every second pixel, counted from one past the top left corner: y 3, 5 and 7 on the columns
    // at x 2 and 8.
    for (int y = 3; y < 8; y += 2) expected.insert({{2, y}, {8, y}});
    for (int x = 3; x < 9; x += 2) expected.insert({{x, 2}, {x, 7}});
    EXPECT_EQ(c.ChangedIn(clBlack), expected);
  }
  {
    PixelCanvas c;
    EXPECT_EQ(DrawRoundedSides(*c.Canvas, {0, 0, 10, 8}, kUL, sdAllSides), (TRect{2, 2, 8, 6}));
    // The straight sides stop two pixels short of the corners, and one pixel set diagonally inside
    // each corner joins them.
    Points expected = Join({Column(0, 2, 6), Column(9, 2, 6), Row(0, 2, 8), Row(7, 2, 8)});
    expected.insert({{1, 1}, {8, 1}, {8, 6}, {1, 6}});
    EXPECT_EQ(c.ChangedIn(kUL), expected);
  }
  {
    PixelCanvas c;
    EXPECT_EQ(DrawCornerBrackets(*c.Canvas, {0, 0, 10, 10}, kUL, 3), (TRect{1, 1, 9, 9}));
    // Each bracket has two arms of 3 pixels that share the corner pixel, which makes 5.
    EXPECT_EQ(c.ChangedIn(kUL).size(), 4u * 5u);
    EXPECT_TRUE(c.ChangedIn(kUL).count({9, 9}));
    EXPECT_FALSE(c.ChangedIn(kUL).count({5, 0}));
  }
  EXPECT_EQ(CenteredRect({0, 0, 11, 10}, 4, 4), (TRect{3, 3, 7, 7}));
  // Shows the rounding: the middle of -5 and 0 is -2, cut towards zero, and half the size taken
  // off gives -3. Halving the spare width of 3 instead would give -4.
  EXPECT_EQ(CenteredRect({-5, -5, 0, 0}, 2, 2), (TRect{-3, -3, -1, -1}));
}

TEST(Borders, InnerOuterBordersChain) {
  PixelCanvas c;
  TRect inner = DrawInnerOuterBorders(*c.Canvas, {0, 0, 30, 30}, fsFlat, fsLowered, 2, sdAllSides, 1, clYellow,
                                      clBtnHighlight, clBtnShadow, kUL, 0, clWindow, clBtnFace, false);
  // From the edge inwards: 1 pixel of flat border, 2 of yellow and 2 of lowered border, so 5 on
  // each side.
  EXPECT_EQ(inner, (TRect{5, 5, 25, 25}));
  EXPECT_EQ(c.At(0, 0), kUL);
  EXPECT_EQ(c.At(2, 2), ColorToRGB(clYellow));
  EXPECT_EQ(c.At(3, 3), ColorToRGB(clBtnShadow));
  PixelCanvas cut;
  inner = DrawInnerOuterBorders(*cut.Canvas, {0, 0, 10, 10}, fsNone, fsFlat, 0, sdAllSides, 1, clYellow,
                                clBtnHighlight, clBtnShadow, kUL, 0, clWindow, clBtnFace, false, true);
  EXPECT_EQ(inner, (TRect{1, 1, 9, 9}));
  // With the last argument true the four corners stay unpainted, leaving 8 of the 10 pixels on
  // each side.
  EXPECT_EQ(cut.ChangedIn(kUL).size(), 4u * 8u);
  EXPECT_FALSE(cut.ChangedIn(kUL).count({0, 0}));
}

TEST(Borders, GradientFrameOnlyInFullColour) {
  SetFullColorDisplay(false);
  {
    PixelCanvas c;
    DrawGradientFrame(*c.Canvas, {0, 0, 20, 20}, gdDiagonalDown, clRed, clBlue);
    // The early way out must leave no clip region behind on the canvas.
    EXPECT_FALSE(c.Canvas->State.Clip.has_value());
    EXPECT_TRUE(c.Changed().empty());
  }
  SetFullColorDisplay(true);
  PixelCanvas c;
  DrawGradientFrame(*c.Canvas, {0, 0, 20, 20}, gdDiagonalDown, clRed, clBlue);
  auto changed = c.Changed();
  // The frame is 2 pixels wide: 400 pixels less the inner 16 by 16 gives 144.
  EXPECT_EQ(changed.size(), 20u * 20u - 16u * 16u);
  EXPECT_FALSE(changed.count({2, 2}));
  EXPECT_TRUE(changed.count({1, 10}));
}

TEST(Borders, AllStylesForAPerson) {
  QImage sheet(12 * 44 + 4, 3 * 44 + 4, QImage::Format_RGB32);
  sheet.fill(ToQRgb(clBtnFace));
  {
    // The block ends the canvas's life before the sheet is scaled and saved.
    TCanvas canvas(&sheet);
    for (int s = 0; s < 12; ++s) {
      // Each style has a cell of 44 pixels, a 40-pixel box and a gap of 4; style 2 starts at x 92.
      const int x = 4 + s * 44;
      DrawStyledBorder(canvas, {x, 4, x + 40, 40}, TFrameStyleEx(s));
      DrawColorBorder(canvas, {x, 48, x + 40, 84}, 0x0080C0FF, TFrameStyleEx(s));
      DrawInnerOuterBorders(canvas, {x, 92, x + 40, 128}, TFrameStyleEx(s), fsLowered, 1, sdAllSides, 1, clBtnFace,
                            clBtnHighlight, clBtnShadow, clBtnShadow, 0, clBtnFace, clBtnFace, false);
    }
  }
  EXPECT_TRUE(sheet.scaled(sheet.size() * 2).save(tavrino::test::OutputPath(QStringLiteral("borders.png"))));
}

}  // namespace
