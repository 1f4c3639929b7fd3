/*
 * Supplies the volumes and user folders of the machine and holds the environment in use.
 * SystemEnvironment filters Qt's mounted volumes and finds folders through environment variables
 * and user-dirs.dirs. ShellEnvironment falls back to it on first use; SetShellEnvironment swaps
 * the environment under gMutex and then has the volumes reread.
 */
#include "platform/shellns/shellenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <mutex>

#include "platform/shellns/filenames.h"
#include "platform/shellns/mountwatcher.h"
#include "platform/shellns/shellnamespace.h"

namespace tavrino::shellns {
namespace {

bool IsNetworkFileSystem(const QByteArray& type) {
  static const QByteArray kTypes[] = {"nfs",  "nfs4",  "cifs", "smb3",      "smbfs", "sshfs",    "fuse.sshfs",
                                      "afs",  "ceph",  "9p",   "glusterfs", "davfs", "fuse.davfs2", "ncpfs"};
  for (const QByteArray& t : kTypes)
    if (type == t) return true;
  return false;
}

// /sys/block/<disk>/removable, for a disk or one of its partitions.
bool IsRemovableDevice(const QByteArray& device) {
  if (!device.startsWith("/dev/")) return false;
  // The canonical path resolves links such as those in /dev/mapper to the kernel's device name,
  // which sysfs uses.
  const QString name = QFileInfo(QFile::decodeName(device)).canonicalFilePath().section(u'/', -1);
  if (name.isEmpty()) return false;
  const QString block = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
  // A partition has no flag of its own: sdb1 resolves to a path ending in block/sdb/sdb1, so its
  // parent, the disk, is tried next. The first file that opens decides.
  for (const QString& dir : {block, QFileInfo(block).path()}) {
    QFile flag(dir + QStringLiteral("/removable"));
    if (flag.open(QIODevice::ReadOnly)) return flag.readAll().trimmed() == "1";
  }
  return false;
}

class SystemEnvironment final : public TShellEnvironment {
 public:
  std::vector<TShellMount> Mounts() const override {
    std::vector<TShellMount> mounts;
    const QByteArray home = HomeDir();
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
      if (!volume.isValid()) continue;
      const QByteArray path = QFile::encodeName(volume.rootPath()), type = volume.fileSystemType(),
                       device = volume.device();
      const bool root = path == "/", network = IsNetworkFileSystem(type), removable = IsRemovableDevice(device),
                 cdrom = type == "iso9660" || type == "udf", ram = type == "tmpfs" || type == "ramfs";
      // PathIsBelow also holds for the home folder itself, so a separately mounted home is
      // excluded here. The place alone is not enough: /mnt/data on /dev/sdb1 is kept, but an
      // overlay mounted there is dropped.
      const bool user = path.startsWith("/media/") || path.startsWith("/run/media/") || path.startsWith("/mnt/") ||
                        (!home.isEmpty() && PathIsBelow(path, home) && path != home);
      // Pseudo file systems (proc, sysfs, cgroups, containers' layers) are no volumes of the user's.
      if (!root && !network && !removable && !cdrom && !(user && (device.startsWith("/dev/") || ram))) continue;
      TShellMount m;
      m.Path = path;
      m.Label = root ? QString() : volume.name();
      m.ReadOnly = volume.isReadOnly();
      // The order decides when several apply: a disc in a drive flagged removable is still CDRom.
      m.Type = network     ? TDriveType::Remote
               : cdrom     ? TDriveType::CDRom
               : removable ? TDriveType::Removable
               : ram       ? TDriveType::RamDisk
                           : TDriveType::Fixed;
      mounts.push_back(std::move(m));
    }
    return mounts;
  }

  QByteArray HomeDir() const override {
    const QByteArray home = qgetenv("HOME");
    // An unset HOME falls back to Qt's home path, while a relative one gives an empty result,
    // which Mounts tests for.
    return home.isEmpty() ? QFile::encodeName(QDir::homePath()) : CleanAbsolutePath(home).value_or(QByteArray());
  }

  QByteArray XdgDir(TXdgFolder folder) const override {
    const QByteArray home = HomeDir();
    auto base = [&](const char* variable, const char* fallback) {
      const QByteArray value = qgetenv(variable);
      return value.startsWith('/') ? value : JoinPath(home, fallback);
    };
    switch (folder) {
      case TXdgFolder::ConfigHome: return base("XDG_CONFIG_HOME", ".config");
      case TXdgFolder::DataHome: return base("XDG_DATA_HOME", ".local/share");
      default: break;
    }
    // Follows the order of the first eight TXdgFolder values, which index it below; ConfigHome and
    // DataHome have already returned.
    static const char* const kKeys[] = {"XDG_DESKTOP_DIR",  "XDG_DOCUMENTS_DIR", "XDG_DOWNLOAD_DIR",
                                        "XDG_MUSIC_DIR",    "XDG_PICTURES_DIR",  "XDG_PUBLICSHARE_DIR",
                                        "XDG_TEMPLATES_DIR", "XDG_VIDEOS_DIR"};
    const QByteArray key = kKeys[int(folder)];
    QFile dirs(QFile::decodeName(JoinPath(base("XDG_CONFIG_HOME", ".config"), "user-dirs.dirs")));
    if (dirs.open(QIODevice::ReadOnly)) {
      // Lines of the form XDG_DESKTOP_DIR="$HOME/Desktop".
      for (QByteArray line : dirs.readAll().split('\n')) {
        line = line.trimmed();
        if (!line.startsWith(key + '=')) continue;
        QByteArray value = line.mid(key.size() + 1);
        if (value.startsWith('"') && value.endsWith('"') && value.size() >= 2) value = value.mid(1, value.size() - 2);
        // "$HOME" is five characters long, so with home /home/u the value "$HOME/Music" becomes
        // /home/u/Music.
        if (value.startsWith("$HOME")) value = home + value.mid(5);
        // An empty or relative value means no folder, even for Desktop, which then does not reach
        // the fallback at the end.
        if (!value.startsWith('/')) return {};
        // A folder set to the home folder itself means the user has none.
        const QByteArray clean = CleanAbsolutePath(value).value_or(QByteArray());
        // Cleaning makes "$HOME/" equal to home despite its trailing slash. Desktop is exempt and
        // may be the home folder itself.
        return clean == home && folder != TXdgFolder::Desktop ? QByteArray() : clean;
      }
    }
    // Reached when the file cannot be opened or has no line for the key.
    return folder == TXdgFolder::Desktop ? JoinPath(home, "Desktop") : QByteArray();
  }

  QByteArray AppDataDir() const override {
    return QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
  }
};

std::mutex gMutex;
std::shared_ptr<const TShellEnvironment> gEnvironment;

}  // namespace

std::shared_ptr<const TShellEnvironment> SystemShellEnvironment() {
  static const auto system = std::make_shared<SystemEnvironment>();
  return system;
}

const TShellEnvironment& ShellEnvironment() {
  std::lock_guard lock(gMutex);
  // Null stands for the system's environment, so installing null restores it on the next call.
  if (!gEnvironment) gEnvironment = SystemShellEnvironment();
  return *gEnvironment;
}

void SetShellEnvironment(std::shared_ptr<const TShellEnvironment> environment) {
  {
    // The lock ends with this block: gMutex is not recursive, and rereading the volumes leads back
    // to ShellEnvironment, which locks it.
    std::lock_guard lock(gMutex);
    gEnvironment = std::move(environment);
  }
  // Must come before ForgetKnownMounts, so that the watcher records the new environment's volumes.
  InvalidateMounts();
  ForgetKnownMounts();
}

}  // namespace tavrino::shellns
