#include "richtext/viewer/rvreport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <set>
#include <vector>

#include "platform/base/colors.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvpictures.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvback.h"
#include "richtext/document/rvrectitem.h"
#include "richtext/layout/rvdrawlines.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvstyle.h"
#include "rvreporthost.h"
#include "rvviewerhost.h"
#include "testsupport.h"

using namespace tavrino::rv;
using tavrino::TRect;
using tavrino::clNavy;
using tavrino::clYellow;
using tavrino::ToQColor;

namespace {

// Lines of "line" on the fake font's report.
struct TReport : test::TFakeReport {
  void AddLines(int lines) {
    for (int k = 0; k < lines; ++k) Data().AddNL(QStringLiteral("line"), 0, 0);
  }
};

TEST(ReportHelper, ControlIsAHiddenPrintableViewerThatOnlyInitFormats) {
  TReport r;
  TReportDaruZade& rv = r.Helper.DaruZade();
  EXPECT_EQ(rv.objectName(), QStringLiteral("DaruZade"));
  EXPECT_EQ((std::vector<int>{rv.LeftMargin, rv.RightMargin, rv.TopMargin, rv.BottomMargin}),
            (std::vector<int>{5, 5, 5, 5}));
  EXPECT_TRUE(rv.Flags & rvflPrinting);
  EXPECT_TRUE(rv.Flags & rvflCanUseCustomPPI);
  EXPECT_FALSE(rv.Flags & rvflShareContents) << "the report owns its items";
  EXPECT_FALSE(rv.Flags & rvflUseJumps);
  EXPECT_EQ(r.Helper.ColorMode(), rvcmColor);
  EXPECT_EQ(rv.RVPrint, &r.Helper);
  try {
    rv.Format();
    FAIL() << "Format must refuse";
  } catch (const EDaruZadeError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Do not call RVReportHelper.DaruZade.Format. Use RVReportHelper.Init"));
  }
}

TEST(ReportHelper, EmptyDocumentHasNoPages) {
  TReport r;
  r.Helper.Init(r.Canvas.get(), 200);
  EXPECT_TRUE(r.Helper.Finished());
  EXPECT_FALSE(r.Helper.FormatNextPage(100));
  EXPECT_EQ(r.Helper.PagesCount(), 0);
}

TEST(ReportHelper, OneLineIsOnePageAsHighAsMarginsAndLine) {
  TReport r;
  r.AddLines(1);
  r.Helper.Init(r.Canvas.get(), 200);
  EXPECT_FALSE(r.Helper.Finished());
  EXPECT_TRUE(r.Helper.FormatNextPage(100));
  EXPECT_FALSE(r.Helper.FormatNextPage(100)) << "finished before the call";
  EXPECT_EQ(r.Helper.PagesCount(), 1);
  EXPECT_EQ(r.Helper.GetLastPageHeight(), 5 + 13 + 5);
  EXPECT_EQ(r.Helper.DaruZade().TopMargin, 5) << "margins are given back after each call";
}

TEST(ReportHelper, PageHeightLessMarginsDecidesTheLinesPerPage) {
  struct Case {
    int maxHeight;
    int pages;
  };
  // Three lines of 13 px; the margins take 10 px of every page.
  const Case cases[] = {{49, 1}, {48, 2}, {36, 2}, {35, 3}, {5, 3}, {1, 3}};
  for (const Case& c : cases) {
    TReport r;
    r.AddLines(3);
    EXPECT_EQ(r.Paginate(200, c.maxHeight), c.pages) << "page height " << c.maxHeight;
  }
}

TEST(ReportHelper, TextWidthIsThePageWidthLessSideMargins) {
  struct Case {
    int pageWidth;
    int drawItems;
  };
  // Two words of 12 characters and a space: 200 px on one line.
  const Case cases[] = {{210, 1}, {209, 2}, {200, 2}};
  for (const Case& c : cases) {
    TReport r;
    r.Helper.DaruZade().RVData->AddNL(QStringLiteral("aaaaaaaaaaaa bbbbbbbbbbbb"), 0, 0);
    r.Helper.Init(r.Canvas.get(), c.pageWidth);
    EXPECT_EQ(r.Helper.DaruZade().MaxTextWidth, c.pageWidth - 10);
    EXPECT_EQ(r.Helper.DaruZade().RVData->DrawItems->Count(), c.drawItems) << "page width " << c.pageWidth;
  }
}

TEST(ReportHelper, ResetAndInitStartPaginationAgain) {
  TReport r;
  r.AddLines(3);
  EXPECT_EQ(r.Paginate(200, 23), 3);
  r.Helper.Reset();
  EXPECT_FALSE(r.Helper.Finished());
  EXPECT_EQ(r.Helper.PagesCount(), 0);
  while (r.Helper.FormatNextPage(100)) {
  }
  EXPECT_EQ(r.Helper.PagesCount(), 1) << "the same formatting, taller pages";
  EXPECT_EQ(r.Helper.GetLastPageHeight(), 10 + 39);

  r.Helper.FormattingID = 9998;
  r.Helper.Init(r.Canvas.get(), 200);
  EXPECT_EQ(r.Helper.FormattingID, 9999);
  r.Helper.Init(r.Canvas.get(), 200);
  EXPECT_EQ(r.Helper.FormattingID, 0);
  EXPECT_EQ(r.Helper.PagesCount(), 0);
}

TEST(ReportHelper, PageNumbersOutsideThePagesAreRefused) {
  TReport r;
  r.AddLines(2);
  EXPECT_EQ(r.Paginate(200, 23), 2);
  for (int pageNo : {0, 3}) {
    try {
      r.Helper.DaruZade().MainData().CheckPageNo(pageNo);
      ADD_FAILURE() << pageNo;
    } catch (const EDaruZadeError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Invalid page number is specified for printing"));
    }
  }
  r.Helper.DaruZade().MainData().CheckPageNo(2);
}

}  // namespace

namespace {

TEST(PrintBase, WholeDocumentIsPaginatedAtTheControlsHeightLessMargins) {
  TReport r;
  r.AddLines(5);
  TReportDaruZade& rv = r.Helper.DaruZade();
  rv.SetClientSize(200, 36);
  TCustomMainPtblRVData& data = rv.MainData();
  data.PrinterCanvas = r.Canvas.get();
  // The printable control lays out without top and bottom margins; the page keeps them.
  rv.TopMargin = rv.BottomMargin = 0;
  data.FTopMarginPix = data.FBottomMarginPix = 5;
  rv.InitFormatPages();
  EXPECT_TRUE(r.Helper.IsDestinationReady());
  EXPECT_EQ(rv.MaxTextWidth, 190);
  // 36 - 10 leaves room for two lines of 13 px.
  EXPECT_EQ(rv.FormatPages(), 3);
  EXPECT_EQ(r.Helper.EndAt, 13) << "one line on the last page";
  rv.FinalizeFormatPages();
  EXPECT_EQ(data.PrinterCanvas, nullptr);
}

// The application draws a printed control through OnPrintComponent; an image it does not give prints nothing,
// and without the callback the control's own picture is printed.
TEST(PrintBase, PrintedControlsAreDrawnByThePrintComponentCallback) {
  const auto greenPixels = [](const QImage& page) {
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) n += page.pixel(x, y) == QColor(Qt::green).rgb();
    return n;
  };
  enum Mode { Green, NoImage, NoCallback };
  for (const Mode mode : {Green, NoImage, NoCallback}) {
    SCOPED_TRACE(int(mode));
    TReport r;
    r.AddLines(1);
    auto* edit = new QLineEdit;
    edit->resize(30, 12);
    r.Data().AddControlEx("", edit, 0, rvvaBaseline);
    std::vector<QWidget*> asked;
    if (mode != NoCallback)
      r.Helper.OnPrintComponent = [&](TCustomRVPrint* sender, QWidget* printMe, std::unique_ptr<TBitmap>& image) {
        EXPECT_EQ(sender, &r.Helper);
        asked.push_back(printMe);
        if (mode == NoImage) return;
        image = std::make_unique<TBitmap>(30, 12);
        image->Image.fill(Qt::green);
      };
    ASSERT_EQ(r.Paginate(200, 100), 1);
    const QImage page = r.DrawPage(1, 200, 100);
    if (mode == Green) page.save(tavrino::test::OutputPath(QStringLiteral("report_printed_control.png")));
    EXPECT_EQ(asked, mode == NoCallback ? std::vector<QWidget*>{} : std::vector<QWidget*>{edit});
    EXPECT_EQ(greenPixels(page), mode == Green ? 30 * 12 : 0);
  }
}

TEST(PrintBase, MinimalMarginsConvertToScreenPixels) {
  TReport r;
  TCustomMainPtblRVData& data = r.Helper.DaruZade().MainData();
  data.PrnSad.ppixDevice = data.PrnSad.ppiyDevice = 600;
  data.PhysM = {100, 50, 125, 75};
  TRect m;
  r.Helper.GetMinimalMargins(m, false);
  EXPECT_EQ(m, (TRect{100, 50, 125, 75}));
  r.Helper.GetMinimalMargins(m, true);
  EXPECT_EQ(m, (TRect{16, 8, 20, 12})) << "device pixels divided by 6.25";
  EXPECT_EQ(CreatePrinterDC(), nullptr) << "no printer here";
}

}  // namespace

namespace {

TEST(ReportHelper, PagesAreDrawnOneAreaHighInTheBackgroundAndTextColours) {
  TReport r;
  r.StyleSheet->TextStyles().GetItem(0)->Color = clYellow;
  r.Helper.DaruZade().Color = clNavy;
  r.Helper.DaruZade().RVData->AddNL(QStringLiteral("ab"), 0, 0);
  r.Helper.DaruZade().RVData->AddNL(QStringLiteral("cd"), 0, 0);
  // A page of 23 px holds one 13 px line between the 5 px margins.
  ASSERT_EQ(r.Paginate(64, 23), 2);
  for (int pageNo : {1, 2}) {
    const QImage page = r.DrawPage(pageNo, 64, 23);
    page.save(tavrino::test::OutputPath(QStringLiteral("report_page%1.png").arg(pageNo)));
    EXPECT_EQ(page, r.DrawPage(pageNo, 64, 23)) << "the same pixels twice";
    std::set<QRgb> colours;
    QRect text;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        const QRgb c = page.pixel(x, y);
        colours.insert(c);
        if (c == QColor(Qt::yellow).rgb()) text |= QRect(x, y, 1, 1);
      }
    EXPECT_EQ(colours, (std::set<QRgb>{ToQColor(clNavy).rgb(), QColor(Qt::yellow).rgb()})) << pageNo;
    // Two characters of the fake font from the top-left margin corner, above the baseline.
    EXPECT_EQ(text, QRect(5, 5, 15, 10)) << pageNo;
  }
  const QImage beyond = r.DrawPage(3, 64, 23);
  EXPECT_EQ(beyond.pixel(0, 0), QColor(Qt::magenta).rgb()) << "a page beyond the last draws nothing";

  r.Helper.SetTransparentBackground(true);
  EXPECT_EQ(r.DrawPage(1, 64, 23).pixel(0, 0), QColor(Qt::magenta).rgb())
      << "a transparent document leaves the bitmap's own colour";

  r.Helper.DaruZade().SetStyle(nullptr);
  QImage image(64, 23, QImage::Format_RGB888);
  TCanvas canvas(&image);
  try {
    r.Helper.DrawPage(1, canvas, true, 23);
    ADD_FAILURE() << "drawing without a style sheet";
  } catch (const EDaruZadeError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Style of printable TDaruZade component is not assigned"));
  }
}

}  // namespace

namespace {

QRect ColourBox(const QImage& image, QRgb colour) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == colour) box |= QRect(x, y, 1, 1);
  return box;
}

TEST(ReportHelper, PagesDrawAtAPlaceAndScaledIntoAPreview) {
  TReport r;
  r.StyleSheet->TextStyles().GetItem(0)->Color = clYellow;
  r.Helper.DaruZade().Color = clNavy;
  r.Helper.DaruZade().RVData->AddNL(QStringLiteral("ab"), 0, 0);
  ASSERT_EQ(r.Paginate(64, 64), 1);
  const QRgb navy = ToQColor(clNavy).rgb(), yellow = QColor(Qt::yellow).rgb();

  QImage at(100, 100, QImage::Format_RGB888);
  at.fill(Qt::magenta);
  {
    TCanvas canvas(&at);
    r.Helper.DrawPageAt(10, 20, 1, canvas, true, 64);
  }
  EXPECT_EQ(ColourBox(at, navy) | ColourBox(at, yellow), QRect(10, 20, 64, 64));
  EXPECT_EQ(ColourBox(at, yellow), QRect(15, 25, 15, 10)) << "the text moves with the page";

  // Half the page's size: the page (64 x 64 at the same resolution) lands in the rectangle at half scale.
  QImage preview(100, 100, QImage::Format_RGB888);
  preview.fill(Qt::magenta);
  {
    TCanvas canvas(&preview);
    r.Helper.DrawPreview(1, canvas, QRect(10, 20, 32, 32));
    canvas.Brush.Style = tavrino::bsClear;
    canvas.Pen.Color = tavrino::clRed;
    r.Helper.DrawMarginsRect(canvas, QRect(50, 50, 32, 32), 1);
  }
  preview.save(tavrino::test::OutputPath(QStringLiteral("report_preview.png")));
  EXPECT_EQ(ColourBox(preview, navy) | ColourBox(preview, yellow), QRect(10, 20, 32, 32));
  const QRect text = ColourBox(preview, yellow);
  EXPECT_TRUE(QRect(12, 22, 9, 6).contains(text) && !text.isEmpty()) << "text at half scale";
  EXPECT_EQ(ColourBox(preview, QColor(Qt::red).rgb()), QRect(50, 50, 32, 32)) << "the text area of the page";
  EXPECT_EQ(preview.pixel(9, 19), QColor(Qt::magenta).rgb());

  r.Helper.DaruZade().SetStyle(nullptr);
  QImage none(20, 20, QImage::Format_RGB888);
  none.fill(Qt::magenta);
  TCanvas canvas(&none);
  r.Helper.DrawPreview(1, canvas, QRect(0, 0, 20, 20));
  r.Helper.DrawPageAt(0, 0, 1, canvas, true, 20);
  EXPECT_EQ(ColourBox(none, QColor(Qt::magenta).rgb()), QRect(0, 0, 20, 20)) << "nothing without a style sheet";
}

TEST(ReportHelper, CallbacksTellWhereHyperlinksAndCheckpointsAreDrawn) {
  TReport r;
  r.StyleSheet->TextStyles().GetItem(1)->Jump = true;
  TCustomRVData& data = *r.Helper.DaruZade().RVData;
  data.AddNL(QStringLiteral("plain"), 0, 0);
  data.AddNL(QStringLiteral("link"), 1, 0);
  data.SetCheckpointInfo(1, int32_t{0}, QStringLiteral("here"), false);
  ASSERT_EQ(r.Paginate(100, 23), 2);
  std::vector<std::pair<int, QRect>> links;
  std::vector<std::tuple<int, int, int>> checkpoints;
  r.Helper.OnDrawHyperlink = [&](TRVReportHelper* sender, TCustomRVData* rvData, int itemNo, const QRect& rect) {
    EXPECT_EQ(sender, &r.Helper);
    EXPECT_EQ(rvData, &data);
    links.emplace_back(itemNo, rect);
  };
  r.Helper.OnDrawCheckpoint = [&](TRVReportHelper*, TCustomRVData*, int itemNo, int x, int y) {
    checkpoints.emplace_back(itemNo, x, y);
  };
  QImage image(100, 23, QImage::Format_RGB888);
  TCanvas canvas(&image);
  r.Helper.DrawPage(1, canvas, true, 23);
  EXPECT_TRUE(links.empty());
  EXPECT_TRUE(checkpoints.empty());
  r.Helper.DrawPage(2, canvas, true, 23);
  EXPECT_EQ(links, (std::vector<std::pair<int, QRect>>{{1, QRect(5, 5, 32, 13)}})) << "on the page, below its margin";
  EXPECT_EQ(checkpoints, (std::vector<std::tuple<int, int, int>>{{1, 5, 5}}));
}

TEST(ReportHelper, ParagraphBackgroundsAndBordersAreDrawnBehindTheirLines) {
  TReport r;
  r.StyleSheet->TextStyles().GetItem(0)->Color = clYellow;
  TParaInfo* boxed = r.StyleSheet->ParaStyles().Add();
  boxed->Background.Color = tavrino::clGreen;
  boxed->Border.Style = rvbSingle;
  boxed->Border.Color = tavrino::clRed;
  r.Helper.DaruZade().Color = clNavy;
  TCustomRVData& data = *r.Helper.DaruZade().RVData;
  data.AddNL(QStringLiteral("a"), 0, 0);
  data.AddNL(QStringLiteral("b"), 0, 1);
  ASSERT_EQ(r.Paginate(60, 23), 2);
  QImage page1(60, 23, QImage::Format_RGB888), page2(60, 23, QImage::Format_RGB888);
  for (QImage* image : {&page1, &page2}) image->fill(Qt::magenta);
  {
    TCanvas c1(&page1), c2(&page2);
    r.Helper.DrawPage(1, c1, true, 23);
    r.Helper.DrawPage(2, c2, true, 23);
  }
  page2.save(tavrino::test::OutputPath(QStringLiteral("report_paragraph_box.png")));
  EXPECT_TRUE(ColourBox(page1, ToQColor(tavrino::clGreen).rgb()).isEmpty());
  EXPECT_TRUE(ColourBox(page1, ToQColor(tavrino::clRed).rgb()).isEmpty());
  // The boxed paragraph's line: 50 px of text width from the left margin, 13 px from the top margin; the
  // background covers it exactly, as on screen, and the border line stands round it.
  EXPECT_EQ(ColourBox(page2, ToQColor(tavrino::clGreen).rgb()), QRect(5, 5, 50, 13));
  EXPECT_EQ(ColourBox(page2, ToQColor(tavrino::clRed).rgb()), QRect(4, 4, 52, 15));
}

// The area renderer draws texts as pages, one pixel a dot: a paragraph's background and border end where its
// lines end, so the next paragraph's first row shows none of them.
TEST(ReportHelper, AParagraphBoxLeavesTheNextParagraphClean) {
  TReport r;
  r.StyleSheet->TextStyles().GetItem(0)->Color = clYellow;
  TParaInfo* boxed = r.StyleSheet->ParaStyles().Add();
  boxed->Background.Color = tavrino::clGreen;
  TParaInfo* framed = r.StyleSheet->ParaStyles().Add();
  framed->Border.Style = rvbSingle;
  framed->Border.Color = tavrino::clRed;
  TCustomRVData& data = *r.Helper.DaruZade().RVData;
  data.AddNL(QStringLiteral("a"), 0, 1);
  data.AddNL(QStringLiteral("b"), 0, 0);
  data.AddNL(QStringLiteral("c"), 0, 2);
  ASSERT_EQ(r.Paginate(60, 100), 1);
  const QImage page = r.DrawPage(1, 60, 100);
  // Lines of 13 px from the top margin of 5: "a" on rows 5-17, "b" on 18-30, "c" on 31-43.
  EXPECT_EQ(ColourBox(page, ToQColor(tavrino::clGreen).rgb()), QRect(5, 5, 50, 13));
  EXPECT_EQ(ColourBox(page, ToQColor(tavrino::clRed).rgb()), QRect(4, 30, 52, 15)) << "round rows 31-43";
}

// Hidden text at the start of a paragraph is not shown, so it changes nothing of the page: the paragraph's
// background and border stand behind its shown lines as for a paragraph without it, as on the screen.
TEST(ReportHelper, AParagraphStartingWithHiddenTextHasItsBackgroundAndBorderOnThePage) {
  QImage pages[2];
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden start" : "plain start");
    TReport r;
    r.StyleSheet->TextStyles().Items(1)->Options = TRVTextOptions{rvteoHidden};
    TParaInfo* boxed = r.StyleSheet->ParaStyles().Add();
    boxed->Background.Color = tavrino::clGreen;
    boxed->Border.Style = rvbSingle;
    boxed->Border.Color = tavrino::clRed;
    TCustomRVData& data = r.Data();
    data.AddNL(QStringLiteral("abc"), 0, 0);
    if (hidden) data.AddNL(QStringLiteral("h"), 1, 1);
    data.AddNL(QStringLiteral("def"), 0, hidden ? -1 : 1);
    data.AddNL(QStringLiteral("ghi"), 0, -1);
    data.AddNL(QStringLiteral("jkl"), 0, 0);
    ASSERT_EQ(r.Paginate(60, 100), 1);
    pages[hidden] = r.DrawPage(1, 60, 100);
    // "abc" on rows 5-17, the boxed paragraph "defghi" on 18-30 (the fake font's 8 px characters fill the 50 px
    // line with 6 of them), "jkl" on 31-43.
    EXPECT_EQ(ColourBox(pages[hidden], ToQColor(tavrino::clGreen).rgb()), QRect(5, 18, 50, 13));
    EXPECT_EQ(ColourBox(pages[hidden], ToQColor(tavrino::clRed).rgb()), QRect(4, 17, 52, 15));
  }
  EXPECT_EQ(pages[1], pages[0]) << "the same page";
}

}  // namespace

namespace {

TEST(PrintBase, PrintedItemRangeMapsToPages) {
  TReport r;
  r.StyleSheet->TextStyles().GetItem(0)->Color = clYellow;
  r.Helper.DaruZade().Color = clNavy;
  r.AddLines(5);  // one line, one item, one page each
  ASSERT_EQ(r.Paginate(200, 23), 5);
  TCustomRVData& data = *r.Helper.DaruZade().RVData;
  EXPECT_EQ(r.Helper.GetPageNo(&data, 3, 1), 4);
  EXPECT_EQ(r.Helper.GetPageNo(&data, 0, 1), 1);
  int itemNo = 0, offs = 0;
  r.Helper.GetFirstItemOnPage(2, itemNo, offs);
  EXPECT_EQ(std::make_pair(itemNo, offs), std::make_pair(1, 1));
  r.Helper.GetFirstItemOnPage(6, itemNo, offs);
  EXPECT_EQ(std::make_pair(itemNo, offs), std::make_pair(-1, -1)) << "beyond the last page";
  EXPECT_FALSE(r.Helper.IsComplexSoftPageBreak(2));

  EXPECT_EQ(std::make_pair(r.Helper.FirstPageNo(), r.Helper.LastPageNo()), std::make_pair(1, 5));
  r.Helper.MinPrintedItemNo = 2;
  r.Helper.MaxPrintedItemNo = 3;
  EXPECT_EQ(std::make_pair(r.Helper.FirstPageNo(), r.Helper.LastPageNo()), std::make_pair(3, 4));
  QImage image(200, 23, QImage::Format_RGB888);
  auto drawn = [&](int pageNo) {
    image.fill(Qt::magenta);
    TCanvas canvas(&image);
    r.Helper.DrawPage(pageNo, canvas, true, 23);
    return image.pixel(0, 0) != QColor(Qt::magenta).rgb();
  };
  EXPECT_EQ((std::vector<bool>{drawn(1), drawn(2), drawn(3), drawn(4), drawn(5)}),
            (std::vector<bool>{false, false, true, true, false}))
      << "only the pages of the printed items";
  r.Helper.MinPrintedItemNo = 5;
  r.Helper.MaxPrintedItemNo = -1;
  EXPECT_EQ(r.Helper.FirstPageNo(), 6) << "no printed item: past the last page";
  EXPECT_FALSE(drawn(5));
}

}  // namespace

namespace {

TEST(ReportHelper, ABackgroundPictureIsTiledOnEveryPageFromItsTopLeft) {
  TReport r;
  r.StyleSheet->TextStyles().GetItem(0)->Color = clYellow;
  r.Helper.DaruZade().Color = clNavy;
  // A 4 x 4 tile: red left half, green right half.
  QImage tile(4, 4, QImage::Format_RGB32);
  tile.fill(Qt::green);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 2; ++x) tile.setPixel(x, y, qRgb(255, 0, 0));
  r.Helper.DaruZade().Background->Image = std::make_unique<TBitmap>(tile);
  r.Helper.DaruZade().Background->Style = bsTiledAndScrolled;  // pages do not scroll: tiled
  r.AddLines(2);
  ASSERT_EQ(r.Paginate(48, 23), 2);
  for (int pageNo : {1, 2}) {
    QImage page(48, 23, QImage::Format_RGB888);
    page.fill(Qt::magenta);
    {
      TCanvas canvas(&page);
      r.Helper.DrawPage(pageNo, canvas, true, 23);
    }
    if (pageNo == 2) page.save(tavrino::test::OutputPath(QStringLiteral("report_background_tiles.png")));
    for (const QPoint& p : {QPoint(0, 0), QPoint(1, 22), QPoint(44, 3), QPoint(45, 20)})
      EXPECT_EQ(page.pixel(p), qRgb(255, 0, 0)) << pageNo << " " << p.x() << "," << p.y();
    for (const QPoint& p : {QPoint(2, 0), QPoint(3, 22), QPoint(46, 1), QPoint(47, 22)})
      EXPECT_EQ(page.pixel(p), qRgb(0, 255, 0)) << pageNo << " " << p.x() << "," << p.y();
    EXPECT_EQ(ColourBox(page, QColor(Qt::yellow).rgb()).topLeft(), QPoint(5, 5)) << "text over the picture";
  }
}

}  // namespace

namespace {

// A see-through picture: the clear parts show the document's colour on a page as on the screen, and the area's
// own colour on the page of a transparent document (as the LED areas draw theirs), never black.
TEST(ReportHelper, ASeeThroughBackgroundPictureShowsOnThePageWhatTheScreenShows) {
  // A 4 x 4 tile: red left half, clear right half.
  QImage tile(4, 4, QImage::Format_ARGB32);
  tile.fill(qRgba(0, 0, 0, 0));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 2; ++x) tile.setPixel(x, y, qRgba(255, 0, 0, 255));
  TPngImage picture;
  picture.Assign(TBitmap(tile));
  const QRgb red = qRgb(255, 0, 0), navy = ToQColor(clNavy).rgb(), magenta = QColor(Qt::magenta).rgb();
  QList<QImage> shown;  // the screen, its page, the page of the transparent document
  for (const bool transparent : {false, true}) {
    SCOPED_TRACE(transparent ? "transparent document" : "navy document");
    TReport r;
    r.Helper.DaruZade().Color = clNavy;
    auto image = std::make_unique<TPngImage>();
    image->Assign(picture);
    r.Helper.DaruZade().Background->Image = std::move(image);
    r.Helper.DaruZade().Background->Style = bsTiled;
    r.Helper.SetTransparentBackground(transparent);
    r.AddLines(1);
    ASSERT_EQ(r.Paginate(48, 23), 1);
    const QImage page = r.DrawPage(1, 48, 23);
    test::TViewer v;
    v.Color = clNavy;
    v.SetBackgroundBitmap(&picture);
    v.SetBackgroundStyle(bsTiled);
    v.Data().AddNL(QStringLiteral("line"), 0, 0);
    v.Format();
    const QImage screen = v.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (!transparent) shown << screen.copy(0, 0, 48, 23);
    shown << page.convertToFormat(QImage::Format_RGB32);
    for (const QPoint& p : {QPoint(0, 0), QPoint(1, 22), QPoint(44, 3)}) {
      EXPECT_EQ(page.pixel(p), red) << p.x() << "," << p.y();
      EXPECT_EQ(screen.pixel(p), red) << p.x() << "," << p.y();
    }
    for (const QPoint& p : {QPoint(2, 0), QPoint(3, 22), QPoint(46, 1)}) {
      EXPECT_EQ(page.pixel(p), transparent ? magenta : navy) << p.x() << "," << p.y();
      EXPECT_EQ(screen.pixel(p), navy) << p.x() << "," << p.y();
    }
  }
  // Eight times as large, for a person to look at.
  QImage sheet(3 * 52 * 8, 23 * 8, QImage::Format_RGB32);
  sheet.fill(Qt::gray);
  QPainter painter(&sheet);
  for (int i = 0; i < shown.size(); ++i) painter.drawImage(i * 52 * 8, 0, shown[i].scaled(48 * 8, 23 * 8));
  painter.end();
  EXPECT_TRUE(sheet.save(tavrino::test::OutputPath(QStringLiteral("report_seethrough_background.png"))));
}

TEST(ReportHelper, TextBackgroundsCoverTheirRunsOrTheWholeLine) {
  for (const TRVTextBackgroundKind kind : {rvtbkItems, rvtbkLines}) {
    TReport r;
    r.StyleSheet->TextBackgroundKind = kind;
    r.StyleSheet->TextStyles().GetItem(0)->BackColor = tavrino::clGreen;
    r.StyleSheet->TextStyles().GetItem(1)->BackColor = tavrino::clBlue;
    r.Helper.DaruZade().Color = tavrino::clWhite;
    TCustomRVData& data = *r.Helper.DaruZade().RVData;
    data.AddNL(QStringLiteral("ab"), 0, 0);
    data.AddNL(QStringLiteral("cd"), 1, -1);
    // A picture makes the line taller than its text.
    QImage tall(10, 30, QImage::Format_RGB32);
    tall.fill(Qt::black);
    data.AddPictureEx("tall", std::make_unique<TBitmap>(tall), -1, rvvaBaseline);
    ASSERT_EQ(r.Paginate(100, 60), 1);
    QImage page(100, 60, QImage::Format_RGB888);
    {
      TCanvas canvas(&page);
      r.Helper.DrawPage(1, canvas, true, 60);
    }
    const QRect green = ColourBox(page, ToQColor(tavrino::clGreen).rgb());
    const QRect blue = ColourBox(page, ToQColor(tavrino::clBlue).rgb());
    EXPECT_EQ(green.right() + 1, blue.left()) << "two rectangles side by side";
    EXPECT_EQ(green.height(), blue.height());
    if (kind == rvtbkItems)
      EXPECT_EQ(green.height(), 13) << "the runs' own height";
    else
      EXPECT_GT(green.height(), 30) << "the whole line's height";
  }
}

}  // namespace

namespace {

// The box of every pixel that is neither white nor the page's magenta, inside a rectangle.
QRect InkBox(const QImage& image, const QRect& within) {
  QRect box;
  for (int y = within.top(); y <= within.bottom(); ++y)
    for (int x = within.left(); x <= within.right(); ++x) {
      const QRgb c = image.pixel(x, y);
      if (c != qRgb(255, 255, 255) && c != qRgb(255, 0, 255)) box |= QRect(x, y, 1, 1);
    }
  return box;
}

// Lays the report out on a white page of its canvas's size, at the resolution given.
void PaginateOnWhite(TReport& r, QImage& page, TCanvas& canvas, int dpi) {
  page.fill(Qt::white);
  canvas.SetResolution(dpi, dpi);
  r.Helper.Init(&canvas, page.width());
  while (r.Helper.FormatNextPage(page.height())) {
  }
}

// Character spacing of 3 screen pixels is 19 device pixels at 600 dpi: the characters are drawn as far apart
// as the line was laid out, at the screen's resolution and at the printer's.
TEST(ReportHelper, CharacterSpacingIsDrawnInTheDevicePixelsItWasLaidOutIn) {
  for (const int dpi : {96, 600}) {
    SCOPED_TRACE(dpi);
    TReport r;
    r.StyleSheet->TextStyles().GetItem(0)->CharSpacing = 3;
    r.Data().AddNL(QStringLiteral("abcd"), 0, 0);
    QImage page(900, 300, QImage::Format_RGB888);
    TCanvas canvas(&page);
    PaginateOnWhite(r, page, canvas, dpi);
    const TRVDrawLineInfo* dli = (*r.Helper.DaruZade().RVData->DrawItems)[0];
    const int advance = dli->Width / 4;
    EXPECT_EQ(advance, 8 + (dpi == 96 ? 3 : 19));
    r.Helper.DrawPage(1, canvas, false, 300);
    const QRect ink = InkBox(page, page.rect());
    EXPECT_EQ(ink.width(), 3 * advance + 7) << "the last character's box ends where the line was measured";
  }
}

// A custom screen resolution stands for the screen only: a page of a 300 dpi canvas stays a 300 dpi device, and
// a picture of 120 screen pixels (an inch at 120) is laid out and drawn an inch wide there.
TEST(ReportHelper, ACustomScreenResolutionLeavesThePageItsOwnDeviceResolution) {
  PixelsPerInchOverride = 120;
  const auto reset = qScopeGuard([] { PixelsPerInchOverride = 0; });
  TReport r;
  QImage inch(120, 120, QImage::Format_RGB32);
  inch.fill(Qt::red);
  r.Data().AddPictureEx("inch", std::make_unique<TBitmap>(inch), 0, rvvaBaseline);
  QImage page(900, 700, QImage::Format_RGB888);
  TCanvas canvas(&page);
  PaginateOnWhite(r, page, canvas, 300);
  const TRVScreenAndDevice& sad = r.Helper.DaruZade().MainData().PrnSad;
  EXPECT_EQ(std::vector<int>({sad.ppixScreen, sad.ppiyScreen, sad.ppixDevice, sad.ppiyDevice}),
            std::vector<int>({120, 120, 300, 300}));
  const TRVDrawLineInfo* dli = (*r.Helper.DaruZade().RVData->DrawItems)[0];
  EXPECT_GE(std::min(dli->Width, dli->Height), 300) << "the picture and its frame";
  r.Helper.DrawPage(1, canvas, false, page.height());
  EXPECT_EQ(InkBox(page, page.rect()).size(), QSize(300, 300));
}

// A picture with a background, a border and outer spacing shows one picture on the screen and on a page of the
// screen's resolution: the outer spacing stays clear of both, the border lies around the background.
TEST(ReportHelper, AnItemsBackgroundAndBorderStandWhereTheScreenShowsThem) {
  auto fill = [](TCustomRVData& d) {
    QImage green(20, 10, QImage::Format_RGB32);
    green.fill(QColor(0, 255, 0));
    d.AddPictureEx("framed", std::make_unique<TBitmap>(green), 0, rvvaBaseline);
    auto* item = static_cast<TRVRectItemInfo*>(d.GetItem(0));
    item->BackgroundColor = clYellow;
    item->BorderColor = clNavy;
    item->BorderWidth = 2;
    item->Spacing = 3;
    item->OuterHSpacing = 4;
    item->OuterVSpacing = 5;
  };
  // The box of each colour, from the picture's top left corner.
  auto boxes = [](const QImage& image) {
    auto box = [&](QRgb rgb) {
      QRect r;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (image.pixel(x, y) == rgb) r |= QRect(x, y, 1, 1);
      return r;
    };
    const QRect picture = box(qRgb(0, 255, 0));
    const QPoint origin = picture.topLeft();
    return std::vector<QRect>{picture.translated(-origin), box(qRgb(255, 255, 0)).translated(-origin),
                              box(qRgb(0, 0, 128)).translated(-origin)};
  };
  test::TViewer v;
  fill(*v.RVData);
  v.Format();
  QImage screen(200, 100, QImage::Format_RGB32);
  screen.fill(Qt::white);
  TCanvas screenCanvas(&screen);
  v.RVData->PaintTo(screenCanvas, QRect(), false, false, false, false, true, 0, 0, 0, v.ItemCount() - 1);
  TReport r;
  fill(r.Data());
  QImage page(200, 100, QImage::Format_RGB888);
  TCanvas canvas(&page);
  PaginateOnWhite(r, page, canvas, 96);
  r.Helper.DrawPage(1, canvas, false, page.height());
  screen.save(tavrino::test::OutputPath(QStringLiteral("item_frame_screen.png")));
  page.save(tavrino::test::OutputPath(QStringLiteral("item_frame_page.png")));
  const std::vector<QRect> shown = boxes(screen);
  ASSERT_EQ(shown[2], QRect(-5, -5, 30, 20)) << "the border 2 px around the background, 3 px from the picture";
  EXPECT_EQ(boxes(page.convertToFormat(QImage::Format_RGB32)), shown);
}

// Text with a direction, its paragraph's or the document's, has no character spacing: the page draws it as
// narrow as the line was laid out, at the screen's resolution and at the printer's, previewed or not. Without a
// direction the spacing stays (the test above).
TEST(ReportHelper, SpacedTextWithADirectionIsDrawnAsWideAsItWasLaidOut) {
  struct Case {
    TRVBiDiMode doc, para;
  };
  const Case cases[] = {{rvbdUnspecified, rvbdLeftToRight},
                        {rvbdUnspecified, rvbdRightToLeft},
                        {rvbdRightToLeft, rvbdUnspecified},
                        {rvbdLeftToRight, rvbdUnspecified}};
  for (const int dpi : {96, 600})
    for (const bool preview : {false, true})
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi, preview " << preview << ", document " << int(c.doc)
                                        << ", paragraph " << int(c.para));
        TReport r;
        r.StyleSheet->TextStyles().GetItem(0)->CharSpacing = 3;
        r.StyleSheet->ParaStyles().Items(0)->BiDiMode = c.para;
        r.Helper.DaruZade().SetBiDiMode(c.doc);
        r.Data().AddNL(QStringLiteral("abcd"), 0, 0);
        QImage page(900, 300, QImage::Format_RGB888);
        TCanvas canvas(&page);
        PaginateOnWhite(r, page, canvas, dpi);
        const TRVDrawLineInfo* dli = (*r.Helper.DaruZade().RVData->DrawItems)[0];
        EXPECT_EQ(dli->Width, 4 * 8) << "laid out without spacing";
        r.Helper.DrawPage(1, canvas, preview, 300);
        EXPECT_EQ(InkBox(page, page.rect()).width(), 3 * 8 + 7) << "drawn without spacing";
      }
}

// The rows of the image that hold ink, as bands of adjacent rows: one band per drawn line of text.
std::vector<QRect> InkLines(const QImage& image) {
  std::vector<QRect> lines;
  bool inLine = false;
  for (int y = 0; y < image.height(); ++y) {
    const QRect row = InkBox(image, QRect(0, y, image.width(), 1));
    if (row.isEmpty()) {
      inLine = false;
      continue;
    }
    if (!inLine) lines.emplace_back();
    lines.back() |= row;
    inLine = true;
  }
  return lines;
}

// A right-aligned all-caps paragraph "ab cd" wrapped in 40 px with capitals 12 px wide and other letters 8: each
// line is measured in the capitals it shows, so both end at the margin, on screen and on the page, whether the
// space at the wrap is cut off before the line is measured or dropped from it afterwards
// (test-output/allcaps_wrap.png, the space dropped afterwards: the screen above, the page below, the margin in red).
TEST(ReportHelper, AnAllCapsParagraphWrappedAtTheMarginEndsEachLineThereOnScreenAndOnThePage) {
  auto allCaps = [](TRVStyle& style, TRVFakeGraphicInterface& fake) {
    fake.CapitalWidth = 12;
    style.TextStyles().Items(0)->StyleEx = {rvfsAllCaps};
    style.ParaStyles().Items(0)->Alignment = rvaRight;
  };
  // Each line's piece 24 px wide at 16 px from the text's left edge; the ink (boxes one pixel narrower than
  // their characters) ends one pixel before the margin.
  auto expectLines = [](const TRVDrawLines& d, const QImage& image, int textLeft, const char* where) {
    SCOPED_TRACE(where);
    ASSERT_EQ(d.Count(), 2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(d[i]->Left, textLeft + 16) << i;
      EXPECT_EQ(d[i]->Width, 24) << i;
    }
    const std::vector<QRect> lines = InkLines(image);
    ASSERT_EQ(lines.size(), 2u);
    for (const QRect& line : lines) {
      EXPECT_EQ(line.left(), textLeft + 16);
      EXPECT_EQ(line.right(), textLeft + 38) << "inside the margin at " << textLeft + 40;
    }
  };
  auto withTrim = [](TRVFlags flags, bool trim) { return trim ? flags | rvflTrim : flags & ~TRVFlags(rvflTrim); };

  for (const bool trim : {true, false}) {
    SCOPED_TRACE(trim ? "space cut off before measuring" : "space dropped after measuring");
    test::TViewer v;
    allCaps(*v.StyleSheet, *v.Fake);
    v.Flags = withTrim(v.Flags, trim);
    v.SetBorderStyle(bsNone);
    v.LeftMargin = 0;
    v.RightMargin = 40;  // what runs past the text width shows in the margin
    v.resize(80, 60);
    v.AddNL(QStringLiteral("ab cd"), 0, 0);
    v.Format();
    ASSERT_EQ(v.RVData->TextWidth, 40);
    const QImage screen = v.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    expectLines(*v.RVData->DrawItems, screen, 0, "screen");

    test::TFakeReport r;
    allCaps(*r.StyleSheet, *r.Fake);
    r.Helper.DaruZade().Flags = withTrim(r.Helper.DaruZade().Flags, trim);
    r.Data().AddNL(QStringLiteral("ab cd"), 0, 0);
    ASSERT_EQ(r.Paginate(50, 60), 1);
    QImage page(80, 60, QImage::Format_RGB888);
    page.fill(Qt::white);
    TCanvas canvas(&page);
    r.Helper.DrawPage(1, canvas, true, 60);
    expectLines(*r.Helper.DaruZade().RVData->DrawItems, page, 5, "page");
    if (trim) continue;

    // Four times the size, screen above page, each margin marked.
    QImage both(320, 2 * 240 + 8, QImage::Format_RGB32);
    both.fill(Qt::gray);
    QPainter painter(&both);
    painter.drawImage(QRect(0, 0, 320, 240), screen);
    painter.drawImage(QRect(0, 248, 320, 240), page.convertToFormat(QImage::Format_RGB32));
    painter.setPen(Qt::red);
    painter.drawLine(4 * 40, 0, 4 * 40, 239);
    painter.drawLine(4 * 45, 248, 4 * 45, 487);
    painter.end();
    EXPECT_TRUE(both.save(tavrino::test::OutputPath(QStringLiteral("allcaps_wrap.png"))));
  }
}

// The same in a real font, as a person sees it at 600 dpi (test-output/report_charspacing_600dpi.png): the
// spaced line is as wide as it was laid out, about 13 device pixels more for every character than the
// line without spacing above it.
TEST(ReportHelper, PictureOfCharacterSpacingAt600Dpi) {
  TRVStyle style;
  while (style.TextStyles().Count() < 2) style.TextStyles().Add();
  for (int i = 0; i < 2; ++i) {
    TFontInfo* font = style.TextStyles().Items(i);
    font->FontName = QStringLiteral("WenQuanYi Zen Hei");
    font->Size = 10;
    font->Jump = false;
    font->Color = tavrino::clBlack;
    font->Style = 0;
  }
  style.TextStyles().Items(1)->CharSpacing = 2;
  TRVReportHelper helper;
  helper.DaruZade().SetStyle(&style);
  TCustomRVData& data = *helper.DaruZade().RVData;
  const QString text = QStringLiteral("字符间距 Character spacing");
  data.AddNL(text, 0, 0);
  data.AddNL(text, 1, 0);
  QImage page(2600, 460, QImage::Format_RGB32);
  page.setDotsPerMeterX(qRound(600 / 0.0254));
  page.setDotsPerMeterY(qRound(600 / 0.0254));
  page.fill(Qt::white);
  TCanvas canvas(&page);
  // As a printer's canvas: fonts in its pixels too.
  canvas.SetResolution(600, 600);
  canvas.Font.PixelsPerInch = 600;
  helper.Init(&canvas, page.width());
  while (helper.FormatNextPage(page.height())) {
  }
  helper.DrawPage(1, canvas, false, page.height());
  EXPECT_TRUE(page.save(tavrino::test::OutputPath(QStringLiteral("report_charspacing_600dpi.png"))));
  const TRVDrawLines& items = *helper.DaruZade().RVData->DrawItems;
  ASSERT_EQ(items.Count(), 2);
  const int plainWidth = items[0]->Width, spacedWidth = items[1]->Width;
  EXPECT_GT(spacedWidth, plainWidth + 10 * int(text.size())) << "laid out wider by the spacing";
  const std::vector<QRect> lines = InkLines(page);
  ASSERT_EQ(lines.size(), 2u);
  // Each line's ink ends inside its last character's cell, which ends where the line was measured; the
  // spaced line's last cell also holds its spacing.
  EXPECT_GT(lines[0].width(), plainWidth - 30);
  EXPECT_LE(lines[0].width(), plainWidth);
  EXPECT_GT(lines[1].width(), spacedWidth - 60);
  EXPECT_LE(lines[1].width(), spacedWidth);
}

// A page draws a word broken at a soft hyphen with "-" at the line end, in the room the layout kept for it
// (test-output/report_soft_hyphen.png in a real font, as the area renderer draws its pages).
TEST(ReportHelper, AWordBrokenAtASoftHyphenEndsItsLineWithAHyphenOnThePage) {
  test::TFakeReport r;
  r.Data().AddNL(QStringLiteral("abc\u00ADdefgh"), 0, 0);
  ASSERT_EQ(r.Paginate(50, 100), 1);
  r.Fake->TextCalls.clear();
  r.DrawPage(1, 50, 100);
  QStringList texts;
  for (const auto& call : r.Fake->TextCalls) texts << call.Text;
  EXPECT_EQ(texts, (QStringList{"abc-", "defgh"}));

  TRVStyle style;
  TFontInfo* font = style.TextStyles().Items(0);
  font->FontName = QStringLiteral("DejaVu Sans");
  font->Size = 14;
  font->Color = tavrino::clBlack;
  TRVReportHelper helper;
  helper.DaruZade().SetStyle(&style);
  helper.DaruZade().RVData->AddNL(QStringLiteral("Hyphen\u00ADation"), 0, 0);
  QImage page(110, 80, QImage::Format_RGB888);
  page.fill(Qt::white);
  TCanvas canvas(&page);
  ASSERT_EQ(test::PaginateReport(helper, canvas, page.width(), page.height()), 1);
  helper.DrawPage(1, canvas, true, page.height());
  EXPECT_TRUE(page.save(tavrino::test::OutputPath(QStringLiteral("report_soft_hyphen.png"))));
  const TRVDrawLines& d = *helper.DaruZade().RVData->DrawItems;
  ASSERT_EQ(d.Count(), 2);
  ASSERT_EQ(d[0]->Length, 7);
  const std::vector<QRect> lines = InkLines(page);
  ASSERT_EQ(lines.size(), 2u);
  QSize hyphen;
  style.ApplyStyle(canvas, 0, rvbdUnspecified, false, false, nullptr, false, false);
  style.GraphicInterface().GetTextExtentPoint32_A(canvas, "-", hyphen);
  EXPECT_GE(lines[0].right(), d[0]->Left + d[0]->Width - hyphen.width()) << "ink in the hyphen's cell";
}

// A soft hyphen inside a line takes no room on a page either, as the area renderer draws its pages: with the
// preview correction the run is spread to its laid-out width by measured advances, and those leave the hyphen
// out, so the word shows as it does without the hyphen instead of with a gap and squeezed letters.
TEST(ReportHelper, AWordWithASoftHyphenInsideALineIsDrawnOnThePageAsWithoutIt) {
  auto page = [](const QString& word, TRVBiDiMode biDi, bool correction) {
    TRVStyle style;
    for (int i = 0; i < 2; ++i) {
      TFontInfo* font = i == 0 ? style.TextStyles().Items(0) : style.TextStyles().Add();
      font->FontName = QStringLiteral("DejaVu Sans");
      font->Size = 14;
      font->Color = tavrino::clBlack;
    }
    style.ParaStyles().Items(0)->BiDiMode = biDi;
    TRVReportHelper helper;
    helper.PreviewCorrection = correction;
    helper.DaruZade().SetStyle(&style);
    helper.DaruZade().RVData->AddNL(word, 0, 0);
    helper.DaruZade().RVData->AddNL(QStringLiteral("X"), 1, -1);
    QImage image(200, 40, QImage::Format_RGB888);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    EXPECT_EQ(test::PaginateReport(helper, canvas, image.width(), image.height()), 1);
    EXPECT_EQ(helper.DaruZade().RVData->DrawItems->Count(), 2) << "one line";
    helper.DrawPage(1, canvas, true, image.height());
    return image;
  };
  struct Case {
    const char* name;
    TRVBiDiMode biDi;
    bool correction;
  };
  for (const Case& c : {Case{"corrected", rvbdUnspecified, true}, Case{"uncorrected", rvbdUnspecified, false},
                        Case{"left_to_right", rvbdLeftToRight, true}}) {
    SCOPED_TRACE(c.name);
    const QImage hyphenated = page(QStringLiteral("ab\u00ADcdef"), c.biDi, c.correction);
    hyphenated.save(tavrino::test::OutputPath(QStringLiteral("report_inner_soft_hyphen_%1.png").arg(QLatin1String(c.name))));
    EXPECT_EQ(hyphenated, page(QStringLiteral("abcdef"), c.biDi, c.correction));
  }
}

// A list marker drawn in a report takes the style sheet's custom resolution only when the report may use
// one, as the text does: its digit is about four times as tall at 288 dpi.
TEST(ReportHelper, ListMarkersFollowWhetherTheReportMayUseACustomResolution) {
  for (const bool custom : {false, true}) {
    SCOPED_TRACE(custom);
    TRVStyle style;
    style.TextStyles().PixelsPerInch = 288;
    TRVListLevel* level = style.ListStyles().Add()->Levels.Add();
    level->ListType = rvlstDecimal;
    level->FormatString = QStringLiteral("%0:s.");
    level->Font().Size = 10;
    TRVReportHelper helper;
    helper.DaruZade().SetStyle(&style);
    TReportDaruZade& rv = helper.DaruZade();
    rv.Flags = custom ? rv.Flags | rvflCanUseCustomPPI : rv.Flags & ~TRVFlags(rvflCanUseCustomPPI);
    TCustomRVData& data = *helper.DaruZade().RVData;
    data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
    data.AddNL(QStringLiteral("x"), 0, -1);
    QImage page(300, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    TCanvas canvas(&page);
    helper.Init(&canvas, page.width());
    while (helper.FormatNextPage(page.height())) {
    }
    helper.DrawPage(1, canvas, false, page.height());
    const TRVDrawLineInfo* marker = (*helper.DaruZade().RVData->DrawItems)[0];
    const QRect ink = InkBox(page, QRect(0, 0, marker->Left + marker->Width, page.height()));
    ASSERT_FALSE(ink.isEmpty());
    if (custom)
      EXPECT_GT(ink.height(), 25);
    else
      EXPECT_LT(ink.height(), 15);
  }
}

// A picture bullet prints through a bitmap of its own size; the screen paints it after the marker's space at
// left, which a right-to-left paragraph puts between the text and the picture. The printed page puts it in the
// same place in its box as the screen does.
TEST(ReportHelper, APictureBulletPrintsWhereTheScreenShowsItInEitherDirection) {
  // Where the red picture starts, counted from the marker's left edge.
  auto redFrom = [](const QImage& image, int markerLeft) {
    int first = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == qRgb(255, 0, 0) && (first < 0 || x < first)) first = x;
    return first < 0 ? -1 : first - markerLeft;
  };
  for (const TRVBiDiMode direction : {rvbdLeftToRight, rvbdRightToLeft}) {
    SCOPED_TRACE(direction == rvbdRightToLeft ? "right to left" : "left to right");
    TRVStyle style;
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    TPngImage png;
    png.Assign(TBitmap(red));
    TRVListLevel* level = style.ListStyles().Add()->Levels.Add();
    level->ListType = rvlstPicture;
    level->SetPicture(&png);
    level->LeftIndent = 40;
    level->FirstIndent = 0;
    style.ParaStyles().Add()->BiDiMode = direction;
    const int paraNo = style.ParaStyles().Count() - 1;
    auto fill = [&](TCustomRVData& data) {
      data.SetListMarkerInfo(-1, 0, 0, 1, paraNo, false);
      data.AddNL(QStringLiteral("x"), 0, -1);
    };
    const int space = direction == rvbdRightToLeft ? 30 : 0;

    test::TViewer viewer(false);
    viewer.SetStyle(&style);
    viewer.resize(300, 100);
    fill(viewer.Data());
    viewer.Format();
    const TRVDrawLineInfo* shown = (*viewer.Data().DrawItems)[0];
    ASSERT_EQ(shown->Width, 40) << "the picture and the gap up to the text";
    ASSERT_EQ(shown->GetSpaceAtLeft(), space);
    EXPECT_EQ(redFrom(viewer.viewport()->grab().toImage(), shown->Left), space) << "on screen";

    TRVReportHelper helper;
    helper.DaruZade().SetStyle(&style);
    fill(*helper.DaruZade().RVData);
    QImage page(300, 100, QImage::Format_RGB32);
    page.fill(Qt::white);
    TCanvas canvas(&page);
    helper.Init(&canvas, page.width());
    while (helper.FormatNextPage(page.height())) {
    }
    helper.DrawPage(1, canvas, false, page.height());
    const TRVDrawLineInfo* printed = (*helper.DaruZade().RVData->DrawItems)[0];
    ASSERT_EQ(printed->GetSpaceAtLeft(), space);
    EXPECT_EQ(redFrom(page, printed->Left), space) << "on the page";
  }
}

}  // namespace
