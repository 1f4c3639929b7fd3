/*
 * Restructures tables inside an editor and checks the result and the way back. The fixture's
 * Insert puts a table into the document, letting a callback shape it first; the test saves the
 * document as RVF bytes, runs an operation, lays the table out with Reformat and compares the
 * saved bytes again after undo and redo, often through ExpectOneStep. SpansHold checks the grid's
 * spans in between. Operations called on the table itself make their own undo group, while those
 * called on Rows() in an inserted table run inside InGroup. The editor, its document, the undo
 * lists and the count of beeps are shared fixture state, so a test that loops over cases clears
 * the document for each.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <array>
#include <random>

#include "../edit/rvedithost.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtableundo.h"
#include "rvtableedithost.h"
#include "rvtablehost.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace {

// ---- merging

TEST_F(RVTableEdit, MergesTheTopLeftBlockOfThreeByThreeWithoutAllowMergeRC) {
  TRVTableItemInfo* t = Insert(3, 3);
  const QByteArray before = ed.SaveRVF();
  const int groups = Groups();
  // The block covers no whole row and no whole column of the 3 x 3 table, so it may merge even
  // with the last argument false.
  ASSERT_TRUE(t->CanMergeCells(0, 0, 2, 2, false));
  t->MergeCells(0, 0, 2, 2, false);
  Reformat(t);
  EXPECT_EQ(t->GetCell(0, 0)->ColSpan(), 2);
  EXPECT_EQ(t->GetCell(0, 0)->RowSpan(), 2);
  // The absorbed items follow the main cell's own, taken row by row from left to right.
  EXPECT_EQ(CellText(*t, 0, 0), "0.0|0.1|1.0|1.1");
  EXPECT_TRUE(SpansHold(*t));
  EXPECT_EQ(Groups(), groups + 1);
  EXPECT_EQ(data.UndoList->CurrentUndoType(), rvutModifyItem);
  EXPECT_EQ(Beeps, 0);
  SavePicture("table_merged_2x2.png");
  ExpectOneStep(before, ed.SaveRVF());
}

TEST_F(RVTableEdit, WholeRowsMergeOnlyWithAllowMergeRC) {
  TRVTableItemInfo* t = Insert(2, 3);
  const QByteArray before = ed.SaveRVF();
  const int groups = Groups();
  // Column span 3 and row span 2 cover the entire table. With the last argument false the merge is
  // refused with a beep instead of an error, and the same call with true goes through below.
  t->MergeCells(0, 0, 3, 2, false);
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(Groups(), groups) << "a refused merge records nothing";
  EXPECT_EQ(ed.SaveRVF(), before);
  t->MergeCells(0, 0, 3, 2, true);
  Reformat(t);
  // Beeps counts over the whole test, so an unchanged 1 means the second call was accepted.
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(t->GetCell(0, 0)->ColSpan(), 3);
  EXPECT_EQ(t->GetCell(0, 0)->RowSpan(), 2);
  EXPECT_TRUE(SpansHold(*t));
  ExpectOneStep(before, ed.SaveRVF());
}

TEST_F(RVTableEdit, RefusesRectanglesThatCutAMergedCellOrLeaveTheTable) {
  TRVTableItemInfo* t = Insert(3, 3);
  t->MergeCells(0, 1, 1, 2, false);  // column 1, rows 0 and 1
  Reformat(t);
  const QByteArray merged = ed.SaveRVF();
  const int groups = Groups();
  t->MergeCells(0, 0, 2, 1, true);  // row 0, columns 0 and 1: cuts the merged cell
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(Groups(), groups);
  // Row 3 doesn't exist in a table of three rows. A rectangle outside the table raises an error,
  // while the one that cut a merged cell beeped; both leave the document and the undo list as they
  // were.
  EXPECT_EQ(ErrorOf([&] { t->MergeCells(3, 0, 3, 1, true); }), "Parameters for cell merging are not correct");
  EXPECT_EQ(Groups(), groups);
  EXPECT_EQ(ed.SaveRVF(), merged);
  EXPECT_TRUE(SpansHold(*t));
}

TEST_F(RVTableEdit, MergedItemsComeBackToTheirCellsOnUndo) {
  TRVTableItemInfo* t = Insert(1, 3, false, [](TRVTableItemInfo& table) {
    SetCellText(table.GetCell(0, 0), "a");
    // The middle cell holds two items and the last one just its empty line. Undo must therefore
    // cut the merged content after one item and after three, and give the last cell an empty line
    // again.
    table.GetCell(0, 1)->Clear();
    table.GetCell(0, 1)->AddNL("b", 0, 0);
    table.GetCell(0, 1)->AddNL("b2", 1, -1);
  });
  const QByteArray before = ed.SaveRVF();
  t->MergeCells(0, 0, 3, 1, true);
  Reformat(t);
  EXPECT_EQ(CellText(*t, 0, 0), "a|b|b2") << "the empty neighbour adds nothing";
  const QByteArray after = ed.SaveRVF();
  ed.Undo();
  EXPECT_EQ(CellText(*t, 0, 0), "a");
  EXPECT_EQ(CellText(*t, 0, 1), "b|b2");
  EXPECT_EQ(CellText(*t, 0, 2), "");
  EXPECT_EQ(ed.SaveRVF(), before);
  ed.Redo();
  EXPECT_EQ(ed.SaveRVF(), after);
}

// The names of a document's checkpoints along its chain, and the count it keeps.
QString Checkpoints(TCustomRVData* d) {
  QStringList names;
  // Chain and count are put into one string so that a broken link shows up against the kept count.
  // Two linked checkpoints read as "a0,b0 (2)".
  for (TRVCPInfo* cp = d->GetFirstCheckpoint(); cp; cp = d->GetNextCheckpoint(cp)) names << cp->Name;
  return names.join(',') + QStringLiteral(" (%1)").arg(d->CPCount);
}

// Checkpoints (RTF bookmarks read into cells) travel with their items into the merged cell and back on undo;
// each cell's chain holds only its own again.
TEST_F(RVTableEdit, MergedCheckpointsComeBackToTheirCellsOnUndo) {
  TRVTableItemInfo* t = Insert(1, 3, false, [](TRVTableItemInfo& table) {
    for (int c = 0; c < 3; ++c) {
      TRVTableCellData* cell = table.GetCell(0, c);
      cell->Clear();
      // With two checkpoints a cell there are links both within a cell and, once merged, between
      // cells, and undo has to cut exactly the latter.
      for (const char* name : {"a", "b"}) {
        cell->AddNamedCheckpointExTag(QStringLiteral("%1%2").arg(name).arg(c), false, TRVTag());
        cell->AddNL(QStringLiteral("%1%2").arg(name).arg(c), 0, 0);
      }
    }
  });
  const QByteArray before = ed.SaveRVF();
  t->MergeCells(0, 0, 3, 1, true);
  Reformat(t);
  EXPECT_EQ(Checkpoints(t->GetCell(0, 0)), "a0,b0,a1,b1,a2,b2 (6)");
  const QByteArray after = ed.SaveRVF();
  // The second round replays records that have already been undone and redone once, so a record
  // that lost something in its first replay fails here.
  for (int round = 0; round < 2; ++round) {
    ed.Undo();
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Checkpoints(t->GetCell(0, c)), QStringLiteral("a%1,b%1 (2)").arg(c)) << c;
    EXPECT_EQ(ed.SaveRVF(), before);
    ed.Redo();
    EXPECT_EQ(Checkpoints(t->GetCell(0, 0)), "a0,b0,a1,b1,a2,b2 (6)");
    EXPECT_EQ(ed.SaveRVF(), after);
  }
}

TEST_F(RVTableEdit, MergedBestWidthFollowsTheRowSum) {
  struct TRow {
    // Lengths add up, 100 + 50 = 150, but one percentage in the row sets the lengths aside: 100
    // and -20 give -20, which is 20%.
    int a, b, merged;
  } rows[] = {{100, 50, 150}, {100, -20, -20}};
  for (const TRow& row : rows) {
    data.Clear();
    TRVTableItemInfo* t = Insert(1, 2, true, [&](TRVTableItemInfo& table) {
      // The widths are written to the fields while the table is being set up, before the merge, so
      // undoing the merge must give back exactly these values.
      table.GetCell(0, 0)->FBestWidth = row.a;
      table.GetCell(0, 1)->FBestWidth = row.b;
    });
    t->MergeCells(0, 0, 2, 1, true);
    EXPECT_EQ(t->GetCell(0, 0)->BestWidth(), row.merged) << row.a << " + " << row.b;
    ed.Undo();
    EXPECT_EQ(t->GetCell(0, 0)->BestWidth(), row.a);
    EXPECT_EQ(t->GetCell(0, 1)->BestWidth(), row.b);
  }
}

TEST_F(RVTableEdit, MergeSelectedCellsNeedsACellSelection) {
  TRVTableItemInfo* t = Insert(2, 2);
  const QByteArray before = ed.SaveRVF();
  const int groups = Groups();
  // Without a cell selection the merge does nothing and records nothing.
  EXPECT_FALSE(t->CanMergeSelectedCells(true));
  t->MergeSelectedCells(true);
  EXPECT_EQ(ed.SaveRVF(), before);
  EXPECT_EQ(Groups(), groups);
  // The last two arguments are the extent beyond the first cell, not an end position or a count:
  // one row further and no column further selects (0,0) and (1,0).
  t->Select(0, 0, 1, 0);
  EXPECT_TRUE(t->CanMergeSelectedCells(true));
  t->MergeSelectedCells(true);
  EXPECT_EQ(t->GetCell(0, 0)->RowSpan(), 2);
}

// The numbers of the list markers and of the "Fig" sequence items of a document, in document order, down into
// its tables.
QStringList NumberList(TCustomRVData* d) {
  QStringList out;
  // A numbered line gives its marker's text and then its sequence number, as in "1.,s1". Tables
  // are entered at their place among the items, row by row, and their cells are read by the same
  // function, so tables within tables come out in document order too.
  for (int i = 0; i < d->ItemCount(); ++i) {
    if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(d->GetItem(i))) out << marker->DisplayString;
    if (auto* seq = dynamic_cast<TRVSeqItemInfo*>(d->GetItem(i))) out << QStringLiteral("s%1").arg(seq->Counter);
    if (auto* t = dynamic_cast<TRVTableItemInfo*>(d->GetItem(i)))
      for (int r = 0; r < t->RowCount(); ++r)
        for (int c = 0; c < t->ColCount(); ++c)
          if (t->GetCell(r, c)) out << NumberList(t->GetCell(r, c)->GetRVData());
  }
  return out;
}
// Goes through std::string so that a failed comparison prints the numbers as text.
std::string NumbersOf(TCustomRVData* d) { return NumberList(d).join(',').toStdString(); }

// A numbered paragraph ending in a sequence item, in place of the content of data.
void NumberedLine(TCustomRVData* data, const QString& text) {
  // The three items are appended to what is already there. Callers clear a new cell first, or its
  // initial empty line would stay in front.
  data->SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  data->AddNL(text, 0, -1);
  data->AddItem(QString(), std::make_unique<TRVSeqItemInfo>(data, QStringLiteral("Fig"), rvseqDecimal, 0, 0, false));
}

// Merging moves the absorbed cells' numbered items before the cells between the rectangle's rows, and undoing
// it moves them back: list and sequence numbers follow on every step, also inside a table in a moved cell.
TEST_F(RVTableEdit, MergedNumberedItemsAreNumberedInTheirNewPlaceAndBackOnUndo) {
  struct Case {
    const char* name;
    int rowSpan, colSpan;
    bool nested;  // cell (1,0) holds its line inside a 1 x 1 table
  } cases[] = {
      {"two rows of column 0", 2, 1, false},
      {"three rows of column 0", 3, 1, false},
      {"2 x 2", 2, 2, false},
      {"two rows of column 0, a table in the lower cell", 2, 1, true},
  };
  // Counted in document order, whatever the items' places.
  const std::string numbers = "1.,s1,2.,s2,3.,s3,4.,s4";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ed.Clear();
    data.Clear();
    // The list style has to exist before any marker refers to it, so this comes ahead of Insert.
    AddNumberedList(*ed.StyleSheet);
    TRVTableItemInfo* t = Insert(3, 3, true, [&](TRVTableItemInfo& table) {
      // In document order the lines p01, p10, p12 and p20 are numbered 1 to 4. Merging rows 0 and
      // 1 of column 0 moves p10 into (0,0), ahead of p01 in (0,1), so p10 becomes 1 and p01
      // becomes 2. In the 2 x 2 case p01 and p10 keep their order and no number changes.
      for (auto [r, col] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 2}, std::pair{2, 0}}) {
        TRVTableCellData* cell = table.GetCell(r, col);
        cell->Clear();
        if (!c.nested || r != 1 || col != 0) {
          NumberedLine(cell, QStringLiteral("p%1%2").arg(r).arg(col));
          continue;
        }
        // The inner table is created with the cell as its parent document and filled before the
        // cell takes it over, so its numbered item sits one level deeper than the cell being
        // moved.
        auto inner = std::make_unique<TRVTableItemInfo>(1, 1, cell);
        inner->GetCell(0, 0)->Clear();
        NumberedLine(inner->GetCell(0, 0), QStringLiteral("nested"));
        cell->AddItem(QString(), std::move(inner));
      }
    });
    ed.Format();
    ASSERT_EQ(NumbersOf(&data), numbers);
    const QByteArray before = ed.SaveRVF();
    // The last argument must be true because the three-row case covers all of column 0.
    t->MergeCells(0, 0, c.colSpan, c.rowSpan, true);
    Reformat(t);
    const QByteArray after = ed.SaveRVF();
    // The string is the same in every state, so it proves that the numbers run without gaps in
    // document order. That the right lines are back in the right cells is shown by the RVF
    // comparisons.
    EXPECT_EQ(NumbersOf(&data), numbers) << "merged";
    ed.Undo();
    EXPECT_EQ(ed.SaveRVF(), before);
    EXPECT_EQ(NumbersOf(&data), numbers) << "undone";
    ed.Redo();
    EXPECT_EQ(ed.SaveRVF(), after);
    EXPECT_EQ(NumbersOf(&data), numbers) << "redone";
  }
}

// Without undo history the cells that clearing or deleting frees take their numbered items out of the lists,
// and the items after them, in the table and after it, are numbered again; so when the whole table goes.
TEST_F(RVTableEdit, NumberedItemsFreedWithoutHistoryRenumberTheOnesAfterThem) {
  struct Case {
    const char* name;
    std::function<void(TEditor&, TRVTableItemInfo*)> op;
    int left;  // numbered lines left
  } cases[] = {
      {"row 1 deleted", [](TEditor&, TRVTableItemInfo* t) { t->DeleteRows(1, 1, false); }, 3},
      {"column 0 deleted", [](TEditor&, TRVTableItemInfo* t) { t->DeleteCols(0, 1, false); }, 4},
      {"row 1 cleared",
       [](TEditor& ed, TRVTableItemInfo* t) {
         // Row 1 with no further rows and two further columns, which is the whole row. Its cells
         // are emptied but the row itself stays.
         t->Select(1, 0, 0, 2);
         ed.DeleteSelection();
       },
       3},
      {"the table deleted",
       [](TEditor& ed, TRVTableItemInfo*) {
         // The selection runs from item 0, the text line before the table, to the end of item 1,
         // the table itself, so the key deletes the table as an item. Only the line after it keeps
         // a number.
         ed.Select(0, 1, 1, 1);
         QTest::keyClick(&ed, Qt::Key_Delete);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ed.Clear();
    data.Clear();
    // The editor is shared by all cases and the previous one left the limit at 0, so it is set
    // back before the next table is built.
    ed.SetUndoLimit(-1);
    AddNumberedList(*ed.StyleSheet);
    TRVTableItemInfo* t = Insert(3, 3, true, [](TRVTableItemInfo& table) {
      for (auto [r, col] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 2}, std::pair{2, 2}}) {
        table.GetCell(r, col)->Clear();
        NumberedLine(table.GetCell(r, col), QStringLiteral("p%1%2").arg(r).arg(col));
      }
    });
    NumberedLine(&data, QStringLiteral("after"));
    // With history off no record keeps the freed cells alive. Their markers and sequence items
    // must leave the lists at the moment the cells go, not when an undo record is dropped.
    ed.SetUndoLimit(0);
    ed.Format();
    ASSERT_EQ(NumbersOf(&data), "1.,s1,2.,s2,3.,s3,4.,s4,5.,s5");
    c.op(ed, t);
    ed.Format();
    QStringList numbers;
    // Three lines left, for example, must read "1.,s1,2.,s2,3.,s3", without a gap where lines were
    // lost.
    for (int i = 1; i <= c.left; ++i) numbers << QStringLiteral("%1.").arg(i) << QStringLiteral("s%1").arg(i);
    EXPECT_EQ(NumbersOf(&data), numbers.join(',').toStdString());
  }
}

// ---- shape

TEST_F(RVTableEdit, UnmergingKeepsFixedWidthsAboveZero) {
  TRVTableItemInfo* t = Insert(1, 3, true, [](TRVTableItemInfo& table) {
    // The merge runs on Rows() while the table is being set up, so the undo step checked later is
    // the unmerging alone.
    table.Rows().MergeCells(0, 0, 3, 1, false);
    table.GetCell(0, 0)->FBestWidth = 1;
  });
  const QByteArray before = ed.SaveRVF();
  t->UnmergeCells(0, 0, 3, 1, true, true);
  Reformat(t);
  // A width of 1 shared among three columns would round down to 0, which stands for no preferred
  // width. Each part gets at least 1, so a fixed width stays fixed even though the sum grows to 3.
  for (int c = 0; c < 3; ++c) {
    ASSERT_NE(t->GetCell(0, c), nullptr);
    EXPECT_EQ(t->GetCell(0, c)->BestWidth(), 1) << c;
  }
  EXPECT_TRUE(SpansHold(*t));
  ExpectOneStep(before, ed.SaveRVF());
}

TEST_F(RVTableEdit, SplittingCellsAddsOrReusesColumns) {
  TRVTableItemInfo* t = Insert(2, 2);
  const QByteArray before = ed.SaveRVF();
  // Only cell (0,0) is selected. It spans one column, so three parts need two more columns, 2 + 2
  // = 4, and in row 1 the cell below is widened over them to a span of 3.
  t->Select(0, 0, 0, 0);
  t->SplitSelectedCellsVertically(3);
  Reformat(t);
  EXPECT_EQ(t->ColCount(), 4);
  EXPECT_EQ(t->GetCell(1, 0)->ColSpan(), 3) << "the other row keeps one cell over the old and new columns";
  EXPECT_EQ(t->GetCell(0, 0)->ColSpan(), 1);
  EXPECT_NE(t->GetCell(0, 2), nullptr);
  EXPECT_TRUE(SpansHold(*t));
  SavePicture("table_split_vertically.png");
  ExpectOneStep(before, ed.SaveRVF());

  data.Clear();
  // Clearing the document removed the first table, so t has to be set to the new one.
  t = Insert(1, 4, true, [](TRVTableItemInfo& table) { table.Rows().MergeCells(0, 0, 4, 1, false); });
  const QByteArray wide = ed.SaveRVF();
  t->Select(0, 0, 0, 0);
  // The cell already covers four columns, enough for two parts of 4 / 2 = 2 columns each, so no
  // column is added.
  t->SplitSelectedCellsVertically(2);
  Reformat(t);
  EXPECT_EQ(t->ColCount(), 4);
  EXPECT_EQ(t->GetCell(0, 0)->ColSpan(), 2);
  EXPECT_EQ(t->GetCell(0, 2)->ColSpan(), 2);
  EXPECT_TRUE(SpansHold(*t));
  ExpectOneStep(wide, ed.SaveRVF());
}

TEST_F(RVTableEdit, SplittingHorizontallyAddsRows) {
  TRVTableItemInfo* t = Insert(2, 2);
  const QByteArray before = ed.SaveRVF();
  // Cell (0,1) is split into three, which adds two rows, 2 + 2 = 4. The neighbour (0,0) is
  // stretched over all three parts instead of being split too.
  t->Select(0, 1, 0, 0);
  t->SplitSelectedCellsHorizontally(3);
  Reformat(t);
  EXPECT_EQ(t->RowCount(), 4);
  EXPECT_EQ(t->GetCell(0, 0)->RowSpan(), 3);
  EXPECT_TRUE(SpansHold(*t));
  ExpectOneStep(before, ed.SaveRVF());
}

TEST_F(RVTableEdit, InsertedColumnWidensASpanningCell) {
  TRVTableItemInfo* t = Insert(2, 3, true, [](TRVTableItemInfo& table) { table.Rows().MergeCells(0, 0, 3, 1, false); });
  const QByteArray before = ed.SaveRVF();
  // Column 1 falls inside the cell that spans row 0, so that cell grows from 3 to 4 and the new
  // slot under it stays null. Only row 1 gets a new cell.
  InGroup([&] { t->Rows().InsertCols(1, 1, false, -1); });
  Reformat(t);
  EXPECT_EQ(t->ColCount(), 4);
  EXPECT_EQ(t->GetCell(0, 0)->ColSpan(), 4);
  EXPECT_EQ(t->GetCell(0, 1), nullptr);
  EXPECT_NE(t->GetCell(1, 1), nullptr);
  EXPECT_TRUE(SpansHold(*t));
  ExpectOneStep(before, ed.SaveRVF());
}

// A model column or row away from the insertion point whose cell spans a line that a widened cell crosses:
// the copies stop short of that line, so every slot stays covered once, for every insertion point and model,
// on the table and on the same table turned; undo and redo give each state back.
TEST_F(RVTableEdit, InsertedLinesCopyADistantModelWithoutCoveringASlotTwice) {
  struct Case {
    const char* name;
    int rows, cols;
    // (row, col, colSpan, rowSpan) merged before the table is inserted.
    std::vector<std::array<int, 4>> merges;
    bool insertCols;
  } cases[] = {
      // Cell (0, 2) spans both rows, cell (1, 0) both first columns.
      {"columns", 2, 3, {{0, 2, 1, 2}, {1, 0, 2, 1}}, true},
      {"rows of the turned table", 3, 2, {{0, 1, 1, 2}, {2, 0, 2, 1}}, false},
  };
  for (const Case& c : cases) {
    ed.Clear();
    data.Clear();
    TRVTableItemInfo* t = Insert(c.rows, c.cols, true, [&](TRVTableItemInfo& table) {
      for (const auto& m : c.merges) table.Rows().MergeCells(m[0], m[1], m[2], m[3], true);
    });
    ASSERT_TRUE(SpansHold(*t));
    // Both cases have three lines in the tested direction, which gives 2 counts x 4 insertion
    // points x 4 models = 32 rounds each. The index may equal the number of lines, which appends,
    // and -1 stands for no model.
    const int lines = c.insertCols ? c.cols : c.rows;
    for (int count : {1, 2})
      for (int index = 0; index <= lines; ++index)
        for (int copyIndex = -1; copyIndex < lines; ++copyIndex) {
          SCOPED_TRACE(QStringLiteral("%1: %2 at %3, model %4").arg(c.name).arg(count).arg(index).arg(copyIndex).toStdString());
          const QByteArray before = ed.SaveRVF();
          if (c.insertCols)
            t->InsertCols(index, count, copyIndex, false);
          else
            t->InsertRows(index, count, copyIndex, false);
          Reformat(t);
          ASSERT_EQ(c.insertCols ? t->ColCount() : t->RowCount(), lines + count);
          EXPECT_TRUE(SpansHold(*t));
          // This is the hard case. Inserting column 1 widens cell (1,0) across it, while the model
          // (0,2) spans both rows. A full copy at (0,1) would also cover (1,1), which the widened
          // cell already covers, so the copy must stop after row 0.
          if (index == 1 && copyIndex == 2 && count == 1)
            SavePicture(QStringLiteral("table_%1_inserted_from_a_distant_model.png")
                            .arg(c.insertCols ? QStringLiteral("column") : QStringLiteral("row")));
          const QByteArray after = ed.SaveRVF();
          ed.Undo();
          EXPECT_EQ(ed.SaveRVF(), before);
          EXPECT_TRUE(SpansHold(*t));
          ed.Redo();
          EXPECT_EQ(ed.SaveRVF(), after);
          EXPECT_TRUE(SpansHold(*t));
          // Takes the insertion back once more, because the next round has to start from the same
          // table. An ASSERT ends the test here, since later rounds would mean nothing on a
          // changed grid.
          ed.Undo();
          ASSERT_EQ(ed.SaveRVF(), before);
        }
  }
}

TEST_F(RVTableEdit, RowsInsertedWithCopyIndexAtIndexCopyTheRowThatWasThere) {
  TRVTableItemInfo* t = Insert(3, 2, true, [](TRVTableItemInfo& table) {
    table.Rows()[1]->FVAlign = rvcBottom;
    table.Rows()[1]->FKeepTogether = true;
    table.GetCell(1, 0)->FColor = clRed;
    table.GetCell(1, 1)->FBestHeight = 40;
    SetCellText(table.GetCell(1, 0), "styled", 2);
  });
  const QByteArray before = ed.SaveRVF();
  // Two rows are inserted at 1 with row 1 as the model. The model index counts in the grid as it
  // was before the insertion; the model itself moves down to row 3, so reading it by the old index
  // afterwards would hit one of the new rows.
  InGroup([&] { t->Rows().InsertRows(1, 2, false, 1); });
  Reformat(t);
  ASSERT_EQ(t->RowCount(), 5);
  for (int r : {1, 2}) {
    EXPECT_EQ(t->Rows()[r]->VAlign(), rvcBottom) << r;
    EXPECT_TRUE(t->Rows()[r]->KeepTogether()) << r;
    EXPECT_EQ(t->GetCell(r, 0)->Color(), clRed) << r;
    EXPECT_EQ(t->GetCell(r, 1)->BestHeight(), 40) << r;
    // Properties and the style of the text are copied, the text is not.
    EXPECT_EQ(CellText(*t, r, 0), "") << r;
    EXPECT_EQ(t->GetCell(r, 0)->GetItem(0)->StyleNo, 2) << "an empty line in the model's style";
  }
  EXPECT_EQ(CellText(*t, 3, 0), "styled");
  EXPECT_TRUE(SpansHold(*t));
  ExpectOneStep(before, ed.SaveRVF());
}

TEST_F(RVTableEdit, DeleteRowsChecksItsRangeBeforeRecording) {
  TRVTableItemInfo* t = Insert(4, 2);
  const QByteArray before = ed.SaveRVF();
  const int groups = Groups();
  InGroup([&] {
    // The count of 5 exceeds the table's four rows and raises an error. The check comes before
    // anything is recorded, so even the open group leaves no trace in the undo list.
    EXPECT_EQ(ErrorOf([&] { t->Rows().DeleteRows(0, 5, false); }), "Invalid row or column index");
  });
  EXPECT_EQ(Groups(), groups) << "nothing recorded";
  EXPECT_EQ(ed.SaveRVF(), before);
  // From row 1 only three rows follow, so the count of 4 is cut to 3 and row 0 remains.
  InGroup([&] { t->Rows().DeleteRows(1, 4, false); });
  Reformat(t);
  EXPECT_EQ(t->RowCount(), 1);
  EXPECT_EQ(CellText(*t, 0, 1), "0.1");
  ExpectOneStep(before, ed.SaveRVF());
}

TEST_F(RVTableEdit, DeletingTheTopOfASpanningCellLeavesItsLowerPart) {
  TRVTableItemInfo* t = Insert(4, 2, true, [](TRVTableItemInfo& table) {
    // The merged cell covers rows 1 to 3 of column 0 and lives in row 1, which is about to be
    // deleted.
    table.Rows().MergeCells(1, 0, 1, 3, false);
    table.GetCell(1, 0)->FColor = clBlue;
    table.GetCell(1, 0)->FVAlign = rvcBottom;
  });
  const QByteArray before = ed.SaveRVF();
  // Rows 1 and 2 go and old row 3 moves up to 1. Its slot in column 0 was null because the merged
  // cell covered it, so a new cell has to be put there, with a span of 3 - 2 = 1 and the look of
  // the one deleted.
  InGroup([&] { t->Rows().DeleteRows(1, 2, false); });
  Reformat(t);
  ASSERT_EQ(t->RowCount(), 2);
  ASSERT_NE(t->GetCell(1, 0), nullptr);
  EXPECT_EQ(t->GetCell(1, 0)->RowSpan(), 1);
  EXPECT_EQ(t->GetCell(1, 0)->Color(), clBlue);
  EXPECT_EQ(t->GetCell(1, 0)->VAlign(), rvcBottom);
  EXPECT_TRUE(SpansHold(*t));
  ExpectOneStep(before, ed.SaveRVF());
}

TEST_F(RVTableEdit, DeletedColumnsComeBackInTheirOrder) {
  TRVTableItemInfo* t = Insert(3, 4, true, [](TRVTableItemInfo& table) { table.Rows().MergeCells(1, 0, 3, 1, false); });
  const QByteArray before = ed.SaveRVF();
  // Two of the three columns under the merged cell go, so its span shrinks from 3 to 1, and old
  // column 3 becomes column 1. The other rows lose whole cells, which undo has to put back in
  // their old order.
  InGroup([&] { t->Rows().DeleteCols(1, 2, true); });
  Reformat(t);
  EXPECT_EQ(t->ColCount(), 2);
  EXPECT_EQ(CellText(*t, 0, 1), "0.3");
  EXPECT_EQ(t->GetCell(1, 0)->ColSpan(), 1);
  EXPECT_TRUE(SpansHold(*t));
  ExpectOneStep(before, ed.SaveRVF());
}

// 300 random restructurings keep the grid sound; undo and redo walk the whole way back and forth.
TEST_F(RVTableEdit, RandomRestructuringKeepsSpansAndUndoesExactly) {
  TRVTableItemInfo* t = Insert(6, 6);
  const QByteArray first = ed.SaveRVF();
  // A fixed seed makes a failing step come up again on the next run.
  std::mt19937 rng(20261213);
  // Gives a number from 0 to n - 1, and 0 when there is nothing to choose from.
  auto pick = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
  const int groups = Groups();
  for (int step = 0; step < 300; ++step) {
    const int rows = t->RowCount(), cols = t->ColCount();
    const int r = pick(rows), c = pick(cols);
    // Spans run from 1 to 3 but never past the edge: in the last column only 1 is possible. The
    // rectangle is thus always inside the table, though it may still cut a merged cell and be
    // refused.
    const int rs = 1 + pick(std::min(3, rows - r)), cs = 1 + pick(std::min(3, cols - c));
    // Once the table has more than 12 rows or columns the two insertion kinds, 5 and 6, drop out
    // of the choice, which holds its growth in check.
    const int kind = pick(rows > 12 || cols > 12 ? 5 : 7);
    switch (kind) {
      case 0:
        t->MergeCells(r, c, cs, rs, pick(2) != 0);
        break;
      case 1:
        t->UnmergeCells(r, c, cs, rs, pick(2) != 0, pick(2) != 0);
        break;
      case 2:
        if (rows > 1) InGroup([&] { t->Rows().DeleteRows(r, rs, pick(2) != 0); });
        break;
      case 3:
        if (cols > 1) InGroup([&] { t->Rows().DeleteCols(c, cs, pick(2) != 0); });
        break;
      case 4:
        // Select takes how far the selection reaches beyond its first cell, hence the spans less
        // one.
        t->Select(r, c, rs - 1, cs - 1);
        t->SplitSelectedCellsVertically(1 + pick(3));
        break;
      case 5:
        // The insertion point may be just after the last row, and the model runs from -1, no
        // model, to the last row.
        InGroup([&] { t->Rows().InsertRows(pick(rows + 1), 1 + pick(2), pick(2) != 0, pick(rows + 1) - 1); });
        break;
      default:
        InGroup([&] { t->Rows().InsertCols(pick(cols + 1), 1 + pick(2), pick(2) != 0, pick(cols + 1) - 1); });
        break;
    }
    // The split steps leave a selection behind, which must not carry over into the next step.
    t->Deselect();
    Reformat(t);
    ASSERT_TRUE(SpansHold(*t)) << "step " << step << " kind " << kind;
  }
  const QByteArray last = ed.SaveRVF();
  // Refused operations record nothing, so the groups are counted instead of assuming 300. The
  // lower bound makes sure that enough steps really changed the table.
  const int steps = Groups() - groups;
  ASSERT_GT(steps, 100);
  for (int i = 0; i < steps; ++i) {
    ed.Undo();
    ASSERT_TRUE(SpansHold(*t)) << "undo " << i;
  }
  EXPECT_EQ(ed.SaveRVF(), first);
  for (int i = 0; i < steps; ++i) ed.Redo();
  EXPECT_EQ(ed.SaveRVF(), last);
}

// Merging and unmerging rows and undoing and redoing it all measures again only the cells whose content
// moved, not every cell for each record's width check; each width kept is the cell's measured one, and the
// table stands as a layout of the whole would put it after every step.
TEST_F(RVTableEdit, RestructuringMeasuresOnlyTheCellsWhoseContentMoved) {
  TRVTableItemInfo* t = Insert(6, 6, true, [](TRVTableItemInfo& table) {
    // The lengths vary from cell to cell so that the widths do too: cell (0,0) gets one letter,
    // cell (1,2) gets (7 + 6) % 9 + 1 = 5. A width kept for the wrong cell would then be likely to
    // show.
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 6; ++c)
        SetCellText(table.GetCell(r, c), QString((r * 7 + c * 3) % 9 + 1, QChar('a' + c)) + QStringLiteral(" z"));
  });
  ed.Format();
  // Every width a cell keeps as current is what measuring it gives.
  const auto widthsHold = [t] {
    // A kept width counts as current only while the cell's stamp equals the table's. Cells with
    // another stamp are due to be measured again and are skipped, whatever their cache holds.
    for (int r = 0; r < t->RowCount(); ++r)
      for (int c = 0; c < t->ColCount(); ++c)
        if (TRVTableCellData* cell = t->GetCell(r, c); cell && cell->FMinWidthStamp == t->FMinWidthStamp)
          if (cell->FMinWidthCache != cell->GetMinWidth(nullptr, nullptr))
            return ::testing::AssertionFailure() << "cell " << r << "," << c << " keeps " << cell->FMinWidthCache;
    return ::testing::AssertionSuccess();
  };
  const auto layoutHolds = [this, t] {
    // The layout is written down before and after a full Reformat and the two texts must agree.
    // The check lays the table out itself, so each later step starts from a complete layout.
    const QString now = Layout(ed, *t) + QStringLiteral("\n") + TableLayout(*t, QString());
    Reformat(t);
    const QString full = Layout(ed, *t) + QStringLiteral("\n") + TableLayout(*t, QString());
    if (now == full) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << now.toStdString() << "\n----- a full layout:\n" << full.toStdString();
  };
  const QByteArray first = ed.SaveRVF();
  const int groups = Groups();
  // Three merges of two whole rows each, three unmerges and one merge inside row 1 make the 7
  // groups asserted below.
  for (int r = 0; r < 6; r += 2) t->MergeCells(r, 0, 6, 2, true);
  for (int r = 0; r < 6; r += 2) t->UnmergeCells(r, 0, 6, 1, true, true);
  t->MergeCells(1, 1, 3, 1, true);
  ed.Format();
  const QByteArray last = ed.SaveRVF();
  const int steps = Groups() - groups;
  ASSERT_EQ(steps, 7);
  // The records alone, the table not laid out after each step.
  data.UndoList->LockRFR();
  // Both lists are locked because undo replays from one and redo from the other; either could
  // otherwise bring in layouts that measure cells and blur the count.
  data.RedoList->LockRFR();
  // The cells measured while building and merging don't count, so the bound below is applied to
  // the difference from here.
  const int measured = t->CellsMeasured;
  for (int i = 0; i < steps; ++i) {
    ed.Undo();
    ASSERT_TRUE(widthsHold()) << "undo " << i;
  }
  EXPECT_EQ(ed.SaveRVF(), first);
  for (int i = 0; i < steps; ++i) {
    ed.Redo();
    ASSERT_TRUE(widthsHold()) << "redo " << i;
  }
  EXPECT_EQ(ed.SaveRVF(), last);
  // Each record checks the table's width before and after it: measuring every cell for each check would be
  // at least 2 x 14 x 36 cells; the cells are measured once, and those whose content moved again.
  EXPECT_LT(t->CellsMeasured - measured, 3 * 36);
  data.UndoList->UnlockRFR();
  data.RedoList->UnlockRFR();
  // No layout was made while the lists were locked, so the whole document is formatted once before
  // the second pass compares layouts step by step.
  ed.Format();
  for (int i = 0; i < steps; ++i) {
    ed.Undo();
    ASSERT_TRUE(layoutHolds()) << "undo " << i;
  }
  for (int i = 0; i < steps; ++i) {
    ed.Redo();
    ASSERT_TRUE(layoutHolds()) << "redo " << i;
  }
}

// ---- records

TEST_F(RVTableEdit, UndoneRowInsertionRedoesWithEmptyRowsRefilledByItsGroup) {
  TRVTableItemInfo* t = Insert(2, 2);
  // Index 2 is the end of the table, so the two rows are appended, modelled on row 0. Redo first
  // brings back empty rows and the rest of the group fills them, which is why the whole document
  // is compared and not just the row count.
  InGroup([&] { t->Rows().InsertRows(2, 2, false, 0); });
  Reformat(t);
  ASSERT_EQ(t->RowCount(), 4);
  const QByteArray after = ed.SaveRVF();
  ed.Undo();
  EXPECT_EQ(t->RowCount(), 2);
  ed.Redo();
  EXPECT_EQ(t->RowCount(), 4);
  EXPECT_EQ(ed.SaveRVF(), after);
}

TEST_F(RVTableEdit, ARecordReplayedOnAnotherItemRaisesUndoError) {
  TRVTableItemInfo* t = Insert(2, 2);
  InGroup([&] { t->Rows().DeleteRows(0, 1, false); });
  Reformat(t);
  // The deletion's record is the last but one in its group. This index depends on what the group
  // records, so the cast is checked before the record is changed.
  auto* record = dynamic_cast<TRVUndoModifyItemProps*>((*data.UndoList->Last())[data.UndoList->Last()->Count() - 2]);
  ASSERT_NE(record, nullptr);
  record->ItemNo = 0;  // the text line before the table
  const QByteArray before = ed.SaveRVF();
  // The record now points at an item that is not a table. Replay has to notice this before it
  // changes anything, and the group must stay in the list instead of being used up by the failed
  // attempt.
  EXPECT_EQ(ErrorOf([&] { data.UndoList->Undo(&data); }), "Undo error");
  EXPECT_EQ(ed.SaveRVF(), before);
  EXPECT_FALSE(data.UndoList->Empty()) << "the group stays";
}

}  // namespace
}  // namespace tavrino::rv::test
