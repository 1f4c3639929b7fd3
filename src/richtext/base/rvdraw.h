#pragma once
#include <memory>

#include "platform/base/colors.h"
#include "richtext/base/rvgdi.h"

namespace tavrino::rv {

class TCanvas;
class TRVGraphicInterface;
class TGraphic;
class TBitmap;
struct TRVScreenAndDevice;

// The canvas font's outline metrics (underscore size at least 1), or null when there are none.
std::unique_ptr<TOutlineTextMetric> GetOutlineTextMetricsAlloc(TCanvas& canvas, TRVGraphicInterface& gi);

int LineWidthForFontSize(int size);

enum TRVSpecialLineKind : int {
  rvslSolid = 0,
  rvslDots = 1,
  rvslDashes = 2,
  rvslLongDashes = 3,
  rvslDashDot = 4,
  rvslDashDotDot = 5,
  rvslSparseDots = 6,
};

// A horizontal band of `thickness` rows centred on y from x1 to x2 (x2 excluded). A period above 0 is in
// 96-dpi pixels and sets the pattern's length; otherwise the pattern follows the thickness.
void DrawSpecialLine(TCanvas& canvas, TColor color, int kind, TRVGraphicInterface& gi, int period, int y, int x2,
                     int x1, int thickness);

// A line between the closest edges of two rectangles.
void DrawConnectingLine(int left1, int top1, int width1, int height1, int left2, int top2, int width2, int height2,
                        TCanvas& canvas, TRVGraphicInterface& gi);

// Draws a graphic at a size scaled from screen to device; without stretching only bitmaps are drawn.
void DrawOrPrintGraphic(TCanvas& canvas, int x, int y, int width, int height, const TRVScreenAndDevice* psad,
                        const TGraphic& graphic, bool stretch, TRVGraphicInterface& gi);

// Bitmaps for printers: pixel for pixel, or smoothed.
void PrintBitmapPalette(TCanvas& canvas, int x, int y, int width, int height, const TBitmap& bitmap);
void PrintBitmapHalftone(TCanvas& canvas, int x, int y, int width, int height, const TBitmap& bitmap);

// Mitchell-filter resampling of source into dest's size (radius 2 for thumbnails).
void ResampleBitmap(const TBitmap& source, TBitmap& dest, double radius);

}  // namespace tavrino::rv
