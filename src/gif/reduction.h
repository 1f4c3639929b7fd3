#pragma once
#include <QImage>

#include "gif/dither.h"
#include "gif/gifcolors.h"

namespace tavrino::gif {

enum class TColorReduction {
  rmNone, rmWindows20, rmWindows256, rmWindowsGray, rmMonochrome, rmGrayScale, rmNetscape, rmQuantize,
  rmQuantizeWindows, rmPalette
};

// An 8-bit bitmap of at most 256 colours made from the bitmap (any format) with the reduction's palette
// and the ditherer of DitherMode; rmNone gives a 24-bit copy. ReductionBits is used by rmQuantize,
// CustomPalette by rmPalette. A palette without entries gives an empty bitmap.
QImage ReduceColors(const QImage& Bitmap, TColorReduction ColorReduction, TDitherMode DitherMode, int ReductionBits,
                    const TPalette* CustomPalette);

}  // namespace tavrino::gif
