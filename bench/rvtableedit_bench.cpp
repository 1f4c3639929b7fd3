// Restructuring tables in an editor with undo: merging and unmerging every row of a 100 x 100 table, and
// inserting and deleting 100 rows of a 1,000-row table, each step undone and redone (lists without reformat:
// the grid work and the records only).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "qtbenchmain.h"
#include "rvtableeditfixture.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/edit/rvedit.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"

using namespace tavrino::rv;

namespace {

struct TTableEditBench : TTableInEditor {
  TTableEditBench(int rows, int cols) : TTableInEditor(rows, cols) {
    Editor.EditData().UndoList->Clear();
    Editor.EditData().UndoList->LockRFR();
    Editor.EditData().RedoList->LockRFR();
  }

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
