#include "flatodt.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tavrino::test {

bool ConvertToFlatODF(const QStringList& files, const QString& outDir, QString& error) {
  QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) soffice = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
  if (soffice.isEmpty()) {
    error = QStringLiteral(
        "LibreOffice (soffice) is not installed: install the Debian package libreoffice-writer-nogui "
        "(scripts/install-deps)");
    return false;
  }
  // Old results must not pass for new ones.
  for (const QString& file : files)
    QFile::remove(outDir + u'/' + QFileInfo(file).completeBaseName() + QStringLiteral(".fodt"));
  QTemporaryDir profile;
  QStringList args = {QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                      QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                      QStringLiteral("--convert-to"), QStringLiteral("fodt"), QStringLiteral("--outdir"), outDir};
  args += files;
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(soffice, args);
  if (!process.waitForFinished(180000)) {
    process.kill();
    error = QStringLiteral("LibreOffice did not finish: ") + QString::fromLocal8Bit(process.readAll());
    return false;
  }
  const QString output = QString::fromLocal8Bit(process.readAll());
  for (const QString& file : files) {
    const QString out = outDir + u'/' + QFileInfo(file).completeBaseName() + QStringLiteral(".fodt");
    if (!QFileInfo::exists(out)) {
      error = QStringLiteral("LibreOffice did not convert ") + file + QStringLiteral(": ") + output;
      return false;
    }
  }
  return true;
}

double InchesOf(const QString& length) {
  static const struct {
    const char* unit;
    double perInch;
  } units[] = {{"in", 1}, {"cm", 2.54}, {"mm", 25.4}, {"pt", 72}};
  for (const auto& u : units)
    if (length.endsWith(QLatin1String(u.unit))) return length.chopped(int(strlen(u.unit))).toDouble() / u.perInch;
  return 0;
}

QString FlatOdt::Para::Text() const {
  QString s;
  for (const Run& run : Runs) s += run.Text;
  return s;
}

bool FlatOdt::Load(const QString& fileName) {
  Paragraphs.clear();
  if (!FDoc.load_file(QFile::encodeName(fileName).constData())) return false;
  pugi::xml_node text = FDoc.child("office:document").child("office:body").child("office:text");
  Walk(text, -1, QString());
  return true;
}

void FlatOdt::Walk(pugi::xml_node node, int listLevel, const QString& listStyle) {
  for (pugi::xml_node child : node.children()) {
    const QLatin1String name(child.name());
    if (name == QLatin1String("text:p") || name == QLatin1String("text:h")) {
      Para para;
      para.Style = QString::fromUtf8(child.attribute("text:style-name").value());
      para.ListLevel = listLevel;
      para.ListStyle = listStyle;
      Collect(child, para, QString());
      Paragraphs.push_back(std::move(para));
    } else if (name == QLatin1String("text:list")) {
      const QString style = QString::fromUtf8(child.attribute("text:style-name").value());
      Walk(child, listLevel + 1, style.isEmpty() ? listStyle : style);
    } else if (child.type() == pugi::node_element) {
      Walk(child, listLevel, listStyle);
    }
  }
}

void FlatOdt::Collect(pugi::xml_node node, Para& para, const QString& style) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata) {
      para.Runs.push_back({QString::fromUtf8(child.value()), style});
      continue;
    }
    const QLatin1String name(child.name());
    if (name == QLatin1String("text:span")) {
      Collect(child, para, QString::fromUtf8(child.attribute("text:style-name").value()));
    } else if (name == QLatin1String("text:s")) {
      const int count = child.attribute("text:c").as_int(1);
      para.Runs.push_back({QString(count, u' '), style});
    } else if (name == QLatin1String("text:tab")) {
      para.Runs.push_back({QStringLiteral("\t"), style});
    } else if (name == QLatin1String("text:line-break")) {
      para.Runs.push_back({QStringLiteral("\n"), style});
    } else if (name == QLatin1String("draw:frame")) {
      para.Frames.push_back({InchesOf(QString::fromUtf8(child.attribute("svg:width").value())),
                             InchesOf(QString::fromUtf8(child.attribute("svg:height").value()))});
    } else if (name == QLatin1String("text:a")) {
      para.Links << QString::fromUtf8(child.attribute("xlink:href").value());
      Collect(child, para, style);
    } else if (name != QLatin1String("text:bookmark") && name != QLatin1String("text:bookmark-start") &&
               name != QLatin1String("text:bookmark-end")) {
      Collect(child, para, style);
    }
  }
}

pugi::xml_node FlatOdt::Style(const char* family, const QString& name) const {
  const QByteArray n = name.toUtf8();
  pugi::xml_node root = FDoc.child("office:document");
  for (const char* group : {"office:automatic-styles", "office:styles"}) {
    for (pugi::xml_node s : root.child(group).children("style:style"))
      if (n == s.attribute("style:name").value() && strcmp(s.attribute("style:family").value(), family) == 0)
        return s;
  }
  return {};
}

QString FlatOdt::Prop(const char* family, QString name, const char* element, const char* attribute) const {
  for (int guard = 0; !name.isEmpty() && guard < 32; ++guard) {
    pugi::xml_node s = Style(family, name);
    if (!s) break;
    if (pugi::xml_attribute a = s.child(element).attribute(attribute)) return QString::fromUtf8(a.value());
    name = QString::fromUtf8(s.attribute("style:parent-style-name").value());
  }
  return {};
}

QString FlatOdt::TextProp(const Para& para, const Run& run, const char* name) const {
  QString value = Prop("text", run.Style, "style:text-properties", name);
  if (value.isEmpty()) value = Prop("paragraph", para.Style, "style:text-properties", name);
  if (value.isEmpty()) {
    pugi::xml_node styles = FDoc.child("office:document").child("office:styles");
    for (pugi::xml_node d : styles.children("style:default-style"))
      if (strcmp(d.attribute("style:family").value(), "paragraph") == 0)
        value = QString::fromUtf8(d.child("style:text-properties").attribute(name).value());
  }
  return value;
}

QString FlatOdt::ParaProp(const Para& para, const char* name) const {
  return Prop("paragraph", para.Style, "style:paragraph-properties", name);
}

std::vector<double> FlatOdt::TabStops(const Para& para) const {
  std::vector<double> stops;
  QString name = para.Style;
  for (int guard = 0; !name.isEmpty() && guard < 32; ++guard) {
    pugi::xml_node s = Style("paragraph", name);
    if (!s) break;
    if (pugi::xml_node tabs = s.child("style:paragraph-properties").child("style:tab-stops")) {
      for (pugi::xml_node tab : tabs.children("style:tab-stop"))
        stops.push_back(InchesOf(QString::fromUtf8(tab.attribute("style:position").value())));
      break;
    }
    name = QString::fromUtf8(s.attribute("style:parent-style-name").value());
  }
  return stops;
}

QString FlatOdt::ListLevelKind(const QString& listStyle, int level) const {
  const QByteArray n = listStyle.toUtf8();
  pugi::xml_node root = FDoc.child("office:document");
  for (const char* group : {"office:automatic-styles", "office:styles"}) {
    for (pugi::xml_node s : root.child(group).children("text:list-style")) {
      if (n != s.attribute("style:name").value()) continue;
      for (pugi::xml_node l : s.children()) {
        if (l.attribute("text:level").as_int() != level + 1) continue;
        const QLatin1String kind(l.name());
        if (kind == QLatin1String("text:list-level-style-number")) return QStringLiteral("number");
        if (kind == QLatin1String("text:list-level-style-bullet")) return QStringLiteral("bullet");
        if (kind == QLatin1String("text:list-level-style-image")) return QStringLiteral("image");
      }
    }
  }
  return {};
}

}  // namespace tavrino::test
