/*
 * Builds, clears, loads and saves one GIF frame, and lets its local colour table reach the frame's
 * pixels. The table holds no pixels itself, so counting, remapping and change notices go back to
 * the owning frame, which walks its bytes or drops its rendering. Loading and saving follow the
 * same order: extensions, descriptor, optional colour table, compressed pixels. A transparent
 * index is in force when FTransparent and FGCE are both set, so the two are tested together.
 */
#include "gif/frame.h"

#include <algorithm>

#include "gif/gifimage.h"
#include "gif/lzw.h"

namespace tavrino::gif {

TGIFLocalColorMap::~TGIFLocalColorMap() = default;

void TGIFLocalColorMap::Warning(TGIFSeverity Severity, const QString& Message) {
  if (FSubImage && FSubImage->Image()) FSubImage->Image()->Warning(this, Severity, Message);
}

void TGIFLocalColorMap::CountColorUse(TColormapHistogram& Histogram) {
  for (int i = 0; i < 256; ++i) Histogram[i] = {0, i};
  if (FSubImage) FSubImage->CountIndexUse(Histogram);
}

void TGIFLocalColorMap::RemapPixels(const TColormapReverse& Map) {
  if (FSubImage) FSubImage->RemapIndexes(Map);
}

bool TGIFLocalColorMap::Optimize() { return SortByUse(); }

void TGIFLocalColorMap::Changed() {
  // A null palette makes SetPalette discard an existing rendering, so the next Bitmap() call uses
  // the new colours.
  if (FSubImage) FSubImage->SetPalette(nullptr);
}

TGIFSubImage::TGIFSubImage(TGIFImage* GIFImage)
    : TGIFItem(GIFImage),
      FColorMap(std::make_unique<TGIFLocalColorMap>(this)),
      FExtensions(std::make_unique<TGIFExtensionList>(this)) {}

TGIFSubImage::~TGIFSubImage() {
  if (FGIFImage) FGIFImage->Images().Remove(this);
  // Clear works through the extensions and the map, so it has to run while both still exist.
  Clear();
  // The extensions and the map go before the members they would call back into.
  FExtensions.reset();
  FColorMap.reset();
}

void TGIFSubImage::Clear() {
  FExtensions->Clear();
  FColorMap->Clear();
  FreeData();
  FImageDescriptor.Height = 0;
  FImageDescriptor.Width = 0;
  FTransparent = false;
  FGCE = nullptr;
  FreeBitmap();
  FreeMask();
}

void TGIFSubImage::CountIndexUse(TColormapHistogram& Histogram) const {
  for (const uint8_t index : FData) ++Histogram[index].Count;
}

void TGIFSubImage::RemapIndexes(const TColormapReverse& Map) {
  for (uint8_t& index : FData) index = Map[index];
  // Stored as mapped: an index past the table, as files often hold, marks no pixel and must stay so rather
  // than fall to entry 0, the most used colour once the table is sorted.
  if (FTransparent && FGCE) FGCE->SetIndex(Map[FGCE->TransparentColorIndex()]);
}

bool TGIFSubImage::Empty() const { return FData.empty() || Width() == 0 || Height() == 0; }

TGIFVersion TGIFSubImage::GetVersion() const {
  return FColorMap->Optimized() || FExtensions->Count() > 0 ? gv89a : gv87a;
}

void TGIFSubImage::SetInterlaced(bool Value) {
  if (Value)
    FImageDescriptor.PackedFields |= 0x40;
  else
    FImageDescriptor.PackedFields &= ~0x40;
}

TGIFColorMap& TGIFSubImage::ActiveColorMap() {
  // With both tables empty the frame's own empty map is returned, so callers must still check an
  // index against Count().
  if (FColorMap->Count() == 0 && FGIFImage && FGIFImage->GlobalColorMap().Count() > 0) return FGIFImage->GlobalColorMap();
  return *FColorMap;
}

void TGIFSubImage::AllocateData() {
  AllocateDataForOverwrite();
  std::fill(FData.begin(), FData.end(), uint8_t(0));
}

void TGIFSubImage::AllocateDataForOverwrite() {
  const size_t size = static_cast<size_t>(Width()) * static_cast<size_t>(Height());
  // Pixels of the same size are used again rather than given back and faulted in afresh.
  if (FData.size() == size && FData.capacity() == size) return;
  FreeData();
  // Reserving first keeps the capacity at the exact size, which the reuse test above compares.
  FData.reserve(size);
  FData.resize(size);
}

void TGIFSubImage::FreeData() { FData = TFrameData(); }

uint8_t TGIFSubImage::FillIndex() const {
  return FTransparent && FGCE ? FGCE->TransparentColorIndex() : 0;
}

void TGIFSubImage::SetDescriptorBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  FImageDescriptor.Left = static_cast<uint16_t>(ALeft);
  FImageDescriptor.Top = static_cast<uint16_t>(ATop);
  FImageDescriptor.Width = static_cast<uint16_t>(AWidth);
  FImageDescriptor.Height = static_cast<uint16_t>(AHeight);
}

void TGIFSubImage::LoadFromStream(QIODevice& Stream) {
  Clear();
  FExtensions->LoadFromStream(Stream, this);
  char next;
  // The byte is peeked, not consumed, so the caller still finds the trailer (0x3B). Extensions
  // with no image after them leave an empty frame.
  if (Stream.peek(&next, 1) != 1 || next == 0x3B || next == 0) return;
  FImageDescriptor.Read(Stream);
  if (Width() == 0 || Height() == 0) {
    // One zero side replaces both: a 0 x 5 frame on a 100 x 80 screen becomes 100 x 80, with its
    // position kept.
    const int w = FGIFImage ? FGIFImage->Width() : 0, h = FGIFImage ? FGIFImage->Height() : 0;
    SetDescriptorBounds(Left(), Top(), w, h);
    Warning(gsWarning, QString::fromLatin1(sScreenSizeExceeded));
  }
  if (FImageDescriptor.PackedFields & 0x80) {
    // The low three bits give the table size: 0 means 2 << 0 = 2 entries, 7 means 2 << 7 = 256.
    const int count = 2 << (FImageDescriptor.PackedFields & 7);
    if (count < 2 || count > 256) RaiseGIFError(sImageBadColorSize);
    FColorMap->LoadFromStream(Stream, count);
  }
  DecompressFrame(*this, Stream);
}

void TGIFSubImage::PrepareDescriptor() {
  // Keeps the interlace bit (0x40) and the two reserved bits; the table, sort and size bits are
  // worked out again from the current map.
  uint8_t packed = FImageDescriptor.PackedFields & 0x58;
  if (FColorMap->Count() > 0) {
    packed |= 0x80;
    if (FColorMap->Optimized()) packed |= 0x20;
    packed |= ColorResolution() & 7;
  }
  FImageDescriptor.PackedFields = packed;
}

void TGIFSubImage::SaveToStream(QIODevice& Stream) {
  FExtensions->SaveToStream(Stream);
  // An empty frame writes its extensions and no descriptor, the form that LoadFromStream accepts
  // through its peek.
  if (Empty()) return;
  PrepareDescriptor();
  FImageDescriptor.Write(Stream);
  FColorMap->SaveToStream(Stream);
  CompressFrame(*this, Stream);
}

}  // namespace tavrino::gif
