#pragma once
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace tavrino::shellns {

// The drive types of the platform's drive-type query.
enum class TDriveType { Unknown = 0, NoRootDir = 1, Removable = 2, Fixed = 3, Remote = 4, CDRom = 5, RamDisk = 6 };

// One volume the Computer folder shows.
struct TShellMount {
  QByteArray Path;  // the mount point, an absolute clean path
  QString Label;    // the volume's label; empty when it has none
  TDriveType Type = TDriveType::Fixed;
  bool ReadOnly = false;
  bool operator==(const TShellMount&) const = default;
};

// The user's folders of the XDG base and user directories.
enum class TXdgFolder { Desktop, Documents, Download, Music, Pictures, PublicShare, Templates, Videos, ConfigHome, DataHome };

// Everything the namespace takes from the machine: the volumes, the home folder and the XDG folders.
// Tests install their own, pointing into temporary folders, so that nothing reaches the user's.
class TShellEnvironment {
 public:
  virtual ~TShellEnvironment() = default;
  // "/" and the removable, user and network volumes.
  virtual std::vector<TShellMount> Mounts() const = 0;
  virtual QByteArray HomeDir() const = 0;
  // Empty when the user has no such folder.
  virtual QByteArray XdgDir(TXdgFolder folder) const = 0;
  // The application's own writable folder (the Send To folder lives in it).
  virtual QByteArray AppDataDir() const = 0;
};

// The environment in use: the system's unless a test installed another.
const TShellEnvironment& ShellEnvironment();
// Installs an environment (none restores the system's) and rereads the volumes.
void SetShellEnvironment(std::shared_ptr<const TShellEnvironment> environment);

// The system's environment: volumes from the mount table (removable ones by /sys/block/*/removable),
// the user directories from user-dirs.dirs.
std::shared_ptr<const TShellEnvironment> SystemShellEnvironment();

}  // namespace tavrino::shellns
