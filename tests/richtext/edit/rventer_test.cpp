// Enter and Shift+Enter pressed on the editor: new paragraphs at line edges, breaks inside lines, split text,
// list items, and the places where Enter is refused.
#include <gtest/gtest.h>

#include <QTest>

#include "richtext/document/rvmarker.h"
#include "rvedithost.h"

namespace tavrino::rv::test {
namespace {

// Presses Return as a real key event and keeps the saved document from just before and just after
// it. Equal bytes mean that the key was refused, different ones are then undone and redone. Tests
// fill the document themselves and leave formatting to Press.
class RVEnter : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test editor starts with sound off; a refusal is heard through the beep hook, so sound is
    // turned on here.
    ed.StyleSheet->UseSound = true;
    RVBeepHook = [this] { ++Beeps; };
  }
  // The hook is global and captures this fixture, so it may not outlive it.
  void TearDown() override { RVBeepHook = nullptr; }

  // Enter (with Shift) at an item position; RVF before and after, undone and redone byte for byte.
  void Press(int itemNo, int offs, Qt::KeyboardModifiers keys = {}) {
    // Tests have added items without laying them out, and the caret needs a layout. It also means
    // that each press starts from a full layout, which the edit then changes.
    ed.Format();
    ed.Caret(itemNo, offs);
    data.ChangeCaret(false, false, false, false);
    // Taken after formatting and placing the caret, so any difference from After is the key's
    // doing.
    Before = ed.SaveRVF();
    QTest::keyClick(&ed, Qt::Key_Return, keys);
    After = ed.SaveRVF();
  }
  // Works on the last Press. It undoes every group in the list, so the list must hold nothing
  // older that changed the document, and it leaves the document as it was after the press.
  void ExpectUndoRedoOfPress() {
    ASSERT_NE(Before, After);
    ExpectUndoRedo(ed, Before, After);
  }
  // The markers' shown text in document order; items of other kinds fail the cast and are passed
  // over.
  QStringList Numbers() {
    QStringList out;
    for (int i = 0; i < data.ItemCount(); ++i)
      if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(data.GetItem(i))) out << marker->DisplayString;
    return out;
  }

  TEditor ed;
  TRVEditRVData& data = ed.Data();
  QByteArray Before, After;
  int Beeps = 0;
};

TEST_F(RVEnter, AtAParagraphEndTheNewParagraphTakesTheNextStyle) {
  ed.Para(1)->NextParaNo = 2;
  data.AddNL("abc", 1, 1);
  // Offsets start at 1, so 4 is the place after the three letters.
  Press(0, 4);
  ASSERT_EQ(data.ItemCount(), 2) << ed.Dump().toStdString();
  EXPECT_EQ(data.ItemLength(1), 0);
  EXPECT_TRUE(data.IsParaStart(1));
  EXPECT_EQ(data.GetItem(1)->ParaNo, 2);
  EXPECT_EQ(ed.CurItemNo(), 1);
  EXPECT_EQ(ed.CurParaStyleNo(), 2);
  ExpectUndoRedoOfPress();
}

TEST_F(RVEnter, AtAParagraphStartTheEmptyParagraphGoesBeforeAndTheCaretStays) {
  data.AddNL("abc", 1, 0);
  Press(0, 1);
  ASSERT_EQ(data.ItemCount(), 2) << ed.Dump().toStdString();
  EXPECT_EQ(data.ItemLength(0), 0);
  EXPECT_EQ(data.GetItemTextW(1), "abc");
  EXPECT_TRUE(data.IsParaStart(1));
  // The caret is still before the "a", but the empty item put in front has moved that text from
  // item 0 to item 1.
  EXPECT_EQ(ed.CurItemNo(), 1);
  EXPECT_EQ(ed.OffsetInCurItem(), 1);
  ExpectUndoRedoOfPress();
}

TEST_F(RVEnter, MidTextTheTailMovesAndTheParagraphStyleStays) {
  // Set so that a split wrongly taking the next style would show as 2; the tail must keep style 1.
  ed.Para(1)->NextParaNo = 2;
  data.AddNL("abcdef", 1, 1);
  // Offset 3 lies before the "c", so "ab" stays and "cdef" moves to the new paragraph.
  Press(0, 3);
  ASSERT_EQ(data.ItemCount(), 2) << ed.Dump().toStdString();
  EXPECT_EQ(data.GetItemTextW(0), "ab");
  EXPECT_EQ(data.GetItemTextW(1), "cdef");
  EXPECT_TRUE(data.IsParaStart(1));
  EXPECT_EQ(data.GetItem(1)->ParaNo, 1);
  EXPECT_EQ(data.GetItem(1)->StyleNo, 1);
  EXPECT_EQ(ed.CurItemNo(), 1);
  EXPECT_EQ(ed.OffsetInCurItem(), 1);
  ExpectUndoRedoOfPress();
}

TEST_F(RVEnter, ShiftEnterBreaksTheLineInsideTheParagraph) {
  data.AddNL("abcdef", 0, 0);
  Press(0, 4, Qt::ShiftModifier);
  ASSERT_EQ(data.ItemCount(), 2) << ed.Dump().toStdString();
  EXPECT_EQ(data.GetItemTextW(1), "def");
  // A line break and a paragraph break differ here: the tail begins a new line but still belongs
  // to the same paragraph.
  EXPECT_FALSE(data.IsParaStart(1));
  EXPECT_TRUE(data.IsFromNewLine(1));
  EXPECT_EQ(data.DrawItems->Count(), 2);
  ExpectUndoRedoOfPress();
}

TEST_F(RVEnter, ABreakBetweenTwoItemsOfALineStartsAParagraphAtTheSecond) {
  data.AddNL("abc", 0, 0);
  data.AddNL("def", 1, -1);
  // The end of the first item is the same place as the start of the second. No text needs
  // splitting, so the count stays 2 and the second item becomes a paragraph start.
  Press(0, 4);
  ASSERT_EQ(data.ItemCount(), 2);
  EXPECT_TRUE(data.IsParaStart(1));
  EXPECT_EQ(ed.CurItemNo(), 1);
  EXPECT_EQ(ed.OffsetInCurItem(), 1);
  ExpectUndoRedoOfPress();
}

TEST_F(RVEnter, RefusedWhereTheParagraphForbidsIt) {
  ed.Para(1)->Options.Include(rvpaoReadOnly);
  ed.Para(2)->Options.Include(rvpaoDoNotWantReturns);
  // A read-only paragraph wide enough to wrap: its second line starts inside it.
  data.AddNL("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk", 0, 1);
  data.AddNL("no returns", 0, 2);
  ed.Format();
  // The text is 54 characters of 8 px, 432 px in an editor 300 px wide. More than two draw items
  // for two paragraphs means that the first one wrapped, so draw item 1 is its second line.
  ASSERT_GT(data.DrawItems->Count(), 2);
  const int secondLine = (*data.DrawItems)[1]->Offs;
  struct TRow {
    const char* name;
    int itemNo, offs;
    Qt::KeyboardModifiers keys;
  } rows[] = {
      {"a line start inside a read-only paragraph", 0, secondLine, {}},
      {"text inside a read-only paragraph", 0, 3, {}},
      {"Shift+Enter in a read-only paragraph", 0, 1, Qt::ShiftModifier},
      {"a paragraph that does not want returns", 1, 3, {}},
  };
  for (const TRow& row : rows) {
    // Beeps adds up over the rows, so each row compares with its own start: a refused key must
    // beep exactly once.
    const int beeps = Beeps;
    Press(row.itemNo, row.offs, row.keys);
    EXPECT_EQ(After, Before) << row.name;
    EXPECT_EQ(Beeps, beeps + 1) << row.name;
  }
  // Four refused presses may not leave even an empty undo step behind.
  EXPECT_TRUE(data.UndoList->Empty());
  // Its very end is allowed.
  Press(0, data.ItemLength(0) + 1);
  EXPECT_NE(After, Before);
  EXPECT_EQ(data.GetItem(1)->ParaNo, 0) << "a read-only paragraph is followed by style 0";
}

// The new paragraph's style may be indented past the document's width: the document grows with it, at the end
// (the next style) and at the start (style 0 after a read-only paragraph's start).
TEST_F(RVEnter, ANewParagraphIndentedPastTheDocumentWidensIt) {
  ed.Para(1)->NextParaNo = 2;
  ed.Para(2)->LeftIndent = 400;
  ed.Para(0)->LeftIndent = 400;
  data.AddNL("abc", 0, 1);
  struct TRow {
    const char* name;
    int offs;
    std::function<void()> prepare;
  } rows[] = {
      {"at the end, in the next style", 4, [] {}},
      {"at the start, in style 0", 1, [this] { ed.Para(1)->Options.Include(rvpaoReadOnly); }},
  };
  // The rows share one document, so each must leave it as the single paragraph "abc". The second
  // row also makes style 1 read-only, which is why the order of the rows matters.
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    row.prepare();
    Press(0, row.offs);
    ASSERT_EQ(data.ItemCount(), 2) << ed.Dump().toStdString();
    // Taken before formatting again, so it holds what the edit's own partial layout produced; the
    // full layout below must agree with it.
    const std::string edited = LaidOut(data);
    // The indent alone is 400 px, so a document that holds the new paragraph must be wider than
    // that.
    EXPECT_GT(data.DocumentWidth, 400);
    ed.Format();
    EXPECT_EQ(edited, LaidOut(data));
    ExpectUndoRedoOfPress();
    // The check above ends with the press redone. It is undone once more and the redo list
    // emptied, so that the next row starts from one paragraph.
    ed.Undo();
    data.RedoList->Clear();
  }
}

// Broken before a wide picture, a list item gives the picture a marker of its own: the document grows by it.
TEST_F(RVEnter, AMarkerCopiedBeforeAWideItemWidensTheDocument) {
  AddNumberedList(*ed.StyleSheet);
  // Each call appends a marker item, and the text added with paragraph -1 continues its line. The
  // document thus has five items: marker, "a ", picture, marker, "c".
  data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  data.AddNL("a ", 0, -1);
  data.AddPictureEx("p", Picture(264, 16), -1, rvvaBaseline);
  data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  data.AddNL("c", 0, -1);
  // Offset 3 is after the two characters of "a ". The copied marker goes in as item 2, which makes
  // six items and pushes the picture to 3.
  Press(1, 3);
  ASSERT_EQ(data.ItemCount(), 6) << ed.Dump().toStdString();
  ASSERT_NE(dynamic_cast<TRVMarkerItemInfo*>(data.GetItem(2)), nullptr);
  const std::string edited = LaidOut(data);
  ed.Format();
  EXPECT_EQ(edited, LaidOut(data));
  ExpectUndoRedoOfPress();
}

TEST_F(RVEnter, TheEditorOptionsCanRefuseEnterOrShiftEnter) {
  data.AddNL("abc", 0, 0);
  ed.EditorOptions |= rvoDoNotWantShiftReturns;
  Press(0, 2, Qt::ShiftModifier);
  EXPECT_EQ(After, Before);
  // The Shift option must not touch plain Enter: this press splits "abc" into "a" and "bc", and
  // the third one is then tried at the end of "a".
  Press(0, 2);
  EXPECT_NE(After, Before) << "Enter still breaks";
  ed.EditorOptions |= rvoDoNotWantReturns;
  Press(0, 2);
  EXPECT_EQ(After, Before);
  // A refusal by the editor's options is silent, unlike one by a paragraph's options, which beeps.
  EXPECT_EQ(Beeps, 0);
}

TEST_F(RVEnter, AtTheEndOfAListItemTheNewParagraphGetsACopyOfTheMarker) {
  AddNumberedList(*ed.StyleSheet);
  for (const char* text : {"one", "two", "three"}) {
    data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
    data.AddNL(text, 0, -1);
  }
  auto* first = static_cast<TRVMarkerItemInfo*>(data.GetItem(0));
  // Protected to show that the copy takes the marker's list but not its protection.
  first->DeleteProtect = true;
  Press(1, 4);
  // Three list items are six items; the copied marker and its empty text make eight, and the later
  // markers move up to "3." and "4.".
  ASSERT_EQ(data.ItemCount(), 8) << ed.Dump().toStdString();
  auto* copy = dynamic_cast<TRVMarkerItemInfo*>(data.GetItem(2));
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->DeleteProtect);
  EXPECT_EQ(data.ItemLength(3), 0);
  EXPECT_TRUE(data.GetItem(3)->SameAsPrev());
  EXPECT_EQ(Numbers(), QStringList({"1.", "2.", "3.", "4."}));
  EXPECT_EQ(ed.CurItemNo(), 3);
  ExpectUndoRedoOfPress();
}

TEST_F(RVEnter, InsideAListItemTheTailBecomesTheNextListItem) {
  AddNumberedList(*ed.StyleSheet);
  data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  data.AddNL("onetwo", 0, -1);
  // Offset 4 falls between "one" and "two"; the tail gets a marker of its own and the number 2.
  Press(1, 4);
  ASSERT_EQ(data.ItemCount(), 4) << ed.Dump().toStdString();
  EXPECT_EQ(data.GetItemTextW(1), "one");
  EXPECT_EQ(data.GetItem(2)->StyleNo, rvsListMarker);
  EXPECT_EQ(data.GetItemTextW(3), "two");
  EXPECT_EQ(Numbers(), QStringList({"1.", "2."}));
  ExpectUndoRedoOfPress();
}

TEST_F(RVEnter, OnAnEmptyListItemTheMarkerGoesFirst) {
  AddNumberedList(*ed.StyleSheet);
  data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  data.AddNL("one", 0, -1);
  data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  data.AddNL("", 0, -1);
  Press(3, 1);
  EXPECT_EQ(Numbers(), QStringList({"1."})) << ed.Dump().toStdString();
  // The count is 4 as before, but one item went and another came: the second marker is gone and a
  // further empty paragraph has been added.
  ASSERT_EQ(data.ItemCount(), 4) << ed.Dump().toStdString();
  EXPECT_TRUE(data.IsParaStart(2) && data.IsParaStart(3));
  EXPECT_EQ(data.ItemLength(2) + data.ItemLength(3), 0);
  ExpectUndoRedoOfPress();
}

TEST_F(RVEnter, ShiftEnterAtAPageBreakParagraphsStartKeepsTheBreakOnTheParagraphStart) {
  // A page break is the paragraph's: the line that Shift+Enter makes of the old start may not carry it.
  data.AddNL("Alpha beta", 0, 0);
  data.GetItem(0)->SetPageBreakBefore(true);
  Press(0, 1, Qt::ShiftModifier);
  auto flags = [&] {
    std::string out;
    for (int i = 0; i < data.ItemCount(); ++i)
      out += QStringLiteral("[%1 sp%2 br%3 pb%4]")
                 .arg(data.GetItemTextW(i))
                 .arg(data.GetItem(i)->SameAsPrev())
                 .arg(data.GetItem(i)->BR())
                 .arg(data.GetItem(i)->PageBreakBefore())
                 .toStdString();
    return out;
  };
  // The empty start keeps the paragraph's page break, while the moved text has a line break and no
  // page break.
  EXPECT_EQ(flags(), "[ sp0 br0 pb1][Alpha beta sp0 br1 pb0]");
  ExpectUndoRedoOfPress();
  // Backspace on the line takes the empty start away: the paragraph is what it was, page break and all.
  ed.Caret(1, 1);
  data.ChangeCaret(false, false, false, false);
  QTest::keyClick(&ed, Qt::Key_Backspace);
  EXPECT_EQ(flags(), "[Alpha beta sp0 br0 pb1]");
  EXPECT_EQ(ed.SaveRVF(), Before);
  // Enter and Backspace cancel each other out, so undoing everything and redoing everything must
  // both end at the bytes of Before.
  ExpectUndoRedo(ed, Before, Before);

  // The same after a page break inserted at the document's start, each step undone and redone.
  data.Clear();
  data.AddNL("Alpha beta", 0, 0);
  ed.Format();
  ed.Caret(0, 1);
  data.ChangeCaret(false, false, false, false);
  // Press is not used for these steps, so the starting bytes are kept here for the undo check that
  // covers them together.
  const QByteArray original = ed.SaveRVF();
  ed.InsertPageBreak();
  QTest::keyClick(&ed, Qt::Key_Return, Qt::ShiftModifier);
  // The inserted break leaves an empty paragraph in front. Shift+Enter then splits the text's
  // paragraph, whose new empty start holds the page break.
  EXPECT_EQ(flags(), "[ sp0 br0 pb0][ sp0 br0 pb1][Alpha beta sp0 br1 pb0]");
  QTest::keyClick(&ed, Qt::Key_Backspace);
  EXPECT_EQ(flags(), "[ sp0 br0 pb0][Alpha beta sp0 br0 pb1]");
  ExpectUndoRedo(ed, original, ed.SaveRVF());
}

// Shift+Enter at a paragraph's start hands its page break and cleared text flow to the empty line that now
// starts it; Backspace on the moved line or Delete on the empty one gives the paragraph back as it was.
TEST_F(RVEnter, ShiftEnterAtAParagraphsStartHandsItsPageBreakAndClearedFlowToTheNewStart) {
  auto flags = [&] { return BreakFlags(data); };
  struct Case {
    const char* Name;
    bool PageBreak, ClearLeft, ClearRight;
    const char* Shifted;
  };
  const Case cases[] = {
      {"page break and both sides cleared", true, true, true, "[x br0 pb0 cl0 cr0][ br0 pb1 cl1 cr1][Alpha beta br1 pb0 cl0 cr0]"},
      {"left side cleared alone", false, true, false, "[x br0 pb0 cl0 cr0][ br0 pb0 cl1 cr0][Alpha beta br1 pb0 cl0 cr0]"},
      {"right side cleared alone", false, false, true, "[x br0 pb0 cl0 cr0][ br0 pb0 cl0 cr1][Alpha beta br1 pb0 cl0 cr0]"},
  };
  for (const Case& c : cases)
    for (const bool byDelete : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (byDelete ? ", then Left and Delete" : ", then Backspace"));
      data.Clear();
      // The undo check of each case undoes whatever the list holds, so the steps of the case
      // before must be gone.
      data.UndoList->Clear();
      data.RedoList->Clear();
      // A paragraph in front, whose flags must stay 0 in each expected string: the change may not
      // spill over to it.
      data.AddNL("x", 0, 0);
      data.AddNL("Alpha beta", 0, 0);
      data.GetItem(1)->SetPageBreakBefore(c.PageBreak);
      data.GetItem(1)->SetClearLeft(c.ClearLeft);
      data.GetItem(1)->SetClearRight(c.ClearRight);
      Press(1, 1, Qt::ShiftModifier);
      EXPECT_EQ(flags(), c.Shifted);
      ExpectUndoRedoOfPress();
      ed.Caret(2, 1);
      data.ChangeCaret(false, false, false, false);
      if (byDelete) {
        // From the start of the moved line Left goes to the empty line above, where Delete joins
        // the two from the other side.
        QTest::keyClick(&ed, Qt::Key_Left);
        QTest::keyClick(&ed, Qt::Key_Delete);
      } else {
        QTest::keyClick(&ed, Qt::Key_Backspace);
      }
      // Compared as a plain condition, so that a failure prints the readable flags instead of two
      // long byte arrays.
      EXPECT_TRUE(ed.SaveRVF() == Before) << flags();
    }
}

}  // namespace
}  // namespace tavrino::rv::test
