// The painter's composition of frames with every disposal method, against frames decoded by giflib and
// composed by the rules of the GIF format.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>

#include "gif/gifpainter.h"
#include "giflibpeer.h"
#include "painter_support.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::gif;
using namespace tavrino::gif::testing;

namespace {

constexpr int kW = 8, kH = 6;

peer::Frame MakeFrame(int left, int top, int width, int height, int disposal) {
  peer::Frame f;
  f.Left = left;
  f.Top = top;
  f.Width = width;
  f.Height = height;
  f.Disposal = disposal;
  f.Delay = 5;
  return f;
}

// Loads the file, paints it animated on the canvas until it ends, and gives the canvas after every frame.
std::vector<QImage> PaintedFrames(const QByteArray& bytes, QImage& canvas, TGIFDrawOptions options) {
  TGIFImage image;
  QByteArray data = bytes;
  QBuffer in(&data);
  in.open(QIODevice::ReadOnly);
  image.LoadFromStream(in);
  QPainter painter(&canvas);
  std::vector<QImage> shown;
  bool ended = false;
  image.OnAfterPaint = [&](TPersistent*) { shown.push_back(canvas.copy()); };
  image.OnEndPaint = [&](TPersistent*) { ended = true; };
  image.Paint(&painter, canvas.rect(), options);
  EXPECT_TRUE(PumpUntil([&] { return ended && image.Painters().Count() == 0; }));
  return shown;
}

// Frames with every disposal method, partly transparent, one with a local colour table; dmPrevious comes
// after each other method.
peer::Gif Fixture() {
  peer::Gif gif;
  gif.Width = kW;
  gif.Height = kH;
  gif.Background = 0;
  gif.GlobalColors = {0, 0, 128, 255, 0, 0, 0, 255, 0, 255, 255, 0};
  uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 3;
  };
  struct Spec {
    int Left, Top, Width, Height, Disposal, Transparent;
    bool Local;
  } specs[] = {
      {0, 0, 8, 6, 1, -1, false},  // the whole screen, kept
      {1, 1, 4, 3, 2, 0, false},   // cleared to the background afterwards
      {4, 2, 3, 3, 3, 1, true},    // restored afterwards, after a cleared frame
      {2, 0, 3, 4, 3, 2, false},   // restored afterwards, after a restored frame
      {0, 4, 5, 2, 0, -1, false},  // kept
      {5, 1, 3, 4, 3, 3, false},   // restored afterwards, after a kept frame
      {0, 0, 8, 6, 1, 0, false},   // on top of what is left
  };
  for (const Spec& s : specs) {
    peer::Frame f = MakeFrame(s.Left, s.Top, s.Width, s.Height, s.Disposal);
    f.TransparentIndex = s.Transparent;
    if (s.Local) f.LocalColors = {255, 255, 255, 0, 0, 0, 128, 0, 128, 0, 128, 128};
    for (int i = 0; i < s.Width * s.Height; ++i) f.Pixels.push_back(uint8_t(next()));
    gif.Frames.push_back(f);
  }
  return gif;
}

TEST(GIFPainterComposition, EveryDisposalMethodAgainstGiflib) {
  const QByteArray bytes = peer::Encode(Fixture());
  const peer::Gif decoded = peer::Decode(bytes);
  ASSERT_TRUE(decoded.Error.isEmpty()) << decoded.Error.toStdString();
  const std::vector<QImage> expected =
      peer::Compose(decoded, qRgb(decoded.GlobalColors[3 * decoded.Background], decoded.GlobalColors[3 * decoded.Background + 1],
                                  decoded.GlobalColors[3 * decoded.Background + 2]));

  for (const bool async : {false, true}) {
    SCOPED_TRACE(async ? "asynchronous" : "synchronous");
    TTestClock clock;
    QImage canvas(kW, kH, QImage::Format_RGB32);
    canvas.fill(QColor(0, 0, 128));  // the logical screen's background
    TGIFDrawOptions options{goAnimate, goTransparent, goClearOnLoop};
    if (async) options.Include(goAsync);
    const std::vector<QImage> shown = PaintedFrames(bytes, canvas, options);
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "frame " << i);
      shown[i].save(test::OutputPath(QStringLiteral("painter-compose-%1.png").arg(i)));
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          ASSERT_EQ(QColor(shown[i].pixel(x, y)).name(), QColor(expected[i].pixel(x, y)).name())
              << "at " << x << "," << y;
    }
  }
}

// Tiled, every copy of a frame is disposed of: a frame cleared to the background clears each of its copies
// (to the background colour, or opaque to what was under the image when transparent), including the
// copies cut by the drawing rectangle's right and bottom edges.
TEST(GIFPainterComposition, TiledFramesDisposeOfEveryCopy) {
  constexpr int kSW = 4, kSH = 3, kCW = 10, kCH = 7;
  peer::Gif gif;
  gif.Width = kSW;
  gif.Height = kSH;
  gif.Background = 0;
  gif.GlobalColors = {0, 0, 128, 255, 0, 0, 0, 255, 0, 255, 255, 0};
  const struct {
    int Left, Top, Width, Height, Disposal;
    std::vector<uint8_t> Pixels;
  } specs[] = {
      {0, 0, 4, 3, 1, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}},  // the whole screen, kept
      {1, 1, 2, 1, 2, {2, 2}},                                // cleared afterwards
      {0, 0, 1, 1, 1, {3}},                                   // kept, over what the clearing left
      {2, 0, 2, 2, 3, {0, 0, 0, 0}},                          // restored afterwards
      {3, 2, 1, 1, 1, {2}},                                   // kept
  };
  for (const auto& sp : specs) {
    peer::Frame f = MakeFrame(sp.Left, sp.Top, sp.Width, sp.Height, sp.Disposal);
    f.Pixels = sp.Pixels;
    gif.Frames.push_back(f);
  }
  const QByteArray bytes = peer::Encode(gif);
  const QRgb under = qRgb(200, 100, 50);  // the canvas before the image is painted
  for (const bool transparent : {false, true}) {
    SCOPED_TRACE(transparent ? "transparent" : "opaque");
    const std::vector<QImage> screens = peer::Compose(peer::Decode(bytes), transparent ? under : qRgb(0, 0, 128));
    TTestClock clock;
    QImage canvas(kCW, kCH, QImage::Format_RGB32);
    canvas.fill(under);
    TGIFDrawOptions options{goAnimate, goTile};
    if (transparent) options.Include(goTransparent);
    const std::vector<QImage> shown = PaintedFrames(bytes, canvas, options);
    ASSERT_EQ(shown.size(), screens.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "frame " << i);
      shown[i].save(test::OutputPath(QStringLiteral("painter-tile-%1-%2.png").arg(transparent).arg(i)));
      for (int y = 0; y < kCH; ++y)
        for (int x = 0; x < kCW; ++x)
          ASSERT_EQ(QColor(shown[i].pixel(x, y)).name(), QColor(screens[i].pixel(x % kSW, y % kSH)).name())
              << "at " << x << "," << y;
    }
  }
}

}  // namespace
