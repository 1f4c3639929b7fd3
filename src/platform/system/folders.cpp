/*
 * Works out where resources, data and settings live and turns stored relative paths into paths
 * under those folders. An override wins over the default location. The two writable folders are
 * created whenever they are asked for, and their defaults first take in the contents of a nested
 * folder of the same name, once per process.
 */
#include "platform/system/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tavrino::AppFolders {
extern const char* const kSourceResources;  // sourceresources.cpp

namespace {
QString gResourceDir, gAppDataDir, gConfigDir;

QString Ensure(const QString& dir) {
  QDir().mkpath(dir);
  return dir;
}

// The README's folder under a standard location: "~/.config/tavrino", "~/.local/share/tavrino".
QString DefaultDir(QStandardPaths::StandardLocation location, const QString& fallback) {
  // The base is empty when Qt knows no such location; the fallback is then appended to the home
  // folder.
  const QString base = QStandardPaths::writableLocation(location);
  return Ensure(base.isEmpty() ? QDir::homePath() + fallback : base + QStringLiteral("/tavrino"));
}

// Moves the entries of from into to that to does not have yet; merges folders of the same name.
void MoveMissing(const QString& from, const QString& to) {
  const QDir source(from);
  for (const QFileInfo& entry :
       source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    const QString target = to + u'/' + entry.fileName();
    const QFileInfo existing(target);
    // exists() follows links and is false for a dangling one, so the link test keeps such an entry
    // from being taken for a free name.
    if (!existing.exists() && !existing.isSymLink()) {
      QDir().rename(entry.absoluteFilePath(), target);
    } else if (entry.isDir() && !entry.isSymLink() && existing.isDir() && !existing.isSymLink()) {
      MoveMissing(entry.absoluteFilePath(), target);
      QDir().rmdir(entry.absoluteFilePath());  // only when everything went
    }
  }
}
}  // namespace

void AdoptDoubledFolder(const QString& folder) {
  const QString doubled = folder + QStringLiteral("/tavrino");
  const QFileInfo info(doubled);
  if (!info.isDir() || info.isSymLink()) return;
  MoveMissing(doubled, folder);
  QDir().rmdir(doubled);
}

QString ResourceDir() {
  if (!gResourceDir.isEmpty()) return gResourceDir;
  if (QCoreApplication::instance()) {
    QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tavrino");
    // The Language subfolder is the mark of an installed resource tree. Without it, or before the
    // application object exists, the source resources are used.
    if (QFileInfo::exists(installed + QStringLiteral("/Language"))) return QDir::cleanPath(installed);
  }
  return QString::fromUtf8(kSourceResources);
}

QString AppDataDir() {
  if (!gAppDataDir.isEmpty()) return Ensure(gAppDataDir);
  const QString dir = DefaultDir(QStandardPaths::GenericDataLocation, QStringLiteral("/.local/share/tavrino"));
  // The static is initialised on the first call that gets this far. Calls answered by an override
  // return earlier and do not use up the one adoption.
  [[maybe_unused]] static const bool adopted = (AdoptDoubledFolder(dir), true);  // once, thread-safe
  return dir;
}

QString ConfigDir() {
  if (!gConfigDir.isEmpty()) return Ensure(gConfigDir);
  const QString dir = DefaultDir(QStandardPaths::GenericConfigLocation, QStringLiteral("/.config/tavrino"));
  [[maybe_unused]] static const bool adopted = (AdoptDoubledFolder(dir), true);  // once, thread-safe
  return dir;
}

QString IniFileName() { return ConfigDir() + QStringLiteral("/tavrino.ini"); }

QString ExeName() { return QStringLiteral("tavrino"); }

QString ToNativeSeparators(const QString& path) {
  QString p = path;
  p.replace(u'\\', u'/');
  return p;
}

// "Language\Chinese.xml" becomes dir + "/Language/Chinese.xml". An absolute path is returned
// without dir in front.
static QString Join(const QString& dir, const QString& relative) {
  QString rel = ToNativeSeparators(relative);
  if (QDir::isAbsolutePath(rel)) return rel;
  while (rel.startsWith(u'/')) rel.remove(0, 1);
  return dir + u'/' + rel;
}

QString ResourcePath(const QString& relative) { return Join(ResourceDir(), relative); }

QString DataPath(const QString& relative) { return Join(AppDataDir(), relative); }

// Compares text only: "a\b\..\c" equals "a/c", but links are not resolved and case counts.
bool SamePath(const QString& a, const QString& b) {
  return QDir::cleanPath(ToNativeSeparators(a)) == QDir::cleanPath(ToNativeSeparators(b));
}

void SetOverrides(const QString& resourceDir, const QString& appDataDir, const QString& configDir) {
  gResourceDir = resourceDir;
  gAppDataDir = appDataDir;
  gConfigDir = configDir;
}

}  // namespace tavrino::AppFolders
