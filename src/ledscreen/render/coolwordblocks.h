#pragma once
// The small bitmap operations the cool-word effects are made of. Pictures are Format_RGB32 on black;
// angles are whole degrees (sines from SinTable), halves round to even and divisions truncate. Sizes
// given in tenths are the effects' steps of 0.1, kept exact.
#include <QImage>
#include <QPoint>

#include "ledscreen/render/coolwordeffects.h"
#include "ledscreen/render/txtinfo.h"

namespace tavrino {

// Whether a character record is drawn: a record of a blank or with an empty box is not.
bool IsDrawnChar(const TTxtEntry& AEntry);
// The drawn characters of all lines.
int CountLayoutChars(const TTxtInfo& ALayout);
// Each character's angle on a cylinder of ADiameter round which the word is wrapped, the word's middle
// at 0 and angles growing to the left, stored in its record's FExpand (0 .. 359).
void SetCylinderAngles(TTxtInfo& ALayout, int ADiameter);

// The line's box of the word; returns the line's position.
QPoint CutLine(QImage& APiece, const QImage& AWord, const TTxtInfo& ALine);
// The character's box (taken at line position + character position); returns its place in the line.
QPoint CutLineChar(QImage& APiece, const QImage& AWord, const TTxtInfo& ALine, const TMyFontInfo& AChar);
// The AIndex-th drawn character over all lines; APos gets its place in the word. False past the last.
bool CutNthChar(QImage& APiece, QPoint& APos, const QImage& AWord, const TTxtInfo& ALayout, int AIndex);

// round(ALength * tan a) with a folded over a period of 120 into 0 .. 30.
int ShearOffset(int ALength, int AAngle);
// ADest becomes AShift columns wider; rows move right by up to AShift, the top most when leaning right,
// the bottom most otherwise.
void ShearBitmap(QImage& ADest, const QImage& ASource, int AShift, bool ARight);
// ASource stretched by 1 + x (x in tenths: 1 - x unless AKeep, 2 - x past 1); AOffset keeps it centred
// on its unscaled box.
void ZoomBitmap(QImage& ADest, const QImage& ASource, bool AKeep, QPoint& AOffset, int ATenths);
// ASource scaled by a (in tenths, 2 - a past 1) inside a box of its own size; a size that rounds to 0
// leaves ADest black.
void GrowBitmap(QImage& ADest, const QImage& ASource, QPoint& AOffset, int ATenths);
// The glyph as seen on a cylinder of radius ARadius turned to AAngle: narrowed by the turn, smaller on
// the far side and mirrored there, centred in a box of its own size. Returns the box's left edge.
int RotateOnCylinder(QImage& AGlyph, int AAngle, int ARadius);
// ADest is ASource; the result is one of the nine offsets of a quarter of its size, drawn from ARandom.
QPoint TrembleOffset(QImage& ADest, const QImage& ASource, const TCoolWordRandom& ARandom);
// ASource turned by AAngle about its middle row (AHorizontalAxis) or column, keeping its box.
void FlipBitmap(QImage& ADest, const QImage& ASource, int AAngle, bool AHorizontalAxis);
// ASource squeezed against one edge to round(L sin a) (at least 1): side 0 the right, 2 the left,
// 1 the bottom, 3 the top.
void CurtainBitmap(QImage& ADest, const QImage& ASource, int AAngle, int ASide);

// 0 rising to AAmplitude at a quarter of APeriod, back to 0, down to -AAmplitude and back to 0.
int TriangleWave(int AAmplitude, int APhase, int APeriod);
// TriangleWave whose amplitude falls by a third each period: full, 2/3, 1/3, then none; before phase 0
// it keeps growing by a third per period.
int DampedWave(int AAmplitude, int APhase, int APeriod);

}  // namespace tavrino
