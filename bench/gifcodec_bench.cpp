// Decoding and encoding the same images with our GIF codec and with giflib, then the ratios.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <QBuffer>
#include <QGuiApplication>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gif/gifimage.h"
#include "sampleanimations.h"

using namespace tavrino::gif;

namespace {

struct Picture {
  const char* Name;
  int Width, Height, Colors;
  std::vector<uint8_t> Pixels;
};

// A smooth picture with some noise (like a dithered photo) and a flat one with long runs (like LED text).
const std::vector<Picture>& Pictures() {
  static const std::vector<Picture> pictures = [] {
    std::vector<Picture> list;
    uint32_t x = 1;
    Picture photo{"photo", 800, 600, 256, {}};
    for (int y = 0; y < photo.Height; ++y)
      for (int c = 0; c < photo.Width; ++c) {
        x = x * 1664525 + 1013904223;
        photo.Pixels.push_back(uint8_t((c / 3 + y / 2 + (x >> 29)) & 255));
      }
    Picture flat{"flat", 1024, 512, 16, {}};
    for (int y = 0; y < flat.Height; ++y)
      for (int c = 0; c < flat.Width; ++c) flat.Pixels.push_back(uint8_t(((c / 40) ^ (y / 24)) % 3 == 0 ? 1 : 0));
    list.push_back(std::move(photo));
    list.push_back(std::move(flat));
    return list;
  }();
  return pictures;
}

std::vector<GifColorType> Colors(int n) {
  std::vector<GifColorType> colors(n);
  for (int i = 0; i < n; ++i) colors[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
  return colors;
}

QByteArray GiflibEncode(const Picture& p) {
  QByteArray out;
  int error = 0;
  GifFileType* f = EGifOpen(&out, [](GifFileType* g, const GifByteType* d, int n) -> int {
    static_cast<QByteArray*>(g->UserData)->append(reinterpret_cast<const char*>(d), n);
    return n;
  }, &error);
  std::vector<GifColorType> colors = Colors(p.Colors);
  ColorMapObject* map = GifMakeMapObject(p.Colors, colors.data());
  EGifPutScreenDesc(f, p.Width, p.Height, 8, 0, map);
  EGifPutImageDesc(f, 0, 0, p.Width, p.Height, false, nullptr);
  for (int y = 0; y < p.Height; ++y)
    EGifPutLine(f, const_cast<GifPixelType*>(p.Pixels.data() + size_t(y) * p.Width), p.Width);
  EGifCloseFile(f, &error);
  GifFreeMapObject(map);
  return out;
}

void GiflibDecode(const QByteArray& bytes) {
  struct Reader {
    const QByteArray* Bytes;
    int At;
  } reader{&bytes, 0};
  int error = 0;
  GifFileType* f = DGifOpen(&reader, [](GifFileType* g, GifByteType* out, int n) -> int {
    auto* r = static_cast<Reader*>(g->UserData);
    const int k = std::min<int>(n, int(r->Bytes->size()) - r->At);
    std::memcpy(out, r->Bytes->constData() + r->At, k);
    r->At += k;
    return k;
  }, &error);
  DGifSlurp(f);
  benchmark::DoNotOptimize(f->SavedImages[0].RasterBits[0]);
  DGifCloseFile(f, &error);
}

class BenchFrame : public TGIFSubImage {
 public:
  BenchFrame(TGIFImage* image, const Picture& p) : TGIFSubImage(image) {
    SetDescriptorBounds(0, 0, p.Width, p.Height);
    AllocateData();
    std::memcpy(Data(), p.Pixels.data(), p.Pixels.size());
  }
};

QByteArray OurEncode(TGIFImage& image) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.SaveToStream(buffer);
  return out;
}

void OurImage(TGIFImage& image, const Picture& p) {
  for (const GifColorType& c : Colors(p.Colors)) image.GlobalColorMap().Add(c.Red | c.Green << 8 | c.Blue << 16);
  image.Add(std::make_unique<BenchFrame>(&image, p));
}

void BM_Decode_Ours(benchmark::State& state) {
  const Picture& p = Pictures()[state.range(0)];
  QByteArray bytes = GiflibEncode(p);
  for (auto _ : state) {
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TGIFImage image;
    image.LoadFromStream(in);
    benchmark::DoNotOptimize(image.Images()[0]->Data()[0]);
  }
  state.SetLabel(p.Name);
  state.SetBytesProcessed(state.iterations() * int64_t(p.Pixels.size()));
}

void BM_Decode_Giflib(benchmark::State& state) {
  const Picture& p = Pictures()[state.range(0)];
  const QByteArray bytes = GiflibEncode(p);
  for (auto _ : state) GiflibDecode(bytes);
  state.SetLabel(p.Name);
  state.SetBytesProcessed(state.iterations() * int64_t(p.Pixels.size()));
}

void BM_Encode_Ours(benchmark::State& state) {
  const Picture& p = Pictures()[state.range(0)];
  TGIFImage image;
  OurImage(image, p);
  for (auto _ : state) benchmark::DoNotOptimize(OurEncode(image).size());
  state.SetLabel(p.Name);
  state.SetBytesProcessed(state.iterations() * int64_t(p.Pixels.size()));
}

void BM_Encode_Giflib(benchmark::State& state) {
  const Picture& p = Pictures()[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(GiflibEncode(p).size());
  state.SetLabel(p.Name);
  state.SetBytesProcessed(state.iterations() * int64_t(p.Pixels.size()));
}

// Whole files as programs write them: the application's animations, gifsicle's rewrites with every
// disposal method and its optimisation, and the two pictures above as giflib writes them.
const std::vector<QByteArray>& Files() {
  static const std::vector<QByteArray> files = [] {
    std::vector<QByteArray> list;
    for (const tavrino::giffixtures::TSampleAnimation& sample : tavrino::giffixtures::SampleAnimations())
      if (!sample.Bytes.isEmpty()) list.push_back(sample.Bytes);
    for (const Picture& p : Pictures()) list.push_back(GiflibEncode(p));
    return list;
  }();
  return files;
}

int64_t FileBytes() {
  int64_t bytes = 0;
  for (const QByteArray& file : Files()) bytes += file.size();
  return bytes;
}

void BM_DecodeFiles_Ours(benchmark::State& state) {
  for (auto _ : state)
    for (QByteArray file : Files()) {
      QBuffer in(&file);
      in.open(QIODevice::ReadOnly);
      TGIFImage image;
      image.LoadFromStream(in);
      benchmark::DoNotOptimize(image.Images()[0]->Data()[0]);
    }
  state.SetLabel(std::to_string(Files().size()) + " files");
  state.SetBytesProcessed(state.iterations() * FileBytes());
}

void BM_DecodeFiles_Giflib(benchmark::State& state) {
  for (auto _ : state)
    for (const QByteArray& file : Files()) GiflibDecode(file);
  state.SetLabel(std::to_string(Files().size()) + " files");
  state.SetBytesProcessed(state.iterations() * FileBytes());
}

BENCHMARK(BM_DecodeFiles_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFiles_Giflib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Ours)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Giflib)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_Ours)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_Giflib)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// Keeps the time per iteration of every run, to print giflib's time over ours at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> Times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) Times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");  // the sample animations are drawn with Qt
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nSpeed of our codec relative to giflib (giflib time / our time; above 1 is faster):\n");
  const auto files = reporter.Times.find("BM_DecodeFiles_Ours"), filesGiflib = reporter.Times.find("BM_DecodeFiles_Giflib");
  if (files != reporter.Times.end() && filesGiflib != reporter.Times.end())
    std::printf("  Decode files  %.2f\n", filesGiflib->second / files->second);
  for (const char* op : {"Decode", "Encode"})
    for (int i = 0; i < int(Pictures().size()); ++i) {
      const std::string suffix = "/" + std::to_string(i);
      const auto ours = reporter.Times.find(std::string("BM_") + op + "_Ours" + suffix);
      const auto theirs = reporter.Times.find(std::string("BM_") + op + "_Giflib" + suffix);
      if (ours == reporter.Times.end() || theirs == reporter.Times.end()) continue;
      std::printf("  %s %-6s %.2f\n", op, Pictures()[i].Name, theirs->second / ours->second);
    }
  benchmark::Shutdown();
  return 0;
}
