/*
 * Draws the check box, radio, arrow and close glyphs on small canvases and compares single pixels
 * or whole sets of points with expected shapes. The palette gives each part its own colour, so a
 * pixel's colour tells which part was drawn there. Radio buttons depend on the full-colour switch,
 * so those tests set it before drawing. The last test puts the glyphs on one enlarged sheet to be
 * judged by eye.
 */
#include <gtest/gtest.h>

#include "controls/base/colormath.h"
#include "controls/base/glyphs.h"
#include "pixelcanvas.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::PixelCanvas;
using Points = std::set<std::pair<int, int>>;

namespace {

// These must stay different from one another: the tests count pixels by colour, and two equal
// colours would merge their counts.
constexpr TColor kFrame = 0x00804020, kTick = 0x00000080, kFill = 0x00F0FFF0, kFocus = 0x00FFF0F0,
                 kDisabled = 0x00D0D0D0, kReadOnly = 0x00C0FFFF, kBack = 0x00E0E0E0;

TGlyphColors Colors() {
  TGlyphColors c;
  c.FrameColor = kFrame;
  c.TickColor = kTick;
  c.FillColor = kFill;
  c.FocusColor = kFocus;
  c.DisabledColor = kDisabled;
  c.HotStartColor = 0x00FFFFFF;
  c.HotEndColor = 0x00FF8000;
  c.ReadOnlyColor = kReadOnly;
  return c;
}

// Seven columns of three pixels each, 21 in all. The column tops run 5, 6, 7 down to the corner at
// x = 5, then 6, 5, 4, 3 up to the right.
const Points kTickPoints = {{3, 5}, {3, 6}, {3, 7}, {4, 6}, {4, 7}, {4, 8}, {5, 7}, {5, 8}, {5, 9}, {6, 6}, {6, 7},
                            {6, 8}, {7, 5}, {7, 6}, {7, 7}, {8, 4}, {8, 5}, {8, 6}, {9, 3}, {9, 4}, {9, 5}};

TEST(Glyphs, CheckBoxTickFillAndStates) {
  const struct {
    const char* Name;
    TCheckBoxState State;
    uint8_t DrawState;
    bool Focused, ReadOnly;
    TColor Fill, Tick;
  } cases[] = {
      {"normal", cbChecked, dsNormal, false, false, kFill, kTick},
      {"focused", cbChecked, dsNormal, true, false, kFocus, kTick},
      {"pressed", cbChecked, dsPressed, false, false, DarkenColor(kFocus, 20), kTick},
      {"disabled", cbChecked, dsDisabled, false, false, kDisabled, clBtnShadow},
      {"read-only", cbChecked, dsNormal, false, true, kReadOnly, kTick},
      // Read-only and focused keeps the focus colour unless ReadOnlyColorOnFocus.
      {"read-only focused", cbChecked, dsNormal, true, true, kFocus, kTick},
  };
  for (const auto& c : cases) {
    PixelCanvas canvas(13, 13);
    TGlyphColors colors = Colors();
    colors.ReadOnly = c.ReadOnly;
    DrawCheckBoxGlyph(*canvas.Canvas, {0, 0, 13, 13}, c.State, c.DrawState, c.Focused, htsInterior, colors);
    EXPECT_EQ(canvas.ChangedIn(c.Tick), kTickPoints) << c.Name;
    EXPECT_EQ(canvas.At(0, 0), kFrame) << c.Name;
    EXPECT_EQ(canvas.At(12, 12), kFrame) << c.Name;
    EXPECT_EQ(canvas.At(2, 2), ColorToRGB(c.Fill)) << c.Name;
    // A one-pixel frame leaves 11 x 11 inside the 13 x 13 box, and the tick covers 21 of those.
    EXPECT_EQ(canvas.ChangedIn(c.Fill).size(), 11u * 11u - 21u) << c.Name;
  }
  PixelCanvas grayed(13, 13);
  DrawCheckBoxGlyph(*grayed.Canvas, {0, 0, 13, 13}, cbGrayed, dsNormal, false, htsInterior, Colors());
  // The grayed state is a 7 x 7 block starting at (3, 3), in the tick colour, in place of the
  // tick.
  EXPECT_EQ(grayed.ChangedIn(kTick).size(), 7u * 7u);
  EXPECT_EQ(grayed.At(3, 3), kTick);
  EXPECT_EQ(grayed.At(2, 3), kFill);
  PixelCanvas hot(13, 13);
  DrawCheckBoxGlyph(*hot.Canvas, {0, 0, 13, 13}, cbUnchecked, dsHot, false, htsFrame, Colors());
  EXPECT_EQ(hot.At(0, 0), 0x00FF8000);
  // (1, 1) is fill in the other states, so here the hot frame is two pixels thick.
  EXPECT_EQ(hot.At(1, 1), 0x00FF8000);
}

TEST(Glyphs, RadioOutlineInFullColour) {
  SetFullColorDisplay(true);
  PixelCanvas canvas(13, 13);
  DrawRadioGlyph(*canvas.Canvas, {0, 0, 13, 13}, false, dsNormal, false, htsFrame, Colors(), kBack, false, clLime);
  // Expected outline shades: e is the frame at 128/255 over the back colour, v a faint 40/255, and
  // l the frame itself with its luminance raised by 10.
  const TColor e = BlendColors(kFrame, kBack, 128), v = BlendColors(kFrame, kBack, 40), l = LightenColor(kFrame, 10);
  const struct {
    int X, Y;
    TColor Color;
  } pixels[] = {
      {0, 0, kBack},  {2, 0, kBack},  {3, 0, v}, {4, 0, e}, {5, 0, l}, {6, 0, kFrame}, {1, 2, e}, {2, 2, l},
      {12, 6, kFrame}, {9, 12, v},   {6, 6, kFill},
      // Anti-aliasing blends the frame over what lies there.
      {4, 1, BlendColors(kFrame, kFill, 128)}, {5, 1, BlendColors(kFrame, kFill, 80)},
      {6, 1, BlendColors(kFrame, kFill, 40)}, {1, 3, BlendColors(kFrame, kFrame, 80)},
  };
  for (const auto& p : pixels) EXPECT_EQ(canvas.At(p.X, p.Y), p.Color) << p.X << "," << p.Y;
}

TEST(Glyphs, RadioWithoutFullColourAndChecked) {
  SetFullColorDisplay(false);
  PixelCanvas canvas(13, 13);
  DrawRadioGlyph(*canvas.Canvas, {0, 0, 13, 13}, true, dsNormal, false, htsFrame, Colors(), kBack, false, clLime);
  // Without full colour the outline is not blended: these sixteen pixels, mirrored about the
  // centre (6, 6), take a fixed light grey, and (4, 1) gets the plain frame colour.
  const Points sixteen = {{5, 1}, {7, 1}, {3, 2}, {9, 2}, {2, 3}, {10, 3}, {1, 5}, {11, 5},
                          {1, 7}, {11, 7}, {2, 9}, {10, 9}, {3, 10}, {9, 10}, {5, 11}, {7, 11}};
  EXPECT_EQ(canvas.ChangedIn(0x00C0C0C0), sixteen);
  EXPECT_EQ(canvas.At(4, 1), kFrame);
  EXPECT_EQ(canvas.At(3, 0), kBack);  // V is the back colour without full colour
  // The dot: a 3 x 3 centre and the four tips in the tick colour; without full colour the edge too.
  EXPECT_EQ(canvas.ChangedIn(kTick).size(), 9u + 4u + 8u);
  SetFullColorDisplay(true);
  PixelCanvas full(13, 13);
  DrawRadioGlyph(*full.Canvas, {0, 0, 13, 13}, true, dsDisabled, false, htsFrame, Colors(), kBack, false, clLime);
  // In full colour the eight edge pixels of the dot leave this count. They are blended instead, at
  // 153/255 over the fill, as (5, 4) shows.
  EXPECT_EQ(full.ChangedIn(clBtnShadow).size(), 9u + 4u);
  EXPECT_EQ(full.At(5, 4), BlendColors(clBtnShadow, kDisabled, 153));
}

TEST(Glyphs, RadioHotAndTransparent) {
  SetFullColorDisplay(true);
  PixelCanvas hot(13, 13);
  TGlyphColors colors = Colors();
  DrawRadioGlyph(*hot.Canvas, {0, 0, 13, 13}, false, dsHot, false, htsFrame, colors, kBack, false, clLime);
  // With htsFrame the hot end colour takes the place of the frame colour: the outline is built
  // from it, the ring inside is a little lighter, and the corner at (3, 2) blends it over the fill
  // at 150/255.
  EXPECT_EQ(hot.At(6, 0), colors.HotEndColor);
  EXPECT_EQ(hot.At(6, 1), LightenColor(colors.HotEndColor, 10));
  EXPECT_EQ(hot.At(4, 1), colors.HotEndColor);
  EXPECT_EQ(hot.At(3, 2), BlendColors(colors.HotEndColor, kFill, 150));
  PixelCanvas masked(13, 13);
  DrawRadioGlyph(*masked.Canvas, {0, 0, 13, 13}, false, dsNormal, false, htsFrame, colors, kBack, true, clLime);
  EXPECT_EQ(masked.At(0, 0), clLime);
  // In the opaque drawing (3, 0) and (4, 0) are blends of frame and back colour. Here they must be
  // the pure mask colour, since a blend would not match it and would stay behind as a fringe.
  EXPECT_EQ(masked.At(3, 0), clLime);
  EXPECT_EQ(masked.At(4, 0), clLime);
}

TEST(Glyphs, DropDownArrowSevenByFour) {
  const struct {
    TRect Rect;
    int Tip;  // cy + 2; cy is one less for an even height
  } cases[] = {{{0, 0, 16, 16}, 9}, {{0, 0, 16, 17}, 10}, {{2, 4, 18, 19}, 13}};
  for (const auto& c : cases) {
    PixelCanvas canvas(24, 24);
    canvas.Canvas->Brush.Color = clBtnFace;
    DrawDropDownArrow(*canvas.Canvas, c.Rect, 0, false, true);
    // Drawing must leave the caller's brush colour as it was, and the pen solid.
    EXPECT_EQ(canvas.Canvas->Brush.Color, clBtnFace);
    EXPECT_EQ(canvas.Canvas->Pen.Style, psSolid);
    const int cx = c.Rect.Left + c.Rect.Width() / 2;
    Points expected;
    // Built upwards from the tip: rows of 1, 3, 5 and 7 pixels, 16 in all.
    for (int row = 0; row < 4; ++row)
      for (int x = cx - row; x <= cx + row; ++x) expected.insert({x, c.Tip - row});
    EXPECT_EQ(canvas.ChangedIn(clBlack), expected) << c.Tip;
  }
}

TEST(Glyphs, ArrowColoursAndDirections) {
  const struct {
    uint8_t Direction;
    // One tip and one base corner are enough to tell the four directions apart; the count of 16
    // checks the size.
    std::pair<int, int> Tip, Base;
  } cases[] = {{adUp, {8, 5}, {5, 8}}, {adDown, {8, 8}, {5, 5}}, {adLeft, {6, 7}, {9, 4}}, {adRight, {9, 7}, {6, 4}}};
  for (const auto& c : cases) {
    PixelCanvas canvas(16, 16);
    canvas.Canvas->Brush.Color = clBlack;
    DrawArrowGlyph(*canvas.Canvas, {0, 0, 16, 15}, 0, c.Direction, false, true);
    Points drawn = canvas.ChangedIn(cl3DDkShadow);  // black brush: dark grey glyph
    EXPECT_EQ(drawn.size(), 16u) << int(c.Direction);
    EXPECT_TRUE(drawn.count(c.Tip)) << int(c.Direction);
    EXPECT_TRUE(drawn.count(c.Base)) << int(c.Direction);
  }
  PixelCanvas disabled(16, 16);
  DrawArrowGlyph(*disabled.Canvas, {0, 0, 16, 15}, 0, adDown, false, false);
  EXPECT_EQ(disabled.ChangedIn(clBtnShadow).size(), 16u);
}

TEST(Glyphs, CloseCrossSizeFollowsTheHeight) {
  PixelCanvas small(40, 20), large(40, 20), narrow(40, 20);
  // Heights 10 and 11 lie on either side of the step from the small cross to the large one.
  DrawCloseCross(*small.Canvas, {0, 0, 30, 10}, clRed);
  DrawCloseCross(*large.Canvas, {0, 0, 30, 11}, clRed);
  // Tall enough for the large cross but just 8 wide, so the small one has to be used.
  DrawCloseButtonGlyph(*narrow.Canvas, {0, 0, 8, 16}, 0, false, true);
  auto width = [](const Points& p) {
    // With no points the result is -1 - 100 + 1 = -100, which would pass an upper limit; the
    // narrow canvas is therefore also checked for pixels.
    int lo = 100, hi = -1;
    for (auto [x, y] : p) lo = std::min(lo, x), hi = std::max(hi, x);
    return hi - lo + 1;
  };
  EXPECT_LE(width(small.ChangedIn(clRed)), 7);
  EXPECT_GT(width(large.ChangedIn(clRed)), width(small.ChangedIn(clRed)));
  EXPECT_LE(width(narrow.ChangedIn(clBlack)), 7);
  EXPECT_FALSE(narrow.ChangedIn(clBlack).empty());
}

TEST(Glyphs, AllGlyphsForAPerson) {
  SetFullColorDisplay(true);
  // Eight columns and four rows of 20-pixel cells with a margin of 4.
  QImage sheet(8 * 20 + 4, 4 * 20 + 4, QImage::Format_RGB32);
  sheet.fill(ToQRgb(clBtnFace));
  {
    // The canvas lives in its own block so that it is gone before the sheet is scaled and saved.
    TCanvas canvas(&sheet);
    canvas.Brush.Color = clBtnFace;
    for (int s = 0; s < 4; ++s) {
      const int x = 4 + s * 20;
      // s serves as draw state and, further down, as arrow direction. The check state has fewer
      // values, so s % 3 wraps and the fourth box repeats the first state.
      DrawCheckBoxGlyph(canvas, {x, 4, x + 13, 17}, TCheckBoxState(s % 3), s, s == 0, htsInterior, Colors());
      DrawRadioGlyph(canvas, {x + 80, 4, x + 93, 17}, s % 2 == 0, s, false, s == 2 ? htsFrame : htsInterior, Colors(),
                     clBtnFace, false, clLime);
      DrawArrowGlyph(canvas, {x, 24, x + 16, 40}, 0, uint8_t(s), false, true);
      DrawArrowGlyph(canvas, {x + 80, 24, x + 96, 40}, gsThemed, uint8_t(s), false, true);
    }
    DrawDropDownArrow(canvas, {4, 44, 20, 60}, 0, false, true);
    DrawDropDownArrow(canvas, {24, 44, 40, 60}, 0, false, false);
    // Heights 10 and 20 show both sizes of the cross.
    DrawCloseButtonGlyph(canvas, {44, 44, 60, 54}, 0, false, true);
    DrawCloseButtonGlyph(canvas, {64, 44, 84, 64}, 0, false, true);
  }
  // Enlarged four times so that single pixels can be seen. The test itself checks just that the
  // image could be saved.
  EXPECT_TRUE(sheet.scaled(sheet.size() * 4).save(tavrino::test::OutputPath(QStringLiteral("glyphs.png"))));
}

}  // namespace
