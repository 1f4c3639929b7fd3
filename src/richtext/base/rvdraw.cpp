/*
 * Draws the simple shapes and pictures a document needs on a canvas: patterned horizontal lines,
 * connecting lines, scaled graphics and resampled bitmaps. Shapes, graphics and font metrics go
 * through the graphic interface passed in, while the two bitmap printing functions draw on the
 * canvas directly. The line and picture functions keep nothing between calls, but DrawSpecialLine
 * leaves its own pen and brush settings on the canvas. Resampling works out filter weights per
 * axis first and then applies them in two passes, across and then down.
 */
#include "richtext/base/rvdraw.h"

#include <cmath>
#include <vector>

#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvunits.h"

namespace tavrino::rv {

// The first call, with a null buffer, only asks for the size; the second fills the structure. A
// zero from either means no metrics and gives null. An underscore size of 0 is raised to 1, so
// that a line drawn with it stays visible.
std::unique_ptr<TOutlineTextMetric> GetOutlineTextMetricsAlloc(TCanvas& canvas, TRVGraphicInterface& gi) {
  uint32_t size = gi.GetOutlineTextMetrics(canvas, 0, nullptr);
  if (size == 0) return nullptr;
  auto otm = std::make_unique<TOutlineTextMetric>();
  if (gi.GetOutlineTextMetrics(canvas, size, otm.get()) == 0) return nullptr;
  if (otm->otmsUnderscoreSize == 0) otm->otmsUnderscoreSize = 1;
  return otm;
}

// Integer steps of 15 sizes: up to 22 the line is 1 wide, 23 to 37 give 2, and 38 gives (38 - 23)
// / 15 + 2 = 3.
int LineWidthForFontSize(int size) { return size <= 22 ? 1 : (size - 23) / 15 + 2; }

// Note the parameter order: x2 comes before x1. An unknown kind draws nothing, yet the pen and
// brush are changed even then, so a caller that needs the old ones must save them.
void DrawSpecialLine(TCanvas& canvas, TColor color, int kind, TRVGraphicInterface& gi, int period, int y, int x2,
                     int x1, int thickness) {
  // The band covers t rows from y1 down. With y = 10, a thickness of 3 covers rows 9 to 11 and a
  // thickness of 4 covers rows 8 to 11. Zero and negative thicknesses count as 1.
  const int t = std::max(1, thickness);
  const int y1 = y - t / 2;
  canvas.Pen.Color = color;
  canvas.Pen.Style = psInsideFrame;
  canvas.Brush.Style = bsClear;
  // Scales the period from 96 dpi to the canvas: a period of 8 at 300 dpi becomes 25. A p of 0
  // makes the patterns below follow the thickness instead, also when a small period rounds down to
  // 0.
  int p = period > 0 ? RV_Round(period * double(canvas.Font.PixelsPerInch) / 96.0) : 0;
  if (p <= 0) p = 0;
  // On a very coarse canvas the parts of a period round to 0; every pattern still moves on by a pixel.

  auto piece = [&](int x, int length) {
    // Cuts the last piece of a pattern at x2 and skips pieces without width, so the loops below
    // need no end check of their own.
    int right = std::min(x + length, x2);
    if (right > x) gi.FillRect(canvas, RectLTRB(x, y1, right, y1 + t));
  };
  // Pieces are filled shapes, so the colour goes to the brush and the pen is cleared to keep an
  // outline from widening them.
  auto solidFill = [&] {
    canvas.Brush = {color, bsSolid};
    canvas.Pen.Style = psClear;
  };

  switch (kind) {
    case rvslSolid:
      // One pixel is drawn as a pen line; thicker lines are filled as a rectangle, which keeps to
      // the band's rows exactly.
      if (t == 1) {
        canvas.Pen.Style = psSolid;
        canvas.Pen.Width = 1;
        gi.Line(canvas, x1, y, x2, y);
      } else {
        solidFill();
        piece(x1, x2 - x1);
      }
      break;
    case rvslDots:
      solidFill();
      if (t > 2) {
        // A round dot is drawn only when it ends before x2, since half a circle would look wrong.
        // With t = 4 from 0 to 20, dots start at 0 and 8, and the one at 16 is left out.
        for (int x = x1; x + t < x2; x += 2 * t) gi.Ellipse(canvas, x, y1, x + t + 1, y1 + t + 1);
      } else {
        // Dots this small are squares, and the last one may be cut at x2.
        for (int x = x1; x < x2; x += 2 * t) piece(x, t);
      }
      break;
    case rvslDashes:
      solidFill();
      for (int x = x1; x < x2; x += p ? p : 2 * t) piece(x, p ? RV_Round(p / 2.0) : t);
      break;
    case rvslLongDashes:
      solidFill();
      for (int x = x1; x < x2; x += p ? p : 3 * t) piece(x, p ? RV_Round(2.0 * p / 3) : 2 * t);
      break;
    case rvslDashDot: {
      solidFill();
      // A period is split into sevenths: with p = 14 the dash takes 0 to 7, the dot 10 and 11, and
      // the next dash starts at 14. Without a period the pattern repeats every 5 * t pixels.
      const int dash = p ? RV_Round(4.0 * p / 7) : 2 * t, dot = p ? RV_Round(p / 7.0) : t;
      const int toDot = p ? RV_Round(5.0 * p / 7) : 3 * t, toDash = p ? RV_Round(2.0 * p / 7) : 2 * t;
      for (int x = x1; x < x2; x += std::max(1, toDot + toDash)) {
        piece(x, dash);
        if (x + toDot < x2) piece(x + toDot, dot);
      }
      break;
    }
    case rvslDashDotDot: {
      solidFill();
      // Here the period is split into eighths: with p = 16 the dash is 6 wide, dots of 2 start at
      // 8 and 12, and the pattern repeats at 16.
      const int dash = p ? RV_Round(3.0 * p / 8) : 2 * t, dot = p ? RV_Round(p / 8.0) : t;
      const int toDot = p ? RV_Round(p / 2.0) : 3 * t, step = p ? RV_Round(p / 4.0) : 2 * t;
      // The parts are rounded one by one and can all become 0 for a tiny period; without the
      // minimum of 1 the loop would never end.
      for (int x = x1; x < x2; x += std::max(1, toDot + 2 * step)) {
        piece(x, dash);
        if (x + toDot < x2) piece(x + toDot, dot);
        if (x + toDot + step < x2) piece(x + toDot + step, dot);
      }
      break;
    }
    case rvslSparseDots:
      solidFill();
      // This pattern ignores the period: dots of t pixels with gaps of 2 * t between them.
      for (int x = x1; x < x2; x += 3 * t) piece(x, t);
      break;
    default: break;
  }
}

namespace {

// The first pair with the smallest distance; a later pair wins only when strictly closer.
void ClosestEdgePair(int a1, int a2, int b1, int b2, int& ra, int& rb) {
  // The second value of each pair is a size, not an edge. For 0 with size 10 and 30 with size 5,
  // the distances are 30, 20, 35 and 25, so edges 10 and 30 are taken.
  const int pairs[4][2] = {{a1, b1}, {a1 + a2, b1}, {a1, b1 + b2}, {a1 + a2, b1 + b2}};
  int best = 0;
  for (int i = 1; i < 4; ++i)
    if (std::abs(pairs[i][0] - pairs[i][1]) < std::abs(pairs[best][0] - pairs[best][1])) best = i;
  ra = pairs[best][0];
  rb = pairs[best][1];
}

}  // namespace

// The two axes are settled separately, so the line runs between corners of the rectangles. Two
// boxes side by side with equal tops are joined along their tops, because the first pair already
// has distance 0.
void DrawConnectingLine(int left1, int top1, int width1, int height1, int left2, int top2, int width2, int height2,
                        TCanvas& canvas, TRVGraphicInterface& gi) {
  int xa, xb, ya, yb;
  ClosestEdgePair(left1, width1, left2, width2, xa, xb);
  ClosestEdgePair(top1, height1, top2, height2, ya, yb);
  gi.Line(canvas, xa, ya, xb, yb);
}

// A negative width or height stands for the graphic's own. It is filled in before the scaling, so
// that it is converted to device pixels like a given size.
void DrawOrPrintGraphic(TCanvas& canvas, int x, int y, int width, int height, const TRVScreenAndDevice* psad,
                        const TGraphic& graphic, bool stretch, TRVGraphicInterface& gi) {
  if (width < 0) width = graphic.Width();
  if (height < 0) height = graphic.Height();
  if (psad) {
    width = ScreenToDeviceX(width, psad);
    height = ScreenToDeviceY(height, psad);
  }
  const QRect r(x, y, width, height);
  if (stretch)
    gi.StretchDrawGraphic(canvas, r, graphic);
  else if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic))
    gi.PrintBitmap(canvas, r, *bitmap);
}

namespace {

// The clear parts of a see-through picture leave what the canvas holds there, as on the screen: dropping the
// alpha would print them black.
QImage PrintedImage(const TBitmap& bitmap) {
  return bitmap.Image.convertToFormat(bitmap.Image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                     : QImage::Format_RGB32);
}

}  // namespace

void PrintBitmapPalette(TCanvas& canvas, int x, int y, int width, int height, const TBitmap& bitmap) {
  canvas.DrawImage(QRect(x, y, width, height), PrintedImage(bitmap));
}

void PrintBitmapHalftone(TCanvas& canvas, int x, int y, int width, int height, const TBitmap& bitmap) {
  canvas.DrawImage(QRect(x, y, width, height), PrintedImage(bitmap), true);
}

namespace {

// A cubic filter that reaches two pixels to each side. It gives 8/9 at 0 and 1/18 at 1, so at
// whole distances the weights add up to 1. Between 1 and 2 it dips below zero, which is why the
// sums are clamped later.
double Mitchell(double x) {
  x = std::abs(x);
  if (x < 1) return (7 * x * x * x - 12 * x * x + 16.0 / 3) / 6;
  if (x < 2) return (-(7.0 / 3) * x * x * x + 12 * x * x - 20 * x + 32.0 / 3) / 6;
  return 0;
}

struct Contribution {
  int index;
  double weight;
};

// Source indices and weights of every destination index along one axis. Mirrored indices that still fall
// outside the picture are clamped to it.
std::vector<std::vector<Contribution>> Contributions(int srcSize, int dstSize, double radius) {
  // The scale maps the end pixels onto each other: from 5 pixels to 3 it is 2 / 4 = 0.5, and
  // destination 0, 1 and 2 are centred on source 0, 2 and 4. A single source pixel has no such
  // span and uses the plain ratio.
  const float scale =
      srcSize >= 2 ? static_cast<float>(dstSize - 1) / static_cast<float>(srcSize - 1) : float(dstSize) / float(srcSize);
  std::vector<std::vector<Contribution>> result(static_cast<size_t>(dstSize));
  if (dstSize == 1 && srcSize >= 2) {
    // The scale is 0 here and every filter weight with it: one pixel takes the average of all it covers.
    for (int j = 0; j < srcSize; ++j) result[0].push_back({j, 1.0 / srcSize});
    return result;
  }
  for (int i = 0; i < dstSize; ++i) {
    const double centre = scale > 0 ? i / double(scale) : 0;
    const bool shrink = scale < 1;
    // When shrinking, the filter is stretched to cover the source pixels that fall together:
    // radius 2 at scale 0.5 reaches 4 pixels to each side. The weights are multiplied by the scale
    // to keep their sum near 1.
    const double half = shrink && scale > 0 ? radius / scale : radius;
    for (int j = static_cast<int>(std::floor(centre - half)); j <= static_cast<int>(std::ceil(centre + half)); ++j) {
      const double w = shrink ? Mitchell(scale * (centre - j)) * scale : Mitchell(centre - j);
      if (w == 0) continue;
      int k = j < 0 ? -j : (j >= srcSize ? 2 * srcSize - 1 - j : j);
      k = std::clamp(k, 0, srcSize - 1);
      result[static_cast<size_t>(i)].push_back({k, w});
    }
  }
  return result;
}

// The filter's negative weights can push a sum below 0 or above 255 near sharp edges.
int ClampChannel(double v) {
  if (v > 255) return 255;
  if (v < 0) return 0;
  return RV_Round(v);
}

}  // namespace

// The size and pixel format of dest must be set beforehand; both are kept and only the pixels are
// replaced. If either picture is empty, dest stays as it is. Colours are computed without alpha.
void ResampleBitmap(const TBitmap& source, TBitmap& dest, double radius) {
  const QImage src = source.Image.convertToFormat(QImage::Format_RGB32);
  const int sw = src.width(), sh = src.height(), dw = dest.Image.width(), dh = dest.Image.height();
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  // The intermediate picture already has the new width but still the old height.
  QImage work(dw, sh, QImage::Format_RGB32);
  const auto columns = Contributions(sw, dw, radius);
  for (int row = 0; row < sh; ++row) {
    const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(row));
    auto* out = reinterpret_cast<QRgb*>(work.scanLine(row));
    for (int i = 0; i < dw; ++i) {
      double r = 0, g = 0, b = 0;
      for (const Contribution& c : columns[static_cast<size_t>(i)]) {
        QRgb p = in[c.index];
        r += qRed(p) * c.weight;
        g += qGreen(p) * c.weight;
        b += qBlue(p) * c.weight;
      }
      out[i] = qRgb(ClampChannel(r), ClampChannel(g), ClampChannel(b));
    }
  }
  QImage result(dw, dh, QImage::Format_RGB32);
  const auto rows = Contributions(sh, dh, radius);
  for (int i = 0; i < dh; ++i) {
    auto* out = reinterpret_cast<QRgb*>(result.scanLine(i));
    for (int col = 0; col < dw; ++col) {
      double r = 0, g = 0, b = 0;
      for (const Contribution& c : rows[static_cast<size_t>(i)]) {
        // The second pass mixes whole rows of the intermediate picture, so c.index is a row here,
        // where it was a column above.
        QRgb p = reinterpret_cast<const QRgb*>(work.constScanLine(c.index))[col];
        r += qRed(p) * c.weight;
        g += qGreen(p) * c.weight;
        b += qBlue(p) * c.weight;
      }
      out[col] = qRgb(ClampChannel(r), ClampChannel(g), ClampChannel(b));
    }
  }
  dest.Image = result.convertToFormat(dest.Image.format());
}

}  // namespace tavrino::rv
