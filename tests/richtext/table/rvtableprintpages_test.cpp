// Pages of positions inside a printed table's cells and the soft page breaks a printed table hands back to its
// cells, checked against the pages the texts are really drawn on.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvfakegraphic.h"
#include "richtext/document/rvstartup.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtableprint.h"
#include "richtext/table/rvtablestartup.h"
#include "rvtableprinthost.h"

using namespace tavrino::rv;

namespace {

// A 40 x 2 table with two heading rows on pages of 400 px of the fake font (lines 13 px): every cell holds
// "r<row>c<col>", cell (20, 0) 22 lines "cut_<k>" that run over a page end, cell (30, 1) 70 lines "long_<k>"
// over two page ends at least, and cell (25, 1) a nested table of 30 rows "n<k>" over a page end itself. Every line is an item of its own.
struct TPagedTable : test::TFakeTableReport {
  TPagedTable() {
    auto owned = std::make_unique<TRVTableItemInfo>(40, 2, &Data());
    Table = owned.get();
    Data().AddNL("before", 0, 0);
    Data().AddItem(QString(), std::move(owned));
    for (int r = 0; r < 40; ++r)
      for (int c = 0; c < 2; ++c) SetLines(r, c, QStringLiteral("r%1c%2").arg(r).arg(c), 1);
    SetLines(20, 0, "cut", 22);
    SetLines(30, 1, "long", 70);
    // Cell (25, 1) holds a table of 30 rows "n<k>" that runs over a page end itself.
    TRVTableCellData* holder = Table->Cells(25, 1);
    holder->Clear();
    auto nested = std::make_unique<TRVTableItemInfo>(30, 1, holder);
    Nested = nested.get();
    for (int k = 0; k < 30; ++k) {
      Nested->Cells(k, 0)->Clear();
      Nested->Cells(k, 0)->AddNL(QStringLiteral("n%1").arg(k), 0, 0);
    }
    holder->AddItem(QString(), std::move(nested));
    Table->SetHeadingRowCount(2);
    Pages = Paginate(600, 400);
    // Where every text is drawn.
    for (int p = 1; p <= Pages; ++p) {
      Fake->TextCalls.clear();
      DrawPage(p, 600, 400);
      for (const auto& call : Fake->TextCalls) DrawnOn[call.Text].push_back(p);
    }
  }
  void SetLines(int row, int col, const QString& text, int lines) {
    TRVTableCellData* cell = Table->Cells(row, col);
    cell->Clear();
    for (int k = 0; k < lines; ++k) cell->AddNL(lines == 1 ? text : QStringLiteral("%1_%2").arg(text).arg(k), 0, 0);
  }

  TRVTableItemInfo* Table = nullptr;
  TRVTableItemInfo* Nested = nullptr;
  int Pages = 0;
  std::map<QString, std::vector<int>> DrawnOn;
};

TEST(TablePrintPages, APositionInACellIsOnThePageItsTextIsDrawnOn) {
  TPagedTable t;
  ASSERT_GE(t.Pages, 3);
  const TRVTablePrintPart* second = t.Info()->RealPart(1);
  ASSERT_TRUE(second->FTableTopCutLine) << "row 20 runs over the first page end";
  ASSERT_EQ((*second->FTableTopCutLine)[0], 2);
  ASSERT_EQ((*second->FTableTopCutLine)[1], 0) << "its neighbour ends on the first page";
  struct TCase {
    int Row, Col, ItemNo;
    QString Text;
  };
  std::vector<TCase> cases = {
      {2, 0, 0, "r2c0"},      {2, 1, 0, "r2c1"},      {19, 1, 0, "r19c1"},   {20, 1, 0, "r20c1"},
      {21, 0, 0, "r21c0"},    {29, 0, 0, "r29c0"},    {30, 0, 0, "r30c0"},   {31, 0, 0, "r31c0"},
      {39, 1, 0, "r39c1"},    {20, 0, 0, "cut_0"},    {20, 0, 21, "cut_21"}, {30, 1, 0, "long_0"},
      {30, 1, 20, "long_20"}, {30, 1, 69, "long_69"},
  };
  // Every line of the cut cells.
  for (int k = 1; k < 21; ++k) cases.push_back({20, 0, k, QStringLiteral("cut_%1").arg(k)});
  for (int k = 1; k < 69; ++k) cases.push_back({30, 1, k, QStringLiteral("long_%1").arg(k)});
  std::set<int> nestedPages;
  for (int k = 0; k < 30; ++k) {
    const QString text = QStringLiteral("n%1").arg(k);
    ASSERT_EQ(t.DrawnOn[text].size(), 1u) << text.toStdString();
    EXPECT_EQ(t.Helper.GetPageNo(t.Nested->Cells(k, 0), 0, 1), t.DrawnOn[text].front()) << text.toStdString();
    nestedPages.insert(t.DrawnOn[text].front());
  }
  EXPECT_GE(nestedPages.size(), 2u) << "the nested table runs over a page end";
  for (const TCase& c : cases) {
    const auto& pages = t.DrawnOn[c.Text];
    ASSERT_EQ(pages.size(), 1u) << c.Text.toStdString() << " is drawn once";
    EXPECT_EQ(t.Helper.GetPageNo(t.Table->Cells(c.Row, c.Col), c.ItemNo, 1), pages.front()) << c.Text.toStdString();
  }
  // The heading rows, drawn on every page, belong to the first; a document elsewhere has no page here.
  EXPECT_EQ(t.Helper.GetPageNo(t.Table->Cells(0, 1), 0, 1), 1);
  EXPECT_EQ(t.Info()->GetPartNo(&t.Data(), 0, 0), -1);
}

// Pages that begin inside a cut cell are complex: the cut cells learn where their next page starts. Pages that
// begin at a row boundary name the row.
TEST(TablePrintPages, SoftPageBreaksInsideTheTableGoToTheCutCells) {
  TPagedTable t;
  TRVTablePrintInfo* info = t.Info();
  std::vector<bool> complex;
  for (int p = 2; p <= t.Pages; ++p) {
    const TRVTablePrintPart* part = info->RealPart(p - 1);
    ASSERT_TRUE(part) << "page " << p << " holds a part of the table";
    const bool cut = part->FTableTopCutLine &&
                     std::any_of(part->FTableTopCutLine->begin(), part->FTableTopCutLine->end(),
                                 [](int v) { return v > 1; });
    EXPECT_EQ(t.Main().IsComplexSoftPageBreak(p), cut) << "page " << p;
    complex.push_back(cut);
    if (!cut) {
      int itemNo = 0, offs = 0, extra = 0;
      t.Main().GetFirstItemOnPageEx(p, itemNo, offs, extra);
      EXPECT_EQ(itemNo, 1) << "page " << p << " starts in the table";
      EXPECT_EQ(extra, part->FRowIndices.front()) << "page " << p << " names its first row";
    }
  }
  EXPECT_TRUE(complex[0]) << "page 2 begins inside cell (20, 0)";

  TCustomRVFormattedData* source = t.Helper.DaruZade().RVData.get();
  ASSERT_TRUE(source);
  source->AssignSoftPageBreaks(t.Main(), t.Pages);
  // The main document keeps the simple breaks; each cut cell one break per page it runs onto, at the first
  // of its lines drawn there.
  size_t simple = 0;
  for (bool c : complex) simple += c ? 0 : 1;
  ASSERT_TRUE(source->GetSoftBreakList());
  EXPECT_EQ(source->GetSoftBreakList()->size(), simple);
  std::map<std::pair<int, int>, std::vector<int>> breaks;  // cell -> first items of its breaks
  for (int r = 0; r < 40; ++r)
    for (int c = 0; c < 2; ++c)
      if (TRVSoftPageBreakList* list = t.Table->Cells(r, c)->GetSoftBreakList())
        for (const TRVSoftPageBreakInfo& b : *list) breaks[{r, c}].push_back(b.ItemNo);
  auto firstLineOn = [&](const QString& stem, int lines, int page) {
    for (int k = 0; k < lines; ++k)
      if (t.DrawnOn[QStringLiteral("%1_%2").arg(stem).arg(k)].front() == page) return k;
    return -1;
  };
  const int cutPage = t.DrawnOn["cut_21"].front();
  EXPECT_EQ(breaks[std::make_pair(20, 0)], std::vector<int>{firstLineOn("cut", 22, cutPage)});
  std::vector<int> longBreaks;
  for (int p = t.DrawnOn["long_0"].front() + 1; p <= t.DrawnOn["long_69"].front(); ++p)
    longBreaks.push_back(firstLineOn("long", 70, p));
  EXPECT_GE(longBreaks.size(), 2u) << "the long cell runs onto two more pages at least";
  EXPECT_EQ(breaks[std::make_pair(30, 1)], longBreaks);
  EXPECT_EQ(breaks.count(std::make_pair(20, 1)) ? breaks[std::make_pair(20, 1)].size() : 0u, 0u);
  // The cell holding the nested table: at each page the nested table runs onto, a break at the table naming
  // the first nested row drawn there.
  std::vector<std::pair<int, int>> nestedBreaks, expectedNested;
  if (TRVSoftPageBreakList* list = t.Table->Cells(25, 1)->GetSoftBreakList())
    for (const TRVSoftPageBreakInfo& b : *list) nestedBreaks.emplace_back(b.ItemNo, b.ExtraData);
  for (int p = t.DrawnOn["n0"].front() + 1; p <= t.DrawnOn["n29"].front(); ++p)
    for (int k = 0; k < 30; ++k)
      if (t.DrawnOn[QStringLiteral("n%1").arg(k)].front() == p) {
        expectedNested.emplace_back(0, k);
        break;
      }
  EXPECT_FALSE(expectedNested.empty());
  EXPECT_EQ(nestedBreaks, expectedNested);
}

// A printed range that starts at a table of 12 rows cut over pages 1 to 4 starts on page 1, where the table's
// first rows are; the place after the table is on page 4. Pages 2 to 4 go on with the table and hold only what
// comes after it: the line after the table, on page 4, is not printed.
TEST(TablePrintPages, APrintedRangeStartingAtACutTableStartsOnItsFirstPage) {
  test::TFakeTableReport t;
  t.Data().AddNL("before", 0, 0);
  TRVTableItemInfo* table = t.AddTable(12, 1);
  for (int r = 0; r < 12; ++r) {
    table->Cells(r, 0)->Clear();
    table->Cells(r, 0)->AddNL(QStringLiteral("r%1").arg(r), 0, 0);
  }
  t.Data().AddNL("after", 0, 0);
  ASSERT_EQ(t.Paginate(200, 85), 4) << "rows of 17 px: 3 under the first line, then 4 a page";
  std::map<QString, std::vector<int>> drawnOn;
  auto draw = [&] {
    drawnOn.clear();
    for (int p = 1; p <= 4; ++p) {
      t.Fake->TextCalls.clear();
      t.DrawPage(p, 200, 85);
      for (const auto& call : t.Fake->TextCalls) drawnOn[call.Text].push_back(p);
    }
  };
  draw();
  ASSERT_EQ(drawnOn["r0"], std::vector<int>{1});
  ASSERT_EQ(drawnOn["r11"], std::vector<int>{4});
  ASSERT_EQ(drawnOn["after"], std::vector<int>{4});
  EXPECT_EQ(t.Helper.GetPageNo(&t.Data(), 1, 0), 1) << "before the table";
  EXPECT_EQ(t.Helper.GetPageNo(&t.Data(), 1, 1), 4) << "after the table";
  t.Helper.MinPrintedItemNo = 1;
  t.Helper.MaxPrintedItemNo = 1;
  EXPECT_EQ(std::make_pair(t.Helper.FirstPageNo(), t.Helper.LastPageNo()), std::make_pair(1, 4));
  draw();
  for (int r = 0; r < 12; ++r) {
    const QString text = QStringLiteral("r%1").arg(r);
    EXPECT_EQ(drawnOn[text].size(), 1u) << text.toStdString() << " is printed once";
  }
  EXPECT_EQ(drawnOn.count("before"), 0u);
  EXPECT_EQ(drawnOn.count("after"), 0u);
  EXPECT_EQ(drawnOn["r0"], std::vector<int>{1}) << "the table's first page is printed";
}

}  // namespace
