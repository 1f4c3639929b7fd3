#pragma once
#include "controls/base/controltypes.h"
#include "platform/base/colors.h"
#include "platform/graphics/gdi.h"

class QWidget;

namespace tavrino {
class TCanvas;
}

namespace tavrino::rz {

// Border routines draw with the canvas pen (width 1) and return the rectangle left inside what they
// drew, so that callers can chain borders. clNone skips a colour's lines but not the shrinking.
TRect DrawSideLines(TCanvas& canvas, const TRect& rect, TColor ulColor, TColor lrColor, TSides sides);
TRect DrawBevelLines(TCanvas& canvas, const TRect& rect, TColor ulColor, TColor lrColor, int width, TSides sides);
TRect DrawSystemEdgeBorderSides(TCanvas& canvas, const TRect& rect, bool sunken, TSides sides);
TRect DrawSystemEdgeBorder(TCanvas& canvas, const TRect& rect, bool sunken);
TRect DrawSystemButtonBorderSides(TCanvas& canvas, const TRect& rect, bool down, TSides sides);
TRect DrawSystemButtonBorder(TCanvas& canvas, const TRect& rect, bool down);
TRect DrawColoredButtonBorderSides(TCanvas& canvas, const TRect& rect, TColor faceColor, bool lowered, TSides sides);
TRect DrawColoredButtonBorder(TCanvas& canvas, const TRect& rect, TColor faceColor, bool lowered);
TRect DrawStyledBorderSides(TCanvas& canvas, const TRect& rect, TFrameStyleEx style, TSides sides);
TRect DrawStyledBorder(TCanvas& canvas, const TRect& rect, TFrameStyleEx style);
TRect DrawColorBorderSides(TCanvas& canvas, const TRect& rect, TColor faceColor, TFrameStyleEx style, TSides sides);
TRect DrawColorBorder(TCanvas& canvas, const TRect& rect, TColor faceColor, TFrameStyleEx style);
TRect DrawBox(TCanvas& canvas, const TRect& rect, TColor color);
TRect DrawCornerBrackets(TCanvas& canvas, const TRect& rect, TColor color, int length);
TRect DrawFocusBorder(TCanvas& canvas, const TRect& rect);
TRect DrawRoundedSides(TCanvas& canvas, const TRect& rect, TColor color, TSides sides);

// The compound border of panels, toolbars and labels.
TRect DrawInnerOuterBorders(TCanvas& canvas, const TRect& rect, TFrameStyleEx borderOuter, TFrameStyleEx borderInner,
                            int borderWidth, TSides borderSides, int bevelWidth, TColor borderColor,
                            TColor borderHighlight, TColor borderShadow, TColor flatColor, int flatColorAdjustment,
                            TColor color, TColor parentColor, bool transparent, bool cutInnerCorners = false);

// The frame of a framed control over (0, 0, Width, Height).
void DrawControlFrame(TCanvas& canvas, int width, int height, TFrameStyleEx frameStyle, TColor color,
                      TColor frameColor, TSides frameSides, bool skipBevel = false);
// A 2-pixel gradient band along the inside of the rectangle; nothing without full colour.
void DrawGradientFrame(TCanvas& canvas, const TRect& rect, TGradientDirection direction, TColor startColor,
                       TColor endColor);
void DrawGroupBarBackground(TCanvas& canvas, const TRect& rect, TRzVisualStyle visualStyle,
                            TRzGradientColorStyle colorStyle, TRzGroupBarGradientPath path, TColor startColor,
                            TColor stopColor);

// Asks for the frame area of a visible window to be painted again.
void RedrawWindowFrame(QWidget* window, const TRect& rect);
// Invalidates every child whose "Transparent" property is true.
void InvalidateTransparentChildren(QWidget* panel);
TRect CenteredRect(const TRect& rect, int width, int height);

}  // namespace tavrino::rz
