#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace tavrino {

// Id of the first process of the current user whose executable file name, or full executable path,
// equals Name without regard to case; 0 when there is none. Read from /proc.
qint64 FindProcessByName(const QString& Name);

// The first top-level window of the process (topmost first) that is shown and owned by no other window, on
// the X display; 0 when there is none.
quint64 FindProcessMainWindow(qint64 ProcessId);

// Ends, at once, every process of the current user but this one whose executable file name or full path
// equals Name without regard to case, each checked again through a descriptor of its own so that a recycled
// id never ends a stranger. Answers whether the last attempt ended its process; false when none matched.
bool TerminateProcessesByName(const QString& Name);
// The same routine under the name the shutdown code knows it by.
inline bool EndProcessesByName(const QString& Name) { return TerminateProcessesByName(Name); }

// Ends the process ProcessId of the current user when its executable still satisfies Matches, and waits up
// to WaitMs for it to be gone; true when it ended.
bool EndOwnProcess(qint64 ProcessId, const std::function<bool(const QString& Executable)>& Matches, int WaitMs);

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
