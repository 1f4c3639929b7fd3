// How an image reduces bitmaps to frames and when it dithers its frames.
#include <gtest/gtest.h>

#include "gif/gifimage.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::gif;

namespace {

TEST(ImageSettings, DefaultsAndReductionBits) {
  TGIFImage image;
  EXPECT_EQ(image.ColorReduction(), TColorReduction::rmNetscape);
  EXPECT_EQ(image.DitherMode(), TDitherMode::dmNearest);
  EXPECT_EQ(image.ReductionBits(), 8);
  for (int bits : {2, 9, 0}) {
    try {
      image.SetReductionBits(bits);
      ADD_FAILURE() << bits;
    } catch (const GIFException& e) {
      EXPECT_EQ(e.Message(), "Invalid Bits Per Pixel value");
    }
  }
  EXPECT_EQ(image.ReductionBits(), 8);
  image.SetReductionBits(3);
  EXPECT_EQ(image.ReductionBits(), 3);
}

TEST(ImageSettings, DitherRule) {
  TGIFImage image;
  // goDither with goAutoDither dithers on palette displays only, and there are none here.
  EXPECT_TRUE(image.DrawOptions().Contains(goDither));
  EXPECT_TRUE(image.DrawOptions().Contains(goAutoDither));
  EXPECT_FALSE(image.UseDithering());
  int changes = 0;
  image.OnChange = [&changes](TPersistent*) { ++changes; };
  image.SetDrawOptions({goDither});
  EXPECT_TRUE(image.UseDithering());
  image.SetDrawOptions({goDither});
  EXPECT_EQ(changes, 1);
  image.SetDrawOptions({goAutoDither});
  EXPECT_FALSE(image.UseDithering());
}

}  // namespace
