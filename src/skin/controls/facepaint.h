#pragma once
#include <QString>

#include "platform/graphics/canvas.h"
#include "skin/base/glyphpaint.h"

class QPainter;

namespace tavrino::rz {
class TCustomImageList;
}

namespace tavrino::skin {

// The class library's Frame3D of width 1: TopColor on the left and top edges, BottomColor on the right
// and bottom ones (which take the corners they share); R then shrinks by one on every side.
void Frame3D(QPainter& Canvas, TRect& R, TColor TopColor, TColor BottomColor);
// A one-pixel frame on R's outermost ring and the rest of R filled.
void DrawFramedFace(QPainter& Canvas, const TRect& R, TColor FrameColor, TColor FillColor);

// The skinless hot and pressed faces of buttons, arrows and menu cells: a navy frame around a light
// (hot) or darker (pressed) fill.
inline constexpr TColor HotFrameColor = clNavy;
inline constexpr TColor HotFillColor = 0xD2BDB6;
inline constexpr TColor DownFillColor = 0xB59385;

// A skin record's font: name, cell height and style.
TCanvasFont SkinFont(const QString& Name, int Height, TFontStyles Style, TColor Color);

// An image list as the glyph painters take it.
class TbsListImages : public TbsImageList {
 public:
  explicit TbsListImages(const rz::TCustomImageList* List) : FList(List) {}
  int Width() const override;
  int Height() const override;
  int Count() const override;
  void Draw(QPainter& Canvas, int X, int Y, int Index, bool Enabled) const override;

 private:
  const rz::TCustomImageList* FList;
};

}  // namespace tavrino::skin
