// Feeds arbitrary bytes to the GIF reader, then writes back whatever it read. The first byte picks
// the whole-file path or the bare image-data decoder with a size taken from the next bytes.
#include <QBuffer>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gif/gifimage.h"
#include "gif/lzw.h"

using namespace tavrino;
using namespace tavrino::gif;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (data[0] & 1) {
    if (size < 4) return 0;
    const int width = 1 + data[1] % 64, height = 1 + data[2] % 64;
    const bool interlaced = data[3] & 1;
    QByteArray bytes(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    std::vector<uint8_t> pixels(size_t(width) * height, 0);
    try {
      DecodeImageData(in, pixels.data(), width, height, interlaced, [](const QString&) {});
    } catch (const Exception&) {
    }
    return 0;
  }
  QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  TGIFImage image;
  image.OnWarning = [](TPersistent*, TGIFSeverity, const QString&) {};
  try {
    image.LoadFromStream(in);
  } catch (const Exception&) {
  }
  if (!image.Empty()) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    try {
      image.SaveToStream(buffer);
    } catch (const Exception&) {
    }
  }
  return 0;
}
