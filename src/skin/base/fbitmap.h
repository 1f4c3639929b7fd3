#pragma once
#include <QImage>
#include <cstdint>
#include <vector>

namespace tavrino::skin {

// One pixel of a 24-bit row, in memory order.
struct TFBColor {
  uint8_t b, g, r;
};
static_assert(sizeof(TFBColor) == 3);

// A 24-bit copy of a picture with direct access to its rows; row 0 is the top one.
class TbsFBitmap {
 public:
  explicit TbsFBitmap(const QImage& Source);

  std::vector<TFBColor*> Pixels;  // Pixels[y][x]
  int Gap = 0;     // bytes that pad each row to a multiple of 4: Width mod 4
  int RowInc = 0;  // bytes per row: 3 * Width + Gap
  int Size = 0;    // RowInc * Height
  int Width = 0, Height = 0;

  const QImage& Image() const { return FImage; }

 private:
  QImage FImage;  // Format_BGR888, whose row stride is the same RowInc
};

}  // namespace tavrino::skin
