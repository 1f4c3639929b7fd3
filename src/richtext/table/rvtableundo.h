#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "richtext/base/rvgraphic.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/table/rvtablegrid.h"

namespace tavrino::rv {

class TRVTableItemInfo;

// Trusts the measured minimal widths of the cells of the table a record names for the scope: the records
// that move cell content mark the cells they change, so the width checks around each record of a group do
// not measure every cell again.
class TRVUndoWidthTrust {
 public:
  TRVUndoWidthTrust(TCustomRVData* rvData, int itemNo);
  ~TRVUndoWidthTrust();
  TRVUndoWidthTrust(const TRVUndoWidthTrust&) = delete;
  TRVUndoWidthTrust& operator=(const TRVUndoWidthTrust&) = delete;

 private:
  TRVTableItemInfo* FTable = nullptr;
};

// Table records find their table by item number and address rows and cells by index. A record with Flag False
// reverses the change that wrote it; performing any record first writes its opposite (Flag inverted), so undo
// and redo alternate.
template <class TSelf, class TBase = TRVUndoModifyItemProps>
class TRVTableUndoRecord : public TBase {
 public:
  TRVUndoInfoClass GetOppositeClass() const override {
    return []() -> std::unique_ptr<TRVUndoModifyItemProps> { return std::make_unique<TSelf>(); };
  }
  bool RequiresFullReformat1(TCustomRVFormattedData* rvData) override {
    TRVUndoWidthTrust trust(rvData, this->ItemNo);
    return TBase::RequiresFullReformat1(rvData);
  }
  bool RequiresFullReformat2(TCustomRVFormattedData* rvData) override {
    TRVUndoWidthTrust trust(rvData, this->ItemNo);
    return TBase::RequiresFullReformat2(rvData);
  }
};

// A new record of class T in the document's current undo list; null when nothing is being recorded.
template <class T>
T* AddTableUndoInfo(TCustomRVData* rvData, int itemNo, bool affectSize, bool affectWidth) {
  auto* data = dynamic_cast<TRVEditRVData*>(rvData);
  TRVUndoList* list = data ? data->GetUndoList() : nullptr;
  if (!list) return nullptr;
  auto ui = std::make_unique<T>();
  ui->Action = rvuModifyItem;
  ui->ItemNo = itemNo;
  ui->AffectSize = affectSize;
  ui->AffectWidth = affectWidth;
  return list->Add(std::move(ui));
}

// A table command recording into its editor's undo list is taken back whole when a handler raises while it runs
// (TRVEditRollback). The grid changes and records in steps the item handler hears of between them: its error
// waits until the command is through (Done), so that what is taken back is whole. A table in no editor has
// nothing to take back.
class TRVTableCommandGuard {
 public:
  explicit TRVTableCommandGuard(TRVTableItemInfo& table);
  // The command is whole: an error a handler raised meanwhile is raised now, and the command taken back.
  void Done() {
    if (FHeld) FHeld->Rethrow();
    if (FRollback) FRollback->Dismiss();
  }

 private:
  std::optional<TRVEditRollback> FRollback;
  std::optional<TRVUndoFreeErrors> FHeld;
};

// The table a record names; "Undo error" before anything changes when the item is missing or no table.
TRVTableItemInfo& UndoTable(TDaruZadeRVData* rvData, int itemNo);

class TRVUndoModifyCellIntProperty : public TRVTableUndoRecord<TRVUndoModifyCellIntProperty, TRVUndoModifyItemIntProperty> {
 public:
  int Row = 0, Col = 0;
  void SetOppositeUndoInfoProps(TRVUndoModifyItemProps* undoInfo) override;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoModifyCellStrProperty : public TRVTableUndoRecord<TRVUndoModifyCellStrProperty, TRVUndoModifyItemStrProperty> {
 public:
  int Row = 0, Col = 0;
  void SetOppositeUndoInfoProps(TRVUndoModifyItemProps* undoInfo) override;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoModifyCellIntProperties
    : public TRVTableUndoRecord<TRVUndoModifyCellIntProperties, TRVUndoModifyItemIntProperties> {
 public:
  int Row = 0, Col = 0;
  void SetOppositeUndoInfoProps(TRVUndoModifyItemProps* undoInfo) override;
  void Undo(TDaruZadeRVData* rvData) override;
};

// Row or Col negative: the table's own outer borders.
class TRVUndoModifyVisibleBorders : public TRVTableUndoRecord<TRVUndoModifyVisibleBorders> {
 public:
  int Row = -1, Col = -1;
  bool Left = true, Right = true, Top = true, Bottom = true;
  void Undo(TDaruZadeRVData* rvData) override;
};

// Row or Col negative: the table's background. Image may be null (no picture).
class TRVUndoModifyBackgroundImage : public TRVTableUndoRecord<TRVUndoModifyBackgroundImage> {
 public:
  int Row = -1, Col = -1;
  std::unique_ptr<TGraphic> Image;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoRowVAlign : public TRVTableUndoRecord<TRVUndoRowVAlign> {
 public:
  int Row = 0;
  TRVCellVAlign OldVAlign = rvcTop;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoRowPageBreakBefore : public TRVTableUndoRecord<TRVUndoRowPageBreakBefore> {
 public:
  int Row = 0;
  bool OldValue = false;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoRowKeepTogether : public TRVTableUndoRecord<TRVUndoRowKeepTogether> {
 public:
  int Row = 0;
  bool OldValue = false;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoInsertTableRows : public TRVTableUndoRecord<TRVUndoInsertTableRows> {
 public:
  int Row = 0, Count = 0;
  bool Flag = false;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoInsertTableCell : public TRVTableUndoRecord<TRVUndoInsertTableCell> {
 public:
  int Row = 0, Col = 0;
  bool Flag = false;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoSpreadOverEmptyCells : public TRVTableUndoRecord<TRVUndoSpreadOverEmptyCells> {
 public:
  int Row = 0, Col = 0, ColSpan = 1;
  bool Flag = false;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoSpan : public TRVTableUndoRecord<TRVUndoSpan> {
 public:
  bool IsColSpan = false;
  int Row = 0, Col = 0, OldSpan = 1;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoFreeEmptyCell : public TRVTableUndoRecord<TRVUndoFreeEmptyCell> {
 public:
  bool Flag = false;
  int Row = 0, Col = 0, ColSpan = 1, RowSpan = 1;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoChangeEmptyCellStyles : public TRVTableUndoRecord<TRVUndoChangeEmptyCellStyles> {
 public:
  int Row = 0, Col = 0, StyleNo = 0, ParaNo = 0;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoInsertEmptyCell : public TRVTableUndoRecord<TRVUndoInsertEmptyCell> {
 public:
  bool Flag = false;
  int Row = 0, Col = 0, ColCount = 0, RowCount = 0;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoCellSpitHorz : public TRVTableUndoRecord<TRVUndoCellSpitHorz> {
 public:
  bool Flag = false, DecreaseHeight = false;
  int Row = 0, Col = 0, Row2 = 0;
  TRVStyleLength OldBestHeight = 0;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoCellSpitVert : public TRVTableUndoRecord<TRVUndoCellSpitVert> {
 public:
  bool Flag = false, DecreaseWidth = false;
  int Row = 0, Col = 0, Col2 = 0;
  TRVHTMLLength OldBestWidth = 0;
  void Undo(TDaruZadeRVData* rvData) override;
};

// Removed rows, owned with their cells.
class TRVUndoDeleteRows : public TRVTableUndoRecord<TRVUndoDeleteRows> {
 public:
  bool Flag = false;
  int Row = 0, Count = 0;
  std::vector<std::unique_ptr<TRVTableRow>> Rows;
  void Undo(TDaruZadeRVData* rvData) override;
};

// Removed cells, owned; entries may be null (covered slots).
class TCustomRVUndoWithCells : public TRVUndoModifyItemProps {
 public:
  bool Flag = false;
  std::vector<std::unique_ptr<TRVTableCellData>> CellsList;
};

class TRVUndoDeleteCols : public TRVTableUndoRecord<TRVUndoDeleteCols, TCustomRVUndoWithCells> {
 public:
  int Col = 0, Count = 0;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoCellsClear : public TRVTableUndoRecord<TRVUndoCellsClear, TCustomRVUndoWithCells> {
 public:
  std::vector<int> RowList, ColList;
  void Undo(TDaruZadeRVData* rvData) override;
};

// One cell absorbed by a merge and the number of trailing items of the merged cell that were its own.
class TRVUndoMergeItem {
 public:
  TRVUndoMergeItem(const TRVTableRows& rows, int aRow, int aCol);
  int Row = 0, Col = 0, ItemCount = 0;
  std::unique_ptr<TRVTableCellData> Cell;
};

class TRVUndoMerge : public TRVTableUndoRecord<TRVUndoMerge> {
 public:
  bool Flag = false;
  int Row = 0, Col = 0, OldColSpan = 1, OldRowSpan = 1, NewColSpan = 1, NewRowSpan = 1;
  TRVHTMLLength OldBestWidth = 0;
  std::vector<std::unique_ptr<TRVUndoMergeItem>> MergedItemsList;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoUnmerge : public TRVTableUndoRecord<TRVUndoUnmerge> {
 public:
  bool Flag = false, UnmergeCols = false, UnmergeRows = false;
  int Row = 0, Col = 0, OldColSpan = 1, OldRowSpan = 1;
  TRVStyleLength OldBestHeight = 0;
  TRVHTMLLength OldBestWidth = 0;
  void Undo(TDaruZadeRVData* rvData) override;
};

// What a cell editor recorded, carried into the document's history when the editor closed: performing it
// opens the editor on the cell again and lets it take the step back (or forward) itself.
class TRVUndoCellModify : public TRVCompositeUndo {
 public:
  int Row = 0, Col = 0, CaretItemNo = 0, CaretOffs = 0;
  bool RequiresFormattedDocBefore() override { return true; }
  void Undo(TDaruZadeRVData* rvData) override;

 private:
  // Lives as long as the record: the editor's deferred step checks it before filling the record in.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// Styles applied to many cells at once: the groups each cell's editor step recorded, in cell order; cell i
// (RowList[i], ColList[i]) owns the next CountList[i] groups of UndoList.
class TRVUndoMultiCellsModify : public TRVCompositeUndo {
 public:
  std::vector<int> RowList, ColList, CountList;
  int OldW = 0;
  bool RequiresFormat() override { return true; }
  bool RequiresFullReformat1(TCustomRVFormattedData* rvData) override;
  bool RequiresFullReformat2(TCustomRVFormattedData* rvData) override;
  void Undo(TDaruZadeRVData* rvData) override;
};

// A new multi-cell record with an empty nested list in the document's current undo list; null when nothing
// is recorded.
TRVUndoMultiCellsModify* AddMultiCellsModify(TCustomRVData* rvData, int itemNo, bool isRedo);

}  // namespace tavrino::rv
