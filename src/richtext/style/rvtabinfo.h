/*
 * Declares a tab stop and the list that owns a paragraph's stops. Each tab points back to its
 * list, so that SetPosition can restore the order Find depends on. Tabs live on the heap behind
 * unique pointers, which keeps their addresses steady while the list is sorted or grows.
 */
#pragma once
#include <QString>
#include <memory>
#include <vector>

#include "platform/system/inifile.h"
#include "richtext/base/rvclasses.h"
#include "richtext/base/rvtypes.h"
#include "richtext/style/rvstyletypes.h"

namespace tavrino::rv {

class TRVStyle;
class TRVTabInfos;

class TRVTabInfo {
 public:
  explicit TRVTabInfo(TRVTabInfos* collection = nullptr) : FCollection(collection) {}
  // A copy would carry the pointer to a list that does not own it; Assign copies the content
  // alone.
  TRVTabInfo(const TRVTabInfo&) = delete;
  TRVTabInfo& operator=(const TRVTabInfo&) = delete;

  QString Leader;  // repeated to fill the space before the stop
  TRVTabAlign Align = rvtaLeft;

  TRVStyleLength Position() const { return FPosition; }
  // Keeps the owning list sorted.
  void SetPosition(TRVStyleLength value);

  QString GetDisplayName() const;
  void Assign(const TRVTabInfo& source);
  bool IsEqual(const TRVTabInfo& value) const;
  int SimilarityValue(const TRVTabInfo& value, int wht) const;
  void SaveToINI(IniFile& ini, const QString& section, const QString& fs) const;
  void LoadFromINI(const IniFile& ini, const QString& section, const QString& fs);

 private:
  friend class TRVTabInfos;
  // Not owned; null for a tab that stands alone, which then changes position without any sorting.
  TRVTabInfos* FCollection;
  TRVStyleLength FPosition = 0;
};

// Tab stops, always sorted by position.
class TRVTabInfos {
 public:
  TRVTabInfos() = default;
  // The tabs hold this list's address, so it can be neither copied nor moved.
  TRVTabInfos(const TRVTabInfos&) = delete;
  TRVTabInfos& operator=(const TRVTabInfos&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  // A bad index throws, a negative one too, since it turns into a huge size_t.
  TRVTabInfo* Items(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
  TRVTabInfo* Add();
  // The index is not checked and must be valid. Pointers to the deleted tab dangle afterwards.
  void Delete(int index) { FItems.erase(FItems.begin() + index); }
  void Clear() { FItems.clear(); }
  void Assign(const TRVTabInfos& source);

  void SortTabs();
  int Find(TRVStyleLength position) const;
  bool IsEqual(const TRVTabInfos& value) const;
  void Intersect(const TRVTabInfos& value);
  void AddFrom(const TRVTabInfos& source);
  void DeleteList(const TRVIntegerList& positions);
  int SimilarityValue(const TRVTabInfos& value, int wht) const;
  void ConvertToDifferentUnits(const TRVStyle* rvStyle, TRVStyleUnits newUnits);
  void SaveToINI(IniFile& ini, const QString& section, const QString& fs) const;
  void LoadFromINI(const IniFile& ini, const QString& section, const QString& fs);

 private:
  std::vector<std::unique_ptr<TRVTabInfo>> FItems;
};

}  // namespace tavrino::rv
