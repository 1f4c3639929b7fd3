/*
 * Drives the whole screen control: zoom steps, mouse selection, dragging and sizing, snapping of
 * areas, and the composing of areas, rings and backgrounds into the back buffer and the window.
 * Time comes from a counter the tests advance by hand, so the delay before a drag is exact.
 * Changes mark parts of the screen, BackBuffer composes what is marked, and a Refresh composes the
 * whole again for comparison. The later tests let Qt paint the real window and compare the picture
 * behind it, pixel by pixel, with the back buffer.
 */
#include "ledscreen/screen/ledscreen.h"

#include <gtest/gtest.h>

#include <QBackingStore>
#include <QTest>
#include <climits>
#include <functional>

#include "ledscreen/screen/background.h"
#include "ledscreen/screen/border.h"
#include "ledscreenfixture.h"
#include "platform/base/clock.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

class LEDScreenTest : public LEDScreenFixture {
 protected:
  void SetUp() override {
    LEDScreenFixture::SetUp();
    // The clock reads FNow through this object, so it stands still until a test adds to the field.
    SetTickSource([this] { return FNow; });
  }
  void TearDown() override {
    // The tick source holds a pointer to this test object and must go before the object does, or a
    // later reading of the clock would use a dead fixture.
    SetTickSource({});
    LEDScreenFixture::TearDown();
  }

  // The pixel in the middle of a dot, as the mouse would point at it.
  QPoint DotPixel(int x, int y) const {
    const int n = FScreen->Size();
    // Dot x starts one pixel after its grid line at n * x. At size 3, dot 12 starts at pixel 37
    // and its middle is 38.
    return QPoint(n * x + 1 + n / 2, n * y + 1 + n / 2);
  }
  void Press(const QPoint& p) { QTest::mousePress(FScreen.get(), Qt::LeftButton, {}, p); }
  void Move(const QPoint& p) { QTest::mouseMove(FScreen.get(), p); }
  void Release(const QPoint& p) { QTest::mouseRelease(FScreen.get(), Qt::LeftButton, {}, p); }
  void Drag(const QPoint& from, const QPoint& to) {
    Press(from);
    // Moves shortly after a press are ignored, so the clock has to pass 100 before the move counts
    // as a drag.
    FNow += 150;
    Move(to);
    Release(to);
  }

  // The picture the control's window is painted into.
  QImage* WindowPicture() {
    // The cast gives null when the window is not painted into a QImage; the expectation then fails
    // the test, and callers still have to cope with the null.
    auto* picture = dynamic_cast<QImage*>(FScreen->backingStore()->paintDevice());
    EXPECT_NE(picture, nullptr);
    return picture;
  }
  // The control's place in its window's picture; null when the window has no picture.
  QImage ShownInWindow() {
    const QImage* window = WindowPicture();
    if (!window) return {};
    // The control may be a child at some offset in another window, so its corner is mapped before
    // the picture is cut out.
    const QPoint at = FScreen->mapTo(FScreen->window(), QPoint());
    // Both pictures need the same format, or pixels could differ in alpha where their colours
    // agree.
    return window->copy(QRect(at, FScreen->size())).convertToFormat(QImage::Format_RGB32);
  }
  // Once the repaints asked for are done: how many pixels of the control's place in its window differ
  // from the screen as composed whole.
  int PixelsNotAsComposed() {
    // One round is not enough, because a paint can itself ask for another.
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
    // A copy is kept because the back buffer is returned by reference and may be composed again
    // later.
    const QImage back = FScreen->BackBuffer().copy();
    const QImage shown = ShownInWindow();
    // Pictures of different size count as wholly different, which fails the caller's check without
    // reading pixels that are not there.
    if (shown.size() != back.size()) return back.width() * back.height();
    int count = 0;
    for (int y = 0; y < back.height(); ++y)
      for (int x = 0; x < back.width(); ++x) count += shown.pixel(x, y) != back.pixel(x, y);
    return count;
  }

  // A ring of two-dot stripes that steps clockwise.
  static void StepClockwise(TLEDElement* AArea) {
    // Three of the eight columns are lit, so a step of one dot moves visible edges; an evenly
    // filled pattern would look the same after stepping.
    AArea->LEDBorder().SetBorderMatrixBmp(PatternText(Columns(8, 2, 0, 3, clLime)));
    AArea->LEDBorder().SetBorderStyle(lbsUserCustom);
    AArea->LEDBorder().SetBorderDirect(lbdClockWise);
  }

  uint32_t FNow = 1000;
};

TEST_F(LEDScreenTest, ZoomStepsSetTheDotSizeAndTheControlSize) {
  // From step 0 on the dot size is 2 to the power of the step plus 1, while step -1 gives 1. The
  // control is one pixel larger than its dots for the closing grid line: 64 * 9 + 1 = 577 at step
  // 3.
  struct Row {
    int Step, Size, Width, Height;
  } rows[] = {{-1, 1, 65, 33}, {0, 2, 129, 65}, {1, 3, 193, 97}, {2, 5, 321, 161}, {3, 9, 577, 289}, {4, 17, 1089, 545}};
  MakeScreen(64, 32, 1);
  for (const Row& row : rows) {
    FScreen->SetStep(row.Step);
    EXPECT_EQ(FScreen->Size(), row.Size) << "step " << row.Step;
    EXPECT_EQ(FScreen->size(), QSize(row.Width, row.Height)) << "step " << row.Step;
    EXPECT_EQ(FScreen->BackBuffer().size(), QSize(row.Width, row.Height));
    EXPECT_EQ(FScreen->CapBmp().size(), QSize(row.Size, row.Size));
  }
}

// A zoom step read from a damaged screen file stays within the steps the screen has tiles for.
TEST_F(LEDScreenTest, ZoomStepsOutsideTheRangeTakeTheNearestStep) {
  MakeScreen(64, 32, 1);
  // Following the same rule, step 31 would give a dot size beyond an int, so the step has to be
  // limited before a size is made from it. INT_MIN covers the other end.
  struct Row {
    int Step, Expected, Size;
  } rows[] = {{31, 4, 17}, {5, 4, 17}, {-2, -1, 1}, {INT_MIN, -1, 1}};
  for (const Row& row : rows) {
    FScreen->SetStep(row.Step);
    EXPECT_EQ(FScreen->Step(), row.Expected) << "step " << row.Step;
    EXPECT_EQ(FScreen->Size(), row.Size) << "step " << row.Step;
    EXPECT_EQ(FScreen->size(), QSize(64 * row.Size + 1, 32 * row.Size + 1)) << "step " << row.Step;
  }
}

TEST_F(LEDScreenTest, DotTilesDrawTheUnlitGrid) {
  EXPECT_EQ(DotTile(-1).size(), QSize(1, 1));
  EXPECT_EQ(DotTile(-1).pixel(0, 0) & 0xFFFFFF, 0u);
  const QImage tile = DotTile(2);
  // The tile's first row and column are the black grid line and the remaining 4x4 pixels are the
  // unlit dot. At size 1 there is no room for a dot beside the line, so that tile is plain black.
  ASSERT_EQ(tile.size(), QSize(5, 5));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(tile.pixel(i, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(tile.pixel(0, i) & 0xFFFFFF, 0u);
  }
  EXPECT_EQ(tile.pixel(1, 1) & 0xFFFFFF, 0x333333u);
  EXPECT_EQ(tile.pixel(4, 4) & 0xFFFFFF, 0x333333u);

  MakeScreen(8, 4, 2);
  // 8x4 dots at size 5 make 41x21 pixels. Column 40 and row 20 belong to no tile, and the pixel at
  // (39, 19) is the last one of the last dot.
  const QImage& back = FScreen->BackBuffer();
  EXPECT_EQ(back.pixel(40, 3) & 0xFFFFFF, 0u) << "the extra pixel closes the grid on the right";
  EXPECT_EQ(back.pixel(3, 20) & 0xFFFFFF, 0u) << "and at the bottom";
  EXPECT_EQ(back.pixel(39, 19) & 0xFFFFFF, 0x333333u) << "last dot";
}

TEST_F(LEDScreenTest, MousePositionsSnapToTheDotGrid) {
  // Grid lines lie at size * grid * k + 1 and the nearest one is taken. At size 9 that is 1, 10
  // and 19, so 14 goes back to 10 and 15 on to 19. At size 3 with grid 4 the lines are 12 apart:
  // 30 goes to 25 and 32 to 37.
  struct Row {
    int Pixel, Size, Dot, Expected;
  } rows[] = {{10, 3, 1, 10}, {11, 3, 1, 10}, {12, 3, 1, 13}, {2, 3, 1, 1}, {0, 3, 1, 1},
              {14, 9, 1, 10}, {15, 9, 1, 19}, {30, 3, 4, 25}, {32, 3, 4, 37}};
  for (const Row& row : rows) {
    SetScreenDotSpace(row.Dot, 1);
    EXPECT_EQ(SnapToDotGrid(row.Pixel, row.Size), row.Expected)
        << row.Pixel << " at size " << row.Size << ", grid " << row.Dot;
  }
}

TEST_F(LEDScreenTest, RendersTwoAreasWithBorderAndBackground) {
  for (int step : {0, 3}) {
    SCOPED_TRACE(step);
    MakeScreen(64, 32, step);
    FScreen->SetScreenType(3);
    QImage ring = Filled(8, 1, clBlack);
    for (int x = 0; x < 4; ++x) ring.setPixel(x, 0, ToQRgb(clYellow));
    FScreen->LEDBorder().SetBorderMatrixBmp(PatternText(ring));
    FScreen->LEDBorder().SetBorderStyle(lbsUserCustom);

    // The ring is two dots thick, leaving a client of 32x16 at (4, 4), which is exactly the size
    // of the content set below.
    TLEDElement* text = AddArea(2, 2, 36, 20);
    // Just the pattern's first row has lit dots. Finding them on row 20 and none on row 21 shows
    // which way round the ring lays its pattern on the bottom side.
    QImage pattern = Filled(8, 2, clBlack);
    for (int x = 0; x < 8; x += 2) pattern.setPixel(x, 0, ToQRgb(clLime));
    text->LEDBorder().SetBorderMatrixBmp(PatternText(pattern));
    text->LEDBorder().SetBorderStyle(lbsUserCustom);
    QImage content = Filled(32, 16, clBlack);
    for (int y = 2; y < 14; ++y)
      for (int x = 2; x < 30; ++x)
        if ((x / 4 + y / 4) % 2 == 0) content.setPixel(x, y, ToQRgb(clWhite));
    text->SetSourceGraphic(content);

    TLEDElement* picture = AddArea(40, 4, 22, 26);
    QImage photo(44, 52, QImage::Format_RGB32);
    for (int y = 0; y < 52; ++y)
      for (int x = 0; x < 44; ++x) photo.setPixel(x, y, qRgb(x * 5, y * 4, 100));
    picture->BackGround().SetPicture(photo);
    picture->BackGround().SetQValue(120);
    picture->BackGround().RefreshBitmap();
    // The line stands in column 11, rows 4 to 14, so with the area at (40, 4) it appears on screen
    // column 51, rows 8 to 18.
    QImage arrow = Filled(22, 26, clBlack);
    for (int i = 0; i < 11; ++i) arrow.setPixel(11, 4 + i, ToQRgb(clBlue));
    picture->SetSourceGraphic(arrow);
    FScreen->SetActiveElement(text);

    const QImage& back = FScreen->BackBuffer();
    // Saved while still in design mode with the text area selected; the dots are checked
    // afterwards in preview.
    ASSERT_TRUE(back.save(OutputPath(QStringLiteral("ledscreen_step%1.png").arg(step))));
    FScreen->SetIsPreview(true);  // no outlines and handles over the dots
    auto count = [&](int x0, int x1, int y, TColor c) {
      int n = 0;
      for (int x = x0; x < x1; ++x) n += DotAt(x, y) == c;
      return n;
    };
    // Away from the corners, where the sides overlap.
    EXPECT_EQ(count(2, 62, 0, clYellow), 30) << "screen ring, half of every pattern lit";
    EXPECT_EQ(count(2, 62, 31, clYellow), 30);
    EXPECT_EQ(count(4, 36, 20, clLime), 16) << "area ring, the pattern's first row inside";
    EXPECT_EQ(count(4, 36, 21, clLime), 0);
    // Dot (6, 6) is content dot (2, 2), which lies in the first, white field of the checkerboard.
    EXPECT_EQ(DotAt(6, 6), TColor(clWhite)) << "content in the client area";
    EXPECT_EQ(DotAt(51, 10), TColor(clBlue)) << "content over the background";
    EXPECT_EQ(DotAt(61, 29), TColor(clRed)) << "bright corner of the background";
    EXPECT_FALSE(Lit(40, 4)) << "dark corner of the background";
  }
}

TEST_F(LEDScreenTest, PressSelectsTheAreaAndMovesItFirstInTheList) {
  MakeScreen(64, 32);
  FScreen->show();
  TLEDElement* a = AddArea(0, 0, 20, 10);
  TLEDElement* b = AddArea(30, 10, 20, 10);
  std::vector<TLEDElement*> activated;
  int clicks = 0;
  FScreen->OnElementActive = [&](TLEDScreen*, TLEDElement* e) { activated.push_back(e); };
  FScreen->OnClick = [&](TLEDScreen*) { ++clicks; };
  // Dot (35, 15) lies in b alone, so the press has to select b and bring it ahead of a, which was
  // added earlier.
  Press(DotPixel(35, 15));
  EXPECT_EQ(FScreen->ActiveElement(), b);
  EXPECT_EQ(FScreen->Element(0), b);
  EXPECT_EQ(FScreen->Element(1), a);
  EXPECT_EQ(activated, std::vector<TLEDElement*>{b});
  FNow += 10;
  Release(DotPixel(35, 15));
  Press(DotPixel(60, 2));
  Release(DotPixel(60, 2));
  // The one click comes from the second press, at (60, 2) outside both areas. The press on b does
  // not count as a click on the screen, and pressing beside the areas leaves b selected.
  EXPECT_EQ(clicks, 1) << "a press on no area";
  EXPECT_EQ(FScreen->ActiveElement(), b);
}

TEST_F(LEDScreenTest, ActiveAreaWinsOverAnAreaBelowIt) {
  MakeScreen(64, 32);
  FScreen->show();
  TLEDElement* under = AddArea(0, 0, 30, 20);
  TLEDElement* over = AddArea(10, 5, 30, 20);
  // Selecting an area from code leaves the list order alone, so the earlier added area is still
  // first for the press that follows; it is the press that reorders.
  FScreen->SetActiveElement(over);
  Press(DotPixel(12, 10));  // inside both; the first in the list is taken
  EXPECT_EQ(FScreen->ActiveElement(), under);
  Release(DotPixel(12, 10));
  Press(DotPixel(12, 10));
  EXPECT_EQ(FScreen->ActiveElement(), under) << "the active area is first now";
  Release(DotPixel(12, 10));
}

TEST_F(LEDScreenTest, DraggingMovesTheAreaDotByDotAfterTheFirstMoment) {
  MakeScreen(64, 32);
  FScreen->show();
  TLEDElement* e = AddArea(10, 10, 12, 8);
  int moves = 0;
  FScreen->OnElementMoveSize = [&](TLEDScreen*, TLEDElement*) { ++moves; };
  Press(DotPixel(12, 12));
  FNow += 50;
  Move(DotPixel(17, 14));
  EXPECT_EQ(e->BoundsRect(), QRect(10, 10, 12, 8)) << "moves within 100 ms are ignored";
  EXPECT_EQ(moves, 0);
  // That makes exactly 100 since the press, which is already enough: the same move that was
  // ignored at 50 now counts.
  FNow += 50;
  Move(DotPixel(17, 14));
  // The pointer went from (12, 12) to (17, 14), so the area moves by 5 and 2 from (10, 10). Its
  // distance to the pointer is kept, and the pointer need not be at its corner.
  EXPECT_EQ(e->BoundsRect(), QRect(15, 12, 12, 8));
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(FScreen->cursor().shape(), Qt::SizeAllCursor);
  Move(DotPixel(60, 14));
  // The pointer's 48 dots would put the left side at 58; 64 - 12 = 52 is the furthest at which the
  // width still fits.
  EXPECT_EQ(e->BoundsRect(), QRect(52, 12, 12, 8)) << "kept inside the screen";
  Release(DotPixel(60, 14));
  EXPECT_FALSE(FScreen->IsPushed());
}

TEST_F(LEDScreenTest, HandlesSizeTheArea) {
  MakeScreen(64, 32);
  FScreen->show();
  TLEDElement* e = AddArea(10, 10, 12, 8);
  FScreen->SetActiveElement(e);
  // The area covers dots 10 to 21 by 10 to 17, so its far edges are at 22 and 18 and their middles
  // at 16 and 14, each times 3 plus 1 in pixels. Dragging 9 by 6 pixels is 3 by 2 dots: a corner
  // takes both, a side middle just the one across its side, and on the left or top the opposite
  // edge stays in place.
  struct Row {
    const char* Name;
    QPoint Handle;  // in pixels: corners and side middles of the area's rectangle
    Qt::CursorShape Cursor;
    int Direction;
    QRect After;  // after dragging 3 dots right and 2 down
  } rows[] = {
      {"bottom right", QPoint(3 * 22 + 1, 3 * 18 + 1), Qt::SizeFDiagCursor, 4, QRect(10, 10, 15, 10)},
      {"top left", QPoint(3 * 10 + 1, 3 * 10 + 1), Qt::SizeFDiagCursor, 1, QRect(13, 12, 9, 6)},
      {"top right", QPoint(3 * 22 + 1, 3 * 10 + 1), Qt::SizeBDiagCursor, 3, QRect(10, 12, 15, 6)},
      {"right middle", QPoint(3 * 22 + 1, 3 * 14 + 1), Qt::SizeHorCursor, 8, QRect(10, 10, 15, 8)},
      {"bottom middle", QPoint(3 * 16 + 1, 3 * 18 + 1), Qt::SizeVerCursor, 6, QRect(10, 10, 12, 10)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // The drag of the row before has changed the rectangle, so it is put back to where the handle
    // positions were worked out.
    e->SetLeft(10);
    e->SetTop(10);
    e->SetWidth(12);
    e->SetHeight(8);
    // The pointer passes over the handle with no button down first, because the cursor has to show
    // the direction before the press.
    Move(row.Handle);
    EXPECT_EQ(FScreen->cursor().shape(), row.Cursor);
    Press(row.Handle);
    EXPECT_EQ(FScreen->PushDirection(), row.Direction);
    FNow += 150;
    Move(row.Handle + QPoint(9, 6));
    EXPECT_EQ(e->BoundsRect(), row.After);
    FScreen->SetIsPreview(true);  // no snapping on this release
    Release(row.Handle + QPoint(9, 6));
    // Back to design mode, so that the next row finds the handles as this one did.
    FScreen->SetIsPreview(false);
  }
}

TEST_F(LEDScreenTest, ReleaseSnapsToTheEdgesAndToNeighbours) {
  SetScreenDotSpace(1, 3);
  MakeScreen(64, 32);
  FScreen->show();
  EXPECT_EQ(FScreen->AutoAdsorbSpace(), 3);
  TLEDElement* neighbour = AddArea(0, 0, 20, 10);
  TLEDElement* e = AddArea(30, 14, 10, 8);
  // Top 2 dots below the client top, nothing above or below it.
  Drag(DotPixel(32, 16), DotPixel(32, 4));
  // Twelve dots up from 14 leaves the top at 2, which is within the snapping distance of 3 from
  // the edge.
  EXPECT_EQ(e->Top(), 0);
  // Dropped 2 dots right of the neighbour's right edge.
  Drag(DotPixel(32, 3), DotPixel(24, 3));
  // Eight dots left of 30 is 22, two away from the neighbour's edge at 20, so the areas end up
  // touching without overlapping.
  EXPECT_EQ(e->Left(), 20);
  EXPECT_EQ(neighbour->BoundsRect(), QRect(0, 0, 20, 10));
}

TEST_F(LEDScreenTest, SnappingOfOneArea) {
  SetScreenDotSpace(1, 3);
  // Edges within 3 dots of the screen's or a neighbour's edge are brought together, and either end
  // of the area can be the one that snaps: 52 + 10 = 62 is 2 short of 64, so the left becomes 54,
  // and 9 + 10 = 19 is 1 short of the neighbour's top at 20, so the top becomes 10. An area higher
  // than the screen is also cut to its 32 rows.
  struct Row {
    const char* Name;
    QRect Neighbour;  // empty: none
    QRect Before, After;
  } rows[] = {
      {"alone near the top left", QRect(), QRect(2, 2, 10, 10), QRect(0, 0, 10, 10)},
      {"alone near the bottom right", QRect(), QRect(52, 20, 10, 10), QRect(54, 22, 10, 10)},
      {"alone in the middle", QRect(), QRect(20, 10, 10, 10), QRect(20, 10, 10, 10)},
      {"alone, higher than the screen", QRect(), QRect(20, 0, 10, 40), QRect(20, 0, 10, 32)},
      {"alone near the bottom", QRect(), QRect(30, 20, 10, 10), QRect(30, 22, 10, 10)},
      {"under a neighbour", QRect(20, 0, 20, 10), QRect(22, 12, 10, 8), QRect(22, 10, 10, 8)},
      {"right of a neighbour", QRect(0, 5, 10, 10), QRect(12, 6, 10, 10), QRect(10, 6, 10, 10)},
      {"left of a neighbour", QRect(30, 5, 10, 10), QRect(18, 6, 10, 10), QRect(20, 6, 10, 10)},
      {"tops aligned with a neighbour", QRect(0, 5, 20, 10), QRect(10, 6, 10, 10), QRect(10, 5, 10, 10)},
      {"on top of a neighbour", QRect(30, 20, 10, 10), QRect(31, 9, 10, 10), QRect(31, 10, 10, 10)},
      {"neighbour too far", QRect(0, 0, 10, 10), QRect(30, 15, 10, 10), QRect(30, 15, 10, 10)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    MakeScreen(64, 32);
    if (!row.Neighbour.isEmpty())
      AddArea(row.Neighbour.x(), row.Neighbour.y(), row.Neighbour.width(), row.Neighbour.height());
    TLEDElement* e = AddArea(row.Before.x(), row.Before.y(), row.Before.width(), row.Before.height());
    int fired = 0;
    FScreen->OnElementMoveSize = [&](TLEDScreen*, TLEDElement* x) { fired += x == e; };
    FScreen->DoAutoAdsorb(e);
    EXPECT_EQ(e->BoundsRect(), row.After);
    // The event comes exactly once, even for the rows where the rectangle stays as it was.
    EXPECT_EQ(fired, 1);
  }
}

TEST_F(LEDScreenTest, CheckPositionKeepsAreasInsideTheClientArea) {
  MakeScreen(64, 32);
  SetScreenDotSpace(2, 1);
  // With a grid of 2 dots a height of 0 grows to one grid step, 2. An area that fits is moved in
  // at its own size, 64 - 10 = 54, and just the one higher than the screen is cut, after its top
  // has gone to 0.
  struct Row {
    const char* Name;
    QRect Before, After;
  } rows[] = {
      {"height 0 without border", QRect(4, 4, 10, 0), QRect(4, 4, 10, 2)},
      {"beyond the right edge", QRect(60, 4, 10, 10), QRect(54, 4, 10, 10)},
      {"above and left of the screen", QRect(-3, -2, 10, 10), QRect(0, 0, 10, 10)},
      {"higher than the screen", QRect(4, 5, 10, 40), QRect(4, 0, 10, 32)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    FScreen->Clear();
    TLEDElement* e = AddArea(row.Before.x(), row.Before.y(), row.Before.width(), row.Before.height());
    FScreen->CheckPosition(e);
    EXPECT_EQ(e->BoundsRect(), row.After);
  }
}

TEST_F(LEDScreenTest, SmallerScreenPullsItsAreasBackIn) {
  MakeScreen(64, 32);
  TLEDElement* wide = AddArea(10, 0, 60, 10);
  TLEDElement* low = AddArea(0, 20, 10, 12);
  // Setting the new size does not have to move the areas; AdaptControlItems is the call whose
  // result is checked.
  FScreen->SetOriginalWidth(48);
  FScreen->SetOriginalHeight(24);
  FScreen->AdaptControlItems();
  // 60 columns cannot fit in 48, so this area starts at 0 and is cut. The other fits in 24 rows
  // and is moved up to 24 - 12 = 12 with its height kept, where AdaptSize would have cut it.
  EXPECT_EQ(wide->BoundsRect(), QRect(0, 0, 48, 10));
  EXPECT_EQ(low->BoundsRect(), QRect(0, 12, 10, 12));
}

TEST_F(LEDScreenTest, ZoomRebuildsBordersAndDotsAtTheNewSize) {
  MakeScreen(32, 16, 1);
  // Columns 4 to 15 and rows 4 to 11 with a ring one dot thick leave a client of 10x6, the size of
  // the content. The dots checked below are the outer corners of ring and content, and (16, 11) is
  // the first dot past them.
  TLEDElement* e = AddArea(4, 4, 12, 8);
  e->LEDBorder().SetBorderMatrixBmp(PatternText(Filled(8, 1, clRed)));
  e->LEDBorder().SetBorderStyle(lbsUserCustom);
  e->SetSourceGraphic(Filled(10, 6, clLime));
  // Preview keeps the selection's outline and handles off the dots that are read.
  FScreen->SetIsPreview(true);
  for (int step : {3, -1, 0}) {
    SCOPED_TRACE(step);
    FScreen->SetStep(step);
    EXPECT_EQ(e->MartrixBitmap().width(), 10 * FScreen->Size());
    EXPECT_EQ(DotAt(4, 4), TColor(clRed));
    EXPECT_EQ(DotAt(15, 11), TColor(clRed));
    EXPECT_EQ(DotAt(5, 5), TColor(clLime));
    EXPECT_EQ(DotAt(14, 10), TColor(clLime));
    EXPECT_FALSE(Lit(16, 11));
  }
}

// An area kind that makes its content again whenever asked to, as the picture and text areas do.
class RemakingArea : public TLEDElement {
 public:
  // A call hands over the complete three-page graphic again, so the page on show has to survive
  // new content as well as new dots.
  void RefreshBitmap() override { SetSourceGraphic(Content); }
  QImage Content;
};

// A zoom keeps the page each area shows, in design and in preview, whether or not a patterned ring is
// drawn at the new dot size around the screen or an area.
TEST_F(LEDScreenTest, ZoomKeepsTheSelectedAreasPageWithBordersAsWithout) {
  // The screen and its areas use the same border type, so one helper can ring either.
  const auto ringed = [](TLEDBorder& ABorder) {
    ABorder.SetBorderMatrixBmp(PatternText(Filled(8, 1, clRed)));
    ABorder.SetBorderStyle(lbsUserCustom);
  };
  const struct {
    const char* Name;
    bool ScreenRing, AreaRing, Preview;
  } rows[] = {{"no ring", false, false, false},     {"screen ring", true, false, false},
              {"area ring", false, true, false},    {"screen ring in preview", true, false, true},
              {"area ring in preview", false, true, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    MakeScreen(64, 32, 1);
    if (row.ScreenRing) ringed(FScreen->LEDBorder());
    // The ring goes on a second area, so a zoom that rebuilds it must not disturb the page of the
    // area under test.
    TLEDElement* other = AddArea(40, 2, 12, 12);
    if (row.AreaRing) ringed(other->LEDBorder());
    auto* e = AddArea<RemakingArea>(2, 2, 10, 10);
    e->Content = Filled(3 * 10, 10, clBlack);
    for (int p = 0; p < 3; ++p) e->Content.setPixel(10 * p + 3 + p, 3, ToQRgb(clLime));  // page p lit at column 3 + p
    e->RefreshBitmap();
    // Style 1 is used so that the ticks in preview bring in one page after another.
    e->SetAnimateStyle(1);
    FScreen->SetActiveElement(e);
    if (row.Preview) {
      // With no stay time a few ticks are enough to leave page 0.
      e->SetStaySeconds(0);
      FScreen->SetIsPreview(true);
      for (int t = 0; t < 3; ++t) {  // page 0 shown, stays; page 1 comes in, shown
        FNow += 5;
        e->DoAnimateTimer();
      }
      ASSERT_EQ(e->ActivePageIndex(), 1);
    } else {
      e->SetActivePageIndex(2);
    }
    const int page = e->ActivePageIndex();
    // The lit column differs by page, 3, 4 or 5 from the client's left, so the dot proves which
    // page is drawn while the index proves which one is recorded.
    const int x = e->ClientLeft() + 3 + page, y = e->ClientTop() + 3;
    ASSERT_EQ(DotAt(x, y), TColor(clLime));
    FScreen->SetStep(3);
    EXPECT_EQ(e->ActivePageIndex(), page);
    EXPECT_EQ(DotAt(x, y), TColor(clLime));
    if (row.Preview) {
      // The page turns on from where it was: the next one, not the first again.
      for (int t = 0; t < 2; ++t) {
        FNow += 5;
        e->DoAnimateTimer();
      }
      EXPECT_EQ(e->ActivePageIndex(), page + 1);
    }
  }
}

TEST_F(LEDScreenTest, RepaintingOneAreaRedrawsOnlyItsPixelsAndMatchesAFullRepaint) {
  MakeScreen(64, 32, 1);
  FScreen->LEDBorder().SetBorderMatrixBmp(PatternText(Filled(8, 1, clYellow)));
  FScreen->LEDBorder().SetBorderStyle(lbsUserCustom);
  TLEDElement* a = AddArea(2, 2, 30, 20);
  // The two areas share columns 20 to 31 and rows 10 to 21. Repainting either must compose the
  // other there too, or the overlap would come out differently from a full repaint.
  TLEDElement* b = AddArea(20, 10, 30, 16);  // overlaps a
  TLEDElement* c = AddArea(52, 2, 10, 28);
  a->LEDBorder().SetBorderMatrixBmp(PatternText(Columns(8, 2, 0, 3, clLime)));
  a->LEDBorder().SetBorderStyle(lbsUserCustom);
  b->BackGround().SetPicture(Filled(30, 16, clWhite));
  b->SetSourceGraphic(Columns(30, 16, 0, 10, clBlue));
  c->SetSourceGraphic(Columns(10, 28, 3, 5, clWhite));
  FScreen->SetActiveElement(a);
  // Composes everything once, so that the first step is measured on its own marks alone.
  FScreen->BackBuffer();

  // The steps build on each other: each starts from the screen the one before left, and preview
  // stays on from the border step.
  struct Step {
    const char* Name;
    std::function<void()> Change;
  } steps[] = {
      {"new content", [&] { a->SetSourceGraphic(Columns(26, 16, 5, 20, clRed)); }},
      {"background",
       [&] {
         b->BackGround().SetPicture(Columns(30, 16, 0, 15, clWhite));
         b->BackGround().RefreshBitmap();
       }},
      {"moved without a repaint", [&] { c->SetLeft(40); }},
      {"grown", [&] { b->SetWidth(34); }},
      {"selection changed", [&] { FScreen->SetActiveElement(c); }},
      {"border in preview",
       [&] {
         // Entering preview and setting the direction mark parts of their own. Composing them here
         // leaves just the ring's step for the comparison.
         FScreen->SetIsPreview(true);
         a->LEDBorder().SetBorderDirect(lbdClockWise);
         FScreen->BackBuffer();
         a->LEDBorder().DoTimer();
       }},
      {"page turned", [&] { c->DoAnimateTimer(); }},
      {"rings of areas far apart step together",
       [&] {
         a->LEDBorder().DoTimer();
         c->LEDBorder().DoTimer();
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Change();
    // A copy is needed because Refresh lets the same buffer be composed again, and a reference
    // would compare the full picture with itself.
    const QImage partial = FScreen->BackBuffer().copy();
    EXPECT_LT(FScreen->LastComposeRect().width(), FScreen->width()) << "only part of the screen";
    FScreen->Refresh();
    const QImage& full = FScreen->BackBuffer();
    // All differing pixels are counted but just the first position is kept, as a hint where to
    // look.
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < full.height(); ++y)
      for (int x = 0; x < full.width(); ++x)
        if (full.pixel(x, y) != partial.pixel(x, y) && differing++ == 0) first = QPoint(x, y);
    EXPECT_EQ(differing, 0) << "differs from a full repaint first at " << first.x() << ", " << first.y();
    EXPECT_EQ(FScreen->LastComposeRect(), FScreen->rect());
  }
}

TEST_F(LEDScreenTest, LockHoldsTheLastPictureAndDeletingAreasClearsTheSelection) {
  MakeScreen(32, 16, 0);
  TLEDElement* e = AddArea(0, 0, 8, 8);
  e->SetSourceGraphic(Filled(8, 8, clRed));
  EXPECT_TRUE(Lit(2, 2));
  // While locked, content still changes but the back buffer keeps its old picture, so dot (2, 2)
  // stays lit although the area is black by then.
  FScreen->Lock();
  e->SetSourceGraphic(Filled(8, 8, clBlack));
  EXPECT_TRUE(Lit(2, 2)) << "nothing is composed while locked";
  FScreen->UnLock();
  // The Refresh makes the result independent of whether unlocking alone would bring the held
  // change in.
  FScreen->Refresh();
  EXPECT_FALSE(Lit(2, 2));
  FScreen->SetActiveElement(e);
  // The area is selected when it is deleted, the case in which the selection could go on pointing
  // to an area that has left the list.
  FScreen->DeleteElement(e);
  EXPECT_EQ(FScreen->ActiveElement(), nullptr);
  EXPECT_EQ(FScreen->ElementCount(), 0);
}

}  // namespace

// The window is composed straight into its own picture, in bands, and a grab through a small picture:
// both show what the back buffer holds, after the first showing and after parts were repainted.
TEST_F(LEDScreenTest, TheWindowAndItsGrabShowTheComposedScreen) {
  for (int step : {1, 3}) {
    SCOPED_TRACE(step);
    MakeScreen(48, 40, step);
    FScreen->LEDBorder().SetBorderMatrixBmp(PatternText(Columns(8, 1, 0, 3, clYellow)));
    FScreen->LEDBorder().SetBorderStyle(lbsUserCustom);
    TLEDElement* a = AddArea(2, 2, 26, 36);
    TLEDElement* b = AddArea(30, 4, 16, 20);
    // The ring takes two dots from every side of 26x36, which leaves the 22x32 client the content
    // is made for.
    StepClockwise(a);
    a->SetSourceGraphic(Columns(22, 32, 2, 9, clRed));
    b->BackGround().SetPicture(Columns(16, 20, 0, 11, clWhite));
    b->BackGround().RefreshBitmap();
    b->SetSourceGraphic(Columns(16, 20, 5, 7, clBlue));
    FScreen->SetActiveElement(b);
    FScreen->show();
    QCoreApplication::processEvents();

    auto expectShown = [&](const char* AWhen) {
      SCOPED_TRACE(AWhen);
      // A paint that finds an area moved asks for another.
      for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
      // The back buffer is read after the pending paints, so both ways of composing start from the
      // same state.
      const QImage back = FScreen->BackBuffer().copy();
      const QImage shown = ShownInWindow();
      const QImage grabbed = FScreen->grab().toImage().convertToFormat(QImage::Format_RGB32);
      for (const auto& [name, picture] : {std::pair("window", &shown), std::pair("grab", &grabbed)}) {
        // Inside a lambda a failed ASSERT leaves just the lambda, so the test still goes on to its
        // next change.
        ASSERT_EQ(picture->size(), back.size()) << name;
        int differing = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < back.height(); ++y)
          for (int x = 0; x < back.width(); ++x)
            if (picture->pixel(x, y) != back.pixel(x, y) && differing++ == 0) first = QPoint(x, y);
        EXPECT_EQ(differing, 0) << name << " differs first at " << first.x() << ", " << first.y();
      }
    };
    expectShown("shown");
    a->SetSourceGraphic(Columns(22, 32, 10, 20, clRed));
    // Moving an area leaves a strip it no longer covers, and the window must show that strip
    // redrawn as well.
    b->SetLeft(31);
    expectShown("design changes");
    FScreen->SetIsPreview(true);
    expectShown("preview");
    a->LEDBorder().DoTimer();
    a->LEDBorder().DoTimer();
    expectShown("ring stepped");
    // An effect that wrote into an area's dot picture: a column over every row keeps a dot's pixel
    // rows alike, a single pixel in a dot's second row does not.
    QImage& matrix = a->MartrixBitmap();
    const int n = FScreen->Size();
    // Pixel n + 1 is in the second dot column, 4 at size 3 and 10 at size 9.
    for (int y = 0; y < matrix.height(); ++y) matrix.setPixel(n + 1, y, 0xFFFFFF00u);
    a->Paint();
    expectShown("a column written into the dot picture");
    // This pixel is in dot (3, 3), one row below the dot's first, so drawing a dot's rows as
    // copies of its first one would lose it.
    matrix.setPixel(3 * n + 1, 3 * n + 1, 0xFF00FFFFu);
    a->Paint();
    expectShown("a pixel written into the dot picture");
    FScreen->grab().save(OutputPath(QStringLiteral("ledscreen_window_step%1.png").arg(step)));
  }
}

// In preview every area animates, and the window gets only the rows that changed since the last frame:
// after each frame it shows what a full repaint composes, while a row nothing changed is left as it is
// (a pixel spoiled in it outside the control's repaints stays spoiled). A repaint that something else asked
// for, or a move of the control, puts every row of it in again.
TEST_F(LEDScreenTest, TheWindowGetsOnlyChangedRowsAndStillShowsAFullRepaint) {
  MakeScreen(128, 32, 2);  // areas wide enough for their rows to be signed
  FScreen->LEDBorder().SetBorderMatrixBmp(PatternText(Columns(8, 1, 0, 3, clYellow)));
  FScreen->LEDBorder().SetBorderStyle(lbsUserCustom);
  TLEDElement* a = AddArea(2, 2, 60, 28);
  TLEDElement* b = AddArea(66, 2, 60, 12);
  TLEDElement* c = AddArea(66, 18, 60, 12);
  for (TLEDElement* e : {a, b, c}) StepClockwise(e);
  b->BackGround().SetPicture(Columns(60, 12, 0, 11, clWhite));
  b->BackGround().RefreshBitmap();
  c->SetSourceGraphic(Columns(60, 12, 3, 9, clBlue));
  FScreen->SetIsPreview(true);
  FScreen->show();
  QCoreApplication::processEvents();
  const int n = FScreen->Size();

  auto differing = [&](const char* AWhen) {
    SCOPED_TRACE(AWhen);
    return PixelsNotAsComposed();
  };
  auto spoil = [&](const QPoint& APixel) {
    // Written into the window's picture behind the control's back, so neither the screen nor Qt
    // knows of it and it goes just when its row is put in again.
    WindowPicture()->setPixel(FScreen->mapTo(FScreen->window(), APixel), 0xFFFF00FFu);
  };
  ASSERT_EQ(differing("shown"), 0);
  // The rings of b and c step and c gets new content in alternating colours, while a is asked to
  // repaint without having changed.
  auto nextFrame = [&](int AFrame) {
    for (TLEDElement* e : {b, c}) e->LEDBorder().DoTimer();
    c->SetSourceGraphic(Columns(60, 12, AFrame, AFrame + 5, AFrame % 2 ? clRed : clBlue));
    for (TLEDElement* e : {a, b, c}) e->Paint();
  };
  // One ordinary frame runs before anything is spoiled, so later frames have a previous frame to
  // be compared with.
  nextFrame(0);
  ASSERT_EQ(differing("first frame"), 0);
  // A dot in the middle of a, which is asked for in every frame but does not change, on a row that b's
  // ring changes in every frame.
  const QPoint dot(10 * n + 2, 10 * n + 2);
  // At dot size 5 this is pixel (52, 52), inside a's client and left of b, which starts at column
  // 66.
  spoil(dot);
  for (int frame = 1; frame < 6; ++frame) {
    SCOPED_TRACE(frame);
    nextFrame(frame);
    // Zero here would mean that an unchanged stretch was written again, and more than one that a
    // changed stretch was missed.
    EXPECT_EQ(differing("frame"), 1) << "only the spoiled pixel, in a row nothing changed";
  }
  // The rectangle is in pixels and covers just the one dot, so a small part of a row has to be
  // written even though its contents are what they were.
  FScreen->Paint(QRect(10 * n, 10 * n, n, n));
  EXPECT_EQ(differing("the spoiled dot asked for"), 0) << "a part of a row asked for alone is put in";
  spoil(dot);
  // After the small repaint, what is remembered of the row no longer stands for its whole part, so
  // the next frame cannot skip it.
  nextFrame(6);
  EXPECT_EQ(differing("the frame after"), 0) << "the row's whole part is put in again after a smaller one";
  spoil(dot);
  // Qt's own update does not say what spoiled the window, so nothing in it may be taken as still
  // in place.
  FScreen->update();
  EXPECT_EQ(differing("a repaint asked for by another"), 0);
  spoil(dot);
  // One pixel down is enough for the rows to belong elsewhere in the window, which makes what was
  // remembered of them useless.
  FScreen->move(FScreen->pos() + QPoint(0, 1));
  QCoreApplication::processEvents();
  nextFrame(7);
  EXPECT_EQ(differing("a frame after a move"), 0);
  ShownInWindow().save(OutputPath(QStringLiteral("ledscreen_window_changed_rows.png")));
}

// Rows long enough to be streamed into the window reach it whole wherever they start in its memory: the
// control stands at several offsets in its window, and a repaint over a spoiled window, and every step
// of the ring, show what a full repaint composes.
TEST_F(LEDScreenTest, LongRowsReachTheWindowWholeAtEveryOffset) {
  // 300 dots at size 5 and the closing line make rows of 1501 pixels.
  MakeScreen(300, 12, 2);
  TLEDElement* wide = AddArea(1, 1, 290, 10);
  StepClockwise(wide);
  wide->SetSourceGraphic(Columns(286, 6, 0, 200, clBlue));
  FScreen->SetIsPreview(true);
  QWidget window;
  // The 16 spare columns leave room for the largest offset, 15, with the control still wholly
  // inside the window.
  window.resize(FScreen->width() + 16, FScreen->height());
  FScreen->setParent(&window);
  // A Qt parent deletes its children, but the fixture's pointer owns the screen. The guard is
  // declared after the window and so runs before it goes, taking the screen out even when the test
  // ends early, so that it is not deleted twice.
  struct TGiveBack {
    std::unique_ptr<TLEDScreen>& Screen;
    ~TGiveBack() { Screen->setParent(nullptr); }
  } giveBack{FScreen};
  window.show();
  int frame = 0;
  // At four bytes a pixel these offsets start a row 0, 4, 12, 16, 28, 52 and 60 bytes further on,
  // on and off the usual alignment boundaries.
  for (int offset : {0, 1, 3, 4, 7, 13, 15}) {
    SCOPED_TRACE(offset);
    FScreen->move(offset, 0);
    QCoreApplication::processEvents();
    // The whole window turns to one colour the screen does not use, so a pixel left out at the
    // start or end of a row shows up in the count.
    WindowPicture()->fill(0xFFFF00FFu);
    FScreen->update();
    EXPECT_EQ(PixelsNotAsComposed(), 0) << "repainted over a spoiled window";
    // The frame number runs on across the offsets, so the ring is not at the same position each
    // time the control is moved.
    for (int i = 0; i < 3; ++i, ++frame) {
      wide->LEDBorder().DoTimer();
      wide->Paint();
      EXPECT_EQ(PixelsNotAsComposed(), 0) << "frame " << frame;
    }
  }
  WindowPicture()->save(OutputPath(QStringLiteral("ledscreen_window_long_rows.png")));
}
