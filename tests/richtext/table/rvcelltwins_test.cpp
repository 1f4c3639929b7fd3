// The keys and text insertions of the editor do in an open table cell what they do in the document: the same
// paragraphs end the same way, and one undo step in the document gives the table back as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "richtext/document/rvmarker.h"
#include "richtext/table/rvtinplace.h"
#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

// Items as "text|style|para|paragraph start|line break" lines: what a twin must agree on.
QString Items(TCustomRVData& d) {
  // Text items contribute their text, and items with a negative style contribute a tag instead. A
  // marker's tag holds its displayed string, so a list paragraph numbered differently in the cell
  // makes the comparison fail even where styles and paragraphs agree. Other non-text items are
  // told apart by their style number alone.
  QString out;
  for (int i = 0; i < d.ItemCount(); ++i)
    out += QStringLiteral("%1|%2|%3|%4|%5\n")
               .arg(d.GetItem(i)->StyleNo >= 0 ? d.GetItemTextW(i)
                    : dynamic_cast<TRVMarkerItemInfo*>(d.GetItem(i))
                        ? QStringLiteral("<%1>").arg(static_cast<TRVMarkerItemInfo*>(d.GetItem(i))->DisplayString)
                        : QStringLiteral("<%1>").arg(d.GetItem(i)->StyleNo))
               .arg(d.GetItem(i)->StyleNo)
               .arg(d.GetItem(i)->ParaNo)
               .arg(d.IsParaStart(i))
               .arg(d.GetItem(i)->BR());
  return out;
}

// One edit to be made twice, in a document and in an open cell: the starting paragraphs, the caret
// or selection, and the action. The last two fields have defaults, so a row that needs only a
// caret stops after the action.
struct TwinCase {
  // Becomes the test's name through the generator at the end of the suite, so googletest needs it
  // unique and made of letters, digits and underscores.
  const char* name;
  // The paragraphs: each a list of (text, style) items; the first item of each starts it.
  std::vector<std::vector<std::pair<QString, int>>> paras;
  // Item numbers run through the whole document and count markers: with two paragraphs of "#" and
  // a text, the second text is item 3. Text offsets start at 1, before the first character, so in
  // "abcd" 3 is between "b" and "c" and 5 is after "d".
  int itemNo, offs;
  // Called once with the document's editor and once with the cell's, so it must work only through
  // the editor it is given and keep no state between the calls.
  std::function<void(TCustomDaruZadeEdit&)> act;
  // The selection's other end; -1: none, the caret only.
  int endItemNo = -1, endOffs = 0;
};

// "#" stands for a marker of the numbered list, which the paragraph's next item follows.
void Fill(TCustomRVData& d, const TwinCase& c) {
  // Appends to what the document already holds and changes nothing there, so a caller whose
  // document is not empty has to clear it first, or the item numbers of the case no longer fit.
  for (const auto& para : c.paras) {
    for (size_t i = 0; i < para.size(); ++i) {
      // The marker's style in the pair is ignored. The marker stands at index 0, so the text after
      // it has index 1 and is added below with -1, which keeps it in the marker's paragraph.
      if (para[i].first == u"#") {
        d.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
        continue;
      }
      // Paragraph style 0 opens a new paragraph and -1 continues the current one: {"ab", 0},
      // {"cd", 1} in one inner list gives two items on the same line.
      d.AddNL(para[i].first, para[i].second, i == 0 ? 0 : -1);
    }
  }
}

// The key and modifiers are captured by value because the returned function is stored in a
// TwinCase and runs long after this call has ended.
auto Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) {
  return [key, mods](TCustomDaruZadeEdit& e) { QTest::keyClick(&e, key, mods); };
}

class RVCellTwins : public RVTableEdit, public ::testing::WithParamInterface<TwinCase> {
 protected:
  void SetUp() override {
    RVTableEdit::SetUp();
    // Qt gives a widget the keyboard focus only while its window is active, and the test sets the
    // focus on the cell editor inside this window.
    ed.activateWindow();
    QApplication::setActiveWindow(&ed);
  }
};

// The expected result is not written down in the cases. The action first runs in a standalone
// editor, whose items and number of undo steps then serve as the measure for the same action in a
// cell.
TEST_P(RVCellTwins, AKeyInAnOpenCellDoesWhatItDoesInTheDocument) {
  const TwinCase& c = GetParam();
  QString rootItems;
  int steps = 0;
  {
    // This editor lives only in the inner block; the items and the step count are copied out
    // before it is destroyed.
    TEditor root(4, 3);
    // The list style has to be there before Fill, whose "#" entries make markers of list 0. The
    // same order is kept for the cell below.
    AddNumberedList(*root.StyleSheet);
    Fill(root.Data(), c);
    root.Format();
    root.setFocus();
    // A negative endItemNo repeats the start as the end, which gives an empty selection, that is,
    // a caret. {0, 2, 0, 4} in "abcd" selects "bc".
    root.Select(c.itemNo, c.offs, c.endItemNo < 0 ? c.itemNo : c.endItemNo, c.endItemNo < 0 ? c.offs : c.endOffs);
    root.Data().ChangeCaret(false, false, false, false);
    const QByteArray before = root.SaveRVF();
    c.act(root);
    rootItems = Items(*root.RVData);
    // Read before ExpectUndoRedo, so that the count is the one the action left behind.
    steps = root.Data().UndoList->Count();
    ExpectUndoRedo(root, before, root.SaveRVF());
  }
  AddNumberedList(*ed.StyleSheet);
  TRVTableItemInfo* t = Insert(1, 1, false, [&](TRVTableItemInfo& table) {
    // A new cell is not empty; without this the case's paragraphs would follow its first item and
    // itemNo would point at the wrong one.
    table.GetCell(0, 0)->Clear();
    Fill(*table.GetCell(0, 0), c);
  });
  ed.Format();
  // Drops the insertion of the table from the undo list, so that the steps undone below belong to
  // the action and the table itself stays.
  data.UndoList->Clear();
  const QByteArray before = ed.SaveRVF();
  TRVTableInplaceEdit* cell = OpenCell(t, 0, 0);
  ASSERT_NE(cell, nullptr);
  cell->setFocus();
  cell->InplaceData().SetSelectionBounds(c.itemNo, c.offs, c.endItemNo < 0 ? c.itemNo : c.endItemNo,
                                         c.endItemNo < 0 ? c.offs : c.endOffs);
  cell->InplaceData().ChangeCaret(false, false, false, false);
  c.act(*cell);
  Settle();
  // Checked twice because the text is edited in the cell editor's own document while the cell is
  // open, and is found in the table's cell once the editor is destroyed.
  EXPECT_EQ(Items(*cell->RVData).toStdString(), rootItems.toStdString()) << "while the cell is open";
  data.DestroyInplaceEditor();
  EXPECT_EQ(Items(*t->GetCell(0, 0)).toStdString(), rootItems.toStdString()) << "in the closed cell";
  const QByteArray after = ed.SaveRVF();
  // As many steps as the document's own editor made; the cell editor opens again to take them.
  for (int i = 0; i < steps; ++i) {
    ed.Undo();
    Settle();
  }
  // Both snapshots were saved with the cell closed, so the editor that undo opened is closed
  // before the documents are compared.
  data.DestroyInplaceEditor();
  EXPECT_EQ(ed.SaveRVF(), before) << "undone";
  for (int i = 0; i < steps; ++i) {
    ed.Redo();
    Settle();
  }
  data.DestroyInplaceEditor();
  EXPECT_EQ(ed.SaveRVF(), after) << "redone";
}

using P = std::vector<std::vector<std::pair<QString, int>>>;

// A row reads name, paragraphs, item, offset, action and, for a selection, the end item and
// offset. In BackspaceOverParas the items are "ab", "cd" and "ef", and 0, 2 to 2, 2 selects "b",
// the whole of "cd" and "e". In BackspaceAfterMarker item 3 is "cd" and offset 1 puts the caret
// right behind its marker.
INSTANTIATE_TEST_SUITE_P(
    Keys, RVCellTwins,
    ::testing::Values(
        TwinCase{"BackspaceJoinsSameStyle", P{{{"ab", 0}}, {{"cd", 0}}}, 1, 1, Key(Qt::Key_Backspace)},
        TwinCase{"BackspaceJoinsParagraph", P{{{"ab", 0}}, {{"cd", 1}}}, 1, 1, Key(Qt::Key_Backspace)},
        TwinCase{"BackspaceChar", P{{{"abc", 0}}}, 0, 3, Key(Qt::Key_Backspace)},
        TwinCase{"BackspaceWholeItem", P{{{"ab", 0}, {"c", 1}, {"de", 0}}}, 1, 2, Key(Qt::Key_Backspace)},
        TwinCase{"BackspaceLoneItem", P{{{"ab", 0}}, {{"c", 1}}, {{"de", 0}}}, 1, 2, Key(Qt::Key_Backspace)},
        TwinCase{"BackspaceEmptyPara", P{{{"ab", 0}}, {{"", 0}}, {{"cd", 0}}}, 1, 1, Key(Qt::Key_Backspace)},
        TwinCase{"BackspaceAfterEmptyPara", P{{{"ab", 0}}, {{"", 0}}, {{"cd", 0}}}, 2, 1, Key(Qt::Key_Backspace)},
        TwinCase{"CtrlBackspace", P{{{"ab cd  ", 0}}}, 0, 8, Key(Qt::Key_Backspace, Qt::ControlModifier)},
        TwinCase{"DeleteJoinsSameStyle", P{{{"ab", 0}}, {{"cd", 0}}}, 0, 3, Key(Qt::Key_Delete)},
        TwinCase{"DeleteJoinsParagraph", P{{{"ab", 0}}, {{"cd", 1}}}, 0, 3, Key(Qt::Key_Delete)},
        TwinCase{"DeleteChar", P{{{"abc", 0}}}, 0, 1, Key(Qt::Key_Delete)},
        TwinCase{"DeleteEmptyPara", P{{{"ab", 0}}, {{"", 0}}, {{"cd", 0}}}, 1, 1, Key(Qt::Key_Delete)},
        TwinCase{"DeleteBeforeEmptyPara", P{{{"ab", 0}}, {{"", 0}}, {{"cd", 0}}}, 0, 3, Key(Qt::Key_Delete)},
        TwinCase{"DeleteLastEmptyPara", P{{{"ab", 0}}, {{"", 0}}}, 1, 1, Key(Qt::Key_Delete)},
        TwinCase{"EnterMiddle", P{{{"abcd", 0}}}, 0, 3, Key(Qt::Key_Return)},
        TwinCase{"EnterEnd", P{{{"abcd", 0}}}, 0, 5, Key(Qt::Key_Return)},
        TwinCase{"EnterStart", P{{{"abcd", 0}}}, 0, 1, Key(Qt::Key_Return)},
        TwinCase{"ShiftEnter", P{{{"abcd", 0}}}, 0, 3, Key(Qt::Key_Return, Qt::ShiftModifier)},
        TwinCase{"TypeChar", P{{{"abcd", 0}}}, 0, 3, Key(Qt::Key_X)},
        TwinCase{"TypeAtStyleEdge", P{{{"ab", 0}, {"cd", 1}}}, 0, 3, Key(Qt::Key_X)},
        TwinCase{"InsertLines", P{{{"abcd", 0}}}, 0, 3,
                 [](TCustomDaruZadeEdit& e) { e.InsertText(QStringLiteral("x\r\ny\r\n")); }},
        TwinCase{"InsertLineSeparator", P{{{"abcd", 0}}}, 0, 3,
                 [](TCustomDaruZadeEdit& e) { e.InsertText(QStringLiteral("x\x2028y\x2029z")); }},
        TwinCase{"SplitAtCaret", P{{{"abcd", 0}}}, 0, 3, [](TCustomDaruZadeEdit& e) { e.SplitAtCaret(); }},
        TwinCase{"BackspaceAfterMarker", P{{{"#", 0}, {"ab", 0}}, {{"#", 0}, {"cd", 0}}, {{"#", 0}, {"ef", 0}}}, 3, 1,
                 Key(Qt::Key_Backspace)},
        TwinCase{"DeleteJoinsListParas", P{{{"#", 0}, {"ab", 0}}, {{"#", 0}, {"cd", 0}}, {{"#", 0}, {"ef", 0}}}, 1, 3,
                 Key(Qt::Key_Delete)},
        TwinCase{"DeleteBeforeMarker", P{{{"ab", 0}}, {{"#", 0}, {"cd", 0}}, {{"#", 0}, {"ef", 0}}}, 0, 3,
                 Key(Qt::Key_Delete)},
        TwinCase{"EnterInList", P{{{"#", 0}, {"ab", 0}}, {{"#", 0}, {"cd", 0}}}, 1, 2, Key(Qt::Key_Return)},
        TwinCase{"EnterOnEmptyListPara", P{{{"#", 0}, {"ab", 0}}, {{"#", 0}, {"", 0}}}, 3, 1, Key(Qt::Key_Return)},
        TwinCase{"LinesInList", P{{{"#", 0}, {"ab", 0}}, {{"#", 0}, {"cd", 0}}}, 1, 2,
                 [](TCustomDaruZadeEdit& e) { e.InsertText(QStringLiteral("x\ry\rz")); }},
        TwinCase{"EmptyListParaBackspace", P{{{"#", 0}, {"ab", 0}}, {{"#", 0}, {"", 0}}, {{"#", 0}, {"ef", 0}}}, 3, 1,
                 Key(Qt::Key_Backspace)},
        TwinCase{"TypeOverSelection", P{{{"abcd", 0}}}, 0, 2, Key(Qt::Key_X), 0, 4},
        TwinCase{"BackspaceOverParas", P{{{"ab", 0}}, {{"cd", 1}}, {{"ef", 0}}}, 0, 2, Key(Qt::Key_Backspace), 2, 2},
        TwinCase{"DeleteOverListParas", P{{{"#", 0}, {"ab", 0}}, {{"#", 0}, {"cd", 0}}, {{"#", 0}, {"ef", 0}}}, 1, 2,
                 Key(Qt::Key_Delete), 3, 2},
        TwinCase{"EnterOverSelection", P{{{"#", 0}, {"ab", 0}}, {{"#", 0}, {"cd", 0}}, {{"#", 0}, {"ef", 0}}}, 1, 2,
                 Key(Qt::Key_Return), 3, 2},
        TwinCase{"TextStyle", P{{{"abcd", 0}}, {{"ef", 0}}}, 0, 2, [](TCustomDaruZadeEdit& e) { e.ApplyTextStyle(2); },
                 1, 2},
        TwinCase{"ParaStyle", P{{{"abcd", 0}}, {{"ef", 0}}}, 0, 2, [](TCustomDaruZadeEdit& e) { e.ApplyParaStyle(1); },
                 1, 2},
        TwinCase{"ListStyle", P{{{"abcd", 0}}, {{"ef", 0}}, {{"#", 0}, {"gh", 0}}}, 0, 2,
                 [](TCustomDaruZadeEdit& e) { e.ApplyListStyle(0, 0, 1, false); }, 1, 2},
        TwinCase{"RemoveLists", P{{{"#", 0}, {"ab", 0}}, {{"#", 0}, {"cd", 0}}, {{"#", 0}, {"ef", 0}}}, 1, 2,
                 [](TCustomDaruZadeEdit& e) { e.RemoveLists(); }},
        TwinCase{"ListLevels", P{{{"#", 0}, {"ab", 0}}, {{"#", 0}, {"cd", 0}}, {{"#", 0}, {"ef", 0}}}, 3, 2,
                 [](TCustomDaruZadeEdit& e) { e.ChangeListLevels(1); }},
        TwinCase{"Tabbed", P{{{"abcd", 0}}}, 0, 3, [](TCustomDaruZadeEdit& e) { e.InsertText(QStringLiteral("x\ty")); }},
        TwinCase{"CopyPaste", P{{{"ab", 0}, {"cd", 1}}, {{"#", 0}, {"ef", 0}}}, 0, 2,
                 [](TCustomDaruZadeEdit& e) {
                   // A failed ASSERT here returns from the lambda only; the test goes on and
                   // compares whatever the action left.
                   ASSERT_TRUE(e.CopyDef());
                   // Item 3 is "ef", counting the marker as item 2, and offset 3 is its end.
                   // Collapsing the selection there makes the paste add text instead of replacing
                   // what was copied.
                   e.EditData().SetSelectionBounds(3, 3, 3, 3);
                   e.Paste();
                 },
                 2, 2},
        TwinCase{"CutPasteParas", P{{{"ab", 0}}, {{"#", 0}, {"cd", 0}}, {{"ef", 0}}}, 0, 2,
                 [](TCustomDaruZadeEdit& e) {
                   e.CutDef();
                   e.Paste();
                   // The second paste starts from the caret the first one left, so the pasted
                   // paragraphs must also leave the caret in the same place in the cell as in the
                   // document.
                   e.Paste();
                 },
                 2, 2},
        TwinCase{"CheckpointInsideAWord", P{{{"abcd", 0}}, {{"ef", 0}}}, 0, 3,
                 [](TCustomDaruZadeEdit& e) { EXPECT_TRUE(e.InsertCheckpoint(int32_t{7}, QStringLiteral("cp"), false)); }},
        TwinCase{"CheckpointAtAnEnd", P{{{"abcd", 0}}, {{"#", 0}, {"ef", 0}}}, 0, 5,
                 [](TCustomDaruZadeEdit& e) { EXPECT_TRUE(e.InsertCheckpoint(int32_t{7}, QStringLiteral("cp"), false)); }},
        TwinCase{"SetItemText", P{{{"abcd", 0}}}, 0, 3,
                 [](TCustomDaruZadeEdit& e) { e.SetCurrentItemText(QStringLiteral("zz")); }}),
    [](const ::testing::TestParamInfo<TwinCase>& info) { return std::string(info.param.name); });

class RVCellListUndo : public RVTableEdit {};

TEST_F(RVCellListUndo, EditsBeforeANestedTableOfAListParagraphUndoToTheStart) {
  // In an open cell: a list paragraph whose empty text stands before a nested table, a Backspace over a
  // selection that ends at the table, a paragraph style reaching into the table, then a column inserted in
  // the outer table. Undoing every step gives the document back without an error.
  AddNumberedList(*ed.StyleSheet);
  TRVTableItemInfo* t = Insert(1, 2, false, [&](TRVTableItemInfo& table) {
    TRVTableCellData* cell = table.GetCell(0, 0);
    cell->Clear();
    cell->AddNL("alpha", 0, 0);
    cell->SetListMarkerInfo(-1, 0, 0, 1, 0, false);
    cell->AddNL("", 0, -1);
    auto nested = std::make_unique<TRVTableItemInfo>(2, 2, cell);
    // Done while the pointer still owns the table: the move into AddItem below leaves it null.
    nested->MergeCells(0, 0, 2, 1, false);
    cell->AddItem(QString(), std::move(nested));
    cell->AddNL("beta", 0, 0);
  });
  ed.Format();
  // From here an empty undo list means the state saved in the next line, which is what the loop at
  // the end relies on.
  data.UndoList->Clear();
  const QByteArray original = ed.SaveRVF();
  TRVTableInplaceEdit* cell = OpenCell(t, 0, 0);
  ASSERT_NE(cell, nullptr);
  cell->setFocus();
  // Items are numbered "alpha" 0, the marker 1, the empty text 2, the nested table 3 and "beta" 4.
  // The selection runs from the empty text to the near side of the table.
  cell->InplaceData().SetSelectionBounds(2, 1, 3, 0);
  cell->InplaceData().ChangeCaret(false, false, false, false);
  QTest::keyClick(cell, Qt::Key_Backspace);
  for (int i = 0; i < 3; ++i) QTest::keyClick(cell, Qt::Key_Right, Qt::ShiftModifier);
  cell->ApplyParaStyle(1);
  Settle();
  t->InsertColsLeft(1);
  Settle();
  data.DestroyInplaceEditor();
  ed.Format();
  // Undoes until the list is empty, since the number of steps these edits make is not fixed here.
  // The limit of 10 ends the test if an undo leaves the list as it was, which would otherwise loop
  // forever.
  for (int steps = 0; !data.UndoList->Empty(); ++steps) {
    ASSERT_LT(steps, 10) << "undo makes no progress";
    EXPECT_EQ(ErrorOf([&] {
                ed.Undo();
                Settle();
                // Each undo may open a cell editor; closing it makes the next step start from a
                // closed cell, and leaves the cell closed for the final comparison, as it was when
                // the original was saved.
                data.DestroyInplaceEditor();
              }),
              QString());
  }
  EXPECT_EQ(ed.SaveRVF(), original);
}

}  // namespace
}  // namespace tavrino::rv::test
