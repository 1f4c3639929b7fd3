#include "richtext/viewer/rvprintdata.h"

#include <algorithm>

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

int TCustomMultiPagePtblRVData::LineStartOf(int drawItemNo) const {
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
