#pragma once
#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

namespace tavrino {

// The class library's timer: OnTimer runs on the main thread every Interval milliseconds while Enabled.
// Changing Interval or enabling it again starts the period afresh. Tests switch every timer onto a
// manual clock and advance it, so that nothing waits.
class TTimer {
 public:
  TTimer();
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  int Interval() const { return FInterval; }
  void SetInterval(int milliseconds);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);

  std::function<void()> OnTimer;

  // The manual clock: timers started while it is on wait for Advance instead of the event loop.
  static void UseManualClock(bool manual);
  static bool ManualClock();
  // Moves the manual clock on, firing every due timer in the order of its due times.
  static void Advance(int milliseconds);
  static uint64_t ManualTime();

 private:
  void Restart();
  void Fire();

  int FInterval = 1000;
  bool FEnabled = true;
  bool FStarted = false;
  uint64_t FDue = 0;  // on the manual clock
  uint64_t FOrder = 0;
  std::unique_ptr<QTimer> FQTimer;
};

}  // namespace tavrino
