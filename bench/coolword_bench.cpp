// Every cool-word effect on a six-character word of two lines for a 128 x 32 area: the editor rebuilds
// the GIF after each pause in typing and on every change of effect.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include "gif/gifimage.h"
#include "ledscreen/render/coolwordeffects.h"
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

constexpr int kWidth = 128, kHeight = 32;

// QApplication keeps references to argc and argv, hence the statics. The platform variable must be
// set before the constructor reads it. The application is created once and never deleted.
void EnsureApplication() {
  static QApplication* app = nullptr;
  if (app) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "coolword_bench";
  static char* argv[] = {name, nullptr};
  app = new QApplication(argc, argv);
  RegisterFontSubstitutions();
}

// "欢迎光临" over "本店", red and yellow 宋体 12 (16 dots a line), centred.
struct TWordFixture {
  QImage Bitmap;
  TTxtInfo Layout;
  // The host lives only in this constructor; Bitmap and Layout are what the benchmarks keep using.
  TWordFixture() {
    EnsureApplication();
    TRichEditHost host;
    // Styles 0 and 1 must both exist before they are filled in below; a host that already has them
    // gets no more.
    rv::TFontInfos& texts = host.rvs().TextStyles();
    while (texts.Count() < 2) texts.Add();
    for (int i = 0; i < 2; ++i) {
      texts.Items(i)->FontName = QStringLiteral("宋体");
      texts.Items(i)->Size = 12;
      // Colours hold red in the lowest byte, so 0x0000FF is red and 0x00FFFF is yellow.
      texts.Items(i)->Color = i == 0 ? 0x0000FF : 0x00FFFF;
      texts.Items(i)->BackColor = clBlack;
    }
    host.rvs().ParaStyles().Items(0)->Alignment = rv::rvaCenter;
    host.rve().RVData->AddNL(QStringLiteral("欢迎光临"), 0, 0);
    host.rve().RVData->AddNL(QStringLiteral("本店"), 1, 0);
    // Lays out the two lines just added; the drawing below depends on that layout.
    host.rve().Format();
    DrawRichTextLines(Bitmap, Layout, host.rve(), kWidth, false, 0);
  }
};

void BuildMode(benchmark::State& state, int mode) {
  TWordFixture word;
  int frames = 0;
  for (auto _ : state) {
    // A new image each time, so Count() covers this build's frames alone and the sum in frames
    // stays right.
    gif::TGIFImage gif;
    BuildGifByMode(gif, word.Bitmap, TGifMode(mode), word.Layout, kHeight);
    frames += gif.Images().Count();
    benchmark::DoNotOptimize(gif.Images().Count());
  }
  state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

// Initialising this constant registers one benchmark per effect before main runs. The loop stops
// short of TGifMode::none, so that value must stay after the real effects. The mode is captured by
// value because the loop variable is gone when the benchmark runs.
const bool kRegistered = [] {
  for (int mode = 0; mode < int(TGifMode::none); ++mode)
    benchmark::RegisterBenchmark((std::string("BM_CoolWord/") + GifModeName(TGifMode(mode))).c_str(),
                                 [mode](benchmark::State& state) { BuildMode(state, mode); })
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
