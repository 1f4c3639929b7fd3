/*
 * Implements a 24-bit picture held in a QImage, with transitions towards a second picture, colour
 * changes, blurs, noise, mask effects and quarter turns. Pixels are reached through Row() as three
 * bytes in the order blue, green, red. The Morph methods change this picture in place, with Kf as
 * the progress towards BMP, and most first require equal sizes through SameSize. The masked
 * methods leave pixels alone where the mask is white. Rotations, the flip and Resize write into a
 * Dst that the caller has already allocated. Channel arithmetic mostly goes through RoundInt and
 * Clamp255, so results round alike and stay in 0 to 255.
 */
#include "skin/effects/effectbmp.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "skin/base/skinerror.h"

namespace tavrino::skin {
namespace {

// One generator serves all pictures. It starts from the library's default seed, so the noise is
// the same in every run until SeedNoise is called.
std::mt19937& NoiseGenerator() {
  static std::mt19937 generator;
  return generator;
}

// Nearest integer, halves to even, saturated to the int range; not-a-number gives 0.
int RoundInt(long double v) {
  // Not-a-number has to go first: it fails both range comparisons below and would reach the cast,
  // which is undefined for it.
  if (std::isnan(v)) return 0;
  // With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  v = std::nearbyint(v);
  if (v >= static_cast<long double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<long double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

uint8_t Clamp255(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// round(a * t + b * (1 - t)) on one channel.
uint8_t Blend(uint8_t a, uint8_t b, long double t) { return Clamp255(RoundInt(a * t + b * (1.0L - t))); }

// Here t is the weight of the picture's own pixel: 0 takes bmp's pixel, 1 keeps self. That is the
// reverse of Kf in Morph.
void BlendPixel(uint8_t* self, const uint8_t* bmp, long double t) {
  for (int c = 0; c < 3; ++c) self[c] = Blend(self[c], bmp[c], t);
}

double ClampUnit(double Kf) {
  if (!(Kf >= 0)) return 0;  // also not-a-number
  return Kf > 1 ? 1 : Kf;
}

bool SameSize(const TbsEffectBmp& A, const TbsEffectBmp& B) {
  return A.Width == B.Width && A.Height == B.Height && A.Width > 0 && A.Height > 0;
}

// The width the left transitions work on: at least 1, at most Width - 1.
int SlideWidth(int Width, double Kf) {
  // Width 100 gives 30 for Kf 0.3, 1 for Kf 0 and 99 for Kf 1. The upper limit is applied last, so
  // a picture one pixel wide gets 0.
  int b = RoundInt(static_cast<long double>(Width) * Kf);
  if (b <= 0) b = 1;
  if (b > Width - 1) b = Width - 1;
  return b;
}

bool IsWhite(const uint8_t* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }

// The neighbour rows and columns of the blurs: Amount away, or mirrored where that leaves the picture,
// kept inside 0 .. Count - 1.
int NearIndex(int i, int Amount, int Count) {
  // Near the start the index falls back to i itself: with Amount 3, row 5 uses row 2, but row 1
  // uses row 1. The 64-bit sum keeps a large Amount from overflowing.
  const long long v = static_cast<long long>(i) - Amount;
  return static_cast<int>(std::clamp<long long>(v >= 0 ? v : i, 0, Count - 1));
}
int FarIndex(int i, int Amount, int Count, int Limit) {
  // Past the end the index is counted from the other side: row 8 of 10 with Amount 3 would be 11
  // and becomes 10 - 8 = 2. Limit differs from Count where a mask is taller than the picture.
  const long long v = static_cast<long long>(i) + Amount;
  return static_cast<int>(std::clamp<long long>(v < Limit ? v : Count - i, 0, Limit - 1));
}

}  // namespace

TbsEffectBmp::TbsEffectBmp(int cx, int cy) { Allocate(cx, cy); }

TbsEffectBmp::TbsEffectBmp(const QImage& Source) {
  Allocate(Source.width(), Source.height());
  if (Width < 1 || Height < 1) return;
  // Converting first gives the source the same three bytes per pixel as this picture, so whole
  // rows can be copied.
  const QImage rgb = Source.convertToFormat(QImage::Format_BGR888);
  for (int y = 0; y < Height; ++y) std::memcpy(Row(y), rgb.constScanLine(y), static_cast<size_t>(Width) * 3);
}

// Makes a separate pixel buffer. Size includes the row padding, so a single copy covers the whole
// image.
TbsEffectBmp::TbsEffectBmp(const TbsEffectBmp& Other) {
  Allocate(Other.Width, Other.Height);
  if (Size > 0) std::memcpy(FImage.bits(), Other.FImage.constBits(), static_cast<size_t>(Size));
}

void TbsEffectBmp::Allocate(int cx, int cy) {
  // An empty size is no error: nothing is allocated and the fields keep their initial values.
  if (cx < 1 || cy < 1) return;
  FImage = QImage(cx, cy, QImage::Format_BGR888);
  // cx % 4 is the padding that brings a row of 3 * cx bytes to a multiple of 4: width 5 gives 15 +
  // 1 = 16, width 7 gives 21 + 3 = 24.
  const long long size = static_cast<long long>(cx * 3LL + cx % 4) * cy;
  // The whole-image copy relies on Qt using this same row length, so a mismatch is refused like a
  // failed allocation. The size fields are set after this check and so do not describe an image
  // that is not there.
  if (FImage.isNull() || FImage.bytesPerLine() != cx * 3 + cx % 4 || size > INT_MAX) {
    FImage = QImage();
    throw ESkinError(SkinErrorOutOfResources());
  }
  Width = cx;
  Height = cy;
  Size = static_cast<int>(size);
}

// TColor has red in its low byte, while the row starts with blue: bytes 0x10, 0x20, 0x30 give
// 0x102030. The coordinates are not checked and must lie inside the picture.
TColor TbsEffectBmp::Pixel(int x, int y) const {
  const uint8_t* p = Row(y) + 3 * x;
  return p[2] | (p[1] << 8) | (p[0] << 16);
}

// Takes the low three bytes as they are; a system colour is not resolved here, unlike in
// MaskFillColor. The coordinates must lie inside the picture.
void TbsEffectBmp::SetPixel(int x, int y, TColor c) {
  uint8_t* p = Row(y) + 3 * x;
  p[2] = c & 0xFF;
  p[1] = (c >> 8) & 0xFF;
  p[0] = (c >> 16) & 0xFF;
}

// Line needs room for Width * 3 bytes; a row outside the picture leaves it untouched.
void TbsEffectBmp::GetScanLine(int y, uint8_t* Line) const {
  if (y < 0 || y >= Height) return;
  std::memcpy(Line, Row(y), static_cast<size_t>(Width) * 3);
}

void TbsEffectBmp::Draw(QPainter& Canvas, int x, int y) const {
  if (!FImage.isNull()) Canvas.drawImage(x, y, FImage);
}

void TbsEffectBmp::Stretch(QPainter& Canvas, int x, int y, int cx, int cy) const {
  if (FImage.isNull()) return;
  Canvas.save();
  // Turned off so that scaling repeats or drops pixels instead of mixing them; save and restore
  // give the caller's setting back.
  Canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
  Canvas.drawImage(QRect(x, y, cx, cy), FImage);
  Canvas.restore();
}

// hx and hy are the target position; x, y, cx and cy name the part of this picture to draw,
// without scaling.
void TbsEffectBmp::DrawRect(QPainter& Canvas, int hx, int hy, int x, int y, int cx, int cy) const {
  if (!FImage.isNull()) Canvas.drawImage(QPoint(hx, hy), FImage, QRect(x, y, cx, cy));
}

// Kf 0 leaves this picture and Kf 1 gives BMP: channel values 100 and 200 with Kf 0.25 give 75 +
// 50 = 125.
void TbsEffectBmp::Morph(const TbsEffectBmp& BMP, double Kf) {
  if (!SameSize(*this, BMP)) return;
  const long double k = ClampUnit(Kf);
  for (int y = 0; y < Height; ++y) {
    uint8_t* s = Row(y);
    const uint8_t* d = BMP.Row(y);
    for (int i = 0; i < Width * 3; ++i) s[i] = Clamp255(RoundInt((1.0L - k) * s[i] + k * d[i]));
  }
}

// StartX, StartY is the point of BMP that falls on the rectangle's top left corner. Right and
// Bottom are excluded.
void TbsEffectBmp::MorphRect(const TbsEffectBmp& BMP, double Kf, const TRect& Rct, int StartX, int StartY) {
  const long double k = ClampUnit(Kf);
  for (long long y = std::max(Rct.Top, 0); y < std::min(Rct.Bottom, Height); ++y) {
    // Counted from the unclipped Top, so a rectangle that starts at -5 begins with BMP row StartY
    // + 5 at row 0 and the pictures stay aligned.
    const long long sy = StartY + y - Rct.Top;
    if (sy < 0 || sy >= BMP.Height) continue;
    for (long long x = std::max(Rct.Left, 0); x < std::min(Rct.Right, Width); ++x) {
      const long long sx = StartX + x - Rct.Left;
      if (sx < 0 || sx >= BMP.Width) continue;
      uint8_t* s = Row(int(y)) + 3 * x;
      const uint8_t* d = BMP.Row(int(sy)) + 3 * sx;
      for (int c = 0; c < 3; ++c) s[c] = Clamp255(RoundInt((1.0L - k) * s[c] + k * d[c]));
    }
  }
}

// Unlike MorphRect, this includes the Right column and the Bottom row: a rectangle 0, 0, 3, 3
// copies 4 by 4 pixels.
void TbsEffectBmp::CopyRect(const TbsEffectBmp& BMP, const TRect& Rct, int StartX, int StartY) {
  const int right = std::min(Rct.Right, Width - 1), bottom = std::min(Rct.Bottom, Height - 1);
  for (long long y = std::max(Rct.Top, 0); y <= bottom; ++y) {
    const long long sy = StartY + y - Rct.Top;
    if (sy < 0 || sy >= BMP.Height) continue;
    for (long long x = std::max(Rct.Left, 0); x <= right; ++x) {
      const long long sx = StartX + x - Rct.Left;
      if (sx >= 0 && sx < BMP.Width) std::memcpy(Row(int(y)) + 3 * x, BMP.Row(int(sy)) + 3 * sx, 3);
    }
  }
}

// A band of BMP opens from the middle and fades into the old picture on both sides. With Width 100
// and Kf 0.4, b is 40, the band runs from column 30 to 70 and the fade takes c = 30 columns. At Kf
// 0 the band is one column, with the fade already reaching outwards.
void TbsEffectBmp::MorphHGrad(const TbsEffectBmp& BMP, double Kf) {
  if (!SameSize(*this, BMP)) return;
  const int b = RoundInt(static_cast<long double>(Width) * Kf);
  const int c = (Width - b) / 2;
  // With no columns left to fade over, a step of 1 avoids the division by zero and returns to the
  // old picture right after the band's edge.
  const long double step = c == 0 ? 1.0L : 1.0L / c;
  const int lo = std::clamp(Width / 2 - b / 2, 0, Width - 1), hi = std::clamp(b / 2 + Width / 2, 0, Width - 1);
  for (int y = 0; y < Height; ++y) {
    uint8_t* s = Row(y);
    const uint8_t* d = BMP.Row(y);
    if (lo <= hi) std::memcpy(s + 3 * lo, d + 3 * lo, size_t(hi - lo + 1) * 3);
    // t starts at 0 on the band's edge, which is pure BMP, and grows outwards until the old pixels
    // are kept.
    long double t = 0;
    for (int x = lo; x >= 0; --x) {
      BlendPixel(s + 3 * x, d + 3 * x, t);
      t = std::min(t + step, 1.0L);
    }
    t = 0;
    for (int x = hi; x < Width; ++x) {
      BlendPixel(s + 3 * x, d + 3 * x, t);
      t = std::min(t + step, 1.0L);
    }
  }
}

// The vertical form of MorphHGrad. With Height 101 and Kf 0.4, b is 40, the band covers rows 30 to
// 70 and c is 30, so the old picture is reached at rows 0 and 100.
void TbsEffectBmp::MorphVGrad(const TbsEffectBmp& BMP, double Kf) {
  if (!SameSize(*this, BMP)) return;
  const int b = RoundInt(static_cast<long double>(Height) * Kf);
  const int c = (Height - 1 - b) / 2;
  // A step of 0 keeps t at 0, so the few rows outside a nearly full band come wholly from BMP,
  // where MorphHGrad goes back to the old picture.
  const long double step = c == 0 ? 0.0L : 1.0L / c;
  const int lo = std::clamp(Height / 2 - b / 2, 0, Height - 1), hi = std::clamp(b / 2 + Height / 2, 0, Height - 1);
  for (int y = lo; y <= hi; ++y) std::memcpy(Row(y), BMP.Row(y), size_t(Width) * 3);
  auto blendRow = [&](int y, long double t) {
    for (int x = 0; x < Width; ++x) BlendPixel(Row(y) + 3 * x, BMP.Row(y) + 3 * x, t);
  };
  long double t = 0;
  for (int y = lo; y >= 0; --y) {
    blendRow(y, t);
    t = std::min(t + step, 1.0L);
  }
  t = 0;
  for (int y = hi; y < Height; ++y) {
    blendRow(y, t);
    t = std::min(t + step, 1.0L);
  }
}

// The band opens along the longer side; a square picture uses the horizontal form. Both check the
// sizes themselves.
void TbsEffectBmp::MorphGrad(const TbsEffectBmp& BMP, double Kf) {
  if (Width < Height)
    MorphVGrad(BMP, Kf);
  else
    MorphHGrad(BMP, Kf);
}

// BMP comes in from the left edge and fades out at column b. With Width 100 and Kf 0.5, b is 50,
// so column 0 is BMP, column 25 is half of each and columns from 50 on keep the old picture.
void TbsEffectBmp::MorphLeftGrad(const TbsEffectBmp& BMP, double Kf) {
  if (!SameSize(*this, BMP)) return;
  const int b = SlideWidth(Width, Kf);
  const long double step = b <= 0 ? 1.0L : 1.0L / b;
  for (int y = 0; y < Height; ++y) {
    long double t = 0;
    for (int x = 0; x <= b; ++x) {
      BlendPixel(Row(y) + 3 * x, BMP.Row(y) + 3 * x, t);
      t = std::min(t + step, 1.0L);
    }
  }
}

void TbsEffectBmp::MorphRightGrad(const TbsEffectBmp& BMP, double Kf) {
  if (!SameSize(*this, BMP)) return;
  // The fade runs from the right edge down to column c: Width 100 with Kf 0.25 gives c = 75. The
  // clamp keeps c inside the row, so even Kf 0 changes the last column.
  const int c = std::clamp(Width - RoundInt(static_cast<long double>(Width) * Kf), 0, Width - 1);
  const long double step = Width - c <= 0 ? 1.0L : 1.0L / (Width - c);
  for (int y = 0; y < Height; ++y) {
    long double t = 0;
    for (int x = Width - 1; x >= c; --x) {
      BlendPixel(Row(y) + 3 * x, BMP.Row(y) + 3 * x, t);
      t = std::min(t + step, 1.0L);
    }
  }
}

// Moves the old row right by b + 1 columns and fills the gap with BMP's right end. With Width 10
// and Kf 0.3, b is 3: old columns 0 to 5 go to 4 to 9, and BMP's columns 6 to 9 go to 0 to 3.
void TbsEffectBmp::MorphPush(const TbsEffectBmp& BMP, double Kf) {
  if (!SameSize(*this, BMP)) return;
  const int b = std::clamp(RoundInt(static_cast<long double>(Width) * Kf), 0, Width - 1);
  std::vector<uint8_t> line(size_t(Width) * 3);
  for (int y = 0; y < Height; ++y) {
    std::memcpy(line.data(), Row(y), line.size());
    // Runs from right to left, so a pixel is read before the shift overwrites it.
    for (int x = Width - 1; x >= b; --x) std::memcpy(&line[3 * x], &line[3 * (x > b ? x - b - 1 : 0)], 3);
    int j = Width - b - 1;
    for (int x = 0; x <= b; ++x) {
      std::memcpy(&line[3 * x], BMP.Row(y) + 3 * j, 3);
      j = std::min(j + 1, Width - 1);
    }
    std::memcpy(Row(y), line.data(), line.size());
  }
}

// BMP slides in from the left over a picture that stays put, unlike in MorphPush. With Width 10
// and b = 3, BMP's columns 7 to 9 land on 0 to 2.
void TbsEffectBmp::MorphLeftSlide(const TbsEffectBmp& BMP, double Kf) {
  if (!SameSize(*this, BMP)) return;
  const int b = SlideWidth(Width, Kf);
  for (int y = 0; y < Height; ++y) {
    int j = Width - b - 1;
    for (int x = 0; x < b; ++x) {
      // Advanced before use, because j starts one column before the first one wanted.
      j = std::min(j + 1, Width - 1);
      std::memcpy(Row(y) + 3 * x, BMP.Row(y) + 3 * j, 3);
    }
  }
}

// The mirror case: BMP's left columns cover the right end, so with Width 10 and b = 3 its columns
// 0 to 2 land on 7 to 9.
void TbsEffectBmp::MorphRightSlide(const TbsEffectBmp& BMP, double Kf) {
  if (!SameSize(*this, BMP)) return;
  const int b = SlideWidth(Width, Kf);
  for (int y = 0; y < Height; ++y) {
    int j = Width - b - 1;
    for (int k = 0; k < b; ++k) {
      j = std::min(j + 1, Width - 1);
      std::memcpy(Row(y) + 3 * j, BMP.Row(y) + 3 * k, 3);
    }
  }
}

// Mixes towards white: 100 with Kf 0.2 becomes 80 + 51 = 131.
void TbsEffectBmp::ChangeBrightness(double Kf) {
  const long double k = ClampUnit(Kf);
  for (int y = 0; y < Height; ++y)
    for (int i = 0; i < Width * 3; ++i) Row(y)[i] = Clamp255(RoundInt((1.0L - k) * Row(y)[i] + k * 255));
}

// Mixes towards black: 100 with Kf 0.2 becomes 80.
void TbsEffectBmp::ChangeDarkness(double Kf) {
  const long double k = ClampUnit(Kf);
  for (int y = 0; y < Height; ++y)
    for (int i = 0; i < Width * 3; ++i) Row(y)[i] = Clamp255(RoundInt((1.0L - k) * Row(y)[i]));
}

void TbsEffectBmp::GrayScale() {
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      uint8_t* p = Row(y) + 3 * x;
      // The weights for red, green and blue add up to 1, so white stays white; pure green gives
      // 0.59 * 255 = 150.45, stored as 150.
      const uint8_t v = Clamp255(RoundInt(0.3L * p[2] + 0.59L * p[1] + 0.11L * p[0]));
      p[0] = p[1] = p[2] = v;
    }
}

void TbsEffectBmp::Invert() {
  for (int y = 0; y < Height; ++y)
    for (int i = 0; i < Width * 3; ++i) Row(y)[i] = 255 - Row(y)[i];
}

// Replaces a pixel by the average of its four diagonal neighbours at distance Amount. It works in
// place, so neighbours above and to the left may already be blurred; reading from a copy would
// change the look.
void TbsEffectBmp::SplitBlur(int Amount) {
  if (Amount == 0) return;
  for (int y = 0; y < Height; ++y) {
    const int up = NearIndex(y, Amount, Height), down = FarIndex(y, Amount, Height, Height);
    for (int x = 0; x < Width; ++x) {
      const int left = NearIndex(x, Amount, Width), right = FarIndex(x, Amount, Width, Width);
      uint8_t* p = Row(y) + 3 * x;
      for (int c = 0; c < 3; ++c)
        p[c] = uint8_t((Row(up)[3 * left + c] + Row(down)[3 * left + c] + Row(up)[3 * right + c] +
                        Row(down)[3 * right + c]) >> 2);
    }
  }
}

// Fills blocks of ASize by ASize pixels with the colour of their top left pixel; blocks at the
// right and bottom edges are cut to the picture.
void TbsEffectBmp::Mosaic(int ASize) {
  if (ASize <= 1) return;
  for (int by = 0; by < Height; by += ASize)
    for (int bx = 0; bx < Width; bx += ASize) {
      uint8_t color[3];
      // Copied out first, because the fill also writes the pixel that the colour comes from.
      std::memcpy(color, Row(by) + 3 * bx, 3);
      for (int y = by; y < std::min(by + ASize, Height); ++y)
        for (int x = bx; x < std::min(bx + ASize, Width); ++x) std::memcpy(Row(y) + 3 * x, color, 3);
    }
}

// The same seed followed by the same calls repeats the noise exactly; it affects all pictures, as
// they share the generator.
void TbsEffectBmp::SeedNoise(uint32_t Seed) { NoiseGenerator().seed(Seed); }

namespace {
int NoiseDraw(int Amount) {
  // The distribution needs a range whose end is not below its start, so a zero or negative Amount
  // must not reach it.
  if (Amount <= 0) return 0;
  return std::uniform_int_distribution<int>(0, Amount - 1)(NoiseGenerator());
}
}  // namespace

void TbsEffectBmp::AddMonoNoise(int Amount) {
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      // One draw shifts all three channels alike, so the noise is in lightness. Amount 20 gives
      // shifts from -10 to 9.
      const int n = NoiseDraw(Amount) - Amount / 2;
      uint8_t* p = Row(y) + 3 * x;
      for (int c = 0; c < 3; ++c) p[c] = Clamp255(p[c] + n);
    }
}

void TbsEffectBmp::AddColorNoise(int Amount) {
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      uint8_t* p = Row(y) + 3 * x;
      // A draw for each channel gives coloured specks. The order red, green, blue is part of the
      // result for a given seed.
      for (int c : {2, 1, 0}) p[c] = Clamp255(p[c] + NoiseDraw(Amount) - Amount / 2);
    }
}

void TbsEffectBmp::Wave(int XDIV, int YDIV, int RatioVal) {
  if (XDIV == 0 || YDIV == 0 || Width < 1 || Height < 1) return;
  // Pixels are fetched from shifted places that may already have been overwritten, so the source
  // has to be a copy.
  const TbsEffectBmp copy(*this);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      // Rows shift sideways by a sine of y and columns vertically by a sine of x, by up to
      // RatioVal pixels; a YDIV of 10 repeats about every 63 rows. Clamping repeats the border
      // pixels where the shift leaves the picture.
      const int sx = std::clamp(RoundInt(RatioVal * std::sin(double(y) / YDIV) + x), 0, Width - 1);
      const int sy = std::clamp(RoundInt(y + RatioVal * std::sin(double(x) / XDIV)), 0, Height - 1);
      std::memcpy(Row(y) + 3 * x, copy.Row(sy) + 3 * sx, 3);
    }
}

// SplitBlur limited to pixels whose mask is not white. The mask must be exactly as wide as the
// picture and at least as tall, or nothing happens.
void TbsEffectBmp::MaskBlur(const TbsEffectBmp& Msk, int Amount) {
  if (Amount == 0 || Width == 0 || Height == 0 || Msk.Width != Width || Msk.Height < Height) return;
  for (int y = 0; y < Height; ++y) {
    const int up = NearIndex(y, Amount, Height), down = FarIndex(y, Amount, Height, Height);
    for (int x = 0; x < Width; ++x) {
      if (IsWhite(Msk.Row(y) + 3 * x)) continue;
      const int left = NearIndex(x, Amount, Width), right = FarIndex(x, Amount, Width, Width);
      uint8_t* p = Row(y) + 3 * x;
      for (int c = 0; c < 3; ++c)
        p[c] = uint8_t((Row(up)[3 * left + c] + Row(down)[3 * left + c] + Row(up)[3 * right + c] +
                        Row(down)[3 * right + c]) >> 2);
    }
  }
}

void TbsEffectBmp::MaskAntialiasing(const TbsEffectBmp& Msk, int Amount) {
  if (Amount == 0 || Width == 0 || Height == 0 || Msk.Width != Width || Msk.Height < Height) return;
  for (int y = 0; y < Height; ++y) {
    const int up = NearIndex(y, Amount, Height), down = FarIndex(y, Amount, Height, Height);
    // The mask may be taller than the picture, so its lower row has its own limit: with Height 10,
    // a mask of 12 rows and Amount 3, row 8 looks at mask row 11 but at picture row 2.
    const int maskDown = FarIndex(y, Amount, Height, Msk.Height);
    for (int x = 0; x < Width; ++x) {
      if (IsWhite(Msk.Row(y) + 3 * x)) continue;
      const int left = NearIndex(x, Amount, Width), right = FarIndex(x, Amount, Width, Width);
      // A pixel is smoothed when its own mask is not white but one of the four diagonal mask
      // neighbours is, which limits the effect to the border of the masked shape.
      const bool edge = IsWhite(Msk.Row(up) + 3 * left) || IsWhite(Msk.Row(maskDown) + 3 * left) ||
                        IsWhite(Msk.Row(up) + 3 * right) || IsWhite(Msk.Row(maskDown) + 3 * right);
      if (!edge) continue;
      uint8_t* p = Row(y) + 3 * x;
      for (int c = 0; c < 3; ++c)
        p[c] = Clamp255((Row(up)[3 * left + c] + Row(down)[3 * left + c] + Row(up)[3 * right + c] +
                         Row(down)[3 * right + c]) >> 2);
    }
  }
}

void TbsEffectBmp::MaskFillColor(const TbsEffectBmp& Msk, TColor C, double kf) {
  if (Width == 0 || Height == 0 || Msk.Width != Width || Msk.Height < Height) return;
  // Resolves system colours before the bytes are split; the array then lists blue, green, red to
  // match the row order.
  const TColor rgb = ColorToRGB(C);
  const uint8_t channel[3] = {uint8_t((rgb >> 16) & 0xFF), uint8_t((rgb >> 8) & 0xFF), uint8_t(rgb & 0xFF)};
  // Not limited to 0 to 1 as in the Morph methods: a larger kf overshoots the colour, and Clamp255
  // bounds the outcome.
  const long double k = std::isnan(kf) ? 0.0L : kf;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      if (IsWhite(Msk.Row(y) + 3 * x)) continue;
      uint8_t* p = Row(y) + 3 * x;
      for (int c = 0; c < 3; ++c) p[c] = Clamp255(RoundInt((1.0L - k) * p[c] + k * channel[c]));
    }
}

// A quarter turn counterclockwise: the top right pixel lands at the top left. Dst should be Height
// wide and Width tall, as pixels beyond it are dropped, and must be another picture, since this
// one is still being read.
void TbsEffectBmp::Rotate90_1(TbsEffectBmp& Dst) const {
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const int dx = y, dy = Width - 1 - x;
      if (dx < Dst.Width && dy < Dst.Height) std::memcpy(Dst.Row(dy) + 3 * dx, Row(y) + 3 * x, 3);
    }
}

// A quarter turn clockwise: the top left pixel lands at the top right. The same demands on Dst
// apply.
void TbsEffectBmp::Rotate90_2(TbsEffectBmp& Dst) const {
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const int dx = Height - 1 - y, dy = x;
      if (dx < Dst.Width && dy < Dst.Height) std::memcpy(Dst.Row(dy) + 3 * dx, Row(y) + 3 * x, 3);
    }
}

void TbsEffectBmp::FlipVert(TbsEffectBmp& Dst) const {
  for (int y = 0; y < Height; ++y) {
    const int dy = Height - 1 - y;
    // The first source rows map to the bottom, so a Dst that is too short loses the top of the
    // source.
    if (dy >= Dst.Height) continue;
    std::memcpy(Dst.Row(dy), Row(y), size_t(std::min(Width, Dst.Width)) * 3);
  }
}

void TbsEffectBmp::Resize(TbsEffectBmp& Dst) const {
  if (Width < 1 || Height < 1 || Dst.Width < 1 || Dst.Height < 1) return;
  const double ky = double(Dst.Height - 1) / Height, kx = double(Dst.Width - 1) / Width;
  // Source pixels are painted as blocks, one pixel larger than the rounded scale so that no gaps
  // open. From width 10 to 30, kx is 2.9 and bw is 4: pixel 9 starts at 26 and covers 26 to 29.
  const int bw = RoundInt(kx) + 1, bh = RoundInt(ky) + 1;
  for (int y = 0; y < Height; ++y) {
    const int y0 = RoundInt(ky * y);
    for (int x = 0; x < Width; ++x) {
      const int x0 = RoundInt(kx * x);
      // Blocks overlap and later ones win; when shrinking, the last source pixel to land on a
      // target pixel stays.
      for (int dy = y0; dy < std::min(y0 + bh, Dst.Height); ++dy)
        for (int dx = x0; dx < std::min(x0 + bw, Dst.Width); ++dx)
          std::memcpy(Dst.Row(dy) + 3 * dx, Row(y) + 3 * x, 3);
    }
  }
}

}  // namespace tavrino::skin
