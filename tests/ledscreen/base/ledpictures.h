#pragma once
// Small LED pictures written and read as rows of letters, for the picture routine tests.
#include <QImage>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/colors.h"

namespace tavrino::test {

inline QImage Filled(int w, int h, TColor c) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(ToQColor(c));
  return img;
}

inline TColor At(const QImage& img, int x, int y) { return FromQRgb(img.pixel(x, y)); }
inline void Set(QImage& img, int x, int y, TColor c) { img.setPixel(x, y, ToQRgb(c)); }

// '.' black, 'R' red, 'G' green, 'B' blue, 'W' white, '?' anything else.
inline std::vector<std::string> Rows(const QImage& img) {
  std::vector<std::string> rows;
  for (int y = 0; y < img.height(); ++y) {
    std::string row;
    for (int x = 0; x < img.width(); ++x) {
      switch (At(img, x, y)) {
        case clBlack: row += '.'; break;
        case clRed: row += 'R'; break;
        case clLime: row += 'G'; break;
        case clBlue: row += 'B'; break;
        case clWhite: row += 'W'; break;
        default: row += '?';
      }
    }
    rows.push_back(row);
  }
  return rows;
}

inline QImage FromRows(const std::vector<std::string>& rows) {
  QImage img = Filled(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), clBlack);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const char c = rows[y][x];
      Set(img, x, y, c == 'R' ? clRed : c == 'G' ? clLime : c == 'B' ? clBlue : c == 'W' ? clWhite : clBlack);
    }
  return img;
}

// Random colours of every brightness on a share of the pixels, black (opaque or not) elsewhere.
inline QImage Noise(int w, int h, uint32_t seed, int ALitEighths) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const uint32_t colour = seed >> 8;
      seed = seed * 1664525u + 1013904223u;
      const bool lit = int(seed >> 29) < ALitEighths;
      reinterpret_cast<QRgb*>(img.scanLine(y))[x] = lit ? (colour | ((seed & 1) ? 0xFF000000u : 0x12000000u))
                                                        : ((seed & 2) ? 0xFF000000u : 0u);
    }
  return img;
}

// Where two pictures first differ in any byte, the alpha byte too; empty when they are the same.
inline std::string FirstDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.format() != b.format()) return "size or format";
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb pa = reinterpret_cast<const QRgb*>(a.constScanLine(y))[x];
      const QRgb pb = reinterpret_cast<const QRgb*>(b.constScanLine(y))[x];
      if (pa != pb)
        return QString::asprintf("(%d, %d): %08X, not %08X", x, y, pa, pb).toStdString();
    }
  return {};
}

// Whether two pictures light the same dots in the same colours (the alpha byte aside).
inline bool SameDots(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) return false;
  return true;
}

}  // namespace tavrino::test
