/*
 * Holds a list of integers under optional rules: a value range, sorted order and a policy for
 * duplicates. Add finds the place by binary search when the list is sorted, then hands over to
 * InsertNumber, which also serves Insert and checks the range. Bulk changes are first rehearsed on
 * a scratch list by CheckAdds, so a refused value leaves the real list alone. The tab stop variant
 * runs the base method first and then calls Notify.
 */
#include "controls/base/integerlist.h"

#include <algorithm>
#include <climits>

namespace tavrino::rz {

namespace {

QString Text(const char* s) { return QString::fromLatin1(s); }

}  // namespace

int TRzIntegerList::Items(int index) const {
  CheckIndex(index);
  return FList[static_cast<size_t>(index)];
}

void TRzIntegerList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EListError(ControlMessage(TControlMessage::ListIndexOutOfBounds, QString::number(index)));
}

void TRzIntegerList::CheckRange(int value) const {
  // Equal bounds mean no limit at all, so 0 and 0 accept any value, while 0 and 10 refuse 11.
  if (FMin != FMax && (value < FMin || value > FMax))
    throw EOutOfRange(Text("Value must be within %1..%2").arg(FMin).arg(FMax));
}

void TRzIntegerList::SetMin(int value) {
  if (value == FMin) return;
  // A bound that stored values already break is refused before anything changes: with 5 and 8 in
  // the list, a minimum of 6 throws.
  if (std::any_of(FList.begin(), FList.end(), [value](int v) { return v < value; }))
    throw EOutOfRange(Text("Unable to set new minimum value.\rList contains values below %1").arg(value));
  FMin = value;
  // The other bound is dragged along to keep FMin <= FMax; the two are then equal, which
  // CheckRange treats as no limit until they differ again.
  if (FMax < FMin) FMax = FMin;
}

void TRzIntegerList::SetMax(int value) {
  if (value == FMax) return;
  if (std::any_of(FList.begin(), FList.end(), [value](int v) { return v > value; }))
    throw EOutOfRange(Text("Unable to set new maximum value.\rList contains values above %1").arg(value));
  FMax = value;
  if (FMax < FMin) FMin = FMax;
}

void TRzIntegerList::SetSorted(bool value) {
  if (value == FSorted) return;
  // Sort must run before the flag is set, because it does nothing once FSorted is true.
  if (value) Sort();
  FSorted = value;
}

// Binary search that needs ascending order. On a miss, index is where the value would have to go:
// 5 in {2, 4, 4, 7} gives false and 3.
bool TRzIntegerList::Find(int value, int& index) const {
  bool result = false;
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int v = FList[static_cast<size_t>(mid)];
    if (v < value) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (v == value) {
        result = true;
        // Without accepted duplicates the first hit ends the search, since lo now exceeds hi. With
        // dupAccept it goes on to the left and ends at the first equal value: 4 in {2, 4, 4, 7}
        // gives 1.
        if (FDuplicates != dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return result;
}

void TRzIntegerList::Put(int index, int value) {
  CheckRange(value);
  CheckIndex(index);
  FList[static_cast<size_t>(index)] = value;
}

void TRzIntegerList::Sort() {
  if (!FSorted && Count() > 1) QuickSort(0, Count() - 1);
}

void TRzIntegerList::QuickSort(int lo, int hi) {
  while (lo < hi) {
    int i = lo, j = hi;
    // The pivot is copied by value because the swaps below may move its element. The scans compare
    // strictly, so an element equal to the pivot stops them before they leave the range.
    const int pivot = FList[static_cast<size_t>(lo + (hi - lo) / 2)];
    while (i <= j) {
      while (FList[static_cast<size_t>(i)] < pivot) ++i;
      while (FList[static_cast<size_t>(j)] > pivot) --j;
      if (i <= j) std::swap(FList[static_cast<size_t>(i++)], FList[static_cast<size_t>(j--)]);
    }
    // The smaller side recursively, the larger by the loop, so the stack stays shallow.
    if (j - lo < hi - i) {
      QuickSort(lo, j);
      lo = i;
    } else {
      QuickSort(i, hi);
      hi = j;
    }
  }
}

int TRzIntegerList::Add(int value) {
  // An unsorted list appends at Count(); in a sorted one Find overwrites index with the insertion
  // point or the position of an equal value.
  int index = Count();
  if (FSorted && Find(value, index)) {
    if (FDuplicates == dupIgnore) return index;
    if (FDuplicates == dupError) throw EListError(Text("Duplicates not allowed"));
  }
  InsertNumber(index, value);
  return index;
}

void TRzIntegerList::CheckAdds(const std::vector<int>& start, const std::vector<int>& values) const {
  // The trial is a plain base list, so rehearsing for a derived list sends no notices. Its fields
  // are copied directly, and the adds run in sequence, so a clash between two of the new values is
  // caught as well.
  TRzIntegerList trial;
  trial.FList = start;
  trial.FDuplicates = FDuplicates;
  trial.FMin = FMin;
  trial.FMax = FMax;
  trial.FSorted = FSorted;
  for (int v : values) trial.Add(v);
}

void TRzIntegerList::AddIntegers(const TRzIntegerList& list) {
  // A copy first: the source may be this list.
  const std::vector<int> values = list.FList;
  // A value refused part-way would leave some added: the same adds run on a trial copy first.
  CheckAdds(FList, values);
  for (int v : values) Add(v);
}

void TRzIntegerList::Clear() { FList.clear(); }

void TRzIntegerList::Delete(int index) {
  CheckIndex(index);
  FList.erase(FList.begin() + index);
}

void TRzIntegerList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(FList[static_cast<size_t>(index1)], FList[static_cast<size_t>(index2)]);
}

int TRzIntegerList::IndexOf(int value) const {
  if (FSorted) {
    // Find sets index on a hit and on a miss alike, so it needs no starting value.
    int index;
    return Find(value, index) ? index : -1;
  }
  const auto it = std::find(FList.begin(), FList.end(), value);
  return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

void TRzIntegerList::Insert(int index, int value) {
  if (FSorted) throw EListError(Text("Operation not allowed on sorted list"));
  // Unlike CheckIndex, this admits index == Count(), which appends.
  if (index < 0 || index > Count())
    throw EListError(ControlMessage(TControlMessage::ListIndexOutOfBounds, QString::number(index)));
  InsertNumber(index, value);
}

// The index is not checked here; callers pass 0..Count(). Under dupIgnore a value already present
// is dropped without an error, but an out-of-range value throws first.
void TRzIntegerList::InsertNumber(int index, int value) {
  CheckRange(value);
  if (FDuplicates != dupIgnore || IndexOf(value) == -1) FList.insert(FList.begin() + index, value);
}

void TRzIntegerList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  const int v = FList[static_cast<size_t>(curIndex)];
  FList.erase(FList.begin() + curIndex);
  // newIndex counts in the shortened list, so it is also the final position: moving index 0 to 2
  // in {10, 20, 30, 40} gives {20, 30, 10, 40}.
  FList.insert(FList.begin() + newIndex, v);
}

void TRzIntegerList::Assign(const TRzIntegerList& source) {
  if (&source == this) return;
  // Rehearsed against an empty list under this list's own rules, which the assignment keeps;
  // running it before Clear preserves the old contents if a value is refused.
  CheckAdds({}, source.FList);
  Clear();
  AddIntegers(source);
}

const TPropertyTable<TRzIntegerList>& TRzIntegerList::StreamProperties() {
  // Built once, on the first call, and shared by later ones.
  static const TPropertyTable<TRzIntegerList> table = [] {
    TPropertyTable<TRzIntegerList> t;
    // A streamed bound is taken as written: the values that follow were checked against it when saved.
    t.Integer("Min", [](const TRzIntegerList& l) { return l.FMin; }, [](TRzIntegerList& l, int64_t v) { l.FMin = int(v); }, 0);
    t.Integer("Max", [](const TRzIntegerList& l) { return l.FMax; }, [](TRzIntegerList& l, int64_t v) { l.FMax = int(v); }, 0);
    t.Add(
        "Integers",
        [](const TRzIntegerList& l, TComponentWriter& w, const QByteArray& name) {
          // An empty list writes nothing, not even the property name.
          if (l.FList.empty()) return;
          w.WritePropName(name);
          w.WriteListBegin();
          for (int v : l.FList) w.WriteInteger(v);
          w.WriteListEnd();
        },
        [](TRzIntegerList& l, TComponentReader& r, QByteArrayView name, QByteArrayView) {
          r.ReadListBegin();
          // Streamed values replace the current ones, and each goes through Add, so the bounds,
          // order and duplicate policy in force at that moment apply.
          l.Clear();
          while (!r.EndOfList()) l.Add(int(r.ReadInteger(name)));
          r.ReadListEnd();
        });
    return t;
  }();
  return table;
}

TRzTabStopList::TRzTabStopList() {
  // The bounds differ, so CheckRange is active, yet INT_MIN is the one int it refuses.
  SetMin(-INT_MAX);
  SetMax(INT_MAX);
}

void TRzTabStopList::Put(int index, int value) {
  // If the base call throws, Notify is not reached; the same holds for the methods below.
  TRzIntegerList::Put(index, value);
  Notify();
}

int TRzTabStopList::Add(int value) {
  const int result = TRzIntegerList::Add(value);
  Notify();
  return result;
}

void TRzTabStopList::Delete(int index) {
  TRzIntegerList::Delete(index);
  Notify();
}

void TRzTabStopList::Insert(int index, int value) {
  TRzIntegerList::Insert(index, value);
  Notify();
}

}  // namespace tavrino::rz
