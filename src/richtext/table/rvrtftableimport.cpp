/*
 * Builds table items from the table events of an RTF reader. TableStart pushes a record and
 * redirects reading into a one-row scratch table; CellEnd moves on to the next scratch cell,
 * RowEnd stores the scratch row with a copy of its properties, and TableEnd pops the record and
 * returns to the outer document. BuildTable then lays the rows, each with boundaries of its own,
 * over one common set of vertical grid lines, and Finalize turns the sums gathered by rows and
 * cells into table-wide sizes. Nested tables are further records on the same list.
 */
#include "richtext/table/rvrtftableimport.h"

#include <algorithm>
#include <utility>

#include "richtext/base/rvunits.h"
#include "richtext/document/rvdata.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

constexpr TColor kWindowText = TColor(0xFF000008);
// Far enough inside the int range that sums and the tolerance never overflow.
constexpr int kMaxTwips = 1 << 28;

int ClampTw(int v) { return std::clamp(v, -kMaxTwips, kMaxTwips); }

// A count of 0 gives 0, so callers need not check whether anything was summed.
int Average(int sum, int count) { return count > 0 ? RV_Round(double(sum) / count) : 0; }

// The first grid line that x does not lie right of by more than the tolerance; the count when none. The
// lines rise from left to right (AddGridLine keeps them so), and a search by halves keeps a row thousands
// of cells wide from reading in the square of its width.
int FindGridColumn(const std::vector<int>& rules, int x) {
  return int(std::lower_bound(rules.begin(), rules.end(), x - RVRTFGridTolerance) - rules.begin());
}

void AddGridLine(std::vector<int>& rules, int x) {
  // Line c is the first that x does not pass by more than the tolerance. If it is also no further
  // than the tolerance to the right, x counts as that line and nothing is added, so the value
  // entered first stands. Neighbouring lines therefore stay more than the tolerance apart.
  const int c = FindGridColumn(rules, x);
  if (c == int(rules.size()))
    rules.push_back(x);
  else if (rules[size_t(c)] - x > RVRTFGridTolerance)
    rules.insert(rules.begin() + c, x);
}

bool HasBorder(const TRVRTFParaBorder& border, TRVRTFSide side) {
  // A side that was not given and a side given with no border type count alike.
  const TRVRTFBorderSide* s = border.FindSide(side);
  return s && s->BorderType != rtf_brdr_None;
}

// Dereferences the side without a check, so HasBorder must have returned true for it first, as
// both callers see to.
int BorderWidthTw(const TRVRTFParaBorder& border, TRVRTFSide side) { return ClampTw(border.FindSide(side)->WidthTw); }

// The colour of the first side that gives one.
TColor SideColor(const TRVRTFParaBorder& border, TRVRTFSide first, TRVRTFSide second) {
  for (TRVRTFSide side : {first, second})
    if (const TRVRTFBorderSide* s = border.FindSide(side); s && s->BorderType != rtf_brdr_None && s->Color != clNone)
      return s->Color;
  return clNone;
}

// A cell of the finished grid: a row's cell (with the scratch cells whose content it takes) or a filler.
struct TPlacedCell {
  // Row counts the rows read until BuildTable renumbers it to the rows kept. Props and RowProps
  // point into RowsRead, and Sources into its scratch rows without owning them, so the records
  // must stay unchanged until the content has been drained.
  int Row = 0, Col = 0, ColSpan = 1, RowSpan = 1;
  const TRVRTFCellProperties* Props = nullptr;  // null: a filler
  const TRVRTFRowProperties* RowProps = nullptr;
  std::vector<TRVTableCellData*> Sources;
};

void ResetFillerCell(TRVTableCellData& cell, int defStyleNo, int defParaNo) {
  cell.FVisibleBorders.SetAll(false);
  cell.Clear();
  // Comes after Clear so that the cell ends up with exactly one empty paragraph.
  cell.AddNL(QString(), defStyleNo, defParaNo);
}

}  // namespace

TTableSubDataInfo::~TTableSubDataInfo() = default;

void TTableSubDataInfo::Finalize(TRVStyle& rvStyle, int defStyleNo, int defParaNo, bool explicitTableWidth,
                                 bool autoHideGridLines, bool useSingleCellPadding) {
  // The table must already be set and its cells filled. The order below matters: cell widths need
  // the padding, and the spacings need the border widths.
  TRVTableItemInfo& t = *table;
  auto units = [&](int tw) { return rvStyle.TwipsToUnits(tw); };
  if (CellFlatBorder) t.FCellBorderStyle = rvtbColor;
  // With one colour on all sides there is nothing to shade, so the raised look gives way to a
  // plain border.
  if (t.FBorderColor == t.FBorderLightColor) t.FBorderStyle = rvtbColor;

  if (useSingleCellPadding) {
    t.FCellHPadding = t.FCellVPadding =
        units(Average(CellHPaddingTw + CellVPaddingTw, CellHPaddingCount + CellVPaddingCount));
  } else {
    t.FCellHPadding = units(Average(CellHPaddingTw, CellHPaddingCount));
    t.FCellVPadding = units(Average(CellVPaddingTw, CellVPaddingCount));
  }

  const int rows = t.RowCount();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < t.ColCount(); ++c) {
      TRVTableCellData* cell = t.Cells(r, c);
      if (!cell) continue;
      // Takes the padding off both sides: width 100 with padding 5 becomes 90. A width of 10 stays
      // as it is, since nothing would be left, and negative widths, which are percentages, fail
      // the test too.
      if (!DaruZadeSpecial && cell->FBestWidth > 2 * t.FCellHPadding) cell->FBestWidth -= 2 * t.FCellHPadding;
      if (cell->ItemCount() == 0) cell->AddNL(QString(), defStyleNo, defParaNo);
    }

  if (DaruZadeSpecial) {
    // Zero and negative widths are taken over as they are; only a positive one is a length to
    // convert.
    t.FBestWidth = BestWidth > 0 ? units(BestWidth) : BestWidth;
  } else if (BestWidth < 0) {
    // Percentages arrive as negative fiftieths of a percent: -2500 becomes -50.
    t.FBestWidth = BestWidth / 50;
  } else if (BestWidth == 0) {
    // No width was given, so the distance from the first to the last grid line serves, but only
    // when the caller asks for explicit widths.
    if (explicitTableWidth && HRules.size() > 1) t.FBestWidth = units(HRules.back() - HRules.front());
  } else {
    t.FBestWidth = units(BestWidth);
    if (BorderCount > 0) t.FBestWidth -= units(Average(BorderWidthTw, BorderCount));
  }

  auto width = [&](int sum, int count) {
    const int average = Average(sum, count);
    int w = units(average);
    // Keeps a thin border from vanishing in pixels: an average of 5 twips or more that converts to
    // 0 is drawn 1 pixel wide, while 4 or less stays 0.
    if (w == 0 && rvStyle.Units == rvstuPixels && average > 4) w = 1;
    return w;
  };
  if (CellBorderCount > 0) t.FCellBorderWidth = width(CellBorderWidthTw, CellBorderCount);
  if (BorderCount > 0) t.FBorderWidth = width(BorderWidthTw, BorderCount);
  const int widest = std::max(t.FBorderWidth, t.FCellBorderWidth);
  if (UseVSpacing) {
    // The sum covers the gaps between rows, of which there is one fewer than rows. A single row
    // has none, and the test also avoids dividing by 0.
    if (rows >= 2) t.FCellVSpacing = units(VSpacingTw / (rows - 1));
    t.FBorderVSpacing = units(VBorderSpacing1Tw + VBorderSpacing2Tw);
  } else {
    // Without spacing, the gap is the negative border width, so that neighbouring borders fall on
    // each other. With cell borders of 1 and a table border of 2, cells get -1 and the outer edge
    // -2.
    t.FCellVSpacing = -t.FCellBorderWidth;
    t.FBorderVSpacing = -widest;
  }
  if (UseHSpacing) {
    // Each row added its left and its right spacing, so dividing by the rows gives the sum of both
    // sides: 15 and 15 in four rows make 120 / 4 = 30 twips.
    t.FCellHSpacing = units(rows > 0 ? HSpacingTw / rows : 0);
    t.FBorderHSpacing = t.FCellHSpacing;
  } else {
    t.FCellHSpacing = -t.FCellBorderWidth;
    t.FBorderHSpacing = -widest;
  }
  // When nothing separates the cells and both borders are equally wide, the cells' own borders
  // already draw the outline, so the table's border and its spacing go to 0.
  if (!UseHSpacing && !UseVSpacing && t.FBorderWidth == t.FCellBorderWidth)
    t.FBorderWidth = t.FBorderHSpacing = t.FBorderVSpacing = 0;
  if (autoHideGridLines) t.FOptions |= rvtoHideGridLines;
}

// ---------------------------------------------------------------------------------------------------------
// Events

void TRVRTFTableImport::TableEvent(TRVRTFReaderProperties& props, TRVRTFTableEventKind kind, bool& processed) {
  // Events are ignored without a reader or once reading has been aborted. Only the two end events
  // write processed, which becomes false when TableEnd turns the end down.
  if (!props.FReader || props.FAborted) return;
  switch (kind) {
    case rvf_tbl_TableStart:
      TableStart(props);
      break;
    case rvf_tbl_CellEnd:
      CellEnd(props);
      break;
    case rvf_tbl_RowEnd:
      RowEnd(props);
      break;
    case rvf_tbl_TableEnd:
    case rvf_tbl_TableForcedEnd:
      processed = TableEnd(props, kind == rvf_tbl_TableForcedEnd);
      break;
  }
}

TTableSubDataInfo* TRVRTFTableImport::Top(TRVRTFReaderProperties& props) {
  // Gives null when nothing is open, or when the innermost open record is not a table.
  return props.FSubDataList.empty() ? nullptr : dynamic_cast<TTableSubDataInfo*>(props.FSubDataList.back().get());
}

void TRVRTFTableImport::TableStart(TRVRTFReaderProperties& props) {
  auto info = std::make_unique<TTableSubDataInfo>();
  // The paragraph a writer keeps between two tables, the second on a new page, is only that page break.
  if (props.DropTableSeparator()) info->PageBreak = true;
  // A page break waiting for this document moves to the table, provided the document supports
  // breaks. It is cleared here so that the first cell's text does not take it.
  if (props.FPageBreak && props.FPageBreakRVData == props.FCurrentRVData) {
    info->PageBreak = props.FCurrentRVData && props.FCurrentRVData->SupportsPageBreaks();
    props.FPageBreak = false;
    props.FPageBreakRVData = nullptr;
  }
  // Held back while the cells are read, or the first text in a cell would get the bookmark.
  // TableEnd hands it out again.
  info->BookmarkName = props.FPendingBookmark;
  props.FPendingBookmark.clear();
  info->lastrow = std::make_unique<TRVTableItemInfo>(1, 1, props.FCurrentRVData);
  info->lastrow->BeforeLoading(rvlfRTF);
  // The outer document and cell position must be saved before they are redirected below; TableEnd
  // restores them, which is what makes nested tables work.
  info->PrevRVData = props.FCurrentRVData;
  info->ParentRow = props.FCurrentRow;
  info->ParentCol = props.FCurrentCol;
  props.FCurrentRow = props.FCurrentCol = 0;
  TRVTableCellData* cell = info->lastrow->Cells(0, 0);
  cell->Clear();
  props.FCurrentRVData = cell;
  props.FSubDataList.push_back(std::move(info));
}

void TRVRTFTableImport::CellEnd(TRVRTFReaderProperties& props) {
  // Ending a cell means opening the next one, so the scratch row holds one cell more than have
  // been finished.
  TTableSubDataInfo* info = Top(props);
  if (!info) return;
  if (info->IsLastRow) {
    // The row marked as the table's last one ended it: this cell starts a table of its own. What has gone
    // into the cell since that row (at least the run that closes the cell) is the new table's, so it is kept
    // out of the table that ends and handed to the new one.
    std::unique_ptr<TRVTableItemInfo> started = std::move(info->lastrow);
    const bool rowFinished = info->RowFinished;
    // TableEnd refuses an unforced end while this is false. With it true, TableEnd also leaves the
    // scratch row alone, which has been moved out above.
    info->RowFinished = true;
    if (TableEnd(props, false)) {
      TableStart(props);
      // TableEnd destroyed the old record, so the pointer has to be fetched again before the kept
      // scratch row replaces the fresh one.
      info = Top(props);
      if (!info) return;
      info->lastrow = std::move(started);
      props.FCurrentRVData = info->lastrow->Cells(0, 0);
    } else {
      info->lastrow = std::move(started);
      info->RowFinished = rowFinished;
    }
  }
  // A single cell end or row end that is not hidden makes the whole table visible; nothing here
  // sets the flag back.
  if (!props.CharProps().Hidden) info->Hidden = false;
  TRVTableItemInfo& row = *info->lastrow;
  // An empty cell still gets a paragraph, opened by an empty run, so that the cell end leaves
  // something in it.
  if (props.FCurrentRVData->ItemCount() == 0) {
    props.AddTextRun(TRVRawByteString(), false, rtf_ts_NewPara);
    props.UpdateMarker();
  }
  // Counts the finished cells of the row; RowEnd stores it as CellCount and starts again from 0.
  ++props.FCurrentCol;
  TRVTableRow& cells = *row.Rows()[0];
  while (cells.Count() <= props.FCurrentCol) cells.Add();
  TRVTableCellData* cell = cells.GetItem(props.FCurrentCol);
  cell->Clear();
  props.FCurrentRVData = cell;
}

void TRVRTFTableImport::RowEnd(TRVRTFReaderProperties& props) {
  TTableSubDataInfo* info = Top(props);
  if (!info) return;
  TRVRTFRowProperties& rp = props.FReader->RTFState().RowProps();
  const bool first = info->RowsRead.empty();
  // Everything down to the last heading row counts as heading: if the rows with index 0 and 1 are
  // marked, the count is 2.
  if (rp.Heading) info->HeadingRowCount = int(info->RowsRead.size()) + 1;
  if (first) {
    info->Alignment = rp.Alignment;
    info->AlignmentDefined = rp.AlignmentDefined;
    info->AlignmentEqual = rp.AlignmentDefined;
  } else {
    info->AlignmentEqual = info->AlignmentEqual && rp.AlignmentDefined && rp.Alignment == info->Alignment;
  }

  auto spacing = [&](TRVRTFSide side, int& value) {
    // False when the side gives no spacing or a negative one; the value then must not be used.
    if (!rp.FUseSpacing[side]) return false;
    value = ClampTw(rp.FSpacingTw[side]);
    return value >= 0;
  };
  int top = 0, bottom = 0, left = 0, right = 0;
  const bool hasTop = spacing(rtf_side_Top, top), hasBottom = spacing(rtf_side_Bottom, bottom);
  const bool hasLeft = spacing(rtf_side_Left, left), hasRight = spacing(rtf_side_Right, right);
  if (hasTop) {
    if (first) {
      info->VBorderSpacing1Tw = top;
      info->VisibleBorders.Top = HasBorder(rp.Border, rtf_side_Top);
      info->VisibleBorders.Left = HasBorder(rp.Border, rtf_side_Left);
      info->VisibleBorders.Right = HasBorder(rp.Border, rtf_side_Right);
    } else {
      info->VSpacingTw += top;
    }
  }
  // Overwritten by every row, so the last row decides about the bottom border.
  info->VisibleBorders.Bottom = HasBorder(rp.Border, rtf_side_Bottom);
  // Adds the bottom spacing of the row before, ahead of this row's value replacing it. A gap is
  // thus the upper row's bottom plus the lower row's top, 15 and 15 making 30, and the last row's
  // bottom is left for the outer edge.
  info->VSpacingTw += info->VBorderSpacing2Tw;
  if (hasBottom) info->VBorderSpacing2Tw = bottom;
  // One row with spacing is enough to switch the whole table to spaced cells.
  if (hasLeft || hasRight) info->UseHSpacing = true;
  if (hasTop || hasBottom) info->UseVSpacing = true;
  auto padding = [&](TRVRTFSide side) { return rp.FUsePadding[side] ? ClampTw(rp.FPaddingTw[side]) : 0; };
  const int gap = ClampTw(rp.GapHTw);
  // A side without spacing counts with the row's gap less its padding: gap 108 and padding 100 add
  // 8.
  info->HSpacingTw += hasLeft ? left : gap - padding(rtf_side_Left);
  info->HSpacingTw += hasRight ? right : gap - padding(rtf_side_Right);

  for (TRVRTFSide side : {rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom})
    if (HasBorder(rp.Border, side)) {
      info->BorderWidthTw += BorderWidthTw(rp.Border, side);
      ++info->BorderCount;
    }
  info->CellHPaddingTw += padding(rtf_side_Left) + padding(rtf_side_Right);
  info->CellVPaddingTw += padding(rtf_side_Top) + padding(rtf_side_Bottom);
  // Two sides are counted even where a row gives no padding, which then enters as 0. One row with
  // 100 on the left and right and one with none average 200 / 4 = 50.
  info->CellHPaddingCount += 2;
  info->CellVPaddingCount += 2;

  // A row with its own keyword sets the width outright. Otherwise the first kind seen, percentage
  // (negative) or length (positive), holds for the table, and the largest of that kind wins: from
  // 0, the rows -2500, 6000 and -5000 end at -5000.
  if (rp.DaruZadeSpecial) {
    info->BestWidth = rp.BestWidth;
    info->DaruZadeSpecial = true;
  } else if (rp.BestWidth < 0 && info->BestWidth <= 0 && rp.BestWidth < info->BestWidth) {
    info->BestWidth = rp.BestWidth;
  } else if (rp.BestWidth > 0 && info->BestWidth >= 0 && rp.BestWidth > info->BestWidth) {
    info->BestWidth = rp.BestWidth;
  }
  if (TColor light = SideColor(rp.Border, rtf_side_Left, rtf_side_Top); light != clNone)
    info->BorderLightColor = light;
  if (TColor dark = SideColor(rp.Border, rtf_side_Right, rtf_side_Bottom); dark != clNone) info->BorderColor = dark;

  if (!props.CharProps().Hidden) info->Hidden = false;
  info->RowFinished = true;
  ++props.FCurrentRow;
  TTableSubDataInfo::TRowRecord record;
  // A copy, because the reader's row state lives on and changes with the rows that follow.
  record.Props = rp;
  record.CellCount = props.FCurrentCol;
  // Moved into the record before a new scratch row takes its place; the cells' content goes along
  // without being copied.
  record.Cells = std::move(info->lastrow);
  info->RowsRead.push_back(std::move(record));
  props.FCurrentCol = 0;
  info->lastrow = std::make_unique<TRVTableItemInfo>(1, 1, info->PrevRVData);
  info->lastrow->BeforeLoading(rvlfRTF);
  // Read by the next CellEnd, which then closes this table and starts another.
  info->IsLastRow = rp.LastRow;
  TRVTableCellData* cell = info->lastrow->Cells(0, 0);
  cell->Clear();
  props.FCurrentRVData = cell;
}

namespace {

// Puts the content of scratch cells back into the document being read, paragraph by paragraph.
void MoveItemsOut(TRVRTFReaderProperties& props, TRVTableItemInfo& scratch,
                  const std::function<void(TRVRawByteString&, std::unique_ptr<TCustomRVItemInfo>, TRVRTFPosition,
                                           const QString&)>& insert) {
  for (int c = 0; c < scratch.ColCount(); ++c) {
    TRVTableCellData* cell = scratch.Cells(0, c);
    if (!cell) continue;
    std::vector<std::pair<TRVRawByteString, TCustomRVItemInfo*>> items;
    std::vector<QString> bookmarks;
    for (int i = 0; i < cell->ItemCount(); ++i) {
      QString name;
      if (const TRVCPInfo* cp = cell->GetItemCheckpoint(i)) {
        TRVTag tag;
        bool raise = false;
        cell->GetCheckpointInfo(cp, tag, name, raise);
        // The bookmark name is kept apart and the checkpoint removed, since insert attaches the
        // name again in the new place.
        cell->RemoveCheckpoint(i);
      }
      bookmarks.push_back(name);
      items.emplace_back(cell->GetItemTextR(i), cell->GetItem(i));
    }
    // The cell lets go of its items without destroying them, so that the pointers gathered above
    // can pass to unique pointers one at a time. Skipping this would leave two owners.
    cell->ForgetItemsFrom(0);
    for (size_t i = 0; i < items.size(); ++i) {
      std::unique_ptr<TCustomRVItemInfo> item(items[i].second);
      // The flags each item carried in the cell are turned back into the position the reader's
      // InsertItem expects, so paragraphs and line breaks come out as they were.
      const TRVRTFPosition position = item->SameAsPrev() ? rtf_ts_ContinuePara
                                      : item->BR()       ? rtf_ts_NewLine
                                                         : rtf_ts_NewPara;
      insert(items[i].first, std::move(item), position, bookmarks[i]);
    }
  }
  (void)props;
}

}  // namespace

bool TRVRTFTableImport::TableEnd(TRVRTFReaderProperties& props, bool forced) {
  TTableSubDataInfo* top = Top(props);
  // With no table open there is nothing to do, which counts as handled. False is returned only for
  // an unforced end with an unfinished row.
  if (!top) return true;
  if (!forced && !top->RowFinished) return false;
  // Keeps the record alive until the function returns, since info goes on referring to it after
  // the pop.
  std::unique_ptr<TSubDataInfo> owned = std::move(props.FSubDataList.back());
  props.FSubDataList.pop_back();
  TTableSubDataInfo& info = *top;

  TCustomRVData* const cellData = props.FCurrentRVData;
  TCustomRVData* const outer = info.PrevRVData;
  // Has to be worked out before the current document is switched back. A break still waiting in
  // the last cell is passed on to the outer document after the table.
  const bool cellBreak = props.FPageBreak && props.FPageBreakRVData == cellData;
  props.FCurrentRVData = outer;
  props.FCurrentRow = info.ParentRow;
  props.FCurrentCol = info.ParentCol;
  if (TRVStyle* style = outer->GetRVStyle()) props.FRVStyle = style;

  BuildTable(props, info);
  if (info.table) {
    // The left edge of the grid serves as the paragraph's indent. HRules has a first line here, as
    // BuildTable makes a table only from at least two.
    info.table->ParaNo =
        props.GetSimpleParaNo(info.AlignmentDefined ? info.Alignment : rtf_al_Left, info.HRules.front());
    info.table->Hidden = info.Hidden;
    if (info.PageBreak) info.table->SetPageBreakBefore(true);
    props.FPendingBookmark = info.BookmarkName;
    const bool pageBreak = props.FPageBreak;
    TCustomRVData* const pageBreakData = props.FPageBreakRVData;
    // Cleared while the table goes in so that it does not take a break meant for what follows; the
    // break is put back afterwards.
    props.FPageBreak = false;
    TRVRawByteString empty;
    // Taken before ownership passes to InsertItem. It may be dereferenced only once GetItemNo has
    // found the table in the outer document.
    TRVTableItemInfo* const table = info.table.get();
    props.InsertItem(empty, std::move(info.table), rtf_ts_NewPara);
    // A table read into a cell joins the lists with the table that holds it, in document order.
    if (!dynamic_cast<TRVTableCellData*>(outer) && outer->GetItemNo(table) >= 0) table->AfterLoading(rvlfRTF);
    props.FPageBreak = cellBreak || pageBreak;
    props.FPageBreakRVData = cellBreak ? outer : pageBreakData;
  } else if (!info.BookmarkName.isEmpty()) {
    props.FPendingBookmark = info.BookmarkName;
  }

  // What no table holds goes on as ordinary paragraphs: the rows of a table that made no grid, and the
  // cells of a row that the end cut off.
  const bool oldIgnore = props.FIgnoreLists;
  // List handling is switched off while finished paragraphs are moved, and the old setting returns
  // afterwards.
  props.FIgnoreLists = true;
  auto insert = [&](TRVRawByteString& text, std::unique_ptr<TCustomRVItemInfo> item, TRVRTFPosition position,
                    const QString& bookmark) {
    // After an abort the remaining items are simply destroyed with their unique pointers.
    if (props.FAborted) return;
    if (!bookmark.isEmpty()) props.FPendingBookmark = bookmark;
    // Keeps the index within the style list: with 5 paragraph styles, 9 becomes 4. An empty list
    // gives 0.
    item->ParaNo = std::clamp(item->ParaNo, 0, std::max(0, props.FRVStyle->ParaStyles().Count() - 1));
    props.InsertItem(text, std::move(item), position);
  };
  for (TTableSubDataInfo::TRowRecord& row : info.RowsRead)
    if (row.Cells) MoveItemsOut(props, *row.Cells, insert);
  if (!info.RowFinished && info.lastrow) MoveItemsOut(props, *info.lastrow, insert);
  props.FIgnoreLists = oldIgnore;
  if (!info.RowFinished) {
    // The last marker is forgotten because it may lie in the scratch row, which is destroyed on
    // return.
    props.FLastMarkerRVData = nullptr;
    props.FLastMarkerIndex = -1;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------------------
// The grid

void TRVRTFTableImport::BuildTable(TRVRTFReaderProperties& props, TTableSubDataInfo& info) {
  std::vector<TTableSubDataInfo::TRowRecord>& rows = info.RowsRead;
  // Returning here, or below for want of a column, leaves info.table null, and TableEnd then puts
  // the text out as ordinary paragraphs.
  if (rows.empty()) return;
  TRVStyle& rvStyle = *props.FRVStyle;
  auto units = [&](int tw) { return rvStyle.TwipsToUnits(tw); };

  // Every row gets at least one cell and boundaries that grow from its left edge.
  std::vector<int> lefts;
  for (TTableSubDataInfo::TRowRecord& row : rows) {
    std::vector<TRVRTFCellProperties>& cells = row.Props.CellProps;
    int left = ClampTw(row.Props.LeftTw);
    if (cells.empty()) {
      // Cells without boundaries: an inch each, so that their text stays in the table.
      for (int k = 0; k < std::max(1, row.CellCount); ++k) cells.emplace_back().RightBoundaryTw = left + 1440 * (k + 1);
    }
    for (TRVRTFCellProperties& cell : cells) cell.RightBoundaryTw = ClampTw(cell.RightBoundaryTw);
    // A left edge beyond the first boundary would give that cell a negative width, so it is moved
    // to 10 twips before the boundary: boundary 200 gives 190.
    if (left > cells.front().RightBoundaryTw + RVRTFGridTolerance) left = cells.front().RightBoundaryTw - 10;
    int prev = left;
    for (TRVRTFCellProperties& cell : cells) {
      // Boundaries that repeat or run backwards are pushed right by just over the tolerance, so
      // that each of a row's cells reaches a grid line of its own.
      cell.RightBoundaryTw = std::max(cell.RightBoundaryTw, prev + RVRTFGridTolerance + 1);
      prev = cell.RightBoundaryTw;
    }
    lefts.push_back(left);
  }

  std::vector<int>& rules = info.HRules;
  rules.clear();
  for (size_t r = 0; r < rows.size(); ++r) {
    AddGridLine(rules, lefts[r]);
    const std::vector<TRVRTFCellProperties>& cells = rows[r].Props.CellProps;
    for (size_t k = 0; k < cells.size(); ++k) {
      // A later row's first cell of a horizontal merge ends where the grid or the merge says.
      if (r > 0 && cells[k].HMerge == rtf_cm_First && k + 1 < cells.size() && cells[k + 1].HMerge == rtf_cm_Merged)
        continue;
      AddGridLine(rules, cells[k].RightBoundaryTw);
    }
  }
  const int colCount = int(rules.size()) - 1;
  if (colCount < 1) return;
  const int rowCount = int(rows.size());

  std::vector<TPlacedCell> placed;
  // For every grid slot the index in placed of the cell that covers it, -1 while it is free.
  // Indexes are used because placed may reallocate as it grows.
  std::vector<std::vector<int>> owner(size_t(rowCount), std::vector<int>(size_t(colCount), -1));
  auto place = [&](int row, int col, int colSpan, int rowSpan, const TRVRTFCellProperties* cellProps,
                   const TRVRTFRowProperties* rowProps) {
    const int index = int(placed.size());
    placed.push_back({row, col, colSpan, rowSpan, cellProps, rowProps, {}});
    for (int r = row; r < row + rowSpan; ++r)
      for (int c = col; c < col + colSpan; ++c) owner[size_t(r)][size_t(c)] = index;
    return index;
  };
  // Column and row ranges here and in fill leave out their end, so an empty range is free and gets
  // no filler.
  auto isFree = [&](int row, int from, int to) {
    for (int c = from; c < to; ++c)
      if (owner[size_t(row)][size_t(c)] >= 0) return false;
    return true;
  };
  auto fill = [&](int rowFrom, int rowTo, int colFrom, int colTo) {
    if (rowTo > rowFrom && colTo > colFrom) place(rowFrom, colFrom, colTo - colFrom, rowTo - rowFrom, nullptr, nullptr);
  };

  int minStart = 0, maxEnd = 0;
  for (int r = 0; r < rowCount; ++r) {
    TTableSubDataInfo::TRowRecord& row = rows[size_t(r)];
    const std::vector<TRVRTFCellProperties>& cells = row.Props.CellProps;
    const int start = std::min(FindGridColumn(rules, lefts[size_t(r)]), colCount - 1);
    int b = start;     // where the cell starts: the end of the cell before it
    int reach = start; // the end of what the row's cells cover, merged cells from above included
    int target = -1;   // the cell that takes the content of cells that get no place
    // A row may define more cells than were read; those have no content, and null stands for it.
    auto source = [&](size_t k) -> TRVTableCellData* {
      return int(k) < row.Cells->ColCount() ? row.Cells->Cells(0, int(k)) : nullptr;
    };
    for (size_t k = 0; k < cells.size(); ++k) {
      const TRVRTFCellProperties& cp = cells[k];
      TRVTableCellData* src = source(k);
      int e = std::min(FindGridColumn(rules, cp.RightBoundaryTw), colCount);
      // In later rows the first cell of a horizontal merge takes just one column at first. The
      // merged cells after it widen it up to their own boundaries.
      if (r > 0 && cp.HMerge == rtf_cm_First && k + 1 < cells.size() && cells[k + 1].HMerge == rtf_cm_Merged)
        e = std::min(b + 1, e > b ? e : b + 1);
      // A cell inside the width a merged cell from above took in this row (its continuation was narrower, as
      // the continuation of a block merged both ways is cell by cell) is more of that merged cell.
      if (b < colCount && owner[size_t(r)][size_t(b)] >= 0) {
        // Say cell m from above covers columns 1 and 2, so claimed is 3. With b = 1, a cell ending
        // at 2 gives its content to m and moves b to 2; one ending at 4 starts at column 3
        // instead.
        const int m = owner[size_t(r)][size_t(b)];
        int claimed = b;
        while (claimed < colCount && owner[size_t(r)][size_t(claimed)] == m) ++claimed;
        if (e <= claimed) {
          if (src) placed[size_t(m)].Sources.push_back(src);
          target = m;
          b = std::max(b, e);
          continue;
        }
        b = claimed;
      }
      if (cp.HMerge == rtf_cm_Merged && target >= 0 && placed[size_t(target)].Row == r &&
          placed[size_t(target)].Col + placed[size_t(target)].ColSpan == b && e > b && isFree(r, b, e)) {
        // Widens the cell just before it in the same row: a main cell at column 1, with b = 2 and
        // e = 4, gets a span of 3. The reference is good only because nothing is placed while it
        // is held.
        TPlacedCell& main = placed[size_t(target)];
        for (int c = b; c < e; ++c) owner[size_t(r)][size_t(c)] = target;
        main.ColSpan = e - main.Col;
        if (src) main.Sources.push_back(src);
        b = e;
        continue;
      }
      if (cp.VMerge == rtf_cm_Merged && r > 0 && b < colCount) {
        const int m = owner[size_t(r - 1)][size_t(b)];
        // The cell above can go on downwards only if it is no filler, starts at this very column
        // and reaches down to this row. Anything else falls through and is placed as an ordinary
        // cell.
        if (m >= 0 && placed[size_t(m)].Props && placed[size_t(m)].Col == b &&
            placed[size_t(m)].Row + placed[size_t(m)].RowSpan == r) {
          TPlacedCell& main = placed[size_t(m)];
          const int mainEnd = main.Col + main.ColSpan;
          // The continuation may be narrower than the main cell but not wider, and the main cell's
          // full width must be free, so that the merged area stays a rectangle.
          if (mainEnd >= e && isFree(r, b, mainEnd)) {
            ++main.RowSpan;
            for (int c = b; c < mainEnd; ++c) owner[size_t(r)][size_t(c)] = m;
            if (src) main.Sources.push_back(src);
            target = m;
            reach = std::max(reach, mainEnd);
            // The next cell starts where this one ends, which may lie inside the merged cell.
            b = std::max(e, b + 1);
            continue;
          }
        }
      }
      // A cell whose boundary falls on its own start is widened to one column when no earlier cell
      // could take its text.
      if (e <= b && target < 0) e = b + 1;
      // A cell that gets no place loses only its box: its content goes to the last cell used, or
      // else to the one that covers the slot.
      if (e <= b || b >= colCount || !isFree(r, b, e)) {
        if (target < 0 && b < colCount) target = owner[size_t(r)][size_t(b)];
        if (target >= 0 && src) placed[size_t(target)].Sources.push_back(src);
        continue;
      }
      target = place(r, b, e - b, 1, &cp, &row.Props);
      if (src) placed[size_t(target)].Sources.push_back(src);
      b = e;
      reach = std::max(reach, b);
    }
    // Cells ended beyond the row's boundaries keep their text in its last cell.
    if (target >= 0)
      for (int k = int(cells.size()); k < row.Cells->ColCount(); ++k)
        placed[size_t(target)].Sources.push_back(row.Cells->Cells(0, k));
    const int end = std::max(reach, b);

    if (r == 0) {
      minStart = start;
      maxEnd = end;
    } else {
      // Rows above get one filler over the columns this row adds at either side.
      if (start < minStart) {
        // One filler spans all the rows above: when row 2 starts at column 0 and the earlier ones
        // at column 1, it stands at row 0 with a row span of 2 and a column span of 1.
        fill(0, r, start, minStart);
        minStart = start;
      }
      if (end > maxEnd) {
        fill(0, r, maxEnd, end);
        maxEnd = end;
      }
    }
    // A row that starts or ends inside the width reached so far gets a filler of its own height,
    // unless a cell from above already covers the gap.
    if (start > minStart && isFree(r, minStart, start)) fill(r, r + 1, minStart, start);
    if (end < maxEnd && isFree(r, end, maxEnd)) fill(r, r + 1, end, maxEnd);
  }
  // Whatever a malformed row left open becomes a filler, so the grid stays whole.
  for (int r = 0; r < rowCount; ++r)
    for (int c = 0; c < colCount; ++c)
      if (owner[size_t(r)][size_t(c)] < 0) {
        int to = c + 1;
        while (to < colCount && owner[size_t(r)][size_t(to)] < 0) ++to;
        fill(r, r + 1, c, to);
      }

  // A row where no cell starts (every slot spanned from above) is dropped; the spans over it shrink.
  std::vector<int> rowOf;  // grid row of each row read, -1 when dropped
  int keptRows = 0;
  for (int r = 0; r < rowCount; ++r) {
    const bool starts = std::any_of(placed.begin(), placed.end(), [r](const TPlacedCell& p) { return p.Row == r; });
    // With three rows read and the middle one dropped, this gives 0, -1 and 1.
    rowOf.push_back(starts ? keptRows++ : -1);
    if (!starts)
      for (TPlacedCell& p : placed)
        if (p.Row < r && p.Row + p.RowSpan > r) --p.RowSpan;
  }
  // No cell is given -1, because a row in which a cell starts is kept.
  for (TPlacedCell& p : placed) p.Row = rowOf[size_t(p.Row)];

  auto table = std::make_unique<TRVTableItemInfo>(keptRows, colCount, props.FCurrentRVData);
  TRVTableItemInfo& t = *table;
  t.BeforeLoading(rvlfRTF);
  t.FColor = clNone;
  t.FBorderStyle = rvtbRaisedColor;
  t.FCellBorderStyle = rvtbLoweredColor;
  t.FBorderColor = t.FBorderLightColor = t.FCellBorderColor = t.FCellBorderLightColor = kWindowText;
  if (info.BorderColor != clNone) t.FBorderColor = info.BorderColor;
  if (info.BorderLightColor != clNone) t.FBorderLightColor = info.BorderLightColor;
  t.FVisibleBorders = info.VisibleBorders;
  // Heading rows were counted among the rows read, and some of those may have been dropped.
  t.FHeadingRowCount = std::min(info.HeadingRowCount, keptRows);
  for (int r = 0; r < rowCount; ++r)
    if (rowOf[size_t(r)] >= 0) t.Rows()[rowOf[size_t(r)]]->FKeepTogether = rows[size_t(r)].Props.KeepTogether;
  // Merging comes before any content is moved in, so only empty cells are merged.
  for (const TPlacedCell& p : placed)
    if (p.ColSpan > 1 || p.RowSpan > 1) t.Rows().MergeCells(p.Row, p.Col, p.ColSpan, p.RowSpan, false);

  const int defStyleNo = props.GetDefaultTextStyleNo();
  const int defParaNo = props.GetSimpleParaNo(rtf_al_Left, 0);
  for (const TPlacedCell& p : placed) {
    TRVTableCellData* cell = t.Cells(p.Row, p.Col);
    if (!cell) continue;
    if (!p.Props) {
      ResetFillerCell(*cell, defStyleNo, defParaNo);
      // The grid has one line more than it has columns, so the index for the right edge is valid
      // even for the last column.
      if (!info.DaruZadeSpecial) cell->FBestWidth = units(rules[size_t(p.Col + p.ColSpan)] - rules[size_t(p.Col)]);
      continue;
    }
    const TRVRTFCellProperties& cp = *p.Props;
    ++info.CellCount;
    cell->FColor = cp.Color;
    // A row with its own keyword carries heights cell by cell; otherwise each cell takes its row's
    // height. A height of 0 or less is not passed on.
    if (info.DaruZadeSpecial) {
      if (cp.BestHeightTw > 0) cell->FBestHeight = units(ClampTw(cp.BestHeightTw));
    } else if (p.RowProps->HeightTw > 0) {
      cell->FBestHeight = units(ClampTw(p.RowProps->HeightTw));
    }
    TRVBooleanRect visible(false);
    // Indexed by side below, so the order must match the values of TRVRTFSide.
    bool* sides[] = {&visible.Left, &visible.Top, &visible.Right, &visible.Bottom};
    for (TRVRTFSide side : {rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom})
      if (HasBorder(cp.Border, side)) {
        info.CellBorderWidthTw += BorderWidthTw(cp.Border, side);
        ++info.CellBorderCount;
        *sides[side] = true;
      }
    cell->FVisibleBorders = visible;
    const TColor light = SideColor(cp.Border, rtf_side_Left, rtf_side_Top);
    const TColor dark = SideColor(cp.Border, rtf_side_Right, rtf_side_Bottom);
    // Crosswise to the table, where the left and top colour goes to FBorderLightColor: the table
    // starts out raised and its cells lowered.
    cell->FBorderColor = light;
    cell->FBorderLightColor = dark;
    // One cell with two different colours is enough to keep Finalize from making the cell borders
    // plain.
    if (light != dark && light != clNone && dark != clNone) info.CellFlatBorder = false;
    if (info.DaruZadeSpecial) {
      // The writer's own keyword holds the raw width: a percentage comes back as it was.
      cell->FBestWidth = cp.BestWidth > 0 ? units(ClampTw(cp.BestWidth)) : cp.BestWidth;
    } else {
      // From the first cell that gives a width on, cells use their own widths, with percentages
      // divided by 50 as in Finalize. Until then the width comes from the grid lines.
      if (cp.BestWidth != 0) info.Word2000 = true;
      if (info.Word2000)
        cell->FBestWidth = cp.BestWidth > 0 ? units(ClampTw(cp.BestWidth)) : cp.BestWidth / 50;
      else
        cell->FBestWidth = units(rules[size_t(p.Col + p.ColSpan)] - rules[size_t(p.Col)]);
    }
    if (cp.TextFlow == rtf_ctf_TopDown) cell->FRotation = rvrot90;
    if (cp.TextFlow == rtf_ctf_BottomUp) cell->FRotation = rvrot270;
    cell->FVAlign = cp.VAlign == rtf_val_Bottom ? rvcBottom : cp.VAlign == rtf_val_Center ? rvcMiddle : rvcTop;
    // Empties the new cell before the content arrives. The first source is drained even when it
    // holds no data, so its paragraph comes over with it.
    cell->Clear();
    // Merged-away cells are empty as a rule; their text, where they have any, follows the main cell's.
    for (size_t i = 0; i < p.Sources.size(); ++i)
      if (i == 0 || p.Sources[i]->HasData(false)) cell->DrainFrom(p.Sources[i]);
  }
  // Finalize works on info.table, so the table has to be handed over first.
  info.table = std::move(table);
  info.Finalize(rvStyle, defStyleNo, defParaNo, props.ExplicitTableWidth, props.FAutoHideTableGridLines,
                props.FUseSingleCellPadding);
  // Every row's content now lives in the table.
  for (TTableSubDataInfo::TRowRecord& row : rows) row.Cells.reset();
}

// Makes TableEvent the handler for the reader's table events; the other methods are reached
// through it.
void RegisterRTFTableImport() { SetRVRTFTableEventHandler(&TRVRTFTableImport::TableEvent); }

}  // namespace tavrino::rv
