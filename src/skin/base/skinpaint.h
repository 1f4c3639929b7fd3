#pragma once
#include <QByteArray>
#include <QRegion>
#include <optional>

#include "skin/base/skinvalues.h"

class QImage;

namespace tavrino::skin {

// How a stretched middle is stretched: over the whole client, or to the client's height (width) and
// then repeated at its own width (height).
enum TbsStretchType { bsstFull, bsstHorz, bsstVert };

// The corner points and client rectangle that cut a skin picture into corners, edges and middle;
// relative to the top-left corner of the record's SkinRect.
struct TbsSkinParts {
  TPoint LTPoint, RTPoint, LBPoint, RBPoint;
  TRect ClRect;
};

// The same parts for a target of NewWidth x NewHeight: what lies right of (below) the middle moves
// with the size, as every caller derives them.
TbsSkinParts NewSkinParts(const TbsSkinParts& Parts, int SkinWidth, int SkinHeight, int NewWidth, int NewHeight);

// Sizes Dest to NewWidth x NewHeight (what it held stays in the overlap) and paints SkinRect of
// Picture into it in nine parts: corners copied, edges and middle stretched or tiled, no smoothing.
void BuildSkinImage(const TbsSkinParts& Parts, const TbsSkinParts& NewParts, QImage& Dest, const QImage& Picture,
                    const TRect& SkinRect, int NewWidth, int NewHeight, bool DrawClient, bool LeftStretch,
                    bool TopStretch, bool RightStretch, bool BottomStretch, bool StretchEffect,
                    TbsStretchType StretchType);
// R of Picture into Dest at Dest's present size, every part stretched.
void StretchSkinRect(QImage& Dest, const QImage& Picture, const TRect& R, const TRect& ClRect, bool DrawClient);

// Three-part pictures: both ends copied, the middle stretched or tiled (NewHeight, NewWidth unused).
void BuildHorzSkinImage(int LeftWidth, int RightWidth, QImage& Dest, const QImage& Picture, const TRect& R,
                        int NewWidth, int NewHeight, bool Stretch);
void BuildHorzFillImage(int LeftWidth, int RightWidth, QImage& Dest, const QImage& Picture, const TRect& R,
                        int NewWidth, int NewHeight, bool Stretch);
void BuildVertSkinImage(int TopHeight, int BottomHeight, QImage& Dest, const QImage& Picture, const TRect& R,
                        int NewWidth, int NewHeight, bool Stretch);

// The four frame bands of a NewWidth x NewHeight face, each in a bitmap of its own; a band whose
// condition fails keeps the size and contents it had.
void BuildBorderStrips(const TbsSkinParts& Parts, const TbsSkinParts& NewParts, QImage& LeftStrip, QImage& TopStrip,
                       QImage& RightStrip, QImage& BottomStrip, const QImage& Picture, const TRect& SkinRect,
                       int NewWidth, int NewHeight, bool LeftStretch, bool TopStretch, bool RightStretch,
                       bool BottomStretch);
// The same bands of a mask that is the whole picture, always tiled.
void BuildMaskBorderStrips(const TbsSkinParts& Parts, const TbsSkinParts& NewParts, const QImage& Mask,
                           QImage& TopStrip, QImage& LeftStrip, QImage& RightStrip, QImage& BottomStrip, int NewWidth,
                           int NewHeight);

// The window region of a NewWidth x NewHeight window shaped by Mask (black is inside); none when the
// points cross or the new client rectangle is null.
std::optional<QRegion> CreateSkinRegion(const TbsSkinParts& Parts, const TbsSkinParts& NewParts, const QImage& Mask,
                                        int NewWidth, int NewHeight);
// The black pixels of the whole Mask; none for an empty mask.
std::optional<QRegion> CreateRegionFromMask(const QImage& Mask);

// Region data block (32-byte header, 16 bytes per rectangle, little-endian): one rectangle per run of
// black pixels, row by row. Returns its size; 0 and Data untouched for an empty Mask.
int BuildMaskRegionData(const QImage& Mask, int OffsetX, int OffsetY, QByteArray& Data);
// The region a data block describes.
QRegion RegionFromData(const QByteArray& Data);

// Sizes a picture the way the class library's bitmaps resize: the overlap keeps its pixels, new
// pixels are white, a size below 1 empties it.
void SetBitmapSize(QImage& Bitmap, int Width, int Height);

}  // namespace tavrino::skin
