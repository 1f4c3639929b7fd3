/*
 * Checks the editor's operations on single items, addressed by index or through the caret: tags,
 * extra properties, pictures, bullets, breaks, controls, item text, and the current text style. A
 * test fills the document through the data object, which leaves the undo list empty, and formats
 * it before placing a caret or selection. It then calls a setter and looks at the item, the undo
 * list, the change counter and the modified flag. Undo is judged by the saved RVF: the bytes from
 * before the change must come back on undo and those from after it on redo. Other tests cover what
 * is refused and where the caret and selection end up.
 */
#include <gtest/gtest.h>

#include "rvedithost.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvbulletitem.h"
#include "richtext/document/rvcontrolitem.h"
#include "richtext/document/rvtextitem.h"

namespace tavrino::rv::test {
namespace {

class RVCurItem : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counts notifications, so a test can tell a single one from none or from several.
    ed.OnChange = [this](TCustomDaruZadeEdit*) { ++Changes; };
  }
  // "abcdef" | picture | "ghi", one paragraph, then "xyz" in a second one.
  void Build() {
    // Each item gets a tag of its own, t0 to t3, matching its index; a later check by tag thus
    // shows which item it reached. The picture is item 1, and "xyz", item 3, starts the second
    // paragraph.
    data.AddNLTag("abcdef", 0, 0, QStringLiteral("t0"));
    data.AddPictureExTag("pic", Picture(16, 16), -1, rvvaBaseline, QStringLiteral("t1"));
    data.AddNLTag("ghi", 0, -1, QStringLiteral("t2"));
    data.AddNLTag("xyz", 0, 0, QStringLiteral("t3"));
    ed.Format();
  }

  // Counters come before the editor: its destructor still raises events that count into them.
  int Changes = 0;
  // Stays 0 unless a test connects the current-style event itself.
  int StyleEvents = 0;
  TEditor ed;
  // Refers into the editor, so it must come after it.
  TRVEditRVData& data = ed.Data();
};

TEST_F(RVCurItem, SettingTheTagAnItemHasOpensNoGroupAndSendsNoChange) {
  Build();
  // The tag it already has. The setter has to notice this before it opens an undo group, or an
  // empty step would be left on the list.
  ed.SetItemTagEd(0, QStringLiteral("t0"));
  EXPECT_TRUE(data.UndoList->Empty());
  EXPECT_EQ(Changes, 0);
  EXPECT_FALSE(ed.Modified);

  const QByteArray before = ed.SaveRVF();
  ed.SetItemTagEd(0, QStringLiteral("new"));
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(ed.GetItemTag(0), TRVTag(QStringLiteral("new")));
  // Still a single step: the first call added nothing.
  EXPECT_EQ(data.UndoList->Count(), 1);
  ExpectUndoRedo(ed, before, ed.SaveRVF());
}

TEST_F(RVCurItem, TagSettersInsideOneGroupUndoTogether) {
  Build();
  const QByteArray before = ed.SaveRVF();
  // Names the type of the coming group; group mode then collects what the setters record until it
  // is switched off. Without it each of the three tags would be a step of its own.
  data.BeginUndoSequence(rvutTag, true);
  data.SetUndoGroupMode(true);
  ed.SetItemTagEd(0, QStringLiteral("a"));
  ed.SetItemTagEd(1, QStringLiteral("b"));
  ed.SetItemTagEd(3, QStringLiteral("c"));
  data.SetUndoGroupMode(false);
  const QByteArray after = ed.SaveRVF();
  // Three setters on two paragraphs, one step, carrying the type given at the start.
  ASSERT_EQ(data.UndoList->Count(), 1);
  EXPECT_EQ(data.UndoList->Last()->UndoType, rvutTag);
  ed.Undo();
  EXPECT_EQ(ed.SaveRVF(), before);
  EXPECT_EQ(ed.GetItemTag(1), TRVTag(QStringLiteral("t1")));
  ed.Redo();
  EXPECT_EQ(ed.SaveRVF(), after);
}

TEST_F(RVCurItem, AnIntegerPropertyWithoutReformattingLeavesModifiedAlone) {
  Build();
  int spacing = 0;
  ASSERT_TRUE(ed.GetItemExtraIntProperty(1, rvepSpacing, spacing));
  // The last argument asks for no reformatting. The change is then recorded for undo, yet neither
  // the modified flag nor OnChange reacts. The picture starts with a spacing of 1, so 1 + 4 gives
  // the 5 checked below.
  ed.SetItemExtraIntPropertyEd(1, rvepSpacing, spacing + 4, false);
  EXPECT_TRUE(ed.GetItemExtraIntProperty(1, rvepSpacing, spacing));
  EXPECT_EQ(spacing, 5);
  EXPECT_FALSE(ed.Modified);
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(data.UndoList->Count(), 1);
  // A property the item lacks, or its present value, records nothing.
  ed.SetItemExtraIntPropertyEd(0, rvepSpacing, 3, true);
  ed.SetItemExtraIntPropertyEd(1, rvepSpacing, 5, true);
  EXPECT_EQ(data.UndoList->Count(), 1);

  // Saved with the spacing at 5, so the undo below has to return from 9 to 5 and not to the
  // original 1.
  const QByteArray before = ed.SaveRVF();
  // The same setter with reformatting does mark the document modified and notifies once.
  ed.SetItemExtraIntPropertyEd(1, rvepSpacing, 9, true);
  EXPECT_TRUE(ed.Modified);
  EXPECT_EQ(Changes, 1);
  const QByteArray after = ed.SaveRVF();
  ed.Undo();
  EXPECT_EQ(ed.SaveRVF(), before);
  ed.Redo();
  EXPECT_EQ(ed.SaveRVF(), after);
}

TEST_F(RVCurItem, ABulletKeepsItsOwnImageList) {
  TCustomImageList own(4, 4), other(4, 4);
  data.AddBulletExTag("b", 0, &own, 0, int32_t{0});
  data.AddNL("x", 0, -1);
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  // Passes a different image list on purpose: name, index and tag are taken over, while the list
  // given here is ignored.
  ed.SetBulletInfoEd(0, "renamed", 2, &other, QStringLiteral("tag"));
  TRVAnsiString name;
  // A value that differs from the expected one, so the getter must really have written it.
  int index = -1;
  TCustomImageList* list = nullptr;
  TRVTag tag;
  ed.GetBulletInfo(0, name, index, list, tag);
  EXPECT_EQ(name, "renamed");
  EXPECT_EQ(index, 2);
  EXPECT_EQ(list, &own);
  EXPECT_EQ(tag, TRVTag(QStringLiteral("tag")));
  ExpectUndoRedo(ed, before, ed.SaveRVF());
}

TEST_F(RVCurItem, TheItemsOwnPictureGivesItACopyAndUndoBringsTheOldBack) {
  Build();
  auto* item = dynamic_cast<TRVGraphicItemInfo*>(data.GetItem(1));
  // The picture object that belongs to the item, kept to compare identity and not just size.
  TGraphic* own = item->Image();
  const QByteArray before = ed.SaveRVF();
  // Hands the item its own picture. The old item goes on living in the undo list with that object,
  // so the changed item needs a copy, or two items would hold and free the same picture.
  ed.SetPictureInfoEd(1, "pic2", own, rvvaMiddle, QStringLiteral("t9"));
  // Fetched again, because the change may have put another item object at this index.
  auto* changed = dynamic_cast<TRVGraphicItemInfo*>(data.GetItem(1));
  ASSERT_NE(changed, nullptr);
  EXPECT_NE(changed->Image(), own);
  EXPECT_EQ(changed->Image()->Width(), 16);
  EXPECT_EQ(changed->VAlign, rvvaMiddle);
  EXPECT_EQ(data.GetItemTextA(1), "pic2");
  const QByteArray after = ed.SaveRVF();
  ed.Undo();
  // Undo returns the very object from before, not a further copy.
  EXPECT_EQ(dynamic_cast<TRVGraphicItemInfo*>(data.GetItem(1))->Image(), own);
  EXPECT_EQ(ed.SaveRVF(), before);
  ed.Redo();
  EXPECT_EQ(ed.SaveRVF(), after);
}

// A picture marked shared through its property, or read so from a file, still frees its picture: given that
// picture again, the item gets a copy, so the old item leaving with the undo steps takes only its own.
TEST_F(RVCurItem, APictureOnlyMarkedSharedAlsoGivesItACopy) {
  for (const bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "read from a file" : "marked by the property");
    data.Clear();
    Build();
    ed.SetItemExtraIntPropertyEd(1, rvepShared, 1, false);
    if (fromFile) {
      QByteArray rvf = ed.SaveRVF();
      // Makes sure the mark reached the saved bytes; otherwise the case read from a file would
      // test an unmarked picture.
      ASSERT_TRUE(rvf.contains("shared=1"));
      QBuffer in(&rvf);
      in.open(QIODevice::ReadOnly);
      ASSERT_TRUE(ed.LoadRVFFromStream(in));
      ed.Format();
    }
    TGraphic* own = dynamic_cast<TRVGraphicItemInfo*>(data.GetItem(1))->Image();
    ed.SetPictureInfoEd(1, "pic", own, rvvaMiddle, QStringLiteral("t1"));
    auto* changed = dynamic_cast<TRVGraphicItemInfo*>(data.GetItem(1));
    ASSERT_NE(changed, nullptr);
    EXPECT_NE(changed->Image(), own);
    // Drops the undo steps and with them the old item and its picture. Had the new item kept the
    // same object, the read on the next line would touch freed memory.
    ed.ClearUndo();
    EXPECT_EQ(dynamic_cast<TRVGraphicItemInfo*>(data.GetItem(1))->Image()->Width(), 16);
  }
}

TEST_F(RVCurItem, ANewPictureIsTakenAndARefusedOneFreed) {
  Build();
  // release() gives the picture up to the editor, which from here on must keep it or free it, also
  // when it refuses the change.
  ed.SetPictureInfoEd(1, "big", Picture(40, 30).release(), rvvaBaseline, QStringLiteral("t1"));
  EXPECT_EQ(dynamic_cast<TRVGraphicItemInfo*>(data.GetItem(1))->Image()->Width(), 40);
  ed.SetReadOnly(true);
  // Refused: the picture is freed (the sanitizer sees a leak otherwise) and nothing changes.
  const QByteArray before = ed.SaveRVF();
  ed.SetPictureInfoEd(1, "none", Picture(8, 8).release(), rvvaBaseline, int32_t{0});
  EXPECT_EQ(ed.SaveRVF(), before);
  ed.SetReadOnly(false);
  // Not a picture: the error, and the picture freed.
  EXPECT_EQ(ErrorOf([&] { ed.SetPictureInfoEd(0, "x", Picture(8, 8).release(), rvvaBaseline, int32_t{0}); }),
            "Can't get or set this kind of information for this item");
}

TEST_F(RVCurItem, AShorterTextPullsASelectionEndToTheItemsNewEnd) {
  Build();
  // Selected backwards: it starts after "x" in the second paragraph and ends at offset 6 of
  // "abcdef", before the "f".
  ed.Select(3, 2, 0, 6);
  // "ab" has offsets 1 to 3, so the end at 6 is pulled to 3. The start lies in another item and
  // keeps its place.
  ed.SetItemTextEd(0, "ab");
  int startNo = 0, startOffs = 0, endNo = 0, endOffs = 0;
  // The last argument false returns the bounds as they were made, not sorted into document order,
  // so the start is still in item 3.
  ed.GetSelectionBounds(startNo, startOffs, endNo, endOffs, false);
  EXPECT_EQ(startNo, 3);
  EXPECT_EQ(startOffs, 2);
  EXPECT_EQ(endNo, 0);
  EXPECT_EQ(endOffs, 3);
  EXPECT_EQ(data.GetItemTextW(0), "ab");
  EXPECT_EQ(Changes, 1);
}

// The item that ends its paragraph made shorter under the caret: the caret, alone or ending a selection, stays at
// the item's new end instead of jumping into the next paragraph (where typing would replace the paragraph break).
TEST_F(RVCurItem, AShorterTextAtTheParagraphsEndKeepsTheCaretInItsItem) {
  struct Case {
    const char* name;
    int startNo, startOffs, endOffs;  // the selection, ending in "ghi" (item 2)
  } cases[] = {{"caret alone", 2, 3, 3}, {"caret at the item's end", 2, 4, 4}, {"selection from before", 0, 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data.Clear();
    Build();
    ed.Select(c.startNo, c.startOffs, 2, c.endOffs);
    // "ghi" has offsets 1 to 4 and "g" only 1 and 2, so ends at 3 and at 4 both land on 2.
    ed.SetItemTextEd(2, "g");
    int startNo = 0, startOffs = 0, endNo = 0, endOffs = 0;
    ed.GetSelectionBounds(startNo, startOffs, endNo, endOffs, false);
    EXPECT_EQ(std::make_pair(endNo, endOffs), std::make_pair(2, 2));
    // A start in the shortened item is pulled to its new end as well; a start in item 0 stays at
    // offset 2.
    EXPECT_EQ(std::make_pair(startNo, startOffs),
              c.startNo == 2 ? std::make_pair(2, 2) : std::make_pair(c.startNo, c.startOffs));
    EXPECT_EQ(std::make_pair(ed.CurItemNo(), ed.OffsetInCurItem()), std::make_pair(2, 2));
  }
}

TEST_F(RVCurItem, TheVerticalAlignmentOfTextRaisesBeforeAnyGroup) {
  Build();
  EXPECT_EQ(ErrorOf([&] { ed.SetItemVAlignEd(0, rvvaMiddle); }),
            "Can't get or set this kind of information for this item");
  // The error came before an undo group was opened, so no empty step is left.
  EXPECT_TRUE(data.UndoList->Empty());
  // Read-only too: the check comes before the gate.
  ed.SetReadOnly(true);
  EXPECT_EQ(ErrorOf([&] { ed.SetItemVAlignEd(0, rvvaMiddle); }),
            "Can't get or set this kind of information for this item");
  ed.SetReadOnly(false);
  const QByteArray before = ed.SaveRVF();
  ed.SetItemVAlignEd(1, rvvaAbsMiddle);
  EXPECT_EQ(ed.GetItemVAlign(1), rvvaAbsMiddle);
  ExpectUndoRedo(ed, before, ed.SaveRVF());
}

TEST_F(RVCurItem, TheCurrentTextStyleEventComesOnlyForAChangeOrWhenForced) {
  Build();
  ed.OnCurTextStyleChanged = [this](TCustomDaruZadeEdit*) { ++StyleEvents; };
  const int style = ed.ActualCurTextStyleNo();
  ed.SetCurTextStyleNo(style);
  EXPECT_EQ(StyleEvents, 0);
  // Asks for the event even when the style stays the same. It works once: the setter clears the
  // flag, as checked below.
  data.State |= rvstForceStyleChangeEvent;
  ed.SetCurTextStyleNo(style);
  EXPECT_EQ(StyleEvents, 1);
  EXPECT_FALSE(data.State & rvstForceStyleChangeEvent);
  // Picks a number that surely differs from the current one: 1 becomes 2, and anything else
  // becomes 1.
  ed.SetCurTextStyleNo(style == 1 ? 2 : 1);
  EXPECT_EQ(StyleEvents, 2);
}

TEST_F(RVCurItem, TheCurrentTextStyleReadsResolvedForTheParagraph) {
  Build();
  ed.Para(1)->DefStyleNo = 2;
  ed.SetCurParaStyleNo(1);
  // Kept as given and returned so by ActualCurTextStyleNo(), while CurTextStyleNo() resolves it to
  // the DefStyleNo of the current paragraph style, here 2. The paragraph style therefore has to be
  // set up and made current first.
  ed.SetCurTextStyleNo(2147483647);
  EXPECT_EQ(ed.ActualCurTextStyleNo(), 2147483647);
  EXPECT_EQ(ed.CurTextStyleNo(), 2);
}

TEST_F(RVCurItem, BeforeUnicodeSwitchesToTheDefaultUnicodeStyle) {
  Build();
  // BeforeUnicode() has a reason to switch only while the current style is not a Unicode one.
  ed.Text(1)->Unicode = false;
  ed.SetCurTextStyleNo(1);
  ed.BeforeUnicode();
  EXPECT_EQ(ed.CurTextStyleNo(), 1);  // no default Unicode style
  ed.StyleSheet->DefUnicodeStyle = 3;
  ed.BeforeUnicode();
  EXPECT_EQ(ed.CurTextStyleNo(), 3);
  // A second call finds the default Unicode style already current and leaves it.
  ed.BeforeUnicode();
  EXPECT_EQ(ed.CurTextStyleNo(), 3);
}

TEST_F(RVCurItem, LineAndColumnOfTheCaret) {
  data.AddNL("first", 0, 0);
  data.AddNL("second", 0, 0);
  data.AddNL("third", 0, 0);
  ed.Format();
  ed.Caret(2, 3);  // after the second character of the third line
  int line = 0, column = 0;
  // Both numbers count from 1, so a caret after two characters is in column 3.
  ed.GetCurrentLineCol(line, column);
  EXPECT_EQ(line, 3);
  EXPECT_EQ(column, 3);
}

TEST_F(RVCurItem, GettersAnswerForTheCaretsItem) {
  Build();
  ed.Caret(1, 1);
  EXPECT_EQ(ed.CurItemStyle(), rvsPicture);
  EXPECT_EQ(ed.GetCurrentItem(), data.GetItem(1));
  EXPECT_EQ(ed.GetCurrentTag(), TRVTag(QStringLiteral("t1")));
  TRVAnsiString name;
  TGraphic* gr = nullptr;
  // Starts out different from the expected baseline value, so the check below proves that the
  // getter wrote it.
  TRVVAlign vAlign = rvvaMiddle;
  TRVTag tag;
  ed.GetCurrentPictureInfo(name, gr, vAlign, tag);
  EXPECT_EQ(name, "pic");
  EXPECT_EQ(vAlign, rvvaBaseline);
  TCustomDaruZadeEdit* owner = nullptr;
  TRVGraphicItemInfo* picture = nullptr;
  // The type of the pointer passed in selects the kind of item wanted; on a match the editor that
  // holds the item is returned too.
  EXPECT_TRUE(ed.GetCurrentItemEx(owner, picture));
  EXPECT_EQ(owner, &ed);
  EXPECT_EQ(picture, data.GetItem(1));
  TRVBreakItemInfo* line = nullptr;
  // The caret's item is a picture and not a break: the call returns false and resets the owner,
  // which still pointed to the editor from the call before.
  EXPECT_FALSE(ed.GetCurrentItemEx(owner, line));
  EXPECT_EQ(owner, nullptr);

  ed.Caret(0, 3);
  EXPECT_EQ(ed.GetCurrentItemText(), "abcdef");
  ed.SetCurrentItemText("abcdefg");
  ed.SetCurrentTag(QStringLiteral("c"));
  EXPECT_EQ(data.GetItemTextW(0), "abcdefg");
  EXPECT_EQ(ed.GetItemTag(0), TRVTag(QStringLiteral("c")));
  ed.SelectCurrentLine();
  // The line is "abcdefg", the picture and "ghi"; the picture adds nothing to the text, and the
  // second paragraph is not part of it.
  EXPECT_EQ(ed.GetSelTextW(), "abcdefgghi");
}

TEST_F(RVCurItem, TheWordAtTheCaretAndSplittingThere) {
  data.AddNL("one two three", 0, 0);
  ed.Format();
  // After six characters, "one tw": inside the word and not at its edge.
  ed.Caret(0, 7);
  ed.SelectCurrentWord();
  EXPECT_EQ(ed.GetSelTextW(), "two");
  // After five characters, so the split leaves "one t" and "wo three".
  ed.Caret(0, 6);
  ed.SplitAtCaret();
  EXPECT_EQ(ed.ItemCount(), 2);
  EXPECT_EQ(data.GetItemTextW(0), "one t");
  EXPECT_EQ(data.GetItemTextW(1), "wo three");
}

TEST_F(RVCurItem, ABreakWidthIsClampedToOneByte) {
  data.AddNL("a", 0, 0);
  data.AddBreakEx(2, rvbsLine, clNone);
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  // 300 does not fit in the byte that holds the width and becomes 255, not the 44 that plain
  // truncation would give; -4 further down becomes 0.
  ed.SetBreakInfoEd(1, 300, rvbsRectangle, 0xFF, QStringLiteral("b"));
  TRVStyleLength width = 0;
  TRVBreakStyle style = rvbsLine;
  TColor color = 0;
  TRVTag tag;
  ed.GetBreakInfo(1, width, style, color, tag);
  EXPECT_EQ(width, 255);
  EXPECT_EQ(style, rvbsRectangle);
  EXPECT_EQ(color, 0xFF);
  EXPECT_EQ(tag, TRVTag(QStringLiteral("b")));
  ExpectUndoRedo(ed, before, ed.SaveRVF());
  ed.SetBreakInfoEd(1, -4, rvbsLine, 0, int32_t{0});
  ed.GetBreakInfo(1, width, style, color, tag);
  EXPECT_EQ(width, 0);
}

TEST_F(RVCurItem, ChangingABreakOrABulletLeavesTheCaretWhereItWas) {
  TCustomImageList images(4, 4);
  data.AddNL("one", 0, 0);
  data.AddBreakEx(2, rvbsLine, clNone);
  data.AddBulletExTag("b", 0, &images, 0, int32_t{0});
  data.AddNL("two", 0, -1);
  ed.Format();
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  // Both cases run on the same document, since neither of them adds or removes an item and the
  // indexes stay valid.
  const Case cases[] = {
      {"break", [&] { ed.SetBreakInfoEd(1, 4, rvbsRectangle, 0xFF, int32_t{0}); }},
      {"bullet", [&] { ed.SetBulletInfoEd(2, "renamed", 1, &images, int32_t{0}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Inside "two", after its second character, in an item that follows both changed ones.
    ed.Caret(3, 3);
    c.change();
    EXPECT_EQ(ed.CurItemNo(), 3);
    EXPECT_EQ(ed.OffsetInCurItem(), 3);
  }
}

TEST_F(RVCurItem, PictureKindConversionsAreOneUndoStep) {
  Build();
  const QByteArray before = ed.SaveRVF();
  ed.ConvertToPicture(1);  // already a plain picture: nothing
  EXPECT_TRUE(data.UndoList->Empty());
  ed.Caret(1, 1);
  // With -1 the call works on the caret's item, which the line above made the picture.
  ed.ConvertToHotPicture(-1);
  EXPECT_EQ(data.GetItem(1)->StyleNo, rvsHotPicture);
  // The item's class has to change along with its style number, while the picture and the tag
  // checked below are carried over.
  EXPECT_NE(dynamic_cast<TRVHotGraphicItemInfo*>(data.GetItem(1)), nullptr);
  EXPECT_EQ(dynamic_cast<TRVGraphicItemInfo*>(data.GetItem(1))->Image()->Width(), 16);
  EXPECT_EQ(ed.GetItemTag(1), TRVTag(QStringLiteral("t1")));
  ExpectUndoRedo(ed, before, ed.SaveRVF());
  ed.ConvertToPicture(1);
  EXPECT_EQ(data.GetItem(1)->StyleNo, rvsPicture);
}

TEST_F(RVCurItem, ClearingTextFlowMarksTheSelectedParagraphs) {
  Build();
  // Ends at offset 1 of "xyz", before its first character: the second paragraph is marked although
  // no letter of it is selected.
  ed.Select(0, 2, 3, 1);
  const QByteArray before = ed.SaveRVF();
  ed.ClearTextFlow(true, false);
  EXPECT_TRUE(data.GetItem(0)->ClearLeft());
  EXPECT_FALSE(data.GetItem(0)->ClearRight());
  EXPECT_TRUE(data.GetItem(3)->ClearLeft());
  EXPECT_FALSE(data.GetItem(1)->ClearLeft());  // inside the paragraph: not a start
  EXPECT_EQ(data.UndoList->Count(), 1);
  ExpectUndoRedo(ed, before, ed.SaveRVF());
}

TEST_F(RVCurItem, TextClearedOfAFloatingPictureMovesBelowItKeepingTheSelection) {
  data.AddNL("a", 0, 0);
  // Left-aligned, so it floats and the text of the next paragraph is laid out next to it.
  data.AddPictureEx("float", Picture(60, 60), 0, rvvaLeft);
  data.AddNL("beside", 0, 0);
  ed.Format();
  int d = -1;
  data.Item2FirstDrawItem(2, d);
  const int besideTop = (*data.DrawItems)[d]->Top;
  ed.Select(2, 2, 2, 4);
  ed.ClearTextFlow(true, false);
  // Looked up anew, since the new layout may have changed the index of the drawn item.
  data.Item2FirstDrawItem(2, d);
  EXPECT_GT((*data.DrawItems)[d]->Top, besideTop) << "laid out below the picture";
  int startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
  data.GetSelectionBounds(startNo, startOffs, endNo, endOffs, false);
  EXPECT_EQ(QList<int>({startNo, startOffs, endNo, endOffs}), QList<int>({2, 2, 2, 4}));
}

TEST_F(RVCurItem, ControlInfoAndResizingAreUndoable) {
  data.AddNL("a", 0, 0);
  auto* control = new QWidget;
  control->resize(40, 20);
  data.AddControlExTag("ctl", control, -1, rvvaBaseline, int32_t{0});
  ed.Format();
  // Saved after the control was added and laid out, so undoing the info change must not touch the
  // control itself.
  const QByteArray before = ed.SaveRVF();
  ed.SetControlInfoEd(1, "named", rvvaMiddle, QStringLiteral("k"));
  EXPECT_EQ(data.GetItemTextA(1), "named");
  EXPECT_EQ(ed.GetItemVAlign(1), rvvaMiddle);
  EXPECT_EQ(ed.GetItemTag(1), TRVTag(QStringLiteral("k")));
  EXPECT_EQ(data.UndoList->Count(), 1);
  ExpectUndoRedo(ed, before, ed.SaveRVF());

  // Resizing passes no gate: a read-only editor too.
  ed.SetReadOnly(true);
  ed.ResizeControl(1, 60, 30);
  EXPECT_EQ(control->size(), QSize(60, 30));
  ed.SetReadOnly(false);
  // The last step is the resizing, recorded even though the editor was read-only at that moment.
  ed.Undo();
  EXPECT_EQ(control->size(), QSize(40, 20));
}

TEST_F(RVCurItem, TheModifyBracketOfTheCurrentItemReformats) {
  data.AddNL("a", 0, 0);
  data.AddPictureEx("p", Picture(16, 16), -1, rvvaBaseline);
  ed.Format();
  ed.Caret(1, 1);
  int modifyData = 0;
  // Fills modifyData, which has to be handed unchanged to the matching End call after the item was
  // altered.
  ed.BeginCurrentItemModify(modifyData);
  // Changes the item directly and not through an editor method, so nothing is laid out again until
  // the bracket is closed.
  dynamic_cast<TRVGraphicItemInfo*>(data.GetItem(1))->SetImage(Picture(100, 50), &data);
  ed.EndCurrentItemModify(modifyData);
  int d = -1;
  data.Item2FirstDrawItem(1, d);
  // The old picture was 16 high; a height of 50 or more shows that the layout was redone for the
  // new one.
  EXPECT_GE((*data.DrawItems)[d]->Height, 50);
}

}  // namespace
}  // namespace tavrino::rv::test
