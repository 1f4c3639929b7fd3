#include <gtest/gtest.h>

#include "richtext/table/rvtablemetrics.h"
#include "richtext/table/rvtinplace.h"
#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

class RVTableMouse : public RVTableEdit {
 protected:
  void SetUp() override {
    RVTableEdit::SetUp();
    ed.activateWindow();
    QApplication::setActiveWindow(&ed);
    ed.OnItemResize = [this](TCustomDaruZadeEdit*, TCustomRVData*, int itemNo, int what, int index) {
      Resizes.push_back({itemNo, what, index});
    };
  }
  // A point of the table (its own coordinates) in the editor's client area.
  QPoint Client(TRVTableItemInfo* t, int x, int y) {
    int left = 0, top = 0;
    data.GetItemClientCoords(t->GetMyItemNo(), left, top);
    return QPoint(left + x, top + y);
  }
  QPoint CellCentre(TRVTableItemInfo* t, int r, int c) {
    const TRVTableCellData* cell = t->GetCell(r, c);
    return Client(t, cell->Left() + cell->Width() / 2, cell->Top() + cell->Height() / 2);
  }
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
    QTest::mousePress(ed.viewport(), Qt::LeftButton, mods, from);
    QTest::mouseMove(ed.viewport(), (from + to) / 2);
    QTest::mouseMove(ed.viewport(), to);
    QTest::mouseRelease(ed.viewport(), Qt::LeftButton, mods, to);
    Settle();
  }
  // The zero-change line of the rule after column (row) i, in table coordinates.
  int ColRule(TRVTableItemInfo* t, int i) {
    const TTableMetrics m = Measure(*t);
    return t->Fmt->ColStarts[size_t(i + 1)] - (m.s + 2 * m.bw + 1) / 2;
  }
  int RowRule(TRVTableItemInfo* t, int i) {
    const TTableMetrics m = Measure(*t);
    return t->Fmt->RowStarts[size_t(i + 1)] - (m.vs + 2 * m.bwy + 1) / 2;
  }
  int Right(TRVTableItemInfo* t, int col) {
    const TRVTableCellData* cell = t->GetCell(0, col);
    return cell->Left() + cell->Width();
  }
  struct TResize {
    int itemNo, what, index;
  };
  std::vector<TResize> Resizes;
};

TEST_F(RVTableMouse, DraggingAcrossCellsSelectsTheirRectangle) {
  TRVTableItemInfo* t = Insert(3, 3);
  ed.Format();
  Drag(CellCentre(t, 0, 0), CellCentre(t, 1, 2));
  int top = 0, left = 0, cs = 0, rs = 0;
  ASSERT_TRUE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  EXPECT_EQ(std::vector<int>({top, left, rs, cs}), std::vector<int>({0, 0, 2, 3}));
  EXPECT_EQ(ed.InplaceEditEditor(), nullptr) << "the cell editor closed for the cell selection";
  // A right click on a selected cell is left to the document (a context menu): the cells stay selected.
  QTest::mouseClick(ed.viewport(), Qt::RightButton, {}, CellCentre(t, 1, 1));
  Settle();
  ASSERT_TRUE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  EXPECT_EQ(std::vector<int>({top, left, rs, cs}), std::vector<int>({0, 0, 2, 3}));
  EXPECT_EQ(ed.InplaceEditEditor(), nullptr);
  const QImage selected = Picture();
  // A click outside the selection opens the cell editor; what is typed there shows in the cell.
  QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, CellCentre(t, 2, 1));
  Settle();
  EXPECT_FALSE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  TCustomDaruZadeEdit* cell = ed.InplaceEditEditor();
  ASSERT_NE(cell, nullptr);
  QTest::keyClick(cell, Qt::Key_End);
  QTest::keyClicks(cell, QStringLiteral(" ok"));
  Settle();
  EXPECT_EQ(CellText(*t, 2, 1), "2.1 ok");
  SavePictures("table_editing.png", selected, Picture());
}

TEST_F(RVTableMouse, NoCellSelectLeavesADragInTheCell) {
  TRVTableItemInfo* t = Insert(3, 3, true, [](TRVTableItemInfo& table) {
    table.SetOptions(table.Options() | rvtoNoCellSelect);
  });
  ed.Format();
  Drag(CellCentre(t, 0, 0), CellCentre(t, 1, 2));
  int top = 0, left = 0, cs = 0, rs = 0;
  EXPECT_FALSE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
}

TEST_F(RVTableMouse, AClickInACellOpensItsEditorThere) {
  TRVTableItemInfo* t = Insert(2, 2);
  ed.Format();
  QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, CellCentre(t, 1, 0));
  Settle();
  int r = -1, c = -1;
  auto* editor = dynamic_cast<TRVTableInplaceEdit*>(t->GetEditedCell(r, c));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(1, 0));
  EXPECT_EQ(ed.InplaceEditEditor(), editor);
  QTest::keyClicks(editor, "!");
  data.DestroyInplaceEditor();
  EXPECT_TRUE(CellText(*t, 1, 0).contains("!"));
}

TEST_F(RVTableMouse, TheLeftBorderSelectsTheRow) {
  TRVTableItemInfo* t = Insert(3, 2);
  ed.Format();
  const TTableMetrics m = Measure(*t);
  const int f = (m.BW + m.BHS + m.bw) / 2;
  QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, Client(t, f, t->Fmt->RowStarts[1] + 3));
  Settle();
  int top = 0, left = 0, cs = 0, rs = 0;
  ASSERT_TRUE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  EXPECT_EQ(std::vector<int>({top, left, rs, cs}), std::vector<int>({1, 0, 1, 2}));
}

TEST_F(RVTableMouse, AnInnerRuleOfFixedColumnsKeepsTheNextRightEdgeUnlessShiftIsHeld) {
  TRVTableItemInfo* t = Insert(2, 3, true, [](TRVTableItemInfo& table) {
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c) table.SetCellBestWidth(60, r, c);
  });
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  const int groups = Groups();
  const int right1 = Right(t, 1), right0 = Right(t, 0), width = t->Fmt->FWidth;
  const int rule = ColRule(t, 0);
  Drag(Client(t, rule, 10), Client(t, rule + 20, 10));
  ed.Format();
  EXPECT_EQ(Right(t, 0), right0 + 20);
  EXPECT_EQ(Right(t, 1), right1) << "the next column gave the width up";
  EXPECT_EQ(t->Fmt->FWidth, width);
  EXPECT_EQ(Groups(), groups + 1);
  ASSERT_EQ(Resizes.size(), 1u);
  EXPECT_EQ(Resizes[0].what, 1);
  EXPECT_EQ(Resizes[0].index, 0);
  const QByteArray after = ed.SaveRVF();
  ExpectOneStep(before, after);
  ed.Undo();
  ed.Format();
  Drag(Client(t, rule, 10), Client(t, rule + 20, 10), Qt::ShiftModifier);
  ed.Format();
  EXPECT_EQ(Right(t, 0), right0 + 20);
  EXPECT_EQ(Right(t, 1), right1 + 20) << "with Shift the next column keeps its width";
  EXPECT_EQ(t->Fmt->FWidth, width + 20);
}

TEST_F(RVTableMouse, ARowRuleDraggedAboveItsRowGivesHeightZero) {
  TRVTableItemInfo* t = Insert(3, 2, true, [](TRVTableItemInfo& table) {
    for (int c = 0; c < 2; ++c) table.SetCellBestHeight(40, 1, c);
  });
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  const int rule = RowRule(t, 1);
  QTest::mousePress(ed.viewport(), Qt::LeftButton, {}, Client(t, 10, rule));
  QTest::mouseMove(ed.viewport(), Client(t, 10, t->Fmt->RowStarts[1] - 5));
  SavePicture("table_resize.png");
  QTest::mouseRelease(ed.viewport(), Qt::LeftButton, {}, Client(t, 10, t->Fmt->RowStarts[1] - 5));
  Settle();
  EXPECT_EQ(t->GetCell(1, 0)->BestHeight(), 0);
  EXPECT_EQ(t->GetCell(1, 1)->BestHeight(), 0);
  ASSERT_EQ(Resizes.size(), 1u);
  EXPECT_EQ(Resizes[0].what, 0);
  EXPECT_EQ(Resizes[0].index, 1);
  ExpectOneStep(before, ed.SaveRVF());
}

TEST_F(RVTableMouse, APercentColumnDraggedToNothingKeepsOnePercent) {
  TRVTableItemInfo* t = Insert(1, 2, true, [](TRVTableItemInfo& table) {
    table.SetBestWidth(-100);
    table.SetCellBestWidth(-50, 0, 0);
    table.SetCellBestWidth(-50, 0, 1);
  });
  ed.Format();
  t->ResizeCol(0, 0, true);
  EXPECT_EQ(t->GetCell(0, 0)->BestWidth(), -1);
  t->ResizeCol(0, -40, true);
  EXPECT_EQ(t->GetCell(0, 0)->BestWidth(), -1);
}

}  // namespace
}  // namespace tavrino::rv::test
