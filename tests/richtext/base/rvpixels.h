#pragma once
#include <QImage>
#include <QString>
#include <QStringList>

// Pictures of small canvases as text: one string per row, '#' for a pixel that is not white.
namespace tavrino::rv::test {

inline QImage WhiteImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

inline QStringList Rows(const QImage& image) {
  QStringList rows;
  for (int y = 0; y < image.height(); ++y) {
    QString row;
    for (int x = 0; x < image.width(); ++x) row += image.pixel(x, y) == qRgb(255, 255, 255) ? u'.' : u'#';
    rows << row;
  }
  return rows;
}

// The dark pixels of one row or column.
inline QString Row(const QImage& image, int y) { return Rows(image).value(y); }
inline QString Column(const QImage& image, int x) {
  QString col;
  for (int y = 0; y < image.height(); ++y) col += image.pixel(x, y) == qRgb(255, 255, 255) ? u'.' : u'#';
  return col;
}

}  // namespace tavrino::rv::test
