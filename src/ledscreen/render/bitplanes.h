#pragma once
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>

#include "platform/base/colors.h"

namespace tavrino {
class TThreshold;
}

namespace tavrino {

// The bit-plane stream, the one form in which pictures reach the card:
//   plane count (1 byte: 1 red, 2 red and green, 3 red, green and blue; the screen's colour type),
//   width and height in dots (2 bytes each, most significant byte first),
//   then the planes red, green, blue; rows top to bottom; 8 dots a byte, the leftmost dot in the
//   most significant bit. A dot is lit in a plane when its channel is not 0.
inline constexpr int kBitPlaneHeadSize = 5;

// An area's content whose top-left lies at ARect's top-left in screen dots, widened to byte columns of
// the screen (Left down, Right up to multiples of 8) so the card copies rows straight into its buffer.
void EncodeBitPlanes(int APlanes, const QImage& ABitmap, const QRect& ARect, QByteArray& AStream);
// A whole bitmap at its own size, optionally cropped to its lit content first; every row is padded
// to whole bytes.
void EncodeBitmapPlanes(int APlanes, const QImage& ABitmap, QByteArray& AStream, bool ACrop);
// A picture drawn at APitch pixels per dot, sampled to one pixel per dot; rows follow each other
// without padding. AKeepSize keeps the widened rectangle's size (the unsampled part stays black).
void EncodeDotBitmapPlanes(int APlanes, const QImage& ABitmap, const QRect& ARect, QByteArray& AStream, int APitch,
                           bool AKeepSize);
// EncodeDotBitmapPlanes (not keeping the size) of a black picture of ARect's size with ASource thresholded
// and fitted in (ThresholdBitmap, DrawBitmapFit), working out only the pixels that become dots.
void EncodeFittedDotPlanes(int APlanes, const QImage& ASource, const TThreshold& AThreshold, const QRect& ARect,
                           QByteArray& AStream, int APitch);
// Back into a bitmap of pure colours; optionally cropped to its lit content. A stored plane count of
// 0xFF reads as 1 and a width of 0 is derived from the data. A head without planes or rows gives an
// empty picture. Rows padded to whole bytes are recognised by the data size. Data too short for its
// head fails with ELEDScreenError and leaves ABitmap as it was.
void DecodeBitPlanes(const QByteArray& AStream, QImage& ABitmap, bool ACrop);

// The bitmap as the card shows it: every channel of the first APlanes (red, green, blue) full where it
// is not 0, the others dark. What a design window shows of a picture it sends.
void ReduceToPlanes(QImage& ABitmap, int APlanes);
// One colour as ReduceToPlanes leaves it; a plane count outside 1 to 3 keeps it.
TColor ReduceColorToPlanes(TColor AColor, int APlanes);

// One byte per item (items separated by commas or blanks; the last two characters of each are hex).
void HexListToStream(const QString& AText, QByteArray& AStream);
int BinStrToInt(const QString& AText);
void WriteBigEndian(QByteArray& AStream, uint32_t AValue, int ACount);
// Reads at APos and moves it on; fails when the bytes are not there.
uint32_t ReadBigEndian(const QByteArray& AStream, qsizetype& APos, int ACount);
// ABit 1 is the least significant bit.
bool IsBitSet(uint8_t AByte, int ABit);

// Green, yellow, blue, magenta, cyan and white stay; every other colour, black included, is red.
TColor PureLEDColor(TColor AColor);

}  // namespace tavrino
