// Search, copy and undo on the 1 MB document of the layout benchmarks (10,000 paragraphs, fixed-metric fake
// interface): a search that finds nothing scans the whole document item by item or line by line; a copy
// of everything writes every clipboard format; one undo takes back a group of 10,000 tag changes.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "qtbenchmain.h"
#include "rvbencheditor.h"
#include "richtext/edit/rvedit.h"

using namespace tavrino::rv;

namespace {

using TEditorSetup = bench::TBenchEditor;

void BM_SearchWholeDocument(benchmark::State& state) {
  TEditorSetup setup;
  const TRVESearchOptions options = rvseoDown | (state.range(0) ? rvseoMultiItem : 0);
  bool found = true;
  for (auto _ : state) {
    setup.Data().SetSelectionBounds(0, 1, 0, 1);
    found = setup.Editor->SearchText(QStringLiteral(u"LED屏幕"), options);
  }
  state.SetBytesProcessed(state.iterations() * setup.Bytes);
  state.counters["found"] = found;
}

void BM_CopyEverything(benchmark::State& state) {
  TEditorSetup setup;
  for (auto _ : state) {
    setup.Data().SelectAll();
    setup.Editor->Copy();
  }
  state.SetBytesProcessed(state.iterations() * setup.Bytes);
}

void BM_UndoTagGroup(benchmark::State& state) {
  TEditorSetup setup;
  TCustomDaruZadeEdit& editor = *setup.Editor;
  TRVEditRVData& data = setup.Data();
  for (auto _ : state) {
    state.PauseTiming();
    editor.BeginUndoGroup(rvutTag);
    editor.SetUndoGroupMode(true);
    for (int i = 0; i < 10000; ++i) {
      data.BeginUndoSequence(rvutTag, true);
      data.Do_Tag(2 * i, int32_t{i + 1}, true);
      data.EndUndoSequence();
    }
    editor.SetUndoGroupMode(false);
    editor.Change();
    state.ResumeTiming();
    editor.Undo();
    state.PauseTiming();
    editor.ClearUndo();
    state.ResumeTiming();
  }
  state.counters["tag0"] = std::get<int32_t>(data.GetItem(0)->Tag);
}

BENCHMARK(BM_SearchWholeDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyEverything)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoTagGroup)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
