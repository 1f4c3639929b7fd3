#include "richtext/viewer/rvthread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScopeGuard>
#include <algorithm>
#include <chrono>
#include <vector>

#include "richtext/base/rvunits.h"
#include "richtext/document/rvitem.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/daruzade.h"

namespace tavrino::rv {

namespace {

constexpr int kSymbolCharset = 2;

// The document that holds the items of a source document: an open cell's editor holds the cell's.
TCustomRVData* Holder(TCustomRVData* source) { return source->GetRVData(); }

class TRealSpellingClock final : public TRVSpellingClock {
 public:
  TRealSpellingClock() { FTimer.start(); }
  int64_t Now() override { return FTimer.elapsed(); }
  bool RunsByItself() const override { return true; }

 private:
  QElapsedTimer FTimer;
};

TRVSpellingClock* gClock = nullptr;

// The running threads, for a manual clock that moved.
std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}
std::vector<TRVWordEnumThread*>& Registry() {
  static std::vector<TRVWordEnumThread*> threads;
  return threads;
}

}  // namespace

TRVSpellingClock& SpellingClock() {
  static TRealSpellingClock real;
  return gClock ? *gClock : real;
}

void SetSpellingClock(TRVSpellingClock* clock) { gClock = clock; }

void SpellingClockMoved() {
  std::lock_guard lock(RegistryLock());
  for (TRVWordEnumThread* t : Registry()) t->ClockMoved();
}

// Lives on the main thread; a posted event there runs the call the worker waits for.
class TRVWordEnumThread::TSyncTarget final : public QObject {
 public:
  explicit TSyncTarget(TRVWordEnumThread* owner) : FOwner(owner) {}

 protected:
  // Only the posted events of the worker reach here; the event itself is not read.
  void customEvent(QEvent*) override {
    {
      std::lock_guard lock(FOwner->FLock);
      FOwner->FSyncPosted = false;
    }
    FOwner->CheckSynchronize();
  }

 private:
  TRVWordEnumThread* FOwner;
};

TRVWordEnumThread::TRVWordEnumThread() : FSyncTarget(std::make_unique<TSyncTarget>(this)) {
  std::lock_guard lock(RegistryLock());
  Registry().push_back(this);
}

TRVWordEnumThread::~TRVWordEnumThread() {
  Finish();
  {
    std::lock_guard lock(RegistryLock());
    std::erase(Registry(), this);
  }
  FSyncTarget.reset();
}

// ---------------------------------------------------------------------------------------------------------------
// Handshake

int TRVWordEnumThread::StopWorking() const {
  std::unique_lock lock(FLock);
  return FStopWorking;
}

bool TRVWordEnumThread::Delaying() const {
  std::unique_lock lock(FLock);
  return FDelaying;
}

bool TRVWordEnumThread::Suspended() const {
  std::unique_lock lock(FLock);
  return FSuspended;
}

void TRVWordEnumThread::ClockMoved() {
  std::unique_lock lock(FLock);
  FChanged.notify_all();
}

void TRVWordEnumThread::SetRunningPriority(Priority priority) {
  if (isRunning()) setPriority(priority);
}

void TRVWordEnumThread::Resume() {
  FSuspended = false;
  ++FResumeCount;
  if (!FStarted) {
    FStarted = true;
    start(QThread::LowestPriority);
  }
  FChanged.notify_all();
}

bool TRVWordEnumThread::RunSynchronized(std::unique_lock<std::mutex>& lock) {
  if (!FSyncCall) return false;
  lock.unlock();
  CheckSynchronize();
  lock.lock();
  return true;
}

void TRVWordEnumThread::WaitOutsideWork(std::unique_lock<std::mutex>& lock) {
  while (FInWork)
    if (!RunSynchronized(lock)) FChanged.wait(lock);
}

void TRVWordEnumThread::Stop(bool resetNexts, bool /*ignoreDelayed*/) {
  std::unique_lock lock(FLock);
  if (FStopWorking == 3) return;
  if (resetNexts) {
    NextRVData = nullptr;
    NextItemNo = -1;
    NextOffs = -1;
  }
  if (FSuspended) return;
  FStopWorking = 1;
  FChanged.notify_all();
  // A delay asked for by the last edit does not keep the thread out of the document: it may be inside a
  // step still. So the stop always waits until it is outside one.
  SetRunningPriority(NormalPriority);
  WaitOutsideWork(lock);
  FSuspended = true;
  lock.unlock();
  if (resetNexts && FCurRVData && FCurItemNo < Holder(FCurRVData)->ItemCount())
    Holder(FCurRVData)->GetItem(FCurItemNo)->ClearLiveSpellingResult();
  CurItemCheckStarted = false;
  SetRunningPriority(LowestPriority);
}

void TRVWordEnumThread::EnsureStopped() {
  {
    std::unique_lock lock(FLock);
    if (FStopWorking == 3 || FSuspended) return;
  }
  Stop(false, true);
}

void TRVWordEnumThread::DoContinueCheck() {
  std::unique_lock lock(FLock);
  if (FStopWorking == 3) return;
  FStopWorking = 0;
  Resume();
}

bool TRVWordEnumThread::InDocument(TCustomRVData* rvData) const {
  if (!FDaruZade || !rvData) return false;
  TCustomRVData* root = FDaruZade->RVData.get();
  std::function<bool(TCustomRVData*)> holds = [&](TCustomRVData* data) {
    if (data->GetSourceRVData() == rvData) return true;
    // An open cell's items, and the documents inside them, are in its editor's document.
    TCustomRVData* items = Holder(data);
    for (int i = 0; i < items->ItemCount(); ++i) {
      TCustomRVItemInfo* item = items->GetItem(i);
      if (item->StyleNo >= 0) continue;
      std::unique_ptr<TRVStoreSubRVData> store;
      for (TCustomRVData* sub = item->GetSubRVData(store, rvdFirst); sub; sub = item->GetSubRVData(store, rvdNext))
        if (holds(sub->GetSourceRVData())) return true;
    }
    return false;
  };
  return rvData == root || holds(root);
}

void TRVWordEnumThread::ValidatePosition() {
  // A nested document may have gone with its item (a table row, say) while the thread stood in it.
  if (FCurRVData && FCurRVData != (FDaruZade ? FDaruZade->RVData.get() : nullptr) && !InDocument(FCurRVData)) {
    FCurRVData = nullptr;
    FForceSetBack = true;
  }
  if (NextRVData && !InDocument(NextRVData)) {
    NextRVData = nullptr;
    NextItemNo = NextOffs = -1;
  }
}

void TRVWordEnumThread::ContinueCheckWithoutResuming() {
  EnsureStopped();
  ValidatePosition();
  if (FDaruZade) FDelimiters = FDaruZade->Delimiters;
  if (NextItemNo >= 0)
    ApplyPendingRestart();
  else if (FForceSetBack || !FCurRVData)
    Reset(FDaruZade);
}

void TRVWordEnumThread::ContinueCheck() {
  ContinueCheckWithoutResuming();
  {
    std::unique_lock lock(FLock);
    FDelaying = true;
    FEditedWhileDelayed = true;
  }
  DoContinueCheck();
}

void TRVWordEnumThread::Finish() {
  {
    std::unique_lock lock(FLock);
    if (!FStarted) {
      FStopWorking = 3;
      return;
    }
    if (FStopWorking != 3) FStopWorking = 1;
    FTerminated = true;
    FChanged.notify_all();
    SetRunningPriority(NormalPriority);
    while (!FDone)
      if (!RunSynchronized(lock)) FChanged.wait(lock);
  }
  wait();
}

void TRVWordEnumThread::Synchronize(const std::function<void()>& call) {
  std::unique_lock lock(FLock);
  FSyncCall = &call;
  FChanged.notify_all();
  if (!FSyncPosted && QCoreApplication::instance()) {
    FSyncPosted = true;
    lock.unlock();
    QCoreApplication::postEvent(FSyncTarget.get(), new QEvent(QEvent::User));
    lock.lock();
  }
  while (FSyncCall == &call) FChanged.wait(lock);
}

void TRVWordEnumThread::CheckSynchronize() {
  std::unique_lock lock(FLock);
  const std::function<void()>* call = FSyncCall;
  if (!call) return;
  lock.unlock();
  try {
    (*call)();
  } catch (...) {
    // The worker only marks words this way: a mark that failed is not worth ending the thread for.
  }
  lock.lock();
  FSyncCall = nullptr;
  FChanged.notify_all();
}

bool TRVWordEnumThread::WaitUntilIdle(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock lock(FLock);
  for (;;) {
    if (RunSynchronized(lock)) continue;
    TRVSpellingClock& clock = SpellingClock();
    const bool idle = FDone || !FStarted || (!FInWork && (FSuspended || FStopWorking != 0)) ||
                      (FWaitingForClock && FDelayResumeCount == FResumeCount && !FSuspended && !FTerminated &&
                       !clock.RunsByItself() && clock.Now() < FDelayUntil);
    if (idle) return true;
    if (FChanged.wait_until(lock, deadline) == std::cv_status::timeout &&
        std::chrono::steady_clock::now() >= deadline)
      return false;
  }
}

void TRVWordEnumThread::run() {
  std::unique_lock lock(FLock);
  try {
    while (!FTerminated) {
      if (FSuspended) {
        FChanged.notify_all();
        FChanged.wait(lock);
        continue;
      }
      if (FDelaying) {
        // Checking resumes only after a whole delay without an edit asking for one.
        FEditedWhileDelayed = false;
        TRVSpellingClock& clock = SpellingClock();
        FDelayUntil = clock.Now() + EditDelay;
        const uint64_t resumeCount = FDelayResumeCount = FResumeCount;
        bool interrupted = false;
        for (;;) {
          // A stop, even one resumed before this thread woke, starts the delay afresh.
          if (FTerminated || FSuspended || FResumeCount != resumeCount) {
            interrupted = true;
            break;
          }
          const int64_t now = clock.Now();
          if (now >= FDelayUntil) break;
          FWaitingForClock = true;  // flag: hand-over state read under the lock; the waits raise nothing
          FChanged.notify_all();
          if (clock.RunsByItself())
            FChanged.wait_for(lock, std::chrono::milliseconds(FDelayUntil - now));
          else
            FChanged.wait(lock);
          FWaitingForClock = false;
        }
        if (!interrupted) FDelaying = FEditedWhileDelayed;
        continue;
      }
      if (FStopWorking == 1) {
        FStopWorking = 2;
        FChanged.notify_all();
        continue;
      }
      if (FStopWorking != 0 || !FDaruZade) {
        FChanged.wait(lock);
        continue;
      }
      FInWork = true;
      lock.unlock();
      bool documentEnd = false;
      {
        auto relock = qScopeGuard([&] {
          lock.lock();
          FInWork = false;
          FChanged.notify_all();
        });
        // lifetime: a step of the spelling worker, which its control owns and joins before it goes
        documentEnd = Step();
      }
      if (documentEnd && FStopWorking == 0 && !FTerminated) FSuspended = true;
    }
  } catch (...) {
    // The thread ends as after a termination.
  }
  FStopWorking = 3;
  CurText.clear();
  FDone = true;
  FChanged.notify_all();
}

// ---------------------------------------------------------------------------------------------------------------
// The walk

void TRVWordEnumThread::Reset(TCustomDaruZade* daruZade) {
  {
    std::unique_lock lock(FLock);
    FDaruZade = daruZade;
  }
  if (!daruZade) return;
  FCurRVData = daruZade->RVData.get();
  FCurItemNo = 0;
  CurItemCheckStarted = false;
  FForceSetBack = false;
  CheckUnchecked = false;
  HasModifiedWord = false;
  NextRVData = nullptr;
  NextItemNo = -1;
  NextOffs = -1;
  FDelimiters = daruZade->Delimiters;
}

bool TRVWordEnumThread::IsDelimiter(QChar ch) const { return ch == u'\t' || FDelimiters.contains(ch); }

bool TRVWordEnumThread::IsSeparator(QChar ch) const {
  return IsDelimiter(ch) || ch == u'&' || (RVApostropheInWords && (ch == QChar(0x27) || ch == QChar(0x2019)));
}

bool TRVWordEnumThread::IsWordEndChar(int index) const {
  const QChar ch = CurText[index];
  // An apostrophe inside a word belongs to it, the typographic one too, though it is also a delimiter.
  if (RVApostropheInWords && (ch == QChar(0x27) || ch == QChar(0x2019)))
    return index + 1 >= CurText.size() || IsDelimiter(CurText[index + 1]);
  return IsDelimiter(ch) || ch == u'&';
}

bool TRVWordEnumThread::IsExcluded(TCustomRVData* data, int styleNo) const {
  const TRVStyle* style = data->GetRVStyle();
  const TFontInfo* textStyle = style ? style->TextStyles().GetItem(styleNo) : nullptr;
  return textStyle && ((textStyle->Jump && (LooksLikeURL(CurText) || LooksLikeEmail(CurText))) ||
                       textStyle->Charset == kSymbolCharset);
}

QString TRVWordEnumThread::GetNextWord() {
  const int length = int(CurText.size());
  for (;;) {
    while (CurTextPtr < length && IsSeparator(CurText[CurTextPtr])) ++CurTextPtr;
    if (CurTextPtr >= length) {
      CheckUnchecked = false;
      return {};
    }
    const int start = CurTextPtr;
    while (CurTextPtr < length && !IsWordEndChar(CurTextPtr)) ++CurTextPtr;
    if (CheckUnchecked && Holder(FCurRVData)->GetItem(FCurItemNo)->IsMisspelled(start - CurTextStartPtr + 1))
      continue;
    WordOffs = start - CurTextStartPtr + 1;
    WordLen = CurTextPtr - start;
    return CurText.mid(start, WordLen);
  }
}

void TRVWordEnumThread::ClearItemMarks(TCustomRVData* rvData, int itemNo) {
  TCustomRVItemInfo* item = rvData->GetItem(itemNo);
  // Painting reads the marks on the main thread: they are dropped there (and only when there are any).
  if (item->WordPaintList) Synchronize([item] { item->ClearLiveSpellingResult(); });
}

bool TRVWordEnumThread::Step() {
  // The walk keeps its place in source documents; the items are read where they are held.
  TCustomRVData* data = Holder(FCurRVData);
  if (FCurItemNo >= data->ItemCount()) {
    TCustomRVData* parent = FCurRVData->GetAbsoluteParentData();
    if (!parent) return true;
    int parentItemNo = -1;
    std::unique_ptr<TRVStoreSubRVData> location;
    FCurRVData->GetParentInfo(parentItemNo, location);
    parent = parent->GetSourceRVData();
    TCustomRVData* next = nullptr;
    if (TCustomRVData* parentItems = Holder(parent); parentItemNo >= 0 && parentItemNo < parentItems->ItemCount())
      next = parentItems->GetItem(parentItemNo)->GetSubRVData(location, rvdNext);
    if (next) {
      FCurRVData = next->GetSourceRVData();
      FCurItemNo = 0;
    } else {
      FCurRVData = parent;
      FCurItemNo = parentItemNo + 1;
    }
    CurItemCheckStarted = false;
    return false;
  }
  TCustomRVItemInfo* item = data->GetItem(FCurItemNo);
  const int styleNo = data->GetActualStyleEx(item->StyleNo, item->ParaNo);
  if (styleNo < 0 || ((item->ItemState & rvisSpellChecked) && !CheckUnchecked)) {
    std::unique_ptr<TRVStoreSubRVData> store;
    if (TCustomRVData* sub = styleNo < 0 ? item->GetSubRVData(store, rvdFirst) : nullptr) {
      FCurRVData = sub->GetSourceRVData();
      FCurItemNo = 0;
    } else {
      ++FCurItemNo;
    }
    CurItemCheckStarted = false;
    return false;
  }
  if (!CurItemCheckStarted) {
    CurText = data->GetItemTextW(FCurItemNo);
    if (IsExcluded(data, styleNo)) {
      ClearItemMarks(data, FCurItemNo);
      CurText.clear();
    } else if (!CheckUnchecked) {
      ClearItemMarks(data, FCurItemNo);
    }
    CurTextPtr = CurTextStartPtr = 0;
    CurItemCheckStarted = true;
  }
  const QString word = GetNextWord();
  if (word.isEmpty()) {
    item->ItemState |= rvisSpellChecked;
    ++FCurItemNo;
    CurItemCheckStarted = false;
    return false;
  }
  bool misspelled = false;
  // lifetime: a step of the spelling worker, which its control owns and joins before it goes
  if (FDaruZade->OnSpellingCheck) FDaruZade->OnSpellingCheck(FDaruZade, word, styleNo, misspelled);
  if (misspelled) Synchronize([this] { RecordMisspelling(); });
  return false;
}

void TRVWordEnumThread::RecordMisspelling() {
  // In an open cell the word is shown (and repainted) by the cell's editor.
  TCustomRVData* holder = Holder(FCurRVData);
  TCustomRVItemInfo* item = holder->GetItem(FCurItemNo);
  item->AddMisspelling(WordOffs, WordLen);
  auto* data = dynamic_cast<TCustomRVFormattedData*>(holder);
  if (!data || !data->DrawItems || data->DrawItems->Count() == 0 || item->DrawItemNo < 0) return;
  try {
    int first = -1, last = -1, offs = 0;
    data->Item2DrawItem(FCurItemNo, WordOffs, first, offs, rvdpBetterBelow);
    data->Item2DrawItem(FCurItemNo, WordOffs + WordLen, last, offs, rvdpBetterBelow);
    if (first < 0 || last < first) return;
    for (int i = first; i <= last; ++i) data->InvalidateDrawItem(i, 3, true);
  } catch (...) {
    // A word that cannot be found among the draw items is drawn at the next repaint anyway.
  }
}

int TRVWordEnumThread::ComparePositionWith(TCustomRVData* rvData, int itemNo) {
  try {
    return FCurRVData->ComparePositions(FCurItemNo, rvData, itemNo);
  } catch (...) {
    // Positions of two trees: the thread's document went away, so it is as good as past the other.
    return 1;
  }
}

void TRVWordEnumThread::LaterSetBackTo(TCustomRVData* rvData, int itemNo, int offs) {
  if (NextItemNo < 0 || NextRVData != rvData || itemNo < NextItemNo || (itemNo == NextItemNo && offs < NextOffs)) {
    NextRVData = rvData;
    NextItemNo = itemNo;
    NextOffs = offs;
  }
}

void TRVWordEnumThread::ApplyPendingRestart() {
  if (NextItemNo < 0) return;
  TCustomRVData* rvData = NextRVData;
  const int itemNo = NextItemNo, offs = NextOffs;
  NextRVData = nullptr;
  NextItemNo = -1;
  NextOffs = -1;
  const int a = FForceSetBack || !FCurRVData ? 1 : ComparePositionWith(rvData, itemNo);
  if (a >= 0) {
    FCurRVData = rvData;
    FCurItemNo = itemNo;
    TCustomRVData* holder = Holder(rvData);
    if (a > 0 && offs > 1 && itemNo < holder->ItemCount() && holder->GetItem(itemNo)->StyleNo >= 0) {
      TCustomRVItemInfo* item = holder->GetItem(itemNo);
      CurText = holder->GetItemTextW(itemNo);
      int p = std::clamp(offs - 2, 0, int(CurText.size()));
      if (IsExcluded(holder, holder->GetActualStyleEx(item->StyleNo, item->ParaNo))) {
        // Text inserted, pasted or joined into an address or into symbol text is no more a word than the rest.
        item->ClearLiveSpellingResult();
        CurText.clear();
        p = 0;
      } else {
        // Back to the start of the word, over an apostrophe inside it.
        while (p > 0 && !(IsDelimiter(CurText[p - 1]) && IsWordEndChar(p - 1))) --p;
      }
      CurTextPtr = p;
      CurTextStartPtr = 0;
      CurItemCheckStarted = true;
    } else {
      if (a == 0 && !CheckUnchecked && itemNo < holder->ItemCount())
        holder->GetItem(itemNo)->ClearLiveSpellingResult();
      CurItemCheckStarted = false;
    }
  }
  FForceSetBack = false;
}

void TRVWordEnumThread::SetBackToCurItem(TCustomRVData* rvData, int itemNo) {
  if (!HasModifiedWord) return;
  EnsureStopped();
  ValidatePosition();
  HasModifiedWord = false;
  if (!FCurRVData) return;
  const int a = ComparePositionWith(rvData, itemNo);
  if (a < 0) return;
  if (TCustomRVData* holder = Holder(rvData); a > 0 && itemNo < holder->ItemCount())
    holder->GetItem(itemNo)->ClearLiveSpellingResult();
  NextRVData = rvData;
  NextItemNo = itemNo;
  NextOffs = 0;
  CheckUnchecked = false;
  ApplyPendingRestart();
}

void TRVWordEnumThread::RemoveRVData(TCustomRVData* rvData) {
  EnsureStopped();
  if (rvData == FCurRVData) FForceSetBack = true;
}

bool TRVWordEnumThread::IsChecked(TCustomRVData* rvData, int itemNo) {
  EnsureStopped();
  ValidatePosition();
  return FCurRVData && ComparePositionWith(rvData, itemNo) >= 0;
}

}  // namespace tavrino::rv
