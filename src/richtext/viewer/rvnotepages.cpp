/*
 * Lays out the footnotes and endnotes of a printed document, shares them out to pages and draws
 * them. FormatFootnotes lays every footnote out first, so that pagination can take its height off
 * the page that refers to it; HandFootnotesToPage then gives the finished list to the page, which
 * stacks the notes from its bottom up. FormatEndnotes needs the main text's pages to exist, as it
 * continues from the last one. The control owns the note documents; page lists and draw items
 * merely point to them. Nested printable documents pass their questions to the root, which asks
 * the control.
 */
#include "richtext/viewer/rvnotepages.h"

#include <QScopeGuard>
#include <algorithm>
#include <optional>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvitemlist.h"
#include "richtext/document/rvmultidraw.h"
#include "richtext/layout/rvdrawlines.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvprint.h"

namespace tavrino::rv {

namespace {

// The width a label prints text in on the document's canvas, in its device pixels.
int PrintedWidth(const TRVLabelItemInfo& label, const QString& text, TCustomPrintableRVData& data) {
  TCanvas* canvas = data.GetCanvas();
  if (!canvas) return 0;
  int width = 0, height = 0, descend = 0, yOffs = 0;
  label.Measure(width, height, canvas, text, &data, true, (data.GetFlags() & rvflCanUseCustomPPI) != 0, descend,
                yOffs);
  return width;
}

}  // namespace

// ---- footnote lists of pages

int TRVFootnoteRefList::GetFootnoteIndex(const TRVFootnoteItemInfo* footnote) const {
  // Gives -1 when the footnote is not listed. AddFootnoteOf relies on that to charge a footnote to
  // a page just once, however many times it is met.
  for (int n = Count() - 1; n >= 0; --n)
    if (FItems[size_t(n)]->Footnote == footnote) return n;
  return -1;
}

void TRVFootnoteRefList::DeleteByFootnote(const TRVFootnoteItemInfo* footnote) {
  const int n = GetFootnoteIndex(footnote);
  if (n >= 0) Delete(n);
}

void TRVFootnoteRefList::Sort() {
  // The order is that of the note counters, not that of the references being met during layout.
  // Notes with equal counters keep the order in which they were added.
  std::stable_sort(FItems.begin(), FItems.end(), [](const TRVFootnotePtblRVData* a, const TRVFootnotePtblRVData* b) {
    return a->Footnote->Counter < b->Footnote->Counter;
  });
}

// ---- what every printable document asks its root

TRVFootnotePtblRVData* TCustomPrintableRVData::GetFootnoteRVData(TRVFootnoteItemInfo* footnote) {
  // The test against this stops endless recursion: a root that does not override the method
  // answers null instead of asking itself again. TCustomMainPtblRVData overrides it and asks the
  // control.
  auto* root = dynamic_cast<TCustomPrintableRVData*>(GetAbsoluteRootData());
  return root && root != this ? root->GetFootnoteRVData(footnote) : nullptr;
}

int TCustomPrintableRVData::GetNoteSeparatorHeight() {
  auto* root = dynamic_cast<TCustomPrintableRVData*>(GetAbsoluteRootData());
  return root && root != this ? root->GetNoteSeparatorHeight() : 0;
}

// Books the footnote referenced by draw item i on the page being filled. With changeHeight the
// page shrinks by the note, and by the separator for the first note: from 1000, notes of 50 and 30
// with a separator of 20 leave 930, then 900.
void TCustomMultiPagePtblRVData::AddFootnoteOf(int i, std::unique_ptr<TRVFootnoteRefList>& footnotes,
                                               int& maxHeight, bool changeHeight) {
  if (IgnoreFootnotes()) return;
  TRVDrawLineInfo* dli = (*DrawItems)[i];
  auto* footnote = dynamic_cast<TRVFootnoteItemInfo*>(GetItem(dli->ItemNo));
  if (!footnote) return;
  TRVFootnotePtblRVData* note = GetFootnoteRVData(footnote);
  if (!note || (footnotes && footnotes->GetFootnoteIndex(footnote) >= 0)) return;
  // The place of the reference is kept for later: CalcFootnotesCoords measures the reference again
  // through it, and DrawNotes uses it to see whether the reference lies in the printed range.
  note->FootnoteItemRVData = this;
  note->FootnoteDItemNo = i;
  if (auto* drawItem = dynamic_cast<TRVFootnoteDrawItem*>(dli)) drawItem->DocumentRVData = note;
  if (changeHeight) maxHeight -= note->DocumentHeight;
  if (!footnotes) {
    footnotes = std::make_unique<TRVFootnoteRefList>();
    if (changeHeight) maxHeight -= GetNoteSeparatorHeight();
  }
  footnotes->Add(note);
}

// Tells whether the start of this document, up to the first place where a page may break, fits
// into height. It walks the draw items until a permitted break proves that enough fits, or an item
// reaches the limit. Both height and thisPageHasFootnotes are changed on the way, even when the
// answer is false, so callers must pass values they can spare.
bool TCustomMultiPagePtblRVData::CanPlaceFirstPageHere(int& height, bool parentIsFirstItemOnPage,
                                                       const TRVScreenAndDevice& sad, bool& thisPageHasFootnotes,
                                                       bool footnotesChangeHeight) {
  const int count = DrawItems ? DrawItems->Count() : 0;
  if (count == 0) return true;
  // At the top of a page, moving down would gain no room, so heights are not compared. What counts
  // is whether there is a second line to break before.
  if (parentIsFirstItemOnPage) {
    for (int n = 1; n < count; ++n)
      if ((*DrawItems)[n]->FromNewLine) return true;
    return false;
  }
  TCustomRVData* source = GetSourceDataForPrinting();
  const bool keepAll = source ? source->KeepTogether() : KeepTogether();
  const bool ignorePageBreaks = IgnorePageBreaks();
  for (int n = 0; n < count; ++n) {
    const TRVDrawLineInfo* dli = (*DrawItems)[n];
    if (n > 0 && dli->FromNewLine) {
      if (IsDrawParaStart(n)) {
        // Everything before item n has fitted by now, so a permitted break here settles the
        // answer. Between paragraphs it is the previous one that can forbid the break, by being
        // kept with the next.
        if (!keepAll && !DrawItemParaOptions(n - 1).Has(rvpaoKeepWithNext)) return true;
        // A forced page break ends the kept block even when the whole document is to be kept
        // together.
        if (!ignorePageBreaks && GetItem(dli->ItemNo)->PageBreakBefore()) return true;
      } else if (!keepAll && !DrawItemParaOptions(n).Has(rvpaoKeepLinesTogether) &&
                 !DrawItemParaOptions(n).Has(rvpaoKeepWithNext)) {
        return true;
      }
    }
    if (const auto* box = dynamic_cast<const TRVFloatingDrawLineInfo*>(dli)) {
      // A floating box is tested by its own bottom edge alone; line spacing and footnotes do not
      // apply to it.
      if (box->FloatBottom() >= height) return false;
      continue;
    }
    const int below = dli->GetExtraSpaceBelow() + SpaceAfter(n);
    TRVMultiDrawItemInfo* multi = SplitItem(n);
    if (multi && multi->InitSplit(sad, ignorePageBreaks)) {
      // A trial split: if the first part of the item fits, the document can start here. ResetPages
      // drops the trial pages in either case. After a failed trial the item has to fit whole, like
      // an ordinary one.
      const bool fits = multi->CanSplitFirst(height - dli->Top - below, sad, false, thisPageHasFootnotes,
                                             footnotesChangeHeight, ignorePageBreaks);
      multi->ResetPages();
      if (fits) return true;
      multi = nullptr;
    }
    // Reaching the limit exactly counts as not fitting: an item with Top 90 and Height 10 and
    // nothing below it fails at height 100.
    if (dli->Top + dli->Height + below >= height) return false;
    if (!footnotesChangeHeight || IgnoreFootnotes()) continue;
    if (multi) {
      // An item that moves whole takes the notes referenced inside it along.
      const int before = height;
      multi->DecHeightByFootnotes(height, thisPageHasFootnotes);
      if (height != before && dli->Top + dli->Height + below >= height) return false;
      continue;
    }
    auto* footnote = dynamic_cast<TRVFootnoteItemInfo*>(GetItem(dli->ItemNo));
    TRVFootnotePtblRVData* note = footnote ? GetFootnoteRVData(footnote) : nullptr;
    if (!note) continue;
    // The note shares the page with its reference, so the line is tested again against the reduced
    // height. A line ending at 150 fits into 200, but a note of 40 and a separator of 15 leave 145
    // and the answer turns to false.
    height -= note->DocumentHeight;
    if (!thisPageHasFootnotes) height -= GetNoteSeparatorHeight();
    thisPageHasFootnotes = true;
    if (dli->Top + dli->Height + below >= height) return false;
  }
  return true;
}

// Ends the booking for page pageNo, counted from 1. Moving the list out leaves the caller's
// pointer null, so the next page starts a new list and pays for its separator again. A list that
// cannot be used is dropped, to keep its notes from leaking into the next page.
void TCustomMultiPagePtblRVData::HandFootnotesToPage(int pageNo, std::unique_ptr<TRVFootnoteRefList>& footnotes) {
  if (!KeepsPageFootnotes()) return;
  if (!footnotes || IgnoreFootnotes() || pageNo < 1 || pageNo > Pages->Count()) {
    footnotes.reset();
    return;
  }
  TRVPageInfo* page = Pages->Items(pageNo - 1);
  page->FootnoteRVDataList = std::move(footnotes);
  CalcFootnotesCoords(*page->FootnoteRVDataList, pageNo);
}

// ---- rectangles

TRectPtblRVData::TRectPtblRVData(TCustomDaruZade* daruZade, TCustomRVData* sourceDataForPrinting,
                                 TCustomPrintableRVData* parentPrintData)
    : TCustomMultiPagePtblRVData(daruZade),
      FSourceDataForPrinting(sourceDataForPrinting),
      FParentPrintData(parentPrintData) {
  // Drawn whole unless paginated itself.
  Pages.reset();
  if (sourceDataForPrinting) ShareItemsFrom(*sourceDataForPrinting);
}

TRectPtblRVData::~TRectPtblRVData() = default;

// Climbs out of nested rectangles to the first document that is not one, which may also be an
// endnote, as that forwards to the main document itself. The getters below use the result
// unchecked, so the parent chain must end in such a document.
TCustomPrintableRVData* TRectPtblRVData::MainPrintData() const {
  TCustomPrintableRVData* data = FParentPrintData;
  while (auto* rect = dynamic_cast<TRectPtblRVData*>(data)) data = rect->FParentPrintData;
  return data;
}

TRVDocRotation TRectPtblRVData::GetRotation() {
  return FSourceDataForPrinting ? FSourceDataForPrinting->GetRotation() : rvrotNone;
}

TCanvas* TRectPtblRVData::GetCanvas() { return MainPrintData()->GetCanvas(); }

TRVColorMode TRectPtblRVData::GetColorMode() { return MainPrintData()->GetColorMode(); }

const TRVScreenAndDevice& TRectPtblRVData::GetPrintSAD() { return MainPrintData()->GetPrintSAD(); }

// The rectangle's offset enters negated: with Top 300, DY 5 and no pages of its own the result is
// -305. Pages is null unless the rectangle has been paginated itself.
int TRectPtblRVData::GetPageTopCoord(int pageNo) {
  return -(Top + DY) + (Pages ? TCustomMultiPagePtblRVData::GetPageTopCoord(pageNo) : 0);
}

int TRectPtblRVData::GetPageTopCoord2(int pageNo) {
  return -(Top + DY) + (Pages ? TCustomMultiPagePtblRVData::GetPageTopCoord2(pageNo) : 0);
}

void TRectPtblRVData::DrawBackToBitmap(int left, int top, TBitmap& bmp, const TRVScreenAndDevice& sad,
                                       int itemBackgroundLayer, bool relativeToItem, bool allowBitmaps,
                                       bool parentAllowBitmaps) {
  int x = left, y = top;
  // left and top count from the item here. Its position is in device pixels and has to be
  // converted to the screen pixels of the bitmap.
  if (relativeToItem && FDrawItem) {
    x += DeviceToScreenX(FDrawItem->Left, &sad);
    y += DeviceToScreenY(FItemTop - GetPrintableAreaTop(), &sad);
  }
  // The first background that applies wins: the paragraph's colour, then for a transparent
  // rectangle whatever the parent shows there, then the rectangle's own fill.
  const TColor paraColor = FDrawItem ? ParaBackColor(FDrawItem->ItemNo) : TColor(clNone);
  if (paraColor != clNone) {
    bmp.Image.fill(ToQColor(BackColorForColorMode(paraColor, GetColorMode())));
  } else if (Transparent && FParentPrintData) {
    // Moves the origin from this rectangle to its parent by the distance between their printable
    // areas. Each side uses its own current page, because the left edge can depend on the page.
    const int px = x + DeviceToScreenX(GetPrintableAreaLeft(FPageNo) -
                                           FParentPrintData->GetPrintableAreaLeft(FParentPrintData->FPageNo),
                                       &sad);
    const int py = y + DeviceToScreenY(GetPrintableAreaTop() + VOffsInRotatedCell -
                                           FParentPrintData->GetPrintableAreaTop(),
                                       &sad);
    FParentPrintData->DrawBackToBitmap(px, py, bmp, sad, -1, false, allowBitmaps && parentAllowBitmaps,
                                       parentAllowBitmaps && GetRotation() == rvrotNone);
  } else {
    FillBackToBitmap(x, y, bmp, allowBitmaps, parentAllowBitmaps);
  }
  // The item's own background lies over whatever is under the rectangle.
  DrawItemBackForPrinting(x, y, bmp, sad, itemBackgroundLayer, false);
}

// Width must be set before the call, as FormatFootnotes does. Without a canvas nothing is laid
// out, which is why AdjustFootnoteRefWidths and CanPlaceFirstPageHere allow for missing draw
// items.
void TRectPtblRVData::FormatOnCanvas() {
  TCanvas* canvas = GetCanvas();
  if (!canvas) return;
  Format_(false, true, true, 0, canvas, false, false, false, false, false);
}

// ---- footnotes

TRVFootnotePtblRVData::TRVFootnotePtblRVData(TCustomDaruZade* daruZade, TRVFootnoteItemInfo* footnote,
                                             TCustomPrintableRVData* parentPrintData)
    : TRectPtblRVData(daruZade, footnote->Document(), parentPrintData), Footnote(footnote) {
  // The page's background shows behind the note, so it neither fills its area nor has a colour of
  // its own.
  ParentDrawsBack = true;
  Transparent = true;
  FColor = clNone;
}

// Must run after IndexOnPage is set, since the number printed inside the note can depend on it.
// Just the widths of the references change; the note is not laid out again.
void TRVFootnotePtblRVData::AdjustFootnoteRefWidths() {
  if (!DrawItems) return;
  for (int n = 0; n < DrawItems->Count(); ++n) {
    TRVDrawLineInfo* dli = (*DrawItems)[n];
    if (auto* ref = dynamic_cast<TRVNoteReferenceItemInfo*>(GetItem(dli->ItemNo)))
      ChangeDItemWidth(n, PrintedWidth(*ref, ref->GetPrintedText(this, dli), *this));
  }
}

// Sorts by the address of the footnote item, purely for the binary search in FindByFootnote; it
// says nothing about document order. std::less orders unrelated pointers reliably, which a plain
// comparison does not. Adding an entry later calls for sorting again.
void TRVFootnoteList::SortByFootnotes() {
  std::sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
    return std::less<const TRVFootnoteItemInfo*>()(a->Footnote, b->Footnote);
  });
}

TRVFootnotePtblRVData* TRVFootnoteList::FindByFootnote(const TRVFootnoteItemInfo* footnote) const {
  const auto it = std::lower_bound(FItems.begin(), FItems.end(), footnote, [](const auto& entry, const auto* f) {
    return std::less<const TRVFootnoteItemInfo*>()(entry->Footnote, f);
  });
  // lower_bound yields the first entry not before the footnote, which may belong to another one,
  // hence the comparison.
  return it != FItems.end() && (*it)->Footnote == footnote ? it->get() : nullptr;
}

// ---- endnotes

TRVEndnotePtblRVData::TRVEndnotePtblRVData(TCustomPrintableRV* control, TRVEndnoteItemInfo* endnote)
    : TCustomMultiPagePtblRVData(control), Endnote(endnote) {
  ParentDrawsBack = true;
  ShareItemsFrom(*endnote->Document());
}

TRVEndnotePtblRVData::~TRVEndnotePtblRVData() = default;

TCustomMainPtblRVData& TRVEndnotePtblRVData::Main() const {
  // The cast holds because the constructor accepts nothing but a TCustomPrintableRV as its
  // control.
  return static_cast<TCustomPrintableRV*>(DaruZade())->MainData();
}

TCustomRVData* TRVEndnotePtblRVData::GetParentData() const { return &Main(); }

bool TRVEndnotePtblRVData::IgnorePageBreaks() { return Main().IgnorePageBreaks(); }

TCanvas* TRVEndnotePtblRVData::GetCanvas() { return Main().GetCanvas(); }

TRVColorMode TRVEndnotePtblRVData::GetColorMode() { return Main().GetColorMode(); }

const TRVScreenAndDevice& TRVEndnotePtblRVData::GetPrintSAD() { return Main().GetPrintSAD(); }

int TRVEndnotePtblRVData::GetPrintableAreaLeft(int pageNo) { return Main().GetPrintableAreaLeft(pageNo); }

int TRVEndnotePtblRVData::GetPrintableAreaTop() { return Main().GetPrintableAreaTop(); }

TCustomRVData* TRVEndnotePtblRVData::GetSourceDataForPrinting() { return Endnote->Document(); }

// Moves the endnote down past the top margin, TmpTMPix and whatever is above it on that page. With
// 100, 20 and StartAt 500, page 1 is shifted by 620; with NextStartAt 16, further pages are
// shifted by 136.
int TRVEndnotePtblRVData::GetPageTopCoord(int pageNo) {
  return TCustomMultiPagePtblRVData::GetPageTopCoord(pageNo) - Main().TmpM.Top - Main().TmpTMPix -
         (pageNo == 1 ? StartAt : NextStartAt);
}

int TRVEndnotePtblRVData::GetPageTopCoord2(int pageNo) {
  return TCustomMultiPagePtblRVData::GetPageTopCoord2(pageNo) - Main().TmpM.Top - Main().TmpTMPix -
         (pageNo == 1 ? StartAt : NextStartAt);
}

TRVFontInfoCache* TRVEndnotePtblRVData::GetFontInfoCache(TCanvas* canvas, TCanvas* formatCanvas,
                                                         TCustomRVFormattedData* rvData) {
  return Main().GetFontInfoCache(canvas, formatCanvas, rvData);
}

void TRVEndnotePtblRVData::DoOnDrawHyperlink(TCustomRVData* rvData, int itemNo, const QRect& r) {
  Main().DoOnDrawHyperlink(rvData, itemNo, r);
}

void TRVEndnotePtblRVData::DoOnDrawCheckpoint(TCustomRVData* rvData, int itemNo, int x, int y) {
  Main().DoOnDrawCheckpoint(rvData, itemNo, x, y);
}

// Draws the endnote that opens this page, then the ones that start below it on the same page. They
// need no positions passed in, since each carries its own StartAt.
void TRVEndnoteList::DrawPage(int realPageNo, int pageNo, TCanvas& canvas, bool preview, bool correction) {
  if (pageNo < 0 || pageNo >= int(Pages.size())) return;
  const TRVEndnotePage record = Pages[size_t(pageNo)];
  // A record of -1 stands for the text's last page when no endnote starts there.
  if (record.Index < 0 || record.Index >= Count()) return;
  TRVEndnotePtblRVData* first = Items(record.Index);
  TCustomMainPtblRVData& main = FOwner->MainData();
  if (pageNo == 0 || record.Page > 1 || first->FromNewPage) {
    // The separator takes the full width above a continued endnote or one that opens a new page,
    // and a shorter line where endnotes follow directly on the main text.
    const bool full = record.Page > 1 || first->FromNewPage;
    FOwner->DrawNoteSeparatorAbove(realPageNo, main.TmpM.Top + main.TmpTMPix +
                                                   (record.Page > 1 ? first->NextStartAt : first->StartAt),
                                   canvas, full);
  }
  first->DrawPage(record.Page, canvas, preview, correction);
  // An endnote that goes on to another page has filled this one, so nothing can follow it here.
  // The loop below stops for the same reason after drawing the first page of an endnote with
  // several pages.
  if (record.Page != first->Pages->Count()) return;
  for (int k = record.Index + 1; k < Count(); ++k) {
    TRVEndnotePtblRVData* next = Items(k);
    if (next->FromNewPage) break;
    next->DrawPage(1, canvas, preview, correction);
    if (next->Pages->Count() > 1) break;
  }
}

// ---- the printable control's notes

void TCustomPrintableRV::ClearNotes() {
  EndnoteList.reset();
  FootnoteList.reset();
}

TRVFootnotePtblRVData* TCustomPrintableRV::GetFootnoteRVData(TRVFootnoteItemInfo* footnote) {
  return FootnoteList ? FootnoteList->FindByFootnote(footnote) : nullptr;
}

int TCustomPrintableRV::NotePageHeight() {
  TCustomMainPtblRVData& main = MainData();
  // Without a page height the window serves as the page. The margins are added because callers
  // take them off again: a viewport of 600 with margins of 50 and 50 gives 700, which leaves 600
  // for text.
  return main.GetPageHeight() > 0 ? main.GetPageHeight() : viewport()->height() + main.TmpM.Top + main.TmpM.Bottom;
}

// Has to run before the text is paginated, because AddFootnoteOf looks the notes up and needs
// their heights.
void TCustomPrintableRV::FormatFootnotes() {
  ClearNotes();
  TCustomMainPtblRVData& main = MainData();
  TRVStyle* style = Style();
  if (!main.PrinterCanvas || !style) return;
  TCanvas& canvas = *main.PrinterCanvas;
  style->ApplyStyle(canvas, 0, rvbdUnspecified, CanUseCustomPPI(), false, nullptr, false, false);
  QSize size;
  style->GraphicInterface().GetTextExtentPoint32_(canvas, u"-", size);
  // Set before the search for footnotes, because FormatEndnotes and the separator line use it even
  // in a document that has none. It is the height of a hyphen in text style 0.
  NoteSeparatorHeight = size.height();
  FNoteLineWidth = std::max(1, ScreenToDeviceY(1, &main.PrnSad));
  TRVFootnoteItemInfo* footnote = FindFirstFootnoteInRVData(&main, true);
  if (!footnote) return;
  FootnoteList = std::make_unique<TRVFootnoteList>();
  const int pageWidth = main.GetPageWidth() > 0 ? main.GetPageWidth() : viewport()->width();
  // As wide as the text column, so that a note never runs into the side margins.
  const int width = pageWidth - main.TmpM.Left - main.TmpM.Right -
                    ScreenToDeviceX(LeftMargin + RightMargin, &main.PrnSad);
  for (; footnote;
       footnote = static_cast<TRVFootnoteItemInfo*>(FindNextNoteOfClass(&main, footnote, rvsFootnote, true))) {
    auto note = std::make_unique<TRVFootnotePtblRVData>(this, footnote, &main);
    // Left and Top are provisional until CalcFootnotesCoords knows the page. Width is final and
    // decides the note's height.
    note->Left = main.TmpM.Left;
    note->Width = std::max(width, 1);
    note->Top = 0;
    note->Height = 1;
    note->FormatOnCanvas();
    FootnoteList->Add(std::move(note));
  }
  FootnoteList->SortByFootnotes();
}

// Stacks a page's notes upwards from the bottom margin. On a page 1000 high with a bottom margin
// of 50, notes of 40 and 60 get Top 850 and 890. After sorting, Items(0) is the topmost note,
// which FormatEndnotes, AdjustFootnotesOnPages and DrawNotes rely on.
void TCustomPrintableRV::CalcFootnotesCoords(TRVFootnoteRefList& references, int pageNo) {
  if (references.Count() == 0) return;
  TCustomMainPtblRVData& main = MainData();
  references.Sort();
  int y = NotePageHeight() - main.TmpM.Bottom;
  const int left = main.GetPrintableAreaLeft(pageNo) + ScreenToDeviceX(LeftMargin, &main.PrnSad);
  for (int k = references.Count() - 1; k >= 0; --k) {
    TRVFootnotePtblRVData* note = references.Items(k);
    y -= note->DocumentHeight;
    note->Top = y;
    note->Left = left;
    note->IndexOnPage = k + 1;
  }
  const TRVStyle* style = Style();
  // With numbering that restarts on each page, the printed number is known only now that
  // IndexOnPage is set. The reference in the text and those inside the note are therefore measured
  // again.
  if (!style || !style->FootnotePageReset) return;
  for (int k = 0; k < references.Count(); ++k) {
    TRVFootnotePtblRVData* note = references.Items(k);
    TCustomMultiPagePtblRVData* holder = note->FootnoteItemRVData;
    if (!holder || note->FootnoteDItemNo < 0 || note->FootnoteDItemNo >= holder->DrawItems->Count()) continue;
    const TRVDrawLineInfo* dli = (*holder->DrawItems)[note->FootnoteDItemNo];
    holder->ChangeDItemWidth(note->FootnoteDItemNo,
                             PrintedWidth(*note->Footnote, note->Footnote->GetPrintedText(holder, dli), *holder));
    note->AdjustFootnoteRefWidths();
  }
}

void TCustomPrintableRV::AdjustFootnotesOnPages() {
  TCustomMainPtblRVData& main = MainData();
  for (int p = 0; p < main.Pages->Count(); ++p) {
    TRVPageInfo* page = main.Pages->Items(p);
    if (!page->FootnoteRVDataList || page->FootnoteRVDataList->Count() == 0) continue;
    const int textEnd = main.TmpM.Top + main.TmpTMPix + page->DocumentHeight + NoteSeparatorHeight;
    // A positive shift means that the text and the separator reach below the first note. All notes
    // then move by the same distance, keeping their spacing: text ending at 900 against a Top of
    // 880 moves them by 20. The shift is computed before the loop, which changes that Top.
    const int shift = textEnd - page->FootnoteRVDataList->Items(0)->Top;
    if (shift <= 0) continue;
    for (int k = 0; k < page->FootnoteRVDataList->Count(); ++k) page->FootnoteRVDataList->Items(k)->Top += shift;
  }
}

// Lays the endnotes out one after another behind the main text and returns how many pages they
// add. It reads EndAt and the position of the last page's footnotes, so both must be settled
// before.
int TCustomPrintableRV::FormatEndnotes() {
  EndnoteList.reset();
  TCustomMainPtblRVData& main = MainData();
  TRVStyle* style = Style();
  if (main.Pages->Count() == 0 || !main.PrinterCanvas || !style || !RVPrint) return 0;
  const int full = NotePageHeight() - main.TmpTMPix - main.TmpBMPix - main.TmpM.Top - main.TmpM.Bottom;
  const TRVPageInfo* last = main.Pages->Items(main.Pages->Count() - 1);
  const bool lastHasFootnotes = last->FootnoteRVDataList && last->FootnoteRVDataList->Count() > 0;
  // Space for text on the last page, ending above its footnotes and their separator. With a page
  // of 1000, margins of 50 and the other two values 0, full is 900; a first footnote at 850 and a
  // separator of 16 leave 784.
  int room = lastHasFootnotes ? last->FootnoteRVDataList->Items(0)->Top - NoteSeparatorHeight - main.TmpM.Top -
                                    main.TmpTMPix - main.TmpBMPix
                              : full;
  TRVEndnoteItemInfo* endnote = IgnoreEndnotes ? nullptr : FindFirstEndnoteInRVData(&main, false);
  if (!endnote) {
    if (lastHasFootnotes) RVPrint->EndAt = full;
    return 0;
  }
  style->ApplyStyle(*main.PrinterCanvas, 0, rvbdUnspecified, CanUseCustomPPI(), false, nullptr, false, false);
  int position = NoteSeparatorHeight + RVPrint->EndAt;
  EndnoteList = std::make_unique<TRVEndnoteList>(this);
  // The record of a page about to be opened, written once it is certain which endnote starts it.
  // Initially that is page 1 of endnote 0, on the text's last page.
  std::optional<TRVEndnotePage> pending = TRVEndnotePage{0, 1};
  for (int index = 0; endnote;
       ++index, endnote = static_cast<TRVEndnoteItemInfo*>(FindNextNoteOfClass(&main, endnote, rvsEndnote, false))) {
    auto doc = std::make_unique<TRVEndnotePtblRVData>(this, endnote);
    doc->Format_(false, true, true, 0, main.PrinterCanvas, false, false, false, false, false);
    const int count = doc->DrawItems ? doc->DrawItems->Count() : 0;
    // Its start (with the lines kept with it) must fit below what is already on the page, or it starts on
    // a page of its own.
    int left = room - position;
    bool pageHasFootnotes = false;
    if (count > 0 && !doc->CanPlaceFirstPageHere(left, false, main.GetPrintSAD(), pageHasFootnotes, false)) {
      room = full;
      position = NoteSeparatorHeight;
      doc->FromNewPage = true;
      // Entry 0 has to stand for the text's last page even if no endnote fits there. If the first
      // one moves on, Pages becomes {-1, -1}, {0, 1} and one page is added.
      if (pending) EndnoteList->Pages.push_back({-1, -1});
      pending = TRVEndnotePage{index, 1};
    }
    if (pending) {
      EndnoteList->Pages.push_back(*pending);
      pending.reset();
    }
    doc->StartAt = position;
    doc->NextStartAt = NoteSeparatorHeight;
    int i = 0, startAt = 0, startY = 0, y = 0;
    bool splitting = false;
    while (i < count) {
      int maxHeight = doc->Pages->Count() <= 1 && i == 0 ? room : full;
      const int pagesBefore = doc->Pages->Count();
      doc->FormatNextPage(i, startAt, startY, y, splitting, maxHeight);
      // Page 1 of an endnote already has its record or shares an earlier one, so entries start at
      // page 2. Going from 1 page to 2 adds {index, 2}; going from 0 to 1 adds none.
      for (int p = std::max(pagesBefore, 1) + 1; p <= doc->Pages->Count(); ++p) EndnoteList->Pages.push_back({index, p});
    }
    // The next endnote starts where this one ended. An empty endnote leaves the position as it
    // was.
    position = count > 0 ? doc->EndAt : position;
    // Only an endnote that went on to a page of its own leaves the text's last page and its footnotes.
    if (doc->Pages->Count() > 1) room = full;
    EndnoteList->Add(std::move(doc));
  }
  // Endnotes that all stay on the text's last page end above its footnotes, which still take the page down
  // to its bottom.
  const bool onLastTextPage = EndnoteList->Pages.size() == 1;
  RVPrint->EndAt = onLastTextPage && lastHasFootnotes ? full : position;
  // Entry 0 is the text's own last page and is not an additional one.
  return int(EndnoteList->Pages.size()) - 1;
}

int TCustomPrintableRV::EndnotePageCount() const {
  return EndnoteList ? std::max(int(EndnoteList->Pages.size()) - 1, 0) : 0;
}

void TCustomPrintableRV::DrawNoteSeparatorAbove(int pageNo, int y, TCanvas& canvas, bool fullSize) {
  TCustomMainPtblRVData& main = MainData();
  TRVStyle* style = Style();
  if (!style) return;
  int x = main.GetPrintableAreaLeft(pageNo) + ScreenToDeviceX(LeftMargin, &main.PrnSad);
  const int fullWidth = (main.GetPageWidth() > 0 ? main.GetPageWidth() : viewport()->width()) -
                        ScreenToDeviceX(LeftMargin + RightMargin, &main.PrnSad);
  int width = fullWidth;
  if (!fullSize) {
    width = fullWidth / 3;
    // In right-to-left text the short line starts at the right side: at a full width of 900 it is
    // 300 wide and moves by 600.
    if (BiDiMode() == rvbdRightToLeft) x += fullWidth - width;
  }
  canvas.Pen.Width = FNoteLineWidth;
  canvas.Pen.Style = psInsideFrame;
  canvas.Pen.Color = 0x808080;
  TRVGraphicInterface& gi = style->GraphicInterface();
  // y is the top of the note, and the line runs through the middle of the gap kept above it: with
  // a separator of 16 and y 850 it lies at 842.
  const int lineY = y - NoteSeparatorHeight / 2;
  gi.MoveTo(canvas, x + NoteSeparatorHeight / 2, lineY);
  gi.LineTo(canvas, x + width - NoteSeparatorHeight, lineY);
}

void TCustomMainPtblRVData::DrawNotes(TCanvas& canvas, int pageNo, bool preview) {
  if (pageNo < 1 || pageNo > Pages->Count()) return;
  const TRVFootnoteRefList* notes = Pages->Items(pageNo - 1)->FootnoteRVDataList.get();
  if (!notes || notes->Count() == 0) return;
  int minItemNo = 0, maxItemNo = 0;
  GetPrintableItemsRange(minItemNo, maxItemNo);
  // Filters by item range when just a part of the document is printed. A reference inside a nested
  // document has item numbers of its own that cannot be compared with this range, so its note is
  // drawn regardless.
  auto inRange = [&](const TRVFootnotePtblRVData* note) {
    if (!note->FootnoteItemRVData || note->FootnoteDItemNo < 0) return true;
    if (note->FootnoteItemRVData != this) return true;
    const int itemNo = (*DrawItems)[note->FootnoteDItemNo]->ItemNo;
    return itemNo >= minItemNo && itemNo <= maxItemNo;
  };
  const bool correction = RVPrint() ? RVPrint()->PreviewCorrection : true;
  for (int k = 0; k < notes->Count(); ++k)
    if (inRange(notes->Items(k))) notes->Items(k)->DrawPage(1, canvas, preview, correction);
  // The separator belongs to the topmost note and is left out when that note is not in the range.
  if (inRange(notes->Items(0))) PrintableRV()->DrawNoteSeparatorAbove(pageNo, notes->Items(0)->Top, canvas, false);
}

// The nested documents' questions end here: the root asks the control instead of looking for a
// root again.
TRVFootnotePtblRVData* TCustomMainPtblRVData::GetFootnoteRVData(TRVFootnoteItemInfo* footnote) {
  return PrintableRV()->GetFootnoteRVData(footnote);
}

int TCustomMainPtblRVData::GetNoteSeparatorHeight() { return PrintableRV()->NoteSeparatorHeight; }

void TCustomMainPtblRVData::CalcFootnotesCoords(TRVFootnoteRefList& references, int pageNo) {
  PrintableRV()->CalcFootnotesCoords(references, pageNo);
}

}  // namespace tavrino::rv
