/*
 * Packs a skin's pictures and INI text into one payload, compresses it, wraps it in a versioned
 * record, and takes all of that apart again. The loaders fill a TStoredSkinPayload, which
 * WritePayload and Compress turn into FCompressedStream; the save methods put the record around
 * those bytes. Going back, ReadRecord strips the record, DeCompressToStream expands the bytes and
 * ReadPayload rebuilds pictures and text for TbsSkinData. WritePayload and ReadPayload must keep
 * the same field order, since the payload has no tags. The setters at the end decide which stored
 * skin the component loads.
 */
#include "skin/data/storedskin.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtEndian>

#include "platform/base/safefile.h"
#include "platform/system/inifile.h"
#include "skin/base/bmpfile.h"
#include "skin/base/skinerror.h"
#include "skin/base/skinvalues.h"
#include "skin/base/zlibstream.h"
#include "skin/data/skindata.h"

namespace tavrino::skin {
namespace {

// The two versions are checked separately: this one stands in front of the compressed bytes, the
// next one is the first field inside them.
constexpr int32_t kRecordVersion = 3;
constexpr int32_t kPayloadVersion = 3;

// What a stored skin carries once expanded.
struct TStoredSkinPayload {
  int32_t Version = kPayloadVersion;
  QImage Picture, InActivePicture, Mask;
  std::vector<QImage> ActivePictures;
  QString Text;  // the skin's INI text
};

// Fixed as four little-endian bytes, so the stored form does not depend on the machine.
void PutInt(QByteArray& b, int32_t v) {
  char c[4];
  qToLittleEndian(v, c);
  b.append(c, 4);
}

// The flag is 1 for "no picture" and 0 for "a bitmap follows", the reverse of what one might
// expect.
void PutFlaggedBitmap(QByteArray& b, const QImage& picture) {
  if (picture.isNull()) {
    b.append('\1');
    return;
  }
  b.append('\0');
  b.append(BitmapToBytes(picture));
}

// The text goes last and has no length of its own; the reader takes whatever is left as text, so
// nothing can be added behind it.
QByteArray WritePayload(const TStoredSkinPayload& P) {
  QByteArray b;
  PutInt(b, P.Version);
  PutFlaggedBitmap(b, P.Picture);
  PutFlaggedBitmap(b, P.InActivePicture);
  PutFlaggedBitmap(b, P.Mask);
  PutInt(b, int32_t(P.ActivePictures.size()));
  for (const QImage& picture : P.ActivePictures) b.append(BitmapToBytes(picture));
  // Each line ends with CR LF; UTF-8 keeps every character (see the skin format note).
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  // A text that ends in a line break splits into one empty string too many. It is dropped, so that
  // "a\r\nb\r\n" comes out unchanged rather than with a blank line added.
  QStringList lines = P.Text.split(lineBreak);
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  for (const QString& line : lines) b.append(line.toUtf8()).append("\r\n");
  return b;
}

[[noreturn]] void Damaged() { throw ESkinError(SkinErrorStoredSkinDamaged()); }

// Reads the payload front to back; every length is checked against what is left.
class TPayloadReader {
 public:
  explicit TPayloadReader(const QByteArray& Bytes) : FBytes(Bytes) {}

  int32_t Int() {
    if (Left() < 4) Damaged();
    const int32_t v = qFromLittleEndian<int32_t>(FBytes.constData() + FAt);
    FAt += 4;
    return v;
  }

  // FAt moves past the flag before Bitmap runs, because Bitmap expects to stand on the first byte
  // of the bitmap file.
  QImage FlaggedBitmap() {
    if (Left() < 1) Damaged();
    return FBytes[FAt++] != 0 ? QImage() : Bitmap();
  }

  // A bitmap file is as long as its file header says; Qt's reader gets exactly those bytes.
  QImage Bitmap() {
    const qsizetype size = BitmapLength(QByteArrayView(FBytes).sliced(FAt));
    if (size < 0) Damaged();
    QImage image = BitmapFromBytes(FBytes.mid(FAt, size), QStringLiteral("stored skin"));
    FAt += size;
    return image;
  }

  // Does not move FAt, so it has to be the last read. Big-endian UTF-16 is recognised here by its
  // byte order mark, which is cut off; other text goes to the INI decoder.
  QString RestAsText() const {
    const QByteArray rest = FBytes.mid(FAt);
    if (rest.startsWith("\xFE\xFF"))
      return QStringDecoder(QStringDecoder::Utf16BE)(QByteArrayView(rest).sliced(2));
    return IniFile::DecodeText(rest);
  }

  qsizetype Left() const { return FBytes.size() - FAt; }

 private:
  static uint32_t U32(QByteArrayView b, qsizetype at) { return qFromLittleEndian<uint32_t>(b.data() + at); }
  static int32_t I32(QByteArrayView b, qsizetype at) { return qFromLittleEndian<int32_t>(b.data() + at); }
  static uint16_t U16(QByteArrayView b, qsizetype at) { return qFromLittleEndian<uint16_t>(b.data() + at); }

  // The length of the bitmap file at the start of B, or -1 when its headers do not hold together or
  // it runs past B.
  static qsizetype BitmapLength(QByteArrayView B) {
    // 18 bytes are the 14-byte file header and the 4-byte size that opens the info header, enough
    // for the three fields read next.
    if (B.size() < 18 || !B.startsWith("BM")) return -1;
    // Held in 64 bits so that sums such as 14 + infoSize cannot wrap when a header claims a size
    // near 4 GB.
    const qint64 fileSize = U32(B, 2), bitsAt = U32(B, 10), infoSize = U32(B, 14);
    if (fileSize > B.size() || infoSize < 12 || 14 + infoSize > fileSize || bitsAt < 14 + infoSize || bitsAt > fileSize)
      return -1;
    qint64 width, height, bitCount, compression = 0;
    // The 12-byte info header has 16-bit width and height. The check above already ensures 14 + 12
    // = 26 bytes, which covers the bit count at 24.
    if (infoSize == 12) {
      width = U16(B, 18);
      height = U16(B, 20);
      bitCount = U16(B, 24);
    } else {
      // The compression field ends at byte 34, which is 14 + 20; a shorter info header would not
      // contain it.
      if (infoSize < 20) return -1;
      width = I32(B, 18);
      // A negative height marks rows stored top to bottom. Widening before abs matters, as the
      // lowest 32-bit value has no positive counterpart in 32 bits.
      height = std::abs(qint64(I32(B, 22)));
      bitCount = U16(B, 28);
      compression = U32(B, 30);
    }
    // Uncompressed rows must all be there.
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
    if (uncompressed) {
      if (width < 0) return -1;
      // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 =
      // 4 units, so 16 bytes.
      const qint64 rowBytes = (width * bitCount + 31) / 32 * 4;
      // Divides the available bytes by the height instead of multiplying rowBytes by it, since
      // that product could overflow even 64 bits.
      if (height > 0 && rowBytes > (fileSize - bitsAt) / height) return -1;
    }
    return qsizetype(fileSize);
  }

  // Refers to the caller's bytes, which must outlive the reader.
  const QByteArray& FBytes;
  qsizetype FAt = 0;
};

// A payload of a version above 3 is not read past its version; one below 1 was never written: damaged.
TStoredSkinPayload ReadPayload(const QByteArray& Bytes) {
  TPayloadReader r(Bytes);
  TStoredSkinPayload p;
  p.Version = r.Int();
  // The caller has to look at Version before using the other fields, which are still empty here.
  if (p.Version > kPayloadVersion) return p;
  if (p.Version < 1) Damaged();
  p.Picture = r.FlaggedBitmap();
  p.InActivePicture = r.FlaggedBitmap();
  p.Mask = r.FlaggedBitmap();
  if (p.Version == 2) {
    // Two more pictures that later versions dropped.
    r.FlaggedBitmap();
    r.FlaggedBitmap();
  }
  const int32_t count = r.Int();
  // Checked before the loop, so a forged or broken count cannot start a huge run: with 260 bytes
  // left, at most 10 pictures are accepted.
  if (count < 0 || count > r.Left() / 26) Damaged();  // 26 bytes: the smallest bitmap file header
  for (int32_t i = 0; i < count; ++i) p.ActivePictures.push_back(r.Bitmap());
  p.Text = r.RestAsText();
  return p;
}

QByteArray Compress(const QByteArray& Payload) {
  // QBuffer wants a pointer to a modifiable array, hence the local copy of the constant payload;
  // the bytes are shared, not duplicated, while nobody writes to them.
  QByteArray source = Payload, out;
  QBuffer in(&source), dest(&out);
  in.open(QIODevice::ReadOnly);
  dest.open(QIODevice::WriteOnly);
  CompressSkinStream(in, dest);
  return out;
}

// The record's version and count are read whole, and the count must fit in what is left. Versions 1 to 3
// share one layout (the writer upgrades them to 3); no writer ever made a version below 1, so such a
// record is damaged and is not read.
bool ReadRecord(QIODevice& Stream, QByteArray& Compressed) {
  // Cleared first and filled at the very end, so every early return leaves the result empty.
  Compressed.clear();
  char head[4];
  if (Stream.read(head, 4) != 4) return false;
  const int32_t version = qFromLittleEndian<int32_t>(head);
  // A newer record counts as undamaged: the answer is true with empty bytes, and callers tell this
  // case by the emptiness.
  if (version > kRecordVersion) return true;
  if (version < 1) return false;
  if (Stream.read(head, 4) != 4) return false;
  const int32_t count = qFromLittleEndian<int32_t>(head);
  // A sequential device cannot tell its size, so for it a short record is found by the length
  // check after the read.
  if (count < 0 || (!Stream.isSequential() && count > Stream.size() - Stream.pos())) return false;
  QByteArray bytes = Stream.read(count);
  if (bytes.size() != count) return false;
  Compressed = std::move(bytes);
  return true;
}

}  // namespace

TbsCompressedStoredSkin::TbsCompressedStoredSkin(QObject* AOwner) : QObject(AOwner) {}
TbsCompressedStoredSkin::~TbsCompressedStoredSkin() = default;

void TbsCompressedStoredSkin::LoadFromIniFile(const QString& AFileName) {
  QFile file(AFileName);
  if (!file.open(QIODevice::ReadOnly)) throw ESkinError(SkinErrorCannotOpen(AFileName));
  TStoredSkinPayload p;
  p.Text = IniFile::DecodeText(file.readAll());
  IniFile ini;
  ini.SetText(p.Text);
  if (!IsSkinIniFile(ini)) return;
  const QString folder = QFileInfo(AFileName).absolutePath() + u'/';
  // Cleared after the section check, so a file that is no skin keeps the old content, and before
  // the pictures load, so one that raises leaves nothing stale behind.
  FCompressedStream.clear();
  auto picture = [&](const char* key) {
    return LoadSkinPicture(folder, PictureFileName(ini.ReadString(QStringLiteral("PICTURES"), QLatin1String(key))));
  };
  p.Picture = picture("picture");
  p.InActivePicture = picture("inactivepicture");
  p.Mask = picture("mask");
  QStringList names;
  IniReadStrings(ini, QStringLiteral("PICTURES"), QStringLiteral("activepictures"), names);
  // Active pictures have no flag byte in the payload, so there is no way to store one as absent.
  for (const QString& name : names) p.ActivePictures.push_back(ReadBitmapFile(SkinPicturePath(folder, PictureFileName(name))));
  FCompressedStream = Compress(WritePayload(p));
}

// The INI text is generated from the component's current fields, not taken from the file it was
// loaded from.
void TbsCompressedStoredSkin::LoadFromSkinData(TbsSkinData& ASkinData) {
  TStoredSkinPayload p;
  p.Picture = ASkinData.FPicture;
  p.InActivePicture = ASkinData.FInActivePicture;
  p.Mask = ASkinData.FMask;
  p.ActivePictures = ASkinData.FActivePictures;
  IniFile ini;
  WriteSkinSections(ASkinData, ini);
  p.Text = ini.Text();
  FCompressedStream = Compress(WritePayload(p));
}

bool TbsCompressedStoredSkin::LoadFromCompressFile(const QString& AFileName) {
  FCompressedStream.clear();
  QFile file(AFileName);
  if (!file.open(QIODevice::ReadOnly)) throw ESkinError(SkinErrorCannotOpen(AFileName));
  return ReadRecord(file, FCompressedStream);
}

bool TbsCompressedStoredSkin::LoadFromCompressStream(QIODevice& Stream) {
  FCompressedStream.clear();
  // The record must begin at position 0; the position the caller left the stream at is not used.
  Stream.seek(0);
  return ReadRecord(Stream, FCompressedStream);
}

void TbsCompressedStoredSkin::SaveToCompressStream(QIODevice& Stream) const {
  // Put together in memory first, so that one write and one length comparison cover the header and
  // the data.
  QByteArray record;
  PutInt(record, kRecordVersion);
  PutInt(record, int32_t(FCompressedStream.size()));
  record.append(FCompressedStream);
  if (Stream.write(record) != record.size()) throw ESkinError(SkinErrorStreamWrite());
}

void TbsCompressedStoredSkin::SaveToCompressFile(const QString& AFileName) const {
  if (Empty()) return;
  TSafeFileWriter file(AFileName);
  SaveToCompressStream(file);
  // A failed write raises inside SaveToCompressStream, so Commit is not reached with an incomplete
  // record.
  if (!file.Commit()) throw ESkinError(SkinErrorCannotWrite(AFileName, file.ErrorText()));
}

bool TbsCompressedStoredSkin::DeCompressToStream(QIODevice& S) const {
  QByteArray compressed = FCompressedStream;
  QBuffer source(&compressed);
  source.open(QIODevice::ReadOnly);
  return DecompressSkinStream(S, source);
}

// The stored skin is created with the item, so Skin() can be used at once, even before anything is
// loaded.
TbsSkinListItem::TbsSkinListItem(TbsSkinListItems& Collection)
    : FCollection(Collection), FSkin(std::make_unique<TbsCompressedStoredSkin>()) {}

TbsSkinListItem::~TbsSkinListItem() = default;

// Searches by address, so the answer follows the item when earlier ones are deleted; -1 means the
// collection does not hold it.
int TbsSkinListItem::Index() const {
  for (int i = 0; i < FCollection.Count(); ++i)
    if (&FCollection.Items(i) == this) return i;
  return -1;
}

void TbsSkinListItem::Assign(const TbsSkinListItem& Source) {
  Description = Source.Description;
  FileName = Source.FileName;
  CompressedFileName = Source.CompressedFileName;
  Name = Source.Name;
  FSkin->Description = Source.FSkin->Description;
  FSkin->FileName = Source.FSkin->FileName;
  FSkin->CompressedFileName = Source.FSkin->CompressedFileName;
  // These are the stored skin's own ReadData and WriteData, which pass the bare compressed bytes,
  // unlike the item's methods of the same name, which use a whole record.
  FSkin->ReadData(Source.FSkin->WriteData());
}

// A damaged or newer record raises nothing here and leaves the item's skin empty.
void TbsSkinListItem::ReadData(const QByteArray& Data) {
  QByteArray bytes = Data;
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  FSkin->LoadFromCompressStream(stream);
}

QByteArray TbsSkinListItem::WriteData() const {
  QByteArray bytes;
  QBuffer stream(&bytes);
  stream.open(QIODevice::WriteOnly);
  FSkin->SaveToCompressStream(stream);
  return bytes;
}

TbsSkinListItem& TbsSkinListItems::Add() {
  FItems.push_back(std::make_unique<TbsSkinListItem>(*this));
  // The item is already in the list, so size() - 1 is its index and the first one becomes
  // "bsSkin0". Delete does not rename the items that follow.
  FItems.back()->Name = QStringLiteral("bsSkin%1").arg(FItems.size() - 1);
  return *FItems.back();
}

// Destroys the item with its stored skin; later items move down by one index.
void TbsSkinListItems::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw ESkinError(SkinErrorListIndex(Index));
  FItems.erase(FItems.begin() + Index);
}

void TbsSkinListItems::Assign(const TbsSkinListItems& Source) {
  // Without this, Clear would destroy the very items about to be copied.
  if (&Source == this) return;
  Clear();
  for (int i = 0; i < Source.Count(); ++i) Add().Assign(Source.Items(i));
}

// The stored-skin members of the skin data component.

TbsCompressedStoredSkin* TbsSkinData::CompressedStoredSkin() const { return FCompressedStoredSkin; }
TbsCompressedSkinList* TbsSkinData::SkinList() const { return FSkinList; }

// A null or empty stored skin keeps the current skin. Otherwise the order is expand, parse, trial
// read, and then replace between BeginSkinChange and EndSkinChange.
void TbsSkinData::LoadCompressedStoredSkin(TbsCompressedStoredSkin* AStoredSkin) {
  if (!AStoredSkin || AStoredSkin->Empty()) return;
  // Everything is decoded and read once on the side before the current skin goes, so that a damaged
  // stored skin raises and leaves it in place.
  QByteArray payload;
  {
    QBuffer out(&payload);
    out.open(QIODevice::WriteOnly);
    // Compressed data cut short would still give a payload, with its INI text cut.
    if (!AStoredSkin->DeCompressToStream(out)) Damaged();
  }
  TStoredSkinPayload p = ReadPayload(payload);
  if (p.Version > kPayloadVersion) {
    // A newer skin than this reader knows clears the old one, and the change ends there.
    BeginSkinChange();
    AbandonSkinChange();
    return;
  }
  IniFile ini;
  ini.SetText(p.Text);
  {
    TbsSkinData trial;
    trial.FBuilderMode = true;
    trial.ReadSkinSections(ini, QString());
  }
  BeginSkinChange();
  // The pictures are in place before the sections are read and before EndSkinChange closes the
  // change.
  FPicture = std::move(p.Picture);
  FInActivePicture = std::move(p.InActivePicture);
  FMask = std::move(p.Mask);
  FActivePictures = std::move(p.ActivePictures);
  ReadSkinSections(ini, QString());
  EndSkinChange();
}

// A damaged record raises, but a newer record version loads as empty and so leaves the current
// skin as it is.
void TbsSkinData::LoadFromCompressedFile(const QString& FileName) {
  TbsCompressedStoredSkin stored;
  if (!stored.LoadFromCompressFile(FileName)) throw ESkinError(SkinErrorStoredSkinDamaged());
  LoadCompressedStoredSkin(&stored);
}

void TbsSkinData::SaveToCompressedFile(const QString& FileName) {
  TbsCompressedStoredSkin stored;
  stored.LoadFromSkinData(*this);
  stored.SaveToCompressFile(FileName);
}

// Setting null detaches the stored skin and keeps the skin that was loaded from it.
void TbsSkinData::SetCompressedStoredSkin(TbsCompressedStoredSkin* Value) {
  FCompressedStoredSkin = Value;
  if (Value) LoadCompressedStoredSkin(Value);
}

void TbsSkinData::SetSkinList(TbsCompressedSkinList* Value) {
  FSkinList = Value;
  // An index set before the list existed takes effect here; one outside the list loads nothing.
  if (Value && FSkinIndex >= 0 && FSkinIndex < Value->Skins().Count())
    LoadCompressedStoredSkin(&Value->Skins().Items(FSkinIndex).Skin());
}

void TbsSkinData::SetSkinIndex(int Value) {
  if (Value == FSkinIndex) return;
  if (!FSkinList) {
    // Without a list there is no range to check against, so the value is kept as given until
    // SetSkinList uses it.
    FSkinIndex = Value;
    return;
  }
  // With a list, an index out of range is ignored and the old index stays.
  if (Value < 0 || Value >= FSkinList->Skins().Count()) return;
  FSkinIndex = Value;
  LoadCompressedStoredSkin(&FSkinList->Skins().Items(Value).Skin());
}

}  // namespace tavrino::skin
