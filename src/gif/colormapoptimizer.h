#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "gif/colormap.h"

namespace tavrino::gif {

class TGIFImage;
class TGIFSubImage;

// The use of one colour of a counted map.
struct TOptimizeEntry {
  // Pixels using the colour; -1 once pruned, 0 once merged into another entry.
  int32_t Count = 0;
  int Index = 0;
  // Its index in the final map; 256 until assigned.
  int NewIndex = 256;
  TGIFColor Color;
  // For a merged entry, the entry that took its count.
  TOptimizeEntry* MergedInto = nullptr;
};

// Counts how the frames sharing one colour map use its colours, and rewrites their pixels to a new map.
class THistogram {
 public:
  explicit THistogram(TGIFColorMap& AColorMap);
  THistogram(const THistogram&) = delete;
  THistogram& operator=(const THistogram&) = delete;

  // Counts the frame's pixels; true when the frame is transparent and some pixel has its transparent index.
  // Indexes beyond the map are repaired to 0 with a warning; a transparent frame that never uses its
  // transparent index loses its transparency.
  bool ProcessSubImage(TGIFSubImage& Image);
  // Orders the entries by use, most used first, and drops the unused ones; answers how many are left.
  int Prune();
  // Rewrites every counted frame through the entries' new indexes.
  void MapImages(bool UseTransparency, uint8_t NewTransparentColorIndex);

  int Count() const { return static_cast<int>(FList.size()); }
  TGIFColorMap& ColorMap() const { return FColorMap; }
  const std::vector<TOptimizeEntry*>& List() const { return FList; }

 private:
  // One entry per colour of the map; never resized, so the list may point into it.
  std::vector<TOptimizeEntry> FEntries;
  TGIFColorMap& FColorMap;
  std::vector<TOptimizeEntry*> FList;
  std::vector<TGIFSubImage*> FImages;
};

// Rewrites a whole image to one global colour map holding only the colours the frames use, the most used
// first: equal colours of different maps share an entry, colours beyond 256 are drawn with the nearest kept
// one, and one black entry stands for transparency when any frame uses it.
class TColorMapOptimizer {
 public:
  explicit TColorMapOptimizer(TGIFImage& AImage);
  ~TColorMapOptimizer();
  TColorMapOptimizer(const TColorMapOptimizer&) = delete;
  TColorMapOptimizer& operator=(const TColorMapOptimizer&) = delete;

  void Optimize();

 private:
  void BuildHistograms();
  void MergeDuplicates();
  void AssignFinalColors();

  TGIFImage& FImage;
  std::vector<std::unique_ptr<THistogram>> FHistogramList;
  std::vector<TOptimizeEntry*> FHistogram;
  TColorMap FColorMap{};
  int FFinalCount = 0;
  bool FUseTransparency = false;
  int FNewTransparentColorIndex = 0;
};

// The logical screen's background colour, while the global map has it; after the map is rewritten its index
// is pointed at the same colour again (added when no pixel used it), so painters clear to what they did.
std::optional<TColor> BackgroundColorOf(TGIFImage& Image);
void RestoreBackgroundColor(TGIFImage& Image, std::optional<TColor> Color);

}  // namespace tavrino::gif
