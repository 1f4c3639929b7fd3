// Valid files that careless readers get wrong: every frame is read and written back.
#include <gtest/gtest.h>

#include <QFile>

#include "gifcodec.h"
#include "giflibpeer.h"
#include "testsupport.h"

namespace tavrino::gif {
namespace {

using gifcodec::LoadInto;
using gifcodec::SaveOf;

// A missing file is recorded as a failure here and yields no bytes, so the caller's checks fail as
// well instead of the test stopping.
QByteArray Crafted(const char* name) {
  QFile file(test::DataPath(QStringLiteral("gif/crafted/%1").arg(QLatin1String(name))));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll();
}

TEST(CraftedFiles, EveryFrameIsReadAndWrittenBack) {
  struct Case {
    const char* File;
    QStringList Warnings;
    QByteArray KeptBytes;  // found again in the written file
    // One raw disposal number per frame. The values 7 and 4 are reserved in GIF89a and must come
    // through unchanged.
    int Disposals[2];
  } cases[] = {
      {"unknown-extension.gif", {"Unknown extension type"}, QByteArray("\x21\x99\x03" "abc\x02" "de\x00", 10), {1, 1}},
      {"lzw-leftover.gif", {}, {}, {1, 1}},
      {"disposal-reserved.gif", {}, {}, {7, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    const QByteArray bytes = Crafted(c.File);
    TGIFImage image;
    const gifcodec::Loaded loaded = LoadInto(image, bytes);
    EXPECT_EQ(loaded.Error, QString());
    EXPECT_EQ(loaded.Warnings, c.Warnings);
    // The reader has to consume the file to its very end, with nothing left over.
    EXPECT_EQ(loaded.StreamPos, bytes.size());
    ASSERT_EQ(image.Images().Count(), 2);
    for (int i = 0; i < 2; ++i) {
      TGIFSubImage* frame = image.Images()[i];
      // The second frame is the first one reversed, so frames that were swapped or read twice
      // would be noticed.
      const std::vector<uint8_t> expected = i == 0 ? std::vector<uint8_t>{0, 1, 2, 3} : std::vector<uint8_t>{3, 2, 1, 0};
      EXPECT_EQ(std::vector<uint8_t>(frame->Data(), frame->Data() + frame->DataSize()), expected) << i;
      ASSERT_NE(frame->GraphicControlExtension(), nullptr);
      EXPECT_EQ(int(frame->GraphicControlExtension()->Disposal()), c.Disposals[i]);
      EXPECT_EQ(frame->GraphicControlExtension()->Delay(), 10 * (i + 1));
    }

    const QByteArray written = SaveOf(image);
    // Only the unknown extension sets these bytes: although it is warned about, its label and data
    // blocks must be written back intact, including the closing zero.
    if (!c.KeptBytes.isEmpty()) {
      EXPECT_TRUE(written.contains(c.KeptBytes));
    }
    // The output is decoded through peer::Decode and not loaded into another TGIFImage, so that a
    // mistake shared by loading and saving does not cancel itself out.
    const peer::Gif peer = peer::Decode(written);
    ASSERT_EQ(peer.Error, QString());
    ASSERT_EQ(peer.Frames.size(), 2u);
    EXPECT_EQ(peer.Frames[1].Disposal, c.Disposals[1]);
    EXPECT_EQ(peer.Frames[1].Pixels, (std::vector<uint8_t>{3, 2, 1, 0}));
  }
}

}  // namespace
}  // namespace tavrino::gif
