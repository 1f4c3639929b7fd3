/*
 * Puts recorded editor changes back, with one record class per kind of change. Typically a
 * record's Undo gets the editor data through UndoTarget, checks the item numbers it holds, and
 * hands its stored old values to a Do_ primitive. The two typing records instead edit the item
 * text themselves and write their inverse straight into the opposite list. RequiresFullReformat1
 * measures the document before the change and RequiresFullReformat2 after it, so several answers
 * depend on widths or flags stored in the record in between. Records that keep removed items give
 * them up when performed, and whatever they still own on destruction goes to FreeUndoItem.
 */
#include "richtext/edit/rvundorecords.h"

#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/style/rvstyletemplate.h"

namespace tavrino::rv {

// The cast of a null pointer gives null, so a missing document raises the same error as one of the
// wrong type.
TRVEditRVData& UndoTarget(TDaruZadeRVData* rvData) {
  auto* data = dynamic_cast<TRVEditRVData*>(rvData);
  if (!data) RaiseRVError(TRVError::Undo);
  return *data;
}

void CheckUndoItem(TCustomRVData& rvData, int itemNo, bool text) {
  // The range test has to come before GetItem, which is then called only with a number from 0 to
  // ItemCount() - 1. A style number of 0 or more marks a text item, a negative one any other kind.
  if (itemNo < 0 || itemNo >= rvData.ItemCount()) RaiseRVError(TRVError::Undo);
  if (text && rvData.GetItem(itemNo)->StyleNo < 0) RaiseRVError(TRVError::Undo);
}

namespace {

// A record whose item number is outside the document, or names an item of another kind than the one the
// record was made for, is refused before anything changes.
void CheckNonText(TCustomRVData& rvData, int itemNo) {
  CheckUndoItem(rvData, itemNo);
  if (rvData.GetItem(itemNo)->StyleNo >= 0) RaiseRVError(TRVError::Undo);
}

}  // namespace

// A negative LastAffectedItemNo means that the record touches one item: ItemNo 4 gives 4 to 4, or
// 4 to 7 when LastAffectedItemNo is 7. A negative ItemNo, which the checkpoint records accept as
// -1, touches no item.
bool TRVUndoItemNoInfo::SetItemsRange(int& startItem, int& endItem, TCustomRVData*) {
  if (ItemNo < 0) return false;
  startItem = ItemNo;
  endItem = LastAffectedItemNo >= 0 ? LastAffectedItemNo : ItemNo;
  return true;
}

// Releasing the pointer passes ownership on, so the item is not freed a second time by the
// member's own destructor. Once Undo has moved the item out, the released pointer is null.
TRVUndoItemInfo::~TRVUndoItemInfo() { FreeUndoItem(Item.release(), GetUndoListOwnerRVData()); }

TRVUndoItemListInfo::~TRVUndoItemListInfo() {
  for (TRVUndoItem& entry : List) FreeUndoItem(entry.Item.release(), GetUndoListOwnerRVData());
}

// Without LastAffectedItemNo the end is the number after the last returning item: start 3 with two
// items gives 3 to 5, though the items land at 3 and 4. TRVUndoDeleteItemsInfo empties List when
// performed, so the range has to be read before that.
bool TRVUndoItemRangeInfo::SetItemsRange(int& startItem, int& endItem, TCustomRVData*) {
  startItem = StartItemNo;
  endItem = LastAffectedItemNo != -1 ? LastAffectedItemNo : StartItemNo + int(List.size());
  return true;
}

// Has to run before the change, because RequiresFullReformat2 compares the width found afterwards
// with this one. An item number outside the document stores 0 instead of measuring.
void TRVUndoWidthRuleInfo::RememberWidth(TCustomRVFormattedData* rvData) {
  OldWidth = ItemNo >= 0 && ItemNo < rvData->ItemCount() ? rvData->CalculateMinItemWidthPlusEx(ItemNo) : 0;
}

bool TRVUndoWidthRuleInfo::RequiresFullReformat2(TCustomRVFormattedData* rvData) {
  return WidthChangeRequiresFullReformat(ItemNo, OldWidth, rvData);
}

// Besides answering, this stores the width that RequiresFullReformat2 compares with, so it has to
// be asked before the record is performed. With a document width of 600, an item already 600 wide
// answers true here. One of 500 answers false, and the second question then answers true only if
// the item has grown beyond 600.
bool TRVUndoModifyItemProps::RequiresFullReformat1(TCustomRVFormattedData* rvData) {
  if (!(AffectSize && AffectWidth) || ItemNo >= rvData->ItemCount()) return false;
  OldW = rvData->CalculateMinItemWidthPlusEx(ItemNo);
  return OldW >= rvData->DocumentWidth;
}

bool TRVUndoModifyItemProps::RequiresFullReformat2(TCustomRVFormattedData* rvData) {
  if (!(AffectSize && AffectWidth) || ItemNo >= rvData->ItemCount()) return false;
  const int w = rvData->CalculateMinItemWidthPlusEx(ItemNo);
  return w != OldW && w > rvData->DocumentWidth;
}

// ---- concrete records

void TRVUndoChangeSubDoc::Undo(TDaruZadeRVData* rvData) { UndoTarget(rvData).Do_ChangeSubDoc(Stream, SubDoc); }

void TRVUndoReformateRange::Undo(TDaruZadeRVData* rvData) {
  UndoTarget(rvData).Do_ReformateRange(ItemNo, LastAffectedItemNo, SuperReformat, SubDocs);
}

void TRVUndoChangeVAlignInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckNonText(data, ItemNo);
  data.Do_ChangeVAlign(ItemNo, VAlign);
}

void TRVUndoResizeInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckNonText(data, ItemNo);
  RememberWidth(&data);
  data.Do_Resize(ItemNo, Width, Height, false);
}

void TRVUndoChangeTextInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  // Also the name of a picture or a control.
  CheckUndoItem(data, ItemNo);
  RememberWidth(&data);
  data.Do_ChangeTextR(ItemNo, s);
}

void TRVUndoReplaceItemInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckUndoItem(data, ItemNo);
  data.Do_ReplaceItem(ItemNo, std::move(Item), true);
}

void TRVUndoStyleNoInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  // Only text items pass here; the associated text style record below reuses WasStyleNo but
  // accepts only non-text items.
  CheckUndoItem(data, ItemNo, true);
  RememberWidth(&data);
  data.Do_StyleNo(ItemNo, WasStyleNo);
}

void TRVUndoAssociatedTextStyleNoInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckNonText(data, ItemNo);
  RememberWidth(&data);
  data.Do_AssociatedTextStyleNo(ItemNo, WasStyleNo);
}

void TRVUndoDeleteItemInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  // ItemNo is an insertion place, so it may equal the item count: in a document of 5 items, 5
  // appends and 6 is refused. That is why CheckUndoItem does not serve here. Item is null once the
  // record has been performed, so a second attempt is refused too.
  if (ItemNo < 0 || ItemNo > data.ItemCount() || !Item) RaiseRVError(TRVError::Undo);
  data.Do_InsertItem(ItemNo, s, std::move(Item), true, FR);
}

bool TRVUndoDeleteItemInfo::RequiresFullReformat2(TCustomRVFormattedData* rvData) {
  return FR || (ItemNo < rvData->ItemCount() && rvData->CalculateMinItemWidthPlusEx(ItemNo) > rvData->DocumentWidth);
}

void TRVUndoModifyItemInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckUndoItem(data, ItemNo);
  // The kinds may differ: deleting a non-text item that fills its line leaves an empty text item in its place.
  // The slot's flags carry over, but whether the text is Unicode stays the returning item's own.
  if (!Item) RaiseRVError(TRVError::Undo);
  // Has to be read before the call below, which moves Item out and leaves the pointer null. The
  // flag is then put on the item fetched again from the document, replacing only that bit.
  const TRVItemOptions unicode = Item->ItemOptions & rvioUnicode;
  data.Do_ModifyItem(ItemNo, s, std::move(Item), true);
  TCustomRVItemInfo* now = data.GetItem(ItemNo);
  now->ItemOptions = TRVItemOptions((now->ItemOptions & ~rvioUnicode) | unicode);
}

// The width the stored item gives its line is measured once it is back: a table parked in the record has
// cells that reach no document and cannot measure themselves.
bool TRVUndoModifyItemInfo::RequiresFullReformat1(TCustomRVFormattedData* rvData) {
  // Only takes the measurement and leaves the answer to RequiresFullReformat2; -1 marks that
  // nothing was measured. Asking again after Undo would find Item gone and overwrite the width
  // with -1, which turns the later answer into false.
  FOldW = Item && ItemNo >= 0 && ItemNo < rvData->ItemCount() ? rvData->CalculateMinItemWidthPlusEx(ItemNo) : -1;
  return false;
}

bool TRVUndoModifyItemInfo::RequiresFullReformat2(TCustomRVFormattedData* rvData) {
  if (FOldW < 0 || ItemNo >= rvData->ItemCount()) return false;
  return WidthChangeRequiresFullReformat(ItemNo, FOldW, rvData);
}

void TRVUndoNewLineInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckUndoItem(data, ItemNo);
  data.Do_NewLine(ItemNo, WasSameAsPrev, WasParaNo, FR);
}

void TRVUndoBRInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckUndoItem(data, ItemNo);
  bool fr = false;
  data.Do_BR(ItemNo, WasBR, fr);
}

void TRVUndoPageBreakInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckUndoItem(data, ItemNo);
  data.Do_PageBreak(ItemNo, WasPageBreak);
}

void TRVUndoClearTextFlowInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckUndoItem(data, ItemNo);
  data.Do_ClearTextFlow(ItemNo, WasClearLeft, WasClearRight);
}

void TRVUndoExtraIntProperty::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckUndoItem(data, ItemNo);
  // An integer property can change the item's minimum width, so the width is kept for the
  // comparison; the string property record below does not even ask for formatting.
  RememberWidth(&data);
  data.Do_ExtraIntProperty(ItemNo, Prop, OldValue);
}

void TRVUndoExtraStrProperty::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckUndoItem(data, ItemNo);
  data.Do_ExtraStrProperty(ItemNo, Prop, OldValue);
}

void TRVUndoDeleteItemsInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  if (StartItemNo < 0 || StartItemNo > data.ItemCount()) RaiseRVError(TRVError::Undo);
  // Every entry is checked before the first insertion, so a list with a missing item is refused
  // whole and not half inserted.
  for (const TRVUndoItem& entry : List)
    if (!entry.Item) RaiseRVError(TRVError::Undo);
  // Computed while List still has its entries. Start 3 with four items gives 6; an empty list
  // gives 2, which is below the start and makes RequiresFullReformat2 skip the measurement.
  FEndItemNo = StartItemNo + int(List.size()) - 1;
  data.Do_InsertItems(StartItemNo, List, true, FR);
  // Do_InsertItems must have taken every item by now: one left in List would be destroyed here
  // directly, without passing through FreeUndoItem. The emptied list also leaves the destructor
  // nothing to hand over.
  List.clear();
}

bool TRVUndoDeleteItemsInfo::RequiresFullReformat2(TCustomRVFormattedData* rvData) {
  return FR || (FEndItemNo >= StartItemNo && FEndItemNo < rvData->ItemCount() &&
                rvData->CalculateMinItemsWidthPlusEx(StartItemNo, FEndItemNo) > rvData->DocumentWidth);
}

void TRVUndoDeleteSubstringInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckUndoItem(data, ItemNo, true);
  // Index counts from 1 and may be one past the end, which appends: a text of 4 characters accepts
  // 1 to 5.
  if (Index < 1 || Index > data.ItemLength(ItemNo) + 1) RaiseRVError(TRVError::Undo);
  RememberWidth(&data);
  data.Do_InsertSubstring(ItemNo, Index, s);
}

void TRVUndoInsertSubstringInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckUndoItem(data, ItemNo, true);
  // Index + Length - 1 is the last character to remove. In a text of 4 characters, Index 3 with
  // Length 2 ends at 4 and passes, while Length 3 would end at 5 and is refused.
  if (Index < 1 || Index + Length - 1 > data.ItemLength(ItemNo)) RaiseRVError(TRVError::Undo);
  RememberWidth(&data);
  data.Do_DeleteSubstring(ItemNo, Index, Length);
}

// Takes back only the last character of the run and shortens the run by one. With Index 5 and
// Length 3 it removes character 7, leaves Length 2 and passes 5 + 2 + 1 = 8 to the redo list, the
// place just after the removed character. The next step removes character 6 and passes 7. At
// Length 0 a further call raises the error.
void TRVUndoTypingInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckUndoItem(data, ItemNo, true);
  const TRVItemOptions options = Unicode ? rvioUnicode : 0;
  TRVRawByteString text = data.GetItemTextR(ItemNo);
  const int pos = Index + Length - 1;
  if (Length < 1 || pos < 1 || pos > ItemTextLength(text, options)) RaiseRVError(TRVError::Undo);
  RememberWidth(&data);
  // The character is copied before it is deleted, since the redo list needs it. All this works on
  // a local text, and the document changes only at SetItemTextR.
  const TRVRawByteString removed = ItemTextCopy(text, pos, 1, options);
  ItemTextDelete(text, pos, 1, options);
  --Length;
  data.SetItemTextR(ItemNo, text);
  // No Do_ primitive runs here, so the inverse has to be recorded by hand, and always into the
  // redo list.
  data.RedoList->AddUntyping(removed, ItemNo, Index + Length + 1);
}

int TRVRedoTypingInfo::CharCount() const { return ItemTextLength(s, Unicode ? rvioUnicode : 0); }

// Puts back the last character of s, which is the earliest typed, at Index minus the number of
// characters still waiting. With Index 8 and s "zyx", x goes to 5, then y to 6 and z to 7; Index
// itself stays the same while s shrinks.
void TRVRedoTypingInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckUndoItem(data, ItemNo, true);
  const TRVItemOptions options = Unicode ? rvioUnicode : 0;
  const int a = CharCount();
  TRVRawByteString text = data.GetItemTextR(ItemNo);
  if (a < 1 || Index - a < 1 || Index - a > ItemTextLength(text, options) + 1) RaiseRVError(TRVError::Undo);
  RememberWidth(&data);
  const TRVRawByteString ch = ItemTextCopy(s, a, 1, options);
  ItemTextInsert(ch, text, Index - a, options);
  ItemTextDelete(s, a, 1, options);
  data.SetItemTextR(ItemNo, text);
  // The count taken at the start is used on purpose: s is already one character shorter, so
  // calling CharCount() again would give a place one too high.
  data.UndoList->AddTyping(ItemNo, Index - a, Unicode);
}

void TRVUndoInsertItemsInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  // The run is ItemNo to ItemNo + Count - 1, both included: ItemNo 2 with Count 3 deletes 2, 3 and
  // 4, so a document of 5 items is just large enough.
  if (Count < 1 || ItemNo < 0 || ItemNo + Count > data.ItemCount()) RaiseRVError(TRVError::Undo);
  data.Do_DeleteItems(ItemNo, ItemNo + Count - 1, FR);
}

// Has to be asked before Undo deletes the items, because afterwards the same numbers name other
// items or none. Items exactly as wide as the document count as well, unlike in the checks made
// after an insertion.
bool TRVUndoInsertItemsInfo::RequiresFullReformat1(TCustomRVFormattedData* rvData) {
  if (ItemNo < 0 || ItemNo + Count > rvData->ItemCount()) return false;
  return rvData->CalculateMinItemsWidthPlusEx(ItemNo, ItemNo + Count - 1) >= rvData->DocumentWidth;
}

void TRVUndoInsertItemInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckUndoItem(data, ItemNo);
  data.Do_DeleteItem(ItemNo, FR);
}

bool TRVUndoInsertItemInfo::RequiresFullReformat1(TCustomRVFormattedData* rvData) {
  return ItemNo < rvData->ItemCount() && rvData->CalculateMinItemWidthPlusEx(ItemNo) >= rvData->DocumentWidth;
}

void TRVUndoTagInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckUndoItem(data, ItemNo);
  data.Do_Tag(ItemNo, WasTag, false);
}

void TRVUndoAddCPInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  // The number -1 names no item and goes to the primitive unchecked; any other number has to be an
  // item of the document. TRVUndoDeleteCPInfo follows the same rule.
  if (ItemNo != -1) CheckUndoItem(data, ItemNo);
  data.Do_DeleteCP(ItemNo);
}

void TRVUndoDeleteCPInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  if (ItemNo != -1) CheckUndoItem(data, ItemNo);
  data.Do_AddCP(ItemNo, std::move(Checkpoint));
}

void TRVUndoParaListInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  // The list holds one entry per item of a consecutive run, so the whole run has to fit in the
  // document.
  if (StartItemNo < 0 || StartItemNo + List.Count() > data.ItemCount()) RaiseRVError(TRVError::Undo);
  data.Do_ParaList(StartItemNo, List, FR);
}

bool TRVUndoParaListInfo::SetItemsRange(int& startItem, int& endItem, TCustomRVData*) {
  startItem = StartItemNo;
  // This is the number after the run: start 7 with three entries reports 7 to 10, while the
  // entries belong to 7, 8 and 9.
  endItem = StartItemNo + List.Count();
  return true;
}

namespace {
// Creates a record of the opposite class for the property primitives. The return type has to be
// the base pointer, so that each instance matches the TRVUndoInfoClass function pointer.
template <class T>
std::unique_ptr<TRVUndoModifyItemProps> MakeProps() {
  return std::make_unique<T>();
}
}  // namespace

TRVUndoModifyItemTerminator::TRVUndoModifyItemTerminator() {
  // With both flags set, the bracket measures the item's width and asks for formatting.
  AffectWidth = AffectSize = true;
  Action = rvuModifyItem;
}

TRVUndoInfoClass TRVUndoModifyItemTerminator::GetOppositeClass() const {
  return &MakeProps<TRVUndoModifyItemTerminator>;
}

void TRVUndoModifyItemTerminator::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckUndoItem(data, ItemNo);
  // The flag is flipped because the inverse series runs the other way round: the bracket that
  // closed this series opens the inverse one.
  data.Do_ItemModifyTerminator(ItemNo, !Opening);
}

TRVUndoInfoClass TRVUndoModifyItemIntProperty::GetOppositeClass() const {
  return &MakeProps<TRVUndoModifyItemIntProperty>;
}

void TRVUndoModifyItemIntProperty::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckUndoItem(data, ItemNo);
  int current = 0;
  // The value read is not used; the call only proves that the item or its part has the property
  // before anything is changed.
  if (!TRVItemPropertyTable::Instance().GetInt(data.GetItem(ItemNo), SubObject, PropertyName, current))
    RaiseRVError(TRVError::Undo);
  // The primitive may return null, and then there is no opposite record to complete. Otherwise
  // SetOppositeUndoInfoProps lets a derived record copy its own fields into it.
  if (TRVUndoModifyItemProps* p = data.Do_ModifyItemIntProperty(ItemNo, SubObject, PropertyName, Value, AffectSize,
                                                                AffectWidth, GetOppositeClass()))
    SetOppositeUndoInfoProps(p);
}

TRVUndoInfoClass TRVUndoModifyItemStrProperty::GetOppositeClass() const {
  return &MakeProps<TRVUndoModifyItemStrProperty>;
}

void TRVUndoModifyItemStrProperty::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckUndoItem(data, ItemNo);
  QString current;
  if (!TRVItemPropertyTable::Instance().GetStr(data.GetItem(ItemNo), SubObject, PropertyName, current))
    RaiseRVError(TRVError::Undo);
  if (TRVUndoModifyItemProps* p =
          data.Do_ModifyItemStrProperty(ItemNo, SubObject, PropertyName, Value, GetOppositeClass()))
    SetOppositeUndoInfoProps(p);
}

TRVUndoInfoClass TRVUndoModifyItemIntProperties::GetOppositeClass() const {
  return &MakeProps<TRVUndoModifyItemIntProperties>;
}

void TRVUndoModifyItemIntProperties::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckUndoItem(data, ItemNo);
  // All names are looked up before any value is set, so one unknown property refuses the whole
  // record and leaves no part of the list applied.
  for (const auto& [name, value] : PropList) {
    int current = 0;
    if (!TRVItemPropertyTable::Instance().GetInt(data.GetItem(ItemNo), SubObject, name, current))
      RaiseRVError(TRVError::Undo);
  }
  if (TRVUndoModifyItemProps* p = data.Do_ModifyItemIntProperties(ItemNo, SubObject, PropList, AffectSize,
                                                                  AffectWidth, GetOppositeClass()))
    SetOppositeUndoInfoProps(p);
}

void TRVCompositeUndo::Undo(TDaruZadeRVData* rvData) {
  // A null or empty nested list makes this step do nothing instead of raising an error.
  if (UndoList && !UndoList->Empty()) UndoList->Undo(rvData);
}

bool TRVCompositeUndo::SetItemsRange(int& startItem, int& endItem, TCustomRVData*) {
  startItem = endItem = ItemNo;
  return true;
}

// Defined here and not in the header, which only forward declares the collection: unique_ptr needs
// the complete type where it destroys it. The same holds for the style lists of
// TRVUndoTextParaStyles.
TRVUndoStyleTemplate::TRVUndoStyleTemplate() = default;
TRVUndoStyleTemplate::~TRVUndoStyleTemplate() = default;

void TRVUndoStyleTemplate::Undo(TDaruZadeRVData* rvData) {
  if (OldStyleTemplates) UndoTarget(rvData).Do_ChangeStyleTemplates(*OldStyleTemplates);
}

TRVUndoTextParaStyles::TRVUndoTextParaStyles() = default;
TRVUndoTextParaStyles::~TRVUndoTextParaStyles() = default;

void TRVUndoTextParaStyles::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  TCustomRVData* subDoc = SubDoc ? SubDoc : &data;
  TRVStyle* style = subDoc->GetRVStyle();
  if (!style || !OldTextStyles || !OldParaStyles) RaiseRVError(TRVError::Undo);
  // The current styles have to be remembered before the next two calls replace them, or the
  // inverse record would hold the restored styles. The checks above come first, so a refused
  // record writes nothing into the list.
  data.Do_RememberStyles(subDoc, data.GetUndoList());
  style->SetTextStyles(*OldTextStyles);
  style->SetParaStyles(*OldParaStyles);
  // Only a separate sub-document is formatted here; for the edited document itself
  // RequiresFullReformat2 answers true instead.
  if (subDoc != &data)
    if (auto* viewerData = dynamic_cast<TDaruZadeRVData*>(subDoc)) viewerData->Format(false);
}

bool TRVUndoTextParaStyles::RequiresFullReformat2(TCustomRVFormattedData* rvData) {
  return !SubDoc || rvData == SubDoc;
}

// The exact opposite of RequiresFullReformat2: the document whose styles change is reformatted in
// full, and another document asked about the same record is only repaginated.
bool TRVUndoTextParaStyles::RequiresRepagination(TCustomRVFormattedData* rvData) {
  return SubDoc && rvData != SubDoc;
}

void TRVUndoChangeAllParasInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  // A null SubDoc stands for the edited document itself. The list to record into is passed
  // explicitly, as in the text style record below.
  data.Do_ChangeAllParas(nullptr, SubDoc ? SubDoc : &data, data.GetUndoList(), &Indices);
}

void TRVUndoChangeAllTextStyleInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  data.Do_ChangeAllTextStyles(nullptr, SubDoc ? SubDoc : &data, data.GetUndoList(), &Indices);
}

}  // namespace tavrino::rv
