#pragma once
// Where screen files live and how the ini lists name them.
#include <QAction>
#include <QString>
#include <QStringList>
#include <functional>

namespace tavrino {

// The application data folder's "Devices\" folder, with a trailing separator.
QString DevicesDir();
// A device name as a file name: path separators and the characters no file name may hold become "_",
// and leading dots too, so that no name leaves the Devices folder or hides its file. Blanks stay.
QString SafeFileName(const QString& DeviceName);
// The screen file a device name is stored in: Devices folder + safe name + ".led", the name shortened
// where it would make too long a file name.
QString ScreenFileName(const QString& DeviceName);
// ScreenFileName, or when a file of that name is there, the first of "<name> (2).led", "<name> (3).led" ...
// that is not; Own, the file of the screen that is named, counts as free.
QString FreeScreenFileName(const QString& DeviceName, const QString& Own = QString());
// How the ini lists store a file: relative to the application data folder with "\" separators when
// it lies inside it, else the full path; and the way back.
QString StoredPath(const QString& FileName);
QString ResolveStoredPath(const QString& Stored);
// Appends to List folder + name of every entry of Folder whose name ends in "led" (case-sensitive),
// in the file system's order, skipping names that start with ".".
void ListLedFiles(QString Folder, QStringList& List);
// A reason a file did not open or save, named by the file unless it names it already.
QString FileFailureText(const QString& FileName, const QString& Reason);

// A recent-file item of "最近打开文件": clicking it loads its file.
class TLasMenuItem : public QAction {
  Q_OBJECT
 public:
  explicit TLasMenuItem(QObject* parent = nullptr);
  QString FileName;
  std::function<void(const QString&)> FOnLoadLEDFile;
  void Click();
};

}  // namespace tavrino
