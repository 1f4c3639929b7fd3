// Shrinking an image in place: merging, cropping, clean-up and packing.
#include <algorithm>
#include <cstring>

#include "gif/colormapoptimizer.h"
#include "gif/frame.h"
#include "gif/gifimage.h"
#include "platform/graphics/gdi.h"

namespace tavrino::gif {
namespace {

// A Count of zero or less answers false without touching Data; a negative one would otherwise
// become a huge size_t for memchr.
bool ContainsByte(const uint8_t* Data, uint8_t Value, int Count) {
  return Count > 0 && std::memchr(Data, Value, static_cast<size_t>(Count)) != nullptr;
}

// A frame without a graphic control extension counts as dmNone, so callers need no null check of
// their own.
TDisposalMethod DisposalOf(const TGIFSubImage* Frame) {
  const TGIFGraphicControlExtension* gce = Frame->GraphicControlExtension();
  return gce ? gce->Disposal() : dmNone;
}

// Clears or restores the frame's area once it has been shown.
bool DisposesItsArea(const TGIFSubImage* Frame) {
  const TDisposalMethod disposal = DisposalOf(Frame);
  return disposal == dmBackground || disposal == dmPrevious;
}

TGIFGraphicControlExtension& ControlExtensionOf(TGIFSubImage& Frame) {
  if (TGIFGraphicControlExtension* gce = Frame.GraphicControlExtension()) return *gce;
  auto added = std::make_unique<TGIFGraphicControlExtension>(&Frame);
  // Taken before the move, because added is null once the list owns the extension.
  TGIFGraphicControlExtension& gce = *added;
  Frame.Extensions().Add(std::move(added));
  return gce;
}

bool IsForeignBlock(const TGIFExtension* Extension) {
  return dynamic_cast<const TGIFCommentExtension*>(Extension) || dynamic_cast<const TGIFTextExtension*>(Extension) ||
         dynamic_cast<const TGIFUnknownAppExtension*>(Extension) ||
         dynamic_cast<const TGIFUnknownExtension*>(Extension);
}

}  // namespace

// Narrows the frame from its four sides to the smallest box, in frame coordinates, that holds all
// pixels other than the see-through index. With such pixels only at (1,2) and (3,2) of a 5x4
// frame, left stops at 1, right at 3, top and bottom at 2: a box of 3 by 1. Without transparency
// the whole frame counts.
QRect TGIFSubImage::OpaqueRect() const {
  if (Empty() || !FTransparent || !FGCE) return Empty() ? QRect() : ClientRect();
  const uint8_t t = FGCE->TransparentColorIndex();
  const int w = Width(), h = Height();
  const uint8_t* data = FData.data();
  auto opaqueInColumn = [&](int x, int top, int bottom) {
    for (int y = top; y <= bottom; ++y)
      if (data[size_t(y) * w + x] != t) return true;
    return false;
  };
  auto opaqueInRow = [&](int y, int left, int right) {
    for (int x = left; x <= right; ++x)
      if (data[size_t(y) * w + x] != t) return true;
    return false;
  };
  int left = 0;
  while (left < w && !opaqueInColumn(left, 0, h - 1)) ++left;
  // Every column was see-through, so the frame draws nothing; Crop and Optimize take the empty
  // rectangle as that answer.
  if (left == w) return {};
  int right = w - 1;
  while (right > left && !opaqueInColumn(right, 0, h - 1)) --right;
  int top = 0;
  while (top < h && !opaqueInRow(top, left, right)) ++top;
  if (top == h) return {};
  int bottom = h - 1;
  while (bottom > top && !opaqueInRow(bottom, left, right)) --bottom;
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

void TGIFSubImage::Crop() {
  if (Empty() || !FTransparent) return;
  const QRect keep = OpaqueRect();
  if (keep.isEmpty()) {
    Clear();
    return;
  }
  if (keep == ClientRect()) return;
  TFrameData cropped(size_t(keep.width()) * keep.height());
  // Rows are copied while Width() still gives the old row length; the new bounds are set
  // afterwards.
  for (int y = 0; y < keep.height(); ++y)
    std::memcpy(cropped.data() + size_t(y) * keep.width(), FData.data() + size_t(keep.top() + y) * Width() + keep.left(),
                keep.width());
  // The kept box is relative to the frame, the descriptor to the image: a frame at left 10 whose
  // box starts at column 2 moves to 12.
  SetDescriptorBounds(Left() + keep.left(), Top() + keep.top(), keep.width(), keep.height());
  FData = std::move(cropped);
  FreeBitmap();
  FreeMask();
}

// A frame's own map decides alone when it has entries, even if the global map has more room. An
// index is one byte, so a map of 256 colours is full. With neither map filled there is nothing to
// extend.
bool TGIFSubImage::CanAddColor() {
  if (FColorMap->Count() > 0) return FColorMap->Count() < 256;
  const int global = FGIFImage ? FGIFImage->GlobalColorMap().Count() : 0;
  return global >= 1 && global <= 255;
}

// Call only after CanAddColor() has agreed: it ensures room for one more entry and, for a frame
// without its own map, that FGIFImage is set.
uint8_t TGIFSubImage::AllocateTransparentIndex() {
  if (FColorMap->Count() > 0) return static_cast<uint8_t>(FColorMap->Add(clBlack));
  // Sharing another frame's transparent index saves a colour, but only an index this frame does not draw
  // with may become see-through here.
  TGIFImageList& frames = FGIFImage->Images();
  for (int i = 0; i < frames.Count(); ++i) {
    TGIFSubImage* other = frames[i];
    // A frame with its own map is passed over, as its index counts in that map and not in the
    // global one.
    if (other == this || !other->Transparent() || !other->GraphicControlExtension() || other->ColorMap().Count() > 0)
      continue;
    const uint8_t index = other->GraphicControlExtension()->TransparentColorIndex();
    if (index < FGIFImage->GlobalColorMap().Count() && !ContainsByte(FData.data(), index, DataSize())) return index;
  }
  return static_cast<uint8_t>(FGIFImage->GlobalColorMap().Add(clBlack));
}

// Turns pixels that repeat what Previous left on the screen into see-through ones, which shows the
// same picture and leaves Crop more to trim. Previous must keep its pixels standing, so one that
// clears or restores its area is refused.
void TGIFSubImage::Merge(TGIFSubImage* Previous) {
  if (Empty() || !Previous || Previous->Empty() || DisposesItsArea(Previous)) return;
  const QRect common = BoundsRect().intersected(Previous->BoundsRect());
  if (common.isEmpty()) return;

  TGIFColorMap& map = ActiveColorMap();
  // A see-through index beyond the map (the sort by use drops colours no pixel takes, and some files name
  // one anyway) cannot be written into pixels: such a frame gets an index of its own, as an opaque one does.
  const bool hasOwnIndex = FTransparent && FGCE && FGCE->TransparentColorIndex() < map.Count();
  // Kept as an int so that -1, meaning no index yet, can never equal a pixel.
  int t = hasOwnIndex ? FGCE->TransparentColorIndex() : -1;
  if (!hasOwnIndex && !CanAddColor()) return;
  const int previousT =
      Previous->Transparent() && Previous->GraphicControlExtension() ? Previous->GraphicControlExtension()->TransparentColorIndex() : -1;
  TGIFColorMap& previousMap = Previous->ActiveColorMap();
  const bool sameMap = &map == &previousMap;

  for (int y = common.top(); y <= common.bottom(); ++y) {
    uint8_t* row = FData.data() + size_t(y - Top()) * Width();
    const uint8_t* previousRow = Previous->FData.data() + size_t(y - Previous->Top()) * Previous->Width();
    // x and y are image coordinates. With this frame at left 10 and the previous one at 4, x = 12
    // is pixel 2 here and pixel 8 there.
    for (int x = common.left(); x <= common.right(); ++x) {
      uint8_t& p = row[x - Left()];
      const uint8_t q = previousRow[x - Previous->Left()];
      // Where the previous frame is see-through, the screen shows something older that its pixel
      // says nothing about, so no comparison is possible.
      if (p == t || q == previousT) continue;
      // Frames with different maps are compared by colour: index 3 here matches index 7 there if
      // both entries are the same red. The range checks come before the lookups.
      const bool same = (sameMap && p == q) ||
                        (p < map.Count() && q < previousMap.Count() && map[p] == previousMap[q]);
      if (!same) continue;
      // Allocated at the first match, so a frame that repeats nothing adds no colour to its map.
      if (t < 0) t = AllocateTransparentIndex();
      p = static_cast<uint8_t>(t);
    }
  }
  // Until the flag and index are set here, the pixels changed above would be drawn in the map's
  // colour for t.
  if (!hasOwnIndex && t >= 0) {
    TGIFGraphicControlExtension& gce = ControlExtensionOf(*this);
    gce.SetTransparent(true);
    gce.SetTransparentColorIndex(static_cast<uint8_t>(t));
  }
  FreeBitmap();
  FreeMask();
}

// The stages build on each other: colour maps are sorted first, then needless transparency and
// disposal go, which lets Merge accept more frames; merging makes pixels see-through, cropping
// trims them, and the last pass removes blocks and frames left without a purpose.
void TGIFImage::Optimize(TGIFOptimizeOptions Options, TColorReduction ColorReduction, TDitherMode, int) {
  if (Empty()) return;
  const QString stage = QString::fromLatin1(sProgressOptimizing);
  PaintStop();
  auto lock = FPainters.LockList();
  Progress(this, psStarting, 0, false, stage);
  // Fixed at the start, since frames may be deleted on the way. All stages together take at most
  // 6n - 2 steps: 58 of 60 for ten frames, about 97 percent, and the closing call reports 100.
  const int total = 6 * FImages->Count();
  int steps = 0;
  auto step = [&] {
    ++steps;
    Progress(this, psRunning, std::min(100, MulDiv(steps, 100, total)), false, stage);
  };
  try {
    TGIFImageList& frames = *FImages;
    if (Options.Contains(ooColorMap)) {
      if (GlobalColorMap().Count() > 0) {
        // Sorting by use moves or drops entries, so the background is remembered as a colour and
        // not as an index.
        const std::optional<TColor> background = BackgroundColorOf(*this);
        GlobalColorMap().Optimize();
        RestoreBackgroundColor(*this, background);
      }
      for (int i = 0; i < frames.Count(); ++i) {
        if (frames[i]->ColorMap().Count() > 0) frames[i]->ColorMap().Optimize();
        step();
      }
    }

    if (Options.Contains(ooCleanup)) {
      // This loop has to finish before the next one, which asks whether the following frame is
      // still marked transparent.
      for (int i = 0; i < frames.Count(); ++i) {
        TGIFSubImage* frame = frames[i];
        TGIFGraphicControlExtension* gce = frame->GraphicControlExtension();
        if (frame->Transparent() && gce && !ContainsByte(frame->Data(), gce->TransparentColorIndex(), frame->DataSize()))
          gce->SetTransparent(false);
        step();
      }
      // A frame's disposal changes nothing when the next frame paints over all of it, opaque, and does not
      // restore what lay under it afterwards.
      for (int i = 0; i + 1 < frames.Count(); ++i) {
        TGIFSubImage* frame = frames[i];
        TGIFSubImage* next = frames[i + 1];
        TGIFGraphicControlExtension* gce = frame->GraphicControlExtension();
        if (gce && DisposesItsArea(frame) && !next->Transparent() && DisposalOf(next) != dmPrevious &&
            next->BoundsRect().contains(frame->BoundsRect()))
          gce->SetDisposal(dmNone);
        step();
      }
    }

    if (Options.Contains(ooMerge)) {
      // From the back, so that each frame is compared with a predecessor not yet merged itself. Of
      // three equal frames, going forwards would make the second see-through first and leave the
      // third nothing to match.
      for (int i = frames.Count() - 1; i >= 1; --i) {
        // After a dmPrevious frame the screen is back to what it showed before, so the comparison
        // reaches past such frames.
        int j = i - 1;
        while (j > 0 && DisposalOf(frames[j]) == dmPrevious) --j;
        frames[i]->Merge(frames[j]);
        step();
      }
    }

    if (Options.Contains(ooCrop)) {
      // From the back, so a deletion leaves the indexes still to come unchanged, and delays add
      // up: with 10, 5 and 5, where the last two frames draw nothing, the second becomes 10 and
      // then the first 20.
      for (int i = frames.Count() - 1; i >= 0; --i) {
        TGIFSubImage* frame = frames[i];
        step();
        // A frame that clears its area when it goes would clear less once cropped.
        if (frame->Empty() || !frame->Transparent() || DisposalOf(frame) == dmBackground) continue;
        if (!frame->OpaqueRect().isEmpty()) {
          frame->Crop();
          continue;
        }
        // A frame that draws nothing only adds its time to the one before, which is shown on for that time
        // only when it stays as it is.
        if (i == 0 || DisposesItsArea(frames[i - 1])) continue;
        const int delay = frame->GraphicControlExtension() ? frame->GraphicControlExtension()->Delay() : 0;
        TGIFGraphicControlExtension& before = ControlExtensionOf(*frames[i - 1]);
        // The delay has 16 bits: 65000 + 1000 is held at 65535, where a plain cast would give 464.
        before.SetDelay(static_cast<uint16_t>(std::min(0xFFFF, before.Delay() + delay)));
        frame->Crop();
        frames.Delete(i);
      }
    }

    if (Options.Contains(ooCleanup)) {
      for (int i = frames.Count() - 1; i >= 0; --i) {
        TGIFSubImage* frame = frames[i];
        TGIFExtensionList& extensions = frame->Extensions();
        const bool keepsLoop = i == 0 && frames.Count() > 1;
        for (int e = extensions.Count() - 1; e >= 0; --e) {
          TGIFExtension* extension = extensions[e];
          if (IsForeignBlock(extension) || (dynamic_cast<TGIFAppExtNSLoop*>(extension) && !keepsLoop))
            extensions.Delete(e);
        }
        // Counted anew for each frame, as this loop deletes too. If only the first frame is left
        // when its turn comes, it loses its loop block as well.
        const bool single = frames.Count() == 1;
        if (TGIFGraphicControlExtension* gce = frame->GraphicControlExtension()) {
          const TDisposalMethod disposal = gce->Disposal();
          // The extension goes when it carries no information. For a single frame delay and
          // disposal have no effect, so a delay of 50 does not save it, but transparency or user
          // input does.
          if ((gce->Delay() == 0 || single) && !gce->Transparent() && !gce->UserInput() &&
              (disposal == dmNone || disposal == dmNoDisposal || single))
            extensions.Delete(extensions.IndexOf(gce));
        }
        // An empty frame that still has an extension stays, since its delay is part of the timing.
        if (frame->Empty() && extensions.Count() == 0) frames.Delete(i);
        step();
      }
    } else if (Options.Contains(ooReduceColors) && ColorReduction == TColorReduction::rmPalette) {
      RaiseGIFError(sInvalidReduction);
    }
  } catch (...) {
    // Closes the progress begun with psStarting before passing the error on. Changes made up to
    // then are not undone.
    Progress(this, psEnding, 0, false, stage);
    throw;
  }
  Progress(this, psEnding, 100, false, stage);
}

void TGIFImage::Pack() {
  StopDraw();
  DropCachedBitmap();
  SetPalette(nullptr);
  for (int i = 0; i < FImages->Count(); ++i) {
    TGIFSubImage* frame = (*FImages)[i];
    frame->SetHasBitmap(false);
    frame->SetPalette(nullptr);
  }
  // A lone frame's map can serve as the global one without touching pixels, because the entries
  // keep their order.
  if (GlobalColorMap().Count() == 0 && FImages->Count() == 1) {
    TGIFSubImage* frame = (*FImages)[0];
    GlobalColorMap().Assign(frame->ColorMap());
    frame->ColorMap().Clear();
  }
}

void TGIFImage::OptimizeColorMap() {
  TColorMapOptimizer optimizer(*this);
  optimizer.Optimize();
}

}  // namespace tavrino::gif
