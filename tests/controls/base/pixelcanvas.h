#pragma once
#include <QImage>
#include <QPoint>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "platform/graphics/canvas.h"
#include "platform/base/colors.h"

namespace tavrino::test {

// A canvas on an image filled with a colour no routine draws, so that a test can list what changed.
struct PixelCanvas {
  static constexpr TColor kBackground = 0x00123456;
  QImage Image;
  std::unique_ptr<TCanvas> Canvas;

  explicit PixelCanvas(int width = 40, int height = 40) : Image(width, height, QImage::Format_RGB32) {
    Image.fill(ToQRgb(kBackground));
    Canvas = std::make_unique<TCanvas>(&Image);
  }
  // Ends the painter so that the image holds everything drawn.
  const QImage& Done() {
    Canvas.reset();
    return Image;
  }
  TColor At(int x, int y) {
    Done();
    return FromQRgb(Image.pixel(x, y));
  }
  // Every pixel that is no longer the background, with its colour.
  std::map<std::pair<int, int>, TColor> Changed() {
    Done();
    std::map<std::pair<int, int>, TColor> out;
    for (int y = 0; y < Image.height(); ++y)
      for (int x = 0; x < Image.width(); ++x)
        if (FromQRgb(Image.pixel(x, y)) != kBackground) out[{x, y}] = FromQRgb(Image.pixel(x, y));
    return out;
  }
  std::set<std::pair<int, int>> ChangedIn(TColor color) {
    std::set<std::pair<int, int>> out;
    for (const auto& [p, c] : Changed())
      if (c == ColorToRGB(color)) out.insert(p);
    return out;
  }
};

}  // namespace tavrino::test
