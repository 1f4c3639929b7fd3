// Colour tables: file layout, growth, search, import and export, and sorting by use.
#include <gtest/gtest.h>

#include <QBuffer>

#include "gif/colormap.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::gif;

namespace {

// A map whose "frame" is a plain pixel array, recording what the owner is told.
class PixelMap : public TGIFColorMap {
 public:
  std::vector<uint8_t> Pixels;
  QStringList Warnings;
  int ChangedCount = 0;

  void Warning(TGIFSeverity, const QString& Message) override { Warnings << Message; }
  // The indexes are filled in for all 256 entries before counting, so an entry still names its
  // colour once the histogram has been sorted by count. Colours without pixels keep a count of 0.
  void CountColorUse(TColormapHistogram& Histogram) override {
    for (int i = 0; i < 256; ++i) Histogram[i] = {0, i};
    for (uint8_t p : Pixels) ++Histogram[p].Count;
  }
  // Map is indexed by the old colour index and yields the new one. Each pixel is replaced exactly
  // once, because a second pass would translate indexes that are already new.
  void RemapPixels(const TColormapReverse& Map) override {
    for (uint8_t& p : Pixels) p = Map[p];
  }
  // SortByUse relies on the two overrides above: the counts give the order, and the remapping
  // keeps the pixels on their colours after the entries have moved.
  bool Optimize() override { return SortByUse(); }
  void Changed() override { ++ChangedCount; }
};

QByteArray Saved(const TGIFColorMap& map) {
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  map.SaveToStream(out);
  return bytes;
}

// Without an exception the result is an empty string, so a comparison with an expected message
// also fails when nothing was thrown. Exceptions of other types pass through to the test
// framework.
QString MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const GIFException& e) {
    return e.Message();
  }
  return {};
}

TEST(ColorMap, WritesPaddedToPowerOfTwo) {
  PixelMap map;
  EXPECT_EQ(map.BitsPerPixel(), 0);
  EXPECT_TRUE(Saved(map).isEmpty());
  map.Add(clRed);
  EXPECT_EQ(map.BitsPerPixel(), 1);
  // One colour needs one bit, which means a table of two entries: red, then three zero bytes of
  // padding.
  EXPECT_EQ(test::ToHex(Saved(map)), QStringLiteral("FF 00 00 00 00 00"));
  map.Add(clLime);
  map.Add(clBlue);
  EXPECT_EQ(map.BitsPerPixel(), 2);
  EXPECT_EQ(test::ToHex(Saved(map)), QStringLiteral("FF 00 00 00 FF 00 00 00 FF 00 00 00"));
  // This adds 126 colours to the three present. 129 no longer fit in 7 bits, so 8 bits are needed
  // and the saved table is padded to 256 × 3 = 768 bytes.
  for (int i = 3; i < 129; ++i) map.Add(i);
  EXPECT_EQ(map.BitsPerPixel(), 8);
  EXPECT_EQ(Saved(map).size(), 768);
}

TEST(ColorMap, GrowsBy16Then32AndStopsAt256) {
  PixelMap map;
  for (int i = 0; i < 16; ++i) map.Add(i);
  EXPECT_EQ(map.Capacity(), 16);
  map.Add(16);
  EXPECT_EQ(map.Capacity(), 32);
  for (int i = 17; i < 256; ++i) map.Add(i);
  EXPECT_EQ(map.Capacity(), 256);
  // The 257th colour is refused with an exception and leaves the 256 existing ones in place.
  EXPECT_EQ(MessageOf([&] { map.Add(0xABCDEF); }), QStringLiteral("Color table overflow"));
  EXPECT_EQ(map.Count(), 256);
}

TEST(ColorMap, LoadReadsExactlyAndRefusesShortStreams) {
  // Seven bytes for two colours of three bytes: the stream position of 6 below shows that the
  // seventh is left for the next reader.
  QByteArray bytes = test::FromHex("01 02 03 04 05 06 07");
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  PixelMap map;
  map.LoadFromStream(in, 2);
  ASSERT_EQ(map.Count(), 2);
  EXPECT_EQ(map[1], (TGIFColor{4, 5, 6}));
  EXPECT_EQ(in.pos(), 6);
  // 256 colours would take 768 bytes and one is left. The failed load also drops the two colours
  // read before, so the map ends up empty.
  EXPECT_EQ(MessageOf([&] { map.LoadFromStream(in, 256); }), QStringLiteral("Premature end of data"));
  EXPECT_EQ(map.Count(), 0);
  EXPECT_EQ(map.Capacity(), 0);  // nothing was allocated for the oversized table
}

TEST(ColorMap, IndexOfSearchDirectionDependsOnOptimized) {
  PixelMap map;
  // Red goes in twice, at 2 and 5, since Add does not look for duplicates. An unsorted map is
  // searched from the end, which finds 5.
  for (TColor c : {clBlack, clWhite, clRed, clLime, clBlue, clRed}) map.Add(c);
  EXPECT_EQ(map.IndexOf(clRed), 5);
  EXPECT_EQ(map.IndexOf(clYellow), -1);
  EXPECT_EQ(map.AddUnique(clRed), 5);
  EXPECT_EQ(map.AddUnique(clYellow), 6);

  // Index 5 is used three times and the other six once each. Sorting therefore moves that red to
  // the front and drops nothing; the red from index 2 stays as a separate, later entry.
  map.Pixels = {5, 5, 5, 2, 0, 1, 3, 4, 6};
  ASSERT_TRUE(map.Optimize());
  EXPECT_TRUE(map.Optimized());
  EXPECT_EQ(map.IndexOf(clRed), 0);  // the most used red now comes first
}

TEST(ColorMap, ColorValuesAndBadIndexes) {
  // Red is the lowest byte of a TColor and blue the third; the top byte, here 0x7F, is ignored.
  EXPECT_EQ(TGIFColorMap::Color2RGB(0x7F332211), (TGIFColor{0x11, 0x22, 0x33}));
  EXPECT_EQ(TGIFColorMap::RGB2Color({0x11, 0x22, 0x33}), 0x332211);

  PixelMap map;
  EXPECT_EQ(MessageOf([&] { map.ColorAt(0); }), QStringLiteral("Color table is empty"));
  map.Add(clRed);
  map.Add(clBlue);
  EXPECT_EQ(map.ColorAt(1), clBlue);
  map.Warnings.clear();
  // A bad index in a map that has colours gives a warning and the first colour, whereas the empty
  // map above throws.
  EXPECT_EQ(map.ColorAt(7), clRed);
  EXPECT_EQ(map.Warnings, QStringList{QStringLiteral("Invalid color index")});
  EXPECT_EQ(MessageOf([&] { map.Delete(2); }), QStringLiteral("Invalid color index"));
  // The flag is set by hand so that the last check can show Delete clearing it.
  map.SetOptimized(true);
  map.Delete(0);
  EXPECT_EQ(map.Count(), 1);
  EXPECT_EQ(map.ColorAt(0), clBlue);
  EXPECT_FALSE(map.Optimized());
}

TEST(ColorMap, OptimizeReordersRemapsAndDropsUnused) {
  PixelMap map;
  for (TColor c : {clRed, clLime, clBlue, clWhite}) map.Add(c);
  // White is used four times and red twice, lime and blue not at all. White moves from 3 to 0 and
  // red from 0 to 1, and the other two are removed.
  map.Pixels = {0, 3, 3, 3, 0, 3};
  // Zeroed after the Add calls, so that the count below covers Optimize alone.
  map.ChangedCount = 0;
  ASSERT_TRUE(map.Optimize());
  EXPECT_EQ(map.Count(), 2);
  EXPECT_EQ(map.ColorAt(0), clWhite);
  EXPECT_EQ(map.ColorAt(1), clRed);
  EXPECT_EQ(map.Pixels, (std::vector<uint8_t>{1, 0, 0, 0, 1, 0}));
  EXPECT_EQ(map.ChangedCount, 1);

  // Already in order: unused colours stay.
  PixelMap ordered;
  for (TColor c : {clRed, clLime, clBlue}) ordered.Add(c);
  // The counts 2, 1, 0 already fall, so the call succeeds without removing blue.
  ordered.Pixels = {0, 0, 1};
  EXPECT_TRUE(ordered.Optimize());
  EXPECT_EQ(ordered.Count(), 3);

  PixelMap single;
  single.Add(clRed);
  EXPECT_FALSE(single.Optimize());
}

TEST(ColorMap, ImportsAndExports) {
  PixelMap map;
  const HPALETTE grey = CreateWindowsGrayPalette();
  map.ImportPalette(grey.get());
  ASSERT_EQ(map.Count(), 4);
  EXPECT_EQ(map.ColorAt(2), 0xC0C0C0);
  const HPALETTE back = map.ExportPalette();
  EXPECT_EQ(back->Entries, grey->Entries);

  // The quads are in blue, green, red, reserved order, so 0x30, 0x20, 0x10 reads back as red 0x10,
  // green 0x20, blue 0x30.
  const uint8_t quads[] = {0x30, 0x20, 0x10, 0, 0xFF, 0, 0, 0};
  map.ImportColorTable(quads, 2);
  EXPECT_EQ(map[0], (TGIFColor{0x10, 0x20, 0x30}));
  EXPECT_EQ(map[1], (TGIFColor{0, 0, 0xFF}));

  QImage indexed(2, 2, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(1, 2, 3), qRgb(250, 251, 252), qRgb(9, 8, 7)});
  map.ImportDIBColors(indexed);
  ASSERT_EQ(map.Count(), 3);
  EXPECT_EQ(map[1], (TGIFColor{250, 251, 252}));

  TColorMap table{};
  table[0] = {1, 1, 1};
  table[1] = {2, 2, 2};
  map.ImportColorMap(table, 2);
  EXPECT_EQ(map.Count(), 2);

  PixelMap copy;
  copy.Assign(map);
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy[1], (TGIFColor{2, 2, 2}));
  EXPECT_EQ(copy.Capacity(), map.Capacity());

  map.Clear();
  // An empty map exports a null handle, not a palette without entries, so callers have to test the
  // result.
  EXPECT_EQ(map.ExportPalette(), nullptr);
}

}  // namespace
