/*
 * Converts documents with LibreOffice and reads the ODF that comes out into plain vectors of
 * paragraphs and tables. Loading builds one "office:document" tree in FDoc, from a flat file
 * directly or from the parts of a package unpacked by the ZIP reader, and then Walk fills
 * Paragraphs and Tables from its body. Paragraphs keep style names, not resolved values. The
 * property queries look those names up in FDoc later, so they need a successful load first, and
 * the paragraph must come from that same load.
 */
#include "flatodt.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tavrino::test {

namespace {

// One LibreOffice run converting every file into outDir as format ("fodt", "odt"), with a profile of its own.
bool ConvertWithLibreOffice(const QStringList& files, const QString& outDir, const QString& format, QString& error) {
  QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) soffice = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
  if (soffice.isEmpty()) {
    error = QStringLiteral(
        "LibreOffice (soffice) is not installed: install the Debian package libreoffice-writer-nogui "
        "(scripts/install-deps)");
    return false;
  }
  // The output name drops just the last suffix: "a.b.docx" becomes "a.b.fodt" in outDir. Inputs
  // from different folders must therefore differ in their base names, or they share one output.
  auto output = [&](const QString& file) {
    return outDir + u'/' + QFileInfo(file).completeBaseName() + u'.' + format;
  };
  // Old results must not pass for new ones.
  for (const QString& file : files) QFile::remove(output(file));
  // The profile folder is deleted when this object goes. It is declared before the process so that
  // it is destroyed after it and stays there while LibreOffice runs.
  QTemporaryDir profile;
  QStringList args = {QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                      QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                      QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir};
  args += files;
  QProcess process;
  // With both channels merged, the log quoted in the error texts holds what was written to
  // standard error too.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(soffice, args);
  // The limit is 300000 ms, five minutes for the whole batch and not per file. A program that
  // could not be started also ends up here.
  if (!process.waitForFinished(300000)) {
    process.kill();
    error = QStringLiteral("LibreOffice did not finish: ") + QString::fromLocal8Bit(process.readAll());
    return false;
  }
  const QString log = QString::fromLocal8Bit(process.readAll());
  // The exit code is not consulted. A conversion counts as done when its output exists, which
  // proves something because the old outputs were removed above. The first file without one ends
  // the check.
  for (const QString& file : files)
    if (!QFileInfo::exists(output(file))) {
      error = QStringLiteral("LibreOffice did not convert ") + file + QStringLiteral(": ") + log;
      return false;
    }
  return true;
}

}  // namespace

bool ConvertToFlatODF(const QStringList& files, const QString& outDir, QString& error) {
  return ConvertWithLibreOffice(files, outDir, QStringLiteral("fodt"), error);
}

// Matches the unit at the end and divides the number before it: "36pt" is cut to "36" and gives 36
// / 72 = 0.5. No unit is the tail of another, so the order of the table does not matter. A number
// that does not parse gives 0 as well.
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

// Covered slots have empty text but keep their separator, so columns stay aligned: a first row
// "a", "b" above a row whose one cell "c" spans both columns gives "a|b/c|".
QString FlatOdt::Table::Grid() const {
  QStringList rows;
  for (const auto& row : Rows) {
    QStringList cells;
    for (const Cell& cell : row) cells << cell.Text;
    rows << cells.join(u'|');
  }
  return rows.join(u'/');
}

// The text of a cell's own paragraphs, lists and sections included, nested tables left out; each paragraph
// read as the body's are (spaces, tabs and line breaks kept).
void FlatOdt::CellParagraphs(pugi::xml_node node, QStringList& out) {
  for (pugi::xml_node child : node.children()) {
    const QLatin1String name(child.name());
    // Walk goes down into the cells afterwards and gives the nested table an entry of its own in
    // Tables.
    if (name == QLatin1String("table:table")) continue;
    if (name == QLatin1String("text:p") || name == QLatin1String("text:h")) {
      Para para;
      // The Para is a throwaway used for its text. The same paragraph, with its runs, frames and
      // links, is recorded in Paragraphs by Walk.
      Collect(child, para, QString());
      out << para.Text();
    } else if (child.type() == pugi::node_element) {
      CellParagraphs(child, out);
    }
  }
}

// Turns the row and cell elements into a full grid, with repeats written out. The table takes its
// place in Tables before it is read; tables nested in its cells are added later by Walk, hence
// after it.
void FlatOdt::ReadTable(pugi::xml_node table) {
  const size_t index = Tables.size();
  Tables.emplace_back();
  Table t;
  // A lambda cannot name itself, so it is passed along as self to recurse. The header flag travels
  // down with it: rows grouped inside table:table-header-rows still count as header rows.
  auto readRows = [&](pugi::xml_node parent, bool header, auto& self) -> void {
    for (pugi::xml_node child : parent.children()) {
      const QLatin1String name(child.name());
      if (name == QLatin1String("table:table-header-rows")) {
        self(child, true, self);
      } else if (name == QLatin1String("table:table-rows") || name == QLatin1String("table:table-row-group")) {
        self(child, header, self);
      } else if (name == QLatin1String("table:table-row")) {
        // A missing, zero or negative repeat count is taken as 1, so a row that is present is not
        // lost. The same holds for the column repeats and spans below.
        const int repeat = std::max(1, child.attribute("table:number-rows-repeated").as_int(1));
        std::vector<Cell> row;
        for (pugi::xml_node c : child.children()) {
          const QLatin1String kind(c.name());
          const bool covered = kind == QLatin1String("table:covered-table-cell");
          if (!covered && kind != QLatin1String("table:table-cell")) continue;
          Cell cell;
          cell.Covered = covered;
          // A covered slot keeps the default spans of 1 and an empty text, whatever its element
          // contains.
          if (!covered) {
            cell.ColSpan = std::max(1, c.attribute("table:number-columns-spanned").as_int(1));
            cell.RowSpan = std::max(1, c.attribute("table:number-rows-spanned").as_int(1));
            QStringList paragraphs;
            CellParagraphs(c, paragraphs);
            cell.Text = paragraphs.join(u'\n');
          }
          // One element can stand for several equal columns: a repeat of 3 pushes three slots, so
          // an index into the row is a column number. Covered cells can be repeated too.
          const int columns = std::max(1, c.attribute("table:number-columns-repeated").as_int(1));
          for (int k = 0; k < columns; ++k) row.push_back(cell);
        }
        // Repeated rows are written out as well, and in a header each copy adds to HeaderRows.
        for (int k = 0; k < repeat; ++k) {
          t.Rows.push_back(row);
          if (header) ++t.HeaderRows;
        }
      }
    }
  };
  readRows(table, false, readRows);
  Tables[index] = std::move(t);
}

// The vectors are cleared first, so a failed load leaves no paragraphs or tables of an earlier
// document. A file that parses but has no office:text still returns true, with both vectors empty,
// since pugixml lets lookups go on through null nodes.
bool FlatOdt::Load(const QString& fileName) {
  Paragraphs.clear();
  Tables.clear();
  if (!FDoc.load_file(QFile::encodeName(fileName).constData())) return false;
  pugi::xml_node text = FDoc.child("office:document").child("office:body").child("office:text");
  Walk(text, -1, QString());
  return true;
}

// Goes down the body in document order, with listLevel -1 outside lists. Each text:list adds 1,
// and one that names no style takes over the style around it: a list L1 holding an unnamed list
// gives levels 0 and 1, both with style L1. It does not go into a paragraph; Collect reads what is
// inside.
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
      // The table is recorded before its children are walked, which puts an outer table ahead of
      // its nested ones. The walk then adds the cells' paragraphs to Paragraphs too, so they
      // appear in both places.
      if (name == QLatin1String("table:table")) ReadTable(child);
      Walk(child, listLevel, listStyle);
    }
  }
}

// Flattens the inside of a paragraph into runs. The style handed down is that of the innermost
// span, which replaces an outer span's style instead of adding to it.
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
      // ODF collapses repeated blanks in text, so extra spaces are stored as an element with a
      // count: text:c="3" gives three spaces, and no count means one.
      const int count = child.attribute("text:c").as_int(1);
      para.Runs.push_back({QString(count, u' '), style});
    } else if (name == QLatin1String("text:tab")) {
      para.Runs.push_back({QStringLiteral("\t"), style});
    } else if (name == QLatin1String("text:line-break")) {
      para.Runs.push_back({QStringLiteral("\n"), style});
    } else if (name == QLatin1String("draw:frame")) {
      // Just the size of a frame is kept. Its content is not entered, so the text of a text box
      // does not get into the runs.
      para.Frames.push_back({InchesOf(QString::fromUtf8(child.attribute("svg:width").value())),
                             InchesOf(QString::fromUtf8(child.attribute("svg:height").value()))});
    } else if (name == QLatin1String("text:a")) {
      para.Links << QString::fromUtf8(child.attribute("xlink:href").value());
      Collect(child, para, style);
    } else if (name != QLatin1String("text:bookmark") && name != QLatin1String("text:bookmark-start") &&
               name != QLatin1String("text:bookmark-end")) {
      // Other elements are looked through and their text joins the runs. This includes notes,
      // whose citation and body become part of the paragraph that holds them.
      Collect(child, para, style);
    }
  }
}

// Automatic styles are searched before the named ones. Name and family must both match, because
// styles of different families may share a name. The result is a null node when none fits.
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
  // Climbs the parent styles until one has the attribute: if P1 does not set it and its parent
  // Standard says "12pt", the second turn returns "12pt". The limit of 32 ends the loop when
  // parents form a circle.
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

// Unlike TextProp, this does not fall back to the default paragraph style, so an empty result can
// also mean that the value is set there.
QString FlatOdt::ParaProp(const Para& para, const char* name) const {
  return Prop("paragraph", para.Style, "style:paragraph-properties", name);
}

std::vector<double> FlatOdt::TabStops(const Para& para) const {
  std::vector<double> stops;
  QString name = para.Style;
  for (int guard = 0; !name.isEmpty() && guard < 32; ++guard) {
    pugi::xml_node s = Style("paragraph", name);
    if (!s) break;
    // The nearest style with a style:tab-stops element supplies the whole list; stops are not
    // merged with those of its parents. An empty element ends the search too, and so cancels
    // inherited stops.
    if (pugi::xml_node tabs = s.child("style:paragraph-properties").child("style:tab-stops")) {
      for (pugi::xml_node tab : tabs.children("style:tab-stop"))
        stops.push_back(InchesOf(QString::fromUtf8(tab.attribute("style:position").value())));
      break;
    }
    name = QString::fromUtf8(s.attribute("style:parent-style-name").value());
  }
  return stops;
}

pugi::xml_node FlatOdt::ListLevel(const QString& listStyle, int level) const {
  const QByteArray n = listStyle.toUtf8();
  pugi::xml_node root = FDoc.child("office:document");
  for (const char* group : {"office:automatic-styles", "office:styles"}) {
    for (pugi::xml_node s : root.child(group).children("text:list-style")) {
      if (n != s.attribute("style:name").value()) continue;
      for (pugi::xml_node l : s.children())
        if (l.attribute("text:level").as_int() == level + 1) return l;
    }
  }
  return {};
}

QString FlatOdt::ListLevelKind(const QString& listStyle, int level) const {
  const QLatin1String kind(ListLevel(listStyle, level).name());
  if (kind == QLatin1String("text:list-level-style-number")) return QStringLiteral("number");
  if (kind == QLatin1String("text:list-level-style-bullet")) return QStringLiteral("bullet");
  if (kind == QLatin1String("text:list-level-style-image")) return QStringLiteral("image");
  return {};
}

QString FlatOdt::ListLevelTextProp(const QString& listStyle, int level, const char* name) const {
  pugi::xml_node l = ListLevel(listStyle, level);
  if (pugi::xml_attribute a = l.child("style:text-properties").attribute(name)) return QString::fromUtf8(a.value());
  return Prop("text", QString::fromUtf8(l.attribute("text:style-name").value()), "style:text-properties", name);
}

}  // namespace tavrino::test

#include <zlib.h>

#include <QFile>
#include <cstring>

namespace tavrino::test {

namespace {

// Reads a little-endian number of up to 4 bytes, highest byte first: 50 4B 03 04 gives 0x04034B50.
// It checks no bounds, so the caller must know that the bytes are there.
quint32 Le(const QByteArray& b, qsizetype at, int width) {
  quint32 v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | quint8(b[at + i]);
  return v;
}

bool Inflate(const QByteArray& raw, quint32 size, QByteArray& out) {
  out.resize(size);
  z_stream z{};
  // Negative window bits select raw deflate data, which is how ZIP stores it, without the zlib
  // header and checksum.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
  z.avail_in = uInt(raw.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = size;
  const int r = inflate(&z, Z_FINISH);
  // The stream must end by itself, fill exactly the size given in the directory and use up its
  // input. Data that is too short, too long or followed by leftovers fails.
  const bool ok = r == Z_STREAM_END && z.total_out == size && z.avail_in == 0;
  inflateEnd(&z);
  return ok;
}

void AppendChildren(pugi::xml_node to, pugi::xml_node from) {
  for (pugi::xml_node child : from.children()) to.append_copy(child);
}

}  // namespace

bool ReadZip(const QByteArray& a, std::vector<ZipMember>& members, QString& error) {
  members.clear();
  // The end record is 22 bytes long when it carries no comment, and it is expected as the very
  // last thing, so an archive with a trailing comment is refused.
  const qsizetype end = a.size() - 22;
  if (end < 0 || Le(a, end, 4) != 0x06054B50) {
    error = QStringLiteral("no end record at the end");
    return false;
  }
  const quint32 count = Le(a, end + 10, 2), dirSize = Le(a, end + 12, 4), dirOffset = Le(a, end + 16, 4);
  // The directory must end exactly where the end record begins, and the entry count for this disk
  // must equal the total, which rules out split archives.
  if (qsizetype(dirOffset) + dirSize != end || Le(a, end + 8, 2) != count) {
    error = QStringLiteral("end record does not match the directory");
    return false;
  }
  qsizetype p = dirOffset;
  for (quint32 i = 0; i < count; ++i) {
    if (p + 46 > end || Le(a, p, 4) != 0x02014B50) {
      error = QStringLiteral("bad directory entry %1").arg(i);
      return false;
    }
    ZipMember m;
    const quint32 method = Le(a, p + 10, 2), nameLength = Le(a, p + 28, 2);
    m.Crc = Le(a, p + 16, 4);
    m.CompressedSize = Le(a, p + 20, 4);
    const quint32 size = Le(a, p + 24, 4);
    m.Offset = Le(a, p + 42, 4);
    m.Name = a.mid(p + 46, nameLength);
    // The next entry follows the 46 fixed bytes, the name, the extra field and the comment. For
    // "content.xml" with neither of the last two, that is 46 + 11 = 57 bytes further on.
    p += 46 + nameLength + Le(a, p + 30, 2) + Le(a, p + 32, 2);
    const qsizetype local = m.Offset;
    // With a data descriptor (flag bit 3) the local header leaves CRC and sizes at 0.
    const bool descriptor = local + 30 <= end && (Le(a, local + 6, 2) & 8) != 0;
    // The bounds test comes first, since the reads after it rely on it.
    if (local + 30 > end || Le(a, local, 4) != 0x04034B50 || a.mid(local + 30, Le(a, local + 26, 2)) != m.Name ||
        (!descriptor && (Le(a, local + 14, 4) != m.Crc || Le(a, local + 18, 4) != m.CompressedSize))) {
      error = QStringLiteral("local header of %1 does not match").arg(QString::fromUtf8(m.Name));
      return false;
    }
    // The data starts after the local header's own name and extra field, whose length may differ
    // from the one in the directory. If the archive is cut short, mid() returns fewer bytes and
    // the checks below fail.
    const QByteArray raw = a.mid(local + 30 + Le(a, local + 26, 2) + Le(a, local + 28, 2), m.CompressedSize);
    bool ok = false;
    // Method 8 is deflate and 0 is stored. With another method ok stays false and the member is
    // refused.
    if (method == 8) ok = Inflate(raw, size, m.Data);
    if (method == 0) {
      m.Data = raw;
      ok = quint32(raw.size()) == size;
    }
    if (!ok || quint32(crc32(0, reinterpret_cast<const Bytef*>(m.Data.constData()), uInt(m.Data.size()))) != m.Crc) {
      error = QStringLiteral("data of %1 does not inflate to its size and CRC").arg(QString::fromUtf8(m.Name));
      return false;
    }
    members.push_back(std::move(m));
  }
  return true;
}

bool ConvertToODT(const QStringList& files, const QString& outDir, QString& error) {
  return ConvertWithLibreOffice(files, outDir, QStringLiteral("odt"), error);
}

bool FlatOdt::LoadPackage(const QString& fileName, const QString& thumbnail) {
  Paragraphs.clear();
  Tables.clear();
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  std::vector<ZipMember> members;
  QString error;
  if (!ReadZip(file.readAll(), members, error)) return false;
  pugi::xml_document content, styles;
  bool haveContent = false, haveStyles = false;
  for (const ZipMember& m : members) {
    if (m.Name == "content.xml") haveContent = content.load_buffer(m.Data.constData(), size_t(m.Data.size()));
    if (m.Name == "styles.xml") haveStyles = styles.load_buffer(m.Data.constData(), size_t(m.Data.size()));
    // The picture is written as soon as it is met, so it can be there even when the load fails
    // afterwards for want of content or styles.
    if (m.Name == "Thumbnails/thumbnail.png" && !thumbnail.isEmpty()) {
      QFile out(thumbnail);
      if (out.open(QIODevice::WriteOnly)) out.write(m.Data);
    }
  }
  if (!haveContent || !haveStyles) return false;
  // The shape of a flat document: styles of both files side by side, the body from the content.
  FDoc.reset();
  pugi::xml_node doc = FDoc.append_child("office:document");
  pugi::xml_node c = content.child("office:document-content"), st = styles.child("office:document-styles");
  AppendChildren(doc.append_child("office:styles"), st.child("office:styles"));
  // Style and ListLevel look at the first office:automatic-styles element alone, so the automatic
  // styles of both files have to go into this single one.
  pugi::xml_node automatic = doc.append_child("office:automatic-styles");
  AppendChildren(automatic, st.child("office:automatic-styles"));
  AppendChildren(automatic, c.child("office:automatic-styles"));
  // The master pages come from the styles file; HeaderFooterTexts reads them from here.
  doc.append_copy(st.child("office:master-styles"));
  doc.append_copy(c.child("office:body"));
  Walk(doc.child("office:body").child("office:text"), -1, QString());
  return true;
}

namespace {

// Joins all text below a paragraph without going further into it, so a paragraph nested in another
// is part of the outer text and not listed again. Spaces, tabs and line breaks stored as elements
// add nothing here, unlike in Collect.
void CollectParagraphTexts(pugi::xml_node node, QStringList& out) {
  for (pugi::xml_node p : node.children()) {
    const QLatin1String name(p.name());
    if (name == QLatin1String("text:p") || name == QLatin1String("text:h")) {
      QString text;
      for (pugi::xpath_node t : p.select_nodes(".//text()")) text += QString::fromUtf8(t.node().value());
      out << text;
    } else if (p.type() == pugi::node_element) {
      CollectParagraphTexts(p, out);
    }
  }
}

}  // namespace

QStringList FlatOdt::HeaderFooterTexts() const {
  QStringList out;
  for (pugi::xml_node page : FDoc.child("office:document").child("office:master-styles").children("style:master-page"))
    for (pugi::xml_node part : page.children())
      if (QLatin1String(part.name()).startsWith(QLatin1String("style:header")) ||
          QLatin1String(part.name()).startsWith(QLatin1String("style:footer")))
        CollectParagraphTexts(part, out);
  return out;
}

QStringList FlatOdt::NoteTexts() const {
  QStringList out;
  // Footnotes and endnotes both keep their text in text:note-body, so one query finds the two
  // kinds wherever they stand.
  for (pugi::xpath_node note : FDoc.select_nodes("//text:note-body")) CollectParagraphTexts(note.node(), out);
  return out;
}

}  // namespace tavrino::test
