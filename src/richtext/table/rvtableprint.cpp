/*
 * Splits a table across printed pages and records how far each cell's content has been laid out.
 * InitSplit opens the work by putting a null placeholder in PartsList; CanSplitFirst then tests
 * whether a first part fits, and each SplitAt call turns the placeholder into a part until one
 * returns false. Cells are paged by TCellPtblRVData::FormatNextPage, and a row cut by the page end
 * passes a page number per column to the next part. UnformatLastPage takes the latest part back,
 * ResetPages drops them all. The page's footnote list travels through these calls, and note
 * heights are charged to the page or released with it.
 */
#include "richtext/table/rvtableprint.h"

#include <algorithm>
#include <climits>

#include "richtext/layout/rvdrawlines.h"
#include "richtext/layout/rvnote.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// A cell laid out "without a height limit".
constexpr int kUnlimitedHeight = INT_MAX / 4;

// The table measures in the printed document's resolutions for the time of one call.
struct TPrintSadScope {
  TRVTableItemInfo& Table;
  const TRVScreenAndDevice* Saved;
  TPrintSadScope(TRVTableItemInfo& table, const TRVScreenAndDevice* sad) : Table(table), Saved(table.cursad) {
    table.cursad = sad;
  }
  // Puts back what was there before rather than null, so scopes nest: SplitAt holds one while
  // BestHeight opens and closes another on the same table.
  ~TPrintSadScope() { Table.cursad = Saved; }
  TPrintSadScope(const TPrintSadScope&) = delete;
  TPrintSadScope& operator=(const TPrintSadScope&) = delete;
};

// Notes join a page's list (made on the first); with changeHeight their heights, and the separator's when the
// list is made, come off height.
void AddNotesToList(const std::vector<TRVFootnotePtblRVData*>& notes, TRVFootnoteRefList*& list, int& height,
                    bool changeHeight, TCustomPrintableRVData& data) {
  for (TRVFootnotePtblRVData* note : notes) {
    // A note already on the page is skipped, so its height is not charged twice. With an empty
    // list, height 1000, a separator of 10 and one note of 50, height becomes 940; the same note
    // met again leaves it at 940.
    if (list && list->GetFootnoteIndex(note->Footnote) >= 0) continue;
    if (!list) {
      list = new TRVFootnoteRefList;
      if (changeHeight) height -= data.GetNoteSeparatorHeight();
    }
    list->Add(note);
    if (changeHeight) height -= note->DocumentHeight;
  }
}

// The reverse: an emptied list is freed and gives the separator's height back.
void RemoveNotesFromList(const std::vector<TRVFootnotePtblRVData*>& notes, TRVFootnoteRefList*& list,
                         int& releasedHeight, bool changeHeight, TCustomPrintableRVData& data) {
  // Heights are added to releasedHeight, not assigned, so one counter can gather several calls.
  // Notes that are not in the list release nothing.
  if (!list) return;
  bool removed = false;
  for (TRVFootnotePtblRVData* note : notes) {
    const int index = list->GetFootnoteIndex(note->Footnote);
    if (index < 0) continue;
    list->Delete(index);
    removed = true;
    if (changeHeight) releasedHeight += note->DocumentHeight;
  }
  // The separator goes back just when this call took out the last note; a list that arrived empty
  // is left as it is.
  if (removed && list->Count() == 0) {
    delete list;
    list = nullptr;
    if (changeHeight) releasedHeight += data.GetNoteSeparatorHeight();
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// TCellPtblRVData

TCellPtblRVData::TCellPtblRVData(TCustomDaruZade* daruZade, TCustomRVData* sourceDataForPrinting,
                                 TCustomPrintableRVData* parentPrintData)
    : TRectPtblRVData(daruZade, sourceDataForPrinting, parentPrintData) {}

TRVStyle* TCellPtblRVData::GetRVStyle() {
  return FSourceDataForPrinting ? FSourceDataForPrinting->GetRVStyle() : TRectPtblRVData::GetRVStyle();
}

// DrawItemNo is the next draw item to place, so reaching Count() means the cell has no more pages.
// A cell without draw items counts as finished from the start.
bool TCellPtblRVData::Finished() const { return !DrawItems || DrawItemNo >= DrawItems->Count(); }

// Lays out one more page of the cell within maxHeight and returns false when nothing is left. The
// first call creates the page collection and starts from the top; later calls go on from the
// position members the call before left behind.
bool TCellPtblRVData::FormatNextPage(int& maxHeight, TRVFootnoteRefList*& footnotes, bool changeHeight) {
  if (Finished()) return false;
  if (!Pages) {
    Pages = std::make_unique<TRVPageCollection>();
    CurPageNo = 0;
    DrawItemNo = StartAt = StartY = Y = EndAt = 0;
    Splitting = false;
  }
  // One step of undo: UnformatLastPage restores this snapshot, so just the latest page can be
  // taken back before another is laid out.
  PrevPageInfo = {DrawItemNo, StartAt, StartY, Y, CurPageNo, EndAt, Splitting, Pages->Count()};
  // The base method works with a unique_ptr, so ownership moves here for the call. Both ways out
  // release it to the caller again; without that, an exception would free the list and leave the
  // caller with null.
  std::unique_ptr<TRVFootnoteRefList> list(footnotes);
  footnotes = nullptr;
  try {
    TCustomMultiPagePtblRVData::FormatNextPage(DrawItemNo, StartAt, StartY, Y, Splitting, maxHeight, list,
                                               changeHeight);
  } catch (...) {
    footnotes = list.release();
    throw;
  }
  footnotes = list.release();
  ++CurPageNo;
  return true;
}

// Gathers the notes referred to by the draw items before upTo, which is exclusive and clamped, so
// INT_MAX means the whole cell. It also links each note to its reference in this printed copy. A
// nested table before upTo gives the notes of all its cells.
void TCellPtblRVData::CollectFootnotes(int upTo, std::vector<TRVFootnotePtblRVData*>& notes) {
  if (!DrawItems || IgnoreFootnotes()) return;
  upTo = std::min(upTo, DrawItems->Count());
  for (int n = 0; n < upTo; ++n) {
    TRVDrawLineInfo* dli = (*DrawItems)[n];
    if (auto* footnote = dynamic_cast<TRVFootnoteItemInfo*>(GetItem(dli->ItemNo))) {
      TRVFootnotePtblRVData* note = GetFootnoteRVData(footnote);
      if (!note) continue;
      // The note's page finds its reference through the cell's printed copy.
      note->FootnoteItemRVData = this;
      note->FootnoteDItemNo = n;
      if (auto* reference = dynamic_cast<TRVFootnoteDrawItem*>(dli)) reference->DocumentRVData = note;
      notes.push_back(note);
    } else if (auto* nested = dynamic_cast<TRVTablePrintInfo*>(dli)) {
      nested->ForEachCellDoc([&](int, int, TCellPtblRVData& doc) { doc.CollectFootnotes(INT_MAX, notes); });
    }
  }
}

void TCellPtblRVData::ResetPages(TRVFootnoteRefList*& footnotes, int& releasedHeight, bool changeHeight,
                                 bool inHeader) {
  if (footnotes) {
    std::vector<TRVFootnotePtblRVData*> notes;
    // Just notes already placed are taken off: for a heading cell, which is shown whole, all of
    // them; for a body cell, those before DrawItemNo; for a cell with no pages, none.
    CollectFootnotes(inHeader ? INT_MAX : (Pages ? DrawItemNo : 0), notes);
    RemoveNotesFromList(notes, footnotes, releasedHeight, changeHeight, *this);
  }
  if (DrawItems)
    for (int n = 0; n < DrawItems->Count(); ++n)
      if (auto* multi = dynamic_cast<TRVMultiDrawItemInfo*>((*DrawItems)[n])) {
        // An item the last page ended inside placed notes of its own on that page.
        if (Pages && Splitting && n == DrawItemNo && !inHeader)
          multi->ResetPages(footnotes, releasedHeight, changeHeight);
        else
          multi->ResetPages();
      }
  // Dropping the collection makes HasPages false and the next FormatNextPage begin at page one;
  // the position members must be zeroed with it, since Finished reads DrawItemNo even without
  // pages.
  Pages.reset();
  DrawItemNo = StartAt = StartY = Y = EndAt = CurPageNo = 0;
  Splitting = false;
}

void TCellPtblRVData::UnformatLastPage(TRVFootnoteRefList*& footnotes, int& releasedHeight, bool changeHeight) {
  if (!HasPages()) return;
  // Taking back the sole page is a full reset, which also removes the page collection, so the cell
  // again looks untouched to SplitAt.
  if (CurPageNo == 1) {
    ResetPages(footnotes, releasedHeight, changeHeight, false);
    return;
  }
  if (footnotes && DrawItems) {
    // The last page's notes are found by difference: those before the current item less those
    // before the item the page began with. They must be collected before the position is restored
    // below, which overwrites DrawItemNo.
    const int from = PrevPageInfo.DrawItemNo;
    std::vector<TRVFootnotePtblRVData*> all, before;
    CollectFootnotes(DrawItemNo, all);
    CollectFootnotes(from, before);
    std::vector<TRVFootnotePtblRVData*> lastPage;
    for (TRVFootnotePtblRVData* note : all)
      if (std::find(before.begin(), before.end(), note) == before.end()) lastPage.push_back(note);
    RemoveNotesFromList(lastPage, footnotes, releasedHeight, changeHeight, *this);
  }
  // Split items give back what they placed on the page: the one it began inside its last part, the ones it
  // started all of theirs.
  if (DrawItems)
    for (int n = PrevPageInfo.DrawItemNo; n <= DrawItemNo && n < DrawItems->Count(); ++n)
      if (auto* multi = dynamic_cast<TRVMultiDrawItemInfo*>((*DrawItems)[n])) {
        if (n == PrevPageInfo.DrawItemNo && PrevPageInfo.Splitting)
          multi->UnformatLastPage(footnotes, releasedHeight, changeHeight);
        else if (n < DrawItemNo || Splitting)
          multi->ResetPages(footnotes, releasedHeight, changeHeight);
      }
  DrawItemNo = PrevPageInfo.DrawItemNo;
  StartAt = PrevPageInfo.StartAt;
  StartY = PrevPageInfo.StartY;
  Y = PrevPageInfo.Y;
  CurPageNo = PrevPageInfo.CurPageNo;
  EndAt = PrevPageInfo.EndAt;
  Splitting = PrevPageInfo.Splitting;
  Pages->Truncate(PrevPageInfo.PageCount);
}

// ---------------------------------------------------------------------------------------------------------------
// TRVTablePrintPart

void TRVTablePrintPart::UpdateRowStarts(int index, int rowSpan, int height, int& maxRowStart) {
  // Pushes down the start of the row that follows a cell of rowSpan rows. With starts {0, 50},
  // index 1, span 2 and height 80, the list grows to {0, 50, 50, 50} and the last entry becomes
  // 130. Taking the maximum lets the tallest cell decide, whatever the order of calls. FRowStarts
  // must hold at least one entry, as new ones copy the last.
  const size_t target = size_t(index + std::max(rowSpan, 1));
  while (FRowStarts.size() <= target) {
    FRowStarts.push_back(FRowStarts.back());
    FRowIndices.push_back(FRowIndices.back() + 1);
  }
  FRowStarts[target] = std::max(FRowStarts[target], FRowStarts[size_t(index)] + height);
  maxRowStart = std::max(maxRowStart, FRowStarts[target]);
}

// True when some column opens this part at the second or a later page of its cell, that is, when
// the break runs through cell content and not just between rows.
bool TRVTablePrintPart::IsComplexSoftPageBreak(TRVDrawLineInfo*) const {
  return FTableTopCutLine && std::any_of(FTableTopCutLine->begin(), FTableTopCutLine->end(), [](int v) { return v > 1; });
}

void TRVTablePrintPart::AssignSoftPageBreaksToItem(TRVDrawLineInfo* drawItem, TCustomRVItemInfo* item) {
  auto* info = dynamic_cast<TRVTablePrintInfo*>(drawItem);
  auto* table = dynamic_cast<TRVTableItemInfo*>(item);
  if (!info || !table || !FTableTopCutLine || FRowIndices.empty()) return;
  // The cut line belongs to the part's first table row, so that row is the one looked up. A merged
  // cell repeats its page number in each column it covers; the mc == c test below hands it over
  // once, at its left column.
  const int row = FRowIndices.front();
  for (int c = 0; c < int(FTableTopCutLine->size()); ++c) {
    const int page = (*FTableTopCutLine)[size_t(c)];
    if (page <= 1) continue;
    int mr = 0, mc = 0;
    TRVTableCellData* cell = table->Rows().GetMainCell(row, c, mr, mc);
    TCellPtblRVData* doc = info->CellDoc(mr, mc);
    if (cell && doc && mc == c) cell->AssignSoftPageBreak(*doc, page);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// TRVTablePrintInfo

TRVTablePrintInfo::TRVTablePrintInfo(TRVTableItemInfo* table) : FTable(table) {
  FHeadingRowCount = table->CanUseHeadingRowCount() ? std::min(table->HeadingRowCount(), table->RowCount()) : 0;
  // Kept apart because SplitAt may set FHeadingRowCount to 0 for headings that are too tall;
  // InitSplit restores the count from here.
  FHeadingRowsAsked = FHeadingRowCount;
}

TRVTablePrintInfo::~TRVTablePrintInfo() = default;

// Documents lie row by row, so with 4 columns row 2, column 1 is entry 9. Null comes back for a
// position outside the table and for one with no document.
TCellPtblRVData* TRVTablePrintInfo::CellDoc(int row, int col) const {
  const int cols = FTable->ColCount();
  if (row < 0 || col < 0 || col >= cols) return nullptr;
  const size_t index = size_t(row) * size_t(cols) + size_t(col);
  return index < Fmt.Rows.size() ? Fmt.Rows[index] : nullptr;
}

void TRVTablePrintInfo::ForEachCellDoc(const std::function<void(int, int, TCellPtblRVData&)>& action) const {
  const int cols = FTable->ColCount();
  for (size_t i = 0; cols > 0 && i < Fmt.Rows.size(); ++i)
    if (Fmt.Rows[i]) action(int(i) / cols, int(i) % cols, *Fmt.Rows[i]);
}

// Counts parts without the null placeholder that stands at the end of PartsList while another part
// may follow.
int TRVTablePrintInfo::RealPartCount() const {
  return int(std::count_if(PartsList.begin(), PartsList.end(), [](const auto& p) { return p != nullptr; }));
}

TRVTablePrintPart* TRVTablePrintInfo::RealPart(int index) const {
  for (const auto& p : PartsList)
    if (p && index-- == 0) return static_cast<TRVTablePrintPart*>(p.get());
  return nullptr;
}

TRVTablePrintInfo::TMetrics TRVTablePrintInfo::Metrics() const {
  // The sizes are converted to pixels under the print resolution, so they can be compared with
  // page heights and with Fmt.
  TPrintSadScope scope(*FTable, &sad);
  TMetrics m;
  m.BW = FTable->ToPixY(FTable->FBorderWidth);
  m.BVS = FTable->ToPixY(FTable->FBorderVSpacing);
  m.CBW = FTable->ToPixY(FTable->FCellBorderWidth);
  m.CVP = FTable->ToPixY(FTable->FCellVPadding);
  m.CVS = FTable->ToPixY(FTable->FCellVSpacing);
  // What a row step adds to cell content: padding and border above and below, and one spacing.
  // Padding 3, border 1 and spacing 2 give 2 * (3 + 1) + 2 = 10.
  m.CellExtra = 2 * (m.CVP + m.CBW) + m.CVS;
  return m;
}

int TRVTablePrintInfo::BestHeight(const TRVTableCellData* cell) const {
  TPrintSadScope scope(*FTable, &sad);
  return FTable->ToPixY(cell->FBestHeight);
}

// Distance from the top of a row to the top of the next one in the unsplit layout; 0 for a row the
// layout does not hold.
int TRVTablePrintInfo::LaidOutRowStep(int row, const TMetrics& m) const {
  return row < int(Fmt.RowHeights.size()) ? Fmt.RowHeights[size_t(row)] + m.CellExtra : 0;
}

// With rvtoContinue the first part shows no heading rows and the later ones do; without it every
// part shows them.
int TRVTablePrintInfo::HeadingRowsShown(bool firstPart) const {
  return firstPart && (FTable->PrintOptions() & rvtoContinue) ? 0 : FHeadingRowCount;
}

bool TRVTablePrintInfo::HeadingRowsLeaveRoom(int pageHeight, const TMetrics& m) const {
  const int h = FHeadingRowCount;
  if (h <= 0 || h >= int(Fmt.RowStarts.size())) return true;
  const int room = pageHeight - (m.BW + m.BVS - m.CVS) - (Fmt.RowStarts[size_t(h)] - m.CBW) - m.CellExtra;
  int need = 1;
  for (int c = 0; c < FTable->ColCount(); ++c) {
    const TCellPtblRVData* doc = FTable->GetCell(h, c) ? CellDoc(h, c) : nullptr;
    if (!doc || !doc->DrawItems) continue;
    const TRVDrawLines& d = *doc->DrawItems;
    // Runs over the first line only: it stops at the second item that starts a new line, so tall
    // items later in the cell do not count.
    for (int n = 0; n < d.Count() && (n == 0 || !d[n]->FromNewLine); ++n)
      need = std::max(need, d[n]->Top + d[n]->Height + d[n]->GetExtraSpaceBelow());
  }
  return room >= need;
}

// Index of the first part that shows headings: 1 when the first part goes without them, otherwise
// 0. SplitAt charges the heading notes at this part and UnformatLastPage releases them there, so
// repeated headings do not charge them again.
int TRVTablePrintInfo::HeadingNotesPart() const { return HeadingRowsShown(true) > 0 ? 0 : 1; }

// Collects notes from rows row0 up to but not including row1. The document returned, the last one
// met, serves to ask for the separator height; it is null when the rows have no documents, and
// then there are no notes either.
TCustomPrintableRVData* TRVTablePrintInfo::CollectRowNotes(int row0, int row1,
                                                           std::vector<TRVFootnotePtblRVData*>& notes) const {
  TCustomPrintableRVData* data = nullptr;
  ForEachCellDoc([&](int r, int, TCellPtblRVData& doc) {
    if (r < row0 || r >= row1) return;
    doc.CollectFootnotes(INT_MAX, notes);
    data = &doc;
  });
  return data;
}

int TRVTablePrintInfo::FootnoteHeightOfRows(int row0, int row1, bool& pageHasFootnotes) const {
  std::vector<TRVFootnotePtblRVData*> notes;
  TCustomPrintableRVData* data = CollectRowNotes(row0, row1, notes);
  if (notes.empty()) return 0;
  int height = 0;
  for (const TRVFootnotePtblRVData* note : notes) height += note->DocumentHeight;
  // The separator is counted once per page: the flag set here tells the next caller that it has
  // been paid for.
  if (!pageHasFootnotes) height += data->GetNoteSeparatorHeight();
  pageHasFootnotes = true;
  return height;
}

void TRVTablePrintInfo::AddFootnotesOfRows(int row0, int row1, TRVFootnoteRefList*& footnotes, int& height,
                                           bool changeHeight) {
  std::vector<TRVFootnotePtblRVData*> notes;
  if (TCustomPrintableRVData* data = CollectRowNotes(row0, row1, notes))
    AddNotesToList(notes, footnotes, height, changeHeight, *data);
}

void TRVTablePrintInfo::AddAllFootnotes(TRVFootnoteRefList*& footnotes, int& height, bool changeHeight) {
  AddFootnotesOfRows(0, FTable->RowCount(), footnotes, height, changeHeight);
}

void TRVTablePrintInfo::RemoveAllFootnotes(TRVFootnoteRefList*& footnotes, int& height, bool changeHeight) {
  std::vector<TRVFootnotePtblRVData*> notes;
  if (TCustomPrintableRVData* data = CollectRowNotes(0, FTable->RowCount(), notes))
    RemoveNotesFromList(notes, footnotes, height, changeHeight, *data);
}

void TRVTablePrintInfo::DecHeightByFootnotes(int& height, bool& thisPageHasFootnotes) {
  height -= FootnoteHeightOfRows(0, FTable->RowCount(), thisPageHasFootnotes);
}

// Decides whether the table may be split at all, and starts over with no parts. False leaves
// PartsList empty, which makes CanSplitFirst and SplitAt refuse and the reset methods treat the
// table as one whole.
bool TRVTablePrintInfo::InitSplit(const TRVScreenAndDevice&, bool) {
  PartsList.clear();
  FHeadingRowCount = FHeadingRowsAsked;
  const int rows = FTable->RowCount();
  if (rows <= FHeadingRowCount || Fmt.RowStarts.size() != size_t(rows)) return false;
  bool split = (FTable->PrintOptions() & rvtoRowsSplit) != 0;
  // Without rvtoRowsSplit a forced page break is still reason to split. The search starts one row
  // after the first body row, because a break before that row has no earlier body row to part it
  // from.
  for (int r = FHeadingRowCount + 1; !split && r < rows; ++r) split = FTable->Rows()[r]->PageBreakBefore();
  if (!split) return false;
  PartsList.push_back(nullptr);
  return true;
}

bool TRVTablePrintInfo::CanSplitFirst(int y, const TRVScreenAndDevice&, bool firstOnPage, bool pageHasFootnotes,
                                      bool footnotesChangeHeight, bool) {
  if (PartsList.empty() || Fmt.RowStarts.empty()) return false;
  const TMetrics m = Metrics();
  const int h = HeadingRowsShown(true);
  // Height of the headings shown on the first part. Their notes are added to it, and
  // pageHasFootnotes is updated so the separator is not counted again for the body row.
  int headHeight = Fmt.RowStarts[size_t(h)] - m.CBW;
  if (footnotesChangeHeight && h > 0) headHeight += FootnoteHeightOfRows(0, h, pageHasFootnotes);
  const int room = y - (m.BW + m.BVS) - headHeight - (m.CVP + 2 * m.CBW);
  const int row = FHeadingRowCount;
  std::vector<int> cols;
  for (int c = 0; c < FTable->ColCount(); ++c)
    if (FTable->GetCell(row, c)) cols.push_back(c);
  // A cell needing more than the room for its wanted height cannot start here.
  if (!firstOnPage)
    for (int c : cols)
      if (BestHeight(FTable->GetCell(row, c)) + m.CVP + 2 * m.CBW > room) return false;
  if (footnotesChangeHeight) {
    // All cells of the row draw on the same reduced height, since their notes share one page. If
    // the notes took nothing, the plain test below would add nothing and is skipped; otherwise the
    // row must also pass with notes left out of account.
    int reduced = room;
    bool hasNotes = pageHasFootnotes;
    for (int c : cols)
      if (TCellPtblRVData* doc = CellDoc(row, c); doc && !doc->CanPlaceFirstPageHere(reduced, firstOnPage, sad,
                                                                                        hasNotes, true))
        return false;
    if (reduced == room) return true;
  }
  for (int c : cols) {
    int r = room;
    bool none = false;
    if (TCellPtblRVData* doc = CellDoc(row, c); doc && !doc->CanPlaceFirstPageHere(r, firstOnPage, sad, none, false))
      return false;
  }
  return true;
}

// Lays out in one unlimited page those cells of the part that have no pages yet. SplitAt's trial
// pages are thrown away, so rows that fitted whole get their real layout here. Cells with pages
// are skipped, which keeps the ones cut or continued as they are.
void TRVTablePrintInfo::LayOutRemainingCells(const TRVTablePrintPart& part, int lastRow,
                                             TRVFootnoteRefList*& footnotes, bool changeHeight) {
  const int first = part.FRowIndices.front();
  for (int r = first; r <= lastRow && r < FTable->RowCount(); ++r)
    for (int c = 0; c < FTable->ColCount(); ++c) {
      int mr = r, mc = c;
      TRVTableCellData* cell = FTable->GetCell(r, c);
      if (!cell && r == first) {
        // A cell continued from above is laid out already, or complete.
        cell = FTable->Rows().GetMainCell(r, c, mr, mc);
        if (!cell || mc != c || !part.FTableTopCutLine || (*part.FTableTopCutLine)[size_t(c)] == 0) continue;
      }
      TCellPtblRVData* doc = cell ? CellDoc(mr, mc) : nullptr;
      if (!doc || doc->HasPages() || !cell->CanUseContentHeight()) continue;
      int unlimited = kUnlimitedHeight;
      doc->FormatNextPage(unlimited, footnotes, changeHeight);
    }
}

// Builds the next part in height y and returns true when another part must follow. It first walks
// the rows with trial layouts to find the row that ends the page, then decides whether that row
// may begin here, and last lays the cells out for real and records the cut. Notes found on the way
// shorten y, and maxHeight too when footnotesChangeHeight is set.
bool TRVTablePrintInfo::SplitAt(int y, const TRVScreenAndDevice&, bool firstOnPage, TRVFootnoteRefList*& footnotes,
                                int& maxHeight, bool footnotesChangeHeight, bool ignorePageBreaks) {
  if (PartsList.empty() || Fmt.RowStarts.empty()) return false;
  const TMetrics m = Metrics();
  TPrintSadScope scope(*FTable, &sad);
  const int rows = FTable->RowCount(), cols = FTable->ColCount();
  auto dropPlaceholder = [this] {
    if (!PartsList.empty() && !PartsList.back()) PartsList.pop_back();
  };
  TRVTablePrintPart* prev = RealPartCount() > 0 ? RealPart(RealPartCount() - 1) : nullptr;
  // Heading rows taller than a page would leave every later part no room for the rows under them, which then
  // run off the bottom of each page: such rows are not repeated, they start the table as any row does.
  if (!prev && !HeadingRowsLeaveRoom(maxHeight, m)) FHeadingRowCount = 0;
  // The last entry of FRowIndices is the row after the part, the one before it the last row shown.
  // With {3, 4, 5} the new part starts at row 5 if row 4 was finished, or at row 4 again if it was
  // cut.
  const int first = !prev ? FHeadingRowCount
                          : prev->FRowIndices[prev->FRowIndices.size() - 2] + (prev->FRowFinished ? 1 : 0);
  if (first >= rows) {
    dropPlaceholder();
    return false;
  }
  const int headings = HeadingRowsShown(!prev);
  const int rowTop0 = Fmt.RowStarts[size_t(headings)] - m.CBW;
  if (headings > 0 && RealPartCount() == HeadingNotesPart()) {
    // Starts from 0 and comes back negative, as notes are subtracted from it: notes of 40 with a
    // separator of 10 give -50, and adding that shortens both heights.
    int height = 0;
    AddFootnotesOfRows(0, headings, footnotes, height, footnotesChangeHeight);
    maxHeight += height;
    y += height;
  }
  // Room for the bottom frame. Each row step already ends with one cell spacing, so CVS is not
  // taken a second time; finish adds the same amount back into the part's Height.
  y -= m.BW + m.BVS - m.CVS;
  // The new part takes the placeholder's place; a new placeholder follows it.
  if (PartsList.empty() || PartsList.back()) PartsList.push_back(nullptr);
  PartsList.back() = std::make_unique<TRVTablePrintPart>(&Fmt, this);
  auto& part = static_cast<TRVTablePrintPart&>(*PartsList.back());
  PartsList.push_back(nullptr);
  part.FHeadingHeight = Fmt.RowStarts[size_t(headings)] - Fmt.RowStarts[0];
  if (prev && prev->FTableBottomCutLine) {
    part.FTableTopCutLine = std::move(prev->FTableBottomCutLine);
    // Moving from an optional leaves it engaged, so it is reset to make the previous part read as
    // having no bottom cut line. UnformatLastPage moves the line back.
    prev->FTableBottomCutLine.reset();
  }
  const std::optional<std::vector<int>>& top = part.FTableTopCutLine;

  // The cells shown from the part's row k (table row r), with the page of each shown: on the first row with a
  // cut line the cells it names, elsewhere the row's own cells from their first page.
  struct TSlot {
    TRVTableCellData* Cell;
    int Row, Col, Page;
  };
  auto slotsOf = [&](int k, int r) {
    std::vector<TSlot> shown;
    for (int c = 0; c < cols; ++c) {
      if (k == 0 && top) {
        // Cut line values: 0 means nothing of the cell is left to show, 1 that it begins here, and
        // a higher number the page of the cell to go on with.
        const int page = (*top)[size_t(c)];
        int mr = 0, mc = 0;
        TRVTableCellData* cell = FTable->Rows().GetMainCell(r, c, mr, mc);
        if (page > 0 && cell && mc == c) shown.push_back({cell, mr, mc, page});
      } else if (TRVTableCellData* cell = FTable->GetCell(r, c)) {
        shown.push_back({cell, r, c, 1});
      }
    }
    return shown;
  };

  // Rows whose notes have already been taken from y. They are not charged on the next pass, and as
  // a row enters once, the restarts come to an end.
  std::vector<int> retried;
  std::vector<TCellPtblRVData*> continued;  // cells whose next page was laid out for real in this attempt
  int taken = 0;                            // what footnote retries took from y
  int k = 0, r = first;
  bool allPlaced = false;
  for (bool restart = true; restart;) {
    restart = false;
    // Each attempt measures from scratch on the shortened page; starts left from the attempt
    // before would be kept by the maximum in UpdateRowStarts.
    part.FRowStarts = {rowTop0};
    part.FRowIndices = {first};
    part.FRowFinished = true;  // flag: a result the layout hands on, not an operation's mark
    int maxRowStart = rowTop0;
    for (k = 0, r = first;; ++k, ++r) {
      if (r >= rows) {
        allPlaced = true;
        break;
      }
      const bool isRetried = std::find(retried.begin(), retried.end(), r) != retried.end();
      int room = y - part.FRowStarts[size_t(k)] - m.CellExtra;
      // The row's end entry is made before its cells are looked at, so a row with no cells of its
      // own still has one for the loop's end test to read.
      if (part.FRowStarts.size() < size_t(k) + 2) {
        part.FRowStarts.push_back(part.FRowStarts[size_t(k)]);
        part.FRowIndices.push_back(r + 1);
      }
      int notesTaken = 0;
      bool rowFinished = true, bestCut = false;
      for (const TSlot& slot : slotsOf(k, r)) {
        TCellPtblRVData* doc = CellDoc(slot.Row, slot.Col);
        int best = BestHeight(slot.Cell);
        // A first row at the top of a page has no emptier page to move to, so a wanted height
        // beyond the page is cut down. bestCut then keeps the laid-out row height from stretching
        // the row again.
        if (k == 0 && firstOnPage && best > room - m.CellExtra) {
          best = room - m.CellExtra;
          bestCut = true;
        }
        int bottom = 0;
        if (slot.Cell->CanUseContentHeight()) {
          if (doc) {
            int cellRoom = room;
            const bool changeHeight = footnotesChangeHeight && !isRetried;
            if (slot.Page <= 1 || !doc->HasPages()) {
              // A trial page tells whether the cell fits; it is laid out for real once the cut is known.
              doc->FormatNextPage(cellRoom, footnotes, changeHeight);
              const bool done = doc->Finished();
              // An unfinished trial is given more than the room, so the row ends below y and stops
              // the loop. With y 500, row start 300 and CellExtra 10, room is 190, bottom 290 and
              // the next row start 600.
              bottom = done ? doc->EndAt : room + 100;
              rowFinished = rowFinished && done;
              int released = 0;
              // Takes the trial's notes off the list again. The height they used is not given back
              // here; it is still read from cellRoom below.
              doc->ResetPages(footnotes, released, false, false);
            } else {
              // A continued cell cannot be tried from its first page, so its next page is laid out
              // for real and remembered, to be undone if the part starts again.
              doc->FormatNextPage(cellRoom, footnotes, changeHeight);
              continued.push_back(doc);
              const bool done = doc->Finished();
              bottom = done ? doc->EndAt : room;
              if (!done) {
                rowFinished = false;
                part.FRowFinished = false;
              }
            }
            notesTaken += room - cellRoom;
            room = cellRoom;
          } else {
            bottom = FTable->DeviceHeightFromScreen(slot.Cell->DocumentHeight);
          }
        }
        // Rows the cell still covers from r on. A cell that began in row 2 with span 4 covers 6 -
        // 4 = 2 more rows when the part starts at row 4.
        const int span = std::min(slot.Row + slot.Cell->FRowSpan, rows) - r;
        part.UpdateRowStarts(k, span, std::max(best, bottom) + m.CellExtra, maxRowStart);
      }
      // A row shown whole is as high as the table lays it out, as the heading rows are: a merged cell's
      // height shared among its rows, an empty row's least height.
      if (rowFinished && !bestCut && (k > 0 || !top))
        part.UpdateRowStarts(k, 1, LaidOutRowStep(r, m), maxRowStart);
      // Notes met in the row take their room from the page: the part starts again on a shorter page.
      if (notesTaken > 0 && !isRetried) {
        // The continued pages were made for the taller page and are taken back first; laying them
        // out again without this would move those cells on by an extra page.
        for (TCellPtblRVData* doc : continued) {
          int released = 0;
          doc->UnformatLastPage(footnotes, released, false);
        }
        continued.clear();
        // With y 600 and 50 taken by notes, the next pass runs with 550. The clamp keeps a large
        // note from turning y negative.
        const int cut = std::min(notesTaken, std::max(y, 0));
        y -= cut;
        taken += cut;
        retried.push_back(r);
        restart = true;
        break;
      }
      // A continued cell that fills the page ends exactly at y, which the overflow test lets
      // through. On the last row the loop would then run past the table and report everything as
      // placed.
      const bool lastUnfinished = r == rows - 1 && !rowFinished;
      const bool breakAfter = r + 1 < rows && !ignorePageBreaks && FTable->Rows()[r + 1]->PageBreakBefore();
      if (lastUnfinished || breakAfter || part.FRowStarts[size_t(k) + 1] > y || (k > 0 && maxRowStart > y)) break;
    }
  }
  auto finish = [&] {
    part.Height = part.FRowStarts.back() + m.BW + m.BVS - m.CVS;
    if (footnotesChangeHeight) maxHeight -= taken;
  };
  // The rest of the table fits: rows still without pages are laid out whole, and the placeholder
  // goes, as no further part is coming.
  if (allPlaced) {
    LayOutRemainingCells(part, rows - 1, footnotes, false);
    finish();
    dropPlaceholder();
    return false;
  }

  // Row r ends the page: it is taken back out, and starts here only when its cells can begin here.
  part.FRowStarts.resize(size_t(k) + 1);
  part.FRowIndices.resize(size_t(k) + 1);
  // The part's first row begins here without a test, so a part holds at least one row and repeated
  // calls move forward.
  bool mayBegin = true;
  if (k > 0) {
    const int rowTop = part.FRowStarts[size_t(k)];
    const int room = y - rowTop - m.CellExtra;
    for (int c = 0; c < cols && mayBegin; ++c) {
      TRVTableCellData* cell = FTable->GetCell(r, c);
      if (!cell) continue;
      if (BestHeight(cell) + m.CellExtra > y - rowTop) {
        mayBegin = false;
        break;
      }
      TCellPtblRVData* doc = CellDoc(r, c);
      if (!doc || !cell->CanUseContentHeight()) continue;
      int reduced = room;
      bool hasNotes = footnotes && footnotes->Count() > 0;
      mayBegin = doc->CanPlaceFirstPageHere(reduced, false, sad, hasNotes, footnotesChangeHeight);
      if (mayBegin && reduced != room) {
        int plain = room;
        bool none = false;
        mayBegin = doc->CanPlaceFirstPageHere(plain, false, sad, none, false);
      }
    }
  }
  // The row the cut runs through: r itself, or the row above when r moves to the next page whole.
  const int cutRow = mayBegin ? r : r - 1;
  std::vector<int> bottomCut(size_t(cols), 0);
  bool unfinished = false;
  int rowEnd = part.FRowStarts.back();
  // Goes from right to left one merged cell at a time: next is the column left of the cell found,
  // so its other columns are not visited again.
  for (int c = cols - 1; c >= 0;) {
    int mr = 0, mc = 0;
    TRVTableCellData* cell = FTable->Rows().GetMainCell(cutRow, c, mr, mc);
    if (!cell) {
      --c;
      continue;
    }
    const int next = mc - 1;
    // Whether the cell is shown in this part: one starting below the first row is; on the first
    // row the top cut line decides; with no cut line, a cell begun above the part ended there and
    // counts as 0.
    const int topValue = mr > first ? 1 : top ? (*top)[size_t(mc)] : (mr < first ? 0 : 1);
    if (mr <= first && topValue == 0) {
      c = next;
      continue;
    }
    const int cellTop = part.FRowStarts[size_t(std::max(mr - first, 0))];
    TCellPtblRVData* doc = CellDoc(mr, mc);
    int value = 1, content = 0;
    bool finished = true;
    if (cell->CanUseContentHeight()) {
      if (doc) {
        if (!doc->HasPages()) {
          int room = y - cellTop - m.CellExtra;
          // The real layout behind the trial, in what the cell has down to y. Heights are not
          // charged, because the restarts have already taken the notes from y.
          doc->FormatNextPage(room, footnotes, false);
        }
        finished = doc->Finished();
        content = doc->EndAt;
      } else {
        content = FTable->DeviceHeightFromScreen(cell->DocumentHeight);
      }
    }
    if (finished) {
      rowEnd = std::max(rowEnd, cellTop + std::max(BestHeight(cell), content) + m.CellExtra);
      // A finished cell is complete; one ending at the cut above a moved row begins the next column cell.
      if (mayBegin || mr + cell->FRowSpan > r) value = 0;
    } else {
      // CurPageNo counts the pages laid out so far, so the next part goes on with the one after: a
      // cell with one page here gets 2.
      value = doc->CurPageNo + 1;
      unfinished = true;
    }
    // Each column the cell covers gets the value, since the next part looks it up by column.
    for (int cc = mc; cc < mc + cell->FColSpan && cc < cols; ++cc) bottomCut[size_t(cc)] = value;
    c = next;
  }
  // A cut row that runs on begins the next part again: its cells that ended here are complete there.
  if (unfinished) std::replace(bottomCut.begin(), bottomCut.end(), 1, 0);
  LayOutRemainingCells(part, cutRow, footnotes, false);
  if (mayBegin && !unfinished && (k > 0 || (!top && !firstOnPage)))
    rowEnd = std::max(rowEnd, part.FRowStarts.back() + LaidOutRowStep(r, m));
  if (mayBegin) {
    // A cut row reaches at least to the bottom of the page, even when its content stopped short of
    // it.
    part.FRowStarts.push_back(unfinished ? std::max(y, rowEnd) : rowEnd);
    part.FRowIndices.push_back(r + 1);
  }
  // A clean break between rows leaves no cut line, and the next part starts at the following row;
  // FRowFinished tells it which row that is.
  part.FRowFinished = !unfinished;
  if (unfinished) {
    part.FTableBottomCutLine = std::move(bottomCut);
  } else if (mayBegin && r == rows - 1) {
    finish();
    dropPlaceholder();
    return false;
  }
  finish();
  return true;
}

// An unsplit table gives back the notes of all its cells; a split one gives back what each cell
// has placed, counting heading cells as shown whole.
void TRVTablePrintInfo::ResetPages(TRVFootnoteRefList*& footnotes, int& releasedHeight, bool changeHeight) {
  if (PartsList.empty()) {
    RemoveAllFootnotes(footnotes, releasedHeight, changeHeight);
  } else {
    ForEachCellDoc([&](int row, int, TCellPtblRVData& doc) {
      doc.ResetPages(footnotes, releasedHeight, changeHeight, row < FHeadingRowCount);
    });
  }
  // Clears the pages themselves for an unsplit table, where the branch above dealt with notes
  // alone. The null list means no note is released a second time.
  ForEachCellDoc([&](int, int, TCellPtblRVData& doc) {
    TRVFootnoteRefList* none = nullptr;
    int released = 0;
    doc.ResetPages(none, released, false, false);
  });
  PartsList.clear();
}

void TRVTablePrintInfo::UnformatLastPage(TRVFootnoteRefList*& footnotes, int& releasedHeight, bool changeHeight) {
  if (PartsList.empty()) {
    RemoveAllFootnotes(footnotes, releasedHeight, changeHeight);
    return;
  }
  // Looks for the last real part, past a placeholder that may follow it.
  int index = int(PartsList.size()) - 1;
  while (index >= 0 && !PartsList[size_t(index)]) --index;
  if (index < 0) return;
  auto& part = static_cast<TRVTablePrintPart&>(*PartsList[size_t(index)]);
  const int first = part.FRowIndices.front();
  const int last = part.FRowIndices.back() - 1;
  for (int r = first; r <= last && r < FTable->RowCount(); ++r)
    for (int c = 0; c < FTable->ColCount(); ++c) {
      int mr = r, mc = c;
      // On the first row a cell merged from above may be showing, so its main cell is looked up;
      // in lower rows the cells that start there are enough.
      TRVTableCellData* cell = r == first ? FTable->Rows().GetMainCell(r, c, mr, mc) : FTable->GetCell(r, c);
      if (!cell || mc != c) continue;
      TCellPtblRVData* doc = CellDoc(mr, mc);
      if (!doc) continue;
      // Cells continued into the part give back its page, cells complete before it keep theirs; the others
      // start again.
      const int cut = r == first && part.FTableTopCutLine ? (*part.FTableTopCutLine)[size_t(c)] : -1;
      if (cut > 0)
        doc->UnformatLastPage(footnotes, releasedHeight, changeHeight);
      else if (cut < 0 && mr >= first)
        doc->ResetPages(footnotes, releasedHeight, changeHeight, false);
    }
  // The part being undone is still in the list, so its index is the count less one. This has to
  // run before the erase below.
  if (FHeadingRowCount > 0 && RealPartCount() - 1 == HeadingNotesPart()) {
    std::vector<TRVFootnotePtblRVData*> notes;
    if (TCustomPrintableRVData* data = CollectRowNotes(0, FHeadingRowCount, notes))
      RemoveNotesFromList(notes, footnotes, releasedHeight, changeHeight, *data);
  }
  // The cut line goes back to the part before, from where the next SplitAt picks it up again.
  if (index > 0)
    if (auto* prev = static_cast<TRVTablePrintPart*>(PartsList[size_t(index - 1)].get()))
      prev->FTableBottomCutLine = std::move(part.FTableTopCutLine);
  PartsList.erase(PartsList.begin() + index);
  // A placeholder is put back so the table still counts as split and SplitAt can build the part
  // anew, even when the one removed was the first.
  if (PartsList.empty() || PartsList.back()) PartsList.push_back(nullptr);
}

// Finds the zero-based index of the part that shows an item, or -1 when no cell has it or the
// table has no parts. The cell yields a page counted from 1, which is then set against the part
// where the cell's row is found.
int TRVTablePrintInfo::GetPartNo(TCustomRVData* rvData, int itemNo, int offsInItem) {
  const int rows = FTable->RowCount(), cols = FTable->ColCount();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      TCellPtblRVData* doc = CellDoc(r, c);
      if (!doc) continue;
      TCustomRVData* source = doc->GetSourceDataForPrinting();
      const bool own = rvData == source || (source && rvData == source->GetRVData());
      if (!own && !doc->HasPages()) continue;
      const int page = doc->GetPageNo(rvData, itemNo, offsInItem, source);
      if (page <= 0) continue;
      const int parts = RealPartCount();
      if (parts == 0) return -1;
      int index = parts - 1;
      for (int i = 0; i < parts; ++i) {
        // The first part that opens with row r is taken; if a part opens below r without such a
        // match, the row lies in the part before it. Otherwise the last part holds it.
        const int firstRow = RealPart(i)->FRowIndices.front();
        if (firstRow == r) {
          index = i;
          break;
        }
        if (firstRow > r) {
          index = std::max(i - 1, 0);
          break;
        }
      }
      const TRVTablePrintPart* part = RealPart(index);
      if (part->FRowIndices.front() == r && part->FTableTopCutLine) {
        const int cut = (*part->FTableTopCutLine)[size_t(c)];
        // A cell complete before the part ended on the part before it: its first page is as many parts back.
        if (cut == 0) return index - std::max(doc->CurPageNo, 1) + page - 1;
        // Part index shows page cut, and other pages lie as many parts away: with index 3 and cut
        // 2, page 1 is in part 2 and page 3 in part 4.
        return index + page - cut;
      }
      return index + page - 1;
    }
  return -1;
}

}  // namespace tavrino::rv
