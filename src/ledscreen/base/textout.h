#pragma once
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include "platform/base/colors.h"
#include "platform/graphics/font.h"

namespace tavrino {

// Text drawn into LED bitmaps becomes dots: glyph edges must be either lit or not. Every font used on
// an LED or rich-text-to-bitmap canvas goes through LEDFont, and every painter through
// PrepareLEDPainter, so text comes out in exactly two colours at a fixed 96 dpi.
QFont LEDFont(const TFont& AFont);
QFont LEDFont(QFont AFont);  // point sizes are turned into pixels at 96 dpi
void PrepareLEDPainter(QPainter& APainter);

// A bitmap with the drawing state a device context kept: font, colours, pen position and text flags.
class TLEDCanvas {
 public:
  explicit TLEDCanvas(QImage& ABitmap);

  QImage& Bitmap() const { return *FBitmap; }
  const QFont& Font() const { return FFont; }
  void SetFont(const TFont& AFont);  // also takes its colour
  void SetFont(const QFont& AFont);

  TColor FontColor = clBlack;
  TColor BrushColor = clWhite;
  bool BrushClear = false;  // otherwise each text cell is filled with BrushColor first
  bool RightToLeft = false;
  QPoint PenPos;
  QRect ClipRect;  // empty: the whole bitmap

  QSize TextExtent(const QString& AText) const;
  int TextWidth(const QString& AText) const { return TextExtent(AText).width(); }
  int TextHeight(const QString& AText) const { return TextExtent(AText).height(); }
  // The text's cell has its top-left corner at (X, Y).
  void TextOut(int X, int Y, const QString& AText);
  void FillRect(const QRect& ARect);  // with BrushColor

 private:
  QImage* FBitmap;
  QFont FFont;
};

// Width and height of wide text in the canvas's font (0 x 0 for no text).
QSize GetTextSizeW(const TLEDCanvas& ACanvas, const QString& AText);
int TextWidthW(const TLEDCanvas& ACanvas, const QString& AText);
// Draws at (X, Y) with the canvas's text flags and moves the pen to (X + width, Y).
void TextOutW(TLEDCanvas& ACanvas, int X, int Y, const QString& AText);

}  // namespace tavrino
