/*
 * Checks registry keys that are kept as sections of the SettingsStore, with the full key path as
 * the section name. The first test follows values of each type through writing, type lookup,
 * reading and listing; the second checks how keys nest by their paths. Both delete their key
 * first, so that values left by an earlier run cannot change the result.
 */
#include "platform/system/registry.h"

#include <gtest/gtest.h>

#include "testsupport.h"

using namespace tavrino;

namespace {

TEST(Registry, ValuesKeepTheirTypes) {
  // The outer backslashes are dropped, so this spelling and one without them lead to the same
  // section.
  TRegistryKey key(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Tavrino\\RegistryTest\\"));
  key.Delete();
  EXPECT_EQ(key.Section(), QStringLiteral("HKEY_CURRENT_USER\\Software\\Tavrino\\RegistryTest"));
  EXPECT_FALSE(key.Exists());
  key.WriteString(QStringLiteral("Text"), QStringLiteral("显示屏"));
  // Text that looks like a stored number must still come back as text, so writing has to mark it
  // in some way.
  key.WriteString(QStringLiteral("LooksTyped"), QStringLiteral("dword:00000001"));
  key.WriteExpandString(QStringLiteral("Expand"), QStringLiteral("%HOME%"));
  key.WriteInteger(QStringLiteral("Number"), -2);
  key.WriteBinary(QStringLiteral("Bytes"), QByteArray("\x0A\xFF", 2));
  // An empty name stands for the key's default value; it is listed by ValueNames as an empty
  // string.
  key.WriteString(QString(), QStringLiteral("default"));
  // Written past TRegistryKey, straight into the store, to get a type the class does not know.
  // Such a value reads as rdUnknown but is still listed.
  SettingsStore().WriteString(key.Section(), QStringLiteral("Odd"), QStringLiteral("hex(7):61,00"));

  // A missing value gives rdUnknown as well, so DataType alone cannot tell it from an unsupported
  // one; ValueExists can.
  const struct {
    const char* Name;
    TRegDataType Type;
  } types[] = {{"Text", rdString},   {"LooksTyped", rdString}, {"Expand", rdExpandString}, {"Number", rdInteger},
               {"Bytes", rdBinary},  {"", rdString},           {"Odd", rdUnknown},         {"Missing", rdUnknown}};
  for (const auto& t : types) EXPECT_EQ(key.DataType(QString::fromLatin1(t.Name)), t.Type) << t.Name;
  EXPECT_EQ(key.ReadString(QStringLiteral("Text")), QStringLiteral("显示屏"));
  EXPECT_EQ(key.ReadString(QStringLiteral("LooksTyped")), QStringLiteral("dword:00000001"));
  EXPECT_EQ(key.ReadString(QStringLiteral("Expand")), QStringLiteral("%HOME%"));
  EXPECT_EQ(key.ReadInteger(QStringLiteral("Number")), -2);
  // Starts as true, so the check below proves that the failed read cleared it.
  bool ok = true;
  EXPECT_EQ(key.ReadInteger(QStringLiteral("Text"), &ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(key.ReadBinary(QStringLiteral("Bytes")), QByteArray("\x0A\xFF", 2));
  EXPECT_EQ(key.ValueNames(), (QStringList{QStringLiteral("Text"), QStringLiteral("LooksTyped"),
                                           QStringLiteral("Expand"), QStringLiteral("Number"),
                                           QStringLiteral("Bytes"), QString(), QStringLiteral("Odd")}));
  key.DeleteValue(QString());
  EXPECT_FALSE(key.ValueExists(QString()));
}

TEST(Registry, SubKeysLiveInSectionsBelowTheKey) {
  TRegistryKey root(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Tavrino\\Tree"));
  root.Delete();
  // No section is made for A itself, yet A must be listed as a subkey. Deep must not be, since
  // only the next level down counts.
  TRegistryKey(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Tavrino\\Tree\\A\\Deep")).WriteInteger(QStringLiteral("x"), 1);
  TRegistryKey(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Tavrino\\Tree\\B")).Create();
  EXPECT_TRUE(root.Exists());  // only its subkeys hold sections
  EXPECT_EQ(root.SubKeyNames(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  EXPECT_FALSE(TRegistryKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Tavrino\\Tree")).Exists());
  // Root existed only through its subkeys, so it is gone only if Delete removes the sections below
  // it too.
  root.Delete();
  EXPECT_FALSE(root.Exists());
  EXPECT_FALSE(TRegistryKey(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Tavrino\\TreeX")).Exists());
}

}  // namespace
