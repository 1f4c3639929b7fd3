// The main window must switch the design screen between programs, and open a large screen file,
// without the user waiting: a switch rebuilds every area of the program from the document.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <memory>

#include "app/main/mainwindow.h"
#include "app/main/screendesign.h"
#include "controls/composite/treeview.h"
#include "ledscreen/base/mmtimer.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/system/dmservices.h"
#include "platform/system/folders.h"
#include "platform/system/messagebox.h"
#include "qtbenchmain.h"

using namespace tavrino;

namespace {

constexpr int kAreas = 8;

QImage Pattern(int w, int h, int seed) {
  QImage img(w, h, QImage::Format_RGB32);
  const QRgb colours[] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFFFFFF00u};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, colours[(x / 3 + y / 2 + seed) % 4]);
  return img;
}

// A dual-colour screen of 256 x 128 dots; each program has eight areas of the common kinds, the
// subtitle two pages high and the picture a full picture.
IFreeNode BuildScreen(int Programs) {
  IFreeNode root = CreateDefaultScreen(true);
  TScreenProps props = ReadScreenProps(root);
  props.ScreenWidth = 256;
  props.ScreenHeight = 128;
  props.ScreenColorIndex = 1;
  WriteScreenProps(root, props);
  TNewAreaContext context;
  context.Now = QDateTime(QDate(2024, 2, 10), QTime(9, 5, 7));
  context.FontName = QStringLiteral("宋体");
  const TAreaKind kinds[kAreas] = {TAreaKind::akSubtitle, TAreaKind::akPicture, TAreaKind::akText, TAreaKind::akClock,
                                   TAreaKind::akBackClock, TAreaKind::akCount, TAreaKind::akWeather,
                                   TAreaKind::akVirtualClock};
  for (int p = 0; p < Programs; ++p) {
    IFreeNode program = AddProgram(root, NewNodeID(), QStringLiteral("节目%1").arg(p + 1));
    for (int a = 0; a < kAreas; ++a) {
      TAreaNode area = NewArea(kinds[a], NewNodeID(), QStringLiteral("区域%1").arg(a + 1), context);
      area.Common.Left = (a % 4) * 64;
      area.Common.Top = (a / 4) * 64;
      area.Common.Width = 64;
      area.Common.Height = 64;
      IFreeNode element = AddArea(program, area);
      if (kinds[a] == TAreaKind::akSubtitle)
        WriteAreaPicture(element, dockey::ShowStream, PictureFromBitmap(Pattern(64, 128, p)));
      if (kinds[a] == TAreaKind::akPicture) WriteAreaPicture(element, dockey::ShowPic, PictureFromBitmap(Pattern(64, 64, p)));
    }
  }
  return root;
}

struct Window {
  QTemporaryDir dir;
  std::unique_ptr<TDMServices> dm;
  std::shared_ptr<TMMTimerMgr> timers = std::make_shared<TMMTimerMgr>(false);
  std::unique_ptr<TfmMain> window;

  Window() {
    AppFolders::SetOverrides(QStringLiteral(TAVRINO_SOURCE_DIR "/resources"), dir.path() + QStringLiteral("/data"),
                             dir.path() + QStringLiteral("/config"));
    SetMessageSink([](TMsgKind, const QString&, const QString&) { return false; });
    dm = std::make_unique<TDMServices>(dir.path() + QStringLiteral("/bench.ini"));
    window = std::make_unique<TfmMain>(nullptr, timers);
    window->resize(1200, 800);
    window->show();
    window->LoadStartupScreens();  // the default screen, as at a first start
  }
  ~Window() {
    window.reset();
    dm.reset();
  }
  QString Save(int Programs) {
    const QString name = dir.path() + QStringLiteral("/bench%1.led").arg(Programs);
    BuildScreen(Programs)->SaveToFile(name);
    return name;
  }
};

void BM_SwitchBetweenTwoProgramsOfEightAreas(benchmark::State& state) {
  Window w;
  if (!w.window->OpenScreenFile(w.Save(2))) state.SkipWithError("the file did not open");
  rz::TTreeNode* screen = w.window->TreeView1->Items().GetFirstNode()->getNextSibling();
  rz::TTreeNode* programs[2] = {screen->Item(0), screen->Item(1)};
  int i = 0;
  for (auto _ : state) {
    w.window->TreeView1->SetSelected(programs[i++ % 2]);
    benchmark::DoNotOptimize(w.window->DesignOf(screen)->LEDScreen1->ElementCount());
  }
  state.SetLabel("one switch");
}
BENCHMARK(BM_SwitchBetweenTwoProgramsOfEightAreas)->Unit(benchmark::kMillisecond);

void BM_OpenAFileOf50ProgramsOfEightAreas(benchmark::State& state) {
  Window w;
  const QString file = w.Save(50);
  for (auto _ : state) {
    if (!w.window->OpenScreenFile(file)) state.SkipWithError("the file did not open");
    state.PauseTiming();
    rz::TTreeNode* screen = w.window->TreeView1->Items().GetFirstNode()->getNextSibling();
    TfmScreenDesign* design = w.window->DesignOf(screen);
    w.window->CloseScreen(design, screen);
    delete design;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenAFileOf50ProgramsOfEightAreas)->Unit(benchmark::kMillisecond);

// A valid screen file of about the given megabytes: programs of eight areas, copies of one with their
// own identities, each program about 80 KB.
QString SaveLargeScreen(const QString& Folder, int Megabytes) {
  const QString name = Folder + QStringLiteral("/large%1.led").arg(Megabytes);
  if (QFileInfo(name).size() > qint64(Megabytes) << 20) return name;
  IFreeNode root = BuildScreen(1);
  const IFreeNode model = root->ChildNodes(0);
  const qint64 perProgram = qint64(model->XML().size()) * 2;  // written as UTF-16
  const int programs = int((qint64(Megabytes) << 20) / perProgram) + 1;
  for (int p = 1; p < programs; ++p) {
    IFreeNode program = root->AddChild(model);
    program->SetAttribute(dockey::ID, NewNodeID());
    program->SetAttribute(dockey::Name, QStringLiteral("节目%1").arg(p + 1));
    for (int a = 0; a < program->ChildCount(); ++a) program->ChildNodes(a)->SetAttribute(dockey::ID, NewNodeID());
  }
  root->SaveToFile(name);
  return name;
}

// Opening a large valid file: the time until its screen stands in the tree, and the longest time the
// event loop could serve nothing meanwhile (a timer of no interval counts the gaps). The second
// argument 0 reads the file at once on the main thread, as every file was read before; 1 as large
// files are read now.
void BM_OpenALargeScreenFile(benchmark::State& state) {
  static QTemporaryDir files;  // made once for every run
  Window w;
  const QString file = SaveLargeScreen(files.path(), int(state.range(0)));
  if (state.range(1) == 0) w.window->LargeScreenFileBytes = std::numeric_limits<qint64>::max();
  state.SetLabel(state.range(1) == 0 ? "at once" : "in steps");
  qint64 longest = 0;
  for (auto _ : state) {
    QElapsedTimer gap;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, gap.restart()); });
    gap.start();
    tick.start();
    if (!w.window->OpenScreenFile(file)) state.SkipWithError("the file did not open");
    longest = std::max(longest, gap.elapsed());
    state.PauseTiming();
    tick.stop();
    rz::TTreeNode* screen = w.window->TreeView1->Items().GetFirstNode()->getNextSibling();
    if (!screen) {
      state.SkipWithError("no screen");
      break;
    }
    TfmScreenDesign* design = w.window->DesignOf(screen);
    w.window->CloseScreen(design, screen);
    delete design;
    state.ResumeTiming();
  }
  state.counters["MB"] = double(QFileInfo(file).size()) / (1 << 20);
  state.counters["longest_wait_ms"] = double(longest);
}
BENCHMARK(BM_OpenALargeScreenFile)
    ->Args({20, 0})
    ->Args({20, 1})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
