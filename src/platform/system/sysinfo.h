#pragma once
#include <QString>
#include <QStringList>

namespace tavrino {

// The computer's serial ports (device paths such as "/dev/ttyS0"), in a stable order.
QStringList ListSerialPorts();

// Version strings of our own executable ("FileVersion", "ProductVersion", "ProductName",
// "FileDescription", "CompanyName", "LegalCopyright"); empty for other files or unknown keys.
QString GetVersionInfoValue(const QString& fileName, const QString& key);
// The file version "major.minor.release.build", or "major.minor" when short; empty for a file without
// version information and "0.0" for one whose version does not read.
QString GetFileVersionText(const QString& fileName, bool shortForm);

// The Windows version the controls' version tests see: the NT family, 6.1, always.
struct TOSVersion {
  bool NT = true;
  int Major = 6, Minor = 1;
};
inline constexpr TOSVersion kWindowsVersion{};
inline constexpr int kCommonControlsMajor = 6, kCommonControlsMinor = 0;

// Visual themes are never active: every control paints its own classic look.
inline constexpr bool ThemesEnabled() { return false; }

}  // namespace tavrino
