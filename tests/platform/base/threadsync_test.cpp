// Calls handed to the main thread, and the auto-reset event.
#include "platform/base/threadsync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/base/errors.h"
#include "testsupport.h"

using namespace tavrino;

namespace {

// Synchronize returns to the worker only after the main thread has run the call, which is how an
// exception thrown there can be caught here.
TEST(ThreadSync, WorkerCallsRunOnTheMainThreadAndErrorsComeBack) {
  EXPECT_TRUE(IsMainThread());
  const std::thread::id mainId = std::this_thread::get_id();
  std::thread::id ranOn;
  QString error;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    EXPECT_FALSE(IsMainThread());
    Synchronize([&] { ranOn = std::this_thread::get_id(); });
    try {
      Synchronize([] { throw Exception(QStringLiteral("failed there")); });
    } catch (const Exception& e) {
      error = e.Message();
    }
    done = true;
  });
  // The main thread has to keep taking calls until the worker is done. Joining straight away would
  // deadlock, with each thread waiting for the other.
  while (!done)
    if (!CheckSynchronize()) std::this_thread::yield();
  worker.join();
  EXPECT_EQ(ranOn, mainId);
  EXPECT_EQ(error, "failed there");
  EXPECT_FALSE(CheckSynchronize());

  // On the main thread the call runs at once.
  bool ran = false;
  Synchronize([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST(ThreadSync, AutoResetEventWakesOnce) {
  TAutoResetEvent event;
  EXPECT_FALSE(event.WaitFor(0));
  event.SetEvent();
  // Signals do not add up: two SetEvent calls release one wait, and the second WaitFor(0) finds
  // nothing.
  event.SetEvent();
  EXPECT_TRUE(event.WaitFor(0));
  EXPECT_FALSE(event.WaitFor(0));
  event.SetEvent();
  event.ResetEvent();
  EXPECT_FALSE(event.WaitFor(0));

  std::thread signaller([&] { event.SetEvent(); });
  // The order of the threads does not matter, because a signal set before the wait begins is kept
  // for it.
  EXPECT_TRUE(event.WaitFor(TAutoResetEvent::Infinite));
  signaller.join();
}

}  // namespace
