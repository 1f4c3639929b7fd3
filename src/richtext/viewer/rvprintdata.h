#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "richtext/base/rvunits.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino::rv {

// One page of a paginated document, in device pixels of the canvas the document was formatted on.
struct TRVPageInfo {
  int32_t StartY = 0;           // document Y of the page top (the first line's top less its space before)
  int32_t StartDrawItemNo = 0;  // first draw item on the page
  int32_t StartPart = 0;        // 1-based part of a split first draw item; 0 for an ordinary start
  int32_t StartY2 = 0;          // where draw items after a split first item are measured from
  int32_t DocumentHeight = 0;   // bottom of the last line on the page less the page top

  void Assign(const TRVPageInfo& source);
  int32_t PageTop() const { return StartPart != 0 ? StartY2 : StartY; }
};

// Pages by 0-based index; page numbers elsewhere are 1-based.
class TRVPageCollection {
 public:
  TRVPageInfo* Add();
  int Count() const { return static_cast<int>(FItems.size()); }
  TRVPageInfo* Items(int index) const { return FItems[static_cast<size_t>(index)].get(); }
  TRVPageInfo* operator[](int index) const { return Items(index); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TRVPageInfo>> FItems;
};

// A document laid out once on a device canvas and then drawn page by page.
class TCustomPrintableRVData : public TDaruZadeRVData {
 public:
  using TDaruZadeRVData::TDaruZadeRVData;

  virtual int GetPageTopCoord(int /*pageNo*/) { return 0; }
  virtual int GetPrintableAreaTop() { return 0; }
  virtual int GetPrintableAreaLeft(int /*pageNo*/) { return 0; }
  virtual void CheckPageNo(int /*pageNo*/) {}
  virtual TRVColorMode GetColorMode() { return rvcmPrinterColor; }
  virtual bool PageExists(int /*pageNo*/) { return true; }
  // The draw items drawn on a page: first, last, and the part of the first (-1 for an ordinary start).
  virtual void GetDrawItemsRange(int pageNo, int& startNo, int& endNo, int& part);
  // The document whose items are printed; none means this one.
  virtual TCustomRVData* GetSourceDataForPrinting() { return nullptr; }
  // Items outside this range are not printed; a negative maximum means the last item.
  virtual void GetPrintableItemsRange(int& minItemNo, int& maxItemNo);

  // Draws a page: the page background, then its text runs and items at their page positions, in pixels of
  // the canvas's device. Raises when there is no style sheet.
  virtual void DrawPage(int pgNo, TCanvas& canvas, bool preview, bool correction);

  bool ParentDrawsBack = false;
  int FPageNo = 0;

 protected:
  void DrawPageBackground(TCanvas& canvas, int pgNo);
  int LineStartOf(int drawItemNo) const;
  void DrawTextDrawItem(TCanvas& canvas, int drawItemNo, int left, int top, bool preview, bool correction);
};

// Owns the page list and decides where each page ends.
class TCustomMultiPagePtblRVData : public TCustomPrintableRVData {
 public:
  explicit TCustomMultiPagePtblRVData(TCustomDaruZade* daruZade);
  ~TCustomMultiPagePtblRVData() override;

  std::unique_ptr<TRVPageCollection> Pages;
  int StreamSavePage = 0;

  bool PageExists(int pageNo) override;
  void GetDrawItemsRange(int pageNo, int& startNo, int& endNo, int& part) override;
  int GetPageTopCoord(int pageNo) override;

  // Height already used at the top of the first (and of later) pages by output printed before this document.
  virtual int GetFirstPageStartAt() { return 0; }
  virtual int GetNextPageStartAt() { return 0; }
  // Receives where this document ended on its last page.
  virtual void SetEndAt(int /*value*/) {}
  virtual void AddStartAtToEndAt(int /*pageNo*/) {}
  virtual bool AllowEmptyFirstPage() { return true; }
  virtual bool IgnorePageBreaks() { return false; }
  // Resolutions of the device the document was formatted for.
  virtual const TRVScreenAndDevice& GetPrintSAD() { return FDefaultSAD; }

  // Closes the current page and opens the next one, starting from draw item i; the arguments are the state
  // the caller keeps between calls (MaxHeight set by the caller each time). Done when i reaches the draw
  // item count.
  void FormatNextPage(int& i, int& startAt, int& startY, int& y, bool& splitting, int& maxHeight);

  // Line geometry used by pagination and page drawing, in device pixels.
  int GetLineBottom(int drawItemNo);
  int GetLineTop(int drawItemNo);

 private:
  // Decides the first draw item of the next page when draw item i does not fit; answers whether a page was
  // added.
  bool ChooseBreak(int& i, int& startAt, int& startY, bool& splitting, int pageNo);
  bool IsDrawParaStart(int drawItemNo) const;
  TRVParaOptions DrawItemParaOptions(int drawItemNo) const;
  int SpaceBefore(int drawItemNo);
  int SpaceAfter(int drawItemNo);
  void SetPageBottom(int pageNo, int bottom);
  TRVScreenAndDevice FDefaultSAD;
};

}  // namespace tavrino::rv
