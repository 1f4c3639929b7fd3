#include <QScopeGuard>
#include <algorithm>
#include <climits>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvcharplace.h"
#include "richtext/base/rvdraw.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvback.h"
#include "richtext/document/rvitem.h"
#include "richtext/document/rvitemlist.h"
#include "richtext/document/rvwordpaint.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

bool TCustomRVFormattedData::SpecialCharactersShown() {
  return (GetOptions() & rvoShowSpecialCharacters) && !(State & rvstNoSpecialCharacters);
}

namespace {

// The document background behind r (client coordinates); without clipping the canvas origin stands at r's
// top-left.
void DrawDocumentBackground(TCustomRVFormattedData& d, TCanvas& canvas, const QRect& r, TRVGraphicInterface& gi,
                            bool allowThumbnails, bool clipping) {
  int left = 0, top = 0;
  d.GetOrigin(left, top);
  if (TRVBackground* background = d.GetBackground()) {
    background->Draw(canvas, r, d.GetHOffs() + left, d.GetVOffs() + top, 0, 0, d.GetWidth(), d.GetHeight(),
                     d.GetColor(), clipping, false, gi, d.GetSourceRVData(), nullptr, allowThumbnails);
    return;
  }
  if (d.GetColor() != clNone) gi.FillColorRect(canvas, clipping ? r : QRect(QPoint(0, 0), r.size()), d.GetColor());
}

}  // namespace

// The canvas keeps its own origin: the control paints straight onto its window.
void TCustomRVFormattedData::DrawBackground(TCanvas& canvas, const QRect& r, TRVGraphicInterface& gi,
                                            bool allowThumbnails) {
  DrawDocumentBackground(*this, canvas, r, gi, allowThumbnails, true);
}

void TCustomRVFormattedData::GetItemBackground(int itemNo, const QRect& r, bool makeImageRect, TColor& color,
                                               std::unique_ptr<TBitmap>& bmp, bool& useBitmap,
                                               TRVGraphicInterface& gi, bool allowPictures, bool allowThumbnails) {
  useBitmap = false;
  TRVStyle* style = GetRVStyle();
  color = style->ParaStyles().Items(GetItemPara(itemNo))->Background.Color;
  if (color != clNone) return;
  color = GetColor();
  TRVBackground* background = GetBackground();
  if (!background || background->Style == bsNoBitmap || !allowPictures) return;
  TCustomRVItemInfo* item = GetItem(itemNo);
  if (item->DrawItemNo < 0 || item->DrawItemNo >= DrawItems->Count()) return;
  useBitmap = true;
  QRect rect = r;
  if (makeImageRect) {
    const TRVDrawLineInfo* dli = (*DrawItems)[item->DrawItemNo];
    rect = QRect(dli->ObjectLeft() + style->GetAsPixels(item->GetBorderWidth()),
                 dli->ObjectTop() + style->GetAsPixels(item->GetBorderHeight()), item->GetImageWidth(style),
                 item->GetImageHeight(style));
  }
  if (!bmp) bmp = std::make_unique<TBitmap>(std::max(rect.width(), 1), std::max(rect.height(), 1));
  else bmp->Image = QImage(std::max(rect.width(), 1), std::max(rect.height(), 1), QImage::Format_RGB32);
  bmp->Image.fill(ToQColor(color == clNone ? clWhite : color));
  rect.translate(-GetHOffs(), -GetVOffs());
  TCanvas bmpCanvas(&bmp->Image);
  DrawDocumentBackground(*this, bmpCanvas, rect, gi, allowThumbnails, false);
}

namespace {

// One PaintTo call: the canvases, the selection and the shifts.
struct TPaintContext {
  TCustomRVFormattedData& D;
  TCanvas& Canvas;
  TCanvas* RefCanvas;
  TRVStyle& Style;
  TRVGraphicInterface& GI;
  bool Precision;
  int SelStartNo, SelEndNo, SelStartOffs, SelEndOffs;
  int XShift, YShift;
  bool PrintMode, Inplace;
  TRVTextDrawStates TextState;
  TRVItemDrawStates ItemState;
  int LastStyle = -1;
  bool ShowMarks;  // special characters shown, never in print mode

  const TRVDrawLines& DI() const { return *D.DrawItems; }
  // The vertical extent of the line that holds draw item n, spacing included.
  void LineExtent(int n, int& top, int& bottom) const {
    int first = 0, last = 0;
    D.GetScreenLineBounds(n, first, last);
    top = INT_MAX;
    bottom = INT_MIN;
    for (int i = first; i <= last; ++i) {
      top = std::min(top, DI()[i]->Top - DI()[i]->GetExtraSpaceAbove());
      bottom = std::max(bottom, DI()[i]->Top + DI()[i]->Height + DI()[i]->GetExtraSpaceBelow());
    }
  }
};

TRVRawByteString DisplayText(TPaintContext& c, int n) {
  return c.D.DrawItemDisplayText(n, c.ShowMarks);
}

int TextWidthOn(TPaintContext& c, const TRVRawByteString& s, TRVItemOptions options) {
  if (s.isEmpty()) return 0;
  return ScaleDownFromPrecision(ItemTextWidth(s, c.Canvas, options, c.GI), false);
}

void DrawTextRun(TPaintContext& c, int n, int x, int width, int spaceBefore, bool selected, bool runStart,
                 bool runEnd, const TRVRawByteString& text, int styleNo, int startOffs, bool hover) {
  const TRVDrawLineInfo* dli = c.DI()[n];
  TRVTextDrawStates state = c.TextState;
  if (selected) state.Include(rvtsSelected);
  if (hover) state.Include(rvtsHover);
  if (c.Style.OnDrawStyleText) {
    if (runStart) {
      state.Include(rvtsDrawItemStart);
      if (dli->Offs == 1) state.Include(rvtsItemStart);
    }
    if (runEnd) {
      state.Include(rvtsDrawItemEnd);
      if (dli->Offs + dli->Length - 1 >= c.D.ItemLength(dli->ItemNo)) state.Include(rvtsItemEnd);
    }
  }
  if (c.Style.TextBackgroundKind == rvtbkSimple || selected) {
    c.Style.ApplyStyleColor(c.Canvas, styleNo, state, c.PrintMode, rvcmColor);
  } else {
    c.Style.ApplyStyleTextColor(c.Canvas, styleNo, state, c.PrintMode, rvcmColor);
    c.Canvas.Brush.Style = bsClear;
  }
  if (c.ShowMarks) state.Include(rvtsSpecialCharacters);
  const TRVBiDiMode paraBiDi = c.D.GetParaBiDiMode(c.D.GetItemParaSkippingInvisible(dli->ItemNo));
  if (selected && c.Style.SelectionStyle == rvssLines && width > 0) {
    int top = 0, bottom = 0;
    c.LineExtent(n, top, bottom);
    const TColor selColor = state.Has(rvtsControlFocused) ? c.Style.SelColor : c.Style.InactiveSelColor;
    if (selColor != clNone)
      c.GI.FillColorRect(c.Canvas, QRect(x - 1 - c.XShift, top - c.YShift, width + 2, bottom - top), selColor);
  }
  c.Style.DrawStyleText(text, c.Canvas, dli->ItemNo, startOffs + dli->Offs - 1, styleNo, &c.D, spaceBefore,
                        x - c.XShift, dli->Top - c.YShift, width, dli->Height, 0, state, c.Inplace, c.Inplace,
                        !(c.Inplace && c.PrintMode), rvcmColor, paraBiDi, c.RefCanvas);
}

// The "¶" or line-break mark after draw item n, and the paragraph attribute marks.
void DrawParaMarks(TPaintContext& c, int n) {
  const TRVDrawLines& d = c.DI();
  const TRVDrawLineInfo* dli = d[n];
  if (!c.ShowMarks || !(RVShownSpecialCharacters & rvscParagraph)) return;
  const int itemNo = dli->ItemNo;
  if (n + 1 < d.Count() && d[n + 1]->ItemNo == itemNo) return;
  const int next = c.D.GetNextShownItemNo(itemNo);
  if (next >= 0 && !c.D.IsFromNewLineSkippingInvisible(next)) return;
  const bool paraEnd = next < 0 || c.D.IsParaStartSkippingInvisible(next);
  const int paraNo = c.D.GetItemParaSkippingInvisible(itemNo);
  const TParaInfo* para = c.Style.ParaStyles().Items(paraNo);
  const TRVBiDiMode bidi = c.D.GetParaBiDiMode(paraNo);
  if (c.LastStyle < 0) c.LastStyle = std::max(c.D.GetItemStyle(itemNo), 0);
  c.Style.ApplyStyle(c.Canvas, c.LastStyle, bidi, false, false, nullptr, false, false);
  if (c.Style.TextBackgroundKind != rvtbkSimple) {
    // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
    c.Style.ApplyStyleTextColor(c.Canvas, c.LastStyle, c.TextState, false, rvcmColor);
    c.Canvas.Brush.Style = bsClear;
  } else {
    // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
    c.Style.ApplyStyleColor(c.Canvas, c.LastStyle, c.TextState, false, rvcmColor);
  }
  if (c.Style.SpecialCharactersColor != clNone) c.Canvas.Font.Color = c.Style.SpecialCharactersColor;
  const QString fontName = c.Canvas.Font.Name;
  if (fontName.compare(u"Symbol", Qt::CaseInsensitive) == 0 || fontName.compare(u"Wingdings", Qt::CaseInsensitive) == 0 ||
      c.Canvas.Font.Charset == 2) {
    c.Canvas.Font.Name = QStringLiteral("Arial");
    c.Canvas.Font.Charset = 1;
  }
  // Symbol's carriage-return arrow, shown through its Unicode equivalent: the symbol fonts are not here.
  const QString mark = paraEnd ? QString(QChar(0x00B6)) : RawUnicodeToString(SymbolTextToRawUnicode("\xBF"));
  QSize size;
  c.GI.GetTextExtentPoint32_W(c.Canvas, mark, size);
  const bool rtl = bidi == rvbdRightToLeft;
  int x = rtl ? dli->Left - size.width() : dli->Left + dli->Width;
  const int y = dli->Top + dli->Height - size.height() - c.YShift;
  c.Canvas.Brush.Style = bsClear;
  c.GI.TextOut_W(c.Canvas, x - c.XShift, y, mark);
  c.LastStyle = -1;
  if (!paraEnd || !(RVShownSpecialCharacters & rvscParagraphAttrs)) return;
  const int h = size.height();
  const int sq = std::max(h * 2 / 5, 1);
  int ax = rtl ? x - 2 : x + size.width() + 2;
  c.Canvas.Pen.Color = c.Canvas.Font.Color;
  c.Canvas.Pen.Style = psSolid;
  c.Canvas.Brush.Color = c.Canvas.Font.Color;
  c.Canvas.Brush.Style = bsSolid;
  const int cy = y + h / 2;
  if (para->BiDiMode != rvbdUnspecified) {
    const int w = sq;
    const int bx = rtl ? ax - w : ax;
    const QPoint ltr[] = {{bx - c.XShift, cy - w / 2}, {bx + w - c.XShift, cy}, {bx - c.XShift, cy + w / 2}};
    const QPoint rtlp[] = {{bx + w - c.XShift, cy - w / 2}, {bx - c.XShift, cy}, {bx + w - c.XShift, cy + w / 2}};
    c.GI.Polygon(c.Canvas, para->BiDiMode == rvbdLeftToRight ? std::span<const QPoint>(ltr) : std::span<const QPoint>(rtlp));
    ax = rtl ? ax - w - 2 : ax + w + 2;
  }
  if ((para->Options.Has(rvpaoKeepLinesTogether) || para->Options.Has(rvpaoKeepWithNext) || para->Options.Has(rvpaoWidowOrphanControl)) &&
      !para->IsHeading(9)) {
    const int bx = rtl ? ax - sq : ax;
    c.GI.FillColorRect(c.Canvas, QRect(bx - c.XShift, cy - sq / 2, sq, sq), c.Canvas.Font.Color);
  }
  if (para->IsHeading(9)) {
    const QByteArray code(1, char(139 + para->OutlineLevel));
    const QString heading = RawUnicodeToString(WingdingsTextToRawUnicode(code));
    QSize hs;
    c.GI.GetTextExtentPoint32_W(c.Canvas, heading, hs);
    const int hx = rtl ? x - hs.width() : x + size.width();
    c.Canvas.Brush.Style = bsClear;
    c.GI.TextOut_W(c.Canvas, hx - c.XShift, y, heading);
  }
}

// The measuring canvas of placed text: the target itself, unless an in-place editor paints on the main canvas,
// whose reference canvas then measures with the target's font and settings.
class TPlacementCanvas {
 public:
  explicit TPlacementCanvas(TPaintContext& c)
      : FCanvas(c.Inplace && c.RefCanvas != &c.Canvas ? *c.RefCanvas : c.Canvas), FSavedFont(FCanvas.Font) {
    if (&FCanvas == &c.Canvas) return;
    FCanvas.Font = c.Canvas.Font;
    FCanvas.State.TextAlign = c.Canvas.State.TextAlign;
    c.GI.SetTextCharacterExtra(FCanvas, c.GI.GetTextCharacterExtra(c.Canvas));
  }
  ~TPlacementCanvas() { FCanvas.Font = FSavedFont; }
  TPlacementCanvas(const TPlacementCanvas&) = delete;
  TPlacementCanvas& operator=(const TPlacementCanvas&) = delete;
  TCanvas& Canvas() { return FCanvas; }

 private:
  TCanvas& FCanvas;
  tavrino::TCanvasFont FSavedFont;
};

// Characters s..e of draw item n in a paragraph with a direction, where they stand in the run's visual
// order; false when the text cannot be placed (the caller draws them by widths).
bool DrawSelectedPlaced(TPaintContext& c, int n, const TRVRawByteString& text, int styleNo, int s, int e, bool hover) {
  const TRVDrawLineInfo* dli = c.DI()[n];
  const TRVItemOptions options = c.D.GetItem(dli->ItemNo)->ItemOptions;
  TRVTextDrawStates state = c.TextState;
  state.Include(rvtsSelected);
  if (hover) state.Include(rvtsHover);
  // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
  c.Style.ApplyStyleColor(c.Canvas, styleNo, state, c.PrintMode, rvcmColor);
  TPlacementCanvas measure(c);
  const bool precision = &measure.Canvas() != &c.Canvas;
  const int x = dli->Left + dli->GetSpaceAtLeft() - c.XShift, y = dli->Top - c.YShift;
  if (c.Style.SelectionStyle == rvssLines) {
    const TColor selColor = state.Has(rvtsControlFocused) ? c.Style.SelColor : c.Style.InactiveSelColor;
    int left = 0, right = 0;
    if (selColor != clNone &&
        GetCharRangeBounds(measure.Canvas(), text, s, c.GI, right, left, options, e - s + 1) && right > left) {
      int top = 0, bottom = 0;
      c.LineExtent(n, top, bottom);
      left = ScaleDownFromPrecision(left, precision);
      right = ScaleDownFromPrecision(right, precision);
      c.GI.FillColorRect(c.Canvas, QRect(x + left - 1, top - c.YShift, right - left + 2, bottom - top), selColor);
    }
  }
  return DrawTextWithPlacement(x, y, c.GI, precision, true, options, s, e, measure.Canvas(), c.Canvas, text);
}

void PaintNonText(TPaintContext& c, int n, bool floatingPass, int extraXOffs, const QRect& clip,
                  const TRVPaintItemPart* part) {
  const TRVDrawLineInfo* dli = c.DI()[n];
  TCustomRVItemInfo* item = c.D.GetItem(dli->ItemNo);
  const TRVBiDiMode paraBiDi = c.D.GetParaBiDiMode(c.D.GetItemParaSkippingInvisible(dli->ItemNo));
  TRVItemDrawStates state = c.ItemState;
  if (!c.PrintMode) {
    bool selected = (c.D.State & rvstCompletelySelected) != 0;
    if (!selected && c.SelStartNo >= 0 && n >= c.SelStartNo && n <= c.SelEndNo &&
        !(c.SelStartNo == c.SelEndNo && c.SelStartOffs == c.SelEndOffs)) {
      selected = !(n == c.SelStartNo && c.SelStartOffs == 1) && !(n == c.SelEndNo && c.SelEndOffs == 0);
    }
    if (selected) state |= rvidsSelected;
    if ((c.D.State & rvstDrawHover) && n >= c.D.LastJumpDIMovedAboveFirst && n <= c.D.LastJumpDIMovedAboveLast &&
        item->GetBoolValueEx(rvbpJump, &c.Style))
      state |= rvidsHover;
  } else {
    state |= rvidsPrinting;
  }
  if (paraBiDi == rvbdRightToLeft) state |= rvidsRTL;
  if (c.ShowMarks) state |= rvidsShowSpecialCharacters;
  if (item == c.D.FActiveItem) state |= rvidsCurrent;
  if (c.D.GetFlags() & rvflCanUseCustomPPI) state |= rvidsCanUseCustomPPI;
  if (c.Inplace) state |= rvidsDrawInplaceOnMainCanvas;
  if (item->GetBoolValue(rvbpFullWidth)) {
    int right = (c.D.GetOptions() & rvoClientTextWidth) ? c.D.GetWidthRot() : c.D.GetAreaWidthRot();
    if (!(c.D.GetOptions() & rvoClientTextWidth) && c.D.GetMaxTextWidth() > 0)
      right = std::min(right, c.D.GetMaxTextWidth() + c.D.GetLeftMargin() + c.D.GetRightMargin());
    item->PaintFullWidth(dli->Left + extraXOffs - c.XShift, right + extraXOffs - c.D.GetRightMargin() - c.XShift,
                         dli->Top - c.YShift, c.Canvas, state, c.Style, clip, *dli, c.XShift, c.YShift, part);
    return;
  }
  if ((state & rvidsSelected) && c.Style.SelectionStyle == rvssLines && item->StyleNo != rvsListMarker) {
    const TColor selColor = (state & rvidsControlFocused) ? c.Style.SelColor : c.Style.InactiveSelColor;
    if (selColor != clNone) {
      int top = 0, bottom = 0;
      c.LineExtent(n, top, bottom);
      c.GI.FillColorRect(c.Canvas, QRect(dli->Left - c.XShift, top - c.YShift, dli->Width, bottom - top), selColor);
    }
  }
  int x = dli->Left, y = dli->Top;
  if (auto* f = dynamic_cast<const TRVFloatingDrawLineInfo*>(dli)) {
    x = f->FloatLeft;
    y = f->FloatTop;
    if (!floatingPass && !c.PrintMode && c.Style.FloatingLineColor != clNone &&
        (item == c.D.FActiveItem || (c.ShowMarks && (RVShownSpecialCharacters & rvscFloatingObjects)))) {
      c.Canvas.Pen.Color = c.Style.FloatingLineColor;
      c.Canvas.Pen.Style = psSolid;
      c.Canvas.Pen.Width = 1;
      const int ax = dli->Left - c.XShift;
      int lineTop = 0, lineBottom = 0;
      c.LineExtent(n, lineTop, lineBottom);
      c.GI.MoveTo(c.Canvas, ax, lineBottom - c.YShift);
      c.GI.LineTo(c.Canvas, ax, lineTop - c.YShift - 1);
      DrawConnectingLine(ax, lineTop - c.YShift, 1, lineBottom - lineTop, f->FloatLeft - c.XShift, f->FloatTop - c.YShift,
                         f->FloatWidth, f->FloatHeight, c.Canvas, c.GI);
    }
  }
  if (c.PrintMode && item->GetBoolValueEx(rvbpPrintToBMP, &c.Style)) {
    const int w = item->GetImageWidth(&c.Style), h = item->GetImageHeight(&c.Style);
    if (w > 0 && h > 0) {
      TBitmap bmp(w, h);
      if (item->PrintToBitmap(bmp, false, *dli, nullptr, rvcmColor, &c.D)) {
        // Rendered at another size (a picture at its own), the bitmap still fills the item's box.
        const int left = x - c.XShift + c.Style.GetAsPixels(item->GetBorderWidth());
        const int top = y - c.YShift + c.Style.GetAsPixels(item->GetBorderHeight());
        if (bmp.Width() == w && bmp.Height() == h)
          c.GI.DrawBitmap(c.Canvas, left, top, bmp);
        else
          c.GI.StretchDrawBitmap(c.Canvas, QRect(left, top, w, h), bmp);
      }
    }
  } else {
    item->Paint(x - c.XShift, y - c.YShift, c.Canvas, state, *dli, &c.D);
  }
  if (item->StyleNo == rvsComponent) c.LastStyle = -1;
}

}  // namespace

void TCustomRVFormattedData::PaintTo(TCanvas& canvas, QRect clip, bool strictTop, bool strictBottom,
                                     bool inplaceOnMainCanvas, bool printMode, bool useWordPainters, int extraXOffs,
                                     int extraYOffs, int minItemNo, int maxItemNo,
                                     const TRVPaintItemPart* minItemPart, const TRVPaintItemPart* maxItemPart) {
  TRVStyle* style = GetRVStyle();
  if (!style || !DrawItems) return;
  TRVGraphicInterface& gi = style->GraphicInterface();
  TCanvas* refCanvas = GetFormatCanvasEx(&canvas);
  if (!refCanvas) refCanvas = &canvas;
  const bool useClip = !clip.isNull() && !(clip.left() == 0 && clip.top() == 0 && clip.width() == 0 &&
                                           clip.height() == 0) &&
                       !IsRotationUsed();
  TPaintContext c{*this, canvas, refCanvas, *style, gi, refCanvas != &canvas, -1, -1, 0, 0,
                  GetHOffs() + (useClip ? clip.left() : 0) + extraXOffs, GetVOffs() + (useClip ? clip.top() : 0) + extraYOffs,
                  printMode, inplaceOnMainCanvas, {}, 0, -1, SpecialCharactersShown() && !printMode};
  GetSelBounds(c.SelStartNo, c.SelEndNo, c.SelStartOffs, c.SelEndOffs, true);
  if (printMode) c.SelStartNo = c.SelEndNo = -1;
  // The clip in document coordinates; the canvas origin stands at the clip's corner.
  const QRect docClip = useClip ? clip.translated(GetHOffs(), GetVOffs()) : QRect();
  canvas.Brush.Style = bsClear;
  if (useWordPainters) c.ItemState |= rvidsUseWordPainters;
  if (IsControlFocused()) {
    c.TextState.Include(rvtsControlFocused);
    c.ItemState |= rvidsControlFocused;
  }
  if (!IsControlEnabled()) {
    c.TextState.Include(rvtstControlDisabled);
    c.ItemState |= rvidsControlDisabled;
  }
  const TRVDrawLines& d = *DrawItems;
  const int count = d.Count();
  if (count == 0) {
    PaintOverlay(canvas, c.XShift, c.YShift, -1, -1, printMode, strictTop, strictBottom);
    return;
  }
  int first = useClip && GetRotation() == rvrotNone ? std::max(GetFirstVisible(docClip.top()), 0) : 0;
  const bool clipEnds = useClip && GetRotation() == rvrotNone && GetMaxTextWidth() == 0;
  auto floating = [&](int n) { return dynamic_cast<const TRVFloatingDrawLineInfo*>(d[n]) != nullptr; };
  // The lines before the clip that end above it paint nothing in it.
  while (clipEnds && first < count) {
    int e = first, bottom = INT_MIN;
    bool floats = false;
    for (; e < count && (e == first || !d[e]->FromNewLine); ++e) {
      bottom = std::max(bottom, d[e]->Top + d[e]->Height + d[e]->GetExtraSpaceBelow());
      floats = floats || floating(e);
    }
    if (floats || e >= count || bottom > docClip.top()) break;
    first = e;
  }
  if (strictTop && useClip) {
    int k = first;
    while (k < count && d[k]->Top < docClip.top()) ++k;
    if (k < count) {
      int lf = 0, ll = 0;
      GetScreenLineBounds(k, lf, ll);
      first = lf;
    }
  }
  auto inRange = [&](int itemNo) { return itemNo >= minItemNo && itemNo <= maxItemNo; };
  int last = count - 1;
  // Step 4: paragraph backgrounds and borders.
  {
    int paraStart = first;
    while (paraStart > 0 && !IsDrawItemParaStart(paraStart)) --paraStart;
    for (int n = paraStart; n < count; ++n) {
      if (!IsDrawItemParaStart(n)) continue;
      if (clipEnds && d[n]->Top > docClip.bottom()) {
        int lf = 0, ll = 0;
        GetScreenLineBounds(n, lf, ll);
        last = lf - 1;
        break;
      }
      const int itemNo = d[n]->ItemNo;
      if (!inRange(itemNo) || GetItemStyle(itemNo) == rvsBreak) continue;
      const int paraNo = GetItemParaSkippingInvisible(itemNo);
      const TParaInfo* para = style->ParaStyles().Items(paraNo);
      if (!para->Border.IsDrawn() && para->Background.Color == clNone && !style->OnDrawParaBack) continue;
      int e = n;
      while (e + 1 < count && !IsDrawItemParaStart(e + 1)) ++e;
      int left = GetLeftMargin() + style->GetAsPixels(para->LeftIndent);
      if (para->FirstIndent < 0) left += style->GetAsPixels(para->FirstIndent);
      int right;
      if (GetOptions() & rvoClientTextWidth) right = GetWidthRot() - GetRightMargin() - style->GetAsPixels(para->RightIndent);
      else if (GetMaxTextWidth() < 1) right = GetAreaWidthRot() - GetRightMargin() - style->GetAsPixels(para->RightIndent);
      else right = GetLeftMargin() + GetMaxTextWidth() - style->GetAsPixels(para->RightIndent);
      int top = INT_MAX, bottom = INT_MIN;
      for (int k = n; k <= e; ++k) {
        right = std::max(right, d[k]->Left + d[k]->Width);
        top = std::min(top, d[k]->Top - d[k]->GetExtraSpaceAbove());
        bottom = std::max(bottom, d[k]->Top + d[k]->Height + d[k]->GetExtraSpaceBelow());
      }
      // The box as GDI has it, right and bottom one pixel in; the fill reaches one further.
      QRect box(QPoint(left - c.XShift, top - c.YShift), QPoint(right - c.XShift - 2, bottom - c.YShift - 2));
      QRect back = box;
      para->Background.PrepareDraw(back, *style);
      style->ItemNo = d[e]->ItemNo;
      style->RVData = this;
      // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
      style->DrawParaBack(canvas, paraNo, back, false, rvcmColor);
      para->Border.Draw(box, canvas, *style, gi);
      n = e;
    }
  }
  // Step 5: floats anchored above that reach into the first painted line.
  {
    TRVIntegerList above;
    d.AssignFloatingAboveDrawItem(first, above);
    for (int k = 0; k < above.Count(); ++k)
      if (inRange(d[above[k]]->ItemNo)) PaintNonText(c, above[k], true, extraXOffs, clip, nullptr);
  }
  // Step 6: text backgrounds, one rectangle per run of one style on one line.
  if (style->OnDrawTextBack || style->TextBackgroundKind != rvtbkSimple) {
    int n = first;
    if (style->TextBackgroundKind == rvtbkLines) {
      int lf = 0, ll = 0;
      GetScreenLineBounds(n, lf, ll);
      n = lf;
    }
    while (n <= last) {
      const int styleNo = GetDrawItemStyleNo(n);
      if (styleNo < 0 || !inRange(d[n]->ItemNo)) {
        ++n;
        continue;
      }
      int top = d[n]->Top, bottom = d[n]->Top + d[n]->Height, right = d[n]->Left + d[n]->Width, left = d[n]->Left;
      int k = n + 1;
      for (; k <= last && !d[k]->FromNewLine && GetDrawItemStyleNo(k) == styleNo; ++k) {
        left = std::min(left, d[k]->Left);
        right = std::max(right, d[k]->Left + d[k]->Width);
        top = std::min(top, d[k]->Top);
        bottom = std::max(bottom, d[k]->Top + d[k]->Height);
      }
      if (style->TextBackgroundKind == rvtbkLines) c.LineExtent(n, top, bottom);
      TRVTextDrawStates state = c.TextState;
      if (!printMode && (State & rvstDrawHover) && style->TextStyles().GetItem(styleNo)->Jump &&
          n >= LastJumpDIMovedAboveFirst && n <= LastJumpDIMovedAboveLast)
        state.Include(rvtsHover);
      // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
      style->DrawTextBack(canvas, d[n]->ItemNo, styleNo, this, left - c.XShift, top - c.YShift, right - left,
                          bottom - top, state, printMode, rvcmColor);
      n = k;
    }
    c.LastStyle = -1;
  }
  // Step 7: soft page breaks.
  if ((GetOptions() & rvoShowPageBreaks) && GetSoftBreakList()) {
    for (const TRVSoftPageBreakInfo& pb : *GetSoftBreakList()) {
      if (pb.ItemNo < d[first]->ItemNo || !inRange(pb.ItemNo) || pb.ItemNo >= ItemCount() ||
          IsInvisibleItem(pb.ItemNo))
        continue;
      int no = -1, offs = 0;
      Item2DrawItem(pb.ItemNo, pb.Offset, no, offs, rvdpBetterBelow);
      if (no < 0 || no > last) break;
      if (no == 0 && pb.ExtraData < 0) continue;
      int y = 0;
      if (pb.ExtraData < 0) {
        int top = 0, bottom = 0;
        c.LineExtent(no, top, bottom);
        y = top;
      } else {
        // A page starting inside a split item starts where the item says its part begins.
        y = d[no]->Top + GetItem(pb.ItemNo)->GetSoftPageBreakDY(pb.ExtraData);
      }
      // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
      style->DrawPageBreak(canvas, y - c.YShift - 1, c.XShift, rvpbSoftPageBreak, nullptr, this, pb.ItemNo, GetWidth());
      c.LastStyle = -1;
    }
  }
  // Text is measured and drawn in the font the lines were laid out with, a resolution of its own included.
  const bool customPPI = (GetFlags() & rvflCanUseCustomPPI) != 0;
  // Step 8: the draw items.
  int lastPainted = first - 1;
  for (int n = first; n <= last; ++n) {
    const TRVDrawLineInfo* dli = d[n];
    if (dli->ItemNo > maxItemNo) break;
    // The lines below the clip paint nothing in it (a float further on may reach up, though).
    if (clipEnds && n > first && dli->FromNewLine) {
      int top = 0, bottom = 0;
      c.LineExtent(n, top, bottom);
      if (top > docClip.bottom()) {
        int k = n;
        while (k <= last && !floating(k)) ++k;
        if (k > last) break;
      }
    }
    if (useClip && strictBottom && GetRotation() == rvrotNone && dli->Top + dli->Height > docClip.bottom() + 1)
      continue;
    if (dli->ItemNo < minItemNo) continue;
    lastPainted = n;
    TCustomRVItemInfo* item = GetItem(dli->ItemNo);
    const bool itemStart = IsDrawItemItemStart(n);
    if (item->PageBreakBefore() && (GetOptions() & rvoShowPageBreaks) && itemStart) {
      int top = 0, bottom = 0;
      c.LineExtent(n, top, bottom);
      // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
      style->DrawPageBreak(canvas, top - c.YShift - 1, c.XShift, rvpbPageBreak, nullptr, this, dli->ItemNo, GetWidth());
      c.LastStyle = -1;
    }
    if (!printMode && item->Checkpoint && (GetOptions() & rvoShowCheckpoints) && itemStart) {
      // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
      style->DrawCheckpoint(canvas, dli->Left - c.XShift, dli->Top - c.YShift, GetLeftMargin(), GetWidth(), this,
                            dli->ItemNo, c.XShift, item->Checkpoint->RaiseEvent, nullptr);
      c.LastStyle = -1;
    }
    const int styleNo = GetActualStyle(item);
    const bool jump = styleNo >= 0 ? style->TextStyles().GetItem(styleNo)->Jump : item->GetBoolValueEx(rvbpJump, style);
    if (jump) DoDrawHyperlink(this, dli->ItemNo, QRect(dli->Left, dli->Top, dli->Width, dli->Height));
    if (styleNo < 0) {
      const TRVPaintItemPart* part =
          dli->ItemNo == minItemNo ? minItemPart : (dli->ItemNo == maxItemNo ? maxItemPart : nullptr);
      PaintNonText(c, n, false, extraXOffs, clip, part);
      DrawParaMarks(c, n);
      if (item->GetBoolValue(rvbpDrawingChangesFont)) c.LastStyle = -1;
      continue;
    }
    const TRVBiDiMode paraBiDi = GetParaBiDiMode(GetItemParaSkippingInvisible(dli->ItemNo));
    style->ApplyStyle(canvas, styleNo, paraBiDi, customPPI, false, nullptr, false, false);
    c.LastStyle = styleNo;
    // The mouse is not on paper: a printed link is never lit.
    const bool hover = !printMode && (State & rvstDrawHover) && style->TextStyles().GetItem(styleNo)->Jump &&
                       n >= LastJumpDIMovedAboveFirst && n <= LastJumpDIMovedAboveLast;
    const TRVRawByteString text = DisplayText(c, n);
    const bool completely = (State & rvstCompletelySelected) != 0;
    const bool outside = c.SelStartNo < 0 || n < c.SelStartNo || n > c.SelEndNo ||
                         (n == c.SelStartNo && c.SelStartOffs >= GetOffsAfterDrawItem(n)) ||
                         (n == c.SelEndNo && c.SelEndOffs <= GetOffsBeforeDrawItem(n)) ||
                         (c.SelStartNo == c.SelEndNo && c.SelStartOffs == c.SelEndOffs);
    const bool inside = !outside && (n > c.SelStartNo || c.SelStartOffs <= 1) &&
                        (n < c.SelEndNo || c.SelEndOffs >= dli->Length + 1);
    if (printMode || (outside && !completely)) {
      DrawTextRun(c, n, dli->Left, dli->Width, dli->GetSpaceAtLeft(), false, true, true, text, styleNo, 1, hover);
    } else if (completely || inside) {
      DrawTextRun(c, n, dli->Left, dli->Width, dli->GetSpaceAtLeft(), true, true, true, text, styleNo, 1, hover);
    } else {
      DrawTextRun(c, n, dli->Left, dli->Width, dli->GetSpaceAtLeft(), false, true, true, text, styleNo, 1, hover);
      const int s = n == c.SelStartNo ? c.SelStartOffs : 1;
      const int e = n == c.SelEndNo ? c.SelEndOffs - 1 : dli->Length;
      if (e >= s && !(paraBiDi != rvbdUnspecified && DrawSelectedPlaced(c, n, text, styleNo, s, e, hover))) {
        const TRVItemOptions options = item->ItemOptions;
        const TRVRawByteString before = ItemTextCopy(text, 1, s - 1, options);
        const TRVRawByteString part = ItemTextCopy(text, s, e - s + 1, options);
        style->ApplyStyle(canvas, styleNo, paraBiDi, customPPI, false, nullptr, false, false);
        const int space = dli->GetSpaceAtLeft();
        const int x = s == 1 ? dli->Left : dli->Left + space + TextWidthOn(c, before, options);
        const int w = TextWidthOn(c, part, options) + (s == 1 ? space : 0);
        DrawTextRun(c, n, x, w, s == 1 ? space : 0, true, s == 1, e == dli->Length, part, styleNo, s, hover);
      }
    }
    DrawParaMarks(c, n);
  }
  // Step 12: word painters.
  if (!printMode && useWordPainters) {
    for (int n = first; n <= lastPainted; ++n) {
      const TRVDrawLineInfo* dli = d[n];
      if (dli->ItemNo < minItemNo) continue;
      TCustomRVItemInfo* item = GetItem(dli->ItemNo);
      if (!item->WordPaintList || item->WordPaintList->Count() == 0 || GetActualStyle(item) < 0) continue;
      const int styleNo = GetActualStyle(item);
      const TRVBiDiMode paraBiDi = GetParaBiDiMode(GetItemParaSkippingInvisible(dli->ItemNo));
      const bool precision = refCanvas != &canvas;
      style->ApplyStyle(*refCanvas, styleNo, paraBiDi, customPPI, false, nullptr, false, precision);
      const TRVRawByteString text = DisplayText(c, n);
      const TRVItemOptions options = item->ItemOptions;
      for (int k = 0; k < item->WordPaintList->Count(); ++k) {
        TRVWordPainter* painter = item->WordPaintList->Items(k);
        const int from = std::max(painter->StartOffs, dli->Offs);
        const int to = std::min(painter->StartOffs + painter->Length, dli->Offs + dli->Length);
        if (from >= to) continue;
        int l = 0, r = 0;
        // In a paragraph with a direction the characters stand in visual order, not one after the other.
        if (paraBiDi == rvbdUnspecified ||
            !GetCharRangeBounds(*refCanvas, text, from - dli->Offs + 1, gi, r, l, options, to - from)) {
          l = ItemTextWidth(ItemTextCopy(text, 1, from - dli->Offs, options), *refCanvas, options, gi);
          r = l + ItemTextWidth(ItemTextCopy(text, from - dli->Offs + 1, to - from, options), *refCanvas, options, gi);
        }
        l = ScaleDownFromPrecision(l, precision);
        r = ScaleDownFromPrecision(r, precision);
        const int x = dli->Left + dli->GetSpaceAtLeft() - c.XShift, y = dli->Top - c.YShift;
        painter->Draw(canvas, *dli, this, QRect(x + l, y, r - l, dli->Height), k);
      }
    }
  }
  // Step 13: a checkpoint after the last item.
  if (!printMode && NotAddedCP && (GetOptions() & rvoShowCheckpoints) && inRange(ItemCount() - 1))
    // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
    style->DrawCheckpoint(canvas, 0, DocumentHeight - c.YShift - GetBottomMargin(), GetLeftMargin(), GetWidth(),
                          this, -1, c.XShift, NotAddedCP->RaiseEvent, nullptr);
  PaintOverlay(canvas, c.XShift, c.YShift, first, lastPainted, printMode, strictTop, strictBottom);
}

}  // namespace tavrino::rv
