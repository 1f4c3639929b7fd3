#pragma once
#include <QString>
#include <QStringList>

namespace tavrino {

// Id of the first process of the current user whose executable file name, or full executable path,
// equals Name without regard to case; 0 when there is none. Read from /proc.
qint64 FindProcessByName(const QString& Name);

// Full path of a process's executable; empty when the process is gone or not readable.
QString ProcessExecutable(qint64 ProcessId);
// Owner of a process; -1 when it is gone.
qint64 ProcessUserId(qint64 ProcessId);

// Adds every file below Folder (which ends with a separator) to List as its path with the first
// RootLength characters cut off. Directories are descended into, symbolic links are listed, not followed.
void ListFilesRecursive(const QString& Folder, int RootLength, QStringList& List);

// Copies Source over Dest. Failing to open either file raises; a failure while copying answers
// false and leaves Dest as it was.
bool CopyFileStream(const QString& Source, const QString& Dest);

// Removes Folder with everything below it, links removed rather than followed; failures are ignored.
void DeleteTree(const QString& Folder);

}  // namespace tavrino
