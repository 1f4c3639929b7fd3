#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "skin/base/skinerror.h"
#include "skin/effects/effectbmp.h"

namespace tavrino::skin {
namespace {

// A picture filled with one grey level, or by a function of the position.
TbsEffectBmp Filled(int w, int h, std::function<TColor(int, int)> f) {
  TbsEffectBmp b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, f(x, y));
  return b;
}
TColor Grey(int v) { return v | (v << 8) | (v << 16); }
TbsEffectBmp Plain(int w, int h, int level) {
  return Filled(w, h, [level](int, int) { return Grey(level); });
}
int Level(const TbsEffectBmp& b, int x, int y) { return b.Pixel(x, y) & 0xFF; }
// Every pixel numbered, so moved pixels show where they came from.
TbsEffectBmp Numbered(int w, int h) {
  return Filled(w, h, [w](int x, int y) { return Grey(y * w + x); });
}

TEST(EffectBmp, LayoutIsTwentyFourBitRowsPaddedToFourBytes) {
  for (int w : {1, 2, 3, 4, 5, 7}) {
    TbsEffectBmp b(w, 3);
    EXPECT_EQ(b.RowStride(), w * 3 + w % 4) << w;
    EXPECT_EQ(b.RowStride() % 4, 0) << w;
    EXPECT_EQ(b.Size, b.RowStride() * 3) << w;
  }
  TbsEffectBmp b(2, 1);
  b.SetPixel(1, 0, 0x332211);  // red 0x11, green 0x22, blue 0x33
  EXPECT_EQ(b.Bits()[3], 0x33);
  EXPECT_EQ(b.Bits()[4], 0x22);
  EXPECT_EQ(b.Bits()[5], 0x11);
}

TEST(EffectBmp, AFailedAllocationRaisesInsteadOfLeavingNoPixels) {
  EXPECT_THROW(TbsEffectBmp(100000000, 1), ESkinError);
  TbsEffectBmp empty(0, 5);
  EXPECT_EQ(empty.Width, 0);
  EXPECT_EQ(empty.Bits(), nullptr);
  empty.SplitBlur(2);  // effects on an empty picture do nothing
  empty.Mosaic(3);
}

TEST(EffectBmp, MorphMixesChannelsRoundingHalvesToEvenAndClampsTheFactor) {
  struct Case {
    int self, bmp;
    double kf;
    int expected;
  } cases[] = {
      {10, 20, 0.5, 15}, {10, 11, 0.5, 10}, {11, 12, 0.5, 12},  // 10.5 -> 10, 11.5 -> 12
      {10, 200, -1, 10}, {10, 200, 2, 200},                    // Kf outside 0..1 is clamped
      {10, 200, std::nan(""), 10},
  };
  for (const Case& c : cases) {
    TbsEffectBmp a = Plain(3, 2, c.self);
    a.Morph(Plain(3, 2, c.bmp), c.kf);
    EXPECT_EQ(Level(a, 2, 1), c.expected) << c.self << " over " << c.bmp << " by " << c.kf;
  }
  TbsEffectBmp a = Plain(3, 2, 10);
  a.Morph(Plain(4, 2, 200), 1);  // sizes differ: nothing
  EXPECT_EQ(Level(a, 0, 0), 10);

  for (double kf : {-1.0, 2.0}) {
    TbsEffectBmp bright = Plain(1, 1, 100), dark = Plain(1, 1, 100);
    bright.ChangeBrightness(kf);
    dark.ChangeDarkness(kf);
    EXPECT_EQ(Level(bright, 0, 0), kf < 0 ? 100 : 255);
    EXPECT_EQ(Level(dark, 0, 0), kf < 0 ? 100 : 0);
  }
}

TEST(EffectBmp, RectangleCopiesTakeInclusiveOrExclusiveEdgesAndStayInside) {
  TbsEffectBmp copy = Plain(5, 5, 0), morph = Plain(5, 5, 0);
  copy.CopyRect(Plain(5, 5, 200), {0, 0, 2, 2}, 0, 0);
  morph.MorphRect(Plain(5, 5, 200), 1, {0, 0, 2, 2}, 0, 0);
  int copied = 0, mixed = 0;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      copied += Level(copy, x, y) == 200;
      mixed += Level(morph, x, y) == 200;
    }
  EXPECT_EQ(copied, 9);  // 3 x 3: right and bottom inclusive
  EXPECT_EQ(mixed, 4);   // 2 x 2
  EXPECT_EQ(Level(copy, 2, 2), 200);
  EXPECT_EQ(Level(morph, 1, 1), 200);

  // Windows reaching outside either picture touch only the pixels both have.
  TbsEffectBmp a = Plain(4, 4, 0);
  const TbsEffectBmp small = Numbered(2, 2);
  a.CopyRect(small, {-3, -3, 10, 10}, -1, -1);
  a.MorphRect(small, 0.5, {-5, 2, 40, 40}, 1, 1);
  a.CopyRect(small, {2, 2, 3, 3}, 1, 1);  // source window mostly outside the 2 x 2 picture
  EXPECT_EQ(Level(a, 2, 2), Level(small, 1, 1));
  EXPECT_EQ(Level(a, 3, 3), 0);
}

TEST(EffectBmp, GradientsAndSlidesMoveInFromTheirEdges) {
  // Left gradient with Kf 0: b becomes 1, column 0 is BMP, column 1 keeps Self.
  TbsEffectBmp a = Plain(6, 2, 0);
  a.MorphLeftGrad(Plain(6, 2, 200), 0);
  EXPECT_EQ(Level(a, 0, 1), 200);
  EXPECT_EQ(Level(a, 1, 1), 0);

  // Push with Kf 0: BMP's last column into column 0, Self shifted right by one.
  TbsEffectBmp p = Numbered(5, 1);
  p.MorphPush(Filled(5, 1, [](int x, int) { return Grey(100 + x); }), 0);
  EXPECT_EQ(Level(p, 0, 0), 104);
  for (int x = 1; x < 5; ++x) EXPECT_EQ(Level(p, x, 0), x - 1);

  // Slides: BMP's last b columns cover the first b (left), its first b cover the last b (right).
  TbsEffectBmp l = Plain(6, 1, 0), r = Plain(6, 1, 0);
  const TbsEffectBmp src = Filled(6, 1, [](int x, int) { return Grey(100 + x); });
  l.MorphLeftSlide(src, 0.5);
  r.MorphRightSlide(src, 0.5);
  EXPECT_EQ((std::vector<int>{Level(l, 0, 0), Level(l, 1, 0), Level(l, 2, 0), Level(l, 3, 0)}),
            (std::vector<int>{103, 104, 105, 0}));
  EXPECT_EQ((std::vector<int>{Level(r, 2, 0), Level(r, 3, 0), Level(r, 4, 0), Level(r, 5, 0)}),
            (std::vector<int>{0, 100, 101, 102}));

  // MorphGrad picks the vertical variant on tall pictures: whole rows change.
  TbsEffectBmp tall = Plain(10, 20, 0), wide = Plain(20, 20, 0);
  tall.MorphGrad(Plain(10, 20, 200), 0.5);
  wide.MorphGrad(Plain(20, 20, 200), 0.5);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(Level(tall, x, 10), 200);
  EXPECT_EQ(Level(tall, 5, 0), Level(tall, 0, 0));
  EXPECT_EQ(Level(wide, 10, 0), 200);
  EXPECT_EQ(Level(wide, 10, 19), 200);
  EXPECT_NE(Level(wide, 0, 5), 200);

  // Vertical gradient whose step would be 1/0 keeps t at 0: every row becomes BMP's.
  TbsEffectBmp v = Plain(2, 3, 0);
  v.MorphVGrad(Plain(2, 3, 50), 1.0 / 3);  // b = 1, c = (3 - 1 - 1) div 2 = 0
  for (int y = 0; y < 3; ++y) EXPECT_EQ(Level(v, 0, y), 50);
}

TEST(EffectBmp, TransitionsOfOnePixelOrWildFactorsStayInside) {
  for (double kf : {-5.0, 0.0, 0.5, 1.0, 7.0, 1e300, std::nan("")}) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 4}, std::pair{4, 1}}) {
      TbsEffectBmp a = Numbered(w, h);
      const TbsEffectBmp b = Plain(w, h, 9);
      a.MorphHGrad(b, kf);
      a.MorphVGrad(b, kf);
      a.MorphLeftGrad(b, kf);
      a.MorphRightGrad(b, kf);
      a.MorphPush(b, kf);
      a.MorphLeftSlide(b, kf);
      a.MorphRightSlide(b, kf);
    }
  }
}

TEST(EffectBmp, MosaicTakesEachBlocksTopLeftColour) {
  TbsEffectBmp m = Numbered(4, 4);
  m.Mosaic(3);
  // Blocks 3x3 (from pixel 0), 1x3 (from 3), 3x1 (from 12) and 1x1 (15).
  const int expected[4][4] = {{0, 0, 0, 3}, {0, 0, 0, 3}, {0, 0, 0, 3}, {12, 12, 12, 15}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Level(m, x, y), expected[y][x]) << x << "," << y;
  TbsEffectBmp one = Numbered(4, 4);
  one.Mosaic(1);
  EXPECT_EQ(Level(one, 3, 3), 15);
}

TEST(EffectBmp, PixelEffects) {
  TbsEffectBmp g = Filled(3, 1, [](int x, int) { return x == 0 ? 0xFFFFFF : x == 1 ? 0 : 0x0000FF; });
  g.GrayScale();
  EXPECT_EQ(g.Pixel(0, 0), 0xFFFFFF);
  EXPECT_EQ(g.Pixel(1, 0), 0);
  EXPECT_EQ(g.Pixel(2, 0), Grey(76));  // 0.3 x 255 = 76.5 -> 76
  g.Invert();
  EXPECT_EQ(g.Pixel(0, 0), 0);

  // Noise moves every channel by r - Amount div 2 with 0 <= r < Amount; mono noise moves all three alike.
  TbsEffectBmp::SeedNoise(7);
  TbsEffectBmp mono = Plain(20, 20, 128), colour = Plain(20, 20, 128);
  mono.AddMonoNoise(10);
  colour.AddColorNoise(10);
  bool colourDiffers = false;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const TColor m = mono.Pixel(x, y), c = colour.Pixel(x, y);
      EXPECT_EQ(m, Grey(m & 0xFF));
      EXPECT_GE(m & 0xFF, 123);
      EXPECT_LE(m & 0xFF, 132);
      colourDiffers |= c != Grey(c & 0xFF);
    }
  EXPECT_TRUE(colourDiffers);

  // Tint only under the mask's non-white pixels.
  TbsEffectBmp t = Plain(2, 1, 0);
  t.MaskFillColor(Filled(2, 2, [](int x, int) { return x == 0 ? 0 : 0xFFFFFF; }), 0x0000FF, 0.5);
  EXPECT_EQ(t.Pixel(0, 0), 0x000080);  // red 127.5 -> 128
  EXPECT_EQ(t.Pixel(1, 0), 0);
}

TEST(EffectBmp, BlursOfTinyPicturesAndAnyAmountStayInside) {
  // The neighbour one past the last row or column is kept inside the picture.
  for (int amount : {-3, -1, 1, 2, 5}) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 3}, std::pair{3, 1}, std::pair{4, 4}}) {
      TbsEffectBmp a = Numbered(w, h);
      const TbsEffectBmp mask = Filled(w, h + 1, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFF : 0; });
      a.SplitBlur(amount);
      a.MaskBlur(mask, amount);
      a.MaskAntialiasing(mask, amount);
    }
  }
  TbsEffectBmp one = Plain(1, 1, 40);
  one.SplitBlur(1);
  EXPECT_EQ(Level(one, 0, 0), 40);

  // Only the masked shape's edge is smoothed.
  TbsEffectBmp a = Filled(6, 6, [](int x, int) { return x < 3 ? 0 : Grey(200); });
  const TbsEffectBmp mask = Filled(6, 6, [](int x, int) { return x < 4 ? 0 : 0xFFFFFF; });
  a.MaskAntialiasing(mask, 1);
  EXPECT_EQ(Level(a, 0, 2), 0);    // inside the shape, no white neighbour
  EXPECT_EQ(Level(a, 3, 2), 100);  // at the edge: (0 + 0 + 200 + 200) / 4
  EXPECT_EQ(Level(a, 5, 2), 200);  // outside the shape
}

TEST(EffectBmp, TurnsFlipsAndResizesKeepInsideTheTarget) {
  const TbsEffectBmp src = Numbered(3, 2);
  TbsEffectBmp ccw(2, 3), cw(2, 3), flip(3, 2);
  src.Rotate90_1(ccw);
  src.Rotate90_2(cw);
  src.FlipVert(flip);
  EXPECT_EQ(Level(ccw, 0, 2), 0);  // (0, 0) -> (y, Width - 1 - x)
  EXPECT_EQ(Level(ccw, 1, 0), 5);
  EXPECT_EQ(Level(cw, 1, 0), 0);  // (0, 0) -> (Height - 1 - y, x)
  EXPECT_EQ(Level(flip, 0, 1), 0);

  // Targets of the wrong size get what fits.
  TbsEffectBmp tiny(1, 1), big = Plain(9, 9, 7);
  src.Rotate90_1(tiny);
  src.Rotate90_2(tiny);
  src.FlipVert(tiny);
  src.Rotate90_1(big);
  EXPECT_EQ(Level(big, 8, 8), 7);

  TbsEffectBmp twice = Plain(7, 5, 0);
  Numbered(3, 2).Resize(twice);
  EXPECT_EQ(Level(twice, 0, 0), 0);
  EXPECT_EQ(Level(twice, 6, 4), 5);
  Numbered(3, 2).Resize(tiny);
}

}  // namespace
}  // namespace tavrino::skin
