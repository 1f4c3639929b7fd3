#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <memory>

#include "platform/base/componentstream.h"
#include "richtext/table/rvtable.h"

namespace tavrino::rv {

// What a save or load of a table covers, held by the table while it runs.
class TRVTableStreamSaveInfo {
 public:
  explicit TRVTableStreamSaveInfo(const TRVTableItemInfo& table)
      : RowCount(table.RowCount()), ColCount(table.ColCount()) {}
  const TRVMultiDrawItemPart* Part = nullptr;
  int CellPage = 0;
  TCustomRVData* CellPtblRVData = nullptr;
  int TopRow = 0, LeftCol = 0, RowCount, ColCount;
  bool SaveHeadingRows = false, SelectionOnly = false, SavePictures = false, LoadResult = true;
  // Saving from a printed page on: every printed cell from its piece on that page to its end.
  bool FromPage = false;
};

class TRVTableSW;

// The component a cell travels in; its count keeps it and its table component alive until every cell read
// has been told it is loaded.
class TD {
 public:
  explicit TD(TRVTableSW* sw) : FRVTableSW(sw) {}
  int FCellCount = 1;
  TRVTableSW* FRVTableSW;
  TRVTableCellData* FCell = nullptr;
  void DecRef() { --FCellCount; }
  void Loaded() { DecRef(); }
};

// The component a table travels in: its published properties under "T.", then the grid and row lists.
class TRVTableSW {
 public:
  explicit TRVTableSW(TRVTableItemInfo* table) : FTable(table), FTD(std::make_unique<TD>(this)) {}
  TRVTableItemInfo* FTable;
  std::unique_ptr<TD> FTD;

  // The whole component, signature included.
  QByteArray Write();
  // Raises EComponentStreamError, EReadError or EDaruZadeError on data that does not read; a cell that does not
  // read instead ends the read quietly with the save information's LoadResult false.
  void Read(QByteArrayView data);

  // The grid ("C"): the streamed rows' count, the column count, then each cell's spans and component.
  void WriteCells(TComponentWriter& w);
  void ReadCells(TComponentReader& r);
  // Heading rows when asked, then the rows of the save information.
  std::vector<int> StreamedRows() const;

 private:
  void WriteCell(TComponentWriter& w, TRVTableCellData* cell, int colSpan, int rowSpan, bool suppressContent);
  void ReadCell(TComponentReader& r, TRVTableCellData* cell);
};

// The table's and the cells' binary picture property: the class name, then the picture as a sized block.
QByteArray WriteBackgroundImage(const TGraphic& graphic);
// Null for an unknown class; raises EReadError when a length runs past the data.
std::unique_ptr<TGraphic> ReadBackgroundImage(QByteArrayView data);

}  // namespace tavrino::rv
