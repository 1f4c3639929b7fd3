// Packing a whole screen into bit planes must stay far below what the card link can carry
// (115200 baud moves about 11,520 bytes a second).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QRandomGenerator>

#include "ledscreen/render/bitplanes.h"
#include "ledscreen/base/graphicsaid.h"

namespace {

// One screen is 524,288 pixels, so an iteration counts as about 0.52 Mpx in the reported rate.
constexpr int kWidth = 1024, kHeight = 512;

// The fixed seed gives the same noise on each run, which keeps results comparable. The top byte is
// forced to 0xFF because Format_RGB32 expects opaque pixels.
QImage FullColourScreen() {
  QImage img(kWidth, kHeight, QImage::Format_RGB32);
  QRandomGenerator rng(42);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) img.setPixel(x, y, rng.generate() | 0xFF000000u);
  return img;
}

// Call this after the timed loop: it needs the final iteration count, and kIsRate then divides the
// total by the elapsed time.
void SetRate(benchmark::State& state) {
  const double pixels = static_cast<double>(kWidth) * kHeight * state.iterations();
  state.counters["Mpx/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
}

void BM_EncodeBitmapPlanes(benchmark::State& state) {
  const QImage img = FullColourScreen();
  QByteArray stream;
  for (auto _ : state) {
    tavrino::EncodeBitmapPlanes(3, img, stream, false);
    benchmark::DoNotOptimize(stream.data());
  }
  SetRate(state);
}

void BM_EncodeBitPlanesArea(benchmark::State& state) {
  const QImage img = FullColourScreen();
  QByteArray stream;
  for (auto _ : state) {
    // The area starts at column 3, not on a multiple of eight, and is as wide as the image, so its
    // columns 1024 to 1026 lie past the image's last one, 1023.
    tavrino::EncodeBitPlanes(3, img, QRect(3, 0, kWidth, kHeight), stream);
    benchmark::DoNotOptimize(stream.data());
  }
  SetRate(state);
}

void BM_DecodeBitPlanes(benchmark::State& state) {
  QByteArray stream;
  // Encoded once before the loop, so only decoding is timed.
  tavrino::EncodeBitmapPlanes(3, FullColourScreen(), stream, false);
  QImage img;
  for (auto _ : state) {
    tavrino::DecodeBitPlanes(stream, img, false);
    benchmark::DoNotOptimize(img.constBits());
  }
  SetRate(state);
}

void BM_ThresholdAndEncode(benchmark::State& state) {
  const QImage src = FullColourScreen();
  QByteArray stream;
  for (auto _ : state) {
    // Thresholding changes the image in place, so each iteration starts from a fresh copy. QImage
    // shares its pixels until the first write, which means the deep copy falls inside the timed
    // work.
    QImage img = src;
    tavrino::ThresholdBitmap(img, 128, 128, 128, 3);
    tavrino::EncodeBitmapPlanes(3, img, stream, false);
    benchmark::DoNotOptimize(stream.data());
  }
  SetRate(state);
}

}  // namespace

BENCHMARK(BM_EncodeBitmapPlanes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeBitPlanesArea)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBitPlanes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThresholdAndEncode)->Unit(benchmark::kMillisecond);
