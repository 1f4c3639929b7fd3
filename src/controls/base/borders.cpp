/*
 * Paints control borders, frames and gradient backgrounds on a TCanvas. Nearly every border comes
 * down to DrawSideLines, which paints one line on each wanted side and returns the rectangle left
 * inside; callers feed that result into the next ring, so borders are built from the outside in.
 * Right and Bottom lie one past the last pixel. The plain variants pass all four sides to their
 * Sides counterparts, and DrawInnerOuterBorders stacks an outer border, a spacing band and an
 * inner border in this way.
 */
#include "controls/base/borders.h"

#include <QMetaProperty>
#include <QVariant>
#include <QWidget>

#include "controls/base/colormath.h"
#include "controls/base/gradient.h"
#include "platform/graphics/canvas.h"
#include "platform/system/sysinfo.h"

namespace tavrino::rz {
namespace {

// UL colours the left and top lines, LR the right and bottom ones.
struct EdgeColors {
  TColor UL, LR;
};

// Upper-left and lower-right colours of the single-line styles.
EdgeColors StyleColors(TFrameStyleEx style) {
  switch (style) {
    case fsFlat: return {cl3DDkShadow, cl3DDkShadow};
    case fsGroove: return {clBtnShadow, clBtnHighlight};
    case fsBump: return {clBtnHighlight, clBtnShadow};
    case fsStatus: return {clBtnShadow, clBtnHighlight};
    case fsPopup: return {clBtnHighlight, clBtnShadow};
    case fsFlatBold: return {clBtnShadow, clBtnShadow};
    // Reached for styles whose colours are not taken from here. DrawStyledBorderSides looks the
    // pair up before it knows the style, so some value has to come back, but it goes unused.
    default: return {clWindow, clWindow};
  }
}

void Line(TCanvas& canvas, TColor color, int x1, int y1, int x2, int y2) {
  // clNone leaves the pixels alone. DrawSideLines still counts such a side as taken, so the
  // returned rectangle is inset just as with a visible colour.
  if (color == clNone) return;
  canvas.Pen.Color = color;
  canvas.MoveTo(x1, y1);
  canvas.LineTo(x2, y2);
}

// The inner ring starts from what the outer one leaves, and a side not asked for is neither
// painted nor inset. A rectangle 0, 0, 10, 10 gives 2, 2, 8, 8 with all sides, but 0, 2, 8, 8
// without the left one.
TRect TwoRings(TCanvas& canvas, const TRect& rect, EdgeColors outer, EdgeColors inner, TSides sides) {
  TRect r = DrawSideLines(canvas, rect, outer.UL, outer.LR, sides);
  return DrawSideLines(canvas, r, inner.UL, inner.LR, sides);
}

// The etched border of fsGroove and fsBump: two lines on every side, corners first.
TRect DrawEtchedSides(TCanvas& canvas, const TRect& rect, TColor ul, TColor lr, TSides sides) {
  const int l = rect.Left, t = rect.Top, r = rect.Right, b = rect.Bottom;
  const bool left = HasSide(sides, sdLeft), top = HasSide(sides, sdTop), right = HasSide(sides, sdRight),
             bottom = HasSide(sides, sdBottom);
  auto pixel = [&](int x, int y, TColor c) {
    if (c != clNone) canvas.SetPixel(x, y, c);
  };
  // The two offset rings below miss some pixels. For 0, 0, 10, 10 the lr ring spans 1 to 9 and the
  // ul ring 0 to 8 both ways, so (9, 0) and (0, 9) lie in neither and are set here.
  if (right) pixel(r - 1, t, lr);
  if (top && !right) pixel(r - 1, t, ul);
  if (bottom) pixel(l, b - 1, lr);
  if (left && !bottom) pixel(l, b - 1, ul);
  // Where a side is missing, its neighbour's second line stops one pixel short of the edge. With a
  // top but no left side the lr line starts at x = 1, so (0, 1) is filled in here; the next three
  // lines do the same at the other open ends.
  if (top && !left) pixel(l, t + 1, lr);
  if (left && !top) pixel(l + 1, t, lr);
  if (bottom && !right) pixel(r - 1, b - 2, ul);
  if (right && !bottom) pixel(r - 2, b - 1, ul);
  DrawSideLines(canvas, {l + 1, t + 1, r, b}, lr, lr, sides);
  // This ring has to come second: where the rings cross, as at (1, 8) in a 10 by 10 rectangle, the
  // ul colour must stay on top.
  DrawSideLines(canvas, {l, t, r - 1, b - 1}, ul, ul, sides);
  return {left ? l + 2 : l, top ? t + 2 : t, right ? r - 2 : r, bottom ? b - 2 : b};
}

}  // namespace

TRect DrawSideLines(TCanvas& canvas, const TRect& rect, TColor ulColor, TColor lrColor, TSides sides) {
  const int l = rect.Left, t = rect.Top, r = rect.Right, b = rect.Bottom;
  // The order decides who owns the shared corners. Right and bottom are painted last, so the
  // upper-right and lower-left corners take lrColor and only the upper-left one keeps ulColor.
  if (HasSide(sides, sdLeft)) Line(canvas, ulColor, l, t, l, b);
  if (HasSide(sides, sdTop)) Line(canvas, ulColor, l, t, r, t);
  if (HasSide(sides, sdRight)) Line(canvas, lrColor, r - 1, t, r - 1, b);
  if (HasSide(sides, sdBottom)) Line(canvas, lrColor, l, b - 1, r, b - 1);
  return {HasSide(sides, sdLeft) ? l + 1 : l, HasSide(sides, sdTop) ? t + 1 : t,
          HasSide(sides, sdRight) ? r - 1 : r, HasSide(sides, sdBottom) ? b - 1 : b};
}

TRect DrawBevelLines(TCanvas& canvas, const TRect& rect, TColor ulColor, TColor lrColor, int width, TSides sides) {
  // DrawSideLines paints with whatever width the pen has, while the inset counts one pixel a ring,
  // so the width is set before the loop. A width of zero or less paints nothing and returns the
  // rectangle as it came.
  canvas.Pen.Width = 1;
  TRect r = rect;
  for (int i = 0; i < width; ++i) r = DrawSideLines(canvas, r, ulColor, lrColor, sides);
  return r;
}

TRect DrawSystemEdgeBorderSides(TCanvas& canvas, const TRect& rect, bool sunken, TSides sides) {
  return sunken ? TwoRings(canvas, rect, {clBtnShadow, clBtnHighlight}, {cl3DDkShadow, cl3DLight}, sides)
                : TwoRings(canvas, rect, {cl3DLight, cl3DDkShadow}, {clBtnHighlight, clBtnShadow}, sides);
}

TRect DrawSystemEdgeBorder(TCanvas& canvas, const TRect& rect, bool sunken) {
  return DrawSystemEdgeBorderSides(canvas, rect, sunken, sdAllSides);
}

TRect DrawSystemButtonBorderSides(TCanvas& canvas, const TRect& rect, bool down, TSides sides) {
  // A pressed button has the same colour on all four sides of each ring, so it looks flat rather
  // than sunken. The raised one differs from the raised system edge only in its light tones, which
  // change places between the rings.
  return down ? TwoRings(canvas, rect, {clBtnText, clBtnText}, {clBtnShadow, clBtnShadow}, sides)
              : TwoRings(canvas, rect, {clBtnHighlight, cl3DDkShadow}, {cl3DLight, clBtnShadow}, sides);
}

TRect DrawSystemButtonBorder(TCanvas& canvas, const TRect& rect, bool down) {
  return DrawSystemButtonBorderSides(canvas, rect, down, sdAllSides);
}

TRect DrawColoredButtonBorderSides(TCanvas& canvas, const TRect& rect, TColor faceColor, bool lowered, TSides sides) {
  const TColor f = faceColor;
  if (lowered)
    return TwoRings(canvas, rect, {DarkenColor(f, 100), DarkenColor(f, 100)}, {DarkenColor(f, 50), DarkenColor(f, 50)},
                    sides);
  // The light side is strongest on the outer ring here, 100 and then 40. The fsRaised style of
  // DrawColorBorderSides has it the other way round, 50 outside and 100 inside.
  return TwoRings(canvas, rect, {LightenColor(f, 100), DarkenColor(f, 100)}, {LightenColor(f, 40), DarkenColor(f, 50)},
                  sides);
}

TRect DrawColoredButtonBorder(TCanvas& canvas, const TRect& rect, TColor faceColor, bool lowered) {
  return DrawColoredButtonBorderSides(canvas, rect, faceColor, lowered, sdAllSides);
}

TRect DrawStyledBorderSides(TCanvas& canvas, const TRect& rect, TFrameStyleEx style, TSides sides) {
  const EdgeColors c = StyleColors(style);
  // The inset follows the style: none for fsNone, one pixel for fsFlat, fsStatus and fsPopup, and
  // two for the others named here, the rounded frame included.
  switch (style) {
    case fsNone: return rect;
    case fsFlat:
    case fsStatus:
    case fsPopup: return DrawSideLines(canvas, rect, c.UL, c.LR, sides);
    case fsFlatBold: return DrawBevelLines(canvas, rect, c.UL, c.LR, 2, sides);
    case fsLowered:
    case fsRaised: return DrawSystemEdgeBorderSides(canvas, rect, style == fsLowered, sides);
    case fsButtonDown:
    case fsButtonUp: return DrawSystemButtonBorderSides(canvas, rect, style == fsButtonDown, sides);
    case fsGroove:
    case fsBump: return DrawEtchedSides(canvas, rect, c.UL, c.LR, sides);
    case fsFlatRounded: break;
  }
  // A rounded frame has no colour of its own here: it takes the flat style's.
  return DrawRoundedSides(canvas, rect, StyleColors(fsFlat).UL, sides);
}

TRect DrawStyledBorder(TCanvas& canvas, const TRect& rect, TFrameStyleEx style) {
  return DrawStyledBorderSides(canvas, rect, style, sdAllSides);
}

// Same styles and insets as DrawStyledBorderSides, but the shades are worked out from the face
// colour instead of the system colours, so the frame fits a control of any colour.
TRect DrawColorBorderSides(TCanvas& canvas, const TRect& rect, TColor faceColor, TFrameStyleEx style, TSides sides) {
  const TColor f = faceColor;
  switch (style) {
    case fsNone: return rect;
    case fsFlat: return DrawSideLines(canvas, rect, DarkenColor(f, 50), DarkenColor(f, 50), sides);
    case fsGroove: return DrawEtchedSides(canvas, rect, DarkenColor(f, 50), LightenColor(f, 100), sides);
    case fsLowered:
      return TwoRings(canvas, rect, {DarkenColor(f, 50), LightenColor(f, 100)},
                      {DarkenColor(f, 100), LightenColor(f, 50)}, sides);
    case fsRaised:
      return TwoRings(canvas, rect, {LightenColor(f, 50), DarkenColor(f, 100)},
                      {LightenColor(f, 100), DarkenColor(f, 50)}, sides);
    case fsButtonDown:
    case fsButtonUp: return DrawColoredButtonBorderSides(canvas, rect, f, style == fsButtonDown, sides);
    case fsStatus: return DrawSideLines(canvas, rect, DarkenColor(f, 50), LightenColor(f, 100), sides);
    case fsPopup: return DrawSideLines(canvas, rect, LightenColor(f, 100), DarkenColor(f, 50), sides);
    case fsFlatBold: return DrawBevelLines(canvas, rect, DarkenColor(f, 50), DarkenColor(f, 50), 2, sides);
    // fsBump ends up here, and so does fsFlatRounded, which therefore gets an etched border with
    // square corners in this function.
    default: return DrawEtchedSides(canvas, rect, LightenColor(f, 100), DarkenColor(f, 50), sides);
  }
}

TRect DrawColorBorder(TCanvas& canvas, const TRect& rect, TColor faceColor, TFrameStyleEx style) {
  return DrawColorBorderSides(canvas, rect, faceColor, style, sdAllSides);
}

TRect DrawBox(TCanvas& canvas, const TRect& rect, TColor color) {
  DrawSideLines(canvas, rect, color, color, sdAllSides);
  return rect.Inflated(-1, -1);
}

TRect DrawCornerBrackets(TCanvas& canvas, const TRect& rect, TColor color, int length) {
  const int l = rect.Left, t = rect.Top, r = rect.Right - 1, b = rect.Bottom - 1, a = length;
  canvas.Pen.Color = color;
  // Each polyline runs through its corner, starting length - 1 pixels away and ending length away,
  // which suits lines that leave out their end point. With length 4 at 0, 0 the first goes from
  // (0, 3) over (0, 0) to (4, 0), four pixels to each arm.
  const QPoint brackets[4][3] = {{{l, t + a - 1}, {l, t}, {l + a, t}},
                                 {{r - a + 1, t}, {r, t}, {r, t + a}},
                                 {{r, b - a + 1}, {r, b}, {r - a, b}},
                                 {{l + a - 1, b}, {l, b}, {l, b - a}}};
  for (const auto& polyline : brackets) canvas.Polyline(polyline);
  return rect.Inflated(-1, -1);
}

TRect DrawFocusBorder(TCanvas& canvas, const TRect& rect) {
  const int l = rect.Left, t = rect.Top, r = rect.Right, b = rect.Bottom;
  // Every second pixel is set, starting one in from the upper-left corner, which stays free. In a
  // 5 by 5 rectangle the dots fall on 1 and 3 along each side. They are plain black, not inverted,
  // so painting the border again does not remove it.
  for (int y = t + 1; y < b; y += 2) {
    canvas.SetPixel(l, y, clBlack);
    canvas.SetPixel(r - 1, y, clBlack);
  }
  for (int x = l + 1; x < r; x += 2) {
    canvas.SetPixel(x, t, clBlack);
    canvas.SetPixel(x, b - 1, clBlack);
  }
  return rect.Inflated(-1, -1);
}

TRect DrawRoundedSides(TCanvas& canvas, const TRect& rect, TColor color, TSides sides) {
  const int l = rect.Left, t = rect.Top, r = rect.Right, b = rect.Bottom;
  const bool left = HasSide(sides, sdLeft), top = HasSide(sides, sdTop), right = HasSide(sides, sdRight),
             bottom = HasSide(sides, sdBottom);
  // Each line stops two pixels short of a side that is present and runs to the edge where there is
  // none. For 0, 0, 10, 10 the left line covers y = 2 to 7.
  const int t2 = top ? t + 2 : t, b2 = bottom ? b - 2 : b, l2 = left ? l + 2 : l, r2 = right ? r - 2 : r;
  if (left) Line(canvas, color, l, t2, l, b2);
  if (right) Line(canvas, color, r - 1, t2, r - 1, b2);
  if (top) Line(canvas, color, l2, t, r2, t);
  if (bottom) Line(canvas, color, l2, b - 1, r2, b - 1);
  // One pixel set diagonally inwards joins two lines, such as (1, 1) for the upper-left corner.
  // The three pixels outside it, (0, 0), (1, 0) and (0, 1), are not painted, so the caller has to
  // have the right background there.
  if (color != clNone) {
    if (left && top) canvas.SetPixel(l + 1, t + 1, color);
    if (top && right) canvas.SetPixel(r - 2, t + 1, color);
    if (right && bottom) canvas.SetPixel(r - 2, b - 2, color);
    if (left && bottom) canvas.SetPixel(l + 1, b - 2, color);
  }
  // The inset is two pixels although the lines are one thick, because the corner pixels lie in the
  // second row.
  return {l2, t2, r2, b2};
}

TRect DrawInnerOuterBorders(TCanvas& canvas, const TRect& rect, TFrameStyleEx borderOuter, TFrameStyleEx borderInner,
                            int borderWidth, TSides borderSides, int bevelWidth, TColor borderColor,
                            TColor borderHighlight, TColor borderShadow, TColor flatColor, int flatColorAdjustment,
                            TColor color, TColor parentColor, bool transparent, bool cutInnerCorners) {
  const TColor fc = AdjustColorLightness(flatColor, flatColorAdjustment);
  // The rounded style rings the area first, so that its cut corners show the right colours.
  auto rounded = [&](const TRect& r, TColor ringColor, bool outer) {
    if (!transparent) {
      // The outermost ring takes the colour found outside this border: the parent's for the outer
      // border, the spacing band's for the inner one. The second ring takes the colour of what
      // follows inside. DrawBox goes round all four sides, even where borderSides leaves some out.
      TRect inner = DrawBox(canvas, r, outer ? parentColor : borderColor);
      DrawBox(canvas, inner, ringColor);
    } else if (!outer || borderWidth > 0 || borderInner != fsNone) {
      // On a transparent control the outer border skips its outermost ring, so what lies behind
      // shows at the corners. The band colour is laid only where a band or an inner border
      // follows.
      DrawBox(canvas, outer ? r.Inflated(-1, -1) : r, borderColor);
    }
    return DrawRoundedSides(canvas, r, fc, borderSides);
  };
  TRect r = rect;
  switch (borderOuter) {
    case fsFlat: r = DrawBevelLines(canvas, r, fc, fc, 1, borderSides); break;
    case fsFlatBold: r = DrawBevelLines(canvas, r, fc, fc, 2, borderSides); break;
    case fsFlatRounded:
      // Just inside the outer border comes the spacing band or the inner border if there is one,
      // otherwise the control's own face, and the cut corners have to match it.
      r = rounded(r, (borderWidth > 0 || borderInner != fsNone) ? borderColor : color, true);
      break;
    case fsPopup: r = DrawBevelLines(canvas, r, borderHighlight, borderShadow, bevelWidth, borderSides); break;
    case fsStatus: r = DrawBevelLines(canvas, r, borderShadow, borderHighlight, bevelWidth, borderSides); break;
    default: r = DrawStyledBorderSides(canvas, r, borderOuter, borderSides); break;
  }
  // The insets add up: fsLowered outside, a band of 3 and fsFlat inside take 2 + 3 + 1 pixels, so
  // a 100 by 100 rectangle with all sides returns 6, 6, 94, 94.
  if (borderWidth > 0) r = DrawBevelLines(canvas, r, borderColor, borderColor, borderWidth, borderSides);
  switch (borderInner) {
    case fsFlat:
      // The cut outline goes round all four sides and insets each of them; only the branch without
      // cut corners follows borderSides.
      if (cutInnerCorners) {
        // An outline without its four corner pixels.
        Line(canvas, fc, r.Left + 1, r.Top, r.Right - 1, r.Top);
        Line(canvas, fc, r.Left + 1, r.Bottom - 1, r.Right - 1, r.Bottom - 1);
        Line(canvas, fc, r.Left, r.Top + 1, r.Left, r.Bottom - 1);
        Line(canvas, fc, r.Right - 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
        r = r.Inflated(-1, -1);
      } else {
        r = DrawBevelLines(canvas, r, fc, fc, 1, borderSides);
      }
      break;
    case fsFlatBold: r = DrawBevelLines(canvas, r, fc, fc, 2, borderSides); break;
    case fsFlatRounded: r = rounded(r, color, false); break;
    case fsPopup: r = DrawBevelLines(canvas, r, borderHighlight, borderShadow, bevelWidth, borderSides); break;
    case fsStatus: r = DrawBevelLines(canvas, r, borderShadow, borderHighlight, bevelWidth, borderSides); break;
    default: r = DrawStyledBorderSides(canvas, r, borderInner, borderSides); break;
  }
  return r;
}

void DrawControlFrame(TCanvas& canvas, int width, int height, TFrameStyleEx frameStyle, TColor color,
                      TColor frameColor, TSides frameSides, bool skipBevel) {
  const TRect r{0, 0, width, height};
  // Clears a band two pixels wide on all sides first, so that a one-pixel frame, or one with sides
  // left out, keeps nothing of an earlier frame.
  if (!skipBevel) DrawBevelLines(canvas, r, color, color, 2, sdAllSides);
  if (frameStyle == fsFlat)
    DrawSideLines(canvas, r, frameColor, frameColor, frameSides);
  else if (frameStyle == fsFlatBold)
    DrawBevelLines(canvas, r, frameColor, frameColor, 2, frameSides);
  else if (color == clWindow)
    DrawStyledBorderSides(canvas, r, frameStyle, frameSides);
  else
    DrawColorBorderSides(canvas, r, color, frameStyle, frameSides);
}

void DrawGradientFrame(TCanvas& canvas, const TRect& rect, TGradientDirection direction, TColor startColor,
                       TColor endColor) {
  if (!FullColorDisplay()) return;
  QRegion area = canvas.State.Clip ? *canvas.State.Clip : canvas.LogicalToDevice(rect.ToQRect());
  // The gradient fill covers the whole rectangle, so the clip takes the inside out and leaves a
  // band of two pixels. The region is held in device coordinates, hence the conversion of both
  // rectangles. For 0, 0, 100, 50 the part from 2, 2 to 98, 48 stays as it was.
  canvas.State.Clip = area.subtracted(canvas.LogicalToDevice(rect.Inflated(-2, -2).ToQRect()));
  FillGradientRect(canvas, rect, direction, startColor, endColor, 1);
  canvas.State.Clip.reset();
}

void DrawGroupBarBackground(TCanvas& canvas, const TRect& rect, TRzVisualStyle visualStyle,
                            TRzGradientColorStyle colorStyle, TRzGroupBarGradientPath path, TColor startColor,
                            TColor stopColor) {
  // Nothing is painted in the classic style or without a full-colour display, so the caller must
  // provide a background of its own for these cases.
  if (visualStyle == vsClassic || !FullColorDisplay()) return;
  TColor first = startColor, second = stopColor;
  if (colorStyle != gcsCustom) GetGroupBarGradientColors(colorStyle, first, second);
  // Swapping after the lookup lets the path turn the preset colour pairs round as well as the
  // custom one.
  if (path == gpBottomToTop) std::swap(first, second);
  FillGradientRect(canvas, rect, gdHorizontalEnd, first, second, 1);
}

void RedrawWindowFrame(QWidget* window, const TRect& rect) {
  // update only schedules a repaint for the next pass of the event loop; nothing is painted before
  // this returns.
  if (window && window->isVisible() && !rect.IsEmpty()) window->update(rect.ToQRect());
}

void InvalidateTransparentChildren(QWidget* panel) {
  if (!panel) return;
  for (QObject* child : panel->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget) continue;
    // The property is looked up by name, so children of unrelated classes need no common base.
    // Only declared properties are found, not dynamic ones, and only direct children are visited.
    // Reading it as a number lets a bool that is true and an enum value of 1 both count.
    const int index = widget->metaObject()->indexOfProperty("Transparent");
    if (index >= 0 && widget->metaObject()->property(index).read(widget).toInt() == 1) widget->update();
  }
}

TRect CenteredRect(const TRect& rect, int width, int height) {
  // An odd pixel left over goes to the right or bottom: width 5 in 0 to 10 gives 2 to 7. A size
  // larger than the rectangle sticks out on both sides, so width 14 gives -2 to 12.
  const int left = (rect.Left + rect.Right - width) / 2, top = (rect.Top + rect.Bottom - height) / 2;
  return {left, top, left + width, top + height};
}

}  // namespace tavrino::rz
