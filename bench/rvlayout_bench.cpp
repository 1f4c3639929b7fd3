// Formatting a 1 MB document (10,000 paragraphs in four text styles, Chinese and Latin) with the fixed-metric
// fake interface and with the QPainter interface, and formatting it again at another width.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "qtbenchmain.h"
#include "rvbenchdocument.h"

using namespace tavrino::rv;

namespace {

using bench::TBenchSetup;

void Format(benchmark::State& state, bool fake, bool otherWidth) {
  TBenchSetup setup(fake);
  setup.Data->Format(false);
  for (auto _ : state) {
    if (otherWidth) setup.Data->Width = setup.Data->Width == 600 ? 450 : 600;
    setup.Data->Format(false);
    benchmark::DoNotOptimize(setup.Data->DocumentHeight);
  }
  state.SetBytesProcessed(state.iterations() * setup.Bytes);
  state.counters["draw_items"] = setup.Data->DrawItems->Count();
}

void BM_FormatFake(benchmark::State& state) { Format(state, true, false); }
void BM_FormatQPainter(benchmark::State& state) { Format(state, false, false); }
void BM_ReformatFakeOtherWidth(benchmark::State& state) { Format(state, true, true); }
void BM_ReformatQPainterOtherWidth(benchmark::State& state) { Format(state, false, true); }

BENCHMARK(BM_FormatFake)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatQPainter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReformatFakeOtherWidth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReformatQPainterOtherWidth)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksUnder<QGuiApplication>(argc, argv); }
