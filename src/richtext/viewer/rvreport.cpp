/*
 * Paginates a rich text document held in a hidden control, for a canvas and page width chosen by
 * the caller. Init formats the document and drops earlier pages, FormatNextPage then places one
 * page per call until it returns false, and the draw methods paint placed pages by number. The
 * position reached is kept in the report document between calls, so Init has to run before the
 * first FormatNextPage. Drawing events of the document are passed on to the helper's callbacks.
 */
#include "richtext/viewer/rvreport.h"

#include <QScopeGuard>

#include "richtext/base/rvgraphic.h"
#include "richtext/style/rvstyle.h"
#include "richtext/base/rvstrings.h"
#include "richtext/layout/rvdrawlines.h"

namespace tavrino::rv {

int TReportRVData::GetPageWidth() { return DaruZade()->viewport()->width(); }

void TReportRVData::DoOnDrawHyperlink(TCustomRVData* rvData, int itemNo, const QRect& r) {
  // The cast is unchecked, so this document must be printed through a TRVReportHelper. A null
  // helper or an unset callback drops the event.
  auto* helper = static_cast<TRVReportHelper*>(RVPrint());
  if (helper && helper->OnDrawHyperlink) helper->OnDrawHyperlink(helper, rvData, itemNo, r);
}

void TReportRVData::DoOnDrawCheckpoint(TCustomRVData* rvData, int itemNo, int x, int y) {
  auto* helper = static_cast<TRVReportHelper*>(RVPrint());
  if (helper && helper->OnDrawCheckpoint) helper->OnDrawCheckpoint(helper, rvData, itemNo, x, y);
}

TReportDaruZade::TReportDaruZade(QWidget* parent) : TCustomPrintableRV(parent) {
  RVData->Clear();
  RVData = std::make_unique<TReportRVData>(this);
  Flags = (Flags & ~rvflShareContents) | rvflCanUseCustomPPI;
  TopMargin = BottomMargin = 5;
  setObjectName(QStringLiteral("DaruZade"));
  setAttribute(Qt::WA_DontShowOnScreen);
}

void TReportDaruZade::Format() { throw EDaruZadeError(TRVError::ReportHelperFormat); }

void TReportDaruZade::SetClientSize(int width, int height) {
  resize(width + 2 * frameWidth(), height + 2 * frameWidth());
  // A hidden scroll area lays out its viewport only when shown.
  viewport()->setGeometry(frameWidth(), frameWidth(), width, height);
}

TRVReportHelper::TRVReportHelper(QObject* owner) : TCustomRVPrint(owner) {
  SetPrintableRV(std::make_unique<TReportDaruZade>());
  SetColorMode(rvcmColor);
}

// Calls must not be nested: an inner call would save the already zeroed margins over the real
// ones. The guard gives the control its margins back even when the action throws.
template <typename F>
void TRVReportHelper::WithMarginsInDocument(F&& action) {
  TReportDaruZade& control = DaruZade();
  TReportRVData& data = Data();
  data.FTopMarginPix = control.TopMargin;
  data.FBottomMarginPix = control.BottomMargin;
  control.TopMargin = control.BottomMargin = 0;
  const auto restore = qScopeGuard([&] {
    control.TopMargin = data.FTopMarginPix;
    control.BottomMargin = data.FBottomMarginPix;
  });
  action();
}

void TRVReportHelper::Init(TCanvas* canvas, int pageWidth) {
  // The number runs up to 9999 and then starts again at 0.
  FormattingID = FormattingID == 9999 ? 0 : FormattingID + 1;
  Reset();
  TReportDaruZade& control = DaruZade();
  TReportRVData& data = Data();
  data.PrinterCanvas = canvas;
  data.TmpM.Left = data.TmpM.Top = 0;
  WithMarginsInDocument([&] {
    data.PrepareDevice();
    {
      data.State |= rvstSkipFormatting;
      const auto skipping = qScopeGuard([&] { data.State &= ~rvstSkipFormatting; });
      control.SetVScrollVisible(false);
      control.SetHScrollVisible(false);
      control.SetClientSize(pageWidth, pageWidth);
    }
    // Equal limits pin the text to one width. The page width becomes screen pixels before the
    // margins come off: 800 screen pixels with side margins of 5 leave 790.
    control.MaxTextWidth = control.MinTextWidth =
        DeviceToScreenX(pageWidth, &data.PrnSad) - control.LeftMargin - control.RightMargin;
    control.FormatOnPrinterCanvas();
    control.FormatFootnotes();
  });
  data.FIsDestinationReady = true;
}

bool TRVReportHelper::FormatNextPage(int maxHeight) {
  TReportRVData& data = Data();
  data.CurHeight = maxHeight;
  // An empty document is finished at once (0 >= 0), so it gets false without a page. The call that
  // places the last page still returns true, and the one after it returns false.
  if (Finished()) return false;
  WithMarginsInDocument([&] {
    int usable = maxHeight - data.TmpTMPix - data.TmpBMPix;
    std::unique_ptr<TRVFootnoteRefList> footnotes;
    data.TCustomMainPtblRVData::FormatNextPage(data.DrawItemNo, data.StartAt, data.StartY, data.Y, data.Splitting,
                                               usable, footnotes, true);
    // The last page placed: the footnotes settle and the endnotes follow the text.
    if (Finished()) {
      DaruZade().AdjustFootnotesOnPages();
      DaruZade().FormatEndnotes();
    }
  });
  return true;
}

bool TRVReportHelper::Finished() const {
  const TReportRVData& data = Data();
  return !data.DrawItems || data.DrawItemNo >= data.DrawItems->Count();
}

int TRVReportHelper::GetLastPageHeight() const { return Data().TmpTMPix + EndAt + Data().TmpBMPix; }

void TRVReportHelper::DrawPage(int pageNo, TCanvas& canvas, bool preview, int height) {
  Data().CurHeight = height;
  DaruZade().DrawPage(pageNo, canvas, preview, PreviewCorrection);
}

void TRVReportHelper::DrawPageAt(int left, int top, int pageNo, TCanvas& canvas, bool preview, int height) {
  TRVStyle* style = DaruZade().Style();
  if (!style) return;
  TRVGraphicInterface& gi = style->GraphicInterface();
  QPoint old;
  // The origin is negated so that the page's point (0, 0) lands at (left, top): with left 100 the
  // window starts at -100. The guard restores the old origin on any exit.
  gi.SetWindowOrgEx(canvas, -left, -top, &old);
  const auto restore = qScopeGuard([&] { gi.SetWindowOrgEx(canvas, old.x(), old.y(), nullptr); });
  DrawPage(pageNo, canvas, preview, height);
}

void TRVReportHelper::Reset() {
  DaruZade().EndnoteList.reset();
  Data().ResetSplitItems();
  Data().Pages->Clear();
  Data().DrawItemNo = 0;
}

}  // namespace tavrino::rv
