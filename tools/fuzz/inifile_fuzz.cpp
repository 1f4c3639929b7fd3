// Ini files: any bytes read as the engine reads a file; every key of every section reads back its value;
// the text the engine writes reads back to the same text; a value written with line breaks stays one key.
#include "fuzztarget.h"
#include "platform/system/inifile.h"

namespace tavrino::fuzz {
namespace {

void FuzzIniFile(QByteArrayView data) {
  IniFile ini;
  ini.SetText(IniFile::DecodeText(data.toByteArray()));
  const QStringList sections = ini.ReadSections();
  for (const QString& section : sections) {
    for (const auto& [key, value] : ini.ReadSectionValues(section)) {
      if (ini.ReadString(section, key) != value) FuzzFailure("a key does not read back its value", key.toUtf8());
      (void)ini.ReadInteger(section, key, -1);
      (void)ini.ReadBool(section, key, false);
    }
  }
  const QString text = ini.Text();
  IniFile again;
  again.SetText(text);
  if (again.Text() != text) FuzzFailure("the written text reads back otherwise", text.toUtf8());
  if (sections.isEmpty()) return;
  const QString value = QStringLiteral("a\r\nb=c\n[d]");
  ini.WriteString(sections.front(), QStringLiteral("written"), value);
  again.SetText(ini.Text());
  if (again.ReadString(sections.front(), QStringLiteral("written")) != ini.ReadString(sections.front(), QStringLiteral("written")))
    FuzzFailure("a written value reads back otherwise", ini.Text().toUtf8());
}

std::vector<QByteArray> IniFileSeeds(const QString&) {
  return {QByteArray("\xEF\xBB\xBF[Setting]\r\nIsFontSize=1\r\nLanguage=Chinese.xml\r\n; note\r\n[ReOpen]\r\n"
                     "File1=C:\\screens\\a.led\r\n[MacList]\r\nCount=2\r\n"),
          QByteArray("[\xD6\xD0\xCE\xC4]\nKey = value with = sign \n[setting]\nisfontsize=0\n[Setting]\nx=1\n")};
}

const TFuzzRegistrar kIniFile{{"inifile", FuzzIniFile, {}, IniFileSeeds}};

}  // namespace
}  // namespace tavrino::fuzz
