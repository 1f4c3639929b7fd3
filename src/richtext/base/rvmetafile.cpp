#include "richtext/base/rvmetafile.h"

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

uint32_t U32(QByteArrayView b, qsizetype at) { return qFromLittleEndian<uint32_t>(b.data() + at); }
uint16_t U16(QByteArrayView b, qsizetype at) { return qFromLittleEndian<uint16_t>(b.data() + at); }
int16_t S16(QByteArrayView b, qsizetype at) { return qFromLittleEndian<int16_t>(b.data() + at); }

bool IsEnhanced(QByteArrayView data) {
  return data.size() >= 88 && U32(data, 0) == EMR_HEADER && U32(data, 40) == kEmfSignature;
}

bool IsPlaceable(QByteArrayView data) { return data.size() >= kPlaceableSize && U32(data, 0) == kPlaceableKey; }

// The enhanced record a Windows metafile record becomes, and where its packed bitmap starts (0: none).
struct WmfMapping {
  uint16_t Function;
  uint32_t Type;
  qsizetype DibAt;
};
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
  if (infoSize < 0) return;
  r.BitmapInfo = dib.first(infoSize);
  r.Bits = dib.sliced(infoSize);
}

bool EnumEnhanced(QByteArrayView data, const std::function<bool(const TMetafileRecord&)>& proc) {
  qsizetype pos = 0;
  while (pos + 8 <= data.size()) {
    const uint32_t type = U32(data, pos), size = U32(data, pos + 4);
    if (size < 8 || size > uint64_t(data.size() - pos)) return false;
    TMetafileRecord r{type, data.sliced(pos, size), {}, {}};
    if ((type == EMR_STRETCHDIBITS || type == EMR_SETDIBITSTODEVICE) && size >= 64) {
      const uint32_t offBmi = U32(r.Bytes, 48), cbBmi = U32(r.Bytes, 52), offBits = U32(r.Bytes, 56),
                     cbBits = U32(r.Bytes, 60);
      if (uint64_t(offBmi) + cbBmi <= size && uint64_t(offBits) + cbBits <= size) {
        r.BitmapInfo = r.Bytes.sliced(offBmi, cbBmi);
        r.Bits = r.Bytes.sliced(offBits, cbBits);
      }
    }
    if (!proc(r) || type == EMR_EOF) return true;
    pos += size;
  }
  return true;
}

bool EnumWindows(QByteArrayView data, const std::function<bool(const TMetafileRecord&)>& proc) {
  if (IsPlaceable(data)) data = data.sliced(kPlaceableSize);
  if (data.size() < kWmfHeaderSize || U16(data, 2) != 9) return false;
  qsizetype pos = kWmfHeaderSize;
  while (pos + 6 <= data.size()) {
    const uint64_t size = uint64_t(U32(data, pos)) * 2;
    const uint16_t function = U16(data, pos + 4);
    if (size < 6 || size > uint64_t(data.size() - pos)) return false;
    // Records no mapping names stand for drawing, which the enumeration's callers refuse.
    TMetafileRecord r{0x10000u | function, data.sliced(pos, qsizetype(size)), {}, {}};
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

bool EnumMetafileRecords(const QByteArray& data, const std::function<bool(const TMetafileRecord&)>& proc) {
  if (IsEnhanced(data)) return EnumEnhanced(data, proc);
  return EnumWindows(data, proc);
}

const TGraphicClassInfo TMetafile::ClassInfo{"TMetafile", nullptr, []() -> std::unique_ptr<TGraphic> {
                                               return std::make_unique<TMetafile>();
                                             }};

int TMetafile::Width() const { return FHandle ? RV_MulDiv(MMWidth, 96, 2540) : 0; }
int TMetafile::Height() const { return FHandle ? RV_MulDiv(MMHeight, 96, 2540) : 0; }

void TMetafile::Assign(const TGraphic& source) {
  const auto* other = dynamic_cast<const TMetafile*>(&source);
  if (!other) TGraphic::Assign(source);
  if (other == this) return;
  FData = other->FData;
  FHandle = other->FHandle;
  Enhanced = other->Enhanced;
  Inch = other->Inch;
  MMWidth = other->MMWidth;
  MMHeight = other->MMHeight;
}

void TMetafile::LoadFromStream(QIODevice& stream) {
  const QByteArray data = stream.readAll();
  if (IsEnhanced(data)) {
    SetHandle(std::make_shared<const QByteArray>(data));
  } else if (IsPlaceable(data) && data.size() >= kPlaceableSize + kWmfHeaderSize) {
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
  QByteArray header(kPlaceableSize, '\0');
  qToLittleEndian<uint32_t>(kPlaceableKey, header.data());
  qToLittleEndian<int16_t>(int16_t(RV_MulDiv(MMWidth, inch, 2540)), header.data() + 10);
  qToLittleEndian<int16_t>(int16_t(RV_MulDiv(MMHeight, inch, 2540)), header.data() + 12);
  qToLittleEndian<uint16_t>(uint16_t(inch), header.data() + 14);
  uint16_t checksum = 0;
  for (int i = 0; i < 10; ++i) checksum ^= U16(header, i * 2);
  qToLittleEndian<uint16_t>(checksum, header.data() + 20);
  stream.write(header);
  stream.write(*FHandle);
}

void TMetafile::SetHandle(HENHMETAFILE handle) {
  FHandle = std::move(handle);
  FData.clear();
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

}  // namespace tavrino::rv
