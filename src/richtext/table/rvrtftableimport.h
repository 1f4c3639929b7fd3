#pragma once
// RTF tables: the reader reports cell, row and table ends; every row names its own left edge and cell
// boundaries in twips. The rows are kept until the table ends and then laid on one grid of all boundaries.
#include <QString>
#include <memory>
#include <vector>

#include "richtext/format/rvrtfimport.h"
#include "richtext/format/rvrtfsubdata.h"
#include "richtext/table/rvtable.h"

namespace tavrino::rv {

// Boundaries closer than this many twips are one grid line.
inline constexpr int RVRTFGridTolerance = 1;

// One table under construction.
class TTableSubDataInfo : public TSubDataInfo {
 public:
  TTableSubDataInfo() = default;
  ~TTableSubDataInfo() override;
  void ItemAdded() override { RowFinished = false; }

  // A finished row: its properties and a one-row table holding its cells' content, one column per cell.
  struct TRowRecord {
    TRVRTFRowProperties Props;
    std::unique_ptr<TRVTableItemInfo> Cells;
    int CellCount = 0;  // cells the row ended
  };

  // Converts the values collected from every row into table properties.
  void Finalize(TRVStyle& rvStyle, int defStyleNo, int defParaNo, bool explicitTableWidth, bool autoHideGridLines,
                bool useSingleCellPadding);

  QString BookmarkName;
  bool PageBreak = false;
  std::vector<int> HRules;
  std::unique_ptr<TRVTableItemInfo> table;
  std::unique_ptr<TRVTableItemInfo> lastrow;
  std::vector<TRowRecord> RowsRead;
  TRVRTFAlignment Alignment = rtf_al_Left;
  bool AlignmentDefined = false, AlignmentEqual = true;
  int VSpacingTw = 0, VBorderSpacing1Tw = 0, VBorderSpacing2Tw = 0, HSpacingTw = 0;
  int CellHPaddingTw = 0, CellVPaddingTw = 0, CellHPaddingCount = 0, CellVPaddingCount = 0;
  int BestWidth = 0;
  int BorderWidthTw = 0, BorderCount = 0;
  int CellBorderWidthTw = 0, CellCount = 0, CellBorderCount = 0;
  bool UseHSpacing = false, UseVSpacing = false, Word2000 = false, CellFlatBorder = true, DaruZadeSpecial = false;
  bool RowFinished = false, IsLastRow = false, Hidden = true;
  int HeadingRowCount = 0;
  TColor BorderColor = clNone, BorderLightColor = clNone;
  TRVBooleanRect VisibleBorders{true};
};

// The table layer's handler of the RTF reader's table events; RVTableInitialize registers it.
class TRVRTFTableImport {
 public:
  static void TableEvent(TRVRTFReaderProperties& props, TRVRTFTableEventKind kind, bool& processed);

 private:
  static TTableSubDataInfo* Top(TRVRTFReaderProperties& props);
  static void TableStart(TRVRTFReaderProperties& props);
  static void CellEnd(TRVRTFReaderProperties& props);
  static void RowEnd(TRVRTFReaderProperties& props);
  static bool TableEnd(TRVRTFReaderProperties& props, bool forced);
  static void BuildTable(TRVRTFReaderProperties& props, TTableSubDataInfo& info);
};

void RegisterRTFTableImport();

}  // namespace tavrino::rv
