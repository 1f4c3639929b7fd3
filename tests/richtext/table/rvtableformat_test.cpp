#include <gtest/gtest.h>

#include <numeric>

#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtableprint.h"
#include "rvtablehost.h"
#include "testsupport.h"

using namespace tavrino::rv;
using namespace tavrino::rv::test;

namespace {

// E + 2 p columns + the sum of the column widths: what the columns make.
int ColumnsWidth(const TRVTableItemInfo& t) {
  const auto& w = t.Fmt->ColWidths;
  return t.GetHorzExtra() + 2 * t.CellHPadding() * t.ColCount() + std::accumulate(w.begin(), w.end(), 0);
}

int DocWidth(TTableViewer& v) { return v.RVData->GetAreaWidth() - v.LeftMargin - v.RightMargin; }

TEST(TableFormat, AnAutomaticTableFillsTheDocumentAndSharesTheSpareEqually) {
  TTableViewer v;
  TRVTableItemInfo* t = v.AddTable(1, 3);
  for (int c = 0; c < 3; ++c) SetCellText(t->Cells(0, c), QStringLiteral("ab"));
  v.Format();
  const int doc = DocWidth(v);
  EXPECT_EQ(t->Fmt->FWidth, doc);
  EXPECT_EQ(ColumnsWidth(*t), doc);
  // E = 2 x 2 + 2 x 2 = 8, paddings 6, minimums 3 x 16: the spare splits by integer shares.
  const int spare = doc - 8 - 6 - 48;
  EXPECT_EQ(t->Fmt->ColWidths, (std::vector<int>{16 + spare / 3, 16 + (spare - spare / 3) / 2,
                                                 16 + spare - spare / 3 - (spare - spare / 3) / 2}));
  EXPECT_EQ(t->Fmt->ColStarts[0], 2 + 0 + 0) << "border spacing, then the first padding edge";
  EXPECT_EQ(t->Fmt->ColStarts[1], t->Fmt->ColStarts[0] + t->Fmt->ColWidths[0] + 2 + 2);
  EXPECT_EQ(t->Cells(0, 1)->Left(), t->Fmt->ColStarts[1]);
  EXPECT_EQ(t->Cells(0, 1)->Width(), t->Fmt->ColWidths[1] + 2);
  // One line of 13 px, paddings 1 + 1 and border spacings 2 + 2.
  EXPECT_EQ(t->Fmt->FHeight, 13 + 2 + 4);
  EXPECT_EQ(t->Cells(0, 0)->Top(), 2);
  EXPECT_EQ(t->Cells(0, 0)->Height(), 15);
}

TEST(TableFormat, APercentWidthIsTakenOfTheDocumentUnlessTheContentNeedsMore) {
  TTableViewer v;
  TRVTableItemInfo* t = v.AddTable(1, 1);
  t->SetBestWidth(-50);
  SetCellText(t->Cells(0, 0), QStringLiteral("ab"));
  v.Format();
  const int doc = DocWidth(v);
  EXPECT_EQ(t->Fmt->FWidth, doc / 2);
  // 50 characters of 8 px without paddings and spacings need 400 px.
  t->SetCellPadding(0);
  t->SetBorderHSpacing(0);
  SetCellText(t->Cells(0, 0), QString(50, QChar(u'x')));
  v.Format();
  EXPECT_EQ(t->Fmt->FWidth, 400);
}

// A percent column is as wide as asked, or as its content needs when that is more: the spare widens the free
// columns, whether the percent columns are all wide enough already or one of them still asks for more.
TEST(TableFormat, APercentColumnWiderThanAskedLeavesTheSpareToTheFreeColumns) {
  for (const bool anotherAsks : {false, true}) {
    SCOPED_TRACE(anotherAsks ? "another percent column asks for more" : "every percent column is wide enough");
    TTableViewer v;
    TRVTableItemInfo* t = v.AddTable(1, 3);
    // 5 % of the width is less than the 64 px of eight characters.
    t->Cells(0, 0)->SetBestWidth(-5);
    SetCellText(t->Cells(0, 0), QStringLiteral("abcdefgh"));
    t->Cells(0, 1)->SetBestWidth(anotherAsks ? -30 : 0);
    SetCellText(t->Cells(0, 1), QStringLiteral("ab"));
    SetCellText(t->Cells(0, 2), QStringLiteral("ab"));
    v.Format();
    const int doc = DocWidth(v);
    EXPECT_EQ(ColumnsWidth(*t), doc);
    EXPECT_EQ(t->Fmt->ColWidths[0], 64) << "no share of the spare";
    if (anotherAsks)
      EXPECT_GT(t->Fmt->ColWidths[1], 16) << "the asking column took its percentage";
    else
      EXPECT_LE(std::abs(t->Fmt->ColWidths[1] - t->Fmt->ColWidths[2]), 1) << "the free columns share the spare";
  }
}

TEST(TableFormat, ATableOfFixedColumnsIsAsWideAsItsColumnsWhateverTheDocument) {
  for (int width : {300, 900}) {
    TTableViewer v(width, 300);
    TRVTableItemInfo* t = v.AddTable(2, 3);
    const int best[] = {100, 150, 50};
    for (int c = 0; c < 3; ++c) t->Cells(1, c)->SetBestWidth(best[c]);
    SetCellText(t->Cells(0, 0), QStringLiteral("abc"));
    v.Format();
    EXPECT_EQ(t->Fmt->FWidth, 8 + 6 + 300) << width;
    EXPECT_EQ(t->Fmt->ColWidths, (std::vector<int>{100, 150, 50})) << width;
  }
}

TEST(TableFormat, AMergedCellWiderThanItsColumnsWidensTheFreeOnesFirst) {
  TTableViewer v(200, 300);
  TRVTableItemInfo* t = v.AddTable(2, 2);
  t->Cells(1, 0)->SetBestWidth(20);
  SetCellText(t->Cells(1, 1), QStringLiteral("a"));
  ASSERT_TRUE(t->Rows().MergeCells(0, 0, 2, 1, true));
  SetCellText(t->Cells(0, 0), QString(40, QChar(u'x')));  // 320 px, wider than the document
  v.Format();
  EXPECT_EQ(t->Fmt->FWidth, ColumnsWidth(*t));
  EXPECT_GE(t->Cells(0, 0)->Width() - 2, 320) << "the merged cell gets its content width";
  EXPECT_EQ(t->Fmt->ColWidths[0], 20) << "the fixed column keeps its width";
}

TEST(TableFormat, AMergedCellTallerThanItsRowsGrowsTheTableByTheExcess) {
  TTableViewer v;
  TRVTableItemInfo* t = v.AddTable(2, 2);
  for (int r = 0; r < 2; ++r) SetCellText(t->Cells(r, 1), QStringLiteral("a"));
  ASSERT_TRUE(t->Rows().MergeCells(0, 0, 1, 2, true));
  TRVTableCellData* merged = t->Cells(0, 0);
  SetCellText(merged, QStringLiteral("1"));
  v.Format();
  const int base = t->Fmt->FHeight;
  EXPECT_EQ(base, 2 * (2 * 1 + 2) + 2 + 2 * 13);
  for (int i = 2; i <= 5; ++i) merged->AddNL(QString::number(i), 0, 0);
  t->Changed();
  v.Format();
  // Five lines of 13 need 67 px with paddings; two rows give 15 + 15 + 2.
  EXPECT_EQ(t->Fmt->FHeight, base + 67 - 32);
  EXPECT_EQ(t->Fmt->RowHeights[0] + t->Fmt->RowHeights[1], 26 + 35);
  EXPECT_EQ(merged->Height(), 67);
}

TEST(TableFormat, RowsOfCellsWithABestHeightAreAtLeastThatHigh) {
  TTableViewer v;
  TRVTableItemInfo* t = v.AddTable(2, 1);
  t->Cells(0, 0)->SetBestHeight(40);
  v.Format();
  EXPECT_EQ(t->Fmt->RowHeights, (std::vector<int>{40, 13}));
}

TEST(TableFormat, TheSameWidthAgainFormatsNoCellUntilTheTableChanges) {
  TTableViewer v;
  TRVTableItemInfo* t = v.AddTable(2, 2);
  v.Format();
  const int formatted = t->CellsFormatted;
  EXPECT_EQ(formatted, 4);
  const std::vector<int> widths = t->Fmt->ColWidths;
  TRVDrawLineInfo dli;
  int hShift = 0, desc = 0;
  TCanvas& canvas = *v.Canvas();
  t->OnDocWidthChange(DocWidth(v), dli, false, canvas, v.RVData.get(), nullptr, hShift, desc, false, false, false);
  EXPECT_EQ(t->CellsFormatted, formatted);
  EXPECT_EQ(t->Fmt->ColWidths, widths);
  t->SetCellBorderWidth(1);  // a viewer's setter marks the table
  t->OnDocWidthChange(DocWidth(v), dli, false, canvas, v.RVData.get(), nullptr, hShift, desc, false, false, false);
  EXPECT_EQ(t->CellsFormatted, formatted + 4);
  EXPECT_FALSE(t->State() & rvtsModified);
}

// A cell is at least as wide as its widest word as it is drawn: in capitals for an all-caps style.
TEST(TableFormat, ACellIsAsWideAsItsWidestWordInCapitals) {
  TTableViewer v;
  v.Fake->CapitalWidth = 12;
  v.StyleSheet->TextStyles().Items(1)->StyleEx = {rvfsAllCaps};
  TRVTableItemInfo* t = v.AddTable(1, 2);
  SetCellText(t->GetCell(0, 0), QStringLiteral("abcd ab"), 0);
  SetCellText(t->GetCell(0, 1), QStringLiteral("abcd ab"), 1);
  v.Format();
  EXPECT_EQ(t->GetCell(0, 0)->GetMinWidth(nullptr, nullptr), 4 * 8);
  EXPECT_EQ(t->GetCell(0, 1)->GetMinWidth(nullptr, nullptr), 4 * 12);
}

// A cell's widest word is cut where a line can end, so a column squeezed to its minimum never splits a word
// the lines keep whole.
TEST(TableFormat, ACellsWidestWordEndsWhereALineCanEnd) {
  struct Case {
    QString text;
    int chars;
  };
  const Case cases[] = {
      {QStringLiteral("1/2 ab"), 3},
      {QStringLiteral("a)yz b"), 2},
      {QStringLiteral("\u263A\u263A\u263A a"), 3},
      {QStringLiteral("ab cd-efgh"), 4},
      {QStringLiteral("  abc   de "), 3},
  };
  for (const Case& c : cases) {
    TTableViewer v;
    TRVTableItemInfo* t = v.AddTable(1, 1);
    SetCellText(t->GetCell(0, 0), c.text);
    v.Format();
    EXPECT_EQ(t->GetCell(0, 0)->GetMinWidth(nullptr, nullptr), c.chars * 8) << c.text.toStdString();
  }
}

// Printed with no printed copies of its cells and never laid out on the screen, a row is as high as one
// line of its first cell's text with its paragraph's spacing.
TEST(TableFormat, AnUnlaidCellPrintsOneLineHighWithItsParagraphSpacing) {
  TTableViewer v;
  TRVTableItemInfo* t = v.AddTable(1, 2);
  SetCellText(t->Cells(0, 0), QStringLiteral("ab"));
  v.StyleSheet->ParaStyles().Items(0)->SetSpaceBefore(4);
  v.StyleSheet->ParaStyles().Items(0)->SetSpaceAfter(6);
  std::unique_ptr<TRVDrawLineInfo> printed = t->CreatePrintingDrawItem(v.RVData.get(), nullptr, nullptr);
  auto* info = dynamic_cast<TRVTablePrintInfo*>(printed.get());
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->Fmt.Rows, (std::vector<TCellPtblRVData*>{nullptr, nullptr})) << "no printed copies";
  int hShift = 0, desc = 0;
  t->OnDocWidthChange(300, *info, true, *v.Canvas(), v.RVData.get(), nullptr, hShift, desc, false, false, false);
  EXPECT_EQ(info->Fmt.RowHeights, (std::vector<int>{13 + 4 + 6}));
}

TEST(TableFormat, AnEmptyGridIsItsBordersAndSpacing) {
  TTableViewer v;
  TRVTableItemInfo* t = v.AddTable(1, 1);
  t->Rows().Reset(0, 0);
  t->SetBorderWidth(3);
  v.Format();
  EXPECT_EQ(t->Fmt->FWidth, 2 * (3 + 2));
  EXPECT_EQ(t->Fmt->FHeight, 2 * (3 + 2));
}

}  // namespace
