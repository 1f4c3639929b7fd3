#include "ledscreen/render/coolwordeffects.h"

#include <algorithm>

#include "gif/gifimage.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/base/pixels.h"

namespace tavrino {

TGifMode IntToGifMode(int AValue) {
  return AValue >= 0 && AValue < static_cast<int>(TGifMode::none) ? static_cast<TGifMode>(AValue) : TGifMode::none;
}

void BuildGifByMode(gif::TGIFImage& AGif, const QImage& ABitmap, TGifMode AMode, TTxtInfo& ATxtInfo, int AHeight) {
  BuildGifByMode(AGif, ABitmap, AMode, ATxtInfo, AHeight, {});
}

void BuildGifByMode(gif::TGIFImage& AGif, const QImage& ABitmap, TGifMode AMode, TTxtInfo& ATxtInfo, int AHeight,
                    const TCoolWordOptions& AOptions) {
  const int mode = static_cast<int>(AMode);
  if (mode < 0 || mode >= static_cast<int>(TGifMode::none) || ABitmap.isNull()) return;
  const int w = ABitmap.width(), h = ABitmap.height(), f = std::max(h, AHeight);
  QImage frame = BlackImage(w, f);
  DrawBitmapTransparentAt(frame, 0, (f - h) / 2, 0, 0, ABitmap, clBlack);
  AddGifFrame(AGif, frame, false, 30);
  if (AOptions.Progress) AOptions.Progress(1);
}

}  // namespace tavrino
