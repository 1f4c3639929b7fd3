#pragma once
#include <QString>

namespace tavrino::rz {

// The shell controls' own texts (their string resources), kept in one table.
enum class TShellString {
  NewFolder,             // "New Folder"
  NewFolderShort,        // "fldr"
  NewFolderNumber,       // " (%d)" after the long name
  UnableToCreateFolder,  // "Unable to create the folder '%2'"
  SystemFolder,          // "System Folder"
  FileFolder,            // "File Folder"
  FileOfType,            // "%1 File"
  FileType,              // "File", for a name without an extension
  SizeKB,                // "%sKB"
  LocalDisk,
  RemovableDisk,
  NetworkDrive,
  CDDrive,
  RamDisk,
  ColumnName,
  ColumnSize,
  ColumnType,
  ColumnModified,
  WarningCaption,
  TooManyStrings,  // "FormatStrPos: Too many substitution strings"
  DuplicatePidl,   // "TRzPidlList: Duplicate PIDL"
  RecursiveSortPidls,  // a sort by a folder started inside another
  ExceptionInAddNewShellItem,
};
QString ShellString(TShellString id);

// A text of the shell forms in the language Qt's own dialogs speak: Qt's translation of QtText in Context
// where it holds one, otherwise the form's own English.
QString QtWords(const char* Context, const char* QtText, const char* Own);

}  // namespace tavrino::rz
