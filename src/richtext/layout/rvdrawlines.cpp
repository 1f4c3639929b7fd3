/*
 * Stores the laid-out draw items of a document and works out how much room a text line has beside
 * floating ones. TRVDrawLines owns the items and can hold a gap of emptied slots, so a relayout
 * can refill a range in place: MarkForDelete opens the gap, Insert fills it from the front,
 * DeleteMarked closes it. TRVFloatingDrawItems keeps plain pointers to floats owned by a
 * TRVDrawLines, so they hold only while those items live. It collects floats reaching a given
 * height, and AdjustLineSize then narrows the line or moves it down.
 */
#include "richtext/layout/rvdrawlines.h"

#include <algorithm>

#include "richtext/base/rvclasses.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvitem.h"
#include "richtext/document/rvitemlist.h"

namespace tavrino::rv {

// While a gap is open, the new item takes its first empty slot and nothing shifts. With slots 3 to
// 5 marked, inserting at 3 leaves a gap of 4 to 5; another index throws.
void TRVDrawLines::Insert(int index, std::unique_ptr<TRVDrawLineInfo> item) {
  if (FDeletedCount <= 0) {
    FItems.insert(FItems.begin() + index, std::move(item));
    return;
  }
  if (index != FStartDeletedIndex) throw EAssertionFailed();
  FItems[static_cast<size_t>(index)] = std::move(item);
  ++FStartDeletedIndex;
  --FDeletedCount;
}

// With a gap open, the slot is emptied rather than erased and the gap grows by one at its front,
// so index has to be the slot just before it.
void TRVDrawLines::Delete(int index) {
  if (FDeletedCount <= 0) {
    FItems.erase(FItems.begin() + index);
    return;
  }
  FItems[static_cast<size_t>(index)].reset();
  --FStartDeletedIndex;
  ++FDeletedCount;
}

void TRVDrawLines::Clear() {
  FItems.clear();
  FStartDeletedIndex = -1;
  FDeletedCount = 0;
}

void TRVDrawLines::MarkForDelete(int index1, int index2) {
  FStartDeletedIndex = index1;
  FDeletedCount = index2 - index1 + 1;
  for (int i = index1; i <= index2; ++i) FItems[static_cast<size_t>(i)].reset();
}

// Erases just the slots that Insert has not refilled; later items move down, so their indexes
// change.
void TRVDrawLines::DeleteMarked() {
  if (FDeletedCount > 0) {
    const auto first = FItems.begin() + FStartDeletedIndex;
    FItems.erase(first, first + FDeletedCount);
  }
  FDeletedCount = 0;
  FStartDeletedIndex = -1;
}

TRVRawByteString TRVDrawLines::GetString(int index, const TRVItemList& items) const {
  return GetSubString(index, items, 1, Items(index)->Length);
}

TRVRawByteString TRVDrawLines::GetRightString(int index, const TRVItemList& items, int startIndex) const {
  return GetSubString(index, items, startIndex, Items(index)->Length - startIndex + 1);
}

TRVRawByteString TRVDrawLines::GetSubString(int index, const TRVItemList& items, int startIndex, int length) const {
  const TRVDrawLineInfo* dli = Items(index);
  const TCustomRVItemInfo* item = items[dli->ItemNo];
  // startIndex counts from 1 within the draw item. For Length 10 and startIndex 8, a request for 5
  // is cut to 3; a start past the end gives an empty string.
  length = std::min(length, dli->Length - startIndex + 1);
  if (length <= 0) return {};
  return ItemTextCopy(item->ItemText, dli->Offs + startIndex - 1, length, item->ItemOptions);
}

// Walks back from dItemNo - 1 to minIndex, calling f for every floating draw item; the walk ends after a
// line start that no float from above reaches into.
template <class F>
void TRVDrawLines::ForEachFloatingBefore(int dItemNo, int minIndex, F&& f) const {
  for (int i = dItemNo - 1; i >= minIndex; --i) {
    const TRVDrawLineInfo* dli = Items(i);
    // Slots emptied by MarkForDelete or Delete hold null during a relayout.
    if (!dli) continue;
    if (auto* fl = dynamic_cast<const TRVFloatingDrawLineInfo*>(dli)) f(i, *fl);
    if (dli->FromNewLine && !dli->FloatingAboveUsed) break;
  }
}

int TRVDrawLines::FindFirstFloatingAboveDrawItem(int index, int minIndex, int bottom, bool useBottom) const {
  const int bound = useBottom ? bottom : Items(index)->Top;
  int result = -1;
  ForEachFloatingBefore(index, minIndex, [&](int i, const TRVFloatingDrawLineInfo& fl) {
    // The walk runs backwards, so the last match written is the lowest index; -1 means no float
    // reaches the bound.
    if (fl.FloatBottom() >= bound) result = i;
  });
  return result;
}

void TRVDrawLines::AssignFloatingAboveDrawItem(int dItemNo, TRVIntegerList& resultList) const {
  AssignFloatingCrossingY(Items(dItemNo)->Top, dItemNo, resultList);
}

void TRVDrawLines::AssignFloatingCrossingY(int y, int dItemNo, TRVIntegerList& resultList) const {
  ForEachFloatingBefore(dItemNo, 0, [&](int i, const TRVFloatingDrawLineInfo& fl) {
    // Inserting at the front turns the backward walk into ascending order. A float ending at 99
    // still counts for y = 100.
    if (fl.FloatBottom() >= y - 1) resultList.Insert(0, i);
  });
}

bool TRVFloatingDrawItems::Contains(const TRVFloatingDrawLineInfo* item) const {
  return std::find(FItems.begin(), FItems.end(), item) != FItems.end();
}

void TRVFloatingDrawItems::FillFloatingAboveDrawItem(int dItemNo, const TRVDrawLines& source) {
  FillFloatingCrossingY(source[dItemNo]->Top, dItemNo, source);
}

void TRVFloatingDrawItems::FillFloatingCrossingY(int y, int dItemNo, const TRVDrawLines& source) {
  TRVIntegerList indices;
  source.AssignFloatingCrossingY(y, dItemNo, indices);
  // Going from last to first while inserting at the front keeps document order and puts these
  // floats ahead of those already listed. The cast holds because the index list names floating
  // items only.
  for (int i = indices.Count() - 1; i >= 0; --i)
    FItems.insert(FItems.begin(), static_cast<TRVFloatingDrawLineInfo*>(source[indices[i]]));
}

void TRVFloatingDrawItems::RemoveNonOverlapping(int y) {
  std::erase_if(FItems, [y](const TRVFloatingDrawLineInfo* f) { return f->FloatBottom() < y; });
}

// Clears marks but never sets them, so marks needs an entry per float, filled beforehand.
void TRVFloatingDrawItems::MarkNonOverlapping(int y, std::vector<int>& marks) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->FloatBottom() < y) marks[i] = 0;
}

int TRVFloatingDrawItems::GetFloatBottom() const {
  int result = 0;
  for (const TRVFloatingDrawLineInfo* f : FItems) result = std::max(result, f->FloatBottom());
  return result;
}

// Finds the first height, from y down, where the line fits between the floats, and returns it with
// the new indent and width. With allowDelete, passed floats leave the list; otherwise the list
// stays intact and local marks hide them.
void TRVFloatingDrawItems::AdjustLineSize(int minLeftIndent, int minWidth, int maxRightSide, int& y,
                                          int& leftIndent, int& lineWidth, bool allowDelete, bool clearLeft,
                                          bool clearRight, const TRVFloatingDrawItems* clearIgnore) {
  std::vector<int> marks;
  auto dropAbove = [&](int top) {
    if (allowDelete) RemoveNonOverlapping(top);
    else MarkNonOverlapping(top, marks);
  };
  if (!allowDelete) marks.assign(FItems.size(), 1);
  dropAbove(y);
  auto active = [&](int i) { return allowDelete || marks[static_cast<size_t>(i)] != 0; };
  // The active float of the given kind with the highest index, or -1.
  auto lastOfType = [&](TRVDItemFloatingType type) {
    for (int i = Count() - 1; i >= 0; --i)
      if (active(i) && FItems[static_cast<size_t>(i)]->FloatType == type) return i;
    return -1;
  };
  auto clears = [&](bool flag, const TRVFloatingDrawLineInfo* f) {
    return flag && !(clearIgnore && clearIgnore->Contains(f));
  };
  // Going one past the float's bottom always drops that float, so the loop must end. Indexes found
  // earlier may be stale afterwards, hence each caller starts a new pass.
  auto moveBelow = [&](const TRVFloatingDrawLineInfo* f) {
    y = f->FloatBottom() + 1;
    dropAbove(y);
  };

  int l = leftIndent, w = lineWidth;
  for (;;) {
    // Each pass restarts from the caller's values, since a float that narrowed the previous try
    // may be gone.
    l = leftIndent;
    w = lineWidth;
    const int leftNo = lastOfType(rvdifLeft);
    const int rightNo = lastOfType(rvdifRight);
    if (leftNo < 0) l = minLeftIndent;
    if (rightNo < 0) w = maxRightSide - l;
    if (leftNo < 0 && rightNo < 0) break;

    if (leftNo >= 0) {
      const TRVFloatingDrawLineInfo* f = FItems[static_cast<size_t>(leftNo)];
      // With l = 0, w = 500 and a float whose right edge is 120, the line becomes l = 120, w =
      // 380.
      if (l < f->FloatRight()) {
        w -= f->FloatRight() - l;
        l = f->FloatRight();
      }
      if (w < minWidth || clears(clearLeft, f)) {
        moveBelow(f);
        continue;
      }
      // The indent came from the latest left float only. If an earlier one reaches further right,
      // say 200 against 120, the line would run into it, so it goes below that one.
      const TRVFloatingDrawLineInfo* wider = nullptr;
      for (int i = 0; i < leftNo && !wider; ++i) {
        const TRVFloatingDrawLineInfo* g = FItems[static_cast<size_t>(i)];
        if (active(i) && g->FloatType == rvdifLeft && g->FloatRight() > f->FloatRight()) wider = g;
      }
      if (wider) {
        moveBelow(wider);
        continue;
      }
    }
    if (rightNo < 0) break;
    const TRVFloatingDrawLineInfo* f = FItems[static_cast<size_t>(rightNo)];
    // A right float starting left of the indent leaves no room; -1 falls under any non-negative
    // minWidth and pushes the line down.
    if (f->FloatLeft < l + w) w = f->FloatLeft < l ? -1 : f->FloatLeft - l;
    if (w < minWidth || clears(clearRight, f)) {
      moveBelow(f);
      continue;
    }
    // Mirrors the left side: an earlier right float that starts further left than the latest one
    // would still cut into the line.
    const TRVFloatingDrawLineInfo* further = nullptr;
    for (int i = 0; i < rightNo && !further; ++i) {
      const TRVFloatingDrawLineInfo* g = FItems[static_cast<size_t>(i)];
      if (active(i) && g->FloatType == rvdifRight && g->FloatLeft < f->FloatLeft) further = g;
    }
    if (!further) break;
    moveBelow(further);
  }
  leftIndent = l;
  lineWidth = w;
}

}  // namespace tavrino::rv
