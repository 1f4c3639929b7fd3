#pragma once
#include <QImage>
#include <QRect>
#include <algorithm>

#include "platform/base/colors.h"

namespace tavrino {

// Direct pixel access of the LED picture routines; pictures are Format_RGB32.
inline QRgb Opaque(TColor c) { return ToQRgb(ColorToRGB(c)) | 0xFF000000u; }
inline QRgb* Line(QImage& img, int y) { return reinterpret_cast<QRgb*>(img.scanLine(y)); }
inline const QRgb* Line(const QImage& img, int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y)); }

// A picture's dots by address, for loops over every dot of a frame: scanLine() checks for sharing on
// each call. A writable view detaches its picture once, when it is made; make it before any view that
// reads the same picture.
template <class Px>
struct TDotView {
  Px* Bits = nullptr;
  qsizetype Stride = 0;  // in dots
  int Width = 0, Height = 0;
  bool Inside(int x, int y) const { return unsigned(x) < unsigned(Width) && unsigned(y) < unsigned(Height); }
  Px* Row(int y) const { return Bits + y * Stride; }
};
inline TDotView<QRgb> WriteDots(QImage& img) {
  if (img.isNull()) return {};
  return {reinterpret_cast<QRgb*>(img.bits()), img.bytesPerLine() / qsizetype(sizeof(QRgb)), img.width(),
          img.height()};
}
inline TDotView<const QRgb> ReadDots(const QImage& img) {
  if (img.isNull()) return {};
  return {reinterpret_cast<const QRgb*>(img.constBits()), img.bytesPerLine() / qsizetype(sizeof(QRgb)),
          img.width(), img.height()};
}

// A picture of the given size, all black; negative sizes give an empty one.
inline QImage BlackImage(int w, int h) {
  QImage img(std::max(w, 0), std::max(h, 0), QImage::Format_RGB32);
  img.fill(0xFF000000u);
  return img;
}

// The smallest rectangle holding every pixel that differs from the background; empty when none does.
inline QRect LitBounds(const QImage& ABitmap, TColor ABackColor) {
  const QRgb back = Opaque(ABackColor);
  const TDotView<const QRgb> dots = ReadDots(ABitmap);
  int left = dots.Width, right = -1, top = dots.Height, bottom = -1;
  for (int y = 0; y < dots.Height; ++y) {
    const QRgb* s = dots.Row(y);
    for (int x = 0; x < dots.Width; ++x) {
      if ((s[x] | 0xFF000000u) == back) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace tavrino
