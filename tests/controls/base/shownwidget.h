#pragma once
#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include "platform/base/colors.h"

namespace tavrino::test {

// Shows a widget offscreen at a size and lets pending layouts and paints run, so that mouse and key
// events reach it as they would on a screen.
inline void ShowAt(QWidget& widget, int width, int height) {
  widget.resize(width, height);
  widget.setAttribute(Qt::WA_DontShowOnScreen);
  widget.show();
  QCoreApplication::processEvents();
}

// What the widget shows now, children included.
inline QImage Grab(QWidget& widget) {
  QCoreApplication::processEvents();
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline TColor Pixel(const QImage& image, int x, int y) { return FromQRgb(image.pixel(x, y)); }

}  // namespace tavrino::test
