// Putting text styles on a canvas and drawing runs of text with them.
#include <algorithm>
#include <climits>
#include <cmath>

#include "richtext/base/rvdraw.h"
#include "richtext/base/rvtext.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// Under the default rounding mode nearbyint sends exact halves to the even neighbour: 2.5 gives 2
// and 3.5 gives 4.
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

bool IsHover(TRVTextDrawStates s) { return s.Has(rvtsHover); }

// The grey or black-and-white decisions compare luminances of the printed (fixed) colours.
int Luminance(TColor c) { return ColorLuminance(SystemColorToFixed(c)); }

QString RunText(const QByteArray& s) { return RawUnicodeToString(s); }

// The byte goes through unsigned char because plain char may be signed: a non-breaking space, 160,
// could otherwise come out as -96 and match nothing. In a Unicode run i counts UTF-16 units of
// text, otherwise bytes of s.
int CharCode(const QByteArray& s, const QString& text, bool unicode, int i) {
  return unicode ? text[i].unicode() : static_cast<unsigned char>(s[i]);
}

// The extent of the run after each of its count characters, as the layout measured it: a soft hyphen inside
// the line (or another invisible character) takes no room.
std::vector<int> RunExtents(TCanvas& canvas, const QByteArray& s, bool unicode, int count, TRVGraphicInterface& gi) {
  // The array is sized by count, so count has to be the number of characters measured in s: the
  // length of the decoded text for a Unicode run, the byte length otherwise.
  std::vector<int> extents(static_cast<size_t>(count), 0);
  QSize size;
  int fit = 0;
  // INT_MAX as the width limit keeps the measurement from stopping early, so each character gets
  // its extent.
  GetTextFit(canvas, s, gi, size, unicode ? TRVItemOptions(rvioUnicode) : TRVItemOptions(0), extents.data(), fit,
             INT_MAX);
  return extents;
}

}  // namespace

// A horizontal scale or a quality setting sends the style through a logical font. Draw and
// ApplyTextColor ask the same question again and have to reach the answer Apply reached, because
// the underline is handled differently on the two routes.
bool TCustomRVFontInfo::CanUseCanvasFont(const TRVStyle* rvStyle, bool canUseFontQuality) const {
  return CharScale == 100 && !(canUseFontQuality && rvStyle && rvStyle->FontQuality != fqDefault);
}

void TCustomRVFontInfo::AssignToLogFont(TLogFont& lf, TCanvas& canvas, bool canUseCustomPPI, bool canUseFontQuality,
                                        bool excludeUnderline, bool toFormatCanvas, const TRVStyle* rvStyle) const {
  lf = TLogFont();
  int ppi = canvas.Font.PixelsPerInch;
  auto* fonts = dynamic_cast<const TFontInfos*>(Collection());
  // The formatting canvas comes first, then the resolution set on the collection, then the
  // canvas's own; a collection resolution of 0 counts as not set.
  if (toFormatCanvas)
    ppi = RVPrecisionPPI;
  else if (canUseCustomPPI && fonts && fonts->PixelsPerInch != 0)
    ppi = fonts->PixelsPerInch;
  // A negative height asks for the character height without internal leading, which is what a
  // point size means: 10 points at 96 pixels per inch give -13.
  lf.lfHeight = -RV_MulDiv(Size, ppi, 72);
  lf.lfWeight = (Style & fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (Style & fsItalic) ? 1 : 0;
  lf.lfStrikeOut = (Style & fsStrikeOut) ? 1 : 0;
  lf.lfUnderline = (!excludeUnderline && (Style & fsUnderline)) ? 1 : 0;
  lf.lfCharSet = Charset;
  lf.lfFaceName = FontName;
  lf.lfQuality = canUseFontQuality && rvStyle ? rvStyle->FontQuality : 0;
}

// Reads the metrics of whatever font is on the canvas, so the full-size font must be selected
// before the call. The result is a positive height, and 0 stands for a style that is neither
// subscript nor superscript.
int TCustomRVFontInfo::ScriptHeight(TCanvas& canvas, TRVGraphicInterface& gi) const {
  if (SubSuperScriptType == rvsssNormal) return 0;
  if (auto otm = GetOutlineTextMetricsAlloc(canvas, gi)) {
    int h = SubSuperScriptType == rvsssSubscript ? otm->otmptSubscriptSizeY : otm->otmptSuperscriptSizeY;
    // A third of the full height is the lower limit, whatever size the font itself suggests.
    return std::max(h, otm->otmTextMetrics.tmHeight / 3);
  }
  // Without outline metrics the script takes two thirds of the font height: -13 becomes -8.67,
  // rounds to -9 and returns 9.
  return std::abs(RoundHalfEven(canvas.Font.Height * 2.0 / 3.0));
}

// Selects the style's font on the canvas by one of two routes, then sets direction and character
// spacing. A caller that already knows the script height passes extraScriptHeight, which replaces
// the measurement; colours are left to ApplyColor.
void TCustomRVFontInfo::Apply(TCanvas& canvas, TRVBiDiMode defBiDiMode, bool canUseCustomPPI, bool canUseFontQuality,
                              const int* extraScriptHeight, bool ignoreSubSuperScript, bool toFormatCanvas,
                              TRVStyle& rvStyle) const {
  TRVGraphicInterface& gi = rvStyle.GraphicInterface();
  const bool script = !ignoreSubSuperScript && SubSuperScriptType != rvsssNormal;
  if (CanUseCanvasFont(&rvStyle, canUseFontQuality)) {
    TCanvasFont& font = canvas.Font;
    if (font.Style != Style) font.Style = Style;
    auto* fonts = dynamic_cast<const TFontInfos*>(Collection());
    if (toFormatCanvas)
      font.Height = -RV_MulDiv(Size, RVPrecisionPPI, 72);
    else if (canUseCustomPPI && fonts && fonts->PixelsPerInch != 0)
      font.Height = -RV_MulDiv(Size, fonts->PixelsPerInch, 72);
    else
      font.SetSize(Size);
    font.Name = FontName;
    if (font.Charset != Charset) font.Charset = Charset;
    font.Width = 0;
    // This has to follow the assignments above, since ScriptHeight measures the font at its full
    // size before the height is replaced.
    if (script) font.Height = -(extraScriptHeight ? *extraScriptHeight : ScriptHeight(canvas, gi));
  } else {
    // The underline is always drawn by hand for a logical font.
    TLogFont lf;
    AssignToLogFont(lf, canvas, canUseCustomPPI, canUseFontQuality, true, toFormatCanvas, &rvStyle);
    // The full-size font is selected first so that ScriptHeight measures it and not the font left
    // by an earlier run.
    gi.SetLogFont(canvas, lf);
    if (script) {
      lf.lfHeight = -(extraScriptHeight ? *extraScriptHeight : ScriptHeight(canvas, gi));
      gi.SetLogFont(canvas, lf);
    }
    TTextMetric tm;
    // The average width is taken after the final height is set, so that a scaled subscript is
    // stretched from its own width. An average of 7 at a scale of 150 gives 10, the fraction being
    // dropped.
    int average = gi.GetTextMetrics(canvas, tm) ? tm.tmAveCharWidth : gi.TextWidth(canvas, u"x");
    lf.lfWidth = average * CharScale / 100;
    gi.SetLogFont(canvas, lf);
  }
  ApplyBiDiMode(canvas, defBiDiMode, toFormatCanvas, rvStyle);
}

void TCustomRVFontInfo::ApplyBiDiMode(TCanvas& canvas, TRVBiDiMode defBiDiMode, bool toFormatCanvas,
                                      TRVStyle& rvStyle) const {
  TRVGraphicInterface& gi = rvStyle.GraphicInterface();
  // A direction set on the style wins over the default one, which usually belongs to the
  // surroundings of the run.
  const TRVBiDiMode mode = BiDiMode != rvbdUnspecified ? BiDiMode : defBiDiMode;
  switch (mode) {
    case rvbdLeftToRight:
      gi.SetTextCharacterExtra(canvas, 0);
      gi.SetTextAlign(canvas, 0);
      break;
    case rvbdRightToLeft:
      gi.SetTextCharacterExtra(canvas, 0);
      gi.SetTextAlign(canvas, TA_RTLREADING);
      break;
    default:
      // Extra spacing is applied only to text with no direction; the two cases above set it to 0,
      // so CharSpacing has no effect on a run with a direction.
      gi.SetTextCharacterExtra(canvas, ScaleUpToPrecision(rvStyle.GetAsPixels(CharSpacing), toFormatCanvas));
      break;
  }
}

// Replaces the spacing set by ApplyBiDiMode with one computed for the output device. It returns
// false, leaving the canvas alone, when there is no spacing or the style has its own direction.
bool TCustomRVFontInfo::ApplyDeviceCharSpacing(TCanvas& canvas, TRVStyle& rvStyle, const TRVScreenAndDevice& sad,
                                               bool precision) const {
  if (CharSpacing == 0 || BiDiMode != rvbdUnspecified) return false;
  rvStyle.GraphicInterface().SetTextCharacterExtra(
      canvas, ScaleUpToPrecision(rvStyle.GetAsDevicePixelsX(CharSpacing, &sad), precision));
  return true;
}

void TCustomRVFontInfo::ApplyColor(TCanvas& canvas, const TRVStyle& rvStyle, TRVTextDrawStates drawState,
                                   bool printing, TRVColorMode colorMode) const {
  ApplyTextColor(canvas, rvStyle, drawState, printing, colorMode);
  ApplyBackColor(canvas, rvStyle, drawState, printing, colorMode);
}

// Selection is tested first, then hover, then printing, so a selected run shows the selection
// colour even when it is hovered or printed. The disabled colour applies only to unselected text,
// and not to printed text unless it is hovered.
void TCustomRVFontInfo::ApplyTextColor(TCanvas& canvas, const TRVStyle& rvStyle, TRVTextDrawStates drawState,
                                       bool printing, TRVColorMode colorMode) const {
  TCanvasFont& font = canvas.Font;
  // Only a canvas font receives the hover underline here. For a logical font Draw works it out
  // again from HoverEffects.
  if (IsHover(drawState) && HoverEffects.Has(rvheUnderline) && CanUseCanvasFont(&rvStyle, !printing))
    font.Style |= fsUnderline;
  const bool disabled = drawState.Has(rvtstControlDisabled) && rvStyle.DisabledFontColor != clNone;
  if (drawState.Has(rvtsSelected)) {
    TColor c = drawState.Has(rvtsControlFocused) ? rvStyle.SelTextColor : rvStyle.InactiveSelTextColor;
    // A selection colour of clNone means that selected text keeps the style's own colour.
    font.Color = c == clNone ? Color : c;
  } else if (!IsHover(drawState) && printing) {
    switch (colorMode) {
      case rvcmColor: font.Color = Color; break;
      case rvcmPrinterColor: font.Color = SystemColorToFixed(Color); break;
      case rvcmGrayScale: font.Color = ColorToGray(SystemColorToFixed(Color)); break;
      case rvcmBlackAndWhite:
        // With no back colour, white text stays white and any other colour becomes black. With
        // one, the text turns white when it is at least as light as its background; ApplyBackColor
        // makes the opposite choice from the same comparison.
        if (BackColor == clNone)
          font.Color = ColorToRGB(SystemColorToFixed(Color)) == clWhite ? clWhite : clBlack;
        else
          font.Color = Luminance(Color) >= Luminance(BackColor) ? clWhite : clBlack;
        break;
      case rvcmBlackOnWhite: font.Color = clBlack; break;
      default: break;
    }
  } else if (!IsHover(drawState)) {
    font.Color = disabled ? rvStyle.DisabledFontColor : Color;
  } else if (disabled) {
    font.Color = rvStyle.DisabledFontColor;
  } else {
    // The style's hover colour comes first, then the one of the style sheet, and then the normal
    // text colour.
    TColor c = HoverColor != clNone ? HoverColor : rvStyle.HoverColor;
    font.Color = c == clNone ? Color : c;
  }
}

void TCustomRVFontInfo::ApplyBackColor(TCanvas& canvas, const TRVStyle& rvStyle, TRVTextDrawStates drawState,
                                       bool printing, TRVColorMode colorMode) const {
  TBrush& brush = canvas.Brush;
  TColor c;
  if (drawState.Has(rvtsSelected)) {
    // A selection colour of clNone clears the brush below: nothing is drawn behind the selected text, its own
    // back colour included, and never a box of clNone (which paints white).
    c = drawState.Has(rvtsControlFocused) ? rvStyle.SelColor : rvStyle.InactiveSelColor;
  } else if (IsHover(drawState)) {
    c = HoverBackColor;
  } else if (printing) {
    switch (colorMode) {
      case rvcmColor: c = BackColor; break;
      case rvcmPrinterColor: c = SystemColorToFixed(BackColor); break;
      case rvcmGrayScale: c = ColorToGray(SystemColorToFixed(BackColor)); break;
      case rvcmBlackAndWhite:
        // Mirrors the test in ApplyTextColor so that text and background never get the same
        // colour: darker text gives black on white, and lighter or equally light text gives white
        // on black.
        c = BackColor == clNone ? clNone : (Luminance(Color) < Luminance(BackColor) ? clWhite : clBlack);
        break;
      case rvcmBlackOnWhite: c = clNone; break;
      default:
        // An unknown colour mode keeps the colour already on the brush and only brings the brush
        // style into line with it.
        brush.Style = brush.Color == clNone ? bsClear : bsSolid;
        return;
    }
  } else {
    c = BackColor;
  }
  brush.Color = c;
  brush.Style = c == clNone ? bsClear : bsSolid;
}

// ---------------------------------------------------------------------------------------------------------

void DrawUnderline(TCanvas& canvas, TRVUnderlineType underlineType, TColor color, int left, int right, int y,
                   int thickness, TRVGraphicInterface& gi) {
  // A run of no width gets no line.
  if (left == right) return;
  // The line kind and its pattern unit are chosen first and the weight after that, so a thick type
  // shares the pattern of its thin twin. Dashed and long dashed are the same kind and differ only
  // in the unit, 12 against 24.
  int kind = rvslSolid, unit = 0;
  switch (underlineType) {
    case rvutDotted:
    case rvutThickDotted: kind = rvslDashes, unit = 4; break;
    case rvutDashed:
    case rvutThickDashed: kind = rvslLongDashes, unit = 12; break;
    case rvutLongDashed:
    case rvutThickLongDashed: kind = rvslLongDashes, unit = 24; break;
    case rvutDashDotted:
    case rvutThickDashDotted: kind = rvslDashDot, unit = 14; break;
    case rvutDashDotDotted:
    case rvutThickDashDotDotted: kind = rvslDashDotDot, unit = 16; break;
    default: break;
  }
  switch (underlineType) {
    case rvutThick:
    case rvutThickDotted:
    case rvutThickDashed:
    case rvutThickLongDashed:
    case rvutThickDashDotted:
    case rvutThickDashDotDotted: thickness *= 2; break;
    default: break;
  }
  if (underlineType == rvutDouble) {
    // The two lines lie one thickness above and one below y, and each is half as thick but at
    // least 1. A thickness of 3 gives lines of 2 at y - 3 and y + 3; a thickness of 1 gives lines
    // of 1.
    const int g = std::max(RoundHalfEven(thickness / 2.0), 1);
    DrawSpecialLine(canvas, color, rvslSolid, gi, 0, y - thickness, right, left, g);
    DrawSpecialLine(canvas, color, rvslSolid, gi, 0, y + thickness, right, left, g);
    return;
  }
  DrawSpecialLine(canvas, color, kind, gi, unit, y, right, left, thickness);
}

void DrawHiddenTextLine(TCanvas& canvas, TColor color, int left, int right, int y, TRVGraphicInterface& gi) {
  DrawSpecialLine(canvas, color, rvslSparseDots, gi, 3, y, right, left, 1);
}

// Marks spaces with a middle dot and non-breaking spaces with a degree sign, centred on each character.
void TFontInfo::DrawSpecialCharacters(const QByteArray& s, const QString& text, int count, TCanvas& canvas, int x,
                                      int top, const TRVStyle& rvStyle, TRVTextDrawStates drawState,
                                      TRVBiDiMode biDiMode, TRVGraphicInterface& gi) const {
  const TRVSpecialCharacters shown = RVShownSpecialCharacters & (rvscSpace | rvscNBSP);
  const QChar symbols[2] = {QChar(0x00B7), QChar(0x00B0)};
  // Gives the index of the symbol in symbols, or -1 for a character that gets no mark. The same
  // index serves offset and measured below.
  auto kindOf = [&](int i) {
    const int c = CharCode(s, text, Unicode, i);
    if (c == 32 && (shown & rvscSpace)) return 0;
    if (c == 160 && (shown & rvscNBSP)) return 1;
    return -1;
  };
  // Per character: its left edge and width, in visual order when the placement gives one.
  std::vector<int> lefts(static_cast<size_t>(count)), widths(static_cast<size_t>(count));
  bool placed = false;
  if (biDiMode != rvbdUnspecified) {
    TGCPResults r;
    r.lpOrder.assign(static_cast<size_t>(count), 0);
    r.lpDx.assign(static_cast<size_t>(count), 0);
    const uint32_t ok = Unicode ? gi.GetCharacterPlacement_W(canvas, text, r, false)
                                : gi.GetCharacterPlacement_A(canvas, s, r, false);
    // An order of all zeros for several characters means that no order was filled in, since each
    // character would claim the first place. For a single character zero is the right answer.
    const bool ordered = count == 1 || std::any_of(r.lpOrder.begin(), r.lpOrder.end(), [](uint32_t o) { return o != 0; });
    if (ok != 0 && ordered) {
      const int extra = gi.GetTextCharacterExtra(canvas);
      std::vector<int> visualLeft(static_cast<size_t>(count) + 1, 0);
      // visualLeft[v] is the left edge of the character standing v-th from the left. Advances of
      // 5, 4 and 6 with an extra of 1 give the edges 0, 6, 11 and 18.
      for (int v = 0; v < count; ++v)
        visualLeft[static_cast<size_t>(v) + 1] = visualLeft[static_cast<size_t>(v)] + r.lpDx[static_cast<size_t>(v)] + extra;
      for (int i = 0; i < count; ++i) {
        // lpOrder maps the position in the string to the visual position; the clamp keeps v + 1
        // inside visualLeft.
        const auto v = std::min<size_t>(r.lpOrder[static_cast<size_t>(i)], static_cast<size_t>(count) - 1);
        lefts[static_cast<size_t>(i)] = visualLeft[v];
        widths[static_cast<size_t>(i)] = visualLeft[v + 1] - visualLeft[v];
      }
      placed = true;
    }
  }
  if (!placed) {
    // The extents are running totals: 5, 9 and 15 give left edges 0, 5 and 9 and widths 5, 4 and
    // 6.
    const std::vector<int> cumulative = RunExtents(canvas, s, Unicode, count, gi);
    for (int i = 0; i < count; ++i) {
      lefts[static_cast<size_t>(i)] = i == 0 ? 0 : cumulative[static_cast<size_t>(i - 1)];
      widths[static_cast<size_t>(i)] = cumulative[static_cast<size_t>(i)] - lefts[static_cast<size_t>(i)];
    }
  }
  const TColor oldColor = canvas.Font.Color;
  // Selected text keeps the selection colour for its marks, so they stay readable on the selection
  // background.
  if (!drawState.Has(rvtsSelected) && rvStyle.SpecialCharactersColor != clNone)
    canvas.Font.Color = rvStyle.SpecialCharactersColor;
  const TBrushStyle oldBrush = canvas.Brush.Style;
  // The marks go over text that is already drawn, and a filled brush would paint boxes over it.
  canvas.Brush.Style = bsClear;
  int offset[2] = {0, 0};
  bool measured[2] = {false, false};
  for (int i = 0; i < count; ++i) {
    const int kind = kindOf(i);
    if (kind < 0) continue;
    // The offset is computed once for each kind, at its first occurrence, and reused for the later
    // ones. A space 10 wide and a symbol 3 wide give 3.5, which rounds to 4.
    if (!measured[kind]) {
      const int symbolWidth = gi.TextWidth(canvas, QStringView(&symbols[kind], 1));
      offset[kind] = RoundHalfEven((widths[static_cast<size_t>(i)] - symbolWidth) / 2.0);
      measured[kind] = true;
    }
    gi.TextOut_W(canvas, x + lefts[static_cast<size_t>(i)] + offset[kind], top, QStringView(&symbols[kind], 1));
  }
  canvas.Brush.Style = oldBrush;
  canvas.Font.Color = oldColor;
}

void TFontInfo::Draw(const QByteArray& s, TCanvas& canvas, int thisStyleNo, int spaceAtLeft, int left, int top,
                     int width, int height, int /*baseLine*/, TRVStyle& rvStyle, TRVTextDrawStates drawState,
                     bool printing, bool previewCorrection, bool canUseFontQuality, TRVColorMode colorMode,
                     TRVBiDiMode defBiDiMode, TCanvas* refCanvas, TRVGraphicInterface& gi) const {
  // A reference canvas equal to the target gives nothing to correct against, so it counts as none.
  if (refCanvas == &canvas) refCanvas = nullptr;
  const bool plainFont = CanUseCanvasFont(&rvStyle, canUseFontQuality && !printing);
  // Apply puts the underline into a canvas font, and ApplyTextColor adds the hover one, so there
  // it is read back from the canvas. A logical font never received it, so the style and the hover
  // state are asked instead. Hidden text wants a line on both routes.
  bool underlineWanted;
  if (plainFont)
    underlineWanted = (canvas.Font.Style & fsUnderline) || IsHidden();
  else
    underlineWanted = IsUnderlined() || (IsHover(drawState) && HoverEffects.Has(rvheUnderline)) || IsHidden();
  // The line is drawn by hand further down across the whole width, the space at the left included.
  // The bit is taken off so that the font does not draw a second line under the text, and it is
  // put back at the end.
  if ((underlineWanted || spaceAtLeft != 0) && plainFont) canvas.Font.Style &= ~fsUnderline;
  if (BiDiMode != rvbdUnspecified) defBiDiMode = BiDiMode;

  const QString text = Unicode ? RunText(s) : QString();
  const int count = Unicode ? static_cast<int>(text.size()) : static_cast<int>(s.size());
  // Turns running totals into single advances, going backwards so that each entry is reduced by a
  // neighbour that is still a total: 5, 9, 15 become 5, 4, 6.
  auto measure = [&](TCanvas& c, std::vector<int>& dx) {
    dx = RunExtents(c, s, Unicode, count, gi);
    for (int i = count - 1; i > 0; --i) dx[static_cast<size_t>(i)] -= dx[static_cast<size_t>(i - 1)];
  };
  auto output = [&](const int* dx) {
    if (Unicode)
      gi.ExtTextOut_W(canvas, left + spaceAtLeft, top, 0, nullptr, text, dx);
    else
      gi.ExtTextOut_A(canvas, left + spaceAtLeft, top, 0, nullptr, s, dx);
  };

  bool drawn = false;
  // A run with a direction and no reference canvas skips this block and is printed by the plain
  // output below, which leaves the shaping to the system.
  if (printing && (defBiDiMode == rvbdUnspecified || refCanvas) && count > 0) {
    // The background is filled here over the full formatted rectangle and the brush is then
    // cleared, because the advances set below may not cover exactly that width.
    if (canvas.Brush.Style != bsClear && !refCanvas) {
      canvas.Pen.Style = psClear;
      gi.FillRect(canvas, QRect(left, top, width, height));
      canvas.Brush.Style = bsClear;
      canvas.Pen.Style = psSolid;
    }
    const int extra = gi.GetTextCharacterExtra(canvas);
    std::vector<int> dx;
    if (previewCorrection) {
      // The extra spacing is set to 0 while explicit advances are in use, since the system would
      // add it to them once more. It is restored after the output.
      gi.SetTextCharacterExtra(canvas, 0);
      if (refCanvas) {
        // The advances have to be measured with this run's font, so it is copied to the reference
        // canvas first.
        refCanvas->Font = canvas.Font;
        // A run with a direction, or every run when the setting asks for it, is shaped on the reference
        // canvas and printed by its glyphs, so that the printed glyphs stand where the reference shaped them.
        if (defBiDiMode != rvbdUnspecified || RVPrintWithCharacterPlacement) {
          gi.SetTextAlign(*refCanvas, gi.GetTextAlign(canvas));
          TGCPResults r;
          r.lpOrder.assign(static_cast<size_t>(count), 0);
          r.lpDx.assign(static_cast<size_t>(count), 0);
          r.lpGlyphs.assign(static_cast<size_t>(count), 0);
          const uint32_t placed = Unicode ? gi.GetCharacterPlacement_W(*refCanvas, text, r, false)
                                          : gi.GetCharacterPlacement_A(*refCanvas, s, r, false);
          if (placed != 0) {
            // A reported glyph count of 0 falls back to the buffer size, and a larger count is cut
            // to it. There may be fewer glyphs than characters, as with ligatures.
            const size_t glyphCount = std::min<size_t>(r.nGlyphs ? r.nGlyphs : r.lpGlyphs.size(), r.lpGlyphs.size());
            QString glyphs;
            for (size_t i = 0; i < glyphCount; ++i) glyphs += QChar(r.lpGlyphs[i]);
            dx.assign(r.lpDx.begin(), r.lpDx.begin() + static_cast<std::ptrdiff_t>(glyphCount));
            for (int& a : dx) a += extra;
            // With ETO_GLYPH_INDEX the string holds glyph indices and not characters, so it must
            // go to the same font that shaped it.
            gi.ExtTextOut_W(canvas, left + spaceAtLeft, top, ETO_GLYPH_INDEX, nullptr, glyphs, dx.data());
            drawn = true;
          }
        }
        // Reached when no shaping was asked for or when it failed: the characters are printed with
        // the advances measured on the reference canvas.
        if (!drawn) {
          measure(*refCanvas, dx);
          for (int& a : dx) a += extra;
          output(dx.data());
          drawn = true;
        }
      } else {
        measure(canvas, dx);
        int natural = 0;
        for (int a : dx) natural += a;
        // The formatted width covers the space at the left as well, so that is taken off before
        // the comparison. A positive d means that the printed run is too short, a negative one
        // that it is too long.
        int d = width - spaceAtLeft - natural;
        if (d != 0) {
          // Spread the difference over the characters so that the run fills its formatted width.
          const int n = count;
          // The whole part goes to each character and the remainder keeps its sign: d = -23 over
          // 10 characters takes 2 from each and leaves -3.
          if (std::abs(d) >= n) {
            for (int& a : dx) a += d / n;
            d %= n;
          }
          for (int index = 0; d != 0 && index < n;) {
            // Places the remaining units evenly, leaving out the ends where it can. With n = 10
            // and d = 3 the characters at 2, 4 and 6 get one unit each.
            index += (n - index - 1) / (std::abs(d) + 1);
            const int step = d > 0 ? 1 : -1;
            dx[static_cast<size_t>(index)] += step;
            d -= step;
          }
          output(dx.data());
          drawn = true;
        }
      }
      gi.SetTextCharacterExtra(canvas, extra);
    } else if (extra != 0) {
      gi.SetTextCharacterExtra(canvas, 0);
      // The reference canvas carries no font of this run here: the advances come from the canvas itself.
      measure(canvas, dx);
      for (int& a : dx) a += extra;
      output(dx.data());
      gi.SetTextCharacterExtra(canvas, extra);
      drawn = true;
    }
  }
  // Covers screen output and any printing case above that did not draw the run.
  if (!drawn) {
    if (Unicode)
      gi.TextOut_W(canvas, left + spaceAtLeft, top, text);
    else
      gi.TextOut_A(canvas, left + spaceAtLeft, top, s);
  }

  const TRVSpecialCharacters shown = RVShownSpecialCharacters & (rvscSpace | rvscNBSP);
  if (drawState.Has(rvtsSpecialCharacters) && shown != 0 && !(printing && !refCanvas) && count > 0)
    DrawSpecialCharacters(s, text, count, canvas, left + spaceAtLeft, top, rvStyle, drawState, defBiDiMode, gi);

  if (spaceAtLeft != 0 && (!printing || refCanvas)) {
    // An empty selected run consists of nothing but its space, which is then painted in the
    // unselected colours.
    if (drawState.Has(rvtsSelected) && s.isEmpty()) {
      TRVTextDrawStates unselected = drawState;
      unselected.Exclude(rvtsSelected);
      // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
      rvStyle.ApplyStyleColor(canvas, thisStyleNo, unselected, printing, colorMode);
    }
    if (canvas.Brush.Style != bsClear) gi.FillRect(canvas, QRect(left, top, spaceAtLeft, height));
  }
  canvas.Brush.Style = bsClear;

  std::unique_ptr<TOutlineTextMetric> otm;
  bool otmAsked = false;
  // The metrics are fetched at the first request only. otmAsked remembers a failed request as
  // well, so a null result is not asked for again.
  auto metrics = [&]() -> TOutlineTextMetric* {
    if (!otmAsked) {
      otm = GetOutlineTextMetricsAlloc(canvas, gi);
      otmAsked = true;
    }
    return otm.get();
  };
  // With a reference canvas the font metrics are taken as precision units and scaled down before
  // they are used as coordinates.
  const bool scaled = refCanvas != nullptr;
  if ((underlineWanted || (canvas.Font.Style & fsUnderline)) && (underlineWanted || spaceAtLeft != 0)) {
    int thickness, y;
    if (TOutlineTextMetric* m = metrics()) {
      // The underscore position counts upwards from the baseline, so it is subtracted. An ascent
      // of 12, a size of 1 and a position of -2 put the line at top + 14.
      thickness = ScaleDownFromPrecision(m->otmsUnderscoreSize, scaled);
      y = top + ScaleDownFromPrecision(m->otmTextMetrics.tmAscent + m->otmsUnderscoreSize / 2 -
                                           m->otmsUnderscorePosition,
                                       scaled);
    } else {
      thickness = LineWidthForFontSize(canvas.Font.Size());
      y = top + height - thickness / 2;
    }
    if (IsHidden()) {
      DrawHiddenTextLine(canvas, canvas.Font.Color, left, left + width, y, gi);
    } else {
      TColor color = canvas.Font.Color;
      // A selected run underlines in its selection text colour. Otherwise the hover underline
      // colour comes first, then the underline colour, then the colour of the text.
      if (!drawState.Has(rvtsSelected)) {
        if (IsHover(drawState) && HoverUnderlineColor != clNone)
          color = HoverUnderlineColor;
        else if (UnderlineColor != clNone)
          color = UnderlineColor;
      }
      DrawUnderline(canvas, UnderlineType, color, left, left + width, y, thickness, gi);
    }
    canvas.Pen.Style = psSolid;
  }
  if (StyleEx.Has(rvfsOverline)) {
    TOutlineTextMetric* m = metrics();
    const int c = m ? ScaleDownFromPrecision(m->otmsUnderscoreSize, scaled) : LineWidthForFontSize(canvas.Font.Size());
    // The overline lies half its thickness above the top of the run, at top - 1 for a thickness of
    // 3, and covers the space at the left too.
    DrawSpecialLine(canvas, canvas.Font.Color, rvslSolid, gi, 0, top - c / 2, left + width, left, c);
  }
  if (underlineWanted && plainFont) canvas.Font.Style |= fsUnderline;
}

// Here the text runs down the page, so width is its length along y and height its extent along x.
// That is why the leading space is filled as height by spaceBefore, and why the overline is a
// vertical line at left from top + width up to top.
void TFontInfo::DrawVertical(const QByteArray& s, TCanvas& canvas, int thisStyleNo, int spaceBefore, int left,
                             int top, int width, int height, TRVStyle& rvStyle, TRVTextDrawStates drawState) const {
  TRVGraphicInterface& gi = rvStyle.GraphicInterface();
  if (Unicode)
    gi.TextOut_W(canvas, left, top + spaceBefore, RunText(s));
  else
    gi.TextOut_A(canvas, left, top + spaceBefore, s);
  if (spaceBefore != 0) {
    if (drawState.Has(rvtsSelected) && s.isEmpty()) {
      TRVTextDrawStates unselected = drawState;
      unselected.Exclude(rvtsSelected);
      rvStyle.ApplyStyleColor(canvas, thisStyleNo, unselected, false, rvcmColor);
    }
    if (canvas.Brush.Style != bsClear) gi.FillRect(canvas, QRect(left, top, height, spaceBefore));
  }
  canvas.Brush.Style = bsClear;
  if (StyleEx.Has(rvfsOverline)) {
    canvas.Pen.Color = canvas.Font.Color;
    canvas.Pen.Style = psSolid;
    gi.Line(canvas, left, top + width, left, top);
  }
}

}  // namespace tavrino::rv
