// One global colour map of the colours the frames use, most used first.
#include <gtest/gtest.h>

#include "frame_support.h"
#include "gif/colormapoptimizer.h"

namespace tavrino::gif {
namespace {

using testing::MakeTransparent;
using testing::WarnedImage;

// Builds a frame one pixel high and as wide as the pixel list. With an empty local list the frame
// has no colours of its own and shows those of the global map. The bounds are set before the copy,
// because Data() must have room for the pixels.
TGIFSubImage* AddRow(TGIFImage& image, const std::vector<TColor>& local, const std::vector<uint8_t>& pixels) {
  auto frame = std::make_unique<TGIFSubImage>(&image);
  frame->SetBounds(0, 0, int(pixels.size()), 1);
  for (TColor c : local) frame->ColorMap().Add(c);
  std::copy(pixels.begin(), pixels.end(), frame->Data());
  // The pointer is taken before the move, after which the image owns the frame. It must not be
  // used once the image is gone.
  TGIFSubImage* added = frame.get();
  image.Add(std::move(frame));
  return added;
}

// The colours a frame shows, pixel by pixel; transparent pixels as clNone.
std::vector<TColor> Shown(TGIFSubImage& frame) {
  std::vector<TColor> colours;
  // -1 equals no byte value, so in an opaque frame no pixel is reported as clNone.
  const int t = frame.Transparent() ? frame.GraphicControlExtension()->TransparentColorIndex() : -1;
  for (int i = 0; i < frame.DataSize(); ++i)
    colours.push_back(frame.Data()[i] == t ? clNone : frame.ActiveColorMap().ColorAt(frame.Data()[i]));
  return colours;
}

TEST(ColorMapOptimizer, EqualColoursOfDifferentMapsShareOneEntryWithTheirUseAdded) {
  WarnedImage w;
  TGIFImage& image = w.Image;
  image.GlobalColorMap().Add(clBlack);
  image.GlobalColorMap().Add(clRed);
  TGIFSubImage* global = AddRow(image, {}, {1, 0});
  // Red is used three times in each map: less than lime or blue in its own map, more than either together.
  TGIFSubImage* a = AddRow(image, {clRed, clLime}, {0, 0, 0, 1, 1, 1, 1});
  // Blue has five uses here and red three. Over all frames that makes red 7, blue 5, lime 4 and
  // black 1, which is the order expected of the global map.
  TGIFSubImage* b = AddRow(image, {clBlue, clRed}, {1, 1, 1, 0, 0, 0, 0, 0});
  // Recorded before optimising, since that rewrites both the pixel indexes and the maps. Only the
  // colours shown have to stay the same.
  const std::vector<TColor> before[3] = {Shown(*global), Shown(*a), Shown(*b)};
  // Makes the frame hold a bitmap, so that the HasBitmap check further down can show that
  // optimising discards it.
  a->Bitmap();
  w.Warnings.clear();

  image.OptimizeColorMap();
  const TGIFColorMap& map = image.GlobalColorMap();
  ASSERT_EQ(map.Count(), 4);
  EXPECT_EQ(map[0], TGIFColorMap::Color2RGB(clRed));  // 1 + 3 + 3 uses
  EXPECT_EQ(map[1], TGIFColorMap::Color2RGB(clBlue));
  EXPECT_EQ(map[2], TGIFColorMap::Color2RGB(clLime));
  EXPECT_EQ(map[3], TGIFColorMap::Color2RGB(clBlack));
  EXPECT_TRUE(map.Optimized());
  int i = 0;
  for (TGIFSubImage* frame : {global, a, b}) {
    // The local maps are emptied, so the frames now draw their colours from the global map.
    EXPECT_EQ(frame->ColorMap().Count(), 0);
    EXPECT_EQ(Shown(*frame), before[i++]);
  }
  EXPECT_FALSE(a->HasBitmap());
  EXPECT_EQ(a->Data()[0], 0);
  // The fifth pixel of this frame was blue by local index 0 and is now blue by global index 1.
  EXPECT_EQ(b->Data()[4], 1);
  EXPECT_TRUE(w.Warnings.isEmpty()) << w.Warnings.join(',').toStdString();
}

TEST(ColorMapOptimizer, ColoursBeyondTheRoomAreDrawnWithTheNearestKeptColour) {
  // 300 colours in two maps; colour k is used 300 - k times, so the most used are the first ones.
  const auto colour = [](int k) { return TColor((k % 7) * 36 + ((k / 7) % 7) * 36 * 256 + (k / 49) * 36 * 65536); };
  for (const bool transparency : {false, true}) {
    SCOPED_TRACE(transparency ? "with transparency" : "opaque");
    TGIFImage image;
    std::vector<TColor> first, second;
    std::vector<uint8_t> firstPixels, secondPixels;
    // Colours 0 to 199 go into the first local map and 200 to 299 into the second, as 300 would
    // not fit in one map. The frames come out 40100 and 5050 pixels wide, each in a single row.
    for (int k = 0; k < 300; ++k) {
      (k < 200 ? first : second).push_back(colour(k));
      for (int n = 0; n < 300 - k; ++n) (k < 200 ? firstPixels : secondPixels).push_back(uint8_t(k < 200 ? k : k - 200));
    }
    if (transparency) secondPixels.insert(secondPixels.end(), {99, 99});  // colour 299 is only ever transparent
    AddRow(image, first, firstPixels);
    TGIFSubImage* b = AddRow(image, second, secondPixels);
    // Index 99 of the second map is colour 299. Its one pixel from the loop and the two appended
    // ones all become transparent, so the colour is not visible anywhere.
    if (transparency) MakeTransparent(*b, 99);
    const std::vector<TColor> before = Shown(*b);

    image.OptimizeColorMap();
    // Transparency takes one of the 256 entries, which leaves 255 for colours.
    const int kept = transparency ? 255 : 256;
    TGIFColorMap& map = image.GlobalColorMap();
    ASSERT_EQ(map.Count(), 256);
    // Use falls steadily as k rises, so colour k must land exactly at index k.
    for (int k = 0; k < kept; ++k) ASSERT_EQ(map.ColorAt(k), colour(k)) << k;
    if (transparency) {
      // The entry reserved for transparency comes last, after the kept colours, and is filled with
      // black. The frame's transparent index changes from 99 to 255 to match.
      EXPECT_EQ(map.ColorAt(255), clBlack);
      EXPECT_EQ(b->GraphicControlExtension()->TransparentColorIndex(), 255);
    }

    const std::vector<TColor> after = Shown(*b);
    ASSERT_EQ(after.size(), before.size());
    for (size_t p = 0; p < after.size(); ++p) {
      if (before[p] == clNone) {
        EXPECT_EQ(after[p], clNone);
        continue;
      }
      // The nearest kept colour by the sum of channel differences, the more used one among equals.
      const TGIFColor want = TGIFColorMap::Color2RGB(before[p]);
      // 1000 lies above the largest possible distance, 3 × 255 = 765, so the first colour tried is
      // accepted.
      int best = 0, bestDistance = 1000;
      for (int k = 0; k < kept; ++k) {
        const TGIFColor c = TGIFColorMap::Color2RGB(colour(k));
        const int d = std::abs(c.Red - want.Red) + std::abs(c.Green - want.Green) + std::abs(c.Blue - want.Blue);
        // The strict comparison keeps the lower k on a tie, and a lower k means a more used
        // colour.
        if (d < bestDistance) bestDistance = d, best = k;
      }
      ASSERT_EQ(after[p], colour(best)) << "pixel " << p;
    }
  }
}

TEST(ColorMapOptimizer, DamagedIndexesAndUnusedTransparencyAreRepaired) {
  WarnedImage w;
  // Index 5 lies outside the two local colours. That pixel gives the one expected warning and
  // comes out red, the first colour of its local map.
  TGIFSubImage* damaged = AddRow(w.Image, {clRed, clLime}, {5, 1, 1});
  // Transparent by its control block, but no pixel has the transparent index.
  TGIFSubImage* unused = AddRow(w.Image, {clRed, clLime}, {0, 0});
  MakeTransparent(*unused, 1);
  w.Warnings.clear();
  w.Image.OptimizeColorMap();
  EXPECT_EQ(w.Warnings, QStringList{"Color not in color table"});
  EXPECT_EQ(Shown(*damaged), (std::vector<TColor>{clRed, clLime, clLime}));
  // With no transparent pixel left to serve, the frame loses its transparency and the index in its
  // control block goes back to 0.
  EXPECT_FALSE(unused->Transparent());
  EXPECT_EQ(unused->GraphicControlExtension()->TransparentColorIndex(), 0);
  EXPECT_EQ(w.Image.GlobalColorMap().Count(), 2);  // no entry kept for transparency
}

TEST(ColorMapOptimizer, TheBackgroundIndexFollowsItsColour) {
  // The background is stored as an index, so it has to be rewritten whenever blue moves. In the
  // cases without blue pixels the colour must also survive the removal of unused entries.
  struct Case {
    const char* Name;
    std::vector<uint8_t> Pixels;
    bool WholeOptimize;
  } cases[] = {
      {"blue in use", {1, 2, 2, 2}, false},
      {"blue unused", {1, 1}, false},
      {"global map sorted by use", {1, 2, 2, 2}, true},
      {"unused blue, global map sorted by use", {1, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TGIFImage image;
    for (TColor colour : {clBlack, clRed, clBlue}) image.GlobalColorMap().Add(colour);
    // Index 2 is blue. With the pixels 1, 2, 2, 2 blue is the most used colour, so leaving this
    // index as it is would name another colour after sorting.
    image.SetBackgroundColorIndex(2);
    AddRow(image, {}, c.Pixels);
    if (c.WholeOptimize)
      image.Optimize({ooColorMap}, TColorReduction::rmNone, TDitherMode::dmNearest, 8);
    else
      image.OptimizeColorMap();
    EXPECT_EQ(image.BackgroundColor(), clBlue);
    EXPECT_TRUE(image.GlobalColorMap().Optimized());
  }
}

TEST(ColorMapOptimizer, HistogramPrunesUnusedColoursAndCountsOnlyVisiblePixels) {
  TGIFImage image;
  // Blue is used twice, lime once and red not at all; the three white pixels become transparent
  // below and do not count. Two entries remain, blue before lime, although lime has the lower
  // index.
  TGIFSubImage* frame = AddRow(image, {clRed, clLime, clBlue, clWhite}, {2, 2, 1, 3, 3, 3});
  MakeTransparent(*frame, 3);
  THistogram histogram(frame->ColorMap());
  EXPECT_TRUE(histogram.ProcessSubImage(*frame));
  EXPECT_EQ(histogram.Prune(), 2);
  ASSERT_EQ(histogram.Count(), 2);
  EXPECT_EQ(histogram.List()[0]->Index, 2);
  EXPECT_EQ(histogram.List()[0]->Count, 2);
  EXPECT_EQ(histogram.List()[1]->Index, 1);

  // A frame without bounds has no pixels to count, which ProcessSubImage reports by returning
  // false.
  TGIFSubImage empty(&image);
  EXPECT_FALSE(histogram.ProcessSubImage(empty));
}

}  // namespace
}  // namespace tavrino::gif
