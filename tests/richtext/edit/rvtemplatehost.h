#pragma once
// Style templates for editor tests: Normal (font, spacing), "heading 1" under Normal (size, centred),
// Strong and Emph (text only: bold, italic) and Quote (paragraph only under Normal: left indent). Every
// paragraph and text style of the sheet is made from Normal; text style 1 is bold by hand.
#include <Qt>
#include <vector>

#include "richtext/style/rvstyle.h"
#include "richtext/style/rvstyletemplate.h"

namespace tavrino::rv::test {

struct TTemplateSet {
  TRVStyleTemplate* Normal = nullptr;
  TRVStyleTemplate* Heading = nullptr;
  TRVStyleTemplate* Strong = nullptr;
  TRVStyleTemplate* Emph = nullptr;
  TRVStyleTemplate* Quote = nullptr;
  // The ids stay valid when a template change replaces the templates above.
  int NormalId = 0, HeadingId = 0;

  explicit TTemplateSet(TRVStyle& style) {
    TRVStyleTemplateCollection& t = style.StyleTemplates();
    Normal = t.Add();
    Normal->SetName("Normal");
    Normal->TextStyle().FontName = "Arial";
    Normal->ValidTextProperties = {rvfiFontName, rvfiSize};
    Normal->ParaStyle().SetSpaceAfter(4);
    Normal->ValidParaProperties = {rvpiSpaceAfter};
    Heading = t.Add();
    Heading->SetName("heading 1");
    Heading->SetParentId(Normal->GetId());
    Heading->TextStyle().Size = 20;
    Heading->ValidTextProperties = {rvfiSize};
    Heading->ParaStyle().Alignment = rvaCenter;
    Heading->ValidParaProperties = {rvpiAlignment};
    Strong = t.Add();
    Strong->SetName("Strong");
    Strong->SetKind(rvstkText);
    Strong->TextStyle().Style = fsBold;
    Strong->ValidTextProperties = {rvfiBold};
    Emph = t.Add();
    Emph->SetName("Emph");
    Emph->SetKind(rvstkText);
    Emph->TextStyle().Style = fsItalic;
    Emph->ValidTextProperties = {rvfiItalic};
    Quote = t.Add();
    Quote->SetName("Quote");
    Quote->SetKind(rvstkPara);
    Quote->SetParentId(Normal->GetId());
    Quote->ParaStyle().LeftIndent = 30;
    Quote->ValidParaProperties = {rvpiLeftIndent};
    NormalId = Normal->GetId();
    HeadingId = Heading->GetId();
    for (int i = 0; i < style.ParaStyles().Count(); ++i) {
      TParaInfo* p = style.ParaStyles().Items(i);
      p->ModifiedProperties = {};
      TRVStyleTemplate::ApplyToParaStyle(Normal, *p);
    }
    for (int i = 0; i < style.TextStyles().Count(); ++i) {
      TFontInfo* f = style.TextStyles().Items(i);
      f->ModifiedProperties = {};
      f->Style = 0;
      f->Color = clWindowText;
      f->ParaStyleTemplateId = Normal->GetId();
      if (i == 1) {
        f->Style = fsBold;
        f->ModifiedProperties = {rvfiBold};
      }
      TRVStyleTemplate::ApplyToTextStyle(nullptr, *f, Normal);
    }
  }
};

// Ctrl+Z, then Ctrl+Shift+Z, after a change of Normal's font size from `before` to `after`: the keys of each step
// and the size it leaves.
struct TSizeStep {
  const char* what;
  Qt::KeyboardModifiers keys;
  int size;
};
inline std::vector<TSizeStep> UndoRedoSizeSteps(int before, int after) {
  return {{"undo", Qt::ControlModifier, before}, {"redo", Qt::ControlModifier | Qt::ShiftModifier, after}};
}

}  // namespace tavrino::rv::test
