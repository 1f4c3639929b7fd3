// A 100 x 100 table of short Chinese and Latin cells in a viewer with the QPainter interface: formatting it,
// laying it out again after one cell grew wider than its column's widest word (reported as that cell's
// change) as an edit does it (the editor's layout of the table's item alone) and as the viewer's Format does
// it (every cell, for a new font must reach them all), and painting one screen of it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <memory>

#include "qtbenchmain.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvrvdata.h"

using namespace tavrino::rv;

namespace {

// The table in a viewer, or in an editor.
template <class TControl = TCustomDaruZade>
struct TTableBench {
  TRVStyle Style;
  std::unique_ptr<TCanvas> Canvas = TCanvas::CreateMeasuringCanvas();
  TControl Viewer;
  TRVTableItemInfo* Table = nullptr;

  TTableBench() {
    RVTableInitialize();
    Style.TextStyles().Items(0)->Unicode = true;
    Viewer.SetStyle(&Style);
    Viewer.SetCanvas(Canvas.get());
    Viewer.setAttribute(Qt::WA_DontShowOnScreen);
    Viewer.resize(800, 600);
    Viewer.show();
    Viewer.RVData->Clear();
    auto table = std::make_unique<TRVTableItemInfo>(100, 100, Viewer.RVData.get());
    for (int r = 0; r < 100; ++r)
      for (int c = 0; c < 100; ++c) {
        TRVTableCellData* cell = table->Cells(r, c);
        cell->Clear();
        cell->AddNL((r + c) % 2 ? QStringLiteral("LED %1").arg(r * 100 + c) : QString::fromUtf16(u"节目") + QString::number(c),
                    0, 0);
      }
    Table = table.get();
    Viewer.RVData->AddItem(QString(), std::move(table));
  }
  ~TTableBench() { Viewer.RVData->Clear(); }
};

void BM_FormatTable(benchmark::State& state) {
  TTableBench<> b;
  for (auto _ : state) {
    b.Table->Changed();
    b.Viewer.Format();
    benchmark::DoNotOptimize(b.Table->Fmt->FHeight);
  }
}

// The cell's text grows past its column's widest word, or shrinks back.
void GrowOrShrink(TRVTableCellData* cell, bool& grown) {
  QString text = cell->GetItemTextW(0);
  if (grown) text.chop(8);
  else text += QStringLiteral(" grows a");
  grown = !grown;
  cell->SetItemTextW(0, text);
}

// The path of an edit: the editor lays out the table's item alone, and the table only the cell that changed
// and the columns it moves.
void BM_ReformatAfterOneCellGrows(benchmark::State& state) {
  TTableBench<TDaruZadeEdit> b;
  b.Viewer.Format();
  TRVEditRVData& data = b.Viewer.EditData();
  TRVTableCellData* cell = b.Table->Cells(50, 50);
  bool grown = false;
  // The measure holds only while the edit's layout widens the column.
  const int narrow = b.Table->Fmt->ColWidths[50];
  GrowOrShrink(cell, grown);
  b.Table->CellChanged(cell);
  data.Reformat(false, true, true, b.Table->GetMyItemNo(), false);
  if (b.Table->Fmt->ColWidths[50] <= narrow) state.SkipWithError("the grown cell did not widen its column");
  for (auto _ : state) {
    GrowOrShrink(cell, grown);
    b.Table->CellChanged(cell);
    data.Reformat(false, true, true, b.Table->GetMyItemNo(), false);
    benchmark::DoNotOptimize(b.Table->Fmt->FWidth);
  }
}

// The viewer's Format after the same change: every cell is laid out again.
void BM_FormatAllAfterOneCellGrows(benchmark::State& state) {
  TTableBench<> b;
  b.Viewer.Format();
  TRVTableCellData* cell = b.Table->Cells(50, 50);
  bool grown = false;
  for (auto _ : state) {
    GrowOrShrink(cell, grown);
    b.Table->CellChanged(cell);
    b.Viewer.Format();
    benchmark::DoNotOptimize(b.Table->Fmt->FWidth);
  }
}

void BM_PaintOneScreen(benchmark::State& state) {
  TTableBench<> b;
  b.Viewer.Format();
  QImage image(800, 600, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    TCanvas canvas(&image);
    b.Viewer.RVData->PaintTo(canvas, QRect(0, 0, 800, 600), false, false, false, false, true, 0, 0, 0,
                             b.Viewer.RVData->ItemCount() - 1);
  }
}

BENCHMARK(BM_FormatTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReformatAfterOneCellGrows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatAllAfterOneCellGrows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintOneScreen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
