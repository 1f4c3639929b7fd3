/*
 * Builds small tables over a TTableViewer's document, changes cells, rows or table properties
 * directly, and compares what the getters answer; no editor and no undo take part. The grid tests
 * rest on one model: a merged cell sits in its top left slot with its spans, the other slots it
 * covers hold null, and GetMainCell leads from a covered slot back to that cell. The item tests
 * follow a table into and out of a document, where its state flags change and the list markers in
 * its cells join or leave the document's marker list. Tables stay either on the stack or in a
 * unique_ptr until AddItem takes them over, after which a raw pointer is used to look at them.
 */
#include "richtext/table/rvtablegrid.h"

#include <gtest/gtest.h>

#include <functional>

#include "richtext/document/rvmarker.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "rvtablehost.h"
#include "testsupport.h"

using namespace tavrino::rv;
using namespace tavrino::rv::test;
using tavrino::clNone;

namespace {

TEST(TableGrid, ANewCellIsOneEmptyLineWithDefaultsAndHoldsDataOnlyOnceTyped) {
  TTableViewer v;
  v.StyleSheet->TextStyles().Add();  // style 2
  TRVTableItemInfo table(1, 1, v.RVData.get());
  TRVTableCellData* cell = table.Cells(0, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->ColSpan(), 1);
  EXPECT_EQ(cell->RowSpan(), 1);
  EXPECT_TRUE(cell->VisibleBorders().IsAllEqual(true));
  EXPECT_EQ(cell->VAlign(), rvcVDefault);
  EXPECT_EQ(cell->Color(), clNone);
  EXPECT_EQ(cell->FBorderColor, clNone);
  EXPECT_EQ(cell->FBorderLightColor, clNone);
  ASSERT_EQ(cell->ItemCount(), 1);
  EXPECT_EQ(cell->GetItem(0)->StyleNo, 0);
  EXPECT_EQ(cell->GetItem(0)->ParaNo, 0);
  EXPECT_TRUE(cell->GetItemText(0).isEmpty());
  EXPECT_FALSE(cell->HasData(true));
  EXPECT_EQ(cell->GetTable(), &table);

  SetCellText(cell, QStringLiteral("x"));
  EXPECT_TRUE(cell->HasData(true));
  EXPECT_TRUE(cell->HasData(false));

  // The argument of HasData decides whether formatting alone counts. The line is empty again but
  // now has style 2 instead of 0, so true still reports data while false looks for content and
  // finds none.
  SetCellText(cell, QString(), 2);
  EXPECT_TRUE(cell->HasData(true)) << "an empty line of another style is kept";
  EXPECT_FALSE(cell->HasData(false));
}

TEST(TableGrid, TheMainCellOfAPositionIsTheMergedCellCoveringIt) {
  TTableViewer v;
  TRVTableItemInfo table(3, 3, v.RVData.get());
  // The arguments are row, column, column span and row span, so this merges rows 0 and 1 of
  // columns 0 and 1. Slot (1,1) becomes null and is answered by the cell at (0,0), while (1,2)
  // lies outside the block and answers for itself.
  ASSERT_TRUE(table.Rows().MergeCells(0, 0, 2, 2, true));
  int r = -1, c = -1;
  EXPECT_EQ(table.Rows().GetMainCell(1, 1, r, c), table.Cells(0, 0));
  EXPECT_EQ(r, 0);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(table.Rows().GetMainCell(1, 2, r, c), table.Cells(1, 2));
  EXPECT_EQ(r, 1);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(table.Cells(1, 1), nullptr);
  EXPECT_EQ(table.Cells(0, 0)->ColSpan(), 2);
  EXPECT_EQ(table.Cells(0, 0)->RowSpan(), 2);
  // Positions outside the grid, and a grid a failed read left without a covering cell, answer none.
  EXPECT_EQ(table.Rows().GetMainCell(3, 0, r, c), nullptr);
  // A failed lookup also resets the coordinates, so a caller can't go on with those of an earlier
  // hit.
  EXPECT_EQ(r, -1);
  EXPECT_EQ(table.Rows().GetMainCell(0, -1, r, c), nullptr);
}

TEST(TableGrid, ABrokenGridAnswersNoMainCell) {
  TTableViewer v;
  TRVTableItemInfo table(2, 2, v.RVData.get());
  // With column 1 emptied, the cells left at (0,0) and (1,0) span one column each and don't reach
  // slot (1,1), so no cell covers it.
  table.Rows()[0]->SetItem(1, nullptr);
  table.Rows()[1]->SetItem(1, nullptr);
  // Starting from 0, a valid index, proves that the -1 below was written by the call.
  int r = 0, c = 0;
  EXPECT_EQ(table.Rows().GetMainCell(1, 1, r, c), nullptr);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(c, -1);
}

// A walk along a row answers as GetMainCell does slot by slot, merged and broken grids included.
TEST(TableGrid, ARowWalkFindsTheMainCellsGetMainCellFinds) {
  struct Grid {
    const char* Name;
    std::function<void(TRVTableRows&)> Shape;
  };
  const Grid grids[] = {
      {"plain", [](TRVTableRows&) {}},
      {"merged",
       [](TRVTableRows& rows) {
         // The four areas share no slot of the 4 x 6 grid: rows 0-1 of columns 0-1, rows 1-3 of
         // columns 3-5, row 3 of columns 0-1, and row 0 of columns 2-5. A row thus meets cells
         // that start in it and cells that reach down from above.
         ASSERT_TRUE(rows.MergeCells(0, 0, 2, 2, true));
         ASSERT_TRUE(rows.MergeCells(1, 3, 3, 3, true));
         ASSERT_TRUE(rows.MergeCells(3, 0, 2, 1, true));
         ASSERT_TRUE(rows.MergeCells(0, 2, 4, 1, true));
       }},
      {"one wide cell above others",
       [](TRVTableRows& rows) {
         // Rows 0 and 1 become a single cell over all six columns, and row 2 keeps one plain cell
         // followed by a cell five columns wide.
         ASSERT_TRUE(rows.MergeCells(0, 0, 6, 2, true));
         ASSERT_TRUE(rows.MergeCells(2, 1, 5, 1, true));
       }},
      {"broken",
       [](TRVTableRows& rows) {
         // The merged cell over rows 0-1 of columns 1-3 is taken away right after the merge, which
         // leaves its six slots without a cover. The cell then put at (1,2) stands alone among
         // them, and the two other removals make single holes in rows 2 and 3.
         ASSERT_TRUE(rows.MergeCells(0, 1, 3, 2, true));
         rows[0]->SetItem(1, nullptr);
         rows[2]->SetItem(0, nullptr);
         rows[3]->SetItem(4, nullptr);
         rows[1]->SetItem(2, std::make_unique<TRVTableCellData>(rows[1]));
       }},
  };
  for (const Grid& g : grids) {
    TTableViewer v;
    TRVTableItemInfo table(4, 6, v.RVData.get());
    g.Shape(table.Rows());
    const TRVTableRows& rows = table.Rows();
    // Rows -1 and Count() lie just outside the grid, where both ways must answer null.
    for (int r = -1; r <= rows.Count(); ++r) {
      // One walk object serves the whole column sequence of its row, so whatever it keeps between
      // calls to Get is tested too, also when the column goes backwards.
      TRVRowMainCells walk(rows, r);
      // Every column once, then a column again, one to the left, and ones outside the grid.
      std::vector<int> cols{-1};
      for (int c = 0; c < 6; ++c) cols.push_back(c);
      cols.insert(cols.end(), {5, 2, 3, 6, 0});
      for (int c : cols) {
        // The start values differ between the two calls and lie outside the six columns, so
        // coordinates left unwritten by either call, or by both, fail the comparison.
        int er = 7, ec = 7, wr = 8, wc = 8;
        TRVTableCellData* expected = rows.GetMainCell(r, c, er, ec);
        EXPECT_EQ(walk.Get(c, wr, wc), expected) << g.Name << " " << r << "," << c;
        EXPECT_EQ(wr, er) << g.Name << " " << r << "," << c;
        EXPECT_EQ(wc, ec) << g.Name << " " << r << "," << c;
      }
    }
  }
}

TEST(TableGrid, VerticalAlignmentComesFromTheCellThenTheRowThenMiddle) {
  TTableViewer v;
  TRVTableItemInfo table(1, 1, v.RVData.get());
  TRVTableCellData* cell = table.Cells(0, 0);
  EXPECT_EQ(cell->GetRealVAlign(), rvcTop) << "rows default to top";
  // The cell is still at rvcVDefault, so with the row set to the same value neither of them
  // decides and middle is what remains.
  table.Rows()[0]->FVAlign = rvcVDefault;
  EXPECT_EQ(cell->GetRealVAlign(), rvcMiddle);
  table.Rows()[0]->FVAlign = rvcBottom;
  EXPECT_EQ(cell->GetRealVAlign(), rvcBottom);
  cell->SetVAlign(rvcTop);
  EXPECT_EQ(cell->GetRealVAlign(), rvcTop);
}

TEST(TableGrid, MiddleAlignedContentIsOffsetByHalfTheFreeHeight) {
  TTableViewer v;
  TRVTableItemInfo table(1, 1, v.RVData.get());
  // Without padding the free height is simply the box height less the document height of 20.
  table.SetCellPadding(0);
  TRVTableCellData* cell = table.Cells(0, 0);
  cell->SetVAlign(rvcMiddle);
  cell->DocumentHeight = 20;
  const struct {
    int boxHeight, offset;
  } cases[] = {{27, 3}, {13, -3}, {20, 0}};
  // The half is cut towards zero on both sides: 27 - 20 = 7 gives 3, and 13 - 20 = -7 gives -3,
  // not -4. Content taller than its box therefore starts above it.
  for (const auto& c : cases) {
    cell->FHeight = c.boxHeight;
    EXPECT_EQ(cell->GetExtraVOffs(), c.offset) << c.boxHeight;
  }
  cell->SetVAlign(rvcBottom);
  cell->FHeight = 27;
  // Bottom alignment takes the whole free height, 27 - 20 = 7.
  EXPECT_EQ(cell->GetExtraVOffs(), 7);
  cell->FRotation = rvrot90;
  EXPECT_EQ(cell->GetExtraVOffs(), 0) << "rotated content is placed by its transform";
}

TEST(TableGrid, ARowWhoseCellsAllSpanSeveralRowsIsTenHigh) {
  TTableViewer v;
  TRVTableItemInfo table(2, 2, v.RVData.get());
  // Each column becomes one cell with a row span of 2. Row 0 then holds only cells that span
  // further down and row 1 only null slots, so no cell can give either row a height of its own.
  ASSERT_TRUE(table.Rows().MergeCells(0, 0, 1, 2, true));
  ASSERT_TRUE(table.Rows().MergeCells(0, 1, 1, 2, true));
  EXPECT_EQ(table.Rows()[0]->GetHeight(), 10);
  EXPECT_EQ(table.Rows()[1]->GetHeight(), 10);
}

TEST(TableGrid, MergedBestWidthsAreLengthsOrPercentagesNeverBoth) {
  TTableViewer v;
  TRVTableItemInfo table(2, 2, v.RVData.get());
  // Positive widths are lengths, negative ones percentages and 0 is no preference. a and b fill
  // row 0, c and d row 1.
  auto set = [&](int a, int b, int c, int d) {
    table.Cells(0, 0)->SetBestWidth(a);
    table.Cells(0, 1)->SetBestWidth(b);
    table.Cells(1, 0)->SetBestWidth(c);
    table.Cells(1, 1)->SetBestWidth(d);
  };
  set(100, -30, 0, 0);
  // A row that mixes both kinds counts only its percentages, so the 100 is dropped.
  EXPECT_EQ(table.Rows().CalcMergedBestWidth(0, 0, 1, 2), -30);
  set(120, 80, 150, 0);
  // Lengths are added along each row and the widest row wins: 120 + 80 = 200 against 150.
  EXPECT_EQ(table.Rows().CalcMergedBestWidth(0, 0, 2, 2), 200);
  set(-20, 0, -40, 0);
  // Among percentages the larger share wins, 40% over 20%, although -40 is the smaller number.
  EXPECT_EQ(table.Rows().CalcMergedBestWidth(0, 0, 2, 2), -40);
  set(-20, 0, 300, 0);
  EXPECT_EQ(table.Rows().CalcMergedBestWidth(0, 0, 2, 2), -20) << "a percentage wins over a length";
  set(0, -25, 0, 0);
  // 25% of the given width of 600 is 150.
  EXPECT_EQ(table.Rows().GetPercentColWidth(1, 600), 150);
  EXPECT_TRUE(table.Rows().IsPercentCol(1));
  EXPECT_FALSE(table.Rows().IsPercentCol(0));
}

TEST(TableGrid, ACellsFlagsAreItsRowsAndCannotBeWritten) {
  TTableViewer v;
  TRVTableItemInfo table(1, 1, v.RVData.get());
  TRVTableCellData* cell = table.Cells(0, 0);
  EXPECT_EQ(cell->GetFlags(), TRVFlags(rvflTrim | rvflMouseXYAlwaysCorrect | rvflCanUseCustomPPI));
  // The error is caught by hand because its text is compared, not just its type.
  try {
    cell->SetFlags(0);
    FAIL() << "no error";
  } catch (const EDaruZadeError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("This method is not supported for TRVItemFormattedData"));
  }
}

TEST(TableItem, DefaultsOfANewTable) {
  TTableViewer v;
  // The table is made by style number, as any item kind is, so its registration with the item
  // factory is tested along with its defaults.
  std::unique_ptr<TCustomRVItemInfo> made = CreateItemByStyleNo(v.RVData.get(), rvsTable);
  auto* table = dynamic_cast<TRVTableItemInfo*>(made.get());
  ASSERT_NE(table, nullptr) << "the table is registered for its style number";
  EXPECT_EQ(table->RowCount(), 1);
  EXPECT_EQ(table->ColCount(), 1);
  EXPECT_EQ(table->StyleNo, rvsTable);
  EXPECT_EQ(table->Options(), TRVTableOptions(rvtoEditing | rvtoRowSizing | rvtoColSizing | rvtoRowSelect | rvtoColSelect));
  EXPECT_EQ(table->PrintOptions(), TRVTablePrintOptions(rvtoHalftoneBorders | rvtoRowsSplit));
  EXPECT_EQ(table->BestWidth(), 0);
  EXPECT_EQ(table->Color(), tavrino::clWindow);
  EXPECT_EQ(table->BackgroundImage(), nullptr);
  EXPECT_EQ(table->BackgroundStyle(), rvbsColor);
  EXPECT_EQ(table->TextRowSeparator(), QStringLiteral("\r\n"));
  EXPECT_EQ(table->BorderColor(), tavrino::clWindowText);
  EXPECT_EQ(table->BorderLightColor(), tavrino::clBtnHighlight);
  EXPECT_EQ(table->BorderStyle(), rvtbRaised);
  EXPECT_EQ(table->CellBorderStyle(), rvtbLowered);
  EXPECT_EQ(table->BorderVSpacing(), 2);
  EXPECT_EQ(table->CellHSpacing(), 2);
  EXPECT_EQ(table->CellPadding(), 1);
  EXPECT_TRUE(table->VisibleBorders().IsAllEqual(true));
  // This flag stands until the table enters a document, when rvtsInserted takes its place.
  EXPECT_TRUE(table->State() & rvtsJustCreated);
  int row = 0, col = 0, ro = 0, co = 0;
  EXPECT_FALSE(table->GetSelectionBounds(row, col, ro, co));
  EXPECT_EQ(row, -1);
  EXPECT_EQ(table->FocusedCellRow, -1);
  EXPECT_EQ(table->ChosenCellCol, -1);
  EXPECT_TRUE(table->GetBoolValue(rvbpFullWidth));
  EXPECT_TRUE(table->GetBoolValue(rvbpHasSubRVData));
  EXPECT_FALSE(table->GetBoolValue(rvbpDocXInRun));
  EXPECT_FALSE(table->GetBoolValueEx(rvbpPrintToBMP, v.StyleSheet.get()));
}

TEST(TableItem, CellPaddingReadsTheMeanRoundedHalfToEven) {
  TRVTableItemInfo table(nullptr);
  const struct {
    int h, v, mean;
  } cases[] = {{2, 3, 2}, {3, 4, 4}, {5, 5, 5}};
  // The mean of 2 and 3 is 2.5 and reads as 2, that of 3 and 4 is 3.5 and reads as 4: a half goes
  // to the even neighbour, not always up.
  for (const auto& c : cases) {
    table.SetCellHPadding(c.h);
    table.SetCellVPadding(c.v);
    EXPECT_EQ(table.CellPadding(), c.mean) << c.h << " " << c.v;
  }
  table.SetCellPadding(4);
  EXPECT_EQ(table.CellHPadding(), 4);
  EXPECT_EQ(table.CellVPadding(), 4);
  // Equal paddings are stored as the one common value, so the horizontal one is not stored
  // separately.
  EXPECT_TRUE(table.StoreCellPadding());
  EXPECT_FALSE(table.StoreCellHPadding());
}

TEST(TableItem, InsertingFillsEmptyCellsAndInsertedRegistersCellItemsOnce) {
  TTableViewer v;
  TRVListInfo* list = v.StyleSheet->ListStyles().Add();
  TRVListLevel* level = list->Levels.Add();
  level->ListType = rvlstDecimal;
  level->FormatString = QStringLiteral("%0:s.");
  auto owned = std::make_unique<TRVTableItemInfo>(1, 3, v.RVData.get());
  TRVTableItemInfo* table = owned.get();
  for (int c = 0; c < 2; ++c) {
    TRVTableCellData* cell = table->Cells(0, c);
    cell->Clear();
    cell->SetListMarkerInfo(-1, 0, 0, 1, 0, false);
    cell->AddNL(QStringLiteral("item"), 0, -1);
  }
  // This cell has no items at all, not even the empty line a new cell starts with.
  table->Cells(0, 2)->Clear();
  // The document takes ownership here; the raw pointer taken before the move is the way to the
  // table from now on.
  v.RVData->AddItem(QString(), std::move(owned));
  EXPECT_FALSE(table->State() & rvtsJustCreated);
  EXPECT_TRUE(table->State() & rvtsInserted);
  EXPECT_EQ(table->Cells(0, 2)->ItemCount(), 1) << "a cell without items gets one empty line";
  auto* first = dynamic_cast<TRVMarkerItemInfo*>(table->Cells(0, 0)->GetItem(0));
  auto* second = dynamic_cast<TRVMarkerItemInfo*>(table->Cells(0, 1)->GetItem(0));
  ASSERT_TRUE(first && second);
  // The markers of both cells belong to one list, so numbering runs on from cell to cell instead
  // of starting again at 1 in each.
  EXPECT_EQ(first->Counter, 1);
  EXPECT_EQ(second->Counter, 2);
  ASSERT_NE(v.RVData->GetMarkers(false), nullptr);
  EXPECT_EQ(v.RVData->GetMarkers(false)->Count(), 2);
  table->Inserted(v.RVData.get(), 0);
  EXPECT_EQ(v.RVData->GetMarkers(false)->Count(), 2) << "a second Inserted registers nothing again";
  EXPECT_EQ(second->Counter, 2);
}

TEST(TableItem, CellPositionsCompareRowFirstAndRefuseOtherKinds) {
  TRVTableStoreSubRVData a(1, 2), b(1, 5), c(3, 0);
  // a and b share row 1, so columns 2 and 5 decide. c comes after a by its row, 3 against 1,
  // although its column is smaller.
  EXPECT_LT(a.Compare(b), 0);
  EXPECT_GT(c.Compare(a), 0);
  EXPECT_EQ(a.Compare(*a.Duplicate()), 0);
  TRVStoreSubRVData other;
  EXPECT_THROW(a.Compare(other), EDaruZadeError);
}

TEST(TableItem, EffectiveColoursFallBackFromCellToTableToDocument) {
  TTableViewer v;
  v.Color = tavrino::clYellow;
  TRVTableItemInfo* table = v.AddTable(1, 1);
  TRVTableCellData* cell = table->Cells(0, 0);
  // The cell has no colour of its own yet, so the table's default clWindow shows through.
  EXPECT_EQ(table->GetCellColor(cell), tavrino::clWindow);
  EXPECT_FALSE(table->CellHasNoColor(cell));
  table->SetColor(clNone);
  EXPECT_EQ(table->GetCellColor(cell), v.RVData->GetColor());
  // The table reports its own missing colour here; the fallback to the document happens in
  // GetCellColor.
  EXPECT_EQ(table->GetTableColor(false), clNone);
  EXPECT_TRUE(table->CellHasNoColor(cell));
  cell->SetColor(tavrino::clRed);
  EXPECT_EQ(table->GetCellColor(cell), tavrino::clRed);
  EXPECT_FALSE(table->CellHasNoColor(cell));
  EXPECT_TRUE(table->State() & rvtsModified) << "a setter in a viewer marks the table for formatting";
}

TEST(TableItem, BackgroundStyleWithoutPictureFreesTheHolder) {
  TTableViewer v;
  TRVTableItemInfo* table = v.AddTable(1, 1);
  TRVTableCellData* cell = table->Cells(0, 0);
  cell->SetBackgroundStyle(rvbsTiled);
  EXPECT_EQ(cell->BackgroundStyle(), rvbsTiled);
  cell->SetBackgroundStyle(rvbsColor);
  // BackgroundStyle answers rvbsColor even when there is no holder, so FBackground must be checked
  // for null before it is used directly.
  EXPECT_EQ(cell->FBackground, nullptr);
  EXPECT_EQ(cell->BackgroundStyle(), rvbsColor);
}

}  // namespace

namespace {

TEST(TableItem, DeletingATableTakesItsCellsListMarkersOutOfTheDocumentsList) {
  TTableViewer v;
  TRVListInfo* list = v.StyleSheet->ListStyles().Add();
  list->Levels.Add()->ListType = rvlstDecimal;
  // This marker stands outside the table, so the document's list has one entry that must outlive
  // the deletion.
  v.RVData->SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  v.RVData->AddNL(QStringLiteral("outside"), 0, -1);
  auto owned = std::make_unique<TRVTableItemInfo>(1, 1, v.RVData.get());
  TRVTableCellData* cell = owned->Cells(0, 0);
  cell->Clear();
  cell->SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  cell->AddNL(QStringLiteral("inside"), 0, -1);
  v.RVData->AddItem(QString(), std::move(owned));
  ASSERT_EQ(v.RVData->GetMarkers(false)->Count(), 2);
  // The table was added last, so the last item is the one deleted. Its cell's marker must leave
  // the list with it, which brings the count from 2 down to 1.
  v.RVData->DeleteItems(v.RVData->ItemCount() - 1, 1);
  ASSERT_NE(v.RVData->GetMarkers(false), nullptr);
  EXPECT_EQ(v.RVData->GetMarkers(false)->Count(), 1);
}

}  // namespace
