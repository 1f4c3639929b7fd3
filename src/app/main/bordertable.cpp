#include "app/main/bordertable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "app/main/previewhelpers.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/render/bitplanes.h"
#include "platform/base/errors.h"
#include "platform/base/gbk.h"
#include "platform/base/safefile.h"
#include "platform/system/folders.h"
#include "platform/system/inifile.h"

namespace tavrino {
namespace {

// The file as lines of bytes. Only the border section is ever changed, so every other line, in
// whatever code page it is written, goes back byte for byte.
struct TParamLines {
  std::vector<QByteArray> Lines;
  QByteArray Mark;  // the byte-order mark the file starts with
  bool Ansi = false;  // read in the ANSI code page: no mark and not valid UTF-8
  QByteArray Eol = "\r\n";
  bool FinalEol = true;
  qsizetype Header = -1;             // the section's header line
  std::vector<qsizetype> Entries;  // its entry lines, in file order
  // Lines of keys the section had already: the ini reader takes the first, so these are no entries.
  std::vector<qsizetype> Repeated;

  static QString FileName() { return AppFolders::DataPath(QString::fromLatin1(kSysParamsFile)); }

  void Load() {
    QFile file(FileName());
    QByteArray bytes;
    if (file.exists()) {
      if (!file.open(QIODevice::ReadOnly))
        throw EPlatformError(FileReadErrorText(file.fileName(), file.errorString()));
      bytes = file.readAll();
    }
    if (bytes.isEmpty()) return;
    // Lines are edited as 8-bit text: a UTF-16 file is taken as the ini reader decodes it (and written back
    // as UTF-8), and a UTF-8 mark stays in front of the first line rather than in it.
    if (bytes.startsWith("\xFF\xFE")) bytes = IniFile::DecodeText(bytes).toUtf8();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
      Mark = bytes.first(3);
      bytes.remove(0, 3);
      if (bytes.isEmpty()) return;
    }
    Ansi = Mark.isEmpty() && !IsValidUtf8(bytes);
    if (!bytes.contains("\r\n") && bytes.contains('\n')) Eol = "\n";
    FinalEol = bytes.endsWith('\n');
    for (QByteArray line : bytes.split('\n')) {
      if (line.endsWith('\r')) line.chop(1);
      Lines.push_back(line);
    }
    if (FinalEol) Lines.pop_back();
    bool inside = false;
    for (qsizetype i = 0; i < qsizetype(Lines.size()); ++i) {
      const QByteArray t = Lines[size_t(i)].trimmed();
      if (t.startsWith('[')) {
        const qsizetype close = t.indexOf(']');
        const QByteArray name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
        inside = name.compare(kCustomBorderSection, Qt::CaseInsensitive) == 0;
        if (inside && Header < 0) Header = i;
        // A repeated header continues the section, as the ini reader merges it.
      } else if (inside && !t.startsWith(';') && t.contains('=')) {
        (HasKey(Key(i)) ? Repeated : Entries).push_back(i);
      }
    }
  }

  QByteArray Key(qsizetype line) const {
    const QByteArray& l = Lines[size_t(line)];
    return l.left(l.indexOf('=')).trimmed();
  }

  bool HasKey(const QByteArray& key) const {
    for (qsizetype line : Entries)
      if (Key(line).compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
  }

  QByteArray Value(qsizetype line) const {
    const QByteArray& l = Lines[size_t(line)];
    return l.mid(l.indexOf('=') + 1).trimmed();
  }

  void Save() const {
    QByteArray body;
    for (size_t i = 0; i < Lines.size(); ++i) {
      body += Lines[i];
      if (i + 1 < Lines.size() || FinalEol) body += Eol;
    }
    QByteArray bytes = Mark + body;
    // The reader takes a file without a mark as UTF-8 whenever it is valid UTF-8. When the damaged border lines
    // were all that made it invalid, the other lines' ANSI letters would be read as other letters: then the
    // file is written as the reader gave it, in UTF-8 with a mark.
    if (Ansi && IsValidUtf8(body) && std::any_of(body.begin(), body.end(), [](char c) { return uchar(c) > 127; }))
      bytes = QByteArray("\xEF\xBB\xBF") + FromAnsi(body).toUtf8();
    QDir().mkpath(QFileInfo(FileName()).absolutePath());
    WriteFileOrThrow(FileName(), bytes);
  }
};

// Patterns are hex text. A character outside ASCII (only a damaged entry has one) is written as "?": a byte
// above 127 would join the next byte into one double-byte letter when the file is read in its code page.
QByteArray PatternBytes(const QString& text) {
  QByteArray bytes = text.toLatin1();
  for (char& c : bytes)
    if (uchar(c) > 127) c = '?';
  return bytes;
}

}  // namespace

QString BitmapToBorderText(const QImage& ABitmap) {
  const QImage copy = ABitmap.convertToFormat(QImage::Format_RGB32);
  QByteArray stream;
  EncodeBitmapPlanes(BitmapColorType(copy), copy, stream, false);
  return StreamToHexText(stream);
}

bool AddCustomBorderRow(const QString& AText) {
  TParamLines f;
  f.Load();
  const QByteArray text = PatternBytes(AText);
  for (qsizetype line : f.Entries)
    if (f.Value(line) == text) return false;
  if (f.Header < 0) {
    f.Lines.push_back(QByteArray("[") + kCustomBorderSection + ']');
    f.Header = qsizetype(f.Lines.size()) - 1;
    f.FinalEol = true;
  }
  const qsizetype after = f.Entries.empty() ? f.Header : f.Entries.back();
  // The next number, unless a key of the section has it: a taken key would hide the new pattern.
  qsizetype number = qsizetype(f.Entries.size()) + 1;
  while (f.HasKey(QByteArray::number(number))) ++number;
  const QByteArray row = QByteArray::number(number) + '=' + text;
  f.Lines.insert(f.Lines.begin() + after + 1, row);
  if (after + 1 == qsizetype(f.Lines.size()) - 1) f.FinalEol = true;
  f.Save();
  return true;
}

bool ReplaceCustomBorderRow(const QString& AText, int AIndex) {
  TParamLines f;
  f.Load();
  if (AIndex < 1 || AIndex > qsizetype(f.Entries.size())) return false;
  QByteArray& line = f.Lines[size_t(f.Entries[size_t(AIndex - 1)])];
  line = line.left(line.indexOf('=') + 1) + PatternBytes(AText);
  f.Save();
  return true;
}

void ProvideStarterBorderTable() {
  const QString table = TParamLines::FileName();
  const QString starter = AppFolders::ResourcePath(QString::fromLatin1(kSysParamsFile));
  if (QFileInfo::exists(table) || !QFileInfo::exists(starter)) return;
  // A failed copy leaves no table, as before: the lists then hold only the no-border entry.
  if (QFile::copy(starter, table)) QFile(table).setPermissions(QFile(table).permissions() | QFile::WriteOwner);
}

void RewriteCustomBorderSection(const QStringList& APatterns) {
  TParamLines f;
  f.Load();
  // Every key line of the section goes, from the back so that the line numbers stay valid.
  std::vector<qsizetype> keyLines = f.Entries;
  keyLines.insert(keyLines.end(), f.Repeated.begin(), f.Repeated.end());
  std::sort(keyLines.begin(), keyLines.end());
  for (auto it = keyLines.rbegin(); it != keyLines.rend(); ++it) f.Lines.erase(f.Lines.begin() + *it);
  if (f.Header < 0) {
    f.Lines.push_back(QByteArray("[") + kCustomBorderSection + ']');
    f.Header = qsizetype(f.Lines.size()) - 1;
  }
  qsizetype at = f.Header + 1;
  for (int i = 0; i < APatterns.size(); ++i, ++at)
    f.Lines.insert(f.Lines.begin() + at, QByteArray::number(i + 1) + '=' + PatternBytes(APatterns[i]));
  if (at == qsizetype(f.Lines.size())) f.FinalEol = true;
  f.Save();
}

}  // namespace tavrino
