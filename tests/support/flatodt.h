#pragma once
#include <QString>
#include <QStringList>
#include <pugixml.hpp>
#include <vector>

// LibreOffice as an independent reader: documents our writers produce are converted to flat ODF text and
// read back here.
namespace tavrino::test {

// The members of a ZIP archive in directory order, read through its central directory and inflated; false
// with error set for anything a strict reader would refuse (bad signatures, offsets, sizes or CRCs).
struct ZipMember {
  QByteArray Name;
  QByteArray Data;
  quint32 Offset = 0, CompressedSize = 0, Crc = 0;
};
bool ReadZip(const QByteArray& archive, std::vector<ZipMember>& members, QString& error);

// Converts every file into outDir as packaged ODF text (file.docx -> file.odt) in one LibreOffice run with
// a profile of its own: the package also holds LibreOffice's own rendering of the first page.
bool ConvertToODT(const QStringList& files, const QString& outDir, QString& error);

// Converts every file into outDir (file.rtf -> file.fodt) in one LibreOffice run with a profile of its
// own. False with error set when LibreOffice is missing or a file did not come out.
bool ConvertToFlatODF(const QStringList& files, const QString& outDir, QString& error);

// A flat ODF text document: its paragraphs in order, each with its runs, list place and frames.
class FlatOdt {
 public:
  struct Run {
    QString Text;   // tabs as "\t", line breaks as "\n"
    QString Style;  // the span's text style; empty: the paragraph's
  };
  struct Frame {
    double WidthInches = 0, HeightInches = 0;
  };
  struct Para {
    QString Style;
    std::vector<Run> Runs;
    std::vector<Frame> Frames;
    QStringList Links;  // hyperlink targets
    int ListLevel = -1;  // 0 for an outermost list
    QString ListStyle;
    QString Text() const;
  };

  // A table in document order (a nested table comes after the table holding it); every row has a slot
  // per column, a slot that a spanned cell covers marked Covered with empty text.
  struct Cell {
    QString Text;  // its paragraphs joined by "\n", nested tables left out
    int ColSpan = 1, RowSpan = 1;
    bool Covered = false;
  };
  struct Table {
    std::vector<std::vector<Cell>> Rows;
    int HeaderRows = 0;
    // The cell texts row by row, slots joined by "|" and rows by "/".
    QString Grid() const;
  };

  bool Load(const QString& fileName);
  // A packaged ODF text: its content and styles read as one flat document; thumbnail (when not empty) gets
  // the first-page picture LibreOffice stored in it.
  bool LoadPackage(const QString& fileName, const QString& thumbnail = QString());
  // The text of the page styles' headers and footers, and of the notes, each paragraph once.
  QStringList HeaderFooterTexts() const;
  QStringList NoteTexts() const;
  std::vector<Para> Paragraphs;
  std::vector<Table> Tables;

  // A character property (e.g. "fo:font-size") of a run: its span style, the paragraph style, their
  // parents and the default paragraph style; empty when none says.
  QString TextProp(const Para& para, const Run& run, const char* name) const;
  QString ParaProp(const Para& para, const char* name) const;
  // The tab stop positions of a paragraph in inches.
  std::vector<double> TabStops(const Para& para) const;
  // "number", "bullet" or "image" for a level (0-based) of a list style; empty when unknown.
  QString ListLevelKind(const QString& listStyle, int level) const;
  // A character property of a list level's label: the level's own text properties, else those of the
  // character style it names; empty when neither says.
  QString ListLevelTextProp(const QString& listStyle, int level, const char* name) const;

 private:
  pugi::xml_node Style(const char* family, const QString& name) const;
  pugi::xml_node ListLevel(const QString& listStyle, int level) const;
  QString Prop(const char* family, QString name, const char* element, const char* attribute) const;
  void Walk(pugi::xml_node node, int listLevel, const QString& listStyle);
  void Collect(pugi::xml_node node, Para& para, const QString& style);
  void ReadTable(pugi::xml_node table);
  void CellParagraphs(pugi::xml_node node, QStringList& out);
  pugi::xml_document FDoc;
};

// "0.1042in", "2.5cm", "25mm", "12pt" in inches; 0 for anything else.
double InchesOf(const QString& length);

}  // namespace tavrino::test
