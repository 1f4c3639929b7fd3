// Text style conversion: the editor's handler maps each text style of the selection (and the current style)
// to a new one. Items are split at the selection's ends, converted from the last backwards so the indices
// still to do stay valid, then neighbours that became alike are joined; only the touched paragraphs are
// laid out again and the selection comes back over the same characters, in its direction.
#include <algorithm>

#include "richtext/base/rvfinally.h"
#include "richtext/base/rvtext.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

// Carries one conversion over the items of a selection. The caller picks Whole, Head, Tail or
// Middle by how much of an item is selected, then calls JoinAlike once. The changes go through Do_
// methods of D, so the caller must have an undo sequence open. SelStartItem to SelEndOffs and
// ItemsAdded have to follow each insertion and join, because the caller lays out the document and
// restores the selection from them.
class TRVStyleConverter {
 public:
  TRVStyleConverter(TRVEditRVData& data, int userData, TRVEStyleConversionType convType, bool recursive)
      : D(data), Editor(data.Editor()), UserData(userData), ConvType(convType), Recursive(recursive) {
    ClearTag = Editor && (Editor->EditorOptions & rvoClearTagOnStyleApp);
  }

  // The answer starts out as the old style, so a missing handler, or one that leaves it alone,
  // means no change.
  int Ask(int styleNo, int paraNo, bool appliedToText) const {
    int newStyleNo = styleNo;
    if (Editor && Editor->FCurStyleConversion)
      Editor->FCurStyleConversion(Editor, styleNo, paraNo, UserData, appliedToText, newStyleNo);
    return newStyleNo;
  }

  // An item that must not be split is converted as a whole even when only part of it is selected.
  bool SplitProtected(int itemNo) const { return D.IsProtected(itemNo, rvprStyleSplitProtect); }

  void Whole(int itemNo);
  void Head(int itemNo, int endOffs);
  void Tail(int itemNo, int startOffs, bool oneItem);
  void Middle(int itemNo, int startOffs, int endOffs);
  void JoinAlike();

  TRVEditRVData& D;
  TCustomDaruZadeEdit* Editor;
  int UserData;
  TRVEStyleConversionType ConvType;
  bool Recursive, ClearTag = false;
  // Net change in the number of items: insertions raise it and joins lower it, so it can end below
  // zero. The layout uses it to match the old draw item range to the changed items.
  int ItemsAdded = 0;
  // Selection bounds in item numbers and offsets, with the start before the end whatever the
  // direction; the caller seeds them before converting.
  int SelStartItem = 0, SelStartOffs = 0, SelEndItem = 0, SelEndOffs = 0;

 private:
  // The new style of text item itemNo; -1 when the handler keeps it.
  int NewStyleOf(int itemNo) const {
    TCustomRVItemInfo* item = D.GetItem(itemNo);
    const int newStyleNo = Ask(D.GetActualStyle(item), item->ParaNo, true);
    // The handler is asked about the actual style, but its answer is compared with the stored
    // StyleNo, which is the value that would be replaced.
    return newStyleNo == item->StyleNo ? -1 : newStyleNo;
  }
  // Text of item itemNo in the raw form of style newStyleNo.
  TRVRawByteString Reencoded(int itemNo, const TRVRawByteString& raw, int newStyleNo) const {
    TCustomRVItemInfo* item = D.GetItem(itemNo);
    const TRVStyle* style = D.GetRVStyle();
    const int oldActual = D.GetActualStyle(item);
    const int newActual = D.GetActualStyleEx(newStyleNo, item->ParaNo);
    // The old form is read from the item's own flag, so this must be called before the item is
    // given its new style.
    const bool oldU = (item->ItemOptions & rvioUnicode) != 0;
    // A style number outside the table, or no style object at all, counts as not Unicode.
    const bool newU = style && newActual >= 0 && newActual < style->TextStyles().Count() &&
                      style->TextStyles().GetItem(newActual)->Unicode;
    // Only a change between 8-bit and Unicode rewrites the bytes; between two 8-bit styles the
    // text is returned as it is, even if their code pages differ.
    if (oldU == newU) return raw;
    return StringToItemText(ItemTextToString(raw, oldU, D.GetStyleCodePage(oldActual)), newU,
                            D.GetStyleCodePage(newActual));
  }
  // Gives item itemNo style newStyleNo, its text re-encoded when the style differs in Unicode-ness.
  void Restyle(int itemNo, int newStyleNo);
  // A new text item before itemNo takes over its paragraph start, page break, text flow and checkpoint;
  // itemNo + 1 (the source) then continues the paragraph.
  void InsertBefore(int itemNo, const TRVRawByteString& text, const TRVTag& tag, int styleNo);
  void InsertAfter(int itemNo, const TRVRawByteString& text, const TRVTag& tag, int styleNo);
};

void TRVStyleConverter::Whole(int itemNo) {
  TCustomRVItemInfo* item = D.GetItem(itemNo);
  // Items with a negative style number are not text and carry out the conversion themselves, with
  // the same user data and the recursion choice.
  if (item->StyleNo < 0) {
    item->ApplyStyleConversion(&D, itemNo, UserData, ConvType, Recursive);
    return;
  }
  const int newStyleNo = NewStyleOf(itemNo);
  if (newStyleNo < 0) return;
  // The tag is cleared only once the style is known to change; text whose style the handler keeps
  // also keeps its tag.
  if (ClearTag) D.Do_Tag(itemNo, int32_t{0}, false);
  Restyle(itemNo, newStyleNo);
}

void TRVStyleConverter::Restyle(int itemNo, int newStyleNo) {
  // The text changes form through its own primitive, so that undo gives back the exact old text. Between the
  // two steps the item holds UTF-16 under the 8-bit flag, never 8-bit text of odd length under the Unicode
  // flag; undo and redo pass through the same state.
  TCustomRVItemInfo* item = D.GetItem(itemNo);
  const TRVRawByteString text = Reencoded(itemNo, item->ItemText, newStyleNo);
  // Three letters take 3 bytes in 8-bit form and 6 in UTF-16. Leaving Unicode, the flag goes first
  // while the text is still 6 bytes; entering it, the text grows to 6 before the flag is set.
  if (item->ItemOptions & rvioUnicode) {
    D.Do_StyleNo(itemNo, newStyleNo);
    D.Do_ChangeTextR(itemNo, text);
  } else {
    D.Do_ChangeTextR(itemNo, text);
    D.Do_StyleNo(itemNo, newStyleNo);
  }
}

void TRVStyleConverter::InsertBefore(int itemNo, const TRVRawByteString& text, const TRVTag& tag, int styleNo) {
  TCustomRVItemInfo* source = D.GetItem(itemNo);
  std::unique_ptr<TCustomRVItemInfo> item =
      D.CreateTextItem(tag, source->ParaNo, source->BR(), source->SameAsPrev(), styleNo);
  item->SetPageBreakBefore(source->PageBreakBefore());
  item->SetClearLeft(source->ClearLeft());
  item->SetClearRight(source->ClearRight());
  bool fr = false;
  D.Do_InsertItem(itemNo, text, std::move(item), false, fr);
  // The insertion has pushed the source to itemNo + 1. Its checkpoint is copied to the new item
  // before it is deleted, because cp points at the source's own one.
  if (TRVCPInfo* cp = D.GetItem(itemNo + 1)->Checkpoint) {
    D.Do_AddCP(itemNo, cp->CreateCopy(D.TagsArePChars()));
    D.Do_DeleteCP(itemNo + 1);
  }
  ++ItemsAdded;
  D.Do_NewLine(itemNo + 1, true, -1, fr);
}

// The new item is created as a continuation of the paragraph, with no line break. The source keeps
// its index, but items behind it move up by one, and the caller has to adjust the selection for
// that.
void TRVStyleConverter::InsertAfter(int itemNo, const TRVRawByteString& text, const TRVTag& tag, int styleNo) {
  std::unique_ptr<TCustomRVItemInfo> item = D.CreateTextItem(tag, D.GetItem(itemNo)->ParaNo, false, true, styleNo);
  bool fr = false;
  D.Do_InsertItem(itemNo + 1, text, std::move(item), false, fr);
  ++ItemsAdded;
}

// Converts the characters before endOffs, which is itself excluded. For "abcdef" and endOffs 4,
// "abc" moves to a new item in front and "def" stays in the source with its old style.
void TRVStyleConverter::Head(int itemNo, int endOffs) {
  const int newStyleNo = NewStyleOf(itemNo);
  if (newStyleNo < 0) return;
  TCustomRVItemInfo* item = D.GetItem(itemNo);
  const TRVRawByteString head = ItemTextCopy(item->ItemText, 1, endOffs - 1, item->ItemOptions);
  D.Do_DeleteSubstring(itemNo, 1, endOffs - 1);
  // With endOffs at 1 there is nothing to convert; inserting would leave an empty item.
  if (head.isEmpty()) return;
  const TRVTag tag = ClearTag ? TRVTag(int32_t{0}) : CopyItemTag(item->Tag, D.TagsArePChars());
  InsertBefore(itemNo, Reencoded(itemNo, head, newStyleNo), tag, newStyleNo);
  // The converted piece now has the source's old number, so the selection ends after its last
  // character and not in the remainder.
  SelEndItem = itemNo;
  SelEndOffs = D.GetOffsAfterItem(itemNo);
}

// Converts the characters from startOffs on. For "abcdef" and startOffs 4 the length is 6 - 4 + 1
// = 3, so "def" goes to a new item behind the source; startOffs 7 gives 0 and nothing is inserted.
void TRVStyleConverter::Tail(int itemNo, int startOffs, bool oneItem) {
  const int newStyleNo = NewStyleOf(itemNo);
  if (newStyleNo < 0) return;
  TCustomRVItemInfo* item = D.GetItem(itemNo);
  const TRVRawByteString tail =
      ItemTextCopy(item->ItemText, startOffs, D.ItemLength(itemNo) - startOffs + 1, item->ItemOptions);
  D.Do_DeleteSubstring(itemNo, startOffs, -1);
  if (tail.isEmpty()) return;
  const TRVTag tag = ClearTag ? TRVTag(int32_t{0}) : CopyItemTag(item->Tag, D.TagsArePChars());
  InsertAfter(itemNo, Reencoded(itemNo, tail, newStyleNo), tag, newStyleNo);
  // The start is put at the end of the shortened source, the same place in the text as the start
  // of the new piece.
  SelStartItem = itemNo;
  SelStartOffs = D.GetOffsAfterItem(itemNo);
  if (oneItem) {
    SelEndItem = itemNo + 1;
    SelEndOffs = D.GetOffsAfterItem(itemNo + 1);
  } else {
    // The selection ends in a later item, which the insertion has moved up: a selection over items
    // 2 to 5 now ends in 6.
    ++SelEndItem;
  }
}

// Cuts the item in three and restyles the centre. For "abcdef" with offsets 3 and 5 the pieces are
// "ab", "cd" and "ef". The source item keeps "cd" and gets the new style, while new items with the
// old style and tag take the other two.
void TRVStyleConverter::Middle(int itemNo, int startOffs, int endOffs) {
  const int newStyleNo = NewStyleOf(itemNo);
  if (newStyleNo < 0) return;
  TCustomRVItemInfo* item = D.GetItem(itemNo);
  const TRVItemOptions options = item->ItemOptions;
  const int length = D.ItemLength(itemNo);
  const TRVRawByteString head = ItemTextCopy(item->ItemText, 1, startOffs - 1, options);
  const TRVRawByteString middle = ItemTextCopy(item->ItemText, startOffs, endOffs - startOffs, options);
  const TRVRawByteString tail = ItemTextCopy(item->ItemText, endOffs, length - endOffs + 1, options);
  const TRVTag ownTag = CopyItemTag(item->Tag, D.TagsArePChars());
  const int ownStyle = item->StyleNo;
  if (!head.isEmpty()) {
    InsertBefore(itemNo, head, ownTag, ownStyle);
    // Inserting the head pushed the source up by one; from here on itemNo must mean the source
    // again.
    ++itemNo;
  }
  if (!tail.isEmpty()) {
    InsertAfter(itemNo, tail, ownTag, ownStyle);
    // With neither head nor middle, the tail item holds all of the text, so the checkpoint goes
    // along with it.
    if (head.isEmpty() && middle.isEmpty())
      if (TRVCPInfo* cp = D.GetItem(itemNo)->Checkpoint) {
        D.Do_AddCP(itemNo + 1, cp->CreateCopy(D.TagsArePChars()));
        D.Do_DeleteCP(itemNo);
      }
  }
  if (ClearTag) D.Do_Tag(itemNo, int32_t{0}, false);
  // The tail is cut before the head because both offsets count from the start of the full text;
  // removing "ab" first would make endOffs 5 point past "ef".
  if (!tail.isEmpty()) D.Do_DeleteSubstring(itemNo, endOffs, -1);
  if (!head.isEmpty()) D.Do_DeleteSubstring(itemNo, 1, startOffs - 1);
  Restyle(itemNo, newStyleNo);
  SelStartItem = std::max(itemNo - 1, 0);
  // The start is the end of the preceding item. When the source is item 0 there is none, and the
  // offset before the source itself is used.
  SelStartOffs = itemNo > 0 ? D.GetOffsAfterItem(itemNo - 1) : D.GetOffsBeforeItem(itemNo);
  SelEndItem = itemNo;
  SelEndOffs = D.GetOffsAfterItem(itemNo);
}

void TRVStyleConverter::JoinAlike() {
  const int last = D.ItemCount() - 1;
  // The range takes in the item after the selection and, through c - 1, the one before it, since
  // either may now match a converted piece. For a selection over items 3 to 4 the pairs tried are
  // 4/5, 3/4 and 2/3. The limit is fixed here because SelEndItem changes during the loop.
  const int from = std::min(SelEndItem + 1, last);
  // The loop compares with c - 1, so it must stop at 1 even when the selection starts in item 0.
  const int downTo = std::max(SelStartItem, 1);
  D.LaterSetBackLiveSpellingTo(std::max(SelStartItem - 1, 0), 0, true);
  if (from >= 0) D.GetItem(from)->ClearWordPainters(0);
  for (int c = from; c >= downTo; --c) {
    if (D.CanMergeAdjacentItems(c - 1, D.GetItem(c - 1), D.GetItem(c), false, false)) {
      --ItemsAdded;
      // The length is read before Do_Concate makes the predecessor longer. A selection end at
      // offset 3 of item 5, behind a predecessor of 4 characters, becomes offset 7 of item 4.
      const int length = D.ItemLength(c - 1);
      // A selection end in the joined item moves into its predecessor, one after it down by one.
      for (auto [item, offs] : {std::pair<int*, int*>{&SelEndItem, &SelEndOffs}, {&SelStartItem, &SelStartOffs}}) {
        if (*item == c) {
          *item = c - 1;
          *offs += length;
        } else if (*item > c) {
          --*item;
        }
      }
      D.Do_Concate(c - 1);
    }
    D.GetItem(c - 1)->ClearWordPainters(0);
  }
}

void TRVEditRVData::ApplyStyleConversion_(int userData, TRVEStyleConversionType convType, bool recursive) {
  // When the selection lies inside one item, such as its nested documents, that item converts it
  // and nothing else here changes.
  if (FPartialSelectedItem) {
    FPartialSelectedItem->ApplyStyleConversionToSubRVDatas(userData, true, convType);
    return;
  }
  TRVStyleConverter conv(*this, userData, convType, recursive);
  const TRVStyle* style = GetRVStyle();
  const int actualCur = GetActualCurStyleNo();
  // The current style is remembered as the previous one unless it is marked against automatic
  // switching; a style number that cannot be looked up is remembered too.
  if (!(style && actualCur >= 0 && actualCur < style->TextStyles().Count() &&
        style->TextStyles().GetItem(actualCur)->Protection.Has(rvprDoNotAutoSwitch)))
    FPrevTextStyleNo = FCurTextStyleNo;
  // The current style is asked for separately, with appliedToText false, and is only set after the
  // items are done.
  const int newCur = conv.Ask(FCurTextStyleNo, FCurParaStyleNo, false);

  // Without a selection only the current style changes, except when the caret stands in an empty
  // text item: that item is restyled too, so that the empty paragraph takes the new style.
  if (!SelectionExists(true, false)) {
    const bool caret = !NotFormatted() && CaretOffs >= 0 && CaretOffs < int(CharEnds.size());
    if (caret) {
      CaretDrawItemNo = CharEnds[size_t(CaretOffs)].DrawItemNo;
      const int itemNo = (*DrawItems)[CaretDrawItemNo]->ItemNo;
      if (GetItem(itemNo)->StyleNo >= 0 && ItemLength(itemNo) == 0) {
        {
          // A handler raising while the item changes takes the change back.
          TRVEditRollback rollback(*this);
          // The guard that closes this step is declared after the rollback and so is destroyed
          // first: the undo item is closed before the rollback's destructor runs.
          BeginUndoSequence(rvutStyleNo, true);
          const auto endStep = RVFinally([this] {
            if (TRVUndoList* list = GetUndoList()) list->EndItem();
          });
          conv.Whole(itemNo);
        }
        FormatParas(CaretDrawItemNo, CaretDrawItemNo, 0);
        // A hidden style takes the empty paragraph out of the layout with the caret's draw item: the caret goes
        // to the next place shown.
        if (!(State & rvstSkipFormatting)) {
          const int offs = GetOffsBeforeItem(itemNo);
          SetSelectionBounds(itemNo, offs, itemNo, offs);
          CaretDrawItemNo = FSelEndNo;
          OnChangeCaretLine(FSelEndOffs - 2);
        }
        SetCurTextStyleNo(newCur);
        ChangeCaret(false, true, true, true);
        Change();
      }
    }
    SetCurTextStyleNo(newCur);
    return;
  }

  // A handler raising while the items change takes the conversion back.
  TRVEditRollback rollback(*this);
  bool backwards = false;
  int minWidthBefore = 0, firstDI = 0, lastDI = 0;
  {
    BeginUndoSequence(rvutStyleNo, true);
    // Closed once the items are converted; a handler that raises before anything changed leaves no empty step
    // for Ctrl+Z to take.
    const auto endStep = RVFinally([this] {
      if (TRVUndoList* list = GetUndoList()) list->EndItem();
    });
    int startDI = 0, endDI = 0, startDIOffs = 0, endDIOffs = 0;
    GetSelBounds(startDI, endDI, startDIOffs, endDIOffs, true);
    int startNo = 0, endNo = 0, startOffs = 0, endOffs = 0;
    StoreSelBounds(startNo, endNo, startOffs, endOffs, true);
    int rawStartNo = 0, rawEndNo = 0, rawStartOffs = 0, rawEndOffs = 0;
    // The same bounds are read again without ordering. If they differ from the ordered ones, the
    // selection was made backwards, and its direction can be restored at the end.
    StoreSelBounds(rawStartNo, rawEndNo, rawStartOffs, rawEndOffs, false);
    backwards = rawStartNo != startNo || rawStartOffs != startOffs;
    // The width and the paragraph range must be taken before any item changes: the first is
    // compared with the width afterwards, the second names draw items of the old layout.
    minWidthBefore = CalculateParaSectionsMinWidthDef(startNo, endNo);
    GetParaBoundsEx(startDI, endDI, firstDI, lastDI, true);
    if (CaretOffs >= 0 && CaretOffs < int(CharEnds.size())) CaretDrawItemNo = CharEnds[size_t(CaretOffs)].DrawItemNo;
    conv.SelStartItem = startNo;
    conv.SelStartOffs = startOffs;
    conv.SelEndItem = endNo;
    conv.SelEndOffs = endOffs;

    auto isText = [this](int itemNo) { return GetItem(itemNo)->StyleNo >= 0; };
    // For a text item of 6 characters, with offsets 1 to 7, a selection 1-7 goes to Whole, 3-5 to
    // Middle, 3-7 to Tail and 1-4 to Head. Non-text and split-protected items go to Whole whatever
    // the offsets.
    if (startNo == endNo) {
      const int before = GetOffsBeforeItem(startNo), after = GetOffsAfterItem(startNo);
      if (!isText(startNo) || conv.SplitProtected(startNo) || (startOffs <= before && endOffs >= after))
        conv.Whole(startNo);
      else if (startOffs > before)
        endOffs < after ? conv.Middle(startNo, startOffs, endOffs) : conv.Tail(startNo, startOffs, true);
      else
        conv.Head(startNo, endOffs);
    } else {
      if (!isText(endNo) || conv.SplitProtected(endNo) || endOffs >= GetOffsAfterItem(endNo))
        conv.Whole(endNo);
      else
        conv.Head(endNo, endOffs);
      for (int i = endNo - 1; i > startNo; --i) conv.Whole(i);
      // A non-text start item is converted only when the selection begins before it; if it begins
      // behind the item, the item is not part of the selection.
      if (!isText(startNo)) {
        if (startOffs <= GetOffsBeforeItem(startNo)) conv.Whole(startNo);
      } else if (conv.SplitProtected(startNo) || startOffs <= GetOffsBeforeItem(startNo)) {
        conv.Whole(startNo);
      } else {
        conv.Tail(startNo, startOffs, false);
      }
    }
    // Joining happens before the undo step is closed, so one undo takes back the joins together
    // with the style changes.
    conv.JoinAlike();
  }
  // From here an exception no longer takes the conversion back; what is left is layout, selection
  // and caret.
  rollback.Dismiss();

  const int minWidthAfter = CalculateParaSectionsMinWidthDef(std::min(conv.SelStartItem, conv.SelEndItem),
                                                              std::max(conv.SelStartItem, conv.SelEndItem));
  // A full layout is needed when the minimum width changed and at least one of the two values
  // reaches the document width. With a width of 800, going from 300 to 500 lays out only the
  // touched paragraphs, while 700 to 900 lays out everything.
  const bool fullFormat =
      !(minWidthAfter == minWidthBefore || (minWidthBefore < DocumentWidth && minWidthAfter < DocumentWidth));
  {
    // The selection still names draw items of the old layout, so it is marked invalid while they
    // are rebuilt. The flag is cleared afterwards, also on an exception, unless it was already set
    // on entry.
    const bool had = (State & rvstInvalidSelection) != 0;
    State |= rvstInvalidSelection;
    const auto restore = RVFinally([&] {
      if (!had) State &= ~TRVStates(rvstInvalidSelection);
    });
    Reformat_(fullFormat, firstDI, lastDI, conv.ItemsAdded);
  }
  if (State & rvstSkipFormatting) return;
  // Swapping the ends puts the moving end, and with it the caret, back at the front of a selection
  // made backwards.
  if (backwards)
    SetSelectionBounds(conv.SelEndItem, conv.SelEndOffs, conv.SelStartItem, conv.SelStartOffs);
  else
    SetSelectionBounds(conv.SelStartItem, conv.SelStartOffs, conv.SelEndItem, conv.SelEndOffs);
  CaretDrawItemNo = FSelEndNo;
  OnChangeCaretLine(FSelEndOffs - 2);
  SetCurTextStyleNo(newCur);
  ChangeCaret(false, true, true, true);
  DoAfterFormatAndCaretPositioning(true);
  Change();
}

// Converts the text style associated with an item that is not itself restyled here. The handler's
// answer is stored in the item and also returned through styleNo, even if it equals the old one;
// without a handler both stay untouched.
void TRVEditRVData::DoCurrentTextStyleConversion(int& styleNo, int paraStyleNo, int itemNo, int userData, bool) {
  TCustomDaruZadeEdit* editor = Editor();
  if (!editor || !editor->FCurStyleConversion) return;
  int newStyleNo = styleNo;
  editor->FCurStyleConversion(editor, styleNo, paraStyleNo, userData, true, newStyleNo);
  Do_AssociatedTextStyleNo(itemNo, newStyleNo);
  styleNo = newStyleNo;
}

}  // namespace tavrino::rv
