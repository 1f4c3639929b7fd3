// The editor's deletion and caret keys on the 1 MB document of the layout benchmarks (10,000 paragraphs,
// fixed-metric fake interface): Backspace in paragraph 5,000, undone outside the timing, and a caret move.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>

#include "qtbenchmain.h"
#include "rvbencheditor.h"
#include "richtext/edit/rvedit.h"

using namespace tavrino::rv;

namespace {

struct TEditorSetup : bench::TBenchEditor {
  void Press(int key, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(Editor.get(), &press);
  }
};

// Items 2p and 2p + 1 make paragraph p.
constexpr int kParagraph5000 = 10000;

void BM_EditorBackspace(benchmark::State& state) {
  TEditorSetup setup;
  TRVEditRVData& data = setup.Data();
  for (auto _ : state) {
    data.SetSelectionBounds(kParagraph5000, 5, kParagraph5000, 5);
    data.ChangeCaret(false, false, false, false);
    setup.Press(Qt::Key_Backspace);
    state.PauseTiming();
    setup.Editor->Undo();
    state.ResumeTiming();
  }
  state.counters["items"] = data.ItemCount();
}

// Backspace at the start of paragraph 5,000: it joins the paragraph above.
void BM_EditorBackspaceJoin(benchmark::State& state) {
  TEditorSetup setup;
  TRVEditRVData& data = setup.Data();
  for (auto _ : state) {
    data.SetSelectionBounds(kParagraph5000, 1, kParagraph5000, 1);
    data.ChangeCaret(false, false, false, false);
    setup.Press(Qt::Key_Backspace);
    state.PauseTiming();
    setup.Editor->Undo();
    state.ResumeTiming();
  }
  state.counters["items"] = data.ItemCount();
}

void BM_EditorCaretDown(benchmark::State& state) {
  TEditorSetup setup;
  TRVEditRVData& data = setup.Data();
  for (auto _ : state) {
    data.SetSelectionBounds(kParagraph5000, 5, kParagraph5000, 5);
    data.ChangeCaret(false, false, false, false);
    setup.Press(Qt::Key_Down);
  }
  state.counters["caretItem"] = setup.Editor->CurItemNo();
}

BENCHMARK(BM_EditorBackspace)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorBackspaceJoin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorCaretDown)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
