/*
 * Drives tables in a live editor, and in a viewer for controls, to check how a cell is entered,
 * edited and left. While a cell is edited, its contents are held by an in-place editor with a
 * document of its own, so the tests read that document and return to the cell after the editor is
 * destroyed. Choosing, focus, hyperlink numbers and undo all cross the border between the cell
 * editor and the main one, and the checks are made on both sides. Some of this work waits for
 * posted events, so a test runs those before it looks at the result.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QMouseEvent>

#include "richtext/base/rvbitmap.h"
#include "richtext/document/rvback.h"
#include "richtext/table/rvtinplace.h"
#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

// Adds to the table editing fixture what these tests share: an active window, mouse moves without
// a button, hyperlink numbers and the document saved in four formats.
class RVTableCellEntry : public RVTableEdit {
 protected:
  // The base set-up comes first because it prepares the editor. The window is then made active,
  // since a cell editor gets the keyboard focus only in an active window.
  void SetUp() override {
    RVTableEdit::SetUp();
    ed.activateWindow();
    QApplication::setActiveWindow(&ed);
  }
  QPoint CellCentre(TRVTableItemInfo* t, int r, int c) {
    int left = 0, top = 0;
    data.GetItemClientCoords(t->GetMyItemNo(), left, top);
    const TRVTableCellData* cell = t->GetCell(r, c);
    return QPoint(left + cell->Left() + cell->Width() / 2, top + cell->Top() + cell->Height() / 2);
  }
  // The mouse moved over an editor without a button held.
  static void Hover(TCustomDaruZadeEdit* editor, QPoint p, Qt::KeyboardModifiers mods = {}) {
    // Both positions are given because a mouse event carries a local and a global one. The event
    // is sent and not queued, so the editor has handled it when this returns.
    QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(editor->viewport()->mapToGlobal(p)), Qt::NoButton,
                     Qt::NoButton, mods);
    QCoreApplication::sendEvent(editor->viewport(), &move);
  }
  // The number the document gives the hyperlink at an item of a (sub-)document.
  static int JumpNo(TCustomRVData* d, int itemNo) { return d->GetItem(itemNo)->JumpID + d->FFirstJumpNo; }
  // The document as RTF, classic HTML, HTML with CSS and text.
  std::vector<QByteArray> Saves() {
    // The order matters to callers that pick a result by index: 0 is RTF, 1 classic HTML, 2 HTML
    // with CSS, 3 text.
    const std::vector<std::function<bool(QIODevice&)>> writers = {
        [this](QIODevice& s) { return ed.SaveRTFToStream(s, false); },
        [this](QIODevice& s) { return ed.SaveHTMLToStream(s, QString(), "T", "img", {}); },
        [this](QIODevice& s) {
          return ed.SaveHTMLToStreamEx(s, QString(), "T", "img", QString(), QString(), QString(), {});
        },
        [this](QIODevice& s) { return ed.SaveTextToStreamW(QString(), s, 80, false, false); }};
    std::vector<QByteArray> out;
    for (const auto& write : writers) {
      // A fresh array for each writer, so no format is appended to the one before.
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      EXPECT_TRUE(write(buffer));
      out.push_back(bytes);
    }
    return out;
  }
};

// ---- choosing a cell

TEST_F(RVTableCellEntry, ChoosingACellInAnEditorOpensItsEditorOnTheCellsSelection) {
  TRVTableItemInfo* t = Insert(2, 2, true, [](TRVTableItemInfo& table) {
    SetCellText(table.GetCell(1, 1), QStringLiteral("abc def"));
  });
  ed.Format();
  ed.Caret(0, 1);
  // What a program or a search leaves selected in the cell before choosing it.
  t->GetCell(1, 1)->SetSelectionBounds(0, 5, 0, 8);
  // Names the cell by row and column, the same kind of location a cell reports for itself, so a
  // found place can be chosen without knowing that it lies in a table.
  const TRVTableStoreSubRVData at(1, 1);
  t->ChooseSubRVData(&at);
  int r = -1, c = -1;
  TRVTableInplaceEdit* editor = Editor(t, &r, &c);
  ASSERT_NE(editor, nullptr) << "in an editor the chosen cell is edited";
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(1, 1));
  EXPECT_EQ(std::make_pair(t->ChosenCellRow, t->ChosenCellCol), std::make_pair(1, 1));
  // In "abc def" offset 5 stands before the "d" and 8 behind the "f", so the range set in the cell
  // reads "def" in its editor.
  EXPECT_EQ(editor->GetSelTextW(), "def") << "the cell's selection came along";
  // With an editor open, the chosen data is the editor's document and not the cell, whose contents
  // the editor now holds.
  EXPECT_EQ(data.GetChosenRVData(), editor->RVData.get());
  EXPECT_EQ(data.GetCurItemNo(), t->GetMyItemNo()) << "the document selects the table";
  // Choosing it again leaves the editor as it is.
  editor->EditData().SetSelectionBounds(0, 1, 0, 4);
  // The selection was moved to "abc" just before. If choosing the same cell again rebuilt the
  // editor or copied the selection anew, this would not survive.
  t->ChooseCell(1, 1);
  EXPECT_EQ(Editor(t), editor);
  EXPECT_EQ(editor->GetSelTextW(), "abc");
  // Another cell: the editor moves there.
  t->ChooseCell(0, 0);
  // The variables still hold (1, 1) from before, so (0, 0) shows that they were filled again for
  // the new cell.
  ASSERT_NE(Editor(t, &r, &c), nullptr);
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(0, 0));
  // Leaving the first cell must give its contents back to the grid.
  EXPECT_EQ(CellText(*t, 1, 1), "abc def");
}

TEST_F(RVTableCellEntry, ACellTheApplicationKeepsFromEditingIsChosenWithoutAnEditor) {
  TRVTableItemInfo* t = Insert(1, 2, true, [](TRVTableItemInfo& table) {
    SetCellText(table.GetCell(0, 1), QStringLiteral("abc def"));
  });
  ed.Format();
  // The program's veto stops the editor and not the choice: the cell is still recorded as chosen
  // and keeps its own selection.
  t->OnCellEditing = [](TRVTableItemInfo*, int, int, bool, bool& allow) { allow = false; };
  t->GetCell(0, 1)->SetSelectionBounds(0, 1, 0, 4);
  t->ChooseCell(0, 1);
  EXPECT_EQ(Editor(t), nullptr);
  EXPECT_EQ(std::make_pair(t->ChosenCellRow, t->ChosenCellCol), std::make_pair(0, 1));
  // Without an editor the chosen data is the cell itself, unlike in the test above.
  EXPECT_EQ(data.GetChosenRVData(), t->GetCell(0, 1));
  int s = -1, so = -1, e = -1, eo = -1;
  t->GetCell(0, 1)->GetSelectionBounds(s, so, e, eo, true);
  EXPECT_EQ(std::vector<int>({s, so, e, eo}), std::vector<int>({0, 1, 0, 4}));
}

// ---- entering a table from above or below

TEST_F(RVTableCellEntry, EnteringFromAboveOrBelowPutsTheCaretUnderTheGivenX) {
  TRVTableItemInfo* t = Insert(2, 2, true, [](TRVTableItemInfo& table) {
    SetCellText(table.GetCell(0, 1), QStringLiteral("abcdef"));
    SetCellText(table.GetCell(1, 1), QStringLiteral("ghijkl"));
  });
  ed.Format();
  // Three characters of 8 px into the column's text, a little right of the third one's middle.
  const auto xOf = [t](int chars) { return t->Fmt->ColStarts[1] + t->ToPixX(t->CellHPadding()) + chars * 8 + 2; };
  // The x lies two pixels past a gap between letters, so the caret goes to that gap. Three letters
  // make 3 * 8 + 2 = 26, the gap after the third letter, which is offset 4 as offsets start at 1.
  // Zero letters give offset 1 and five give 6. Entering from the top lands in row 0, from the
  // bottom in row 1.
  const struct {
    int from, chars, row, offs;
  } cases[] = {{rvedTop, 3, 0, 4}, {rvedTop, 0, 0, 1}, {rvedBottom, 5, 1, 6}};
  for (const auto& k : cases) {
    ASSERT_TRUE(t->EnterItem(k.from, xOf(k.chars)));
    int r = -1, c = -1;
    TRVTableInplaceEdit* cell = Editor(t, &r, &c);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(k.row, 1)) << k.chars;
    EXPECT_EQ(cell->EditData().GetOffsetInCurItem(), k.offs) << k.chars;
    // Entering places a caret and selects nothing.
    EXPECT_FALSE(cell->EditData().SelectionExists(false, false));
  }
}

// A cell spanning the column under the x starts in a column left of it: the caret still goes under the x.
TEST_F(RVTableCellEntry, EnteringAWideCellFromAboveOrBelowPutsTheCaretUnderTheGivenX) {
  const QString text(40, QLatin1Char('m'));
  for (const int from : {rvedTop, rvedBottom}) {
    SCOPED_TRACE(from);
    ed.Clear();
    // The merged row is the one that will be entered: the first from above, the last from below.
    const int row = from == rvedTop ? 0 : 1;
    TRVTableItemInfo* t = Insert(2, 2, true, [&](TRVTableItemInfo& table) {
      // Two columns by one row: the cell at column 0 now also lies under the second column.
      table.Rows().MergeCells(row, 0, 2, 1, false);
      SetCellText(table.GetCell(row, 0), text);
    });
    ed.Format();
    const int left = t->Fmt->ColStarts[0] + t->ToPixX(t->CellHPadding());
    // Counts the letters up to the second column, rounded down, and adds two so that the x is
    // surely past its start. With 100 pixels between them, 100 / 8 = 12, so 14 letters give an x
    // 114 pixels from the text's start, 14 into the second column.
    const int chars = (t->Fmt->ColStarts[1] - left) / 8 + 2;
    // The text has to reach that far, or the caret would stop at its end and the offset would
    // prove nothing.
    ASSERT_LT(chars, text.size());
    ASSERT_TRUE(t->EnterItem(from, left + chars * 8 + 2));
    int r = -1, c = -1;
    TRVTableInplaceEdit* cell = Editor(t, &r, &c);
    ASSERT_NE(cell, nullptr);
    // The x is over column 1, but the cell that covers it starts in column 0, and that is where
    // the editor opens.
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(row, 0));
    EXPECT_EQ(cell->EditData().GetOffsetInCurItem(), chars + 1);
  }
}

// ---- the edit-control undo questions

TEST_F(RVTableCellEntry, TheCellEditorAnswersUndoAndRedoQuestionsForTheMainEditor) {
  TRVTableItemInfo* t = Insert(1, 2);
  const int last = data.ItemCount() - 1;
  ASSERT_EQ(data.GetItemTextW(last), "x");
  // Typing after the table and undoing it leaves one step waiting to be redone in the main editor,
  // while the cell has no typing of its own.
  ed.Caret(last, 2);
  ed.InsertText(QStringLiteral("!"));
  ed.Undo();
  ASSERT_EQ(data.GetItemTextW(last), "x");
  TRVTableInplaceEdit* cell = OpenCell(t, 0, 1);
  ASSERT_NE(cell, nullptr);
  // Nothing was typed in this cell, so a cell editor that looked just at its own steps would have
  // to say no to both questions.
  EXPECT_TRUE(cell->EMCanUndo());
  EXPECT_TRUE(cell->EMCanRedo()) << "the main editor's typing waits to be redone";
  EXPECT_TRUE(cell->EMRedo());
  Settle();
  EXPECT_EQ(data.GetItemTextW(last), "x!");
  // The single waiting step has been used up, and the main editor agrees with what was done
  // through the cell.
  EXPECT_FALSE(ed.EMCanRedo());
}

// ---- the focus coming back from a control in a cell

// A viewer with a link, a 2 x 2 table and a link: cell (0, 0) holds a link, (0, 1) plain text, (1, 0) a line
// edit, (1, 1) a link.
struct TControlInCell {
  TTableViewer v{400, 200};
  TRVTableItemInfo* t = nullptr;
  QLineEdit* edit = new QLineEdit;
  TControlInCell() {
    // Text style 1 is made a hyperlink style. Items added with it below become links, and so
    // places where Tab stops.
    v.StyleSheet->TextStyles().GetItem(1)->Jump = true;
    v.RVData->AddNL(QStringLiteral("top"), 1, 0);
    t = v.AddTable(2, 2);
    SetCellText(t->GetCell(0, 0), QStringLiteral("a"), 1);
    SetCellText(t->GetCell(0, 1), QStringLiteral("plain"));
    // A new cell is not empty. Clearing it makes the control item 0 of its cell, the number the
    // tests expect.
    t->GetCell(1, 0)->Clear();
    t->GetCell(1, 0)->AddControlEx("", edit, 0, rvvaBaseline);
    SetCellText(t->GetCell(1, 1), QStringLiteral("b"), 1);
    v.RVData->AddNL(QStringLiteral("end"), 1, 0);
    v.Format();
  }
  TDaruZadeRVData& D() { return *v.RVData; }
};

// A control in a cell is placed and shown by the layout, in the viewer's client area at its item inside the
// cell, and scrolling moves it with the table.
TEST(RVTableControlFocus, AControlInACellIsShownAtItsItemAndScrollsWithTheTable) {
  TControlInCell w;
  // The viewer is made lower than its contents, so that there is something to scroll.
  w.v.resize(400, 60);
  w.v.Format();
  ASSERT_EQ(w.edit->parentWidget(), w.v.viewport());
  EXPECT_TRUE(w.edit->isVisible());
  // Works out where the control belongs by adding up the levels: the table in the client area, the
  // cell in the table, the padding, the item's place in the cell's layout and its border. Padding
  // and border are in style units and are turned into pixels first.
  const auto place = [&w] {
    int left = 0, top = 0;
    EXPECT_TRUE(w.D().GetItemClientCoords(w.t->GetMyItemNo(), left, top));
    TRVTableCellData* cell = w.t->GetCell(1, 0);
    const TRVDrawLineInfo* d = (*cell->DrawItems)[cell->GetItem(0)->DrawItemNo];
    const int border = w.v.Style()->GetAsPixels(cell->GetItem(0)->GetBorderWidth());
    return QPoint(left + cell->Left() + w.v.Style()->GetAsPixels(w.t->CellHPadding()) + d->ObjectLeft() + border,
                  top + cell->Top() + w.v.Style()->GetAsPixels(w.t->CellVPadding()) + d->ObjectTop() + border);
  };
  const QPoint first = place();
  EXPECT_EQ(w.edit->pos(), first);
  EXPECT_GT(first.y(), w.t->GetCell(1, 0)->Top()) << "in the second row, below the first line";
  const QImage before = w.v.viewport()->grab().toImage();
  w.D().ScrollTo(20, true);
  ASSERT_EQ(w.D().GetVOffs(), 20);
  EXPECT_EQ(w.edit->pos(), first - QPoint(0, 20));
  // The table's client coordinates already include the scroll, so the same sum made again must
  // agree with the control's new position.
  EXPECT_EQ(w.edit->pos(), place());
  const QImage after = w.v.viewport()->grab().toImage();
  // One picture above the other with a grey strip of 8 pixels between, for a person to compare.
  QImage both(before.width(), before.height() * 2 + 8, QImage::Format_RGB32);
  both.fill(Qt::gray);
  QPainter painter(&both);
  painter.drawImage(0, 0, before);
  painter.drawImage(0, before.height() + 8, after);
  painter.end();
  ASSERT_TRUE(both.save(tavrino::test::OutputPath(QStringLiteral("table-control-scrolled.png"))));
}

TEST(RVTableControlFocus, TheTableNamesTheCellAndItemHoldingAControl) {
  TControlInCell w;
  QLineEdit stranger;
  TCustomRVData* top = nullptr;
  int topItemNo = -1;
  // A control that is nowhere in the table must leave the output and the table's focused cell
  // alone, so the caller can go on to look elsewhere.
  EXPECT_FALSE(w.t->AdjustFocusToControl(&stranger, top, topItemNo));
  EXPECT_EQ(top, nullptr);
  EXPECT_EQ(w.t->FocusedCellRow, -1);
  EXPECT_EQ(w.D().FindControlItemNo(w.edit), 1) << "the table holds the control for its document";
  EXPECT_EQ(w.D().FindControlItemNo(&stranger), -1);
  // On success each level records its part: the table its cell, the cell its item. The caller gets
  // the innermost document and the item number in it.
  ASSERT_TRUE(w.t->AdjustFocusToControl(w.edit, top, topItemNo));
  EXPECT_EQ(std::make_pair(w.t->FocusedCellRow, w.t->FocusedCellCol), std::make_pair(1, 0));
  EXPECT_EQ(w.t->GetCell(1, 0)->FocusedItemNo, 0);
  EXPECT_EQ(top, w.t->GetCell(1, 0)) << "the control item owns its control itself";
  EXPECT_EQ(topItemNo, 0);
}

TEST(RVTableControlFocus, FocusBackFromAControlInACellMovesOnFromThatControl) {
  TControlInCell w;
  ASSERT_TRUE(w.edit->isVisible());
  // The control is passed as the starting point, false meaning forwards. Without it the search for
  // the next link could not know where inside the table the focus had been.
  w.D().DoTabNavigation(false, w.edit);
  EXPECT_EQ(w.D().FocusedItemNo, 1);
  EXPECT_EQ(w.D().TopLevelFocusedRVData, w.t->GetCell(1, 1)) << "Tab goes on to the link after the control";
  EXPECT_EQ(w.D().TopLevelFocusedItemNo, 0);
  // Starts from the control again and not from the link just reached. Going back from (1, 0), the
  // plain text in (0, 1) is no stop, so the link in (0, 0) is next.
  w.D().DoTabNavigation(true, w.edit);
  EXPECT_EQ(w.D().FocusedItemNo, 1);
  EXPECT_EQ(w.D().TopLevelFocusedRVData, w.t->GetCell(0, 0)) << "Shift+Tab back to the link before it";
  EXPECT_EQ(std::make_pair(w.t->FocusedCellRow, w.t->FocusedCellCol), std::make_pair(0, 0));
}

TEST(RVTableControlFocus, ANestedTableNamesItsOwnCell) {
  TTableViewer v;
  TRVTableItemInfo* outer = v.AddTable(1, 2);
  TRVTableCellData* outerCell = outer->GetCell(0, 1);
  // This text is item 0, so the nested table added after it is item 1 of the outer cell.
  SetCellText(outerCell, QStringLiteral("nest"));
  auto nested = std::make_unique<TRVTableItemInfo>(1, 2, outerCell);
  TRVTableItemInfo* inner = nested.get();
  outerCell->AddItem(QString(), std::move(nested));
  auto* edit = new QLineEdit;
  inner->GetCell(0, 1)->Clear();
  inner->GetCell(0, 1)->AddControlEx("", edit, 0, rvvaBaseline);
  v.Format();
  TCustomRVData* top = nullptr;
  int topItemNo = -1;
  // The question is put to the outer table, which does not hold the control directly. It has to go
  // down through its cell and the inner table, and each of them notes its own focused place on the
  // way.
  ASSERT_TRUE(outer->AdjustFocusToControl(edit, top, topItemNo));
  EXPECT_EQ(std::make_pair(outer->FocusedCellRow, outer->FocusedCellCol), std::make_pair(0, 1));
  EXPECT_EQ(outerCell->FocusedItemNo, 1) << "the nested table";
  EXPECT_EQ(std::make_pair(inner->FocusedCellRow, inner->FocusedCellCol), std::make_pair(0, 1));
  // The innermost cell is returned and not the outer one, because the item number is counted
  // there.
  EXPECT_EQ(top, inner->GetCell(0, 1));
  EXPECT_EQ(topItemNo, 0);
}

// ---- hyperlinks in a cell being edited

TEST_F(RVTableCellEntry, CtrlInACellLightsTheWholeDocumentsHyperlinksNumberedInOrder) {
  ed.Text(1)->Jump = true;
  // With this option links in an editor work while Ctrl is held, so a plain click can still place
  // the caret.
  ed.EditorOptions |= rvoCtrlJumps;
  TRVTableItemInfo* t = Insert(1, 3, true, [](TRVTableItemInfo& table) {
    SetCellText(table.GetCell(0, 0), QStringLiteral("one"), 1);
    SetCellText(table.GetCell(0, 1), QStringLiteral("two"), 1);
    SetCellText(table.GetCell(0, 2), QStringLiteral("three"), 1);
  });
  data.GetItem(0)->StyleNo = 1;  // a link before the table
  ed.Format();
  std::vector<int> jumps;
  ed.OnJump = [&jumps](TCustomDaruZade*, int id) { jumps.push_back(id); };
  t->EditCell(0, 1);
  TRVTableInplaceEdit* cell = Editor(t);
  ASSERT_NE(cell, nullptr);
  TCustomRVData* root = data.GetAbsoluteRootData();
  // The key press has to arrive in the cell editor, so its focus is made sure of before sending
  // it.
  cell->setFocus();
  ASSERT_TRUE(cell->hasFocus());
  QTest::keyPress(cell, Qt::Key_Control, Qt::ControlModifier);
  EXPECT_TRUE(root->GetFlags() & rvflUseJumps);
  // A link's number is its own JumpID plus the first number given to its document or cell. The
  // count runs through the text before the table and then cell by cell: 0, 1, 2, 3. The edited
  // cell is counted through its editor's document, where its link now is.
  EXPECT_EQ(JumpNo(&data, 0), 0);
  EXPECT_EQ(JumpNo(t->GetCell(0, 0), 0), 1);
  EXPECT_EQ(JumpNo(cell->RVData.get(), 0), 2) << "the edited cell in its place, not from 0";
  EXPECT_EQ(JumpNo(t->GetCell(0, 2), 0), 3);
  // A Ctrl+click on the link in the cell reaches the main editor's OnJump with that number.
  const QPoint link(cell->LeftMargin + 4, cell->TopMargin + 4);
  // The mouse is moved there first with Ctrl held, as it would be before a real click, so the
  // editor has seen which link lies under it.
  Hover(cell, link, Qt::ControlModifier);
  QTest::mouseClick(cell->viewport(), Qt::LeftButton, Qt::ControlModifier, link);
  EXPECT_TRUE(cell->hasFocus()) << "the press kept the focus in the cell";
  // The jump is checked after posted events have run, so the handler is not expected to be called
  // within the click itself.
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(jumps, std::vector<int>({2}));
  TCustomRVFormattedData* where = nullptr;
  int itemNo = -1;
  // The way back from the number: it must lead to the open editor's document, since the cell's own
  // contents are not the ones on show.
  ed.GetJumpPointLocation(jumps[0], where, itemNo);
  EXPECT_EQ(where, cell->RVData.get());
  EXPECT_EQ(itemNo, 0);
  QTest::keyRelease(cell, Qt::Key_Control);
  EXPECT_FALSE(root->GetFlags() & rvflUseJumps) << "released, every link goes dark";
}

TEST_F(RVTableCellEntry, AReadOnlyEditorFollowsALinkInACellWithoutCtrl) {
  ed.Text(1)->Jump = true;
  TRVTableItemInfo* t = Insert(1, 2, true, [](TRVTableItemInfo& table) {
    SetCellText(table.GetCell(0, 1), QStringLiteral("go"), 1);
  });
  data.GetItem(0)->StyleNo = 1;
  ed.Format();
  std::vector<int> jumps;
  ed.OnJump = [&jumps](TCustomDaruZade*, int id) { jumps.push_back(id); };
  // Set before the cell editor is made, so the editor starts out read-only with its links already
  // working.
  ed.SetReadOnly(true);
  t->CreateInplace(-1, 0, 1, false, true, false, false, false);
  TRVTableInplaceEdit* cell = Editor(t);
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(data.GetAbsoluteRootData()->GetFlags() & rvflUseJumps);
  // The link in the document is 0 and the first cell has none, so this one is 1.
  EXPECT_EQ(JumpNo(cell->RVData.get(), 0), 1);
  const QPoint link(cell->LeftMargin + 4, cell->TopMargin + 4);
  Hover(cell, link);
  QTest::mouseClick(cell->viewport(), Qt::LeftButton, {}, link);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(jumps, std::vector<int>({1}));
}

// A URL inserted in a cell becomes a link through the main editor's OnReadHyperlink as it does in the
// document, and is written back through its OnWriteHyperlink as the same link, the cell editor open or not.
TEST_F(RVTableCellEntry, AUrlInACellBecomesTheSameLinkAsInTheDocument) {
  ed.Text(1)->Jump = true;
  std::vector<QString> read;
  // Turns any address into a link in style 1 and keeps the address as the item's tag. The calls
  // are recorded to show that inserts in a cell come here too.
  ed.OnReadHyperlink = [&read](TCustomDaruZade*, const QString& target, const QString&, TRVLoadFormat format,
                               int& styleNo, TRVTag& tag, TRVRawByteString&) {
    EXPECT_EQ(format, rvlfURL);
    read.push_back(target);
    styleNo = 1;
    tag = target;
  };
  // Adds "/w" to the stored target, so that a saved link shows it went through this handler. The
  // tag must hold a string, as std::get throws for another type.
  ed.OnWriteHyperlink = [](TCustomDaruZade*, int, TCustomRVData* rvData, int itemNo, TRVSaveFormat, QString& target,
                           QString&) { target = std::get<QString>(rvData->GetItemTag(itemNo)) + "/w"; };
  TRVTableItemInfo* t = Insert(1, 2, false);
  ed.Format();
  const QString url = QStringLiteral("http://example.com/a");
  ed.Caret(0, 2);
  ed.InsertHyperlinkText(url, QStringLiteral("site"));
  ed.Format();
  // The link inserted in the document is item 1. It is the model that both links in cells are
  // compared with.
  const int mainItem = 1;
  ASSERT_EQ(data.GetItemTextW(mainItem), "site");
  const struct {
    const char* name;
    int col;
    bool throughMain;  // inserted by a program through the main editor, else dropped on the cell editor
  } cases[] = {{"through the main editor", 0, true}, {"on the cell editor", 1, false}};
  for (const auto& k : cases) {
    t->EditCell(0, k.col);
    TRVTableInplaceEdit* cell = Editor(t);
    ASSERT_NE(cell, nullptr) << k.name;
    (k.throughMain ? static_cast<TCustomDaruZadeEdit&>(ed) : *cell).InsertHyperlinkText(url, QStringLiteral("site"));
    // The editor is still open, so the new link is in its document and not yet in the cell.
    TCustomRVData* d = cell->RVData.get();
    const int i = d->ItemCount() - 1;
    EXPECT_EQ(d->GetItemTextW(i), "site") << k.name;
    EXPECT_EQ(d->GetItem(i)->StyleNo, data.GetItem(mainItem)->StyleNo) << k.name;
    EXPECT_EQ(d->GetItemTag(i), data.GetItemTag(mainItem)) << k.name;
  }
  // Three inserts, three calls: one in the document and one in each cell.
  EXPECT_EQ(read, std::vector<QString>(3, url));
  // Saved with the cell editor open, the cells and their links come out as with it closed.
  const std::vector<QByteArray> open = Saves();
  // Closing the editor moves the contents back into the cell, so the next save reads them from
  // there. The results must be equal byte for byte.
  data.DestroyInplaceEditor();
  Settle();
  const std::vector<QByteArray> closed = Saves();
  for (size_t i = 0; i < closed.size(); ++i) EXPECT_EQ(open[i], closed[i]) << "save " << i;
  // One link in the document and one in each of the two cells. A link written without the handler
  // would lack the ending and not be counted.
  EXPECT_EQ(closed[0].count("HYPERLINK \"http://example.com/a/w\""), 3) << closed[0].toStdString();
  EXPECT_EQ(closed[1].count("href=\"http://example.com/a/w\""), 3) << closed[1].toStdString();
}

// ---- what shows through a cell editor

TEST_F(RVTableCellEntry, ATransparentCellEditorShowsTheDocumentsPictureUnderTheCell) {
  // Tiles of a diagonal pattern: any shift of the picture under the editor shows.
  QImage tile(8, 8, QImage::Format_RGB32);
  // Stripes four pixels wide: moved one pixel to the right, two pixels of every eight in a row
  // change colour.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) tile.setPixelColor(x, y, (x + y) % 8 < 4 ? QColor(40, 160, 40) : QColor(230, 230, 120));
  ed.Background->Style = bsTiled;
  ed.Background->Image = std::make_unique<TBitmap>(tile);
  ed.resize(300, 260);
  TRVTableItemInfo* t = Insert(2, 2, false, [](TRVTableItemInfo& table) {
    // A transparent table lets the document's picture through, and the taller second row leaves an
    // area large enough to compare.
    table.SetColor(clNone);
    for (int c = 0; c < 2; ++c) table.SetCellBestHeight(60, 1, c);
  });
  ed.Format();
  const QImage closed = Picture();
  t->EditCell(1, 1);
  TRVTableInplaceEdit* cell = Editor(t);
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(cell->FTransparent);
  const QImage open = Picture();
  // Right of the caret the editor shows nothing of its own.
  const QRect box = cell->geometry().adjusted(cell->LeftMargin + 8, 1, -1, -1);
  int differing = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) differing += open.pixel(x, y) != closed.pixel(x, y);
  EXPECT_EQ(differing, 0) << "the cell shows the same tiles with its editor open";
  // Equal pictures would also come from a table painted plain white in both, so one pixel must
  // show a tile.
  EXPECT_NE(closed.pixelColor(box.center()), QColor(Qt::white)) << "the tiles show through the table";
  // With a colour of its own the table covers the document again.
  data.DestroyInplaceEditor();
  t->SetColor(0xFFFFFF);
  // The table is laid out again after the colour change, before the new editor is opened.
  ReformatItem(t);
  t->EditCell(1, 1);
  ASSERT_NE(Editor(t), nullptr);
  EXPECT_FALSE(Editor(t)->FTransparent);
  EXPECT_EQ(Picture().pixelColor(box.center()), QColor(Qt::white));
  // For a person: the table closed, then typed into through a transparent editor.
  data.DestroyInplaceEditor();
  t->SetColor(clNone);
  ReformatItem(t);
  t->EditCell(1, 1);
  QTest::keyClicks(Editor(t), "typed");
  Settle();
  SavePictures("table_transparent_cell.png", closed, Picture());
}

// A control whose background stays put while the text scrolls repaints a cell editor open in it after
// every scroll; one that scrolls by moving pixels leaves the editor alone.
TEST_F(RVTableCellEntry, AfterAScrollACellEditorIsRepaintedExactlyWhenTheControlRepaintsFully) {
  // Counts the paint events of the object it watches and returns false, so that the events still
  // reach it.
  struct TPaints : QObject {
    int Count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      Count += event->type() == QEvent::Paint;
      return false;
    }
  };
  QImage tile(8, 8, QImage::Format_RGB32);
  tile.fill(QColor(40, 160, 40));
  const TBitmap picture(tile);
  ed.SetBackgroundBitmap(&picture);
  TRVTableItemInfo* t = Insert(1, 2, true, [](TRVTableItemInfo& table) { table.SetColor(clNone); });
  ed.Format();
  t->EditCell(0, 0);
  TRVTableInplaceEdit* cell = Editor(t);
  ASSERT_NE(cell, nullptr);
  Settle();
  TPaints paints;
  // The filter sits on the viewport because the text of a scroll area is painted there and not on
  // the outer widget.
  cell->viewport()->installEventFilter(&paints);
  // The first background moves with the text, so pixels can be shifted. The second stays in place,
  // so a scroll makes the whole area out of date.
  for (const TBackgroundStyle style : {bsTiledAndScrolled, bsCentered}) {
    ed.SetBackgroundStyle(style);
    EXPECT_EQ(ed.FullRedraw, style == bsCentered);
    Settle();
    // The count starts after the events caused by the style change have run, so those paints are
    // not taken for the scroll's.
    paints.Count = 0;
    ed.RefreshAfterScroll(false);
    Settle();
    // Compares in both directions: a missing repaint fails with the fixed background, and a
    // needless one fails with the scrolled background.
    EXPECT_EQ(paints.Count > 0, ed.FullRedraw) << style;
  }
  cell->viewport()->removeEventFilter(&paints);
}

// ---- the middle button

TEST_F(RVTableCellEntry, AMiddlePressInACellEditorIsDropped) {
  TRVTableItemInfo* t = Insert(1, 2, true, [](TRVTableItemInfo& table) {
    SetCellText(table.GetCell(0, 0), QStringLiteral("abc def"));
  });
  int downs = 0;
  ed.OnRVMouseDown = [&downs](TCustomDaruZade*, Qt::MouseButton, Qt::KeyboardModifiers, int, int, int) { ++downs; };
  t->EditCell(0, 0);
  TRVTableInplaceEdit* cell = Editor(t);
  ASSERT_NE(cell, nullptr);
  // Five letters into the text, 5 * 8 + 2 = 42 pixels from its start, well away from the point of
  // the middle press below.
  const QPoint inside(cell->LeftMargin + 5 * 8 + 2, cell->TopMargin + 4);
  QTest::mouseClick(cell->viewport(), Qt::LeftButton, {}, inside);
  Settle();
  ASSERT_EQ(downs, 1) << "a left press reaches the program";
  const int offs = cell->EditData().GetOffsetInCurItem();
  // Pressed at the very start of the text. If the press were handled like a left one, the caret
  // would jump there and the offset below would change.
  QTest::mousePress(cell->viewport(), Qt::MiddleButton, {}, QPoint(cell->LeftMargin + 1, cell->TopMargin + 4));
  QTest::mouseRelease(cell->viewport(), Qt::MiddleButton, {}, QPoint(cell->LeftMargin + 1, cell->TopMargin + 4));
  Settle();
  // The count of one from the left press shows that the handler does hear about presses in the
  // cell, so no further call means the middle press was dropped.
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(Editor(t), cell);
  EXPECT_EQ(cell->EditData().GetOffsetInCurItem(), offs);
}

// ---- resizing a percent column

TEST_F(RVTableCellEntry, APercentColumnOfATableWithNoWidthForItsCellsStaysAsItIs) {
  TRVTableItemInfo* t = Insert(1, 2, true, [](TRVTableItemInfo& table) {
    // Negative widths are percentages: the table takes 100 percent and its columns 50 each.
    table.SetBestWidth(-100);
    table.SetCellBestWidth(-50, 0, 0);
    table.SetCellBestWidth(-50, 0, 1);
  });
  int resizes = 0;
  ed.OnItemResize = [&resizes](TCustomDaruZadeEdit*, TCustomRVData*, int, int, int) { ++resizes; };
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  const int groups = Groups();
  // Laid out with nothing beyond the borders and spacing: a percentage of nothing.
  t->Fmt->FWidth = t->GetHorzExtra();
  // The column's new percentage would be a share of the width left for cells, and here that is
  // zero. There is nothing to divide by, so the call has to leave before it changes the cell,
  // opens an undo group or tells the program.
  t->ResizeCol(0, 30, false);
  EXPECT_EQ(t->GetCell(0, 0)->BestWidth(), -50);
  EXPECT_EQ(Groups(), groups);
  EXPECT_EQ(resizes, 0);
  EXPECT_EQ(ed.SaveRVF(), before);
  Reformat(t);
  t->ResizeCol(0, 30, false);
  // Still negative: a dragged percent column gets another percentage and does not turn into a
  // fixed width.
  EXPECT_LT(t->GetCell(0, 0)->BestWidth(), 0);
  EXPECT_NE(t->GetCell(0, 0)->BestWidth(), -50) << "laid out properly, the same drag resizes";
  EXPECT_EQ(Groups(), groups + 1);
  EXPECT_EQ(resizes, 1);
}

// ---- typing in a cell, undone at once

TEST_F(RVTableCellEntry, OneCtrlZAfterTypingInACellGivesTheCellBack) {
  TRVTableItemInfo* t = Insert(2, 2);
  const QByteArray before = ed.SaveRVF();
  t->EditCell(0, 1);
  // End puts the caret behind "0.1", so the typed letter gives "0.1x".
  QTest::keyClick(Editor(t), Qt::Key_End);
  QTest::keyClicks(Editor(t), "x");
  data.DestroyInplaceEditor();
  Settle();
  ASSERT_EQ(CellText(*t, 0, 1), "0.1x");
  // After the editor is closed, the typing stands in the main list as a change to the table item,
  // which is what Ctrl+Z in the main editor picks up.
  ASSERT_EQ(data.UndoList->CurrentUndoType(), rvutModifyItem);
  // The key goes to the main editor, as no cell editor is open. The undo opens one to take the
  // letter back inside the cell, and the events must run before that can be seen.
  QTest::keyClick(&ed, Qt::Key_Z, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(CellText(*t, 0, 1), "0.1") << "undone in the cell, its editor open again";
  EXPECT_NE(Editor(t), nullptr);
  data.DestroyInplaceEditor();
  Settle();
  // Taking back one letter must leave nothing else behind, so the saved document has to match the
  // first save exactly.
  EXPECT_EQ(ed.SaveRVF(), before);
}


TEST_F(RVTableCellEntry, AnEditorFreedBeforeItsCellUndoRunsFreesTheWaitingSteps) {
  // The cell's steps wait for a posted call; an editor freed first must free them while its document lives.
  auto owner = std::make_unique<TEditor>(4, 3);
  // This reference and the table pointer are good until the owner is reset, and nothing below uses
  // them after that.
  TEditor& e = *owner;
  e.Data().AddNL("x", 0, 0);
  e.Format();
  e.Caret(0, 1);
  auto table = std::make_unique<TRVTableItemInfo>(2, 2, &e.Data());
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) SetCellText(table->GetCell(r, c), "c");
  TRVTableItemInfo* t = table.get();
  ASSERT_TRUE(e.InsertItem(QString(), std::move(table)));
  e.Format();
  t->EditCell(0, 0);
  int row = -1, col = -1;
  auto* cellEditor = dynamic_cast<TRVTableInplaceEdit*>(t->GetEditedCell(row, col));
  ASSERT_NE(cellEditor, nullptr);
  // Enter then Backspace leaves a record owning the removed paragraph, which tells its document when freed.
  QTest::keyClicks(cellEditor, "y");
  // Each step leaves its own record in the cell's undo list, and the one for the joined paragraphs
  // owns an item that was taken out.
  QTest::keyClick(cellEditor, Qt::Key_Return);
  QTest::keyClick(cellEditor, Qt::Key_Backspace);
  e.Data().DestroyInplaceEditor();
  Settle();
  ASSERT_EQ(e.Data().UndoList->CurrentUndoType(), rvutModifyItem);
  // Undo is called without running events afterwards, so the cell's steps are still waiting when
  // the editor is destroyed in the next line.
  e.Undo();
  owner.reset();
  // Runs whatever is still queued. No expectation follows: the test passes when neither the
  // destruction nor these events touch freed memory in a way that stops the program.
  Settle();
}

}  // namespace
}  // namespace tavrino::rv::test
