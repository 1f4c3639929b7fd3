#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <typeinfo>

#include "../base/ledpictures.h"
#include "ledscreen/screen/animateclass.h"
#include "ledscreen/screen/animateclass2.h"
#include "ledscreen/base/animationaid.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/base/ledscreenerror.h"
#include "ledscreen/screen/ledscreen.h"
#include "ledscreen/base/mmtimer.h"
#include "platform/base/clock.h"
#include "testsupport.h"

namespace tavrino {
namespace {

using test::At;
using test::FromRows;
using test::Rows;
using test::SameDots;

// Dots of every pure colour and black, different on the two pages of a picture.
QImage Pattern(int w, int h, int seed) {
  static const TColor colors[] = {clBlack, clRed, clLime, clYellow, clBlue, clBlack, clWhite};
  QImage img = test::Filled(w, h, clBlack);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) test::Set(img, x, y, colors[(x * 7 + y * 13 + seed * 5 + (x * y) % 3) % 7]);
  return img;
}

class TGifArea : public TLEDElement {
 public:
  bool IsGif() const override { return true; }
};

// One area filling a screen at one pixel per dot, so that the area's dot image is the frame itself,
// ticked by hand on a clock of its own.
class EffectFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAnimateRandomSeed(7);
    SetTickSource([this] { return FNow; });
  }
  void TearDown() override {
    FScreen.reset();
    SetTickSource({});
  }

  // An area of w x h dots whose content is two pages side by side (AFirst and ASecond).
  template <class T = TLEDElement>
  T* MakeArea(int w, int h, int AScreenType = 1, int AStep = -1) {
    FScreen = std::make_unique<TLEDScreen>(nullptr, FMgr);
    FScreen->SetOriginalWidth(std::max(w, 1));
    FScreen->SetOriginalHeight(std::max(h, 1));
    FScreen->SetStep(AStep);
    FScreen->SetScreenType(AScreenType);
    T* area = FScreen->AddElement<T>();
    area->SetLeft(0);
    area->SetTop(0);
    area->SetWidth(w);
    area->SetHeight(h);
    FArea = area;
    return area;
  }
  void SetPages(const QImage& AFirst, const QImage& ASecond) {
    QImage both = test::Filled(AFirst.width() + ASecond.width(), AFirst.height(), clBlack);
    QPainter p(&both);
    p.drawImage(0, 0, AFirst);
    p.drawImage(AFirst.width(), 0, ASecond);
    p.end();
    FArea->SetSourceGraphic(both);
  }
  void Start(int AEffect) {
    FArea->SetAnimateStyle(AEffect);
    FScreen->SetIsPreview(true);
  }
  TAnimateBase* Effect() const { return dynamic_cast<TAnimateBase*>(FArea->AnimateIntf()); }
  void Tick(uint32_t AAdvanceMs = 0) {
    FNow += AAdvanceMs;
    FArea->DoAnimateTimer();
  }
  const QImage& Frame() const { return FArea->MartrixBitmap(); }
  // Ticks until the effect reports finished; the tick it did, or -1 within ALimit ticks.
  int TicksToFinish(int ALimit) {
    for (int t = 1; t <= ALimit; ++t) {
      Tick();
      if (FArea->AnimateIntf()->HasFinished()) return t;
    }
    return -1;
  }

  uint32_t FNow = 100000;
  std::shared_ptr<TMMTimerMgr> FMgr = std::make_shared<TMMTimerMgr>(false);
  std::unique_ptr<TLEDScreen> FScreen;
  TLEDElement* FArea = nullptr;
};

int Radius(int w, int h) { return int(std::lrint(std::sqrt(double(w / 2) * (w / 2) + double(h / 2) * (h / 2)))); }

// The tick on which each effect finishes; 0 where it never does, -1 where it depends on a draw.
int ExpectedTicks(int effect, int w, int h) {
  switch (effect) {
    case 0: return 0;
    case 1: case 30: case 31: return 1;
    case 2: case 3: case 6: case 8: case 15: case 18: case 19: case 27: return w;
    case 4: case 5: case 7: case 13: case 14: return h;
    case 9: case 10: return 4 * h;
    case 11: return 4 * w + 4;
    case 12: return 3 * h;
    case 16: case 17: case 20: case 21: case 22: case 23: return (w + 1) / 2;
    case 24: return h / 2 + 1;
    case 25: return (h + 1) / 2;
    case 26: return -1;
    case 28: case 29: return 8;
    case 32: return 360;
    case 33: case 34: case 37: case 38: case 39: case 40: return 90;
    case 35: case 36: return std::max(1, Radius(w, h));
    case 41: case 42: return w + h - 1;
    case 43: case 44: return 60;
    case 45: return ((w + 3) / 4) * ((h + 3) / 4);
  }
  return -2;
}

struct AreaSize {
  int W, H;
};

// Every effect on every size: the first page comes in over black, the second over the first; each run
// ends on the tick its rule gives, on exactly the new page.
TEST_F(EffectFixture, EveryEffectFinishesOnItsTickWithTheNewPage) {
  const AreaSize sizes[] = {{1, 1}, {7, 5}, {64, 16}, {20, 6}};
  for (const AreaSize& size : sizes) {
    for (int effect = 0; effect <= 45; ++effect) {
      SCOPED_TRACE("effect " + std::to_string(effect) + " on " + std::to_string(size.W) + "x" +
                   std::to_string(size.H));
      MakeArea(size.W, size.H);
      const QImage first = Pattern(size.W, size.H, 1), second = Pattern(size.W, size.H, 2);
      SetPages(first, second);
      const bool flicker = effect == 30 || effect == 31;
      FArea->SetStaySeconds(flicker ? 1 : 0);
      Start(effect);
      const int expected = ExpectedTicks(effect, size.W, size.H);
      if (expected == 0) {
        EXPECT_EQ(TicksToFinish(500), -1);
        continue;
      }
      // 27 plays the pages from the last.
      const bool reverse = effect == 27;
      const std::vector<const QImage*> pages =
          reverse ? std::vector<const QImage*>{&second, &first} : std::vector<const QImage*>{&first, &second};
      for (const QImage* page : pages) {
        const int ticks = TicksToFinish(1000);
        if (expected > 0) {
          EXPECT_EQ(ticks, expected);
        } else {
          EXPECT_GT(ticks, 0);
        }
        if (flicker) Tick(501);  // the flash shows the page half a second later
        EXPECT_TRUE(SameDots(Frame(), *page)) << "page " << (page == &first ? 1 : 2);
        Tick(flicker ? 1000 : 1);  // the stay is over: on to the next page
        EXPECT_EQ(FArea->ActivePageIndex(), page == &first ? 1 : 0);
        if (effect != 1) {
          EXPECT_FALSE(FArea->AnimateIntf()->HasFinished());
        }
      }
    }
  }
}

TEST_F(EffectFixture, RegistryGivesEachNumberItsOwnClass) {
  struct Row {
    int No;
    const std::type_info& Type;
  };
  const Row rows[] = {{0, typeid(TAnimateMoveToLeft)},         {1, typeid(TAnimateShow)},
                      {2, typeid(TAnimateMoveLeftIn)},         {3, typeid(TAnimateMoveRightIn)},
                      {9, typeid(TAnimateSnow)},               {10, typeid(TAnimatebubble)},
                      {16, typeid(TAnimatePictureClose)},      {17, typeid(TAnimatePictureOpen)},
                      {22, typeid(TAnimateCloseHorizontal)},   {23, typeid(TAnimateOpenHorizontal)},
                      {24, typeid(TAnimateCloseVertical)},     {25, typeid(TAnimateOpenVertical)},
                      {26, typeid(TAnimateRandom)},            {27, typeid(TAnimateArabRight)},
                      {32, typeid(TAnimateTurn)},              {33, typeid(TAnimateRangleUp)},
                      {39, typeid(TAnimateSectorOpen)},        {40, typeid(TAnimateSectorClose)},
                      {44, typeid(TAnimateCounterclockwiseEx)}, {45, typeid(TAnimateMosaics)},
                      {46, typeid(TAnimateNone)}};
  for (const Row& row : rows) {
    TAnimateIntfPtr a = GetElementAnimation(row.No), b = GetElementAnimation(row.No);
    ASSERT_TRUE(a) << row.No;
    EXPECT_EQ(typeid(*a), row.Type) << row.No;
    EXPECT_NE(a.get(), b.get());
  }
  for (int no = 0; no <= 45; ++no) EXPECT_TRUE(ElementAnimations().HasExists(no)) << no;
  // Other tests of this program add numbers 1001 and 1002 to the shared registry, before or after this one.
  const int added = int(ElementAnimations().HasExists(1001)) + int(ElementAnimations().HasExists(1002));
  EXPECT_EQ(ElementAnimations().Count(), 47 + added);

  TAnimateMgr fresh;
  RegisterEntryAnimations(fresh);
  EXPECT_EQ(fresh.Count(), 46);
  try {
    RegisterEntryAnimations(fresh);
    ADD_FAILURE() << "registered twice";
  } catch (const ELEDScreenError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("动画方式 NO.0 已经在系统中注册"));
  }
}

// Registration stops at a number already taken, so the entries made before it give its place.
TEST_F(EffectFixture, EffectsRegisterInTheirFixedOrder) {
  const int order[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  22, 24, 23, 25, 9,  10, 11,
                       12, 33, 34, 15, 13, 14, 16, 17, 18, 19, 20, 21, 26, 27, 28, 29,
                       30, 31, 32, 35, 36, 37, 38, 40, 39, 41, 42, 43, 44, 45};
  for (int place = 0; place < int(std::size(order)); ++place) {
    const int no = order[place];
    TAnimateMgr mgr;
    mgr.AddIntf(no, AnimateClassOf<TAnimateNone>());
    try {
      RegisterEntryAnimations(mgr);
      ADD_FAILURE() << no << " registered twice";
    } catch (const ELEDScreenError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("动画方式 NO.%1 已经在系统中注册").arg(no));
    }
    EXPECT_EQ(mgr.Count() - 1, place) << "effect " << no;
  }
}

TEST_F(EffectFixture, CloseVerticalOnSixteenRowsReachesTheCentreOnTheEighthTick) {
  MakeArea(10, 16);
  const QImage page = Pattern(10, 16, 3);
  SetPages(page, Pattern(10, 16, 4));
  Start(24);
  for (int t = 1; t <= 8; ++t) Tick();
  EXPECT_FALSE(Effect()->HasFinished());
  EXPECT_TRUE(SameDots(Frame(), page));
  Tick();
  EXPECT_TRUE(Effect()->HasFinished());

  MakeArea(10, 16);
  SetPages(page, page);
  Start(25);
  EXPECT_EQ(TicksToFinish(20), 8);
}

TEST_F(EffectFixture, CloseHorizontalOnSevenColumnsHoldsItsStepAtThree) {
  MakeArea(7, 4);
  SetPages(Pattern(7, 4, 1), Pattern(7, 4, 2));
  Start(22);
  EXPECT_EQ(TicksToFinish(10), 4);
  auto* open = dynamic_cast<TAnimateOpen*>(FArea->AnimateIntf());
  ASSERT_TRUE(open);
  EXPECT_EQ(open->FStep, 3);
}

TEST_F(EffectFixture, ShutterOnTwentyColumnsHasThreeSlatsAndShowsThePageAfterFourTicks) {
  MakeArea(20, 6);
  const QImage page = Pattern(20, 6, 5);
  SetPages(page, page);
  Start(28);
  auto* shutter = dynamic_cast<TAnimateOpen*>(FArea->AnimateIntf());
  ASSERT_TRUE(shutter);
  EXPECT_EQ(shutter->FCount, 3);
  for (int t = 1; t <= 3; ++t) Tick();
  EXPECT_FALSE(SameDots(Frame(), page));
  Tick();
  EXPECT_TRUE(SameDots(Frame(), page));
  EXPECT_FALSE(shutter->HasFinished());
  EXPECT_EQ(TicksToFinish(10), 4);  // 8 in all
}

TEST_F(EffectFixture, MosaicOnTenBySixHasSixTilesAndTakesOneATick) {
  MakeArea(10, 6);
  const QImage page = Pattern(10, 6, 6);
  SetPages(page, page);
  Start(45);
  auto* mosaic = dynamic_cast<TAnimateMosaics*>(FArea->AnimateIntf());
  ASSERT_TRUE(mosaic);
  EXPECT_EQ(mosaic->FCountW, 3);
  EXPECT_EQ(mosaic->FCountH, 2);
  EXPECT_EQ(mosaic->FCount, 6);
  for (int t = 1; t <= 5; ++t) {
    Tick();
    EXPECT_EQ(mosaic->FNumbersUsed, t);
    EXPECT_FALSE(mosaic->HasFinished());
  }
  Tick();
  EXPECT_TRUE(mosaic->HasFinished());
  EXPECT_EQ(mosaic->GetRandom(), -1);
  EXPECT_TRUE(SameDots(Frame(), page));
}

// Every tick shows the old frame with each tile taken so far from the new page, however many ticks
// it has drawn before.
TEST_F(EffectFixture, MosaicShowsEveryTileTakenSoFar) {
  MakeArea(10, 6);
  SetPages(Pattern(10, 6, 1), Pattern(10, 6, 2));
  Start(45);
  auto* mosaic = dynamic_cast<TAnimateMosaics*>(FArea->AnimateIntf());
  ASSERT_TRUE(mosaic);
  for (int t = 1; t < mosaic->FCount; ++t) {
    Tick();
    QImage expected = mosaic->FBmpLast.copy(0, 0, 10, 6);
    for (int i = 0; i < mosaic->FCount; ++i)
      for (int y = 4 * (i / 3); mosaic->FSelect[i] && y < std::min(6, 4 * (i / 3) + 4); ++y)
        for (int x = 4 * (i % 3); x < std::min(10, 4 * (i % 3) + 4); ++x)
          expected.setPixel(x, y, mosaic->FBmpFormat.pixel(x, y));
    EXPECT_TRUE(SameDots(Frame(), expected)) << t;
  }
}

TEST_F(EffectFixture, RandomEffectNeverDrawsTheEndlessScrollTheLeftMoveOrTheMosaic) {
  MakeArea(8, 4);
  SetPages(Pattern(8, 4, 1), Pattern(8, 4, 2));
  Start(26);
  auto* random = dynamic_cast<TAnimateRandom*>(FArea->AnimateIntf());
  ASSERT_TRUE(random);
  for (int run = 0; run < 300; ++run) {
    ASSERT_TRUE(random->FInf);
    const std::type_info& drawn = typeid(*random->FInf);
    EXPECT_NE(drawn, typeid(TAnimateMoveToLeft));
    EXPECT_NE(drawn, typeid(TAnimateMoveLeftIn));
    EXPECT_NE(drawn, typeid(TAnimateMosaics));
    random->Reset(FArea);
  }
}

TEST_F(EffectFixture, RandomEffectShowsThePageOfAnEffectThatFinishesAtOnce) {
  MakeArea(6, 3);
  const QImage first = Pattern(6, 3, 1);
  SetPages(first, Pattern(6, 3, 2));
  Start(26);
  auto* random = dynamic_cast<TAnimateRandom*>(FArea->AnimateIntf());
  ASSERT_TRUE(random);
  for (int no : {1, 30, 31}) {
    SCOPED_TRACE(no);
    random->FInf = GetElementAnimation(no);
    random->FInf->OnInitAnimateData(FArea);
    random->FInf->SetActivePage(FArea, 0);
    random->FPageChange = random->FlagWait = false;
    for (int t = 0; t < 3 && !random->FPageChange; ++t) Tick();
    EXPECT_TRUE(random->FPageChange);
    EXPECT_TRUE(SameDots(Frame(), first));
  }
}

// True when no dot of AFrame has the colour AColour.
bool Lacks(const QImage& AFrame, TColor AColour) {
  for (int y = 0; y < AFrame.height(); ++y)
    for (int x = 0; x < AFrame.width(); ++x)
      if (At(AFrame, x, y) == AColour) return false;
  return true;
}

// An effect drawn for the second page works on that page: the spread, interlaced and upside-down
// pictures some effects derive from the new frame are made from it, not from the first page. The first
// page is all red and the second has no red, so a red dot in any frame is the wrong page.
TEST_F(EffectFixture, RandomEffectPlaysTheLaterPageWithItsDrawnEffect) {
  const int w = 12, h = 8;
  // A full-colour screen paints the bars and rays of some effects black and inverts no colour into red;
  // the second page has no red, and no black or white that an inversion could turn into it.
  QImage second = Pattern(w, h, 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TColor c = At(second, x, y);
      if (c == clRed) test::Set(second, x, y, clYellow);
      if (c == clBlack) test::Set(second, x, y, clBlue);
      if (c == clWhite) test::Set(second, x, y, clLime);
    }
  MakeArea(w, h, 3);
  SetPages(test::Filled(w, h, clRed), second);
  Start(26);
  auto* random = dynamic_cast<TAnimateRandom*>(FArea->AnimateIntf());
  ASSERT_TRUE(random);
  FArea->SetActivePageIndex(1);
  random->Reset(FArea);
  for (int no = 1; no < 45; ++no) {
    if (no == 2) continue;
    SCOPED_TRACE(no);
    // What the random effect's reset does for the page on show.
    random->FInf = GetElementAnimation(no);
    random->FInf->OnInitAnimateData(FArea);
    random->FInf->SetActivePage(FArea, 1);
    random->FPageChange = random->FlagWait = false;
    const int ticks = no == 26 ? 400 : ExpectedTicks(no, w, h);
    for (int t = 1; t <= ticks && !random->FPageChange; ++t) {
      Tick();
      ASSERT_TRUE(Lacks(Frame(), clRed)) << "tick " << t;
      if (t == ticks / 2) {
        // The page shown beside the middle frame of its run, eight pixels a dot.
        QImage pair = test::Filled(2 * w + 1, h, clWhite);
        QPainter p(&pair);
        p.drawImage(0, 0, second);
        p.drawImage(w + 1, 0, Frame());
        p.end();
        pair.scaled(pair.size() * 8).save(
            test::OutputPath(QStringLiteral("random_page2_middle_%1.png").arg(no, 2, 10, QLatin1Char('0'))));
      }
    }
    EXPECT_EQ(FArea->ActivePageIndex(), 1);
  }
}

// Through the random effect's own draws, the second page comes in frame by frame exactly as the drawn
// effect brings it in when chosen itself: from the first page's last frame, with the pictures derived
// from the second page. (Flicker keeps its phase across pages and the nested random draws again, so
// they are left out; 0, 2 and 45 are never drawn.)
TEST_F(EffectFixture, RandomEffectPlaysEachPageAsItsDrawnEffectWould) {
  const int w = 12, h = 8;
  const QImage first = Pattern(w, h, 1), second = Pattern(w, h, 2);
  const auto start = [&](int AEffect) {
    MakeArea(w, h, 2);
    SetPages(first, second);
    FArea->SetStaySeconds(0);
    Start(AEffect);
  };
  // The frames of the second page's run of each effect chosen itself.
  std::map<int, std::vector<QImage>> reference;
  std::map<std::string, int> numberOf;
  for (int no = 1; no < 45; ++no) {
    if (no == 2 || no == 26 || no == 30 || no == 31) continue;
    start(no);
    numberOf[typeid(*FArea->AnimateIntf()).name()] = no;
    for (int t = 0; t < 5000 && FArea->ActivePageIndex() != 1; ++t) Tick(1);
    ASSERT_EQ(FArea->ActivePageIndex(), 1) << no;
    std::vector<QImage>& frames = reference[no];
    while (!FArea->AnimateIntf()->HasFinished() && frames.size() < 5000) {
      Tick(1);
      frames.push_back(Frame().copy());
    }
  }
  start(26);
  auto* random = dynamic_cast<TAnimateRandom*>(FArea->AnimateIntf());
  ASSERT_TRUE(random);
  int compared = 0;
  std::set<int> seen;
  for (int t = 0; t < 200000 && seen.size() < 12; ++t) {
    const int before = FArea->ActivePageIndex();
    Tick(1);
    if (before != 0 || FArea->ActivePageIndex() != 1 || !random->FInf) continue;
    const auto found = numberOf.find(typeid(*random->FInf).name());
    if (found == numberOf.end()) continue;
    const int no = found->second;
    seen.insert(no);
    const std::vector<QImage>& frames = reference[no];
    for (size_t k = 0; random->FInf && !random->FInf->HasFinished() && k < frames.size(); ++k) {
      Tick(1);
      ASSERT_TRUE(SameDots(Frame(), frames[k])) << "effect " << no << " frame " << k;
      ++compared;
      if (k == frames.size() / 2) {
        // The page before, the page shown and the middle frame, eight pixels a dot.
        QImage row = test::Filled(3 * w + 2, h, clWhite);
        QPainter p(&row);
        p.drawImage(0, 0, first);
        p.drawImage(w + 1, 0, second);
        p.drawImage(2 * w + 2, 0, Frame());
        p.end();
        row.scaled(row.size() * 8).save(
            test::OutputPath(QStringLiteral("random_run_middle_%1.png").arg(no, 2, 10, QLatin1Char('0'))));
      }
    }
  }
  EXPECT_GE(seen.size(), 12u);
  EXPECT_GT(compared, 100);
}

TEST_F(EffectFixture, PageStaysForTheStayTimeThenTheNextComesIn) {
  MakeArea(4, 2);
  SetPages(Pattern(4, 2, 1), Pattern(4, 2, 2));
  FArea->SetStaySeconds(2);
  Start(6);
  EXPECT_EQ(TicksToFinish(10), 4);
  Tick(1000);
  Tick(1000);
  EXPECT_EQ(FArea->ActivePageIndex(), 0);  // exactly 2000 ms: still staying
  Tick(1);
  EXPECT_EQ(FArea->ActivePageIndex(), 1);
  EXPECT_FALSE(Effect()->HasFinished());
}

// A page turned to in preview while the page on show stays comes in over that page, as the next page does
// once the stay has passed; effect -1 shows the page turned to at once.
TEST_F(EffectFixture, APageTurnedToInPreviewComesInOverThePageOnShow) {
  MakeArea(4, 2);
  const QImage first = Pattern(4, 2, 1), second = Pattern(4, 2, 2);
  SetPages(first, second);
  FArea->SetStaySeconds(100);
  Start(6);  // opens from the left, a column a tick
  ASSERT_EQ(TicksToFinish(10), 4);
  Tick();  // the stay starts
  FArea->AnimateIntf()->SetActivePage(FArea, 1);
  EXPECT_EQ(FArea->ActivePageIndex(), 1);
  Tick();
  QImage expected = first.copy();
  for (int y = 0; y < 2; ++y) expected.setPixel(0, y, second.pixel(0, y));
  EXPECT_TRUE(SameDots(Frame(), expected));

  Start(-1);
  FArea->AnimateIntf()->SetActivePage(FArea, 1);
  EXPECT_EQ(FArea->ActivePageIndex(), 1);
  EXPECT_TRUE(SameDots(Frame(), second));
}

// A stay below zero (from a damaged file) is no stay; a very long one does not wrap round to a short one.
TEST_F(EffectFixture, StayTimesOutsideTheUsualRange) {
  struct Row {
    int Stay;
    uint32_t Advance;
    int Page;
  } rows[] = {{-3, 0, 1}, {4294968, 1000, 0}};  // 4294968 s in 32-bit milliseconds is 704 ms
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Stay);
    MakeArea(4, 2);
    SetPages(Pattern(4, 2, 1), Pattern(4, 2, 2));
    FArea->SetStaySeconds(row.Stay);
    Start(1);
    Tick();  // the stay starts
    Tick(row.Advance);
    EXPECT_EQ(FArea->ActivePageIndex(), row.Page);
  }
}

TEST_F(EffectFixture, StayOfZeroWaitsForTheClockToMoveOn) {
  MakeArea(4, 2);
  SetPages(Pattern(4, 2, 1), Pattern(4, 2, 2));
  Start(1);
  Tick();
  EXPECT_TRUE(Effect()->FlagWait);  // the stay starts with the frame
  Tick();
  Tick();
  EXPECT_EQ(FArea->ActivePageIndex(), 0);
  Tick(1);
  EXPECT_EQ(FArea->ActivePageIndex(), 1);
}

TEST_F(EffectFixture, GifFramesAdvanceEverySecondTickWithoutTheStay) {
  auto* gif = MakeArea<TGifArea>(4, 2);
  gif::TGIFImage frames;
  for (int i = 0; i < 3; ++i) AddGifFrame(frames, Pattern(4, 2, i), false, 10);
  gif->SetSourceGraphic(frames);
  gif->SetStaySeconds(100);
  Start(12);  // GIF areas always take effect 1
  EXPECT_EQ(typeid(*gif->AnimateIntf()), typeid(TAnimateShow));
  std::vector<int> shown;
  for (int t = 0; t < 8; ++t) {
    Tick();
    shown.push_back(gif->ActivePageIndex());
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 1, 2, 2, 0, 0, 1}));
  EXPECT_TRUE(SameDots(Frame(), Pattern(4, 2, 0)));  // shown on the tick that turned to frame 1
}

TEST_F(EffectFixture, ArabRightPlaysPagesFromTheLast) {
  MakeArea(3, 2);
  QImage content = test::Filled(9, 2, clBlack);
  for (int p = 0; p < 3; ++p) test::Set(content, 3 * p + p, 0, clRed);
  FArea->SetSourceGraphic(content);
  Start(27);
  std::vector<int> order;
  for (int run = 0; run < 4; ++run) {
    order.push_back(FArea->ActivePageIndex());
    EXPECT_EQ(TicksToFinish(10), 3);
    Tick(1);
  }
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0, 2}));
}

struct ContinuousRow {
  const char* Name;
  int Effect, ContentW, ContentH, Ticks;
};

TEST_F(EffectFixture, MoveEffectsRunTheWholeContentOfAContinuousArea) {
  const ContinuousRow rows[] = {
      {"left in, long", 2, 30, 4, 30},   {"left in, short", 2, 5, 4, 8},  {"right in, long", 3, 30, 4, 30},
      {"right in, short", 3, 5, 4, 8},   {"up in, tall", 4, 8, 20, 20},   {"up in, low", 4, 8, 2, 4},
      {"down in, tall", 5, 8, 20, 20},   {"down in, low", 5, 8, 2, 4},
  };
  for (const ContinuousRow& row : rows) {
    SCOPED_TRACE(row.Name);
    MakeArea(8, 4);
    FArea->FbContinue = true;
    const QImage content = Pattern(row.ContentW, row.ContentH, 3);
    FArea->SetSourceGraphic(content);
    Start(row.Effect);
    EXPECT_EQ(TicksToFinish(100), row.Ticks);
    // The run ends on the content's far end: the right or bottom end for 2 and 4, the start for 3, 5.
    const bool toEnd = row.Effect == 2 || row.Effect == 4;
    const bool horizontal = row.Effect <= 3;
    const int sx = horizontal ? (toEnd ? std::max(0, row.ContentW - 8) : std::min(0, row.ContentW - 8)) : 0;
    const int sy = horizontal ? 0 : (toEnd ? std::max(0, row.ContentH - 4) : std::min(0, row.ContentH - 4));
    QImage expected = test::Filled(8, 4, clBlack);
    QPainter(&expected).drawImage(-sx, -sy, content);
    EXPECT_TRUE(SameDots(Frame(), expected));
    Tick(1);
    EXPECT_EQ(FArea->ActivePageIndex(), 0);
    EXPECT_EQ(TicksToFinish(100), row.Ticks);  // every run plays the whole content again
  }
}

TEST_F(EffectFixture, EndlessScrollWrapsWithoutAJump) {
  MakeArea(20, 2);
  FArea->SetSourceGraphic(Pattern(50, 2, 1));
  Start(0);
  auto* scroll = dynamic_cast<TAnimateMoveToLeft*>(FArea->AnimateIntf());
  ASSERT_TRUE(scroll);
  std::vector<int> xs;
  for (int t = 0; t < 73; ++t) {
    Tick();
    xs.push_back(scroll->P.x());
  }
  EXPECT_EQ(xs.front(), 19);
  EXPECT_EQ(xs[69], -50);
  EXPECT_EQ(xs[70], -1);
  EXPECT_EQ(xs[72], -3);
  EXPECT_FALSE(scroll->FbFirst);
  EXPECT_FALSE(scroll->HasFinished());
  EXPECT_EQ(Frame().width(), 100);  // both copies side by side
}

TEST_F(EffectFixture, OutsidePreviewPageZeroShowsUnchanged) {
  MakeArea(4, 2);
  const QImage first = Pattern(4, 2, 1);
  SetPages(first, Pattern(4, 2, 2));
  FArea->SetAnimateStyle(9);
  EXPECT_TRUE(SameDots(Frame(), first));
  EXPECT_EQ(FArea->ActivePageIndex(), 0);
}

// A tick that reaches an effect chosen outside preview (before any run was set up) steps it safely.
TEST_F(EffectFixture, StepsOutsidePreviewAreSafe) {
  for (int effect = 0; effect <= 45; ++effect) {
    SCOPED_TRACE("effect " + std::to_string(effect));
    MakeArea(9, 5);
    SetPages(Pattern(9, 5, 1), Pattern(9, 5, 2));
    FArea->SetAnimateStyle(effect);
    for (int t = 0; t < 3; ++t) Tick(1);
    FArea->DrawAnimation();
  }
}

// In preview the area's own timer steps the effect at the interval of its speed level.
TEST_F(EffectFixture, PreviewStepsAtTheSpeedLevel) {
  struct Row {
    int Level;
    uint32_t Interval;
  };
  for (const Row& row : {Row{16, 1}, Row{13, 10}, Row{1, 350}}) {
    SCOPED_TRACE(row.Level);
    MakeArea(5, 2);
    SetPages(Pattern(5, 2, 1), Pattern(5, 2, 2));
    FArea->SetAnimateSpeed(row.Level);
    Start(6);
    auto* open = dynamic_cast<TAnimateOpen*>(FArea->AnimateIntf());
    ASSERT_TRUE(open);
    for (int pass = 0; pass < 3; ++pass) {
      FNow += row.Interval - 1;
      FMgr->ProcessSyncTimers();
      EXPECT_EQ(open->FStep, pass);  // a millisecond early: no step
      FNow += 1;
      FMgr->ProcessSyncTimers();
      EXPECT_EQ(open->FStep, pass + 1);
    }
    FScreen->SetIsPreview(false);
    FNow += 1000;
    FMgr->ProcessSyncTimers();
    EXPECT_EQ(open->FStep, 3);  // out of preview the timer is off
  }
}

// Areas without dots: nothing to draw, nothing to fail.
TEST_F(EffectFixture, EmptyAreasYieldEmptyFrames) {
  for (const AreaSize& size : {AreaSize{0, 4}, AreaSize{4, 0}}) {
    for (int effect = 0; effect <= 45; ++effect) {
      SCOPED_TRACE("effect " + std::to_string(effect));
      MakeArea(size.W, size.H);
      FArea->SetSourceGraphic(Pattern(8, 4, 1));
      Start(effect);
      for (int t = 0; t < 5; ++t) Tick(1);
      FArea->DrawAnimation();
    }
  }
}

// The screen's own picture in preview: the effect's frame drawn as dots into the area, the bars of
// the reveal effects solid across the gaps between dots.
TEST_F(EffectFixture, PreviewDrawsTheFramesOnTheScreen) {
  FScreen = std::make_unique<TLEDScreen>(nullptr, FMgr);
  FScreen->SetOriginalWidth(12);
  FScreen->SetOriginalHeight(5);
  FScreen->SetStep(1);
  FArea = FScreen->AddElement<TLEDElement>();
  FArea->SetLeft(1);
  FArea->SetTop(1);
  FArea->SetWidth(10);
  FArea->SetHeight(3);
  SetPages(test::Filled(10, 3, clBlue), test::Filled(10, 3, clLime));
  const int n = FScreen->Size();
  auto dot = [&](int x, int y) {  // the middle of a dot of the area
    return FromQRgb(FScreen->BackBuffer().pixel(n * (1 + x) + 2, n * (1 + y) + 2)) & 0xFFFFFF;
  };
  EXPECT_EQ(dot(9, 2), clBlue);  // design mode shows page 0
  Start(18);
  ASSERT_EQ(TicksToFinish(20), 10);
  Tick(1);
  for (int t = 0; t < 4; ++t) Tick();
  for (int x = 0; x < 10; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(dot(x, 1), x < 4 ? clLime : x < 7 ? clRed : clBlue);
  }
  // Between dots 4 and 5 the bar is lit as well.
  EXPECT_EQ(FromQRgb(FScreen->BackBuffer().pixel(n * (1 + 5), n * 2 + 2)) & 0xFFFFFF, clRed);
}

// Zooming while the screen previews keeps what the areas show: the scrolling content of the endless
// scroll, and the frame an effect stands at, drawn at the new dot size.
TEST_F(EffectFixture, ZoomInPreviewKeepsTheFramesOnShow) {
  auto shown = [&](int w, int h) {  // the middle of every dot of the area at the screen's top left
    const QImage& back = FScreen->BackBuffer();
    const int n = FScreen->Size();
    QImage dots = test::Filled(w, h, clBlack);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const QRgb c = back.pixel(n * x + n / 2 + 1, n * y + n / 2 + 1);
        if ((c & 0xFFFFFF) != 0x333333) dots.setPixel(x, y, c);
      }
    return dots;
  };
  {
    SCOPED_TRACE("endless scroll");
    MakeArea(20, 4, 1, 1);
    const QImage content = Pattern(40, 4, 3);
    FArea->SetSourceGraphic(content);
    Start(0);
    for (int t = 0; t < 25; ++t) Tick();
    auto* scroll = dynamic_cast<TAnimateMoveToLeft*>(FArea->AnimateIntf());
    ASSERT_TRUE(scroll);
    FScreen->SetStep(2);
    for (int t = 0; t < 30; ++t) {
      Tick();
      QImage expected = test::Filled(20, 4, clBlack);
      QPainter p(&expected);
      p.drawImage(scroll->P.x(), 0, content);
      p.drawImage(scroll->P.x() + 40, 0, content);
      p.end();
      if (!SameDots(shown(20, 4), expected)) {
        ADD_FAILURE() << "tick " << t << " at " << scroll->P.x();
        break;
      }
    }
  }
  {
    SCOPED_TRACE("reveal half way");
    MakeArea(16, 8, 1, 1);
    SetPages(Pattern(16, 8, 1), Pattern(16, 8, 2));
    Start(6);
    ASSERT_EQ(TicksToFinish(100), 16);
    Tick(1);
    for (int t = 0; t < 5; ++t) Tick();
    const QImage before = shown(16, 8);
    FScreen->SetStep(3);
    EXPECT_TRUE(SameDots(shown(16, 8), before));
  }
}

// The lines of the turn-page, sector and clockwise effects, by colour type.
struct LineColourRow {
  const char* Name;
  int ScreenType;
  TColor Line;
};

TEST_F(EffectFixture, SectorRaysTakeTheLitColourOfTheScreen) {
  const LineColourRow rows[] = {{"single", 1, clRed}, {"dual", 2, clYellow}, {"full", 3, clWhite}};
  for (const LineColourRow& row : rows) {
    SCOPED_TRACE(row.Name);
    MakeArea(21, 11, row.ScreenType);
    SetPages(test::Filled(21, 11, clBlue), test::Filled(21, 11, clLime));
    Start(39);
    ASSERT_EQ(TicksToFinish(100), 90);
    Tick(1);
    for (int t = 0; t < 30; ++t) Tick();
    // The right ray at 30 degrees from (10, 10), a few rows up.
    EXPECT_EQ(At(Frame(), 10 + TanOffset(30, 4), 6), row.Line);
    EXPECT_EQ(At(Frame(), 11, 1), clLime);   // inside the fan: the new page
    EXPECT_EQ(At(Frame(), 20, 9), clBlue);   // outside: still the old one
  }
}

// With the mask colour black, a full-colour screen changed only whole quadrants: the fills stopped at
// their first dot.
TEST_F(EffectFixture, FullColourSweepsFillUpToTheirLines) {
  for (int effect : {37, 38, 40, 43, 44}) {
    SCOPED_TRACE(effect);
    MakeArea(24, 12, 3);
    SetPages(test::Filled(24, 12, clBlue), test::Filled(24, 12, clLime));
    Start(effect);
    const int ticks = TicksToFinish(100);  // the first page over black
    ASSERT_GT(ticks, 0);
    Tick(1);
    for (int t = 0; t < ticks / 3; ++t) Tick();
    int fresh = 0, old = 0;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 24; ++x) {
        fresh += At(Frame(), x, y) == clLime;
        old += At(Frame(), x, y) == clBlue;
      }
    EXPECT_GT(fresh, 40);
    EXPECT_GT(old, 40);
  }
}

struct InvertRow {
  const char* Name;
  int Mask;
  TColor From, To;
};

TEST(AnimationAid, InversionByColourType) {
  const InvertRow rows[] = {
      {"single red", 1, clRed, clBlack},      {"single black", 1, clBlack, clRed},
      {"dual red", 3, clRed, clLime},         {"dual green", 3, clLime, clRed},
      {"dual yellow", 3, clYellow, clBlack},  {"dual black", 3, clBlack, clYellow},
      {"full red", 7, clRed, clAqua},         {"full white", 7, clWhite, clBlack},
      {"full black", 7, clBlack, clWhite},    {"full blue", 7, clBlue, clYellow},
  };
  for (const InvertRow& row : rows) {
    QImage source = test::Filled(2, 1, row.From), target = test::Filled(2, 1, clBlack);
    XorRecolorBitmap(target, source, row.Mask);
    EXPECT_EQ(At(target, 1, 0), row.To) << row.Name;
  }
  EXPECT_EQ(MaskIndexToColor(7), clBlack);
  EXPECT_EQ(MaskLineColor(1), clRed);
  EXPECT_EQ(MaskLineColor(3), clYellow);
  EXPECT_EQ(MaskLineColor(7), clWhite);
}

TEST_F(EffectFixture, FlickerLightAlternatesWithTheInversePage) {
  MakeArea(2, 1, 3);
  const QImage page = FromRows({"RW"});
  SetPages(page, page);
  FArea->SetStaySeconds(5);
  Start(31);
  Tick();
  EXPECT_TRUE(Effect()->HasFinished());
  EXPECT_EQ(Rows(Frame()), (std::vector<std::string>{"?."}));
  EXPECT_EQ(At(Frame(), 0, 0), clAqua);
  Tick(300);
  EXPECT_EQ(At(Frame(), 0, 0), clAqua);  // not half a second yet
  Tick(201);
  EXPECT_EQ(Rows(Frame()), (std::vector<std::string>{"RW"}));
  Tick(501);
  EXPECT_EQ(At(Frame(), 0, 0), clAqua);
}

TEST(AnimationAid, TangentOffsets) {
  EXPECT_EQ(TanOffset(90, 7), -1);
  EXPECT_EQ(CotOffset(0, 7), -1);
  EXPECT_EQ(TanOffset(45, 10), 10);
  EXPECT_EQ(TanOffset(135, 10), 10);
  EXPECT_EQ(TanOffset(0, 10), 0);
  EXPECT_EQ(CotOffset(90, 10), 0);
  EXPECT_EQ(TanOffset(30, 10), 6);   // 5.77
  EXPECT_EQ(CotOffset(60, 10), 6);
  EXPECT_EQ(TanOffset(-5, 10), -1);
}

TEST(AnimationAid, RaysRunFromTheCentreToTheEdge) {
  QImage img = test::Filled(5, 5, clBlack);
  DrawRay(img, img, 0, clRed, true, QPoint(2, 2));
  DrawRay(img, img, 90, clLime, true, QPoint(2, 2));
  DrawRay(img, img, 225, clBlue, true, QPoint(2, 2));
  DrawRay(img, img, -1, clWhite, true, QPoint(2, 2));
  EXPECT_EQ(Rows(img), (std::vector<std::string>{
                           "..R..",
                           "..R..",
                           "..BGG",
                           ".B...",
                           "B....",
                       }));
}

TEST(AnimationAid, FillsStopAtTheLineAndMirrorForHigherModes) {
  const QImage source = test::Filled(5, 3, clLime);
  QImage img = FromRows({
      "..R..",
      ".R...",
      "R....",
  });
  FillToLine(img, source, 0, clRed, 0, 0, 0, 4, 2);  // rows from the left
  EXPECT_EQ(Rows(img), (std::vector<std::string>{"GGR..", "GR...", "R...."}));
  img = FromRows({"..R..", ".....", "....."});
  FillToLine(img, source, 0, clRed, 1, 0, 0, 4, 0);  // odd mode: columns from the bottom
  EXPECT_EQ(Rows(img), (std::vector<std::string>{"GGRGG", ".....", "....."}));
  img = FromRows({"..R..", ".....", "....."});
  FillToLine(img, source, 0, clRed, 2, 0, 0, 1, 0);  // mirrored through the centre
  EXPECT_EQ(Rows(img), (std::vector<std::string>{"GGR..", ".....", "...GG"}));
}

// The fill walks each line dot by dot up to its stop dot; whatever way it is done, these are the dots.
QImage FillByWalking(QImage ATarget, const QImage& ASource, int AAngle, QRgb AStop, int AMode, const QRect& ARect) {
  const QRect r = ARect.intersected(ATarget.rect());
  int q = ((AAngle % 360 + 360) % 360) / 90;
  if (AMode % 2 != 0) q = (q + 3) % 4;
  auto visit = [&](int x, int y) {
    if ((ATarget.pixel(x, y) & 0xFFFFFFu) == (AStop & 0xFFFFFFu)) return false;
    if (ASource.rect().contains(x, y)) ATarget.setPixel(x, y, ASource.pixel(x, y) | 0xFF000000u);
    return true;
  };
  const bool rows = q % 2 == 0, forward = q < 2;
  for (int a = rows ? r.top() : r.left(); a <= (rows ? r.bottom() : r.right()); ++a) {
    const int from = rows ? (forward ? r.left() : r.right()) : (forward ? r.top() : r.bottom());
    const int to = rows ? (forward ? r.right() : r.left()) : (forward ? r.bottom() : r.top());
    for (int i = from; forward ? i <= to : i >= to; i += forward ? 1 : -1)
      if (!(rows ? visit(i, a) : visit(a, i))) break;
  }
  return ATarget;
}

TEST(AnimationAid, FillsMatchTheDotByDotWalkInEveryQuadrant) {
  QImage lines = test::Filled(23, 13, clBlack);
  for (int angle : {20, 65, 110, 160, 200, 250, 290, 340}) DrawRay(lines, lines, angle, clWhite, true, QPoint(11, 6));
  lines.setPixel(3, 12, 0xFFFFFFFFu);
  lines.setPixel(22, 0, 0xFFFFFFFFu);
  const QImage sources[] = {Pattern(23, 13, 1), Pattern(15, 9, 2), QImage()};
  const QRect rects[] = {QRect(0, 0, 23, 13), QRect(4, 2, 10, 8), QRect(-3, -2, 40, 30), QRect(20, 10, 9, 9)};
  for (int angle : {10, 100, 190, 280})
    for (int mode : {0, 1})
      for (const QImage& source : sources)
        for (const QRect& rect : rects) {
          SCOPED_TRACE(testing::Message() << "angle " << angle << " mode " << mode << " source " << source.width()
                                          << " rect " << rect.x() << "," << rect.y());
          QImage actual = lines.copy();
          FillToLine(actual, source, angle, clWhite, mode, rect.left(), rect.top(), rect.right(), rect.bottom());
          ASSERT_EQ(actual, FillByWalking(lines, source, angle, 0xFFFFFFFFu, mode, rect));
        }
}

// Every destination dot takes the nearest source dot, black off the source.
QImage StretchDotByDot(QImage ADest, const QRect& ADestRect, const QImage& ASource, const QRect& ASourceRect) {
  if (ADestRect.isEmpty() || ASourceRect.isEmpty()) return ADest;
  const QRect clip = ADestRect.intersected(ADest.rect());
  for (int y = clip.top(); y <= clip.bottom(); ++y)
    for (int x = clip.left(); x <= clip.right(); ++x) {
      const int sx = ASourceRect.left() + int(qint64(x - ADestRect.left()) * ASourceRect.width() / ADestRect.width());
      const int sy = ASourceRect.top() + int(qint64(y - ADestRect.top()) * ASourceRect.height() / ADestRect.height());
      ADest.setPixel(x, y, ASource.rect().contains(sx, sy) ? ASource.pixel(sx, sy) | 0xFF000000u : 0xFF000000u);
    }
  return ADest;
}

TEST(AnimationAid, StretchedCopiesMatchTheDotByDotWalk) {
  const QImage source = Pattern(13, 9, 5), under = Pattern(17, 11, 6);
  const QRect sourceRects[] = {source.rect(), QRect(2, 1, 5, 7), QRect(-3, -2, 20, 14), QRect(10, 6, 7, 7)};
  const QRect destRects[] = {under.rect(), QRect(1, 2, 30, 3), QRect(-4, -1, 9, 20), QRect(12, 8, 11, 11), QRect(3, 3, 1, 1)};
  for (const QRect& from : sourceRects)
    for (const QRect& to : destRects) {
      SCOPED_TRACE(testing::Message() << "from " << from.x() << "," << from.y() << " " << from.width() << "x"
                                      << from.height() << " to " << to.x() << "," << to.y() << " " << to.width()
                                      << "x" << to.height());
      QImage actual = under.copy();
      CopyRectStretch(actual, to, source, from);
      ASSERT_EQ(actual, StretchDotByDot(under, to, source, from));
    }
}

TEST(AnimationAid, SpreadAndGatherGiveTheSourceBack) {
  for (int d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    const QImage source = Pattern(6, 5, d);
    const QImage spread = SpreadBitmap(source, source.rect(), 4, d);
    EXPECT_EQ(spread.size(), (d % 2 == 0 ? QSize(24, 5) : QSize(6, 20)));
    QImage target = test::Filled(6, 5, clBlack);
    GatherSpreadBitmap(target, spread, d % 2 == 0 ? 28 : 20, 4, d);
    EXPECT_TRUE(SameDots(target, source));
  }
  // Column x of the source is carried by spread columns 4x .. 4x + 3, each on every fourth row.
  const QImage column = FromRows({"R", "R", "R", "R", "R"});
  EXPECT_EQ(Rows(SpreadBitmap(column, column.rect(), 4, 0)),
            (std::vector<std::string>{"R...", ".R..", "..R.", "...R", "R..."}));
  EXPECT_EQ(Rows(SpreadBitmap(column, column.rect(), 4, 2)),
            (std::vector<std::string>{"...R", "..R.", ".R..", "R...", "...R"}));
}

// The gathering drawn line by line in the order of the spread lines, as the point effects first drew it.
QImage GatherLineByLine(QImage ATarget, const QImage& ASpread, int AStep, int ASpacing, int ADirect) {
  const int s = std::max(2, ASpacing);
  const bool columns = ADirect == 0 || ADirect == 2;
  const int extent = columns ? ATarget.width() : ATarget.height();
  const int spreadExtent = columns ? ASpread.width() : ASpread.height();
  const int across = columns ? ATarget.height() : ATarget.width();
  const int k = AStep - extent;
  const int c = k + k / (s - 1) + (k % (s - 1) > 0 ? 1 : 0);
  auto put = [&](int i, int at, int a) {
    const QPoint t = columns ? QPoint(at, a) : QPoint(a, at), f = columns ? QPoint(i, a) : QPoint(a, i);
    if (ATarget.rect().contains(t))
      ATarget.setPixel(t, (ASpread.rect().contains(f) ? ASpread.pixel(f) : 0xFF000000u) | 0xFF000000u);
  };
  auto draw = [&](int i, int at, int phase) {
    for (int a = std::max(phase, 0); a < across; a += phase < 0 ? 1 : s) put(i, at, a);
  };
  if (ADirect == 0 || ADirect == 1) {
    for (int i = 0; i <= AStep && i < spreadExtent; ++i)
      i > c ? draw(i, i + extent - AStep, -1) : draw(i, i / s, i % s);
  } else {
    for (int i = spreadExtent - 1; i >= spreadExtent - 1 - AStep && i >= 0; --i)
      i < spreadExtent - c ? draw(i, AStep + i - spreadExtent, -1) : draw(i, i / s, (s - (i + 1) % s) % s);
  }
  return ATarget;
}

TEST(AnimationAid, GatheringMatchesDrawingLineByLine) {
  const QImage source = Pattern(9, 7, 3), under = Pattern(9, 7, 4);
  for (int d = 0; d < 4; ++d) {
    const QImage spread = SpreadBitmap(source, source.rect(), 4, d);
    const int steps = (d % 2 == 0 ? spread.width() : spread.height()) + 12;
    for (int step = 0; step <= steps; ++step) {
      SCOPED_TRACE(testing::Message() << "direct " << d << " step " << step);
      QImage actual = under.copy();
      GatherSpreadBitmap(actual, spread, step, 4, d);
      ASSERT_EQ(actual, GatherLineByLine(under, spread, step, 4, d));
    }
  }
}

TEST(AnimationAid, SectorFillSweepsTwoOppositeQuadrants) {
  const QImage fresh = test::Filled(6, 6, clLime);
  QImage img = test::Filled(6, 6, clBlack);
  DrawRay(img, img, 100, clRed, true, QPoint(3, 3));
  FillSector(img, fresh, 100, clRed, 2, QPoint(3, 3));
  // Quadrant 0 (top right) and its mirror, quadrant 2, are passed; the centre dot is the colour.
  EXPECT_EQ(At(img, 5, 0), clLime);
  EXPECT_EQ(At(img, 0, 5), clLime);
  EXPECT_EQ(At(img, 0, 0), clBlack);
  EXPECT_EQ(At(img, 3, 3), clRed);
}

// Strips of frames of a few effects, for a person to look at the motion.
TEST_F(EffectFixture, WritesFrameStripsToLookAt) {
  const int effects[] = {9, 11, 17, 20, 32, 37, 39, 43, 45};
  for (int effect : effects) {
    MakeArea(32, 16, 2, 1);
    QImage first = test::Filled(32, 16, clBlack), second = test::Filled(32, 16, clBlack);
    {
      QPainter p(&first);
      p.fillRect(2, 2, 12, 12, ToQColor(clRed));
      QPainter q(&second);
      q.fillRect(0, 0, 32, 4, ToQColor(clLime));
      q.fillRect(10, 4, 4, 12, ToQColor(clYellow));
      q.fillRect(20, 6, 10, 8, ToQColor(clLime));
    }
    SetPages(first, second);
    Start(effect);
    TicksToFinish(1000);
    Tick(1);
    const int ticks = ExpectedTicks(effect, 32, 16);
    const int frames = 12, every = std::max(1, ticks / (frames - 1));
    const QSize cell = Frame().size();
    QImage strip(cell.width() * frames + frames - 1, cell.height(), QImage::Format_RGB32);
    strip.fill(Qt::darkGray);
    QPainter p(&strip);
    for (int f = 0; f < frames; ++f) {
      p.drawImage(f * (cell.width() + 1), 0, Frame());
      for (int t = 0; t < every; ++t) Tick();
    }
    p.end();
    const QString path = test::OutputPath(QStringLiteral("effect_%1.png").arg(effect, 2, 10, QLatin1Char('0')));
    EXPECT_TRUE(strip.save(path)) << path.toStdString();
  }
}

}  // namespace
}  // namespace tavrino
