#pragma once
#include <QImage>
#include <cstdint>

#include "controls/base/controltypes.h"
#include "platform/base/colors.h"
#include "platform/graphics/gdi.h"

class QWidget;

namespace tavrino {
class TCanvas;
}

namespace tavrino::rz {

// Paints a two-colour gradient over Rect. The end styles run top to bottom (gdHorizontalEnd) or
// left to right (gdVerticalEnd); the others step their colours in bands, BandWidth setting the least
// run of positions that share one colour (1: a new band at each colour change).
void FillGradientRect(TCanvas& canvas, const TRect& rect, TGradientDirection direction, TColor startColor,
                      TColor endColor, uint8_t bandWidth);
// The band painter behind every direction but the two end styles: |width| x |height| pixels drawn at
// (Left, Top); nothing for an empty size.
void PaintGradientBitmap(TCanvas& canvas, const TRect& rect, TGradientDirection direction, TColor startColor,
                         TColor endColor, uint8_t bandWidth);
// The same picture as an image of its own (RGB32); a null image for an empty size.
QImage GradientBitmap(int width, int height, TGradientDirection direction, TColor startColor, TColor endColor,
                      uint8_t bandWidth);

// Draws the SourceRect part of Bitmap, stretched to DestRect's size, with TransparentColor left out,
// at the canvas origin (callers draw into an off-screen bitmap whose DestRect starts there).
void StretchTransparentBitmap(TCanvas& canvas, const QImage& bitmap, const TRect& destRect, const TRect& sourceRect,
                              TColor transparentColor);

// Paints the parent's background under Control: what the parent draws itself, not its other children.
void DrawParentImage(QWidget* control, TCanvas& canvas, bool invalidateParent = false);

}  // namespace tavrino::rz
