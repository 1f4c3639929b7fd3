/*
 * Places eight handles around a resizable item, finds the one under a point and turns a drag of it
 * into a new frame. A press in MouseDown stores the grab offset, each DragTo rebuilds the frame,
 * and MouseUp takes its size over unless CancelDrag came first. Handles and frame are relative to
 * the item's corner, so document points first lose ObjectLeft and ObjectTop. The item itself is
 * not written here: the result is read from Width and Height.
 */
#include "richtext/edit/rvitemresizer.h"

#include <algorithm>
#include <cstdlib>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvfinally.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvdrawlineinfo.h"

namespace tavrino::rv {

namespace {

constexpr int HandleShift = 3;   // how far a handle's centre sits from the item's edge
constexpr int HandleRadius = 3;  // half the size of a handle's square, also its hit distance

// Relies on the corners coming first in the enum; reordering it would change which handles keep
// the ratio.
bool IsCorner(TRVResizeHandleIndex index) { return index <= rvrhLeftBottom; }

}  // namespace

TRVItemResizer::TRVItemResizer(TRVDrawLineInfo* drawItem, TCustomRVItemInfo* item, int drawItemNo, int borderWidth,
                               int borderHeight, bool rotated) {
  UpdateItem(drawItem, item, drawItemNo, borderWidth, borderHeight, rotated);
}

// Size and item number are copied, but the position is read through the draw item at each use, so
// that object must live until the next call here. Drag state is left as it is.
void TRVItemResizer::UpdateItem(TRVDrawLineInfo* drawItem, TCustomRVItemInfo* item, int drawItemNo,
                                int borderWidth, int borderHeight, bool rotated) {
  FDrawItem = drawItem;
  FDrawItemNo = drawItemNo;
  FWidth = drawItem->ObjectWidth();
  FHeight = drawItem->ObjectHeight();
  FItemNo = drawItem->ItemNo;
  FItem = item;
  FBorderWidth = borderWidth;
  FBorderHeight = borderHeight;
  FRotated = rotated;
}

int TRVItemResizer::ObjectLeft() const { return FDrawItem->ObjectLeft(); }
int TRVItemResizer::ObjectTop() const { return FDrawItem->ObjectTop(); }

void TRVItemResizer::GetResizeHandleCoords(TRVResizeHandleIndex index, bool shifted, int& x, int& y) const {
  const int w = FWidth, h = FHeight;
  switch (index) {
    case rvrhLeftTop: x = 0, y = 0; break;
    case rvrhRightTop: x = w, y = 0; break;
    case rvrhRightBottom: x = w, y = h; break;
    case rvrhLeftBottom: x = 0, y = h; break;
    case rvrhTop: x = w / 2, y = 0; break;
    case rvrhRight: x = w, y = h / 2; break;
    case rvrhBottom: x = w / 2, y = h; break;
    case rvrhLeft: x = 0, y = h / 2; break;
  }
  if (!shifted) return;
  // A small item has no room inside for its handles.
  const bool outside = Position == rvhpOutside || w < 12 || h < 12;
  // A positive shift moves inwards. For a width of 100 the right handle sits at 97 inside or 103
  // outside; a width of 10 forces outside, giving -3 and 13.
  const int s = outside ? -HandleShift : HandleShift;
  switch (index) {
    case rvrhLeftTop:
    case rvrhLeftBottom:
    case rvrhLeft: x += s; break;
    case rvrhRightTop:
    case rvrhRightBottom:
    case rvrhRight: x -= s; break;
    default: break;
  }
  switch (index) {
    case rvrhLeftTop:
    case rvrhRightTop:
    case rvrhTop: y += s; break;
    case rvrhRightBottom:
    case rvrhLeftBottom:
    case rvrhBottom: y -= s; break;
    default: break;
  }
}

// Corners are tested first and so win where squares overlap: inside an item 12 wide, x = 5 near
// the top edge is within reach of both the corner at 3 and the middle handle at 6, and the corner
// is returned. A miss leaves index untouched.
bool TRVItemResizer::GetResizeHandleAt(int x, int y, TRVResizeHandleIndex& index) const {
  for (int i = 0; i < RVResizeHandleCount; ++i) {
    const auto h = TRVResizeHandleIndex(i);
    int hx = 0, hy = 0;
    GetResizeHandleCoords(h, true, hx, hy);
    if (std::abs(x - ObjectLeft() - hx) <= HandleRadius && std::abs(y - ObjectTop() - hy) <= HandleRadius) {
      index = h;
      return true;
    }
  }
  return false;
}

int TRVItemResizer::GetResizeHandleCursor(TRVResizeHandleIndex index) const {
  // -6 north-east/south-west, -7 north/south, -8 north-west/south-east, -9 west/east; turned with the text.
  switch (index) {
    case rvrhLeftTop:
    case rvrhRightBottom: return FRotated ? -6 : -8;
    case rvrhRightTop:
    case rvrhLeftBottom: return FRotated ? -8 : -6;
    case rvrhTop:
    case rvrhBottom: return FRotated ? -9 : -7;
    case rvrhRight:
    case rvrhLeft: return FRotated ? -7 : -9;
  }
  return 0;
}

void TRVItemResizer::Draw(TCanvas& canvas, int hOffs, int vOffs, TRVGraphicInterface& gi) const {
  const int left = ObjectLeft() - hOffs, top = ObjectTop() - vOffs;
  // Handles outside the item may stand outside the painted part too.
  TRVRegion clip;
  bool clipValid = false;
  gi.RemoveClipRgn(canvas, clip, clipValid);
  // Runs on an exception too; the loop leaves the pen inverting, which later drawing must not
  // inherit.
  const auto restore = RVFinally([&] {
    canvas.Pen.Mode = pmCopy;
    gi.RestoreClipRgn(canvas, clip, clipValid);
  });
  canvas.Pen.Width = 1;
  canvas.Pen.Color = clBlack;
  canvas.Pen.Style = psSolid;
  canvas.Brush.Style = bsClear;
  for (int i = 0; i < RVResizeHandleCount; ++i) {
    int x = 0, y = 0;
    GetResizeHandleCoords(TRVResizeHandleIndex(i), true, x, y);
    x += left;
    y += top;
    canvas.Pen.Mode = pmCopy;
    gi.Rectangle(canvas, x - 3, y - 3, x + 3, y + 3);
    // The two inner outlines invert what lies below, so drawing the handles again without
    // repainting the background would flip them back.
    canvas.Pen.Mode = pmNot;
    gi.Rectangle(canvas, x - 2, y - 2, x + 2, y + 2);
    gi.Rectangle(canvas, x - 1, y - 1, x + 1, y + 1);
  }
}

bool TRVItemResizer::MouseDown(int x, int y) {
  TRVResizeHandleIndex index = rvrhLeftTop;
  if (!GetResizeHandleAt(x, y, index)) return false;
  FDragging = true;
  FDraggedResizeHandle = index;
  int hx = 0, hy = 0;
  GetResizeHandleCoords(index, false, hx, hy);
  // The offset is taken from the unshifted point, so the frame doesn't jump at the press. With a
  // width of 100 and the handle at 97, a press at 98 stores -2, and DragTo at that same point
  // gives 98 + 2 = 100.
  FDx = x - ObjectLeft() - hx;
  FDy = y - ObjectTop() - hy;
  // Starting from the full size, a press released without a move changes nothing.
  FDragRect = {0, 0, FWidth, FHeight};
  FDragCancelled = false;
  return true;
}

// Each call starts again from the full size, so only the current point and keys count and rounding
// doesn't build up. The order matters: minimum size, then mirroring, then the ratio, which works
// on the mirrored frame.
void TRVItemResizer::DragTo(Qt::KeyboardModifiers shift, int x, int y) {
  TRVResizeFrame& r = FDragRect;
  r = {0, 0, FWidth, FHeight};
  x = x - FDx - ObjectLeft();
  y = y - FDy - ObjectTop();
  bool movedLeft = false, movedTop = false, movedRight = false, movedBottom = false;
  switch (FDraggedResizeHandle) {
    case rvrhLeftTop: r.Left = x, r.Top = y, movedLeft = movedTop = true; break;
    case rvrhRightTop: r.Right = x, r.Top = y, movedRight = movedTop = true; break;
    case rvrhRightBottom: r.Right = x, r.Bottom = y, movedRight = movedBottom = true; break;
    case rvrhLeftBottom: r.Left = x, r.Bottom = y, movedLeft = movedBottom = true; break;
    case rvrhTop: r.Top = y, movedTop = true; break;
    case rvrhRight: r.Right = x, movedRight = true; break;
    case rvrhBottom: r.Bottom = y, movedBottom = true; break;
    case rvrhLeft: r.Left = x, movedLeft = true; break;
  }
  // A frame dragged past its opposite edge keeps 2 pixels.
  if (r.Left >= r.Right - 1) {
    // The dragged edge gives way: with a width of 100, a left edge at 120 returns to 98 while the
    // right stays at 100.
    if (movedLeft)
      r.Left = r.Right - 2;
    else
      r.Right = r.Left + 2;
  }
  if (r.Top >= r.Bottom - 1) {
    if (movedTop)
      r.Top = r.Bottom - 2;
    else
      r.Bottom = r.Top + 2;
  }
  const bool ctrl = (shift & Qt::ControlModifier) != 0;
  if (ctrl) {
    // The opposite edge mirrors the moved one around the item's centre.
    if (movedLeft) r.Right = FWidth - r.Left;
    if (movedTop) r.Bottom = FHeight - r.Top;
    if (movedRight) r.Left = FWidth - r.Right;
    if (movedBottom) r.Top = FHeight - r.Bottom;
    // Dragged past the centre the mirrored edge crosses the moved one: the 2 pixels stay, at the centre.
    if (r.Left >= r.Right - 1) {
      // With a width of 100, a left edge at 70 mirrors to a right edge at 30; the frame becomes 49
      // to 51.
      r.Left = FWidth / 2 - 1;
      r.Right = r.Left + 2;
    }
    if (r.Top >= r.Bottom - 1) {
      r.Top = FHeight / 2 - 1;
      r.Bottom = r.Top + 2;
    }
  }
  const bool keepRatio =
      (shift & Qt::ShiftModifier) || (KeepProportionsOnCornerResize && IsCorner(FDraggedResizeHandle));
  if (!keepRatio) return;
  // The ratio is that of the content, because the borders keep their thickness.
  const int w0 = FWidth - 2 * FBorderWidth, h0 = FHeight - 2 * FBorderHeight;
  // Without content the ratio means nothing.
  if (w0 < 1 || h0 < 1) return;
  const int w = std::max(r.Width() - 2 * FBorderWidth, 1), h = std::max(r.Height() - 2 * FBorderHeight, 1);
  const double kx = double(w) / w0, ky = double(h) / h0;
  // The larger factor wins and the other side grows to match, so d is never negative. Content 90 x
  // 40 inside 5-pixel borders, dragged to a frame of 190 x 60, has factors 2 and 1.25; d = 80 - 50
  // = 30 and the frame becomes 190 x 90.
  if (kx > ky) {
    const int d = RV_Round(h0 * kx) - h;
    if (ctrl) {
      // Both edges move equally to keep the centre; d = 31 adds 15 on each side.
      r.Top -= d / 2;
      r.Bottom += d / 2;
    } else if (movedTop) {
      r.Top -= d;
    } else {
      r.Bottom += d;
    }
  } else {
    const int d = RV_Round(w0 * ky) - w;
    if (ctrl) {
      r.Left -= d / 2;
      r.Right += d / 2;
    } else if (movedLeft) {
      r.Left -= d;
    } else {
      r.Right += d;
    }
  }
}

// Needs a MouseDown before it, since the frame is taken as it stands.
void TRVItemResizer::MouseUp(int, int) {
  if (!FDragCancelled) {
    FWidth = FDragRect.Width();
    FHeight = FDragRect.Height();
  }
  FDragging = false;
  FDragCancelled = false;
}

// The flag outlives the drag so that the button's later release discards the frame; MouseUp or the
// next press on a handle clears it.
void TRVItemResizer::CancelDrag() {
  FDragging = false;
  FDragCancelled = true;
}

// Drawing the same frame twice at the same offsets erases it, so the old frame must be erased
// before DragTo changes it.
void TRVItemResizer::XorDrawing(TCanvas& canvas, int hOffs, int vOffs) const {
  const int left = ObjectLeft() - hOffs, top = ObjectTop() - vOffs;
  canvas.Pen.Mode = pmNot;
  canvas.Pen.Width = 1;
  canvas.Pen.Style = psDot;
  canvas.Brush.Style = bsClear;
  canvas.Rectangle(left + FDragRect.Left, top + FDragRect.Top, left + FDragRect.Right, top + FDragRect.Bottom);
  canvas.Pen.Mode = pmCopy;
  canvas.Pen.Style = psSolid;
}

}  // namespace tavrino::rv
