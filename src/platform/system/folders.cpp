#include "platform/system/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tavrino::AppFolders {
namespace {
QString gResourceDir, gAppDataDir, gConfigDir;

QString Ensure(const QString& dir) {
  QDir().mkpath(dir);
  return dir;
}
}  // namespace

QString ResourceDir() {
  if (!gResourceDir.isEmpty()) return gResourceDir;
  if (QCoreApplication::instance()) {
    QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tavrino");
    if (QFileInfo::exists(installed + QStringLiteral("/Language"))) return QDir::cleanPath(installed);
  }
  return QStringLiteral(TAVRINO_SOURCE_RESOURCES);
}

QString AppDataDir() {
  if (!gAppDataDir.isEmpty()) return Ensure(gAppDataDir);
  QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.local/share/tavrino");
  return Ensure(dir);
}

QString ConfigDir() {
  if (!gConfigDir.isEmpty()) return Ensure(gConfigDir);
  QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.config/tavrino");
  return Ensure(dir);
}

QString IniFileName() { return ConfigDir() + QStringLiteral("/tavrino.ini"); }

QString ExeName() { return QStringLiteral("tavrino"); }

QString ToNativeSeparators(const QString& path) {
  QString p = path;
  p.replace(u'\\', u'/');
  return p;
}

static QString Join(const QString& dir, const QString& relative) {
  QString rel = ToNativeSeparators(relative);
  if (QDir::isAbsolutePath(rel)) return rel;
  while (rel.startsWith(u'/')) rel.remove(0, 1);
  return dir + u'/' + rel;
}

QString ResourcePath(const QString& relative) { return Join(ResourceDir(), relative); }

QString DataPath(const QString& relative) { return Join(AppDataDir(), relative); }

bool SamePath(const QString& a, const QString& b) {
  return QDir::cleanPath(ToNativeSeparators(a)) == QDir::cleanPath(ToNativeSeparators(b));
}

void SetOverrides(const QString& resourceDir, const QString& appDataDir, const QString& configDir) {
  gResourceDir = resourceDir;
  gAppDataDir = appDataDir;
  gConfigDir = configDir;
}

}  // namespace tavrino::AppFolders
