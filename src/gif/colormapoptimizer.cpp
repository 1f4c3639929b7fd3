/*
 * Reduces the colour maps of an image to one global map and rewrites the frames' pixels to match.
 * Optimize runs the stages in a fixed order: count use per map, prune unused entries, merge equal
 * colours, assign final indexes, install the new map, then remap pixels. The stages share
 * TOptimizeEntry objects, which the THistogram objects own; FHistogram only points at them, so an
 * index assigned there is what MapImages later reads. Count doubles as a state, with zero and -1
 * marking merged and pruned entries.
 */
#include "gif/colormapoptimizer.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "gif/frame.h"
#include "gif/gifimage.h"

namespace tavrino::gif {
namespace {

constexpr const char* sUnusedEntryExported = "Unused entry exported from THistogram";
constexpr const char* sInternalUnusedEntry = "Internal error: Unused entry exported";
constexpr const char* sMappingToUnmapped = "Internal error: Mapping to unmapped color";

void Check(bool Condition, const char* Message) {
  if (!Condition) RaiseGIFError(Message);
}

int ColorValue(const TGIFColor& c) { return c.Red + 256 * c.Green + 65536 * c.Blue; }

// Sum of the channel differences, from 0 up to 3 * 255 = 765 for black against white.
int Distance(const TGIFColor& a, const TGIFColor& b) {
  return std::abs(a.Red - b.Red) + std::abs(a.Green - b.Green) + std::abs(a.Blue - b.Blue);
}

void SortByCount(std::vector<TOptimizeEntry*>& List) {
  std::stable_sort(List.begin(), List.end(),
                   [](const TOptimizeEntry* a, const TOptimizeEntry* b) { return a->Count > b->Count; });
}

}  // namespace

// Colours are copied into the entries, so the source map may be cleared before MapImages runs.
THistogram::THistogram(TGIFColorMap& AColorMap) : FEntries(static_cast<size_t>(AColorMap.Count())), FColorMap(AColorMap) {
  for (int i = 0; i < AColorMap.Count(); ++i) {
    FEntries[i].Index = i;
    FEntries[i].Color = AColorMap[i];
    FList.push_back(&FEntries[i]);
  }
}

bool THistogram::ProcessSubImage(TGIFSubImage& Image) {
  if (Image.Empty()) return false;
  FImages.push_back(&Image);
  TGIFGraphicControlExtension* gce = Image.GraphicControlExtension();
  const bool transparent = Image.Transparent() && gce;
  const int transparentIndex = transparent ? gce->TransparentColorIndex() : -1;
  const int count = FColorMap.Count();
  bool usesTransparency = false, repaired = false;
  uint8_t* pixel = Image.Data();
  for (uint8_t* end = pixel + Image.DataSize(); pixel != end; ++pixel) {
    // Tested before the range check, so a transparent index beyond the map is kept as transparent
    // and not repaired to 0.
    if (*pixel == transparentIndex) {
      usesTransparency = true;
      continue;
    }
    if (*pixel >= count) {
      *pixel = 0;
      repaired = true;
    }
    TOptimizeEntry& entry = FEntries[*pixel];
    if (entry.Count == std::numeric_limits<int32_t>::max()) break;
    ++entry.Count;
  }
  // One warning a frame: a damaged frame would otherwise send one for each of its pixels.
  if (repaired) Image.Warning(gsWarning, QString::fromLatin1(sInvalidColor));
  // Dropping unused transparency here means that a frame still transparent afterwards has pixels
  // that need the shared transparent entry.
  if (transparent && !usesTransparency) {
    gce->SetTransparentColorIndex(0);
    gce->SetTransparent(false);
  }
  return usesTransparency;
}

int THistogram::Prune() {
  SortByCount(FList);
  const auto firstUnused = std::find_if(FList.begin(), FList.end(), [](const TOptimizeEntry* e) { return e->Count == 0; });
  // The pruned entries stay in FEntries but leave the list; the -1 lets AssignFinalColors detect
  // one that was exported by mistake.
  for (auto it = firstUnused; it != FList.end(); ++it) (*it)->Count = -1;
  FList.erase(firstUnused, FList.end());
  return Count();
}

void THistogram::MapImages(bool UseTransparency, uint8_t NewTransparentColorIndex) {
  std::array<uint8_t, 256> table{};
  // Needs the indexes from AssignFinalColors: an entry still at its initial 256 fails the check.
  // Pruned colours keep table value 0, which no counted pixel looks up.
  for (const TOptimizeEntry* entry : FList) {
    Check(entry->NewIndex >= 0 && entry->NewIndex <= 255, sMappingToUnmapped);
    table[entry->Index] = static_cast<uint8_t>(entry->NewIndex);
  }
  for (TGIFSubImage* image : FImages) {
    int oldTransparent = -1;
    TGIFGraphicControlExtension* gce = image->GraphicControlExtension();
    // The old transparent index is remembered per frame and compared before the table is used,
    // because another frame sharing the map may use the same index as an ordinary colour.
    if (image->Transparent() && gce && UseTransparency) {
      oldTransparent = gce->TransparentColorIndex();
      gce->SetTransparentColorIndex(NewTransparentColorIndex);
    }
    uint8_t* pixel = image->Data();
    for (uint8_t* end = pixel + image->DataSize(); pixel != end; ++pixel)
      *pixel = *pixel == oldTransparent ? NewTransparentColorIndex : table[*pixel];
  }
}

TColorMapOptimizer::TColorMapOptimizer(TGIFImage& AImage) : FImage(AImage) {}

TColorMapOptimizer::~TColorMapOptimizer() {
  // These pointers lead into entries owned by the histograms, so they go first.
  FHistogram.clear();
  while (!FHistogramList.empty()) FHistogramList.pop_back();
}

void TColorMapOptimizer::BuildHistograms() {
  TGIFImageList& frames = FImage.Images();
  TGIFColorMap& global = FImage.GlobalColorMap();
  if (global.Count() > 0) {
    auto histogram = std::make_unique<THistogram>(global);
    bool counted = false;
    for (int i = 0; i < frames.Count(); ++i) {
      TGIFSubImage* frame = frames[i];
      // A frame without its own map draws from the global one, so such frames share a single
      // histogram. It is kept only if at least one frame was counted.
      if (frame->Empty() || frame->ColorMap().Count() > 0) continue;
      FUseTransparency |= histogram->ProcessSubImage(*frame);
      counted = true;
    }
    if (counted) FHistogramList.push_back(std::move(histogram));
  }
  for (int i = 0; i < frames.Count(); ++i) {
    TGIFSubImage* frame = frames[i];
    if (frame->Empty() || frame->ColorMap().Count() == 0) continue;
    auto histogram = std::make_unique<THistogram>(frame->ColorMap());
    // The |= operator does not short-circuit, so the frame is counted even when transparency has
    // already been found.
    FUseTransparency |= histogram->ProcessSubImage(*frame);
    FHistogramList.push_back(std::move(histogram));
  }
}

void TColorMapOptimizer::MergeDuplicates() {
  // Sorting by colour value puts equal colours next to each other, so one pass comparing with the
  // current survivor finds the duplicates. MergedInto therefore points straight at an entry that
  // keeps its count, never at another merged one.
  std::stable_sort(FHistogram.begin(), FHistogram.end(), [](const TOptimizeEntry* a, const TOptimizeEntry* b) {
    return ColorValue(a->Color) > ColorValue(b->Color);
  });
  if (FHistogram.empty()) return;
  TOptimizeEntry* survivor = FHistogram.front();
  for (size_t i = 1; i < FHistogram.size(); ++i) {
    TOptimizeEntry* entry = FHistogram[i];
    Check(entry->Count >= 1, sUnusedEntryExported);
    if (entry->Color == survivor->Color) {
      // Added in 64 bits and capped, so two large counts cannot overflow.
      survivor->Count = static_cast<int32_t>(
          std::min<int64_t>(int64_t(survivor->Count) + entry->Count, std::numeric_limits<int32_t>::max()));
      entry->Count = 0;
      entry->MergedInto = survivor;
    } else {
      survivor = entry;
    }
  }
}

void TColorMapOptimizer::AssignFinalColors() {
  SortByCount(FHistogram);
  // One slot is held back for transparency. With 300 distinct colours and transparency in use, 255
  // are kept and 45 go to their nearest kept colour.
  const int room = FUseTransparency ? 255 : 256;
  const int length = static_cast<int>(FHistogram.size());
  FFinalCount = length;
  for (int i = 0; i < length; ++i)
    if (i >= room || FHistogram[i]->Count == 0) {
      FFinalCount = i;
      break;
    }
  for (int i = 0; i < FFinalCount; ++i) {
    FHistogram[i]->NewIndex = i;
    FColorMap[i] = FHistogram[i]->Color;
  }
  // Sorting placed the merged entries, with count 0, after the ones still counted, so a survivor
  // has its index before a merged entry copies it.
  for (int i = FFinalCount; i < length; ++i) {
    TOptimizeEntry* entry = FHistogram[i];
    Check(entry->Count != -1, sInternalUnusedEntry);
    if (entry->Count > 0) {
      // Ties go to the earlier, more used colour.
      int best = 765;
      for (int k = 0; k < FFinalCount; ++k) {
        const int d = Distance(entry->Color, FColorMap[k]);
        if (d < best) {
          best = d;
          entry->NewIndex = k;
        }
      }
      if (FFinalCount > 0 && entry->NewIndex > 255) entry->NewIndex = 0;  // only when every distance is 765
    } else {
      Check(entry->MergedInto && entry->MergedInto->NewIndex < 256, sMappingToUnmapped);
      entry->NewIndex = entry->MergedInto->NewIndex;
    }
  }
}

std::optional<TColor> BackgroundColorOf(TGIFImage& Image) {
  TGIFColorMap& map = Image.GlobalColorMap();
  if (Image.BackgroundColorIndex() >= map.Count()) return std::nullopt;
  return map.ColorAt(Image.BackgroundColorIndex());
}

void RestoreBackgroundColor(TGIFImage& Image, std::optional<TColor> Color) {
  TGIFColorMap& map = Image.GlobalColorMap();
  // A full map that lacks the colour has no room to add it, so the background is left alone.
  if (!Color || (map.IndexOf(*Color) < 0 && map.Count() >= 256)) return;
  // Adding a colour clears the optimized flag, so the flag is saved and put back.
  const bool optimized = map.Optimized();
  Image.SetBackgroundColor(*Color);
  map.SetOptimized(optimized);
}

void TColorMapOptimizer::Optimize() {
  FImage.PaintStop();
  auto lock = FImage.Painters().LockList();
  // Must be read before the maps are rewritten, while the old index still leads to the right
  // colour.
  const std::optional<TColor> background = BackgroundColorOf(FImage);
  FUseTransparency = false;
  BuildHistograms();

  for (const std::unique_ptr<THistogram>& histogram : FHistogramList) {
    histogram->Prune();
    for (TOptimizeEntry* entry : histogram->List()) {
      Check(entry->Count >= 1, sUnusedEntryExported);
      FHistogram.push_back(entry);
    }
  }
  MergeDuplicates();
  AssignFinalColors();

  if (FUseTransparency) {
    // AssignFinalColors stopped at 255 in this case, so the index is at most 255 and fits a byte.
    FNewTransparentColorIndex = FFinalCount;
    FColorMap[FFinalCount] = TGIFColor{0, 0, 0};
    ++FFinalCount;
  }

  TGIFImageList& frames = FImage.Images();
  // An empty local map makes the frame use the global one.
  for (int i = 0; i < frames.Count(); ++i) frames[i]->ColorMap().Clear();
  FImage.GlobalColorMap().ImportColorMap(FColorMap, FFinalCount);
  // Has to follow the import, which resets the flag through Clear.
  FImage.GlobalColorMap().SetOptimized(true);
  RestoreBackgroundColor(FImage, background);

  for (const std::unique_ptr<THistogram>& histogram : FHistogramList)
    histogram->MapImages(FUseTransparency, static_cast<uint8_t>(FNewTransparentColorIndex));

  // Bitmaps and palettes made from the old maps no longer match the new indexes.
  for (int i = 0; i < frames.Count(); ++i) {
    frames[i]->SetHasBitmap(false);
    frames[i]->SetPalette(nullptr);
  }
}

}  // namespace tavrino::gif
