/*
 * Checks the byte format in which a picture is stored as one-bit colour planes, together with the
 * small hex, binary and big-endian helpers around it. A stream starts with a five-byte head: the
 * plane count, then the width and the height as two big-endian bytes each. The planes follow in
 * the order red, green, blue, with the leftmost dot in the highest bit. Encoder tests compare
 * exact bytes, decoder tests feed hand-written bytes, and the random tests join both directions or
 * compare two routes to the same stream. Fixed seeds make the random pictures repeatable.
 */
#include "ledscreen/render/bitplanes.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/base/ledscreenerror.h"
#include "ledscreen/base/pixels.h"
#include "../base/ledpictures.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {


// What a decoder with APlanes planes makes of a pixel: each present channel fully lit when not 0.
QImage PureOf(const QImage& src, int planes) {
  // Converting first gives setPixel a true-colour image to write to, whatever format the source
  // has, and leaves the caller's image alone.
  QImage out = src.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      const QRgb p = out.pixel(x, y);
      // One plane keeps red only, two add green, three add blue. A pixel of 1, 1, 1 therefore
      // becomes 255, 255, 0 with two planes, and a pure green one turns black with a single plane.
      out.setPixel(x, y, qRgb(qRed(p) ? 255 : 0, planes >= 2 && qGreen(p) ? 255 : 0, planes == 3 && qBlue(p) ? 255 : 0));
    }
  return out;
}

// Each case runs one encoder and compares the whole stream, head included. In the first, 00 0A 00
// 01 is 10 x 1, and ten lit dots fill FF and the top two bits of C0, the other six bits being
// padding.
TEST(BitPlanes, EncodersWriteTheCardLayout) {
  QImage redRow = Filled(10, 1, clRed);
  QImage yellowDot = Filled(1, 1, clYellow);
  QImage darkGrey = Filled(1, 1, 0x010101);
  QImage red8 = Filled(8, 1, clRed);
  QImage red5 = Filled(5, 1, clRed);
  // Red at (0, 0) and green at (2, 1) light a different row in each plane, so a swap of planes or
  // rows shows up: plane 1 is 80 00 and plane 2 is 00 20.
  QImage twoRows = Filled(3, 2, clBlack);
  twoRows.setPixel(0, 0, ToQRgb(clRed));
  twoRows.setPixel(2, 1, ToQRgb(clLime));
  struct Case {
    const char* Name;
    // The lambdas hold the pictures above by reference, so those must stay alive until the loop
    // below has run.
    std::function<void(QByteArray&)> Encode;
    const char* Hex;
  } cases[] = {
      {"10 red dots, one plane: rows padded to bytes",
       [&](QByteArray& s) { EncodeBitmapPlanes(1, redRow, s, false); }, "01 00 0A 00 01 FF C0"},
      {"yellow dot sits in planes 1 and 2", [&](QByteArray& s) { EncodeBitmapPlanes(2, yellowDot, s, false); },
       "02 00 01 00 01 80 80"},
      {"any non-zero channel is lit", [&](QByteArray& s) { EncodeBitmapPlanes(3, darkGrey, s, false); },
       "03 00 01 00 01 80 80 80"},
      {"planes follow each other, padded per row",
       [&](QByteArray& s) { EncodeBitmapPlanes(2, twoRows, s, false); }, "02 00 03 00 02 80 00 00 20"},
      {"area widened to byte columns 0..16, content 3 dots in",
       [&](QByteArray& s) { EncodeBitPlanes(1, redRow, QRect(3, 0, 10, 1), s); }, "01 00 10 00 01 1F F8"},
      {"area on byte columns keeps its width",
       [&](QByteArray& s) { EncodeBitPlanes(1, red8, QRect(8, 0, 8, 1), s); }, "01 00 08 00 01 FF"},
      {"negative left widens downwards", [&](QByteArray& s) { EncodeBitPlanes(1, red5, QRect(-3, 0, 5, 1), s); },
       "01 00 10 00 01 07 C0"},
      {"area higher than its bitmap gets black rows",
       [&](QByteArray& s) { EncodeBitPlanes(1, red8, QRect(0, 0, 8, 2), s); }, "01 00 08 00 02 FF 00"},
      {"dot planes: rows run on without padding",
       [&](QByteArray& s) { EncodeDotBitmapPlanes(2, twoRows, QRect(0, 0, 3, 2), s, 1, false); },
       "02 00 08 00 02 80 00 00 20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QByteArray stream = "junk";  // the stream is emptied first
    c.Encode(stream);
    EXPECT_EQ(test::ToHex(stream), QString::fromLatin1(c.Hex));
  }
}

// At pitch 4 the 32 x 8 area shrinks to 8 x 2 dots, one byte a row. Pixel (4, 0) becomes dot 1 of
// row 0, which is 40, and pixel (28, 4) becomes dot 7 of row 1, which is 01.
TEST(BitPlanes, DotPlanesSampleEveryPitchThPixel) {
  QImage picture = Filled(32, 8, clBlack);
  picture.setPixel(4, 0, ToQRgb(clRed));   // dot (1, 0)
  picture.setPixel(5, 0, ToQRgb(clRed));   // between dots: not sampled
  picture.setPixel(28, 4, ToQRgb(clRed));  // dot (7, 1)
  QByteArray stream;
  EncodeDotBitmapPlanes(1, picture, QRect(0, 0, 32, 8), stream, 4, false);
  EXPECT_EQ(test::ToHex(stream), QStringLiteral("01 00 08 00 02 40 01"));

  // With the last argument true the head keeps the area's 32 x 8 and the data has its full 32 x 8
  // / 8 = 32 bytes, yet the sampled dots still sit close together at the start of each four-byte
  // row.
  EncodeDotBitmapPlanes(1, picture, QRect(0, 0, 32, 8), stream, 4, true);
  ASSERT_EQ(stream.size(), 5 + 32);
  EXPECT_EQ(test::ToHex(stream.left(5)), QStringLiteral("01 00 20 00 08"));
  EXPECT_EQ(static_cast<uchar>(stream[5]), 0x40);
  EXPECT_EQ(static_cast<uchar>(stream[9]), 0x01);  // dot row 1 starts after one 32-dot row
  EXPECT_EQ(stream.mid(6, 3), QByteArray(3, 0));
}

// Frames fitted into an area and sampled to its dots give the bytes of the whole picture made first,
// whatever the source's size, format and colours, the area's byte alignment and the pitch.
TEST(BitPlanes, FittedDotPlanesMatchTheWholePictureSampled) {
  QRandomGenerator rng(20261213);
  auto randomPicture = [&](QSize size, QImage::Format format) {
    QImage rgb(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        rgb.setPixel(x, y, rng.bounded(3) == 0 ? qRgb(0, 0, 0) : 0xFF000000u | rng.bounded(0x1000000u));
    if (format != QImage::Format_Indexed8) return rgb.convertToFormat(format);
    // A short colour table, some of it see-through, and indices past its end.
    QImage indexed(size, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(250, 10, 10), qRgba(10, 240, 30, 0), qRgb(120, 130, 140)});
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) indexed.scanLine(y)[x] = uchar(rng.bounded(6));
    return indexed;
  };
  // The sources are larger than, smaller than and equal to the areas, with differing proportions,
  // so the fit has to shrink as well as enlarge.
  const QSize sources[] = {{64, 32}, {16, 8}, {20, 5}, {7, 31}, {130, 40}, {50, 90}, {1, 1}};
  const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_Indexed8};
  // Left edges 13 and 3 are not multiples of 8, so the encoder has to widen these areas to byte
  // columns; the first area needs no widening.
  const QRect areas[] = {{0, 0, 64, 32}, {13, 4, 50, 30}, {3, 0, 5, 9}};
  for (const QSize& size : sources)
    for (QImage::Format format : formats)
      for (const QRect& area : areas)
        for (int pitch : {1, 3, 4}) {
          const int planes = 1 + int(rng.bounded(3)), colorType = 1 + int(rng.bounded(3));
          const int qr = int(rng.bounded(256)), qg = int(rng.bounded(256)), qb = int(rng.bounded(256));
          SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " format " << format << " in "
                                          << area.x() << "," << area.width() << " pitch " << pitch);
          const QImage source = randomPicture(size, format);
          // ThresholdBitmap changes its image in place, so it gets a copy. The direct route below
          // must start from the untouched source, because it receives the thresholds as an
          // argument.
          QImage frame = source;
          ThresholdBitmap(frame, qr, qg, qb, colorType);
          // The page is only as large as the area, and its pixel (0, 0) belongs at the area's top
          // left corner. The area's position matters to the encoder for the byte alignment, not
          // for where it reads the page.
          QImage page = BlackImage(area.width(), area.height());
          DrawBitmapFit(page, frame);
          QByteArray expected, fitted;
          EncodeDotBitmapPlanes(planes, page, area, expected, pitch, false);
          EncodeFittedDotPlanes(planes, source, TThreshold(qr, qg, qb, colorType), area, fitted, pitch);
          // Comparing hex text keeps the bytes readable when a case fails.
          EXPECT_EQ(fitted.toHex(), expected.toHex());
        }
}

TEST(BitPlanes, RandomBitmapsSurviveEncodeAndDecode) {
  QRandomGenerator rng(20261212);
  // Widths just below, at and above a multiple of 8 exercise the row padding. At 1025 dots a row
  // takes 129 bytes, the last of which holds a single dot.
  const QSize sizes[] = {{1, 1}, {7, 3}, {8, 2}, {9, 5}, {17, 1}, {1, 13}, {1025, 67}};
  for (const QSize& size : sizes)
    for (int planes = 1; planes <= 3; ++planes) {
      SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << ", " << planes << " planes");
      QImage src(size, QImage::Format_RGB32);
      for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
          // Half the channels dark, the rest any non-zero level.
          auto channel = [&] { return rng.bounded(2) ? 0 : 1 + static_cast<int>(rng.bounded(255)); };
          src.setPixel(x, y, qRgb(channel(), channel(), channel()));
        }
      QByteArray stream;
      EncodeBitmapPlanes(planes, src, stream, false);
      QImage decoded;
      DecodeBitPlanes(stream, decoded, false);
      ASSERT_EQ(decoded.size(), size);
      EXPECT_EQ(decoded.format(), QImage::Format_RGB32);
      // Levels are lost on the way, so the result is compared with the fully lit form of the
      // source and not with the source itself.
      EXPECT_TRUE(decoded == PureOf(src, planes));
      // What a design window shows of a picture is what the card decodes.
      QImage reduced = src;
      ReduceToPlanes(reduced, planes);
      EXPECT_TRUE(reduced == decoded);
    }
}

// The width derived from the data is the number of bits divided by the height: two bytes over 2
// rows give 8 dots, while one byte over 16 rows gives 0 and so an empty picture. In the unpadded
// case one byte is too short for two padded rows, so 84 is read as six dots running on, and its
// bits 0 and 5 are dots (0, 0) and (2, 1).
TEST(BitPlanes, DecoderReadsStoredHeads) {
  struct Case {
    const char* Name;
    const char* Hex;
    QSize Size;
    std::vector<std::pair<QPoint, TColor>> Dots;  // every other dot is black
  } cases[] = {
      {"plane count 0xFF reads as one plane", "FF 00 08 00 01 81", {8, 1}, {{{0, 0}, clRed}, {{7, 0}, clRed}}},
      {"width 0 is derived from the data", "01 00 00 00 02 80 01", {8, 2}, {{{0, 0}, clRed}, {{7, 1}, clRed}}},
      {"yellow from planes 1 and 2", "02 00 01 00 01 80 80", {1, 1}, {{{0, 0}, clYellow}}},
      {"green without red", "02 00 01 00 01 00 80", {1, 1}, {{{0, 0}, clLime}}},
      {"blue added to every colour", "03 00 04 00 01 A0 60 F0", {4, 1},
       {{{0, 0}, clFuchsia}, {{1, 0}, clAqua}, {{2, 0}, clWhite}, {{3, 0}, clBlue}}},
      {"unpadded rows of 3 dots", "01 00 03 00 02 84", {3, 2}, {{{0, 0}, clRed}, {{2, 1}, clRed}}},
      {"trailing bytes are ignored", "01 00 08 00 01 01 AA BB", {8, 1}, {{{7, 0}, clRed}}},
      {"zero height is an empty picture", "01 00 08 00 00", {0, 0}, {}},
      {"zero planes is an empty picture", "00 00 08 00 01 FF", {0, 0}, {}},
      {"derived width 0 is an empty picture", "01 00 00 00 10 FF", {0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Starting from a white 3 x 3 image shows that the decoder replaces both size and content,
    // also when the outcome is an empty picture.
    QImage img = Filled(3, 3, clWhite);
    DecodeBitPlanes(test::FromHex(c.Hex), img, false);
    ASSERT_EQ(img.size(), c.Size);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        TColor want = clBlack;
        for (const auto& [p, colour] : c.Dots)
          if (p == QPoint(x, y)) want = colour;
        EXPECT_EQ(At(img, x, y), want) << x << "," << y;
      }
  }
}

// The decoder has to check the head against the data length before it touches the output. A 16 x 1
// plane needs two bytes, so a single FF is refused, and four planes are refused although all four
// bytes are there.
TEST(BitPlanes, DecoderRefusesDataThatDoesNotMatchItsHead) {
  struct Case {
    const char* Name;
    const char* Hex;
  } cases[] = {
      {"shorter than the head", "01 00 08 00"},
      {"one byte short", "01 00 10 00 01 FF"},
      {"huge picture from a few bytes", "03 FF FF FF FF 00 00 00"},
      {"plane count above 3", "04 00 08 00 01 FF FF FF FF"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QImage img = Filled(2, 2, clYellow);
    EXPECT_THROW(DecodeBitPlanes(test::FromHex(c.Hex), img, false), ELEDScreenError);
    EXPECT_EQ(img.size(), QSize(2, 2));  // left as it was
    EXPECT_EQ(At(img, 1, 1), clYellow);
  }
}

// The lit dots (4, 6) and (9, 8) span a box of 6 x 3. Within it they become (0, 0) and (5, 2),
// which gives the rows 80, 00 and 04.
TEST(BitPlanes, CropKeepsTheLitBox) {
  QImage img = Filled(20, 10, clBlack);
  img.setPixel(4, 6, ToQRgb(clRed));
  img.setPixel(9, 8, ToQRgb(clRed));
  QByteArray stream;
  EncodeBitmapPlanes(1, img, stream, true);
  EXPECT_EQ(test::ToHex(stream), QStringLiteral("01 00 06 00 03 80 00 04"));
  EXPECT_EQ(img.size(), QSize(20, 10));  // the caller's bitmap is not touched

  QImage decoded;
  // Here the full picture is stored and the decoder does the cropping; it must arrive at the same
  // box as the cropping encoder.
  EncodeBitmapPlanes(1, img, stream, false);
  DecodeBitPlanes(stream, decoded, true);
  EXPECT_EQ(decoded.size(), QSize(6, 3));
  EXPECT_EQ(At(decoded, 0, 0), clRed);
  EXPECT_EQ(At(decoded, 5, 2), clRed);
}

// Width and height have two bytes each, so 65535 is the largest size that fits. The width 65544 is
// a multiple of 8 and is refused for its size alone, not because of widening.
TEST(BitPlanes, EncodersRefuseSizesTheHeadCannotHold) {
  QByteArray stream;
  EXPECT_THROW(EncodeBitmapPlanes(1, Filled(65536, 1, clRed), stream, false), ELEDScreenError);
  EXPECT_THROW(EncodeBitmapPlanes(0, Filled(1, 1, clRed), stream, false), ELEDScreenError);
  EXPECT_THROW(EncodeBitPlanes(1, Filled(1, 1, clRed), QRect(0, 0, 65544, 1), stream), ELEDScreenError);
  EXPECT_THROW(EncodeDotBitmapPlanes(1, Filled(1, 1, clRed), QRect(0, 0, 70000, 8), stream, 1, false), ELEDScreenError);
  EXPECT_THROW(EncodeDotBitmapPlanes(4, Filled(1, 1, clRed), QRect(0, 0, 8, 8), stream, 1, false), ELEDScreenError);
  // Sampled at pitch 2 the same width fits, unless the widened size is kept.
  EncodeDotBitmapPlanes(1, QImage(), QRect(0, 0, 70000, 2), stream, 2, false);
  // 70000 / 2 = 35000, which is 88 B8, and the two pixel rows become one dot row.
  EXPECT_EQ(test::ToHex(stream.left(5)), QStringLiteral("01 88 B8 00 01"));
  EXPECT_THROW(EncodeDotBitmapPlanes(1, QImage(), QRect(0, 0, 70000, 2), stream, 2, true), ELEDScreenError);
  // A null image is accepted and gives a head of size 0 x 0 with no plane data.
  EncodeBitmapPlanes(1, QImage(), stream, false);
  EXPECT_EQ(test::ToHex(stream), QStringLiteral("01 00 00 00 00"));
}

TEST(BitPlanes, HexTextRoundTrip) {
  QByteArray stream;
  // Commas, blanks and line ends separate the numbers, and empty entries between them are skipped.
  // A 0x prefix, lower case and a lone digit are accepted, so 7 becomes 07.
  HexListToStream(QStringLiteral(" 0a,FF  00,,0x1f\r\n7 "), stream);
  EXPECT_EQ(test::ToHex(stream), QStringLiteral("0A FF 00 1F 07"));
  EXPECT_EQ(StreamToHexText(test::FromHex("0A FF 00")), QStringLiteral("0A FF 00"));
  EXPECT_EQ(StreamToHexText({}), QString());
  HexListToStream(StreamToHexText(test::FromHex("01 00 0A 00 01 FF C0")), stream);
  EXPECT_EQ(test::ToHex(stream), QStringLiteral("01 00 0A 00 01 FF C0"));
  // Each call replaces the stream's former content, so empty text leaves it empty.
  HexListToStream(QString(), stream);
  EXPECT_TRUE(stream.isEmpty());
  EXPECT_THROW(HexListToStream(QStringLiteral("0A ZZ"), stream), ELEDScreenError);
}

TEST(BitPlanes, SmallHelpers) {
  EXPECT_EQ(BinStrToInt(QStringLiteral("1011")), 11);
  EXPECT_EQ(BinStrToInt(QString()), 0);
  // All 32 digits are used: the leading 1 lands in the sign bit and the result is the lowest int.
  EXPECT_EQ(BinStrToInt(QStringLiteral("10000000000000000000000000000000")), static_cast<int>(0x80000000u));

  for (int bit = 1; bit <= 8; ++bit) {
    // Bits are numbered from 1 at the lowest end, so bit 1 is mask 01 and bit 8 is mask 80. The
    // inverted mask below proves that the other seven bits do not influence the answer.
    EXPECT_TRUE(IsBitSet(static_cast<uint8_t>(1 << (bit - 1)), bit)) << bit;
    EXPECT_FALSE(IsBitSet(static_cast<uint8_t>(~(1 << (bit - 1))), bit)) << bit;
  }

  QByteArray s;
  // Writing appends to the array, so the two numbers end up one after the other in five bytes.
  WriteBigEndian(s, 0x0102, 2);
  WriteBigEndian(s, 0xA1B2C3, 3);
  EXPECT_EQ(test::ToHex(s), QStringLiteral("01 02 A1 B2 C3"));
  // Each read moves pos on by the bytes it took. After 2 + 3 bytes it stands at the end, where one
  // more byte must throw.
  qsizetype pos = 0;
  EXPECT_EQ(ReadBigEndian(s, pos, 2), 0x0102u);
  EXPECT_EQ(ReadBigEndian(s, pos, 3), 0xA1B2C3u);
  EXPECT_THROW(ReadBigEndian(s, pos, 1), ELEDScreenError);
}

// Only exact matches of the seven pure colours pass through; everything else tried here turns red,
// black included. One level off is enough: 0x00FE00 is not taken for lime, nor 0x00FFFE for
// yellow.
TEST(BitPlanes, PureLEDColor) {
  struct Case {
    TColor In, Out;
  } cases[] = {{clLime, clLime},       {clYellow, clYellow}, {clBlue, clBlue},   {clFuchsia, clFuchsia},
               {clAqua, clAqua},       {clWhite, clWhite},   {clRed, clRed},     {0x00FE00, clRed},
               {clBlack, clRed},       {clGray, clRed},      {0x00FFFE, clRed}};
  for (const Case& c : cases) EXPECT_EQ(PureLEDColor(c.In), c.Out) << std::hex << c.In;
}

}  // namespace
