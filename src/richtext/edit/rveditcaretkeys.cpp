// The caret keys: Home, End, the arrows, PageUp and PageDown move the caret between its stops, by words with
// Ctrl, extending the selection with Shift; Up, Down and the page keys keep the column they started from.
#include <algorithm>

#include "richtext/base/rvtext.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {
// GetUpDownMovingX returns this value while no column is remembered; MovingX then takes the
// caret's own X and stores it.
constexpr int NoMovingX = 2147483647;
}

// Only the moving end of the selection follows the caret; FSelStartNo and FSelStartOffs stay as
// the anchor. A caret outside CharEnds leaves the selection as it was.
void TRVEditRVData::UpdateSelectionEnd() {
  if (CaretOffs < 0 || CaretOffs >= int(CharEnds.size())) return;
  FSelEndNo = CharEnds[size_t(CaretOffs)].DrawItemNo;
  FSelEndOffs = CharEnds[size_t(CaretOffs)].Offset;
}

// Both ends collapse onto the caret's stop, which makes it the anchor, so this has to run before
// the caret moves. An existing selection keeps its anchor, and a further Shift move extends it.
void TRVEditRVData::StartShiftMoving() {
  if (SelectionExists(false, false) || CaretOffs < 0 || CaretOffs >= int(CharEnds.size())) return;
  FSelStartNo = FSelEndNo = CharEnds[size_t(CaretOffs)].DrawItemNo;
  FSelStartOffs = FSelEndOffs = CharEnds[size_t(CaretOffs)].Offset;
}

void TRVEditRVData::EndShiftMoving() {
  UpdateSelectionEnd();
  if (const TRVStyle* style = GetRVStyle(); style && style->SelectionMode == rvsmParagraph)
    ExpandSelectionToParagraph(true);
  DoOnSelection(true);
  DoSelect();
}

// The selection end is read from CharEnds at CaretOffs, so a caller must have settled both before
// it comes here.
void TRVEditRVData::FinishCaretMove(bool shift) {
  if (shift) UpdateSelectionEnd();
  ChangeCaret(false, true, false, false);
}

// Targets before the first or past the last draw item land on that item. Callers that want the
// first or last stop of the new line set CaretOffs after this call, since CharEnds describes the
// caret's current line.
void TRVEditRVData::CaretToDrawItemOffs(int drawItemNo, int drawOffs) {
  CaretDrawItemNo = std::clamp(drawItemNo, 0, DrawItems->Count() - 1);
  OnChangeCaretLine(drawOffs - 2);
}

// An item can be laid out as several draw items, so the offset is translated first; when no draw
// item is found the caret stays put. CaretDrawItemNo is set before SkipListMarkerCaret, which is
// not told the draw item and works from the caret's.
void TRVEditRVData::CaretToItemOffs(int itemNo, int offs, bool forward) {
  int d = -1, dOffs = 0;
  Item2DrawItem(itemNo, offs, d, dOffs, rvdpBetterBelow);
  if (d < 0) return;
  CaretDrawItemNo = d;
  SkipListMarkerCaret(forward, dOffs);
  OnChangeCaretLine(dOffs - 2);
}

// The index is not checked here: call it only after CaretKeysReady has returned true.
int TRVEditRVData::CaretStopItemNo() const { return (*DrawItems)[CharEnds[size_t(CaretOffs)].DrawItemNo]->ItemNo; }

// Gate for the key handlers, which index CharEnds without further checks once it returns true. A
// caret outside the stops gets one attempt at being rebuilt through ChangeCaret.
bool TRVEditRVData::CaretKeysReady() {
  if (NotFormatted()) return false;
  if (CaretOffs < 0 || CaretOffs >= int(CharEnds.size())) ChangeCaret(false, false, true, false);
  // Without a caret there is no stop to move from.
  if (CaretOffs < 0 || CaretOffs >= int(CharEnds.size())) return false;
  // One line can hold several draw items, so the caret's draw item is taken again from its stop.
  CaretDrawItemNo = CharEnds[size_t(CaretOffs)].DrawItemNo;
  return true;
}

// A true result means the partly selected item has received the key, and the caller returns
// without moving this document's caret.
bool TRVEditRVData::PartialSelectedKey(bool shift, int key) {
  if (!shift || !FPartialSelectedItem) return false;
  FPartialSelectedItem->KeyDown(key, true);
  return true;
}

// In paragraph mode, once the selection spans several paragraphs, a Shift+arrow moves its end by a
// whole paragraph instead of a stop or line.
bool TRVEditRVData::ParagraphSelectionGrows(bool shift) {
  const TRVStyle* style = GetRVStyle();
  return shift && style && style->SelectionMode == rvsmParagraph && IsMultiParagraphSelection();
}

// The first plain move stores the caret's X and later ones reuse it: starting at 300 and passing a
// short line that ends at 120, the next line is still searched at 300. Ctrl moves neither read nor
// store the column.
int TRVEditRVData::MovingX(bool ctrl) {
  const int x = CharEnds[size_t(CaretOffs)].X;
  if (ctrl) return x;
  const int remembered = GetUpDownMovingX();
  if (remembered != NoMovingX) return remembered;
  SetUpDownMovingX(x);
  return x;
}

bool TRVEditRVData::OnHomePress(bool shift, bool ctrl) {
  if (!CaretKeysReady()) return ctrl;
  if (ctrl)
    CaretToItemOffs(0, GetOffsBeforeItem(0), true);
  else
    CaretOffs = 0;
  FinishCaretMove(shift);
  return ctrl;
}

// With Ctrl the caret first goes to the last line, so that the CharEnds used below is that line's;
// the last stop is then picked the same way in both cases.
bool TRVEditRVData::OnEndPress(bool shift, bool ctrl) {
  if (!CaretKeysReady()) return ctrl;
  if (ctrl) {
    const int last = DrawItems->Count() - 1;
    CaretToDrawItemOffs(last, GetOffsAfterDrawItem(last));
  }
  CaretOffs = int(CharEnds.size()) - 1;
  FinishCaretMove(shift);
  return ctrl;
}

// Tests the gap between characters pos - 1 and pos, counted from 1, so pos must be at least 2.
// With comma and space as delimiters, "ab, cd" has boundaries at 5 (the word after the space) and
// at 3 (the comma after a word), but not at 4, where a space follows the comma.
bool TRVEditRVData::IsWordBoundaryBefore(int itemNo, int pos) const {
  const TCustomRVItemInfo* item = GetItem(itemNo);
  const TRVCodePage codePage = GetItemCodePage(itemNo);
  auto delim = [&](int p) { return IsItemTextDelimiter(item->ItemText, p, codePage, item->ItemOptions); };
  return (delim(pos - 1) && !delim(pos)) ||
         (!delim(pos - 1) && !ItemTextCharIsSpace(item->ItemText, pos, item->ItemOptions) && delim(pos));
}

// Differs from IsWordBoundaryBefore in also stopping at any non-space after a space: in "ab (cd"
// the bracket at 4 is a stop here but not there.
bool TRVEditRVData::IsWordStartAt(int itemNo, int pos) const {
  const TCustomRVItemInfo* item = GetItem(itemNo);
  const TRVCodePage codePage = GetItemCodePage(itemNo);
  auto delim = [&](int p) { return IsItemTextDelimiter(item->ItemText, p, codePage, item->ItemOptions); };
  auto space = [&](int p) { return ItemTextCharIsSpace(item->ItemText, p, item->ItemOptions); };
  return (space(pos - 1) && !space(pos)) || (delim(pos - 1) && !delim(pos)) ||
         (!delim(pos - 1) && delim(pos) && !space(pos));
}

// True is returned only when there is nothing further left: the caret is at the first stop of the
// first draw item, or just a list marker precedes it.
bool TRVEditRVData::OnLeftPress(bool shift, bool ctrl) {
  if (PartialSelectedKey(shift, Qt::Key_Left)) return false;
  if (!CaretKeysReady()) return false;
  if (ParagraphSelectionGrows(shift)) {
    MoveCaretToTheBeginningOfThePrevParagraph(true);
    return false;
  }
  const int itemNo = CaretStopItemNo();
  const int offs = GetCaretItemOffs(CaretOffs);
  // At the start of a text item, or on a non-text item, Ctrl falls through to the one-stop move
  // below, which is what carries the caret into the preceding item.
  if (ctrl && GetItem(itemNo)->StyleNo >= 0 && offs > GetOffsBeforeItem(itemNo)) {
    // Starting one character back guarantees progress even from a boundary. In "ab, cd" with the
    // caret after the last letter, repeated presses go from 7 to 5, then 3, then 1, where the loop
    // gives up.
    int pos = offs - 1;
    while (pos >= 2 && !IsWordBoundaryBefore(itemNo, pos)) --pos;
    CaretToItemOffs(itemNo, pos, false);
    FinishCaretMove(shift);
    return false;
  }
  // From the line's first stop the caret goes to the end of the draw item before it, passing over
  // a list marker, which offers no place for the caret.
  if (CaretOffs == 0) {
    int d = CharEnds[0].DrawItemNo;
    if (d == 0) return true;
    --d;
    if (GetDrawItemStyleNo(d) == rvsListMarker) {
      if (d == 0) return true;
      --d;
    }
    CaretToDrawItemOffs(d, GetOffsAfterDrawItem(d));
    CaretOffs = int(CharEnds.size()) - 1;
  } else {
    // An item that takes the caret (a table entered from the right) keeps it.
    if (!shift && !ctrl && GetItem(itemNo)->EnterItem(rvedRight, 0)) return false;
    --CaretOffs;
  }
  FinishCaretMove(shift);
  return false;
}

// The mirror of OnLeftPress: true means the caret was already at the end of the last draw item.
bool TRVEditRVData::OnRightPress(bool shift, bool ctrl) {
  if (PartialSelectedKey(shift, Qt::Key_Right)) return false;
  if (!CaretKeysReady()) return false;
  if (ParagraphSelectionGrows(shift)) {
    MoveCaretToTheEndOfTheNextParagraph(true);
    return false;
  }
  const int lastDI = DrawItems->Count() - 1;
  if (CaretAtLineEnd()) {
    const int d = CharEnds.back().DrawItemNo;
    if (d >= lastDI) return true;
    int offs = GetOffsBeforeDrawItem(d + 1);
    // The draw item is set by hand rather than through CaretToDrawItemOffs because the marker skip
    // must come between choosing it and building the caret's line.
    CaretDrawItemNo = d + 1;
    SkipListMarkerCaret(true, offs);
    OnChangeCaretLine(offs - 2);
    CaretOffs = 0;
  } else {
    const int next = (*DrawItems)[CharEnds[size_t(CaretOffs) + 1].DrawItemNo]->ItemNo;
    if (!shift && !ctrl && GetItem(next)->EnterItem(rvedLeft, 0)) return false;
    ++CaretOffs;
  }
  // The single step has already been made, so the scan starts from the new stop and stays there if
  // a word begins at it. In "ab, cd" presses from 1 lead to 3, then 5, then 7, the item's end.
  if (ctrl) {
    const int itemNo = CaretStopItemNo();
    const int offs = GetCaretItemOffs(CaretOffs);
    if (GetItem(itemNo)->StyleNo >= 0 && offs > GetOffsBeforeItem(itemNo)) {
      int pos = offs;
      const int end = GetOffsAfterItem(itemNo);
      while (pos < end && !IsWordStartAt(itemNo, pos)) ++pos;
      if (pos != offs) CaretToItemOffs(itemNo, pos, true);
    }
  }
  FinishCaretMove(shift);
  return false;
}

// Inside a line this finds the start of the caret's own paragraph. From a line's first stop it
// looks from the draw item before, so a caret already at a paragraph's start reaches the previous
// one.
void TRVEditRVData::CaretToParaStartUp() {
  int d = CharEnds[size_t(CaretOffs)].DrawItemNo;
  if (CaretOffs == 0) {
    --d;
    if (d >= 0 && GetDrawItemStyleNo(d) == rvsListMarker) --d;
  }
  d = std::max(d, 0);
  while (d > 0 && !IsDrawItemParaStart(d)) --d;
  if (GetDrawItemStyleNo(d) == rvsListMarker && d + 1 < DrawItems->Count()) ++d;
  CaretToDrawItemOffs(d, GetOffsBeforeDrawItem(d));
  CaretOffs = 0;
}

// The search begins after the caret's draw item, so the caret's own paragraph is not found again.
// In the last paragraph the caret goes to the document's end instead.
void TRVEditRVData::CaretToParaStartDown() {
  const int count = DrawItems->Count();
  for (int d = CharEnds[size_t(CaretOffs)].DrawItemNo + 1; d < count; ++d) {
    if (!IsDrawItemParaStart(d)) continue;
    if (GetDrawItemStyleNo(d) == rvsListMarker && d + 1 < count) ++d;
    CaretToDrawItemOffs(d, GetOffsBeforeDrawItem(d));
    CaretOffs = 0;
    return;
  }
  CaretToDrawItemOffs(count - 1, GetOffsAfterDrawItem(count - 1));
  CaretOffs = int(CharEnds.size()) - 1;
}

// The first loop reaches the start of the caret's paragraph, the step leaves it, and the second
// loop finds the start before. With paragraphs starting at draw items 0, 3 and 7 and the caret in
// 8, d runs 8, 7, 6, 3.
void TRVEditRVData::MoveCaretToTheBeginningOfThePrevParagraph(bool select) {
  int d = CharEnds[size_t(CaretOffs)].DrawItemNo;
  while (d > 0 && !IsDrawItemParaStart(d)) --d;
  if (d > 0) --d;
  while (d > 0 && !IsDrawItemParaStart(d)) --d;
  if (GetDrawItemStyleNo(d) == rvsListMarker && d + 1 < DrawItems->Count()) ++d;
  CaretToDrawItemOffs(d, GetOffsBeforeDrawItem(d));
  CaretOffs = 0;
  if (select) UpdateSelectionEnd();
  ChangeCaret(false, true, false, false);
}

// With paragraphs starting at 0, 3 and 7, the last draw item being 9 and the caret in 4, d goes to
// 6, steps to 7 and ends at 9. From the last paragraph it ends at the document's end.
void TRVEditRVData::MoveCaretToTheEndOfTheNextParagraph(bool select) {
  const int last = DrawItems->Count() - 1;
  int d = CharEnds[size_t(CaretOffs)].DrawItemNo;
  while (d < last && !IsDrawItemParaStart(d + 1)) ++d;
  if (d < last) ++d;
  while (d < last && !IsDrawItemParaStart(d + 1)) ++d;
  CaretToDrawItemOffs(d, GetOffsAfterDrawItem(d));
  CaretOffs = int(CharEnds.size()) - 1;
  if (select) UpdateSelectionEnd();
  ChangeCaret(false, true, false, false);
}

// The right edge is exclusive, and the item gets x relative to its own left side. On true the item
// has accepted the caret, so the caller must not place it.
bool TRVEditRVData::OfferCaretAt(int drawItemNo, int x, int direction) {
  const TRVDrawLineInfo* dli = (*DrawItems)[drawItemNo];
  return x >= dli->Left && x < dli->Left + dli->Width && GetItem(dli->ItemNo)->EnterItem(direction, x - dli->Left);
}

bool TRVEditRVData::OnUpPress(bool shift, bool ctrl) {
  if (PartialSelectedKey(shift, Qt::Key_Up)) return false;
  if (!CaretKeysReady()) return false;
  const int x = MovingX(ctrl);
  int first = 0, last = 0;
  GetScreenLineBounds(CharEnds[size_t(CaretOffs)].DrawItemNo, first, last);
  // The line above may be a list marker alone: the caret has nowhere to go on it.
  const bool markerAbove = first == 1 && GetDrawItemStyleNo(0) == rvsListMarker;
  // On the top line a plain Up only scrolls and leaves the caret alone, while Shift first extends
  // the selection to the line's start. The true result tells the caller that no line lies above.
  if (first == 0 || markerAbove) {
    if (!shift || CaretOffs == 0) {
      if (ctrl) {
        CaretToParaStartUp();
        FinishCaretMove(shift);
      } else {
        ScrollTo(0, true);
      }
      return true;
    }
    CaretOffs = 0;
    FinishCaretMove(shift);
    return true;
  }
  if (ParagraphSelectionGrows(shift)) {
    MoveCaretToTheBeginningOfThePrevParagraph(true);
    return false;
  }
  if (ctrl) {
    CaretToParaStartUp();
    FinishCaretMove(shift);
    return false;
  }
  int l = first - 1;
  // The draw item before this line may be a bare marker; stepping over it aims the search at a
  // line that can hold the caret.
  if (GetDrawItemStyleNo(l) == rvsListMarker && l > 0) --l;
  int no = -1, offs = 0;
  // The caret's column and the line's top are this document's own coordinates: a turned cell turns nothing.
  FindDrawItemForSel(x, (*DrawItems)[l]->Top + 1, no, offs, false, false, true);
  if (no < 0 || (!shift && OfferCaretAt(no, x, rvedBottom))) return false;
  CaretToDrawItemOffs(no, offs);
  FinishCaretMove(shift);
  return false;
}

bool TRVEditRVData::OnDownPress(bool shift, bool ctrl) {
  if (PartialSelectedKey(shift, Qt::Key_Down)) return false;
  if (!CaretKeysReady()) return false;
  const int x = MovingX(ctrl);
  int first = 0, last = 0;
  GetScreenLineBounds(CharEnds[size_t(CaretOffs)].DrawItemNo, first, last);
  const int lastDI = DrawItems->Count() - 1;
  if (CaretOnLastLine() || last >= lastDI) {
    if (!shift || CaretAtLineEnd()) {
      if (ctrl) {
        CaretToParaStartDown();
        FinishCaretMove(shift);
      } else {
        ScrollTo(DocumentHeight, true);
      }
      return true;
    }
    CaretOffs = int(CharEnds.size()) - 1;
    FinishCaretMove(shift);
    return true;
  }
  if (ParagraphSelectionGrows(shift)) {
    MoveCaretToTheEndOfTheNextParagraph(true);
    return false;
  }
  if (ctrl) {
    CaretToParaStartDown();
    FinishCaretMove(shift);
    return false;
  }
  const TRVDrawLineInfo* next = (*DrawItems)[last + 1];
  int no = -1, offs = 0;
  // Top is taken back by the extra space above the line, so the point lies one pixel inside the
  // line's whole area.
  FindDrawItemForSel(x, next->Top - next->GetExtraSpaceAbove() + 1, no, offs, false, false, true);
  if (no < 0 || (!shift && OfferCaretAt(no, x, rvedTop))) return false;
  CaretToDrawItemOffs(no, offs);
  FinishCaretMove(shift);
  return false;
}

// A height of 1 would halve to 0, and the page loops, which advance y by this step, would never
// end.
int TRVEditRVData::PageStep() {
  // Half the client height, but at least a pixel: a tiny editor must still get somewhere.
  return std::max(1, GetHeight() / 2);
}

// The first probe is three quarters of a height above the view, and later ones go half a height
// further. With the view at 1000 and a height of 400, y is 700, 500, 300, 100; if none hits a draw
// item before the caret's, the caret goes to the document's start.
bool TRVEditRVData::OnPgUpPress(bool shift) {
  if (!CaretKeysReady()) return false;
  const int x = MovingX(false);
  const int caretDI = CharEnds[size_t(CaretOffs)].DrawItemNo;
  for (int y = GetVOffs() - GetHeight() * 3 / 4; y > 0; y -= PageStep()) {
    int no = -1, offs = 0;
    // Points down this document's own lines: a turned cell turns nothing.
    FindDrawItemForSel(x, y, no, offs, false, false, true);
    if (no >= 0 && no < caretDI) {
      CaretToDrawItemOffs(no, offs);
      FinishCaretMove(shift);
      return false;
    }
  }
  OnHomePress(shift, true);
  return false;
}

bool TRVEditRVData::OnPgDownPress(bool shift) {
  if (!CaretKeysReady()) return false;
  const int x = MovingX(false);
  const int caretDI = CharEnds[size_t(CaretOffs)].DrawItemNo;
  for (int y = GetVOffs() + GetHeight() * 3 / 4; y < DocumentHeight; y += PageStep()) {
    int no = -1, offs = 0;
    FindDrawItemForSel(x, y, no, offs, false, false, true);
    // A miss gives -1, which also fails this test because caretDI is at least 0.
    if (no > caretDI) {
      CaretToDrawItemOffs(no, offs);
      if (shift) UpdateSelectionEnd();
      // FinishCaretMove is not used because its ChangeCaret call passes true as the second
      // argument; here it is false and the following ScrollTo places the view at the reached draw
      // item.
      ChangeCaret(false, false, false, false);
      ScrollTo((*DrawItems)[no]->Top, true);
      return false;
    }
  }
  OnEndPress(shift, true);
  return false;
}

}  // namespace tavrino::rv
