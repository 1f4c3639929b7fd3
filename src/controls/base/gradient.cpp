#include "controls/base/gradient.h"

#include <QPainter>
#include <QWidget>
#include <cmath>
#include <cstdlib>

#include "platform/graphics/canvas.h"

namespace tavrino::rz {
namespace {

// One colour in 16.16 fixed point per channel, stepping toward a target in a given number of steps.
struct ColorStepper {
  int R, G, B;
  int DR = 0, DG = 0, DB = 0;

  ColorStepper(TColor from, TColor to, int steps)
      : R((from & 0xFF) << 16), G(((from >> 8) & 0xFF) << 16), B(((from >> 16) & 0xFF) << 16) {
    if (steps <= 0) return;
    DR = (((to & 0xFF) << 16) - R) / steps;
    DG = ((((to >> 8) & 0xFF) << 16) - G) / steps;
    DB = ((((to >> 16) & 0xFF) << 16) - B) / steps;
  }
  TColor Color() const { return (R >> 16) | ((G >> 16) << 8) | ((B >> 16) << 16); }
  void Step() {
    R += DR;
    G += DG;
    B += DB;
  }
};

// The colour each position is painted with: a run keeps the colour it started with for at least
// MinRun positions and then while the colour does not change.
struct BandRun {
  int MinRun;
  bool Started = false;
  TColor RunColor = 0;
  int Length = 0;

  explicit BandRun(int minRun) : MinRun(std::max(minRun, 1)) {}
  // True when Color starts a new run.
  bool Next(TColor color) {
    bool fresh = !Started || (Length >= MinRun && color != RunColor);
    if (fresh) {
      RunColor = color;
      Length = 0;
      Started = true;
    }
    ++Length;
    return fresh;
  }
};

int MinRun(uint8_t bandWidth, int divisor) { return bandWidth > 8 ? divisor / bandWidth + 1 : bandWidth; }

QRgb ToRgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

void FillImageRect(QImage& image, int left, int top, int right, int bottom, TColor color) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, image.width());
  bottom = std::min(bottom, image.height());
  const QRgb rgb = ToRgb(color);
  for (int y = top; y < bottom; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::fill(line + left, line + std::max(left, right), rgb);
  }
}

void PaintDiagonalBands(QImage& image, bool up, TColor start, TColor end, uint8_t bandWidth) {
  const int w = image.width(), h = image.height();
  if (start == end) {
    image.fill(ToRgb(start));
    return;
  }
  const int steps = static_cast<int>(std::sqrt(double(w) * w + double(h) * h)) + 1;
  const int half = steps / 2;
  // The painter starts at the bottom corner with the first colour and steps toward the second.
  ColorStepper color(up ? start : end, up ? end : start, steps);
  const int nearX = up ? 0 : w, farX = up ? w : 0, dir = up ? 1 : -1;
  const int dx = (w << 16) / half, dy = (h << 16) / half;
  // Border line k: a point on the near edge or the top edge, and one on the bottom or the far edge.
  auto line = [&](int k, QPoint& p1, QPoint& p2) {
    int j = k <= half ? k : k - half;
    int ox = static_cast<int>((int64_t(j) * dx) >> 16), oy = static_cast<int>((int64_t(j) * dy) >> 16);
    if (k <= half) {
      p1 = QPoint(nearX, h - oy);
      p2 = QPoint(nearX + dir * ox, h);
    } else {
      p1 = QPoint(nearX + dir * ox, 0);
      p2 = QPoint(farX, h - oy);
    }
  };
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  BandRun run(MinRun(bandWidth, 255));
  QPoint a1, a2;
  line(0, a1, a2);
  for (int k = 0; k < steps; ++k) {
    run.Next(color.Color());
    QPoint b1, b2;
    line(k + 1, b1, b2);
    if (a1 != b1 || a2 != b2) {
      const QPoint band[] = {a1, a2, b2, b1};
      painter.setBrush(QColor(ToRgb(run.RunColor)));
      painter.drawPolygon(band, 4, Qt::WindingFill);
    }
    a1 = b1;
    a2 = b2;
    color.Step();
  }
}

void PaintLinearBands(QImage& image, bool horizontal, TColor start, TColor end, uint8_t bandWidth) {
  const int s = horizontal ? image.height() : image.width();
  const int m = s / 2;
  auto paint = [&](int pos, TColor c) {
    if (horizontal)
      FillImageRect(image, 0, pos, image.width(), pos + 1, c);
    else
      FillImageRect(image, pos, 0, pos + 1, image.height(), c);
  };
  {
    // From the centre line (EndColor) out to position 0.
    ColorStepper color(end, start, m + 1);
    BandRun run(MinRun(bandWidth, 255));
    for (int pos = m; pos >= 0; --pos) {
      run.Next(color.Color());
      paint(pos, run.RunColor);
      color.Step();
    }
  }
  {
    // From the far edge (StartColor) back toward the centre; always at least the last position.
    ColorStepper color(start, end, s - m - 1);
    BandRun run(MinRun(bandWidth, 255));
    int pos = s - 1;
    do {
      run.Next(color.Color());
      paint(pos, run.RunColor);
      color.Step();
    } while (--pos > m);
  }
}

void PaintBoxBands(QImage& image, TGradientDirection direction, TColor start, TColor end, uint8_t bandWidth) {
  const int w = image.width(), h = image.height();
  image.fill(ToRgb(start));
  if (start == end || w <= 4 || h <= 4) return;
  const int qw = (w - 1) / 2 + 1, qh = (h - 1) / 2 + 1;
  int xInset = 0, yInset = 0;
  if (direction == gdHorizontalBox || direction == gdBigSquareBox) xInset = w / 4;
  if (direction == gdVerticalBox || direction == gdBigSquareBox) yInset = h / 4;
  const int x0 = (w - 1) / 2 - xInset, y0 = (h - 1) / 2 - yInset;
  const int steps = std::max(x0, y0) + 1;
  ColorStepper color(end, start, steps);
  const int dx = (x0 << 16) / steps, dy = (y0 << 16) / steps;
  int x = x0 << 16, y = y0 << 16;
  // A run is painted when the next colour begins; the last run stays in the start colour fill.
  BandRun run(MinRun(bandWidth, 256));
  bool first = true;
  int px = 0, py = 0;
  while (x >= 0 || y >= 0) {
    TColor previous = run.RunColor;
    bool started = run.Started;
    if (run.Next(color.Color()) && started) {
      const int cx = x >> 16, cy = y >> 16;
      if (first) {
        FillImageRect(image, cx, cy, qw, qh, previous);
        first = false;
      } else {
        FillImageRect(image, cx, cy, qw, py, previous);
        FillImageRect(image, cx, py, px, qh, previous);
      }
      px = cx;
      py = cy;
    }
    x -= dx;
    y -= dy;
    color.Step();
  }

  // Mirror the top-left quadrant into the other three.
  for (int row = qh; row < h; ++row)
    std::copy_n(reinterpret_cast<const QRgb*>(image.constScanLine(h - 1 - row)), w,
                reinterpret_cast<QRgb*>(image.scanLine(row)));
  for (int row = 0; row < h; ++row) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
    for (int col = qw; col < w; ++col) line[col] = line[w - 1 - col];
  }
}

}  // namespace

QImage GradientBitmap(int width, int height, TGradientDirection direction, TColor startColor, TColor endColor,
                      uint8_t bandWidth) {
  const int w = std::abs(width), h = std::abs(height);
  if (w == 0 || h == 0) return {};
  const TColor start = ColorToRGB(startColor), end = ColorToRGB(endColor);
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(ToRgb(start));
  switch (direction) {
    case gdDiagonalUp:
    case gdDiagonalDown: PaintDiagonalBands(image, direction == gdDiagonalUp, start, end, bandWidth); break;
    case gdHorizontalCenter:
    case gdVerticalCenter: PaintLinearBands(image, direction == gdHorizontalCenter, start, end, bandWidth); break;
    case gdHorizontalEnd:
    case gdVerticalEnd: {
      // The system's two-colour fill: an even blend from one edge to the other.
      const bool vertical = direction == gdHorizontalEnd;
      const int n = vertical ? h : w;
      for (int i = 0; i < n; ++i) {
        auto mix = [&](int shift) {
          int a = (start >> shift) & 0xFF, b = (end >> shift) & 0xFF;
          return n == 1 ? a : a + static_cast<int>(std::lround(double(b - a) * i / (n - 1)));
        };
        TColor c = mix(0) | (mix(8) << 8) | (mix(16) << 16);
        if (vertical)
          FillImageRect(image, 0, i, w, i + 1, c);
        else
          FillImageRect(image, i, 0, i + 1, h, c);
      }
      break;
    }
    default: PaintBoxBands(image, direction, start, end, bandWidth); break;
  }
  return image;
}

void PaintGradientBitmap(TCanvas& canvas, const TRect& rect, TGradientDirection direction, TColor startColor,
                         TColor endColor, uint8_t bandWidth) {
  QImage image = GradientBitmap(rect.Width(), rect.Height(), direction, startColor, endColor, bandWidth);
  if (image.isNull()) return;
  canvas.DrawImage(QRect(rect.Left, rect.Top, image.width(), image.height()), image);
}

void FillGradientRect(TCanvas& canvas, const TRect& rect, TGradientDirection direction, TColor startColor,
                      TColor endColor, uint8_t bandWidth) {
  if (direction == gdHorizontalEnd || direction == gdVerticalEnd) {
    // The system fill takes the rectangle as it is: nothing when it is empty or inverted.
    if (rect.IsEmpty()) return;
  }
  PaintGradientBitmap(canvas, rect, direction, startColor, endColor, bandWidth);
}

void StretchTransparentBitmap(TCanvas& canvas, const QImage& bitmap, const TRect& destRect, const TRect& sourceRect,
                              TColor transparentColor) {
  const int dw = destRect.Width(), dh = destRect.Height();
  const int sw = sourceRect.Width(), sh = sourceRect.Height();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || bitmap.isNull()) return;
  const QImage source = bitmap.convertToFormat(QImage::Format_RGB32);
  auto stretch = [](const QImage& from, QRect part, int toW, int toH) {
    QImage out(toW, toH, QImage::Format_RGB32);
    for (int y = 0; y < toH; ++y) {
      int sy = std::clamp(part.y() + y * part.height() / toH, 0, from.height() - 1);
      const auto* in = reinterpret_cast<const QRgb*>(from.constScanLine(sy));
      auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = 0; x < toW; ++x) line[x] = in[std::clamp(part.x() + x * part.width() / toW, 0, from.width() - 1)];
    }
    return out;
  };
  // The work bitmap has DestRect's size and goes to the origin as it is. (Stretching it a second time from
  // a SourceRect-sized corner would only agree with this when both rectangles have one size.)
  QImage shown = stretch(source, sourceRect.ToQRect(), dw, dh).convertToFormat(QImage::Format_ARGB32);
  const QRgb key = ToRgb(ColorToRGB(transparentColor)) | 0xFF000000u;
  for (int y = 0; y < shown.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
    for (int x = 0; x < shown.width(); ++x)
      if ((line[x] | 0xFF000000u) == key) line[x] = 0;
  }
  canvas.DrawImage(QRect(0, 0, dw, dh), shown);
}

void DrawParentImage(QWidget* control, TCanvas& canvas, bool invalidateParent) {
  QWidget* parent = control ? control->parentWidget() : nullptr;
  if (!parent) return;
  canvas.Prepare();
  QPainter& painter = canvas.Painter();
  painter.save();
  painter.setClipRect(QRect(-control->x(), -control->y(), parent->width(), parent->height()), Qt::IntersectClip);
  // The parent paints its own background only; its children, this control among them, stay out.
  parent->render(&painter, QPoint(-control->x(), -control->y()), QRegion(parent->rect()),
                 QWidget::DrawWindowBackground);
  painter.restore();
  // Qt composes a parent under its see-through children itself, so there is nothing to invalidate:
  // doing so from a paint would only start another paint.
  (void)invalidateParent;
}

}  // namespace tavrino::rz
