// Skin pictures at window size: a nine-part face painted at 1024 x 768 and a window region built
// from a 1024 x 768 mask.
#include <benchmark/benchmark.h>

#include <QImage>

#include "skin/base/skinpaint.h"

using namespace tavrino::skin;

namespace {

QImage Face() {
  QImage img(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) img.setPixel(x, y, qRgb(x * 4, y * 5, (x ^ y) * 4));
  return img;
}

const TbsSkinParts Parts{{8, 20}, {56, 20}, {8, 44}, {56, 44}, {4, 20, 60, 44}};

// Tiled edges and middle (many block copies), or stretched ones (few scaled copies).
void NinePart(benchmark::State& state, bool stretch) {
  const QImage picture = Face();
  const TbsSkinParts target = NewSkinParts(Parts, 64, 48, 1024, 768);
  QImage dest;
  for (auto _ : state) {
    BuildSkinImage(Parts, target, dest, picture, {0, 0, 64, 48}, 1024, 768, true, stretch, stretch, stretch, stretch,
                   stretch, bsstFull);
    benchmark::DoNotOptimize(dest.constBits());
  }
  state.SetItemsProcessed(state.iterations() * 1024 * 768);
}

// A window mask with rounded corners and a pattern of holes: about 2,300 runs over 768 rows.
void MaskRegion(benchmark::State& state) {
  QImage mask(1024, 768, QImage::Format_RGB32);
  mask.fill(qRgb(0, 0, 0));
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) {
      const bool corner = (x < 8 || x >= 1016) && (y < 8 || y >= 760) && (x % 1016) + (y % 760) < 8;
      const bool hole = y % 64 < 4 && x % 128 < 16;
      if (corner || hole) mask.setPixel(x, y, qRgb(255, 255, 255));
    }
  for (auto _ : state) {
    std::optional<QRegion> rgn = CreateRegionFromMask(mask);
    benchmark::DoNotOptimize(rgn->rectCount());
  }
  state.SetItemsProcessed(state.iterations() * 1024 * 768);
}

}  // namespace

BENCHMARK_CAPTURE(NinePart, tiled, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NinePart, stretched, true)->Unit(benchmark::kMillisecond);
BENCHMARK(MaskRegion)->Unit(benchmark::kMillisecond);
