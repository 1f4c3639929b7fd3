// Changing the style templates of the 1 MB editor document (10,000 paragraphs) whose style sheet holds
// 1,000 text styles, each following a text template over Normal: every style is derived again and the
// duplicates merged; then the change undone.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "qtbenchmain.h"
#include "rvbencheditor.h"
#include "richtext/edit/rvedit.h"
#include "richtext/style/rvstyletemplate.h"

using namespace tavrino::rv;

namespace {

// The base class is given the number 1000 and a callback that prepares the style sheet. The
// callback builds the templates first and then ties the paragraph and text styles to them, because
// applying a template needs the finished object.
struct TTemplatesSetup : bench::TBenchEditor {
  TTemplatesSetup()
      : TBenchEditor(1000, [](TRVStyle& style, TDaruZadeEdit& editor) {
          editor.UseStyleTemplates = true;
          TRVStyleTemplateCollection& t = style.StyleTemplates();
          TRVStyleTemplate* normal = t.Add();
          normal->SetName(QStringLiteral("Normal"));
          normal->ValidTextProperties = {rvfiFontName, rvfiSize};
          // These land at indexes 1 to 20 of the collection, after Normal at 0. Each defines only
          // a colour, and a different one, so styles of different templates differ in colour.
          for (int i = 0; i < 20; ++i) {
            TRVStyleTemplate* text = t.Add();
            text->SetKind(rvstkText);
            text->TextStyle().Color = i;
            text->ValidTextProperties = {rvfiColor};
          }
          for (int i = 0; i < style.ParaStyles().Count(); ++i)
            TRVStyleTemplate::ApplyToParaStyle(normal, *style.ParaStyles().Items(i));
          for (int i = 0; i < style.TextStyles().Count(); ++i) {
            TFontInfo* f = style.TextStyles().Items(i);
            f->ParaStyleTemplateId = normal->GetId();
            // The scale runs from 50 to 149. Style 137, for example, gets 87 and the template at
            // index 18 (137 % 20 + 1).
            f->CharScale = 50 + i % 100;  // by hand, so that the styles stay distinct
            // Listing the scale as modified, before the template is applied, marks it as the
            // style's own value.
            f->ModifiedProperties = {rvfiCharScale};
            TRVStyleTemplate::ApplyToTextStyle(t[1 + i % 20], *f, normal);
          }
        }) {}

  // Edits a copy of the collection and hands that to the editor, so the style's own templates
  // still hold the old font when the change begins. The item named Normal must exist, since the
  // search result is used without a test.
  void Change() {
    TRVStyleTemplateCollection changed;
    changed.AssignStyleTemplates(Style->StyleTemplates(), true);
    changed.FindItemByName(QStringLiteral("Normal"))->TextStyle().FontName = QStringLiteral("Courier New");
    Editor->ChangeStyleTemplates(changed);
  }
};

void BM_ChangeStyleTemplates(benchmark::State& state) {
  TTemplatesSetup setup;
  for (auto _ : state) {
    setup.Change();
    // Undoing outside the timing brings the old font back. Otherwise every pass after the first
    // would set a font that is already there.
    state.PauseTiming();
    setup.Editor->Undo();
    state.ResumeTiming();
  }
  state.counters["textStyles"] = setup.Style->TextStyles().Count();
}

void BM_UndoChangeStyleTemplates(benchmark::State& state) {
  TTemplatesSetup setup;
  for (auto _ : state) {
    state.PauseTiming();
    // The mirror of the benchmark above: the change is untimed and only provides something to
    // undo.
    setup.Change();
    state.ResumeTiming();
    setup.Editor->Undo();
  }
}

}  // namespace

BENCHMARK(BM_ChangeStyleTemplates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoChangeStyleTemplates)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
