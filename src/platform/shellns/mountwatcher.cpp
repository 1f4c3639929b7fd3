/*
 * Keeps the list of known mount paths and reports differences as device events. The kernel's
 * signal on the mount table or a call to NotifyMountTableChanged leads to Check, which rereads the
 * volumes, replaces the known list and emits. Forget replaces the list silently.
 */
#include "platform/shellns/mountwatcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <algorithm>

#include "platform/shellns/shellnamespace.h"

namespace tavrino::shellns {
namespace {

QPointer<TMountWatcher>& Watcher() {
  static QPointer<TMountWatcher> watcher;
  return watcher;
}

}  // namespace

TMountWatcher& TMountWatcher::Instance() {
  QPointer<TMountWatcher>& watcher = Watcher();
  // The QPointer clears itself when the application object deletes the watcher, so a later call
  // makes a new one.
  if (!watcher) watcher = new TMountWatcher;
  return *watcher;
}

TMountWatcher::TMountWatcher() : QObject(QCoreApplication::instance()) {
  // Volumes present at the start are recorded here and so cause no arrival events.
  FKnown = Current();
  FMountsFd = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
  if (FMountsFd < 0) return;
  FNotifier = new QSocketNotifier(FMountsFd, QSocketNotifier::Exception, this);
  connect(FNotifier, &QSocketNotifier::activated, this, [this] {
    // Reading the table again clears the kernel's flag.
    char buffer[4096];
    ::lseek(FMountsFd, 0, SEEK_SET);
    while (::read(FMountsFd, buffer, sizeof buffer) > 0) {
    }
    InvalidateMounts();
    Check();
  });
}

TMountWatcher::~TMountWatcher() {
  // The notifier must go before the descriptor it watches is closed.
  delete FNotifier;
  if (FMountsFd >= 0) ::close(FMountsFd);
}

std::vector<QByteArray> TMountWatcher::Current() const {
  std::vector<QByteArray> paths;
  for (const TShellMount& m : Mounts()) paths.push_back(m.Path);
  return paths;
}

void TMountWatcher::Check() {
  InvalidateMounts();
  std::vector<QByteArray> now = Current();
  // FKnown is replaced before any signal, so a slot that calls Check again does not repeat the
  // same events.
  const std::vector<QByteArray> before = std::exchange(FKnown, now);
  for (const QByteArray& path : now)
    if (std::find(before.begin(), before.end(), path) == before.end()) emit DeviceChange(DBT_DEVICEARRIVAL, path);
  for (const QByteArray& path : before)
    if (std::find(now.begin(), now.end(), path) == now.end()) emit DeviceChange(DBT_DEVICEREMOVECOMPLETE, path);
}

void TMountWatcher::Forget() { FKnown = Current(); }

void NotifyMountTableChanged() { TMountWatcher::Instance().Check(); }

void ForgetKnownMounts() {
  // No watcher is made just for this; a later one reads the volumes in its constructor.
  if (TMountWatcher* watcher = Watcher()) watcher->Forget();
}

}  // namespace tavrino::shellns
