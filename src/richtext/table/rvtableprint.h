#pragma once
#include <memory>
#include <functional>
#include <optional>
#include <vector>

#include "richtext/document/rvmultidraw.h"
#include "richtext/table/rvtable.h"
#include "richtext/viewer/rvnotepages.h"

namespace tavrino::rv {

// Where a cell's own pagination stood before its last page, to take that page back.
struct TRVPageFormatSaveRec {
  int DrawItemNo = 0, StartAt = 0, StartY = 0, Y = 0, CurPageNo = 0, EndAt = 0;
  bool Splitting = false;
  int PageCount = 0;
};

// The printed copy of one cell: it shares the cell's items and is paginated on its own, one page for every
// table part it shows.
class TCellPtblRVData : public TRectPtblRVData {
 public:
  TCellPtblRVData(TCustomDaruZade* daruZade, TCustomRVData* sourceDataForPrinting,
                  TCustomPrintableRVData* parentPrintData);

  int DrawItemNo = 0;  // the next draw item to place
  int StartAt = 0, StartY = 0, Y = 0;
  int CurPageNo = 0;  // pages formatted so far
  int EndAt = 0;      // bottom of the content on its last page, device pixels
  bool Splitting = false;
  TRVPageFormatSaveRec PrevPageInfo;

  // Lays out one more page into maxHeight (footnotes met come off it with changeHeight); False when the
  // content was already all placed.
  bool FormatNextPage(int& maxHeight, TRVFootnoteRefList*& footnotes, bool changeHeight);
  void UnformatLastPage(TRVFootnoteRefList*& footnotes, int& releasedHeight, bool changeHeight);
  // Forgets every page; the notes of what was placed (of everything, inHeader) leave the list.
  void ResetPages(TRVFootnoteRefList*& footnotes, int& releasedHeight, bool changeHeight, bool inHeader);
  bool Finished() const;
  bool HasPages() const { return Pages != nullptr && CurPageNo > 0; }
  void SetEndAt(int value) override { EndAt = value; }
  TRVStyle* GetRVStyle() override;

  // The notes referenced by draw items [0, upTo) (nested split items included).
  void CollectFootnotes(int upTo, std::vector<TRVFootnotePtblRVData*>& notes);
};

// The piece of a table printed on one page: the rows it shows, where they start, and how the cells cut at
// its top and bottom continue.
class TRVTablePrintInfo;

class TRVTablePrintPart : public TRVMultiDrawItemPart {
 public:
  TRVTablePrintPart(TRVTableItemFormattingInfo* fmt, TRVTablePrintInfo* info) : FFmtRef(fmt), FInfo(info) {}

  // Per column, for the first (last) row of the part: 0 the column's cell is complete, 1 it begins here,
  // k >= 2 it continues and shows its own page k here. None on the first part (when the last row ended).
  std::optional<std::vector<int>> FTableTopCutLine, FTableBottomCutLine;
  std::vector<int> FRowStarts;   // top of every row shown, relative to the part; one more than the rows
  std::vector<int> FRowIndices;  // the table row of every entry of FRowStarts
  bool FRowFinished = true;      // the part's last row ends on this page
  int FHeadingHeight = 0;        // of the heading rows repeated at the top
  TRVTableItemFormattingInfo* FFmtRef;
  TRVTablePrintInfo* FInfo;  // the printed table the part belongs to

  int RowCount() const { return int(FRowIndices.size()) - 1; }
  // Raises the start of the row after a cell spanning rowSpan rows from the part's row index.
  void UpdateRowStarts(int index, int rowSpan, int height, int& maxRowStart);
  int GetSoftPageBreakInfo() const override { return FRowIndices.empty() ? -1 : FRowIndices.front(); }
  bool IsComplexSoftPageBreak(TRVDrawLineInfo* drawItem) const override;
  void AssignSoftPageBreaksToItem(TRVDrawLineInfo* drawItem, TCustomRVItemInfo* item) override;
};

// The printed draw item of a table: a printed copy of every cell, and the table cut into one part a page.
class TRVTablePrintInfo : public TRVMultiDrawItemInfo {
 public:
  explicit TRVTablePrintInfo(TRVTableItemInfo* table);
  ~TRVTablePrintInfo() override;

  TRVScreenAndDevice sad;
  TRVTableItemInfo* FTable;
  // The heading rows repeated on the parts of this pagination: none when they leave a page no room for a line
  // of the rows under them (FHeadingRowsAsked is what the table asks for).
  int FHeadingRowCount = 0;
  int FHeadingRowsAsked = 0;
  TRVTableItemFormattingInfo Fmt{true};

  // The printed copy of the cell stored in a slot; none for a covered slot or a cell without content.
  TCellPtblRVData* CellDoc(int row, int col) const;
  void SetSize(int, int) override {}

  bool InitSplit(const TRVScreenAndDevice& sad, bool ignorePageBreaks) override;
  bool CanSplitFirst(int y, const TRVScreenAndDevice& sad, bool firstOnPage, bool pageHasFootnotes,
                     bool footnotesChangeHeight, bool ignorePageBreaks) override;
  bool SplitAt(int y, const TRVScreenAndDevice& sad, bool firstOnPage, TRVFootnoteRefList*& footnotes,
               int& maxHeight, bool footnotesChangeHeight, bool ignorePageBreaks) override;
  using TRVMultiDrawItemInfo::ResetPages;
  void ResetPages(TRVFootnoteRefList*& footnotes, int& releasedHeight, bool changeHeight) override;
  void UnformatLastPage(TRVFootnoteRefList*& footnotes, int& releasedHeight, bool changeHeight) override;
  void AddAllFootnotes(TRVFootnoteRefList*& footnotes, int& height, bool changeHeight) override;
  void RemoveAllFootnotes(TRVFootnoteRefList*& footnotes, int& height, bool changeHeight) override;
  void DecHeightByFootnotes(int& height, bool& thisPageHasFootnotes) override;
  int GetPartNo(TCustomRVData* rvData, int itemNo, int offsInItem) override;

  void ForEachCellDoc(const std::function<void(int row, int col, TCellPtblRVData& doc)>& action) const;
  // The real parts made so far (the placeholder left out).
  TRVTablePrintPart* RealPart(int index) const;
  int RealPartCount() const;

 private:
  struct TMetrics {
    int BW = 0, BVS = 0, CBW = 0, CVP = 0, CVS = 0, CellExtra = 0;
  };
  TMetrics Metrics() const;
  int BestHeight(const TRVTableCellData* cell) const;
  // From the top of a row to the top of the next as the printed copy lays the table out.
  int LaidOutRowStep(int row, const TMetrics& m) const;
  // Heading rows shown on a part.
  int HeadingRowsShown(bool firstPart) const;
  // Whether the heading rows, repeated at the top of an empty page of the given height, leave room for the first
  // line of every cell of the first row under them.
  bool HeadingRowsLeaveRoom(int pageHeight, const TMetrics& m) const;
  // The real part whose page takes the notes of the heading rows: the first that shows them.
  int HeadingNotesPart() const;
  // Notes of the cells of rows [row0, row1) join the list.
  void AddFootnotesOfRows(int row0, int row1, TRVFootnoteRefList*& footnotes, int& height, bool changeHeight);
  int FootnoteHeightOfRows(int row0, int row1, bool& pageHasFootnotes) const;
  // The notes referenced in the cells of rows [row0, row1); a printed copy to ask for the separator, if any.
  TCustomPrintableRVData* CollectRowNotes(int row0, int row1, std::vector<TRVFootnotePtblRVData*>& notes) const;
  // Every cell of the part's rows still without a page gets one, without a height limit.
  void LayOutRemainingCells(const TRVTablePrintPart& part, int lastRow, TRVFootnoteRefList*& footnotes,
                            bool changeHeight);

  friend class TRVTableItemInfo;
  std::vector<std::unique_ptr<TCellPtblRVData>> FCells;  // the printed copies Fmt.Rows points at
};

}  // namespace tavrino::rv
