// A 30-tab multi-row tab control painted whole (with and without a new layout), and one toggle
// cascading through a check tree of 10,000 nodes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <memory>

#include "controls/composite/checktree.h"
#include "controls/composite/tabcontrol.h"
#include "qtbenchmain.h"

using namespace tavrino::rz;

namespace {

std::unique_ptr<TRzCustomTabControl> ThirtyTabs() {
  auto tabs = std::make_unique<TRzCustomTabControl>();
  tabs->resize(640, 300);
  tabs->SetMultiLine(true);
  for (int i = 0; i < 30; ++i) tabs->Tabs().Add(QStringLiteral("Program %1").arg(i + 1));
  tabs->Recalculate();
  tabs->SetTabIndex(12);
  return tabs;
}

void RepaintTabs(benchmark::State& state, bool relayout) {
  auto tabs = ThirtyTabs();
  QImage target(tabs->size(), QImage::Format_RGB32);
  tabs->render(&target);
  for (auto _ : state) {
    if (relayout) tabs->Recalculate();
    tabs->render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
  state.counters["rows"] = tabs->RowExtent();
}

// A root with 100 programs of 99 areas each: 10,000 nodes. Each toggle of the root visits them all
// on its way down.
void CascadeToggle(benchmark::State& state) {
  TRzCheckTree tree;
  TTreeNode* root = tree.Items().AddChild(nullptr, QStringLiteral("Screen"));
  for (int p = 0; p < 100; ++p) {
    TTreeNode* program = tree.Items().AddChild(root, QStringLiteral("Program %1").arg(p));
    for (int a = 0; a < 99; ++a) tree.Items().AddChild(program, QStringLiteral("Area %1").arg(a));
  }
  tree.SetAllNodes(csUnchecked);
  int changes = 0;
  tree.OnStateChange = [&](QObject*, TTreeNode*, TRzCheckState) { ++changes; };
  for (auto _ : state) tree.ToggleCheckState(root);
  state.counters["nodes"] = tree.Items().Count();
  state.counters["changes/toggle"] = benchmark::Counter(changes, benchmark::Counter::kAvgIterations);
}

// A leaf deep in the tree: one change, then every ancestor recomputed from its children.
void LeafToggle(benchmark::State& state) {
  TRzCheckTree tree;
  TTreeNode* root = tree.Items().AddChild(nullptr, QStringLiteral("Screen"));
  TTreeNode* leaf = nullptr;
  for (int p = 0; p < 100; ++p) {
    TTreeNode* program = tree.Items().AddChild(root, QStringLiteral("Program %1").arg(p));
    for (int a = 0; a < 99; ++a) leaf = tree.Items().AddChild(program, QStringLiteral("Area %1").arg(a));
  }
  tree.SetAllNodes(csUnchecked);
  for (auto _ : state) tree.ToggleCheckState(leaf);
}

}  // namespace

BENCHMARK_CAPTURE(RepaintTabs, paint, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RepaintTabs, layout_and_paint, true)->Unit(benchmark::kMillisecond);
BENCHMARK(CascadeToggle)->Unit(benchmark::kMillisecond);
BENCHMARK(LeafToggle)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
