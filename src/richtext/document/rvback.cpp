/*
 * Draws the colour and picture behind a viewer, table or cell, on screen with Draw and on paper
 * with Print. Both put the colour down before the picture, then place one copy or a grid of copies
 * as Style tells. Draw first lets UpdateThumbnail decide whether a scaled copy can stand in for
 * Image; assigning another picture drops that copy, since it was derived from the old one. Print
 * works on a bitmap in screen pixels that is scaled by sad, and cuts tiles that reach past the
 * printed part.
 */
#include "richtext/document/rvback.h"

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvdraw.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvgraphichandler.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvdata.h"

namespace tavrino::rv {

namespace {

// The styles that leave part of the area uncovered.
bool Partial(TBackgroundStyle style) { return style == bsNoBitmap || style >= bsCentered; }

// The graphic as a bitmap's pixels, as printing takes it: a bitmap as it is, another graphic copied or drawn.
QImage AsBitmapImage(const TGraphic& g) {
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(&g)) return bitmap->Image;
  TBitmap result;
  try {
    result.Assign(g);
  } catch (const std::exception&) {
    // A graphic that cannot be assigned to a bitmap is drawn into one of its own size instead.
    result.SetSize(g.Width(), g.Height());
    TCanvas canvas(&result.Image);
    g.Draw(canvas, QRect(0, 0, g.Width(), g.Height()));
  }
  return result.Image;
}

// A drawing error ends here, so target goes on with whatever it held or had received by then.
void DrawOnto(TBitmap& target, const TGraphic& g, const QRect& r) {
  try {
    TCanvas canvas(&target.Image);
    g.Draw(canvas, r);
  } catch (const std::exception&) {
  }
}

}  // namespace

TRVBackground::TRVBackground(bool createBitmap) {
  if (createBitmap) Image = std::make_unique<TBitmap>();
}

// There are fewer item styles, so a round trip through SetItemBackStyle loses detail: bsTopLeft
// becomes rvbsCentered and comes back as bsCentered, and bsTiledAndScrolled comes back as bsTiled.
TRVItemBackgroundStyle TRVBackground::ItemBackStyle() const {
  switch (Style) {
    case bsNoBitmap: return rvbsColor;
    case bsStretched: return rvbsStretched;
    case bsTiled:
    case bsTiledAndScrolled: return rvbsTiled;
    default: return rvbsCentered;
  }
}

void TRVBackground::SetItemBackStyle(TRVItemBackgroundStyle value) {
  switch (value) {
    case rvbsColor: Style = bsNoBitmap; break;
    case rvbsStretched: Style = bsStretched; break;
    case rvbsCentered: Style = bsCentered; break;
    default: Style = bsTiled; break;
  }
}

// Not the opposite of Visible: bsStretched without a picture, or bsNoBitmap with one still held,
// is neither.
bool TRVBackground::Empty() const { return Style == bsNoBitmap && (!Image || Image->Empty()); }

bool TRVBackground::Visible() const { return Style != bsNoBitmap && Image && !Image->Empty(); }

bool TRVBackground::ScrollRequiresFullRedraw() const {
  if (!Image || Image->Empty()) return false;
  return Style != bsNoBitmap && Style != bsTiledAndScrolled;
}

bool TRVBackground::IsSemitransparent() const {
  if (!Image || Image->Empty()) return false;
  // Relies on the enum order: bsCentered and the four corner styles come last. A new style has to
  // keep to that split.
  return CurrentGraphicHandler().IsTransparent(Image.get()) || Style >= bsCentered;
}

void TRVBackground::FreeImage() {
  Image.reset();
  FreeThumbnail();
  if (OnChange) OnChange();
}

void TRVBackground::FreeThumbnail() {
  FImageCopy.reset();
  FHasThumbnail = false;
}

void TRVBackground::DropThumbnail(TCustomRVData* rvData, TRVThumbnailOwner* owner) {
  // The cache entry goes first, because FreeThumbnail clears the flag that tells there is one.
  if (FHasThumbnail && rvData && owner)
    if (TRVThumbnailCache* cache = rvData->GetThumbnailCache()) cache->RemoveThumbnail(owner);
  FreeThumbnail();
}

void TRVBackground::AssignImage(const TGraphic* image, TCustomRVData* rvData, TRVThumbnailOwner* owner) {
  if (image == Image.get()) return;
  std::unique_ptr<TGraphic> copy;
  if (image) {
    // The copy is of the same graphic class, and its transparency is set separately after Assign.
    // A null image skips this and leaves the background without a picture.
    copy = CurrentGraphicHandler().CreateGraphic(image->ClassType());
    copy->Assign(*image);
    copy->SetTransparent(image->Transparent());
  }
  AssignImage(std::move(copy), rvData, owner);
}

void TRVBackground::AssignImage(std::unique_ptr<TGraphic> image, TCustomRVData* rvData, TRVThumbnailOwner* owner) {
  // Here two unique_ptrs hold the same object; releasing the argument keeps the picture from being
  // deleted when the argument is destroyed.
  if (image && image.get() == Image.get()) {
    (void)image.release();  // already held
    return;
  }
  DropThumbnail(rvData, owner);
  Image = std::move(image);
  if (rvData) UpdatePaletted(rvData->GetDoInPaletteMode(), rvData->GetRVPalette(), rvData->GetRVLogPalette());
  if (OnChange) OnChange();
}

void TRVBackground::UpdatePaletted(TRVPaletteAction, uintptr_t, const TLogPalette*) { FreeThumbnail(); }

void TRVBackground::UpdateThumbnail(TCustomRVData* rvData, TRVThumbnailOwner* owner, int width, int height) {
  if (Image && Style != bsNoBitmap && RVThumbnailMaker && RVThumbnailMaker->IsAllowedFor(Image->ClassType())) {
    // Only bsStretched asks for a size other than the picture's own, so no other style gets a new
    // thumbnail. A copy left over from bsStretched is dropped further down, where the sizes agree.
    const int w = Style == bsStretched ? width : Image->Width();
    const int h = Style == bsStretched ? height : Image->Height();
    const bool ownSize = Image->Width() == w && Image->Height() == h;
    bool needed = false;
    if (!ownSize) {
      if (!FImageCopy) {
        needed = true;
      } else if (FHasThumbnail) {
        // The kept copy is compared with the wanted size as the maker adjusts it. If 500 x 300 is
        // adjusted to itself, the copy is reused at each draw until the area changes, say to 600 x
        // 300.
        int tw = w, th = h;
        RVThumbnailMaker->AdjustThumbnailSize(tw, th);
        needed = FImageCopy->Width() != tw || FImageCopy->Height() != th;
      }
    }
    if (needed) {
      FImageCopy = RVThumbnailMaker->MakeThumbnail(*Image, w, h);
      // The maker may return null; Draw then uses the full picture, and the next call tries again.
      FHasThumbnail = FImageCopy != nullptr;
    }
    if (FHasThumbnail && (Image->Width() == w && Image->Height() == h)) DropThumbnail(rvData, owner);
  } else if (FHasThumbnail) {
    DropThumbnail(rvData, owner);
  }
  // Done on every call that ends with a thumbnail, not only when one was just made.
  if (FHasThumbnail && rvData && owner)
    if (TRVThumbnailCache* cache = rvData->GetThumbnailCache()) cache->AddThumbnail(owner);
}

void TRVBackground::Draw(TCanvas& canvas, const QRect& rect, int hOffs, int vOffs, int left, int top, int width,
                         int height, TColor color, bool clipping, bool printSimulation, TRVGraphicInterface& gi,
                         TCustomRVData* rvData, TRVThumbnailOwner* owner, bool allowThumbnails) {
  const bool placed = Image && Style != bsNoBitmap;
  const int w = placed ? Image->Width() : 0, h = placed ? Image->Height() : 0;
  const TGraphic* g = Image.get();
  if (allowThumbnails) {
    UpdateThumbnail(rvData, owner, width, height);
    if (FImageCopy) g = FImageCopy.get();
  }
  int saved = 0;
  // Moving the origin to rect's corner gives the clipped case the same coordinates that the caller
  // must set up when clipping is off.
  if (clipping) {
    saved = gi.SaveCanvasState(canvas);
    gi.IntersectClipRect(canvas, rect.left(), rect.top(), RectRight(rect), RectBottom(rect));
    gi.MoveWindowOrgAdvanced(canvas, rect.left(), rect.top());
  }
  // Restores the canvas on the early returns below too, and when drawing throws.
  struct Restore {
    bool On;
    TRVGraphicInterface& Gi;
    TCanvas& Canvas;
    int Saved;
    ~Restore() {
      if (On) Gi.RestoreCanvasState(Canvas, Saved);
    }
  } restore{clipping, gi, canvas, saved};

  // The part drawn, in area coordinates; a copy at area position (x, y) lands at (x - r.left, y - r.top).
  const QRect r = rect.translated(-left, -top);
  if (color != clNone && (!g || g->Empty() || CurrentGraphicHandler().IsTransparent(g) || Partial(Style)))
    gi.FillColorRect(canvas, QRect(0, 0, rect.width(), rect.height()), color);
  if (!g || g->Empty() || Style == bsNoBitmap) return;

  const auto* bitmap = dynamic_cast<const TBitmap*>(g);
  // Bitmaps take the direct bitmap calls, except when printing is simulated or the full picture
  // has to be stretched, which goes through StretchDrawGraphic. The thumbnail of a stretched
  // picture stays on this path.
  const bool bitmapPath = bitmap && !printSimulation && (Style != bsStretched || g == FImageCopy.get());
  const int tw = bitmapPath ? w : g->Width(), th = bitmapPath ? h : g->Height();
  if (tw <= 0 || th <= 0) return;
  TBitmap printed;
  // Converted once, since a tiled background uses it for many copies.
  if (printSimulation) printed.Image = AsBitmapImage(*g);
  // One copy, its top-left at area position (x, y); stretched copies cover the whole area.
  auto copyAt = [&](int x, int y, bool stretched) {
    const int cx = x - r.left(), cy = y - r.top();
    try {
      if (bitmapPath) {
        const int cw = stretched ? width : w, ch = stretched ? height : h;
        // A thumbnail of an adjusted size may not match the area, and is then still stretched.
        if (bitmap->Width() == cw && bitmap->Height() == ch)
          gi.DrawBitmap(canvas, cx, cy, *bitmap);
        else
          gi.StretchDrawBitmap(canvas, QRect(cx, cy, cw, ch), *bitmap);
      } else if (printSimulation) {
        DrawOrPrintGraphic(canvas, cx, cy, stretched ? width : g->Width(), stretched ? height : g->Height(), nullptr,
                           printed, false, gi);
      } else if (stretched) {
        gi.StretchDrawGraphic(canvas, QRect(cx, cy, width, height), *g);
      } else {
        gi.DrawGraphic(canvas, cx, cy, *g);
      }
    } catch (const std::exception&) {
      // A copy that fails to draw leaves the rest of the background.
    }
  };
  switch (Style) {
    case bsStretched: copyAt(0, 0, true); break;
    // Integer division picks the first and last tile touched: with tw 100 and r running from 250
    // to 370, i goes from 2 to 3, and copyAt puts these tiles at -50 and 50.
    case bsTiled:
      for (int j = r.top() / th; j <= RectBottom(r) / th; ++j)
        for (int i = r.left() / tw; i <= RectRight(r) / tw; ++i) copyAt(i * tw, j * th, false);
      break;
    // The grid is fixed to the document, so the offsets are added to find the tiles and taken off
    // to place them. With vOffs 250 and th 100, a part at the area's top starts with j 2, at y
    // -50.
    case bsTiledAndScrolled:
      for (int j = (r.top() + vOffs) / th; j <= (RectBottom(r) + vOffs) / th; ++j)
        for (int i = (r.left() + hOffs) / tw; i <= (RectRight(r) + hOffs) / tw; ++i)
          copyAt(i * tw - hOffs, j * th - vOffs, false);
      break;
    // A picture larger than the area gets a negative start and overhangs on both sides: 300 in 200
    // starts at -50.
    case bsCentered: copyAt((width - tw) / 2, (height - th) / 2, false); break;
    case bsTopLeft: copyAt(0, 0, false); break;
    case bsTopRight: copyAt(width - tw, 0, false); break;
    case bsBottomLeft: copyAt(0, height - th, false); break;
    case bsBottomRight: copyAt(width - tw, height - th, false); break;
    case bsNoBitmap: break;
  }
}

void TRVBackground::Print(TCanvas& canvas, const QRect& aRect, const QRect& aFullRect, const TRVScreenAndDevice& sad,
                          TColor color, bool preview, const TLogPalette*, TRVBackgroundBehind* behind,
                          int itemBackgroundLayer, TRVGraphicInterface& gi) {
  struct Restore {
    TRVGraphicInterface& Gi;
    TCanvas& Canvas;
    int Saved;
    ~Restore() { Gi.RestoreCanvasState(Canvas, Saved); }
  } restore{gi, canvas, gi.SaveCanvasState(canvas)};
  // D: where the printed part starts inside the whole area. Positions below are relative to the part.
  const QPoint d = aRect.topLeft() - aFullRect.topLeft();
  gi.MoveWindowOrgAdvanced(canvas, aRect.left(), aRect.top());
  const QRect a(0, 0, aRect.width(), aRect.height());
  const TGraphic* g = Image.get();
  // A transparent picture that is stretched or tiled gets no fill here, unlike in Draw; its colour
  // goes into b below.
  if (color != clNone && (!g || g->Empty() || Partial(Style))) gi.FillColorRect(canvas, a, color);
  if (!g || g->Empty() || Style == bsNoBitmap) return;

  const bool transparent = CurrentGraphicHandler().IsTransparent(g);
  TBitmap b(g->Width(), g->Height());
  // b stays at screen resolution while tw and th are device pixels: at 96 and 600 dpi a picture
  // 100 wide gives tw 625.
  const int tw = ScreenToDeviceX(b.Width(), &sad), th = ScreenToDeviceY(b.Height(), &sad);
  if (tw <= 0 || th <= 0) return;
  if (color != clNone) b.Image.fill(ToQColor(color));
  if (!transparent || color != clNone) DrawOnto(b, *g, QRect(0, 0, b.Width(), b.Height()));
  // Without a colour, a see-through picture needs the page under it, which differs from tile to
  // tile, so b is composed anew for each tile rather than once here.
  const bool behindNeeded = transparent && color == clNone && behind;

  // x and y are device pixels relative to the printed part. Adding d makes them relative to the
  // whole area, and the page behind is asked for at that place in screen pixels.
  auto printTile = [&](int x, int y) {
    if (behindNeeded) {
      behind->DrawBackToBitmap(DeviceToScreenX(x + d.x(), &sad), DeviceToScreenY(y + d.y(), &sad), b, sad,
                               itemBackgroundLayer, true, true, true);
      DrawOnto(b, *g, QRect(0, 0, b.Width(), b.Height()));
    }
    const QRect tile(x, y, tw, th);
    if (a.contains(tile)) {
      DrawOrPrintGraphic(canvas, x, y, b.Width(), b.Height(), &sad, b, preview, gi);
      return;
    }
    // A tile reaching out of the printed part is cut to it.
    const int cutLeft = DeviceToScreenX(std::max(0, a.left() - x), &sad);
    const int cutTop = DeviceToScreenY(std::max(0, a.top() - y), &sad);
    const int cutRight = DeviceToScreenX(std::max(0, RectRight(tile) - RectRight(a)), &sad);
    const int cutBottom = DeviceToScreenY(std::max(0, RectBottom(tile) - RectBottom(a)), &sad);
    // The cuts are in screen pixels because they crop b. At 96 and 600 dpi, a tile with tw 625 at
    // x -375 loses 60 of its 100 columns, and the other 40 print from x 0.
    const int cw = b.Width() - cutLeft - cutRight, ch = b.Height() - cutTop - cutBottom;
    // A tile wholly outside the part has more cut off than it holds and prints nothing.
    if (cw <= 0 || ch <= 0) return;
    TBitmap c(b.Image.copy(cutLeft, cutTop, cw, ch));
    DrawOrPrintGraphic(canvas, std::max(x, a.left()), std::max(y, a.top()), cw, ch, &sad, c, preview, gi);
  };
  const int fullW = aFullRect.width(), fullH = aFullRect.height();
  switch (Style) {
    case bsStretched: {
      int w = DeviceToScreenX(fullW, &sad), h = DeviceToScreenY(fullH, &sad);
      if (behindNeeded) {
        // b takes the size of the whole area, so that the page behind and the picture are joined
        // at the same scale. Otherwise b keeps the picture's own size and is stretched when
        // printed.
        b.SetSize(w, h);
        // The copy covers the whole area from its origin, drawn at -d on this part.
        behind->DrawBackToBitmap(0, 0, b, sad, itemBackgroundLayer, true, true, true);
        DrawOnto(b, *g, QRect(0, 0, w, h));
      }
      DrawOrPrintGraphic(canvas, -d.x(), -d.y(), w, h, &sad, b, preview, gi);
      break;
    }
    case bsTiled:
    case bsTiledAndScrolled:  // no scrolling on paper
      // The grid starts at the origin of the whole area, not of the part, so tiles line up from
      // one part to the next: with d.x 1000 and tw 625 the first is i 1, at -375.
      for (int j = (a.top() + d.y()) / th; j <= (RectBottom(a) + d.y()) / th; ++j)
        for (int i = (a.left() + d.x()) / tw; i <= (RectRight(a) + d.x()) / tw; ++i)
          printTile(i * tw - d.x(), j * th - d.y());
      break;
    // Single copies are placed within the whole area and then shifted by d, so they keep their
    // place however the area is split.
    case bsCentered: printTile((fullW - tw) / 2 - d.x(), (fullH - th) / 2 - d.y()); break;
    case bsTopLeft: printTile(-d.x(), -d.y()); break;
    case bsTopRight: printTile(fullW - tw - d.x(), -d.y()); break;
    case bsBottomLeft: printTile(-d.x(), fullH - th - d.y()); break;
    case bsBottomRight: printTile(fullW - tw - d.x(), fullH - th - d.y()); break;
    case bsNoBitmap: break;
  }
}

}  // namespace tavrino::rv
