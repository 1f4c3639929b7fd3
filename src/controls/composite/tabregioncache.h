#pragma once
#include <QRegion>
#include <vector>

#include "platform/graphics/gdi.h"

namespace tavrino::rz {

// The polygon regions of tabs by their client rectangle, most recently used first. The control clears
// it at every layout, so a region never outlives the geometry it was made from.
class TRzTabRegionCache {
 public:
  // The region cached for the rectangle, or none.
  const QRegion* Find(const TRect& rect);
  // A rectangle already cached moves to the front and keeps its region; a new one goes in front,
  // dropping the last when the count passes the capacity.
  void Add(const TRect& rect, const QRegion& region);
  void Clear() { FCache.clear(); }
  int Count() const { return static_cast<int>(FCache.size()); }
  int Capacity() const { return FCapacity; }
  // -1 caches every region; 0 and values below -1 fail.
  void SetCapacity(int value);

 private:
  struct Item {
    TRect TabRect{-1, -1, -1, -1};
    QRegion TabRegion;
  };
  std::vector<Item> FCache;
  int FCapacity = 1;
};

}  // namespace tavrino::rz
