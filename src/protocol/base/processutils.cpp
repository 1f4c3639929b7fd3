#include "protocol/base/processutils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "protocol/base/protocolerror.h"

namespace tavrino {

QString ProcessExecutable(qint64 ProcessId) {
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

qint64 FindProcessByName(const QString& Name) {
  const QString wanted = Name.toUpper();
  const qint64 user = qint64(::getuid());
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool numeric = false;
    const qint64 pid = entry.toLongLong(&numeric);
    if (!numeric || ProcessUserId(pid) != user) continue;
    const QString exe = ProcessExecutable(pid);
    if (exe.isEmpty()) continue;
    if (QFileInfo(exe).fileName().toUpper() == wanted || exe.toUpper() == wanted) return pid;
  }
  return 0;
}

void ListFilesRecursive(const QString& Folder, int RootLength, QStringList& List) {
  const QFileInfoList entries =
      QDir(Folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries) {
    if (entry.isDir() && !entry.isSymLink())
      ListFilesRecursive(Folder + entry.fileName() + u'/', RootLength, List);
    else
      List << (Folder + entry.fileName()).mid(RootLength);
  }
}

bool CopyFileStream(const QString& Source, const QString& Dest) {
  QFile in(Source);
  if (!in.open(QIODevice::ReadOnly))
    throw EProtocolError(QStringLiteral("Cannot open file \"%1\". %2").arg(Source, in.errorString()));
  // The old file stays whole until the new one is complete.
  QSaveFile out(Dest);
  if (!out.open(QIODevice::WriteOnly))
    throw EProtocolError(QStringLiteral("Cannot create file \"%1\". %2").arg(Dest, out.errorString()));
  char buffer[65536];
  for (;;) {
    const qint64 n = in.read(buffer, sizeof buffer);
    if (n < 0) return false;
    if (n == 0) break;
    if (out.write(buffer, n) != n) return false;
  }
  return out.commit();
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
  QDir().rmdir(folder);
}

}  // namespace tavrino
