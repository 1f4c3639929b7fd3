// Drawing a TbsBitmap onto other bitmaps and onto painters. Pixel work runs on the row routines; a
// painter on a TbsBitmap or on a 32-bit picture is drawn into straight, any other through Qt.
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <cmath>

#include "skin/effects/skinbitmap.h"

namespace tavrino::skin {
namespace {

enum class TDrawMode { Copy, Key, Alpha };

TDrawMode ModeOf(const TbsBitmap& B) {
  return B.AlphaBlend ? TDrawMode::Alpha : B.Transparent ? TDrawMode::Key : TDrawMode::Copy;
}

using TRowRoutine = void (*)(const TbsColor*, TbsColor*, int);

TRowRoutine RowRoutine(TDrawMode Mode) {
  return Mode == TDrawMode::Alpha ? BlendLine : Mode == TDrawMode::Key ? TransparentLine : CopyLine;
}

TRect Intersect(const TRect& A, const TRect& B) {
  const TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
                std::min(A.Bottom, B.Bottom)};
  return IsNullRect(r) ? TRect() : r;
}

TRect Moved(TRect R, int Dx, int Dy) { return {R.Left + Dx, R.Top + Dy, R.Right + Dx, R.Bottom + Dy}; }

// The source column (or row) of each destination column of the clipped rectangle: the destination
// run [DstFrom, DstTo) maps onto [SrcFrom, SrcTo), the factor kept in single precision.
std::vector<int> SourceIndexes(int SrcFrom, int SrcTo, int DstFrom, int DstTo, int ClipFrom, int ClipTo, bool Round) {
  std::vector<int> at(size_t(ClipTo - ClipFrom));
  const int dst = DstTo - DstFrom;
  if (dst < 2) {
    std::fill(at.begin(), at.end(), (SrcFrom + SrcTo - 1) / 2);
    return at;
  }
  const float k = float(SrcTo - SrcFrom - 1) / float(dst - 1);
  for (size_t i = 0; i < at.size(); ++i) {
    const float v = float(int(i) + ClipFrom - DstFrom) * k + float(SrcFrom);
    at[i] = Round ? int(std::nearbyint(v)) : int(v);
  }
  return at;
}

// A destination of pixel rows: a TbsBitmap or a painter's 32-bit picture.
struct TPixels {
  TbsColor* Bits;
  int Width, Height;
};

// The bitmap-to-bitmap draw; Round picks the pixel-buffer variant (rounded source positions, no reuse
// of the row above).
void DrawPixels(const TbsBitmap& Src, const TPixels& Dst, const TRect& DstRect, const TRect& SrcRect, bool Round) {
  if (IsNullRect(SrcRect) || Src.Empty() || !Dst.Bits) return;
  const TRect C = Intersect(DstRect, {0, 0, Dst.Width, Dst.Height});
  if (IsNullRect(C)) return;
  // A source rectangle reaching outside the source draws nothing at all.
  if (SrcRect.Left < 0 || SrcRect.Top < 0 || SrcRect.Right > Src.Width() || SrcRect.Bottom > Src.Height()) return;
  const TDrawMode mode = ModeOf(Src);
  const TRowRoutine routine = RowRoutine(mode);
  const TbsColor* s = Src.Bits();
  const int sw = Src.Width(), cw = RectWidth(C);
  auto dstRow = [&](int y) { return Dst.Bits + qint64(y) * Dst.Width + C.Left; };
  if (RectWidth(SrcRect) == RectWidth(DstRect) && RectHeight(SrcRect) == RectHeight(DstRect)) {
    const int sx = SrcRect.Left + C.Left - DstRect.Left, sy = SrcRect.Top + C.Top - DstRect.Top;
    for (int k = 0; k < RectHeight(C); ++k) routine(s + qint64(sy + k) * sw + sx, dstRow(C.Top + k), cw);
    return;
  }
  const std::vector<int> cols =
      SourceIndexes(SrcRect.Left, SrcRect.Right, DstRect.Left, DstRect.Right, C.Left, C.Right, Round);
  const std::vector<int> rows =
      SourceIndexes(SrcRect.Top, SrcRect.Bottom, DstRect.Top, DstRect.Bottom, C.Top, C.Bottom, Round);
  TArrayOfseColor line(static_cast<size_t>(cw));
  int lastRow = -1;
  for (size_t j = 0; j < rows.size(); ++j) {
    TbsColor* d = dstRow(C.Top + int(j));
    const TbsColor* from = s + qint64(rows[j]) * sw;
    if (mode == TDrawMode::Copy) {
      if (!Round && j > 0 && rows[j] == lastRow)
        CopyLine(d - Dst.Width, d, cw);  // the row above took the same source row
      else
        for (int i = 0; i < cw; ++i) d[i] = from[cols[size_t(i)]];
    } else {
      if (rows[j] != lastRow)
        for (int i = 0; i < cw; ++i) line[size_t(i)] = from[cols[size_t(i)]];
      routine(line.data(), d, cw);
    }
    lastRow = rows[j];
  }
}

TPixels PixelsOf(TbsBitmap& B) { return {B.Bits(), B.Width(), B.Height()}; }

// The translation a painter adds to what it draws, when it adds nothing else.
bool PlainOffset(const QPainter& DC, int& Dx, int& Dy) {
  const QTransform t = DC.deviceTransform();
  if (t.type() > QTransform::TxTranslate) return false;
  Dx = int(t.dx());
  Dy = int(t.dy());
  return true;
}

// The picture a painter draws on, when it is one whose pixels can be written directly.
QImage* PixelBuffer(QPainter& DC) {
  QPaintDevice* device = DC.device();
  if (!device || device->devType() != QInternal::Image) return nullptr;
  QImage* image = static_cast<QImage*>(device);
  const bool thirtyTwo = image->format() == QImage::Format_ARGB32 || image->format() == QImage::Format_RGB32;
  return thirtyTwo && !image->isNull() ? image : nullptr;
}

// Qt stands in for the platform's transparent blit; like it, it needs a deep enough screen.
bool TransparentBlitSupported() {
  static const bool supported = [] {
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    return !screen || screen->depth() > 23;
  }();
  return supported;
}

// Whether what the painter draws on keeps an alpha byte per pixel. Anywhere else only the colours of
// a copied pixel count: Qt would first scale them by the pixel's alpha.
bool KeepsAlpha(const QPainter& DC) {
  const QPaintDevice* device = DC.device();
  if (!device) return false;
  if (device->devType() == QInternal::Image) return static_cast<const QImage*>(device)->hasAlphaChannel();
  if (device->devType() == QInternal::Pixmap) return static_cast<const QPixmap*>(device)->hasAlphaChannel();
  return false;
}

void MakeOpaque(QImage& Image) {
  for (int y = 0; y < Image.height(); ++y)
    SetAlphaLine(reinterpret_cast<TbsColor*>(Image.scanLine(y)), Image.width(), 255);
}

// Copies SrcRect of Src onto DstRect nearest-neighbour, as the platform's stretching block copy.
void StretchCopy(QPainter& DC, const QImage& Source, const TRect& DstRect, const TRect& SrcRect, bool KeyColour) {
  QImage part = Source.copy(SrcRect.ToQRect());
  if (!KeyColour && !KeepsAlpha(DC)) MakeOpaque(part);
  DC.save();
  DC.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (KeyColour) {
    // Key-coloured pixels become see-through, the others opaque.
    for (int y = 0; y < part.height(); ++y) {
      auto* row = reinterpret_cast<TbsColor*>(part.scanLine(y));
      for (int x = 0; x < part.width(); ++x)
        row[x] = (row[x] & 0x00FFFFFF) == bsTransparentColor ? 0 : row[x] | 0xFF000000;
    }
  } else {
    DC.setCompositionMode(QPainter::CompositionMode_Source);
  }
  DC.drawImage(DstRect.ToQRect(), part);
  DC.restore();
}

// The destination under DstRect read into a bitmap, drawn on there and written back. A painter whose
// pixels cannot be read (a window) gets the source drawn over it by Qt instead.
void ReadModifyWrite(const TbsBitmap& Src, QPainter& DC, const TRect& DstRect, const TRect& SrcRect) {
  if (IsNullRect(DstRect)) return;
  TbsBitmap under;
  under.SetSize(RectWidth(DstRect), RectHeight(DstRect));
  QImage* image = PixelBuffer(DC);
  int dx = 0, dy = 0;
  const bool readable = image && PlainOffset(DC, dx, dy);
  const TRect local{0, 0, under.Width(), under.Height()};
  if (readable) {
    const QImage was = image->copy(Moved(DstRect, dx, dy).ToQRect()).convertToFormat(QImage::Format_ARGB32);
    CopyLine(reinterpret_cast<const TbsColor*>(was.constBits()), under.Bits(), under.Width() * under.Height());
    Src.Draw(under, local, SrcRect);
  } else {
    TbsBitmap copy;
    copy.Assign(Src);
    copy.AlphaBlend = copy.Transparent = false;
    copy.Draw(under, local, SrcRect);
    if (Src.Transparent && !Src.AlphaBlend)
      for (TbsColor* p = under.Bits(); p != under.Bits() + qint64(under.Width()) * under.Height(); ++p)
        *p = (*p & 0x00FFFFFF) == bsTransparentColor ? 0 : *p | 0xFF000000;
  }
  // A picture without alpha takes the blended colours as they are.
  if (readable && !image->hasAlphaChannel()) SetAlphaLine(under.Bits(), under.Width() * under.Height(), 255);
  DC.save();
  DC.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (readable) DC.setCompositionMode(QPainter::CompositionMode_Source);
  DC.drawImage(DstRect.ToQRect(), under.Handle());
  DC.restore();
}

// Visits the tiles of DstRect: column by column, each tile DstRect's part of a SrcRect-sized cell,
// whose source is SrcRect cut to the tile's size. An empty tile ends its column.
template <typename F>
void TileWalk(const TRect& DstRect, const TRect& SrcRect, F DrawTile) {
  const int w = RectWidth(SrcRect), h = RectHeight(SrcRect);
  if (w == 0 || h == 0) return;
  const int dw = RectWidth(DstRect), dh = RectHeight(DstRect);
  const int columns = dw / w + (dw % w != 0 ? 1 : 0), rows = dh / h + (dh % h != 0 ? 1 : 0);
  for (int c = 0; c <= columns; ++c)
    for (int r = 0; r <= rows; ++r) {
      const int x = DstRect.Left + c * w, y = DstRect.Top + r * h;
      const TRect tile = Intersect({x, y, x + w, y + h}, DstRect);
      if (IsNullRect(tile)) break;
      TRect source = SrcRect;
      if (RectWidth(tile) < w || RectHeight(tile) < h)
        source = {SrcRect.Left, SrcRect.Top, SrcRect.Left + RectWidth(tile), SrcRect.Top + RectHeight(tile)};
      DrawTile(tile, source);
    }
}

}  // namespace

void DrawIntoPixelBuffer(const TbsBitmap& Source, QImage& Buffer, const TRect& DstRect, const TRect& SrcRect) {
  const bool rgb32 = Buffer.format() == QImage::Format_RGB32;
  if (Buffer.isNull() || (!rgb32 && Buffer.format() != QImage::Format_ARGB32)) return;
  const TPixels pixels{reinterpret_cast<TbsColor*>(Buffer.bits()), Buffer.width(), Buffer.height()};
  DrawPixels(Source, pixels, DstRect, SrcRect, true);
  // Pictures without alpha keep every pixel opaque.
  const TRect C = Intersect(DstRect, {0, 0, pixels.Width, pixels.Height});
  if (rgb32 && !IsNullRect(C)) SetAlphaRect(pixels.Bits, pixels.Width, 255, C.Left, C.Top, C.Right - 1, C.Bottom - 1);
}

void TbsBitmap::Draw(TbsBitmap& Bitmap, const TRect& DstRect, const TRect& SrcRect) const {
  DrawPixels(*this, PixelsOf(Bitmap), DstRect, SrcRect, false);
}

void TbsBitmap::Draw(TbsBitmap& Bitmap, int X, int Y) const { Draw(Bitmap, {X, Y, X + FWidth, Y + FHeight}); }

void TbsBitmap::Draw(TbsBitmap& Bitmap, int X, int Y, const TRect& SrcRect) const {
  Draw(Bitmap, {X, Y, X + RectWidth(SrcRect), Y + RectHeight(SrcRect)}, SrcRect);
}

void TbsBitmap::Draw(TbsBitmap& Bitmap, const TRect& DstRect) const { Draw(Bitmap, DstRect, {0, 0, FWidth, FHeight}); }

void TbsBitmap::Draw(QPainter& DC, const TRect& DstRect, const TRect& SrcRect) const {
  int dx = 0, dy = 0;
  if (TbsBitmap* target = FindByDC(DC.device()); target && PlainOffset(DC, dx, dy)) {
    Draw(*target, Moved(DstRect, dx, dy), SrcRect);
    return;
  }
  if (Empty()) return;
  switch (ModeOf(*this)) {
    case TDrawMode::Alpha:
      ReadModifyWrite(*this, DC, DstRect, SrcRect);
      break;
    case TDrawMode::Key:
      if (TransparentBlitSupported())
        StretchCopy(DC, FImage, DstRect, SrcRect, true);
      else
        ReadModifyWrite(*this, DC, DstRect, SrcRect);
      break;
    case TDrawMode::Copy:
      StretchCopy(DC, FImage, DstRect, SrcRect, false);
      break;
  }
}

void TbsBitmap::Draw(QPainter& DC, int X, int Y) const { Draw(DC, {X, Y, X + FWidth, Y + FHeight}); }

void TbsBitmap::Draw(QPainter& DC, int X, int Y, const TRect& SrcRect) const {
  Draw(DC, {X, Y, X + RectWidth(SrcRect), Y + RectHeight(SrcRect)}, SrcRect);
}

void TbsBitmap::Draw(QPainter& DC, const TRect& DstRect) const { Draw(DC, DstRect, {0, 0, FWidth, FHeight}); }

void TbsBitmap::Tile(QPainter& DC, const TRect& DstRect, const TRect& SrcRect) const {
  int dx = 0, dy = 0;
  const bool plain = PlainOffset(DC, dx, dy);
  TbsBitmap* target = plain ? FindByDC(DC.device()) : nullptr;
  QImage* buffer = plain && !target ? PixelBuffer(DC) : nullptr;
  TileWalk(DstRect, SrcRect, [&](const TRect& tile, const TRect& source) {
    if (target)
      Draw(*target, Moved(tile, dx, dy), source);
    else if (buffer)
      DrawIntoPixelBuffer(*this, *buffer, Moved(tile, dx, dy), source);
    else
      Draw(DC, tile, source);
  });
}

void TbsBitmap::Tile(TbsBitmap& Bitmap, const TRect& DstRect, const TRect& SrcRect) const {
  TileWalk(DstRect, SrcRect, [&](const TRect& tile, const TRect& source) { Draw(Bitmap, tile, source); });
}

void TbsBitmap::TileClip(QPainter& DC, const TRect& DstRect, const TRect& DstClip, const TRect& SrcRect) const {
  TileWalk(DstRect, SrcRect, [&](const TRect& tile, const TRect& source) {
    if (IsNullRect(DstClip) || !IsNullRect(Intersect(tile, DstClip))) Draw(DC, tile, source);
  });
}

void TbsBitmap::TileClip(TbsBitmap& Bitmap, const TRect& DstRect, const TRect& DstClip, const TRect& SrcRect) const {
  TileWalk(DstRect, SrcRect, [&](const TRect& tile, const TRect& source) {
    if (IsNullRect(DstClip) || !IsNullRect(Intersect(tile, DstClip))) Draw(Bitmap, tile, source);
  });
}

void TbsBitmap::MergeDraw(const TbsBitmap& Bitmap, int X, int Y, const TRect& SrcRect) {
  if (Empty() || Bitmap.Empty()) return;
  const TRect r{std::max(SrcRect.Left, 0), std::max(SrcRect.Top, 0), std::min(SrcRect.Right, Bitmap.Width()),
                std::min(SrcRect.Bottom, Bitmap.Height())};
  TbsColor* d = Bits();
  for (int a = r.Left; a < r.Right; ++a)
    for (int b = r.Top; b < r.Bottom; ++b) {
      const int x = X + a - SrcRect.Left, y = Y + b - SrcRect.Top;
      if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) continue;
      TbsColor& D = d[qint64(y) * FWidth + x];
      const TbsColor S = Bitmap.Pixel(a, b);
      const uint8_t alpha = uint8_t(D >> 24);
      if (alpha == 0)
        D = S;
      else if (alpha != 255)
        D = BlendPixel(D, S);
    }
}

}  // namespace tavrino::skin
