#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace tavrino {

// The one ini engine: the application ini, "SysParams.db", the settings store and skin files.
// Sections and keys are case-insensitive, the file's order is kept and values are stored raw.
// Every write goes straight to the file, and a read notices when another object changed the file,
// so several objects on one file see each other's keys as profile functions do.
class IniFile {
 public:
  // How the file is written. Reading recognises all of them: a UTF-16 or UTF-8 byte-order mark,
  // well-formed UTF-8, and otherwise the ANSI code page (GBK).
  enum class Encoding { Utf8, Ansi, Utf16 };

  // An empty file name gives an in-memory ini (skin data read from a stream, tests).
  explicit IniFile(QString fileName = {}, Encoding encoding = Encoding::Utf8);

  const QString& FileName() const { return FFileName; }
  Encoding FileEncoding() const { return FEncoding; }
  void SetFileEncoding(Encoding encoding) { FEncoding = encoding; }

  QString ReadString(const QString& section, const QString& key, const QString& def = {}) const;
  void WriteString(const QString& section, const QString& key, const QString& value);
  int ReadInteger(const QString& section, const QString& key, int def) const;
  void WriteInteger(const QString& section, const QString& key, int value);
  bool ReadBool(const QString& section, const QString& key, bool def) const;
  void WriteBool(const QString& section, const QString& key, bool value);

  QStringList ReadSections() const;
  QStringList ReadSection(const QString& section) const;  // key names in file order
  std::vector<std::pair<QString, QString>> ReadSectionValues(const QString& section) const;
  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  void EraseSection(const QString& section);
  void CreateSection(const QString& section);  // an empty section, kept in the file
  void DeleteKey(const QString& section, const QString& key);

  // Text form, for ini data that does not live in a file of its own.
  void SetText(const QString& text);
  QString Text() const;
  // The text of a file's bytes as the engine reads it: by its byte-order mark, else UTF-8 when valid,
  // else the system's 8-bit code page.
  static QString DecodeText(const QByteArray& bytes);

 private:
  struct Entry {
    QString Key, Value;
  };
  struct Section {
    QString Name;
    std::vector<Entry> Entries;
  };

  void Refresh() const;
  void Save();
  const Section* FindSection(const QString& name) const;
  Section* FindSection(const QString& name);

  QString FFileName;
  Encoding FEncoding;
  mutable std::vector<Section> FSections;
  mutable QDateTime FLoadedStamp;
  mutable qint64 FLoadedSize = -1;
};

}  // namespace tavrino
