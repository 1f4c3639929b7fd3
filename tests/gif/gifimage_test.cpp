// The GIF image object: defaults, exact bytes, frames from bitmaps, copies, the composed bitmap, drawing
// and the clipboard.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <set>

#include "frame_support.h"
#include "gif/gifpainter.h"
#include "gifcodec.h"
#include "giflibpeer.h"
#include "painter_support.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::gif;
using namespace tavrino::gif::testing;

namespace {

constexpr TColor kRedColour = 0x0000FF, kBlueColour = 0xFF0000;

QImage Solid(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Drawing leaves the canvas as it was and starts no painter.
void ExpectDrawsNothing(TGIFImage& image) {
  QImage canvas = Solid(4, 4, qRgb(1, 2, 3));
  QPainter painter(&canvas);
  image.Draw(painter, canvas.rect());
  painter.end();
  EXPECT_EQ(canvas, Solid(4, 4, qRgb(1, 2, 3)));
  EXPECT_EQ(image.Painters().Count(), 0);
}

// Three frames of distinct solid colours, 3 x 2 each.
void AddThreeFrames(TGIFImage& image) {
  for (QRgb c : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}) image.Add(Solid(3, 2, c));
}

// Frames of one size loaded one file after another share no memory, and none shows pixels another left:
// a frame the data stops short in has the fill in the rest, the transparent index where it has one.
TEST(GIFImage, FramesOfOneSizeLoadedAgainAreDistinctAndFilled) {
  const int w = 320, h = 240;
  auto file = [&](int frames, uint8_t base, int transparent) {
    peer::Gif gif;
    gif.Width = w;
    gif.Height = h;
    for (int i = 0; i < 16; ++i) gif.GlobalColors.insert(gif.GlobalColors.end(), {uint8_t(i * 16), uint8_t(i), 7});
    for (int i = 0; i < frames; ++i) {
      peer::Frame f;
      f.Width = w;
      f.Height = h;
      f.TransparentIndex = transparent;
      f.Interlaced = i % 2 == 1;
      f.Pixels.assign(size_t(w) * h, uint8_t((base + i) % 16));
      gif.Frames.push_back(f);
    }
    return peer::Encode(gif);
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    TGIFImage image;
    ASSERT_TRUE(gifcodec::LoadInto(image, file(6, uint8_t(round * 3), -1)).Error.isEmpty());
    ASSERT_EQ(image.Images().Count(), 6);
    std::set<const uint8_t*> buffers;
    for (int i = 0; i < 6; ++i) {
      const TGIFSubImage* frame = image.Images()[i];
      buffers.insert(frame->Data());
      EXPECT_EQ(std::count(frame->Data(), frame->Data() + frame->DataSize(), uint8_t((round * 3 + i) % 16)), w * h);
    }
    EXPECT_EQ(buffers.size(), 6u);
  }
  // Memory the images above freed, handed out again, holds frames whose data ends early, plain and interlaced.
  for (int frames : {1, 2}) {
    SCOPED_TRACE(frames);
    QByteArray bytes = file(frames, 9, 5);
    bytes.chop(bytes.size() / (4 * frames));
    TGIFImage image;
    gifcodec::LoadInto(image, bytes);
    ASSERT_EQ(image.Images().Count(), frames);
    const TGIFSubImage* last = image.Images()[frames - 1];
    const uint8_t own = uint8_t(9 + frames - 1);
    const auto ownCount = std::count(last->Data(), last->Data() + last->DataSize(), own);
    EXPECT_GT(ownCount, 0);
    EXPECT_LT(ownCount, w * h);
    EXPECT_EQ(ownCount + std::count(last->Data(), last->Data() + last->DataSize(), uint8_t(5)), w * h);
  }
}

TEST(GIFImage, NewImage) {
  TGIFImage image;
  EXPECT_TRUE(image.Empty());
  EXPECT_EQ(image.Width(), 0);
  EXPECT_EQ(image.Height(), 0);
  EXPECT_EQ(image.Version(), gvUnknown);
  EXPECT_TRUE(image.Bitmap().isNull());
  EXPECT_EQ(image.DrawOptions(), (TGIFDrawOptions{goAsync, goTransparent, goAnimate, goLoop, goClearOnLoop, goDither,
                                                  goAutoDither}));
  EXPECT_EQ(image.AnimationSpeed(), 100);
  EXPECT_EQ(image.ForceFrame(), -1);
  EXPECT_EQ(image.DrawBackgroundColor(), clNone);
  EXPECT_EQ(image.ThreadPriority(), tpNormal);
  EXPECT_EQ(image.Compression(), gcLZW);
  EXPECT_TRUE(image.Animate());

  ExpectDrawsNothing(image);
}

TEST(GIFImage, SmallestImageHasExactBytes) {
  TGIFImage image;
  image.Add(MakeFrame(image, 1, 1, {clBlack, clWhite}, {0}));
  EXPECT_EQ(image.GlobalColorMap().Count(), 0);
  const QByteArray bytes = gifcodec::SaveOf(image);
  EXPECT_EQ(test::ToHex(bytes),
            "47 49 46 38 37 61 01 00 01 00 00 00 00 2C 00 00 00 00 01 00 01 00 80 00 00 00 FF FF FF "
            "02 02 44 01 00 3B");
  EXPECT_EQ(bytes.size(), 35);
}

TEST(GIFImage, AddingBitmapsGrowsTheScreen) {
  TGIFImage image;
  int changes = 0;
  image.OnChange = [&](TPersistent*) { ++changes; };
  EXPECT_EQ(image.Add(Solid(40, 20, qRgb(9, 9, 9))), 0);
  EXPECT_EQ(image.Width(), 40);
  EXPECT_EQ(image.Height(), 20);
  EXPECT_EQ(image.Add(Solid(10, 30, qRgb(9, 9, 9))), 1);
  EXPECT_EQ(image.Height(), 30);
  EXPECT_GE(changes, 2);
}

TEST(GIFImage, ScreenSizeCannotCutFrames) {
  TGIFImage image;
  image.Add(Solid(40, 20, qRgb(9, 9, 9)));
  EXPECT_EQ(gifcodec::ErrorOf([&] { image.SetWidth(39); }), "Image width too small for contained frames");
  EXPECT_EQ(gifcodec::ErrorOf([&] { image.SetHeight(19); }), "Image height too small for contained frames");
  int changes = 0;
  image.OnChange = [&](TPersistent*) { ++changes; };
  image.SetWidth(40);
  EXPECT_EQ(changes, 0);
  image.Bitmap();
  image.SetWidth(50);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(image.Bitmap().width(), 50);
}

TEST(GIFImage, ComposedBitmapPlacesFrameZero) {
  TGIFImage image;
  auto frame = MakeFrame(image, 2, 1, {clBlack, clRed}, {1, 0});
  frame->SetBounds(1, 1, 2, 1);
  frame->RowAddress(0)[0] = 1;
  image.Add(std::move(frame));
  image.SetWidth(4);
  image.SetHeight(3);
  const QImage& bitmap = image.Bitmap();
  ASSERT_EQ(bitmap.size(), QSize(4, 3));
  EXPECT_EQ(bitmap.pixel(1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(bitmap.pixel(2, 1), qRgb(0, 0, 0));
  EXPECT_EQ(&image.Bitmap(), &bitmap);  // cached

  // A frame of the screen's size gives its own rendering.
  TGIFImage whole;
  whole.Add(MakeFrame(whole, 2, 2, {clBlack, clLime}, {1, 0, 0, 1}));
  EXPECT_EQ(whole.Bitmap().pixel(0, 0), qRgb(0, 255, 0));
  EXPECT_EQ(whole.Bitmap().pixel(1, 0), qRgb(0, 0, 0));
  QImage copy;
  whole.AssignTo(copy);
  EXPECT_EQ(copy.pixel(1, 1), qRgb(0, 255, 0));
}

// A frame placed far out grows the logical screen without a pixel to fill it: a file of some forty bytes
// claims a screen of gigabytes, which every picture reader here refuses (by its allocation limit, made
// small here). No composed bitmap or drawing buffer of that size is made, and nothing is drawn from one.
TEST(GIFImage, ScreenGrownBeyondTheAllocationLimitIsNotComposed) {
  struct LimitMb {
    int Old = QImageReader::allocationLimit();
    LimitMb(int Mb) { QImageReader::setAllocationLimit(Mb); }
    ~LimitMb() { QImageReader::setAllocationLimit(Old); }
  } limit(1);
  // 2 x 1 screen, two 2 x 1 frames, the second at (600, 600): the screen becomes 602 x 601, some 1.4 MB.
  const QByteArray bytes = test::FromHex(
      "47 49 46 38 39 61 02 00 01 00 80 00 00 00 00 00 FF FF FF "
      "2C 00 00 00 00 02 00 01 00 00 02 02 44 0A 00 "
      "2C 58 02 58 02 02 00 01 00 00 02 02 44 0A 00 3B");
  TGIFImage image;
  ASSERT_TRUE(gifcodec::LoadInto(image, bytes).Error.isEmpty());
  ASSERT_EQ(image.Images().Count(), 2);
  ASSERT_EQ(QSize(image.Width(), image.Height()), QSize(602, 601));
  EXPECT_TRUE(image.Bitmap().isNull());

  ExpectDrawsNothing(image);
  EXPECT_TRUE(image.Bitmap().isNull());

  // Within the limit the screen is composed as ever.
  QImageReader::setAllocationLimit(2);
  EXPECT_EQ(image.Bitmap().size(), QSize(602, 601));
}

TEST(GIFImage, PaletteComesFromTheGlobalMapOrFrameZero) {
  TGIFImage image;
  image.Add(MakeFrame(image, 1, 1, {clBlack, clWhite}, {0}));
  HPALETTE own = image.GetPalette();
  ASSERT_TRUE(own);
  EXPECT_EQ(own->Count(), 2);
  EXPECT_EQ(own->Entries[1], (TPaletteEntry{255, 255, 255, 4}));

  TGIFImage global;
  global.GlobalColorMap().Add(clRed);
  global.GlobalColorMap().Add(clBlue);
  global.GlobalColorMap().Add(clLime);
  auto frame = std::make_unique<TGIFSubImage>(&global);
  frame->SetBounds(0, 0, 1, 1);
  global.Add(std::move(frame));
  HPALETTE palette = global.GetPalette();
  ASSERT_TRUE(palette);
  EXPECT_EQ(palette->Count(), 3);
  EXPECT_EQ(palette->Entries[0], (TPaletteEntry{255, 0, 0, 4}));
  EXPECT_EQ(global.GetPalette(), palette);  // cached
}

TEST(GIFImage, NewDrawOptionsPackTheImage) {
  struct Case {
    const char* name;
    int frames;
    bool globalMapFirst;
    bool moved;  // the frame's own map becomes the global one
  } cases[] = {
      {"one frame, no global map", 1, false, true},
      {"two frames", 2, false, false},
      {"a global map already", 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    if (c.globalMapFirst) image.GlobalColorMap().Add(clBlack);
    for (int i = 0; i < c.frames; ++i) image.Add(MakeFrame(image, 2, 1, {kRedColour, kBlueColour}, {1, 0}));
    TGIFSubImage* first = image.Images()[0];
    const QRgb before = first->Bitmap().pixel(0, 0);
    int changes = 0;
    image.OnChange = [&](TPersistent*) { ++changes; };
    TGIFDrawOptions options = image.DrawOptions();
    options.Exclude(goLoop);
    image.SetDrawOptions(options);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(first->HasBitmap());
    EXPECT_EQ(image.GlobalColorMap().Count(), c.moved ? 2 : (c.globalMapFirst ? 1 : 0));
    EXPECT_EQ(first->ColorMap().Count(), c.moved ? 0 : 2);
    EXPECT_EQ(first->Bitmap().pixel(0, 0), before);  // the picture stays the same
    image.SetDrawOptions(options);  // the same options again: nothing
    EXPECT_EQ(changes, 1);
  }
}

TEST(GIFImage, StillDrawShowsTheForcedFrame) {
  struct Case {
    const char* Name;
    int ForceFrame;
    QRgb Expected;
  } cases[] = {
      {"none", -1, qRgb(255, 0, 0)},
      {"frame 1", 1, qRgb(0, 255, 0)},
      {"frame 2", 2, qRgb(0, 0, 255)},
      {"beyond the frames", 5, qRgb(255, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TGIFImage image;
    image.SetColorReduction(TColorReduction::rmNone);
    AddThreeFrames(image);
    image.SetAnimate(false);
    EXPECT_FALSE(image.DrawOptions().Contains(goAnimate));
    image.SetForceFrame(c.ForceFrame);
    QImage canvas = Solid(6, 4, qRgb(1, 1, 1));
    QPainter painter(&canvas);
    image.Draw(painter, canvas.rect());
    painter.end();
    EXPECT_EQ(canvas.pixel(5, 3), c.Expected);
    EXPECT_EQ(image.Painters().Count(), 0);
  }
}

TEST(GIFImage, AnimatedDrawPlaysIntoItsBuffer) {
  TTestClock clock;
  TGIFImage image;
  image.SetColorReduction(TColorReduction::rmNone);
  AddThreeFrames(image);
  int changes = 0;
  image.OnChange = [&](TPersistent*) { ++changes; };
  QImage canvas = Solid(3, 2, qRgb(1, 1, 1));
  QPainter painter(&canvas);
  image.SetAnimationSpeed(0);  // holds the painter after its first frame
  image.Draw(painter, canvas.rect());
  // The first frame is in the buffer and on the canvas; the speed lets the painter go on.
  EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(image.Painters().Count(), 1);
  image.SetAnimationSpeed(100);
  ASSERT_TRUE(PumpUntil([&] { return image.Painters().Count() == 0; }));
  // Every frame told the views to repaint.
  EXPECT_GE(changes, 3);
  // Later draws show the buffer, which holds the last frame.
  image.Draw(painter, canvas.rect());
  EXPECT_EQ(canvas.pixel(0, 0), qRgb(0, 0, 255));
  image.PaintStop();
  EXPECT_EQ(image.Painters().Count(), 0);
  EXPECT_EQ(image.Bitmap().pixel(0, 0), qRgb(255, 0, 0));  // back to the composed frame 0
}

TEST(GIFImage, AssignCopiesFramesAndSettings) {
  TGIFImage source;
  source.SetColorReduction(TColorReduction::rmNone);
  AddThreeFrames(source);
  auto loop = std::make_unique<TGIFAppExtNSLoop>(source.Images()[0]);
  loop->SetLoops(4);
  source.Images()[0]->Extensions().Add(std::move(loop));
  source.SetDrawBackgroundColor(clRed);
  source.SetForceFrame(2);
  source.SetThreadPriority(tpLower);
  source.SetAnimationSpeed(300);
  source.OnWarning = [](TPersistent*, TGIFSeverity, const QString&) {};
  int loops = 0;
  source.OnLoop = [&](TPersistent*) { ++loops; };

  TGIFImage copy;
  copy.OnWarning = [](TPersistent*, TGIFSeverity, const QString&) {};
  QStringList stages;
  source.OnProgress = [&](TPersistent*, TProgressStage, int percent, bool, const QString& msg) {
    stages << QStringLiteral("%1 %2").arg(msg).arg(percent);
  };
  copy.Assign(&source);
  EXPECT_FALSE(copy.OnWarning);
  EXPECT_FALSE(copy.OnProgress);
  EXPECT_TRUE(copy.OnLoop);
  EXPECT_EQ(stages.last(), "Copying... 100");
  EXPECT_EQ(copy.Images().Count(), 3);
  EXPECT_EQ(gifcodec::SaveOf(copy), gifcodec::SaveOf(source));
  EXPECT_EQ(copy.DrawBackgroundColor(), clRed);
  EXPECT_EQ(copy.ForceFrame(), 2);
  EXPECT_EQ(copy.ThreadPriority(), tpLower);
  EXPECT_EQ(copy.AnimationSpeed(), 100);  // not copied
  EXPECT_NE(copy.Images()[0], source.Images()[0]);

  copy.Assign(&copy);
  EXPECT_EQ(copy.Images().Count(), 3);
  copy.Assign(static_cast<TGIFImage*>(nullptr));
  EXPECT_TRUE(copy.Empty());

  copy.Assign(Solid(5, 4, qRgb(0, 0, 255)));
  EXPECT_EQ(copy.Images().Count(), 1);
  EXPECT_EQ(copy.Width(), 5);
  EXPECT_EQ(copy.Bitmap().pixel(4, 3), qRgb(0, 0, 255));
}

TEST(GIFImage, ClipboardCarriesTheGIFAndABitmap) {
  TGIFImage image;
  image.SetColorReduction(TColorReduction::rmNone);
  AddThreeFrames(image);
  image.CopyToClipboard();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat(GIFClipboardFormat));
  ASSERT_TRUE(data->hasImage());
  EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).pixel(0, 0), qRgb(255, 0, 0));

  TGIFImage pasted;
  pasted.LoadFromClipboardFormat(GIFClipboardFormat, nullptr);
  EXPECT_EQ(pasted.Images().Count(), 3);
  EXPECT_EQ(gifcodec::SaveOf(pasted), gifcodec::SaveOf(image));

  TGIFImage fromBitmap;
  fromBitmap.LoadFromClipboardFormat(BitmapClipboardFormat, nullptr);
  EXPECT_EQ(fromBitmap.Images().Count(), 1);
  EXPECT_EQ(fromBitmap.Bitmap().pixel(2, 1), qRgb(255, 0, 0));

  EXPECT_EQ(gifcodec::ErrorOf([&] { pasted.LoadFromClipboardFormat("text/plain", nullptr); }),
            "Unsupported clipboard format");
  QMimeData none;
  EXPECT_EQ(gifcodec::ErrorOf([&] { pasted.LoadFromClipboardFormat(GIFClipboardFormat, &none); }),
            "Unsupported clipboard format");

  // An empty image puts nothing there.
  QMimeData empty;
  TGIFImage().SaveToClipboardFormat(empty);
  EXPECT_TRUE(empty.formats().isEmpty());
}

}  // namespace
