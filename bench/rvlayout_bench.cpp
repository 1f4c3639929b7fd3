// Formatting a 1 MB document (10,000 paragraphs in four text styles, Chinese and Latin) with the fixed-metric
// fake interface and with the QPainter interface, and formatting it again at another width.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <memory>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvfakegraphic.h"
#include "richtext/base/rvwingraphic.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/style/rvstyle.h"
#include "qtbenchmain.h"

using namespace tavrino::rv;

namespace {

// A root document of a fixed width on a measuring canvas.
class TBenchDocument : public TCustomRVFormattedData {
 public:
  explicit TBenchDocument(TRVStyle* style) : Style(style), Canvas(TCanvas::CreateMeasuringCanvas()) {}
  ~TBenchDocument() override { Clear(); }
  TRVStyle* Style;
  std::unique_ptr<TCanvas> Canvas;
  int Width = 600;
  TRVStyle* GetRVStyle() override { return Style; }
  TRVFlags GetFlags() override { return rvflRoot | rvflTrim; }
  void SetFlags(TRVFlags) override {}
  int GetAreaWidth() override { return Width; }
  int GetAreaHeight() override { return 400; }
  int GetLeftMargin() override { return 5; }
  int GetRightMargin() override { return 5; }
  int GetTopMargin() override { return 5; }
  int GetBottomMargin() override { return 5; }
  int GetMinTextWidth() override { return 0; }
  int GetMaxTextWidth() override { return 0; }
  int GetWidth() override { return Width; }
  int GetHeight() override { return 400; }
  void SetDocumentAreaSize(int, int, bool) override {}
  void AdjustVScrollUnits() override {}
  void ScrollTo(int, bool) override {}
  void HScrollTo(int) override {}
  int GetVSmallStep() override { return 10; }
  TRVBackground* GetBackground() override { return nullptr; }
  TCanvas* GetCanvas() override { return Canvas.get(); }
  bool IsAssignedRVMouseUp() override { return false; }
  bool IsAssignedRVMouseDown() override { return false; }
  bool IsAssignedJump() override { return false; }
  bool IsAssignedCheckpointVisible() override { return false; }
  void DoRVMouseMove(int) override {}
  void DoJump(int) override {}
};

struct TBenchSetup {
  std::unique_ptr<TRVStyle> Style = std::make_unique<TRVStyle>();
  std::unique_ptr<TBenchDocument> Data;
  qint64 Bytes = 0;

  explicit TBenchSetup(bool fake) {
    if (fake) Style->SetGraphicInterface(std::make_unique<TRVFakeGraphicInterface>());
    else Style->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
    while (Style->TextStyles().Count() < 4) Style->TextStyles().Add();
    const char* fonts[] = {"WenQuanYi Zen Hei", "DejaVu Sans", "WenQuanYi Zen Hei", "DejaVu Serif"};
    for (int i = 0; i < 4; ++i) {
      Style->TextStyles().Items(i)->FontName = QString::fromLatin1(fonts[i]);
      Style->TextStyles().Items(i)->Size = 9 + 2 * i;
    }
    Style->ParaStyles().Add()->Alignment = rvaJustify;
    Data = std::make_unique<TBenchDocument>(Style.get());
    const QString latin = QStringLiteral("The LED screen shows rich text line by line, ");
    const QString chinese = QString::fromUtf8("显示屏逐行显示多种字体的文字，中英文混排。");
    for (int p = 0; p < 10000; ++p) {
      const QString first = (p % 2 ? chinese : latin) + QString::number(p);
      const QString second = p % 2 ? latin : chinese;
      Data->AddNL(first, p % 4, p % 2);
      Data->AddNL(second, (p + 1) % 4, -1);
      Bytes += 2 * (first.size() + second.size());
    }
  }
};

void Format(benchmark::State& state, bool fake, bool otherWidth) {
  TBenchSetup setup(fake);
  setup.Data->Format(false);
  for (auto _ : state) {
    if (otherWidth) setup.Data->Width = setup.Data->Width == 600 ? 450 : 600;
    setup.Data->Format(false);
    benchmark::DoNotOptimize(setup.Data->DocumentHeight);
  }
  state.SetBytesProcessed(state.iterations() * setup.Bytes);
  state.counters["draw_items"] = setup.Data->DrawItems->Count();
}

void BM_FormatFake(benchmark::State& state) { Format(state, true, false); }
void BM_FormatQPainter(benchmark::State& state) { Format(state, false, false); }
void BM_ReformatFakeOtherWidth(benchmark::State& state) { Format(state, true, true); }
void BM_ReformatQPainterOtherWidth(benchmark::State& state) { Format(state, false, true); }

BENCHMARK(BM_FormatFake)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatQPainter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReformatFakeOtherWidth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReformatQPainterOtherWidth)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksUnder<QGuiApplication>(argc, argv); }
