/*
 * Paints the small glyphs of the controls: arrows, close cross, check box and radio button. Arrows
 * and cross are placed around the centre that GlyphCenter gives and filled through a GlyphBrush,
 * which changes the canvas for its lifetime. The check box is painted straight onto the canvas,
 * while the radio button is put together pixel by pixel in an image and then copied. Arrows,
 * cross, tick and radio outline have fixed pixel sizes and do not scale with the rectangle.
 */
#include "controls/base/glyphs.h"

#include <QImage>
#include <array>

#include "controls/base/borders.h"
#include "controls/base/colormath.h"
#include "controls/base/gradient.h"
#include "controls/base/imagelist.h"
#include "platform/graphics/canvas.h"
#include "platform/system/sysinfo.h"

namespace tavrino::rz {
namespace {

struct Center {
  int X, Y;
};

// The centre of a glyph rectangle: one row up for an even height.
Center GlyphCenter(const TRect& r) {
  int h = r.Bottom - r.Top;
  // Integer division picks the pixel: a 13 by 13 rectangle at 0, 0 gives (6, 6), a 16 by 16 one
  // gives (8, 7).
  return {r.Left + (r.Right - r.Left) / 2, r.Top + h / 2 - (h % 2 == 0 ? 1 : 0)};
}

// Disabled glyphs are grey; classic arrows turn dark grey on a brush too dark to show black.
TColor GlyphColor(const TCanvas& canvas, bool enabled, bool testBrush) {
  if (!enabled) return clBtnShadow;
  // Reads the brush as the caller left it, so this has to run before a GlyphBrush replaces the
  // colour; as a constructor argument it does.
  if (testBrush && ColorsAreSimilar(canvas.Brush.Color, clBlack)) return cl3DDkShadow;
  return clBlack;
}

// Fills with the brush in Color and a clear pen, then leaves the pen solid and the brush colour as it was.
class GlyphBrush {
 public:
  GlyphBrush(TCanvas& canvas, TColor color) : FCanvas(canvas), FSaved(canvas.Brush.Color) {
    canvas.Brush.Color = color;
    canvas.Brush.Style = bsSolid;
    canvas.Pen.Style = psClear;
  }
  ~GlyphBrush() {
    FCanvas.Pen.Style = psSolid;
    FCanvas.Brush.Color = FSaved;
  }
  // Both ends are included: x1 = 3 and x2 = 9 fill 7 pixels, and equal ends fill one.
  void Run(int x1, int x2, int y) { FCanvas.FillRect(QRect(x1, y, x2 - x1 + 1, 1)); }
  void Column(int x, int y1, int y2) { FCanvas.FillRect(QRect(x, y1, 1, y2 - y1 + 1)); }
  void Polygon(std::initializer_list<QPoint> points) {
    std::vector<QPoint> v(points);
    FCanvas.Polygon(v);
  }

 private:
  TCanvas& FCanvas;
  TColor FSaved;
};

// Picks the fill by state: pressed and disabled come first, then focus, then read-only. A focused
// read-only box takes the read-only colour if ReadOnlyColorOnFocus is set, and dsHot is filled
// like the normal state.
TColor StateFillColor(uint8_t drawState, bool focused, const TGlyphColors& c) {
  switch (drawState) {
    case dsPressed: return DarkenColor(c.FocusColor, 20);
    case dsDisabled: return c.DisabledColor;
    default:
      if (focused) return (c.ReadOnly && c.ReadOnlyColorOnFocus) ? c.ReadOnlyColor : c.FocusColor;
      return c.ReadOnly ? c.ReadOnlyColor : c.FillColor;
  }
}

}  // namespace

void DrawDropDownArrow(TCanvas& canvas, const TRect& rect, uint8_t style, bool down, bool enabled) {
  // From Vista on the classic arrow is used whatever the style asks for.
  (void)style;
  const Center c = GlyphCenter(rect);
  GlyphBrush brush(canvas, GlyphColor(canvas, enabled, true));
  const int y = c.Y + 2;
  // Builds the triangle from its tip upwards: in a 13 by 13 rectangle at 0, 0 row 0 is the pixel
  // (6, 8) and row 3 covers x 3 to 9 at y 5.
  for (int row = 0; row < 4; ++row) brush.Run(c.X - row, c.X + row, y - row);
}

void DrawArrowGlyph(TCanvas& canvas, const TRect& rect, uint8_t style, uint8_t direction, bool down, bool enabled) {
  const Center c = GlyphCenter(rect);
  GlyphBrush brush(canvas, GlyphColor(canvas, enabled, true));
  int x = c.X, y = c.Y;
  if (style == gsThemed) {
    switch (direction) {
      case adUp:
        y = c.Y + 4;
        brush.Polygon({{x, y - 5}, {x + 4, y}, {x + 1, y}, {x, y - 2}, {x - 1, y}, {x - 4, y}});
        break;
      case adDown:
        y = c.Y + 2;
        brush.Polygon({{x, y}, {x - 3, y - 4}, {x, y - 4}, {x, y - 3}, {x + 1, y - 4}, {x + 4, y - 4}});
        break;
      case adLeft:
        x = c.X - 1;
        brush.Polygon({{x, y}, {x + 4, y - 4}, {x + 4, y - 1}, {x + 3, y}, {x + 4, y + 1}, {x + 4, y + 4}});
        break;
      default:
        x = c.X - 3;
        brush.Polygon({{x + 4, y}, {x, y + 4}, {x, y + 1}, {x + 1, y}, {x, y - 1}, {x, y - 4}});
        break;
    }
    return;
  }
  // Classic triangles of 1, 3, 5 and 7 pixels.
  switch (direction) {
    case adUp:
      y = c.Y + 1;
      for (int i = 0; i < 4; ++i) brush.Run(x - i, x + i, y - 3 + i);
      break;
    case adDown:
      y = c.Y + 1;
      for (int i = 0; i < 4; ++i) brush.Run(x - i, x + i, y - i);
      break;
    case adLeft:
      x = c.X - 2;
      for (int i = 0; i < 4; ++i) brush.Column(x + i, y - i, y + i);
      break;
    default:
      x = c.X - 2;
      // Mirrors the left arrow over the same four columns, c.X - 2 to c.X + 1: i = 0 puts the tip
      // on the right and i = 3 the base on the left.
      for (int i = 0; i < 4; ++i) brush.Column(x + 3 - i, y - i, y + i);
      break;
  }
}

void DrawCloseCross(TCanvas& canvas, const TRect& rect, TColor color) {
  const Center c = GlyphCenter(rect);
  const int cx = c.X, a = c.Y;
  GlyphBrush brush(canvas, color);
  // Low or narrow rectangles get a cross of 3 pixels to either side; the larger one spans cx - 4
  // to cx + 5. So 12 by 12 takes the larger and 12 by 10 the smaller.
  if (rect.Height() <= 10 || rect.Width() < 9)
    brush.Polygon({{cx, a - 1},
                   {cx + 1, a - 2},
                   {cx + 3, a - 2},
                   {cx + 1, a},
                   {cx + 3, a + 3},
                   {cx + 1, a + 2},
                   {cx, a + 1},
                   {cx - 3, a + 3},
                   {cx - 3, a + 2},
                   {cx - 1, a},
                   {cx - 3, a - 2},
                   {cx - 1, a - 2},
                   {cx - 1, a - 1}});
  else
    brush.Polygon({{cx, a - 1},
                   {cx + 2, a - 3},
                   {cx + 5, a - 3},
                   {cx + 2, a},
                   {cx + 5, a + 4},
                   {cx + 2, a + 3},
                   {cx, a + 1},
                   {cx - 2, a + 4},
                   {cx - 4, a + 3},
                   {cx - 1, a},
                   {cx - 4, a - 3},
                   {cx - 1, a - 3}});
}

void DrawCloseButtonGlyph(TCanvas& canvas, const TRect& rect, uint8_t style, bool down, bool enabled) {
  DrawCloseCross(canvas, rect, GlyphColor(canvas, enabled, false));
}

void DrawCheckTick(TCanvas& canvas, int left, int top, TColor color) {
  // Offsets from the box corner: seven columns, x 3 to 9, of three pixels each, running down to
  // (5, 9) and up again to (9, 3).
  static constexpr int kTick[21][2] = {{3, 5}, {3, 6}, {3, 7}, {4, 6}, {4, 7}, {4, 8}, {5, 7},
                                       {5, 8}, {5, 9}, {6, 6}, {6, 7}, {6, 8}, {7, 5}, {7, 6},
                                       {7, 7}, {8, 4}, {8, 5}, {8, 6}, {9, 3}, {9, 4}, {9, 5}};
  for (const auto& p : kTick) canvas.SetPixel(left + p[0], top + p[1], color);
}

void DrawCheckBoxGlyph(TCanvas& canvas, const TRect& rect, TCheckBoxState state, uint8_t drawState, bool focused,
                       TRzButtonHotTrackStyle hotTrackStyle, TGlyphColors colors) {
  if (drawState == dsHot && hotTrackStyle == htsFrame) colors.FrameColor = colors.HotEndColor;
  const TRect inner = DrawBox(canvas, rect, colors.FrameColor);
  if (drawState == dsDisabled) colors.TickColor = clBtnShadow;
  canvas.Brush.Color = StateFillColor(drawState, focused, colors);
  canvas.Brush.Style = bsSolid;
  canvas.FillRect(inner.ToQRect());
  if (state == cbChecked) {
    DrawCheckTick(canvas, rect.Left, rect.Top, colors.TickColor);
  } else if (state == cbGrayed) {
    canvas.Brush.Color = colors.TickColor;
    canvas.FillRect(inner.Inflated(-2, -2).ToQRect());
  }
  // Comes after the fill, which would otherwise cover it. With htsFrame this second box has the
  // same colour as the outer one, so the hot frame looks thicker.
  if (drawState == dsHot) {
    if (hotTrackStyle == htsInterior)
      DrawGradientFrame(canvas, inner, gdDiagonalDown, colors.HotStartColor, colors.HotEndColor);
    else
      DrawBox(canvas, inner, colors.HotEndColor);
  }
}

void DrawRadioGlyph(TCanvas& canvas, const TRect& rect, bool checked, uint8_t drawState, bool focused,
                    TRzButtonHotTrackStyle hotTrackStyle, TGlyphColors colors, TColor backColor, bool transparent,
                    TColor maskColor) {
  const int w = rect.Width(), h = rect.Height();
  // An empty image cannot be drawn into, and the clamp in get needs w - 1 and h - 1 to be at least
  // 0.
  if (w <= 0 || h <= 0) return;
  const bool full = FullColorDisplay();
  const bool hotFrame = drawState == dsHot && hotTrackStyle == htsFrame;
  QImage bitmap(w, h, QImage::Format_RGB32);
  auto set = [&](int x, int y, TColor c) {
    if (x >= 0 && y >= 0 && x < w && y < h) bitmap.setPixel(x, y, ToQRgb(c));
  };
  auto get = [&](int x, int y) { return FromQRgb(bitmap.pixel(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1))); };
  bitmap.fill(ToQRgb(StateFillColor(drawState, focused, colors)));

  const TColor f = hotFrame ? colors.HotEndColor : colors.FrameColor;
  const TColor lf = full ? LightenColor(f, 10) : f;
  // The image has no alpha channel, so the pixels outside the circle need a real colour: maskColor
  // when transparent, where the soft edges take it as well, otherwise backColor.
  const TColor k = transparent ? maskColor : backColor;
  TColor e, v;
  if (transparent)
    e = v = maskColor;
  else if (full)
    e = BlendColors(f, backColor, 128), v = BlendColors(f, backColor, 40);
  else
    e = f, v = backColor;

  if (drawState == dsHot && full) {
    if (hotTrackStyle == htsFrame) {
      for (auto [x, y] : {std::pair{5, 1}, {6, 1}, {7, 1}, {1, 5}, {11, 5}, {1, 6}, {11, 6}, {1, 7}, {11, 7}, {5, 11},
                          {6, 11}, {7, 11}})
        set(x, y, lf);
      for (auto [x, y] : {std::pair{4, 1}, {8, 1}, {1, 4}, {11, 4}, {1, 8}, {11, 8}, {4, 11}, {8, 11}}) set(x, y, f);
    } else {
      // The gradient shows only as a ring: not inside the inset square nor on the two bars.
      const QImage gradient = GradientBitmap(w, h, gdDiagonalDown, colors.HotStartColor, colors.HotEndColor, 1);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // At 13 by 13 the inset covers 4 to 8 both ways and the bars add points such as (6, 3)
          // and (3, 6): those keep the fill, while (3, 3) takes the gradient.
          const bool inset = x >= 4 && x < w - 4 && y >= 4 && y < h - 4;
          const bool bars = (x >= 5 && x < 8 && y >= 3 && y < 10) || (x >= 3 && x < 10 && y >= 5 && y < 8);
          if (!inset && !bars) bitmap.setPixel(x, y, gradient.pixel(x, y));
        }
    }
  }

  // One letter for each pixel, read by the switch below: k lies outside the circle, e and v are
  // its soft edge, F and L the frame and its lighter tone, and a dot leaves the fill or hot
  // drawing in place.
  static constexpr std::array<const char*, 13> kOutline = {
      "kkkveLFLevkkk", "kkeF.....Fekk", "keL.......Lek", "vF.........Fv", "e...........e",
      "L...........L", "F...........F", "L...........L", "e...........e", "vF.........Fv",
      "keL.......Lek", "kkeF.....Fekk", "kkkveLFLevkkk"};
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 13; ++x) switch (kOutline[static_cast<size_t>(y)][x]) {
        case 'k': set(x, y, k); break;
        case 'e': set(x, y, e); break;
        case 'v': set(x, y, v); break;
        case 'F': set(x, y, f); break;
        case 'L': set(x, y, lf); break;
        default: break;
      }

  auto blend = [&](std::initializer_list<std::pair<int, int>> points, uint8_t alpha) {
    // Mixes the frame colour with the pixel already there, so fill, hot drawing and outline must
    // be in place first.
    for (auto [x, y] : points) set(x, y, BlendColors(f, get(x, y), alpha));
  };
  const auto corners8 = {std::pair{4, 1}, {8, 1}, {1, 4}, {11, 4}, {1, 8}, {11, 8}, {4, 11}, {8, 11}};
  const auto sixteen = {std::pair{5, 1}, {7, 1}, {3, 2}, {9, 2}, {2, 3}, {10, 3}, {1, 5}, {11, 5},
                        {1, 7},          {11, 7}, {2, 9}, {10, 9}, {3, 10}, {9, 10}, {5, 11}, {7, 11}};
  if (full && hotFrame) {
    // The hot ring drawn above already covers points such as (4, 1), so the shading moves inward,
    // there to (4, 2).
    blend({{3, 2}, {9, 2}, {2, 3}, {10, 3}, {2, 9}, {10, 9}, {3, 10}, {9, 10}}, 150);
    blend({{4, 2}, {8, 2}, {2, 4}, {10, 4}, {2, 8}, {10, 8}, {4, 10}, {8, 10}}, 80);
  } else if (full) {
    blend(corners8, 128);
    blend(sixteen, 80);
    blend({{6, 1}, {1, 6}, {11, 6}, {6, 11}}, 40);
  } else {
    for (auto [x, y] : corners8) set(x, y, f);
    for (auto [x, y] : sixteen) set(x, y, 0x00C0C0C0);
  }

  if (checked) {
    const TColor m = drawState == dsDisabled ? clBtnShadow : colors.TickColor;
    // The dot is 5 by 5 without its corners, 9 + 4 + 8 = 21 pixels. (4, 4) is one of those corners
    // and still shows the fill, which the eight edge pixels are blended with.
    const TColor me = full ? BlendColors(m, get(4, 4), 153) : m;
    for (int y = 5; y < 8; ++y)
      for (int x = 5; x < 8; ++x) set(x, y, m);
    for (auto [x, y] : {std::pair{6, 4}, {4, 6}, {8, 6}, {6, 8}}) set(x, y, m);
    for (auto [x, y] : {std::pair{5, 4}, {7, 4}, {4, 5}, {8, 5}, {4, 7}, {8, 7}, {5, 8}, {7, 8}}) set(x, y, me);
  }
  canvas.DrawImage(QRect(rect.Left, rect.Top, w, h), bitmap);
}

void CustomGlyphSize(bool useCustom, const TCustomImageList* images, const QImage& strip, int numGlyphs,
                     int& width, int& height) {
  if (useCustom && images && images->Count() > 0) {
    width = images->Width();
    height = images->Height();
  } else if (useCustom && !strip.isNull()) {
    // The strip holds numGlyphs pictures side by side: 78 pixels with 6 glyphs give 13. numGlyphs
    // must not be 0, and a remainder is lost.
    width = strip.width() / numGlyphs;
    height = strip.height();
  } else {
    width = height = 13;
  }
}

}  // namespace tavrino::rz
