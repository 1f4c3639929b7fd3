/*
 * Keeps a colour table of up to 256 three-byte entries, moves it to and from a stream, and fills
 * it from palettes, DIB colour tables and indexed images. FCount tells how many entries are in
 * use; the vector is sized to FCapacity, so slots past FCount exist but mean nothing. Loading and
 * importing clear the map first and set FCount only once the entries are in place. SortByUse
 * relies on the derived class: CountColorUse supplies the usage counts, and RemapPixels moves the
 * pixels to the new order.
 */
#include "gif/colormap.h"

#include <algorithm>

namespace tavrino::gif {

// Red sits in the lowest byte of a TColor: 0x0000FF gives red 255 and 0xFF0000 gives blue 255.
// Bits above the low 24 are dropped.
TGIFColor TGIFColorMap::Color2RGB(TColor Color) {
  return {uint8_t(Color & 0xFF), uint8_t((Color >> 8) & 0xFF), uint8_t((Color >> 16) & 0xFF)};
}

TColor TGIFColorMap::RGB2Color(TGIFColor Color) { return Color.Red + Color.Green * 256 + Color.Blue * 65536; }

void TGIFColorMap::Clear() {
  FColorMap.clear();
  FColorMap.shrink_to_fit();
  FCount = 0;
  FCapacity = 0;
  FOptimized = false;
}

// Capacity is 16 at first, then a multiple of 32 up to 256: a request for 17 gives (17 + 31) / 32
// * 32 = 32. FCount is left to the caller.
void TGIFColorMap::GrowTo(int Count) {
  if (Count < FCapacity) return;
  const int capacity = Count <= 16 ? 16 : std::min(256, (Count + 31) / 32 * 32);
  FCapacity = capacity;
  FColorMap.resize(capacity);
}

void TGIFColorMap::SaveToStream(QIODevice& Stream) const {
  if (FCount == 0) return;
  WriteCheck(Stream, FColorMap.data(), qint64(FCount) * 3);
  // The table is filled up with black to a power of two, as GIF requires: 5 entries at 3 bits per
  // pixel need 8 - 5 = 3 more.
  const int padding = (1 << BitsPerPixel()) - FCount;
  if (padding > 0) {
    const std::vector<TGIFColor> black(padding);
    WriteCheck(Stream, black.data(), qint64(padding) * 3);
  }
}

void TGIFColorMap::LoadFromStream(QIODevice& Stream, int Count) {
  Clear();
  Count = std::clamp(Count, 0, 256);
  // Refuse a table the stream cannot hold before making room for it.
  if (qint64(Count) * 3 > BytesLeft(Stream)) RaiseGIFError(sOutOfData);
  GrowTo(Count);
  ReadCheck(Stream, FColorMap.data(), qint64(Count) * 3);
  // Set last, so a read that throws leaves an empty map.
  FCount = Count;
}

int TGIFColorMap::IndexOf(TColor Color) const {
  const TGIFColor c = Color2RGB(Color);
  // The direction matters only with duplicates: for colours A, B, A, looking up A gives 0 in an
  // optimized map and 2 otherwise.
  if (FOptimized) {
    for (int i = 0; i < FCount; ++i)
      if (FColorMap[i] == c) return i;
  } else {
    for (int i = FCount - 1; i >= 0; --i)
      if (FColorMap[i] == c) return i;
  }
  return -1;
}

int TGIFColorMap::Add(TColor Color) {
  if (FCount >= 256) RaiseGIFError(sTooManyColors);
  GrowTo(FCount + 1);
  FColorMap[FCount] = Color2RGB(Color);
  const int index = FCount++;
  FOptimized = false;
  Changed();
  return index;
}

int TGIFColorMap::AddUnique(TColor Color) {
  const int index = IndexOf(Color);
  return index >= 0 ? index : Add(Color);
}

// Later entries move down by one. Pixels are not remapped here, so indexes above the deleted one
// then refer to a different colour.
void TGIFColorMap::Delete(int Index) {
  if (Index < 0 || Index >= FCount) RaiseGIFError(sBadColorIndex);
  std::copy(FColorMap.begin() + Index + 1, FColorMap.begin() + FCount, FColorMap.begin() + Index);
  --FCount;
  FOptimized = false;
  Changed();
}

TColor TGIFColorMap::ColorAt(int Index) {
  // A bad index is reported and answered with entry 0; only an empty map, which has no entry to
  // fall back on, raises.
  if (Index < 0 || Index >= FCount) {
    Warning(gsWarning, QString::fromLatin1(sBadColorIndex));
    if (FCount == 0) RaiseGIFError(sEmptyColorMap);
    Index = 0;
  }
  return RGB2Color(FColorMap[Index]);
}

void TGIFColorMap::Assign(const TGIFColorMap& Source) {
  if (&Source == this) return;
  Clear();
  FCapacity = Source.FCapacity;
  FCount = Source.FCount;
  FOptimized = Source.FOptimized;
  FColorMap.assign(FCapacity, TGIFColor{});
  std::copy(Source.FColorMap.begin(), Source.FColorMap.begin() + FCount, FColorMap.begin());
  Changed();
}

void TGIFColorMap::ImportPalette(const TPalette* Palette) {
  Clear();
  const int n = Palette ? std::min(Palette->Count(), 256) : 0;
  if (n == 0) return;
  GrowTo(n);
  for (int i = 0; i < n; ++i) {
    const TPaletteEntry& e = Palette->Entries[i];
    FColorMap[i] = {e.peRed, e.peGreen, e.peBlue};
  }
  FCount = n;
  Changed();
}

void TGIFColorMap::ImportColorMap(const TColorMap& Map, int Count) {
  Clear();
  Count = std::clamp(Count, 0, 256);
  if (Count == 0) return;
  GrowTo(Count);
  std::copy(Map.begin(), Map.begin() + Count, FColorMap.begin());
  FCount = Count;
  Changed();
}

void TGIFColorMap::ImportColorTable(const void* Pal, int Count) {
  Clear();
  Count = std::clamp(Count, 0, 256);
  if (Count == 0) return;
  GrowTo(Count);
  const auto* quad = static_cast<const uint8_t*>(Pal);
  for (int i = 0; i < Count; ++i, quad += 4) FColorMap[i] = {quad[2], quad[1], quad[0]};
  FCount = Count;
  Changed();
}

void TGIFColorMap::ImportDIBColors(const QImage& Bitmap) {
  // QRgb is 0xAARRGGBB, laid out in memory as blue, green, red, alpha: the DIB colour-table layout.
  const QList<QRgb> table = Bitmap.colorTable();
  ImportColorTable(table.constData(), static_cast<int>(std::min<qsizetype>(table.size(), 256)));
  Changed();
}

HPALETTE TGIFColorMap::ExportPalette() const {
  if (FCount == 0) return nullptr;
  auto p = std::make_shared<TPalette>();
  p->Entries.reserve(FCount);
  for (int i = 0; i < FCount; ++i) p->Entries.push_back({FColorMap[i].Red, FColorMap[i].Green, FColorMap[i].Blue, PC_NOCOLLAPSE});
  return p;
}

bool TGIFColorMap::SortByUse() {
  if (FCount <= 1) return false;
  FOptimized = true;
  TColormapHistogram histogram;
  CountColorUse(histogram);
  std::stable_sort(histogram.begin(), histogram.begin() + FCount,
                   [](const TUsageCount& a, const TUsageCount& b) { return a.Count > b.Count; });
  bool moved = false;
  for (int i = 0; i < FCount; ++i)
    if (histogram[i].Index != i) moved = true;
  if (!moved) return true;

  // Maps old index to new. If the order by use is 2, 0, 1, then reverse[2] = 0, reverse[0] = 1 and
  // reverse[1] = 2. Starting from identity leaves indexes past FCount unchanged.
  TColormapReverse reverse;
  for (int i = 0; i < 256; ++i) reverse[i] = static_cast<uint8_t>(i);
  for (int j = 0; j < FCount; ++j) reverse[histogram[j].Index] = static_cast<uint8_t>(j);
  RemapPixels(reverse);

  // Moving entries in place would overwrite colours not yet moved, hence the copy.
  const std::vector<TGIFColor> old(FColorMap.begin(), FColorMap.begin() + FCount);
  for (int i = 0; i < FCount; ++i) FColorMap[reverse[i]] = old[i];
  // Counts now fall from left to right, so the first zero marks where the unused tail begins.
  for (int j = 0; j < FCount; ++j)
    if (histogram[j].Count == 0) {
      FCount = j;
      break;
    }
  Changed();
  return true;
}

}  // namespace tavrino::gif
