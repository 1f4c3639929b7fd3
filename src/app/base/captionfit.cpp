#include "app/base/captionfit.h"

#include <algorithm>

#include "controls/base/controlfont.h"
#include "controls/base/texthelpers.h"
#include "controls/widgets/bitbtn.h"
#include "controls/widgets/glyphbutton.h"
#include "platform/graphics/canvas.h"

namespace tavrino {

void FitCaption(rz::TRzCustomGlyphButton* Box) {
  Box->SetAutoSize(true);
  Box->SetWordWrap(false);
  Box->AdjustBounds();
}

void FitCaption(rz::TRzButton* Button, int MinWidth) {
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = rz::ControlCanvasFont(Button);
  int needed = canvas->TextWidth(rz::RemoveAccelerators(Button->Caption())) + 12;
  if (auto* bit = qobject_cast<rz::TRzBitBtn*>(Button); bit && !bit->Glyph().isNull())
    needed += bit->Glyph().width() / std::max(1, bit->NumGlyphs()) + bit->Spacing() + bit->Margin();
  Button->resize(std::max(MinWidth, needed), Button->height());
}

int PlaceRow(std::initializer_list<QWidget*> Controls, int X, int Gap) {
  int x = X;
  for (QWidget* w : Controls) {
    w->move(x, w->y());
    x += w->width() + Gap;
  }
  return x - Gap;
}

}  // namespace tavrino
