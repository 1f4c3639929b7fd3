// The bit-plane decoder: any stream decodes or fails with the screen's own error, and a decoded picture
// encodes into planes that decode to the same picture.
#include <QImage>

#include "fuzztarget.h"
#include "ledscreen/render/bitplanes.h"
#include "ledscreen/base/ledscreenerror.h"

namespace tavrino::fuzz {
namespace {

void FuzzBitPlanes(QByteArrayView data) {
  const QByteArray stream = data.toByteArray();
  QImage picture, cropped;
  try {
    DecodeBitPlanes(stream, picture, false);
    DecodeBitPlanes(stream, cropped, true);
  } catch (const ELEDScreenError&) {
    return;
  }
  if (picture.isNull()) return;
  const int planes = uint8_t(stream[0]) == 0xFF ? 1 : uint8_t(stream[0]);
  QByteArray encoded;
  EncodeBitmapPlanes(planes, picture, encoded, false);
  QImage again;
  try {
    DecodeBitPlanes(encoded, again, false);
  } catch (const ELEDScreenError& e) {
    FuzzFailure(qPrintable(QStringLiteral("encoded planes do not decode: ") + e.Message()), encoded);
  }
  if (again.convertToFormat(QImage::Format_RGB32) != picture.convertToFormat(QImage::Format_RGB32))
    FuzzFailure("encoded planes decode to another picture", encoded);
}

std::vector<QByteArray> BitPlanesSeeds(const QString&) {
  std::vector<QByteArray> seeds;
  QImage image(13, 5, QImage::Format_RGB32);
  image.fill(Qt::black);
  image.setPixel(0, 0, qRgb(255, 0, 0));
  image.setPixel(12, 4, qRgb(255, 255, 0));
  image.setPixel(6, 2, qRgb(0, 0, 255));
  for (int planes = 1; planes <= 3; ++planes) {
    QByteArray stream;
    EncodeBitmapPlanes(planes, image, stream, planes == 2);
    seeds.push_back(stream);
  }
  // Rows that follow each other without padding, and a width left for the data to say.
  QByteArray dots;
  EncodeDotBitmapPlanes(2, image, QRect(0, 0, 13, 5), dots, 1, false);
  seeds.push_back(dots);
  seeds.push_back(QByteArray("\xFF\x00\x00\x00\x02\xF0\x0F\xAA", 8));
  return seeds;
}

const TFuzzRegistrar kBitPlanes{{"bitplanes", FuzzBitPlanes, {}, BitPlanesSeeds}};

}  // namespace
}  // namespace tavrino::fuzz
