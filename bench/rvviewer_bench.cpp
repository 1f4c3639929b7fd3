// The viewer on the 1 MB document (10,000 paragraphs) with the QPainter interface: one character typed into
// a middle paragraph and laid out again by partial formatting, against a whole Format; painting one screen;
// one hit test.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include "qtbenchmain.h"
#include "rvbenchdocument.h"

using namespace tavrino::rv;

namespace {

using bench::TBenchSetup;

constexpr int kMiddleItem = 10000;  // the first item of paragraph 5,000

// A keystroke: a character added to the middle paragraph, or taken away again, so the document stays the same.
void Keystroke(TBenchSetup& setup, bool& added) {
  QString text = setup.Data->GetItemTextW(kMiddleItem);
  if (added) text.chop(1);
  else text += u'x';
  added = !added;
  setup.Data->SetItemTextW(kMiddleItem, text);
}

void BM_KeystrokeFormatParas(benchmark::State& state) {
  TBenchSetup setup(false);
  setup.Data->Format(false);
  bool added = false;
  for (auto _ : state) {
    Keystroke(setup, added);
    const int d = setup.Data->GetItem(kMiddleItem)->DrawItemNo;
    setup.Data->FormatParas(d, d, 0);
    benchmark::DoNotOptimize(setup.Data->DocumentHeight);
  }
  state.counters["draw_items"] = setup.Data->DrawItems->Count();
}

void BM_KeystrokeWholeFormat(benchmark::State& state) {
  TBenchSetup setup(false);
  setup.Data->Format(false);
  bool added = false;
  for (auto _ : state) {
    Keystroke(setup, added);
    setup.Data->Format(false);
    benchmark::DoNotOptimize(setup.Data->DocumentHeight);
  }
}

void BM_PaintOneScreen(benchmark::State& state) {
  TBenchSetup setup(false);
  setup.Data->Format(false);
  setup.Data->VOffs = setup.Data->DocumentHeight / 2;
  QImage image(600, 400, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    TCanvas canvas(&image);
    setup.Data->PaintTo(canvas, QRect(0, 0, 600, 400), false, false, false, false, true, 0, 0, 0,
                        setup.Data->ItemCount() - 1);
  }
}

void BM_HitTest(benchmark::State& state) {
  TBenchSetup setup(false);
  setup.Data->Format(false);
  const int y = setup.Data->DocumentHeight / 2;
  int no = -1, offs = -1;
  for (auto _ : state) {
    setup.Data->FindDrawItemForSel(300, y, no, offs, false);
    benchmark::DoNotOptimize(offs);
  }
}

BENCHMARK(BM_KeystrokeFormatParas)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeWholeFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintOneScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksUnder<QGuiApplication>(argc, argv); }
