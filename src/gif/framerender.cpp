// Frame bounds, pixel access, rendering to a bitmap with its transparency mask, and drawing.
#include <QPainter>
#include <cstring>
#include <utility>

#include "gif/dither.h"
#include "gif/frame.h"
#include "gif/gifimage.h"

namespace tavrino::gif {

namespace {

// a × b / c rounded to the nearest integer.
int MulDiv(int a, int b, int c) {
  // A zero divisor yields -1 instead of a division fault.
  if (c == 0) return -1;
  const int64_t p = int64_t(a) * b;
  // Half the divisor is added before the truncating division: 2 × 100 / 3 becomes (200 + 1) / 3 =
  // 67. The 64-bit product keeps large factors from overflowing.
  const int64_t half = (c < 0 ? -c : c) / 2;
  return int(((p < 0) != (c < 0) ? p - half : p + half) / c);
}

// The leftmost pixel is the highest bit of its byte: x = 10 falls in byte 1 with the bit 0x80 >> 2
// = 0x20.
void SetMaskBit(QImage& mask, int x, int y) { mask.scanLine(y)[x >> 3] |= uint8_t(0x80 >> (x & 7)); }

QImage NewMask(int width, int height) {
  QImage mask(width, height, QImage::Format_Mono);
  mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  // A new QImage has undefined contents, and SetMaskBit can set bits but not clear them, so the
  // mask must start at zero.
  mask.fill(0);
  return mask;
}

// The bitmap as it looks with the mask's pixels left out.
QImage MaskedImage(const QImage& bitmap, const QImage& mask) {
  QImage result = bitmap.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < result.height() && y < mask.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    const uchar* bits = mask.constScanLine(y);
    for (int x = 0; x < result.width() && x < mask.width(); ++x)
      if (bits[x >> 3] & (0x80 >> (x & 7))) line[x] = 0;
  }
  return result;
}

}  // namespace

void TGIFSubImage::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // All four values are checked before any is stored, because the descriptor fields hold 16 bits
  // and the casts would cut off larger ones. A failed call leaves the frame unchanged.
  for (int v : {ALeft, ATop, AWidth, AHeight})
    if (v < 0 || v > 0xFFFF) RaiseGIFError(sBadDimension);
  // Compared before the descriptor is overwritten. A mere move keeps the pixels, the rendering and
  // the mask.
  const bool sizeChanged = AWidth != Width() || AHeight != Height();
  SetDescriptorBounds(ALeft, ATop, AWidth, AHeight);
  if (sizeChanged) {
    FreeBitmap();
    FreeMask();
    AllocateData();
  }
  if (!FGIFImage) return;
  bool warned = false;
  // The screen grows to reach the frame's far edge: left 90 and width 20 need 110. A screen width
  // still at 0 is being set for the first time, so it grows without a warning.
  if (FGIFImage->Width() < ALeft + AWidth) {
    if (FGIFImage->Width() > 0) {
      Warning(gsWarning, QString::fromLatin1(sBadWidth));
      warned = true;
    }
    FGIFImage->SetWidth(ALeft + AWidth);
  }
  if (FGIFImage->Height() < ATop + AHeight) {
    if (FGIFImage->Height() > 0) {
      Warning(gsWarning, QString::fromLatin1(sBadHeight));
      warned = true;
    }
    FGIFImage->SetHeight(ATop + AHeight);
  }
  if (warned) Warning(gsWarning, QString::fromLatin1(sScreenSizeExceeded));
}

uint8_t TGIFSubImage::GetPixel(int X, int Y) {
  if (X < 0 || X >= Width()) RaiseGIFError(sBadPixelCoordinates);
  return RowAddress(Y)[X];
}

uint8_t* TGIFSubImage::RowAddress(int Y) {
  if (Y < 0 || Y >= Height()) RaiseGIFError(sBadPixelCoordinates);
  // Pixels are made on first access, all zero. They can still be missing afterwards when the width
  // is 0, which the next line turns into an error.
  if (FData.empty()) AllocateData();
  if (FData.empty()) RaiseGIFError(sEmptyImage);
  return FData.data() + size_t(Y) * size_t(Width());
}

void TGIFSubImage::FreeBitmap() { FBitmap = QImage(); }

void TGIFSubImage::FreeMask() {
  FMask = QImage();
  // Makes the next rendering look for transparent pixels again.
  FNeedMask = true;
}

HPALETTE TGIFSubImage::Palette() {
  if (FLocalPalette) return FLocalPalette;
  if (FGIFImage && FGIFImage->UseDithering()) return FLocalPalette = CreateWebPalette();
  if (FColorMap->Count() == 0) {
    if (!FGIFImage) return nullptr;
    // The image's palette is returned without being kept in FLocalPalette, so a frame without its
    // own table asks for it afresh on each call.
    if (HPALETTE global = FGIFImage->Palette()) return global;
    return FGIFImage->GlobalColorMap().ExportPalette();
  }
  return FLocalPalette = FColorMap->ExportPalette();
}

void TGIFSubImage::SetPalette(HPALETTE Value) {
  // No palette given while a rendering exists means its colours changed: a rendering always has some.
  const bool same = Value == FLocalPalette && (Value || FBitmap.isNull());
  if (same) return;
  FLocalPalette = std::move(Value);
  if (!FBitmap.isNull()) {
    FreeBitmap();
    if (FGIFImage) {
      // Remembered until the next rendering ends, where Bitmap() turns it into a redraw request.
      FGIFImage->PaletteModified = true;
      FGIFImage->Changed(this);
    }
  }
}

const QImage& TGIFSubImage::Bitmap() {
  if (!FBitmap.isNull() || Empty()) return FBitmap;
  const QString stage = QString::fromLatin1(sProgressRendering);
  if (FGIFImage) FGIFImage->Progress(this, psStarting, 0, false, stage);
  // The end of the rendering asks for a redraw when a palette changed since the last one.
  auto ending = [&](int percent) {
    if (!FGIFImage) return;
    // The flag is cleared before the handlers run, so a palette change made inside one of them
    // sets it again and is not lost.
    const bool redraw = std::exchange(FGIFImage->PaletteModified, false);
    FGIFImage->Progress(this, psEnding, percent, redraw, stage);
    if (redraw) FGIFImage->Changed(this);
  };
  try {
    FBitmap = FGIFImage && FGIFImage->UseDithering() ? RenderDithered() : RenderPlain();
  } catch (const EAbort&) {
    // A cancelled rendering still reports its end, then gives a null bitmap rather than an
    // exception; callers have to test for null. Other exceptions are passed on.
    ending(0);
    FBitmap = QImage();
    return FBitmap;
  } catch (...) {
    ending(0);
    throw;
  }
  ending(100);
  return FBitmap;
}

void TGIFSubImage::SetBitmap(const QImage& Value) {
  // A null value drops just the rendering; the frame's pixels stay and can be rendered again.
  FreeBitmap();
  if (!Value.isNull()) Assign(Value);
}

void TGIFSubImage::SetHasBitmap(bool Value) {
  if (Value)
    Bitmap();
  else
    FreeBitmap();
}

bool TGIFSubImage::HasMask() {
  // The mask is a by-product of rendering, so a cached bitmap is dropped to force a new pass. That
  // pass clears FNeedMask, so a frame in which no transparent pixel was found is not rendered
  // again on each call.
  if (FNeedMask && FTransparent) {
    FreeBitmap();
    Bitmap();
  }
  return !FMask.isNull();
}

void TGIFSubImage::RenderProgress(int Row) {
  if (FGIFImage && Row % 32 == 0)
    FGIFImage->Progress(this, psRunning, MulDiv(Row, 100, Height()), false, QString::fromLatin1(sProgressRendering));
}

QImage TGIFSubImage::RenderPlain() {
  QImage bitmap;
  const HPALETTE palette = Palette();
  if (Empty()) {
    bitmap = QImage(Width(), Height(), QImage::Format_Indexed8);
    QList<QRgb> table;
    if (palette)
      for (const TPaletteEntry& e : palette->Entries) table << qRgb(e.peRed, e.peGreen, e.peBlue);
    bitmap.setColorTable(table);
    return bitmap;
  }
  const bool buildMask = FNeedMask && FTransparent;
  // A later rendering, such as one after a palette change, then keeps the mask already made, since
  // the mask depends on indexes and not on colours.
  FNeedMask = false;
  // No pixel byte can equal -1, so this value means that there is nothing to look for.
  int transparentIndex = -1;
  if (FMask.isNull() && buildMask && FGCE) transparentIndex = FGCE->TransparentColorIndex();
  QImage mask = buildMask ? NewMask(Width(), Height()) : QImage();
  bool found = false;
  {
    TDIBWriter writer(bitmap, pf8bit, Width(), Height(), palette);
    for (int y = 0; y < Height(); ++y) {
      RenderProgress(y);
      const uint8_t* src = RowAddress(y);
      // The indexes go over unchanged; the palette given to the writer supplies the colours.
      std::memcpy(writer.ScanLineAt(y), src, size_t(Width()));
      if (transparentIndex < 0) continue;
      for (int x = 0; x < Width(); ++x)
        if (src[x] == transparentIndex) {
          SetMaskBit(mask, x, y);
          found = true;
        }
    }
  }
  // Stored only when a bit was set, so a null FMask means no transparent pixel was found.
  if (found) FMask = mask;
  return bitmap;
}

QImage TGIFSubImage::RenderDithered() {
  QImage bitmap;
  const HPALETTE palette = Palette();
  if (Empty()) return RenderPlain();
  TNetscapeColorLookup lookup(palette.get());
  TFloydSteinbergDitherer ditherer(Width(), &lookup);
  const TGIFColorMap& map = ActiveColorMap();
  const bool buildMask = FNeedMask && FTransparent;
  FNeedMask = false;
  int transparentIndex = -1;
  uint8_t fillIndex = 0;
  if (FMask.isNull() && buildMask && FGCE) {
    transparentIndex = FGCE->TransparentColorIndex();
    const TGIFColor c = transparentIndex < map.Count() ? map[transparentIndex] : TGIFColor{};
    // Transparent pixels are skipped by the dithering and keep this index. It runs from 1 for
    // black to 180 + 30 + 5 + 1 = 216 for white; an index beyond the map counts as black.
    fillIndex = uint8_t(MulDiv(36, c.Red, 51) + MulDiv(6, c.Green, 51) + c.Blue / 51 + 1);
  }
  QImage mask = buildMask ? NewMask(Width(), Height()) : QImage();
  bool found = false;
  {
    TDIBWriter writer(bitmap, pf8bit, Width(), Height(), palette);
    uint8_t r, g, b;
    for (int y = 0; y < Height(); ++y) {
      RenderProgress(y);
      const uint8_t* src = RowAddress(y);
      uint8_t* dst = writer.ScanLineAt(y);
      if (buildMask) std::memset(dst, fillIndex, size_t(Width()));
      // The ditherer chooses the column, so the loop tests both ends of the row and works in
      // either direction.
      for (int x = ditherer.Column(); x >= 0 && x < Width(); x = ditherer.Column()) {
        const uint8_t index = src[x];
        if (index == transparentIndex) {
          SetMaskBit(mask, x, y);
          found = true;
          // A skipped pixel must still move the ditherer on, or Column() would return the same x
          // and the loop would not end.
          ditherer.NextColumn();
          continue;
        }
        // Indexes beyond the map (damaged files) show as black.
        const TGIFColor c = index < map.Count() ? map[index] : TGIFColor{};
        dst[x] = ditherer.Dither(c.Red, c.Green, c.Blue, r, g, b);
      }
      ditherer.NextLine();
    }
  }
  if (found) FMask = mask;
  return bitmap;
}

QRect TGIFSubImage::ScaleRect(const QRect& ARect) const {
  // Without a usable screen size the frame's own size stands in, at least 1, so that MulDiv never
  // divides by zero here.
  const int iw = FGIFImage && FGIFImage->Width() > 0 ? FGIFImage->Width() : std::max(Width(), 1);
  const int ih = FGIFImage && FGIFImage->Height() > 0 ? FGIFImage->Height() : std::max(Height(), 1);
  const int left = ARect.left() + MulDiv(Left(), ARect.width(), iw);
  const int top = ARect.top() + MulDiv(Top(), ARect.height(), ih);
  // Edges are scaled, not the width, so that neighbouring frames meet. On a 100-wide screen drawn
  // 50 wide, a frame at 33 with width 33 runs from 17 to 33, where a frame at 66 begins; a scaled
  // width of 17 would overlap it by one.
  const int right = ARect.left() + MulDiv(Left() + Width(), ARect.width(), iw);
  const int bottom = ARect.top() + MulDiv(Top() + Height(), ARect.height(), ih);
  return QRect(left, top, right - left, bottom - top);
}

void TGIFSubImage::Draw(QPainter& ACanvas, const QRect& ARect, bool DoTransparent, bool DoTile) {
  StretchDraw(ACanvas, DoTile ? ARect : ScaleRect(ARect), DoTransparent, DoTile);
}

void TGIFSubImage::StretchDraw(QPainter& ACanvas, const QRect& ARect, bool DoTransparent, bool DoTile) {
  const bool transparent = DoTransparent && FTransparent && HasMask();
  const QImage& bitmap = Bitmap();
  // Covers an empty frame as well as a cancelled rendering.
  if (bitmap.isNull()) return;
  const QImage source = transparent ? MaskedImage(bitmap, FMask) : bitmap;
  if (!DoTile) {
    ACanvas.drawImage(ARect, source);
    return;
  }
  // Cells repeat at the logical screen's pitch, each holding the frame unscaled.
  const int stepX = FGIFImage && FGIFImage->Width() > 0 ? FGIFImage->Width() : std::max(Width(), 1);
  const int stepY = FGIFImage && FGIFImage->Height() > 0 ? FGIFImage->Height() : std::max(Height(), 1);
  // These edges are exclusive; QRect::right() and bottom() would be one less.
  const int right = ARect.left() + ARect.width(), bottom = ARect.top() + ARect.height();
  // With a 100-wide screen, a frame at 10 and a 250-wide area starting at 0, cells start at 10,
  // 110 and 210. Nothing here clips the last one, so it may reach past ARect.
  for (int x = ARect.left() + Left(); x < right; x += stepX)
    for (int y = ARect.top() + Top(); y < bottom; y += stepY) ACanvas.drawImage(QRect(x, y, Width(), Height()), source);
}

}  // namespace tavrino::gif
