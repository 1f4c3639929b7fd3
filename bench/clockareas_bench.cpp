// Clock, countdown, temperature and analog clock areas redraw once a second in preview, all of them
// on the main thread: a second's work for a full program of such areas must stay a small part of
// the second. The template walk also runs for every clock area of every program that is sent.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <vector>

#include "ledscreen/render/getkeyword.h"
#include "ledscreen/areas/ledclock.h"
#include "ledscreen/screen/ledscreen.h"
#include "ledscreen/base/mmtimer.h"
#include "ledscreen/areas/virtualclock.h"
#include "platform/graphics/fontsubst.h"

using namespace tavrino;

namespace {

void EnsureApplication() {
  static QApplication* app = nullptr;
  if (app) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "clockareas_bench";
  static char* argv[] = {name, nullptr};
  app = new QApplication(argc, argv);
  RegisterFontSubstitutions();
}

TFont ClockFont() {
  TFont f;
  f.Name = QStringLiteral("宋体");
  f.Size = 12;
  f.Color = clRed;
  return f;
}

// A program's eight areas (the most a program holds), all digital clocks of two lines, in preview.
void BM_EightClocksOneSecond(benchmark::State& state) {
  EnsureApplication();
  auto mgr = std::make_shared<TMMTimerMgr>(false);
  TLEDScreen screen(nullptr, mgr);
  screen.SetOriginalWidth(256);
  screen.SetOriginalHeight(128);
  std::vector<TLEDTimeClock*> clocks;
  for (int i = 0; i < 8; ++i) {
    auto* clock = screen.AddElement<TLEDTimeClock>();
    clock->SetLeft(i % 2 * 128);
    clock->SetTop(i / 2 * 32);
    clock->SetWidth(128);
    clock->SetHeight(32);
    clock->SetIsLoading(true);
    clock->SetFont(ClockFont());
    clock->SetDateFormat(QStringLiteral("YYYY年MM月DD日"));
    clock->SetTimeFormat(QStringLiteral("HH:NN:SS"));
    clock->SetDateEnable(true);
    clock->SetTimeEnable(true);
    clock->SetIsRefresh(true);
    clock->SetIsLoading(false);
    clocks.push_back(clock);
  }
  screen.SetIsPreview(true);
  for (auto _ : state)
    for (TLEDTimeClock* clock : clocks) clock->DoClockTimer();
}
BENCHMARK(BM_EightClocksOneSecond)->Unit(benchmark::kMillisecond);

// The field positions of a two-line clock template, as the template packet asks for them.
void BM_TemplateWalk(benchmark::State& state) {
  EnsureApplication();
  TGetKeyWord finder;
  finder.SetFont(ClockFont());
  finder.SetBitmapSize(128, 32);
  finder.SetSourceText(QStringLiteral("20yy年mm月dd日 wens\r\nhh:nn:ss"));
  for (auto _ : state) {
    int found = 0;
    for (bool ok = finder.FindFirst(); ok; ok = finder.FindNext()) ++found;
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_TemplateWalk)->Unit(benchmark::kMicrosecond);

void BM_AnalogFace(benchmark::State& state) {
  const int size = int(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(DrawAnalogClock(size, clRed, QTime(10, 10, 30)));
}
BENCHMARK(BM_AnalogFace)->Arg(32)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
