// Tab shapes and painting: polygons and their regions, tab faces, images and captions, the stacked
// cards with the frame that opens under the current tab, and the shadow over the parent's picture.
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>

#include "controls/base/colormath.h"
#include "controls/base/gradient.h"
#include "controls/composite/activetabclosebutton.h"
#include "controls/composite/tabcontrol.h"
#include "controls/composite/tabcontrol_p.h"

namespace tavrino::rz {

// Cuts a line at its first & only. "Save &As" gives Before "Save ", Key "A" and After "s"; "A &&
// B" gives Key "&" without underline, so the pair draws as one plain &. With no &, or the first
// one at the very end, the whole line stays in Before.
TAcceleratedLine SplitAccelerator(const QString& line) {
  TAcceleratedLine parts;
  const qsizetype amp = line.indexOf(QLatin1Char('&'));
  if (amp < 0 || amp == line.size() - 1) {
    parts.Before = line;
    return parts;
  }
  parts.Before = line.left(amp);
  parts.Key = line.mid(amp + 1, 1);
  parts.After = line.mid(amp + 2);
  parts.Underlined = parts.Key != QLatin1String("&");
  return parts;
}

// The first line with an underlined key decides for the whole caption; without one the result is a
// null QChar.
QChar CaptionAccelerator(const QString& caption) {
  for (const QString& line : TRzCustomTabControl::SplitCaption(caption)) {
    const TAcceleratedLine parts = SplitAccelerator(line);
    if (parts.Underlined) return parts.Key[0];
  }
  return {};
}

// Lists the outline in logical coordinates from the left end of the base, over the top, to the
// right end of the base. The first and last point matter to AddCardOutline, which opens the card's
// frame between them. A change in the number of points needs the same change in kPoints in
// PaintTab.
std::vector<QPoint> TRzCustomTabControl::TabPolygon(int index) const {
  const TRect r = TabLayoutRect(index);
  const int L = r.Left, T = r.Top, R = r.Right, B = r.Bottom, H = B - T, cut = d->CutCornerSize;
  const bool soft = d->SoftCorners;
  switch (d->TabStyle) {
    case tsSingleSlant:
      // The slope is as wide as the tab is high, so it runs at 45 degrees. A tab 100 wide and 20
      // high at 0, 0 gives (0,20), (0,2), (2,0), (80,0), (100,20); soft corners replace (80,0)
      // with (76,0) and (82,2).
      if (soft) return {{L, B}, {L, T + 2}, {L + 2, T}, {R - H - 4, T}, {R - H + 2, T + 2}, {R, B}};
      return {{L, B}, {L, T + 2}, {L + 2, T}, {R - H, T}, {R, B}};
    case tsDoubleSlant:
      if (soft) return {{L, B}, {L + H - 2, T + 2}, {L + H + 4, T}, {R - H - 4, T}, {R - H + 2, T + 2}, {R, B}};
      return {{L, B}, {L + H, T}, {R - H, T}, {R, B}};
    case tsCutCorner: return {{L, B}, {L, T}, {R - cut, T}, {R, T + cut}, {R, B}};
    case tsRoundCorners: return {{L, B}, {L, T + 2}, {L + 2, T}, {R - 2, T}, {R, T + 2}, {R, B}};
    case tsBackSlant:
      if (soft) return {{L, B}, {L + H - 2, T + 2}, {L + H + 4, T}, {R - 2, T}, {R, T + 2}, {R, B}};
      return {{L, B}, {L + H, T}, {R - 2, T}, {R, T + 2}, {R, B}};
    case tsSquareCorners: return {{L, B}, {L, T}, {R, T}, {R, B}};
  }
  return {};
}

std::vector<QPoint> TRzCustomTabControl::TabClientPolygon(int index) const {
  std::vector<QPoint> points = TabPolygon(index);
  for (QPoint& p : points) p = MapLogicalPoint(p);
  return points;
}

QRegion TRzCustomTabControl::TabRegion(int index, const TRect& clientRect) {
  // The rectangle is the only key, so an entry fits just as long as the style, corner settings and
  // orientation it was built with. The region is returned by value, as the pointer doesn't outlast
  // changes to the cache.
  if (const QRegion* cached = d->FTabRegionCache.Find(clientRect)) return *cached;
  const std::vector<QPoint> points = TabClientPolygon(index);
  if (points.size() < 3) return {};
  const QRegion region(QPolygon(QList<QPoint>(points.begin(), points.end())), Qt::OddEvenFill);
  d->FTabRegionCache.Add(clientRect, region);
  return region;
}

// Paints into an image the size of the control and then copies it to the widget, so no half-drawn
// state shows. The image keeps its pixels between paints, and the clip limits the drawing to the
// region asked for.
void TRzCustomTabControl::paintEvent(QPaintEvent* event) {
  if (d->FBuffer.size() != size()) d->FBuffer = QImage(size(), QImage::Format_RGB32);
  {
    TCanvas canvas(&d->FBuffer);
    canvas.State.Clip = event->region();
    canvas.Brush.Color = clBlack;
    // Points at a local canvas, so it has to be cleared on a throw as well.
    d->FPaintCanvas = &canvas;
    try {
      Paint(canvas);
    } catch (...) {
      d->FPaintCanvas = nullptr;
      throw;
    }
    d->FPaintCanvas = nullptr;
  }
  QPainter painter(this);
  painter.drawImage(0, 0, d->FBuffer);
}

// Works from back to front: background, far rows with their cards, row 0, the current tab, and
// last card 0, whose frame leaves a gap under the current tab. UpdateLayout has to run before
// anything is placed or drawn.
void TRzCustomTabControl::Paint(TCanvas& canvas) {
  d->FDoneTabIndexDefault = true;
  UpdateLayout();
  // A tab enabled or hidden since the last layout shows it now, and its key follows.
  UpdateAccelerators();
  const TRect background{0, 0, width(), height()};
  bool handled = false;
  // lifetime: freeing the control from inside its own paint is the caller's error by Qt's convention
  DoPaintBackground(canvas, background, handled);
  if (!handled) {
    if (d->Transparent)
      DrawParentImage(this, canvas);
    else
      canvas.FillRect(background.ToQRect(), d->BackgroundColor);
  }
  PositionCloseButton();
  PositionMenuButton();
  PositionScroller();
  for (QWidget* button : {MenuButton(), CloseButton(), Scroller()})
    if (button) button->update();

  const int count = d->TabCount();
  if (count > 0) {
    int s = -1;
    for (int i = 0; i < count && s < 0; ++i)
      if (d->Tab(i)->Visible && d->Tab(i)->Row == 0) s = i;
    // With row 0 starting at tab 2 of 6, the walk below is 1, 0, 5, 4, 3, 2. If row 0 starts at
    // tab 0, or has no visible tab, s becomes count and the walk runs from the last tab down.
    if (s <= 0) s = count;
    // Backwards from the tab before row 0's first, so that the far rows come first and each row's card
    // goes over the rows behind it.
    int a = d->FRowExtent - 1;
    for (int n = 0, i = s - 1; n < count; ++n, --i) {
      if (i < 0) i = count - 1;
      const TRzTabData* tab = d->Tab(i);
      if (!tab->Visible || !TabInView(tab) || i < d->FFirstInView || i == d->TabIndex) continue;
      // A tab in a nearer row means row a is done, so its card goes down before this tab. With
      // three rows a starts at 2: the first tab painted in row 1 brings card 2, the first in row 0
      // card 1.
      if (tab->Row < a && a > 0) {
        PaintCard(canvas, a);
        a = tab->Row;
      }
      PaintTab(canvas, i);
    }
    // If row 0 has no tab to paint but the current one, the loop never reaches that row and card 1
    // is still due.
    if (a == 1) PaintCard(canvas, 1);
    if (d->TabIndex >= 0 && d->TabIndex >= d->FFirstInView && TabIndexInView(d->TabIndex)) PaintTab(canvas, d->TabIndex);
  }
  PaintCard(canvas, 0);
  // Only the repaint asked for by hot-tracking leaves the shadow out.
  d->FHotTracking = false;
}

namespace {

// A QRect made from two points includes both corners, so {0, 0, 10, 5} covers 11 by 6 pixels.
// Outlines are drawn on the Right and Bottom pixels, and the clip test must count them.
QRect Inclusive(const TRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)); }

}  // namespace

// Draws face and content clipped to the tab's shape, then the outline with that clip lifted, since
// the line runs along the region's edge and could lose pixels to it.
void TRzCustomTabControl::PaintTab(TCanvas& canvas, int index) {
  const TRect rect = TabClientRect(index);
  const QRect area = Inclusive(rect);
  if (canvas.State.Clip && !canvas.State.Clip->intersects(area)) return;
  const QRegion region = TabRegion(index, rect);
  if (!region.isEmpty()) {
    // RestoreDC(-1) undoes this save, on a throw too, so the tab's clip doesn't carry over to the
    // next tab.
    if (canvas.SaveDC() == 0) throw ERzTabControlError(TControlMessage::TabSaveDC);
    canvas.State.Clip = canvas.State.Clip ? canvas.State.Clip->intersected(region) : region;
    try {
      PaintTabBackground(canvas, index, rect);
      PaintTabContent(canvas, index, rect);
    } catch (...) {
      canvas.RestoreDC(-1);
      throw;
    }
    canvas.RestoreDC(-1);
  }
  const std::vector<QPoint> points = TabClientPolygon(index);
  // Points per style in the order of the style enum, hard corners in the first row and soft ones
  // in the second. The check also keeps points[0] below from reading an empty list.
  static constexpr int kPoints[2][6] = {{5, 4, 5, 6, 5, 4}, {6, 6, 5, 6, 6, 4}};
  if (int(points.size()) != kPoints[d->SoftCorners][d->TabStyle])
    throw ERzTabControlError(TControlMessage::TabShapePoints);
  // ocResetColor carries two unused zeros, because RunCommands steps over every code but ocPen in
  // threes. The lines don't return to the first point, which leaves the card side open.
  d->FCommands = {ocResetColor, 0, 0, ocPen, ocMove, points[0].x(), points[0].y()};
  for (size_t i = 1; i < points.size(); ++i) d->FCommands.insert(d->FCommands.end(), {ocLine, points[i].x(), points[i].y()});
  RunCommands(canvas);
}

// Picks three colours: base fills the current tab flat, matching the default fill of the card it
// opens into, while face and shadow serve the other tabs. A handler that sets handled replaces all
// of this.
void TRzCustomTabControl::PaintTabBackground(TCanvas& canvas, int index, const TRect& rect) {
  bool handled = false;
  // lifetime: freeing the control from inside its own paint is the caller's error by Qt's convention
  DoPaintTabBackground(canvas, index, rect, handled);
  if (handled) return;
  const TRzTabData* tab = d->Tab(index);
  TColor base, face, shadow;
  if (d->UseColoredTabs) {
    base = tab->Color;
    face = LightenColor(base, 20);
    shadow = ColorsAreSimilar(face, clWhite) ? clBtnFace : DarkenColor(base, 40);
  } else {
    base = d->Color;
    face = d->TabColors.Unselected();
    shadow = d->TabColors.Shadow();
  }
  // Hot-tracking leaves base alone, so a hot current tab keeps its background. With htcsTabColor
  // only the shadow darkens, which shows just where the gradient is drawn.
  if (d->HotTrack && d->HotTrackStyle == htsTab && index == d->FHotTrackIndex) {
    if (d->HotTrackColorSource == htcsTabColor) {
      shadow = DarkenColor(shadow, 30);
    } else if (d->HotTrackColorType == htctActual) {
      face = LightenColor(d->HotTrackColor, 60);
      shadow = d->HotTrackColor;
    } else {
      shadow = ComplementaryColor(d->HotTrackColor, 140);
      face = LightenColor(shadow, 60);
    }
  }
  const TRect fill{rect.Left, rect.Top, rect.Right + 1, rect.Bottom + 1};
  if (index == d->TabIndex) {
    canvas.FillRect(fill.ToQRect(), base);
  } else if (d->UseGradients && FullColorDisplay()) {
    // Face away from the card, shadow next to it.
    switch (d->TabOrientation) {
      case toTop: FillGradientRect(canvas, fill, gdHorizontalEnd, face, shadow, 1); break;
      case toBottom: FillGradientRect(canvas, fill, gdHorizontalEnd, shadow, face, 1); break;
      case toLeft: FillGradientRect(canvas, fill, gdVerticalEnd, face, shadow, 1); break;
      case toRight: FillGradientRect(canvas, fill, gdVerticalEnd, shadow, face, 1); break;
    }
  } else {
    canvas.FillRect(fill.ToQRect(), face);
  }
}

namespace {

void Shrink(TRect& r, int dx, int dy) { r = r.Inflated(-dx, -dy); }
void Offset(TRect& r, int dx, int dy) {
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
}

}  // namespace

// The content rectangle of a tab of client rectangle Rect, by style and side.
TRect TRzCustomTabControl::TabContentRect(const TRect& rect) const {
  // The margins depend on style, side and text direction. A 100 by 20 top tab at 0, 0 with square
  // corners and level text gives {4, 2, 96, 18}, before the focus rectangle's pixel.
  TRect c = rect;
  const int W = rect.Right - rect.Left, H = rect.Bottom - rect.Top, cut = d->CutCornerSize;
  const TRzTabOrientation o = d->TabOrientation;
  const bool vertical = d->VerticalText();
  if (d->Horizontal()) {
    switch (d->TabStyle) {
      case tsSingleSlant:
        Shrink(c, 1, 1);
        // Keeps clear of the slanted right end. With k = OverlapFor(20) the same tab gives {4, 3,
        // 100 - 2k, 19}: in by 1 all round, right end back by 2k + 2, moved 3 right, then 2 off
        // the top.
        c.Right -= 2 * OverlapFor(H) + 2;
        Offset(c, 3, 0);
        if (o == toTop) c.Top += 2;
        else c.Bottom -= 2, Offset(c, 0, 1);
        break;
      case tsDoubleSlant:
        Shrink(c, -1, 1);
        Shrink(c, OverlapFor(H), 0);
        Offset(c, 1, 0);
        if (o == toTop) c.Top += 2;
        else c.Bottom -= 2, Offset(c, 0, 1);
        break;
      case tsCutCorner:
        if (!vertical) {
          Shrink(c, cut + 3, 1);
          if (o == toTop) c.Top += 3;
          else c.Bottom -= 3;
        } else {
          Shrink(c, 4, 1);
          if (o == toTop) c.Top += cut + 3;
          else c.Bottom -= cut + 3;
        }
        if (o == toBottom) Offset(c, 0, 1);
        break;
      case tsBackSlant:
        Shrink(c, 1, 1);
        // The slant is on the left here, so the sides swap: the same tab gives {2k, 3, 96, 19}.
        c.Left += 2 * OverlapFor(H) + 2;
        Offset(c, -3, 0);
        if (o == toTop) c.Top += 2;
        else c.Bottom -= 2, Offset(c, 0, -1);
        break;
      case tsRoundCorners:
      case tsSquareCorners:
        if (vertical) Shrink(c, 2, 4);
        else Shrink(c, 4, 2);
        break;
    }
  } else {
    switch (d->TabStyle) {
      case tsSingleSlant:
        // On side tabs the slant lies along the height, so the tab's width sets the overlap: left
        // tabs lose it at the top, right tabs at the bottom.
        Shrink(c, 1, 1);
        if (o == toLeft) c.Top += 2 * OverlapFor(W) + 2, Offset(c, 0, -1);
        else c.Bottom -= 2 * OverlapFor(W) + 2, Offset(c, 0, 3);
        break;
      case tsDoubleSlant:
        Shrink(c, 1, -1);
        Shrink(c, 0, OverlapFor(W));
        c.Bottom += 2;
        Offset(c, 0, 1);
        break;
      case tsCutCorner:
        if (vertical) {
          Shrink(c, 1, cut + 3);
          if (o == toLeft) c.Left += 5;
          else c.Right -= 5;
        } else {
          Shrink(c, 1, 4);
          if (o == toLeft) c.Left += cut + 5;
          else c.Right -= cut + 5;
        }
        if (o == toRight) Offset(c, 1, 0);
        break;
      case tsBackSlant:
        Shrink(c, 1, 1);
        if (o == toLeft) c.Bottom -= 2 * OverlapFor(W) + 2, Offset(c, 0, 1);
        else c.Top += 2 * OverlapFor(W) + 2, Offset(c, 0, -3);
        break;
      case tsRoundCorners:
      case tsSquareCorners:
        if (vertical) Shrink(c, 2, 4);
        else Shrink(c, 4, 2);
        break;
    }
    // The slanted styles then leave room on the card side.
    if (d->TabStyle == tsSingleSlant || d->TabStyle == tsDoubleSlant || d->TabStyle == tsBackSlant) {
      if (o == toLeft) c.Left += 2;
      else c.Right -= 2, Offset(c, 1, 0);
    }
  }
  // Keeps a pixel free for the focus rectangle, which PaintTabContent lets reach beyond the text.
  if (d->ShowFocusRect) Shrink(c, 1, 1);
  return c;
}

// Whether the current tab reserves room for its close glyph: level text on top and bottom tabs,
// turned text on side tabs.
bool TRzCustomTabControl::CloseGlyphFits() const { return d->Horizontal() != d->VerticalText(); }

// Divides the content rectangle between image, close glyph and text, then draws image, bar,
// caption and focus rectangle in that order. PaintTab has already clipped the canvas to the tab's
// shape, so whatever sticks out is cut off there.
void TRzCustomTabControl::PaintTabContent(TCanvas& canvas, int index, const TRect& rect) {
  const TRzTabData* tab = d->Tab(index);
  const bool current = index == d->TabIndex;
  const TRzTabOrientation o = d->TabOrientation;
  const bool reverse = d->Reverse();
  const TRect content = TabContentRect(rect);

  const bool hasImage = d->Images && tab->ImageIndex != -1;
  const int iw = hasImage ? d->Images->Width() : 0, ih = hasImage ? d->Images->Height() : 0;
  const int m = tab->ImageIndex != -1 ? d->ImageMargin : 0;
  TRect text = content;
  switch (d->ImagePosition) {
    case ipLeft: text.Left += iw + m; break;
    case ipTop: text.Top += ih + m; break;
    case ipRight: text.Right -= iw + m; break;
    case ipBottom: text.Bottom -= ih + m; break;
    default: break;
  }
  const bool glyph = current && d->ShowCloseButtonOnActiveTab && CloseGlyphFits();
  // The glyph takes 20 pixels at one end of the text: the right on top and bottom tabs, the top on
  // left tabs, the bottom on right tabs, and the opposite end when reversed.
  if (glyph) {
    if (d->Horizontal()) (reverse ? text.Left += 20 : text.Right -= 20);
    else if (o == toLeft) (reverse ? text.Bottom -= 20 : text.Top += 20);
    else (reverse ? text.Top += 20 : text.Bottom -= 20);
  }

  if (hasImage) {
    TRect image = content;
    switch (d->ImagePosition) {
      case ipLeft: image.Right = image.Left + iw; break;
      case ipTop: image.Bottom = image.Top + ih; break;
      case ipRight: image.Left = image.Right - iw; break;
      case ipBottom: image.Top = image.Bottom - ih; break;
      default: break;
    }
    // An image at the same end as the glyph moves in by the same 20 pixels.
    if (glyph) {
      const bool h = d->Horizontal();
      if (d->ImagePosition == ipLeft && h && reverse) Offset(image, 20, 0);
      if (d->ImagePosition == ipRight && h && !reverse) Offset(image, -20, 0);
      if (d->ImagePosition == ipTop && ((o == toLeft && !reverse) || (o == toRight && reverse))) Offset(image, 0, 20);
      if (d->ImagePosition == ipBottom && ((o == toLeft && reverse) || (o == toRight && !reverse))) Offset(image, 0, -20);
    }
    int x = image.Left, y = image.Top;
    // The strip is exactly as thick as the image, so across it the alignment changes nothing; it
    // only places the image along the strip. ipStretch skips this and draws from the top left
    // corner.
    if (d->ImagePosition != ipStretch) {
      if (d->ImageAlignment == haCenter) x += (image.Width() - iw) / 2;
      if (d->ImageAlignment == haRight) x = image.Right - iw;
      if (d->ImageAlignmentVertical == vaCenter) y += (image.Height() - ih) / 2;
      if (d->ImageAlignmentVertical == vaBottom) y = image.Bottom - ih;
    }
    if (tab->DisabledIndex == -1)
      d->Images->Draw(canvas, x, y, tab->ImageIndex, tab->Enabled);
    else
      d->Images->Draw(canvas, x, y, tab->Enabled ? tab->ImageIndex : tab->DisabledIndex);
  }

  // The text colour, and the bar of the hot or current tab.
  TRzTextStyle style;
  TColor color;
  TColor bar = clNone;
  // Hot wins over current, and a disabled tab is neither, even when it is the current one.
  const bool hot = tab->Enabled && d->HotTrack && index == d->FHotTrackIndex;
  if (hot) {
    style = tsHotTrack;
    color = d->TextColors.Selected();
    if (d->HotTrackStyle == htsText)
      color = d->HotTrackColorType == htctActual ? d->HotTrackColor : ComplementaryColor(d->HotTrackColor, 140);
    if (d->HotTrackStyle == htsTabBar)
      bar = d->HotTrackColorSource == htcsTabColor ? DarkenColor(tab->Color, 40)
            : d->HotTrackColorType == htctActual ? d->HotTrackColor
                                                 : ComplementaryColor(d->HotTrackColor, 140);
  } else if (tab->Enabled && current) {
    style = tsSelected;
    color = d->TextColors.Selected();
    if (d->HotTrack && d->HotTrackStyle == htsTabBar) bar = d->TabColors.HighlightBar();
  } else if (tab->Enabled) {
    style = tsUnselected;
    color = d->TextColors.Unselected();
  } else {
    style = tsDisabled;
    color = d->TextColors.Disabled();
  }
  bool handled = false;
  // The handler works on a copy, so a colour changed without setting handled is dropped.
  TColor asked = color;
  // lifetime: freeing the control from inside its own paint is the caller's error by Qt's convention
  DoGetTextColor(index, style, asked, handled);
  if (handled) color = asked;
  if (bar != clNone) {
    // The bar starts a pixel outside the tab and the clip trims it: on a top tab with Top at 0 it
    // goes from -1 to 5. Drawn before the caption, it stays behind the text.
    TRect b = TabClientRect(index).Inflated(1, 1);
    switch (o) {
      case toTop: b.Bottom = b.Top + 6; break;
      case toLeft: b.Right = b.Left + 6; break;
      case toBottom: b.Top = b.Bottom - 4; break;
      case toRight: b.Left = b.Right - 4; break;
    }
    canvas.FillRect(b.ToQRect(), bar);
  }

  if (!tab->Caption.isEmpty()) {
    const bool bold = current && d->BoldCurrentTab;
    const QSize whole = TextExtent(tab->Caption, bold);
    SelectTabFont(canvas, bold);
    TRect t = text;
    const int tw = t.Right - t.Left, th = t.Bottom - t.Top;
    if (!d->VerticalText()) {
      // Half the spare height comes off each end. For a caption taller than its area the
      // difference is negative and the block spills over both ends evenly: 30 in 16 gives -7, so
      // Top moves up by 7.
      if (d->TextAlignmentVertical == vaCenter) t.Top += (th - whole.height()) / 2, t.Bottom -= (th - whole.height()) / 2;
      if (d->TextAlignmentVertical == vaBottom) t.Top = t.Bottom - whole.height();
    } else {
      if (d->TextAlignment == haCenter) t.Left += (tw - whole.width()) / 2, t.Right -= (tw - whole.width()) / 2;
      if (d->TextAlignment == haRight) t.Left = t.Right - whole.width();
      // On right tabs the lines stack leftwards from t.Right, so a left-aligned block needs its
      // right edge moved to the width of the caption.
      if (d->TextAlignment == haLeft && o == toRight) t.Right = t.Left + whole.width();
    }
    const int width = t.Right - t.Left, height = t.Bottom - t.Top;
    canvas.Font.Color = color;
    // A clear brush lets the tab's face show behind the letters; it is set back to solid after the
    // caption.
    canvas.Brush.Style = bsClear;
    int before = 0;
    for (const QString& line : SplitCaption(tab->Caption)) {
      const QSize e = LineExtent(canvas, line);
      int x, y;
      if (!d->VerticalText()) {
        x = t.Left + (d->TextAlignment == haCenter ? (width - e.width()) / 2 : d->TextAlignment == haRight ? width - e.width() : 0);
        y = t.Top + before;
        before += e.height();
      } else if (o == toRight) {
        x = t.Right - before;
        y = t.Top + (d->TextAlignmentVertical == vaCenter ? (height - e.height()) / 2
                     : d->TextAlignmentVertical == vaBottom ? height - e.height() : 0);
        before += e.width();
      } else {
        x = t.Left + before;
        y = t.Bottom - (d->TextAlignmentVertical == vaTop ? height - e.height()
                        : d->TextAlignmentVertical == vaCenter ? (height - e.height()) / 2 : 0);
        before += e.width();
      }
      DrawTabTextLine(canvas, x, y, line);
    }
    canvas.Brush.Style = bsSolid;
    RestoreTabFont(canvas);
  }

  // Text that leaves the glyph no room gets it an empty place rather than the one it had.
  if (current && d->ShowCloseButtonOnActiveTab && d->FActiveTabCloseButton) {
    const TRect g = ActiveTabCloseRect(content);
    d->FActiveTabCloseButton->setGeometry(g.ToQRect());
  }

  // Follows the text area and not the caption, so its size doesn't change with the wording.
  if (current && d->ShowFocusRect && hasFocus()) {
    TRect f = text;
    if (d->Horizontal()) {
      f.Left -= 1, f.Right += 1, f.Bottom += 1;
    } else {
      f.Top -= 1, f.Bottom += 1;
    }
    if (d->RoundOrSquare()) {
      switch (o) {
        case toTop: f.Top += 1; break;
        case toLeft: f.Left += 2; break;
        case toBottom: f.Bottom -= 1; break;
        case toRight: f.Right -= 2; break;
      }
    }
    canvas.DrawFocusRect(f.ToQRect());
  }
}

// One caption line drawn in three parts, the accelerator character underlined.
void TRzCustomTabControl::DrawTabTextLine(TCanvas& canvas, int x, int y, const QString& line) {
  const TAcceleratedLine parts = SplitAccelerator(line);
  const int direction = !d->VerticalText() ? 0 : d->TabOrientation == toRight ? 1 : -1;
  auto draw = [&](const QString& part, bool underline) {
    if (part.isEmpty()) return;
    const TFontStyles style = canvas.Font.Style;
    if (underline) canvas.Font.Style |= fsUnderline;
    canvas.TextOut(x, y, part);
    // Measured with the part's own style still set, then added to x or y, so that the next part
    // starts where this one ends.
    const int advance = canvas.TextWidth(part);
    canvas.Font.Style = style;
    if (direction == 0) x += advance;
    else y += direction * advance;
  };
  draw(parts.Before, false);
  draw(parts.Key, parts.Underlined);
  draw(parts.After, false);
}

// Centres the glyph across the tab, at the end PaintTabContent kept free. Content {4, 2, 96, 18}
// on a top tab is 16 high, more than 12, so the glyph is 15 by 13 and lies at {81, 4, 96, 17}; at
// 12 or less it is 10 by 9.
TRect TRzCustomTabControl::ActiveTabCloseRect(const TRect& content) const {
  if (!CloseGlyphFits()) return {0, 0, 0, 0};
  const bool reverse = d->Reverse();
  const int W = content.Right - content.Left, H = content.Bottom - content.Top;
  if (d->Horizontal()) {
    const bool large = H > 12;
    const int w = large ? 15 : 10, h = large ? 13 : 9;
    const int top = content.Top + H / 2 - (large ? 6 : 4);
    const int left = reverse ? content.Left : content.Right - w;
    return {left, top, left + w, top + h};
  }
  const bool large = W > 14;
  const int w = large ? 15 : 10, h = large ? 13 : 9;
  const int left = content.Left + W / 2 - (large ? 7 : 5);
  const bool atTop = (d->TabOrientation == toLeft) != reverse;
  const int top = atTop ? content.Top : content.Bottom - h;
  return {left, top, left + w, top + h};
}

void TRzCustomTabControl::PaintCard(TCanvas& canvas, int row) {
  const TRect card = CardRect(row);
  if (card == TRect{0, 0, 0, 0}) return;
  TRect fill = card;
  if (d->FShowCard) fill.Right += 1, fill.Bottom += 1;
  bool handled = false;
  // lifetime: freeing the control from inside its own paint is the caller's error by Qt's convention
  DoPaintCardBackground(canvas, row, fill, handled);
  if (!handled)
    canvas.FillRect(fill.ToQRect(), d->UseColoredTabs && d->ValidIndex(d->TabIndex) ? d->Tab(d->TabIndex)->Color : d->Color);
  if (d->ShowCardFrame) {
    d->FCommands = {ocResetColor, 0, 0};
    AddCardOutline(row);
    RunCommands(canvas);
  }
}

// Appends a card's frame to FCommands, which PaintCard starts and runs. C0 to C3 are the corners
// clockwise from the top left. On row 0 the frame opens between A and Z, the ends of the current
// tab's base, while that tab is in view; otherwise the outline has no gap.
void TRzCustomTabControl::AddCardOutline(int row) {
  const TRect card = CardRect(row);
  const QPoint C0(card.Left, card.Top), C1(card.Right, card.Top), C2(card.Right, card.Bottom),
      C3(card.Left, card.Bottom);
  std::vector<int>& cmd = d->FCommands;
  auto c = [&] { cmd.push_back(ocPen); };
  auto m = [&](QPoint p) { cmd.insert(cmd.end(), {ocMove, p.x(), p.y()}); };
  auto l = [&](QPoint p) { cmd.insert(cmd.end(), {ocLine, p.x(), p.y()}); };
  const bool full = d->ShowFullFrame, reverse = d->Reverse();
  const bool topShadow = d->TabOrientation == toTop && !reverse && d->ShowShadow;
  const bool gap = row == 0 && d->TabIndex >= 0 && TabIndexInView(d->TabIndex);
  if (!gap) {
    if (topShadow) {
      // The right and bottom edges move in by 2 pixels to make room for the shadow.
      c(), m(C0), l({C1.x() - 2, C1.y()}), l({C2.x() - 2, C2.y() - 2}), l({C3.x(), C3.y() - 2}), l(C0);
      AddShadow(card);
    } else {
      c(), m(C0), l(C1);
      if (full) l(C2), l(C3), l(C0);
    }
    return;
  }
  const std::vector<QPoint> poly = TabPolygon(d->TabIndex);
  // The frame is drawn up to A, jumps to Z and carries on. With A at x = 11 and Z at x = 60 on a
  // top card, the upper line goes from the left corner to 11 and from 60 towards the right corner.
  QPoint A = MapLogicalPoint(poly.front() + QPoint(1, 0)), Z = MapLogicalPoint(poly.back());
  const QPoint X(1, 0), Y(0, 1);
  if (!d->RoundOrSquare()) {
    switch (d->TabOrientation) {
      case toTop:
        if (topShadow) {
          c(), m(C0), l(A), m(Z), l({C1.x() - 2, C1.y()});
          if (full) l({C2.x() - 2, C2.y() - 2}), l({C3.x(), C3.y() - 2}), l(C0 - Y);
          AddShadow(card);
        } else if (full) {
          c(), m(C0), l(A), m(Z), l(C1), l(C2), l(C3), l(C0);
        } else {
          c(), m(C0), l(A), m(Z), l(C1 + X);
        }
        break;
      case toLeft:
        if (full) c(), m(C0), l(C1), l(C2), l(C3), l(A), m(Z), l(C0);
        else c(), m(C3 - X), l(A - X), m(Z - X), l(C0 - X - Y);
        break;
      case toBottom:
        // Going clockwise along the lower edge meets Z before A, so the order of the two is turned
        // round here.
        if (full) c(), m(C0), l(C1), l(C2), l(Z - X), m({A.x() - 1, Z.y()}), l(C3), l(C0);
        else c(), m(C2 + Y), l(Z - X + Y), m({A.x() - 1, Z.y() + 1}), l(C3 - X + Y);
        break;
      case toRight:
        if (full) c(), m(C0), l(C1), l(A), m(Z), l(C2), l(C3), l(C0);
        else c(), m(C1 + X), l(A + X), m(Z + X), l(C2 + X + Y);
        break;
    }
    return;
  }
  // The rounded and square styles draw their current tab 2 pixels larger.
  switch (d->TabOrientation) {
    case toTop:
      if (topShadow) {
        c(), m({C3.x(), C3.y() - 2}), l(C0), l(A), m(Z), l({C1.x() - 2, C1.y()}), l({C2.x() - 2, C2.y() - 2}),
            l({C3.x() - 1, C3.y() - 2});
        AddShadow(card);
        c();
      } else if (full) {
        m(C3), c(), l(C0), l(A), m(Z), l(C1), l(C2), l(C3 - X);
      } else {
        c(), m(C0), l(A), m(Z), l(C1 + X);
      }
      // The pen is elsewhere by now, so it goes back to Z to draw one more short stretch at the
      // end of the gap.
      m(Z), l(Z), l(Z + X);
      break;
    case toLeft:
      if (full) m(C3), c(), l(A), m(Z), l(C0), l(C1), l(C2), l(C3 - X);
      else m(C3 - X), c(), l(A - X), m(Z - X), l(C0 - X);
      break;
    case toBottom:
      A -= X, Z -= X;
      if (full) m(C3), c(), l(C0), l(C1), l(C2), l(Z), m(A), l(C3);
      else c(), m(C2 + Y), l(Z + Y), m({A.x(), Z.y() + 1}), l(C3 - X + Y);
      break;
    case toRight:
      if (full) m(C3), c(), l(C0), l(C1 + X), m(C1), l(A), m(Z), l(C2), l(C3 - X);
      else c(), m(C1 + X), l(A + X), m(Z + X), l(C2 + X + Y);
      break;
  }
}

// A two-pixel shadow right and below the card, darkening the parent's picture. Hot-tracking repaints
// leave it out.
void TRzCustomTabControl::AddShadow(const TRect& card) {
  if (d->FHotTracking) return;
  std::vector<int>& cmd = d->FCommands;
  auto m = [&](int x, int y) { cmd.insert(cmd.end(), {ocMove, x, y}); };
  auto s30 = [&](int x, int y) { cmd.insert(cmd.end(), {ocShadow30, x, y}); };
  auto s15 = [&](int x, int y) { cmd.insert(cmd.end(), {ocShadow15, x, y}); };
  // The inner strip comes first at strength 30, then the outer one at 15. For a card {0, 20, 200,
  // 120} the frame's right edge is at x = 198, the inner strip at x = 199 and y = 119, the outer
  // one at x = 200 and y = 120.
  m(card.Right - 1, card.Top + 1);
  s30(card.Right - 1, card.Bottom - 1);
  s30(card.Left, card.Bottom - 1);
  m(card.Right - 1, card.Top);
  s15(card.Right, card.Top);
  s15(card.Right, card.Bottom);
  s15(card.Left, card.Bottom);
  s15(card.Left, card.Bottom - 1);
}

// Plays back FCommands. ocPen stands alone and every other code is followed by x and y; both loops
// step by that rule, so a new code must keep to three values or get a step of its own.
void TRzCustomTabControl::RunCommands(TCanvas& canvas) {
  const std::vector<int>& cmd = d->FCommands;
  TColor frameColor = FrameColor();
  QImage parent;
  // The parent's picture is costly to fetch, so it is drawn only when the list holds a shadow
  // command.
  for (size_t i = 0; i < cmd.size(); i += cmd[i] == ocPen ? 1 : 3)
    if (cmd[i] == ocShadow30 || cmd[i] == ocShadow15) {
      parent = QImage(size(), QImage::Format_RGB32);
      parent.fill(ToQRgb(d->BackgroundColor));
      TCanvas parentCanvas(&parent);
      DrawParentImage(this, parentCanvas);
      break;
    }
  canvas.Pen.Width = 1;
  canvas.Pen.Style = psSolid;
  for (size_t i = 0; i < cmd.size();) {
    const int code = cmd[i];
    if (code == ocPen) {
      canvas.Pen.Color = frameColor;
      ++i;
      continue;
    }
    const int x = cmd[i + 1], y = cmd[i + 2];
    i += 3;
    switch (code) {
      case ocResetColor: frameColor = FrameColor(); break;
      case ocMove: canvas.MoveTo(x, y); break;
      case ocLine: canvas.LineTo(x, y); break;
      case ocShadow30:
      case ocShadow15: {
        const uint8_t strength = code == ocShadow30 ? 30 : 15;
        const QPoint from = canvas.PenPos;
        // A run may go either way from the pen, hence min and max, and includes both ends. Each
        // dot blends from the parent's picture and not from the canvas, so where runs overlap the
        // later one replaces the earlier instead of darkening twice.
        const int x0 = std::min(from.x(), x), x1 = std::max(from.x(), x);
        const int y0 = std::min(from.y(), y), y1 = std::max(from.y(), y);
        // Dot by dot as SetPixel sets them, the painter prepared once for the run rather than for every dot.
        canvas.Prepare();
        for (int py = y0; py <= y1; ++py)
          for (int px = x0; px <= x1; ++px)
            if (parent.valid(px, py))
              canvas.Painter().fillRect(QRectF(px, py, 1, 1),
                                        ToQColor(BlendColors(clBlack, FromQRgb(parent.pixel(px, py)), strength)));
        canvas.MoveTo(x, y);
        break;
      }
      default: break;
    }
  }
}

}  // namespace tavrino::rz
