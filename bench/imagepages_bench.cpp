// The picture and GIF pages reduce a user's picture into an area once the threshold bars stop: a large
// photograph and a long animation must come back quickly, and converting the animation file too.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>

#include "app/main/mainwindow.h"
#include "gif/gifimage.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/base/imageframes.h"
#include "ledscreen/base/mmtimer.h"
#include "platform/system/dmservices.h"
#include "platform/system/folders.h"
#include "platform/system/messagebox.h"
#include "qtbenchmain.h"

using namespace tavrino;

namespace {

// A photograph-like picture: gradients in every channel under a few shapes.
QImage Photo(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    // Multiplying before dividing keeps the integer ramp: x = 960 of 1920 gives 127, where 960 /
    // 1920 alone would give 0.
    for (int x = 0; x < w; ++x) line[x] = qRgb(x * 255 / w, y * 255 / h, (x + y) * 255 / (w + h));
  }
  QPainter p(&image);
  p.setBrush(Qt::red);
  p.drawEllipse(QRect(w / 4, h / 4, w / 2, h / 2));
  p.setBrush(Qt::white);
  p.drawRect(QRect(w / 8, h / 8, w / 6, h / 6));
  return image;
}

// A 100-frame 320 x 240 animation: a bar that moves across a gradient.
std::unique_ptr<gif::TGIFImage> Animation(int frames) {
  auto gif = std::make_unique<gif::TGIFImage>();
  const QImage back = Photo(320, 240);
  for (int i = 0; i < frames; ++i) {
    // Each frame starts from the plain gradient, so the bars of earlier frames do not pile up.
    QImage frame = back.copy();
    QPainter p(&frame);
    // The bar moves 3 pixels a frame; from frame 94 on (x = 282) its right end passes 320 and is
    // clipped.
    p.fillRect(QRect(i * 3, 60, 40, 120), QColor(255, 255, 0));
    // The painter must let go of the frame before its pixels are read.
    p.end();
    AddGifFrame(*gif, frame, false, 10);
  }
  return gif;
}

// A main window with its services, whose settings and data live in a temporary folder. dir is
// declared first and so destroyed last, after everything that uses its path.
struct Window {
  QTemporaryDir dir;
  std::unique_ptr<TDMServices> dm;
  std::shared_ptr<TMMTimerMgr> timers = std::make_shared<TMMTimerMgr>(false);
  std::unique_ptr<TfmMain> window;

  Window() {
    // The folders and the message sink are set before the services and the window are made, so
    // that both already find them in place while they start.
    AppFolders::SetOverrides(QStringLiteral(TAVRINO_SOURCE_DIR "/resources"), dir.path() + QStringLiteral("/data"),
                             dir.path() + QStringLiteral("/config"));
    SetMessageSink([](TMsgKind, const QString&, const QString&) { return false; });
    dm = std::make_unique<TDMServices>(dir.path() + QStringLiteral("/bench.ini"));
    window = std::make_unique<TfmMain>(nullptr, timers);
  }
  // The window goes before the services it was built after, while the folder still exists.
  ~Window() {
    window.reset();
    dm.reset();
  }
};

// The window and the photograph are made once, outside the loop, so the time covers the reduction
// alone.
void BM_ReducePicture1920x1080Into128x64(benchmark::State& state) {
  Window w;
  const QImage photo = Photo(1920, 1080);
  for (auto _ : state) benchmark::DoNotOptimize(w.window->GraphicToPic(photo, 128, 128, 128, 128, 64, 3));
  state.SetLabel("one threshold change of a picture area");
}
BENCHMARK(BM_ReducePicture1920x1080Into128x64)->Unit(benchmark::kMillisecond);

void BM_ReduceGif100Frames320x240Into128x64(benchmark::State& state) {
  Window w;
  auto gif = Animation(100);
  // The pointer is only lent: gif owns the animation through the whole loop, and every iteration
  // gets the same object.
  for (auto _ : state) benchmark::DoNotOptimize(w.window->GraphicToGif(gif.get(), 128, 128, 128, 128, 64, 3));
  state.SetLabel("one threshold change of a GIF area");
}
BENCHMARK(BM_ReduceGif100Frames320x240Into128x64)->Unit(benchmark::kMillisecond);

void BM_ConvertGifFile100Frames320x240(benchmark::State& state) {
  QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/walk.gif");
  // The file is written once before timing, and dir keeps it on disk until the loop has ended.
  Animation(100)->SaveToFile(file);
  // The benchmark argument chooses the mode: 1 opens with the limit, 0 opens the whole animation.
  const bool limit = state.range(0) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(LoadImageFramesAsGif(file, limit));
  state.SetLabel(limit ? "opening with the GIF thumbnail limit (34 frames of 128 x 96)" : "opening whole");
}
BENCHMARK(BM_ConvertGifFile100Frames320x240)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

// The BENCHMARK macros have registered the functions before main starts, so all that is left is to
// run them with a QApplication, which widgets need.
int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
