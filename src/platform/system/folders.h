#pragma once
#include <QString>

namespace tavrino {

// Where the files "next to the executable" live on this platform: read-only resources
// (language files, scan-type pictures, dot tiles) and one writable application folder.
namespace AppFolders {

QString ResourceDir();
QString AppDataDir();   // "Devices\", "DevSet\", "tmp\", "SysParams.db"
QString ConfigDir();    // the ini file and the settings store
QString IniFileName();  // the application ini, "tavrino.ini"
QString ExeName();      // the executable's file name, "tavrino"

// Relative paths keep the stored "\" separators; they are converted here, where a file is opened.
QString ResourcePath(const QString& relative);
QString DataPath(const QString& relative);
QString ToNativeSeparators(const QString& path);
bool SamePath(const QString& a, const QString& b);

// Tests point every folder into a temporary directory; empty strings restore the defaults.
void SetOverrides(const QString& resourceDir, const QString& appDataDir, const QString& configDir);

}  // namespace AppFolders
}  // namespace tavrino
