#include "ledscreen/render/dotrender.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QFontMetrics>
#include <climits>
#include <vector>

#include "ledscreen/render/bitplanes.h"
#include "ledscreen/base/textout.h"
#include "../base/ledpictures.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {


QFont Font16(const char* name = "宋体") {
  TFont f;
  f.Name = QString::fromUtf8(name);
  f.Size = 12;
  return LEDFont(f);
}

TEST(DotRender, EnlargeToDotsDrawsDotsWithGaps) {
  QImage src = Filled(2, 1, clBlack);
  Set(src, 0, 0, 0x00FE00);  // not a pure colour: kept as red
  Set(src, 1, 0, clLime);
  QImage dest;
  EnlargeToDots(dest, src, clWhite, clBlack, true, 4, 0);
  EXPECT_EQ(Rows(dest), (std::vector<std::string>{"RRR.GGG.", "RRR.GGG.", "RRR.GGG.", "........"}));

  EnlargeToDots(dest, src, clWhite, clBlack, false, 4, 0);
  EXPECT_EQ(Rows(dest)[0], "WWW.WWW.");

  struct Case {
    int Rotation;
    std::vector<std::string> Rows;
  } cases[] = {
      {1, {"W.", "..", "G.", ".."}},
      {2, {"G.W.", "...."}},
      {3, {"G.", "..", "W.", ".."}},
      {7, {"W.G.", "...."}},
  };
  Set(src, 0, 0, clWhite);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Rotation);
    EnlargeToDots(dest, src, clWhite, clBlack, true, 2, c.Rotation);
    EXPECT_EQ(Rows(dest), c.Rows);
  }

  // Scale 1: one pixel per dot, no gaps; the background colour is not a dot.
  src = Filled(3, 1, clBlue);
  Set(src, 1, 0, clRed);
  EnlargeToDots(dest, src, clLime, clBlue, false, 1, 0);
  EXPECT_EQ(Rows(dest), (std::vector<std::string>{"BGB"}));

  // A scale whose picture cannot exist gives no picture rather than an overflow.
  EnlargeToDots(dest, src, clLime, clBlue, false, INT_MAX, 0);
  EXPECT_TRUE(dest.isNull());
  EXPECT_TRUE(BuildMatrixBitmap(src, clRed, clBlack, false, INT_MAX / 2).isNull());
}

TEST(DotRender, BuildMatrixBitmapUsesTheDotSize) {
  QImage src = Filled(2, 1, clBlack);
  Set(src, 1, 0, clLime);
  EXPECT_EQ(Rows(BuildMatrixBitmap(src, clRed, clBlack, false, 3)),
            (std::vector<std::string>{"...RR.", "...RR.", "......"}));
  EXPECT_EQ(Rows(BuildMatrixBitmap(src, clRed, clBlack, true, 2)), (std::vector<std::string>{"..G.", "...."}));
  EXPECT_EQ(Rows(BuildMatrixBitmap(src, clRed, clBlack, true, 1)), (std::vector<std::string>{".G"}));
}

// A person can look at this one: a few words as the simulated screen shows them.
TEST(DotRender, DotPictureForPeople) {
  QImage text;
  BuildMatrixTextLine(text, QStringLiteral("LED 显示屏"), QString(), clRed, clBlack);
  ASSERT_FALSE(text.isNull());
  QImage colours = text;
  for (int y = 0; y < colours.height(); ++y)
    for (int x = colours.width() / 2; x < colours.width(); ++x)
      if (At(colours, x, y) == clRed) Set(colours, x, y, clYellow);
  QImage dots;
  EnlargeToDots(dots, colours, clRed, clBlack, true, 6, 0);
  EXPECT_EQ(dots.size(), colours.size() * 6);
  const QString path = test::OutputPath(QStringLiteral("dot_picture.png"));
  ASSERT_TRUE(dots.save(path));
  EXPECT_GT(QFileInfo(path).size(), 0);
}

TEST(DotRender, DrawShiftedTransparent) {
  const QImage src = [] {
    QImage img = Filled(4, 1, clRed);
    Set(img, 1, 0, clBlack);
    Set(img, 3, 0, clLime);
    return img;
  }();  // "R.RG"
  struct Case {
    const char* Name;
    QRect Rect;
    int OffsetX, OffsetY;
    std::string Row;
  } cases[] = {
      {"in place", QRect(1, 0, 5, 1), 0, 0, "WRWRGW"},
      {"shifted right, clipped at the right", QRect(1, 0, 5, 1), 3, 0, "WWWWRW"},
      {"shifted left", QRect(1, 0, 5, 1), -2, 0, "WRGWWW"},
      {"narrow rectangle", QRect(1, 0, 2, 1), 0, 0, "WRWWWW"},
      {"shifted out entirely", QRect(1, 0, 5, 1), -4, 0, "WWWWWW"},
      {"shifted below the rectangle", QRect(1, 0, 5, 1), 0, 1, "WWWWWW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QImage dest = Filled(6, 1, clWhite);
    DrawShiftedTransparent(dest, c.Rect, c.OffsetX, c.OffsetY, src, clBlack);
    EXPECT_EQ(Rows(dest)[0], c.Row);
  }
}

// Drawing a matrix bitmap from its dots must give the very pixels drawing the bitmap itself gives, at
// any offset (whole dots or not), clipping and gap colour (transparent or not).
TEST(DotRender, DrawingFromTheDotsMatchesTheMatrixBitmap) {
  QImage page(7, 4, QImage::Format_RGB32);
  const QRgb colours[] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF123456u};
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) page.setPixel(x, y, colours[(x * 3 + y * 5) % 6]);
  struct Case {
    TColor Back;
    bool DrawColor;
  } kinds[] = {{clBlack, true}, {clBlack, false}, {clBlue, true}, {clYellow, false}};
  const QRect rects[] = {QRect(0, 0, 60, 40), QRect(3, 2, 17, 9), QRect(-4, -3, 30, 30), QRect(50, 30, 40, 40)};
  const int offsets[] = {0, 1, -1, 4, -6, 7, 13, -13, 100};
  for (int scale : {2, 3, 5}) {
    for (const Case& kind : kinds) {
      TMatrixDots dots;
      const QImage bitmap = BuildMatrixBitmap(page, clLime, kind.Back, kind.DrawColor, scale, &dots);
      ASSERT_EQ(dots.Dots.size(), page.size());
      ASSERT_EQ(bitmap, BuildMatrixBitmap(page, clLime, kind.Back, kind.DrawColor, scale));
      for (const QRect& rect : rects)
        for (int dx : offsets)
          for (int dy : offsets) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " back " << kind.Back << " rect " << rect.x()
                                            << "," << rect.y() << " offset " << dx << "," << dy);
            QImage expected = Filled(64, 48, clWhite), actual = expected.copy();
            DrawShiftedTransparent(expected, rect, dx, dy, bitmap, clBlack);
            DrawShiftedTransparent(actual, rect, dx, dy, dots, clBlack);
            ASSERT_EQ(actual, expected);
          }
    }
  }
  TMatrixDots none;
  BuildMatrixBitmap(page, clLime, clBlack, true, 1, &none);
  EXPECT_TRUE(none.Dots.isNull());  // one pixel a dot is its own dot picture
}

// A screen composes only the rows of a canvas that repeat no other and copies the rest: drawing that
// leaves those rows alone must, once they are copied, give the pixels of drawing every row, or say
// it cannot. Whole dots on the grid always can; a picture whose dot rows differ cannot.
TEST(DotRender, RepeatedRowsAreLeftAloneOrRefused) {
  QImage page(7, 4, QImage::Format_RGB32);
  const QRgb colours[] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) page.setPixel(x, y, colours[(x * 3 + y * 2) % 5]);
  auto copyRepeated = [](QImage& AImage, const TRepeatedRows& ARepeats) {
    for (int y = 0; y < AImage.height(); ++y)
      if (const int back = ARepeats.Back(y); back > 0)
        std::copy_n(AImage.constScanLine(y - back), AImage.bytesPerLine(), AImage.scanLine(y));
  };
  const QRect rects[] = {QRect(0, 0, 60, 40), QRect(3, 2, 17, 9), QRect(-4, -3, 30, 30), QRect(1, 1, 45, 30)};
  const int offsets[] = {0, 1, -2, 5, -5, 9, 10};
  for (int scale : {3, 5}) {
    for (TColor back : {clBlack, clBlue}) {
      TMatrixDots dots;
      const QImage bitmap = BuildMatrixBitmap(page, clLime, back, true, scale, &dots);
      const QImage uneven = [&] {  // a dot whose second pixel row differs
        QImage img = bitmap.copy();
        img.setPixel(scale + 1, scale + 1, 0xFFFFFFFFu);
        return img;
      }();
      for (int phase = 0; phase < scale; ++phase)
        for (const QRect& rect : rects)
          for (int dy : offsets) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " back " << back << " phase " << phase
                                            << " rect " << rect.x() << "," << rect.y() << " dy " << dy);
            const TRepeatedRows repeats{scale, phase};
            // The grid: the rectangle starts on a dot's first row, is whole dots high, and the
            // picture moves by whole dots.
            const bool grid = (rect.y() + phase) % scale == 1 && rect.height() % scale == 0 && dy % scale == 0;
            for (const QImage* picture : {&bitmap, &uneven}) {
              QImage expected = Filled(64, 48, clWhite), fromBitmap = expected.copy(), fromDots = expected.copy();
              DrawShiftedTransparent(expected, rect, 2, dy, *picture, clBlack);
              const bool bitmapSame = DrawShiftedTransparent(fromBitmap, rect, 2, dy, *picture, clBlack, &repeats);
              copyRepeated(fromBitmap, repeats);
              if (bitmapSame) {
                ASSERT_EQ(fromBitmap, expected);
              }
              if (picture == &uneven) {
                const QPoint odd = rect.topLeft() + QPoint(2 + scale + 1, dy + scale + 1);
                const QRect shown = rect.intersected(expected.rect());
                if (grid && shown.contains(odd) && shown.contains(odd - QPoint(0, 1))) {
                  EXPECT_FALSE(bitmapSame);
                }
                continue;
              }
              const bool dotsSame = DrawShiftedTransparent(fromDots, rect, 2, dy, dots, clBlack, &repeats);
              copyRepeated(fromDots, repeats);
              if (dotsSame) {
                ASSERT_EQ(fromDots, expected);
              }
              if (grid) {
                EXPECT_TRUE(bitmapSame);
                EXPECT_TRUE(dotsSame);
              }
            }
          }
    }
  }
}

TEST(DotRender, WrapTextToWidth) {
  const QFont font = Font16("Tahoma");
  const QFontMetrics fm(font);
  const int width = fm.horizontalAdvance(QStringLiteral("abcd"));
  const QString wrapped = WrapTextToWidth(QStringLiteral("abcdefghij\r\n\r\nxy\nW"), font, width);
  EXPECT_TRUE(wrapped.endsWith(QStringLiteral("\r\n")));
  const QStringList lines = wrapped.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  EXPECT_EQ(wrapped.count(QStringLiteral("\r\n")), lines.size());  // no empty lines
  EXPECT_EQ(lines.join(QString()), QStringLiteral("abcdefghijxyW"));
  EXPECT_EQ(lines.first(), QStringLiteral("abcd"));
  EXPECT_EQ(lines.last(), QStringLiteral("W"));
  for (const QString& line : lines) EXPECT_LE(fm.horizontalAdvance(line), width) << line.toStdString();

  // A character wider than the bitmap stands alone.
  EXPECT_EQ(WrapTextToWidth(QStringLiteral("高高"), Font16(), 3), QStringLiteral("高\r\n高\r\n"));
  EXPECT_EQ(WrapTextToWidth(QStringLiteral("\n\n"), font, 100), QString());
  // Surrogate pairs are never cut.
  EXPECT_EQ(WrapTextToWidth(QStringLiteral("𠀋𠀋"), Font16(), 1), QStringLiteral("𠀋\r\n𠀋\r\n"));
}

TEST(DotRender, CropToLitContent) {
  QImage img = Filled(20, 20, clBlack);
  Set(img, 3, 10, clRed);
  Set(img, 8, 14, clRed);
  QImage plain = img;
  CropToLitContent(plain, clBlack);
  EXPECT_EQ(plain.size(), QSize(6, 5));
  EXPECT_EQ(At(plain, 0, 0), clRed);

  // With text, the top rises to where the text's own glyphs begin.
  const QFont font = Font16();
  const int offset = TextTopOffset(font, QStringLiteral("高"));
  ASSERT_LT(offset, 10);
  EXPECT_LE(TextTopOffset(font, QStringLiteral("一高")), offset);
  EXPECT_EQ(TextTopOffset(font, QString()), QFontMetrics(font).height());
  QImage text = img;
  CropToLitContent(text, clBlack, QStringLiteral("高"), font);
  EXPECT_EQ(text.size(), QSize(6, 14 - offset + 1));

  QImage blank = Filled(4, 4, clWhite);
  CropToLitContent(blank, clWhite);
  EXPECT_EQ(blank.size(), QSize(4, 4));
}

TEST(DotRender, BuildMatrixTextWrapPagesLines) {
  TFont tf;
  tf.Name = QStringLiteral("Tahoma");
  tf.Size = 9;
  const QString font = FontToString(tf);
  const int h = QFontMetrics(LEDFont(tf)).height();
  const int w = QFontMetrics(LEDFont(tf)).horizontalAdvance(QStringLiteral("MMM"));
  const QString text = QStringLiteral("MMM\nMMM\nMMM");

  // One line a page when two do not fit.
  QImage bitmap;
  BuildMatrixTextWrap(bitmap, w, text, font, clRed, clBlack, h + 4);
  EXPECT_EQ(bitmap.size(), QSize(w, 3 * (h + 4)));
  const QImage line = bitmap.copy(0, 0, w, h);
  EXPECT_FALSE(line == Filled(w, h, clBlack));
  EXPECT_TRUE(bitmap.copy(0, h, w, 4) == Filled(w, 4, clBlack));
  EXPECT_TRUE(bitmap.copy(0, h + 4, w, h) == line);
  EXPECT_TRUE(bitmap.copy(0, 2 * (h + 4), w, h) == line);

  // Two lines a page at 0 and h.
  BuildMatrixTextWrap(bitmap, w, text, font, clRed, clBlack, 2 * h + 4);
  EXPECT_EQ(bitmap.size(), QSize(w, 2 * (2 * h + 4)));
  EXPECT_TRUE(bitmap.copy(0, 0, w, h) == line);
  EXPECT_TRUE(bitmap.copy(0, h, w, h) == line);
  EXPECT_TRUE(bitmap.copy(0, 2 * h, w, 4) == Filled(w, 4, clBlack));
  EXPECT_TRUE(bitmap.copy(0, 2 * h + 4, w, h) == line);
  EXPECT_TRUE(bitmap.copy(0, 3 * h + 4, w, h + 4) == Filled(w, h + 4, clBlack));

  // A page lower than a line still holds one line.
  BuildMatrixTextWrap(bitmap, w, text, font, clRed, clBlack, h / 2);
  EXPECT_EQ(bitmap.height(), 3 * (h / 2));

  // The empty font text means "宋体" 12 points.
  BuildMatrixTextWrap(bitmap, 100, QStringLiteral("高"), QString(), clRed, clBlack, 40);
  QImage expected(100, 40, QImage::Format_RGB32);
  expected.fill(Qt::black);
  TLEDCanvas canvas(expected);
  canvas.SetFont(Font16());
  canvas.FontColor = clRed;
  canvas.BrushColor = clBlack;
  canvas.TextOut(0, 0, QStringLiteral("高"));
  EXPECT_TRUE(bitmap == expected);
}

TEST(DotRender, BuildMatrixTextLineStacksAndCrops) {
  QImage bitmap;
  BuildMatrixTextLine(bitmap, QStringLiteral("高\r\n高高"), QString(), clRed, clBlack);
  const QFontMetrics fm(Font16());
  QImage one;
  BuildMatrixTextLine(one, QStringLiteral("高"), QString(), clRed, clBlack);
  ASSERT_FALSE(one.isNull());
  // Two lines, the second twice as wide; both cropped to the same lit box.
  EXPECT_EQ(bitmap.height(), fm.height() + one.height());
  EXPECT_EQ(bitmap.width(), fm.horizontalAdvance(QStringLiteral("高")) + one.width());
  EXPECT_TRUE(bitmap.copy(0, 0, one.width(), one.height()) == one);
}

}  // namespace
