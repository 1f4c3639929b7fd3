#include <qscopeguard.h>

#include <algorithm>
#include <cstdlib>

#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtablemetrics.h"
#include "richtext/table/rvtinplace.h"
#include "richtext/viewer/rvctrldata.h"

namespace tavrino::rv {

namespace {

// The class library's split cursors, as the viewer maps them.
constexpr int crHSplit = -14, crVSplit = -15;

bool InsideRect(int x, int y, int left, int top, int width, int height) {
  return left <= x && x < left + width && top <= y && y < top + height;
}

// The document holding the table: a control's, or a cell's when the table is nested in one. Only a control's
// draws the dragged rule.
TCustomRVFormattedData* HoldingData(TCustomRVData* data) { return dynamic_cast<TCustomRVFormattedData*>(data); }
TRVControlData* ControlData(TCustomRVData* data) { return dynamic_cast<TRVControlData*>(data); }

bool ReallyVertical(TCustomRVData* data) { return data && data->IsVerticalText(); }

bool AllowsSelection(TCustomRVData* data) {
  auto* formatted = dynamic_cast<TCustomRVFormattedData*>(data);
  return formatted && (formatted->GetOptions() & rvoAllowSelection);
}

// The part of a cell its document shows in, as a press or a move finds it (the release's leaves the right
// padding out as well).
bool InCellContent(const TRVTableCellData& cell, const TTableMetrics& m, int x, int y, bool release) {
  return InsideRect(x, y, cell.Left() + m.p, cell.Top() + m.vp, cell.Width() - (release ? 2 : 1) * m.p,
                    cell.Height() - 2 * m.vp);
}

// The point in the client coordinates of the editor lying over the cell.
QPoint InEditor(const TRVTableCellData& cell, int x, int y) {
  auto& c = const_cast<TRVTableCellData&>(cell);
  return QPoint(x - cell.Left(), y - cell.Top() - c.GetExtraVOffs());
}

}  // namespace

bool TRVTableItemInfo::GetCellAt(int x, int y, int& row, int& col, bool ignoreBorders) {
  const int rows = RowCount(), cols = ColCount();
  if (rows == 0 || cols == 0 || int(Fmt->RowStarts.size()) < rows || int(Fmt->ColStarts.size()) < cols) return false;
  if (MouseRow >= 0 && MouseCol >= 0 && MouseRow < rows && MouseCol < cols)
    if (const TRVTableCellData* cell = GetCell(MouseRow, MouseCol)) {
      // Inside by a pixel from each edge, by three from the table's outer edges.
      const int inLeft = MouseCol == 0 ? 3 : 1, inTop = MouseRow == 0 ? 3 : 1;
      const int inRight = MouseCol + cell->ColSpan() >= cols ? 3 : 1;
      const int inBottom = MouseRow + cell->RowSpan() >= rows ? 3 : 1;
      if (InsideRect(x, y, cell->Left() + inLeft, cell->Top() + inTop, cell->Width() - inLeft - inRight,
                     cell->Height() - inTop - inBottom)) {
        row = MouseRow;
        col = MouseCol;
        return true;
      }
    }
  const TTableMetrics m = Measure(*this);
  const int dx = m.s + 2 * m.bw > 2 ? 0 : 3, dy = m.vs + 2 * m.bwy > 2 ? 0 : 3;
  if (!ignoreBorders) {
    const TRVTableCellData* first = GetCell(0, 0);
    const int mx = std::max(first ? first->Left() : 0, 3), my = std::max(first ? first->Top() : 0, 3);
    if (!InsideRect(x, y, mx, my, Fmt->FWidth - 2 * mx - 1, Fmt->FHeight - 2 * my - 1)) return false;
  }
  int r = 0;
  while (r + 1 < rows && y >= Fmt->RowStarts[size_t(r + 1)]) ++r;
  int c = 0;
  while (c + 1 < cols && x >= Fmt->ColStarts[size_t(c + 1)]) ++c;
  int mr = 0, mc = 0;
  const TRVTableCellData* cell = FRows->GetMainCell(r, c, mr, mc);
  if (!cell) return false;
  // The cell's edges belong to the rules beside it: where cells lie close, a few pixels more, so that a rule
  // between them can still be found and dragged.
  if (!ignoreBorders && !InsideRect(x, y, cell->Left() + dx / 2 + 1, cell->Top() + dy / 2 + 1, cell->Width() - dx - 2,
                                cell->Height() - dy - 2))
    return false;
  row = MouseRow = mr;
  col = MouseCol = mc;
  return true;
}

namespace {

// The rule under a coordinate: 0 the first outer border, `count` the last, i between parts i - 1 and i.
int RuleNo(int v, int size, int outer, int gap, const std::vector<int>& starts, int count, int& minV,
           int& zeroChange) {
  if (v < 0 || v > size) return -1;
  auto hits = [v](int centre, int zone) { return std::abs(v - centre) <= std::max(zone / 2, 2); };
  const int f = outer / 2;
  if (hits(f, outer)) {
    minV = -1;
    zeroChange = f;
    return 0;
  }
  if (count > 0 && int(starts.size()) >= count && hits(size - f, outer)) {
    minV = starts[size_t(count - 1)];
    zeroChange = size - f;
    return count;
  }
  for (int i = 0; i + 1 < count && i + 1 < int(starts.size()); ++i)
    if (hits(starts[size_t(i + 1)] - gap / 2, gap)) {
      minV = starts[size_t(i)];
      zeroChange = starts[size_t(i + 1)] - (gap + 1) / 2;
      return i + 1;
    }
  return -1;
}

}  // namespace

int TRVTableItemInfo::GetVerticalRuleNo(int x, int& minX, int& zeroChangeX) const {
  const TTableMetrics m = Measure(*this);
  return RuleNo(x, Fmt->FWidth, m.BW + m.BHS + m.bw, m.s + 2 * m.bw, Fmt->ColStarts, ColCount(), minX, zeroChangeX);
}

int TRVTableItemInfo::GetHorizontalRuleNo(int y, int& minY, int& zeroChangeY) const {
  const TTableMetrics m = Measure(*this);
  return RuleNo(y, Fmt->FHeight, m.BWy + m.BVS + m.bwy, m.vs + 2 * m.bwy, Fmt->RowStarts, RowCount(), minY,
                zeroChangeY);
}

int TRVTableItemInfo::GetColAt(int x) const {
  for (int c = 0; c < ColCount() && c < int(Fmt->ColStarts.size()) && c < int(Fmt->ColWidths.size()); ++c)
    if (Fmt->ColStarts[size_t(c)] <= x && x <= Fmt->ColStarts[size_t(c)] + Fmt->ColWidths[size_t(c)]) return c;
  return -1;
}

int TRVTableItemInfo::GetRowAt(int y) const {
  for (int r = 0; r < RowCount() && r < int(Fmt->RowStarts.size()) && r < int(Fmt->RowHeights.size()); ++r)
    if (Fmt->RowStarts[size_t(r)] <= y && y <= Fmt->RowStarts[size_t(r)] + Fmt->RowHeights[size_t(r)]) return r;
  return -1;
}

bool TRVTableItemInfo::MouseMove(Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, int x, int y, int itemNo,
                                 TCustomRVData* rvData) {
  TRVControlData* xorDoc = ControlData(rvData);
  TCustomRVFormattedData* data = HoldingData(rvData);
  // While this table's rule is dragged the document moves the XOR line itself.
  if (FRows->Empty() || (xorDoc && xorDoc->UsingThisXorDrawing(this))) return false;
  // The release that ended the selection went to another window: the selection ends now.
  if (FMakingSelection && !(buttons & Qt::LeftButton)) MouseUp(Qt::LeftButton, shift, x, y, itemNo, rvData);
  MyClientLeft = MyClientTop = 0;
  if (BusyCount >= 1) return true;
  int row = -1, col = -1;
  if (GetCellAt(x, y, row, col, false)) {
    TRVTableCellData* cell = GetCell(row, col);
    if (cell != FLastCellMovedAbove) {
      if (FLastCellMovedAbove) FLastCellMovedAbove->MouseLeave();
      FLastCellMovedAbove = cell;
      // The cell left repainted its link from where the table stands in the window: the cells take the move
      // from the table's corner again.
      MyClientLeft = MyClientTop = 0;
    }
    int er = -1, ec = -1;
    auto* editor = dynamic_cast<TRVTableInplaceEdit*>(GetEditedCell(er, ec));
    if (FMakingSelection && (buttons & Qt::LeftButton)) {
      const int ro = row - FSelStartRow, co = col - FSelStartCol;
      if (ro != FSelRowOffs || co != FSelColOffs) {
        FSelRowOffs = ro;
        FSelColOffs = co;
        if (ro != 0 || co != 0)
          FState |= rvtsSelExists;
        else
          FState &= ~TRVTableStates(rvtsSelExists);
        UpdateCellSelection();
        if (data) data->Invalidate();
        if (editor) editor->SelectCompletely(FState & rvtsSelExists);
      }
      // Inside the edited cell the drag selects its text; a move the editor hands out has done so already.
      if (editor && !editor->RelayingMouse() && !(FState & rvtsSelExists) && er == row && ec == col) {
        const QPoint p = InEditor(*cell, x, y);
        editor->TableMouseMove(TRVShiftState{shift, buttons}, p.x(), p.y());
      }
    }
    // A cell without an editor on it takes the move itself: hyperlinks light, a drag in it selects its text.
    if (!(FMakingSelection && (FState & rvtsSelExists)) && cell->GetRVData() == cell &&
        InCellContent(*cell, Measure(*this), x, y, false)) {
      cell->MouseMove(TRVShiftState{shift, buttons}, x, y);
      return true;
    }
    if (data && !(FMakingSelection && (FState & rvtsSelExists))) data->SetCursor(editor && er == row && ec == col ? crIBeam : data->GetNormalCursor());
    return true;
  }
  if (FLastCellMovedAbove) {
    FLastCellMovedAbove->MouseLeave();
    FLastCellMovedAbove = nullptr;
  }
  if (!data) return true;
  const bool vertical = ReallyVertical(rvData);
  int minV = 0, zero = 0;
  const int v = GetVerticalRuleNo(x, minV, zero);
  const bool sizing = IsInEditorRoot() && data->AllowChanging();
  if (v == 0 && (FOptions & rvtoRowSelect) && AllowsSelection(rvData)) {
    data->SetCursor(vertical ? crRVSelectCol : crRVSelectRow);
    return true;
  }
  if (v > 0 && (FOptions & rvtoColSizing) && sizing) {
    data->SetCursor(vertical ? crVSplit : crHSplit);
    return true;
  }
  const int h = GetHorizontalRuleNo(y, minV, zero);
  if (h == 0 && (FOptions & rvtoColSelect) && AllowsSelection(rvData)) {
    data->SetCursor(vertical ? crRVSelectRow : crRVSelectCol);
    return true;
  }
  if (h > 0 && (FOptions & rvtoRowSizing) && sizing) {
    data->SetCursor(vertical ? crHSplit : crVSplit);
    return true;
  }
  data->SetCursor(crArrow);
  return true;
}

bool TRVTableItemInfo::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y, int itemNo,
                                 TCustomRVData* rvData) {
  if (FRows->Empty()) return false;
  TRVControlData* xorDoc = ControlData(rvData);
  TCustomRVFormattedData* data = HoldingData(rvData);
  if (FMakingSelection && button == Qt::LeftButton) MouseUp(Qt::LeftButton, shift, x, y, itemNo, rvData);
  if (BusyCount > 0 || !data) return false;
  int row = -1, col = -1;
  const bool onCell = GetCellAt(x, y, row, col, false);
  if ((button == Qt::LeftButton || button == Qt::RightButton) && IsInEditor() && (FOptions & rvtoEditing) && onCell) {
    // A right click on selected cells keeps them for a context menu.
    if (button == Qt::RightButton && (IsCellSelected(row, col) || IsInsideDocSelection())) return false;
    int er = -1, ec = -1;
    const bool wasEdited = GetEditedCell(er, ec) && er == row && ec == col;
    // lifetime: OnCellEditing is asked mid-edit: freeing the editor there is the caller's error by Qt's convention
    CreateInplace(itemNo, row, col, shift & Qt::ControlModifier, false, false, button == Qt::LeftButton, false);
    auto* editor = dynamic_cast<TRVTableInplaceEdit*>(GetEditedCell(er, ec));
    if (editor && er == row && ec == col) {
      TRVEditRVData& ed = editor->EditData();
      const int textStyle = ed.FCurTextStyleNo, paraStyle = ed.FCurParaStyleNo;
      const QPoint p = InEditor(*GetCell(row, col), x, y);
      // The editor takes the press as its own: it starts the cell selection from there.
      editor->MouseDown(button, TRVShiftState{shift, button}, p.x(), p.y());
      if (!wasEdited) {
        if (ed.FCurTextStyleNo == textStyle) editor->CurTextStyleChange();
        if (ed.FCurParaStyleNo == paraStyle) editor->CurParaStyleChange();
      }
    }
    return true;
  }
  MyClientLeft = MyClientTop = 0;
  if (onCell) {
    CloseInplace(true);
    if (auto* edit = dynamic_cast<TRVEditRVData*>(rvData))
      if (TCustomDaruZadeEdit* control = edit->Editor()) control->setFocus();
    TRVTableCellData* cell = GetCell(row, col);
    if (button == Qt::LeftButton) {
      data->AssignChosenRVData(cell, this);
      ChosenCellRow = row;
      ChosenCellCol = col;
    }
    // The cell's document takes the press: a hyperlink's press, the start of a selection of its text, or the
    // start of dragging its selection out (then no cell selection starts). Closing an editor placed the cells
    // where the table stands in the window: they take the press from the table's corner again.
    MyClientLeft = MyClientTop = 0;
    if (InCellContent(*cell, Measure(*this), x, y, false)) cell->MouseDown(button, TRVShiftState{shift, button}, x, y);
    if (button == Qt::LeftButton && !(data->GetAbsoluteRootData()->State & rvstStartingDragDrop) &&
        StartSelecting(row, col, false))
      data->Invalidate();
    return true;
  }
  const TRVTableOptions mouseOptions = rvtoRowSizing | rvtoColSizing | rvtoColSelect | rvtoRowSelect;
  if (button == Qt::LeftButton && (FOptions & mouseOptions)) {
    // A rule drags only where its cursor shows: a read-only editor would refuse the resize at the release.
    const bool editable = IsInEditor() && data->AllowChanging();
    int c = -1;
    if ((editable && (FOptions & rvtoColSizing)) || (FOptions & rvtoRowSelect)) {
      c = GetVerticalRuleNo(x, DRMin, DRDelta);
      DRCoord = x;
    }
    auto startDrag = [&](int no, int at, bool vertical) {
      DRNo = no;
      DRDelta -= at;
      data->SetMouseCapture(this, MyLeft, MyTop);
      xorDoc->AssignXorDrawing(
          [this](TCustomRVFormattedData* sender, uint32_t, int mx, int my) { DrawDraggedRule(sender, mx, my); },
          this);
      DRMax = -1;
      if (shift & Qt::ShiftModifier)
        FState |= rvtsDRChangeTableWidth;
      else
        FState &= ~TRVTableStates(rvtsDRChangeTableWidth);
      if (vertical)
        FState |= rvtsVerticalDraggedRule;
      else
        FState &= ~TRVTableStates(rvtsVerticalDraggedRule);
      SaveInplace();
      xorDoc->XorDrawingEx(x + MyLeft - data->GetHOffs(), y + MyTop - data->GetVOffs());
    };
    if (c > 0 && editable && xorDoc && (FOptions & rvtoColSizing)) {
      startDrag(c, x, true);
      return true;
    }
    int e = -1;
    if ((editable && (FOptions & rvtoRowSizing)) || (FOptions & rvtoColSelect)) {
      e = GetHorizontalRuleNo(y, DRMin, DRDelta);
      DRCoord = y;
    }
    if (e > 0 && editable && xorDoc && (FOptions & rvtoRowSizing)) {
      startDrag(e, y, false);
      return true;
    }
    if (e == 0 && (FOptions & rvtoColSelect)) {
      const int column = GetColAt(x);
      if (column < 0) return true;
      SelectCols(column, 1);
    } else if (c == 0 && (FOptions & rvtoRowSelect)) {
      const int r = GetRowAt(y);
      if (r >= 0) SelectRows(r, 1);
    }
    data->SetMouseCapture(this, MyLeft, MyTop);
    return true;
  }
  CloseInplace(true);
  if (auto* edit = dynamic_cast<TRVEditRVData*>(rvData))
    if (TCustomDaruZadeEdit* control = edit->Editor()) control->setFocus();
  return true;
}

bool TRVTableItemInfo::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y, int itemNo,
                               TCustomRVData* rvData) {
  if (FRows->Empty() || BusyCount >= 1) return false;
  TRVControlData* xorDoc = ControlData(rvData);
  TCustomRVFormattedData* data = HoldingData(rvData);
  if (!data) return false;
  MyClientLeft = MyClientTop = 0;
  if (button == Qt::LeftButton && xorDoc && xorDoc->UsingThisXorDrawing(this)) {
    xorDoc->UnAssignXorDrawing(this);
    if (CanChange()) {
      if (FState & rvtsVerticalDraggedRule) {
        // lifetime: told as a rule drag ends: freeing the editor there is the caller's error by Qt's convention
        if (x != DRCoord) ResizeCol(DRNo - 1, x + DRDelta - DRMin, FState & rvtsDRChangeTableWidth);
      } else if (y != DRCoord) {
        // lifetime: told as a rule drag ends: freeing the editor there is the caller's error by Qt's convention
        ResizeRow(DRNo - 1, y + DRDelta - DRMin);
      }
    }
    data->ReleaseMouseCapture(this);
    RestoreInplace();
    return true;
  }
  int er = -1, ec = -1;
  auto* editor = dynamic_cast<TRVTableInplaceEdit*>(GetEditedCell(er, ec));
  const TTableMetrics m = Measure(*this);
  int row = -1, col = -1;
  TRVTableCellData* cell = !editor && GetCellAt(x, y, row, col, false) ? GetCell(row, col) : nullptr;
  if (cell && !InCellContent(*cell, m, x, y, true)) cell = nullptr;
  if (button != Qt::LeftButton) {
    if (!cell) return false;
    cell->MouseUp(button, TRVShiftState{shift, {}}, x, y);
    // A right click elsewhere than on the selection the menu would act on drops the selection.
    if (button == Qt::RightButton && (data->GetOptions() & rvoRClickDeselects) && !IsCellSelected(row, col) &&
        !IsInsideDocSelection() && !(ChosenCellRow == row && ChosenCellCol == col && ChosenCellHasSelection()) &&
        !cell->GetChosenItem()) {
      data->SetSelectionBounds(itemNo, 1, itemNo, 1);
      data->Invalidate();
    }
    return true;
  }
  // A release the editor hands out it has taken itself, and it ends the selection there.
  const bool fromEditor = editor && editor->RelayingMouse();
  if (FMakingSelection) {
    FMakingSelection = false;
    if (editor && !fromEditor && er == FSelStartRow && ec == FSelStartCol && !(FState & rvtsSelExists)) {
      const QPoint p = InEditor(*GetCell(er, ec), x, y);
      editor->TableMouseUp(button, TRVShiftState{shift, {}}, p.x(), p.y());
    } else if (TRVTableCellData* anchor = editor ? nullptr : GetCell(FSelStartRow, FSelStartCol)) {
      anchor->MouseUp(button, TRVShiftState{shift, {}}, x, y);
      // Over several cells the cell selection is the document's selection: no cell stays chosen.
      if (auto* chosen = dynamic_cast<TCustomRVFormattedData*>(data->GetChosenRVData());
          chosen && (chosen->State & rvstCompletelySelected))
        data->UnassignChosenRVData(chosen);
      // A cell keeps its selection news to itself, so the control hears of the new selection from here.
      if (auto* root = dynamic_cast<TCustomRVFormattedData*>(data->GetAbsoluteRootData())) root->DoSelect();
    }
  } else if (cell) {
    cell->MouseUp(button, TRVShiftState{shift, {}}, x, y);
  }
  data->ReleaseMouseCapture(this);
  if (!editor)
    FStoredInplace.Stored = false;
  else if (!fromEditor)
    editor->EndCellSelection();
  return true;
}

void TRVTableItemInfo::MouseLeave() {
  if (FLastCellMovedAbove) FLastCellMovedAbove->MouseLeave();
  FLastCellMovedAbove = nullptr;
}

void TRVTableItemInfo::DrawDraggedRule(TCustomRVFormattedData* sender, int x, int y) {
  TCanvas* canvas = sender ? sender->GetCanvas() : nullptr;
  TRVStyle* style = GetRVStyle();
  if (!canvas || !style) return;
  TRVGraphicInterface& gi = style->GraphicInterface();
  const TPen pen = canvas->Pen;
  const TBrush brush = canvas->Brush;
  canvas->Pen.Mode = pmNot;
  canvas->Pen.Style = psSolid;
  canvas->Pen.Width = 1;
  canvas->Brush.Style = bsClear;
  const auto restore = qScopeGuard([&] {
    canvas->Pen = pen;
    canvas->Brush = brush;
  });
  if (FState & rvtsVerticalDraggedRule)
    gi.DrawTableResizeVLine(*canvas, std::max(x, DRMin + MyLeft - sender->GetHOffs()), 0, sender->GetHeight());
  else
    gi.DrawTableResizeHLine(*canvas, 0, sender->GetWidth(), std::max(y, DRMin + MyTop - sender->GetVOffs()));
}

// ---- resizing

namespace {

// A best width or height a resize gives one cell.
struct TCellLength {
  int Row, Col, Value;
};

}  // namespace

void TRVTableItemInfo::ResizeRow(int index, int height) {
  if (index < 0 || index >= RowCount()) return;
  const TTableMetrics m = Measure(*this);
  TRVStyle* style = GetRVStyle();
  auto units = [style](int px) { return style ? style->PixelsToUnits(px) : px; };
  const bool last = index == RowCount() - 1;
  const int b = last ? (m.BWy + m.BVS + m.bwy + 1) / 2 : m.bwy + m.vs / 2;
  const int h = height - 2 * m.vp - b;
  const int newY = Fmt->RowStarts[size_t(index)] + h;
  // Measured on the table as laid out where it is shown, before a table in a closed cell goes through its holder.
  std::vector<TCellLength> heights;
  bool found = false;
  for (int c = 0; c < ColCount(); ++c)
    if (const TRVTableCellData* cell = GetCell(index, c); cell && cell->RowSpan() == 1) {
      heights.push_back({index, c, units(std::max(h, 0))});
      found = true;
    }
  for (int c = 0; c < ColCount(); ++c) {
    int mr = 0, mc = 0;
    const TRVTableCellData* cell = FRows->GetMainCell(index, c, mr, mc);
    if (!cell || mc != c || mr >= index || mr + cell->RowSpan() - 1 != index) continue;
    heights.push_back({mr, mc, found ? 0 : units(std::max(0, newY - cell->Top()))});
  }
  const auto apply = [this, index, heights] {
    const int itemNo = GetMyItemNo();
    BeginUndoGroupMode();
    {
      const auto end = qScopeGuard([this] { EndUndoGroupMode(); });
      for (const TCellLength& k : heights) SetCellBestHeight(itemNo, k.Value, k.Row, k.Col);
    }
    Fmt->FWidth = 0;
    if (auto* edit = dynamic_cast<TRVEditRVData*>(FRows->FMainRVData)) {
      EndModify(itemNo, BeginModify(itemNo));
      edit->Invalidate();
      DocChanged();
      if (TCustomDaruZadeEdit* editor = edit->Editor(); editor && editor->OnItemResize)
        editor->OnItemResize(editor, edit, itemNo, 0, index);
    }
  };
  if (ChangeInHolderCell(apply)) return;
  apply();
}

void TRVTableItemInfo::ResizeCol(int index, int width, bool shift) {
  if (index < 0 || index >= ColCount()) return;
  // A percent column is measured against the width the cells share; with none shared nothing can change.
  if (FRows->IsPercentCol(index) && Fmt->FWidth - GetHorzExtra() <= 0) return;
  const TTableMetrics m = Measure(*this);
  TRVStyle* style = GetRVStyle();
  auto units = [style](int px) { return style ? style->PixelsToUnits(px) : px; };
  // Measured on the table as laid out where it is shown, before a table in a closed cell goes through its holder.
  std::vector<TCellLength> widths;
  auto resize = [&](int col, int w0, bool withMerged) {
    const bool last = col == ColCount() - 1;
    const int newX = Fmt->ColStarts[size_t(col)] + w0;
    if (FRows->IsPercentCol(col)) {
      const int w = w0 - (last ? (m.bw + m.BW + m.BHS) / 2 : m.bw + m.s / 2);
      const int base = Fmt->FWidth - GetHorzExtra();
      int percent = int(int64_t(w) * -100 / base);
      if (percent >= 0) percent = -1;
      bool found = false;
      for (int r = 0; r < RowCount(); ++r)
        if (const TRVTableCellData* cell = GetCell(r, col); cell && cell->ColSpan() == 1) {
          widths.push_back({r, col, percent});
          found = true;
        }
      if (!withMerged) return;
      for (int r = 0; r < RowCount(); ++r) {
        int mr = 0, mc = 0;
        const TRVTableCellData* cell = FRows->GetMainCell(r, col, mr, mc);
        if (!cell || mr != r || mc >= col || mc + cell->ColSpan() - 1 != col) continue;
        int p = found ? 0 : int(int64_t(newX - cell->Left()) * -100 / base);
        if (!found && p >= 0) p = -1;
        widths.push_back({mr, mc, p});
      }
      return;
    }
    const int w = std::max(1, w0 - 2 * m.p - (last ? (m.BW + m.BHS + m.bw + 1) / 2 : m.bw + m.s / 2));
    const int contentWidth = Fmt->ColWidths[size_t(col)];
    for (int r = 0; r < RowCount(); ++r)
      if (const TRVTableCellData* cell = GetCell(r, col); cell && cell->ColSpan() == 1)
        widths.push_back({r, col, units(w)});
    if (!withMerged) return;
    for (int r = 0; r < RowCount(); ++r) {
      int mr = 0, mc = 0;
      const TRVTableCellData* cell = FRows->GetMainCell(r, col, mr, mc);
      if (!cell || mr != r || mc >= col || mc + cell->ColSpan() - 1 != col) continue;
      widths.push_back({mr, mc, units(std::max(1, w0 + cell->Width() - 2 * m.p - contentWidth))});
    }
  };
  const int oldRight = Fmt->ColStarts[size_t(index)] + Fmt->ColWidths[size_t(index)] + 2 * m.p;
  resize(index, width, true);
  // Without Shift the next fixed column gives up what this one took: its right edge stays.
  if (!shift && index + 1 < ColCount() && !FRows->IsPercentCol(index + 1)) {
    const int nextStart = Fmt->ColStarts[size_t(index + 1)];
    const int nextZero = nextStart + Fmt->ColWidths[size_t(index + 1)] + 2 * m.p +
                         (index + 2 == ColCount() ? (m.BW + m.BHS + m.bw + 1) / 2 : m.bw + m.s / 2);
    const int moved = Fmt->ColStarts[size_t(index)] + width - (oldRight + (m.bw + m.s / 2));
    resize(index + 1, nextZero - nextStart - moved, false);
  }
  const auto apply = [this, index, widths] {
    const int itemNo = GetMyItemNo();
    const int modifyData = BeginModify(itemNo);
    BeginUndoGroupMode();
    {
      const auto end = qScopeGuard([this] { EndUndoGroupMode(); });
      for (const TCellLength& k : widths) SetCellBestWidth(itemNo, k.Value, k.Row, k.Col);
    }
    Fmt->FWidth = 0;
    EndModify(itemNo, modifyData);
    DocChanged();
    if (auto* edit = dynamic_cast<TRVEditRVData*>(FRows->FMainRVData))
      if (TCustomDaruZadeEdit* editor = edit->Editor(); editor && editor->OnItemResize)
        editor->OnItemResize(editor, edit, itemNo, 1, index);
  };
  if (ChangeInHolderCell(apply)) return;
  apply();
}

}  // namespace tavrino::rv
