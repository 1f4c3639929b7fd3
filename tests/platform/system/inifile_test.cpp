/*
 * Checks the ini file class through what it leaves on disk: order and spelling of names, raw
 * values, typed reads with defaults, text encodings and write errors. Changes are expected in the
 * file as soon as a write returns, so the tests read the bytes, or open a second IniFile on the
 * same path, while the first object is still alive. Each test uses a file name of its own, so they
 * do not disturb one another.
 */
#include "platform/system/inifile.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/base/errors.h"
#include "platform/base/gbk.h"
#include "testsupport.h"

using namespace tavrino;

namespace {
// Only clears the path; the file comes into being with the first write.
QString Fresh(const QString& name) {
  QString path = test::TempRoot() + u'/' + name;
  QFile::remove(path);
  return path;
}
QByteArray Read(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}
}  // namespace

TEST(IniFile, KeepsOrderAndIgnoresCase) {
  const QString path = Fresh(QStringLiteral("order.ini"));
  IniFile ini(path);
  ini.WriteString(QStringLiteral("Setting"), QStringLiteral("autoupdate"), QStringLiteral("1"));
  ini.WriteString(QStringLiteral("Setting"), QStringLiteral("Zeta"), QStringLiteral("z"));
  ini.WriteString(QStringLiteral("ReOpen"), QStringLiteral("File1"), QStringLiteral("a.led"));
  // Joins the existing [Setting] section although ReOpen was written in between, so Alpha lands
  // after Zeta and not in a new section at the end.
  ini.WriteString(QStringLiteral("SETTING"), QStringLiteral("Alpha"), QStringLiteral("a"));
  // Replaces the value in its old place and keeps the spelling of the first write: the line
  // becomes "autoupdate=0", not "AUTOUPDATE=0".
  ini.WriteString(QStringLiteral("setting"), QStringLiteral("AUTOUPDATE"), QStringLiteral("0"));

  EXPECT_EQ(ini.ReadString(QStringLiteral("Setting"), QStringLiteral("AutoUpdate")), QStringLiteral("0"));
  EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("Setting"), QStringLiteral("ReOpen")}));
  EXPECT_EQ(ini.ReadSection(QStringLiteral("setting")),
            (QStringList{QStringLiteral("autoupdate"), QStringLiteral("Zeta"), QStringLiteral("Alpha")}));
  // Fixes the exact layout: one blank line between sections and none after the last.
  EXPECT_EQ(Read(path), QByteArray("[Setting]\nautoupdate=0\nZeta=z\nAlpha=a\n\n[ReOpen]\nFile1=a.led\n"));

  IniFile other(path);
  // The default 7 differs from the stored 0, so a read that missed the key would show.
  EXPECT_EQ(other.ReadInteger(QStringLiteral("Setting"), QStringLiteral("AutoUpdate"), 7), 0);
  other.DeleteKey(QStringLiteral("Setting"), QStringLiteral("zeta"));
  // The first object sees the second one's change, as profile functions on one file do.
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("Setting"), QStringLiteral("Zeta")));
  other.EraseSection(QStringLiteral("reopen"));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("ReOpen")));
}

TEST(IniFile, RawValuesAndTypedReads) {
  const QString path = Fresh(QStringLiteral("raw.ini"));
  IniFile ini(path);
  ini.WriteString(QStringLiteral("UnCloseFile"), QStringLiteral("一号屏.led"), QStringLiteral("Devices\\一号屏.led"));
  // The value holds quotes, a semicolon and an equals sign. Only the first equals sign of the line
  // ends the key, the quotes are kept, and the semicolon starts no comment.
  ini.WriteString(QStringLiteral("S"), QStringLiteral("quoted"), QStringLiteral("\"a;b\" = c"));
  ini.WriteBool(QStringLiteral("S"), QStringLiteral("flag"), true);
  // A line break inside a value would split it into two lines of the file. Each of the two
  // characters is replaced by a space, so "a\r\nb" is read back with two spaces.
  ini.WriteString(QStringLiteral("S"), QStringLiteral("multi"), QStringLiteral("a\r\nb"));
  EXPECT_TRUE(Read(path).contains(QStringLiteral("一号屏.led=Devices\\一号屏.led").toUtf8()));

  IniFile again(path);
  EXPECT_EQ(again.ReadString(QStringLiteral("UnCloseFile"), QStringLiteral("一号屏.led")),
            QStringLiteral("Devices\\一号屏.led"));
  EXPECT_EQ(again.ReadString(QStringLiteral("S"), QStringLiteral("quoted")), QStringLiteral("\"a;b\" = c"));
  EXPECT_TRUE(again.ReadBool(QStringLiteral("S"), QStringLiteral("flag"), false));
  EXPECT_EQ(again.ReadString(QStringLiteral("S"), QStringLiteral("multi")), QStringLiteral("a  b"));
  // A value that exists but is not a number gives the default, just like a missing one.
  EXPECT_EQ(again.ReadInteger(QStringLiteral("S"), QStringLiteral("quoted"), 42), 42);
  EXPECT_EQ(again.ReadString(QStringLiteral("none"), QStringLiteral("x"), QStringLiteral("def")), QStringLiteral("def"));
}

TEST(IniFile, ReadsOldGbkFiles) {
  const QString path = Fresh(QStringLiteral("gbk.ini"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(ToAnsi(QStringLiteral("[CustomBorder]\r\n边框1=0101\r\n")));
  // Closing flushes the buffered bytes to disk before IniFile reads the path. No encoding is
  // passed there, so the GBK text has to be recognised from its content.
  f.close();
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString(QStringLiteral("CustomBorder"), QStringLiteral("边框1")), QStringLiteral("0101"));
}

TEST(IniFile, UnwritableFileIsAClearError) {
  // Folders cannot be created under /proc, not even by root, so the write is bound to fail. The
  // constructor stands outside the try block: opening a path without a file must not throw.
  IniFile ini(QStringLiteral("/proc/tavrino-no-such-dir/x.ini"));
  try {
    ini.WriteString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    FAIL();
  } catch (const Exception& e) {
    // The message has to name the file, so that the user can tell which one could not be written.
    EXPECT_TRUE(e.Message().contains(QStringLiteral("x.ini"))) << e.what();
  }
}

TEST(IniFile, WritesEachEncodingAndReadsItBack) {
  const QString value = QStringLiteral("显示屏 LED");
  // The expected UTF-16 bytes are copied straight from the QString's memory, two bytes a unit.
  // They match the FF FE mark checked below only on a little-endian machine.
  const struct {
    const char* Name;
    IniFile::Encoding Encoding;
    QByteArray Bytes;  // how the value lies in the file
  } cases[] = {
      {"ansi", IniFile::Encoding::Ansi, ToAnsi(value)},
      {"utf8", IniFile::Encoding::Utf8, value.toUtf8()},
      {"utf16", IniFile::Encoding::Utf16,
       QByteArray(reinterpret_cast<const char*>(value.utf16()), value.size() * 2)},
  };
  for (const auto& c : cases) {
    const QString path = Fresh(QStringLiteral("enc-%1.ini").arg(QLatin1String(c.Name)));
    IniFile ini(path, c.Encoding);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("名"), value);
    const QByteArray bytes = Read(path);
    EXPECT_TRUE(bytes.contains(c.Bytes)) << c.Name;
    // Compares two booleans, so it also proves that the ANSI and UTF-8 files do not start with the
    // UTF-16 mark.
    EXPECT_EQ(bytes.startsWith("\xFF\xFE"), c.Encoding == IniFile::Encoding::Utf16) << c.Name;
    IniFile again(path);  // reading finds the encoding by itself
    EXPECT_EQ(again.ReadString(QStringLiteral("S"), QStringLiteral("名")), value) << c.Name;
  }
}

TEST(IniFile, EmptySectionsAreKept) {
  const QString path = Fresh(QStringLiteral("empty-section.ini"));
  IniFile ini(path);
  ini.CreateSection(QStringLiteral("Empty"));
  // Finds the section made above, as case is ignored, so one section remains under its first
  // spelling.
  ini.CreateSection(QStringLiteral("empty"));
  IniFile again(path);
  EXPECT_EQ(again.ReadSections(), QStringList{QStringLiteral("Empty")});
  EXPECT_TRUE(again.SectionExists(QStringLiteral("EMPTY")));
}
