// Lists and input methods in the editor on the 1 MB document of the layout benchmarks (10,000 paragraphs,
// fixed-metric fake interface): a numbered list applied to every paragraph, removed again, each undone; the
// list's paragraphs moved a level in and out; a three-character input-method commit in paragraph 5,000, undone
// outside the timing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QInputMethodEvent>

#include "qtbenchmain.h"
#include "rvbencheditor.h"
#include "richtext/style/rvlistinfo.h"

using namespace tavrino::rv;

namespace {

// Items 2p and 2p + 1 make paragraph p.
constexpr int kParagraph5000 = 10000;

bench::TBenchEditor ListEditor() {
  return bench::TBenchEditor(4, [](TRVStyle& style, TDaruZadeEdit&) {
    TRVListLevel* level = style.ListStyles().Add()->Levels.Add();
    level->ListType = rvlstDecimal;
    level->FormatString = QStringLiteral("%0:s.");
  });
}

void SelectAll(bench::TBenchEditor& setup) {
  TRVEditRVData& data = setup.Data();
  const int last = data.ItemCount() - 1;
  data.SetSelectionBounds(0, data.GetOffsBeforeItem(0), last, data.GetOffsAfterItem(last));
}

enum class TListStep { Apply, Remove, UndoApply };

void ListSteps(benchmark::State& state, TListStep step) {
  bench::TBenchEditor setup = ListEditor();
  TDaruZadeEdit& ed = *setup.Editor;
  for (auto _ : state) {
    if (step != TListStep::Apply) state.PauseTiming();
    SelectAll(setup);
    ed.ApplyListStyle(0, 0, 1, false);
    if (step == TListStep::Apply) state.PauseTiming();
    if (step == TListStep::UndoApply) state.ResumeTiming();
    if (step == TListStep::Remove) {
      SelectAll(setup);
      state.ResumeTiming();
      ed.RemoveLists();
      state.PauseTiming();
      ed.Undo();
    }
    ed.Undo();
    if (step != TListStep::UndoApply) state.ResumeTiming();
  }
  state.counters["items"] = setup.Data().ItemCount();
}

// Every paragraph in a numbered list of two levels whose inner one numbers "1.1.".
bench::TBenchEditor TwoLevelListEditor() {
  bench::TBenchEditor setup = ListEditor();
  TRVListLevel* inner = setup.Style->ListStyles().Items(0)->Levels.Add();
  inner->ListType = rvlstDecimal;
  inner->FormatString = QStringLiteral("%0:s.%1:s.");
  SelectAll(setup);
  setup.Editor->ApplyListStyle(0, 0, 1, false);
  return setup;
}

// The numbered list over every paragraph moved a level in and back out (two steps, each undone outside the
// timing), on a list of two levels whose inner one numbers "1.1.".
void BM_EditorChangeListLevelsOfAll(benchmark::State& state) {
  bench::TBenchEditor setup = TwoLevelListEditor();
  TDaruZadeEdit& ed = *setup.Editor;
  for (auto _ : state) {
    SelectAll(setup);
    ed.ChangeListLevels(1);
    SelectAll(setup);
    ed.ChangeListLevels(-1);
    state.PauseTiming();
    ed.Undo();
    ed.Undo();
    state.ResumeTiming();
  }
  state.counters["items"] = setup.Data().ItemCount();
}

// Both level changes of the whole list taken back: the two undo steps and their two redo steps.
void BM_EditorUndoListLevelsOfAll(benchmark::State& state) {
  bench::TBenchEditor setup = TwoLevelListEditor();
  TDaruZadeEdit& ed = *setup.Editor;
  SelectAll(setup);
  ed.ChangeListLevels(1);
  SelectAll(setup);
  ed.ChangeListLevels(-1);
  for (auto _ : state) {
    ed.Undo();
    ed.Undo();
    ed.Redo();
    ed.Redo();
  }
  state.counters["items"] = setup.Data().ItemCount();
}

void BM_EditorApplyListToAll(benchmark::State& state) { ListSteps(state, TListStep::Apply); }
void BM_EditorRemoveListFromAll(benchmark::State& state) { ListSteps(state, TListStep::Remove); }
void BM_EditorUndoListOfAll(benchmark::State& state) { ListSteps(state, TListStep::UndoApply); }

void BM_EditorInputMethodCommit(benchmark::State& state) {
  bench::TBenchEditor setup;
  TRVEditRVData& data = setup.Data();
  for (auto _ : state) {
    data.SetSelectionBounds(kParagraph5000, 3, kParagraph5000, 3);
    data.ChangeCaret(false, false, false, false);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("显示屏"));
    QCoreApplication::sendEvent(setup.Editor.get(), &commit);
    state.PauseTiming();
    setup.Editor->Undo();
    state.ResumeTiming();
  }
  state.counters["items"] = data.ItemCount();
}

BENCHMARK(BM_EditorApplyListToAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorChangeListLevelsOfAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorUndoListLevelsOfAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorRemoveListFromAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorUndoListOfAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorInputMethodCommit)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
