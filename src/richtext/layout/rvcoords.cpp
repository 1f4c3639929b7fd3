/*
 * Answers questions of position for a formatted document: where page breaks, checkpoints, items
 * and the drop caret stand, and what must scroll to show them; it also tells which places are
 * protected from editing. Positions come from the draw items, so the document has to be formatted
 * first; they are in document coordinates until the scroll offsets are taken off. A nested
 * document passes questions about checkpoint events, the drop caret and permission to change up to
 * the absolute root, and the test that the root is another object stops endless recursion.
 */
#include <QScopeGuard>
#include <climits>
#include <vector>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvcharplace.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvitem.h"
#include "richtext/document/rvitemlist.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

// ---------------------------------------------------------------------------------------------------------------
// Soft page breaks

void TCustomRVFormattedData::AssignSoftPageBreaks(TRVSoftPageBreakSource& source, int pageCount) {
  ClearSoftPageBreaks();
  FSoftPageBreaks = std::make_unique<TRVSoftPageBreakList>();
  // The first page starts with the document: it needs no break.
  for (int pageNo = 2; pageNo <= pageCount; ++pageNo) AssignSoftPageBreak(source, pageNo);
  if (GetOptions() & rvoShowPageBreaks) Invalidate();
}

void TCustomRVFormattedData::AssignSoftPageBreak(TRVSoftPageBreakSource& source, int pageNo) {
  // The list is created even when the break goes to an item below, because ClearSoftPageBreaks
  // takes a missing list to mean that there is nothing to clear in the items either.
  if (!FSoftPageBreaks) FSoftPageBreaks = std::make_unique<TRVSoftPageBreakList>();
  // A complex break is stored by the item it falls in and adds no entry to this document's list,
  // so the list can be shorter than the number of breaks.
  if (source.IsComplexSoftPageBreak(pageNo)) {
    source.AssignComplexSoftPageBreakToItem(pageNo, this);
    return;
  }
  TRVSoftPageBreakInfo info;
  source.GetFirstItemOnPageEx(pageNo, info.ItemNo, info.Offset, info.ExtraData);
  FSoftPageBreaks->push_back(info);
}

// Returns true only if breaks were dropped. Both this document's list and the breaks kept inside
// its items go together.
bool TCustomRVFormattedData::ClearSoftPageBreaks() {
  if ((State & rvstPreserveSoftPageBreaks) || !FSoftPageBreaks) return false;
  FSoftPageBreaks.reset();
  TCustomRVData* data = GetRVData();
  for (int i = 0; i < data->ItemCount(); ++i) data->GetItem(i)->ClearSoftPageBreaks();
  return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Checkpoints

void TCustomRVFormattedData::GetCheckpointXY(const TRVCPInfo* checkpointData, int& x, int& y) {
  if (!checkpointData) throw EDaruZadeError(TRVError::NilParameter);
  // NotAddedCP belongs to no item yet, so it is placed at the end of the document.
  if (checkpointData == NotAddedCP) {
    x = 0;
    y = DocumentHeight;
    return;
  }
  const TCustomRVItemInfo* item = checkpointData->ItemInfo;
  // A draw item number that is negative or past the list means the layout does not cover this
  // item; reading on would index outside DrawItems.
  if (!item || item->DrawItemNo < 0 || !DrawItems || item->DrawItemNo >= DrawItems->Count())
    throw EDaruZadeError(TRVError::NotFormatted);
  x = (*DrawItems)[item->DrawItemNo]->Left;
  y = (*DrawItems)[item->DrawItemNo]->Top;
}

int TCustomRVFormattedData::GetCheckpointYEx(const TRVCPInfo* checkpointData) {
  int x = 0, y = 0;
  GetCheckpointXY(checkpointData, x, y);
  return y;
}

TCPEventKind TCustomRVFormattedData::GetCPEventKind() {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData());
  return root && root != this ? root->GetCPEventKind() : cpeNone;
}

void TCustomRVFormattedData::DoCheckpointVisible(TRVCPInfo* checkpointData) {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData());
  if (root && root != this) root->DoCheckpointVisible(checkpointData);
}

// Reports the checkpoint that the new scroll position makes current. It takes the first
// event-raising checkpoint at or below the top of the view; if that one is out of sight,
// cpeAsSectionStart falls back to the nearest one above, while the other mode reports null. With a
// view from 100 to 300 and checkpoints at 50 and 700, the first found is 700: section mode raises
// 50, the other mode clears.
void TCustomRVFormattedData::AfterVScroll() {
  if (!IsAssignedCheckpointVisible()) return;
  const TCPEventKind kind = GetCPEventKind();
  if (kind == cpeNone) return;
  const int v = GetVOffs(), b = v + GetHeight();
  auto raise = [this](TRVCPInfo* cp) {
    // LastRaisedCP keeps one checkpoint from being reported at every scroll step. It is set before
    // the event, so a handler that scrolls does not get the same checkpoint again.
    if (cp == LastRaisedCP) return;
    LastRaisedCP = cp;
    DoCheckpointVisible(cp);
  };
  auto clear = [this] {
    if (!LastRaisedCP) return;
    LastRaisedCP = nullptr;
    DoCheckpointVisible(nullptr);
  };
  // The top of a checkpoint's item; false when the item is not laid out.
  auto topOf = [this](const TRVCPInfo* cp, int& t) {
    const TCustomRVItemInfo* item = cp->ItemInfo;
    if (!item || item->DrawItemNo < 0 || !DrawItems || item->DrawItemNo >= DrawItems->Count()) return false;
    t = (*DrawItems)[item->DrawItemNo]->Top;
    return true;
  };
  TRVCPInfo* first = nullptr;
  int t = 0;
  for (TRVCPInfo* cp = FirstCP; cp; cp = cp->Next) {
    if (!cp->RaiseEvent) continue;
    // A checkpoint without a layout position ends the search with nothing raised or cleared, as
    // the order of those after it cannot be judged.
    if (!topOf(cp, t)) return;
    if (t >= v) {
      first = cp;
      break;
    }
  }
  // The checkpoint not yet added stands at DocumentHeight, so it is in view when the document ends
  // above the bottom of the view. It counts only if no other checkpoint was found at or below the
  // top.
  const bool endVisible = NotAddedCP && NotAddedCP->RaiseEvent && DocumentHeight < b;
  if (kind == cpeAsSectionStart) {
    if (first) {
      // Here t still holds the top of first, because the loop stopped right after measuring it.
      if (t <= b) return raise(first);
      // Below the view: the section being read began at the nearest checkpoint above it.
      for (TRVCPInfo* cp = first->Prev; cp; cp = cp->Prev)
        if (cp->RaiseEvent) return raise(cp);
      // No section starts above the view, so the last report stands.
      return;
    }
    if (endVisible) return raise(NotAddedCP);
    // All raising checkpoints lie above the view here, so the last of them began the section being
    // read; the loop returns after that one.
    for (TRVCPInfo* cp = LastCP; cp; cp = cp->Prev) {
      if (!cp->RaiseEvent) continue;
      if (topOf(cp, t) && t <= v) raise(cp);
      return;
    }
    return;
  }
  if (first) {
    if (t > b) return clear();
    return raise(first);
  }
  if (endVisible) return raise(NotAddedCP);
  clear();
}

// ---------------------------------------------------------------------------------------------------------------
// Item coordinates and scrolling into view

bool TCustomRVFormattedData::GetItemCoords(int itemNo, int& left, int& top) {
  int drawItemNo = -1;
  if (DrawItems && itemNo >= 0 && itemNo < ItemCount()) Item2FirstDrawItem(itemNo, drawItemNo);
  if (drawItemNo < 0) return false;
  left = (*DrawItems)[drawItemNo]->Left;
  top = (*DrawItems)[drawItemNo]->Top;
  return true;
}

bool TCustomRVFormattedData::GetItemClientCoords(int itemNo, int& left, int& top) {
  if (!GetItemCoords(itemNo, left, top)) return false;
  left -= GetHOffs();
  top -= GetVOffs();
  return true;
}

bool TCustomRVFormattedData::GetItemCoordsAbsRoot(int itemNo, int part, bool allowFloating, QRect& r) {
  int drawItemNo = -1;
  if (DrawItems && itemNo >= 0 && itemNo < ItemCount()) Item2FirstDrawItem(itemNo, drawItemNo);
  if (drawItemNo < 0) return false;
  // An item may span several draw items, and part counts from its first. If a text starts at draw
  // item 7 and fills three lines, part 2 is draw item 9, while part 3 reaches draw item 10, which
  // belongs to another item, and gives false.
  drawItemNo += part;
  if (drawItemNo < 0 || drawItemNo >= DrawItems->Count() || (*DrawItems)[drawItemNo]->ItemNo != itemNo) return false;
  const TRVDrawLineInfo* d = (*DrawItems)[drawItemNo];
  r = allowFloating ? QRect(d->ObjectLeft(), d->ObjectTop(), d->ObjectWidth(), d->ObjectHeight())
                    : QRect(d->Left, d->Top, d->Width, d->Height);
  RotateRectFromDocToScreen(r, rvtrbAbsRoot);
  return true;
}

void TCustomRVFormattedData::ShowRectangle(int left, int top, int width, int height) {
  const int w = GetWidth(), h = GetHeight(), step = GetVSmallStep();
  // Scrolls sideways only if the rectangle sticks out, leaving a quarter of the view to its left:
  // for left 1000 and a width of 400 it scrolls to 900.
  if (left < GetHOffs() || GetHOffs() + w < left + width) HScrollTo(left - w / 4);
  const int v = GetVOffs();
  // Too tall to fit with a step of margin on either side: any scroll would hide one of its ends.
  if (top + height > v + h - 2 * step && top < v + step) return;
  // A rectangle below the view is brought up until one step of space shows under it: top 900,
  // height 50, a view height of 400 and a step of 10 scroll to 560, so the view ends at 960. One
  // above the view gets its top at the view's top.
  if (top + height > v + h)
    ScrollTo(top + height + step - h, true);
  else if (top < v)
    ScrollTo(top, true);
}

// ---------------------------------------------------------------------------------------------------------------
// The chosen sub-document

void TCustomRVFormattedData::ChooseMe() {
  if (GetAbsoluteRootData()->GetFlags() & rvflRootEditor) return;
  ChooseSelection();
}

// A nested document cannot choose itself: it finds the item that holds it and its location there,
// and asks that item to choose it. Nothing happens without a parent or when the parent has already
// chosen this document.
void TCustomRVFormattedData::ChooseSelection() {
  TCustomRVData* parent = GetParentData();
  if (!parent || parent->GetChosenRVData() == this) return;
  int parentItemNo = -1;
  std::unique_ptr<TRVStoreSubRVData> location;
  GetParentInfo(parentItemNo, location);
  if (parentItemNo >= 0 && location) parent->GetItem(parentItemNo)->ChooseSubRVData(location.get());
}

// ---------------------------------------------------------------------------------------------------------------
// The drag-and-drop caret

TRVDragDropCaretInfo* TCustomRVFormattedData::GetDragDropCaretInfo() {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData());
  return root && root != this ? root->GetDragDropCaretInfo() : nullptr;
}

// Flips the flag and invalidates the caret's area; the drawing itself is left to the paint. The
// area is computed from the record as it stands now, so this must be called before the caret moves
// as well as after.
void TCustomRVFormattedData::ToggleDragDropCaret() {
  TRVDragDropCaretInfo* info = GetDragDropCaretInfo();
  if (!info || !info->RVData) return;
  info->Drawn = !info->Drawn;
  TCustomRVFormattedData* data = info->RVData;
  data->ResetSubCoords();
  QRect r(info->X, info->Y, 3, info->Height + 1);
  data->RotateRectFromDocToScreen(r, rvtrbAbsRoot);
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData());
  if (!root) root = this;
  r.translate(-root->GetHOffs(), -root->GetVOffs());
  // One more pixel on each side covers the edges of the line after the coordinates were
  // transformed.
  root->InvalidateRect(r.adjusted(-1, -1, 1, 1), false);
}

void TCustomRVFormattedData::DrawDragDropCaret(TCanvas& canvas, bool recursing) {
  TRVDragDropCaretInfo* info = GetDragDropCaretInfo();
  if (!info || !info->RVData) return;
  if (info->RVData != this) {
    // Only the window's paint draws: a cell's caret goes onto the canvas being painted.
    if (!recursing) info->RVData->DrawDragDropCaret(canvas, true);
    return;
  }
  TRVStyle* style = GetRVStyle();
  if (!style) return;
  ResetSubCoords();
  TRVStoreDocTransform oldState;
  PrepareTransform(canvas, oldState, 0, 0, rvtrbRecursive, -1);
  // The guard resets the pen and undoes the transform on every exit, so later painting on the same
  // canvas does not inherit the inverting, dotted pen.
  const auto restore = qScopeGuard([&] {
    canvas.Pen.Style = psSolid;
    canvas.Pen.Mode = pmCopy;
    RestoreTransform(canvas, oldState);
  });
  // This mode inverts the pixels under the line, so no caret colour has to be chosen.
  canvas.Pen.Mode = pmNot;
  canvas.Pen.Width = 1;
  canvas.Brush.Style = bsClear;
  canvas.Pen.Style = psDot;
  int ox = 0, oy = 0;
  // Moves from this document's coordinates to those of the canvas: the document's origin is added,
  // then the extra vertical offset and the root's scrolling are taken off.
  GetOrigin(ox, oy);
  oy -= GetRVDataExtraVOffs();
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetRootData());
  if (!root) root = this;
  ox -= root->GetHOffs();
  oy -= root->GetVOffs();
  style->GraphicInterface().LineDragDropCaret(canvas, info->X + ox, info->Y + oy, info->Y + info->Height + oy);
}

void TCustomRVFormattedData::RemoveDragDropCaret() { ToggleDragDropCaret(); }

// Takes a point in the view and moves the caret to the nearest place the hit test gives. The first
// toggle repaints the old place and the second the new one. If no item is found, the record is
// unchanged and the two toggles cancel out.
void TCustomRVFormattedData::SetDragDropCaretTo(int x, int y) {
  TRVDragDropCaretInfo* info = GetDragDropCaretInfo();
  if (!info) return;
  ToggleDragDropCaret();
  TCustomRVFormattedData* rvData = nullptr;
  int itemNo = -1, offs = -1;
  bool inSubRVDataOwnerItem = false;
  GetItemAtEx(x + GetHOffs(), y + GetVOffs(), rvData, itemNo, offs, false, false, inSubRVDataOwnerItem, false, true);
  if (rvData && itemNo >= 0) rvData->SetDragDropCaret(itemNo, offs);
  ToggleDragDropCaret();
  if (!inSubRVDataOwnerItem && info->RVData) info->RVData->ShowRectangle(info->X, info->Y, 1, info->Height);
}

// Stores the place in the shared record and works out the caret's position and height. X starts at
// the left edge of the draw item and is refined only where the offset needs it; Y and Height come
// from the draw item.
void TCustomRVFormattedData::SetDragDropCaret(int itemNo, int offs) {
  TRVDragDropCaretInfo* info = GetDragDropCaretInfo();
  if (!info) return;
  info->RVData = this;
  info->ItemNo = itemNo;
  info->ItemOffs = offs;
  int no = -1, dOffs = 0;
  Item2DrawItem(itemNo, offs, no, dOffs, rvdpBetterBelow);
  // With no draw item for the offset there is nothing to measure, and the record keeps its former
  // X, Y and Height.
  if (no < 0) return;
  const TRVDrawLineInfo* d = (*DrawItems)[no];
  info->Y = d->Top;
  info->Height = d->Height;
  info->X = d->Left;
  const int styleNo = GetItemStyle(itemNo);
  // Items that are not text, and empty text, have only two caret places: the left edge, or the
  // right edge for an offset past the beginning.
  if (styleNo < 0 || d->Length == 0) {
    if (offs > GetOffsBeforeItem(itemNo)) info->X = d->Left + d->Width;
    return;
  }
  TCanvas* canvas = GetFormatCanvas();
  TRVStyle* style = GetRVStyle();
  // In a run with a direction the first position need not be on the left: it is measured too.
  if (!canvas || !style || dOffs < 1 || (dOffs == 1 && GetItemBiDiMode(itemNo) == rvbdUnspecified)) return;
  // When formatting measures on a canvas other than the screen's, widths come in a finer scale and
  // must be scaled down before they are added to document coordinates.
  const bool precision = canvas != GetCanvas();
  TRVGraphicInterface& gi = style->GraphicInterface();
  style->ApplyStyle(*canvas, styleNo, GetParaBiDiMode(GetItemParaSkippingInvisible(itemNo)), precision, false,
                    nullptr, false, precision);
  TCustomRVItemInfo* item = GetItem(itemNo);
  const TRVRawByteString s = DrawItemDisplayText(no, SpecialCharactersShown());
  const int n = ItemTextLength(s, item->ItemOptions);
  // The text is drawn after the space a justified line adds at the draw item's left, as the caret stands.
  const int base = d->Left + d->GetSpaceAtLeft();
  std::vector<int> carets;
  // In text with a direction, caret places need not grow with the offset, so they are asked for
  // one by one. If they cannot be had, the plain widths below serve instead.
  if (GetItemBiDiMode(itemNo) != rvbdUnspecified && GetCharCaretOffsets(*canvas, s, carets, gi, item->ItemOptions) &&
      int(carets.size()) >= dOffs) {
    info->X = base + ScaleDownFromPrecision(carets[size_t(dOffs - 1)], precision);
    return;
  }
  // The code below reads index dOffs - 2, which would be negative here; the left edge already set
  // stands.
  if (dOffs == 1) return;
  std::vector<int> extents(size_t(n) + 2, 0);
  int fit = 0;
  GetItemTextFit(*canvas, s, INT_MAX / 2, gi, item->ItemOptions, extents.data(), fit);
  // Entry i holds the width of the first i + 1 characters, so a caret at offset 4, after three
  // characters, reads entry 2. The upper bound n stays inside the n + 2 entries.
  info->X = base + ScaleDownFromPrecision(extents[size_t(std::min(dOffs - 2, n))], precision);
}

// ---------------------------------------------------------------------------------------------------------------
// Protection

bool TCustomRVFormattedData::IsProtected(int itemNo, TRVProtectOption option) {
  // Text answers by its own style. Other items first check their own DeleteProtect flag, for
  // deletion only, and then the text style linked to them, if it is a valid index. Without a style
  // object nothing else counts as protected.
  TRVStyle* style = GetRVStyle();
  TCustomRVItemInfo* item = GetItem(itemNo);
  if (item->StyleNo >= 0) return style && style->TextStyles().GetItem(GetActualStyle(item))->Protection.Has(option);
  if (option == rvprDeleteProtect) {
    auto* nonText = dynamic_cast<TRVNonTextItemInfo*>(item);
    if (nonText && nonText->DeleteProtect) return true;
  }
  const int textStyle = GetActualTextStyle(item);
  return style && textStyle >= 0 && textStyle < style->TextStyles().Count() &&
         style->TextStyles().GetItem(textStyle)->Protection.Has(option);
}

bool TCustomRVFormattedData::IsParaProtected(int paraNo, TRVParaOption option) {
  TRVStyle* style = GetRVStyle();
  return style && paraNo >= 0 && paraNo < style->ParaStyles().Count() &&
         style->ParaStyles().Items(paraNo)->Options.Has(option);
}

bool TCustomRVFormattedData::IsItemParaProtected(int itemNo) {
  return IsParaProtected(GetItemParaSkippingInvisible(itemNo), rvpaoReadOnly);
}

// A read-only paragraph refuses everything. At either edge of an item only the joint with its
// neighbour matters, so text can go beside an item protected against modification but not inside
// it.
bool TCustomRVFormattedData::CanInsertHere(int itemNo, int offs) {
  if (IsItemParaProtected(itemNo)) return false;
  if (offs <= GetOffsBeforeItem(itemNo)) return !IsSticking(itemNo - 1, true);
  if (offs >= GetOffsAfterItem(itemNo)) return !IsSticking(itemNo, true);
  return !IsProtected(itemNo, rvprModifyProtect);
}

// Tells whether the joint after firstItemNo must stay closed. With three items, -1 asks item 0
// about the top of the document, 0 and 1 compare neighbours, and 2 asks the last item about the
// bottom. Neighbours stick only if both have the same one of the three options: rvprSticking
// beside rvprSticking2 does not hold. A caller that is merely asking passes noSound to avoid the
// beep.
bool TCustomRVFormattedData::IsSticking(int firstItemNo, bool noSound) {
  bool sticking;
  if (firstItemNo < 0)
    sticking = ItemCount() > 0 && IsProtected(0, rvprStickToTop);
  else if (firstItemNo >= ItemCount() - 1)
    sticking = IsProtected(firstItemNo, rvprStickToBottom);
  else
    sticking = (IsProtected(firstItemNo, rvprSticking) && IsProtected(firstItemNo + 1, rvprSticking)) ||
               (IsProtected(firstItemNo, rvprSticking2) && IsProtected(firstItemNo + 1, rvprSticking2)) ||
               (IsProtected(firstItemNo, rvprSticking3) && IsProtected(firstItemNo + 1, rvprSticking3));
  if (sticking && !noSound) Beep();
  return sticking;
}

// The answer is no unless a root other than this document says yes, so a document flagged as root
// gets no permission here.
bool TCustomRVFormattedData::AllowChanging() {
  if (GetFlags() & rvflRoot) return false;
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData());
  return root && root != this && root->AllowChanging();
}

}  // namespace tavrino::rv
