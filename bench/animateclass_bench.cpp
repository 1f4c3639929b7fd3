// Every entry effect must step a 256 x 64 area faster than its fastest speed level asks: level 16
// ticks every millisecond, so 1000 ticks a second (more on a screen with several areas).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "ledscreen/screen/animateclass.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"
#include "ledscreen/base/mmtimer.h"
#include "platform/base/clock.h"

namespace {

using namespace tavrino;

constexpr int kWidth = 256, kHeight = 64;
constexpr double kNeededTicks = 1000.0;

void EnsureApplication() {
  static std::unique_ptr<QApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "animateclass_bench";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
  }();
}

// Text-like content: lit strokes of every colour on black, two pages.
QImage Content() {
  QImage img(2 * kWidth, kHeight, QImage::Format_RGB32);
  img.fill(Qt::black);
  QPainter p(&img);
  const QColor colors[] = {Qt::red, Qt::green, Qt::yellow, Qt::blue, Qt::white};
  for (int i = 0; i < 80; ++i) p.fillRect((i * 37) % (2 * kWidth), (i * 11) % kHeight, 3 + i % 9, 2 + i % 13, colors[i % 5]);
  return img;
}

void BM_EffectTick(benchmark::State& state) {
  EnsureApplication();
  uint32_t now = 1000;
  SetTickSource([&now] { return now += 1; });  // stay 0 passes at once: pages keep turning
  auto mgr = std::make_shared<TMMTimerMgr>(false);
  TLEDScreen screen(nullptr, mgr);
  screen.SetOriginalWidth(kWidth);
  screen.SetOriginalHeight(kHeight);
  screen.SetScreenType(3);
  TLEDElement* area = screen.AddElement<TLEDElement>();
  area->SetLeft(0);
  area->SetTop(0);
  area->SetWidth(kWidth);
  area->SetHeight(kHeight);
  area->SetSourceGraphic(Content());
  area->SetStaySeconds(0);
  area->SetAnimateStyle(int(state.range(0)));
  screen.SetIsPreview(true);
  for (auto _ : state) area->DoAnimateTimer();
  state.counters["ticks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["needed"] = kNeededTicks;
  screen.SetIsPreview(false);
  SetTickSource({});
}

BENCHMARK(BM_EffectTick)->DenseRange(0, 45)->Unit(benchmark::kMicrosecond);

}  // namespace
