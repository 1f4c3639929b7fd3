/*
 * Keeps tab regions by rectangle with the latest added in front, and drops from the back once the
 * capacity is exceeded; -1 means no limit.
 */
#include "controls/composite/tabregioncache.h"

#include <algorithm>

#include "controls/composite/tabdata.h"

namespace tavrino::rz {

// The pointer is good until the next Add or SetCapacity.
const QRegion* TRzTabRegionCache::Find(const TRect& rect) {
  for (const Item& item : FCache)
    if (item.TabRect == rect) return &item.TabRegion;
  return nullptr;
}

void TRzTabRegionCache::Add(const TRect& rect, const QRegion& region) {
  auto found = std::find_if(FCache.begin(), FCache.end(), [&](const Item& i) { return i.TabRect == rect; });
  // A known rectangle moves to the front and keeps its stored region.
  if (found != FCache.end())
    std::rotate(FCache.begin(), found, found + 1);
  else
    FCache.insert(FCache.begin(), Item{rect, region});
  if (FCapacity != -1 && int(FCache.size()) > FCapacity) FCache.pop_back();
}

void TRzTabRegionCache::SetCapacity(int value) {
  if (value < -1 || value == 0) throw ERzTabControlError(TControlMessage::TabCacheCapacity);
  FCapacity = value;
  if (value > 0 && int(FCache.size()) > value) FCache.resize(size_t(value));
}

}  // namespace tavrino::rz
