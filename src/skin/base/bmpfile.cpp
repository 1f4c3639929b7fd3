/*
 * Reads and writes BMP pictures of a skin and finds them in its folder. Loading resolves a name to
 * a path, reads the whole file and decodes the bytes, throwing ESkinError on failure. Saving
 * builds the complete file in memory before handing it to WriteFileSafely. Nothing is kept between
 * calls.
 */
#include "skin/base/bmpfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include "platform/base/safefile.h"
#include "skin/base/skinerror.h"

namespace tavrino::skin {
namespace {

void Put16(QByteArray& b, uint16_t v) {
  char c[2];
  qToLittleEndian(v, c);
  b.append(c, 2);
}
void Put32(QByteArray& b, uint32_t v) {
  char c[4];
  qToLittleEndian(v, c);
  b.append(c, 4);
}

}  // namespace

// Callers get just two pixel layouts, ARGB32 or RGB32; Name serves only the error text.
QImage BitmapFromBytes(const QByteArray& Bytes, const QString& Name) {
  // File header (14 bytes) with "BM", then at least the smallest information header.
  if (Bytes.size() < 14 + 12 || !Bytes.startsWith("BM")) throw ESkinError(SkinErrorInvalidBitmap(Name));
  QImage image;
  if (!image.loadFromData(Bytes, "BMP") || image.isNull()) throw ESkinError(SkinErrorInvalidBitmap(Name));
  return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

QImage ReadBitmapFile(const QString& FileName) {
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) throw ESkinError(SkinErrorCannotOpen(FileName));
  return BitmapFromBytes(file.readAll(), FileName);
}

QByteArray BitmapToBytes(const QImage& Image) {
  const QImage rgb = Image.convertToFormat(QImage::Format_RGB32);
  const int w = rgb.width(), h = rgb.height();
  // Rows are padded to a multiple of four bytes: width 5 needs 15 bytes and takes 16.
  const int rowBytes = (3 * w + 3) & ~3;
  const uint32_t dataSize = uint32_t(rowBytes) * uint32_t(h);
  QByteArray b;
  b.reserve(54 + int(dataSize));
  b.append("BM", 2);
  // The pixels start right after 14 + 40 header bytes, hence 54 here and in the offset below.
  Put32(b, 54 + dataSize);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, uint32_t(w));
  Put32(b, uint32_t(h));  // positive: rows bottom-up
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);  // uncompressed
  Put32(b, dataSize);
  Put32(b, 3780);  // 96 dpi in pixels per metre
  Put32(b, 3780);
  Put32(b, 0);
  Put32(b, 0);
  for (int y = h - 1; y >= 0; --y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    const qsizetype start = b.size();
    for (int x = 0; x < w; ++x) {
      const char px[3] = {char(qBlue(row[x])), char(qGreen(row[x])), char(qRed(row[x]))};
      b.append(px, 3);
    }
    // Fills the row up to rowBytes, one zero byte at width 5.
    b.append(rowBytes - (b.size() - start), '\0');
  }
  return b;
}

void WriteBitmapFile(const QImage& Image, const QString& FileName) {
  QString reason;
  if (!WriteFileSafely(FileName, BitmapToBytes(Image), &reason)) throw ESkinError(SkinErrorCannotWrite(FileName, reason));
}

QString PictureFileName(const QString& Name) {
  // Without a separator both searches give -1, so the whole name is kept.
  const qsizetype cut = std::max(Name.lastIndexOf(u'/'), Name.lastIndexOf(u'\\'));
  return Name.mid(cut + 1);
}

// Folder must end with a separator, as the name is simply appended. An exact match wins over one
// differing in case; with neither, the plain path returns and opening it reports the error.
QString SkinPicturePath(const QString& Folder, const QString& Name) {
  const QString path = Folder + Name;
  if (QFileInfo::exists(path)) return path;
  const QStringList entries = QDir(Folder).entryList(QDir::Files);
  for (const QString& entry : entries)
    if (entry.compare(Name, Qt::CaseInsensitive) == 0) return Folder + entry;
  return path;
}

QImage LoadSkinPicture(const QString& Folder, const QString& Name) {
  return Name.isEmpty() ? QImage() : ReadBitmapFile(SkinPicturePath(Folder, Name));
}

}  // namespace tavrino::skin
