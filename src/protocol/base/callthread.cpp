/*
 * Runs the updater's installation and launch in the background. The constructor gathers all
 * settings on the caller's thread; Execute then moves a waiting copy into place, tidies its folder
 * and hands the working copy to the launcher. The launcher is the only state shared between
 * threads, and a mutex guards it.
 */
#include "protocol/base/callthread.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <mutex>
#include <thread>

#include "platform/system/folders.h"
#include "protocol/base/processutils.h"

namespace tavrino {

namespace {

const QString kUpdater = QStringLiteral("AutoUpdate.exe");

std::mutex gLauncherMutex;
TUpdaterLauncher gLauncher;

void StartDetached(const QString& FileName, const QString& Arguments, const QString& WorkDir) {
  const QFileInfo file(FileName);
  if (!file.isFile() || !file.isExecutable()) return;
  // The text is split at blanks, so the trailing one left by an empty folder adds no argument.
  QProcess::startDetached(FileName, QProcess::splitCommand(Arguments), WorkDir);
}

}  // namespace

TCallThread::TCallThread(int CallType, uint32_t ParentHandle, int Language, const QString& Folder,
                         const QString& ExeDir)
    : FParentHandle(ParentHandle),
      FCallType(CallType),
      FLanguage(Language),
      FFloder(Folder),
      // Read here, on the caller's thread: the thread itself touches nothing shared.
      FExeDir(ExeDir.isEmpty() ? AppFolders::AppDataDir() : ExeDir) {}

void TCallThread::SetLauncher(TUpdaterLauncher Launcher) {
  std::lock_guard lock(gLauncherMutex);
  gLauncher = std::move(Launcher);
}

QString TCallThread::Arguments() const {
  // The folder is filled in last, so a "%1" inside it is not taken for a placeholder.
  return QStringLiteral("%1 %2 %3 %4").arg(FCallType).arg(FParentHandle).arg(FLanguage).arg(FFloder.trimmed());
}

// Nothing may escape from here: an exception leaving the detached thread would end the program.
void TCallThread::Execute() {
  try {
    QString dir = FExeDir;
    if (!dir.endsWith(u'/')) dir += u'/';
    // A blank folder means "tempfile" here, while Arguments still passes it on as blank.
    const QString folder = FFloder.trimmed().isEmpty() ? QStringLiteral("tempfile") : FFloder.trimmed();
    const QString sourceDir = dir + folder;
    const QString source = sourceDir + u'/' + kUpdater;
    const QString working = dir + kUpdater;

    // The waiting copy goes only once it has safely replaced the working copy.
    if (QFileInfo::exists(source)) {
      bool copied = false;
      try {
        copied = CopyFileStream(source, working);
      } catch (const std::exception&) {
      }
      if (copied) {
        // The default launcher refuses a file without the execute permission, so the permissions
        // are carried over before the source goes.
        QFile::setPermissions(working, QFile::permissions(source));
        QFile::remove(source);
      }
    }
    if (QFileInfo(sourceDir).isDir()) {
      QStringList files;
      ListFilesRecursive(sourceDir + u'/', int(sourceDir.size()) + 1, files);
      if (files.isEmpty()) DeleteTree(sourceDir);
    }

    TUpdaterLauncher launcher;
    {
      std::lock_guard lock(gLauncherMutex);
      // Copied under the lock but called outside it, so a slow launcher does not hold up
      // SetLauncher.
      launcher = gLauncher;
    }
    if (!launcher) launcher = StartDetached;
    launcher(working, Arguments(), dir);
  } catch (...) {
  }
}

void StartCallThread(int CallType, uint32_t ParentHandle, int Language, const QString& Folder) {
  // Everything the thread reads is copied in before it starts.
  std::thread([call = TCallThread(CallType, ParentHandle, Language, Folder)]() mutable { call.Execute(); }).detach();
}

}  // namespace tavrino
