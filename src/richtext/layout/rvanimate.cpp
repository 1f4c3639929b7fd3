/*
 * Plays a bitmap that holds several frames in a grid, and decides which pictures get such an
 * animator. The item's display size in pixels is the frame size; FrameIndex picks the cell, and
 * Draw copies that cell to the canvas. MakeBitmapAnimator is called through the RVAnimatorMaker
 * hook and creates, restarts or removes the animator to match the item's present state.
 */
#include "richtext/layout/rvanimate.h"

#include <QScopeGuard>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

TRVGraphicItemInfo& TRVBitmapAnimator::Picture() const { return static_cast<TRVGraphicItemInfo&>(*Item); }

namespace {

// Counts whole frames only: a 200 x 100 bitmap shown at 50 x 50 gives 4 * 2 = 8, and a remainder
// at the right or bottom edge is ignored. No image or a size that is not positive gives 0, which
// also avoids a division by zero.
int BitmapFrameCount(const TRVGraphicItemInfo& item, TCustomRVData* rvData) {
  TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  const TGraphic* image = item.Image();
  if (!image) return 0;
  const int w = style ? style->GetAsPixels(item.ImageWidth) : item.ImageWidth;
  const int h = style ? style->GetAsPixels(item.ImageHeight) : item.ImageHeight;
  if (w <= 0 || h <= 0) return 0;
  return (image->Width() / w) * (image->Height() / h);
}

}  // namespace

int TRVBitmapAnimator::GetFrameCount() { return BitmapFrameCount(Picture(), RVData); }

void TRVBitmapAnimator::Reset() {
  Interval = Picture().Interval * 10;
  FrameIndex = 0;
}

void TRVBitmapAnimator::ChangeFrame() {
  // The interval is read from the item again at each step, so a changed value takes effect without
  // a Reset.
  Interval = Picture().Interval * 10;
  CalcNextFrameIndex();
}

void TRVBitmapAnimator::Draw(int x, int y, TCanvas& canvas) {
  TRVStyle* style = RVData ? RVData->GetRVStyle() : nullptr;
  if (!style) return;
  // A thumbnail, made while the picture was shown still, squeezes the whole strip of frames into one frame's
  // size: frames are cut from the picture itself then.
  const TRVGraphicItemInfo& picture = Picture();
  const TGraphic* source = picture.ImageCopy() && !picture.HasThumbnail() ? picture.ImageCopy() : picture.Image();
  const auto* bitmap = dynamic_cast<const TBitmap*>(source);
  const int w = style->GetAsPixels(picture.ImageWidth), h = style->GetAsPixels(picture.ImageHeight);
  if (!bitmap || w <= 0 || h <= 0) return;
  // A bitmap narrower than one frame would give 0 columns and a division by zero on the next line.
  const int columns = std::max(bitmap->Width() / w, 1);
  // Frames run left to right, then down: with 4 columns of 50 x 50, frame 5 is column 1, row 1,
  // cut at (50, 50).
  const QRect frame(w * (FrameIndex % columns), (FrameIndex / columns) * h, w, h);
  TBitmap& src = const_cast<TBitmap&>(*bitmap);
  TCanvas sourceCanvas(&src.Image);
  style->GraphicInterface().CopyRect(canvas, QRect(x, y, w, h), sourceCanvas, frame);
}

void TRVBitmapAnimator::DrawForExport(TCanvas& canvas) {
  const int saved = FrameIndex;
  // The guard puts the playing frame back on every exit from Draw, so an export does not disturb
  // the animation on screen.
  const auto restore = qScopeGuard([&] { FrameIndex = saved; });
  FrameIndex = 0;
  Draw(0, 0, canvas);
}

void MakeBitmapAnimator(TRVGraphicItemInfo& item, TCustomRVData* rvData, std::unique_ptr<TRVAnimator>& animator) {
  auto* data = dynamic_cast<TCustomRVFormattedData*>(rvData);
  const bool bitmap = dynamic_cast<const TBitmap*>(item.Image()) != nullptr;
  if (data && data->AllowAnimation() && item.Interval > 0 && bitmap) {
    // An animator of another class cannot be updated for a bitmap, so it is dropped and a new one
    // is made below.
    if (animator && !dynamic_cast<TRVBitmapAnimator*>(animator.get())) animator.reset();
    const bool animated = BitmapFrameCount(item, rvData) > 1;
    if (animated) {
      if (!animator) {
        auto* created = new TRVBitmapAnimator(rvData, &item);
        TRVAnimator* registered = created;
        data->InsertAnimator(registered);
        animator.reset(registered);
      } else {
        // The existing animator is pointed at the item and document again and restarted, since its
        // old FrameIndex may lie beyond the new frame count.
        animator->Update(rvData, &item);
        animator->Reset();
      }
      return;
    }
  }
  // Every picture that failed one of the conditions ends here and loses its animator.
  animator.reset();
}

void InstallBitmapAnimator() {
  // A maker that is already installed stays in place.
  if (!RVAnimatorMaker) RVAnimatorMaker = MakeBitmapAnimator;
}

}  // namespace tavrino::rv
