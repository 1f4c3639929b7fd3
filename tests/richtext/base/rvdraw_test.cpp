/*
 * Checks the drawing helpers for patterned lines, connecting lines, line widths, outline metrics
 * and graphics, and then the bitmap resampler. The line and graphic tests paint on a small white
 * image and compare whole rows or columns written as text, with # for a drawn pixel and a dot for
 * white. The resampling tests work directly on bitmaps and compare colours, exactly where the
 * arithmetic can be followed and within a tolerance where rounding adds up.
 */
#include "richtext/base/rvdraw.h"

#include <gtest/gtest.h>

#include "richtext/base/rvpictures.h"
#include "richtext/base/rvunits.h"
#include "richtext/base/rvwingraphic.h"
#include "rvpixels.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::test::Column;
using tavrino::rv::test::Row;
using tavrino::rv::test::WhiteImage;

namespace {

using tavrino::rv::TCanvas;  // the rich-text canvas, not the platform one it builds on

class DrawingHelpersTest : public ::testing::Test {
 protected:
  // The inner block destroys the canvas before the image is returned, so painting on the image has
  // ended by the time its pixels are read.
  template <class F>
  QImage Paint(int width, int height, F draw) {
    QImage image = WhiteImage(width, height);
    {
      TCanvas canvas(&image);
      draw(canvas);
    }
    return image;
  }
  TRVWinGraphicInterface gi;
};

TEST_F(DrawingHelpersTest, SpecialLinePatterns) {
  // A period of 0 selects the pattern's own spacing. Otherwise the pieces add up to the period: 8
  // + 2 + 2 + 2 = 14 for dash dot and 6 + 2 + 2 + 2 + 2 + 2 = 16 for dash dot dot. The last piece
  // stops before x = 30.
  struct Case {
    const char* name;
    int kind, period, thickness;
    const char* row;  // y = 10, x from 0 to 30
  } cases[] = {
      {"solid thin", rvslSolid, 0, 1, "##############################.."},
      {"dashes", rvslDashes, 0, 1, "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#..."},
      {"long dashes", rvslLongDashes, 0, 1, "##.##.##.##.##.##.##.##.##.##..."},
      {"dash dot, period 14", rvslDashDot, 14, 1, "########..##..########..##..##.."},
      {"dash dot dot, period 16", rvslDashDotDot, 16, 1, "######..##..##..######..##..##.."},
      {"sparse dots", rvslSparseDots, 0, 1, "#..#..#..#..#..#..#..#..#..#...."},
      {"square dots", rvslDots, 0, 1, "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#..."},
      {"dashes, period 4", rvslDashes, 4, 1, "##..##..##..##..##..##..##..##.."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage image = Paint(32, 20, [&](TCanvas& canvas) {
      // After the period come y, the right end, the left end and the thickness. The right end
      // stands before the left one, which is easy to swap.
      DrawSpecialLine(canvas, clBlack, c.kind, gi, c.period, 10, 30, 0, c.thickness);
    });
    EXPECT_EQ(Row(image, 10), QString::fromLatin1(c.row));
    // The rows above and below must stay white, so a thin line is exactly one pixel high.
    EXPECT_EQ(Row(image, 9), QString(32, u'.'));
    EXPECT_EQ(Row(image, 11), QString(32, u'.'));
  }
}

TEST_F(DrawingHelpersTest, ThickSolidLineFillsRowsAroundY) {
  QImage image = Paint(12, 16, [&](TCanvas& canvas) { DrawSpecialLine(canvas, clBlack, rvslSolid, gi, 0, 10, 10, 2, 3); });
  // Three rows centred on y = 10 are rows 9 to 11, and from 2 to 10 the line fills columns 2 to 9.
  EXPECT_EQ(Column(image, 5), QStringLiteral(".........###...."));
  EXPECT_EQ(Row(image, 10), QStringLiteral("..########.."));
  // Thick dots are circles of the thickness, two thicknesses apart.
  QImage dots = Paint(40, 16, [&](TCanvas& canvas) { DrawSpecialLine(canvas, clBlack, rvslDots, gi, 0, 8, 40, 0, 4); });
  // With thickness 4 the first circle is centred at x = 2 and the next at 2 + 8 = 10, so x = 6
  // lies in the gap between them.
  EXPECT_EQ(dots.pixel(2, 8), qRgb(0, 0, 0));
  EXPECT_EQ(dots.pixel(10, 8), qRgb(0, 0, 0));
  EXPECT_EQ(dots.pixel(6, 8), qRgb(255, 255, 255));
}

TEST_F(DrawingHelpersTest, PeriodScalesWithTheCanvasResolution) {
  QImage image = Paint(40, 4, [&](TCanvas& canvas) {
    canvas.Font.PixelsPerInch = 192;  // twice the screen: period 7 becomes 14
    DrawSpecialLine(canvas, clBlack, rvslDashDot, gi, 7, 1, 40, 0, 1);
  });
  EXPECT_EQ(Row(image, 1), QStringLiteral("########..##..########..##..########..##"));
}

TEST_F(DrawingHelpersTest, PatternsEndOnACoarseCanvas) {
  // A period that scales to one pixel rounds the dot steps to nothing; the line must still end.
  for (int kind : {rvslDashes, rvslLongDashes, rvslDashDot, rvslDashDotDot}) {
    SCOPED_TRACE(kind);
    QImage image = Paint(12, 4, [&](TCanvas& canvas) {
      // The period becomes 16 * 6 / 96 = 1 pixel here, so its dots and gaps are fractions of a
      // pixel.
      canvas.Font.PixelsPerInch = 6;
      DrawSpecialLine(canvas, clBlack, kind, gi, 16, 1, 12, 0, 1);
    });
    // Whatever the rounding leaves, it stays in the band.
    for (int y : {0, 2, 3})
      for (int x = 0; x < 12; ++x) EXPECT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
  }
}

TEST_F(DrawingHelpersTest, ConnectingLineJoinsTheClosestEdges) {
  QImage image = Paint(20, 10, [&](TCanvas& canvas) {
    canvas.Pen.Color = clBlack;
    // Right edge of the first (x 5) to the left edge of the second (x 12), tops 2 and 2.
    DrawConnectingLine(0, 2, 5, 3, 12, 2, 4, 3, canvas, gi);
  });
  // The line runs from x = 5 up to but not including 12, which gives seven pixels.
  EXPECT_EQ(Row(image, 2), QStringLiteral(".....#######........"));
}

TEST_F(DrawingHelpersTest, LineWidthsAndOutlineMetrics) {
  // The sizes lie on both sides of each step: the width goes from 1 to 2 at size 23 and from 2 to
  // 3 at size 38.
  for (auto [size, width] : {std::pair{10, 1}, {22, 1}, {23, 2}, {37, 2}, {38, 3}})
    EXPECT_EQ(LineWidthForFontSize(size), width) << size;
  auto canvas = gi.CreateScreenCanvas();
  canvas->Font.SetSize(12);
  auto otm = GetOutlineTextMetricsAlloc(*canvas, gi);
  ASSERT_TRUE(otm);
  EXPECT_GE(otm->otmsUnderscoreSize, 1);
  EXPECT_GT(otm->otmAscent, 0);
  // otmDescent is negative for the part below the baseline, so subtracting it adds that part to
  // the height.
  EXPECT_EQ(otm->otmTextMetrics.tmHeight, otm->otmAscent - otm->otmDescent);
}

TEST_F(DrawingHelpersTest, GraphicsDrawAtDeviceSize) {
  TBitmap bitmap(QImage(2, 2, QImage::Format_RGB32));
  bitmap.Image.fill(Qt::black);
  TRVScreenAndDevice sad;
  // A device of 192 pixels per inch doubles the 2 x 2 bitmap. With -1 for width and height the
  // result is 4 x 4, which covers columns and rows 1 to 4.
  sad.ppixDevice = sad.ppiyDevice = 192;
  QImage image = Paint(8, 8, [&](TCanvas& canvas) { DrawOrPrintGraphic(canvas, 1, 1, -1, -1, &sad, bitmap, false, gi); });
  EXPECT_EQ(Row(image, 1), QStringLiteral(".####..."));
  EXPECT_EQ(Row(image, 4), QStringLiteral(".####..."));
  EXPECT_EQ(Row(image, 5), QStringLiteral("........"));

  // Without stretching only bitmaps are drawn.
  TPngImage other;
  // The PNG holds the same black pixels as the bitmap, so a missing picture comes from its class
  // and not from its contents.
  other.Assign(bitmap);
  QImage none = Paint(4, 4, [&](TCanvas& canvas) { DrawOrPrintGraphic(canvas, 0, 0, 3, 3, nullptr, other, false, gi); });
  EXPECT_EQ(Row(none, 0), QStringLiteral("...."));
  QImage stretched = Paint(4, 4, [&](TCanvas& canvas) { DrawOrPrintGraphic(canvas, 0, 0, 3, 3, nullptr, other, true, gi); });
  // Stretching fills the given 3 x 3 and leaves the fourth column white.
  EXPECT_EQ(Row(stretched, 0), QStringLiteral("###."));
}

TEST(ResampleBitmap, KeepsUniformPicturesAndSoftensEdges) {
  TBitmap uniform(QImage(4, 3, QImage::Format_RGB32));
  // The channels have three different values, so swapped channels would show as well as wrong
  // weights.
  uniform.Image.fill(qRgb(10, 120, 200));
  TBitmap larger(9, 7);
  ResampleBitmap(uniform, larger, 2);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(larger.Image.pixel(x, y), qRgb(10, 120, 200)) << x << "," << y;
  TBitmap same(4, 3);
  ResampleBitmap(uniform, same, 2);
  EXPECT_EQ(same.Image.pixel(1, 1), qRgb(10, 120, 200));

  // One white pixel in black, same size: 8/9 of itself in each pass, 1/18 to each neighbour.
  TBitmap dot(QImage(5, 5, QImage::Format_RGB32));
  dot.Image.fill(Qt::black);
  dot.Image.setPixel(2, 2, qRgb(255, 255, 255));
  TBitmap out(5, 5);
  // The centre becomes 227 after one pass (255 * 8 / 9) and 202 after the other. A direct
  // neighbour gets 14 and then 12, a diagonal one 14 and then 1, and a corner two pixels away gets
  // nothing. Rounding once at the end could give other values, so the expectations below round
  // twice.
  ResampleBitmap(dot, out, 2);
  // Each pass rounds its channels.
  EXPECT_EQ(qRed(out.Image.pixel(2, 2)), RV_Round(RV_Round(255.0 * 8 / 9) * 8.0 / 9));
  EXPECT_EQ(qRed(out.Image.pixel(1, 2)), RV_Round(RV_Round(255.0 / 18) * 8.0 / 9));
  EXPECT_EQ(qRed(out.Image.pixel(1, 1)), RV_Round(RV_Round(255.0 / 18) / 18.0));
  EXPECT_EQ(qRed(out.Image.pixel(0, 0)), 0);

  // Tiny and shrinking sizes stay inside the picture.
  TBitmap one(QImage(1, 1, QImage::Format_RGB32));
  one.Image.fill(qRgb(50, 50, 50));
  TBitmap big(3, 3);
  ResampleBitmap(one, big, 2);
  TBitmap small(1, 1);
  // Shrinking 9 x 7 to a single pixel is the opposite extreme to enlarging one pixel to 3 x 3.
  ResampleBitmap(larger, small, 2);
  EXPECT_EQ(small.Image.size(), QSize(1, 1));
}

// A side of one pixel takes the average colour of what it covers: a thumbnail one dot high or wide is not black.
TEST(ResampleBitmap, OnePixelSidesTakeTheAverageColour) {
  // The pairs reach a side of one pixel by shrinking height, width or both, partly while the other
  // side grows or stays the same.
  const struct {
    QSize From, To;
  } rows[] = {
      {{30, 30}, {20, 1}}, {{30, 30}, {1, 20}}, {{5, 7}, {1, 1}},
      {{2, 2}, {1, 3}},    {{40, 3}, {40, 1}},  {{1, 9}, {6, 1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.From.width() << "x" << row.From.height() << " to " << row.To.width()
                                    << "x" << row.To.height());
    TBitmap red(QImage(row.From, QImage::Format_RGB32));
    red.Image.fill(qRgb(250, 10, 0));
    TBitmap out(row.To.width(), row.To.height());
    ResampleBitmap(red, out, 2);
    // A shrinking pass's weights sum only close to 1.
    for (int y = 0; y < row.To.height(); ++y)
      for (int x = 0; x < row.To.width(); ++x) {
        // The source has one colour throughout, so its average is that colour and each output
        // pixel can be held against it.
        const QRgb p = out.Image.pixel(x, y);
        ASSERT_NEAR(qRed(p), 250, 5) << x << "," << y;
        ASSERT_NEAR(qGreen(p), 10, 5) << x << "," << y;
        ASSERT_NEAR(qBlue(p), 0, 5) << x << "," << y;
      }
  }
  // Black and white halves: grey.
  TBitmap halves(QImage(4, 2, QImage::Format_RGB32));
  halves.Image.fill(Qt::black);
  for (int y = 0; y < 2; ++y)
    for (int x = 2; x < 4; ++x) halves.Image.setPixel(x, y, qRgb(255, 255, 255));
  TBitmap dot(1, 1);
  ResampleBitmap(halves, dot, 2);
  // Half black and half white averages to 127.5, so both 127 and 128 are accepted.
  EXPECT_NEAR(qRed(dot.Image.pixel(0, 0)), 128, 1);
}

}  // namespace
