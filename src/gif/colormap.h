#pragma once
#include <QIODevice>
#include <QImage>
#include <array>
#include <cstdint>
#include <vector>

#include "gif/gifcolors.h"

namespace tavrino::gif {

// One colour table entry, in file order.
struct TGIFColor {
  uint8_t Red = 0, Green = 0, Blue = 0;
  bool operator==(const TGIFColor&) const = default;
};
static_assert(sizeof(TGIFColor) == 3);

using TColorMap = std::array<TGIFColor, 256>;

// How often one colour index is used, for sorting a map by use.
struct TUsageCount {
  int Count = 0;
  int Index = 0;
};
using TColormapHistogram = std::array<TUsageCount, 256>;
using TColormapReverse = std::array<uint8_t, 256>;

// A GIF colour table of up to 256 entries. Owners (the header, a frame) decide whose pixels refer to it.
class TGIFColorMap : public TPersistent {
 public:
  TGIFColorMap() = default;
  TGIFColorMap(const TGIFColorMap&) = delete;
  TGIFColorMap& operator=(const TGIFColorMap&) = delete;

  static TGIFColor Color2RGB(TColor Color);
  static TColor RGB2Color(TGIFColor Color);

  void Clear();
  void SaveToStream(QIODevice& Stream) const;
  void LoadFromStream(QIODevice& Stream, int Count);
  int IndexOf(TColor Color) const;
  int Add(TColor Color);
  int AddUnique(TColor Color);
  void Delete(int Index);
  TColor ColorAt(int Index);
  void Assign(const TGIFColorMap& Source);
  void ImportPalette(const TPalette* Palette);
  void ImportColorMap(const TColorMap& Map, int Count);
  // DIB colour-table entries: blue, green, red, reserved.
  void ImportColorTable(const void* Pal, int Count);
  // The colour table of an indexed bitmap.
  void ImportDIBColors(const QImage& Bitmap);
  HPALETTE ExportPalette() const;

  const TGIFColor* Data() const { return FColorMap.data(); }
  TGIFColor& operator[](int Index) { return FColorMap[Index]; }
  const TGIFColor& operator[](int Index) const { return FColorMap[Index]; }
  int Count() const { return FCount; }
  int Capacity() const { return FCapacity; }
  bool Optimized() const { return FOptimized; }
  void SetOptimized(bool Value) { FOptimized = Value; }
  int BitsPerPixel() const { return BitsForColorCount(FCount); }

  virtual void Warning(TGIFSeverity Severity, const QString& Message) = 0;
  virtual void CountColorUse(TColormapHistogram& Histogram) = 0;
  virtual void RemapPixels(const TColormapReverse& Map) = 0;
  virtual bool Optimize() = 0;
  virtual void Changed() = 0;

 protected:
  // Sorts the entries by use, most used first, rewrites the pixels and drops unused colours at the end.
  bool SortByUse();

 private:
  void GrowTo(int Count);

  std::vector<TGIFColor> FColorMap;
  int FCount = 0;
  int FCapacity = 0;
  bool FOptimized = false;
};

}  // namespace tavrino::gif
