// The report helper: paginating and drawing a document of about 100 pages, and rendering an LED area text
// page by page at 64 x 32 as the subtitle areas do. The time per page is the counter "per_page".
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <memory>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvwingraphic.h"
#include "richtext/edit/rvnoteundo.h"
#include "richtext/layout/rvnote.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvreport.h"
#include "qtbenchmain.h"
#include "rvpagecounters.h"

using namespace tavrino::rv;
using tavrino::rv::bench::CountPages;
using tavrino::TColor;

namespace {

std::unique_ptr<TRVStyle> MakeStyle(int size) {
  auto style = std::make_unique<TRVStyle>();
  style->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
  while (style->TextStyles().Count() < 2) style->TextStyles().Add();
  for (int i = 0; i < 2; ++i) {
    style->TextStyles().Items(i)->FontName = QStringLiteral("WenQuanYi Zen Hei");
    style->TextStyles().Items(i)->Size = size;
  }
  style->TextStyles().Items(1)->Color = 0x000000FF;
  return style;
}

// Paragraphs of Latin and Chinese text in two styles: at a 600 px page width and 400 px pages, about 100 pages.
void FillDocument(TCustomRVData& data, int paragraphs) {
  for (int p = 0; p < paragraphs; ++p) {
    data.AddNL(QStringLiteral("Paragraph %1 of the report: the quick brown fox jumps over the lazy dog, ").arg(p), 0,
               0);
    data.AddNL(QStringLiteral("显示屏节目区域的字幕文本按页绘制到位图上。"), 1, -1);
  }
}

constexpr int kWidth = 600, kHeight = 400, kParagraphs = 1100;

// A report helper over a style sheet of text at the given size, with a page-sized bitmap to draw on.
struct Report {
  Report(int size, int width, int height)
      : Style(MakeStyle(size)), Image(width, height, QImage::Format_RGB888), Canvas(&Image) {
    Helper.DaruZade().SetStyle(Style.get());
  }
  TCustomRVData& Data() { return *Helper.DaruZade().RVData; }
  int Paginate() {
    Helper.Init(&Canvas, Image.width());
    while (Helper.FormatNextPage(Image.height())) {
    }
    return Helper.PagesCount();
  }
  // Every page drawn on the bitmap first filled with the colour.
  void DrawPages(int pages, TColor colour) {
    for (int p = 1; p <= pages; ++p) {
      Canvas.FillRect(Image.rect(), colour);
      Helper.DrawPage(p, Canvas, true, Image.height());
    }
  }
  std::unique_ptr<TRVStyle> Style;
  TRVReportHelper Helper;
  QImage Image;
  TCanvas Canvas;
};

void BM_Paginate100Pages(benchmark::State& state) {
  Report report(10, kWidth, kHeight);
  FillDocument(report.Data(), kParagraphs);
  int pages = 0;
  for (auto _ : state) pages = report.Paginate();
  CountPages(state, pages);
}

void BM_Draw100Pages(benchmark::State& state) {
  Report report(10, kWidth, kHeight);
  FillDocument(report.Data(), kParagraphs);
  const int pages = report.Paginate();
  for (auto _ : state) report.DrawPages(pages, 0x00FFFFFF);
  CountPages(state, pages);
}

// The same report with 200 footnotes of one or two lines, every one numbered per page.
void BM_Paginate100PagesWith200Footnotes(benchmark::State& state) {
  RVNoteInitialize();
  Report report(10, kWidth, kHeight);
  FillDocument(report.Data(), 900);
  TCustomRVData& data = report.Data();
  for (int n = 0, step = data.ItemCount() / 200; n < 200; ++n) {
    auto note = std::make_unique<TRVFootnoteItemInfo>(&data, 0, 1, false);
    note->Document()->AddNL(QStringLiteral("Footnote %1 explains the paragraph above it.").arg(n), 0, 0);
    if (n % 2) note->Document()->AddNL(QStringLiteral("脚注的第二行。"), 1, 0);
    note->ParaNo = data.GetItem(n * step + 1)->ParaNo;
    note->SetSameAsPrev(true);
    data.InsertItemAsIsR(n * step + 2, {}, std::move(note), false);
    data.AddSeqInList(n * step + 2);
  }
  int pages = 0;
  for (auto _ : state) pages = report.Paginate();
  CountPages(state, pages);
}

// One subtitle area: a few sentences in 12-point text, paginated at the area height and every page drawn.
void BM_AreaText64x32(benchmark::State& state) {
  Report report(12, 64, 32);
  report.Helper.DaruZade().Color = 0;
  report.Data().AddNL(QStringLiteral("欢迎光临 Welcome 今日特价"), 1, 0);
  report.Data().AddNL(QStringLiteral("营业时间 9:00-21:00"), 0, 0);
  int pages = 0;
  for (auto _ : state) {
    pages = report.Paginate();
    report.DrawPages(pages, 0);
  }
  CountPages(state, pages);
}

BENCHMARK(BM_Paginate100Pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw100Pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paginate100PagesWith200Footnotes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreaText64x32)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
