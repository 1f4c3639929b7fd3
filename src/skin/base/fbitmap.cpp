/*
 * Converts a picture into a 24-bit image of its own and keeps a pointer to each row for direct
 * pixel access.
 */
#include "skin/base/fbitmap.h"

namespace tavrino::skin {

TbsFBitmap::TbsFBitmap(const QImage& Source)
    : Width(Source.width()), Height(Source.height()), FImage(Source.convertToFormat(QImage::Format_BGR888)) {
  Gap = Width % 4;
  RowInc = 3 * Width + Gap;
  Size = RowInc * Height;
  Pixels.resize(Height);
  for (int y = 0; y < Height; ++y) Pixels[y] = reinterpret_cast<TFBColor*>(FImage.scanLine(y));
}

}  // namespace tavrino::skin
