/*
 * Gives style records their common copying, ini storage and merging, and gives a collection
 * ownership of its records. A record reaches its style sheet through its collection, so one
 * without a collection works in pixels and has no index. A merge goes over the source styles in
 * order and puts one target number for each into mapping, and derived classes steer the choice
 * through virtual hooks. References inside appended styles are rewritten after that loop, because
 * a reference may point at a style that comes later in the source.
 */
#include "richtext/style/rvinfo.h"

#include "richtext/style/rvstyle.h"
#include "richtext/style/rvstyleini.h"

namespace tavrino::rv {

TCustomRVInfo::TCustomRVInfo(TCustomRVInfos* collection) : FCollection(collection) {}

int TCustomRVInfo::Index() const { return FCollection ? FCollection->IndexOf(this) : -1; }

TRVStyle* TCustomRVInfo::GetRVStyle() const { return FCollection ? FCollection->Owner() : nullptr; }

TRVStyleUnits TCustomRVInfo::Units() const {
  TRVStyle* style = GetRVStyle();
  return style ? style->Units : rvstuPixels;
}

// FCollection is left alone, so the target stays in its own collection and keeps its own index and
// units.
void TCustomRVInfo::Assign(const TCustomRVInfo& source) {
  StyleName = source.StyleName;
  BaseStyleNo = source.BaseStyleNo;
  Standard = source.Standard;
}

bool TCustomRVInfo::IsSimpleEqual(const TCustomRVInfo&, bool, bool) const { return false; }
bool TCustomRVInfo::IsSimpleEqualEx(TCustomRVInfo&, const TRVIntegerList&) const { return false; }
int TCustomRVInfo::SimilarityValue(const TCustomRVInfo&) const { return 0; }
void TCustomRVInfo::Reset() { BaseStyleNo = -1; }

// With a mapping of 0, 3, 5 a BaseStyleNo of 2 becomes 5. A number past the end of mapping becomes
// -1, and a negative one is kept.
void TCustomRVInfo::FixReferencesAfterMerge(const TRVIntegerList& mapping, const TRVIntegerList*) {
  if (BaseStyleNo >= 0) BaseStyleNo = BaseStyleNo < mapping.Count() ? mapping[BaseStyleNo] : -1;
}

void TCustomRVInfo::SaveToINI(IniFile& ini, const QString& section, const QString& fs) const {
  ini.WriteString(section, FormatKey(fs, QStringLiteral("StyleName")), StyleName);
  WriteIntegerIfChanged(ini, section, FormatKey(fs, QStringLiteral("BaseStyleNo")), -1, BaseStyleNo);
  WriteIntegerIfChanged(ini, section, FormatKey(fs, QStringLiteral("Standard")), 1, Standard ? 1 : 0);
}

void TCustomRVInfo::LoadFromINI(const IniFile& ini, const QString& section, const QString& fs,
                                const QString& defName) {
  StyleName = ini.ReadString(section, FormatKey(fs, QStringLiteral("StyleName")), defName);
  BaseStyleNo = ReadIntInRange(ini, section, FormatKey(fs, QStringLiteral("BaseStyleNo")), -1, -1, INT32_MAX);
  Standard = ReadInt(ini, section, FormatKey(fs, QStringLiteral("Standard")), 1) != 0;
}

void TCustomFontOrParaRVInfo::Assign(const TCustomRVInfo& source) {
  if (auto* s = dynamic_cast<const TCustomFontOrParaRVInfo*>(&source)) StyleTemplateId = s->StyleTemplateId;
  TCustomRVInfo::Assign(source);
}

// Zero and negative ids count as no template. A record without a style sheet is treated as if
// templates were in use.
bool TCustomFontOrParaRVInfo::StoreStyleTemplateId() const {
  TRVStyle* style = GetRVStyle();
  return StyleTemplateId > 0 && (!style || !style->IgnoreStyleTemplates);
}

void TCustomFontOrParaRVInfo::SaveToINI(IniFile& ini, const QString& section, const QString& fs) const {
  TCustomRVInfo::SaveToINI(ini, section, fs);
  TRVStyle* style = GetRVStyle();
  if (!style || !style->IgnoreStyleTemplates)
    WriteIntegerIfChanged(ini, section, FormatKey(fs, QStringLiteral("StyleTemplateId")), -1, StyleTemplateId);
}

void TCustomFontOrParaRVInfo::LoadFromINI(const IniFile& ini, const QString& section, const QString& fs,
                                          const QString& defName) {
  TCustomRVInfo::LoadFromINI(ini, section, fs, defName);
  TRVStyle* style = GetRVStyle();
  // When the sheet ignores templates, StyleTemplateId keeps the value it had before loading.
  if (!style || !style->IgnoreStyleTemplates)
    StyleTemplateId = ReadInt(ini, section, FormatKey(fs, QStringLiteral("StyleTemplateId")), -1);
}

int TCustomRVInfos::IndexOf(const TCustomRVInfo* item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == item) return static_cast<int>(i);
  return -1;
}

TCustomRVInfo* TCustomRVInfos::AddBase() {
  FItems.push_back(NewItem());
  return FItems.back().get();
}

// The index is clamped to the valid range: inserting at 10 among three styles appends, and a
// negative index inserts at the front.
TCustomRVInfo* TCustomRVInfos::InsertBase(int index) {
  index = std::clamp(index, 0, Count());
  return FItems.insert(FItems.begin() + index, NewItem())->get();
}

void TCustomRVInfos::Delete(int index) { FItems.erase(FItems.begin() + index); }

void TCustomRVInfos::Clear() { FItems.clear(); }

void TCustomRVInfos::AssignFrom(const TCustomRVInfos& source) {
  // Clear would empty the source if both were the same collection.
  if (&source == this) return;
  Clear();
  for (const auto& item : source.FItems) AddBase()->Assign(*item);
}

QStringList TCustomRVInfos::StyleNames() const {
  QStringList names;
  for (const auto& item : FItems) names << item->StyleName;
  return names;
}

void TCustomRVInfos::ConvertToDifferentUnits(TRVStyleUnits newUnits) {
  for (auto& item : FItems) item->ConvertToDifferentUnits(newUnits);
}

// The first style answers for the whole collection whether full equality exists. An index outside
// the collection makes at() throw unless the function has already returned.
int TCustomRVInfos::FindDuplicate(int index) const {
  if (FItems.empty() || !FItems[0]->HasFullEquality()) return -1;
  const TCustomRVInfo* style = FItems.at(static_cast<size_t>(index)).get();
  for (int i = 0; i < Count(); ++i)
    if (i != index && style->IsFullyEqual(*FItems[static_cast<size_t>(i)])) return i;
  return -1;
}

void TCustomRVInfos::MergeWith(TCustomRVInfos& styles, TRVStyleMergeMode mode, TRVIntegerList& mapping,
                               const TRVIntegerList* textStyleMapping, const TRVAfterAddStyle& afterAddStyle) {
  // Entry i of mapping becomes the target number of source style i, so each pass through the loops
  // below must add exactly one entry.
  mapping.Clear();
  const int oldCount = Count();
  auto append = [&](TCustomRVInfo& source) {
    TCustomRVInfo* copy = AddBase();
    copy->AssignForMerge(source);
    if (afterAddStyle) afterAddStyle(copy);
    return Count() - 1;
  };

  switch (mode) {
    case rvs_merge_SmartMerge: {
      // A numbered list may not be shared by two source lists, so its target is reserved.
      std::vector<bool> taken(static_cast<size_t>(Count()), false);
      // Styles appended after taken was sized lie beyond its end and count as free until one of
      // them is reserved.
      auto isTaken = [&](int j) { return j < static_cast<int>(taken.size()) && taken[static_cast<size_t>(j)]; };
      for (int i = 0; i < styles.Count(); ++i) {
        TCustomRVInfo& s = *styles.BaseItem(i);
        int target = -1;
        if (s.MayShareOnMerge()) {
          // The same position is tried first, so merging equal sheets maps each style to its own
          // number even if an earlier style is equal too. At this point mapping holds just the
          // targets of source styles before i.
          if (i < Count() && !isTaken(i) && BaseItem(i)->IsSimpleEqualEx(s, mapping)) {
            target = i;
          } else {
            for (int j = 0; j < Count() && target < 0; ++j)
              if (!isTaken(j) && BaseItem(j)->IsSimpleEqualEx(s, mapping)) target = j;
          }
        }
        if (target < 0) target = append(s);
        mapping.Add(target);
        if (s.ReservesTargetOnMerge()) {
          // Reserving an appended target 5 when taken has three entries grows it to six.
          if (static_cast<int>(taken.size()) <= target) taken.resize(static_cast<size_t>(target) + 1, false);
          taken[static_cast<size_t>(target)] = true;
        }
      }
      break;
    }
    case rvs_merge_Map:
      for (int i = 0; i < styles.Count(); ++i) {
        const TCustomRVInfo& s = *styles.BaseItem(i);
        int best = -1, bestValue = 0;
        // Passes stop at the first one that accepts a candidate. Within a pass the highest
        // similarity wins, and a tie goes to the lower index. A similarity can be negative, so
        // best < 0, not bestValue, marks the first candidate. With no accepted candidate the
        // source style maps to -1.
        for (int pass = 0; pass < s.MapPassCount() && best < 0; ++pass) {
          for (int j = 0; j < Count(); ++j) {
            if (!s.MapPassAccepts(pass, *BaseItem(j))) continue;
            int value = BaseItem(j)->SimilarityValue(s);
            if (best < 0 || value > bestValue) {
              best = j;
              bestValue = value;
            }
          }
        }
        mapping.Add(best);
      }
      break;
    case rvs_merge_Append:
      for (int i = 0; i < styles.Count(); ++i) mapping.Add(append(*styles.BaseItem(i)));
      break;
  }

  // Styles from before the merge already refer to numbers of this collection and must not be
  // remapped. If two styles are appended to three, mapping is 3, 4 and a BaseStyleNo of 1 becomes
  // 4. Map mode appends nothing, so the loop has no work there.
  for (int i = oldCount; i < Count(); ++i) {
    TCustomRVInfo* style = BaseItem(i);
    if (RVStandardResetOnMerge) style->Standard = false;
    style->FixReferencesAfterMerge(mapping, textStyleMapping);
  }
}

}  // namespace tavrino::rv
