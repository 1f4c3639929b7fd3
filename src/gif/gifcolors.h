#pragma once
#include <QImage>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gif/giferrors.h"
#include "platform/base/colors.h"

class QIODevice;

namespace tavrino::gif {

// A logical palette as the display layer kept them: up to 256 entries of red, green, blue and flags.
inline constexpr uint8_t PC_NOCOLLAPSE = 4;

struct TPaletteEntry {
  uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
  bool operator==(const TPaletteEntry&) const = default;
};

class TPalette {
 public:
  TPalette() = default;
  explicit TPalette(std::vector<TPaletteEntry> entries) : Entries(std::move(entries)) {}
  int Count() const { return static_cast<int>(Entries.size()); }
  // The entry closest to the colour (0x00BBGGRR) by squared distance; the lowest index wins ties, -1 when empty.
  int NearestIndex(TColor color) const;

  std::vector<TPaletteEntry> Entries;
};

// Palette handles: the creator owns the palette; a null handle is "no palette".
using HPALETTE = std::shared_ptr<TPalette>;

HPALETTE CreateWebPalette();
HPALETTE CreateGrayScalePalette();
HPALETTE CreateMonochromePalette();
HPALETTE CreateWindowsGrayPalette();
// There is no screen device here: the halftone palette is a fixed 256-entry table (the 20 static colours
// around the 216-colour cube and a grey ramp).
HPALETTE CreateScreenHalftonePalette();
// The stock 20-colour system palette; shared, never modified.
HPALETTE DefaultPalette();

// Maps a true colour to a palette index and tells which colour that index really has.
class TColorLookup {
 public:
  explicit TColorLookup(const TPalette* /*Palette*/) {}
  virtual ~TColorLookup() = default;
  TColorLookup(const TColorLookup&) = delete;
  TColorLookup& operator=(const TColorLookup&) = delete;

  virtual uint8_t Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) = 0;
  int Colors() const { return FColors; }

 protected:
  int FColors = 0;
};

// Caches the answer per 5-5-5 cell, so a colour reuses whatever was found first for its cell.
class TFastColorLookup final : public TColorLookup {
 public:
  explicit TFastColorLookup(const TPalette* Palette);
  uint8_t Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override {
    const int key = ((Blue & 0xF8) << 7) | ((Green >> 3) << 5) | (Red >> 3);
    // The colour comes with the index, so that the caller need not wait for a second load.
    uint32_t answer;
    if (Known(key)) {
      answer = FInverseLookup[size_t(key)];
    } else {
      if (FColors == 0) return 0;  // no colour to give
      answer = Learn(key, Red, Green, Blue);
    }
    R = uint8_t(answer >> 8);
    G = uint8_t(answer >> 16);
    B = uint8_t(answer >> 24);
    return uint8_t(answer);
  }

 private:
  // The entry with the smallest sum of channel differences, the lowest index among equals.
  int NearestEntry(uint8_t Red, uint8_t Green, uint8_t Blue) const;
  bool Known(int key) const { return FKnown[size_t(key) >> 6] >> (key & 63) & 1; }
  // Finds and keeps the answer for the cell of key.
  uint32_t Learn(int key, uint8_t Red, uint8_t Green, uint8_t Blue);
  void Keep(int key, int index);

  std::vector<TPaletteEntry> FPaletteEntries;
  // The entries ordered by red, each as red, green, blue and index: a search walks out from the red
  // asked for and stops where red alone is farther than the best entry found.
  std::vector<std::array<int, 4>> FByRed;
  // Per 5-5-5 cell: whether it has an answer yet, and the answer as index, red, green and blue bytes.
  // A cell is read only once known, so the answers are never cleared: a lookup for a few colours touches a
  // few of them, not all 32768.
  std::vector<uint64_t> FKnown;
  std::unique_ptr<uint32_t[]> FInverseLookup = std::make_unique_for_overwrite<uint32_t[]>(32768);
};

// Searches the whole palette for every colour (nearest by squared distance). It works on its own copy of the
// entries, so the palette may go away while the lookup lives.
class TSlowColorLookup : public TColorLookup {
 public:
  explicit TSlowColorLookup(const TPalette* Palette);
  uint8_t Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;

 private:
  TPalette FPaletteEntries;
};

class TNetscapeColorLookup : public TColorLookup {
 public:
  explicit TNetscapeColorLookup(const TPalette* Palette = nullptr);
  uint8_t Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;
};

class TGrayScaleLookup : public TColorLookup {
 public:
  explicit TGrayScaleLookup(const TPalette* Palette = nullptr);
  uint8_t Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;
};

class TMonochromeLookup : public TColorLookup {
 public:
  explicit TMonochromeLookup(const TPalette* Palette = nullptr);
  uint8_t Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;
};

// Bytes of one scan line of Bits pixels, padded to Alignment bits (a power of two).
int AlignedLineBytes(int Bits, int BitsPerPixel, int Alignment);
int BitsForColorCount(int Count);

template <typename T>
T CheckGdiHandle(T Handle) {
  if (!Handle) throw EOutOfResources(QString::fromLatin1(sOutOfResources));
  return Handle;
}

// Bitmap pixel formats in the graphics framework's terms, over QImage formats.
enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
TPixelFormat GetBitmapPixelFormat(const QImage& Bitmap);
void SetBitmapPixelFormat(QImage& Bitmap, TPixelFormat PixelFormat);

// Byte and sub-block helpers over a stream.
void WriteStreamByte(QIODevice& Stream, uint8_t Value);
uint8_t ReadStreamByte(QIODevice& Stream);
// false at the end of the stream.
bool TryReadStreamByte(QIODevice& Stream, uint8_t& Value);
// The next byte that is not zero (writers leave stray zero bytes between blocks); false at the end of the stream.
bool NextBlockByte(QIODevice& Stream, uint8_t& Value);
void ReadCheck(QIODevice& Stream, void* Buffer, qint64 Count);
void WriteCheck(QIODevice& Stream, const void* Buffer, qint64 Count);
void WriteSubBlockStrings(QIODevice& Stream, const QStringList& Strings);
// The end of the stream ends the list as a zero length does.
void ReadSubBlockStrings(QIODevice& Stream, QStringList& Strings);
// Bytes between the position and the end of a random-access stream.
qint64 BytesLeft(const QIODevice& Stream);

}  // namespace tavrino::gif
