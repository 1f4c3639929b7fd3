/*
 * Checks how an item is resized by dragging the handles around it. The first tests feed
 * coordinates straight to a TRVItemResizer on hand-made draw items and read back the frame. The
 * rest send mouse events to a real editor: selecting the picture creates data.FResizer, a press on
 * a handle starts the frame, held moves shape it, and the release stores the size, records one
 * undo group and calls OnItemResize, whose calls the fixture collects. Points are worked out from
 * the current layout, so the document must be formatted first and a point taken again once the
 * layout has changed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "rvedithost.h"
#include "richtext/base/rvwingraphic.h"
#include "richtext/document/rvdrawlineinfo.h"
#include "richtext/edit/rvitemresizer.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace {

// ---- the resizer's geometry alone, on an item 100 x 50 standing at (20, 30)

struct TDragCase {
  const char* Name;
  TRVResizeHandleIndex Handle;
  // How far the pointer moves from the handle's point, not where it ends up.
  int Dx, Dy;
  Qt::KeyboardModifiers Keys;
  int Border;
  // The size of the whole item with its border on both sides, so 54 x 34 with a border of 2 has a
  // content of 50 x 30.
  int Width, Height;
  // Left, top, right and bottom edge, relative to the item's own left-top corner. An untouched
  // frame is {0, 0, Width, Height}, and an edge dragged out to the left or top is negative.
  TRVResizeFrame Expected;
};

TEST(RVItemResizer, DraggingAHandleShapesTheFrame) {
  // Ratios are taken from the content. For 54 x 34 with border 2 that is 50 x 30: 50 more in width
  // gives 100, so the height becomes 60, and the border makes it 104 x 64. An item of 4 x 4 with
  // the same border has no content, so its width grows alone. Ctrl moves the opposite edge by the
  // same amount the other way: the left handle 10 to the right turns 0..100 into 10..90.
  const TDragCase cases[] = {
      {"a corner keeps the ratio", rvrhRightBottom, 100, 0, {}, 0, 100, 50, {0, 0, 200, 100}},
      {"a side handle moves one edge", rvrhRight, 50, 20, {}, 0, 100, 50, {0, 0, 150, 50}},
      {"Shift keeps the ratio of a side", rvrhRight, 100, 0, Qt::ShiftModifier, 0, 100, 50, {0, 0, 200, 100}},
      {"Ctrl mirrors the opposite edge", rvrhLeft, 10, 0, Qt::ControlModifier, 0, 100, 50, {10, 0, 90, 50}},
      {"Ctrl with a corner grows both ways", rvrhRightBottom, 20, 0, Qt::ControlModifier, 0, 100, 50,
       {-20, -10, 120, 60}},
      {"the top handle upwards", rvrhTop, 0, -25, {}, 0, 100, 50, {0, -25, 100, 50}},
      {"past the opposite edge stays 2 wide", rvrhLeft, 150, 0, {}, 0, 100, 50, {98, 0, 100, 50}},
      {"Ctrl past the centre stays 2 wide there", rvrhLeft, 80, 0, Qt::ControlModifier, 0, 100, 50, {49, 0, 51, 50}},
      {"Ctrl past the middle stays 2 high there", rvrhBottom, 0, -40, Qt::ControlModifier, 0, 100, 50,
       {0, 24, 100, 26}},
      {"the ratio counts without the border", rvrhRightBottom, 50, 0, {}, 2, 54, 34, {0, 0, 104, 64}},
      {"the left-top corner pulls the top along", rvrhLeftTop, -100, 0, {}, 0, 100, 50, {-100, -50, 100, 50}},
      {"no content: no ratio", rvrhRightBottom, 10, 0, {}, 2, 4, 4, {0, 0, 14, 4}},
  };
  // An edge can't cross the opposite one. The left edge dragged by 150 stops at 98, 2 short of the
  // right edge at 100; with Ctrl both edges close in on the centre and stop at 49 and 51.
  for (const TDragCase& c : cases) {
    TRVDrawLineInfo drawItem(20, 30, c.Width, c.Height, 0, false);
    TRVItemResizer resizer(&drawItem, nullptr, 0, c.Border, c.Border, false);
    int x = 0, y = 0;
    // The coordinates are relative to the item, so the press below adds the item's position (20,
    // 30).
    resizer.GetResizeHandleCoords(c.Handle, true, x, y);
    ASSERT_TRUE(resizer.MouseDown(20 + x, 30 + y)) << c.Name;
    EXPECT_EQ(resizer.DraggedResizeHandle(), c.Handle) << c.Name;
    // The press was exactly on the handle's point, so the frame changes by Dx and Dy without any
    // offset from where the handle was gripped.
    resizer.DragTo(c.Keys, 20 + x + c.Dx, 30 + y + c.Dy);
    EXPECT_EQ(resizer.DragRect(), c.Expected) << c.Name;
    // The release takes the size from the last DragTo; the point (0, 0) given here has no effect
    // on it.
    resizer.MouseUp(0, 0);
    EXPECT_EQ(resizer.Width(), c.Expected.Width()) << c.Name;
    EXPECT_EQ(resizer.Height(), c.Expected.Height()) << c.Name;
  }
}

TEST(RVItemResizer, WithoutCornerProportionsACornerMovesFreely) {
  // This switch is global and affects every resizer, so it is put back right after the drag.
  KeepProportionsOnCornerResize = false;
  TRVDrawLineInfo drawItem(0, 0, 100, 50, 0, false);
  TRVItemResizer resizer(&drawItem, nullptr, 0, 0, 0, false);
  ASSERT_TRUE(resizer.MouseDown(97, 47));
  // The pointer goes 100 to the right and not down. With the ratio kept, the height would double
  // to 100; here it stays 50.
  resizer.DragTo({}, 197, 47);
  KeepProportionsOnCornerResize = true;
  EXPECT_EQ(resizer.DragRect(), (TRVResizeFrame{0, 0, 200, 50}));
}

TEST(RVItemResizer, HandlesSitInsideUnlessTheItemIsSmallAndACancelledDragKeepsTheSize) {
  TRVDrawLineInfo big(0, 0, 100, 50, 0, false), small(0, 0, 11, 40, 0, false);
  TRVItemResizer inside(&big, nullptr, 0, 0, 0, false), outside(&small, nullptr, 0, 0, 0, false);
  int x = 0, y = 0;
  inside.GetResizeHandleCoords(rvrhRightBottom, true, x, y);
  // A handle placed inside has its centre 3 pixels in from the edges: 100 - 3 and 50 - 3.
  EXPECT_EQ(QPoint(x, y), QPoint(97, 47));
  // With false the point lies on the item's edge itself, without the 3 pixels the placement adds.
  inside.GetResizeHandleCoords(rvrhBottom, false, x, y);
  EXPECT_EQ(QPoint(x, y), QPoint(50, 50));
  outside.GetResizeHandleCoords(rvrhLeftTop, true, x, y);
  EXPECT_EQ(QPoint(x, y), QPoint(-3, -3)) << "narrower than 12: outside";
  inside.Position = rvhpOutside;
  inside.GetResizeHandleCoords(rvrhRight, true, x, y);
  // Outside, the right handle stands 3 pixels beyond the edge at 100, and halfway down the height
  // of 50.
  EXPECT_EQ(QPoint(x, y), QPoint(103, 25));

  const TRVResizeHandleIndex all[] = {rvrhLeftTop, rvrhRightTop, rvrhRightBottom, rvrhLeftBottom,
                                      rvrhTop,     rvrhRight,    rvrhBottom,      rvrhLeft};
  // Both rows follow the order of the handles above. For an item turned by a quarter the cursors
  // swap in pairs: -8 with -6 for the corners, and -7 with -9 for the sides.
  const int plain[] = {-8, -6, -8, -6, -7, -9, -7, -9}, turned[] = {-6, -8, -6, -8, -9, -7, -9, -7};
  TRVItemResizer rotated(&big, nullptr, 0, 0, 0, true);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(outside.GetResizeHandleCursor(all[i]), plain[i]) << i;
    EXPECT_EQ(rotated.GetResizeHandleCursor(all[i]), turned[i]) << i;
  }

  TRVItemResizer resizer(&big, nullptr, 0, 0, 0, false);
  EXPECT_FALSE(resizer.MouseDown(50, 25)) << "the middle is no handle";
  ASSERT_TRUE(resizer.MouseDown(97, 25));
  resizer.DragTo({}, 150, 25);
  // Cancelling ends the drag at once but leaves a mark until the button goes up, so that the
  // release that still follows is not taken for the end of a resize. MouseUp then clears the mark
  // and the width stays 100.
  resizer.CancelDrag();
  EXPECT_FALSE(resizer.Dragging());
  EXPECT_TRUE(resizer.DragCancelled());
  resizer.MouseUp(150, 25);
  EXPECT_EQ(resizer.Width(), 100);
  EXPECT_FALSE(resizer.DragCancelled());
}

// ---- the editor's side, by the mouse

// A picture that selects itself on a click.
class TClickSelectPicture : public TRVGraphicItemInfo {
 public:
  explicit TClickSelectPicture(TCustomRVData* rvData) : TRVGraphicItemInfo(rvData, Picture(30, 20), rvvaBaseline) {}
  // Only the answer about selecting by a click is changed; every other property is answered by the
  // base class.
  bool GetBoolValue(TRVItemBoolProperty prop) const override {
    return prop == rvbpClickSelect || TRVGraphicItemInfo::GetBoolValue(prop);
  }
};

// Reports whether the focus really arrived, since some platforms don't give it to a test window.
// The test that needs key presses skips itself in that case.
bool Focus(TEditor& ed) {
  ed.activateWindow();
  QApplication::setActiveWindow(&ed);
  ed.setFocus();
  return ed.hasFocus();
}

class RVEditorResize : public ::testing::Test {
 protected:
  void SetUp() override {
    ed.OnItemResize = [this](TCustomDaruZadeEdit* sender, TCustomRVData* rvData, int itemNo, int v1, int v2) {
      Resizes.push_back({sender, rvData, itemNo, v1, v2});
    };
  }
  // "ab", a picture, "cd" on one line.
  void Document(int width = 100, int height = 50, int spacing = 1) {
    data.AddNL("ab", 0, 0);
    data.AddPictureEx("p", Picture(width, height), -1, rvvaBaseline);
    // The spacing is part of the box the handles stand around, so it is set before Format: a
    // picture 100 wide with spacing 1 gets a box of 102.
    PictureItem()->Spacing = spacing;
    data.AddNL("cd", 0, -1);
    Focused = Focus(ed);
    ed.Format();
  }
  // Item 1 is the picture in every document built by Document(); the result is null if another
  // kind of item stands there.
  TRVGraphicItemInfo* PictureItem() { return dynamic_cast<TRVGraphicItemInfo*>(data.GetItem(1)); }
  // Needs a formatted document. The reference points into the current draw items, so read it again
  // after anything that lays out the document anew.
  const TRVDrawLineInfo& PictureBox() {
    int d = -1;
    data.Item2FirstDrawItem(1, d);
    return *(*data.DrawItems)[d];
  }
  QPoint Center() {
    const TRVDrawLineInfo& box = PictureBox();
    // Draw items are placed in document coordinates; taking off the scroll offsets gives the point
    // in the viewport.
    return QPoint(box.ObjectLeft() + box.ObjectWidth() / 2 - data.GetHOffs(),
                  box.ObjectTop() + box.ObjectHeight() / 2 - data.GetVOffs());
  }
  // A handle's point in the control, while the picture is selected.
  QPoint Handle(TRVResizeHandleIndex index) {
    const TRVDrawLineInfo& box = PictureBox();
    // A separate resizer is built around the same box, so the point can be worked out even when
    // the editor shows no handles, as the tests without handles need.
    TRVItemResizer probe(const_cast<TRVDrawLineInfo*>(&box), nullptr, 0, 0, 0, false);
    // The editor's own resizer decides whether handles stand inside or outside, so its placement
    // is copied when there is one.
    if (data.FResizer) probe.Position = data.FResizer->Position;
    int x = 0, y = 0;
    probe.GetResizeHandleCoords(index, true, x, y);
    return QPoint(box.ObjectLeft() + x - data.GetHOffs(), box.ObjectTop() + y - data.GetVOffs());
  }
  void Click(QPoint p) { QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, p); }
  // A move with the left button held and the keys given.
  void MoveHeld(QPoint p, Qt::KeyboardModifiers keys = {}) {
    // A move event has no button of its own, hence NoButton; the held left button goes into the
    // set of pressed buttons, which is what tells a drag from a hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(ed.viewport()->mapToGlobal(p)), Qt::NoButton,
                     Qt::LeftButton, keys);
    QCoreApplication::sendEvent(ed.viewport(), &move);
  }
  void Hover(QPoint p) {
    QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(ed.viewport()->mapToGlobal(p)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(ed.viewport(), &move);
  }
  void DragHandle(TRVResizeHandleIndex index, QPoint by, Qt::KeyboardModifiers keys = {}) {
    // Taken before the press, because the layout and the handles change with the resize. The drag
    // goes halfway first and then the full way, so the frame is updated more than once before the
    // release.
    const QPoint from = Handle(index);
    QTest::mousePress(ed.viewport(), Qt::LeftButton, keys, from);
    MoveHeld(from + by / 2, keys);
    MoveHeld(from + by, keys);
    QTest::mouseRelease(ed.viewport(), Qt::LeftButton, keys, from + by);
  }
  // The size stored in the item, without spacing. It is 0 x 0 until a resize sets it, and the
  // picture then shows in its own size.
  QSize StoredSize() { return QSize(PictureItem()->ImageWidth, PictureItem()->ImageHeight); }

  struct TResize {
    TCustomDaruZadeEdit* Sender;
    TCustomRVData* RVData;
    int ItemNo, Val1, Val2;
  };
  TEditor ed;
  // Bound to the editor's document, so ed must stay declared above it.
  TRVEditRVData& data = ed.Data();
  std::vector<TResize> Resizes;
  bool Focused = false;
};

TEST_F(RVEditorResize, AClickSelectsThePictureWholeWithItsHandles) {
  Document();
  Click(Center());
  int s = 0, so = 0, e = 0, eo = 0;
  data.GetSelectionBounds(s, so, e, eo, true);
  // An item that is not text has only two offsets, 0 before it and 1 after it, so 0 to 1 of item 1
  // is the picture and nothing else.
  EXPECT_EQ(std::make_tuple(s, so, e, eo), std::make_tuple(1, 0, 1, 1));
  ASSERT_TRUE(data.FResizer);
  EXPECT_EQ(data.FResizer->ItemNo(), 1);
  // 100 wide plus a spacing of 1 on each side.
  EXPECT_EQ(data.FResizer->Width(), 102) << "the picture with its spacing";
  EXPECT_EQ(data.FResizer->BorderWidth(), 1);

  // Clicking text drops the selection and the handles.
  Click(ed.PointOf(0, 2));
  EXPECT_FALSE(data.SelectionExists(false, false));
  EXPECT_FALSE(data.FResizer);
  // Selecting the picture and a character with it shows no handles either.
  ed.Select(0, 2, 2, 2);
  EXPECT_FALSE(data.FResizer);
  // Offset 3 is the end of "ab". The bounds are moved to the start of item 1, so the selection is
  // the picture alone and gets its handles.
  ed.Select(0, 3, 1, 1);
  EXPECT_TRUE(data.FResizer) << "a selection from the end of an item starts at the next one";
}

TEST_F(RVEditorResize, TheHandlesFollowThePictureWhenItsParagraphIsRestyled) {
  Document();
  // The text still has paragraph style 0, so this does not move anything until ApplyParaStyle
  // below.
  ed.Para(1)->Alignment = rvaCenter;
  Click(Center());
  ASSERT_TRUE(data.FResizer);
  // Copied as a number: the box itself is replaced when the paragraph is laid out again.
  const int leftBefore = PictureBox().Left;
  ed.ApplyParaStyle(1);
  ASSERT_NE(PictureBox().Left, leftBefore) << "the paragraph is centred";
  ASSERT_TRUE(data.FResizer) << "the picture stays selected";
  // The addresses are compared, because a resizer that still pointed to the draw item from before
  // the new layout would use a box that is gone.
  EXPECT_EQ(data.FResizer->DrawItem(), &PictureBox()) << "the handles stand around the picture where it is now";
}

TEST_F(RVEditorResize, WithoutImageResizeOnlyFloatingAndClickSelectingItemsAreSelectedByAClick) {
  ed.EditorOptions |= rvoNoImageResize;
  Document();
  Click(Center());
  EXPECT_FALSE(data.SelectionExists(false, false)) << "a plain picture is not selected";
  ed.Select(1, 0, 1, 1);
  EXPECT_FALSE(data.FResizer) << "no handles";
  // No handles are shown, but the place where one would stand is known, and a press there must not
  // bring up a frame.
  const QPoint corner = Handle(rvrhRightBottom);
  QTest::mousePress(ed.viewport(), Qt::LeftButton, {}, corner);
  EXPECT_FALSE(data.XorImageDrawn);
  QTest::mouseRelease(ed.viewport(), Qt::LeftButton, {}, corner);

  // This alignment makes the picture float beside the text, which moves it, so Center() is asked
  // again after Format.
  PictureItem()->VAlign = rvvaLeft;
  ed.Format();
  Click(Center());
  int s = 0, so = 0, e = 0, eo = 0;
  data.GetSelectionBounds(s, so, e, eo, true);
  EXPECT_EQ(std::make_tuple(s, so, e, eo), std::make_tuple(1, 0, 1, 1)) << "a floating picture is";
  EXPECT_FALSE(data.FResizer);

  auto clickSelect = std::make_unique<TClickSelectPicture>(&data);
  clickSelect->ParaNo = 0;
  data.AddItemR("q", std::move(clickSelect), false);
  ed.Format();
  int d = -1;
  // The new picture has index 3, after "ab", the first picture and "cd".
  data.Item2FirstDrawItem(3, d);
  const TRVDrawLineInfo& box = *(*data.DrawItems)[d];
  Click(QPoint(box.Left + box.Width / 2, box.Top + box.Height / 2));
  data.GetSelectionBounds(s, so, e, eo, true);
  EXPECT_EQ(std::make_tuple(s, so, e, eo), std::make_tuple(3, 0, 3, 1)) << "so is one that selects itself";
}

TEST_F(RVEditorResize, ACornerDragResizesInOneUndoStepAndReportsIt) {
  ed.StyleSheet->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
  Document();
  const QByteArray before = ed.SaveRVF();
  ed.Select(1, 0, 1, 1);
  ASSERT_TRUE(data.FResizer);
  const QPoint from = Handle(rvrhRightBottom);
  QTest::mousePress(ed.viewport(), Qt::LeftButton, {}, from);
  EXPECT_EQ(ed.ShownCursor(), crCross);
  EXPECT_EQ(ed.viewport()->cursor().shape(), Qt::CrossCursor);
  EXPECT_TRUE(data.XorImageDrawn) << "the frame shows at once";
  MoveHeld(from + QPoint(50, 0));
  MoveHeld(from + QPoint(100, 0));
  EXPECT_TRUE(data.XorImageDrawn);
  // Spacing 1 leaves a content of 100 x 50 in the box of 102 x 52. The move of 100 makes it 200
  // wide and, by the ratio, 100 high; with the spacing the frame is 202 x 102.
  EXPECT_EQ(data.FResizer->DragRect(), (TRVResizeFrame{0, 0, 202, 102}));
  const QImage mid = ed.viewport()->grab().toImage();
  mid.save(tavrino::test::OutputPath("editor_resize.png"));
  // The dotted frame inverts the white page along its right edge, beyond the picture.
  const TRVDrawLineInfo& box = PictureBox();
  // The frame's last column is 201 for a width of 202. Row 80 is below the old picture of 50, so
  // the pixels looked at there are white page except for the frame.
  const int frameRight = box.ObjectLeft() + 201 - data.GetHOffs(), midY = box.ObjectTop() + 80 - data.GetVOffs();
  int dark = 0;
  // Counts dark pixels in a piece of 8 rows. At least 2 means that a line is there, and fewer than
  // 8 that it has gaps.
  for (int y = midY - 4; y < midY + 4; ++y) dark += mid.pixelColor(frameRight, y).lightness() < 100;
  EXPECT_GE(dark, 2) << "dots of the frame";
  EXPECT_LT(dark, 8) << "dotted, not solid";
  // Moving only changes the frame: the event is not raised until the button goes up.
  EXPECT_EQ(Resizes.size(), 0u);
  QTest::mouseRelease(ed.viewport(), Qt::LeftButton, {}, from + QPoint(100, 0));

  EXPECT_FALSE(data.XorImageDrawn);
  EXPECT_EQ(StoredSize(), QSize(200, 100));
  EXPECT_EQ(PictureBox().Width, 202);
  const QByteArray after = ed.SaveRVF();
  ASSERT_EQ(Resizes.size(), 1u);
  EXPECT_EQ(Resizes[0].Sender, &ed);
  EXPECT_EQ(Resizes[0].RVData, &data);
  // For a picture both values come as -1, so a handler has to read the new size from the item.
  EXPECT_EQ(std::make_tuple(Resizes[0].ItemNo, Resizes[0].Val1, Resizes[0].Val2), std::make_tuple(1, -1, -1));
  // Two moves were made, but the whole drag has to be a single step to undo.
  EXPECT_EQ(data.UndoList->Count(), 1);
  EXPECT_EQ(ed.UndoAction(), rvutModifyItem);
  ASSERT_TRUE(data.FResizer) << "the handles follow the new size";
  EXPECT_EQ(data.FResizer->Width(), 202);
  ExpectUndoRedo(ed, before, after);
}

TEST_F(RVEditorResize, SideHandlesAndCtrl) {
  Document();
  ed.Select(1, 0, 1, 1);
  // The 30 pixels down are ignored: a side handle moves its own edge only.
  DragHandle(rvrhRight, QPoint(40, 30));
  EXPECT_EQ(StoredSize(), QSize(140, 50)) << "the right handle changes the width only";

  ed.Select(1, 0, 1, 1);
  // The left edge goes 10 in and so does the right one, so the width drops by 20, from 140 to 120.
  DragHandle(rvrhLeft, QPoint(10, 0), Qt::ControlModifier);
  EXPECT_EQ(StoredSize(), QSize(120, 50)) << "Ctrl moves the right edge 10 px in as well";
  EXPECT_EQ(data.UndoList->Count(), 2);
}

TEST_F(RVEditorResize, TheBorderIsTakenOffTheStoredSize) {
  Document(25, 15, 2);
  ed.Select(1, 0, 1, 1);
  ASSERT_TRUE(data.FResizer);
  // 25 wide plus a spacing of 2 on each side.
  EXPECT_EQ(data.FResizer->Width(), 29);
  // The content grows from 25 x 15 to 50 x 30 by the ratio, and the spacing is added to the box
  // only: 54 x 34.
  DragHandle(rvrhRightBottom, QPoint(25, 0));
  EXPECT_EQ(PictureBox().Width, 54);
  EXPECT_EQ(PictureBox().Height, 34);
  EXPECT_EQ(StoredSize(), QSize(50, 30));
}

TEST_F(RVEditorResize, AHandleIsHitThreePixelsOffNotFour) {
  Document();
  ed.Select(1, 0, 1, 1);
  const QPoint right = Handle(rvrhRight);
  // The distance counts for each axis apart, so 3 pixels off in both directions is still a hit,
  // while 4 in a single one is a miss.
  Hover(right + QPoint(3, -3));
  EXPECT_EQ(ed.ShownCursor(), -9);
  EXPECT_EQ(ed.viewport()->cursor().shape(), Qt::SizeHorCursor);
  Hover(right + QPoint(4, 0));
  EXPECT_NE(ed.ShownCursor(), -9);
  Hover(right + QPoint(0, 4));
  EXPECT_NE(ed.ShownCursor(), -9);
  Hover(Handle(rvrhLeftTop));
  EXPECT_EQ(ed.ShownCursor(), -8);
  EXPECT_EQ(ed.viewport()->cursor().shape(), Qt::SizeFDiagCursor);
  Hover(Handle(rvrhTop));
  EXPECT_EQ(ed.ShownCursor(), -7);
  EXPECT_EQ(ed.viewport()->cursor().shape(), Qt::SizeVerCursor);
  Hover(Handle(rvrhLeftBottom));
  EXPECT_EQ(ed.viewport()->cursor().shape(), Qt::SizeBDiagCursor);
  Hover(ed.PointOf(0, 2));
  EXPECT_EQ(ed.ShownCursor(), crIBeam);
}

TEST_F(RVEditorResize, ASmallPictureHasItsHandlesOutside) {
  Document(10, 10, 0);
  ed.Select(1, 0, 1, 1);
  ASSERT_TRUE(data.FResizer);
  const TRVDrawLineInfo& box = PictureBox();
  // At 10 pixels the picture is under the limit of 12, so its handles stand 3 pixels outside.
  // There is no spacing, so the box and the picture have the same corner.
  EXPECT_EQ(Handle(rvrhLeftTop), QPoint(box.Left - 3 - data.GetHOffs(), box.Top - 3 - data.GetVOffs()));
  Hover(Handle(rvrhLeftTop));
  EXPECT_EQ(ed.ShownCursor(), -8);
}

TEST_F(RVEditorResize, EscapeMidDragKeepsTheSize) {
  Document();
  if (!Focused) GTEST_SKIP() << "no focus on this platform";
  const QByteArray before = ed.SaveRVF();
  ed.Select(1, 0, 1, 1);
  const QPoint from = Handle(rvrhRightBottom);
  QTest::mousePress(ed.viewport(), Qt::LeftButton, {}, from);
  MoveHeld(from + QPoint(60, 20));
  ASSERT_TRUE(data.XorImageDrawn);
  // The button is still down, so Escape has to end the drag while the mouse goes on sending moves
  // and, later, a release.
  QTest::keyClick(&ed, Qt::Key_Escape);
  EXPECT_FALSE(data.XorImageDrawn);
  EXPECT_FALSE(data.FResizer->Dragging());
  EXPECT_EQ(ed.ShownCursor(), crIBeam);
  MoveHeld(from + QPoint(80, 20));
  EXPECT_FALSE(data.XorImageDrawn) << "moving on drags nothing";
  // The release after a cancelled drag must be swallowed: no new size, no undo step and no event.
  QTest::mouseRelease(ed.viewport(), Qt::LeftButton, {}, from + QPoint(80, 20));
  EXPECT_EQ(ed.SaveRVF(), before);
  EXPECT_TRUE(data.UndoList->Empty());
  EXPECT_TRUE(Resizes.empty());
  EXPECT_EQ(data.FResizer->Width(), 102);
  EXPECT_FALSE(data.CancelResize()) << "nothing left to cancel";
}

TEST_F(RVEditorResize, APressWithoutAMoveLeavesNoStepAndReadOnlyShowsNoHandles) {
  Document();
  ed.Select(1, 0, 1, 1);
  const QPoint corner = Handle(rvrhRightBottom);
  // A press and a release at the same point. The size does not change, so nothing is stored, not
  // even the size the picture already shows in.
  QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, corner);
  EXPECT_TRUE(data.UndoList->Empty());
  EXPECT_TRUE(Resizes.empty());
  EXPECT_EQ(StoredSize(), QSize(0, 0)) << "the picture keeps its own size";

  ed.SetReadOnly(true);
  ed.Select(1, 0, 1, 1);
  EXPECT_FALSE(data.FResizer);
}

// The handles stand only around a picture that is selected: a program that drops the selection takes them away,
// so no drag can start there and resize a picture nothing selects.
TEST_F(RVEditorResize, DroppingTheSelectionTakesTheHandlesAway) {
  const struct {
    const char* name;
    std::function<void(TEditor&)> deselect;
  } rows[] = {
      {"Deselect", [](TEditor& e) { e.Deselect(); }},
      {"an empty EM_SETSEL", [](TEditor& e) { e.EMSetSel(-1, 0); }},
  };
  Document();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ed.Select(1, 0, 1, 1);
    ASSERT_TRUE(data.FResizer);
    // Taken while the handles are there, since Handle() asks the editor's resizer for their
    // placement.
    const QPoint corner = Handle(rvrhRightBottom);
    row.deselect(ed);
    EXPECT_FALSE(data.SelectionExists(false, false));
    EXPECT_FALSE(data.FResizer);
    Hover(corner);
    EXPECT_NE(ed.ShownCursor(), -8) << "no sizing cursor over the corner";
    QTest::mousePress(ed.viewport(), Qt::LeftButton, {}, corner);
    EXPECT_FALSE(data.XorImageDrawn) << "no frame";
    MoveHeld(corner + QPoint(40, 20));
    QTest::mouseRelease(ed.viewport(), Qt::LeftButton, {}, corner + QPoint(40, 20));
    EXPECT_EQ(StoredSize(), QSize(0, 0)) << "the picture keeps its own size";
    EXPECT_TRUE(Resizes.empty());
  }
  // A program that selects the picture again as the selection goes gets its handles.
  bool reselect = true;
  // Selecting inside the handler raises the event again. The flag is cleared by the first call
  // before it selects, so the nested call returns at once and does not recurse.
  ed.OnSelect = [&](TCustomDaruZade*) {
    if (!std::exchange(reselect, false)) return;
    ed.Select(1, 0, 1, 1);
  };
  ed.Deselect();
  // The handler refers to a local flag, so it is removed before the test body ends.
  ed.OnSelect = nullptr;
  // The handles made by the nested Select must outlive the rest of Deselect, which is still
  // running when the handler returns.
  EXPECT_TRUE(data.FResizer);
}

// The handles of a selected picture go when the editor turns read-only, so no drag can start there to end in a
// refused resize, and come back when it may change again.
TEST_F(RVEditorResize, TurningReadOnlyTakesTheHandlesAwayAndBack) {
  Document();
  ed.Select(1, 0, 1, 1);
  ASSERT_TRUE(data.FResizer);
  const QPoint corner = Handle(rvrhRightBottom);
  ed.SetReadOnly(true);
  EXPECT_FALSE(data.FResizer);
  Hover(corner);
  EXPECT_NE(ed.ShownCursor(), -8) << "no sizing cursor over the corner";
  // The selection was kept all along, so the handles have to come back without a new Select.
  ed.SetReadOnly(false);
  ASSERT_TRUE(data.FResizer);
  EXPECT_EQ(data.FResizer->ItemNo(), 1);
  Hover(corner);
  EXPECT_EQ(ed.ShownCursor(), -8);
}

TEST_F(RVEditorResize, TheHandlesArePaintedAroundTheSelectedPicture) {
  ed.StyleSheet->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
  Document();
  const QImage plain = ed.viewport()->grab().toImage();
  ed.Select(1, 0, 1, 1);
  const QImage selected = ed.viewport()->grab().toImage();
  ed.EditorOptions |= rvoNoImageResize;
  // The picture is selected again after the option has changed, so that the handles are decided
  // anew.
  ed.Select(1, 0, 1, 1);
  const QImage noHandles = ed.viewport()->grab().toImage();
  // The right-bottom handle's square: black outside the inverted inner ring.
  const QPoint h = Handle(rvrhRightBottom);
  // A handle reaches 3 pixels from its centre to each side, so this is the corner of its black
  // outline. The pixel one step in is inverted, and its colour depends on what lies below, so it
  // is compared with the picture taken without handles.
  EXPECT_EQ(selected.pixel(h.x() - 3, h.y() - 3), qRgb(0, 0, 0));
  EXPECT_NE(selected.pixel(h.x() - 2, h.y() - 2), plain.pixel(h.x() - 2, h.y() - 2));
  EXPECT_NE(noHandles.pixel(h.x() - 3, h.y() - 3), qRgb(0, 0, 0)) << "rvoNoImageResize shows none";
}

TEST_F(RVEditorResize, AResizableControlIsResizedUndoably) {
  data.AddNL("a", 0, 0);
  auto* control = new QWidget;
  control->resize(60, 20);
  data.AddControlExTag("ctl", control, -1, rvvaBaseline, int32_t{0});
  data.GetItem(1)->SetExtraIntProperty(rvepResizable, 1);
  Focused = Focus(ed);
  ed.Format();
  ed.Select(1, 0, 1, 1);
  ASSERT_TRUE(data.FResizer);
  // The control's 60 pixels plus a spacing of 1 on each side, which it has without being told.
  EXPECT_EQ(data.FResizer->Width(), 62);
  const QPoint from = Handle(rvrhRight);
  QTest::mousePress(ed.viewport(), Qt::LeftButton, {}, from);
  MoveHeld(from + QPoint(30, 0));
  QTest::mouseRelease(ed.viewport(), Qt::LeftButton, {}, from + QPoint(30, 0));
  // The live widget is resized, not only the item's data: 60 + 30 wide, with the height left alone
  // by the side handle. Undo and redo below have to reach the widget in the same way.
  EXPECT_EQ(control->size(), QSize(90, 20));
  ASSERT_EQ(Resizes.size(), 1u);
  EXPECT_EQ(data.UndoList->Count(), 1);
  ed.Undo();
  EXPECT_EQ(control->size(), QSize(60, 20));
  ed.Redo();
  EXPECT_EQ(control->size(), QSize(90, 20));
}

}  // namespace
}  // namespace tavrino::rv::test
