// Scan-line reader and writer over bitmaps.
#include <gtest/gtest.h>

#include "gif/dib.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::gif;

namespace {

// Reads four bytes, lowest first. The top byte is made unsigned before the shift, since a value of
// 0x80 or more shifted by 24 would not fit in a signed int.
uint32_t Long(const std::vector<uint8_t>& b, int at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

// The three channels of an entry differ from each other for every index but 0, so exchanged
// channels are noticed. Red wraps round from index 16 on.
HPALETTE GreyPalette(int count) {
  auto p = std::make_shared<TPalette>();
  for (int i = 0; i < count; ++i) p->Entries.push_back({uint8_t(i * 16), uint8_t(i * 8), uint8_t(i), 0});
  return p;
}

TEST(DIBWriter, EightBitHeaderAndColourTable) {
  QImage target;
  TDIBWriter writer(target, pf8bit, 5, 2, GreyPalette(16));
  writer.ScanLineAt(0);
  const std::vector<uint8_t>& info = writer.Info();
  // A 40-byte header and 256 entries of 4 bytes make 1064. The colour table has its full length
  // although the palette has only 16 colours.
  ASSERT_EQ(info.size(), 1064u);
  EXPECT_EQ(Long(info, 0), 40u);
  EXPECT_EQ(Long(info, 4), 5u);
  EXPECT_EQ(Long(info, 8), 2u);  // bottom-up
  EXPECT_EQ(info[12] | (info[13] << 8), 1);
  EXPECT_EQ(info[14] | (info[15] << 8), 8);
  EXPECT_EQ(Long(info, 16), 0u);   // BI_RGB
  EXPECT_EQ(Long(info, 32), 256u);  // colours used
  EXPECT_EQ(Long(info, 36), 16u);   // colours important
  // Entry 3 in blue, green, red, 0 order; entries 16..255 zero.
  EXPECT_EQ(info[40 + 12], 3);
  EXPECT_EQ(info[40 + 13], 24);
  EXPECT_EQ(info[40 + 14], 48);
  EXPECT_EQ(info[40 + 15], 0);
  for (int i = 16 * 4; i < 1024; ++i) ASSERT_EQ(info[40 + i], 0) << i;
  // Five one-byte pixels are padded to 8 bytes a line, and two such lines make 16.
  EXPECT_EQ(writer.LineBytes(), 8);
  EXPECT_EQ(writer.Bits().size(), 16u);
}

TEST(DIBWriter, TwentyFourBitLinesArePaddedToFourBytes) {
  QImage target;
  TDIBWriter writer(target, pf24bit, 3, 4, nullptr);
  writer.ScanLineAt(0);
  // There is no colour table at 24 bits, so the header stands alone.
  EXPECT_EQ(writer.Info().size(), 40u);
  EXPECT_EQ(Long(writer.Info(), 32), 0u);
  // Three pixels of 3 bytes make 9, padded to 12; four lines then take 48.
  EXPECT_EQ(writer.LineBytes(), 12);
  EXPECT_EQ(writer.Bits().size(), 48u);
}

TEST(DIBWriter, LineZeroIsTheTopLine) {
  QImage indexed, rgb;
  {
    // The writer lives in its own block, so it has been destroyed before the target picture is
    // examined.
    TDIBWriter writer(indexed, pf8bit, 2, 3, GreyPalette(4));
    // Only column 1 is written. Column 0 is checked later to be 0, which shows that the memory
    // handed out starts cleared.
    for (int y = 0; y < 3; ++y) writer.ScanLineAt(y)[1] = uint8_t(y + 1);
    // Row 0 sits last in the bottom-up memory.
    EXPECT_EQ(writer.Bits()[2 * 4 + 1], 1);
  }
  ASSERT_EQ(indexed.format(), QImage::Format_Indexed8);
  EXPECT_EQ(indexed.size(), QSize(2, 3));
  // The target gets all 256 entries although the palette had 4; the rest, such as 200, are black.
  EXPECT_EQ(indexed.colorCount(), 256);
  EXPECT_EQ(indexed.color(2), qRgb(32, 16, 2));
  EXPECT_EQ(indexed.color(200), qRgb(0, 0, 0));
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(indexed.pixelIndex(0, y), 0);
    EXPECT_EQ(indexed.pixelIndex(1, y), y + 1);
  }
  {
    TDIBWriter writer(rgb, pf24bit, 1, 2, nullptr);
    uint8_t* top = writer.ScanLineAt(0);
    top[0] = 10, top[1] = 20, top[2] = 30;  // blue, green, red
  }
  EXPECT_EQ(rgb.pixel(0, 0), qRgb(30, 20, 10));
  // No line was requested for this row, so it stays black.
  EXPECT_EQ(rgb.pixel(0, 1), qRgb(0, 0, 0));
}

TEST(DIBWriter, Errors) {
  QImage target;
  struct Case {
    const char* Name;
    TPixelFormat Format;
    int Width, Height;
    const char* Message;
  } cases[] = {
      {"four bits", pf4bit, 2, 2, "Unsupported PixelFormat"},
      {"thirty-two bits", pf32bit, 2, 2, "Unsupported PixelFormat"},
      {"zero height", pf8bit, 2, 0, "Invalid image dimensions"},
      {"zero width", pf24bit, 0, 2, "Invalid image dimensions"},
      {"negative height", pf8bit, 2, -3, "Invalid image dimensions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      // The format and the dimensions are checked on construction, before any line is asked for.
      TDIBWriter writer(target, c.Format, c.Width, c.Height, nullptr);
      ADD_FAILURE() << "no exception";
    } catch (const GIFException& e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
    }
  }
  TDIBWriter writer(target, pf8bit, 2, 2, nullptr);
  // These are the nearest rows outside the valid range of 0 to 1. They raise a different exception
  // type from the constructor errors above.
  for (int row : {-1, 2}) {
    try {
      writer.ScanLineAt(row);
      ADD_FAILURE() << row;
    } catch (const EInvalidGraphicOperation& e) {
      EXPECT_EQ(e.Message(), "Scan line index out of range");
    }
  }
}

TEST(DIBWriter, WithoutLinesTheTargetIsUntouched) {
  // Size and colour both differ from what the writer is created with, so any change to the target
  // would show. The target may only be replaced once a line has been handed out.
  QImage target(7, 7, QImage::Format_RGB32);
  target.fill(Qt::red);
  { TDIBWriter writer(target, pf8bit, 2, 2, GreyPalette(2)); }
  EXPECT_EQ(target.size(), QSize(7, 7));
  EXPECT_EQ(target.pixel(3, 3), qRgb(255, 0, 0));
}

// Read in four bits, a true-colour picture comes as indexes into the sixteen colours it was reduced to:
// a pixel that has one of the sixteen standard colours keeps it.
TEST(DIBReader, FourBitsOfATrueColourPictureNameItsColours) {
  const QRgb standard[] = {qRgb(0, 0, 0),     qRgb(128, 0, 0),     qRgb(0, 128, 0),   qRgb(128, 128, 0),
                           qRgb(0, 0, 128),   qRgb(128, 0, 128),   qRgb(0, 128, 128), qRgb(192, 192, 192),
                           qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                           qRgb(0, 0, 255),   qRgb(255, 0, 255),   qRgb(0, 255, 255), qRgb(255, 255, 255)};
  // Even rows hold the sixteen standard colours, shifted by the row number. Odd rows add 32
  // others, so there are 48 colours in all and a reduction to sixteen cannot be avoided.
  QImage bitmap(16, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x)
      bitmap.setPixel(x, y, y % 2 == 0 ? standard[(x + y) % 16] : qRgb(x * 16, 255 - x * 9, y * 60));
  // The reader converts the bitmap in place, so the picture before the reduction is kept for
  // comparison. QImage shares the pixels until one of the copies is changed.
  const QImage original = bitmap;
  TDIBReader reader(bitmap, pf4bit);
  EXPECT_EQ(GetBitmapPixelFormat(bitmap), pf4bit);
  for (int y = 0; y < 4; ++y) {
    const uint8_t* line = reader.ScanLineAt(y);
    for (int x = 0; x < 16; ++x) {
      SCOPED_TRACE(::testing::Message() << x << "," << y);
      // Two pixels share a byte: an even column is in the high half and an odd one in the low
      // half.
      const int index = x % 2 == 0 ? line[x / 2] >> 4 : line[x / 2] & 0x0F;
      ASSERT_LT(index, bitmap.colorCount());
      EXPECT_EQ(bitmap.pixel(x, y), bitmap.color(index));
      // Only the rows of standard colours must be unchanged. Pixels of the other rows may take any
      // colour of the table, as long as line and bitmap agree.
      if (y % 2 == 0) {
        EXPECT_EQ(bitmap.color(index), original.pixel(x, y));
      }
    }
  }
}

TEST(DIBReader, GivesLinesInDIBLayout) {
  QImage indexed(5, 2, QImage::Format_Indexed8);
  QList<QRgb> table;
  for (int i = 0; i < 16; ++i) table << qRgb(i, i, i);
  indexed.setColorTable(table);
  // An odd width leaves the last 4-bit byte half filled: the fifth pixel, 15, gives 0xF0. In the
  // second row the pixels 10 and 11 make the byte 0xAB.
  const uint8_t pixels[2][5] = {{1, 2, 3, 4, 15}, {0, 9, 10, 11, 12}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) indexed.setPixel(x, y, pixels[y][x]);

  {
    // Each reader works on its own copy, since it may convert the bitmap it is given.
    QImage bitmap = indexed;
    TDIBReader reader(bitmap, pf4bit);
    const uint8_t* line = reader.ScanLineAt(0);
    EXPECT_EQ(line[0], 0x12);
    EXPECT_EQ(line[1], 0x34);
    EXPECT_EQ(line[2], 0xF0);
    EXPECT_EQ(reader.ScanLineAt(1)[1], 0xAB);
  }
  {
    QImage bitmap = indexed;
    TDIBReader reader(bitmap, pf8bit);
    EXPECT_EQ(reader.ScanLineAt(1)[4], 12);
  }
  {
    // Ten pixels at one bit spill into a second byte. The white ones are the first pixel of the
    // first byte and the second pixel of the next.
    QImage bitmap(10, 1, QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    bitmap.setPixel(0, 0, qRgb(255, 255, 255));
    bitmap.setPixel(9, 0, qRgb(255, 255, 255));
    TDIBReader reader(bitmap, pf1bit);
    EXPECT_EQ(bitmap.format(), QImage::Format_Mono);  // converted in place
    const uint8_t* line = reader.ScanLineAt(0);
    // White may end up as index 0 or 1, so the colour table is consulted. If it is 1, pixels 0 and
    // 1 give the bits 10 (0x80) and pixels 8 and 9 give 01 (0x40); otherwise the bits are
    // inverted.
    const bool whiteIsOne = bitmap.color(1) == qRgb(255, 255, 255);
    EXPECT_EQ(line[0] & 0xC0, whiteIsOne ? 0x80 : 0x40);
    EXPECT_EQ(line[1] & 0xC0, whiteIsOne ? 0x40 : 0x80);
  }
  {
    QImage bitmap(2, 1, QImage::Format_RGB32);
    bitmap.setPixel(0, 0, qRgb(1, 2, 3));
    bitmap.setPixel(1, 0, qRgb(4, 5, 6));
    TDIBReader reader(bitmap, pf24bit);
    EXPECT_EQ(GetBitmapPixelFormat(bitmap), pf24bit);
    const uint8_t* line = reader.ScanLineAt(0);
    // Within a pixel the bytes run blue, green, red, so the colour 1, 2, 3 is read as 03 02 01.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(line), 6), test::FromHex("03 02 01 06 05 04"));
    EXPECT_THROW(reader.ScanLineAt(1), EInvalidGraphicOperation);
  }
}

}  // namespace
