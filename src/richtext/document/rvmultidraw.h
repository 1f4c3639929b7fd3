#pragma once
#include <memory>
#include <vector>

#include "richtext/document/rvdrawlineinfo.h"
#include "richtext/document/rvitem.h"

namespace tavrino::rv {

class TRVRectItemInfo;

// A draw item that can be split over printed pages: part i is what it shows on the i-th page it spans. It
// keeps the line spacing of a complex-line-height draw item itself (the layout's classes lie above this one).
class TRVMultiDrawItemInfo : public TRVDrawLineInfo {
 public:
  TRVMultiDrawItemInfo() = default;

  std::vector<std::unique_ptr<TRVMultiDrawItemPart>> PartsList;

  int32_t GetSpaceAtLeft() const override { return FSpaceAtLeft; }
  void SetSpaceAtLeft(int32_t value) override { FSpaceAtLeft = value; }
  int32_t GetExtraSpaceAbove() const override { return FExtraSpaceAbove; }
  void SetExtraSpaceAbove(int32_t value) override { FExtraSpaceAbove = value; }
  int32_t GetExtraSpaceBelow() const override { return FExtraSpaceBelow; }
  void SetExtraSpaceBelow(int32_t value) override { FExtraSpaceBelow = value; }

  int PartCount() const { return static_cast<int>(PartsList.size()); }
  TRVMultiDrawItemPart* Part(int index) const {
    return index >= 0 && index < PartCount() ? PartsList[static_cast<size_t>(index)].get() : nullptr;
  }
  // Forgets the parts made by a pagination (a break moved before the item, or pagination starts again); the
  // footnotes of what it had placed leave the page's list, their heights added to releasedHeight.
  virtual void ResetPages(TRVFootnoteRefList*& /*footnotes*/, int& /*releasedHeight*/, bool /*changeHeight*/) {
    PartsList.clear();
  }
  void ResetPages() {
    TRVFootnoteRefList* none = nullptr;
    int released = 0;
    ResetPages(none, released, false);
  }
  // Takes back the last page placed.
  virtual void UnformatLastPage(TRVFootnoteRefList*& /*footnotes*/, int& /*releasedHeight*/, bool /*changeHeight*/) {}
  // The footnotes referenced anywhere inside the item join (leave) the page's list; with changeHeight their
  // heights, and the separator's for the first, come off (go back to) height.
  virtual void AddAllFootnotes(TRVFootnoteRefList*& /*footnotes*/, int& /*height*/, bool /*changeHeight*/) {}
  virtual void RemoveAllFootnotes(TRVFootnoteRefList*& /*footnotes*/, int& /*height*/, bool /*changeHeight*/) {}
  // Height less every footnote referenced inside, and the separator unless the page already has notes.
  virtual void DecHeightByFootnotes(int& /*height*/, bool& /*thisPageHasFootnotes*/) {}
  virtual int GetPartNo(TCustomRVData*, int /*itemNo*/, int /*offsInItem*/) { return -1; }

 private:
  int32_t FSpaceAtLeft = 0, FExtraSpaceAbove = 0, FExtraSpaceBelow = 0;
};

// One printed piece of a split picture: its slice of the content, in screen pixels.
class TRVImagePrintPart : public TRVMultiDrawItemPart {
 public:
  int ImgTop = 0;
  int ImgHeight = 0;
  int GetImageHeight() const override { return ImgHeight; }
  int GetSoftPageBreakInfo() const override { return ImgTop; }
};

// The printed draw item of a tall picture (or control) that may stand on several pages, each piece showing at
// least MinHeightOnPage pixels of content and carrying the full border space.
class TRVMultiImagePrintInfo : public TRVMultiDrawItemInfo {
 public:
  TRVMultiImagePrintInfo(TRVRectItemInfo* item, TCustomRVData* rvData) : FItem(item), FRVData(rvData) {}

  // Y is the room left for the item, in device pixels.
  bool CanSplitFirst(int y, const TRVScreenAndDevice& sad, bool firstOnPage, bool pageHasFootnotes,
                     bool footnotesChangeHeight, bool ignorePageBreaks) override;
  bool InitSplit(const TRVScreenAndDevice& sad, bool ignorePageBreaks) override;
  bool SplitAt(int y, const TRVScreenAndDevice& sad, bool firstOnPage, TRVFootnoteRefList*& footnoteRVDataList,
               int& maxHeight, bool footnotesChangeHeight, bool ignorePageBreaks) override;
  // A page laid out again (a cell's, when notes shortened it) joins the piece cut on it to the rest again.
  void UnformatLastPage(TRVFootnoteRefList*& footnotes, int& releasedHeight, bool changeHeight) override;

 private:
  int BorderPixels() const;
  int ContentHeight() const;
  TRVImagePrintPart* LastPart() const { return static_cast<TRVImagePrintPart*>(PartsList.back().get()); }
  TRVRectItemInfo* FItem;
  TCustomRVData* FRVData;
  bool FLastPageCut = false;  // the last page placed cut a piece off, the rest going on
  int FHeightBeforeCut = 0;   // of the piece that cut was made in
};

}  // namespace tavrino::rv
