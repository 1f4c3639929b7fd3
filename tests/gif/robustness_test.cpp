// Truncated and corrupted files end in the codec's own errors or warnings, never outside a buffer
// (the sanitizer build checks the memory side).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "gifcodec.h"
#include "giflibpeer.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::gif;
using namespace gifcodec;

namespace {

QByteArray SampleFile() {
  peer::Gif gif;
  gif.Width = 23;
  gif.Height = 11;
  gif.Loops = 0;
  for (int i = 0; i < 16; ++i) gif.GlobalColors.insert(gif.GlobalColors.end(), {uint8_t(i * 16), uint8_t(i), 7});
  for (int i = 0; i < 3; ++i) {
    peer::Frame f;
    f.Left = i;
    f.Top = i;
    f.Width = 23 - i;
    f.Height = 11 - i;
    f.Interlaced = i == 1;
    f.TransparentIndex = i == 2 ? 5 : -1;
    f.Delay = 4;
    for (int p = 0; p < f.Width * f.Height; ++p) f.Pixels.push_back(uint8_t((p * 7 + i) % (i == 2 ? 4 : 16)));
    if (i == 2)
      for (int c = 0; c < 4; ++c) f.LocalColors.insert(f.LocalColors.end(), {uint8_t(c), 9, 9});
    gif.Frames.push_back(f);
  }
  QByteArray bytes = peer::Encode(gif);
  // A comment and an unknown application block in front of the last frame.
  const qsizetype at = bytes.lastIndexOf(QByteArray("\x21\xF9", 2));
  bytes.insert(at, test::FromHex("21 FE 02 68 69 00 21 FF 0B 41 42 43 44 45 46 47 48 31 32 33 02 01 02 00"));
  return bytes;
}

const QStringList& KnownTexts() {
  static const QStringList texts = {
      "Premature end of data", "Invalid GIF signature", "Invalid number of colors specified in Screen Descriptor",
      "Invalid number of colors specified in Image Descriptor", "Unknown extension type",
      "Invalid extension introducer", "Circular decoder table entry",
      "Internal error: Extension Instance does not match Extension Label",
      "Unsupported Application Extension block size", "Invalid GIF data", "Color not in color table",
      "Unsupported GIF version", "Decoder bit buffer under-run", "Invalid Image trailer", "Unknown GIF block type",
      "Image exceeds Logical Screen size", "Invalid color index"};
  return texts;
}

// What a viewer takes from an image: each frame's place, size and pixels, and the first loop count. Empty
// frames are no pictures: their blocks go with the next frame when the image is written.
struct Shown {
  struct Frame {
    QRect Bounds;
    std::vector<uint8_t> Pixels;
    bool operator==(const Frame&) const = default;
  };
  std::vector<Frame> Frames;
  int Loops = -1;  // no loop block
  bool operator==(const Shown&) const = default;
};

Shown ShownOf(TGIFImage& image) {
  Shown shown;
  for (int i = 0; i < image.Images().Count(); ++i) {
    TGIFSubImage* frame = image.Images()[i];
    for (int e = 0; e < frame->Extensions().Count() && shown.Loops < 0; ++e)
      if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(frame->Extensions()[e])) shown.Loops = loop->Loops();
    if (!frame->Empty())
      shown.Frames.push_back({frame->BoundsRect(), std::vector<uint8_t>(frame->Data(), frame->Data() + frame->DataSize())});
  }
  return shown;
}

void LoadAndSave(const QByteArray& bytes) {
  TGIFImage image;
  const Loaded l = LoadInto(image, bytes);
  if (!l.Error.isEmpty()) {
    EXPECT_TRUE(KnownTexts().contains(l.Error)) << l.Error.toStdString();
  }
  for (const QString& w : l.Warnings) EXPECT_TRUE(KnownTexts().contains(w)) << w.toStdString();
  // Whatever was read can be written again, or refused with the codec's own error; what is written
  // loads again as it was.
  QByteArray saved;
  const QString error = ErrorOf([&] {
    if (!image.Empty()) saved = SaveOf(image);
  });
  if (!error.isEmpty()) {
    EXPECT_TRUE(KnownTexts().contains(error)) << error.toStdString();
  }
  if (saved.isEmpty()) return;
  TGIFImage again;
  EXPECT_EQ(LoadInto(again, saved).Error, QString());
  EXPECT_TRUE(ShownOf(again) == ShownOf(image));
}

// Files the fuzzer found: each loads, saves and loads again as it was.
TEST(Robustness, FoundFilesLoadAgainAsSaved) {
  const QDir dir(test::DataPath(QStringLiteral("fuzz/gif")));
  const QStringList names = dir.entryList(QDir::Files);
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    LoadAndSave(file.readAll());
  }
}

TEST(Robustness, TheSampleItselfLoadsCleanly) {
  TGIFImage image;
  const Loaded l = LoadInto(image, SampleFile());
  EXPECT_TRUE(l.Error.isEmpty());
  EXPECT_TRUE(l.Warnings.isEmpty()) << l.Warnings.join(u'|').toStdString();
  EXPECT_EQ(image.Images().Count(), 3);
}

TEST(Robustness, EveryTruncation) {
  const QByteArray bytes = SampleFile();
  for (qsizetype n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE(n);
    LoadAndSave(bytes.left(n));
  }
}

TEST(Robustness, CorruptedBytes) {
  const QByteArray bytes = SampleFile();
  uint32_t x = 2463534242u;
  auto next = [&] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  for (int round = 0; round < 1500; ++round) {
    QByteArray damaged = bytes;
    const int changes = 1 + int(next() % 4);
    for (int i = 0; i < changes; ++i) damaged[qsizetype(next() % bytes.size())] = char(next());
    SCOPED_TRACE(round);
    LoadAndSave(damaged);
  }
}

}  // namespace
