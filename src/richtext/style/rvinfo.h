#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/system/inifile.h"
#include "richtext/base/rvclasses.h"
#include "richtext/style/rvstyletypes.h"

namespace tavrino::rv {

class TRVStyle;
class TCustomRVInfos;

// Process-wide settings of style merging and comparison: styles a merge appends stop being standard;
// equality also asks for equal style names; a smart merge never maps a numbered list onto an existing one.
inline bool RVStandardResetOnMerge = true;
inline bool RVStyleNamesCompared = false;
inline bool RVNumberedListsNotShared = false;

// Called for every style that a merge appends (the document announces new styles to its control).
using TRVAfterAddStyle = std::function<void(class TCustomRVInfo* style)>;

// The base of every style record: a name, a base style and whether it belongs to the sheet's own set.
class TCustomRVInfo {
 public:
  explicit TCustomRVInfo(TCustomRVInfos* collection = nullptr);
  TCustomRVInfo(const TCustomRVInfo&) = delete;
  TCustomRVInfo& operator=(const TCustomRVInfo&) = delete;
  virtual ~TCustomRVInfo() = default;

  int BaseStyleNo = -1;
  QString StyleName;
  bool Standard = true;

  TCustomRVInfos* Collection() const { return FCollection; }
  int Index() const;
  QString GetDisplayName() const { return StyleName; }
  virtual TRVStyle* GetRVStyle() const;

  virtual void Assign(const TCustomRVInfo& source);
  virtual bool IsSimpleEqual(const TCustomRVInfo& value, bool ignoreReferences, bool ignoreID) const;
  // May clear a reference of value that points beyond mapping.
  virtual bool IsSimpleEqualEx(TCustomRVInfo& value, const TRVIntegerList& mapping) const;
  virtual int SimilarityValue(const TCustomRVInfo& value) const;
  virtual void Reset();
  virtual void ConvertToDifferentUnits(TRVStyleUnits newUnits) = 0;

  void SaveToINI(IniFile& ini, const QString& section, const QString& fs) const;
  void LoadFromINI(const IniFile& ini, const QString& section, const QString& fs, const QString& defName);

  // Hooks of the collection merge; the defaults suit text and paragraph styles.
  virtual bool MayShareOnMerge() const { return true; }
  virtual bool ReservesTargetOnMerge() const { return false; }
  virtual int MapPassCount() const { return 1; }
  virtual bool MapPassAccepts(int /*pass*/, const TCustomRVInfo& /*candidate*/) const { return true; }
  virtual void AssignForMerge(const TCustomRVInfo& source) { Assign(source); }
  virtual void FixReferencesAfterMerge(const TRVIntegerList& mapping, const TRVIntegerList* textStyleMapping);
  // Equality with nothing ignored, for FindDuplicate; false for kinds without one.
  virtual bool HasFullEquality() const { return false; }
  virtual bool IsFullyEqual(const TCustomRVInfo& /*value*/) const { return false; }

 protected:
  // The units of the owning style sheet (pixels without one).
  TRVStyleUnits Units() const;

 private:
  friend class TCustomRVInfos;
  TCustomRVInfos* FCollection;
};

// Adds the link to a style template.
class TCustomFontOrParaRVInfo : public TCustomRVInfo {
 public:
  using TCustomRVInfo::TCustomRVInfo;
  TRVStyleTemplateId StyleTemplateId = -1;

  void Assign(const TCustomRVInfo& source) override;
  void SaveToINI(IniFile& ini, const QString& section, const QString& fs) const;
  void LoadFromINI(const IniFile& ini, const QString& section, const QString& fs, const QString& defName);
  // Whether StyleTemplateId goes into a component stream.
  bool StoreStyleTemplateId() const;
};

// The base of the style collections: owns its styles; the style sheet owns the collection.
class TCustomRVInfos {
 public:
  explicit TCustomRVInfos(TRVStyle* owner) : FOwner(owner) {}
  TCustomRVInfos(const TCustomRVInfos&) = delete;
  TCustomRVInfos& operator=(const TCustomRVInfos&) = delete;
  virtual ~TCustomRVInfos() = default;

  TRVStyle* Owner() const { return FOwner; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TCustomRVInfo* BaseItem(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
  int IndexOf(const TCustomRVInfo* item) const;
  // Appends a style of the collection's class with its defaults.
  TCustomRVInfo* AddBase();
  TCustomRVInfo* InsertBase(int index);
  void Delete(int index);
  void Clear();
  // Copies every style of source (which must be of the same kind) into this collection.
  void AssignFrom(const TCustomRVInfos& source);

  // The style names in order (assignment to a string list).
  QStringList StyleNames() const;
  void MergeWith(TCustomRVInfos& styles, TRVStyleMergeMode mode, TRVIntegerList& mapping,
                 const TRVIntegerList* textStyleMapping, const TRVAfterAddStyle& afterAddStyle = {});
  void ConvertToDifferentUnits(TRVStyleUnits newUnits);
  int FindDuplicate(int index) const;

 protected:
  virtual std::unique_ptr<TCustomRVInfo> NewItem() = 0;

 private:
  TRVStyle* FOwner;
  std::vector<std::unique_ptr<TCustomRVInfo>> FItems;
};

}  // namespace tavrino::rv
