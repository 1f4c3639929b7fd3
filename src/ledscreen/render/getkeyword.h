#pragma once
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QDateTime>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "platform/graphics/font.h"

namespace tavrino {

// Italic letters lean into their neighbours: a template in an italic font spaces its letters 2 dots
// apart (FontDiv), on the design screen and on the card alike.
inline int TemplateFontDiv(const TFont& AFont) { return AFont.Style & fsItalic ? 2 : 0; }

// Clock, countdown and temperature templates: fixed words with field keywords ("yy", "hh", "ttt",
// "bb|" ...) that the card fills with digits. The finder draws a template centred on a bitmap of the
// area's client size (a line wider than the area from its left edge) with every field left blank,
// exactly as wide as its digits, and walks the letter runs of the template, telling for each where its
// digits start.
//
// Owners set SingleLine, Font, the bitmap's size, FontDiv, then SourceText (which draws); then they
// take Bitmap, or call FindFirst and FindNext until false and read KeyWord and KeyPos after each.
class TGetKeyWord {
 public:
  TGetKeyWord();

  // Positions are taken on the first line whatever line a keyword stands on.
  void SetSingleLine(bool AValue) { FSingleLine = AValue; }
  // The letter run found last, as it stands in the text (a run closed by "|" repeats its last letter).
  const QString& KeyWord() const { return FKeyWord; }
  // Where that run's digits start on the bitmap.
  QPoint KeyPos() const { return FKeyPos; }
  // Whether that run is a field the card fills (a field keyword the template does not mark as a word).
  bool KeyIsField() const { return FKeyIsField; }
  // Where each of the card's fields of that run starts (one per code of TemplateFieldCodes).
  const std::vector<int>& KeyCells() const { return FKeyCells; }
  // Takes the font (its colour too) and draws the template again.
  void SetFont(const TFont& AFont);
  const TFont& Font() const { return FFont; }
  // The drawing area; owners usually only size it.
  void SetBitmap(const QImage& AValue);
  void SetBitmapSize(int AWidth, int AHeight);
  const QImage& Bitmap() const { return FBitmap; }
  QString SourceText() const;
  // Splits the text into lines and draws it.
  void SetSourceText(const QString& AValue);
  // Extra pixels between characters; 0 draws each line as one text.
  int FontDiv() const { return FFontDiv; }
  void SetFontDiv(int AValue) { FFontDiv = AValue; }

  // The room AText takes drawn in this font and spacing, its characters set one after the other and its
  // fields as what fills them: its widest line and its lines down to the last one that is not empty.
  QSize TextExtent(const QString& AText) const;

  bool FindFirst();
  bool FindNext();
  // Draws the lines centred (a line wider than the bitmap from its left edge) in the font colour on
  // black, field keywords left dark; a blank template leaves the bitmap as it was. The words stand
  // where they stand when the fields hold their digits, so the card's digits fill the gaps exactly.
  void DrawTemplate();

 private:
  void ComputeKeyPos(int AStartRow, int AStartCol);
  int TextWidth(const QString& AText) const;
  int LineHeight() const;
  // The width of a text's characters set one after the other, with the spacing between them.
  int CharsWidth(const QString& AText) const;
  // What a line is laid out of: a character of the static text, or one card field (a digit, a sign, a
  // name) at its column, with its room and its place on the bitmap.
  struct TCell {
    qsizetype Column = 0;
    qsizetype Length = 1;
    int Width = 0;
    bool Field = false;
    int X = 0;
    int Measure = 0;  // a field's room without the widest glyph
  };
  std::vector<TCell> LineCells(const QString& ALine) const;
  int LineWidth(const QString& ALine) const;
  // Where the character at AColumn stands.
  int ColumnX(const std::vector<TCell>& ACells, qsizetype AColumn) const;
  // The room of a digit field and of a weekday field (the widest glyph the card may set there).
  int DigitWidth() const;
  int WeekdaySlot(const QString& AKeyWord) const;

  QString FKeyWord;
  QPoint FKeyPos;
  bool FKeyIsField = false;
  std::vector<int> FKeyCells;
  QStringList FL;
  int FRow = 0;
  int FCol = 0;
  QImage FBitmap;
  TFont FFont;
  QFont FLEDFont;  // FFont as it measures and draws
  bool FSingleLine = false;
  int FFontDiv = 0;
  int FPosY = 0;
};

// The first pixel row of "高" drawn in the font; 0 when nothing lights.
int GlyphTopOffset(const TFont& AFont);

// ---- the template as the card gets it and fills it in ----

enum TTemplateKind { tkClock = 0, tkCountdown = 1, tkTemperature = 2 };

// The template text the keyword finder walks: a display format with its short forms written out
// ("yyyy" as "20yy", "tt" as "ttt", "wwENS" as "wens" ...), and for a countdown its "%0.Nd" as N-digit fields.
// Fields are whole letter runs of the kind; a run that spells a field but is none is marked as a word, and
// fields typed together are parted, by marks that take no room and are never drawn.
QString TemplateText(const QString& ADisplayFormat, TTemplateKind AKind);

// The names the card may set in a weekday field of the keyword ("ww", "wens", "wenlonger"), Monday first.
QStringList TemplateWeekdayNames(const QString& AKeyWord);

// The card's codes of a field keyword, left to right one digit apart (empty for a word of the static
// text); ACountdownDigits tells the countdown's digits, which step by the digit width alone.
std::vector<uint8_t> TemplateFieldCodes(const QString& AKeyWord, bool* ACountdownDigits = nullptr);

// One digit or name the card draws: its code and the top-left corner of its glyph in the area.
struct TTemplateField {
  uint8_t Code = 0;
  QPoint Pos;
};

struct TCardTemplate {
  QImage Background;                   // the static text, the fields left dark, area-sized
  std::vector<TTemplateField> Fields;  // in the order the card gets them
  QString Weekday;                     // the weekday keyword found last (lower case), empty when none
  QStringList Glyphs;                  // the glyph texts of the table, digits first
  // Every glyph covers the rows of its line that some glyph of the table lights: from GlyphTop (below
  // the line's top), GlyphHeight rows.
  int GlyphTop = 0;
  int GlyphHeight = 0;
  // The fields whose glyph box reaches outside the area.
  int FieldsOutside = 0;
};

// Lays the template out in an area of ASize as the card gets it.
TCardTemplate BuildCardTemplate(const TFont& AFont, int AFontDiv, bool ASingleLine, QSize ASize,
                                const QString& ATemplateText, TTemplateKind AKind);

// A glyph of the table: the text at the left of a black bitmap AHeight rows high showing its line from
// row ATop down, its characters AFontDiv apart, raised as the template's lines are raised so that it
// stands level with the static text.
QImage DrawTemplateGlyph(const TFont& AFont, int AFontDiv, const QString& AText, int AHeight, int ATop = 0);
// The width a glyph of AText takes.
int TemplateGlyphWidth(const TFont& AFont, int AFontDiv, const QString& AText);

// What the fields show: the card's clock, its day count, its sensors.
struct TTemplateValues {
  QDateTime Now;
  int Days = 0;
  int Temperature = 0;
  int Humidity = 0;
  bool operator==(const TTemplateValues&) const = default;
};

// The glyph (an index into the table) the card draws for a field code.
int TemplateGlyphFor(uint8_t ACode, const TTemplateValues& AValues);

// What the card shows: the background with each field's glyph written over its place, inside the area.
QImage FillCardTemplate(const TCardTemplate& ATemplate, const TFont& AFont, int AFontDiv,
                        const TTemplateValues& AValues);

}  // namespace tavrino
