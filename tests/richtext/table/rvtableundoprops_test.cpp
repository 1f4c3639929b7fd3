/*
 * Tests that changes to a table's properties, and commands on its selected cells, go through the
 * document's undo list. The fixture inserts a table into an editor; a test then changes it and
 * compares the document saved as RVF before and after with what Undo and Redo bring back. The
 * number of groups in the undo list tells whether a change made one step or none. Tables outside a
 * document, which record nothing, and tables in a viewer are covered too.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "../edit/rvedithost.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtableundo.h"
#include "rvtablehost.h"

namespace tavrino::rv::test {
namespace {

// The editor, a reference to its document and a beep counter are shared by the tests. The
// reference is bound from the editor, so the editor has to be declared first.
class RVTableProps : public ::testing::Test {
 protected:
  void SetUp() override {
    RVTableInitialize();
    ed.StyleSheet->UseSound = true;
    // The hook lives outside the fixture and captures it, so TearDown has to clear it before the
    // fixture is destroyed.
    RVBeepHook = [this] { ++Beeps; };
    ed.setFocus();
  }
  void TearDown() override { RVBeepHook = nullptr; }

  // Puts "x" in the document and the table after it, with cells named by position, such as "1.0"
  // for row 1, column 0. The table goes in through the editor, so the insertion is itself an undo
  // group and counts in Groups(). What prepare does happens before that and is part of the
  // inserted table. The returned pointer does not own the table.
  TRVTableItemInfo* Insert(int rows, int cols, const std::function<void(TRVTableItemInfo&)>& prepare = nullptr) {
    data.AddNL("x", 0, 0);
    ed.Format();
    ed.Caret(0, 2);
    auto table = std::make_unique<TRVTableItemInfo>(rows, cols, &data);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) SetCellText(table->GetCell(r, c), QStringLiteral("%1.%2").arg(r).arg(c));
    if (prepare) prepare(*table);
    TRVTableItemInfo* t = table.get();
    EXPECT_TRUE(ed.InsertItem(QString(), std::move(table)));
    ed.Format();
    return t;
  }
  int Groups() { return data.UndoList->Count(); }
  // An empty undo list gives 0 instead of a null dereference.
  int LastGroupSize() { return data.UndoList->Last() ? data.UndoList->Last()->Count() : 0; }
  // One Undo must reach the earlier bytes exactly, so a change split over two groups fails at the
  // first comparison. The document is left in its changed state.
  void ExpectOneStep(const QByteArray& before, const QByteArray& after) {
    ed.Undo();
    EXPECT_EQ(ed.SaveRVF(), before);
    ed.Redo();
    EXPECT_EQ(ed.SaveRVF(), after);
  }
  // Items are joined with "|", so two empty items read "|" while a single empty one reads "". A
  // check for "" therefore also catches leftover items.
  QString CellText(TRVTableItemInfo* t, int r, int c) {
    TRVTableCellData* cell = t->GetCell(r, c);
    QString s;
    for (int i = 0; i < cell->ItemCount(); ++i) s += (i ? "|" : "") + cell->GetItemTextW(i);
    return s;
  }

  TEditor ed{4, 3};
  TRVEditRVData& data = ed.Data();
  int Beeps = 0;
};

TEST(RVTableViewerProps, AViewerChangesAtOnce) {
  RVTableInitialize();
  TTableViewer v;
  TRVTableItemInfo* t = v.AddTable(2, 2);
  v.Format();
  ASSERT_NE(t->State() & rvtsInserted, 0);
  // The flag is cleared first, so finding it set below proves that the setters raised it.
  t->SetState(t->State() & ~TRVTableStates(rvtsModified));
  t->SetBorderWidth(5);
  t->SetCellColor(clRed, 1, 1);
  EXPECT_EQ(t->BorderWidth(), 5);
  EXPECT_EQ(t->GetCell(1, 1)->Color(), clRed);
  EXPECT_NE(t->State() & rvtsModified, 0);
  EXPECT_NE(t->State() & rvtsInserted, 0);
  // In a viewer the table has no item number for undo, even though its state says it is inserted.
  EXPECT_EQ(t->GetItemNoForUndo(), -1);
}

TEST_F(RVTableProps, OneGroupOneRecordForATableProperty) {
  TRVTableItemInfo* t = Insert(2, 2);
  const QByteArray before = ed.SaveRVF();
  const int groups = Groups(), old = t->BorderWidth();
  t->SetBorderWidth(old + 4);
  EXPECT_EQ(t->BorderWidth(), old + 4);
  ASSERT_EQ(Groups(), groups + 1);
  EXPECT_EQ(data.UndoList->CurrentUndoType(), rvutModifyItem);
  EXPECT_EQ(LastGroupSize(), 1);
  EXPECT_NE(t->State() & rvtsInserted, 0);
  ed.Format();
  const QByteArray after = ed.SaveRVF();
  ed.Undo();
  EXPECT_EQ(t->BorderWidth(), old);
  EXPECT_EQ(ed.SaveRVF(), before);
  ed.Redo();
  EXPECT_EQ(ed.SaveRVF(), after);
}

TEST_F(RVTableProps, CellPaddingWritesBothPaddingsInOneStep) {
  TRVTableItemInfo* t = Insert(2, 2);
  const int groups = Groups();
  t->SetCellPadding(4);
  EXPECT_EQ(Groups(), groups + 1);
  // One record for each direction, both in the same group, so a single Undo restores the pair.
  EXPECT_EQ(LastGroupSize(), 2);
  EXPECT_EQ(t->CellPadding(), 4);
  t->SetCellHPadding(3);
  t->SetCellVPadding(4);
  EXPECT_EQ(t->CellPadding(), 4) << "3.5 rounds to even";
  ed.Undo();
  ed.Undo();
  ed.Undo();
  EXPECT_EQ(t->CellHPadding(), 1);
  EXPECT_EQ(t->CellVPadding(), 1);
}

TEST_F(RVTableProps, UnchangedValuesAndTablesNotInsertedRecordNothing) {
  TRVTableItemInfo* t = Insert(2, 2);
  const int groups = Groups();
  t->SetTableVisibleBorders(true, true, true, true);
  t->SetCellVisibleBorders(true, true, true, true, 0, 1);
  t->SetRowVAlign(t->Rows()[0]->VAlign(), 0);
  t->SetRowKeepTogether(false, 1);
  t->SetRowPageBreakBefore(false, 1);
  t->SetBorderWidth(t->BorderWidth());
  t->SetCellColor(t->GetCell(0, 0)->Color(), 0, 0);
  EXPECT_EQ(Groups(), groups);

  // The document is given as parent, but the table is never added to it. A parent alone must not
  // make the setters record: the values change at once and the undo list stays as it was.
  auto loose = std::make_unique<TRVTableItemInfo>(2, 2, &data);
  loose->SetBorderWidth(7);
  loose->SetCellBestWidth(30, 0, 0);
  loose->SetRowVAlign(rvcBottom, 1);
  loose->SetTableVisibleBorders(false, false, false, false);
  EXPECT_EQ(loose->BorderWidth(), 7);
  EXPECT_EQ(loose->GetCell(0, 0)->BestWidth(), 30);
  EXPECT_EQ(loose->Rows()[1]->VAlign(), rvcBottom);
  EXPECT_EQ(Groups(), groups);
}

TEST_F(RVTableProps, RowValuesAreUndoable) {
  TRVTableItemInfo* t = Insert(3, 2);
  const QByteArray before = ed.SaveRVF();
  // Three setters make three groups, hence three Undo calls. The pointer t stays usable
  // throughout, because these steps change the table in place.
  t->SetRowVAlign(rvcBottom, 1);
  t->SetRowKeepTogether(true, 2);
  t->SetRowPageBreakBefore(true, 2);
  ed.Format();
  const QByteArray after = ed.SaveRVF();
  for (int i = 0; i < 3; ++i) ed.Undo();
  EXPECT_EQ(ed.SaveRVF(), before);
  for (int i = 0; i < 3; ++i) ed.Redo();
  EXPECT_EQ(ed.SaveRVF(), after);
  EXPECT_EQ(t->Rows()[1]->VAlign(), rvcBottom);
}

TEST_F(RVTableProps, UndoReformatsOnlyWhenASizeChanged) {
  TRVTableItemInfo* t = Insert(2, 2);
  t->SetCellColor(clRed, 0, 0);
  ed.Format();
  int formatted = t->CellsFormatted;
  // No Format call stands between Undo and the counter check, so whatever the counter gains comes
  // from Undo itself.
  ed.Undo();
  EXPECT_EQ(t->GetCell(0, 0)->Color(), clNone);
  EXPECT_EQ(t->CellsFormatted, formatted) << "a colour reformats nothing";
  t->SetCellBestWidth(90, 0, 0);
  ed.Format();
  // The counter is read again because the Format above has already raised it; only what Undo adds
  // should show.
  formatted = t->CellsFormatted;
  ed.Undo();
  EXPECT_EQ(t->GetCell(0, 0)->BestWidth(), 0);
  EXPECT_GT(t->CellsFormatted, formatted) << "a best width reformats the table";
}

TEST_F(RVTableProps, CellPropertiesByNameComeBack) {
  TRVTableItemInfo* t = Insert(2, 2);
  const QByteArray before = ed.SaveRVF();
  t->SetCellHint(QStringLiteral("提示"), 1, 0);
  t->SetCellVAlign(rvcBottom, 1, 0);
  t->SetCellTag(7, 1, 1);
  t->SetCellBorderColor(clBlue, 0, 1);
  t->SetCellBestHeight(33, 0, 0);
  t->SetCellBackgroundImageFileName(QStringLiteral("back.png"), 0, 0);
  ed.Format();
  const QByteArray after = ed.SaveRVF();
  EXPECT_EQ(t->GetCell(1, 0)->FHint, QStringLiteral("提示"));
  // One Undo for each of the six setters above; a setter added there needs both loops raised as
  // well.
  for (int i = 0; i < 6; ++i) ed.Undo();
  EXPECT_EQ(ed.SaveRVF(), before);
  EXPECT_TRUE(t->GetCell(1, 0)->FHint.isEmpty());
  for (int i = 0; i < 6; ++i) ed.Redo();
  EXPECT_EQ(ed.SaveRVF(), after);
}

TEST_F(RVTableProps, BackgroundPicturesAndOuterBordersComeBack) {
  TRVTableItemInfo* t = Insert(2, 2);
  ASSERT_EQ(t->BackgroundImage(), nullptr);
  // The test keeps ownership of the picture and passes the same one to the table and later to a
  // cell.
  const std::unique_ptr<TGraphic> picture = Picture(8, 8);
  t->SetBackgroundImage(picture.get());
  ASSERT_NE(t->BackgroundImage(), nullptr);
  ed.Undo();
  EXPECT_EQ(t->BackgroundImage(), nullptr) << "restoring none leaves none";
  ed.Redo();
  EXPECT_NE(t->BackgroundImage(), nullptr);
  t->SetCellBackgroundImage(picture.get(), 1, 1);
  ASSERT_NE(t->GetCell(1, 1)->BackgroundImage(), nullptr);
  ed.Undo();
  EXPECT_EQ(t->GetCell(1, 1)->BackgroundImage(), nullptr);
  EXPECT_NE(t->BackgroundImage(), nullptr);

  t->SetCellVisibleBorders(false, true, true, true, 0, 0);
  t->SetTableVisibleBorders(false, true, false, true);
  auto* record = dynamic_cast<TRVUndoModifyVisibleBorders*>(data.UndoList->Last()->First());
  ASSERT_NE(record, nullptr);
  // Row -1 marks a record of the table's own borders, as opposed to those of a cell.
  EXPECT_EQ(record->Row, -1);
  ed.Undo();
  EXPECT_TRUE(t->VisibleBorders().Left);
  EXPECT_TRUE(t->VisibleBorders().Right);
  EXPECT_FALSE(t->GetCell(0, 0)->VisibleBorders().Left) << "the cell keeps its own";
  ed.Undo();
  EXPECT_TRUE(t->GetCell(0, 0)->VisibleBorders().Left);
}

TEST_F(RVTableProps, UnitConversionKeepsPercentWidths) {
  auto table = std::make_unique<TRVTableItemInfo>(1, 1, &data);
  // A negative best width is a percentage, here 50%, and has no unit to convert. The border width
  // of 2 is a length, so its number must change.
  table->SetBestWidth(-50);
  table->SetBorderWidth(2);
  table->ConvertToDifferentUnits(rvstuTwips, ed.StyleSheet.get(), true);
  EXPECT_EQ(table->BestWidth(), -50);
  EXPECT_NE(table->BorderWidth(), 2);
}

TEST_F(RVTableProps, AssignPropertiesGoesThroughTheSetters) {
  TRVTableItemInfo* t = Insert(1, 1);
  const QByteArray before = ed.SaveRVF();
  TRVTableItemInfo model(1, 1, &data);
  model.SetBorderWidth(3);
  model.SetColor(clYellow);
  model.SetCellHSpacing(5);
  // The number of steps this makes is left open. The loop below undoes until one group is left,
  // the insertion done by Insert, and the bytes must then equal those saved right after it.
  t->AssignProperties(model);
  EXPECT_EQ(t->BorderWidth(), 3);
  EXPECT_EQ(t->Color(), clYellow);
  while (data.UndoList->Count() > 1) ed.Undo();
  EXPECT_EQ(ed.SaveRVF(), before);
}

// ---- the selected cells

TEST_F(RVTableProps, DeleteClearsTheSelectedCells) {
  // Cell (0, 0) starts with a tagged item in style 1, then an untagged one in style 2. Once
  // cleared, it must hold one empty item in style 2, which shows that the tagged item was passed
  // over when the style was picked.
  TRVTableItemInfo* t = Insert(3, 3, [](TRVTableItemInfo& table) {
    TRVTableCellData* cell = table.GetCell(0, 0);
    cell->Clear();
    cell->AddNLTag("tagged", 1, 0, TRVTag(QStringLiteral("t")));
    cell->AddNL("plain", 2, -1);
  });
  const QByteArray before = ed.SaveRVF();
  t->Select(0, 0, 1, 1);
  QTest::keyClick(&ed, Qt::Key_Delete);
  ed.Format();
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      EXPECT_EQ(t->GetCell(r, c)->ItemCount(), 1);
      EXPECT_EQ(CellText(t, r, c), "");
    }
  EXPECT_EQ(t->GetCell(0, 0)->GetItem(0)->StyleNo, 2) << "the first untagged style";
  EXPECT_EQ(CellText(t, 2, 2), "2.2");
  ExpectOneStep(before, ed.SaveRVF());
}

TEST_F(RVTableProps, CellsTheProgramKeepsOrProtectsAreNotCleared) {
  TRVTableItemInfo* t = Insert(2, 2);
  // A refusal here spares only the cell asked about, and the others are still cleared. A protected
  // item, tried in the second half, stops the whole command with a beep.
  t->OnCellEditing = [](TRVTableItemInfo*, int row, int col, bool automatic, bool& allow) {
    EXPECT_TRUE(automatic);
    allow = !(row == 1 && col == 1);
  };
  t->Select(0, 0, 1, 1);
  QTest::keyClick(&ed, Qt::Key_Delete);
  EXPECT_EQ(CellText(t, 1, 1), "1.1");
  EXPECT_EQ(CellText(t, 0, 1), "");

  // The first table leaves the document with its handler, so t has to be set again and the second
  // half runs without refusals.
  data.Clear();
  ed.Text(3)->Protection.Include(rvprDeleteProtect);
  t = Insert(2, 2, [](TRVTableItemInfo& table) { SetCellText(table.GetCell(1, 0), "keep", 3); });
  const QByteArray before = ed.SaveRVF();
  const int beeps = Beeps;
  t->Select(0, 0, 1, 1);
  EXPECT_FALSE(t->CanDeletePartiallySelected());
  QTest::keyClick(&ed, Qt::Key_Delete);
  EXPECT_EQ(Beeps, beeps + 1);
  EXPECT_EQ(ed.SaveRVF(), before);
}

// Selected from (1,0) to (2,2), the cell merged over rows 0 and 1 of column 1 reaches into the selection from
// outside its corners: it is highlighted, so Delete empties it (and a protected item in it keeps everything).
TEST_F(RVTableProps, DeleteReachesAMergedCellHighlightedFromOutsideTheCorners) {
  for (const bool protectedItem : {false, true}) {
    SCOPED_TRACE(protectedItem ? "protected item in the merged cell" : "plain");
    data.Clear();
    ed.Text(3)->Protection.Include(rvprDeleteProtect);
    TRVTableItemInfo* t = Insert(3, 3, [protectedItem](TRVTableItemInfo& table) {
      if (protectedItem) SetCellText(table.GetCell(0, 1), "keep", 3);
      // The spans are given as columns, then rows: 1 and 2 join rows 0 and 1 of column 1. Merging
      // before the insertion keeps it out of the steps counted later.
      table.Rows().MergeCells(0, 1, 1, 2, true);
    });
    const QByteArray before = ed.SaveRVF();
    const int beeps = Beeps;
    // The last two arguments are distances, not a corner: 1 row and 2 columns on from (1, 0) is
    // (2, 2).
    t->Select(1, 0, 1, 2);
    ASSERT_TRUE(t->IsCellSelected(0, 1));
    EXPECT_EQ(t->CanDeletePartiallySelected(), !protectedItem);
    QTest::keyClick(&ed, Qt::Key_Delete);
    ed.Format();
    if (protectedItem) {
      EXPECT_EQ(Beeps, beeps + 1);
      EXPECT_EQ(ed.SaveRVF(), before);
      // Nothing was cleared, so there is no step for ExpectOneStep to take back.
      continue;
    }
    EXPECT_EQ(CellText(t, 0, 1), "");
    EXPECT_EQ(CellText(t, 1, 0), "");
    EXPECT_EQ(CellText(t, 2, 2), "");
    EXPECT_EQ(CellText(t, 0, 0), "0.0") << "not selected";
    EXPECT_EQ(CellText(t, 0, 2), "0.2") << "not selected";
    ExpectOneStep(before, ed.SaveRVF());
  }
}

TEST_F(RVTableProps, RowsFilledInCodeAreEmptiedByOneUndo) {
  TRVTableItemInfo* t = Insert(3, 2);
  for (int r = 1; r < 3; ++r)
    for (int c = 0; c < 2; ++c) SetCellText(t->GetCell(r, c), QStringLiteral("filled"));
  // The cells are filled directly first, and this call then records the rows as filled. The range
  // given reaches past the table's last row, 2, and has to be tolerated. Undo leaves the rows
  // empty rather than bringing back texts such as "1.0".
  t->DoAfterFillingRows(1, 5);
  t->Changed();
  ed.Format();
  const QByteArray filled = ed.SaveRVF();
  ed.Undo();
  EXPECT_EQ(CellText(t, 0, 0), "0.0");
  for (int r = 1; r < 3; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(CellText(t, r, c), "");
  ed.Redo();
  EXPECT_EQ(ed.SaveRVF(), filled);
}


// Selected cells that already have the style (or that the application keeps) leave no step behind, as the main
// text does; a style that changes them is still one step that Ctrl+Z takes back.
TEST_F(RVTableProps, AStyleTheSelectedCellsAlreadyHaveAddsNoUndoStep) {
  TRVTableItemInfo* t = Insert(2, 2);
  const int groups = Groups();
  t->Select(0, 0, 1, 1);
  ed.ApplyTextStyle(0);
  EXPECT_EQ(Groups(), groups) << "text style";
  ed.ApplyParaStyle(0);
  EXPECT_EQ(Groups(), groups) << "paragraph style";
  // Style 1 would change these cells, so only the refusal can explain that no step is added.
  t->OnCellEditing = [](TRVTableItemInfo*, int, int, bool, bool& allow) { allow = false; };
  ed.ApplyTextStyle(1);
  EXPECT_EQ(Groups(), groups) << "cells kept by the application";
  // With the handler gone, the same style now gets through and must make exactly one group.
  t->OnCellEditing = nullptr;

  const QByteArray before = ed.SaveRVF();
  t->Select(0, 0, 1, 1);
  ed.ApplyTextStyle(1);
  ASSERT_EQ(Groups(), groups + 1);
  const QByteArray after = ed.SaveRVF();
  EXPECT_NE(after, before);
  ExpectOneStep(before, after);
}

}  // namespace
}  // namespace tavrino::rv::test
