/*
 * Keeps named values in sections, either in an ini file or under a registry key, behind one set of
 * read and write methods. The setters only mark the store as stale; each read, write or erase
 * first goes through Refresh, which rebuilds the store when it is marked and leaves just one of
 * FIni and FReg set. The methods then branch on which one that is. Registry reads pass CanRead and
 * fall back to the caller's default, while registry writes pass Writable, which raises an error
 * when the key can't be written. Bool, float and date methods build on the integer and string ones
 * where the stored type allows it.
 */
#include "controls/base/regini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cstring>

#include "controls/base/controlerrors.h"
#include "platform/system/folders.h"
#include "platform/system/inifile.h"
#include "platform/system/registry.h"

namespace tavrino::rz {
namespace {

// Indexed directly by the enumerators keyQueryValue to keyAllAccess, so the entries must stay in
// the order of that enumeration, with one for each.
constexpr uint32_t kAccessRights[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x20019, 0x20006, 0x20019, 0xF003F};
// Tested as single bits of the combined rights: 0x2, 0x20006 and 0xF003F each allow writing
// values, and 0x4, 0x20006 and 0xF003F each allow creating the key.
constexpr uint32_t KEY_SET_VALUE = 0x2, KEY_CREATE_SUB_KEY = 0x4;

// Stored text is both written and parsed with these, so changing one makes values already stored
// in the old form read as the default.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd"), kTimeFormat = QStringLiteral("hh:mm:ss"),
              kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The file name part of a path, with its extension replaced by ".ini".
QString WithIniExtension(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  // A dot counts only after the last slash: "app.cfg" gives "app.ini", but "conf.d/app" keeps its
  // folder's dot and gives "conf.d/app.ini".
  const qsizetype dot = path.lastIndexOf(u'.');
  return (dot > slash ? path.left(dot) : path) + QStringLiteral(".ini");
}

IniFile::Encoding ToEncoding(TRzIniFileEncoding encoding) {
  switch (encoding) {
    case feUTF8: return IniFile::Encoding::Utf8;
    case feUnicode: return IniFile::Encoding::Utf16;
    case feDefault: break;
  }
  // feDefault ends up here, as does a value outside the enumeration.
  return IniFile::Encoding::Ansi;
}

// The bytes are in the machine's own order, and ReadFloat copies them back the same way.
QByteArray DoubleBytes(double value) {
  QByteArray bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

}  // namespace

uint32_t RegAccessRights(TRzRegAccess access) {
  uint32_t rights = 0;
  // Bit k of the set picks entry k. Overlapping entries merge, so 0x1 together with 0x20019 stays
  // 0x20019.
  for (int k = keyQueryValue; k <= keyAllAccess; ++k)
    if (access & (1u << k)) rights |= kAccessRights[k];
  return rights;
}

QString SpecialFolderPath(TRzSpecialFolder folder) {
  QStandardPaths::StandardLocation location;
  switch (folder) {
    case sfUserAppDataRoaming: location = QStandardPaths::GenericConfigLocation; break;
    case sfUserAppDataLocal:
    case sfProgramData: location = QStandardPaths::GenericDataLocation; break;
    case sfUserDocuments: location = QStandardPaths::DocumentsLocation; break;
    // An empty result, for sfNone too, makes Refresh place the file as if no special folder were
    // set.
    default: return {};
  }
  return QStandardPaths::writableLocation(location);
}

// The registry-backed store: the key at Path under the root, with sections as its subkeys.
struct TRzRegIniFile::Registry {
  uint32_t Root;
  QString Path;
  // Already translated by RegAccessRights, so it holds table bits rather than the enumerators'
  // set.
  uint32_t Rights;
  bool Open;

  TRegistryKey Key(const QString& section) const {
    // An empty section means the key at Path itself; section "Main" means its subkey Path\Main.
    return TRegistryKey(Root, section.isEmpty() ? Path : Path + u'\\' + section);
  }
  // Reads of a key that could not be opened give their defaults; writes to it fail.
  bool CanRead(const QString& section, const QString& name) const { return Open && Key(section).ValueExists(name); }
  TRegistryKey Writable(const QString& section, const QString& name) const {
    // Both conditions matter: a key may exist and be readable although the access chosen for it
    // has no right to set values.
    if (!Open || !(Rights & KEY_SET_VALUE))
      throw EControlError(ControlMessage(TControlMessage::RegistryWriteFailed, name));
    return Key(section);
  }
};

TRzRegIniFile::TRzRegIniFile(QObject* parent) : QObject(parent) {}

// Destroying the object FReg holds needs the full definition of Registry, which stands in this
// file.
TRzRegIniFile::~TRzRegIniFile() = default;

void TRzRegIniFile::SetPath(const QString& value) {
  // FPath holds the resolved path after a Refresh, so setting the same short name again counts as
  // a change and rebuilds the store.
  if (value == FPath) return;
  FPath = value;
  FRefreshStorage = true;
}

void TRzRegIniFile::SetPathType(TRzPathType value) {
  if (value == FPathType) return;
  FPathType = value;
  FRefreshStorage = true;
}

void TRzRegIniFile::SetRegKey(TRzRegKey value) {
  if (value == FRegKey) return;
  FRegKey = value;
  FRefreshStorage = true;
}

void TRzRegIniFile::SetRegAccess(TRzRegAccess value) {
  if (value == FRegAccess) return;
  FRegAccess = value;
  FRefreshStorage = true;
}

void TRzRegIniFile::SetSpecialFolder(TRzSpecialFolder value) {
  if (value == FSpecialFolder) return;
  FSpecialFolder = value;
  FRefreshStorage = true;
}

void TRzRegIniFile::SetFileEncoding(TRzIniFileEncoding value) {
  if (value == FFileEncoding) return;
  FFileEncoding = value;
  FRefreshStorage = true;
}

void TRzRegIniFile::Refresh() {
  if (!FRefreshStorage) return;
  // Both are dropped, since the path type may have changed and the other methods pick their branch
  // by which pointer is set.
  FIni.reset();
  FReg.reset();
  QString p = FPath;
  if (FPathType == ptIniFile) {
    // The steps below look for '/' alone, so the separators are converted first.
    p = AppFolders::ToNativeSeparators(p);
    const QString exeIni = AppFolders::ExeName() + QStringLiteral(".ini");
    if (FSpecialFolder != sfNone) {
      QString folder = SpecialFolderPath(FSpecialFolder);
      if (!folder.isEmpty()) {
        const QString dirPart = QFileInfo(p).path();
        // With folder F, "sub/app.cfg" becomes F/sub/app.ini. Without a slash nothing is appended,
        // and cleanPath removes the trailing one, leaving F.
        folder = QDir::cleanPath(folder + u'/' + (p.contains(u'/') ? dirPart : QString()));
        QDir().mkpath(folder);
        // The name is empty for an empty path or one ending in a slash; the executable's name then
        // serves.
        const QString name = QFileInfo(p).fileName();
        p = folder + u'/' + (name.isEmpty() ? exeIni : WithIniExtension(name));
      }
    }
    // "The executable's directory" is the config folder here.
    if (p.isEmpty())
      p = AppFolders::ConfigDir() + u'/' + exeIni;
    else if (!p.contains(u'/'))
      p = AppFolders::ConfigDir() + u'/' + WithIniExtension(p);
    // A path that has a slash and no special folder arrives here with its extension unchanged.
    FIni = std::make_unique<IniFile>(p, ToEncoding(FFileEncoding));
  } else {
    // An application named Demo gets \Software\Temp\Demo.
    if (p.isEmpty()) {
      QString title = QCoreApplication::applicationName();
      if (title.isEmpty()) title = AppFolders::ExeName();
      p = QStringLiteral("\\Software\\Temp\\") + title;
    }
    // The enumerators must follow the order of the predefined root keys, which are numbered
    // consecutively from HKEY_CLASSES_ROOT.
    const uint32_t root = HKEY_CLASSES_ROOT + FRegKey;
    const uint32_t rights = RegAccessRights(FRegAccess);
    TRegistryKey key(root, p);
    bool open = key.Exists();
    // A missing key is created only if the rights allow it. With 0x20019 alone, 0x20019 & 0x4 is
    // 0, so the store stays closed.
    if (!open && (rights & KEY_CREATE_SUB_KEY)) {
      key.Create();
      open = true;
    }
    // Open is settled here and not looked at again until a changed setting causes another rebuild.
    FReg = std::make_unique<Registry>(Registry{root, p, rights, open});
  }
  FPath = p;
  // Cleared last, so that an exception on the way leaves the store marked and the next call tries
  // again.
  FRefreshStorage = false;
}

bool TRzRegIniFile::SectionExists(const QString& section) {
  Refresh();
  if (FIni) return FIni->SectionExists(section);
  return FReg->Open && FReg->Key(section).Exists();
}

bool TRzRegIniFile::ValueExists(const QString& section, const QString& name) {
  Refresh();
  if (FIni) return FIni->ValueExists(section, name);
  return FReg->CanRead(section, name);
}

QString TRzRegIniFile::ReadString(const QString& section, const QString& name, const QString& def) {
  Refresh();
  if (FIni) return FIni->ReadString(section, name, def);
  if (!FReg->CanRead(section, name)) return def;
  const TRegistryKey key = FReg->Key(section);
  // Numbers come back as decimal text, which also lets ReadFloat read a value stored as an
  // integer.
  if (key.DataType(name) == rdInteger) return QString::number(key.ReadInteger(name));
  return key.ReadString(name);
}

void TRzRegIniFile::WriteString(const QString& section, const QString& name, const QString& value) {
  Refresh();
  if (FIni)
    FIni->WriteString(section, name, value);
  else
    FReg->Writable(section, name).WriteString(name, value);
}

int TRzRegIniFile::ReadInteger(const QString& section, const QString& name, int def) {
  Refresh();
  if (FIni) return FIni->ReadInteger(section, name, def);
  if (!FReg->CanRead(section, name)) return def;
  const TRegistryKey key = FReg->Key(section);
  switch (key.DataType(name)) {
    case rdInteger: return key.ReadInteger(name);
    case rdString:
    case rdExpandString: {
      bool ok = false;
      // The whole trimmed text must be a decimal number: " 42 " gives 42, while "4x" gives the
      // default.
      const int value = key.ReadString(name).trimmed().toInt(&ok);
      return ok ? value : def;
    }
    default: return def;
  }
}

void TRzRegIniFile::WriteInteger(const QString& section, const QString& name, int value) {
  Refresh();
  if (FIni) {
    FIni->WriteInteger(section, name, value);
    return;
  }
  // A value stored as text stays text.
  TRegistryKey key = FReg->Writable(section, name);
  // DataType must be asked before writing, because the write itself settles the type.
  if (key.DataType(name) == rdString)
    key.WriteString(name, QString::number(value));
  else
    key.WriteInteger(name, value);
}

bool TRzRegIniFile::ReadBool(const QString& section, const QString& name, bool def) {
  // Any number but 0 counts as true, so a stored 2 reads as true.
  return ReadInteger(section, name, def ? 1 : 0) != 0;
}

void TRzRegIniFile::WriteBool(const QString& section, const QString& name, bool value) {
  WriteInteger(section, name, value ? 1 : 0);
}

double TRzRegIniFile::ReadFloat(const QString& section, const QString& name, double def) {
  Refresh();
  if (FReg) {
    if (!FReg->CanRead(section, name)) return def;
    const TRegistryKey key = FReg->Key(section);
    if (key.DataType(name) == rdBinary) {
      const QByteArray bytes = key.ReadBinary(name);
      // Binary data of another length can't be a double, and copying it would read past its end or
      // take only a part.
      if (bytes.size() != sizeof(double)) return def;
      double value;
      std::memcpy(&value, bytes.constData(), sizeof value);
      return value;
    }
  }
  bool ok = false;
  // The empty default fails to parse, so a missing value and unreadable text both end in the
  // caller's default.
  const double value = ReadString(section, name, QString()).trimmed().toDouble(&ok);
  return ok ? value : def;
}

void TRzRegIniFile::WriteFloat(const QString& section, const QString& name, double value) {
  Refresh();
  if (FIni) {
    // Fifteen significant digits keep 0.1 as "0.1", but may drop the last bits of a value such as
    // 1/3; the binary form keeps them all.
    FIni->WriteString(section, name, QString::number(value, 'g', 15));
    return;
  }
  TRegistryKey key = FReg->Writable(section, name);
  if (key.DataType(name) == rdString)
    key.WriteString(name, QString::number(value, 'g', 15));
  else
    key.WriteBinary(name, DoubleBytes(value));
}

TDateTime TRzRegIniFile::ReadDateKind(const QString& section, const QString& name, TDateTime def, DateKind kind) {
  Refresh();
  // Binary data holds the date as a raw double, so ReadFloat returns it without regard to the
  // kind.
  if (FReg && FReg->CanRead(section, name) && FReg->Key(section).DataType(name) == rdBinary)
    return ReadFloat(section, name, def);
  const QString text = ReadString(section, name, QString()).trimmed();
  switch (kind) {
    case DateKind::Date: {
      const QDate d = QDate::fromString(text, kDateFormat);
      return d.isValid() ? ToDateTime(QDateTime(d, QTime(0, 0))) : def;
    }
    case DateKind::Time: {
      const QTime t = QTime::fromString(text, kTimeFormat);
      // A time is a fraction of a day: "06:00:00" is 21600000 ms, and 21600000 / 86400000 = 0.25.
      return t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : def;
    }
    case DateKind::DateTime: {
      const QDateTime dt = QDateTime::fromString(text, kDateTimeFormat);
      return dt.isValid() ? ToDateTime(dt) : def;
    }
  }
  return def;
}

void TRzRegIniFile::WriteDateKind(const QString& section, const QString& name, TDateTime value, DateKind kind) {
  Refresh();
  const QDateTime dt = FromDateTime(value);
  const QString text = kind == DateKind::Date   ? dt.date().toString(kDateFormat)
                       : kind == DateKind::Time ? dt.time().toString(kTimeFormat)
                                                : dt.toString(kDateTimeFormat);
  if (FIni) {
    FIni->WriteString(section, name, text);
    return;
  }
  TRegistryKey key = FReg->Writable(section, name);
  // Only a value already stored as a string stays text; a new one is written as the eight bytes of
  // the double, with its full precision.
  if (key.DataType(name) == rdString)
    key.WriteString(name, text);
  else
    key.WriteBinary(name, DoubleBytes(value));
}

TDateTime TRzRegIniFile::ReadDate(const QString& section, const QString& name, TDateTime def) {
  return ReadDateKind(section, name, def, DateKind::Date);
}
void TRzRegIniFile::WriteDate(const QString& section, const QString& name, TDateTime value) {
  WriteDateKind(section, name, value, DateKind::Date);
}
TDateTime TRzRegIniFile::ReadDateTime(const QString& section, const QString& name, TDateTime def) {
  return ReadDateKind(section, name, def, DateKind::DateTime);
}
void TRzRegIniFile::WriteDateTime(const QString& section, const QString& name, TDateTime value) {
  WriteDateKind(section, name, value, DateKind::DateTime);
}
TDateTime TRzRegIniFile::ReadTime(const QString& section, const QString& name, TDateTime def) {
  return ReadDateKind(section, name, def, DateKind::Time);
}
void TRzRegIniFile::WriteTime(const QString& section, const QString& name, TDateTime value) {
  WriteDateKind(section, name, value, DateKind::Time);
}

int TRzRegIniFile::ReadBinaryStream(const QString& section, const QString& name, QByteArray& value) {
  Refresh();
  // Cleared first, so a missing value yields an empty array and a result of 0.
  value.clear();
  if (FIni) {
    const QString text = FIni->ReadString(section, name).trimmed();
    value = QByteArray::fromHex(text.toLatin1());
  } else if (FReg->CanRead(section, name)) {
    value = FReg->Key(section).ReadBinary(name);
  }
  return static_cast<int>(value.size());
}

void TRzRegIniFile::WriteBinaryStream(const QString& section, const QString& name, const QByteArray& value) {
  Refresh();
  // The ini file holds two hex digits a byte: the bytes 0A and FF are written as "0AFF", which
  // ReadBinaryStream decodes again.
  if (FIni)
    FIni->WriteString(section, name, QString::fromLatin1(value.toHex().toUpper()));
  else
    FReg->Writable(section, name).WriteBinary(name, value);
}

QStringList TRzRegIniFile::ReadSection(const QString& section) {
  Refresh();
  if (FIni) return FIni->ReadSection(section);
  return FReg->Open ? FReg->Key(section).ValueNames() : QStringList();
}

QStringList TRzRegIniFile::ReadSections() {
  Refresh();
  if (FIni) return FIni->ReadSections();
  // The empty section stands for the key at Path, whose direct subkeys are the sections.
  return FReg->Open ? FReg->Key(QString()).SubKeyNames() : QStringList();
}

void TRzRegIniFile::ReadSectionValues(const QString& section, QStringList& strings) {
  Refresh();
  if (FIni) {
    strings.clear();
    for (const auto& [name, value] : FIni->ReadSectionValues(section)) strings << name + u'=' + value;
    return;
  }
  // A separate look at the key, not through the ini-shaped object.
  QString path = FReg->Path;
  if (!path.endsWith(u'\\')) path += u'\\';
  const TRegistryKey key(FReg->Root, path + section);
  // A missing key leaves the caller's list as it was, whereas the ini branch clears it in any
  // case.
  if (!key.Exists()) return;
  strings.clear();
  QStringList names = key.ValueNames();
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  for (const QString& name : names) {
    QString text;
    switch (key.DataType(name)) {
      case rdString:
      case rdExpandString: text = key.ReadString(name); break;
      case rdInteger: text = QString::number(key.ReadInteger(name)); break;
      case rdBinary:
        // Each byte becomes two upper-case digits and a space, so 0A FF is listed as "0A FF " with
        // the space at the end.
        for (char byte : key.ReadBinary(name))
          text += QStringLiteral("%1 ").arg(static_cast<uint8_t>(byte), 2, 16, QLatin1Char('0')).toUpper();
        break;
      default: text = QStringLiteral("Unknown Data Type"); break;
    }
    // The unnamed value of a key, of whatever type, is listed as "Default".
    strings << (name.isEmpty() ? QStringLiteral("Default") : name) + u'=' + text;
  }
}

// Unlike the writes, erasing from a registry store that isn't open does nothing and raises no
// error.
void TRzRegIniFile::EraseSection(const QString& section) {
  Refresh();
  if (FIni)
    FIni->EraseSection(section);
  else if (FReg->Open)
    FReg->Key(section).Delete();
}

// Removes a single value, not a registry key; as in EraseSection, a store that isn't open is
// passed over silently.
void TRzRegIniFile::DeleteKey(const QString& section, const QString& name) {
  Refresh();
  if (FIni)
    FIni->DeleteKey(section, name);
  else if (FReg->Open)
    FReg->Key(section).DeleteValue(name);
}

}  // namespace tavrino::rz
