/*
 * Checks which paragraphs get a paragraph style applied in the editor: the caret's alone, or each
 * one the selection touches, even in part. A paragraph whose own style is protected keeps it, with
 * no new layout and no undo step. Build makes one wrapping and two short paragraphs, and Apply
 * also runs undo and redo over the change.
 */
#include <gtest/gtest.h>

#include "rvedithost.h"

namespace tavrino::rv::test {
namespace {

class RVParaStyle : public ::testing::Test {
 protected:
  void Build() {
    // A paragraph long enough to wrap in the 300-pixel editor, then two short ones.
    data.AddNL("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk", 0, 0);
    data.AddNL("second", 0, 0);
    data.AddNL("third", 0, 0);
    ed.Format();
  }
  void Apply(int paraNo) {
    const QByteArray before = ed.SaveRVF();
    ed.ApplyParaStyle(paraNo);
    const QByteArray after = ed.SaveRVF();
    // When the style changes nothing there is no step to undo, so the check is left out.
    if (before != after) ExpectUndoRedo(ed, before, after);
  }

  TEditor ed;
  TRVEditRVData& data = ed.Data();
};

TEST_F(RVParaStyle, WithoutASelectionOnlyTheCaretsParagraphChanges) {
  Build();
  // Three unwrapped paragraphs would give three draw items; more than three proves the wrap.
  ASSERT_GT(data.DrawItems->Count(), 3) << "the first paragraph wraps";
  ed.Caret(0, 40);
  Apply(1);
  EXPECT_EQ(data.GetItem(0)->ParaNo, 1);
  EXPECT_EQ(data.GetItem(1)->ParaNo, 0);
  EXPECT_EQ(data.GetItem(2)->ParaNo, 0);
}

TEST_F(RVParaStyle, ASelectionAcrossParagraphsChangesBothWholeAndKeepsSelectionAndCaret) {
  Build();
  ed.Select(1, 3, 2, 2);
  int s = 0, e = 0, so = 0, eo = 0;
  data.StoreSelBounds(s, e, so, eo, false);
  ed.ApplyParaStyle(2);
  EXPECT_EQ(data.GetItem(0)->ParaNo, 0);
  EXPECT_EQ(data.GetItem(1)->ParaNo, 2);
  EXPECT_EQ(data.GetItem(2)->ParaNo, 2);
  int s2 = 0, e2 = 0, so2 = 0, eo2 = 0;
  data.StoreSelBounds(s2, e2, so2, eo2, false);
  // Unlike a list marker, a paragraph style adds no item, so the bounds stay exactly equal.
  EXPECT_EQ(std::tie(s2, e2, so2, eo2), std::tie(s, e, so, eo));
  EXPECT_EQ(ed.CurItemNo(), 2);
  EXPECT_EQ(ed.OffsetInCurItem(), 2);
}

TEST_F(RVParaStyle, AProtectedStyleStaysAndNothingIsReformatted) {
  ed.Para(1)->Options.Include(rvpaoStyleProtect);
  data.AddNL("protected", 0, 1);
  ed.Format();
  ed.Caret(0, 3);
  // Kept only to compare addresses, as a new layout may replace the object.
  const TRVDrawLineInfo* first = (*data.DrawItems)[0];
  const QByteArray before = ed.SaveRVF();
  ed.ApplyParaStyle(2);
  EXPECT_EQ(data.GetItem(0)->ParaNo, 1);
  EXPECT_EQ((*data.DrawItems)[0], first) << "the paragraph was not laid out again";
  EXPECT_EQ(ed.SaveRVF(), before);
  EXPECT_TRUE(data.UndoList->Empty());
}

}  // namespace
}  // namespace tavrino::rv::test
