#include "platform/graphics/canvas.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace tavrino;

namespace {

// Qt's raster painter loses a region clip set after clipping was switched off; every clip must hold.
TEST(Canvas, EachRegionClipHoldsAfterUnclippedDrawing) {
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  QImage blue(11, 11, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  {
    TCanvas canvas(&image);
    for (int left : {3, 23}) {
      canvas.State.Clip = QRegion(left, 4, 11, 11).subtracted(QRegion(left + 2, 6, 7, 7));
      canvas.DrawImage(QRect(left, 4, 11, 11), blue);
      canvas.State.Clip.reset();
      canvas.FillRect(QRect(36, 0, 2, 2), clBlack);
    }
  }
  for (int left : {3, 23}) {
    EXPECT_EQ(image.pixel(left, 10), qRgb(0, 0, 255)) << left;
    EXPECT_EQ(image.pixel(left + 5, 10), qRgb(255, 255, 255)) << left;
  }
}

// Chinese captions at the forms' size keep every stroke: with full hinting and no smoothing the CJK face
// lost whole strokes ("目" came out without its left side, "开" without its legs).
TEST(Canvas, ChineseCaptionsKeepTheirStrokesAtFormSizes) {
  for (const char* face : {"MS Sans Serif", "Tahoma", "宋体"}) {
    for (int points : {8, 9}) {
      SCOPED_TRACE(std::string(face) + " " + std::to_string(points));
      QImage image(40, 30, QImage::Format_RGB32);
      image.fill(Qt::white);
      {
        TCanvas canvas(&image);
        canvas.Font.Name = QString::fromUtf8(face);
        canvas.Font.SetSize(points);
        canvas.TextOut(5, 5, QStringLiteral("目"));
      }
      QRect ink;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (image.pixel(x, y) != qRgb(255, 255, 255)) ink |= QRect(x, y, 1, 1);
      ASSERT_FALSE(ink.isEmpty());
      // Both sides of the box run down most of its height.
      for (int x : {ink.left(), ink.right()}) {
        int inked = 0;
        for (int y = ink.top(); y <= ink.bottom(); ++y) inked += image.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_GE(inked * 10, ink.height() * 7) << "column " << x;
      }
      // Top, two inner bars and bottom: four rows inked across most of the width.
      int bars = 0;
      for (int y = ink.top(); y <= ink.bottom(); ++y) {
        int inked = 0;
        for (int x = ink.left(); x <= ink.right(); ++x) inked += image.pixel(x, y) != qRgb(255, 255, 255);
        bars += inked * 10 >= ink.width() * 7;
      }
      EXPECT_GE(bars, 4);
    }
  }
}

}  // namespace
