/*
 * Reads and writes the outer structure of a GIF: the header with its global colour table, the list
 * of frames, the image descriptor record and the trailer. A stream has to pass through them in
 * file order: header, frame list, trailer. The list stops on the trailer byte, or on a byte it
 * doesn't know, and steps back so that the trailer reader meets it. Items and lists keep a plain
 * pointer to their image for warnings and progress, and that pointer may be null. The global table
 * has no pixels of its own and reaches them through header, image and frames.
 */
#include "gif/gifstream.h"

#include <QFile>
#include <algorithm>
#include <stdexcept>

#include "gif/frame.h"
#include "gif/gifimage.h"
#include "platform/base/safefile.h"

namespace tavrino::gif {

// Without an image the warning is dropped.
void TGIFItem::Warning(TGIFSeverity Severity, const QString& Message) {
  if (FGIFImage) FGIFImage->Warning(this, Severity, Message);
}

// Commit comes last, so an exception from SaveToStream leaves the function before it.
void TGIFItem::SaveToFile(const QString& Filename) {
  TSafeFileWriter file(Filename);
  SaveToStream(file);
  if (!file.Commit()) throw Exception(FileWriteErrorText(Filename, file.ErrorText()));
}

void TGIFItem::LoadFromFile(const QString& Filename) {
  QFile file(Filename);
  if (!file.open(QIODevice::ReadOnly)) throw Exception(file.errorString());
  LoadFromStream(file);
}

TGIFList::~TGIFList() { Clear(); }

void TGIFList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) throw std::out_of_range("List index out of bounds");
}

int TGIFList::Add(std::unique_ptr<TGIFItem> Item) {
  FItems.push_back(Item.release());
  return Count() - 1;
}

// Index may equal Count(), which appends. The check precedes release(), so on a bad index the item
// still belongs to the unique_ptr and is freed with it.
void TGIFList::Insert(int Index, std::unique_ptr<TGIFItem> Item) {
  if (Index < 0 || Index > Count()) throw std::out_of_range("List index out of bounds");
  FItems.insert(FItems.begin() + Index, Item.release());
}

void TGIFList::Delete(int Index) {
  CheckIndex(Index);
  TGIFItem* item = FItems[Index];
  // The entry goes before the object does, so a destructor that looks at the list no longer finds
  // the item there.
  FItems.erase(FItems.begin() + Index);
  delete item;
}

void TGIFList::Clear() {
  while (!FItems.empty()) Delete(0);
}

int TGIFList::Remove(TGIFItem* Item) {
  const int index = IndexOf(Item);
  if (index >= 0) FItems.erase(FItems.begin() + index);
  return index;
}

void TGIFList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FItems[Index1], FItems[Index2]);
}

// NewIndex is the item's final position, counted after its removal: in A B C D, Move(0, 2) leaves
// B C D, then inserts at 2 to give B C A D.
void TGIFList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  TGIFItem* item = FItems[CurIndex];
  FItems.erase(FItems.begin() + CurIndex);
  FItems.insert(FItems.begin() + NewIndex, item);
}

int TGIFList::IndexOf(const TGIFItem* Item) const {
  const auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

TGIFItem* TGIFList::First() const { return GetItem(0); }
// On an empty list this asks for index -1, which CheckIndex turns into an exception, as First does
// with index 0.
TGIFItem* TGIFList::Last() const { return GetItem(Count() - 1); }

TGIFItem* TGIFList::GetItem(int Index) const {
  CheckIndex(Index);
  return FItems[Index];
}

void TGIFList::Warning(TGIFSeverity Severity, const QString& Message) {
  if (FImage) FImage->Warning(this, Severity, Message);
}

void TGIFList::SaveToStream(QIODevice& Stream) {
  for (TGIFItem* item : FItems) item->SaveToStream(Stream);
}

// The cast is unchecked, so this list must hold nothing but TGIFSubImage objects, although Add
// accepts any TGIFItem.
TGIFSubImage* TGIFImageList::GetImage(int Index) const { return static_cast<TGIFSubImage*>(GetItem(Index)); }

void TGIFImageList::SaveToStream(QIODevice& Stream) {
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    GetImage(i)->SaveToStream(Stream);
    // Percentage of frames written: with three frames it reports 33, 66 and 100.
    if (Image()) Image()->Progress(Image(), psRunning, (i + 1) * 100 / count, false, QString::fromLatin1(sProgressSaving));
  }
}

void TGIFImageList::LoadFromStream(QIODevice& Stream, TPersistent* Parent) {
  // With a Parent that is no TGIFImage this is null: the frames are then built without an image
  // and no progress is reported.
  auto* image = dynamic_cast<TGIFImage*>(Parent);
  uint8_t b;
  // False here, as at the end of the loop, ends loading quietly: the frames read so far stay and
  // the stream isn't stepped back.
  if (!NextBlockByte(Stream, b)) return;
  while (b != 0x3B) {
    // The stream goes back onto an unknown byte once, below, so that the trailer reader meets it.
    if (b != 0x21 && b != 0x2C) {
      Warning(gsWarning, QString::fromLatin1(sBadBlock));
      break;
    }
    // The byte was only peeked at: 0x21 opens an extension and 0x2C an image, and the frame must
    // read that byte itself.
    Stream.seek(Stream.pos() - 1);
    auto frame = std::make_unique<TGIFSubImage>(image);
    frame->LoadFromStream(Stream);
    // Added only once fully read, so an exception while loading drops the unfinished frame and
    // keeps the earlier ones.
    Add(std::move(frame));
    if (image) {
      const qint64 size = Stream.size();
      image->Progress(image, psRunning, size > 0 ? static_cast<int>(Stream.pos() * 100 / size) : 0, false,
                      QString::fromLatin1(sProgressLoading));
    }
    if (!NextBlockByte(Stream, b)) return;
  }
  Stream.seek(Stream.pos() - 1);
}

void TImageDescriptor::Read(QIODevice& Stream) {
  uint8_t b[Size];
  ReadCheck(Stream, b, Size);
  Separator = b[0];
  // Low byte first: 0x40 followed by 0x01 gives 0x0140, or 320.
  Left = uint16_t(b[1] | b[2] << 8);
  Top = uint16_t(b[3] | b[4] << 8);
  Width = uint16_t(b[5] | b[6] << 8);
  Height = uint16_t(b[7] | b[8] << 8);
  PackedFields = b[9];
}

void TImageDescriptor::Write(QIODevice& Stream) const {
  // Other readers know a frame by its separator alone, whatever byte a damaged file had there.
  const uint8_t b[Size] = {0x2C,          uint8_t(Left),  uint8_t(Left >> 8),   uint8_t(Top),
                           uint8_t(Top >> 8), uint8_t(Width), uint8_t(Width >> 8), uint8_t(Height),
                           uint8_t(Height >> 8), PackedFields};
  WriteCheck(Stream, b, Size);
}

namespace {

// Frames whose pixels refer to the global table: those without a local one.
template <typename F>
void ForEachGlobalFrame(TGIFHeader* header, TGIFColorMap* map, F f) {
  TGIFImage* image = header ? header->Image() : nullptr;
  if (!image) return;
  for (int i = 0; i < image->Images().Count(); ++i) {
    TGIFSubImage* frame = image->Images()[i];
    // Compares addresses, not colours: a frame whose local table merely equals the global one is
    // passed over.
    if (&frame->ActiveColorMap() == map) f(*frame);
  }
}

}  // namespace

TGIFGlobalColorMap::~TGIFGlobalColorMap() = default;

void TGIFGlobalColorMap::Warning(TGIFSeverity Severity, const QString& Message) {
  if (FHeader && FHeader->Image()) FHeader->Image()->Warning(this, Severity, Message);
}

void TGIFGlobalColorMap::CountColorUse(TColormapHistogram& Histogram) {
  // Each entry starts at zero and carries its own index, so a colour can still be traced to its
  // old place after the histogram is reordered.
  for (int i = 0; i < 256; ++i) Histogram[i] = {0, i};
  ForEachGlobalFrame(FHeader, this, [&](TGIFSubImage& frame) { frame.CountIndexUse(Histogram); });
}

void TGIFGlobalColorMap::RemapPixels(const TColormapReverse& Map) {
  ForEachGlobalFrame(FHeader, this, [&](TGIFSubImage& frame) { frame.RemapIndexes(Map); });
}

bool TGIFGlobalColorMap::Optimize() {
  // Without frames there are no pixels to count, so the table is left as it is.
  if (!FHeader || !FHeader->Image() || FHeader->Image()->Images().Count() == 0) return false;
  return SortByUse();
}

void TGIFGlobalColorMap::Changed() {
  TGIFImage* image = FHeader ? FHeader->Image() : nullptr;
  if (!image) return;
  // Frames without colours of their own were rendered with these.
  for (int i = 0; i < image->Images().Count(); ++i)
    if (TGIFSubImage* frame = image->Images()[i]; frame->ColorMap().Count() == 0) frame->SetPalette(nullptr);
  image->SetPalette(nullptr);
}

TGIFHeader::TGIFHeader(TGIFImage* GIFImage)
    : TGIFItem(GIFImage), FColorMap(std::make_unique<TGIFGlobalColorMap>(this)) {
  Clear();
}

TGIFHeader::~TGIFHeader() = default;

void TGIFHeader::Clear() {
  FColorMap->Clear();
  FLogicalScreenDescriptor = {};
}

void TGIFHeader::Assign(const TGIFHeader& Source) {
  if (&Source == this) return;
  FColorMap->Assign(Source.ColorMap());
  FLogicalScreenDescriptor = Source.FLogicalScreenDescriptor;
}

void TGIFHeader::Assign(const TGIFColorMap& Source) {
  // Also resets the screen size, background index and aspect ratio. It runs before Source is read,
  // so Source must not be this header's own table.
  Clear();
  FColorMap->Assign(Source);
}

TGIFVersion TGIFHeader::GetVersion() const {
  // The sort flag and the aspect ratio have a meaning only from GIF89a on.
  return FColorMap->Optimized() || AspectRatio() != 0 ? gv89a : gv87a;
}

void TGIFHeader::Prepare() {
  uint8_t packed = 0;
  if (FColorMap->Count() > 0) {
    packed |= 0x80;
    if (FColorMap->Optimized()) packed |= 0x08;
  }
  const int resolution = FGIFImage ? FGIFImage->ColorResolution() : ColorResolution();
  // Resolution takes bits 4 to 6. A table of 8 bits with resolution 7 gives 0x80 | 0x70 | 0x07 =
  // 0xF7, or 0xFF when optimized.
  packed |= (resolution & 7) << 4;
  // The size code must describe the table that follows, or readers lose their place in the file.
  const int bits = FColorMap->Count() > 0 ? FColorMap->BitsPerPixel() : (FGIFImage ? FGIFImage->BitsPerPixel() : 0);
  packed |= (bits - 1) & 7;
  FLogicalScreenDescriptor.PackedFields = packed;
}

void TGIFHeader::SaveToStream(QIODevice& Stream) {
  const TGIFVersion version = FGIFImage ? FGIFImage->Version() : GetVersion();
  if (version == gvUnknown) RaiseGIFError(sBadVersion);
  // Must precede the descriptor's output: it sets the packed byte written below, whose top bit
  // also decides whether the table follows.
  Prepare();
  WriteCheck(Stream, version == gv87a ? "GIF87a" : "GIF89a", 6);
  const TLogicalScreenDescriptor& d = FLogicalScreenDescriptor;
  const uint8_t b[7] = {uint8_t(d.ScreenWidth),  uint8_t(d.ScreenWidth >> 8), uint8_t(d.ScreenHeight),
                        uint8_t(d.ScreenHeight >> 8), d.PackedFields, d.BackgroundColorIndex, d.AspectRatio};
  WriteCheck(Stream, b, 7);
  if (d.PackedFields & 0x80) FColorMap->SaveToStream(Stream);
}

void TGIFHeader::LoadFromStream(QIODevice& Stream) {
  const qint64 start = Stream.pos();
  char signature[6];
  ReadCheck(Stream, signature, 6);
  // Only the first three characters count, in either case; the version digits aren't examined.
  auto isGif = [&] { return QByteArray(signature, 3).toUpper() == "GIF"; };
  if (!isGif()) {
    // Second try four bytes further on, for data with a four-byte prefix before the signature.
    Stream.seek(start + 4);
    ReadCheck(Stream, signature, 6);
    if (!isGif()) RaiseGIFError(sBadSignature);
  }
  uint8_t b[7];
  ReadCheck(Stream, b, 7);
  TLogicalScreenDescriptor& d = FLogicalScreenDescriptor;
  d.ScreenWidth = uint16_t(b[0] | b[1] << 8);
  d.ScreenHeight = uint16_t(b[2] | b[3] << 8);
  d.PackedFields = b[4];
  d.BackgroundColorIndex = b[5];
  d.AspectRatio = b[6];
  if (d.PackedFields & 0x80) {
    // The size code holds the bits less one: 0 means 2 colours, 7 means 256.
    const int count = 2 << (d.PackedFields & 7);
    if (count < 2 || count > 256) RaiseGIFError(sScreenBadColorSize);
    FColorMap->LoadFromStream(Stream, count);
  } else {
    // Drops a table left from an earlier load.
    FColorMap->Clear();
  }
}

void TGIFHeader::SetBackgroundColorIndex(uint8_t Value) {
  // An empty table gives nothing to check against, so any index is then kept.
  if (Value >= FColorMap->Count() && FColorMap->Count() > 0) {
    Warning(gsWarning, QString::fromLatin1(sBadColorIndex));
    Value = 0;
  }
  FLogicalScreenDescriptor.BackgroundColorIndex = Value;
}

TColor TGIFHeader::BackgroundColor() { return FColorMap->ColorAt(BackgroundColorIndex()); }

void TGIFHeader::SetBackgroundColor(TColor Value) {
  FLogicalScreenDescriptor.BackgroundColorIndex = static_cast<uint8_t>(FColorMap->AddUnique(Value));
}

void TGIFTrailer::SaveToStream(QIODevice& Stream) { WriteStreamByte(Stream, 0x3B); }

void TGIFTrailer::LoadFromStream(QIODevice& Stream) {
  uint8_t b;
  // A stream that ends without a trailer passes silently; a wrong byte only earns a warning, and
  // the load still succeeds.
  if (TryReadStreamByte(Stream, b) && b != 0x3B) Warning(gsWarning, QString::fromLatin1(sBadTrailer));
}

TGIFVersion VersionOfFrames(const TGIFImageList& Images) {
  TGIFVersion version = gvUnknown;
  for (int i = 0; i < Images.Count(); ++i) {
    // Relies on the enumeration's order, with gvUnknown lowest and gv89a highest, which is also
    // why the loop can stop at gv89a.
    version = std::max(version, Images[i]->Version());
    if (version == gv89a) break;
  }
  return version;
}

}  // namespace tavrino::gif
