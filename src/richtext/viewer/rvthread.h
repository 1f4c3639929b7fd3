#pragma once
#include <QObject>
#include <QString>
#include <QThread>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace tavrino::rv {

class TCustomDaruZade;
class TCustomRVData;

// The live-spelling thread's time in milliseconds. Tests install a clock they move on by hand; the thread
// then wakes only when told (SpellingClockMoved), so that nothing in a test waits for real time.
class TRVSpellingClock {
 public:
  virtual ~TRVSpellingClock() = default;
  virtual int64_t Now() = 0;
  // True when time passes by itself, so that a wait for a later time may run out.
  virtual bool RunsByItself() const = 0;
};
TRVSpellingClock& SpellingClock();
// Null puts the real clock back. Swap it only while no word thread delays.
void SetSpellingClock(TRVSpellingClock* clock);
// Wakes every word thread that waits for a manual clock to pass its delay.
void SpellingClockMoved();

// An apostrophe (or a right single quotation mark) between letters belongs to the word.
inline bool RVApostropheInWords = true;

// The live-spelling worker: walks a viewer's document and its sub-documents word by word at the lowest
// priority, asks the viewer's OnSpellingCheck about each word from this thread and marks the misspelt ones
// on the main thread. The main thread stops it before it changes the document (Stop waits until the
// thread is outside its work) and lets it continue afterwards; everything the two threads share that the
// handshake does not cover is guarded by one lock.
class TRVWordEnumThread : public QThread {
 public:
  // A delay after an edit before checking resumes.
  static constexpr int EditDelay = 50;

  // Not running until the first DoContinueCheck.
  TRVWordEnumThread();
  // Finishes the thread.
  ~TRVWordEnumThread() override;
  TRVWordEnumThread(const TRVWordEnumThread&) = delete;
  TRVWordEnumThread& operator=(const TRVWordEnumThread&) = delete;

  // The pending restart position (1-based character offset); -1 when none.
  int NextItemNo = -1, NextOffs = -1;
  TCustomRVData* NextRVData = nullptr;
  // An edit touched the current word without changing the marks.
  bool HasModifiedWord = false;
  // The current item is walked again, checking only the words not marked yet.
  bool CheckUnchecked = false;

  void Reset(TCustomDaruZade* daruZade);
  void Stop(bool resetNexts, bool ignoreDelayed);
  void ContinueCheck();
  void DoContinueCheck();
  void ContinueCheckWithoutResuming();
  void Finish();
  void LaterSetBackTo(TCustomRVData* rvData, int itemNo, int offs);
  void SetBackToCurItem(TCustomRVData* rvData, int itemNo);
  void RemoveRVData(TCustomRVData* rvData);
  bool IsChecked(TCustomRVData* rvData, int itemNo);

  // Runs the call the thread waits for on the main thread, if any.
  void CheckSynchronize();
  // Waits, running the thread's synchronized calls, until it has nothing to do: suspended (the document
  // is checked, or it is stopped), or delaying until a time the clock has not reached. False on timeout.
  bool WaitUntilIdle(int timeoutMs);

  int StopWorking() const;
  bool Delaying() const;
  bool Suspended() const;
  TCustomRVData* CurRVData() const { return FCurRVData; }
  int CurItemNo() const { return FCurItemNo; }
  // Wakes the thread to look at the clock again.
  void ClockMoved();

 protected:
  void run() override;

 private:
  class TSyncTarget;
  // One step of the walk, outside the lock: True at the end of the root document.
  bool Step();
  QString GetNextWord();
  void RecordMisspelling();
  void ClearItemMarks(TCustomRVData* rvData, int itemNo);
  void ApplyPendingRestart();
  // Runs call on the main thread and waits for it.
  void Synchronize(const std::function<void()>& call);
  // Main thread: the worker outside its work for sure (a stop when it is working).
  void EnsureStopped();
  bool InDocument(TCustomRVData* rvData) const;
  void ValidatePosition();
  // Main thread, locked: waits until the worker is outside a step, running its synchronized calls.
  void WaitOutsideWork(std::unique_lock<std::mutex>& lock);
  // Locked: runs the call the worker waits for, if any; True when it ran one.
  bool RunSynchronized(std::unique_lock<std::mutex>& lock);
  void Resume();
  void SetRunningPriority(Priority priority);
  bool IsDelimiter(QChar ch) const;
  bool IsSeparator(QChar ch) const;
  bool IsWordEndChar(int index) const;
  // Whether the item whose text is CurText is passed over: a link that looks like an address, or symbol text.
  bool IsExcluded(TCustomRVData* data, int styleNo) const;
  int ComparePositionWith(TCustomRVData* rvData, int itemNo);

  // Standard rather than Qt locks: QWaitCondition releases its QMutex inside Qt, where ThreadSanitizer
  // does not see it, and then reports the next lock as a double lock.
  mutable std::mutex FLock;
  std::condition_variable FChanged;
  // 0 working, 1 stop requested, 2 stopped (acknowledged), 3 finished.
  int FStopWorking = 0;
  bool FDelaying = false, FEditedWhileDelayed = false;
  bool FSuspended = true, FStarted = false, FTerminated = false, FInWork = false, FDone = false;
  int64_t FDelayUntil = 0;
  uint64_t FResumeCount = 0, FDelayResumeCount = 0;
  bool FWaitingForClock = false;
  const std::function<void()>* FSyncCall = nullptr;
  bool FSyncPosted = false;
  std::unique_ptr<TSyncTarget> FSyncTarget;

  // The walk; the worker changes these only inside a step, the main thread only while it is stopped.
  TCustomDaruZade* FDaruZade = nullptr;
  TCustomRVData* FCurRVData = nullptr;
  int FCurItemNo = 0;
  QString CurText;
  int CurTextPtr = 0, CurTextStartPtr = 0;
  int WordOffs = 0, WordLen = 0;
  bool CurItemCheckStarted = false;
  bool FForceSetBack = false;
  QString FDelimiters;
};

// The thread class a viewer creates for live spelling.
inline std::unique_ptr<TRVWordEnumThread> (*RVWordEnumThreadClass)() = [] {
  return std::make_unique<TRVWordEnumThread>();
};

}  // namespace tavrino::rv
