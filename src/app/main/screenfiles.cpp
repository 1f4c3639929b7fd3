#include "app/main/screenfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/system/folders.h"

namespace tavrino {
namespace {

// The longest file name the file systems in use take, in bytes of its encoded form (255), less the
// ".XXXXXX" the safe save gives the temporary file it writes beside it.
constexpr qsizetype kMaxFileNameBytes = 255 - 7;

// Name + Suffix, with Name cut at a whole character where the two would not make a file name; a long
// device name stays whole in the screen, only its file name is shorter.
QString FittedFileName(QString Name, const QString& Suffix) {
  const qsizetype room = kMaxFileNameBytes - QFile::encodeName(Suffix).size();
  while (!Name.isEmpty() && QFile::encodeName(Name).size() > room) {
    Name.chop(1);
    if (!Name.isEmpty() && Name.back().isHighSurrogate()) Name.chop(1);
  }
  return Name + Suffix;
}

}  // namespace

QString DevicesDir() { return AppFolders::DataPath(QStringLiteral("Devices\\")); }

QString SafeFileName(const QString& DeviceName) {
  static const QString kForbidden = QStringLiteral("/\\:*?\"<>|");
  QString name = DeviceName;
  for (QChar& c : name)
    if (kForbidden.contains(c) || c.unicode() < 0x20) c = u'_';
  for (QChar& c : name) {
    if (c != u'.') break;
    c = u'_';
  }
  return name;
}

QString ScreenFileName(const QString& DeviceName) {
  return DevicesDir() + FittedFileName(SafeFileName(DeviceName), QStringLiteral(".led"));
}

QString FreeScreenFileName(const QString& DeviceName, const QString& Own) {
  const auto taken = [&Own](const QString& Name) {
    return QFileInfo::exists(AppFolders::ToNativeSeparators(Name)) && (Own.isEmpty() || !AppFolders::SamePath(Name, Own));
  };
  QString name = ScreenFileName(DeviceName);
  for (int n = 2; taken(name); ++n)
    name = DevicesDir() + FittedFileName(SafeFileName(DeviceName), QStringLiteral(" (%1).led").arg(n));
  return name;
}

QString StoredPath(const QString& FileName) {
  const QString path = AppFolders::ToNativeSeparators(FileName);
  const QString relative = QDir(AppFolders::AppDataDir()).relativeFilePath(QFileInfo(path).absoluteFilePath());
  if (relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative)) return path;
  return QString(relative).replace(u'/', u'\\');
}

QString ResolveStoredPath(const QString& Stored) {
  const QString path = AppFolders::ToNativeSeparators(Stored);
  return QDir::isAbsolutePath(path) ? path : AppFolders::DataPath(Stored);
}

void ListLedFiles(QString Folder, QStringList& List) {
  Folder = AppFolders::ToNativeSeparators(Folder);
  if (!Folder.endsWith(u'/')) Folder += u'/';
  const QStringList names =
      QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
  for (const QString& name : names)
    if (!name.startsWith(u'.') && name.endsWith(QLatin1String("led"))) List << Folder + name;
}

TLasMenuItem::TLasMenuItem(QObject* parent) : QAction(parent) {
  connect(this, &QAction::triggered, this, &TLasMenuItem::Click);
}

void TLasMenuItem::Click() {
  if (FOnLoadLEDFile) FOnLoadLEDFile(FileName);
}

QString FileFailureText(const QString& FileName, const QString& Reason) {
  return Reason.contains(FileName) ? Reason : FileName + QStringLiteral(": ") + Reason;
}

}  // namespace tavrino
