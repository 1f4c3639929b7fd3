/*
 * Implements how paragraph borders and backgrounds are compared, copied, converted, stored in INI
 * data and painted. Per-side work is left to the two rectangle types: a property set is split into
 * four side flags and passed down to them. INI keys are built in the same layered way, from a
 * pattern that the outer type extends and the inner one completes. Painting applies the offsets,
 * turns line width and gap into pixels, picks a colour for the output mode and fills strips from
 * the inside outwards. Saving and loading must agree on key names and defaults.
 */
#include "richtext/style/rvborder.h"

#include "richtext/base/rvsimilarity.h"
#include "richtext/style/rvstyle.h"
#include "richtext/style/rvstyleini.h"

namespace tavrino::rv {

namespace {
// Puts word into the key pattern fs. A word that contains %s itself yields a pattern for the next
// level: "Border%s" with "Offsets%s" becomes "BorderOffsets%s", and that with "Left" becomes
// "BorderOffsetsLeft".
QString K(const QString& fs, const char* word) { return FormatKey(fs, QLatin1String(word)); }
}  // namespace

// A side whose flag is false keeps its present value, so settings from several sources can be
// layered by repeated calls.
void TRVRect::AssignValidProperties(const TRVRect& s, bool valL, bool valT, bool valR, bool valB) {
  if (valL) Left = s.Left;
  if (valT) Top = s.Top;
  if (valR) Right = s.Right;
  if (valB) Bottom = s.Bottom;
}

// The QRect setters move one edge and leave the opposite one alone, so the four steps do not
// disturb each other. With offsets of 5 pixels, edges 10 and 19 become 5 and 24, and the width
// grows from 10 to 20.
void TRVRect::InflateRect(QRect& rect, const TRVStyle& st) const {
  rect.setLeft(rect.left() - st.GetAsPixels(Left));
  rect.setTop(rect.top() - st.GetAsPixels(Top));
  rect.setRight(rect.right() + st.GetAsPixels(Right));
  rect.setBottom(rect.bottom() + st.GetAsPixels(Bottom));
}

// Horizontal and vertical offsets are scaled separately because a device may have different
// resolutions along X and Y.
void TRVRect::InflateRectSaD(QRect& rect, const TRVStyle& st, const TRVScreenAndDevice& sad) const {
  rect.setLeft(rect.left() - st.GetAsDevicePixelsX(Left, &sad));
  rect.setTop(rect.top() - st.GetAsDevicePixelsY(Top, &sad));
  rect.setRight(rect.right() + st.GetAsDevicePixelsX(Right, &sad));
  rect.setBottom(rect.bottom() + st.GetAsDevicePixelsY(Bottom, &sad));
}

// Here rect merely carries four numbers; its width() and height() have no meaning for offsets.
void TRVRect::AssignToRect(QRect& rect) const {
  rect.setCoords(Left, Top, Right, Bottom);
}

// Takes the larger number per side, for right and bottom as well as for left and top, so this is
// not a union of rectangles. With Left at 3, a rect.left() of 5 stays and one of 2 becomes 3.
void TRVRect::AssignToRectIfGreater(QRect& rect) const {
  if (rect.left() < Left) rect.setLeft(Left);
  if (rect.top() < Top) rect.setTop(Top);
  if (rect.right() < Right) rect.setRight(Right);
  if (rect.bottom() < Bottom) rect.setBottom(Bottom);
}

bool TRVRect::IsEqual(const TRVRect& v) const {
  return Left == v.Left && Top == v.Top && Right == v.Right && Bottom == v.Bottom;
}

bool TRVRect::IsAllEqual(TRVStyleLength v) const { return Left == v && Top == v && Right == v && Bottom == v; }

// An ignored side counts as equal, so with all four ignored the result is true whatever the values
// are.
bool TRVRect::IsEqualEx(const TRVRect& v, bool igL, bool igT, bool igR, bool igB) const {
  return (igL || Left == v.Left) && (igT || Top == v.Top) && (igR || Right == v.Right) &&
         (igB || Bottom == v.Bottom);
}

// The lengths are replaced in place and the type keeps no record of their unit, so the caller must
// know which unit they are in before and after.
void TRVRect::ConvertToDifferentUnits(const TRVStyle* st, TRVStyleUnits newUnits) {
  for (TRVStyleLength* v : {&Left, &Top, &Right, &Bottom}) *v = TRVStyle::GetAsDifferentUnitsOf(st, *v, newUnits);
}

// Adds the four side scores and divides the sum once, so a larger wht makes the offsets count for
// less. A wht of 0 is taken as 1 to avoid a division by zero. The fraction is dropped: a sum of
// 350 with wht 100 gives 3.
int TRVRect::SimilarityValue(const TRVRect& v, int weight, int wht) const {
  if (wht == 0) wht = 1;
  return (CompareInts(Left, v.Left, weight) + CompareInts(Top, v.Top, weight) +
          CompareInts(Right, v.Right, weight) + CompareInts(Bottom, v.Bottom, weight)) /
         wht;
}

// The default of 0 passed here must stay the same as in LoadFromINI, which falls back on it for a
// missing key.
void TRVRect::SaveToINI(IniFile& ini, const QString& section, const QString& fs, bool l, bool t, bool r,
                        bool b) const {
  if (l) WriteIntegerIfChanged(ini, section, K(fs, "Left"), 0, Left);
  if (r) WriteIntegerIfChanged(ini, section, K(fs, "Right"), 0, Right);
  if (t) WriteIntegerIfChanged(ini, section, K(fs, "Top"), 0, Top);
  if (b) WriteIntegerIfChanged(ini, section, K(fs, "Bottom"), 0, Bottom);
}

// Unlike saving, loading takes no side flags: all four sides are overwritten, and a missing key
// sets its side to 0.
void TRVRect::LoadFromINI(const IniFile& ini, const QString& section, const QString& fs) {
  Left = ReadInt(ini, section, K(fs, "Left"), 0);
  Right = ReadInt(ini, section, K(fs, "Right"), 0);
  Top = ReadInt(ini, section, K(fs, "Top"), 0);
  Bottom = ReadInt(ini, section, K(fs, "Bottom"), 0);
}

void TRVBooleanRect::SetValues(bool aLeft, bool aTop, bool aRight, bool aBottom) {
  Left = aLeft;
  Top = aTop;
  Right = aRight;
  Bottom = aBottom;
}

void TRVBooleanRect::AssignValidProperties(const TRVBooleanRect& s, bool valL, bool valT, bool valR, bool valB) {
  if (valL) Left = s.Left;
  if (valT) Top = s.Top;
  if (valR) Right = s.Right;
  if (valB) Bottom = s.Bottom;
}

bool TRVBooleanRect::IsEqual(const TRVBooleanRect& v) const { return IsEqual2(v.Left, v.Top, v.Right, v.Bottom); }

bool TRVBooleanRect::IsEqual2(bool l, bool t, bool r, bool b) const {
  return Left == l && Top == t && Right == r && Bottom == b;
}

bool TRVBooleanRect::IsAllEqual(bool v) const { return IsEqual2(v, v, v, v); }

bool TRVBooleanRect::IsEqualEx(const TRVBooleanRect& v, bool igL, bool igT, bool igR, bool igB) const {
  return (igL || Left == v.Left) && (igT || Top == v.Top) && (igR || Right == v.Right) &&
         (igB || Bottom == v.Bottom);
}

// The default is true, in line with the default constructor, so it must change in both places and
// in LoadFromINI together.
void TRVBooleanRect::SaveToINI(IniFile& ini, const QString& section, const QString& fs, bool l, bool t, bool r,
                               bool b) const {
  if (l) WriteBoolIfChanged(ini, section, K(fs, "Left"), true, Left);
  if (r) WriteBoolIfChanged(ini, section, K(fs, "Right"), true, Right);
  if (t) WriteBoolIfChanged(ini, section, K(fs, "Top"), true, Top);
  if (b) WriteBoolIfChanged(ini, section, K(fs, "Bottom"), true, Bottom);
}

// A missing key makes its side visible, whatever the flag was before the call.
void TRVBooleanRect::LoadFromINI(const IniFile& ini, const QString& section, const QString& fs) {
  Left = ReadBool(ini, section, K(fs, "Left"), true);
  Right = ReadBool(ini, section, K(fs, "Right"), true);
  Top = ReadBool(ini, section, K(fs, "Top"), true);
  Bottom = ReadBool(ini, section, K(fs, "Bottom"), true);
}

// Compares stored values, not appearance: two borders with style rvbNone are unequal if their
// colours differ, although neither draws a line.
bool TRVBorder::IsEqual(const TRVBorder& v) const {
  return Style == v.Style && Color == v.Color && Width == v.Width && InternalWidth == v.InternalWidth &&
         BorderOffsets.IsEqual(v.BorderOffsets) && VisibleBorders.IsEqual(v.VisibleBorders);
}

// Sides can be ignored one by one: borders that differ only in the left offset are equal when ig
// contains rvpiBorder_BO_Left.
bool TRVBorder::IsEqual_Para(const TRVBorder& v, TRVParaInfoProperties ig) const {
  return (ig.Has(rvpiBorder_Style) || Style == v.Style) && (ig.Has(rvpiBorder_Color) || Color == v.Color) &&
         (ig.Has(rvpiBorder_Width) || Width == v.Width) &&
         (ig.Has(rvpiBorder_InternalWidth) || InternalWidth == v.InternalWidth) &&
         BorderOffsets.IsEqualEx(v.BorderOffsets, ig.Has(rvpiBorder_BO_Left), ig.Has(rvpiBorder_BO_Top),
                                 ig.Has(rvpiBorder_BO_Right), ig.Has(rvpiBorder_BO_Bottom)) &&
         VisibleBorders.IsEqualEx(v.VisibleBorders, ig.Has(rvpiBorder_Vis_Left), ig.Has(rvpiBorder_Vis_Top),
                                  ig.Has(rvpiBorder_Vis_Right), ig.Has(rvpiBorder_Vis_Bottom));
}

// The set p works the other way round from ig in IsEqual_Para: a property in p is copied, one
// outside it stays as it was.
void TRVBorder::AssignValidProperties(const TRVBorder& s, TRVParaInfoProperties p) {
  if (p.Has(rvpiBorder_Style)) Style = s.Style;
  if (p.Has(rvpiBorder_Color)) Color = s.Color;
  if (p.Has(rvpiBorder_Width)) Width = s.Width;
  if (p.Has(rvpiBorder_InternalWidth)) InternalWidth = s.InternalWidth;
  BorderOffsets.AssignValidProperties(s.BorderOffsets, p.Has(rvpiBorder_BO_Left), p.Has(rvpiBorder_BO_Top),
                                      p.Has(rvpiBorder_BO_Right), p.Has(rvpiBorder_BO_Bottom));
  VisibleBorders.AssignValidProperties(s.VisibleBorders, p.Has(rvpiBorder_Vis_Left), p.Has(rvpiBorder_Vis_Top),
                                       p.Has(rvpiBorder_Vis_Right), p.Has(rvpiBorder_Vis_Bottom));
}

// Thickness of one side in the unit of Width, without BorderOffsets and regardless of which sides
// are visible. With Width 2 and InternalWidth 1, a single border gives 2, a double one 5 and a
// triple one 8.
TRVStyleLength TRVBorder::GetTotalWidth() const {
  switch (Style) {
    case rvbSingle: return Width;
    case rvbDouble: return 2 * Width + InternalWidth;
    case rvbTriple: return 3 * Width + 2 * InternalWidth;
    // One of the two lines is twice as thick, which makes 3 * Width plus one gap: 7 for Width 2
    // and InternalWidth 1. DrawBorderLines doubles a line in the same way, so the two must change
    // together.
    case rvbThickInside:
    case rvbThickOutside: return 3 * Width + InternalWidth;
    default: return 0;
  }
}

void TRVBorder::ConvertToDifferentUnits(const TRVStyle* st, TRVStyleUnits newUnits) {
  BorderOffsets.ConvertToDifferentUnits(st, newUnits);
  Width = TRVStyle::GetAsDifferentUnitsOf(st, Width, newUnits);
  InternalWidth = TRVStyle::GetAsDifferentUnitsOf(st, InternalWidth, newUnits);
}

// A higher result means more alike. A side counts as present only if the border has a style and
// the side is visible. Two borders without a style score 4 * 20000 = 80000; a border on four sides
// against none scores -80000.
int TRVBorder::SimilarityValue(const TRVBorder& v, int wht) const {
  // Protects the divisions by wht below. They are integer divisions, so the offset weight 100 /
  // wht becomes 0 once wht exceeds 100.
  if (wht == 0) wht = 1;
  const bool mine[4] = {VisibleBorders.Left, VisibleBorders.Top, VisibleBorders.Right, VisibleBorders.Bottom};
  const bool theirs[4] = {v.VisibleBorders.Left, v.VisibleBorders.Top, v.VisibleBorders.Right,
                          v.VisibleBorders.Bottom};
  const TRVStyleLength myOffs[4] = {BorderOffsets.Left, BorderOffsets.Top, BorderOffsets.Right, BorderOffsets.Bottom};
  const TRVStyleLength theirOffs[4] = {v.BorderOffsets.Left, v.BorderOffsets.Top, v.BorderOffsets.Right,
                                       v.BorderOffsets.Bottom};
  int both = 0, r = 0;
  for (int i = 0; i < 4; ++i) {
    const bool a = Style != rvbNone && mine[i], b = v.Style != rvbNone && theirs[i];
    if (a && b) {
      ++both;
      r += CompareInts(myOffs[i], theirOffs[i], 100 / wht);
    } else if (!a && !b) {
      r += 20000;
    } else {
      r -= 20000;
    }
  }
  // Colour, widths and style belong to the whole border, so they are scored once and multiplied by
  // the number of sides that both borders show. Without a shared side they do not count.
  if (both > 0)
    r += both * (CompareColors(Color, v.Color, 3333, 3000) + CompareInts(Width, v.Width, 1000 / wht) +
                 CompareInts(InternalWidth, v.InternalWidth, 1000 / wht) + (Style == v.Style ? 1000 : 0));
  return r;
}

// Style is stored as a plain number, so reordering the values of TRVBorderStyle would change the
// meaning of data already saved.
void TRVBorder::SaveToINI(IniFile& ini, const QString& section, const QString& fs, TRVParaInfoProperties p) const {
  if (p.Has(rvpiBorder_Width)) WriteIntegerIfChanged(ini, section, K(fs, "Width"), 1, Width);
  if (p.Has(rvpiBorder_Style)) WriteIntegerIfChanged(ini, section, K(fs, "Style"), 0, Style);
  if (p.Has(rvpiBorder_Color)) WriteIntegerIfChanged(ini, section, K(fs, "Color"), clWindowText, Color);
  if (p.Has(rvpiBorder_InternalWidth))
    WriteIntegerIfChanged(ini, section, K(fs, "InternalWidth"), 1, InternalWidth);
  // The key built here still contains %s, which the SaveToINI of the rectangle fills with the name
  // of a side.
  BorderOffsets.SaveToINI(ini, section, K(fs, "Offsets%s"), p.Has(rvpiBorder_BO_Left), p.Has(rvpiBorder_BO_Top),
                          p.Has(rvpiBorder_BO_Right), p.Has(rvpiBorder_BO_Bottom));
  VisibleBorders.SaveToINI(ini, section, K(fs, "Visible%s"), p.Has(rvpiBorder_Vis_Left),
                           p.Has(rvpiBorder_Vis_Top), p.Has(rvpiBorder_Vis_Right), p.Has(rvpiBorder_Vis_Bottom));
}

void TRVBorder::LoadFromINI(const IniFile& ini, const QString& section, const QString& fs) {
  Width = ReadInt(ini, section, K(fs, "Width"), 1);
  // The range keeps numbers beyond the known styles out of the cast. A style added after
  // rvbThickOutside would need the upper limit raised here.
  Style = static_cast<TRVBorderStyle>(ReadIntInRange(ini, section, K(fs, "Style"), 0, 0, rvbThickOutside));
  Color = ReadInt(ini, section, K(fs, "Color"), clWindowText);
  InternalWidth = ReadInt(ini, section, K(fs, "InternalWidth"), 1);
  BorderOffsets.LoadFromINI(ini, section, K(fs, "Offsets%s"));
  VisibleBorders.LoadFromINI(ini, section, K(fs, "Visible%s"));
}

// Offsets are compared even when both colours are clNone and nothing would be filled.
bool TRVBackgroundRect::IsEqual(const TRVBackgroundRect& v) const {
  return Color == v.Color && BorderOffsets.IsEqual(v.BorderOffsets);
}

bool TRVBackgroundRect::IsEqual_Para(const TRVBackgroundRect& v, TRVParaInfoProperties ig) const {
  return (ig.Has(rvpiBackground_Color) || Color == v.Color) &&
         BorderOffsets.IsEqualEx(v.BorderOffsets, ig.Has(rvpiBackground_BO_Left), ig.Has(rvpiBackground_BO_Top),
                                 ig.Has(rvpiBackground_BO_Right), ig.Has(rvpiBackground_BO_Bottom));
}

void TRVBackgroundRect::AssignValidProperties(const TRVBackgroundRect& s, TRVParaInfoProperties p) {
  if (p.Has(rvpiBackground_Color)) Color = s.Color;
  BorderOffsets.AssignValidProperties(s.BorderOffsets, p.Has(rvpiBackground_BO_Left), p.Has(rvpiBackground_BO_Top),
                                      p.Has(rvpiBackground_BO_Right), p.Has(rvpiBackground_BO_Bottom));
}

// Only the offset part is weakened by wht; the colour score is not divided. A wht of 0 is dealt
// with inside TRVRect::SimilarityValue.
int TRVBackgroundRect::SimilarityValue(const TRVBackgroundRect& v, int wht) const {
  return CompareColors(Color, v.Color, 10000, 50000) + BorderOffsets.SimilarityValue(v.BorderOffsets, 100, wht);
}

void TRVBackgroundRect::SaveToINI(IniFile& ini, const QString& section, const QString& fs,
                                  TRVParaInfoProperties p) const {
  if (p.Has(rvpiBackground_Color)) WriteIntegerIfChanged(ini, section, K(fs, "Color"), clNone, Color);
  BorderOffsets.SaveToINI(ini, section, K(fs, "Offsets%s"), p.Has(rvpiBackground_BO_Left),
                          p.Has(rvpiBackground_BO_Top), p.Has(rvpiBackground_BO_Right),
                          p.Has(rvpiBackground_BO_Bottom));
}

// If none of the keys exist, the result is the same as after Reset: clNone and four zero offsets.
void TRVBackgroundRect::LoadFromINI(const IniFile& ini, const QString& section, const QString& fs) {
  Color = ReadInt(ini, section, K(fs, "Color"), clNone);
  BorderOffsets.LoadFromINI(ini, section, K(fs, "Offsets%s"));
}

}  // namespace tavrino::rv

namespace tavrino::rv {

namespace {

// With rvcmColor the colour passes through unchanged, system colours included. The printer and
// grey modes first turn a system colour into a fixed one, because a grey value has to be computed
// from real colour components. The remaining modes give black.
TColor LineColorForMode(TColor color, TRVColorMode mode) {
  switch (mode) {
    case rvcmColor: return color;
    case rvcmPrinterColor: return SystemColorToFixed(color);
    case rvcmGrayScale: return ColorToGray(SystemColorToFixed(color));
    default: return clBlack;
  }
}

// Lines from the innermost outwards; w and g are the line thickness and gap per direction.
void DrawBorderLines(const TRVBorder& b, QRect rect, int wX, int wY, int gX, int gY, TColor color, TCanvas& canvas,
                     TRVGraphicInterface& gi) {
  // These four values mark the inner edge of the line being drawn. They start outside rect so that
  // the innermost line lies around the content and not on it.
  int l = rect.x() - 1, t = rect.y() - 1, r = RectRight(rect) + 1, bottom = RectBottom(rect) + 1;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = color;
  // Lines are painted as filled rectangles, so the pen is switched off to keep an outline from
  // making them thicker.
  canvas.Pen.Style = psClear;
  canvas.Pen.Width = 0;
  // A thick line counts as one line here; its extra thickness is added in the loop.
  const int lines = b.Style == rvbTriple ? 3 : (b.Style == rvbDouble || b.Style == rvbThickInside ||
                                                b.Style == rvbThickOutside)
                                                   ? 2
                                                   : 1;
  // Counting runs from the outside: k == 1 is the outermost line, and k == lines is the innermost
  // one, drawn first.
  for (int k = lines; k >= 1; --k) {
    // With a thickness of 1 and a gap of 2, rvbThickInside draws a line of 2, leaves 2 and draws a
    // line of 1. That makes 5, as GetTotalWidth gives for the same numbers.
    const bool thick = (k == 1 && b.Style == rvbThickOutside) || (k == 2 && b.Style == rvbThickInside);
    const int h = thick ? 2 * wY : wY;
    const int v = wX == wY ? h : (thick ? 2 * wX : wX);
    const TRVBooleanRect& vis = b.VisibleBorders;
    // Horizontal strips run between the outer left and right edges, vertical ones between the
    // outer top and bottom edges. Corners are therefore filled even if only one of the two sides
    // that meet there is visible.
    if (vis.Top) gi.FillRect(canvas, RectLTRB(l - v + 1, t - h + 1, r + v, t + 1));
    if (vis.Bottom) gi.FillRect(canvas, RectLTRB(l - v + 1, bottom, r + v, bottom + h));
    if (vis.Right) gi.FillRect(canvas, RectLTRB(r, t - h + 1, r + v, bottom + h));
    if (vis.Left) gi.FillRect(canvas, RectLTRB(l - v + 1, t - h + 1, l + 1, bottom + h));
    // Steps over the line just drawn and the gap. Hidden sides move too, because their edges still
    // decide how far the strips of the visible sides extend.
    l -= gX + v;
    r += gX + v;
    t -= gY + h;
    bottom += gY + h;
  }
  // Only the pen width is set again here; pen style and brush stay as chosen above.
  canvas.Pen.Width = 1;
}

}  // namespace

// The rectangle is passed by value, so inflating it leaves the caller's copy alone. One thickness
// and one gap serve both directions.
void TRVBorder::Draw(QRect rect, TCanvas& canvas, const TRVStyle& st, TRVGraphicInterface& gi) const {
  if (Style == rvbNone) return;
  BorderOffsets.InflateRect(rect, st);
  const int w = st.GetAsPixels(Width), g = st.GetAsPixels(InternalWidth);
  DrawBorderLines(*this, rect, w, w, g, g, LineColorForMode(Color, rvcmColor), canvas, gi);
}

// Follows the steps of Draw, but converts width and gap once per axis. On a device with 600 dots
// per inch across and 300 down, a vertical line needs twice as many pixels as a horizontal one to
// look equally thick.
void TRVBorder::DrawSaD(QRect rect, TCanvas& canvas, const TRVStyle& st, const TRVScreenAndDevice& sad,
                        TRVColorMode colorMode, TRVGraphicInterface& gi) const {
  if (Style == rvbNone) return;
  BorderOffsets.InflateRectSaD(rect, st, sad);
  DrawBorderLines(*this, rect, st.GetAsDevicePixelsX(Width, &sad), st.GetAsDevicePixelsY(Width, &sad),
                  st.GetAsDevicePixelsX(InternalWidth, &sad), st.GetAsDevicePixelsY(InternalWidth, &sad),
                  LineColorForMode(Color, colorMode), canvas, gi);
}

void TRVBackgroundRect::Draw(const QRect& rect, TCanvas& canvas, bool, TRVColorMode colorMode,
                             TRVGraphicInterface& gi) const {
  // The two black-and-white modes have to leave here: LineColorForMode returns clBlack for them,
  // so the background would become a solid black block.
  if (Color == clNone || colorMode == rvcmBlackAndWhite || colorMode == rvcmBlackOnWhite) return;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = LineColorForMode(Color, colorMode);
  canvas.Pen.Style = psClear;
  gi.FillRect(canvas, QRect(rect.x(), rect.y(), rect.width() + 1, rect.height() + 1));
  // These are fixed values and not the state found on entry, so a caller that needs another pen
  // style or brush must set it again after this call.
  canvas.Pen.Style = psSolid;
  canvas.Brush.Style = bsClear;
}

}  // namespace tavrino::rv
