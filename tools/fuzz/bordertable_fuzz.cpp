// The custom border table as the application keeps it in "SysParams.db": any bytes as that file; the
// border lists read the section's patterns and draw each (or nothing for one that does not decode);
// adding, replacing and rewriting patterns (the first byte picks which) leave exactly the patterns
// asked for, as the lists read them, and every other section as it was.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "app/main/bordertable.h"
#include "fuzztarget.h"
#include "ledscreen/render/bitplanes.h"
#include "platform/base/errors.h"
#include "platform/system/folders.h"
#include "platform/system/inifile.h"

namespace tavrino::fuzz {
namespace {

using TSections = std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>>;

// Every section but the border table's, with its keys and values as the ini reader gives them.
TSections OtherSections(const IniFile& ini) {
  TSections sections;
  for (const QString& s : ini.ReadSections())
    if (s.compare(QLatin1String(kCustomBorderSection), Qt::CaseInsensitive) != 0) {
      std::vector<std::pair<QString, QString>> values;
      for (const auto& [key, value] : ini.ReadSectionValues(s)) values.emplace_back(key, value);
      sections.emplace_back(s, std::move(values));
    }
  return sections;
}

// The patterns as the border lists show them.
QStringList Patterns(const IniFile& ini) {
  QStringList patterns;
  for (const auto& [key, value] : ini.ReadSectionValues(QLatin1String(kCustomBorderSection))) patterns << value;
  return patterns;
}

void FuzzBorderTable(QByteArrayView data) {
  static QTemporaryDir dir;
  AppFolders::SetOverrides(dir.filePath(QStringLiteral("res")), dir.path(), dir.filePath(QStringLiteral("config")));
  if (data.isEmpty()) return;
  const uint8_t op = uint8_t(data[0]);
  const QString file = AppFolders::DataPath(QString::fromLatin1(kSysParamsFile));
  {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(data.sliced(1).data(), data.size() - 1) != data.size() - 1)
      FuzzFailure("cannot write a file");
  }
  const IniFile before(file);
  const QStringList patterns = Patterns(before);
  for (const QString& p : patterns) {
    QImage picture;
    try {
      QByteArray stream;
      HexListToStream(p, stream);
      DecodeBitPlanes(stream, picture, false);
    } catch (const Exception&) {
    }
  }
  QImage drawn(3, 2, QImage::Format_RGB32);
  drawn.fill(qRgb(255, 0, 0));
  drawn.setPixel(1, 1, qRgb(0, 255, 0));
  const QString added = BitmapToBorderText(drawn);
  QStringList expected = patterns;
  switch (op % 3) {
    case 0: {
      const bool fresh = !patterns.contains(added);
      if (AddCustomBorderRow(added) != fresh) FuzzFailure("a pattern is added twice or not at all", data.toByteArray());
      if (fresh) expected << added;
      break;
    }
    case 1: {
      const int index = 1 + (op / 3) % 4;
      if (ReplaceCustomBorderRow(added, index) != (index <= patterns.size()))
        FuzzFailure("a pattern that is there is not replaced", data.toByteArray());
      if (index <= patterns.size()) expected[index - 1] = added;
      break;
    }
    default:
      expected << added;
      if (expected.size() > 1) expected.removeAt(0);
      RewriteCustomBorderSection(expected);
      // Patterns are hex text, written as ASCII: other characters of a damaged entry become "?".
      for (QString& p : expected) {
        QByteArray bytes = p.toLatin1();
        for (char& c : bytes)
          if (uchar(c) > 127) c = '?';
        p = QString::fromLatin1(bytes).trimmed();
      }
      break;
  }
  const IniFile after(file);
  if (Patterns(after) != expected)
    FuzzFailure("the border lists read other patterns", (expected.join(u'|') + QStringLiteral("\n----\n") + after.Text()).toUtf8());
  if (OtherSections(after) != OtherSections(before)) FuzzFailure("another section changed", after.Text().toUtf8());
}

std::vector<QByteArray> BorderTableSeeds(const QString&) {
  const QByteArray file = "[Setting]\r\nx=1\r\n[CustomBorder]\r\n1=01 02 00 01 00 03 00 05 00 00\r\n"
                          "2=01 01 00 01 00 02 00 06\r\n[Other]\r\n\xD6\xD0=\xCE\xC4\r\n";
  return {char(0) + file, char(1) + file, char(2) + file, char(0) + QByteArray("[customborder]\n1=ab\n; note\n2=\n"),
          char(5) + QByteArray("[A]\nk=v")};
}

const TFuzzRegistrar kBorderTable{{"bordertable", FuzzBorderTable, {}, BorderTableSeeds}};

}  // namespace
}  // namespace tavrino::fuzz
