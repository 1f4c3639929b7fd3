/*
 * Makes the elementary changes to the document's items, their text, paragraphs, tags and
 * checkpoints, from which larger edits are put together. A typical method checks its arguments,
 * returns early when nothing would change, asks GetUndoList where to record, stores the old state
 * there and then changes the item; a null list means the change goes unrecorded. Items leave
 * through TakeItem and enter through PlaceAnnouncedItem, which keep numbering, ownership and the
 * pointers to active items in step. Layout is mostly left to the caller, who learns through
 * fullReformat whether the whole document needs it.
 */
#include <QBuffer>
#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>

#include "richtext/base/rvfinally.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvcontrolitem.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvrectitem.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/format/rvfreader.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/style/rvstyletemplate.h"

namespace tavrino::rv {

namespace {

// A marker or a sequence item leaves the document's numbering while it waits in an undo record.
void Unregister(TCustomRVData& data, TCustomRVItemInfo* item) {
  // An item can be asked to leave when it is not in the numbering at all, so its index is looked
  // up before it is removed.
  if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(item))
    if (marker->GetIndexInList(data.GetMarkers(false)) >= 0) data.DeleteMarkerFromList(item, false);
  if (auto* seq = dynamic_cast<TRVSeqItemInfo*>(item))
    if (seq->GetIndexInList(data.GetSeqList(false)) >= 0) data.DeleteSeqFromList(item, false);
}

// Whether text of a style is UTF-16; nothing for a number the sheet does not hold.
std::optional<bool> UnicodeStyle(TCustomRVData& data, int styleNo) {
  const TRVStyle* style = data.GetRVStyle();
  if (!style || styleNo < 0 || styleNo >= style->TextStyles().Count()) return std::nullopt;
  return style->TextStyles().GetItem(styleNo)->Unicode;
}

}  // namespace

// Walks forward from itemNo until the next item starts a paragraph or the document ends. With
// paragraph starts at 3 and 7, items 3 to 6 all give 6.
int TRVEditRVData::LastItemOfPara(int itemNo) {
  while (itemNo + 1 < ItemCount() && !IsParaStartSkippingInvisible(itemNo + 1)) ++itemNo;
  return itemNo;
}

// Tells whether a change of minimum width calls for laying out the whole document. With
// DocumentWidth 500, going from 300 to 400 does not; 300 to 600 does, because the document must
// grow; 500 to 400 does too, because the old width may have been the one that set the document's.
bool TRVEditRVData::WidthRule(int oldWidth, int newWidth) {
  return oldWidth != newWidth && (DocumentWidth < newWidth || oldWidth >= DocumentWidth);
}

// Takes an item out of the document alive: the caller becomes its owner and receives its text
// apart. The text and the numbering are dealt with while the item is still in the list, and the
// active, capture and partial selection pointers are cleared so that none is left pointing to an
// item the document no longer holds.
std::unique_ptr<TCustomRVItemInfo> TRVEditRVData::TakeItem(int itemNo, TRVRawByteString& text) {
  TCustomRVItemInfo* item = GetItem(itemNo);
  text = item->ItemText;
  Unregister(*this, item);
  if (FActiveItem == item) FActiveItem = nullptr;
  if (FCaptureMouseItem == item) FCaptureMouseItem = nullptr;
  if (FPartialSelectedItem == item) FPartialSelectedItem = nullptr;
  ItemList().Delete(itemNo);
  return std::unique_ptr<TCustomRVItemInfo>(item);
}

// Removes and destroys items without any undo record. It goes backwards so that the numbers still
// to be visited stay valid, and it is limited to the items present: first 5 and count 4 in a
// document of 7 items removes 6, then 5.
void TRVEditRVData::DropUnrecordedItems(int first, int count) {
  for (int i = std::min(first + count, ItemCount()) - 1; i >= first && i >= 0; --i) {
    TRVRawByteString text;
    std::unique_ptr<TCustomRVItemInfo> item = TakeItem(i, text);
    // The error on its way is the one that counts.
    try {
      ItemAction(rviaDestroying, item.get(), text, this);
    } catch (...) {
    }
  }
}

// Expects that the item has already been told through Inserting and that text is the form it
// agreed to. The item is put in the list before it joins sequences and markers, because those
// calls find it by its number. From the release on, the item list owns it.
void TRVEditRVData::PlaceAnnouncedItem(int itemNo, const TRVRawByteString& text,
                                       std::unique_ptr<TCustomRVItemInfo> item, bool fromUndo) {
  TCustomRVItemInfo* raw = item.release();
  ItemList().InsertObject(itemNo, text, raw);
  raw->Inserted(this, itemNo);
  AddSeqInList(itemNo);
  AddMarkerInList(itemNo);
  if (fromUndo) raw->MovingFromUndoList(itemNo, this);
  raw->UpdatePaletteInfo(GetDoInPaletteMode(), false);
}

void TRVEditRVData::Do_DeleteItem(int itemNo, bool& fullReformat) {
  CheckItemIndex(itemNo);
  // The checkpoint goes first, in a record of its own, so the item enters its undo record without
  // one.
  if (GetItem(itemNo)->Checkpoint) Do_DeleteCP(itemNo);
  // Measured while the item is still there. An item whose minimum width equals DocumentWidth may
  // be what holds the document that wide, so its loss can change the layout of everything.
  fullReformat = !NotFormatted() && CalculateMinItemWidthPlusEx(itemNo) == DocumentWidth;
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoDeleteItemInfo>());
    ui->Action = rvuDeleteItem;
    ui->ItemNo = itemNo;
    // The item tells the owner of its control itself; refused there, it stays and nothing is recorded.
    try {
      GetItem(itemNo)->MovingToUndoList(itemNo, this, ui);
    } catch (...) {
      list->Last()->DeleteLast();
      throw;
    }
    ui->Item = TakeItem(itemNo, ui->s);
  } else {
    FreeItem(itemNo, false);
    ItemList().Delete(itemNo);
  }
}

// The range includes both ends; an end before the start is an empty range and does nothing.
// Checkpoints are all removed before the first item is taken, each with its own record.
void TRVEditRVData::Do_DeleteItems(int startItemNo, int endItemNo, bool& fullReformat) {
  fullReformat = false;
  if (endItemNo < startItemNo) return;
  CheckItemIndex(startItemNo);
  CheckItemIndex(endItemNo);
  for (int i = endItemNo; i >= startItemNo; --i)
    if (GetItem(i)->Checkpoint) Do_DeleteCP(i);
  fullReformat = !NotFormatted() && CalculateMinItemsWidthPlusEx(startItemNo, endItemNo) == DocumentWidth;
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoDeleteItemsInfo>());
    ui->Action = rvuDeleteItems;
    // The record holds the items taken so far, from the end: an item that refuses to go ends the deletion there.
    ui->StartItemNo = endItemNo + 1;
    // Backwards, so the items still waiting keep their numbers. For items 3 to 5 the record's list
    // becomes 5, 4, 3 while StartItemNo goes 6, 5, 4, 3. That reversed order is what the
    // Do_InsertItems taking an item list expects.
    for (int i = endItemNo; i >= startItemNo; --i) {
      GetItem(i)->MovingToUndoList(i, this, ui);
      TRVUndoItem entry;
      entry.Item = TakeItem(i, entry.Text);
      ui->List.push_back(std::move(entry));
      ui->StartItemNo = i;
    }
  } else {
    for (int i = endItemNo; i >= startItemNo; --i) {
      FreeItem(i, false);
      ItemList().Delete(i);
    }
  }
}

// Inserts one item and takes ownership of it. itemNo may equal ItemCount, which appends. The text
// is copied first because the item may alter it while it is being told of the insertion.
void TRVEditRVData::Do_InsertItem(int itemNo, const TRVRawByteString& s, std::unique_ptr<TCustomRVItemInfo> item,
                                  bool fromUndo, bool& fullReformat) {
  fullReformat = false;
  if (itemNo < 0 || itemNo > ItemCount()) RaiseRVError(TRVError::ItemIndexOutOfBounds);
  int lastAffected = -1;
  if (item->CanBeBorderStart() && itemNo < ItemCount() && !IsParaStart(itemNo)) lastAffected = LastItemOfPara(itemNo);
  // The item's own checkpoint is set aside and comes back through Do_AddCP, which links and counts it.
  std::unique_ptr<TRVCPInfo> cp(std::exchange(item->Checkpoint, nullptr));
  // The item hears of its insertion before anything is recorded: a refusal (an exception) changes nothing.
  TRVRawByteString text = s;
  item->Inserting(this, text, true);
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoInsertItemInfo>());
    ui->Action = rvuInsertItem;
    ui->ItemNo = itemNo;
    ui->LastAffectedItemNo = lastAffected;
  }
  // Read now, since the next call moves the item away.
  const int paraNo = item->ParaNo;
  PlaceAnnouncedItem(itemNo, text, std::move(item), fromUndo);
  // An item that starts a paragraph in the middle of another splits it, and the rest takes the new
  // paragraph's number. With a paragraph of items 3 to 6 and an insertion at 5, lastAffected is 6;
  // the old items 5 and 6 are now 6 and 7, hence the added ones.
  if (lastAffected >= 0) Do_Para(itemNo + 1, lastAffected + 1, paraNo, fullReformat);
  if (cp) Do_AddCP(itemNo, std::move(cp));
}

// First half of inserting several items: writes the record before the items go in and hands it
// back, so that the second half can complete it. Null when there is nothing to insert or nowhere
// to record; the list owns the record.
TRVUndoInsertItemsInfo* TRVEditRVData::Do_InsertItems(int itemNo, int count) {
  TRVUndoList* list = GetUndoList();
  if (count == 0 || !list) return nullptr;
  auto* ui = list->Add(std::make_unique<TRVUndoInsertItemsInfo>());
  ui->Action = rvuInsertItems;
  ui->ItemNo = itemNo;
  ui->Count = count;
  return ui;
}

// Second half, called once the items are in place. If the items after them continue the last one's
// paragraph, they take its number: three items inserted at 4 end at 6, and if 7 and 8 follow on,
// Do_Para runs over 6 to 8. ui may be null, and then only the document is changed.
void TRVEditRVData::Do_InsertItems(int itemNo, int count, TRVUndoInsertItemsInfo* ui, bool& fullReformat) {
  fullReformat = false;
  if (count == 0) return;
  const int last = itemNo + count - 1;
  int end = -1;
  if (last + 1 < ItemCount() && !IsParaStartSkippingInvisible(last + 1)) end = LastItemOfPara(last);
  if (ui) ui->LastAffectedItemNo = end;
  if (end != -1) Do_Para(last, end, GetItem(last)->ParaNo, fullReformat);
  for (int i = itemNo; i <= last; ++i)
    if (TRVCPInfo* cp = GetItem(i)->Checkpoint; cp && cp->ItemInfo != GetItem(i)) {
      // A checkpoint that came with the item is not in the document's chain yet.
      GetItem(i)->Checkpoint = nullptr;
      // The item's pointer was cleared just before because Do_AddCP raises an error on an item
      // that already has a checkpoint.
      Do_AddCP(i, std::unique_ptr<TRVCPInfo>(cp));
    }
}

// Each entry is inserted at the same itemNo and pushes the earlier ones down, so the list has to
// be in reverse document order: entries 5, 4, 3 end up as 3, 4, 5. The items are moved out of the
// list, which is left empty.
void TRVEditRVData::Do_InsertItems(int itemNo, TRVUndoItemList& sl, bool fromUndo, bool& fullReformat) {
  fullReformat = false;
  if (sl.empty()) return;
  if (itemNo < 0 || itemNo > ItemCount()) RaiseRVError(TRVError::ItemIndexOutOfBounds);
  const int count = int(sl.size());
  TRVUndoInsertItemsInfo* ui = Do_InsertItems(itemNo, count);
  // The record counts the items in place: one that refuses to come in ends the insertion there.
  if (ui) ui->Count = 0;
  for (TRVUndoItem& entry : sl) {
    TRVRawByteString text = entry.Text;
    entry.Item->Inserting(this, text, true);
    // Counted only after the item has accepted, so the record never speaks of an item that
    // refused.
    if (ui) ++ui->Count;
    PlaceAnnouncedItem(itemNo, text, std::move(entry.Item), fromUndo);
  }
  sl.clear();
  Do_InsertItems(itemNo, count, ui, fullReformat);
}

// Puts a new item with text s in the place of an old one. The new item takes over the old one's
// paragraph, options, jump number and draw item, so its neighbours and the item numbers are not
// affected.
void TRVEditRVData::Do_ModifyItem(int itemNo, const TRVRawByteString& s, std::unique_ptr<TCustomRVItemInfo> item,
                                  bool fromUndo) {
  CheckItemIndex(itemNo);
  TCustomRVItemInfo* old = GetItem(itemNo);
  TRVUndoModifyItemInfo* ui = nullptr;
  if (TRVUndoList* list = GetUndoList()) {
    ui = list->Add(std::make_unique<TRVUndoModifyItemInfo>());
    ui->Action = rvuModifyItem;
    ui->ItemNo = itemNo;
    ui->s = old->ItemText;
  }
  // The checkpoint itself moves and is not copied: its back pointer is turned to the new item and
  // the old item lets go of it, so it has one holder at a time and keeps its place in the chain.
  if (old->Checkpoint) {
    item->Checkpoint = old->Checkpoint;
    item->Checkpoint->ItemInfo = item.get();
    old->Checkpoint = nullptr;
  }
  item->ParaNo = old->ParaNo;
  item->ItemOptions = old->ItemOptions;
  item->JumpID = old->JumpID;
  item->DrawItemNo = old->DrawItemNo;
  item->TransferProperties(*old, this);
  Unregister(*this, old);
  if (FActiveItem == old) FActiveItem = item.get();
  if (FPartialSelectedItem == old) FPartialSelectedItem = item.get();
  if (FCaptureMouseItem == old) FCaptureMouseItem = nullptr;
  // Parked in the record or freed, a table takes its cells' markers, numbers and controls out of the document
  // with it; its cells find the document only while it is still in its place.
  if (ui) {
    old->MovingToUndoList(itemNo, this, ui);
    ui->Item.reset(old);
  } else {
    DestroyItemObject(old, false);
  }
  TCustomRVItemInfo* raw = item.release();
  // Up to here the list still points to the old item, which may already have been freed, so
  // nothing between the release and this line should look up itemNo.
  ItemList().SetItemObject(itemNo, raw);
  ItemList().SetItemText(itemNo, s);
  AddSeqInList(itemNo);
  AddMarkerInList(itemNo);
  if (fromUndo) raw->MovingFromUndoList(itemNo, this);
}

// Differs from Do_ModifyItem in what the new item brings: only its kind and its StyleNo are its
// own. The rest is assigned from the old item, and the old text stays.
void TRVEditRVData::Do_ReplaceItem(int itemNo, std::unique_ptr<TCustomRVItemInfo> item, bool fromUndo) {
  CheckItemIndex(itemNo);
  TCustomRVItemInfo* old = GetItem(itemNo);
  TRVUndoReplaceItemInfo* ui = nullptr;
  if (TRVUndoList* list = GetUndoList()) {
    ui = list->Add(std::make_unique<TRVUndoReplaceItemInfo>());
    ui->Action = rvuModifyItem;
    ui->ItemNo = itemNo;
  }
  // Kept aside over Assign, so that the new item's own style number holds whatever Assign copies.
  const int styleNo = item->StyleNo;
  item->Assign(*old);
  item->StyleNo = styleNo;
  item->DrawItemNo = old->DrawItemNo;
  item->Tag = old->Tag;
  item->ItemOptions = old->ItemOptions;
  item->JumpID = old->JumpID;
  item->Checkpoint = old->Checkpoint;
  if (item->Checkpoint) item->Checkpoint->ItemInfo = item.get();
  old->Checkpoint = nullptr;
  // The tag has moved to the new item; clearing it here means the old item does not hold the same
  // tag from inside the undo record.
  old->Tag = int32_t{0};
  if (FCaptureMouseItem == old) ReleaseMouseCapture(old);
  if (FActiveItem == old) FActiveItem = item.get();
  if (FPartialSelectedItem == old) FPartialSelectedItem = item.get();
  Unregister(*this, old);
  // Copied before the old item can be freed below.
  TRVRawByteString text = old->ItemText;
  // As in Do_ModifyItem: told or freed while still in its place.
  if (ui) {
    old->MovingToUndoList(itemNo, this, ui);
    ui->Item.reset(old);
  } else {
    DestroyItemObject(old, false);
  }
  item->Inserting(this, text, true);
  TCustomRVItemInfo* raw = item.release();
  ItemList().SetItemObject(itemNo, raw);
  ItemList().SetItemText(itemNo, text);
  raw->Inserted(this, itemNo);
  AddSeqInList(itemNo);
  AddMarkerInList(itemNo);
  if (fromUndo) raw->MovingFromUndoList(itemNo, this);
}

// index counts from 1, and one past the end appends: text of length 5 accepts 1 to 6. An empty
// string returns before any check; an item that is not text, or an index out of range, raises an
// error with the document unchanged.
void TRVEditRVData::Do_InsertSubstring(int itemNo, int index, const TRVRawByteString& s) {
  if (s.isEmpty()) return;
  if (itemNo < 0 || itemNo >= ItemCount() || GetItem(itemNo)->StyleNo < 0) RaiseRVError(TRVError::Undo);
  TCustomRVItemInfo* item = GetItem(itemNo);
  TRVRawByteString text = item->ItemText;
  if (index < 1 || index > ItemTextLength(text, item->ItemOptions) + 1) RaiseRVError(TRVError::Undo);
  // The item hears of the new text before anything is recorded: a refusal (an exception) changes nothing.
  ItemTextInsert(s, text, index, item->ItemOptions);
  ItemAction(rviaTextModifying, item, text, this);
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoInsertSubstringInfo>());
    ui->Action = rvuInsertSubstring;
    ui->ItemNo = itemNo;
    ui->Index = index;
    ui->Length = ItemTextLength(s, item->ItemOptions);
  }
  SetItemTextR(itemNo, text);
}

// A length of -1 means up to the end: in text of length 8, index 6 gives 8 - 6 + 1 = 3 characters.
// Index 9 then gives 0 and nothing happens, while a larger index gives a negative length and
// raises an error.
void TRVEditRVData::Do_DeleteSubstring(int itemNo, int index, int aLength) {
  if (aLength == 0) return;
  CheckItemIndex(itemNo);
  TCustomRVItemInfo* item = GetItem(itemNo);
  TRVRawByteString text = item->ItemText;
  const int length = ItemTextLength(text, item->ItemOptions);
  if (aLength == -1) aLength = length - index + 1;
  if (index < 1 || aLength < 0 || index + aLength - 1 > length) RaiseRVError(TRVError::Undo);
  if (aLength == 0) return;
  // The deleted piece is copied before the text is cut, since it is all that the record keeps of
  // it.
  const TRVRawByteString deleted = ItemTextCopy(text, index, aLength, item->ItemOptions);
  ItemTextDelete(text, index, aLength, item->ItemOptions);
  ItemAction(rviaTextModifying, item, text, this);
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoDeleteSubstringInfo>());
    ui->Action = rvuDeleteSubstring;
    ui->ItemNo = itemNo;
    ui->Index = index;
    ui->s = deleted;
  }
  SetItemTextR(itemNo, text);
}

// Replaces the whole text in the item's current form, without touching its style or options. Equal
// text returns at once, so no empty step enters the history.
void TRVEditRVData::Do_ChangeTextR(int itemNo, const TRVRawByteString& s) {
  CheckItemIndex(itemNo);
  TCustomRVItemInfo* item = GetItem(itemNo);
  if (item->ItemText == s) return;
  TRVRawByteString text = s;
  ItemAction(rviaTextModifying, item, text, this);
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoChangeTextInfo>());
    ui->Action = rvuChangeText;
    ui->ItemNo = itemNo;
    ui->s = item->ItemText;
  }
  SetItemTextR(itemNo, text);
}

// Works on text items. One with a negative StyleNo is passed over, as its text style is the
// associated one, which Do_AssociatedTextStyleNo changes.
void TRVEditRVData::Do_StyleNo(int itemNo, int styleNo) {
  CheckItemIndex(itemNo);
  TCustomRVItemInfo* item = GetItem(itemNo);
  if (item->StyleNo < 0 || item->StyleNo == styleNo) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoStyleNoInfo>());
    ui->Action = rvuStyleNo;
    ui->ItemNo = itemNo;
    ui->WasStyleNo = item->StyleNo;
  }
  // Taken before the assignment, as the actual style is worked out from the item.
  const std::optional<bool> wasUnicode = UnicodeStyle(*this, GetActualStyle(item));
  item->StyleNo = styleNo;
  // Only the flag follows the style: a caller that changes the text's form records that change itself. A
  // style outside the sheet tells nothing of the text's form, so the flag stays (and its undo finds it so).
  const std::optional<bool> unicode = UnicodeStyle(*this, GetActualStyle(item));
  if (wasUnicode && unicode && *unicode != *wasUnicode) {
    if (*unicode)
      item->ItemOptions |= rvioUnicode;
    else
      item->ItemOptions &= ~TRVItemOptions(rvioUnicode);
  }
}

void TRVEditRVData::Do_AssociatedTextStyleNo(int itemNo, int textStyleNo) {
  CheckItemIndex(itemNo);
  TCustomRVItemInfo* item = GetItem(itemNo);
  if (item->GetAssociatedTextStyleNo() == textStyleNo) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoAssociatedTextStyleNoInfo>());
    ui->Action = rvuStyleNo;
    ui->ItemNo = itemNo;
    ui->WasStyleNo = item->GetAssociatedTextStyleNo();
  }
  item->SetAssociatedTextStyleNo(textStyleNo);
}

// Records the old style before the inherited method changes it. The record's kind depends on the
// item: the associated text style for a negative StyleNo, the item's own style otherwise. An item
// that GetItemNo does not find is changed without a record.
void TRVEditRVData::ModifyStyleNoByTemplate(TCustomRVItemInfo* item, int newStyleNo) {
  UndoDest = udUndo;
  const int itemNo = GetItemNo(item);
  if (TRVUndoList* list = GetUndoList(); list && itemNo >= 0) {
    std::unique_ptr<TRVUndoStyleNoInfo> ui;
    if (item->StyleNo < 0) {
      ui = std::make_unique<TRVUndoAssociatedTextStyleNoInfo>();
      ui->WasStyleNo = item->GetAssociatedTextStyleNo();
    } else {
      ui = std::make_unique<TRVUndoStyleNoInfo>();
      ui->WasStyleNo = item->StyleNo;
    }
    ui->Action = rvuStyleNo;
    ui->ItemNo = itemNo;
    list->AddInfoIfPossible(std::move(ui));
  }
  TDaruZadeRVData::ModifyStyleNoByTemplate(item, newStyleNo);
}

// Gives a range of items one paragraph style and tells whether any item changed. Items whose style
// has rvpaoStyleProtect keep it, except one that continues a paragraph which has, or has just
// received, the new style, so that a paragraph does not end up with two numbers.
bool TRVEditRVData::Do_Para(int firstItemNo, int endItemNo, int paraNo, bool& fullReformat) {
  fullReformat = false;
  if (endItemNo < firstItemNo) return false;
  CheckItemIndex(firstItemNo);
  CheckItemIndex(endItemNo);
  const TRVStyle* style = GetRVStyle();
  auto isProtected = [&](int p) {
    return style && p >= 0 && p < style->ParaStyles().Count() &&
           style->ParaStyles().Items(p)->Options.Has(rvpaoStyleProtect);
  };
  std::vector<int> newParas;
  bool changed = false;
  for (int i = firstItemNo; i <= endItemNo; ++i) {
    const TCustomRVItemInfo* item = GetItem(i);
    int p = item->ParaNo;
    if (p != paraNo) {
      // Inside the range the previous number comes from newParas, because the items themselves are
      // not changed yet. Say paraNo is 5, item 3 has a free style and item 4 a protected one. Item
      // 3 becomes 5; if item 4 continues it, item 4 becomes 5 too, and if it starts a paragraph it
      // stays.
      const int prevPara = i == firstItemNo ? (i > 0 ? GetItem(i - 1)->ParaNo : -1) : newParas.back();
      if (!isProtected(p) || (i > 0 && (item->ItemOptions & (rvioSameAsPrev | rvioBR)) && prevPara == paraNo)) {
        p = paraNo;
        changed = true;
      }
    }
    newParas.push_back(p);
  }
  if (!changed) return false;
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoParaListInfo>());
    ui->Action = rvuPara;
    ui->StartItemNo = firstItemNo;
    for (int i = firstItemNo; i <= endItemNo; ++i) ui->List.Add(GetItem(i)->ParaNo);
  }
  // The old width has to be measured before the numbers change. An unformatted document has no
  // widths to compare, so fullReformat stays false there.
  const int oldWidth = NotFormatted() ? 0 : CalculateParaSectionsMinWidthDef(firstItemNo, endItemNo);
  for (int i = firstItemNo; i <= endItemNo; ++i) GetItem(i)->ParaNo = newParas[size_t(i - firstItemNo)];
  if (!NotFormatted()) {
    const int newWidth = CalculateParaSectionsMinWidthDef(firstItemNo, endItemNo);
    fullReformat = DocumentWidth < newWidth || oldWidth >= DocumentWidth;
  }
  return true;
}

// Entry k of the list belongs to item firstItemNo + k. The numbers are applied as given, without
// the test for protected styles that Do_Para makes.
bool TRVEditRVData::Do_ParaList(int firstItemNo, const TRVIntegerList& paraList, bool& fullReformat) {
  fullReformat = false;
  if (paraList.Count() == 0) return false;
  const int last = firstItemNo + paraList.Count() - 1;
  CheckItemIndex(firstItemNo);
  CheckItemIndex(last);
  bool changed = false;
  for (int i = firstItemNo; i <= last; ++i) changed = changed || GetItem(i)->ParaNo != paraList[i - firstItemNo];
  if (!changed) return false;
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoParaListInfo>());
    ui->Action = rvuPara;
    ui->StartItemNo = firstItemNo;
    for (int i = firstItemNo; i <= last; ++i) ui->List.Add(GetItem(i)->ParaNo);
  }
  const int oldWidth = NotFormatted() ? 0 : CalculateParaSectionsMinWidthDef(firstItemNo, last);
  for (int i = firstItemNo; i <= last; ++i) GetItem(i)->ParaNo = paraList[i - firstItemNo];
  if (!NotFormatted()) fullReformat = WidthRule(oldWidth, CalculateParaSectionsMinWidthDef(firstItemNo, last));
  return true;
}

// Joins the item to the line before it or makes it start a paragraph. Asking for a new paragraph
// where the item already starts one does nothing, and an item of full width is never joined or
// split here.
void TRVEditRVData::Do_NewLine(int itemNo, bool sameAsPrev, int paraNo, bool& fullReformat) {
  fullReformat = false;
  CheckItemIndex(itemNo);
  TCustomRVItemInfo* item = GetItem(itemNo);
  if (item->GetBoolValue(rvbpFullWidth) || (!sameAsPrev && !item->SameAsPrev())) return;
  // Line and page breaks belong to the start of a line, which the item is about to lose. They are
  // removed through their own methods, so each gets its own record.
  if (sameAsPrev) {
    bool fr = false;
    Do_BR(itemNo, false, fr);
    fullReformat = fullReformat || fr;
    Do_PageBreak(itemNo, false);
  }
  int lastAffected = -1;
  if (itemNo + 1 < ItemCount() && !IsParaStart(itemNo + 1)) lastAffected = LastItemOfPara(itemNo + 1);
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoNewLineInfo>());
    ui->Action = rvuNewLine;
    ui->ItemNo = itemNo;
    ui->WasSameAsPrev = item->SameAsPrev();
    ui->WasParaNo = item->ParaNo;
    ui->LastAffectedItemNo = lastAffected;
  }
  // Changed only after recording: the record keeps -1 for no following items, while Do_Para below
  // needs a range that holds at least the item itself.
  if (lastAffected == -1) lastAffected = itemNo;
  bool fr = false;
  // A joined item and the rest of its paragraph take the number of the item before. A split one
  // takes paraNo, where -1 means to keep the present number.
  if (sameAsPrev && itemNo > 0)
    Do_Para(itemNo, lastAffected, GetItem(itemNo - 1)->ParaNo, fr);
  else if (!sameAsPrev && paraNo != -1)
    Do_Para(itemNo, lastAffected, paraNo, fr);
  fullReformat = fullReformat || fr;
  // Continuing the line of a list marker adds the marker's width to the item's; leaving it takes it away.
  const int oldWidth = NotFormatted() ? 0 : CalculateMinItemWidthPlusEx(itemNo);
  item->SetSameAsPrev(sameAsPrev);
  if (!NotFormatted()) fullReformat = WidthRule(oldWidth, CalculateMinItemWidthPlusEx(itemNo)) || fullReformat;
}

// Sets or clears the line break before an item. An item that continues the line cannot be given
// one: SameAsPrev makes the test below equal to a br of true, and the call returns. Do_NewLine has
// to separate it first.
void TRVEditRVData::Do_BR(int itemNo, bool br, bool& fullReformat) {
  fullReformat = false;
  CheckItemIndex(itemNo);
  TCustomRVItemInfo* item = GetItem(itemNo);
  if (br == (item->SameAsPrev() || item->BR())) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoBRInfo>());
    ui->Action = rvuBR;
    ui->ItemNo = itemNo;
    ui->WasBR = item->BR();
  }
  const int oldWidth = NotFormatted() ? 0 : CalculateMinItemWidthPlusEx(itemNo);
  item->SetBR(br);
  if (!NotFormatted()) fullReformat = WidthRule(oldWidth, CalculateMinItemWidthPlusEx(itemNo));
}

void TRVEditRVData::Do_PageBreak(int itemNo, bool pageBreak) {
  CheckItemIndex(itemNo);
  // The flag sits on the paragraph's first item, which is the list marker if there is one: for
  // item 7 with a marker at 6, the break is set on 6.
  if (itemNo > 0 && GetItemStyle(itemNo - 1) == rvsListMarker) --itemNo;
  TCustomRVItemInfo* item = GetItem(itemNo);
  if (pageBreak == (item->SameAsPrev() || item->PageBreakBefore())) return;
  // A page break starts a paragraph, so it ends a line break: recorded, or the undo of this step would find
  // the line break already gone and leave nothing for redo to give back.
  if (pageBreak && item->BR()) {
    bool fr = false;
    Do_BR(itemNo, false, fr);
  }
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoPageBreakInfo>());
    ui->Action = rvuPageBreak;
    ui->ItemNo = itemNo;
    ui->WasPageBreak = item->PageBreakBefore();
  }
  item->SetPageBreakBefore(pageBreak);
}

void TRVEditRVData::Do_ClearTextFlow(int itemNo, bool left, bool right) {
  CheckItemIndex(itemNo);
  if (itemNo > 0 && GetItemStyle(itemNo - 1) == rvsListMarker) --itemNo;
  TCustomRVItemInfo* item = GetItem(itemNo);
  // Only the start of a paragraph or line carries these flags, so an item that continues a line is
  // left alone, even if the values differ.
  if (item->SameAsPrev() || (item->ClearLeft() == left && item->ClearRight() == right)) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoClearTextFlowInfo>());
    ui->ItemNo = itemNo;
    ui->WasClearLeft = item->ClearLeft();
    ui->WasClearRight = item->ClearRight();
  }
  item->SetClearLeft(left);
  item->SetClearRight(right);
}

// With assignAsIs the given tag is stored directly; otherwise the item receives a copy of its own.
// Tags that compare equal leave no record, and then the given tag is not taken over either.
void TRVEditRVData::Do_Tag(int itemNo, const TRVTag& tag, bool assignAsIs) {
  CheckItemIndex(itemNo);
  TCustomRVItemInfo* item = GetItem(itemNo);
  if (SameItemTags(item->Tag, tag, TagsArePChars())) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoTagInfo>());
    ui->Action = rvuTag;
    ui->ItemNo = itemNo;
    // The record keeps its own copy, beside the TagsArePChars setting it was made under, so
    // replacing the item's tag does not touch it.
    ui->WasTag = CopyItemTag(item->Tag, TagsArePChars());
    ui->TagsArePChars = TagsArePChars();
  }
  item->Tag = assignAsIs ? tag : CopyItemTag(tag, TagsArePChars());
}

void TRVEditRVData::Do_ChangeVAlign(int itemNo, TRVVAlign vAlign) {
  CheckItemIndex(itemNo);
  auto* item = dynamic_cast<TRVRectItemInfo*>(GetItem(itemNo));
  if (!item) RaiseRVError(TRVError::CantGetSetItemInfo);
  if (item->VAlign == vAlign) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoChangeVAlignInfo>());
    ui->Action = rvuChangeVAlign;
    ui->ItemNo = itemNo;
    ui->VAlign = item->VAlign;
  }
  item->VAlign = vAlign;
}

// Works on control items only and raises an error for others. The sizes for the record are read
// from the control before it is resized; an item without a control, or one already of that size,
// is left as it is.
void TRVEditRVData::Do_Resize(int itemNo, int width, int height, bool reformat) {
  CheckItemIndex(itemNo);
  auto* item = dynamic_cast<TRVControlItemInfo*>(GetItem(itemNo));
  if (!item) RaiseRVError(TRVError::CantGetSetItemInfo);
  QWidget* control = item->Control();
  if (!control || (control->width() == width && control->height() == height)) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoResizeInfo>());
    ui->Action = rvuModifyItem;
    ui->ItemNo = itemNo;
    ui->Width = control->width();
    ui->Height = control->height();
  }
  // Through ResizeControl: a control grown past the document, or the one that set its width, lays out the
  // whole document.
  ResizeControl(itemNo, width, height, reformat);
}

void TRVEditRVData::Do_ExtraIntProperty(int itemNo, TRVExtraItemProperty prop, int value) {
  CheckItemIndex(itemNo);
  TCustomRVItemInfo* item = GetItem(itemNo);
  int old = 0;
  // A property the item does not know is passed over in silence, unlike the named properties
  // further down, which raise an error.
  if (!item->GetExtraIntProperty(prop, old) || old == value) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoExtraIntProperty>());
    ui->Action = rvuModifyItem;
    ui->ItemNo = itemNo;
    ui->OldValue = old;
    ui->Prop = prop;
  }
  item->SetExtraIntProperty(prop, value);
  if (prop == rvepImageWidth || prop == rvepImageHeight || prop == rvepAnimationInterval) item->UpdateAnimator(this);
}

void TRVEditRVData::Do_ExtraStrProperty(int itemNo, TRVExtraItemStrProperty prop, const QString& value) {
  CheckItemIndex(itemNo);
  TCustomRVItemInfo* item = GetItem(itemNo);
  QString old;
  if (!item->GetExtraStrProperty(prop, old) || old == value) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoExtraStrProperty>());
    ui->Action = rvuModifyItem;
    ui->ItemNo = itemNo;
    ui->OldValue = old;
    ui->Prop = prop;
  }
  item->SetExtraStrProperty(prop, value);
}

namespace {

template <class T>
T* MakePropsRecord(TRVUndoList* list, TRVUndoInfoClass undoInfoClass, int itemNo, TRVSubObject* subObject,
                   bool affectSize, bool affectWidth) {
  if (!list) return nullptr;
  // The caller's factory chooses the record, so a class derived from T can be recorded in its
  // place. A record of another kind raises an error before it is added, and the history stays as
  // it was. After AddInfo the list is the owner and the returned pointer serves only to fill it
  // in.
  std::unique_ptr<TRVUndoModifyItemProps> made = undoInfoClass();
  auto* typed = dynamic_cast<T*>(made.get());
  if (!typed) RaiseRVError(TRVError::Undo);
  typed->Action = rvuModifyItem;
  typed->ItemNo = itemNo;
  typed->SubObject = subObject;
  typed->AffectSize = affectSize;
  typed->AffectWidth = affectWidth;
  list->AddInfo(std::move(made));
  return typed;
}

}  // namespace

namespace {

// One named property of an item or of its part, of the value type of the record's Value.
template <class TRecord, class TValue>
TRVUndoModifyItemProps* ModifyNamedProperty(TRVEditRVData& data, int itemNo, TRVSubObject* subObject,
                                            const QString& propertyName, const TValue& value, bool affectSize,
                                            bool affectWidth, TRVUndoInfoClass undoInfoClass) {
  data.CheckItemIndex(itemNo);
  TCustomRVItemInfo* item = data.GetItem(itemNo);
  const TRVItemPropertyTable& table = TRVItemPropertyTable::Instance();
  TValue old{};
  bool known = false;
  if constexpr (std::is_same_v<TValue, int>)
    known = table.GetInt(item, subObject, propertyName, old);
  else
    known = table.GetStr(item, subObject, propertyName, old);
  // An unknown name is refused before anything is recorded or set.
  if (!known) RaiseRVError(TRVError::CantGetSetItemInfo);
  // Null is returned here and also when there is no list to record to, so a null result does not
  // tell whether the property was changed.
  if (old == value) return nullptr;
  auto* ui = MakePropsRecord<TRecord>(data.GetUndoList(), undoInfoClass, itemNo, subObject, affectSize, affectWidth);
  if (ui) {
    ui->PropertyName = propertyName;
    ui->Value = old;
  }
  item->BeforeUndoChangeProperty();
  // Pairs with BeforeUndoChangeProperty above: the item hears the end of the change even if the
  // setter throws.
  const auto after = RVFinally([item] { item->AfterUndoChangeProperty(); });
  if constexpr (std::is_same_v<TValue, int>)
    table.SetInt(item, subObject, propertyName, value);
  else
    table.SetStr(item, subObject, propertyName, value);
  return ui;
}

}  // namespace

TRVUndoModifyItemProps* TRVEditRVData::Do_ModifyItemIntProperty(int itemNo, TRVSubObject* subObject,
                                                                const QString& propertyName, int value,
                                                                bool affectSize, bool affectWidth,
                                                                TRVUndoInfoClass undoInfoClass) {
  return ModifyNamedProperty<TRVUndoModifyItemIntProperty>(*this, itemNo, subObject, propertyName, value, affectSize,
                                                           affectWidth, undoInfoClass);
}

TRVUndoModifyItemProps* TRVEditRVData::Do_ModifyItemStrProperty(int itemNo, TRVSubObject* subObject,
                                                                const QString& propertyName, const QString& value,
                                                                TRVUndoInfoClass undoInfoClass) {
  return ModifyNamedProperty<TRVUndoModifyItemStrProperty>(*this, itemNo, subObject, propertyName, value, false,
                                                           false, undoInfoClass);
}

// Changes several integer properties in one record. The first pass reads all the old values, so an
// unknown name raises an error before any property is set; the second pass writes the new ones.
TRVUndoModifyItemProps* TRVEditRVData::Do_ModifyItemIntProperties(int itemNo, TRVSubObject* subObject,
                                                                  const TRVIntPropertyList& propList,
                                                                  bool affectSize, bool affectWidth,
                                                                  TRVUndoInfoClass undoInfoClass) {
  CheckItemIndex(itemNo);
  TCustomRVItemInfo* item = GetItem(itemNo);
  const TRVItemPropertyTable& table = TRVItemPropertyTable::Instance();
  TRVIntPropertyList changes;
  for (int i = int(propList.size()) - 1; i >= 0; --i) {
    int old = 0;
    if (!table.GetInt(item, subObject, propList[size_t(i)].first, old)) RaiseRVError(TRVError::CantGetSetItemInfo);
    // Only differences are kept. For a new width of 10 and height of 20 over an old 10 and 15, the
    // record holds just the height with 15. If nothing differs, there is no record and the item is
    // not touched.
    if (old != propList[size_t(i)].second) changes.emplace_back(propList[size_t(i)].first, old);
  }
  if (changes.empty()) return nullptr;
  auto* ui = MakePropsRecord<TRVUndoModifyItemIntProperties>(GetUndoList(), undoInfoClass, itemNo, subObject,
                                                             affectSize, affectWidth);
  if (ui) ui->PropList = changes;
  item->BeforeUndoChangeProperty();
  const auto after = RVFinally([item] { item->AfterUndoChangeProperty(); });
  for (int i = int(propList.size()) - 1; i >= 0; --i)
    table.SetInt(item, subObject, propList[size_t(i)].first, propList[size_t(i)].second);
  return ui;
}

// Gives a checkpoint to an item, or to the document itself when itemNo is -1; that one waits in
// NotAddedCP. Each place holds one checkpoint, and a second raises an error. The place is checked
// before the checkpoint, so a null checkpoint for an occupied place raises an error too.
void TRVEditRVData::Do_AddCP(int itemNo, std::unique_ptr<TRVCPInfo> checkpoint) {
  if (itemNo == -1) {
    if (NotAddedCP) RaiseRVError(TRVError::Checkpoint);
  } else {
    CheckItemIndex(itemNo);
    if (GetItem(itemNo)->Checkpoint) RaiseRVError(TRVError::Checkpoint);
  }
  if (!checkpoint) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoAddCPInfo>());
    ui->Action = rvuCheckpoint;
    ui->ItemNo = itemNo;
  }
  TRVCPInfo* cp = checkpoint.release();
  // The links may come from an earlier place in a chain. They are cleared before UpdateCPPos puts
  // the checkpoint where itemNo belongs.
  cp->Next = cp->Prev = nullptr;
  ++CPCount;
  if (itemNo == -1) {
    cp->ItemInfo = nullptr;
    NotAddedCP = cp;
    return;
  }
  TCustomRVItemInfo* item = GetItem(itemNo);
  item->Checkpoint = cp;
  cp->ItemInfo = item;
  UpdateCPPos(cp, itemNo);
}

// Counterpart of Do_AddCP, with the same meaning of -1. With a list the checkpoint is detached and
// handed to the record alive; without one it is freed. Raises an error when there is no checkpoint
// to delete.
void TRVEditRVData::Do_DeleteCP(int itemNo) {
  TRVCPInfo* cp = nullptr;
  if (itemNo == -1) {
    cp = NotAddedCP;
  } else {
    CheckItemIndex(itemNo);
    cp = GetItem(itemNo)->Checkpoint;
  }
  if (!cp) RaiseRVError(TRVError::Checkpoint);
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoDeleteCPInfo>());
    ui->Action = rvuCheckpoint;
    ui->ItemNo = itemNo;
    ui->TagsArePChars = TagsArePChars();
    if (itemNo == -1) {
      // This checkpoint stands outside the chain, so the count is lowered by hand where
      // DetachCheckpoint serves the others.
      NotAddedCP = nullptr;
      --CPCount;
    } else {
      GetItem(itemNo)->Checkpoint = nullptr;
      DetachCheckpoint(cp, true);
    }
    cp->Next = cp->Prev = nullptr;
    ui->Checkpoint.reset(cp);
  } else if (itemNo == -1) {
    FreeCheckpoint(NotAddedCP, false, true);
  } else {
    FreeCheckpoint(GetItem(itemNo)->Checkpoint, true, true);
  }
  // The checkpoint may be freed by now: cp is only compared as an address and must not be read.
  if (LastRaisedCP == cp) LastRaisedCP = nullptr;
}

// A move is recorded as ordinary steps: the destination's own checkpoint is deleted, a copy of the
// source's is added there, and the source's is deleted last, since the copy is made from it. A
// source without a checkpoint leaves the destination as it was.
void TRVEditRVData::Do_MoveCP(int srcItemNo, int destItemNo) {
  CheckItemIndex(srcItemNo);
  CheckItemIndex(destItemNo);
  TRVCPInfo* cp = GetItem(srcItemNo)->Checkpoint;
  if (!cp) return;
  if (GetItem(destItemNo)->Checkpoint) Do_DeleteCP(destItemNo);
  Do_AddCP(destItemNo, cp->CreateCopy(TagsArePChars()));
  Do_DeleteCP(srcItemNo);
}

// Joins item n with the one after it. If either is empty text, that one is deleted; if both are
// text of the same form, the second's text is appended to the first. Other pairs stay as they are.
// Style numbers are not compared here: the joined text has the first item's, so the caller decides
// whether the two belong together.
void TRVEditRVData::Do_Concate(int firstItemNo) {
  const int n = firstItemNo;
  CheckItemIndex(n);
  CheckItemIndex(n + 1);
  TCustomRVItemInfo* first = GetItem(n);
  TCustomRVItemInfo* next = GetItem(n + 1);
  bool fr = false;
  if (next->StyleNo >= 0 && ItemLength(n + 1) == 0) return Do_DeleteItem(n + 1, fr);
  if (first->StyleNo >= 0 && ItemLength(n) == 0) {
    if (!first->SameAsPrev()) {
      // The second item becomes the start of the paragraph in place of the empty one. Do_NewLine
      // has to come first: while the item still continues a line, the three calls after it return
      // without setting anything.
      Do_NewLine(n + 1, false, first->ParaNo, fr);
      Do_BR(n + 1, first->BR(), fr);
      Do_ClearTextFlow(n + 1, first->ClearLeft(), first->ClearRight());
      // The page break before the paragraph is part of its start too.
      Do_PageBreak(n + 1, first->PageBreakBefore());
    }
    // Copied before the first item goes, as its deletion takes the checkpoint along. If both have
    // one, the item that stays keeps its own.
    if (first->Checkpoint && !next->Checkpoint) Do_AddCP(n + 1, first->Checkpoint->CreateCopy(TagsArePChars()));
    return Do_DeleteItem(n, fr);
  }
  if (first->StyleNo < 0 || next->StyleNo < 0 ||
      (first->ItemOptions & rvioUnicode) != (next->ItemOptions & rvioUnicode))
    return;
  // One past the end appends: for texts of 2 and 3 characters the index is 3 and the result has 5.
  Do_InsertSubstring(n, ItemLength(n) + 1, next->ItemText);
  if (next->Checkpoint && !first->Checkpoint) Do_AddCP(n, next->Checkpoint->CreateCopy(TagsArePChars()));
  Do_DeleteItem(n + 1, fr);
}

// Replaces the whole contents of a document part with a saved stream. A null subDoc means this
// document. The present contents are saved in full before the load, so the record can bring them
// back.
void TRVEditRVData::Do_ChangeSubDoc(const QByteArray& stream, TCustomRVData* subDoc) {
  if (!subDoc) subDoc = this;
  if (TRVUndoList* list = GetUndoList()) {
    QByteArray old;
    QBuffer buffer(&old);
    buffer.open(QIODevice::WriteOnly);
    SaveRVFToStreamEx(*subDoc, buffer, rvfss_Full, clNone, nullptr, nullptr, false);
    auto* ui = list->Add(std::make_unique<TRVUndoChangeSubDoc>());
    ui->SubDoc = subDoc == this ? nullptr : subDoc;
    ui->Stream = old;
  }
  QByteArray data = stream;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  TColor color = clNone;
  // Loading empties the document it loads into; this document's own history holds the group being replayed
  // and the one recording its opposite, so it waits aside meanwhile.
  std::unique_ptr<TRVUndoList> keptUndo, keptRedo;
  if (subDoc == this) {
    keptUndo = std::exchange(UndoList, std::make_unique<TRVUndoList>(this));
    keptRedo = std::exchange(RedoList, std::make_unique<TRVUndoList>(this));
  }
  // The histories come back even when loading fails. The temporary ones, with whatever the load
  // put into them, are dropped.
  const auto restore = RVFinally([&] {
    if (keptUndo) UndoList = std::move(keptUndo);
    if (keptRedo) RedoList = std::move(keptRedo);
  });
  LoadRVFFromStream(*subDoc, buffer, color, nullptr, nullptr);
  if (auto* viewerData = dynamic_cast<TDaruZadeRVData*>(subDoc)) viewerData->Format(false);
}

// Records a change already made elsewhere: stream holds what subDoc contained before it, in the
// form Do_ChangeSubDoc reads. Nothing is loaded here, the document is only reported as changed.
void TRVEditRVData::RememberSubDoc(const QByteArray& stream, TCustomRVData* subDoc) {
  BeginUndoSequence(rvutMiscTyping, true);
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoChangeSubDoc>());
    ui->SubDoc = subDoc == this ? nullptr : subDoc;
    ui->Stream = stream;
  }
  Change();
}

// Only adds a record and formats nothing now; without a list it has no effect.
// Do_ItemModifyTerminator works the same way.
void TRVEditRVData::Do_ReformateRange(int startNo, int endNo, bool superReformat, bool subDocs) {
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoReformateRange>());
    ui->ItemNo = startNo;
    ui->LastAffectedItemNo = endNo;
    ui->SuperReformat = superReformat;
    ui->SubDocs = subDocs;
  }
}

void TRVEditRVData::Do_ItemModifyTerminator(int itemNo, bool opening) {
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoModifyItemTerminator>());
    ui->ItemNo = itemNo;
    ui->Opening = opening;
  }
}

namespace {

// Renumbers the styles of every item of subDoc through change, recording the old numbers in a TRecord.
template <class TRecord, class TChange>
void ChangeAllStyles(TRVEditRVData& data, TCustomRVData* subDoc, TRVUndoList* list, TChange change) {
  TRecord* ui = nullptr;
  if (list) {
    ui = list->Add(std::make_unique<TRecord>());
    // A null SubDoc stands for this document, the same convention that Do_ChangeSubDoc turns back
    // into this.
    ui->SubDoc = subDoc == &data ? nullptr : subDoc;
  }
  int index = 0;
  // Without a record the change receives no list to save the old numbers in. The running index
  // starts at 0 and is passed on by reference.
  change(ui ? &ui->Indices : nullptr, index);
  // A header or footer edited in an editor of its own: that editor's history holds items with the numbers
  // they had.
  if (auto* other = dynamic_cast<TRVEditRVData*>(subDoc); other && other != &data)
    if (TCustomDaruZadeEdit* editor = other->Editor(); editor && editor != data.Editor()) editor->ClearUndo();
}

}  // namespace

// The list is given by the caller and not taken from GetUndoList; null makes the change without a
// record. subDoc must not be null here, unlike in Do_ChangeSubDoc: this document is passed as
// itself.
void TRVEditRVData::Do_ChangeAllParas(const TRVIntegerList* paraMapList, TCustomRVData* subDoc, TRVUndoList* list,
                                      const TRVIntegerList* newIndices) {
  ChangeAllStyles<TRVUndoChangeAllParasInfo>(*this, subDoc, list, [&](TRVIntegerList* oldIndices, int& index) {
    subDoc->ChangeParagraphStyles(paraMapList, newIndices, oldIndices, index);
  });
}

void TRVEditRVData::Do_ChangeAllTextStyles(const TRVIntegerList* styleMapList, TCustomRVData* subDoc,
                                           TRVUndoList* list, const TRVIntegerList* newIndices) {
  ChangeAllStyles<TRVUndoChangeAllTextStyleInfo>(*this, subDoc, list, [&](TRVIntegerList* oldIndices, int& index) {
    subDoc->ChangeTextStyles(styleMapList, newIndices, oldIndices, index);
  });
}

// Stores full copies of the text and paragraph styles, so it has to be called before the sheet is
// altered. Without a list or a sheet there is nothing to store. A null subDoc reads this
// document's sheet.
void TRVEditRVData::Do_RememberStyles(TCustomRVData* subDoc, TRVUndoList* list) {
  if (!list) return;
  TRVStyle* style = (subDoc ? subDoc : this)->GetRVStyle();
  if (!style) return;
  auto* ui = list->Add(std::make_unique<TRVUndoTextParaStyles>());
  ui->SubDoc = subDoc == this ? nullptr : subDoc;
  ui->OldTextStyles = std::make_unique<TFontInfos>(style);
  ui->OldTextStyles->AssignFrom(style->TextStyles());
  ui->OldParaStyles = std::make_unique<TParaInfos>(style);
  ui->OldParaStyles->AssignFrom(style->ParaStyles());
}

// The old templates are copied into the record before SetStyleTemplates replaces them. Returns
// false, with nothing recorded, when the document has no style sheet.
bool TRVEditRVData::Do_ChangeStyleTemplates(const TRVStyleTemplateCollection& newStyleTemplates) {
  TRVStyle* style = GetRVStyle();
  if (!style) return false;
  if (TRVUndoList* list = GetUndoList()) {
    auto* ui = list->Add(std::make_unique<TRVUndoStyleTemplate>());
    ui->OldStyleTemplates = std::make_unique<TRVStyleTemplateCollection>();
    ui->OldStyleTemplates->AssignStyleTemplates(style->StyleTemplates(), true);
  }
  style->SetStyleTemplates(newStyleTemplates);
  DoStyleTemplatesChange();
  return true;
}

}  // namespace tavrino::rv
