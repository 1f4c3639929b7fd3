/*
 * Runs interval timers from one worker thread, which sleeps until the earliest is due, runs the
 * async handlers itself, then has the main thread run the sync ones and waits for that pass. Timer
 * records are shared between the manager's list and the TMMTimer objects through which callers
 * change them. One recursive lock, common to a manager and its records, guards their fields and
 * stays held while handlers run. Changes that can move the next due time are made under it and
 * then wake the thread. A TMMTimer holds its manager weakly, so either may go first.
 */
#include "ledscreen/base/mmtimer.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/base/clock.h"
#include "platform/system/dmservices.h"
#include "platform/base/errors.h"
#include "platform/system/messagebox.h"
#include "platform/system/trace.h"

namespace tavrino {
namespace {

// Rethrows the stored exception to pick the text by its type. An unknown type gives an empty
// string, which the caller replaces with a general message.
QString FailureText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return {};
}

// A failing handler is shown like any unhandled error, always from the main thread.
void ReportTimerFailure(std::exception_ptr failure) {
  QString text = FailureText(failure);
  // Captures the text by value because a queued call runs after this function has returned.
  // Queuing also lets the timer thread go on and release the manager's lock instead of holding it
  // while the message is up.
  auto show = [text] {
    ShowMessage(TMsgKind::mkError, LangText(QStringLiteral("提示框/错误")),
                text.isEmpty() ? LangText(QStringLiteral("提示框/未知错误")) : text);
  };
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread())
    show();
  else if (app)
    QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
  else
    DebugPrint("TMMTimer", text);
}

}  // namespace

// ---- TMMTimerObject

TMMTimerObject::TMMTimerObject(std::shared_ptr<std::recursive_mutex> ALock)
    : FLastTickCount(GetTickCount()), FLock(std::move(ALock)) {}

// Both directions reset the run count, and enabling starts a full period. A call that changes
// nothing keeps count and period as they are.
void TMMTimerObject::SetEnabled(bool AValue) {
  if (AValue && FInterval == 0) return;
  if (AValue == FEnabled) return;
  FEnabled = AValue;
  FExecCount = 0;
  if (AValue) FLastTickCount = GetTickCount();
}

void TMMTimerObject::DoTimer() {
  ++FExecCount;
  // A copy, so that a handler may replace itself or free its timer while it runs.
  TMMTimerEvent handler = FOnTimer;
  // Done in a destructor so that a throwing handler still uses up one of its repeats. With a
  // repeat count of 3 the third run disables the timer, which also sets FExecCount back to 0.
  struct RepeatCheck {
    TMMTimerObject* Self;
    ~RepeatCheck() {
      if (Self->FRepeatCount != 0 && Self->FExecCount >= Self->FRepeatCount) Self->SetEnabled(false);
    }
  } check{this};
  if (handler) handler(this);
}

// ---- TMMTimerMgr

TMMTimerMgr::TMMTimerMgr(bool AStartThread) : FLock(std::make_shared<std::recursive_mutex>()) {
  if (AStartThread) FTimerThread = std::make_unique<TMMTimerThread>(*this);
}

TMMTimerMgr::~TMMTimerMgr() {
  // The thread goes first: it may be waiting for a main-thread pass that will never run now.
  FTimerThread.reset();
  // Records still held by a TMMTimer outlive the list, and the lock they share lives on with them.
  std::lock_guard lock(*FLock);
  while (!FTimerList.empty()) FTimerList.pop_back();
}

std::shared_ptr<TMMTimerObject> TMMTimerMgr::AddTimer() {
  auto timer = std::make_shared<TMMTimerObject>(FLock);
  std::lock_guard lock(*FLock);
  FTimerList.push_back(timer);
  return timer;
}

// From another thread this waits for a running pass, so the handler is not running once it
// returns. From inside a handler the recursive lock lets it through, and the slot is only emptied.
void TMMTimerMgr::DeleteTimer(TMMTimerObject* TimerObject) {
  std::lock_guard lock(*FLock);
  auto it = std::find_if(FTimerList.begin(), FTimerList.end(),
                         [TimerObject](const auto& t) { return t.get() == TimerObject; });
  if (it == FTimerList.end()) return;
  if (FPassDepth > 0) {
    it->reset();  // a running pass walks by index
    FHasHoles = true;
  } else {
    FTimerList.erase(it);
  }
}

void TMMTimerMgr::ProcessSyncTimers() { ProcessTimers(true); }
void TMMTimerMgr::ProcessAsyncTimers() { ProcessTimers(false); }

// Holds the lock for the whole pass. Handlers may change timers because the lock is recursive;
// other threads wait until the pass ends.
void TMMTimerMgr::ProcessTimers(bool ASync) {
  std::lock_guard lock(*FLock);
  const uint32_t now = GetTickCount();
  ++FPassDepth;
  // Timers added by a handler wait for the next pass.
  const size_t count = FTimerList.size();
  for (size_t i = 0; i < count; ++i) {
    TMMTimerObject* t = FTimerList[i].get();
    if (!t || !t->FEnabled || t->FInterval == 0 || t->FSyncEvent != ASync || !t->FOnTimer) continue;
    // For example, a last tick of 0xFFFFFFF0 and a current one of 0x10 give 32 ms.
    const uint32_t elapsed = now - t->FLastTickCount;  // unsigned: the tick wrap is harmless
    if (elapsed < t->FInterval) continue;
    // Keeps the record alive if the handler deletes its own timer; DoTimer still uses it after the
    // handler returns.
    std::shared_ptr<TMMTimerObject> keep = FTimerList[i];
    t->FActualFPS = elapsed == 0 ? 0.0 : 1000.0 / elapsed;
    // Set before the handler runs, so a nested pass does not fire the same period again. Missed
    // periods are dropped: interval 100 with 350 ms elapsed fires once.
    t->FLastTickCount = now;
    // Caught per timer, so one failing handler does not keep the later ones from running.
    try {
      t->DoTimer();
    } catch (...) {
      ReportTimerFailure(std::current_exception());
    }
  }
  // Only the outermost pass may close the gaps, as an outer pass still relies on its indexes.
  if (--FPassDepth == 0 && FHasHoles) {
    std::erase(FTimerList, nullptr);
    FHasHoles = false;
  }
}

bool TMMTimerMgr::HasSyncTimers() const {
  std::lock_guard lock(*FLock);
  return std::any_of(FTimerList.begin(), FTimerList.end(), [](const auto& t) {
    return t && t->FSyncEvent && t->FEnabled && t->FInterval != 0 && t->FOnTimer;
  });
}

// Milliseconds until the earliest timer of this kind is due: 0 means now, -1 that none can fire.
// Interval 100 with 30 elapsed gives 70. The conditions must match those of ProcessTimers, or the
// thread would spin on a timer that no pass runs.
int64_t TMMTimerMgr::NextDue(bool ASync) const {
  std::lock_guard lock(*FLock);
  const uint32_t now = GetTickCount();
  int64_t due = -1;
  for (const auto& t : FTimerList) {
    if (!t || !t->FEnabled || t->FInterval == 0 || t->FSyncEvent != ASync || !t->FOnTimer) continue;
    const uint32_t elapsed = now - t->FLastTickCount;  // as the passes count it
    const int64_t left = elapsed >= t->FInterval ? 0 : int64_t(t->FInterval - elapsed);
    if (due < 0 || left < due) due = left;
  }
  return due;
}

// -1 must not win the minimum: -1 and 40 give 40.
int64_t TMMTimerMgr::NextDue() const {
  const int64_t sync = NextDue(true), async = NextDue(false);
  return sync < 0 ? async : async < 0 ? sync : std::min(sync, async);
}

void TMMTimerMgr::TimersChanged() {
  if (FTimerThread) FTimerThread->Wake();
}

// Slots emptied during a pass are not counted.
int TMMTimerMgr::Count() const {
  std::lock_guard lock(*FLock);
  return static_cast<int>(std::count_if(FTimerList.begin(), FTimerList.end(), [](const auto& t) { return t; }));
}

// ---- TMMTimerThread

TMMTimerThread::TMMTimerThread(TMMTimerMgr& ATimerMgr) : FTimerMgr(ATimerMgr), FReceiver(std::make_unique<QObject>()) {
  // Calls queued to the receiver run in the thread it belongs to, here the application's.
  if (QCoreApplication* app = QCoreApplication::instance()) FReceiver->moveToThread(app->thread());
  FThread = std::thread([this] { Execute(); });
}

TMMTimerThread::~TMMTimerThread() {
  Terminate();
  WaitFor();
}

// The thread may be asleep in Execute or in Synchronize, so both conditions are notified. The flag
// is set first, so that whichever wait ends finds it.
void TMMTimerThread::Terminate() {
  FTerminated = true;
  {
    std::lock_guard lock(FStopMutex);
    FStop = true;
  }
  FStopCv.notify_all();
  // Taken once so that a thread between its predicate check and its wait sees the flag.
  { std::lock_guard lock(FSyncMutex); }
  FSyncCv.notify_all();
}

void TMMTimerThread::Wake() {
  {
    // Set under the mutex so that the change cannot slip in between the sleeper's check and its
    // wait.
    std::lock_guard lock(FStopMutex);
    FWake = true;
  }
  FStopCv.notify_all();
}

void TMMTimerThread::WaitFor() {
  if (FThread.joinable()) FThread.join();
}

void TMMTimerThread::Execute() {
  // An idle program must not wake the processor: the thread sleeps until the first timer is due, and
  // with none that could fire until one is set. A change to the timers ends the sleep early.
  while (!FTerminated) {
    const int64_t due = FTimerMgr.NextDue();
    if (due != 0) {
      std::unique_lock lock(FStopMutex);
      const auto woken = [this] { return FStop || FWake; };
      if (due < 0)
        FStopCv.wait(lock, woken);
      else
        FStopCv.wait_for(lock, std::chrono::milliseconds(due), woken);
      const bool changed = FStop || FWake;
      // A wake that comes during a pass stays set until the next sleep, which then ends at once,
      // so no change is lost. Clearing FStop does no harm: the loop itself tests FTerminated.
      FStop = FWake = false;
      if (changed) continue;
    }
    FTimerMgr.ProcessAsyncTimers();
    if (FTerminated) break;
    // The main thread is woken only for a timer of its own that is due.
    if (FTimerMgr.NextDue(true) == 0) Synchronize();
  }
}

// Waits for the main-thread pass to finish, so calls do not pile up in its queue; async timers
// wait meanwhile. Termination also ends the wait, as the main thread may be the one joining this
// thread.
void TMMTimerThread::Synchronize() {
  std::unique_lock lock(FSyncMutex);
  FSyncDone = false;
  QMetaObject::invokeMethod(
      FReceiver.get(),
      [this] {
        // Runs without FSyncMutex, so Terminate can take that mutex while handlers are busy.
        FTimerMgr.ProcessSyncTimers();
        {
          std::lock_guard done(FSyncMutex);
          FSyncDone = true;
        }
        FSyncCv.notify_all();
      },
      Qt::QueuedConnection);
  FSyncCv.wait(lock, [this] { return FSyncDone || FTerminated; });
}

// ---- the program's manager

namespace {
std::mutex gMgrMutex;
std::shared_ptr<TMMTimerMgr> gTimerMgr;

void FreeTimerMgr() {
  std::shared_ptr<TMMTimerMgr> mgr;
  {
    std::lock_guard lock(gMgrMutex);
    // Swapped out so that the manager is released after the mutex. Its destructor joins the
    // thread, and a handler there may be calling TimerMgr.
    mgr.swap(gTimerMgr);
  }
}
}  // namespace

std::shared_ptr<TMMTimerMgr> TimerMgr() {
  std::lock_guard lock(gMgrMutex);
  if (!gTimerMgr) {
    gTimerMgr = std::make_shared<TMMTimerMgr>();
    // Ends the thread while the application object can still take queued calls.
    if (QCoreApplication::instance()) qAddPostRoutine(FreeTimerMgr);
  }
  return gTimerMgr;
}

// ---- TMMTimer

TMMTimer::TMMTimer(QObject* AOwner, std::shared_ptr<TMMTimerMgr> AMgr) : QObject(AOwner) {
  // Without a manager of its own the timer joins the program's shared one.
  if (!AMgr) AMgr = TimerMgr();
  FMgr = AMgr;
  FTimerObject = AMgr->AddTimer();
}

TMMTimer::~TMMTimer() {
  if (auto mgr = FMgr.lock()) mgr->DeleteTimer(FTimerObject.get());
}

bool TMMTimer::Enabled() const {
  std::lock_guard lock(FTimerObject->Lock());
  return FTimerObject->FEnabled;
}

void TMMTimer::SetEnabled(bool AValue) {
  {
    std::lock_guard lock(FTimerObject->Lock());
    FTimerObject->SetEnabled(AValue);
  }
  // Called after the lock is released, so that the woken thread can take it for NextDue.
  Changed();
}

// The nominal rate from the whole-millisecond interval: 60 set through SetFPS becomes 17 ms and
// reads back as about 58.8.
double TMMTimer::FPS() const {
  const uint32_t interval = Interval();
  return interval == 0 ? 0.0 : 1000.0 / interval;
}

// The interval ends up between 1 and 65535000 ms; 0 gives the longest one and does not stop the
// timer. 400 gives 2.5, rounded to 2. As the elapsed time is kept, a shorter interval may be due
// at once.
void TMMTimer::SetFPS(double AValue) {
  if (!(AValue >= 0)) return;  // negative or NaN: no rate to take
  constexpr double kMinFPS = 1.0 / 65535;
  AValue = std::clamp(AValue, kMinFPS, 1000.0);
  // The default rounding mode rounds halves to even; the period is not restarted.
  const auto interval = static_cast<uint32_t>(std::nearbyint(1000.0 / AValue));
  {
    std::lock_guard lock(FTimerObject->Lock());
    FTimerObject->FInterval = interval;
  }
  Changed();
}

uint32_t TMMTimer::Interval() const {
  std::lock_guard lock(FTimerObject->Lock());
  return FTimerObject->FInterval;
}

// A new value restarts the period; the same value does not. Zero pauses an enabled timer without
// clearing FEnabled, and a later nonzero value resumes it.
void TMMTimer::SetInterval(uint32_t AValue) {
  {
    std::lock_guard lock(FTimerObject->Lock());
    if (FTimerObject->FInterval == AValue) return;
    FTimerObject->FInterval = AValue;
    FTimerObject->FLastTickCount = GetTickCount();
  }
  Changed();
}

TMMTimerEvent TMMTimer::OnTimer() const {
  std::lock_guard lock(FTimerObject->Lock());
  return FTimerObject->FOnTimer;
}

// Passes skip a timer without a handler, so setting one can make it due, even at once if its
// interval has already passed.
void TMMTimer::SetOnTimer(TMMTimerEvent AValue) {
  {
    std::lock_guard lock(FTimerObject->Lock());
    FTimerObject->FOnTimer = std::move(AValue);
  }
  Changed();
}

uint32_t TMMTimer::RepeatCount() const {
  std::lock_guard lock(FTimerObject->Lock());
  return FTimerObject->FRepeatCount;
}

// No wake is needed, as the repeat count plays no part in when a timer is due.
void TMMTimer::SetRepeatCount(uint32_t AValue) {
  std::lock_guard lock(FTimerObject->Lock());
  FTimerObject->FRepeatCount = AValue;
}

bool TMMTimer::SyncEvent() const {
  std::lock_guard lock(FTimerObject->Lock());
  return FTimerObject->FSyncEvent;
}

// Moves the handler between the main thread (true) and the timer thread (false).
void TMMTimer::SetSyncEvent(bool AValue) {
  {
    std::lock_guard lock(FTimerObject->Lock());
    FTimerObject->FSyncEvent = AValue;
  }
  Changed();
}

void TMMTimer::Changed() {
  if (auto mgr = FMgr.lock()) mgr->TimersChanged();
}

// Measured from the gap before the latest run; it keeps that value while the timer is disabled.
double TMMTimer::ActualFPS() const {
  std::lock_guard lock(FTimerObject->Lock());
  return FTimerObject->FActualFPS;
}

// Runs since the last real change of the enabled state, so it reads 0 once the repeat count has
// been used up.
uint32_t TMMTimer::ExecCount() const {
  std::lock_guard lock(FTimerObject->Lock());
  return FTimerObject->FExecCount;
}

}  // namespace tavrino
