#include "ledscreen/base/mmtimer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ledscreen/base/ledscreenerror.h"
#include "platform/base/clock.h"
#include "testsupport.h"

using namespace tavrino;

namespace {

// A manager without its thread, driven one pass at a time on a clock the test sets.
class MMTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTickSource([this] { return FTick.load(); });
    test::Messages().clear();
  }
  void TearDown() override { SetTickSource({}); }

  void RunAt(uint32_t tick) {
    FTick = tick;
    FMgr->ProcessAsyncTimers();
    FMgr->ProcessSyncTimers();
  }

  std::atomic<uint32_t> FTick{1000};
  std::shared_ptr<TMMTimerMgr> FMgr = std::make_shared<TMMTimerMgr>(false);
};

TEST_F(MMTimerTest, NewTimerIsEnabledAtOneSecondButWaitsForAHandler) {
  TMMTimer timer(nullptr, FMgr);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000u);
  EXPECT_TRUE(timer.SyncEvent());
  EXPECT_EQ(timer.RepeatCount(), 0u);
  EXPECT_DOUBLE_EQ(timer.FPS(), 1.0);

  RunAt(5000);
  EXPECT_EQ(timer.ExecCount(), 0u);

  int fired = 0;
  TMMTimerObject* sender = nullptr;
  timer.SetOnTimer([&](TMMTimerObject* s) { ++fired, sender = s; });
  RunAt(5000);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(sender, timer.TimerObject());
  EXPECT_EQ(timer.ExecCount(), 1u);
  EXPECT_DOUBLE_EQ(timer.ActualFPS(), 0.25);  // 4000 ms since creation

  RunAt(5999);  // the next period counts from the firing
  EXPECT_EQ(fired, 1);
  RunAt(6000);
  EXPECT_EQ(fired, 2);
  EXPECT_DOUBLE_EQ(timer.ActualFPS(), 1.0);
}

TEST_F(MMTimerTest, IntervalZeroStopsFiringAndBlocksEnabling) {
  TMMTimer timer(nullptr, FMgr);
  int fired = 0;
  timer.SetOnTimer([&](TMMTimerObject*) { ++fired; });
  timer.SetInterval(0);
  RunAt(100000);
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(timer.Enabled());  // Interval 0 does not touch Enabled
  EXPECT_EQ(timer.FPS(), 0.0);

  timer.SetEnabled(false);
  timer.SetEnabled(true);  // refused while the interval is 0
  EXPECT_FALSE(timer.Enabled());

  timer.SetInterval(10);  // restarts the period at 100000
  timer.SetEnabled(true);
  RunAt(100009);
  EXPECT_EQ(fired, 0);
  RunAt(100010);
  EXPECT_EQ(fired, 1);
}

TEST_F(MMTimerTest, FpsSetsTheIntervalRoundingHalvesToEven) {
  struct Case {
    const char* Name;
    double Fps;
    uint32_t Interval;
  } cases[] = {
      {"400 gives 2.5, rounded to even", 400, 2},
      {"zero counts as 1/65535", 0, 65535000},
      {"tiny counts as 1/65535", 1e-9, 65535000},
      {"above 1000 counts as 1000", 5000, 1},
      {"exact", 25, 40},
      {"1000/3", 3, 333},
      {"1000/1.6 = 625", 1.6, 625},
      {"negative is ignored", -1, 777},
      {"NaN is ignored", std::nan(""), 777},
      {"infinity counts as 1000", std::numeric_limits<double>::infinity(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMMTimer timer(nullptr, FMgr);
    timer.SetInterval(777);
    timer.SetFPS(c.Fps);
    EXPECT_EQ(timer.Interval(), c.Interval);
  }
}

TEST_F(MMTimerTest, FpsDoesNotRestartThePeriodButIntervalDoes) {
  TMMTimer timer(nullptr, FMgr);
  int fired = 0;
  timer.SetOnTimer([&](TMMTimerObject*) { ++fired; });
  timer.SetInterval(100);  // period from 1000
  FTick = 1090;
  timer.SetFPS(20);  // 50 ms, still counted from 1000
  RunAt(1090);
  EXPECT_EQ(fired, 1);

  FTick = 1130;
  timer.SetInterval(100);  // restarts at 1130
  RunAt(1229);
  EXPECT_EQ(fired, 1);
  RunAt(1230);
  EXPECT_EQ(fired, 2);
}

TEST_F(MMTimerTest, RepeatCountFiresExactlyThatOftenPerEnabling) {
  TMMTimer timer(nullptr, FMgr);
  int fired = 0;
  timer.SetOnTimer([&](TMMTimerObject*) { ++fired; });
  timer.SetInterval(10);
  timer.SetRepeatCount(3);
  uint32_t tick = 1000;
  for (int i = 0; i < 10; ++i) RunAt(tick += 10);
  EXPECT_EQ(fired, 3);
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(timer.ExecCount(), 0u);  // disabling resets the count

  timer.SetEnabled(true);
  for (int i = 0; i < 10; ++i) RunAt(tick += 10);
  EXPECT_EQ(fired, 6);
  EXPECT_FALSE(timer.Enabled());
}

TEST_F(MMTimerTest, TickWrapNeitherStallsNorDoubleFires) {
  FTick = 0xFFFFFFF0u;
  TMMTimer timer(nullptr, FMgr);
  std::vector<uint32_t> firedAt;
  timer.SetOnTimer([&](TMMTimerObject*) { firedAt.push_back(FTick); });
  timer.SetInterval(100);  // period from 0xFFFFFFF0
  for (uint32_t t : {0xFFFFFFFFu, 0x00000000u, 0x00000053u, 0x00000054u, 0x00000054u, 0x00000055u, 0x000000B7u,
                     0x000000B8u})
    RunAt(t);
  EXPECT_EQ(firedAt, (std::vector<uint32_t>{0x54, 0xB8}));
}

TEST_F(MMTimerTest, PassesFireOnlyTheirOwnKind) {
  TMMTimer sync(nullptr, FMgr), async(nullptr, FMgr);
  int syncFired = 0, asyncFired = 0;
  sync.SetOnTimer([&](TMMTimerObject*) { ++syncFired; });
  async.SetOnTimer([&](TMMTimerObject*) { ++asyncFired; });
  async.SetSyncEvent(false);
  FTick = 3000;
  FMgr->ProcessAsyncTimers();
  EXPECT_EQ(asyncFired, 1);
  EXPECT_EQ(syncFired, 0);
  FMgr->ProcessSyncTimers();
  EXPECT_EQ(asyncFired, 1);
  EXPECT_EQ(syncFired, 1);
}

TEST_F(MMTimerTest, FailingHandlerIsReportedAndKeepsItsPeriod) {
  TMMTimer failing(nullptr, FMgr), other(nullptr, FMgr);
  int failed = 0, fired = 0;
  failing.SetOnTimer([&](TMMTimerObject*) {
    ++failed;
    throw ELEDScreenError(QStringLiteral("处理失败"));
  });
  other.SetOnTimer([&](TMMTimerObject*) { ++fired; });
  failing.SetInterval(10);
  other.SetInterval(10);
  RunAt(1010);
  RunAt(1015);
  RunAt(1020);
  EXPECT_EQ(failed, 2);
  EXPECT_EQ(fired, 2);  // the pass went on after the failure
  ASSERT_EQ(test::Messages().size(), 2u);
  EXPECT_EQ(test::Messages()[0].Kind, TMsgKind::mkError);
  EXPECT_EQ(test::Messages()[0].Text, QStringLiteral("处理失败"));
}

TEST_F(MMTimerTest, FailingHandlerStillHonoursTheRepeatCount) {
  TMMTimer timer(nullptr, FMgr);
  timer.SetOnTimer([](TMMTimerObject*) { throw std::runtime_error("boom"); });
  timer.SetInterval(1);
  timer.SetRepeatCount(2);
  for (uint32_t t = 1001; t < 1010; ++t) RunAt(t);
  EXPECT_EQ(test::Messages().size(), 2u);
  EXPECT_EQ(test::Messages()[0].Text, QStringLiteral("boom"));
  EXPECT_FALSE(timer.Enabled());
}

TEST_F(MMTimerTest, HandlersMayCreateAndDestroyTimersDuringAPass) {
  std::vector<int> order;
  auto first = std::make_unique<TMMTimer>(nullptr, FMgr);
  auto second = std::make_unique<TMMTimer>(nullptr, FMgr);
  auto third = std::make_unique<TMMTimer>(nullptr, FMgr);
  std::unique_ptr<TMMTimer> created;
  first->SetOnTimer([&](TMMTimerObject*) {
    order.push_back(1);
    second.reset();  // a later timer goes before its turn
    if (!created) {
      created = std::make_unique<TMMTimer>(nullptr, FMgr);
      created->SetInterval(1);
      created->SetOnTimer([&](TMMTimerObject*) { order.push_back(4); });
    }
  });
  second->SetOnTimer([&](TMMTimerObject*) { order.push_back(2); });
  third->SetOnTimer([&](TMMTimerObject*) {
    order.push_back(3);
    third.reset();  // a timer frees itself from its own handler
  });
  RunAt(2000);
  EXPECT_EQ(order, (std::vector<int>{1, 3}));  // the new timer waits for the next pass
  EXPECT_EQ(FMgr->Count(), 2);

  order.clear();
  RunAt(3000);
  EXPECT_EQ(order, (std::vector<int>{1, 4}));
}

// The thread sleeps as long as NextDue says: the first timer of a kind that can fire, counted as the
// passes count it; nothing when no timer can fire at all.
TEST_F(MMTimerTest, NextDueIsTheWaitForTheFirstTimerThatCanFire) {
  EXPECT_EQ(FMgr->NextDue(), -1);
  TMMTimer sync(nullptr, FMgr), async(nullptr, FMgr);
  sync.SetInterval(100);  // period from 1000
  async.SetInterval(40);
  async.SetSyncEvent(false);
  FTick = 1030;
  EXPECT_EQ(FMgr->NextDue(), -1);  // enabled, but neither has a handler

  sync.SetOnTimer([](TMMTimerObject*) {});
  EXPECT_EQ(FMgr->NextDue(true), 70);
  EXPECT_EQ(FMgr->NextDue(false), -1);
  async.SetOnTimer([](TMMTimerObject*) {});
  EXPECT_EQ(FMgr->NextDue(false), 10);
  EXPECT_EQ(FMgr->NextDue(), 10);

  FTick = 1045;  // overdue is due now
  EXPECT_EQ(FMgr->NextDue(false), 0);
  FMgr->ProcessAsyncTimers();  // fired: the next one is a whole period on
  EXPECT_EQ(FMgr->NextDue(false), 40);
  EXPECT_EQ(FMgr->NextDue(), 40);

  async.SetEnabled(false);
  EXPECT_EQ(FMgr->NextDue(), 55);
  sync.SetInterval(0);
  EXPECT_EQ(FMgr->NextDue(), -1);

  FTick = 0xFFFFFFF0u;  // across the tick wrap
  sync.SetInterval(100);
  FTick = 0x10;
  EXPECT_EQ(FMgr->NextDue(), 68);
}

TEST_F(MMTimerTest, TimerOutlivingItsManagerStaysUsable) {
  auto timer = std::make_unique<TMMTimer>(nullptr, FMgr);
  EXPECT_EQ(FMgr->Count(), 1);
  FMgr.reset();
  timer->SetInterval(5);
  EXPECT_EQ(timer->Interval(), 5u);
  timer.reset();
}

// The real thread: main-thread timers fire on the main thread, and ending the manager returns even
// while the thread waits for a main-thread pass nobody will run.
TEST(MMTimerThread, FiresOnTheMainThreadAndShutsDownWhileASyncPassIsPending) {
  auto mgr = std::make_shared<TMMTimerMgr>();
  TMMTimer sync(nullptr, mgr), async(nullptr, mgr);
  std::atomic<int> syncFired{0}, asyncFired{0}, asyncAtLastSync{0};
  std::atomic<bool> onMainThread{true}, offMainThread{true};
  QThread* mainThread = QCoreApplication::instance()->thread();
  sync.SetInterval(1);
  sync.SetOnTimer([&](TMMTimerObject*) {
    ++syncFired;
    asyncAtLastSync = asyncFired.load();
    if (QThread::currentThread() != mainThread) onMainThread = false;
  });
  async.SetInterval(1);
  async.SetSyncEvent(false);
  async.SetOnTimer([&](TMMTimerObject*) {
    ++asyncFired;
    if (QThread::currentThread() == mainThread) offMainThread = false;
  });

  QDeadlineTimer deadline(30000);
  while (syncFired < 3 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_GE(syncFired, 3);
  EXPECT_TRUE(onMainThread);

  // Stop serving the main-thread pass; the thread runs its own pass once more after the last pass we
  // served and then waits for ours. Counted from that pass, not from now: by now the thread may already
  // have run it and be waiting.
  const int before = asyncAtLastSync;
  while (asyncFired < before + 1 && !deadline.hasExpired()) std::this_thread::yield();
  ASSERT_GT(asyncFired, before);
  EXPECT_TRUE(offMainThread);
  mgr.reset();  // must return
  QCoreApplication::processEvents();  // a stale queued pass is gone with the manager
  SUCCEED();
}

// An idle thread sleeps without end, and one waiting for a timer an hour away sleeps that hour: a
// timer set meanwhile must end the sleep.
TEST(MMTimerThread, ASleepingThreadServesATimerSetWhileItSlept) {
  auto mgr = std::make_shared<TMMTimerMgr>();
  TMMTimer timer(nullptr, mgr), far(nullptr, mgr);
  std::atomic<int> fired{0};
  far.SetSyncEvent(false);
  far.SetInterval(3600 * 1000);
  far.SetOnTimer([](TMMTimerObject*) {});
  timer.SetSyncEvent(false);
  timer.SetInterval(3600 * 1000);
  timer.SetOnTimer([&](TMMTimerObject*) { ++fired; });
  timer.SetInterval(1);

  QDeadlineTimer deadline(30000);
  while (fired < 2 && !deadline.hasExpired()) std::this_thread::yield();
  EXPECT_GE(fired, 2);

  timer.SetEnabled(false);
  far.SetEnabled(false);  // nothing left to fire: the thread sleeps until a timer is set
  const int before = fired;
  timer.SetEnabled(true);
  while (fired < before + 2 && !deadline.hasExpired()) std::this_thread::yield();
  EXPECT_GE(fired, before + 2);
  mgr.reset();
}

TEST(MMTimerThread, ProgramManagerIsMadeOnce) {
  auto mgr = TimerMgr();
  EXPECT_EQ(mgr, TimerMgr());
  TMMTimer timer;
  EXPECT_EQ(mgr->Count(), 1);
}

}  // namespace
