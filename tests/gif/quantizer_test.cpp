// Octree quantiser and the palettes made from it.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "gif/quantizer.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::gif;

namespace {

// Feeds small pictures to the colour quantiser and checks the palettes it gives, some against
// colours worked out by hand and some against a plain octree built here. A picture goes through a
// 24-bit reader into a quantiser with a colour limit and a depth in bits, and its table comes back
// as RGB triples in palette order. The reference octree takes the same pixels one by one, folds
// nodes whenever it has too many leaves, and lists its leaves in child order, so the two lists
// must agree entry by entry.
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
      // 7 shares no factor with 16, so each row holds all 16 values of i once. The picture has
      // exactly as many colours as the limit and nothing needs folding.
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
  // The top bit of each channel picks the octant, red counting 4, green 2 and blue 1, so the list
  // runs through octants 0, 3 and 4. In octant 4, (255, 0, 0) and (201, 99, 31) give 456/2 = 228,
  // 99/2 = 49 and 31/2 = 15, rounded down.
  EXPECT_EQ(Table(octants, 256, 1),
            (std::vector<RGB>{{50, 10, 1}, {10, 200, 250}, {228, 49, 15}}));
  // A single wanted colour folds the whole tree into its root.
  EXPECT_EQ(Table(Picture({qRgb(0, 0, 0), qRgb(90, 30, 3), qRgb(255, 255, 255)}), 1, 8),
            (std::vector<RGB>{{115, 95, 86}}));
  // Folding is the deepest, newest node first: the two close greys merge, the far colour stays.
  const std::vector<RGB> two = Table(Picture({qRgb(255, 0, 0), qRgb(64, 64, 64), qRgb(65, 65, 65)}), 2, 8);
  // 64 and 65 differ only in the lowest bit, so they share a parent at the deepest level, and
  // their average is 129/2 = 64, rounded down.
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
  // Stock colours 0 to 9 keep their places and 10 to 19 move to 246 to 255, which leaves 236
  // entries for the picture.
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

namespace {

// The octree as the algorithm states it, pixel by pixel with no shortcuts, to hold the quantiser to.
struct RefNode {
  bool leaf = false;
  int64_t count = 0, r = 0, g = 0, b = 0;
  std::unique_ptr<RefNode> child[8];
};

struct RefQuantizer {
  int maxColors, colorBits, leaves = 0;
  std::unique_ptr<RefNode> root;
  // Inner nodes by level. The pointers do not own the nodes; each node belongs to its parent's
  // slot, or to root.
  std::vector<RefNode*> reducible[8];  // newest last

  RefQuantizer(int m, int c) : maxColors(m), colorBits(c) {}

  RefNode* Make(int level) {
    auto* n = new RefNode;
    n->leaf = level == colorBits;
    if (n->leaf)
      ++leaves;
    else
      reducible[level].push_back(n);
    return n;
  }

  void Insert(int r, int g, int b) {
    std::unique_ptr<RefNode>* slot = &root;
    for (int level = 0;; ++level) {
      if (!*slot) slot->reset(Make(level));
      RefNode* n = slot->get();
      // A folded node is a leaf too, so later pixels that reach it join its sums instead of
      // growing new children.
      if (n->leaf) {
        ++n->count;
        n->r += r;
        n->g += g;
        n->b += b;
        break;
      }
      const int mask = 0x80 >> level;
      slot = &n->child[(r & mask ? 4 : 0) | (g & mask ? 2 : 0) | (b & mask ? 1 : 0)];
    }
    while (leaves > maxColors) {
      // The deepest level that still has inner nodes goes first, so the children of the chosen
      // node are all leaves with sums of their own, and none is still listed in reducible when it
      // is freed. Level 0 needs no check: with a limit of at least 1, too many leaves means the
      // root is still an inner node.
      int level = colorBits - 1;
      while (level >= 1 && reducible[level].empty()) --level;
      RefNode* n = reducible[level].back();
      reducible[level].pop_back();
      int c = 0;
      for (auto& child : n->child)
        if (child) {
          n->r += child->r;
          n->g += child->g;
          n->b += child->b;
          n->count += child->count;
          child.reset();
          ++c;
        }
      n->leaf = true;
      // The children go and their parent becomes a leaf, so three children lower the count by 2. A
      // single child lowers it by 0, which is why the folding has to loop.
      leaves -= c - 1;
    }
  }

  void Table(const RefNode* n, std::vector<RGB>& out) const {
    if (n->leaf) {
      out.emplace_back(n->count ? int(n->r / n->count) : 0, n->count ? int(n->g / n->count) : 0,
                       n->count ? int(n->b / n->count) : 0);
      return;
    }
    for (const auto& c : n->child)
      if (c) Table(c.get(), out);
  }
};

}  // namespace

// Pictures with runs of equal colours, scattered colours and clusters, folded to few and many colours at
// several depths: the palette is the one the plain octree walk gives.
TEST(ColorQuantizer, FoldsAsThePlainOctreeWalkDoes) {
  uint32_t seed = 12345;
  // The comma operator steps the seed first and then gives bits 16 to 23 of the new value, so
  // every run sees the same pictures.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, int(seed >> 16 & 0xFF); };
  for (int picture = 0; picture < 4; ++picture) {
    QImage image(61, 23, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        int r = next(), g = next(), b = next();
        if (picture == 1 && x % 7 != 0) r = g = b = 40 + y;                       // long runs
        if (picture == 2) r = (r & 0x1F) + 100, g = (g & 0x3F) + 20, b &= 0x0F;   // one cluster
        if (picture == 3 && (x + y) % 3) r = 255 - x, g = x * 4, b = y * 11;     // ramps
        image.setPixel(x, y, qRgb(r, g, b));
      }
    // Pairs of colour limit and depth. {8, 1} can never fold, since one bit per channel gives at
    // most eight leaves, while {1, 8} must end in a single leaf.
    for (const auto& [maxColors, colorBits] : {std::pair{1, 8}, {2, 8}, {7, 8}, {16, 8}, {236, 8}, {256, 8},
                                              {8, 1}, {3, 2}, {20, 3}, {40, 4}, {100, 6}}) {
      SCOPED_TRACE(testing::Message() << "picture " << picture << " max " << maxColors << " bits " << colorBits);
      RefQuantizer ref(maxColors, colorBits);
      // Folds happen between pixels, so the palette can depend on the order in which they arrive;
      // the rows go in from the top.
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          const QRgb p = image.pixel(x, y);
          ref.Insert(qRed(p), qGreen(p), qBlue(p));
        }
      std::vector<RGB> expected;
      ref.Table(ref.root.get(), expected);
      EXPECT_EQ(Table(image, maxColors, colorBits), expected);
    }
  }
}

TEST(ColorQuantizer, OneColourBitGivesTheAverageOfEachOctant) {
  const QImage picture = Picture({qRgb(10, 10, 10), qRgb(20, 30, 40), qRgb(200, 10, 10), qRgb(250, 20, 30),
                                  qRgb(200, 200, 200), qRgb(0, 0, 255)});
  const std::vector<RGB> expected = {{15, 20, 25}, {0, 0, 255}, {225, 15, 20}, {200, 200, 200}};
  EXPECT_EQ(Table(picture, 256, 1), expected);
}
