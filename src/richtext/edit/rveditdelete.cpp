// Backspace and Delete without a selection: the character, item, list marker or paragraph boundary next to
// the caret.
#include <algorithm>

#include "richtext/base/rvtext.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"

namespace tavrino::rv {

// The first and last draw items of the paragraph around the caret line, taken from the ends of
// CharEnds, which must not be empty. Callers ask before they change the items, as Reformat_ needs
// the old bounds together with the count of items added or removed.
void TRVEditRVData::CaretParaDrawItems(int& firstDI, int& lastDI) const {
  firstDI = CharEnds.front().DrawItemNo;
  lastDI = CharEnds.back().DrawItemNo;
  GetParaBoundsEx(firstDI, lastDI, firstDI, lastDI, true);
}

// Does nothing when the document is not formatted or the item number is out of range, so callers
// may pass a position computed before the change. Needs the new layout, so it comes after the
// reformatting.
void TRVEditRVData::CaretToItemPos(int itemNo, int offs, bool applyPara) {
  if (NotFormatted() || itemNo < 0 || itemNo >= ItemCount()) return;
  int d = -1, dOffs = 0;
  Item2DrawItem(itemNo, offs, d, dOffs, rvdpBetterBelow);
  if (d < 0) return;
  CaretDrawItemNo = d;
  SkipListMarkerCaret(true, dOffs);
  // OnChangeCaretLine takes the draw item's offset less 2, here and in every other call below.
  OnChangeCaretLine(dOffs - 2);
  ChangeCaret(false, true, false, true);
  if (applyPara) ApplyParaStyle(FCurParaStyleNo, rvscParaStyle, false, false);
}

namespace {

bool FullWidth(TCustomRVItemInfo* item) { return item->GetBoolValue(rvbpFullWidth); }

// The item that stores the start of the paragraph or line a shown item starts: hidden items right before it may.
int ShownRunStart(TCustomRVFormattedData& data, int itemNo) {
  // With item 4 hidden and starting the line, 5 hidden and 6 shown, a start at 6 steps back
  // through 5 and returns 4. When a shown item or the document's start is met first, the item
  // asked about is returned.
  for (int i = itemNo; !data.IsFromNewLine(i) && i > 0 && data.IsInvisibleItem(i - 1);)
    if (data.IsFromNewLine(--i)) return i;
  return itemNo;
}

}  // namespace

// Both the first caret place of the line and the very start of its item. A later line of a wrapped
// text item fails the second test, since its first offset is greater than the one before the item.
bool TRVEditRVData::IsCharOffsAtTheLineStartAndItemStart(int offs) const {
  if (offs != 0 || CharEnds.empty()) return false;
  const int itemNo = (*DrawItems)[CharEnds[0].DrawItemNo]->ItemNo;
  return GetCaretItemOffs(0) <= GetOffsBeforeItem(itemNo);
}

// The mirror test for Delete: the last caret place of the line, with nothing of the item left
// after it.
bool TRVEditRVData::IsCharOffsAtTheLineEndAndItemEnd(int offs) const {
  if (CharEnds.empty() || offs != int(CharEnds.size()) - 1) return false;
  const int itemNo = (*DrawItems)[CharEnds[size_t(offs)].DrawItemNo]->ItemNo;
  return GetCaretItemOffs(offs) >= GetOffsAfterItem(itemNo);
}

bool TRVEditRVData::IsEmptyTextItem(int itemNo) const {
  return GetItem(itemNo)->StyleNo >= 0 && ItemLength(itemNo) == 0;
}

// Asks the editor whether the document may change; without an editor the answer is yes. Each
// change asks this before its protection checks. The key press flag is up just for the question
// and is lowered on an exception too, unless it was already set on entry.
bool TRVEditRVData::GateChange(bool keyPress) {
  TCustomDaruZadeEdit* editor = Editor();
  if (!editor) return true;
  // Live spelling keeps its pending place while the gate is asked for a character deletion.
  const bool had = (State & rvstKeyPress) != 0;
  if (keyPress) State |= rvstKeyPress;
  bool allowed = false;
  try {
    allowed = editor->BeforeChange(false);
  } catch (...) {
    if (!had) State &= ~TRVStates(rvstKeyPress);
    throw;
  }
  if (!had) State &= ~TRVStates(rvstKeyPress);
  return allowed;
}

// How many characters ending at A, the 1-based index of the character before the caret, go at
// once. multiDelete outranks ctrl, and the surrogate test is reached when neither is set.
int TRVEditRVData::BackspaceCharCount(int itemNo, int a, bool ctrl, bool multiDelete) const {
  const TCustomRVItemInfo* item = GetItem(itemNo);
  const TRVRawByteString& s = item->ItemText;
  const TRVItemOptions options = item->ItemOptions;
  const bool unicode = (options & rvioUnicode) != 0;
  // The whole step back to the previous caret position: from 5 back to 3 removes 2. At least 1 is
  // returned, so the key makes progress.
  if (multiDelete) return std::max(1, a + 1 - PrevCharPosInItem(s, itemNo, a + 1));
  if (ctrl) {
    const TRVCodePage codePage = GetItemCodePage(itemNo);
    auto delim = [&](int pos) { return IsItemTextDelimiter(s, pos, codePage, options); };
    int n = 1;
    for (int i = a; i >= 2; --i, ++n) {
      const bool boundary = (delim(i - 1) && !delim(i)) ||
                            (!delim(i - 1) && !ItemTextCharIsSpace(s, i, options) && delim(i));
      if (boundary) break;
    }
    return n;
  }
  // A character beyond U+FFFF goes whole: half a surrogate pair left behind would be stored in files.
  if (unicode && a >= 2) {
    // Builds a UTF-16 unit from two bytes, low byte first; position 1 is at bytes 0 and 1.
    auto unit = [&](int pos) {
      const qsizetype i = (pos - 1) * qsizetype{2};
      return char16_t(uint8_t(s[i]) | uint8_t(s[i + 1]) << 8);
    };
    // The size is tested before any unit is read: A = 3 needs 6 bytes.
    if (2 * qsizetype(a) <= s.size() && QChar::isLowSurrogate(unit(a)) && QChar::isHighSurrogate(unit(a - 1)))
      return 2;
  }
  return 1;
}

// Sorts out the cases where Backspace removes nothing itself (protected paragraph, document start,
// full-width neighbour, wrapped line), then hands over to the line start or the inside of the
// line. Returns whether the document changed.
bool TRVEditRVData::OnBackSpacePress_(bool ctrl, bool multiDelete, bool fromNextLine) {
  if (NotFormatted() || CaretOffs < 0 || CaretOffs >= int(CharEnds.size())) return false;
  // A text-edit handler raising part-way takes the key back.
  TRVEditRollback rollback(*this);
  const int d = CharEnds[size_t(CaretOffs)].DrawItemNo;
  CaretDrawItemNo = d;
  int p = CharEnds[size_t(CaretOffs)].Offset;
  const int itemNo = (*DrawItems)[d]->ItemNo;
  TCustomRVItemInfo* item = GetItem(itemNo);
  // Coming from the line below, the caret counts as standing after the whole item. For a text of
  // length 20 whose last line begins at 11, P becomes 11, and BackspaceInsideLine finds 11 + 11 -
  // 2 = 20, the last character. For a non-text item 1 means the place after it.
  if (fromNextLine && d + 1 < DrawItems->Count() && (*DrawItems)[d + 1]->ItemNo != itemNo)
    p = item->StyleNo >= 0 ? ItemLength(itemNo) - (*DrawItems)[d]->Offs + 2 : 1;
  if (IsParaProtected(item->ParaNo, rvpaoReadOnly)) {
    Beep();
    return false;
  }
  if (IsCharOffsAtTheLineStartAndItemStart(CaretOffs)) {
    const int prev = GetPrevShownItemNo(itemNo);
    if (prev < 0) {
      // The removal of a page break here tells of itself.
      if (item->PageBreakBefore())
        if (TCustomDaruZadeEdit* editor = Editor()) editor->RemoveCurrentPageBreak();
      return false;
    }
    // Next to a full-width item the key moves the caret instead of deleting, except that an empty
    // text line after such an item can still be removed.
    if (FullWidth(item) || (FullWidth(GetItem(prev)) && !IsEmptyTextItem(itemNo))) {
      OnLeftPress(false, false);
      return false;
    }
    // A list marker drawn before the item is excluded, as the caret is then at the start of a list
    // line, which BackspaceAtLineStart handles.
    if (!IsFromNewLineSkippingInvisible(itemNo) && d > 0 && GetDrawItemStyleNo(d - 1) != rvsListMarker) {
      // A line that wraps between two items: the last character of the line above goes.
      CaretDrawItemNo = d - 1;
      OnChangeCaretLine(GetOffsAfterDrawItem(d - 1) - 2);
      CaretOffs = int(CharEnds.size()) - 1;
      const bool changed = OnBackSpacePress_(ctrl, multiDelete, true);
      ChangeCaret(false, true, false, true);
      return changed;
    }
  }
  // Opened after the returns above, so a key that beeps or just moves the caret starts no undo
  // sequence here.
  BeginUndoSequence(rvutDelete, true);
  if (CaretAtStart(false)) return BackspaceAtLineStart(itemNo);
  return BackspaceInsideLine(itemNo, p, ctrl, multiDelete);
}

// Offs is the item index at which the draw item begins and P the caret's offset in it, so A is the
// character before the caret: 1 + 4 - 2 = 3. A below 1 means nothing of this item lies before it.
bool TRVEditRVData::BackspaceInsideLine(int itemNo, int p, bool ctrl, bool multiDelete) {
  TCustomRVItemInfo* item = GetItem(itemNo);
  if (item->StyleNo >= 0) {
    const int a = (*DrawItems)[CaretDrawItemNo]->Offs + p - 2;
    if (a < 1) return false;
    const int n = BackspaceCharCount(itemNo, a, ctrl, multiDelete);
    // Removing every character takes the other path, so that no empty text item is left in the
    // middle of a line.
    if (n < ItemLength(itemNo)) return DeleteCharacters(itemNo, a, n);
  } else if (p != 1) {
    return false;
  }
  return RemoveWholeItemBeforeCaret(itemNo);
}

// An item alone on its line, or alone after a list marker, is replaced by an empty text item so
// that the line stays; otherwise the item itself goes. Hidden neighbours are skipped when deciding
// this.
bool TRVEditRVData::RemoveWholeItemBeforeCaret(int itemNo) {
  const bool startsLine =
      IsFromNewLineSkippingInvisible(itemNo) || (itemNo > 0 && GetItemStyle(itemNo - 1) == rvsListMarker);
  const bool endsLine = IsLineEndSkippingInvisible(itemNo);
  return startsLine && endsLine ? ReplaceByEmptyTextItem(itemNo) : DeleteItemBeforeCaret(itemNo);
}

// Removes the N characters that end at A: with A = 5 and N = 2 the deletion begins at index 4,
// where the caret also ends up.
bool TRVEditRVData::DeleteCharacters(int itemNo, int a, int n) {
  if (!GateChange(true)) return false;
  if (IsProtected(itemNo, rvprModifyProtect)) {
    Beep();
    return false;
  }
  int firstDI = 0, lastDI = 0;
  CaretParaDrawItems(firstDI, lastDI);
  // Measured before the deletion: a paragraph as wide as the document may be what sets its width,
  // and the shortened text could no longer tell that.
  const bool full = CalculateParaSectionMinWidthDef(itemNo) >= DocumentWidth;
  // A copy, because the event after the deletion is given the text as it was.
  const TRVRawByteString oldText = GetItem(itemNo)->ItemText;
  const int index = a - n + 1;
  Do_DeleteSubstring(itemNo, index, n);
  CallItemTextEditEvent(oldText, itemNo);
  if (TCustomDaruZadeEdit* editor = Editor()) editor->AdjustLiveSpellingOnDelete(this, itemNo, index, n);
  Reformat_(full, firstDI, lastDI, 0);
  CaretToItemPos(itemNo, index, false);
  DoAfterFormatAndCaretPositioning(true);
  return true;
}

// The order of the cases matters: a page break goes first, then the list marker, and the line
// itself is joined upwards only by a later key press. Each press thus undoes one property of the
// line start.
bool TRVEditRVData::BackspaceAtLineStart(int itemNo) {
  TCustomRVItemInfo* item = GetItem(itemNo);
  const int d = CaretDrawItemNo;
  if (item->PageBreakBefore()) {
    if (!GateChange(false)) return false;
    Do_PageBreak(itemNo, false);
    TCustomRVFormattedData::Format_(false, true, false, 0, GetFormatCanvas(), false, false, false, false, false);
    CaretToItemPos(itemNo, GetOffsBeforeItem(itemNo), false);
    DoAfterFormatAndCaretPositioning(true);
    Invalidate();
    return true;
  }
  // Removes the marker alone; the text after it keeps its line.
  if (d > 0 && GetDrawItemStyleNo(d - 1) == rvsListMarker) return DeleteItemBeforeCaret((*DrawItems)[d - 1]->ItemNo);
  if (IsEmptyTextItem(itemNo)) return DeleteEmptyItemAtCaret(itemNo);
  if (d > 0 && IsEmptyTextItem((*DrawItems)[d - 1]->ItemNo))
    return DeleteEmptyPrevItem((*DrawItems)[d - 1]->ItemNo, itemNo);
  const int prev = GetPrevShownItemNo(itemNo);
  // Two texts become one item only when they are direct neighbours. With a hidden item between
  // them, the paragraphs are joined and the items stay separate.
  if (prev == itemNo - 1 && CanMergeAdjacentItems(prev, GetItem(prev), item, true, false))
    return JoinWithPrevItem(itemNo);
  return JoinParaToPrevious(itemNo);
}

// Removes the empty line and puts the caret at the end of the shown item before it, or at the
// first shown item when there is none.
bool TRVEditRVData::DeleteEmptyItemAtCaret(int itemNo) {
  if (!GateChange(false)) return false;
  if (IsProtected(itemNo, rvprDeleteProtect) || IsParaProtected(GetItem(itemNo)->ParaNo, rvpaoReadOnly) ||
      HasPersistentCheckpoint(itemNo)) {
    Beep();
    return false;
  }
  int firstDI = 0, lastDI = 0;
  CaretParaDrawItems(firstDI, lastDI);
  bool fr = false;
  Do_DeleteItem(itemNo, fr);
  Reformat_(fr, firstDI, lastDI, -1);
  // Looked up after the deletion: itemNo now names whatever followed the removed item, so the
  // search still finds what stood before it.
  const int prev = GetPrevShownItemNo(itemNo);
  if (prev >= 0)
    CaretToItemPos(prev, GetOffsAfterItem(prev), true);
  else if (const int first = GetFirstShownItemNo(); first >= 0)
    CaretToItemPos(first, GetOffsBeforeItem(first), true);
  DoAfterFormatAndCaretPositioning(true);
  return true;
}

// Removes the empty text E above the caret's line, which moves up into its place. If E follows a
// list marker, the line joins that marker, and its own paragraph's checkpoints then matter as
// well.
bool TRVEditRVData::DeleteEmptyPrevItem(int e, int itemNo) {
  if (!GateChange(false)) return false;
  const bool afterMarker = e > 0 && GetItemStyle(e - 1) == rvsListMarker;
  if (IsProtected(e, rvprDeleteProtect) || IsParaProtected(GetItem(e)->ParaNo, rvpaoReadOnly) ||
      IsParaProtected(GetItem(itemNo)->ParaNo, rvpaoReadOnly) || ParaHasPersistentCheckpoint(e) ||
      (afterMarker && ParaHasPersistentCheckpoint(itemNo))) {
    Beep();
    return false;
  }
  int firstDI = 0, lastDI = 0;
  CaretParaDrawItems(firstDI, lastDI);
  // E is drawn just before the caret's draw item and may belong to another paragraph, so the range
  // is widened by one draw item first.
  GetParaBoundsEx(std::min(firstDI, CaretDrawItemNo - 1), lastDI, firstDI, lastDI, true);
  bool fr = false, f = false;
  // If E is not behind a line break, the line below must not stay one either, or it would be left
  // without the start of its paragraph.
  if (!GetItem(e)->BR()) {
    Do_BR(itemNo, false, f);
    fr = fr || f;
    // The line now starts the paragraph and takes its page break and cleared text flow.
    if (!afterMarker && !GetItem(e)->SameAsPrev()) {
      Do_PageBreak(itemNo, GetItem(e)->PageBreakBefore());
      Do_ClearTextFlow(itemNo, GetItem(e)->ClearLeft(), GetItem(e)->ClearRight());
    }
  }
  if (afterMarker) {
    Do_NewLine(itemNo, true, -1, f);
    fr = fr || f;
  }
  Do_DeleteItem(e, f);
  fr = fr || f;
  Reformat_(fr, firstDI, lastDI, -1);
  // E stood before the caret's item, so that item's number has dropped by one.
  CaretToItemPos(itemNo - 1, GetOffsBeforeItem(itemNo - 1), false);
  DoAfterFormatAndCaretPositioning(true);
  return true;
}

// Merges the item into the text before it. The old length is taken first, as it gives the caret
// place at the seam: after "abc" that is offset 4.
bool TRVEditRVData::JoinWithPrevItem(int itemNo) {
  if (!GateChange(false)) return false;
  if (IsParaProtected(GetItem(itemNo - 1)->ParaNo, rvpaoReadOnly) ||
      IsParaProtected(GetItem(itemNo)->ParaNo, rvpaoReadOnly) || IsProtected(itemNo, rvprParaStartProtect) ||
      ParaHasPersistentCheckpoint(itemNo)) {
    Beep();
    return false;
  }
  int firstDI = 0, lastDI = 0;
  CaretParaDrawItems(firstDI, lastDI);
  const int prev = itemNo - 1;
  const int length = ItemLength(prev);
  const TRVRawByteString oldText = GetItem(prev)->ItemText;
  Do_Concate(prev);
  CallItemTextEditEvent(oldText, prev);
  LaterSetBackLiveSpellingTo(prev, length + 1, true);
  FormatParasExact(firstDI, lastDI, -1, false);
  CaretToItemPos(prev, length + 1, true);
  DoAfterFormatAndCaretPositioning(true);
  return true;
}

// Makes the line continue the previous one without removing an item, hence the 0 given to
// Reformat_. The caret keeps its place before the same item.
bool TRVEditRVData::JoinParaToPrevious(int itemNo) {
  if (!GateChange(false)) return false;
  if (IsProtected(itemNo, rvprParaStartProtect) || IsParaProtected(GetItem(itemNo)->ParaNo, rvpaoReadOnly) ||
      (itemNo > 0 && IsParaProtected(GetItem(itemNo - 1)->ParaNo, rvpaoReadOnly)) ||
      ParaHasPersistentCheckpoint(itemNo)) {
    Beep();
    return false;
  }
  int firstDI = 0, lastDI = 0;
  CaretParaDrawItems(firstDI, lastDI);
  bool fr = false;
  // The start is cleared on the item that stores it, which may be a hidden one before the shown
  // item.
  Do_NewLine(ShownRunStart(*this, itemNo), true, -1, fr);
  Reformat_(fr, firstDI, lastDI, 0);
  CaretToItemPos(itemNo, GetOffsBeforeItem(itemNo), true);
  DoAfterFormatAndCaretPositioning(true);
  return true;
}

// The empty item is inserted at X before the old one, now X + 1, is deleted, so the line always
// has an item and the count ends unchanged. It keeps the old line start and line break, but takes
// the current text and paragraph styles.
bool TRVEditRVData::ReplaceByEmptyTextItem(int x) {
  if (!GateChange(false)) return false;
  TCustomRVItemInfo* item = GetItem(x);
  if (IsParaProtected(item->ParaNo, rvpaoReadOnly) || IsProtected(x, rvprDeleteProtect)) {
    Beep();
    return false;
  }
  int firstDI = 0, lastDI = 0;
  CaretParaDrawItems(firstDI, lastDI);
  const bool wasText = item->StyleNo >= 0;
  const TRVRawByteString oldText = wasText ? item->ItemText : TRVRawByteString();
  std::unique_ptr<TCustomRVItemInfo> empty =
      CreateTextItem(int32_t{0}, FCurParaStyleNo, item->BR(), item->SameAsPrev(), FCurTextStyleNo);
  // The tag is kept only if the style stays the same.
  if (empty->StyleNo == item->StyleNo) empty->Tag = CopyItemTag(item->Tag, TagsArePChars());
  // A page break and cleared text flow stay with the line start they belonged to.
  if (!item->SameAsPrev()) {
    empty->SetPageBreakBefore(item->PageBreakBefore());
    empty->SetClearLeft(item->ClearLeft());
    empty->SetClearRight(item->ClearRight());
  }
  bool fr = false, f = false;
  Do_InsertItem(x, TRVRawByteString(), std::move(empty), false, f);
  fr = fr || f;
  // The checkpoint moves onto the empty item before the old one goes.
  if (GetItem(x + 1)->Checkpoint) Do_MoveCP(x + 1, x);
  Do_DeleteItem(x + 1, f);
  fr = fr || f;
  if (wasText) CallItemTextEditEvent(oldText, x);
  LaterSetBackLiveSpellingTo(x, 0, true);
  Reformat_(fr, firstDI, lastDI, 0);
  CaretToItemPos(x, 1, false);
  DoAfterFormatAndCaretPositioning(true);
  return true;
}

// ---- Delete

bool TRVEditRVData::OnDeletePress_(bool ctrl, bool movedFromLineEnd) {
  // The counterpart of OnBackSpacePress_: joins with what follows are done here, while characters
  // and items inside the line are removed by stepping forward and pressing Backspace.
  if (NotFormatted() || CaretOffs < 0 || CaretOffs >= int(CharEnds.size())) return false;
  TRVEditRollback rollback(*this);
  const int d = CharEnds[size_t(CaretOffs)].DrawItemNo;
  CaretDrawItemNo = d;
  const int itemNo = (*DrawItems)[d]->ItemNo;
  TCustomRVItemInfo* item = GetItem(itemNo);
  if (IsParaProtected(item->ParaNo, rvpaoReadOnly)) {
    Beep();
    return false;
  }
  const bool atEnd = IsCharOffsAtTheLineEndAndItemEnd(CaretOffs);
  const int next = GetNextShownItemNo(itemNo);
  if (atEnd) {
    if (FullWidth(item) || (next >= 0 && FullWidth(GetItem(next)) && !IsEmptyTextItem(itemNo))) {
      OnRightPress(false, false);
      return false;
    }
    // At the document's end nothing follows to delete, but an empty last item can still be removed
    // as Backspace would do it.
    if (next < 0) return IsEmptyTextItem(itemNo) && OnBackSpacePress_(false, false, false);
    if (!IsFromNewLineSkippingInvisible(next)) {
      // The paragraph wraps between the two items: Delete goes on at the start of the next line.
      int nd = -1;
      Item2FirstDrawItem(next, nd);
      if (nd < 0) return false;
      CaretDrawItemNo = nd;
      OnChangeCaretLine(GetOffsBeforeDrawItem(nd) - 2);
      CaretOffs = 0;
      const bool changed = OnDeletePress_(ctrl, true);
      ChangeCaret(false, true, false, true);
      return changed;
    }
  }
  BeginUndoSequence(rvutDelete, true);
  // Past this point a NEXT passed on is a valid item that starts a new line.
  return atEnd ? DeleteAtLineEnd(itemNo, next) : DeleteByBackspace(ctrl, movedFromLineEnd);
}

// Moves the caret over the next character or item and lets Backspace remove it, with multiDelete
// set so that exactly the caret step just made is taken.
bool TRVEditRVData::DeleteByBackspace(bool ctrl, bool movedFromLineEnd) {
  const int d = CaretDrawItemNo;
  if (d >= DrawItems->Count()) return false;
  if (CaretAtLineEnd()) {
    if (d + 1 >= DrawItems->Count()) return false;
    const TRVDrawLineInfo* dli = (*DrawItems)[d];
    const TRVDrawLineInfo* nextDI = (*DrawItems)[d + 1];
    CaretDrawItemNo = d + 1;
    OnChangeCaretLine(GetOffsBeforeDrawItem(d + 1) - 2);
    CaretOffs = 0;
    // A character at the wrap may be in neither line. After a line with Offs 1 and Length 10, a
    // next Offs of 11 leaves no gap and Delete goes on there; an Offs of 12 leaves character 11
    // out, and Backspace from the new line's start removes it.
    const bool changed = nextDI->ItemNo == dli->ItemNo && nextDI->Offs <= dli->Offs + dli->Length
                             ? OnDeletePress_(ctrl, true)
                             : OnBackSpacePress_(false, true, false);
    ChangeCaret(false, true, false, true);
    return changed;
  }
  // The same gap at the start of a text item: if its first line begins at Offs 2, the caret
  // already stands after character 1. Stepping on would delete a drawn character instead.
  const bool stay = movedFromLineEnd && d > 0 && (*DrawItems)[d - 1]->ItemNo != (*DrawItems)[d]->ItemNo &&
                    GetItem((*DrawItems)[d]->ItemNo)->StyleNo >= 0 && (*DrawItems)[d]->Offs > 1;
  if (!stay) {
    ++CaretOffs;
    CaretDrawItemNo = CharEnds[size_t(CaretOffs)].DrawItemNo;
  }
  bool changed = false;
  // DeleteWordForward returning true means it has dealt with the key, even when the change was
  // refused, so Backspace is not tried after a refusal.
  if (!(ctrl && !stay && DeleteWordForward(changed))) changed = OnBackSpacePress_(false, true, false);
  ChangeCaret(false, true, false, true);
  return changed;
}

// Counts from the character A onwards. "ab cd" from 1 gives 3, the word and its space; "ab," gives
// 2, as the comma is a boundary.
int TRVEditRVData::WordForwardCharCount(int itemNo, int a) const {
  const TCustomRVItemInfo* item = GetItem(itemNo);
  const TRVRawByteString& s = item->ItemText;
  const TRVItemOptions options = item->ItemOptions;
  const TRVCodePage codePage = GetItemCodePage(itemNo);
  auto delim = [&](int pos) { return IsItemTextDelimiter(s, pos, codePage, options); };
  // The boundaries of Ctrl+Backspace, met going the other way: a word's start, or punctuation right after a word.
  const int length = ItemLength(itemNo);
  int n = 1;
  for (int i = a + 1; i <= length; ++i, ++n) {
    const bool boundary = (delim(i - 1) && !delim(i)) ||
                          (!delim(i - 1) && !ItemTextCharIsSpace(s, i, options) && delim(i));
    if (boundary) break;
  }
  return n;
}

// Returns false, with nothing touched, when the word run is no longer than the single step already
// made; CHANGED is set only when true is returned.
bool TRVEditRVData::DeleteWordForward(bool& changed) {
  const int d = CaretDrawItemNo;
  const int itemNo = (*DrawItems)[d]->ItemNo;
  if (GetItem(itemNo)->StyleNo < 0) return false;
  // The caret stands one whole character further on; that character starts the word run.
  const int last = (*DrawItems)[d]->Offs + CharEnds[size_t(CaretOffs)].Offset - 2;
  if (last < 1) return false;
  const int passed = BackspaceCharCount(itemNo, last, false, true);
  const int first = last + 1 - passed;
  const int n = std::max(passed, WordForwardCharCount(itemNo, first));
  if (n <= passed) return false;
  // In "ab cd" with the caret moved past "a", LAST and FIRST are 1 and N is 3, so characters 1 to
  // 3 go.
  changed = first == 1 && n >= ItemLength(itemNo) ? RemoveWholeItemBeforeCaret(itemNo)
                                                  : DeleteCharacters(itemNo, first + n - 1, n);
  return true;
}

// Empty items are tested first, since removing one leaves the neighbouring line's own paragraph
// start alone instead of joining text.
bool TRVEditRVData::DeleteAtLineEnd(int itemNo, int next) {
  if (IsEmptyTextItem(itemNo)) return DeleteEmptyItemForward(itemNo, true);
  if (IsEmptyTextItem(next)) return DeleteEmptyItemForward(next, false);
  if (next == itemNo + 1 && CanMergeAdjacentItems(itemNo, GetItem(itemNo), GetItem(next), true, false))
    return JoinWithNextItem(itemNo);
  return JoinNextParagraph(next);
}

// Deletes the empty item E together with a list marker right before it. caretAfter tells that the
// caret was in E, so it goes to what takes E's place; otherwise it stays at the end of the item
// before.
bool TRVEditRVData::DeleteEmptyItemForward(int e, bool caretAfter) {
  if (!GateChange(false)) return false;
  const bool afterMarker = e > 0 && GetItemStyle(e - 1) == rvsListMarker;
  if (IsProtected(e, rvprDeleteProtect) || IsParaProtected(GetItem(e)->ParaNo, rvpaoReadOnly) ||
      ParaHasPersistentCheckpoint(e) || (afterMarker && IsProtected(e - 1, rvprDeleteProtect))) {
    Beep();
    return false;
  }
  int firstDI = 0, lastDI = 0;
  CaretParaDrawItems(firstDI, lastDI);
  int nd = -1;
  if (e + 1 < ItemCount()) Item2FirstDrawItem(e + 1, nd);
  // The line after E may become part of the change, so its paragraph is included in the range to
  // format.
  if (nd >= 0) GetParaBoundsEx(firstDI, std::max(lastDI, nd), firstDI, lastDI, true);
  int updateFrom = -1, lastMarkerIndex = -1, lastSeqIndex = -1;
  TRVIntegerList listNos;
  QStringList seqNames;
  const int first = afterMarker ? e - 1 : e;
  // The numbering data is gathered while the marker still exists; after the deletion it could not
  // be read from it.
  if (afterMarker)
    PrepareForUpdateRangeAfterMarkersOrSeq(first, e, true, updateFrom, lastMarkerIndex, lastSeqIndex, listNos,
                                           seqNames);
  bool fr = false, f = false;
  if (caretAfter && e + 1 < ItemCount() && !GetItem(e)->BR()) {
    Do_BR(e + 1, false, f);
    fr = fr || f;
    // The line now starts the paragraph and takes its page break and cleared text flow, as with Backspace.
    if (!afterMarker && !GetItem(e)->SameAsPrev()) {
      Do_PageBreak(e + 1, GetItem(e)->PageBreakBefore());
      Do_ClearTextFlow(e + 1, GetItem(e)->ClearLeft(), GetItem(e)->ClearRight());
    }
  }
  // E goes before its marker: in the other order E would have a new number.
  Do_DeleteItem(e, f);
  fr = fr || f;
  int added = -1;
  if (afterMarker) {
    Do_DeleteItem(e - 1, f);
    fr = fr || f;
    --added;
  }
  int targetItem = -1, targetOffs = 0;
  if (caretAfter && first < ItemCount()) {
    targetItem = first;
    targetOffs = GetOffsBeforeItem(first);
    SkipListMarkerPos(targetItem, targetOffs, true);
  } else if (first > 0) {
    targetItem = first - 1;
    targetOffs = GetOffsAfterItem(first - 1);
  }
  LaterSetBackLiveSpellingTo(std::max(first - 1, 0), 0, true);
  // Only a layout of the whole document shows the later numbers.
  const bool whole = Reformat_(fr, firstDI, lastDI, added);
  if (targetItem >= 0) CaretToItemPos(targetItem, targetOffs, !caretAfter);
  // updateFrom was taken before the deletions; the negative count of removed items turns it into
  // the present number.
  if (afterMarker && !whole) UpdateAfterMarkersOrSeq(updateFrom + added, lastMarkerIndex, lastSeqIndex, listNos, seqNames);
  DoAfterFormatAndCaretPositioning(true);
  return true;
}

bool TRVEditRVData::JoinWithNextItem(int itemNo) {
  if (!GateChange(false)) return false;
  if (IsParaProtected(GetItem(itemNo)->ParaNo, rvpaoReadOnly) ||
      IsParaProtected(GetItem(itemNo + 1)->ParaNo, rvpaoReadOnly) || IsProtected(itemNo + 1, rvprParaStartProtect) ||
      ParaHasPersistentCheckpoint(itemNo + 1)) {
    Beep();
    return false;
  }
  int firstDI = 0, lastDI = 0;
  CaretParaDrawItems(firstDI, lastDI);
  int nd = -1;
  Item2FirstDrawItem(itemNo + 1, nd);
  if (nd >= 0) GetParaBoundsEx(firstDI, std::max(lastDI, nd), firstDI, lastDI, true);
  const bool full = CalculateParaSectionMinWidthDef(itemNo) >= DocumentWidth;
  // Taken before the merge, when it is still the seam; afterwards the item's end would be the end
  // of the joined text.
  const int offs = GetOffsAfterItem(itemNo);
  const TRVRawByteString oldText = GetItem(itemNo)->ItemText;
  Do_Concate(itemNo);
  CallItemTextEditEvent(oldText, itemNo);
  LaterSetBackLiveSpellingTo(itemNo, offs, true);
  Reformat_(full, firstDI, lastDI, -1);
  CaretToItemPos(itemNo, offs, true);
  DoAfterFormatAndCaretPositioning(true);
  return true;
}

// Joins the line starting at J to the one before. If J is a list marker it is deleted too, and the
// text behind it may then merge with the previous text, so up to two items disappear.
bool TRVEditRVData::JoinNextParagraph(int j) {
  if (!GateChange(false)) return false;
  const bool marker = GetItemStyle(j) == rvsListMarker;
  if ((j > 0 && IsParaProtected(GetItem(j - 1)->ParaNo, rvpaoReadOnly)) ||
      IsParaProtected(GetItem(j)->ParaNo, rvpaoReadOnly) || IsProtected(j, rvprParaStartProtect) ||
      ParaHasPersistentCheckpoint(j) || (marker && IsProtected(j, rvprDeleteProtect))) {
    Beep();
    return false;
  }
  int firstDI = 0, lastDI = 0;
  CaretParaDrawItems(firstDI, lastDI);
  int nd = -1;
  Item2FirstDrawItem(j, nd);
  if (nd >= 0) GetParaBoundsEx(firstDI, std::max(lastDI, nd), firstDI, lastDI, true);
  int updateFrom = -1, lastMarkerIndex = -1, lastSeqIndex = -1;
  TRVIntegerList listNos;
  QStringList seqNames;
  if (marker)
    PrepareForUpdateRangeAfterMarkersOrSeq(j, j, true, updateFrom, lastMarkerIndex, lastSeqIndex, listNos, seqNames);
  bool fr = false, f = false;
  int added = 0;
  Do_NewLine(ShownRunStart(*this, j), true, -1, f);
  fr = fr || f;
  // The caret's target is fixed before the marker is deleted. It lies before J, so its number and
  // offset hold through the deletion and the merge.
  const int prev = GetPrevShownItemNo(j);
  const int targetItem = prev >= 0 ? prev : j;
  int targetOffs = prev >= 0 ? GetOffsAfterItem(prev) : GetOffsBeforeItem(j);
  if (marker) {
    Do_DeleteItem(j, f);
    fr = fr || f;
    --added;
    if (j > 0 && j < ItemCount() && CanMergeAdjacentItems(j - 1, GetItem(j - 1), GetItem(j), false, false)) {
      Do_Concate(j - 1);
      --added;
    }
  }
  const bool whole = Reformat_(fr, firstDI, lastDI, added);
  CaretToItemPos(targetItem, targetOffs, true);
  if (marker && !whole) UpdateAfterMarkersOrSeq(updateFrom + added, lastMarkerIndex, lastSeqIndex, listNos, seqNames);
  DoAfterFormatAndCaretPositioning(true);
  return true;
}

// Deletes the item X and repairs the line around it: the neighbours merge, or the follower takes
// over the line start that X held.
bool TRVEditRVData::DeleteItemBeforeCaret(int x) {
  TCustomDaruZadeEdit* editor = Editor();
  if (editor && !editor->BeforeChange(false)) return false;
  // Moving the checkpoint comes last in the test, so it is not attempted when protection already
  // refuses the deletion.
  if (IsParaProtected(GetItem(x)->ParaNo, rvpaoReadOnly) || IsProtected(x, rvprDeleteProtect) ||
      !MovePersistentCheckpoint(x, false)) {
    Beep();
    return false;
  }
  int firstDI = 0, lastDI = 0;
  CaretParaDrawItems(firstDI, lastDI);
  // The caret goes to the end of what is shown before X, not into hidden text there.
  const int shownBefore = GetPrevShownItemNo(x);
  int targetItem = shownBefore, targetOffs = shownBefore >= 0 ? GetOffsAfterItem(shownBefore) : 0;
  const int joinOffs = x > 0 ? GetOffsAfterItem(x - 1) : 0;
  int updateFrom = -1, lastMarkerIndex = -1, lastSeqIndex = -1;
  TRVIntegerList listNos;
  QStringList seqNames;
  PrepareForUpdateRangeAfterMarkersOrSeq(x, x, true, updateFrom, lastMarkerIndex, lastSeqIndex, listNos, seqNames);
  // The width and the flags below are read before the deletion, as they belong to the item being
  // removed. An item as wide as the document calls for a full layout.
  const int width = CalculateMinItemWidthPlusEx(x);
  const TCustomRVItemInfo* item = GetItem(x);
  const bool continued = item->SameAsPrev(), br = item->BR(), pageBreak = item->PageBreakBefore(),
             clearLeft = item->ClearLeft(), clearRight = item->ClearRight();
  bool fr = false, f = false;
  int added = -1;
  Do_DeleteItem(x, f);
  fr = fr || f;
  // A follower that continues the line loses its predecessor here. If X was itself inside the
  // line, the two sides now touch: "ab", picture, "cd" becomes "abcd" with the seam at offset 3.
  // If X started the line, the follower must start it instead.
  if (x < ItemCount() && GetItem(x)->SameAsPrev()) {
    if (continued && x > 0) {
      if (CanMergeAdjacentItems(x - 1, GetItem(x - 1), GetItem(x), false, false)) {
        Do_Concate(x - 1);
        --added;
        LaterSetBackLiveSpellingTo(x - 1, joinOffs, true);
      }
    } else {
      Do_NewLine(x, false, -1, f);
      fr = fr || f;
      Do_BR(x, br, f);
      fr = fr || f;
      Do_PageBreak(x, pageBreak);
      Do_ClearTextFlow(x, clearLeft, clearRight);
      targetItem = x;
      targetOffs = GetOffsBeforeItem(x);
    }
  }
  const bool whole = Reformat_(fr || width >= DocumentWidth, firstDI, lastDI, added);
  // Nothing shown stood before X and no follower took its line start, so the caret falls back to
  // the first item.
  if (targetItem < 0) {
    targetItem = 0;
    targetOffs = GetOffsBeforeItem(0);
  }
  CaretToItemPos(targetItem, targetOffs, false);
  if (!whole) UpdateAfterMarkersOrSeq(updateFrom + added, lastMarkerIndex, lastSeqIndex, listNos, seqNames);
  DoAfterFormatAndCaretPositioning(true);
  return true;
}

}  // namespace tavrino::rv
