#pragma once
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <type_traits>

#include "platform/base/colors.h"
#include "platform/graphics/font.h"

namespace tavrino {

// ASource drawn into ADest as LED dots on a grid of AScale pixels (dots AScale - 1 wide, one pixel
// apart), turned clockwise by 90, 180 or 270 degrees for ARotation 1, 2 or 3. Pixels of ABackColor
// stay background; the others get ADotColor, or their pure LED colour with AKeepColors.
void EnlargeToDots(QImage& ADest, const QImage& ASource, TColor ADotColor, TColor ABackColor, bool AKeepColors,
                   int AScale, int ARotation);

// Calls AFunction with the width of a dot's pixels as a constant the compiler knows for the zoom
// steps' widths (1, 2, 4, 8, 16), so that loops over a dot unroll; any other width comes as a function
// returning it.
template <class F>
void WithDotWidth(int ASide, F&& AFunction) {
  switch (ASide) {
    case 1: AFunction(std::integral_constant<int, 1>()); break;
    case 2: AFunction(std::integral_constant<int, 2>()); break;
    case 4: AFunction(std::integral_constant<int, 4>()); break;
    case 8: AFunction(std::integral_constant<int, 8>()); break;
    case 16: AFunction(std::integral_constant<int, 16>()); break;
    default: AFunction([ASide] { return ASide; });
  }
}

// Rows of a canvas that repeat an earlier row of it. On a screen of Period pixels a dot (3 or more),
// every pixel row of a dot repeats the dot's first pixel row (the one after the grid line) once that
// row lies in the canvas; canvas row 0 lies Phase rows into a dot. A screen composes only the rows of
// their own and copies the others; drawing leaves the repeating rows alone.
struct TRepeatedRows {
  int Period = 0;
  int Phase = 0;
  // How many rows above ARow the row it repeats lies; 0 for a row of its own.
  int Back(int ARow) const {
    if (Period < 3) return 0;
    const int k = (ARow + Phase) % Period;
    return k >= 2 && ARow >= k - 1 ? k - 1 : 0;
  }
};

// Copies ASource into ARect of ADest shifted by the offsets, clipped to ARect, one to one, leaving
// ATransparentColor out. With ARepeats the repeating rows are left alone; false means that what would
// go into one of them differs from what goes into the row it repeats (ADest is then unfinished).
bool DrawShiftedTransparent(QImage& ADest, const QRect& ARect, int AOffsetX, int AOffsetY, const QImage& ASource,
                            TColor ATransparentColor, const TRepeatedRows* ARepeats = nullptr);

// A picture drawn as dots of Scale pixels kept at one pixel a dot: every pixel of the enlarged
// picture follows from its dot, so drawing it need not read the enlarged picture, which is Scale x
// Scale times larger.
struct TMatrixDots {
  QImage Dots;    // each dot's colour as drawn (its alpha byte aside), the gap colour where no dot is lit
  int Scale = 1;  // pixels per dot, at least 2
  QRgb Gap = 0;   // the colour between dots
};

// DrawShiftedTransparent of the enlarged picture ADots stands for, pixel for pixel.
bool DrawShiftedTransparent(QImage& ADest, const QRect& ARect, int AOffsetX, int AOffsetY, const TMatrixDots& ADots,
                            TColor ATransparentColor, const TRepeatedRows* ARepeats = nullptr);

// The lines of a text broken at CR LF, CR or LF; a final line break starts no further line.
QStringList SplitLines(const QString& AText);
// The characters of a text as whole code points, so that a surrogate pair is never cut.
QStringList CodePoints(const QString& AText);
// AText broken into lines no wider than AWidth in AFont (each ending with CR LF); empty lines go, and
// a single character wider than AWidth stands alone.
QString WrapTextToWidth(const QString& AText, const QFont& AFont, int AWidth);
// The smallest first lit row over the characters of AText, at most the height of "高".
int TextTopOffset(const QFont& AFont, const QString& AText);
// Crops to the box of the pixels differing from ABackColor. With text, the top is raised to the text's
// own top offset, so lines cut from one text share their top.
void CropToLitContent(QImage& ABitmap, TColor ABackColor, const QString& AText = {}, const QFont& AFont = {});

// The matrix builders of a display element. AFont is a font text ("{name,size,...}"); empty means
// "宋体" 12 points.
// Wrapped text in pages of AClientHeight: each page holds as many lines of the height of "高" as fit
// (at least one).
void BuildMatrixTextWrap(QImage& ABitmap, int AWidth, const QString& AText, const QString& AFont, TColor ForeColor,
                         TColor BackColor, int AClientHeight);
// Text as a card draws it in one of its own fonts: wrapped at AWidth, in lines ALineDots high, as many to a
// page of AClientHeight as fit (at least one). The card's glyphs are stood in for by AFont's face at the
// largest pixel size whose line is no taller than ALineDots, so the lines do not run into each other or past
// the area as a taller face would.
void BuildCardTextWrap(QImage& ABitmap, int AWidth, const QString& AText, const TFont& AFont, int ALineDots,
                       TColor ForeColor, TColor BackColor, int AClientHeight);
// The face standing in for a card font ALineDots high (see BuildCardTextWrap).
QFont CardStandInFont(const TFont& AFont, int ALineDots);
// Lines one under another, at least as wide as ABitmap was, cropped to their lit content.
void BuildMatrixTextLine(QImage& ABitmap, const QString& AText, const QString& AFont, TColor ForeColor,
                         TColor BackColor);
// The source drawn as dots at ADotSize pixels per dot; DrawColor keeps each dot's own colour.
// With ADots, also the dots at one pixel a dot (none below 2 pixels a dot).
QImage BuildMatrixBitmap(const QImage& AGrapicSource, TColor ForeColor, TColor BackColor, bool DrawColor,
                         int ADotSize, TMatrixDots* ADots = nullptr);
// The dots of BuildMatrixBitmap alone, without the picture ADotSize x ADotSize times larger; none
// below 2 pixels a dot.
TMatrixDots BuildMatrixDots(const QImage& AGrapicSource, TColor ForeColor, TColor BackColor, bool DrawColor,
                            int ADotSize);
// The enlarged picture that ADots stands for.
QImage EnlargedDots(const TMatrixDots& ADots);

}  // namespace tavrino
