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

// A grid command from code while a cell is open and typed in: the typed text stays where it was typed and
// both cells keep their texts; the command is one step, undone before the typing.
struct TGridCase {
  const char* name;
  bool merged;    // the first row starts as one cell
  int row, col;   // the cell opened and typed in ("x" at its start)
  std::function<void(TRVTableItemInfo&)> command;
  // Cell texts after the command, row by row ("-" for a covered slot), and the text style of the cells it made.
  std::vector<const char*> after;
  int newStyle;
  bool reopened;  // the command leaves the cell open again
};

class RVTableOpenCellGrid : public RVTableOpenCell, public ::testing::WithParamInterface<TGridCase> {};

TEST_P(RVTableOpenCellGrid, TheCommandKeepsTheTextsAndUndoesBeforeTheTyping) {
  const TGridCase& k = GetParam();
  TRVTableItemInfo* t = Insert(2, 2, true, [&k](TRVTableItemInfo& table) {
    // The first row's text in a style of its own, which cells copied from them take.
    SetCellText(table.GetCell(0, 0), QStringLiteral("0.0"), 1);
    SetCellText(table.GetCell(0, 1), QStringLiteral("0.1"), 1);
    if (k.merged) table.Rows().MergeCells(0, 0, 2, 1, true, true);
  });
  TRVTableInplaceEdit* editor = OpenCell(t, k.row, k.col);
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, QStringLiteral("x"));
  Settle();
  const QByteArray typed = ed.SaveRVF();
  k.command(*t);
  ed.Format();
  ASSERT_TRUE(SpansHold(*t));
  int r = -1, c = -1;
  EXPECT_EQ(Editor(t, &r, &c) != nullptr, k.reopened);
  if (k.reopened) {
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(k.row, k.col));
  }
  std::vector<QString> texts;
  for (int r = 0; r < t->RowCount(); ++r)
    for (int c = 0; c < t->ColCount(); ++c) texts.push_back(t->GetCell(r, c) ? CellText(*t, r, c) : QStringLiteral("-"));
  EXPECT_EQ(texts, std::vector<QString>(k.after.begin(), k.after.end()));
  for (int r = 0; r < t->RowCount(); ++r)
    for (int c = 0; c < t->ColCount(); ++c)
      if (t->GetCell(r, c) && CellText(*t, r, c).isEmpty()) {
        EXPECT_EQ(t->GetCell(r, c)->GetRVData()->GetItem(0)->StyleNo, k.newStyle) << r << "," << c;
      }
  // One Ctrl+Z takes the command back and keeps the typing; the next one takes the typing.
  CtrlZ();
  data.DestroyInplaceEditor();
  Settle();
  EXPECT_EQ(ed.SaveRVF(), typed) << ed.Dump().toStdString();
  CtrlZ();
  EXPECT_FALSE(CellText(*t, k.row, k.col).contains('x'));
}

const TGridCase kGridCases[] = {
    {"MergeFromTheRightCell", false, 0, 1, [](TRVTableItemInfo& t) { t.MergeCells(0, 0, 2, 1, true); },
     {"0.0|x0.1", "-", "1.0", "1.1"}, 0, false},
    {"MergeFromTheLeftCell", false, 0, 0, [](TRVTableItemInfo& t) { t.MergeCells(0, 0, 2, 1, true); },
     {"x0.0|0.1", "-", "1.0", "1.1"}, 0, false},
    {"MergeDown", false, 1, 0, [](TRVTableItemInfo& t) { t.MergeCells(0, 0, 1, 2, true); },
     {"0.0|x1.0", "0.1", "-", "1.1"}, 0, false},
    // Without a cell selection the open cell is split; the new cells copy it.
    {"SplitIntoRows", false, 0, 0, [](TRVTableItemInfo& t) { t.SplitSelectedCellsHorizontally(2); },
     {"x0.0", "0.1", "", "-", "1.0", "1.1"}, 1, false},
    {"SplitIntoColumns", false, 0, 1, [](TRVTableItemInfo& t) { t.SplitSelectedCellsVertically(2); },
     {"0.0", "x0.1", "", "1.0", "1.1", "-"}, 1, false},
    {"Unmerge", true, 0, 0, [](TRVTableItemInfo& t) { t.UnmergeCells(0, 0, 2, 1, false, true); },
     {"x0.0|0.1", "", "1.0", "1.1"}, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Commands, RVTableOpenCellGrid, ::testing::ValuesIn(kGridCases),
                         [](const auto& info) { return std::string(info.param.name); });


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

// New measures (another font) or another paragraph style, then the document laid out again: the cells and the
// open cell's editor break their lines anew as the document's own text does.
TEST_F(RVTableOpenCell, NewFontsAndStylesReachTheCellsWhenTheDocumentIsLaidOutAgain) {
  const struct {
    const char* name;
    bool open, font, reformat;
  } cases[] = {
      {"font, Format", false, true, false},
      {"paragraph, Format", false, false, false},
      {"font, open cell, Reformat", true, true, true},
      {"paragraph, open cell, Reformat", true, false, true},
  };
  for (const auto& k : cases) {
    data.Clear();
    ed.Fake->CharWidth = 8;
    ed.Para(0)->LeftIndent = 0;
    TRVTableItemInfo* t = Insert(1, 2);
    ed.Format();
    TCustomRVFormattedData* cell = t->GetCell(0, 0);
    if (k.open) {
      TRVTableInplaceEdit* editor = OpenCell(t, 0, 0);
      ASSERT_NE(editor, nullptr) << k.name;
      cell = &editor->EditData();
    }
    // Left and width of the first line's first piece.
    auto first = [](TCustomRVFormattedData& d) { return std::make_pair((*d.DrawItems)[0]->Left, (*d.DrawItems)[0]->Width); };
    const auto before = first(*cell), plainBefore = first(data);
    if (k.font)
      ed.Fake->CharWidth = 16;
    else
      ed.Para(0)->LeftIndent = 10;
    k.reformat ? ed.Reformat() : ed.Format();
    const auto after = first(*cell), plain = first(data);
    EXPECT_EQ(std::make_pair(after.first - before.first, after.second - before.second),
              std::make_pair(plain.first - plainBefore.first, 3 * (plain.second - plainBefore.second)))
        << k.name << ": the cell's \"r.c\" against the document's \"x\"";
    EXPECT_NE(plain, plainBefore) << k.name;
  }
}

// A change of colour, background, padding or alignment made while cell (0, 0) is open shows in its editor as
// the closed cell shows it: the open and the closed cell look the same but for the caret.
TEST_F(RVTableOpenCell, ColoursPaddingsAndAlignmentsReachTheOpenCell) {
  const struct {
    const char* name;
    std::function<void(TRVTableItemInfo&)> change;
  } cases[] = {
      {"table_colour", [](TRVTableItemInfo& t) { t.SetColor(0x40E0F0); }},
      {"cell_colour", [](TRVTableItemInfo& t) { t.SetCellColor(0xF0C080, 0, 0); }},
      {"cell_colour_none", [](TRVTableItemInfo& t) {
         t.SetColor(0x40E0F0);
         t.SetCellColor(clNone, 0, 0);
       }},
      {"padding", [](TRVTableItemInfo& t) { t.SetCellPadding(8); }},
      {"vertical_padding", [](TRVTableItemInfo& t) { t.SetCellVPadding(12); }},
      {"bottom", [](TRVTableItemInfo& t) { t.SetCellVAlign(rvcBottom, 0, 0); }},
      {"row_middle", [](TRVTableItemInfo& t) { t.SetRowVAlign(rvcMiddle, 0); }},
  };
  for (const auto& k : cases) {
    data.Clear();
    TRVTableItemInfo* t = Insert(1, 2, true, [](TRVTableItemInfo& table) {
      table.SetCellBestHeight(40, 0, 1);
      table.SetCellVAlign(rvcTop, 0, 0);
    });
    ASSERT_NE(OpenCell(t, 0, 0), nullptr) << k.name;
    k.change(*t);
    ReformatItem(t);
    ASSERT_NE(Editor(t), nullptr) << k.name;
    const QImage open = Picture();
    data.DestroyInplaceEditor();
    Settle();
    ReformatItem(t);
    const QImage closed = Picture();
    const TRVTableCellData* cell = t->GetCell(0, 0);
    int left = 0, top = 0;
    data.GetItemClientCoords(t->GetMyItemNo(), left, top);
    const QRect box(left + cell->Left(), top + cell->Top(), cell->Width(), cell->Height());
    int differing = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) differing += open.pixel(x, y) != closed.pixel(x, y);
    // The caret is at most one line high and two pixels wide.
    EXPECT_LE(differing, 2 * 13) << k.name;
    SavePictures(QStringLiteral("table_open_cell_%1.png").arg(QLatin1String(k.name)), closed, open);
  }
}

// Shift+Right out of an open cell selects cells; Shift+Left back to it ends the cell selection and gives the
// cell its editor and caret again.
TEST_F(RVTableOpenCell, ShiftArrowsBackToTheOpenCellReopenIt) {
  TRVTableItemInfo* t = Insert(2, 2);
  TRVTableInplaceEdit* editor = OpenCell(t, 0, 0);
  ASSERT_NE(editor, nullptr);
  Key(editor, Qt::Key_End);
  Key(editor, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Editor(t), nullptr);
  int top = 0, left = 0, cs = 0, rs = 0;
  ASSERT_TRUE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  Key(&ed, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_FALSE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  int r = -1, c = -1;
  editor = Editor(t, &r, &c);
  ASSERT_NE(editor, nullptr) << "the cell is open again";
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(0, 0));
  EXPECT_EQ(editor->EditData().GetOffsetInCurItem(), 4) << "the caret is back after 0.0";
}

}  // namespace
}  // namespace tavrino::rv::test
