/*
 * Turns a text id into the words the shell controls show. Three entries go through QtWords and can
 * come back translated; the others are fixed English literals. Nothing is cached, so a translated
 * entry follows the translators installed at the moment of the call.
 */
#include "controls/shell/shellstrings.h"

#include <QCoreApplication>

namespace tavrino::rz {

QString ShellString(TShellString id) {
  switch (id) {
    case TShellString::NewFolder: return QtWords("QFileDialog", "New Folder", "New Folder");
    case TShellString::NewFolderShort: return QStringLiteral("fldr");
    case TShellString::NewFolderNumber: return QStringLiteral(" (%d)");
    // Qt has no words for these: the interface's language gives them, as it gives the other shell texts Qt lacks.
    case TShellString::UnableToCreateFolder:
      return QtWords("TShellNewFolder", "Unable to create the folder '%2'", "Unable to create the folder '%2'");
    case TShellString::SystemFolder: return QStringLiteral("System Folder");
    case TShellString::FileFolder: return QStringLiteral("File Folder");
    // Placeholders are returned unfilled and differ in style: %1 and %2 suit QString::arg, while
    // %d and %s are printf style, so a caller must fill each in its own way.
    case TShellString::FileOfType: return QStringLiteral("%1 File");
    case TShellString::FileType: return QStringLiteral("File");
    case TShellString::SizeKB: return QStringLiteral("%sKB");
    case TShellString::LocalDisk: return QStringLiteral("Local Disk");
    case TShellString::RemovableDisk: return QStringLiteral("Removable Disk");
    case TShellString::NetworkDrive: return QStringLiteral("Network Drive");
    case TShellString::CDDrive: return QStringLiteral("CD Drive");
    case TShellString::RamDisk: return QStringLiteral("RAM Disk");
    case TShellString::ColumnName: return QStringLiteral("Name");
    case TShellString::ColumnSize: return QStringLiteral("Size");
    case TShellString::ColumnType: return QStringLiteral("Type");
    case TShellString::ColumnModified: return QStringLiteral("Modified");
    case TShellString::WarningCaption: return QtWords("TShellNewFolder", "Warning", "Warning");
    case TShellString::TooManyStrings: return QStringLiteral("FormatStrPos: Too many substitution strings");
    case TShellString::DuplicatePidl: return QStringLiteral("TRzPidlList: Duplicate PIDL");
    case TShellString::RecursiveSortPidls: return QStringLiteral("Recursive call to SortPidls");
    case TShellString::ExceptionInAddNewShellItem: return QStringLiteral("Exception in AddNewShellItem");
  }
  // Reached only by a value outside the enumeration. With no default case, a compiler can warn
  // when a new id lacks its text.
  return {};
}

QString QtWords(const char* Context, const char* QtText, const char* Own) {
  // translate hands back the source text when no translator knows it, so equality below means
  // untranslated. QtText must stay ASCII: translate decodes it as UTF-8, the comparison as
  // Latin-1.
  const QString translated = QCoreApplication::translate(Context, QtText);
  return translated == QLatin1String(QtText) ? QString::fromLatin1(Own) : translated;
}

}  // namespace tavrino::rz
