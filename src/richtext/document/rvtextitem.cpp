/*
 * Gives text, tab and horizontal-line items their property answers, style bookkeeping and stream
 * reading, and measures, draws and exports the tabs and lines. OnDocWidthChange puts an item's
 * size into the draw-line record, and Paint, PaintFullWidth and Print later take the size from
 * that record instead of measuring again. When unused styles are deleted, MarkStylesInUse must run
 * over the items before UpdateStyles, because both work on the same list of text styles.
 * SaveRVFHeaderTail and ReadRVFHeaderTail form a pair and must agree on the fields and their
 * order. Lengths such as LineWidth are kept in the style's units and converted where they are
 * used.
 */
#include "richtext/document/rvtextitem.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvdraw.h"
#include "richtext/base/rvfprimitives.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvdrawlineinfo.h"
#include "richtext/document/rvfstylerefs.h"
#include "richtext/document/rvhtml.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// Without a style there are no jumps, so callers may use the style freely once this has returned
// true.
bool StyleIsJump(const TRVStyle* rvStyle, int styleNo) {
  return rvStyle && rvStyle->TextStyles().GetItem(styleNo)->Jump;
}

// Numbers outside the list, negative ones included, are skipped, so a style number that refers to
// no entry marks nothing.
void MarkTextStyle(TRVDeleteUnusedStylesData& data, int styleNo) {
  TRVIntegerList& used = data.UsedTextStyles();
  if (styleNo >= 0 && styleNo < used.Count()) used[styleNo] = 1;
}

// By now the entry for a kept style holds one more than the number of places it moves down: 1
// leaves the number alone, and style 5 with entry 3 becomes 5 + 1 - 3 = 3. The number is changed
// in place, so a second call on the same item would shift it again.
void ShiftTextStyle(TRVDeleteUnusedStylesData& data, int& styleNo) {
  const TRVIntegerList& shifts = data.UsedTextStyles();
  if (styleNo >= 0 && styleNo < shifts.Count()) styleNo = styleNo + 1 - shifts[styleNo];
}

// Converts screen pixels to device pixels; without device data the value is already in the right
// pixels and comes back unchanged. With 96 on the screen and 600 on the device, 5 becomes 31.
int ScaleX(int v, const TRVScreenAndDevice* sad) { return sad ? RV_MulDiv(v, sad->ppixDevice, sad->ppixScreen) : v; }
int ScaleY(int v, const TRVScreenAndDevice* sad) { return sad ? RV_MulDiv(v, sad->ppiyDevice, sad->ppiyScreen) : v; }

// Tabs and lines print themselves at their actual size, never through a bitmap.
std::optional<bool> DirectPrintAnswer(TRVItemBoolPropertyEx prop) {
  // An empty answer means the property is not decided here, and the caller then asks its base
  // class.
  if (prop == rvbpPrintToBMP) return false;
  if (prop == rvbpActualPrintSize) return true;
  return std::nullopt;
}

bool CanUseCustomPPI(TCustomRVData* rvData) { return (rvData->GetFlags() & rvflCanUseCustomPPI) != 0; }

}  // namespace

bool TRVTextItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const {
  switch (prop) {
    case rvbpJump:
    case rvbpAllowsFocus:
    case rvbpXORFocus:
      // The jump flag belongs to the text style and not to the item, so the actual style is looked
      // up first instead of using StyleNo directly.
      return StyleIsJump(rvStyle, GetActualTextStyleNo(rvStyle));
    case rvbpHotColdJump: {
      const int s = GetActualTextStyleNo(rvStyle);
      // The jump test comes first because it also rejects a null style, which the second call
      // would dereference.
      return StyleIsJump(rvStyle, s) && rvStyle->StyleHoverSensitive(s);
    }
    case rvbpActualPrintSize:
      return true;
    default:
      return TCustomRVItemInfo::GetBoolValueEx(prop, rvStyle);
  }
}

void TRVTextItemInfo::Execute(TCustomRVData* rvData) {
  // JumpID counts from the start of this item's own data; adding FFirstJumpNo turns it into the
  // number that DoJump expects.
  if (rvData && GetBoolValueEx(rvbpJump, rvData->GetRVStyle())) rvData->DoJump(rvData->FFirstJumpNo + JumpID);
}

void TRVTextItemInfo::MarkStylesInUse(TRVDeleteUnusedStylesData& data) {
  TCustomRVItemInfo::MarkStylesInUse(data);
  // A text item's StyleNo is itself the index of its text style, unlike that of a tab, which holds
  // the item kind.
  MarkTextStyle(data, StyleNo);
}

void TRVTextItemInfo::UpdateStyles(TRVDeleteUnusedStylesData& data) {
  TCustomRVItemInfo::UpdateStyles(data);
  ShiftTextStyle(data, StyleNo);
}

bool TRVTextItemInfo::ReadRVFHeaderTail(QByteArrayView& p, TCustomRVData*, bool utf8Strings, bool&) {
  // The hint is optional: when the line has already ended, Hint keeps its value and reading still
  // succeeds.
  if (!AtRVFLineEnd(p)) {
    QByteArray hint;
    ExtractQuotedStrA(p, '"', hint);
    Hint = DecodeRVFString(hint, utf8Strings);
  }
  return true;
}

// StyleNo only says that the item is a tab. The text style that gives it font and colours is in
// FTextStyleNo, which is why that field is marked, shifted, copied and saved separately.
TRVTabItemInfo::TRVTabItemInfo(TCustomRVData* rvData) : TRVSimpleRectItemInfo(rvData) { StyleNo = rvsTab; }

bool TRVTabItemInfo::GetBoolValue(TRVItemBoolProperty prop) const {
  switch (prop) {
    // Measuring and drawing both apply a text style to the canvas, so its font cannot be relied on
    // after a tab has been handled.
    case rvbpDrawingChangesFont:
    case rvbpAlwaysInText:
    case rvbpSwitchToAssStyleNo:
      return true;
    default:
      return TRVSimpleRectItemInfo::GetBoolValue(prop);
  }
}

bool TRVTabItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const {
  if (const std::optional<bool> answer = DirectPrintAnswer(prop)) return *answer;
  return TRVSimpleRectItemInfo::GetBoolValueEx(prop, rvStyle);
}

void TRVTabItemInfo::Assign(const TCustomRVItemInfo& source) {
  // A source of another kind has no leader or tab style to give; then only what the base class
  // knows is copied.
  if (const auto* tab = dynamic_cast<const TRVTabItemInfo*>(&source)) {
    FTextStyleNo = tab->FTextStyleNo;
    Leader = tab->Leader;
  }
  TRVSimpleRectItemInfo::Assign(source);
}

void TRVTabItemInfo::MarkStylesInUse(TRVDeleteUnusedStylesData& data) {
  TRVSimpleRectItemInfo::MarkStylesInUse(data);
  MarkTextStyle(data, FTextStyleNo);
}

void TRVTabItemInfo::UpdateStyles(TRVDeleteUnusedStylesData& data) {
  TRVSimpleRectItemInfo::UpdateStyles(data);
  ShiftTextStyle(data, FTextStyleNo);
}

void TRVTabItemInfo::ApplyStyleConversion(TCustomRVData* rvData, int itemNo, int userData, int, bool) {
  // The item's own number changes only through the recorded step, so undo gives back a paragraph-default style.
  int styleNo = rvData->GetActualStyleEx(FTextStyleNo, ParaNo);
  rvData->DoCurrentTextStyleConversion(styleNo, ParaNo, itemNo, userData, false);
}

// Only the height and descent come from the font here. The width starts at 0, and DrawTab takes
// whatever width the record holds by the time of drawing.
void TRVTabItemInfo::OnDocWidthChange(int, TRVDrawLineInfo& dli, bool, TCanvas& canvas, TCustomRVData* rvData,
                                      const TRVScreenAndDevice*, int& hShift, int& desc, bool, bool,
                                      bool useFormatCanvas) {
  hShift = 0;
  TRVStyle* style = rvData->GetRVStyle();
  const bool customPPI = CanUseCustomPPI(rvData);
  style->ApplyStyle(canvas, rvData->GetActualTextStyle(this), rvbdUnspecified, customPPI, customPPI, nullptr, false,
                    useFormatCanvas);
  TTextMetric tm;
  style->GraphicInterface().GetTextMetrics(canvas, tm);
  desc = tm.tmDescent;
  dli.Height = tm.tmHeight;
  dli.Width = 0;
}

// Shared by Paint and Print. The order matters: background first, then underline, overline and
// strikeout, then the leader text, and the tab mark on top. Colours are applied for the draw state
// before anything is painted, so canvas.Font.Color already reflects selection and colour mode.
void TRVTabItemInfo::DrawTab(TCanvas& canvas, int x, int y, const TRVDrawLineInfo& dli, uint64_t textDrawState,
                             bool canUseCustomPPI, bool rtl, bool showSpecial, bool printing, TRVColorMode colorMode,
                             TCustomRVData* rvData) {
  TRVStyle* style = rvData->GetRVStyle();
  if (!style) return;
  TRVGraphicInterface& gi = style->GraphicInterface();
  const TRVTextDrawStates drawState = TRVTextDrawStates::FromBits(textDrawState);
  const int s = rvData->GetActualTextStyle(this);
  const TFontInfo& textStyle = *style->TextStyles().GetItem(s);
  style->ApplyStyleColor(canvas, s, drawState, printing, colorMode);
  style->ApplyStyle(canvas, s, rvbdUnspecified, canUseCustomPPI, canUseCustomPPI, nullptr, false, false);
  const int width = dli.Width, height = dli.Height;

  if (canvas.Brush.Color != clNone && canvas.Brush.Style != bsClear) gi.FillRect(canvas, QRect(x, y, width, height));

  const bool underlined = (canvas.Font.Style & fsUnderline) != 0;
  const bool struck = (canvas.Font.Style & fsStrikeOut) != 0;
  const bool overline = textStyle.StyleEx.Has(rvfsOverline);
  // Hidden is tested as well, because a hidden tab gets its marking line even when its font has no
  // underline.
  if (underlined || struck || overline || Hidden) {
    std::unique_ptr<TOutlineTextMetric> otm = GetOutlineTextMetricsAlloc(canvas, gi);
    int thickness, lineY;
    if (otm) {
      thickness = static_cast<int>(otm->otmsUnderscoreSize);
      // The underscore position is measured upwards from the baseline and is usually negative, so
      // subtracting it moves the line down. With y 100, ascent 15, position -2 and thickness 1 the
      // line lies at 117.
      lineY = y + otm->otmTextMetrics.tmAscent - otm->otmsUnderscorePosition + thickness / 2;
    } else {
      // Fonts without outline metrics give no underline position, so the thickness is taken from
      // the font size and the line is set against the bottom: y 100, height 20 and thickness 2
      // give 119.
      thickness = LineWidthForFontSize(canvas.Font.Size());
      lineY = y + height - thickness / 2;
    }
    if (underlined || Hidden) {
      TColor color;
      // Selected or hidden tabs use the font colour set for the current state. Otherwise the hover
      // underline colour wins over the underline colour, and that wins over the text colour;
      // clNone means not set.
      if (drawState.Has(rvtsSelected) || Hidden) {
        color = canvas.Font.Color;
      } else {
        color = textStyle.Color;
        if (textStyle.UnderlineColor != clNone) color = textStyle.UnderlineColor;
        if (drawState.Has(rvtsHover) && textStyle.HoverUnderlineColor != clNone) color = textStyle.HoverUnderlineColor;
      }
      if (Hidden)
        DrawHiddenTextLine(canvas, color, x - 1, x + width + 1, lineY, gi);
      else
        DrawUnderline(canvas, textStyle.UnderlineType, color, x - 1, x + width + 1, lineY, thickness, gi);
    }
    if (overline) DrawUnderline(canvas, rvutNormal, canvas.Font.Color, x, x + width, y, thickness, gi);
    // Strikeout needs the outline metrics, since both its position above the baseline and its
    // thickness come from them. With ascent 15, position 5 and size 1 it lies 10 pixels below y.
    if (struck && otm) {
      const int size = static_cast<int>(otm->otmsStrikeoutSize);
      canvas.Pen.Style = psInsideFrame;
      DrawUnderline(canvas, rvutNormal, canvas.Font.Color, x - 1, x + width + 1,
                    y + otm->otmTextMetrics.tmAscent - otm->otmsStrikeoutPosition + size / 2, size, gi);
    }
  }

  if (!Leader.isEmpty()) {
    style->ApplyStyle(canvas, s, rvbdUnspecified, canUseCustomPPI, canUseCustomPPI, nullptr, false, false);
    const int w = gi.TextWidth(canvas, Leader);
    // A leader without width would never move the loop below forward, so the loop would not end.
    if (w <= 0) return;
    // At least one leader width stays free at each end.
    const int limit = x + width - w;
    // A clear brush keeps each copy of the leader from painting a background over the fill and
    // lines already drawn; the former brush style is put back after the loop.
    const TBrushStyle brush = canvas.Brush.Style;
    canvas.Brush.Style = bsClear;
    // With width 50 and a leader 10 wide, limit is x + 40 and copies start at x + 10, x + 20 and x
    // + 30, leaving 10 pixels free on both sides. A tab narrower than three leader widths shows
    // none.
    for (int k = 1; x + (k + 1) * w <= limit; ++k) gi.TextOut_W(canvas, x + k * w, y, Leader);
    canvas.Brush.Style = brush;
  }

  if (showSpecial && (RVShownSpecialCharacters & rvscTab)) {
    // The arrow is as long as the tab is wide, but kept between 5 and 10 pixels, so in a very
    // narrow tab it reaches past the edges.
    const int a = std::clamp(width, 5, 10);
    canvas.Pen.Width = 1;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Color = drawState.Has(rvtsSelected) || style->SpecialCharactersColor == clNone
                           ? canvas.Font.Color
                           : style->SpecialCharactersColor;
    // Centres the arrow in the tab: with x 100 and width 30, a is 10, x1 is 120, and the shaft
    // runs from 120 to 109.
    const int x1 = (x + x + width + a) / 2, yc = (y + y + height) / 2;
    gi.Line(canvas, x1, yc, x1 - a - 1, yc);
    // The head is three upright strokes, a short one at the tip and two longer ones behind it. In
    // the example above they stand at 119, 118 and 117, or for right-to-left text at 111, 112 and
    // 113.
    const int head = rtl ? x1 - a + 1 : x1 - 1;
    const int step = rtl ? 1 : -1;
    gi.Line(canvas, head, yc + 2, head, yc - 1);
    gi.Line(canvas, head + step, yc + 3, head + step, yc - 2);
    gi.Line(canvas, head + 2 * step, yc + 3, head + 2 * step, yc - 2);
  }
}

void TRVTabItemInfo::Paint(int x, int y, TCanvas& canvas, TRVItemDrawStates state, const TRVDrawLineInfo& dli,
                           TCustomRVData* rvData) {
  // The item states are translated into text draw states, because the colours come from the text
  // style's own handling of selection, focus and hover.
  TRVTextDrawStates drawState;
  if (state & rvidsSelected) drawState.Include(rvtsSelected);
  if (state & rvidsControlFocused) drawState.Include(rvtsControlFocused);
  if (state & rvidsHover) drawState.Include(rvtsHover);
  DrawTab(canvas, x, y, dli, drawState.Bits(), (state & rvidsCanUseCustomPPI) != 0, (state & rvidsRTL) != 0,
          (state & rvidsShowSpecialCharacters) != 0, false, rvcmColor, rvData);
}

void TRVTabItemInfo::Print(TCanvas& canvas, int x, int y, int, bool, bool, const TRVScreenAndDevice*,
                           const TRVDrawLineInfo& dli, const TRVMultiDrawItemPart*, TRVColorMode colorMode,
                           TCustomRVData* rvData) {
  // Paper shows no selection, hover or tab marks, so the state is empty. No item state is passed
  // in here, so the custom resolution setting is read from the document's flags, where Paint gets
  // it from its state.
  DrawTab(canvas, x, y, dli, 0, CanUseCustomPPI(rvData), false, false, true, colorMode, rvData);
}

QByteArray TRVTabItemInfo::SaveRVFHeaderTail(TCustomRVData* rvData) const {
  // The style goes out by name or by number, depending on the document's options; ReadRVFStyleNo
  // takes either form back.
  return FormatRVFStyleNo(rvData->GetRVStyle(), (rvData->GetRVFOptions() & rvfoUseStyleNames) != 0, FTextStyleNo);
}

bool TRVTabItemInfo::ReadRVFHeaderTail(QByteArrayView& p, TCustomRVData* rvData, bool utf8Strings,
                                       bool& assStyleNameUsed) {
  // A header without a style leaves FTextStyleNo as it was and is not an error.
  if (AtRVFLineEnd(p)) return true;
  return ReadRVFStyleNo(rvData->GetRVStyle(), p, FTextStyleNo, assStyleNameUsed, utf8Strings);
}

void TRVTabItemInfo::SaveRVF(QIODevice& stream, TCustomRVData* rvData, int, int paraNo, const QByteArray&,
                             const TRVMultiDrawItemPart*, bool) {
  WriteRVFHeader(stream, rvData, 0, paraNo, 0, false);
}

QString TRVTabItemInfo::AsText(int, TCustomRVData*, const TRVRawByteString&, bool, bool, TRVCodePage) const {
  return QStringLiteral("\t");
}

void TRVTabItemInfo::SaveRTF(QIODevice& stream, const QString&, TCustomRVData*, int, int, TCustomRVRTFTables&,
                             const TRVIntegerList*, TRVIntegerList*, TRVIntegerList*, bool hiddenParent) {
  // The space ends the control word; without it, letters that follow would be read as part of its
  // name. In the hidden form the closing brace does this, and the group also keeps the hidden
  // attribute from spreading to later text.
  WriteTextToStream(stream, hiddenParent || Hidden ? QByteArrayView("{\\v\\tab}") : QByteArrayView("\\tab "));
}

TRVBreakItemInfo::TRVBreakItemInfo(TCustomRVData* rvData) : TRVFullLineItemInfo(rvData) { StyleNo = rvsBreak; }

TRVBreakItemInfo::TRVBreakItemInfo(TCustomRVData* rvData, uint8_t aLineWidth, TRVBreakStyle aStyle, TColor aColor)
    : TRVBreakItemInfo(rvData) {
  LineWidth = aLineWidth;
  Style = aStyle;
  Color = aColor;
}

bool TRVBreakItemInfo::GetBoolValue(TRVItemBoolProperty prop) const {
  return prop == rvbpIgnorePara || TRVFullLineItemInfo::GetBoolValue(prop);
}

bool TRVBreakItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const {
  if (const std::optional<bool> answer = DirectPrintAnswer(prop)) return *answer;
  return TRVFullLineItemInfo::GetBoolValueEx(prop, rvStyle);
}

void TRVBreakItemInfo::Assign(const TCustomRVItemInfo& source) {
  if (const auto* line = dynamic_cast<const TRVBreakItemInfo*>(&source)) {
    LineWidth = line->LineWidth;
    Style = line->Style;
    Color = line->Color;
  }
  TRVFullLineItemInfo::Assign(source);
}

// A line without a colour of its own follows text style 0, so it changes with that style. Drawing
// and HTML use this result, while the streams store Color itself.
TColor TRVBreakItemInfo::ActualColor(const TRVStyle& style) const {
  return Color == clNone ? style.TextStyles().GetItem(0)->Color : Color;
}

void TRVBreakItemInfo::OnDocWidthChange(int docWidth, TRVDrawLineInfo& dli, bool, TCanvas&, TCustomRVData* rvData,
                                        const TRVScreenAndDevice* sad, int& hShift, int& desc, bool, bool, bool) {
  hShift = 0;
  const TRVStyle* style = rvData->GetRVStyle();
  const int m = ScaleX(5, sad);
  int v = ScaleY(5, sad);
  // The line lies in the middle of a box with at least 5 pixels on either side, which grows with
  // thick lines. On screen a 4 pixel line gives v 5 and height 11, a 20 pixel line gives v 10 and
  // height 21. The width loses 5 pixels at each end: 600 becomes 590.
  const int p = style ? style->GetAsPixels(LineWidth) : LineWidth;
  if (p > 10) v = ScaleY(p / 2, sad);
  dli.Height = 2 * v + 1;
  dli.Width = docWidth - 2 * m;
  desc = v;
}

// Draws nested one-pixel frames, each a pixel further in. The pen position carries over between
// the two colours: the first goes from bottom left over top left to top right, and the second goes
// on from there back to the start.
void DrawRV3DFrame(TCanvas& canvas, TRVGraphicInterface& gi, QRect rect, int width, TColor topLeft,
                   TColor bottomRight) {
  int left = rect.left(), top = rect.top(), right = RectRight(rect), bottom = RectBottom(rect);
  const int startHeight = bottom - top;
  width = std::max(width, 1);
  for (int i = 0; i < width; ++i) {
    canvas.Pen.Color = topLeft;
    gi.MoveTo(canvas, left, bottom);
    gi.LineTo(canvas, left, top);
    gi.LineTo(canvas, right, top);
    // A frame lower than its own thickness, such as height 5 with width 6, has no room for nested
    // rings. It is filled with strokes of the top-left colour alone, while left and right stay
    // where they are.
    if (startHeight < width) {
      ++top;
      --bottom;
      continue;
    }
    canvas.Pen.Color = bottomRight;
    gi.LineTo(canvas, right, bottom);
    gi.LineTo(canvas, left, bottom);
    ++left;
    ++top;
    --right;
    --bottom;
  }
}

void TRVBreakItemInfo::PaintFullWidth(int left, int, int top, TCanvas& canvas, TRVItemDrawStates state,
                                      TRVStyle& style, const QRect&, const TRVDrawLineInfo& dli, int extraX,
                                      int extraY, const TRVPaintItemPart*) {
  TRVGraphicInterface& gi = style.GraphicInterface();
  const TColor c = ActualColor(style);
  canvas.Pen.Color = c;
  canvas.Pen.Style = psInsideFrame;
  canvas.Brush.Style = bsClear;
  const int w = style.GetAsPixels(LineWidth);
  const int x1 = left - extraX, x2 = x1 + dli.Width;
  const int yc = top + dli.Height / 2 - extraY;
  // The line is centred on yc: with w 5 and yc 100 it covers g 98 up to h 103, and with w 1 it
  // covers 100 to 101.
  const int g = yc - w / 2, h = g + w;
  switch (Style) {
    case rvbsLine:
      DrawSpecialLine(canvas, c, rvslSolid, gi, 0, yc, x2, x1, w);
      break;
    case rvbsRectangle:
      canvas.Pen.Width = 1;
      gi.Rectangle(canvas, x1, g, x2, h);
      break;
    case rvbs3d:
      canvas.Pen.Width = 1;
      // The frame draws on its right and bottom coordinates, so these are one less than the ones
      // passed for the plain rectangle.
      DrawRV3DFrame(canvas, gi, RectLTRB(x1, g, x2 - 1, h - 1), 1, clBtnShadow, clBtnFace);
      break;
    case rvbsDotted:
      DrawSpecialLine(canvas, c, rvslDots, gi, 0, yc, x2, x1, w);
      break;
    case rvbsDashed:
      DrawSpecialLine(canvas, c, rvslLongDashes, gi, 0, yc, x2, x1, w);
      break;
  }
  // The cases above leave different pens behind, so the pen is set again before the selection
  // border. The clear brush lets the line show through that border, which lies one pixel above and
  // below it.
  canvas.Pen.Style = psSolid;
  canvas.Pen.Width = 1;
  canvas.Brush.Style = bsClear;
  if (state & rvidsSelected) {
    const TColor sel = (state & rvidsControlFocused) ? style.SelColor : style.InactiveSelColor;
    if (sel != clNone) {
      canvas.Pen.Color = sel;
      gi.Rectangle(canvas, x1, g - 1, x2, h + 1);
    }
  }
  if (Hidden) DrawHiddenTextLine(canvas, style.TextStyles().GetItem(0)->Color, x1, x2, h + 1, gi);
}

void TRVBreakItemInfo::Print(TCanvas& canvas, int x, int y, int, bool, bool, const TRVScreenAndDevice* sad,
                             const TRVDrawLineInfo& dli, const TRVMultiDrawItemPart*, TRVColorMode colorMode,
                             TCustomRVData* rvData) {
  TRVStyle* style = rvData->GetRVStyle();
  if (!style) return;
  TRVGraphicInterface& gi = style->GraphicInterface();
  canvas.Pen.Style = psInsideFrame;
  canvas.Pen.Mode = pmCopy;
  const TColor c = ColorForColorMode(ActualColor(*style), colorMode);
  canvas.Pen.Color = c;
  const int yc = y + dli.Height / 2, right = x + dli.Width;
  // Thickness is taken in the printer's vertical resolution, and the box in dli is used as it
  // stands, so nothing is scaled a second time here.
  const int w = style->GetAsDevicePixelsY(LineWidth, sad);
  const int top = yc - w / 2;
  switch (Style) {
    case rvbsLine:
      DrawSpecialLine(canvas, c, rvslSolid, gi, 0, yc, right, x, w);
      break;
    case rvbsDotted:
      DrawSpecialLine(canvas, c, rvslDots, gi, 0, yc, right, x, w);
      break;
    case rvbsDashed:
      DrawSpecialLine(canvas, c, rvslLongDashes, gi, 0, yc, right, x, w);
      break;
    case rvbsRectangle:
      // A one-pixel border would almost vanish on paper, so it grows with the resolution, to about
      // 6 device pixels at 600 against 96. The inside-frame pen set above keeps the wider border
      // within the rectangle.
      canvas.Pen.Width = ScaleY(1, sad);
      gi.Rectangle(canvas, x, top, right, top + w);
      break;
    case rvbs3d: {
      canvas.Pen.Width = 1;
      // The frame's thickness stands for one screen pixel: 600 against 96 gives 6.25, rounded to
      // 6. Without device data, or with a screen resolution of 0, it is 1, which also avoids a
      // division by zero.
      const int frame = sad && sad->ppiyScreen ? RV_Round(double(sad->ppiyDevice) / sad->ppiyScreen) : 1;
      DrawRV3DFrame(canvas, gi, RectLTRB(x, top, right - 1, top + w - 1), frame,
                    ColorForColorMode(clBtnShadow, colorMode), ColorForColorMode(clBtnHighlight, colorMode));
      break;
    }
  }
  canvas.Pen.Style = psSolid;
}

QByteArray TRVBreakItemInfo::SaveRVFHeaderTail(TCustomRVData*) const {
  // The style is stored as its number, so changing the order of TRVBreakStyle would change how
  // saved documents look. The width is in the units of the document's style.
  return IntToStrA(Color) + ' ' + IntToStrA(Style) + ' ' + IntToStrA(LineWidth);
}

bool TRVBreakItemInfo::ReadRVFHeaderTail(QByteArrayView& p, TCustomRVData* rvData, bool, bool&) {
  if (AtRVFLineEnd(p)) {
    Color = clNone;
    Style = rvbsLine;
    // One pixel in the units of the stream being read, which the reader converts the item's lengths from.
    const TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
    // The units are the stream's own if it states them, else those of the style, else pixels.
    TRVStyleUnits units = style ? style->Units : rvstuPixels;
    if (style && rvData->StyleMappingsInUse()) {
      std::unique_ptr<TRVIntegerList>*textMap, *paraMap, *listMap;
      TRVStyleUnits* streamUnits = nullptr;
      rvData->InitStyleMappings(textMap, paraMap, listMap, streamUnits);
      if (streamUnits) units = *streamUnits;
    }
    LineWidth = TRVStyle::PixelsToUnitsEx(1, units);
    return true;
  }
  // Everything is read into local variables and the style number is checked before the cast, so a
  // damaged header returns false and leaves the item unchanged.
  int32_t color = 0, style = 0, width = 0;
  if (!ParseRVFInteger(p, color) || !ParseRVFInteger(p, style) || !ParseRVFInteger(p, width)) return false;
  if (style < rvbsLine || style > rvbsDashed) return false;
  Color = color;
  Style = static_cast<TRVBreakStyle>(style);
  LineWidth = width;
  return true;
}

void TRVBreakItemInfo::SaveRVF(QIODevice& stream, TCustomRVData* rvData, int, int paraNo, const QByteArray&,
                               const TRVMultiDrawItemPart*, bool) {
  // The header announces how many extra properties follow, so the count must match what
  // SaveRVFExtraProperties writes right after it.
  WriteRVFHeader(stream, rvData, GetRVFExtraPropertyCount(), paraNo, 0, false);
  SaveRVFExtraProperties(stream);
}

QString TRVBreakItemInfo::AsText(int lineWidth, TCustomRVData* rvData, const TRVRawByteString&, bool, bool,
                                 TRVCodePage) const {
  const TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  const int pixels = style ? style->GetAsPixels(LineWidth) : LineWidth;
  // The parameter lineWidth is a number of characters, while the field LineWidth is the thickness.
  // At least one character is written; lines of 2 pixels or more use the equals sign.
  return QString(std::max(lineWidth, 1), pixels < 2 ? u'-' : u'=');
}

void TRVBreakItemInfo::ConvertToDifferentUnits(TRVStyleUnits newUnits, TRVStyle* rvStyle, bool recursive) {
  TRVFullLineItemInfo::ConvertToDifferentUnits(newUnits, rvStyle, recursive);
  // Only the new units are passed, so the old ones come from the style, which must not have been
  // switched yet when this runs.
  if (rvStyle) LineWidth = rvStyle->GetAsDifferentUnits(LineWidth, newUnits);
}

void TRVBreakItemInfo::FillRTFTables(TCustomRVRTFTables& rtfTables, TRVIntegerList*, TCustomRVData*) {
  // Must run before SaveRTF, which looks the colour up in this table to get its index.
  rtfTables.AddColor(Color);
}

void TRVBreakItemInfo::SaveRTF(QIODevice& stream, const QString&, TCustomRVData* rvData, int itemNo, int level,
                               TCustomRVRTFTables& rtfTables, const TRVIntegerList*, TRVIntegerList*,
                               TRVIntegerList*, bool hiddenParent) {
  // Index 0 stands for the default colour, used when the line has none of its own.
  const int colorIndex = Color == clNone ? 0 : rtfTables.GetColorIndex(Color);
  QByteArray table;
  if (level == 1)
    table = "\\intbl\\itap1";
  else if (level > 1)
    table = "\\itap" + IntToStrA(level);
  const TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  const int twips = style ? style->GetAsTwips(LineWidth) : TRVStyle::PixelsToTwips(LineWidth);
  // RTF gets the line as an empty paragraph with a bottom border, in a 3 point font (fs counts
  // half points) to keep it low. The closing pard stops the border from passing to the next
  // paragraph; as it also clears the table level, that is written again after it.
  QByteArray body = "\\pard" + table + "\\plain\\fs6\\brdrb\\brdrs\\brdrw" + IntToStrA(twips) + "\\brdrcf" +
                    IntToStrA(colorIndex);
  // The end of the document closes the line's paragraph when nothing follows it.
  if (!rvData || !rvData->RTFEndClosesParagraphOf(itemNo)) body += "\\par\\pard" + table;
  const bool hidden = hiddenParent || Hidden;
  if (hidden) WriteTextToStream(stream, "{\\v");
  WriteTextToStream(stream, body);
  if (hidden) WriteTextToStream(stream, "}");
}

}  // namespace tavrino::rv

namespace tavrino::rv {

// ---- HTML

void TRVTabItemInfo::SaveToHTML(QIODevice& stream, TCustomRVData* rvData, int itemNo, const TRVRawByteString&,
                                const QString&, const QString&, int&, TColor, TRVSaveOptions saveOptions,
                                bool useCSS, TRVHTMLBulletList&, const TRVHTMLListCSSList*) {
  const TRVStyle* style = rvData->GetRVStyle();
  // The number of characters the tab should fill in HTML, 8 unless the style sets a positive
  // number.
  const int n = style && style->SpacesInTab > 0 ? style->SpacesInTab : 8;
  QByteArray s = " &nbsp;";
  qsizetype length = 2;
  if (!Leader.isEmpty()) {
    // Escaping comes first, or the ampersands of the added nbsp entities would be escaped too.
    // Browsers collapse runs of spaces, so every second one is made non-breaking, as is a last one
    // that would meet a space in the next item.
    QString leader = EscapeXMLTextW(Leader);
    ReplaceAllStrW(leader, QStringLiteral("  "), QStringLiteral("&nbsp; "));
    if (leader.endsWith(u' ') && rvData->NextItemFromSpace(itemNo)) leader = leader.chopped(1) + QStringLiteral("&nbsp;");
    s = UnicodeToHTMLTextRef(leader, saveOptions, style ? style->DefCodePage : 0);
    // Counted on the plain leader, because entities make the escaped text longer than what is
    // shown.
    length = Leader.size();
  }
  QByteArray out;
  if (useCSS && Hidden) out += "<span style=\"display: none\">";
  // Rounds up so that the tab is never shorter than n characters: n 8 with the default pair gives
  // 4 copies, and with a leader of 3 characters (8 + 2) / 3 = 3 copies, 9 characters in all.
  for (qsizetype i = (n + length - 1) / length; i > 0; --i) out += s;
  if (useCSS && Hidden) out += "</span>";
  stream.write(out);
}

void TRVBreakItemInfo::SaveToHTML(QIODevice& stream, TCustomRVData* rvData, int, const TRVRawByteString&,
                                  const QString&, const QString&, int&, TColor, TRVSaveOptions saveOptions,
                                  bool useCSS, TRVHTMLBulletList&, const TRVHTMLListCSSList*) {
  const TRVStyle* style = rvData->GetRVStyle();
  const TColor color = style ? ActualColor(*style) : (Color == clNone ? TColor(0) : Color);
  const QByteArray c = ColorToHTMLA(color);
  QByteArray title;
  if (!Hint.isEmpty())
    title = UnicodeToHTMLTextRef(FormatHintAttribute(rvsfHTML, Hint), saveOptions, style ? style->DefCodePage : 0) +
            ' ';
  QByteArray css;
  // With CSS, here or forced for non-text items, the whole look goes into a style attribute;
  // otherwise the older hr attributes are used. The height is added in every case, so css is empty
  // below exactly when this branch was not taken.
  if (useCSS || saveOptions.Has(rvsoForceNonTextCSS)) {
    auto add = [&](const QByteArray& d) { AppendWithSpaceA(css, d); };
    add("height: " + (style ? style->GetCSSSize(LineWidth) : QByteArray::number(LineWidth) + "px") + ';');
    if (Style != rvbs3d) add("color : " + c + ';');
    // A solid line is the element's background filled to its height with no border. The other flat
    // styles do the opposite, with a clear background and a visible border.
    if (Style == rvbsLine) add("background-color : " + c + "; border-width : 0px;");
    if (Style == rvbsRectangle || Style == rvbsDotted || Style == rvbsDashed) {
      const char* border = Style == rvbsRectangle ? "solid" : Style == rvbsDotted ? "dotted" : "dashed";
      add(QByteArray("background-color : transparent; border-style : ") + border + "; border-color : " + c + ';');
      if (Style == rvbsRectangle) add("border-width : 1px;");
    }
    if (Hidden) add("display: none;");
  }
  const QByteArray end = XHTMLEmptyTagEnd(saveOptions) + '>';
  if (!css.isEmpty()) {
    stream.write("<hr " + title + "style=\"" + css + '"' + end);
    return;
  }
  // Browsers draw a plain hr with a shaded edge, which suits the 3D style; the others switch it
  // off with noshade.
  const QByteArray noShade = Style == rvbs3d ? QByteArray() : HTMLBoolAttribute("noshade", saveOptions) + ' ';
  const int width = style ? style->GetAsPixels(LineWidth) : LineWidth;
  stream.write("<hr " + noShade + "size=" + HTMLIntAttributeA(width, saveOptions) + ' ' + title +
               "color=" + ColorToHTMLA(color, true) + end);
}

}  // namespace tavrino::rv
