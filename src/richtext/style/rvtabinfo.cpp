/*
 * Implements tab stops and the sorted list that owns them: editing, comparing, merging, unit
 * conversion and storage in an ini. Order by position is the rule they share, since Find halves
 * its range and IsEqual compares index by index. A tab that belongs to a list re-sorts it when its
 * position changes, while bulk operations write positions directly and sort once at the end.
 */
#include "richtext/style/rvtabinfo.h"

#include <algorithm>

#include "richtext/base/rvsimilarity.h"
#include "richtext/base/rvstrings.h"
#include "richtext/style/rvstyle.h"
#include "richtext/style/rvstyleini.h"

namespace tavrino::rv {

namespace {
QString K(const QString& fs, const char* word) { return FormatKey(fs, QLatin1String(word)); }
// Tab stops beyond this are not real; it also keeps a corrupt ini from making millions of them.
const int kMaxTabCount = 10000;
}  // namespace

void TRVTabInfo::SetPosition(TRVStyleLength value) {
  if (value == FPosition) return;
  FPosition = value;
  // Sorting moves the owning pointers and not the tabs, so this object keeps its address, but its
  // index in the list may change.
  if (FCollection) FCollection->SortTabs();
}

QString TRVTabInfo::GetDisplayName() const {
  QString s = RVTabAlignName(Align) + QStringLiteral(" at ") + QString::number(FPosition);
  if (!Leader.isEmpty()) s += QStringLiteral(" (") + Leader.repeated(6) + u')';
  return s;
}

void TRVTabInfo::Assign(const TRVTabInfo& source) {
  // Goes through SetPosition, so a tab inside a list may move to another index here. The owning
  // list itself is not copied.
  SetPosition(source.FPosition);
  Align = source.Align;
  Leader = source.Leader;
}

bool TRVTabInfo::IsEqual(const TRVTabInfo& v) const {
  return FPosition == v.FPosition && Align == v.Align && Leader == v.Leader;
}

int TRVTabInfo::SimilarityValue(const TRVTabInfo& v, int wht) const {
  // Keeps the division below from failing. The weight is a whole number: wht 3 gives 66, and
  // anything above 200 gives 0, so that the distance no longer counts.
  if (wht == 0) wht = 1;
  return CompareInts(FPosition, v.FPosition, 200 / wht) + (Align == v.Align ? 100 : 0) +
         (Leader == v.Leader ? 50 : 0);
}

void TRVTabInfo::SaveToINI(IniFile& ini, const QString& section, const QString& fs) const {
  WriteIntegerIfChanged(ini, section, K(fs, "Pos"), 0, FPosition);
  WriteIntegerIfChanged(ini, section, K(fs, "Align"), 0, Align);
  if (!Leader.isEmpty()) ini.WriteString(section, K(fs, "Leader"), Leader);
}

void TRVTabInfo::LoadFromINI(const IniFile& ini, const QString& section, const QString& fs) {
  SetPosition(ReadInt(ini, section, K(fs, "Pos"), 0));
  Align = static_cast<TRVTabAlign>(ReadIntInRange(ini, section, K(fs, "Align"), 0, 0, rvtaCenter));
  Leader = ini.ReadString(section, K(fs, "Leader"));
}

TRVTabInfo* TRVTabInfos::Add() {
  // The new tab stands at position 0; placed there, the list stays sorted even when its position is
  // later set to 0, which changes nothing and so sorts nothing.
  auto at = std::upper_bound(FItems.begin(), FItems.end(), TRVStyleLength{0},
                             [](TRVStyleLength pos, const auto& tab) { return pos < tab->FPosition; });
  // The list owns the tab, and the returned pointer stays good through later sorting, until the
  // tab is deleted. With stops at -100, 0 and 300 the new one goes to index 2.
  return FItems.insert(at, std::make_unique<TRVTabInfo>(this))->get();
}

void TRVTabInfos::Assign(const TRVTabInfos& source) {
  // Without this, Clear would empty the source as well.
  if (&source == this) return;
  Clear();
  for (const auto& t : source.FItems) {
    auto& tab = FItems.emplace_back(std::make_unique<TRVTabInfo>(this));
    tab->FPosition = t->FPosition;
    tab->Align = t->Align;
    tab->Leader = t->Leader;
  }
  SortTabs();
}

void TRVTabInfos::SortTabs() {
  std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) { return a->FPosition < b->FPosition; });
}

int TRVTabInfos::Find(TRVStyleLength position) const {
  if (FItems.empty()) return -1;
  // Binary search that needs the list sorted. lo is either 0 or a stop before the position, hi
  // either the last index or a stop at or after it, so of several stops at one position the first
  // is found.
  int lo = 0, hi = Count() - 1;
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    if (Items(mid)->FPosition < position)
      lo = mid;
    else
      hi = mid;
  }
  if (Items(lo)->FPosition == position) return lo;
  if (Items(hi)->FPosition == position) return hi;
  return -1;
}

bool TRVTabInfos::IsEqual(const TRVTabInfos& v) const {
  if (Count() != v.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (!Items(i)->IsEqual(*v.Items(i))) return false;
  return true;
}

void TRVTabInfos::Intersect(const TRVTabInfos& v) {
  // Runs backwards so that a deletion does not shift the indexes still to be visited.
  for (int i = Count() - 1; i >= 0; --i) {
    int j = v.Find(Items(i)->FPosition);
    if (j < 0 || !Items(i)->IsEqual(*v.Items(j))) Delete(i);
  }
}

void TRVTabInfos::AddFrom(const TRVTabInfos& source) {
  for (const auto& t : source.FItems) {
    // A stop already at this position is overwritten with the source's alignment and leader.
    // Otherwise Add makes one at 0, and Assign moves it into its sorted place.
    int j = Find(t->FPosition);
    TRVTabInfo* tab = j >= 0 ? Items(j) : Add();
    tab->Assign(*t);
  }
}

void TRVTabInfos::DeleteList(const TRVIntegerList& positions) {
  // The numbers are positions, not indexes. One without a stop is passed over.
  for (int i = 0; i < positions.Count(); ++i) {
    int j = Find(positions[i]);
    if (j >= 0) Delete(j);
  }
}

int TRVTabInfos::SimilarityValue(const TRVTabInfos& v, int wht) const {
  const int n = std::min(Count(), v.Count());
  int r = 0;
  for (int i = 0; i < n; ++i) r += Items(i)->SimilarityValue(*v.Items(i), wht);
  // The last three terms come to -400 for each stop that one list has more than the other: counts
  // 3 and 1 give 800 - 1200 - 400 = -800.
  return r + 800 * n - 400 * Count() - 400 * v.Count();
}

void TRVTabInfos::ConvertToDifferentUnits(const TRVStyle* st, TRVStyleUnits newUnits) {
  // Writes the field directly, because SetPosition would sort the list under this loop and compare
  // old units with new ones.
  for (auto& t : FItems) t->FPosition = TRVStyle::GetAsDifferentUnitsOf(st, t->FPosition, newUnits);
  SortTabs();
}

void TRVTabInfos::SaveToINI(IniFile& ini, const QString& section, const QString& fs) const {
  WriteIntegerIfChanged(ini, section, K(fs, "TabCount"), 0, Count());
  const QString prefix = FormatKey(fs, QString()) + QStringLiteral("Tab%s");
  for (int i = 0; i < Count(); ++i) Items(i)->SaveToINI(ini, section, prefix + QString::number(i));
}

void TRVTabInfos::LoadFromINI(const IniFile& ini, const QString& section, const QString& fs) {
  Clear();
  const int count = ReadIntInRange(ini, section, K(fs, "TabCount"), 0, 0, kMaxTabCount);
  const QString prefix = FormatKey(fs, QString()) + QStringLiteral("Tab%s");
  // Each tab enters at 0 and is sorted into place as its position is read.
  for (int i = 0; i < count; ++i) Add()->LoadFromINI(ini, section, prefix + QString::number(i));
}

}  // namespace tavrino::rv
