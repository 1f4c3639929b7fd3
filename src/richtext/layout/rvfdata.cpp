/*
 * Maps between the items of a document and the draw items laid out for them, and answers questions
 * about lines, visibility, hover, capture and rotation on top of that. Item2DrawItem and
 * DrawItem2Item carry positions across, and the SkippingInvisible methods redo paragraph and line
 * starts as if hidden items were absent. Draw items refer to their items by index and other fields
 * hold raw item pointers, so ClearTemporal and DestroyItemObject have to run before what they
 * refer to goes away. Requests that concern the whole control are passed to the root document,
 * with a test against this that ends the recursion at the top.
 */
#include "richtext/layout/rvfdata.h"

#include <algorithm>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvlinebreak.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvback.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvrectitem.h"
#include "richtext/layout/rvfontcache.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

// Null when the item is not a list marker, which GetParaListLevel takes as the cue to try its
// fallback.
const TRVListLevel* GetMarkerLevel(TCustomRVData& rvData, int markerItemNo) {
  const auto* marker = dynamic_cast<const TRVMarkerItemInfo*>(rvData.GetItem(markerItemNo));
  return marker ? marker->GetLevelInfo(rvData.GetRVStyle()) : nullptr;
}

// A marker at the paragraph start decides the level. Without one, only the paragraph at the first
// shown item can have a level, taken from GetFirstParaListInfo. paraStart must be a valid item
// index, because it is looked up before anything else is checked.
const TRVListLevel* GetParaListLevel(TCustomRVFormattedData& rvData, int paraStart) {
  if (const TRVListLevel* level = GetMarkerLevel(rvData, paraStart)) return level;
  int listNo = -1, levelNo = -1;
  TRVStyle* style = rvData.GetRVStyle();
  if (!style || paraStart != rvData.GetFirstShownItemNo() || !rvData.GetFirstParaListInfo(listNo, levelNo) ||
      listNo >= style->ListStyles().Count())
    return nullptr;
  const TRVListLevelCollection& levels = style->ListStyles().Items(listNo)->Levels;
  // A level deeper than the list defines falls back to its deepest one: level 5 in a list of 3
  // levels gives index 2. A list without levels gives null.
  return levels.Count() > 0 ? levels.Items(std::min(levelNo, levels.Count() - 1)) : nullptr;
}

TCustomRVFormattedData::TCustomRVFormattedData() : DrawItems(std::make_unique<TRVDrawLines>()) {}

TCustomRVFormattedData::~TCustomRVFormattedData() {
  // Only this class's own state can be dropped here: the owner's answers are gone.
  DrawItems->Clear();
  FSelectingInfo.reset();
  // The cache is held by a raw owning pointer, so it has to be released by hand; it may be null if
  // no formatting ever asked for it.
  delete FOwnFontCache;
}

// A positive override wins over the canvas and makes screen and device resolution equal, so no
// scaling arises between them. With neither an override nor a style, sad keeps what the caller put
// in it.
void TCustomRVFormattedData::GetScreenAndDevice(TCanvas& canvas, TRVScreenAndDevice& sad) {
  if (PixelsPerInchOverride > 0) {
    sad.ppixScreen = sad.ppiyScreen = sad.ppixDevice = sad.ppiyDevice = PixelsPerInchOverride;
    return;
  }
  if (TRVStyle* style = GetRVStyle()) InitScreenAndDevice(sad, canvas, style->GraphicInterface());
}

// Succeeds only when the state flag is set and both numbers are non-negative; otherwise both
// outputs become -1, so callers need not preset them.
bool TCustomRVFormattedData::GetFirstParaListInfo(int& listNo, int& level) {
  // The marker stayed with the part of the document this one was cut from.
  if ((State & rvstFirstParaAborted) && FFirstParaListNo >= 0 && FFirstParaLevel >= 0) {
    listNo = FFirstParaListNo;
    level = FFirstParaLevel;
    return true;
  }
  listNo = level = -1;
  return false;
}

// Resets whatever indexes or points into the layout together with the draw items, since an index
// such as LastDIMovedAbove would otherwise name a different draw item after the next formatting.
// The items themselves stay. The height falls back to the two margins, the height of a document
// with no lines.
void TCustomRVFormattedData::ClearTemporal() {
  if (!DrawItems) return;
  DrawItems->Clear();
  ClearJumps(false);
  nJmps = 0;
  FActiveItem = nullptr;
  FCaptureMouseItem = nullptr;
  LastDIMovedAbove = -1;
  State &= ~(rvstMakingSelection | rvstLineSelection | rvstDrawHover);
  LastRaisedCP = nullptr;
  FClickedDrawItemNo = -1;
  FSelectingInfo.reset();
  LastItemFormatted = -1;
  DocumentHeight = GetTopMargin() + GetBottomMargin();
}

// The call climbs to the root, and there defCanvas comes back as it was given. GetFormatCanvas
// starts the climb with the canvas of the document it is called on.
TCanvas* TCustomRVFormattedData::GetFormatCanvasEx(TCanvas* defCanvas) {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetRootData());
  return root && root != this ? root->GetFormatCanvasEx(defCanvas) : defCanvas;
}

TCanvas* TCustomRVFormattedData::GetFormatCanvas() {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetRootData());
  if (!root) root = this;
  return root->GetFormatCanvasEx(GetCanvas());
}

// Passes the hint to the topmost document. When this object is itself the topmost, nothing happens
// here, and without the comparison with this the call would recurse forever.
void TCustomRVFormattedData::SetControlHint(const QString& hint) {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData());
  if (root && root != this) root->SetControlHint(hint);
}

void TCustomRVFormattedData::SetCursor(int cursor) {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData());
  if (root && root != this) root->SetCursor(cursor);
}

// One cache is kept at the root and shared by its sub-documents. It is created on the first
// request, and the arguments matter only then: later calls get the existing cache whatever
// canvases they pass. The rvData of the creating call is handed to the cache, which matters to the
// ownership test in DestroyFontInfoCache.
TRVFontInfoCache* TCustomRVFormattedData::GetFontInfoCache(TCanvas* canvas, TCanvas* formatCanvas,
                                                           TCustomRVFormattedData* rvData) {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetRootData());
  if (root && root != this) return root->GetFontInfoCache(canvas, formatCanvas, rvData);
  if (!FOwnFontCache) {
    FOwnFontCache = new TRVFontInfoCacheLowResource(rvData, GetRVStyle(), formatCanvas, canvas,
                                                    (GetFlags() & rvflCanUseCustomPPI) != 0);
  }
  return FOwnFontCache;
}

// Only the document the cache names as its owner may free it; for another one the call does
// nothing and leaves the caller's pointer set. The stored pointers here and in the root are
// cleared before the delete, so neither can hand out a freed cache. The caller's own pointer is
// nulled last.
void TCustomRVFormattedData::DestroyFontInfoCache(TRVFontInfoCache*& cache) {
  if (!cache || cache->Owner() != this) return;
  if (cache == FOwnFontCache) FOwnFontCache = nullptr;
  // A sub-document formatted on its own got the cache from its root, which must not keep it.
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetRootData());
  if (root && root != this && root->FOwnFontCache == cache) root->FOwnFontCache = nullptr;
  delete cache;
  // cache is a reference and may be bound to FOwnFontCache itself, so it must stay readable until
  // the delete is done.
  cache = nullptr;
}

// Chooses the draw item class by the extra fields the line will need. The order of the tests
// matters: floating comes first, then an item's own class, then the paragraph's line spacing. For
// example, left-aligned text at 100 percent gets the plain class, the same text at 150 percent
// gets the one with space below, and at-least or exact heights get the one with space above as
// well.
std::unique_ptr<TRVDrawLineInfo> TCustomRVFormattedData::GetStandardDrawLineInfoClass(
    TCustomRVItemInfo* item, TParaInfo* para, const TRVScreenAndDevice* sad) {
  // A floating item keeps its float rectangle; it is never split.
  if (item->GetBoolValue(rvbpFloating)) return std::make_unique<TRVFloatingDrawLineInfo>();
  // Only non-text items are asked, and a null answer falls through to the choice by line spacing.
  if (item->StyleNo < 0 && (GetFlags() & rvflAllowCustomDrawItems))
    if (auto own = item->CreatePrintingDrawItem(this, para, sad)) return own;
  switch (para->LineSpacingType) {
    case rvlsPercent:
    case rvlsSpaceBetween:
      if ((para->LineSpacingType == rvlsPercent && para->LineSpacing == 100) ||
          (para->LineSpacingType == rvlsSpaceBetween && para->LineSpacing == 0)) {
        if (para->Alignment == rvaJustify || item->StyleNo == rvsListMarker)
          return std::make_unique<TRVJustifyDrawLineInfo>();
        return std::make_unique<TRVDrawLineInfo>();
      }
      return std::make_unique<TRVSimpleLineHeightDrawLineInfo>();
    default:
      return std::make_unique<TRVComplexLineHeightDrawLineInfo>();
  }
}

// The clearing flag stays set through all the steps, and a nested call leaves it to the outermost
// one to reset, also when an exception passes through. The steps go from dependent to depended on:
// page breaks and selection first, then the layout, then the items.
void TCustomRVFormattedData::Clear() {
  const bool wasClearing = (State & rvstClearing) != 0;
  State |= rvstClearing;
  try {
    ClearSoftPageBreaks();
    Deselect(nullptr, true);
    ClearTemporal();
    TCustomRVData::Clear();
  } catch (...) {
    if (!wasClearing) State &= ~rvstClearing;
    throw;
  }
  if (!wasClearing) State &= ~rvstClearing;
}

// The draw item last under the mouse is reused if it still belongs to this item; otherwise the
// first draw item of the item is searched for. If the item has none, left and top are not written,
// but the capture is still taken.
void TCustomRVFormattedData::SetMouseCapture(TCustomRVItemInfo* item, int& left, int& top) {
  if (LastDIMovedAbove < 0 || LastDIMovedAbove >= DrawItems->Count() ||
      GetItem((*DrawItems)[LastDIMovedAbove]->ItemNo) != item)
    LastDIMovedAbove = FindDrawItemByItem(GetItemNo(item));
  if (LastDIMovedAbove >= 0) {
    left = (*DrawItems)[LastDIMovedAbove]->Left;
    top = (*DrawItems)[LastDIMovedAbove]->Top;
  }
  FCaptureMouseItem = item;
}

// An item that does not hold the capture cannot take it away from the one that does.
void TCustomRVFormattedData::ReleaseMouseCapture(TCustomRVItemInfo* item) {
  if (FCaptureMouseItem == item) FCaptureMouseItem = nullptr;
}

// The raw pointers to the item are dropped before the base class destroys it, because a later
// mouse event would otherwise reach a dead object.
void TCustomRVFormattedData::DestroyItemObject(TCustomRVItemInfo* item, bool clearing) {
  if (FCaptureMouseItem == item) FCaptureMouseItem = nullptr;
  if (FActiveItem == item) FActiveItem = nullptr;
  if (LastRaisedCP && LastRaisedCP->ItemInfo == item) LastRaisedCP = nullptr;
  TCustomRVData::DestroyItemObject(item, clearing);
}

// The mouse-move event goes out only if a hyperlink was hovered and the caller wants it, and it is
// sent while the old index range is still stored. ClearTemporal passes false, since its draw items
// are already gone by then.
void TCustomRVFormattedData::ClearJumps(bool callEvent) {
  if (LastJumpDIMovedAboveFirst >= 0) {
    State &= ~rvstDrawHover;
    if (callEvent) {
      auto* root = dynamic_cast<TCustomRVFormattedData*>(GetRootData());
      (root ? root : this)->DoRVMouseMove(-1);
    }
  }
  LastJumpDIMovedAboveFirst = LastJumpDIMovedAboveLast = LastJumpDIDowned = -1;
}

// Runs from the end so that a join does not shift the items still to be visited. With items 0 to
// 3, joining 3 into 2 leaves 0 to 2 in place, and the next step compares 1 with the merged 2, so a
// whole run collapses in one pass.
void TCustomRVFormattedData::Normalize() {
  for (int n = ItemCount() - 1; n >= 1; --n)
    if (CanMergeAdjacentItems(n - 1, GetItem(n - 1), GetItem(n), false, true)) JoinWithNextItem(n - 1);
}

void TCustomRVFormattedData::Hiding() {
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->Hiding();
}

// ---------------------------------------------------------------------------------------------------------------
// Draw items and items

int TCustomRVFormattedData::GetOffsBeforeDrawItem(int drawItemNo) const {
  // Positions in text are 1-based and stand between characters; a non-text item has just 0 before
  // it and 1 after it. A text draw item of length 5 therefore runs from 1 to 6, the latter given
  // by GetOffsAfterDrawItem.
  return GetItem((*DrawItems)[drawItemNo]->ItemNo)->StyleNo >= 0 ? 1 : 0;
}

int TCustomRVFormattedData::GetOffsAfterDrawItem(int drawItemNo) const {
  const TRVDrawLineInfo* d = (*DrawItems)[drawItemNo];
  return GetItem(d->ItemNo)->StyleNo >= 0 ? d->Length + 1 : 1;
}

// For text the draw item's own start is added: position 2 in a draw item with Offs 6 is position 7
// in the item. For an index out of range itemNo becomes -1 and itemOffs is not written.
void TCustomRVFormattedData::DrawItem2Item(int drawItemNo, int drawItemOffs, int& itemNo, int& itemOffs) const {
  if (drawItemNo < 0 || drawItemNo >= DrawItems->Count()) {
    itemNo = -1;
    return;
  }
  const TRVDrawLineInfo* d = (*DrawItems)[drawItemNo];
  itemNo = d->ItemNo;
  itemOffs = GetItem(itemNo)->StyleNo >= 0 ? drawItemOffs + d->Offs - 1 : drawItemOffs;
}

// Finds the draw item that shows a position of an item. drawItemNo is -1 if there is none, and
// drawItemOffs is then not written. posIfHidden says what to do for an item without draw items:
// give up, or move to the nearest shown item above or below.
void TCustomRVFormattedData::Item2DrawItem(int itemNo, int itemOffs, int& drawItemNo, int& drawItemOffs,
                                           TRVDrawItemPosition posIfHidden) {
  drawItemNo = -1;
  if (itemNo < 0) return;
  if (GetItem(itemNo)->DrawItemNo < 0) {
    if (posIfHidden == rvdpStrict) return;
    auto shownBefore = [&] {
      for (int i = itemNo - 1; i >= 0; --i)
        if (GetItem(i)->DrawItemNo >= 0) return i;
      return -1;
    };
    auto shownAfter = [&] {
      for (int i = itemNo + 1; i < ItemCount(); ++i)
        if (GetItem(i)->DrawItemNo >= 0) return i;
      return -1;
    };
    const int before = shownBefore(), after = shownAfter();
    // The preferred side is used when it has a shown item, the other side when it has not. Moving
    // above lands after that item and moving below lands before it, so the position stays next to
    // the hidden one.
    const bool takeBefore = posIfHidden == rvdpBetterAbove ? before >= 0 : after < 0;
    if (takeBefore && before >= 0) {
      itemNo = before;
      itemOffs = GetOffsAfterItem(before);
    } else if (after >= 0) {
      itemNo = after;
      itemOffs = GetOffsBeforeItem(after);
    } else {
      return;
    }
  }
  // The item's DrawItemNo is its first draw item, so the search for text only has to go forward
  // from here.
  int k = GetItem(itemNo)->DrawItemNo;
  if (k < 0 || k >= DrawItems->Count()) return;
  drawItemNo = k;
  if (GetItem(itemNo)->StyleNo < 0) {
    drawItemOffs = itemOffs - (*DrawItems)[k]->Offs;
    return;
  }
  const int count = DrawItems->Count();
  for (;;) {
    const TRVDrawLineInfo* d = (*DrawItems)[k];
    const bool nextSame = k + 1 < count && (*DrawItems)[k + 1]->ItemNo == itemNo;
    if (k + 1 >= count || !nextSame) break;
    // A position on a wrap belongs to the end of the earlier draw item. With parts at Offs 1,
    // Length 5 and Offs 6, position 6 stays in the first part as its position 6, while 7 moves on
    // and becomes position 2 of the second.
    if (itemOffs <= d->Offs + d->Length && (*DrawItems)[k + 1]->Offs >= itemOffs) break;
    ++k;
  }
  drawItemNo = k;
  const TRVDrawLineInfo* d = (*DrawItems)[k];
  drawItemOffs = itemOffs - d->Offs + 1;
  const bool lastOfItem = k + 1 >= count || (*DrawItems)[k + 1]->ItemNo != itemNo;
  // The position lies in characters at the end of the item that no draw item shows. It moves to
  // the start of the next draw item if that one begins its item, otherwise back to the end of this
  // one.
  if (lastOfItem && itemOffs > d->Offs + d->Length) {
    if (k + 1 < count && (*DrawItems)[k + 1]->Offs == GetOffsBeforeItem((*DrawItems)[k + 1]->ItemNo)) {
      drawItemNo = k + 1;
      drawItemOffs = GetOffsBeforeDrawItem(k + 1);
    } else {
      drawItemOffs = GetOffsAfterDrawItem(k);
    }
  }
}

// For a hidden item this and Item2LastDrawItem give the same result, as Item2DrawItem replaces the
// offset by one at the edge of a shown neighbour.
void TCustomRVFormattedData::Item2FirstDrawItem(int itemNo, int& drawItemNo) {
  int offs = 0;
  drawItemNo = -1;
  if (itemNo >= 0) Item2DrawItem(itemNo, GetOffsBeforeItem(itemNo), drawItemNo, offs, rvdpBetterBelow);
}

void TCustomRVFormattedData::Item2LastDrawItem(int itemNo, int& drawItemNo) {
  int offs = 0;
  drawItemNo = -1;
  if (itemNo >= 0) Item2DrawItem(itemNo, GetOffsAfterItem(itemNo), drawItemNo, offs, rvdpBetterBelow);
}

int TCustomRVFormattedData::FindDrawItemByItem(int itemNo) const {
  if (itemNo < 0) return -1;
  for (int i = 0; i < DrawItems->Count(); ++i)
    if ((*DrawItems)[i]->ItemNo == itemNo) return i;
  return -1;
}

// Binary search by Top, so draw items must be ordered from top to bottom. Returns -1 for an empty
// layout and 0 if the first one is already at or below boundLine. With tops 0, 20, 40, 60 and
// boundLine 50, the search ends at index 2; option 3 goes on to 3, the first at or below the
// bound.
int TCustomRVFormattedData::GetDrawItemNo(int boundLine, int option) const {
  const TRVDrawLines& d = *DrawItems;
  const int count = d.Count();
  if (count == 0) return -1;
  if (d[0]->Top >= boundLine) return 0;
  if (option == 3 && d[count - 1]->Top < boundLine) return count - 1;
  int low = 1, high = count - 1, index = -1;
  while (high - low > 1) {
    const int mid = (low + high) / 2;
    if (d[mid]->Top < boundLine) {
      low = mid;
    } else if (d[mid - 1]->Top < boundLine) {
      index = mid;
      break;
    } else {
      high = mid;
    }
  }
  if (index < 0) index = low;
  // With a single draw item low starts at 1, past the end, and this brings it back to 0.
  index = std::min(index, count - 1);
  // Option 1 backs up for a safety margin: to the start of the found line, over the line before
  // it, and onto the last draw item of the line before that, stopping at 0.
  if (option == 1) {
    auto toLineStart = [&] {
      while (index > 0 && !d[index]->FromNewLine) --index;
    };
    toLineStart();
    if (index > 0) --index;
    toLineStart();
    if (index > 0) --index;
  } else if (option == 3) {
    while (index < count - 1 && d[index]->Top < boundLine) ++index;
  }
  return index;
}

// Line numbers start at 1 and count wrapped lines too. A position without a draw item gives 0, as
// does a lookup that throws.
int TCustomRVFormattedData::GetLineNo(int itemNo, int itemOffs) {
  int drawItemNo = -1, drawItemOffs = 0;
  try {
    Item2DrawItem(itemNo, itemOffs, drawItemNo, drawItemOffs, rvdpBetterBelow);
  } catch (const std::exception&) {
    return 0;
  }
  int result = 0;
  for (int i = 0; i <= drawItemNo; ++i)
    if ((*DrawItems)[i]->FromNewLine) ++result;
  return result;
}

// The zero-based number of the draw item among those of its item, found by counting back over
// neighbours with the same ItemNo. Hidden items give -1, since the strict lookup does not move to
// a neighbour.
int TCustomRVFormattedData::GetItemPart(int itemNo, int offsetInItem) {
  if (itemNo < 0 || itemNo >= ItemCount()) return -1;
  int drawItemNo = -1, drawItemOffs = 0;
  Item2DrawItem(itemNo, offsetInItem, drawItemNo, drawItemOffs, rvdpStrict);
  if (drawItemNo < 0) return -1;
  int result = 0;
  for (int i = drawItemNo - 1; i >= 0 && (*DrawItems)[i]->ItemNo == itemNo; --i) ++result;
  return result;
}

// ---------------------------------------------------------------------------------------------------------------
// Visibility

bool TCustomRVFormattedData::IsInvisibleItemObj(TCustomRVItemInfo* item) {
  if (GetOptions() & rvoShowHiddenText) return false;
  if (item->StyleNo >= 0) {
    const TRVStyle* style = GetRVStyle();
    return style && style->TextStyles().GetItem(GetActualStyle(item))->IsHidden();
  }
  auto* nonText = dynamic_cast<TRVNonTextItemInfo*>(item);
  return nonText && nonText->Hidden;
}

// Adds the list marker rule to IsInvisibleItemObj. The items after the marker are tested with the
// simpler method, which keeps the two from calling each other in a loop.
bool TCustomRVFormattedData::IsInvisibleItem(int itemNo) {
  TCustomRVItemInfo* item = GetItem(itemNo);
  if (IsInvisibleItemObj(item)) return true;
  if (item->StyleNo != rvsListMarker || (GetOptions() & rvoShowHiddenText)) return false;
  // A list marker shows only with something shown after it on its line.
  for (int i = itemNo + 1; i < ItemCount() && !IsFromNewLine(i); ++i)
    if (!IsInvisibleItemObj(GetItem(i))) return false;
  return true;
}

bool TCustomRVFormattedData::IsInvisibleToLineEnd(int itemNo) {
  if (!IsInvisibleItem(itemNo)) return false;
  for (int i = itemNo + 1; i < ItemCount() && !IsFromNewLine(i); ++i)
    if (!IsInvisibleItem(i)) return false;
  return true;
}

int TCustomRVFormattedData::GetFirstShownItemNo() { return GetNextShownItemNo(-1); }

int TCustomRVFormattedData::GetLastShownItemNo() { return GetPrevShownItemNo(ItemCount()); }

// The search begins beside itemNo and does not test itemNo itself, so -1 and ItemCount() work as
// starting points for a search of the whole document.
int TCustomRVFormattedData::GetPrevShownItemNo(int itemNo) {
  for (int i = itemNo - 1; i >= 0; --i)
    if (!IsInvisibleItem(i)) return i;
  return -1;
}

int TCustomRVFormattedData::GetNextShownItemNo(int itemNo) {
  for (int i = itemNo + 1; i < ItemCount(); ++i)
    if (!IsInvisibleItem(i)) return i;
  return -1;
}

namespace {

// The rule shared by paragraph and line starts: an item after invisible items starts what the first of
// them started, or anything when only invisible items (or a full-width item) precede it.
template <class Starts>
bool StartsSkippingInvisible(TCustomRVFormattedData& data, int itemNo, Starts starts) {
  // Hidden items, and all items when hidden text is displayed, keep their plain answer.
  if (starts(itemNo) || (data.GetOptions() & rvoShowHiddenText) || data.IsInvisibleItem(itemNo))
    return starts(itemNo);
  const int prev = data.GetPrevShownItemNo(itemNo);
  if (prev < 0 || data.GetItem(prev)->GetBoolValue(rvbpFullWidth)) return true;
  // Say item 0 is shown, item 1 is hidden and starts a paragraph, and item 2 is shown but starts
  // nothing: the walk back reaches 1, so item 2 counts as the paragraph start on screen.
  int first = itemNo;
  while (first > 0 && data.IsInvisibleItem(first - 1)) --first;
  return first != itemNo && starts(first);
}

}  // namespace

bool TCustomRVFormattedData::IsParaStartSkippingInvisible(int itemNo) {
  return StartsSkippingInvisible(*this, itemNo, [this](int i) { return IsParaStart(i); });
}

bool TCustomRVFormattedData::IsFromNewLineSkippingInvisible(int itemNo) {
  return StartsSkippingInvisible(*this, itemNo, [this](int i) { return IsFromNewLine(i); });
}

bool TCustomRVFormattedData::IsParaEndSkippingInvisible(int itemNo) {
  const int next = GetNextShownItemNo(itemNo);
  return next < 0 || IsParaStartSkippingInvisible(next);
}

bool TCustomRVFormattedData::IsLineEndSkippingInvisible(int itemNo) {
  const int next = GetNextShownItemNo(itemNo);
  return next < 0 || IsFromNewLineSkippingInvisible(next);
}

// Item 0 ends the walk even if it is hidden, so the result is a valid index for any valid input.
int TCustomRVFormattedData::GetParaStartSkippingInvisible(int itemNo) {
  while (itemNo > 0 && !IsParaStartSkippingInvisible(itemNo)) --itemNo;
  return itemNo;
}

int TCustomRVFormattedData::GetLineStartSkippingInvisible(int itemNo) {
  while (itemNo > 0 && !IsFromNewLineSkippingInvisible(itemNo)) --itemNo;
  return itemNo;
}

// Widens the range to whole paragraphs as displayed. Hidden items cannot be a boundary, so those
// just before the next shown paragraph fall into this range, and the final decrement steps back
// from that paragraph's first shown item or from the end of the document.
void TCustomRVFormattedData::ExpandToParaSkippingInvisible(int startItemNo, int endItemNo, int& firstItemNo,
                                                           int& lastItemNo) {
  firstItemNo = startItemNo;
  while (firstItemNo > 0 && (IsInvisibleItem(firstItemNo) || !IsParaStartSkippingInvisible(firstItemNo)))
    --firstItemNo;
  lastItemNo = endItemNo + 1;
  while (lastItemNo < ItemCount() && (IsInvisibleItem(lastItemNo) || !IsParaStartSkippingInvisible(lastItemNo)))
    ++lastItemNo;
  --lastItemNo;
}

void TCustomRVFormattedData::ExpandToLineSkippingInvisible(int startItemNo, int endItemNo, int& firstItemNo,
                                                           int& lastItemNo) {
  firstItemNo = startItemNo;
  while (firstItemNo > 0 && (IsInvisibleItem(firstItemNo) || !IsFromNewLineSkippingInvisible(firstItemNo)))
    --firstItemNo;
  lastItemNo = endItemNo + 1;
  while (lastItemNo < ItemCount() &&
         (IsInvisibleItem(lastItemNo) || !IsFromNewLineSkippingInvisible(lastItemNo)))
    ++lastItemNo;
  --lastItemNo;
}

int TCustomRVFormattedData::GetItemParaSkippingInvisible(int itemNo) {
  if ((GetOptions() & rvoShowHiddenText) || IsInvisibleItem(itemNo)) return GetItemPara(itemNo);
  // The walk stops at the shown item that starts the paragraph as displayed: a paragraph whose first items
  // are hidden must not borrow the style of the paragraph before it.
  for (int i = itemNo; i >= 0; i = GetPrevShownItemNo(i))
    if (IsParaStartSkippingInvisible(i)) return GetItemPara(i);
  return GetItemPara(itemNo);
}

// A later part of a wrapped item is not a paragraph start, even if its item is; only the item's
// first draw item can be.
bool TCustomRVFormattedData::IsDrawItemParaStart(int n) {
  if (n == 0) return true;
  const int itemNo = (*DrawItems)[n]->ItemNo;
  return itemNo != (*DrawItems)[n - 1]->ItemNo && IsParaStartSkippingInvisible(itemNo);
}

bool TCustomRVFormattedData::IsDrawItemItemStart(int n) const {
  return n == 0 || (*DrawItems)[n]->ItemNo != (*DrawItems)[n - 1]->ItemNo;
}

// True where the document itself begins a line, not where a line was wrapped. IsDrawItemWrapEnd
// relies on this difference.
bool TCustomRVFormattedData::IsDrawItemItemLineStart(int n) {
  if (n == 0) return true;
  const int itemNo = (*DrawItems)[n]->ItemNo;
  return itemNo != (*DrawItems)[n - 1]->ItemNo && IsFromNewLineSkippingInvisible(itemNo);
}

// Wrapped lines count here, and so does the draw item right after a list marker, as the line's
// content begins there.
bool TCustomRVFormattedData::IsDrawItemLineStart(int n) const {
  const TRVDrawLineInfo* d = (*DrawItems)[n];
  if (d->FromNewLine) return true;
  return n > 0 && d->ItemNo != (*DrawItems)[n - 1]->ItemNo &&
         GetItem((*DrawItems)[n - 1]->ItemNo)->StyleNo == rvsListMarker;
}

// The next draw item is on a new line only because this one ran out of room. The last draw item
// has no successor and gives false.
bool TCustomRVFormattedData::IsDrawItemWrapEnd(int n) {
  return n < DrawItems->Count() - 1 && (*DrawItems)[n + 1]->FromNewLine && !IsDrawItemItemLineStart(n + 1);
}

// With no root above to ask, the answer is no; IsControlEnabled answers yes in the same case.
bool TCustomRVFormattedData::AllowAnimation() {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData());
  return root && root != this && root->AllowAnimation();
}

void TCustomRVFormattedData::InsertAnimator(TRVAnimator*& animator) {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData());
  if (root && root != this) root->InsertAnimator(animator);
}

bool TCustomRVFormattedData::IsControlFocused() {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData());
  return root && root != this && root->IsControlFocused();
}

bool TCustomRVFormattedData::IsControlEnabled() {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData());
  return !root || root == this || root->IsControlEnabled();
}

void TCustomRVFormattedData::ResetAniBackground() {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData());
  if (root && root != this) root->ResetAniBackground();
}

void TCustomRVFormattedData::DoDrawHyperlink(TCustomRVData* rvData, int itemNo, const QRect& r) {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData());
  if (root && root != this) root->DoDrawHyperlink(rvData, itemNo, QRect(r));
}

// n must be a draw item of a text item, since its style number is used to look up a text style.
TRVRawByteString TCustomRVFormattedData::DrawItemDisplayText(int n, bool showSpecial) {
  const TRVDrawLineInfo* dli = (*DrawItems)[n];
  TCustomRVItemInfo* item = GetItem(dli->ItemNo);
  TRVStyle* style = GetRVStyle();
  const bool allCaps = style && style->TextStyles().GetItem(GetActualStyle(item))->StyleEx.Has(rvfsAllCaps);
  return PrepareDisplayText(ItemTextCopy(item->ItemText, dli->Offs, dli->Length, item->ItemOptions),
                            (item->ItemOptions & rvioUnicode) != 0, allCaps, IsDrawItemWrapEnd(n), false, showSpecial);
}

// Tells whether characters after this part are shown nowhere. For an item of 10 characters and a
// part with Offs 1, Length 5, a next part at Offs 6 leaves no gap, while one at Offs 7 means
// character 6 was skipped.
bool TCustomRVFormattedData::IsDrawItemTailSkipped(int n) const {
  const TRVDrawLineInfo* d = (*DrawItems)[n];
  if (d->Offs + d->Length - 1 >= ItemLength(d->ItemNo)) return false;
  if (n == DrawItems->Count() - 1) return true;
  const TRVDrawLineInfo* next = (*DrawItems)[n + 1];
  return next->ItemNo != d->ItemNo || next->Offs != d->Offs + d->Length;
}

// ---------------------------------------------------------------------------------------------------------------
// Words across items

void TCustomRVFormattedData::FindUnbreakableRunEnd(int& itemNo, int& offs) {
  offs = GetOffsAfterItem(itemNo);
  TCustomRVItemInfo* item = GetItem(itemNo);
  const auto isUnicodeText = [](const TCustomRVItemInfo* it) {
    return it->StyleNo >= 0 && (it->ItemOptions & rvioUnicode);
  };
  const auto isAnsiText = [](const TCustomRVItemInfo* it) {
    return it->StyleNo >= 0 && !(it->ItemOptions & rvioUnicode);
  };
  char16_t prevChar = 0;
  bool spaces = false;
  if (isAnsiText(item)) {
    if (item->ItemText.endsWith(' ')) return;
  } else if (isUnicodeText(item)) {
    // An item of spaces alone does not tell what stands before the boundary, so the walk goes
    // back. With "word" followed by an item " ", it notes the spaces and finds 'd' in the earlier
    // item.
    for (int j = itemNo; j >= 0;) {
      const QString text = RawUnicodeView(GetItem(j)->ItemText);
      int k = static_cast<int>(text.size()) - 1;
      while (k >= 0 && text[k] == u' ') {
        spaces = true;
        --k;
      }
      if (k >= 0) {
        prevChar = text[k].unicode();
        break;
      }
      // A hidden item may be the one that starts the line: the shown item after it starts it then.
      if (IsFromNewLineSkippingInvisible(j)) break;
      j = GetPrevShownItemNo(j);
      if (j < 0) break;
      // Spaces after a picture or an 8-bit word end what stands before them: a line may break after them,
      // and the next item's word does not continue them. Spaces that begin the line stay with that word.
      if (!isUnicodeText(GetItem(j))) {
        if (spaces) return;
        break;
      }
    }
  }

  // cur is the end of the last item taken in whole; cand is the last place where the run may end.
  // They differ after an 8-bit item without spaces, which cancels the candidate because its word
  // may go on in the next item.
  int curItem = itemNo, curOffs = offs;
  int candItem = itemNo, candOffs = offs;
  bool hasCandidate = true;
  const TCustomRVItemInfo* last = item;
  auto endAtCandidate = [&] {
    if (hasCandidate) {
      itemNo = candItem;
      offs = candOffs;
    } else {
      itemNo = curItem;
      offs = curOffs;
    }
  };
  auto endAt = [&](int i, int o) {
    itemNo = i;
    offs = o;
  };
  for (int n = itemNo + 1; n < ItemCount(); ++n) {
    if (IsFromNewLineSkippingInvisible(n)) break;
    if (IsInvisibleItem(n)) continue;
    TCustomRVItemInfo* next = GetItem(n);
    if (next->StyleNo >= 0 && last->StyleNo < 0) return endAtCandidate();
    if (isUnicodeText(next)) {
      const QString text = RawUnicodeView(next->ItemText);
      if (isAnsiText(last)) {
        if (text.startsWith(u' ')) return endAt(curItem, curOffs);
        // An 8-bit item that gets here has no space at its end, as one would have ended the run
        // earlier, so a plain letter can stand for its last character.
        prevChar = u'A';
        spaces = false;
      }
      char16_t lastChar = 0;
      // A negative k ends the run at the candidate, and a zero lastChar ends it inside this item
      // at k + 1. In the other cases the scan goes on to the next item with prevChar and spaces
      // updated.
      const int k = FindLineBreakForward(text, prevChar, spaces, lastChar);
      if (k < 0) return endAtCandidate();
      if (lastChar == 0) return endAt(n, k + 1);
      if (lastChar == u' ') {
        if (prevChar == 0) return endAt(curItem, curOffs);
        if (!hasCandidate) {
          candItem = curItem;
          candOffs = curOffs;
          hasCandidate = true;
        }
        prevChar = u' ';
        spaces = true;
      } else {
        candItem = n;
        candOffs = k + 1;
        hasCandidate = true;
        prevChar = lastChar;
        // Spaces after the word end it: the next item starts a word of its own.
        spaces = text.endsWith(u' ');
      }
    } else if (isAnsiText(next)) {
      if (spaces && hasCandidate) return endAtCandidate();
      // p is the 1-based position of the first space, which is also the offset just after the
      // word: for "bc de" it is 3. A leading space gives 1 and ends the run before this item; no
      // space gives 0, and the word continues.
      const int p = static_cast<int>(next->ItemText.indexOf(' ')) + 1;
      if (p == 1) return endAt(curItem, curOffs);
      if (p > 1) return endAt(n, p);
      hasCandidate = false;
    } else {
      if (!next->GetBoolValue(rvbpKeepWithPrior)) return endAtCandidate();
      candItem = n;
      candOffs = 1;
      hasCandidate = true;
    }
    curItem = n;
    curOffs = GetOffsAfterItem(n);
    last = next;
  }
  endAtCandidate();
}

// ---------------------------------------------------------------------------------------------------------------
// Transforms of rotated documents

void TCustomRVFormattedData::PrepareTransform(TCanvas& canvas, TRVStoreDocTransform& oldState, int extraX,
                                              int extraY, TRVTransformBase base, int docHeight) {
  if (docHeight < 0) docHeight = DocumentHeight;
  int h = GetHOffs(), v = GetVOffs();
  TRVVerticalAlign vAlign = GetVerticalAlign();
  if (base == rvtrbInplaceBackground) {
    TCustomRVData* parent = GetAbsoluteParentData();
    if (!parent || !(parent->GetFlags() & rvflRoot)) h = v = 0;
    vAlign = rvveraTop;
  }
  DoPrepareTransform(canvas, oldState, extraX, extraY, h, v, GetWidth(), GetHeight(), docHeight, vAlign, base);
}

void TCustomRVFormattedData::DoPrepareTransform(TCanvas& canvas, TRVStoreDocTransform& oldState, int extraX,
                                                int extraY, int hOffs, int vOffs, int width, int height,
                                                int docHeight, TRVVerticalAlign vAlign, TRVTransformBase base) {
  // keep means an ancestor has already saved the canvas state. Saving again would store the
  // ancestor's transform instead of the initial one, and a single RestoreTransform could no longer
  // undo the whole chain.
  bool keep = false;
  if (base == rvtrbRecursive) {
    if (auto* parent = dynamic_cast<TCustomRVFormattedData*>(GetParentData())) {
      parent->PrepareTransform(canvas, oldState, extraX, extraY, rvtrbRecursive, -1);
      // The parent's transform already includes the extra shift, so applying it here too would
      // move the content twice.
      extraX = extraY = 0;
      keep = oldState.Used;
    }
  }
  TRVDocRotation r = rvrotNone;
  switch (base) {
    case rvtrbLocal: r = GetRotation(); break;
    case rvtrbRoot:
    case rvtrbRecursive: r = GetRealRotation(false); break;
    case rvtrbAbsRoot: r = GetRealRotation(true); break;
    case rvtrbInplaceBackground: {
      TCustomRVData* parent = GetAbsoluteParentData();
      r = (parent ? parent : this)->GetRealRotation(true);
      break;
    }
  }
  const bool hasParent = GetParentData() != nullptr;
  if (!keep) oldState.Used = r != rvrotNone || (!hasParent && GetRotation() != rvrotNone);
  // Without rotation the canvas is left alone. Used has been set by now, so RestoreTransform knows
  // whether there is anything to undo.
  if (r == rvrotNone && (hasParent || GetRotation() == rvrotNone)) return;
  TRVGraphicInterface& gi = GetRVStyle()->GraphicInterface();
  const bool wasAdvanced = gi.SetGraphicsMode(canvas, true);
  if (!keep) {
    oldState.AdvancedMode = wasAdvanced;
    if (wasAdvanced) gi.GetWorldTransform(canvas, oldState.XForm);
  }
  TXForm xform;
  MakeRotationTransform(xform, r, hOffs + extraX, vOffs + extraY, width, height, docHeight,
                        static_cast<int>(vAlign));
  // If the canvas was already in advanced mode, the rotation is combined with the transform in
  // force, which is how nested rotated documents add up; otherwise it is set outright.
  if (wasAdvanced) gi.ModifyWorldTransform(canvas, xform);
  else gi.SetWorldTransform(canvas, xform);
}

// May be called after each PrepareTransform, rotated or not, because Used is false when nothing
// was changed. It needs the same oldState, whose AdvancedMode says which way to go back.
void TCustomRVFormattedData::RestoreTransform(TCanvas& canvas, const TRVStoreDocTransform& oldState) {
  if (!oldState.Used) return;
  TRVGraphicInterface& gi = GetRVStyle()->GraphicInterface();
  if (oldState.AdvancedMode) gi.SetWorldTransform(canvas, oldState.XForm);
  else gi.SetGraphicsMode(canvas, false);
}

// ---------------------------------------------------------------------------------------------------------------
// Selection kept across a reformatting

void TCustomRVFormattedData::UpdateBackgroundPaletteInfo(TRVBackground& background) {
  State |= rvstChangingBkPalette;
  background.UpdatePaletted(GetDoInPaletteMode(), GetRVPalette(), GetRVLogPalette());
  State &= ~TRVStates(rvstChangingBkPalette);
}

void TCustomRVFormattedData::FreeBackgroundThumbnail() {
  if (TRVBackground* background = GetBackground()) background->FreeThumbnail();
}

}  // namespace tavrino::rv
