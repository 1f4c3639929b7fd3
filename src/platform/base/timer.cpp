/*
 * Runs repeating timers either on QTimer or on a manual clock that Advance moves. Changing the
 * interval or the enabled state goes through Restart, which drops the old schedule and picks the
 * clock in force at that moment, so switching the mode leaves a running timer on its old clock
 * until it restarts. Timers on the manual clock stand in one shared list, and the destructor takes
 * them out so that Advance never meets a freed one.
 */
#include "platform/base/timer.h"

#include <QTimer>
#include <algorithm>
#include <vector>

namespace tavrino {
namespace {

struct ManualState {
  bool On = false;
  uint64_t Now = 0;
  uint64_t NextOrder = 0;
  std::vector<TTimer*> Running;
};

ManualState& Manual() {
  static ManualState state;
  return state;
}

}  // namespace

TTimer::TTimer() { Restart(); }

TTimer::~TTimer() {
  auto& running = Manual().Running;
  running.erase(std::remove(running.begin(), running.end(), this), running.end());
}

void TTimer::SetInterval(int milliseconds) {
  if (milliseconds == FInterval) return;
  FInterval = milliseconds;
  Restart();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  Restart();
}

void TTimer::Restart() {
  auto& state = Manual();
  auto& running = state.Running;
  running.erase(std::remove(running.begin(), running.end(), this), running.end());
  if (FQTimer) FQTimer->stop();
  FStarted = FEnabled && FInterval > 0;
  if (!FStarted) return;
  if (state.On) {
    FDue = state.Now + static_cast<uint64_t>(FInterval);
    FOrder = state.NextOrder++;
    running.push_back(this);
    return;
  }
  if (!FQTimer) {
    FQTimer = std::make_unique<QTimer>();
    QObject::connect(FQTimer.get(), &QTimer::timeout, [this] { Fire(); });
  }
  FQTimer->start(FInterval);
}

void TTimer::Fire() {
  if (OnTimer) OnTimer();
}

void TTimer::UseManualClock(bool manual) { Manual().On = manual; }

bool TTimer::ManualClock() { return Manual().On; }

uint64_t TTimer::ManualTime() { return Manual().Now; }

void TTimer::Advance(int milliseconds) {
  auto& state = Manual();
  const uint64_t target = state.Now + static_cast<uint64_t>(std::max(milliseconds, 0));
  for (;;) {
    // A handler may start, stop or free timers, so the next one is looked for afresh each time.
    TTimer* next = nullptr;
    // The earliest due time wins; at equal times the lower order number, the timer scheduled
    // first, goes first.
    for (TTimer* t : state.Running)
      if (t->FDue <= target && (!next || t->FDue < next->FDue || (t->FDue == next->FDue && t->FOrder < next->FOrder)))
        next = t;
    if (!next) break;
    state.Now = next->FDue;
    // Rescheduled before the handler runs, so a restart or stop inside it has the last word. With
    // interval 10, advancing 25 from time 0 fires at 10 and 20 and leaves the next due time at 30.
    next->FDue += static_cast<uint64_t>(next->FInterval);
    next->FOrder = state.NextOrder++;
    next->Fire();
  }
  // A handler that advanced the clock itself has already moved it past the target.
  state.Now = std::max(state.Now, target);
}

}  // namespace tavrino
