// The editor's undo API (undo, redo, what they would do, groups, the limit, the edit-control messages) and
// its undoable checkpoints, each checked on the saved document.
#include <gtest/gtest.h>

#include <QTest>

#include "richtext/document/rvitemlist.h"
#include "rvedithost.h"

namespace tavrino::rv::test {
namespace {

// The tests drive the undo calls of the editor and judge them by the bytes of SaveRVF, taken
// before and after an edit. Beeps counts refusals and attempts with nothing to take back.
class RVUndoApi : public ::testing::Test {
 protected:
  void SetUp() override {
    ed.StyleSheet->UseSound = true;
    RVBeepHook = [this] { ++Beeps; };
  }
  // Cleared because the hook refers to this fixture, which is destroyed after the test.
  void TearDown() override { RVBeepHook = nullptr; }

  // Text offsets start at 1, so offset 2 in "a" is its end. The items are laid out before the
  // caret is placed in them.
  void At(int itemNo, int offs) {
    ed.Format();
    ed.Caret(itemNo, offs);
    data.ChangeCaret(false, false, false, false);
  }
  // A tag change as the item API makes it: its own group (joining an open one in group mode).
  void SetTag(int itemNo, const TRVTag& tag) {
    // When the editor refuses the change, nothing is recorded and no change is announced.
    if (!ed.BeforeChange(false)) return;
    // Do_Tag records its undo step into the sequence opened here, so the sequence must be open
    // before the call and closed before Change tells of the edit.
    data.BeginUndoSequence(rvutTag, true);
    data.Do_Tag(itemNo, tag, true);
    data.EndUndoSequence();
    ed.Change();
  }

  TEditor ed;
  // Refers to the document owned by ed, which therefore has to be declared first.
  TRVEditRVData& data = ed.Data();
  int Beeps = 0;
};

TEST_F(RVUndoApi, TypedCharactersAreUndoneOneAtATimeAndRedoneToTheSameBytes) {
  data.AddNL("x", 0, 0);
  At(0, 2);
  const QByteArray before = ed.SaveRVF();
  QTest::keyClicks(&ed, "abc");
  const QByteArray after = ed.SaveRVF();
  ASSERT_EQ(data.GetItemTextW(0), "xabc");
  EXPECT_EQ(ed.UndoAction(), rvutTyping);
  EXPECT_TRUE(ed.EMCanUndo());
  EXPECT_FALSE(ed.EMCanRedo());

  QStringList texts;
  // WMUndo, EMUndo and Undo are three ways to the same step, and each takes one character from the
  // typing record: "xab", "xa", "x".
  EXPECT_TRUE(ed.WMUndo());
  texts << data.GetItemTextW(0);
  EXPECT_TRUE(ed.EMUndo());
  texts << data.GetItemTextW(0);
  ed.Undo();
  texts << data.GetItemTextW(0);
  EXPECT_EQ(texts, QStringList({"xab", "xa", "x"}));
  EXPECT_EQ(ed.SaveRVF(), before);
  // With all three characters taken back the undo list offers nothing, and the typing can be
  // redone instead.
  EXPECT_EQ(ed.UndoAction(), rvutNone);
  EXPECT_EQ(ed.RedoAction(), rvutTyping);

  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ed.EMRedo());
  EXPECT_EQ(ed.SaveRVF(), after);
  // A redo message with nothing left answers False and makes no sound, as the count below
  // confirms.
  EXPECT_FALSE(ed.EMRedo());
  EXPECT_EQ(Beeps, 0);
  // With nothing left, the messages answer False; WM_UNDO still tries and the document beeps.
  while (ed.EMCanUndo()) ed.Undo();
  EXPECT_FALSE(ed.WMUndo());
  EXPECT_EQ(Beeps, 1);
}

TEST_F(RVUndoApi, AnyChangeEmptiesTheRedoList) {
  data.AddNL("ab", 0, 0);
  At(0, 3);
  QTest::keyClicks(&ed, "c");
  ed.Undo();
  EXPECT_EQ(ed.RedoAction(), rvutTyping);
  // The undone c is waiting in the redo list; a new edit, even one that does not touch the text,
  // makes it unreachable.
  SetTag(0, QStringLiteral("five"));
  EXPECT_EQ(ed.RedoAction(), rvutNone);
  ed.Redo();
  // Redo now finds nothing, beeps, and leaves "ab" as it is.
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(data.GetItemTextW(0), "ab");
}

TEST_F(RVUndoApi, AGroupOfThreeTagChangesIsOneStep) {
  data.AddNL("a", 0, 0);
  data.AddNL("b", 0, 0);
  data.AddNL("c", 0, 0);
  At(0, 1);
  const QByteArray before = ed.SaveRVF();
  ed.BeginUndoGroup(rvutTag);
  // Group mode makes the edits that follow join the group just begun, until it is switched off.
  // Without it each tag change would be a step of its own.
  ed.SetUndoGroupMode(true);
  for (int i = 0; i < 3; ++i) ed.SetItemTagEd(i, QStringLiteral("t%1").arg(i));
  ed.SetUndoGroupMode(false);
  const QByteArray after = ed.SaveRVF();
  ASSERT_EQ(data.UndoList->Count(), 1);
  EXPECT_EQ(ed.UndoAction(), rvutTag);
  // Names belong to custom groups; one begun with a kind alone has none.
  EXPECT_TRUE(ed.UndoName().isEmpty());
  ed.Undo();
  // Items added without a tag carry the integer 0, and that is what Undo must bring back.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(data.GetItemTag(i), TRVTag(int32_t{0})) << i;
  EXPECT_EQ(ed.SaveRVF(), before);
  EXPECT_EQ(ed.RedoAction(), rvutTag);
  ed.Redo();
  EXPECT_EQ(ed.SaveRVF(), after);
}

TEST_F(RVUndoApi, ACustomGroupNamesTheEditsAfterIt) {
  data.AddNL("a", 0, 0);
  At(0, 1);
  ed.BeginUndoCustomGroup("X");
  ed.SetUndoGroupMode(true);
  SetTag(0, QStringLiteral("seven"));
  ed.SetUndoGroupMode(false);
  EXPECT_EQ(ed.UndoName(), "X");
  EXPECT_EQ(ed.UndoAction(), rvutCustom);
  ed.Undo();
  // The name and the kind go with the group to the redo list, and back again on Redo.
  EXPECT_EQ(ed.RedoName(), "X");
  EXPECT_EQ(ed.RedoAction(), rvutCustom);
  ed.Redo();
  EXPECT_EQ(ed.UndoAction(), rvutCustom);

  // Without group mode the next edit's own group takes over the name (its kind stays its own).
  ed.BeginUndoCustomGroup("Z");
  SetTag(0, QStringLiteral("eight"));
  EXPECT_EQ(ed.UndoName(), "Z");
  EXPECT_EQ(ed.UndoAction(), rvutTag);

  // Several edits go under the one name.
  const QByteArray before = ed.SaveRVF();
  ed.BeginUndoCustomGroup("Y");
  ed.SetUndoGroupMode(true);
  SetTag(0, QStringLiteral("one"));
  SetTag(0, QStringLiteral("two"));
  ed.SetUndoGroupMode(false);
  EXPECT_EQ(ed.UndoName(), "Y");
  EXPECT_EQ(ed.UndoAction(), rvutCustom);
  ed.Undo();
  EXPECT_EQ(ed.SaveRVF(), before);
  // Once "Y" is undone, the step before it is on top again and still has its borrowed name.
  EXPECT_EQ(ed.UndoName(), "Z");
}

TEST_F(RVUndoApi, ALimitOfZeroRecordsNothingAndLeavesTheRedoLimit) {
  data.AddNL("a", 0, 0);
  At(0, 2);
  // A value set by hand, so that the check below shows whether SetUndoLimit reached into the redo
  // list.
  data.RedoList->Limit = 9;
  ed.SetUndoLimit(0);
  EXPECT_EQ(ed.UndoLimit(), 0);
  EXPECT_EQ(data.RedoList->Limit, 9);
  // With a limit of 0 the edits still go into the document; they just leave nothing to undo.
  QTest::keyClicks(&ed, "bc");
  SetTag(0, QStringLiteral("three"));
  EXPECT_EQ(data.GetItemTextW(0), "abc");
  EXPECT_EQ(ed.UndoAction(), rvutNone);
  const QByteArray now = ed.SaveRVF();
  ed.Undo();
  // Undo has no step to take, so it beeps and the saved bytes stay the same.
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(ed.SaveRVF(), now);
}

// A program's group that ends with nothing in it is no step: the next Undo takes back the step before it. A
// bracket inside another ends nothing yet.
TEST_F(RVUndoApi, AGroupThatRecordedNothingLeavesNoStep) {
  data.AddNL("a", 0, 0);
  At(0, 2);
  const QByteArray before = ed.SaveRVF();
  SetTag(0, QStringLiteral("one"));
  const QByteArray tagged = ed.SaveRVF();
  ed.BeginUndoGroup(rvutModifyItem);
  ed.SetUndoGroupMode(true);
  // The item already has the tag "one", so this changes nothing and the group stays empty.
  ed.SetItemTagEd(0, QStringLiteral("one"));
  ed.SetUndoGroupMode(false);
  // The step counted here is the tag change made before the group. The Undo that follows must take
  // that one back and not spend itself on an empty step.
  EXPECT_EQ(data.UndoList->Count(), 1);
  EXPECT_EQ(ed.UndoAction(), rvutTag);
  ed.Undo();
  EXPECT_EQ(ed.SaveRVF(), before);
  ed.Redo();
  EXPECT_EQ(ed.SaveRVF(), tagged);

  ed.BeginUndoGroup(rvutModifyItem);
  ed.SetUndoGroupMode(true);
  ed.SetUndoGroupMode(true);
  // Group mode was switched on twice, so this closes the inner bracket alone and the tag change
  // below still joins the outer group.
  ed.SetUndoGroupMode(false);
  SetTag(0, QStringLiteral("two"));
  ed.SetUndoGroupMode(false);
  // The first tag change and the outer group, one step each.
  EXPECT_EQ(data.UndoList->Count(), 2);
  EXPECT_EQ(ed.UndoAction(), rvutModifyItem) << "the inner bracket kept the outer group";
  ed.Undo();
  EXPECT_EQ(ed.SaveRVF(), tagged);
  EXPECT_EQ(Beeps, 0);
}

// A limit set after the history grew holds from the next step on: the steps beyond it are dropped, oldest first,
// whether the next step is typed or made by a command.
TEST_F(RVUndoApi, ALoweredLimitKeepsNoMoreStepsThanItAllows) {
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed);
    data.Clear();
    Beeps = 0;
    // The first round ends with a limit of 2, which must not hold while the five steps of the
    // second round are being made.
    ed.SetUndoLimit(-1);
    data.AddNL("a", 0, 0);
    At(0, 2);
    // Entry 0 is the untagged document and entry i + 1 the one tagged "t" with number i, so
    // states[4] has the tag "t3" and states[5] has "t4".
    std::vector<QByteArray> states{ed.SaveRVF()};
    for (int i = 0; i < 5; ++i) {
      SetTag(0, QStringLiteral("t%1").arg(i));
      states.push_back(ed.SaveRVF());
    }
    // All five steps were recorded before this. The check on the list comes after one more step,
    // when only that step and the one that set "t4" may be left.
    ed.SetUndoLimit(2);
    if (typed) {
      At(0, 2);
      QTest::keyClicks(&ed, "b");
    } else {
      SetTag(0, QStringLiteral("last"));
    }
    EXPECT_EQ(data.UndoList->Count(), 2);
    ed.Undo();
    ed.Undo();
    // The first Undo takes back the new step and gives states[5]; the second takes back "t4" and
    // gives states[4].
    EXPECT_EQ(ed.SaveRVF(), states[4]) << "two steps back";
    EXPECT_EQ(Beeps, 0);
    ed.Undo();
    EXPECT_EQ(Beeps, 1) << "nothing further back";
    EXPECT_EQ(ed.SaveRVF(), states[4]);
  }
}

TEST_F(RVUndoApi, AReadOnlyEditorBeepsAndChangesNothing) {
  data.AddNL("a", 0, 0);
  At(0, 2);
  QTest::keyClicks(&ed, "b");
  // Leaves the b in the redo list, so that the Redo below has a real step to refuse.
  ed.Undo();
  const QByteArray now = ed.SaveRVF();
  ed.StyleSheet->UseSound = false;  // the refusal is the system's sound, not the document's
  ed.SetReadOnly(true);
  ed.Redo();
  ed.Undo();
  EXPECT_EQ(Beeps, 2);
  EXPECT_EQ(ed.SaveRVF(), now);
  // The refused Redo did not use up its step.
  EXPECT_EQ(ed.RedoAction(), rvutTyping);
}

TEST_F(RVUndoApi, ClearUndoEmptiesBothLists) {
  data.AddNL("a", 0, 0);
  At(0, 2);
  QTest::keyClicks(&ed, "bc");
  // One Undo splits the run: the b can still be undone and the c can be redone, so both lists hold
  // something before they are cleared.
  ed.Undo();
  ed.ClearUndo();
  EXPECT_EQ(ed.UndoAction(), rvutNone);
  EXPECT_EQ(ed.RedoAction(), rvutNone);
}

// ---- checkpoints

TEST_F(RVUndoApi, TheCheckpointAtTheCaretIsTheNextItemsAtAnItemEndAndNoneMidText) {
  data.AddNL("ab", 0, 0);
  data.AddNL("cd", 1, -1);
  data.AddNL("ef", 0, 0);
  At(0, 1);
  ed.SetCheckpointInfoEd(0, int32_t{0}, "first", false);
  ed.SetCheckpointInfoEd(1, int32_t{0}, "second", false);
  struct Row {
    int Item, Offs;
    const char* Expected;
  };
  // At the end of "ab" the caret answers for item 1, hence "second"; at the end of "cd" it answers
  // for "ef", which has no checkpoint. Offset 2 lies inside a text and gives none, whatever its
  // item carries.
  const Row rows[] = {{0, 1, "first"}, {0, 2, nullptr}, {0, 3, "second"}, {1, 2, nullptr}, {1, 3, nullptr},
                      {2, 1, nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.Item << "," << row.Offs);
    At(row.Item, row.Offs);
    const TRVCPInfo* cp = ed.GetCheckpointAtCaret();
    if (!row.Expected) {
      EXPECT_EQ(cp, nullptr);
      continue;
    }
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->Name, row.Expected);
  }
  At(0, 2);
  // The current checkpoint is that of the caret's item, wherever in the item the caret stands, so
  // it is found here in mid-text where GetCheckpointAtCaret gives none.
  ASSERT_NE(ed.GetCurrentCheckpoint(), nullptr);
  EXPECT_EQ(ed.GetCurrentCheckpoint()->Name, "first");
  At(0, 3);
  // The caret is at the end of item 0, yet the checkpoint removed is that of item 1, as in the
  // table above.
  ed.RemoveCheckpointAtCaret();
  EXPECT_EQ(data.GetItem(1)->Checkpoint, nullptr);
  EXPECT_EQ(ed.UndoAction(), rvutRemoveCheckpoint);
  ed.Undo();
  ASSERT_NE(data.GetItem(1)->Checkpoint, nullptr);
  EXPECT_EQ(data.GetItem(1)->Checkpoint->Name, "second");
}

TEST_F(RVUndoApi, ReplacingACheckpointWithAnEqualStringTagIsOneStepAndUndoRestoresTheOld) {
  data.AddNL("ab", 0, 0);
  At(0, 1);
  const QByteArray empty = ed.SaveRVF();
  ed.SetCheckpointInfoEd(0, QStringLiteral("tag"), "old", false);
  EXPECT_EQ(ed.UndoAction(), rvutAddCheckpoint);
  const QByteArray withOld = ed.SaveRVF();
  {
    // Equal in value to the tag already stored, but held by another string that is gone before the
    // Undo below runs.
    const QString sameTag = QStringLiteral("tag");
    ed.SetCheckpointInfoEd(0, sameTag, "new", true);
  }
  // Setting a checkpoint where one exists is a step of its own kind, not a removal followed by an
  // addition.
  EXPECT_EQ(ed.UndoAction(), rvutModifyCheckpoint);
  const QByteArray withNew = ed.SaveRVF();
  ASSERT_NE(data.GetItem(0)->Checkpoint, nullptr);
  EXPECT_EQ(data.GetItem(0)->Checkpoint->Name, "new");
  ed.Undo();
  const TRVCPInfo* cp = data.GetItem(0)->Checkpoint;
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->Name, "old");
  EXPECT_EQ(cp->Tag, TRVTag(QStringLiteral("tag")));
  // The replacement had this flag set, so Undo must restore it along with the name.
  EXPECT_FALSE(cp->RaiseEvent);
  EXPECT_EQ(ed.SaveRVF(), withOld);
  ed.Undo();
  EXPECT_EQ(ed.SaveRVF(), empty);
  ed.Redo();
  ed.Redo();
  EXPECT_EQ(ed.SaveRVF(), withNew);
}

TEST_F(RVUndoApi, InsertCheckpointMidTextSplitsTheItemAndAttachesInOneStep) {
  data.AddNL("abcd", 0, 0);
  At(0, 3);
  const QByteArray before = ed.SaveRVF();
  // Offset 3 falls inside "abcd": the text is cut into "ab" and "cd", and the checkpoint goes to
  // the second part.
  ASSERT_TRUE(ed.InsertCheckpoint(int32_t{4}, "cp", false));
  ASSERT_EQ(data.ItemCount(), 2) << ed.Dump().toStdString();
  EXPECT_EQ(data.GetItemTextW(0), "ab");
  EXPECT_EQ(data.GetItemTextW(1), "cd");
  // The cut must not start a new line, or the paragraph would be broken in two.
  EXPECT_FALSE(data.IsFromNewLine(1));
  ASSERT_NE(data.GetItem(1)->Checkpoint, nullptr);
  EXPECT_EQ(data.GetItem(1)->Checkpoint->Name, "cp");
  EXPECT_EQ(ed.GetCheckpointAtCaret(), data.GetItem(1)->Checkpoint);
  EXPECT_EQ(ed.UndoAction(), rvutAddCheckpoint);
  // The cut and the checkpoint share one group, so one Undo joins the text again.
  EXPECT_EQ(data.UndoList->Count(), 1);
  const QByteArray after = ed.SaveRVF();
  ExpectUndoRedo(ed, before, after);
}

TEST_F(RVUndoApi, InsertCheckpointAtAnItemStartAndEndTakesThatItemAndTheNext) {
  data.AddNL("ab", 0, 0);
  data.AddNL("cd", 0, 0);
  // At the start of "cd" the checkpoint goes to that item itself, with nothing to cut.
  At(1, 1);
  ASSERT_TRUE(ed.InsertCheckpoint(int32_t{0}, "start", false));
  At(0, 3);
  ed.RemoveCurrentCheckpoint();  // the caret's item has none: nothing happens
  ASSERT_NE(data.GetItem(1)->Checkpoint, nullptr);
  // The caret's end of "ab" names item 1, which has one: it is replaced.
  ASSERT_TRUE(ed.InsertCheckpoint(int32_t{0}, "end", false));
  // The caret was at an item's edge both times, so there are still two items.
  EXPECT_EQ(data.ItemCount(), 2);
  EXPECT_EQ(data.GetItem(1)->Checkpoint->Name, "end");
  EXPECT_EQ(data.GetItem(0)->Checkpoint, nullptr);
}

// Protected text is not cut for a checkpoint, as it is not cut at the caret: the checkpoint goes to the
// protected item whole, with a beep, and typing at the caret still cannot get into the word.
TEST_F(RVUndoApi, InsertCheckpointInProtectedTextTakesTheWholeItem) {
  ed.Text(1)->Protection.Include(rvprModifyProtect);
  data.AddNL("ab ", 0, 0);
  data.AddNL("prot", 1, -1);
  data.AddNL(" cd", 0, -1);
  // Between "pr" and "ot", where unprotected text would be cut.
  At(1, 3);
  const QByteArray before = ed.SaveRVF();
  ASSERT_TRUE(ed.InsertCheckpoint(int32_t{0}, "cp", false));
  // The call succeeds and beeps all the same, because the checkpoint did not go where the caret
  // is.
  EXPECT_EQ(Beeps, 1);
  ASSERT_EQ(data.ItemCount(), 3) << ed.Dump().toStdString();
  EXPECT_EQ(data.GetItemTextW(1), "prot");
  ASSERT_NE(data.GetItem(1)->Checkpoint, nullptr);
  EXPECT_EQ(data.GetItem(1)->Checkpoint->Name, "cp");
  EXPECT_EQ(ed.CurItemNo(), 1);
  EXPECT_EQ(ed.OffsetInCurItem(), 3);
  EXPECT_EQ(data.UndoList->Count(), 1);
  const QByteArray after = ed.SaveRVF();
  // Typing here is refused and must leave no undo step, since the undo check below expects the
  // checkpoint to be the latest one.
  QTest::keyClicks(&ed, "z");
  EXPECT_EQ(data.GetItemTextW(1), "prot");
  EXPECT_EQ(ed.SaveRVF(), after);
  ExpectUndoRedo(ed, before, after);
}

TEST_F(RVUndoApi, InsertCheckpointAtTheDocumentsEndBeepsAndChangesNothing) {
  data.AddNL("ab", 0, 0);
  data.AddNL("cd", 0, -1);
  // The end of the last item: no item follows that could take the checkpoint.
  At(1, 3);
  // Gives the undo list a step, so the checks below would notice both a stray group and a lost
  // one.
  QTest::keyClicks(&ed, "e");
  const QByteArray before = ed.SaveRVF();
  const int groups = data.UndoList->Count();
  // Starts as true, so that the False expected below can come only from the call.
  bool result = true;
  EXPECT_NO_THROW(result = ed.InsertCheckpoint(int32_t{0}, "end", false));
  EXPECT_FALSE(result);
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(ed.SaveRVF(), before);
  EXPECT_EQ(data.UndoList->Count(), groups);
  EXPECT_EQ(ed.UndoAction(), rvutTyping);
}

}  // namespace
}  // namespace tavrino::rv::test
