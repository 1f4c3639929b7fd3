#pragma once
#include <memory>
#include <vector>

#include "richtext/layout/rvnote.h"
#include "richtext/viewer/rvprintdata.h"

namespace tavrino::rv {

class TCustomMainPtblRVData;
class TCustomPrintableRV;

// The printable document of a rectangle inside a page: it shows another document's items without copying
// them at (Left + DX, Top + DY) of its parent's page, with no margins, and takes the canvas, colours and
// resolutions of the main document it is printed in.
class TRectPtblRVData : public TCustomMultiPagePtblRVData {
 public:
  TRectPtblRVData(TCustomDaruZade* daruZade, TCustomRVData* sourceDataForPrinting,
                  TCustomPrintableRVData* parentPrintData);
  ~TRectPtblRVData() override;

  TCustomRVData* FSourceDataForPrinting;
  TCustomPrintableRVData* FParentPrintData;
  int Left = 0, Top = 0;  // in the parent, device pixels
  int DX = 0, DY = 0;     // of the text inside the rectangle
  int Width = 0, Height = 0;
  int VOffsInRotatedCell = 0;
  bool Transparent = false;  // the parent's background shows through
  TColor FColor = clNone;

  bool ShareItems() const override { return true; }
  // Laid out on the main document's canvas, never scrolled: the control's scroll bars stay the text's.
  void SetDocumentAreaSize(int, int, bool) override {}
  void AdjustVScrollUnits() override {}
  void ScrollTo(int, bool) override {}
  int GetWidth() override { return Width; }
  int GetHeight() override { return Height; }
  int GetAreaWidth() override { return Width; }
  int GetAreaHeight() override { return Height; }
  // Width and Height are the printer's pixels already.
  int GetDeviceWidthRot(const TRVScreenAndDevice&) override { return IsVerticalText() ? Height : Width; }
  int GetLeftMargin() override { return 0; }
  int GetRightMargin() override { return 0; }
  int GetTopMargin() override { return 0; }
  int GetBottomMargin() override { return 0; }
  int GetMinTextWidth() override { return 0; }
  int GetMaxTextWidth() override { return 0; }
  TColor GetColor() override { return FColor; }
  TRVDocRotation GetRotation() override;
  TCanvas* GetCanvas() override;
  TRVColorMode GetColorMode() override;
  const TRVScreenAndDevice& GetPrintSAD() override;
  int GetPrintableAreaLeft(int) override { return Left + DX; }
  int GetPrintableAreaTop() override { return Top + DY; }
  int GetVOffsInRotatedCell() override { return VOffsInRotatedCell; }
  int GetPageTopCoord(int pageNo) override;
  int GetPageTopCoord2(int pageNo) override;
  TCustomRVData* GetParentData() const override { return FParentPrintData; }
  TCustomRVData* GetAbsoluteParentData() const override { return FParentPrintData; }
  TCustomRVData* GetRootData() override { return FParentPrintData->GetRootData(); }
  TCustomRVData* GetAbsoluteRootData() override { return FParentPrintData->GetAbsoluteRootData(); }
  TCustomRVData* GetSourceDataForPrinting() override { return FSourceDataForPrinting; }
  TRVFontInfoCache* GetFontInfoCache(TCanvas* canvas, TCanvas* formatCanvas, TCustomRVFormattedData* rvData) override {
    return FParentPrintData->GetFontInfoCache(canvas, formatCanvas, rvData);
  }
  void DoOnDrawHyperlink(TCustomRVData* rvData, int itemNo, const QRect& r) override {
    FParentPrintData->DoOnDrawHyperlink(rvData, itemNo, r);
  }
  void DoOnDrawCheckpoint(TCustomRVData* rvData, int itemNo, int x, int y) override {
    FParentPrintData->DoOnDrawCheckpoint(rvData, itemNo, x, y);
  }
  bool IgnoreFootnotes() override { return FParentPrintData->IgnoreFootnotes(); }
  // The print component's setting reaches a cell's or a note's text as it reaches the main text.
  bool IgnorePageBreaks() override { return FParentPrintData->IgnorePageBreaks(); }
  TRVFootnotePtblRVData* GetFootnoteRVData(TRVFootnoteItemInfo* footnote) override {
    return FParentPrintData->GetFootnoteRVData(footnote);
  }
  void DrawBackToBitmap(int left, int top, TBitmap& bmp, const TRVScreenAndDevice& sad, int itemBackgroundLayer,
                        bool relativeToItem, bool allowBitmaps, bool parentAllowBitmaps) override;

  // The main document this one is printed in (the end of the parent chain).
  TCustomPrintableRVData* MainPrintData() const;
  // Lays the shared items out at Width on the main document's canvas.
  void FormatOnCanvas();
};

// One footnote's text on the page that refers to it, drawn over the page.
class TRVFootnotePtblRVData : public TRectPtblRVData, public IRVFootnotePrintData {
 public:
  TRVFootnotePtblRVData(TCustomDaruZade* daruZade, TRVFootnoteItemInfo* footnote,
                        TCustomPrintableRVData* parentPrintData);

  int IndexOnPage = 0;  // 1-based among the footnotes of its page
  TRVFootnoteItemInfo* Footnote;
  TCustomMultiPagePtblRVData* FootnoteItemRVData = nullptr;  // the printable document of the reference
  int FootnoteDItemNo = -1;                                  // the reference's draw item there

  bool IgnoreFootnotes() override { return true; }
  int GetIndexOnPage() const override { return IndexOnPage; }
  TRVFootnoteItemInfo* GetFootnote() const override { return Footnote; }
  // The note references inside take the width of the number they print.
  void AdjustFootnoteRefWidths();
};

// Every footnote document of a printed control, found by its footnote item.
class TRVFootnoteList {
 public:
  int Count() const { return int(FItems.size()); }
  TRVFootnotePtblRVData* Items(int index) const { return FItems[size_t(index)].get(); }
  void Add(std::unique_ptr<TRVFootnotePtblRVData> item) { FItems.push_back(std::move(item)); }
  void SortByFootnotes();
  TRVFootnotePtblRVData* FindByFootnote(const TRVFootnoteItemInfo* footnote) const;

 private:
  std::vector<std::unique_ptr<TRVFootnotePtblRVData>> FItems;
};

// One endnote's text after the main text, paginated on its own from where the text before it ended.
class TRVEndnotePtblRVData : public TCustomMultiPagePtblRVData {
 public:
  TRVEndnotePtblRVData(TCustomPrintableRV* control, TRVEndnoteItemInfo* endnote);
  ~TRVEndnotePtblRVData() override;

  TRVEndnoteItemInfo* Endnote;
  int StartAt = 0;      // used on its first page above it
  int NextStartAt = 0;  // kept at the top of each further page: the separator
  int EndAt = 0;        // where it ended on its last page
  bool FromNewPage = false;

  bool ShareItems() const override { return true; }
  void SetDocumentAreaSize(int, int, bool) override {}
  void AdjustVScrollUnits() override {}
  void ScrollTo(int, bool) override {}
  TCustomMainPtblRVData& Main() const;
  TCustomRVData* GetParentData() const override;
  TCustomRVData* GetAbsoluteParentData() const override { return GetParentData(); }
  TCustomRVData* GetRootData() override { return GetParentData(); }
  TCustomRVData* GetAbsoluteRootData() override { return GetParentData(); }
  TCanvas* GetCanvas() override;
  TRVColorMode GetColorMode() override;
  const TRVScreenAndDevice& GetPrintSAD() override;
  int GetPrintableAreaLeft(int pageNo) override;
  int GetPrintableAreaTop() override;
  TRVDocParameters* GetDocParameters(bool) override { return nullptr; }
  TCustomRVData* GetSourceDataForPrinting() override;
  bool IgnoreFootnotes() override { return true; }
  bool IgnorePageBreaks() override;
  bool AllowEmptyFirstPage() override { return false; }
  int GetPageTopCoord(int pageNo) override;
  int GetPageTopCoord2(int pageNo) override;
  int GetFirstPageStartAt() override { return StartAt; }
  int GetNextPageStartAt() override { return NextStartAt; }
  void SetEndAt(int value) override { EndAt = value; }
  void AddStartAtToEndAt(int pageNo) override { EndAt += pageNo == 1 ? StartAt : NextStartAt; }
  TRVFontInfoCache* GetFontInfoCache(TCanvas* canvas, TCanvas* formatCanvas, TCustomRVFormattedData* rvData) override;
  // Links and checkpoints drawn in the endnote reach the callbacks of the main text's.
  void DoOnDrawHyperlink(TCustomRVData* rvData, int itemNo, const QRect& r) override;
  void DoOnDrawCheckpoint(TCustomRVData* rvData, int itemNo, int x, int y) override;
};

// A page after the main text: the endnote that starts it and its page within that endnote (-1: none).
struct TRVEndnotePage {
  int Index = -1;
  int Page = -1;
};

// The endnote documents of a printed control and the pages they take; endnote page 0 is the main text's last
// page, endnote page k the main page count + k.
class TRVEndnoteList {
 public:
  explicit TRVEndnoteList(TCustomPrintableRV* owner) : FOwner(owner) {}

  std::vector<TRVEndnotePage> Pages;
  int Count() const { return int(FItems.size()); }
  TRVEndnotePtblRVData* Items(int index) const { return FItems[size_t(index)].get(); }
  void Add(std::unique_ptr<TRVEndnotePtblRVData> item) { FItems.push_back(std::move(item)); }
  // Endnote page pageNo, drawn on the page realPageNo of the whole output.
  void DrawPage(int realPageNo, int pageNo, TCanvas& canvas, bool preview, bool correction);

 private:
  TCustomPrintableRV* FOwner;
  std::vector<std::unique_ptr<TRVEndnotePtblRVData>> FItems;
};

}  // namespace tavrino::rv
