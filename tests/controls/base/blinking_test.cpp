/*
 * Checks the shared blink list under a manual clock, using a fake control that logs each state
 * with its time. The list exists from the first control added to the last one removed, and a
 * control that answers false to QueryBlinking is told nothing.
 */
#include <gtest/gtest.h>

#include "controls/base/blinking.h"

using namespace tavrino;
using namespace tavrino::rz;

namespace {

struct Blinker : IRzBlinkingControl {
  bool Blinking = true;
  std::vector<std::pair<TBlinkState, uint64_t>> States;
  bool QueryBlinking() override { return Blinking; }
  void SetBlinkState(TBlinkState state) override { States.push_back({state, TTimer::ManualTime()}); }
};

TEST(Blinking, OneProcessWideListFlipsAndTellsBlinkingControls) {
  TTimer::UseManualClock(true);
  const uint64_t t0 = TTimer::ManualTime();
  Blinker on, off;
  off.Blinking = false;
  EXPECT_EQ(BlinkingControlsList(), nullptr);
  AddBlinkingControl(&on);
  AddBlinkingControl(&off);
  ASSERT_NE(BlinkingControlsList(), nullptr);
  EXPECT_EQ(BlinkingControlsList()->BlinkState(), bsOff);
  BlinkingControlsList()->IntervalOn = 300;
  BlinkingControlsList()->IntervalOff = 700;
  TTimer::Advance(2400);
  // The first tick after the off interval shows the normal colour; the blink colour then shows for the
  // on interval.
  using States = std::vector<std::pair<TBlinkState, uint64_t>>;
  // The first wait of 500 was already running when the intervals were set. After it the gaps are
  // 700, 300 and 700; the next flip, at 2500, lies beyond the 2400 advanced.
  EXPECT_EQ(on.States, (States{{bsOn, t0 + 500}, {bsOff, t0 + 1200}, {bsOn, t0 + 1500}, {bsOff, t0 + 2200}}));
  EXPECT_TRUE(off.States.empty());
  RemoveBlinkingControl(&off);
  EXPECT_NE(BlinkingControlsList(), nullptr);
  RemoveBlinkingControl(&on);
  EXPECT_EQ(BlinkingControlsList(), nullptr);
  TTimer::UseManualClock(false);
}

}  // namespace
