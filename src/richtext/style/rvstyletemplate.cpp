/*
 * Keeps a set of named style templates in which a template defines only some text and paragraph
 * properties and takes the others from its parent chain, then from defaults. Links between
 * templates are held twice, as stored ids and as pointers. While a collection is loading only the
 * ids are set, and UpdateReferences afterwards turns them into pointers, dropping those that would
 * mix kinds or close a loop. Applying a template walks from it towards the root, the nearest
 * definition winning, and the UpdateModified methods make the same walk to find what a style has
 * changed by hand. The collection owns its templates, and a template being destroyed unlinks
 * itself from the others.
 */
#include "richtext/style/rvstyletemplate.h"

#include <QCollator>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <random>
#include <set>

#include "platform/base/safefile.h"
#include "richtext/base/rvstrings.h"
#include "richtext/style/rvstyle.h"
#include "richtext/style/rvstyleini.h"
#include "richtext/style/rvstylestream.h"

namespace tavrino::rv {

namespace {

// One generator serves all collections, so SeedIdGenerator on any of them affects the ids drawn
// everywhere.
std::mt19937& IdGenerator() {
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

const QString kNormal = QStringLiteral("Normal");
const QString kHyperlink = QStringLiteral("Hyperlink");

// The match is exact and case-sensitive: "heading 1" to "heading 9" pass, "Heading 1" and "heading
// 10" do not.
bool IsHeadingName(const QString& name) {
  for (int i = 1; i <= 9; ++i)
    if (name == QStringLiteral("heading %1").arg(i)) return true;
  return false;
}

// Parent links join two text-only templates or two that are not, so paragraph and
// paragraph-and-text templates mix freely. Null counts as not text-only.
bool IsTextOnly(const TRVStyleTemplate* t) { return t && t->Kind() == rvstkText; }

[[noreturn]] void Refuse() { RaiseRVError(TRVError::PropertyNotValidHere); }

// Bit i stands for names[i], so bits 5 (binary 101) give names 0 and 2 joined by a space.
// PropertyBits is the inverse.
QString PropertyNames(uint64_t bits, std::span<const char* const> names) {
  QStringList list;
  for (size_t i = 0; i < names.size(); ++i)
    if (bits & (uint64_t(1) << i)) list << QString::fromLatin1(names[i] + 4);  // without "rvfi"/"rvpi"
  return list.join(QLatin1Char(' '));
}

// Words without a matching name are dropped and repeated words are harmless, so a list with
// unknown names still loads the rest.
uint64_t PropertyBits(const QString& text, std::span<const char* const> names, const char* prefix) {
  uint64_t bits = 0;
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString full = QLatin1String(prefix) + word;
    for (size_t i = 0; i < names.size(); ++i)
      if (full == QLatin1String(names[i])) bits |= uint64_t(1) << i;
  }
  return bits;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Holders

template <class TBase>
TRVStyle* TRVSTHolder<TBase>::GetRVStyle() const {
  // Null when the template stands outside a collection or the collection has no style sheet.
  // ConvertUnits relies on the second case.
  return FOwner && FOwner->Collection() ? FOwner->Collection()->GetOwner() : nullptr;
}
template <class TBase>
void TRVSTHolder<TBase>::SetStyleTemplateId(TRVStyleTemplateId) {
  // This setter and the three below raise an error whatever the value, because a style held inside
  // a template cannot carry these properties.
  Refuse();
}
template <class TBase>
void TRVSTHolder<TBase>::SetStyleName(const QString&) {
  Refuse();
}
template <class TBase>
void TRVSTHolder<TBase>::SetStandard(bool) {
  Refuse();
}
template <class TBase>
void TRVSTHolder<TBase>::SetBaseStyleNo(int) {
  Refuse();
}

// The member definitions above are visible only in this source, so a holder over another base
// class needs its own instantiation here to link.
template class TRVSTHolder<TCustomRVFontInfo>;
template class TRVSTHolder<TCustomRVParaInfo>;
template class TRVSTHolder<TRVListInfo>;

// ---------------------------------------------------------------------------------------------------------
// Template

TRVStyleTemplate::TRVStyleTemplate(TRVStyleTemplateCollection* collection)
    : FCollection(collection),
      FTextStyle(std::make_unique<TRVSTFontInfo>(this)),
      FParaStyle(std::make_unique<TRVSTParaInfo>(this)),
      FListStyle(std::make_unique<TRVSTListInfo>(this)) {}

// Delete runs this while the slot is still in FItems but already null, which is why the loops
// below test t before using it.
TRVStyleTemplate::~TRVStyleTemplate() {
  LeaveParent();
  // Children become roots: both the pointer and the stored id go, so a later UpdateReferences does
  // not look for the lost parent.
  if (FChildren)
    for (TRVStyleTemplate* child : *FChildren) {
      child->FParent = nullptr;
      child->FParentId = -1;
    }
  FChildren.reset();
  if (!FCollection) return;
  if (FCollection->FNormalStyleTemplate == this) FCollection->FNormalStyleTemplate = nullptr;
  // An id that was never made cannot be stored in another template, so the search by id is needed
  // only for a positive one.
  if (FId > 0)
    for (const auto& t : FCollection->FItems)
      if (t.get() != this && t && t->FNextId == FId) {
        t->FNextId = -1;
        t->FNext = nullptr;
      }
  // Catches pointers whose stored id differs from this one, as after Assign within a collection,
  // which copies FNextId but not FNext.
  for (const auto& t : FCollection->FItems)
    if (t && t->FNext == this) t->FNext = nullptr;
}

int TRVStyleTemplate::Index() const { return FCollection ? FCollection->IndexOf(this) : -1; }

void TRVStyleTemplate::SetIndex(int index) {
  if (FCollection) FCollection->Move(Index(), index);
}

// A chain without a loop holds at most Count() templates, so this limit never cuts a good chain
// but ends a walk round a loop. With 3 templates it is 4; without a collection it is 1, the
// template alone.
int TRVStyleTemplate::StepLimit() const { return (FCollection ? FCollection->Count() : 0) + 1; }

// The id is made on the first call and then kept, even though the method is const. A draw is
// repeated until it clashes neither with an id in the collection nor with a forbidden one.
TRVStyleTemplateId TRVStyleTemplate::GetId() const {
  if (FId > 0) return FId;
  for (;;) {
    TRVStyleTemplateId id = TRVStyleTemplateCollection::RandomId();
    bool taken = false;
    if (FCollection) {
      // Ids not made yet are not made here: each new id is checked against those that exist.
      for (const auto& t : FCollection->FItems)
        if (t && t.get() != this && t->FId == id) {
          taken = true;
          break;
        }
      if (!taken && FCollection->FForbiddenIds && FCollection->FForbiddenIds->IndexOf(id) >= 0) taken = true;
    }
    if (!taken) {
      FId = id;
      return id;
    }
  }
}

// Special names override the kind: SetKind(rvstkText) on "heading 2" ends as rvstkParaText. Links
// to relatives that no longer fit are not handled here; the setters call LeaveLinksOfOtherKind
// afterwards.
void TRVStyleTemplate::ApplyNameRules() {
  if (FName == kNormal) {
    FKind = rvstkPara;
    // During loading the id may be set while the pointer is still null, so either one is enough to
    // clear the parent.
    if (FParentId != -1 || FParent) {
      LeaveParent();
      FParentId = -1;
    }
  } else if (IsHeadingName(FName)) {
    FKind = rvstkParaText;
  } else if (FName == kHyperlink) {
    FKind = rvstkText;
  }
}

void TRVStyleTemplate::SetName(const TRVStyleTemplateName& value) {
  if (value == FName) return;
  if (FCollection) {
    // This has to precede the change of FName, since the old name tells whether the collection's
    // pointer must be given up.
    if (FName == kNormal && FCollection->FNormalStyleTemplate == this) FCollection->FNormalStyleTemplate = nullptr;
    if (value == kNormal) FCollection->FNormalStyleTemplate = this;
  }
  FName = value;
  ApplyNameRules();
  // A new name can force a new kind, which may no longer suit the parent or the children.
  LeaveLinksOfOtherKind();
}

void TRVStyleTemplate::SetKind(TRVStyleTemplateKind value) {
  FKind = value;
  ApplyNameRules();
  LeaveLinksOfOtherKind();
}

void TRVStyleTemplate::LeaveLinksOfOtherKind() {
  // While loading the links are made afterwards, from the ids, under the same rule.
  if (FCollection && FCollection->Loading()) return;
  // An id stored apart from the link (copied without relinking) names another template and stays.
  if (FParent && IsTextOnly(FParent) != IsTextOnly(this)) {
    // Read before LeaveParent, which clears FParent.
    const bool linkedById = FParent->FId == FParentId;
    LeaveParent();
    if (linkedById) FParentId = -1;
  }
  if (!FChildren) return;
  // A copy is walked because LeaveParent erases the child from this very list and frees the list
  // when it becomes empty.
  const std::vector<TRVStyleTemplate*> children = *FChildren;
  for (TRVStyleTemplate* child : children)
    if (IsTextOnly(child) != IsTextOnly(this)) {
      child->LeaveParent();
      if (child->FParentId == FId) child->FParentId = -1;
    }
}

// Cuts only the pointers and leaves FParentId to the caller. The list is freed with its last
// child, so a null FChildren means there are none.
void TRVStyleTemplate::LeaveParent() {
  if (!FParent) return;
  if (FParent->FChildren) {
    std::erase(*FParent->FChildren, this);
    if (FParent->FChildren->empty()) FParent->FChildren.reset();
  }
  FParent = nullptr;
}

// Checks nothing and does not leave an earlier parent: callers must first unlink the template and
// rule out a loop or a mix of kinds.
void TRVStyleTemplate::JoinParent(TRVStyleTemplate* parent) {
  FParent = parent;
  if (!parent) return;
  if (!parent->FChildren) parent->FChildren = std::make_unique<std::vector<TRVStyleTemplate*>>();
  parent->FChildren->push_back(this);
}

// An id that matches no template is stored without a link, so UpdateReferences can still connect
// it later. While loading, the id is stored without any check.
void TRVStyleTemplate::SetParentId(TRVStyleTemplateId value) {
  if (FName == kNormal) value = -1;
  if (value == FParentId) return;
  if (FCollection && FCollection->Loading()) {
    FParentId = value;
    return;
  }
  // The old link goes before the checks, and a failed check sets the id to -1 before raising, so
  // after an error the template is a consistent root, not a child of its former parent.
  LeaveParent();
  FParentId = value;
  TRVStyleTemplate* parent = FCollection ? FCollection->FindItemById(value) : nullptr;
  if (!parent) return;
  if (IsTextOnly(parent) != IsTextOnly(this)) {
    FParentId = -1;
    RaiseRVError(TRVError::WrongStyleTemplateParent);
  }
  // IsAncestorFor is true for the template itself, so making a template its own parent is refused
  // here too.
  if (IsAncestorFor(parent)) {
    FParentId = -1;
    RaiseRVError(TRVError::CircularStyleTemplates);
  }
  JoinParent(parent);
}

// Unlike the parent, the next template is checked neither for kind nor for loops, so a template
// may name itself. An unknown id is kept with a null pointer.
void TRVStyleTemplate::SetNextId(TRVStyleTemplateId value) {
  FNextId = value;
  if (FCollection && !FCollection->Loading()) FNext = FCollection->FindItemById(value);
}

// The template keeps its own id. Within one collection the link ids are copied but the pointers
// are not, so they agree only after UpdateReferences; between collections ids mean different
// templates and are not copied.
void TRVStyleTemplate::Assign(const TRVStyleTemplate& source) {
  if (&source == this) return;
  FTextStyle->Assign(source.TextStyle());
  FParaStyle->Assign(source.ParaStyle());
  // Copied before SetName, so that the rule that "Normal" has no parent still wins over a copied
  // parent id.
  if (FCollection && FCollection == source.FCollection) {
    FParentId = source.FParentId;
    FNextId = source.FNextId;
  }
  SetName(source.FName);
  SetKind(source.FKind);
  QuickAccess = source.QuickAccess;
  ValidTextProperties = source.ValidTextProperties;
  ValidParaProperties = source.ValidParaProperties;
}

// The kind of destination decides which half of the template is used; a style that is neither text
// nor paragraph is left unchanged.
void TRVStyleTemplate::AssignTo(TCustomRVInfo& dest) const {
  if (auto* f = dynamic_cast<TCustomRVFontInfo*>(&dest))
    ApplyToTextStyle(this, *f, nullptr);
  else if (auto* p = dynamic_cast<TCustomRVParaInfo*>(&dest))
    ApplyToParaStyle(this, *p);
}

// Also true for the template itself, which the checks for circular links and the exclusion in
// AssignToStrings depend on.
bool TRVStyleTemplate::IsAncestorFor(const TRVStyleTemplate* styleTemplate) const {
  int steps = StepLimit();
  for (const TRVStyleTemplate* t = styleTemplate; t && steps-- > 0; t = t->FParent)
    if (t == this) return true;
  return false;
}

// The walk starts at the template itself, so a template counts as inherited from its own name.
bool TRVStyleTemplate::IsInheritedFrom(const TRVStyleTemplateName& name) const {
  int steps = StepLimit();
  for (const TRVStyleTemplate* t = this; t && steps-- > 0; t = t->FParent)
    if (t->FName == name) return true;
  return false;
}

// Gives the tabs of the nearest template that defines them, even if that list is empty. The
// pointer leads into that template and lasts no longer than it does; null means no template in the
// chain defines tabs.
const TRVTabInfos* TRVStyleTemplate::GetTabs(const TRVStyleTemplate* self) {
  if (!self || self->FKind == rvstkText) return nullptr;
  int steps = self->StepLimit();
  for (const TRVStyleTemplate* t = self; t && steps-- > 0; t = t->FParent)
    if (t->ValidParaProperties.Has(rvpiTabs)) return &t->FParaStyle->Tabs;
  return nullptr;
}

namespace {

// Copies from the chain of start the properties of props it defines, nearest first; with defaults, the
// rest from a fresh style. Returns what was taken.
TRVFontInfoProperties ApplyTextChain(const TRVStyleTemplate* start, TCustomRVFontInfo& style,
                                     TRVFontInfoProperties props, bool withDefaults, int steps) {
  TRVFontInfoProperties done;
  for (const TRVStyleTemplate* c = start; c && steps-- > 0; c = c->Parent()) {
    // Removing done lets the nearest template win. If props is {A, B, C}, the child defines A and
    // the parent A and B, then A comes from the child, B from the parent, and C is left for the
    // defaults.
    const TRVFontInfoProperties p = props * (c->ValidTextProperties - done);
    if (p.Empty()) continue;
    style.AssignSelectedProperties(c->TextStyle(), p);
    done += p;
  }
  if (withDefaults) {
    const TRVFontInfoProperties p = props - done;
    if (!p.Empty()) {
      const TFontInfo defaults;
      style.AssignSelectedProperties(defaults, p);
      done += p;
    }
  }
  return done;
}

}  // namespace

// Sources are used in order: the text template's chain, the paragraph template's chain, then a
// default style. A TFontInfo keeps its ModifiedProperties untouched; other text styles have no
// such record and get all properties.
void TRVStyleTemplate::ApplyToTextStyle(const TRVStyleTemplate* self, TCustomRVFontInfo& textStyle,
                                        const TRVStyleTemplate* paraStyleTemplate) {
  auto* font = dynamic_cast<TFontInfo*>(&textStyle);
  TRVFontInfoProperties props = AllTextStyleProperties;
  if (font) props -= font->ModifiedProperties;
  if (self) {
    // A paragraph-only template is not recorded as the text's template, though its text properties
    // are still applied below.
    if (font) font->StyleTemplateId = self->FKind == rvstkPara ? -1 : self->GetId();
    props -= ApplyTextChain(self, textStyle, props, false, self->StepLimit());
  } else if (font) {
    font->StyleTemplateId = -1;
  }
  // This call also fills in defaults and so leaves props empty; the block after it works only when
  // there is no usable paragraph template.
  if (paraStyleTemplate && paraStyleTemplate != self && !IsTextOnly(paraStyleTemplate) && !props.Empty())
    props -= ApplyTextChain(paraStyleTemplate, textStyle, props, true, paraStyleTemplate->StepLimit());
  if (!props.Empty()) {
    const TFontInfo defaults;
    textStyle.AssignSelectedProperties(defaults, props);
  }
}

// Without a template only the link is cleared and the properties stay as they are, whereas
// ApplyToTextStyle fills in defaults in that case.
void TRVStyleTemplate::ApplyToParaStyle(const TRVStyleTemplate* self, TCustomRVParaInfo& paraStyle) {
  auto* para = dynamic_cast<TParaInfo*>(&paraStyle);
  if (!self) {
    if (para) para->StyleTemplateId = -1;
    return;
  }
  TRVParaInfoProperties props = AllParagraphProperties;
  if (para) {
    props -= para->ModifiedProperties;
    para->StyleTemplateId = self->GetId();
  }
  TRVParaInfoProperties done;
  int steps = self->StepLimit();
  for (const TRVStyleTemplate* c = self; c; c = c->FParent) {
    // A text-only template ends the method before the defaults are set, so applying one directly
    // changes no paragraph property.
    if (c->FKind == rvstkText || steps-- <= 0) return;
    const TRVParaInfoProperties p = props * (c->ValidParaProperties - done);
    if (p.Empty()) continue;
    paraStyle.AssignSelectedProperties(c->ParaStyle(), p);
    done += p;
  }
  const TRVParaInfoProperties rest = props - done;
  if (!rest.Empty()) {
    const TParaInfo defaults;
    paraStyle.AssignSelectedProperties(defaults, rest);
  }
}

// Rebuilds ModifiedProperties from nothing by asking the same chains that ApplyToTextStyle copies
// from, so the two must keep the same order of sources.
void TRVStyleTemplate::UpdateModifiedTextStyleProperties(const TRVStyleTemplate* self, TFontInfo& textStyle,
                                                         const TRVStyleTemplate* paraStyleTemplate) {
  textStyle.ModifiedProperties = {};
  TRVFontInfoProperties possible = AllTextStyleProperties;
  auto walk = [&](const TRVStyleTemplate* start) {
    int steps = start->StepLimit();
    for (const TRVStyleTemplate* c = start; c && !possible.Empty() && steps-- > 0; c = c->FParent) {
      // The set to check is taken before possible shrinks. Once a template defines a property,
      // farther ones are not asked about it, even if their value differs.
      const TRVFontInfoProperties check = possible * c->ValidTextProperties;
      possible -= c->ValidTextProperties;
      textStyle.IncludeModifiedProperties(c->TextStyle(), check);
    }
  };
  if (self && self->FKind != rvstkPara) walk(self);
  // The paragraph's template gives what the text's own chain leaves, as ApplyToTextStyle takes it, also under a
  // paragraph-and-text template given to part of a paragraph: what it gives is no change by hand.
  if (paraStyleTemplate && paraStyleTemplate != self && !IsTextOnly(paraStyleTemplate) && !possible.Empty())
    walk(paraStyleTemplate);
  // What no template defines is passed on without a template to compare with.
  if (!possible.Empty()) textStyle.IncludeModifiedProperties2(possible);
}

void TRVStyleTemplate::UpdateModifiedParaStyleProperties(const TRVStyleTemplate* self, TParaInfo& paraStyle) {
  paraStyle.ModifiedProperties = {};
  if (!self) {
    paraStyle.IncludeModifiedProperties2(AllParagraphProperties);
    return;
  }
  TRVParaInfoProperties possible = AllParagraphProperties;
  int steps = self->StepLimit();
  for (const TRVStyleTemplate* c = self; c && !possible.Empty(); c = c->FParent) {
    // The rest stays unmarked here, matching ApplyToParaStyle, which sets no defaults when it
    // stops at a text-only template.
    if (c->FKind == rvstkText || steps-- <= 0) return;
    const TRVParaInfoProperties check = possible * c->ValidParaProperties;
    possible -= c->ValidParaProperties;
    paraStyle.IncludeModifiedProperties(c->ParaStyle(), check);
  }
  if (!possible.Empty()) paraStyle.IncludeModifiedProperties2(possible);
}

// The pattern fs puts the key word in place of its %s: with "ST%s3" the id goes under "STId3".
// GetId makes an id if there is none yet, so links to this template survive the file.
void TRVStyleTemplate::SaveToINI(IniFile& ini, const QString& section, const QString& fs) const {
  auto key = [&](const char* word) { return FormatKey(fs, QLatin1String(word)); };
  WriteIntegerIfChanged(ini, section, key("Id"), -1, GetId());
  if (!FName.isEmpty()) ini.WriteString(section, key("Name"), FName);
  WriteIntegerIfChanged(ini, section, key("ParentId"), -1, FParentId);
  WriteIntegerIfChanged(ini, section, key("NextId"), -1, FNextId);
  WriteIntegerIfChanged(ini, section, key("Kind"), 0, FKind);
  WriteBoolIfChanged(ini, section, key("QuickAccess"), true, QuickAccess);
  if (!ValidTextProperties.Empty())
    ini.WriteString(section, key("ValidTextProperties"),
                    PropertyNames(ValidTextProperties.Bits(), FontInfoPropertyNames()));
  if (!ValidParaProperties.Empty())
    ini.WriteString(section, key("ValidParaProperties"),
                    PropertyNames(ValidParaProperties.Bits(), ParaInfoPropertyNames()));
  // An empty word turns "ST%s3" into "ST3", which gives the nested pattern "ST3Font%s".
  // LoadFromINI and the key pattern in the collection's loader must follow any change of this
  // form.
  FTextStyle->SaveToINI(ini, section, FormatKey(fs, QString()) + QStringLiteral("Font%s"), ValidTextProperties);
  FParaStyle->SaveToINI(ini, section, FormatKey(fs, QString()) + QStringLiteral("Para%s"), ValidParaProperties);
}

// Must run inside a loading scope and be followed by UpdateReferences: parent, next and kind are
// stored directly, past the setters and their checks.
void TRVStyleTemplate::LoadFromINI(IniFile& ini, const QString& section, const QString& fs) {
  auto key = [&](const char* word) { return FormatKey(fs, QLatin1String(word)); };
  FId = ReadInt(ini, section, key("Id"), -1);
  SetName(ini.ReadString(section, key("Name"), QString()));
  FParentId = ReadInt(ini, section, key("ParentId"), -1);
  FNextId = ReadInt(ini, section, key("NextId"), -1);
  // This overwrites the kind SetName derived from a special name; UpdateReferences applies the
  // name rules again. The range keeps the cast within the enumeration.
  FKind = TRVStyleTemplateKind(ReadIntInRange(ini, section, key("Kind"), 0, 0, rvstkText));
  QuickAccess = ReadBool(ini, section, key("QuickAccess"), true);
  ValidTextProperties = TRVFontInfoProperties::FromBits(
      PropertyBits(ini.ReadString(section, key("ValidTextProperties")), FontInfoPropertyNames(), "rvfi"));
  ValidParaProperties = TRVParaInfoProperties::FromBits(
      PropertyBits(ini.ReadString(section, key("ValidParaProperties")), ParaInfoPropertyNames(), "rvpi"));
  FTextStyle->LoadFromINI(ini, section, FormatKey(fs, QString()) + QStringLiteral("Font%s"), false, 101);
  FParaStyle->LoadFromINI(ini, section, FormatKey(fs, QString()) + QStringLiteral("Para%s"));
}

// ---------------------------------------------------------------------------------------------------------
// Collection

TRVStyleTemplateCollection::TRVStyleTemplateCollection(TRVStyle* owner) : FOwner(owner) {}

// Templates must go one by one while the collection is still whole, because their destructors walk
// FItems.
TRVStyleTemplateCollection::~TRVStyleTemplateCollection() { Clear(); }

void TRVStyleTemplateCollection::SeedIdGenerator(uint32_t seed) { IdGenerator().seed(seed); }

// Ids are positive, since 0 and below mean "none" throughout; a drawn 0 becomes 1.
TRVStyleTemplateId TRVStyleTemplateCollection::RandomId() {
  std::uniform_int_distribution<int32_t> d(0, 2147483646);
  const int32_t id = d(IdGenerator());
  return id == 0 ? 1 : id;
}

int TRVStyleTemplateCollection::IndexOf(const TRVStyleTemplate* item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == item) return int(i);
  return -1;
}

TRVStyleTemplate* TRVStyleTemplateCollection::Add() {
  FItems.push_back(std::make_unique<TRVStyleTemplate>(this));
  TRVStyleTemplate* t = FItems.back().get();
  // While loading the name stays empty, as the loader or Assign supplies it. Otherwise numbering
  // restarts at 1 for the first template of an empty collection.
  if (!Loading()) {
    if (FItems.size() == 1) FNameCounter = 0;
    t->FName = GetUniqueName(t);
  }
  return t;
}

void TRVStyleTemplateCollection::Delete(int index) {
  // Destroyed while still in the list, so that it can unlink itself from the others.
  FItems.at(size_t(index)).reset();
  FItems.erase(FItems.begin() + index);
}

void TRVStyleTemplateCollection::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
  FNormalStyleTemplate = nullptr;
}

// The target is the final position, counted after the removal: moving 0 to 2 in A, B, C gives B,
// C, A. A bad source index is ignored and a bad target is clamped.
void TRVStyleTemplateCollection::Move(int from, int to) {
  if (from < 0 || from >= Count()) return;
  to = std::clamp(to, 0, Count() - 1);
  auto item = std::move(FItems[size_t(from)]);
  FItems.erase(FItems.begin() + from);
  FItems.insert(FItems.begin() + to, std::move(item));
}

// Only the owning pointers move, so links stay good, but indexes obtained before the sort, such as
// a map from MergeWith, do not. Equal names keep their order.
void TRVStyleTemplateCollection::Sort() {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseSensitive);
  std::stable_sort(FItems.begin(), FItems.end(), [&](const auto& a, const auto& b) {
    return collator.compare(a->Name(), b->Name()) < 0;
  });
}

// GetId gives an id to any template passed that has none, so even this const search can make ids.
int TRVStyleTemplateCollection::FindById(TRVStyleTemplateId id) const {
  if (id <= 0) return -1;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->GetId() == id) return int(i);
  return -1;
}

TRVStyleTemplate* TRVStyleTemplateCollection::FindItemById(TRVStyleTemplateId id) const {
  const int i = FindById(id);
  return i < 0 ? nullptr : Items(i);
}

int TRVStyleTemplateCollection::FindByName(const TRVStyleTemplateName& name) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Name() == name) return int(i);
  return -1;
}

TRVStyleTemplate* TRVStyleTemplateCollection::FindItemByName(const TRVStyleTemplateName& name) const {
  const int i = FindByName(name);
  return i < 0 ? nullptr : Items(i);
}

// strings and ids stay parallel, entry for entry. The excluded template is left out together with
// all its descendants, so what remains can serve as its parent without closing a loop.
void TRVStyleTemplateCollection::AssignToStrings(QStringList& strings, std::vector<TRVStyleTemplateId>* ids,
                                                 TRVStyleTemplateKinds kinds, const TRVStyleTemplate* excludeThisStyle,
                                                 bool) const {
  strings.clear();
  if (ids) ids->clear();
  for (const auto& t : FItems) {
    if (!kinds.Has(t->Kind())) continue;
    if (excludeThisStyle && excludeThisStyle->IsAncestorFor(t.get())) continue;
    strings << t->Name();
    if (ids) ids->push_back(t->GetId());
  }
}

// Works in two passes because a parent may stand later in the list than its child: first all
// copies are made in source order, then the links are set.
void TRVStyleTemplateCollection::AssignStyleTemplates(const TRVStyleTemplateCollection& source, bool copyIds) {
  if (&source == this) return;
  Clear();
  {
    // Copies take their names and kinds from the source; no generated names in between.
    TLoadingScope loading(*this);
    for (const auto& s : source.FItems) {
      TRVStyleTemplate* t = Add();
      t->Assign(*s);
      if (copyIds) t->FId = s->GetId();
    }
  }
  for (int i = 0; i < Count(); ++i) {
    const TRVStyleTemplate* s = source.Items(i);
    TRVStyleTemplate* t = Items(i);
    // With copied ids the source's link ids are still right. Otherwise they are translated by
    // position: a parent at source index 2 becomes the new id of the copy at index 2.
    if (copyIds) {
      t->FParentId = s->ParentId();
      t->FNextId = s->NextId();
    } else {
      const int pi = s->Parent() ? source.IndexOf(s->Parent()) : -1;
      const int ni = s->Next() ? source.IndexOf(s->Next()) : -1;
      t->FParentId = pi >= 0 ? Items(pi)->GetId() : -1;
      t->FNextId = ni >= 0 ? Items(ni)->GetId() : -1;
    }
  }
  UpdateReferences();
}

void TRVStyleTemplateCollection::ClearTextFormat(TCustomRVFontInfo& textStyle) const {
  textStyle.StyleTemplateId = -1;
  if (auto* font = dynamic_cast<TFontInfo*>(&textStyle)) {
    // Cleared first, because ApplyToTextStyle passes over properties marked as modified. It also
    // sets StyleTemplateId again for hyperlink text when that template exists.
    font->ModifiedProperties = {};
    TRVStyleTemplate::ApplyToTextStyle(font->Jump ? FindItemByName(kHyperlink) : nullptr, *font,
                                       FindItemById(font->ParaStyleTemplateId));
  } else {
    textStyle.Reset();
  }
}

void TRVStyleTemplateCollection::ClearParaFormat(TCustomRVParaInfo& paraStyle) const {
  if (auto* para = dynamic_cast<TParaInfo*>(&paraStyle)) para->ModifiedProperties = {};
  if (FNormalStyleTemplate) {
    TRVStyleTemplate::ApplyToParaStyle(FNormalStyleTemplate, paraStyle);
    // ApplyToParaStyle records the id only in a TParaInfo; this line covers other paragraph
    // styles.
    paraStyle.StyleTemplateId = FNormalStyleTemplate->GetId();
  } else {
    paraStyle.Reset();
    paraStyle.StyleTemplateId = -1;
  }
}

void TRVStyleTemplateCollection::ConvertToDifferentUnits(TRVStyleUnits newUnits) {
  for (const auto& t : FItems) {
    t->TextStyle().ConvertToDifferentUnits(newUnits);
    t->ParaStyle().ConvertToDifferentUnits(newUnits);
  }
}

// A template whose name exists here is not copied and the one here stays as it is. map gives, for
// each source position, the index here: merging Normal, B into Normal, A yields 0, 2.
void TRVStyleTemplateCollection::MergeWith(const TRVStyleTemplateCollection& value, TRVIntegerList* map) {
  if (map) map->Clear();
  std::vector<std::pair<const TRVStyleTemplate*, TRVStyleTemplate*>> added;
  for (const auto& s : value.FItems) {
    int index = FindByName(s->Name());
    if (index < 0) {
      TRVStyleTemplate* copy;
      {
        // The scope only stops Add from making up a name; it ends before Assign, so the setters
        // work normally on the copy.
        TLoadingScope loading(*this);
        copy = Add();
      }
      copy->Assign(*s);
      copy->FParentId = -1;
      copy->FNextId = -1;
      added.emplace_back(s.get(), copy);
      index = Count() - 1;
    }
    if (map) map->Add(index);
  }
  // Links are made by name, as ids of the two collections are unrelated, and only after all copies
  // exist, so the order of the source does not matter. Templates that were already here keep their
  // links.
  for (auto [source, copy] : added) {
    if (const TRVStyleTemplate* p = source->Parent())
      if (TRVStyleTemplate* mine = FindItemByName(p->Name())) {
        try {
          // On failure SetParentId has already left the id at -1, so the handler has nothing to
          // undo.
          copy->SetParentId(mine->GetId());
        } catch (const EDaruZadeError&) {
          // A same-named parent of the other kind here: the copy stays without one.
        }
      }
    if (const TRVStyleTemplate* n = source->Next())
      if (TRVStyleTemplate* mine = FindItemByName(n->Name())) copy->SetNextId(mine->GetId());
  }
}

// Rebuilds all pointers from the stored ids. All old pointers are dropped first and all kinds
// settled next, since the parent checks compare the kinds of both ends and walk the links made so
// far.
void TRVStyleTemplateCollection::UpdateReferences() {
  for (const auto& t : FItems) {
    t->FParent = nullptr;
    t->FChildren.reset();
  }
  FNormalStyleTemplate = nullptr;
  for (const auto& t : FItems) {
    // Stored kinds may contradict the special names; the names win, as they do for the writers.
    t->ApplyNameRules();
    if (t->Name() == kNormal && !FNormalStyleTemplate) FNormalStyleTemplate = t.get();
  }
  for (const auto& t : FItems) {
    if (t->FParentId > 0) {
      // Links are made one at a time, so a loop is cut at the link that would close it: if A and B
      // name each other, A gets B as parent and B then becomes a root. An id with no template is
      // kept, with a null pointer.
      TRVStyleTemplate* parent = FindItemById(t->FParentId);
      // Only links that keep every chain finite and of one kind are made.
      if (parent && (parent == t.get() || IsTextOnly(parent) != IsTextOnly(t.get()) || t->IsAncestorFor(parent)))
        t->FParentId = -1;
      else
        t->JoinParent(parent);
    } else {
      t->FParentId = -1;
    }
    t->FNext = FindItemById(t->FNextId);
  }
}

void TRVStyleTemplateCollection::SaveToINI(IniFile& ini, const QString& section) const {
  ini.WriteInteger(section, QStringLiteral("STItemCount"), Count());
  for (int i = 0; i < Count(); ++i) Items(i)->SaveToINI(ini, section, QStringLiteral("ST%s") + QString::number(i));
}

void TRVStyleTemplateCollection::LoadFromINI(IniFile& ini, const QString& section) {
  Clear();
  // With keys for indexes 0 to 2 and a stored count of 1000, three templates are read.
  int count = ReadInt(ini, section, QStringLiteral("STItemCount"), 0);
  // A count beyond the entries present is not believed: a template stores at least one "ST<key><i>" or
  // "ST<i>Font/Para" key, so the highest such index bounds the count.
  static const QRegularExpression keyRe(QStringLiteral("^ST(?:[A-Za-z]+(\\d+)|(\\d+)(?:Font|Para).*)$"));
  int present = 0;
  const QStringList keys = ini.ReadSection(section);
  for (const QString& key : keys) {
    const QRegularExpressionMatch m = keyRe.match(key);
    if (!m.hasMatch()) continue;
    bool ok = false;
    // The first group holds the number of keys such as "STName2", the second that of keys such as
    // "ST2FontSize".
    const QString digits = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    const qlonglong index = digits.toLongLong(&ok);
    // Digits too long for the conversion clear ok, and the upper bound lets index + 1 fit an int.
    if (ok && index < INT32_MAX) present = std::max<qlonglong>(present, index + 1);
  }
  // Nor is an index beyond the keys there are: memory stays in proportion to the file.
  count = std::clamp(count, 0, std::min(present, int(keys.size())));
  {
    TLoadingScope loading(*this);
    for (int i = 0; i < count; ++i) Add()->LoadFromINI(ini, section, QStringLiteral("ST%s") + QString::number(i));
  }
  // Runs after the loading scope has closed, once all ids are known, so a child may precede its
  // parent in the file.
  UpdateReferences();
}

bool TRVStyleTemplateCollection::SaveToRVST(const QString& fileName, TRVStyleUnits units) const {
  try {
    // Built in memory and written once: the file keeps its other sections.
    IniFile ini;
    if (QFile existing(fileName); existing.exists()) {
      // An existing file that cannot be read stops the save, as writing would lose its other
      // sections.
      if (!existing.open(QIODevice::ReadOnly)) return false;
      ini.SetText(IniFile::DecodeText(existing.readAll()));
    }
    const QString section = QStringLiteral("Styles");
    // Old entries are removed first, or those of templates no longer present would remain beside
    // the new ones.
    ini.EraseSection(section);
    SaveToINI(ini, section);
    ini.WriteInteger(section, QStringLiteral("Units"), units);
    return WriteFileSafely(fileName, ini.Text().toUtf8());
  } catch (...) {
    return false;
  }
}

// A file that cannot be opened leaves the templates alone; after that the old ones are cleared. A
// file without the section gives an empty collection and still returns true.
bool TRVStyleTemplateCollection::LoadFromRVST(const QString& fileName, TRVStyleUnits units) {
  try {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    IniFile ini;
    ini.SetText(IniFile::DecodeText(file.readAll()));
    const QString section = QStringLiteral("Styles");
    LoadFromINI(ini, section);
    // A missing unit is read as pixels. The conversion comes after loading because lengths are
    // stored in the file's unit.
    const int fileUnits = ReadIntInRange(ini, section, QStringLiteral("Units"), rvstuPixels, rvstuPixels, rvstuTwips);
    ConvertUnits(TRVStyleUnits(fileUnits), units);
    return true;
  } catch (...) {
    return false;
  }
}

void TRVStyleTemplateCollection::ConvertUnits(TRVStyleUnits from, TRVStyleUnits to) {
  if (from == to) return;
  // Without a style sheet the holders take their lengths to be in the other unit.
  TRVStyle* owner = FOwner;
  // Makes GetRVStyle return null for the holders during the loop; the owner is put back
  // afterwards.
  FOwner = nullptr;
  for (const auto& t : FItems) {
    t->TextStyle().ConvertToDifferentUnits(to);
    t->ParaStyle().ConvertToDifferentUnits(to);
  }
  FOwner = owner;
}

// The counter carries on between calls, so the number of a deleted template is not reused at once.
// DefStyleName must contain %d, or a taken name would be tried again without end.
QString TRVStyleTemplateCollection::GetUniqueName(const TRVStyleTemplate* ignoreItem) {
  for (;;) {
    // Wraps before the increment could overflow.
    if (FNameCounter == 2147483647) FNameCounter = 0;
    ++FNameCounter;
    QString name = DefStyleName;
    name.replace(QStringLiteral("%d"), QString::number(FNameCounter));
    bool taken = false;
    for (const auto& t : FItems)
      if (t.get() != ignoreItem && t->Name() == name) {
        taken = true;
        break;
      }
    if (!taken) return name;
  }
}

// With "A" and "A_" present, "A" becomes "A__". A free name is returned unchanged.
QString TRVStyleTemplateCollection::MakeNameUnique(const QString& name) const {
  QString result = name;
  while (FindByName(result) >= 0) result += QLatin1Char('_');
  return result;
}

// The list is made on first use. GetId consults it only when drawing a new id, so ids that already
// exist are not changed by adding them here.
TRVIntegerList& TRVStyleTemplateCollection::GetForbiddenIds() {
  if (!FForbiddenIds) FForbiddenIds = std::make_unique<TRVIntegerList>();
  return *FForbiddenIds;
}

}  // namespace tavrino::rv
