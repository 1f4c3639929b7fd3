#pragma once
#include <QImage>
#include <QWidget>

#include "platform/base/colors.h"
#include "testsupport.h"

namespace tavrino::test {

// What a widget paints, as an image of its own size.
inline QImage Render(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_RGB32);
  image.fill(Qt::magenta);
  widget.render(&image);
  return image;
}

inline TColor PixelAt(const QImage& image, int x, int y) { return FromQRgb(image.pixel(x, y)); }

// Leaves a picture of the widget in test-output for a person to look at.
inline void SavePicture(QWidget& widget, const QString& name) { Render(widget).save(OutputPath(name)); }

}  // namespace tavrino::test
