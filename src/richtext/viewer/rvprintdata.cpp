#include "richtext/viewer/rvprintdata.h"

#include <algorithm>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvitem.h"
#include "richtext/layout/rvdrawlines.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

void TRVPageInfo::Assign(const TRVPageInfo& source) {
  StartY = source.StartY;
  StartDrawItemNo = source.StartDrawItemNo;
  StartPart = source.StartPart;
  StartY2 = source.StartY2;
  DocumentHeight = source.DocumentHeight;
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

void TCustomPrintableRVData::DrawPageBackground(TCanvas& canvas, int pgNo) {
  if (ParentDrawsBack) return;
  const TColor color = BackColorForColorMode(GetColor(), GetColorMode());
  if (color == clNone) return;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = color;
  canvas.Pen.Style = psClear;
  GetRVStyle()->GraphicInterface().FillRect(
      canvas, QRect(GetPrintableAreaLeft(pgNo), GetPrintableAreaTop(), GetWidth(), GetHeight()));
  canvas.Pen.Style = psSolid;
}

void TCustomPrintableRVData::DrawTextDrawItem(TCanvas& canvas, int drawItemNo, int left, int top, bool preview,
                                              bool correction) {
  TRVStyle* style = GetRVStyle();
  const TRVDrawLineInfo* dli = (*DrawItems)[drawItemNo];
  const TCustomRVItemInfo* item = GetItem(dli->ItemNo);
  const int styleNo = GetActualStyle(const_cast<TCustomRVItemInfo*>(item));
  style->ApplyStyle(canvas, styleNo, GetBiDiMode(), (GetFlags() & rvflCanUseCustomPPI) != 0, false, nullptr, false,
                    false);
  if (style->TextBackgroundKind != rvtbkSimple) {
    style->ApplyStyleTextColor(canvas, styleNo, {}, true, GetColorMode());
    canvas.Brush.Style = bsClear;
  } else {
    style->ApplyStyleColor(canvas, styleNo, {}, true, GetColorMode());
  }
  const bool unicode = (item->ItemOptions & rvioUnicode) != 0;
  const TRVRawByteString display =
      PrepareDisplayText(item->ItemText, unicode, style->TextStyles().GetItem(styleNo)->StyleEx.Has(rvfsAllCaps),
                         false, false, false);
  style->DrawStyleText(ItemTextCopy(display, dli->Offs, dli->Length, item->ItemOptions), canvas, dli->ItemNo,
                       dli->Offs, styleNo, this, dli->GetSpaceAtLeft(), left, top, dli->Width, dli->Height, 0, {},
                       true, preview && correction, false, GetColorMode(), GetBiDiMode(), nullptr);
}

void TCustomPrintableRVData::DrawPage(int pgNo, TCanvas& canvas, bool preview, bool correction) {
  FPageNo = pgNo;
  TRVStyle* style = GetRVStyle();
  if (!style) throw EDaruZadeError(TRVError::PrintStyleNotAssigned);
  TRVScreenAndDevice sad;
  GetScreenAndDevice(canvas, sad);
  canvas.Brush.Style = bsClear;
  int startNo = 0, endNo = 0, part = -1, minItemNo = 0, maxItemNo = 0;
  GetDrawItemsRange(pgNo, startNo, endNo, part);
  GetPrintableItemsRange(minItemNo, maxItemNo);
  if (maxItemNo < 0) maxItemNo = ItemCount() - 1;
  auto inRange = [&](int itemNo) { return itemNo >= minItemNo && itemNo <= maxItemNo; };
  if (startNo < 0 || endNo < 0 || inRange((*DrawItems)[startNo]->ItemNo)) DrawPageBackground(canvas, pgNo);
  if (!PageExists(pgNo) || startNo < 0) return;
  const int t = GetPageTopCoord(pgNo);
  const int l = GetPrintableAreaLeft(pgNo);
  if (style->TextBackgroundKind != rvtbkSimple || style->OnDrawTextBack) {
    for (int n = startNo; n <= endNo; ++n) {
      const TRVDrawLineInfo* dli = (*DrawItems)[n];
      TCustomRVItemInfo* item = GetItem(dli->ItemNo);
      const int styleNo = GetActualStyle(item);
      if (!inRange(dli->ItemNo) || styleNo < 0) continue;
      int top = dli->Top - dli->GetExtraSpaceAbove();
      int bottom = dli->Top + dli->Height + dli->GetExtraSpaceBelow();
      if (style->TextBackgroundKind == rvtbkLines) {
        // The whole line's height, whatever each run's own.
        const int lineStart = LineStartOf(n);
        for (int k = lineStart; k < DrawItems->Count() && (k == lineStart || !(*DrawItems)[k]->FromNewLine); ++k) {
          top = std::min(top, (*DrawItems)[k]->Top - (*DrawItems)[k]->GetExtraSpaceAbove());
          bottom = std::max(bottom,
                            (*DrawItems)[k]->Top + (*DrawItems)[k]->Height + (*DrawItems)[k]->GetExtraSpaceBelow());
        }
      }
      style->DrawTextBack(canvas, dli->ItemNo, styleNo, this, dli->Left + l, top - t, dli->Width, bottom - top, {},
                          true, GetColorMode());
    }
  }
  for (int n = startNo; n <= endNo; ++n) {
    const TRVDrawLineInfo* dli = (*DrawItems)[n];
    if (dli->ItemNo < minItemNo) continue;
    if (dli->ItemNo > maxItemNo) break;
    TCustomRVItemInfo* item = GetItem(dli->ItemNo);
    if (GetActualStyle(item) >= 0) {
      DrawTextDrawItem(canvas, n, dli->Left + l, dli->Top - t, preview, correction);
      continue;
    }
    int x2 = 0;
    if (item->GetBoolValue(rvbpFullWidth)) {
      const int leftMargin = ScreenToDeviceX(GetLeftMargin(), &sad);
      x2 = leftMargin + l + GetWidth() - leftMargin - ScreenToDeviceX(GetRightMargin(), &sad);
    }
    item->Print(canvas, dli->ObjectLeft() + l, dli->ObjectTop() - t, x2, preview, correction, &sad, *dli, nullptr,
                GetColorMode(), this);
  }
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

int TCustomMultiPagePtblRVData::GetPageTopCoord(int pageNo) {
  return Pages && pageNo >= 1 && pageNo <= Pages->Count() ? Pages->Items(pageNo - 1)->StartY : 0;
}

int TCustomPrintableRVData::LineStartOf(int drawItemNo) const {
  while (drawItemNo > 0 && !(*DrawItems)[drawItemNo]->FromNewLine) --drawItemNo;
  return drawItemNo;
}

bool TCustomMultiPagePtblRVData::IsDrawParaStart(int drawItemNo) const {
  if (drawItemNo == 0) return true;
  const TRVDrawLineInfo* dli = (*DrawItems)[drawItemNo];
  return dli->FromNewLine && (*DrawItems)[drawItemNo - 1]->ItemNo != dli->ItemNo && IsParaStart(dli->ItemNo);
}

TRVParaOptions TCustomMultiPagePtblRVData::DrawItemParaOptions(int drawItemNo) const {
  TRVStyle* style = const_cast<TCustomMultiPagePtblRVData*>(this)->GetRVStyle();
  return style->ParaStyles().Items(GetItemPara((*DrawItems)[drawItemNo]->ItemNo))->Options;
}

int TCustomMultiPagePtblRVData::SpaceBefore(int drawItemNo) {
  TRVStyle* style = GetRVStyle();
  const TParaInfo* para = style->ParaStyles().Items(GetItemPara((*DrawItems)[drawItemNo]->ItemNo));
  return style->GetAsDevicePixelsY(para->SpaceBefore(), &GetPrintSAD());
}

int TCustomMultiPagePtblRVData::SpaceAfter(int drawItemNo) {
  TRVStyle* style = GetRVStyle();
  const TParaInfo* para = style->ParaStyles().Items(GetItemPara((*DrawItems)[drawItemNo]->ItemNo));
  return style->GetAsDevicePixelsY(para->SpaceAfter(), &GetPrintSAD());
}

int TCustomMultiPagePtblRVData::GetLineBottom(int drawItemNo) {
  if (drawItemNo < 0) return 0;
  int bottom = 0;
  for (int n = drawItemNo; n >= 0; --n) {
    const TRVDrawLineInfo* dli = (*DrawItems)[n];
    bottom = std::max(bottom, dli->Top + dli->Height + dli->GetExtraSpaceBelow());
    if (dli->FromNewLine) break;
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

void TCustomMultiPagePtblRVData::FormatNextPage(int& i, int& startAt, int& startY, int& y, bool& splitting,
                                                int& maxHeight) {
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
  bool pageAdded = false;
  while (i < count) {
    const TRVDrawLineInfo* dli = (*DrawItems)[i];
    const bool forcedBreak = i > 0 && (*DrawItems)[i - 1]->ItemNo != dli->ItemNo && !ignorePageBreaks &&
                             GetItem(dli->ItemNo)->PageBreakBefore() &&
                             Pages->Items(pageNo - 1)->StartDrawItemNo != i;
    y = dli->Top + dli->Height + dli->GetExtraSpaceBelow() + (forcedBreak ? 0 : SpaceAfter(i));
    if (startY + maxHeight - startAt < y || forcedBreak) {
      pageAdded = ChooseBreak(i, startAt, startY, splitting, pageNo);
      break;
    }
    ++i;
  }
  if (pageAdded) return;
  SetPageBottom(pageNo, GetLineBottom(count - 1));
  SetEndAt(Pages->Items(pageNo - 1)->DocumentHeight);
  AddStartAtToEndAt(pageNo);
}

bool TCustomMultiPagePtblRVData::ChooseBreak(int& i, int& startAt, int& startY, bool& splitting, int pageNo) {
  const int count = DrawItems->Count();
  const int d = std::min(i, count - 1);
  TCustomRVData* source = GetSourceDataForPrinting();
  const bool keepAll = source ? source->KeepTogether() : KeepTogether();
  const int pageFirst = Pages->Items(pageNo - 1)->StartDrawItemNo;
  int b = d;
  {
    const int h = LineStartOf(d);
    TRVParaOptions options = DrawItemParaOptions(d);
    int remembered = -1;
    int n = d;
    for (;;) {
      const bool paraOnly =
          keepAll || options.Has(rvpaoKeepLinesTogether) || options.Has(rvpaoKeepWithNext);
      int m = LineStartOf(n);
      if (paraOnly)
        while (m > 0 && !IsDrawParaStart(m)) m = LineStartOf(m - 1);
      if (m <= pageFirst && (startAt < 1 || m < pageFirst)) {
        // Nothing would stay on this page: the keep rules give way.
        b = remembered >= 0 ? remembered : h;
        break;
      }
      if (m >= 1 && IsDrawParaStart(m) && (keepAll || DrawItemParaOptions(m - 1).Has(rvpaoKeepWithNext))) {
        if (!IgnorePageBreaks() && GetItem((*DrawItems)[m]->ItemNo)->PageBreakBefore()) {
          b = m;
          break;
        }
        // A chain of paragraphs kept with the next one moves to the next page together.
        if (remembered < 0) remembered = m;
        n = m - 1;
        options = DrawItemParaOptions(n);
        continue;
      }
      b = m;
      break;
    }
    // Every page keeps at least its first line; only a first page continuing earlier output may stay empty.
    if (b <= pageFirst && (startAt < 1 || !AllowEmptyFirstPage() || pageNo > 1)) {
      b = pageFirst + 1;
      while (b < count && !(*DrawItems)[b]->FromNewLine) ++b;
    }
  }
  const bool pageAdded = b < count;
  if (pageAdded) {
    SetPageBottom(pageNo, GetLineBottom(b - 1));
    startY = GetLineTop(b);
    TRVPageInfo* page = Pages->Add();
    page->StartDrawItemNo = b;
    page->StartY = startY;
    startAt = GetNextPageStartAt();
    splitting = false;
  }
  i = b;
  return pageAdded;
}

}  // namespace tavrino::rv
