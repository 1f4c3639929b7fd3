#pragma once
// A clock the painter tests drive by hand, and helpers to let asynchronous painters run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "gif/gifpainter.h"
#include "platform/base/threadsync.h"

namespace tavrino::gif::testing {

// Time moves only when a painter waits or sleeps; every wait is recorded. A wait without limit really
// blocks until the painter's event is signalled.
class TTestClock : public TPainterClock {
 public:
  TTestClock() { SetPainterClock(this); }
  ~TTestClock() override { SetPainterClock(nullptr); }

  uint32_t Now() override { return FTime; }
  void Sleep(uint32_t Ms) override { FTime += Ms; }
  void Yield() override {}
  bool WaitFor(TAutoResetEvent& Event, int64_t TimeoutMs) override {
    {
      std::lock_guard lock(FMutex);
      FWaits.push_back(TimeoutMs);
    }
    if (Event.WaitFor(0)) return true;
    if (TimeoutMs < 0) return Event.WaitFor(TimeoutMs);
    FTime += uint32_t(TimeoutMs);
    return false;
  }
  void Advance(uint32_t Ms) { FTime += Ms; }
  void Set(uint32_t Ms) { FTime = Ms; }
  std::vector<int64_t> Waits() {
    std::lock_guard lock(FMutex);
    return FWaits;
  }

 private:
  std::atomic<uint32_t> FTime{100000};
  std::mutex FMutex;
  std::vector<int64_t> FWaits;
};

// Runs the painters' main-thread calls until Done holds; a generous bound only keeps a broken painter
// from hanging the test program.
inline bool PumpUntil(const std::function<bool()>& Done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!Done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    if (!CheckSynchronize()) std::this_thread::yield();
  }
  return true;
}

}  // namespace tavrino::gif::testing
