// Backspace and Delete pressed on the editor without a selection: characters, words, whole characters beyond
// U+FFFF, items, list markers, page breaks and paragraph boundaries, each change undone and redone byte for
// byte, and the places where the keys are refused.
#include <gtest/gtest.h>

#include <QTest>

#include "richtext/document/rvmarker.h"
#include "rvedithost.h"

namespace tavrino::rv::test {
namespace {

class RVDeleteKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ed.StyleSheet->UseSound = true;
    RVBeepHook = [this] { ++Beeps; };
  }
  void TearDown() override { RVBeepHook = nullptr; }

  // The key at an item position; RVF before and after.
  void Press(int itemNo, int offs, Qt::Key key, Qt::KeyboardModifiers keys = {}) {
    ed.Format();
    ed.Caret(itemNo, offs);
    data.ChangeCaret(false, false, false, false);
    Before = ed.SaveRVF();
    QTest::keyClick(&ed, key, keys);
    After = ed.SaveRVF();
  }
  void ExpectUndoRedoOfPress() {
    ASSERT_NE(Before, After);
    ExpectUndoRedo(ed, Before, After);
  }
  void AddListItem(const QString& text, bool bullet = false) {
    data.SetListMarkerInfo(-1, bullet ? 1 : 0, 0, 1, 0, false);
    data.AddNL(text, 0, -1);
  }
  void AddLists() {
    AddNumberedList(*ed.StyleSheet);
    TRVListInfo* bulleted = ed.StyleSheet->ListStyles().Add();
    bulleted->Levels.Add()->ListType = rvlstBullet;
  }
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

// Hidden text (text style 1) shows nothing, so the keys work on what is shown: a paragraph whose first item is
// hidden is joined to the one above by Backspace at its start and by Delete at the end of the one above (not
// taken for a wrapped line losing a character), a line whose only shown character goes is left empty, and the
// caret after a deleted picture stays after the text shown before it.
TEST_F(RVDeleteKeys, TheKeysWorkOnTheTextShownPastHiddenText) {
  ed.Text(1)->Options = TRVTextOptions{rvteoHidden};
  auto shown = [&] {
    QString text;
    for (int i = 0; i < data.ItemCount(); ++i) {
      if (data.GetItem(i)->StyleNo < 0) text += QStringLiteral("[pic]");
      else if (!ed.Text(data.GetItem(i)->StyleNo)->IsHidden()) text += data.GetItemTextW(i);
      if (i + 1 < data.ItemCount() && data.IsFromNewLine(i + 1)) text += QStringLiteral("/");
    }
    return text;
  };
  auto twoParagraphs = [&] {
    data.AddNL("abc", 0, 0);
    data.AddNL("h", 1, 0);
    data.AddNL("def", 0, -1);
  };
  {
    SCOPED_TRACE("Backspace at the start of a paragraph begun by hidden text");
    twoParagraphs();
    Press(2, 1, Qt::Key_Backspace);
    EXPECT_EQ(shown(), "abcdef");
    EXPECT_EQ(ed.CurItemNo(), 0) << "between the two texts";
    EXPECT_EQ(ed.OffsetInCurItem(), 4);
    ExpectUndoRedoOfPress();
  }
  {
    SCOPED_TRACE("Delete at the end of the paragraph before it");
    data.Clear();
    twoParagraphs();
    Press(0, 4, Qt::Key_Delete);
    EXPECT_EQ(shown(), "abcdef");
    EXPECT_EQ(ed.CurItemNo(), 0);
    EXPECT_EQ(ed.OffsetInCurItem(), 4);
    ExpectUndoRedoOfPress();
  }
  {
    SCOPED_TRACE("Backspace after the only shown character of a line");
    data.Clear();
    data.AddNL("x", 0, 0);
    data.AddNL("h", 1, -1);
    data.AddNL("yz", 0, 0);
    Press(0, 2, Qt::Key_Backspace);
    EXPECT_EQ(shown(), "/yz");
    EXPECT_EQ(data.DrawItems->Count(), 2) << "the emptied line stays";
    EXPECT_EQ(ed.CurItemNo(), 0);
    ExpectUndoRedoOfPress();
  }
  {
    SCOPED_TRACE("Backspace after a picture behind hidden text");
    data.Clear();
    data.AddNL("ab", 0, 0);
    data.AddNL("h", 1, -1);
    data.AddItem(QString(), std::make_unique<TRVGraphicItemInfo>(&data, Picture(16, 16), rvvaBaseline));
    data.GetItem(2)->SetSameAsPrev(true);
    data.AddNL("next", 0, 0);
    Press(2, 1, Qt::Key_Backspace);
    EXPECT_EQ(shown(), "ab/next");
    EXPECT_EQ(ed.CurItemNo(), 0);
    EXPECT_EQ(ed.OffsetInCurItem(), 3);
    ExpectUndoRedoOfPress();
  }
}

TEST_F(RVDeleteKeys, BackspaceAtTheDocumentStartRemovesOnlyAPageBreak) {
  data.AddNL("ab", 0, 0);
  data.AddNL("cd", 0, 0);
  data.GetItem(0)->SetPageBreakBefore(true);
  Press(0, 1, Qt::Key_Backspace);
  EXPECT_FALSE(data.GetItem(0)->PageBreakBefore());
  EXPECT_EQ(ed.Dump().toStdString(), "ab|0|0|8\ncd|0|0|8\n");
  EXPECT_EQ(ed.CurItemNo(), 0);
  EXPECT_EQ(ed.OffsetInCurItem(), 1);
  ExpectUndoRedoOfPress();
  Press(0, 1, Qt::Key_Backspace);
  EXPECT_EQ(After, Before) << "nothing before the first character";
}

TEST_F(RVDeleteKeys, BackspaceAfterAMarkerRemovesTheMarkerKeepingTheText) {
  AddLists();
  AddListItem("one");
  AddListItem("two");
  Press(3, 1, Qt::Key_Backspace);
  ASSERT_EQ(data.ItemCount(), 3) << ed.Dump().toStdString();
  EXPECT_EQ(data.GetItemTextW(2), "two");
  EXPECT_TRUE(data.IsParaStart(2));
  EXPECT_EQ(Numbers(), QStringList({"1."}));
  EXPECT_EQ(ed.CurItemNo(), 2);
  ExpectUndoRedoOfPress();
}

TEST_F(RVDeleteKeys, CtrlBackspaceRemovesTheLastWordWithTheSpacesAfterIt) {
  data.AddNL("one two  ", 0, 0);
  Press(0, 10, Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(data.GetItemTextW(0), "one ");
  EXPECT_EQ(ed.OffsetInCurItem(), 5);
  ExpectUndoRedoOfPress();
  ed.Undo();
  Press(0, 10, Qt::Key_Backspace, Qt::AltModifier);
  EXPECT_EQ(data.GetItemTextW(0), "one two  ") << "Alt+Backspace deletes nothing";
}

// Ctrl+Delete is the mirror of Ctrl+Backspace: the word from the caret on goes with the spaces after it, a
// run of spaces up to the next word, a run of punctuation up to a word; a word that is the whole item takes
// the item as the plain keys do.
TEST_F(RVDeleteKeys, CtrlDeleteRemovesTheWordAfterTheCaretWithTheSpacesAfterIt) {
  struct Case {
    const char* text;
    int offs;
    const char* expected;
    int caret;
  } cases[] = {{"alpha beta gamma", 7, "alpha gamma", 7},
               {"alpha beta gamma", 9, "alpha begamma", 9},
               {"alpha   beta", 6, "alphabeta", 6},
               {"x,, y", 2, "xy", 2},
               {"abc, d", 1, ", d", 1},
               {"alpha gamma", 7, "alpha ", 7},
               {"alpha", 1, "", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + std::string(" at ") + std::to_string(c.offs));
    data.Clear();
    ed.ClearUndo();
    data.AddNL(c.text, 0, 0);
    Press(0, c.offs, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(data.ItemCount(), 1) << ed.Dump().toStdString();
    EXPECT_EQ(data.GetItemTextW(0), c.expected);
    EXPECT_EQ(ed.OffsetInCurItem(), c.caret);
    EXPECT_EQ(ed.UndoAction(), rvutDelete);
    ExpectUndoRedoOfPress();
  }
  // Within a line of several items the word ends with its item; at the paragraph's end Ctrl+Delete joins the
  // next paragraph as Delete does.
  data.Clear();
  ed.ClearUndo();
  AddTwoStyleParagraph(ed, "one two", "three");
  data.AddNL("four", 0, 0);
  Press(0, 5, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(ed.Dump(), "one |0|0|8\nthree|1|0|9\nfour|0|0|8\n");
  ExpectUndoRedoOfPress();
  Press(1, 6, Qt::Key_Delete, Qt::ControlModifier);
  ASSERT_EQ(data.ItemCount(), 3) << ed.Dump().toStdString();
  EXPECT_FALSE(data.IsFromNewLine(2));
  EXPECT_EQ(Beeps, 0);
}

TEST_F(RVDeleteKeys, BackspaceAtAParagraphStartJoinsTheTextsInOneItem) {
  data.AddNL("ab", 0, 0);
  data.AddNL("cd", 0, 0);
  Press(1, 1, Qt::Key_Backspace);
  EXPECT_EQ(ed.Dump().toStdString(), "abcd|0|0|8\n");
  EXPECT_EQ(ed.CurItemNo(), 0);
  EXPECT_EQ(ed.OffsetInCurItem(), 3);
  ExpectUndoRedoOfPress();
}

TEST_F(RVDeleteKeys, BackspaceAtAWrappedLineStartDeletesTheLastCharacterOfTheLineAbove) {
  const QString text = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk";
  data.AddNL(text, 0, 0);
  ed.Format();
  ASSERT_GT(data.DrawItems->Count(), 1);
  const int lineStart = (*data.DrawItems)[1]->Offs;
  Press(0, lineStart, Qt::Key_Backspace);
  QString expected = text;
  expected.remove(lineStart - 2, 1);
  EXPECT_EQ(data.GetItemTextW(0), expected);
  EXPECT_EQ(ed.OffsetInCurItem(), lineStart - 1);
  ExpectUndoRedoOfPress();
}

TEST_F(RVDeleteKeys, DeleteRemovesTheLastEmptyParagraphButNothingAfterTheLastText) {
  data.AddNL("ab", 0, 0);
  data.AddNL("", 0, 0);
  Press(1, 1, Qt::Key_Delete);
  EXPECT_EQ(ed.Dump().toStdString(), "ab|0|0|8\n");
  EXPECT_EQ(ed.OffsetInCurItem(), 3);
  ExpectUndoRedoOfPress();
  Press(0, 3, Qt::Key_Delete);
  EXPECT_EQ(After, Before);
  data.Clear();
  data.AddNL("", 0, 0);
  Press(0, 1, Qt::Key_Delete);
  EXPECT_EQ(After, Before) << "the only paragraph stays";
  Press(0, 1, Qt::Key_Backspace);
  EXPECT_EQ(After, Before);
  EXPECT_EQ(Beeps, 0);
}

TEST_F(RVDeleteKeys, ACharacterBeyondUFFFFGoesWholeAndACombiningMarkAlone) {
  const QString wide = QString::fromUcs4(U"\U00020000");  // 𠀀, two UTF-16 units
  data.AddNL("a" + wide + "b", 0, 0);
  ASSERT_TRUE(data.GetItem(0)->ItemOptions & rvioUnicode);
  Press(0, 4, Qt::Key_Backspace);
  EXPECT_EQ(data.GetItemTextW(0), "ab");
  EXPECT_EQ(ed.OffsetInCurItem(), 2);
  ExpectUndoRedoOfPress();
  ed.Undo();
  Press(0, 2, Qt::Key_Delete);
  EXPECT_EQ(data.GetItemTextW(0), "ab");
  EXPECT_EQ(ed.OffsetInCurItem(), 2);

  data.Clear();
  data.UndoList->Clear();
  data.AddNL(QString::fromUtf8("e\u0301x"), 0, 0);
  Press(0, 3, Qt::Key_Backspace);
  EXPECT_EQ(data.GetItemTextW(0), "ex");
  ExpectUndoRedoOfPress();
}

TEST_F(RVDeleteKeys, DeleteBeforeADeleteProtectedMarkerBeeps) {
  AddLists();
  data.AddNL("ab", 0, 0);
  AddListItem("cd");
  static_cast<TRVMarkerItemInfo*>(data.GetItem(1))->DeleteProtect = true;
  Press(0, 3, Qt::Key_Delete);
  EXPECT_EQ(After, Before);
  EXPECT_EQ(Beeps, 1);
}

TEST_F(RVDeleteKeys, AReadOnlyParagraphOrEditorBeepsAndStaysUnchanged) {
  ed.Para(1)->Options.Include(rvpaoReadOnly);
  data.AddNL("locked", 0, 1);
  data.AddNL("free", 0, 0);
  Press(0, 3, Qt::Key_Backspace);
  EXPECT_EQ(After, Before);
  Press(0, 3, Qt::Key_Delete);
  EXPECT_EQ(After, Before);
  EXPECT_EQ(Beeps, 2);
  ed.SetReadOnly(true);
  ed.Modified = false;
  Press(1, 3, Qt::Key_Backspace);
  EXPECT_EQ(After, Before);
  Press(1, 3, Qt::Key_Delete);
  EXPECT_EQ(After, Before);
  EXPECT_EQ(Beeps, 4);
  EXPECT_FALSE(ed.Modified);
}

TEST_F(RVDeleteKeys, EnterOnAnEmptyBulletedItemFirstRemovesTheBullet) {
  AddLists();
  AddListItem("one", true);
  AddListItem("", true);
  Press(3, 1, Qt::Key_Return);
  EXPECT_EQ(Numbers().size(), 1) << ed.Dump().toStdString();
  ASSERT_EQ(data.ItemCount(), 4) << ed.Dump().toStdString();
  EXPECT_EQ(data.GetItemTextW(1), "one");
  EXPECT_TRUE(data.IsParaStart(2) && data.IsParaStart(3));
  EXPECT_EQ(data.ItemLength(2) + data.ItemLength(3), 0);
  ExpectUndoRedoOfPress();
}

TEST_F(RVDeleteKeys, BetweenTwoItemsOfAWrappedLineBothKeysWorkOnTheLineAbove) {
  data.AddNL("abc", 0, 0);
  data.AddPictureEx("", Picture(270, 16), -1, rvvaBaseline);
  ed.Format();
  ASSERT_FALSE(data.IsFromNewLine(1));
  int d = -1;
  data.Item2FirstDrawItem(1, d);
  ASSERT_GT((*data.DrawItems)[d]->Top, (*data.DrawItems)[0]->Top) << "the picture starts the second line";
  Press(1, 0, Qt::Key_Backspace);
  EXPECT_EQ(data.GetItemTextW(0), "ab");
  EXPECT_EQ(data.ItemCount(), 2);
  ExpectUndoRedoOfPress();
  ed.Undo();
  Press(0, 4, Qt::Key_Delete);
  EXPECT_EQ(ed.Dump().toStdString(), "abc|0|0|8\n");
  ExpectUndoRedoOfPress();
}

TEST_F(RVDeleteKeys, DeleteAtTheEndOfAWrappedLineRemovesTheSpaceTheLineBrokeAt) {
  const QString text = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk";
  data.AddNL(text, 0, 0);
  ed.Format();
  const TRVDrawLineInfo* first = (*data.DrawItems)[0];
  const int lineEnd = first->Offs + first->Length;
  Press(0, lineEnd, Qt::Key_Delete);
  QString expected = text;
  expected.remove(lineEnd - 1, 1);
  EXPECT_EQ(data.GetItemTextW(0), expected);
  ExpectUndoRedoOfPress();
}

TEST_F(RVDeleteKeys, ListMarkersGoWithTheirEmptyItemOrWhenTheirParagraphJoinsTheOneAbove) {
  AddLists();
  AddListItem("");
  data.AddNL("next", 0, 0);
  Press(1, 1, Qt::Key_Delete);
  EXPECT_EQ(ed.Dump().toStdString(), "next|0|0|8\n");
  EXPECT_EQ(ed.CurItemNo(), 0);
  ExpectUndoRedoOfPress();

  data.Clear();
  data.UndoList->Clear();
  data.AddNL("ab", 0, 0);
  AddListItem("cd");
  AddListItem("ef");
  Press(0, 3, Qt::Key_Delete);
  ASSERT_EQ(data.ItemCount(), 3) << ed.Dump().toStdString();
  EXPECT_EQ(data.GetItemTextW(0), "abcd");
  EXPECT_EQ(Numbers(), QStringList({"1."}));
  EXPECT_EQ(ed.CurItemNo(), 0);
  EXPECT_EQ(ed.OffsetInCurItem(), 3);
  ExpectUndoRedoOfPress();
}

TEST_F(RVDeleteKeys, BackspaceAtAParagraphStartWithAPageBreakRemovesOnlyTheBreak) {
  data.AddNL("ab", 0, 0);
  data.AddNL("cd", 0, 0);
  data.GetItem(1)->SetPageBreakBefore(true);
  Press(1, 1, Qt::Key_Backspace);
  EXPECT_EQ(ed.Dump().toStdString(), "ab|0|0|8\ncd|0|0|8\n");
  EXPECT_FALSE(data.GetItem(1)->PageBreakBefore());
  ExpectUndoRedoOfPress();
}

// Delete on an empty first line and Backspace from the line below remove the same empty item: the line left
// behind starts the paragraph and takes its page break and cleared text flow either way. So does the empty
// item that stands in for a paragraph's last character.
TEST_F(RVDeleteKeys, BothKeysHandAParagraphsPageBreakAndClearedFlowToTheLineThatStartsItAfterThem) {
  auto flags = [&] { return BreakFlags(data); };
  struct Case {
    const char* Name;
    const char* Line;  // the paragraph's first line; "" an empty line with "Alpha beta" on the next one
    int ItemNo, Offs;
    Qt::Key Key;
    const char* Expected;
  };
  const Case cases[] = {
      {"delete on the empty first line", "", 1, 1, Qt::Key_Delete, "[x br0 pb0 cl0 cr0][Alpha beta br0 pb1 cl1 cr1]"},
      {"backspace from the line below", "", 2, 1, Qt::Key_Backspace,
       "[x br0 pb0 cl0 cr0][Alpha beta br0 pb1 cl1 cr1]"},
      {"backspace on a paragraph's only character", "a", 1, 2, Qt::Key_Backspace,
       "[x br0 pb0 cl0 cr0][ br0 pb1 cl1 cr1]"},
      {"delete before a paragraph's only character", "a", 1, 1, Qt::Key_Delete,
       "[x br0 pb0 cl0 cr0][ br0 pb1 cl1 cr1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    data.Clear();
    data.UndoList->Clear();
    data.AddNL("x", 0, 0);
    data.AddNL(c.Line, 0, 0);
    data.GetItem(1)->SetPageBreakBefore(true);
    data.GetItem(1)->SetClearLeft(true);
    data.GetItem(1)->SetClearRight(true);
    if (!*c.Line) {
      data.AddNL("Alpha beta", 0, 0);
      data.GetItem(2)->SetBR(true);
    }
    Press(c.ItemNo, c.Offs, c.Key);
    EXPECT_EQ(flags(), c.Expected);
    ExpectUndoRedoOfPress();
  }

  // Shift+Enter at the start of a paragraph with a page break, then Delete on the empty line it leaves: the
  // paragraph is what it was.
  data.Clear();
  data.UndoList->Clear();
  data.AddNL("x", 0, 0);
  data.AddNL("Alpha beta", 0, 0);
  data.GetItem(1)->SetPageBreakBefore(true);
  ed.Format();
  ed.Caret(1, 1);
  data.ChangeCaret(false, false, false, false);
  const QByteArray original = ed.SaveRVF();
  QTest::keyClick(&ed, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClick(&ed, Qt::Key_Left);
  QTest::keyClick(&ed, Qt::Key_Delete);
  EXPECT_EQ(ed.SaveRVF(), original) << flags();
}

TEST_F(RVDeleteKeys, ProtectedTextParagraphStartsAndPersistentCheckpointsBeep) {
  ed.Text(2)->Protection.Include(rvprModifyProtect);
  ed.Text(3)->Protection.Include(rvprParaStartProtect);
  data.AddNL("fixed", 2, 0);
  data.AddNL("ab", 0, 0);
  data.AddNL("start", 3, 0);
  data.AddNL("cd", 0, 0);
  data.AddCheckpointToItem(3, int32_t{0}, "keep", false);
  data.GetItem(3)->Checkpoint->Persistent = true;
  Press(0, 3, Qt::Key_Backspace);
  EXPECT_EQ(After, Before) << "text that may not change";
  Press(2, 1, Qt::Key_Backspace);
  EXPECT_EQ(After, Before) << "a paragraph start that may not go";
  Press(1, 3, Qt::Key_Delete);
  EXPECT_EQ(After, Before);
  Press(3, 1, Qt::Key_Backspace);
  EXPECT_EQ(After, Before) << "a paragraph with a persistent checkpoint";
  EXPECT_EQ(Beeps, 4);
  EXPECT_TRUE(data.UndoList->Empty()) << "no empty undo step is left behind";
}

TEST_F(RVDeleteKeys, BackspaceAfterTypingIsItsOwnUndoStep) {
  data.AddNL("", 0, 0);
  ed.Format();
  ed.Caret(0, 1);
  data.ChangeCaret(false, false, false, false);
  QTest::keyClicks(&ed, "abc");
  QTest::keyClick(&ed, Qt::Key_Backspace);
  QTest::keyClick(&ed, Qt::Key_Backspace);
  EXPECT_EQ(data.GetItemTextW(0), "a");
  ed.Undo();
  EXPECT_EQ(data.GetItemTextW(0), "ab");
  ed.Undo();
  EXPECT_EQ(data.GetItemTextW(0), "abc");
  ed.Redo();
  ed.Redo();
  EXPECT_EQ(data.GetItemTextW(0), "a");
  EXPECT_EQ(Beeps, 0);
}

TEST_F(RVDeleteKeys, NextToAFullWidthItemTheKeysOnlyMoveTheCaret) {
  data.AddNL("ab", 0, 0);
  data.AddBreakEx(1, rvbsLine, 0);
  data.AddNL("cd", 0, 0);
  Press(2, 1, Qt::Key_Backspace);
  EXPECT_EQ(After, Before);
  EXPECT_EQ(ed.CurItemNo(), 1);
  Press(0, 3, Qt::Key_Delete);
  EXPECT_EQ(After, Before);
  EXPECT_EQ(ed.CurItemNo(), 1);
  EXPECT_EQ(ed.OffsetInCurItem(), 0);
  EXPECT_TRUE(data.UndoList->Empty());
}

// A key that changes nothing is no change: the redo list stays, the document stays unmodified and OnChange keeps
// quiet. A key that does change notifies once.
TEST_F(RVDeleteKeys, OnlyAKeyThatChangesTheDocumentEmptiesTheRedoListAndNotifies) {
  struct Case {
    const char* Name;
    int ItemNo, Offs;
    Qt::Key Key;
    int Changes;  // 0: nothing may change
  };
  const Case cases[] = {
      {"backspace at the document's start", 0, 1, Qt::Key_Backspace, 0},
      {"delete at the document's end", 5, 3, Qt::Key_Delete, 0},
      {"backspace in modify-protected text", 1, 3, Qt::Key_Backspace, 0},
      {"backspace at a protected paragraph start", 2, 1, Qt::Key_Backspace, 0},
      {"backspace after a full-width line", 4, 1, Qt::Key_Backspace, 0},
      {"delete before a full-width line", 2, 6, Qt::Key_Delete, 0},
      {"backspace removing the first paragraph's page break", 0, 1, Qt::Key_Backspace, 1},
      {"backspace removing a character", 5, 3, Qt::Key_Backspace, 1},
      {"delete joining two paragraphs", 0, 3, Qt::Key_Delete, 1},
  };
  ed.Text(2)->Protection.Include(rvprModifyProtect);
  ed.Text(3)->Protection.Include(rvprParaStartProtect);
  int changes = 0;
  ed.OnChange = [&](TCustomDaruZadeEdit*) { ++changes; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    data.Clear();
    data.AddNL("ab", 0, 0);
    data.AddNL("fixed", 2, 0);
    data.AddNL("start", 3, 0);
    data.AddBreakEx(1, rvbsLine, 0);
    data.AddNL("cd", 0, 0);
    data.AddNL("ef", 0, 0);
    if (c.Changes && c.ItemNo == 0 && c.Offs == 1) data.GetItem(0)->SetPageBreakBefore(true);
    ed.Format();
    // A step undone waits to be redone.
    ed.Caret(5, 3);
    QTest::keyClicks(&ed, "x");
    ed.Undo();
    ASSERT_EQ(ed.RedoAction(), rvutTyping);
    ed.Modified = false;
    changes = 0;
    Press(c.ItemNo, c.Offs, c.Key);
    if (c.Changes == 0) {
      EXPECT_EQ(After, Before);
      EXPECT_EQ(ed.RedoAction(), rvutTyping) << "the redo list stays";
      EXPECT_FALSE(ed.Modified);
    } else {
      EXPECT_NE(After, Before);
      EXPECT_EQ(ed.RedoAction(), rvutNone);
      EXPECT_TRUE(ed.Modified);
    }
    EXPECT_EQ(changes, c.Changes);
  }
}

// Every other way the two keys remove something, from one document of three paragraphs built per case.
struct TKeyCase {
  const char* Name;
  QStringList Paras;  // "" an empty paragraph, "*" a picture, "^text" text in style 1
  int ItemNo, Offs;
  Qt::Key Key;
  const char* Expected;
  int CaretItem, CaretOffs;
};

TEST_F(RVDeleteKeys, EveryOtherCaseChangesTheItemsAsExpectedAndUndoesByteForByte) {
  const TKeyCase cases[] = {
      {"backspace in text", {"abc"}, 0, 3, Qt::Key_Backspace, "ac|0|0|8\n", 0, 2},
      {"backspace of the only character", {"a", "b"}, 0, 2, Qt::Key_Backspace, "|0|0|8\nb|0|0|8\n", 0, 1},
      {"backspace after a picture", {"*", "b"}, 0, 1, Qt::Key_Backspace, "|0|0|8\nb|0|0|8\n", 0, 1},
      {"backspace in an empty paragraph", {"ab", ""}, 1, 1, Qt::Key_Backspace, "ab|0|0|8\n", 0, 3},
      {"backspace after an empty paragraph", {"", "ab"}, 1, 1, Qt::Key_Backspace, "ab|0|0|8\n", 0, 1},
      {"backspace before another style", {"ab", "^cd"}, 1, 1, Qt::Key_Backspace, "ab|0|0|8\ncd|1|0|9\n", 0, 3},
      {"delete in text", {"abc"}, 0, 2, Qt::Key_Delete, "ac|0|0|8\n", 0, 2},
      {"delete joins the same style", {"ab", "cd"}, 0, 3, Qt::Key_Delete, "abcd|0|0|8\n", 0, 3},
      {"delete joins another style", {"ab", "^cd"}, 0, 3, Qt::Key_Delete, "ab|0|0|8\ncd|1|0|9\n", 0, 3},
      {"delete before an empty paragraph", {"ab", "", "cd"}, 0, 3, Qt::Key_Delete, "ab|0|0|8\ncd|0|0|8\n", 0, 3},
      {"delete in an empty paragraph", {"ab", "", "cd"}, 1, 1, Qt::Key_Delete, "ab|0|0|8\ncd|0|0|8\n", 1, 1},
      {"delete before a picture", {"*", "b"}, 0, 0, Qt::Key_Delete, "|0|0|8\nb|0|0|8\n", 0, 1},
  };
  for (const TKeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    data.Clear();
    data.UndoList->Clear();
    data.RedoList->Clear();
    for (const QString& para : c.Paras) {
      if (para == "*")
        data.AddPictureEx("", Picture(16, 16), 0, rvvaBaseline);
      else if (para.startsWith('^'))
        data.AddNL(para.mid(1), 1, 0);
      else
        data.AddNL(para, 0, 0);
    }
    Press(c.ItemNo, c.Offs, c.Key);
    EXPECT_EQ(ed.Dump().toStdString(), c.Expected);
    EXPECT_EQ(ed.CurItemNo(), c.CaretItem);
    EXPECT_EQ(ed.OffsetInCurItem(), c.CaretOffs);
    ExpectUndoRedoOfPress();
  }
  EXPECT_EQ(Beeps, 0);
}

TEST_F(RVDeleteKeys, AMarkerRemovedByAKeyLaysOutTheRenumberedMarkersWhenTheDocumentKeepsItsWidth) {
  // Two list paragraphs with equally wide pictures set the document's width: removing one marker asks for a
  // full layout, yet the width stays and only the edited paragraphs are laid out. The eleventh marker's
  // "10." becomes "9." and must still be laid out again.
  struct TCase {
    const char* Name;
    int ItemNo, Offs;
    Qt::Key Key;
  };
  const TCase cases[] = {
      {"Delete at the end of the paragraph before the list", 0, 2, Qt::Key_Delete},
      {"Backspace before the second picture", 4, 0, Qt::Key_Backspace},
  };
  auto layout = [&] {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < data.DrawItems->Count(); ++i)
      out.emplace_back((*data.DrawItems)[i]->Left, (*data.DrawItems)[i]->Width);
    return out;
  };
  AddLists();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    data.Clear();
    data.AddNL("x", 0, 0);
    for (int i = 0; i < 2; ++i) {
      data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
      data.AddPictureEx("p", Picture(1000, 10), -1, rvvaBaseline);
    }
    for (int i = 3; i <= 11; ++i) AddListItem(QStringLiteral("p%1").arg(i));
    ed.Format();
    const int widthBefore = data.CalculateMinDocWidthPlus(0, nullptr, nullptr);
    Press(c.ItemNo, c.Offs, c.Key);
    ASSERT_EQ(data.CalculateMinDocWidthPlus(0, nullptr, nullptr), widthBefore);
    ASSERT_EQ(Numbers().size(), 10);
    EXPECT_EQ(Numbers().back(), "10.");
    const auto edited = layout();
    data.Format(false);
    EXPECT_EQ(edited, layout());
  }
}

TEST_F(RVDeleteKeys, RemovingAnItemThatEndsAListParagraphLeavesTheCaretAfterTheText) {
  // [marker, "ab", X]: the caret must land after "ab", where typing and the caret keys go on.
  struct TCase {
    const char* Name;
    bool Tab;
    int Offs;
    Qt::Key Key;
  };
  const TCase cases[] = {
      {"Backspace after a picture", false, 1, Qt::Key_Backspace},
      {"Delete before a picture", false, 0, Qt::Key_Delete},
      {"Backspace after a tab", true, 1, Qt::Key_Backspace},
      {"Delete before a tab", true, 0, Qt::Key_Delete},
  };
  AddLists();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    data.Clear();
    data.UndoList->Clear();
    data.RedoList->Clear();
    AddListItem("ab");
    if (c.Tab)
      data.AddTab(0, -1);
    else
      data.AddPictureEx("", Picture(16, 16), -1, rvvaBaseline);
    Press(2, c.Offs, c.Key);
    ASSERT_EQ(data.ItemCount(), 2) << ed.Dump().toStdString();
    EXPECT_EQ(ed.CurItemNo(), 1);
    EXPECT_EQ(ed.OffsetInCurItem(), 3);
    QTest::keyClicks(&ed, "c");
    EXPECT_EQ(data.GetItemTextW(1), "abc");
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_End, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Home})
      QTest::keyClick(&ed, key);
  }
  EXPECT_EQ(Beeps, 0);
}

// Two empty lines in a row: Delete on the first removes that line's own empty item, the line below taking its
// start over (page break included); Backspace on the second removes the second. Each key keeps the other
// line's text and paragraph style.
TEST_F(RVDeleteKeys, OnTwoEmptyLinesEachKeyRemovesTheLineAtTheCaret) {
  struct Case {
    const char* Name;
    bool SecondIsALine;  // a line break of the first line's paragraph, else a paragraph of its own
    int ItemNo;
    Qt::Key Key;
    const char* Expected;  // text|style|paragraph|options
  };
  const Case cases[] = {
      {"delete on the first paragraph", false, 1, Qt::Key_Delete, "x|0|0|8\n|1|0|10\ny|0|0|8\n"},
      {"backspace on the second paragraph", false, 2, Qt::Key_Backspace, "x|0|0|8\n|0|2|10\ny|0|0|8\n"},
      {"delete on the paragraph before a line", true, 1, Qt::Key_Delete, "x|0|0|8\n|1|2|10\ny|0|0|8\n"},
      {"backspace on the line", true, 2, Qt::Key_Backspace, "x|0|0|8\n|0|2|10\ny|0|0|8\n"},
  };
  ed.Para(2)->Alignment = rvaCenter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    data.Clear();
    data.UndoList->Clear();
    data.AddNL("x", 0, 0);
    data.AddNL("", 0, 2);
    data.GetItem(1)->SetPageBreakBefore(true);
    data.AddNL("", 1, c.SecondIsALine ? 2 : 0);
    data.GetItem(2)->SetBR(c.SecondIsALine);
    data.AddNL("y", 0, 0);
    Press(c.ItemNo, 1, c.Key);
    EXPECT_EQ(ed.Dump().toStdString(), c.Expected);
    EXPECT_EQ(ed.CurItemNo(), 1);
    ExpectUndoRedoOfPress();
  }
  EXPECT_EQ(Beeps, 0);
}

}  // namespace
}  // namespace tavrino::rv::test
