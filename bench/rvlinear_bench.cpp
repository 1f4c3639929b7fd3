// Linear character positions on the 1 MB document of the rich-text benchmarks with 20 tables of 10 x 5
// cells after it: EMGetSel with the caret in the last paragraph (arg 0) or in a cell of the last table being
// edited (arg 1) walks everything before it; EMGetTextRange extracts the whole document.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <vector>

#include "qtbenchmain.h"
#include "rvbencheditor.h"
#include "richtext/table/rvtable.h"
#include "richtext/viewer/rvlinear.h"

using namespace tavrino::rv;

namespace {

struct TLinearSetup : bench::TBenchEditor {
  TLinearSetup() {
    RVTableInitialize();
    TCustomRVData& data = *Editor->RVData;
    for (int t = 0; t < 20; ++t) {
      auto table = std::make_unique<TRVTableItemInfo>(10, 5, &data);
      for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 5; ++c) {
          TRVTableCellData* cell = table->Cells(r, c);
          cell->Clear();
          cell->AddNL(QStringLiteral("LED %1").arg(r * 5 + c), 0, 0);
        }
      data.AddItem(QString(), std::move(table));
      data.AddNL(QStringLiteral("after table %1").arg(t), 0, 0);
    }
    Editor->Format();
    Length = GetRVDataLinearLength(&data) - LineBreakLength;
  }
  int Length = 0;
};

void BM_EMGetSel(benchmark::State& state) {
  TLinearSetup setup;
  if (state.range(0) == 0) {
    setup.Editor->EMSetSel(setup.Length - 1, setup.Length);
  } else {
    // The last cell's text ends 3 characters before the last paragraph ("\r" after the cell and the table,
    // then "\r" and the paragraph).
    const int paragraph = int(QStringLiteral("after table 19").size());
    const int cellEnd = setup.Length - paragraph - 3;
    setup.Editor->EMSetSel(cellEnd - 2, cellEnd);
  }
  int start = 0, end = 0;
  for (auto _ : state) benchmark::DoNotOptimize(setup.Editor->EMGetSel(&start, &end));
  state.counters["start"] = start;
  state.counters["end"] = end;
}

void BM_EMGetTextRangeWholeDocument(benchmark::State& state) {
  TLinearSetup setup;
  std::vector<char16_t> buffer(size_t(setup.Length) + 1);
  int copied = 0;
  for (auto _ : state) copied = setup.Editor->EMGetTextRange(0, -1, buffer);
  state.SetBytesProcessed(state.iterations() * qint64(copied) * 2);
  state.counters["chars"] = copied;
}

BENCHMARK(BM_EMGetSel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EMGetTextRangeWholeDocument)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
