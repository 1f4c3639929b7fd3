#pragma once
#include <cstdint>
#include <QIODevice>
#include <functional>
#include <memory>
#include <vector>

#include "richtext/base/rvunits.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino::rv {

class TBitmap;
class TRVBackground;
class TRVLayoutInfo;
class TRVMultiDrawItemInfo;
class TRVFootnoteItemInfo;
class TRVFootnotePtblRVData;

// The footnote documents of one page; it does not own them.
class TRVFootnoteRefList {
 public:
  int Count() const { return int(FItems.size()); }
  TRVFootnotePtblRVData* Items(int index) const { return FItems[size_t(index)]; }
  void Add(TRVFootnotePtblRVData* item) { FItems.push_back(item); }
  void Delete(int index) { FItems.erase(FItems.begin() + index); }
  // The index of the footnote's document, searched from the end; -1 when absent.
  int GetFootnoteIndex(const TRVFootnoteItemInfo* footnote) const;
  void DeleteByFootnote(const TRVFootnoteItemInfo* footnote);
  // In the order of the footnotes' numbers.
  void Sort();

 private:
  std::vector<TRVFootnotePtblRVData*> FItems;
};

// One page of a paginated document, in device pixels of the canvas the document was formatted on.
struct TRVPageInfo {
  int32_t StartY = 0;           // document Y of the page top (the first line's top less its space before)
  int32_t StartDrawItemNo = 0;  // first draw item on the page
  int32_t StartPart = 0;        // 1-based part of a split first draw item; 0 for an ordinary start
  int32_t StartY2 = 0;          // where draw items after a split first item are measured from
  int32_t DocumentHeight = 0;   // bottom of the last line on the page less the page top
  std::unique_ptr<TRVFootnoteRefList> FootnoteRVDataList;  // the footnotes referenced on the page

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
  // Drops the pages after the first count.
  void Truncate(int count) {
    if (count >= 0 && count < Count()) FItems.resize(size_t(count));
  }

 private:
  std::vector<std::unique_ptr<TRVPageInfo>> FItems;
};

// A document laid out once on a device canvas and then drawn page by page.
class TCustomPrintableRVData : public TDaruZadeRVData {
 public:
  using TDaruZadeRVData::TDaruZadeRVData;

  virtual TRVBackground* GetPageBackground() { return nullptr; }
  virtual int GetPageTopCoord(int /*pageNo*/) { return 0; }
  // As GetPageTopCoord, for the draw items after a split item that begins the page.
  virtual int GetPageTopCoord2(int /*pageNo*/) { return 0; }
  virtual int GetPrintableAreaTop() { return 0; }
  virtual int GetPrintableAreaLeft(int /*pageNo*/) { return 0; }
  virtual void DrawNotes(TCanvas&, int /*pageNo*/, bool /*preview*/) {}
  virtual void CheckPageNo(int /*pageNo*/) {}
  virtual TRVColorMode GetColorMode() { return rvcmPrinterColor; }
  // Footnotes: whether this document places them on its pages, the document of a footnote's text (the main
  // document keeps them), the height of the line above them, and their places on a page.
  virtual bool IgnoreFootnotes() { return false; }
  virtual TRVFootnotePtblRVData* GetFootnoteRVData(TRVFootnoteItemInfo* footnote);
  virtual int GetNoteSeparatorHeight();
  virtual void CalcFootnotesCoords(TRVFootnoteRefList&, int /*pageNo*/) {}
  // Told of every hyperlink drawn (its rectangle on the canvas) and every checkpoint (its top-left).
  virtual void DoOnDrawHyperlink(TCustomRVData*, int /*itemNo*/, const QRect&) {}
  virtual void DoOnDrawCheckpoint(TCustomRVData*, int /*itemNo*/, int /*x*/, int /*y*/) {}
  virtual bool PageExists(int /*pageNo*/) { return true; }
  // The draw items drawn on a page: first, last, and the part of the first (-1 for an ordinary start).
  virtual void GetDrawItemsRange(int pageNo, int& startNo, int& endNo, int& part);
  // The document whose items are printed; none means this one.
  virtual TCustomRVData* GetSourceDataForPrinting() { return nullptr; }
  // Items outside this range are not printed; a negative maximum means the last item.
  virtual void GetPrintableItemsRange(int& minItemNo, int& maxItemNo);
  // Resolutions of the device the document was formatted for.
  virtual const TRVScreenAndDevice& GetPrintSAD() { return FDefaultSAD; }
  // A page's device is its canvas, at the canvas's own resolution: a custom screen resolution stands for the
  // screen axes only.
  void GetScreenAndDevice(TCanvas& canvas, TRVScreenAndDevice& sad) override;

  // Draws a page: the page background, paragraph and text backgrounds and borders, then its text runs and
  // items at their page positions (split items only their piece), in pixels of the canvas's device. Raises
  // when there is no style sheet.
  virtual void DrawPage(int pgNo, TCanvas& canvas, bool preview, bool correction);
  // Fills bmp with what lies under the draw item being drawn, at (left, top) in screen pixels of the page.
  virtual void DrawBackToBitmap(int left, int top, TBitmap& bmp, const TRVScreenAndDevice& sad,
                                int itemBackgroundLayer, bool relativeToItem, bool allowBitmaps,
                                bool parentAllowBitmaps);

  bool ParentDrawsBack = false;
  int FPageNo = 0;
  std::unique_ptr<TBitmap> FBackgroundBmp;  // the page background picture, only while a page is drawn
  const TRVDrawLineInfo* FDrawItem = nullptr;
  int FItemTop = 0;

 protected:
  // The control's colour, else the style sheet's; none for a transparent document.
  TColor DocumentColor();
  TColor ParaBackColor(int itemNo);
  virtual int GetVOffsInRotatedCell() { return 0; }
  // What DrawBackToBitmap puts under the item: the page's background picture, else the paragraph's, the
  // document's or white; then the item's own background layers, the item's box taken relative to (x, y).
  void FillBackToBitmap(int x, int y, TBitmap& bmp, bool allowBitmaps, bool parentAllowBitmaps);
  void DrawItemBackForPrinting(int x, int y, TBitmap& bmp, const TRVScreenAndDevice& sad, int itemBackgroundLayer,
                               bool rotatedCellOffset);
  void DrawPageBackground(TCanvas& canvas, int pgNo, bool preview);
  int LineStartOf(int drawItemNo) const;
  int SpaceBefore(int drawItemNo);
  int SpaceAfter(int drawItemNo);
  TRVMultiDrawItemInfo* SplitItem(int drawItemNo) const;
  bool IsJumpItem(const TCustomRVItemInfo* item);
  bool StartsBorderRun(int drawItemNo, int startNo);
  void DrawRunBackgrounds(TCanvas& canvas, int a, int endNo, int startNo, int startPart,
                          const std::function<int(int)>& pageTop, int l,
                          const std::function<bool(int)>& inRange);
  void DrawItemBackAndBorder(TCanvas& canvas, const TCustomRVItemInfo* item, const TRVDrawLineInfo& dli, int left);
  void DrawNonTextItem(TCanvas& canvas, int drawItemNo, int partIndex, int left, bool preview, bool correction);
  void DrawTextDrawItem(TCanvas& canvas, int drawItemNo, int left, int top, bool preview, bool correction);
  TRVScreenAndDevice FDrawSad;  // of the canvas being drawn on

 private:
  TRVScreenAndDevice FDefaultSAD;
};

// Owns the page list and decides where each page ends.
class TCustomMultiPagePtblRVData : public TCustomPrintableRVData, public TRVSoftPageBreakSource {
 public:
  explicit TCustomMultiPagePtblRVData(TCustomDaruZade* daruZade);
  ~TCustomMultiPagePtblRVData() override;

  std::unique_ptr<TRVPageCollection> Pages;
  int StreamSavePage = 0;
  // The pages are saved from StreamSavePage to the end (rvfss_FromPage), not that page alone.
  bool StreamSaveFromPage = false;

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
  // Whether a closed page takes the footnotes met on it; a document inside a page leaves them in the list
  // for the page of the document around it.
  virtual bool KeepsPageFootnotes() { return false; }
  bool IgnorePageBreaks() override { return false; }
  // Whether the start of the document fits into the height left on a page: its first line and the lines the
  // keep rules hold with it (every line up to a break the rules allow). With footnotesChangeHeight the
  // footnotes met come off height, the first with the separator (thisPageHasFootnotes tells whether the page
  // already has one).
  bool CanPlaceFirstPageHere(int& height, bool parentIsFirstItemOnPage, const TRVScreenAndDevice& sad,
                             bool& thisPageHasFootnotes, bool footnotesChangeHeight);
  // Closes the current page and opens the next one, starting from draw item i; the arguments are the state
  // the caller keeps between calls (MaxHeight set by the caller each time). Done when i reaches the draw
  // item count.
  // footnotes: those met on the page so far, which the page takes over when it closes (the caller starts
  // each call with none); with footnotesChangeHeight their heights come off maxHeight.
  void FormatNextPage(int& i, int& startAt, int& startY, int& y, bool& splitting, int& maxHeight,
                      std::unique_ptr<TRVFootnoteRefList>& footnotes, bool footnotesChangeHeight);
  void FormatNextPage(int& i, int& startAt, int& startY, int& y, bool& splitting, int& maxHeight) {
    std::unique_ptr<TRVFootnoteRefList> footnotes;
    FormatNextPage(i, startAt, startY, y, splitting, maxHeight, footnotes, false);
  }

  // The page scopes: from the page's first draw item to its last one (rvfss_Page) or to the document's end
  // (rvfss_FromPage), the page being StreamSavePage; other scopes as any document.
  void GetSaveScopeBounds(TRVFSaveScope scope, int& startItemNo, int& startOffs, int& endItemNo,
                          int& endOffs) override;
  // Page pageNo (or the pages from it) in the component's own format, with the state of the list markers
  // before it; False when writing failed.
  bool SavePageAsRVF(QIODevice& stream, int pageNo, TColor color, const TRVBackground* background,
                     const TRVLayoutInfo* layout);
  // The piece of a split item on the page being saved; saving from a page on, only an item continued from
  // the page before has one (it is saved from that piece on).
  const TRVMultiDrawItemPart* GetSavedPagePart(int itemNo) override;
  bool SaveFromPageAsRVF(QIODevice& stream, int firstPageNo, TColor color, const TRVBackground* background,
                         const TRVLayoutInfo* layout);

  // The 1-based page of a position of this document (printSource: the document whose items are printed);
  // 1 without pages, -1 for a position in a sub-document that no split draw item holds.
  int GetPageNo(TCustomRVData* rvData, int itemNo, int offsetInItem, TCustomRVData* printSource);
  // Item and offset of the page's first draw item (the offset after a non-text item); extraData the part's
  // soft page break information when the page begins with a part, else -1.
  void GetFirstItemOnPageEx(int pageNo, int& itemNo, int& offsetInItem, int& extraData) override;
  bool IsComplexSoftPageBreak(int pageNo) override;
  void AssignComplexSoftPageBreakToItem(int pageNo, TCustomRVData* rvData) override;

  // Every split draw item forgets its parts.
  void ResetSplitItems();
  int GetPageTopCoord2(int pageNo) override;

  // Line geometry used by pagination and page drawing, in device pixels.
  int GetLineBottom(int drawItemNo);
  int GetLineTop(int drawItemNo);

 private:
  // Why the break chooser runs: a line does not fit, a split item is placed (a break at the item itself adds
  // no page: the item places a piece here), or the document ended (only floating boxes can move the break).
  enum TRVBreakMode : uint8_t { rvbmOverflow, rvbmSplitItem, rvbmDocumentEnd };
  // Decides the first draw item of the next page; answers whether a page was added.
  bool ChooseBreak(int& i, int& startAt, int& startY, bool& splitting, int pageNo, int maxHeight,
                   TRVBreakMode mode, std::unique_ptr<TRVFootnoteRefList>& footnotes);
  // A footnote referenced by draw item i joins the page's list; its height (and, for the first, the
  // separator's) comes off maxHeight when they change it.
  void AddFootnoteOf(int i, std::unique_ptr<TRVFootnoteRefList>& footnotes, int& maxHeight, bool changeHeight);
  // The closed page pageNo takes the footnotes met on it.
  void HandFootnotesToPage(int pageNo, std::unique_ptr<TRVFootnoteRefList>& footnotes);
  // The nearest allowed break at or before the line of draw item g under the keep rules.
  int SearchBreak(int g, int d, int pageFirst, int startAt, bool keepAll);
  // The first floating box among draw items [from, to) whose bottom is below y; -1 when none.
  int FirstFloatReaching(int from, int to, int y) const;
  // Places the next piece of the split draw item i; True when it continues on a new page.
  bool ContinueSplit(int& i, int& startAt, int& startY, int& y, bool& splitting, int& maxHeight, int pageNo,
                     std::unique_ptr<TRVFootnoteRefList>& footnotes, bool footnotesChangeHeight);
  bool IsDrawParaStart(int drawItemNo);
  TRVParaOptions DrawItemParaOptions(int drawItemNo);
  void SetPageBottom(int pageNo, int bottom);
  bool SavePages(QIODevice& stream, int pageNo, TRVFSaveScope scope, TColor color, const TRVBackground* background,
                 const TRVLayoutInfo* layout);
};

}  // namespace tavrino::rv
