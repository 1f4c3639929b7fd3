// Turned cells in print: where their text lands for each turn and vertical alignment, how they are laid out
// once the rows' heights are known, the background under their items, and a picture of the four turns in
// test-output/table_rotated_cells.png.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <map>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvfakegraphic.h"
#include "richtext/document/rvstartup.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtableprint.h"
#include "richtext/table/rvtablestartup.h"
#include "../viewer/rvreporthost.h"
#include "rvtableprinthost.h"
#include "rvtablepixels.h"
#include "testsupport.h"

using namespace tavrino::rv;

namespace {

constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kCellGray = qRgb(0xC0, 0xC0, 0xC0);
constexpr QRgb kMagenta = qRgb(255, 0, 255);  // what the report host fills a page with first

using TTurnReport = test::TFakeTableReport;
using test::ColourBox;
using test::InkOutside;

void SetTurnText(TRVTableCellData* cell, const QString& text) {
  cell->Clear();
  cell->AddNL(text, 0, 0);
}

using test::TTurnCase;

class TablePrintTurned : public ::testing::TestWithParam<TTurnCase> {};

// "abc" is three boxes 23 x 10 px in its own space; the cell's content box is 40 wide and 60 high. Turned a
// quarter, the text runs down (90) or up (270) the height, its line standing at the right (90) or left (270)
// edge; half a turn mirrors it both ways. The alignment moves the line across the room its lines leave.
TEST_P(TablePrintTurned, TextLandsWhereTheTurnAndTheAlignmentPutIt) {
  const TTurnCase& tc = GetParam();
  TTurnReport r;
  test::SetUpTurnedCell(*r.AddTable(1, 1), tc.Rotation, tc.VAlign);
  ASSERT_EQ(r.Paginate(300, 200), 1);
  const QImage page = r.DrawPage(1, 300, 200);
  page.save(tavrino::test::OutputPath(QStringLiteral("table_turned_%1.png").arg(tc.Name)));
  TCellPtblRVData* doc = r.Info()->CellDoc(0, 0);
  ASSERT_TRUE(doc);
  const QRect all(0, 0, 300, 200);
  const QRect box = InkOutside(page, all, {kWhite, kMagenta});
  ASSERT_EQ(box.width(), 44) << "the cell's grey box";
  ASSERT_GE(box.height(), 63) << "the cell's grey box";
  const QRect content = box.adjusted(2, 2, -2, -2);
  const int lines = doc->DocumentHeight;
  ASSERT_EQ(lines, 13);
  const bool sideways = tc.Rotation == rvrot90 || tc.Rotation == rvrot270;
  const int spare = (sideways ? content.width() : content.height()) - lines;
  const int s = tc.VAlign == rvcMiddle ? spare / 2 : tc.VAlign == rvcBottom ? spare : 0;
  const QRect expected = test::TurnedTextBox(tc.Rotation, content, s);
  EXPECT_EQ(InkOutside(page, all, {kWhite, kMagenta, kCellGray}), expected);
  // The turned text is the same three boxes: 7 px of ink, a 1 px gap.
  const QRect ink = InkOutside(page, all, {kWhite, kMagenta, kCellGray});
  EXPECT_EQ(test::InkCount(page, ink, {kCellGray}), 3 * 7 * 10);
}

INSTANTIATE_TEST_SUITE_P(Turns, TablePrintTurned, ::testing::ValuesIn(test::AllTurnCases), test::TurnCaseName);

// A cell whose lines run down does not size its row: it is laid out after the rows, its lines as long as its
// row is high; across pages every such cell is printed whole, once.
TEST(TablePrintTurnedLayout, ALineRunningDownIsAsLongAsItsRowIsHigh) {
  const struct {
    const char* Name;
    int Rows;              // of the table; the turned cell spans them all
    int PlainLines;        // in each unturned cell
    int TurnedBestHeight;  // pixels
    int Height;            // of the turned cell, as laid out
  } cases[] = {
      {"beside five lines", 1, 5, 0, 65},
      {"over two rows of three lines", 2, 3, 0, 78},
      {"with a wanted height", 1, 1, 100, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTurnReport r;
    TRVTableItemInfo* t = r.AddTable(c.Rows, 2);
    t->SetBorderWidth(0);
    t->SetCellBorderWidth(0);
    t->SetCellPadding(0);
    t->SetCellHSpacing(0);
    t->SetCellVSpacing(0);
    t->SetBorderVSpacing(0);
    t->SetBorderHSpacing(0);
    for (int row = 0; row < c.Rows; ++row) {
      TRVTableCellData* plain = t->Cells(row, 0);
      plain->Clear();
      for (int k = 0; k < c.PlainLines; ++k) plain->AddNL(QStringLiteral("line%1").arg(k), 0, 0);
    }
    if (c.Rows > 1) t->Rows().MergeCells(0, 1, 1, c.Rows, true);
    TRVTableCellData* down = t->Cells(0, 1);
    SetTurnText(down, "aaaa bbbb cccc dddd eeee ffff gggg hhhh");
    down->FRotation = rvrot90;
    down->SetBestWidth(120);
    down->SetBestHeight(c.TurnedBestHeight);
    ASSERT_EQ(r.Paginate(600, 400), 1);
    TRVTablePrintInfo* info = r.Info();
    TCellPtblRVData* doc = info->CellDoc(0, 1);
    ASSERT_TRUE(doc);
    int rows = 0;
    for (int h : info->Fmt.RowHeights) rows += h;
    EXPECT_EQ(rows, c.Height) << "the rows are as high as the unturned cells or the wanted height";
    EXPECT_EQ(doc->Height, c.Height);
    EXPECT_EQ(doc->TextWidth, c.Height) << "the turned cell's lines run along its height";
    // A line holds as many 8 px characters as the height takes, broken between words.
    const int perLine = c.Height >= 9 * 8 ? 2 : 1;
    const int lines = 8 / perLine;
    EXPECT_EQ(doc->DocumentHeight, lines * 13);
    const QImage page = r.DrawPage(1, 600, 400);
    const QRect cellBox(doc->GetPrintableAreaLeft(1), 0, 120, 400);
    const QRect ink = InkOutside(page, cellBox, {kWhite, kMagenta});
    EXPECT_EQ(ink.width(), lines * 13 - 3) << "the lines side by side, the last without its descent";
    EXPECT_EQ(ink.height(), perLine == 1 ? 4 * 8 - 1 : 9 * 8 - 1) << "the words down the cell";
  }
}

TEST(TablePrintTurnedLayout, EveryTurnedCellOfALongTableIsPrintedWholeOnce) {
  TTurnReport r;
  TRVTableItemInfo* t = r.AddTable(30, 2);
  for (int row = 0; row < 30; ++row) {
    SetTurnText(t->Cells(row, 0), QStringLiteral("r%1").arg(row));
    t->Cells(row, 0)->AddNL("second", 0, 0);
    TRVTableCellData* down = t->Cells(row, 1);
    down->Clear();
    down->AddNL(QStringLiteral("d%1").arg(row), 0, 0);
    down->AddNL(QStringLiteral("e%1").arg(row), 0, 0);
    down->FRotation = row % 2 ? rvrot270 : rvrot90;
    down->SetBestWidth(40);
  }
  const int pages = r.Paginate(400, 200);
  ASSERT_GE(pages, 3);
  std::map<QString, int> drawn;
  for (int p = 1; p <= pages; ++p) {
    r.Fake->TextCalls.clear();
    r.DrawPage(p, 400, 200);
    for (const auto& call : r.Fake->TextCalls) ++drawn[call.Text];
  }
  for (int row = 0; row < 30; ++row) {
    EXPECT_EQ(drawn[QStringLiteral("d%1").arg(row)], 1) << "row " << row;
    EXPECT_EQ(drawn[QStringLiteral("e%1").arg(row)], 1) << "row " << row;
  }
}

// Half a turn keeps the content's height counting: a tall upside-down cell is cut over pages like any other,
// each of its lines printed once, the first page's lines at the bottom of its piece of the cell.
TEST(TablePrintTurnedLayout, AnUpsideDownCellIsCutOverPagesLineByLine) {
  TTurnReport r;
  TRVTableItemInfo* t = r.AddTable(3, 2);
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < 2; ++c) SetTurnText(t->Cells(row, c), QStringLiteral("r%1c%2").arg(row).arg(c));
  TRVTableCellData* tall = t->Cells(1, 1);
  tall->Clear();
  for (int k = 0; k < 40; ++k) tall->AddNL(QStringLiteral("u_%1").arg(k), 0, 0);
  tall->FRotation = rvrot180;
  const int pages = r.Paginate(300, 200);
  ASSERT_GE(pages, 3);
  std::map<QString, std::vector<int>> drawn;
  for (int p = 1; p <= pages; ++p) {
    r.Fake->TextCalls.clear();
    const QImage page = r.DrawPage(p, 300, 200);
    for (const auto& call : r.Fake->TextCalls) drawn[call.Text].push_back(p);
  }
  for (int k = 0; k < 40; ++k) EXPECT_EQ(drawn[QStringLiteral("u_%1").arg(k)].size(), 1u) << "line " << k;
  EXPECT_LT(drawn["u_0"].front(), drawn["u_39"].front()) << "the cell runs on over the pages";
  // On the page the cell starts, its first line stands lowest: the ink of the column's last rows is there.
  const int first = drawn["u_0"].front();
  TCellPtblRVData* doc = r.Info()->CellDoc(1, 1);
  ASSERT_TRUE(doc);
  const QImage page = r.DrawPage(first, 300, 200);
  const QRect column(doc->GetPrintableAreaLeft(first), 0, doc->Width, 200);
  const QRect ink = InkOutside(page, column, {kWhite, kMagenta});
  ASSERT_FALSE(ink.isEmpty());
  // "u_0" is three characters (23 px of ink), "u_10" and later four: the lowest line must be the short one,
  // and with eleven lines or more on the page the highest a long one.
  int onFirst = 0;
  for (int k = 0; k < 40; ++k) onFirst += drawn[QStringLiteral("u_%1").arg(k)].front() == first ? 1 : 0;
  ASSERT_GE(onFirst, 11);
  const QRect lowest = InkOutside(page, QRect(column.left(), ink.bottom() - 9, column.width(), 10), {kWhite, kMagenta});
  EXPECT_EQ(lowest.width(), 23) << "u_0 stands lowest";
  EXPECT_EQ(lowest.right(), column.right()) << "mirrored: it ends at the right edge";
}

// An item inside a turned cell asks for what lies under it through the table: its bitmap holds the cell's
// unturned content, so each of its pixels shows the table or the cell at the place the turn takes it to.
struct TUnderCase {
  const char* Name;
  TRVDocRotation Rotation;
};

class TablePrintTurnedBackground : public ::testing::TestWithParam<TUnderCase> {};

TEST_P(TablePrintTurnedBackground, EachPixelShowsWhatLiesUnderItsTurnedPlace) {
  const TUnderCase& tc = GetParam();
  TTurnReport r;
  TRVTableItemInfo* t = r.AddTable(1, 1);
  t->SetColor(0x000000FF);  // red
  TRVTableCellData* cell = t->Cells(0, 0);
  cell->SetColor(0x00FF0000);  // blue
  cell->FRotation = tc.Rotation;
  // The table fills (0, 0, 100, 100) of the page; the cell (8, 8, 24, 64), its content (10, 10, 20, 60).
  const QRect cellRect(8, 8, 24, 64), content(10, 10, 20, 60);
  t->FPrintCell = cell;
  t->FPrintCellRect = cellRect;
  t->FPrintCellContent = content;
  t->FPrintCellShift = 0;
  // The item's bitmap, 20 x 10, stands at (50, 5) of the content's own unturned space.
  const QPoint at(50, 5);
  const QPoint origin = content.topLeft() + at;
  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    TCanvas canvas(&image);
    t->DrawBackgroundForPrinting(canvas, QRect(0, 0, 20, 10), QRect(-origin, QSize(100, 100)), rvcmColor, -1,
                                 r.StyleSheet->GraphicInterface(), false);
  }
  t->FPrintCell = nullptr;
  int red = 0, blue = 0;
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 20; ++i) {
      // The pixel's centre in the content's space, then on the page.
      const double x = at.x() + i + 0.5, y = at.y() + j + 0.5, w = content.width(), h = content.height();
      QPointF s(x, y);
      if (tc.Rotation == rvrot90) s = QPointF(w - y, x);
      if (tc.Rotation == rvrot180) s = QPointF(w - x, h - y);
      if (tc.Rotation == rvrot270) s = QPointF(y, h - x);
      s += content.topLeft();
      const bool inCell = QRectF(cellRect).contains(s);
      const QRgb want = inCell ? qRgb(0, 0, 255) : qRgb(255, 0, 0);
      EXPECT_EQ(image.pixel(i, j) & 0xFFFFFF, want & 0xFFFFFF) << "pixel " << i << ", " << j;
      ++(inCell ? blue : red);
    }
  if (tc.Rotation == rvrot90 || tc.Rotation == rvrot270) {
    EXPECT_GT(blue, 0);
    EXPECT_GT(red, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Turns, TablePrintTurnedBackground,
                         ::testing::Values(TUnderCase{"none", rvrotNone}, TUnderCase{"r90", rvrot90},
                                           TUnderCase{"r180", rvrot180}, TUnderCase{"r270", rvrot270}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

// The four turns side by side in a real font, as a person checks them.
TEST(TablePrintTurnedPictures, FourTurnsOfACell) {
  RVTableInitialize();
  QDir().mkpath(tavrino::test::OutputPath(QString()));
  test::TRealFontTableReport report(1, 4, QStringLiteral("单元格旋转 Turned cells"), 11);
  TRVReportHelper& helper = report.Helper;
  TRVTableItemInfo* t = report.Table;
  test::SetUpFourTurns(*t, 110);
  QImage page(420, 180, QImage::Format_RGB32);
  page.fill(Qt::white);
  TCanvas canvas(&page);
  helper.Init(&canvas, 420);
  int guard = 0;
  while (helper.FormatNextPage(180) && ++guard < 10) {
  }
  ASSERT_EQ(helper.PagesCount(), 1);
  helper.DrawPage(1, canvas, true, 180);
  page.save(tavrino::test::OutputPath(QStringLiteral("table_rotated_cells.png")));
  test::ExpectFourTurns(page);
}
