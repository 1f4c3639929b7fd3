#include "richtext/table/rvtinplace.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>
#include <qscopeguard.h>

#include <algorithm>
#include <utility>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvunits.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvmessages.h"

namespace tavrino::rv {

namespace {

// Records the time stamp of every mouse press the application delivers: the editor a press opens learns
// when that press happened, as a window procedure would from its message time.
class TPressClock : public QObject {
 public:
  ulong Last = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) Last = static_cast<QMouseEvent*>(event)->timestamp();
    return false;
  }
};

TPressClock& PressClock() {
  static TPressClock* clock = [] {
    auto* c = new TPressClock();
    if (QCoreApplication* app = QCoreApplication::instance()) {
      c->setParent(app);
      app->installEventFilter(c);
    }
    return c;
  }();
  return *clock;
}

TCustomDaruZadeEdit* OuterEditor(TCustomRVFormattedData* rvData) {
  auto* data = dynamic_cast<TRVEditRVData*>(rvData);
  return data ? data->Editor() : nullptr;
}

// Runs a deferred request on the editor unless the editor is gone by then; a component error ends as a beep.
template <class F>
void Post(TRVTableInplaceEdit* editor, F f) {
  QPointer<TRVTableInplaceEdit> guard(editor);
  QMetaObject::invokeMethod(
      editor,
      [guard, f] {
        if (!guard) return;
        try {
          f(guard.data());
        } catch (const EDaruZadeError&) {
          if (RVBeepHook) RVBeepHook();
        }
      },
      Qt::QueuedConnection);
}

}  // namespace

ulong LastMousePressTime() { return PressClock().Last; }

// ---------------------------------------------------------------------------------------------------------------
// The cell editor's document

TRVTableCellData* TRVTableInplaceRVData::Cell() const { return Owner ? Owner->FCell : nullptr; }

void TRVTableInplaceRVData::Clear() {
  TRVEditRVData::Clear();
  // Emptied as the editor goes, or as the document holding it is cleared, nothing of the cell is replaced.
  if (!Owner || Owner->FBeingDestroyed || Owner->FClearing || !Cell() || !Owner->FRVData) return;
  TCustomRVData* root = Owner->FRVData->GetAbsoluteRootData();
  if (!root || (root->State & rvstClearing)) return;
  auto* rootData = dynamic_cast<TRVEditRVData*>(root);
  if (TCustomDaruZadeEdit* rootEditor = rootData ? rootData->Editor() : nullptr) rootEditor->ClearUndo();
}

bool TRVTableInplaceRVData::KeepTogether() {
  TRVTableCellData* cell = Cell();
  return cell && cell->KeepTogether();
}

TCustomRVData* TRVTableInplaceRVData::GetSourceRVData() {
  TRVTableCellData* cell = Cell();
  return cell ? static_cast<TCustomRVData*>(cell) : this;
}

TCustomRVData* TRVTableInplaceRVData::GetAbsoluteParentData() const {
  TRVTableCellData* cell = Cell();
  return cell ? cell->GetAbsoluteParentData() : nullptr;
}

TCustomRVData* TRVTableInplaceRVData::GetAbsoluteRootData() {
  TRVTableCellData* cell = Cell();
  return cell ? cell->GetAbsoluteRootData() : this;
}

void TRVTableInplaceRVData::GetParentInfo(int& parentItemNo, std::unique_ptr<TRVStoreSubRVData>& location) {
  if (TRVTableCellData* cell = Cell())
    cell->GetParentInfo(parentItemNo, location);
  else
    TRVEditRVData::GetParentInfo(parentItemNo, location);
}

TRVDocRotation TRVTableInplaceRVData::GetRotation() {
  TRVTableCellData* cell = Cell();
  return cell ? cell->GetRotation() : rvrotNone;
}

QString TRVTableInplaceRVData::GetItemHint(TCustomRVData* rvData, int itemNo, const QString& upperRVDataHint) {
  TRVTableCellData* cell = Cell();
  return cell ? cell->GetItemHint(rvData, itemNo, upperRVDataHint)
              : TRVEditRVData::GetItemHint(rvData, itemNo, upperRVDataHint);
}

void TRVTableInplaceRVData::SetDocumentAreaSize(int width, int height, bool updateH) {
  TRVEditRVData::SetDocumentAreaSize(width, height, updateH);
  if (LastAreaSize != QSize(width, height)) resized = true;
  LastAreaSize = QSize(width, height);
}

void TRVTableInplaceRVData::ShowRectangle(int left, int top, int width, int height) {
  auto* root = dynamic_cast<TDaruZadeRVData*>(GetAbsoluteRootData());
  if (!Owner || Owner->NormalScrolling || !root || root == this)
    return TRVEditRVData::ShowRectangle(left, top, width, height);
  // The rectangle in the root control's document: through the chain of viewports the editor lies on.
  const QPoint at = Owner->mapTo(root->DaruZade()->viewport(), QPoint(left - GetHOffs(), top - GetVOffs()));
  root->ShowRectangle(at.x() + root->GetHOffs(), at.y() + root->GetVOffs(), width, height);
}

void TRVTableInplaceRVData::GetOriginEx(int& left, int& top) {
  if (!Owner || !Owner->FCell || !Owner->FTable) return TRVEditRVData::GetOriginEx(left, top);
  Owner->FCell->GetOriginEx(left, top);
  left -= Owner->FTable->ToPixX(Owner->FTable->FCellHPadding);
  top -= Owner->FTable->ToPixY(Owner->FTable->FCellVPadding);
}

int TRVTableInplaceRVData::GetHOffs() {
  if (!DrawOnParentMode || !Owner || !Owner->FCell || !Owner->FTable) return TRVEditRVData::GetHOffs();
  return Owner->FCell->GetHOffs() + Owner->FTable->ToPixX(Owner->FTable->FCellHPadding);
}

int TRVTableInplaceRVData::GetVOffs() {
  if (!DrawOnParentMode || !Owner || !Owner->FCell || !Owner->FTable) return TRVEditRVData::GetVOffs();
  return Owner->FCell->GetVOffs() + Owner->FTable->ToPixY(Owner->FTable->FCellVPadding);
}

void TRVTableInplaceRVData::DoRVDblClick(const TRVRawByteString& clickedWord, int styleNo) {
  if (!Owner) return TRVEditRVData::DoRVDblClick(clickedWord, styleNo);
  QCoreApplication::postEvent(Owner->RootControl(), new TRVDblClickMessageData(clickedWord, styleNo));
}

TRVBackground* TRVTableInplaceRVData::GetBackground() {
  TRVTableCellData* cell = Cell();
  if (cell && cell->BackgroundImage() && !(State & rvstCompletelySelected)) return cell->FBackground.get();
  return TRVEditRVData::GetBackground();
}

int TRVTableInplaceRVData::BuildJumpsInfo(bool ignoreReadOnly) {
  auto* outer = dynamic_cast<TRVEditRVData*>(Owner ? Owner->FRVData : nullptr);
  if (!outer) return TRVEditRVData::BuildJumpsInfo(ignoreReadOnly);
  outer->BuildJumpsInfo(ignoreReadOnly);
  return -100;
}

int TRVTableInplaceRVData::ReallyBuildJumpsInfo() {
  ClearJumps(false);
  int count = 0;
  BuildJumps(count);
  State &= ~TRVStates(rvstDrawHover);
  Invalidate();
  return count;
}

void TRVTableInplaceRVData::ClearJumpsInfo() {
  auto* outer = dynamic_cast<TRVEditRVData*>(Owner ? Owner->FRVData : nullptr);
  if (!outer) {
    TRVEditRVData::ClearJumpsInfo();
    return;
  }
  TCustomRVData* root = GetAbsoluteRootData();
  const bool used = root->GetFlags() & rvflUseJumps;
  // lifetime: the links going dark close no cell editor, and the program hears of it only after this
  outer->ClearJumpsInfo();
  // The outer document took the root's flag with its own links: this document's lit link and caret follow.
  if (used && !(root->GetFlags() & rvflUseJumps)) {
    ClearJumps(false);
    State &= ~TRVStates(rvstDrawHover);
    ChangeCaret(false, false, true, false);  // lifetime: the caret's redrawing closes no cell editor
    Invalidate();
  }
}

void TRVTableInplaceRVData::DrawBackground(TCanvas& canvas, const QRect& r, TRVGraphicInterface& gi,
                                           bool allowThumbnails) {
  TRVTableCellData* cell = Cell();
  TRVTableItemInfo* table = Owner ? Owner->FTable : nullptr;
  if (!cell || !table || cell->FColor != clNone || (State & rvstCompletelySelected))
    return TRVEditRVData::DrawBackground(canvas, r, gi, allowThumbnails);
  // A cell without a colour of its own shows what lies under it: the table's picture or colour (or the
  // document's), then its own picture over that.
  const int extra = cell->GetExtraVOffs();
  const bool transparent = Owner->FTransparent && Owner->FRVData;
  if (transparent) {
    // Nothing of the table is coloured there: the document under the editor shows, its picture included.
    const QPoint at = Owner->pos();
    const int saved = canvas.SaveDC();
    gi.MoveWindowOrgAdvanced(canvas, -at.x(), -at.y());
    Owner->FRVData->DrawBackground(canvas, r.translated(at), gi, allowThumbnails);
    canvas.RestoreDC(saved);
  }
  if (table->BackgroundImage())
    table->FBackground->Draw(canvas, r, 0, 0, -(cell->FLeft + GetHOffs()), -(cell->FTop + extra + GetVOffs()),
                             table->Fmt->FWidth, table->Fmt->FHeight, table->FColor, true, false, gi,
                             table->Rows().FMainRVData, table->FBackground.get(), allowThumbnails);
  else if (const TColor c = table->GetTableColor(!transparent); c != clNone)
    gi.FillColorRect(canvas, r, c);
  if (cell->FBackground && cell->BackgroundImage())
    cell->FBackground->Draw(canvas, r, 0, 0, -GetHOffs(), -(GetVOffs() + extra), cell->FWidth, cell->FHeight, clNone,
                            true, false, gi, cell, cell->FBackground.get(), allowThumbnails);
}

// ---------------------------------------------------------------------------------------------------------------
// The cell editor

TRVTableInplaceEdit::TRVTableInplaceEdit(QWidget* parent) : TDaruZadeEdit(parent) {
  PressClock();
  RVData->Clear();
  RVData = std::make_unique<TRVTableInplaceRVData>(this);
  InplaceData().Owner = this;
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Flags = (Flags & ~TRVFlags(rvflRootEditor | rvflRoot)) | rvflProcessedWidthHeight;
  WheelStep = 0;
  hide();
}

TRVTableInplaceEdit::~TRVTableInplaceEdit() {
  FBeingDestroyed = true;
  QWidget* parent = parentWidget();
  QWidget* outer = parent ? parent->parentWidget() : nullptr;
  // The keyboard may be in the editor of a table nested in this cell, which is freed with this one.
  const bool refocus =
      !FClearing && outer && (hasFocus() || isAncestorOf(QApplication::focusWidget()) || outer->hasFocus());
  if (auto* nested = dynamic_cast<TRVTableInplaceEdit*>(InplaceEditEditor())) {
    if (FClearing) nested->SetClearingState();
    delete nested;
  }
  if (FRVData && FCell) FRVData->UnassignChosenRVData(FCell);
  // lifetime: told while the cell's editor is destroyed; the table outlives its cell editors
  if (FTable) FTable->InplaceDeleted(FClearing);
  InplaceData().Owner = nullptr;
  if (refocus) outer->setFocus();
}

void TRVTableInplaceEdit::SetParentRVData(TCustomRVFormattedData* rvData) {
  FRVData = rvData;
  Options = rvData->GetOptions() & ~TRVOptions(rvoClientTextWidth);
  RVFOptions = rvData->GetRVFOptions();
  RTFOptions = rvData->GetRTFOptions();
  SetStyle(rvData->GetRVStyle());
  SetCanvas(rvData->GetCanvas());
  SetVSmallStep(1);
}

void TRVTableInplaceEdit::SetCell(int row, int col, TRVTableItemInfo* table, int cellHPadding, int cellVPadding) {
  FRow = row;
  FCol = col;
  FTable = table;
  FCell = table->GetCell(row, col);
  FTableItemNo = FRVData ? FRVData->GetItemNo(table) : -1;
  SetCellPaddings(cellHPadding, cellVPadding);
  UpdateVerticalAlignment();
  TRVEditRVData& data = EditData();
  auto* root = dynamic_cast<TCustomRVFormattedData*>(data.GetAbsoluteRootData());
  data.UndoList->FRVData = root;
  data.RedoList->FRVData = root;
  if (FCell && (FCell->State & rvstNoSpecialCharacters)) data.State |= rvstNoSpecialCharacters;
}

void TRVTableInplaceEdit::SetCellPaddings(int cellHPadding, int cellVPadding) {
  const TRVDocRotation rotation = FCell ? FCell->GetRotation() : rvrotNone;
  if (rotation == rvrot90 || rotation == rvrot270) std::swap(cellHPadding, cellVPadding);
  LeftMargin = RightMargin = cellHPadding;
  TopMargin = BottomMargin = cellVPadding;
}

int TRVTableInplaceEdit::CellBoxWidth() const {
  const TRVDocRotation turn = FRVData ? FRVData->GetRealRotation(false) : rvrotNone;
  return turn == rvrot90 || turn == rvrot270 ? height() : width();
}

void TRVTableInplaceEdit::UpdateVerticalAlignment() {
  InplaceData().VAlignment =
      FCell && FCell->GetRotation() != rvrotNone ? FCell->GetVerticalAlign() : rvveraTop;
}

void TRVTableInplaceEdit::SetNormalScrolling(bool value) {
  NormalScrolling = value;
  TCustomDaruZade* outer = OuterControl();
  WheelStep = value && outer ? outer->WheelStep : 0;
}

void TRVTableInplaceEdit::SetVPos(int p, bool redraw) {
  if (NormalScrolling) TDaruZadeEdit::SetVPos(p, redraw);
}

// What shows through a transparent editor stays put while its content scrolls: the pixels cannot just move.
void TRVTableInplaceEdit::DoVScrolled() {
  TDaruZadeEdit::DoVScrolled();
  if (FTransparent) viewport()->update();
}

void TRVTableInplaceEdit::DoHScrolled() {
  TDaruZadeEdit::DoHScrolled();
  if (FTransparent) viewport()->update();
}

bool TRVTableInplaceEdit::Resized() {
  const bool r = InplaceData().resized;
  InplaceData().resized = false;
  return r;
}

void TRVTableInplaceEdit::SelectCompletely(bool select) {
  TRVEditRVData& data = EditData();
  if (((data.State & rvstCompletelySelected) != 0) == select) return;
  if (select) {
    data.State |= rvstCompletelySelected;
    FColor = Color;
    if (Style()) Color = Style()->SelColor;
  } else {
    data.State &= ~TRVStates(rvstCompletelySelected);
    Color = FColor;
  }
  viewport()->update();
  if (!data.NotFormatted()) data.ChangeCaret(false, false, true, true);
}

TCustomDaruZade* TRVTableInplaceEdit::OuterControl() const {
  auto* outer = dynamic_cast<TDaruZadeRVData*>(FRVData);
  return outer ? outer->DaruZade() : nullptr;
}

QPoint TRVTableInplaceEdit::MapToControl(TCustomDaruZade* control, QPoint p) const {
  if (!control || control == this) return p;
  QWidget* target = control->viewport();
  return target->isAncestorOf(viewport()) ? viewport()->mapTo(target, p)
                                          : target->mapFromGlobal(viewport()->mapToGlobal(p));
}

void TRVTableInplaceEdit::Click() { QCoreApplication::postEvent(RootControl(), new TRVClickMessageData()); }

void TRVTableInplaceEdit::PostDragEvent(TRVEventType event, QObject* obj, int x, int y) {
  TCustomDaruZade* root = RootControl();
  const QPoint p = MapToControl(root, QPoint(x, y));
  QCoreApplication::postEvent(root, new TRVDNDMessageData(event, p.x(), p.y(), obj));
}

void TRVTableInplaceEdit::DragDrop(QObject* source, int x, int y) { PostDragEvent(rvetDragDrop, source, x, y); }

void TRVTableInplaceEdit::DoEndDrag(QObject* target, int x, int y) { PostDragEvent(rvetEndDrag, target, x, y); }

TRVDocParameters* TRVTableInplaceEdit::GetDocParameters() {
  return OuterControl() ? OuterControl()->GetDocParameters() : TDaruZadeEdit::GetDocParameters();
}

bool TRVTableInplaceEdit::DocParametersAssigned() const {
  return OuterControl() ? OuterControl()->DocParametersAssigned() : TDaruZadeEdit::DocParametersAssigned();
}

TRVRTFReaderProperties* TRVTableInplaceEdit::GetRTFReadProperties() {
  return OuterControl() ? OuterControl()->GetRTFReadProperties() : TDaruZadeEdit::GetRTFReadProperties();
}

bool TRVTableInplaceEdit::RTFReaderAssigned() const {
  return OuterControl() ? OuterControl()->RTFReaderAssigned() : TDaruZadeEdit::RTFReaderAssigned();
}

bool TRVTableInplaceEdit::GetReadOnly() const {
  if (TDaruZadeEdit::GetReadOnly()) return true;
  TCustomDaruZadeEdit* outer = OuterEditor(FRVData);
  return outer && outer->GetReadOnly();
}

void TRVTableInplaceEdit::SetReadOnly(bool value) {
  if (TCustomDaruZadeEdit* outer = OuterEditor(FRVData)) outer->SetReadOnly(value);
}

bool TRVTableInplaceEdit::BeforeChange(bool) {
  TCustomDaruZadeEdit* outer = OuterEditor(FRVData);
  return outer && !TDaruZadeEdit::GetReadOnly() && outer->BeforeChange(true);
}

void TRVTableInplaceEdit::DoChange(bool clearRedo) {
  // OnChange may free the editor with the document holding this cell.
  const QPointer<TRVTableInplaceEdit> alive(this);
  TDaruZadeEdit::DoChange(clearRedo);
  if (!alive) return;
  if (OnChangeEx) OnChangeEx(this, clearRedo);
}

// A step of a cell open inside this one counts as this editor's: handing it to the outer editor would send it
// straight back here.
void TRVTableInplaceEdit::Undo() {
  TCustomDaruZadeEdit* outer = OuterEditor(FRVData);
  if (UndoAction() != rvutNone || !outer)
    TDaruZadeEdit::Undo();
  else
    outer->Undo();
}

void TRVTableInplaceEdit::Redo() {
  TCustomDaruZadeEdit* outer = OuterEditor(FRVData);
  if (RedoAction() != rvutNone || !outer)
    TDaruZadeEdit::Redo();
  else
    outer->Redo();
}

bool TRVTableInplaceEdit::EMCanUndo() {
  TCustomDaruZadeEdit* outer = OuterEditor(FRVData);
  return outer ? outer->EMCanUndo() : TDaruZadeEdit::EMCanUndo();
}

bool TRVTableInplaceEdit::EMCanRedo() {
  TCustomDaruZadeEdit* outer = OuterEditor(FRVData);
  return outer ? outer->EMCanRedo() : TDaruZadeEdit::EMCanRedo();
}

bool TRVTableInplaceEdit::EMUndo() {
  TCustomDaruZadeEdit* outer = OuterEditor(FRVData);
  return outer ? outer->EMUndo() : TDaruZadeEdit::EMUndo();
}

bool TRVTableInplaceEdit::EMRedo() {
  TCustomDaruZadeEdit* outer = OuterEditor(FRVData);
  return outer ? outer->EMRedo() : TDaruZadeEdit::EMRedo();
}

// ---- deferred requests

void TRVTableInplaceEdit::PostMoveTo(TRVCellDirection direction) {
  Post(this, [direction](TRVTableInplaceEdit* ed) { ed->MoveTo(direction); });
}

void TRVTableInplaceEdit::PostUndo(bool redo) {
  Post(this, [redo](TRVTableInplaceEdit* ed) {
    ed->SetFReadOnly(false);
    redo ? ed->Redo() : ed->Undo();
  });
}

void TRVTableInplaceEdit::PostLeaveForCellSelection(int key) {
  Post(this, [key](TRVTableInplaceEdit* ed) { ed->LeaveForCellSelection(key); });
}

void TRVTableInplaceEdit::PostCloseAfterCellSelection() {
  Post(this, [](TRVTableInplaceEdit* ed) { ed->CloseAfterCellSelection(); });
}

void TRVTableInplaceEdit::LeaveForCellSelection(int key) {
  TRVTableItemInfo* table = FTable;
  QWidget* outer = parentWidget() ? parentWidget()->parentWidget() : nullptr;
  if (!table) return;
  table->StartSelecting(FRow, FCol, true);
  delete this;
  if (outer) outer->setFocus();
  table->KeyDown(key, true);
}

void TRVTableInplaceEdit::CloseAfterCellSelection() {
  TRVTableItemInfo* table = FTable;
  QWidget* outer = parentWidget() ? parentWidget()->parentWidget() : nullptr;
  if (table) table->UpdateStoredInplaceSelection();
  delete this;
  if (outer && outer->isVisible()) outer->setFocus();
}

void TRVTableInplaceEdit::MoveTo(TRVCellDirection direction) {
  TRVTableItemInfo* table = FTable;
  TCustomRVFormattedData* outerData = FRVData;
  QWidget* outer = parentWidget() ? parentWidget()->parentWidget() : nullptr;
  if (!table || !outerData) return;
  if (direction == rvcdDocTop || direction == rvcdDocBottom) {
    auto* root = dynamic_cast<TCustomRVFormattedData*>(outerData->GetAbsoluteRootData());
    if (!root || root->ItemCount() == 0) return;
    if (outer) outer->setFocus();
    const int itemNo = direction == rvcdDocTop ? 0 : root->ItemCount() - 1;
    const int offs = direction == rvcdDocTop ? root->GetOffsBeforeItem(0) : root->GetOffsAfterItem(itemNo);
    root->SetSelectionBounds(itemNo, offs, itemNo, offs);
    root->Invalidate();
    return;
  }
  int newRow = -1, newCol = -1;
  const int row = FRow, col = FCol, itemNo = FTableItemNo;
  // The caret column of Up and Down, taken now: appending a row closes this editor.
  TRVEditRVData& data = EditData();
  int x = data.GetUpDownMovingX();
  if (x == 2147483647 && !data.NotFormatted() && data.CaretOffs >= 0 && data.CaretOffs < int(data.CharEnds.size()))
    x = data.CharEnds[size_t(data.CaretOffs)].X + data.CharEnds[size_t(data.CaretOffs)].MoveRightTo - 1;
  if (table->GetCellTo(row, col, direction, newRow, newCol, false, RVTableAppendRowOnTab)) {
    const bool atStart = direction == rvcdRight || direction == rvcdDown || direction == rvcdNext;
    // lifetime: OnCellEditing is asked mid-edit: freeing the editor there is the caller's error by Qt's convention
    table->CreateInplace(itemNo, newRow, newCol, false, atStart, !atStart, false, false);
    int r = -1, c = -1;
    auto* next = dynamic_cast<TRVTableInplaceEdit*>(table->GetEditedCell(r, c));
    if ((direction == rvcdUp || direction == rvcdDown) && next && r == newRow && c == newCol) {
      TRVEditRVData& nd = next->EditData();
      if (nd.DrawItems && nd.DrawItems->Count() > 0) {
        const TRVDrawLineInfo* line = (*nd.DrawItems)[direction == rvcdUp ? nd.DrawItems->Count() - 1 : 0];
        // The caret column is counted from the old cell's left; a merged cell may start in another column.
        const std::vector<int>& starts = table->Fmt->ColStarts;
        if (x != 2147483647 && col != newCol && std::max(col, newCol) < int(starts.size()))
          x += starts[size_t(col)] - starts[size_t(newCol)];
        int drawNo = -1, drawOffs = 0, itemNo2 = 0, offs2 = 0;
        nd.FindDrawItemForSel(x, line->Top + line->Height / 2, drawNo, drawOffs, false, false, true);
        if (drawNo >= 0) {
          nd.DrawItem2Item(drawNo, drawOffs, itemNo2, offs2);
          nd.SetSelectionBounds(itemNo2, offs2, itemNo2, offs2);
          next->viewport()->update();
        }
      }
    }
    return;
  }
  const TRVTableCellData* cell = table->GetCell(row, col);
  const int lastRow = row + (cell ? cell->RowSpan() : 1), lastCol = col + (cell ? cell->ColSpan() : 1);
  int offs = -1;
  if ((direction == rvcdLeft && col == 0) || (direction == rvcdUp && row == 0))
    offs = 0;
  else if ((direction == rvcdRight && lastCol >= table->ColCount()) ||
           (direction == rvcdDown && lastRow >= table->RowCount()))
    offs = 1;
  if (offs < 0) return;
  if (outer) outer->setFocus();
  // Setting the outer selection closes this editor.
  outerData->SetSelectionBounds(itemNo, offs, itemNo, offs);
  if (auto* edit = dynamic_cast<TRVEditRVData*>(outerData)) {
    edit->ChangeCaret(false, true, false, false);
    if (TCustomDaruZadeEdit* control = edit->Editor()) control->viewport()->update();
  }
}

// ---- painting

void TRVTableInplaceEdit::paintEvent(QPaintEvent* event) {
  TDaruZadeEdit::paintEvent(event);
  // The editor covers the cell's grid lines where the cell has no border: it draws them itself.
  TRVStyle* style = Style();
  TCustomRVData* root = FRVData ? FRVData->GetAbsoluteRootData() : nullptr;
  if (!style || !FTable || !FCell || !root || (FTable->FOptions & rvtoHideGridLines)) return;
  const bool readOnly = GetReadOnly();
  const TColor color = readOnly ? style->GridReadOnlyColor : style->GridColor;
  const TPenStyle penStyle = readOnly ? style->GridReadOnlyStyle : style->GridStyle;
  if (penStyle == psClear || color == clNone || !(root->GetOptions() & rvoShowGridLines)) return;
  QPainter painter(viewport());
  TCanvas canvas(&painter);
  canvas.Pen.Color = color;
  canvas.Pen.Style = penStyle;
  canvas.Pen.Width = 1;
  canvas.Brush.Style = bsClear;
  const int w = viewport()->width(), h = viewport()->height();
  const bool noBorder = FTable->FCellBorderWidth == 0;
  if (noBorder && FCell->GetRealVAlign() == rvcTop) {
    canvas.Rectangle(0, 0, w, h);
    return;
  }
  const TRVBooleanRect& visible = FCell->FVisibleBorders;
  auto line = [&](int x1, int y1, int x2, int y2) {
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
  };
  if (noBorder || !visible.Left) line(0, 0, 0, h);
  if (noBorder || !visible.Right) line(w - 1, 0, w - 1, h);
  if ((noBorder || !visible.Top) && height() >= FCell->Height()) line(0, 0, w, 0);
  if (noBorder || !visible.Bottom) line(0, h - 1, w, h - 1);
}

// ---- keys and mouse

void TRVTableInplaceEdit::keyPressEvent(QKeyEvent* event) {
  const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
  if (tab && !(event->modifiers() & Qt::ControlModifier)) {
    // Tab walks the cells; Ctrl+Tab types a tab.
    const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
    PostMoveTo(back ? rvcdPrev : rvcdNext);
    event->accept();
    return;
  }
  const bool dialogEnter = EditorOptions & rvoDoNotWantReturns;
  // lifetime: nothing of the editor is touched after (a key, such as Undo, may close it)
  TDaruZadeEdit::keyPressEvent(event);
  // A key the cell editor left unaccepted would go on to the editor under it, which would act on its own
  // document a second time; only Enter left to a dialog's default button goes on.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!(enter && dialogEnter)) event->accept();
}

void TRVTableInplaceEdit::keyReleaseEvent(QKeyEvent* event) {
  TDaruZadeEdit::keyReleaseEvent(event);
  event->accept();
}

void TRVTableInplaceEdit::KeyDown(int key, Qt::KeyboardModifiers shift) {
  FKeyShift = shift;
  const auto reset = qScopeGuard([this] { FKeyShift = {}; });
  TDaruZadeEdit::KeyDown(key, shift);
}

void TRVTableInplaceEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    // The middle button pans nowhere here: its press is dropped, and not passed to the editor under the cell.
    event->accept();
    return;
  }
  if (event->button() == Qt::LeftButton) {
    const auto interval = ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const bool second = FClickTime != 0 && event->timestamp() - FClickTime < interval;
    FClickTime = 0;
    // A quick press after the click that opened the editor is the second press of a double click, where the
    // window system told no double click (the first press went to the control under the cell).
    if (second) return TDaruZadeEdit::mouseDoubleClickEvent(event);
  }
  TDaruZadeEdit::mousePressEvent(event);
}

void TRVTableInplaceEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of the click that opened the editor: a double click, which the opening press no longer
  // makes of a later press.
  if (event->button() == Qt::LeftButton) FClickTime = 0;
  TDaruZadeEdit::mouseDoubleClickEvent(event);
}

void TRVTableInplaceEdit::RelayMouse(const std::function<void(TCustomDaruZade& outer, QPoint at)>& send, int x,
                                     int y) {
  TCustomDaruZade* outer = OuterControl();
  if (!outer) return;
  FRelayingMouse = true;
  QPointer<TRVTableInplaceEdit> self(this);
  const auto done = qScopeGuard([self] {
    if (self) self->FRelayingMouse = false;
  });
  send(*outer, MapToControl(outer, QPoint(x, y)));
}

void TRVTableInplaceEdit::MouseDown(Qt::MouseButton button, const TRVShiftState& shift, int x, int y) {
  // The release of an earlier selection never came: it ends before the new press.
  if (button == Qt::LeftButton && (EditData().State & rvstMakingSelection))
    MouseUp(Qt::LeftButton, TRVShiftState{shift.Keys, shift.Buttons & ~Qt::MouseButtons(Qt::LeftButton)}, x, y);
  QPointer<TRVTableInplaceEdit> self(this);
  TDaruZadeEdit::MouseDown(button, shift, x, y);
  if (!self || button != Qt::LeftButton || !FTable || !FRVData) return;
  // A press on the selection that starts dragging it starts no cell selection.
  if (FRVData->GetAbsoluteRootData()->State & rvstStartingDragDrop) return;
  if (FTable->StartSelecting(FRow, FCol, false))
    if (TCustomDaruZade* outer = OuterControl()) outer->ActivateScrollTimer(false);
}

void TRVTableInplaceEdit::MouseMove(const TRVShiftState& shift, int x, int y) {
  const bool left = shift.Buttons & Qt::LeftButton;
  QPointer<TRVTableInplaceEdit> self(this);
  // The release went to another window: the selection ends as it would have.
  if (!left && (EditData().State & rvstMakingSelection)) MouseUp(Qt::LeftButton, shift, x, y);
  if (!self) return;
  if (left && FTable && FTable->FMakingSelection)
    RelayMouse([&shift](TCustomDaruZade& outer, QPoint at) { outer.MouseMove(shift, at.x(), at.y()); }, x, y);
  if (self) TDaruZadeEdit::MouseMove(shift, x, y);
}

void TRVTableInplaceEdit::MouseUp(Qt::MouseButton button, const TRVShiftState& shift, int x, int y) {
  QPointer<TRVTableInplaceEdit> self(this);
  TDaruZadeEdit::MouseUp(button, shift, x, y);
  if (!self || button != Qt::LeftButton || !FTable || !FTable->FMakingSelection) return;
  RelayMouse(
      [&shift](TCustomDaruZade& outer, QPoint at) {
        // The program heard this release from the editor already.
        auto onUp = std::exchange(outer.OnRVMouseUp, nullptr);
        QPointer<TCustomDaruZade> guard(&outer);
        const auto restore = qScopeGuard([&] {
          if (guard) guard->OnRVMouseUp = std::move(onUp);
        });
        outer.MouseUp(Qt::LeftButton, shift, at.x(), at.y());
      },
      x, y);
  if (self) EndCellSelection();
}

void TRVTableInplaceEdit::EndCellSelection() {
  if (EditData().State & rvstCompletelySelected)
    PostCloseAfterCellSelection();
  else
    SelectCompletely(false);
}

// ---------------------------------------------------------------------------------------------------------------
// The temporal editor

TCustomRVData* TRVTableTemporalEditorData::GetAbsoluteParentData() const {
  return ParentEditor ? ParentEditor->RVData.get() : nullptr;
}

TCustomRVData* TRVTableTemporalEditorData::GetAbsoluteRootData() {
  TCustomRVData* parent = GetAbsoluteParentData();
  return parent ? parent->GetAbsoluteRootData() : this;
}

// List markers and sequence items that join the lists from here find their place in document order through
// the cell: from the front of the lists they would be counted before everything.
void TRVTableTemporalEditorData::GetParentInfo(int& parentItemNo, std::unique_ptr<TRVStoreSubRVData>& location) {
  if (Cell)
    Cell->GetParentInfo(parentItemNo, location);
  else
    TRVEditRVData::GetParentInfo(parentItemNo, location);
}

TRVTableTemporalEditor::TRVTableTemporalEditor(TCustomDaruZadeEdit* parent) : TCustomDaruZadeEdit(parent) {
  setAttribute(Qt::WA_DontShowOnScreen);
  hide();
  RVData->Clear();
  auto data = std::make_unique<TRVTableTemporalEditorData>(this);
  data->ParentEditor = parent;
  auto* root = dynamic_cast<TCustomRVFormattedData*>(data->GetAbsoluteRootData());
  data->UndoList->FRVData = root;
  data->RedoList->FRVData = root;
  RVData = std::move(data);
}

TRVTableTemporalEditor::~TRVTableTemporalEditor() {
  RVData->Clear();
  static_cast<TRVTableTemporalEditorData&>(*RVData).ParentEditor = nullptr;
}

}  // namespace tavrino::rv
