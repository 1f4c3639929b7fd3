/*
 * Drives TRzRegIniFile in its ini-file and its registry mode, checking what lands in the file or
 * key as well as what reads back. A store is given its path, and where needed its path type,
 * encoding or access, and settles its real location at the first read or write. The ini tests use
 * real files and remove them before or after use, and the registry test deletes its keys first, so
 * values left by another run cannot satisfy a check. The last test lowers a process-wide limit and
 * has to restore it before it ends.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <csignal>
#include <sys/resource.h>

#include "controls/base/regini.h"
#include "platform/base/errors.h"
#include "platform/system/folders.h"
#include "platform/base/gbk.h"
#include "platform/system/registry.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so callers need no
// separate error path.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(RegIniFile, IniPathsResolveOnFirstUse) {
  const QString config = AppFolders::ConfigDir();
  const QString roaming = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  const QString absolute = test::TempRoot() + QStringLiteral("/own dir/settings.cfg");
  // A bare name goes to the config folder and has its extension replaced, so "x.cfg" becomes
  // x.ini, while a path with a directory part and no special folder is kept as written, .cfg
  // included. Under a special folder the backslashes turn into slashes and .dat also gives way to
  // .ini.
  const struct {
    const char* Name;
    QString Path;
    TRzSpecialFolder Folder;
    QString Resolved;
  } cases[] = {
      {"bare name", QStringLiteral("x"), sfNone, config + QStringLiteral("/x.ini")},
      {"bare name with extension", QStringLiteral("x.cfg"), sfNone, config + QStringLiteral("/x.ini")},
      {"empty", QString(), sfNone, config + QStringLiteral("/tavrino.ini")},
      {"directory part", absolute, sfNone, absolute},
      {"special folder", QString(), sfUserAppDataRoaming, roaming + QStringLiteral("/tavrino.ini")},
      {"special folder, relative dir", QStringLiteral("Tavrino\\Sub\\frames.dat"), sfUserAppDataRoaming,
       roaming + QStringLiteral("/Tavrino/Sub/frames.ini")},
  };
  for (const auto& c : cases) {
    TRzRegIniFile store;
    store.SetPath(c.Path);
    store.SetSpecialFolder(c.Folder);
    EXPECT_EQ(store.Path(), c.Path) << c.Name;  // nothing happens before the first use
    store.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(store.Path(), c.Resolved) << c.Name;
    EXPECT_TRUE(QFile::exists(c.Resolved)) << c.Name;
    // The first two cases resolve to the same x.ini, so without this removal the second existence
    // check would pass on the file left by the first.
    QFile::remove(c.Resolved);
  }
}

TEST(RegIniFile, EncodingsRoundTripAndRebuildTheStore) {
  const QString path = test::TempRoot() + QStringLiteral("/encodings.ini");
  const QString value = QStringLiteral("显示屏参数");
  TRzRegIniFile store;
  store.SetPath(path);
  // One store serves all three encodings, so a new encoding has to take effect on a store that has
  // already written with another. Removing the file first means the bytes checked come from this
  // pass alone.
  for (TRzIniFileEncoding e : {feDefault, feUTF8, feUnicode}) {
    QFile::remove(path);
    store.SetFileEncoding(e);
    store.WriteString(QStringLiteral("屏幕"), QStringLiteral("名称"), value);
    const QByteArray bytes = ReadFile(path);
    // Each of the three checks compares with a condition on e, so it also fails when the bytes of
    // a wrong encoding appear. FF FE is the little-endian UTF-16 byte order mark.
    EXPECT_EQ(bytes.contains(ToAnsi(value)), e == feDefault) << int(e);
    EXPECT_EQ(bytes.contains(value.toUtf8()), e == feUTF8) << int(e);
    EXPECT_EQ(bytes.startsWith("\xFF\xFE"), e == feUnicode) << int(e);
    // The reader is never told the encoding, so it has to work it out from the file itself.
    TRzRegIniFile reader;
    reader.SetPath(path);
    EXPECT_EQ(reader.ReadString(QStringLiteral("屏幕"), QStringLiteral("名称"), QString()), value) << int(e);
  }
}

TEST(RegIniFile, IniValuesOfEveryType) {
  const QString path = test::TempRoot() + QStringLiteral("/types.ini");
  QFile::remove(path);
  TRzRegIniFile store;
  store.SetPath(path);
  store.WriteInteger(QStringLiteral("T"), QStringLiteral("Int"), -7);
  store.WriteBool(QStringLiteral("T"), QStringLiteral("Bool"), true);
  store.WriteFloat(QStringLiteral("T"), QStringLiteral("Float"), 2.5);
  // The fraction of a TDateTime is the time of day. WriteDate drops it, so 45000.75 reads back as
  // 45000.0, whereas WriteDateTime keeps the .5, which is noon.
  store.WriteDate(QStringLiteral("T"), QStringLiteral("Date"), 45000.75);
  store.WriteTime(QStringLiteral("T"), QStringLiteral("Time"), 0.5);
  store.WriteDateTime(QStringLiteral("T"), QStringLiteral("When"), 45000.5);
  // The explicit length 2 fixes the array's size. In ini mode the bytes are stored as hex digits
  // without spaces, "0AFF"; the registry listing further down puts a space after each byte.
  store.WriteBinaryStream(QStringLiteral("T"), QStringLiteral("Bytes"), QByteArray("\x0A\xFF", 2));
  EXPECT_EQ(store.ReadInteger(QStringLiteral("T"), QStringLiteral("Int"), 0), -7);
  EXPECT_TRUE(store.ReadBool(QStringLiteral("T"), QStringLiteral("Bool"), false));
  EXPECT_EQ(store.ReadFloat(QStringLiteral("T"), QStringLiteral("Float"), 0), 2.5);
  EXPECT_EQ(store.ReadDate(QStringLiteral("T"), QStringLiteral("Date"), 0), 45000.0);
  EXPECT_EQ(store.ReadTime(QStringLiteral("T"), QStringLiteral("Time"), 0), 0.5);
  EXPECT_EQ(store.ReadDateTime(QStringLiteral("T"), QStringLiteral("When"), 0), 45000.5);
  EXPECT_EQ(store.ReadString(QStringLiteral("T"), QStringLiteral("Bytes"), QString()), QStringLiteral("0AFF"));
  QByteArray bytes;
  EXPECT_EQ(store.ReadBinaryStream(QStringLiteral("T"), QStringLiteral("Bytes"), bytes), 2);
  EXPECT_EQ(bytes, QByteArray("\x0A\xFF", 2));
  EXPECT_EQ(store.ReadFloat(QStringLiteral("T"), QStringLiteral("Missing"), 1.5), 1.5);
  // The text "-7" is no date, so the default comes back instead of an error.
  EXPECT_EQ(store.ReadDate(QStringLiteral("T"), QStringLiteral("Int"), 3.0), 3.0);
  // The old entry shows that the list is replaced, not appended to. The new lines follow the order
  // of writing, and there are seven for the seven writes: reading "Missing" with a default stored
  // nothing.
  QStringList lines{QStringLiteral("old")};
  store.ReadSectionValues(QStringLiteral("T"), lines);
  EXPECT_EQ(lines.first(), QStringLiteral("Int=-7"));
  EXPECT_EQ(lines.size(), 7);
  EXPECT_EQ(store.ReadSections(), QStringList{QStringLiteral("T")});
  store.DeleteKey(QStringLiteral("T"), QStringLiteral("Int"));
  EXPECT_FALSE(store.ValueExists(QStringLiteral("T"), QStringLiteral("Int")));
  store.EraseSection(QStringLiteral("T"));
  EXPECT_FALSE(store.SectionExists(QStringLiteral("T")));
}

TEST(RegIniFile, RegistryModeKeepsTypesAndListsThem) {
  TRzRegIniFile store;
  store.SetPathType(ptRegistry);
  store.ReadSections();  // resolves the location
  EXPECT_EQ(store.Path(), QStringLiteral("\\Software\\Temp\\tavrino-tests"));
  // Clears what may be left at the default location before the store is pointed at a key of its
  // own, which is emptied as well.
  TRegistryKey(HKEY_CURRENT_USER, store.Path()).Delete();
  store.SetPath(QStringLiteral("\\Software\\Tavrino\\RegIniTest"));
  TRegistryKey(HKEY_CURRENT_USER, store.Path()).Delete();

  store.WriteString(QStringLiteral("Values"), QStringLiteral("Name"), QStringLiteral("显示屏"));
  store.WriteInteger(QStringLiteral("Values"), QStringLiteral("Count"), 12);
  store.WriteBinaryStream(QStringLiteral("Values"), QStringLiteral("Bytes"), QByteArray("\x0A\xFF", 2));
  store.WriteString(QStringLiteral("Values"), QStringLiteral("Text"), QStringLiteral("5"));
  store.WriteInteger(QStringLiteral("Values"), QStringLiteral("Text"), 6);  // stays text
  TRegistryKey key(HKEY_CURRENT_USER, QStringLiteral("Software\\Tavrino\\RegIniTest\\Values"));
  key.WriteString(QString(), QStringLiteral("dflt"));
  // Goes beneath the typed calls to plant a value of a kind the listing cannot render, which must
  // then show as "Unknown Data Type" rather than be left out.
  SettingsStore().WriteString(key.Section(), QStringLiteral("Multi"), QStringLiteral("hex(7):61,00"));
  EXPECT_EQ(key.DataType(QStringLiteral("Count")), rdInteger);
  EXPECT_EQ(key.DataType(QStringLiteral("Text")), rdString);
  EXPECT_EQ(store.ReadInteger(QStringLiteral("Values"), QStringLiteral("Text"), 0), 6);
  EXPECT_EQ(store.ReadString(QStringLiteral("Values"), QStringLiteral("Count"), QString()), QStringLiteral("12"));

  QStringList lines{QStringLiteral("kept")};
  // A key that does not exist leaves the caller's list alone; the existing key read next replaces
  // it.
  store.ReadSectionValues(QStringLiteral("NoSuchKey"), lines);
  EXPECT_EQ(lines, QStringList{QStringLiteral("kept")});
  store.ReadSectionValues(QStringLiteral("Values"), lines);
  // The unnamed value comes first as "Default" and the others follow by name, not in the order
  // they were written (Name, Count, Bytes, Text).
  EXPECT_EQ(lines, (QStringList{QStringLiteral("Default=dflt"), QStringLiteral("Bytes=0A FF "),
                                QStringLiteral("Count=12"), QStringLiteral("Multi=Unknown Data Type"),
                                QStringLiteral("Name=显示屏"), QStringLiteral("Text=6")}));
  key.WriteInteger(QString(), 7);  // the unnamed value is "Default" whatever its type
  store.ReadSectionValues(QStringLiteral("Values"), lines);
  EXPECT_EQ(lines.value(0), QStringLiteral("Default=7"));
  EXPECT_EQ(store.ReadSections(), QStringList{QStringLiteral("Values")});

  store.WriteFloat(QStringLiteral("Values"), QStringLiteral("Float"), 0.25);
  store.WriteDateTime(QStringLiteral("Values"), QStringLiteral("When"), 45000.5);
  EXPECT_EQ(key.DataType(QStringLiteral("Float")), rdBinary);
  EXPECT_EQ(store.ReadFloat(QStringLiteral("Values"), QStringLiteral("Float"), 0), 0.25);
  EXPECT_EQ(store.ReadDateTime(QStringLiteral("Values"), QStringLiteral("When"), 0), 45000.5);
  // Count holds 12, and a nonzero integer reads as true.
  EXPECT_TRUE(store.ReadBool(QStringLiteral("Values"), QStringLiteral("Count"), false));

  store.EraseSection(QStringLiteral("Values"));
  EXPECT_FALSE(store.SectionExists(QStringLiteral("Values")));

  // A key that may not be created reads defaults, and writing to it fails.
  TRzRegIniFile readOnly;
  readOnly.SetPathType(ptRegistry);
  readOnly.SetPath(QStringLiteral("\\Software\\Tavrino\\NotThere"));
  readOnly.SetRegAccess(RegAccessBit(keyRead));
  EXPECT_EQ(readOnly.ReadInteger(QStringLiteral("S"), QStringLiteral("x"), 9), 9);
  EXPECT_THROW(readOnly.WriteInteger(QStringLiteral("S"), QStringLiteral("x"), 1), Exception);
  EXPECT_FALSE(TRegistryKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Tavrino\\NotThere")).Exists());
  // Rights combine as bits: 0x20019 for reading with 0x2 for setting values gives 0x2001B.
  EXPECT_EQ(RegAccessRights(RegAccessBit(keyRead) | RegAccessBit(keySetValue)), 0x2001Bu);
}

TEST(RegIniFile, AFailedWriteRaisesAndKeepsTheOldFile) {
  const QString path = test::TempRoot() + QStringLiteral("/kept.ini");
  QFile::remove(path);
  TRzRegIniFile store;
  store.SetPath(path);
  store.WriteString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("1"));
  const QByteArray before = ReadFile(path);
  // Files may not grow past a few bytes: the new file cannot be written.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  // Copying the saved limits leaves the hard limit as it was, so the soft one can be raised again
  // afterwards without privileges.
  rlimit tiny = saved;
  tiny.rlim_cur = 8;
  setrlimit(RLIMIT_FSIZE, &tiny);
  bool raised = false;
  // With SIGXFSZ ignored, a write past 8 bytes fails with an error instead of ending the process.
  // The result is only noted here, because a failure report going to a file would itself run into
  // the limit.
  try {
    store.WriteString(QStringLiteral("S"), QStringLiteral("b"), QString(200, u'x'));
  } catch (const Exception&) {
    raised = true;
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_TRUE(raised);
  EXPECT_EQ(ReadFile(path), before);
  // The refused value must not linger in the store's memory either: "b" reads as its default while
  // "a" is still there.
  EXPECT_EQ(store.ReadString(QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("none")), QStringLiteral("none"));
  EXPECT_EQ(store.ReadString(QStringLiteral("S"), QStringLiteral("a"), QString()), QStringLiteral("1"));
}

}  // namespace
