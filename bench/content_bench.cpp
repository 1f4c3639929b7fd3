// Packing picture, template and background content for the card (thresholds, fitting, glyphs, bit
// planes, run-length coding), in content bytes produced per second. A 115200-baud line moves about
// 11,520 bytes a second.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <random>

#include "gif/gifimage.h"
#include "ledscreen/base/graphicsaid.h"
#include "platform/graphics/fontsubst.h"
#include "protocol/content/areastream.h"
#include "protocol/content/backgroundstream.h"
#include "protocol/content/picturestream.h"

using namespace tavrino;

namespace {

// Pure LED colours in blocks, like artwork: runs for the coder, edges for the thresholds.
QImage Artwork(int w, int h, int planes, unsigned seed) {
  std::mt19937 rng(seed);
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::black);
  for (int n = 0; n < w * h / 64; ++n) {
    const unsigned c = 1 + rng() % ((1u << planes) - 1);
    const int x0 = int(rng() % unsigned(w)), y0 = int(rng() % unsigned(h)), bw = 2 + int(rng() % 12);
    const QRgb colour = qRgb(c & 1 ? 255 : 0, c & 2 ? 255 : 0, c & 4 ? 255 : 0);
    for (int y = y0; y < std::min(h, y0 + 3); ++y)
      for (int x = x0; x < std::min(w, x0 + bw); ++x) img.setPixel(x, y, colour);
  }
  return img;
}

TPictureContentArgs Args(int w, int h, int screenType) {
  TPictureContentArgs a;
  a.Compress = true;
  a.ScreenType = screenType;
  a.QR = a.QG = a.QB = 187;
  a.BoundRect = QRect(0, 0, w, h);
  return a;
}

void BM_PackGif100Frames256x64(benchmark::State& state) {
  gif::TGIFImage g;
  for (int i = 0; i < 100; ++i) AddGifFrame(g, Artwork(256, 64, 1, unsigned(i)), false, 30);
  const TPictureContentArgs args = Args(256, 64, 1);
  int64_t bytes = 0;
  for (auto _ : state) {
    QByteArray content;
    PackPictureContent(content, QImage(), &g, args);
    bytes += content.size();
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PackGif100Frames256x64)->Unit(benchmark::kMillisecond);

void BM_PackPicture512x256ThreeColours(benchmark::State& state) {
  const QImage picture = Artwork(512, 256, 3, 42);
  const TPictureContentArgs args = Args(512, 256, 3);
  int64_t bytes = 0;
  for (auto _ : state) {
    QByteArray content;
    PackPictureContent(content, picture, nullptr, args);
    bytes += content.size();
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PackPicture512x256ThreeColours)->Unit(benchmark::kMillisecond);


// Glyphs are drawn with fonts, which need the GUI application.
void EnsureApplication() {
  static QGuiApplication* app = nullptr;
  if (app) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "content_bench";
  static char* argv[] = {name, nullptr};
  app = new QGuiApplication(argc, argv);
  RegisterFontSubstitutions();
}

// A clock template of a 256 x 64 area on a three-colour screen: keyword walk, glyph table, background.
void BM_ClockTemplate256x64(benchmark::State& state) {
  EnsureApplication();
  int64_t bytes = 0;
  for (auto _ : state) {
    TTimeAreaStream clock;
    clock.Init(3, 0, 5, 1);
    clock.SetBoundRect(QRect(0, 0, 256, 64));
    clock.Font().Size = 18;
    clock.SetTimeFormat(QStringLiteral("yyyy-mm-dd ww\r\nhh:nn:ss"));
    clock.CreateStream();
    bytes += clock.Content().size();
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ClockTemplate256x64)->Unit(benchmark::kMillisecond);

// The most frames a background takes (50 on one colour) of a 256 x 64 area.
void BM_GifBackground50Frames256x64(benchmark::State& state) {
  gif::TGIFImage g;
  for (int i = 0; i < 50; ++i) AddGifFrame(g, Artwork(256, 64, 1, unsigned(i)), false, 30);
  int64_t bytes = 0;
  for (auto _ : state) {
    TBackGroundStream background;
    background.Init(1, 0, 5, 1);
    background.SetBoundRect(QRect(0, 0, 256, 64));
    background.SetGifImage(g);
    background.SetAnimateStyle(kGifBackground);
    background.CreateStream();
    bytes += background.Content().size();
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_GifBackground50Frames256x64)->Unit(benchmark::kMillisecond);

}  // namespace
