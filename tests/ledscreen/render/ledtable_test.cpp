// A subtitle holding a table, turned into LED bitmaps: the strip of a long table runs its pages from left to
// right, and the panel's own rendering first makes the table's borders visible as red dots.
#include <gtest/gtest.h>

#include <QDir>

#include "ledscreen/base/pixels.h"
#include "ledscreen/render/richedithost.h"
#include "ledscreen/render/richtextrender.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablestartup.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvrvdata.h"
#include "testsupport.h"

using namespace tavrino;

namespace {

// The hidden panel with a green 9 pt text style on black and a 4 x 2 table of short cells.
struct TLedTable {
  TLedTable() {
    rv::RVTableInitialize();
    rv::TFontInfo* f = host.rvs().TextStyles().Items(0);
    f->FontName = QStringLiteral("宋体");
    f->Size = 9;
    f->Charset = 134;
    f->Color = 0x00FF00;
    f->BackColor = clNone;
    auto table = std::make_unique<rv::TRVTableItemInfo>(4, 2, host.rve().RVData.get());
    Table = table.get();
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 2; ++c) {
        rv::TRVTableCellData* cell = Table->Cells(r, c);
        cell->Clear();
        cell->AddNL(QStringLiteral("%1%2").arg(QChar(u'甲' + r)).arg(c), 0, 0);
      }
    Table->SetBorderStyle(rv::rvtbColor);
    Table->SetCellBorderStyle(rv::rvtbColor);
    Table->SetBorderWidth(1);
    Table->SetCellBorderWidth(1);
    Table->SetBorderColor(0x0000FF);
    Table->SetCellBorderColor(0x0000FF);
    Table->SetColor(clNone);
    Table->SetBestWidth(60);
    host.rve().RVData->AddItem(QString(), std::move(table));
    host.rve().Format();
  }
  TRichEditHost host;
  rv::TRVTableItemInfo* Table = nullptr;
};

// Columns of a bitmap holding a pixel of the colour.
int ColumnsWith(const QImage& img, QRgb colour) {
  int n = 0;
  for (int x = 0; x < img.width(); ++x)
    for (int y = 0; y < img.height(); ++y)
      if ((img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
        ++n;
        break;
      }
  return n;
}

}  // namespace

TEST(LedTable, AStripOfATableRunsItsPagesLeftToRight) {
  QDir().mkpath(test::OutputPath(QString()));
  TLedTable d;
  const int width = MeasureFirstTableWidth(d.host.rve());
  // The table's own width, its outer border included: what it draws, cropped to what is lit.
  EXPECT_EQ(d.Table->GetWidth(nullptr), 60);
  EXPECT_EQ(width, 60);

  QImage strip;
  RenderRichTextArea(strip, d.host.rve(), 64, 16, rmHorizontalStrip, false, 0, 0, 1, false);
  ASSERT_FALSE(strip.isNull());
  strip.save(test::OutputPath(QStringLiteral("led_table_strip.png")));
  EXPECT_EQ(strip.height(), 16);
  // Four rows do not fit 16 dots: the pages of the table follow each other along the strip, each T wide.
  EXPECT_EQ(strip.width(), 4 * width) << "a row a page";
  // Every page shows red borders.
  for (int x0 = 0; x0 + width <= strip.width(); x0 += width)
    EXPECT_GT(ColumnsWith(strip.copy(x0, 0, width, 16), qRgb(255, 0, 0)), 0) << "page at " << x0;
  // The last page's right edge is closed.
  const QImage last = strip.copy(strip.width() - width, 0, width, 16);
  int lastLitColumn = -1, top = -1, bottom = -1;
  for (int x = 0; x < last.width(); ++x)
    for (int y = 0; y < last.height(); ++y)
      if ((last.pixel(x, y) & 0xFFFFFF) != 0) {
        lastLitColumn = std::max(lastLitColumn, x);
        top = top < 0 ? y : std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(lastLitColumn, 0);
  for (int y = top; y <= bottom; ++y)
    EXPECT_NE(last.pixel(lastLitColumn, y) & 0xFFFFFF, 0u) << "the last column lit down to row " << y;

  // No table: nothing measured.
  TRichEditHost plain;
  plain.rve().RVData->AddNL(QStringLiteral("abc"), 0, 0);
  plain.rve().Format();
  EXPECT_EQ(MeasureFirstTableWidth(plain.rve()), 0);
}

// A text area with a line above and below its table shows the table on its page, red borders and cells, as a
// table alone does.
TEST(LedTable, ATableBetweenTwoLinesIsShownOnThePage) {
  for (const bool lines : {false, true}) {
    SCOPED_TRACE(lines ? "between two lines" : "alone");
    TLedTable d;
    rv::TCustomRVData& data = *d.host.rve().RVData;
    data.Clear();
    if (lines) data.AddNL(QStringLiteral("上"), 0, 0);
    {
      auto table = std::make_unique<rv::TRVTableItemInfo>(1, 2, &data);
      d.Table = table.get();
      for (int c = 0; c < 2; ++c) {
        d.Table->Cells(0, c)->Clear();
        d.Table->Cells(0, c)->AddNL(QStringLiteral("甲%1").arg(c), 0, 0);
      }
      d.Table->SetBorderStyle(rv::rvtbColor);
      d.Table->SetCellBorderStyle(rv::rvtbColor);
      d.Table->SetBorderWidth(1);
      d.Table->SetCellBorderWidth(1);
      d.Table->SetBorderColor(0x0000FF);
      d.Table->SetCellBorderColor(0x0000FF);
      d.Table->SetColor(clNone);
      d.Table->SetBestWidth(60);
      data.AddItem(QString(), std::move(table));
    }
    if (lines) data.AddNL(QStringLiteral("下"), 0, 0);
    d.host.rve().Format();
    QImage page;
    RenderRichTextArea(page, d.host.rve(), 64, 96, rmPages, false, 0, 0, 1, false);
    ASSERT_FALSE(page.isNull());
    ASSERT_EQ(page.height(), 96) << "one page";
    EXPECT_GE(ColumnsWith(page, qRgb(255, 0, 0)), 50) << "the table's red borders across the page";
  }
}

TEST(LedTable, SaveToBitmapGivesTheTableRedBordersRoundBlackCells) {
  QDir().mkpath(test::OutputPath(QString()));
  TLedTable d;
  d.Table->SetBorderStyle(rv::rvtbRaised);
  d.Table->SetCellBorderColor(clWindowText);
  d.Table->SetBorderColor(clWindowText);
  d.Table->SetCellBorderWidth(0);
  d.Table->SetCellHPadding(4);
  d.Table->Cells(1, 1)->SetColor(0xFFFFFF);
  d.host.rve().Format();
  EXPECT_TRUE(NormalizeTables(d.host.rve()));
  EXPECT_EQ(d.Table->BorderStyle(), rv::rvtbColor);
  EXPECT_EQ(d.Table->CellBorderStyle(), rv::rvtbColor);
  EXPECT_EQ(d.Table->BorderColor(), TColor(255));
  EXPECT_EQ(d.Table->CellBorderColor(), TColor(255));
  EXPECT_EQ(d.Table->CellBorderWidth(), 1);
  EXPECT_EQ(d.Table->CellHPadding(), 1);
  EXPECT_EQ(d.Table->CellVPadding(), 1);
  EXPECT_EQ(d.Table->Cells(1, 1)->Color(), TColor(0));
  EXPECT_TRUE(d.Table->VisibleBorders().IsAllEqual(true));

  QImage out;
  d.host.SetBackGroundColor(clBlack);
  const QStringList tops = d.host.SaveToBitmap(out, 64, 16, true);
  ASSERT_FALSE(out.isNull());
  out.save(test::OutputPath(QStringLiteral("led_table_savetobitmap.png")));
  EXPECT_GT(ColumnsWith(out, qRgb(255, 0, 0)), 10) << "red borders";
  EXPECT_EQ(ColumnsWith(out, qRgb(255, 255, 255)), 0) << "no white cell left";
  EXPECT_EQ(out.height() % 16, 0);

  TRichEditHost plain;
  plain.rve().RVData->AddNL(QStringLiteral("abc"), 0, 0);
  EXPECT_FALSE(NormalizeTables(plain.rve()));
}


// The last page's right column takes its top dot all the way down when that dot is lit, closing the table's
// right edge; an unlit top dot leaves the column as it is.
TEST(LedTable, ExtendRightColumnCopiesALitTopDotDown) {
  const struct {
    const char* Name;
    QRgb Top;
    std::vector<QRgb> Expected;  // the right column, top to bottom
  } cases[] = {
      {"lit", qRgb(255, 0, 0), {qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(255, 0, 0)}},
      {"dark", qRgb(0, 0, 0), {qRgb(0, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 0), qRgb(0, 0, 0)}},
  };
  for (const auto& c : cases) {
    QImage image(3, 4, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    image.setPixel(2, 0, c.Top);
    image.setPixel(2, 1, qRgb(0, 255, 0));
    image.setPixel(1, 3, qRgb(0, 0, 255));
    ExtendRightColumn(image);
    std::vector<QRgb> column;
    for (int y = 0; y < 4; ++y) column.push_back(image.pixel(2, y) | 0xFF000000);
    EXPECT_EQ(column, c.Expected) << c.Name;
    EXPECT_EQ(image.pixel(1, 3) & 0xFFFFFF, 0x0000FFu) << c.Name << ": the other columns stay";
  }
  QImage empty;
  ExtendRightColumn(empty);
  EXPECT_TRUE(empty.isNull());
}
