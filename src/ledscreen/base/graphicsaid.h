#pragma once
#include <functional>
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <memory>

#include "platform/base/colors.h"

namespace tavrino::gif {
class TGIFImage;
class TGIFSubImage;
}  // namespace tavrino::gif

namespace tavrino {

// Picture helpers shared by everything that turns pictures into LED dots. Bitmaps are
// QImage::Format_RGB32 (other formats are converted first); colours are 0x00BBGGRR.

// Two upper-case hex digits per byte, separated by single blanks: "0A FF 00".
QString StreamToHexText(const QByteArray& AStream);

// Over the pixels of ARect (its right() and bottom() are the far edges): horizontally
// dest(x, y) := source(right - x, y), otherwise dest(x, y) := source(x, bottom - y).
void MirrorCanvas(QImage& ADest, const QImage& ASource, const QRect& ARect, bool AHorizontal);

// Crops to the pixels differing from ABackColor: AMode 0 both directions, 1 columns only, 2 rows only.
// ATopLeft gets the kept corner in the old bitmap; (0, 0) and no change when nothing differs.
void CropBitmapByColor(QImage& ABitmap, TColor ABackColor, int AMode, QPoint& ATopLeft);

// Copies ABitmap so that its pixel (SX, SY) lands on (DX, DY), leaving out pixels of ATransparentColor;
// clipped to AClip (empty: the whole destination) and to both bitmaps.
void DrawBitmapTransparentAt(QImage& ADest, int DX, int DY, int SX, int SY, const QImage& ABitmap,
                             TColor ATransparentColor, const QRect& AClip = {});

// Reduces ASourceRect into ADestRect along one axis, the other mapping one to one; every destination
// pixel takes the first lit (non-black) source pixel it covers and stays as it was when there is none.
// AMode 0 columns from the left, 1 rows from the top, 2 columns from the right, 3 rows from the bottom.
// A destination wider than the source takes the nearest source pixel instead.
void ShrinkKeepLit(QImage& ADest, const QImage& ASource, const QRect& ADestRect, int AMode,
                   const QRect& ASourceRect);

// Clockwise by a multiple of 90 degrees; other angles leave a black bitmap of the old size.
void RotateBitmap(QImage& ABitmap, int ADegrees);
// Clockwise by any whole angle; the result is the rotated bounding box on ABackColor. AOffset gets the
// shift that keeps the picture's centre in place.
void RotateBitmapEx(QImage& ABitmap, int ADegrees, TColor ABackColor, QPoint& AOffset);

// round(0.3 R + 0.59 G + 0.11 B), halves to even.
int GreyLevel(TColor AColor);

// Dark-on-light artwork (a light corner) becomes light-on-dark; anything else is left alone.
void InvertLightBackground(QImage& ABitmap);

// Every pixel to pure channels. Colour type 3 tests each channel against its own threshold; the others
// light a channel when the grey level or the channel exceeds the threshold.
void ThresholdBitmap(QImage& ABitmap, int QR, int QG, int QB, int AColorType);

// ThresholdBitmap's rule for one pixel. The grey level rises with the weighted sum, so "grey above Q"
// is "sum at least the first sum whose grey is above Q", found once: pixels go without a division.
class TThreshold {
 public:
  TThreshold(int QR, int QG, int QB, int AColorType);
  QRgb operator()(QRgb px) const {
    const int r = qRed(px), g = qGreen(px), b = qBlue(px);
    const int sum = 30 * r + 59 * g + 11 * b;
    const QRgb lr = (sum >= FSumR) | (r > FQR), lg = (sum >= FSumG) | (g > FQG), lb = (sum >= FSumB) | (b > FQB);
    return 0xFF000000u | (lr * 0xFF0000u) | (lg * 0x00FF00u) | (lb * 0x0000FFu);
  }

 private:
  int FQR, FQG, FQB, FSumR, FSumG, FSumB;
};

// Fits the source into the destination, aspect kept and centred; shrinking keeps one-pixel lit lines.
// The destination is not cleared first.
void DrawBitmapFit(QImage& ADest, const QImage& ASource);
// DrawBitmapFit of ASource as ThresholdBitmap would leave it by AThreshold, without a thresholded copy.
void DrawThresholdFit(QImage& ADest, const QImage& ASource, const TThreshold& AThreshold);
// What ASource, thresholded by AThreshold and then fitted onto a black picture of ADestSize by
// DrawBitmapFit, shows at the points AFirst + APitch x (column, row) for every dot of ADots' size; points
// off that picture are black. A source that is enlarged or kept is read at those points only.
QImage FitThresholdDots(const QImage& ASource, QSize ADestSize, QPoint AFirst, int APitch, QSize ADots,
                        const TThreshold& AThreshold);

// GIF animations built frame by frame: every frame carries a control block with its delay in hundredths
// of a second, and the first one the loop block (loop for ever).

// The colour index of the frame's bottom-left pixel (column 0, last row).
int BottomLeftColorIndex(gif::TGIFSubImage& AFrame);
// Appends the bitmap as a frame and returns its index; ATransparent makes the colour of the frame's
// bottom-left pixel transparent.
int AddGifFrame(gif::TGIFImage& AGif, const QImage& ABitmap, bool ATransparent, int ADelay);
// Every frame through InvertLightBackground; the GIF is rebuilt of the results (opaque, delay 30).
void InvertGifLightBackground(gif::TGIFImage& AGif);
// A new GIF of every frame through ThresholdBitmap with colour type 1 (opaque, delay 30).
std::unique_ptr<gif::TGIFImage> ThresholdGif(gif::TGIFImage& AGif, int QR, int QG, int QB);
// A new GIF of AWidth x AHeight: every frame fitted onto black (aspect kept, centred), reduced by
// ThresholdBitmap with the colour type, opaque, delay 30 whatever the source's delays were.
// AProgress, when given, hears after each frame how many are done of how many.
std::unique_ptr<gif::TGIFImage> FitGifToArea(gif::TGIFImage& ASource, int QR, int QG, int QB, int AHeight, int AWidth,
                                             int AColorType,
                                             const std::function<void(int Done, int Total)>& AProgress = {});

// Internal helpers shared with the bit-plane code.
void EnsureRGB32(QImage& ABitmap);
QImage AsRGB32(const QImage& ABitmap);

}  // namespace tavrino
