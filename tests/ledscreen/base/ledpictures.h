#pragma once
// Small LED pictures written and read as rows of letters, for the picture routine tests.
#include <QImage>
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

}  // namespace tavrino::test
