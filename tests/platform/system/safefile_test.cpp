#include "platform/base/safefile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/base/freenode.h"
#include "platform/system/inifile.h"
#include "testsupport.h"

using namespace tavrino;

namespace {

QString SafeFileFolder() {
  const QString folder = test::TempRoot() + QStringLiteral("/safefile");
  QDir().mkpath(folder);
  return folder;
}

// A file of 100 bytes that a later, larger write must not cut short.
QString OldFile(const QString& name) {
  const QString file = SafeFileFolder() + u'/' + name;
  QFile f(file);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(QByteArray(100, 'o'));
  return file;
}

}  // namespace

TEST(SafeFile, WritesTheWholeFileAndReplacesTheOldOne) {
  const QString file = OldFile(QStringLiteral("whole.bin"));
  const QByteArray bytes(70000, 'n');
  QString reason = QStringLiteral("stale");
  EXPECT_TRUE(WriteFileSafely(file, bytes, &reason));
  EXPECT_EQ(test::FileContent(file), bytes);
  // Nothing of the temporary file stays beside it.
  EXPECT_EQ(QDir(SafeFileFolder()).entryList({QStringLiteral("whole.bin*")}, QDir::Files).size(), 1);
}

// A disk that fills up in the middle of a write: the old file keeps its bytes and the reason is the system's.
TEST(SafeFile, AWriteThatMeetsTheSizeLimitLeavesTheOldFile) {
  const QString file = OldFile(QStringLiteral("limited.bin"));
  QString reason;
  TSafeFileWriter stream(SafeFileFolder() + QStringLiteral("/limited-stream.bin"));
  stream.write(QByteArray(5000, 's'));
  {
    test::FileSizeLimit limit(4096);
    EXPECT_FALSE(WriteFileSafely(file, QByteArray(5000, 'n'), &reason));
    EXPECT_FALSE(stream.Commit());
  }
  EXPECT_EQ(test::FileContent(file), QByteArray(100, 'o'));
  EXPECT_TRUE(reason.contains(QStringLiteral("large"), Qt::CaseInsensitive)) << reason.toStdString();
  EXPECT_FALSE(stream.ErrorText().isEmpty());
  EXPECT_FALSE(QFile::exists(stream.FileName()));
  EXPECT_EQ(QDir(SafeFileFolder()).entryList({QStringLiteral("limited*")}, QDir::Files),
            QStringList{QStringLiteral("limited.bin")});
  // Once there is room again, the same writer succeeds.
  EXPECT_TRUE(stream.Commit());
  EXPECT_EQ(test::FileContent(stream.FileName()), QByteArray(5000, 's'));
}

TEST(SafeFile, AFolderThatIsMissingIsNamedInTheError) {
  const QString file = SafeFileFolder() + QStringLiteral("/no/such/folder/x.led");
  try {
    WriteFileOrThrow(file, "x");
    FAIL() << "a file in a missing folder was reported as written";
  } catch (const EFileWriteError& e) {
    EXPECT_TRUE(e.Message().contains(file)) << e.Message().toStdString();
  }
}

// The writers of the platform layer go through it: a screen file (XML) and an ini file keep their bytes.
TEST(SafeFile, ScreenAndIniWritersKeepTheOldFileWhenTheWriteFails) {
  const QString xmlFile = SafeFileFolder() + QStringLiteral("/screen.led");
  IFreeNode root = CreateRootFreeNode(QStringLiteral("Screen"));
  root->SetAttribute(QStringLiteral("DeviceName"), QStringLiteral("显示屏"));
  root->SaveToFile(xmlFile);
  const QByteArray savedXml = test::FileContent(xmlFile);

  const QString iniFile = SafeFileFolder() + QStringLiteral("/settings.ini");
  IniFile ini(iniFile);
  ini.WriteString(QStringLiteral("Setting"), QStringLiteral("Language"), QStringLiteral("Language\\Chinese.xml"));
  const QByteArray savedIni = test::FileContent(iniFile);

  for (int i = 0; i < 200; ++i) root->AddChild(QStringLiteral("Program"))->SetAttribute(QStringLiteral("Name"), QString(40, u'节'));
  {
    test::FileSizeLimit limit(qint64(savedXml.size() + savedIni.size()));
    EXPECT_THROW(root->SaveToFile(xmlFile), EXmlError);
    try {
      ini.WriteString(QStringLiteral("Setting"), QStringLiteral("Long"), QString(5000, u'x'));
      ADD_FAILURE() << "an ini write that failed was reported as done";
    } catch (const EPlatformError& e) {
      EXPECT_TRUE(e.Message().contains(iniFile)) << e.Message().toStdString();
    }
  }
  EXPECT_EQ(test::FileContent(xmlFile), savedXml);
  EXPECT_EQ(test::FileContent(iniFile), savedIni);
  // The ini object reads the file as it stands: the change that failed is not seen as made.
  EXPECT_TRUE(ini.ReadString(QStringLiteral("Setting"), QStringLiteral("Long")).isEmpty());
}
