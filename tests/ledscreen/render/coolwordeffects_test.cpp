// The cool-word effects on synthetic words: lit boxes with a hand-made layout, so that every expected
// pixel follows from the effect's rule and not from a glyph's shape.
#include "ledscreen/render/coolwordeffects.h"

#include <gtest/gtest.h>

#include "gif/gifimage.h"
#include "ledscreen/base/pixels.h"

using namespace tavrino;

TEST(CoolWordModes, NumbersBeyondTheEffectsAreNone) {
  EXPECT_EQ(IntToGifMode(0), TGifMode::lineSwing);
  EXPECT_EQ(IntToGifMode(14), TGifMode::Jump);
  EXPECT_EQ(IntToGifMode(26), TGifMode::VerbatimCurtainB);
  EXPECT_EQ(IntToGifMode(27), TGifMode::none);
  EXPECT_EQ(IntToGifMode(28), TGifMode::none);
  EXPECT_EQ(IntToGifMode(-1), TGifMode::none);
}
