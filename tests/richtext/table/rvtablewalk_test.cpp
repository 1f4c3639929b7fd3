#include <gtest/gtest.h>

#include <QApplication>

#include "richtext/document/rvdatatypes.h"
#include "richtext/table/rvtinplace.h"
#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

class RVTableWalk : public RVTableEdit {
 protected:
  void SetUp() override {
    RVTableEdit::SetUp();
    ed.activateWindow();
    QApplication::setActiveWindow(&ed);
  }
  // The number the document reports for the hyperlink of a cell's first item.
  static int JumpNo(TCustomRVData* cellData) {
    return cellData->GetItem(0)->JumpID + cellData->FFirstJumpNo;
  }
};

TEST_F(RVTableWalk, HyperlinksInCellsAreNumberedInCellOrder) {
  ed.Text(1)->Jump = true;
  TRVTableItemInfo* t = Insert(2, 3, true, [](TRVTableItemInfo& table) {
    for (const auto& [r, c] : std::vector<std::pair<int, int>>{{1, 0}, {0, 2}, {0, 0}})
      SetCellText(table.GetCell(r, c), QStringLiteral("link"), 1);
  });
  // A hyperlink before the table and one after it.
  data.GetItem(0)->StyleNo = 1;
  ed.Format();
  ed.EditData().BuildJumpsInfo(true);
  EXPECT_EQ(data.GetItem(0)->JumpID + data.FFirstJumpNo, 0);
  EXPECT_EQ(JumpNo(t->GetCell(0, 0)), 1);
  EXPECT_EQ(JumpNo(t->GetCell(0, 2)), 2);
  EXPECT_EQ(JumpNo(t->GetCell(1, 0)), 3);
  // The edited cell is numbered through its editor, in its place.
  t->EditCell(0, 2);
  ASSERT_NE(Editor(t), nullptr);
  ed.EditData().BuildJumpsInfo(true);
  EXPECT_EQ(JumpNo(t->GetCell(0, 0)), 1);
  EXPECT_EQ(JumpNo(Editor(t)->RVData.get()), 2);
  EXPECT_EQ(JumpNo(t->GetCell(1, 0)), 3);
}

TEST_F(RVTableWalk, TheFocusWalksTheFocusableItemsOfTheCellsInOrder) {
  ed.Text(1)->Jump = true;
  TRVTableItemInfo* t = Insert(2, 2, true, [](TRVTableItemInfo& table) {
    SetCellText(table.GetCell(0, 1), QStringLiteral("a"), 1);
    SetCellText(table.GetCell(1, 0), QStringLiteral("b"), 1);
  });
  ed.Format();
  TCustomRVData* top = nullptr;
  int topItemNo = -1;
  ASSERT_TRUE(t->MoveFocus(true, top, topItemNo));
  EXPECT_EQ(top, t->GetCell(0, 1));
  EXPECT_EQ(topItemNo, 0);
  EXPECT_EQ(std::make_pair(t->FocusedCellRow, t->FocusedCellCol), std::make_pair(0, 1));
  ASSERT_TRUE(t->MoveFocus(true, top, topItemNo));
  EXPECT_EQ(top, t->GetCell(1, 0));
  EXPECT_FALSE(t->MoveFocus(true, top, topItemNo)) << "past the last cell";
  EXPECT_EQ(t->FocusedCellRow, -1);
  // Backwards from nothing starts in the last cell.
  ASSERT_TRUE(t->MoveFocus(false, top, topItemNo));
  EXPECT_EQ(top, t->GetCell(1, 0));
  t->ClearFocus();
  EXPECT_EQ(t->FocusedCellRow, -1);
  EXPECT_EQ(t->GetCell(1, 0)->FocusedItemNo, -1);
  // Tab from the document's start reaches the first hyperlink in a cell.
  data.TabNavigation = rvtnTab;
  data.DoTabNavigation(false, &ed);
  EXPECT_EQ(data.TopLevelFocusedRVData, t->GetCell(0, 1));
  EXPECT_EQ(data.TopLevelFocusedItemNo, 0);
}

TEST_F(RVTableWalk, ANestedTablesCellOpensItsParentCellFirst) {
  TRVTableItemInfo* inner = nullptr;
  TRVTableItemInfo* t = Insert(2, 2, true, [&inner](TRVTableItemInfo& table) {
    TRVTableCellData* cell = table.GetCell(1, 1);
    auto nested = std::make_unique<TRVTableItemInfo>(2, 2, cell);
    inner = nested.get();
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) SetCellText(inner->GetCell(r, c), QStringLiteral("n%1%2").arg(r).arg(c));
    cell->AddItem(QString(), std::move(nested));
  });
  ed.Format();
  inner->EditCell(1, 0);
  int r = -1, c = -1;
  TRVTableInplaceEdit* outerEditor = Editor(t, &r, &c);
  ASSERT_NE(outerEditor, nullptr) << "the parent cell is edited first";
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(1, 1));
  TRVTableInplaceEdit* innerEditor = Editor(inner, &r, &c);
  ASSERT_NE(innerEditor, nullptr);
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(1, 0));
  EXPECT_EQ(innerEditor->parentWidget(), outerEditor->viewport());
  EXPECT_EQ(ed.InplaceEditEditor(), outerEditor);
  EXPECT_EQ(outerEditor->InplaceEditEditor(), innerEditor);
  // What is typed lands in the nested cell and stays there when both editors close.
  QTest::keyClick(innerEditor, Qt::Key_End);
  QTest::keyClicks(innerEditor, "!");
  Settle();
  data.DestroyInplaceEditor();
  Settle();
  EXPECT_EQ(ed.InplaceEditEditor(), nullptr);
  EXPECT_EQ(CellText(*inner, 1, 0), "n10!");
}

TEST_F(RVTableWalk, SearchFindsTextInACellAndSelectsItThere) {
  TRVTableItemInfo* t = Insert(2, 2, true, [](TRVTableItemInfo& table) {
    SetCellText(table.GetCell(1, 1), QStringLiteral("1.1 x"));
  });
  ed.Format();
  ed.Caret(0, 1);
  ASSERT_TRUE(ed.SearchText("x", rvseoDown));
  Settle();
  int r = -1, c = -1;
  TRVTableInplaceEdit* editor = Editor(t, &r, &c);
  ASSERT_NE(editor, nullptr) << "the cell is edited with the text selected";
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(1, 1));
  EXPECT_EQ(editor->GetSelTextW(), "x");
  EXPECT_EQ(ed.GetSelTextW(), "x") << "the document's selection is the cell's";
}

// The cell editor draws the grid lines its cell's box would show where the cell has no border.
TEST_F(RVTableWalk, ACellEditorDrawsTheGridLinesOfABorderlessCell) {
  ed.Options |= rvoShowGridLines;
  ed.StyleSheet->GridColor = 0x0000FF;
  ed.StyleSheet->GridStyle = psSolid;
  for (const bool hidden : {false, true}) {
    TRVTableItemInfo* t = Insert(2, 2, true, [hidden](TRVTableItemInfo& table) {
      table.SetCellBorderWidth(0);
      if (hidden) table.SetOptions(table.Options() | rvtoHideGridLines);
    });
    ed.Format();
    t->EditCell(0, 1);
    TRVTableInplaceEdit* cell = Editor(t);
    ASSERT_NE(cell, nullptr);
    const QImage image = cell->viewport()->grab().toImage();
    const QColor red(255, 0, 0);
    const int midY = image.height() / 2, midX = image.width() / 2;
    EXPECT_EQ(image.pixelColor(0, midY) == red, !hidden) << hidden;
    EXPECT_EQ(image.pixelColor(image.width() - 1, midY) == red, !hidden) << hidden;
    EXPECT_EQ(image.pixelColor(midX, image.height() - 1) == red, !hidden) << hidden;
    EXPECT_NE(image.pixelColor(midX, midY), red);
    data.DestroyInplaceEditor();
    data.Clear();
  }
}

}  // namespace
}  // namespace tavrino::rv::test
