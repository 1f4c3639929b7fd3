// Optimising an image in place: clean-up, merging, cropping and packing.
#include <gtest/gtest.h>

#include "frame_support.h"
#include "gifcodec.h"

namespace tavrino::gif {
namespace {

using gifcodec::ErrorOf;

constexpr TGIFOptimizeOptions kAll{ooCrop, ooMerge, ooCleanup, ooColorMap};

// A frame at (Left, Top) with the given pixels, drawn with the image's global map unless Local holds colours.
TGIFSubImage* AddFrame(TGIFImage& image, QRect bounds, const std::vector<uint8_t>& pixels,
                       std::initializer_list<TColor> local = {}) {
  auto frame = std::make_unique<TGIFSubImage>(&image);
  frame->SetBounds(bounds.left(), bounds.top(), bounds.width(), bounds.height());
  for (TColor c : local) frame->ColorMap().Add(c);
  std::copy(pixels.begin(), pixels.end(), frame->Data());
  TGIFSubImage* added = frame.get();
  image.Add(std::move(frame));
  return added;
}

// The frame's control block, made when missing.
TGIFGraphicControlExtension& Control(TGIFSubImage& frame, int delay = -1, TDisposalMethod disposal = dmNone,
                                     int transparent = -1) {
  TGIFGraphicControlExtension* gce = frame.GraphicControlExtension();
  if (!gce) {
    auto added = std::make_unique<TGIFGraphicControlExtension>(&frame);
    gce = added.get();
    frame.Extensions().Add(std::move(added));
  }
  if (delay >= 0) gce->SetDelay(uint16_t(delay));
  gce->SetDisposal(disposal);
  if (transparent >= 0) {
    gce->SetTransparent(true);
    gce->SetTransparentColorIndex(uint8_t(transparent));
  }
  return *gce;
}

void AddLoop(TGIFSubImage& frame) { frame.Extensions().Add(std::make_unique<TGIFAppExtNSLoop>(&frame)); }

template <typename T>
int CountOf(TGIFSubImage& frame) {
  int n = 0;
  for (int i = 0; i < frame.Extensions().Count(); ++i) n += dynamic_cast<T*>(frame.Extensions()[i]) != nullptr;
  return n;
}

struct GlobalImage {
  TGIFImage Image;
  GlobalImage() {
    for (TColor c : {clBlack, clRed, clLime, clBlue}) Image.GlobalColorMap().Add(c);
  }
};

std::vector<uint8_t> Filled(int count, uint8_t value) { return std::vector<uint8_t>(size_t(count), value); }

TEST(Optimize, ReductionSettingsAreCheckedOnlyWithoutCleanupAndProgressIsReported) {
  struct Case {
    TGIFOptimizeOptions Options;
    bool WithFrame;
    QString Error;
  } cases[] = {
      {{ooReduceColors}, true, "Invalid reduction method"},
      {{ooReduceColors, ooCleanup}, true, ""},
      {{ooReduceColors}, false, ""},  // an image without frames is left alone
  };
  for (const Case& c : cases) {
    GlobalImage g;
    if (c.WithFrame) AddFrame(g.Image, {0, 0, 2, 2}, {0, 1, 2, 3});
    std::vector<std::pair<TProgressStage, int>> progress;
    g.Image.OnProgress = [&](TPersistent*, TProgressStage stage, int percent, bool, const QString& message) {
      EXPECT_EQ(message, "Optimizing...");
      progress.emplace_back(stage, percent);
    };
    EXPECT_EQ(ErrorOf([&] { g.Image.Optimize(c.Options, TColorReduction::rmPalette, TDitherMode::dmNearest, 8); }),
              c.Error);
    if (!c.WithFrame) {
      EXPECT_TRUE(progress.empty());
      continue;
    }
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front(), std::make_pair(psStarting, 0));
    EXPECT_EQ(progress.back(), std::make_pair(psEnding, c.Error.isEmpty() ? 100 : 0));
  }

  // Six steps a frame: each phase reports once per frame, within 0..100 and never backwards.
  GlobalImage g;
  for (int i = 0; i < 3; ++i) AddFrame(g.Image, {0, 0, 2, 2}, {0, 1, 2, uint8_t(i)});
  std::vector<int> running;
  g.Image.OnProgress = [&](TPersistent*, TProgressStage stage, int percent, bool, const QString&) {
    if (stage == psRunning) running.push_back(percent);
  };
  g.Image.Optimize(kAll, TColorReduction::rmNone, TDitherMode::dmNearest, 8);
  ASSERT_FALSE(running.empty());
  EXPECT_TRUE(std::is_sorted(running.begin(), running.end()));
  EXPECT_LE(running.back(), 100);
  EXPECT_EQ(running.front(), 6);  // MulDiv(1, 100, 18)
}

TEST(Optimize, ARepeatedFrameIsMergedAwayAndLendsItsTimeToTheFrameBefore) {
  struct Case {
    const char* Name;
    int FirstDelay;  // -1: the first frame has no control block
    TDisposalMethod FirstDisposal;
    int SecondDelay;
    int Frames, Delay;
  } cases[] = {
      {"opaque first frame", 10, dmNone, 20, 1, 30},
      {"first frame without control block", -1, dmNone, 25, 1, 25},
      {"sum above 16 bits saturates", 65000, dmNone, 1000, 1, 65535},
      {"first frame cleared afterwards", 10, dmBackground, 20, 2, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    GlobalImage g;
    const std::vector<uint8_t> pixels{0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2};
    TGIFSubImage* first = AddFrame(g.Image, {0, 0, 4, 3}, pixels);
    if (c.FirstDelay >= 0) Control(*first, c.FirstDelay, c.FirstDisposal);
    Control(*AddFrame(g.Image, {0, 0, 4, 3}, pixels), c.SecondDelay);
    g.Image.Optimize({ooMerge, ooCrop}, TColorReduction::rmNone, TDitherMode::dmNearest, 8);
    ASSERT_EQ(g.Image.Images().Count(), c.Frames);
    EXPECT_EQ(g.Image.Images()[0]->GraphicControlExtension()->Delay(), c.Delay);
    EXPECT_EQ(std::vector<uint8_t>(first->Data(), first->Data() + first->DataSize()), pixels);
  }
}

TEST(Optimize, MergeTurnsRepeatedPixelsTransparentWithAnIndexTheFrameDoesNotDrawWith) {
  // Frame 1 repeats frame 0 except at its last pixel; its local map holds the same colours in another order.
  GlobalImage g;
  AddFrame(g.Image, {0, 0, 3, 1}, {1, 2, 3});
  TGIFSubImage* local = AddFrame(g.Image, {0, 0, 3, 1}, {0, 1, 1}, {clRed, clLime, clBlue});
  local->Merge(g.Image.Images()[0]);
  ASSERT_TRUE(local->Transparent());
  EXPECT_EQ(local->ColorMap().Count(), 4);  // black added for transparency
  EXPECT_EQ(local->GraphicControlExtension()->TransparentColorIndex(), 3);
  EXPECT_EQ(std::vector<uint8_t>(local->Data(), local->Data() + 3), (std::vector<uint8_t>{3, 3, 1}));

  // Without a local map the frame borrows another frame's transparent index only when it does not draw
  // with that index itself; otherwise black joins the global map.
  for (const bool drawsWithIt : {false, true}) {
    GlobalImage h;
    Control(*AddFrame(h.Image, {0, 0, 2, 1}, {3, 3}), 0, dmNone, 3);
    AddFrame(h.Image, {0, 0, 2, 1}, {1, 2});
    TGIFSubImage* frame = AddFrame(h.Image, {0, 0, 2, 1}, {1, uint8_t(drawsWithIt ? 3 : 0)});
    frame->Merge(h.Image.Images()[1]);
    const int t = frame->GraphicControlExtension()->TransparentColorIndex();
    EXPECT_EQ(t, drawsWithIt ? 4 : 3) << drawsWithIt;
    EXPECT_EQ(h.Image.GlobalColorMap().Count(), drawsWithIt ? 5 : 4);
    EXPECT_EQ(frame->Data()[0], t);
    EXPECT_NE(frame->Data()[1], t);  // a pixel of that colour stays visible
  }
}

TEST(Optimize, MergeLeavesFramesAloneWhenNothingMayChange) {
  struct Case {
    const char* Name;
    TDisposalMethod PreviousDisposal;
    QRect Bounds;
    int GlobalColors;
  } cases[] = {
      {"previous cleared afterwards", dmBackground, {0, 0, 2, 2}, 4},
      {"previous restored afterwards", dmPrevious, {0, 0, 2, 2}, 4},
      {"no common area", dmNone, {2, 0, 2, 2}, 4},
      {"no room for a transparent colour", dmNone, {0, 0, 2, 2}, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TGIFImage image;
    for (int i = 0; i < c.GlobalColors; ++i) image.GlobalColorMap().Add(TColor(i));
    Control(*AddFrame(image, {0, 0, 2, 2}, {1, 1, 1, 1}), 0, c.PreviousDisposal);
    TGIFSubImage* frame = AddFrame(image, c.Bounds, {1, 1, 1, 2});
    frame->Merge(image.Images()[0]);
    EXPECT_FALSE(frame->Transparent());
    EXPECT_EQ(frame->Data()[0], 1);
    EXPECT_EQ(image.GlobalColorMap().Count(), c.GlobalColors);
  }
}

TEST(Optimize, CropKeepsTheSmallestRectangleWithAVisiblePixel) {
  struct Case {
    std::vector<QPoint> Opaque;
    QRect Bounds;  // in screen coordinates, the frame starting at (5, 6)
  } cases[] = {
      {{{3, 4}}, {8, 10, 1, 1}},
      {{{2, 1}, {6, 7}}, {7, 7, 5, 7}},
      {{{0, 0}, {9, 9}}, {5, 6, 10, 10}},
      {{}, {5, 6, 0, 0}},  // nothing visible: the frame is cleared
  };
  for (const Case& c : cases) {
    GlobalImage g;
    std::vector<uint8_t> pixels = Filled(100, 0);
    for (const QPoint& p : c.Opaque) pixels[size_t(p.y() * 10 + p.x())] = 2;
    TGIFSubImage* frame = AddFrame(g.Image, {5, 6, 10, 10}, pixels);
    Control(*frame, 7, dmNone, 0);
    frame->Crop();
    EXPECT_EQ(frame->BoundsRect(), c.Bounds);
    EXPECT_EQ(frame->Empty(), c.Opaque.empty());
    // The visible pixels stay where they were on the screen, and nothing else is visible.
    for (const QPoint& p : c.Opaque) EXPECT_EQ(frame->GetPixel(p.x() + 5 - frame->Left(), p.y() + 6 - frame->Top()), 2);
    EXPECT_EQ(std::count(frame->Data(), frame->Data() + frame->DataSize(), 2), int(c.Opaque.size()));
  }
  // An opaque frame is not cut.
  GlobalImage g;
  TGIFSubImage* opaque = AddFrame(g.Image, {0, 0, 3, 3}, Filled(9, 0));
  opaque->Crop();
  EXPECT_EQ(opaque->BoundsRect(), QRect(0, 0, 3, 3));
}

TEST(Optimize, CroppingKeepsFramesWhoseAreaOrTimeStillMatters) {
  // A transparent frame that clears its area afterwards, and an all-transparent one after a frame that is
  // cleared: removing or shrinking either would change what is shown.
  GlobalImage g;
  Control(*AddFrame(g.Image, {0, 0, 4, 4}, Filled(16, 1)), 10);
  std::vector<uint8_t> spot = Filled(16, 0);
  spot[5] = 2;
  Control(*AddFrame(g.Image, {0, 0, 4, 4}, spot), 10, dmBackground, 0);
  Control(*AddFrame(g.Image, {0, 0, 4, 4}, Filled(16, 0)), 10, dmNone, 0);
  g.Image.Optimize({ooCrop}, TColorReduction::rmNone, TDitherMode::dmNearest, 8);
  ASSERT_EQ(g.Image.Images().Count(), 3);
  EXPECT_EQ(g.Image.Images()[1]->BoundsRect(), QRect(0, 0, 4, 4));
  EXPECT_EQ(g.Image.Images()[0]->GraphicControlExtension()->Delay(), 10);
}

TEST(Optimize, CleanupDropsBlocksAndSettingsThatChangeNothing) {
  // Transparency without a transparent pixel goes; with one it stays.
  {
    GlobalImage g;
    TGIFSubImage* unused = AddFrame(g.Image, {0, 0, 2, 1}, {1, 2});
    Control(*unused, 10, dmNone, 3);
    TGIFSubImage* used = AddFrame(g.Image, {0, 0, 2, 1}, {3, 2});
    Control(*used, 10, dmNone, 3);
    g.Image.Optimize({ooCleanup}, TColorReduction::rmNone, TDitherMode::dmNearest, 8);
    EXPECT_FALSE(unused->Transparent());
    EXPECT_TRUE(used->Transparent());
  }
  // A single frame keeps no loop block, comment or opaque control block, whatever its delay.
  {
    GlobalImage g;
    TGIFSubImage* frame = AddFrame(g.Image, {0, 0, 2, 1}, {1, 2});
    AddLoop(*frame);
    frame->Extensions().Add(std::make_unique<TGIFCommentExtension>(frame));
    Control(*frame, 50, dmBackground);
    g.Image.Optimize({ooCleanup}, TColorReduction::rmNone, TDitherMode::dmNearest, 8);
    EXPECT_EQ(frame->Extensions().Count(), 0);
  }
  // Three frames: the loop block of frame 0 stays, a second one on frame 2 goes; control blocks stay where
  // they carry a delay, transparency or a disposal, and an empty frame without blocks leaves the list.
  {
    GlobalImage g;
    TGIFSubImage* first = AddFrame(g.Image, {0, 0, 2, 1}, {1, 2});
    AddLoop(*first);
    Control(*first, 0);
    TGIFSubImage* second = AddFrame(g.Image, {0, 0, 2, 1}, {1, 3});
    Control(*second, 10);
    TGIFSubImage* third = AddFrame(g.Image, {0, 0, 2, 1}, {2, 3});
    AddLoop(*third);
    Control(*third, 0, dmPrevious);
    auto empty = std::make_unique<TGIFSubImage>(&g.Image);
    empty->Extensions().Add(std::make_unique<TGIFCommentExtension>(empty.get()));
    g.Image.Add(std::move(empty));
    g.Image.Optimize({ooCleanup}, TColorReduction::rmNone, TDitherMode::dmNearest, 8);
    ASSERT_EQ(g.Image.Images().Count(), 3);
    EXPECT_EQ(CountOf<TGIFAppExtNSLoop>(*first), 1);
    EXPECT_EQ(first->GraphicControlExtension(), nullptr);
    EXPECT_NE(second->GraphicControlExtension(), nullptr);
    EXPECT_EQ(CountOf<TGIFAppExtNSLoop>(*third), 0);
    EXPECT_NE(third->GraphicControlExtension(), nullptr);
  }
}

TEST(Optimize, ADisposalIsDroppedOnlyWhenTheNextFramePaintsOverAllOfIt) {
  struct Case {
    const char* Name;
    QRect Next;
    bool NextTransparent;
    TDisposalMethod NextDisposal;
    TDisposalMethod Kept;
  } cases[] = {
      {"covered by an opaque frame", {0, 0, 4, 4}, false, dmNone, dmNone},
      {"covered by a larger frame", {0, 0, 6, 6}, false, dmNone, dmNone},
      // The part outside a smaller next frame must still be cleared.
      {"next frame lies inside", {1, 1, 2, 2}, false, dmNone, dmBackground},
      {"next frame lets it show through", {0, 0, 4, 4}, true, dmNone, dmBackground},
      // The next frame restores the screen as this frame's disposal left it.
      {"next frame restores afterwards", {0, 0, 4, 4}, false, dmPrevious, dmBackground},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    GlobalImage g;
    TGIFSubImage* first = AddFrame(g.Image, {0, 0, 4, 4}, Filled(16, 1));
    Control(*first, 10, dmBackground);
    TGIFSubImage* next = AddFrame(g.Image, c.Next, Filled(c.Next.width() * c.Next.height(), 2));
    Control(*next, 10, c.NextDisposal, c.NextTransparent ? 2 : -1);
    g.Image.Optimize({ooCleanup}, TColorReduction::rmNone, TDitherMode::dmNearest, 8);
    EXPECT_EQ(first->GraphicControlExtension()->Disposal(), c.Kept);
  }
}

TEST(Optimize, PackMovesTheOnlyFramesMapIntoTheHeader) {
  TGIFImage image;
  TGIFSubImage* frame = AddFrame(image, {0, 0, 3, 1}, {2, 0, 1}, {clRed, clLime, clBlue});
  frame->Bitmap();
  image.Pack();
  EXPECT_EQ(image.GlobalColorMap().Count(), 3);
  EXPECT_EQ(image.GlobalColorMap().ColorAt(2), clBlue);
  EXPECT_EQ(frame->ColorMap().Count(), 0);
  EXPECT_FALSE(frame->HasBitmap());
  EXPECT_EQ(std::vector<uint8_t>(frame->Data(), frame->Data() + 3), (std::vector<uint8_t>{2, 0, 1}));

  // With two frames, or a global map already, the maps stay where they are.
  TGIFImage two;
  AddFrame(two, {0, 0, 1, 1}, {0}, {clRed});
  AddFrame(two, {0, 0, 1, 1}, {0}, {clLime});
  two.Pack();
  EXPECT_EQ(two.GlobalColorMap().Count(), 0);
  GlobalImage g;
  TGIFSubImage* own = AddFrame(g.Image, {0, 0, 1, 1}, {0}, {clRed});
  g.Image.Pack();
  EXPECT_EQ(own->ColorMap().Count(), 1);
  EXPECT_EQ(g.Image.GlobalColorMap().Count(), 4);
}

}  // namespace
}  // namespace tavrino::gif
