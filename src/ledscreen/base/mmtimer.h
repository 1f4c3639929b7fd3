#pragma once
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrino {

class TMMTimerObject;
class TMMTimerMgr;
class TMMTimerThread;

using TMMTimerEvent = std::function<void(TMMTimerObject* Sender)>;

// One entry of the shared timer list. Its fields are guarded by the list lock of its manager.
class TMMTimerObject {
 public:
  explicit TMMTimerObject(std::shared_ptr<std::recursive_mutex> ALock);

  double FActualFPS = 0;
  bool FEnabled = true;
  uint32_t FExecCount = 0;
  uint32_t FInterval = 1000;  // 0 never fires
  uint32_t FLastTickCount;
  TMMTimerEvent FOnTimer;
  uint32_t FRepeatCount = 0;  // 0 fires without end
  bool FSyncEvent = true;     // fire on the main thread

  std::recursive_mutex& Lock() const { return *FLock; }
  // Enabling is refused while the interval is 0; a change of state restarts the count.
  void SetEnabled(bool AValue);
  void DoTimer();

 private:
  // Shared with the manager, so that a timer outliving its manager can still be read safely.
  std::shared_ptr<std::recursive_mutex> FLock;
};

// The list of every millisecond timer and the one thread that serves it.
class TMMTimerMgr {
 public:
  // Tests make managers without a thread and drive the passes themselves.
  explicit TMMTimerMgr(bool AStartThread = true);
  virtual ~TMMTimerMgr();
  TMMTimerMgr(const TMMTimerMgr&) = delete;
  TMMTimerMgr& operator=(const TMMTimerMgr&) = delete;

  std::shared_ptr<TMMTimerObject> AddTimer();
  void DeleteTimer(TMMTimerObject* TimerObject);

  // The pass over the main-thread timers, and the one over the timer-thread timers; each reads the
  // tick count once.
  virtual void ProcessSyncTimers();
  virtual void ProcessAsyncTimers();

  bool HasSyncTimers() const;
  int Count() const;
  // Milliseconds until the first timer of the kind (main-thread ones with ASync) is due, 0 when one
  // is due already; -1 when none can fire, however long one waits.
  int64_t NextDue(bool ASync) const;
  int64_t NextDue() const;
  // A timer was set, started or given a handler: the thread, which may be sleeping until another
  // timer is due or until one is set at all, works out its wait again.
  void TimersChanged();

 private:
  void ProcessTimers(bool ASync);

  std::shared_ptr<std::recursive_mutex> FLock;
  std::vector<std::shared_ptr<TMMTimerObject>> FTimerList;
  int FPassDepth = 0;
  bool FHasHoles = false;  // entries deleted during a pass leave empty slots until it ends
  std::unique_ptr<TMMTimerThread> FTimerThread;
};

// Sleeps until the first timer is due (or, with none to fire, until a timer is set) and runs both
// passes, the synchronised one on the main thread through a queued call when one of its timers is due.
class TMMTimerThread {
 public:
  explicit TMMTimerThread(TMMTimerMgr& ATimerMgr);
  ~TMMTimerThread();  // terminates and waits; never blocks on a pending main-thread pass

  void Terminate();
  void WaitFor();
  // Ends the current sleep, so that the thread works out how long to sleep again.
  void Wake();

 private:
  void Execute();
  void Synchronize();

  TMMTimerMgr& FTimerMgr;
  std::atomic<bool> FTerminated{false};
  std::mutex FStopMutex;
  std::condition_variable FStopCv;
  bool FStop = false;  // auto-reset
  bool FWake = false;  // auto-reset: the timers changed while the thread slept or worked out its sleep
  std::mutex FSyncMutex;
  std::condition_variable FSyncCv;
  bool FSyncDone = false;
  std::unique_ptr<QObject> FReceiver;  // lives on the main thread; its pending calls die with it
  std::thread FThread;
};

// The program's one manager, made with its thread on first use and ended with the application object.
std::shared_ptr<TMMTimerMgr> TimerMgr();

// A millisecond timer; every element, border and background owns one.
class TMMTimer : public QObject {
 public:
  explicit TMMTimer(QObject* AOwner = nullptr, std::shared_ptr<TMMTimerMgr> AMgr = {});
  ~TMMTimer() override;

  bool Enabled() const;
  void SetEnabled(bool AValue);
  double FPS() const;
  void SetFPS(double AValue);
  uint32_t Interval() const;
  void SetInterval(uint32_t AValue);
  TMMTimerEvent OnTimer() const;
  void SetOnTimer(TMMTimerEvent AValue);
  uint32_t RepeatCount() const;
  void SetRepeatCount(uint32_t AValue);
  bool SyncEvent() const;
  void SetSyncEvent(bool AValue);
  double ActualFPS() const;
  uint32_t ExecCount() const;

  TMMTimerObject* TimerObject() const { return FTimerObject.get(); }

 private:
  void Changed();

  std::weak_ptr<TMMTimerMgr> FMgr;
  std::shared_ptr<TMMTimerObject> FTimerObject;
};

}  // namespace tavrino
