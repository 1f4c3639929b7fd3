/*
 * Checks the gradient painters by reading back the pixels they leave. Where the question is which
 * pixels were touched, a test draws on a PixelCanvas and asks Changed(), which ends the painter
 * first, so nothing more can be drawn on that canvas. Where the question is colour, a test takes
 * an image from GradientBitmap and samples chosen points with Pixel. Points that must hit an end
 * colour are compared exactly, and points that may lie a blend step away go through
 * ChannelDistance with a limit. The last test only proves that its sheet can be saved.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "controls/base/colormath.h"
#include "controls/base/gradient.h"
#include "pixelcanvas.h"
#include "shownwidget.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::Pixel;
using tavrino::test::PixelCanvas;

namespace {

constexpr TColor kStart = 0x00FF8000, kEnd = 0x000040FF;

// Gives the largest difference found in one of the three low bytes; the top byte is ignored. For
// kStart and kEnd the bytes differ by 255, 64 and 255, so their distance is 255, the greatest
// possible.
int ChannelDistance(TColor a, TColor b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d = std::max(d, std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)));
  return d;
}

TEST(Gradient, EmptyOrInvertedRectangles) {
  // The loop reaches each direction only as long as gdBigSquareBox has the highest value; a
  // direction added after it would go untested here.
  for (int d = 0; d <= static_cast<int>(gdBigSquareBox); ++d) {
    PixelCanvas zeroWidth, zeroHeight;
    FillGradientRect(*zeroWidth.Canvas, {5, 5, 5, 20}, TGradientDirection(d), kStart, kEnd, 1);
    FillGradientRect(*zeroHeight.Canvas, {5, 5, 20, 5}, TGradientDirection(d), kStart, kEnd, 1);
    EXPECT_TRUE(zeroWidth.Changed().empty()) << d;
    EXPECT_TRUE(zeroHeight.Changed().empty()) << d;
  }
  // A negative width paints the absolute size from Left.
  PixelCanvas canvas;
  // The width is 4 - 10 = -6, so six columns, 10 to 15, are painted over the five rows 2 to 6.
  PaintGradientBitmap(*canvas.Canvas, {10, 2, 4, 7}, gdVerticalCenter, kStart, kEnd, 1);
  auto changed = canvas.Changed();
  EXPECT_EQ(changed.size(), 6u * 5u);
  // The map is ordered by x, then y, so with 30 pixels in it the first and last keys are the
  // top-left and bottom-right corners.
  EXPECT_EQ(changed.begin()->first, std::make_pair(10, 2));
  EXPECT_EQ(changed.rbegin()->first, std::make_pair(15, 6));
}

TEST(Gradient, BoxStylesFallBackToAStartFill) {
  const struct {
    const char* Name;
    int W, H;
    TColor End;
    TGradientDirection Direction;
  } cases[] = {{"four high", 30, 4, kEnd, gdHorizontalBox},
               {"four wide", 4, 30, kEnd, gdVerticalBox},
               {"four high", 30, 4, kEnd, gdBigSquareBox},
               {"same colour", 30, 30, kStart, gdSquareBox},
               // The colour never reaches the next level before the bands run out, so no band is painted.
               {"one green level below", 30, 30, kStart - 0x100, gdSquareBox}};
  for (const auto& c : cases) {
    QImage image = GradientBitmap(c.W, c.H, c.Direction, kStart, c.End, 1);
    // ASSERT leaves the test at the first wrong pixel, which avoids up to 900 messages for one
    // image but also skips the cases after it.
    for (int y = 0; y < c.H; ++y)
      for (int x = 0; x < c.W; ++x) ASSERT_EQ(Pixel(image, x, y), kStart) << c.Name;
  }
}

TEST(Gradient, BoxStylesShadeFromTheCentreAndMirror) {
  for (TGradientDirection d : {gdHorizontalBox, gdVerticalBox, gdSquareBox, gdBigSquareBox})
    for (int w : {20, 21}) {
      const int h = 15;
      // Both an even and an odd width are needed: 21 has a single middle column, 10, while 20 has
      // the pair 9 and 10, which the mirror check below holds equal.
      QImage image = GradientBitmap(w, h, d, kStart, kEnd, 1);
      EXPECT_EQ(Pixel(image, (w - 1) / 2, (h - 1) / 2), kEnd) << int(d);
      // The corner need not be exactly kStart, only nearer to it than to kEnd.
      EXPECT_LT(ChannelDistance(Pixel(image, 0, 0), kStart), ChannelDistance(Pixel(image, 0, 0), kEnd)) << int(d);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          ASSERT_EQ(Pixel(image, x, y), Pixel(image, w - 1 - x, y)) << int(d) << " " << x << "," << y;
          ASSERT_EQ(Pixel(image, x, y), Pixel(image, x, h - 1 - y)) << int(d) << " " << x << "," << y;
        }
    }
  // The insets shape the centre box: the horizontal box keeps a wide band of EndColor.
  QImage wide = GradientBitmap(40, 11, gdHorizontalBox, kStart, kEnd, 1);
  // This point is on the middle row, seven columns left of the centre column 19. It tells the two
  // styles apart: inside the flat centre band for one, still shaded for the other.
  EXPECT_EQ(Pixel(wide, 12, 5), kEnd);
  QImage square = GradientBitmap(40, 11, gdSquareBox, kStart, kEnd, 1);
  EXPECT_NE(Pixel(square, 12, 5), kEnd);
}

TEST(Gradient, CentreStylesPutEndColourOnTheCentreLine) {
  for (int s : {1, 2, 3, 10, 11}) {
    QImage horizontal = GradientBitmap(5, s, gdHorizontalCenter, kStart, kEnd, 1);
    QImage vertical = GradientBitmap(s, 5, gdVerticalCenter, kStart, kEnd, 1);
    // The second pass always paints the last position in StartColor, even for one or two positions.
    EXPECT_EQ(Pixel(horizontal, 2, s - 1), kStart) << s;
    EXPECT_EQ(Pixel(vertical, s - 1, 2), kStart) << s;
    // With one or two positions s / 2 is itself the last position, which has just been required to
    // be kStart, so the centre can only show kEnd from three positions on.
    if (s >= 3) {
      EXPECT_EQ(Pixel(horizontal, 0, s / 2), kEnd) << s;
      EXPECT_EQ(Pixel(vertical, s / 2, 4), kEnd) << s;
      // The first row may be about one blend step away from kStart. For s = 10 the limit is 255 /
      // 6 + 1 = 43, for s = 3 it is 255 / 2 + 1 = 128.
      EXPECT_LE(ChannelDistance(Pixel(horizontal, 4, 0), kStart), 0xFF / (s / 2 + 1) + 1) << s;
    }
    // Stripes: every row (column) is one colour.
    for (int y = 0; y < s; ++y) EXPECT_EQ(Pixel(horizontal, 0, y), Pixel(horizontal, 4, y));
  }
  QImage two = GradientBitmap(5, 2, gdHorizontalCenter, kStart, kEnd, 1);
  EXPECT_EQ(Pixel(two, 0, 1), kStart);
}

TEST(Gradient, DiagonalStylesRunCornerToCorner) {
  // Both sizes are multiples of 5, so the slope is exactly 8 to 5 and the step from (4, 4) to (12,
  // 9) below stays on one line parallel to the diagonal.
  const int w = 40, h = 25;
  QImage up = GradientBitmap(w, h, gdDiagonalUp, kStart, kEnd, 1);
  EXPECT_EQ(Pixel(up, 0, h - 1), kStart);
  EXPECT_LE(ChannelDistance(Pixel(up, w - 1, 0), kEnd), 12);
  QImage down = GradientBitmap(w, h, gdDiagonalDown, kStart, kEnd, 1);
  EXPECT_LE(ChannelDistance(Pixel(down, w - 1, h - 1), kEnd), 12);
  EXPECT_LE(ChannelDistance(Pixel(down, 0, 0), kStart), 12);
  // Colour borders run parallel to the other diagonal: along it the colour does not change.
  EXPECT_EQ(Pixel(up, 4, 4), Pixel(up, 4 + 8, 4 + 5));
  QImage flat = GradientBitmap(w, h, gdDiagonalUp, kStart, kStart, 1);
  EXPECT_EQ(Pixel(flat, 20, 12), kStart);
}

TEST(Gradient, EndStylesBlendEdgeToEdge) {
  QImage top = GradientBitmap(10, 20, gdHorizontalEnd, kStart, kEnd, 1);
  EXPECT_EQ(Pixel(top, 3, 0), kStart);
  EXPECT_EQ(Pixel(top, 3, 19), kEnd);
  QImage left = GradientBitmap(20, 10, gdVerticalEnd, kStart, kEnd, 1);
  EXPECT_EQ(Pixel(left, 0, 3), kStart);
  EXPECT_EQ(Pixel(left, 19, 3), kEnd);
}

TEST(Gradient, StretchTransparentBitmapKeysOutOneColour) {
  QImage source(2, 2, QImage::Format_RGB32);
  source.setPixel(0, 0, ToQRgb(clRed));
  source.setPixel(1, 0, ToQRgb(clOlive));
  source.setPixel(0, 1, ToQRgb(clOlive));
  source.setPixel(1, 1, ToQRgb(clBlue));
  PixelCanvas canvas(8, 8);
  // Each source pixel becomes a 2 by 2 block. The two olive ones are left out, so 2 * 4 = 8 pixels
  // change.
  StretchTransparentBitmap(*canvas.Canvas, source, {0, 0, 4, 4}, {0, 0, 2, 2}, clOlive);
  auto changed = canvas.Changed();
  EXPECT_EQ(changed.size(), 8u);
  EXPECT_EQ((changed[{1, 1}]), clRed);
  EXPECT_EQ((changed[{3, 3}]), clBlue);
  // Uses count, since indexing the map with a missing key would insert it.
  EXPECT_EQ((changed.count({2, 0})), 0u);
}

TEST(Gradient, AllDirectionsForAPerson) {
  const char* names[] = {"DiagonalUp",   "DiagonalDown",   "HorizontalEnd", "HorizontalCenter", "HorizontalBox",
                         "VerticalEnd",  "VerticalCenter", "VerticalBox",   "SquareBox",        "BigSquareBox"};
  QImage sheet(5 * 130, 2 * 100, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  {
    // The inner block destroys the canvas before the sheet is saved, so that the drawing is
    // finished by then.
    TCanvas canvas(&sheet);
    for (int d = 0; d < 10; ++d) {
      const int x = (d % 5) * 130 + 5, y = (d / 5) * 100 + 5;
      // Five cells of 130 by 100 to a row: direction 7 lands at x = 265, y = 105. The names must
      // stand in the order of the enum values, as d picks both.
      FillGradientRect(canvas, {x, y, x + 120, y + 75}, TGradientDirection(d), kStart, kEnd, 1);
      canvas.Font.Color = clBlack;
      canvas.Brush.Style = bsClear;
      canvas.TextOut(x, y + 78, QString::fromLatin1(names[d]));
    }
  }
  EXPECT_TRUE(sheet.save(tavrino::test::OutputPath(QStringLiteral("gradients.png"))));
}

}  // namespace
