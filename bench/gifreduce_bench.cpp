// Quantising plus dithering a true-colour picture to 256 colours, as a bitmap becomes a GIF frame.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cmath>

#include "gif/reduction.h"

using namespace tavrino::gif;

namespace {

// Builds one synthetic picture and measures how fast ReduceColors turns it into few colours, once
// for each captured pair of reduction and dither mode. The picture is computed from the
// coordinates alone, so every pair gets identical pixels. It is made before the timed loop, and
// its pixel count gives the rate.
QImage PhotoLike(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const double dx = x - w * 0.6, dy = y - h * 0.4;
      // A bright spot, 1 at its centre and falling evenly to 0 at 0.3 w: for 1024 x 1024 the
      // centre is (614.4, 409.6) and the radius about 307.
      const double disc = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / (w * 0.3));
      const int noise = int((x * 7919 + y * 104729) % 23) - 11;  // texture, as photographs have
      const int r = int(255.0 * x / w * 0.8 + 200 * disc) + noise;
      const int g = int(255.0 * y / h * 0.7 + 120 * disc) - noise;
      const int b = int(180.0 * (1.0 - double(x) / w) + 60 * std::sin(y * 0.05)) + noise;
      // Near the spot's centre red reaches about 122 + 200 = 322; qRgb keeps only the low 8 bits,
      // so unclamped it would wrap to 66.
      line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
    }
  }
  return image;
}

void Reduce(benchmark::State& state, TColorReduction reduction, TDitherMode mode) {
  const QImage picture = PhotoLike(1024, 1024);
  for (auto _ : state) {
    QImage result = ReduceColors(picture, reduction, mode, 8, nullptr);
    benchmark::DoNotOptimize(result.constBits());
  }
  const double pixels = double(picture.width()) * picture.height();
  state.counters["Mpixels"] =
      benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK_CAPTURE(Reduce, quantize256_floyd, TColorReduction::rmQuantize, TDitherMode::dmFloydSteinberg)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reduce, quantize256_nearest, TColorReduction::rmQuantize, TDitherMode::dmNearest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reduce, quantize256_stucki, TColorReduction::rmQuantize, TDitherMode::dmStucki)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reduce, web216_floyd, TColorReduction::rmNetscape, TDitherMode::dmFloydSteinberg)
    ->Unit(benchmark::kMillisecond);
