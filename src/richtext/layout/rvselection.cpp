/*
 * Keeps a document's selection as two draw-item positions, a start that acts as the anchor and an
 * end that moves, and converts them to item positions, rectangles, text and save ranges. The pair
 * keeps the direction in which it was made, so code that needs first-to-last order asks for a
 * normalised copy; a draw-item number of -1 means no selection. Several queries go to the chosen
 * sub-document first, when there is one. A mouse drag starts in StartMouseSelection, which sets up
 * the snapping state that ExtendSelectionTo then advances. Setters work under a TRVSelectNewsHold,
 * and deletion drops the selection before the items go.
 */
#include <QBuffer>
#include <QScopeGuard>
#include <algorithm>
#include <utility>

#include "richtext/base/rvtext.h"
#include "richtext/document/rvcontrolitem.h"
#include "richtext/document/rvitem.h"
#include "richtext/document/rvitemlist.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

// ---------------------------------------------------------------------------------------------------------------
// TRVSelectingInfo

void TRVSelectingInfo::InitE(TRVSelectingState sWordState) {
  // The end is seeded from the start, so the DrawItemS fields must be filled in before this call.
  DrawItemEOffs = DrawItemSOffs;
  DrawItemENo = DrawItemSNo;
  DrawItemEWordOffs1 = DrawItemSWordOffs1;
  DrawItemEWordOffs2 = DrawItemSWordOffs2;
  if (sWordState == rvsesParaMode) {
    // Paragraph mode is one state for both ends; ExtendSelectionTo tests just SWordState to
    // recognise it.
    SWordState = EWordState = rvsesParaMode;
  } else {
    SWordState = sWordState;
    // The end starts out snapping even when the start is in free mode: the two ends lose their
    // snapping independently.
    EWordState = rvsesInWord;
  }
}

bool TRVSelectingInfo::IsInSWord(int no, int offs) const {
  // Both edges count as inside, so a pointer resting exactly on the word's border has not left it
  // yet.
  return no == DrawItemSNo && DrawItemSWordOffs1 <= offs && offs <= DrawItemSWordOffs2;
}

bool TRVSelectingInfo::IsAboveSWord(int no, int offs) const {
  return no < DrawItemSNo || (no == DrawItemSNo && offs < DrawItemSWordOffs1);
}

bool TRVSelectingInfo::IsBelowSWord(int no, int offs) const {
  return no > DrawItemSNo || (no == DrawItemSNo && offs > DrawItemSWordOffs2);
}

bool TRVSelectingInfo::AreWordsEqual() const {
  return DrawItemENo == DrawItemSNo && DrawItemEWordOffs1 == DrawItemSWordOffs1 &&
         DrawItemEWordOffs2 == DrawItemSWordOffs2;
}

bool TRVSelectingInfo::IsEFreeStateNeeded(int no, int offs) const {
  // True when the pointer turns back towards the start: above the start word that is a growing
  // offset, below it a shrinking one. With a last end offset of 7 below the start word, 6 asks for
  // free mode and 8 does not.
  return (IsAboveSWord(no, offs) && offs > DrawItemEOffs) || (IsBelowSWord(no, offs) && offs < DrawItemEOffs);
}

// ---------------------------------------------------------------------------------------------------------------
// Reading the selection

void TCustomRVFormattedData::GetSelBounds(int& startNo, int& endNo, int& startOffs, int& endOffs, bool normalize) {
  startNo = FSelStartNo;
  endNo = FSelEndNo;
  startOffs = FSelStartOffs;
  endOffs = FSelEndOffs;
  // Without normalize the caller gets the direction too: a start after the end means the selection
  // was made backwards.
  if (normalize && (startNo > endNo || (startNo == endNo && startOffs > endOffs))) {
    std::swap(startNo, endNo);
    std::swap(startOffs, endOffs);
  }
}

void TCustomRVFormattedData::StoreSelBounds(int& startItemNo, int& endItemNo, int& startItemOffs, int& endItemOffs,
                                            bool normalize) {
  int startNo = 0, endNo = 0, startOffs = 0, endOffs = 0;
  GetSelBounds(startNo, endNo, startOffs, endOffs, normalize);
  // An end without a draw item is reported as item -1 with offset 0, so callers test the item
  // numbers before using the offsets.
  startItemNo = endItemNo = -1;
  startItemOffs = endItemOffs = 0;
  if (startNo >= 0) DrawItem2Item(startNo, startOffs, startItemNo, startItemOffs);
  if (endNo >= 0) DrawItem2Item(endNo, endOffs, endItemNo, endItemOffs);
}

void TCustomRVFormattedData::GetSelectionBounds(int& startItemNo, int& startItemOffs, int& endItemNo,
                                                int& endItemOffs, bool normalize) {
  // Mind the argument order: here each item number is followed by its offset, while StoreSelBounds
  // and RestoreSelBounds take both numbers first and then both offsets.
  StoreSelBounds(startItemNo, endItemNo, startItemOffs, endItemOffs, normalize);
}

void TCustomRVFormattedData::RestoreSelBounds(int startItemNo, int endItemNo, int startItemOffs, int endItemOffs) {
  // The old bounds go first, so a negative item number or a document without draw items leaves no
  // selection rather than a stale one.
  FSelStartNo = FSelEndNo = -1;
  FSelStartOffs = FSelEndOffs = 0;
  if (startItemNo < 0 || endItemNo < 0 || !DrawItems || DrawItems->Count() == 0) return;
  Item2DrawItem(startItemNo, startItemOffs, FSelStartNo, FSelStartOffs, rvdpBetterBelow);
  Item2DrawItem(endItemNo, endItemOffs, FSelEndNo, FSelEndOffs, rvdpBetterBelow);
  // A selection needs both ends: if one position has no draw item, both are dropped.
  if (FSelStartNo < 0 || FSelEndNo < 0) FSelStartNo = FSelEndNo = -1;
}

void TCustomRVFormattedData::GetSelStart(int& diNo, int& diOffs) {
  // Called for its side effect: an empty selection is reset here, and the caller then gets -1
  // instead of a bare caret position.
  SelectionExists(true, false);
  diNo = FSelStartNo;
  diOffs = FSelStartOffs;
}

bool TCustomRVFormattedData::SelectionExists(bool allowReset, bool usePartialSelected) {
  if (auto* chosen = dynamic_cast<TCustomRVFormattedData*>(GetChosenRVData()))
    return chosen->SelectionExists(allowReset, usePartialSelected);
  // While a selection is being made, an empty one is its anchor; resetting it would lose the place
  // from which the drag extends.
  if (State & rvstMakingSelection) allowReset = false;
  // Something selected inside an item, such as table cells, counts even though this document's own
  // bounds may be -1.
  if (usePartialSelected && FPartialSelectedItem && FPartialSelectedItem->PartiallySelected()) return true;
  int startNo = 0, endNo = 0, startOffs = 0, endOffs = 0;
  GetSelBounds(startNo, endNo, startOffs, endOffs, true);
  if (startNo < 0 || endNo < 0) return false;
  // Two positions on either side of a draw-item boundary inside one line are one caret place.
  const bool empty = (startNo == endNo && startOffs == endOffs) ||
                     (endNo == startNo + 1 && startOffs >= GetOffsAfterDrawItem(startNo) &&
                      endOffs <= GetOffsBeforeDrawItem(endNo) && !IsDrawItemLineStart(endNo));
  if (empty) {
    // Passing the current partial item keeps it selected, and makeEvent is false because asking a
    // question must not announce a change.
    if (allowReset) Deselect(FPartialSelectedItem, false);
    return false;
  }
  return true;
}

bool TCustomRVFormattedData::IsSelectionForward() const {
  // Equal positions count as forward, so an empty selection expands like a forward one.
  return FSelStartNo < FSelEndNo || (FSelStartNo == FSelEndNo && FSelEndOffs >= FSelStartOffs);
}

bool TCustomRVFormattedData::IsMultiParagraphSelection() {
  int startNo = 0, endNo = 0, startOffs = 0, endOffs = 0;
  GetSelBounds(startNo, endNo, startOffs, endOffs, true);
  if (startNo < 0) return false;
  // The search begins after the first draw item, whose own paragraph start does not make the
  // selection cross a boundary. For draw items 4 to 6, a paragraph start at 5 or 6 gives true, one
  // at 4 does not.
  for (int i = startNo + 1; i <= endNo; ++i)
    if (IsDrawItemParaStart(i)) return true;
  return false;
}

bool TCustomRVFormattedData::IsWholeParagraphSelection() {
  int s = 0, so = 0, e = 0, eo = 0;
  GetSelectionBounds(s, so, e, eo, true);
  if (s < 0 || e < 0) return false;
  // Both outer items must be taken in from edge to edge before it is worth looking at their
  // neighbours.
  if (so > GetOffsBeforeItem(s) || eo < GetOffsAfterItem(e)) return false;
  // A list marker may stand before the first selected item: DoSetSelectionBounds moves selection
  // ends off markers, so a whole list paragraph is selected from the item after it.
  if (!IsParaStartSkippingInvisible(s)) {
    const int prev = GetPrevShownItemNo(s);
    if (prev < 0 || GetItemStyle(prev) != rvsListMarker) return false;
  }
  const int next = GetNextShownItemNo(e);
  // The end is at a paragraph's end when the next shown item starts a new one or there is no next
  // item; hidden items in between don't matter.
  return next < 0 || IsParaStartSkippingInvisible(next);
}

bool TCustomRVFormattedData::IsDrawPositionInSelection(int no, int offs, bool includeBorders) {
  // With a chosen sub-document the selection lies there: this document's own bounds are only its caret.
  if (GetChosenRVData() || !SelectionExists(false, false)) return false;
  int s = 0, e = 0, so = 0, eo = 0;
  // Normalised bounds let the tests below compare in document order. Without includeBorders, a
  // position exactly on either end is outside.
  GetSelBounds(s, e, so, eo, true);
  if (includeBorders)
    return s >= 0 && (s < no || (s == no && offs >= so)) && (no < e || (no == e && offs <= eo));
  return s >= 0 && (s < no || (s == no && offs > so)) && (no < e || (no == e && offs < eo));
}

bool TCustomRVFormattedData::Item_InsideSelection(int itemNo, int itemOffs, bool includeBorders) {
  // The parents are asked first, and the parent's call asks its own parent in turn, so a cell in a
  // nested table is inside when a selection further out covers the whole table.
  if (auto* parent = dynamic_cast<TCustomRVFormattedData*>(GetParentData())) {
    int parentItemNo = -1;
    std::unique_ptr<TRVStoreSubRVData> location;
    GetParentInfo(parentItemNo, location);
    // The holding item counts only when the selection takes it in whole: a selection that ends right before a
    // table (or starts right after it) holds none of its cells.
    if (parentItemNo >= 0 &&
        parent->Item_InsideSelection(parentItemNo, parent->GetOffsBeforeItem(parentItemNo), true) &&
        parent->Item_InsideSelection(parentItemNo, parent->GetOffsAfterItem(parentItemNo), true))
      return true;
  }
  // With a chosen sub-document the selection lies there: this document's own bounds are only its caret.
  if (GetChosenRVData() || !SelectionExists(false, false)) return false;
  int s = 0, so = 0, e = 0, eo = 0;
  GetSelectionBounds(s, so, e, eo, true);
  if (includeBorders)
    return s >= 0 && (s < itemNo || (s == itemNo && itemOffs >= so)) &&
           (itemNo < e || (itemNo == e && itemOffs <= eo));
  return s >= 0 && (s < itemNo || (s == itemNo && itemOffs > so)) && (itemNo < e || (itemNo == e && itemOffs < eo));
}

bool TCustomRVFormattedData::GetSingleSelectedItem(TCustomRVFormattedData*& rvData, int& itemNo) {
  if (auto* chosen = dynamic_cast<TCustomRVFormattedData*>(GetChosenRVData()))
    return chosen->GetSingleSelectedItem(rvData, itemNo);
  rvData = nullptr;
  itemNo = -1;
  int s = 0, so = 0, e = 0, eo = 0;
  GetSelectionBounds(s, so, e, eo, true);
  if (s < 0 || e < 0) return false;
  if (s == e) {
    // Text offsets start at 1 and those of other items at 0, so a start of 0 with an end past it
    // picks a non-text item selected as 0 to 1.
    if (so <= 0 && 0 < eo) itemNo = s;
  } else if (e == s + 1) {
    // With two items, the selection must cover one and merely touch the other's near edge. The
    // strict test on s keeps an empty first item, whose two edges coincide, from counting as
    // merely touched.
    if (so > GetOffsBeforeItem(s) && so >= GetOffsAfterItem(s) && eo >= GetOffsAfterItem(e)) itemNo = e;
    else if (so <= GetOffsBeforeItem(s) && eo < GetOffsAfterItem(e) && eo <= GetOffsBeforeItem(e)) itemNo = s;
  } else if (e == s + 2) {
    // With three items the middle one is selected if the outer two are just touched. For a
    // five-character text item 10, a picture 11 and a text item 12, bounds of 10 at 6 to 12 at 1
    // give item 11.
    if (so >= GetOffsAfterItem(s) && eo <= GetOffsBeforeItem(e)) itemNo = s + 1;
  }
  if (itemNo < 0) return false;
  // The caller needs the document as well as the number, because the item may belong to a chosen
  // sub-document and its index means nothing here.
  rvData = this;
  return true;
}

const TGraphic* TCustomRVFormattedData::GetSelectedImage() {
  TCustomRVFormattedData* rvData = nullptr;
  int itemNo = -1;
  if (!GetSingleSelectedItem(rvData, itemNo)) return nullptr;
  // The index is looked up in rvData, which can be a nested document, and not in this one.
  return rvData->GetItem(itemNo)->AsImage();
}

TRVRawByteString TCustomRVFormattedData::GetSelTextR(bool unicode) {
  if (auto* chosen = dynamic_cast<TCustomRVFormattedData*>(GetChosenRVData())) return chosen->GetSelTextR(unicode);
  if (!SelectionExists(false, true)) return {};
  QByteArray bytes;
  QBuffer stream(&bytes);
  stream.open(QIODevice::WriteOnly);
  try {
    if (!SaveTextToStream(QString(), stream, 80, true, true, unicode, false, 0, true)) return {};
  } catch (const std::exception&) {
    // A failed save and an exception both end as an empty string, which the caller can't tell from
    // having no selection.
    return {};
  }
  return bytes;
}

QRect TCustomRVFormattedData::GetSelectionClientRect() {
  if (auto* chosen = dynamic_cast<TCustomRVFormattedData*>(GetChosenRVData())) return chosen->GetSelectionClientRect();
  if (!SelectionExists(false, false)) {
    // With nothing selected the answer is the document's whole box at its origin, not an empty
    // rectangle.
    int left = 0, top = 0;
    GetOriginEx(left, top);
    return QRect(left, top, GetWidth(), GetHeight());
  }
  ResetSubCoords();
  int s = 0, e = 0, so = 0, eo = 0;
  GetSelBounds(s, e, so, eo, true);
  // The union starts from a null rectangle, which united ignores, so the point 0, 0 is not pulled
  // into the result. Whole draw items are joined: a partly selected text piece counts with its
  // full width.
  QRect r;
  // A floating item is where its float rectangle is, not at its anchor on the line.
  for (int i = s; i <= e; ++i) {
    const TRVDrawLineInfo* d = (*DrawItems)[i];
    r = r.united(
        QRect(d->ObjectLeft() - GetHOffs(), d->ObjectTop() - GetVOffs(), d->ObjectWidth(), d->ObjectHeight()));
  }
  // A cell's offsets place its draw items in the control's client area already (the root's offsets are the
  // scroll position, its origin 0, 0): the rectangle is cut to the control's view, not the cell's box.
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetRootData());
  if (!root) root = this;
  return r.intersected(QRect(0, 0, root->GetWidth(), root->GetHeight()));
}

QRect TCustomRVFormattedData::GetSelectionRect() {
  const QRect r = GetSelectionClientRect();
  // Only the position changes here; the size is that of the client rectangle, already cut to the
  // root's view.
  return r.translated(ClientToScreen(QPoint(0, 0)));
}

// ---------------------------------------------------------------------------------------------------------------
// Setting the selection

void TCustomRVFormattedData::BeforeCaretMove() {
  // A nested document passes the notice to its root; when called on the root itself, this body
  // does nothing.
  if (auto* root = dynamic_cast<TCustomRVFormattedData*>(GetRootData()); root && root != this) root->BeforeCaretMove();
}

void TCustomRVFormattedData::SetSelectionBounds(int startItemNo, int startItemOffs, int endItemNo, int endItemOffs) {
  BeforeCaretMove();
  DoSetSelectionBounds(startItemNo, startItemOffs, endItemNo, endItemOffs);
}

void TCustomRVFormattedData::DoSetSelectionBounds(int startItemNo, int startItemOffs, int endItemNo,
                                                  int endItemOffs) {
  // The hold spans the steps below, which may change nested selections, so that this change is
  // announced once at the end.
  TRVSelectNewsHold news(this);
  DeselectPartiallySelectedItem(nullptr);
  DestroyInplaceEditor();
  // Negative item numbers skip the marker test, which would index with them, and go on to
  // RestoreSelBounds, which then clears the selection.
  if (startItemNo >= 0 && endItemNo >= 0) {
    // A list marker is no place for a selection end: the paragraph's first item is.
    auto offMarker = [&](int& itemNo, int& offs) {
      // A marker that is the very last item has no item after it to move to, so the position stays
      // on it.
      if (GetItemStyle(itemNo) == rvsListMarker && itemNo + 1 < ItemCount()) {
        ++itemNo;
        offs = GetOffsBeforeItem(itemNo);
      }
    };
    offMarker(startItemNo, startItemOffs);
    offMarker(endItemNo, endItemOffs);
  }
  RestoreSelBounds(startItemNo, endItemNo, startItemOffs, endItemOffs);
  // Clamping must follow RestoreSelBounds, since the limits are those of the draw items it has
  // just found.
  ClampSelectionOffsets();
  DoOnSelection(true);
  news.Announce();
}

void TCustomRVFormattedData::ClampSelectionOffsets() {
  if (FSelStartNo < 0 || FSelEndNo < 0) return;
  FSelStartOffs = std::clamp(FSelStartOffs, GetOffsBeforeDrawItem(FSelStartNo), GetOffsAfterDrawItem(FSelStartNo));
  FSelEndOffs = std::clamp(FSelEndOffs, GetOffsBeforeDrawItem(FSelEndNo), GetOffsAfterDrawItem(FSelEndNo));
}

void TCustomRVFormattedData::Deselect(TCustomRVItemInfo* newPartiallySelected, bool makeEvent) {
  // Deselecting an item can lead back here; the flag makes such a nested call return at once, and
  // the scope guard clears it on both ways out.
  if (State & rvstDeselecting) return;
  State |= rvstDeselecting;
  const auto restore = qScopeGuard([this] { State &= ~TRVStates(rvstDeselecting); });
  State &= ~(rvstMakingSelection | rvstLineSelection);
  // The bounds are cleared before the partial item is released and the news goes out, so code
  // called from there already finds no selection.
  FSelStartNo = FSelEndNo = -1;
  FSelStartOffs = FSelEndOffs = 0;
  // The range check matters because the focus number can outlive the item it referred to.
  if (FocusedItemNo >= 0 && FocusedItemNo < ItemCount()) GetItem(FocusedItemNo)->ClearFocus();
  FocusedItemNo = -1;
  if (!makeEvent) {
    DeselectPartiallySelectedItem(newPartiallySelected);
    return;
  }
  TRVSelectNewsHold news(this);
  DeselectPartiallySelectedItem(newPartiallySelected);
  news.Announce();
}

// The argument names the item whose partial selection and open cell must survive; null releases
// whatever is there.
void TCustomRVFormattedData::DeselectPartiallySelectedItem(TCustomRVItemInfo* item) {
  if (FPartialSelectedItem && FPartialSelectedItem != item) {
    FPartialSelectedItem->DeselectPartial();
    FPartialSelectedItem = nullptr;
  }
  // The selection now lies outside the cell being edited: that cell is closed, unless the whole control goes.
  if (TCustomRVItemInfo* chosen = GetChosenItem(); chosen && chosen != item && !IsControlDestroying())
    if (auto* chosenData = dynamic_cast<TCustomRVFormattedData*>(GetChosenRVData()))
      UnassignChosenRVData(chosenData);
}

bool TCustomRVFormattedData::IsControlDestroying() {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData());
  // A nested document asks the absolute root, and this body answers false at the root itself. The
  // comparison with this also stops the call from recursing endlessly.
  return root && root != this && root->IsControlDestroying();
}

void TCustomRVFormattedData::SetPartialSelectedItem(TCustomRVItemInfo* item) {
  if (item == FPartialSelectedItem) return;
  TRVSelectNewsHold news(this);
  // The new item is passed as the one to keep, so a cell being edited in it stays open. Deselect
  // holds the news itself: the root's count goes from 1 to 2 and back to 1, so its own
  // announcement still runs under the outer hold.
  Deselect(item, true);
  // Set after Deselect, which lets go of the previous partial item and nulls this field.
  FPartialSelectedItem = item;
  news.Announce();
}

void TCustomRVFormattedData::SelectAll() {
  if (ItemCount() == 0 || !DrawItems || DrawItems->Count() == 0) return;
  TRVSelectNewsHold news(this);
  BeforeCaretMove();
  DestroyInplaceEditor();
  DeselectPartiallySelectedItem(nullptr);
  // The bounds are set directly in draw items, from the first one's near edge to the last one's
  // far edge, without a detour through item positions.
  FSelStartNo = 0;
  FSelStartOffs = GetOffsBeforeDrawItem(0);
  FSelEndNo = DrawItems->Count() - 1;
  FSelEndOffs = GetOffsAfterDrawItem(FSelEndNo);
  DoOnSelection(false);
  news.Announce();
}

void TCustomRVFormattedData::SelectLine(int itemNo, int offs) {
  int no = -1, dOffs = 0;
  Item2DrawItem(itemNo, offs, no, dOffs, rvdpBetterBelow);
  if (no < 0) return;
  int first = 0, last = 0;
  // A screen line can hold several draw items, and an item can span several lines, so the line is
  // found in draw items and its edges are converted back to item positions.
  GetScreenLineBounds(no, first, last);
  int s = 0, so = 0, e = 0, eo = 0;
  DrawItem2Item(first, GetOffsBeforeDrawItem(first), s, so);
  DrawItem2Item(last, GetOffsAfterDrawItem(last), e, eo);
  SetSelectionBounds(s, so, e, eo);
}

void TCustomRVFormattedData::SelectWordAt(int x, int y) {
  if (!(GetOptions() & rvoAllowSelection)) return;
  TRVRawByteString word;
  int styleNo = 0, itemNo = -1, offs = 0;
  TCustomRVFormattedData* rvData = nullptr;
  if (!FindWordAtR(word, x, y, styleNo, itemNo, offs, rvData) || itemNo < 0) return;
  if (styleNo < 0) {
    // A non-text item has just the offsets 0 and 1, so this takes it in whole.
    rvData->SetSelectionBounds(itemNo, 0, itemNo, 1);
  } else {
    // FindWordAtR gives the position under the point: the word starts before it; on a delimiter there is no
    // word and the selection is the empty place there.
    const TRVItemOptions options = rvData->GetItemOptions(itemNo);
    const TRVRawByteString text = rvData->GetItemTextR(itemNo);
    const TRVCodePage codePage = rvData->GetItemCodePage(itemNo);
    // In "one two" with the point at offset 6, start steps back to 5 because character 4 is the
    // space; the three-character word then gives the bounds 5 to 8.
    int start = offs;
    if (!word.isEmpty())
      while (start > 1 && !rvData->IsItemTextDelimiter(text, start - 1, codePage, options)) --start;
    rvData->SetSelectionBounds(itemNo, start, itemNo, start + ItemTextLength(word, options));
  }
  // A word in a table cell is the control's selection, as after a double click there.
  if (rvData != this) rvData->ChooseSelection();
  Invalidate();
}

bool TCustomRVFormattedData::SelectControl(const QObject* control) {
  for (int i = 0; i < ItemCount(); ++i) {
    TCustomRVItemInfo* item = GetItem(i);
    if (auto* owner = dynamic_cast<TRVControlItemInfo*>(item); owner && owner->OwnsControl(control)) {
      // Being a non-text item, the control is selected whole, from before it to after it.
      SetSelectionBounds(i, 0, i, 1);
      // A control in a table cell is the control's selection, as a word there is.
      ChooseSelection();
      Invalidate();
      return true;
    }
    // Text items hold no sub-documents, so the descent is for the others. The first match ends the
    // search at each level by returning true.
    if (item->StyleNo >= 0) continue;
    std::unique_ptr<TRVStoreSubRVData> state;
    // An open cell's items are in its editor's document.
    for (TCustomRVData* sub = item->GetSubRVData(state, rvdFirst); sub; sub = item->GetSubRVData(state, rvdNext))
      if (auto* formatted = dynamic_cast<TCustomRVFormattedData*>(sub->GetRVData());
          formatted && formatted->SelectControl(control))
        return true;
  }
  return false;
}

bool TCustomRVFormattedData::ExpandSelectionToParagraph(bool onlyIfMultiple) {
  // An empty selection is left alone: expanding it would turn a mere caret into a selected
  // paragraph.
  if (FSelStartNo < 0 || FSelEndNo < 0 || (FSelStartNo == FSelEndNo && FSelStartOffs == FSelEndOffs)) return false;
  if (onlyIfMultiple && !IsMultiParagraphSelection()) return false;
  const int count = DrawItems->Count();
  auto toParaStart = [&](int& no, int& offs) {
    while (no > 0 && !IsDrawItemParaStart(no)) --no;
    offs = GetOffsBeforeDrawItem(no);
  };
  auto toParaEnd = [&](int& no, int& offs) {
    while (no + 1 < count && !IsDrawItemParaStart(no + 1)) ++no;
    offs = GetOffsAfterDrawItem(no);
  };
  // The ends are widened outwards in their own direction. With paragraphs of draw items 3 to 5 and
  // 6 to 8, a selection from 4 to 7 becomes 3 to 8, and one dragged from 7 to 4 becomes 8 to 3, so
  // the anchor stays the anchor.
  if (IsSelectionForward()) {
    toParaStart(FSelStartNo, FSelStartOffs);
    toParaEnd(FSelEndNo, FSelEndOffs);
  } else {
    toParaEnd(FSelStartNo, FSelStartOffs);
    toParaStart(FSelEndNo, FSelEndOffs);
  }
  return true;
}

void TCustomRVFormattedData::ExpandSelectionToLines(bool startWithWholeLine) {
  if (FSelStartNo < 0 || FSelEndNo < 0) return;
  auto toLineStart = [&](int& no, int& offs) {
    int first = 0, last = 0;
    GetScreenLineBounds(no, first, last);
    no = first;
    offs = GetOffsBeforeDrawItem(no);
  };
  auto toLineEnd = [&](int& no, int& offs) {
    int first = 0, last = 0;
    GetScreenLineBounds(no, first, last);
    no = last;
    offs = GetOffsAfterDrawItem(no);
  };
  // The old end is dropped, so the selection becomes the start's own line; its offset needs no
  // reset because toLineEnd overwrites it.
  if (startWithWholeLine) FSelEndNo = FSelStartNo;
  if (startWithWholeLine || IsSelectionForward()) {
    toLineStart(FSelStartNo, FSelStartOffs);
    toLineEnd(FSelEndNo, FSelEndOffs);
  } else {
    // When the drag goes upwards the anchor moves to the end of its line, so the line where the
    // selection began stays wholly selected.
    toLineEnd(FSelStartNo, FSelStartOffs);
    toLineStart(FSelEndNo, FSelEndOffs);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Mouse selection

void TCustomRVFormattedData::StartMouseSelection(bool inLineSelectMargin, bool shift, int x, int y) {
  // State from the previous drag must go first: the line and character modes below leave no
  // snapping info, and ExtendSelectionTo takes its absence as a sign to use raw positions.
  FSelectingInfo.reset();
  if (inLineSelectMargin) {
    State |= rvstLineSelection;
    ExpandSelectionToLines(true);
    return;
  }
  TRVStyle* style = GetRVStyle();
  if (!style || style->SelectionMode == rvsmChar) return;
  auto info = std::make_unique<TRVSelectingInfo>();
  // The clicked position is kept apart from FSelStartOffs, which snapping moves; it is what the
  // anchor returns to later.
  info->DrawItemSOffs = info->DrawItemEOffs = FSelStartOffs;
  info->DrawItemSNo = FSelStartNo;
  if (style->SelectionMode == rvsmParagraph) {
    info->InitE(rvsesParaMode);
    // The info is stored before the extension, because ExtendSelectionTo reads it from the field
    // to learn that paragraph mode is on.
    FSelectingInfo = std::move(info);
    if (shift) ExtendSelectionTo(x, y);
    return;
  }
  // A click strictly inside a word lets the anchor snap to that word's edges later; a click on a
  // word's edge or between words fixes the anchor where it is.
  if (IsDrawPositionInWord(FSelStartNo, FSelStartOffs)) {
    GetDrawItemWordBounds(FSelStartNo, FSelStartOffs, info->DrawItemSWordOffs1, info->DrawItemSWordOffs2);
    info->InitE(rvsesInWord);
  } else {
    info->InitE(rvsesFreeMode);
  }
  FSelectingInfo = std::move(info);
}

bool TCustomRVFormattedData::ExtendSelectionTo(int x, int y) {
  // The old bounds are remembered so that the result can tell whether this move changed anything.
  const int oldS = FSelStartNo, oldSO = FSelStartOffs, oldE = FSelEndNo, oldEO = FSelEndOffs;
  int no = -1, offs = -1;
  FindDrawItemForSel(x, y, no, offs, false);
  if (no < 0) return false;
  TRVSelectingInfo* info = FSelectingInfo.get();
  if (info && info->SWordState == rvsesParaMode) {
    info->DrawItemENo = no;
    info->DrawItemEOffs = offs;
    // The anchor is restored from the info on each move, since the last expansion moved FSelStart
    // to a paragraph edge. Dragging back into the first paragraph thus returns to a plain
    // character selection.
    FSelStartNo = info->DrawItemSNo;
    FSelStartOffs = info->DrawItemSOffs;
    FSelEndNo = no;
    FSelEndOffs = offs;
    ExpandSelectionToParagraph(true);
  } else {
    if (info) {
      bool snap = true;
      switch (info->SWordState) {
        case rvsesInWord:
          // On leaving the start word, the anchor jumps to the word's far side, so the word is
          // selected whole: to its end when the pointer went up, to its beginning when it went
          // down.
          if (info->IsAboveSWord(no, offs)) {
            info->SWordState = rvsesOutsideWord;
            FSelStartOffs = info->DrawItemSWordOffs2;
          } else if (info->IsBelowSWord(no, offs)) {
            info->SWordState = rvsesOutsideWord;
            FSelStartOffs = info->DrawItemSWordOffs1;
          } else {
            snap = false;
          }
          break;
        case rvsesOutsideWord:
          // Coming back into the start word returns the anchor to the clicked place and frees it
          // for the rest of the drag, so part of the word can be selected.
          if (info->IsInSWord(no, offs)) {
            FSelStartOffs = info->DrawItemSOffs;
            info->SWordState = rvsesFreeMode;
            snap = false;
          }
          break;
        default: break;
      }
      if (snap) {
        if (IsDrawPositionInWord(no, offs)) {
          int w1 = 0, w2 = 0;
          GetDrawItemWordBounds(no, offs, w1, w2);
          // In "one two" with the click inside "one", moving to offset 6 enters "two", bounds 5 to
          // 8, and the end snaps to 8. Moving on to 7 keeps 8 and records 7; going back to 6 turns
          // the end free, and it then follows the pointer at 6.
          if (info->IsEWord(no, w1, w2)) {
            if (info->EWordState == rvsesInWord) {
              if (info->IsEFreeStateNeeded(no, offs)) {
                info->EWordState = rvsesFreeMode;
                snap = false;
              } else {
                info->DrawItemEOffs = offs;
              }
            } else if (info->EWordState == rvsesFreeMode) {
              snap = false;
            }
          } else {
            // A newly entered word switches snapping on again, even if the end had become free in
            // the previous one.
            info->EWordState = rvsesInWord;
            info->DrawItemEWordOffs1 = w1;
            info->DrawItemEWordOffs2 = w2;
            info->DrawItemEOffs = offs;
          }
          if (snap) {
            // The end goes to the word's edge farther from the start. Inside the start word
            // neither test holds and the offset stays as it is.
            if (info->IsAboveSWord(no, offs)) offs = w1;
            else if (info->IsBelowSWord(no, offs)) offs = w2;
          }
        } else {
          // Between words the end follows the pointer. Bounds of -1 match no word, so the next one
          // entered, even the one just left, counts as new.
          info->EWordState = rvsesInWord;
          info->DrawItemEWordOffs1 = info->DrawItemEWordOffs2 = -1;
        }
      }
    }
    FSelEndNo = no;
    FSelEndOffs = offs;
  }
  return oldS != FSelStartNo || oldSO != FSelStartOffs || oldE != FSelEndNo || oldEO != FSelEndOffs;
}

bool TCustomRVFormattedData::ExtendLineSelectionTo(int x, int y) {
  const int oldS = FSelStartNo, oldSO = FSelStartOffs, oldE = FSelEndNo, oldEO = FSelEndOffs;
  int no = -1, offs = -1;
  FindDrawItemForSel(x, y, no, offs, false);
  if (no < 0) return false;
  FSelEndNo = no;
  FSelEndOffs = offs;
  // Only the end follows the pointer; false keeps the anchor's line and the drag's direction, and
  // both ends are then widened to whole lines.
  ExpandSelectionToLines(false);
  // In paragraph mode, lines from more than one paragraph widen further to whole paragraphs, while
  // lines within one paragraph stay lines.
  if (GetRVStyle() && GetRVStyle()->SelectionMode == rvsmParagraph) ExpandSelectionToParagraph(true);
  return oldS != FSelStartNo || oldSO != FSelStartOffs || oldE != FSelEndNo || oldEO != FSelEndOffs;
}

bool TCustomRVFormattedData::IsDrawPositionInWord(int no, int offs) {
  if (no < 0 || no >= DrawItems->Count() || GetDrawItemStyleNo(no) < 0) return false;
  // The edges of a draw item are excluded, which also guarantees a character on both sides for the
  // delimiter tests below.
  if (offs <= GetOffsBeforeDrawItem(no) || offs >= GetOffsAfterDrawItem(no)) return false;
  const int itemNo = (*DrawItems)[no]->ItemNo;
  const TRVRawByteString s = DrawItems->GetString(no, Items());
  const TRVCodePage codePage = GetItemCodePage(itemNo);
  const TRVItemOptions options = GetItemOptions(itemNo);
  // Offsets are 1-based and lie before their character, so offs - 1 and offs are the neighbours;
  // both must be word characters.
  return !IsItemTextDelimiter(s, offs - 1, codePage, options) && !IsItemTextDelimiter(s, offs, codePage, options);
}

void TCustomRVFormattedData::GetDrawItemWordBounds(int no, int offs, int& wordOffs1, int& wordOffs2) {
  const int itemNo = (*DrawItems)[no]->ItemNo;
  const TRVRawByteString s = DrawItems->GetString(no, Items());
  const TRVCodePage codePage = GetItemCodePage(itemNo);
  const TRVItemOptions options = GetItemOptions(itemNo);
  const int length = ItemTextLength(s, options);
  // The character before offs is taken as part of the word without a test, so callers check
  // IsDrawPositionInWord first.
  wordOffs1 = offs - 1;
  while (wordOffs1 >= 2 && !IsItemTextDelimiter(s, wordOffs1 - 1, codePage, options)) --wordOffs1;
  // The result is the position after the word's last character, at most length + 1. The text is
  // one draw item's, so a word wrapped over two lines is bounded by its part on this line.
  wordOffs2 = offs;
  while (wordOffs2 <= length && !IsItemTextDelimiter(s, wordOffs2, codePage, options)) ++wordOffs2;
}

// ---------------------------------------------------------------------------------------------------------------
// Deletion

void TCustomRVFormattedData::DeleteItems(int firstItemNo, int count) {
  // Must come before the items go: the selection refers to them by draw item, and the partial and
  // focused items still have to exist to be told.
  Deselect(nullptr, true);
  TCustomRVData::DeleteItems(firstItemNo, count);
}

namespace {

// An index past a deleted range moves down by its size; one inside it is gone.
void AdjustIndexAfterDelete(int& index, int first, int last) {
  // After deleting 4 to 6, index 9 becomes 6, index 5 becomes -1 and index 2 is unchanged. An
  // index that is already -1 also stays so.
  if (index > last) index -= last - first + 1;
  else if (index >= first) index = -1;
}

}  // namespace

void TCustomRVFormattedData::DeleteParas(int firstItemNo, int lastItemNo) {
  int first = 0, last = 0;
  ExpandToPara(firstItemNo, lastItemNo, first, last);
  int fmtFirst = 0, fmtLast = 0;
  // The range to lay out again reaches one item beyond each side and grows to whole paragraphs, so
  // the neighbours of the gap are included; at the document's ends there is nothing to add.
  ExpandToParaSkippingInvisible(first > 0 ? first - 1 : first, last + 1 < ItemCount() ? last + 1 : last, fmtFirst,
                                fmtLast);
  // These draw-item numbers are taken before the deletion, while items and draw items still match.
  int startDrawItemNo = -1, endDrawItemNo = -1;
  Item2FirstDrawItem(fmtFirst, startDrawItemNo);
  Item2FirstDrawItem(fmtLast, endDrawItemNo);
  // The reformat runs to the last line of its last paragraph: a wrapped one must not keep its old lower lines.
  if (endDrawItemNo >= 0)
    while (endDrawItemNo + 1 < DrawItems->Count() && !IsDrawItemParaStart(endDrawItemNo + 1)) ++endDrawItemNo;
  // The deleted draw items: from the first line of the range to its last, none when only hidden items go.
  int d1 = -1, d2 = -1, offs = 0;
  Item2FirstDrawItem(first, d1);
  Item2DrawItem(last, GetOffsAfterItem(last), d2, offs, rvdpBetterAbove);
  // Deselecting on deletion drops the focus; the focused item outside the range keeps it.
  int focused = FocusedItemNo;
  // Whole paragraphs go, not just the items asked for: first and last come from ExpandToPara.
  DeleteItems(first, last - first + 1);
  AdjustIndexAfterDelete(focused, first, last);
  FocusedItemNo = focused;
  if (d1 >= 0 && d2 >= d1) {
    // These two fields number draw items, not items, so they move by the deleted draw-item range;
    // without one they are left alone.
    AdjustIndexAfterDelete(LastDIMovedAbove, d1, d2);
    AdjustIndexAfterDelete(FClickedDrawItemNo, d1, d2);
  }
  if (startDrawItemNo >= 0 && endDrawItemNo >= 0)
    FormatParasExact(startDrawItemNo, endDrawItemNo, -(last - first + 1), false);
  ClearJumps(true);
  // Partial formatting numbers only the paragraphs it lays out; the links after the gap keep their old numbers.
  int jumpNo = 0;
  // Numbering restarts at 0 over the whole document, after ClearJumps has dropped the old links.
  BuildJumps(jumpNo);
}

// The item at itemNo + 1 must exist, as both are fetched without a check. The list ends up one
// item shorter when the texts are joined.
void TCustomRVFormattedData::JoinWithNextItem(int itemNo) {
  TCustomRVItemInfo* item = GetItem(itemNo);
  TCustomRVItemInfo* next = GetItem(itemNo + 1);
  // An empty text item gives way to its neighbour, whatever kind that is: a picture after it stays.
  const auto emptyText = [](const TCustomRVItemInfo* it) { return it->StyleNo >= 0 && it->ItemText.isEmpty(); };
  if (emptyText(item) || emptyText(next)) {
    MergeAdjacentItems(itemNo, item, next);
    return;
  }
  if ((item->ItemOptions & rvioUnicode) != (next->ItemOptions & rvioUnicode) && !next->ItemText.isEmpty()) {
    next->SetSameAsPrev(item->SameAsPrev());
    next->SetBR(item->BR());
    FreeItem(itemNo, false);
    ItemList().Delete(itemNo);
    return;
  }
  // The bytes are appended without conversion: at this point both items have the same Unicode
  // option or the next one has no text.
  item->ItemText += next->ItemText;
  // The item is freed while its number still refers to it; deleting the entry afterwards shifts
  // the later items down by one.
  FreeItem(itemNo + 1, false);
  ItemList().Delete(itemNo + 1);
}

void TCustomRVFormattedData::GetSaveScopeBounds(TRVFSaveScope scope, int& startItemNo, int& startOffs,
                                                int& endItemNo, int& endOffs) {
  if (scope != rvfss_Selection) {
    // Scopes other than the selection don't depend on the layout, so the base class works them
    // out.
    TCustomRVData::GetSaveScopeBounds(scope, startItemNo, startOffs, endItemNo, endOffs);
    return;
  }
  // A selection inside an item (cells of a table) is saved by that item.
  if (FPartialSelectedItem && GetItemNo(FPartialSelectedItem) >= 0) {
    // Offsets 0 to 1 name the whole item, as this document has no offsets for positions inside it.
    startItemNo = endItemNo = GetItemNo(FPartialSelectedItem);
    startOffs = 0;
    endOffs = 1;
    return;
  }
  // A saved range needs document order, so a selection dragged backwards is normalised.
  StoreSelBounds(startItemNo, endItemNo, startOffs, endOffs, true);
}

TRVSelectNewsHold::TRVSelectNewsHold(TCustomRVData* data)
    : FData(dynamic_cast<TCustomRVFormattedData*>(data)),
      FRoot(data ? dynamic_cast<TCustomRVFormattedData*>(data->GetAbsoluteRootData()) : nullptr) {
  // The count sits on the absolute root, so holds taken in a cell and in the documents around it
  // add up in one place.
  if (FRoot) ++FRoot->FSelectNewsHolds;
}

TRVSelectNewsHold::~TRVSelectNewsHold() {
  // A hold that ends without Announce, for instance through an exception, is released here
  // silently, and the root's count stays balanced.
  if (FRoot) --FRoot->FSelectNewsHolds;
}

void TRVSelectNewsHold::Announce() {
  // Clearing each pointer as it is used makes a second call do nothing and stops the destructor
  // from lowering the count again. This hold is given up before DoSelect runs, so the announcement
  // is not made under its own hold.
  if (TCustomRVFormattedData* root = std::exchange(FRoot, nullptr)) --root->FSelectNewsHolds;
  if (TCustomRVFormattedData* data = std::exchange(FData, nullptr)) data->DoSelect();
}

}  // namespace tavrino::rv
