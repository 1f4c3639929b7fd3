// The simulated screen must redraw a large screen fast enough that every area's effect, border and
// background can tick in preview, and a page must turn into dots quickly when it changes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <memory>
#include <vector>

#include "ledscreen/screen/background.h"
#include "ledscreen/screen/border.h"
#include "ledscreen/render/bitplanes.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"
#include "ledscreen/base/mmtimer.h"
#include "residentmemory.h"

using namespace tavrino;
using tavrino::bench::ResetResidentPeak;
using tavrino::bench::StatusBytes;

namespace {

constexpr int kWidth = 512, kHeight = 256, kStep = 2;

// Widgets need an application; it is never destroyed, as Qt's own statics may be gone at exit.
void EnsureApplication() {
  static QApplication* app = nullptr;
  if (app) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "ledscreen_bench";
  static char* argv[] = {name, nullptr};
  app = new QApplication(argc, argv);
}

QImage Pattern(int w, int h, int seed) {
  QImage img(w, h, QImage::Format_RGB32);
  const QRgb colours[] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFFFFFF00u, 0xFFFFFFFFu};
  // Colour (x / 3 + y / 2 + seed) % 5 of a line counted along it without a division, so that making
  // the fixture costs little beside what is measured.
  for (int y = 0; y < h; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    int colour = (y / 2 + seed) % 5, third = 0;
    for (int x = 0; x < w; ++x) {
      line[x] = colours[colour];
      if (++third == 3) {
        third = 0;
        colour = colour == 4 ? 0 : colour + 1;
      }
    }
  }
  return img;
}

QString RingText() {
  QImage ring(8, 2, QImage::Format_RGB32);
  ring.fill(Qt::black);
  for (int x = 0; x < 8; x += 2) ring.setPixel(x, 0, 0xFF00FF00u);
  QByteArray stream;
  EncodeBitmapPlanes(3, ring, stream, false);
  return StreamToHexText(stream);
}

// The size of each of BusyScreen's areas.
QSize BusyAreaSize(int AWidth, int AHeight) { return QSize((AWidth - 2) / 4 - 2, (AHeight - 4) / 2 - 2); }

// The pictures of BusyScreen's areas, a background and a content for each: made apart, so that a
// benchmark can leave making them out of its time.
struct BusyPictures {
  std::vector<QImage> Backgrounds, Contents;

  explicit BusyPictures(int AWidth = kWidth, int AHeight = kHeight) {
    const QSize area = BusyAreaSize(AWidth, AHeight);
    for (int i = 0; i < 8; ++i) {
      Backgrounds.push_back(Pattern(240 * area.width() / 125, 240 * area.height() / 124, i));
      Contents.push_back(Pattern(area.width() - 4, area.height() - 4, i + 1));
    }
  }
};

// A screen in preview with a ring and eight areas in two rows of four, each with a ring, content and
// a background.
struct BusyScreen {
  std::shared_ptr<TMMTimerMgr> mgr = std::make_shared<TMMTimerMgr>(false);
  std::unique_ptr<TLEDScreen> screen;

  explicit BusyScreen(int AWidth = kWidth, int AHeight = kHeight, int AStep = kStep)
      : BusyScreen(AWidth, AHeight, AStep, BusyPictures(AWidth, AHeight)) {}

  BusyScreen(int AWidth, int AHeight, int AStep, const BusyPictures& APictures) {
    EnsureApplication();
    screen = std::make_unique<TLEDScreen>(nullptr, mgr);
    screen->SetOriginalWidth(AWidth);
    screen->SetOriginalHeight(AHeight);
    screen->SetStep(AStep);
    screen->SetScreenType(3);
    screen->LEDBorder().SetBorderMatrixBmp(RingText());
    screen->LEDBorder().SetBorderStyle(lbsUserCustom);
    const int cellW = (AWidth - 2) / 4, cellH = (AHeight - 4) / 2;
    const QSize area = BusyAreaSize(AWidth, AHeight);
    for (int i = 0; i < 8; ++i) {
      TLEDElement* e = screen->AddElement<TLEDElement>();
      e->SetLeft(2 + (i % 4) * cellW);
      e->SetTop(2 + (i / 4) * cellH);
      e->SetWidth(area.width());
      e->SetHeight(area.height());
      e->LEDBorder().SetBorderMatrixBmp(RingText());
      e->LEDBorder().SetBorderStyle(lbsUserCustom);
      e->LEDBorder().SetBorderDirect(lbdClockWise);
      e->BackGround().SetPicture(APictures.Backgrounds[size_t(i)]);
      e->BackGround().SetQValue(100);
      e->BackGround().RefreshBitmap();
      e->SetSourceGraphic(APictures.Contents[size_t(i)]);
    }
    screen->SetIsPreview(true);
  }
};

void BM_RedrawScreen(benchmark::State& state) {
  BusyScreen busy;
  for (auto _ : state) {
    busy.screen->Refresh();
    benchmark::DoNotOptimize(busy.screen->BackBuffer().constBits());
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Every area's ring steps, and the screen shows it as a window does: what the rings changed composed
// and painted onto the window's backing store. Arguments: width and height in dots, zoom step.
void BM_RedrawAndPresent(benchmark::State& state) {
  BusyScreen busy(int(state.range(0)), int(state.range(1)), int(state.range(2)));
  busy.screen->show();
  QApplication::processEvents();
  for (auto _ : state) {
    for (int i = 0; i < busy.screen->ElementCount(); ++i) busy.screen->Element(i)->LEDBorder().DoTimer();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    benchmark::DoNotOptimize(busy.screen->LastComposeRect());
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Every area's content changes at once, as when all of them play an effect: each asks for its whole
// rectangle, which is composed and painted onto the window's backing store.
void BM_RepaintAllAreas(benchmark::State& state) {
  BusyScreen busy(int(state.range(0)), int(state.range(1)), int(state.range(2)));
  busy.screen->show();
  QApplication::processEvents();
  for (auto _ : state) {
    for (int i = 0; i < busy.screen->ElementCount(); ++i) busy.screen->Element(i)->Paint();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    benchmark::DoNotOptimize(busy.screen->LastComposeRect());
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// One area's tick in preview: only its pixels are composed again.
void BM_RedrawOneArea(benchmark::State& state) {
  BusyScreen busy;
  busy.screen->BackBuffer();
  TLEDElement* e = busy.screen->Element(5);
  for (auto _ : state) {
    e->LEDBorder().DoTimer();
    benchmark::DoNotOptimize(busy.screen->BackBuffer().constBits());
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// A new screen as the program opens one: its areas made, the screen in a window of a usual size that
// scrolls over it, up to its first picture in the window. Also the most memory it took on top of
// what the process held before. Arguments: width and height in dots, zoom step.
void BM_NewScreenFirstFrame(benchmark::State& state) {
  EnsureApplication();
  auto firstFrame = [&](std::unique_ptr<BusyScreen>& busy, std::unique_ptr<QScrollArea>& window) {
    window = std::make_unique<QScrollArea>();
    window->resize(1600, 900);
    TLEDScreen* screen = busy->screen.release();
    window->setWidget(screen);
    window->show();
    QApplication::processEvents();
    return screen->LastComposeRect().isEmpty() ? nullptr : screen;
  };
  {
    // What a program has done once before (fonts, the window system) is not the screen's cost.
    auto busy = std::make_unique<BusyScreen>(64, 32, int(state.range(2)));
    std::unique_ptr<QScrollArea> window;
    firstFrame(busy, window);
  }
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ResetResidentPeak();
    const double before = StatusBytes("VmRSS");
    // The pictures stand for ones the program read: their memory counts, making them does not.
    auto pictures = std::make_unique<BusyPictures>(int(state.range(0)), int(state.range(1)));
    state.ResumeTiming();
    auto busy =
        std::make_unique<BusyScreen>(int(state.range(0)), int(state.range(1)), int(state.range(2)), *pictures);
    std::unique_ptr<QScrollArea> window;
    if (!firstFrame(busy, window)) state.SkipWithError("the screen was not painted");
    state.PauseTiming();
    peak = std::max(peak, StatusBytes("VmHWM") - before);
    window.reset();
    busy.reset();
    pictures.reset();
    state.ResumeTiming();
  }
  state.counters["peak_MiB"] = peak / (1024 * 1024);
}

// One page of the whole screen turned into dots at the zoom step.
void BM_DotEnlargement(benchmark::State& state) {
  EnsureApplication();
  auto mgr = std::make_shared<TMMTimerMgr>(false);
  TLEDScreen screen(nullptr, mgr);
  screen.SetOriginalWidth(kWidth);
  screen.SetOriginalHeight(kHeight);
  screen.SetStep(kStep);
  TLEDElement* e = screen.AddElement<TLEDElement>();
  e->SetLeft(0);
  e->SetTop(0);
  e->SetWidth(kWidth);
  e->SetHeight(kHeight);
  const QImage page = Pattern(kWidth, kHeight, 0);
  for (auto _ : state) {
    e->SendToMartrix(page);
    benchmark::DoNotOptimize(e->MartrixBitmap().constBits());
  }
  state.counters["Mdots/s"] =
      benchmark::Counter(double(kWidth) * kHeight * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_RedrawScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawAndPresent)
    ->Args({kWidth, kHeight, kStep})
    ->Args({2048, 512, 1})
    ->Args({2048, 512, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintAllAreas)
    ->Args({kWidth, kHeight, kStep})
    ->Args({2048, 512, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewScreenFirstFrame)
    ->Args({2048, 512, 1})
    ->Args({2048, 512, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_RedrawOneArea)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DotEnlargement)->Unit(benchmark::kMillisecond);
