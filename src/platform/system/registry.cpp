/*
 * Presents sections of one ini file as registry keys. A key is the section named by its root and
 * path, and nesting exists only in those names, so subkeys are found by comparing prefixes. A
 * value's type is a text prefix that the writers add, DataType recognises and the typed readers
 * strip. Each operation asks for the store again and keeps no state but the section name.
 */
#include "platform/system/registry.h"

#include <memory>

#include "platform/system/folders.h"

namespace tavrino {
namespace {

// "hex:" and "hex(" differ in their fourth character, so no value matches both and the order of
// the tests does not matter.
const QLatin1String kDword("dword:"), kHex("hex:"), kExpand("expand:"), kSz("sz:"), kOtherType("hex(");

// The unnamed default value is stored under "@"; ValueNames turns it back into an empty name.
QString KeyName(const QString& name) { return name.isEmpty() ? QStringLiteral("@") : name; }

bool HasTypePrefix(const QString& text) {
  for (QLatin1String p : {kDword, kHex, kExpand, kSz, kOtherType})
    if (text.startsWith(p, Qt::CaseInsensitive)) return true;
  return false;
}

// "0A, ff" gives the bytes 0A and FF. Parts that are not hexadecimal or exceed FF are left out.
QByteArray HexList(QStringView text) {
  QByteArray out;
  for (QStringView part : text.split(u',', Qt::SkipEmptyParts)) {
    bool ok = false;
    int byte = part.trimmed().toInt(&ok, 16);
    if (ok && byte >= 0 && byte <= 255) out.append(static_cast<char>(byte));
  }
  return out;
}

}  // namespace

// The store is replaced when the configuration folder changes, which ends the life of the old
// object. Use the reference at once and do not keep it.
IniFile& SettingsStore() {
  static std::unique_ptr<IniFile> store;
  QString name = AppFolders::ConfigDir() + QStringLiteral("/registry.ini");
  if (!store || store->FileName() != name) store = std::make_unique<IniFile>(name);
  return *store;
}

// A root that is not listed counts as the current user.
QString TRegistryKey::RootName(uint32_t root) {
  switch (root) {
    case HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS: return QStringLiteral("HKEY_USERS");
    case HKEY_PERFORMANCE_DATA: return QStringLiteral("HKEY_PERFORMANCE_DATA");
    case HKEY_CURRENT_CONFIG: return QStringLiteral("HKEY_CURRENT_CONFIG");
    case HKEY_DYN_DATA: return QStringLiteral("HKEY_DYN_DATA");
    default: return QStringLiteral("HKEY_CURRENT_USER");
  }
}

// With the current user root, "/Software/App/" gives the section "HKEY_CURRENT_USER\Software\App";
// an empty path gives the root alone.
TRegistryKey::TRegistryKey(uint32_t root, const QString& path) {
  QString p = path;
  p.replace(u'/', u'\\');
  while (p.startsWith(u'\\')) p.remove(0, 1);
  while (p.endsWith(u'\\')) p.chop(1);
  FSection = p.isEmpty() ? RootName(root) : RootName(root) + u'\\' + p;
}

// A key also exists when only something below it is stored. The backslash ending the prefix keeps
// "App" from matching "Apple".
bool TRegistryKey::Exists() const {
  const QString prefix = FSection + u'\\';
  for (const QString& s : SettingsStore().ReadSections())
    if (s.compare(FSection, Qt::CaseInsensitive) == 0 || s.startsWith(prefix, Qt::CaseInsensitive)) return true;
  return false;
}

void TRegistryKey::Create() { SettingsStore().CreateSection(FSection); }

void TRegistryKey::Delete() {
  const QString prefix = FSection + u'\\';
  // ReadSections returns a separate list of names, so erasing sections does not disturb the loop.
  for (const QString& s : SettingsStore().ReadSections())
    if (s.compare(FSection, Qt::CaseInsensitive) == 0 || s.startsWith(prefix, Qt::CaseInsensitive))
      SettingsStore().EraseSection(s);
}

QStringList TRegistryKey::SubKeyNames() const {
  const QString prefix = FSection + u'\\';
  QStringList names;
  for (const QString& s : SettingsStore().ReadSections()) {
    if (!s.startsWith(prefix, Qt::CaseInsensitive)) continue;
    // Below "A", the section "A\B\C" yields "B" even if "A\B" has no section of its own. The check
    // that follows drops repeats, ignoring case.
    QString child = s.mid(prefix.size()).section(u'\\', 0, 0);
    if (!child.isEmpty() && !names.contains(child, Qt::CaseInsensitive)) names << child;
  }
  return names;
}

QStringList TRegistryKey::ValueNames() const {
  QStringList names = SettingsStore().ReadSection(FSection);
  for (QString& n : names)
    if (n == QLatin1String("@")) n.clear();
  return names;
}

bool TRegistryKey::ValueExists(const QString& name) const {
  return SettingsStore().ValueExists(FSection, KeyName(name));
}

QString TRegistryKey::Stored(const QString& name) const { return SettingsStore().ReadString(FSection, KeyName(name)); }

void TRegistryKey::Store(const QString& name, const QString& text) {
  SettingsStore().WriteString(FSection, KeyName(name), text);
}

TRegDataType TRegistryKey::DataType(const QString& name) const {
  // A missing value reads as empty text, which would pass for a string, so existence is checked
  // first.
  if (!ValueExists(name)) return rdUnknown;
  QString s = Stored(name);
  if (s.startsWith(kDword, Qt::CaseInsensitive)) return rdInteger;
  if (s.startsWith(kHex, Qt::CaseInsensitive)) return rdBinary;
  if (s.startsWith(kExpand, Qt::CaseInsensitive)) return rdExpandString;
  if (s.startsWith(kOtherType, Qt::CaseInsensitive)) return rdUnknown;
  return rdString;
}

// Only the two string prefixes are cut off; a number or binary value comes back in its stored
// form, such as "dword:0000000a".
QString TRegistryKey::ReadString(const QString& name) const {
  QString s = Stored(name);
  if (s.startsWith(kSz, Qt::CaseInsensitive)) return s.mid(kSz.size());
  if (s.startsWith(kExpand, Qt::CaseInsensitive)) return s.mid(kExpand.size());
  return s;
}

int32_t TRegistryKey::ReadInteger(const QString& name, bool* ok) const {
  bool good = false;
  int32_t value = 0;
  // Parsed as unsigned because negative numbers are stored by their bit pattern: "dword:ffffffff"
  // is 4294967295, which becomes -1.
  if (DataType(name) == rdInteger) value = static_cast<int32_t>(Stored(name).mid(kDword.size()).toUInt(&good, 16));
  if (ok) *ok = good;
  return good ? value : 0;
}

QByteArray TRegistryKey::ReadBinary(const QString& name, bool* ok) const {
  bool good = DataType(name) == rdBinary;
  if (ok) *ok = good;
  return good ? HexList(QStringView(Stored(name)).mid(kHex.size())) : QByteArray();
}

void TRegistryKey::WriteString(const QString& name, const QString& value) {
  // Text that looks typed is escaped: "dword:1" is stored as "sz:dword:1", so it stays a string
  // and reads back unchanged.
  Store(name, HasTypePrefix(value) ? kSz + value : value);
}

void TRegistryKey::WriteExpandString(const QString& name, const QString& value) { Store(name, kExpand + value); }

void TRegistryKey::WriteInteger(const QString& name, int32_t value) {
  // Eight hexadecimal digits, padded with zeros: 10 becomes "dword:0000000a" and -1
  // "dword:ffffffff".
  Store(name, kDword + QStringLiteral("%1").arg(static_cast<uint32_t>(value), 8, 16, QLatin1Char('0')));
}

// The bytes 01 FF become "hex:01,ff". An empty array leaves just "hex:", which still reads as
// binary.
void TRegistryKey::WriteBinary(const QString& name, const QByteArray& value) {
  Store(name, kHex + QString::fromLatin1(value.toHex(',')));
}

void TRegistryKey::DeleteValue(const QString& name) { SettingsStore().DeleteKey(FSection, KeyName(name)); }

}  // namespace tavrino
