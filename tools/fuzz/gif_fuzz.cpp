// The GIF reader: a file (bytes beginning with "GIF") loads and saves, and what it saves loads again with
// the same frames and loop counts; other bytes go to the bare image-data decoder, the first three giving
// width, height and interlacing.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <vector>

#include "fuzztarget.h"
#include "gif/gifimage.h"
#include "gif/lzw.h"

namespace tavrino::fuzz {
namespace {

using namespace tavrino::gif;

void DecodeData(QByteArrayView data) {
  if (data.size() < 3) return;
  const int width = 1 + uint8_t(data[0]) % 64, height = 1 + uint8_t(data[1]) % 64;
  const bool interlaced = data[2] & 1;
  QByteArray bytes = data.sliced(3).toByteArray();
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  std::vector<uint8_t> pixels(size_t(width) * height, 0);
  try {
    DecodeImageData(in, pixels.data(), width, height, interlaced, 0, [](const QString&) {});
  } catch (const Exception&) {
  }
}

// Loads the bytes; the image, or nothing when the reader refused them.
std::unique_ptr<TGIFImage> LoadGif(QByteArray bytes) {
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  auto image = std::make_unique<TGIFImage>();
  image->OnWarning = [](TPersistent*, TGIFSeverity, const QString&) {};
  try {
    image->LoadFromStream(in);
  } catch (const Exception&) {
    return nullptr;
  }
  return image;
}

// What a viewer takes from an image: each frame's place, size and pixels, and the first loop count. Empty
// frames are no pictures: their blocks go with the next frame when the image is written.
QByteArray Shown(TGIFImage& image) {
  QByteArray shown;
  int loops = -1;
  for (int i = 0; i < image.Images().Count(); ++i) {
    TGIFSubImage* frame = image.Images()[i];
    for (int e = 0; e < frame->Extensions().Count() && loops < 0; ++e)
      if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(frame->Extensions()[e])) loops = loop->Loops();
    if (frame->Empty()) continue;
    const QRect r = frame->BoundsRect();
    for (int v : {r.x(), r.y(), r.width(), r.height()}) shown += QByteArray::number(v) + ' ';
    shown += QByteArray(reinterpret_cast<const char*>(frame->Data()), frame->DataSize()).toHex() + '\n';
  }
  return shown + "loops " + QByteArray::number(loops);
}

void FuzzGif(QByteArrayView data) {
  if (!data.startsWith("GIF")) {
    DecodeData(data);
    return;
  }
  auto image = LoadGif(data.toByteArray());
  if (!image || image->Empty()) return;
  // Huge frames take long to encode under the sanitizers and add nothing the small ones do not.
  qint64 pixels = 0;
  for (int i = 0; i < image->Images().Count(); ++i)
    pixels += qint64(image->Images()[i]->Width()) * image->Images()[i]->Height();
  if (pixels > 65536) return;
  QByteArray saved;
  QBuffer out(&saved);
  out.open(QIODevice::WriteOnly);
  try {
    image->SaveToStream(out);
  } catch (const Exception&) {
    return;
  }
  const auto again = LoadGif(saved);
  if (!again) FuzzFailure("a saved GIF does not load", saved);
  if (Shown(*again) != Shown(*image)) FuzzFailure("a saved GIF loads other frames or loops", saved);
}

// Image-data seeds: the data section of the first frame of each seed file.
std::vector<QByteArray> DataSeeds(const QString& dataDir) {
  std::vector<QByteArray> seeds;
  const QDir dir(dataDir + QStringLiteral("/gif/seeds"));
  for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray gif = file.readAll();
    auto at = [&](qsizetype i) { return i < gif.size() ? uint8_t(gif[i]) : 0; };
    auto colorTable = [](uint8_t flags) { return flags & 0x80 ? 3 << ((flags & 7) + 1) : 0; };
    qsizetype p = 13 + colorTable(at(10));
    while (p < gif.size() && at(p) == 0x21) {  // extensions: label, then sub-blocks
      p += 2;
      while (p < gif.size() && at(p)) p += at(p) + 1;
      ++p;
    }
    if (at(p) != 0x2C) continue;
    const uint8_t flags = at(p + 9);
    const char head[3] = {char(at(p + 5) - 1), char(at(p + 7) - 1), char(flags & 0x40 ? 1 : 0)};
    seeds.push_back(QByteArray(head, 3) + gif.mid(p + 10 + colorTable(flags)));
  }
  return seeds;
}

const TFuzzRegistrar kGif{{"gif", FuzzGif, {"gif/seeds"}, DataSeeds}};

}  // namespace
}  // namespace tavrino::fuzz
