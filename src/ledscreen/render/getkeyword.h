#pragma once
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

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

  // The room AText takes drawn in this font and spacing: its widest line and its lines down to the last
  // one that is not empty.
  QSize TextExtent(const QString& AText) const;

  bool FindFirst();
  bool FindNext();
  // Draws the lines centred (a line wider than the bitmap from its left edge) in the font colour on
  // black, field keywords blanked; a blank template leaves the bitmap as it was.
  void DrawTemplate();

 private:
  void ComputeKeyPos(int AStartRow, int AStartCol);
  int TextWidth(const QString& AText) const;
  int LineHeight() const;

  QString FKeyWord;
  QPoint FKeyPos;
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

}  // namespace tavrino
