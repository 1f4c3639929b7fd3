// Octree quantiser and the palettes made from it.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "gif/quantizer.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::gif;

namespace {

QImage Picture(std::initializer_list<QRgb> pixels) {
  QImage image(int(pixels.size()), 1, QImage::Format_RGB32);
  int x = 0;
  for (QRgb p : pixels) image.setPixel(x++, 0, p);
  return image;
}

using RGB = std::tuple<int, int, int>;

std::vector<RGB> Table(const QImage& picture, int maxColors, int colorBits) {
  QImage bitmap = picture;
  TDIBReader reader(bitmap, pf24bit);
  TColorQuantizer quantizer(maxColors, colorBits);
  EXPECT_TRUE(quantizer.ProcessImage(reader));
  TRGBQuadArray table{};
  const int n = quantizer.GetColorTable(table);
  EXPECT_EQ(n, quantizer.ColorCount());
  std::vector<RGB> result;
  for (int i = 0; i < n; ++i) result.emplace_back(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
  return result;
}

TEST(ColorQuantizer, OneColourGivesOneEntryAndBlackTheRest) {
  QImage picture(20, 10, QImage::Format_RGB32);
  picture.fill(qRgb(10, 200, 30));
  QImage bitmap = picture;
  TDIBReader reader(bitmap, pf24bit);
  const HPALETTE palette = CreateQuantizedPalette(reader, 256, 8, false);
  ASSERT_EQ(palette->Count(), 256);
  EXPECT_EQ(palette->Entries[0], (TPaletteEntry{10, 200, 30, 0}));
  for (int i = 1; i < 256; ++i) ASSERT_EQ(palette->Entries[i], (TPaletteEntry{0, 0, 0, 0})) << i;
}

TEST(ColorQuantizer, KeepsExactlyMaxColoursUnchanged) {
  QImage picture(16, 4, QImage::Format_RGB32);
  std::set<RGB> wanted;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) {
      const int i = (x * 7 + y * 3) % 16;
      picture.setPixel(x, y, qRgb(i * 16 + 1, 255 - i * 13, (i * 37) & 0xFF));
      wanted.emplace(i * 16 + 1, 255 - i * 13, (i * 37) & 0xFF);
    }
  ASSERT_EQ(wanted.size(), 16u);
  const std::vector<RGB> table = Table(picture, 16, 8);
  EXPECT_EQ(std::set<RGB>(table.begin(), table.end()), wanted);
}

TEST(ColorQuantizer, FoldsToAveragesWhenThereAreTooManyColours) {
  // One bit per channel: one leaf per octant, each the average of its pixels.
  const QImage octants = Picture({qRgb(0, 0, 0), qRgb(100, 20, 2), qRgb(255, 0, 0), qRgb(201, 99, 31),
                                  qRgb(10, 200, 250)});
  EXPECT_EQ(Table(octants, 256, 1),
            (std::vector<RGB>{{50, 10, 1}, {10, 200, 250}, {228, 49, 15}}));
  // A single wanted colour folds the whole tree into its root.
  EXPECT_EQ(Table(Picture({qRgb(0, 0, 0), qRgb(90, 30, 3), qRgb(255, 255, 255)}), 1, 8),
            (std::vector<RGB>{{115, 95, 86}}));
  // Folding is the deepest, newest node first: the two close greys merge, the far colour stays.
  const std::vector<RGB> two = Table(Picture({qRgb(255, 0, 0), qRgb(64, 64, 64), qRgb(65, 65, 65)}), 2, 8);
  EXPECT_EQ(std::set<RGB>(two.begin(), two.end()), (std::set<RGB>{{255, 0, 0}, {64, 64, 64}}));
}

TEST(ColorQuantizer, SystemColoursFramePalette) {
  QImage picture(64, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) picture.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
  const HPALETTE palette = CreateQuantizedPaletteFromBitmap(picture, 256, 8, true);
  EXPECT_EQ(picture.format(), QImage::Format_RGB32);  // the caller's bitmap is not converted
  ASSERT_EQ(palette->Count(), 256);
  const HPALETTE stock = DefaultPalette();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(palette->Entries[i], stock->Entries[i]) << i;
    EXPECT_EQ(palette->Entries[246 + i], stock->Entries[10 + i]) << i;
  }
  // The quantised colours lie between them.
  EXPECT_NE(palette->Entries[10], (TPaletteEntry{0, 0, 0, 0}));
}

TEST(ColorQuantizer, RejectsMoreThanEightColourBits) {
  try {
    TColorQuantizer quantizer(256, 9);
    FAIL();
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Message(), "ColorBits must be 8 or less");
  }
}

}  // namespace
