/*
 * Turns mouse input on a formatted document into hits on draw items, selections, hyperlink jumps,
 * word and paragraph selection and outgoing drags. A press finds the draw item under the point,
 * lets its item handle it, and then starts a selection or a pending drag; moves extend the one or
 * launch the other, and the release settles both and may follow a link. Events and drag state go
 * through the absolute root, so nested documents such as table cells share one set of handlers.
 * Selection state stays in the document that received the press. The press must come first,
 * because it records the draw item and link that the release compares with.
 */
#include <QBuffer>
#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QScopeGuard>
#include <QWidget>
#include <algorithm>

#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvitem.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// When the absolute root is not a formatted document, the argument itself is returned. The relays
// below then see no other root and use their fallback, and the other callers never get null.
TCustomRVFormattedData* AbsRoot(TCustomRVFormattedData* data) {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(data->GetAbsoluteRootData());
  return root ? root : data;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Relays to the absolute root

#define RV_ROOT_RELAY(call, fallback)                                        \
  if (TCustomRVFormattedData* root = AbsRoot(this); root != this) return root->call; \
  return fallback

// The macro repeats the call on the absolute root when that is another object; on the root itself
// it returns the fallback, which is what ends the relay.
bool TCustomRVFormattedData::IsAssignedRVDblClick() { RV_ROOT_RELAY(IsAssignedRVDblClick(), false); }
void TCustomRVFormattedData::DoRVDblClick(const TRVRawByteString& clickedWord, int styleNo) {
  // The empty fallback makes the last statement a plain return, and returning a void call is legal
  // in a void function, so one macro serves both kinds of relay.
  RV_ROOT_RELAY(DoRVDblClick(clickedWord, styleNo), );
}
bool TCustomRVFormattedData::IsAssignedRVRightClick() { RV_ROOT_RELAY(IsAssignedRVRightClick(), false); }
void TCustomRVFormattedData::DoRVRightClick(const TRVRawByteString& clickedWord, int styleNo, int x, int y) {
  RV_ROOT_RELAY(DoRVRightClick(clickedWord, styleNo, x, y), );
}
void TCustomRVFormattedData::DoGetItemCursor(TCustomRVFormattedData* rvData, int itemNo, int& cursor) {
  RV_ROOT_RELAY(DoGetItemCursor(rvData, itemNo, cursor), );
}
void TCustomRVFormattedData::DoRVMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int itemNo, int x,
                                           int y) {
  RV_ROOT_RELAY(DoRVMouseDown(button, shift, itemNo, x, y), );
}
void TCustomRVFormattedData::DoRVMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int itemNo, int x,
                                         int y) {
  RV_ROOT_RELAY(DoRVMouseUp(button, shift, itemNo, x, y), );
}
int TCustomRVFormattedData::GetNormalCursor() { RV_ROOT_RELAY(GetNormalCursor(), crDefault); }
bool TCustomRVFormattedData::CanStartDrag() { RV_ROOT_RELAY(CanStartDrag(), false); }
bool TCustomRVFormattedData::IsDragging() { RV_ROOT_RELAY(IsDragging(), false); }
void TCustomRVFormattedData::BeginOleDrag() { RV_ROOT_RELAY(BeginOleDrag(), ); }
bool TCustomRVFormattedData::PrepareOleDrag(QObject*& dropSource, int& effects) {
  RV_ROOT_RELAY(PrepareOleDrag(dropSource, effects), false);
}
void TCustomRVFormattedData::FinishOleDrag(bool moveDone) { RV_ROOT_RELAY(FinishOleDrag(moveDone), ); }

// The macro uses x and y after the rotation has changed these local copies, so the root receives
// converted coordinates. IsDragThresholdExceeded converts in the same way, which keeps the start
// point and the later points comparable.
void TCustomRVFormattedData::InitDragging(int x, int y) {
  RotateCoordsFromDocToScreen(x, y, rvtrbAbsRoot);
  RV_ROOT_RELAY(InitDragging(x, y), );
}

bool TCustomRVFormattedData::IsDragThresholdExceeded(int x, int y) {
  RotateCoordsFromDocToScreen(x, y, rvtrbAbsRoot);
  RV_ROOT_RELAY(IsDragThresholdExceeded(x, y), false);
}

#undef RV_ROOT_RELAY

// The control showing this document: a cell editor keeps the focus for a press inside it.
void TCustomRVFormattedData::SetControlFocus() {
  // The cast gives null for a missing parent or one that is not a widget, and the focus is then
  // left alone.
  if (auto* w = qobject_cast<QWidget*>(GetParentControl())) w->setFocus(Qt::MouseFocusReason);
}

// ---------------------------------------------------------------------------------------------------------------
// Hyperlinks

namespace {

// The range check lets callers pass LastDIMovedAbove as it is, including -1 for no draw item.
bool ShowsJump(TCustomRVFormattedData& d, int drawItemNo) {
  if (drawItemNo < 0 || !d.DrawItems || drawItemNo >= d.DrawItems->Count()) return false;
  return d.GetItem((*d.DrawItems)[drawItemNo]->ItemNo)->GetBoolValueEx(rvbpJump, d.GetRVStyle());
}

// The flag is read from the absolute root, so a table cell follows the setting of the document
// that contains it.
bool JumpsActive(TCustomRVFormattedData& d) { return (d.GetAbsoluteRootData()->GetFlags() & rvflUseJumps) != 0; }

}  // namespace

// Widens the lit range from the hovered draw item to its neighbours with an equal tag, so a link
// split over several items or lines lights up as one. With tags a, b, b, c on draw items 4 to 7,
// hovering 5 gives the range 5 to 6. A first index of -1 is copied to the last one, which leaves
// the range empty.
void TCustomRVFormattedData::ExpandHoveredJumpRange() {
  LastJumpDIMovedAboveLast = LastJumpDIMovedAboveFirst;
  if (LastJumpDIMovedAboveFirst < 0) return;
  const TRVTag tag = GetItem((*DrawItems)[LastJumpDIMovedAboveFirst]->ItemNo)->Tag;
  const bool pChars = TagsArePChars();
  // Zero and the empty string both count as no tag. Without this test, neighbouring links that
  // carry no tag would compare equal and light up together.
  const bool noTag = std::holds_alternative<int32_t>(tag) ? std::get<int32_t>(tag) == 0 : std::get<QString>(tag).isEmpty();
  if (noTag) return;
  auto sameTag = [&](int n) { return SameItemTags(GetItem((*DrawItems)[n]->ItemNo)->Tag, tag, pChars); };
  while (LastJumpDIMovedAboveFirst > 0 && sameTag(LastJumpDIMovedAboveFirst - 1)) --LastJumpDIMovedAboveFirst;
  while (LastJumpDIMovedAboveLast + 1 < DrawItems->Count() && sameTag(LastJumpDIMovedAboveLast + 1))
    ++LastJumpDIMovedAboveLast;
}

// Numbers the links in draw order, those inside nested items included, and moves startJumpNo past
// the last one used. Starting at 10, a link over two draw items gets 10, a table holding three
// links takes 11 to 13, and the next link gets 14; nJmps ends as 5 and startJumpNo as 15. Without
// a style or draw items both values stay as they were.
void TCustomRVFormattedData::BuildJumps(int& startJumpNo) {
  if (!GetRVStyle() || !DrawItems) return;
  nJmps = 0;
  TRVStyle* style = GetRVStyle();
  int prevItemNo = -1;
  for (int n = 0; n < DrawItems->Count(); ++n) {
    const int itemNo = (*DrawItems)[n]->ItemNo;
    TCustomRVItemInfo* item = GetItem(itemNo);
    if (item->GetBoolValueEx(rvbpJump, style)) {
      // The draw items of one item share its number.
      if (itemNo != prevItemNo) item->JumpID = startJumpNo + nJmps++;
    } else if (item->StyleNo < 0 && itemNo != prevItemNo) {
      // The nested item advances subStart past the numbers it hands out, and the difference from
      // startJumpNo brings nJmps up to date.
      int subStart = startJumpNo + nJmps;
      item->BuildJumps(subStart);
      nJmps = subStart - startJumpNo;
    }
    // Comparing with the previous item alone is enough as long as the draw items of one item are
    // adjacent. It also keeps a nested item with several draw items from being numbered twice.
    prevItemNo = itemNo;
  }
  startJumpNo += nJmps;
}

// Searches the items of this document only and returns -1 when none matches. JumpID is checked
// together with the link property because BuildJumps does not reset the number of an item that is
// no link, so an old number could match.
int TCustomRVFormattedData::GetJumpPointItemNo(int id) {
  TRVStyle* style = GetRVStyle();
  for (int i = 0; i < ItemCount(); ++i) {
    TCustomRVItemInfo* item = GetItem(i);
    if (item->JumpID == id - FFirstJumpNo && item->GetBoolValueEx(rvbpJump, style)) return i;
  }
  return -1;
}

// Returns -1 both for an unknown link and for an item whose draw item index lies outside the
// current list.
int TCustomRVFormattedData::GetJumpPointY(int id) {
  const int itemNo = GetJumpPointItemNo(id);
  if (itemNo < 0) return -1;
  const int n = GetItem(itemNo)->DrawItemNo;
  return n >= 0 && DrawItems && n < DrawItems->Count() ? (*DrawItems)[n]->Top : -1;
}

// Searches depth first: each item is tested itself, then the documents inside it. A null rvData
// means not found. The recursive call clears both results first, so a miss in one cell leaves them
// null and the loop goes on to the next.
void TCustomRVFormattedData::GetJumpPointLocation(int id, TCustomRVFormattedData*& rvData, int& itemNo) {
  rvData = nullptr;
  itemNo = -1;
  TRVStyle* style = GetRVStyle();
  for (int i = 0; i < ItemCount(); ++i) {
    TCustomRVItemInfo* item = GetItem(i);
    if (item->GetBoolValueEx(rvbpJump, style) && item->JumpID + FFirstJumpNo == id) {
      rvData = this;
      itemNo = i;
      return;
    }
    if (item->StyleNo >= 0) continue;
    std::unique_ptr<TRVStoreSubRVData> state;
    // The state object holds the place in the enumeration between the rvdFirst and rvdNext calls,
    // so it has to outlive the loop steps.
    for (TCustomRVData* sub = item->GetSubRVData(state, rvdFirst); sub; sub = item->GetSubRVData(state, rvdNext)) {
      auto* formatted = dynamic_cast<TCustomRVFormattedData*>(sub->GetRVData());
      if (!formatted) continue;
      formatted->GetJumpPointLocation(id, rvData, itemNo);
      if (rvData) return;
    }
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Mouse

namespace {

// A client point relative to a draw item, in unrotated document coordinates.
QPoint PointInDrawItem(TCustomRVFormattedData& d, int drawItemNo, int x, int y) {
  // The scroll offsets are added before the rotation, since Left and Top are in unrotated document
  // coordinates. Without rotation, x = 30 with a horizontal offset of 100 and Left = 120 gives 10.
  // The index must be valid; it is not checked here.
  int dx = x + d.GetHOffs(), dy = y + d.GetVOffs();
  d.RotateCoordsFromScreenToDoc(dx, dy, false, false);
  const TRVDrawLineInfo* dli = (*d.DrawItems)[drawItemNo];
  return QPoint(dx - dli->Left, dy - dli->Top);
}

// Asks for the hint with item number -1, that is, with no item under the mouse.
void ResetItemHint(TCustomRVFormattedData& d) {
  if (d.GetOptions() & rvoShowItemHints) d.SetControlHint(d.GetItemHint(&d, -1, QString()));
}

}  // namespace

// Handles a press in a fixed order: hit test, editor and focus, the item's own handler, the event,
// then selection or drag. Only a single left press gets as far as the selection. The focus is not
// set again on a double press.
void TCustomRVFormattedData::MouseDown(Qt::MouseButton button, const TRVShiftState& shift, int x, int y) {
  BeforeCaretMove();
  const int h = GetHOffs(), v = GetVOffs();
  UpdateDrawItemUnderMouse(x, y, h, v);
  FClickedDrawItemNo = LastDIMovedAbove;
  int itemNo = -1;
  if (LastDIMovedAbove < 0) {
    DestroyInplaceEditor();
    if (!shift.Double) SetControlFocus();
  } else {
    itemNo = (*DrawItems)[LastDIMovedAbove]->ItemNo;
    TCustomRVItemInfo* item = GetItem(itemNo);
    // An item that holds the partial selection or is the chosen one keeps it here, so that its own
    // handler can decide what the press does to a selection inside it.
    if (item != FPartialSelectedItem && item != GetChosenItem()) {
      DeselectPartiallySelectedItem(nullptr);
      if (!shift.Double) SetControlFocus();
    }
    // An editor survives only if the pressed item owns it; a press on another item closes it
    // first.
    if (QWidget* editor = GetInplaceEditor(); editor && !item->OwnsInplaceEditor(editor)) {
      DestroyInplaceEditor();
      if (!shift.Double) SetControlFocus();
    }
    const QPoint p = PointInDrawItem(*this, LastDIMovedAbove, x, y);
    item->MouseDown(button, shift.Keys, p.x(), p.y(), itemNo, this);
  }
  // The editor is looked up again here and below, after the item's handler, so one opened by that
  // handler counts. While an editor is present, the event is not raised from this document.
  if (!GetInplaceEditor() && IsAssignedRVMouseDown()) DoRVMouseDown(button, shift.Keys, itemNo, x, y);
  // Remembered before the early returns below, because MouseUp follows a link only when the
  // release hits the same draw item.
  LastJumpDIDowned = -1;
  if (JumpsActive(*this) && ShowsJump(*this, LastDIMovedAbove)) LastJumpDIDowned = LastDIMovedAbove;
  // With the mouse captured or an editor open, no text selection starts here; both ends are placed
  // at offset 1 of the pressed item instead.
  if (FCaptureMouseItem || GetInplaceEditor()) {
    if (LastDIMovedAbove >= 0) {
      FSelStartNo = FSelEndNo = LastDIMovedAbove;
      FSelStartOffs = FSelEndOffs = 1;
      DoOnSelection(true);
    }
    return;
  }
  TCustomRVFormattedData* root = AbsRoot(this);
  if (button != Qt::LeftButton || shift.Double || (root->State & rvstStartingDragDrop)) return;
  TRVStyle* style = GetRVStyle();
  const TRVOptions options = GetOptions();
  // In single-click mode the double-click event is raised on the press, and DblClickAt raises it
  // again only when double clicks select words.
  if ((options & rvoSingleClick) && IsAssignedRVDblClick()) {
    TRVRawByteString word;
    int styleNo = 0, wordItemNo = -1, offs = 0;
    TCustomRVFormattedData* wordData = nullptr;
    if (FindWordAtR(word, x, y, styleNo, wordItemNo, offs, wordData)) DoRVDblClick(word, styleNo);
  }
  if (!(options & rvoAllowSelection) || !(shift.Buttons & Qt::LeftButton)) return;
  State &= ~TRVStates(rvstLineSelection);
  DeselectPartiallySelectedItem(nullptr);
  // The anchor is refreshed where the selection starts: an editor without a selection answers its caret, so
  // Shift extends from there.
  GetSelStart(FSelStartNo, FSelStartOffs);
  int no = -1, offs = -1;
  FindDrawItemForSel(x + h, y + v, no, offs, false);
  const bool inMargin = IsAboveLineSelectMargin(x + h, y + v);
  // The position is looked up twice, with the last argument false and then true, and both results
  // must lie in the selection before a drag becomes possible. The press then only marks the drag
  // as pending: MouseMove launches it past the threshold, or MouseUp collapses the selection if it
  // never started.
  if (no >= 0 && IsDrawPositionInSelection(no, offs, true)) {
    int no2 = -1, offs2 = -1;
    FindDrawItemForSel(x + h, y + v, no2, offs2, true);
    if (no2 >= 0 && !shift.Shift() && !inMargin && IsDrawPositionInSelection(no2, offs2, true) && CanStartDrag()) {
      root->State |= rvstStartingDragDrop;
      InitDragging(x + h, y + v);
      return;
    }
  }
  FSelEndNo = no;
  FSelEndOffs = offs;
  // Shift keeps the anchor, so with the start at item 2 offset 3, a Shift press at item 5 offset 1
  // selects from one to the other. Without Shift, or with no anchor yet, both ends meet at the
  // pressed position.
  if (!shift.Shift() || FSelStartNo < 0) {
    FSelStartNo = no;
    FSelStartOffs = offs;
  }
  if (FSelEndNo < 0) {
    State &= ~TRVStates(rvstMakingSelection);
  } else {
    State |= rvstMakingSelection;
    // Whole-line selection needs a press in the margin without Shift, a line cursor in the style
    // and a document that is not right to left. MouseMove tests the same margin, cursor and
    // direction before it shows that cursor.
    const bool lineSelection = style && style->LineSelectCursor != crNone && GetBiDiMode() != rvbdRightToLeft &&
                               inMargin && !shift.Shift();
    StartMouseSelection(lineSelection, shift.Shift(), x + h, y + v);
  }
  DoOnSelection(!(State & rvstMakingSelection));
  Invalidate();
}

namespace {

// Hyperlink hover as the draw item under the mouse changes from oldNo to newNo: the cursor over a hyperlink,
// MouseLeave of the item left, the number reported and the range lit. True when newNo shows a hyperlink.
bool UpdateHover(TCustomRVFormattedData& d, int newNo, int oldNo, bool jumpsJustBuilt) {
  if (!JumpsActive(d)) return false;
  TRVStyle* style = d.GetRVStyle();
  const bool isJump = ShowsJump(d, newNo);
  TCustomRVItemInfo* newItem = newNo >= 0 ? d.GetItem((*d.DrawItems)[newNo]->ItemNo) : nullptr;
  // The cursor is set before the early return below, so it is renewed on each move over the link;
  // the caller takes true to mean that a cursor has been set. Text links take it from their text
  // style, other links from the item.
  if (isJump) {
    const int styleNo = newItem->StyleNo;
    d.SetCursor(styleNo >= 0 ? style->TextStyles().GetItem(d.GetActualStyle(newItem))->JumpCursor
                             : newItem->GetHypertextCursor(style));
  }
  // Freshly built jumps force an update even over the same draw item, since its number may have
  // changed.
  if (newNo == oldNo && !jumpsJustBuilt) return isJump;
  // The old index may come from a longer list, so it is checked against the current count.
  // MouseLeave is sent only when the item changes, not between two draw items of one item.
  if (oldNo >= 0 && oldNo < d.DrawItems->Count()) {
    TCustomRVItemInfo* oldItem = d.GetItem((*d.DrawItems)[oldNo]->ItemNo);
    if (oldItem != newItem) oldItem->MouseLeave();
  }
  // Link numbers count through the whole root, cells included, and the root's control reports them.
  auto* root = dynamic_cast<TCustomRVFormattedData*>(d.GetRootData());
  if (!root) root = &d;
  if (isJump)
    root->DoRVMouseMove(d.FFirstJumpNo + newItem->JumpID);
  else if (d.LastJumpDIMovedAboveFirst >= 0)
    root->DoRVMouseMove(-1);
  // The highlight is invalidated twice: first the old range, while its indexes are still set, then
  // the new one. LastJumpDIMovedAboveFirst must also keep its old value until the report above has
  // tested it, so that -1 is reported only on leaving a lit link.
  d.InvalidateHighlightedJump();
  d.LastJumpDIMovedAboveFirst = isJump ? newNo : -1;
  d.ExpandHoveredJumpRange();
  d.State |= rvstDrawHover;
  d.InvalidateHighlightedJump();
  return isJump;
}

// The mouse over the items: hover, the item's own handling, the cursor. True when a cursor was set.
bool ProcessMouseOverItems(TCustomRVFormattedData& d, const TRVShiftState& shift, int x, int y, bool allowHover,
                           bool jumpsJustBuilt) {
  const int h = d.GetHOffs(), v = d.GetVOffs();
  // Read before UpdateDrawItemUnderMouse overwrites it, because UpdateHover needs both the old and
  // the new index.
  const int oldNo = d.LastDIMovedAbove;
  d.UpdateDrawItemUnderMouse(x, y, h, v);
  const int no = d.LastDIMovedAbove;
  if (no < 0) {
    if (allowHover) UpdateHover(d, -1, oldNo, jumpsJustBuilt);
    if (!(d.State & rvstMakingSelection)) ResetItemHint(d);
    return false;
  }
  const int itemNo = (*d.DrawItems)[no]->ItemNo;
  TCustomRVItemInfo* item = d.GetItem(itemNo);
  const QPoint p = PointInDrawItem(d, no, x, y);
  // Over a link the item still gets the move, but its answer is ignored because the link cursor
  // has already been set.
  if (allowHover && UpdateHover(d, no, oldNo, jumpsJustBuilt)) {
    item->MouseMove(shift.Keys, shift.Buttons, p.x(), p.y(), itemNo, &d);
    return true;
  }
  if (item->MouseMove(shift.Keys, shift.Buttons, p.x(), p.y(), itemNo, &d)) return true;
  // After the item's own cursor comes the arrow over a selection that can be dragged, then the
  // cursor event. Shift skips the arrow, as a Shift press extends the selection and does not drag
  // it.
  if (!shift.Shift() && d.CanStartDrag()) {
    int selNo = -1, selOffs = -1;
    d.FindDrawItemForSel(x + h, y + v, selNo, selOffs, true);
    if (selNo >= 0 && d.IsDrawPositionInSelection(selNo, selOffs, true)) {
      d.SetCursor(crArrow);
      return true;
    }
  }
  // crNone marks an unanswered request: if it comes back unchanged, the caller sets the normal
  // cursor.
  int cursor = crNone;
  d.DoGetItemCursor(&d, itemNo, cursor);
  if (cursor == crNone) return false;
  d.SetCursor(cursor);
  return true;
}

}  // namespace

void TCustomRVFormattedData::MouseMove(const TRVShiftState& shift, int x, int y) {
  TCustomRVFormattedData* root = AbsRoot(this);
  // The flag is read and cleared on the root in one go, so one move alone treats the jumps as new.
  const bool jumpsJustBuilt = (root->State & rvstJumpsJustBuilt) != 0;
  root->State &= ~TRVStates(rvstJumpsJustBuilt);
  TRVStyle* style = GetRVStyle();
  if (!style) return;
  if ((State & rvstMakingSelection) && !(shift.Buttons & Qt::LeftButton)) {
    // The release was lost: the selection ends without its events.
    State &= ~TRVStates(rvstMakingSelection);
    FSelectingInfo.reset();
  }
  const int h = GetHOffs(), v = GetVOffs();
  // Cleared before the repainting below and drawn again at the new point as the last step. The
  // return after a drag skips the redrawing.
  ClearXorDrawing();
  // While an item holds the mouse, drag start and selection are skipped and the move goes to the
  // item under the pointer with link hover switched off.
  if (!FCaptureMouseItem) {
    // The scroll offsets are added as they were for InitDragging, so the threshold compares points
    // of the same kind.
    if ((root->State & rvstStartingDragDrop) && IsDragThresholdExceeded(x + h, y + v)) {
      BeginOleDrag();
      return;
    }
    if (State & rvstMakingSelection) {
      int sx = x, sy = y;
      // The point is held inside the control unless the flag says it needs no correction. With a
      // width of 400, x = 450 becomes 400 and x = -20 becomes 0. MouseUp does the same, so the
      // release ends the selection by the same rule.
      if (!(GetFlags() & rvflMouseXYAlwaysCorrect)) {
        sx = std::clamp(sx, 0, GetWidth());
        sy = std::clamp(sy, 0, GetHeight());
      }
      if (State & rvstLineSelection) {
        if (ExtendLineSelectionTo(sx + h, sy + v)) {
          DoOnSelection(false);
          Refresh();
        }
      } else if (ExtendSelectionTo(sx + h, sy + v)) {
        DoOnSelection(true);
        Refresh();
      }
    }
    if (style->LineSelectCursor != crNone && !(State & rvstMakingSelection) && GetBiDiMode() != rvbdRightToLeft &&
        IsAboveLineSelectMargin(x + h, y + v) && (GetOptions() & rvoAllowSelection)) {
      ResetItemHint(*this);
      SetCursor(style->LineSelectCursor);
    } else if (!ProcessMouseOverItems(*this, shift, x, y, true, jumpsJustBuilt)) {
      SetCursor(GetNormalCursor());
    }
  } else if (!ProcessMouseOverItems(*this, shift, x, y, false, jumpsJustBuilt)) {
    SetCursor(GetNormalCursor());
  }
  XorDrawingEx(x, y);
}

namespace {

// The selection collapses to the clicked position; unless always, a click inside the selection keeps it.
void CollapseSelectionAt(TCustomRVFormattedData& d, int x, int y, bool onlyIfOutside) {
  // With a selection from item 2 offset 3 to item 4 offset 5, a click at item 3 lies inside and
  // can be kept, while item 4 offset 6 lies past the end and collapses it. The comparison needs
  // the bounds in document order. When no position is found, no is -1, which never counts as
  // inside.
  int s = 0, e = 0, so = 0, eo = 0;
  d.GetSelBounds(s, e, so, eo, true);
  int no = -1, offs = -1;
  d.FindDrawItemForSel(x + d.GetHOffs(), y + d.GetVOffs(), no, offs, false);
  if (onlyIfOutside || no < 0) {
    const bool afterStart = no > s || (no == s && offs >= so);
    const bool beforeEnd = no < e || (no == e && offs <= eo);
    if (s >= 0 && afterStart && beforeEnd) return;
  }
  d.FSelStartNo = d.FSelEndNo = no;
  d.FSelStartOffs = d.FSelEndOffs = offs;
  d.AdjustMouseUpSelection();
  d.DoOnSelection(true);
  if (d.SelectionExists(false, false)) d.ChooseMe();
  d.Refresh();
  d.DoSelect();
}

}  // namespace

// Finishes what MouseDown began: a pending drag or a selection first, then the item's handler,
// focus, the events and last the link. Later steps depend on earlier ones, since the link must not
// fire when the gesture selected something.
void TCustomRVFormattedData::MouseUp(Qt::MouseButton button, const TRVShiftState& shift, int x, int y) {
  const int h = GetHOffs(), v = GetVOffs();
  TCustomRVFormattedData* root = AbsRoot(this);
  // A drag that is still pending at the release was just a click on the selection, so the
  // selection collapses to the clicked position.
  if (button == Qt::LeftButton && (root->State & rvstStartingDragDrop)) {
    root->State &= ~TRVStates(rvstStartingDragDrop);
    CollapseSelectionAt(*this, x, y, false);
  }
  // Read after a pending drag has been collapsed, so a plain click on a selected link can still
  // follow it, while a selection made by dragging blocks both the jump and the focus change.
  const bool selExisted = SelectionExists(true, true);
  if (!FCaptureMouseItem) {
    if (button == Qt::LeftButton && (State & rvstMakingSelection)) {
      int sx = x, sy = y;
      if (!(GetFlags() & rvflMouseXYAlwaysCorrect)) {
        sx = std::clamp(sx, 0, GetWidth());
        sy = std::clamp(sy, 0, GetHeight());
      }
      if (State & rvstLineSelection)
        ExtendLineSelectionTo(sx + h, sy + v);
      else
        ExtendSelectionTo(sx + h, sy + v);
      // Cleared only after the final extension, which needs rvstLineSelection to choose between
      // whole lines and characters.
      State &= ~(rvstMakingSelection | rvstLineSelection);
      FSelectingInfo.reset();
      UpdateDrawItemUnderMouse(x, y, h, v);
      AdjustMouseUpSelection();
      DoOnSelection(true);
      if (SelectionExists(false, false)) ChooseMe();
      Invalidate();
      DoSelect();
    } else if (button == Qt::RightButton && (GetOptions() & rvoRClickDeselects)) {
      // Passing true keeps the selection when the right click falls inside it.
      CollapseSelectionAt(*this, x, y, true);
    }
  }
  // The hit test runs again for all paths, as the branches above may not have run or may have
  // changed the view.
  UpdateDrawItemUnderMouse(x, y, h, v);
  int itemNo = -1;
  if (LastDIMovedAbove >= 0) {
    itemNo = (*DrawItems)[LastDIMovedAbove]->ItemNo;
    const QPoint p = PointInDrawItem(*this, LastDIMovedAbove, x, y);
    GetItem(itemNo)->MouseUp(button, shift.Keys, p.x(), p.y(), itemNo, this);
  }
  // If the item still holds the mouse after its own handler, the focus, the events and the jump
  // are left out.
  if (FCaptureMouseItem) return;
  if (!selExisted && (button == Qt::LeftButton || button == Qt::RightButton) && itemNo >= 0 &&
      GetItem(itemNo)->GetBoolValueEx(rvbpAllowsFocus, GetRVStyle())) {
    auto* rootData = dynamic_cast<TCustomRVFormattedData*>(GetRootData());
    if (rootData && rootData->UsesTabNavigation()) {
      AdjustFocus(itemNo, this, itemNo);
      GetItem(itemNo)->Focusing();
    }
  }
  if (IsAssignedRVMouseUp()) DoRVMouseUp(button, shift.Keys, itemNo, x, y);
  if (button == Qt::RightButton && IsAssignedRVRightClick()) {
    TRVRawByteString word;
    int styleNo = 0, wordItemNo = -1, offs = 0;
    TCustomRVFormattedData* wordData = nullptr;
    if (FindWordAtR(word, x, y, styleNo, wordItemNo, offs, wordData)) {
      // The right-click event gets screen coordinates, unlike DoRVMouseUp, which gets the client
      // point.
      const QPoint screen = ClientToScreen(QPoint(x, y));
      DoRVRightClick(word, styleNo, screen.x(), screen.y());
    }
  }
  // Equal indexes that are not negative also mean that the release hit a draw item, which is what
  // makes itemNo usable here.
  if (button == Qt::LeftButton && LastJumpDIDowned >= 0 && LastJumpDIDowned == LastDIMovedAbove) {
    auto* rootData = dynamic_cast<TCustomRVFormattedData*>(GetRootData());
    if (rootData && rootData->IsAssignedJump() && !selExisted)
      rootData->DoJump(GetItem(itemNo)->JumpID + FFirstJumpNo);
  }
  LastJumpDIDowned = -1;
  FClickedDrawItemNo = -1;
}

void TCustomRVFormattedData::DblClick() { DblClickAt(ScreenToClient(QCursor::pos())); }

void TCustomRVFormattedData::DblClickAt(const QPoint& p) {
  const TRVOptions options = GetOptions();
  const bool selectsWord = (options & rvoDblClickSelectsWord) != 0;
  // Goes on if words are to be selected, or if a handler is assigned and single-click mode has not
  // already raised the event on the press.
  if (((options & rvoSingleClick) || !IsAssignedRVDblClick()) && !selectsWord) return;
  TRVRawByteString word;
  int styleNo = 0, itemNo = -1, offs = 0;
  TCustomRVFormattedData* rvData = nullptr;
  if (selectsWord && (options & rvoAllowSelection)) {
    if (!FindWordAtR(word, p.x(), p.y(), styleNo, itemNo, offs, rvData) || itemNo < 0) return;
    // An item that is not text is selected whole, from offset 0 to 1. The indexes belong to
    // rvData, which may be a nested document, so the selection is set there.
    if (styleNo < 0) {
      rvData->SetSelectionBounds(itemNo, 0, itemNo, 1);
    } else {
      // The word around the clicked offset; on a delimiter it is empty and the selection is the caret there.
      const TRVItemOptions itemOptions = rvData->GetItemOptions(itemNo);
      const TRVRawByteString text = rvData->GetItemTextR(itemNo);
      const TRVCodePage codePage = rvData->GetItemCodePage(itemNo);
      // Offsets count from 1 and name the place before a character. In "ab cde" a click at offset
      // 6 steps back to 4, where character 3 is a delimiter; the word has three characters, so 4
      // to 7 is selected.
      int start = offs;
      if (!word.isEmpty())
        while (start > 1 && !rvData->IsItemTextDelimiter(text, start - 1, codePage, itemOptions)) --start;
      rvData->SetSelectionBounds(itemNo, start, itemNo, start + ItemTextLength(word, itemOptions));
    }
    rvData->ChooseMe();
    // Cleared in both documents, since a move with the button still down would otherwise extend
    // the new selection.
    rvData->State &= ~TRVStates(rvstMakingSelection);
    State &= ~TRVStates(rvstMakingSelection);
    Invalidate();
    DoRVDblClick(word, styleNo);
    return;
  }
  if (IsAssignedRVDblClick() && FindWordAtR(word, p.x(), p.y(), styleNo, itemNo, offs, rvData))
    DoRVDblClick(word, styleNo);
}

// Passes the call down to the chosen nested document, if there is one, so the paragraph is
// selected where the double click selected the word.
void TCustomRVFormattedData::TripleClick() {
  if (auto* chosen = dynamic_cast<TCustomRVFormattedData*>(GetChosenRVData())) return chosen->TripleClick();
  const TRVOptions options = GetOptions();
  if (!(options & rvoDblClickSelectsWord) || !(options & rvoAllowSelection)) return;
  int s = -1, so = 0, e = -1, eo = 0;
  GetSelectionBounds(s, so, e, eo, true);
  if (s < 0) return;
  int first = 0, last = 0;
  // Widens the current selection to whole paragraphs and then selects from before the first item
  // to after the last one.
  ExpandToParaSkippingInvisible(s, e, first, last);
  SetSelectionBounds(first, GetOffsBeforeItem(first), last, GetOffsAfterItem(last));
  Invalidate();
}

// ---------------------------------------------------------------------------------------------------------------
// Dragging out

Qt::DropAction RVExecDrag(QWidget* source, QMimeData* data, Qt::DropActions actions) {
  // Takes ownership of data on all three paths: the hook path holds it in a unique_ptr, a missing
  // source deletes it, and QDrag owns it after setMimeData. Callers must not touch it afterwards.
  if (RVDragExecHook) {
    std::unique_ptr<QMimeData> owned(data);
    return RVDragExecHook(*owned, actions);
  }
  if (!source) {
    delete data;
    return Qt::IgnoreAction;
  }
  // The QDrag has to be on the heap, because Qt deletes it itself once the drag is over.
  auto* drag = new QDrag(source);
  drag->setMimeData(data);
  return drag->exec(actions, Qt::CopyAction);
}

// Offers the selection in several formats so that the drop target can pick one. Returns null
// without a selection; otherwise the caller owns the result. A rich format whose export fails is
// simply left out, while the two plain text forms are set regardless.
QMimeData* TCustomRVFormattedData::CreateDragData() {
  if (!SelectionExists(false, true)) return nullptr;
  auto data = std::make_unique<QMimeData>();
  QByteArray rvf;
  {
    QBuffer stream(&rvf);
    stream.open(QIODevice::WriteOnly);
    TColor color = GetColor();
    if (SaveRVFToStream(*this, stream, true, color, GetBackground(), nullptr, true))
      data->setData(ClipboardFormatMimeType(RVClipboardFormatRVF()), PackRVFClipboardData(rvf));
  }
  QByteArray rtf;
  {
    QBuffer stream(&rtf);
    stream.open(QIODevice::WriteOnly);
    if (SaveRTFToStream(stream, QString(), true, 0, GetColor(), GetBackground(), nullptr, nullptr, nullptr, nullptr,
                        true, false))
      data->setData(ClipboardFormatMimeType(RVClipboardFormatRTF()), rtf);
  }
  // Plain text goes out twice: as bytes under its own type and as Unicode through setText.
  data->setData(QString::fromLatin1(RVAnsiTextMimeType), GetSelTextR(false));
  data->setText(RawUnicodeToString(GetSelTextR(true)));
  return data.release();
}

void TCustomRVFormattedData::DoDrag() {
  TCustomRVFormattedData* root = AbsRoot(this);
  // Cleared before the drag runs, so that mouse moves cannot start it a second time.
  root->State &= ~TRVStates(rvstStartingDragDrop);
  root->State |= rvstCanDragDropDeleteSelection;
  QObject* dropSource = nullptr;
  int effects = 0;
  // A refusal returns before the guard exists, so FinishOleDrag is called only after a successful
  // PrepareOleDrag.
  if (!PrepareOleDrag(dropSource, effects)) return;
  Qt::DropAction action = Qt::IgnoreAction;
  {
    // The drag source ends with the drag whatever happens inside it.
    const auto finish = qScopeGuard([&] {
      // The guard reads action when the block ends, so it sees the result of the drag, or
      // IgnoreAction if there was no data. The move counts as done only if the root's flag is
      // still set by then.
      FinishOleDrag(action == Qt::MoveAction && (root->State & rvstCanDragDropDeleteSelection));
    });
    std::unique_ptr<QMimeData> data(CreateDragData());
    if (!data) return;
    Qt::DropActions allowed;
    // Bit 1 allows copying and bit 2 moving, so a value of 3 allows both.
    if (effects & 1) allowed |= Qt::CopyAction;
    if (effects & 2) allowed |= Qt::MoveAction;
    action = RVExecDrag(qobject_cast<QWidget*>(root->GetParentControl()), data.release(), allowed);
  }
}

}  // namespace tavrino::rv
