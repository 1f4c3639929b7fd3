#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace tavrino {

// A worker thread hands a call to the main thread and blocks until it has run there. The main thread
// runs pending calls from its event loop, or explicitly through CheckSynchronize wherever it waits for
// workers (a worker blocked in Synchronize could otherwise never finish).

// True on the thread of the application object (or, without one, the thread that loaded the program).
bool IsMainThread();

// Runs Method on the main thread and returns when it has; on the main thread itself it runs at once.
// An exception of Method is passed back to the calling thread.
void Synchronize(const std::function<void()>& Method);

// Runs every call queued by Synchronize; only on the main thread (elsewhere nothing). True when one ran.
bool CheckSynchronize();

// An auto-reset event: a signal wakes one waiter, or the next one to wait.
class TAutoResetEvent {
 public:
  static constexpr int64_t Infinite = -1;

  void SetEvent();
  void ResetEvent();
  // True when signalled within TimeoutMs (Infinite waits without limit); the signal is consumed.
  bool WaitFor(int64_t TimeoutMs);

 private:
  std::mutex FMutex;
  std::condition_variable FCond;
  bool FSignalled = false;
};

}  // namespace tavrino
