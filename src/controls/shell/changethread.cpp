#include "controls/shell/changethread.h"

#include <poll.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <cerrno>

#include "platform/base/postedmessage.h"
#include "platform/shellns/filenames.h"

namespace tavrino::rz {

namespace {
TChangeHandlerThread::TWaitForAnswer& DefaultWait() {
  static TChangeHandlerThread::TWaitForAnswer wait;
  return wait;
}
}  // namespace

void TChangeHandlerThread::SetDefaultWait(TWaitForAnswer wait) { DefaultWait() = std::move(wait); }

TChangeHandlerThread::TChangeHandlerThread(QObject* ownerWnd, uint32_t changeMsgId, TWaitForAnswer wait)
    : mhOwnerWnd(ownerWnd), mChangeMsgId(changeMsgId), FWait(std::move(wait)), mChangeHandlerList(kSlotCount, 0) {
  if (!FWait) FWait = DefaultWait();
  if (!FWait) FWait = [](TAutoResetEvent& event, int64_t timeoutMs) { return event.WaitFor(timeoutMs); };
  FThread = std::thread([this] { Execute(); });
}

TChangeHandlerThread::~TChangeHandlerThread() {
  mThreadAction = taTerminate;
  ++FRequestSerial;
  mhDoActionEvent.Set();
  // The slots belong to the worker until it has ended, so it is always waited for.
  FThread.join();
  for (int slot = 0; slot < kSlotCount; ++slot) CloseSlot(slot);
  if (const shellns::TChangeHandle pending = mhPendingChangeHandler.exchange(0)) FNotifier.Close(pending);
}

void TChangeHandlerThread::CloseSlot(int slot) {
  if (slot < 0 || slot >= kSlotCount || !mChangeHandlerList[size_t(slot)]) return;
  FNotifier.Close(mChangeHandlerList[size_t(slot)]);
  mChangeHandlerList[size_t(slot)] = 0;
  --FUsed;
}

int TChangeHandlerThread::UsedSlots() const { return FUsed; }

void TChangeHandlerThread::Execute() {
  for (;;) {
    pollfd fds[2] = {{mhDoActionEvent.Descriptor(), POLLIN, 0}, {FNotifier.Descriptor(), POLLIN, 0}};
    const nfds_t count = FNotifier.Descriptor() >= 0 ? 2 : 1;
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (mfTerminateEx) return;
    if (count == 2 && (fds[1].revents & POLLIN)) {
      for (const shellns::TChangeNotifier::TSignal& signal : FNotifier.Drain()) {
        const auto it = std::find(mChangeHandlerList.begin(), mChangeHandlerList.end(), signal.Handle);
        if (it == mChangeHandlerList.end()) continue;
        const int slot = int(it - mChangeHandlerList.begin());
        if (mhOwnerWnd) PostMessage(mhOwnerWnd, mChangeMsgId, uintptr_t(slot), intptr_t(++FPosted));
        // What cannot be watched any more (its directory went away) is closed after its last report.
        if (!signal.Alive) CloseSlot(slot);
      }
    }
    if (!(fds[0].revents & POLLIN) || !mhDoActionEvent.Take()) continue;
    // The request's fields are written before its serial, so a new serial brings them along; a serial
    // already answered is the wake-up of a request that was carried out early.
    const uint64_t serial = FRequestSerial;
    if (serial == FAnsweredSerial) continue;
    switch (mThreadAction.load()) {
      case taAddNewHandler: {
        const auto it = std::find(mChangeHandlerList.begin(), mChangeHandlerList.end(), 0u);
        if (it == mChangeHandlerList.end() || !mhPendingChangeHandler.load()) {
          mNewHandlerIndex = -1;
        } else {
          *it = mhPendingChangeHandler.exchange(0);
          ++FUsed;
          mNewHandlerIndex = int(it - mChangeHandlerList.begin());
        }
        break;
      }
      case taRemoveHandler: CloseSlot(mPendingRemoveIndex); break;
      case taRemoveAllMonitors:
        for (int slot = 0; slot < kSlotCount; ++slot) CloseSlot(slot);
        break;
      case taTerminate: return;
      case taReport: break;  // the changes pending were reported above
    }
    FAnsweredSerial = serial;
    mhActionProcessedEvent.SetEvent();
  }
}

bool TChangeHandlerThread::Request(TThreadAction action) {
  mThreadAction = action;
  const uint64_t serial = ++FRequestSerial;
  mhActionProcessedEvent.ResetEvent();
  mhDoActionEvent.Set();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
  int64_t left = kAnswerTimeoutMs;
  while (FWait(mhActionProcessedEvent, left)) {
    if (FAnsweredSerial == serial) return true;
    left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
  }
  return false;
}

bool TChangeHandlerThread::AddMonitorDir(const QString& pathname, uint32_t flags, bool recursive, intptr_t& token) {
  if (pathname.isEmpty()) return false;
  return AddMonitorDirs({shellns::EncodeFileName(pathname)}, flags, recursive, token);
}

bool TChangeHandlerThread::AddMonitorDirs(const std::vector<QByteArray>& directories, uint32_t flags, bool recursive,
                                          intptr_t& token) {
  if (directories.empty()) return false;
  int error = 0;
  const shellns::TChangeHandle handle = FNotifier.Open(directories, recursive, flags, error);
  if (!handle) return false;
  // A handle left pending by a worker that did not answer is dropped for the new one.
  if (const shellns::TChangeHandle old = mhPendingChangeHandler.exchange(handle)) FNotifier.Close(old);
  if (!Request(taAddNewHandler)) return false;  // still pending: closed at destruction
  token = mNewHandlerIndex;
  if (token == -1) {
    // No free slot: the handle is of no use to anyone.
    if (const shellns::TChangeHandle pending = mhPendingChangeHandler.exchange(0)) FNotifier.Close(pending);
    return false;
  }
  return true;
}

void TChangeHandlerThread::RemoveHandler(int slot) {
  mPendingRemoveIndex = slot;
  Request(taRemoveHandler);
}

void TChangeHandlerThread::RemoveAllMonitors() { Request(taRemoveAllMonitors); }

uint64_t TChangeHandlerThread::ReportedSoFar() { return Request(taReport) ? FPosted.load() : 0; }

}  // namespace tavrino::rz
