#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <stdexcept>

#include "rvedithost.h"
#include "richtext/document/rvmarker.h"

namespace tavrino::rv::test {
namespace {

class RVDeletion : public ::testing::Test {
 protected:
  // Selects by a mouse drag, deletes with the Delete key and checks undo and redo.
  void DeleteWithKey(int startItem, int startOffs, int endItem, int endOffs) {
    ed.Format();
    ed.Drag(startItem, startOffs, endItem, endOffs);
    const QByteArray before = ed.SaveRVF();
    QTest::keyClick(&ed, Qt::Key_Delete);
    const QByteArray after = ed.SaveRVF();
    ASSERT_NE(before, after);
    ExpectUndoRedo(ed, before, after);
  }

  TEditor ed;
  TRVEditRVData& data = ed.Data();
};

TEST_F(RVDeletion, CanDeleteFollowsTheProtectionOfTextAndParagraphs) {
  ed.Text(1)->Protection.Include(rvprDeleteProtect);
  ed.Text(2)->Protection.Include(rvprModifyProtect);
  ed.Para(1)->Options.Include(rvpaoReadOnly);
  data.AddNL("ab", 0, 0);
  data.AddNL("PROT", 1, -1);
  data.AddNL("MODI", 2, -1);
  data.AddNL("cd", 0, -1);
  data.AddNL("read only", 0, 1);
  data.AddNL("plain", 0, 0);
  ed.Format();
  struct TRow {
    const char* name;
    int startItem, startOffs, endItem, endOffs;
    bool canDelete;
  } rows[] = {
      {"a delete-protected item whole", 0, 2, 2, 2, false},
      {"part of a delete-protected item", 1, 2, 1, 3, true},
      {"part of a modify-protected item", 2, 2, 2, 4, false},
      {"all of a modify-protected item", 2, 1, 2, 5, true},
      {"inside a read-only paragraph", 4, 2, 4, 5, false},
      {"into the middle of a read-only paragraph", 3, 2, 4, 3, false},
      {"from a read-only paragraph's start into the next", 4, 1, 5, 3, true},
      {"plain text", 0, 1, 0, 2, true},
  };
  for (const TRow& row : rows) {
    ed.Caret(5, 1);  // a press inside the last row's selection would drag it away
    ed.Drag(row.startItem, row.startOffs, row.endItem, row.endOffs);
    EXPECT_EQ(data.CanDelete(), row.canDelete) << row.name;
    const QByteArray before = ed.SaveRVF();
    QTest::keyClick(&ed, Qt::Key_Delete);
    EXPECT_EQ(ed.SaveRVF() != before, row.canDelete) << row.name;
    if (ed.SaveRVF() != before) ed.Undo();
    EXPECT_EQ(ed.SaveRVF(), before) << row.name;
  }
  bool asked = false;
  ed.OnDeleting = [&](TCustomDaruZadeEdit*, bool& canDelete) {
    asked = true;
    canDelete = false;
  };
  ed.Select(0, 1, 0, 2);
  EXPECT_FALSE(data.CanDelete());
  EXPECT_TRUE(asked);
}

TEST_F(RVDeletion, FromMidParagraphToMidNextJoinsInTheFirstParagraphsStyle) {
  data.AddNL("abc", 0, 0);
  data.AddNL("def", 1, 2);
  DeleteWithKey(0, 2, 1, 2);
  ASSERT_EQ(data.ItemCount(), 2) << ed.Dump().toStdString();
  EXPECT_EQ(data.GetItemTextW(0), "a");
  EXPECT_EQ(data.GetItemTextW(1), "ef");
  EXPECT_TRUE(data.GetItem(1)->SameAsPrev());
  EXPECT_EQ(data.GetItem(1)->ParaNo, 0);
  EXPECT_EQ(ed.CurItemNo(), 0);
  EXPECT_EQ(ed.OffsetInCurItem(), 2);
}

TEST(RVDeletionCheckpoints, APersistentCheckpointGoesToTheItemThatKeepsTheParagraphStart) {
  // "abc" starts the paragraph, "def" (another style) continues it; the checkpoint stands on item cpItem.
  struct Case {
    const char* name;
    int cpItem;
    int startItem, startOffs, endItem, endOffs;
    QString left;  // the text that keeps the checkpoint
  };
  const Case cases[] = {
      {"the paragraph's first item goes whole", 0, 0, 1, 1, 2, QStringLiteral("ef")},
      {"an item after the start goes whole", 1, 0, 2, 1, 4, QStringLiteral("a")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEditor ed;
    TRVEditRVData& data = ed.Data();
    AddTwoStyleParagraph(ed, "abc", "def");
    data.AddCheckpointToItem(c.cpItem, int32_t{0}, "keep", false);
    data.GetItem(c.cpItem)->Checkpoint->Persistent = true;
    ed.Format();
    ed.Drag(c.startItem, c.startOffs, c.endItem, c.endOffs);
    const QByteArray before = ed.SaveRVF();
    QTest::keyClick(&ed, Qt::Key_Delete);
    ASSERT_EQ(data.ItemCount(), 1) << ed.Dump().toStdString();
    EXPECT_EQ(data.GetItemTextW(0), c.left);
    ASSERT_NE(data.GetItem(0)->Checkpoint, nullptr) << "the checkpoint was deleted";
    EXPECT_EQ(data.GetItem(0)->Checkpoint->Name, "keep");
    EXPECT_TRUE(data.GetItem(0)->Checkpoint->Persistent);
    ExpectUndoRedo(ed, before, ed.SaveRVF());
  }
}

// Deleting the first text of a paragraph leaves the next text to start it, with the page break before it and
// the cleared text flow.
TEST_F(RVDeletion, TheNextTextTakesOverThePageBreakAndClearedFlowOfADeletedParagraphStart) {
  data.AddNL("x", 0, 0);
  data.AddNL("ab", 0, 1);
  data.AddNL("cd", 1, -1);
  data.GetItem(1)->SetPageBreakBefore(true);
  data.GetItem(1)->SetClearLeft(true);
  DeleteWithKey(1, 1, 1, 3);
  ASSERT_EQ(data.ItemCount(), 2) << ed.Dump().toStdString();
  EXPECT_EQ(data.GetItemTextW(1), "cd");
  EXPECT_TRUE(data.GetItem(1)->PageBreakBefore());
  EXPECT_TRUE(data.GetItem(1)->ClearLeft());
  EXPECT_EQ(data.GetItem(1)->ParaNo, 1);
}

TEST_F(RVDeletion, TheCurrentTextStyleStaysWhatItWas) {
  data.AddNL("abc", 0, 0);
  data.AddNL("def", 1, 1);
  ed.Format();
  ed.Drag(0, 2, 1, 2);
  const int style = ed.CurTextStyleNo();
  QTest::keyClick(&ed, Qt::Key_Delete);
  EXPECT_EQ(ed.CurTextStyleNo(), style);
}

TEST_F(RVDeletion, AWholeParagraphLeavesAnEmptyTextItem) {
  data.AddNL("ab", 0, 0);
  data.AddNL("cd", 1, 1);
  data.AddNL("ef", 0, 0);
  DeleteWithKey(1, 1, 1, 3);
  ASSERT_EQ(data.ItemCount(), 3) << ed.Dump().toStdString();
  EXPECT_EQ(data.ItemLength(1), 0);
  EXPECT_TRUE(data.IsParaStart(1));
  EXPECT_EQ(data.GetItem(1)->ParaNo, 1);
  EXPECT_EQ(data.GetItem(1)->StyleNo, ed.CurTextStyleNo());
}

// The empty text item takes the picture's place; undoing gives the picture back, not an error.
TEST_F(RVDeletion, APictureFillingItsParagraphLeavesAnEmptyTextItemThatUndoes) {
  data.AddNL("ab", 0, 0);
  data.AddPictureEx("p", Picture(16, 16), 0, rvvaBaseline);
  data.AddNL("ef", 0, 0);
  ed.Format();
  ed.SetSelectionBounds(1, 0, 1, 1);
  const QByteArray before = ed.SaveRVF();
  ed.DeleteSelection();
  const QByteArray after = ed.SaveRVF();
  ASSERT_EQ(data.ItemCount(), 3) << ed.Dump().toStdString();
  EXPECT_GE(data.GetItem(1)->StyleNo, 0);
  EXPECT_EQ(data.ItemLength(1), 0);
  ExpectUndoRedo(ed, before, after);
}

TEST_F(RVDeletion, DeletingOneOfFourNumberedParagraphsRenumbersTheRest) {
  AddNumberedList(*ed.StyleSheet);
  const char* texts[] = {"one", "two", "three", "four"};
  for (const char* t : texts) {
    data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
    data.AddNL(t, 0, -1);
  }
  // Items: marker, text, marker, text ... The second paragraph runs from item 3 to the start of item 5.
  DeleteWithKey(3, 1, 5, 1);
  int markers = 0;
  QStringList numbers;
  for (int i = 0; i < data.ItemCount(); ++i)
    if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(data.GetItem(i))) {
      ++markers;
      numbers << QString::number(marker->Counter);
    }
  EXPECT_EQ(markers, 3) << ed.Dump().toStdString();
  EXPECT_EQ(numbers, QStringList({"1", "2", "3"}));
  EXPECT_EQ(data.GetItemTextW(3), "three");
}

TEST_F(RVDeletion, BackspaceDeletesTheSelectionAndAReadOnlyEditorRefuses) {
  data.AddNL("abcdef", 0, 0);
  ed.Format();
  ed.Drag(0, 2, 0, 4);
  QTest::keyClick(&ed, Qt::Key_Backspace);
  EXPECT_EQ(data.GetItemTextW(0), "adef");
  ed.SetReadOnly(true);
  ed.Drag(0, 1, 0, 3);
  QTest::keyClick(&ed, Qt::Key_Delete);
  EXPECT_EQ(data.GetItemTextW(0), "adef");
}

TEST_F(RVDeletion, ASelectionThatRemovesNothingLeavesNoUndoStep) {
  // From before a full-line break back to the end of the paragraph above: the break cannot join it, so
  // nothing changes, and the next Ctrl+Z must take back the typing before it.
  struct TCase {
    const char* Name;
    std::function<void()> Delete;
  };
  const TCase cases[] = {
      {"Delete", [&] { QTest::keyClick(&ed, Qt::Key_Delete); }},
      {"Backspace", [&] { QTest::keyClick(&ed, Qt::Key_Backspace); }},
      {"DeleteSelection", [&] { ed.DeleteSelection(); }},
      {"Cut", [&] { ed.CutDef(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    data.Clear();
    data.AddNL("abc", 0, 0);
    data.AddBreakEx(1, rvbsLine, clNone);
    data.AddNL("def", 0, 0);
    ed.Format();
    const QByteArray original = ed.SaveRVF();
    ed.Caret(2, 4);
    QTest::keyClicks(&ed, "x");
    const QByteArray typed = ed.SaveRVF();
    ASSERT_NE(typed, original);
    ed.Select(1, 0, 0, 4);
    data.ChangeCaret(false, false, false, false);
    c.Delete();
    ASSERT_EQ(ed.SaveRVF(), typed);
    ed.Undo();
    EXPECT_EQ(ed.SaveRVF(), original);
  }
}

// An application's handler that raises while an editing operation runs ends the operation with its error at the
// caller, also where the operation tells the handler while closing; the editor goes on editing and undoing.
TEST(RVEditHandlers, AHandlerThatRaisesEndsTheOperationAtTheCaller) {
  const auto raise = [](auto&&...) { throw std::runtime_error("handler failed"); };
  const struct {
    const char* Name;
    std::function<void(TEditor&)> Install;
    std::function<void(TEditor&)> Operation;
    int Steps;  // the undo steps left: none for a change the handler stopped before it began
  } rows[] = {
      {"change while typing over a selection", [&](TEditor& e) { e.OnChange = raise; },
       [](TEditor& e) { e.InsertText("XY"); }, 1},
      {"caret move while typing over a selection", [&](TEditor& e) { e.OnCaretMove = raise; },
       [](TEditor& e) { e.InsertText("XY"); }, 1},
      {"text edit while typing over a selection", [&](TEditor& e) { e.OnItemTextEdit = raise; },
       [](TEditor& e) { e.InsertText("XY"); }, 1},
      {"change while deleting", [&](TEditor& e) { e.OnChange = raise; }, [](TEditor& e) { e.DeleteSelection(); },
       1},
      {"deleting", [&](TEditor& e) { e.OnDeleting = raise; }, [](TEditor& e) { e.DeleteSelection(); }, 0},
      {"current text style", [&](TEditor& e) { e.OnCurTextStyleChanged = raise; },
       [](TEditor& e) { e.ApplyTextStyle(1); }, 1},
      {"text style conversion", [&](TEditor& e) { e.OnStyleConversion = raise; },
       [](TEditor& e) { e.ApplyStyleConversion(5); }, 0},
      {"text style conversion of the selected text",
       [&](TEditor& e) {
         e.OnStyleConversion = [calls = 0](auto&&...) mutable {
           if (++calls > 1) throw std::runtime_error("handler failed");
         };
       },
       [](TEditor& e) { e.ApplyStyleConversion(5); }, 0},
      {"paragraph style conversion", [&](TEditor& e) { e.OnParaStyleConversion = raise; },
       [](TEditor& e) { e.ApplyParaStyleConversion(5); }, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    TEditor ed;
    ed.Data().AddNL("alpha beta", 0, 0);
    ed.Data().AddNL("gamma", 1, 0);
    ed.Data().AddNL("delta", 2, 1);
    ed.Format();
    ed.Select(0, 3, 2, 3);
    const QByteArray before = ed.SaveRVF();
    row.Install(ed);
    EXPECT_THROW(row.Operation(ed), std::runtime_error);
    EXPECT_EQ(ed.Data().UndoList->Count(), row.Steps);
    ed.OnChange = ed.OnCaretMove = ed.OnCurTextStyleChanged = nullptr;
    ed.OnItemTextEdit = nullptr;
    ed.OnDeleting = nullptr;
    ed.OnStyleConversion = ed.OnParaStyleConversion = nullptr;
    ed.Caret(0, 1);
    ed.InsertText("Z");
    EXPECT_EQ(ed.Data().GetItemTextW(0).left(1), "Z") << ed.Dump().toStdString();
    while (!ed.Data().UndoList->Empty()) ed.Undo();
    EXPECT_EQ(ed.SaveRVF(), before) << ed.Dump().toStdString();
  }
}

}  // namespace
}  // namespace tavrino::rv::test
