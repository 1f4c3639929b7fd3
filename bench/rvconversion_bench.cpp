// Editing the 1 MB document of the layout benchmarks (10,000 paragraphs, fixed-metric fake interface): the
// whole document made bold, and that undone; 1 MB of pasted text inserted mid-document, undone and redone.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "qtbenchmain.h"
#include "rvbencheditor.h"
#include "richtext/edit/rvedit.h"
#include "richtext/style/rvfontinfo.h"

using namespace tavrino::rv;

namespace {

// Styles 0-3 of the document and their bold forms 4-7.
struct TBoldSetup : bench::TBenchEditor {
  // The base constructor runs the callback before it fills the document, so the sheet already
  // holds all eight styles and the bold flags when the first paragraph is added.
  TBoldSetup()
      : TBenchEditor(8, [](TRVStyle& style, TDaruZadeEdit&) {
          for (int i = 4; i < 8; ++i) style.TextStyles().GetItem(i)->Style = tavrino::fsBold;
        }) {
    // Maps a style to its bold partner and leaves a bold one as it is: 1 gives 1 % 4 + 4 = 5, and
    // 5 gives 5 again.
    Editor->FCurStyleConversion = [](TCustomDaruZadeEdit*, int styleNo, int, int, bool, int& newStyleNo) {
      newStyleNo = styleNo % 4 + 4;
    };
  }
  void BoldAll() {
    TRVEditRVData& data = Editor->EditData();
    const int last = data.ItemCount() - 1;
    data.SetSelectionBounds(0, data.GetOffsBeforeItem(0), last, data.GetOffsAfterItem(last));
    data.ApplyStyleConversion_(0, rvscTextStyleConversion, false);
  }
};

// The undo runs with the timer stopped and brings back styles 0-3, so each timed pass converts
// plain text and not text that is already bold.
void BM_EditorBoldWholeDocument(benchmark::State& state) {
  TBoldSetup setup;
  for (auto _ : state) {
    setup.BoldAll();
    state.PauseTiming();
    setup.Editor->Undo();
    state.ResumeTiming();
  }
  state.counters["items"] = setup.Editor->ItemCount();
}

// The reverse split: the conversion is set up with the timer stopped, and only the undo is timed.
void BM_EditorUndoBoldWholeDocument(benchmark::State& state) {
  TBoldSetup setup;
  for (auto _ : state) {
    state.PauseTiming();
    setup.BoldAll();
    state.ResumeTiming();
    setup.Editor->Undo();
  }
  state.counters["items"] = setup.Editor->ItemCount();
}

// About 1 MB of lines, as a text paste brings them.
QString PastedText() {
  // The size counts UTF-16 units of two bytes, so 1 << 19 = 524,288 units make 1 MB. The last line
  // is added whole and may pass that mark.
  QString text;
  while (text.size() < (1 << 19)) text += QStringLiteral("The quick brown fox \u663e\u793a\u5c4f jumps over it.\r\n");
  return text;
}

// Relies on two items per paragraph: 20,000 items / 2 = 10,000, the first item of paragraph 5,000.
// Equal start and end make the selection empty, so nothing is replaced by the insertion.
void CaretAtParagraph5000(TDaruZadeEdit& ed) {
  TRVEditRVData& data = ed.EditData();
  const int itemNo = data.ItemCount() / 2;
  data.SetSelectionBounds(itemNo, data.GetOffsBeforeItem(itemNo), itemNo, data.GetOffsBeforeItem(itemNo));
}

// The untimed undo takes the text out again, so the item count, and with it the caret position
// computed from it, is the same in the next round.
void BM_EditorInsertText1MB(benchmark::State& state) {
  TBoldSetup setup;
  const QString text = PastedText();
  for (auto _ : state) {
    state.PauseTiming();
    CaretAtParagraph5000(*setup.Editor);
    state.ResumeTiming();
    setup.Editor->InsertText(text);
    state.PauseTiming();
    setup.Editor->Undo();
    state.ResumeTiming();
  }
}

// The insertion before the loop gives the first Undo its step. Each round ends with Redo, which
// leaves the text in place for the next Undo, so the order of the two must stay.
void BM_EditorUndoRedoInsertText1MB(benchmark::State& state) {
  TBoldSetup setup;
  CaretAtParagraph5000(*setup.Editor);
  setup.Editor->InsertText(PastedText());
  for (auto _ : state) {
    setup.Editor->Undo();
    setup.Editor->Redo();
  }
}

BENCHMARK(BM_EditorBoldWholeDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorUndoBoldWholeDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorInsertText1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorUndoRedoInsertText1MB)->Unit(benchmark::kMillisecond);

}  // namespace

// The editor is a widget, and Qt needs a QApplication before a widget is created.
int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
