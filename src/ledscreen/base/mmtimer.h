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

 private:
  void ProcessTimers(bool ASync);

  std::shared_ptr<std::recursive_mutex> FLock;
  std::vector<std::shared_ptr<TMMTimerObject>> FTimerList;
  int FPassDepth = 0;
  bool FHasHoles = false;  // entries deleted during a pass leave empty slots until it ends
  std::unique_ptr<TMMTimerThread> FTimerThread;
};

// Waits 1 ms at a time on its stop event and runs both passes, the synchronised one on the main
// thread through a queued call.
class TMMTimerThread {
 public:
  explicit TMMTimerThread(TMMTimerMgr& ATimerMgr);
  ~TMMTimerThread();  // terminates and waits; never blocks on a pending main-thread pass

  void Terminate();
  void WaitFor();

 private:
  void Execute();
  void Synchronize();

  TMMTimerMgr& FTimerMgr;
  const int FInterval = 1;
  std::atomic<bool> FTerminated{false};
  std::mutex FStopMutex;
  std::condition_variable FStopCv;
  bool FStop = false;  // auto-reset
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
  std::weak_ptr<TMMTimerMgr> FMgr;
  std::shared_ptr<TMMTimerObject> FTimerObject;
};

}  // namespace tavrino
