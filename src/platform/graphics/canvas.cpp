/*
 * Draws lines, shapes, images and unsmoothed text through a QPainter while keeping GDI's rules for
 * mapping modes, pens, brushes and text alignment. Callers set the public Font, Pen, Brush and
 * State freely. Most drawing methods call Prepare first, which puts the clip and the
 * logical-to-device transform on the painter, so a change of State takes effect at the next
 * primitive. Thin lines, dash patterns and focus dots are worked out as single device pixels and
 * drawn under the base transform alone. Text measuring and text drawing share one cache of fonts
 * and advances, which SyncFont rebuilds when Font differs from the cached copy.
 */
#include "platform/graphics/canvas.h"

#include <QPaintEngine>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tavrino {

namespace {

// Characters whose drawing needs the shaping engine (right-to-left and Indic scripts).
bool NeedsShaping(QStringView text) {
  for (QChar c : text) {
    char16_t u = c.unicode();
    if ((u >= 0x0590 && u <= 0x10FF) || (u >= 0x1780 && u <= 0x18AF)) return true;
  }
  return false;
}

// Characters of the CJK blocks and the forms and symbols around them (a surrogate half stands for the
// supplementary ideographs).
bool IsWideChar(char16_t u) { return u >= 0x2E80 && !(u >= 0xE000 && u <= 0xF8FF) && !(u >= 0xFFF0); }

// The second case is a quarter turn, where x and y swap: a rectangle still maps to an upright
// rectangle, so its edges can be rounded one by one.
bool IsAxisAligned(const QTransform& t) {
  return (t.m12() == 0 && t.m21() == 0) || (t.m11() == 0 && t.m22() == 0);
}

// Windows' cosmetic pen patterns, on and off runs in pixels.
std::span<const int> PenPattern(TPenStyle style) {
  // The runs alternate beginning with a drawn one, so even indexes are ink and odd ones gaps. The
  // arrays are static because the returned span only points at them.
  static const int kDash[] = {18, 6}, kDot[] = {3, 3}, kDashDot[] = {9, 6, 3, 6}, kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  switch (style) {
    case psDash: return kDash;
    case psDot: return kDot;
    case psDashDot: return kDashDot;
    case psDashDotDot: return kDashDotDot;
    // Solid, inside-frame and clear pens get an empty span, which PlotLine takes as an unbroken
    // line.
    default: return {};
  }
}

QPainter::CompositionMode ModeFor(TPenMode mode) {
  switch (mode) {
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

}  // namespace

// Rounds halves away from zero, with the product in 64 bits so that it cannot overflow before the
// division. MulDiv(8, 96, 72) is 768 / 72 = 10 remainder 48, and as 2 * 48 >= 72 the result is 11.
// A zero divisor gives -1.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long p = static_cast<long long>(a) * b;
  long long q = p / c, r = p % c;
  if (2 * std::llabs(r) >= std::llabs(static_cast<long long>(c))) q += ((p < 0) != (c < 0)) ? -1 : 1;
  return static_cast<int>(q);
}

// The minus turns GDI's negative character height into positive points: -11 at 96 dpi gives 8. A
// positive cell height therefore comes out as a negative size.
int TCanvasFont::Size() const { return -MulDiv(Height, 72, PixelsPerInch); }

void TCanvasFont::SetSize(int points) { Height = -MulDiv(points, PixelsPerInch, 72); }

// Width, Escapement, Weight and PixelsPerInch stay as they were, and the points are turned into a
// height with this font's own PixelsPerInch.
void TCanvasFont::Assign(const TFont& font) {
  Name = font.Name;
  Color = font.Color;
  Charset = font.Charset;
  Style = font.Style;
  SetSize(font.Size);
}

// The size is rounded to whole points, so going there and back can change the height: -10 at 96
// dpi is 7.5 points, becomes 8, and returns as -11. Width, Escapement and Weight are not carried
// over.
TFont TCanvasFont::ToFont() const {
  TFont f;
  f.Name = Name;
  f.Size = Size();
  f.Color = Color;
  f.Charset = Charset;
  f.Style = Style;
  return f;
}

QFont TCanvasFont::ToQFont() const {
  QFont f(Name);
  f.setStyleStrategy(QFont::NoAntialias);
  f.setHintingPreference(QFont::PreferFullHinting);
  f.setKerning(false);
  // An explicit Weight wins over fsBold; the clamp keeps it in the range QFont accepts.
  int weight = Weight > 0 ? Weight : ((Style & fsBold) ? FW_BOLD : FW_NORMAL);
  f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
  f.setItalic(Style & fsItalic);
  f.setUnderline(Style & fsUnderline);
  f.setStrikeOut(Style & fsStrikeOut);
  // Stays in force for a Height of 0.
  int pixels = 12;
  if (Height < 0) {
    pixels = -Height;
  } else if (Height > 0) {
    // A positive height is the cell height (ascent + descent), not the em.
    f.setPixelSize(Height);
    QFontMetrics fm(f);
    int cell = fm.ascent() + fm.descent();
    // Scales the em so that the cell comes out near Height: if an em of 16 gives a cell of 20, the
    // em becomes 16 * 16 / 20 = 12.8, rounded to 13.
    pixels = cell > 0 ? std::max(1, static_cast<int>(std::lround(double(Height) * Height / cell))) : Height;
  }
  f.setPixelSize(std::max(1, pixels));
  if (Width > 0) {
    // A logical font's width is the average character width it is to have: the face is stretched to it.
    const int natural = QFontMetrics(f).averageCharWidth();
    // The stretch is a percentage: a natural width of 6 and a wanted Width of 9 give 150. It is
    // measured after the final pixel size is set, as the natural width depends on it.
    if (natural > 0 && natural != Width)
      f.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * Width / natural)), 1, 4000));
  }
  return f;
}

TCanvas::TCanvas(QPaintDevice* device) : FDevice(device) {
  FOwnPainter = std::make_unique<QPainter>(device);
  FPainter = FOwnPainter.get();
  Init();
}

// FOwnPainter stays empty here, so the destructor leaves the borrowed painter active for its
// owner.
TCanvas::TCanvas(QPainter* painter) : FDevice(painter->device()), FPainter(painter) { Init(); }

TCanvas::TCanvas(OwnImageTag) : FOwnImage(std::make_unique<QImage>(1, 1, QImage::Format_RGB32)) {
  FOwnImage->fill(Qt::white);
  FDevice = FOwnImage.get();
  FOwnPainter = std::make_unique<QPainter>(FDevice);
  FPainter = FOwnPainter.get();
  Init();
}

// Uses new directly because the constructor is protected and out of make_unique's reach.
std::unique_ptr<TCanvas> TCanvas::CreateMeasuringCanvas() { return std::unique_ptr<TCanvas>(new TCanvas(OwnImageTag{})); }

TCanvas::~TCanvas() {
  // The painter must go before its image. FOwnImage is declared after FOwnPainter and would
  // otherwise be destroyed first, leaving the painter on a dead device.
  if (FOwnPainter) FOwnPainter->end();
  FOwnPainter.reset();
}

void TCanvas::Init() {
  // Without a device the canvas counts as an image and keeps 96 dpi.
  int type = FDevice ? FDevice->devType() : QInternal::Image;
  // Screens and bitmaps are 96 dpi here; printers and PDF writers keep their own resolution.
  FPrinter = type != QInternal::Image && type != QInternal::Widget && type != QInternal::Pixmap;
  if (FPrinter) {
    FDpiX = FDevice->logicalDpiX();
    FDpiY = FDevice->logicalDpiY();
  }
  // Must precede SetSize, which computes the height from PixelsPerInch.
  Font.PixelsPerInch = FDpiY;
  Font.SetSize(8);
  // Taken once, before the canvas sets a transform of its own; later transforms are multiplied
  // onto it, so a borrowed painter's offset is kept.
  FBaseTransform = FPainter->transform();
  FPainter->setRenderHint(QPainter::Antialiasing, false);
  FPainter->setRenderHint(QPainter::TextAntialiasing, false);
  FPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
}

// Keeps State only: Font, Pen, Brush and PenPos are not saved. The returned level counts from 1.
int TCanvas::SaveDC() {
  FSaved.push_back(State);
  return static_cast<int>(FSaved.size());
}

bool TCanvas::RestoreDC(int savedDC) {
  int n = static_cast<int>(FSaved.size());
  // Negative levels count back from the latest: with 3 saved, -1 gives 3 and -3 gives 1. Level 0
  // is refused.
  int level = savedDC < 0 ? n + 1 + savedDC : savedDC;
  if (level < 1 || level > n) return false;
  State = FSaved[static_cast<size_t>(level - 1)];
  // Drops the restored level and those saved after it, so a level can be restored once.
  FSaved.resize(static_cast<size_t>(level - 1));
  return true;
}

QTransform TCanvas::PageTransform() const {
  double sx = 1, sy = 1;
  switch (State.MapMode) {
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
      // A zero window extent would divide by zero, so that axis keeps a scale of 1.
      sx = State.WindowExt.width() ? double(State.ViewportExt.width()) / State.WindowExt.width() : 1;
      sy = State.WindowExt.height() ? double(State.ViewportExt.height()) / State.WindowExt.height() : 1;
      if (State.MapMode == MM_ISOTROPIC) {
        // Both axes take the smaller scale but keep their own signs, so a flipped axis stays
        // flipped: 2 and -0.5 become 0.5 and -0.5.
        double m = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
      }
      break;
    // The metric, English and twips modes divide the resolution by their units per inch, 254
    // tenths of a millimetre here; the negative y scale makes y grow upwards.
    case MM_LOMETRIC: sx = FDpiX / 254.0, sy = -FDpiY / 254.0; break;
    case MM_HIMETRIC: sx = FDpiX / 2540.0, sy = -FDpiY / 2540.0; break;
    case MM_LOENGLISH: sx = FDpiX / 100.0, sy = -FDpiY / 100.0; break;
    case MM_HIENGLISH: sx = FDpiX / 1000.0, sy = -FDpiY / 1000.0; break;
    case MM_TWIPS: sx = FDpiX / 1440.0, sy = -FDpiY / 1440.0; break;
    default: break;
  }
  // The offset puts the window origin on the viewport origin: with WindowOrg 10, ViewportOrg 5 and
  // scale 2 it is 5 - 20 = -15, and 10 * 2 - 15 = 5.
  return QTransform(sx, 0, 0, sy, State.ViewportOrg.x() - State.WindowOrg.x() * sx,
                    State.ViewportOrg.y() - State.WindowOrg.y() * sy);
}

QTransform TCanvas::Transform() const {
  QTransform page = PageTransform();
  if (!State.Advanced) return page;
  const TXForm& w = State.World;
  // Qt applies the left factor first, so a point passes the world transform before the page
  // mapping. Swapping them would scale the world offsets wrongly.
  return QTransform(w.eM11, w.eM12, w.eM21, w.eM22, w.eDx, w.eDy) * page;
}

QPoint TCanvas::LogicalToDevice(QPoint p) const {
  QPointF d = Transform().map(QPointF(p));
  return QPoint(static_cast<int>(std::lround(d.x())), static_cast<int>(std::lround(d.y())));
}

QRegion TCanvas::LogicalToDevice(const QRect& r) const {
  QTransform t = Transform();
  if (IsAxisAligned(t)) {
    QRectF d = t.mapRect(QRectF(r));
    // Rounds the edges rather than the size, so rectangles that share a logical edge share the
    // device edge too, without gap or overlap.
    int l = static_cast<int>(std::lround(d.left())), tp = static_cast<int>(std::lround(d.top()));
    int rt = static_cast<int>(std::lround(d.right())), b = static_cast<int>(std::lround(d.bottom()));
    return QRegion(RectLTRB(l, tp, rt, b));
  }
  // A turned or sheared rectangle becomes a polygon of its four mapped corners; callers that need
  // a rectangle take its bounding box.
  QPolygon poly;
  for (QPointF c : {QPointF(r.left(), r.top()), QPointF(RectRight(r), r.top()), QPointF(RectRight(r), RectBottom(r)),
                    QPointF(r.left(), RectBottom(r))})
    poly << t.map(c).toPoint();
  return QRegion(poly);
}

void TCanvas::Prepare() {
  // The clip region is in device pixels and setClipRegion reads it through the current transform,
  // so it has to be set under the base transform, before the logical one goes on.
  FPainter->setTransform(FBaseTransform);
  if (State.Clip)
    FPainter->setClipRegion(*State.Clip);
  else
    FPainter->setClipRegion(QRegion(), Qt::NoClip);  // setClipping(false) would spoil the next region clip
  FPainter->setTransform(Transform() * FBaseTransform);
  // Resets to plain painting. Pen.Mode is not applied here: the line code sets it around its own
  // drawing and puts this mode back.
  FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  FPainter->setBackgroundMode(Qt::TransparentMode);
}

TColor TCanvas::BackgroundColor() const {
  return (Brush.Style == bsSolid || Brush.Style == bsClear) ? Brush.Color : State.BkColor;
}

QBrush TCanvas::ToQBrush() const {
  QColor c = ToQColor(Brush.Color);
  switch (Brush.Style) {
    case bsSolid: return QBrush(c);
    case bsClear: return QBrush(Qt::NoBrush);
    case bsHorizontal: return QBrush(c, Qt::HorPattern);
    case bsVertical: return QBrush(c, Qt::VerPattern);
    case bsFDiagonal: return QBrush(c, Qt::FDiagPattern);
    case bsBDiagonal: return QBrush(c, Qt::BDiagPattern);
    case bsCross: return QBrush(c, Qt::CrossPattern);
    case bsDiagCross: return QBrush(c, Qt::DiagCrossPattern);
  }
  return QBrush(c);
}

// Walks the line pixel by pixel with Bresenham's integer steps, collecting ink and gap pixels to
// draw in two batches. The loop stops on reaching the end pixel without plotting it, so equal end
// points draw nothing. From (0,0) to (4,2) it plots (0,0), (1,1), (2,1) and (3,2).
void TCanvas::PlotLine(QPoint from, QPoint to) {
  std::span<const int> pattern = PenPattern(Pen.Style);
  int patternLength = 0;
  for (int v : pattern) patternLength += v;
  QVector<QPoint> on, off;
  int x = from.x(), y = from.y();
  const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
  const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
  int err = dx + dy;
  while (x != to.x() || y != to.y()) {
    bool drawn = true;
    if (patternLength > 0) {
      // Finds the run that holds this step: for runs of 3 and 3, step 4 leaves 1 in run 1, an odd
      // run, so the pixel is a gap.
      int step = FStyleStep % patternLength, k = 0;
      while (step >= pattern[static_cast<size_t>(k)]) step -= pattern[static_cast<size_t>(k++)];
      drawn = k % 2 == 0;
      ++FStyleStep;
    }
    (drawn ? on : off) << QPoint(x, y);
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  // The collected points are device pixels already, so the logical transform must be off while
  // they are drawn; it is put back at the end.
  FPainter->setTransform(FBaseTransform);
  FPainter->setCompositionMode(ModeFor(Pen.Mode));
  if (!on.isEmpty()) {
    FPainter->setPen(QPen(ToQColor(Pen.Color), 0));
    FPainter->drawPoints(on.constData(), static_cast<int>(on.size()));
  }
  // Gaps are painted only for a copying pen with a brush that is not clear; in the other pen modes
  // they leave the picture alone.
  if (!off.isEmpty() && BackgroundOpaque() && Pen.Mode == pmCopy) {
    FPainter->setPen(QPen(ToQColor(BackgroundColor()), 0));
    FPainter->drawPoints(off.constData(), static_cast<int>(off.size()));
  }
  FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  FPainter->setTransform(Transform() * FBaseTransform);
}

void TCanvas::LineTo(int x, int y) {
  QPoint target(x, y);
  if (Pen.Style != psClear) {
    Prepare();
    QTransform t = Transform();
    // The root of the determinant is the transform's mean scale, which still works when the axes
    // differ or are turned.
    double scale = std::sqrt(std::abs(t.determinant()));
    // Up to 1.5 device pixels the line is plotted with its style and without its end pixel. A
    // wider one goes to the painter, solid and with round caps whatever the dash style.
    if (Pen.Width * scale <= 1.5) {
      // The pattern starts afresh at each LineTo, and so at each corner of a Polyline too.
      FStyleStep = 0;
      PlotLine(LogicalToDevice(PenPos), LogicalToDevice(target));
    } else {
      QPen pen(ToQColor(Pen.Color), Pen.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
      FPainter->setCompositionMode(ModeFor(Pen.Mode));
      FPainter->setPen(pen);
      FPainter->drawLine(PenPos, target);
      FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
  }
  // The position moves even with a clear pen, which draws nothing.
  PenPos = target;
}

// With a thin pen, each segment leaves out its end and the next one plots it, so a joint is
// plotted once, which matters for the inverting pen modes. PenPos is put back, unlike after
// LineTo.
void TCanvas::Polyline(std::span<const QPoint> points) {
  if (points.size() < 2) return;
  QPoint saved = PenPos;
  PenPos = points[0];
  for (size_t i = 1; i < points.size(); ++i) LineTo(points[i].x(), points[i].y());
  PenPos = saved;
}

void TCanvas::Polygon(std::span<const QPoint> points) {
  if (points.size() < 2) return;
  Prepare();
  if (Brush.Style != bsClear) {
    FPainter->setPen(Qt::NoPen);
    FPainter->setBrush(ToQBrush());
    if (Brush.Style != bsSolid) {
      FPainter->setBackgroundMode(Qt::OpaqueMode);
      FPainter->setBackground(ToQColor(State.BkColor));
    }
    FPainter->drawPolygon(points.data(), static_cast<int>(points.size()), Qt::OddEvenFill);
    FPainter->setBrush(Qt::NoBrush);
  }
  // Repeating the first point closes the outline; its last segment leaves out only the pixel that
  // the first one has plotted.
  std::vector<QPoint> closed(points.begin(), points.end());
  closed.push_back(points[0]);
  Polyline(closed);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  QRect outer = RectLTRB(x1, y1, x2, y2);
  if (outer.isEmpty()) return;
  int w = Pen.Style == psClear ? 0 : std::max(1, Pen.Width);
  // The inside is filled short of the frame by the pen width. With a clear pen w is 0 and the fill
  // covers the whole rectangle.
  if (Brush.Style != bsClear) FillRect(outer.adjusted(w, w, -w, -w));
  if (w == 0) return;
  // The frame is four filled strips wholly inside the rectangle. The sides run between top and
  // bottom, so no corner is painted twice: for 0,0,10,10 and width 2 they span y 2 to 8.
  if (Pen.Style == psSolid || Pen.Style == psInsideFrame || w > 1) {
    TBrush saved = Brush;
    Brush = {Pen.Color, bsSolid};
    FillRect(RectLTRB(x1, y1, x2, y1 + w));
    FillRect(RectLTRB(x1, y2 - w, x2, y2));
    FillRect(RectLTRB(x1, y1 + w, x1 + w, y2 - w));
    FillRect(RectLTRB(x2 - w, y1 + w, x2, y2 - w));
    Brush = saved;
  } else {
    // Right and bottom are excluded, so the dashed frame runs along x2 - 1 and y2 - 1 and returns
    // to its start to close.
    const QPoint frame[] = {{x1, y1}, {x2 - 1, y1}, {x2 - 1, y2 - 1}, {x1, y2 - 1}, {x1, y1}};
    Polyline(frame);
  }
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  Prepare();
  FPainter->setBrush(ToQBrush());
  if (Pen.Style == psClear)
    FPainter->setPen(Qt::NoPen);
  else
    FPainter->setPen(QPen(ToQColor(Pen.Color), Pen.Width <= 1 ? 0 : Pen.Width));
  QRect r = RectLTRB(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  // Qt's outline reaches one pixel beyond the rectangle's size, so it is shrunk by one to keep
  // right and bottom excluded.
  FPainter->drawEllipse(r.adjusted(0, 0, -1, -1));
  FPainter->setBrush(Qt::NoBrush);
}

void TCanvas::FillRect(const QRect& r) {
  if (r.isEmpty() || Brush.Style == bsClear) return;
  Prepare();
  if (Brush.Style != bsSolid) {
    FPainter->setBackgroundMode(Qt::OpaqueMode);
    FPainter->setBackground(ToQColor(State.BkColor));
    // The painter maps the brush origin through its transform, hence the inverse: the hatch then
    // starts at the wanted device pixel.
    FPainter->setBrushOrigin(Transform().inverted().map(QPointF(State.BrushOrg)));  // GDI's origin is in device pixels
  }
  FPainter->fillRect(QRectF(r), ToQBrush());
}

// Takes no notice of Brush, so it paints, and SetPixel with it, even while the brush is clear.
void TCanvas::FillRect(const QRect& r, TColor color) {
  if (r.isEmpty()) return;
  Prepare();
  FPainter->fillRect(QRectF(r), ToQColor(color));
}

void TCanvas::DrawFocusRect(const QRect& r) {
  if (r.isEmpty()) return;
  Prepare();
  QRegion device = LogicalToDevice(r);
  QRect d = device.boundingRect();
  // Only the dots on the device are drawn: a rectangle millions of dots wide (an item of a list scrolled
  // far) would otherwise build a point for each. The dots keep their phase from the rectangle's corner.
  QRect visible = FBaseTransform.inverted().mapRect(QRect(0, 0, FPainter->device()->width(), FPainter->device()->height()));
  // One pixel of margin leaves room for the rounding down to an even offset.
  visible.adjust(-1, -1, 1, 1);
  // Rounds down to an even distance from start, below it as well: from 101 and start 0 it gives
  // 100, from -1 and start 4 it gives -2.
  const auto evenFrom = [](int from, int start) { return start + ((from - start) & ~1); };
  QVector<QPoint> dots;
  const int x0 = std::max(d.left(), evenFrom(visible.left(), d.left()));
  for (int x = x0, end = std::min(d.right(), visible.right()); x <= end; x += 2)
    dots << QPoint(x, d.top()) << QPoint(x, d.bottom());
  // The sides start two below the top and stop short of the bottom row, whose dots are already
  // listed. Under XOR a dot drawn twice would vanish.
  const int y0 = std::max(d.top() + 2, evenFrom(visible.top(), d.top()));
  for (int y = y0, end = std::min(d.bottom() - 1, visible.bottom()); y <= end; y += 2)
    dots << QPoint(d.left(), y) << QPoint(d.right(), y);
  FPainter->setTransform(FBaseTransform);
  // XOR with white inverts the dots, so drawing the same rectangle a second time removes it.
  FPainter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  FPainter->setPen(QPen(Qt::white, 0));
  FPainter->drawPoints(dots.constData(), static_cast<int>(dots.size()));
  FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::DrawImage(const QRect& dest, const QImage& image, bool smooth) {
  if (dest.isEmpty() || image.isNull()) return;
  Prepare();
  FPainter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  FPainter->drawImage(QRectF(dest), image);
  FPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
}

void TCanvas::CopyRect(const QRect& dest, TCanvas& source, const QRect& sourceRect) {
  // Only a canvas on a QImage can be a source, which the cast below relies on; for other devices
  // nothing is drawn.
  if (!source.Device() || source.Device()->devType() != QInternal::Image) return;
  const QImage* image = static_cast<const QImage*>(source.Device());
  QRect from = source.LogicalToDevice(sourceRect).boundingRect();
  // The copy has pixels of its own, so source and destination may be the same canvas.
  DrawImage(dest, image->copy(from));
}

void TCanvas::SyncFont() {
  // Font is a public field that callers change directly, so the whole value is compared at each
  // use. The colour is part of it, so a change of colour rebuilds the cache too.
  if (FCachedFont && *FCachedFont == Font) return;
  FCachedFont = Font;
  FQFont = Font.ToQFont();
  FQFontWide = FQFont;
  FQFontWide.setHintingPreference(QFont::PreferNoHinting);
  FMetrics.emplace(FQFont);
  FAdvances.clear();
}

const QFontMetrics& TCanvas::Metrics() {
  SyncFont();
  return *FMetrics;
}

const QFont& TCanvas::CurrentQFont() {
  SyncFont();
  return FQFont;
}

std::vector<int> TCanvas::CharAdvances(QStringView text) {
  SyncFont();
  std::vector<int> adv(static_cast<size_t>(text.size()), 0);
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar c = text[i];
    char32_t key = c.unicode();
    bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    // A surrogate pair is cached under its code point; its advance goes to the first half and the
    // second half stays 0.
    if (pair) key = QChar::surrogateToUcs4(c, text[i + 1]);
    auto it = FAdvances.find(key);
    int a;
    if (it != FAdvances.end()) {
      a = *it;
    } else {
      a = pair ? FMetrics->horizontalAdvance(text.mid(i, 2).toString()) : FMetrics->horizontalAdvance(c);
      FAdvances.insert(key, a);
    }
    // CharExtra is added outside the cache because State can change while the font stays the same.
    adv[static_cast<size_t>(i)] = a + State.CharExtra;
    if (pair) ++i;
  }
  return adv;
}

QSize TCanvas::TextExtent(const QString& text) {
  int w = 0;
  for (int a : CharAdvances(text)) w += a;
  // The height comes from the font alone, so an empty text has width 0 but full height.
  return QSize(w, Metrics().ascent() + Metrics().descent());
}

void TCanvas::GetTextMetrics(TTextMetric& tm) {
  tm = {};
  // Metrics also brings FQFont up to date, so it must come before the reads of FQFont below.
  const QFontMetrics& fm = Metrics();
  tm.tmAscent = fm.ascent();
  tm.tmDescent = fm.descent();
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  // The part of the cell beyond the em: a cell of 13 with an em of 11 gives 2.
  tm.tmInternalLeading = std::max(0, tm.tmHeight - FQFont.pixelSize());
  tm.tmExternalLeading = std::max(0, fm.leading());
  tm.tmAveCharWidth = fm.averageCharWidth();
  tm.tmMaxCharWidth = fm.maxWidth();
  tm.tmWeight = FQFont.weight();
  tm.tmItalic = FQFont.italic();
  tm.tmUnderlined = FQFont.underline();
  tm.tmStruckOut = FQFont.strikeOut();
  tm.tmCharSet = static_cast<uint8_t>(Font.Charset);
  // As in GDI, the "fixed pitch" bit set means a variable-pitch font.
  tm.tmPitchAndFamily = static_cast<uint8_t>((QFontInfo(FQFont).fixedPitch() ? 0 : 1) | 2 | 4);
  tm.tmDigitizedAspectX = FDpiX;
  tm.tmDigitizedAspectY = FDpiY;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFFFC;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
}

void TCanvas::TextOut(int x, int y, const QString& text) {
  ExtTextOut(x, y, 0, nullptr, text, nullptr);
  // With TA_UPDATECP set, ExtTextOut has already moved the pen position; otherwise it goes to x
  // plus the text width, whatever the alignment.
  if (!(State.TextAlign & TA_UPDATECP)) MoveTo(x + TextWidth(text), y);
}

void TCanvas::ExtTextOut(int x, int y, uint32_t options, const QRect* rect, QStringView text, const int* dx) {
  Prepare();
  std::vector<int> adv = CharAdvances(text);
  if (dx) {
    // dx needs one entry per UTF-16 code unit of the text.
    for (size_t i = 0; i < adv.size(); ++i) adv[i] = dx[i];
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
      if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
        // Joins a pair's two advances on its first half, the form CharAdvances gives: 6 and 6
        // become 12 and 0, with the total width unchanged.
        adv[static_cast<size_t>(i)] += adv[static_cast<size_t>(i + 1)];
        adv[static_cast<size_t>(++i)] = 0;
      }
  }
  int width = 0;
  for (int a : adv) width += a;
  const QFontMetrics& fm = Metrics();
  const int ascent = fm.ascent(), descent = fm.descent();

  const bool updateCP = State.TextAlign & TA_UPDATECP;
  // The given x and y are ignored in this mode; the text starts from the pen position.
  if (updateCP) {
    x = PenPos.x();
    y = PenPos.y();
  }
  int x0 = x;
  // TA_CENTER includes the bit of TA_RIGHT, so it serves as the mask of the horizontal choice;
  // TA_BASELINE does the same for the vertical one.
  switch (State.TextAlign & TA_CENTER) {
    case TA_RIGHT: x0 = x - width; break;
    case TA_CENTER: x0 = x - width / 2; break;
    default: break;
  }
  int baseline = y + ascent;
  switch (State.TextAlign & TA_BASELINE) {
    case TA_BASELINE: baseline = y; break;
    case TA_BOTTOM: baseline = y - descent; break;
    default: break;
  }

  // The opaque fill and the clip come before the rotation below, so the rectangle stays upright
  // while the text turns.
  if (rect && (options & ETO_OPAQUE)) FPainter->fillRect(QRectF(*rect), ToQColor(BackgroundColor()));
  if (rect && (options & ETO_CLIPPED)) FPainter->setClipRect(*rect, Qt::IntersectClip);
  if (Font.Escapement != 0) {
    FPainter->translate(x, y);
    // Escapement counts counter-clockwise and Qt's rotate clockwise, hence the minus. The
    // translations around it make the reference point the pivot: 900 turns the text a quarter
    // upwards.
    FPainter->rotate(-Font.Escapement / 10.0);
    FPainter->translate(-x, -y);
  }
  if (BackgroundOpaque() && width > 0)
    FPainter->fillRect(QRectF(x0, baseline - ascent, width, ascent + descent), ToQColor(BackgroundColor()));

  FPainter->setPen(ToQColor(Font.Color));
  const auto draw = [&](QPainter& painter) {
    // Shaped text is drawn in one piece with Qt placing its glyphs, so this way is taken only when
    // neither dx nor CharExtra asks for particular positions.
    if (NeedsShaping(text) && !dx && State.CharExtra == 0) {
      painter.setFont(std::any_of(text.begin(), text.end(), [](QChar c) { return IsWideChar(c.unicode()); })
                          ? FQFontWide
                          : FQFont);
      painter.drawText(QPointF(x0, baseline), text.toString());
      return;
    }
    // Null makes the first drawn cluster set the font, as the painter may be a fresh one; after
    // that it is set only on a change.
    const QFont* current = nullptr;
    int pos = x0;
    qsizetype i = 0;
    while (i < text.size()) {
      qsizetype start = i++;
      if (text[start].isHighSurrogate() && i < text.size() && text[i].isLowSurrogate()) ++i;
      while (i < text.size() && text[i].isMark()) ++i;  // keep a character and its marks together
      int clusterWidth = 0;
      for (qsizetype k = start; k < i; ++k) clusterWidth += adv[static_cast<size_t>(k)];
      QStringView cluster = text.mid(start, i - start);
      // A lone space has no ink and is skipped, unless an underline or strikeout has to run
      // through it.
      if (!(cluster.size() == 1 && cluster[0] == u' ') || FQFont.underline() || FQFont.strikeOut()) {
        const QFont* font = IsWideChar(text[start].unicode()) ? &FQFontWide : &FQFont;
        if (font != current) painter.setFont(*(current = font));
        painter.drawText(QPointF(pos, baseline), cluster.toString());
      }
      // Moves on by the measured advances, not by what was drawn, so the unhinted wide glyphs
      // still fill the width that TextExtent reports.
      pos += clusterWidth;
    }
  };
  if (OneColourText) {
    // A glyph may reach past its cell (italics, a fallback face taller than this one) by up to a cell.
    const int cell = ascent + descent;
    // One cell of margin on each side: a cell of 13 and a width of 40 give bounds of 66 by 39.
    const QRect logical(x0 - cell, baseline - ascent - cell, width + 2 * cell, 3 * cell);
    DrawOneColourText(*FPainter, ToQColor(Font.Color), FPainter->combinedTransform().mapRect(logical), draw);
  } else {
    draw(*FPainter);
  }
  if (updateCP) {
    switch (State.TextAlign & TA_CENTER) {
      // Right-aligned text moves the position to its left end, centred text leaves it, and
      // left-aligned text moves it to its right end.
      case TA_RIGHT: PenPos.setX(x - width); break;
      case TA_CENTER: break;
      default: PenPos.setX(x + width); break;
    }
  }
  FPainter->setClipRegion(QRegion(), Qt::NoClip);  // setClipping(false) would spoil the next region clip
}

void DrawOneColourText(QPainter& Target, const QColor& Colour, QRect Bounds,
                       const std::function<void(QPainter& Painter)>& Draw) {
  const QPaintDevice* device = Target.device();
  // Limits the image to the device, so text far outside costs nothing.
  Bounds &= QRect(0, 0, device->width(), device->height());
  if (Bounds.isEmpty()) return;
  QImage coverage(Bounds.size(), QImage::Format_ARGB32_Premultiplied);
  coverage.fill(Qt::transparent);
  {
    // The inner block ends this painter before the pixels are read and changed.
    QPainter painter(&coverage);
    painter.setRenderHints(Target.renderHints());
    // Shifts the target's device space so that the corner of Bounds falls on the image's pixel
    // 0,0.
    painter.setTransform(Target.combinedTransform() * QTransform::fromTranslate(-Bounds.x(), -Bounds.y()));
    painter.setFont(Target.font());
    // Built without the colour's alpha, so that alpha in the image measures coverage alone.
    painter.setPen(QColor(Colour.red(), Colour.green(), Colour.blue()));
    painter.setLayoutDirection(Target.layoutDirection());
    Draw(painter);
  }
  const QRgb ink = qRgb(Colour.red(), Colour.green(), Colour.blue());
  for (int y = 0; y < coverage.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(coverage.scanLine(y));
    // An alpha of 128 becomes opaque ink and 127 fully transparent. Both results are valid
    // premultiplied values.
    for (int x = 0; x < coverage.width(); ++x) row[x] = qAlpha(row[x]) >= 128 ? ink : 0;
  }
  Target.save();
  // With both transforms off, Bounds is taken as device pixels and the image lands unscaled;
  // restore brings them back.
  Target.setWorldMatrixEnabled(false);
  Target.setViewTransformEnabled(false);
  Target.setCompositionMode(QPainter::CompositionMode_SourceOver);
  Target.drawImage(Bounds.topLeft(), coverage);
  Target.restore();
}

}  // namespace tavrino
