/*
 * Reads, holds and writes the extension blocks of a GIF file. A static class record describes an
 * extension type, and the list loader picks one by the block's label, letting the record refine
 * the choice; application blocks are refined by their identifier. The chosen record creates the
 * object, which then reads its block again from the introducer byte, so the search must put the
 * stream back. Two process-wide registries hold the records, and later registrations hide earlier
 * ones. A graphic control extension also links itself into its frame and keeps the frame's
 * transparency flag and cached pictures in step.
 */
#include "gif/extensions.h"

#include <algorithm>
#include <cstring>

#include "gif/frame.h"
#include "gif/gifimage.h"
#include "platform/base/gbk.h"

namespace tavrino::gif {

// A class counts as its own ancestor. The walk ends at the record without a Parent, and a null
// Ancestor gives false.
bool TGIFExtensionClass::InheritsFrom(const TGIFExtensionClass* Ancestor) const {
  for (const TGIFExtensionClass* c = this; c; c = c->Parent)
    if (c == Ancestor) return true;
  return false;
}

namespace {

// A function pointer cannot point at a constructor, so the records' Create fields point at
// instances of this wrapper.
template <typename T>
std::unique_ptr<TGIFExtension> Make(TGIFSubImage* s) {
  return std::make_unique<T>(s);
}

// The application base class cannot be made itself; blocks that resolve to it still load in an orderly way
// (a block size below 10 raises its own error) and are kept as unknown blocks.
std::unique_ptr<TGIFExtension> MakeApplication(TGIFSubImage* s) { return std::make_unique<TGIFUnknownAppExtension>(s); }

// Has no Create, so TGIFExtensionList::LoadFromStream would keep a block resolved to it as an
// unknown one.
const TGIFExtensionClass BaseClass{"TGIFExtension", nullptr, nullptr, &TGIFExtension::FindSubExtension};

}  // namespace

// Classes are compared by the address of their record, so a class must have exactly one.
const TGIFExtensionClass TGIFGraphicControlExtension::Class{"TGIFGraphicControlExtension", &BaseClass,
                                                            &Make<TGIFGraphicControlExtension>,
                                                            &TGIFExtension::FindSubExtension};
const TGIFExtensionClass TGIFTextExtension::Class{"TGIFTextExtension", &BaseClass, &Make<TGIFTextExtension>,
                                                  &TGIFExtension::FindSubExtension};
const TGIFExtensionClass TGIFCommentExtension::Class{"TGIFCommentExtension", &BaseClass, &Make<TGIFCommentExtension>,
                                                     &TGIFExtension::FindSubExtension};
const TGIFExtensionClass TGIFApplicationExtension::Class{"TGIFApplicationExtension", &BaseClass, &MakeApplication,
                                                         &TGIFApplicationExtension::FindSubExtension};
// Takes the plain FindSubExtension, which ends the search. The application one leaves the stream
// behind the identifier when it finds a class, and would read on from there.
const TGIFExtensionClass TGIFUnknownAppExtension::Class{"TGIFUnknownAppExtension", &TGIFApplicationExtension::Class,
                                                        &Make<TGIFUnknownAppExtension>,
                                                        &TGIFExtension::FindSubExtension};
const TGIFExtensionClass TGIFAppExtNSLoop::Class{"TGIFAppExtNSLoop", &TGIFApplicationExtension::Class,
                                                 &Make<TGIFAppExtNSLoop>, &TGIFExtension::FindSubExtension};

// Text11 must hold at least 11 characters: eight of identifier and three of authentication code.
// The terminating zero is not copied.
TGIFApplicationIdent MakeApplicationIdent(const char* Text11) {
  TGIFApplicationIdent ident{};
  std::memcpy(ident.data(), Text11, 11);
  return ident;
}

TExtensionList::TExtensionList() {
  Add(0x01, &TGIFTextExtension::Class);
  Add(0xF9, &TGIFGraphicControlExtension::Class);
  Add(0xFE, &TGIFCommentExtension::Class);
  Add(0xFF, &TGIFApplicationExtension::Class);
}

void TExtensionList::Add(uint8_t eLabel, const TGIFExtensionClass* eClass) { FEntries.emplace_back(eLabel, eClass); }

// Searching from the newest entry lets a later Add override a label; removing that class brings
// the earlier one back.
const TGIFExtensionClass* TExtensionList::FindExt(uint8_t eLabel) const {
  for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it)
    if (it->first == eLabel) return it->second;
  return nullptr;
}

// Derived classes go too, so the test calls through the stored pointers and none of them may be
// null.
void TExtensionList::Remove(const TGIFExtensionClass* eClass) {
  std::erase_if(FEntries, [&](const auto& e) { return e.second->InheritsFrom(eClass); });
}

TAppExtensionList::TAppExtensionList() {
  Add(MakeApplicationIdent("NETSCAPE2.0"), &TGIFAppExtNSLoop::Class);
  Add(MakeApplicationIdent("ANIMEXTS1.0"), &TGIFAppExtNSLoop::Class);
}

void TAppExtensionList::Add(const TGIFApplicationIdent& eIdent, const TGIFExtensionClass* eClass) {
  FEntries.emplace_back(eIdent, eClass);
}

// All 11 bytes must match, authentication code included.
const TGIFExtensionClass* TAppExtensionList::FindExt(const TGIFApplicationIdent& eIdent) const {
  for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it)
    if (it->first == eIdent) return it->second;
  return nullptr;
}

// Removing TGIFApplicationExtension::Class would also drop both loop entries, as TGIFAppExtNSLoop
// descends from it.
void TAppExtensionList::Remove(const TGIFExtensionClass* eClass) {
  std::erase_if(FEntries, [&](const auto& e) { return e.second->InheritsFrom(eClass); });
}

// Built on the first call, so a registration made during static initialisation already finds the
// list and its default entries.
TExtensionList& ExtensionList() {
  static TExtensionList list;
  return list;
}

TAppExtensionList& AppExtensionList() {
  static TAppExtensionList list;
  return list;
}

TGIFExtension::TGIFExtension(TGIFSubImage* ASubImage)
    : TGIFItem(ASubImage ? ASubImage->Image() : nullptr), FSubImage(ASubImage) {}

// Also runs for an extension not yet in the list, as when its loading raises before Add. The frame
// must still be alive here.
TGIFExtension::~TGIFExtension() {
  if (FSubImage) FSubImage->Extensions().Remove(this);
}

void TGIFExtension::SaveToStream(QIODevice& Stream) {
  WriteStreamByte(Stream, 0x21);
  WriteStreamByte(Stream, GetExtensionType());
}

// Reads the introducer and label again, so the stream must stand on 0x21 and not behind it.
void TGIFExtension::LoadFromStream(QIODevice& Stream) {
  uint8_t b[2];
  ReadCheck(Stream, b, 2);
  if (b[0] != 0x21) RaiseGIFError(sBadExtensionLabel);
  if (b[1] != GetExtensionType()) RaiseGIFError(sBadExtensionInstance);
}

// Answering Self tells the loop in FindExtensionClass that there is nothing more specific.
const TGIFExtensionClass* TGIFExtension::FindSubExtension(const TGIFExtensionClass* Self, QIODevice&) { return Self; }

const TGIFExtensionClass* TGIFExtension::FindExtensionClass(QIODevice& Stream) {
  const qint64 start = Stream.pos();
  uint8_t label;
  if (!TryReadStreamByte(Stream, label)) return nullptr;
  const TGIFExtensionClass* cls = ExtensionList().FindExt(label);
  // Refines until a class answers itself or null. Label 0xFF with NETSCAPE2.0 goes from the
  // application class to TGIFAppExtNSLoop, which then answers itself.
  while (cls) {
    const TGIFExtensionClass* sub = cls->FindSubExtension(cls, Stream);
    if (sub == cls) break;
    cls = sub;
  }
  // Back to the label even when nothing was found, since the caller steps back one byte from here
  // to the introducer.
  Stream.seek(start);
  return cls;
}

TGIFExtensionList::TGIFExtensionList(TGIFSubImage* SubImage) : TGIFList(SubImage ? SubImage->Image() : nullptr) {}

// The cast is unchecked, so nothing but extensions may be put in this list.
TGIFExtension* TGIFExtensionList::ExtensionAt(int Index) const { return static_cast<TGIFExtension*>(GetItem(Index)); }

void TGIFExtensionList::LoadFromStream(QIODevice& Stream, TPersistent* Parent) {
  // A Parent that is no frame gives null, and the extensions are then made without one.
  auto* frame = dynamic_cast<TGIFSubImage*>(Parent);
  uint8_t b;
  // Zero bytes between the blocks are passed over: a frame's control block stays with the image after them.
  if (!NextBlockByte(Stream, b)) return;
  // 0x2C starts an image and 0x3B is the trailer; both belong to the caller.
  while (b != 0x2C && b != 0x3B) {
    if (b != 0x21) {
      Warning(gsWarning, QString::fromLatin1(sBadExtensionLabel));
      break;
    }
    const TGIFExtensionClass* cls = TGIFExtension::FindExtensionClass(Stream);
    // Back onto the introducer, which the extension reads itself. The peek fetches the label
    // without moving, and label[1] stays 0 if the file ends before it.
    Stream.seek(Stream.pos() - 1);
    char label[2] = {};
    Stream.peek(label, 2);
    if (!cls && ExtensionList().FindExt(static_cast<uint8_t>(label[1]))) {
      // A known block that the end of the file cuts before it says what it is: kept as an unknown one,
      // it would be saved as a block of its kind that no reader takes.
      Warning(gsWarning, QString::fromLatin1(sOutOfData));
      // Leaves nothing to read, so the remains of the cut block are not taken for further blocks.
      Stream.seek(Stream.size());
      return;
    }
    std::unique_ptr<TGIFExtension> extension;
    if (cls && cls->Create) {
      extension = cls->Create(frame);
    } else {
      // Readers must pass over blocks they do not know; the file stays readable and keeps the block.
      Warning(gsWarning, QString::fromLatin1(sUnknownExtension));
      extension = std::make_unique<TGIFUnknownExtension>(frame, static_cast<uint8_t>(label[1]));
    }
    // Added only after loading, so a block that raises does not enter the list while those before
    // it stay.
    extension->LoadFromStream(Stream);
    Add(std::move(extension));
    if (!NextBlockByte(Stream, b)) return;
  }
  // Gives back the byte that ended the loop, for whoever reads the stream next.
  Stream.seek(Stream.pos() - 1);
}

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFSubImage* ASubImage) : TGIFExtension(ASubImage) {
  // The frame's first control extension stays the one in use; a later one does not replace it.
  if (FSubImage && !FSubImage->FGCE) FSubImage->FGCE = this;
}

TGIFGraphicControlExtension::~TGIFGraphicControlExtension() {
  if (!FSubImage) return;
  if (Transparent()) FSubImage->FTransparent = false;
  // Destroying a second control extension must not cut the frame off from its first.
  if (FSubImage->FGCE == this) FSubImage->FGCE = nullptr;
}

void TGIFGraphicControlExtension::SaveToStream(QIODevice& Stream) {
  TGIFExtension::SaveToStream(Stream);
  // The block's size and terminator are the format's, whatever a damaged file held there: other
  // readers walk the block by them.
  const TGIFGCERec& r = FGCExtension;
  // Two-byte values are stored low byte first: a delay of 300 (0x012C) is written as 2C 01.
  const uint8_t b[6] = {4, r.PackedFields, uint8_t(r.DelayTime), uint8_t(r.DelayTime >> 8), r.TransparentColorIndex, 0};
  WriteCheck(Stream, b, 6);
}

void TGIFGraphicControlExtension::LoadFromStream(QIODevice& Stream) {
  TGIFExtension::LoadFromStream(Stream);
  // Filled with the present values, so that bytes missing from a cut block keep them.
  uint8_t b[6] = {FGCExtension.BlockSize,
                  FGCExtension.PackedFields,
                  uint8_t(FGCExtension.DelayTime),
                  uint8_t(FGCExtension.DelayTime >> 8),
                  FGCExtension.TransparentColorIndex,
                  FGCExtension.Terminator};
  // A plain read instead of ReadCheck: a cut block here gives a warning and loading goes on.
  const qint64 n = Stream.read(reinterpret_cast<char*>(b), 6);
  FGCExtension = {b[0], b[1], uint16_t(b[2] | b[3] << 8), b[4], b[5]};
  // A cut block does not make the frame transparent, even if its flag byte was read with the bit
  // set.
  if (n < 6) {
    Warning(gsWarning, QString::fromLatin1(sOutOfData));
  } else if (FGCExtension.PackedFields & 0x01) {
    if (FSubImage) FSubImage->FTransparent = true;
  }
}

void TGIFGraphicControlExtension::SetTransparent(bool Value) {
  const uint8_t before = FGCExtension.PackedFields;
  if (Value)
    FGCExtension.PackedFields |= 0x01;
  else
    FGCExtension.PackedFields &= ~0x01;
  if (FSubImage) FSubImage->FTransparent = Value;
  // The cached pictures are dropped only if the bit really changed, as drawing them again costs
  // time.
  if (FGCExtension.PackedFields != before) TransparencyChanged();
}

void TGIFGraphicControlExtension::SetTransparentColorIndex(uint8_t Value) {
  if (FSubImage) {
    TGIFColorMap& map = FSubImage->ActiveColorMap();
    // With a map of 4 colours, index 9 becomes 0 with a warning. An empty map gives nothing to
    // check against, so the index is taken as it is.
    if (Value >= map.Count() && map.Count() > 0) {
      Warning(gsWarning, QString::fromLatin1(sBadColorIndex));
      Value = 0;
    }
  }
  SetIndex(Value);
}

void TGIFGraphicControlExtension::SetIndex(uint8_t Value) {
  if (Value == FGCExtension.TransparentColorIndex) return;
  FGCExtension.TransparentColorIndex = Value;
  TransparencyChanged();
}

// A rendering and a mask made before show the frame with its old transparency.
void TGIFGraphicControlExtension::TransparencyChanged() {
  if (!FSubImage) return;
  FSubImage->FreeBitmap();
  FSubImage->FreeMask();
}

// Answers the colour at the index even while the transparent flag is off; callers test
// Transparent() themselves.
TColor TGIFGraphicControlExtension::TransparentColor() {
  if (!FSubImage) return clNone;
  return FSubImage->ActiveColorMap().ColorAt(FGCExtension.TransparentColorIndex);
}

// The index comes from the map itself, so it skips the range check. The transparent flag is left
// alone and has to be set separately.
void TGIFGraphicControlExtension::SetTransparentColor(TColor Value) {
  if (!FSubImage) return;
  SetIndex(static_cast<uint8_t>(FSubImage->ActiveColorMap().AddUnique(Value)));
}

void TGIFGraphicControlExtension::SetUserInput(bool Value) {
  if (Value)
    FGCExtension.PackedFields |= 0x02;
  else
    FGCExtension.PackedFields &= ~0x02;
}

void TGIFGraphicControlExtension::SetDisposal(TDisposalMethod Value) {
  // The disposal method sits in bits 2 to 4, and the mask keeps the other flags. Setting
  // dmPrevious (3) on 0x05 leaves 0x01, adds 0x0C and gives 0x0D.
  FGCExtension.PackedFields = uint8_t((FGCExtension.PackedFields & ~0x1C) | ((Value & 7) << 2));
}

TGIFTextExtension::TGIFTextExtension(TGIFSubImage* ASubImage) : TGIFExtension(ASubImage) {}

void TGIFTextExtension::SaveToStream(QIODevice& Stream) {
  TGIFExtension::SaveToStream(Stream);
  const TGIFPlainTextExtensionRec& r = FPlainTextExtension;
  const uint8_t b[13] = {12,  // the block's size, fixed like the graphic control block's
                         uint8_t(r.Left),  uint8_t(r.Left >> 8),  uint8_t(r.Top),    uint8_t(r.Top >> 8),
                         uint8_t(r.Width), uint8_t(r.Width >> 8), uint8_t(r.Height), uint8_t(r.Height >> 8),
                         r.CellWidth,      r.CellHeight,          r.TextFGColorIndex, r.TextBGColorIndex};
  WriteCheck(Stream, b, 13);
  WriteSubBlockStrings(Stream, FText);
}

void TGIFTextExtension::LoadFromStream(QIODevice& Stream) {
  TGIFExtension::LoadFromStream(Stream);
  uint8_t b[13];
  // The size byte and the 12 bytes after it are read whatever size the block states; saving writes
  // 12 again.
  ReadCheck(Stream, b, 13);
  FPlainTextExtension = {b[0],  uint16_t(b[1] | b[2] << 8), uint16_t(b[3] | b[4] << 8), uint16_t(b[5] | b[6] << 8),
                         uint16_t(b[7] | b[8] << 8), b[9], b[10], b[11], b[12]};
  ReadSubBlockStrings(Stream, FText);
}

// Looked up at each call, so the answer follows changes to the active colour map.
TColor TGIFTextExtension::ForegroundColor() {
  return FSubImage ? FSubImage->ActiveColorMap().ColorAt(ForegroundColorIndex()) : clNone;
}

TColor TGIFTextExtension::BackgroundColor() {
  return FSubImage ? FSubImage->ActiveColorMap().ColorAt(BackgroundColorIndex()) : clNone;
}

// giflib, and readers made like it, take the byte after an extension without data sub-blocks for another
// sub-block and lose their way in the file; such a block holds nothing, so it is left out.
void TGIFCommentExtension::SaveToStream(QIODevice& Stream) {
  // True for an empty list as well as for one of empty lines only.
  if (std::all_of(FText.cbegin(), FText.cend(), [](const QString& line) { return line.isEmpty(); })) return;
  TGIFExtension::SaveToStream(Stream);
  WriteSubBlockStrings(Stream, FText);
}

void TGIFCommentExtension::LoadFromStream(QIODevice& Stream) {
  TGIFExtension::LoadFromStream(Stream);
  ReadSubBlockStrings(Stream, FText);
}

namespace {

// A field filled to its end has no terminating zero, so the length is bounded by size too.
QString FieldText(const uint8_t* field, int size) {
  int n = 0;
  while (n < size && field[n] != 0) ++n;
  return FromAnsi(QByteArrayView(reinterpret_cast<const char*>(field), n));
}

// Longer text is cut to the field, and text that just fits gets no zero. "ABC" in 8 bytes becomes
// the letters, a zero and four spaces, and FieldText reads it back as "ABC".
void SetFieldText(uint8_t* field, int size, const QString& value) {
  const QByteArray bytes = ToAnsi(value);
  if (bytes.size() >= size) {
    std::memcpy(field, bytes.constData(), size);
    return;
  }
  std::memcpy(field, bytes.constData(), bytes.size());
  field[bytes.size()] = 0;
  for (qsizetype i = bytes.size() + 1; i < size; ++i) field[i] = ' ';
}

}  // namespace

QString TGIFApplicationExtension::Identifier() const { return FieldText(FIdent.data(), 8); }
void TGIFApplicationExtension::SetIdentifier(const QString& Value) { SetFieldText(FIdent.data(), 8, Value); }
// The authentication code is the last three of the 11 identifier bytes, right after the eight of
// Identifier.
QString TGIFApplicationExtension::Authentication() const { return FieldText(FIdent.data() + 8, 3); }
void TGIFApplicationExtension::SetAuthentication(const QString& Value) { SetFieldText(FIdent.data() + 8, 3, Value); }

void TGIFApplicationExtension::SaveToStream(QIODevice& Stream) {
  TGIFExtension::SaveToStream(Stream);
  WriteStreamByte(Stream, FBlockSize);
  // With size 10 the eleventh identifier byte is not written here; it comes out again as the first
  // byte of the sub-blocks.
  WriteCheck(Stream, FIdent.data(), std::min<int>(FBlockSize, 11));
  WriteCheck(Stream, FBlockRest.data(), qint64(FBlockRest.size()));
  WriteSubBlocks(Stream);
}

void TGIFApplicationExtension::LoadFromStream(QIODevice& Stream) {
  TGIFExtension::LoadFromStream(Stream);
  const uint8_t size = ReadStreamByte(Stream);
  if (size < 10) RaiseGIFError(sBadBlockSize);
  ReadCheck(Stream, FIdent.data(), 11);
  FBlockSize = size;
  // Size 14 leaves 3 bytes beyond the identifier; size 10 would give -1, which the max turns into
  // 0.
  FBlockRest.assign(size_t(std::max(size - 11, 0)), 0);
  // A 10-byte block lends its last identifier byte from the first sub-block.
  if (size == 10) Stream.seek(Stream.pos() - 1);
  ReadCheck(Stream, FBlockRest.data(), qint64(FBlockRest.size()));
  ReadSubBlocks(Stream);
}

void TGIFApplicationExtension::RegisterExtension(const TGIFApplicationIdent& eIdent, const TGIFExtensionClass* eClass) {
  AppExtensionList().Add(eIdent, eClass);
}

// Null means that the stream ended before the size, or within a 10-byte identifier. Sizes other
// than 10 and 11 answer Self, and so does a cut 11-byte identifier.
const TGIFExtensionClass* TGIFApplicationExtension::FindSubExtension(const TGIFExtensionClass* Self,
                                                                     QIODevice& Stream) {
  const qint64 start = Stream.pos();
  uint8_t size;
  if (!TryReadStreamByte(Stream, size)) return nullptr;
  if (size == 10) {
    char ident[10];
    // Registered identifiers have 11 bytes, so a 10-byte one is not looked up at all.
    return Stream.read(ident, 10) == 10 ? &TGIFUnknownAppExtension::Class : nullptr;
  }
  if (size == 11) {
    TGIFApplicationIdent ident;
    if (Stream.read(reinterpret_cast<char*>(ident.data()), 11) == 11) {
      const TGIFExtensionClass* cls = AppExtensionList().FindExt(ident);
      return cls ? cls : &TGIFUnknownAppExtension::Class;
    }
  }
  Stream.seek(start);
  return Self;
}

// A sub-block's size is written as one byte, hence the limit of 255.
TGIFBlock::TGIFBlock(int ASize) : FData(static_cast<size_t>(std::clamp(ASize, 0, 255)), 0) {}

namespace {

// An empty block must not be in the list: its size byte 0 would read as the terminator and end the
// list early.
void WriteBlocks(QIODevice& Stream, const std::vector<TGIFBlock>& Blocks) {
  for (const TGIFBlock& block : Blocks) {
    WriteStreamByte(Stream, static_cast<uint8_t>(block.Size()));
    WriteCheck(Stream, block.Data(), block.Size());
  }
  WriteStreamByte(Stream, 0);
}

void ReadBlocks(QIODevice& Stream, std::vector<TGIFBlock>& Blocks) {
  Blocks.clear();
  // The end of the stream ends the list; a cut block still raises.
  uint8_t size;
  // The bytes 03 AA BB CC 00 give one block of three bytes, and the 0 is consumed without being
  // stored.
  while (TryReadStreamByte(Stream, size) && size != 0) {
    TGIFBlock block(size);
    ReadCheck(Stream, block.Data(), size);
    Blocks.push_back(std::move(block));
  }
}

}  // namespace

void TGIFUnknownAppExtension::WriteSubBlocks(QIODevice& Stream) { WriteBlocks(Stream, FBlocks); }

void TGIFUnknownAppExtension::ReadSubBlocks(QIODevice& Stream) { ReadBlocks(Stream, FBlocks); }

void TGIFUnknownExtension::SaveToStream(QIODevice& Stream) {
  if (FBlocks.empty()) return;  // as an empty comment
  TGIFExtension::SaveToStream(Stream);
  WriteBlocks(Stream, FBlocks);
}

void TGIFUnknownExtension::LoadFromStream(QIODevice& Stream) {
  // The label check passes because FLabel was taken from this very block by the list loader.
  TGIFExtension::LoadFromStream(Stream);
  ReadBlocks(Stream, FBlocks);
}

TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFSubImage* ASubImage) : TGIFApplicationExtension(ASubImage) {
  // For a block made in the program; loading replaces it, so a file's ANIMEXTS1.0 is saved under
  // that name again.
  FIdent = MakeApplicationIdent("NETSCAPE2.0");
}

void TGIFAppExtNSLoop::WriteSubBlocks(QIODevice& Stream) {
  // Size 3, sub-block id 1, then the count low byte first: 500 loops give 03 01 F4 01.
  const uint8_t loops[4] = {3, 1, uint8_t(FLoops), uint8_t(FLoops >> 8)};
  WriteCheck(Stream, loops, 4);
  // The buffer sub-block is optional, and a size of 0 stands for its absence.
  if (FBufferSize != 0) {
    const uint8_t buffer[6] = {5, 2, uint8_t(FBufferSize), uint8_t(FBufferSize >> 8), uint8_t(FBufferSize >> 16),
                               uint8_t(FBufferSize >> 24)};
    WriteCheck(Stream, buffer, 6);
  }
  WriteStreamByte(Stream, 0);
}

// Takes in the loop count and buffer size, and a repeated sub-block overrides the earlier one.
// Other sub-blocks are skipped and so are not written back on saving.
void TGIFAppExtNSLoop::ReadSubBlocks(QIODevice& Stream) {
  for (int n = ReadStreamByte(Stream); n != 0; n = ReadStreamByte(Stream)) {
    const uint8_t id = ReadStreamByte(Stream);
    // n counts the id byte too; remaining is what must still be passed over to reach the next size
    // byte.
    int remaining = n - 1;
    // Only the low three bits of the id decide, so 0x09 is read as a loop count as well.
    if ((id & 7) == 1) {
      if (n < 3) RaiseGIFError(sInvalidData);
      uint8_t b[2];
      ReadCheck(Stream, b, 2);
      FLoops = uint16_t(b[0] | b[1] << 8);
      remaining = n - 3;
    } else if ((id & 7) == 2) {
      if (n < 5) RaiseGIFError(sInvalidData);
      uint8_t b[4];
      ReadCheck(Stream, b, 4);
      // The top byte is widened before the shift, as 0x80 or more would not fit a signed int.
      FBufferSize = uint32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24);
      remaining = n - 5;
    }
    if (remaining > 0) {
      // n is at most 255 with the id already read, so at most 254 bytes are left to skip.
      char skip[255];
      ReadCheck(Stream, skip, remaining);
    }
  }
}

}  // namespace tavrino::gif
