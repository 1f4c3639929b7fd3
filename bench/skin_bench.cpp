// Skin pictures at window size: a nine-part face painted at 1024 x 768, a window region built from a
// 1024 x 768 mask, skin bitmaps drawn at that size in each mode, and a stored skin's payload packed and
// unpacked.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>

#include "skin/base/skinpaint.h"
#include "skin/base/zlibstream.h"
#include "skin/effects/skinbitmap.h"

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

// A 1024 x 768 bitmap drawn onto another in each mode: at its own size, stretched from half its size,
// and tiled from a 64 x 64 piece.
void BitmapDraw(benchmark::State& state, int mode, int layout) {
  TbsBitmap src, dst;
  const int w = layout == 0 ? 1024 : layout == 1 ? 512 : 64, h = layout == 0 ? 768 : layout == 1 ? 384 : 64;
  src.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      src.Bits()[x + y * w] = (x + y) % 7 == 0 ? bsTransparentColor : TbsColor((x * 7 + y) & 0xFF) << 24 | 0x00406080;
  src.Transparent = mode == 1;
  src.AlphaBlend = mode == 2;
  dst.SetSize(1024, 768);
  dst.Clear(0xFF204060);
  const TRect whole{0, 0, 1024, 768}, source{0, 0, w, h};
  for (auto _ : state) {
    if (layout == 2)
      src.Tile(dst, whole, source);
    else
      src.Draw(dst, whole, source);
    benchmark::DoNotOptimize(dst.Bits());
  }
  state.SetItemsProcessed(state.iterations() * 1024 * 768);
}

// A 4 MB stored-skin payload (bitmap rows and INI text) compressed at the highest level and expanded.
QByteArray SkinPayload() {
  QByteArray payload;
  payload.reserve(4 << 20);
  uint32_t seed = 1;
  while (payload.size() < (4 << 20)) {
    for (int x = 0; x < 1024; ++x) {
      seed = seed * 1103515245 + 12345;
      const char px[3] = {char(x / 4), char(seed >> 29), char(0x80)};
      payload.append(px, 3);
    }
    payload.append("[toolbutton]\r\nskinrect=0,0,60,26\r\nfontcolor=0\r\n");
  }
  return payload;
}

void SkinCompress(benchmark::State& state) {
  QByteArray payload = SkinPayload();
  for (auto _ : state) {
    QByteArray packed;
    QBuffer in(&payload), out(&packed);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    CompressSkinStream(in, out);
    benchmark::DoNotOptimize(packed.constData());
  }
  state.SetBytesProcessed(state.iterations() * payload.size());
}

void SkinExpand(benchmark::State& state) {
  QByteArray payload = SkinPayload(), packed;
  {
    QBuffer in(&payload), out(&packed);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    CompressSkinStream(in, out);
  }
  for (auto _ : state) {
    QByteArray back;
    QBuffer in(&packed), out(&back);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    DecompressSkinStream(out, in);
    benchmark::DoNotOptimize(back.constData());
  }
  state.SetBytesProcessed(state.iterations() * payload.size());
}

}  // namespace

BENCHMARK_CAPTURE(NinePart, tiled, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NinePart, stretched, true)->Unit(benchmark::kMillisecond);
BENCHMARK(MaskRegion)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BitmapDraw, copy, 0, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BitmapDraw, key, 1, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BitmapDraw, alpha, 2, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BitmapDraw, copy_stretched, 0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BitmapDraw, key_stretched, 1, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BitmapDraw, alpha_stretched, 2, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BitmapDraw, copy_tiled, 0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BitmapDraw, key_tiled, 1, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BitmapDraw, alpha_tiled, 2, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(SkinCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(SkinExpand)->Unit(benchmark::kMillisecond);
