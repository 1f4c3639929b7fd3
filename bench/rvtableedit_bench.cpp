// Restructuring tables in an editor with undo: merging and unmerging every row of a 100 x 100 table, and
// inserting and deleting 100 rows of a 1,000-row table, each step undone and redone (lists without reformat:
// the grid work and the records only).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "qtbenchmain.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/edit/rvedit.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"

using namespace tavrino::rv;

namespace {

struct TTableEditBench {
  TRVStyle Style;
  std::unique_ptr<TCanvas> Canvas = TCanvas::CreateMeasuringCanvas();
  TDaruZadeEdit Editor;
  TRVTableItemInfo* Table = nullptr;

  TTableEditBench(int rows, int cols) {
    RVTableInitialize();
    Editor.SetStyle(&Style);
    Editor.SetCanvas(Canvas.get());
    Editor.setAttribute(Qt::WA_DontShowOnScreen);
    Editor.resize(800, 600);
    Editor.show();
    Editor.RVData->Clear();
    Editor.RVData->AddNL(QStringLiteral("x"), 0, 0);
    Editor.Format();
    Editor.EditData().SetSelectionBounds(0, 2, 0, 2);
    auto table = std::make_unique<TRVTableItemInfo>(rows, cols, Editor.RVData.get());
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        TRVTableCellData* cell = table->Cells(r, c);
        cell->Clear();
        cell->AddNL(QStringLiteral("LED %1").arg(r * cols + c), 0, 0);
      }
    Table = table.get();
    Editor.InsertItem(QString(), std::move(table));
    Editor.EditData().UndoList->Clear();
    Editor.EditData().UndoList->LockRFR();
    Editor.EditData().RedoList->LockRFR();
  }
  ~TTableEditBench() { Editor.RVData->Clear(); }

  void InGroup(const std::function<void()>& op) {
    TRVEditRVData& data = Editor.EditData();
    data.BeginUndoSequence(rvutModifyItem, true);
    data.SetUndoGroupMode(true);
    op();
    data.SetUndoGroupMode(false);
  }
  // Undoes every group, redoes them all and undoes them again, leaving the table as it was.
  void UndoRedoAll() {
    TRVEditRVData& data = Editor.EditData();
    const int groups = data.UndoList->Count();
    for (int i = 0; i < groups; ++i) data.UndoList->Undo(&data);
    for (int i = 0; i < groups; ++i) data.RedoList->Redo(&data);
    for (int i = 0; i < groups; ++i) data.UndoList->Undo(&data);
    data.RedoList->Clear();
  }
};

void BM_MergeUnmergeEveryRow100x100(benchmark::State& state) {
  TTableEditBench b(100, 100);
  for (auto _ : state) {
    for (int r = 0; r < 100; ++r) b.Table->MergeCells(r, 0, 100, 1, true);
    for (int r = 0; r < 100; ++r) b.Table->UnmergeCells(r, 0, 100, 1, false, true);
    b.UndoRedoAll();
    benchmark::DoNotOptimize(b.Table->ColCount());
  }
}

void BM_InsertDeleteRows1000(benchmark::State& state) {
  TTableEditBench b(1000, 10);
  for (auto _ : state) {
    b.InGroup([&] { b.Table->Rows().InsertRows(500, 100, false, 500); });
    b.InGroup([&] { b.Table->Rows().DeleteRows(500, 100, false); });
    b.UndoRedoAll();
    benchmark::DoNotOptimize(b.Table->RowCount());
  }
}

BENCHMARK(BM_MergeUnmergeEveryRow100x100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertDeleteRows1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
