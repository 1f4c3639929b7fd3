/*
 * Exercises a single area of the screen: how its content is cut into pages, how a page becomes the
 * dot picture the screen draws, and how its rectangle is inset, placed and cut to fit. Most tests
 * make a screen, add an area, give it a graphic with a few lit columns and then look for those
 * columns in the active page or on the composed screen. Content goes from SetSourceGraphic to the
 * active page and from there through SendToMartrix into the dot picture, which Paint brings to the
 * screen. The last tests cover areas made of GIF frames and the start and stop of an effect in
 * preview.
 */
#include "ledscreen/screen/ledelement.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "ledscreen/screen/background.h"
#include "ledscreen/screen/border.h"
#include "ledscreenfixture.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

// Overriding IsGif is enough to make the area use effect 1 whatever style it is given, and to take
// the frames of a GIF as its pages.
class GifArea : public TLEDElement {
 public:
  bool IsGif() const override { return true; }
};

// Counts what the screen asks of an effect.
struct CountingEffect : TAnimateClass {
  // The counters are static because the registry makes the effect objects itself and the test has
  // no object of its own to ask. They keep their values between uses, so a test must zero them
  // first.
  static inline int Inits = 0;
  static inline int Draws = 0;
  void OnInitAnimateData(TLEDElement*) override { ++Inits; }
  void OnDrawExecute(TLEDElement*) override { ++Draws; }
};

class LEDElementTest : public LEDScreenFixture {};

// First and last lit column of a picture's row, or (-1, -1).
std::pair<int, int> LitSpan(const QImage& img, int y) {
  int first = -1, last = -1;
  for (int x = 0; x < img.width(); ++x)
    if ((img.pixel(x, y) & 0xFFFFFF) != 0) {
      // The first hit is kept while last moves on with each lit pixel, so dark gaps between the
      // two are not noticed.
      if (first < 0) first = x;
      last = x;
    }
  return {first, last};
}

TEST_F(LEDElementTest, PageCountFollowsTheContentAgainstTheClientArea) {
  MakeScreen(128, 64);
  // The page count is the content's size over the client's, rounded up, along the side that
  // overflows more. 64x48 in 32x16 is 2 widths but 3 heights, giving 3 pages; 100x20 is 3.1 widths
  // against 1.25 heights, giving 4. An empty client width still gives one page instead of a
  // division by zero.
  struct Row {
    const char* Name;
    int W, H, CW, CH, Pages;
  } rows[] = {
      {"wider: 100 in 32", 100, 16, 32, 16, 4},
      {"smaller both ways", 20, 10, 32, 16, 1},
      {"larger both ways, counted by height", 64, 48, 32, 16, 3},
      {"larger both ways, relatively wider", 100, 20, 32, 16, 4},
      {"higher only", 32, 40, 32, 16, 3},
      {"exactly the client", 32, 16, 32, 16, 1},
      {"empty client width", 100, 16, 0, 16, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    FScreen->Clear();
    TLEDElement* e = AddArea(0, 0, row.CW, row.CH);
    e->SetSourceGraphic(Filled(row.W, row.H, clRed));
    EXPECT_EQ(e->PageCount(), row.Pages);
  }
}

TEST_F(LEDElementTest, PagesAreCutAndPlacedInTheClientArea) {
  MakeScreen(64, 32);
  TLEDElement* e = AddArea(0, 0, 32, 16);
  // Both ends of the content are marked, red in columns 0 to 3 and lime in 96 to 99, so a cut from
  // either side shows by position and colour. At 32 columns a page the fourth page holds just the
  // last four.
  QImage content = Columns(100, 16, 0, 4);
  for (int x = 96; x < 100; ++x)
    for (int y = 0; y < 16; ++y) content.setPixel(x, y, ToQRgb(clLime));
  e->SetSourceGraphic(content);
  e->SetActivePageIndex(3);
  EXPECT_EQ(LitSpan(e->ActivePage(), 0), std::make_pair(0, 3)) << "columns 96-99, left-aligned";
  EXPECT_EQ(FromQRgb(e->ActivePage().pixel(0, 0)), TColor(clLime));

  // With FbContinue and style 27 the short page comes first instead of last: 100 is 4 + 3 * 32, so
  // page 0 takes columns 0 to 3 and sets them against the right edge, at 28 to 31.
  e->FbContinue = true;
  e->SetAnimateStyle(27);
  e->SetActivePageIndex(0);
  EXPECT_EQ(LitSpan(e->ActivePage(), 0), std::make_pair(28, 31)) << "columns 0-3 at the right edge";
  EXPECT_EQ(FromQRgb(e->ActivePage().pixel(28, 5)), TColor(clRed));

  e->FbContinue = false;
  // Content smaller than the client is centred: (32 - 20) / 2 is 6 and (16 - 10) / 2 is 3, so it
  // covers columns 6 to 25 and rows 3 to 12. The rows just outside, 2 and 13, must be dark.
  e->SetSourceGraphic(Filled(20, 10, clRed));
  EXPECT_EQ(e->ActivePage().size(), QSize(32, 16));
  EXPECT_EQ(LitSpan(e->ActivePage(), 3), std::make_pair(6, 25)) << "centred at (6, 3)";
  EXPECT_EQ(LitSpan(e->ActivePage(), 2), std::make_pair(-1, -1));
  EXPECT_EQ(LitSpan(e->ActivePage(), 12), std::make_pair(6, 25));
  EXPECT_EQ(LitSpan(e->ActivePage(), 13), std::make_pair(-1, -1));

  // 40 rows make pages starting at rows 0, 16 and 32. The lit row 32 is therefore the top row of
  // page 2, which has 8 rows of content and stays dark from row 8 on.
  QImage tall = Filled(32, 40, clBlack);
  for (int x = 0; x < 32; ++x) tall.setPixel(x, 32, ToQRgb(clRed));
  e->SetSourceGraphic(tall);
  e->SetActivePageIndex(2);
  EXPECT_EQ(LitSpan(e->ActivePage(), 0), std::make_pair(0, 31)) << "the last, shorter page starts at row 32";
  EXPECT_EQ(LitSpan(e->ActivePage(), 8), std::make_pair(-1, -1));
}

TEST_F(LEDElementTest, OutOfRangePageIndexesChangeNothing) {
  MakeScreen(64, 32);
  TLEDElement* e = AddArea(0, 0, 32, 16);
  e->SetSourceGraphic(Columns(100, 16, 0, 4));
  e->SetActivePageIndex(2);
  // The content has 4 pages, so the page count itself is the first index past the end.
  for (int bad : {e->PageCount(), -1, 1000}) {
    e->SetActivePageIndex(bad);
    EXPECT_EQ(e->ActivePageIndex(), 2) << bad;
  }
}

TEST_F(LEDElementTest, MatrixShowsThePageAsDotsAtTheScreensDotSize) {
  MakeScreen(64, 32, 2);
  TLEDElement* e = AddArea(2, 3, 32, 16);
  // One lit column, number 1, lands on screen column 3 because the area starts at 2. At dot size 5
  // the area's pixels start at 5 * 2 + 1 = 11 and 5 * 3 + 1 = 16, the added pixel being the grid
  // line.
  e->SetSourceGraphic(Columns(32, 16, 1, 2, clYellow));
  ASSERT_EQ(e->MartrixBitmap().size(), QSize(5 * 32, 5 * 16));
  EXPECT_EQ(DotAt(2 + 1, 3), TColor(clYellow)) << "the page's own colours";
  EXPECT_FALSE(Lit(2, 3));
  EXPECT_FALSE(Lit(2 + 2, 3));
  EXPECT_EQ(e->ShowRect(), QRect(11, 16, 160, 80));
  EXPECT_EQ(e->ClientPixelRect(), QRect(11, 16, 160, 80));
}

// The screen draws the matrix from its dots while it is as built; an effect's edit in place, or a
// bitmap put in its stead, must show on the next repaint all the same.
TEST_F(LEDElementTest, EditsOfTheMatrixShowOnTheNextRepaint) {
  MakeScreen(64, 32, 2);
  TLEDElement* e = AddArea(2, 3, 32, 16);
  e->SetSourceGraphic(Columns(32, 16, 1, 2, clYellow));
  ASSERT_EQ(DotAt(2 + 1, 3), TColor(clYellow));
  ASSERT_FALSE(Lit(2, 3));
  // This is a reference to the area's own dot picture, so writing through it changes the area
  // without any setter being told.
  QImage& matrix = e->MartrixBitmap();
  // Sixteen pixels stay within the first dot, which is 5 pixels wide, so the yellow dot starting
  // at pixel 5 must come through unchanged.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) matrix.setPixel(x, y, ToQRgb(clLime));
  e->Paint();
  EXPECT_EQ(DotAt(2, 3), TColor(clLime)) << "edited in place";
  EXPECT_EQ(DotAt(2 + 1, 3), TColor(clYellow));
  QImage other = matrix.copy();
  other.fill(ToQRgb(clBlue));
  // Assigning through the reference swaps the whole picture, a different case from the edit of
  // single pixels above.
  e->MartrixBitmap() = other;
  e->Paint();
  EXPECT_EQ(DotAt(2 + 1, 3), TColor(clBlue)) << "replaced";
  // Building the dots from the active page again discards both edits, so column 0 goes dark and
  // column 1 turns yellow.
  e->SendToMartrix(e->ActivePage());
  e->Paint();
  EXPECT_EQ(DotAt(2 + 1, 3), TColor(clYellow)) << "built again";
  EXPECT_FALSE(Lit(2, 3));
}

TEST_F(LEDElementTest, ZeroSizedAreasAreHandledEverywhere) {
  MakeScreen(64, 32, 0);
  TLEDElement* e = AddArea(4, 4, 0, 0);
  e->SetSourceGraphic(Filled(40, 40, clRed));
  EXPECT_EQ(e->PageCount(), 1);
  e->SetActivePageIndex(0);
  EXPECT_EQ(e->ActivePageIndex(), 0);
  EXPECT_FALSE(e->hasValidRect());
  e->LEDBorder().SetBorderMatrixBmp(PatternText(Filled(8, 2, clRed)));
  e->LEDBorder().SetBorderStyle(lbsUserCustom);
  e->BackGround().SetPicture(Filled(10, 10, clWhite));
  e->BackGround().RefreshBitmap();
  // The calls from here to the second BackBuffer have no expectations of their own: timers,
  // composing and a zoom merely have to get through an area without a single dot.
  FScreen->SetIsPreview(true);
  e->DoAnimateTimer();
  e->LEDBorder().DoTimer();
  e->BackGround().DoFrameTimer();
  FScreen->BackBuffer();
  FScreen->SetIsPreview(false);
  FScreen->SetStep(3);
  FScreen->BackBuffer();
  EXPECT_EQ(e->GetElementSize(), 1);
  EXPECT_EQ(e->ClientWidth(), 0);
}

TEST_F(LEDElementTest, ClientAreaIsInsetByTheBorder) {
  MakeScreen(64, 32);
  TLEDElement* e = AddArea(4, 2, 20, 10);
  EXPECT_EQ(e->ClientRect(), e->BoundsRect());
  e->LEDBorder().SetBorderMatrixBmp(PatternText(Filled(8, 2, clRed)));
  e->LEDBorder().SetBorderStyle(lbsUserCustom);
  // The pattern is two dots high, so each side moves in by 2: the left goes from 4 to 6, the width
  // from 20 to 16 and the height from 10 to 6.
  EXPECT_EQ(e->ClientRect(), QRect(6, 4, 16, 6));
  EXPECT_EQ(e->LEDBorder().BoundRect(), e->BoundsRect());
  // The pattern stays set, so the style alone decides whether the inset applies.
  e->LEDBorder().SetBorderStyle(lbsNone);
  EXPECT_EQ(e->ClientRect(), e->BoundsRect()) << "no border, no inset";
  e->LEDBorder().SetBorderStyle(lbsUserCustom);
  // Two dots off both sides of a width of 3 would be -1.
  e->SetWidth(3);
  EXPECT_EQ(e->ClientWidth(), 0) << "never below 0";
}

TEST_F(LEDElementTest, AutoFindPositionTakesTheFirstFreeSpace) {
  MakeScreen(64, 32);
  TLEDElement* first = FScreen->AddElement<TLEDElement>();
  first->AutoFindPosition();
  // The default place is a quarter of the 64x32 screen, half its width by half its height.
  EXPECT_EQ(first->BoundsRect(), QRect(0, 0, 32, 16));
  TLEDElement* second = FScreen->AddElement<TLEDElement>();
  int moved = 0;
  // Counting moves of the second area alone keeps events for other areas out. The exact number is
  // left open, since at least one is what matters.
  FScreen->OnElementMoveSize = [&](TLEDScreen*, TLEDElement* e) { moved += e == second; };
  second->AutoFindPosition();
  EXPECT_EQ(second->BoundsRect(), QRect(32, 0, 32, 16));
  EXPECT_GE(moved, 1);

  FScreen->Clear();
  AddArea(0, 0, 64, 32);
  TLEDElement* third = FScreen->AddElement<TLEDElement>();
  third->AutoFindPosition();
  EXPECT_EQ(third->BoundsRect(), QRect(0, 0, 32, 16)) << "a full screen gives the top-left quarter";
}

TEST_F(LEDElementTest, AutoFindPositionKeepsInsideTheScreenBorder) {
  MakeScreen(64, 32);
  FScreen->LEDBorder().SetBorderMatrixBmp(PatternText(Filled(8, 2, clRed)));
  FScreen->LEDBorder().SetBorderStyle(lbsUserCustom);
  AddArea(2, 2, 60, 27);  // leaves the last row of the client area, below the border's inset
  TLEDElement* e = FScreen->AddElement<TLEDElement>();
  e->AutoFindPosition();
  // The free row is 29, the last of the client rows 2 to 29. The width is half of the client's 60,
  // while the height is limited to the one row left.
  EXPECT_EQ(e->BoundsRect(), QRect(2, 29, 30, 1));
}

TEST_F(LEDElementTest, AdaptSizePullsTheAreaIn) {
  MakeScreen(64, 32);
  // An area that starts inside the screen is cut at the edge: 60 + 10 passes 64, so 4 columns
  // stay. One that starts at or past the edge is moved back at its own size, 64 - 10 = 54, and cut
  // just when it is wider than the screen.
  struct Row {
    const char* Name;
    QRect Before, After;
    bool Changed;
  } rows[] = {
      {"inside", QRect(4, 4, 10, 10), QRect(4, 4, 10, 10), false},
      {"right edge beyond", QRect(60, 0, 10, 10), QRect(60, 0, 4, 10), true},
      {"starting beyond the right", QRect(70, 0, 10, 10), QRect(54, 0, 10, 10), true},
      // Cut there it would keep no dots.
      {"starting on the right edge", QRect(64, 0, 10, 10), QRect(54, 0, 10, 10), true},
      {"starting on the bottom edge", QRect(0, 32, 10, 10), QRect(0, 22, 10, 10), true},
      {"wider than the screen, beyond", QRect(70, 0, 80, 10), QRect(0, 0, 64, 10), true},
      {"bottom beyond", QRect(0, 30, 10, 10), QRect(0, 30, 10, 2), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    FScreen->Clear();
    TLEDElement* e = AddArea(row.Before.x(), row.Before.y(), row.Before.width(), row.Before.height());
    EXPECT_EQ(e->AdaptSize(), row.Changed);
    EXPECT_EQ(e->BoundsRect(), row.After);
  }
}

// Under a border two dots thick an area is cut on the near sides as on the far ones: shown again, it keeps
// the size it was given then.
TEST_F(LEDElementTest, AdaptSizeCutsAnAreaUnderTheBorderOnEverySide) {
  MakeScreen(64, 32);
  FScreen->LEDBorder().SetBorderMatrixBmp(PatternText(Filled(8, 2, clRed)));
  FScreen->LEDBorder().SetBorderStyle(lbsUserCustom);
  // The client area is 60x28 at (2, 2). Columns 0 to 9 lose the two under the ring and become 2 to
  // 9, width 8. The area one dot wide would lose its only column that way, so it is moved to
  // column 2 and keeps its width, while its height is still cut from 10 to 8.
  struct Row {
    const char* Name;
    QRect Before, After;
  } rows[] = {
      {"the whole screen", QRect(0, 0, 64, 32), QRect(2, 2, 60, 28)},
      {"under the left border", QRect(0, 4, 10, 10), QRect(2, 4, 8, 10)},
      {"under the top border", QRect(20, 1, 10, 10), QRect(20, 2, 10, 9)},
      {"within the border alone", QRect(0, 0, 1, 10), QRect(2, 2, 1, 8)},
      {"inside", QRect(2, 2, 60, 28), QRect(2, 2, 60, 28)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    FScreen->Clear();
    TLEDElement* e = AddArea(row.Before.x(), row.Before.y(), row.Before.width(), row.Before.height());
    EXPECT_EQ(e->AdaptSize(), row.Before != row.After);
    EXPECT_EQ(e->BoundsRect(), row.After);
    EXPECT_FALSE(e->AdaptSize()) << "shown again, it stays";
  }
}

TEST_F(LEDElementTest, StorageEstimates) {
  MakeScreen(64, 32);
  FScreen->SetScreenType(3);
  TLEDElement* e = AddArea(3, 0, 10, 16);
  // Columns 3 to 12 touch the byte columns 0 to 7 and 8 to 15, so each row takes two bytes
  // although the area is just 10 dots wide.
  EXPECT_EQ(e->GetClientRectSize(), 32) << "two byte columns of 16 rows";
  EXPECT_EQ(e->GetElementSize(), 1);
  e->SetLeft(0);
  e->SetWidth(64);
  e->SetHeight(32);
  e->SetSourceGraphic(Filled(256, 32, clRed));  // 4 pages of 256 bytes in 3 planes
  // 4 * 256 * 3 is 3072 bytes and the answer is 3, so the size counts units of 1024; the small
  // area above still takes a whole unit.
  EXPECT_EQ(e->GetElementSize(), 3);

  // Without FbContinue the type follows FisLine, 0 or 1. With it the effect decides, 4 giving 2
  // and 5 giving 1, and FbHtoV swaps those two.
  struct Row {
    bool Continue, Line, HtoV;
    int Effect, Type;
  } rows[] = {{false, false, false, 4, 0}, {false, true, false, 4, 1}, {true, false, false, 4, 2},
              {true, false, false, 5, 1},  {true, true, true, 4, 1},   {true, false, true, 5, 2}};
  for (const Row& row : rows) {
    e->FbContinue = row.Continue;
    e->FisLine = row.Line;
    e->FbHtoV = row.HtoV;
    e->SetAnimateStyle(row.Effect);
    EXPECT_EQ(e->getSaveBmpType(), row.Type) << row.Continue << row.Line << row.HtoV << row.Effect;
  }
}

TEST_F(LEDElementTest, GifAreasAlwaysTakeEffectOne) {
  MakeScreen(64, 32);
  auto* gif = FScreen->AddElement<GifArea>();
  gif->SetAnimateStyle(12);
  // The chosen style is kept as given; just the effect object behind it is that of number 1.
  EXPECT_EQ(gif->AnimateStyle(), 12);
  EXPECT_EQ(typeid(*gif->AnimateIntf()), typeid(*GetElementAnimation(1)));
  gif::TGIFImage frames;
  AddGifFrame(frames, Filled(8, 8, clRed), false, 10);
  AddGifFrame(frames, Filled(16, 4, clLime), false, 10);
  gif->SetWidth(8);
  gif->SetHeight(8);
  gif->SetSourceGraphic(frames);
  EXPECT_EQ(gif->PageCount(), 2) << "frames are pages";
  gif->SetActivePageIndex(1);
  // The second frame is 16x4 and the page 8x8, so it is halved to 8x2 and centred on rows 3 and 4,
  // leaving row 0 black.
  EXPECT_EQ(FromQRgb(gif->ActivePage().pixel(0, 3)), TColor(clLime)) << "the frame is fitted into the page";
  EXPECT_EQ(FromQRgb(gif->ActivePage().pixel(0, 0)), TColor(clBlack));
}

TEST_F(LEDElementTest, PreviewRunsTheTimerAndRestartsTheEffect) {
  // Registering a number twice raises an error and the registry outlives the test, so the static
  // flag lets the test run again in the same process.
  static bool registered = false;
  if (!registered) RegisterAnimation(1002, AnimateClassOf<CountingEffect>());
  registered = true;
  MakeScreen(64, 32);
  TLEDElement* e = AddArea(0, 0, 16, 16);
  e->SetAnimateStyle(1002);
  // Zeroed after the style is set, so that nothing the setup itself caused is counted.
  CountingEffect::Inits = CountingEffect::Draws = 0;
  FScreen->SetIsPreview(true);
  EXPECT_FALSE(e->AMTimer().Enabled()) << "no speed yet: interval 0 stays off";
  EXPECT_EQ(CountingEffect::Inits, 1);
  EXPECT_GE(CountingEffect::Draws, 1);
  FScreen->SetIsPreview(false);
  e->SetAnimateSpeed(3);
  FScreen->SetIsPreview(true);
  EXPECT_TRUE(e->AMTimer().Enabled());
  FScreen->SetIsPreview(false);
  EXPECT_FALSE(e->AMTimer().Enabled());
  // Leaving preview restarts the effect as well as entering it, so four switches give four starts.
  EXPECT_EQ(CountingEffect::Inits, 4) << "on, off, on, off";
}

}  // namespace
