#include "app/base/captionfit.h"

#include <algorithm>

#include "controls/base/controlfont.h"
#include "controls/base/texthelpers.h"
#include "controls/widgets/bitbtn.h"
#include "controls/widgets/colorbox.h"
#include "controls/widgets/glyphbutton.h"
#include "platform/base/colors.h"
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

void FitItems(rz::TColorBox* Box, int MinWidth) {
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = rz::ControlCanvasFont(Box);
  int text = 0;
  for (int i = 0; i < Box->Count(); ++i) text = std::max(text, canvas->TextWidth(Box->Item(i)));
  // The item's field lies inside the 2-pixel edges beside the button; its swatch is one and a half times
  // as wide as it is high, 2 pixels in, the name 4 pixels after it.
  constexpr int edge = 2;
  const int field = Box->height() - 2 * edge - 2;
  const int needed = 2 + (field - 4) * 3 / 2 + 4 + text + ScrollBarWidth + 2 * edge + 2;
  Box->resize(std::max(MinWidth, needed), Box->height());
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
