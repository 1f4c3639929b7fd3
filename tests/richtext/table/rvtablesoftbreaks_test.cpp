// Soft page breaks of tables: paginating again gives the same breaks (the cut cells' ones included), clearing the
// document's breaks clears its cells', and the painter marks a page that starts at a row at that row's top.
#include <gtest/gtest.h>

#include <QImage>
#include <map>
#include <tuple>

#include "platform/base/colors.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtableprint.h"
#include "rvtablehost.h"
#include "rvtableprinthost.h"

using namespace tavrino::rv;
namespace tv = tavrino;

namespace {

// A 30 x 2 table on pages of 300 px of the fake font: cell (10, 0) runs 30 lines "cut_<k>" over a page end, cell
// (20, 1) holds a nested table of 25 rows that runs over a page end itself, the other cells one line each.
struct TBrokenTable : test::TFakeTableReport {
  TBrokenTable() {
    Table = AddTable(30, 2);
    for (int r = 0; r < 30; ++r)
      for (int c = 0; c < 2; ++c) {
        TRVTableCellData* cell = Table->Cells(r, c);
        cell->Clear();
        const int lines = r == 10 && c == 0 ? 30 : 1;
        for (int k = 0; k < lines; ++k) cell->AddNL(QStringLiteral("r%1c%2_%3").arg(r).arg(c).arg(k), 0, 0);
      }
    TRVTableCellData* holder = Table->Cells(20, 1);
    holder->Clear();
    auto nested = std::make_unique<TRVTableItemInfo>(25, 1, holder);
    Nested = nested.get();
    for (int k = 0; k < 25; ++k) {
      Nested->Cells(k, 0)->Clear();
      Nested->Cells(k, 0)->AddNL(QStringLiteral("n%1").arg(k), 0, 0);
    }
    holder->AddItem(QString(), std::move(nested));
  }
  TCustomRVFormattedData& Source() { return *Helper.DaruZade().RVData; }
  // Paginates and hands the breaks to the shown document, as a print preview does.
  void AssignBreaks() {
    const int pages = Paginate(600, 300);
    ASSERT_GE(pages, 3);
    Source().AssignSoftPageBreaks(Main(), pages);
  }
  // Every break list of the document and of its tables' cells, nested ones included, by where it lies.
  using TBreaks = std::map<std::tuple<int, int, int>, std::vector<std::tuple<int, int, int>>>;
  TBreaks AllBreaks() {
    TBreaks all;
    auto take = [&](TCustomRVFormattedData* data, std::tuple<int, int, int> where) {
      if (TRVSoftPageBreakList* list = data->GetSoftBreakList())
        for (const TRVSoftPageBreakInfo& b : *list) all[where].emplace_back(b.ItemNo, b.Offset, b.ExtraData);
    };
    take(&Source(), {-1, -1, -1});
    for (int r = 0; r < 30; ++r)
      for (int c = 0; c < 2; ++c) take(Table->Cells(r, c), {0, r, c});
    for (int k = 0; k < 25; ++k) take(Nested->Cells(k, 0), {1, k, 0});
    return all;
  }
  size_t CellBreakCount() {
    size_t n = 0;
    for (const auto& [where, breaks] : AllBreaks())
      if (std::get<0>(where) >= 0) n += breaks.size();
    return n;
  }

  TRVTableItemInfo* Table = nullptr;
  TRVTableItemInfo* Nested = nullptr;
};

TEST(TableSoftPageBreaks, PaginatingAgainGivesTheSameBreaksInsideTheCells) {
  TBrokenTable t;
  t.AssignBreaks();
  const TBrokenTable::TBreaks once = t.AllBreaks();
  ASSERT_TRUE(once.count({0, 10, 0})) << "the cut cell learns where its next page starts";
  ASSERT_TRUE(once.count({0, 20, 1})) << "so does the cell whose nested table runs over a page end";
  const size_t cellBreaks = t.CellBreakCount();
  ASSERT_GE(cellBreaks, 2u);
  for (int pass = 2; pass <= 3; ++pass) {
    t.AssignBreaks();
    EXPECT_EQ(t.AllBreaks(), once) << "pass " << pass;
    EXPECT_EQ(t.CellBreakCount(), cellBreaks) << "pass " << pass;
  }
}

TEST(TableSoftPageBreaks, ClearingTheDocumentsBreaksClearsItsCells) {
  TBrokenTable t;
  t.AssignBreaks();
  ASSERT_GT(t.CellBreakCount(), 0u);
  EXPECT_TRUE(t.Source().ClearSoftPageBreaks());
  EXPECT_EQ(t.Source().GetSoftBreakList(), nullptr);
  EXPECT_EQ(t.CellBreakCount(), 0u) << "no cell keeps a break, nested ones included";
  // While the document keeps its breaks, so do its cells.
  t.AssignBreaks();
  t.Source().State |= rvstPreserveSoftPageBreaks;
  EXPECT_FALSE(t.Source().ClearSoftPageBreaks());
  EXPECT_GT(t.CellBreakCount(), 0u);
  t.Source().State &= ~TRVStates(rvstPreserveSoftPageBreaks);
}

// A page starting inside a table names a row; the offset of the break is that row's top in the table, or the
// table's bottom past its rows.
TEST(TableSoftPageBreaks, TheOffsetOfABreakAtARowIsTheRowsTop) {
  test::TTableViewer v(300, 200);
  TRVTableItemInfo* t = v.AddTable(4, 2);
  t->SetCellPadding(2);
  t->SetCellVSpacing(3);
  test::SetCellText(t->Cells(1, 0), "two");
  t->Cells(1, 0)->AddNL("lines", 0, 0);
  v.Format();
  const auto& fmt = *t->Fmt;
  ASSERT_EQ(fmt.RowStarts.size(), 4u);
  const struct {
    int Data, DY;
  } cases[] = {{0, fmt.RowStarts[0]}, {1, fmt.RowStarts[1]}, {2, fmt.RowStarts[2]}, {3, fmt.RowStarts[3]},
               {4, fmt.FHeight},      {99, fmt.FHeight},     {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(t->GetSoftPageBreakDY(c.Data), c.DY) << "data " << c.Data;
  EXPECT_LT(fmt.RowStarts[1], fmt.RowStarts[2]);
  EXPECT_EQ(fmt.RowStarts[2] - fmt.RowStarts[1], t->Cells(2, 0)->Top() - t->Cells(1, 0)->Top());
}

// The painter draws a break naming a row at that row's top, not as many pixels below the table's top.
TEST(TableSoftPageBreaks, TheBreakAtARowIsPaintedAtTheRowsTop) {
  test::TTableViewer v(300, 200);
  v.Color = tv::clWhite;
  v.Options |= rvoShowPageBreaks;
  v.Options &= ~TRVOptions(rvoShowGridLines);
  v.StyleSheet->SoftPageBreakColor = tv::clRed;
  v.RVData->AddNL("above", 0, 0);
  TRVTableItemInfo* t = v.AddTable(4, 1);
  t->SetBorderWidth(0);
  t->SetCellBorderWidth(0);
  t->SetColor(tv::clNone);
  v.Format();
  int tableTop = -1;
  for (int n = 0; n < v.RVData->DrawItems->Count(); ++n)
    if ((*v.RVData->DrawItems)[n]->ItemNo == 1) tableTop = (*v.RVData->DrawItems)[n]->Top;
  ASSERT_GT(tableTop, 0);
  struct TSource : TRVSoftPageBreakSource {
    int ExtraData = 0;
    bool IsComplexSoftPageBreak(int) override { return false; }
    void AssignComplexSoftPageBreakToItem(int, TCustomRVData*) override {}
    void GetFirstItemOnPageEx(int, int& itemNo, int& offs, int& extraData) override {
      itemNo = 1;
      offs = 0;
      extraData = ExtraData;
    }
  };
  for (int row = 1; row <= 3; ++row) {
    TSource source;
    source.ExtraData = row;
    v.RVData->AssignSoftPageBreaks(source, 2);
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    v.RVData->PaintTo(canvas, QRect(), false, false, false, false, true, 0, 0, 0, v.ItemCount() - 1);
    int lineY = -1;
    for (int y = 0; y < 200 && lineY < 0; ++y)
      if ((image.pixel(20, y) & 0xFFFFFF) == (tv::ToQRgb(tv::clRed) & 0xFFFFFF)) lineY = y;
    EXPECT_EQ(lineY, tableTop + t->Fmt->RowStarts[size_t(row)] - 1) << "row " << row;
  }
}

}  // namespace
