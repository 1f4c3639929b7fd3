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

}  // namespace
