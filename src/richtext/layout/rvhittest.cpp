/*
 * Maps a point to a draw item, to an item with an offset, or to a word. FindDrawItemForSel does
 * the main work: it bisects the draw items for the line, lets FindFloatingDrawItemAt claim the
 * point for a float, picks the draw item by x and then the nearest caret position in its text.
 * GetItemAtEx and FindWordAtR_ build on it and call themselves on a sub-document under the point,
 * shifting the coordinates to its origin. They rotate the point themselves, which is why they pass
 * it on as already rotated. An index of -1 means nothing was hit.
 */
#include <QScopeGuard>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvcharplace.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvitem.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

// Walks to the nearest FromNewLine on both sides; both bounds are inclusive. If draw items 0 and 3
// start lines, asking for 1 gives 0 and 2. The index must be valid.
void TCustomRVFormattedData::GetScreenLineBounds(int drawItemNo, int& first, int& last) const {
  const TRVDrawLines& d = *DrawItems;
  first = drawItemNo;
  while (first > 0 && !d[first]->FromNewLine) --first;
  last = drawItemNo + 1;
  while (last < d.Count() && !d[last]->FromNewLine) ++last;
  --last;
}

int TCustomRVFormattedData::FindFloatingDrawItemAt(int x, int y, int startDrawItemNo) {
  const TRVDrawLines& d = *DrawItems;
  const int count = d.Count();
  if (count == 0) return -1;
  // Begin at the first line wholly below the point (else at the end), then walk back.
  int begin = -1;
  // Goes line by line rather than item by item, since a line counts as below the point when no
  // draw item in it starts above y.
  for (int i = std::clamp(startDrawItemNo, 0, count - 1); i < count && begin < 0;) {
    int first = 0, last = 0;
    GetScreenLineBounds(i, first, last);
    bool below = true;
    for (int k = first; k <= last && below; ++k) below = d[k]->Top >= y;
    if (below) begin = first;
    i = last + 1;
  }
  // No line below: the walk starts from the very last draw item, so floats anchored on the last line count.
  if (begin < 0) begin = count - 1;
  bool passedAbove = false;
  for (int i = begin; i >= 0; --i) {
    const TRVDrawLineInfo* dli = d[i];
    if (passedAbove && dli->FromNewLine && !dli->FloatingAboveUsed) {
      // A line start no float reaches into: floats before it end above the point.
      if (auto* f = dynamic_cast<const TRVFloatingDrawLineInfo*>(dli))
        if (f->FloatTop <= y && y <= f->FloatBottom() && f->FloatLeft <= x && x <= f->FloatRight()) return i;
      break;
    }
    if (auto* f = dynamic_cast<const TRVFloatingDrawLineInfo*>(dli))
      if (f->FloatTop <= y && y <= f->FloatBottom() && f->FloatLeft <= x && x <= f->FloatRight()) return i;
    // The walk may stop only once a draw item starting above the point has been passed.
    if (dli->Top < y) passedAbove = true;
  }
  return -1;
}

void TCustomRVFormattedData::FindDrawItemForSel(int x, int y, int& no, int& offs, bool strict, bool ignoreFloating,
                                                bool xyAlreadyRotated, bool xyLocalRotation) {
  if (!xyAlreadyRotated) RotateCoordsFromScreenToDoc(x, y, xyLocalRotation, false);
  no = offs = -1;
  if (!DrawItems || DrawItems->Count() == 0) return;
  const TRVDrawLines& d = *DrawItems;
  const int count = d.Count();
  // The room that line spacing adds above a draw item belongs to it, so a click there still finds
  // that line.
  auto top = [&](int i) { return d[i]->Top - d[i]->GetExtraSpaceAbove(); };
  int l = 0;
  if (y >= d[0]->Top + d[0]->Height && count > 1) {
    int lo = 1, hi = count - 1;
    // Keeps lo as the candidate and hi as the upper limit. With tops 0, 20, 40, 60 and y 45, mid 2
    // moves lo to 2, and as 60 lies below the point, draw item 2 is taken.
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      if (top(mid) > y) hi = mid;
      else lo = mid;
    }
    l = top(hi) <= y ? hi : lo;
  }
  int first = 0, last = 0;
  GetScreenLineBounds(l, first, last);
  // Tops can differ within a line, so the bisection can end one line early; the next line wins as
  // soon as one of its draw items starts at or above y.
  if (last < count - 1) {
    int nextFirst = 0, nextLast = 0;
    GetScreenLineBounds(last + 1, nextFirst, nextLast);
    for (int i = nextFirst; i <= nextLast; ++i)
      if (top(i) <= y) {
        first = nextFirst;
        last = nextLast;
        break;
      }
  }
  if (!ignoreFloating) {
    const int f = FindFloatingDrawItemAt(x, y, first);
    if (f >= 0) {
      no = f;
      offs = 1;
      return;
    }
  }
  const TRVBiDiMode paraBiDi = GetParaBiDiMode(GetItemParaSkippingInvisible(d[first]->ItemNo));
  // In a paragraph with a direction the line's draw items stand in visual order, not in index order.
  std::vector<int> order, rank;
  if (paraBiDi != rvbdUnspecified) {
    for (int i = first; i <= last; ++i) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return d[a]->Left < d[b]->Left; });
    // The inverse of order: rank tells at which visual place a draw item stands, so its right-hand
    // neighbour can be looked up.
    rank.assign(size_t(last - first + 1), 0);
    for (size_t k = 0; k < order.size(); ++k) rank[size_t(order[k] - first)] = int(k);
  }
  for (int i = first; i <= last; ++i) {
    const TRVDrawLineInfo* dli = d[i];
    // Strict demands a point inside the box; otherwise the line is divided among its draw items
    // without gaps, the leftmost one also taking whatever lies to its left.
    bool qualifies;
    if (strict) {
      qualifies = dli->Left <= x && x < dli->Left + dli->Width && top(i) <= y && y <= dli->Top + dli->Height;
    } else if (paraBiDi == rvbdUnspecified) {
      qualifies = (dli->Left <= x && (i == last || d[i + 1]->Left > x)) || (i == first && dli->Left > x);
    } else {
      const int r = rank[size_t(i - first)];
      const bool lastInOrder = r == int(order.size()) - 1;
      qualifies = (dli->Left <= x && (lastInOrder || d[order[size_t(r + 1)]]->Left > x)) || (r == 0 && dli->Left > x);
    }
    if (!qualifies) continue;
    no = i;
    offs = 0;
    const int styleNo = GetItemStyle(dli->ItemNo);
    if (styleNo < 0) {
      // Offset 0 is before the object and 1 after it. With left 100 and width 20, x 110 gives 0
      // and 111 gives 1, the reverse in a right-to-left paragraph.
      const bool leftHalf = x <= dli->Left + dli->Width / 2;
      offs = paraBiDi == rvbdRightToLeft ? (leftHalf ? 1 : 0) : (leftHalf ? 0 : 1);
      continue;
    }
    TCanvas* canvas = GetFormatCanvas();
    if (!canvas) continue;
    const bool precision = canvas != GetCanvas();
    TRVStyle* style = GetRVStyle();
    TRVGraphicInterface& gi = style->GraphicInterface();
    // Measured in the font the line was laid out with, a resolution of its own for text included.
    const bool customPPI = (GetFlags() & rvflCanUseCustomPPI) != 0;
    style->ApplyStyle(*canvas, styleNo, paraBiDi, customPPI, customPPI, nullptr, false, precision);
    TCustomRVItemInfo* item = GetItem(dli->ItemNo);
    const TRVRawByteString s = DrawItemDisplayText(i, SpecialCharactersShown());
    const int n = ItemTextLength(s, item->ItemOptions);
    if (n == 0) {
      offs = 1;
      continue;
    }
    TRVStoreDocTransform oldState;
    PrepareTransform(*canvas, oldState, 0, 0, rvtrbAbsRoot, -1);
    const auto restore = qScopeGuard([&] { RestoreTransform(*canvas, oldState); });
    // Justification puts its space before the text, so caret positions count from behind it.
    const int base = dli->Left + dli->GetSpaceAtLeft();
    int k = 0;
    std::vector<int> carets;
    const TRVBiDiMode itemBiDi = GetItemBiDiMode(dli->ItemNo);
    if (itemBiDi != rvbdUnspecified && GetCharCaretOffsets(*canvas, s, carets, gi, item->ItemOptions) &&
        int(carets.size()) > n) {
      // Caret j stands after j characters, so n + 1 offsets are needed; the nearest one wins.
      int best = std::abs(x - (base + ScaleDownFromPrecision(carets[0], precision)));
      for (int j = 1; j <= n; ++j) {
        const int c = base + ScaleDownFromPrecision(carets[size_t(j)], precision);
        const int dist = std::abs(x - c);
        if (dist < best || (dist == best && ((itemBiDi == rvbdLeftToRight && c < x) ||
                                             (itemBiDi == rvbdRightToLeft && c > x)))) {
          best = dist;
          k = j;
        }
      }
    } else {
      std::vector<int> extents(size_t(n) + 2, 0);
      int fit = 0;
      GetItemTextFit(*canvas, s, INT_MAX / 2, gi, item->ItemOptions, extents.data(), fit);
      // k counts the characters before the caret. With the text at 100 and extents 10 and 20, x
      // 117 is 17 from the start, 7 from the first end and 3 from the second, so k becomes 2 and
      // offs 3.
      int best = std::abs(x - dli->Left);
      for (int j = 1; j <= n; ++j) {
        const int dd = x - (base + ScaleDownFromPrecision(extents[size_t(j - 1)], precision));
        if (std::abs(dd) < best ||
            (std::abs(dd) == best && ((dd < 0 && paraBiDi == rvbdRightToLeft) ||
                                      (dd >= 0 && paraBiDi != rvbdRightToLeft)))) {
          best = std::abs(dd);
          k = j;
        }
      }
    }
    if (k > 0) {
      // When the character at k takes several positions, k moves to its last one so that the caret
      // does not split it.
      const int next = NextCharPosInItem(s, dli->ItemNo, k);
      if (next > k + 1) k = next - 1;
    }
    // Offsets in text are 1-based, and Length + 1 is the place after the last character.
    offs = std::min(k + 1, dli->Length + 1);
    if (offs < 1 && dli->Length > 0) offs = 1;
  }
  // A loose hit on a list marker is passed on to the draw item after it.
  if (!strict && no >= 0 && GetDrawItemStyleNo(no) == rvsListMarker && no + 1 < count) {
    ++no;
    offs = GetOffsBeforeDrawItem(no);
  }
}

// Strict and without descending into sub-documents: an item that holds one is reported itself.
// Both results stay -1 on a miss.
void TCustomRVFormattedData::GetItemAt(int x, int y, int& itemNo, int& offsetInItem) {
  int no = -1, offs = -1;
  itemNo = -1;
  offsetInItem = -1;
  FindDrawItemForSel(x, y, no, offs, true, false, false, false);
  if (no >= 0) DrawItem2Item(no, offs, itemNo, offsetInItem);
}

namespace {

// The document holding the items of the sub-document at a point of an item: an open table cell's items live
// in its editor's document.
TCustomRVFormattedData* SubDocumentAt(TCustomRVItemInfo& item, int x, int y, bool closest) {
  TCustomRVData* sub = item.GetSubRVDataAt(x, y, closest);
  return sub ? dynamic_cast<TCustomRVFormattedData*>(sub->GetRVData()) : nullptr;
}

}  // namespace

void TCustomRVFormattedData::GetItemAtEx(int x, int y, TCustomRVFormattedData*& rvData, int& itemNo,
                                         int& offsetInItem, bool strict, bool closestSubRVData,
                                         bool& inSubRVDataOwnerItem, bool ignoreFloating,
                                         bool coordRelativeToControl) {
  inSubRVDataOwnerItem = false;
  rvData = this;
  itemNo = -1;
  offsetInItem = -1;
  // A sub-document gets the point relative to its own box and turns it by its own rotation, as a mouse click
  // in it does.
  RotateCoordsFromScreenToDoc(x, y, false, false);
  int no = -1, offs = -1;
  FindDrawItemForSel(x, y, no, offs, strict, ignoreFloating, true, false);
  if (no < 0) return;
  DrawItem2Item(no, offs, itemNo, offsetInItem);
  const TRVDrawLineInfo* dli = (*DrawItems)[FindDrawItemByItem(itemNo)];
  auto* sub = SubDocumentAt(*GetItem(itemNo), x - dli->ObjectLeft(), y - dli->ObjectTop(), closestSubRVData);
  if (!sub) {
    inSubRVDataOwnerItem = GetItem(itemNo)->GetBoolValue(rvbpHasSubRVData);
    return;
  }
  // The two origins turn the point into sub-document coordinates: with x 80, own left 10 and sub
  // left 60 it becomes 30.
  int ownLeft = 0, ownTop = 0, subLeft = 0, subTop = 0;
  GetOriginEx(ownLeft, ownTop);
  sub->GetOriginEx(subLeft, subTop);
  sub->GetItemAtEx(x + ownLeft - subLeft, y + ownTop - subTop, rvData, itemNo, offsetInItem, strict,
                   closestSubRVData, inSubRVDataOwnerItem, ignoreFloating, false);
}

// False means no item was hit. True with an empty word means the point is on a delimiter in text,
// and a non-text item returns its whole item text with a negative styleNo.
bool TCustomRVFormattedData::FindWordAtR_(TRVRawByteString& word, int x, int y, int& styleNo, int& itemNo, int& offs,
                                          TCustomRVFormattedData*& rvData, bool coordRelativeToControl) {
  rvData = this;
  RotateCoordsFromScreenToDoc(x, y, false, false);
  int no = -1, dOffs = -1;
  FindDrawItemForSel(x, y, no, dOffs, true, false, true, false);
  if (no < 0) return false;
  DrawItem2Item(no, dOffs, itemNo, offs);
  const TRVDrawLineInfo* dli = (*DrawItems)[FindDrawItemByItem(itemNo)];
  if (auto* sub = SubDocumentAt(*GetItem(itemNo), x - dli->ObjectLeft(), y - dli->ObjectTop(), false)) {
    int ownLeft = 0, ownTop = 0, subLeft = 0, subTop = 0;
    GetOriginEx(ownLeft, ownTop);
    sub->GetOriginEx(subLeft, subTop);
    return sub->FindWordAtR_(word, x + ownLeft - subLeft, y + ownTop - subTop, styleNo, itemNo, offs, rvData, false);
  }
  word = GetItemTextR(itemNo);
  styleNo = GetItemStyle(itemNo);
  if (styleNo < 0) return true;
  const TRVCodePage codePage = GetItemCodePage(itemNo);
  const TRVItemOptions options = GetItemOptions(itemNo);
  const int length = ItemTextLength(word, options);
  // A position after the last character counts as inside the word before it.
  auto delimiter = [&](int pos) { return pos <= length && IsItemTextDelimiter(word, pos, codePage, options); };
  if (delimiter(offs)) {
    word.clear();
    return true;
  }
  // Grows from the hit character both ways: in "one two" offset 6 moves start to 5 and l to 3,
  // giving "two".
  int start = offs;
  while (start > 1 && !delimiter(start - 1)) --start;
  int l = 1;
  while (start + l - 1 < length && !delimiter(start + l)) ++l;
  word = ItemTextCopy(word, start, l, options);
  return true;
}

// Adds GetHOffs and GetVOffs once at the top; the recursive calls go to FindWordAtR_ directly, so
// the offsets are not added again.
bool TCustomRVFormattedData::FindWordAtR(TRVRawByteString& word, int x, int y, int& styleNo, int& itemNo, int& offs,
                                         TCustomRVFormattedData*& rvData) {
  return FindWordAtR_(word, x + GetHOffs(), y + GetVOffs(), styleNo, itemNo, offs, rvData, true);
}

// On a miss itemNo and word are reset, but rvData still names the document that was searched last.
void TCustomRVFormattedData::GetWordAtR(int x, int y, TCustomRVFormattedData*& rvData, int& itemNo,
                                        TRVRawByteString& word) {
  int styleNo = 0, offs = 0;
  if (!FindWordAtR(word, x, y, styleNo, itemNo, offs, rvData)) {
    itemNo = -1;
    word.clear();
  }
}

}  // namespace tavrino::rv
