// Optimising animations like the application's and files gifsicle writes: the time, the file size before
// and after, and the sizes gifsicle -O2 and -O3 reach for the same input.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <memory>

#include "gif/gifimage.h"
#include "sampleanimations.h"

namespace {

using namespace tavrino;
using namespace tavrino::gif;

// Each run picks one sample by index, reloads it from its bytes for every iteration, optimises it
// in memory and saves it, with only the optimising on the clock. Samples builds the application
// first and then the animations on its first call, and keeps both for the rest of the process.
// Registration runs during static initialisation and passes on just an index, which leaves that
// set-up until a benchmark runs.
const std::vector<giffixtures::TSampleAnimation>& Samples() {
  static std::unique_ptr<QGuiApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QGuiApplication holds a reference to argc and needs argv for its whole life;
    // locals would dangle once the lambda returned.
    static int argc = 1;
    static char name[] = "gifoptimize_bench";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
  }();
  static const std::vector<giffixtures::TSampleAnimation> samples = giffixtures::SampleAnimations();
  return samples;
}

void Load(TGIFImage& image, QByteArray bytes) {
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  image.LoadFromStream(in);
}

QByteArray Save(TGIFImage& image) {
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  image.SaveToStream(out);
  return bytes;
}

void BM_Optimize(benchmark::State& state, size_t index, bool colorMap) {
  const giffixtures::TSampleAnimation& sample = Samples()[index];
  QByteArray optimized;
  for (auto _ : state) {
    // Optimising changes the image itself, so each iteration starts from a freshly loaded one, and
    // the loading is kept out of the time.
    state.PauseTiming();
    TGIFImage image;
    Load(image, sample.Bytes);
    state.ResumeTiming();
    image.Optimize({ooCrop, ooMerge, ooCleanup, ooColorMap}, TColorReduction::rmNone, TDitherMode::dmNearest, 8);
    if (colorMap) image.OptimizeColorMap();
    state.PauseTiming();
    optimized = Save(image);
    state.ResumeTiming();
  }
  state.counters["bytes_before"] = double(sample.Bytes.size());
  state.counters["bytes_after"] = double(optimized.size());
  state.counters["gifsicle_O2_bytes"] = double(giffixtures::Gifsicle(sample.Bytes, {QStringLiteral("-O2")}).size());
  state.counters["gifsicle_O3_bytes"] = double(giffixtures::Gifsicle(sample.Bytes, {QStringLiteral("-O3")}).size());
}

const bool registered = [] {
  // The position here is the index into Samples(), so the order must match SampleAnimations():
  // "gifsicle-none" runs Samples()[3].
  const char* names[] = {"subtitle", "coolword", "slideshow", "gifsicle-none", "gifsicle-asis", "gifsicle-background",
                         "gifsicle-previous", "gifsicle-O2-coolword"};
  for (size_t i = 0; i < std::size(names); ++i)
    for (const bool colorMap : {false, true})
      benchmark::RegisterBenchmark((std::string("Optimize/") + names[i] + (colorMap ? "/one_map" : "")).c_str(),
                                   BM_Optimize, i, colorMap)
          ->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
