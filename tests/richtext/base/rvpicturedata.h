/*
 * Makes test pictures in two ways: by encoding a QImage through Qt's writer or the GIF class, and
 * by laying out headers and pixels field by field, low byte first. The metafile helpers nest: a
 * bitmap header and its rows go into a stretch record, and Emf or PlaceableWmf puts a list of
 * finished records between a header and an end record. Sizes and counts are taken from bytes
 * already built, so the inner parts must be complete before they are wrapped.
 */
#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>
#include <initializer_list>

#include "gif/gifimage.h"

// Picture files built in memory: encoded images, icons, and metafiles assembled record by record.
namespace tavrino::rv::test {

inline QImage Filled(int width, int height, QRgb color) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

inline QByteArray Encoded(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  writer.write(image);
  return bytes;
}

inline QByteArray GifBytes(const QImage& image) {
  gif::TGIFImage gif;
  gif.Assign(image);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  gif.SaveToStream(buffer);
  return bytes;
}

// The start of a little-endian TIFF file: the first directory with width and height only.
inline QByteArray TiffBytes(int width, int height) {
  // The explicit length keeps the zero byte, which is half of the 16-bit number 42 and would
  // otherwise end the string.
  QByteArray b("II*\0", 4);
  auto u16 = [&](int v) { b.append(char(v & 0xFF)).append(char(v >> 8 & 0xFF)); };
  auto u32 = [&](uint32_t v) { u16(int(v & 0xFFFF)), u16(int(v >> 16)); };
  u32(8);
  u16(2);
  for (auto [tag, value] : {std::pair{256, width}, std::pair{257, height}}) {
    u16(tag);
    // Type 3 is a 16-bit value; in little-endian order it fills the first two bytes of the
    // four-byte field, so u32 below suits values up to 65535.
    u16(3);
    u32(1);
    u32(uint32_t(value));
  }
  u32(0);
  return b;
}

struct Bytes {
  QByteArray b;
  Bytes& u8(int v) { return b.append(char(v)), *this; }
  Bytes& u16(int v) { return u8(v & 0xFF).u8(v >> 8 & 0xFF); }
  // The 64-bit parameter takes container sizes, unsigned constants and negative coordinates alike;
  // the low 32 bits are written, so -1 becomes four 0xFF bytes.
  Bytes& u32(int64_t v) { return u16(int(v & 0xFFFF)).u16(int(v >> 16 & 0xFFFF)); }
  Bytes& raw(const QByteArray& more) { return b.append(more), *this; }
  // Pads by the length of the whole buffer, so a bitmap row comes out right only if it began at a
  // multiple of 4.
  Bytes& pad4() {
    while (b.size() % 4) b.append('\0');
    return *this;
  }
};

// A 24-bit bottom-up BITMAPINFOHEADER and its bits.
inline QByteArray DibHeader24(int width, int height) {
  return Bytes().u32(40).u32(width).u32(height).u16(1).u16(24).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).b;
}
inline QByteArray DibBits24(const QImage& image) {
  Bytes bits;
  for (int y = image.height() - 1; y >= 0; --y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      bits.u8(qBlue(p)).u8(qGreen(p)).u8(qRed(p));
    }
    // Rows fill whole 4-byte units: three pixels take 9 bytes and are padded to 12.
    bits.pad4();
  }
  return bits.b;
}

// The size counts the 8 bytes of type and size too. Nothing is padded here, so the payload must
// already be a multiple of 4 long.
inline QByteArray EmfRecord(uint32_t type, const QByteArray& payload) {
  return Bytes().u32(type).u32(8 + payload.size()).raw(payload).b;
}

// An enhanced metafile of the records between its header and end record; the frame is in 0.01 mm.
inline QByteArray Emf(std::initializer_list<QByteArray> records, int frameWidth = 2540, int frameHeight = 1270) {
  QByteArray body;
  for (const QByteArray& r : records) body += r;
  const QByteArray eof = EmfRecord(14, Bytes().u32(0).u32(16).u32(20).b);
  Bytes header;
  header.u32(1).u32(88);
  header.u32(0).u32(0).u32(99).u32(49);                    // bounds
  header.u32(0).u32(0).u32(frameWidth).u32(frameHeight);   // frame
  // The record count includes the header and the end record, hence + 2.
  header.u32(0x464D4520).u32(0x10000).u32(88 + body.size() + eof.size()).u32(int(records.size()) + 2);
  header.u16(1).u16(0).u32(0).u32(0).u32(0).u32(1024).u32(768).u32(320).u32(240);
  return header.b + body + eof;
}

inline QByteArray EmfStretchDib(const QImage& image) {
  const QByteArray info = DibHeader24(image.width(), image.height()), bits = DibBits24(image);
  Bytes r;
  r.u32(0).u32(0).u32(image.width()).u32(image.height());  // bounds
  r.u32(0).u32(0).u32(0).u32(0).u32(image.width()).u32(image.height());
  // 80 is the 8 bytes EmfRecord puts in front plus the 72 bytes of fields in r; a field added to r
  // moves both offsets.
  r.u32(80).u32(info.size()).u32(80 + info.size()).u32(bits.size());  // offsets from the record's start
  r.u32(0).u32(0xCC0020).u32(image.width()).u32(image.height());
  return EmfRecord(81, r.b + info + bits);
}

inline QByteArray EmfLineTo(int x, int y) { return EmfRecord(54, Bytes().u32(x).u32(y).b); }
inline QByteArray EmfSetMapMode(int mode) { return EmfRecord(17, Bytes().u32(mode).b); }

inline QByteArray WmfRecord(int function, const QByteArray& params) {
  // Metafile sizes are in 16-bit words and include the 6 bytes before the parameters: an empty
  // record is 3 words. Parameters must have an even length.
  return Bytes().u32((6 + params.size()) / 2).u16(function).raw(params).b;
}

// A Windows metafile with its placeable header: bounding box in units of inch per inch.
inline QByteArray PlaceableWmf(std::initializer_list<QByteArray> records, int width, int height, int inch) {
  QByteArray body;
  for (const QByteArray& r : records) body += r;
  body += WmfRecord(0, {});
  Bytes placeable;
  placeable.u32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(width).u16(height).u16(inch).u32(0).u16(0);
  Bytes header;
  // The size in words covers this 18-byte header and the records, not the placeable header before
  // it.
  header.u16(1).u16(9).u16(0x300).u32((18 + body.size()) / 2).u16(0).u32(0).u16(0);
  return placeable.b + header.b + body;
}

inline QByteArray WmfStretchDib(const QImage& image) {
  Bytes params;
  // Here height comes before width and y before x, the reverse of the EMF record.
  params.u32(0xCC0020).u16(0).u16(image.height()).u16(image.width()).u16(0).u16(0);
  params.u16(image.height()).u16(image.width()).u16(0).u16(0);
  return WmfRecord(0x0F43, params.b + DibHeader24(image.width(), image.height()) + DibBits24(image));
}

// An icon of one 24-bit or 32-bit image; mask pixels that are not black are see-through.
inline QByteArray IcoBytes(const QImage& color, const QImage& mask, int bitCount) {
  const int w = color.width(), h = color.height();
  Bytes dib;
  // The height is doubled because the colour rows and the mask rows share one bitmap.
  dib.u32(40).u32(w).u32(h * 2).u16(1).u16(bitCount).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const QRgb p = color.pixel(x, y);
      dib.u8(qBlue(p)).u8(qGreen(p)).u8(qRed(p));
      if (bitCount == 32) dib.u8(qAlpha(p));
    }
    dib.pad4();
  }
  for (int y = h - 1; y >= 0; --y) {
    Bytes row;
    int bits = 0, n = 0;
    for (int x = 0; x < w; ++x) {
      bits = bits << 1 | (mask.pixel(x, y) & 0xFFFFFF ? 1 : 0);
      if (++n == 8) {
        row.u8(bits);
        bits = n = 0;
      }
    }
    // The leftmost pixel is the highest bit, so a partial byte is shifted up: a width of 10 leaves
    // 2 bits, moved by 6.
    if (n) row.u8(bits << (8 - n));
    dib.raw(row.pad4().b);
  }
  Bytes ico;
  ico.u16(0).u16(1).u16(1);
  // A width or height of 256 is cut to 0, which the format reads as 256. The image starts at 22,
  // after the 6-byte header and one 16-byte entry.
  ico.u8(w).u8(h).u8(0).u8(0).u16(1).u16(bitCount).u32(dib.b.size()).u32(22);
  return ico.b + dib.b;
}

}  // namespace tavrino::rv::test
