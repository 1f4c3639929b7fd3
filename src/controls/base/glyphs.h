#pragma once
#include <cstdint>

#include "controls/base/controltypes.h"
#include "platform/base/colors.h"
#include "platform/graphics/gdi.h"

class QImage;

namespace tavrino {
class TCanvas;
}

namespace tavrino::rz {

// Draw state of a check or radio glyph.
inline constexpr uint8_t dsNormal = 0, dsPressed = 1, dsHot = 2, dsDisabled = 3;
// Arrow directions.
inline constexpr uint8_t adUp = 0, adDown = 1, adLeft = 2, adRight = 3;
// Glyph style 1 draws the themed chevrons; any other value the classic pixel shapes.
inline constexpr uint8_t gsThemed = 1;

// The arrow and cross routines fill with the brush and a clear pen, then leave the pen style solid
// and the brush colour as it was.
void DrawDropDownArrow(TCanvas& canvas, const TRect& rect, uint8_t style, bool down, bool enabled);
void DrawArrowGlyph(TCanvas& canvas, const TRect& rect, uint8_t style, uint8_t direction, bool down, bool enabled);
void DrawCloseCross(TCanvas& canvas, const TRect& rect, TColor color);
void DrawCloseButtonGlyph(TCanvas& canvas, const TRect& rect, uint8_t style, bool down, bool enabled);

class TCustomImageList;

// The size of one check or radio glyph: an image list's images when it has any, else one of the
// numGlyphs pictures side by side in the strip, else the stock 13 by 13.
void CustomGlyphSize(bool useCustom, const TCustomImageList* images, const QImage& strip, int numGlyphs,
                     int& width, int& height);

// The fill of a check or radio glyph for its state.
struct TGlyphColors {
  TColor FrameColor = clBtnShadow, TickColor = clWindowText, FillColor = clWindow, FocusColor = clWindow,
         DisabledColor = clBtnFace, HotStartColor = clWindow, HotEndColor = clHighlight,
         ReadOnlyColor = clInfoBk;
  bool ReadOnly = false, ReadOnlyColorOnFocus = false;
};

// The tick of a checked box, 21 pixels, placed from the glyph's top-left corner.
void DrawCheckTick(TCanvas& canvas, int left, int top, TColor color);
void DrawCheckBoxGlyph(TCanvas& canvas, const TRect& rect, TCheckBoxState state, uint8_t drawState, bool focused,
                       TRzButtonHotTrackStyle hotTrackStyle, TGlyphColors colors);
// A 13 x 13 radio glyph painted through its own bitmap; corners take BackColor, or MaskColor when
// Transparent (for the caller to key out).
void DrawRadioGlyph(TCanvas& canvas, const TRect& rect, bool checked, uint8_t drawState, bool focused,
                    TRzButtonHotTrackStyle hotTrackStyle, TGlyphColors colors, TColor backColor, bool transparent,
                    TColor maskColor);

}  // namespace tavrino::rz
