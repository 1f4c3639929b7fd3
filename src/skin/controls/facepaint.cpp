/*
 * Paints simple framed faces, fills in font records and draws images from an optional list.
 * Frame3D draws a one-pixel frame and shrinks the rectangle it was given, so calls can be nested
 * and the remaining inside filled, as DrawFramedFace does.
 */
#include "skin/controls/facepaint.h"

#include <QPainter>

#include "controls/base/imagelist.h"

namespace tavrino::skin {

void Frame3D(QPainter& Canvas, TRect& R, TColor TopColor, TColor BottomColor) {
  const int w = RectWidth(R), h = RectHeight(R);
  if (w > 0 && h > 0) {
    const QColor top = ToQColor(TopColor), bottom = ToQColor(BottomColor);
    Canvas.fillRect(R.Left, R.Top, 1, h, top);
    Canvas.fillRect(R.Left, R.Top, w - 1, 1, top);
    Canvas.fillRect(R.Right - 1, R.Top, 1, h, bottom);
    // Drawn last and over the full width, so the bottom-left corner takes the bottom colour; the
    // top-right corner has it from the right edge.
    Canvas.fillRect(R.Left, R.Bottom - 1, w, 1, bottom);
  }
  // Shrinks even an empty rectangle, so callers must test the result: (0,0,2,2) becomes (1,1,1,1),
  // which has no inside to fill.
  R = {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
}

void DrawFramedFace(QPainter& Canvas, const TRect& R, TColor FrameColor, TColor FillColor) {
  TRect inner = R;
  Frame3D(Canvas, inner, FrameColor, FrameColor);
  if (!IsNullRect(inner)) Canvas.fillRect(inner.ToQRect(), ToQColor(FillColor));
}

TCanvasFont SkinFont(const QString& Name, int Height, TFontStyles Style, TColor Color) {
  TCanvasFont f;
  f.Name = Name;
  f.Height = Height;
  f.Style = Style;
  f.Color = Color;
  return f;
}

int TbsListImages::Width() const { return FList ? FList->Width() : 0; }
int TbsListImages::Height() const { return FList ? FList->Height() : 0; }
int TbsListImages::Count() const { return FList ? FList->Count() : 0; }

void TbsListImages::Draw(QPainter& Canvas, int X, int Y, int Index, bool Enabled) const {
  if (!FList) return;
  TCanvas canvas(&Canvas);
  // The new canvas gets the painter's clip explicitly, and only when one is set.
  if (Canvas.hasClipping()) canvas.State.Clip = Canvas.clipRegion();
  FList->Draw(canvas, X, Y, Index, Enabled);
}

}  // namespace tavrino::skin
