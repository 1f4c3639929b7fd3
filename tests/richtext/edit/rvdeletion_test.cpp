#include <gtest/gtest.h>

#include <QBuffer>
#include <QMimeData>
#include <QPushButton>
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

// A selection from the start of an empty line (a line break's line, or a paragraph's first line) into the
// next paragraph's start: the text there takes over the deleted start, and redo gives that document again.
TEST_F(RVDeletion, RedoOfASelectionFromAnEmptyLineIntoTheNextParagraphGivesTheSameDocument) {
  struct Row {
    const char* Name;
    bool LineBreak, PageBreak;
  };
  const Row rows[] = {
      {"line break line, page break after", true, true},
      {"line break line", true, false},
      {"paragraph, page break after", false, true},
      {"paragraph", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    data.Clear();
    data.AddNL("", 0, 0);
    data.AddNL("", 0, row.LineBreak ? -1 : 0);
    if (row.LineBreak) data.GetItem(1)->SetBR(true);
    data.AddNL("Alpha", 0, 0);
    data.GetItem(2)->SetPageBreakBefore(row.PageBreak);
    data.AddNL("End", 0, 0);
    ed.Format();
    ed.Select(1, 1, 2, 1);
    const QByteArray before = ed.SaveRVF();
    QTest::keyClick(&ed, Qt::Key_Delete);
    const QByteArray after = ed.SaveRVF();
    ASSERT_NE(before, after);
    ExpectUndoRedo(ed, before, after);
  }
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
// The text-edit handler raising part-way through an operation (between what the operation changes and records)
// takes the whole operation back: the document is the one before, byte for byte, with its selection, and no undo
// step is left. A key hands the error to the editor's report; a call raises it.
TEST(RVEditHandlers, AHandlerThatRaisesEndsTheOperationAtTheCaller) {
  const auto raise = [](auto&&...) { throw std::runtime_error("handler failed"); };
  const auto textEdit = [&](TEditor& e) { e.OnItemTextEdit = raise; };
  const auto key = [](int k, Qt::KeyboardModifiers mods = {}) {
    return [k, mods](TEditor& e) { QTest::keyClick(&e, Qt::Key(k), mods); };
  };
  const auto caretAt = [](int itemNo, int offs) { return [=](TEditor& e) { e.Caret(itemNo, offs); }; };
  // The selection dragged to the start of the last paragraph, moving it there.
  const auto dragMove = [](TEditor& e) {
    QObject* source = nullptr;
    int effects = 0;
    ASSERT_TRUE(e.RVData->PrepareOleDrag(source, effects));
    e.RVData->GetAbsoluteRootData()->State |= rvstCanDragDropDeleteSelection;
    std::unique_ptr<QMimeData> data(e.RVData->CreateDragData());
    SendDragAndDrop(e.viewport(), *data, e.PointOf(2, 4), Qt::NoModifier,
                    Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    if (e.RVData->IsDragging()) e.RVData->FinishOleDrag(false);
  };
  const struct {
    const char* Name;
    std::function<void(TEditor&)> Install;
    std::function<void(TEditor&)> Operation;
    int Steps;  // the undo steps left: none for a change the handler stopped before it began, or took back
    bool TakenBack = false;  // the document, its selection and its redo steps are as before, at once
    bool Raises = true;      // a key or a drop reports the error instead
    std::function<void(TEditor&)> Place = {};  // the caret instead of the selection
  } rows[] = {
      {"change while typing over a selection", [&](TEditor& e) { e.OnChange = raise; },
       [](TEditor& e) { e.InsertText("XY"); }, 1},
      {"caret move while typing over a selection", [&](TEditor& e) { e.OnCaretMove = raise; },
       [](TEditor& e) { e.InsertText("XY"); }, 1},
      {"text edit while typing over a selection", textEdit, [](TEditor& e) { e.InsertText("XY"); }, 0, true},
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
      {"text edit while deleting", textEdit, [](TEditor& e) { e.DeleteSelection(); }, 0, true},
      {"text edit while Backspace deletes a selection", textEdit, key(Qt::Key_Backspace), 0, true, false},
      {"text edit while Delete deletes a selection", textEdit, key(Qt::Key_Delete), 0, true, false},
      {"text edit while a key types over a selection", textEdit, key(Qt::Key_Q), 0, true, false},
      {"text edit while cutting", textEdit, [](TEditor& e) { e.CutDef(); }, 0, true},
      {"text edit while a drag moves the selection", textEdit, dragMove, 0, true, false},
      {"text edit while pasting over a selection", textEdit,
       [](TEditor& e) {
         QByteArray rvf = e.SaveRVF();
         QBuffer in(&rvf);
         in.open(QIODevice::ReadOnly);
         e.InsertRVFFromStreamEd(in);
       },
       0, true},
      {"text edit while Backspace deletes a character", textEdit, key(Qt::Key_Backspace), 0, true, false,
       caretAt(0, 4)},
      {"text edit while Delete deletes a character", textEdit, key(Qt::Key_Delete), 0, true, false, caretAt(0, 4)},
      {"text edit while Enter cuts a paragraph", textEdit, key(Qt::Key_Return), 0, true, false, caretAt(0, 4)},
      {"text edit while a key in another style cuts the text", textEdit,
       [](TEditor& e) {
         e.SetCurTextStyleNo(3);
         QTest::keyClicks(&e, "q");
       },
       0, true, false, caretAt(0, 4)},
      {"text edit while text goes into the text", textEdit, [](TEditor& e) { e.InsertText("q\nr"); }, 0, true, true,
       caretAt(0, 4)},
      {"text edit while a break line cuts the text", textEdit, [](TEditor& e) { e.InsertBreak(1, rvbsLine, clNone); },
       0, true, true, caretAt(0, 4)},
      {"text edit while a checkpoint cuts the text", textEdit,
       [](TEditor& e) { e.InsertCheckpoint(int32_t{0}, "cp", false); }, 0, true, true, caretAt(0, 4)},
      // Told of a keystroke that is in, the handler leaves it there.
      {"change while a key in another style types", [&](TEditor& e) { e.OnChange = raise; },
       [](TEditor& e) {
         e.SetCurTextStyleNo(3);
         QTest::keyClicks(&e, "q");
       },
       1, false, false, caretAt(0, 4)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    TEditor ed;
    ed.Data().AddNL("alpha beta", 0, 0);
    ed.Data().AddNL("gamma", 1, 0);
    ed.Data().AddNL("delta", 2, 1);
    ed.Format();
    // A step undone before: a change taken back leaves it to redo.
    ed.Caret(2, 6);
    ed.InsertText("!");
    ed.Undo();
    if (row.Place)
      row.Place(ed);
    else
      ed.Select(0, 3, 2, 3);
    const QByteArray before = ed.SaveRVF();
    const TRVRawByteString selected = ed.RVData->GetSelTextR(true);
    ed.Modified = false;
    row.Install(ed);
    if (row.Raises)
      EXPECT_THROW(row.Operation(ed), std::runtime_error);
    else
      EXPECT_NO_THROW(row.Operation(ed));
    EXPECT_EQ(ed.Data().UndoList->Count(), row.Steps);
    if (row.TakenBack) {
      EXPECT_EQ(ed.SaveRVF(), before) << ed.Dump().toStdString();
      EXPECT_EQ(ed.RVData->GetSelTextR(true), selected);
      EXPECT_EQ(ed.Data().RedoList->Count(), 1);
      EXPECT_FALSE(ed.Modified);
    }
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

// The item handler hears of items going in and out and of text changing inside every editing primitive. Raising
// at any of those points, in any of these edits, takes the whole edit back: the document, its selection, its
// redo steps and its modified flag are as before and no undo step is left, also with an undo list that keeps no
// steps (limit 0), whose list stays empty. Steps that go after the change (the redo steps it clears) tell of
// their items once the change is done, so those notices are not raised at.
TEST(RVEditHandlers, AnItemHandlerRaisingAnywhereInAnEditTakesTheWholeEditBack) {
  const auto key = [](int k) { return [k](TEditor& e) { QTest::keyClick(&e, Qt::Key(k)); }; };
  const auto caretAt = [](int itemNo, int offs) { return [=](TEditor& e) { e.Caret(itemNo, offs); }; };
  const struct {
    const char* Name;
    std::function<void(TEditor&)> Operation;
    std::function<void(TEditor&)> Place = {};  // the caret instead of the selection
  } rows[] = {
      {"text over a selection", [](TEditor& e) { e.InsertText("XY"); }},
      {"a string over a selection", [](TEditor& e) { e.InsertStringWTag("XY", int32_t{0}); }},
      {"a picture over a selection", [](TEditor& e) { e.InsertPicture("p", Picture(8, 8), rvvaBaseline); }},
      {"a key over a selection", key(Qt::Key_Q)},
      {"deleting a selection", [](TEditor& e) { e.DeleteSelection(); }},
      {"pasting over a selection",
       [](TEditor& e) {
         QByteArray rvf = e.SaveRVF();
         QBuffer in(&rvf);
         in.open(QIODevice::ReadOnly);
         e.InsertRVFFromStreamEd(in);
       }},
      {"a text style", [](TEditor& e) { e.ApplyTextStyle(1); }},
      {"a text style conversion",
       [](TEditor& e) {
         e.OnStyleConversion = [](TCustomDaruZadeEdit*, int, int, bool, int& newStyleNo) { newStyleNo = 2; };
         e.ApplyStyleConversion(5);
       }},
      {"Backspace at a paragraph start", key(Qt::Key_Backspace), caretAt(1, 0)},
      {"Delete at a paragraph end", key(Qt::Key_Delete), caretAt(0, 11)},
      {"Enter", key(Qt::Key_Return), caretAt(0, 4)},
      {"a key into the text", key(Qt::Key_Q), caretAt(0, 4)},
      {"a key in another style",
       [](TEditor& e) {
         e.SetCurTextStyleNo(3);
         QTest::keyClicks(&e, "q");
       },
       caretAt(0, 4)},
      {"lines of text", [](TEditor& e) { e.InsertText("q\nr\ns"); }, caretAt(0, 4)},
      {"a break", [](TEditor& e) { e.InsertBreak(1, rvbsLine, clNone); }, caretAt(0, 4)},
      {"a checkpoint", [](TEditor& e) { e.InsertCheckpoint(int32_t{0}, "cp", false); }, caretAt(0, 4)},
  };
  for (const int limit : {-1, 0}) {
    for (const auto& row : rows) {
      bool raised = true;
      for (int raiseAt = 1; raised; ++raiseAt) {
        SCOPED_TRACE(testing::Message() << row.Name << ", limit " << limit << ", notice " << raiseAt);
        TEditor ed;
        ed.SetUndoLimit(limit);
        ed.Data().AddNL("alpha beta", 0, 0);
        ed.Data().AddNL("gamma", 1, 0);
        ed.Data().AddNL("delta", 2, 1);
        ed.Format();
        // A step undone before, whose redo step holds a picture.
        ed.Caret(2, 6);
        ed.InsertPicture("p", Picture(8, 8), rvvaBaseline);
        if (limit != 0) ed.Undo();
        if (row.Place)
          row.Place(ed);
        else
          ed.Select(0, 3, 2, 3);
        const QByteArray before = ed.SaveRVF();
        const TRVRawByteString selected = ed.RVData->GetSelTextR(true);
        const int redo = ed.Data().RedoList->Count();
        ed.Modified = false;
        int notices = 0;
        raised = false;
        ed.OnItemAction = [&](TCustomDaruZade*, TRVItemAction action, TCustomRVItemInfo*, TRVRawByteString&,
                              TCustomRVData* rvData) {
          if (action == rviaDestroying && !rvData) return;
          RaiseAtNotice(raiseAt, notices, raised);
        };
        try {
          row.Operation(ed);
        } catch (const std::runtime_error&) {
        }
        ed.OnItemAction = nullptr;
        if (!raised) break;
        EXPECT_EQ(ed.SaveRVF(), before) << ed.Dump().toStdString();
        EXPECT_EQ(ed.RVData->GetSelTextR(true), selected);
        EXPECT_EQ(ed.Data().UndoList->Count(), 0);
        EXPECT_EQ(ed.Data().RedoList->Count(), redo);
        EXPECT_FALSE(ed.Modified);
        ed.Caret(0, 1);
        ed.InsertText("Z");
        EXPECT_EQ(ed.Data().GetItemTextW(0).left(1), "Z") << ed.Dump().toStdString();
        EXPECT_EQ(ed.Data().UndoList->Count(), limit == 0 ? 0 : 1);
      }
    }
  }
}

// Lines typed into a numbered paragraph give each new paragraph a copy of its number. A handler raising at any
// notice of that insertion, the copy's own included, leaves the list as it was: no copied number stays behind.
TEST(RVEditHandlers, AnItemHandlerRaisingWhileLinesGoIntoAListTakesTheirNumbersBack) {
  bool raised = true;
  int raisings = 0;
  for (int raiseAt = 1; raised; ++raiseAt) {
    SCOPED_TRACE(testing::Message() << "notice " << raiseAt);
    TEditor ed;
    AddNumberedList(*ed.StyleSheet);
    for (const char* t : {"one", "two"}) {
      ed.Data().SetListMarkerInfo(-1, 0, 0, 1, 0, false);
      ed.Data().AddNL(t, 0, -1);
    }
    ed.Format();
    ed.Caret(1, 3);
    const QByteArray before = ed.SaveRVF();
    int notices = 0;
    raised = false;
    ed.OnItemAction = [&](TCustomDaruZade*, TRVItemAction, TCustomRVItemInfo*, TRVRawByteString&, TCustomRVData*) {
      RaiseAtNotice(raiseAt, notices, raised);
    };
    try {
      ed.InsertText("q\nr\ns");
    } catch (const std::runtime_error&) {
    }
    ed.OnItemAction = nullptr;
    if (!raised) break;
    ++raisings;
    EXPECT_EQ(ed.SaveRVF(), before) << ed.Dump().toStdString();
    EXPECT_EQ(ed.Data().UndoList->Count(), 0);
    int markers = 0;
    for (int i = 0; i < ed.Data().ItemCount(); ++i) markers += ed.Data().GetItemStyle(i) == rvsListMarker;
    EXPECT_EQ(markers, 2);
    // The list numbers on as before.
    ed.Caret(3, 3);
    ed.InsertText("\nthree");
    const auto* third = dynamic_cast<TRVMarkerItemInfo*>(ed.Data().GetItem(4));
    ASSERT_NE(third, nullptr) << ed.Dump().toStdString();
    EXPECT_EQ(third->Counter, 3);
  }
  EXPECT_GT(raisings, 2);
}

// Undo and redo tell the item handler of the items each record of a step takes out or puts back. A handler raising
// at any of those notices used to stop the step part-way: the records performed had handed their items over, so
// neither the step nor its opposite could be replayed. The step is now performed to its end (the handler still
// hears of every item), moves to the other list, and then the error reaches the caller; undoing and redoing
// everything afterwards still gives the first and the last document. The control handler, told of a control
// moving to or from the undo list, is held alike.
TEST(RVEditHandlers, AnItemHandlerRaisingInUndoOrRedoLeavesTheWholeStepDone) {
  const auto paste = [](TEditor& e) {
    TEditor source;
    source.Data().AddNL("one", 1, 0);
    source.Data().AddNL("two", 2, 1);
    source.Data().AddNL("three", 0, 0);
    QByteArray rvf = source.SaveRVF();
    QBuffer in(&rvf);
    in.open(QIODevice::ReadOnly);
    e.InsertRVFFromStreamEd(in);
  };
  const struct {
    const char* Name;
    std::function<void(TEditor&)> Edit;
  } rows[] = {
      // Typed in another style, the character goes into an item of its own (further characters join it and are
      // undone one at a time, telling no item).
      {"typing",
       [](TEditor& e) {
         e.Caret(0, 4);
         e.SetCurTextStyleNo(3);
         QTest::keyClicks(&e, "x");
       }},
      {"deleting a selection",
       [](TEditor& e) {
         e.Select(0, 3, 2, 3);
         e.DeleteSelection();
       }},
      {"pasting paragraphs",
       [&](TEditor& e) {
         e.Select(0, 3, 1, 2);
         paste(e);
       }},
      {"a picture", [](TEditor& e) {
         e.Caret(1, 3);
         e.InsertPicture("p", Picture(8, 8), rvvaBaseline);
       }},
      {"a control",
       [](TEditor& e) {
         e.Caret(1, 3);
         e.InsertControl("c", std::make_unique<QPushButton>("b"), rvvaBaseline);
       }},
      {"deleting a control",
       [](TEditor& e) {
         e.Caret(1, 3);
         e.InsertControl("c", std::make_unique<QPushButton>("b"), rvvaBaseline);
         e.ClearUndo();
         e.Select(1, 2, 3, 1);
         e.DeleteSelection();
       }},
  };
  const auto build = [](TEditor& e, const std::function<void(TEditor&)>& edit) {
    // A control's body holds its place on screen, which follows the painting, not the document.
    e.RVFOptions &= ~TRVFOptions(rvfoSaveControlsBody);
    e.Data().AddNL("alpha beta", 0, 0);
    e.Data().AddNL("gamma", 1, 0);
    e.Data().AddNL("delta", 2, 1);
    e.Format();
    edit(e);
  };
  struct TState {
    QByteArray Rvf;
    int Undo = 0, Redo = 0;
  };
  const auto state = [](TEditor& e) {
    return TState{e.SaveRVF(), e.Data().UndoList->Count(), e.Data().RedoList->Count()};
  };
  for (const auto& row : rows) {
    for (const bool control : {false, true}) {
      if (control && !std::string(row.Name).ends_with("control")) continue;
      for (const bool redo : {false, true}) {
        // What one undo (or redo) gives, and the first and last documents.
        TState expected, first, last;
        {
          TEditor ref;
          build(ref, row.Edit);
          last = state(ref);
          if (redo) ref.Undo();
          redo ? ref.Redo() : ref.Undo();
          expected = state(ref);
          while (!ref.Data().UndoList->Empty()) ref.Undo();
          first = state(ref);
        }
        bool raised = true;
        int raisings = 0;
        for (int raiseAt = 1; raised; ++raiseAt) {
          SCOPED_TRACE(testing::Message() << row.Name << (redo ? ", redo" : ", undo") << (control ? ", control" : "")
                                          << ", notice " << raiseAt);
          TEditor ed;
          build(ed, row.Edit);
          if (redo) ed.Undo();
          int notices = 0;
          raised = false;
          if (control)
            ed.OnControlAction = [&](TCustomDaruZade*, TRVControlAction, int, QObject*&) {
              RaiseAtNotice(raiseAt, notices, raised);
            };
          else
            ed.OnItemAction = [&](TCustomDaruZade*, TRVItemAction, TCustomRVItemInfo*, TRVRawByteString&,
                                  TCustomRVData*) { RaiseAtNotice(raiseAt, notices, raised); };
          try {
            redo ? ed.Redo() : ed.Undo();
          } catch (const std::runtime_error&) {
            EXPECT_TRUE(raised);
          }
          ed.OnItemAction = nullptr;
          ed.OnControlAction = nullptr;
          if (!raised) break;
          ++raisings;
          const TState now = state(ed);
          EXPECT_EQ(now.Rvf, expected.Rvf) << ed.Dump().toStdString();
          EXPECT_EQ(now.Undo, expected.Undo);
          EXPECT_EQ(now.Redo, expected.Redo);
          EXPECT_TRUE(ed.Modified);
          while (!ed.Data().UndoList->Empty()) ed.Undo();
          EXPECT_EQ(ed.SaveRVF(), first.Rvf) << ed.Dump().toStdString();
          while (!ed.Data().RedoList->Empty()) ed.Redo();
          EXPECT_EQ(ed.SaveRVF(), last.Rvf) << ed.Dump().toStdString();
        }
        EXPECT_GT(raisings, 0) << row.Name << " tells the handler of no " << (control ? "control" : "item");
      }
    }
  }
}

// The caret and style handlers hear of an undo or redo step once it is performed: one raising there leaves the
// step done and moved to the other list, so undoing and redoing everything still gives the first and the last
// document.
TEST(RVEditHandlers, ACaretOrStyleHandlerRaisingAfterUndoOrRedoLeavesTheStepInTheOtherList) {
  const struct {
    const char* Name;
    std::function<void(TCustomDaruZadeEdit*)> TCustomDaruZadeEdit::* Handler;
  } handlers[] = {
      {"caret", &TCustomDaruZadeEdit::OnCaretMove},
      {"text style", &TCustomDaruZadeEdit::OnCurTextStyleChanged},
  };
  for (const auto& handler : handlers) {
    for (const bool redo : {false, true}) {
      SCOPED_TRACE(testing::Message() << handler.Name << (redo ? ", redo" : ", undo"));
      TEditor ed;
      ed.Data().AddNL("alpha", 0, 0);
      ed.Data().AddNL("beta", 1, 0);
      ed.Format();
      const QByteArray first = ed.SaveRVF();
      ed.Select(0, 1, 1, 3);
      ed.ApplyTextStyle(2);
      ed.Caret(1, 2);
      ed.InsertText("xy");
      const QByteArray last = ed.SaveRVF();
      if (redo) ed.Undo();
      // At the end of "beta", in another text style than the step's caret.
      const int end = ed.ItemCount() - 1;
      ed.Caret(end, ed.Data().GetOffsAfterItem(end));
      const int undo = ed.Data().UndoList->Count(), redoCount = ed.Data().RedoList->Count();
      bool raised = false;
      ed.*handler.Handler = [&](TCustomDaruZadeEdit*) {
        raised = true;
        throw std::runtime_error("handler failed");
      };
      ed.Modified = false;
      bool thrown = false;
      try {
        redo ? ed.Redo() : ed.Undo();
      } catch (const std::runtime_error&) {
        thrown = true;
      }
      ed.*handler.Handler = nullptr;
      EXPECT_TRUE(raised);
      EXPECT_TRUE(thrown);
      EXPECT_TRUE(ed.Modified);
      EXPECT_EQ(ed.Data().UndoList->Count(), undo + (redo ? 1 : -1));
      EXPECT_EQ(ed.Data().RedoList->Count(), redoCount + (redo ? -1 : 1));
      while (!ed.Data().UndoList->Empty()) ed.Undo();
      EXPECT_EQ(ed.SaveRVF(), first) << ed.Dump().toStdString();
      while (!ed.Data().RedoList->Empty()) ed.Redo();
      EXPECT_EQ(ed.SaveRVF(), last) << ed.Dump().toStdString();
    }
  }
}

// A change clears the redo steps, whose items tell the item handler they go: a handler raising there used to
// end the program, as it raised out of the freeing of a step. The change stays and the error reaches the caller.
TEST(RVEditHandlers, AnItemHandlerRaisingForAFreedRedoStepLeavesTheChangeAndReachesTheCaller) {
  TEditor ed;
  ed.Data().AddNL("alpha", 0, 0);
  ed.Format();
  ed.Caret(0, 6);
  ed.InsertPicture("p", Picture(8, 8), rvvaBaseline);
  ed.Undo();
  ASSERT_EQ(ed.Data().RedoList->Count(), 1);
  int told = 0;
  ed.OnItemAction = [&](TCustomDaruZade*, TRVItemAction action, TCustomRVItemInfo*, TRVRawByteString&,
                        TCustomRVData* rvData) {
    if (action == rviaDestroying && !rvData) {
      ++told;
      throw std::runtime_error("handler failed");
    }
  };
  ed.Caret(0, 1);
  EXPECT_THROW(ed.InsertText("Z"), std::runtime_error);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(ed.Data().GetItemTextW(0), "Zalpha");
  EXPECT_EQ(ed.Data().RedoList->Count(), 0);
  EXPECT_EQ(ed.Data().UndoList->Count(), 1);
  // The typed text joined its neighbour: its step holds the item that went, which tells the handler too.
  EXPECT_THROW(ed.ClearUndo(), std::runtime_error);
  EXPECT_EQ(ed.Data().UndoList->Count(), 0);
}

}  // namespace
}  // namespace tavrino::rv::test
