/*
 * Checks that files in a folder nested inside one of the same name are moved up into the outer
 * folder, without replacing what is already there. Each test builds its tree in a QTemporaryDir,
 * so the user's real settings are not touched, and compares file contents to see which copy ended
 * up where.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/system/folders.h"
#include "testsupport.h"

namespace tavrino {
namespace {

// Makes the parent folders first, because QFile::open does not create them.
void Write(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(text);
}

// Returns a marker for a file that cannot be opened, so a missing file is not mistaken for an
// empty one.
QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Settings, the registry file and a screen file that an earlier version left in the doubled folders
// ("~/.config/tavrino/tavrino", "~/.local/share/tavrino/tavrino") reach the README's folders; what the
// README's folders already hold is kept, and the old copy of it stays untouched.
TEST(AppFolders, SettingsAndDataMoveUpFromTheDoubledFoldersWithoutOverwriting) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  // This is the outer folder, the one handed to AdoptDoubledFolder; the nested one repeats its
  // last part, "tavrino".
  const QString config = root.path() + QStringLiteral("/config/tavrino");
  const QString data = root.path() + QStringLiteral("/data/tavrino");
  Write(config + QStringLiteral("/tavrino/tavrino.ini"), "[Setting]\nLanguage=English\n");
  Write(config + QStringLiteral("/tavrino/registry.ini"), "old registry");
  Write(config + QStringLiteral("/registry.ini"), "new registry");
  // Devices exists on both sides, so it has to be merged file by file: screen1 has no counterpart
  // and moves, while screen2 has one and stays.
  Write(data + QStringLiteral("/tavrino/Devices/screen1.lsd"), "screen");
  Write(data + QStringLiteral("/tavrino/Devices/screen2.lsd"), "old screen 2");
  Write(data + QStringLiteral("/Devices/screen2.lsd"), "new screen 2");
  Write(data + QStringLiteral("/tavrino/SysParams.db"), "params");

  for (int run = 0; run < 2; ++run) {  // a second start finds nothing more to move
    AppFolders::AdoptDoubledFolder(config);
    AppFolders::AdoptDoubledFolder(data);
    SCOPED_TRACE(run);
    EXPECT_EQ(Read(config + QStringLiteral("/tavrino.ini")), "[Setting]\nLanguage=English\n");
    EXPECT_EQ(Read(config + QStringLiteral("/registry.ini")), "new registry");
    EXPECT_EQ(Read(config + QStringLiteral("/tavrino/registry.ini")), "old registry");
    EXPECT_FALSE(QFileInfo::exists(config + QStringLiteral("/tavrino/tavrino.ini")));
    EXPECT_EQ(Read(data + QStringLiteral("/Devices/screen1.lsd")), "screen");
    EXPECT_EQ(Read(data + QStringLiteral("/Devices/screen2.lsd")), "new screen 2");
    EXPECT_EQ(Read(data + QStringLiteral("/tavrino/Devices/screen2.lsd")), "old screen 2");
    EXPECT_EQ(Read(data + QStringLiteral("/SysParams.db")), "params");
  }
}

TEST(AppFolders, AnEmptiedDoubledFolderGoesAndAMissingOneIsNoError) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString config = root.path() + QStringLiteral("/tavrino");
  Write(config + QStringLiteral("/tavrino/tavrino.ini"), "x");
  AppFolders::AdoptDoubledFolder(config);
  EXPECT_EQ(Read(config + QStringLiteral("/tavrino.ini")), "x");
  // Nothing was left behind, so the nested folder is removed. In the test above it has to stay, as
  // it still holds the files that were not moved.
  EXPECT_FALSE(QFileInfo::exists(config + QStringLiteral("/tavrino")));
  // Now there is no nested folder; the call after it names an outer folder that does not exist
  // either. Both must do nothing.
  AppFolders::AdoptDoubledFolder(config);
  AppFolders::AdoptDoubledFolder(root.path() + QStringLiteral("/none"));
  EXPECT_EQ(Read(config + QStringLiteral("/tavrino.ini")), "x");
}

}  // namespace
}  // namespace tavrino
