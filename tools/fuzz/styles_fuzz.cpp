// Style sheets in ini files (text, paragraph and list styles and style templates) and style-template
// files (RVST): any text loads without a fault, and what loads saves, loads and saves the same text again.
// The first byte picks the units the templates are loaded in and whether the text is one or the other.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fuzztarget.h"
#include "platform/system/inifile.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::fuzz {
namespace {

using namespace tavrino::rv;

const QString kSection = QStringLiteral("Style");

QString SavedSheet(TRVStyle& style) {
  IniFile ini;
  style.SaveToINI(ini, kSection);
  return ini.Text();
}

// The text to match is the first save, not the input, which may be spelled in ways the writer does
// not use. The second load goes into a fresh style, so nothing left from the first can hide a
// value that was not written.
void CheckSheet(const QString& text) {
  IniFile ini;
  ini.SetText(text);
  TRVStyle first;
  first.LoadFromINI(ini, kSection);
  const QString saved = SavedSheet(first);
  IniFile again;
  again.SetText(saved);
  TRVStyle second;
  second.LoadFromINI(again, kSection);
  if (const QString resaved = SavedSheet(second); resaved != saved)
    FuzzFailure("a saved style sheet loads and saves other text", (saved + QStringLiteral("\n----\n") + resaved).toUtf8());
}

QByteArray FileBytes(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void CheckTemplates(const QByteArray& bytes, TRVStyleUnits units) {
  static QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("in.rvst")), out = dir.filePath(QStringLiteral("out.rvst")),
                again = dir.filePath(QStringLiteral("again.rvst"));
  // The folder is static and outlives the call, so files of an earlier run go first; otherwise an
  // old out.rvst could be read in place of one that was not written.
  for (const QString& name : {in, out, again}) QFile::remove(name);
  // The file object lives only as long as this if statement, so the file is closed and flushed
  // before LoadFromRVST opens it by name.
  if (QFile f(in); !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) FuzzFailure("cannot write a file");
  TRVStyle sheet;
  sheet.Units = units;
  // Input that is refused here ends the run quietly. Once it has loaded, each later save and load
  // has to succeed.
  if (!sheet.StyleTemplates().LoadFromRVST(in, units)) return;
  if (!sheet.StyleTemplates().SaveToRVST(out, units)) FuzzFailure("loaded templates do not save");
  TRVStyle other;
  other.Units = units;
  if (!other.StyleTemplates().LoadFromRVST(out, units)) FuzzFailure("saved templates do not load", FileBytes(out));
  if (!other.StyleTemplates().SaveToRVST(again, units)) FuzzFailure("loaded templates do not save");
  if (FileBytes(again) != FileBytes(out))
    FuzzFailure("saved templates load and save other bytes", FileBytes(out) + "\n----\n" + FileBytes(again));
}

void FuzzStyles(QByteArrayView input) {
  if (input.isEmpty()) return;
  // Bit 0 chooses templates over a sheet; bit 1 chooses twips over pixels and counts only when bit
  // 0 is set. So 1 is templates in pixels, 3 is templates in twips, and 2 is a sheet just as 0 is.
  const uint8_t options = uint8_t(input[0]);
  const QByteArray bytes = input.sliced(1).toByteArray();
  if (options & 1)
    CheckTemplates(bytes, (options & 2) ? rvstuTwips : rvstuPixels);
  else
    CheckSheet(IniFile::DecodeText(bytes));
}

std::vector<QByteArray> StylesSeeds(const QString&) {
  TRVStyle style;
  style.SpacesInTab = 2;
  style.TextStyles().Items(1)->FontName = QString::fromUtf8("宋体");
  // The semicolon and the equals sign have meanings of their own in ini text, so this name tests
  // that a value survives them.
  style.TextStyles().Items(2)->StyleName = QStringLiteral("a name; with = sign");
  style.ParaStyles().Items(0)->Tabs.Add()->SetPosition(100);
  style.ParaStyles().Items(1)->LeftIndent = 20;
  TRVListInfo* list = style.ListStyles().Add();
  list->Levels.Add()->FormatString = QStringLiteral("%0:s.");
  list->Levels.Add();
  TRVStyleTemplate* normal = style.StyleTemplates().Add();
  normal->SetName(QStringLiteral("Normal"));
  normal->TextStyle().FontName = QStringLiteral("Courier New");
  normal->ValidTextProperties = {rvfiFontName};
  normal->ParaStyle().LeftIndent = 4;
  normal->ValidParaProperties = {rvpiLeftIndent};
  TRVStyleTemplate* heading = style.StyleTemplates().Add();
  heading->SetName(QStringLiteral("heading 1"));
  heading->SetParentId(normal->GetId());
  heading->SetNextId(normal->GetId());
  heading->TextStyle().Size = 16;
  heading->ValidTextProperties = {rvfiSize, rvfiBold};
  const QByteArray sheet = SavedSheet(style).toUtf8();
  IniFile templates;
  style.StyleTemplates().SaveToINI(templates, QStringLiteral("Styles"));
  // Both template seeds say twips, but the leading byte 1 loads them in pixels and 3 in twips, so
  // one seed disagrees with the units asked for.
  templates.WriteInteger(QStringLiteral("Styles"), QStringLiteral("Units"), rvstuTwips);
  const QByteArray rvst = templates.Text().toUtf8();
  return {char(0) + sheet, char(1) + rvst, char(3) + rvst};
}

const TFuzzRegistrar kStyles{{"styles", FuzzStyles, {}, StylesSeeds}};

}  // namespace
}  // namespace tavrino::fuzz
