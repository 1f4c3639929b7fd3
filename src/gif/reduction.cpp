/*
 * Turns a picture into an 8-bit one with a palette. The reduction selects a palette together with
 * a lookup that maps colours to its entries, and a dither engine then uses that lookup to write
 * each 24-bit line as palette indexes. The quantising reductions first read the whole picture
 * through the same reader to build their palette.
 */
#include "gif/reduction.h"

#include <memory>

#include "gif/dib.h"
#include "gif/quantizer.h"

namespace tavrino::gif {

QImage ReduceColors(const QImage& Bitmap, TColorReduction ColorReduction, TDitherMode DitherMode, int ReductionBits,
                    const TPalette* CustomPalette) {
  // The format change for rmNone is made on this copy, so the caller's bitmap keeps its own
  // format.
  QImage source = Bitmap;
  if (ColorReduction == TColorReduction::rmNone) {
    SetBitmapPixelFormat(source, pf24bit);
    return source;
  }
  TDIBReader reader(source, pf24bit);
  const int width = reader.Width(), height = reader.Height();

  // Declared before the lookup, which gets only a raw pointer, so that the palette is destroyed
  // after it.
  HPALETTE palette;
  std::unique_ptr<TColorLookup> lookup;
  switch (ColorReduction) {
    case TColorReduction::rmWindows20:
      palette = DefaultPalette();
      lookup = std::make_unique<TSlowColorLookup>(palette.get());
      break;
    case TColorReduction::rmWindows256:
      palette = CreateScreenHalftonePalette();
      lookup = std::make_unique<TSlowColorLookup>(palette.get());
      break;
    case TColorReduction::rmWindowsGray:
      palette = CreateWindowsGrayPalette();
      lookup = std::make_unique<TSlowColorLookup>(palette.get());
      break;
    case TColorReduction::rmMonochrome:
      palette = CreateMonochromePalette();
      lookup = std::make_unique<TMonochromeLookup>(palette.get());
      break;
    case TColorReduction::rmGrayScale:
      palette = CreateGrayScalePalette();
      lookup = std::make_unique<TGrayScaleLookup>(palette.get());
      break;
    case TColorReduction::rmNetscape:
      palette = CreateWebPalette();
      lookup = std::make_unique<TNetscapeColorLookup>(palette.get());
      break;
    case TColorReduction::rmQuantize:
      // The clamp keeps the palette between 2 and 256 colours: 4 bits give 16, 0 bits give 2 and
      // 12 bits give 256.
      palette = CreateQuantizedPalette(reader, 1 << std::clamp(ReductionBits, 1, 8), 8, false);
      lookup = std::make_unique<TFastColorLookup>(palette.get());
      break;
    case TColorReduction::rmQuantizeWindows:
      palette = CreateQuantizedPalette(reader, 256, 8, true);
      lookup = std::make_unique<TSlowColorLookup>(palette.get());
      break;
    case TColorReduction::rmPalette:
      if (CustomPalette) palette = std::make_shared<TPalette>(*CustomPalette);
      lookup = std::make_unique<TSlowColorLookup>(palette.get());
      break;
    case TColorReduction::rmNone: break;
  }

  QImage result;
  if (!lookup || lookup->Colors() == 0) return result;
  std::unique_ptr<TDitherEngine> ditherer = CreateDitherEngine(DitherMode, width, lookup.get());
  {
    // The inner block ends the writer before result is returned.
    TDIBWriter writer(result, pf8bit, width, height, palette);
    for (int y = 0; y < height; ++y) {
      ditherer->DitherLine(reader.ScanLineAt(y), writer.ScanLineAt(y));
      ditherer->NextLine();
    }
  }
  return result;
}

}  // namespace tavrino::gif
