// Table commands and property changes that arrive while a cell is open in its cell editor.
#include <gtest/gtest.h>

#include <QApplication>

#include "richtext/table/rvtinplace.h"
#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

class RVTableOpenCell : public RVTableEdit {
 protected:
  void SetUp() override {
    RVTableEdit::SetUp();
    ed.activateWindow();
    QApplication::setActiveWindow(&ed);
  }
  static void Key(QWidget* target, int key, Qt::KeyboardModifiers mods = {}) {
    QTest::keyClick(target, Qt::Key(key), mods);
    Settle();
  }
  // Ctrl+Z where the user's keys go: the open cell editor, else the editor.
  void CtrlZ() {
    TCustomDaruZadeEdit* cell = ed.InplaceEditEditor();
    Key(cell ? static_cast<QWidget*>(cell) : &ed, Qt::Key_Z, Qt::ControlModifier);
  }
};

// With the caret in a cell and no cell selection, the commands on "the selected cells" act on that cell.
TEST_F(RVTableOpenCell, CommandsOnTheSelectionTakeTheCellWithTheCaret) {
  const struct {
    const char* name;
    std::function<void(TRVTableItemInfo&)> command;
    int rows, cols;
  } cases[] = {
      {"rows above", [](TRVTableItemInfo& t) { t.InsertRowsAbove(1); }, 3, 2},
      {"rows below", [](TRVTableItemInfo& t) { t.InsertRowsBelow(2); }, 4, 2},
      {"columns left", [](TRVTableItemInfo& t) { t.InsertColsLeft(1); }, 2, 3},
      {"columns right", [](TRVTableItemInfo& t) { t.InsertColsRight(1); }, 2, 3},
      {"delete rows", [](TRVTableItemInfo& t) { t.DeleteSelectedRows(); }, 1, 2},
      {"delete columns", [](TRVTableItemInfo& t) { t.DeleteSelectedCols(); }, 2, 1},
      {"split", [](TRVTableItemInfo& t) { t.SplitSelectedCellsVertically(3); }, 2, 4},
  };
  for (const auto& k : cases) {
    data.Clear();
    TRVTableItemInfo* t = Insert(2, 2);
    ASSERT_NE(OpenCell(t, 1, 1), nullptr) << k.name;
    const QByteArray before = ed.SaveRVF();
    k.command(*t);
    EXPECT_EQ(std::make_pair(t->RowCount(), t->ColCount()), std::make_pair(k.rows, k.cols)) << k.name;
    EXPECT_EQ(Beeps, 0) << k.name;
    ExpectOneStep(before, ed.SaveRVF());
  }
  // Unmerging the open cell that spans two columns.
  data.Clear();
  TRVTableItemInfo* t = Insert(2, 2, true, [](TRVTableItemInfo& table) { table.Rows().MergeCells(0, 0, 2, 1, true, true); });
  ASSERT_NE(OpenCell(t, 0, 0), nullptr);
  t->UnmergeSelectedCells(false, true);
  EXPECT_EQ(t->GetCell(0, 0)->ColSpan(), 1);
  EXPECT_NE(t->GetCell(0, 1), nullptr);
}

}  // namespace
}  // namespace tavrino::rv::test
