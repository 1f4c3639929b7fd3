/*
 * Decodes a PCX picture from a seekable stream: header, palette, then the lines, which are
 * unpacked into one buffer and turned into colours at the end. A stream too short for the header
 * or with another first byte gives a null image; after that, failed checks raise ESkinError. The
 * size limits are tested before the buffers are allocated, because all sizes come from the header.
 */
#include "skin/base/pcxfile.h"

#include <QIODevice>
#include <QtEndian>
#include <array>

#include "skin/base/skinerror.h"

namespace tavrino::skin {
namespace {

constexpr int kHeaderSize = 128, kPaletteSize = 768;
// Larger pictures are taken for damage: 64 M pixels, 256 MB of lines.
constexpr qint64 kMaxPixels = qint64(1) << 26, kMaxLineBytes = qint64(1) << 28;

// The platform's 16-colour system palette.
constexpr std::array<QRgb, 16> SystemPalette16 = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

[[noreturn]] void Invalid() { throw ESkinError(SkinErrorInvalidPcx()); }

uint16_t Word(const char* header, int at) { return qFromLittleEndian<uint16_t>(header + at); }

}  // namespace

QImage ReadPcxImage(QIODevice& Stream) {
  char header[kHeaderSize];
  if (Stream.read(header, kHeaderSize) != kHeaderSize) return QImage();
  const uint8_t manufacturer = uint8_t(header[0]), version = uint8_t(header[1]), encoding = uint8_t(header[2]);
  if (manufacturer != 10 && manufacturer != 205) return QImage();
  const int xMin = Word(header, 4), yMin = Word(header, 6), xMax = Word(header, 8), yMax = Word(header, 10);
  // Both corners belong to the picture: xMin 0 and xMax 319 give a width of 320.
  if (xMax < xMin || yMax < yMin) Invalid();
  const int width = xMax - xMin + 1, height = yMax - yMin + 1;
  const qint64 lineBytes = qint64(uint8_t(header[65])) * Word(header, 66);
  // Every line must hold the picture's width.
  if (lineBytes < width || qint64(width) * height > kMaxPixels || lineBytes * height > kMaxLineBytes) Invalid();

  std::array<QRgb, 256> palette;
  palette.fill(0xFF000000);
  // The palette lies behind the lines, so this position is kept and restored before the lines are
  // read.
  const qint64 start = Stream.pos();
  if (version == 3) {
    std::copy(SystemPalette16.begin(), SystemPalette16.end(), palette.begin());
  } else {
    // The palette is the 768 bytes after the marker byte that lies 769 bytes before the end.
    if (Stream.size() - start < kPaletteSize + 1 || !Stream.seek(Stream.size() - kPaletteSize)) Invalid();
    const QByteArray rgb = Stream.read(kPaletteSize);
    if (rgb.size() != kPaletteSize || !Stream.seek(start)) Invalid();
    for (int i = 0; i < 256; ++i)
      palette[size_t(i)] = qRgb(uint8_t(rgb[3 * i]), uint8_t(rgb[3 * i + 1]), uint8_t(rgb[3 * i + 2]));
  }

  const QByteArray data = Stream.readAll();
  QByteArray lines(qsizetype(lineBytes * height), '\0');
  if (encoding == 1) {
    qsizetype out = 0;
    for (qsizetype in = 0; in < data.size() && out < lines.size();) {
      const uint8_t b = uint8_t(data[in++]);
      // A byte from 192 up holds a repeat count in its low six bits for the byte after it: 0xC5
      // 0x07 gives five bytes of 7. Runs may cross line ends, and what the data does not reach
      // stays index 0.
      if (b < 192) {
        lines[out++] = char(b);
      } else if (in < data.size()) {
        const char value = data[in++];
        for (int n = b & 0x3F; n > 0 && out < lines.size(); --n) lines[out++] = value;
      }
    }
  } else {
    std::copy_n(data.constData(), std::min(data.size(), lines.size()), lines.data());
  }

  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) Invalid();
  for (int y = 0; y < height; ++y) {
    // Lines may be longer than the picture is wide; the surplus bytes are skipped.
    const uint8_t* line = reinterpret_cast<const uint8_t*>(lines.constData()) + qint64(y) * lineBytes;
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = palette[line[x]];
  }
  return image;
}

}  // namespace tavrino::skin
