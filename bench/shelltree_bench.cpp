// A shell tree filling one node of 10,000 folders, and refreshing it after 100 changes (50 folders
// gone, 50 new), on a temporary volume.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>

#include "../tests/support/fakeshell.h"
#include "controls/shell/shelltree.h"
#include "qtbenchmain.h"

using namespace tavrino;
using namespace tavrino::rz;

namespace {

// The refresh benchmark renames folders with numbers up to 9800, so this count has to stay above
// that.
constexpr int kFolders = 10000;

// Creating and renaming both build their names here, so a rename finds exactly the folder that
// MakeBigFolder made.
QByteArray Folder(const test::TFakeShell& shell, int i) {
  return shell.Root + "/disk/big/folder " + QByteArray::number(i);
}

void MakeBigFolder(const test::TFakeShell& shell) {
  test::TFakeShell::MakeDir(shell.Root + "/disk/big");
  for (int i = 0; i < kFolders; ++i) test::TFakeShell::MakeDir(Folder(shell, i));
}

void FillTenThousand(benchmark::State& state) {
  test::TFakeShell shell;
  MakeBigFolder(shell);
  TRzShellTree tree;
  tree.SetOptions(Sto(stoShowHidden));
  tree.BaseFolder().SetPathName(QString::fromUtf8(shell.Root + "/disk/big"));
  for (auto _ : state) tree.FillItems();
  state.counters["nodes"] = tree.Items().Count();
}

void RefreshAfterHundredChanges(benchmark::State& state) {
  test::TFakeShell shell;
  MakeBigFolder(shell);
  TRzShellTree tree;
  tree.SetOptions(Sto(stoShowHidden));
  tree.BaseFolder().SetPathName(QString::fromUtf8(shell.Root + "/disk/big"));
  // The first fill is untimed and gives RefreshNodes existing nodes to compare with the disk.
  tree.FillItems();
  bool moved = false;
  for (auto _ : state) {
    // The renames are disk work of the benchmark itself, so the clock stands still while they run.
    state.PauseTiming();
    // Back and forth: 50 folders renamed away count as 50 gone and 50 new.
    for (int i = 0; i < 50; ++i) {
      // The step of 200 spreads the 50 picks over the whole node: folders 0, 200, 400 and so on to
      // 9800.
      const QByteArray from = Folder(shell, i * 200), to = from + " moved";
      ::rename((moved ? to : from).constData(), (moved ? from : to).constData());
    }
    // The next pass renames the same folders back. Without the flip its source names would no
    // longer exist and the refresh would find nothing changed.
    moved = !moved;
    state.ResumeTiming();
    tree.RefreshNodes();
  }
  state.counters["nodes"] = tree.Items().Count();
}

}  // namespace

BENCHMARK(FillTenThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(RefreshAfterHundredChanges)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
