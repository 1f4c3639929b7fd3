// The caret keys pressed on the editor: stops, words, lines, paragraphs and pages, the column kept by Up,
// Down and the page keys, Shift selections, and the notification of a caret that tries to leave.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <vector>

#include "rvedithost.h"

namespace tavrino::rv::test {
namespace {

// Drives the editor with real key events and records, in order, each direction in which the caret
// tried to leave. A test adds its text through data, calls At to lay it out and place the caret,
// presses keys, then compares Caret() and GetOuts.
class RVCaretKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ed.OnCaretGetOut = [this](TCustomDaruZadeEdit*, TRVGetOutDirection d) { GetOuts.push_back(d); };
  }
  // Formats on each call, so text added since the last layout is included. The list in GetOuts is
  // kept, and a test that calls At several times sees the reports of all its parts.
  void At(int itemNo, int offs) {
    ed.Format();
    ed.Caret(itemNo, offs);
    data.ChangeCaret(false, false, false, false);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers keys = {}) { QTest::keyClick(&ed, key, keys); }
  // The caret as (item, offset).
  std::pair<int, int> Caret() { return {ed.CurItemNo(), ed.OffsetInCurItem()}; }
  // Where a long item wraps, its lines are separate draw items of one item; this tells which of
  // them the caret is on, which the item number cannot.
  int CaretDrawItem() { return data.CharEnds[size_t(data.CaretOffs)].DrawItemNo; }
  void AddParagraphs(int count) {
    for (int i = 0; i < count; ++i) data.AddNL(QStringLiteral("line %1").arg(i), 0, 0);
  }

  TEditor ed;
  // Refers into ed, so ed must stay declared before it.
  TRVEditRVData& data = ed.Data();
  std::vector<TRVGetOutDirection> GetOuts;
};

TEST_F(RVCaretKeys, UpOnTheFirstLineScrollsToTheTopAndTheCaretStays) {
  AddParagraphs(60);
  At(0, 3);
  // Moves the first line out of view while the caret stays on it, so that Up has something to
  // scroll back.
  ed.ScrollTo(200);
  ASSERT_GT(ed.VScrollPos(), 0);
  Key(Qt::Key_Up);
  EXPECT_EQ(ed.VScrollPos(), 0);
  EXPECT_EQ(Caret(), std::make_pair(0, 3));
  EXPECT_EQ(GetOuts, std::vector<TRVGetOutDirection>({rvdUp}));
  At(59, 3);
  Key(Qt::Key_Down);
  EXPECT_EQ(Caret(), std::make_pair(59, 3));
  EXPECT_EQ(GetOuts.back(), rvdDown);
}

TEST_F(RVCaretKeys, UpAndDownOverAShorterLineComeBackToTheColumn) {
  data.AddNL("abcdefgh", 0, 0);
  data.AddNL("ab", 0, 0);
  data.AddNL("abcdefgh", 0, 0);
  At(0, 7);
  Key(Qt::Key_Down);
  // "ab" ends at offset 3, so the caret stops there, while the column of offset 7 is remembered
  // for the next line.
  EXPECT_EQ(Caret(), std::make_pair(1, 3));
  Key(Qt::Key_Down);
  EXPECT_EQ(Caret(), std::make_pair(2, 7));
  Key(Qt::Key_Up);
  Key(Qt::Key_Up);
  EXPECT_EQ(Caret(), std::make_pair(0, 7));
  // Any other key forgets the column.
  Key(Qt::Key_Down);
  // The caret is already at the end of "ab", so End does not move it, yet it replaces the kept
  // column. The next Down therefore lands on offset 3 and not on 7.
  Key(Qt::Key_End);
  Key(Qt::Key_Down);
  EXPECT_EQ(Caret(), std::make_pair(2, 3));
  EXPECT_TRUE(GetOuts.empty());
}

TEST_F(RVCaretKeys, CtrlArrowsMoveByWords) {
  data.AddNL("one two", 0, 0);
  data.AddNL("one  two", 0, 0);
  At(0, 7);
  Key(Qt::Key_Left, Qt::ControlModifier);
  // From inside "two" the first jump goes to the start of that same word, offset 5, and the next
  // one to the start of "one".
  EXPECT_EQ(Caret(), std::make_pair(0, 5));
  Key(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(Caret(), std::make_pair(0, 1));
  At(1, 1);
  Key(Qt::Key_Right, Qt::ControlModifier);
  // Both spaces are passed in one jump: "one" takes offsets 1 to 3, the spaces 4 and 5, and "two"
  // begins at 6.
  EXPECT_EQ(Caret(), std::make_pair(1, 6));
  Key(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(Caret(), std::make_pair(1, 9));
  Key(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(GetOuts, std::vector<TRVGetOutDirection>({rvdRight}));
}

TEST_F(RVCaretKeys, LeftAndRightCrossLinesAndReportTheDocumentEdges) {
  data.AddNL("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk", 0, 0);
  data.AddNL("xy", 0, 0);
  At(0, 1);
  // The long paragraph must wrap into at least two lines, which together with "xy" makes more than
  // two draw items; otherwise there is no line edge to cross.
  ASSERT_GT(data.DrawItems->Count(), 2);
  const int lineStart = (*data.DrawItems)[1]->Offs;
  Key(Qt::Key_Left);
  EXPECT_EQ(GetOuts, std::vector<TRVGetOutDirection>({rvdLeft}));
  EXPECT_EQ(Caret(), std::make_pair(0, 1));
  At(0, lineStart);
  ASSERT_EQ(CaretDrawItem(), 1);
  Key(Qt::Key_Left);
  EXPECT_EQ(CaretDrawItem(), 0) << "the end of the line above";
  // The space the line broke at lies between the two.
  EXPECT_EQ(Caret(), std::make_pair(0, (*data.DrawItems)[0]->Length + 1));
  Key(Qt::Key_Right);
  EXPECT_EQ(CaretDrawItem(), 1);
  EXPECT_EQ(Caret(), std::make_pair(0, lineStart));
  Key(Qt::Key_Right);
  EXPECT_EQ(Caret(), std::make_pair(0, lineStart + 1));
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Caret(), std::make_pair(1, 3));
  Key(Qt::Key_Right);
  Key(Qt::Key_Home);
  EXPECT_EQ(Caret(), std::make_pair(1, 1));
  Key(Qt::Key_Left);
  EXPECT_EQ(Caret(), std::make_pair(0, data.ItemLength(0) + 1));
  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(Caret(), std::make_pair(0, 1));
  Key(Qt::Key_Home, Qt::ControlModifier);
  // Ctrl+End and Ctrl+Home report even when they move the caret: the first rvdTop comes from a
  // jump to the start, the second from a press that had nowhere to go. Left and Right report only
  // when stuck at an edge.
  EXPECT_EQ(GetOuts, std::vector<TRVGetOutDirection>({rvdLeft, rvdBottom, rvdRight, rvdTop, rvdTop}));
}

TEST_F(RVCaretKeys, ShiftKeysExtendTheSelectionAndShiftLeftAtTheStartKeepsIt) {
  data.AddNL("abcdef", 0, 0);
  data.AddNL("ghij", 0, 0);
  At(0, 4);
  Key(Qt::Key_Home, Qt::ShiftModifier);
  int s1 = 0, o1 = 0, s2 = 0, o2 = 0;
  // With false as the last argument the fixed end comes first, so a selection made backwards reads
  // 4 to 1 and its direction can be checked.
  data.GetSelectionBounds(s1, o1, s2, o2, false);
  EXPECT_EQ(std::vector<int>({s1, o1, s2, o2}), std::vector<int>({0, 4, 0, 1}));
  Key(Qt::Key_Left, Qt::ShiftModifier);
  data.GetSelectionBounds(s1, o1, s2, o2, false);
  EXPECT_EQ(std::vector<int>({s1, o1, s2, o2}), std::vector<int>({0, 4, 0, 1}));
  EXPECT_EQ(GetOuts, std::vector<TRVGetOutDirection>({rvdLeft}));
  Key(Qt::Key_Down, Qt::ShiftModifier);
  data.GetSelectionBounds(s1, o1, s2, o2, false);
  // The fixed end stays at offset 4 of the first item while the moving end passes it, which turns
  // the backward selection into a forward one.
  EXPECT_EQ(std::vector<int>({s1, o1, s2, o2}), std::vector<int>({0, 4, 1, 1}));
  // A caret key without Shift drops the selection.
  Key(Qt::Key_Right);
  EXPECT_FALSE(data.SelectionExists(false, false));
  EXPECT_EQ(Caret(), std::make_pair(1, 2));
}

TEST_F(RVCaretKeys, ShiftDownInParagraphSelectionModeSelectsWholeParagraphs) {
  ed.StyleSheet->SelectionMode = rvsmParagraph;
  data.AddNL("one two", 0, 0);
  data.AddNL("three", 0, 0);
  data.AddNL("four", 0, 0);
  At(0, 3);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  int s1 = 0, o1 = 0, s2 = 0, o2 = 0;
  data.GetSelectionBounds(s1, o1, s2, o2, true);
  // Both ends are widened to whole paragraphs: the start goes from offset 3 back to 1, the end to
  // 6, behind the five letters of "three".
  EXPECT_EQ(std::vector<int>({s1, o1, s2, o2}), std::vector<int>({0, 1, 1, 6}));
  Key(Qt::Key_Down, Qt::ShiftModifier);
  data.GetSelectionBounds(s1, o1, s2, o2, true);
  EXPECT_EQ(std::vector<int>({s1, o1, s2, o2}), std::vector<int>({0, 1, 2, 5}));
}

TEST_F(RVCaretKeys, PageKeysMoveAPageKeepingTheColumnAndStopAtTheEnds) {
  AddParagraphs(60);
  At(0, 3);
  Key(Qt::Key_PageDown);
  // The exact number of lines on a page depends on the height of the view and the font, so only a
  // lower bound is checked.
  EXPECT_GT(ed.CurItemNo(), 5);
  EXPECT_EQ(ed.OffsetInCurItem(), 3);
  EXPECT_GT(ed.VScrollPos(), 0);
  Key(Qt::Key_PageDown);
  Key(Qt::Key_PageDown);
  const int item = ed.CurItemNo();
  Key(Qt::Key_PageUp);
  EXPECT_LT(ed.CurItemNo(), item);
  EXPECT_EQ(ed.OffsetInCurItem(), 3);
  // More presses than 60 short lines can need, so the later ones also show that the key does
  // nothing at the end and, as GetOuts stays empty, reports nothing.
  for (int i = 0; i < 30; ++i) Key(Qt::Key_PageDown);
  EXPECT_EQ(Caret(), std::make_pair(59, data.ItemLength(59) + 1)) << "near the end PageDown goes to the end";
  for (int i = 0; i < 30; ++i) Key(Qt::Key_PageUp);
  EXPECT_EQ(Caret(), std::make_pair(0, 1));
  EXPECT_TRUE(GetOuts.empty());
}

TEST_F(RVCaretKeys, ShiftPageDownSelectsToTheNewCaretAndTheDocumentStaysAsItWas) {
  AddParagraphs(60);
  At(0, 3);
  // Saved after the layout and compared at the end: selecting must not alter a byte of the
  // document.
  const QByteArray before = ed.SaveRVF();
  Key(Qt::Key_PageDown, Qt::ShiftModifier);
  int s1 = 0, o1 = 0, s2 = 0, o2 = 0;
  data.GetSelectionBounds(s1, o1, s2, o2, false);
  EXPECT_EQ(std::make_pair(s1, o1), std::make_pair(0, 3));
  EXPECT_EQ(std::make_pair(s2, o2), Caret());
  EXPECT_GT(s2, 5);
  Key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  data.GetSelectionBounds(s1, o1, s2, o2, false);
  EXPECT_EQ(std::vector<int>({s1, o1, s2, o2}), std::vector<int>({0, 3, 59, data.ItemLength(59) + 1}));
  EXPECT_EQ(ed.SaveRVF(), before);
}

TEST_F(RVCaretKeys, AOnePixelHighEditorFinishesPageDownAndPageUp) {
  AddParagraphs(5);
  // A page is now lower than a single line. A step measured by the view's height alone would not
  // reach the next line, so each press still has to advance until the end is reached.
  ed.resize(300, 1);
  At(0, 3);
  Key(Qt::Key_PageDown);
  EXPECT_GT(ed.CurItemNo(), 0);
  for (int i = 0; i < 10; ++i) Key(Qt::Key_PageDown);
  EXPECT_EQ(ed.CurItemNo(), 4);
  for (int i = 0; i < 10; ++i) Key(Qt::Key_PageUp);
  EXPECT_EQ(ed.CurItemNo(), 0);
}

TEST_F(RVCaretKeys, CtrlUpAndDownScrollTheViewAndLeaveTheCaret) {
  AddParagraphs(60);
  At(0, 3);
  Key(Qt::Key_Down, Qt::ControlModifier);
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_GT(ed.VScrollPos(), 0);
  Key(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(Caret(), std::make_pair(0, 3));
  // Away from the document's start, so that both neighbouring paragraphs exist for the Shift
  // variants.
  At(5, 3);
  Key(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Caret(), std::make_pair(6, 1)) << "with Shift: the next paragraph's start";
  Key(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Caret(), std::make_pair(5, 1)) << "at a paragraph start: the previous paragraph's start";
}

// A picture that takes the caret when it is offered, as a table does.
class TEnterablePicture : public TRVGraphicItemInfo {
 public:
  TEnterablePicture(TCustomRVData* rvData, std::vector<int>* offers)
      : TRVGraphicItemInfo(rvData, Picture(40, 16), rvvaBaseline), FOffers(offers) {}
  // Returning true tells the editor that the item has taken the caret, so the editor leaves its
  // own position as it was. The side is noted for the test to compare.
  bool EnterItem(int from, int) override {
    FOffers->push_back(from);
    return true;
  }

 private:
  // Not owned: the vector belongs to the test and must exist as long as keys can reach this item.
  std::vector<int>* FOffers;
};

TEST_F(RVCaretKeys, AnItemThatTakesTheCaretIsOfferedItFromTheSideTheArrowComesFrom) {
  std::vector<int> offers;
  data.AddNL("ab", 0, 0);
  data.AddItem("", std::make_unique<TEnterablePicture>(&data, &offers));
  // Puts the picture on the line of "ab", so Right from the end of the text meets it directly.
  data.GetItem(1)->SetSameAsPrev(true);
  data.AddNL("abcdefgh", 0, 0);
  At(0, 3);
  Key(Qt::Key_Right);
  EXPECT_EQ(Caret(), std::make_pair(0, 3)) << "the item kept the caret";
  At(1, 1);
  Key(Qt::Key_Left);
  EXPECT_EQ(Caret(), std::make_pair(1, 1));
  // Offset 5 of the lower line lies beneath the picture, which spans 40 pixels after "ab", so Up
  // meets it from below.
  At(2, 5);
  Key(Qt::Key_Up);
  EXPECT_EQ(Caret(), std::make_pair(2, 5));
  Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(offers, std::vector<int>({rvedLeft, rvedRight, rvedBottom})) << "never with Shift";
}

TEST_F(RVCaretKeys, ATurnedOrRightToLeftDocumentRemapsTheArrows) {
  EXPECT_EQ(ed.RemapArrowKey(Qt::Key_Left), Qt::Key_Left);
  ed.SetBiDiMode(rvbdRightToLeft);
  // In a right-to-left document Left becomes Right, while Up and Home pass through unchanged.
  EXPECT_EQ(ed.RemapArrowKey(Qt::Key_Left), Qt::Key_Right);
  EXPECT_EQ(ed.RemapArrowKey(Qt::Key_Up), Qt::Key_Up);
  EXPECT_EQ(ed.RemapArrowKey(Qt::Key_Home), Qt::Key_Home);
}

TEST_F(RVCaretKeys, EveryKeyAndInsertionIsHarmlessWhileTheEditorHasNoCaret) {
  // A whole new layout drops the caret until something places it again.
  AddParagraphs(3);
  ed.Format();
  auto dropCaret = [&] {
    // Names the base class explicitly, so the editor's own override, which would place the caret
    // again, is not run.
    data.TCustomRVFormattedData::Format_(false, true, false, 0, data.GetFormatCanvas(), false, false, false, false,
                                         false);
  };
  dropCaret();
  ASSERT_EQ(data.CaretDrawItemNo, -1);
  for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End,
                      Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete,
                      Qt::Key_X, Qt::Key_Tab}) {
    SCOPED_TRACE(key);
    for (Qt::KeyboardModifiers keys : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                       Qt::KeyboardModifiers(Qt::ControlModifier)}) {
      // Repeated before each press, since the previous key may have placed the caret. With 13 keys
      // and 3 modifier states that makes 39 presses, and the test asks only that they finish
      // without an exception or a crash.
      dropCaret();
      Key(key, keys);
    }
  }
  // The same check for edits called from code, among them a text with a line break, which has to
  // start a new paragraph without a caret to start from.
  for (const auto& insert : std::vector<std::function<void()>>{
           [&] { ed.InsertText(QStringLiteral("ab\r\ncd")); },
           [&] { ed.InsertItem(QString(), std::make_unique<TRVBreakItemInfo>(&data)); },
           [&] { ed.InsertPageBreak(); },
           [&] { ed.ApplyParaStyle(1); },
           [&] { ed.ApplyTextStyle(1); }}) {
    dropCaret();
    insert();
  }
}

}  // namespace
}  // namespace tavrino::rv::test
