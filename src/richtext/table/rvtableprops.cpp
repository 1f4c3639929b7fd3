/*
 * Changes the properties, cells, rows and pictures of a table item so that a table standing in an
 * editor leaves undo records, while a table elsewhere just stores the new value.
 * RegisterTableProperties maps property names to getters and setters, and the Change...Property
 * methods use those names, so registration has to come before such a change. A typical setter
 * checks its indexes, offers the work to ChangeInHolderCell, opens an undo sequence if
 * rvtsInserted is set and IsInEditor() holds, and then stores the value. Merging, unmerging,
 * splitting and clearing run the work of FRows inside an undo group that is closed by a scope
 * guard.
 */
#include <qscopeguard.h>

#include "richtext/document/rvtextitem.h"
#include "richtext/edit/rvedit.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtableundo.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino::rv {

namespace {

void ResetAniBackgroundOf(TCustomRVData* data) {
  // The cast gives null for a null pointer and for data that is not formatted, so callers may pass
  // FMainRVData without testing it first.
  if (auto* main = dynamic_cast<TCustomRVFormattedData*>(data)) main->ResetAniBackground();
}

template <class T>
TRVUndoInfoClass ClassOf() {
  // Packs a record class into a factory that the Do_Modify... calls take as an argument. The
  // caller thereby picks the type of the record, and can cast the result back to that type to fill
  // in its extra fields.
  return []() -> std::unique_ptr<TRVUndoModifyItemProps> { return std::make_unique<T>(); };
}

bool TagIsEmpty(const TRVTag& tag) {
  // A tag holds either a number or a string; the number 0 and the empty string both count as no
  // tag. The number is tested first, so std::get below is reached for a string.
  if (const auto* i = std::get_if<int32_t>(&tag)) return *i == 0;
  return std::get<QString>(tag).isEmpty();
}

}  // namespace

// ---- the names of the properties

void RegisterTableProperties() {
  // Later calls return at once, so any code that needs the names can call this without registering
  // them twice.
  static bool done = false;
  if (done) return;
  done = true;
  // The names are the link to the rest of the unit: a string such as "Rotation" passed to
  // ChangeCellIntProperty has to match the one registered here. Renaming a property means changing
  // both places.
  TRVItemPropertyTable& t = TRVItemPropertyTable::Instance();
  using T = TRVTableItemInfo;
  // The registered setters run with rvtsInserted lowered, so they store the field.
  auto reg = [&t](const char* name, auto get, auto set) {
    // Values travel as int whatever their real type is, so one kind of undo record can hold a
    // width, a colour, an enum or a flag. The getter casts to int and the setter of the property
    // casts back.
    t.RegisterInt<T>(QString::fromLatin1(name), [get](const T& o) { return int(get(o)); },
                     [set](T& o, int v) { set(o, v); });
  };
  reg("BestWidth", [](const T& o) { return o.BestWidth(); }, [](T& o, int v) { o.SetBestWidth(v); });
  reg("BorderWidth", [](const T& o) { return o.BorderWidth(); }, [](T& o, int v) { o.SetBorderWidth(v); });
  reg("BorderHSpacing", [](const T& o) { return o.BorderHSpacing(); }, [](T& o, int v) { o.SetBorderHSpacing(v); });
  reg("BorderVSpacing", [](const T& o) { return o.BorderVSpacing(); }, [](T& o, int v) { o.SetBorderVSpacing(v); });
  reg("CellBorderWidth", [](const T& o) { return o.CellBorderWidth(); },
      [](T& o, int v) { o.SetCellBorderWidth(v); });
  reg("CellHSpacing", [](const T& o) { return o.CellHSpacing(); }, [](T& o, int v) { o.SetCellHSpacing(v); });
  reg("CellVSpacing", [](const T& o) { return o.CellVSpacing(); }, [](T& o, int v) { o.SetCellVSpacing(v); });
  reg("CellHPadding", [](const T& o) { return o.CellHPadding(); }, [](T& o, int v) { o.SetCellHPadding(v); });
  reg("CellVPadding", [](const T& o) { return o.CellVPadding(); }, [](T& o, int v) { o.SetCellVPadding(v); });
  reg("BorderColor", [](const T& o) { return o.BorderColor(); }, [](T& o, int v) { o.SetBorderColor(TColor(v)); });
  reg("BorderLightColor", [](const T& o) { return o.BorderLightColor(); },
      [](T& o, int v) { o.SetBorderLightColor(TColor(v)); });
  reg("CellBorderColor", [](const T& o) { return o.CellBorderColor(); },
      [](T& o, int v) { o.SetCellBorderColor(TColor(v)); });
  reg("CellBorderLightColor", [](const T& o) { return o.CellBorderLightColor(); },
      [](T& o, int v) { o.SetCellBorderLightColor(TColor(v)); });
  reg("HRuleColor", [](const T& o) { return o.HRuleColor(); }, [](T& o, int v) { o.SetHRuleColor(TColor(v)); });
  reg("VRuleColor", [](const T& o) { return o.VRuleColor(); }, [](T& o, int v) { o.SetVRuleColor(TColor(v)); });
  reg("BorderStyle", [](const T& o) { return o.BorderStyle(); },
      [](T& o, int v) { o.SetBorderStyle(TRVTableBorderStyle(v)); });
  reg("CellBorderStyle", [](const T& o) { return o.CellBorderStyle(); },
      [](T& o, int v) { o.SetCellBorderStyle(TRVTableBorderStyle(v)); });
  reg("HRuleWidth", [](const T& o) { return o.HRuleWidth(); }, [](T& o, int v) { o.SetHRuleWidth(v); });
  reg("VRuleWidth", [](const T& o) { return o.VRuleWidth(); }, [](T& o, int v) { o.SetVRuleWidth(v); });
  // A flag comes back from int by comparing with zero: false is kept as 0 and true as 1, and any
  // other non-zero number would also read as true.
  reg("HOutermostRule", [](const T& o) { return o.HOutermostRule(); },
      [](T& o, int v) { o.SetHOutermostRule(v != 0); });
  reg("VOutermostRule", [](const T& o) { return o.VOutermostRule(); },
      [](T& o, int v) { o.SetVOutermostRule(v != 0); });
  reg("HeadingRowCount", [](const T& o) { return o.HeadingRowCount(); },
      [](T& o, int v) { o.SetHeadingRowCount(v); });
  reg("Color", [](const T& o) { return o.Color(); }, [](T& o, int v) { o.SetColor(TColor(v)); });
  reg("BackgroundStyle", [](const T& o) { return o.BackgroundStyle(); },
      [](T& o, int v) { o.SetBackgroundStyle(TRVItemBackgroundStyle(v)); });

  using C = TRVTableCellData;
  auto cell = [&t](const char* name, auto get, auto set) {
    // Registered for the cell class, so names such as "BestWidth" and "Color" can stand for a
    // table property and a cell property at once. The object handed to SetInt or SetStr decides
    // which one is meant.
    t.RegisterInt<C>(QString::fromLatin1(name), [get](const C& o) { return int(get(o)); },
                     [set](C& o, int v) { set(o, v); });
  };
  // Most cell setters write the field directly and record nothing themselves. The undo record, the
  // check of the indexes and the call of Changed() belong to ChangeCellIntProperty, so using the
  // registered setter alone bypasses them.
  cell("BestWidth", [](const C& o) { return o.FBestWidth; }, [](C& o, int v) { o.FBestWidth = v; });
  cell("BestHeight", [](const C& o) { return o.FBestHeight; }, [](C& o, int v) { o.FBestHeight = v; });
  cell("Rotation", [](const C& o) { return o.FRotation; }, [](C& o, int v) { o.FRotation = TRVDocRotation(v); });
  cell("VAlign", [](const C& o) { return o.FVAlign; }, [](C& o, int v) { o.FVAlign = TRVCellVAlign(v); });
  cell("Color", [](const C& o) { return o.FColor; }, [](C& o, int v) { o.SetColor(TColor(v)); });
  cell("BorderColor", [](const C& o) { return o.FBorderColor; }, [](C& o, int v) { o.FBorderColor = TColor(v); });
  cell("BorderLightColor", [](const C& o) { return o.FBorderLightColor; },
       [](C& o, int v) { o.FBorderLightColor = TColor(v); });
  cell("Tag", [](const C& o) { return o.FTag; }, [](C& o, int v) { o.FTag = v; });
  cell("BackgroundStyle", [](const C& o) { return o.BackgroundStyle(); },
       [](C& o, int v) { o.SetBackgroundStyle(TRVItemBackgroundStyle(v)); });
  // The two text properties of a cell go through the string registry, and are changed with
  // ChangeCellStrProperty rather than its int counterpart.
  t.RegisterStr<C>(QStringLiteral("BackgroundImageFileName"), [](const C& o) { return o.FBackgroundImageFileName; },
                   [](C& o, const QString& v) { o.FBackgroundImageFileName = v; });
  t.RegisterStr<C>(QStringLiteral("Hint"), [](const C& o) { return o.FHint; },
                   [](C& o, const QString& v) { o.FHint = v; });
}

// ---- helpers of the unit

int GetFirstUntaggedTextStyleNo(TCustomRVData* rvData) {
  // Takes the first text item (StyleNo of 0 or more) that has no tag. With styles -3, 5 (tagged)
  // and 2 (untagged) the answer is 2. The fallback 0 is itself a valid style number, so the caller
  // cannot tell "not found" from "style 0".
  for (int i = 0; i < rvData->ItemCount(); ++i) {
    const TCustomRVItemInfo* item = rvData->GetItem(i);
    if (item->StyleNo >= 0 && TagIsEmpty(item->Tag)) return item->StyleNo;
  }
  return 0;
}

// Empty data has no first item to ask, so paragraph style 0 is returned for it.
int GetFirstParaNo(TCustomRVData* rvData) { return rvData->ItemCount() > 0 ? rvData->GetItem(0)->ParaNo : 0; }

bool HasNoDeleteProtectedItems(TCustomRVData* rvData) {
  TRVStyle* style = rvData->GetRVStyle();
  // Without a style the protection of text cannot be looked up, and the answer is true before any
  // item is examined, including non-text items with their own DeleteProtect.
  if (!style) return true;
  for (int i = 0; i < rvData->ItemCount(); ++i) {
    const TCustomRVItemInfo* item = rvData->GetItem(i);
    if (item->StyleNo >= 0) {
      // The range test guards the lookup: a text item whose style number lies beyond the list is
      // treated as unprotected instead of being read out of range.
      if (item->StyleNo < style->TextStyles().Count() &&
          style->TextStyles().GetItem(item->StyleNo)->Protection.Has(rvprDeleteProtect))
        return false;
    } else if (const auto* nonText = dynamic_cast<const TRVNonTextItemInfo*>(item); nonText && nonText->DeleteProtect) {
      return false;
    }
  }
  return true;
}

// ---- taking part in undo

bool TRVTableItemInfo::IsInEditor() const { return dynamic_cast<TRVEditRVData*>(FRows->FMainRVData) != nullptr; }

// IsInEditor() looks at the data that directly holds the table, while this looks at the root above
// it. For a table nested in a cell the two can differ: the holder may be a plain cell although the
// root is an editor's data.
bool TRVTableItemInfo::IsInEditorRoot() const {
  return FRows->FMainRVData && dynamic_cast<TRVEditRVData*>(FRows->FMainRVData->GetAbsoluteRootData()) != nullptr;
}

// The undo limit is read from the root data, so a nested table follows the setting of the
// outermost document. A limit of 0 means that undo is switched off.
bool TRVTableItemInfo::IsUndoEnabled() const {
  if (!(FState & rvtsInserted) || !FRows->FMainRVData) return false;
  auto* root = dynamic_cast<TRVEditRVData*>(FRows->FMainRVData->GetAbsoluteRootData());
  return root && root->UndoList->Limit != 0;
}

// Gives -1 when nothing is to be recorded: the table is not inserted, its holder is not an
// editor's data, or undo is off. Callers pass the result on or test it for being negative before
// they make a record.
int TRVTableItemInfo::GetItemNoForUndo() {
  return (FState & rvtsInserted) && IsInEditor() && IsUndoEnabled() ? GetMyItemNo() : -1;
}

// Must be paired with EndUndoGroupMode(), best through a scope guard, or the list stays in group
// mode after an exception. Both test the same state, so that state must not change between the two
// calls.
void TRVTableItemInfo::BeginUndoGroupMode() {
  if (!(FState & rvtsInserted) || !IsInEditor()) return;
  // The static cast is valid because IsInEditor() has just proved the type with a dynamic cast.
  // The other static casts to TRVEditRVData in this unit rely on the same test.
  auto* data = static_cast<TRVEditRVData*>(FRows->FMainRVData);
  data->BeginUndoSequence(rvutModifyItem, true);
  data->SetUndoGroupMode(true);
}

void TRVTableItemInfo::EndUndoGroupMode() {
  if (!(FState & rvtsInserted) || !IsInEditor()) return;
  auto* data = static_cast<TRVEditRVData*>(FRows->FMainRVData);
  data->SetUndoGroupMode(false);
  // An operation that changed nothing leaves no empty step behind.
  data->UndoList->PopIfEmpty();
}

void TRVTableItemInfo::DocChangedEx(bool clearRedo) {
  if ((FState & rvtsInserted) && IsInEditor()) static_cast<TRVEditRVData*>(FRows->FMainRVData)->ChangeEx(clearRedo);
}

// The number returned is filled in by BeginItemModify and has to be handed to EndModify()
// unchanged, with the same item number. It stays 0 when the table is not in an editor, and
// EndModify() then does nothing with it.
int TRVTableItemInfo::BeginModify(int itemNo) {
  int modifyData = 0;
  if ((FState & rvtsInserted) && IsInEditor())
    static_cast<TRVEditRVData*>(FRows->FMainRVData)->BeginItemModify(itemNo, modifyData);
  return modifyData;
}

void TRVTableItemInfo::EndModify(int itemNo, int modifyData) {
  if ((FState & rvtsInserted) && IsInEditor())
    static_cast<TRVEditRVData*>(FRows->FMainRVData)->EndItemModify(itemNo, modifyData);
}

// Asks the editor through BeforeChange whether the document may be modified. Data without an
// editor control is changeable, but a table outside an editor's data is not, so user commands stop
// there.
bool TRVTableItemInfo::CanChange() {
  if (!IsInEditor()) return false;
  TCustomDaruZadeEdit* editor = static_cast<TRVEditRVData*>(FRows->FMainRVData)->Editor();
  return !editor || editor->BeforeChange(true);
}

void TRVTableItemInfo::LaterSetBackLiveSpelling() {
  const int itemNo = GetMyItemNo();
  // A negative number means that the table has no place among the items of its holder, so there is
  // nothing to point the spelling check at.
  if (itemNo < 0) return;
  if (auto* data = dynamic_cast<TRVEditRVData*>(FRows->FMainRVData)) data->LaterSetBackLiveSpellingTo(itemNo, 0, false);
}

void TRVTableItemInfo::BeforeUndoChangeProperty() {
  // Calls may nest, and just the outermost one saves and lowers the flag. Two nested calls take
  // the depth 0, 1, 2; an inner call that saved again would store the lowered flag, and the table
  // would come out as not inserted.
  if (FUndoChangeDepth++ > 0) return;
  FInsertedBeforeUndoChange = (FState & rvtsInserted) != 0;
  FState &= ~TRVTableStates(rvtsInserted);
}

void TRVTableItemInfo::AfterUndoChangeProperty() {
  // The way back from depth 2 to 1 returns here; going from 1 to 0 falls through, restores the
  // saved flag and reports the change once for the whole nest.
  if (FUndoChangeDepth > 0 && --FUndoChangeDepth > 0) return;
  if (FInsertedBeforeUndoChange) FState |= rvtsInserted;
  Changed();
}

void TRVTableItemInfo::ChangeIntProperty(const QString& propertyName, int value, bool affectSize, bool affectWidth) {
  // When the holder cell takes the change over, it runs the lambda, which calls this method again
  // with the same arguments; the outer call then has nothing left to do. The other setters use the
  // same pattern.
  if (ChangeInHolderCell([&] { ChangeIntProperty(propertyName, value, affectSize, affectWidth); })) return;
  const bool inserted = (FState & rvtsInserted) != 0;
  // The flag is raised again on every way out, also when an exception is thrown, but not for a
  // table that was not inserted on entry. The guard runs after Changed(), so that call still sees
  // the flag down.
  const auto restore = qScopeGuard([this, inserted] {
    if (inserted) FState |= rvtsInserted;
  });
  // With rvtsInserted down, a registered setter stores its field instead of starting another
  // recorded change. The old state is kept in a local, because the test for recording below needs
  // it.
  FState &= ~TRVTableStates(rvtsInserted);
  if (inserted && IsInEditor()) {
    auto* data = static_cast<TRVEditRVData*>(FRows->FMainRVData);
    data->BeginUndoSequence(rvutModifyItem, true);
    // The null argument stands for "the table itself"; the cell versions pass the cell there.
    // Do_ModifyItemIntProperty makes the record and sets the value by its name, so no separate
    // SetInt is needed on this branch.
    data->Do_ModifyItemIntProperty(GetMyItemNo(), nullptr, propertyName, value, affectSize, affectWidth,
                                   ClassOf<TRVUndoModifyItemIntProperty>());
    data->UndoList->PopIfEmpty();
    // Lowers the flag once more, whatever state the recorded change left it in, so that the calls
    // below run in the same state on both branches.
    FState &= ~TRVTableStates(rvtsInserted);
    data->Invalidate();
  } else {
    TRVItemPropertyTable::Instance().SetInt(this, nullptr, propertyName, value);
  }
  Changed();
}

void TRVTableItemInfo::ChangeCellIntProperty(int itemNo, const QString& propertyName, int value, int row, int col,
                                             bool affectSize, bool affectWidth) {
  if (ChangeInHolderCell([&] { ChangeCellIntProperty(itemNo, propertyName, value, row, col, affectSize, affectWidth); })) return;
  // Checks the indexes before the undo list is touched, so a bad index raises its error without
  // leaving an open sequence behind.
  TRVTableCellData* cell = CellToChange(row, col);
  if ((FState & rvtsInserted) && IsInEditor()) {
    // Callers that do not know the item number pass -1. It is looked up here, on the recording
    // branch, as the direct branch has no use for it.
    if (itemNo == -1) itemNo = GetMyItemNo();
    auto* data = static_cast<TRVEditRVData*>(FRows->FMainRVData);
    data->BeginUndoSequence(rvutModifyItem, true);
    // The call receives a pointer to the cell but not its place, so row and column are written
    // into the record afterwards. The cast gives null if no record of this type came back, and the
    // change then stands without them.
    if (auto* ui = dynamic_cast<TRVUndoModifyCellIntProperty*>(data->Do_ModifyItemIntProperty(
            itemNo, cell, propertyName, value, affectSize, affectWidth, ClassOf<TRVUndoModifyCellIntProperty>()))) {
      ui->Row = row;
      ui->Col = col;
    }
    data->UndoList->PopIfEmpty();
  } else {
    TRVItemPropertyTable::Instance().SetInt(this, cell, propertyName, value);
  }
  Changed();
}

// Works like ChangeCellIntProperty but through the string registry. It takes no size flags, as
// neither text property registered for cells is passed with any effect on layout.
void TRVTableItemInfo::ChangeCellStrProperty(int itemNo, const QString& propertyName, const QString& value, int row,
                                             int col) {
  if (ChangeInHolderCell([&] { ChangeCellStrProperty(itemNo, propertyName, value, row, col); })) return;
  TRVTableCellData* cell = CellToChange(row, col);
  if ((FState & rvtsInserted) && IsInEditor()) {
    if (itemNo == -1) itemNo = GetMyItemNo();
    auto* data = static_cast<TRVEditRVData*>(FRows->FMainRVData);
    data->BeginUndoSequence(rvutModifyItem, true);
    if (auto* ui = dynamic_cast<TRVUndoModifyCellStrProperty*>(data->Do_ModifyItemStrProperty(
            itemNo, cell, propertyName, value, ClassOf<TRVUndoModifyCellStrProperty>()))) {
      ui->Row = row;
      ui->Col = col;
    }
    data->UndoList->PopIfEmpty();
  } else {
    TRVItemPropertyTable::Instance().SetStr(this, cell, propertyName, value);
  }
  Changed();
}

void TRVTableItemInfo::AssignCellAttributes(int itemNo, const TRVTableCellData& source, int row, int col,
                                            bool includeSize, int divColSpan, int divRowSpan) {
  if (ChangeInHolderCell([&] { AssignCellAttributes(itemNo, source, row, col, includeSize, divColSpan, divRowSpan); })) return;
  TRVTableCellData* cell = CellToChange(row, col);
  // Outside an editor the cell copies the attributes in one call. In an editor they are set piece
  // by piece below, because borders, picture, strings and numbers use different kinds of undo
  // records.
  if (!(FState & rvtsInserted) || !IsInEditor()) {
    cell->AssignAttributesFrom(source, includeSize, divColSpan, divRowSpan);
    return;
  }
  if (itemNo == -1) itemNo = GetMyItemNo();
  const TRVBooleanRect& b = source.FVisibleBorders;
  SetCellVisibleBorders(b.Left, b.Top, b.Right, b.Bottom, row, col);
  SetCellBackgroundImage(source.BackgroundImage(), row, col);
  ChangeCellStrProperty(itemNo, QStringLiteral("BackgroundImageFileName"), source.FBackgroundImageFileName, row, col);
  ChangeCellStrProperty(itemNo, QStringLiteral("Hint"), source.FHint, row, col);
  ChangeCellIntProperty(itemNo, QStringLiteral("Tag"), source.FTag, row, col, false, false);
  // The numeric attributes are gathered into one list, so they share a single record rather than
  // making one each. The names must be those registered for the cell class.
  TRVIntPropertyList props = {{QStringLiteral("Color"), int(source.FColor)},
                              {QStringLiteral("BorderColor"), int(source.FBorderColor)},
                              {QStringLiteral("BorderLightColor"), int(source.FBorderLightColor)},
                              {QStringLiteral("VAlign"), int(source.FVAlign)},
                              {QStringLiteral("BackgroundStyle"), int(source.BackgroundStyle())},
                              {QStringLiteral("Rotation"), int(source.FRotation)}};
  if (includeSize) {
    // Sizes are shared out among the cells that a spanning cell is divided into: a width of 100
    // with divColSpan 2 gives 50. A divisor of 0 or less is raised to 1, which keeps the full size
    // and avoids dividing by zero.
    props.emplace_back(QStringLiteral("BestWidth"), source.FBestWidth / std::max(divColSpan, 1));
    props.emplace_back(QStringLiteral("BestHeight"), source.FBestHeight / std::max(divRowSpan, 1));
  }
  auto* data = static_cast<TRVEditRVData*>(FRows->FMainRVData);
  data->BeginUndoSequence(rvutModifyItem, true);
  // The same includeSize serves as both size flags: without the best sizes in the list, the change
  // is passed on as one that affects neither size nor width.
  if (auto* ui = dynamic_cast<TRVUndoModifyCellIntProperties*>(data->Do_ModifyItemIntProperties(
          itemNo, cell, props, includeSize, includeSize, ClassOf<TRVUndoModifyCellIntProperties>()))) {
    ui->Row = row;
    ui->Col = col;
  }
  Changed();
}

// ---- background pictures as objects

std::unique_ptr<TGraphic> TRVTableItemInfo::DetachBackgroundImage() {
  if (!FBackground) return nullptr;
  // The cache is keyed by the background object, so the thumbnail has to leave the cache before it
  // is freed here, and before the object itself may be destroyed below.
  if (FBackground->HasThumbnail()) {
    if (TRVThumbnailCache* cache = FRows->FMainRVData ? FRows->FMainRVData->GetThumbnailCache() : nullptr)
      cache->RemoveThumbnail(FBackground.get());
    FBackground->FreeThumbnail();
  }
  // Ownership of the picture passes to the caller, which lets an undo record keep the original
  // without copying it. The background object goes too if nothing else in it is worth keeping, so
  // FBackground may be null afterwards.
  std::unique_ptr<TGraphic> image = std::move(FBackground->Image);
  if (FBackground->Empty()) FBackground.reset();
  return image;
}

void TRVTableItemInfo::AttachBackgroundImage(std::unique_ptr<TGraphic> image) {
  if (!image) {
    // The returned picture is dropped at once, so attaching null destroys the current background
    // picture.
    DetachBackgroundImage();
  } else {
    if (!FBackground) FBackground = std::make_unique<TRVBackground>(false);
    FBackground->AssignImage(std::move(image), FRows->FMainRVData, FBackground.get());
  }
  ResetAniBackgroundOf(FRows->FMainRVData);
}

// The counterpart of DetachBackgroundImage() for one cell. The thumbnail cache is asked from the
// cell, since the cell, not the table's holder, is the data its background belongs to.
std::unique_ptr<TGraphic> TRVTableItemInfo::DetachCellBackgroundImage(TRVTableCellData& cell) {
  if (!cell.FBackground) return nullptr;
  if (cell.FBackground->HasThumbnail()) {
    if (TRVThumbnailCache* cache = cell.GetThumbnailCache()) cache->RemoveThumbnail(cell.FBackground.get());
    cell.FBackground->FreeThumbnail();
  }
  std::unique_ptr<TGraphic> image = std::move(cell.FBackground->Image);
  if (cell.FBackground->Empty()) cell.FBackground.reset();
  return image;
}

void TRVTableItemInfo::AttachCellBackgroundImage(TRVTableCellData& cell, std::unique_ptr<TGraphic> image) {
  if (!image) {
    DetachCellBackgroundImage(cell);
  } else {
    if (!cell.FBackground) cell.FBackground = std::make_unique<TRVBackground>(false);
    // Takes over the picture and names the cell as the owner of the background, where the table
    // version names FMainRVData.
    cell.FBackground->AssignImage(std::move(image), &cell, cell.FBackground.get());
  }
  ResetAniBackgroundOf(FRows->FMainRVData);
}

void TRVTableItemInfo::SetBackgroundImage(const TGraphic* value) {
  // Passing the picture that is already set must end here: detaching it below would move it into
  // the undo record, or destroy it if there is none, while value still points to it.
  if (value && value == BackgroundImage()) return;
  if (!value && !BackgroundImage()) return;
  if (ChangeInHolderCell([&] { SetBackgroundImage(value); })) return;
  if ((FState & rvtsInserted) && IsInEditor()) {
    auto* data = static_cast<TRVEditRVData*>(FRows->FMainRVData);
    data->BeginUndoSequence(rvutModifyItem, true);
    std::unique_ptr<TGraphic> old = DetachBackgroundImage();
    if (auto* ui = AddTableUndoInfo<TRVUndoModifyBackgroundImage>(data, GetMyItemNo(), false, false)) {
      // Row and column -1 mark the record as the table's own background; SetCellBackgroundImage()
      // stores real indexes in the same record class.
      ui->Row = ui->Col = -1;
      ui->Image = std::move(old);
    }
  }
  SetBackgroundImageRaw(value);
  if (FState & rvtsInserted) Changed();
}

// ---- cells

TRVTableCellData* TRVTableItemInfo::CellToChange(int row, int col) const {
  // The column is checked against the count of that very row, not against ColCount(), so the test
  // also holds while rows have different lengths.
  if (row < 0 || col < 0 || row >= RowCount() || col >= FRows->GetItem(row)->Count()) RaiseBadTableIndex();
  TRVTableCellData* cell = GetCell(row, col);
  // A position inside the grid may still have no cell of its own, for example one covered by a
  // merged cell. That is refused like an index out of range, so callers get a cell they can use
  // without a null test.
  if (!cell) RaiseBadTableIndex();
  return cell;
}

TRVTableRow* TRVTableItemInfo::RowToChange(int row) const {
  if (row < 0 || row >= RowCount()) RaiseBadTableIndex();
  return FRows->GetItem(row);
}

void TRVTableItemInfo::SetCellBestHeight(TRVStyleLength value, int row, int col) {
  SetCellBestHeight(-1, value, row, col);
}

void TRVTableItemInfo::SetCellBestHeight(int itemNo, TRVStyleLength value, int row, int col) {
  // The two flags say what the change affects: a height affects the size but not the width, a best
  // width affects both, and colours, tag and background style affect neither.
  ChangeCellIntProperty(itemNo, QStringLiteral("BestHeight"), value, row, col, true, false);
}

void TRVTableItemInfo::SetCellBestWidth(TRVHTMLLength value, int row, int col) { SetCellBestWidth(-1, value, row, col); }

void TRVTableItemInfo::SetCellBestWidth(int itemNo, TRVHTMLLength value, int row, int col) {
  ChangeCellIntProperty(itemNo, QStringLiteral("BestWidth"), value, row, col, true, true);
}

void TRVTableItemInfo::SetCellRotation(TRVDocRotation value, int row, int col) {
  ChangeCellIntProperty(-1, QStringLiteral("Rotation"), int(value), row, col, true, true);
  int er = -1, ec = -1;
  // The open editor is adjusted if it edits this very cell; otherwise it shows another cell and
  // its paddings and alignment stay as they are.
  if (!GetEditedCell(er, ec) || er != row || ec != col) return;
  // Turned content swaps the editor's paddings and aligns inside it.
  ApplyPaddingsToInplace();
  ApplyVAlignToInplace();
  ResetAniBackgroundOf(FRows->FMainRVData);
}

void TRVTableItemInfo::SetCellVAlign(TRVCellVAlign value, int row, int col) {
  ChangeCellIntProperty(-1, QStringLiteral("VAlign"), int(value), row, col, true, false);
  ApplyVAlignToInplace();
  ResetAniBackgroundOf(FRows->FMainRVData);
}

void TRVTableItemInfo::SetCellColor(TColor value, int row, int col) {
  ChangeCellIntProperty(-1, QStringLiteral("Color"), int(value), row, col, false, false);
}

void TRVTableItemInfo::SetCellBorderColor(TColor value, int row, int col) {
  ChangeCellIntProperty(-1, QStringLiteral("BorderColor"), int(value), row, col, false, false);
}

void TRVTableItemInfo::SetCellBorderLightColor(TColor value, int row, int col) {
  ChangeCellIntProperty(-1, QStringLiteral("BorderLightColor"), int(value), row, col, false, false);
}

void TRVTableItemInfo::SetCellTag(int value, int row, int col) {
  ChangeCellIntProperty(-1, QStringLiteral("Tag"), value, row, col, false, false);
}

void TRVTableItemInfo::SetCellBackgroundStyle(TRVItemBackgroundStyle value, int row, int col) {
  ChangeCellIntProperty(-1, QStringLiteral("BackgroundStyle"), int(value), row, col, false, false);
}

void TRVTableItemInfo::SetCellBackgroundImage(const TGraphic* value, int row, int col) {
  TRVTableCellData* cell = CellToChange(row, col);
  // The same pointer, or null over null, changes nothing and leaves before the holder cell or the
  // undo list is involved. The first test also keeps the current picture from being detached while
  // value points to it.
  if (value == cell->BackgroundImage() || (!value && !cell->BackgroundImage())) return;
  if (ChangeInHolderCell([&] { SetCellBackgroundImage(value, row, col); })) return;
  if ((FState & rvtsInserted) && IsInEditor()) {
    auto* data = static_cast<TRVEditRVData*>(FRows->FMainRVData);
    data->BeginUndoSequence(rvutModifyItem, true);
    // The old picture is moved into the record before the new one is set; in the other order it
    // would be lost to undo.
    std::unique_ptr<TGraphic> old = DetachCellBackgroundImage(*cell);
    if (auto* ui = AddTableUndoInfo<TRVUndoModifyBackgroundImage>(data, GetMyItemNo(), false, false)) {
      ui->Row = row;
      ui->Col = col;
      ui->Image = std::move(old);
    }
  }
  cell->SetBackgroundImage(value);
  Changed();
}

void TRVTableItemInfo::SetCellBackgroundImageFileName(const QString& value, int row, int col) {
  // Stores just the name; the picture shown in the cell is changed separately through
  // SetCellBackgroundImage().
  ChangeCellStrProperty(-1, QStringLiteral("BackgroundImageFileName"), value, row, col);
}

void TRVTableItemInfo::SetCellHint(const QString& value, int row, int col) {
  ChangeCellStrProperty(-1, QStringLiteral("Hint"), value, row, col);
}

namespace {

// The record of a change of visible borders, when the table records.
void RecordBorders(TRVTableItemInfo& table, const TRVBooleanRect& old, int row, int col) {
  // Called before the new borders are stored, as it writes the old four sides into the record. Row
  // and column -1 stand for the borders of the table itself.
  if (!(table.State() & rvtsInserted) || !table.IsInEditor()) return;
  auto* data = static_cast<TRVEditRVData*>(table.Rows().FMainRVData);
  data->BeginUndoSequence(rvutModifyItem, true);
  if (auto* ui = AddTableUndoInfo<TRVUndoModifyVisibleBorders>(data, table.GetMyItemNo(), false, false)) {
    ui->Row = row;
    ui->Col = col;
    ui->Left = old.Left;
    ui->Top = old.Top;
    ui->Right = old.Right;
    ui->Bottom = old.Bottom;
  }
}

}  // namespace

void TRVTableItemInfo::SetCellVisibleBorders(bool left, bool top, bool right, bool bottom, int row, int col) {
  TRVTableCellData* cell = CellToChange(row, col);
  // Equal borders return before ChangeInHolderCell, so a call that changes nothing does not start
  // a change in the holder either.
  if (cell->FVisibleBorders.IsEqual2(left, top, right, bottom)) return;
  if (ChangeInHolderCell([&] { SetCellVisibleBorders(left, top, right, bottom, row, col); })) return;
  RecordBorders(*this, cell->FVisibleBorders, row, col);
  cell->FVisibleBorders.SetValues(left, top, right, bottom);
  Changed();
}

void TRVTableItemInfo::SetTableVisibleBorders(bool left, bool top, bool right, bool bottom) {
  if (FVisibleBorders.IsEqual2(left, top, right, bottom)) return;
  if (ChangeInHolderCell([&] { SetTableVisibleBorders(left, top, right, bottom); })) return;
  RecordBorders(*this, FVisibleBorders, -1, -1);
  FVisibleBorders.SetValues(left, top, right, bottom);
  Changed();
}

// ---- rows (no reformat mark of their own)

namespace {

// Opens the group of a row change and returns the record's item number, -1 when nothing is recorded.
TRVEditRVData* RowUndoData(TRVTableItemInfo& table, int& itemNo) {
  // A null result tells the caller to store the value without a record. Otherwise the sequence is
  // open, and an itemNo of -1 has been replaced by the table's real number.
  if (!(table.State() & rvtsInserted) || !table.IsInEditor()) return nullptr;
  if (itemNo == -1) itemNo = table.GetMyItemNo();
  auto* data = static_cast<TRVEditRVData*>(table.Rows().FMainRVData);
  data->BeginUndoSequence(rvutModifyItem, true);
  return data;
}

}  // namespace

void TRVTableItemInfo::SetRowVAlign(TRVCellVAlign value, int row) { SetRowVAlign(-1, value, row); }

void TRVTableItemInfo::SetRowVAlign(int itemNo, TRVCellVAlign value, int row) {
  TRVTableRow* r = RowToChange(row);
  // The repeated value is filtered out first, so setting the same alignment twice adds at most one
  // undo step.
  if (r->FVAlign == value) return;
  if (ChangeInHolderCell([&] { SetRowVAlign(itemNo, value, row); })) return;
  if (TRVEditRVData* data = RowUndoData(*this, itemNo))
    if (auto* ui = AddTableUndoInfo<TRVUndoRowVAlign>(data, itemNo, true, false)) {
      ui->Row = row;
      ui->OldVAlign = r->FVAlign;
    }
  // Stored after the record has taken the old value. An open cell may inherit the row's alignment,
  // so its editor is aligned anew afterwards.
  r->FVAlign = value;
  ApplyVAlignToInplace();
  ResetAniBackgroundOf(FRows->FMainRVData);
}

void TRVTableItemInfo::SetRowPageBreakBefore(bool value, int row) { SetRowPageBreakBefore(-1, value, row); }

void TRVTableItemInfo::SetRowPageBreakBefore(int itemNo, bool value, int row) {
  TRVTableRow* r = RowToChange(row);
  if (r->FPageBreakBefore == value) return;
  if (ChangeInHolderCell([&] { SetRowPageBreakBefore(itemNo, value, row); })) return;
  if (TRVEditRVData* data = RowUndoData(*this, itemNo))
    if (auto* ui = AddTableUndoInfo<TRVUndoRowPageBreakBefore>(data, itemNo, true, false)) {
      ui->Row = row;
      ui->OldValue = r->FPageBreakBefore;
    }
  r->FPageBreakBefore = value;
}

void TRVTableItemInfo::SetRowKeepTogether(bool value, int row) { SetRowKeepTogether(-1, value, row); }

void TRVTableItemInfo::SetRowKeepTogether(int itemNo, bool value, int row) {
  TRVTableRow* r = RowToChange(row);
  if (r->FKeepTogether == value) return;
  if (ChangeInHolderCell([&] { SetRowKeepTogether(itemNo, value, row); })) return;
  if (TRVEditRVData* data = RowUndoData(*this, itemNo))
    if (auto* ui = AddTableUndoInfo<TRVUndoRowKeepTogether>(data, itemNo, true, false)) {
      ui->Row = row;
      ui->OldValue = r->FKeepTogether;
    }
  r->FKeepTogether = value;
}

// ---- merging, unmerging, splitting

bool TRVTableItemInfo::CanMergeCells(int topRow, int leftCol, int colSpan, int rowSpan, bool allowMergeRC) const {
  return FRows->CanMergeCells(topRow, leftCol, colSpan, rowSpan, allowMergeRC);
}

// Needs an existing selection of cells; without one the bounds would be meaningless, and the
// answer is false.
bool TRVTableItemInfo::CanMergeSelectedCells(bool allowMergeRC) {
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!(FState & rvtsSelExists) || !GetNormalizedSelectionBounds(false, top, left, cs, rs)) return false;
  return CanMergeCells(top, left, cs, rs, allowMergeRC);
}

void TRVTableItemInfo::MergeCells(int topRow, int leftCol, int colSpan, int rowSpan, bool allowMergeRC) {
  if (ChangeInHolderCell([&] { MergeCells(topRow, leftCol, colSpan, rowSpan, allowMergeRC); })) return;
  // The open cell's items go back into it (and its typing into the undo list) before cells are drained.
  CloseInplace(true);
  TRVTableCommandGuard guard(*this);
  BeginUndoGroupMode();
  {
    // The inner scope closes the undo group before guard.Done(), and closes it as well if the
    // merge throws. Keep this order when adding steps: work meant to belong to the same undo step
    // has to stand inside the braces.
    const auto end = qScopeGuard([this] { EndUndoGroupMode(); });
    FRows->MergeCells(topRow, leftCol, colSpan, rowSpan, allowMergeRC, true);
  }
  guard.Done();
  LaterSetBackLiveSpelling();
  Changed();
}

void TRVTableItemInfo::MergeSelectedCells(bool allowMergeRC) {
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!(FState & rvtsSelExists) || !GetNormalizedSelectionBounds(false, top, left, cs, rs)) return;
  MergeCells(top, left, cs, rs, allowMergeRC);
}

void TRVTableItemInfo::UnmergeCells(int topRow, int leftCol, int colSpan, int rowSpan, bool unmergeRows,
                                    bool unmergeCols) {
  if (ChangeInHolderCell([&] { UnmergeCells(topRow, leftCol, colSpan, rowSpan, unmergeRows, unmergeCols); })) return;
  // The open cell is parked: it comes back with its caret on the cell that keeps its items. A command taken
  // back leaves it closed; its parked place is dropped, or a later key would open it.
  SaveInplace();
  // Declared before the command guard, so on an exception it runs after that guard has acted. On
  // the normal way RestoreInplace() has already used the parked place by then.
  const auto parked = qScopeGuard([this] { FStoredInplace.Stored = false; });
  TRVTableCommandGuard guard(*this);
  {
    BeginUndoGroupMode();
    const auto end = qScopeGuard([this] { EndUndoGroupMode(); });
    // UnmergeRange takes the row span before the column span, and the flag for columns before the
    // one for rows, the reverse of this method's own order. The types match either way, so a
    // swapped pair would compile.
    FRows->UnmergeRange(topRow, leftCol, rowSpan, colSpan, unmergeCols, unmergeRows);
  }
  guard.Done();
  RestoreInplace();
  LaterSetBackLiveSpelling();
  Changed();
}

void TRVTableItemInfo::UnmergeSelectedCells(bool unmergeRows, bool unmergeCols) {
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!GetNormalizedSelectionBounds(true, top, left, cs, rs)) return;
  UnmergeCells(top, left, cs, rs, unmergeRows, unmergeCols);
}

namespace {

// Splits the rectangle's cells into count columns (vertically) or rows each and selects the rectangle grown
// by what was added.
void SplitRange(TRVTableItemInfo& table, int top, int left, int colSpan, int rowSpan, int count, bool vertically) {
  table.CloseInplace(true);
  TRVTableCommandGuard guard(table);
  table.BeginUndoGroupMode();
  {
    const auto end = qScopeGuard([&table] { table.EndUndoGroupMode(); });
    TRVTableRows& rows = table.Rows();
    if (vertically) {
      const int added = rows.SplitRangeVertically(top, left, rowSpan, colSpan, count);
      // Select takes extents, not counts, hence the minus one. A selection 2 columns wide that
      // gains 2 columns gets the extent 2 - 1 + 2 = 3, which is 4 columns, while its rows stay the
      // same.
      table.Select(top, left, rowSpan - 1, colSpan - 1 + added);
    } else {
      const int added = rows.SplitRangeHorizontally(top, left, rowSpan, colSpan, count);
      table.Select(top, left, rowSpan - 1 + added, colSpan - 1);
    }
  }
  guard.Done();
  table.LaterSetBackLiveSpelling();
  table.Changed();
}

}  // namespace

// A table in a closed cell splits inside that cell's own undoable change, its selection taken there as it is
// here: the grid is uneven while cells are added, and no step may lay the holder out before it is even again.
void TRVTableItemInfo::SplitSelectedCellsVertically(int colCount) {
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!GetNormalizedSelectionBounds(true, top, left, cs, rs)) return;
  // The bounds are read from the selection first and captured, and the lambda runs the split
  // itself instead of calling this method again. It therefore does not depend on the selection
  // still being there when the holder cell runs it.
  const auto split = [&] { SplitRange(*this, top, left, cs, rs, colCount, true); };
  if (!ChangeInHolderCell(split)) split();
}

void TRVTableItemInfo::SplitSelectedCellsHorizontally(int rowCount) {
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!GetNormalizedSelectionBounds(true, top, left, cs, rs)) return;
  const auto split = [&] { SplitRange(*this, top, left, cs, rs, rowCount, false); };
  // ChangeInHolderCell returns false when it has not run the lambda, and the split is then done
  // directly; it is done once in either case.
  if (!ChangeInHolderCell(split)) split();
}

// ---- clearing the selected cells

bool TRVTableItemInfo::CanDeletePartiallySelected() const {
  if (!(FOptions & rvtoEditing)) return false;
  // The selection methods are not const, so the pointer is cast to call them from this const
  // query.
  auto* self = const_cast<TRVTableItemInfo*>(this);
  int top = 0, left = 0, cs = 0, rs = 0;
  // With no selection, or outside an editor, there is nothing protected to consider and the answer
  // is true. Otherwise one selected cell with a protected item is enough to refuse the whole
  // deletion.
  if (!self->GetNormalizedSelectionBounds(false, top, left, cs, rs) || !IsInEditor()) return true;
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* cell = GetCell(r, c);
          cell && self->IsCellSelected(r, c) && !HasNoDeleteProtectedItems(cell))
        return false;
  return true;
}

void TRVTableItemInfo::DeletePartiallySelected() {
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!GetNormalizedSelectionBounds(false, top, left, cs, rs) || !CanChange()) return;
  // Every highlighted cell, also a merged one reaching into the selection from outside its corners.
  std::vector<int> rows, cols;
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c) {
      if (!GetCell(r, c) || !IsCellSelected(r, c)) continue;
      bool allow = true;
      // lifetime: asked mid-edit: freeing the editor here is the caller's error by Qt's convention (deleteLater)
      if (OnCellEditing) OnCellEditing(this, r, c, true, allow);
      if (!allow) continue;
      rows.push_back(r);
      cols.push_back(c);
    }
  // Leaves before BeginModify() and the undo group if nothing is selected or the handler refused
  // each cell, so no change is reported.
  if (rows.empty()) return;
  const int itemNo = GetMyItemNo();
  const int modifyData = BeginModify(itemNo);
  BeginUndoGroupMode();
  {
    const auto end = qScopeGuard([this] { EndUndoGroupMode(); });
    // The record is made first because ClearCells is given its CellsList to work with. When there
    // is no record, null is passed for both the list and the record.
    TCustomRVUndoWithCells* ui = FRows->AddUndoCellsClear(GetItemNoForUndo(), rows, cols);
    FRows->ClearCells(ui ? &ui->CellsList : nullptr, rows, cols, ui);
  }
  Changed();
  EndModify(itemNo, modifyData);
  LaterSetBackLiveSpelling();
  DocChanged();
}

void TRVTableItemInfo::DoAfterFillingRows(int row, int count) {
  if (count <= 0 || row < 0 || row >= RowCount()) return;
  // Cuts the count to the rows that exist: with 5 rows, row 3 and count 10, two rows remain (3 and
  // 4). Subtracting instead of adding row and count also avoids overflow for a very large count.
  count = std::min(count, RowCount() - row);
  std::vector<int> rows, cols;
  for (int r = row; r < row + count; ++r)
    for (int c = 0; c < FRows->GetItem(r)->Count(); ++c)
      if (GetCell(r, c)) {
        rows.push_back(r);
        cols.push_back(c);
      }
  if (rows.empty()) return;
  // Asked after the empty test, so a range without cells starts no change in the holder. The
  // lambda passes the count already cut above, which a second pass leaves as it is.
  if (ChangeInHolderCell([&] { DoAfterFillingRows(row, count); })) return;
  BeginUndoGroupMode();
  {
    const auto end = qScopeGuard([this] { EndUndoGroupMode(); });
    const int itemNo = GetItemNoForUndo();
    if (itemNo >= 0)
      if (auto* ui = AddTableUndoInfo<TRVUndoCellsClear>(FRows->FMainRVData, itemNo, true, true)) {
        // Here the record gets the places of the cells and the flag, but no contents: the rows
        // have already been filled when this is called, and this method changes no cell itself.
        ui->Flag = true;
        ui->RowList = rows;
        ui->ColList = cols;
      }
  }
  DocChanged();
}

void TRVTableItemInfo::AssignProperties(const TRVTableItemInfo& source) {
  // Options, separators and the picture's file name are copied straight into the fields, without a
  // record of their own. The remaining values go through the setters, so they follow the path of
  // an ordinary property change. Rows and cells are not copied.
  FOptions = source.FOptions;
  FPrintOptions = source.FPrintOptions;
  SetBestWidth(source.FBestWidth);
  SetColor(source.FColor);
  SetBackgroundImage(source.BackgroundImage());
  SetBackgroundStyle(source.BackgroundStyle());
  FBackgroundImageFileName = source.FBackgroundImageFileName;
  SetHeadingRowCount(source.FHeadingRowCount);
  FTextRowSeparator = source.FTextRowSeparator;
  FTextColSeparator = source.FTextColSeparator;
  SetBorderWidth(source.FBorderWidth);
  SetBorderColor(source.FBorderColor);
  SetBorderLightColor(source.FBorderLightColor);
  SetBorderStyle(source.FBorderStyle);
  SetBorderVSpacing(source.FBorderVSpacing);
  SetBorderHSpacing(source.FBorderHSpacing);
  SetCellBorderWidth(source.FCellBorderWidth);
  SetCellBorderColor(source.FCellBorderColor);
  SetCellBorderLightColor(source.FCellBorderLightColor);
  SetCellHPadding(source.FCellHPadding);
  SetCellVPadding(source.FCellVPadding);
  SetCellBorderStyle(source.FCellBorderStyle);
  SetVRuleWidth(source.FVRuleWidth);
  SetVRuleColor(source.FVRuleColor);
  SetHRuleWidth(source.FHRuleWidth);
  SetHRuleColor(source.FHRuleColor);
  SetCellVSpacing(source.FCellVSpacing);
  SetCellHSpacing(source.FCellHSpacing);
  SetVOutermostRule(source.FVOutermostRule);
  SetHOutermostRule(source.FHOutermostRule);
}

}  // namespace tavrino::rv
