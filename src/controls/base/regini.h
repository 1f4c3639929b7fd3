#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "platform/base/datetime.h"

namespace tavrino {
class IniFile;
}

namespace tavrino::rz {

enum TRzPathType : uint8_t { ptIniFile, ptRegistry };
enum TRzRegKey : uint8_t {
  hkeyClassesRoot,
  hkeyCurrentUser,
  hkeyLocalMachine,
  hkeyUsers,
  hkeyPerformanceData,
  hkeyCurrentConfig,
  hkeyDynData
};
enum TRzRegAccessKey : uint8_t {
  keyQueryValue,
  keySetValue,
  keyCreateSubKey,
  keyEnumerateSubKeys,
  keyNotify,
  keyCreateLink,
  keyRead,
  keyWrite,
  keyExecute,
  keyAllAccess
};
using TRzRegAccess = uint16_t;  // bit n = TRzRegAccessKey n
inline constexpr TRzRegAccess RegAccessBit(TRzRegAccessKey key) { return static_cast<TRzRegAccess>(1u << key); }
enum TRzSpecialFolder : uint8_t { sfNone, sfUserAppDataRoaming, sfUserAppDataLocal, sfUserDocuments, sfProgramData };
enum TRzIniFileEncoding : uint8_t { feDefault, feUTF8, feUnicode };

// The OR of the system access rights that a set of access keys stands for.
uint32_t RegAccessRights(TRzRegAccess access);
// A special folder's path on this system ("" for sfNone).
QString SpecialFolderPath(TRzSpecialFolder folder);

// One sectioned key/value store in an ini file or under a registry key. The location is resolved
// at the first use after any location property changed, and written back into Path. Ini changes go to
// the file at once; a file that cannot be written raises and keeps its old contents.
class TRzRegIniFile : public QObject {
  Q_OBJECT
 public:
  explicit TRzRegIniFile(QObject* parent = nullptr);
  ~TRzRegIniFile() override;

  const QString& Path() const { return FPath; }
  void SetPath(const QString& value);
  TRzPathType PathType() const { return FPathType; }
  void SetPathType(TRzPathType value);
  TRzRegKey RegKey() const { return FRegKey; }
  void SetRegKey(TRzRegKey value);
  TRzRegAccess RegAccess() const { return FRegAccess; }
  void SetRegAccess(TRzRegAccess value);
  TRzSpecialFolder SpecialFolder() const { return FSpecialFolder; }
  void SetSpecialFolder(TRzSpecialFolder value);
  TRzIniFileEncoding FileEncoding() const { return FFileEncoding; }
  void SetFileEncoding(TRzIniFileEncoding value);

  bool SectionExists(const QString& section);
  bool ValueExists(const QString& section, const QString& name);
  bool ReadBool(const QString& section, const QString& name, bool def);
  void WriteBool(const QString& section, const QString& name, bool value);
  TDateTime ReadDate(const QString& section, const QString& name, TDateTime def);
  void WriteDate(const QString& section, const QString& name, TDateTime value);
  TDateTime ReadDateTime(const QString& section, const QString& name, TDateTime def);
  void WriteDateTime(const QString& section, const QString& name, TDateTime value);
  TDateTime ReadTime(const QString& section, const QString& name, TDateTime def);
  void WriteTime(const QString& section, const QString& name, TDateTime value);
  double ReadFloat(const QString& section, const QString& name, double def);
  void WriteFloat(const QString& section, const QString& name, double value);
  int ReadInteger(const QString& section, const QString& name, int def);
  void WriteInteger(const QString& section, const QString& name, int value);
  QString ReadString(const QString& section, const QString& name, const QString& def);
  void WriteString(const QString& section, const QString& name, const QString& value);
  int ReadBinaryStream(const QString& section, const QString& name, QByteArray& value);
  void WriteBinaryStream(const QString& section, const QString& name, const QByteArray& value);
  QStringList ReadSection(const QString& section);
  QStringList ReadSections();
  // One "name=value" line per value. In registry mode the names are sorted, the default value is
  // "Default", binary data is listed as hex pairs each followed by a blank, and a key that does not
  // exist leaves Strings as it was.
  void ReadSectionValues(const QString& section, QStringList& strings);
  void EraseSection(const QString& section);
  void DeleteKey(const QString& section, const QString& name);

 private:
  enum class DateKind { Date, Time, DateTime };
  struct Registry;

  void Refresh();
  TDateTime ReadDateKind(const QString& section, const QString& name, TDateTime def, DateKind kind);
  void WriteDateKind(const QString& section, const QString& name, TDateTime value, DateKind kind);

  QString FPath;
  TRzPathType FPathType = ptIniFile;
  TRzRegKey FRegKey = hkeyCurrentUser;
  TRzRegAccess FRegAccess = RegAccessBit(keyAllAccess);
  TRzSpecialFolder FSpecialFolder = sfNone;
  TRzIniFileEncoding FFileEncoding = feDefault;
  bool FRefreshStorage = true;
  std::unique_ptr<IniFile> FIni;
  std::unique_ptr<Registry> FReg;
};

}  // namespace tavrino::rz
