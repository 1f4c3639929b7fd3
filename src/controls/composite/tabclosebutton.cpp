/*
 * Paints the button that closes the current tab and carries its click to the tab control. A
 * release over the button reaches DoClose, which runs OnClose; the constructor points that at
 * CloseActiveTab, and an owner may assign another callback.
 */
#include "controls/composite/tabclosebutton.h"

#include <QPainter>

#include "controls/base/colormath.h"
#include "controls/base/glyphs.h"
#include "controls/composite/tabcontrol.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {

TRzTabControlCloseButton::TRzTabControlCloseButton(TRzCustomTabControl* tabControl) : TRzTabButton(tabControl) {
  OnClose = [tabControl] { tabControl->CloseActiveTab(); };
}

void TRzTabControlCloseButton::DoClose() {
  if (OnClose) OnClose();
}

void TRzTabControlCloseButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TCanvas canvas(&painter);
  const TRect r{0, 0, width(), height()};
  DrawButtonFace(canvas, r, *FTabControl, true, LightenColor(FFrameColor, 30), FMouseOverButton, FDown);
  DrawCloseButtonGlyph(canvas, r, 0, false, true);
}

}  // namespace tavrino::rz
