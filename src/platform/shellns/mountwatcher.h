#pragma once
#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <vector>

class QSocketNotifier;

namespace tavrino::shellns {

// The device events of the platform's device-change broadcast.
inline constexpr uint32_t DBT_DEVICEARRIVAL = 0x8000, DBT_DEVICEREMOVECOMPLETE = 0x8004;

// Turns changes of the mount table into device events: one arrival per new volume, one removal per gone
// volume. The kernel flags /proc/self/mounts when the table changes; the volumes themselves are read
// from the shell environment, so a test's volumes change when the test says so.
class TMountWatcher : public QObject {
  Q_OBJECT
 public:
  // The process's watcher, made on first use (on the main thread).
  static TMountWatcher& Instance();
  ~TMountWatcher() override;

  // Rereads the volumes and reports every difference.
  void Check();
  // Takes the current volumes as known, reporting nothing.
  void Forget();

 signals:
  void DeviceChange(uint32_t event, const QByteArray& mountPath);

 private:
  TMountWatcher();
  std::vector<QByteArray> Current() const;

  std::vector<QByteArray> FKnown;
  int FMountsFd = -1;
  QSocketNotifier* FNotifier = nullptr;
};

// Tests call this after changing their environment's volumes.
void NotifyMountTableChanged();
// Called when the environment is replaced: its volumes are known from the start.
void ForgetKnownMounts();

}  // namespace tavrino::shellns
