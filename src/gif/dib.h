#pragma once
#include <QImage>
#include <cstdint>
#include <vector>

#include "gif/gifcolors.h"

namespace tavrino::gif {

// The graphics framework's error for a wrong operation on a valid bitmap.
class EInvalidGraphicOperation : public Exception {
 public:
  using Exception::Exception;
};

class EOutOfMemory : public Exception {
 public:
  using Exception::Exception;
};

// Line-by-line access to pixels. Lines are counted from the top.
class TDIB {
 public:
  TDIB(QImage& ABitmap, TPixelFormat APixelFormat) : FBitmap(&ABitmap), FPixelFormat(APixelFormat) {}
  virtual ~TDIB() = default;
  TDIB(const TDIB&) = delete;
  TDIB& operator=(const TDIB&) = delete;

  virtual uint8_t* ScanLineAt(int Row) = 0;

  QImage& Bitmap() const { return *FBitmap; }
  TPixelFormat PixelFormat() const { return FPixelFormat; }

 protected:
  QImage* FBitmap;
  TPixelFormat FPixelFormat;
};

// Converts the bitmap in place to the pixel format and gives its lines in DIB byte layout: pf1bit bit 7 is
// the leftmost pixel, pf4bit the high nibble, pf24bit blue-green-red, pf32bit blue-green-red-unused.
// The bitmap must outlive the reader and must not be changed while it is read.
class TDIBReader : public TDIB {
 public:
  TDIBReader(QImage& ABitmap, TPixelFormat APixelFormat);
  uint8_t* ScanLineAt(int Row) override;

  int Width() const { return FBitmap->width(); }
  int Height() const { return FBitmap->height(); }

 private:
  // QImage has no 4-bit layout: the packed lines are kept here.
  std::vector<uint8_t> FPacked;
  int FPackedLineBytes = 0;
};

// Builds an 8-bit (paletted) or 24-bit bottom-up DIB in its own memory; the caller writes lines top to bottom,
// and UpdateBitmap (or the destructor) loads it into the target bitmap as a BMP stream.
class TDIBWriter : public TDIB {
 public:
  TDIBWriter(QImage& ABitmap, TPixelFormat APixelFormat, int AWidth, int AHeight, HPALETTE APalette);
  ~TDIBWriter() override;

  uint8_t* ScanLineAt(int Row) override;
  void UpdateBitmap();

  // The BITMAPINFO block and the pixel memory, empty until the first line is asked for.
  const std::vector<uint8_t>& Info() const { return FDIBInfo; }
  const std::vector<uint8_t>& Bits() const { return FDIBBits; }
  int LineBytes() const;
  const HPALETTE& Palette() const { return FPalette; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

 private:
  void AllocateDIB();
  void FreeDIB();

  std::vector<uint8_t> FDIBInfo;
  std::vector<uint8_t> FDIBBits;
  bool FHasDIB = false;
  HPALETTE FPalette;
  int FHeight, FWidth;
};

}  // namespace tavrino::gif
