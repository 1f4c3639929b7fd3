#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/system/inifile.h"

namespace tavrino {

// Stands in for the registry: one ini-format file in the config folder, a section per key path
// ("HKEY_LOCAL_MACHINE\Software\Tavrino").
IniFile& SettingsStore();

// The predefined root keys.
inline constexpr uint32_t HKEY_CLASSES_ROOT = 0x80000000u, HKEY_CURRENT_USER = 0x80000001u,
                          HKEY_LOCAL_MACHINE = 0x80000002u, HKEY_USERS = 0x80000003u,
                          HKEY_PERFORMANCE_DATA = 0x80000004u, HKEY_CURRENT_CONFIG = 0x80000005u,
                          HKEY_DYN_DATA = 0x80000006u;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// One key of the settings store with typed values. A value keeps its type in its stored text:
// plain text is a string; "dword:0000000a" an integer, "hex:0a,ff" binary data, "expand:" an
// expandable string, "sz:" a string that would otherwise look like one of these, and "hex(n):" data of
// another type. The unnamed default value is stored under "@".
class TRegistryKey {
 public:
  TRegistryKey(uint32_t root, const QString& path);

  const QString& Section() const { return FSection; }
  static QString RootName(uint32_t root);

  bool Exists() const;  // the key or one of its subkeys holds a section
  void Create();
  void Delete();  // with its subkeys
  QStringList SubKeyNames() const;
  QStringList ValueNames() const;  // "" for the default value

  bool ValueExists(const QString& name) const;
  TRegDataType DataType(const QString& name) const;
  QString ReadString(const QString& name) const;  // strings; other types give their stored text
  int32_t ReadInteger(const QString& name, bool* ok = nullptr) const;
  QByteArray ReadBinary(const QString& name, bool* ok = nullptr) const;
  void WriteString(const QString& name, const QString& value);
  void WriteExpandString(const QString& name, const QString& value);
  void WriteInteger(const QString& name, int32_t value);
  void WriteBinary(const QString& name, const QByteArray& value);
  void DeleteValue(const QString& name);

 private:
  QString Stored(const QString& name) const;
  void Store(const QString& name, const QString& text);
  QString FSection;
};

}  // namespace tavrino
