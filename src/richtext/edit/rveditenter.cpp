// Enter and Shift+Enter at the caret: a new paragraph (or line) at a line edge, a break before an item inside a
// line, or a text item split in two; a list paragraph's marker is copied to the new list item.
#include <algorithm>

#include "richtext/base/rvtext.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

void TRVEditRVData::CaretToDrawItemStart() {
  int offs = GetOffsBeforeDrawItem(CaretDrawItemNo);
  SkipListMarkerCaret(true, offs);
  OnChangeCaretLine(offs - 2);
  ChangeCaret(false, true, false, false);
}

void TRVEditRVData::CaretToItemStart(int itemNo) {
  int d = -1;
  Item2FirstDrawItem(itemNo, d);
  if (d < 0) return;
  CaretDrawItemNo = d;
  CaretToDrawItemStart();
}

bool TRVEditRVData::OnEnterPress_(bool shift, bool recursive) {
  if (NotFormatted()) return false;
  // A lost caret is reset, with its error.
  if (CaretOffs < 0 || CaretOffs >= int(CharEnds.size())) ChangeCaret(false, false, true, false);
  // Without a caret there is no place to break.
  if (CaretOffs < 0 || CaretOffs >= int(CharEnds.size())) return false;
  CaretDrawItemNo = CharEnds[size_t(CaretOffs)].DrawItemNo;
  const int itemNo = (*DrawItems)[CaretDrawItemNo]->ItemNo;
  const int paraNo = GetItem(itemNo)->ParaNo;
  const bool readOnly = IsParaProtected(paraNo, rvpaoReadOnly);
  if (IsParaProtected(paraNo, rvpaoDoNotWantReturns) || (shift && readOnly)) {
    Beep();
    return false;
  }
  const bool atStart = CaretAtStart(false);
  const bool atEnd = CaretAtEnd(false);
  bool result = false;
  // A text-edit handler raising part-way takes the break back.
  TRVEditRollback rollback(*this);
  if (atStart || atEnd) {
    if (readOnly && !CaretAtStart(true) && !CaretAtEnd(true)) {
      Beep();
      return false;
    }
    BeginUndoSequence(rvutMiscTyping, true);
    result = NewParaAtLineEdge(itemNo, atEnd, shift, recursive);
  } else {
    if (readOnly) {
      Beep();
      return false;
    }
    BeginUndoSequence(rvutMiscTyping, true);
    const int minWidth = CalculateParaSectionMinWidthDef(itemNo);
    const bool noWrap = IsParaProtected(paraNo, rvpaoNoWrap) || !GetWordWrap();
    const bool wide = noWrap && minWidth >= DocumentWidth;
    const int offs = GetCaretItemOffs(CaretOffs);
    if (offs > GetOffsBeforeItem(itemNo) && offs < GetOffsAfterItem(itemNo))
      result = SplitTextAtCaret(itemNo, offs, shift, wide);
    else if (offs >= GetOffsAfterItem(itemNo))
      result = BreakBeforeNextItem(shift, wide);
    else
      result = BreakBeforeItem(itemNo, CaretDrawItemNo, shift, wide);
  }
  if (TRVUndoList* list = GetUndoList()) list->EndItem();
  return result;
}

bool TRVEditRVData::NewParaAtLineEdge(int itemNo, bool lineEnd, bool shift, bool recursive) {
  // A one-stop line (an empty item) counts as its end.
  const int stickingItem = (CaretOffs > 0 || CharEnds.size() == 1) ? itemNo : itemNo - 1;
  // lifetime: asked mid-edit: freeing the editor here is the caller's error by Qt's convention (deleteLater)
  if (IsProtected(itemNo, rvprParaStartProtect) || IsSticking(stickingItem, true)) {
    Beep();
    return false;
  }
  int first = 0, last = 0;
  ExpandToParaSection(itemNo, itemNo, first, last);
  while (first > 0 && IsInvisibleItem(first - 1) && !IsParaStart(first)) --first;
  while (last + 1 < ItemCount() && IsInvisibleItem(last + 1) && !IsFromNewLine(last + 1)) ++last;
  if (GetItemStyle(first) == rvsListMarker && first < last) ++first;
  TCustomRVItemInfo* item = GetItem(itemNo);
  // A table or a break line has no lines of its own to continue: beside one, Shift+Enter makes a paragraph.
  if ((lineEnd && GetItem(last)->ParaNo != item->ParaNo) || (!lineEnd && itemNo != first) ||
      item->GetBoolValue(rvbpFullWidth))
    shift = false;
  if (!shift && !recursive && item->StyleNo >= 0 && ItemLength(itemNo) == 0) {
    // Enter on an empty list item ends the list: the marker goes first.
    const int prev = GetPrevShownItemNo(itemNo);
    if (prev >= 0 && GetItemStyle(prev) == rvsListMarker) {
      OnBackSpacePress_(false, false, false);
      return OnEnterPress_(shift, true);
    }
  }
  const TRVStyle* style = GetRVStyle();
  if (lineEnd) SetCurTextStyleNo(GetNextStyleNo(GetActualStyle(item), item->ParaNo, true));
  if (!shift && (last == ItemCount() - 1 || !GetItem(last + 1)->BR())) {
    if (lineEnd)
      SetCurParaStyleNo(GetNextParaNo(item->ParaNo));
    else if (IsParaProtected(item->ParaNo, rvpaoReadOnly))
      SetCurParaStyleNo(0);
  }
  const int actualCur = GetActualStyleEx(FCurTextStyleNo, FCurParaStyleNo);
  const bool curModifyProtected = style && actualCur >= 0 && actualCur < style->TextStyles().Count() &&
                                  style->TextStyles().GetItem(actualCur)->Protection.Has(rvprModifyProtect);
  const int newStyle = curModifyProtected ? 0 : FCurTextStyleNo;
  std::unique_ptr<TCustomRVItemInfo> n =
      CreateTextItem(int32_t{0}, shift ? item->ParaNo : FCurParaStyleNo, false, false, newStyle);
  if (newStyle == item->StyleNo) {
    n->Tag = CopyItemTag(item->Tag, TagsArePChars());
    n->Hint = item->Hint;
  }
  bool fr = false, f = false;
  int at = 0, itemsAdded = 1, copiedMarker = -1, caretItem = itemNo;
  if (lineEnd) {
    if (shift) n->SetBR(true);
    at = last + 1;
    if (!shift && n->ParaNo == item->ParaNo && InsertMarkerCopy(itemNo, last + 1, false, true, f)) {
      fr = fr || f;
      copiedMarker = last + 1;
      ++itemsAdded;
      at = last + 2;
      n->SetSameAsPrev(true);
    }
    caretItem = at;
  } else {
    at = first;
    const bool afterMarker = first > 0 && GetItemStyle(first - 1) == rvsListMarker;
    if (shift) {
      n->SetBR(item->BR());
      if (afterMarker) {
        n->SetSameAsPrev(true);
        Do_NewLine(first, false, -1, f);
        fr = fr || f;
      } else {
        // The page break and cleared text flow stay with the paragraph's start, as Backspace or Delete of the
        // new line hands them back: a line inside the paragraph cannot carry a page break.
        const TCustomRVItemInfo* start = GetItem(first);
        n->SetPageBreakBefore(start->PageBreakBefore());
        n->SetClearLeft(start->ClearLeft());
        n->SetClearRight(start->ClearRight());
        Do_PageBreak(first, false);
        Do_ClearTextFlow(first, false, false);
      }
      Do_BR(first, true, f);
      fr = fr || f;
    } else {
      if (afterMarker) n->SetSameAsPrev(true);
      if (InsertMarkerCopy(first, first, true, true, f)) {
        fr = fr || f;
        copiedMarker = first;
        ++itemsAdded;
        Do_NewLine(first + 1, true, -1, f);
      } else {
        Do_NewLine(first, false, -1, f);
      }
      fr = fr || f;
    }
    caretItem = itemNo + itemsAdded;
  }
  Do_InsertItem(at, TRVRawByteString(), std::move(n), false, f);
  fr = fr || f;
  if (!lineEnd && !IsProtected(caretItem, rvprModifyProtect) && GetItem(caretItem)->Checkpoint)
    Do_MoveCP(caretItem, at);
  LaterSetBackLiveSpellingTo(at, 0, true);
  const int firstDI = CharEnds.front().DrawItemNo, lastDI = CharEnds.back().DrawItemNo;
  // The new paragraph's style may be indented past the document.
  fr = fr || CalculateMinItemWidthPlusEx(at) > DocumentWidth;
  if (fr)
    Reformat_(true, firstDI, lastDI, itemsAdded);
  else
    FormatParas(firstDI, lastDI, itemsAdded);
  CaretToItemStart(caretItem);
  if (copiedMarker >= 0) UpdateRangeAfterMarkersOrSeq(copiedMarker, copiedMarker);
  DoAfterFormatAndCaretPositioning(true);
  return true;
}

bool TRVEditRVData::BreakBeforeItem(int itemNo, int drawItemNo, bool shift, bool wide) {
  // lifetime: asked mid-edit: freeing the editor here is the caller's error by Qt's convention (deleteLater)
  if (IsProtected(itemNo, rvprParaStartProtect) || IsSticking(itemNo - 1, true)) {
    Beep();
    return false;
  }
  int firstDI = 0, lastDI = 0;
  GetParaBoundsEx(std::min(CharEnds.front().DrawItemNo, drawItemNo), std::max(CharEnds.back().DrawItemNo, drawItemNo),
                  firstDI, lastDI, true);
  bool fr = wide, f = false;
  int itemsAdded = 0, copiedMarker = -1;
  if (shift) {
    Do_NewLine(itemNo, false, -1, f);
    fr = fr || f;
    Do_BR(itemNo, true, f);
    fr = fr || f;
  } else if (InsertMarkerCopy(itemNo - 1, itemNo, true, true, f)) {
    // The item now follows a marker of its own, which may take its line past the document.
    fr = fr || f || CalculateMinItemWidthPlusEx(itemNo) > DocumentWidth;
    copiedMarker = itemNo;
    itemsAdded = 1;
    ++itemNo;
  } else {
    Do_NewLine(itemNo, false, -1, f);
    fr = fr || f;
  }
  Reformat_(fr, firstDI, lastDI, itemsAdded);
  CaretToItemStart(itemNo);
  if (copiedMarker >= 0) UpdateRangeAfterMarkersOrSeq(copiedMarker, copiedMarker);
  DoAfterFormatAndCaretPositioning(true);
  return true;
}

bool TRVEditRVData::BreakBeforeNextItem(bool shift, bool wide) {
  const int next = CaretDrawItemNo + 1;
  if (next >= DrawItems->Count()) return false;
  const int j = (*DrawItems)[next]->ItemNo;
  if (IsFromNewLine(j)) return false;
  return BreakBeforeItem(j, next, shift, wide);
}

bool TRVEditRVData::SplitTextAtCaret(int itemNo, int offs, bool shift, bool wide) {
  TCustomRVItemInfo* item = GetItem(itemNo);
  if (item->StyleNo < 0 || IsProtected(itemNo, rvprParaStartProtect) || IsProtected(itemNo, rvprModifyProtect)) {
    Beep();
    return false;
  }
  int firstDI = 0, lastDI = 0;
  GetParaBoundsEx(CharEnds.front().DrawItemNo, CharEnds.back().DrawItemNo, firstDI, lastDI, true);
  const TRVRawByteString oldText = item->ItemText;
  const TRVRawByteString tail = ItemTextCopy(oldText, offs, ItemLength(itemNo) - offs + 1, item->ItemOptions);
  Do_DeleteSubstring(itemNo, offs, -1);
  std::unique_ptr<TCustomRVItemInfo> copy = CopyTextItemForSplit(*GetItem(itemNo));
  copy->SetSameAsPrev(false);
  CallItemTextEditEvent(oldText, itemNo);
  bool fr = wide, f = false;
  int at = itemNo + 1, itemsAdded = 1, copiedMarker = -1;
  if (shift) {
    copy->SetBR(true);
  } else if (InsertMarkerCopy(itemNo, itemNo + 1, true, true, f)) {
    fr = fr || f;
    copiedMarker = itemNo + 1;
    copy->SetSameAsPrev(true);
    at = itemNo + 2;
    itemsAdded = 2;
  }
  Do_InsertItem(at, tail, std::move(copy), false, f);
  // The tail starts a line of its own, after a copied marker or at the paragraph's first indent.
  fr = fr || f || CalculateMinItemWidthPlusEx(copiedMarker >= 0 ? copiedMarker : at) > DocumentWidth;
  CallItemTextEditEvent(oldText, at);
  LaterSetBackLiveSpellingTo(itemNo, 0, true);
  Reformat_(fr, firstDI, lastDI, itemsAdded);
  CaretToItemStart(at);
  if (copiedMarker >= 0) UpdateRangeAfterMarkersOrSeq(copiedMarker, copiedMarker);
  DoAfterFormatAndCaretPositioning(true);
  return true;
}

}  // namespace tavrino::rv
