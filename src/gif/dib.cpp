/*
 * Gives line access to image pixels in DIB byte layout, for reading and for writing. The reader
 * converts the bitmap up front and hands out its own lines, except for 4-bit data, which it packs
 * into a separate buffer. The writer allocates a header and bottom-up pixel memory at the first
 * ScanLineAt call, and UpdateBitmap turns them into a top-down QImage. Callers number lines from
 * the top in both cases.
 */
#include "gif/dib.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tavrino::gif {

namespace {

constexpr const char* sScanLineRange = "Scan line index out of range";
constexpr int kInfoHeaderSize = 40;
constexpr int kColorTableSize = 256 * 4;

// Writes byte by byte, low byte first, so the header is little-endian on any host: 24 becomes 24,
// 0.
void PutWord(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void PutLong(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The QImage layout that holds each pixel format byte for byte as a DIB would.
QImage::Format NativeFormat(TPixelFormat format) {
  switch (format) {
    case pf1bit: return QImage::Format_Mono;
    case pf4bit:
    case pf8bit: return QImage::Format_Indexed8;
    case pf24bit: return QImage::Format_BGR888;
    case pf32bit: return QImage::Format_RGB32;
    default: return QImage::Format_Invalid;
  }
}

}  // namespace

TDIBReader::TDIBReader(QImage& ABitmap, TPixelFormat APixelFormat) : TDIB(ABitmap, APixelFormat) {
  const QImage::Format native = NativeFormat(APixelFormat);
  // The 4-bit case also goes through SetBitmapPixelFormat, since Indexed8 by itself does not limit
  // pixel values to 16 colours.
  if (native == QImage::Format_Invalid || APixelFormat == pf4bit)
    SetBitmapPixelFormat(ABitmap, APixelFormat);
  else if (!ABitmap.isNull() && ABitmap.format() != native)
    ABitmap = ABitmap.convertToFormat(native);
  if (APixelFormat == pf4bit && !ABitmap.isNull()) {
    // Two pixels share a byte, rounded up: a width of 5 takes 3 bytes, and the last low nibble
    // stays 0. Lines are not padded to 32 bits here.
    FPackedLineBytes = (ABitmap.width() + 1) / 2;
    FPacked.assign(size_t(FPackedLineBytes) * ABitmap.height(), 0);
    for (int y = 0; y < ABitmap.height(); ++y) {
      const uchar* src = ABitmap.constScanLine(y);
      uint8_t* dst = FPacked.data() + size_t(y) * FPackedLineBytes;
      for (int x = 0; x < ABitmap.width(); ++x)
        dst[x / 2] |= (x % 2 == 0) ? uint8_t((src[x] & 0x0F) << 4) : uint8_t(src[x] & 0x0F);
    }
  }
}

uint8_t* TDIBReader::ScanLineAt(int Row) {
  if (Row < 0 || Row >= FBitmap->height()) throw EInvalidGraphicOperation(QString::fromLatin1(sScanLineRange));
  // Points into the packed copy, so writes through it do not reach the bitmap.
  if (FPixelFormat == pf4bit) return FPacked.data() + size_t(Row) * FPackedLineBytes;
  return FBitmap->scanLine(Row);
}

TDIBWriter::TDIBWriter(QImage& ABitmap, TPixelFormat APixelFormat, int AWidth, int AHeight, HPALETTE APalette)
    : TDIB(ABitmap, APixelFormat), FPalette(std::move(APalette)), FHeight(AHeight), FWidth(AWidth) {
  if (APixelFormat != pf8bit && APixelFormat != pf24bit) RaiseGIFError(sInvalidPixelFormat);
  if (AWidth <= 0 || AHeight <= 0) RaiseGIFError(sBadDimension);
}

TDIBWriter::~TDIBWriter() {
  // Runs even after an explicit UpdateBitmap, so lines written since then still reach the target.
  try {
    UpdateBitmap();
  } catch (...) {
    // The target keeps its previous contents; a destructor has no one to report to.
  }
  FreeDIB();
}

// DIB lines are padded to 32 bits: five 24-bit pixels fill 15 bytes and occupy 16.
int TDIBWriter::LineBytes() const { return AlignedLineBytes(FWidth, FPixelFormat == pf8bit ? 8 : 24, 32); }

void TDIBWriter::FreeDIB() {
  FDIBInfo = {};
  FDIBBits = {};
  FHasDIB = false;
}

void TDIBWriter::AllocateDIB() {
  FreeDIB();
  try {
    const bool paletted = FPixelFormat == pf8bit;
    const int colorsImportant = paletted && FPalette ? std::min(FPalette->Count(), 256) : 0;
    // The zero fill matters: it leaves the compression field at 0, meaning uncompressed, and turns
    // colours beyond the palette black.
    FDIBInfo.assign(paletted ? kInfoHeaderSize + kColorTableSize : kInfoHeaderSize, 0);
    uint8_t* h = FDIBInfo.data();
    PutLong(h, kInfoHeaderSize);
    PutLong(h + 4, uint32_t(FWidth));
    PutLong(h + 8, uint32_t(FHeight));  // positive: bottom line first in memory
    PutWord(h + 12, 1);
    PutWord(h + 14, paletted ? 8 : 24);
    PutLong(h + 32, paletted ? 256 : 0);
    PutLong(h + 36, uint32_t(colorsImportant));
    for (int i = 0; i < colorsImportant; ++i) {
      const TPaletteEntry& e = FPalette->Entries[i];
      uint8_t* q = h + kInfoHeaderSize + 4 * i;
      q[0] = e.peBlue;
      q[1] = e.peGreen;
      q[2] = e.peRed;
      q[3] = 0;
    }
    FDIBBits.assign(size_t(LineBytes()) * size_t(FHeight), 0);
  } catch (const std::bad_alloc&) {
    // Header and pixels are released together, so a failed allocation never leaves half a DIB
    // behind.
    FreeDIB();
    throw EOutOfMemory(QString::fromLatin1(sOutOfMemDIB));
  } catch (...) {
    FreeDIB();
    throw;
  }
  // Set only after both buffers exist, because ScanLineAt and UpdateBitmap take it as proof that
  // they do.
  FHasDIB = true;
}

uint8_t* TDIBWriter::ScanLineAt(int Row) {
  if (!FHasDIB) AllocateDIB();
  if (!FHasDIB) RaiseGIFError(sNoDIB);
  if (Row < 0 || Row >= FHeight) throw EInvalidGraphicOperation(QString::fromLatin1(sScanLineRange));
  return FDIBBits.data() + size_t(FHeight - Row - 1) * LineBytes();
}

void TDIBWriter::UpdateBitmap() {
  // If no line was ever requested there is nothing to load, and the target bitmap stays untouched.
  if (!FHasDIB) return;
  // The result is what loading the DIB as a BMP file gives: an indexed bitmap with the 256-entry colour
  // table, or a true-colour one, top line first.
  const bool paletted = FPixelFormat == pf8bit;
  // Built apart from the target and moved in at the end, so a throw before that leaves the target
  // unchanged.
  QImage image(FWidth, FHeight, paletted ? QImage::Format_Indexed8 : QImage::Format_BGR888);
  if (image.isNull()) throw EOutOfMemory(QString::fromLatin1(sOutOfMemDIB));
  if (paletted) {
    QList<QRgb> table(256);
    const uint8_t* q = FDIBInfo.data() + kInfoHeaderSize;
    for (int i = 0; i < 256; ++i, q += 4) table[i] = qRgb(q[2], q[1], q[0]);
    image.setColorTable(table);
  }
  const int lineBytes = LineBytes();
  // Copies pixel bytes without the padding and line by line, since the rows are in reverse order
  // and QImage manages its own line stride.
  const int copyBytes = paletted ? FWidth : FWidth * 3;
  for (int y = 0; y < FHeight; ++y)
    std::memcpy(image.scanLine(y), FDIBBits.data() + size_t(FHeight - y - 1) * lineBytes, size_t(copyBytes));
  *FBitmap = std::move(image);
}

}  // namespace tavrino::gif
