#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/system/inifile.h"
#include "richtext/base/rvclasses.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyletypes.h"

namespace tavrino::rv {

class TRVStyle;
class TRVStyleTemplate;
class TRVStyleTemplateCollection;

using TRVStyleTemplateName = QString;
enum TRVStyleTemplateKind : uint8_t { rvstkParaText, rvstkPara, rvstkText };
using TRVStyleTemplateKinds = TRVSet<TRVStyleTemplateKind>;

// The text, paragraph and list properties a template holds. They are owned by the template and belong to
// no style collection, so the properties that link a style into a collection are refused.
template <class TBase>
class TRVSTHolder : public TBase {
 public:
  explicit TRVSTHolder(TRVStyleTemplate* owner) : FOwner(owner) {}
  TRVStyleTemplate* GetOwner() const { return FOwner; }
  TRVStyle* GetRVStyle() const override;
  [[noreturn]] void SetStyleTemplateId(TRVStyleTemplateId);
  [[noreturn]] void SetStyleName(const QString&);
  [[noreturn]] void SetStandard(bool);
  [[noreturn]] void SetBaseStyleNo(int);

 private:
  TRVStyleTemplate* FOwner;
};

extern template class TRVSTHolder<TCustomRVFontInfo>;
extern template class TRVSTHolder<TCustomRVParaInfo>;
extern template class TRVSTHolder<TRVListInfo>;

class TRVSTFontInfo final : public TRVSTHolder<TCustomRVFontInfo> {
 public:
  using TRVSTHolder::TRVSTHolder;
};
class TRVSTParaInfo final : public TRVSTHolder<TCustomRVParaInfo> {
 public:
  using TRVSTHolder::TRVSTHolder;
};
class TRVSTListInfo final : public TRVSTHolder<TRVListInfo> {
 public:
  using TRVSTHolder::TRVSTHolder;
};

// A named, inheritable set of text and paragraph properties. Templates link to their parent and to the
// template of the next paragraph by id; the links are caches rebuilt from the ids.
class TRVStyleTemplate {
 public:
  explicit TRVStyleTemplate(TRVStyleTemplateCollection* collection);
  TRVStyleTemplate(const TRVStyleTemplate&) = delete;
  TRVStyleTemplate& operator=(const TRVStyleTemplate&) = delete;
  ~TRVStyleTemplate();

  TRVStyleTemplateCollection* Collection() const { return FCollection; }
  int Index() const;
  void SetIndex(int index);

  // Made on first read: a random positive id no other template of the collection has.
  TRVStyleTemplateId GetId() const;
  TRVStyleTemplateId Id() const { return GetId(); }
  // The stored id as it is, 0 or below when none was made yet.
  TRVStyleTemplateId StoredId() const { return FId; }
  // Streaming and copying only: no uniqueness check.
  void SetIdRaw(TRVStyleTemplateId id) { FId = id; }

  const TRVStyleTemplateName& Name() const { return FName; }
  void SetName(const TRVStyleTemplateName& value);
  QString GetDisplayName() const { return FName; }
  TRVStyleTemplateKind Kind() const { return FKind; }
  void SetKind(TRVStyleTemplateKind value);
  TRVStyleTemplateId ParentId() const { return FParentId; }
  // Raises "Wrong kind of StyleTemplate parent" or "Circular references in StyleTemplates are not
  // allowed", leaving ParentId -1.
  void SetParentId(TRVStyleTemplateId value);
  TRVStyleTemplateId NextId() const { return FNextId; }
  void SetNextId(TRVStyleTemplateId value);
  bool QuickAccess = true;
  TRVFontInfoProperties ValidTextProperties;
  TRVParaInfoProperties ValidParaProperties;

  TRVSTFontInfo& TextStyle() { return *FTextStyle; }
  const TRVSTFontInfo& TextStyle() const { return *FTextStyle; }
  void SetTextStyle(const TCustomRVFontInfo& value) { FTextStyle->Assign(value); }
  TRVSTParaInfo& ParaStyle() { return *FParaStyle; }
  const TRVSTParaInfo& ParaStyle() const { return *FParaStyle; }
  void SetParaStyle(const TCustomRVParaInfo& value) { FParaStyle->Assign(value); }
  TRVSTListInfo& ListStyle() { return *FListStyle; }

  TRVStyleTemplate* Parent() const { return FParent; }
  TRVStyleTemplate* Next() const { return FNext; }
  int ChildCount() const { return FChildren ? int(FChildren->size()) : 0; }
  TRVStyleTemplate* Child(int index) const { return FChildren->at(size_t(index)); }

  void Assign(const TRVStyleTemplate& source);
  // To a text style: ApplyToTextStyle (dest, nil); to a paragraph style: ApplyToParaStyle.
  void AssignTo(TCustomRVInfo& dest) const;

  // These four accept a nil template.
  static void ApplyToTextStyle(const TRVStyleTemplate* self, TCustomRVFontInfo& textStyle,
                               const TRVStyleTemplate* paraStyleTemplate);
  static void ApplyToParaStyle(const TRVStyleTemplate* self, TCustomRVParaInfo& paraStyle);
  static void UpdateModifiedTextStyleProperties(const TRVStyleTemplate* self, TFontInfo& textStyle,
                                                const TRVStyleTemplate* paraStyleTemplate);
  static void UpdateModifiedParaStyleProperties(const TRVStyleTemplate* self, TParaInfo& paraStyle);
  static const TRVTabInfos* GetTabs(const TRVStyleTemplate* self);

  bool IsAncestorFor(const TRVStyleTemplate* styleTemplate) const;
  bool IsInheritedFrom(const TRVStyleTemplateName& name) const;

  void LoadFromINI(IniFile& ini, const QString& section, const QString& fs);
  void SaveToINI(IniFile& ini, const QString& section, const QString& fs) const;

  // Editor-only string properties: always empty, writes ignored.
  QString ValidParaPropertiesEditor() const { return {}; }
  void SetValidParaPropertiesEditor(const QString&) {}
  QString ValidTextPropertiesEditor() const { return {}; }
  void SetValidTextPropertiesEditor(const QString&) {}

  // Store-only setters used while loading: no relinking, no checks.
  void SetParentIdRaw(TRVStyleTemplateId id) { FParentId = id; }
  void SetNextIdRaw(TRVStyleTemplateId id) { FNextId = id; }
  void SetKindRaw(TRVStyleTemplateKind kind) { FKind = kind; }

 private:
  friend class TRVStyleTemplateCollection;
  void ApplyNameRules();
  // A parent, and children, whose text-only-ness differs from this template's are let go: a parent's kind
  // matches its children's.
  void LeaveLinksOfOtherKind();
  void LeaveParent();
  void JoinParent(TRVStyleTemplate* parent);
  // Walks with at most one step per template of the collection, so a broken chain still ends.
  int StepLimit() const;

  TRVStyleTemplateCollection* FCollection;
  TRVStyleTemplateName FName;
  mutable TRVStyleTemplateId FId = 0;
  TRVStyleTemplateId FParentId = -1;
  TRVStyleTemplateId FNextId = -1;
  std::unique_ptr<TRVSTFontInfo> FTextStyle;
  std::unique_ptr<TRVSTParaInfo> FParaStyle;
  std::unique_ptr<TRVSTListInfo> FListStyle;
  TRVStyleTemplate* FParent = nullptr;
  TRVStyleTemplate* FNext = nullptr;
  std::unique_ptr<std::vector<TRVStyleTemplate*>> FChildren;
  TRVStyleTemplateKind FKind = rvstkParaText;
};

// The templates of a style sheet: lookup, generated names, linking, merging and storage.
class TRVStyleTemplateCollection {
 public:
  explicit TRVStyleTemplateCollection(TRVStyle* owner = nullptr);
  TRVStyleTemplateCollection(const TRVStyleTemplateCollection&) = delete;
  TRVStyleTemplateCollection& operator=(const TRVStyleTemplateCollection&) = delete;
  ~TRVStyleTemplateCollection();

  TRVStyle* GetOwner() const { return FOwner; }
  int Count() const { return int(FItems.size()); }
  TRVStyleTemplate* Items(int index) const { return FItems.at(size_t(index)).get(); }
  TRVStyleTemplate* operator[](int index) const { return Items(index); }
  int IndexOf(const TRVStyleTemplate* item) const;
  TRVStyleTemplate* Add();
  void Delete(int index);
  void Clear();
  void Move(int from, int to);

  void ResetNameCounter() { FNameCounter = 0; }
  void Sort();
  int FindById(TRVStyleTemplateId id) const;
  TRVStyleTemplate* FindItemById(TRVStyleTemplateId id) const;
  int FindByName(const TRVStyleTemplateName& name) const;
  TRVStyleTemplate* FindItemByName(const TRVStyleTemplateName& name) const;
  TRVStyleTemplate* NormalStyleTemplate() const { return FNormalStyleTemplate; }
  // Names of the templates of the given kinds, without excludeThisStyle and its descendants; with ids,
  // each name's template id goes into ids at the same position.
  void AssignToStrings(QStringList& strings, std::vector<TRVStyleTemplateId>* ids, TRVStyleTemplateKinds kinds,
                       const TRVStyleTemplate* excludeThisStyle, bool onlyPotentialParents) const;

  void Assign(const TRVStyleTemplateCollection& source) { AssignStyleTemplates(source, false); }
  void AssignStyleTemplates(const TRVStyleTemplateCollection& source, bool copyIds);
  void ClearTextFormat(TCustomRVFontInfo& textStyle) const;
  void ClearParaFormat(TCustomRVParaInfo& paraStyle) const;
  void ConvertToDifferentUnits(TRVStyleUnits newUnits);
  // Lengths known to be in from (not the style sheet's units) are brought to to.
  void ConvertUnits(TRVStyleUnits from, TRVStyleUnits to);
  // map, when given, receives for each template of value the index it has here.
  void MergeWith(const TRVStyleTemplateCollection& value, TRVIntegerList* map);
  // Relinks parents and next templates from the ids. Parents that are missing, of the wrong kind, the
  // template itself or one of its descendants are dropped (ParentId -1), so stored cycles cannot survive.
  void UpdateReferences();

  void LoadFromINI(IniFile& ini, const QString& section);
  void SaveToINI(IniFile& ini, const QString& section) const;
  bool LoadFromRVST(const QString& fileName, TRVStyleUnits units);
  bool SaveToRVST(const QString& fileName, TRVStyleUnits units) const;

  QString GetUniqueName(const TRVStyleTemplate* ignoreItem);
  QString MakeNameUnique(const QString& name) const;
  TRVIntegerList& GetForbiddenIds();
  const TRVIntegerList* ForbiddenIds() const { return FForbiddenIds.get(); }

  QString DefStyleName = QStringLiteral("Style %d");
  bool StoreDefStyleName() const { return DefStyleName != QLatin1String("Style %d"); }

  // While loading, writers only store values; links are made by UpdateReferences afterwards.
  bool Loading() const { return FLoading > 0; }
  class TLoadingScope {
   public:
    explicit TLoadingScope(TRVStyleTemplateCollection& c) : FC(c) { ++FC.FLoading; }
    ~TLoadingScope() { --FC.FLoading; }
    TLoadingScope(const TLoadingScope&) = delete;
    TLoadingScope& operator=(const TLoadingScope&) = delete;

   private:
    TRVStyleTemplateCollection& FC;
  };

  // Ids come from one process-wide generator; seeding it makes them repeatable.
  static void SeedIdGenerator(uint32_t seed);
  static TRVStyleTemplateId RandomId();

 private:
  friend class TRVStyleTemplate;
  TRVStyle* FOwner;
  std::vector<std::unique_ptr<TRVStyleTemplate>> FItems;
  int FNameCounter = 0;
  TRVStyleTemplate* FNormalStyleTemplate = nullptr;
  std::unique_ptr<TRVIntegerList> FForbiddenIds;
  int FLoading = 0;
};

}  // namespace tavrino::rv
