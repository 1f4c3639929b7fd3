/*
 * Shows a still picture or an animated GIF as an area's content: the setters store the image in
 * the area and then refresh, and the end of a resize refreshes again.
 */
#include "ledscreen/areas/ledpicture.h"

namespace tavrino {

TLEDPicture::TLEDPicture() = default;

void TLEDPicture::BitmapChanged() {
  if (!FBitmap.isNull()) RefreshBitmap();
}

void TLEDPicture::SetBitmap(const QImage& AValue) {
  FBitmap = AValue.copy();
  BitmapChanged();
  RefreshBitmap();
}

void TLEDPicture::RefreshBitmap() {
  if (FIsBusy) return;
  FIsBusy = true;
  try {
    SetSourceGraphic(FBitmap);
  } catch (...) {
    // The flag is cleared on a throw too, or later refreshes would return early.
    FIsBusy = false;
    throw;
  }
  FIsBusy = false;
}

void TLEDPicture::DoResizeEnd() {
  TLEDElement::DoResizeEnd();
  RefreshBitmap();
}

TLEDGIFAnimate::TLEDGIFAnimate() : FGif(std::make_unique<gif::TGIFImage>()) {}

void TLEDGIFAnimate::SetGif(gif::TGIFImage& AValue) {
  FGif->Assign(&AValue);
  RefreshBitmap();
}

void TLEDGIFAnimate::RefreshBitmap() {
  SetSourceGraphic(*FGif);
  TLEDElement::RefreshBitmap();
}

void TLEDGIFAnimate::DoResizeEnd() {
  TLEDElement::DoResizeEnd();
  RefreshBitmap();
}

}  // namespace tavrino
