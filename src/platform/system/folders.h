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

// Earlier versions kept settings and data one folder deeper ("~/.config/tavrino/tavrino/tavrino.ini").
// Moves what that doubled folder Folder + "/tavrino" holds up into Folder: an entry that Folder already
// has stays where it is, so nothing is overwritten; folders are merged; the doubled folder goes once it
// is empty. The default folders do this on their first use.
void AdoptDoubledFolder(const QString& folder);

// Tests point every folder into a temporary directory; empty strings restore the defaults.
void SetOverrides(const QString& resourceDir, const QString& appDataDir, const QString& configDir);

}  // namespace AppFolders
}  // namespace tavrino
