#pragma once
#include <functional>
#include <memory>
#include <thread>

namespace tavrino {

// Ends the process a fixed time after the close was accepted, should it still be running then. It
// waits on a thread of its own, so a main thread that hangs cannot hold it up.
class TShutdownWatchdog {
 public:
  // OnFire runs on the watchdog's thread; the default ends the process at once.
  explicit TShutdownWatchdog(int IntervalMs = 3000, std::function<void()> OnFire = {});
  // Destroying an armed watchdog disarms it.
  ~TShutdownWatchdog();
  TShutdownWatchdog(const TShutdownWatchdog&) = delete;
  TShutdownWatchdog& operator=(const TShutdownWatchdog&) = delete;

  // The first call starts the countdown; later calls change nothing.
  void Arm();
  bool Armed() const { return FThread.joinable(); }
  int Interval() const { return FIntervalMs; }

  // The program's own watchdog, alive until the process ends.
  static TShutdownWatchdog& Process();

 private:
  struct TState;
  int FIntervalMs;
  std::function<void()> FOnFire;
  std::shared_ptr<TState> FState;
  std::thread FThread;
};

}  // namespace tavrino
