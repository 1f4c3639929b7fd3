#pragma once
#include <QByteArray>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace tavrino::shellns {

// What a change-notification handle reports.
inline constexpr uint32_t FILE_NOTIFY_CHANGE_FILE_NAME = 0x1, FILE_NOTIFY_CHANGE_DIR_NAME = 0x2,
                          FILE_NOTIFY_CHANGE_ATTRIBUTES = 0x4, FILE_NOTIFY_CHANGE_SIZE = 0x8,
                          FILE_NOTIFY_CHANGE_LAST_WRITE = 0x10, FILE_NOTIFY_CHANGE_LAST_ACCESS = 0x20,
                          FILE_NOTIFY_CHANGE_CREATION = 0x40, FILE_NOTIFY_CHANGE_SECURITY = 0x100;

// A change-notification handle; 0 is none.
using TChangeHandle = uint32_t;

// File-system change notification for one waiting thread: one inotify instance whose watches are grouped
// into handles (one instance per handle would soon exhaust the user's few instances). Handles may be
// opened and closed on any thread; Drain runs on the waiting thread.
class TChangeNotifier {
 public:
  TChangeNotifier();
  ~TChangeNotifier();
  TChangeNotifier(const TChangeNotifier&) = delete;
  TChangeNotifier& operator=(const TChangeNotifier&) = delete;

  // Readable while changes are pending; -1 when inotify could not be had.
  int Descriptor() const { return FFd; }

  // A handle watching the directories (with Recursive, also every directory below them on the same
  // volume, and those made later); 0 with the errno when none of them can be watched.
  TChangeHandle Open(const std::vector<QByteArray>& directories, bool recursive, uint32_t filter, int& error);
  void Close(TChangeHandle handle);

  struct TSignal {
    TChangeHandle Handle;
    bool Alive;  // false when nothing it watched exists any more
  };
  // Reads every pending change and answers each handle that one of them concerns, in handle order.
  std::vector<TSignal> Drain();

 private:
  struct Handle {
    uint32_t Filter = 0;
    bool Recursive = false;
    std::set<int> Watches;
  };
  struct Watch {
    QByteArray Path;
    std::set<TChangeHandle> Users;
  };
  int AddWatch(TChangeHandle id, Handle& handle, const QByteArray& path, int& error);
  void AddTree(TChangeHandle id, Handle& handle, const QByteArray& path);
  void Unwatch(TChangeHandle id, int wd);

  int FFd = -1;
  std::mutex FMutex;
  TChangeHandle FNextId = 1;
  std::map<TChangeHandle, Handle> FHandles;
  std::map<int, Watch> FWatches;
};

// An auto-reset event a thread can wait on together with descriptors.
class TPollableEvent {
 public:
  TPollableEvent();
  ~TPollableEvent();
  TPollableEvent(const TPollableEvent&) = delete;
  TPollableEvent& operator=(const TPollableEvent&) = delete;
  int Descriptor() const { return FFd; }
  void Set();
  // True when it was set; it is reset.
  bool Take();

 private:
  int FFd = -1;
};

}  // namespace tavrino::shellns
