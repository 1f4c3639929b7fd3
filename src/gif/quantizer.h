#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "gif/dib.h"
#include "gif/gifcolors.h"

namespace tavrino::gif {

// A colour-table entry in DIB order.
struct TRGBQuad {
  uint8_t rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};
using TRGBQuadArray = std::array<TRGBQuad, 256>;

class TOctreeNode;
// Per level 0..7: the non-leaf nodes of that level, newest first, linked through Next.
using TReducibleNodes = std::array<TOctreeNode*, 8>;

class TOctreeNode {
 public:
  TOctreeNode(int Level, int ColorBits, int& LeafCount, TReducibleNodes& ReducibleNodes);
  ~TOctreeNode();
  TOctreeNode(const TOctreeNode&) = delete;
  TOctreeNode& operator=(const TOctreeNode&) = delete;

  bool IsLeaf;
  // 64-bit, so that one colour filling a very large picture cannot overflow its sums.
  int64_t PixelCount = 0;
  int64_t RedSum = 0, GreenSum = 0, BlueSum = 0;
  TOctreeNode* Next = nullptr;
  std::array<TOctreeNode*, 8> Child{};  // owned
};

// Octree colour quantiser: leaves beyond MaxColors are folded, deepest and newest first.
class TColorQuantizer {
 public:
  TColorQuantizer(int MaxColors, int ColorBits);
  ~TColorQuantizer();
  TColorQuantizer(const TColorQuantizer&) = delete;
  TColorQuantizer& operator=(const TColorQuantizer&) = delete;

  // Every pixel of a 24-bit reader, top line first, left to right.
  bool ProcessImage(TDIBReader& DIB);
  void InsertPixel(uint8_t Red, uint8_t Green, uint8_t Blue);
  // Leaves in depth-first order (children 0..7) give the entries; returns how many were written.
  int GetColorTable(TRGBQuadArray& RGBQuadArray) const;
  int ColorCount() const { return FLeafCount; }

 private:
  void MergeDeepestNode();

  // Where the walk of each combination of the colours' top 3 bits ends up at level 3 (or at a leaf above
  // it): most walks start there. Emptied whenever a merge deletes nodes of those levels.
  static constexpr int kShortcutLevel = 3;
  static size_t ShortcutIndex(uint8_t Red, uint8_t Green, uint8_t Blue) {
    constexpr int shift = 8 - kShortcutLevel;
    return size_t((Red >> shift) << (2 * kShortcutLevel) | (Green >> shift) << kShortcutLevel | (Blue >> shift));
  }
  std::array<TOctreeNode*, 1 << (3 * kShortcutLevel)> FShortcut{};
  TOctreeNode* FTree = nullptr;
  int FLeafCount = 0;
  TReducibleNodes FReducibleNodes{};
  int FMaxColors;
  int FColorBits;
};

// A palette of Colors entries that fits the picture; with system colours it has 256 entries, the 20 stock
// colours at 0..9 and 246..255 and the quantised ones in between.
HPALETTE CreateQuantizedPalette(TDIBReader& DIB, int Colors, int ColorBits, bool WithSystemColours);
// Works on a 24-bit copy; the bitmap itself is left as it is.
HPALETTE CreateQuantizedPaletteFromBitmap(const QImage& Bitmap, int Colors, int ColorBits, bool WithSystemColours);

}  // namespace tavrino::gif
