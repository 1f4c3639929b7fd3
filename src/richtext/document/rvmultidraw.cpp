/*
 * Cuts a tall item into slices for printing, each a band of the content carrying its full top and
 * bottom border. InitSplit makes one slice of the whole content, each successful SplitAt shortens
 * the last slice to the room left and appends the remainder, and UnformatLastPage joins the latest
 * cut again. Slices are measured in screen pixels, but the room given and the part heights are in
 * device pixels.
 */
#include "richtext/document/rvmultidraw.h"

#include "richtext/base/rvstrings.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvrectitem.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

int ToScreenY(int y, const TRVScreenAndDevice& sad) { return RV_MulDiv(y, sad.ppiyScreen, sad.ppiyDevice); }
int ToDeviceY(int y, const TRVScreenAndDevice& sad) { return RV_MulDiv(y, sad.ppiyDevice, sad.ppiyScreen); }

}  // namespace

// One side's border, so callers double it. Without a style the stored length is taken as pixels.
int TRVMultiImagePrintInfo::BorderPixels() const {
  const TRVStyle* style = FRVData ? FRVData->GetRVStyle() : nullptr;
  return style ? style->GetAsPixels(FItem->GetBorderHeight()) : FItem->GetBorderHeight();
}

int TRVMultiImagePrintInfo::ContentHeight() const {
  return FItem->GetImageHeight(FRVData ? FRVData->GetRVStyle() : nullptr);
}

bool TRVMultiImagePrintInfo::CanSplitFirst(int y, const TRVScreenAndDevice& sad, bool, bool, bool, bool) {
  y = ToScreenY(y, sad);
  const int m = FItem->MinHeightOnPage();
  const int b = BorderPixels();
  if (y <= 0 || m < 1 || FItem->GetBoolValue(rvbpFloating) ||
      !FItem->GetBoolValueEx(rvbpPrintToBMP, FRVData ? FRVData->GetRVStyle() : nullptr) || y < 2 * b + m)
    return false;
  // With a border of 2, a minimum of 50 and 100 pixels of room, content of 300 passes here because
  // 200 goes on; content of 60 passes below because it fits whole; content of 120 fails both.
  const int c = ContentHeight();
  if (c - y >= m) return true;
  return c + 2 * b < y;
}

bool TRVMultiImagePrintInfo::InitSplit(const TRVScreenAndDevice& sad, bool) {
  if (FItem->MinHeightOnPage() == 0) return false;
  PartsList.clear();
  FLastPageCut = false;
  auto part = std::make_unique<TRVImagePrintPart>();
  part->ImgTop = 0;
  part->ImgHeight = ContentHeight();
  part->Height = ToDeviceY(2 * BorderPixels() + part->ImgHeight, sad);
  PartsList.push_back(std::move(part));
  return true;
}

bool TRVMultiImagePrintInfo::SplitAt(int y, const TRVScreenAndDevice& sad, bool, TRVFootnoteRefList*&, int&, bool,
                                     bool) {
  const int m = FItem->MinHeightOnPage();
  FLastPageCut = false;
  if (m <= 0) return false;
  if (PartsList.empty()) throw EDaruZadeError(TRVError::InternalPrinting);
  TRVImagePrintPart* last = LastPart();
  if (m >= last->ImgHeight) return false;
  const int b = BorderPixels();
  // With 192 screen pixels of room and a border of 2, 500 pixels of content are cut into 188 here
  // and 312 starting at ImgTop 188.
  const int room = ToScreenY(y, sad) - 2 * b;
  const int rest = last->ImgHeight - room;
  if (rest < m || room < m) return false;
  // Kept for the undo, since adding the two new heights would count the border twice.
  FHeightBeforeCut = last->Height;
  last->ImgHeight = room;
  last->Height = ToDeviceY(room + 2 * b, sad);
  auto part = std::make_unique<TRVImagePrintPart>();
  part->ImgTop = last->ImgTop + room;
  part->ImgHeight = rest;
  part->Height = ToDeviceY(rest + 2 * b, sad);
  PartsList.push_back(std::move(part));
  FLastPageCut = true;
  return true;
}

void TRVMultiImagePrintInfo::UnformatLastPage(TRVFootnoteRefList*&, int&, bool) {
  if (!FLastPageCut || PartsList.size() < 2) return;
  FLastPageCut = false;
  const int rest = LastPart()->ImgHeight;
  PartsList.pop_back();
  LastPart()->ImgHeight += rest;
  LastPart()->Height = FHeightBeforeCut;
}

}  // namespace tavrino::rv
