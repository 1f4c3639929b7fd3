/*
 * Checks how effect numbers turn into effect objects and how those objects drive an area's pages.
 * The first tests look effects up in a registry of their own or through the free functions, and
 * compare the classes of the results by typeid. The fixture tests build a screen with one area,
 * then read its timer interval back or tick its effect by hand in preview and follow the page
 * index and a lit dot. A number given to RegisterAnimation outlasts the test that adds it, so a
 * new test needs a number of its own.
 */
#include "ledscreen/screen/effectregistry.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "ledscreen/base/ledscreenerror.h"
#include "ledscreenfixture.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

// Both types inherit everything unchanged, so typeid is what tells their objects apart in the
// lookups below.
struct EffectA : TAnimateClass {};
struct EffectB : TAnimateClass {};

TEST(EffectRegistry, NumbersWithoutAClassGiveEffectMinusOne) {
  struct Row {
    const char* Name;
    int Number;
  } rows[] = {{"beyond the catalogue", 46}, {"negative", -5}, {"large", 1000000}, {"none itself", -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TAnimateIntfPtr first = GetElementAnimation(row.Number), second = GetElementAnimation(row.Number);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(typeid(*first), typeid(TAnimateNone));
    EXPECT_NE(first, second) << "every lookup makes its own object";
    TAnimateIntfPtr background = GetBgAnimation(row.Number);
    ASSERT_TRUE(background);
    EXPECT_EQ(typeid(*background), typeid(TBgAnimateNone));
  }
}

TEST(EffectRegistry, LookupTakesTheFirstEntryOfANumberAndFallsBackToTheFirstEntry) {
  TAnimateMgr mgr;
  EXPECT_EQ(mgr.GetIntfByNO(0), nullptr) << "an empty registry answers nothing";
  EXPECT_FALSE(mgr.HasExists(0));
  // Number 7 goes in first although 3 is lower, so the answer for 99 shows that the order of
  // adding counts and not the order of the numbers.
  mgr.AddIntf(7, AnimateClassOf<EffectA>());
  mgr.AddIntf(3, AnimateClassOf<EffectB>());
  mgr.AddIntf(3, AnimateClassOf<EffectA>());  // no check here: the first of a number wins
  EXPECT_TRUE(mgr.HasExists(3));
  EXPECT_EQ(typeid(*mgr.GetIntfByNO(3)), typeid(EffectB));
  EXPECT_EQ(typeid(*mgr.GetIntfByNO(99)), typeid(EffectA)) << "unknown numbers take the first entry";
}

TEST(EffectRegistry, RegisteringANumberTwiceFailsWithItsText) {
  RegisterAnimation(1001, AnimateClassOf<EffectA>());
  EXPECT_EQ(typeid(*GetElementAnimation(1001)), typeid(EffectA));
  try {
    RegisterAnimation(1001, AnimateClassOf<EffectB>());
    FAIL() << "no failure";
  } catch (const ELEDScreenError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("动画方式 NO.1001 已经在系统中注册"));
  }
  EXPECT_EQ(typeid(*GetElementAnimation(1001)), typeid(EffectA)) << "the first registration stays";
  try {
    // The background catalogue holds -1 from the start, so even the first attempt to register it
    // must fail.
    RegisterBgAnimation(-1, AnimateClassOf<EffectB>());
    FAIL() << "no failure";
  } catch (const ELEDScreenError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("动画方式 NO.-1 已经在系统中注册"));
  }
}

TEST(EffectRegistry, BaseEffectDoesNothingAndNeverFinishes) {
  // The null arguments show that the base hooks leave the element alone.
  TAnimateClass base;
  base.OnInitAnimateData(nullptr);
  base.OnAnimateExecute(nullptr);
  base.OnDrawExecute(nullptr);
  base.SetActivePage(nullptr, 3);
  EXPECT_FALSE(base.HasFinished());
}

class SpeedLevels : public LEDScreenFixture {};

TEST_F(SpeedLevels, EveryLevelSetsItsIntervalAndReadsBack) {
  const uint32_t expected[16] = {350, 300, 250, 220, 180, 140, 120, 100, 80, 60, 40, 20, 10, 5, 2, 1};
  MakeScreen(32, 16);
  TLEDElement* e = AddArea(0, 0, 8, 8);
  for (int level = 1; level <= 16; ++level) {
    e->SetAnimateSpeed(level);
    EXPECT_EQ(e->AMTimer().Interval(), expected[level - 1]) << "level " << level;
    EXPECT_EQ(e->AnimateSpeed(), level);
  }
}

TEST_F(SpeedLevels, IntervalsOutsideTheTableReadAsTheFastestLevel) {
  MakeScreen(32, 16);
  TLEDElement* e = AddArea(0, 0, 8, 8);
  // Reading looks for the exact interval: 7 lies between level 13 (10) and level 14 (5) and
  // matches neither, so it reads as 16, as 0 and 1000 do.
  struct Row {
    const char* Name;
    uint32_t Interval;
    int Level;
  } rows[] = {{"between levels", 7, 16}, {"the fastest", 1, 16}, {"slower than all", 1000, 16}, {"zero", 0, 16},
              {"level 7", 120, 7}};
  for (const Row& row : rows) {
    e->AMTimer().SetInterval(row.Interval);
    EXPECT_EQ(e->AnimateSpeed(), row.Level) << row.Name;
  }
  // Setting clamps to the nearer end of the table, unlike reading: 0 becomes level 1 and 40
  // becomes level 16.
  e->SetAnimateSpeed(0);
  EXPECT_EQ(e->AMTimer().Interval(), 350u) << "below the table: the slowest level";
  e->SetAnimateSpeed(40);
  EXPECT_EQ(e->AMTimer().Interval(), 1u) << "above the table: the fastest level";
}

class AnimateNone : public LEDScreenFixture {};

TEST_F(AnimateNone, ShowsThePagesInTurnAndNeverFinishes) {
  MakeScreen(64, 32);
  TLEDElement* e = AddArea(0, 0, 32, 16);
  // The end column is exclusive: columns 32 to 63 are lit, which is the whole of page 1, so dot
  // (5, 5) tells that page from the other two.
  e->SetSourceGraphic(Columns(96, 16, 32, 64));  // three pages, the middle one lit
  ASSERT_EQ(e->PageCount(), 3);
  ASSERT_EQ(typeid(*e->AnimateIntf()), typeid(TAnimateNone));
  FScreen->SetIsPreview(true);
  EXPECT_EQ(e->ActivePageIndex(), 0);
  std::vector<int> shown;
  for (int tick = 0; tick < 5; ++tick) {
    e->DoAnimateTimer();
    shown.push_back(e->ActivePageIndex());
    EXPECT_FALSE(e->AnimateIntf()->HasFinished());
    EXPECT_EQ(Lit(5, 5), e->ActivePageIndex() == 1) << "tick " << tick;
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1, 2}));
}

TEST_F(AnimateNone, PreviewStartsOnTheFirstPageWhicheverPageTheDesignShowed) {
  MakeScreen(64, 32);
  TLEDElement* e = AddArea(0, 0, 32, 16);
  e->SetSourceGraphic(Columns(96, 16, 32, 64));
  // Page 1 is the lit one, so a preview that kept the design's page would leave dot (5, 5) lit.
  e->SetActivePageIndex(1);
  ASSERT_TRUE(Lit(5, 5));
  FScreen->SetIsPreview(true);
  EXPECT_EQ(e->ActivePageIndex(), 0);
  EXPECT_FALSE(Lit(5, 5)) << "page 0 is dark";
}

}  // namespace
