/*
 * Reports changes in sets of directories through one inotify descriptor shared by the handles.
 * Open gives a handle its filter and watches, including subdirectories if recursive; Drain reads
 * the queued events, maps each watch back to its users and returns the handles to signal. FWatches
 * lists the users of each watch and FHandles the watches of each handle, so both must change
 * together. FMutex guards them in Open, Close and Drain, and the private helpers rely on the
 * caller holding it. TPollableEvent is a separate wake-up flag on an eventfd.
 */
#include "platform/shellns/changenotify.h"

#include <dirent.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/shellns/filenames.h"

namespace tavrino::shellns {
namespace {

uint32_t WatchMask(uint32_t filter, bool recursive) {
  // Handles on the same directory share one kernel watch; without IN_MASK_ADD a second handle
  // would replace the first one's mask. The mask can thus be wider than one handle's filter, which
  // is why Matches checks again.
  uint32_t mask = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_MASK_ADD;
  if ((filter & (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_CREATION)) ||
      recursive)
    mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
  if (filter & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY)) mask |= IN_ATTRIB;
  if (filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE)) mask |= IN_MODIFY | IN_CLOSE_WRITE;
  if (filter & FILE_NOTIFY_CHANGE_LAST_ACCESS) mask |= IN_ACCESS;
  return mask;
}

bool Matches(uint32_t filter, uint32_t mask) {
  // The end of a watch concerns its users whatever they filter for.
  if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_Q_OVERFLOW)) return true;
  if (mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) {
    if (filter & ((mask & IN_ISDIR) ? FILE_NOTIFY_CHANGE_DIR_NAME : FILE_NOTIFY_CHANGE_FILE_NAME)) return true;
    if ((mask & IN_CREATE) && (filter & FILE_NOTIFY_CHANGE_CREATION)) return true;
  }
  if ((mask & IN_ATTRIB) && (filter & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY))) return true;
  if ((mask & (IN_MODIFY | IN_CLOSE_WRITE)) && (filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE)))
    return true;
  return (mask & IN_ACCESS) && (filter & FILE_NOTIFY_CHANGE_LAST_ACCESS);
}

}  // namespace

TChangeNotifier::TChangeNotifier() : FFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

TChangeNotifier::~TChangeNotifier() {
  if (FFd >= 0) ::close(FFd);
}

int TChangeNotifier::AddWatch(TChangeHandle id, Handle& handle, const QByteArray& path, int& error) {
  const int wd = ::inotify_add_watch(FFd, path.constData(), WatchMask(handle.Filter, handle.Recursive));
  if (wd < 0) {
    error = errno;
    return -1;
  }
  // A directory already watched returns its existing descriptor, so this may be another handle's
  // entry gaining a user.
  Watch& watch = FWatches[wd];
  watch.Path = path;
  watch.Users.insert(id);
  handle.Watches.insert(wd);
  return wd;
}

// Directories below Path on its own volume; links are not followed.
void TChangeNotifier::AddTree(TChangeHandle id, Handle& handle, const QByteArray& path) {
  struct stat top;
  if (::stat(path.constData(), &top) != 0) return;
  std::vector<QByteArray> pending{path};
  while (!pending.empty()) {
    const QByteArray dir = std::move(pending.back());
    pending.pop_back();
    DIR* d = ::opendir(dir.constData());
    if (!d) continue;
    while (dirent* e = ::readdir(d)) {
      if (e->d_type != DT_DIR || !std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
      const QByteArray child = JoinPath(dir, e->d_name);
      struct stat st;
      if (::lstat(child.constData(), &st) != 0 || st.st_dev != top.st_dev) continue;
      int error = 0;
      // A directory is watched before it is listed, so a subdirectory made in between shows up in
      // the listing or as an event.
      if (AddWatch(id, handle, child, error) < 0) {
        // The watch limit is reached: the rest of this directory is skipped, but directories
        // already pending are still visited.
        if (error == ENOSPC) break;
        continue;
      }
      pending.push_back(child);
    }
    ::closedir(d);
  }
}

TChangeHandle TChangeNotifier::Open(const std::vector<QByteArray>& directories, bool recursive, uint32_t filter,
                                    int& error) {
  // ENOENT stands if the list is empty; otherwise error holds the last failure, even when another
  // directory succeeded and an id is returned.
  error = FFd < 0 ? EMFILE : ENOENT;
  if (FFd < 0) return 0;
  std::lock_guard lock(FMutex);
  const TChangeHandle id = FNextId++;
  Handle handle;
  handle.Filter = filter;
  handle.Recursive = recursive;
  bool any = false;
  for (const QByteArray& dir : directories) {
    if (AddWatch(id, handle, dir, error) < 0) continue;
    any = true;
    if (recursive) AddTree(id, handle, dir);
  }
  if (!any) return 0;
  FHandles.emplace(id, std::move(handle));
  return id;
}

// Leaves the handle's own Watches set alone, because Close is iterating over it. The kernel watch
// goes only with its last user.
void TChangeNotifier::Unwatch(TChangeHandle id, int wd) {
  const auto it = FWatches.find(wd);
  if (it == FWatches.end()) return;
  it->second.Users.erase(id);
  if (!it->second.Users.empty()) return;
  ::inotify_rm_watch(FFd, wd);
  FWatches.erase(it);
}

void TChangeNotifier::Close(TChangeHandle id) {
  std::lock_guard lock(FMutex);
  const auto it = FHandles.find(id);
  if (it == FHandles.end()) return;
  for (int wd : it->second.Watches) Unwatch(id, wd);
  FHandles.erase(it);
}

std::vector<TChangeNotifier::TSignal> TChangeNotifier::Drain() {
  std::lock_guard lock(FMutex);
  std::set<TChangeHandle> signalled;
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = ::read(FFd, buffer, sizeof buffer);
    // The descriptor does not block, so a failed read normally means the queue is empty.
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += ssize_t(sizeof(inotify_event) + e->len);
      // Events were lost and this one names no watch, so every handle is signalled.
      if (e->mask & IN_Q_OVERFLOW) {
        for (const auto& [id, h] : FHandles) signalled.insert(id);
        continue;
      }
      const auto watch = FWatches.find(e->wd);
      if (watch == FWatches.end()) continue;
      // Copied because AddWatch below can change FWatches during the loop.
      const std::set<TChangeHandle> users = watch->second.Users;
      const QByteArray path = watch->second.Path;
      for (TChangeHandle id : users) {
        Handle& handle = FHandles[id];
        if (Matches(handle.Filter, e->mask)) signalled.insert(id);
        if (handle.Recursive && (e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO)) && e->len) {
          // The name is padded with NULs up to len; a flexible array converts to no view by itself.
          const QByteArray child = JoinPath(path, QByteArrayView(e->name, qstrnlen(e->name, e->len)));
          int error = 0;
          // AddTree catches subdirectories created before the new watch was in place.
          if (AddWatch(id, handle, child, error) >= 0) AddTree(id, handle, child);
        }
      }
      if (e->mask & (IN_DELETE_SELF | IN_UNMOUNT | IN_IGNORED)) {
        // The kernel drops the watch (its directory went away). Its IN_IGNORED may come in a later read
        // than the deletion, so the watch is forgotten at the first sign and its handle ends only once;
        // the late IN_IGNORED then finds no watch.
        for (TChangeHandle id : users) FHandles[id].Watches.erase(e->wd);
        FWatches.erase(e->wd);
      }
    }
  }
  std::vector<TSignal> result;
  for (const auto& [id, handle] : FHandles) {
    // A handle left without watches is returned by each Drain until it is closed.
    const bool alive = !handle.Watches.empty();
    if (signalled.count(id) || !alive) result.push_back({id, alive});
  }
  return result;
}

TPollableEvent::TPollableEvent() : FFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

TPollableEvent::~TPollableEvent() {
  if (FFd >= 0) ::close(FFd);
}

void TPollableEvent::Set() {
  const uint64_t one = 1;
  // Only an interrupted write is retried; a full counter also fails, but then the event is already
  // set.
  while (::write(FFd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

bool TPollableEvent::Take() {
  uint64_t value = 0;
  // Reading resets the counter, so several Set calls before it count as one; with none, the read
  // fails at once.
  return ::read(FFd, &value, sizeof value) == ssize_t(sizeof value) && value > 0;
}

}  // namespace tavrino::shellns
