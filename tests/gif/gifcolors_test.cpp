// Colour lookups, fixed palettes and the small stream helpers of the codec.
#include <gtest/gtest.h>

#include <QBuffer>
#include <cstdlib>
#include <tuple>

#include "gif/gifcolors.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::gif;

namespace {

struct LookupCase {
  const char* Name;
  uint8_t Red, Green, Blue;
  int Index;
  uint8_t R, G, B;
};

template <typename Lookup>
void CheckLookups(Lookup& lookup, std::initializer_list<LookupCase> cases) {
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.Name);
    uint8_t r = 1, g = 2, b = 3;
    EXPECT_EQ(lookup.Lookup(c.Red, c.Green, c.Blue, r, g, b), c.Index);
    EXPECT_EQ(r, c.R);
    EXPECT_EQ(g, c.G);
    EXPECT_EQ(b, c.B);
  }
}

TEST(ColorLookup, ArithmeticLookups) {
  TNetscapeColorLookup web;
  EXPECT_EQ(web.Colors(), 216);
  CheckLookups(web, {{"pink", 255, 0, 102, 182, 255, 0, 102},
                     {"dark grey rounds down", 47, 47, 47, 0, 0, 0, 0},
                     {"grey rounds up", 48, 48, 48, 43, 51, 51, 51}});
  TGrayScaleLookup grey;
  EXPECT_EQ(grey.Colors(), 256);
  CheckLookups(grey, {{"white", 255, 255, 255, 255, 255, 255, 255}, {"blue", 0, 0, 255, 28, 28, 28, 28}});
  TMonochromeLookup mono;
  EXPECT_EQ(mono.Colors(), 2);
  CheckLookups(mono, {{"mid grey is white", 128, 128, 128, 1, 255, 255, 255},
                      {"just below is black", 127, 127, 127, 0, 0, 0, 0}});
}

TEST(ColorLookup, WebPaletteMatchesNetscapeLookup) {
  const HPALETTE web = CreateWebPalette();
  ASSERT_EQ(web->Count(), 216);
  TNetscapeColorLookup lookup;
  for (int i = 0; i < 216; ++i) {
    const TPaletteEntry& e = web->Entries[i];
    uint8_t r, g, b;
    ASSERT_EQ(lookup.Lookup(e.peRed, e.peGreen, e.peBlue, r, g, b), i);
    EXPECT_EQ(e.peFlags, 0);
  }
  EXPECT_EQ(CreateGrayScalePalette()->Entries[200], (TPaletteEntry{200, 200, 200, PC_NOCOLLAPSE}));
  EXPECT_EQ(CreateMonochromePalette()->Count(), 2);
  EXPECT_EQ(CreateWindowsGrayPalette()->Entries[1], (TPaletteEntry{128, 128, 128, PC_NOCOLLAPSE}));
  EXPECT_EQ(CreateScreenHalftonePalette()->Count(), 256);
  EXPECT_EQ(DefaultPalette()->Count(), 20);
}

TEST(ColorLookup, FastLookupLowestIndexOwnsItsCell) {
  // Entries 3 and 7 share the 5-5-5 cell of (8..15, 16..23, 24..31).
  TPalette palette({{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {8, 16, 24, 0},
                    {1, 1, 1, 0}, {200, 200, 200, 0}, {100, 100, 100, 0}, {15, 23, 31, 0}});
  TFastColorLookup lookup(&palette);
  EXPECT_EQ(lookup.Colors(), 8);
  CheckLookups(lookup, {{"entry 7 exactly", 15, 23, 31, 3, 8, 16, 24}});
}

TEST(ColorLookup, FastLookupCachesFirstAnswerOfACell) {
  TPalette palette({{255, 255, 255, 0}, {0, 0, 20, 0}, {20, 20, 0, 0}});
  TFastColorLookup lookup(&palette);
  CheckLookups(lookup, {{"first of the cell", 0, 0, 7, 1, 0, 0, 20},
                        {"same cell, cached answer", 7, 7, 0, 1, 0, 0, 20}});
  // A fresh lookup answers the second colour on its own merits.
  TFastColorLookup fresh(&palette);
  CheckLookups(fresh, {{"fresh", 7, 7, 0, 2, 20, 20, 0}});
}

TEST(ColorLookup, SlowLookupSearchesNearest) {
  TPalette palette({{0, 0, 0, 0}, {255, 0, 0, 0}, {250, 10, 10, 0}});
  TSlowColorLookup lookup(&palette);
  EXPECT_EQ(lookup.Colors(), 3);
  CheckLookups(lookup, {{"near red", 248, 12, 12, 2, 250, 10, 10}, {"black", 3, 3, 3, 0, 0, 0, 0}});
  TSlowColorLookup empty(nullptr);
  EXPECT_EQ(empty.Colors(), 0);
  CheckLookups(empty, {{"empty keeps the colour", 9, 9, 9, 0, 1, 2, 3}});
}

TEST(GifHelpers, BitsForColorCount) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {129, 8}, {256, 8}, {257, 9}};
  for (auto [count, bits] : cases) EXPECT_EQ(BitsForColorCount(count), bits) << count;
}

// A bitmap set to a pixel format reads back in that format, whatever it held before: many colours, a
// colour table, two colours.
TEST(GifHelpers, PixelFormatSetIsTheFormatRead) {
  QImage manyColours(8, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) manyColours.setPixel(x, y, qRgb(x * 30, y * 30, (x ^ y) * 20));
  QImage twoColours(8, 2, QImage::Format_Mono);
  twoColours.fill(1);
  const QImage sources[] = {manyColours, manyColours.convertToFormat(QImage::Format_Indexed8), twoColours};
  for (const QImage& source : sources) {
    for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
      SCOPED_TRACE(::testing::Message() << "from " << source.format() << " to " << int(format));
      QImage bitmap = source;
      SetBitmapPixelFormat(bitmap, format);
      EXPECT_EQ(GetBitmapPixelFormat(bitmap), format);
      EXPECT_EQ(bitmap.size(), source.size());
    }
  }
}

TEST(GifHelpers, AlignedLineBytes) {
  EXPECT_EQ(AlignedLineBytes(10, 8, 32), 12);
  EXPECT_EQ(AlignedLineBytes(10, 1, 32), 4);
  EXPECT_EQ(AlignedLineBytes(3, 24, 8), 9);
  EXPECT_THROW(AlignedLineBytes(10, 8, 0), EIntOverflow);
  EXPECT_THROW(AlignedLineBytes(0x7FFFFFFF, 32, 32), EIntOverflow);
}

TEST(GifHelpers, SubBlockStringsSplitAt255Bytes) {
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  WriteSubBlockStrings(out, {QString(300, QLatin1Char('x')), QString(), QStringLiteral("ab")});
  ASSERT_EQ(bytes.size(), 1 + 255 + 1 + 45 + 1 + 2 + 1);
  EXPECT_EQ(uint8_t(bytes[0]), 255);
  EXPECT_EQ(uint8_t(bytes[256]), 45);
  EXPECT_EQ(bytes.back(), 0);

  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  QStringList strings{QStringLiteral("old")};
  ReadSubBlockStrings(in, strings);
  ASSERT_EQ(strings.size(), 3);
  EXPECT_EQ(strings[0], QString(255, QLatin1Char('x')));
  EXPECT_EQ(strings[1], QString(45, QLatin1Char('x')));
  EXPECT_EQ(strings[2], QStringLiteral("ab"));
  EXPECT_TRUE(in.atEnd());

  QByteArray open = test::FromHex("02 61 62");
  QBuffer unterminated(&open);
  unterminated.open(QIODevice::ReadOnly);
  ReadSubBlockStrings(unterminated, strings);
  EXPECT_EQ(strings, QStringList{QStringLiteral("ab")});

  QByteArray empty;
  QBuffer e(&empty);
  e.open(QIODevice::WriteOnly);
  WriteSubBlockStrings(e, {});
  EXPECT_EQ(test::ToHex(empty), QStringLiteral("00"));
}

TEST(GifHelpers, ReadCheckRaisesOnShortData) {
  QByteArray bytes = test::FromHex("03 61 62");
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  QStringList strings;
  try {
    ReadSubBlockStrings(in, strings);
    FAIL() << "no exception";
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Premature end of data"));
  }
}

}  // namespace

// The fast lookup's first answer for a cell is the entry with the smallest sum of channel differences,
// the lowest index among equals, as a search of every entry finds it.
TEST(ColorLookup, FastLookupFindsTheNearestEntryOfAWholeSearch) {
  uint32_t seed = 777;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, uint8_t(seed >> 16); };
  for (const int size : {1, 2, 16, 256}) {
    TPalette palette;
    for (int i = 0; i < size; ++i) {
      // Coarse values make equal distances, and equal reds, common.
      const int coarse = size == 256 ? 1 : 32;
      palette.Entries.push_back({uint8_t(next() / coarse * coarse), uint8_t(next() / coarse * coarse),
                                 uint8_t(next() / coarse * coarse), 0});
    }
    for (int probe = 0; probe < 400; ++probe) {
      const uint8_t red = next(), green = next(), blue = next();
      int best = 0, bestDistance = 0x30000;
      for (int i = 0; i < size; ++i) {
        const TPaletteEntry& e = palette.Entries[size_t(i)];
        const int d = std::abs(e.peRed - red) + std::abs(e.peGreen - green) + std::abs(e.peBlue - blue);
        if (d < bestDistance) bestDistance = d, best = i;
      }
      TFastColorLookup lookup(&palette);  // fresh, so the cell holds no earlier answer
      uint8_t r, g, b;
      const int index = lookup.Lookup(red, green, blue, r, g, b);
      // An entry in the colour's own cell answers before any search.
      const int key = (blue >> 3) * 1024 + (green >> 3) * 32 + (red >> 3);
      int owner = -1;
      for (int i = 0; i < size && owner < 0; ++i) {
        const TPaletteEntry& e = palette.Entries[size_t(i)];
        if ((e.peBlue >> 3) * 1024 + (e.peGreen >> 3) * 32 + (e.peRed >> 3) == key) owner = i;
      }
      SCOPED_TRACE(::testing::Message() << "size " << size << " colour " << int(red) << "," << int(green) << ","
                                        << int(blue));
      EXPECT_EQ(index, owner >= 0 ? owner : best);
      const TPaletteEntry& e = palette.Entries[size_t(index)];
      EXPECT_EQ(std::tuple(r, g, b), std::tuple(e.peRed, e.peGreen, e.peBlue));
    }
  }
}

// Chinese text is two bytes a character in the ANSI code page; a cut at 255 bytes would split one and
// both halves would come back as garbage. Every piece ends on a whole character, so each string read
// back is text that was written.
TEST(GifHelpers, SubBlockStringsNeverSplitACharacter) {
  const QString chinese = QString(200, QChar(0x4E2D));                          // 中 × 200: 400 bytes
  const QString mixed = QStringLiteral("a") + QString(150, QChar(0x6587));        // odd start: 301 bytes
  const QString ascii = QString(300, QLatin1Char('x'));
  for (const QString& text : {chinese, mixed, ascii}) {
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    WriteSubBlockStrings(out, {text});
    for (qsizetype at = 0; uint8_t(bytes[at]) != 0; at += 1 + uint8_t(bytes[at])) EXPECT_LE(uint8_t(bytes[at]), 255);
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    QStringList strings;
    ReadSubBlockStrings(in, strings);
    EXPECT_EQ(strings.join(QString()), text);
    for (const QString& s : strings) EXPECT_FALSE(s.contains(QChar::ReplacementCharacter) || s.contains(u'?'));
    EXPECT_TRUE(in.atEnd());
  }
}

// Files written by tools that cut at 255 bytes whatever the text: a character split between two
// pieces is read whole, at the start of the second piece's string.
TEST(GifHelpers, SubBlockStringsJoinACharacterSplitByTheWriter) {
  QByteArray text;
  for (int i = 0; i < 150; ++i) text += "\xD6\xD0";  // 中 in GBK: 300 bytes, the 128th character split
  QByteArray file;
  file += char(255) + text.left(255);
  file += char(text.size() - 255) + text.mid(255);
  file += '\0';
  QBuffer in(&file);
  in.open(QIODevice::ReadOnly);
  QStringList strings;
  ReadSubBlockStrings(in, strings);
  ASSERT_EQ(strings.size(), 2);
  EXPECT_EQ(strings[0], QString(127, QChar(0x4E2D)));
  EXPECT_EQ(strings[1], QString(23, QChar(0x4E2D)));
  EXPECT_TRUE(in.atEnd());
}
