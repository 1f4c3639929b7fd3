/*
 * Finds and ends processes of the current user through /proc, and lists, copies and deletes files.
 * A search walks the numeric entries of /proc, keeps those owned by this user and compares each
 * executable with the upper-cased name. Ending by name uses the same walk, but each match other
 * than this process is checked again while a process descriptor is held, and only then gets
 * SIGKILL. The recursive routines treat a symbolic link as a leaf.
 */
#include "protocol/base/processutils.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/base/safefile.h"
#include "platform/system/windowlist.h"
#include "protocol/base/protocolerror.h"

namespace tavrino {

QString ProcessExecutable(qint64 ProcessId) {
  // The kernel marks a deleted executable by adding ten characters to the link's target; they are
  // cut off below so that name comparisons still match.
  QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(ProcessId));
  // An executable replaced on disk while it runs still names its process.
  if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
  return exe;
}

qint64 ProcessUserId(qint64 ProcessId) {
  struct stat st {};
  if (::stat(QStringLiteral("/proc/%1").arg(ProcessId).toLocal8Bit().constData(), &st) != 0) return -1;
  return qint64(st.st_uid);
}

namespace {

bool ExecutableIs(const QString& Executable, const QString& UpperName) {
  // UpperName must already be upper case. An unreadable executable comes back empty and is refused
  // first, so it cannot match even an empty name.
  return !Executable.isEmpty() &&
         (QFileInfo(Executable).fileName().toUpper() == UpperName || Executable.toUpper() == UpperName);
}

// The current user's processes, in /proc's order, until Visit answers false.
void ForEachOwnProcess(const std::function<bool(qint64 Pid)>& Visit) {
  const qint64 user = qint64(::getuid());
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool numeric = false;
    const qint64 pid = entry.toLongLong(&numeric);
    if (numeric && ProcessUserId(pid) == user && !Visit(pid)) return;
  }
}

constexpr int kEndWaitMs = 3000;

}  // namespace

qint64 FindProcessByName(const QString& Name) {
  const QString wanted = Name.toUpper();
  qint64 found = 0;
  ForEachOwnProcess([&](qint64 pid) {
    if (ExecutableIs(ProcessExecutable(pid), wanted)) found = pid;
    return found == 0;
  });
  return found;
}

quint64 FindProcessMainWindow(qint64 ProcessId) {
  const std::vector<quint32> windows = ProcessTopLevelWindows(ProcessId);
  return windows.empty() ? 0 : windows.front();
}

bool EndOwnProcess(qint64 ProcessId, const std::function<bool(const QString& Executable)>& Matches, int WaitMs) {
  const int fd = int(::syscall(SYS_pidfd_open, pid_t(ProcessId), 0));
  if (fd < 0) return false;
  // Checked after the descriptor is held: from now on the id cannot pass to another process.
  bool ended = false;
  if (ProcessUserId(ProcessId) == qint64(::getuid()) && Matches(ProcessExecutable(ProcessId)) &&
      ::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0) == 0) {
    pollfd p{fd, POLLIN, 0};
    // The descriptor turns readable when the process exits; on a timeout poll returns 0, so the
    // answer is false although the signal was sent.
    ended = ::poll(&p, 1, WaitMs) == 1;
  }
  ::close(fd);
  return ended;
}

bool TerminateProcessesByName(const QString& Name) {
  const QString wanted = Name.toUpper();
  const qint64 self = qint64(::getpid());
  bool matched = false, last = false;
  ForEachOwnProcess([&](qint64 pid) {
    if (pid == self || !ExecutableIs(ProcessExecutable(pid), wanted)) return true;
    matched = true;
    last = EndOwnProcess(pid, [&](const QString& exe) { return ExecutableIs(exe, wanted); }, kEndWaitMs);
    return true;
  });
  return matched && last;
}

void ListFilesRecursive(const QString& Folder, int RootLength, QStringList& List) {
  const QFileInfoList entries =
      QDir(Folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries) {
    // isDir() is also true for a link to a folder, hence the second test: such a link could lead
    // back up the tree. With Folder "/a/b/" and RootLength 5, the file /a/b/c/d.txt is listed as
    // c/d.txt.
    if (entry.isDir() && !entry.isSymLink())
      ListFilesRecursive(Folder + entry.fileName() + u'/', RootLength, List);
    else
      List << (Folder + entry.fileName()).mid(RootLength);
  }
}

bool CopyFileStream(const QString& Source, const QString& Dest) {
  QFile in(Source);
  if (!in.open(QIODevice::ReadOnly))
    throw EProtocolError(FileReadErrorText(Source, in.errorString()));
  const QByteArray bytes = in.readAll();
  // readAll() returns what it got even on failure, so the error is checked before Dest is touched.
  if (in.error() != QFileDevice::NoError) return false;
  // The old file stays whole until the new one is complete.
  return WriteFileSafely(Dest, bytes);
}

void DeleteTree(const QString& Folder) {
  QString folder = Folder;
  if (!folder.endsWith(u'/')) folder += u'/';
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    const QString path = folder + entry.fileName();
    if (entry.isDir() && !entry.isSymLink())
      DeleteTree(path);
    else
      QFile::remove(path);
  }
  // rmdir removes only an empty folder, so it comes after the contents; an entry that could not be
  // removed keeps its parent folders too.
  QDir().rmdir(folder);
}

}  // namespace tavrino
