#include <gtest/gtest.h>

#include <QPainter>

#include "skin/effects/skinbitmap.h"
#include "testsupport.h"

namespace tavrino::skin {
namespace {

// A W x H source whose pixel (x, y) is opaque with blue x and green y.
void Ramp(TbsBitmap& b, int W, int H) {
  b.SetSize(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) b.Bits()[x + y * W] = 0xFF000000 | TbsColor(y) << 8 | TbsColor(x);
}

int SourceX(TbsColor c) { return (c >> 24) == 0 ? -1 : int(c & 0xFF); }
int SourceY(TbsColor c) { return (c >> 24) == 0 ? -1 : int((c >> 8) & 0xFF); }

// The source column of each pixel of row Y (-1 where nothing was drawn).
std::vector<int> Columns(const TbsBitmap& b, int Y) {
  std::vector<int> cols;
  for (int x = 0; x < b.Width(); ++x) cols.push_back(SourceX(b.Pixel(x, Y)));
  return cols;
}

std::vector<int> Columns(const QImage& img, int Y) {
  std::vector<int> cols;
  for (int x = 0; x < img.width(); ++x) cols.push_back(SourceX(img.pixel(x, Y)));
  return cols;
}

TEST(SkinBitmapDraw, SourceAndDestinationRectangles) {
  TbsBitmap src;
  Ramp(src, 4, 3);
  const struct {
    const char* Name;
    TRect Dst, Src;
    std::vector<int> Row0;  // source columns landing in row 0 of a 6 x 3 destination
  } cases[] = {
      {"same size", {1, 0, 5, 3}, {0, 0, 4, 3}, {-1, 0, 1, 2, 3, -1}},
      {"one pixel past the source", {0, 0, 5, 3}, {0, 0, 5, 3}, {-1, -1, -1, -1, -1, -1}},
      {"above the source", {0, 0, 4, 3}, {0, -1, 4, 2}, {-1, -1, -1, -1, -1, -1}},
      {"half outside on the left", {-2, 0, 2, 3}, {0, 0, 4, 3}, {2, 3, -1, -1, -1, -1}},
      {"stretched 2 to 4 truncates", {0, 0, 4, 3}, {0, 0, 2, 3}, {0, 0, 0, 1, -1, -1}},
      {"stretched 4 to 6", {0, 0, 6, 3}, {0, 0, 4, 3}, {0, 0, 1, 1, 2, 3}},
      {"one pixel wide takes the middle", {2, 0, 3, 3}, {0, 0, 4, 3}, {-1, -1, 1, -1, -1, -1}},
      {"empty source", {0, 0, 6, 3}, {2, 0, 2, 3}, {-1, -1, -1, -1, -1, -1}},
      {"stretched and cut on the left", {-2, 0, 6, 3}, {0, 0, 4, 3}, {0, 1, 1, 2, 2, 3}},
  };
  for (const auto& c : cases) {
    TbsBitmap dst;
    dst.SetSize(6, 3);
    src.Draw(dst, c.Dst, c.Src);
    EXPECT_EQ(Columns(dst, 0), c.Row0) << c.Name;
  }
  // Rows are chosen like columns: a two-row source stretched to three rows takes rows 0, 0, 1.
  TbsBitmap dst;
  dst.SetSize(4, 3);
  src.Draw(dst, {0, 0, 4, 3}, {0, 1, 4, 3});
  EXPECT_EQ(SourceY(dst.Pixel(0, 0)), 1);
  EXPECT_EQ(SourceY(dst.Pixel(0, 1)), 1);
  EXPECT_EQ(SourceY(dst.Pixel(0, 2)), 2);
}

TEST(SkinBitmapDraw, PixelBufferStretchingRounds) {
  TbsBitmap src;
  Ramp(src, 2, 1);
  QImage buffer(4, 1, QImage::Format_ARGB32);
  buffer.fill(0);
  DrawIntoPixelBuffer(src, buffer, {0, 0, 4, 1}, {0, 0, 2, 1});
  EXPECT_EQ(Columns(buffer, 0), (std::vector<int>{0, 0, 1, 1}));

  // Tiling onto a painter of a 32-bit picture draws into it the same way, and pictures without alpha
  // stay opaque.
  QImage rgb(5, 2, QImage::Format_RGB32);
  rgb.fill(Qt::white);
  src.Transparent = true;
  src.Bits()[1] = bsTransparentColor;
  {
    QPainter p(&rgb);
    p.translate(1, 0);
    src.Tile(p, {0, 0, 3, 1}, {0, 0, 2, 1});
  }
  EXPECT_EQ(Columns(rgb, 0), (std::vector<int>{255, 0, 255, 0, 255})) << "key pixels leave the white";
  EXPECT_EQ(rgb.pixel(1, 0), 0xFF000000u);
  EXPECT_EQ(rgb.pixel(0, 1), 0xFFFFFFFFu);
}

TEST(SkinBitmapDraw, ModesOntoBitmaps) {
  TbsBitmap src, dst;
  src.SetSize(3, 1);
  const TbsColor pixels[] = {bsTransparentColor, 0x40102030, 0x80FF0000};
  std::copy(std::begin(pixels), std::end(pixels), src.Bits());
  const TbsColor under = 0xFF00FF00;
  auto drawn = [&] {
    dst.SetSize(3, 1);
    dst.Clear(under);
    src.Draw(dst, 0, 0);
    return std::vector<TbsColor>(dst.Bits(), dst.Bits() + 3);
  };
  EXPECT_EQ(drawn(), std::vector<TbsColor>(std::begin(pixels), std::end(pixels))) << "copy";
  src.Transparent = true;
  EXPECT_EQ(drawn(), (std::vector<TbsColor>{under, 0xFF102030, 0xFFFF0000})) << "key";
  src.AlphaBlend = true;
  EXPECT_EQ(drawn(), (std::vector<TbsColor>{under, BlendPixel(pixels[1], under), BlendPixel(pixels[2], under)}))
      << "alpha wins over key";
  // Stretched key and alpha draws reuse the fetched row for rows that take the same source row.
  dst.SetSize(6, 2);
  dst.Clear(under);
  src.Draw(dst, {0, 0, 6, 2}, {0, 0, 3, 1});
  EXPECT_EQ(dst.Pixel(0, 1), under);
  EXPECT_EQ(dst.Pixel(5, 1), BlendPixel(pixels[2], under));
}

TEST(SkinBitmapDraw, TilesCoverTheRectangleColumnByColumn) {
  TbsBitmap src;
  Ramp(src, 10, 10);
  TbsBitmap dst;
  dst.SetSize(27, 12);
  src.Tile(dst, {1, 1, 26, 11}, {0, 0, 10, 10});
  std::vector<int> expected{-1};
  for (int tile : {10, 10, 5})
    for (int x = 0; x < tile; ++x) expected.push_back(x);
  expected.push_back(-1);
  EXPECT_EQ(Columns(dst, 1), expected) << "tiles of widths 10, 10 and 5";
  EXPECT_EQ(Columns(dst, 0), std::vector<int>(27, -1));

  // A clip inside the second tile draws only that tile; an empty clip draws them all.
  dst.SetSize(25, 10);
  dst.Clear(0);
  src.TileClip(dst, {0, 0, 25, 10}, {12, 2, 13, 3}, {0, 0, 10, 10});
  EXPECT_EQ(SourceX(dst.Pixel(9, 5)), -1);
  EXPECT_EQ(SourceX(dst.Pixel(10, 5)), 0);
  EXPECT_EQ(SourceX(dst.Pixel(20, 5)), -1);
  src.TileClip(dst, {0, 0, 25, 10}, {}, {0, 0, 10, 10});
  EXPECT_EQ(SourceX(dst.Pixel(24, 9)), 4);

  // Through a painter on the bitmap itself, its translation applies.
  dst.Clear(0);
  {
    QPainter p(dst.DC());
    p.translate(3, 0);
    src.Tile(p, {0, 0, 4, 10}, {0, 0, 2, 10});
  }
  EXPECT_EQ(Columns(dst, 0).at(3), 0);
  EXPECT_EQ(Columns(dst, 0).at(6), 1);
  EXPECT_EQ(Columns(dst, 0).at(7), -1);
}

TEST(SkinBitmapDraw, MergeDrawFillsUnderTranslucentPixels) {
  TbsBitmap over, under;
  over.SetSize(3, 1);
  const TbsColor mine[] = {0xFF111111, 0x00222222, 0x80333333};
  std::copy(std::begin(mine), std::end(mine), over.Bits());
  under.SetSize(4, 1);
  const TbsColor theirs[] = {0x01AAAAAA, 0xFFBBBBBB, 0x40CCCCCC, 0xFFDDDDDD};
  std::copy(std::begin(theirs), std::end(theirs), under.Bits());
  over.MergeDraw(under, 0, 0, {1, 0, 9, 1});
  EXPECT_EQ(over.Pixel(0, 0), 0xFF111111u) << "opaque stays";
  EXPECT_EQ(over.Pixel(1, 0), 0x40CCCCCCu) << "alpha 0 takes the source pixel with its alpha";
  EXPECT_EQ(over.Pixel(2, 0), BlendPixel(0x80333333, 0xFFDDDDDD)) << "the destination blends over the source";
}

TEST(SkinBitmapDraw, ModesOntoPainters) {
  TbsBitmap src;
  src.SetSize(2, 2);
  const TbsColor pixels[] = {bsTransparentColor, 0x80FF0000, 0xFF0000FF, 0x00FFFFFF};
  std::copy(std::begin(pixels), std::end(pixels), src.Bits());
  auto drawn = [&](bool Transparent, bool AlphaBlend) {
    src.Transparent = Transparent;
    src.AlphaBlend = AlphaBlend;
    QImage target(4, 4, QImage::Format_ARGB32);
    target.fill(0xFF00FF00);
    QPainter p(&target);
    src.Draw(p, {0, 0, 4, 4}, {0, 0, 2, 2});
    return target;
  };
  const QImage copy = drawn(false, false), key = drawn(true, false), alpha = drawn(false, true);
  // Copy and key go through Qt's nearest-pixel scaling (source pixel centres), alpha through the
  // bitmap draw.
  EXPECT_EQ(copy.pixel(2, 0), 0x80FF0000u) << "copy: the source's own alpha";
  EXPECT_EQ(qAlpha(copy.pixel(1, 1)), 0);
  EXPECT_EQ(key.pixel(1, 1), 0xFF00FF00u) << "key: the destination shows";
  EXPECT_EQ(key.pixel(0, 3), 0xFF0000FFu);
  EXPECT_EQ(key.pixel(3, 3), 0xFFFFFFFFu) << "key: other pixels land opaque";
  // Alpha: read, blended like a bitmap, written back.
  TbsBitmap expected;
  expected.SetSize(4, 4);
  expected.Clear(0xFF00FF00);
  src.Draw(expected, TRect{0, 0, 4, 4}, TRect{0, 0, 2, 2});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(alpha.pixel(x, y), expected.Pixel(x, y)) << x << "," << y;

  // A painter on a bitmap's canvas draws straight into its pixels, moved by the painter's origin.
  TbsBitmap canvasOwner;
  canvasOwner.SetSize(4, 4);
  QPainter* canvas = canvasOwner.Canvas();
  ASSERT_TRUE(canvas->isActive());
  canvas->save();
  canvas->translate(2, 1);
  src.Draw(*canvas, 0, 0);
  canvas->restore();
  EXPECT_EQ(canvasOwner.Pixel(3, 1), BlendPixel(pixels[1], 0));
  EXPECT_EQ(canvasOwner.Pixel(2, 2), 0xFF0000FFu);
  canvasOwner.SetSize(5, 5);
  EXPECT_TRUE(canvasOwner.Canvas()->isActive()) << "the canvas follows a new size";

  // A sheet to look at: the four pixels as 40 x 40 quadrants, in copy, key and alpha mode over a
  // checked background (copy leaves the sheet's alpha 0 where the source has it).
  TbsBitmap quads;
  quads.SetSize(80, 80);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x) quads.Bits()[x + 80 * y] = pixels[x / 40 + 2 * (y / 40)];
  QImage sheet(280, 100, QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter s(&sheet);
  for (int i = 0; i < 3; ++i) {
    s.fillRect(10 + 90 * i, 10, 40, 40, Qt::darkGray);
    s.fillRect(50 + 90 * i, 50, 40, 40, Qt::darkGray);
    quads.Transparent = i == 1;
    quads.AlphaBlend = i == 2;
    quads.Draw(s, 10 + 90 * i, 10);
  }
  s.end();
  sheet.save(tavrino::test::OutputPath("skin_bitmap_modes.png"));
}

// A picture without an alpha channel shows the colours the platform's copies would leave in its
// pixels: translucent source pixels are not darkened by their alpha on the way.
TEST(SkinBitmapDraw, PicturesWithoutAlphaTakeTheColoursAsTheyAre) {
  TbsBitmap src;
  src.SetSize(2, 1);
  src.Bits()[0] = 0x80FF0000;
  src.Bits()[1] = 0x40FFFFFF;
  const struct {
    const char* Name;
    bool Transparent, AlphaBlend;
  } cases[] = {{"copy", false, false}, {"key", true, false}, {"alpha", false, true}};
  for (const auto& c : cases) {
    src.Transparent = c.Transparent;
    src.AlphaBlend = c.AlphaBlend;
    QImage target(2, 1, QImage::Format_RGB32);
    target.fill(0xFF00FF00);
    QPainter p(&target);
    src.Draw(p, 0, 0);
    p.end();
    TbsBitmap expected;
    expected.SetSize(2, 1);
    expected.Clear(0xFF00FF00);
    src.Draw(expected, 0, 0);
    for (int x = 0; x < 2; ++x)
      EXPECT_EQ(target.pixel(x, 0), expected.Pixel(x, 0) | 0xFF000000u) << c.Name << " pixel " << x;
  }
}

}  // namespace
}  // namespace tavrino::skin
