/*
 * Turns pictures into one-bit-per-dot colour planes for an LED screen and back again. A stream is
 * a five-byte head (plane count, width, height, high byte first) followed by the red, green and
 * blue planes as far as the count goes. The encoders widen a rectangle to byte columns or crop the
 * picture, sample it at a dot pitch where asked, then write the head and the bits. Rows are either
 * padded to whole bytes or run on without a gap; the head does not record which, so the decoder
 * chooses by the number of bytes that follow it. Small helpers for colours, hex lists and
 * big-endian numbers complete the set.
 */
#include "ledscreen/render/bitplanes.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>

#include "ledscreen/render/dotrender.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/base/ledscreenerror.h"
#include "ledscreen/base/pixels.h"
#include "platform/system/dmservices.h"

namespace tavrino {
namespace {

constexpr int kMaxSide = 0xFFFF;  // the head keeps each side in two bytes

[[noreturn]] void BadData() { throw ELEDScreenError(LangText(QStringLiteral("提示框/位平面数据无效"))); }

// Floor and ceiling to byte columns, also for negative screen positions.
int FloorTo8(int v) { return v >= 0 ? v / 8 * 8 : -((-v + 7) / 8 * 8); }
// Mirrors the floor: CeilTo8(13) is -FloorTo8(-13) = 16, and CeilTo8(-3) is -FloorTo8(3) = 0.
int CeilTo8(int v) { return -FloorTo8(-v); }

[[noreturn]] void TooLarge() { throw ELEDScreenError(LangText(QStringLiteral("提示框/位平面尺寸过大"))); }

// Must run before the sides are written, because WriteBigEndian keeps just the low bytes: a width
// of 65536 would be stored as 0.
void CheckHead(int APlanes, int AWidth, int AHeight) {
  if (APlanes < 1 || APlanes > 3)
    throw ELEDScreenError(QStringLiteral("Invalid bit-plane count %1").arg(APlanes));
  if (AWidth > kMaxSide || AHeight > kMaxSide) TooLarge();
}

// A working picture of a size that cannot be made is refused rather than written through.
QImage WorkImage(int w, int h) {
  QImage img = BlackImage(w, h);
  // A null picture for an empty size is a normal result, so callers test for null before they draw
  // into it.
  if (img.isNull() && w > 0 && h > 0) TooLarge();
  return img;
}

// The check comes before the clear, so a refused size leaves the caller's stream as it was. After
// it, the stream's former content is gone.
void WriteHead(QByteArray& AStream, int APlanes, int AWidth, int AHeight) {
  CheckHead(APlanes, AWidth, AHeight);
  AStream.clear();
  WriteBigEndian(AStream, static_cast<uint32_t>(APlanes), 1);
  WriteBigEndian(AStream, static_cast<uint32_t>(AWidth), 2);
  WriteBigEndian(AStream, static_cast<uint32_t>(AHeight), 2);
}

// Rows padded to whole bytes; all planes are built in one walk over the pixels.
void AppendPaddedPlanes(QByteArray& AStream, const QImage& AImage, int APlanes) {
  const int w = AImage.width(), h = AImage.height(), rowBytes = (w + 7) / 8;
  const qsizetype planeSize = static_cast<qsizetype>(rowBytes) * h;
  const qsizetype base = AStream.size();
  AStream.resize(base + planeSize * APlanes);
  auto* out = reinterpret_cast<uchar*>(AStream.data()) + base;
  for (int y = 0; y < h; ++y) {
    const QRgb* s = Line(AImage, y);
    uchar* r = out + static_cast<qsizetype>(y) * rowBytes;
    // Each plane starts planeSize bytes after the one before, so the same row offset serves the
    // three pointers.
    uchar* g = APlanes >= 2 ? r + planeSize : nullptr;
    uchar* b = APlanes == 3 ? g + planeSize : nullptr;
    for (int bx = 0; bx < rowBytes; ++bx) {
      // The last byte of a row may cover fewer than eight pixels: at width 10 the second byte
      // takes n = 2, and its six low bits stay 0.
      const int x0 = bx * 8, n = std::min(8, w - x0);
      unsigned rb = 0, gb = 0, bb = 0;
      for (int k = 0; k < n; ++k) {
        const QRgb px = s[x0 + k];
        // The leftmost pixel goes to the highest bit. Any nonzero channel value lights the dot, so
        // thresholds must have been applied beforehand.
        const int shift = 7 - k;
        rb |= unsigned((px & 0xFF0000u) != 0) << shift;
        gb |= unsigned((px & 0x00FF00u) != 0) << shift;
        bb |= unsigned((px & 0x0000FFu) != 0) << shift;
      }
      r[bx] = static_cast<uchar>(rb);
      if (g) g[bx] = static_cast<uchar>(gb);
      if (b) b[bx] = static_cast<uchar>(bb);
    }
  }
}

// Rows following each other without padding; the stream grows once.
void AppendContinuousPlanes(QByteArray& AStream, const QImage& AImage, int APlanes) {
  static constexpr QRgb kMasks[3] = {0xFF0000u, 0x00FF00u, 0x0000FFu};
  const TDotView<const QRgb> in = ReadDots(AImage);
  const qsizetype base = AStream.size();
  // The bits are rounded up to bytes once for the whole picture: 2 planes of 10 x 3 dots are 60
  // bits, hence 8 bytes.
  AStream.resize(base + (qsizetype(APlanes) * in.Width * in.Height + 7) / 8);
  auto* out = reinterpret_cast<uchar*>(AStream.data()) + base;
  // The accumulator is not reset between rows or planes, so a byte may hold the end of one row and
  // the start of the next.
  unsigned acc = 0;
  int bits = 0;
  for (int k = 0; k < APlanes; ++k)
    for (int y = 0; y < in.Height; ++y) {
      const QRgb* s = in.Row(y);
      for (int x = 0; x < in.Width; ++x) {
        acc = (acc << 1) | unsigned((s[x] & kMasks[k]) != 0);
        if (++bits == 8) {
          *out++ = static_cast<uchar>(acc);
          acc = 0;
          bits = 0;
        }
      }
    }
  // Moves the leftover bits to the high end, where the decoder looks first. With 60 bits, 4 remain
  // and are shifted left by 4.
  if (bits) *out = static_cast<uchar>(acc << (8 - bits));
}

// Copies ASource onto ADest with its top-left at (dx, dy), clipped.
void Blit(QImage& ADest, const QImage& ASource, int dx, int dy) {
  // Clipping first keeps both row pointers inside their pictures. A negative dx skips that many
  // source columns, and without an overlap the loop does not run.
  const QRect area = ADest.rect().intersected(QRect(dx, dy, ASource.width(), ASource.height()));
  for (int y = area.top(); y <= area.bottom(); ++y)
    std::memcpy(Line(ADest, y) + area.left(), Line(ASource, y - dy) + (area.left() - dx),
                static_cast<size_t>(area.width()) * sizeof(QRgb));
}

}  // namespace

// The bitmap's own top-left stands for the rectangle's top-left. A rectangle at x = 3 and 10 wide
// becomes columns 0 to 16, with the bitmap drawn at 3 and the added columns black.
void EncodeBitPlanes(int APlanes, const QImage& ABitmap, const QRect& ARect, QByteArray& AStream) {
  const int left = FloorTo8(ARect.left()), right = CeilTo8(ARect.left() + ARect.width());
  const int width = right - left, height = std::max(ARect.height(), 0);
  WriteHead(AStream, APlanes, width, height);
  QImage work = WorkImage(width, height);
  if (!work.isNull() && !ABitmap.isNull()) Blit(work, AsRGB32(ABitmap), ARect.left() - left, 0);
  AppendPaddedPlanes(AStream, work, APlanes);
}

void EncodeBitmapPlanes(int APlanes, const QImage& ABitmap, QByteArray& AStream, bool ACrop) {
  QImage work = AsRGB32(ABitmap);
  // Cropping has to come before the head, which stores the cropped size. The width is stored
  // unrounded although the rows are padded.
  if (ACrop) CropToLitContent(work, clBlack);
  WriteHead(AStream, APlanes, work.width(), work.height());
  AppendPaddedPlanes(AStream, work, APlanes);
}

// Sets each kept channel to 0 or 255 and clears the channels that have no plane, matching the
// "nonzero is lit" test of the encoders.
void ReduceToPlanes(QImage& ABitmap, int APlanes) {
  if (ABitmap.isNull()) return;
  ABitmap = AsRGB32(ABitmap);
  const auto lit = [](int channel, bool present) { return present && channel != 0 ? 255 : 0; };
  for (int y = 0; y < ABitmap.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(ABitmap.scanLine(y));
    for (int x = 0; x < ABitmap.width(); ++x)
      row[x] = qRgb(lit(qRed(row[x]), true), lit(qGreen(row[x]), APlanes >= 2), lit(qBlue(row[x]), APlanes >= 3));
  }
}

// TColor holds red in the low byte, so the shifts 0, 8 and 16 are red, green and blue. With two
// planes 0x402010 becomes 0x00FFFF: red and green are lit, blue is dropped. A plane count outside
// 1 to 3 returns the colour unchanged.
TColor ReduceColorToPlanes(TColor AColor, int APlanes) {
  if (APlanes < 1 || APlanes > 3) return AColor;
  const auto lit = [&](int shift, int plane) { return APlanes >= plane && (AColor >> shift) & 0xFF ? 0xFFu << shift : 0u; };
  return TColor(lit(0, 1) | lit(8, 2) | lit(16, 3));
}

namespace {

// The dot grid of a rectangle widened to byte columns: its first pixel, relative to the rectangle's
// top-left, and the dots across and down.
struct TDotGrid {
  // Left is zero or negative, down to -7, since the grid starts at or before the rectangle. Dots
  // rounds down, so 16 pixels at pitch 3 give 5 dots and the last pixel is left out.
  int Left, Width, Height, Pitch;
  QPoint First() const { return QPoint(Left, 0); }
  QSize Dots() const { return QSize(Width / Pitch, Height / Pitch); }
};

// The pitch is raised to at least 1 because Dots divides by it.
TDotGrid DotGrid(const QRect& ARect, int APitch) {
  const int left = FloorTo8(ARect.left()), right = CeilTo8(ARect.left() + ARect.width());
  return {left - ARect.left(), right - left, std::max(ARect.height(), 0), std::max(APitch, 1)};
}

void WriteDotPlanes(int APlanes, const QImage& ADots, QByteArray& AStream) {
  WriteHead(AStream, APlanes, ADots.width(), ADots.height());
  AppendContinuousPlanes(AStream, ADots, APlanes);
}

}  // namespace

void EncodeDotBitmapPlanes(int APlanes, const QImage& ABitmap, const QRect& ARect, QByteArray& AStream, int APitch,
                           bool AKeepSize) {
  const TDotGrid grid = DotGrid(ARect, APitch);
  const int pitch = grid.Pitch, dotsX = grid.Dots().width(), dotsY = grid.Dots().height();
  // Refuses a bad plane count or size before the working pictures are allocated; the stream is not
  // touched until WriteDotPlanes.
  CheckHead(APlanes, AKeepSize ? grid.Width : dotsX, AKeepSize ? grid.Height : dotsY);
  QImage picture = WorkImage(grid.Width, grid.Height);
  if (!picture.isNull() && !ABitmap.isNull()) Blit(picture, AsRGB32(ABitmap), -grid.Left, 0);
  // With AKeepSize the sampled dots are packed into the top-left of a picture of the full pixel
  // size, and the rest stays black.
  QImage dots = AKeepSize ? WorkImage(grid.Width, grid.Height) : WorkImage(dotsX, dotsY);
  for (int y = 0; y < dotsY; ++y) {
    const QRgb* s = Line(picture, pitch * y);
    QRgb* d = Line(dots, y);
    // Each dot takes the top-left pixel of its pitch x pitch cell, without averaging.
    for (int x = 0; x < dotsX; ++x) d[x] = s[pitch * x];
  }
  WriteDotPlanes(APlanes, dots, AStream);
}

void EncodeFittedDotPlanes(int APlanes, const QImage& ASource, const TThreshold& AThreshold, const QRect& ARect,
                           QByteArray& AStream, int APitch) {
  const TDotGrid grid = DotGrid(ARect, APitch);
  CheckHead(APlanes, grid.Dots().width(), grid.Dots().height());
  const QImage dots = FitThresholdDots(ASource, ARect.size().expandedTo(QSize(0, 0)), grid.First(), grid.Pitch,
                                       grid.Dots(), AThreshold);
  // A null picture is accepted just where the grid has no dots; otherwise it would be written as a
  // head of zero size.
  if (dots.isNull() && !grid.Dots().isEmpty()) TooLarge();
  WriteDotPlanes(APlanes, dots, AStream);
}

// Failures throw before ABitmap is assigned, so the caller keeps its former picture. A plane count
// or height of 0 gives a null picture instead of an error.
void DecodeBitPlanes(const QByteArray& AStream, QImage& ABitmap, bool ACrop) {
  if (AStream.size() < kBitPlaneHeadSize) BadData();
  qsizetype pos = 0;
  int planes = static_cast<int>(ReadBigEndian(AStream, pos, 1));
  // A count byte of 0xFF is read as a single plane.
  if (planes == 0xFF) planes = 1;
  qint64 width = ReadBigEndian(AStream, pos, 2);
  const qint64 height = ReadBigEndian(AStream, pos, 2);
  if (planes == 0 || height == 0) {
    ABitmap = QImage();
    return;
  }
  if (planes > 3) BadData();
  const qint64 left = AStream.size() - pos;
  if (width == 0) {
    // A stored width of 0 means the width follows from the data: 24 bytes in 2 planes of height 4
    // give 192 / 2 / 4 = 24 dots. The zero checks above keep these divisions valid.
    width = left * 8 / planes / height;
    if (width > kMaxSide) BadData();
    if (width == 0) {
      ABitmap = QImage();
      return;
    }
  }
  const qint64 rowBytes = (width + 7) / 8;
  const qint64 continuousBytes = (planes * width * height + 7) / 8;
  const qint64 paddedBytes = planes * rowBytes * height;
  // For 2 planes of 10 x 3 dots, 12 bytes or more are read as padded rows and 8 to 11 as
  // continuous ones. The padded size is tested first, since data that long also meets the
  // continuous minimum.
  qint64 rowBits;
  if (width % 8 != 0 && left >= paddedBytes)
    rowBits = rowBytes * 8;  // rows padded to whole bytes
  else if (left >= continuousBytes)
    rowBits = width;
  else
    BadData();  // a cut stream is damaged data: refused, never drawn as another, partly black picture

  // Must start black, because the planes are merged into the pixels with OR.
  QImage result = BlackImage(static_cast<int>(width), static_cast<int>(height));
  static constexpr QRgb kChannels[3] = {0xFF0000u, 0x00FF00u, 0x0000FFu};
  const auto* data = reinterpret_cast<const uchar*>(AStream.constData()) + pos;
  for (int k = 0; k < planes; ++k)
    for (int y = 0; y < height; ++y) {
      QRgb* d = Line(result, y);
      // Absolute bit position of the row's first dot. With padded rows 16 bits long and height 3,
      // row 1 of plane 1 starts at bit (3 + 1) * 16 = 64, which is byte 8.
      qint64 bit = (k * height + y) * rowBits;
      for (int x = 0; x < width; ++x, ++bit)
        if (data[bit >> 3] & (0x80 >> (bit & 7))) d[x] |= kChannels[k];
    }
  if (ACrop) CropToLitContent(result, clBlack);
  ABitmap = result;
}

void HexListToStream(const QString& AText, QByteArray& AStream) {
  static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
  QByteArray bytes;
  for (const QString& item : AText.split(separators, Qt::SkipEmptyParts)) {
    bool ok = false;
    // Just the last two characters count, so "0x1F" and "1F" both give 0x1F.
    const uint value = item.right(2).toUInt(&ok, 16);
    if (!ok) BadData();
    bytes.append(static_cast<char>(value));
  }
  // Assigned at the end, so a bad item leaves AStream unchanged.
  AStream = bytes;
}

// Adds up digits from the right: "101" is 1 + 4 = 5, and empty text is 0. The unsigned sum wraps,
// so 32 ones come out as -1.
int BinStrToInt(const QString& AText) {
  uint32_t result = 0;
  uint32_t weight = 1;
  for (qsizetype i = AText.size() - 1; i >= 0; --i, weight <<= 1) {
    const int digit = AText[i].digitValue();
    if (digit < 0) BadData();
    result += static_cast<uint32_t>(digit) * weight;
  }
  return static_cast<int>(result);
}

void WriteBigEndian(QByteArray& AStream, uint32_t AValue, int ACount) {
  // Positions above the fourth byte are written as 0, because shifting a 32-bit value by 32 or
  // more is undefined.
  for (int i = ACount - 1; i >= 0; --i) AStream.append(static_cast<char>(i < 4 ? (AValue >> (8 * i)) & 0xFF : 0));
}

uint32_t ReadBigEndian(const QByteArray& AStream, qsizetype& APos, int ACount) {
  // The length is checked before the first byte is taken, so APos does not move on a failed read.
  if (ACount < 0 || APos < 0 || AStream.size() - APos < ACount) BadData();
  uint32_t value = 0;
  // The cast to uchar stops a byte of 0x80 or more from being sign-extended over the bytes already
  // read.
  for (int i = 0; i < ACount; ++i) value = (value << 8) | static_cast<uchar>(AStream[APos++]);
  return value;
}

// Bits are numbered 1 to 8 from the lowest, the reverse of the dot order in a plane; other numbers
// give false.
bool IsBitSet(uint8_t AByte, int ABit) { return ABit >= 1 && ABit <= 8 && (AByte >> (ABit - 1)) & 1; }

// Matches exactly: a mixed shade or black comes back as red, as does red itself.
TColor PureLEDColor(TColor AColor) {
  for (TColor c : {clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite})
    if (AColor == c) return c;
  return clRed;
}

}  // namespace tavrino
