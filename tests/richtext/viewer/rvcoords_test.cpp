// Soft page breaks, checkpoint and item coordinates, scrolling into view, the drag-and-drop caret and the
// protection tests of a viewer's document.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/base/colors.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvitem.h"
#include "richtext/document/rvitemlist.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvrvdata.h"
#include "rvviewerhost.h"
#include "testsupport.h"

using namespace tavrino::rv;
using tavrino::test::OutputPath;

namespace {

using tavrino::rv::test::TViewer;

// A paginated document that starts page n at item n - 1 (offset n), page 3 inside a split item.
struct TFakePages : TRVSoftPageBreakSource {
  // Counts over the life of the object and is not reset between assignments, so the 1 expected
  // below covers both calls: none for the single page, one for page 3 of the four.
  int ComplexCalls = 0;
  bool IsComplexSoftPageBreak(int pageNo) override { return pageNo == 3; }
  void AssignComplexSoftPageBreakToItem(int, TCustomRVData*) override { ++ComplexCalls; }
  // Item and offset differ for every page, so an entry shows which page it came from: page 2 gives
  // item 1 at offset 2, page 4 gives item 3 at offset 4.
  void GetFirstItemOnPageEx(int pageNo, int& itemNo, int& offs, int& extraData) override {
    itemNo = pageNo - 1;
    offs = pageNo;
    extraData = -1;
  }
};

TEST(ViewerSoftPageBreaks, OnePageLeavesAnEmptyListAndAnotherAssignmentReplacesIt) {
  TViewer v;
  TFakePages pages;
  // The first page needs no break in front of it, so one page gives a list with no entries. That
  // is a different state from having no list, which is a null pointer.
  v.RVData->AssignSoftPageBreaks(pages, 1);
  ASSERT_NE(v.RVData->FSoftPageBreaks, nullptr);
  EXPECT_TRUE(v.RVData->FSoftPageBreaks->empty());
  v.RVData->AssignSoftPageBreaks(pages, 4);
  ASSERT_EQ(v.RVData->FSoftPageBreaks->size(), 2u) << "pages 2 and 4; page 3 goes to its split item";
  EXPECT_EQ((*v.RVData->FSoftPageBreaks)[0].ItemNo, 1);
  EXPECT_EQ((*v.RVData->FSoftPageBreaks)[1].Offset, 4);
  EXPECT_EQ(pages.ComplexCalls, 1);
  // While this flag is set, clearing returns false and leaves the list alone. False therefore
  // means that nothing was dropped, either because the list is preserved or, as in the last check,
  // because there is none.
  v.RVData->State |= rvstPreserveSoftPageBreaks;
  EXPECT_FALSE(v.RVData->ClearSoftPageBreaks());
  EXPECT_NE(v.RVData->FSoftPageBreaks, nullptr) << "kept while preserved";
  v.RVData->State &= ~TRVStates(rvstPreserveSoftPageBreaks);
  EXPECT_TRUE(v.RVData->ClearSoftPageBreaks());
  EXPECT_EQ(v.RVData->FSoftPageBreaks, nullptr);
  EXPECT_FALSE(v.RVData->ClearSoftPageBreaks()) << "no list";
}

// 30 lines of 13 px from y 5; the view is about 100 px high.
void AddLines(TViewer& v, int count) {
  for (int i = 0; i < count; ++i) v.AddNL(QStringLiteral("line %1").arg(i), 0, 0);
}

TEST(ViewerCheckpoints, CoordinatesNeedALaidOutItemExceptAtTheEnd) {
  TViewer v;
  v.AddNamedCheckpoint(QStringLiteral("start"));
  AddLines(v, 3);
  v.AddNamedCheckpoint(QStringLiteral("end"));
  TRVCPInfo* start = v.FindCheckpointByName(QStringLiteral("start"));
  TRVCPInfo* end = v.FindCheckpointByName(QStringLiteral("end"));
  ASSERT_TRUE(start && end);
  int x = -1, y = -1;
  v.GetCheckpointXY(end, x, y);
  EXPECT_EQ(QPoint(x, y), QPoint(0, v.DocumentHeight())) << "unformatted";
  try {
    v.GetCheckpointXY(start, x, y);
    ADD_FAILURE() << "no error";
  } catch (const EDaruZadeError& e) {
    EXPECT_STREQ(e.what(), "DaruZade must be formatted for this operation");
  }
  try {
    v.GetCheckpointYEx(nullptr);
    ADD_FAILURE() << "no error";
  } catch (const EDaruZadeError& e) {
    EXPECT_STREQ(e.what(), "Parameter can't be NIL");
  }
  v.Format();
  v.GetCheckpointXY(start, x, y);
  EXPECT_EQ(QPoint(x, y), QPoint(5, 5));
  EXPECT_EQ(v.GetCheckpointY(1), v.DocumentHeight());
}

// Each checkpoint is added just before its line and so takes that line's top: cp10 stands at 5 +
// 13 * 10 = 135. The handler is set before Format, so anything reported during formatting is
// recorded too. It captures this, so the viewer must stay where it was built.
struct TCheckpointViewer : TViewer {
  std::vector<QString> Reported;  // "" for none
  explicit TCheckpointViewer(TCPEventKind kind, std::initializer_list<int> lines) {
    CPEventKind = kind;
    for (int i = 0; i < 30; ++i) {
      if (std::find(lines.begin(), lines.end(), i) != lines.end())
        AddNamedCheckpointEx(QStringLiteral("cp%1").arg(i), true);
      AddNL(QStringLiteral("line %1").arg(i), 0, 0);
    }
    OnCheckpointVisible = [this](TCustomDaruZade*, TRVCPInfo* cp) { Reported.push_back(cp ? cp->Name : QString()); };
    Format();
  }
};

TEST(ViewerCheckpoints, WhenVisibleReportsTheCheckpointInViewAndNoneOnce) {
  TCheckpointViewer v(cpeWhenVisible, {0, 10, 20});
  v.RVData->AfterVScroll();
  EXPECT_EQ(v.Reported, std::vector<QString>{"cp0"});
  // Lines 10 and 20 start at 135 and 265: a view from 150 shows neither.
  v.SetVScrollPos(15);
  v.SetVScrollPos(16);
  EXPECT_EQ(v.Reported, (std::vector<QString>{"cp0", ""})) << "none reported once";
  v.SetVScrollPos(13);
  EXPECT_EQ(v.Reported.back(), "cp10");
}

TEST(ViewerCheckpoints, AsSectionStartReportsTheNearestCheckpointAbove) {
  TCheckpointViewer v(cpeAsSectionStart, {0, 10, 20});
  v.SetVScrollPos(15);
  EXPECT_EQ(v.Reported, std::vector<QString>{"cp10"}) << "the view is inside the section of line 10";
  v.SetVScrollPos(1);
  EXPECT_EQ(v.Reported.back(), "cp0") << "line 10 at 135 is below the view";
  v.SetVScrollPos(12);
  EXPECT_EQ(v.Reported.back(), "cp10") << "the first checkpoint at or below the top";
  // The only checkpoint stands at 265, below a view of about 150 to 250. The handler is not called
  // at all here, not even with a null checkpoint.
  TCheckpointViewer late(cpeAsSectionStart, {20});
  late.SetVScrollPos(15);
  EXPECT_TRUE(late.Reported.empty()) << "no checkpoint above";
}

TEST(ViewerScrolling, ShowRectangleScrollsTheRectangleIntoViewUnlessItIsTooTall) {
  TViewer v;
  AddLines(v, 30);
  v.Format();
  const int h = v.RVData->GetHeight(), step = v.RVData->GetVSmallStep();
  ASSERT_EQ(step, 10);
  v.RVData->ShowRectangle(5, 200, 10, 13);
  // Scrolling stops at whole steps, so the target is rounded down and the extra step makes up for
  // the loss. With a height of exactly 100 this is (200 + 13 + 10 - 100) / 10 * 10 = 120, and the
  // view to 220 still holds the bottom at 213.
  EXPECT_EQ(v.RVData->GetVOffs(), (200 + 13 + step - h) / step * step) << "the bottom plus a step shows";
  const int v0 = v.RVData->GetVOffs();
  v.RVData->ShowRectangle(5, v0 - 5, 10, h);
  EXPECT_EQ(v.RVData->GetVOffs(), v0) << "taller than the view less two steps, starting above V + S";
  // This rectangle lies above the view and fits in it, so its top becomes the new offset. 40 is
  // already a multiple of the step and needs no rounding.
  v.RVData->ShowRectangle(5, 40, 10, 13);
  EXPECT_EQ(v.RVData->GetVOffs(), 40);
}

// A viewer whose document has a drag-and-drop caret, as an editor being dragged over.
struct TCaretData : TDaruZadeRVData {
  using TDaruZadeRVData::TDaruZadeRVData;
  TRVDragDropCaretInfo Caret;
  // The caret operations of the base class work on the structure returned here, which is how the
  // tests can read the position and the drawn state afterwards.
  TRVDragDropCaretInfo* GetDragDropCaretInfo() override { return &Caret; }
};

TEST(ViewerDragCaret, SetTwiceAtOnePointItIsDrawnOnce) {
  TViewer v;
  // The old document is destroyed by this assignment, so it has to come before any text is added.
  // The style is set again afterwards, with the new document in place.
  v.RVData = std::make_unique<TCaretData>(&v);
  v.SetStyle(v.StyleSheet.get());
  v.AddNL(QStringLiteral("hello"), 0, 0);
  v.Format();
  auto& caret = static_cast<TCaretData&>(*v.RVData).Caret;
  // x 26 is nearest the boundary after "hel" at 5 + 24.
  v.RVData->SetDragDropCaretTo(26, 8);
  v.RVData->SetDragDropCaretTo(26, 8);
  EXPECT_TRUE(caret.Drawn);
  EXPECT_EQ(caret.RVData, v.RVData.get());
  // Offsets count from 1 and name the place before a character, so the place after "hel" is 4.
  // Characters are 8 px wide: the boundaries near x 26 are 21 and 29, and 29 is nearer.
  EXPECT_EQ(caret.ItemOffs, 4);
  EXPECT_EQ(QPoint(caret.X, caret.Y), QPoint(5 + 24, 5));
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The inner block ends the canvas before the image is saved and its pixels are read.
    TCanvas canvas(&image);
    v.Paint(canvas, QRect(0, 0, 200, 100));
  }
  image.save(OutputPath(QStringLiteral("viewer_dragcaret.png")));
  // A dotted line 2 px wide that inverts: black below the text, white inside the fake font's black boxes.
  const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
  // The caret covers x 29 and 30 and marks every other row in these samples: row 16 is inverted to
  // black, row 17 is a gap, and x 31 is already outside. Drawing it a second time would invert it
  // back and leave no trace.
  EXPECT_EQ(image.pixel(29, 16), black);
  EXPECT_EQ(image.pixel(30, 16), black);
  EXPECT_EQ(image.pixel(29, 17), white);
  EXPECT_EQ(image.pixel(31, 16), white);
  EXPECT_EQ(image.pixel(29, 6), white);
  EXPECT_EQ(image.pixel(29, 7), black);
  v.RVData->RemoveDragDropCaret();
  EXPECT_FALSE(caret.Drawn);
}

// A justified line widens the space before a word: the caret inside that word stands where the word is drawn
// and where a drop at that point inserts, not inside the widened space.
TEST(ViewerDragCaret, InAJustifiedLineItStandsWhereTheTextIsDrawn) {
  TViewer v;
  v.RVData = std::make_unique<TCaretData>(&v);
  v.SetStyle(v.StyleSheet.get());
  // Only a line that is not the last of its paragraph is stretched, so the text ends in a word too
  // long to share the first line with "aa bb".
  v.StyleSheet->ParaStyles().Items(0)->Alignment = rvaJustify;
  v.AddNL(QStringLiteral("aa bb cccccccccccccccccccccccccccccc"), 0, 0);
  v.Format();
  const TRVDrawLineInfo* word = (*v.RVData->DrawItems)[1];  // " bb", stretched to the right edge
  ASSERT_EQ(word->Offs, 3);
  // The added space has to be far wider than a character, otherwise a caret placed inside the gap
  // could pass for one placed at the word.
  ASSERT_GT(word->GetSpaceAtLeft(), 100);
  // The draw item starts with the space character itself, so the first b stands after the added
  // width and the 8 px of that space.
  const int bStart = word->Left + word->GetSpaceAtLeft() + 8;
  auto& caret = static_cast<TCaretData&>(*v.RVData).Caret;
  struct {
    int offs, x;
  } const rows[] = {{3, word->Left}, {4, bStart}, {5, bStart + 8}};
  for (const auto& row : rows) {
    v.RVData->SetDragDropCaret(0, row.offs);
    EXPECT_EQ(caret.X, row.x) << row.offs;
  }
  // The way back from a point must agree with the way from an offset: the x just found for offset
  // 5 has to give offset 5 again.
  v.RVData->SetDragDropCaretTo(bStart + 8, 8);
  EXPECT_EQ(caret.ItemOffs, 5);
  EXPECT_EQ(caret.X, bStart + 8);
}

TEST(ViewerProtection, InsertionPointsAreRefusedByStickingProtectedAndReadOnlyText) {
  TViewer v;
  TRVStyle& style = *v.StyleSheet;
  style.TextStyles().GetItem(1)->Protection = TRVProtectOptions{rvprSticking, rvprModifyProtect};
  style.ParaStyles().Add()->Options = TRVParaOptions{rvpaoReadOnly};
  v.AddNL(QStringLiteral("ab"), 1, 0);
  v.AddNL(QStringLiteral("cd"), 1, -1);
  v.AddNL(QStringLiteral("ef"), 0, -1);
  v.AddNL(QStringLiteral("read only"), 0, 1);
  int beeps = 0;
  // The hook is global and refers to a local counter, so it must be emptied before the test
  // returns.
  RVBeepHook = [&] { ++beeps; };
  struct {
    int itemNo, offs;
    bool allowed;
  } const rows[] = {
      {0, 3, false},  // between the two sticking items
      {1, 1, false},  // the same place seen from the second
      {0, 2, false},  // inside modify-protected text
      {1, 3, true},   // after the second: the next item does not stick
      {2, 2, true},   {3, 1, false},  {3, 10, false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(v.RVData->CanInsertHere(row.itemNo, row.offs), row.allowed) << row.itemNo << "," << row.offs;
  EXPECT_EQ(beeps, 0) << "the test does not beep";
  // The index names the item before the place asked about: 0 is between items 0 and 1, -1 is
  // before the first item and 3 is after the last. With false as the second argument a refusal
  // beeps.
  EXPECT_TRUE(v.RVData->IsSticking(0, false));
  EXPECT_EQ(beeps, 1);
  style.TextStyles().GetItem(0)->Protection = TRVProtectOptions{rvprStickToTop, rvprStickToBottom};
  EXPECT_FALSE(v.RVData->IsSticking(-1, true)) << "the first item is of style 1";
  EXPECT_TRUE(v.RVData->IsSticking(3, true)) << "the last item sticks to the bottom";
  EXPECT_FALSE(v.RVData->AllowChanging()) << "a viewer never changes";
  RVBeepHook = nullptr;
}

TEST(ViewerCoordinates, ThePartsOfAWrappedItemAndWhereTheyStand) {
  TViewer v;
  v.AddNL(QStringLiteral("one two three four five six seven"), 0, 0);
  v.Format();
  ASSERT_EQ(v.RVData->DrawItems->Count(), 2);
  QRect r;
  ASSERT_TRUE(v.GetItemCoordsEx(v.RVData.get(), 0, 1, false, r));
  const TRVDrawLineInfo* second = (*v.RVData->DrawItems)[1];
  EXPECT_EQ(r, QRect(second->Left, second->Top, second->Width, second->Height));
  // Parts count from 0, so with two parts the index 2 is the first one past the end and is
  // answered with false.
  EXPECT_FALSE(v.GetItemCoordsEx(v.RVData.get(), 0, v.RVData->DrawItems->Count(), false, r));
  EXPECT_EQ(v.GetLineNo(0, 1), 1);
  EXPECT_EQ(v.GetLineNo(0, second->Offs + 1), 2);
}

}  // namespace
