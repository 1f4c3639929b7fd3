#pragma once
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "controls/base/imagelist.h"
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

// A 16x16 image of a green dot on a fuchsia ground that shows see-through, added to the list.
inline void AddGreenDot(rz::TCustomImageList& images) {
  QImage face(16, 16, QImage::Format_RGB32);
  face.fill(ToQRgb(clFuchsia));
  {
    QPainter p(&face);
    p.setBrush(QColor(0, 128, 0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(2, 2, 12, 12);
  }
  images.AddMasked(face, clFuchsia);
}

}  // namespace tavrino::test
