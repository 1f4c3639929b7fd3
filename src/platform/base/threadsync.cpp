/*
 * Carries calls from worker threads to the main thread and provides an auto-reset event.
 * Synchronize queues a shared call record, posts a wake-up to the application's event loop and
 * sleeps; CheckSynchronize takes the records in order, runs them, keeps an exception for the
 * caller and wakes the waiters. One mutex guards the queue and the Done flags. Without an
 * application object no wake-up is posted, so the loader thread has to call CheckSynchronize
 * itself.
 */
#include "platform/base/threadsync.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <deque>
#include <memory>
#include <thread>

namespace tavrino {
namespace {

// Static initialisation runs on the thread that loads the program.
const std::thread::id gLoaderThread = std::this_thread::get_id();

struct TSyncCall {
  std::function<void()> Method;
  std::exception_ptr Error;
  bool Done = false;
};

// Never destroyed: a worker may still wait in Synchronize while the program exits, and destroying a
// condition variable with a waiter blocks.
struct TSyncState {
  std::mutex Mutex;
  std::condition_variable Done;
  std::deque<std::shared_ptr<TSyncCall>> Queue;
};
TSyncState& SyncState() {
  static TSyncState* state = new TSyncState;
  return *state;
}

void WakeMainThread() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app) QMetaObject::invokeMethod(app, [] { CheckSynchronize(); }, Qt::QueuedConnection);
}

}  // namespace

bool IsMainThread() {
  if (QCoreApplication* app = QCoreApplication::instance()) return app->thread() == QThread::currentThread();
  return std::this_thread::get_id() == gLoaderThread;
}

void Synchronize(const std::function<void()>& Method) {
  if (IsMainThread()) {
    Method();
    return;
  }
  auto call = std::make_shared<TSyncCall>();
  call->Method = Method;
  TSyncState& state = SyncState();
  {
    std::lock_guard lock(state.Mutex);
    state.Queue.push_back(call);
  }
  WakeMainThread();
  std::unique_lock lock(state.Mutex);
  state.Done.wait(lock, [&] { return call->Done; });
  if (call->Error) std::rethrow_exception(call->Error);
}

bool CheckSynchronize() {
  if (!IsMainThread()) return false;
  TSyncState& state = SyncState();
  bool ran = false;
  for (;;) {
    std::shared_ptr<TSyncCall> call;
    {
      std::lock_guard lock(state.Mutex);
      if (state.Queue.empty()) break;
      call = state.Queue.front();
      state.Queue.pop_front();
    }
    // Runs without the lock, so other workers can queue calls meanwhile and the method may itself
    // call CheckSynchronize.
    try {
      call->Method();
    } catch (...) {
      call->Error = std::current_exception();
    }
    {
      std::lock_guard lock(state.Mutex);
      // Set under the lock after Error is stored, so a worker that sees Done can read Error
      // without a race.
      call->Done = true;
    }
    // Workers share one condition variable and each checks its own call; waking just one could
    // pick the wrong worker and leave the right one asleep.
    state.Done.notify_all();
    ran = true;
  }
  return ran;
}

void TAutoResetEvent::SetEvent() {
  {
    std::lock_guard lock(FMutex);
    // A flag, not a count: two signals before a wait release one waiter.
    FSignalled = true;
  }
  FCond.notify_one();
}

void TAutoResetEvent::ResetEvent() {
  std::lock_guard lock(FMutex);
  FSignalled = false;
}

bool TAutoResetEvent::WaitFor(int64_t TimeoutMs) {
  std::unique_lock lock(FMutex);
  if (TimeoutMs < 0)
    FCond.wait(lock, [this] { return FSignalled; });
  else if (!FCond.wait_for(lock, std::chrono::milliseconds(TimeoutMs), [this] { return FSignalled; }))
    return false;
  // Cleared while the lock is still held, so no second waiter sees the same signal.
  FSignalled = false;
  return true;
}

}  // namespace tavrino
