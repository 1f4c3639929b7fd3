// Making the thumbnail of a 4000 x 3000 picture shown at 400 x 300, painting 1,000 picture items (a quarter
// of them scaled, so drawn from cached thumbnails), and a viewer repainting such a scaled picture with the
// document's own thumbnail cache.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvgraphichandler.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvdrawlineinfo.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvstartup.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvrvdata.h"

using namespace tavrino::rv;

namespace {

// The smallest document data that can draw its items outside a viewer: it reports itself as the
// root and hands out its own style and thumbnail cache. The style is borrowed, so it must outlive
// the object.
class TBenchData : public TCustomRVData {
 public:
  explicit TBenchData(TRVStyle* style) : Style(style) {}
  // Clearing here, not in the base destructor, lets the items go while Cache still exists and the
  // virtual getters still resolve to this class.
  ~TBenchData() override { Clear(); }
  TRVStyle* Style;
  TRVThumbnailCache Cache;
  TRVStyle* GetRVStyle() override { return Style; }
  TRVFlags GetFlags() override { return rvflRoot; }
  // Changes are dropped, so GetFlags keeps answering rvflRoot.
  void SetFlags(TRVFlags) override {}
  TRVThumbnailCache* GetThumbnailCache() override { return &Cache; }
};

// Pictures are drawn through the style sheet's painter interface, which wants the GUI application; the viewer
// is a widget.
void EnsureApplication() {
  // QApplication keeps references to argc and argv, so all three are static and last as long as it
  // does.
  static int argc = 1;
  static char name[] = "rvpicture_bench";
  static char* argv[] = {name, nullptr};
  // The comma operator sets the platform variable before the application is constructed, which is
  // when Qt reads it. Being static, this runs once however often the benchmarks call in.
  static QApplication* app = (qputenv("QT_QPA_PLATFORM", "offscreen"), new QApplication(argc, argv));
  (void)app;
  RVInitialize();
}

QImage Gradient(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  // Red rises with x and green with y, scaled by integer division: at width 4000 the last column
  // gives 3999 * 255 / 4000 = 254. Blue is the low byte of x ^ y, which adds fine detail.
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) line[x] = qRgb(x * 255 / width, y * 255 / height, (x ^ y) & 0xFF);
  }
  return image;
}

void BM_Thumbnail4000x3000(benchmark::State& state) {
  EnsureApplication();
  const TBitmap picture(Gradient(4000, 3000));
  for (auto _ : state) {
    std::unique_ptr<TBitmap> thumbnail = RVThumbnailMaker->MakeThumbnail(picture, 400, 300);
    benchmark::DoNotOptimize(thumbnail);
  }
}
BENCHMARK(BM_Thumbnail4000x3000)->Unit(benchmark::kMillisecond);

void BM_Paint1000PictureItems(benchmark::State& state) {
  EnsureApplication();
  TRVStyle style;
  TBenchData data(&style);
  for (int i = 0; i < 1000; ++i) {
    // Every twentieth picture gets paragraph 0 and the others -1, matching the rows of 20 painted
    // below.
    data.AddPictureEx("p", std::make_unique<TBitmap>(Gradient(64, 48)), i % 20 == 0 ? 0 : -1, rvvaBaseline);
    // Items 0, 4, 8 and so on, 250 in all, are set to half their 64-pixel width.
    if (i % 4 == 0) static_cast<TRVGraphicItemInfo*>(data.GetItem(i))->ImageWidth = 32;
  }
  QImage target(1400, 2600, QImage::Format_RGB32);
  TCanvas canvas(&target);
  for (auto _ : state) {
    for (int i = 0; i < data.ItemCount(); ++i) {
      auto* item = static_cast<TRVNonTextItemInfo*>(data.GetItem(i));
      // A 70 x 52 grid keeps the 64 x 48 pictures apart: item 999 lands at (1330, 2548) and ends
      // at (1394, 2596), just inside the target.
      const int x = (i % 20) * 70, y = (i / 20) * 52;
      TRVDrawLineInfo dli(x, y, item->GetWidth(&style), item->GetHeight(&style), i, true);
      item->Paint(x, y, canvas, rvidsUseWordPainters, dli, &data);
    }
  }
  state.counters["items/s"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Paint1000PictureItems)->Unit(benchmark::kMillisecond);

void BM_ViewerRepaintsAScaledPicture(benchmark::State& state) {
  EnsureApplication();
  TRVStyle style;
  // Declared before the viewer, so it is destroyed after the viewer that uses it.
  const std::unique_ptr<TCanvas> measuring = TCanvas::CreateMeasuringCanvas();
  TCustomDaruZade viewer;
  viewer.SetStyle(&style);
  viewer.SetCanvas(measuring.get());
  viewer.setAttribute(Qt::WA_DontShowOnScreen);
  viewer.resize(600, 400);
  viewer.show();
  viewer.RVData->AddPictureEx("p", std::make_unique<TBitmap>(Gradient(4000, 3000)), 0, rvvaBaseline);
  auto* item = static_cast<TRVGraphicItemInfo*>(viewer.RVData->GetItem(0));
  item->ImageWidth = 400;
  item->ImageHeight = 300;
  viewer.Format();
  QImage target(600, 400, QImage::Format_RGB32);
  TCanvas canvas(&target);
  for (auto _ : state) viewer.Paint(canvas, QRect(0, 0, 600, 400));
  state.counters["draw_items"] = viewer.RVData->DrawItems->Count();
  // Reads 1 when a point inside the 400 x 300 picture differs from the far corner outside it, a
  // sign that the picture was drawn.
  state.counters["picture_px"] = target.pixel(200, 150) != target.pixel(599, 399);
  viewer.Clear();
}
BENCHMARK(BM_ViewerRepaintsAScaledPicture)->Unit(benchmark::kMillisecond);

}  // namespace
