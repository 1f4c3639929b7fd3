/*
 * Checks how a table gains and loses rows and columns, how a cell selection follows the keys,
 * where cell navigation ends and how styles reach selected cells. Editor tests build a table, save
 * the document with SaveRVF, run an operation and compare texts or attributes; many then pass the
 * earlier and later bytes to ExpectOneStep. The first save must follow the set-up, or the set-up's
 * changes would be counted with the operation. Where nothing may happen, the bytes and the Groups
 * count must stay the same. Viewer tests use TTableViewer, whose table does not grow.
 */
#include <gtest/gtest.h>

#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

using RVTableRowCol = RVTableEdit;

// The cell texts row by row, "|" between cells and "/" between rows; "-" for a covered slot.
QString Grid(const TRVTableItemInfo& t) {
  // An empty cell adds no characters, so only the separators show it: a row reading "||0.0|0.1"
  // has two empty cells before its texts. A slot for which GetCell returns null is covered by a
  // merged cell and gives "-".
  QString s;
  for (int r = 0; r < t.RowCount(); ++r) {
    if (r) s += "/";
    for (int c = 0; c < t.ColCount(); ++c) {
      if (c) s += "|";
      s += t.GetCell(r, c) ? CellText(t, r, c) : QStringLiteral("-");
    }
  }
  return s;
}

TEST_F(RVTableRowCol, InsertColsCopiesTheModelColumnAndSelectsTheNewOnes) {
  TRVTableItemInfo* t = Insert(2, 2);
  t->SetCellColor(0x00FF00, 0, 0);
  t->SetCellBestWidth(40, 1, 0);
  Reformat(t);
  const QByteArray before = ed.SaveRVF();
  const int groups = Groups();
  // Inserts two columns at index 0 with column 0 as the model and selects them. The new cells take
  // the model's colour and best width but not its text, so the expected grid starts its rows with
  // empty cells.
  t->InsertCols(0, 2, 0, true);
  int top = 0, left = 0, cs = 0, rs = 0;
  EXPECT_TRUE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs)) << "before formatting";
  ReformatItem(t);
  EXPECT_EQ(Grid(*t), "||0.0|0.1/||1.0|1.1");
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(t->GetCell(0, c)->Color(), 0x00FF00) << c;
    EXPECT_EQ(t->GetCell(1, c)->BestWidth(), 40) << c;
  }
  ASSERT_TRUE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  // The normalized bounds hold spans, not offsets: both rows and the two new columns give 2 and 2
  // from (0, 0).
  EXPECT_EQ(std::vector<int>({top, left, rs, cs}), std::vector<int>({0, 0, 2, 2}));
  EXPECT_EQ(Groups(), groups + 1);
  ExpectOneStep(before, ed.SaveRVF());
}

TEST_F(RVTableRowCol, InsertRowsAppendsEmptyRowsWithoutAModel) {
  TRVTableItemInfo* t = Insert(2, 2);
  // An index equal to the row count is valid and appends; -1 means that no row serves as a model.
  // The new row of two empty cells reads as a lone "|".
  t->InsertRows(2, 1, -1, false);
  EXPECT_EQ(Grid(*t), "0.0|0.1/1.0|1.1/|");
  EXPECT_FALSE(t->State() & rvtsSelExists);
  EXPECT_TRUE(SpansHold(*t));
}

TEST_F(RVTableRowCol, InsertRowsBelowASelectionEndingInATallCellGoesUnderIt) {
  TRVTableItemInfo* t = Insert(3, 2);
  t->MergeCells(0, 0, 1, 2, false);
  t->Select(0, 0, 0, 0);
  const QByteArray before = ed.SaveRVF();
  // The selection names row 0 alone, but its cell spans rows 0 and 1. The new row must therefore
  // go in at index 2; at index 1 it would cut through the merged cell.
  t->InsertRowsBelow(1);
  Reformat(t);
  // The first "|" lies inside the merged cell, which now holds the texts of both its old cells,
  // "0.0" and "1.0". The table still has two columns, and its third row is the new empty one.
  EXPECT_EQ(Grid(*t), "0.0|1.0|0.1/-|1.1/|/2.0|2.1");
  EXPECT_TRUE(SpansHold(*t));
  ExpectOneStep(before, ed.SaveRVF());
}

TEST_F(RVTableRowCol, RelativeCommandsWithoutASelectionOnlyBeep) {
  TRVTableItemInfo* t = Insert(2, 2);
  const QByteArray before = ed.SaveRVF();
  const int groups = Groups();
  const std::vector<std::function<void()>> commands = {
      [t] { t->InsertRowsAbove(1); }, [t] { t->InsertRowsBelow(1); }, [t] { t->InsertColsLeft(1); },
      [t] { t->InsertColsRight(1); }, [t] { t->DeleteSelectedRows(); }, [t] { t->DeleteSelectedCols(); }};
  for (const auto& command : commands) command();
  EXPECT_EQ(Beeps, 6);
  EXPECT_EQ(Groups(), groups);
  EXPECT_EQ(ed.SaveRVF(), before);
}

TEST_F(RVTableRowCol, BadIndicesAndCountsRaiseBeforeAnyChange) {
  TRVTableItemInfo* t = Insert(3, 2);
  const QByteArray before = ed.SaveRVF();
  const int groups = Groups();
  // The table has rows 0 to 2 and columns 0 to 1, so the cases sit just past the limits: inserting
  // at 3 would append while 4 fails, and model -1 means none while -2 fails. Deleting four rows
  // from row 0 is refused, unlike a too large count from a later row.
  const struct {
    const char* name;
    std::function<void()> op;
  } cases[] = {
      {"rows count -1", [t] { t->InsertRows(1, -1, 0, false); }},
      {"cols count -1", [t] { t->InsertCols(1, -1, 0, false); }},
      {"rows count 0", [t] { t->InsertRows(1, 0, 0, false); }},
      {"rows past the end", [t] { t->InsertRows(4, 1, -1, false); }},
      {"model row past the end", [t] { t->InsertRows(0, 1, 3, false); }},
      {"cols model -2", [t] { t->InsertCols(0, 1, -2, false); }},
      {"delete from 0 more than all", [t] { t->DeleteRows(0, 4, false); }},
      {"delete count 0", [t] { t->DeleteRows(1, 0, false); }},
      {"delete cols past the end", [t] { t->DeleteCols(2, 1, false); }},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf(c.op), "Invalid row or column index") << c.name;
    EXPECT_EQ(ed.SaveRVF(), before) << c.name;
  }
  EXPECT_EQ(Groups(), groups);
  EXPECT_TRUE(SpansHold(*t));
}

TEST_F(RVTableRowCol, DeleteRowsFromALaterRowStopsAtTheLastRow) {
  TRVTableItemInfo* t = Insert(3, 2);
  const QByteArray before = ed.SaveRVF();
  // From row 1 the count of 100 is cut down to the two rows that are there, so row 0 remains and
  // nothing is raised.
  t->DeleteRows(1, 100, false);
  Reformat(t);
  EXPECT_EQ(Grid(*t), "0.0|0.1");
  const QByteArray editing = ed.SaveRVF();
  data.DestroyInplaceEditor();
  EXPECT_EQ(ed.SaveRVF(), editing) << "an edited cell saves what its editor holds";
  ExpectOneStep(before, ed.SaveRVF());
}

TEST_F(RVTableRowCol, DeleteSelectedColsTakesTheWholeSelectedWidth) {
  TRVTableItemInfo* t = Insert(2, 4);
  // Start row and column come first, then the offsets to the opposite corner: row 1, columns 1 to
  // 2. Although row 0 is not selected, both columns go from the whole table.
  t->Select(1, 1, 0, 1);
  const QByteArray before = ed.SaveRVF();
  t->DeleteSelectedCols();
  Reformat(t);
  EXPECT_EQ(Grid(*t), "0.0|0.3/1.0|1.3");
  EXPECT_FALSE(t->State() & rvtsSelExists);
  ExpectOneStep(before, ed.SaveRVF());
}

TEST_F(RVTableRowCol, DeleteEmptyColsRemovesAColumnMergedAway) {
  TRVTableItemInfo* t = Insert(2, 3);
  const QByteArray unchanged = ed.SaveRVF();
  const int groups = Groups();
  t->DeleteEmptyCols();
  t->DeleteEmptyRows();
  EXPECT_EQ(ed.SaveRVF(), unchanged) << "a grid without such a column is left alone";
  EXPECT_EQ(Groups(), groups);
  // The merged cell takes two columns and two rows, so column 1 has no cell of its own left and
  // can go, which shrinks the span to 1. Row 1 still owns cell (1, 2) and is not empty.
  t->MergeCells(0, 0, 2, 2, true);
  Reformat(t);
  const QByteArray merged = ed.SaveRVF();
  t->DeleteEmptyCols();
  Reformat(t);
  EXPECT_EQ(t->ColCount(), 2);
  EXPECT_EQ(t->GetCell(0, 0)->ColSpan(), 1);
  EXPECT_TRUE(SpansHold(*t));
  ExpectOneStep(merged, ed.SaveRVF());
}

TEST_F(RVTableRowCol, DeleteEmptyRowsRemovesARowMergedAway) {
  TRVTableItemInfo* t = Insert(3, 2);
  // The merge covers the full width of rows 0 and 1, which leaves row 1 without a cell of its own.
  // Removing it brings the row span from 2 down to 1.
  t->MergeCells(0, 0, 2, 2, true);
  t->DeleteEmptyRows();
  EXPECT_EQ(t->RowCount(), 2);
  EXPECT_EQ(t->GetCell(0, 0)->RowSpan(), 1);
  EXPECT_TRUE(SpansHold(*t));
}

// ---- keyboard cell selection

TEST_F(RVTableRowCol, ShiftArrowsMoveTheSelectionCornerUpToTheEdges) {
  TRVTableItemInfo* t = Insert(3, 3);
  t->Select(1, 1, 0, 0);
  // The offsets are signed distances from the fixed corner (1, 1), so in a 3 x 3 table they run
  // from -1 to 1. A key pressed at an edge leaves them as they are: the second Right still gives
  // column offset 1. Left then passes through 0 to -1.
  const struct {
    int key;
    int rowOffs, colOffs;
  } steps[] = {{Qt::Key_Right, 0, 1}, {Qt::Key_Right, 0, 1}, {Qt::Key_Down, 1, 1},   {Qt::Key_Down, 1, 1},
               {Qt::Key_Left, 1, 0},  {Qt::Key_Left, 1, -1}, {Qt::Key_Left, 1, -1}, {Qt::Key_Up, 0, -1},
               {Qt::Key_Up, -1, -1},  {Qt::Key_Up, -1, -1}};
  int i = 0;
  for (const auto& s : steps) {
    t->KeyDown(s.key, true);
    int sr = 0, sc = 0, ro = 0, co = 0;
    EXPECT_TRUE(t->GetSelectionBounds(sr, sc, ro, co));
    EXPECT_EQ(std::make_pair(ro, co), std::make_pair(s.rowOffs, s.colOffs)) << "step " << i;
    ++i;
  }
  // The final offsets (-1, -1) select rows 0 to 1 and columns 0 to 1, so the corner opposite the
  // starting direction is outside.
  EXPECT_TRUE(t->IsCellSelected(0, 0));
  EXPECT_FALSE(t->IsCellSelected(2, 2));
}

TEST_F(RVTableRowCol, KeysChangeNothingWithoutACellSelectionOrUnderNoCellSelect) {
  TRVTableItemInfo* t = Insert(2, 2);
  t->KeyDown(Qt::Key_Right, true);
  int sr = 0, sc = 0, ro = 0, co = 0;
  EXPECT_FALSE(t->GetSelectionBounds(sr, sc, ro, co));
  t->Select(0, 0, 0, 0);
  t->SetOptions(t->Options() | rvtoNoCellSelect);
  t->KeyDown(Qt::Key_Right, true);
  t->GetSelectionBounds(sr, sc, ro, co);
  // There is a column to the right, so a key that took effect would have made this offset 1.
  EXPECT_EQ(co, 0);
}

// ---- moving on from the last cell

TEST_F(RVTableRowCol, NextFromTheLastCellAppendsARowLikeTheLastInAnEditor) {
  TRVTableItemInfo* t = Insert(2, 2);
  t->SetCellColor(0x0000FF, 1, 1);
  Reformat(t);
  const QByteArray before = ed.SaveRVF();
  int nr = -1, nc = -1;
  // The last two flags are quiet and permission to add a row. With permission, going on from (1,
  // 1) appends row 2 with the last row's cell colours and lands on its first cell, without a beep.
  ASSERT_TRUE(t->GetCellTo(1, 1, rvcdNext, nr, nc, false, true));
  EXPECT_EQ(std::make_pair(nr, nc), std::make_pair(2, 0));
  EXPECT_EQ(t->RowCount(), 3);
  EXPECT_EQ(t->GetCell(2, 1)->Color(), 0x0000FF);
  EXPECT_EQ(Beeps, 0);
  Reformat(t);
  ExpectOneStep(before, ed.SaveRVF());
  EXPECT_FALSE(t->GetCellTo(2, 1, rvcdNext, nr, nc, false, false));
  EXPECT_EQ(Beeps, 1);
  // Permission to add a row does not help backwards: there is no cell before (0, 0), and the quiet
  // flag keeps the beep count at 1.
  EXPECT_FALSE(t->GetCellTo(0, 0, rvcdPrev, nr, nc, true, true));
  EXPECT_EQ(Beeps, 1);
}

// Right from a cell that reaches both the right and the bottom edge leaves the table: going on to the next
// row's first cell would come back to it from that row's end, and the caret could never get out.
TEST(RVTableViewerCells, RightEndsAtACellReachingTheBottomRightCorner) {
  struct Case {
    bool tallLastCell;
    int row, col;
    const char* path;
  };
  for (const Case& k : {Case{false, 0, 0, "0,1 0,2 1,0 1,1 1,2"}, Case{true, 0, 0, "0,1 0,2"},
                        Case{true, 1, 0, "1,1 0,2"}}) {
    TTableViewer v;
    TRVTableItemInfo* t = v.AddTable(2, 3);
    // Cell (0, 2) now spans both rows, so slot (1, 2) is covered. Going right from (1, 1)
    // therefore arrives at (0, 2), and the path ends there.
    if (k.tallLastCell) t->Rows().MergeCells(0, 2, 1, 2, false);
    QStringList path;
    int r = k.row, c = k.col;
    // The longest expected path has five steps; the limit of 8 makes a path that circles fail the
    // comparison instead of looping for ever.
    for (int steps = 0; steps < 8 && t->GetCellTo(r, c, rvcdRight, r, c, true); ++steps)
      path << QStringLiteral("%1,%2").arg(r).arg(c);
    EXPECT_EQ(path.join(' ').toStdString(), k.path) << k.tallLastCell << " from " << k.row << "," << k.col;
  }
}

TEST(RVTableViewerCells, NextFromTheLastCellBeepsUnlessQuiet) {
  TTableViewer v;
  int beeps = 0;
  v.Style()->UseSound = true;
  RVBeepHook = [&beeps] { ++beeps; };
  // The hook is global and its lambda refers to the local counter, so it must be cleared before
  // the counter goes out of scope, even when an assertion leaves the test early.
  const auto unhook = qScopeGuard([] { RVBeepHook = nullptr; });
  TRVTableItemInfo* t = v.AddTable(2, 2);
  v.Format();
  int nr = -1, nc = -1;
  EXPECT_FALSE(t->GetCellTo(1, 1, rvcdNext, nr, nc, true, true));
  EXPECT_EQ(beeps, 0);
  EXPECT_FALSE(t->GetCellTo(1, 1, rvcdNext, nr, nc, false, true));
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(t->RowCount(), 2) << "a viewer's table never grows";
}

TEST(RVTableHeading, HeadingRowsCutByAMergedCellCannotRepeat) {
  TTableViewer v;
  TRVTableItemInfo* t = v.AddTable(4, 2);
  EXPECT_FALSE(t->CanUseHeadingRowCount()) << "no heading rows";
  t->SetHeadingRowCount(2);
  EXPECT_TRUE(t->CanUseHeadingRowCount());
  t->SetHeadingRowCount(9);
  EXPECT_TRUE(t->CanUseHeadingRowCount()) << "as many as the rows";
  t->SetHeadingRowCount(2);
  // The merged cell covers rows 1 and 2 while the heading ends after row 1, so repeating the
  // heading would split the cell.
  t->Rows().MergeCells(1, 1, 1, 2, false);
  EXPECT_FALSE(t->CanUseHeadingRowCount());
}

// ---- styles over selected cells

TEST_F(RVTableRowCol, BoldOverATwoByTwoSelectionIsOneUndoStep) {
  ed.Text(1)->Style = fsBold;
  TRVTableItemInfo* t = Insert(3, 3);
  // Rows 0 to 1 and columns 1 to 2 are selected, which is what the condition r < 2 && c > 0 checks
  // below.
  t->Select(0, 1, 1, 1);
  const QByteArray before = ed.SaveRVF();
  const int groups = Groups();
  // As the editor's text style command sets it up.
  ed.FCurStyleConversion = [](TCustomDaruZadeEdit*, int, int, int userData, bool, int& newStyleNo) {
    newStyleNo = userData;
  };
  // The 1 reaches the callback as userData and becomes the new style number, the style made bold
  // above.
  data.ApplyStyleConversion_(1, rvscTextStyle, true);
  ed.FCurStyleConversion = nullptr;
  Reformat(t);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(t->GetCell(r, c)->GetItem(0)->StyleNo, r < 2 && c > 0 ? 1 : 0) << r << "," << c;
  EXPECT_EQ(Groups(), groups + 1);
  const QByteArray after = ed.SaveRVF();
  ExpectOneStep(before, after);
  ed.Undo();
  ed.Redo();
  EXPECT_EQ(ed.SaveRVF(), after) << "redo of a redo";
  ed.Undo();
  EXPECT_EQ(ed.SaveRVF(), before);
}

TEST_F(RVTableRowCol, ParagraphStyleOverSelectedCellsSkipsCellsTheApplicationRefuses) {
  TRVTableItemInfo* t = Insert(2, 2);
  // The style change asks this handler with automatic set to true. The refused cell (1, 1) keeps
  // paragraph style 0 while the rest of the selection is changed, still as one undo step.
  t->OnCellEditing = [](TRVTableItemInfo*, int row, int col, bool automatic, bool& allow) {
    EXPECT_TRUE(automatic);
    allow = !(row == 1 && col == 1);
  };
  t->Select(0, 0, 1, 1);
  const QByteArray before = ed.SaveRVF();
  data.ApplyParaStyle(2, rvscParaStyle, true, true);
  Reformat(t);
  EXPECT_EQ(t->GetCell(0, 0)->GetItem(0)->ParaNo, 2);
  EXPECT_EQ(t->GetCell(1, 0)->GetItem(0)->ParaNo, 2);
  EXPECT_EQ(t->GetCell(1, 1)->GetItem(0)->ParaNo, 0);
  ExpectOneStep(before, ed.SaveRVF());
}

// Only the cells' paragraphs take the style (the document's already have it): the table is still laid out
// again, as a full layout would lay it out.
TEST_F(RVTableRowCol, ParagraphStyleThatChangesOnlyTheCellsLaysTheTableOutAgain) {
  TRVTableItemInfo* t = Insert(1, 2);
  ed.Para(2)->LeftIndent = 30;
  // The document's own items get style 2 before the snapshot, so applying it later alters nothing
  // but the cells. The indent of 30 makes the change matter to the layout.
  for (int i = 0; i < data.ItemCount(); ++i) data.GetItem(i)->ParaNo = 2;
  Reformat(t);
  data.SetSelectionBounds(0, data.GetOffsBeforeItem(0), data.ItemCount() - 1,
                          data.GetOffsAfterItem(data.ItemCount() - 1));
  const QByteArray before = ed.SaveRVF();
  data.BeginUndoSequence(rvutPara, true);
  data.ApplyParaStyle(2, rvscParaStyle, true, true);
  data.EndUndoSequence();
  ASSERT_EQ(t->GetCell(0, 0)->GetItem(0)->ParaNo, 2);
  // The layout must be read before Reformat, which would otherwise hide a table that had not been
  // laid out again.
  const QString laidOut = Layout(ed, *t);
  Reformat(t);
  EXPECT_EQ(laidOut.toStdString(), Layout(ed, *t).toStdString());
  ExpectOneStep(before, ed.SaveRVF());
}

}  // namespace
}  // namespace tavrino::rv::test
