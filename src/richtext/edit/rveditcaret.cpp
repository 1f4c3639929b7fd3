/*
 * Turns a caret position in the formatted document into something visible and keeps dependent
 * state in step with it. OnChangeCaretLine rebuilds CharEnds, the caret stops of the caret's
 * screen line, through AddDrawItemStops and marks the current one in CaretOffs. ChangeCaret then
 * reads that stop to set the selection, CaretRect, current styles, active item and highlighted
 * link, so the stops must be rebuilt before it runs. PaintCarets draws the resulting rectangle.
 * The remaining methods move positions off list markers, test for line or paragraph edges using
 * the same stops, and relocate persistent checkpoints within a paragraph.
 */
#include <algorithm>
#include <climits>
#include <vector>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvcharplace.h"
#include "richtext/base/rvfinally.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {
constexpr int MaxCaretHeight = 1000;
}

// Measures the displayed text of text draw item d on the formatting canvas in its style: measure gets the
// text and whether the canvas works in the precision space. False when there is nothing to measure with.
template <class TMeasure>
bool TRVEditRVData::MeasureDrawItemText(int d, TMeasure&& measure) {
  const TRVDrawLineInfo* dli = (*DrawItems)[d];
  TCustomRVItemInfo* item = GetItem(dli->ItemNo);
  TCanvas* canvas = GetFormatCanvas();
  TRVStyle* style = GetRVStyle();
  if (!canvas || !style) return false;
  // Coordinates need scaling down only when the formatting canvas is a different one from the
  // display canvas.
  const bool precision = canvas != GetCanvas();
  const int styleNo = GetActualStyle(item);
  TRVStoreDocTransform oldState;
  PrepareTransform(*canvas, oldState, 0, 0, rvtrbAbsRoot, -1);
  // The guard undoes the transform on every exit after this point, including a measure callback
  // that returns false early.
  const auto restore = RVFinally([&] { RestoreTransform(*canvas, oldState); });
  style->ApplyStyle(*canvas, styleNo, GetParaBiDiMode(item->ParaNo), precision, false, nullptr, false, precision);
  const TRVRawByteString s = DrawItemDisplayText(d, SpecialCharactersShown());
  return measure(*canvas, style->GraphicInterface(), s, precision);
}

// The stops of draw item d: its start (only where it begins the line), one between every two whole
// characters of text, and its end. Right-to-left text takes their places from character placement and
// answers false when that fails (the caller then places them from left to right); left-to-right text from
// the widths of its leading characters.
bool TRVEditRVData::AddDrawItemStops(int d, bool firstOfLine, int dlOffs, bool rightToLeft) {
  const TRVDrawLineInfo* dli = (*DrawItems)[d];
  TCustomRVItemInfo* item = GetItem(dli->ItemNo);
  const bool text = item->StyleNo >= 0;
  const bool emptyText = text && ItemLength(dli->ItemNo) == 0;
  if (rightToLeft && (!text || emptyText || dli->Length < 1)) return false;
  // A non-text item in a right-to-left paragraph is entered from its right edge.
  const bool rtlObject = !text && GetParaBiDiMode(item->ParaNo) == rvbdRightToLeft;
  const bool isCaretDI = d == CaretDrawItemNo;
  const int before = GetOffsBeforeDrawItem(d), after = GetOffsAfterDrawItem(d);
  // The places of the boundaries 0..n between the measured characters; none when nothing was measured.
  std::vector<int> xs;
  // Kept outside the callback because the loop over inner boundaries needs the measured text again
  // to find whole characters.
  TRVRawByteString s;
  // Left-to-right text of one character has no inner boundary, and its ends come from the draw
  // item's edges, so it isn't measured. Right-to-left text needs placement even for one character.
  if (text && dli->Length > (rightToLeft ? 0 : 1)) {
    const bool measured = MeasureDrawItemText(
        d, [&](TCanvas& canvas, TRVGraphicInterface& gi, const TRVRawByteString& shown, bool precision) {
          s = shown;
          const int base = dli->Left + dli->GetSpaceAtLeft();
          if (rightToLeft) {
            std::vector<int> carets;
            if (!GetCharCaretOffsets(canvas, s, carets, gi, item->ItemOptions)) return false;
            for (int x : carets) xs.push_back(base + ScaleDownFromPrecision(x, precision));
            return true;
          }
          const int n = ItemTextLength(s, item->ItemOptions);
          std::vector<int> extents(size_t(n) + 2, 0);
          int fit = 0;
          // The huge width limit keeps the text from being cut, so extents receives the running
          // width after each character.
          GetItemTextFit(canvas, s, INT_MAX / 2, gi, item->ItemOptions, extents.data(), fit);
          xs.push_back(dli->Left);
          // The last extent is left out because the end comes from the draw item's own right edge.
          // With n = 4 the loop adds extents 0 to 2, giving five boundaries, 0 to 4, together with
          // the two edges.
          for (int k = 0; k + 1 < n; ++k) xs.push_back(base + ScaleDownFromPrecision(extents[size_t(k)], precision));
          xs.push_back(dli->Left + dli->Width);
          return true;
        });
    if (rightToLeft && !measured) return false;
  }
  // Right-to-left stops are drawn on the boundary itself, left-to-right ones a pixel right of it.
  auto add = [&](int offset, int x, int moveRightTo, bool caret) {
    TRVCharPos stop;
    stop.DrawItemNo = d;
    stop.Offset = offset;
    stop.X = x;
    stop.MoveRightTo = moveRightTo;
    // The index is taken before the push, so it is the place this stop is about to occupy.
    if (caret) CaretOffs = int(CharEnds.size());
    CharEnds.push_back(stop);
  };
  // ChangeCaret draws at X + MoveRightTo - 1, so for X = 50 the values 0, 1 and 2 give columns 49,
  // 50 and 51.
  const int moveRightTo = rightToLeft ? 0 : 1;
  // An empty text item gets only its end stop, otherwise the caret would have two stops in the
  // same place.
  if (firstOfLine && !emptyText)
    add(before, !xs.empty() ? xs.front() : rtlObject ? dli->Left + dli->Width : dli->Left,
        rightToLeft ? 0 : rtlObject ? 2 : 1, isCaretDI && dlOffs + 2 <= before);
  const bool unicode = (item->ItemOptions & rvioUnicode) != 0;
  // Boundary b lies after character b and has offset b + 1. In "abc" the loop visits b = 1 and 2,
  // adding offsets 2 and 3; offsets 1 and 4 belong to the start and end stops.
  for (int b = 1; b + 1 < int(xs.size()); ++b) {
    // Surrogate pairs and combining sequences get no stop inside them.
    if (unicode && NextCharPosInItem(s, dli->ItemNo, b) > b + 1) {
      // A caret inside a character is pushed on to the next boundary. If no inner boundary is
      // left, the end stop picks it up through its >= test.
      if (isCaretDI && b - 1 == dlOffs) ++dlOffs;
      continue;
    }
    add(b + 1, xs[size_t(b)], moveRightTo, isCaretDI && b - 1 == dlOffs);
  }
  // The end stop also stands for the start of the next draw item, which gets no start stop of its
  // own inside a line. That is why a caret at the beginning of draw item d + 1 is matched here.
  add(after, !xs.empty() ? xs.back() : rtlObject ? dli->Left : dli->Left + dli->Width,
      rightToLeft ? 0 : text || rtlObject ? 1 : 2,
      (isCaretDI && dlOffs + 2 >= after) ||
          (CaretDrawItemNo == d + 1 && dlOffs + 2 <= GetOffsBeforeDrawItem(d + 1)));
  return true;
}

// dlOffs is the caret's offset in its draw item minus 2, so the first inner boundary of a text,
// offset 2, is passed as 0 and the position before the first character as -1.
void TRVEditRVData::OnChangeCaretLine(int dlOffs) {
  CharEnds.clear();
  if (CaretDrawItemNo == -1 || NotFormatted()) return;
  CaretDrawItemNo = std::clamp(CaretDrawItemNo, 0, DrawItems->Count() - 1);
  // Means "no stop matched yet". Left in place, it lies beyond a normal line's stops, and
  // ChangeCaret then falls back to the document start.
  CaretOffs = 100000;
  int first = 0, last = 0;
  GetScreenLineBounds(CaretDrawItemNo, first, last);
  // A list marker gets no stops unless it is alone on its line; a caret on it moves to the start
  // of the draw item after it.
  if (GetDrawItemStyleNo(first) == rvsListMarker && first < last) {
    if (CaretDrawItemNo == first) {
      CaretDrawItemNo = first + 1;
      dlOffs = GetOffsBeforeDrawItem(first + 1) - 2;
    }
    ++first;
  }
  for (int d = first; d <= last; ++d) {
    const int before = int(CharEnds.size());
    const int stopsBefore = int(CharEnds.size()), caretBefore = CaretOffs;
    // Placement by character is tried for every mode other than rvbdUnspecified, not only for
    // rvbdRightToLeft. Objects and empty text refuse it and take the left-to-right path.
    if (GetItemBiDiMode((*DrawItems)[d]->ItemNo) == rvbdUnspecified || !AddDrawItemStops(d, d == first, dlOffs, true)) {
      // A failed placement may have left part of its stops.
      CharEnds.resize(size_t(stopsBefore));
      CaretOffs = caretBefore;
      AddDrawItemStops(d, d == first, dlOffs, false);
    }
    // The caret sits at the start of a draw item inside the line: the previous end stop already stands there.
    if (d > first && d == CaretDrawItemNo && CaretOffs == 100000 && dlOffs + 2 <= GetOffsBeforeDrawItem(d))
      CaretOffs = before - 1;
  }
}

void TRVEditRVData::ChangeCaret(bool, bool scrollToCaret, bool dontChangeStyle, bool refreshBefore) {
  if (State & rvstSkipFormatting) return;
  // After a change the handles follow the picture's new place before the caret is hidden for them.
  if (refreshBefore) UpdateResizer();
  TCustomDaruZadeEdit* editor = Editor();
  if (CaretSuppressed()) {
    if (editor) editor->AfterCaretMove();
    return;
  }
  int height = 0;
  if (CaretDrawItemNo != -1 && !NotFormatted()) {
    // Stops left from a layout that has changed since are no place for the caret.
    if (CaretOffs < 0 || CaretOffs >= int(CharEnds.size()) ||
        CharEnds[size_t(CaretOffs)].DrawItemNo < 0 || CharEnds[size_t(CaretOffs)].DrawItemNo >= DrawItems->Count()) {
      // Recovery rebuilds the stops of the first line before the error is raised, so the code
      // below has a valid stop if execution continues.
      CaretDrawItemNo = 0;
      int offs = GetOffsBeforeDrawItem(0);
      SkipListMarkerCaret(true, offs);
      OnChangeCaretLine(offs - 2);
      RaiseRVError(TRVError::InvalidCaretPosition);
    }
    const TRVCharPos& stop = CharEnds[size_t(CaretOffs)];
    CaretDrawItemNo = stop.DrawItemNo;
    // Without a selection both ends follow the caret; with one, only the end moves and the start
    // stays as the anchor. The test must come before the end is overwritten.
    if (!SelectionExists(false, false)) {
      FSelStartNo = CaretDrawItemNo;
      FSelStartOffs = stop.Offset;
    }
    FSelEndNo = CaretDrawItemNo;
    FSelEndOffs = stop.Offset;
    const TRVDrawLineInfo* dli = (*DrawItems)[CaretDrawItemNo];
    // A draw item 16 high gives a caret of 18, starting 2 above it. One 1200 high is limited to
    // 1000, and the caret then starts 200 below its top, still sharing its bottom.
    height = std::clamp(dli->Height + 2, 0, MaxCaretHeight);
    // Its bottom is the draw item's bottom; it reaches up to 2 pixels above the draw item.
    CaretRect = QRect(stop.X + stop.MoveRightTo - 1, dli->Top + dli->Height - height, 1, height);
  }
  // Zero when there is no caret position, which also stops the scrolling below and the drawing in
  // PaintCarets.
  CaretHeight = height;
  if (CaretDrawItemNo != -1 && !NotFormatted()) {
    const TRVCharPos& stop = CharEnds[size_t(CaretOffs)];
    int itemNo = (*DrawItems)[stop.DrawItemNo]->ItemNo;
    // At the start of an item that continues a line, the item before it supplies the styles,
    // unless that one is invisible or a list marker. This arises where a wrapped line begins with
    // a new item.
    if (stop.Offset <= GetOffsBeforeDrawItem(stop.DrawItemNo) && IsDrawItemItemStart(stop.DrawItemNo) &&
        !IsFromNewLine(itemNo) && itemNo > 0 && !IsInvisibleItem(itemNo - 1) &&
        GetItemStyle(itemNo - 1) != rvsListMarker)
      --itemNo;
    const int oldPara = FCurParaStyleNo;
    if (!dontChangeStyle) FCurParaStyleNo = GetItem(itemNo)->ParaNo;
    SetActiveItem(itemNo);
    // The active item was already set from the caret; only the styles and the link highlight
    // follow the selection's end item.
    if (SelectionExists(false, false) && FSelEndNo >= 0) itemNo = SelectionEndStyleItem();
    if (!dontChangeStyle) {
      TCustomRVItemInfo* item = GetItem(itemNo);
      // Stays -1 for an object that doesn't switch to its associated text style, and the current
      // text style is then left alone.
      int styleNo = -1;
      if (item->StyleNo >= 0)
        styleNo = GetActualStyle(item);
      else if (item->GetAssociatedTextStyleNo() >= 0 && item->GetBoolValue(rvbpSwitchToAssStyleNo))
        styleNo = GetActualTextStyle(item);
      const TRVStyle* style = GetRVStyle();
      if (styleNo >= 0 && style && styleNo < style->TextStyles().Count()) {
        // A style marked rvprDoNotAutoSwitch is never picked up from the caret; the last style
        // adopted here is put back, provided it isn't marked too.
        if (style->TextStyles().GetItem(styleNo)->Protection.Has(rvprDoNotAutoSwitch)) {
          if (FPrevTextStyleNo < style->TextStyles().Count() &&
              !style->TextStyles().GetItem(FPrevTextStyleNo)->Protection.Has(rvprDoNotAutoSwitch))
            SetCurTextStyleNo(FPrevTextStyleNo);
        } else {
          SetCurTextStyleNo(styleNo);
          FPrevTextStyleNo = styleNo;
        }
      }
      if (FCurParaStyleNo != oldPara) {
        const bool had = (State & rvstForceStyleChangeEvent) != 0;
        State |= rvstForceStyleChangeEvent;
        const int para = FCurParaStyleNo;
        // The old number is put back so that SetCurParaStyleNo starts from it and makes the change
        // itself. The force flag is cleared afterwards only if it wasn't already set on entry.
        FCurParaStyleNo = oldPara;
        SetCurParaStyleNo(para);
        if (!had) State &= ~TRVStates(rvstForceStyleChangeEvent);
      }
    }
    if (editor && !editor->GetReadOnly()) ShowCaretHyperlink(itemNo);
  }
  if (scrollToCaret && CaretHeight > 0 && !FCaptureMouseItem)
    ShowRectangle(CaretRect.left(), CaretRect.top() + 1, 5, CaretHeight);
  if (editor) editor->AfterCaretMove();
}

bool TRVEditRVData::CaretSuppressed() {
  // Selected cells, a cell being edited, a whole selected document or a picture in the resizer.
  return FPartialSelectedItem || GetInplaceEditor() || (State & rvstCompletelySelected) || FResizer;
}

// An item that doesn't display an active state leaves no item active. Repainting happens only when
// the active item really changes.
void TRVEditRVData::SetActiveItem(int itemNo) {
  TCustomRVItemInfo* item = GetItem(itemNo);
  TCustomRVItemInfo* active = item->GetBoolValueEx(rvbpDisplayActiveState, GetRVStyle()) ? item : nullptr;
  if (active == FActiveItem) return;
  FActiveItem = active;
  Invalidate();
}

int TRVEditRVData::SelectionEndStyleItem() {
  const int itemNo = (*DrawItems)[FSelEndNo]->ItemNo;
  const bool backwards = FSelEndNo < FSelStartNo || (FSelEndNo == FSelStartNo && FSelEndOffs < FSelStartOffs);
  // Selected backwards up to the end of a draw item: what follows on the line is what the selection starts with.
  if (backwards && FSelEndOffs >= GetOffsAfterDrawItem(FSelEndNo) && FSelEndNo + 1 < DrawItems->Count()) {
    const int next = (*DrawItems)[FSelEndNo + 1]->ItemNo;
    if (!IsFromNewLine(next)) return next;
  }
  return itemNo;
}

void TRVEditRVData::ShowCaretHyperlink(int itemNo) {
  TCustomDaruZadeEdit* editor = Editor();
  const TRVStyle* style = GetRVStyle();
  const bool jump = style && !(editor && (editor->EditorOptions & rvoNoCaretHighlightJumps)) &&
                    GetItem(itemNo)->GetBoolValueEx(rvbpHotColdJump, style);
  if (jump) {
    // Invalidated twice on purpose: first for the range highlighted until now, then for the new
    // one once the fields describe it.
    InvalidateHighlightedJump();
    int d = -1;
    Item2FirstDrawItem(itemNo, d);
    LastJumpDIMovedAboveFirst = d;
    ExpandHoveredJumpRange();
    State |= rvstDrawHover;
    InvalidateHighlightedJump();
  } else if ((State & rvstDrawHover) && LastJumpDIMovedAboveFirst >= 0 &&
             !(GetAbsoluteRootData()->GetFlags() & rvflUseJumps)) {
    // Must precede the reset, which discards the range that needs repainting.
    InvalidateHighlightedJump();
    LastJumpDIMovedAboveFirst = LastJumpDIMovedAboveLast = -1;
    State &= ~TRVStates(rvstDrawHover);
  }
}

void TRVEditRVData::PaintCarets(TCanvas& canvas) {
  TDaruZadeRVData::PaintCarets(canvas);
  TCustomDaruZadeEdit* editor = Editor();
  const TRVDragDropCaretInfo* dragCaret = GetDragDropCaretInfo();
  if (CaretHeight <= 0 || !IsControlFocused() || (dragCaret && dragCaret->Drawn) || CaretSuppressed() ||
      (editor && !editor->CaretBlinkShown()) || (editor && editor->HasCustomCaret()) ||
      (editor && editor->GetReadOnly() && (editor->EditorOptions & rvoHideReadOnlyCaret)))
    return;
  const QRect r = editor ? editor->CaretClientRect() : CaretRect.translated(-GetHOffs(), -GetVOffs());
  // Inverts the pixels beneath, so the caret shows on any background, but drawing it twice in one
  // pass would erase it.
  canvas.Pen.Mode = pmNot;
  canvas.Pen.Width = 1;
  canvas.Pen.Style = psSolid;
  // Across a turned line the caret lies down.
  canvas.MoveTo(r.left(), r.top());
  if (r.width() > r.height())
    canvas.LineTo(r.left() + r.width(), r.top());
  else
    canvas.LineTo(r.left(), r.top() + r.height());
  // Later drawing with this pen would otherwise invert too.
  canvas.Pen.Mode = pmCopy;
}

QRect TCustomDaruZadeEdit::CaretClientRect() const { return CaretClientRect(EditData().CaretRect); }

QRect TCustomDaruZadeEdit::CaretClientRect(const QRect& caretRect) const {
  TRVEditRVData& data = EditData();
  QRect r = caretRect;
  // Rotation works on document coordinates, so it comes before the scroll offsets are subtracted.
  if (data.GetRealRotation(false) != rvrotNone) data.RotateRectFromDocToScreen(r, rvtrbRoot);
  return r.translated(-data.GetHOffs(), -data.GetVOffs());
}

void TRVEditRVData::SkipListMarkerPos(int& itemNo, int& offs, bool forward) {
  if (itemNo < 0 || itemNo >= ItemCount() || GetItemStyle(itemNo) != rvsListMarker) return;
  // Going backwards, offset 1 still moves ahead, as does a marker that is the very first item.
  // When the chosen direction is forward and no item follows, the position is left on the marker.
  if (itemNo > 0 && !forward && offs != 1) {
    --itemNo;
    offs = GetOffsAfterItem(itemNo);
  } else if (itemNo + 1 < ItemCount()) {
    ++itemNo;
    offs = GetOffsBeforeItem(itemNo);
  }
}

void TRVEditRVData::SkipListMarkerCaret(bool forward, int& offs) {
  if (NotFormatted() || CaretDrawItemNo < 0 || GetDrawItemStyleNo(CaretDrawItemNo) != rvsListMarker) return;
  // Unlike SkipListMarkerPos, this steps back when nothing follows the marker, and offs is an
  // offset in the draw item, not the item.
  if ((CaretDrawItemNo == 0 || forward) && CaretDrawItemNo + 1 < DrawItems->Count()) {
    ++CaretDrawItemNo;
    offs = GetOffsBeforeDrawItem(CaretDrawItemNo);
  } else if (CaretDrawItemNo > 0) {
    --CaretDrawItemNo;
    offs = GetOffsAfterDrawItem(CaretDrawItemNo);
  }
}

bool TRVEditRVData::CaretAtStart(bool paraStart) {
  if (CaretOffs != 0 || CharEnds.empty()) return false;
  const int d = CharEnds[0].DrawItemNo;
  // Being at the first stop of a line isn't enough: a line wrapped in the middle of an item starts
  // with a draw item that doesn't begin that item.
  if (CharEnds[0].Offset > GetOffsBeforeDrawItem(d) || !IsDrawItemItemStart(d)) return false;
  int itemNo = (*DrawItems)[d]->ItemNo;
  // The marker before the caret is the item that begins the line, so the test has to be made on
  // it.
  if (!IsFromNewLine(itemNo) && itemNo > 0 && GetItemStyle(itemNo - 1) == rvsListMarker) --itemNo;
  return paraStart ? IsParaStartSkippingInvisible(itemNo) : IsFromNewLineSkippingInvisible(itemNo);
}

bool TRVEditRVData::CaretAtEnd(bool paraEnd) {
  if (CharEnds.empty() || CaretOffs != int(CharEnds.size()) - 1) return false;
  const TRVCharPos& stop = CharEnds.back();
  // A side effect that stays even when the answer is false: the caret's draw item becomes that of
  // the last stop.
  CaretDrawItemNo = stop.DrawItemNo;
  const int itemNo = (*DrawItems)[CaretDrawItemNo]->ItemNo;
  if (GetCaretItemOffs(CaretOffs) < GetOffsAfterItem(itemNo)) return false;
  if (CaretDrawItemNo == DrawItems->Count() - 1) return true;
  const int next = (*DrawItems)[CaretDrawItemNo + 1]->ItemNo;
  return paraEnd ? IsParaStartSkippingInvisible(next) : IsFromNewLineSkippingInvisible(next);
}

bool TRVEditRVData::CaretOnLastLine() const {
  return !CharEnds.empty() && DrawItems && CharEnds.back().DrawItemNo == DrawItems->Count() - 1;
}

bool TRVEditRVData::HasPersistentCheckpoint(int itemNo) const {
  const TRVCPInfo* cp = GetItem(itemNo)->Checkpoint;
  return cp && cp->Persistent;
}

bool TRVEditRVData::ParaHasPersistentCheckpoint(int itemNo) const {
  int i = itemNo;
  for (;;) {
    // Checked before the break, so the paragraph's first item is included.
    if (HasPersistentCheckpoint(i)) return true;
    if (IsParaStart(i) || i == 0) break;
    --i;
  }
  for (i = itemNo + 1; i < ItemCount() && !IsParaStart(i); ++i)
    if (HasPersistentCheckpoint(i)) return true;
  return false;
}

// True means the item holds no persistent checkpoint any more, or never did; false means neither
// neighbour in the paragraph could take it. The next item is refused only for a persistent
// checkpoint, the previous one for any checkpoint.
bool TRVEditRVData::MovePersistentCheckpoint(int itemNo, bool notForward) {
  if (!HasPersistentCheckpoint(itemNo)) return true;
  if (!notForward && itemNo + 1 < ItemCount() && !IsParaStart(itemNo + 1) && !HasPersistentCheckpoint(itemNo + 1)) {
    Do_MoveCP(itemNo, itemNo + 1);
    return true;
  }
  if (!IsParaStart(itemNo) && itemNo > 0 && !GetItem(itemNo - 1)->Checkpoint) {
    Do_MoveCP(itemNo, itemNo - 1);
    return true;
  }
  return false;
}

}  // namespace tavrino::rv
