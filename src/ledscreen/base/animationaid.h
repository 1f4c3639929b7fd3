#pragma once
#include <QImage>
#include <QPoint>
#include <QRect>
#include <array>
#include <cstdint>

#include "ledscreen/base/pixels.h"
#include "platform/base/colors.h"

namespace tavrino {

// Drawing helpers shared by the entry effects. Frames are client-sized Format_RGB32 pictures, one
// pixel per LED dot; reads and writes outside a picture are ignored.

// sin(0) .. sin(90) in whole degrees; entry 90 - a is cos(a).
extern const std::array<double, 91> SinTable;

// Colour indexes of the painted lines and the inversion: red 1, green 2, yellow 3, blue 4, anything
// else 0; back from 1 .. 4, black for every other index.
int ColorToMaskIndex(TColor AColor);
TColor MaskIndexToColor(int AIndex);
TColor XorMaskColor(int AIndex, int AMask);

// The colour of the lines an effect paints: red on single-colour screens, yellow on dual-colour
// screens, white on full-colour screens (there the index table has no lit colour for the mask).
TColor MaskLineColor(int AMask);

// Every dot of ATarget becomes the inverse of the dot at the same place of ASource: through the index
// table for single- and dual-colour masks (1, 3), channel by channel on full-colour screens (7).
void XorRecolorBitmap(QImage& ATarget, const QImage& ASource, int AMask);

// round(length * tan a) and round(length * cot a), a folded into 0 .. 90; -1 where undefined.
int TanOffset(int AAngle, int ALength);
int CotOffset(int AAngle, int ALength);

// A ray from ACentre at AAngle degrees clockwise from straight up to the picture's edge: dots set to
// AColor, or copied from ASource when AColorMode is false. Negative angles draw nothing.
void DrawRay(QImage& ATarget, const QImage& ASource, int AAngle, TColor AColor, bool AColorMode,
             const QPoint& ACentre);

// Scan-line fill inside the rectangle (left, top, right, bottom, all inclusive): lines run in the
// direction chosen by the angle's quadrant (turned back one quadrant for odd modes), each copying dots
// of ASource until the first target dot of AStopColor; modes 2 and 3 also copy the dot mirrored
// through the picture's centre.
void FillToLine(QImage& ATarget, const QImage& ASource, int AAngle, TColor AStopColor, int AMode, int ALeft,
                int ATop, int ARight, int ABottom);

// The sector fill of the clockwise effects around ACentre: the part of the angle's quadrant up to the
// ray, the whole quadrants already passed (or still ahead, for odd modes), their mirrors for modes
// above 1, and the centre dot in AColor.
void FillSector(QImage& ATarget, const QImage& ASource, int AAngle, TColor AColor, int AMode,
                const QPoint& ACentre);

// The spread picture of the point effects: every line of ARect of ASource fanned out over ASpacing
// lines, each carrying every ASpacing-th dot. ADirect 0 and 2 spread columns (phase counted from the
// left or the right end), 1 and 3 rows (from the top or the bottom).
QImage SpreadBitmap(const QImage& ASource, const QRect& ARect, int ASpacing, int ADirect);

// Frame AStep of the gathering phase of the point effects: spread lines still travelling are drawn
// whole, the arrived ones put back on their own dots.
void GatherSpreadBitmap(QImage& ATarget, const QImage& ASpread, int AStep, int ASpacing, int ADirect);

// Copies (x, y) and its three mirror images across the picture's middle lines.
void CopyPixelQuad(QImage& ATarget, const QImage& ASource, int X, int Y);
// The same on views made once for a whole frame.
void CopyPixelQuad(const TDotView<QRgb>& ATarget, const TDotView<const QRgb>& ASource, int X, int Y);

// Copies ASource's rectangle into ADest's, nearest dot where the sizes differ; both clipped.
void CopyRectStretch(QImage& ADest, const QRect& ADestRect, const QImage& ASource, const QRect& ASourceRect);

// A black picture of the size.
QImage BlackFrame(int AWidth, int AHeight);

}  // namespace tavrino
