#include "richtext/viewer/rvprint.h"

#include <QScopeGuard>
#include <algorithm>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvgdi.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/style/rvstyle.h"
#include "richtext/base/rvstrings.h"
#include "richtext/document/rvlayout.h"
#include "richtext/format/rvfreader.h"
#include "richtext/document/rvback.h"
#include "richtext/document/rvmarker.h"

namespace tavrino::rv {

TCustomMainPtblRVData::TCustomMainPtblRVData(TCustomDaruZade* daruZade) : TCustomMultiPagePtblRVData(daruZade) {}

TRVMarkerList* TCustomMainPtblRVData::GetPrevMarkers() {
  if (!FPrevMarkers) FPrevMarkers = std::make_unique<TRVMarkerList>();
  return FPrevMarkers.get();
}

void TCustomMainPtblRVData::Clear() {
  // The note documents show the items' note texts: they go first.
  Pages->Clear();
  // Null while the control is being destroyed: its notes are gone by then.
  if (auto* control = dynamic_cast<TCustomPrintableRV*>(DaruZade())) control->ClearNotes();
  TCustomMultiPagePtblRVData::Clear();
  FPrevMarkers.reset();
}

TCustomPrintableRV* TCustomMainPtblRVData::PrintableRV() const { return static_cast<TCustomPrintableRV*>(DaruZade()); }

TCustomRVPrint* TCustomMainPtblRVData::RVPrint() const { return PrintableRV()->RVPrint; }

std::unique_ptr<TBitmap> TCustomMainPtblRVData::PrintComponentImage(QWidget& control, bool& supplied) {
  std::unique_ptr<TBitmap> image;
  TCustomRVPrint* print = RVPrint();
  supplied = print && print->OnPrintComponent;
  if (supplied) print->OnPrintComponent(print, &control, image);
  return image;
}

int TCustomMainPtblRVData::GetPageTopCoord(int pageNo) {
  int result = TCustomMultiPagePtblRVData::GetPageTopCoord(pageNo) - TmpM.Top - TmpTMPix;
  if (pageNo == 1 && RVPrint()) result -= RVPrint()->StartAt;
  return result;
}

int TCustomMainPtblRVData::GetPageTopCoord2(int pageNo) {
  int result = TCustomMultiPagePtblRVData::GetPageTopCoord2(pageNo) - TmpM.Top - TmpTMPix;
  if (pageNo == 1 && RVPrint()) result -= RVPrint()->StartAt;
  return result;
}

TRVBackground* TCustomMainPtblRVData::GetPageBackground() { return DaruZade()->Background.get(); }

void TCustomMainPtblRVData::CheckPageNo(int pageNo) {
  if (pageNo < 1 || pageNo > Pages->Count()) throw EDaruZadeError(TRVError::InvalidPageNumber);
}

bool TCustomMainPtblRVData::IgnorePageBreaks() { return RVPrint() && RVPrint()->IgnorePageBreaks; }

int TCustomMainPtblRVData::GetFirstPageStartAt() { return RVPrint() ? RVPrint()->StartAt : 0; }

void TCustomMainPtblRVData::GetPrintableItemsRange(int& minItemNo, int& maxItemNo) {
  if (!RVPrint()) return TCustomMultiPagePtblRVData::GetPrintableItemsRange(minItemNo, maxItemNo);
  minItemNo = RVPrint()->MinPrintedItemNo;
  maxItemNo = RVPrint()->MaxPrintedItemNo < 0 ? ItemCount() - 1 : RVPrint()->MaxPrintedItemNo;
}

void TCustomMainPtblRVData::SetEndAt(int value) {
  if (RVPrint()) RVPrint()->EndAt = value;
}

void TCustomMainPtblRVData::AddStartAtToEndAt(int pageNo) {
  if (pageNo == 1 && RVPrint()) RVPrint()->EndAt += RVPrint()->StartAt;
}

void TCustomMainPtblRVData::PrepareDevice() {
  PrnSad = TRVScreenAndDevice{};
  if (PrinterCanvas) GetScreenAndDevice(*PrinterCanvas, PrnSad);
  TmpTMPix = ScreenToDeviceY(FTopMarginPix, &PrnSad);
  TmpBMPix = ScreenToDeviceY(FBottomMarginPix, &PrnSad);
}

void TCustomMainPtblRVData::InitFormatPages() {
  FIsDestinationReady = PrinterCanvas != nullptr;
  if (!PrinterCanvas) {
    ClearTemporal();
    return;
  }
  PrepareDevice();
  TCustomPrintableRV* control = PrintableRV();
  control->MaxTextWidth = DeviceToScreenX(control->viewport()->width(), &PrnSad) - control->LeftMargin -
                          control->RightMargin;
  control->FormatOnPrinterCanvas();
  control->FormatFootnotes();
}

int TCustomMainPtblRVData::FormatPages() {
  Pages->Clear();
  if (!DrawItems || DrawItems->Count() == 0) return 0;
  int i = 0, startAt = 0, startY = 0, y = 0;
  bool splitting = false;
  while (i < DrawItems->Count()) {
    int maxHeight = PrintableRV()->viewport()->height() - TmpTMPix - TmpBMPix;
    std::unique_ptr<TRVFootnoteRefList> footnotes;
    FormatNextPage(i, startAt, startY, y, splitting, maxHeight, footnotes, true);
  }
  PrintableRV()->AdjustFootnotesOnPages();
  PrintableRV()->FormatEndnotes();
  return Pages->Count();
}

TCustomPrintableRV::TCustomPrintableRV(QWidget* parent) : TCustomDaruZade(parent) {
  Flags = (Flags & ~(rvflUseJumps | rvflCanUseCustomPPI | rvflCanProcessGetText)) | rvflShareContents |
          rvflAllowCustomDrawItems | rvflPrinting;
  RVData->Clear();
  RVData = std::make_unique<TCustomMainPtblRVData>(this);
  TopMargin = BottomMargin = 0;
  SetBorderStyle(bsNone);
}

void TCustomPrintableRV::InitFormatPages() {
  // The notes of the last pagination show its layout; a document without a canvas now gets none.
  ClearNotes();
  RVData->State |= rvstSkipFormatting;
  SetVScrollVisible(false);
  SetHScrollVisible(false);
  RVData->State &= ~rvstSkipFormatting;
  MainData().InitFormatPages();
}

void TCustomPrintableRV::ApplyLayoutInfo(const TRVLayoutInfo& layout) {
  TCustomDaruZade::ApplyLayoutInfo(layout);
  ApplyAbortedParagraphs(*RVData, layout);
}

void TCustomPrintableRV::DrawPage(int pageNo, TCanvas& canvas, bool preview, bool correction) {
  if (RVPrint ? pageNo < RVPrint->FirstPageNo() || pageNo > RVPrint->LastPageNo()
              : pageNo < 1 || pageNo > MainData().Pages->Count() + EndnotePageCount())
    return;
  MainData().DrawPage(pageNo, canvas, preview, correction);
  const int textPages = MainData().Pages->Count();
  // Endnotes follow the document's end: a printed range that stops before it prints none.
  const int lastItem = RVData->ItemCount() - 1;
  const bool lastItemPrinted =
      !RVPrint || (lastItem >= RVPrint->MinPrintedItemNo &&
                   (RVPrint->MaxPrintedItemNo < 0 || RVPrint->MaxPrintedItemNo >= lastItem));
  if (EndnoteList && pageNo >= textPages && lastItemPrinted)
    EndnoteList->DrawPage(pageNo, pageNo - textPages, canvas, preview, correction);
}

void TCustomPrintableRV::FormatOnPrinterCanvas() {
  TCanvas* old = Canvas();
  SetCanvas(MainData().PrinterCanvas);
  const auto restore = qScopeGuard([&] { SetCanvas(old); });
  RunFormat(false, true, false, true, false);
}

TCustomRVPrint::TCustomRVPrint(QObject* owner) : QObject(owner) {}

TCustomRVPrint::~TCustomRVPrint() {
  if (rv) rv->RVData->Clear();
}

void TCustomRVPrint::SetPrintableRV(std::unique_ptr<TCustomPrintableRV> control) {
  rv = std::move(control);
  rv->RVPrint = this;
  rv->MainData().ColorMode = rvcmPrinterColor;
}

void TCustomRVPrint::Clear() {
  rv->Clear();
  Ready = false;
}

int TCustomRVPrint::PagesCount() const { return rv->MainData().Pages->Count() + rv->EndnotePageCount(); }

void TCustomRVPrint::GetMinimalMargins(TRect& marginsRect, bool screenResolution) const {
  const TCustomMainPtblRVData& data = rv->MainData();
  marginsRect = data.PhysM;
  if (!screenResolution) return;
  marginsRect.Left = DeviceToScreenX(marginsRect.Left, &data.PrnSad);
  marginsRect.Right = DeviceToScreenX(marginsRect.Right, &data.PrnSad);
  marginsRect.Top = DeviceToScreenY(marginsRect.Top, &data.PrnSad);
  marginsRect.Bottom = DeviceToScreenY(marginsRect.Bottom, &data.PrnSad);
}

int TCustomRVPrint::Preview100PercentWidth() const {
  const TCustomMainPtblRVData& data = rv->MainData();
  return DeviceToScreenX(rv->viewport()->width() + data.TmpM.Left + data.TmpM.Right, &data.PrnSad);
}

int TCustomRVPrint::Preview100PercentHeight() const {
  const TCustomMainPtblRVData& data = rv->MainData();
  return DeviceToScreenY(rv->viewport()->height() + data.TmpM.Top + data.TmpM.Bottom, &data.PrnSad);
}

}  // namespace tavrino::rv

namespace tavrino::rv {

int TCustomRVPrint::GetPageNo(TCustomRVData* rvData, int itemNo, int offsetInItem) const {
  return rv->MainData().GetPageNo(rvData, itemNo, offsetInItem, rv->RVData.get());
}

int TCustomRVPrint::FirstPageNo() const {
  TCustomRVData& source = *rv->RVData;
  int result = 1;
  if (MinPrintedItemNo <= 0)
    result = 1;
  else if (MinPrintedItemNo < source.ItemCount())
    result = GetPageNo(&source, MinPrintedItemNo, source.GetOffsBeforeItem(MinPrintedItemNo));
  else
    result = PagesCount() + 1;
  return std::max(result, 1);
}

int TCustomRVPrint::LastPageNo() const {
  TCustomRVData& source = *rv->RVData;
  if (MaxPrintedItemNo >= 0 && MaxPrintedItemNo < source.ItemCount() - 1) {
    const int page = GetPageNo(&source, MaxPrintedItemNo, source.GetOffsAfterItem(MaxPrintedItemNo));
    if (page > 0) return page;
  }
  return PagesCount();
}

void TCustomRVPrint::GetFirstItemOnPageEx(int pageNo, int& itemNo, int& offsetInItem, int& extraData) const {
  rv->MainData().GetFirstItemOnPageEx(pageNo, itemNo, offsetInItem, extraData);
}

void TCustomRVPrint::GetFirstItemOnPage(int pageNo, int& itemNo, int& offsetInItem) const {
  int extraData = -1;
  GetFirstItemOnPageEx(pageNo, itemNo, offsetInItem, extraData);
}

bool TCustomRVPrint::IsComplexSoftPageBreak(int pageNo) const { return rv->MainData().IsComplexSoftPageBreak(pageNo); }

void TCustomRVPrint::AssignComplexSoftPageBreakToItem(int pageNo, TCustomRVData* rvData) const {
  rv->MainData().AssignComplexSoftPageBreakToItem(pageNo, rvData);
}

bool TCustomRVPrint::SavePageAsRVF(QIODevice& stream, int pageNo) const {
  const std::unique_ptr<TRVLayoutInfo> layout = rv->CreateLayoutInfo();
  return rv->MainData().SavePageAsRVF(stream, pageNo, rv->Color, rv->Background.get(), layout.get());
}

bool TCustomRVPrint::SaveFromPageAsRVF(QIODevice& stream, int firstPageNo) const {
  const std::unique_ptr<TRVLayoutInfo> layout = rv->CreateLayoutInfo();
  return rv->MainData().SaveFromPageAsRVF(stream, firstPageNo, rv->Color, rv->Background.get(), layout.get());
}

void TCustomRVPrint::DrawPreview(int pgNo, TCanvas& canvas, const QRect& pageRect) {
  TRVStyle* style = rv->Style();
  if (!style) return;
  TRVGraphicInterface& gi = style->GraphicInterface();
  TCustomMainPtblRVData& data = rv->MainData();
  const int oldMapMode = gi.GetMapMode(canvas);
  if (oldMapMode == MM_TEXT) {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clWhite;
    canvas.Pen.Color = clWhite;
    gi.FillRect(canvas, pageRect);
  }
  gi.SetMapMode(canvas, MM_ANISOTROPIC);
  QSize oldWindowExt, oldViewportExt;
  QPoint oldViewportOrg;
  gi.SetWindowExtEx(canvas, rv->viewport()->width() + data.TmpM.Left + data.TmpM.Right,
                    rv->viewport()->height() + data.TmpM.Top + data.TmpM.Bottom, &oldWindowExt);
  gi.SetViewportExtEx(canvas, pageRect.width(), pageRect.height(), &oldViewportExt);
  gi.SetViewportOrgEx(canvas, pageRect.left(), pageRect.top(), &oldViewportOrg);
  const int oldPPI = canvas.Font.PixelsPerInch;
  canvas.Font.PixelsPerInch = data.PrnSad.ppiyDevice;
  const auto restore = qScopeGuard([&] {
    canvas.Font.PixelsPerInch = oldPPI;
    gi.SetViewportOrgEx(canvas, oldViewportOrg.x(), oldViewportOrg.y(), nullptr);
    gi.SetViewportExtEx(canvas, oldViewportExt.width(), oldViewportExt.height(), nullptr);
    gi.SetWindowExtEx(canvas, oldWindowExt.width(), oldWindowExt.height(), nullptr);
    gi.SetMapMode(canvas, oldMapMode);
  });
  if (pgNo > 0 && pgNo <= PagesCount()) rv->DrawPage(pgNo, canvas, true, PreviewCorrection);
}

void TCustomRVPrint::DrawMarginsRect(TCanvas& canvas, const QRect& pageRect, int pageNo) {
  TCustomMainPtblRVData& data = rv->MainData();
  const int cw = rv->viewport()->width(), ch = rv->viewport()->height();
  const int w = cw + data.TmpM.Left + data.TmpM.Right, h = ch + data.TmpM.Top + data.TmpM.Bottom;
  if (w <= 0 || h <= 0) return;
  const int a = data.GetPrintableAreaLeft(pageNo);
  const int pw = pageRect.width(), ph = pageRect.height();
  const int left = pageRect.left() + RV_MulDiv(a, pw, w);
  const int top = pageRect.top() + RV_MulDiv(data.TmpM.Top, ph, h);
  const int right = pageRect.left() + RV_MulDiv(a + cw, pw, w);
  const int bottom = pageRect.top() + RV_MulDiv(ch + data.TmpM.Top, ph, h);
  if (TRVStyle* style = rv->Style())
    style->GraphicInterface().Rectangle(canvas, left, top, right, bottom);
  else
    canvas.Rectangle(left, top, right, bottom);
}

}  // namespace tavrino::rv
