#pragma once
#include <QRect>
#include <memory>

#include "platform/graphics/canvas.h"
#include "richtext/base/rvgdi.h"

namespace tavrino::rv {

class TGraphic;

using tavrino::TBrush;
using tavrino::TBrushStyle;
using tavrino::TCanvasFont;
using tavrino::TDCState;
using tavrino::TFontHandle;
using tavrino::TPen;
using tavrino::TPenMode;
using tavrino::TPenStyle;

// The platform's GDI-shaped canvas, which also draws the rich-text graphics.
class TCanvas : public tavrino::TCanvas {
 public:
  using tavrino::TCanvas::TCanvas;
  // A canvas on its own 1x1 image, for measuring.
  static std::unique_ptr<TCanvas> CreateMeasuringCanvas();

  void Draw(int x, int y, const TGraphic& graphic);
  void StretchDraw(const QRect& r, const TGraphic& graphic);
};

}  // namespace tavrino::rv
