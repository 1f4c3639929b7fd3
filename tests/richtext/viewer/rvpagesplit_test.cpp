// Tall pictures split over report pages, and what DrawPage draws of them.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/base/colors.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvmultidraw.h"
#include "richtext/layout/rvdrawlines.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvreport.h"
#include "rvreporthost.h"
#include "testsupport.h"

using namespace tavrino::rv;
using tavrino::clWhite;
using tavrino::clYellow;

namespace {

// Row y of the picture has the colour (0, y / 2, 255 - y / 2): every slice can be told by its rows.
QRgb RowColour(int y) { return qRgb(0, y / 2, 255 - y / 2); }

std::unique_ptr<TBitmap> Striped(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, RowColour(y));
  return std::make_unique<TBitmap>(image);
}

// A line of text, a 40 x 400 picture that may be split with pieces of at least 50 px, and a line after it;
// the fake font's lines are 13 px high and the margins 5 px.
struct TSplitReport : test::TFakeReport {
  TSplitReport() {
    StyleSheet->TextStyles().GetItem(0)->Color = clYellow;
    Helper.DaruZade().Color = 0x00000000;
    TCustomRVData& data = *Helper.DaruZade().RVData;
    data.AddNL(QStringLiteral("top"), 0, 0);
    data.AddPictureEx("picture", Striped(40, 400), 0, rvvaBaseline);
    auto* picture = static_cast<TRVGraphicItemInfo*>(data.GetItem(1));
    picture->Spacing = 0;
    picture->SetExtraIntProperty(rvepMinHeightOnPage, 50);
    data.AddNL(QStringLiteral("end"), 0, 0);
    Helper.Init(Canvas.get(), 100);
  }
  const TRVDrawLineInfo& PictureDrawItem() const {
    const TCustomRVData& data = *Helper.DaruZade().RVData;
    return *(*Helper.DaruZade().RVData->DrawItems)[data.GetItem(1)->DrawItemNo];
  }
  QImage Draw(int pageNo, int height) { return DrawPage(pageNo, 100, height); }
};

// The first and last rows of the picture at column x, and where they stand on the page.
struct Slice {
  int top = -1, bottom = -1;  // page rows
  QRgb first = 0, last = 0;
};
Slice PictureSlice(const QImage& page, int x) {
  Slice s;
  for (int y = 0; y < page.height(); ++y) {
    const QRgb c = page.pixel(x, y);
    if (qRed(c) != 0 || qBlue(c) == 0 || qGreen(c) == qBlue(c)) continue;  // not a picture row
    if (s.top < 0) {
      s.top = y;
      s.first = c;
    }
    s.bottom = y;
    s.last = c;
  }
  return s;
}

TEST(PageSplit, PictureSplitsWithTheRoomLeftAndItsRestStartsTheNextPage) {
  TSplitReport r;
  const TRVDrawLineInfo& dli = r.PictureDrawItem();
  ASSERT_NE(dynamic_cast<const TRVMultiImagePrintInfo*>(&dli), nullptr) << "a printed picture that may split";
  ASSERT_EQ(dli.Top, 13);
  // 143 px less the margins leaves 120 px under the first line.
  ASSERT_TRUE(r.Helper.FormatNextPage(143));
  // The rest and the last line below it.
  ASSERT_TRUE(r.Helper.FormatNextPage(320));
  EXPECT_FALSE(r.Helper.FormatNextPage(320));
  ASSERT_EQ(r.Helper.PagesCount(), 2);
  const TRVPageInfo& page2 = *r.Helper.DaruZade().MainData().Pages->Items(1);
  EXPECT_EQ(page2.StartDrawItemNo, dli.ItemNo);
  EXPECT_EQ(page2.StartPart, 2);
  EXPECT_EQ(page2.StartY, 0) << "minus the paragraph's space before";
  const auto& multi = dynamic_cast<const TRVMultiDrawItemInfo&>(dli);
  ASSERT_EQ(multi.PartCount(), 2);
  EXPECT_EQ(multi.Part(0)->GetImageHeight(), 120);
  EXPECT_EQ(multi.Part(1)->GetImageHeight(), 280);

  int itemNo = 0, offs = 0, extra = 0;
  r.Helper.GetFirstItemOnPageEx(2, itemNo, offs, extra);
  EXPECT_EQ((std::vector<int>{itemNo, offs, extra}), (std::vector<int>{dli.ItemNo, 1, 120}))
      << "page 2 begins 120 px into the picture";
  EXPECT_EQ(r.Helper.GetPageNo(r.Helper.DaruZade().RVData.get(), dli.ItemNo + 1, 1), 2);

  const QImage p1 = r.Draw(1, 143), p2 = r.Draw(2, 320);
  p1.save(tavrino::test::OutputPath(QStringLiteral("pagesplit_page1.png")));
  p2.save(tavrino::test::OutputPath(QStringLiteral("pagesplit_page2.png")));
  const int x = dli.Left + 20;
  const Slice s1 = PictureSlice(p1, x), s2 = PictureSlice(p2, x);
  EXPECT_EQ(s1.top, 5 + 13);
  EXPECT_EQ(s1.bottom, 5 + 13 + 119);
  EXPECT_EQ(s1.first, RowColour(0));
  EXPECT_EQ(s1.last, RowColour(119));
  EXPECT_EQ(s2.top, 5) << "the rest stands at the page top";
  EXPECT_EQ(s2.bottom, 5 + 279);
  EXPECT_EQ(s2.first, RowColour(120));
  EXPECT_EQ(s2.last, RowColour(399));
  // The line after the picture is measured from below the picture's last piece.
  int textTop = -1;
  for (int y = 0; y < p2.height() && textTop < 0; ++y)
    for (int xx = 0; xx < p2.width(); ++xx)
      if (p2.pixel(xx, y) == QColor(Qt::yellow).rgb()) {
        textTop = y;
        break;
      }
  const TRVDrawLineInfo& end = *(*r.Helper.DaruZade().RVData->DrawItems)[dli.ItemNo + 1];
  EXPECT_EQ(textTop, 5 + 280 + (end.Top - (dli.Top + dli.Height))) << "below the 280 px piece";
  EXPECT_EQ(p1, r.Draw(1, 143)) << "the same pixels twice";
}

// A link picture split over two pages tells the hyperlink callback the piece each page shows, where it shows
// it: 120 px under the first line on page 1, the other 280 px at the top of page 2; its checkpoint only where
// it begins.
TEST(PageSplit, ALinkPictureSplitOverPagesReportsThePieceEachPageShows) {
  test::TFakeReport r;
  TCustomRVData& data = *r.Helper.DaruZade().RVData;
  data.AddNL(QStringLiteral("top"), 0, 0);
  data.AddHotPicture("link", Striped(40, 400), 0, rvvaBaseline);
  auto* picture = static_cast<TRVGraphicItemInfo*>(data.GetItem(1));
  picture->Spacing = 0;
  picture->SetExtraIntProperty(rvepMinHeightOnPage, 50);
  data.SetCheckpointInfo(1, int32_t{0}, QStringLiteral("here"), false);
  data.AddNL(QStringLiteral("end"), 0, 0);
  r.Helper.Init(r.Canvas.get(), 100);
  ASSERT_TRUE(r.Helper.FormatNextPage(143));
  ASSERT_TRUE(r.Helper.FormatNextPage(320));
  ASSERT_FALSE(r.Helper.FormatNextPage(320));
  std::vector<QRect> links;
  std::vector<QPoint> checkpoints;
  r.Helper.OnDrawHyperlink = [&](TRVReportHelper*, TCustomRVData*, int itemNo, const QRect& rect) {
    if (itemNo == 1) links.push_back(rect);
  };
  r.Helper.OnDrawCheckpoint = [&](TRVReportHelper*, TCustomRVData*, int, int x, int y) { checkpoints.emplace_back(x, y); };
  const int x = (*r.Helper.DaruZade().RVData->DrawItems)[picture->DrawItemNo]->Left;
  r.DrawPage(1, 100, 143);
  EXPECT_EQ(links, (std::vector<QRect>{QRect(x, 5 + 13, 40, 120)}));
  EXPECT_EQ(checkpoints, (std::vector<QPoint>{QPoint(x, 5 + 13)}));
  links.clear();
  checkpoints.clear();
  r.DrawPage(2, 100, 320);
  EXPECT_EQ(links, (std::vector<QRect>{QRect(x, 5, 40, 280)}));
  EXPECT_TRUE(checkpoints.empty());
}

// A red paragraph holds a split picture and, after a line break, a caption with a green text background; the
// plain paragraphs "end" and "more" follow. On page 2 the rest of the picture stands at the top and the caption
// right below it: the red box ends with the caption's line and the green one covers that line, however far
// down the caption stands in the document.
TEST(PageSplit, BackgroundsOfTheLinesAfterAPieceAtThePageTopStandWhereTheLinesAre) {
  test::TFakeReport r;
  r.StyleSheet->ParaStyles().Add();
  r.StyleSheet->ParaStyles().Items(1)->Background.Color = tavrino::clRed;
  r.StyleSheet->TextStyles().GetItem(1)->BackColor = tavrino::clLime;
  TCustomRVData& data = *r.Helper.DaruZade().RVData;
  data.AddNL(QStringLiteral("top"), 0, 0);
  data.AddPictureEx("picture", Striped(40, 400), 1, rvvaBaseline);
  auto* picture = static_cast<TRVGraphicItemInfo*>(data.GetItem(1));
  picture->Spacing = 0;
  picture->SetExtraIntProperty(rvepMinHeightOnPage, 50);
  data.AddNL(QStringLiteral("caption"), 1, 1);
  data.GetItem(2)->SetBR(true);
  data.AddNL(QStringLiteral("end"), 0, 0);
  data.AddNL(QStringLiteral("more"), 0, 0);
  ASSERT_EQ(test::PaginateReport(r.Helper, *r.Canvas, 100, 360), 2);
  ASSERT_EQ(r.Helper.DaruZade().MainData().Pages->Items(1)->StartPart, 2);
  const QImage page = r.DrawPage(2, 100, 360);
  page.save(tavrino::test::OutputPath(QStringLiteral("pagesplit_backgrounds.png")));
  const auto& multi =
      dynamic_cast<const TRVMultiDrawItemInfo&>(*(*r.Helper.DaruZade().RVData->DrawItems)[picture->DrawItemNo]);
  ASSERT_EQ(multi.PartCount(), 2);
  const int pieceBottom = 5 + multi.Part(1)->Height - 1;
  QRect red, lime;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      if (page.pixel(x, y) == tavrino::ToQColor(tavrino::clRed).rgb()) red |= QRect(x, y, 1, 1);
      if (page.pixel(x, y) == tavrino::ToQColor(tavrino::clLime).rgb()) lime |= QRect(x, y, 1, 1);
    }
  EXPECT_EQ(red.top(), 5);
  EXPECT_EQ(red.bottom(), pieceBottom + 13) << "the paragraph ends with the caption's line";
  EXPECT_EQ(lime.top(), pieceBottom + 1);
  EXPECT_EQ(lime.height(), 13) << "the caption's line";
}

TEST(PageSplit, TooLittleRoomMovesThePictureWholeToTheNextPage) {
  TSplitReport r;
  // 53 px less the margins leaves 30 px under the first line: less than the least piece.
  ASSERT_TRUE(r.Helper.FormatNextPage(53));
  ASSERT_TRUE(r.Helper.FormatNextPage(500));
  EXPECT_FALSE(r.Helper.FormatNextPage(500));
  ASSERT_EQ(r.Helper.PagesCount(), 2);
  const auto& multi = dynamic_cast<const TRVMultiDrawItemInfo&>(r.PictureDrawItem());
  ASSERT_EQ(multi.PartCount(), 1);
  EXPECT_EQ(multi.Part(0)->GetImageHeight(), 400);
  const Slice s1 = PictureSlice(r.Draw(1, 53), r.PictureDrawItem().Left + 20);
  EXPECT_EQ(s1.top, -1) << "nothing of the picture on page 1";
  const Slice s2 = PictureSlice(r.Draw(2, 500), r.PictureDrawItem().Left + 20);
  EXPECT_EQ(s2.top, 5);
  EXPECT_EQ(s2.bottom, 5 + 399);
  EXPECT_EQ(s2.first, RowColour(0));
  EXPECT_EQ(s2.last, RowColour(399));
}

TEST(PageSplit, EveryPageTakesAPieceUntilTheRestIsTooSmallToSplitOff) {
  TSplitReport r;
  int pages = 0;
  // Pages of 150 px hold 140 px between the margins: 127 under the first line, then 140 each.
  while (r.Helper.FormatNextPage(150) && ++pages < 50) {
  }
  const auto& multi = dynamic_cast<const TRVMultiDrawItemInfo&>(r.PictureDrawItem());
  std::vector<int> pieces;
  for (int k = 0; k < multi.PartCount(); ++k) pieces.push_back(multi.Part(k)->GetImageHeight());
  EXPECT_EQ(pieces, (std::vector<int>{127, 140, 133})) << "400 = 127 + 140 + 133";
  EXPECT_EQ(r.Helper.PagesCount(), 4) << "the last line goes below the last piece on a page of its own";

  // Reset forgets the pieces; a page smaller than the least piece still places the picture and ends.
  r.Helper.Reset();
  EXPECT_EQ(multi.PartCount(), 0);
  pages = 0;
  while (r.Helper.FormatNextPage(12) && ++pages < 1000) {
  }
  EXPECT_LT(pages, 1000) << "pagination ends";
  EXPECT_EQ(r.Helper.PagesCount(), 3) << "one line, the whole picture, one line";
}

// A printed range that starts at a picture split over pages 1 to 3 starts on page 1, where the picture's
// first piece is: the place before the picture is on that page, the place after it on the last piece's, and
// pages 2 and 3, which go on with the picture, hold only what comes after it.
TEST(PageSplit, APrintedRangeStartingAtASplitPictureStartsOnItsFirstPiecesPage) {
  TSplitReport r;
  while (r.Helper.FormatNextPage(150)) {
  }
  ASSERT_EQ(r.Helper.PagesCount(), 4) << "pieces of 127, 140 and 133 px, then the last line";
  TCustomRVData& data = *r.Helper.DaruZade().RVData;
  EXPECT_EQ(r.Helper.GetPageNo(&data, 1, 0), 1) << "before the picture";
  EXPECT_EQ(r.Helper.GetPageNo(&data, 1, 1), 3) << "after the picture";
  EXPECT_EQ(r.Helper.GetPageNo(&data, 2, 1), 4);
  r.Helper.MinPrintedItemNo = 1;
  r.Helper.MaxPrintedItemNo = 1;
  EXPECT_EQ(std::make_pair(r.Helper.FirstPageNo(), r.Helper.LastPageNo()), std::make_pair(1, 3));
  const int x = r.PictureDrawItem().Left + 20;
  const std::vector<std::pair<int, int>> pieces = {{0, 126}, {127, 266}, {267, 399}};
  for (int p = 1; p <= 3; ++p) {
    SCOPED_TRACE(p);
    const QImage page = r.Draw(p, 150);
    const Slice s = PictureSlice(page, x);
    EXPECT_EQ(s.first, RowColour(pieces[size_t(p - 1)].first)) << "the page draws its piece";
    EXPECT_EQ(s.last, RowColour(pieces[size_t(p - 1)].second));
    EXPECT_EQ(page.pixel(0, 0), qRgb(0, 0, 0)) << "a printed page has the document's colour behind its piece";
    for (int y = 0; y < page.height(); ++y)
      for (int xx = 0; xx < page.width(); ++xx)
        ASSERT_NE(page.pixel(xx, y), QColor(Qt::yellow).rgb()) << "no text outside the range";
  }
  const QImage fourth = r.Draw(4, 150);
  EXPECT_EQ(PictureSlice(fourth, x).top, -1) << "page 4 is not printed";
  EXPECT_EQ(fourth.pixel(0, 0), QColor(Qt::magenta).rgb());
}

}  // namespace

namespace {

// Lines of 13 px: "a", then a paragraph holding a 20 x 40 picture floating at the left and the text "b",
// then "c" and "d" beside or below the picture.
struct TFloatReport : test::TFakeReport {
  TFloatReport() {
    TCustomRVData& data = *Helper.DaruZade().RVData;
    data.AddNL(QStringLiteral("a"), 0, 0);
    data.AddPictureEx("box", Striped(20, 40), 0, rvvaLeft);
    data.AddNL(QStringLiteral("b"), 0, -1);
    data.AddNL(QStringLiteral("c"), 0, 0);
    data.AddNL(QStringLiteral("d"), 0, 0);
    Helper.Init(Canvas.get(), 200);
  }
  std::vector<int> PageStarts() const {
    std::vector<int> items;
    const TCustomMainPtblRVData& data = Helper.DaruZade().MainData();
    for (int p = 0; p < data.Pages->Count(); ++p)
      items.push_back((*data.DrawItems)[data.Pages->Items(p)->StartDrawItemNo]->ItemNo);
    return items;
  }
};

TEST(PageSplit, AFloatingBoxThatRunsOffThePageTakesItsLineToTheNextPage) {
  TFloatReport r;
  const TRVDrawLineInfo& anchor = *(*r.Helper.DaruZade().RVData->DrawItems)[1];
  const auto* box = dynamic_cast<const TRVFloatingDrawLineInfo*>(&anchor);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->FloatTop, 13);
  ASSERT_EQ(box->FloatBottom(), 55) << "40 px and 1 px of spacing round it";

  // 39 px of text height: "a", "b" and "c" would fit, but the box would be cut at 39.
  while (r.Helper.FormatNextPage(49)) {
  }
  EXPECT_EQ(r.PageStarts(), (std::vector<int>{0, 1})) << "the box's paragraph starts page 2";
  // A page that holds the box (55 px) keeps the lines beside it.
  r.Helper.Reset();
  while (r.Helper.FormatNextPage(65)) {
  }
  EXPECT_EQ(r.PageStarts(), (std::vector<int>{0}));
  // All four lines fit in 53 px, but at the document's end the box still runs off: it moves on.
  r.Helper.Reset();
  while (r.Helper.FormatNextPage(63)) {
  }
  EXPECT_EQ(r.PageStarts(), (std::vector<int>{0, 1}));
  // A floating picture is never split, whatever its least piece.
  auto* picture = static_cast<TRVGraphicItemInfo*>(r.Helper.DaruZade().RVData->GetItem(1));
  picture->SetExtraIntProperty(rvepMinHeightOnPage, 5);
  r.Helper.Init(r.Canvas.get(), 200);
  EXPECT_NE(dynamic_cast<const TRVFloatingDrawLineInfo*>((*r.Helper.DaruZade().RVData->DrawItems)[1]), nullptr);
}

// "c" and "d" stand beside the box, which reaches 3 px below "d": the last page (and so the height a caller
// gives the last bitmap) ends below the box, not at the last line of text, or the box's foot is cut off.
TEST(PageSplit, TheLastPageEndsBelowAFloatingBoxThatOutreachesTheLinesBesideIt) {
  TFloatReport r;
  while (r.Helper.FormatNextPage(65)) {
  }
  ASSERT_EQ(r.PageStarts(), (std::vector<int>{0}));
  const TCustomMainPtblRVData& data = r.Helper.DaruZade().MainData();
  const auto* box = dynamic_cast<const TRVFloatingDrawLineInfo*>((*data.DrawItems)[1]);
  ASSERT_NE(box, nullptr);
  const TRVDrawLineInfo& d = *(*data.DrawItems)[data.DrawItems->Count() - 1];
  ASSERT_LT(d.Top + d.Height, box->FloatBottom()) << "the box outreaches the last line";
  EXPECT_EQ(data.Pages->Items(0)->DocumentHeight, box->FloatBottom());
  EXPECT_EQ(r.Helper.GetLastPageHeight(), 5 + box->FloatBottom() + 5);
}

}  // namespace
