#pragma once
#include <functional>

#include "richtext/viewer/rvprint.h"

namespace tavrino::rv {

// The report helper's document: it owns its items and keeps the pagination state between calls.
class TReportRVData : public TCustomMainPtblRVData {
 public:
  using TCustomMainPtblRVData::TCustomMainPtblRVData;

  int StartY = 0, StartAt = 0, Y = 0;
  int DrawItemNo = 0;
  int CurHeight = 0;  // the page height of the last pagination or drawing call
  bool Splitting = false;

  int GetHeight() override { return CurHeight; }
  void DoOnDrawHyperlink(TCustomRVData* rvData, int itemNo, const QRect& r) override;
  void DoOnDrawCheckpoint(TCustomRVData* rvData, int itemNo, int x, int y) override;
  int GetPageHeight() override { return CurHeight; }
  int GetPageWidth() override;
};

// The hidden control of the report helper.
class TReportDaruZade : public TCustomPrintableRV {
 public:
  explicit TReportDaruZade(QWidget* parent = nullptr);

  TReportRVData& ReportData() const { return static_cast<TReportRVData&>(*RVData); }
  bool CanUseCustomPPI() override { return true; }
  // Only the report helper formats this control, through its Init.
  void Format() override;
  // Stored only: the next Init formats with it.
  void SetBiDiMode(TRVBiDiMode value) override { TRVScroller::SetBiDiMode(value); }
  // The client size the helper gives for a page width; the window is never shown.
  void SetClientSize(int width, int height);
};

// Paginates a document for any canvas and page size chosen by the caller, one page at a time.
class TRVReportHelper : public TCustomRVPrint {
 public:
  explicit TRVReportHelper(QObject* owner = nullptr);

  TReportDaruZade& DaruZade() const { return static_cast<TReportDaruZade&>(*rv); }

  // Fired for every hyperlink drawn, with its rectangle on the canvas, and every checkpoint, with its place.
  std::function<void(TRVReportHelper* sender, TCustomRVData* rvData, int itemNo, const QRect& r)> OnDrawHyperlink;
  std::function<void(TRVReportHelper* sender, TCustomRVData* rvData, int itemNo, int x, int y)> OnDrawCheckpoint;

  // Formats the document on the canvas at a page width in the canvas's pixels and starts a new pagination.
  void Init(TCanvas* canvas, int pageWidth);
  // Places the next page of maxHeight canvas pixels, margins included; False once everything is placed.
  bool FormatNextPage(int maxHeight);
  bool Finished() const;
  // Top margin, the height the text takes on the last page and bottom margin, in canvas pixels.
  int GetLastPageHeight() const;
  // Forgets the pages; the formatting stays and pagination starts again at page 1.
  void Reset();
  // Draws a page on the canvas as a page height high: the background covers (0, 0, page width, height).
  void DrawPage(int pageNo, TCanvas& canvas, bool preview, int height);
  // As DrawPage with the page's top-left at (left, top) of the canvas; nothing without a style sheet.
  void DrawPageAt(int left, int top, int pageNo, TCanvas& canvas, bool preview, int height);

 private:
  TReportRVData& Data() const { return DaruZade().ReportData(); }
  // Moves the control's top and bottom margins into the document for the time of one call.
  template <typename F>
  void WithMarginsInDocument(F&& action);
};

}  // namespace tavrino::rv
