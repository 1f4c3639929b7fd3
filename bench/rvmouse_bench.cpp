// The mouse over the 1 MB document (10,000 paragraphs, every second text style a hyperlink) with the QPainter
// interface: moves over the middle of the document with hover and cursor, and a selection dragged from the
// top of the document down across it, the view following.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "qtbenchmain.h"
#include "rvbenchdocument.h"

using namespace tavrino::rv;

namespace {

using bench::TBenchSetup;

void Prepare(TBenchSetup& setup) {
  for (int i = 1; i < setup.Style->TextStyles().Count(); i += 2) setup.Style->TextStyles().Items(i)->Jump = true;
  setup.Data->Flags |= rvflUseJumps;
  setup.Data->Options |= rvoAllowSelection;
  setup.Data->Format(false);
}

void BM_MouseMoveOverDocument(benchmark::State& state) {
  TBenchSetup setup(false);
  Prepare(setup);
  setup.Data->VOffs = setup.Data->DocumentHeight / 2;
  const TRVShiftState none{};
  int i = 0;
  for (auto _ : state) {
    // A sweep over the view in steps of a few pixels, crossing words, lines and hyperlinks.
    const int x = 7 * (i % 85), y = 13 * ((i / 85) % 30);
    setup.Data->MouseMove(none, x, y);
    ++i;
  }
  state.counters["hovered_jumps"] = setup.Data->nJmps;
}

void BM_DragSelectionAcrossDocument(benchmark::State& state) {
  TBenchSetup setup(false);
  Prepare(setup);
  const TRVShiftState left{Qt::NoModifier, Qt::LeftButton, false};
  setup.Data->MouseDown(Qt::LeftButton, left, 20, 20);
  const int span = setup.Data->DocumentHeight - 400;
  int i = 0;
  for (auto _ : state) {
    // The view scrolls 40 px per event, the pointer stays near its bottom: the end runs down the document.
    setup.Data->VOffs = (40 * i) % span;
    setup.Data->MouseMove(left, 300 + (i % 7) * 30, 380);
    ++i;
  }
  setup.Data->MouseUp(Qt::LeftButton, TRVShiftState{}, 300, 380);
}

BENCHMARK(BM_MouseMoveOverDocument)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragSelectionAcrossDocument)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksUnder<QGuiApplication>(argc, argv); }
