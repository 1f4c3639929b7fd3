#include "richtext/table/rvtable.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino::rv {

namespace {

void ResetAniBackgroundOf(TCustomRVData* data) {
  if (auto* main = dynamic_cast<TDaruZadeRVData*>(data)) main->ResetAniBackground();
}

[[noreturn]] void RaiseBadIndex() { throw EDaruZadeError(QStringLiteral("Invalid row or column index")); }

}  // namespace

TRVTableCellData* TRVTableItemInfo::CellToChange(int row, int col) const {
  if (row < 0 || col < 0 || row >= RowCount() || col >= FRows->GetItem(row)->Count()) RaiseBadIndex();
  TRVTableCellData* cell = GetCell(row, col);
  if (!cell) RaiseBadIndex();
  return cell;
}

TRVTableRow* TRVTableItemInfo::RowToChange(int row) const {
  if (row < 0 || row >= RowCount()) RaiseBadIndex();
  return FRows->GetItem(row);
}

// Without an editor a cell's setting is stored as it is; the table is formatted again.

void TRVTableItemInfo::SetCellBestHeight(TRVStyleLength value, int row, int col) {
  CellToChange(row, col)->SetBestHeight(value);
  Changed();
}

void TRVTableItemInfo::SetCellBestWidth(TRVHTMLLength value, int row, int col) {
  CellToChange(row, col)->SetBestWidth(value);
  Changed();
}

void TRVTableItemInfo::SetCellRotation(TRVDocRotation value, int row, int col) {
  CellToChange(row, col)->FRotation = value;
  Changed();
}

void TRVTableItemInfo::SetCellVAlign(TRVCellVAlign value, int row, int col) {
  CellToChange(row, col)->SetVAlign(value);
  ResetAniBackgroundOf(FRows->FMainRVData);
  Changed();
}

void TRVTableItemInfo::SetCellColor(TColor value, int row, int col) {
  CellToChange(row, col)->SetColor(value);
  Changed();
}

void TRVTableItemInfo::SetCellBorderColor(TColor value, int row, int col) {
  CellToChange(row, col)->FBorderColor = value;
  Changed();
}

void TRVTableItemInfo::SetCellBorderLightColor(TColor value, int row, int col) {
  CellToChange(row, col)->FBorderLightColor = value;
  Changed();
}

void TRVTableItemInfo::SetCellTag(int value, int row, int col) {
  CellToChange(row, col)->FTag = value;
  Changed();
}

void TRVTableItemInfo::SetCellBackgroundStyle(TRVItemBackgroundStyle value, int row, int col) {
  CellToChange(row, col)->SetBackgroundStyle(value);
  Changed();
}

void TRVTableItemInfo::SetCellBackgroundImage(const TGraphic* value, int row, int col) {
  TRVTableCellData* cell = CellToChange(row, col);
  if (value && value == cell->BackgroundImage()) return;
  cell->SetBackgroundImage(value);
  Changed();
}

void TRVTableItemInfo::SetCellBackgroundImageFileName(const QString& value, int row, int col) {
  CellToChange(row, col)->FBackgroundImageFileName = value;
  Changed();
}

void TRVTableItemInfo::SetCellHint(const QString& value, int row, int col) {
  CellToChange(row, col)->FHint = value;
  Changed();
}

void TRVTableItemInfo::SetCellVisibleBorders(bool left, bool top, bool right, bool bottom, int row, int col) {
  TRVTableCellData* cell = CellToChange(row, col);
  if (cell->FVisibleBorders.IsEqual2(left, top, right, bottom)) return;
  cell->FVisibleBorders.SetValues(left, top, right, bottom);
  Changed();
}

void TRVTableItemInfo::SetTableVisibleBorders(bool left, bool top, bool right, bool bottom) {
  if (FVisibleBorders.IsEqual2(left, top, right, bottom)) return;
  FVisibleBorders.SetValues(left, top, right, bottom);
  Changed();
}

void TRVTableItemInfo::SetRowVAlign(TRVCellVAlign value, int row) {
  TRVTableRow* r = RowToChange(row);
  if (r->FVAlign == value) return;
  r->FVAlign = value;
  ResetAniBackgroundOf(FRows->FMainRVData);
}

void TRVTableItemInfo::SetRowPageBreakBefore(bool value, int row) { RowToChange(row)->FPageBreakBefore = value; }

void TRVTableItemInfo::SetRowKeepTogether(bool value, int row) { RowToChange(row)->FKeepTogether = value; }

}  // namespace tavrino::rv
