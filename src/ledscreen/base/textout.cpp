#include "ledscreen/base/textout.h"

#include <QFontMetrics>
#include <cmath>

#include "platform/graphics/canvas.h"

namespace tavrino {

QFont LEDFont(const TFont& AFont) { return LEDFont(AFont.ToQFont()); }

QFont LEDFont(QFont AFont) {
  if (AFont.pixelSize() <= 0 && AFont.pointSizeF() > 0)
    AFont.setPixelSize(std::max(1, static_cast<int>(std::lround(AFont.pointSizeF() * 96.0 / 72.0))));
  AFont.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  return AFont;
}

void PrepareLEDPainter(QPainter& APainter) {
  APainter.setRenderHint(QPainter::TextAntialiasing, false);
  APainter.setRenderHint(QPainter::Antialiasing, false);
  APainter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

TLEDCanvas::TLEDCanvas(QImage& ABitmap) : FBitmap(&ABitmap), FFont(LEDFont(TFont{})) {}

void TLEDCanvas::SetFont(const TFont& AFont) {
  FFont = LEDFont(AFont);
  FontColor = AFont.Color;
}

void TLEDCanvas::SetFont(const QFont& AFont) { FFont = LEDFont(AFont); }

QSize TLEDCanvas::TextExtent(const QString& AText) const {
  // An empty text is as high as the font, as the system's text extent measures it: an empty paragraph
  // of rich text is a line of that height, not nothing.
  QFontMetrics fm(FFont);
  if (AText.isEmpty()) return {0, fm.height()};
  return {fm.horizontalAdvance(AText), fm.height()};
}

void TLEDCanvas::TextOut(int X, int Y, const QString& AText) {
  if (AText.isEmpty() || FBitmap->isNull()) return;
  const QSize size = TextExtent(AText);
  QPainter p(FBitmap);
  PrepareLEDPainter(p);
  if (!ClipRect.isEmpty()) p.setClipRect(ClipRect);
  p.setFont(FFont);
  if (!BrushClear) p.fillRect(QRect(QPoint(X, Y), size), ToQColor(ColorToRGB(BrushColor)));
  const QColor colour = ToQColor(ColorToRGB(FontColor));
  p.setLayoutDirection(RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  const QRect cell(QPoint(X, Y), size);
  // A glyph may reach past its cell (italics, a fallback face taller than this one) by up to a cell.
  const int h = size.height();
  DrawOneColourText(p, colour, cell.adjusted(-h, -h, h, h), [&](QPainter& Painter) {
    // Absolute: right to left, Qt would otherwise right-align in the box by the unhinted width, which can
    // differ from the measured extent by a pixel.
    Painter.drawText(cell, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                     AText);
  });
}

void TLEDCanvas::FillRect(const QRect& ARect) {
  if (FBitmap->isNull()) return;
  QPainter p(FBitmap);
  if (!ClipRect.isEmpty()) p.setClipRect(ClipRect);
  p.fillRect(ARect, ToQColor(ColorToRGB(BrushColor)));
}

QSize GetTextSizeW(const TLEDCanvas& ACanvas, const QString& AText) { return ACanvas.TextExtent(AText); }

int TextWidthW(const TLEDCanvas& ACanvas, const QString& AText) { return GetTextSizeW(ACanvas, AText).width(); }

void TextOutW(TLEDCanvas& ACanvas, int X, int Y, const QString& AText) {
  const int width = TextWidthW(ACanvas, AText);
  int x = X;
  // A right-to-left canvas aligns the text's right end with the reference point.
  if (ACanvas.RightToLeft) x += 1;
  ACanvas.TextOut(x, Y, AText);
  ACanvas.PenPos = QPoint(X + width, Y);
}

}  // namespace tavrino
