/*
 * Holds an ini file as an ordered list of sections and entries and keeps that list in step with
 * the disk. Lookups and changes start with Refresh, which parses the file again when its time or
 * size differs from what was last recorded. A change edits the list, then Save writes the whole
 * file from it and records the new time and size. Without a file name both steps do nothing, and
 * the list is the only copy.
 */
#include "platform/system/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/base/errors.h"
#include "platform/base/gbk.h"
#include "platform/base/safefile.h"

namespace tavrino {
namespace {

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Only UTF-16 gets a byte-order mark: "AB" becomes 2 + 2 * 2 = 6 bytes. The other two are told
// apart on reading by whether the bytes are valid UTF-8.
QByteArray EncodeText(const QString& text, IniFile::Encoding encoding) {
  switch (encoding) {
    case IniFile::Encoding::Ansi: return ToAnsi(text);
    case IniFile::Encoding::Utf16: {
      QByteArray out("\xFF\xFE", 2);
      out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
      return out;
    }
    case IniFile::Encoding::Utf8: break;
  }
  return text.toUtf8();
}

}  // namespace

// The marks are tested first because they settle the encoding without looking at the content. In
// UTF-16 the division drops an odd last byte: 7 bytes give (7 - 2) / 2 = 2 units.
QString IniFile::DecodeText(const QByteArray& bytes) {
  if (bytes.startsWith("\xFF\xFE"))
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  return IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : FromAnsi(bytes);
}

IniFile::IniFile(QString fileName, Encoding encoding) : FFileName(std::move(fileName)), FEncoding(encoding) {
  Refresh();
}

// FLoadedSize also carries state: -1 means no file is loaded and -2 that a save failed. Neither
// can equal a real size, so both force a read once the file exists.
void IniFile::Refresh() const {
  if (FFileName.isEmpty()) return;
  QFileInfo info(FFileName);
  if (!info.exists()) {
    // A file that disappears after loading reads as empty. If none was loaded, the list stays, so
    // text set before the file exists survives until the first save.
    if (FLoadedSize != -1) {
      FSections.clear();
      FLoadedSize = -1;
    }
    return;
  }
  if (info.lastModified() == FLoadedStamp && info.size() == FLoadedSize) return;
  QFile file(FFileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EPlatformError(FileReadErrorText(FFileName, file.errorString()));
  // SetText changes only FSections, which is mutable, so the cast is valid even on a const object.
  const_cast<IniFile*>(this)->SetText(DecodeText(file.readAll()));
  // This is the time QFileInfo cached before the file was opened. A write that comes during the
  // read therefore leaves a different time on disk and is picked up by the next call.
  FLoadedStamp = info.lastModified();
  FLoadedSize = info.size();
}

// Replaces the whole list. Trimming each line also removes the "\r" of Windows line ends. Lines
// without "=" and entries ahead of the first section header are skipped.
void IniFile::SetText(const QString& text) {
  FSections.clear();
  QString content = text;
  if (content.startsWith(QChar(0xFEFF))) content.remove(0, 1);
  Section* current = nullptr;
  for (QStringView raw : QStringView(content).split(u'\n')) {
    QStringView line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(u';')) continue;
    if (line.startsWith(u'[')) {
      qsizetype close = line.indexOf(u']');
      // A header with no closing bracket takes the rest of the line, so "[Setting" still names
      // Setting.
      QString name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed().toString();
      // A section name that comes up again continues the earlier section, so names stay unique in
      // the list. The pointer is set anew at each header because push_back may move the sections.
      current = FindSection(name);
      if (!current) {
        FSections.push_back({name, {}});
        current = &FSections.back();
      }
      continue;
    }
    qsizetype eq = line.indexOf(u'=');
    if (!current || eq < 0) continue;
    // The split is at the first "=", so "a=b=c" gives key "a" and value "b=c".
    QString key = line.left(eq).trimmed().toString();
    QString value = line.mid(eq + 1).trimmed().toString();
    auto it = std::find_if(current->Entries.begin(), current->Entries.end(),
                           [&](const Entry& e) { return SameName(e.Key, key); });
    if (it == current->Entries.end())
      current->Entries.push_back({key, value});
    // The first occurrence of a key wins, as profile readers do.
  }
}

QString IniFile::Text() const {
  QString out;
  for (const Section& s : FSections) {
    if (!out.isEmpty()) out += QStringLiteral("\n");
    out += u'[' + s.Name + QStringLiteral("]\n");
    for (const Entry& e : s.Entries) out += e.Key + u'=' + e.Value + u'\n';
  }
  return out;
}

void IniFile::Save() {
  if (FFileName.isEmpty()) return;
  QDir().mkpath(QFileInfo(FFileName).absolutePath());
  QString error;
  if (!WriteFileSafely(FFileName, EncodeText(Text(), FEncoding), &error)) {
    // The next read takes the file as it still is, so the change that failed is not seen either.
    FLoadedSize = -2;
    throw EFileWriteError(FileWriteErrorText(FFileName, error));
  }
  // Recording the state after the write keeps the next Refresh from parsing our own output again.
  QFileInfo info(FFileName);
  FLoadedStamp = info.lastModified();
  FLoadedSize = info.size();
}

const IniFile::Section* IniFile::FindSection(const QString& name) const {
  for (const Section& s : FSections)
    if (SameName(s.Name, name)) return &s;
  return nullptr;
}

// The pointer holds only until FSections changes, so callers look the section up after Refresh,
// not before.
IniFile::Section* IniFile::FindSection(const QString& name) {
  return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
  Refresh();
  if (const Section* s = FindSection(section))
    for (const Entry& e : s->Entries)
      if (SameName(e.Key, key)) return e.Value;
  return def;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  // Save rewrites the whole file, so keys that another object has added must be in the list first
  // or they would be lost.
  Refresh();
  Section* s = FindSection(section);
  if (!s) {
    FSections.push_back({section, {}});
    s = &FSections.back();
  }
  auto it = std::find_if(s->Entries.begin(), s->Entries.end(), [&](const Entry& e) { return SameName(e.Key, key); });
  // A value is one line of the file; a line break would split it into a second key.
  QString flat = value;
  flat.replace(u'\r', u' ').replace(u'\n', u' ');
  if (it == s->Entries.end())
    s->Entries.push_back({key, flat});
  else
    it->Value = flat;
  Save();
}

// "$1F" and "0x1F" both give 31, while "010" is decimal 10. Empty text, other words and numbers
// beyond the int range give def.
int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
  QString text = ReadString(section, key).trimmed();
  bool ok = false;
  int value;
  if (text.startsWith(u'$'))
    value = text.mid(1).toInt(&ok, 16);
  else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    value = text.mid(2).toInt(&ok, 16);
  else
    value = text.toInt(&ok, 10);
  return ok ? value : def;
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

// Any number other than 0 counts as true. A word such as "true" is not a number and gives def.
bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::ReadSections() const {
  Refresh();
  QStringList names;
  for (const Section& s : FSections) names << s.Name;
  return names;
}

QStringList IniFile::ReadSection(const QString& section) const {
  Refresh();
  QStringList keys;
  if (const Section* s = FindSection(section))
    for (const Entry& e : s->Entries) keys << e.Key;
  return keys;
}

std::vector<std::pair<QString, QString>> IniFile::ReadSectionValues(const QString& section) const {
  Refresh();
  std::vector<std::pair<QString, QString>> values;
  if (const Section* s = FindSection(section))
    for (const Entry& e : s->Entries) values.emplace_back(e.Key, e.Value);
  return values;
}

bool IniFile::SectionExists(const QString& section) const {
  Refresh();
  return FindSection(section) != nullptr;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const {
  Refresh();
  if (const Section* s = FindSection(section))
    for (const Entry& e : s->Entries)
      if (SameName(e.Key, key)) return true;
  return false;
}

// Names are unique, so one erase is enough. An unknown section returns before Save and leaves the
// file untouched.
void IniFile::EraseSection(const QString& section) {
  Refresh();
  auto it = std::find_if(FSections.begin(), FSections.end(), [&](const Section& s) { return SameName(s.Name, section); });
  if (it == FSections.end()) return;
  FSections.erase(it);
  Save();
}

void IniFile::CreateSection(const QString& section) {
  Refresh();
  if (FindSection(section)) return;
  FSections.push_back({section, {}});
  Save();
}

// Removing the last key leaves the empty section in place, and it is still written to the file.
void IniFile::DeleteKey(const QString& section, const QString& key) {
  Refresh();
  Section* s = FindSection(section);
  if (!s) return;
  auto it = std::find_if(s->Entries.begin(), s->Entries.end(), [&](const Entry& e) { return SameName(e.Key, key); });
  if (it == s->Entries.end()) return;
  s->Entries.erase(it);
  Save();
}

}  // namespace tavrino
