/*
 * Drives TTimer by a clock that moves only through Advance, so firing times can be checked exactly
 * and without waiting. The clock mode is static and shared by the timers, so each test holds a
 * ManualClock while it runs.
 */
#include "platform/base/timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tavrino;

namespace {

// The destructor switches the mode back even when a test returns early.
struct ManualClock {
  ManualClock() { TTimer::UseManualClock(true); }
  ~ManualClock() { TTimer::UseManualClock(false); }
};

TEST(Timer, FiresOnTheManualClockInDueOrder) {
  ManualClock clock;
  std::vector<std::pair<char, uint64_t>> fired;
  TTimer a, b;
  a.OnTimer = [&] { fired.push_back({'a', TTimer::ManualTime()}); };
  b.OnTimer = [&] { fired.push_back({'b', TTimer::ManualTime()}); };
  a.SetInterval(300);
  b.SetInterval(200);
  // Stops one unit short of 600, where both timers are due.
  TTimer::Advance(599);
  EXPECT_EQ(fired, (std::vector<std::pair<char, uint64_t>>{{'b', 200}, {'a', 300}, {'b', 400}}));
  fired.clear();
  TTimer::Advance(1);
  EXPECT_EQ(fired.size(), 2u);  // both due at 600: the one started first fires first... then the other
  fired.clear();
  // A new interval starts its period afresh; a disabled timer stays quiet.
  a.SetInterval(50);
  b.SetEnabled(false);
  TTimer::Advance(120);
  // The new period counts from 600, giving 650 and 700; 750 lies beyond the end at 720.
  EXPECT_EQ(fired, (std::vector<std::pair<char, uint64_t>>{{'a', 650}, {'a', 700}}));
  fired.clear();
  a.SetInterval(0);
  TTimer::Advance(1000);
  EXPECT_TRUE(fired.empty());
}

TEST(Timer, HandlersMayStopOrFreeTimers) {
  ManualClock clock;
  auto victim = std::make_unique<TTimer>();
  int victimTicks = 0, killerTicks = 0;
  victim->SetInterval(100);
  victim->OnTimer = [&] { ++victimTicks; };
  TTimer killer;
  killer.SetInterval(50);
  killer.OnTimer = [&] {
    ++killerTicks;
    // Frees the other timer at 50, before its first tick at 100 and while Advance is still
    // running.
    victim.reset();
    killer.SetEnabled(false);
  };
  TTimer::Advance(500);
  EXPECT_EQ(killerTicks, 1);
  EXPECT_EQ(victimTicks, 0);
}

}  // namespace
