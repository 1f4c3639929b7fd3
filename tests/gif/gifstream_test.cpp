// File layout: signature, logical screen, global table, the frame stream and the trailer.
#include <gtest/gtest.h>

#include "gifcodec.h"
#include "giflibpeer.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::gif;
using namespace gifcodec;

namespace {

// 2 x 1 pixels, a 2-colour global table, one frame with pixels 0 and 1.
const char* kSmall =
    "47 49 46 38 39 61 02 00 01 00 80 00 00 00 00 00 FF FF FF "
    "2C 00 00 00 00 02 00 01 00 00 02 02 44 0A 00 3B";

TEST(GifStream, SignatureVariantsLoad) {
  struct Case {
    const char* Name;
    QByteArray Bytes;
  };
  // The data bytes 44 0A unpack, lowest bit first and 3 bits each, to the codes 4, 0, 1, 5: clear,
  // pixel 0, pixel 1, end. Index 1 of the decoded data is therefore 1 in every case below.
  const QByteArray small = test::FromHex(kSmall);
  QByteArray lower = small;
  lower.replace(0, 3, "gif");
  QByteArray version = small;
  // Bytes 3 to 5 hold the version, so only that part changes and the letters GIF stay. A version
  // the loader does not know must cause neither an error nor a warning.
  version.replace(3, 3, "12x");
  const Case cases[] = {{"regular", small}, {"four bytes before", QByteArray("junk") + small},
                        {"lower case", lower}, {"unknown version", version}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TGIFImage image;
    const Loaded l = LoadInto(image, c.Bytes);
    EXPECT_TRUE(l.Error.isEmpty()) << l.Error.toStdString();
    EXPECT_TRUE(l.Warnings.isEmpty());
    ASSERT_EQ(image.Images().Count(), 1);
    EXPECT_EQ(image.Images()[0]->Data()[1], 1);
    // The load has to consume the trailer as well. With the four junk bytes in front, that means
    // position 39 rather than 35.
    EXPECT_EQ(l.StreamPos, c.Bytes.size());
  }
}

TEST(GifStream, BadInputRaisesAndRestoresThePosition) {
  struct Case {
    const char* Name;
    QByteArray Bytes;
    const char* Error;
  };
  // Size code 7 in 0x87 promises 256 entries, or 768 bytes, and only three follow.
  QByteArray shortTable = test::FromHex("47 49 46 38 39 61 02 00 01 00 87 00 00 01 02 03");
  QByteArray localTooBig = test::FromHex(kSmall);
  // Byte 28 is the packed field of the frame descriptor. 0x87 announces a local table of 768 bytes
  // where the file has six bytes left.
  localTooBig[28] = char(0x87);
  const Case cases[] = {
      {"not a gif", QByteArray("PNG\r\n\x1a\n and more bytes"), "Invalid GIF signature"},
      {"empty", QByteArray(), "Premature end of data"},
      {"cut in the screen descriptor", test::FromHex("47 49 46 38 39 61 02 00"), "Premature end of data"},
      {"global table longer than the file", shortTable, "Premature end of data"},
      {"local table longer than the file", localTooBig, "Premature end of data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TGIFImage image;
    const Loaded l = LoadInto(image, c.Bytes);
    EXPECT_EQ(l.Error, QString::fromLatin1(c.Error));
    // Some cases fail only after the header has been read, yet the position must be back at the
    // start, so a caller can try the same stream another way.
    EXPECT_EQ(l.StreamPos, 0);
  }
}

TEST(GifStream, GlobalTableSizeCode) {
  // A size code n stands for 2 to the power n + 1 entries: 7 gives 256, 0 gives 2 and 3 gives 16.
  for (auto [code, entries] : {std::pair{7, 256}, std::pair{0, 2}, std::pair{3, 16}}) {
    QByteArray bytes = test::FromHex("47 49 46 38 39 61 01 00 01 00");
    // Bit 0x80 says a global table follows. The two zero bytes are the background index and the
    // aspect ratio, then come three bytes per entry, and ';' is the trailer byte 0x3B.
    bytes.append(char(0x80 | code)).append(2, '\0').append(QByteArray(entries * 3, '\x11')).append(';');
    TGIFImage image;
    const Loaded l = LoadInto(image, bytes);
    EXPECT_TRUE(l.Error.isEmpty());
    EXPECT_EQ(image.GlobalColorMap().Count(), entries);
    // A table read with the wrong length would leave the reader short of the trailer or past it,
    // so the end position checks the size as well.
    EXPECT_EQ(l.StreamPos, bytes.size());
  }
}

TEST(GifStream, BlockStreamOddities) {
  QByteArray gaps = test::FromHex(kSmall);
  // Offset 19 is where the global table ends and the frame's 2C separator stands: 13 header bytes
  // plus 6 table bytes.
  gaps.insert(19, QByteArray(3, '\0'));
  QByteArray noTrailer = test::FromHex(kSmall);
  noTrailer.chop(1);
  QByteArray unknown = test::FromHex(kSmall);
  // The unknown byte lands at offset 34, right before the trailer. Reading stops just after it, at
  // 35, and the real trailer at 35 stays unread.
  unknown.insert(unknown.size() - 1, char(0x99));
  // The trailer reader must meet the unknown byte itself, not the ";" that happens to stand before it.
  const QByteArray semicolonBeforeUnknown = test::FromHex("47 49 46 38 39 61 02 00 01 00 80 00 00 00 00 00 FF FF 3B 99");
  // Both warnings are expected, in this order, while the load itself succeeds and keeps the frames
  // read before the unknown byte.
  const QStringList unknownWarnings{"Unknown GIF block type", "Invalid Image trailer"};
  struct Case {
    const char* Name;
    QByteArray Bytes;
    int Frames;
    QStringList Warnings;
    qint64 StreamPos;
  } cases[] = {
      {"zero bytes between blocks", gaps, 1, {}, gaps.size()},
      {"no trailer", noTrailer, 1, {}, noTrailer.size()},
      {"unknown block after a frame", unknown, 1, unknownWarnings, 35},
      {"unknown block after a table ending in ';'", semicolonBeforeUnknown, 0, unknownWarnings, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TGIFImage image;
    const Loaded l = LoadInto(image, c.Bytes);
    EXPECT_TRUE(l.Error.isEmpty()) << l.Error.toStdString();
    EXPECT_EQ(image.Images().Count(), c.Frames);
    EXPECT_EQ(l.Warnings, c.Warnings);
    EXPECT_EQ(l.StreamPos, c.StreamPos);
  }
}

TEST(GifStream, ZeroBytesBetweenAFramesBlocksKeepTheControlBlockWithItsPicture) {
  // Pixel 1 is see-through, and the frame stays 10 hundredths of a second.
  const char* control = "21 F9 04 05 0A 00 01 00 ";
  const char* comment = "21 FE 02 68 69 00 ";
  // The arguments are hex text, spliced in after the comment block and after the control block.
  // Each piece needs its trailing space to keep the byte pairs apart.
  const auto withZeros = [&](const char* afterComment, const char* afterControl) {
    const QByteArray hex = QByteArray("47 49 46 38 39 61 02 00 01 00 80 00 00 00 00 00 FF FF FF ") + comment +
                           afterComment + control + afterControl + "2C 00 00 00 00 02 00 01 00 00 02 02 44 0A 00 3B";
    return test::FromHex(hex.constData());
  };
  const QByteArray clean = withZeros("", "");
  struct Case {
    const char* Name;
    QByteArray Bytes;
  } cases[] = {
      {"none", clean},
      {"one before the picture", withZeros("", "00 ")},
      {"several before the picture", withZeros("", "00 00 00 ")},
      {"between the blocks and before the picture", withZeros("00 00 ", "00 ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TGIFImage image;
    const Loaded l = LoadInto(image, c.Bytes);
    ASSERT_TRUE(l.Error.isEmpty()) << l.Error.toStdString();
    EXPECT_EQ(l.Warnings, QStringList());
    EXPECT_EQ(l.StreamPos, c.Bytes.size());
    ASSERT_EQ(image.Images().Count(), 1);
    TGIFSubImage& frame = *image.Images()[0];
    EXPECT_EQ(std::vector<uint8_t>(frame.Data(), frame.Data() + frame.DataSize()), (std::vector<uint8_t>{0, 1}));
    // The comment and the control block both belong to the picture that follows. A stray zero
    // taken as the end of the extensions would split them from it.
    EXPECT_EQ(frame.Extensions().Count(), 2);
    ASSERT_NE(frame.GraphicControlExtension(), nullptr);
    EXPECT_TRUE(frame.Transparent());
    EXPECT_EQ(frame.GraphicControlExtension()->Delay(), 10);
    // The stray zeros are not kept: each variant is saved as the same bytes as the input without
    // them.
    EXPECT_EQ(test::ToHex(SaveOf(image)), test::ToHex(clean));
  }
}

TEST(GifStream, TrailingExtensionsBecomeAFrameWithoutPixelsAndStayInPlace) {
  QByteArray bytes = test::FromHex(kSmall);
  // The comment block goes in before the trailer, so no picture follows that could own it.
  bytes.insert(bytes.size() - 1, test::FromHex("21 FE 03 65 6E 64 00"));
  TGIFImage image;
  const Loaded l = LoadInto(image, bytes);
  ASSERT_TRUE(l.Error.isEmpty());
  ASSERT_EQ(image.Images().Count(), 2);
  EXPECT_TRUE(image.Images()[1]->Empty());
  EXPECT_EQ(image.Images()[1]->Extensions().Count(), 1);
  EXPECT_EQ(test::ToHex(SaveOf(image)), test::ToHex(bytes));
}

TEST(GifStream, DamagedFramingIsWrittenAsTheFormatHasIt) {
  // A plain text block and a graphic control block with wrong sizes and terminator, and a frame whose
  // separator is another byte (read since the extensions before it end there): we read them by their
  // fixed layout, and must write them so that other readers walk the blocks the same way.
  QByteArray damaged = test::FromHex(kSmall);
  // The 2C at offset 19 gives way to a text block with size 00 instead of 0C, a control block with
  // size 00 instead of 04 and terminator FF instead of 00, and 46 as the separator.
  damaged.replace(19, 1, test::FromHex("21 01 00 00 00 00 00 02 00 01 00 01 01 01 00 00 "
                                        "21 F9 00 01 0A 00 00 FF 46"));
  TGIFImage image;
  const Loaded l = LoadInto(image, damaged);
  ASSERT_TRUE(l.Error.isEmpty()) << l.Error.toStdString();
  ASSERT_EQ(image.Images().Count(), 1);
  QByteArray expected = test::FromHex(kSmall);
  // Inserting keeps the original 2C behind the repaired blocks. The sizes become 0C and 04 and the
  // terminator 00, while the field values, such as the delay 0A 00, stay as read.
  expected.insert(19, test::FromHex("21 01 0C 00 00 00 00 02 00 01 00 01 01 01 00 00 21 F9 04 01 0A 00 00 00"));
  const QByteArray saved = SaveOf(image);
  EXPECT_EQ(test::ToHex(saved), test::ToHex(expected));
  // A second decoder walks the saved bytes, so the test does not rest on our own reader accepting
  // its own output.
  const peer::Gif theirs = peer::Decode(saved);
  ASSERT_TRUE(theirs.Error.isEmpty()) << theirs.Error.toStdString();
  ASSERT_EQ(theirs.Frames.size(), 1u);
  EXPECT_EQ(theirs.Frames[0].Pixels, (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(theirs.Frames[0].TransparentIndex, 0);
  EXPECT_EQ(theirs.Frames[0].Delay, 10);
}

TEST(GifStream, ZeroSizedFrameTakesTheLogicalScreen) {
  QByteArray bytes = test::FromHex(kSmall);
  bytes[24] = 0;  // width 0
  TGIFImage image;
  const Loaded l = LoadInto(image, bytes);
  ASSERT_TRUE(l.Error.isEmpty()) << l.Error.toStdString();
  EXPECT_EQ(l.Warnings, QStringList{QStringLiteral("Image exceeds Logical Screen size")});
  EXPECT_EQ(image.Images()[0]->BoundsRect(), QRect(0, 0, 2, 1));
}

TEST(GifStream, FramesBeyondTheScreenGrowItAndHugeFramesAreRefused) {
  QByteArray bigger = test::FromHex(kSmall);
  // Bytes 20 and 21 are the frame's left edge, low byte first. Left 5 plus width 2 gives 7, and
  // the screen was only 2 wide.
  bigger[20] = 5;  // left 5: the frame reaches x = 7
  TGIFImage image;
  EXPECT_TRUE(LoadInto(image, bigger).Error.isEmpty());
  EXPECT_EQ(image.Width(), 7);

  // 65535 x 65535 pixels cannot come out of a few bytes; nothing that size is allocated.
  QByteArray huge = test::FromHex(kSmall);
  huge.replace(24, 4, test::FromHex("FF FF FF FF"));
  TGIFImage other;
  const Loaded l = LoadInto(other, huge);
  // Here the cut is an error and no frame is kept, unlike a frame of believable size, which
  // survives with a warning.
  EXPECT_EQ(l.Error, QStringLiteral("Premature end of data"));
  EXPECT_EQ(other.Images().Count(), 0);
}

TEST(GifStream, CutOffFileKeepsTheFrameReadSoFar) {
  // 64 x 64 pixels whose data stops inside its first sub-block, and no trailer.
  QByteArray cut = test::FromHex(kSmall);
  cut.replace(24, 4, test::FromHex("40 00 40 00"));
  // Thirty bytes keep everything up to and including the code size byte at offset 29. The appended
  // sub-block then claims 0x30, or 48, bytes and holds one.
  cut.truncate(30);
  cut.append(test::FromHex("30 44"));
  TGIFImage image;
  const Loaded l = LoadInto(image, cut);
  EXPECT_TRUE(l.Error.isEmpty()) << l.Error.toStdString();
  // The 64 x 64 frame also exceeds the 2 x 1 screen, so this looks for one warning and leaves room
  // for others.
  EXPECT_TRUE(l.Warnings.contains(QStringLiteral("Premature end of data")));
  ASSERT_EQ(image.Images().Count(), 1);
  // The pixel buffer has its full size even though the data gives only the first pixels.
  EXPECT_EQ(image.Images()[0]->DataSize(), 64 * 64);
}

TEST(GifStream, VersionRuleAndHeaderFields) {
  TGIFImage image;
  EXPECT_EQ(image.Version(), gvUnknown);
  EXPECT_EQ(ErrorOf([&] { SaveOf(image); }), QStringLiteral("Unsupported GIF version"));

  ASSERT_TRUE(LoadInto(image, test::FromHex(kSmall)).Error.isEmpty());
  image.GlobalColorMap().SetOptimized(true);
  QByteArray saved = SaveOf(image);
  // The input said GIF89a, but the version written follows from the content, and a plain frame
  // needs no more than 87a.
  EXPECT_EQ(saved.left(6), QByteArray("GIF87a"));
  EXPECT_EQ(uint8_t(saved[10]) & 0x08, 0x08);  // sorted table flag still set

  TGIFSubImage* frame = image.Images()[0];
  // A graphic control extension exists only since 89a, so adding one must raise the version at the
  // next save.
  frame->Extensions().Add(std::make_unique<TGIFGraphicControlExtension>(frame));
  saved = SaveOf(image);
  EXPECT_EQ(saved.left(6), QByteArray("GIF89a"));

  QStringList warnings;
  image.OnWarning = [&](TPersistent*, TGIFSeverity, const QString& m) { warnings << m; };
  // Index 9 lies outside the 2-colour table: the old index 0 stays and the handler gets a warning
  // instead of an exception.
  image.Header().SetBackgroundColorIndex(9);
  EXPECT_EQ(image.Header().BackgroundColorIndex(), 0);
  EXPECT_EQ(warnings, QStringList{QStringLiteral("Invalid color index")});
  image.Header().SetBackgroundColor(0x123456);
  // The colour was not in the table, so it was added behind entries 0 and 1 and the background now
  // points at it.
  EXPECT_EQ(image.Header().BackgroundColorIndex(), 2);
  EXPECT_EQ(image.Header().BackgroundColor(), 0x123456);
}

TEST(GifStream, HeaderTableSizeDescribesTheGlobalTableWritten) {
  // A 2-colour global table next to a 256-colour local one: the size code must stay that of the
  // global table, or every reader loses its place.
  peer::Gif gif;
  gif.Width = 4;
  gif.Height = 2;
  gif.GlobalColors = {0, 0, 0, 255, 255, 255};
  peer::Frame a{0, 0, 4, 1, false, {}, {0, 1, 1, 0}};
  // Indexes 200 and 255 exist only in the 256-colour local table, so this frame cannot be read
  // with the global one.
  peer::Frame b{0, 1, 4, 1, false, {}, {200, 3, 255, 0}};
  for (int i = 0; i < 256; ++i) b.LocalColors.insert(b.LocalColors.end(), {uint8_t(i), 0, 0});
  gif.Frames = {a, b};
  TGIFImage image;
  ASSERT_TRUE(LoadInto(image, peer::Encode(gif)).Error.isEmpty());
  const peer::Gif back = peer::Decode(SaveOf(image));
  ASSERT_TRUE(back.Error.isEmpty()) << back.Error.toStdString();
  // Two entries of three bytes each: the local table's 256 entries have not leaked into the global
  // size code.
  EXPECT_EQ(back.GlobalColors.size(), 6u);
  ASSERT_EQ(back.Frames.size(), 2u);
  EXPECT_EQ(back.Frames[1].Pixels, b.Pixels);
}

}  // namespace
