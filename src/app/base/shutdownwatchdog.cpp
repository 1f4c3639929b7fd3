/*
 * Runs a countdown on a separate thread that ends in a callback, unless the destructor first sets
 * the shared Disarmed flag and wakes it.
 */
#include "app/base/shutdownwatchdog.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace tavrino {

struct TShutdownWatchdog::TState {
  std::mutex Mutex;
  std::condition_variable Wake;
  bool Disarmed = false;
};

TShutdownWatchdog::TShutdownWatchdog(int IntervalMs, std::function<void()> OnFire)
    : FIntervalMs(IntervalMs),
      FOnFire(OnFire ? std::move(OnFire) : [] { std::_Exit(0); }),
      FState(std::make_shared<TState>()) {}

TShutdownWatchdog::~TShutdownWatchdog() {
  {
    std::lock_guard lock(FState->Mutex);
    FState->Disarmed = true;
  }
  FState->Wake.notify_all();
  if (FThread.joinable()) FThread.join();
}

void TShutdownWatchdog::Arm() {
  // A finished thread stays joinable until joined, so calling again after the countdown has fired
  // starts no second one.
  if (FThread.joinable()) return;
  FThread = std::thread([state = FState, ms = FIntervalMs, fire = FOnFire] {
    std::unique_lock lock(state->Mutex);
    // The predicate absorbs spurious wake-ups: true means disarmed, false that the whole interval,
    // 3000 ms by default, has passed.
    if (state->Wake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return state->Disarmed; })) return;
    lock.unlock();
    fire();
  });
}

TShutdownWatchdog& TShutdownWatchdog::Process() {
  // Never destroyed: it must outlive every other object of the shutdown it watches.
  static auto* watchdog = new TShutdownWatchdog;
  return *watchdog;
}

}  // namespace tavrino
