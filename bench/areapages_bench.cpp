// The area pages must follow the user without a wait: clicking from area to area reloads the pages,
// and a subtitle's setting change renders its rich text into the area.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "app/main/mainwindow.h"
#include "app/main/screendesign.h"
#include "controls/composite/treeview.h"
#include "ledscreen/base/mmtimer.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "platform/system/dmservices.h"
#include "platform/system/folders.h"
#include "platform/system/messagebox.h"
#include "qtbenchmain.h"

using namespace tavrino;

namespace {

// A dual-colour screen of 128 x 32 dots with one program of eight areas: a 64 x 32 subtitle holding
// the text-only document of the ledroad sample, and the other kinds of the pages beside it.
IFreeNode BuildScreen() {
  // This tree is loaded only for its subtitle text; the screen that is returned is built from
  // scratch below.
  IFreeNode road = CreateRootFreeNode(QStringLiteral("显示屏"));
  road->LoadFromFile(QStringLiteral(TAVRINO_SOURCE_DIR "/tests/data/screendoc/ledroad.xml"));
  QString text;
  const IFreeNode roadProgram = road->ChildNodes(0);
  // The loop does not stop at a match, so the last child of that name supplies the text. With no
  // match text stays empty, and the subtitle area is given that empty content.
  for (int i = 0; i < roadProgram->ChildCount(); ++i)
    if (roadProgram->ChildNodes(i)->GetAttribute(dockey::Name) == QStringLiteral("文字字幕"))
      text = roadProgram->ChildNodes(i)->SelectSingleNode(dockey::Content)->Text();
  IFreeNode root = CreateDefaultScreen(true);
  // props is a local copy: only the three fields below change, and the rest go back with the
  // values just read.
  TScreenProps props = ReadScreenProps(root);
  props.ScreenWidth = 128;
  props.ScreenHeight = 32;
  props.ScreenColorIndex = 1;
  WriteScreenProps(root, props);
  TNewAreaContext context;
  // A fixed moment instead of the current time, so what the areas are built from does not depend
  // on when the benchmark runs.
  context.Now = QDateTime(QDate(2024, 2, 10), QTime(9, 5, 7));
  context.FontName = QStringLiteral("宋体");
  context.ScreenColorIndex = 1;
  IFreeNode program = AddProgram(root, NewNodeID(), QStringLiteral("节目1"));
  // The rectangles tile the 128 x 32 screen without gaps or overlap: 2048 dots for the subtitle on
  // the left half, then 1024 + 768 + 256 on the right, 4096 in all. The order and number matter
  // too: the render benchmark takes item 0 as the subtitle, and the switching one counts modulo 8.
  const struct {
    TAreaKind Kind;
    QRect Bounds;
  } areas[] = {{TAreaKind::akSubtitle, QRect(0, 0, 64, 32)},      {TAreaKind::akText, QRect(64, 0, 32, 16)},
               {TAreaKind::akVoice, QRect(96, 0, 32, 16)},        {TAreaKind::akClock, QRect(64, 16, 16, 16)},
               {TAreaKind::akBackClock, QRect(80, 16, 16, 16)},   {TAreaKind::akWeather, QRect(96, 16, 16, 16)},
               {TAreaKind::akCount, QRect(112, 16, 8, 16)},       {TAreaKind::akVirtualClock, QRect(120, 16, 8, 16)}};
  int n = 0;
  for (const auto& a : areas) {
    TAreaNode area = NewArea(a.Kind, NewNodeID(), QStringLiteral("区域%1").arg(++n), context);
    area.Common.Left = a.Bounds.x();
    area.Common.Top = a.Bounds.y();
    area.Common.Width = a.Bounds.width();
    area.Common.Height = a.Bounds.height();
    if (a.Kind == TAreaKind::akSubtitle) area.Content = text;
    AddArea(program, area);
  }
  return root;
}

// Members are destroyed in reverse order, so dir, declared first, removes the temporary folder
// last, after the window and services that were given paths inside it are gone.
struct Window {
  QTemporaryDir dir;
  std::unique_ptr<TDMServices> dm;
  std::shared_ptr<TMMTimerMgr> timers = std::make_shared<TMMTimerMgr>(false);
  std::unique_ptr<TfmMain> window;
  rz::TTreeNode* program = nullptr;

  Window() {
    // Resources come from the source tree, while data and config point into the temporary folder.
    // This has to be in place before the services and the window are created.
    AppFolders::SetOverrides(QStringLiteral(TAVRINO_SOURCE_DIR "/resources"), dir.path() + QStringLiteral("/data"),
                             dir.path() + QStringLiteral("/config"));
    SetMessageSink([](TMsgKind, const QString&, const QString&) { return false; });
    dm = std::make_unique<TDMServices>(dir.path() + QStringLiteral("/bench.ini"));
    window = std::make_unique<TfmMain>(nullptr, timers);
    window->resize(1200, 800);
    window->show();
    const QString file = dir.path() + QStringLiteral("/areapages.led");
    BuildScreen()->SaveToFile(file);
    // The program is the first child of the second top-level node. If the file does not open,
    // program stays null, and both benchmarks check for that before using it.
    if (window->OpenScreenFile(file)) program = window->TreeView1->Items().GetFirstNode()->getNextSibling()->Item(0);
  }
  ~Window() {
    // The window goes first because it was created while the services were already there; this
    // undoes the constructor's order.
    window.reset();
    dm.reset();
  }
};

void BM_SwitchBetweenTheEightAreas(benchmark::State& state) {
  Window w;
  if (!w.program) return state.SkipWithError("the file did not open");
  int i = 0;
  // The index runs 0 to 7 and wraps, so two successive iterations never select the same item and
  // each one is a real change of area.
  for (auto _ : state) w.window->TreeView1->SetSelected(w.program->Item(i++ % 8));
  state.SetLabel("one area shown");
}
BENCHMARK(BM_SwitchBetweenTheEightAreas)->Unit(benchmark::kMillisecond);

void BM_RenderSubtitle64x32TwoColours(benchmark::State& state) {
  Window w;
  if (!w.program) return state.SkipWithError("the file did not open");
  // Selected outside the timed loop, so only the rendering is measured and not the page switch.
  w.window->TreeView1->SetSelected(w.program->Item(0));
  for (auto _ : state) w.window->RenderSubtitle();
  state.SetLabel("one render into the area and the document");
}
BENCHMARK(BM_RenderSubtitle64x32TwoColours)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
