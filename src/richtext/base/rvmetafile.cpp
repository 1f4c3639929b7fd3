/*
 * Reads, keeps and builds metafiles as raw record bytes. The enumerator tells an enhanced metafile
 * by its header and gives other data to the Windows reader, which translates known record
 * functions into EMR_ types so that one callback serves both kinds. TMetafile holds the loaded
 * file in FData and the bare records in FHandle; saving prefers FData, and SetHandle clears it.
 * MetafileOfBitmap goes the other way: it packs an image into a 24-bit DIB, wraps that in
 * hand-laid records and adopts them through SetHandle.
 */
#include "richtext/base/rvmetafile.h"

#include <QPainter>
#include <QtEndian>
#include <algorithm>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvpictures.h"
#include "richtext/base/rvunits.h"

namespace tavrino::rv {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr qsizetype kPlaceableSize = 22, kWmfHeaderSize = 18;

// None of these three readers checks bounds, so the caller must have tested the size of the view
// first.
uint32_t U32(QByteArrayView b, qsizetype at) { return qFromLittleEndian<uint32_t>(b.data() + at); }
uint16_t U16(QByteArrayView b, qsizetype at) { return qFromLittleEndian<uint16_t>(b.data() + at); }
int16_t S16(QByteArrayView b, qsizetype at) { return qFromLittleEndian<int16_t>(b.data() + at); }

bool IsEnhanced(QByteArrayView data) {
  // The 88 bytes cover the signature at 40 and also the frame at 24 to 39, which SetHandle reads
  // without a further size test.
  return data.size() >= 88 && U32(data, 0) == EMR_HEADER && U32(data, 40) == kEmfSignature;
}

bool IsPlaceable(QByteArrayView data) { return data.size() >= kPlaceableSize && U32(data, 0) == kPlaceableKey; }

// The enhanced record a Windows metafile record becomes, and where its packed bitmap starts (0: none).
struct WmfMapping {
  uint16_t Function;
  uint32_t Type;
  qsizetype DibAt;
};
// DibAt counts bytes from the start of the record, its 6-byte size and function included. For
// 0x0F43 that is 6 + 22 bytes of parameters = 28, the layout WindowsMetafileRecords writes.
constexpr WmfMapping kWmfRecords[] = {
    {0x0000, EMR_EOF, 0},           {0x020C, EMR_SETWINDOWEXTEX, 0},   {0x020B, EMR_SETWINDOWORGEX, 0},
    {0x020E, EMR_SETVIEWPORTEXTEX, 0}, {0x020D, EMR_SETVIEWPORTORGEX, 0}, {0x0103, EMR_SETMAPMODE, 0},
    {0x0107, EMR_SETSTRETCHBLTMODE, 0}, {0x0209, EMR_SETTEXTCOLOR, 0},   {0x0201, EMR_SETBKCOLOR, 0},
    {0x001E, EMR_SAVEDC, 0},        {0x0127, EMR_RESTOREDC, 0},        {0x012D, EMR_SELECTOBJECT, 0},
    {0x0234, EMR_SELECTPALETTE, 0}, {0x0626, EMR_GDICOMMENT, 0},       {0x0213, EMR_LINETO, 0},
    {0x0F43, EMR_STRETCHDIBITS, 28}, {0x0B41, EMR_STRETCHDIBITS, 26},   {0x0D33, EMR_SETDIBITSTODEVICE, 24},
    {0x0940, EMR_BITBLT, 0},
};

void SplitPackedDIB(QByteArrayView dib, TMetafileRecord& r) {
  const qsizetype infoSize = PackedDIBInfoSize(dib);
  // Both views stay empty here, so the callback still gets the record but sees no bitmap in it.
  if (infoSize < 0) return;
  r.BitmapInfo = dib.first(infoSize);
  r.Bits = dib.sliced(infoSize);
}

bool EnumEnhanced(QByteArrayView data, const std::function<bool(const TMetafileRecord&)>& proc) {
  qsizetype pos = 0;
  while (pos + 8 <= data.size()) {
    const uint32_t type = U32(data, pos), size = U32(data, pos + 4);
    // A size below 8 must end the walk: with 0, pos would never advance.
    if (size < 8 || size > uint64_t(data.size() - pos)) return false;
    TMetafileRecord r{type, data.sliced(pos, size), {}, {}};
    // The four offset and length fields end at byte 64, hence the minimum size.
    if ((type == EMR_STRETCHDIBITS || type == EMR_SETDIBITSTODEVICE) && size >= 64) {
      const uint32_t offBmi = U32(r.Bytes, 48), cbBmi = U32(r.Bytes, 52), offBits = U32(r.Bytes, 56),
                     cbBits = U32(r.Bytes, 60);
      // The sums are taken in 64 bits: offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32
      // bits and pass. A record that fails the test is still delivered, with empty bitmap views.
      if (uint64_t(offBmi) + cbBmi <= size && uint64_t(offBits) + cbBits <= size) {
        r.BitmapInfo = r.Bytes.sliced(offBmi, cbBmi);
        r.Bits = r.Bytes.sliced(offBits, cbBits);
      }
    }
    // The end record is delivered before the walk stops. A callback that stops early also gives
    // True, since False is kept for malformed data.
    if (!proc(r) || type == EMR_EOF) return true;
    pos += size;
  }
  return true;
}

bool EnumWindows(QByteArrayView data, const std::function<bool(const TMetafileRecord&)>& proc) {
  // Both a whole file and the bare records of a handle are accepted, as the placeable header is
  // optional here.
  if (IsPlaceable(data)) data = data.sliced(kPlaceableSize);
  // The header states its own length in 16-bit words: 9 words are the 18 bytes skipped next.
  if (data.size() < kWmfHeaderSize || U16(data, 2) != 9) return false;
  qsizetype pos = kWmfHeaderSize;
  while (pos + 6 <= data.size()) {
    // Record sizes are in 16-bit words and are widened before doubling; 0x80000003 words would
    // otherwise become 6 bytes and look valid.
    const uint64_t size = uint64_t(U32(data, pos)) * 2;
    const uint16_t function = U16(data, pos + 4);
    if (size < 6 || size > uint64_t(data.size() - pos)) return false;
    // Records no mapping names stand for drawing, which the enumeration's callers refuse.
    TMetafileRecord r{0x10000u | function, data.sliced(pos, qsizetype(size)), {}, {}};
    // Without the 0x10000 bit an unmapped function could pass for an enhanced type: 0x0051 is 81,
    // the number of EMR_STRETCHDIBITS.
    for (const WmfMapping& m : kWmfRecords)
      if (m.Function == function) {
        r.Type = m.Type;
        if (m.DibAt && m.DibAt < r.Bytes.size()) SplitPackedDIB(r.Bytes.sliced(m.DibAt), r);
      }
    if (!proc(r) || function == 0) return true;
    pos += qsizetype(size);
  }
  return true;
}

}  // namespace

// Records ahead of a damaged one have already reached proc when False comes back, so a caller must
// drop what it gathered. The views in a record point into data and last no longer than it does.
bool EnumMetafileRecords(const QByteArray& data, const std::function<bool(const TMetafileRecord&)>& proc) {
  if (IsEnhanced(data)) return EnumEnhanced(data, proc);
  return EnumWindows(data, proc);
}

const TGraphicClassInfo TMetafile::ClassInfo{"TMetafile", nullptr, []() -> std::unique_ptr<TGraphic> {
                                               return std::make_unique<TMetafile>();
                                             }};

// 2540 hundredths of a millimetre are one inch, so an MMWidth of 5080 gives 192 pixels.
int TMetafile::Width() const { return FHandle ? RV_MulDiv(MMWidth, 96, 2540) : 0; }
int TMetafile::Height() const { return FHandle ? RV_MulDiv(MMHeight, 96, 2540) : 0; }

void TMetafile::Assign(const TGraphic& source) {
  const auto* other = dynamic_cast<const TMetafile*>(&source);
  if (!other) TGraphic::Assign(source);
  if (other == this) return;
  FData = other->FData;
  // The handle is shared, not duplicated; its bytes are const, so neither picture can change the
  // other's.
  FHandle = other->FHandle;
  Enhanced = other->Enhanced;
  Inch = other->Inch;
  MMWidth = other->MMWidth;
  MMHeight = other->MMHeight;
}

// Invalid data raise before any member is changed, so the previous picture survives a failed load.
void TMetafile::LoadFromStream(QIODevice& stream) {
  const QByteArray data = stream.readAll();
  if (IsEnhanced(data)) {
    SetHandle(std::make_shared<const QByteArray>(data));
  } else if (IsPlaceable(data) && data.size() >= kPlaceableSize + kWmfHeaderSize) {
    // The corners are left, top, right and bottom at bytes 6, 8, 10 and 12. A width of 2880 units
    // at 1440 an inch becomes 5080, which is 50.8 mm.
    const int width = S16(data, 10) - S16(data, 6), height = S16(data, 12) - S16(data, 8);
    Inch = U16(data, 14);
    // A header without units per inch is taken as twips, as for a metafile made without one.
    const int inch = Inch ? Inch : 1440;
    MMWidth = RV_MulDiv(width, 2540, inch);
    MMHeight = RV_MulDiv(height, 2540, inch);
    Enhanced = false;
    FHandle = std::make_shared<const QByteArray>(data.sliced(kPlaceableSize));
  } else {
    throw EInvalidGraphic(QStringLiteral("Metafile is not valid"));
  }
  // Must come after SetHandle, which clears FData.
  FData = data;
}

void TMetafile::SaveToStream(QIODevice& stream) const {
  if (!FData.isEmpty()) {
    stream.write(FData);
    return;
  }
  if (!FHandle) return;
  if (IsEnhanced(*FHandle)) {
    stream.write(*FHandle);
    return;
  }
  // Records from a handle get the placeable header a Windows metafile file starts with.
  const int inch = Inch ? Inch : 1440;
  // The zero fill leaves the left and top corners at 0, so right and bottom alone carry the size.
  QByteArray header(kPlaceableSize, '\0');
  qToLittleEndian<uint32_t>(kPlaceableKey, header.data());
  qToLittleEndian<int16_t>(int16_t(RV_MulDiv(MMWidth, inch, 2540)), header.data() + 10);
  qToLittleEndian<int16_t>(int16_t(RV_MulDiv(MMHeight, inch, 2540)), header.data() + 12);
  qToLittleEndian<uint16_t>(uint16_t(inch), header.data() + 14);
  uint16_t checksum = 0;
  // The checksum is the XOR of the first ten words, so every field before byte 20 must be filled
  // in by now.
  for (int i = 0; i < 10; ++i) checksum ^= U16(header, i * 2);
  qToLittleEndian<uint16_t>(checksum, header.data() + 20);
  stream.write(header);
  stream.write(*FHandle);
}

void TMetafile::SetHandle(HENHMETAFILE handle) {
  FHandle = std::move(handle);
  FData.clear();
  // For records that are not enhanced, Inch and the sizes keep their old values, and the caller
  // has to set them afterwards.
  Enhanced = FHandle && IsEnhanced(*FHandle);
  if (Enhanced) {
    // rclFrame of the header, in 0.01 mm.
    const QByteArray& data = *FHandle;
    // The frame's corners are any 32-bit numbers: their difference is taken wide and kept in range.
    auto extent = [&](qsizetype to, qsizetype from) {
      return int(std::clamp<int64_t>(int64_t(int32_t(U32(data, to))) - int32_t(U32(data, from)), INT32_MIN, INT32_MAX));
    };
    MMWidth = extent(32, 24);
    MMHeight = extent(36, 28);
    Inch = 0;
  }
}

void TMetafile::Draw(TCanvas& canvas, const QRect& rect) const {
  if (FHandle) canvas.DrawImage(rect, RVBadPictureImage());
}

namespace {

void Put16(QByteArray& out, int v) {
  char b[2];
  qToLittleEndian<uint16_t>(uint16_t(v), b);
  out.append(b, 2);
}

void Put32(QByteArray& out, uint32_t v) {
  char b[4];
  qToLittleEndian<uint32_t>(v, b);
  out.append(b, 4);
}

// A packed 24-bit bottom-up DIB (BITMAPINFOHEADER and bits) of the opaque picture.
QByteArray PackedDIB24(const QImage& image, QByteArray& info) {
  const int w = image.width(), h = image.height();
  // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and a stride of 16.
  const int stride = (w * 3 + 3) & ~3;
  info.clear();
  Put32(info, 40);
  Put32(info, uint32_t(w));
  Put32(info, uint32_t(h));
  Put16(info, 1);
  Put16(info, 24);
  // Six zero fields bring the 16 bytes written so far to the 40 announced at the start.
  for (int i = 0; i < 6; ++i) Put32(info, 0);  // BI_RGB, sizes, resolutions and colours left to the reader
  QByteArray bits(qsizetype(stride) * h, '\0');
  for (int y = 0; y < h; ++y) {
    // A positive height means the bottom row comes first, hence the reversed index. The cast needs
    // 32-bit pixels, which MetafileOfBitmap ensures with Format_RGB32.
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(h - 1 - y));
    char* out = bits.data() + qsizetype(stride) * y;
    for (int x = 0; x < w; ++x) {
      out[x * 3] = char(qBlue(line[x]));
      out[x * 3 + 1] = char(qGreen(line[x]));
      out[x * 3 + 2] = char(qRed(line[x]));
    }
  }
  return bits;
}

constexpr uint32_t kSrcCopy = 0x00CC0020;

// Header, window origin and extent, one META_STRETCHDIB over the whole window, end of file.
QByteArray WindowsMetafileRecords(const QByteArray& info, const QByteArray& bits, QSize source, QSize size) {
  QByteArray body;
  auto record = [&body](int function, std::initializer_list<int> params) {
    // The size counts words: two for itself, one for the function, then the parameters, so the
    // window origin record is 5.
    Put32(body, uint32_t(3 + params.size()));
    Put16(body, function);
    for (int p : params) Put16(body, p);
  };
  record(0x020B, {0, 0});                           // META_SETWINDOWORG: y, x
  record(0x020C, {size.height(), size.width()});  // META_SETWINDOWEXT: y, x
  const qsizetype dibWords = (info.size() + bits.size() + 1) / 2;
  // The 14 words are the 28 bytes ahead of the DIB. This is also the largest record, which the
  // file header has to state.
  const uint32_t stretchWords = uint32_t(14 + dibWords);
  Put32(body, stretchWords);
  Put16(body, 0x0F43);
  Put32(body, kSrcCopy);
  Put16(body, 0);  // DIB_RGB_COLORS
  // Parameters run in reverse order, height before width and y before x, with the source rectangle
  // ahead of the destination.
  for (int v : {source.height(), source.width(), 0, 0, size.height(), size.width(), 0, 0}) Put16(body, v);
  body += info;
  body += bits;
  if (body.size() % 2) body += '\0';
  record(0x0000, {});  // META_EOF
  QByteArray out;
  Put16(out, 1);       // in memory
  Put16(out, 9);       // header words
  Put16(out, 0x0300);  // version
  Put32(out, uint32_t((18 + body.size()) / 2));
  Put16(out, 0);  // objects
  Put32(out, stretchWords);
  Put16(out, 0);
  return out + body;
}

// EMR_HEADER, EMR_STRETCHDIBITS over the frame, EMR_EOF.
QByteArray EnhancedMetafileRecords(const QByteArray& info, const QByteArray& bits, QSize source, QSize size) {
  const int mmW = RV_MulDiv(size.width(), 2540, 96), mmH = RV_MulDiv(size.height(), 2540, 96);
  QByteArray stretch;
  Put32(stretch, EMR_STRETCHDIBITS);
  // The fixed part takes 80 bytes, so the 40-byte info block starts at 80 and the bits at 120;
  // EnumEnhanced finds these offsets at bytes 48 to 63.
  Put32(stretch, uint32_t(80 + info.size() + bits.size()));
  for (int v : {0, 0, size.width() - 1, size.height() - 1}) Put32(stretch, uint32_t(v));  // bounds
  for (int v : {0, 0, 0, 0, source.width(), source.height()}) Put32(stretch, uint32_t(v));
  Put32(stretch, 80);
  Put32(stretch, uint32_t(info.size()));
  Put32(stretch, uint32_t(80 + info.size()));
  Put32(stretch, uint32_t(bits.size()));
  Put32(stretch, 0);  // DIB_RGB_COLORS
  Put32(stretch, kSrcCopy);
  Put32(stretch, uint32_t(size.width()));
  Put32(stretch, uint32_t(size.height()));
  stretch += info;
  stretch += bits;
  QByteArray eof;
  for (uint32_t v : {uint32_t(EMR_EOF), 20u, 0u, 16u, 20u}) Put32(eof, v);
  QByteArray header;
  // The header is built last because it states the length of the whole metafile.
  const uint32_t total = uint32_t(88 + stretch.size() + eof.size());
  Put32(header, EMR_HEADER);
  Put32(header, 88);
  for (int v : {0, 0, size.width() - 1, size.height() - 1}) Put32(header, uint32_t(v));  // bounds, pixels
  for (int v : {0, 0, mmW, mmH}) Put32(header, uint32_t(v));                             // frame, 0.01 mm
  Put32(header, kEmfSignature);
  Put32(header, 0x10000);
  Put32(header, total);
  Put32(header, 3);  // records
  Put16(header, 1);  // handles: the table's reserved first one
  Put16(header, 0);
  Put32(header, 0);  // no description
  Put32(header, 0);
  Put32(header, 0);  // no palette
  // The reference device: 96 pixels an inch.
  Put32(header, 1920);
  Put32(header, 1080);
  // The device size in millimetres: 1920 pixels at 96 an inch are 20 inches, or 508 mm.
  Put32(header, uint32_t(RV_MulDiv(1920, 254, 960)));
  Put32(header, uint32_t(RV_MulDiv(1080, 254, 960)));
  return header + stretch + eof;
}

}  // namespace

std::unique_ptr<TMetafile> MetafileOfBitmap(const QImage& image, bool enhanced, QSize size) {
  // A null image still yields a valid metafile, of one white pixel.
  QImage opaque(image.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  opaque.fill(Qt::white);
  if (!image.isNull()) {
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
  }
  if (size.isEmpty()) size = opaque.size();
  QByteArray info;
  const QByteArray bits = PackedDIB24(opaque, info);
  auto metafile = std::make_unique<TMetafile>();
  if (enhanced) {
    metafile->SetHandle(std::make_shared<const QByteArray>(EnhancedMetafileRecords(info, bits, opaque.size(), size)));
    return metafile;
  }
  metafile->SetHandle(std::make_shared<const QByteArray>(WindowsMetafileRecords(info, bits, opaque.size(), size)));
  // SetHandle cannot take a size from Windows records, so it is set here, after the call. At 96
  // units an inch one window unit is one pixel.
  metafile->Inch = 96;
  metafile->MMWidth = RV_MulDiv(size.width(), 2540, 96);
  metafile->MMHeight = RV_MulDiv(size.height(), 2540, 96);
  return metafile;
}

}  // namespace tavrino::rv
