/*
 * Implements a table as one item of a document whose cells are documents themselves: its life
 * cycle, property setters, effective colours, walks between cells, and the passing of
 * document-wide work down to the cells. The rows object holds the cells and the pointer to the
 * owning document, so methods reach the document through it and many cope with its being null. A
 * grid position covered by a merged cell has no cell of its own, hence the null tests in the loops
 * and the use of GetMainCell. Inserting ties the table to a document, then Inserted or
 * AfterLoading enters the cells' numbered items in the document's lists; the just-created flag
 * decides which of the two does it. While a cell is being edited its content lives in the in-place
 * editor, and GetRVData leads there.
 */
#include "richtext/table/rvtable.h"

#include <algorithm>
#include <cmath>
#include <qscopeguard.h>

#include "richtext/document/rvlayout.h"
#include "richtext/document/rvmarker.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/document/rvstartup.h"
#include "richtext/edit/rvnoteundo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvrtftableimport.h"
#include "richtext/table/rvtablerenumber.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino::rv {

// The declared size does not check the count of names: with a name too few, the last entry would
// be a null pointer and the code would still compile.
const char* const RVTableOptionNames[13] = {
    "rvtoEditing",         "rvtoRowSizing",           "rvtoColSizing",         "rvtoRowSelect",
    "rvtoColSelect",       "rvtoNoCellSelect",        "rvtoRTFSaveCellPixelBestWidth", "rvtoRTFAllowAutofit",
    "rvtoHideGridLines",   "rvtoOverlappingCorners",  "rvtoCellBelowBorders",  "rvtoIgnoreContentWidth",
    "rvtoIgnoreContentHeight"};
const char* const RVTablePrintOptionNames[4] = {"rvtoHalftoneBorders", "rvtoRowsSplit", "rvtoWhiteBackground",
                                                "rvtoContinue"};
const char* const RVTableBorderStyleNames[5] = {"rvtbRaised", "rvtbLowered", "rvtbColor", "rvtbRaisedColor",
                                                "rvtbLoweredColor"};
const char* const RVCellVAlignNames[4] = {"rvcTop", "rvcMiddle", "rvcBottom", "rvcVDefault"};

TRVTableItemFormattingInfo::TRVTableItemFormattingInfo(bool createRows) : HasRows(createRows) {}

// Empties the four lists but leaves FWidth and FHeight alone; ClearTemporal zeroes those itself.
void TRVTableItemFormattingInfo::Clear() {
  ColWidths.clear();
  RowHeights.clear();
  ColStarts.clear();
  RowStarts.clear();
}

std::unique_ptr<TRVStoreSubRVData> TRVTableStoreSubRVData::Duplicate() const {
  return std::make_unique<TRVTableStoreSubRVData>(Row, Col);
}

// Orders by row, then by column: (1,4) against (2,0) gives -1, and (2,3) against (2,1) gives 2. A
// location of another kind raises an error before its fields are read.
int TRVTableStoreSubRVData::Compare(const TRVStoreSubRVData& storeSub) const {
  const auto* other = dynamic_cast<const TRVTableStoreSubRVData*>(&storeSub);
  if (!other) RaiseRVError(TRVError::Generic);
  return Row != other->Row ? Row - other->Row : Col - other->Col;
}

// ---------------------------------------------------------------------------------------------------------------
// Life cycle

TRVTableItemInfo::TRVTableItemInfo(int nRows, int nCols, TCustomRVData* mainRVData) : TRVFullLineItemInfo(mainRVData) {
  InitTable(nRows, nCols, mainRVData);
  // Marks a table built in code rather than read from a file. Inserted acts on the flag once and
  // clears it; BeforeLoading clears it earlier for loaded tables.
  FState |= rvtsJustCreated;
}

// The style number set here must be the one RVTableInitialize registers the class under, since
// that registration ties the number to this class.
void TRVTableItemInfo::InitTable(int nRows, int nCols, TCustomRVData* mainRVData) {
  Fmt = std::make_unique<TRVTableItemFormattingInfo>(false);
  StyleNo = rvsTable;
  FRows = std::make_unique<TRVTableRows>(nRows, nCols, mainRVData, this);
  RegisterCursors();
}

TRVTableItemInfo::~TRVTableItemInfo() {
  // Runs while the rows are still there, because closing the editor and releasing the mouse both
  // go through the document pointer they hold.
  ClearTemporal();
  // The cells' numbered items leave the document's lists while the cells still find their document; freed
  // from a document that lives on (deleted without undo), the table leaves the items after it numbered
  // without its own.
  {
    // The inner block fixes this object's lifetime: it is made before the first cell is cleared
    // and ends before the rows are freed below.
    const TRVRenumberFreed renumber(FRows ? FRows->FMainRVData : nullptr);
    if (FRows)
      for (int r = 0; r < FRows->Count(); ++r)
        for (int c = 0; c < FRows->GetItem(r)->Count(); ++c)
          if (TRVTableCellData* cell = FRows->GetItem(r)->GetItem(c)) cell->Clear();
  }
  FRows.reset();
}

void TRVTableItemInfo::ClearTemporal() {
  // The document pointer is tested again after this call instead of being taken as unchanged by
  // closing the editor.
  if (FRows && FRows->FMainRVData) CloseInplace(false);
  // A rule being dragged: the document's line and mouse go no longer to this table.
  if (FRows && FRows->FMainRVData) {
    if (auto* control = dynamic_cast<TRVControlData*>(FRows->FMainRVData)) control->UnAssignXorDrawing(this);
    if (auto* data = dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData))
      if (data->FCaptureMouseItem == this) data->FCaptureMouseItem = nullptr;
  }
  // Drops the layout along with the editor. With RowStarts empty, GetSubRVDataAt finds nothing
  // until the table is formatted again, and the width and height read as zero.
  if (Fmt) {
    Fmt->Clear();
    Fmt->FWidth = Fmt->FHeight = 0;
  }
}

// Does no range check of its own, so callers keep row and col inside the grid. Null means the
// position has no cell of its own, as under a merged neighbour; GetMainCell finds the owner.
TRVTableCellData* TRVTableItemInfo::GetCell(int row, int col) const { return FRows->GetItem(row)->GetItem(col); }

// Searches row by row for the pointer itself. The cell passed must not be null, as null would
// match the first covered position. On failure both results are -1.
bool TRVTableItemInfo::GetCellPosition(const TRVTableCellData* cell, int& row, int& col) const {
  for (int r = 0; r < FRows->Count(); ++r) {
    const TRVTableRow* rw = FRows->GetItem(r);
    for (int c = 0; c < rw->Count(); ++c)
      if (rw->GetItem(c) == cell) {
        row = r;
        col = c;
        return true;
      }
  }
  row = col = -1;
  return false;
}

TRVStyle* TRVTableItemInfo::GetRVStyle() const {
  return FRows && FRows->FMainRVData ? FRows->FMainRVData->GetRVStyle() : nullptr;
}

// The cached number goes stale when items before the table are added or removed, so it is trusted
// only if the item at that number is still this table. Otherwise the document is searched and the
// result cached. Without a document the answer is -1.
int TRVTableItemInfo::GetMyItemNo() {
  TCustomRVData* data = FRows ? FRows->FMainRVData : nullptr;
  if (!data) return -1;
  if (CachedItemNo >= 0 && CachedItemNo < data->ItemCount() && data->GetItem(CachedItemNo) == this) return CachedItemNo;
  CachedItemNo = data->GetItemNo(this);
  return CachedItemNo;
}

// Both sizes come from the last formatting and are zero after ClearTemporal.
int TRVTableItemInfo::GetWidth(const TRVStyle*) const { return Fmt->FWidth; }
int TRVTableItemInfo::GetHeight(const TRVStyle*) const { return Fmt->FHeight; }

bool TRVTableItemInfo::GetBoolValue(TRVItemBoolProperty prop) const {
  switch (prop) {
    case rvbpDrawingChangesFont:
    case rvbpCanSaveUnicode:
    case rvbpAlwaysInText:
    case rvbpHasSubRVData:
    case rvbpNoHTML_P:
      return true;
    case rvbpDocXInRun:
      return false;
    default:
      return TRVFullLineItemInfo::GetBoolValue(prop);
  }
}

bool TRVTableItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const {
  if (prop == rvbpPrintToBMP) return false;
  // Its formatting sizes its draw item, the screen's or a printed copy's.
  if (prop == rvbpActualPrintSize) return true;
  return TRVFullLineItemInfo::GetBoolValueEx(prop, rvStyle);
}

bool TRVTableItemInfo::HasThumbnail() const { return FBackground && FBackground->HasThumbnail(); }

void TRVTableItemInfo::FreeThumbnail() {
  if (FBackground) FBackground->FreeThumbnail();
}

// A colour of the table's own makes the answer false, whatever the background image is like.
bool TRVTableItemInfo::IsSemiTransparentBackground() const {
  return FColor == clNone && FBackground && FBackground->IsSemitransparent();
}

// Also accepts a null document, which clears the inserted and edit-mode flags and detaches the
// table from its former one.
void TRVTableItemInfo::Inserting(TCustomRVData* rvData, TRVRawByteString& text, bool safe) {
  FRows->FMainRVData = rvData;
  CachedItemNo = -1;
  if (rvData)
    FState |= rvtsInserted;
  else
    FState &= ~TRVTableStates(rvtsInserted);
  // The outermost document is asked, not the direct one: for a nested table the direct one is a
  // cell, which would not show that an editor holds it all.
  if (rvData && dynamic_cast<TRVEditRVData*>(rvData->GetAbsoluteRootData()))
    FState |= rvtsEditMode;
  else
    FState &= ~TRVTableStates(rvtsEditMode);
  for (int r = 0; r < FRows->Count(); ++r) {
    TRVTableRow* row = FRows->GetItem(r);
    for (int c = 0; c < row->Count(); ++c) {
      TRVTableCellData* cell = row->GetItem(c);
      if (!cell) continue;
      // A cell must not stay without items, so an empty one gets an empty text in style 0 and
      // paragraph 0 before its own Inserting runs.
      if (cell->ItemCount() == 0) cell->AddNL(QString(), 0, 0);
      // Points the cell back at the row that holds it now.
      cell->FList = row;
      cell->Inserting(cell, safe);
    }
  }
  TRVFullLineItemInfo::Inserting(rvData, text, safe);
}

void TRVTableItemInfo::Inserted(TCustomRVData* rvData, int itemNo) {
  TRVFullLineItemInfo::Inserted(rvData, itemNo);
  // A table read from a file stops here, since BeforeLoading took its flag; AfterLoading then
  // fills the lists. Going on would enter the same items twice.
  if (!(FState & rvtsJustCreated)) return;
  // Clears the flag on every way out, including the early returns below, so a second Inserted does
  // not add the items again.
  struct Done {
    TRVTableItemInfo* table;
    ~Done() { table->FState &= ~TRVTableStates(rvtsJustCreated); }
  } done{this};
  if (!rvData) return;
  // A document that is neither the root nor placed in a parent has no position to count from yet.
  // The items are left out for now, and the outer table adds them through AddCellItemsToLists when
  // it is inserted.
  if (!(rvData->GetFlags() & rvflRoot)) {
    int parentItemNo = -1;
    std::unique_ptr<TRVStoreSubRVData> location;
    rvData->GetParentInfo(parentItemNo, location);
    if (parentItemNo < 0) return;
  }
  CachedItemNo = itemNo;
  for (int r = 0; r < FRows->Count(); ++r) {
    TRVTableRow* row = FRows->GetItem(r);
    for (int c = 0; c < row->Count(); ++c) {
      TRVTableCellData* cell = row->GetItem(c);
      if (!cell) continue;
      for (int i = 0; i < cell->ItemCount(); ++i) {
        cell->AddSeqInList(i);
        cell->AddMarkerInList(i);
        TCustomRVItemInfo* item = cell->GetItem(i);
        item->Inserted(cell, i);
        // A table nested here joined its cell before this table had a place to count from.
        if (auto* nested = dynamic_cast<TRVTableItemInfo*>(item)) nested->AddCellItemsToLists();
      }
    }
  }
}

// Goes through the cells row by row and descends into a nested table at the item where it stands,
// so the items are added in reading order. It does not test for items added before, so it must run
// once per insertion.
void TRVTableItemInfo::AddCellItemsToLists() {
  for (int r = 0; r < FRows->Count(); ++r) {
    TRVTableRow* row = FRows->GetItem(r);
    for (int c = 0; c < row->Count(); ++c)
      if (TRVTableCellData* cell = row->GetItem(c))
        for (int i = 0; i < cell->ItemCount(); ++i) {
          cell->AddSeqInList(i);
          cell->AddMarkerInList(i);
          if (auto* nested = dynamic_cast<TRVTableItemInfo*>(cell->GetItem(i))) nested->AddCellItemsToLists();
        }
  }
}

// Taking the flag away makes Inserted leave the lists alone, so that AfterLoading can fill them
// once the cells have their content.
void TRVTableItemInfo::BeforeLoading(TRVLoadFormat fileFormat) {
  if (fileFormat == rvlfRTF || fileFormat == rvlfRVF || fileFormat == rvlfOther)
    FState &= ~TRVTableStates(rvtsJustCreated);
}

void TRVTableItemInfo::AfterLoading(TRVLoadFormat) { AddCellItemsToLists(); }

// ---------------------------------------------------------------------------------------------------------------
// Properties

void TRVTableItemInfo::SetOptions(TRVTableOptions value) { ChangeProperty(FOptions, value); }
void TRVTableItemInfo::SetPrintOptions(TRVTablePrintOptions value) { ChangeProperty(FPrintOptions, value); }
void TRVTableItemInfo::SetBestWidth(TRVHTMLLength value) { ChangeProperty(FBestWidth, value, "BestWidth", true, true); }
void TRVTableItemInfo::SetHeadingRowCount(int value) { ChangeProperty(FHeadingRowCount, value, "HeadingRowCount", false, false); }
void TRVTableItemInfo::SetBorderWidth(TRVStyleLength value) { ChangeProperty(FBorderWidth, value, "BorderWidth", true, true); }
void TRVTableItemInfo::SetBorderColor(TColor value) { ChangeProperty(FBorderColor, value, "BorderColor", false, false); }
void TRVTableItemInfo::SetBorderLightColor(TColor value) { ChangeProperty(FBorderLightColor, value, "BorderLightColor", false, false); }
void TRVTableItemInfo::SetBorderStyle(TRVTableBorderStyle value) { ChangeProperty(FBorderStyle, value, "BorderStyle", false, false); }
void TRVTableItemInfo::SetBorderVSpacing(TRVStyleLength value) { ChangeProperty(FBorderVSpacing, value, "BorderVSpacing", true, false); }
void TRVTableItemInfo::SetBorderHSpacing(TRVStyleLength value) { ChangeProperty(FBorderHSpacing, value, "BorderHSpacing", true, true); }
void TRVTableItemInfo::SetCellBorderWidth(TRVStyleLength value) { ChangeProperty(FCellBorderWidth, value, "CellBorderWidth", true, true); }
void TRVTableItemInfo::SetCellBorderColor(TColor value) { ChangeProperty(FCellBorderColor, value, "CellBorderColor", false, false); }
void TRVTableItemInfo::SetCellBorderLightColor(TColor value) { ChangeProperty(FCellBorderLightColor, value, "CellBorderLightColor", false, false); }
// The padding also has to reach a cell editor that is open, which is what the second call is for;
// the vertical setter does the same.
void TRVTableItemInfo::SetCellHPadding(TRVStyleLength value) {
  ChangeProperty(FCellHPadding, value, "CellHPadding", true, true);
  ApplyPaddingsToInplace();
}
void TRVTableItemInfo::SetCellVPadding(TRVStyleLength value) {
  ChangeProperty(FCellVPadding, value, "CellVPadding", true, true);
  ApplyPaddingsToInplace();
}
void TRVTableItemInfo::SetCellBorderStyle(TRVTableBorderStyle value) { ChangeProperty(FCellBorderStyle, value, "CellBorderStyle", false, false); }
void TRVTableItemInfo::SetVRuleWidth(TRVStyleLength value) { ChangeProperty(FVRuleWidth, value, "VRuleWidth", false, false); }
void TRVTableItemInfo::SetVRuleColor(TColor value) { ChangeProperty(FVRuleColor, value, "VRuleColor", false, false); }
void TRVTableItemInfo::SetHRuleWidth(TRVStyleLength value) { ChangeProperty(FHRuleWidth, value, "HRuleWidth", false, false); }
void TRVTableItemInfo::SetHRuleColor(TColor value) { ChangeProperty(FHRuleColor, value, "HRuleColor", false, false); }
void TRVTableItemInfo::SetCellVSpacing(TRVStyleLength value) { ChangeProperty(FCellVSpacing, value, "CellVSpacing", true, false); }
void TRVTableItemInfo::SetCellHSpacing(TRVStyleLength value) { ChangeProperty(FCellHSpacing, value, "CellHSpacing", true, true); }
void TRVTableItemInfo::SetVOutermostRule(bool value) { ChangeProperty(FVOutermostRule, value, "VOutermostRule", false, false); }
void TRVTableItemInfo::SetHOutermostRule(bool value) { ChangeProperty(FHOutermostRule, value, "HOutermostRule", false, false); }

// A cell without a colour of its own shows the table's, so an open editor and the document's
// animated backgrounds have to follow the change.
void TRVTableItemInfo::SetColor(TColor value) {
  ChangeProperty(FColor, value, "Color", false, false);
  RefreshInplaceBackground();
  if (auto* main = dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData)) main->ResetAniBackground();
}

// The mean of both paddings, added as doubles so that large values do not overflow. Under the
// default rounding mode halves go to the even number: 2 and 3 give 2, while 3 and 4 give 4.
TRVStyleLength TRVTableItemInfo::CellPadding() const {
  return TRVStyleLength(std::nearbyint((double(FCellHPadding) + double(FCellVPadding)) / 2));
}

void TRVTableItemInfo::SetCellPadding(TRVStyleLength value) {
  // On true the work is done through the lambda, which repeats this whole setter; carrying on here
  // would apply the change twice.
  if (ChangeInHolderCell([&] { SetCellPadding(value); })) return;
  // The two records form one undo step.
  BeginUndoGroupMode();
  // The guard closes the group even if one of the setters throws.
  const auto end = qScopeGuard([this] { EndUndoGroupMode(); });
  SetCellHPadding(value);
  SetCellVPadding(value);
}

// These three tests divide the work so that a padding is not stored twice, with 1 as the value
// that needs no storing. Paddings 3 and 3 store the common value alone; 1 and 4 store just the
// vertical one; 1 and 1 store nothing.
bool TRVTableItemInfo::StoreCellPadding() const { return FCellHPadding == FCellVPadding && FCellHPadding != 1; }
bool TRVTableItemInfo::StoreCellHPadding() const { return FCellHPadding != FCellVPadding && FCellHPadding != 1; }
bool TRVTableItemInfo::StoreCellVPadding() const { return FCellHPadding != FCellVPadding && FCellVPadding != 1; }

void TRVTableItemInfo::SetBackgroundImageRaw(const TGraphic* image) {
  // Setting the image already in use would have the background copy from itself.
  if (image && image == BackgroundImage()) return;
  if (!FBackground) {
    // Without a background there is nothing to clear, so a null or empty image creates none.
    if (!image || image->Empty()) return;
    FBackground = std::make_unique<TRVBackground>(false);
  }
  FBackground->AssignImage(image, FRows->FMainRVData, FBackground.get());
  // An empty background is dropped, so that a null pointer stands for having none, as the tests
  // elsewhere expect.
  if (FBackground->Empty()) FBackground.reset();
  RefreshInplaceBackground();
  if (auto* main = dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData)) main->ResetAniBackground();
}

// An inserted table changes through the named-property route, and only if the value differs; a
// table not yet in a document is set directly.
void TRVTableItemInfo::SetBackgroundStyle(TRVItemBackgroundStyle value) {
  if (FState & rvtsInserted) {
    if (value != BackgroundStyle()) ChangeIntProperty(QStringLiteral("BackgroundStyle"), int(value), false, false);
    return;
  }
  SetBackgroundStyleRaw(value);
}

void TRVTableItemInfo::SetBackgroundStyleRaw(TRVItemBackgroundStyle value) {
  if (value == BackgroundStyle()) return;
  if (!FBackground) {
    // A table without a background already counts as having this style, so no object is made for
    // it.
    if (value == rvbsColor) return;
    FBackground = std::make_unique<TRVBackground>(false);
  }
  // The thumbnail belongs to the old style. The cache knows it by the background's address, so it
  // has to be removed there before the background may be freed a few lines down.
  if (FBackground->HasThumbnail()) {
    if (FRows->FMainRVData)
      if (TRVThumbnailCache* cache = FRows->FMainRVData->GetThumbnailCache()) cache->RemoveThumbnail(FBackground.get());
    FBackground->FreeThumbnail();
  }
  FBackground->SetItemBackStyle(value);
  if (FBackground->Empty()) FBackground.reset();
  RefreshInplaceBackground();
  if (auto* main = dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData)) main->ResetAniBackground();
}

bool TRVTableItemInfo::SetExtraStrProperty(TRVExtraItemStrProperty prop, const QString& value) {
  // Just the image file name is kept here; other properties go to the base class, whose result
  // tells whether it knew them.
  if (prop != rvespImageFileName) return TRVFullLineItemInfo::SetExtraStrProperty(prop, value);
  FBackgroundImageFileName = value;
  return true;
}

bool TRVTableItemInfo::GetExtraStrProperty(TRVExtraItemStrProperty prop, QString& value) const {
  if (prop != rvespImageFileName) return TRVFullLineItemInfo::GetExtraStrProperty(prop, value);
  value = FBackgroundImageFileName;
  return true;
}

// Must count exactly what SaveRVFExtraProperties writes. Both use the same test for an empty file
// name; change them together.
int TRVTableItemInfo::GetRVFExtraPropertyCount() const {
  return TRVFullLineItemInfo::GetRVFExtraPropertyCount() + (FBackgroundImageFileName.isEmpty() ? 0 : 1);
}

void TRVTableItemInfo::SaveRVFExtraProperties(QIODevice& stream) const {
  TRVFullLineItemInfo::SaveRVFExtraProperties(stream);
  if (!FBackgroundImageFileName.isEmpty())
    WriteRVFExtraStrProperty(stream, rvespImageFileName, FBackgroundImageFileName);
}

// ---------------------------------------------------------------------------------------------------------------
// Effective colours

TColor TRVTableItemInfo::GetTableColor(bool useDocColor) {
  // The first colour found wins: the table's own, then the background of its paragraph style, then
  // the document's if useDocColor asks for it. The result is clNone if none is set or there is no
  // formatted document.
  if (FColor != clNone) return FColor;
  auto* data = dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData);
  if (!data) return clNone;
  TColor c = clNone;
  if (TRVStyle* style = data->GetRVStyle())
    if (ParaNo >= 0 && ParaNo < style->ParaStyles().Count()) c = style->ParaStyles().Items(ParaNo)->Background.Color;
  if (c == clNone && useDocColor) c = data->GetColor();
  return c;
}

TColor TRVTableItemInfo::GetCellColor(TRVTableCellData* cell) {
  if (cell->FColor != clNone) return cell->FColor;
  return GetTableColor(true);
}

// The document's colour is left out on purpose: a cell that merely shows the document through
// counts as having no colour.
bool TRVTableItemInfo::CellHasNoColor(TRVTableCellData* cell) {
  return cell->FColor == clNone && GetTableColor(false) == clNone;
}

// ---------------------------------------------------------------------------------------------------------------
// Sub-documents

TCustomRVData* TRVTableItemInfo::GetSubRVData(std::unique_ptr<TRVStoreSubRVData>& storeState, int position) {
  // Stays at -1 unless a case below finds a cell; the test after the switch turns that into a null
  // result and an empty storeState. A caller starts with rvdFirst or rvdLast and hands storeState
  // back for each further step.
  int row = -1, col = -1;
  switch (position) {
    case rvdFirst:
      if (FRows->Empty()) break;
      row = col = 0;
      break;
    case rvdLast: {
      if (FRows->Empty()) break;
      row = RowCount() - 1;
      col = ColCount() - 1;
      // The bottom right position may be covered by a merged cell, in which case the walk goes
      // back to the nearest real cell. The same variables can serve as start and result because
      // GetCellTo takes the start by value.
      if (!GetCell(row, col) && !GetCellTo(row, col, rvcdPrev, row, col, true)) row = col = -1;
      break;
    }
    case rvdChosenUp:
    case rvdChosenDown: {
      storeState.reset();
      int top = 0, left = 0, cs = 0, rs = 0;
      // Chosen-up takes the far corner of the selection and chosen-down the near one. For 2 rows
      // by 3 columns from (1,1) these are (2,3) and (1,1), each then led to the cell that owns the
      // position.
      if (GetNormalizedSelectionBounds(true, top, left, cs, rs)) {
        int mr = 0, mc = 0;
        if (position == rvdChosenUp)
          FRows->GetMainCell(top + rs - 1, left + cs - 1, mr, mc);
        else
          FRows->GetMainCell(top, left, mr, mc);
        row = mr;
        col = mc;
      } else {
        // With no cells selected the chosen cell is used; if there is none either, this leaves -1
        // in both fields.
        ValidateChosenCell();
        row = ChosenCellRow;
        col = ChosenCellCol;
      }
      break;
    }
    case rvdNext:
    case rvdPrev: {
      // A missing location, or one of another kind, ends the walk just as the last cell does.
      auto* store = dynamic_cast<TRVTableStoreSubRVData*>(storeState.get());
      if (!store || !GetCellTo(store->Row, store->Col, position == rvdNext ? rvcdNext : rvcdPrev, row, col, true))
        row = col = -1;
      break;
    }
    default:
      break;
  }
  // The signs are tested first, as GetCell must not be called with -1.
  if (row < 0 || col < 0 || !GetCell(row, col)) {
    storeState.reset();
    return nullptr;
  }
  // Replaced only now, because the next and previous cases read the old location from it.
  storeState = std::make_unique<TRVTableStoreSubRVData>(row, col);
  return GetCell(row, col);
}

TCustomRVData* TRVTableItemInfo::GetSubRVDataAt(int x, int y, bool closest) {
  // Without RowStarts the table has not been formatted, and points cannot be matched to cells.
  if (FRows->Empty() || Fmt->RowStarts.empty()) return nullptr;
  // On a border or the spacing between cells the point is on the table itself, unless the nearest cell
  // is asked for.
  // The document holding the cell's content: an open cell's editor has it.
  int row = -1, col = -1;
  if (GetCellAt(x, y, row, col, false)) return GetCell(row, col)->GetRVData();
  if (!closest) return nullptr;
  // Finds the last row starting at or above y. With starts 0, 20 and 50, y = 35 gives row 1 and y
  // = 20 also row 1; points above or below the table fall to the first or last row. Columns work
  // alike.
  int r = 0;
  while (r + 1 < RowCount() && y >= Fmt->RowStarts[size_t(r + 1)]) ++r;
  int c = 0;
  while (c + 1 < ColCount() && x >= Fmt->ColStarts[size_t(c + 1)]) ++c;
  int mr = 0, mc = 0;
  // The nearest grid position may be covered by a merged cell, so its owner is taken.
  TRVTableCellData* cell = FRows->GetMainCell(r, c, mr, mc);
  return cell ? cell->GetRVData() : nullptr;
}

// Finds the neighbour of a position in the given direction. On false, newRow and newCol keep what
// they had. Only the next and previous walks can beep, and quiet turns that off.
bool TRVTableItemInfo::GetCellTo(int row, int col, TRVCellDirection dir, int& newRow, int& newCol, bool quiet) const {
  const int rows = RowCount(), cols = ColCount();
  auto beep = [&]() {
    if (!quiet && FRows->FMainRVData) FRows->FMainRVData->Beep();
    return false;
  };
  switch (dir) {
    case rvcdNext:
      // From the last column the inner loop does not run at all: with 3 columns, (0,2) starts at c
      // = 3 and goes on at (1,0). Covered positions are skipped.
      for (int r = row, c = col + 1; r < rows; ++r, c = 0)
        for (; c < cols; ++c)
          if (GetCell(r, c)) {
            newRow = r;
            newCol = c;
            return true;
          }
      return beep();
    case rvcdPrev:
      // The mirror image: from column 0 it starts at c = -1 and goes on at the last column of the
      // row above.
      for (int r = row, c = col - 1; r >= 0; --r, c = cols - 1)
        for (; c >= 0; --c)
          if (GetCell(r, c)) {
            newRow = r;
            newCol = c;
            return true;
          }
      return beep();
    case rvcdLeft:
      // At the left edge the walk continues at the end of the row above; in the first row it ends
      // without a beep.
      if (col == 0) return row > 0 && GetCellTo(row, col, rvcdPrev, newRow, newCol, true);
      return FRows->GetMainCell(row, col - 1, newRow, newCol) != nullptr;
    case rvcdUp:
      return row > 0 && FRows->GetMainCell(row - 1, col, newRow, newCol) != nullptr;
    case rvcdRight: {
      const TRVTableCellData* cell = GetCell(row, col);
      // A covered position counts as spanning one row and one column.
      const int cs = cell ? cell->FColSpan : 1, rs = cell ? cell->FRowSpan : 1;
      // A cell down to the last row ends the walk: the next row's cells lead back to it from their right.
      if (col + cs >= cols) return row + rs < rows && GetCellTo(row, col, rvcdNext, newRow, newCol, true);
      // Steps over the whole span: a cell at column 1 spanning 2 leads to column 3. Left and up
      // need a step of just one, since GetMainCell finds the owner however far it reaches.
      return FRows->GetMainCell(row, col + cs, newRow, newCol) != nullptr;
    }
    case rvcdDown: {
      const TRVTableCellData* cell = GetCell(row, col);
      const int rs = cell ? cell->FRowSpan : 1;
      return row + rs < rows && FRows->GetMainCell(row + rs, col, newRow, newCol) != nullptr;
    }
    default:
      return false;
  }
}

void TRVTableItemInfo::SetFocusedCell(int row, int col, TCustomRVData* topLevelRVData, int topLevelItemNo) {
  // The old focus is cleared while the fields still name the old cell.
  if (row != FocusedCellRow || col != FocusedCellCol) ClearFocus();
  FocusedCellRow = row;
  FocusedCellCol = col;
  if (auto* main = dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData))
    main->AdjustFocus(GetMyItemNo(), dynamic_cast<TCustomRVFormattedData*>(topLevelRVData), topLevelItemNo);
}

// Rows, columns or merges may have changed since the cell was chosen. A position outside the grid
// becomes -1, and a covered one becomes its owner, so call this before reading the two fields.
void TRVTableItemInfo::ValidateChosenCell() {
  if (ChosenCellRow < 0 || ChosenCellCol < 0 || ChosenCellRow >= RowCount() || ChosenCellCol >= ColCount()) {
    ChosenCellRow = ChosenCellCol = -1;
    return;
  }
  int mr = 0, mc = 0;
  FRows->GetMainCell(ChosenCellRow, ChosenCellCol, mr, mc);
  ChosenCellRow = mr;
  ChosenCellCol = mc;
}

void TRVTableItemInfo::ChooseCell(int row, int col) {
  if (row == ChosenCellRow && col == ChosenCellCol) return;
  if (row < 0 || col < 0 || row >= RowCount() || col >= ColCount()) return;
  TRVTableCellData* cell = GetCell(row, col);
  if (!cell) return;
  // Selecting the table in its document deselects the cells: the chosen cell keeps what it had.
  int startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
  // Read before anything else changes the selection; the bounds are put back either in the editor
  // or in the cell itself.
  cell->GetSelectionBounds(startNo, startOffs, endNo, endOffs, false);
  if ((FState & rvtsInserted) && (FState & rvtsEditMode)) {
    // Opening the cell editor selects the table and chooses the cell itself.
    EditCell(row, col);
    if (TCustomDaruZadeEdit* editor = InplaceEditorOf(cell)) {
      TCustomRVFormattedData& ed = *editor->RVData;
      // The content is in the editor now, so the saved bounds go there, and only if they still
      // name items it has.
      if (startNo >= 0 && endNo >= 0 && startNo < ed.ItemCount() && endNo < ed.ItemCount())
        ed.SetSelectionBounds(startNo, startOffs, endNo, endOffs);
      editor->viewport()->update();
      return;
    }
    // A nested table's cell is chosen only by being edited: its parent cell would be chosen empty.
    if (dynamic_cast<TRVTableCellData*>(FRows->FMainRVData)) return;
  }
  auto* main = dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData);
  if (main) {
    const int itemNo = GetMyItemNo();
    if (itemNo >= 0) main->SetSelectionBounds(itemNo, 1, itemNo, 1);
    // Comes after the table is selected, as that selection deselects the cells and would undo the
    // choice.
    main->AssignChosenRVData(cell, this);
  }
  // Written after the calls above because UnassignChosenCell and CleanUpChosen set both fields to
  // -1 if a deselection reaches them.
  ChosenCellRow = row;
  ChosenCellCol = col;
  // Editing the chosen cell in edit mode comes with the in-place editor; a viewer's table is never in it.
  cell->SetSelectionBounds(startNo, startOffs, endNo, endOffs);
  if (main) main->Invalidate();
}

// A null location or one of another kind is ignored.
void TRVTableItemInfo::ChooseSubRVData(const TRVStoreSubRVData* storeState) {
  if (const auto* store = dynamic_cast<const TRVTableStoreSubRVData*>(storeState)) ChooseCell(store->Row, store->Col);
}

// Makes the document forget the chosen cell but leaves the cell's selection and an open editor
// alone; CleanUpChosen deals with those two.
void TRVTableItemInfo::UnassignChosenCell() {
  ValidateChosenCell();
  if (ChosenCellRow >= 0)
    if (auto* main = dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData))
      if (TRVTableCellData* cell = GetCell(ChosenCellRow, ChosenCellCol)) main->UnassignChosenRVData(cell);
  ChosenCellRow = ChosenCellCol = -1;
}

void TRVTableItemInfo::CleanUpChosen() {
  ValidateChosenCell();
  if (ChosenCellRow >= 0)
    if (TRVTableCellData* cell = GetCell(ChosenCellRow, ChosenCellCol)) cell->Deselect(nullptr, false);
  ChosenCellRow = ChosenCellCol = -1;
  CloseInplace(true);
}

void TRVTableItemInfo::ResetSubCoords() {
  auto* main = dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData);
  const int itemNo = GetMyItemNo();
  int left = 0, top = 0;
  // If the position cannot be found, the last known coordinates stay in place.
  if (!main || itemNo < 0 || !main->GetItemClientCoords(itemNo, left, top)) return;
  MyClientLeft = left;
  MyClientTop = top;
}

// The style walks reach each cell's document: an edited cell's content is in its editor.
void TRVTableItemInfo::MarkStylesInUse(TRVDeleteUnusedStylesData& data) {
  TRVFullLineItemInfo::MarkStylesInUse(data);
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* cell = GetCell(r, c)) {
        TCustomRVData* doc = cell->GetRVData();
        doc->DoMarkStylesInUse(data);
        // An open editor also has current styles, which its items need not use yet; unmarked, they
        // could be deleted as unused.
        if (auto* edited = dynamic_cast<TRVEditRVData*>(doc); edited && doc != cell) edited->MarkCurStylesInUse(data);
      }
}

// Visits the same documents as MarkStylesInUse, so what was marked there is also updated here.
void TRVTableItemInfo::UpdateStyles(TRVDeleteUnusedStylesData& data) {
  TRVFullLineItemInfo::UpdateStyles(data);
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* cell = GetCell(r, c)) cell->GetRVData()->DoUpdateStyles(data);
}

// index and oldIndices run on by reference from the table itself through its cells, row by row.
// The order of this walk decides which entry belongs to which item, so keep it unchanged;
// ChangeTextStyles works the same way.
void TRVTableItemInfo::ChangeParagraphStyles(const TRVIntegerList* paraMapList, const TRVIntegerList* newIndices,
                                             TRVIntegerList* oldIndices, int& index) {
  TRVFullLineItemInfo::ChangeParagraphStyles(paraMapList, newIndices, oldIndices, index);
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* cell = GetCell(r, c))
        cell->GetRVData()->ChangeParagraphStyles(paraMapList, newIndices, oldIndices, index);
}

void TRVTableItemInfo::ChangeTextStyles(const TRVIntegerList* textMapList, const TRVIntegerList* newIndices,
                                        TRVIntegerList* oldIndices, int& index) {
  TRVFullLineItemInfo::ChangeTextStyles(textMapList, newIndices, oldIndices, index);
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* cell = GetCell(r, c))
        cell->GetRVData()->ChangeTextStyles(textMapList, newIndices, oldIndices, index);
}

void TRVTableItemInfo::ConvertToDifferentUnits(TRVStyleUnits newUnits, TRVStyle* rvStyle, bool recursive) {
  TRVFullLineItemInfo::ConvertToDifferentUnits(newUnits, rvStyle, recursive);
  // The cells' own sizes always follow (a table read from another unit's file); their items only when asked.
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* cell = GetCell(r, c)) cell->ConvertToDifferentUnits(newUnits, rvStyle, recursive);
  // Writes straight into the fields rather than through the property setters.
  auto conv = [&](TRVStyleLength& v) { v = TRVStyle::GetAsDifferentUnitsOf(rvStyle, v, newUnits); };
  for (TRVStyleLength* v : {&FBorderWidth, &FBorderVSpacing, &FBorderHSpacing, &FCellBorderWidth, &FCellHPadding,
                            &FCellVPadding, &FVRuleWidth, &FHRuleWidth, &FCellVSpacing, &FCellHSpacing})
    conv(*v);
  // Only a positive best width is converted; zero and negative values stay as they are.
  if (FBestWidth > 0) conv(FBestWidth);
  // An open editor has to take over the converted paddings.
  ApplyPaddingsToInplace();
}

bool TRVTableItemInfo::IsInsideDocSelection() {
  auto* data = dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData);
  if (!data) return false;
  if (data->State & rvstCompletelySelected) return true;
  int startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
  data->GetSelectionBounds(startNo, startOffs, endNo, endOffs, true);
  if (startNo < 0 || endNo < 0) return false;
  const int itemNo = GetMyItemNo();
  if (itemNo < 0) return false;
  // Offset 0 is before the table and 1 after it. For a table at item 5, a selection from (5,0) to
  // (5,1) covers it, while one starting at (5,1) or ending at (5,0) only touches its edge.
  const bool startsBefore = startNo < itemNo || (startNo == itemNo && startOffs == 0);
  const bool endsAfter = endNo > itemNo || (endNo == itemNo && endOffs == 1);
  return startsBefore && endsAfter;
}

bool TRVTableItemInfo::ChosenCellHasSelection() {
  ValidateChosenCell();
  if (ChosenCellRow < 0) return false;
  TRVTableCellData* cell = GetCell(ChosenCellRow, ChosenCellCol);
  // Goes through GetRVData, so a cell being edited answers with the selection in its editor.
  auto* doc = cell ? dynamic_cast<TCustomRVFormattedData*>(cell->GetRVData()) : nullptr;
  return doc && doc->SelectionExists(false, false);
}

// Climbs from document to parent, replacing the number at each level, until a document has no
// place in a parent. A table nested in a cell of the table at item 4 of the root gives 4; one
// directly in the root gives its own number, and one without a document -1.
int TRVTableItemInfo::GetTopLevelItemNo() {
  int itemNo = GetMyItemNo();
  for (TCustomRVData* data = FRows->FMainRVData; data; data = data->GetAbsoluteParentData()) {
    int parentItemNo = -1;
    std::unique_ptr<TRVStoreSubRVData> location;
    data->GetParentInfo(parentItemNo, location);
    if (parentItemNo < 0) break;
    itemNo = parentItemNo;
  }
  return itemNo;
}

// With cursad set the length is converted for that device, otherwise to plain pixels. Without a
// style there is nothing to convert by, and the value comes back unchanged.
int TRVTableItemInfo::ToPixX(TRVStyleLength v) const {
  TRVStyle* style = GetRVStyle();
  if (!style) return v;
  return cursad ? style->GetAsDevicePixelsX(v, cursad) : style->GetAsPixels(v);
}

int TRVTableItemInfo::ToPixY(TRVStyleLength v) const {
  TRVStyle* style = GetRVStyle();
  if (!style) return v;
  return cursad ? style->GetAsDevicePixelsY(v, cursad) : style->GetAsPixels(v);
}

void RVTableInitialize() {
  RVNoteInitialize();
  RegisterItemClassForStyleNo(rvsTable, TCustomRVItemInfoClass::Of<TRVTableItemInfo>());
  RegisterTableProperties();
  RegisterRTFTableImport();
}

}  // namespace tavrino::rv
