#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleHints>

#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/table/rvtinplace.h"
#include "realinput.h"
#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

namespace x11 = tavrino::test::x11;

// A document saved as a file under test-output, for the loads that read a file.
QString SavedAsFile(const QString& name, const QByteArray& bytes) {
  const QString file = tavrino::test::OutputPath(name);
  QFile f(file);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return file;
}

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

// Down from a cell into a cell spanning from a column left of it: the caret stays under where it was.
TEST_F(RVTableInplace, DownIntoAWideCellKeepsTheCaretUnderItsColumn) {
  const QString text(40, QLatin1Char('m'));
  TRVTableItemInfo* t = Insert(2, 2, true, [&](TRVTableItemInfo& table) {
    table.Rows().MergeCells(1, 0, 2, 1, false);
    SetCellText(table.GetCell(1, 0), text);
  });
  ed.Format();
  t->EditCell(0, 1);
  Key(Editor(t), Qt::Key_Home);
  Key(Editor(t), Qt::Key_Right);
  Key(Editor(t), Qt::Key_Down);
  Settle();
  int r = -1, c = -1;
  TRVTableInplaceEdit* cell = Editor(t, &r, &c);
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(std::make_pair(r, c), std::make_pair(1, 0));
  // One 8 px character into column 1, counted from the wide cell's left.
  const int chars = (t->Fmt->ColStarts[1] - t->Fmt->ColStarts[0]) / 8 + 1;
  ASSERT_LT(chars, text.size());
  EXPECT_EQ(cell->EditData().GetOffsetInCurItem(), chars + 1);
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

// As X11 delivers them: the first press opens the editor on the cell, its release goes to the control that took
// the press, the second press comes to the editor only as the double-click event, and a third press follows.
// The double click selects the word, the third click the line; each once.
TEST_F(RVTableInplace, AClickThatOpensTheCellAndTheDoubleClickEventSelectTheWordAndAThirdClickTheLine) {
  TRVTableItemInfo* t = Insert(1, 1, false, [](TRVTableItemInfo& table) {
    SetCellText(table.GetCell(0, 0), QStringLiteral("abc def"));
  });
  ed.Format();
  // Where "abc" stands in the outer editor: as in the cell's editor, which shows the cell as it lies.
  t->EditCell(0, 0);
  ASSERT_NE(Editor(t), nullptr);
  const QPoint outer = ed.viewport()->mapFromGlobal(
      Editor(t)->viewport()->mapToGlobal(QPoint(Editor(t)->LeftMargin + 8 + 4, Editor(t)->TopMargin + 4)));
  CloseEditor();
  ASSERT_EQ(Editor(t), nullptr);
  QStringList heard;
  ed.OnDblClick = [&](TCustomDaruZade*) { heard << "double"; };
  ed.OnRVDblClick = [&](TCustomDaruZade*, const TRVRawByteString& word, int) {
    heard << "word " + RawUnicodeToString(word);
  };
  x11::Press(ed.viewport(), outer);
  TRVTableInplaceEdit* cell = Editor(t);
  ASSERT_NE(cell, nullptr) << "the press opened the cell";
  x11::Release(ed.viewport(), outer);
  const QPoint at = cell->viewport()->mapFromGlobal(ed.viewport()->mapToGlobal(outer));
  tavrino::test::x11::detail::Mouse(cell->viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {},
                                    at);
  x11::Release(cell->viewport(), at);
  Settle();
  ASSERT_EQ(Editor(t), cell);
  EXPECT_EQ(cell->GetSelTextW(), "abc");
  EXPECT_EQ(heard, (QStringList{"double", "word abc"})) << "once each";
  x11::Click(cell->viewport(), at);
  Settle();
  ASSERT_EQ(Editor(t), cell);
  EXPECT_EQ(cell->GetSelTextW(), "abc def") << "the triple click reached the root and came back to the cell";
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

// A program opens a cell with Edit and inserts at its caret: a cell already open keeps its editor, caret and
// steps, so the insertion lands where the user typed and Ctrl+Z takes back the insertion alone.
TEST_F(RVTableInplace, EditingAnOpenCellAgainKeepsItsEditorCaretAndSteps) {
  TRVTableItemInfo* t = Insert(2, 2);
  t->EditCell(1, 1);
  TRVTableInplaceEdit* cell = Editor(t);
  ASSERT_NE(cell, nullptr);
  Key(cell, Qt::Key_End);
  QTest::keyClicks(cell, "yz");
  Settle();
  const int steps = cell->EditData().UndoList->Count();
  EXPECT_EQ(t->GetCell(1, 1)->Edit(), cell->RVData.get());
  ASSERT_EQ(Editor(t), cell);
  EXPECT_EQ(cell->EditData().UndoList->Count(), steps);
  cell->InsertText("!", false);
  EXPECT_EQ(CellText(*t, 1, 1), "1.1yz!");
  Key(cell, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(CellText(*t, 1, 1), "1.1yz");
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

// A cell selection started in another table closes the cell being edited: the selection is that table's,
// and nothing answers for the closed cell any more.
TEST_F(RVTableInplace, ACellSelectionInAnotherTableClosesTheOpenCell) {
  TRVTableItemInfo* first = Insert(1, 2);
  auto owned = std::make_unique<TRVTableItemInfo>(1, 2, &data);
  TRVTableItemInfo* other = owned.get();
  data.AddItem(QString(), std::move(owned));
  ASSERT_NE(OpenCell(first, 0, 0), nullptr);
  ASSERT_EQ(data.GetChosenItem(), first);
  other->Select(0, 0, 0, 1);
  Settle();
  EXPECT_EQ(data.FPartialSelectedItem, other);
  EXPECT_EQ(data.GetChosenItem(), nullptr);
  EXPECT_EQ(Editor(first), nullptr);
  EXPECT_EQ(ed.InplaceEditEditor(), nullptr);
  EXPECT_TRUE(data.SelectionExists(false, true)) << "the other table's cells, not the closed cell's caret";
}

// The converse: a cell opened in one table drops the cells selected in another, which would otherwise stay
// highlighted while the document no longer knows of them.
TEST_F(RVTableInplace, OpeningACellDropsTheCellsSelectedInAnotherTable) {
  TRVTableItemInfo* selected = Insert(1, 2);
  auto owned = std::make_unique<TRVTableItemInfo>(1, 2, &data);
  TRVTableItemInfo* other = owned.get();
  data.AddItem(QString(), std::move(owned));
  ed.Format();
  selected->Select(0, 0, 0, 1);
  ASSERT_EQ(data.FPartialSelectedItem, selected);
  other->EditCell(0, 0);
  ASSERT_NE(Editor(other), nullptr);
  EXPECT_FALSE(selected->State() & rvtsSelExists);
  int top = -1, left = -1, cs = 0, rs = 0;
  EXPECT_FALSE(selected->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  EXPECT_FALSE(selected->IsCellSelected(0, 0));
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

// A label deleted into the undo list belongs to the document owning the list, in the main document and in a
// cell editor that closes (and is freed) while the label waits there; undone, it belongs to its document again.
TEST_F(RVTableInplace, ALabelInTheUndoListBelongsToTheListsDocument) {
  for (const bool inCell : {false, true}) {
    SCOPED_TRACE(inCell ? "in a cell" : "at the top level");
    data.Clear();
    TDaruZadeEdit* editor = &ed;
    TRVTableItemInfo* t = nullptr;
    if (inCell) {
      t = Insert(1, 2);
      editor = OpenCell(t, 0, 0);
      ASSERT_NE(editor, nullptr);
    } else {
      data.AddNL("x", 0, 0);
      ed.Format();
      ed.Caret(0, 2);
    }
    TCustomRVData* doc = editor->RVData.get();
    auto made = std::make_unique<TRVLabelItemInfo>(doc, 0, QStringLiteral("L"));
    TRVLabelItemInfo* label = made.get();
    ASSERT_TRUE(editor->InsertItem(QString(), std::move(made)));
    EXPECT_EQ(label->ParentRVData(), doc);
    auto remove = [&] {
      const int itemNo = doc->GetItemNo(label);
      ASSERT_GE(itemNo, 0);
      static_cast<TRVEditRVData*>(doc)->SetSelectionBounds(itemNo, 0, itemNo, 1);
      ASSERT_TRUE(editor->DeleteSelection());
      EXPECT_EQ(doc->GetItemNo(label), -1);
      EXPECT_EQ(label->ParentRVData(), &data);
    };
    remove();
    editor->Undo();
    EXPECT_GE(doc->GetItemNo(label), 0) << "the undone deletion puts the label back";
    EXPECT_EQ(label->ParentRVData(), doc);
    remove();
    if (inCell) CloseEditor();
    EXPECT_EQ(label->ParentRVData(), &data);
    CloseEditor();
  }
}

// A document loaded into an open cell's editor brings its text, not the margins and direction it was saved
// with: the editor's margins are the cell's paddings.
TEST_F(RVTableInplace, LoadingADocumentIntoAnOpenCellKeepsTheCellsPaddingsAndDirection) {
  TEditor other;
  other.LeftMargin = 40;
  other.TopMargin = 30;
  other.RightMargin = 20;
  other.BottomMargin = 10;
  other.SetBiDiMode(rvbdRightToLeft);
  other.Data().AddNL("loaded", 0, 0);
  other.Format();
  const QByteArray bytes = other.SaveRVF();
  const QString file = SavedAsFile(QStringLiteral("cell_layout.rvf"), bytes);
  const std::vector<std::pair<const char*, std::function<bool(TRVTableInplaceEdit&)>>> routes = {
      {"stream",
       [&](TRVTableInplaceEdit& cell) {
         QByteArray copy = bytes;
         QBuffer in(&copy);
         in.open(QIODevice::ReadOnly);
         return cell.LoadRVFFromStream(in);
       }},
      {"file", [&](TRVTableInplaceEdit& cell) { return cell.LoadRVF(file); }},
  };
  TRVTableItemInfo* t = Insert(2, 2);
  for (const auto& [name, load] : routes) {
    SCOPED_TRACE(name);
    TRVTableInplaceEdit* cell = OpenCell(t, 0, 0);
    ASSERT_NE(cell, nullptr);
    const QMargins before(cell->LeftMargin, cell->TopMargin, cell->RightMargin, cell->BottomMargin);
    const TRVBiDiMode direction = cell->BiDiMode();
    EXPECT_TRUE(load(*cell));
    Settle();
    EXPECT_TRUE(CellText(*t, 0, 0).contains("loaded")) << CellText(*t, 0, 0).toStdString();
    EXPECT_EQ(QMargins(cell->LeftMargin, cell->TopMargin, cell->RightMargin, cell->BottomMargin), before);
    EXPECT_EQ(cell->BiDiMode(), direction);
    CloseEditor();
  }
}

// A document loaded into an open cell, or the cell's editor cleared, replaces the text the cell's steps were
// recorded on: as a load into the editor itself, it leaves no step that would undo those edits on the new text.
TEST_F(RVTableInplace, LoadingIntoAnOpenCellLeavesNoStepsOfTheTextItReplaced) {
  TEditor other;
  for (const char* line : {"AAAA", "BBBB", "CCCC"}) other.Data().AddNL(line, 0, 0);
  other.Format();
  const QByteArray rvf = other.SaveRVF();
  const QString file = SavedAsFile(QStringLiteral("cell_history.rvf"), rvf);
  const auto fromBytes = [](QByteArray bytes, const std::function<void(QIODevice&)>& read) {
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    read(in);
  };
  struct Route {
    const char* name;
    std::function<void(TRVTableInplaceEdit&)> load;
    QString text;  // what the cell holds then
  };
  const std::vector<Route> routes = {
      {"RVF stream",
       [&](TRVTableInplaceEdit& e) { fromBytes(rvf, [&](QIODevice& in) { EXPECT_TRUE(e.LoadRVFFromStream(in)); }); },
       "AAAA|BBBB|CCCC"},
      {"RVF file", [&](TRVTableInplaceEdit& e) { EXPECT_TRUE(e.LoadRVF(file)); }, "AAAA|BBBB|CCCC"},
      {"any format, RVF",
       [&](TRVTableInplaceEdit& e) { fromBytes(rvf, [&](QIODevice& in) { EXPECT_TRUE(e.LoadFromStream(in, rvynaAuto)); }); },
       "AAAA|BBBB|CCCC"},
      {"any format, text",
       [&](TRVTableInplaceEdit& e) { fromBytes("AAAA\r\nBBBB\r\nCCCC", [&](QIODevice& in) { e.LoadFromStream(in, rvynaNo); }); },
       "AAAA|BBBB|CCCC"},
      {"cleared", [](TRVTableInplaceEdit& e) { e.Clear(); }, ""},
  };
  for (const bool nested : {false, true}) {
    for (const Route& route : routes) {
      SCOPED_TRACE(std::string(route.name) + (nested ? ", nested cell" : ""));
      data.Clear();
      TRVTableItemInfo* t = Insert(2, 2);
      // Steps of the cell's text: some handed to the document when the cell closed, one still the cell's own.
      TRVTableInplaceEdit* cell = OpenCell(t, 0, 0);
      ASSERT_NE(cell, nullptr);
      Key(cell, Qt::Key_End);
      Key(cell, Qt::Key_Return);
      Type(cell, "yy");
      CloseEditor();
      cell = OpenCell(t, 0, 0);
      ASSERT_NE(cell, nullptr);
      TRVTableInplaceEdit* target = cell;
      TRVTableItemInfo* holder = t;
      Key(cell, Qt::Key_End);
      if (nested) {
        auto table = std::make_unique<TRVTableItemInfo>(1, 1, &cell->EditData());
        SetCellText(table->GetCell(0, 0), QStringLiteral("in"));
        holder = table.get();
        ASSERT_TRUE(cell->InsertItem(QString(), std::move(table)));
        Settle();
        holder->EditCell(0, 0);
        target = Editor(holder);
        ASSERT_NE(target, nullptr);
        Key(target, Qt::Key_End);
      }
      Type(target, "z");
      route.load(*target);
      Settle();
      EXPECT_EQ(CellText(*holder, 0, 0), route.text);
      CloseEditor();
      EXPECT_EQ(ed.UndoAction(), rvutNone);
      EXPECT_EQ(ed.RedoAction(), rvutNone);
      const QByteArray loaded = ed.SaveRVF();
      Key(&ed, Qt::Key_Z, Qt::ControlModifier);
      CloseEditor();
      EXPECT_EQ(ed.SaveRVF(), loaded) << "an undo after the load changed the document";
      EXPECT_EQ(CellText(*holder, 0, 0), route.text);
    }
  }
}

TEST_F(RVTableInplace, SavingWhileACellIsEditedSavesItsContent) {
  TRVTableItemInfo* t = Insert(2, 2);
  const QByteArray before = ed.SaveRVF();
  t->EditCell(0, 0);
  EXPECT_EQ(ed.SaveRVF(), before);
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

// The window grows under an open cell: the table's new layout moves the editor onto its cell, which is now
// wider, and the editor's lines break anew with the caret where it was, as the cell itself would lay out.
TEST_F(RVTableInplace, ACellEditorFollowsItsCellToAnotherWidthKeepingTheCaret) {
  TRVTableItemInfo* t = Insert(1, 2, true, [](TRVTableItemInfo& table) {
    table.SetBestWidth(-100);
    SetCellText(table.GetCell(0, 0), QStringLiteral("words that wrap in a narrow cell"));
  });
  ed.resize(200, 200);
  TRVTableInplaceEdit* cell = OpenCell(t, 0, 0);
  ASSERT_NE(cell, nullptr);
  TRVEditRVData& ced = cell->EditData();
  ced.SetSelectionBounds(0, 12, 0, 12);
  const int narrowLines = cell->EditData().DrawItems->Count();
  ASSERT_GT(narrowLines, 1);
  const QImage narrow = Picture();
  ed.resize(500, 200);
  Settle();
  ASSERT_EQ(Editor(t), cell) << "the editor stays open";
  const TRVTableCellData* c = t->GetCell(0, 0);
  EXPECT_EQ(cell->width(), c->Width()) << "on its cell";
  int left = 0, top = 0;
  data.GetItemClientCoords(t->GetMyItemNo(), left, top);
  EXPECT_EQ(cell->pos(), QPoint(left + c->Left(), top + c->Top()));
  EXPECT_LT(ced.DrawItems->Count(), narrowLines) << "fewer lines in the wider cell";
  int s = -1, so = -1, e = -1, eo = -1;
  ced.GetSelectionBounds(s, so, e, eo, true);
  EXPECT_EQ(std::make_tuple(s, so, e, eo), std::make_tuple(0, 12, 0, 12)) << "the caret stays";
  SavePictures(QStringLiteral("table-inplace-wider-cell.png"), narrow, Picture());
  // The row is as high as the cell's fewer lines, as a layout of the whole would make it.
  const QString open = Layout(ed, *t) + QStringLiteral("\n") + TableLayout(*t, QString());
  Reformat(t);
  EXPECT_EQ(open.toStdString(), (Layout(ed, *t) + QStringLiteral("\n") + TableLayout(*t, QString())).toStdString());
  ASSERT_EQ(Editor(t), cell);
  // The editor's lines are those of the cell laid out at its width.
  const int editorLines = ced.DrawItems->Count();
  CloseEditor();
  EXPECT_EQ(t->GetCell(0, 0)->DrawItems->Count(), editorLines);
}

// While a cell editor has the focus, the main editor counts as focused: its selection and caret are drawn as
// those of the focused control; the focus given to the main editor goes on to the cell.
TEST_F(RVTableInplace, TheMainEditorIsFocusedThroughItsCellEditor) {
  TRVTableItemInfo* t = Insert(2, 2);
  TRVTableInplaceEdit* cell = OpenCell(t, 1, 1);
  ASSERT_NE(cell, nullptr);
  cell->setFocus();
  ASSERT_TRUE(cell->hasFocus());
  EXPECT_FALSE(ed.hasFocus());
  EXPECT_TRUE(ed.FocusedEx());
  EXPECT_TRUE(data.IsControlFocused());
  QLineEdit elsewhere(&ed);
  elsewhere.show();
  elsewhere.setFocus();
  ASSERT_TRUE(elsewhere.hasFocus());
  EXPECT_FALSE(ed.FocusedEx());
  EXPECT_FALSE(cell->FocusedEx());
  ed.setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(cell->hasFocus()) << "the focus goes on to the open cell";
  EXPECT_TRUE(ed.FocusedEx());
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

// Edits that change cells lay out only what they reach: the changed cell, the rows it moves, the columns its
// minimal width moves. Whatever the edits, the table then stands exactly as a layout of the whole would put
// it: in its lines, the nested tables' and on screen.
TEST_F(RVTableInplace, LayingOutWhatAnEditReachesGivesTheFullLayout) {
  using TStep = std::function<void(TRVTableItemInfo*)>;
  const auto open = [this](int r, int c) {
    return [this, r, c](TRVTableItemInfo* t) {
      TRVTableInplaceEdit* e = OpenCell(t, r, c);
      ASSERT_NE(e, nullptr);
      TRVEditRVData& ced = e->EditData();
      const int last = ced.ItemCount() - 1;
      ced.SetSelectionBounds(last, ced.GetOffsAfterItem(last), last, ced.GetOffsAfterItem(last));
    };
  };
  // Keys in the open cell editor, "\n" for Return, "\b" for Backspace, "\t" for Tab.
  const auto keys = [this](const QString& text) {
    return [this, text](TRVTableItemInfo* t) {
      for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        TRVTableInplaceEdit* e = Editor(t);
        ASSERT_NE(e, nullptr) << "before key " << i;
        if (ch == '\n' || ch == '\b' || ch == '\t')
          QTest::keyClick(e, ch == '\n' ? Qt::Key_Return : ch == '\b' ? Qt::Key_Backspace : Qt::Key_Tab);
        else
          Type(e, QString(ch));
        Settle();
      }
    };
  };
  const TStep close = [this](TRVTableItemInfo*) { CloseEditor(); };
  const auto group = [this](const std::function<void(TRVTableItemInfo*)>& op) {
    return [this, op](TRVTableItemInfo* t) {
      data.DestroyInplaceEditor();
      InGroup([&] { op(t); });
      ed.Format();
    };
  };
  const auto undo = [this](bool redo) {
    return [this, redo](TRVTableItemInfo*) {
      redo ? ed.Redo() : ed.Undo();
      Settle();
    };
  };
  struct Case {
    const char* name;
    std::vector<TStep> steps;
  };
  const std::vector<Case> cases = {
      {"lines added in a cell", {open(1, 1), keys("\nz\n\nzz")}},
      {"lines added, the cell closed", {open(1, 1), keys("\nz\nzz"), close}},
      {"lines removed", {open(3, 2), keys("\b\b\b\b\b\b\b\b\b\b\b\b")}},
      {"lines removed, the cell closed", {open(3, 2), keys("\b\b\b\b\b\b\b\b\b\b\b\b"), close}},
      {"Tab across cells typing", {open(0, 0), keys("ab\tc\n\td\te\tf\n\tg\t\t\t")}},
      {"a word wider than the column's widest", {open(2, 1), keys(" abcdefghijkl\tx")}},
      {"a word wider than the window", {open(2, 1), keys(QStringLiteral(" ") + QString(60, 'W')), close}},
      {"the widest word removed again", {open(2, 1), keys(" abcdefghijkl\b\b\b\b\b\b\b\b\b\b\b\b\b"), close}},
      {"a row-spanning cell grows", {open(1, 0), keys("\na\nb\nc\td\ne"), close}},
      {"a column-spanning cell gets a long word", {open(0, 2), keys(" abcdefghijklmnopq"), close}},
      {"a nested cell grows", {open(2, 3), keys("\nn\nnn\tm\n"), close}},
      {"cells merged, then typed into",
       {group([](TRVTableItemInfo* t) { t->MergeCells(3, 0, 2, 1, true); }), open(3, 0), keys("\nq\n\tr")}},
      {"cells unmerged, undone and redone, then typed into",
       {group([](TRVTableItemInfo* t) { t->UnmergeCells(0, 2, 2, 1, false, true); }), undo(false), undo(true),
        open(0, 3), keys("\nu\tv\n")}},
      {"typing undone and redone",
       {open(1, 1), keys("\nz\n"), close, undo(false), undo(true), undo(false), open(1, 2), keys("\ny")}},
      {"a program changes one cell",
       {[this](TRVTableItemInfo* t) {
          TRVTableCellData* cell = t->GetCell(3, 3);
          cell->SetItemTextW(0, QStringLiteral("a program's longer words"));
          cell->AddNL(QStringLiteral("and a line"), 0, 0);
          t->CellChanged(cell);
          ed.Format();
        },
        open(1, 1), keys("x"), close}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    data.Clear();
    TRVTableItemInfo* t = Insert(4, 4, true, [](TRVTableItemInfo& table) {
      SetCellText(table.GetCell(3, 2), QStringLiteral("two lines"));
      table.GetCell(3, 2)->AddNL(QStringLiteral("in a cell"), 0, 0);
      table.MergeCells(1, 0, 1, 2, true);
      table.MergeCells(0, 2, 2, 1, true);
      auto nested = std::make_unique<TRVTableItemInfo>(2, 2, table.GetCell(2, 3));
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) SetCellText(nested->GetCell(r, c), QStringLiteral("n%1%2").arg(r).arg(c));
      table.GetCell(2, 3)->AddItem(QString(), std::move(nested));
    });
    ed.Format();
    for (const TStep& step : k.steps) {
      step(t);
      if (::testing::Test::HasFatalFailure()) return;
    }
    Settle();
    const int laidOut = t->CellsFormatted;
    // The cell editor's own lines are those of its cell laid out as the rest of the table is.
    const QString open = Layout(ed, *t) + QStringLiteral("\n") + TableLayout(*t, QString());
    Reformat(t);
    EXPECT_GT(t->CellsFormatted, laidOut);
    EXPECT_EQ(open.toStdString(), (Layout(ed, *t) + QStringLiteral("\n") + TableLayout(*t, QString())).toStdString());
    CloseEditor();
    const QString closed = Layout(ed, *t) + QStringLiteral("\n") + TableLayout(*t, QString());
    ed.Caret(0, 1);
    ed.RestartCaretBlink();
    const QImage shown = Picture();
    const QByteArray rvf = ed.SaveRVF();
    Reformat(t);
    EXPECT_EQ(closed.toStdString(), (Layout(ed, *t) + QStringLiteral("\n") + TableLayout(*t, QString())).toStdString());
    ed.Caret(0, 1);
    ed.RestartCaretBlink();
    EXPECT_TRUE(shown == Picture()) << "the screen differs";
    EXPECT_EQ(rvf, ed.SaveRVF());
  }
}

// A word typed into or taken out of an open cell moves the table's minimal width, though not the editor's own
// (which breaks inside words): the table and the document's width follow it as a layout of the whole would
// give them, on every kind of width, also where the table is wider than the window and also by Ctrl+Z.
TEST_F(RVTableInplace, AWordTypedOrRemovedInAnOpenCellSizesTheTableAsAFullLayout) {
  const auto fixedCols = [](TRVTableItemInfo& t) {
    for (int c = 0; c < t.ColCount(); ++c) t.GetCell(1, c)->SetBestWidth(40 + 10 * c);
  };
  const auto percentTable = [](TRVTableItemInfo& t) { t.SetBestWidth(-50); };
  const auto fixedTable = [](TRVTableItemInfo& t) { t.SetBestWidth(150); };
  const auto percentCols = [](TRVTableItemInfo& t) {
    t.GetCell(0, 0)->SetBestWidth(-20);
    t.GetCell(0, 2)->SetBestWidth(-30);
  };
  const auto mergedFixed = [](TRVTableItemInfo& t) {
    t.MergeCells(0, 0, 2, 1, true);
    t.GetCell(0, 0)->SetBestWidth(120);
  };
  const QString wide(30, 'W');
  struct Case {
    const char* name;
    std::function<void(TRVTableItemInfo&)> prepare;
    int row, col;
    QString keys;     // "\b" for Backspace
    bool reopen;      // closed after the keys, opened again, and two letters taken out
  };
  const std::vector<Case> cases = {
      {"automatic table, long word", nullptr, 0, 1, wide, false},
      {"automatic table, long word shortened", nullptr, 0, 1, wide, true},
      {"fixed columns, long word", fixedCols, 0, 1, wide, false},
      {"fixed columns, long word shortened", fixedCols, 0, 1, wide, true},
      {"fixed columns, word removed", fixedCols, 0, 1, wide + QString(30, '\b'), false},
      {"percent table, long word", percentTable, 1, 1, wide, false},
      {"percent table, long word shortened", percentTable, 1, 1, wide, true},
      {"fixed table, long word", fixedTable, 0, 2, wide, false},
      {"percent columns, long word", percentCols, 0, 0, wide, false},
      {"percent columns, free column shortened", percentCols, 1, 1, wide, true},
      {"fixed merged cell, long word", mergedFixed, 0, 0, wide, false},
      {"fixed merged cell, long word shortened", mergedFixed, 0, 0, wide, true},
  };
  const auto keys = [this](TRVTableInplaceEdit* e, const QString& text) {
    for (const QChar ch : text) {
      if (ch == '\b')
        QTest::keyClick(e, Qt::Key_Backspace);
      else
        Type(e, QString(ch));
      Settle();
    }
  };
  const auto whole = [this](TRVTableItemInfo* t) {
    return (Layout(ed, *t) + QStringLiteral("\n") + TableLayout(*t, QString())).toStdString();
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    data.Clear();
    TRVTableItemInfo* t = Insert(2, 3, true, k.prepare);
    ed.Format();
    TRVTableInplaceEdit* e = OpenCell(t, k.row, k.col);
    ASSERT_NE(e, nullptr);
    Key(e, Qt::Key_End);
    keys(e, k.keys);
    if (k.reopen) {
      CloseEditor();
      e = OpenCell(t, k.row, k.col);
      ASSERT_NE(e, nullptr);
      Key(e, Qt::Key_End);
      keys(e, QStringLiteral("\b\b"));
    }
    const std::string open = whole(t);
    Reformat(t);
    EXPECT_EQ(open, whole(t));
    // Ctrl+Z opens the cell again and takes the last letter back in it.
    CloseEditor();
    ed.Undo();
    Settle();
    const std::string undone = whole(t);
    Reformat(t);
    EXPECT_EQ(undone, whole(t)) << "after Ctrl+Z";
  }
}

// What the program of the outer editor hears: the event, its sender, an item number (or style) and a point.
struct THeard {
  QString Event;
  const void* Sender;
  int No;
  QPoint At;
  bool operator==(const THeard&) const = default;
};

std::ostream& operator<<(std::ostream& os, const THeard& h) {
  return os << h.Event.toStdString() << " from " << h.Sender << " no " << h.No << " at " << h.At.x() << ","
            << h.At.y();
}

TEST_F(RVTableInplace, TheCellEditorsMouseReachesTheProgramAsTheOuterEditors) {
  TRVTableItemInfo* t = Insert(2, 2, true, [](TRVTableItemInfo& table) {
    SetCellText(table.GetCell(1, 1), QStringLiteral("abc def"));
  });
  std::vector<THeard> heard;
  ed.OnRVMouseDown = [&](TCustomDaruZade* s, Qt::MouseButton, Qt::KeyboardModifiers, int itemNo, int x, int y) {
    heard.push_back({"RVMouseDown", s, itemNo, {x, y}});
  };
  ed.OnRVMouseUp = [&](TCustomDaruZade* s, Qt::MouseButton, Qt::KeyboardModifiers, int itemNo, int x, int y) {
    heard.push_back({"RVMouseUp", s, itemNo, {x, y}});
  };
  ed.OnClick = [&](TCustomDaruZade* s) { heard.push_back({"Click", s, -1, {}}); };
  ed.OnRVDblClick = [&](TCustomDaruZade* s, const TRVRawByteString& word, int styleNo) {
    heard.push_back({"RVDblClick " + RawUnicodeToString(word), s, styleNo, {}});
  };
  ed.OnMouseMove = [&](TCustomDaruZade* s, Qt::KeyboardModifiers, int x, int y) {
    heard.push_back({"MouseMove", s, -1, {x, y}});
  };
  ed.OnDragOver = [&](TCustomDaruZade* s, QObject*, int x, int y, bool& accept) {
    heard.push_back({"DragOver", s, -1, {x, y}});
    accept = true;
  };
  ed.OnDragDrop = [&](TCustomDaruZade* s, QObject*, int x, int y) { heard.push_back({"DragDrop", s, -1, {x, y}}); };
  ed.OnEndDrag = [&](TCustomDaruZade* s, QObject*, int x, int y) { heard.push_back({"EndDrag", s, -1, {x, y}}); };
  ed.Format();
  t->EditCell(1, 1);
  TRVTableInplaceEdit* cell = Editor(t);
  ASSERT_NE(cell, nullptr);
  const QPoint at(cell->LeftMargin + 8 + 4, cell->TopMargin + 4);  // in "abc"
  const QPoint outer = ed.viewport()->mapFromGlobal(cell->viewport()->mapToGlobal(at));
  ASSERT_GT(outer.x(), at.x() + 50) << "the cell stands away from the editor's corner";
  const int tableNo = t->GetMyItemNo();
  const THeard down{"RVMouseDown", &ed, tableNo, outer}, up{"RVMouseUp", &ed, tableNo, outer},
      click{"Click", &ed, -1, {}};
  QObject other;
  ulong time = 100000;
  const struct {
    const char* what;
    std::function<void()> act;
    std::vector<THeard> expected;
  } cases[] = {
      {"a click", [&] { Press(cell->viewport(), at, time += 10000); }, {down, click, up}},
      {"a double click on a word", [&] { x11::DoubleClick(cell->viewport(), at); },
       {down, click, up, {"RVDblClick abc", &ed, 0, {}}, down, up}},
      {"a move",
       [&] {
         QMouseEvent move(QEvent::MouseMove, at, cell->viewport()->mapToGlobal(at), Qt::NoButton, {}, {});
         QApplication::sendEvent(cell->viewport(), &move);
       },
       {{"MouseMove", &ed, -1, outer}}},
      {"a drag over it",
       [&] {
         bool accept = false;
         cell->DragOver(&other, at.x(), at.y(), accept);
         EXPECT_TRUE(accept);
       },
       {{"DragOver", &ed, -1, outer}}},
      {"a drop on it", [&] { cell->DragDrop(&other, at.x(), at.y()); }, {{"DragDrop", &ed, -1, outer}}},
      {"the end of a drag from it", [&] { cell->DoEndDrag(&other, at.x(), at.y()); }, {{"EndDrag", &ed, -1, outer}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    heard.clear();
    k.act();
    Settle();
    EXPECT_EQ(heard, k.expected);
    EXPECT_EQ(Editor(t), cell);
  }
}

TEST_F(RVTableInplace, ANestedCellEditorReportsTheOutermostItemAtTheRootsCoordinates) {
  TRVTableItemInfo* t = Insert(1, 2);
  std::vector<THeard> heard;
  ed.OnRVMouseDown = [&](TCustomDaruZade* s, Qt::MouseButton, Qt::KeyboardModifiers, int itemNo, int x, int y) {
    heard.push_back({"RVMouseDown", s, itemNo, {x, y}});
  };
  t->EditCell(0, 1);
  TRVTableInplaceEdit* cell = Editor(t);
  ASSERT_NE(cell, nullptr);
  auto nested = std::make_unique<TRVTableItemInfo>(1, 1, &cell->EditData());
  SetCellText(nested->GetCell(0, 0), QStringLiteral("in"));
  TRVTableItemInfo* inner = nested.get();
  Key(cell, Qt::Key_End);
  ASSERT_TRUE(cell->InsertItem(QString(), std::move(nested)));
  Settle();
  inner->EditCell(0, 0);
  TRVTableInplaceEdit* innerCell = Editor(inner);
  ASSERT_NE(innerCell, nullptr);
  EXPECT_EQ(inner->GetTopLevelItemNo(), t->GetMyItemNo());
  const QPoint at(innerCell->LeftMargin + 4, innerCell->TopMargin + 4);
  Press(innerCell->viewport(), at, 100000);
  Settle();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(),
            (THeard{"RVMouseDown", &ed, t->GetMyItemNo(), ed.viewport()->mapFromGlobal(innerCell->viewport()->mapToGlobal(at))}));
}

TEST_F(RVTableInplace, TheCellEditorReadsAndSelectsWordsAsTheOuterEditorDoes) {
  TRVTableItemInfo* t = Insert(1, 1, false, [](TRVTableItemInfo& table) {
    SetCellText(table.GetCell(0, 0), QStringLiteral("ab-cd ef"));
  });
  ed.Delimiters = QStringLiteral(" ");
  ed.RVFTextStylesReadMode = rvf_sIgnore;
  ed.RVFParaStylesReadMode = rvf_sInsertMap;
  t->EditCell(0, 0);
  TRVTableInplaceEdit* cell = Editor(t);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->Delimiters, ed.Delimiters);
  EXPECT_EQ(cell->RVFTextStylesReadMode, rvf_sIgnore);
  EXPECT_EQ(cell->RVFParaStylesReadMode, rvf_sInsertMap);
  // A double click takes the word as the outer editor's delimiters cut it.
  const QPoint at(cell->LeftMargin + 4, cell->TopMargin + 4);
  x11::DoubleClick(cell->viewport(), at);
  Settle();
  EXPECT_EQ(cell->GetSelTextW(), "ab-cd");
  // Its RTF reading settings and document parameters are the outer editor's.
  EXPECT_FALSE(cell->RTFReaderAssigned());
  EXPECT_EQ(cell->GetRTFReadProperties(), ed.GetRTFReadProperties());
  EXPECT_EQ(cell->EditData().GetRTFReadProperties(), ed.GetRTFReadProperties());
  EXPECT_TRUE(cell->RTFReaderAssigned());
  EXPECT_EQ(cell->EditData().GetDocParameters(false), nullptr);
  EXPECT_EQ(cell->EditData().GetDocParameters(true), ed.GetDocParameters());
  EXPECT_TRUE(cell->DocParametersAssigned());
}

TEST_F(RVTableInplace, OnTheDocumentsCanvasAnOpenCellShowsAsTheClosedCell) {
  TRVTableItemInfo* t = Insert(2, 2, true, [](TRVTableItemInfo& table) {
    table.SetCellPadding(3);
    table.GetCell(1, 0)->AddNL(QStringLiteral("two"), 0, 0);  // a taller row
    table.GetCell(1, 0)->AddNL(QStringLiteral("three"), 0, 0);
    table.GetCell(1, 1)->SetVAlign(rvcBottom);
  });
  ed.Format();
  auto paint = [this](bool inplaceOnMainCanvas) { return PaintedOnOwnCanvas(inplaceOnMainCanvas); };
  const QImage closed = paint(true);
  for (const auto& [row, col] : {std::pair{1, 1}, std::pair{0, 1}, std::pair{1, 0}}) {
    SCOPED_TRACE(testing::Message() << "cell " << row << "," << col);
    t->EditCell(row, col);
    ASSERT_NE(Editor(t), nullptr);
    const QImage open = paint(true);
    EXPECT_TRUE(open == closed);
    EXPECT_FALSE(paint(false) == closed) << "on the screen the editor shows the text itself";
    if (row == 1 && col == 1) SavePictures("table_inplace_on_main_canvas.png", open, closed);
    CloseEditor();
  }
}

// A read-only editor follows its links, and any editor while they are in use (Ctrl held): while a cell is open
// and after it was closed, each link still answers to its own number, the one a click reports and
// GetJumpPointLocation finds it by.
TEST_F(RVTableInplace, LinksKeepTheirNumbersWhileACellIsOpenAndAfterItIsClosed) {
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read-only" : "links in use");
    ed.SetReadOnly(false);
    data.Clear();
    ed.Text(2)->Jump = true;
    TRVTableItemInfo* t = Insert(1, 3, false, [](TRVTableItemInfo& table) {
      SetCellText(table.GetCell(0, 0), QStringLiteral("aa"), 2);
      SetCellText(table.GetCell(0, 1), QStringLiteral("bb"), 2);
      SetCellText(table.GetCell(0, 2), QStringLiteral("cc"), 2);
    });
    data.AddNL(QStringLiteral("zz"), 2, 0);
    ed.Format();
    if (readOnly)
      ed.SetReadOnly(true);
    else
      data.BuildJumpsInfo(false);  // as a held Ctrl does with rvoCtrlJumps
    const auto links = [this] {
      QStringList found;
      for (int id = 0; id < 6; ++id) {
        TCustomRVFormattedData* doc = nullptr;
        int itemNo = -1;
        ed.GetJumpPointLocation(id, doc, itemNo);
        found << (doc && itemNo >= 0 ? doc->GetItemTextW(itemNo) : QStringLiteral("-"));
      }
      return found.join(' ').toStdString();
    };
    ASSERT_EQ(links(), "aa bb cc zz - -");
    for (const int col : {1, 2, 0}) {
      t->EditCell(0, col);
      ASSERT_NE(Editor(t), nullptr) << col;
      EXPECT_EQ(links(), "aa bb cc zz - -") << "cell " << col << " open";
      CloseEditor();
      EXPECT_EQ(links(), "aa bb cc zz - -") << "cell " << col << " closed";
    }
  }
  ed.SetReadOnly(false);
}


// Undoing or redoing a cell's edit from the document opens the cell again where the view already shows it: the
// view does not run to the document's top (the cell's caret position read as the document's) and back.
TEST_F(RVTableInplace, UndoingACellsEditLeavesTheViewOnTheTable) {
  for (int i = 0; i < 40; ++i) data.AddNL(QStringLiteral("line %1").arg(i), 0, 0);
  ed.Format();
  ed.Caret(data.ItemCount() - 1, 2);
  auto owned = std::make_unique<TRVTableItemInfo>(2, 2, &data);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) SetCellText(owned->GetCell(r, c), QStringLiteral("%1.%2").arg(r).arg(c));
  TRVTableItemInfo* t = owned.get();
  ASSERT_TRUE(ed.InsertItem(QString(), std::move(owned)));
  for (int i = 0; i < 40; ++i) data.AddNL(QStringLiteral("after %1").arg(i), 0, 0);
  ed.Format();
  int x = 0, y = 0;
  data.GetItemClientCoords(t->GetMyItemNo(), x, y);
  ed.ScrollTo(data.GetVOffs() + y - 50);
  const int shown = data.GetVOffs();
  ASSERT_GT(shown, 100);
  t->EditCell(1, 1);
  Key(Editor(t), Qt::Key_End);
  QTest::keyClicks(Editor(t), "xy");
  CloseEditor();
  ASSERT_EQ(data.GetVOffs(), shown);
  std::vector<int> seen;
  ed.OnCaretMove = [&](TCustomDaruZadeEdit*) { seen.push_back(data.GetVOffs()); };
  const auto noJump = [&](const char* what) {
    for (const int v : seen) EXPECT_EQ(v, shown) << what;
    EXPECT_EQ(data.GetVOffs(), shown) << what;
    seen.clear();
  };
  ed.Undo();
  Settle();
  EXPECT_EQ(CellText(*t, 1, 1), "1.1x");
  noJump("undo");
  CloseEditor();
  ed.Redo();
  Settle();
  EXPECT_EQ(CellText(*t, 1, 1), "1.1xy");
  noJump("redo");
  ed.OnCaretMove = nullptr;
}

}  // namespace
}  // namespace tavrino::rv::test
