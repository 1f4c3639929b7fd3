#pragma once
// A shell namespace over a temporary tree, for the shell tests: the home folder, its XDG folders, two
// volumes and the application folder all lie in a fresh temporary folder, so nothing reaches the
// user's folders.
#include <ftw.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "platform/shellns/mountwatcher.h"
#include "platform/shellns/shellenv.h"

namespace tavrino::test {

class TFakeShellEnvironment : public shellns::TShellEnvironment {
 public:
  std::vector<shellns::TShellMount> MountList;
  QByteArray Home, AppData;
  std::map<shellns::TXdgFolder, QByteArray> Xdg;

  std::vector<shellns::TShellMount> Mounts() const override { return MountList; }
  QByteArray HomeDir() const override { return Home; }
  QByteArray XdgDir(shellns::TXdgFolder folder) const override {
    const auto it = Xdg.find(folder);
    return it == Xdg.end() ? QByteArray() : it->second;
  }
  QByteArray AppDataDir() const override { return AppData; }
};

// root/home (Desktop, Documents), root/disk (a fixed volume), root/usb (a removable volume), root/app.
class TFakeShell {
 public:
  TFakeShell() {
    FDir.setAutoRemove(false);
    Root = QFile::encodeName(QDir(FDir.path()).canonicalPath());
    ::chmod(Root.constData(), 0755);
    for (const char* dir : {"/home", "/home/Desktop", "/home/Documents", "/disk", "/usb", "/app"}) MakeDir(Root + dir);
    Env = std::make_shared<TFakeShellEnvironment>();
    Env->Home = Root + "/home";
    Env->AppData = Root + "/app";
    Env->Xdg[shellns::TXdgFolder::Desktop] = Root + "/home/Desktop";
    Env->Xdg[shellns::TXdgFolder::Documents] = Root + "/home/Documents";
    Env->MountList = {{"/", {}, shellns::TDriveType::Fixed, false},
                      {Root + "/disk", QStringLiteral("Disk"), shellns::TDriveType::Fixed, false},
                      {Root + "/usb", QStringLiteral("Stick"), shellns::TDriveType::Removable, false}};
    shellns::SetShellEnvironment(Env);
  }
  ~TFakeShell() {
    shellns::SetShellEnvironment(nullptr);
    // Byte names that are no UTF-8 defeat QDir's removal.
    ::nftw(Root.constData(), [](const char* path, const struct stat*, int, FTW*) { ::remove(path); return 0; },
           32, FTW_DEPTH | FTW_PHYS);
  }

  // Tells the namespace and the mount watcher that the volume list changed.
  void MountsChanged() { shellns::NotifyMountTableChanged(); }

  static void MakeDir(const QByteArray& path) { ::mkdir(path.constData(), 0755); }
  static void MakeFile(const QByteArray& path, const QByteArray& content = {}) {
    QFile file(QFile::decodeName(path));
    if (file.open(QIODevice::WriteOnly)) file.write(content);
  }

  QByteArray Root;
  std::shared_ptr<TFakeShellEnvironment> Env;

 private:
  QTemporaryDir FDir;
};

// Runs the file-system checks of the calling thread as an unprivileged user while it lives, so that
// permission bits hold for tests run as root too.
class TUnprivileged {
 public:
  TUnprivileged() {
    if (::geteuid() == 0) FOld = ::setfsuid(65534);
  }
  ~TUnprivileged() {
    if (FOld >= 0) ::setfsuid(uid_t(FOld));
  }

 private:
  int FOld = -1;
};

}  // namespace tavrino::test
