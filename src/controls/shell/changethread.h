#pragma once
// The worker that watches folders for the shell controls: up to 63 change handles, each reported by a
// message posted to the owner with the handle's slot as WParam.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "platform/shellns/changenotify.h"
#include "platform/base/threadsync.h"

class QObject;
class QString;

namespace tavrino::rz {

class TChangeHandlerThread {
 public:
  static constexpr int kSlotCount = 63;
  static constexpr int64_t kAnswerTimeoutMs = 2000;
  enum TThreadAction { taAddNewHandler, taRemoveHandler, taRemoveAllMonitors, taTerminate, taReport };
  // How the caller waits for the worker's answer; tests replace it to play a worker that never answers.
  using TWaitForAnswer = std::function<bool(TAutoResetEvent& event, int64_t timeoutMs)>;

  // Owner receives the change messages (none: nothing is posted). Without Wait, the one set with
  // SetDefaultWait, else a wait of at most the timeout.
  TChangeHandlerThread(QObject* ownerWnd, uint32_t changeMsgId, TWaitForAnswer wait = {});
  // For the threads the shell controls make: tests give their real worker a generous bound with it.
  static void SetDefaultWait(TWaitForAnswer wait);
  // Ends the worker, always waiting for it, then closes every handle.
  ~TChangeHandlerThread();
  TChangeHandlerThread(const TChangeHandlerThread&) = delete;
  TChangeHandlerThread& operator=(const TChangeHandlerThread&) = delete;

  // Watches one directory (Recursive: and every directory below it); Token is its slot. False for an
  // empty path, a directory that cannot be watched, no free slot or no answer in time.
  bool AddMonitorDir(const QString& pathname, uint32_t flags, bool recursive, intptr_t& token);
  // The same for several directories under one handle and slot.
  bool AddMonitorDirs(const std::vector<QByteArray>& directories, uint32_t flags, bool recursive, intptr_t& token);
  void RemoveHandler(int slot);
  void RemoveAllMonitors();
  int UsedSlots() const;
  // Each change message carries its number as LParam, counting from 1. This waits until the worker has
  // reported every change made before the call and answers the number of its last message (0 without an
  // answer in time).
  uint64_t ReportedSoFar();

  std::atomic<bool> mfTerminateEx{false};

 private:
  void Execute();
  bool Request(TThreadAction action);
  void CloseSlot(int slot);

  QObject* mhOwnerWnd;
  uint32_t mChangeMsgId;
  TWaitForAnswer FWait;
  shellns::TChangeNotifier FNotifier;
  shellns::TPollableEvent mhDoActionEvent;
  TAutoResetEvent mhActionProcessedEvent;
  std::atomic<shellns::TChangeHandle> mhPendingChangeHandler{0};
  std::atomic<int> mPendingRemoveIndex{-1};
  std::atomic<int> mNewHandlerIndex{-1};
  std::atomic<TThreadAction> mThreadAction{taAddNewHandler};
  // Which request the worker last answered: the answer to one that timed out can land while the next
  // one waits, and must not be taken for the next one's.
  std::atomic<uint64_t> FRequestSerial{0};
  std::atomic<uint64_t> FAnsweredSerial{0};
  // Changed by the worker only while it runs.
  std::vector<shellns::TChangeHandle> mChangeHandlerList;
  std::atomic<int> FUsed{0};
  std::atomic<uint64_t> FPosted{0};
  std::thread FThread;
};

}  // namespace tavrino::rz

namespace tavrino::rz {

// The change messages a control's own operation causes (a rename, a new folder): the numbers the worker
// gave between the operation's start and its end. Only those are dropped, so an operation that changed
// nothing, or changed a folder nobody watches, drops no later change.
class TOwnChanges {
 public:
  // Marks the start; without a worker there is nothing to drop.
  void Begin(TChangeHandlerThread* thread) {
    FWatched = thread != nullptr;
    FFirst = FLast = thread ? thread->ReportedSoFar() : 0;
  }
  void End(TChangeHandlerThread* thread) {
    if (thread && FWatched) FLast = std::max(FFirst, thread->ReportedSoFar());
  }
  // True for a message of the last operation.
  bool Caused(intptr_t number) const { return number > 0 && uint64_t(number) > FFirst && uint64_t(number) <= FLast; }

 private:
  bool FWatched = false;
  uint64_t FFirst = 0, FLast = 0;
};

}  // namespace tavrino::rz
