// A table of 1,000 rows cut into 600 x 400 pages by the report helper, with two heading rows repeated on every
// page: paginating it, and drawing every page. The time per page is the counter "per_page".
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <memory>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvwingraphic.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablestartup.h"
#include "richtext/viewer/rvreport.h"
#include "qtbenchmain.h"
#include "rvpagecounters.h"

using namespace tavrino::rv;
using tavrino::rv::bench::CountPages;

namespace {

constexpr int kWidth = 600, kHeight = 400, kRows = 1000;

// Holds the report with its table and the canvas it is measured and drawn on. Paginate has to run
// before pages are drawn.
struct TableReport {
  TableReport() : Image(kWidth, kHeight, QImage::Format_RGB888), Canvas(&Image) {
    RVTableInitialize();
    Style.SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
    TFontInfo* font = Style.TextStyles().Items(0);
    font->FontName = QStringLiteral("WenQuanYi Zen Hei");
    font->Size = 10;
    Helper.DaruZade().SetStyle(&Style);
    TCustomRVData& data = *Helper.DaruZade().RVData;
    auto table = std::make_unique<TRVTableItemInfo>(kRows, 4, &data);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < 4; ++c) {
        TRVTableCellData* cell = table->Cells(r, c);
        cell->Clear();
        // The first argument fills both places marked %1, so row 7, column 1 reads "行 7 列 1 row
        // 7".
        cell->AddNL(QStringLiteral("行 %1 列 %2 row %1").arg(r).arg(c), 0, 0);
        // Every 50th row has a cell cut between pages.
        if (r % 50 == 7 && c == 1)
          for (int k = 0; k < 30; ++k) cell->AddNL(QStringLiteral("long cell line %1").arg(k), 0, 0);
      }
    table->SetHeadingRowCount(2);
    data.AddItem(QString(), std::move(table));
  }
  // Starts the report over with Init, so it can be called again and again on the same document.
  // FormatNextPage does the work in the loop condition and returns false when there is nothing
  // left to format; only then is the page count complete.
  int Paginate() {
    Helper.Init(&Canvas, kWidth);
    while (Helper.FormatNextPage(kHeight)) {
    }
    return Helper.PagesCount();
  }
  // Declared before Helper, whose view is given its address, so the style outlives the helper.
  TRVStyle Style;
  TRVReportHelper Helper;
  // Must stay above Canvas, which is constructed with the address of this image; members are built
  // in the order of declaration.
  QImage Image;
  TCanvas Canvas;
};

void BM_PaginateTable1000Rows(benchmark::State& state) {
  TableReport report;
  int pages = 0;
  for (auto _ : state) pages = report.Paginate();
  CountPages(state, pages);
}

void BM_DrawTable1000RowsPages(benchmark::State& state) {
  TableReport report;
  // Paginating once before the loop leaves only the drawing in the timing.
  const int pages = report.Paginate();
  for (auto _ : state)
    for (int p = 1; p <= pages; ++p) {
      // All pages share one image, so it is painted white first; otherwise each page would be
      // drawn over the last.
      report.Canvas.FillRect(report.Image.rect(), 0x00FFFFFF);
      // Pages are numbered from 1, and the height is the one they were formatted for.
      report.Helper.DrawPage(p, report.Canvas, true, kHeight);
    }
  CountPages(state, pages);
}

BENCHMARK(BM_PaginateTable1000Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawTable1000RowsPages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
