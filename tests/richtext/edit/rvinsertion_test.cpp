/*
 * Exercises InsertSomething, the document's step for putting a ready item at the caret, and checks
 * how the surrounding items, paragraph starts, flags and checkpoints are rearranged. The fixture's
 * Insert wraps it in the permission check, the undo group and the change notice; the checkpoint
 * test spells out the same sequence on an editor of its own. The final test goes through the
 * editor's InsertPicture and compares the layout after the edit with a fresh one. The document
 * must be laid out with Format before the caret is placed.
 */
#include <gtest/gtest.h>

#include "rvedithost.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvtextitem.h"

namespace tavrino::rv::test {
namespace {

class RVInsertion : public ::testing::Test {
 protected:
  void SetUp() override {
    ed.StyleSheet->UseSound = true;
    RVBeepHook = [this] { ++Beeps; };
  }
  // The hook captures the fixture, so it must not stay set once the fixture is destroyed.
  void TearDown() override { RVBeepHook = nullptr; }

  // As the editor's insertion commands do: gate, one undo group, the change notification.
  bool Insert(std::unique_ptr<TCustomRVItemInfo> item, bool caretBefore = false) {
    // The check comes before the group is opened, so a refusal here leaves no undo group behind.
    // The item is destroyed with the parameter that owns it.
    if (!ed.BeforeChange(false)) return false;
    data.BeginUndoSequence(rvutInsert, true);
    // Text items have a style number of zero or more and get an empty string; the others are
    // negative and get the name "p". StyleNo has to be read here, before the item is moved away.
    TRVRawByteString s = item->StyleNo >= 0 ? TRVRawByteString() : TRVRawByteString("p");
    const bool ok = data.InsertSomething(std::move(item), s, SplitText, false, caretBefore, true);
    // Closed whether or not the insertion succeeded, so that BeginUndoSequence keeps its partner;
    // only a success is announced as a change.
    data.EndUndoSequence();
    if (ok) data.Change();
    return ok;
  }
  std::unique_ptr<TCustomRVItemInfo> NewPicture() {
    auto item = std::make_unique<TRVGraphicItemInfo>(&data, Picture(16, 16), rvvaBaseline);
    item->StyleNo = rvsPicture;
    return item;
  }

  TEditor ed;
  TRVEditRVData& data = ed.Data();
  // Filled by InsertSomething and kept as a member so that a test can look at it afterwards.
  TRVRawByteString SplitText;
  int Beeps = 0;
};

TEST_F(RVInsertion, APictureInsideTextSplitsItAndTheCaretFollowsThePicture) {
  data.AddNL("abcde", 0, 0);
  ed.Format();
  ed.Caret(0, 3);
  QStringList seen;
  ed.OnItemTextEdit = [&](TCustomDaruZadeEdit*, const TRVRawByteString& oldText, TCustomRVData*, int, TRVTag&,
                          int&) {
    // The old text arrives as UTF-16 bytes, so the number of characters is half the size: 10 bytes
    // for "abcde".
    seen << QString::fromUtf16(reinterpret_cast<const char16_t*>(oldText.constData()), oldText.size() / 2);
  };
  const QByteArray before = ed.SaveRVF();
  ASSERT_TRUE(Insert(NewPicture()));
  ASSERT_EQ(data.ItemCount(), 3) << ed.Dump().toStdString();
  EXPECT_EQ(data.GetItemTextW(0), "ab");
  EXPECT_EQ(data.GetItem(1)->StyleNo, rvsPicture);
  EXPECT_EQ(data.GetItemTextW(2), "cde");
  EXPECT_TRUE(data.GetItem(1)->SameAsPrev() && data.GetItem(2)->SameAsPrev());
  // The split is reported twice, and both times with the whole text as it was before, not with the
  // halves "ab" and "cde".
  EXPECT_EQ(seen, QStringList({"abcde", "abcde"}));
  EXPECT_TRUE(SplitText.isEmpty());
  EXPECT_EQ(ed.CurItemNo(), 1);
  EXPECT_EQ(ed.OffsetInCurItem(), 1);
  ExpectUndoRedo(ed, before, ed.SaveRVF());
}

TEST_F(RVInsertion, CaretBeforeLeavesTheCaretInFrontOfTheNewItem) {
  data.AddNL("abcde", 0, 0);
  ed.Format();
  ed.Caret(0, 3);
  ASSERT_TRUE(Insert(NewPicture(), true));
  // Before the picture is where "ab" ends: one caret stop stands for both.
  const TRVDrawLineInfo* picture = (*data.DrawItems)[1];
  ASSERT_EQ(data.GetItem(picture->ItemNo)->StyleNo, rvsPicture);
  EXPECT_EQ(data.CharEnds[size_t(data.CaretOffs)].X, picture->Left);
  // The place is named by the text before the picture: "ab" has two characters, so its end is
  // offset 3 of item 0.
  EXPECT_EQ(ed.CurItemNo(), 0);
  EXPECT_EQ(ed.OffsetInCurItem(), 3);
}

TEST_F(RVInsertion, ABreakMidParagraphStartsTheFollowersParagraph) {
  data.AddNL("abcd", 0, 1);
  ed.Format();
  ed.Caret(0, 3);
  ed.SetCurParaStyleNo(1);
  const QByteArray before = ed.SaveRVF();
  ASSERT_TRUE(Insert(std::make_unique<TRVBreakItemInfo>(&data)));
  ASSERT_EQ(data.ItemCount(), 3) << ed.Dump().toStdString();
  EXPECT_EQ(data.GetItem(1)->StyleNo, rvsBreak);
  // The break takes paragraph style 0 although both the split text and the current paragraph style
  // are 1.
  EXPECT_EQ(data.GetItem(1)->ParaNo, 0);
  EXPECT_TRUE(data.IsParaStart(1));
  // A break stands in a paragraph of its own, so "cd" cannot continue the line and has to start a
  // new one.
  EXPECT_TRUE(data.IsParaStart(2));
  EXPECT_EQ(data.GetItemTextW(2), "cd");
  ExpectUndoRedo(ed, before, ed.SaveRVF());
}

// The empty text holds the paragraph's page break and clear flags. If the picture replaced it
// without taking them over, the paragraph would lose both.
TEST_F(RVInsertion, AnEmptyTextItemIsReplacedAndLendsItsFlags) {
  data.AddNL("x", 0, 0);
  data.AddNL("", 0, 0);
  data.GetItem(1)->SetPageBreakBefore(true);
  data.GetItem(1)->SetClearLeft(true);
  ed.Format();
  ed.Caret(1, 1);
  const QByteArray before = ed.SaveRVF();
  ASSERT_TRUE(Insert(NewPicture()));
  ASSERT_EQ(data.ItemCount(), 2) << ed.Dump().toStdString();
  EXPECT_EQ(data.GetItem(1)->StyleNo, rvsPicture);
  EXPECT_TRUE(data.IsParaStart(1));
  EXPECT_TRUE(data.GetItem(1)->PageBreakBefore());
  EXPECT_TRUE(data.GetItem(1)->ClearLeft());
  ExpectUndoRedo(ed, before, ed.SaveRVF());
}

TEST_F(RVInsertion, AReadOnlyParagraphRefusesAndTheItemIsDestroyed) {
  ed.Para(1)->Options.Include(rvpaoReadOnly);
  data.AddNL("abc", 0, 1);
  ed.Format();
  ed.Caret(0, 2);
  const QByteArray before = ed.SaveRVF();
  bool freed = false;
  EXPECT_FALSE(Insert(std::make_unique<TProbePicture>(&data, &freed)));
  EXPECT_TRUE(freed);
  // Exactly one: the permission check and InsertSomething must not both beep for the same refusal.
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(ed.SaveRVF(), before);
  EXPECT_TRUE(data.UndoList->Empty());
}

TEST_F(RVInsertion, AtTheStartOfAParagraphTheItemTakesOverTheParagraphStart) {
  data.AddNL("ab", 0, 0);
  data.AddNL("cd", 0, 2);
  ed.Format();
  ed.Caret(1, 1);
  const QByteArray before = ed.SaveRVF();
  ASSERT_TRUE(Insert(NewPicture()));
  ASSERT_EQ(data.ItemCount(), 3);
  EXPECT_TRUE(data.IsParaStart(1));
  EXPECT_EQ(data.GetItem(1)->ParaNo, 2);
  // "cd" gives up its paragraph start to the picture but keeps paragraph style 2, so the two form
  // one paragraph.
  EXPECT_FALSE(data.IsFromNewLine(2));
  EXPECT_EQ(data.GetItem(2)->ParaNo, 2);
  ExpectUndoRedo(ed, before, ed.SaveRVF());
}

// A persistent checkpoint stays on the first item of its paragraph. An item that brings one to the start of a
// list paragraph whose marker holds one starts a paragraph of its own, whether a text or a picture follows the
// marker: the marker keeps its line (with an empty text) and its checkpoint.
TEST(RVInsertionCheckpoints, AnItemWithAPersistentCheckpointAfterAMarkerWithOneStartsItsOwnParagraph) {
  struct TCase {
    const char* name;
    bool text;  // the marker is followed by "ab", else by a picture
  } cases[] = {{"text after the marker", true}, {"picture after the marker", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TEditor ed;
    TRVEditRVData& data = ed.Data();
    AddNumberedList(*ed.StyleSheet);
    data.AddNL("x", 0, 0);
    data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
    if (c.text) {
      data.AddNL("ab", 0, -1);
    } else {
      auto picture = std::make_unique<TRVGraphicItemInfo>(&data, Picture(16, 16), rvvaBaseline);
      picture->StyleNo = rvsPicture;
      // Paragraph number -1 makes the picture continue the marker's paragraph, as it does for "ab"
      // in the other case.
      picture->ParaNo = -1;
      data.AddItem("p", std::move(picture));
    }
    const int marker = 1;
    ASSERT_EQ(data.GetItemStyle(marker), rvsListMarker) << ed.Dump().toStdString();
    ASSERT_FALSE(data.IsParaStart(marker + 1));
    data.AddCheckpointToItem(marker, int32_t{0}, "list", false);
    data.GetItem(marker)->Checkpoint->Persistent = true;
    ed.Format();
    // The place right after the marker is offset 1 in a text but offset 0 at a picture, because
    // only text offsets begin at 1.
    ed.Caret(marker + 1, c.text ? 1 : 0);
    const QByteArray before = ed.SaveRVF();

    // The item owns its checkpoint and hands it to the document.
    auto* carried = new TRVCPInfo;
    carried->Name = "picture";
    carried->Persistent = true;
    auto picture = std::make_unique<TRVGraphicItemInfo>(&data, Picture(16, 16), rvvaBaseline);
    picture->StyleNo = rvsPicture;
    picture->Checkpoint = carried;
    ed.BeforeChange(false);
    data.BeginUndoSequence(rvutInsert, true);
    TRVRawByteString s("q"), split;
    ASSERT_TRUE(data.InsertSomething(std::move(picture), s, split, false, false, true));
    data.EndUndoSequence();
    data.Change();

    // Found by its checkpoint's name and not by a fixed index, since the empty text left with the
    // marker shifts the items after it.
    int inserted = -1;
    for (int i = 0; i < data.ItemCount(); ++i)
      if (data.GetItem(i)->Checkpoint && data.GetItem(i)->Checkpoint->Name == "picture") inserted = i;
    ASSERT_GE(inserted, 0) << ed.Dump().toStdString();
    EXPECT_TRUE(data.IsParaStart(inserted)) << ed.Dump().toStdString();
    EXPECT_TRUE(data.GetItem(inserted)->Checkpoint->Persistent);
    ASSERT_TRUE(data.GetItem(marker)->Checkpoint);
    EXPECT_EQ(data.GetItem(marker)->Checkpoint->Name, "list") << "the marker keeps its own";
    // What followed the marker now follows the new item, in its paragraph.
    ASSERT_LT(inserted + 1, data.ItemCount());
    EXPECT_FALSE(data.IsParaStart(inserted + 1)) << ed.Dump().toStdString();
    // Only the text case compares anything here; for a picture both sides are empty, and the style
    // check that follows identifies the item.
    EXPECT_EQ(c.text ? data.GetItemTextW(inserted + 1) : QString(), c.text ? "ab" : "");
    EXPECT_EQ(data.GetItemStyle(inserted + 1), c.text ? 0 : int(rvsPicture));
    ExpectUndoRedo(ed, before, ed.SaveRVF());
  }
}

// A small item can still make its paragraph wider than the document: by the paragraph's indent, or by the
// line of a paragraph that does not wrap. The document then grows as a whole new layout would make it.
TEST(RVInsertionWidth, AnItemThatWidensItsParagraphPastTheDocumentWidensTheDocument) {
  struct TCase {
    const char* name;
    std::function<void(TParaInfo&)> para;
    const char* text;
    int pictureWidth;
  } cases[] = {
      {"an indented paragraph", [](TParaInfo& p) { p.LeftIndent = 100; }, "abc def", 250},
      {"a paragraph that does not wrap", [](TParaInfo& p) { p.Options.Include(rvpaoNoWrap); },
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 30},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TEditor ed;
    // Changes paragraph style 1, which the text below uses, and must come before Format so that
    // the first layout already has the indent or the unwrapped line.
    c.para(*ed.Para(1));
    ed.Data().AddNL(c.text, 0, 1);
    ed.Format();
    // Kept to prove that the picture really widens the document. Without growth, the comparison of
    // layouts could agree and show nothing about width.
    const int width = ed.Data().DocumentWidth;
    ed.Caret(0, 4);
    ASSERT_TRUE(ed.InsertPicture("p", Picture(c.pictureWidth, 16), rvvaBaseline));
    // Taken as a string before the second Format, which lays the whole document out again and
    // would hide a mistake of the layout done by the edit. With an indent of 100 and a picture of
    // 250, for example, the paragraph needs at least 350.
    const std::string edited = LaidOut(ed.Data());
    EXPECT_GT(ed.Data().DocumentWidth, width);
    ed.Format();
    EXPECT_EQ(edited, LaidOut(ed.Data()));
  }
}

}  // namespace
}  // namespace tavrino::rv::test
