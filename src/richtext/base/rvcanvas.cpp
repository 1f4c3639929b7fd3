/*
 * Draws rich-text graphics by passing the canvas and a target rectangle to the graphic's own Draw,
 * at its natural size or stretched.
 */
#include "richtext/base/rvcanvas.h"

#include "richtext/base/rvbitmap.h"

namespace tavrino::rv {

std::unique_ptr<TCanvas> TCanvas::CreateMeasuringCanvas() { return std::unique_ptr<TCanvas>(new TCanvas(OwnImageTag{})); }

void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
  graphic.Draw(*this, QRect(x, y, graphic.Width(), graphic.Height()));
}

void TCanvas::StretchDraw(const QRect& r, const TGraphic& graphic) { graphic.Draw(*this, r); }

}  // namespace tavrino::rv
