/*
 * Holds the shared loading and saving of graphics, the raster bitmap, and the decoding of
 * device-independent bitmaps. A loaded bitmap is kept as a 32-bit QImage, and its transparent
 * colour is not applied to those pixels but to the copy that ToImage makes, which is also what
 * Draw paints. The byte and file helpers funnel into the virtual LoadFromStream and SaveToStream.
 * For a packed DIB, PackedDIBInfoSize tells where the header block ends and the pixel bits start,
 * which are the two parts DIBToImage takes.
 */
#include "richtext/base/rvbitmap.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvstrings.h"

namespace tavrino::rv {

// Compares addresses along the Parent chain, so a class must have a single info object. A class
// counts as its own descendant, and a null ancestor gives false.
bool TGraphicClassInfo::InheritsFrom(const TGraphicClassInfo* ancestor) const {
  for (const TGraphicClassInfo* c = this; c; c = c->Parent)
    if (c == ancestor) return true;
  return false;
}

// The refusal that derived classes fall back on: TBitmap::Assign comes here when a source that is
// not empty has no pixels to give.
void TGraphic::Assign(const TGraphic& source) {
  throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(source.ClassName(), ClassName()));
}

void TGraphic::LoadFromBytes(const QByteArray& bytes) {
  // QBuffer wants a non-const array; the copy shares its data with the argument until one of them
  // is changed.
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  LoadFromStream(buffer);
}

QByteArray TGraphic::SaveToBytes() const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  SaveToStream(buffer);
  return bytes;
}

void TGraphic::LoadFromFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) throw EStreamError(QStringLiteral("Cannot open file \"%1\"").arg(fileName));
  LoadFromStream(file);
}

// ---- TBitmap

const TGraphicClassInfo TBitmap::ClassInfo{"TBitmap", nullptr, []() -> std::unique_ptr<TGraphic> {
                                             return std::make_unique<TBitmap>();
                                           }};

void TBitmap::Assign(const TGraphic& source) {
  if (&source == this) return;
  // Another bitmap is taken over with its pixels untouched and its transparency settings beside
  // them. Any other graphic arrives through ToImage, and this bitmap's own transparency settings
  // then stay as they were.
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
    Image = bitmap->Image;
    FTransparent = bitmap->FTransparent;
    TransparentMode = bitmap->TransparentMode;
    FTransparentColor = bitmap->FTransparentColor;
    return;
  }
  QImage image = source.ToImage();
  // A null image is an error only if the source claims a size. An empty source passes and leaves
  // this bitmap empty.
  if (image.isNull() && !source.Empty()) TGraphic::Assign(source);
  // A picture with see-through parts keeps them as alpha.
  Image = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                  : image.convertToFormat(QImage::Format_RGB32);
}

void TBitmap::LoadFromStream(QIODevice& stream) {
  QImage image;
  // Reads to the end of the stream, so nothing may follow the picture; ReadData cuts its block out
  // first for that reason. Image is replaced after the decoding has succeeded, so a failed load
  // keeps the old picture.
  if (!image.loadFromData(stream.readAll(), "BMP")) throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
  Image = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                  : image.convertToFormat(QImage::Format_RGB32);
}

void TBitmap::SaveToStream(QIODevice& stream) const {
  if (Image.isNull()) return;  // an empty bitmap saves nothing
  if (!Image.save(&stream, "BMP")) throw EStreamError(QStringLiteral("Stream write error"));
}

// In a component stream the bitmap's bytes follow their 4-byte length.
void TBitmap::ReadData(QIODevice& stream) {
  char size[4];
  if (stream.read(size, 4) != 4) throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
  const qint32 n = qFromLittleEndian<qint32>(size);
  // Checked before the read, so a damaged length asks for no memory: the bytes FF FF FF FF read as
  // -1 and are refused.
  if (n < 0 || n > stream.bytesAvailable()) throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
  QByteArray bytes = stream.read(n);
  // Length 0 is how WriteData stores an empty bitmap. LoadFromBytes would raise an error on it,
  // since no bytes are no BMP.
  if (n == 0) {
    Image = QImage();
    return;
  }
  LoadFromBytes(bytes);
}

void TBitmap::WriteData(QIODevice& stream) const {
  // The bytes are collected first because their length goes in front of them. An empty bitmap
  // becomes four zero bytes.
  const QByteArray bytes = SaveToBytes();
  char size[4];
  qToLittleEndian<qint32>(static_cast<qint32>(bytes.size()), size);
  stream.write(size, 4);
  stream.write(bytes);
}

TColor TBitmap::TransparentColor() const {
  if (TransparentMode == tmFixed && FTransparentColor != clDefault) return FTransparentColor;
  if (Image.isNull()) return clDefault;
  // The mask drops the alpha byte that QRgb carries on top, leaving the bare colour. The last row
  // is the bottom one, since QImage counts rows from the top.
  return FromQRgb(Image.pixel(0, Image.height() - 1) & 0xFFFFFF);
}

void TBitmap::SetTransparentColor(TColor color) {
  FTransparentColor = color;
  TransparentMode = color == clDefault ? tmAuto : tmFixed;
}

void TBitmap::SetSize(int width, int height) {
  // The old pixels are dropped, not scaled or cropped. A side of zero or less gives a null image,
  // so the bitmap then counts as empty.
  Image = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  Image.fill(Qt::white);
}

QImage TBitmap::ToImage() const {
  if (!FTransparent || Image.isNull()) return Image;
  const QRgb key = ToQRgb(TransparentColor()) & 0xFFFFFF;
  // Writing through scanLine detaches this copy, so Image keeps its pixels even when it already
  // has the ARGB32 format. Pixels are matched by colour without alpha, and a match loses both
  // colour and alpha.
  QImage masked = Image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < masked.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
    for (int x = 0; x < masked.width(); ++x)
      if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
  }
  return masked;
}

void TBitmap::Draw(TCanvas& canvas, const QRect& rect) const {
  if (!Image.isNull()) canvas.DrawImage(rect, ToImage());
}

int TCustomImageList::Add(const QImage& image) {
  // Scaling ignores the aspect ratio: a 32x16 image put into a 16x16 list is squeezed to half its
  // width.
  QImage scaled = image.size() == QSize(FWidth, FHeight) ? image : image.scaled(FWidth, FHeight);
  FImages.push_back(scaled.convertToFormat(QImage::Format_ARGB32));
  return Count() - 1;
}

// ---- device-independent bitmaps

namespace {

// Neither reader checks bounds; callers must have made sure that the bytes from at onwards lie
// within the view.
uint32_t U32(QByteArrayView b, qsizetype at) { return qFromLittleEndian<uint32_t>(b.data() + at); }
uint16_t U16(QByteArrayView b, qsizetype at) { return qFromLittleEndian<uint16_t>(b.data() + at); }

// What our own decoder does not take (compressed, bit fields, 16 bits) goes through the BMP reader of Qt,
// fed a file header in front of the block.
QImage DecodeAsBmpFile(QByteArrayView info, QByteArrayView bits) {
  // The 14-byte file header needs the total size at offset 2 and the start of the pixels at offset
  // 10; the rest stays zero. A 40-byte info block without palette puts the pixels at 54. If Qt
  // cannot read the result, the image stays null.
  QByteArray file(14, '\0');
  file[0] = 'B';
  file[1] = 'M';
  qToLittleEndian<uint32_t>(uint32_t(14 + info.size() + bits.size()), file.data() + 2);
  qToLittleEndian<uint32_t>(uint32_t(14 + info.size()), file.data() + 10);
  file.append(info.data(), info.size());
  file.append(bits.data(), bits.size());
  QImage image;
  image.loadFromData(file, "BMP");
  return image;
}

}  // namespace

qsizetype PackedDIBInfoSize(QByteArrayView dib) {
  if (dib.size() < 12) return -1;
  const uint32_t headerSize = U32(dib, 0);
  qsizetype size;
  if (headerSize == 12) {
    const int bitCount = U16(dib, 10);
    // This old header has palette entries of 3 bytes: 8 bits per pixel give 12 + 768 = 780, 4 bits
    // give 12 + 48 = 60.
    size = 12 + (bitCount <= 8 ? qsizetype(3) << bitCount : 0);
  } else if (headerSize >= 40 && headerSize <= uint32_t(dib.size())) {
    const int bitCount = U16(dib, 14);
    const uint32_t compression = U32(dib, 16), colorsUsed = U32(dib, 32);
    if (colorsUsed > 256 && bitCount <= 8) return -1;
    // A colour count of 0 means the full palette for up to 8 bits and none above: an 8-bit image
    // with a 40-byte header takes 40 + 256 * 4 = 1064. The three colour masks add 12 bytes only
    // after a 40-byte header, as longer ones contain them.
    const qsizetype colors = colorsUsed ? colorsUsed : (bitCount <= 8 ? qsizetype(1) << bitCount : 0);
    if (colorsUsed > 0x10000) return -1;
    size = headerSize + colors * 4 + (headerSize == 40 && compression == 3 ? 12 : 0);
  } else {
    return -1;
  }
  return size <= dib.size() ? size : -1;
}

QImage DIBToImage(QByteArrayView info, QByteArrayView bits) {
  if (info.size() < 12) return {};
  const uint32_t headerSize = U32(info, 0);
  if (headerSize > uint32_t(info.size())) return {};
  // 64 bits let the height be negated without overflow: -2147483648 becomes 2147483648, which the
  // size limit then refuses.
  int64_t width, height;
  int bitCount;
  uint32_t compression = 0, colorsUsed = 0;
  int paletteEntrySize = 4;
  if (headerSize == 12) {  // BITMAPCOREHEADER
    width = U16(info, 4);
    height = int16_t(U16(info, 6));
    bitCount = U16(info, 10);
    paletteEntrySize = 3;
  } else if (headerSize >= 40) {
    width = int32_t(U32(info, 4));
    height = int32_t(U32(info, 8));
    bitCount = U16(info, 14);
    compression = U32(info, 16);
    colorsUsed = U32(info, 32);
  } else {
    return {};
  }
  // A negative height marks rows stored from the top down; otherwise the bottom row comes first.
  const bool topDown = height < 0;
  height = std::abs(height);
  if (width <= 0 || height <= 0 || width > 0x8000 || height > 0x8000) return {};
  const bool ours = compression == 0 && (bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 ||
                                         bitCount == 32);
  if (!ours) return DecodeAsBmpFile(info, bits);
  std::vector<QRgb> palette;
  if (bitCount <= 8) {
    const uint32_t count = colorsUsed ? std::min<uint32_t>(colorsUsed, 1u << bitCount) : 1u << bitCount;
    for (uint32_t i = 0; i < count; ++i) {
      const qsizetype at = headerSize + i * paletteEntrySize;
      if (at + 3 > info.size()) break;
      palette.push_back(qRgb(uint8_t(info[at + 2]), uint8_t(info[at + 1]), uint8_t(info[at])));
    }
    // Filled up with black so that any index a pixel can hold is valid. With 4 bits and 3 colours,
    // indices 3 to 15 give black; a palette cut short by the end of the block is treated the same
    // way.
    palette.resize(size_t(1) << bitCount, qRgb(0, 0, 0));
  }
  // Rows are padded to whole groups of 4 bytes: 5 pixels of 24 bits need 15 bytes and take 16. The
  // check below covers all rows at once, so the loops need none of their own.
  const int64_t stride = ((width * bitCount + 31) / 32) * 4;
  if (stride * height > bits.size()) return {};
  QImage image(int(width), int(height), bitCount == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int64_t row = 0; row < height; ++row) {
    const auto* src = reinterpret_cast<const uint8_t*>(bits.data()) + (topDown ? row : height - 1 - row) * stride;
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(row)));
    for (int64_t x = 0; x < width; ++x) {
      switch (bitCount) {
        // The leftmost pixel sits in the highest bits: with 1 bit, x = 9 reads bit 6 of byte 1;
        // with 4 bits, an even x takes the upper half.
        case 1: out[x] = palette[(src[x / 8] >> (7 - x % 8)) & 1]; break;
        case 4: out[x] = palette[(src[x / 2] >> (x % 2 ? 0 : 4)) & 15]; break;
        case 8: out[x] = palette[src[x]]; break;
        case 24: out[x] = qRgb(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]); break;
        default: out[x] = qRgba(src[x * 4 + 2], src[x * 4 + 1], src[x * 4], src[x * 4 + 3]); break;
      }
    }
  }
  return image;
}

}  // namespace tavrino::rv
