// Characters typed on the editor: one undo record per run of keystrokes, undone one character at a time;
// a keystroke in another style becomes its own item; UTF-16 storage of Chinese.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <array>
#include <functional>
#include <vector>

#include "richtext/base/rvtext.h"
#include "rvedithost.h"

namespace tavrino::rv::test {
namespace {

// Tests run against one editor and reach its document through data. Results are read from the item
// texts, the bytes of SaveRVF, and the undo and redo lists, while refused input shows up as a
// count in Beeps.
class RVTyping : public ::testing::Test {
 protected:
  void SetUp() override {
    ed.StyleSheet->UseSound = true;
    RVBeepHook = [this] { ++Beeps; };
  }
  // The hook set in SetUp captures this fixture, so it is cleared here; otherwise a later beep
  // would call into an object that is gone.
  void TearDown() override { RVBeepHook = nullptr; }

  // Offsets in a text count from 1: in "ab", 1 stands before the a and 3 after the b. Format comes
  // first so that items just added with AddNL are laid out before the caret goes into them.
  void At(int itemNo, int offs) {
    ed.Format();
    ed.Caret(itemNo, offs);
    data.ChangeCaret(false, false, false, false);
  }

  TEditor ed;
  // Bound to the document inside ed, so ed has to stay declared above it.
  TRVEditRVData& data = ed.Data();
  int Beeps = 0;
};

TEST_F(RVTyping, ThreeKeystrokesMakeOneTypingRecordUndoneAndRedoneACharacterAtATime) {
  data.AddNL("", 0, 0);
  // An empty text item still has one caret position, offset 1.
  At(0, 1);
  QTest::keyClicks(&ed, "abc");
  ASSERT_EQ(data.ItemCount(), 1);
  EXPECT_EQ(data.GetItemTextW(0), "abc");
  // Three keystrokes must leave one group holding one record, whose Length grows to 3 instead of
  // two more records being added.
  ASSERT_EQ(data.UndoList->Count(), 1);
  TRVUndoInfos* group = data.UndoList->Last();
  ASSERT_EQ(group->Count(), 1);
  auto* typing = dynamic_cast<TRVUndoTypingInfo*>(group->First());
  ASSERT_NE(typing, nullptr);
  EXPECT_EQ(typing->Length, 3);
  // Three characters typed from offset 1 put the caret at 4.
  EXPECT_EQ(ed.OffsetInCurItem(), 4);
  QStringList texts;
  for (int i = 0; i < 3; ++i) {
    ed.Undo();
    texts << data.GetItemTextW(0);
  }
  // One record, yet each Undo takes a single character off its end; after the third the item is
  // still there with empty text.
  EXPECT_EQ(texts, QStringList({"ab", "a", ""}));
  texts.clear();
  for (int i = 0; i < 3; ++i) {
    ed.Redo();
    texts << data.GetItemTextW(0);
  }
  EXPECT_EQ(texts, QStringList({"a", "ab", "abc"}));
}

TEST_F(RVTyping, TypingAfterAClickElsewhereStartsANewGroup) {
  data.AddNL("one two", 0, 0);
  At(0, 4);
  QTest::keyClicks(&ed, "xy");
  // The click moves the caret from behind "xy" to the front of the item. That ends the typing run,
  // so the z opens a second group although nothing else was edited in between.
  QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, ed.PointOf(0, 1));
  QTest::keyClicks(&ed, "z");
  EXPECT_EQ(data.GetItemTextW(0), "zonexy two");
  EXPECT_EQ(data.UndoList->Count(), 2);
  ed.Undo();
  // A single Undo removes the z and leaves "xy", which belongs to the first group.
  EXPECT_EQ(data.GetItemTextW(0), "onexy two");
}

TEST_F(RVTyping, ChineseTypedAsKeyTextIsStoredInUTF16) {
  data.AddNL("", 0, 0);
  At(0, 1);
  for (const QString& ch : {QString::fromUtf8("显"), QString::fromUtf8("示"), QString::fromUtf8("屏")})
  {
    // With key code 0 the text of the event is all the editor has to go by.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, ch);  // a key whose text is the character
    QCoreApplication::sendEvent(&ed, &key);
  }
  EXPECT_EQ(data.GetItemTextW(0), QString::fromUtf8("显示屏"));
  EXPECT_TRUE(data.GetItem(0)->ItemOptions & rvioUnicode);
  // The raw storage is compared as well: three characters of one UTF-16 unit each, six bytes.
  EXPECT_EQ(data.GetItemTextR(0), StringToRawUnicode(QString::fromUtf8("显示屏")));
}

TEST_F(RVTyping, AKeystrokeInAnotherStyleBecomesItsOwnItemAndUndoesInOneStep) {
  data.AddNL("abcd", 0, 0);
  At(0, 3);
  // The item is in style 0, so a character typed in style 1 cannot simply join its text.
  ed.SetCurTextStyleNo(1);
  const QByteArray before = ed.SaveRVF();
  QTest::keyClicks(&ed, "X");
  // Offset 3 cuts "abcd" after the b, giving "ab", "X" and "cd".
  ASSERT_EQ(data.ItemCount(), 3) << ed.Dump().toStdString();
  EXPECT_EQ(data.GetItemTextW(1), "X");
  EXPECT_EQ(data.GetItem(1)->StyleNo, 1);
  QTest::keyClicks(&ed, "Y");
  EXPECT_EQ(data.GetItemTextW(1), "XY") << "the next keystroke continues the new item";
  const QByteArray after = ed.SaveRVF();
  ExpectUndoRedo(ed, before, after);
}

TEST_F(RVTyping, ALetterReplacesTheSelectionAndCtrlLettersDoNot) {
  data.AddNL("abcdef", 0, 0);
  ed.Format();
  // Offsets 2 to 5 select "bcd".
  ed.Drag(0, 2, 0, 5);
  // Ctrl+A must neither type a letter nor change the selection: the Z afterwards replaces just
  // "bcd" and leaves "aZef".
  QTest::keyClick(&ed, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(data.GetItemTextW(0), "abcdef");
  QTest::keyClicks(&ed, "Z");
  EXPECT_EQ(data.GetItemTextW(0), "aZef");
}

TEST_F(RVTyping, RefusedInAReadOnlyParagraphOrEditor) {
  // Paragraph style 1 is locked, and of the two items "locked" alone uses it.
  ed.Para(1)->Options.Include(rvpaoReadOnly);
  data.AddNL("locked", 0, 1);
  data.AddNL("free", 0, 0);
  At(0, 3);
  const QByteArray before = ed.SaveRVF();
  QTest::keyClicks(&ed, "q");
  EXPECT_EQ(ed.SaveRVF(), before);
  EXPECT_EQ(Beeps, 1);
  ed.SetReadOnly(true);
  // The caret is now in "free", whose paragraph is not locked, so this refusal can come from the
  // editor's own read-only state alone. Beeps runs on from the first refusal, hence 2.
  At(1, 2);
  QTest::keyClicks(&ed, "q");
  EXPECT_EQ(ed.SaveRVF(), before);
  EXPECT_EQ(Beeps, 2);
}

// A keystroke in another style between two items that stick together is refused: it beeps and leaves the
// document, its undo and redo steps and its change notification alone.
TEST_F(RVTyping, AKeystrokeRefusedBetweenStickingItemsChangesNothing) {
  ed.Text(0)->Protection.Include(rvprSticking);
  ed.Text(1)->Protection.Include(rvprSticking);
  data.AddNL("ab", 0, 0);
  data.AddNL("cd", 1, -1);
  // The end of "cd" is not between the two sticking items and the style matches, so this keystroke
  // is accepted.
  At(1, 3);
  QTest::keyClicks(&ed, "e");
  ASSERT_EQ(data.GetItemTextW(1), "cde");
  // Taking the e back leaves an empty undo list and one step to redo, which gives the refused
  // keystroke something it could wrongly destroy.
  ed.Undo();
  const QByteArray before = ed.SaveRVF();
  ASSERT_EQ(data.RedoList->Count(), 1);
  int changes = 0;
  // Installed after the accepted keystroke and its undo, so the counter hears of nothing but the
  // refused one.
  ed.OnChange = [&](TCustomDaruZadeEdit*) { ++changes; };
  At(0, 3);
  // Style 2 is that of neither neighbour, so the x would need an item of its own between "ab" and
  // "cd".
  ed.SetCurTextStyleNo(2);
  Beeps = 0;
  QTest::keyClicks(&ed, "x");
  EXPECT_EQ(ed.SaveRVF(), before) << ed.Dump().toStdString();
  EXPECT_EQ(Beeps, 1);
  EXPECT_TRUE(data.UndoList->Empty());
  EXPECT_EQ(data.RedoList->Count(), 1) << "the step undone before can still be redone";
  EXPECT_EQ(changes, 0);
}

TEST_F(RVTyping, TypingAndBackspaceTellTheItemOfItsNewText) {
  // The handler below decodes the raw bytes as UTF-16, so the style is made Unicode before any
  // text is added in it.
  ed.Text(0)->Unicode = true;
  data.AddNL("ab", 0, 0);
  At(0, 3);
  QStringList heard;
  ed.OnItemAction = [&](TCustomDaruZade*, TRVItemAction action, TCustomRVItemInfo*, TRVRawByteString& text,
                        TCustomRVData*) {
    // The text arrives as it will be after the edit: "abc" for the typed c, then "ab" for
    // Backspace. Other item actions are ignored.
    if (action == rviaTextModifying) heard << RawUnicodeToString(text);
  };
  QTest::keyClicks(&ed, "c");
  QTest::keyClick(&ed, Qt::Key_Backspace);
  EXPECT_EQ(heard, QStringList({"abc", "ab"}));
}

TEST_F(RVTyping, AThrowingTextEditHandlerLeavesTheDocumentAsItWas) {
  data.AddNL("ab", 0, 0);
  At(0, 3);
  const QByteArray before = ed.SaveRVF();
  int calls = 0;
  ed.OnItemTextEdit = [&](TCustomDaruZadeEdit*, const TRVRawByteString&, TCustomRVData*, int, TRVTag&, int&) {
    ++calls;
    // Nothing in the test catches this, so the exception has to end inside the editor; calls shows
    // that the handler did run.
    throw std::runtime_error("refused");
  };
  QTest::keyClicks(&ed, "c");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ed.SaveRVF(), before) << ed.Dump().toStdString();
  EXPECT_TRUE(data.UndoList->Empty());
  EXPECT_EQ(ed.OffsetInCurItem(), 3) << "the caret stays";
  // Once the handler lets it, the same keystroke goes in and undoes.
  ed.OnItemTextEdit = nullptr;
  QTest::keyClicks(&ed, "c");
  EXPECT_EQ(data.GetItemTextW(0), "abc");
  ed.Undo();
  EXPECT_EQ(ed.SaveRVF(), before);
}

TEST_F(RVTyping, AKeystrokeWhoseHandlerRetagsTheItemIsATypingStepOfItsOwn) {
  data.AddNL("ab", 0, 0);
  At(0, 3);
  QTest::keyClicks(&ed, "c");
  const QByteArray typed = ed.SaveRVF();
  // The tag comes by reference, so assigning to it retags the item as part of the keystroke that
  // is being typed.
  ed.OnItemTextEdit = [](TCustomDaruZadeEdit*, const TRVRawByteString&, TCustomRVData*, int, TRVTag& tag, int&) {
    tag = QStringLiteral("retagged");
  };
  QTest::keyClicks(&ed, "d");
  const QByteArray retagged = ed.SaveRVF();
  ed.OnItemTextEdit = nullptr;
  QTest::keyClicks(&ed, "e");
  EXPECT_EQ(data.GetItemTextW(0), "abcde");
  EXPECT_EQ(data.GetItem(0)->Tag, TRVTag(QStringLiteral("retagged")));
  // Neither the keystroke before it nor the one after joins its step.
  ASSERT_EQ(data.UndoList->Count(), 3);
  // Index 1 is the d. It still counts as typing although it carries the tag change too.
  EXPECT_EQ((*data.UndoList)[1]->UndoType, rvutTyping);
  // The first Undo takes back the e; the second takes back the d and its tag, down to "abc" as
  // first typed.
  ed.Undo();
  EXPECT_EQ(ed.SaveRVF(), retagged);
  ed.Undo();
  EXPECT_EQ(ed.SaveRVF(), typed) << "the character and the tag go back together";
  ed.Redo();
  EXPECT_EQ(ed.SaveRVF(), retagged);
}

// Typing, a new line and their undo in the paragraph above one that begins with hidden text: the text below
// stands where a whole layout puts it, the edited paragraph's space after counted once and the hidden
// paragraph's not at all.
TEST(RVTypingLayout, EditsAboveAParagraphThatBeginsWithHiddenTextLeaveTheTextBelowInPlace) {
  // The steps build on one another in a single document: the first Undo takes back the new line,
  // the second the inserted text.
  const std::vector<std::function<void(TEditor&)>> steps = {
      [](TEditor& e) { e.InsertText(QStringLiteral(" and a good many more words to wrap")); },
      [](TEditor& e) { QTest::keyClick(&e, Qt::Key_Return); },
      [](TEditor& e) { e.Undo(); },
      [](TEditor& e) { e.Undo(); },
  };
  TEditor ed(4, 3);
  ed.Para(1)->SetSpaceBefore(7);
  ed.Para(1)->SetSpaceAfter(11);
  ed.Text(1)->Options = TRVTextOptions{rvteoHidden};
  ed.RVData->AddNL("first", 0, 1);
  ed.RVData->AddNL("second", 0, 0);
  ed.RVData->AddNL("hidden", 1, 1);
  // Paragraph number -1 continues the paragraph above, so "third" is visible text behind the
  // hidden item that opens it.
  ed.RVData->AddNL("third", 0, -1);
  ed.RVData->AddNL("fourth", 0, 2);
  ed.Format();
  // Offset 7 is the end of "second", right above the paragraph with the hidden text.
  ed.Caret(1, 7);
  auto layout = [&] {
    std::vector<std::array<int, 4>> rows;
    for (int i = 0; i < ed.RVData->DrawItems->Count(); ++i) {
      const TRVDrawLineInfo* d = (*ed.RVData->DrawItems)[i];
      rows.push_back({d->ItemNo, d->Offs, d->Left, d->Top});
    }
    return std::make_pair(rows, ed.RVData->DocumentHeight);
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i](ed);
    const auto partial = layout();
    // A whole layout gives the positions to compare with. It also means the next step starts from
    // a correct layout, so an error in one step is not carried into the next.
    ed.Format();
    EXPECT_EQ(partial, layout()) << "after step " << i;
  }
}

}  // namespace
}  // namespace tavrino::rv::test
