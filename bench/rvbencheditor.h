#pragma once
// An editor 600 x 400 on the 1 MB document of the rich-text benchmarks, laid out with the fixed-metric fake
// interface.
#include <QtGlobal>
#include <functional>
#include <memory>

#include "rvbenchdocument.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"

namespace tavrino::rv::bench {

struct TBenchEditor {
  std::unique_ptr<TRVStyle> Style = std::make_unique<TRVStyle>();
  std::unique_ptr<TCanvas> Canvas = TCanvas::CreateMeasuringCanvas();
  std::unique_ptr<TDaruZadeEdit> Editor = std::make_unique<TDaruZadeEdit>();
  qint64 Bytes = 0;

  // `prepare` sees the style sheet with `textStyles` text styles and the editor before the document is filled.
  explicit TBenchEditor(int textStyles = 4,
                        const std::function<void(TRVStyle&, TDaruZadeEdit&)>& prepare = {}) {
    Style->SetGraphicInterface(std::make_unique<TRVFakeGraphicInterface>());
    while (Style->TextStyles().Count() < textStyles) Style->TextStyles().Add();
    Style->ParaStyles().Add()->Alignment = rvaJustify;
    Editor->SetStyle(Style.get());
    Editor->SetCanvas(Canvas.get());
    if (prepare) prepare(*Style, *Editor);
    Editor->setAttribute(Qt::WA_DontShowOnScreen);
    Editor->resize(600, 400);
    Editor->show();
    Editor->RVData->Clear();
    Bytes = AddBenchParagraphs(*Editor->RVData);
    Editor->Format();
  }
  TRVEditRVData& Data() { return Editor->EditData(); }
};

}  // namespace tavrino::rv::bench
