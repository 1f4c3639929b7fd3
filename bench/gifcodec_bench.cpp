// Decoding and encoding the same images with our GIF codec and with giflib, then the ratios.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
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

// Loads a whole file with our codec.
void OurDecode(QByteArray& bytes) {
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  TGIFImage image;
  image.LoadFromStream(in);
  benchmark::DoNotOptimize(image.Images()[0]->Data()[0]);
}

void BM_Decode_Ours(benchmark::State& state) {
  const Picture& p = Pictures()[state.range(0)];
  QByteArray bytes = GiflibEncode(p);
  for (auto _ : state) OurDecode(bytes);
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

// A landscape photograph: sky, hills, a textured field and fine grain, the kind of picture that only
// dithering brings down to 256 colours.
QImage Landscape(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  uint32_t seed = 7;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = int(seed >> 29) - 4;
      const double hill = h * (0.55 + 0.08 * std::sin(x / 37.0) + 0.04 * std::sin(x / 11.0 + 1.3));
      int r, g, b;
      if (y < hill) {
        const double t = double(y) / hill;
        const double cloud = std::max(0.0, std::sin(x / 23.0 + y / 9.0) * std::cos(x / 51.0 - y / 17.0));
        r = int(90 + 80 * t + 120 * cloud), g = int(140 + 60 * t + 100 * cloud), b = int(230 - 30 * t + 20 * cloud);
      } else {
        const double t = (y - hill) / (h - hill);
        const double field = std::sin(x / 5.0 + std::sin(y / 7.0) * 3) * 0.5 + 0.5;
        r = int(60 + 70 * t + 40 * field), g = int(110 + 50 * field - 30 * t), b = int(30 + 20 * t);
      }
      img.setPixel(x, y, qRgb(std::clamp(r + grain, 0, 255), std::clamp(g + grain, 0, 255), std::clamp(b + grain, 0, 255)));
    }
  return img;
}

// A desktop screenshot: a window with a title bar, panels, lines of text, buttons and icons in flat colours.
QImage Screenshot(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(QColor(58, 110, 165));
  QPainter p(&img);
  p.setPen(Qt::NoPen);
  const QRect window(40, 30, w - 80, h - 60);
  for (int y = 0; y < 24; ++y) p.fillRect(window.left(), window.top() + y, window.width(), 1, QColor(10, 36 + 4 * y, 106 + 4 * y));
  p.fillRect(window.adjusted(0, 24, 0, 0), QColor(236, 233, 216));
  p.fillRect(QRect(window.left() + 8, window.top() + 56, 180, window.height() - 64), Qt::white);
  p.fillRect(QRect(window.left() + 196, window.top() + 56, window.width() - 204, window.height() - 64), Qt::white);
  uint32_t seed = 3;
  for (int line = 0; line < (window.height() - 80) / 14; ++line)
    for (int x = window.left() + 204; x < window.right() - 40;) {
      seed = seed * 1664525u + 1013904223u;
      const int word = 12 + int(seed >> 28) * 3;
      for (int c = 0; c < word; c += 6)
        for (int d = 0; d < 5; ++d)
          if ((seed >> ((c + d) % 24)) & 1) p.fillRect(x + c + d % 3, window.top() + 64 + line * 14 + d * 2, 1, 2, Qt::black);
      x += word + 6;
    }
  for (int i = 0; i < 12; ++i) {
    const QRect icon(window.left() + 16, window.top() + 64 + i * 28, 16, 16);
    p.fillRect(icon, QColor::fromHsv(i * 30, 160, 220));
    p.fillRect(icon.adjusted(4, 4, -4, -4), QColor::fromHsv(i * 30, 255, 140));
  }
  for (int i = 0; i < 3; ++i) {
    const QRect button(window.right() - 260 + i * 84, window.bottom() - 36, 76, 24);
    p.fillRect(button, QColor(200, 198, 186));
    p.fillRect(button.adjusted(1, 1, -1, -1), QColor(244, 243, 238));
  }
  return img;
}

QByteArray OneFrame(const QImage& picture, tavrino::gif::TDitherMode dither) {
  TGIFImage image;
  image.SetColorReduction(tavrino::gif::TColorReduction::rmQuantize);
  image.SetDitherMode(dither);
  image.Add(picture);
  return OurEncode(image);
}

// A ball bouncing over the landscape: full frames, then cut to the changed rectangles with
// see-through pixels and every disposal by gifsicle.
QByteArray BouncingBall(int w, int h) {
  TGIFImage image;
  image.SetColorReduction(tavrino::gif::TColorReduction::rmQuantize);
  const QImage back = Landscape(w, h);
  for (int i = 0; i < 16; ++i) {
    QImage frame = back;
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromHsv(i * 22, 230, 250));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(20 + i * (w - 40) / 15.0, h * 0.2 + std::abs(std::sin(i / 3.0)) * h * 0.5), 18, 18);
    p.end();
    image.Add(frame);
  }
  return OurEncode(image);
}

// Files like those found in the wild, made here: a photo and a screenshot reduced to 256 colours by our
// encoder and rewritten by gifsicle, an animation of partial frames with transparency and disposal.
const std::vector<QByteArray>& RealLikeFiles() {
  static const std::vector<QByteArray> files = [] {
    using tavrino::giffixtures::Gifsicle;
    std::vector<QByteArray> list;
    const QByteArray photo = OneFrame(Landscape(640, 480), tavrino::gif::TDitherMode::dmFloydSteinberg);
    const QByteArray screen = OneFrame(Screenshot(800, 600), tavrino::gif::TDitherMode::dmNearest);
    const QByteArray ball = BouncingBall(320, 240);
    for (const QByteArray& file : {photo, screen, Gifsicle(photo, {}), Gifsicle(screen, {QStringLiteral("--interlace")}),
                                   Gifsicle(ball, {QStringLiteral("-O2")}), Gifsicle(ball, {QStringLiteral("--disposal=previous"), QStringLiteral("-O1")})})
      if (!file.isEmpty()) list.push_back(file);
    return list;
  }();
  return files;
}

// Whole files as programs write them: the application's animations, gifsicle's rewrites with every
// disposal method and its optimisation, and the two pictures above as giflib writes them (argument 0);
// the files made like real ones (argument 1).
const std::vector<QByteArray>& Files(int corpus) {
  static const std::vector<QByteArray> files = [] {
    std::vector<QByteArray> list;
    for (const tavrino::giffixtures::TSampleAnimation& sample : tavrino::giffixtures::SampleAnimations())
      if (!sample.Bytes.isEmpty()) list.push_back(sample.Bytes);
    for (const Picture& p : Pictures()) list.push_back(GiflibEncode(p));
    return list;
  }();
  return corpus == 0 ? files : RealLikeFiles();
}

int64_t FileBytes(int corpus) {
  int64_t bytes = 0;
  for (const QByteArray& file : Files(corpus)) bytes += file.size();
  return bytes;
}

void BM_DecodeFiles_Ours(benchmark::State& state) {
  const int corpus = int(state.range(0));
  for (auto _ : state)
    for (QByteArray file : Files(corpus)) OurDecode(file);
  state.SetLabel(std::to_string(Files(corpus).size()) + " files");
  state.SetBytesProcessed(state.iterations() * FileBytes(corpus));
}

void BM_DecodeFiles_Giflib(benchmark::State& state) {
  const int corpus = int(state.range(0));
  for (auto _ : state)
    for (const QByteArray& file : Files(corpus)) GiflibDecode(file);
  state.SetLabel(std::to_string(Files(corpus).size()) + " files");
  state.SetBytesProcessed(state.iterations() * FileBytes(corpus));
}

// Each file made like a real one alone, to see which kind of file a change helps.
void BM_DecodeRealFile_Ours(benchmark::State& state) {
  QByteArray file = Files(1)[size_t(state.range(0))];
  for (auto _ : state) OurDecode(file);
  state.SetBytesProcessed(state.iterations() * file.size());
}

// A long animation as the subtitle areas save one for a large screen: 783 full frames of one size (each
// larger than the C library serves from its heap), blocks of text moving across a 512 x 288 area a step
// at a time.
const QByteArray& LongAnimation() {
  static const QByteArray file = [] {
    TGIFImage image;
    QImage bitmap(512, 288, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (int c = 0; c < 16; ++c) colours.push_back(QColor::fromHsv(c * 22, 255, c ? 255 : 0).rgb());
    bitmap.setColorTable(colours);
    for (int step = 0; step < 783; ++step) {
      bitmap.fill(0);
      for (int c = 0; c < 80; ++c) {
        const int left = 512 - step + c * 20, top = 16 + (c * 37) % 240;
        for (int y = top; y < top + 24; ++y)
          for (int x = std::max(left, 0); x < std::min(left + 14, 512); ++x) bitmap.scanLine(y)[x] = uchar(1 + c % 15);
      }
      image.Add(bitmap);
    }
    return OurEncode(image);
  }();
  return file;
}

// Each decoded once before the timing: the first run of a process meets an allocator that has not yet seen
// memory of that size freed, and maps every frame apart.
void BM_DecodeLongAnimation_Ours(benchmark::State& state) {
  QByteArray file = LongAnimation();
  OurDecode(file);
  for (auto _ : state) OurDecode(file);
  state.SetBytesProcessed(state.iterations() * file.size());
}

void BM_DecodeLongAnimation_Giflib(benchmark::State& state) {
  const QByteArray file = LongAnimation();
  GiflibDecode(file);
  for (auto _ : state) GiflibDecode(file);
  state.SetBytesProcessed(state.iterations() * file.size());
}

BENCHMARK(BM_DecodeFiles_Ours)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeRealFile_Ours)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeFiles_Giflib)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLongAnimation_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLongAnimation_Giflib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Ours)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Giflib)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_Ours)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_Giflib)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// Keeps the time per iteration of every benchmark, to print giflib's time over ours at the end: the median
// of the repetitions where they are repeated (the aggregate's name ends in "_median", so runs are keyed by
// the benchmark's own name), else the one run's time.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "median") FMedians[r.run_name.str()] = r.GetAdjustedRealTime();
      } else {
        FRuns[r.run_name.str()].push_back(r.GetAdjustedRealTime());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Negative when the benchmark did not run.
  double Time(const std::string& name) const {
    if (const auto median = FMedians.find(name); median != FMedians.end()) return median->second;
    const auto runs = FRuns.find(name);
    if (runs == FRuns.end() || runs->second.empty()) return -1;
    std::vector<double> times = runs->second;
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
  }

 private:
  std::map<std::string, double> FMedians;
  std::map<std::string, std::vector<double>> FRuns;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");  // the sample animations are drawn with Qt
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nSpeed of our codec relative to giflib (giflib time / our time; above 1 is faster):\n");
  for (const char* corpus : {"0", "1"}) {
    const double ours = reporter.Time(std::string("BM_DecodeFiles_Ours/") + corpus);
    const double theirs = reporter.Time(std::string("BM_DecodeFiles_Giflib/") + corpus);
    if (ours > 0 && theirs > 0) std::printf("  Decode files/%s  %.2f\n", corpus, theirs / ours);
  }
  const double ours = reporter.Time("BM_DecodeLongAnimation_Ours"), theirs = reporter.Time("BM_DecodeLongAnimation_Giflib");
  if (ours > 0 && theirs > 0) std::printf("  Decode long animation  %.2f\n", theirs / ours);
  for (const char* op : {"Decode", "Encode"})
    for (int i = 0; i < int(Pictures().size()); ++i) {
      const std::string suffix = "/" + std::to_string(i);
      const double ours = reporter.Time(std::string("BM_") + op + "_Ours" + suffix);
      const double theirs = reporter.Time(std::string("BM_") + op + "_Giflib" + suffix);
      if (ours > 0 && theirs > 0) std::printf("  %s %-6s %.2f\n", op, Pictures()[i].Name, theirs / ours);
    }
  benchmark::Shutdown();
  return 0;
}
