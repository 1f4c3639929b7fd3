#pragma once
#include <QString>
#include <cstdint>
#include <functional>

namespace tavrino {

// Starts the updater: FileName with the argument text Arguments in the folder WorkDir.
using TUpdaterLauncher = std::function<void(const QString& FileName, const QString& Arguments, const QString& WorkDir)>;

// Installs the newest copy of the updater "AutoUpdate.exe" in the application folder and starts it,
// on a thread of its own so that start-up never waits for the file system.
class TCallThread {
 public:
  // ExeDir is the folder the updater lives in; empty means the application's data folder.
  TCallThread(int CallType, uint32_t ParentHandle, int Language, const QString& Folder, const QString& ExeDir = {});

  // Copies a waiting new updater over the working copy, removes its folder once empty and starts the
  // updater. Failures are swallowed: the updater is optional.
  void Execute();

  // "CallType ParentHandle Language Folder": with no folder the text ends with a blank.
  QString Arguments() const;

  // Tests watch the launch here; the default starts the file when it is there and does nothing
  // otherwise.
  static void SetLauncher(TUpdaterLauncher Launcher);

 private:
  uint32_t FParentHandle;
  int32_t FCallType;
  int32_t FLanguage;
  QString FFloder;
  QString FExeDir;
};

// Runs a TCallThread on its own detached thread and returns at once.
void StartCallThread(int CallType, uint32_t ParentHandle, int Language, const QString& Folder);

}  // namespace tavrino
