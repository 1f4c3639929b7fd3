/*
 * Holds the parts of the graphic interface that need no particular back end: plain forwards to the
 * canvas, and helpers built from the interface's own virtual calls. Text sizes, lines, resize
 * guides and the origin shift take the second way, so a back end that replaces the primitives
 * changes them too. The one piece of state is the screen canvas kept for resolution queries.
 */
#include "richtext/base/rvgraphic.h"

namespace tavrino::rv {

TFontHandle TRVGraphicInterface::GetFontHandle(TCanvas& canvas) { return std::make_shared<TCanvasFont>(canvas.Font); }

void TRVGraphicInterface::FillRect(TCanvas& canvas, const QRect& r) { canvas.FillRect(r); }

void TRVGraphicInterface::Rectangle(TCanvas& canvas, int x1, int y1, int x2, int y2) {
  canvas.Rectangle(x1, y1, x2, y2);
}

void TRVGraphicInterface::Polygon(TCanvas& canvas, std::span<const QPoint> points) { canvas.Polygon(points); }

void TRVGraphicInterface::DrawFocusRect(TCanvas& canvas, const QRect& r) { canvas.DrawFocusRect(r); }

void TRVGraphicInterface::MoveTo(TCanvas& canvas, int x, int y) { canvas.MoveTo(x, y); }

void TRVGraphicInterface::LineTo(TCanvas& canvas, int x, int y) { canvas.LineTo(x, y); }

void TRVGraphicInterface::DrawGraphic(TCanvas& canvas, int x, int y, const TGraphic& graphic) {
  canvas.Draw(x, y, graphic);
}

void TRVGraphicInterface::StretchDrawGraphic(TCanvas& canvas, const QRect& r, const TGraphic& graphic) {
  canvas.StretchDraw(r, graphic);
}

void TRVGraphicInterface::PrintBitmap(TCanvas& canvas, const QRect& r, const TBitmap& bmp) {
  StretchDrawGraphic(canvas, r, bmp);
}

void TRVGraphicInterface::CopyRect(TCanvas& destCanvas, const QRect& dest, TCanvas& sourceCanvas,
                                   const QRect& source) {
  destCanvas.CopyRect(dest, sourceCanvas, source);
}

void TRVGraphicInterface::GetScreenResolution(int& ppix, int& ppiy) {
  // Made on first use rather than in a constructor, where the pure virtual CreateScreenCanvas
  // could not yet reach the derived class.
  if (!FScreenForResolution) FScreenForResolution = CreateScreenCanvas();
  ppix = GetDeviceCaps(*FScreenForResolution, LOGPIXELSX);
  ppiy = GetDeviceCaps(*FScreenForResolution, LOGPIXELSY);
}

int TRVGraphicInterface::TextWidth(TCanvas& canvas, QStringView s) {
  QSize size;
  GetTextExtentPoint32_(canvas, s, size);
  return size.width();
}

int TRVGraphicInterface::TextHeight(TCanvas& canvas, QStringView s) {
  QSize size;
  GetTextExtentPoint32_(canvas, s, size);
  return size.height();
}

void TRVGraphicInterface::Ellipse(TCanvas& canvas, int x1, int y1, int x2, int y2) { canvas.Ellipse(x1, y1, x2, y2); }

void TRVGraphicInterface::Line(TCanvas& canvas, int x1, int y1, int x2, int y2) {
  MoveTo(canvas, x1, y1);
  LineTo(canvas, x2, y2);
}

void TRVGraphicInterface::LineDragDropCaret(TCanvas& canvas, int x, int y1, int y2) {
  // Parity is taken from y itself, not from the distance to y1, so the dashes keep to the same
  // rows wherever the caret starts: 3 to 8 gives rows 4, 6 and 8.
  for (int y = y1; y <= y2; ++y)
    if (y % 2 == 0) Line(canvas, x, y, x + 2, y);
}

void TRVGraphicInterface::DrawTableResizeVLine(TCanvas& canvas, int x, int y1, int y2) {
  // From 0 to 16 the dashes fall on rows 0, 2, 4, 8, 10 and 12. A group is drawn whole, so the
  // last one may reach past y2.
  for (int y = y1; y < y2; y += 8)
    for (int i = 0; i < 3; ++i) Line(canvas, x, y + 2 * i, x, y + 2 * i + 1);
}

void TRVGraphicInterface::DrawTableResizeHLine(TCanvas& canvas, int x1, int x2, int y) {
  for (int x = x1; x < x2; x += 8)
    for (int i = 0; i < 3; ++i) Line(canvas, x + 2 * i, y, x + 2 * i + 1, y);
}

void TRVGraphicInterface::MoveWindowOrgAdvanced(TCanvas& canvas, int dx, int dy) {
  if (IsAdvancedGraphicsMode(canvas)) {
    TXForm xform;
    xform.eDx = static_cast<float>(dx);
    xform.eDy = static_cast<float>(dy);
    ModifyWorldTransform(canvas, xform);
  } else {
    QPoint org;
    GetWindowOrgEx(canvas, org);
    // The origin moves against the drawing: with origin 0 and dx 10 it becomes -10, so a shape at
    // x 0 lands 10 units further along.
    SetWindowOrgEx(canvas, org.x() - dx, org.y() - dy, nullptr);
  }
}

}  // namespace tavrino::rv
