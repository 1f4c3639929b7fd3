// Editing cells in place in a 1,000-row table: a keystroke in a cell (the table laid out again only when the
// cell's size or minimal width changes), a keystroke that makes the cell a line taller (Enter, then
// Backspace), and Tab from cell to cell across 100 cells (each step closes one cell editor and opens the next).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "qtbenchmain.h"
#include "rvtableeditfixture.h"
#include "richtext/table/rvtinplace.h"

using namespace tavrino::rv;

namespace {

struct TInplaceBench : TTableInEditor {
  TInplaceBench(int rows, int cols) : TTableInEditor(rows, cols) { Editor.Format(); }

  TRVTableInplaceEdit* Cell() {
    int r = -1, c = -1;
    return static_cast<TRVTableInplaceEdit*>(Table->GetEditedCell(r, c));
  }
};

void BM_KeystrokeInACellOf1000Rows(benchmark::State& state) {
  TInplaceBench b(1000, 3);
  b.Table->EditCell(500, 1);
  TRVTableInplaceEdit* cell = b.Cell();
  cell->KeyDown(Qt::Key_End, {});
  // Short words after the cell's own: the cell keeps its widest word, so its minimal width holds.
  static const QString keys[] = {QStringLiteral(" "), QStringLiteral("a"), QStringLiteral("b")};
  int typed = 0;
  const int laidOut = b.Table->CellsFormatted;
  for (auto _ : state) {
    cell->TypeText(keys[typed % 3]);
    if (++typed == 15) {
      // The line is kept short: the measured keystroke never wraps it (cells_laid_out stays 0).
      state.PauseTiming();
      for (int i = 0; i < typed; ++i) cell->KeyDown(Qt::Key_Backspace, {});
      typed = 0;
      state.ResumeTiming();
    }
  }
  state.counters["cells_laid_out"] =
      benchmark::Counter(b.Table->CellsFormatted - laidOut, benchmark::Counter::kAvgIterations);
}

void BM_KeystrokeGrowingTheCellALine(benchmark::State& state) {
  TInplaceBench b(1000, 3);
  b.Table->EditCell(500, 1);
  TRVTableInplaceEdit* cell = b.Cell();
  cell->KeyDown(Qt::Key_End, {});
  for (auto _ : state) {
    cell->KeyDown(Qt::Key_Return, {});
    cell->KeyDown(Qt::Key_Backspace, {});
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

void BM_TabAcross100Cells(benchmark::State& state) {
  TInplaceBench b(1000, 10);
  for (auto _ : state) {
    b.Table->EditCell(0, 0);
    for (int i = 0; i < 100; ++i) b.Cell()->MoveTo(rvcdNext);
    state.PauseTiming();
    b.Table->CloseInplace(true);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_KeystrokeInACellOf1000Rows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeGrowingTheCellALine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TabAcross100Cells)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
