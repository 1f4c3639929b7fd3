/*
 * Paints the contents of skinned controls: glyph and caption, small marks, and the parent's
 * picture behind a control. The two glyph-and-caption painters take the glyph from an image list
 * or from a strip of cells, but follow the same path. The caption is measured in the room the
 * glyph leaves, the layout turns the sizes into positions, then the caption is drawn, the glyph
 * after it, and last the optional colour bar. Nothing is kept between calls.
 */
#include "skin/base/glyphpaint.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace tavrino::skin {
namespace {

// The canvas font's height in pixels at 96 dpi; captions move up a pixel when it is odd.
bool OddFontHeight(const QPainter& Canvas) {
  // A font sized in points reports no positive pixel size, so the height is worked out: 10 points
  // give 13.33, rounded to 13 and odd; 9 points give 12 and even.
  const QFont& f = Canvas.font();
  const int px = f.pixelSize() > 0 ? f.pixelSize() : qRound(f.pointSizeF() * 96.0 / 72.0);
  return px % 2 != 0;
}

// X1 is exclusive; a span with X1 <= X0 draws nothing.
void HLine(QPainter& Canvas, int X0, int X1, int Y, const QColor& Color) {
  if (X1 > X0) Canvas.fillRect(X0, Y, X1 - X0, 1, Color);
}

// Measures a caption as word-broken text inside a W x H box. As the system's text drawing does, "&" marks
// the accelerator, which is underlined, and "&&" stands for "&".
QSize MeasureCaption(const QPainter& Canvas, const QString& Caption, int W, int H) {
  // The wrapping, tab and mnemonic flags must match those in DrawCaption, or the text would break
  // differently from what was measured. A glyph larger than the button leaves a negative size,
  // which is raised to 0.
  const QRect r = QFontMetrics(Canvas.font())
                      .boundingRect(QRect(0, 0, std::max(W, 0), std::max(H, 0)),
                                    Qt::TextWordWrap | Qt::TextExpandTabs | Qt::TextShowMnemonic, Caption);
  return r.size();
}

// The caption drawn where the layout put it; returns its rectangle for the colour bar.
TRect DrawCaption(QPainter& Canvas, int TX, int TY, int TW, int TH, const QString& Caption) {
  TRect r{TX, TY, TX + TW, TY + TH};
  if (OddFontHeight(Canvas)) --r.Top;
  // Two extra pixels on the right move the centred text one pixel to the right; the colour bar
  // under a caption gets this width too.
  r.Right += 2;
  Canvas.drawText(r.ToQRect(), Qt::AlignCenter | Qt::TextWordWrap | Qt::TextExpandTabs | Qt::TextShowMnemonic,
                  Caption);
  return r;
}

// Top-left corners of caption and glyph, and the measured caption size, which stays 0 x 0 without
// a caption.
struct TGlyphTextPlace {
  int TX = 0, TY = 0, GX = 0, GY = 0, TW = 0, TH = 0;
};

TGlyphTextPlace PlaceGlyphAndText(const QPainter& Canvas, const TRect& R, int Margin, int Spacing,
                                  TbsButtonLayout Layout, const QString& Caption, int GW, int GH, bool Down) {
  TGlyphTextPlace p;
  if (!Caption.isEmpty()) {
    // The glyph takes room only along the axis it shares with the caption: 16 pixels at the left
    // of a 100-pixel button leave 84 for wrapping. Margin and Spacing are not taken off.
    int w = RectWidth(R), h = RectHeight(R);
    if (Layout == blGlyphTop || Layout == blGlyphBottom)
      h -= GH;
    else
      w -= GW;
    const QSize size = MeasureCaption(Canvas, Caption, w, h);
    p.TW = size.width();
    p.TH = size.height();
  }
  LayoutGlyphAndText(Layout, R, GW, GH, p.TW, p.TH, Spacing, Margin, p.TX, p.TY, p.GX, p.GY);
  // Glyph and caption move together when pressed, so their distance stays the same.
  if (Down) {
    ++p.GX;
    ++p.GY;
    ++p.TX;
    ++p.TY;
  }
  return p;
}

}  // namespace

// Both positions start out centred and the layout then replaces only the coordinate along its own
// axis. With Margin 5, Spacing 4 and a 16-pixel glyph at the left, the glyph goes to R.Left + 5
// and the caption to R.Left + 25.
void LayoutGlyphAndText(TbsButtonLayout Layout, const TRect& R, int GW, int GH, int TW, int TH, int Spacing,
                        int Margin, int& TX, int& TY, int& GX, int& GY) {
  if (GW == 0) Spacing = 0;
  const int cx = R.Left + RectWidth(R) / 2, cy = R.Top + RectHeight(R) / 2;
  GX = cx - GW / 2;
  GY = cy - GH / 2;
  TX = cx - TW / 2;
  TY = cy - TH / 2;
  if (Margin != -1) {
    switch (Layout) {
      case blGlyphLeft:
        GX = R.Left + Margin;
        TX = GX + GW + Spacing;
        break;
      case blGlyphRight:
        GX = R.Right - GW - Margin;
        TX = GX - Spacing - TW;
        break;
      case blGlyphTop:
        GY = R.Top + Margin;
        TY = GY + GH + Spacing;
        break;
      case blGlyphBottom:
        GY = R.Bottom - GH - Margin;
        TY = GY - Spacing - TH;
        break;
    }
    return;
  }
  // Half the extent of the whole block. For cx 50, glyph 16, caption 40 and Spacing 4, h is 30:
  // the glyph covers 20 to 36 and the caption 40 to 80.
  const int h = (GW + TW + Spacing) / 2, v = (GH + TH + Spacing) / 2;
  switch (Layout) {
    case blGlyphLeft:
      GX = cx - h;
      TX = cx + h - TW;
      break;
    case blGlyphRight:
      TX = cx - h;
      GX = cx + h - GW;
      break;
    case blGlyphTop:
      GY = cy - v;
      TY = cy + v - TH;
      break;
    case blGlyphBottom:
      TY = cy - v;
      GY = cy + v - GH;
      break;
  }
}

void PaintListImageAndText(QPainter& Canvas, const TRect& R, int Margin, int Spacing, TbsButtonLayout Layout,
                           const QString& Caption, int ImageIndex, const TbsImageList* ImageList, bool Down,
                           bool Enabled, bool DrawColorBar, TColor BarColor) {
  // A missing list or an index outside it counts as no glyph: its size becomes 0, so the caption
  // gets the whole rectangle and the bar goes under the caption.
  const bool image = ImageList && ImageIndex >= 0 && ImageIndex < ImageList->Count();
  const int GW = image ? ImageList->Width() : 0, GH = image ? ImageList->Height() : 0;
  Canvas.setBrush(Qt::NoBrush);
  const TGlyphTextPlace p = PlaceGlyphAndText(Canvas, R, Margin, Spacing, Layout, Caption, GW, GH, Down);
  TRect caption;
  if (!Caption.isEmpty()) caption = DrawCaption(Canvas, p.TX, p.TY, p.TW, p.TH, Caption);
  if (GW != 0) ImageList->Draw(Canvas, p.GX, p.GY, ImageIndex, Enabled);
  if (!DrawColorBar) return;
  const QColor bar = ToQColor(BarColor);
  if (GW != 0) {
    // Three rows: the glyph's last two and the one just below it.
    for (int y = p.GY + GH - 2; y <= p.GY + GH; ++y) HLine(Canvas, p.GX, p.GX + GW, y, bar);
  } else if (!Caption.isEmpty()) {
    for (int y = caption.Bottom - 1; y <= caption.Bottom + 1; ++y) HLine(Canvas, caption.Left, caption.Right, y, bar);
  } else {
    Canvas.fillRect(TRect{R.Left + 4, R.Top + 4, R.Right - 2, R.Bottom - 4}.ToQRect(), bar);
  }
}

void PaintGlyphAndText(QPainter& Canvas, const TRect& R, int Margin, int Spacing, TbsButtonLayout Layout,
                       const QString& Caption, const QImage& Glyph, TbsNumGlyphs NumGlyphs, int GlyphNum, bool Down,
                       bool DrawColorBar, TColor BarColor) {
  // Keeps the division below from dividing by zero.
  NumGlyphs = std::max(NumGlyphs, 1);
  const int GW = Glyph.isNull() ? 0 : Glyph.width() / NumGlyphs, GH = Glyph.isNull() ? 0 : Glyph.height();
  if (!Caption.isEmpty()) Canvas.setBrush(Qt::NoBrush);
  const TGlyphTextPlace p = PlaceGlyphAndText(Canvas, R, Margin, Spacing, Layout, Caption, GW, GH, Down);
  TRect caption;
  if (!Caption.isEmpty()) caption = DrawCaption(Canvas, p.TX, p.TY, p.TW, p.TH, Caption);
  if (GW != 0) DrawGlyphFromStrip(Canvas, p.GX, p.GY, Glyph, NumGlyphs, GlyphNum);
  if (!DrawColorBar) return;
  const QColor bar = ToQColor(BarColor);
  if (GW != 0) {
    for (int y = p.GY + GH - 2; y <= p.GY + GH; ++y) HLine(Canvas, p.GX, p.GX + Glyph.width(), y, bar);
  } else if (!Caption.isEmpty()) {
    for (int y = caption.Bottom - 1; y <= caption.Bottom + 1; ++y) HLine(Canvas, caption.Left, caption.Right, y, bar);
  } else {
    // Pressed, the fill moves down one pixel and keeps its height.
    const TRect fill = Down ? TRect{R.Left + 4, R.Top + 5, R.Right - 2, R.Bottom - 3}
                            : TRect{R.Left + 4, R.Top + 4, R.Right - 2, R.Bottom - 4};
    Canvas.fillRect(fill.ToQRect(), bar);
  }
}

void DrawGlyphFromStrip(QPainter& Canvas, int X, int Y, const QImage& Glyph, int NumGlyphs, int GlyphNum) {
  if (Glyph.isNull() || NumGlyphs < 1) return;
  const int cw = Glyph.width() / NumGlyphs;
  if (cw < 1) return;
  // Cells count from 1, so cell 3 of a 64-pixel strip with four cells starts at x = 32. The copy
  // leaves the strip unchanged, and the 32-bit format lets whole pixels be compared.
  QImage cell = Glyph.copy(cw * (GlyphNum - 1), 0, cw, Glyph.height()).convertToFormat(QImage::Format_ARGB32);
  const QRgb key = cell.pixel(0, cell.height() - 1);
  for (int y = 0; y < cell.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(cell.scanLine(y));
    for (int x = 0; x < cw; ++x)
      if (row[x] == key) row[x] = 0;
  }
  Canvas.drawImage(X, Y, cell);
}

void PaintParentImage(QWidget* Control, QPainter& Canvas) {
  QWidget* P = Control && !Control->isWindow() ? Control->parentWidget() : nullptr;
  if (!P) return;
  Canvas.save();
  // Moves the parent's origin so that Control's top-left corner falls on the canvas origin.
  Canvas.translate(-Control->x(), -Control->y());
  Canvas.setClipRect(0, 0, P->width(), P->height(), Qt::IntersectClip);
  // A window contributes its background only, any other parent paints itself as well.
  if (P->isWindow())
    Canvas.fillRect(P->rect(), P->palette().brush(P->backgroundRole()));
  else
    P->render(&Canvas, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  // Qt keeps child widgets in stacking order, bottom first, so the loop ends at Control: later
  // siblings lie above it.
  for (QObject* child : P->children()) {
    if (child == Control) break;
    auto* w = qobject_cast<QWidget*>(child);
    if (!w || w->isWindow() || !w->isVisible() || !w->geometry().intersects(Control->geometry())) continue;
    w->render(&Canvas, w->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
  Canvas.restore();
}

void DrawSmallArrow(QPainter& Canvas, const TRect& R, TColor Color, int Kind) {
  const QColor c = ToQColor(Color);
  const int cx = R.Left + RectWidth(R) / 2, cy = R.Top + RectHeight(R) / 2;
  // Four bars of 1, 3, 5 and 7 pixels, from the tip to the base; an unknown Kind draws nothing.
  for (int i = 0; i <= 3; ++i) {
    switch (Kind) {
      case 1:
        Canvas.fillRect(cx - 2 + i, cy - i, 1, 2 * i + 1, c);
        break;
      case 2:
        Canvas.fillRect(cx + 2 - i, cy - i, 1, 2 * i + 1, c);
        break;
      case 3:
        Canvas.fillRect(cx - i, cy - 2 + i, 2 * i + 1, 1, c);
        break;
      case 4:
        Canvas.fillRect(cx - i, cy + 2 - i, 2 * i + 1, 1, c);
        break;
      default:
        return;
    }
  }
}

// The tick covers X to X + 6 and Y + 3 to Y + 7; the lowest stroke turns at (X + 2, Y + 7).
void DrawCheckGlyph(QPainter& Canvas, int X, int Y, TColor Color) {
  const QColor c = ToQColor(Color);
  // Each stroke: down-right two pixels, then up-right five; the polyline's last point is not drawn.
  for (int i = 0; i <= 2; ++i) {
    for (int t = 0; t < 2; ++t) Canvas.fillRect(X + t, Y - i + 5 + t, 1, 1, c);
    for (int t = 0; t < 5; ++t) Canvas.fillRect(X + 2 + t, Y - i + 7 - t, 1, 1, c);
  }
}

void DrawVCenteredText(QPainter& Canvas, const QString& Text, const TRect& R) {
  if (Text.isEmpty()) return;
  TRect r = R;
  if (OddFontHeight(Canvas)) --r.Top;
  Canvas.drawText(r.ToQRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Text);
}

}  // namespace tavrino::skin
