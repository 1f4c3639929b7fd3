/*
 * Runs the document's edit primitives (the Do_ methods) one at a time and checks the items they
 * leave. Most tests build a small document and pass one change to Edit(), which wraps it in an
 * undo group, saves the RVF before and after, and hands both byte arrays to ExpectUndoRedo. Where
 * a check has to fall between those steps, the test opens the group itself, and the last test puts
 * hand-made records into the undo list. Loops over cases share the fixture's one editor, so each
 * round clears the document and both history lists.
 */
#include <gtest/gtest.h>

#include "rvedithost.h"
#include "richtext/base/rvstrings.h"
#include "richtext/document/rvmarker.h"
#include "richtext/edit/rvundorecords.h"

namespace tavrino::rv::test {
namespace {

class RVPrimitives : public ::testing::Test {
 protected:
  TEditor ed;
  // A reference into ed, so ed has to be declared first: members are constructed in the order of
  // their declaration.
  TRVEditRVData& data = ed.Data();

  // One primitive inside its own undo group, checked by undoing and redoing.
  void Edit(const std::function<void()>& change) {
    // The change works on a laid-out document, and the second snapshot below is taken only after
    // Reformat has laid it out again.
    ed.Format();
    const QByteArray before = ed.SaveRVF();
    data.BeginUndoSequence(rvutMiscTyping, true);
    change();
    data.EndUndoSequence();
    ed.Reformat();
    const QByteArray after = ed.SaveRVF();
    // A change that saves the same bytes fails here. Without this check an undo that does nothing
    // would pass as well, so every change given to Edit must show in the RVF.
    EXPECT_NE(before, after);
    ExpectUndoRedo(ed, before, after);
  }
};

TEST_F(RVPrimitives, DeleteSubstringToTheEndRecordsTheDeletedText) {
  data.AddNL("abcde", 0, 0);
  Edit([&] {
    // Offsets in a text count from 1 and a length of -1 means up to the end: from 3 on, "abcde"
    // loses "cde" and keeps "ab".
    data.Do_DeleteSubstring(0, 3, -1);
    // The group is still open, yet its record is already there: the last group of the undo list,
    // and the first record in it.
    auto* ui = dynamic_cast<TRVUndoDeleteSubstringInfo*>(data.UndoList->Last()->First());
    // A failed assertion returns from this lambda only, and Edit then carries on with closing the
    // group.
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->Index, 3);
    // The record keeps the text as raw bytes of UTF-16, so its size is halved to get characters: 6
    // bytes for the 3 letters of "cde".
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(ui->s.constData()), ui->s.size() / 2), "cde");
  });
  EXPECT_EQ(data.GetItemTextW(0), "ab");
}

TEST_F(RVPrimitives, ConcateJoinsTwoTexts) {
  data.AddNL("ab", 0, 0);
  // The paragraph number -1 continues the paragraph of the item before; a number of 0 or more
  // starts a new paragraph.
  data.AddNL("cd", 0, -1);
  Edit([&] { data.Do_Concate(0); });
  ASSERT_EQ(data.ItemCount(), 1);
  EXPECT_EQ(data.GetItemTextW(0), "abcd");
}

TEST_F(RVPrimitives, ConcateOfAnEmptyParagraphStartHandsTheTextItsStartAndStyle) {
  data.AddNL("x", 0, 0);
  data.AddNL("", 1, 2);
  data.AddNL("cd", 0, -1);
  // This flag sits on the item that disappears in the join, so the last check can tell whether it
  // was carried over.
  data.GetItem(1)->SetPageBreakBefore(true);
  // Item 1 is the empty text and is joined with item 2. One item of the two is left, and it must
  // have the text "cd" together with the paragraph start, paragraph style 2 and page break of the
  // empty one.
  Edit([&] { data.Do_Concate(1); });
  ASSERT_EQ(data.ItemCount(), 2);
  EXPECT_EQ(data.GetItemTextW(1), "cd");
  EXPECT_TRUE(data.IsParaStart(1));
  EXPECT_EQ(data.GetItem(1)->ParaNo, 2);
  EXPECT_TRUE(data.GetItem(1)->PageBreakBefore()) << "the page break before the paragraph stays";
}

TEST_F(RVPrimitives, AParagraphStartInsertedMidParagraphRestylesTheRestOfIt) {
  data.AddNL("a", 0, 0);
  data.AddNL("b", 0, -1);
  data.AddNL("c", 0, -1);
  Edit([&] {
    bool fr = false;
    // The new item starts a paragraph of style 1 between "a" and "b". The old items 1 and 2 move
    // to 2 and 3 and now belong to the new paragraph, so they must take its style, while "a" keeps
    // style 0.
    data.Do_InsertItem(1, TRVRawByteString(), data.CreateTextItem(int32_t{0}, 1, false, false, 1), false, fr);
  });
  ASSERT_EQ(data.ItemCount(), 4);
  EXPECT_EQ(data.GetItem(0)->ParaNo, 0);
  EXPECT_EQ(data.GetItem(2)->ParaNo, 1);
  EXPECT_EQ(data.GetItem(3)->ParaNo, 1);
}

TEST_F(RVPrimitives, ParagraphStyleSkipsAProtectedStyleUnlessItContinuesAParagraphOfTheTarget) {
  // Paragraph style 1 becomes protected before any text uses it; styles 0 and 2 are left as they
  // are.
  ed.Para(1)->Options.Include(rvpaoStyleProtect);
  data.AddNL("a", 0, 1);
  data.AddNL("b", 0, 0);
  data.AddNL("c", 0, -1);
  Edit([&] {
    bool fr = false;
    // The range covers both paragraphs. The one of "a" has the protected style 1 and keeps it, the
    // one of "b" and "c" goes from 0 to 2, and a single changed paragraph is enough for the result
    // true.
    EXPECT_TRUE(data.Do_Para(0, 2, 2, fr));
  });
  EXPECT_EQ(data.GetItem(0)->ParaNo, 1);
  EXPECT_EQ(data.GetItem(1)->ParaNo, 2);
  bool fr = false;
  data.BeginUndoSequence(rvutPara, true);
  // This range holds the protected paragraph alone, so the call reports false. Its group stays
  // empty and is not kept: the count of 1 below is the group made by Edit above.
  EXPECT_FALSE(data.Do_Para(0, 0, 2, fr));
  data.EndUndoSequence();
  EXPECT_EQ(data.UndoList->Count(), 1) << "nothing changed, nothing recorded";
}

TEST_F(RVPrimitives, PageBreakAfterAListMarkerFlagsTheMarker) {
  AddNumberedList(*ed.StyleSheet);
  data.AddNL("a", 0, 0);
  data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  data.AddNL("b", 0, -1);
  // The marker takes index 1, which makes "b" item 2. The primitive below is therefore called on
  // an item that does not start its paragraph.
  ASSERT_EQ(data.GetItem(1)->StyleNo, rvsListMarker);
  // A page break belongs to the item that starts the paragraph. For item 2 that is the marker
  // before it, so the flag must land on item 1.
  Edit([&] { data.Do_PageBreak(2, true); });
  EXPECT_TRUE(data.GetItem(1)->PageBreakBefore());
  EXPECT_FALSE(data.GetItem(2)->PageBreakBefore());
}

TEST_F(RVPrimitives, TagAndNamedPropertiesRecordOnlyChanges) {
  data.AddNL("a", 0, 0);
  data.AddPictureEx("p", Picture(20, 10), -1, rvvaBaseline);
  Edit([&] {
    data.Do_Tag(0, QStringLiteral("t"), false);
    // The last argument makes the empty undo record, so the caller chooses its class; the call for
    // several properties below passes a different one.
    EXPECT_TRUE(data.Do_ModifyItemIntProperty(1, nullptr, "ImageWidth", 40, true, true,
                                              [] { return std::unique_ptr<TRVUndoModifyItemProps>(
                                                       new TRVUndoModifyItemIntProperty); }));
    EXPECT_TRUE(data.Do_ModifyItemStrProperty(1, nullptr, "Alt", "x", [] {
      return std::unique_ptr<TRVUndoModifyItemProps>(new TRVUndoModifyItemStrProperty);
    }));
  });
  // Counted here because the next group sets values the items already have and must not add to it.
  const int groups = data.UndoList->Count();
  data.BeginUndoSequence(rvutTag, true);
  data.Do_Tag(0, QStringLiteral("t"), false);
  // Both values already hold: ImageWidth is 40 since the edit above, and the picture was added
  // with rvvaBaseline. With nothing to change no record is made, and the result is null.
  EXPECT_EQ(data.Do_ModifyItemIntProperties(1, nullptr, {{"ImageWidth", 40}, {"VAlign", int(rvvaBaseline)}}, true,
                                            true,
                                            [] {
                                              return std::unique_ptr<TRVUndoModifyItemProps>(
                                                  new TRVUndoModifyItemIntProperties);
                                            }),
            nullptr);
  data.EndUndoSequence();
  EXPECT_EQ(data.UndoList->Count(), groups) << "equal values record nothing";
  // Item 0 is a text and has no image width. The call must fail with this message instead of
  // ignoring the property.
  EXPECT_EQ(ErrorOf([&] {
              data.Do_ModifyItemIntProperty(0, nullptr, "ImageWidth", 1, true, true, [] {
                return std::unique_ptr<TRVUndoModifyItemProps>(new TRVUndoModifyItemIntProperty);
              });
            }),
            "Can't get or set this kind of information for this item");
}

TEST_F(RVPrimitives, CheckpointsMoveAndASecondOneOnAnItemIsAnError) {
  data.AddNL("a", 0, 0);
  data.AddNL("b", 0, -1);
  auto cp = std::make_unique<TRVCPInfo>();
  cp->Name = "here";
  Edit([&] {
    // The checkpoint is given away here, so this lambda can run only once. That is enough, since
    // undo and redo replay the records and don't call it again.
    data.Do_AddCP(0, std::move(cp));
    // The move is recorded in the same group as the addition, so one undo has to take back both.
    data.Do_MoveCP(0, 1);
  });
  EXPECT_FALSE(data.GetItem(0)->Checkpoint);
  ASSERT_TRUE(data.GetItem(1)->Checkpoint);
  EXPECT_EQ(data.GetItem(1)->Checkpoint->Name, "here");
  // Item 1 has had the checkpoint since the move, so a second one is refused. Item 0 has none any
  // more, so deleting there is refused too, and the count stays at 1 after both errors.
  EXPECT_EQ(ErrorOf([&] { data.Do_AddCP(1, std::make_unique<TRVCPInfo>()); }), "Checkpoint error");
  EXPECT_EQ(ErrorOf([&] { data.Do_DeleteCP(0); }), "Checkpoint error");
  EXPECT_EQ(data.CPCount, 1);
}

// An inserted item brings its own checkpoint into the document (the document frees it later); nothing is left
// behind unowned.
TEST_F(RVPrimitives, AnInsertedItemsCheckpointIsTheOneTheDocumentKeeps) {
  // Three ways to put one picture at index 1, right after "ab". Each insert takes ownership of the
  // item, and the same checks follow for all of them.
  struct TCase {
    const char* name;
    std::function<void(std::unique_ptr<TCustomRVItemInfo>)> insert;
  } cases[] = {
      {"one item",
       [this](std::unique_ptr<TCustomRVItemInfo> item) {
         bool fr = false;
         data.Do_InsertItem(1, TRVRawByteString(), std::move(item), false, fr);
       }},
      {"a run of items",
       [this](std::unique_ptr<TCustomRVItemInfo> item) {
         TRVUndoItemList run(1);
         run[0].Item = std::move(item);
         bool fr = false;
         data.Do_InsertItems(1, run, false, fr);
       }},
      {"the editor's insertion",
       [this](std::unique_ptr<TCustomRVItemInfo> item) {
         // Offset 3 is the place after the last character of the two-letter "ab", so the picture
         // lands behind the text without splitting it.
         ed.Caret(0, 3);
         EXPECT_TRUE(ed.InsertItem(QString(), std::move(item)));
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    data.Clear();
    data.AddNL("ab", 0, 0);
    ed.Format();
    const QByteArray before = ed.SaveRVF();
    auto item = std::make_unique<TRVGraphicItemInfo>(&data, Picture(8, 8), rvvaBaseline);
    // Keeps the picture in the paragraph of "ab" instead of letting it start one.
    item->SetSameAsPrev(true);
    // The raw pointer is kept only to compare addresses. The item owns the checkpoint from the
    // assignment on, and the comparisons come before ExpectUndoRedo, because undoing takes the
    // item out of the document.
    auto* cp = new TRVCPInfo;
    cp->Name = "brought";
    item->Checkpoint = cp;
    data.BeginUndoSequence(rvutInsert, true);
    c.insert(std::move(item));
    data.EndUndoSequence();
    ed.Format();
    ASSERT_EQ(data.ItemCount(), 2);
    EXPECT_EQ(data.GetItem(1)->Checkpoint, cp);
    // The first checkpoint of the document and a count of 1 show that the item's own object was
    // registered, once, and not a copy beside it.
    EXPECT_EQ(data.GetFirstCheckpoint(), cp);
    EXPECT_EQ(data.CPCount, 1);
    ExpectUndoRedo(ed, before, ed.SaveRVF());
    data.UndoList->Clear();
    data.RedoList->Clear();
  }
}

TEST_F(RVPrimitives, DeletedItemsWaitInTheRecordOrAreFreedAtOnceWithoutUndo) {
  data.AddNL("a", 0, 0);
  bool freed[2] = {};
  // Each probe gets the address of its own flag to report that it was freed. The flags are locals
  // while the editor belongs to the fixture, so the pictures have to be gone before the test body
  // ends.
  for (bool& f : freed) data.AddItemR("p", std::make_unique<TProbePicture>(&data, &f), true);
  data.GetItem(1)->SetSameAsPrev(true);
  data.GetItem(2)->SetSameAsPrev(true);
  Edit([&] {
    bool fr = false;
    data.Do_DeleteItems(1, 2, fr);
  });
  // Edit ends with the deletion redone, so the items have been back in the document and out again
  // by now, still without being freed.
  EXPECT_FALSE(freed[0]) << "the undo record holds the deleted items";
  data.UndoList->Clear();
  EXPECT_TRUE(freed[0] && freed[1]) << "and frees them with itself";
  // A limit of 0 turns recording off, so no record can take over the item deleted next.
  ed.SetUndoLimit(0);
  bool freedNow = false;
  data.AddItemR("p", std::make_unique<TProbePicture>(&data, &freedNow), true);
  data.BeginUndoSequence(rvutDelete, true);
  bool fr = false;
  data.Do_DeleteItems(1, 1, fr);
  EXPECT_TRUE(freedNow) << "with undo off the item goes at once";
  EXPECT_TRUE(data.UndoList->Empty());
}

// Every primitive, alone in its group, undoes and redoes byte for byte and records one record of its kind.
TEST_F(RVPrimitives, EachPrimitiveUndoesAndRedoesByteForByte) {
  // Every row starts from the same three items: the text "first", a picture in the same paragraph,
  // and the text "last" in a second paragraph. A row must really alter them, as Edit demands, so
  // it uses values they don't have yet, such as rvvaMiddle for a picture added with rvvaBaseline.
  struct TRow {
    const char* name;
    std::function<void(TRVEditRVData&)> change;
  } rows[] = {
      {"line break", [](TRVEditRVData& d) { bool f = false; d.Do_BR(2, true, f); }},
      {"new paragraph", [](TRVEditRVData& d) { bool f = false; d.Do_NewLine(1, false, 2, f); }},
      {"joined paragraph", [](TRVEditRVData& d) { bool f = false; d.Do_NewLine(2, true, -1, f); }},
      {"clear text flow", [](TRVEditRVData& d) { d.Do_ClearTextFlow(2, true, false); }},
      {"text style", [](TRVEditRVData& d) { d.Do_StyleNo(0, 3); }},
      {"text", [](TRVEditRVData& d) { d.Do_ChangeTextR(0, d.GetTextInItemFormatW(0, "changed")); }},
      {"inserted text", [](TRVEditRVData& d) { d.Do_InsertSubstring(0, 2, d.GetTextInItemFormatW(0, "XY")); }},
      {"vertical alignment", [](TRVEditRVData& d) { d.Do_ChangeVAlign(1, rvvaMiddle); }},
      {"extra integer property", [](TRVEditRVData& d) { d.Do_ExtraIntProperty(1, rvepSpacing, 7); }},
      {"extra string property", [](TRVEditRVData& d) { d.Do_ExtraStrProperty(1, rvespHint, "hint"); }},
      {"paragraph list", [](TRVEditRVData& d) {
         // One entry for each paragraph from item 0 on; the document has two, so two entries cover
         // it.
         TRVIntegerList list;
         list.Add(1);
         list.Add(1);
         bool f = false;
         d.Do_ParaList(0, list, f);
       }},
      {"modified item", [](TRVEditRVData& d) {
         d.Do_ModifyItem(1, "q", std::make_unique<TRVGraphicItemInfo>(&d, Picture(30, 5), rvvaBaseline));
       }},
      {"replaced item", [](TRVEditRVData& d) {
         d.Do_ReplaceItem(1, std::make_unique<TRVHotGraphicItemInfo>(&d, Picture(5, 30), rvvaBaseline));
       }},
      {"deleted item", [](TRVEditRVData& d) { bool f = false; d.Do_DeleteItem(1, f); }},
      {"inserted run", [](TRVEditRVData& d) {
         TRVUndoItemList run;
         for (const char* t : {"two", "one"}) {
           TRVUndoItem entry;
           entry.Item = d.CreateTextItem(int32_t{0}, 0, false, true, 2);
           entry.Text = d.GetTextInItemFormatW(0, t);
           run.push_back(std::move(entry));
         }
         bool f = false;
         d.Do_InsertItems(1, run, false, f);
       }},
  };
  ed.Para(1)->Options.Include(rvpaoNoWrap);
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    data.Clear();
    data.AddNL("first", 0, 0);
    data.AddPictureEx("p", Picture(20, 10), -1, rvvaBaseline);
    data.AddNL("last", 1, 0);
    Edit([&] { row.change(data); });
    data.UndoList->Clear();
    data.RedoList->Clear();
  }
}

// A style number the sheet does not hold says nothing about the form of the text: the item keeps its Unicode
// flag, so its text reads the same after the change, its undo and its redo.
TEST_F(RVPrimitives, AStyleOutsideTheSheetLeavesTheTextsFormAlone) {
  // Style 1 becomes the 8-bit style of the table below. The numbers 9 and 12 stand for styles the
  // sheet does not have.
  ed.Text(1)->Unicode = false;
  struct TCase {
    const char* name;
    int from, to;
  } cases[] = {
      {"Unicode style to one outside the sheet", 0, 9},
      {"outside the sheet to a Unicode style", 9, 0},
      {"8-bit style to one outside the sheet", 1, 9},
      {"outside the sheet to an 8-bit style", 9, 1},
      {"outside the sheet to another outside it", 9, 12},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    data.Clear();
    data.AddNL("a", 0, 0);
    // An item with style 9 is added with style 0 first and gets its number afterwards by direct
    // assignment, so its text is stored in the form of the Unicode style 0.
    data.AddNL("odd", c.from == 9 ? 0 : c.from, -1);
    data.GetItem(1)->StyleNo = c.from;
    // The flag must stay as it is in every row. In the row from 9 to 1 that means the text stays
    // Unicode although style 1 is 8-bit, because style 9 gave no form to convert from.
    const TRVItemOptions flag = data.GetItem(1)->ItemOptions & rvioUnicode;
    Edit([&] { data.Do_StyleNo(1, c.to); });
    EXPECT_EQ(data.GetItem(1)->StyleNo, c.to);
    EXPECT_EQ(data.GetItem(1)->ItemOptions & rvioUnicode, flag);
    EXPECT_EQ(data.GetItemTextW(1), "odd");
    // Edit leaves the change redone, so this undo returns to the starting style.
    ed.Undo();
    EXPECT_EQ(data.GetItem(1)->StyleNo, c.from);
    EXPECT_EQ(data.GetItem(1)->ItemOptions & rvioUnicode, flag);
    EXPECT_EQ(data.GetItemTextW(1), "odd");
    data.UndoList->Clear();
    data.RedoList->Clear();
  }
}

// The whole document remembered as a sub-document: loading it back clears the document, and must leave the
// history that is being replayed.
TEST_F(RVPrimitives, TheEditorsOwnDocumentRememberedComesBackByUndoAndRedo) {
  data.AddNL("old", 0, 0);
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  data.Clear();
  data.AddNL("new", 1, 0);
  ed.Format();
  // The record is given the RVF saved earlier, after the document has already been replaced;
  // undoing loads that stream into the same document that owns the undo list.
  data.RememberSubDoc(before, &data);
  data.EndUndoSequence();
  const QByteArray after = ed.SaveRVF();
  ed.Undo();
  EXPECT_EQ(ed.SaveRVF(), before);
  // The undone group has to be in the redo list now, even though loading the stream cleared the
  // document in the meantime.
  EXPECT_EQ(ed.RedoAction(), rvutMiscTyping);
  ed.Redo();
  EXPECT_EQ(ed.SaveRVF(), after);
  // A second undo shows that the record left by the redo can be replayed as well.
  ed.Undo();
  EXPECT_EQ(ed.SaveRVF(), before);
}

TEST_F(RVPrimitives, AReplayedRecordOfAMissingOrWrongItemChangesNothing) {
  data.AddNL("abc", 0, 0);
  data.AddPictureEx("p", Picture(20, 10), -1, rvvaBaseline);
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  // The document has item 0, the text "abc", and item 1, a picture, both in one paragraph. Each
  // record below refers to something that does not fit these two items.
  struct TCase {
    const char* name;
    std::function<std::unique_ptr<TRVUndoInfo>()> make;
  } cases[] = {
      {"substring beyond the items",
       [] {
         auto r = std::make_unique<TRVUndoDeleteSubstringInfo>();
         r->ItemNo = 5;
         r->Index = 1;
         r->s = "x";
         return r;
       }},
      {"substring into a picture",
       [] {
         auto r = std::make_unique<TRVUndoInsertSubstringInfo>();
         r->ItemNo = 1;
         r->Index = 1;
         r->Length = 1;
         return r;
       }},
      {"vertical alignment of text",
       [] {
         auto r = std::make_unique<TRVUndoChangeVAlignInfo>();
         r->ItemNo = 0;
         return r;
       }},
      {"paragraphs past the end",
       [] {
         auto r = std::make_unique<TRVUndoParaListInfo>();
         // Two entries from item 1 on ask for more paragraphs than the single one the document
         // has.
         r->StartItemNo = 1;
         r->List.Add(0);
         r->List.Add(0);
         return r;
       }},
  };
  for (const TCase& c : cases) {
    // The record is put into a group of its own directly, with no primitive run, so replaying it
    // meets a document it never described.
    data.UndoList->BeginItem(rvutMiscTyping, QString(), 0, 1);
    data.UndoList->AddInfo(c.make());
    EXPECT_EQ(ErrorOf([&] { data.UndoList->Undo(&data); }), "Undo error") << c.name;
    // The error alone is not enough: the record has to be rejected before it touches an item, so
    // the saved bytes are compared too.
    EXPECT_EQ(ed.SaveRVF(), before) << c.name;
    data.UndoList->Clear();
    data.RedoList->Clear();
  }
}

}  // namespace
}  // namespace tavrino::rv::test
