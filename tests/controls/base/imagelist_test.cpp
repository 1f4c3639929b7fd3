/*
 * Checks how an image list stores pictures and how it draws them. The first test follows the count
 * and the Change signal through adding, refusing, batching and resizing. The second builds one
 * masked picture and one overlay and draws them on fresh PixelCanvas objects, since reading the
 * changed pixels ends a canvas.
 */
#include <gtest/gtest.h>

#include "controls/base/controlerrors.h"
#include "controls/base/imagelist.h"
#include "pixelcanvas.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::PixelCanvas;

namespace {

QImage Solid(int w, int h, TColor color) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(ToQRgb(color));
  return image;
}

TEST(ImageList, StripsSplitAndSizesAreChecked) {
  TImageList list(4, 3);
  int changes = 0;
  QObject::connect(&list, &TCustomImageList::Change, [&] { ++changes; });
  // At 4 by 3 the strip holds three images, and its pixel (4, 0) is the first pixel of the second
  // one.
  QImage strip = Solid(12, 3, clRed);
  strip.setPixel(4, 0, ToQRgb(clBlue));
  EXPECT_EQ(list.Add(strip), 0);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(list.Image(1).pixel(0, 0), ToQRgb(clBlue));
  // A width of 5 is no multiple of 4, and in the next call a height of 4 is not 3.
  EXPECT_THROW(list.Add(Solid(5, 3, clRed)), EInvalidOperation);
  EXPECT_THROW(list.Add(Solid(4, 4, clRed)), EInvalidOperation);
  EXPECT_THROW(list.Delete(3), EInvalidOperation);
  EXPECT_TRUE(list.Image(7).isNull());
  EXPECT_EQ(list.Count(), 3);

  list.BeginUpdate();
  list.Delete(0);
  list.Replace(0, Solid(4, 3, clLime));
  list.EndUpdate();
  EXPECT_EQ(changes, 2);  // one notice for the batch
  list.SetSize(8, 8);
  EXPECT_EQ(list.Count(), 0);
}

TEST(ImageList, DrawsMaskedGreyedAndOverlaid) {
  TImageList list(3, 3);
  QImage face = Solid(3, 3, clOlive);
  face.setPixel(1, 1, ToQRgb(clBlack));
  face.setPixel(2, 1, ToQRgb(clWhite));
  // Seven of the nine pixels are the key colour; only the black and the white one remain.
  list.AddMasked(face, clOlive);
  QImage mark = Solid(3, 3, clRed);
  // White in a mask is see-through and black is solid, so only the corner (0, 0) of the mark
  // shows.
  QImage markMask = Solid(3, 3, clWhite);
  markMask.setPixel(0, 0, qRgb(0, 0, 0));
  list.Add(mark, markMask);
  list.Overlay(1, 0);

  PixelCanvas normal(8, 8);
  list.Draw(*normal.Canvas, 2, 2, 0);
  auto changed = normal.Changed();
  EXPECT_EQ(changed.size(), 2u);  // the olive key shows what lies behind
  EXPECT_EQ((changed[{3, 3}]), clBlack);

  // Greyed: the shape in highlight one pixel down and right, then in shadow; white pixels drop out.
  PixelCanvas greyed(8, 8);
  list.Draw(*greyed.Canvas, 2, 2, 0, false);
  changed = greyed.Changed();
  EXPECT_EQ(changed.size(), 2u);
  EXPECT_EQ((changed[{3, 3}]), ColorToRGB(clBtnShadow));
  EXPECT_EQ((changed[{4, 4}]), ColorToRGB(clBtnHighlight));

  PixelCanvas overlaid(8, 8);
  list.DrawOverlay(*overlaid.Canvas, 0, 0, 0, 0);
  changed = overlaid.Changed();
  EXPECT_EQ((changed[{0, 0}]), clRed);
  EXPECT_EQ((changed[{1, 1}]), clBlack);  // the overlay's see-through pixels let the image show
  EXPECT_EQ(changed.size(), 3u);

  list.Delete(1);
  PixelCanvas gone(8, 8);
  list.DrawOverlay(*gone.Canvas, 0, 0, 0, 0);  // the overlay's image went with it
  EXPECT_EQ(gone.Changed().size(), 2u);
  // With a background colour set, the see-through pixels are painted too, giving all 3 * 3.
  list.SetBkColor(clYellow);
  PixelCanvas filled(8, 8);
  list.Draw(*filled.Canvas, 0, 0, 0);
  EXPECT_EQ(filled.Changed().size(), 9u);
}

}  // namespace
