/*
 * Pins down where the editor's caret can stand and what follows from its position. Typically a
 * test builds a small document in a new editor, lays it out with Format, places the caret by item
 * number and offset, then reads back the stop list CharEnds and the index CaretOffs into it.
 * ChangeCaret is called where the effects of a position are wanted, such as the active item or the
 * current text style. The last test draws a focused editor and looks for the caret in the pixels.
 */
#include <gtest/gtest.h>

#include "rvedithost.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvwingraphic.h"
#include "testsupport.h"

#include <QApplication>

namespace tavrino::rv::test {
namespace {

TEST(RVEditCaret, AnEmptyLineHasOneStop) {
  TEditor ed;
  ed.Data().AddNL("", 0, 0);
  ed.Format();
  const TRVCharPosCollection& stops = ed.Data().CharEnds;
  ASSERT_EQ(stops.size(), 1u);
  // Text offsets count from 1 while CaretOffs counts stops from 0, so the same place reads as 1
  // here and as 0 below.
  EXPECT_EQ(stops[0].Offset, 1);
  EXPECT_EQ(ed.Data().CaretOffs, 0);
}

TEST(RVEditCaret, TextAndAPictureGiveAStopAtEveryBoundary) {
  TEditor ed;
  TRVEditRVData& data = ed.Data();
  data.AddNL("ab", 0, 0);
  data.AddPictureEx("p", Picture(16, 16), -1, rvvaBaseline);
  ed.Format();
  ed.Caret(1, 1);
  const TRVCharPosCollection& stops = data.CharEnds;
  ASSERT_EQ(stops.size(), 4u);
  const TRVDrawLineInfo* picture = (*data.DrawItems)[1];
  // The boundary between "b" and the picture is one stop, listed as offset 3 of the text; the
  // picture adds just the stop behind it, its offset 1. The text starts at 5 and each letter is 8
  // wide, which gives 5, 13 and 21.
  const int offsets[] = {1, 2, 3, 1};
  const int xs[] = {5, 13, 21, picture->Left + picture->Width};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(stops[size_t(i)].Offset, offsets[i]) << i;
    EXPECT_EQ(stops[size_t(i)].X, xs[i]) << i;
  }
  EXPECT_EQ(data.CaretOffs, 3);
  EXPECT_EQ(data.CaretRect.left(), picture->Left + picture->Width + 1) << "drawn one pixel right of the picture";
}

TEST(RVEditCaret, CaretHeightStopsAtAThousandPixels) {
  TEditor ed;
  ed.Data().AddPictureEx("p", Picture(20, 2000), 0, rvvaBaseline);
  ed.Format();
  EXPECT_EQ(ed.Data().CaretHeight, 1000);
}

TEST(RVEditCaret, ABadStopRaisesAndResetsTheCaret) {
  TEditor ed;
  TRVEditRVData& data = ed.Data();
  data.AddNL("abc", 0, 0);
  data.AddNL("def", 0, 0);
  ed.Format();
  ed.Caret(1, 2);
  // "def" has four stops, indexes 0 to 3, so 99 points far past the list.
  data.CaretOffs = 99;
  try {
    data.ChangeCaret(false, false, false, false);
    FAIL() << "no error";
  } catch (const EDaruZadeError& e) {
    EXPECT_EQ(e.Message(), "Invalid caret position. Please contact the developer, if you can reproduce this problem");
  }
  EXPECT_EQ(data.CaretDrawItemNo, 0);
  EXPECT_EQ(data.CaretOffs, 0);
}

TEST(RVEditCaret, AnEmptyEditorGetsAParagraphAndTheCaretOnItsFirstFormat) {
  TEditor ed;
  // Both styles are set before the first Format, because the paragraph it adds to an empty
  // document takes them.
  ed.SetCurTextStyleNo(2);
  ed.SetCurParaStyleNo(1);
  ASSERT_EQ(ed.ItemCount(), 0);
  ed.Format();
  ASSERT_EQ(ed.ItemCount(), 1);
  EXPECT_EQ(ed.Data().GetItem(0)->StyleNo, 2);
  EXPECT_EQ(ed.Data().GetItem(0)->ParaNo, 1);
  EXPECT_EQ(ed.Data().CaretDrawItemNo, 0);
  EXPECT_EQ(ed.Data().CaretOffs, 0);
  EXPECT_EQ(ed.CurItemNo(), 0);
}

TEST(RVEditCaret, ThePictureAtTheCaretIsTheActiveItem) {
  // "ab", a picture, "cd" on one line.
  struct Case {
    const char* name;
    int itemNo, offs;
    bool active;
  };
  const Case cases[] = {
      {"inside the text before", 0, 2, false},
      {"after the picture", 1, 1, true},
      {"at the start of the text after it", 2, 1, true},
      {"inside the text after it", 2, 2, false},
  };
  TEditor ed;
  TRVEditRVData& data = ed.Data();
  data.AddNL("ab", 0, 0);
  data.AddPictureEx("p", Picture(16, 16), -1, rvvaBaseline);
  data.AddNL("cd", 0, -1);
  ed.Format();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Offset 1 of the picture and offset 1 of "cd" are the same place on the line, so both must
    // make the picture active. Offset 2 of either text has a letter between the caret and the
    // picture.
    ed.Caret(c.itemNo, c.offs);
    data.ChangeCaret(false, false, false, false);
    EXPECT_EQ(data.FActiveItem, c.active ? data.GetItem(1) : nullptr);
  }
}

TEST(RVEditCaret, ABackwardSelectionEndingAtAnItemsEndTakesTheStyleOfWhatFollows) {
  // "ab" in style 0, "cd" in style 1, one line; the selection from (startItem, startOffs) to (endItem, endOffs).
  struct Case {
    const char* name;
    int startItem, startOffs, endItem, endOffs;
    int style;
  };
  // In the first case the selection holds only "cd" and the caret stands where "ab" ends and "cd"
  // begins, so the style comes from "cd". One offset further back "b" is selected too, and its
  // style 0 wins.
  const Case cases[] = {
      {"backwards to the end of ab", 1, 3, 0, 3, 1},
      {"backwards into ab", 1, 3, 0, 2, 0},
      {"forwards into cd", 0, 2, 1, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEditor ed;
    AddTwoStyleParagraph(ed, "ab", "cd");
    ed.Format();
    ed.Select(c.startItem, c.startOffs, c.endItem, c.endOffs);
    ed.Data().ChangeCaret(false, false, false, false);
    EXPECT_EQ(ed.CurTextStyleNo(), c.style);
  }
}

TEST(RVEditCaret, BothDirectionsGiveAStopAtEveryBoundary) {
  // "abc" in a paragraph of the given direction, the caret after "a".
  struct Case {
    const char* name;
    TRVBiDiMode direction;
    int moveRightTo;
  };
  const Case cases[] = {
      {"left to right: drawn a pixel right of the boundary", rvbdUnspecified, 1},
      {"right to left, from character placement: drawn on the boundary itself", rvbdRightToLeft, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEditor ed;
    // Has to be set before Format, since the layout measures characters through this interface.
    ed.StyleSheet->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
    ed.Para(1)->BiDiMode = c.direction;
    ed.Data().AddNL("abc", 0, 1);
    ed.Format();
    ed.Caret(0, 2);
    ed.Data().ChangeCaret(false, false, false, false);
    const TRVCharPosCollection& stops = ed.Data().CharEnds;
    ASSERT_EQ(stops.size(), 4u);
    for (size_t i = 0; i < stops.size(); ++i) {
      EXPECT_EQ(stops[i].Offset, int(i) + 1);
      EXPECT_EQ(stops[i].MoveRightTo, c.moveRightTo);
    }
    // Offset 2, after "a", is the second stop, hence index 1 in either direction.
    EXPECT_EQ(ed.Data().CaretOffs, 1);
    EXPECT_EQ(ed.OffsetInCurItem(), 2);
  }
}

// A right-to-left word with a soft hyphen after its first letter: the stops run from right to left, the
// ones on either side of the hyphen stand together, and every letter keeps a width of its own.
TEST(RVEditCaret, ARightToLeftWordWithASoftHyphenHasItsStopsInOrder) {
  TEditor ed;
  ed.StyleSheet->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
  ed.Para(1)->BiDiMode = rvbdRightToLeft;
  ed.Data().AddNL(QStringLiteral("\u05D0\u00AD\u05D1\u05D2\u05D3"), 0, 1);
  ed.Format();
  ed.Caret(0, 1);
  ed.Data().ChangeCaret(false, false, false, false);
  const TRVCharPosCollection& stops = ed.Data().CharEnds;
  // Five characters, the soft hyphen included, give six boundaries.
  ASSERT_EQ(stops.size(), 6u);
  std::vector<int> xs;
  for (size_t i = 0; i < stops.size(); ++i) {
    EXPECT_EQ(stops[i].Offset, int(i) + 1);
    xs.push_back(stops[i].X);
  }
  SCOPED_TRACE(testing::PrintToString(xs));
  EXPECT_EQ(xs[1], xs[2]) << "the hyphen takes no room";
  // Index 1 is left out because stops 1 and 2 share one x; the other neighbours must strictly fall
  // from right to left.
  for (size_t i : {0u, 2u, 3u, 4u}) EXPECT_GT(xs[i], xs[i + 1]) << i;
}

TEST(RVEditCaret, NextParagraphAndTextStyles) {
  TEditor ed;
  ed.Para(1)->Options.Include(rvpaoReadOnly);
  ed.Para(2)->NextParaNo = 1;
  ed.Text(1)->NextStyleNo = 3;
  TRVEditRVData& data = ed.Data();
  EXPECT_EQ(data.GetNextParaNo(1), 0) << "read-only without a next style";
  // An explicit NextParaNo is followed even though style 1, which it names, is read-only.
  EXPECT_EQ(data.GetNextParaNo(2), 1);
  EXPECT_EQ(data.GetNextParaNo(0), 0);
  ed.SetCurTextStyleNo(1);
  EXPECT_EQ(data.GetNextStyleNo(1, 0, true), 3);
  // Passing -1 gives the same answer as passing the current style, which is 1 here.
  EXPECT_EQ(data.GetNextStyleNo(-1, 0, true), 3);
  ed.SetCurTextStyleNo(0);
  EXPECT_EQ(data.GetNextStyleNo(1, 0, true), 1) << "not the current style: unchanged";
}

}  // namespace
}  // namespace tavrino::rv::test

namespace tavrino::rv::test {
namespace {

TEST(RVEditCaret, TheFocusedEditorShowsItsCaretAfterAnInsertedPicture) {
  TEditor ed;
  ed.StyleSheet->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
  ed.Text(1)->Style = fsBold;
  TRVEditRVData& data = ed.Data();
  data.AddNL("Tavrino edits ", 0, 0);
  data.AddNL("rich text", 1, -1);
  data.AddNL("and undoes every step.", 0, 0);
  // The caret is drawn for a focused editor, so the window is activated and focused before the
  // layout and the edit.
  ed.activateWindow();
  QApplication::setActiveWindow(&ed);
  ed.setFocus();
  ed.Format();
  // Offset 5 lies between "rich" and the space, so the picture lands in the middle of an item and
  // has to split it.
  ed.Caret(1, 5);
  ASSERT_TRUE(ed.BeforeChange(false));
  data.BeginUndoSequence(rvutInsert, true);
  TRVRawByteString name("p"), split;
  ASSERT_TRUE(data.InsertSomething(std::make_unique<TRVGraphicItemInfo>(&data, Picture(12, 12), rvvaBaseline), name,
                                   split, false, false, false));
  data.Change();
  const QImage image = ed.viewport()->grab().toImage();
  image.save(tavrino::test::OutputPath("editor_caret_after_picture.png"));
  // Skipping comes this late so that the insertion and the drawing still run where no focus can be
  // had.
  if (!data.IsControlFocused()) GTEST_SKIP() << "no focus on this platform";
  const int x = data.CaretRect.left(), y = data.CaretRect.center().y();
  EXPECT_LT(image.pixelColor(x, y).lightness(), 100) << "the caret inverts the white background";
  // Three pixels to the right the background must be light again, which shows that the dark pixel
  // belongs to a thin caret and not to a filled area.
  EXPECT_GT(image.pixelColor(x + 3, y).lightness(), 200);
}

}  // namespace
}  // namespace tavrino::rv::test
