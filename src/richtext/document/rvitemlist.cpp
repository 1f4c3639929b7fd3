/*
 * Keeps a document's items as an ordered list of bare pointers, copies checkpoints, and removes
 * unused styles from a style sheet. The style cleanup runs in two steps over shared per-style
 * lists: Init sets the starting flags, and ConvertFlagsToShifts turns them into index shifts,
 * deletes the unflagged styles and renumbers the references between the remaining ones. Flags for
 * styles in use have to be set between those two calls.
 */
#include "richtext/document/rvitemlist.h"

#include "richtext/base/rvstrings.h"
#include "richtext/document/rvitem.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

int TRVItemList::AddObject(const TRVRawByteString& itemText, TCustomRVItemInfo* item) {
  item->ItemText = itemText;
  FItems.push_back(item);
  return Count() - 1;
}

// An index equal to Count() appends. The range is checked first, so a bad index raises before the
// item's text is overwritten.
void TRVItemList::InsertObject(int index, const TRVRawByteString& itemText, TCustomRVItemInfo* item) {
  if (index < 0 || index > Count()) RaiseRVError(TRVError::ItemIndexOutOfBounds);
  item->ItemText = itemText;
  FItems.insert(FItems.begin() + index, item);
}

int TRVItemList::IndexOfObject(const TCustomRVItemInfo* item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == item) return static_cast<int>(i);
  return -1;
}

// Unlike InsertObject, this refuses index == Count(), since no entry exists there to read or
// replace.
size_t TRVItemList::Checked(int index) const {
  if (index < 0 || index >= Count()) RaiseRVError(TRVError::ItemIndexOutOfBounds);
  return static_cast<size_t>(index);
}

void TRVItemList::Delete(int index) { DeleteRange(index, 1); }

void TRVItemList::DeleteRange(int index, int count) {
  if (index < 0 || count < 0 || index + count > Count()) RaiseRVError(TRVError::ItemIndexOutOfBounds);
  FItems.erase(FItems.begin() + index, FItems.begin() + index + count);
}

const TRVRawByteString& TRVItemList::GetItemText(int index) const { return GetItemObject(index)->ItemText; }

void TRVItemList::SetItemText(int index, const TRVRawByteString& text) { GetItemObject(index)->ItemText = text; }

void TRVCPInfo::Assign(const TRVCPInfo& source, bool tagsArePChars) {
  Name = source.Name;
  RaiseEvent = source.RaiseEvent;
  Tag = CopyItemTag(source.Tag, tagsArePChars);
  Persistent = source.Persistent;
}

// The copy starts unlinked: Assign leaves Next, Prev and ItemInfo null and ItemNo at -1.
std::unique_ptr<TRVCPInfo> TRVCPInfo::CreateCopy(bool tagsArePChars) const {
  auto copy = std::make_unique<TRVCPInfo>();
  copy->Assign(*this, tagsArePChars);
  return copy;
}

namespace {

void MarkStandard(const TCustomRVInfos& styles, TRVIntegerList& used) {
  for (int i = 0; i < styles.Count() && i < used.Count(); ++i)
    if (styles.BaseItem(i)->Standard) used[i] = 1;
}

// Each used entry becomes one plus the number of unused entries before it, while unused entries
// stay 0. Flags 1, 0, 1, 1 become 1, 0, 2, 2.
void FlagsToShifts(TRVIntegerList& list) {
  int shift = 1;
  for (int i = 0; i < list.Count(); ++i) {
    if (list[i] != 0)
      list[i] = shift;
    else
      ++shift;
  }
}

void DeleteUnused(TCustomRVInfos& styles, const TRVIntegerList& list) {
  // Going from the end keeps the lower indices in step with the list while styles disappear.
  for (int i = std::min(styles.Count(), list.Count()) - 1; i >= 0; --i)
    if (list[i] == 0) styles.Delete(i);
}

}  // namespace

int TRVDeleteUnusedStylesData::RenumberReference(int reference, const TRVIntegerList& list) {
  if (reference < 0) return reference;
  // With shifts 1, 0, 2, 2, reference 3 becomes 3 - 2 + 1 = 2, its place once style 1 is gone.
  if (reference < list.Count()) return reference - list[reference] + 1;
  return -1;
}

void TRVDeleteUnusedStylesData::Init(TRVStyle& rvStyle) {
  if (FInitialized) return;
  FInitialized = true;
  // A kind that is not being cleaned starts with all entries at 1, which as a shift leaves a
  // reference unchanged: 5 - 1 + 1 = 5.
  FUsedTextStyles.InitWith(FTextStyles ? 0 : 1, rvStyle.TextStyles().Count());
  FUsedParaStyles.InitWith(FParaStyles ? 0 : 1, rvStyle.ParaStyles().Count());
  FUsedListStyles.InitWith(FListStyles ? 0 : 1, rvStyle.ListStyles().Count());
  if (FTextStyles && rvStyle.DefUnicodeStyle >= 0) {
    if (rvStyle.DefUnicodeStyle < FUsedTextStyles.Count())
      FUsedTextStyles[rvStyle.DefUnicodeStyle] = 1;
    else
      rvStyle.DefUnicodeStyle = -1;
  }
  if (FTextStyles) MarkStandard(rvStyle.TextStyles(), FUsedTextStyles);
  if (FParaStyles) MarkStandard(rvStyle.ParaStyles(), FUsedParaStyles);
  if (FListStyles) MarkStandard(rvStyle.ListStyles(), FUsedListStyles);
}

void TRVDeleteUnusedStylesData::ConvertFlagsToShifts(TRVStyle& rvStyle) {
  // A second pass would take the shifts for flags and renumber references that are already final.
  if (FConvertedToShifts) return;
  FConvertedToShifts = true;
  if (FTextStyles) {
    FlagsToShifts(FUsedTextStyles);
    TFontInfos& styles = rvStyle.TextStyles();
    // Deletion needs only zero against nonzero, so it works on the converted list, which must then
    // stay unchanged for the renumbering below.
    DeleteUnused(styles, FUsedTextStyles);
    for (int i = 0; i < styles.Count(); ++i) {
      TFontInfo* style = styles.Items(i);
      style->BaseStyleNo = RenumberReference(style->BaseStyleNo, FUsedTextStyles);
      style->NextStyleNo = RenumberReference(style->NextStyleNo, FUsedTextStyles);
    }
  }
  if (FParaStyles) {
    FlagsToShifts(FUsedParaStyles);
    TParaInfos& styles = rvStyle.ParaStyles();
    DeleteUnused(styles, FUsedParaStyles);
    for (int i = 0; i < styles.Count(); ++i) {
      TParaInfo* style = styles.Items(i);
      style->BaseStyleNo = RenumberReference(style->BaseStyleNo, FUsedParaStyles);
      style->NextParaNo = RenumberReference(style->NextParaNo, FUsedParaStyles);
    }
  }
  // Paragraphs name their default text style whether or not paragraph styles are cleaned.
  if (FTextStyles) {
    // This runs after both blocks above: FUsedTextStyles already holds shifts, and deleted
    // paragraph styles are no longer visited.
    TParaInfos& paras = rvStyle.ParaStyles();
    for (int i = 0; i < paras.Count(); ++i)
      paras.Items(i)->DefStyleNo = RenumberReference(paras.Items(i)->DefStyleNo, FUsedTextStyles);
  }
  if (FListStyles) {
    FlagsToShifts(FUsedListStyles);
    TRVListInfos& styles = rvStyle.ListStyles();
    DeleteUnused(styles, FUsedListStyles);
    for (int i = 0; i < styles.Count(); ++i) {
      TCustomRVInfo* style = styles.BaseItem(i);
      style->BaseStyleNo = RenumberReference(style->BaseStyleNo, FUsedListStyles);
    }
  }
}

}  // namespace tavrino::rv
