#pragma once
#include <QString>

#include "platform/base/colors.h"
#include "skin/base/skinvalues.h"

class QImage;
class QPainter;
class QWidget;

namespace tavrino::skin {

// Where the glyph stands relative to the caption.
enum TbsButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
// The number of equal cells side by side in a glyph strip, 1 to 4; cell n (from 1) is one state.
using TbsNumGlyphs = int;

// What the glyph painters need of an image list.
class TbsImageList {
 public:
  virtual ~TbsImageList() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual int Count() const = 0;
  virtual void Draw(QPainter& Canvas, int X, int Y, int Index, bool Enabled) const = 0;
};

// Margin -1 centres glyph and caption as one block; otherwise the glyph stands Margin pixels from its side.
void LayoutGlyphAndText(TbsButtonLayout Layout, const TRect& R, int GlyphWidth, int GlyphHeight, int TextWidth,
                        int TextHeight, int Spacing, int Margin, int& TextX, int& TextY, int& GlyphX, int& GlyphY);

void PaintListImageAndText(QPainter& Canvas, const TRect& R, int Margin, int Spacing, TbsButtonLayout Layout,
                           const QString& Caption, int ImageIndex, const TbsImageList* ImageList, bool Down,
                           bool Enabled, bool DrawColorBar, TColor BarColor);
void PaintGlyphAndText(QPainter& Canvas, const TRect& R, int Margin, int Spacing, TbsButtonLayout Layout,
                       const QString& Caption, const QImage& Glyph, TbsNumGlyphs NumGlyphs, int GlyphNum, bool Down,
                       bool DrawColorBar, TColor BarColor);
// Cell GlyphNum of the strip at (X, Y); the cell's bottom-left colour is see-through.
void DrawGlyphFromStrip(QPainter& Canvas, int X, int Y, const QImage& Glyph, int NumGlyphs, int GlyphNum);

// Paints what lies behind Control: its parent's background (a panel's own painting too, a window's
// background only) and the siblings below it that overlap it. Canvas draws in Control's coordinates.
void PaintParentImage(QWidget* Control, QPainter& Canvas);

// A 7-pixel triangle centred in R: Kind 1 left, 2 right, 3 up, 4 down.
void DrawSmallArrow(QPainter& Canvas, const TRect& R, TColor Color, int Kind);
// A three-pixel-thick tick whose strokes start at (X, Y + 3) .. (X, Y + 5).
void DrawCheckGlyph(QPainter& Canvas, int X, int Y, TColor Color);
// One line, vertically centred in R, left aligned.
void DrawVCenteredText(QPainter& Canvas, const QString& Text, const TRect& R);

}  // namespace tavrino::skin
