#include "richtext/viewer/rvprintdata.h"

#include <QPainter>
#include <QScopeGuard>
#include <algorithm>

#include "platform/base/colors.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvback.h"
#include "richtext/document/rvitem.h"
#include "richtext/document/rvitemlist.h"
#include "richtext/document/rvmultidraw.h"
#include "richtext/document/rvrectitem.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/layout/rvdrawlines.h"
#include "richtext/layout/rvnote.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

void TRVPageInfo::Assign(const TRVPageInfo& source) {
  StartY = source.StartY;
  StartDrawItemNo = source.StartDrawItemNo;
  StartPart = source.StartPart;
  StartY2 = source.StartY2;
  DocumentHeight = source.DocumentHeight;
  FootnoteRVDataList.reset();
  if (source.FootnoteRVDataList) {
    FootnoteRVDataList = std::make_unique<TRVFootnoteRefList>();
    for (int n = 0; n < source.FootnoteRVDataList->Count(); ++n)
      FootnoteRVDataList->Add(source.FootnoteRVDataList->Items(n));
  }
}

TRVPageInfo* TRVPageCollection::Add() {
  FItems.push_back(std::make_unique<TRVPageInfo>());
  return FItems.back().get();
}

void TCustomPrintableRVData::GetDrawItemsRange(int, int& startNo, int& endNo, int& part) {
  startNo = 0;
  endNo = DrawItems->Count() - 1;
  part = -1;
}

void TCustomPrintableRVData::GetPrintableItemsRange(int& minItemNo, int& maxItemNo) {
  minItemNo = 0;
  maxItemNo = ItemCount() - 1;
}

TColor TCustomPrintableRVData::DocumentColor() { return GetColor(); }

void TCustomPrintableRVData::DrawPageBackground(TCanvas& canvas, int pgNo, bool preview) {
  TRVStyle* style = GetRVStyle();
  TRVGraphicInterface& gi = style->GraphicInterface();
  const TRVScreenAndDevice& sad = FDrawSad;
  TRVBackground* background = GetPageBackground();
  if (background && background->Style != bsNoBitmap && background->Image && !background->Image->Empty()) {
    const int w = DeviceToScreenX(GetWidth(), &sad), h = DeviceToScreenY(GetHeight(), &sad);
    if (w <= 0 || h <= 0) return;
    FBackgroundBmp = std::make_unique<TBitmap>(w, h);
    // Without a colour the clear parts of a see-through picture show what the canvas holds, as on the screen
    // (an LED area's own colour under a transparent document).
    if (DocumentColor() == clNone) {
      FBackgroundBmp->Image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
      FBackgroundBmp->Image.fill(Qt::transparent);
    }
    const TBackgroundStyle oldStyle = background->Style;
    // A page does not scroll: a scrolled tiling is an ordinary one.
    if (background->Style == bsTiledAndScrolled) background->Style = bsTiled;
    {
      const auto restore = qScopeGuard([&] { background->Style = oldStyle; });
      TCanvas bmpCanvas(&FBackgroundBmp->Image);
      background->Draw(bmpCanvas, QRect(0, 0, w, h), 0, 0, 0, 0, w, h, DocumentColor(), false, true, gi, this,
                       nullptr, false);
    }
    gi.PrintBitmap(canvas,
                   QRect(GetPrintableAreaLeft(pgNo), GetPrintableAreaTop(), ScreenToDeviceX(w, &sad),
                         ScreenToDeviceY(h, &sad)),
                   *FBackgroundBmp);
    (void)preview;
    return;
  }
  if (ParentDrawsBack) return;
  const TColor color = BackColorForColorMode(DocumentColor(), GetColorMode());
  if (color == clNone) return;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = color;
  canvas.Pen.Style = psClear;
  gi.FillRect(canvas, QRect(GetPrintableAreaLeft(pgNo), GetPrintableAreaTop(), GetWidth(), GetHeight()));
  canvas.Pen.Style = psSolid;
}

void TCustomPrintableRVData::DrawBackToBitmap(int left, int top, TBitmap& bmp, const TRVScreenAndDevice& sad,
                                              int itemBackgroundLayer, bool relativeToItem, bool allowBitmaps,
                                              bool parentAllowBitmaps) {
  const TRVDrawLineInfo* dli = FDrawItem;
  int x = left, y = top;
  if (relativeToItem && dli) {
    x += DeviceToScreenX(dli->Left, &FDrawSad);
    y += DeviceToScreenY(FItemTop - GetPrintableAreaTop(), &FDrawSad);
  }
  FillBackToBitmap(x, y, bmp, allowBitmaps, parentAllowBitmaps);
  DrawItemBackForPrinting(x, y, bmp, sad, itemBackgroundLayer, true);
}

TColor TCustomPrintableRVData::ParaBackColor(int itemNo) {
  return GetRVStyle()->ParaStyles().Items(GetItemPara(itemNo))->Background.Color;
}

void TCustomPrintableRVData::FillBackToBitmap(int x, int y, TBitmap& bmp, bool allowBitmaps, bool parentAllowBitmaps) {
  const TColor paraColor = FDrawItem ? ParaBackColor(FDrawItem->ItemNo) : TColor(clNone);
  if (allowBitmaps && parentAllowBitmaps && paraColor == clNone && FBackgroundBmp) {
    // A see-through page background lies on white, as on paper.
    if (FBackgroundBmp->Image.hasAlphaChannel()) bmp.Image.fill(Qt::white);
    QPainter painter(&bmp.Image);
    painter.drawImage(QPoint(0, 0), FBackgroundBmp->Image, QRect(x, y, bmp.Width(), bmp.Height()));
  } else {
    TColor color = paraColor;
    if (color == clNone) color = DocumentColor();
    if (color == clNone) color = clWhite;
    bmp.Image.fill(ToQColor(BackColorForColorMode(color, GetColorMode())));
  }
}

void TCustomPrintableRVData::DrawItemBackForPrinting(int x, int y, TBitmap& bmp, const TRVScreenAndDevice& sad,
                                                     int itemBackgroundLayer, bool rotatedCellOffset) {
  const TRVDrawLineInfo* dli = FDrawItem;
  if (itemBackgroundLayer == 0 || !dli) return;
  TRVStyle* style = GetRVStyle();
  const int top = FItemTop - GetPrintableAreaTop() - (rotatedCellOffset ? GetVOffsInRotatedCell() : 0);
  const QRect full(DeviceToScreenX(dli->ObjectLeft(), &sad) - x, DeviceToScreenY(top, &sad) - y,
                   DeviceToScreenX(dli->ObjectWidth(), &sad), DeviceToScreenY(dli->ObjectHeight(), &sad));
  TCanvas canvas(&bmp.Image);
  GetItem(dli->ItemNo)->DrawBackgroundForPrinting(canvas, QRect(0, 0, bmp.Width(), bmp.Height()), full,
                                                  GetColorMode(), itemBackgroundLayer, style->GraphicInterface(),
                                                  true);
}

void TCustomPrintableRVData::DrawItemBackAndBorder(TCanvas& canvas, const TCustomRVItemInfo* item,
                                                   const TRVDrawLineInfo& dli, int left) {
  const auto* rect = dynamic_cast<const TRVRectItemInfo*>(item);
  if (!rect) return;
  TRVStyle* style = GetRVStyle();
  // The outer spacing lies outside the background and the border, as on the screen and in the HTML's margin.
  const int hs = style->GetAsDevicePixelsX(rect->OuterHSpacing, &FDrawSad);
  const int vs = style->GetAsDevicePixelsY(rect->OuterVSpacing, &FDrawSad);
  const QRect box(dli.ObjectLeft() + left + hs, FItemTop + vs, dli.ObjectWidth() - 2 * hs, dli.ObjectHeight() - 2 * vs);
  if (rect->BackgroundColor != clNone) {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = BackColorForColorMode(rect->BackgroundColor, GetColorMode());
    canvas.Pen.Style = psClear;
    style->GraphicInterface().FillRect(canvas, box);
    canvas.Pen.Style = psSolid;
  }
  if (rect->BorderWidth >= 1 && rect->BorderColor != clNone) {
    canvas.Pen.Style = psInsideFrame;
    canvas.Pen.Width = std::max(1, style->GetAsDevicePixelsX(rect->BorderWidth, &FDrawSad));
    canvas.Pen.Color = ColorForColorMode(rect->BorderColor, GetColorMode());
    canvas.Brush.Style = bsClear;
    style->GraphicInterface().Rectangle(canvas, box.left(), box.top(), box.left() + box.width(),
                                        box.top() + box.height());
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
  }
}

bool TCustomPrintableRVData::StartsBorderRun(int drawItemNo, int startNo) {
  // A paragraph as shown, as the screen runs its backgrounds: one starting with hidden text starts at its first
  // shown item.
  return drawItemNo == startNo || IsDrawItemParaStart(drawItemNo);
}

void TCustomPrintableRVData::DrawTextDrawItem(TCanvas& canvas, int drawItemNo, int left, int top, bool preview,
                                              bool correction) {
  TRVStyle* style = GetRVStyle();
  const TRVDrawLineInfo* dli = (*DrawItems)[drawItemNo];
  const TCustomRVItemInfo* item = GetItem(dli->ItemNo);
  const int styleNo = GetActualStyle(const_cast<TCustomRVItemInfo*>(item));
  // In the paragraph's own direction, as the line was measured and as the screen draws it: a paragraph with a
  // direction of its own has no character spacing.
  const TRVBiDiMode paraBiDi = GetParaBiDiMode(GetItemParaSkippingInvisible(dli->ItemNo));
  style->ApplyStyle(canvas, styleNo, paraBiDi, (GetFlags() & rvflCanUseCustomPPI) != 0, false, nullptr, false, false);
  if (style->TextBackgroundKind != rvtbkSimple) {
    // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
    style->ApplyStyleTextColor(canvas, styleNo, {}, true, GetColorMode());
    canvas.Brush.Style = bsClear;
  } else {
    // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
    style->ApplyStyleColor(canvas, styleNo, {}, true, GetColorMode());
  }
  // As the line was measured: the spacing in this canvas's pixels, not the screen's.
  if (paraBiDi == rvbdUnspecified)
    style->TextStyles().GetItem(styleNo)->ApplyDeviceCharSpacing(canvas, *style, FDrawSad, false);
  style->DrawStyleText(DrawItemDisplayText(drawItemNo, false), canvas, dli->ItemNo,
                       dli->Offs, styleNo, this, dli->GetSpaceAtLeft(), left, top, dli->Width, dli->Height, 0, {},
                       true, preview && correction, false, GetColorMode(), paraBiDi, nullptr);
}

bool TCustomPrintableRVData::IsJumpItem(const TCustomRVItemInfo* item) {
  TRVStyle* style = GetRVStyle();
  const int styleNo = GetActualStyle(const_cast<TCustomRVItemInfo*>(item));
  if (styleNo >= 0) return style->TextStyles().GetItem(styleNo)->Jump;
  return item->GetBoolValueEx(rvbpJump, style);
}

void TCustomPrintableRVData::DrawRunBackgrounds(TCanvas& canvas, int a, int endNo, int startNo, int startPart,
                                                const std::function<int(int)>& pageTop, int l,
                                                const std::function<bool(int)>& inRange) {
  TRVStyle* style = GetRVStyle();
  const TRVDrawLineInfo* first = (*DrawItems)[a];
  if (!inRange(first->ItemNo)) return;
  // The run: up to the next draw item that may start a border.
  int last = a;
  while (last + 1 <= endNo && !StartsBorderRun(last + 1, startNo)) ++last;
  // Where a draw item stands on the page. A part of a split item at the top of the page stands from the page
  // top; the page's last split item shows only its first part. The draw items after a part that begins the
  // page are measured from below that part, so each is placed by its own page top before they are joined.
  auto bounds = [&](int n, int& top, int& bottom) {
    const TRVDrawLineInfo* dli = (*DrawItems)[n];
    const TRVMultiDrawItemInfo* multi = SplitItem(n);
    const int t = pageTop(n);
    if (n == startNo && startPart >= 0 && multi) {
      top = -t;
      bottom = (multi->Part(startPart) ? multi->Part(startPart)->Height : dli->Height) - t;
      return;
    }
    top = dli->Top - dli->GetExtraSpaceAbove() - t;
    bottom = dli->Top + dli->Height + dli->GetExtraSpaceBelow() - t;
    if (n == endNo && n != startNo && multi && multi->PartCount() > 0)
      bottom = dli->Top + multi->Part(0)->Height - t;
  };
  const int paraNo = GetItemParaSkippingInvisible(first->ItemNo);
  const TParaInfo* para = style->ParaStyles().Items(paraNo);
  if (para->Border.IsDrawn() || para->Background.Color != clNone || style->OnDrawParaBack) {
    int top = 0, bottom = 0;
    bounds(a, top, bottom);
    for (int n = a + 1; n <= last; ++n) {
      int t2 = 0, b2 = 0;
      bounds(n, t2, b2);
      top = std::min(top, t2);
      bottom = std::max(bottom, b2);
    }
    const int leftMargin = ScreenToDeviceX(GetLeftMargin(), &FDrawSad);
    int left = style->GetAsDevicePixelsX(para->LeftIndent, &FDrawSad) + leftMargin + l;
    if (para->FirstIndent < 0) left += style->GetAsDevicePixelsX(para->FirstIndent, &FDrawSad);
    const int right = leftMargin + l + TextWidth - style->GetAsDevicePixelsX(para->RightIndent, &FDrawSad);
    // As on screen: the box as GDI has it, right and bottom one pixel in; the fill reaches one further, so the
    // background covers the lines exactly and stops short of the next paragraph.
    const QRect rect(QPoint(left, top), QPoint(right - 2, bottom - 2));
    QRect back = rect;
    para->Background.PrepareDrawSaD(back, *style, FDrawSad);
    // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
    style->DrawParaBack(canvas, paraNo, back, true, GetColorMode());
    para->Border.DrawSaD(rect, canvas, *style, FDrawSad, GetColorMode(), style->GraphicInterface());
  }
  if (style->TextBackgroundKind == rvtbkSimple && !style->OnDrawTextBack) return;
  // Consecutive runs of one style on one line share a rectangle.
  int n = a;
  while (n <= last) {
    const TRVDrawLineInfo* dli = (*DrawItems)[n];
    const int styleNo = GetActualStyle(GetItem(dli->ItemNo));
    if (styleNo < 0) {
      ++n;
      continue;
    }
    int top = 0, bottom = 0;
    bounds(n, top, bottom);
    int right = dli->Left + dli->Width;
    int k = n + 1;
    for (; k <= last; ++k) {
      const TRVDrawLineInfo* next = (*DrawItems)[k];
      if (next->FromNewLine || GetActualStyle(GetItem(next->ItemNo)) != styleNo) break;
      int t2 = 0, b2 = 0;
      bounds(k, t2, b2);
      top = std::min(top, t2);
      bottom = std::max(bottom, b2);
      right = next->Left + next->Width;
    }
    if (style->TextBackgroundKind == rvtbkLines) {
      // The whole line's height, whatever each run's own.
      const int lineStart = LineStartOf(n);
      for (int m = lineStart; m < DrawItems->Count() && (m == lineStart || !(*DrawItems)[m]->FromNewLine); ++m) {
        const int t = pageTop(m);
        top = std::min(top, (*DrawItems)[m]->Top - (*DrawItems)[m]->GetExtraSpaceAbove() - t);
        bottom = std::max(
            bottom, (*DrawItems)[m]->Top + (*DrawItems)[m]->Height + (*DrawItems)[m]->GetExtraSpaceBelow() - t);
      }
    }
    style->DrawTextBack(canvas, dli->ItemNo, styleNo, this, dli->Left + l, top, right - dli->Left, bottom - top, {},
                        true, GetColorMode());
    n = k;
  }
}

void TCustomPrintableRVData::DrawNonTextItem(TCanvas& canvas, int n, int partIndex, int l, bool preview,
                                             bool correction) {
  TRVStyle* style = GetRVStyle();
  TRVGraphicInterface& gi = style->GraphicInterface();
  const TRVDrawLineInfo* dli = (*DrawItems)[n];
  TCustomRVItemInfo* item = GetItem(dli->ItemNo);
  const TRVMultiDrawItemInfo* multi = SplitItem(n);
  const TRVMultiDrawItemPart* part = multi && partIndex >= 0 ? multi->Part(partIndex) : nullptr;
  // The place a split item keeps for the part of a page not laid out yet: nothing to draw there so far.
  if (multi && partIndex >= 0 && partIndex < multi->PartCount() && !part) return;
  if (item->GetBoolValueEx(rvbpPrintToBMP, style)) {
    const int height = part ? part->GetImageHeight() : item->GetImageHeight(style);
    const int width =
        item->GetBoolValue(rvbpFullWidth)
            ? DeviceToScreenX(GetWidth() - ScreenToDeviceX(GetRightMargin(), &FDrawSad) - dli->Left, &FDrawSad)
            : item->GetImageWidth(style);
    if (width <= 0 || height <= 0) return;
    TBitmap bmp(QImage(width, height, QImage::Format_ARGB32_Premultiplied));
    bmp.Image.fill(Qt::white);
    DrawItemBackAndBorder(canvas, item, *dli, l);
    const int bw = style->GetAsPixels(item->GetBorderWidth()), bh = style->GetAsPixels(item->GetBorderHeight());
    // A list marker of a right-to-left paragraph shows its picture after the space at its left, as on screen.
    const int space = dli->GetSpaceAtLeft();
    DrawBackToBitmap(DeviceToScreenX(dli->Left + space, &FDrawSad) + bw,
                     DeviceToScreenY(FItemTop - GetPrintableAreaTop(), &FDrawSad) + bh, bmp, FDrawSad, -1, false,
                     true, true);
    if (item->PrintToBitmap(bmp, preview, *dli, part, GetColorMode(), this)) {
      // The item may have rendered at another size (a picture at its own size, to keep its detail): it is
      // printed into the box the layout gave it, so a stretched picture prints stretched.
      const QRect target(dli->ObjectLeft() + space + l + ScreenToDeviceX(bw, &FDrawSad),
                         FItemTop + ScreenToDeviceY(bh, &FDrawSad), ScreenToDeviceX(width, &FDrawSad),
                         ScreenToDeviceY(height, &FDrawSad));
      gi.PrintBitmap(canvas, target, bmp);
    }
    return;
  }
  int x2 = 0;
  if (item->GetBoolValue(rvbpFullWidth)) {
    x2 = ScreenToDeviceX(GetLeftMargin(), &FDrawSad) + l + TextWidth;
  } else {
    DrawItemBackAndBorder(canvas, item, *dli, l);
  }
  item->Print(canvas, dli->ObjectLeft() + l, FItemTop, x2, preview, correction, &FDrawSad, *dli, part, GetColorMode(),
              this);
}

void TCustomPrintableRVData::GetScreenAndDevice(TCanvas& canvas, TRVScreenAndDevice& sad) {
  if (TRVStyle* style = GetRVStyle()) InitScreenAndDevice(sad, canvas, style->GraphicInterface());
  if (PixelsPerInchOverride > 0) sad.ppixScreen = sad.ppiyScreen = PixelsPerInchOverride;
}

void TCustomPrintableRVData::DrawPage(int pgNo, TCanvas& canvas, bool preview, bool correction) {
  FPageNo = pgNo;
  TRVStyle* style = GetRVStyle();
  if (!style) throw EDaruZadeError(TRVError::PrintStyleNotAssigned);
  GetScreenAndDevice(canvas, FDrawSad);
  canvas.Brush.Style = bsClear;
  FBackgroundBmp.reset();
  struct CleanUp {
    TCustomPrintableRVData* Data;
    ~CleanUp() {
      Data->FBackgroundBmp.reset();
      Data->FDrawItem = nullptr;
    }
  } cleanUp{this};
  int startNo = 0, endNo = 0, part = -1, minItemNo = 0, maxItemNo = 0;
  GetDrawItemsRange(pgNo, startNo, endNo, part);
  GetPrintableItemsRange(minItemNo, maxItemNo);
  if (maxItemNo < 0) maxItemNo = ItemCount() - 1;
  const std::function<bool(int)> inRange = [&](int itemNo) { return itemNo >= minItemNo && itemNo <= maxItemNo; };
  // A page that holds any printed item has its background, also one whose printed part starts below an item
  // left out (the first piece of a picture split over pages, under a line of text).
  if (startNo < 0 || endNo < 0 ||
      ((*DrawItems)[startNo]->ItemNo <= maxItemNo && (*DrawItems)[endNo]->ItemNo >= minItemNo))
    DrawPageBackground(canvas, pgNo, preview);
  if (!PageExists(pgNo) || startNo < 0) {
    DrawNotes(canvas, pgNo, preview);
    return;
  }
  const int l = GetPrintableAreaLeft(pgNo);
  // A page that begins with a piece of a split item measures what follows that item from StartY2.
  auto pageTop = [&](int n) { return n > startNo && part >= 0 ? GetPageTopCoord2(pgNo) : GetPageTopCoord(pgNo); };
  for (int n = startNo; n <= endNo; ++n)
    if (StartsBorderRun(n, startNo) && GetItem((*DrawItems)[n]->ItemNo)->StyleNo != rvsBreak)
      DrawRunBackgrounds(canvas, n, endNo, startNo, n == startNo ? part : -1, pageTop, l, inRange);
  for (int n = startNo; n <= endNo; ++n) {
    const TRVDrawLineInfo* dli = (*DrawItems)[n];
    FDrawItem = dli;
    if (dli->ItemNo < minItemNo) continue;
    if (dli->ItemNo > maxItemNo) break;
    const int t = pageTop(n);
    // The piece of a split item drawn here: the page's starting part, or the first part when the item
    // continues on the next page.
    int partIndex = n == startNo ? part : -1;
    if (n == endNo && n != startNo && SplitItem(n) && SplitItem(n)->PartCount() > 0) partIndex = 0;
    const bool partOnTop = partIndex > 0 || (partIndex == 0 && n == startNo);
    TCustomRVItemInfo* item = GetItem(dli->ItemNo);
    if (IsJumpItem(item)) {
      // A split item's link covers the piece drawn on this page, where it is drawn.
      const TRVMultiDrawItemInfo* multi = partIndex >= 0 ? SplitItem(n) : nullptr;
      const TRVMultiDrawItemPart* piece = multi ? multi->Part(partIndex) : nullptr;
      DoOnDrawHyperlink(GetSourceDataForPrinting(), dli->ItemNo,
                        QRect(dli->Left + l, partOnTop ? -t : dli->Top - t, dli->Width,
                              piece ? piece->Height : dli->Height));
    }
    if (item->Checkpoint && (n == 0 || (*DrawItems)[n - 1]->ItemNo != dli->ItemNo) && partIndex <= 0) {
      FItemTop = partOnTop ? -t : dli->Top - t;
      DoOnDrawCheckpoint(GetSourceDataForPrinting(), dli->ItemNo, dli->Left + l, FItemTop);
      if (GetOptions() & rvoShowCheckpoints)
        // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
        style->DrawCheckpoint(canvas, dli->Left + l, FItemTop, l, GetWidth(), this, dli->ItemNo, 0,
                              item->Checkpoint->RaiseEvent, nullptr);
    }
    if (GetActualStyle(item) >= 0) {
      DrawTextDrawItem(canvas, n, dli->Left + l, dli->Top - t, preview, correction);
      continue;
    }
    FItemTop = partOnTop ? -t : dli->ObjectTop() - t;
    DrawNonTextItem(canvas, n, partIndex, l, preview, correction);
  }
  DrawNotes(canvas, pgNo, preview);
}

TRVMultiDrawItemInfo* TCustomPrintableRVData::SplitItem(int drawItemNo) const {
  return dynamic_cast<TRVMultiDrawItemInfo*>((*DrawItems)[drawItemNo]);
}

int TCustomPrintableRVData::SpaceBefore(int drawItemNo) {
  TRVStyle* style = GetRVStyle();
  const TParaInfo* para = style->ParaStyles().Items(GetItemPara((*DrawItems)[drawItemNo]->ItemNo));
  return style->GetAsDevicePixelsY(para->SpaceBefore(), &GetPrintSAD());
}

int TCustomPrintableRVData::SpaceAfter(int drawItemNo) {
  TRVStyle* style = GetRVStyle();
  const TParaInfo* para = style->ParaStyles().Items(GetItemPara((*DrawItems)[drawItemNo]->ItemNo));
  return style->GetAsDevicePixelsY(para->SpaceAfter(), &GetPrintSAD());
}

TCustomMultiPagePtblRVData::TCustomMultiPagePtblRVData(TCustomDaruZade* daruZade)
    : TCustomPrintableRVData(daruZade), Pages(std::make_unique<TRVPageCollection>()) {}

TCustomMultiPagePtblRVData::~TCustomMultiPagePtblRVData() = default;

bool TCustomMultiPagePtblRVData::PageExists(int pageNo) {
  return Pages ? pageNo <= Pages->Count() : pageNo < 2;
}

void TCustomMultiPagePtblRVData::GetDrawItemsRange(int pageNo, int& startNo, int& endNo, int& part) {
  if (!Pages) return TCustomPrintableRVData::GetDrawItemsRange(pageNo, startNo, endNo, part);
  if (pageNo < 1 || pageNo > Pages->Count()) {
    startNo = endNo = -1;
    return;
  }
  const TRVPageInfo* page = Pages->Items(pageNo - 1);
  startNo = page->StartDrawItemNo;
  part = page->StartPart - 1;
  if (pageNo == Pages->Count()) {
    endNo = DrawItems->Count() - 1;
  } else {
    const TRVPageInfo* next = Pages->Items(pageNo);
    endNo = next->StartDrawItemNo - 1;
    // A split item continued on the next page also ends this one.
    if (next->StartPart > 1) ++endNo;
  }
}

int TCustomMultiPagePtblRVData::GetPageTopCoord2(int pageNo) {
  return Pages && pageNo >= 1 && pageNo <= Pages->Count() ? Pages->Items(pageNo - 1)->StartY2 : 0;
}

int TCustomMultiPagePtblRVData::GetPageTopCoord(int pageNo) {
  return Pages && pageNo >= 1 && pageNo <= Pages->Count() ? Pages->Items(pageNo - 1)->StartY : 0;
}

int TCustomPrintableRVData::LineStartOf(int drawItemNo) const {
  while (drawItemNo > 0 && !(*DrawItems)[drawItemNo]->FromNewLine) --drawItemNo;
  return drawItemNo;
}

// Paragraphs as shown, as the screen has them: one whose first items are hidden starts at its first shown item.
bool TCustomMultiPagePtblRVData::IsDrawParaStart(int drawItemNo) {
  return drawItemNo == 0 || ((*DrawItems)[drawItemNo]->FromNewLine && IsDrawItemParaStart(drawItemNo));
}

TRVParaOptions TCustomMultiPagePtblRVData::DrawItemParaOptions(int drawItemNo) {
  return GetRVStyle()->ParaStyles().Items(GetItemParaSkippingInvisible((*DrawItems)[drawItemNo]->ItemNo))->Options;
}

int TCustomMultiPagePtblRVData::GetLineBottom(int drawItemNo) {
  if (drawItemNo < 0) return 0;
  int bottom = 0;
  // Lines beside a floating box that began higher up lead back to it: the box may reach below them.
  for (int n = drawItemNo; n >= 0; --n) {
    const TRVDrawLineInfo* dli = (*DrawItems)[n];
    bottom = std::max(bottom, dli->Top + dli->Height + dli->GetExtraSpaceBelow());
    if (const auto* box = dynamic_cast<const TRVFloatingDrawLineInfo*>(dli))
      bottom = std::max(bottom, box->FloatBottom());
    if (dli->FromNewLine && !dli->FloatingAboveUsed) break;
  }
  return bottom + SpaceAfter(drawItemNo);
}

int TCustomMultiPagePtblRVData::GetLineTop(int drawItemNo) {
  int top = (*DrawItems)[drawItemNo]->Top - (*DrawItems)[drawItemNo]->GetExtraSpaceAbove();
  for (int n = drawItemNo + 1; n < DrawItems->Count() && !(*DrawItems)[n]->FromNewLine; ++n)
    top = std::min(top, (*DrawItems)[n]->Top - (*DrawItems)[n]->GetExtraSpaceAbove());
  return top - SpaceBefore(drawItemNo);
}

void TCustomMultiPagePtblRVData::SetPageBottom(int pageNo, int bottom) {
  TRVPageInfo* page = Pages->Items(pageNo - 1);
  page->DocumentHeight = bottom - page->PageTop();
}

void TCustomMultiPagePtblRVData::GetSaveScopeBounds(TRVFSaveScope scope, int& startItemNo, int& startOffs,
                                                    int& endItemNo, int& endOffs) {
  if ((scope != rvfss_Page && scope != rvfss_FromPage) || !Pages || StreamSavePage < 1 ||
      StreamSavePage > Pages->Count() || !DrawItems || DrawItems->Count() == 0)
    return TCustomPrintableRVData::GetSaveScopeBounds(scope, startItemNo, startOffs, endItemNo, endOffs);
  int startNo = 0, endNo = 0, part = -1;
  GetDrawItemsRange(StreamSavePage, startNo, endNo, part);
  if (scope == rvfss_FromPage) endNo = DrawItems->Count() - 1;
  const TRVDrawLineInfo* first = (*DrawItems)[startNo];
  const TRVDrawLineInfo* last = (*DrawItems)[endNo];
  startItemNo = first->ItemNo;
  startOffs = GetItem(startItemNo)->StyleNo >= 0 ? first->Offs : GetOffsBeforeItem(startItemNo);
  endItemNo = last->ItemNo;
  endOffs = GetItem(endItemNo)->StyleNo >= 0 ? last->Offs + last->Length : GetOffsAfterItem(endItemNo);
}

bool TCustomMultiPagePtblRVData::SavePages(QIODevice& stream, int pageNo, TRVFSaveScope scope, TColor color,
                                           const TRVBackground* background, const TRVLayoutInfo* layout) {
  StreamSavePage = pageNo;
  StreamSaveFromPage = scope == rvfss_FromPage;
  State |= rvstSavingPage;
  const auto restore = qScopeGuard([this] {
    State &= ~TRVStates(rvstSavingPage);
    StreamSaveFromPage = false;
  });
  return SaveRVFToStreamEx(*this, stream, scope, color, background, layout, true);
}

const TRVMultiDrawItemPart* TCustomMultiPagePtblRVData::GetSavedPagePart(int itemNo) {
  if (!(State & rvstSavingPage) || !Pages || StreamSavePage < 1 || StreamSavePage > Pages->Count()) return nullptr;
  int startNo = 0, endNo = 0, part = -1;
  GetDrawItemsRange(StreamSavePage, startNo, endNo, part);
  for (int n = startNo; n >= 0 && n <= endNo; ++n) {
    if ((*DrawItems)[n]->ItemNo != itemNo) continue;
    if (StreamSaveFromPage && (n != startNo || part < 1)) return nullptr;
    const TRVMultiDrawItemInfo* multi = SplitItem(n);
    if (!multi || multi->PartCount() == 0) return nullptr;
    return multi->Part(n == startNo && part >= 0 ? part : 0);
  }
  return nullptr;
}

bool TCustomMultiPagePtblRVData::SavePageAsRVF(QIODevice& stream, int pageNo, TColor color,
                                               const TRVBackground* background, const TRVLayoutInfo* layout) {
  return SavePages(stream, pageNo, rvfss_Page, color, background, layout);
}

bool TCustomMultiPagePtblRVData::SaveFromPageAsRVF(QIODevice& stream, int firstPageNo, TColor color,
                                                   const TRVBackground* background, const TRVLayoutInfo* layout) {
  return SavePages(stream, firstPageNo, rvfss_FromPage, color, background, layout);
}

int TCustomMultiPagePtblRVData::GetPageNo(TCustomRVData* rvData, int itemNo, int offsetInItem,
                                          TCustomRVData* printSource) {
  if (!Pages || Pages->Count() == 0) return 1;
  const bool ownItems = rvData == printSource || (printSource && rvData == printSource->GetSourceRVData()) ||
                        rvData == this;
  if (ownItems) {
    for (int p = Pages->Count(); p >= 1; --p) {
      const TRVPageInfo* page = Pages->Items(p - 1);
      const TRVDrawLineInfo* first = (*DrawItems)[page->StartDrawItemNo];
      // A page that goes on with a later part of a split item holds only what comes after that item: the
      // place before it is on the page of its first part.
      const int firstOffs = GetItem(first->ItemNo)->StyleNo >= 0 ? first->Offs
                            : page->StartPart > 1             ? GetOffsAfterItem(first->ItemNo)
                                                              : GetOffsBeforeItem(first->ItemNo);
      if (first->ItemNo < itemNo || (first->ItemNo == itemNo && firstOffs <= offsetInItem)) return p;
    }
    return 1;
  }
  // A position inside an item's sub-document: the page of the part of a split draw item that holds it.
  for (int n = 0; n < DrawItems->Count(); ++n) {
    TRVMultiDrawItemInfo* multi = SplitItem(n);
    if (!multi) continue;
    const int part = multi->GetPartNo(rvData, itemNo, offsetInItem);
    if (part < 0) continue;
    for (int p = 1; p <= Pages->Count(); ++p)
      if (Pages->Items(p - 1)->StartDrawItemNo == n) return part + p - Pages->Items(p - 1)->StartPart + 1;
    for (int p = 1; p <= Pages->Count(); ++p)
      if (Pages->Items(p - 1)->StartDrawItemNo > n) return p - 1;
    return Pages->Count();
  }
  return -1;
}

void TCustomMultiPagePtblRVData::GetFirstItemOnPageEx(int pageNo, int& itemNo, int& offsetInItem, int& extraData) {
  itemNo = offsetInItem = extraData = -1;
  if (!Pages || pageNo < 1 || pageNo > Pages->Count()) return;
  const TRVPageInfo* page = Pages->Items(pageNo - 1);
  const TRVDrawLineInfo* first = (*DrawItems)[page->StartDrawItemNo];
  itemNo = first->ItemNo;
  offsetInItem = GetItem(itemNo)->StyleNo >= 0 ? first->Offs : GetOffsAfterItem(itemNo);
  if (page->StartPart > 0)
    if (const TRVMultiDrawItemInfo* multi = SplitItem(page->StartDrawItemNo))
      if (const TRVMultiDrawItemPart* part = multi->Part(page->StartPart - 1)) extraData = part->GetSoftPageBreakInfo();
}

bool TCustomMultiPagePtblRVData::IsComplexSoftPageBreak(int pageNo) {
  if (!Pages || pageNo < 1 || pageNo > Pages->Count()) return false;
  const TRVPageInfo* page = Pages->Items(pageNo - 1);
  if (page->StartPart == 0) return false;
  TRVMultiDrawItemInfo* multi = SplitItem(page->StartDrawItemNo);
  const TRVMultiDrawItemPart* part = multi ? multi->Part(page->StartPart - 1) : nullptr;
  return part && part->IsComplexSoftPageBreak(multi);
}

void TCustomMultiPagePtblRVData::AssignComplexSoftPageBreakToItem(int pageNo, TCustomRVData* rvData) {
  if (!Pages || pageNo < 1 || pageNo > Pages->Count() || !rvData) return;
  const TRVPageInfo* page = Pages->Items(pageNo - 1);
  if (page->StartPart == 0) return;
  TRVMultiDrawItemInfo* multi = SplitItem(page->StartDrawItemNo);
  TRVMultiDrawItemPart* part = multi ? multi->Part(page->StartPart - 1) : nullptr;
  if (part) part->AssignSoftPageBreaksToItem(multi, rvData->GetItem(multi->ItemNo));
}

void TCustomMultiPagePtblRVData::ResetSplitItems() {
  if (!DrawItems) return;
  for (int n = 0; n < DrawItems->Count(); ++n)
    if (TRVMultiDrawItemInfo* multi = SplitItem(n)) multi->ResetPages();
}

bool TCustomMultiPagePtblRVData::ContinueSplit(int& i, int& startAt, int& startY, int& y, bool& splitting,
                                               int& maxHeight, int pageNo,
                                               std::unique_ptr<TRVFootnoteRefList>& footnotes,
                                               bool footnotesChangeHeight) {
  TRVMultiDrawItemInfo* multi = SplitItem(i);
  TRVPageInfo* page = Pages->Items(pageNo - 1);
  const bool firstOnPage = page->StartDrawItemNo == i;
  const int spaceBefore = SpaceBefore(i), spaceAfter = SpaceAfter(i);
  y += maxHeight;
  // The item's own notes join the page's list; they leave it with the list when notes are ignored here.
  TRVFootnoteRefList* list = footnotes.release();
  bool more = false;
  try {
    more = multi && multi->SplitAt(y, GetPrintSAD(), firstOnPage, list, maxHeight,
                                   footnotesChangeHeight && !IgnoreFootnotes(), IgnorePageBreaks());
  } catch (...) {
    footnotes.reset(list);
    throw;
  }
  footnotes.reset(list);
  if (IgnoreFootnotes()) footnotes.reset();
  if (more) {
    TRVPageInfo* next = Pages->Add();
    next->StartDrawItemNo = i;
    next->StartY = -spaceBefore;
    next->StartPart = multi->PartCount();
    const int partHeight = multi->Part(multi->PartCount() - 2)->Height;
    page = Pages->Items(pageNo - 1);
    if (firstOnPage) {
      page->StartY2 = multi->Top + multi->Height - partHeight - spaceBefore;
      page->DocumentHeight = spaceBefore + partHeight + spaceAfter;
    } else {
      SetPageBottom(pageNo, multi->Top + partHeight + spaceAfter);
    }
    HandFootnotesToPage(pageNo, footnotes);
    startAt = GetNextPageStartAt();
    startY = 0;
    y = startY + next->StartY - startAt - spaceAfter;
    return true;
  }
  // The rest of the item ends on this page; the draw items after it are measured from below its last part.
  if (firstOnPage && multi && multi->PartCount() > 0) {
    startY = multi->Top + multi->Height - multi->PartsList.back()->Height - spaceBefore;
    page->StartY2 = startY;
  }
  ++i;
  splitting = false;
  return false;
}

void TCustomMultiPagePtblRVData::FormatNextPage(int& i, int& startAt, int& startY, int& y, bool& splitting,
                                                int& maxHeight, std::unique_ptr<TRVFootnoteRefList>& footnotes,
                                                bool footnotesChangeHeight) {
  const int count = DrawItems ? DrawItems->Count() : 0;
  if (count == 0) return;
  const bool ignorePageBreaks = IgnorePageBreaks();
  if (Pages->Count() == 0) {
    Pages->Add();
    startY = 0;
    i = 0;
    startAt = GetFirstPageStartAt();
    splitting = false;
  }
  const int pageNo = Pages->Count();
  if (splitting && i < count &&
      ContinueSplit(i, startAt, startY, y, splitting, maxHeight, pageNo, footnotes, footnotesChangeHeight))
    return;
  bool pageAdded = false;
  while (i < count) {
    const TRVDrawLineInfo* dli = (*DrawItems)[i];
    const bool forcedBreak = i > 0 && (*DrawItems)[i - 1]->ItemNo != dli->ItemNo && !ignorePageBreaks &&
                             GetItem(dli->ItemNo)->PageBreakBefore() &&
                             Pages->Items(pageNo - 1)->StartDrawItemNo != i;
    if (TRVMultiDrawItemInfo* multi = SplitItem(i); multi && multi->InitSplit(GetPrintSAD(), ignorePageBreaks)) {
      TRVPageInfo* page = Pages->Items(pageNo - 1);
      const bool pageStartsHere = page->StartDrawItemNo == i;
      const int spaceBefore = SpaceBefore(i), spaceAfter = SpaceAfter(i);
      if (pageStartsHere) {
        page->StartPart = 1;
        page->StartY = -spaceBefore;
      }
      y = startY + maxHeight - startAt - multi->Top - spaceAfter;
      if (!forcedBreak) {
        if (pageStartsHere ||
            multi->CanSplitFirst(y, GetPrintSAD(), false, footnotes && footnotes->Count() > 0,
                                 footnotesChangeHeight && !IgnoreFootnotes(), ignorePageBreaks)) {
          // A kept-with-next paragraph before it may still take the break.
          if (ChooseBreak(i, startAt, startY, splitting, pageNo, maxHeight, rvbmSplitItem, footnotes)) return;
          splitting = true;
          y -= maxHeight;
          FormatNextPage(i, startAt, startY, y, splitting, maxHeight, footnotes, footnotesChangeHeight);
          return;
        }
        if (ChooseBreak(i, startAt, startY, splitting, pageNo, maxHeight, rvbmSplitItem, footnotes)) return;
      }
      // The item starts the next page.
      TRVPageInfo* next = Pages->Add();
      next->StartDrawItemNo = i;
      next->StartY = -spaceBefore;
      next->StartPart = 1;
      SetPageBottom(pageNo, GetLineBottom(i - 1));
      HandFootnotesToPage(pageNo, footnotes);
      startY = 0;
      startAt = GetNextPageStartAt();
      y = startY + next->StartY - startAt - spaceAfter;
      splitting = true;
      return;
    }
    y = dli->Top + dli->Height + dli->GetExtraSpaceBelow() + (forcedBreak ? 0 : SpaceAfter(i));
    if (!forcedBreak) AddFootnoteOf(i, footnotes, maxHeight, footnotesChangeHeight);
    if (TRVMultiDrawItemInfo* whole = SplitItem(i); whole && !forcedBreak && !IgnoreFootnotes()) {
      // An item placed whole brings every note referenced inside it.
      TRVFootnoteRefList* list = footnotes.release();
      whole->AddAllFootnotes(list, maxHeight, footnotesChangeHeight);
      footnotes.reset(list);
    }
    if (startY + maxHeight - startAt < y || forcedBreak) {
      pageAdded = ChooseBreak(i, startAt, startY, splitting, pageNo, maxHeight, rvbmOverflow, footnotes);
      break;
    }
    ++i;
  }
  if (pageAdded) return;
  // A floating box running off the last page still needs a page of its own lines.
  if (i >= count && ChooseBreak(i, startAt, startY, splitting, pageNo, maxHeight, rvbmDocumentEnd, footnotes))
    return;
  HandFootnotesToPage(pageNo, footnotes);
  SetPageBottom(pageNo, GetLineBottom(count - 1));
  SetEndAt(Pages->Items(pageNo - 1)->DocumentHeight);
  AddStartAtToEndAt(pageNo);
}

int TCustomMultiPagePtblRVData::SearchBreak(int g, int d, int pageFirst, int startAt, bool keepAll) {
  const int h = LineStartOf(g);
  TRVParaOptions options = DrawItemParaOptions(d);
  int remembered = -1;
  int n = g;
  for (;;) {
    const bool paraOnly = keepAll || options.Has(rvpaoKeepLinesTogether) || options.Has(rvpaoKeepWithNext);
    int m = LineStartOf(n);
    if (paraOnly)
      while (m > 0 && !IsDrawParaStart(m)) m = LineStartOf(m - 1);
    if (m <= pageFirst && (startAt < 1 || m < pageFirst)) {
      // Nothing would stay on this page: the keep rules give way.
      return remembered >= 0 ? remembered : h;
    }
    if (m >= 1 && IsDrawParaStart(m) && (keepAll || DrawItemParaOptions(m - 1).Has(rvpaoKeepWithNext))) {
      if (!IgnorePageBreaks() && GetItem((*DrawItems)[m]->ItemNo)->PageBreakBefore()) return m;
      // A chain of paragraphs kept with the next one moves to the next page together.
      if (remembered < 0) remembered = m;
      n = m - 1;
      options = DrawItemParaOptions(n);
      continue;
    }
    return m;
  }
}

int TCustomMultiPagePtblRVData::FirstFloatReaching(int from, int to, int y) const {
  for (int n = std::max(from, 0); n < to; ++n)
    if (const auto* box = dynamic_cast<const TRVFloatingDrawLineInfo*>((*DrawItems)[n]); box && box->FloatBottom() > y)
      return n;
  return -1;
}

bool TCustomMultiPagePtblRVData::ChooseBreak(int& i, int& startAt, int& startY, bool& splitting, int pageNo,
                                             int maxHeight, TRVBreakMode mode,
                                             std::unique_ptr<TRVFootnoteRefList>& footnotes) {
  const int count = DrawItems->Count();
  const int d = std::min(i, count - 1);
  const bool forSplitItem = mode == rvbmSplitItem;
  TCustomRVData* source = GetSourceDataForPrinting();
  const bool keepAll = source ? source->KeepTogether() : KeepTogether();
  const int pageFirst = Pages->Items(pageNo - 1)->StartDrawItemNo;
  const int pageBottom = startY + maxHeight - startAt;
  // The last draw item of the page's first line: floating boxes after it belong to this page's own lines.
  int firstLineEnd = pageFirst;
  while (firstLineEnd + 1 < count && !(*DrawItems)[firstLineEnd + 1]->FromNewLine) ++firstLineEnd;
  int b = mode == rvbmDocumentEnd ? count : d;
  if (mode != rvbmDocumentEnd) {
    int g = d;
    // A floating box on the line before the break that runs off the page takes its line along.
    if (d >= 1) {
      const int lineStart = LineStartOf(d - 1);
      int lineEnd = lineStart;
      while (lineEnd + 1 < count && !(*DrawItems)[lineEnd + 1]->FromNewLine) ++lineEnd;
      if (lineStart > pageFirst && FirstFloatReaching(lineStart, lineEnd + 1, pageBottom) >= 0) g = lineStart;
    }
    b = SearchBreak(g, d, pageFirst, startAt, keepAll);
  }
  // A floating box on an earlier line of the page that reaches into the next page's first line (at the
  // document's end: below the page) moves the break back to the box's line.
  for (bool docEnd = mode == rvbmDocumentEnd;;) {
    int reach = pageBottom + 1;
    if (!docEnd) {
      if (b >= count) break;
      reach = (*DrawItems)[b]->Top;
      for (int n = b + 1; n < count && !(*DrawItems)[n]->FromNewLine; ++n)
        reach = std::min(reach, (*DrawItems)[n]->Top);
    }
    const int box = FirstFloatReaching(firstLineEnd + 1, std::min(b, count), reach);
    if (box < 0) break;
    const int moved = box == 0 ? 0 : LineStartOf(box);
    if (moved >= b) break;
    b = moved == 0 ? 0 : SearchBreak(moved, moved, pageFirst, startAt, keepAll);
    docEnd = false;
  }
  // Every page keeps at least its first line; only a first page continuing earlier output may stay empty. A
  // split item that stays where it is places a piece of itself instead.
  if (!(forSplitItem && b == d) && b <= pageFirst && (startAt < 1 || !AllowEmptyFirstPage() || pageNo > 1)) {
    b = pageFirst + 1;
    while (b < count && !(*DrawItems)[b]->FromNewLine) ++b;
  }
  // A first line kept though it overflows: its items past the one the page stopped at bring their notes too.
  for (int n = std::min(i, count - 1) + 1; n < std::min(b, count); ++n) AddFootnoteOf(n, footnotes, maxHeight, false);
  // Split items beyond the break start again on the next page, their notes with them.
  for (int n = std::min(i, count - 1); n >= b && n >= 0; --n)
    if (TRVMultiDrawItemInfo* multi = SplitItem(n); multi && (n != d || !forSplitItem)) {
      TRVFootnoteRefList* list = footnotes.release();
      int released = 0;
      multi->ResetPages(list, released, false);
      footnotes.reset(list);
    }
  // Footnotes referenced beyond the break go with their lines.
  if (footnotes) {
    for (int n = std::max(b, 0); n <= std::min(i, count - 1); ++n)
      if (auto* footnote = dynamic_cast<TRVFootnoteItemInfo*>(GetItem((*DrawItems)[n]->ItemNo)))
        footnotes->DeleteByFootnote(footnote);
    if (footnotes->Count() == 0) footnotes.reset();
  }
  const bool pageAdded = b < count && (b != d || !forSplitItem);
  if (pageAdded) {
    SetPageBottom(pageNo, GetLineBottom(b - 1));
    HandFootnotesToPage(pageNo, footnotes);
    startY = GetLineTop(b);
    TRVPageInfo* page = Pages->Add();
    page->StartDrawItemNo = b;
    page->StartY = startY;
    startAt = GetNextPageStartAt();
    splitting = false;
    if (forSplitItem)
      if (TRVMultiDrawItemInfo* multi = SplitItem(d)) multi->ResetPages();
  }
  i = std::min(b, count);
  return pageAdded;
}

}  // namespace tavrino::rv
