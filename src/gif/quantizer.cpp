/*
 * Picks a limited set of colours for a picture with an octree. Each pixel walks down by one bit of
 * red, green and blue per level to a leaf, which sums the colours it receives. Whenever there are
 * more leaves than allowed, a node's children are folded into it, and at the end each leaf's
 * average becomes a palette entry. The shortcut table and the per-level lists point into the tree
 * and must change with it. The table of colours is read only after the pixels have gone in.
 */
#include "gif/quantizer.h"

#include <algorithm>
#include <functional>

namespace tavrino::gif {

TOctreeNode::TOctreeNode(int Level, int ColorBits, int& LeafCount, TReducibleNodes& ReducibleNodes)
    : IsLeaf(Level == ColorBits) {
  // Leaves sit at level ColorBits and stay out of the lists, so with ColorBits at most 8 the list
  // index never passes 7.
  if (IsLeaf) {
    ++LeafCount;
  } else {
    Next = ReducibleNodes[Level];
    ReducibleNodes[Level] = this;
  }
}

TOctreeNode::~TOctreeNode() {
  // Deleting a node takes its whole subtree along, so a child deleted earlier must be nulled in
  // its parent, as MergeDeepestNode does.
  for (int i = 7; i >= 0; --i) delete Child[i];
}

TColorQuantizer::TColorQuantizer(int MaxColors, int ColorBits) : FMaxColors(MaxColors), FColorBits(ColorBits) {
  if (ColorBits > 8) RaiseGIFError("ColorBits must be 8 or less");
  if (ColorBits < 0) RaiseGIFError("ColorBits must not be negative");
  // With a limit of 0 the folding loop in InsertPixel would never end, as a tree of one leaf
  // cannot shrink further.
  if (MaxColors < 1) RaiseGIFError("MaxColors must be at least 1");
}

TColorQuantizer::~TColorQuantizer() { delete FTree; }

void TColorQuantizer::InsertPixel(uint8_t Red, uint8_t Green, uint8_t Blue) {
  TOctreeNode*& shortcut = FShortcut[ShortcutIndex(Red, Green, Blue)];
  TOctreeNode** node = &FTree;
  int level = 0;
  if (shortcut) {
    node = &shortcut;
    level = shortcut->IsLeaf ? 0 : kShortcutLevel;  // a leaf ends the walk, whatever its level
  }
  for (;; ++level) {
    if (!*node) *node = new TOctreeNode(level, FColorBits, FLeafCount, FReducibleNodes);
    TOctreeNode* n = *node;
    if (level == kShortcutLevel || (level < kShortcutLevel && n->IsLeaf)) shortcut = n;
    if (n->IsLeaf) {
      ++n->PixelCount;
      n->RedSum += Red;
      n->GreenSum += Green;
      n->BlueSum += Blue;
      break;
    }
    const int shift = 7 - level;
    // For the colour (200, 100, 50) the top bits 1, 0, 0 give child 4, and the next bits 1, 1, 0
    // give child 6.
    const int index = (((Red >> shift) & 1) << 2) | (((Green >> shift) & 1) << 1) | ((Blue >> shift) & 1);
    node = &n->Child[index];
  }
  while (FLeafCount > FMaxColors) MergeDeepestNode();
}

void TColorQuantizer::MergeDeepestNode() {
  // Starts at the deepest level that can hold inner nodes. As no inner node lies below the one
  // found, its children are all leaves and their sums are complete.
  int level = FColorBits - 1;
  while (level >= 1 && !FReducibleNodes[level]) --level;
  TOctreeNode* node = FReducibleNodes[level];
  if (!node) return;  // only a tree of one leaf has nothing left to fold
  FReducibleNodes[level] = node->Next;
  // Entries point to level 3 or to leaves above it. Folding a level 3 node deletes only level 4
  // children and the node itself lives on, so the table may stay.
  if (level < kShortcutLevel) FShortcut.fill(nullptr);
  int64_t red = 0, green = 0, blue = 0;
  int children = 0;
  for (int i = 7; i >= 0; --i) {
    TOctreeNode* child = node->Child[i];
    if (!child) continue;
    red += child->RedSum;
    green += child->GreenSum;
    blue += child->BlueSum;
    node->PixelCount += child->PixelCount;
    delete child;
    node->Child[i] = nullptr;
    ++children;
  }
  node->IsLeaf = true;
  node->RedSum = red;
  node->GreenSum = green;
  node->BlueSum = blue;
  // The children go and the node becomes a leaf: three children lower the count by two, a single
  // child by none, in which case InsertPixel folds again.
  FLeafCount -= children - 1;
}

bool TColorQuantizer::ProcessImage(TDIBReader& DIB) {
  // Most pixels reach a leaf straight through the shortcut; a run of them in one leaf is summed here and
  // added to the leaf before anything else may read or fold it.
  TOctreeNode* leaf = nullptr;
  int64_t count = 0, red = 0, green = 0, blue = 0;
  auto flush = [&] {
    if (leaf) {
      leaf->PixelCount += count;
      leaf->RedSum += red;
      leaf->GreenSum += green;
      leaf->BlueSum += blue;
    }
    leaf = nullptr;
    count = red = green = blue = 0;
  };
  const int width = DIB.Width(), height = DIB.Height();
  for (int y = 0; y < height; ++y) {
    const uint8_t* p = DIB.ScanLineAt(y);
    for (int x = 0; x < width; ++x, p += 3) {
      const uint8_t r = p[2], g = p[1], b = p[0];
      TOctreeNode* n = FShortcut[ShortcutIndex(r, g, b)];
      // Adding to an existing leaf cannot raise the leaf count, so this path needs no folding
      // check. An inner node at level 3 still needs the walk in InsertPixel.
      if (n && n->IsLeaf) {
        if (n != leaf) {
          flush();
          leaf = n;
        }
        ++count;
        red += r;
        green += g;
        blue += b;
        continue;
      }
      flush();
      InsertPixel(r, g, b);
    }
  }
  // The last run has no following pixel to trigger its flush.
  flush();
  return true;
}

int TColorQuantizer::GetColorTable(TRGBQuadArray& RGBQuadArray) const {
  int index = 0;
  std::function<void(const TOctreeNode*)> visit = [&](const TOctreeNode* node) {
    // Keeps the walk inside the 256 entries, whatever limit the quantiser was built with.
    if (index >= 256) return;
    if (node->IsLeaf) {
      TRGBQuad& q = RGBQuadArray[index++];
      if (node->PixelCount != 0) {
        q.rgbRed = uint8_t(node->RedSum / node->PixelCount);
        q.rgbGreen = uint8_t(node->GreenSum / node->PixelCount);
        q.rgbBlue = uint8_t(node->BlueSum / node->PixelCount);
      } else {
        q.rgbRed = q.rgbGreen = q.rgbBlue = 0;
      }
      q.rgbReserved = 0;
      return;
    }
    for (const TOctreeNode* child : node->Child)
      if (child) visit(child);
  };
  if (FTree) visit(FTree);
  return index;
}

HPALETTE CreateQuantizedPalette(TDIBReader& DIB, int Colors, int ColorBits, bool WithSystemColours) {
  int count = WithSystemColours ? 256 : std::clamp(Colors, 1, 256);
  std::vector<TPaletteEntry> entries(count, TPaletteEntry{0, 0, 0, PC_NOCOLLAPSE});
  int first = 0, quantised = count;
  if (WithSystemColours) {
    const HPALETTE stock = DefaultPalette();
    for (int i = 0; i < 10; ++i) entries[i] = stock->Entries[i];
    // Stock colours 10..19 land at 246..255, leaving 10..245 for the 236 quantised ones.
    for (int i = 10; i < 20; ++i) entries[236 + i] = stock->Entries[i];
    first = 10;
    quantised = 236;
  }
  TRGBQuadArray table{};
  {
    TColorQuantizer quantizer(quantised, ColorBits);
    quantizer.ProcessImage(DIB);
    quantizer.GetColorTable(table);
  }
  // All quantised slots are copied, used or not: a picture of 3 colours with 16 asked for leaves
  // entries 3..15 black from the zeroed table.
  for (int i = 0; i < quantised; ++i)
    entries[first + i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, table[i].rgbReserved};
  return std::make_shared<TPalette>(std::move(entries));
}

HPALETTE CreateQuantizedPaletteFromBitmap(const QImage& Bitmap, int Colors, int ColorBits, bool WithSystemColours) {
  QImage copy = Bitmap;
  TDIBReader reader(copy, pf24bit);
  return CreateQuantizedPalette(reader, Colors, ColorBits, WithSystemColours);
}

}  // namespace tavrino::gif
