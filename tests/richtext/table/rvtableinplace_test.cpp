#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>

#include "richtext/table/rvtinplace.h"
#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

class RVTableInplace : public RVTableEdit {
 protected:
  void SetUp() override {
    RVTableEdit::SetUp();
    ed.activateWindow();
    QApplication::setActiveWindow(&ed);
  }
  void Key(QWidget* target, int key, Qt::KeyboardModifiers mods = {}) {
    QTest::keyClick(target, Qt::Key(key), mods);
    Settle();
  }
  void CloseEditor() {
    data.DestroyInplaceEditor();
    Settle();
  }
  // Undoes (or redoes) every step there is, through the cell editors as the keys would.
  void UndoAll(bool redo) {
    for (int guard = 0; guard < 100; ++guard) {
      TCustomDaruZadeEdit* cell = ed.InplaceEditEditor();
      const bool mainHas = (redo ? ed.RedoAction() : ed.UndoAction()) != rvutNone;
      if (!mainHas && !cell) return;
      if (!mainHas) {
        CloseEditor();
        continue;
      }
      Key(&ed, Qt::Key_Z, redo ? (Qt::ControlModifier | Qt::ShiftModifier) : Qt::ControlModifier);
    }
    ADD_FAILURE() << "undo did not end";
  }
  // Characters typed one key at a time, also those without a key of their own.
  static void Type(QWidget* w, const QString& text) {
    for (const QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(w, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(w, &release);
    }
  }
  static void Press(QWidget* w, QPoint at, ulong time) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    press.setTimestamp(time);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, {}, {});
    release.setTimestamp(time + 1);
    QApplication::sendEvent(w, &release);
  }
};

TEST_F(RVTableInplace, TypingAndTabbingThroughCellsUndoesAndRedoesByteForByte) {
  data.AddNL("x", 0, 0);
  ed.Format();
  ed.Caret(0, 2);
  const QByteArray beforeInsertion = ed.SaveRVF();
  auto table = std::make_unique<TRVTableItemInfo>(3, 3, &data);
  TRVTableItemInfo* t = table.get();
  ASSERT_TRUE(ed.InsertItem(QString(), std::move(table)));
  t->EditCell(0, 0);
  TRVTableInplaceEdit* cell = Editor(t);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->parentWidget(), ed.viewport());
  EXPECT_TRUE(cell->isVisible());
  EXPECT_EQ(t->GetCell(0, 0)->GetRVData(), cell->RVData.get());
  Type(cell, QStringLiteral("显示abc"));
  Key(cell, Qt::Key_Tab);
  int r = -1, c = -1;
  cell = Editor(t, &r, &c);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(0, 1));
  QTest::keyClicks(cell, QStringLiteral("x"));
  EXPECT_EQ(ed.SaveRVF().contains("x"), true);
  CloseEditor();
  EXPECT_EQ(CellText(*t, 0, 0), QStringLiteral("显示abc"));
  EXPECT_EQ(CellText(*t, 0, 1), "x");
  const QByteArray after = ed.SaveRVF();
  UndoAll(false);
  CloseEditor();
  EXPECT_EQ(ed.SaveRVF(), beforeInsertion) << ed.Dump().toStdString();
  UndoAll(true);
  CloseEditor();
  EXPECT_EQ(ed.SaveRVF(), after) << ed.Dump().toStdString();
}

TEST_F(RVTableInplace, EndToEndEditingUndoesAndRedoesByteForByte) {
  TRVTableItemInfo* t = Insert(3, 3, false);
  ed.Format();
  const TRVTableCellData* first = t->GetCell(0, 0);
  int left = 0, top = 0;
  data.GetItemClientCoords(t->GetMyItemNo(), left, top);
  QTest::mouseClick(ed.viewport(), Qt::LeftButton, {},
                    QPoint(left + first->Left() + first->Width() / 2, top + first->Top() + first->Height() / 2));
  Settle();
  int r = -1, c = -1;
  ASSERT_NE(Editor(t, &r, &c), nullptr) << "the click opened the cell";
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(0, 0));
  Type(Editor(t), QStringLiteral("显示abc"));
  Key(Editor(t), Qt::Key_Tab);
  Type(Editor(t), QStringLiteral("x"));
  ASSERT_NE(Editor(t, &r, &c), nullptr);
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(0, 1));
  // Tab on from the last cell: a row like the last one.
  t->EditCell(2, 2);
  Key(Editor(t), Qt::Key_Tab);
  ASSERT_NE(Editor(t, &r, &c), nullptr);
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(3, 0));
  EXPECT_EQ(t->RowCount(), 4);
  // Shift+arrows: out of the cell into a cell selection, which the document's keys then grow.
  t->EditCell(0, 0);
  Key(Editor(t), Qt::Key_End);
  Key(Editor(t), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Editor(t), nullptr);
  Key(&ed, Qt::Key_Down, Qt::ShiftModifier);
  int sTop = 0, sLeft = 0, cs = 0, rs = 0;
  ASSERT_TRUE(t->GetNormalizedSelectionBounds(false, sTop, sLeft, cs, rs));
  EXPECT_EQ(std::vector<int>({sTop, sLeft, rs, cs}), std::vector<int>({0, 0, 2, 2}));
  t->MergeSelectedCells(false);
  ReformatItem(t);
  EXPECT_EQ(t->GetCell(0, 0)->RowSpan(), 2);
  EXPECT_EQ(CellText(*t, 0, 0), QStringLiteral("显示abc|x"));
  t->SplitSelectedCellsVertically(2);
  ReformatItem(t);
  EXPECT_EQ(t->GetCell(0, 0)->ColSpan(), 1);
  EXPECT_NE(t->GetCell(0, 1), nullptr);
  t->InsertRowsBelow(1);
  ReformatItem(t);
  EXPECT_EQ(t->RowCount(), 5);
  t->Select(0, 2, 0, 0);
  t->DeleteSelectedCols();
  ReformatItem(t);
  EXPECT_EQ(t->ColCount(), 2);
  EXPECT_TRUE(SpansHold(*t));
  CloseEditor();
  const QByteArray after = ed.SaveRVF();
  UndoAll(false);
  CloseEditor();
  EXPECT_EQ(ed.SaveRVF(), BeforeInsertion) << ed.Dump().toStdString();
  UndoAll(true);
  CloseEditor();
  EXPECT_EQ(ed.SaveRVF(), after) << ed.Dump().toStdString();
}

TEST_F(RVTableInplace, TabInTheLastCellAppendsARowAndShiftTabInTheFirstStays) {
  TRVTableItemInfo* t = Insert(2, 2);
  t->EditCell(1, 1);
  Key(Editor(t), Qt::Key_Tab);
  int r = -1, c = -1;
  ASSERT_NE(Editor(t, &r, &c), nullptr);
  EXPECT_EQ(t->RowCount(), 3);
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(2, 0));
  t->EditCell(0, 0);
  Key(Editor(t), Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_NE(Editor(t, &r, &c), nullptr);
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(0, 0));
}

TEST_F(RVTableInplace, ArrowsOutOfTheTablePutTheCaretBesideIt) {
  TRVTableItemInfo* t = Insert(2, 2);
  const int itemNo = t->GetMyItemNo();
  t->EditCell(1, 0);
  TRVTableInplaceEdit* cell = Editor(t);
  Key(cell, Qt::Key_End);
  Key(cell, Qt::Key_Down);
  EXPECT_EQ(Editor(t), nullptr);
  EXPECT_EQ(data.GetCurItemNo(), itemNo);
  EXPECT_EQ(data.GetOffsetInCurItem(), 1);
  t->EditCell(0, 0);
  cell = Editor(t);
  Key(cell, Qt::Key_Home);
  Key(cell, Qt::Key_Left);
  EXPECT_EQ(Editor(t), nullptr);
  EXPECT_EQ(data.GetCurItemNo(), itemNo);
  EXPECT_EQ(data.GetOffsetInCurItem(), 0);
}

TEST_F(RVTableInplace, ArrowsMoveBetweenCellsAtTheirEnds) {
  TRVTableItemInfo* t = Insert(2, 2);
  t->EditCell(0, 0);
  Key(Editor(t), Qt::Key_End);
  Key(Editor(t), Qt::Key_Right);
  int r = -1, c = -1;
  ASSERT_NE(Editor(t, &r, &c), nullptr);
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(0, 1));
  Key(Editor(t), Qt::Key_Down);
  ASSERT_NE(Editor(t, &r, &c), nullptr);
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(1, 1));
}

TEST_F(RVTableInplace, ShiftArrowOutOfACellStartsACellSelection) {
  // Three rows: merging the whole height of a column would need the rows-and-columns permission.
  TRVTableItemInfo* t = Insert(3, 3);
  t->EditCell(0, 0);
  Key(Editor(t), Qt::Key_End);
  Key(Editor(t), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Editor(t), nullptr);
  int top = 0, left = 0, cs = 0, rs = 0;
  ASSERT_TRUE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  EXPECT_EQ(std::vector<int>({top, left, rs, cs}), std::vector<int>({0, 0, 1, 2}));
  t->KeyDown(Qt::Key_Down, true);
  ASSERT_TRUE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  EXPECT_EQ(std::vector<int>({top, left, rs, cs}), std::vector<int>({0, 0, 2, 2}));
  t->MergeSelectedCells(false);
  EXPECT_EQ(t->GetCell(0, 0)->RowSpan(), 2);
  EXPECT_EQ(t->GetCell(0, 0)->ColSpan(), 2);
}

TEST_F(RVTableInplace, AQuickSecondClickSelectsTheWordAndAThirdTheLine) {
  TRVTableItemInfo* t = Insert(1, 1, false, [](TRVTableItemInfo& table) {
    SetCellText(table.GetCell(0, 0), QStringLiteral("abc def"));
  });
  t->EditCell(0, 0);
  TRVTableInplaceEdit* cell = Editor(t);
  const QPoint at(cell->LeftMargin + 8 + 4, cell->TopMargin + 4);
  const ulong interval = ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  cell->FClickTime = 100000;
  Press(cell->viewport(), at, 100000 + interval / 4);
  Settle();
  TRVEditRVData& cd = cell->EditData();
  EXPECT_EQ(cell->GetSelTextW(), "abc");
  Press(cell->viewport(), at, 100000 + interval / 2);
  Settle();
  EXPECT_EQ(cell->GetSelTextW(), "abc def") << "the triple click reached the root and came back to the cell";
  cell->FClickTime = 200000;
  Press(cell->viewport(), at, 200000 + interval + 1);
  Settle();
  EXPECT_FALSE(cd.SelectionExists(false, false)) << "a slow click is a click";
}

TEST_F(RVTableInplace, UndoInAFreshCellEditorUndoesTheMainEditorsStep) {
  TRVTableItemInfo* t = Insert(2, 2);
  t->EditCell(0, 0);
  ASSERT_NE(Editor(t), nullptr);
  EXPECT_TRUE(Editor(t)->EMCanUndo()) << "asked of the main editor";
  Key(Editor(t), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ed.InplaceEditEditor(), nullptr);
  EXPECT_EQ(ed.SaveRVF(), BeforeInsertion) << ed.Dump().toStdString();
}

TEST_F(RVTableInplace, TypingInACellLeavesOneModifyItemGroupThatRestoresIt) {
  TRVTableItemInfo* t = Insert(2, 2);
  const QByteArray before = ed.SaveRVF();
  const int groups = Groups();
  t->EditCell(1, 1);
  Key(Editor(t), Qt::Key_End);
  QTest::keyClicks(Editor(t), "yz");
  Key(Editor(t), Qt::Key_Return);
  QTest::keyClicks(Editor(t), "w");
  CloseEditor();
  EXPECT_EQ(CellText(*t, 1, 1), "1.1yz|w");
  EXPECT_EQ(Groups(), groups + 1);
  EXPECT_EQ(data.UndoList->CurrentUndoType(), rvutModifyItem);
  UndoAll(false);
  CloseEditor();
  // Everything went, the table's insertion too; redo it back to the table before typing.
  EXPECT_NE(ed.SaveRVF(), before);
  Key(&ed, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  CloseEditor();
  EXPECT_EQ(ed.SaveRVF(), before);
}

TEST_F(RVTableInplace, TheCellEditorKeepsUndoOnlyWhenTheMainEditorDoes) {
  for (const int limit : {0, 5, -1}) {
    ed.SetUndoLimit(limit);
    TRVTableItemInfo* t = Insert(1, 1);
    t->EditCell(0, 0);
    ASSERT_NE(Editor(t), nullptr);
    EXPECT_EQ(Editor(t)->UndoLimit(), limit == 0 ? 0 : -1) << limit;
    CloseEditor();
    data.Clear();
  }
}

TEST_F(RVTableInplace, ProgramsInsertTextIntoTheOpenCell) {
  TRVTableItemInfo* t = Insert(1, 2);
  t->EditCell(0, 1);
  Key(Editor(t), Qt::Key_End);
  ed.InsertText(QStringLiteral("!"));
  CloseEditor();
  EXPECT_EQ(CellText(*t, 0, 1), "0.1!");
}

TEST_F(RVTableInplace, ARefusalOpensNoEditorAndKeepsTheSelection) {
  TRVTableItemInfo* t = Insert(1, 2);
  int asked = 0;
  t->OnCellEditing = [&asked](TRVTableItemInfo*, int, int, bool automatic, bool& allow) {
    EXPECT_FALSE(automatic);
    ++asked;
    allow = false;
  };
  ed.Caret(0, 1);
  t->EditCell(0, 1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Editor(t), nullptr);
  EXPECT_EQ(data.GetCurItemNo(), 0);
  t->EditCellEx(0, 1, true);
  EXPECT_NE(Editor(t), nullptr) << "unquestioning";
}

TEST_F(RVTableInplace, ClearingTheDocumentEndsTheEditQuietly) {
  TRVTableItemInfo* t = Insert(2, 2);
  std::vector<std::tuple<int, int, bool>> ends;
  t->OnCellEndEdit = [&ends](TRVTableItemInfo*, int row, int col, bool clearing) { ends.emplace_back(row, col, clearing); };
  t->EditCell(1, 0);
  t->EditCell(0, 1);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0], std::make_tuple(1, 0, false));
  data.Clear();
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[1], std::make_tuple(0, 1, true));
  EXPECT_EQ(ed.InplaceEditEditor(), nullptr);
}

TEST_F(RVTableInplace, DeletingTheEditedRowReopensTheEditorBelow) {
  TRVTableItemInfo* t = Insert(3, 2);
  t->EditCell(1, 1);
  t->DeleteRows(1, 1, false);
  int r = -1, c = -1;
  ASSERT_NE(Editor(t, &r, &c), nullptr);
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(1, 1));
  EXPECT_EQ(CellText(*t, 1, 1), "2.1");
  t->EditCell(1, 0);
  t->DeleteRows(1, 1, false);
  ASSERT_NE(Editor(t, &r, &c), nullptr);
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(0, 0)) << "the last row is the one left";
}

TEST_F(RVTableInplace, ATallEditorIsCutTo10000AndScrollsItself) {
  TRVTableItemInfo* t = Insert(1, 1);
  t->EditCell(0, 0);
  TRVTableInplaceEdit* cell = Editor(t);
  t->SetInplaceBounds(0, 0, 50, 12000);
  EXPECT_EQ(cell->height(), 10000);
  EXPECT_TRUE(cell->NormalScrolling);
  t->SetInplaceBounds(0, 0, 50, 200);
  EXPECT_EQ(cell->height(), 200);
  EXPECT_FALSE(cell->NormalScrolling);
}

TEST_F(RVTableInplace, EnteringFromTheTopPutsTheCaretUnderTheColumn) {
  TRVTableItemInfo* t = Insert(2, 3);
  ed.Format();
  const int x = t->Fmt->ColStarts[2] + 5;
  ASSERT_TRUE(t->EnterItem(rvedTop, x));
  int r = -1, c = -1;
  ASSERT_NE(Editor(t, &r, &c), nullptr);
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(0, 2));
  ASSERT_TRUE(t->EnterItem(rvedBottom, t->Fmt->ColStarts[0] + 1));
  ASSERT_NE(Editor(t, &r, &c), nullptr);
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(1, 0));
  EXPECT_FALSE(t->EnterItem(rvedTop, -100));
}

TEST_F(RVTableInplace, SavingWhileACellIsEditedSavesItsContent) {
  TRVTableItemInfo* t = Insert(2, 2);
  const QByteArray before = ed.SaveRVF();
  t->EditCell(0, 0);
  EXPECT_EQ(ed.SaveRVF(), before);
}

// The lines of a document as laid out: where each draw item stands.
QString Lines(const TCustomRVFormattedData& d) {
  QString s = QStringLiteral("%1x%2:").arg(d.DocumentWidth).arg(d.DocumentHeight);
  for (int i = 0; d.DrawItems && i < d.DrawItems->Count(); ++i) {
    const TRVDrawLineInfo* dli = (*d.DrawItems)[i];
    s += QStringLiteral(" %1@%2,%3,%4,%5").arg(dli->ItemNo).arg(dli->Left).arg(dli->Top).arg(dli->Width).arg(dli->Height);
  }
  return s;
}

// The document's layout down into the cells of its table.
QString Layout(TEditor& ed, TRVTableItemInfo& t) {
  QString s = Lines(ed.Data()) + QStringLiteral("\ntable %1x%2").arg(t.Fmt->FWidth).arg(t.Fmt->FHeight);
  for (const std::vector<int>* v : {&t.Fmt->ColStarts, &t.Fmt->RowStarts, &t.Fmt->ColWidths})
    for (const int x : *v) s += QStringLiteral(" %1").arg(x);
  for (int r = 0; r < t.RowCount(); ++r)
    for (int c = 0; c < t.ColCount(); ++c)
      if (const TRVTableCellData* cell = t.GetCell(r, c))
        s += QStringLiteral("\n%1,%2 [%3,%4,%5,%6] ").arg(r).arg(c).arg(cell->Left()).arg(cell->Top()).arg(cell->Width()).arg(
                 cell->Height()) +
             Lines(*cell);
  return s;
}

// Closing a cell editor lays out only its cell when nothing else can have moved, and the table then stands
// as a layout of the whole table would put it: on screen, in its lines and in RVF.
TEST_F(RVTableInplace, ClosingTheEditorLaysOutWhatAFullLayoutWould) {
  struct Case {
    const char* name;
    std::function<void(TRVTableInplaceEdit*)> edit;
    bool cellOnly;  // the table's other cells keep their layout
  };
  const std::vector<Case> cases = {
      {"typing on the line", [](TRVTableInplaceEdit* e) { Type(e, QStringLiteral("显示abc")); }, true},
      {"nothing typed", [](TRVTableInplaceEdit*) {}, true},
      {"a new line",
       [](TRVTableInplaceEdit* e) {
         QTest::keyClick(e, Qt::Key_Return);
         Type(e, "z");
       },
       true},
      {"the cell emptied",
       [](TRVTableInplaceEdit* e) {
         e->EditData().SelectAll();
         QTest::keyClick(e, Qt::Key_Delete);
       },
       true},
      {"a longer word on the line", [](TRVTableInplaceEdit* e) { Type(e, QStringLiteral(" abcdefghij")); }, false},
      {"a word wider than the column", [](TRVTableInplaceEdit* e) { Type(e, QString(40, 'W')); }, false},
  };
  // With the caret in one place, shown whatever its blink (a layout of the document puts it at the start).
  const auto Shown = [this] {
    ed.Caret(0, 1);
    ed.RestartCaretBlink();
    return Picture();
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    data.Clear();
    TRVTableItemInfo* t = Insert(3, 3, true, [](TRVTableItemInfo& table) {
      SetCellText(table.GetCell(1, 1), QStringLiteral("two lines"));
      table.GetCell(1, 1)->AddNL(QStringLiteral("in a cell"), 0, 0);
    });
    TRVTableInplaceEdit* cell = OpenCell(t, 1, 1);
    ASSERT_NE(cell, nullptr);
    QTest::keyClick(cell, Qt::Key_End, Qt::ControlModifier);
    k.edit(cell);
    Settle();
    const int laidOut = t->CellsFormatted;
    CloseEditor();
    if (k.cellOnly) {
      EXPECT_EQ(t->CellsFormatted, laidOut) << "the other cells were laid out again";
    }
    const QString layout = Layout(ed, *t);
    const QImage shown = Shown();
    const QByteArray rvf = ed.SaveRVF();
    Reformat(t);
    EXPECT_GT(t->CellsFormatted, laidOut);
    EXPECT_EQ(layout.toStdString(), Layout(ed, *t).toStdString());
    EXPECT_TRUE(shown == Shown()) << "the screen differs";
    EXPECT_EQ(rvf, ed.SaveRVF());
  }
}

// Typing that keeps the cell's size and minimal width leaves the table's layout alone; a new line or a word
// wider than the cell's widest lays the table out again.
TEST_F(RVTableInplace, OnlyARealSizeOrWidthChangeLaysTheTableOutWhileTyping) {
  TRVTableItemInfo* t = Insert(3, 3);
  TRVTableInplaceEdit* cell = OpenCell(t, 1, 1);
  ASSERT_NE(cell, nullptr);
  const int rowTop = t->GetCell(2, 0)->Top();
  QTest::keyClick(cell, Qt::Key_End);
  int laidOut = t->CellsFormatted;
  Type(cell, " ab");
  EXPECT_EQ(t->CellsFormatted, laidOut);
  QTest::keyClick(cell, Qt::Key_Return);
  EXPECT_GT(t->CellsFormatted, laidOut);
  EXPECT_GT(t->GetCell(2, 0)->Top(), rowTop) << "the row below moved down";
  laidOut = t->CellsFormatted;
  Type(cell, "d");
  EXPECT_EQ(t->CellsFormatted, laidOut);
  for (int i = 0; i < 2; ++i) QTest::keyClick(cell, Qt::Key_Backspace);
  EXPECT_GT(t->CellsFormatted, laidOut);
  EXPECT_EQ(t->GetCell(2, 0)->Top(), rowTop);
  laidOut = t->CellsFormatted;
  Type(cell, "wxyz");
  EXPECT_GT(t->CellsFormatted, laidOut) << "the widest word grew";
}

}  // namespace
}  // namespace tavrino::rv::test
