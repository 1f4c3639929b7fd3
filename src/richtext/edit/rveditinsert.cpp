/*
 * Inserts items at the caret, deletes the selection and chooses the styles of a new paragraph in
 * an editable rich text document. InsertSomething runs an insertion: InsertItemAtCaret settles the
 * paragraph of the new item, one of three helpers finds its index by what lies at the caret, and
 * the layout and caret are then updated. DeleteSelection_ asks CanDelete first, then removes items
 * from the end of the range backwards so that lower indexes stay valid. Offsets in text count from
 * 1, while other items have 0 before them and 1 after them.
 */
#include <algorithm>

#include "richtext/base/rvfinally.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/style/rvstyletemplate.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// A tag holds either an integer or a string; zero and the empty string both count as no tag.
bool TagIsEmpty(const TRVTag& tag) {
  if (const auto* i = std::get_if<int32_t>(&tag)) return *i == 0;
  return std::get<QString>(tag).isEmpty();
}

bool IsMarker(const TCustomRVItemInfo& item) { return item.StyleNo == rvsListMarker; }

}  // namespace

// ---- text items

std::unique_ptr<TCustomRVItemInfo> TRVEditRVData::CreateTextItem(const TRVTag& tag, int paraNo, bool br,
                                                                 bool sameAsPrev, int styleNo) {
  std::unique_ptr<TCustomRVItemInfo> item = TextItemClass().Create(this);
  item->StyleNo = styleNo;
  item->ParaNo = paraNo;
  item->SetBR(br);
  item->SetSameAsPrev(sameAsPrev);
  const TRVStyle* style = GetRVStyle();
  // The style number passed in may stand for another one, so the Unicode flag comes from the
  // resolved style. The range check matters because the resolved number indexes the style
  // collection directly.
  const int actual = GetActualStyleEx(styleNo, paraNo);
  if (style && actual >= 0 && actual < style->TextStyles().Count() && style->TextStyles().GetItem(actual)->Unicode)
    item->ItemOptions |= rvioUnicode;
  item->Tag = CopyItemTag(tag, TagsArePChars());
  return item;
}

std::unique_ptr<TCustomRVItemInfo> TRVEditRVData::CreateTextItemLike(const TRVTag& tag,
                                                                     const TCustomRVItemInfo& source, bool br,
                                                                     bool sameAsPrev) {
  std::unique_ptr<TCustomRVItemInfo> item = source.NewOfSameClass(this);
  item->Assign(source);
  // Assign brings over the source's option bits. They are cleared before the flags are set, since
  // same-as-previous is one of those bits and would be lost if the clearing came later.
  item->ItemOptions = 0;
  const TRVStyle* style = GetRVStyle();
  const int actual = GetActualStyle(item.get());
  if (style && actual >= 0 && actual < style->TextStyles().Count() && style->TextStyles().GetItem(actual)->Unicode)
    item->ItemOptions |= rvioUnicode;
  item->SetBR(br);
  item->SetSameAsPrev(sameAsPrev);
  item->Tag = CopyItemTag(tag, TagsArePChars());
  return item;
}

void TRVEditRVData::InsertNewTextItem(int itemNo, const TRVRawByteString& s, const TRVTag& tag, int paraNo, bool br,
                                      bool sameAsPrev, int styleNo, bool& fullReformat) {
  Do_InsertItem(itemNo, s, CreateTextItem(tag, paraNo, br, sameAsPrev, styleNo), false, fullReformat);
}

void TRVEditRVData::InsertTextItemLike(int itemNo, const TRVRawByteString& s, const TRVTag& tag,
                                       const TCustomRVItemInfo& source, bool br, bool sameAsPrev,
                                       bool& fullReformat) {
  Do_InsertItem(itemNo, s, CreateTextItemLike(tag, source, br, sameAsPrev), false, fullReformat);
}

void TRVEditRVData::InsertEmptyTextItem(int itemNo, const TRVTag& tag, bool br, bool sameAsPrev, int styleNo,
                                        int paraNo, bool& fullReformat) {
  InsertNewTextItem(itemNo, TRVRawByteString(), tag, paraNo, br, sameAsPrev, styleNo, fullReformat);
}

// Makes the item that will hold the tail of a split text. Only the same-as-previous and Unicode
// bits survive, so a line break flag or page break of the original is not doubled on the tail.
std::unique_ptr<TCustomRVItemInfo> TRVEditRVData::CopyTextItemForSplit(const TCustomRVItemInfo& item) {
  std::unique_ptr<TCustomRVItemInfo> copy = item.NewOfSameClass(this);
  copy->Assign(item);
  copy->ItemOptions = item.ItemOptions & (rvioSameAsPrev | rvioUnicode);
  copy->Tag = CopyItemTag(item.Tag, TagsArePChars());
  // The checkpoint stays with the first half; a copy on the tail would put it in the document
  // twice.
  copy->Checkpoint = nullptr;
  return copy;
}

// ---- insertion at the caret

void TRVEditRVData::TakeOverParaStart(TCustomRVItemInfo& info, int c, int& r, bool& fr) {
  // Puts the new item in front of a paragraph or line start: info receives the break, page break
  // and text flow flags of item c, and c then becomes a continuation of it. The flags have to be
  // read before Do_NewLine changes c.
  TCustomRVItemInfo* item = GetItem(c);
  info.SetSameAsPrev(false);
  info.SetBR(item->BR());
  // After a mere line break the paragraph began earlier, so there is no paragraph style to apply
  // afterwards; -1 in r means that.
  if (item->BR()) r = -1;
  info.SetPageBreakBefore(item->PageBreakBefore());
  info.SetClearLeft(item->ClearLeft());
  info.SetClearRight(item->ClearRight());
  bool f = false;
  // The result goes to a separate flag and is then merged, so a request for a full reformat made
  // by an earlier step is not overwritten.
  Do_NewLine(c, true, -1, f);
  fr = fr || f;
}

// Finds the place next to a non-text item, where p is 0 before it and 1 after it. A list marker is
// dropped here with a true result: the caller sees a null info and reports success with itemNo
// still -1.
bool TRVEditRVData::InsertAtNonText(std::unique_ptr<TCustomRVItemInfo>& info, int c, int p, int& r, int& at,
                                    bool& fr, int& itemsAdded) {
  if (IsMarker(*info)) {
    info.reset();
    return true;
  }
  TCustomRVItemInfo* item = GetItem(c);
  if (p >= 1) {
    r = -1;
    at = c + 1;
    // Nothing can share a line with a full-width item, so what follows it starts a new one.
    if (item->GetBoolValue(rvbpFullWidth)) info->SetSameAsPrev(false);
    return true;
  }
  if (item->SameAsPrev()) {
    r = -1;
    at = c;
    // A full-width item may not follow a marker directly, and two persistent checkpoints may not
    // meet there. An empty text item is put between them: with c = 5 it goes to 5, the new item to
    // 6, and itemsAdded becomes 2.
    if (c > 0 && IsMarker(*GetItem(c - 1)) &&
        (info->GetBoolValue(rvbpFullWidth) || (HasPersistentCheckpoint(c - 1) && info->Checkpoint &&
                                               info->Checkpoint->Persistent))) {
      bool f = false;
      InsertEmptyTextItem(c, int32_t{0}, false, true, FCurTextStyleNo, item->ParaNo, f);
      fr = fr || f;
      at = c + 1;
      ++itemsAdded;
    }
    return true;
  }
  TakeOverParaStart(*info, c, r, fr);
  at = c;
  return true;
}

// The test is not symmetric: only the second list is asked whether it has numbering. Different
// indexes still match when the two list styles compare as equal, and an index out of range never
// matches.
bool TRVEditRVData::SameNumberedList(int listNo, int otherListNo) {
  TRVStyle* style = GetRVStyle();
  if (!style) return false;
  const TRVListInfos& lists = style->ListStyles();
  auto valid = [&](int n) { return n >= 0 && n < lists.Count(); };
  if (!valid(listNo) || !valid(otherListNo) || !lists.Items(otherListNo)->HasNumbering()) return false;
  return listNo == otherListNo || lists.Items(listNo)->IsSimpleEqual(*lists.Items(otherListNo), true, true);
}

// Normally replaces the empty text item at the caret with the new one, so the item count does not
// change. The empty item is kept only where it has to separate a marker from what is inserted.
bool TRVEditRVData::InsertAtEmptyText(std::unique_ptr<TCustomRVItemInfo>& info, int c, bool newPara, int& r,
                                      int& at, bool& fr, int& itemsAdded, int& newListNo) {
  // lifetime: asked mid-edit: freeing the editor here is the caller's error by Qt's convention (deleteLater)
  if (IsSticking(c - 1, true) || IsSticking(c, true)) {
    // A false result with info released means refusal, and InsertSomething answers it with a beep.
    info.reset();
    return false;
  }
  TCustomRVItemInfo* item = GetItem(c);
  const bool afterMarker = c > 0 && IsMarker(*GetItem(c - 1));
  if (afterMarker && (info->GetBoolValue(rvbpFullWidth) || (newPara && !info->SameAsPrev()) ||
                      (info->Checkpoint && info->Checkpoint->Persistent && ParaHasPersistentCheckpoint(c)))) {
    // The empty item stays as the separator after the marker, and the new item goes behind it.
    at = c + 1;
    return true;
  }
  if (IsMarker(*info) && c > 0) {
    // A marker of the list the previous paragraph's marker belongs to continues its numbering.
    const int prevPara = GetParaStartSkippingInvisible(c - 1);
    // The cast gives null when the previous paragraph does not begin with a marker, and the list
    // number is then left alone.
    auto* prev = dynamic_cast<TRVMarkerItemInfo*>(GetItem(prevPara));
    auto* marker = dynamic_cast<TRVMarkerItemInfo*>(info.get());
    if (prev && marker && SameNumberedList(prev->ListNo, marker->ListNo)) {
      // A pasted list whose style only equals the document's joins the document's list.
      marker->ListNo = prev->ListNo;
      newListNo = prev->ListNo;
    }
  }
  // The new item inherits the start of the paragraph or line from the empty item, so these flags
  // must be copied before Do_DeleteItem destroys it.
  if (!item->SameAsPrev()) info->SetSameAsPrev(false);
  if (!IsMarker(*info)) info->SetBR(item->BR());
  if (info->BR()) r = -1;
  info->SetPageBreakBefore(item->PageBreakBefore());
  info->SetClearLeft(item->ClearLeft());
  info->SetClearRight(item->ClearRight());
  bool f = false;
  Do_DeleteItem(c, f);
  fr = fr || f;
  --itemsAdded;
  at = c;
  info->ParaNo = FCurParaStyleNo;
  // A paragraph holds one marker at most, so a new marker also replaces the one before the empty
  // item. With c = 4, items 4 and 3 go, at becomes 3 and itemsAdded ends at -1, a net loss of one
  // item once the marker is in.
  if (IsMarker(*info) && c > 0 && IsMarker(*GetItem(c - 1))) {
    Do_DeleteItem(c - 1, f);
    fr = fr || f;
    --itemsAdded;
    at = c - 1;
  }
  return true;
}

// Handles a caret in non-empty text, with p counted from 1. In "abcd", p = 5 inserts after the
// item, p = 3 cuts it into "ab" and "cd", and p = 1 inserts before it.
bool TRVEditRVData::InsertInText(std::unique_ptr<TCustomRVItemInfo>& info, TRVRawByteString& s, int c, int p,
                                 bool newPara, int& r, int& at, bool& fr, int& itemsAdded, bool callTEEvent,
                                 bool autoTag, TRVRawByteString& splitText) {
  if (IsMarker(*info)) {
    info.reset();
    return true;
  }
  TCustomRVItemInfo* item = GetItem(c);
  const bool afterMarker = c > 0 && IsMarker(*GetItem(c - 1));
  const bool sameStyleTag = autoTag && info->StyleNo >= 0 && info->StyleNo == item->StyleNo;
  // Right after a marker, p = 1 also takes the splitting path when the new item needs a separator.
  // The cut then leaves an empty first half between the marker and the new item.
  if (p > 1 || (afterMarker && (info->GetBoolValue(rvbpFullWidth) || (info->Checkpoint && info->Checkpoint->Persistent &&
                                                                       HasPersistentCheckpoint(c - 1))))) {
    if (p > ItemLength(c)) {
      r = -1;
      // lifetime: asked mid-edit: freeing the editor here is the caller's error by Qt's convention (deleteLater)
      if (IsSticking(c, true)) {
        info.reset();
        return false;
      }
      at = c + 1;
      if (sameStyleTag) info->Tag = CopyItemTag(item->Tag, TagsArePChars());
      return true;
    }
    // Cutting the text changes it, so modify protection forbids this; inserting at either end does
    // not touch the item and skips the test.
    if (IsProtected(c, rvprModifyProtect)) {
      info.reset();
      return false;
    }
    r = -1;
    ++itemsAdded;
    LaterSetBackLiveSpellingTo(c, p, true);
    splitText = item->ItemText;
    // The tail must be copied before the substring is deleted. For "abcd" and p = 3 its length is
    // 4 - 3 + 1 = 2, giving "cd"; splitText keeps the whole old text for the change event.
    const TRVRawByteString tail = ItemTextCopy(item->ItemText, p, ItemLength(c) - p + 1, item->ItemOptions);
    Do_DeleteSubstring(c, p, -1);
    std::unique_ptr<TCustomRVItemInfo> copy = CopyTextItemForSplit(*item);
    copy->SetSameAsPrev(true);
    bool f = false;
    Do_InsertItem(c + 1, tail, std::move(copy), false, f);
    fr = fr || f;
    // Both halves are reported against the same old text, once both are in place. Without
    // callTEEvent the old text stays in splitText for the caller.
    if (callTEEvent) {
      CallItemTextEditEvent(splitText, c);
      CallItemTextEditEvent(splitText, c + 1);
      splitText.clear();
    }
    // The tail is at c + 1 now and moves to c + 2 when the new item is inserted there.
    at = c + 1;
    if (sameStyleTag) info->Tag = CopyItemTag(GetItem(c + 1)->Tag, TagsArePChars());
    return true;
  }
  at = c;
  // lifetime: asked mid-edit: freeing the editor here is the caller's error by Qt's convention (deleteLater)
  if (IsSticking(c - 1, true)) {
    info.reset();
    return false;
  }
  // Before the first character, the new item takes over the paragraph start unless it is
  // full-width, the text continues a paragraph, or an empty text item is inserted as a paragraph
  // of its own.
  if (info->GetBoolValue(rvbpFullWidth) || item->SameAsPrev()) {
    r = -1;
  } else if (newPara && info->StyleNo >= 0 && s.isEmpty() && !info->SameAsPrev()) {
    r = -1;
  } else {
    TakeOverParaStart(*info, c, r, fr);
  }
  if (sameStyleTag) info->Tag = CopyItemTag(item->Tag, TagsArePChars());
  return true;
}

// Has three outcomes: false with info released is a refusal, true with itemNo = -1 means the item
// was dropped without a change, and true with itemNo >= 0 means it was inserted. On success the
// document owns the item, and itemsAdded is the net change in the number of items.
bool TRVEditRVData::InsertItemAtCaret(std::unique_ptr<TCustomRVItemInfo>& info, TRVRawByteString& s, bool newPara,
                                      int& newListNo, bool& fullReformat, int& itemsAdded, int& itemNo,
                                      bool callTEEvent, bool autoTag, TRVRawByteString& splitText) {
  splitText.clear();
  newListNo = -1;
  fullReformat = false;
  itemsAdded = 1;
  itemNo = -1;
  const TRVStyle* style = GetRVStyle();
  // Holds the paragraph style to apply to the whole paragraph after the insertion. -1 means none,
  // and the helpers set it to that whenever the item joins a paragraph that should keep its own
  // style.
  int r = info->ParaNo;
  if (info->SameAsPrev() || !style || r < 0 || r >= style->ParaStyles().Count()) r = -1;
  // A missing caret is accepted only in an empty document, where the item becomes item 0.
  const bool noCaret = NotFormatted() || CaretOffs < 0 || CaretOffs >= int(CharEnds.size());
  if (noCaret && ItemCount() > 0) {
    info.reset();
    return false;
  }
  const int c = noCaret ? -1 : (*DrawItems)[CharEnds[size_t(CaretOffs)].DrawItemNo]->ItemNo;
  const bool persistentCP = info->Checkpoint && info->Checkpoint->Persistent;
  // These kinds of item begin a paragraph for now; the later steps may still turn them into a
  // continuation. Anything else joins the paragraph of the caret's item, which exists because
  // noCaret is false on that path.
  if (newPara || noCaret || info->GetBoolValue(rvbpFullWidth) || persistentCP || IsMarker(*info)) {
    info->SetSameAsPrev(false);
    info->ParaNo = FCurParaStyleNo;
  } else {
    info->SetSameAsPrev(true);
    info->SetBR(false);
    info->ParaNo = GetItem(c)->ParaNo;
  }
  // Must follow the choice of paragraph style above, as it tests the style the item would get.
  if (IsParaProtected(info->ParaNo, rvpaoReadOnly)) {
    info.reset();
    return false;
  }
  if (autoTag && TagIsEmpty(info->Tag) && FCurTagStyleNo >= 0 && info->StyleNo >= 0 &&
      CanInheritTag(GetActualStyle(info.get()), FCurTagStyleNo))
    info->Tag = CopyItemTag(FCurTag, TagsArePChars());
  int at = 0;
  bool result = true;
  if (c >= 0) {
    const int p = GetCaretItemOffs(CaretOffs);
    if (GetItem(c)->StyleNo < 0)
      result = InsertAtNonText(info, c, p, r, at, fullReformat, itemsAdded);
    else if (ItemLength(c) == 0)
      result = InsertAtEmptyText(info, c, newPara, r, at, fullReformat, itemsAdded, newListNo);
    else
      result = InsertInText(info, s, c, p, newPara, r, at, fullReformat, itemsAdded, callTEEvent, autoTag,
                            splitText);
  }
  if (!result || !info) return result;
  bool f = false;
  // Whatever was decided above, an item right behind a marker belongs to the marker's paragraph.
  if (at > 0 && IsMarker(*GetItem(at - 1))) {
    info->SetSameAsPrev(true);
    info->SetBR(false);
    info->ParaNo = GetItem(at - 1)->ParaNo;
  }
  // The full-width item is not inserted yet, so at is still the index of the item that will follow
  // it. That item is made to start a paragraph rather than just a line.
  if (info->GetBoolValue(rvbpFullWidth)) {
    if (at < ItemCount()) {
      Do_NewLine(at, false, -1, f);
      fullReformat = fullReformat || f;
      Do_BR(at, false, f);
      fullReformat = fullReformat || f;
    }
    if (info->StyleNo == rvsBreak) info->ParaNo = 0;
  }
  // Has to be read here, because info is moved into the document below.
  const bool isBreak = info->StyleNo == rvsBreak;
  {
    // The flag is raised on the root only while the item is inserted and is cleared even if that
    // throws. When an outer operation had already set it, it stays set.
    TCustomRVData* absRoot = GetAbsoluteRootData();
    const bool had = (absRoot->State & rvstNoStyleTemplateAdustment) != 0;
    absRoot->State |= rvstNoStyleTemplateAdustment;
    const auto restore = RVFinally([&] {
      if (!had) absRoot->State &= ~TRVStates(rvstNoStyleTemplateAdustment);
    });
    Do_InsertItem(at, s, std::move(info), false, f);
    fullReformat = fullReformat || f;
  }
  if (at + 1 < ItemCount() && !IsParaStart(at + 1) && HasPersistentCheckpoint(at + 1))
    MovePersistentCheckpoint(at + 1, true);
  // Paragraph style is kept on the items, so the range is widened to the whole paragraph; changing
  // one item alone would leave the paragraph with mixed styles.
  if (r >= 0 && r != GetItem(at)->ParaNo && !isBreak) {
    int first = 0, last = 0;
    ExpandToPara(at, at, first, last);
    Do_Para(first, last, r, f);
    fullReformat = fullReformat || f;
  }
  // If the checkpoint could not be moved off the following item, that item is made to start a
  // paragraph, so that no persistent checkpoint is left in the middle of one.
  if (at + 1 < ItemCount() && !IsParaStart(at + 1) && HasPersistentCheckpoint(at + 1)) {
    Do_NewLine(at + 1, false, -1, f);
    fullReformat = fullReformat || f;
  }
  LaterSetBackLiveSpellingTo(at, 0, true);
  itemNo = at;
  return true;
}

// Takes ownership of the item in all cases. It returns false after a beep on refusal, but true
// when the item was simply dropped.
bool TRVEditRVData::InsertSomething(std::unique_ptr<TCustomRVItemInfo> info, TRVRawByteString& s,
                                    TRVRawByteString& splitText, bool autoTag, bool caretBefore, bool callTEEvent) {
  splitText.clear();
  if (!info) return false;
  if (info->StyleNo != rvsBreak && !(info->Checkpoint && info->Checkpoint->Persistent))
    info->ParaNo = FCurParaStyleNo;
  const bool text = info->StyleNo >= 0;
  const bool sequence = dynamic_cast<const TRVSeqItemInfo*>(info.get()) != nullptr;
  // The laid-out range is noted before the insertion, since FormatParas is given the old bounds
  // together with the number of items added. -1 means there is no layout to update.
  int firstDI = -1, lastDI = -1;
  if (!CharEnds.empty()) {
    firstDI = CharEnds.front().DrawItemNo;
    lastDI = CharEnds.back().DrawItemNo;
  }
  int newListNo = -1, itemsAdded = 0, itemNo = -1;
  bool fullReformat = false;
  // A text-edit handler raising where the caret's text item is cut in two takes the insertion back.
  TRVEditRollback rollback(*this);
  if (FPartialSelectedItem || !InsertItemAtCaret(info, s, false, newListNo, fullReformat, itemsAdded, itemNo,
                                                 callTEEvent, autoTag, splitText)) {
    Beep();
    return false;
  }
  // A marker dropped at the caret ends here: nothing changed, so there is nothing to lay out.
  if (itemNo < 0) return true;
  // The item's width counts with its paragraph's indents and, in a paragraph that does not wrap, with its whole
  // line: a small item can still push its paragraph past the document.
  if (firstDI >= 0 && ((!fullReformat && CalculateMinItemWidthPlusEx(itemNo) <= DocumentWidth) ||
                       CalculateMinDocWidthPlus(0, nullptr, nullptr) == DocumentWidth)) {
    // The paragraphs around the caret are enough when the item fits the document width, or when
    // the minimum width of the whole document proves unchanged. The second, wider calculation runs
    // only if the first test fails.
    FormatParas(firstDI, lastDI, itemsAdded);
    if (sequence) UpdateRangeAfterMarkersOrSeq(itemNo, itemNo);
  } else {
    TCustomRVFormattedData::Format_(false, true, false, 0, GetFormatCanvas(), false, false, false, false, false);
    Invalidate();
  }
  // For the text "abc" this gives 1 before and 4 after; for a picture 0 and 1.
  const int offs = caretBefore ? (text ? 1 : 0) : (text ? ItemLength(itemNo) + 1 : 1);
  SetCaretToItem(itemNo, offs);
  ChangeCaret(false, true, false, false);
  DoAfterFormatAndCaretPositioning(true);
  return true;
}

// ---- deletion of the selection

bool TRVEditRVData::ItemPassesDeleteTest(int itemNo, int a, int b) {
  // Tests the part of one item between offsets a and b. For "abcd" the bounds are 1 and 5: a range
  // of 2 to 4 is a change and meets modify protection, 1 to 5 removes the item and meets delete
  // protection. An empty range, or one that misses the item, passes.
  const int before = GetOffsBeforeItem(itemNo), after = GetOffsAfterItem(itemNo);
  if (a == b || b <= before || a >= after) return true;
  if (GetItem(itemNo)->StyleNo < 0) return !IsProtected(itemNo, rvprDeleteProtect);
  const bool whole = a <= before && b >= after;
  if (whole && IsProtected(itemNo, rvprDeleteProtect)) return false;
  if (!whole && IsProtected(itemNo, rvprModifyProtect)) return false;
  return true;
}

// Runs the built-in checks first and asks the OnDeleting handler last, so the handler is not
// consulted about a deletion that is already ruled out.
bool TRVEditRVData::CanDelete() {
  auto askCallback = [this](bool answer) {
    TCustomDaruZadeEdit* root = RootEditor();
    // lifetime: asked mid-edit: freeing the editor here is the caller's error by Qt's convention (deleteLater)
    if (answer && root && root->OnDeleting) root->OnDeleting(root, answer);
    return answer;
  };
  if (!SelectionExists(true, false)) {
    if (FPartialSelectedItem) return askCallback(FPartialSelectedItem->CanDeletePartiallySelected());
    return true;
  }
  if (TCustomRVData* chosen = GetChosenRVData()) {
    auto* editData = dynamic_cast<TRVEditRVData*>(chosen);
    // lifetime: asked mid-edit: freeing the editor here is the caller's error by Qt's convention (deleteLater)
    return editData ? editData->CanDelete() : false;
  }
  int startNo = 0, endNo = 0, startOffs = 0, endOffs = 0;
  StoreSelBounds(startNo, endNo, startOffs, endOffs, true);
  if (startNo < 0 || endNo < 0) return askCallback(true);
  // Items strictly between the ends disappear whole, so delete protection alone decides; the two
  // end items are tested by the part that is selected.
  for (int i = startNo + 1; i < endNo; ++i)
    if (IsProtected(i, rvprDeleteProtect)) return false;
  if (startNo == endNo) {
    if (!ItemPassesDeleteTest(startNo, startOffs, endOffs)) return false;
  } else if (!ItemPassesDeleteTest(startNo, startOffs, GetOffsAfterItem(startNo)) ||
             !ItemPassesDeleteTest(endNo, GetOffsBeforeItem(endNo), endOffs)) {
    return false;
  }
  // A read-only paragraph may be removed as a whole but not in part: the selection must begin at
  // its start, or reach its end, depending on which side it lies.
  const bool startAtParaStart = IsParaStart(startNo) && startOffs <= GetOffsBeforeItem(startNo);
  const bool endAtParaEnd =
      endOffs >= GetOffsAfterItem(endNo) && (endNo == ItemCount() - 1 || IsParaStart(endNo + 1));
  if (IsParaProtected(GetItem(startNo)->ParaNo, rvpaoReadOnly) && !startAtParaStart) return false;
  if (IsParaProtected(GetItem(endNo)->ParaNo, rvpaoReadOnly) && !endAtParaEnd) return false;
  if (IsParaProtected(GetItem(startNo)->ParaNo, rvpaoReadOnly) && startNo == endNo && startOffs == endOffs) return false;
  if (IsParaProtected(FCurParaStyleNo, rvpaoReadOnly)) return false;
  bool crossesPara = false;
  for (int i = startNo + 1; i <= endNo; ++i)
    if (IsParaStart(i)) crossesPara = true;
  // Deleting across a paragraph start joins the rest of the last paragraph to the first one. A
  // persistent checkpoint on any item after the first, up to the end of that last paragraph,
  // therefore blocks the deletion.
  if (crossesPara) {
    for (int i = startNo + 1; i <= endNo; ++i)
      if (HasPersistentCheckpoint(i)) return false;
    for (int i = endNo + 1; i < ItemCount() && !IsParaStart(i); ++i)
      if (HasPersistentCheckpoint(i)) return false;
  }
  return askCallback(true);
}

// Saves the first persistent checkpoint that the deletion would destroy by moving it to an item
// that remains. The search stays in the paragraph where the selection starts and must run before
// anything is deleted.
void TRVEditRVData::KeepPersistentCheckpoint(int startNo, int startOffs, int endNo, int endOffs) {
  const bool fromStart = startOffs <= GetOffsBeforeItem(startNo);
  int doomed = -1;
  if (fromStart && (startNo != endNo || endOffs > startOffs) && HasPersistentCheckpoint(startNo)) {
    doomed = startNo;
  } else {
    for (int i = startNo + 1; i < endNo && !IsParaStart(i) && doomed < 0; ++i)
      if (HasPersistentCheckpoint(i)) doomed = i;
    if (doomed < 0 && endNo > startNo && endOffs >= GetOffsAfterItem(endNo) && !IsParaStart(endNo) &&
        HasPersistentCheckpoint(endNo))
      doomed = endNo;
  }
  if (doomed < 0) return;
  // If the start item itself goes and continues a paragraph, the item before it keeps the
  // checkpoint. With startNo = 4 deleted from its beginning, a checkpoint on 4 moves to 3; with a
  // start in the middle of 4, one on 6 moves to 4.
  const int keeper = fromStart && startNo > 0 && GetItem(startNo)->SameAsPrev() ? startNo - 1 : startNo;
  if (keeper < doomed) Do_MoveCP(doomed, keeper);
}

// Returns true when nothing is selected, because the caller's goal is already met; false comes
// with a beep and leaves the document as it was.
bool TRVEditRVData::DeleteSelection_() {
  if (!SelectionExists(true, false)) {
    if (!FPartialSelectedItem) return true;
    if (FPartialSelectedItem->CanDeletePartiallySelected()) {
      FPartialSelectedItem->DeletePartiallySelected();
      return true;
    }
    Beep();
    return false;
  }
  // Dropping content into the very selection being dragged would delete its own target, so a drop
  // caret inside the selection refuses the deletion.
  const TRVDragDropCaretInfo* dragCaret = GetDragDropCaretInfo();
  // lifetime: asked mid-edit: freeing the editor here is the caller's error by Qt's convention (deleteLater)
  if (!CanDelete() || GetChosenRVData() ||
      (dragCaret && dragCaret->RVData == this && Item_InsideSelection(dragCaret->ItemNo, dragCaret->ItemOffs, false))) {
    Beep();
    return false;
  }
  const int savedTextStyle = FCurTextStyleNo;
  bool takenBack = false;
  // Declared before the rollback object and so destroyed after it: takenBack is settled by the
  // time this runs. The text style is restored on each way out, while the change notices are sent
  // only if the deletion stands.
  const auto finish = RVFinally([&] {
    SetCurTextStyleNo(savedTextStyle);
    // Taken back, the document did not change.
    if (takenBack) return;
    DoAfterFormatAndCaretPositioning(true);
    Change();
    DoSelect();
  });
  TRVEditRollback rollback(*this, &takenBack);
  BeginUndoSequence(rvutDelete, true);
  int sNo = 0, eNo = 0, sOffs = 0, eOffs = 0;
  GetSelBounds(sNo, eNo, sOffs, eOffs, true);
  int firstDI = 0, lastDI = 0;
  GetParaBoundsEx(sNo, eNo, firstDI, lastDI, true);
  // Remembers the tag at the end of the selection for an empty text item that may have to stand in
  // for the deleted text. It is read before Deselect clears the selection.
  TRVTag endTag = int32_t{0};
  bool haveEndTag = false;
  if (FSelEndNo >= 0) {
    const int endItem = (*DrawItems)[FSelEndNo]->ItemNo;
    if (GetItem(endItem)->StyleNo == FCurTextStyleNo) {
      endTag = CopyItemTag(GetItem(endItem)->Tag, TagsArePChars());
      haveEndTag = true;
    }
  }
  int startNo = 0, endNo = 0, startOffs = 0, endOffs = 0;
  StoreSelBounds(startNo, endNo, startOffs, endOffs, true);
  Deselect(nullptr, false);
  // A start at the front of a continuing item is the same place as the end of the item before.
  // With item 6 continuing, (6, 1) becomes the end of item 5, and 6 is then deleted like any later
  // item.
  if (startNo > 0 && GetItem(startNo)->SameAsPrev() && startOffs <= GetOffsBeforeItem(startNo)) {
    --startNo;
    startOffs = GetOffsAfterItem(startNo);
  }
  SkipListMarkerPos(startNo, startOffs, true);
  SkipListMarkerPos(endNo, endOffs, true);
  int updateFrom = -1, lastMarkerIndex = -1, lastSeqIndex = -1;
  TRVIntegerList listNos;
  QStringList seqNames;
  // Collects the lists and sequences that need renumbering while their items still exist; the
  // numbers are updated at the very end.
  PrepareForUpdateRangeAfterMarkersOrSeq(startNo, endNo, true, updateFrom, lastMarkerIndex, lastSeqIndex, listNos,
                                         seqNames);
  KeepPersistentCheckpoint(startNo, startOffs, endNo, endOffs);
  // k counts the items that disappear, for the reformat. w is the largest minimum width met at the
  // two end items; if it reaches the document width, the document may become narrower and needs a
  // full layout.
  int k = 0, w = 0;
  bool fr = false, endStartsLine = false, joinTail = false;
  auto lineStartAfter = [this](int itemNo) { return itemNo == ItemCount() - 1 || IsFromNewLine(itemNo + 1); };
  int caretItem = startNo, caretOffs = startOffs;
  // Handles the start item for offsets a to b and decides where the caret goes. It runs last, when
  // the later items are already gone, so the item after startNo is the one that will follow it.
  auto startItemStep = [&](int a, int b) {
    w = std::max(w, CalculateMinItemWidthPlusEx(startNo));
    TCustomRVItemInfo* item = GetItem(startNo);
    const bool text = item->StyleNo >= 0;
    bool f = false;
    if (a <= GetOffsBeforeItem(startNo) && b >= GetOffsAfterItem(startNo)) {
      const bool afterMarker = startNo > 0 && IsMarker(*GetItem(startNo - 1));
      // A marker cannot be followed by a table or a break line in its paragraph: the item stays, emptied.
      const bool fullWidthNext = startNo + 1 < ItemCount() && GetItem(startNo + 1)->GetBoolValue(rvbpFullWidth);
      // Covers an item that is alone on its line or after its marker: deleting it would remove the
      // line too. A selected paragraph "abc" thus becomes an empty text item in the same place,
      // with the caret at 1.
      if ((endStartsLine && (IsFromNewLine(startNo) || afterMarker)) || (afterMarker && joinTail && fullWidthNext)) {
        std::unique_ptr<TCustomRVItemInfo> empty =
            CreateTextItem(haveEndTag ? endTag : TRVTag(int32_t{0}), item->ParaNo, item->BR(), item->SameAsPrev(),
                           FCurTextStyleNo);
        // The new item is moved away in the next steps, so its Unicode bit is saved here and set
        // again after the swap, to match its own style and not that of the replaced item.
        const TRVItemOptions unicode = empty->ItemOptions & rvioUnicode;
        const TRVRawByteString oldText = item->ItemText;
        Do_ModifyItem(startNo, TRVRawByteString(), std::move(empty));
        TCustomRVItemInfo* now = GetItem(startNo);
        now->ItemOptions = TRVItemOptions((now->ItemOptions & ~rvioUnicode) | unicode);
        if (text) CallItemTextEditEvent(oldText, startNo);
        caretItem = startNo;
        caretOffs = 1;
        return;
      }
      const bool continued = item->SameAsPrev() || startNo == ItemCount() - 1;
      // Copies what the next item needs to take over the line start, as the item is gone after
      // Do_DeleteItem.
      const bool br = item->BR();
      const bool pageBreak = item->PageBreakBefore();
      const bool clearLeft = item->ClearLeft(), clearRight = item->ClearRight();
      const int paraNo = item->ParaNo;
      // The item that takes over the paragraph start takes its persistent checkpoint too.
      MovePersistentCheckpoint(startNo, false);
      Do_DeleteItem(startNo, f);
      fr = fr || f;
      ++k;
      // The item was in the middle of a paragraph, or last in the document, so the caret goes to
      // the end of the item before it and the kept tail of the end item joins that line.
      if (continued && startNo > 0) {
        caretItem = startNo - 1;
        caretOffs = GetOffsAfterItem(caretItem);
        if (joinTail && startNo < ItemCount()) {
          Do_NewLine(startNo, true, -1, f);
          fr = fr || f;
        }
      } else if (startNo < ItemCount()) {
        // The following item takes over the start of the deleted one, unless its own paragraph
        // start is protected. Item 0 is always handled, since the document has to begin with a
        // paragraph start.
        if (!IsProtected(startNo, rvprParaStartProtect) || startNo == 0) {
          Do_NewLine(startNo, false, paraNo, f);
          fr = fr || f;
          Do_BR(startNo, br, f);
          fr = fr || f;
          // As when Delete joins paragraphs: the page break and the cleared text flow stay with the start.
          Do_PageBreak(startNo, pageBreak);
          Do_ClearTextFlow(startNo, clearLeft, clearRight);
        }
        caretItem = startNo;
        caretOffs = GetOffsBeforeItem(startNo);
      } else {
        caretItem = std::max(0, startNo - 1);
        caretOffs = caretItem < ItemCount() ? GetOffsAfterItem(caretItem) : 0;
      }
      return;
    }
    // Offsets a to b exclude b: in "abcdef", 3 to 5 removes the two characters "cd" and leaves the
    // caret at 3.
    if (text && b > a) {
      const TRVRawByteString oldText = item->ItemText;
      Do_DeleteSubstring(startNo, a, b - a);
      CallItemTextEditEvent(oldText, startNo);
    }
    caretItem = startNo;
    caretOffs = a;
    // A full-width item that stays pushes its successor to a new line; otherwise the rest of the
    // end item is joined to the start item's line.
    if (startNo + 1 < ItemCount()) {
      if (GetItem(startNo)->GetBoolValue(rvbpFullWidth))
        Do_NewLine(startNo + 1, false, -1, f);
      else if (joinTail)
        Do_NewLine(startNo + 1, true, -1, f);
      fr = fr || f;
    }
  };
  if (startNo == endNo) {
    endStartsLine = lineStartAfter(startNo);
    startItemStep(startOffs, endOffs);
  } else {
    // Works from the end backwards: the end item, the items between, then the start item. Deleting
    // in that order leaves the indexes still to be used unchanged.
    w = CalculateMinItemWidthPlusEx(endNo);
    bool f = false;
    if (endOffs < GetOffsAfterItem(endNo)) {
      TCustomRVItemInfo* item = GetItem(endNo);
      // With endOffs = 4 the first three characters are removed and the rest of the item is kept.
      if (item->StyleNo >= 0 && endOffs > 1) {
        item->ClearWordPainters(0);
        const TRVRawByteString oldText = item->ItemText;
        Do_DeleteSubstring(endNo, 1, endOffs - 1);
        CallItemTextEditEvent(oldText, endNo);
      }
      joinTail = true;
      endStartsLine = false;
    } else {
      // Must be asked before the deletion, while endNo + 1 still names the item behind the
      // selection.
      endStartsLine = lineStartAfter(endNo);
      Do_DeleteItem(endNo, f);
      fr = fr || f;
      ++k;
    }
    if (endNo - 1 >= startNo + 1) {
      Do_DeleteItems(startNo + 1, endNo - 1, f);
      fr = fr || f;
      // With startNo = 2 and endNo = 6, items 3 to 5 go: 6 - 1 - 2 = 3.
      k += endNo - 1 - startNo;
    }
    startItemStep(startOffs, GetOffsAfterItem(startNo));
  }
  // Text items that meet at the caret and can be merged become one, which removes one more item.
  // In "ab" and "cd" the caret offset 3 stays right, as it lies between b and c of "abcd"; if the
  // first item was empty the caret goes to 1.
  if (caretItem + 1 < ItemCount() &&
      CanMergeAdjacentItems(caretItem, GetItem(caretItem), GetItem(caretItem + 1), false, false)) {
    const int len = ItemLength(caretItem);
    if (len == 0 && caretOffs <= 1) caretOffs = 1;
    Do_Concate(caretItem);
    if (ItemLength(caretItem) == 0 && len > 0) caretOffs = 1;
    ++k;
  }
  // An exception before this point takes all the edits back. From here on they stand, and just
  // layout, caret and numbering remain.
  rollback.Dismiss();
  LaterSetBackLiveSpellingTo(caretItem, 0, true);
  Reformat_(fr || w >= DocumentWidth, firstDI, lastDI, -k);
  SkipListMarkerPos(caretItem, caretOffs, true);
  SetCaretToItem(caretItem, caretOffs);
  ChangeCaret(false, true, true, false);
  ApplyParaStyle(GetItem(caretItem)->ParaNo, rvscParaStyle, false, false);
  if (listNos.Count() > 0 || !seqNames.isEmpty()) {
    UpdateAfterMarkersOrSeq(GetFirstParaItem(caretItem) - 1, lastMarkerIndex, lastSeqIndex, listNos, seqNames);
    SetCaretToItem(caretItem, caretOffs);
    ChangeCaret(false, true, true, false);
  }
  return true;
}

// ---- styles of a new paragraph

int TRVEditRVData::GetNextParaNo(int paraNo) {
  // A style number out of range is returned unchanged, and so is any style without a successor,
  // unless it is read-only.
  TRVStyle* style = GetRVStyle();
  if (!style || paraNo < 0 || paraNo >= style->ParaStyles().Count()) return paraNo;
  const TParaInfo* para = style->ParaStyles().Items(paraNo);
  if (UseStyleTemplates()) {
    const TRVStyleTemplateCollection& templates = style->StyleTemplates();
    const TRVStyleTemplate* own = templates.FindItemById(para->StyleTemplateId);
    const TRVStyleTemplate* next = own ? templates.FindItemById(own->NextId()) : nullptr;
    // A template that names itself as the next one means the paragraph style just continues, so no
    // new style is built.
    if (next && next != own) {
      // The new paragraph takes the next template and keeps what was changed by hand.
      TParaInfo copy;
      copy.Assign(*para);
      // The differences from the old template must be recorded before the next one is applied,
      // since they tell which properties to keep.
      TRVStyleTemplate::UpdateModifiedParaStyleProperties(own, copy);
      TRVStyleTemplate::ApplyToParaStyle(next, copy);
      return GetOrAddParaStyle(copy);
    }
  } else if (para->NextParaNo >= 0) {
    return para->NextParaNo;
  }
  // A read-only style is not carried on to a new paragraph, which could not be typed in; style 0
  // is used instead.
  return para->Options.Has(rvpaoReadOnly) ? 0 : paraNo;
}

// Gives the text style for typing on. A negative styleNo stands for the current one, and newLine
// says that a new paragraph begins.
int TRVEditRVData::GetNextStyleNo(int styleNo, int paraNo, bool newLine) {
  if (styleNo < 0) styleNo = FCurTextStyleNo;
  TRVStyle* style = GetRVStyle();
  if (!style || styleNo < 0 || styleNo >= style->TextStyles().Count()) return styleNo;
  const TFontInfo* font = style->TextStyles().GetItem(styleNo);
  if (UseStyleTemplates()) {
    // With templates, only a new paragraph or the end of a hyperlink calls for another style.
    if (!font->Jump && !newLine) return styleNo;
    const TRVStyleTemplateCollection& templates = style->StyleTemplates();
    const TRVStyleTemplate* own = templates.FindItemById(font->StyleTemplateId);
    const TRVStyleTemplate* paraTemplate = templates.FindItemById(font->ParaStyleTemplateId);
    const TRVStyleTemplate* base = paraTemplate;
    if (newLine && paraTemplate)
      if (const TRVStyleTemplate* next = templates.FindItemById(paraTemplate->NextId())) base = next;
    // Mirrors GetNextParaNo: when a read-only paragraph has no other next template, the new
    // paragraph gets style 0, so the text has to be based on that style's template.
    if (newLine && base == paraTemplate && paraNo >= 0 && paraNo < style->ParaStyles().Count() &&
        style->ParaStyles().Items(paraNo)->Options.Has(rvpaoReadOnly))
      base = style->ParaStyles().Count() > 0 ? templates.FindItemById(style->ParaStyles().Items(0)->StyleTemplateId)
                                             : nullptr;
    TFontInfo copy;
    copy.Assign(*font);
    TRVStyleTemplate::UpdateModifiedTextStyleProperties(own, copy, paraTemplate);
    copy.Jump = false;
    // A hyperlink also gives up its own text template, so that the text typed after it does not
    // keep the look of a link; ordinary text keeps its template.
    TRVStyleTemplate::ApplyToTextStyle(font->Jump ? nullptr : own, copy, base);
    copy.ParaStyleTemplateId = base ? base->GetId() : -1;
    return GetOrAddTextStyle(copy);
  }
  // Without templates, the successor is used only when the style asked about is the current one.
  if (styleNo == FCurTextStyleNo && font->NextStyleNo >= 0) return font->NextStyleNo;
  return styleNo;
}

}  // namespace tavrino::rv
