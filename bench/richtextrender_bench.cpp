// A subtitle of 100 two-colour lines rendered for a 64 x 32 area by both routes, as pages and as a
// strip: the preview re-renders after every edit and the send renders every subtitle once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include "ledscreen/render/richedithost.h"
#include "ledscreen/render/richtextrender.h"
#include "platform/graphics/fontsubst.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvrvdata.h"

using namespace tavrino;

namespace {

// Builds one formatted document and renders it repeatedly, changing only the output mode and the
// route. Subtitle makes sure the application exists, then fills a host with styles and lines and
// formats it. Render times RenderRichTextArea on that host and turns the size of each bitmap into
// a page count. The four benchmarks are the combinations of the two modes and the two routes.
constexpr int kWidth = 64, kHeight = 32, kLines = 100;

// Creates the application on the first call and does nothing on later ones. The platform variable
// must be set before the constructor, which reads it.
void EnsureApplication() {
  static QApplication* app = nullptr;
  if (app) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
  // static and not locals that would end with this call.
  static int argc = 1;
  static char name[] = "richtextrender_bench";
  static char* argv[] = {name, nullptr};
  app = new QApplication(argc, argv);
  RegisterFontSubstitutions();
}

// 100 paragraphs, red and green 宋体 in turn, each short enough for one line of the area.
std::unique_ptr<TRichEditHost> Subtitle() {
  EnsureApplication();
  auto host = std::make_unique<TRichEditHost>();
  rv::TFontInfos& texts = host->rvs().TextStyles();
  while (texts.Count() < 2) texts.Add();
  for (int i = 0; i < 2; ++i) {
    texts.Items(i)->FontName = QStringLiteral("宋体");
    texts.Items(i)->Size = 12;
    // The red byte is the lowest one, so 0x0000FF is red.
    texts.Items(i)->Color = i == 0 ? 0x0000FF : 0x00FF00;
    texts.Items(i)->BackColor = clBlack;
  }
  host->rvs().ParaStyles().Items(0)->Alignment = rv::rvaCenter;
  for (int n = 0; n < kLines; ++n) host->rve().RVData->AddNL(QStringLiteral("第%1行").arg(n), n % 2, 0);
  // Formatting comes after the last line is added, so that the layout covers all 100.
  host->rve().Format();
  return host;
}

void Render(benchmark::State& state, int mode, bool report) {
  auto host = Subtitle();
  int pages = 0;
  for (auto _ : state) {
    QImage bitmap;
    RenderRichTextArea(bitmap, host->rve(), kWidth, kHeight, mode, report, 10, 0, 1, true);
    // Pages are stacked downwards and a strip runs sideways: a bitmap 3,200 high counts as 100
    // pages, a strip 6,400 wide also as 100. A strip narrower than the area still counts as one.
    pages += mode == rmPages ? bitmap.height() / kHeight : std::max(1, bitmap.width() / kWidth);
    benchmark::DoNotOptimize(bitmap.constBits());
  }
  state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
}

void BM_TextRoutePages(benchmark::State& state) { Render(state, rmPages, false); }
void BM_ReportRoutePages(benchmark::State& state) { Render(state, rmPages, true); }
void BM_TextRouteStrip(benchmark::State& state) { Render(state, rmHorizontalStrip, false); }
void BM_ReportRouteStrip(benchmark::State& state) { Render(state, rmHorizontalStrip, true); }

BENCHMARK(BM_TextRoutePages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportRoutePages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextRouteStrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportRouteStrip)->Unit(benchmark::kMillisecond);

}  // namespace
