/*
 * Draws the misspelling mark as one polyline zigzagging between the bottom of the word's rectangle
 * and two pixels above it, then gives the canvas its pen back.
 */
#include "richtext/document/rvwordpaint.h"

#include <vector>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/document/rvdata.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

void TRVWordMisspellPainter::Draw(TCanvas& canvas, const TRVDrawLineInfo&, TCustomRVData* rvData, const QRect& r,
                                  int) {
  TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  if (!style) return;
  const int right = RectRight(r), bottom = RectBottom(r);
  std::vector<QPoint> points;
  // With left 10 and right 17 the points fall at 10, 12, 14 and 16, and the last then moves to 17.
  for (int x = r.left(); x < right && points.size() < 1024; x += 2)
    points.emplace_back(x, points.size() % 2 ? bottom : bottom - 2);
  // A width of two or less yields at most one point, which makes no line.
  if (points.size() < 2) return;
  points.back().setX(right);
  const TPen saved = canvas.Pen;
  canvas.Pen.Color = style->LiveSpellingColor;
  canvas.Pen.Width = 1;
  canvas.Pen.Style = psSolid;
  style->GraphicInterface().Polyline(canvas, points);
  canvas.Pen = saved;
}

}  // namespace tavrino::rv
