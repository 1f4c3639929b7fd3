// A shell list in report view filling a folder of 10,000 files, sorting it by size, and showing it
// (which asks every visible row for its texts), on a temporary volume.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "../tests/support/fakeshell.h"
#include "controls/shell/shelllist.h"
#include "qtbenchmain.h"

using namespace tavrino;
using namespace tavrino::rz;

namespace {

constexpr int kFiles = 10000;

struct TBigFolder {
  test::TFakeShell Shell;
  TBigFolder() {
    test::TFakeShell::MakeDir(Shell.Root + "/disk/big");
    for (int i = 0; i < kFiles; ++i)
      test::TFakeShell::MakeFile(Shell.Root + "/disk/big/file " + QByteArray::number(i) + ".txt",
                                 QByteArray(i % 97, 'x'));
  }
  QString Path() const { return QString::fromUtf8(Shell.Root + "/disk/big"); }
};

void FillTenThousandFiles(benchmark::State& state) {
  TBigFolder folder;
  TRzCustomShellList list;
  list.Folder().SetPathName(folder.Path());
  for (auto _ : state) list.FillItems();
  state.counters["items"] = list.Count();
}

void SortTenThousandFilesBySize(benchmark::State& state) {
  TBigFolder folder;
  TRzCustomShellList list;
  list.Folder().SetPathName(folder.Path());
  bool descending = false;
  for (auto _ : state) {
    list.SetSortColumn(descending ? -2 : 2);
    descending = !descending;
  }
  state.counters["items"] = list.Count();
}

}  // namespace

BENCHMARK(FillTenThousandFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(SortTenThousandFilesBySize)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
