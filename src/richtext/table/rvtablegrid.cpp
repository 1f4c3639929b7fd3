/*
 * Stores a table as rows of cells, where a cell is itself a small formatted document nested in the
 * main one. Rows own their cells, and a null slot marks a position covered by a merged cell, so
 * lookups go through GetMainCell or the row-wise TRVRowMainCells. A cell reaches its table and
 * main document through its row; while an undo record holds it, that path yields null and calls go
 * to the undo list's owner instead. When a cell is being edited, its live content is in the
 * inplace editor, so measuring and painting ask GetRVData first.
 */
#include "richtext/table/rvtablegrid.h"

#include <algorithm>
#include <utility>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvstrings.h"
#include "richtext/document/rvcontrolitem.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvlayout.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rvundo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablerenumber.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino::rv {

TRVDataList::TRVDataList(TCustomRVData*) : Flags(rvflTrim | rvflMouseXYAlwaysCorrect | rvflCanUseCustomPPI) {}

// ---------------------------------------------------------------------------------------------------------------
// TRVItemFormattedData

TCustomRVData* TRVItemFormattedData::GetRootData() {
  // Climbs one parent at a time; a document without a parent is its own root, so the result is
  // never null.
  TCustomRVData* parent = GetParentData();
  return parent ? parent->GetRootData() : this;
}

TCustomRVData* TRVItemFormattedData::GetAbsoluteRootData() {
  TCustomRVData* parent = GetAbsoluteParentData();
  return parent ? parent->GetAbsoluteRootData() : this;
}

// Flags of a nested document cannot be set from outside, so an attempt raises an error instead of
// being ignored.
void TRVItemFormattedData::SetFlags(TRVFlags) { RaiseRVError(TRVError::NotSupportedForItemFormattedData); }

// The rectangle is turned from this document's coordinates to those of the absolute root, which
// does the scrolling into view. The comparison with this matters when the object has no parent: it
// is then its own root, and the call would recurse without end.
void TRVItemFormattedData::ShowRectangle(int left, int top, int width, int height) {
  QRect r(left, top, width, height);
  RotateRectFromDocToScreen(r, rvtrbAbsRoot);
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData());
  if (root && root != this) root->ShowRectangle(r.left(), r.top(), r.width(), r.height());
}

int TRVItemFormattedData::GetNormalCursor() {
  if (IsReallyVerticalText()) return 107;
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData());
  return root && root != this ? root->GetNormalCursor() : 0;
}

QString TRVItemFormattedData::GetURL(int id) {
  auto* root = dynamic_cast<TDaruZadeRVData*>(GetRootData());
  return root ? root->GetURL(id) : QString();
}

TCanvas* TRVItemFormattedData::GetCanvas() {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData());
  return root && root != this ? root->GetCanvas() : nullptr;
}

// Scope guard for renumbering: it counts the markers per list and the items per sequence on
// construction, and on destruction counts again and renumbers what has shrunk. Create it before
// removing content and let it go out of scope afterwards. A null document makes it do nothing.
TRVRenumberFreed::TRVRenumberFreed(TCustomRVData* doc) : FDoc(doc) {
  if (FDoc) Count(FMarkers, FSeqs);
}

void TRVRenumberFreed::Count(std::map<int, int>& markers, std::map<QString, int>& seqs) const {
  if (const TRVMarkerList* list = FDoc->GetMarkers(false))
    for (int i = 0; i < list->Count(); ++i) ++markers[list->Items(i)->ListNo];
  // Sequence names are counted in lower case, so "Figure" and "figure" share one counter; the
  // destructor must compare names the same way.
  if (const TRVSeqList* list = FDoc->GetSeqList(false))
    for (int i = 0; i < list->Count(); ++i) ++seqs[list->Items(i)->SeqName.toLower()];
}

TRVRenumberFreed::~TRVRenumberFreed() {
  // When the document or its root is being cleared, the lists are going away as a whole and
  // renumbering them would be wasted work.
  if (!FDoc || (FDoc->State & rvstClearing) || (FDoc->GetAbsoluteRootData()->State & rvstClearing)) return;
  std::map<int, int> markers;
  std::map<QString, int> seqs;
  Count(markers, seqs);
  // A list whose last marker was removed is missing from the new map, where operator[] yields 0,
  // so it still counts as shrunk. With 5 markers before and 3 now the list is renumbered; with 5
  // and 5, or after additions, it is left alone. Negative list numbers are skipped.
  if (TRVMarkerList* list = FDoc->GetMarkers(false))
    for (const auto& [listNo, before] : FMarkers)
      if (markers[listNo] < before && listNo >= 0) list->RecalcListCounters(0, listNo, FDoc->GetRVStyle());
  if (TRVSeqList* list = FDoc->GetSeqList(false))
    for (const auto& [name, before] : FSeqs)
      if (seqs[name] < before)
        for (int i = 0; i < list->Count(); ++i)
          if (list->Items(i)->SeqName.toLower() == name) {
            // Recalculation starts at the first remaining item of that name, hence the break: one
            // call per sequence is enough.
            list->RecalcCounters(i, FDoc->GetRVStyle());
            break;
          }
}

// ---------------------------------------------------------------------------------------------------------------
// TRVTableCellData

TRVTableCellData::TRVTableCellData(TRVTableRow* row) : TRVItemFormattedData(row) {
  State = 0;
  // A new cell gets one empty text item, so it has a paragraph to place the caret in.
  // HasData(false) still reports such a cell as empty.
  AddNL(QString(), 0, 0);
}

// The thumbnail cache and the table both keep plain pointers to things this cell owns or is. They
// have to be dropped here, before FBackground and the cell are freed, or they would dangle.
TRVTableCellData::~TRVTableCellData() {
  if (FBackground)
    if (TRVThumbnailCache* cache = GetThumbnailCache()) cache->RemoveThumbnail(FBackground.get());
  if (TRVTableItemInfo* table = GetTable())
    if (table->FLastCellMovedAbove == this) table->FLastCellMovedAbove = nullptr;
  Clear();
}

// Null while an undo record holds the cell. GetTable and MainData build on this, so their callers
// must cope with null.
TRVTableRow* TRVTableCellData::Row() const { return ContainerUndoItem ? nullptr : static_cast<TRVTableRow*>(FList); }

TCustomRVData* TRVTableCellData::MainData() const {
  TRVTableRow* row = Row();
  return row && row->FRows ? row->FRows->FMainRVData : nullptr;
}

TRVTableItemInfo* TRVTableCellData::GetTable() const {
  TRVTableRow* row = Row();
  return row && row->FRows ? row->FRows->FTable : nullptr;
}

TCustomRVData* TRVTableCellData::Edit() {
  // An open cell stays as it is: opening it again would move its caret and hand its undo steps to the table.
  int row = -1, col = -1;
  if (TRVTableItemInfo* table = GetTable(); table && !GetEditor() && table->GetCellPosition(this, row, col))
    table->EditCell(row, col);
  // Asked again after EditCell, so the caller gets the editor's document if one was opened and the
  // cell's own otherwise. Changes should be made to the returned object, not to the cell.
  return GetRVData();
}

// While the inplace editor is open on this cell, the content is in the editor's document; code
// that reads items or heights should start from this result.
TCustomRVData* TRVTableCellData::GetRVData() {
  TRVTableItemInfo* table = GetTable();
  TCustomDaruZadeEdit* editor = table ? table->InplaceEditorOf(this) : nullptr;
  return editor ? static_cast<TCustomRVData*>(editor->RVData.get()) : this;
}

QWidget* TRVTableCellData::GetEditor() {
  TRVTableItemInfo* table = GetTable();
  return table ? table->InplaceEditorOf(this) : nullptr;
}

int TRVTableCellData::HPadding() const {
  TRVTableItemInfo* table = GetTable();
  return table ? table->ToPixX(table->FCellHPadding) : 0;
}

int TRVTableCellData::VPadding() const {
  TRVTableItemInfo* table = GetTable();
  return table ? table->ToPixY(table->FCellVPadding) : 0;
}

TColor TRVTableCellData::GetColor() {
  TRVTableItemInfo* table = GetTable();
  return table ? table->GetCellColor(this) : FColor;
}

// The cell's own setting wins, then the row's; if both are default, the content is centred
// vertically.
TRVCellVAlign TRVTableCellData::GetRealVAlign() const {
  if (FVAlign != rvcVDefault) return FVAlign;
  TRVTableRow* row = Row();
  if (row && row->FVAlign != rvcVDefault) return row->FVAlign;
  return rvcMiddle;
}

TRVDocRotation TRVTableCellData::GetRotation() { return IsWinNTFamily ? FRotation : rvrotNone; }

bool TRVTableCellData::KeepTogether() {
  TRVTableRow* row = Row();
  return row && row->FKeepTogether;
}

int TRVTableCellData::GetWidth() { return FWidth - 2 * HPadding(); }
int TRVTableCellData::GetHeight() { return FHeight - 2 * VPadding(); }

// Offsets are the negated position of the content inside the view: table corner, cell position and
// padding added up, then the sign turned. GetVOffs also includes the shift from vertical
// alignment.
int TRVTableCellData::GetHOffs() {
  TRVTableItemInfo* table = GetTable();
  return -(HPadding() + (table ? table->MyClientLeft : 0) + FLeft);
}

int TRVTableCellData::GetVOffs() {
  TRVTableItemInfo* table = GetTable();
  return -(VPadding() + (table ? table->MyClientTop : 0) + GetExtraVOffs() + FTop);
}

namespace {

// The document coordinates of the table item: its draw item's corner.
void TableItemCoords(TRVTableItemInfo* table, int& left, int& top) {
  left = top = 0;
  // Any failure below leaves the corner at 0, 0, which happens for a table that is not in a
  // document or a document that has not been formatted yet.
  if (!table || !table->FRows) return;
  auto* data = dynamic_cast<TCustomRVFormattedData*>(table->FRows->FMainRVData);
  if (!data || !data->DrawItems) return;
  const int itemNo = table->GetMyItemNo();
  if (itemNo < 0) return;
  int drawItemNo = -1;
  data->Item2FirstDrawItem(itemNo, drawItemNo);
  if (drawItemNo < 0 || drawItemNo >= data->DrawItems->Count()) return;
  left = (*data->DrawItems)[drawItemNo]->Left;
  top = (*data->DrawItems)[drawItemNo]->Top;
}

}  // namespace

// Adds up the main document's origin, the table's corner, the cell's place in the table, the
// padding and the alignment shift. With tables inside tables the main document is itself a cell,
// so the call climbs through all the levels. GetOriginEx is the same sum over GetOriginEx of the
// main document, and the two must be kept in step.
void TRVTableCellData::GetOrigin(int& left, int& top) {
  TRVTableItemInfo* table = GetTable();
  int x0 = 0, y0 = 0;
  if (table)
    if (auto* main = dynamic_cast<TCustomRVFormattedData*>(MainData())) main->GetOrigin(x0, y0);
  int l = 0, t = 0;
  TableItemCoords(table, l, t);
  left = l + x0 + HPadding() + FLeft;
  top = t + y0 + VPadding() + FTop + GetExtraVOffs();
}

void TRVTableCellData::GetOriginEx(int& left, int& top) {
  TRVTableItemInfo* table = GetTable();
  int x0 = 0, y0 = 0;
  if (table)
    if (auto* main = dynamic_cast<TCustomRVFormattedData*>(MainData())) main->GetOriginEx(x0, y0);
  int l = 0, t = 0;
  TableItemCoords(table, l, t);
  left = l + x0 + HPadding() + FLeft;
  top = t + y0 + VPadding() + FTop + GetExtraVOffs();
}

// Gives the downward shift that vertical alignment adds on top of the padding. The editor's
// document height already includes the padding, while the cell's own does not, hence the
// correction for own content. With FHeight 100, padding 5 and text 40 high, middle gives (100 -
// 40) / 2 - 5 = 25 for the cell and (100 - 50) / 2 = 25 for the editor, so the text does not jump
// when editing starts. Rotated cells get 0.
int TRVTableCellData::GetExtraVOffs() {
  if (GetRotation() != rvrotNone) return 0;
  auto* content = dynamic_cast<TCustomRVFormattedData*>(GetRVData());
  const int docHeight = content ? content->DocumentHeight : 0;
  const bool own = content == this;
  switch (GetRealVAlign()) {
    case rvcMiddle:
      return (FHeight - docHeight) / 2 - (own ? VPadding() : 0);
    case rvcBottom:
      return FHeight - docHeight - (own ? 2 * VPadding() : 0);
    default:
      return 0;
  }
}

// A cell turned by a quarter has its text running vertically, so its document height says nothing
// about the height it needs. The table option to ignore content works only with a preferred height
// above 0, because otherwise nothing would define the height.
bool TRVTableCellData::CanUseContentHeight() {
  if (FRotation == rvrot90 || FRotation == rvrot270) return false;
  TRVTableItemInfo* table = GetTable();
  return !(table && (table->FOptions & rvtoIgnoreContentHeight) && FBestHeight > 0);
}

int TRVTableCellData::GetCellHeight() {
  int h = 0;
  if (CanUseContentHeight()) {
    auto* content = dynamic_cast<TCustomRVFormattedData*>(GetRVData());
    // The editor's height contains the padding above and below, which is taken off to match what
    // the cell itself would report.
    h = content && content != this ? content->DocumentHeight - 2 * VPadding() : DocumentHeight;
  }
  if (FBestHeight > 0) {
    TRVTableItemInfo* table = GetTable();
    const int best = table ? table->ToPixY(FBestHeight) : FBestHeight;
    // The preferred height is a minimum: content of 80 pixels with a preferred 50 gives 80,
    // content of 30 gives 50.
    h = std::max(h, best);
  }
  return h;
}

// Returns the narrowest width at which the content fits, without padding. Empty documents and
// quarter-turned cells give 0, and a single empty text item needs just its paragraph indents.
// Other content is measured, and a measured 0 is replaced by 10 so that the column does not
// vanish.
int TRVTableCellData::GetMinWidth(const TRVScreenAndDevice* sad, TCanvas* canvas) {
  TCustomRVData* d = GetRVData();
  const bool vertical = FRotation == rvrot90 || FRotation == rvrot270;
  if (d->ItemCount() == 0 || vertical) return 0;
  if (d->ItemCount() == 1 && d->GetItem(0)->StyleNo >= 0 && d->GetItem(0)->ItemText.isEmpty()) {
    TRVStyle* style = GetRVStyle();
    if (!style) return 0;
    const TParaInfo* para = style->ParaStyles().Items(d->GetItem(0)->ParaNo);
    return style->GetAsDevicePixelsX(para->LeftIndent, sad) + style->GetAsDevicePixelsX(para->RightIndent, sad) +
           style->GetAsDevicePixelsX(para->FirstIndent, sad);
  }
  auto* content = dynamic_cast<TCustomRVFormattedData*>(d);
  int w = content ? content->CalculateMinDocWidthPlus(0, sad, canvas) : 0;
  // A cell is not wrapped inside its words: the widest word of each text item counts too.
  TCanvas* measure = canvas ? canvas : GetFormatCanvas();
  int firstParaItemNo = -1;
  for (int i = 0; content && i < content->ItemCount() && measure; ++i)
    if (content->GetItem(i)->StyleNo >= 0 && !content->IsInvisibleItem(i))
      w = std::max(w, content->CalculateEmptyParaSectionWidth(i, firstParaItemNo, sad, measure, false) +
                          content->WidestUnbreakablePiece(i, measure));
  return w == 0 ? 10 : w;
}

bool TRVTableCellData::HasData(bool checkStyles) {
  TCustomRVData* content = GetRVData();
  if (content->ItemCount() > 1) return true;
  if (content->ItemCount() == 0) return false;
  TCustomRVItemInfo* item = content->GetItem(0);
  if (item->Checkpoint) return true;
  if (checkStyles) return !(item->StyleNo == 0 && item->ParaNo == 0 && item->ItemText.isEmpty());
  if (item->StyleNo < 0) return true;
  return !item->ItemText.isEmpty();
}

void TRVTableCellData::AssignAttributesFrom(const TRVTableCellData& cell, bool includeSize, int divColSpan,
                                            int divRowSpan) {
  FColor = cell.FColor;
  FBorderColor = cell.FBorderColor;
  FBorderLightColor = cell.FBorderLightColor;
  FVisibleBorders = cell.FVisibleBorders;
  FVAlign = cell.FVAlign;
  SetBackgroundImage(cell.BackgroundImage());
  SetBackgroundStyle(cell.BackgroundStyle());
  FBackgroundImageFileName = cell.FBackgroundImageFileName;
  FRotation = cell.FRotation;
  FHint = cell.FHint;
  FTag = cell.FTag;
  // The divisors share the preferred size among the parts of a split cell: a width of 120 over 3
  // columns gives 40 each, and a percentage of -60 gives -20. Integer division drops the
  // remainder, and a divisor below 1 is treated as 1.
  if (includeSize) {
    FBestWidth = cell.FBestWidth / std::max(divColSpan, 1);
    FBestHeight = cell.FBestHeight / std::max(divRowSpan, 1);
  }
}

void TRVTableCellData::AssignSizeFrom(const TRVTableCellData& cell) {
  FLeft = cell.FLeft;
  FTop = cell.FTop;
  FWidth = cell.FWidth;
  FHeight = cell.FHeight;
}

// Call after any change of the cell's colour or picture, so that an open inplace editor and the
// animated backgrounds of the main document follow it. A cell outside a table has nothing to
// refresh.
void TRVTableCellData::AfterBackgroundChange() {
  TRVTableItemInfo* table = GetTable();
  if (!table) return;
  table->RefreshInplaceBackground(this);
  if (auto* main = dynamic_cast<TCustomRVFormattedData*>(MainData())) main->ResetAniBackground();
}

void TRVTableCellData::SetColor(TColor value) {
  FColor = value;
  AfterBackgroundChange();
}

void TRVTableCellData::AssignBackgroundImage(const TGraphic* graphic, bool copy) {
  if (graphic && graphic == BackgroundImage()) return;
  TRVTableItemInfo* table = GetTable();
  TCustomRVData* main = table ? MainData() : nullptr;
  // The background object exists just for cells that need one. Clearing a picture that was never
  // set must not create it, and one that ends up empty is freed below.
  if (!FBackground) {
    if (!graphic || graphic->Empty()) return;
    FBackground = std::make_unique<TRVBackground>(false);
  }
  if (copy || !graphic)
    FBackground->AssignImage(graphic, main, FBackground.get());
  else
    FBackground->AssignImage(graphic, main, FBackground.get());
  if (FBackground->Empty()) FBackground.reset();
  AfterBackgroundChange();
}

void TRVTableCellData::SetBackgroundStyle(TRVItemBackgroundStyle value) {
  if (value == BackgroundStyle()) return;
  if (!FBackground) {
    // Without a background object the style already reads as plain colour, so there is nothing to
    // store.
    if (value == rvbsColor) return;
    FBackground = std::make_unique<TRVBackground>(false);
  }
  // A thumbnail was drawn for the old style and cannot be reused. It leaves the cache before it is
  // freed, so the cache does not keep an entry for it.
  if (FBackground->HasThumbnail()) {
    if (TRVThumbnailCache* cache = GetThumbnailCache()) cache->RemoveThumbnail(FBackground.get());
    FBackground->FreeThumbnail();
  }
  FBackground->SetItemBackStyle(value);
  if (FBackground->Empty()) FBackground.reset();
  AfterBackgroundChange();
}

// Describes where this document sits in its parent: the table's item number plus the row and
// column. Both outputs are reset first, so a cell without a table reports -1 and a null location.
void TRVTableCellData::GetParentInfo(int& parentItemNo, std::unique_ptr<TRVStoreSubRVData>& location) {
  parentItemNo = -1;
  location.reset();
  TRVTableItemInfo* table = GetTable();
  if (!table) return;
  parentItemNo = table->GetMyItemNo();
  int row = -1, col = -1;
  if (table->GetCellPosition(this, row, col)) location = std::make_unique<TRVTableStoreSubRVData>(row, col);
}

// Passes its own hint upward in place of the one received, because the innermost hint takes
// precedence; if the parents return nothing, the cell's hint is used directly.
QString TRVTableCellData::GetItemHint(TCustomRVData* rvData, int itemNo, const QString& upperRVDataHint) {
  TCustomRVData* parent = GetAbsoluteParentData();
  QString hint = parent ? parent->GetItemHint(rvData, itemNo, FHint) : QString();
  if (hint.isEmpty()) hint = FHint;
  return hint;
}

// Records which nested document holds the selection. The table is told first to choose this cell,
// then a previously chosen document is released before the new one is stored, so two nested
// documents are not selected at once.
void TRVTableCellData::AssignChosenRVData(TCustomRVFormattedData* rvData, TCustomRVItemInfo* item) {
  if (TRVTableItemInfo* table = GetTable()) {
    int row = -1, col = -1;
    if (table->GetCellPosition(this, row, col)) table->ChooseCell(row, col);
  }
  TRVItemFormattedData::AssignChosenRVData(rvData, item);
  if (rvData != FChosenRVData && FChosenRVData) UnassignChosenRVData(FChosenRVData);
  FChosenRVData = rvData;
  FChosenItem = item;
}

void TRVTableCellData::UnassignChosenRVData(TCustomRVFormattedData* rvData) {
  TRVItemFormattedData::UnassignChosenRVData(rvData);
  // Deselecting a nested cell makes it call this method again through its main document. The state
  // flag stops that loop, and the Restore object clears it on every way out, exceptions included.
  if (State & rvstUnAssigningChosen) return;
  State |= rvstUnAssigningChosen;
  struct Restore {
    TRVTableCellData* cell;
    ~Restore() { cell->State &= ~TRVStates(rvstUnAssigningChosen); }
  } restore{this};
  // The argument may be the stored document or the editor document that stands in for it, so both
  // are accepted.
  if (FChosenRVData && (rvData == FChosenRVData || rvData == FChosenRVData->GetRVData())) {
    if (auto* chosen = dynamic_cast<TCustomRVFormattedData*>(FChosenRVData->GetRVData()))
      chosen->Deselect(nullptr, false);
    FChosenRVData = nullptr;
    if (FChosenItem) FChosenItem->CleanUpChosen();
    FChosenItem = nullptr;
  }
}

void TRVTableCellData::Deselect(TCustomRVItemInfo* newPartiallySelected, bool makeEvent) {
  TCustomRVFormattedData::Deselect(newPartiallySelected, makeEvent);
  // A cell in an undo record has no parent to notify, and the flag stops a second entry while the
  // parent's answer is on its way back.
  if (ContainerUndoItem || (State & rvstDeselecting)) return;
  State |= rvstDeselecting;
  struct Restore {
    TRVTableCellData* cell;
    ~Restore() { cell->State &= ~TRVStates(rvstDeselecting); }
  } restore{this};
  // The parent drops its chosen document only when nothing stays selected; a non-null
  // newPartiallySelected means that a selection inside this cell continues.
  if (!newPartiallySelected && GetTable())
    if (auto* main = dynamic_cast<TCustomRVFormattedData*>(MainData())) main->UnassignChosenRVData(this);
}

void TRVTableCellData::AdjustFocus(int newFocusedItemNo, TCustomRVFormattedData* topLevelRVData, int topLevelItemNo) {
  TRVItemFormattedData::AdjustFocus(newFocusedItemNo, topLevelRVData, topLevelItemNo);
  TRVTableItemInfo* table = GetTable();
  if (!table) return;
  int row = -1, col = -1;
  if (table->GetCellPosition(this, row, col)) table->SetFocusedCell(row, col, topLevelRVData, topLevelItemNo);
}

void TRVTableCellData::ControlAction(TCustomRVData* rvData, TRVControlAction action, int itemNo,
                                     TCustomRVItemInfo* item) {
  auto* control = dynamic_cast<TRVControlItemInfo*>(item);
  if (!control) return;
  QObject* widget = control->Control();
  ControlAction2(rvData, action, itemNo, widget);
}

// Outside the undo list the call goes straight to the absolute root, skipping the levels between.
// For a parked cell, destruction is reported as rvcaDestroyInUndoList with item number -1, since
// the item no longer has a place in the document.
void TRVTableCellData::ControlAction2(TCustomRVData* rvData, TRVControlAction action, int itemNo, QObject*& control) {
  // A cell parked in an undo record reports to the document whose undo list holds it.
  if (ContainerUndoItem) {
    if (TCustomRVFormattedData* owner = ContainerUndoItem->GetUndoListOwnerRVData())
      owner->ControlAction2(rvData, action == rvcaDestroy ? rvcaDestroyInUndoList : action, -1, control);
    return;
  }
  TRVTableItemInfo* table = GetTable();
  if (!table || !MainData()) return;
  MainData()->GetAbsoluteRootData()->ControlAction2(rvData, action, itemNo, control);
}

// Unlike ControlAction2, this goes up one level at a time, so each enclosing document gets the
// call before its own parent does.
void TRVTableCellData::ItemAction(TRVItemAction action, TCustomRVItemInfo* item, TRVRawByteString& text,
                                  TCustomRVData* rvData) {
  if (ContainerUndoItem) {
    if (TCustomRVFormattedData* owner = ContainerUndoItem->GetUndoListOwnerRVData())
      owner->ItemAction(action, item, text, rvData);
    return;
  }
  TRVTableItemInfo* table = GetTable();
  if (table && MainData()) MainData()->ItemAction(action, item, text, rvData);
}

TRVOptions TRVTableCellData::GetOptions() {
  TCustomRVFormattedData* owner = ContainerUndoItem ? ContainerUndoItem->GetUndoListOwnerRVData() : nullptr;
  const TRVOptions options = owner ? owner->GetOptions() : TCustomRVFormattedData::GetOptions();
  // The client-width option is removed because the width of a cell's text is set by the table
  // layout, not by a window.
  return options & ~TRVOptions(rvoClientTextWidth);
}

// Null when the cell is in an undo record or its table is not yet an item of a document: there is
// no list the markers could belong to. Callers must expect null even with allowCreate. GetSeqList
// follows the same rule.
TRVMarkerList* TRVTableCellData::GetMarkers(bool allowCreate) {
  TRVTableItemInfo* table = GetTable();
  if (ContainerUndoItem || !table || table->GetMyItemNo() < 0) return nullptr;
  return TCustomRVFormattedData::GetMarkers(allowCreate);
}

TRVSeqList* TRVTableCellData::GetSeqList(bool allowCreate) {
  TRVTableItemInfo* table = GetTable();
  if (ContainerUndoItem || !table || table->GetMyItemNo() < 0) return nullptr;
  return TCustomRVFormattedData::GetSeqList(allowCreate);
}

void TRVTableCellData::ResetSubCoords() {
  TCustomRVFormattedData::ResetSubCoords();
  if (auto* parent = dynamic_cast<TCustomRVFormattedData*>(GetParentData())) parent->ResetSubCoords();
  if (TRVTableItemInfo* table = GetTable()) table->ResetSubCoords();
}

void TRVTableCellData::ConvertToDifferentUnits(TRVStyleUnits newUnits, TRVStyle* rvStyle, bool convertItems) {
  TCustomRVFormattedData::ConvertToDifferentUnits(newUnits, rvStyle, convertItems);
  FBestHeight = TRVStyle::GetAsDifferentUnitsOf(rvStyle, FBestHeight, newUnits);
  // A negative preferred width is a percentage and has no unit, so only positive widths are
  // converted.
  if (FBestWidth > 0) FBestWidth = TRVStyle::GetAsDifferentUnitsOf(rvStyle, FBestWidth, newUnits);
}

// The order matters: the thumbnail cache, the live spelling and the table are all reached through
// the row, so they are dealt with first. ContainerUndoItem and FList change last, and from then on
// Row returns null.
void TRVTableCellData::MovingToUndoList(TRVUndoInfo* containerUndoItem) {
  if (FBackground) {
    if (TRVThumbnailCache* cache = GetThumbnailCache()) cache->RemoveThumbnail(FBackground.get());
    FBackground->FreeThumbnail();
  }
  if (auto* root = dynamic_cast<TDaruZadeRVData*>(GetAbsoluteRootData()))
    if (TCustomDaruZade* control = root->DaruZade()) control->RemoveRVDataFromLiveSpelling(this);
  if (TRVTableItemInfo* table = GetTable())
    if (table->FLastCellMovedAbove == this) table->FLastCellMovedAbove = nullptr;
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->MovingToUndoList(i, this, containerUndoItem);
  ContainerUndoItem = containerUndoItem;
  FList = nullptr;
}

void TRVTableCellData::MovingFromUndoList() {
  // The link to a row is not restored here; it is set when SetItem or InsertCellObject puts the
  // cell into one, and until then the cell has no table.
  ContainerUndoItem = nullptr;
  // The items come back without being inserted anew, so an animated picture makes again the animator it
  // freed on its way to the undo list.
  for (int i = 0; i < ItemCount(); ++i) {
    GetItem(i)->MovingFromUndoList(i, this);
    GetItem(i)->UpdateAnimator(this);
  }
}

void TRVTableCellData::DrawCellBackground(TBitmap& bmp, const QRect& r, TColor color, TRVGraphicInterface& gi,
                                          bool allowThumbnails) {
  if (!FBackground) return;
  TCanvas canvas(&bmp.Image);
  // The bitmap covers just r, so the picture is shifted by the negated corner of r while its full
  // size stays that of the cell. Parts painted for neighbouring items therefore join without a
  // seam.
  FBackground->Draw(canvas, QRect(0, 0, r.width(), r.height()), 0, 0, -r.left(), -r.top(), FWidth, FHeight, color,
                    false, false, gi, this, FBackground.get(), allowThumbnails);
}

// The table's picture placed over the whole table, seen through the cell rectangle r.
void TRVTableCellData::DrawTableBackground(TRVTableItemInfo& table, TBitmap& bmp, const QRect& r, TColor color,
                                           TRVGraphicInterface& gi, bool allowThumbnails) {
  TCanvas canvas(&bmp.Image);
  table.FBackground->Draw(canvas, QRect(0, 0, r.width(), r.height()), 0, 0, -(r.left() + FLeft), -(r.top() + FTop),
                          table.Fmt->FWidth, table.Fmt->FHeight, color, false, false, gi, this, table.FBackground.get(),
                          allowThumbnails);
}

// Finds what lies behind one item, as either a plain colour or a bitmap when useBitmap comes back
// true. It looks from the top layer down: paragraph colour, selection, cell, table, and then the
// main document, stopping at the first opaque layer. Semitransparent pictures are painted over the
// result on the way back.
void TRVTableCellData::GetItemBackground(int itemNo, const QRect& rIn, bool makeImageRect, TColor& color,
                                         std::unique_ptr<TBitmap>& bmp, bool& useBitmap, TRVGraphicInterface& gi,
                                         bool allowPictures, bool allowThumbnails) {
  useBitmap = false;
  TCustomRVData* content = GetRVData();
  TRVStyle* style = GetRVStyle();
  TRVTableItemInfo* table = GetTable();
  if (!style || !table) {
    color = FColor;
    return;
  }
  color = style->ParaStyles().Items(content->GetItem(itemNo)->ParaNo)->Background.Color;
  if (color != clNone) return;
  if ((State & rvstCompletelySelected) || table->IsInsideDocSelection()) {
    color = style->SelColor;
    if (color != clNone) return;
  }
  color = FColor;
  QRect r = rIn;
  // The caller's rectangle is replaced by the item's picture area without its borders, provided
  // the item has been laid out; otherwise the given one stays.
  if (makeImageRect) {
    auto* own = dynamic_cast<TCustomRVFormattedData*>(content);
    TCustomRVItemInfo* item = content->GetItem(itemNo);
    if (own && own->DrawItems && item->DrawItemNo >= 0 && item->DrawItemNo < own->DrawItems->Count()) {
      const TRVDrawLineInfo* dli = (*own->DrawItems)[item->DrawItemNo];
      r = QRect(dli->Left + style->GetAsPixels(item->GetBorderWidth()), dli->Top + style->GetAsPixels(item->GetBorderHeight()),
                item->GetImageWidth(style), item->GetImageHeight(style));
    }
  }
  // The cell editor stands lower in the cell by the vertical alignment's offset; the cell's own content takes
  // that offset from being turned into the cell, which for the editor's content would count it twice.
  if (content != this) r.translate(0, GetExtraVOffs());
  // One extra pixel on each side keeps rounding in the rotation from leaving an uncovered edge.
  if (GetRotation() != rvrotNone) r.adjust(-1, -1, 1, 1);
  if (content == this || GetRotation() != rvrotNone) RotateRectFromDocToScreen(r, rvtrbLocal);
  if (content == this) r.translate(HPadding(), VPadding());
  enum Mode { None, Colour, Picture, SemiPicture };
  const bool cellPicture = BackgroundStyle() != rvbsColor && BackgroundImage() && allowPictures;
  // A picture counts as see-through only if the cell has no colour of its own, because a colour
  // would fill the gaps and hide the layers below.
  Mode mode = cellPicture ? ((FColor == clNone && FBackground->IsSemitransparent()) ? SemiPicture : Picture)
                          : (FColor != clNone ? Colour : None);
  if (mode == Colour) return;
  // Makes the bitmap the size of r and fills it with c unless c is clNone. A bitmap passed in by
  // the caller is reused.
  auto prepare = [&](TColor c) {
    if (!bmp) bmp = std::make_unique<TBitmap>();
    bmp->SetSize(r.width(), r.height());
    if (c != clNone) {
      TCanvas canvas(&bmp->Image);
      gi.FillColorRect(canvas, QRect(0, 0, r.width(), r.height()), c);
    }
    useBitmap = true;
  };
  if (mode == Picture) {
    prepare(color);
    DrawCellBackground(*bmp, r, color, gi, allowThumbnails);
    return;
  }
  const TColor paraColor = table->GetTableColor(false);
  const bool tablePicture = table->BackgroundStyle() != rvbsColor && table->BackgroundImage() && allowPictures;
  Mode tableMode = tablePicture ? ((paraColor == clNone && table->FBackground->IsSemitransparent()) ? SemiPicture : Picture)
                                : (paraColor != clNone ? Colour : None);
  if (tableMode == Colour) {
    color = paraColor;
    // From here on mode is None or SemiPicture, as Colour and Picture have returned. With None the
    // table's colour is the whole answer and no bitmap is needed.
    if (mode == None) return;
    prepare(color);
    DrawCellBackground(*bmp, r, color, gi, allowThumbnails);
    return;
  }
  if (tableMode == Picture) {
    color = paraColor;
    prepare(color);
    DrawTableBackground(*table, *bmp, r, color, gi, allowThumbnails);
    // The cell's picture goes over the table's with clNone, so that the layer just painted is not
    // covered by a fill.
    if (mode != None) DrawCellBackground(*bmp, r, clNone, gi, allowThumbnails);
    return;
  }
  // What lies under the table itself.
  if (auto* main = dynamic_cast<TCustomRVFormattedData*>(MainData())) {
    int l = 0, t = 0;
    TableItemCoords(table, l, t);
    // Moves the rectangle from cell coordinates to those of the main document: a cell at 50, 20 in
    // a table at 10, 100 adds 60 and 120.
    const QRect under = r.translated(l + FLeft, t + FTop);
    main->GetItemBackground(table->GetMyItemNo(), under, false, color, bmp, useBitmap, gi,
                            allowPictures && main->GetRotation() == rvrotNone, allowThumbnails);
  }
  if (tableMode == SemiPicture) {
    // The main document may have answered with a colour alone; it is then turned into a filled
    // bitmap so that there is something to paint the picture on.
    if (!useBitmap) prepare(color);
    DrawTableBackground(*table, *bmp, r, table->FColor, gi, allowThumbnails);
  }
  if (mode == None) return;
  if (!useBitmap) prepare(color);
  DrawCellBackground(*bmp, r, clNone, gi, allowThumbnails);
}

// ---------------------------------------------------------------------------------------------------------------
// TRVTableRow

TRVTableRow::TRVTableRow(int nCols, TRVTableRows* rows, TCustomRVData* mainRVData)
    : TRVDataList(mainRVData), FRows(rows) {
  FCells.reserve(size_t(std::max(nCols, 0)));
  for (int i = 0; i < nCols; ++i) Add();
}

// Cells are held as plain pointers, so the row deletes them itself. Each slot is set to null at
// once, so no freed pointer remains visible in the row while later cells are destroyed.
TRVTableRow::~TRVTableRow() {
  for (TRVTableCellData*& cell : FCells) {
    delete cell;
    cell = nullptr;
  }
}

TCustomRVData* TRVTableRow::GetParentRVData() const { return FRows ? FRows->FMainRVData : nullptr; }

TRVTableCellData* TRVTableRow::Add() { return Insert(Count()); }

// The new cell stays in the unique_ptr until the slot exists, so it is not leaked if growing the
// vector throws.
TRVTableCellData* TRVTableRow::Insert(int index) {
  auto cell = std::make_unique<TRVTableCellData>(this);
  FCells.insert(FCells.begin() + index, cell.get());
  return cell.release();
}

// Takes ownership and links the cell to this row; null makes the slot a covered one. The old cell
// is destroyed on return, after the slot already holds its replacement.
void TRVTableRow::SetItem(int index, std::unique_ptr<TRVTableCellData> cell) {
  if (cell) cell->FList = this;
  std::unique_ptr<TRVTableCellData> old(FCells[size_t(index)]);
  FCells[size_t(index)] = cell.release();
}

// Hands the cell to the caller and leaves a null slot, so the column count stays the same. Use
// Delete to remove the column position as well.
std::unique_ptr<TRVTableCellData> TRVTableRow::Extract(int index) {
  return std::unique_ptr<TRVTableCellData>(std::exchange(FCells[size_t(index)], nullptr));
}

void TRVTableRow::InsertEmptySlot(int index) { FCells.insert(FCells.begin() + index, nullptr); }

void TRVTableRow::InsertCellObject(int index, std::unique_ptr<TRVTableCellData> cell) {
  if (cell) cell->FList = this;
  FCells.insert(FCells.begin() + index, cell.get());
  cell.release();
}

void TRVTableRow::Delete(int index) {
  std::unique_ptr<TRVTableCellData> old(FCells[size_t(index)]);
  FCells.erase(FCells.begin() + index);
}

// Cells spanning several rows are left out, since their height is shared with the rows below.
TRVStyleLength TRVTableRow::GetBestHeight() const {
  TRVStyleLength best = 0;
  for (const TRVTableCellData* cell : FCells)
    if (cell && cell->FRowSpan <= 1) best = std::max(best, cell->FBestHeight);
  return best;
}

int TRVTableRow::GetHeight() const {
  int h = 0;
  for (TRVTableCellData* cell : FCells)
    if (cell && cell->FRowSpan <= 1) h = std::max(h, cell->GetCellHeight());
  // A row whose cells all span further down or have no height still gets 10 pixels, so it remains
  // visible.
  return h == 0 ? 10 : h;
}

// Tells whether a cell starting in this row ends within the given rows. For rows 2 to 4 (topRow 2,
// rowCount 3), a cell starting in row 3 with a span of 2 ends at 4 and counts; with a span of 3 it
// ends at 5 and does not.
bool TRVTableRow::HasCellsInsideSpan(int row, int topRow, int rowCount) const {
  if (row < topRow) return false;
  for (const TRVTableCellData* cell : FCells)
    if (cell && row + cell->FRowSpan - 1 <= topRow + rowCount - 1) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------------------------
// TRVTableRows

TRVTableRows::TRVTableRows(int nRows, int nCols, TCustomRVData* mainRVData, TRVTableItemInfo* table)
    : FMainRVData(mainRVData), FTable(table) {
  Reset(nRows, nCols);
}

TRVTableRows::~TRVTableRows() = default;

void TRVTableRows::Reset(int nRows, int nCols) {
  Clear();
  FRows.reserve(size_t(std::max(nRows, 0)));
  for (int i = 0; i < nRows; ++i) Add(nCols);
}

TRVTableRow* TRVTableRows::Add(int nCols) { return Insert(Count(), nCols); }

TRVTableRow* TRVTableRows::Insert(int index, int nCols) {
  auto row = std::make_unique<TRVTableRow>(nCols, this, FMainRVData);
  TRVTableRow* p = row.get();
  FRows.insert(FRows.begin() + index, std::move(row));
  return p;
}

// The row's back pointer must be changed to this grid, because its cells find their table and main
// document through it.
void TRVTableRows::InsertRowObject(int index, std::unique_ptr<TRVTableRow> row) {
  row->FRows = this;
  FRows.insert(FRows.begin() + index, std::move(row));
}

std::unique_ptr<TRVTableRow> TRVTableRows::ExtractRow(int index) {
  std::unique_ptr<TRVTableRow> row = std::move(FRows[size_t(index)]);
  FRows.erase(FRows.begin() + index);
  return row;
}

void TRVTableRows::DeleteRow(int index) { FRows.erase(FRows.begin() + index); }

// Looks at the first row alone, relying on all rows having the same number of slots.
bool TRVTableRows::Empty() const { return FRows.empty() || FRows[0]->Count() == 0; }

// Finds the cell that covers a position, with its top left corner in mRow and mCol, or null and
// -1, -1. In each row from aRow upward it walks left to the nearest cell and tests whether its
// spans reach the position. For a 2 by 2 cell at 0, 0 and the position 1, 1, row 1 has no cell,
// and row 0 leads to column 0, where 1 < 2 holds both ways.
TRVTableCellData* TRVTableRows::GetMainCell(int aRow, int aCol, int& mRow, int& mCol) const {
  mRow = aRow;
  mCol = aCol;
  auto none = [&]() -> TRVTableCellData* {
    mRow = mCol = -1;
    return nullptr;
  };
  if (aRow < 0 || aRow >= Count() || aCol < 0 || aCol >= GetItem(aRow)->Count()) return none();
  if (TRVTableCellData* cell = GetItem(aRow)->GetItem(aCol)) return cell;
  // A grid broken by a failed read may have no covering cell: the walk stops at row 0.
  while (mRow >= 0) {
    const TRVTableRow* row = GetItem(mRow);
    if (mCol >= row->Count()) return none();
    while (mCol > 0 && !row->GetItem(mCol)) --mCol;
    TRVTableCellData* cell = row->GetItem(mCol);
    if (cell && aCol - mCol < cell->FColSpan && aRow - mRow < cell->FRowSpan) return cell;
    // The next row up is searched from the original column again, not from where the last walk
    // ended.
    mCol = aCol;
    --mRow;
  }
  return none();
}

// Gives the same answer as GetMainCell for one fixed row, but remembers for each row above how far
// it was read and the last cell found there. Asking for columns from left to right thus reads each
// slot about once. The grid must not change during the object's life, as the remembered columns
// would no longer match.
TRVTableCellData* TRVRowMainCells::Get(int col, int& mRow, int& mCol) {
  mRow = FRow;
  mCol = col;
  if (FRow < 0 || FRow >= FRows.Count() || col < 0 || col >= FRows.GetItem(FRow)->Count()) {
    mRow = mCol = -1;
    return nullptr;
  }
  if (TRVTableCellData* cell = FRows.GetItem(FRow)->GetItem(col)) return cell;
  for (int r = FRow; r >= 0; --r) {
    const TRVTableRow* row = FRows.GetItem(r);
    if (col >= row->Count()) break;
    if (FRead.size() <= size_t(FRow - r)) FRead.resize(size_t(FRow - r) + 1);
    TRead& read = FRead[size_t(FRow - r)];
    // Going back to an earlier column discards this row's memory, because the stored cell may lie
    // to the right of the new column.
    if (col < read.Upto) read = TRead();
    for (int c = read.Upto + 1; c <= col; ++c)
      if (row->GetItem(c)) read.Own = c;
    read.Upto = col;
    // GetMainCell's walk to the left ends at the nearest cell, or at column 0.
    const int own = std::max(read.Own, 0);
    TRVTableCellData* cell = row->GetItem(own);
    if (cell && col - own < cell->FColSpan && FRow - r < cell->FRowSpan) {
      mRow = r;
      mCol = own;
      return cell;
    }
  }
  mRow = mCol = -1;
  return nullptr;
}

int TRVTableRows::GetMinColWidth(int col, const TRVScreenAndDevice* sad, TCanvas* canvas) const {
  int w = 0;
  for (const auto& row : FRows) {
    TRVTableCellData* cell = row->GetItem(col);
    // Cells spanning several columns are skipped, as their width cannot be assigned to this column
    // alone.
    if (cell && cell->FColSpan <= 1)
      w = std::max(w, FTable ? FTable->CellMinWidth(cell, sad, canvas) : cell->GetMinWidth(sad, canvas));
  }
  return w;
}

// A percentage width on a merged cell is credited to its last column. A cell in column 1 with a
// span of 2 and a width of -40 makes column 2 a percentage column, but not column 1.
bool TRVTableRows::IsPercentCol(int col) const {
  for (int r = 0; r < Count(); ++r) {
    const TRVTableRow* row = GetItem(r);
    if (TRVTableCellData* cell = row->GetItem(col)) {
      if (cell->FColSpan <= 1 && cell->FBestWidth < 0) return true;
      continue;
    }
    int mr = 0, mc = 0;
    TRVTableCellData* main = GetMainCell(r, col, mr, mc);
    if (!main || main->FBestWidth >= 0) continue;
    bool endsHere = col == row->Count() - 1 || row->GetItem(col + 1);
    if (!endsHere) {
      int mr2 = 0, mc2 = 0;
      endsHere = GetMainCell(r, col + 1, mr2, mc2) != main;
    }
    if (endsHere) return true;
  }
  return false;
}

int TRVTableRows::GetPercentColWidth(int col, int width) const {
  int w = 0;
  for (const auto& row : FRows) {
    TRVTableCellData* cell = row->GetItem(col);
    // Widths below 0 are percentages: -25 of a width of 600 gives 150. The product is taken in 64
    // bits so that large widths do not overflow.
    if (cell && cell->FColSpan <= 1 && cell->FBestWidth < 0)
      w = std::max(w, int(int64_t(width) * -cell->FBestWidth / 100));
  }
  return w;
}

int TRVTableRows::GetFixedColBestWidth(int col) const {
  int w = 0;
  for (const auto& row : FRows) {
    TRVTableCellData* cell = row->GetItem(col);
    if (!cell || cell->FColSpan > 1) continue;
    // A single percentage cell makes the fixed width of the whole column meaningless, so the
    // result is 0 even if other rows have fixed widths.
    if (cell->FBestWidth < 0) return 0;
    w = std::max(w, cell->FBestWidth);
  }
  return w;
}

// Adds the preferred widths along each row and takes the largest. Percentages override fixed
// widths, within a row and between rows: 100, -20, 50 gives -20, because the 100 is dropped and
// the 50 is ignored. Rows of 150 and -50 give -50.
int TRVTableRows::CalcMergedBestWidth(int topRow, int leftCol, int rowCount, int colCount) const {
  int result = 0;
  for (int r = topRow; r < topRow + rowCount; ++r) {
    int sum = 0;
    for (int c = leftCol; c < leftCol + colCount; ++c) {
      TRVTableCellData* cell = GetItem(r)->GetItem(c);
      if (!cell) continue;
      const int w = cell->FBestWidth;
      if (w > 0) {
        if (sum >= 0) sum += w;
      } else if (w < 0) {
        if (sum > 0) sum = 0;
        sum += w;
      }
    }
    if (sum < 0) {
      if (result >= 0 || sum < result) result = sum;
    } else if (result >= 0 && sum > result) {
      result = sum;
    }
  }
  return result;
}

bool TRVTableRows::CanMergeCells(int topRow, int leftCol, int colSpan, int rowSpan) const {
  if (topRow < 0 || leftCol < 0 || colSpan < 1 || rowSpan < 1) return false;
  if (topRow + rowSpan > Count() || leftCol + colSpan > GetColCount()) return false;
  if (!GetItem(topRow)->GetItem(leftCol)) return false;
  // Every cell met must lie wholly inside the rectangle.
  for (int r = topRow; r < topRow + rowSpan; ++r)
    for (int c = leftCol; c < leftCol + colSpan; ++c) {
      int mr = 0, mc = 0;
      TRVTableCellData* cell = GetMainCell(r, c, mr, mc);
      // A merged cell that sticks out of the rectangle would be cut by the merge. For columns 0
      // and 1, a cell starting at column 1 with a span of 2 ends at 3, beyond 2, and the merge is
      // refused.
      if (!cell || mr < topRow || mc < leftCol || mr + cell->FRowSpan > topRow + rowSpan ||
          mc + cell->FColSpan > leftCol + colSpan)
        return false;
    }
  return true;
}

// Joins the rectangle into its top left cell: the other cells are extracted row by row, their
// content is appended in that order, and their slots stay null. Nothing is changed if
// CanMergeCells refuses.
bool TRVTableRows::MergeCells(int topRow, int leftCol, int colSpan, int rowSpan, bool changeBestWidth) {
  if (colSpan == 1 && rowSpan == 1) return GetItem(topRow)->GetItem(leftCol) != nullptr;
  if (!CanMergeCells(topRow, leftCol, colSpan, rowSpan)) return false;
  TRVTableCellData* main = GetItem(topRow)->GetItem(leftCol);
  // Computed before the loop, since the extracted cells and their widths are gone afterwards.
  const int bestWidth = changeBestWidth ? CalcMergedBestWidth(topRow, leftCol, rowSpan, colSpan) : main->FBestWidth;
  for (int r = topRow; r < topRow + rowSpan; ++r)
    for (int c = leftCol; c < leftCol + colSpan; ++c) {
      if (r == topRow && c == leftCol) continue;
      TRVTableRow* row = GetItem(r);
      if (!row->GetItem(c)) continue;
      std::unique_ptr<TRVTableCellData> cell = row->Extract(c);
      if (cell->HasData(false)) {
        // An empty main cell loses its blank item first, so the merged text does not start with an
        // empty line. Cells without data are dropped, which avoids blank lines between the parts.
        if (!main->HasData(false)) main->Clear();
        main->AppendFrom(*cell);
        main->FMinWidthStamp = 0;
      }
    }
  main->FColSpan = colSpan;
  main->FRowSpan = rowSpan;
  main->FBestWidth = bestWidth;
  return true;
}

}  // namespace tavrino::rv
