/*
 * Checks how undo records are grouped, owned, limited and replayed, first on the list itself and
 * then through the sequences of the editor data. The list tests open groups with BeginItem or
 * AddTyping and watch a probe record to see when the list frees what it holds. The sequence tests
 * bracket real edits with BeginUndoSequence and EndUndoSequence, then look at the group that is
 * left in the list. Where text is undone or redone, the document is compared after each step, so
 * records and content have to stay in step.
 */
#include <gtest/gtest.h>

#include "rvedithost.h"
#include "richtext/base/rvstrings.h"
#include "richtext/edit/rvundorecords.h"

namespace tavrino::rv::test {
namespace {

// A record that tells when it is freed.
class TProbeInfo : public TRVUndoInfo {
 public:
  explicit TProbeInfo(bool* destroyed) : FDestroyed(destroyed) {}
  ~TProbeInfo() override { *FDestroyed = true; }

 private:
  bool* FDestroyed;
};

TEST(RVUndoList, AddingNeedsAnOpenGroupThatIsNotALoneTypingGroup) {
  TEditor ed;
  TRVUndoList& list = *ed.Data().UndoList;
  bool destroyed = false;
  auto probe = std::unique_ptr<TRVUndoInfo>(new TProbeInfo(&destroyed));
  // std::move is only a cast here: AddInfo raises before it takes the pointer over, so the probe
  // is still set and can be offered again below.
  EXPECT_EQ(ErrorOf([&] { list.AddInfo(std::move(probe)); }), "Can't modify empty undo list");
  ASSERT_TRUE(probe) << "a refused record stays the caller's";
  // AddTyping opens a group of its own with a single typing record in it. Such a group is open but
  // refuses foreign records, hence the different message on the next attempt.
  list.AddTyping(0, 1, true);
  EXPECT_EQ(ErrorOf([&] { list.AddInfo(std::move(probe)); }), "Incorrect adding into undo list");
  ASSERT_TRUE(probe);
  EXPECT_EQ(list.AddInfoIfPossible(std::move(probe)), nullptr);
  EXPECT_TRUE(destroyed) << "AddInfoIfPossible frees what it cannot add";
  // The refused probe left no trace: there is still one group with the one typing record.
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Last()->Count(), 1);
}

TEST(RVUndoList, PerformingAnEmptyListRaises) {
  TEditor ed;
  TRVEditRVData& data = ed.Data();
  EXPECT_EQ(ErrorOf([&] { data.UndoList->Undo(&data); }), "Undo buffer is empty");
  EXPECT_EQ(ErrorOf([&] { data.RedoList->Redo(&data); }), "Undo buffer is empty");
  EXPECT_EQ(data.UndoList->CurrentUndoType(), rvutNone);
  EXPECT_EQ(data.UndoList->CurrentUndoCaption(), QString());
}

TEST(RVUndoList, LimitZeroRecordsNothingAndLimitThreeDropsTheOldest) {
  TRVUndoList list(nullptr);
  list.Limit = 0;
  // With a limit of 0 BeginItem reports that no group was opened, while AddTyping drops its record
  // silently.
  EXPECT_FALSE(list.BeginItem(rvutDelete, QString(), 0, 0));
  list.AddTyping(0, 1, false);
  EXPECT_TRUE(list.Empty());
  list.Limit = 3;
  bool destroyed[4] = {};
  // Each group gets a record, since an empty one would be replaced by the next BeginItem instead
  // of counting towards the limit. Opening group "3" makes four, so group "0" goes and frees its
  // probe, and "1" becomes the oldest.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(list.BeginItem(rvutDelete, QString::number(i), i, 0));
    list.AddInfo(std::unique_ptr<TRVUndoInfo>(new TProbeInfo(&destroyed[i])));
  }
  EXPECT_EQ(list.Count(), 3);
  EXPECT_TRUE(destroyed[0]);
  EXPECT_FALSE(destroyed[1]);
  EXPECT_EQ(list[0]->Caption, "1");
}

TEST(RVUndoList, EmptyGroupsLendCaptionAndCaretAndVanishOnClosing) {
  TRVUndoList list(nullptr);
  list.BeginItem(rvutCustom, "Outer", 7, 3);
  // The outer group is still empty, so this one takes its place instead of following it. Having no
  // caption of its own, it takes over "Outer" with the caret 7, 3, but keeps its own type
  // rvutDelete.
  list.BeginItem(rvutDelete, QString(), 1, 1);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Last()->Caption, "Outer");
  EXPECT_EQ(list.Last()->CaretItemNo, 7);
  EXPECT_EQ(list.Last()->CaretOffs, 3);
  EXPECT_EQ(list.Last()->UndoType, rvutDelete);
  // No record was added, so closing removes the group altogether.
  list.EndItem();
  EXPECT_TRUE(list.Empty());
  list.SetUndoGroupMode(true);
  list.BeginItem(rvutDelete, QString(), 0, 0);
  list.PopIfEmpty();
  EXPECT_EQ(list.Count(), 1) << "group mode keeps an empty group";
}

// A full list must not drop a real group to make room for a group that only replaces the empty outer one,
// nor drop the outer group itself (its caption and caret would be lost).
TEST(RVUndoList, AFullListKeepsTheOuterCaptionAndItsOldestGroupForANestedSequence) {
  // The nested BeginItem meets a full list in both rounds. At limit 1 the empty outer group fills
  // it alone; at limit 2 it stands after "Old", whose probe would show a wrong removal.
  for (const int limit : {1, 2}) {
    SCOPED_TRACE(limit);
    TRVUndoList list(nullptr);
    list.Limit = limit;
    bool destroyed = false;
    if (limit == 2) {
      ASSERT_TRUE(list.BeginItem(rvutDelete, "Old", 0, 0));
      list.AddInfo(std::unique_ptr<TRVUndoInfo>(new TProbeInfo(&destroyed)));
    }
    ASSERT_TRUE(list.BeginItem(rvutCustom, "Outer", 7, 3));
    ASSERT_TRUE(list.BeginItem(rvutDelete, QString(), 1, 1));
    ASSERT_EQ(list.Count(), limit);
    EXPECT_FALSE(destroyed) << "the oldest real group stays";
    EXPECT_EQ(list.Last()->Caption, "Outer");
    EXPECT_EQ(list.Last()->CaretItemNo, 7);
    EXPECT_EQ(list.Last()->CaretOffs, 3);
    EXPECT_EQ(list.Last()->UndoType, rvutDelete);
  }
}

TEST(RVUndoList, TypingCoalescesAndUndoesOneCharacterAtATime) {
  TEditor ed;
  TRVEditRVData& data = ed.Data();
  data.AddNL("", 0, 0);
  ed.Format();
  // Typing "abc": each character goes into the text, the list records where.
  for (int i = 0; i < 3; ++i) {
    // The text is changed by hand because AddTyping is told only the item and the offset, not the
    // character.
    QString text = data.GetItemTextW(0);
    text += QChar('a' + i);
    data.SetItemTextW(0, text);
    data.UndoList->AddTyping(0, i + 1, true);
  }
  ed.Reformat();
  ASSERT_EQ(data.UndoList->Count(), 1);
  // Offsets 1, 2 and 3 follow each other, so the three keystrokes share one record whose Length
  // has grown to 3.
  auto* typing = dynamic_cast<TRVUndoTypingInfo*>(data.UndoList->Last()->First());
  ASSERT_TRUE(typing);
  EXPECT_EQ(typing->Length, 3);
  // Each undo takes one character off the end and shortens the record. The group leaves the list
  // only with the last character.
  const char* left[] = {"ab", "a", ""};
  for (int i = 0; i < 3; ++i) {
    ed.Undo();
    EXPECT_EQ(data.GetItemTextW(0), left[i]);
  }
  EXPECT_TRUE(data.UndoList->Empty());
  ASSERT_EQ(data.RedoList->Count(), 1);
  auto* redo = dynamic_cast<TRVRedoTypingInfo*>(data.RedoList->Last()->First());
  ASSERT_TRUE(redo);
  // The characters are stored in the order they were undone, so redo, which must bring back "a"
  // first, takes them from the end. The buffer holds UTF-16 bytes: 6 bytes halved give 3
  // characters.
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(redo->s.constData()), redo->s.size() / 2), "cba");
  const char* back[] = {"a", "ab", "abc"};
  for (int i = 0; i < 3; ++i) {
    ed.Redo();
    EXPECT_EQ(data.GetItemTextW(0), back[i]);
  }
  EXPECT_TRUE(data.RedoList->Empty());
  ASSERT_EQ(data.UndoList->Count(), 1);
  // Redone characters coalesce again, so the undo list ends as it was after the typing.
  EXPECT_EQ(dynamic_cast<TRVUndoTypingInfo*>(data.UndoList->Last()->First())->Length, 3);
}

TEST(RVUndoList, TypingElsewhereStartsANewGroup) {
  TRVUndoList list(nullptr);
  list.AddTyping(0, 1, false);
  list.AddTyping(0, 2, false);
  // Offset 2 continues offset 1, but 7 is not the next position after 2, so it opens a second
  // group.
  list.AddTyping(0, 7, false);
  EXPECT_EQ(list.Count(), 2);
}

// ---- sequences of the editor data

TEST(RVEditSequences, LimitZeroEditsWithoutRecording) {
  TEditor ed;
  ed.SetUndoLimit(0);
  TRVEditRVData& data = ed.Data();
  data.AddNL("abcde", 0, 0);
  ed.Format();
  data.BeginUndoSequence(rvutDelete, true);
  // The limit is already 0 when the sequence begins, so edits inside it have no list to record
  // into.
  EXPECT_EQ(data.UndoDest, udNone);
  // Offsets count from 1: two characters from position 2 are "bc", which leaves "ade".
  data.Do_DeleteSubstring(0, 2, 2);
  data.EndUndoSequence();
  EXPECT_EQ(data.GetItemTextW(0), "ade");
  EXPECT_TRUE(data.UndoList->Empty());
}

TEST(RVEditSequences, NamedOuterAndUnnamedInnerMakeOneGroup) {
  TEditor ed;
  TRVEditRVData& data = ed.Data();
  data.AddNL("abcde", 0, 0);
  ed.Format();
  ed.Caret(0, 3);
  data.BeginNamedUndoSequence(rvutCustom, "Outer", true);
  // The caret moves between the two openings, so the offset 3 expected below proves that the group
  // keeps the position from the outer call and not from the inner one.
  ed.Caret(0, 5);
  data.BeginUndoSequence(rvutDelete, true);
  data.Do_DeleteSubstring(0, 1, 1);
  data.EndUndoSequence();
  ASSERT_EQ(data.UndoList->Count(), 1);
  const TRVUndoInfos& group = *data.UndoList->Last();
  EXPECT_EQ(group.Caption, "Outer");
  EXPECT_EQ(group.CaretItemNo, 0);
  EXPECT_EQ(group.CaretOffs, 3);
  EXPECT_EQ(group.UndoType, rvutDelete);
  data.BeginUndoSequence(rvutTag, true);
  data.EndUndoSequence();
  EXPECT_EQ(data.UndoList->Count(), 1) << "an empty sequence vanishes";
}

TEST(RVEditSequences, GroupModeJoinsSequencesIntoTheFirstType) {
  TEditor ed;
  TRVEditRVData& data = ed.Data();
  data.AddNL("abcde", 0, 0);
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  data.SetUndoGroupMode(true);
  data.BeginUndoSequence(rvutDelete, true);
  data.Do_DeleteSubstring(0, 1, 1);
  data.EndUndoSequence();
  // In group mode this sequence adds its record to the group already there, so the type stays
  // rvutDelete although the later edit is a tag change. Once the mode is off, the next sequence
  // makes a second group.
  data.BeginUndoSequence(rvutTag, true);
  data.Do_Tag(0, QStringLiteral("t"), false);
  data.EndUndoSequence();
  data.SetUndoGroupMode(false);
  ASSERT_EQ(data.UndoList->Count(), 1);
  EXPECT_EQ(data.UndoList->CurrentUndoType(), rvutDelete);
  data.BeginUndoSequence(rvutTag, true);
  data.Do_Tag(0, QStringLiteral("u"), false);
  data.EndUndoSequence();
  EXPECT_EQ(data.UndoList->Count(), 2);
  ExpectUndoRedo(ed, before, ed.SaveRVF());
}

TEST(RVEditSequences, ClearEmptiesListsAndResetsTheCurrentStyles) {
  TEditor ed;
  TRVEditRVData& data = ed.Data();
  data.AddNL("abc", 1, 1);
  ed.Format();
  ed.SetCurTextStyleNo(1);
  ed.SetCurParaStyleNo(1);
  // The sequence is left open on purpose, and the redo list gets a group too, so that Clear has
  // something to empty in both lists.
  data.BeginUndoSequence(rvutDelete, true);
  data.Do_DeleteSubstring(0, 1, 1);
  data.RedoList->BeginItem(rvutDelete, QString(), 0, 0);
  ed.Modified = true;
  // Counting starts after the styles were set to 1, so the single call expected comes from Clear
  // putting the text style back to 0.
  int styleCallbacks = 0;
  ed.OnCurTextStyleChanged = [&](TCustomDaruZadeEdit*) { ++styleCallbacks; };
  data.Clear();
  EXPECT_TRUE(data.State & rvstEditorUnformatted);
  EXPECT_FALSE(ed.Modified);
  EXPECT_TRUE(data.UndoList->Empty());
  EXPECT_TRUE(data.RedoList->Empty());
  EXPECT_EQ(ed.CurTextStyleNo(), 0);
  EXPECT_EQ(ed.CurParaStyleNo(), 0);
  EXPECT_EQ(styleCallbacks, 1);
}

TEST(RVEditSequences, ClearTemporalKeepsTheRememberedXOnlyWhilePreservingPageBreaks) {
  TEditor ed;
  TRVEditRVData& data = ed.Data();
  data.SetUpDownMovingX(40);
  data.State |= rvstPreserveSoftPageBreaks;
  data.ClearTemporal();
  EXPECT_EQ(data.GetUpDownMovingX(), 40);
  data.State &= ~TRVStates(rvstPreserveSoftPageBreaks);
  data.ClearTemporal();
  // The largest int is what is left when no x is remembered.
  EXPECT_EQ(data.GetUpDownMovingX(), 2147483647);
}

}  // namespace
}  // namespace tavrino::rv::test
