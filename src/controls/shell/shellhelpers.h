#pragma once
// Link data, device-change notification, drive validation and message formatting of the shell layer.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "controls/base/screenhelpers.h"
#include "controls/shell/shellintf.h"
#include "platform/shellns/finddata.h"

namespace tavrino::rz {

enum TLinkDataOption { ldoUseDesc, ldoUseArgs, ldoUseIcon, ldoUseWorkDir, ldoUseHotKey, ldoUseShowCmd };
using TLinkDataOptions = uint8_t;  // bit per option

// What a link says: symbolic links and desktop-entry files (".desktop") are this platform's shortcuts.
struct TLinkData {
  QString pathName;
  TLinkDataOptions options = 0;
  QString desc, args, iconPath;
  int iconIndex = 0;
  QString workingDir;
  int showCmd = 1;  // SW_SHOWNORMAL
  uint16_t hotkey = 0;
  bool noUI = false;
  PItemIDList idList;
  shellns::TFindData w32fd;
};

// Reads a link; a file that is no link fails with E_FAIL, a missing one with its file error. The target's
// list is filled only with WantIdList (none when the target does not exist).
HRESULT GetLinkData(const QString& fileName, TLinkData& linkData, bool wantIdList);

// A message as a window procedure receives it.
struct TMessage {
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

inline constexpr uint32_t WM_DEVICECHANGE = 537, WM_DEVICECHANGE_QUEUED = 0x400 + 100;

// A registered handler: Data and Code name it for Remove (the object and which of its methods).
struct TRzDeviceChangeEvent {
  const void* Data = nullptr;
  int Code = 0;
  std::function<void(QObject* sender, TMessage& message)> Call;
};

// Turns the mount watcher's device events into queued calls of every registered handler, one posted
// message per event, so handlers run from the event loop after the event was reported.
class TRzDeviceChangeHandler : public QObject {
  Q_OBJECT
 public:
  TRzDeviceChangeHandler();
  ~TRzDeviceChangeHandler() override;

  bool Active() const { return FActive; }
  void SetActive(bool value) { FActive = value; }
  void Add(TRzDeviceChangeEvent toNotify) { FNotifyList.push_back({++FLastSerial, std::move(toNotify)}); }
  // Removes the first entry of the same Data and Code.
  void Remove(const TRzDeviceChangeEvent& toNotify);
  int Count() const { return int(FNotifyList.size()); }

  // The broadcast's entry: queues the event for the handlers.
  void DeviceChange(uint32_t event);

 protected:
  bool event(QEvent* event) override;

 private:
  bool FActive = true;
  // Each entry with the serial it was added under, so a call round can tell whether it is still there.
  std::vector<std::pair<uint64_t, TRzDeviceChangeEvent>> FNotifyList;
  uint64_t FLastSerial = 0;
};

// The process's handler, made on first use (on the main thread).
TRzDeviceChangeHandler& DeviceChangeHandler();

// Makes Computer reread the volumes, unless suspended.
void ValidateDrivesFolder();
void SuspendDrivesValidation();
void ResumeDrivesValidation();

// Whether the network volume mounted at Path answers.
bool IsNetDriveConnected(const QString& mountPath);

// Text with %1 .. %99 replaced by Args (at most 50); %% is a percent sign, %n a line break, %0 ends the
// text; a reference beyond Args makes the whole result empty.
QString FormatStrPos(const QString& fmt, const QStringList& args);
QString IncludeTrailingChar(const QString& s, QChar ch);

// Raises a nesting counter (ignore changes, quiet errors) of an object for a scope. A handler the scope ran
// may have freed the object, and then there is no counter left to lower.
class TRaise {
 public:
  TRaise(QObject* owner, int& counter) : FOwner(owner), FCounter(counter) { ++FCounter; }
  ~TRaise() {
    if (FOwner) --FCounter;
  }
  TRaise(const TRaise&) = delete;
  TRaise& operator=(const TRaise&) = delete;

 private:
  QPointer<QObject> FOwner;
  int& FCounter;
};

}  // namespace tavrino::rz
