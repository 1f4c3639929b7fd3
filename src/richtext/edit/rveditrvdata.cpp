/*
 * Gives a formatted document a caret, current styles, undo and redo sequences, and a way to take
 * back an operation that ends in an exception. The caret is a draw item number plus CaretOffs, an
 * index into CharEnds, and both refer to the present layout. Code that lays text out again
 * therefore turns caret and selection into item numbers and offsets first and converts them back
 * afterwards. Opening a sequence sets UndoDest, and GetUndoList uses it to choose where records
 * go. TRVEditRollback notes the list's size, the selection and the styles when an operation
 * begins, and its destructor restores them if the scope is left by an exception.
 */
#include "richtext/edit/rveditrvdata.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "richtext/base/rvfinally.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/edit/rvedit.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

// Both lists are given the absolute root document, so steps made in a nested document are tied to
// the outermost one; this document stands in when the root is not formatted data.
TRVEditRVData::TRVEditRVData(TCustomDaruZade* daruZade) : TDaruZadeRVData(daruZade) {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData());
  UndoList = std::make_unique<TRVUndoList>(root ? root : this);
  RedoList = std::make_unique<TRVRedoList>(root ? root : this);
  TabNavigation = rvtnNone;
}

// Both lists are released in the destructor body, while the other members still exist and virtual
// calls still reach this class's overrides.
TRVEditRVData::~TRVEditRVData() {
  // The records may still hold items that tell this document when they are freed.
  UndoList.reset();
  RedoList.reset();
}

// Null when the document is shown by a control that is not an editor, so callers test the result
// before use.
TCustomDaruZadeEdit* TRVEditRVData::Editor() const { return dynamic_cast<TCustomDaruZadeEdit*>(DaruZade()); }

TCustomDaruZadeEdit* TRVEditRVData::RootEditor() {
  TCustomDaruZadeEdit* editor = Editor();
  return editor ? editor->GetRootEditor() : nullptr;
}

void TRVEditRVData::Clear() {
  // A handler told of a step's item going raises once the document is clear.
  TRVUndoFreeErrors freeErrors;
  FPrevTextStyleNo = 0;
  SetCurTextStyleNo(0);
  SetCurParaStyleNo(0);
  TDaruZadeRVData::Clear();
  if (TCustomDaruZadeEdit* editor = Editor()) editor->Modified = false;
  // The steps are freed after the document itself is empty, with freeErrors collecting what
  // handlers raise meanwhile.
  if (UndoList) UndoList->Clear();
  if (RedoList) RedoList->Clear();
  // Set a second time so that the styles end at 0 whatever a handler run during the clearing has
  // chosen.
  SetCurTextStyleNo(0);
  SetCurParaStyleNo(0);
  // Format_ reads this flag when it updates the caret and drops it at the end of the next
  // outermost layout.
  State |= rvstEditorUnformatted;
  // Raised last, when lists, styles and state are already consistent.
  freeErrors.Rethrow();
}

// While a TRVUndoFreeErrors is holding handlers, an exception from the base call is noted instead
// of passed on, so a run of frees is not cut off halfway and its owner can rethrow at the end, as
// Clear does. Otherwise the exception reaches the caller directly.
void TRVEditRVData::ItemAction(TRVItemAction action, TCustomRVItemInfo* item, TRVRawByteString& text,
                               TCustomRVData* rvData) {
  // lifetime: returns at once: nothing of the control is touched after
  if (!TRVUndoFreeErrors::HoldsHandlers()) return TDaruZadeRVData::ItemAction(action, item, text, rvData);
  try {
    TDaruZadeRVData::ItemAction(action, item, text, rvData);
  } catch (...) {
    TRVUndoFreeErrors::Note(std::current_exception());
  }
}

// Errors are held or passed on by the same rule as in ItemAction.
void TRVEditRVData::ControlAction2(TCustomRVData* rvData, TRVControlAction action, int itemNo, QObject*& control) {
  // lifetime: returns at once: nothing of the control is touched after
  if (!TRVUndoFreeErrors::HoldsHandlers()) return TDaruZadeRVData::ControlAction2(rvData, action, itemNo, control);
  try {
    TDaruZadeRVData::ControlAction2(rvData, action, itemNo, control);
  } catch (...) {
    TRVUndoFreeErrors::Note(std::current_exception());
  }
}

void TRVEditRVData::ClearTemporal() {
  CharEnds.clear();
  // With both at -1 there is no caret: GetCurItemNo and GetOffsetInCurItem then return -1 unless
  // an item is partially selected or chosen.
  CaretDrawItemNo = -1;
  CaretOffs = -1;
  DestroyResizer();
  ClearCurTag();
  State &= ~TRVStates(rvstDoNotClearCurTag);
  DeactivateCustomCaretTimer();
  ClearCustomCaret();
  // The remembered column lives in the root document, so a nested document clearing itself would
  // wipe it for everyone; it is kept while the root is creating an inplace editor or soft page
  // breaks are being preserved.
  if (!(State & rvstPreserveSoftPageBreaks) && !(GetAbsoluteRootData()->State & rvstCreatingInplace))
    ResetUpDownMovingX();
  TDaruZadeRVData::ClearTemporal();
}

// ---- undo sequences

TRVUndoList* TRVEditRVData::GetUndoList() {
  // Null means that the change is not recorded. That happens with udNone, and with udUndo when the
  // undo list takes no records.
  switch (UndoDest) {
    case udUndo:
      return UndoList->Records() ? UndoList.get() : nullptr;
    case udRedo:
      return RedoList.get();
    case udNone:
      break;
  }
  return nullptr;
}

void TRVEditRVData::OpenSequence(TRVUndoList& list, TRVUndoType undoType, const QString& caption,
                                 TRVUndoDest dest) {
  int caretItemNo = -1, caretOffs = 0;
  // A document with items but no layout has no caret position to read, so -1 and 0 are stored. An
  // empty one is let through because GetCurItemNo calls PrepareForEdit, which adds a line for the
  // caret.
  if (!NotFormatted() || ItemCount() == 0) {
    caretItemNo = GetCurItemNo();
    caretOffs = GetOffsetInCurItem();
  }
  // If the list declines the new item, UndoDest becomes udNone and GetUndoList returns null for
  // the changes that follow.
  UndoDest = list.BeginItem(undoType, caption, caretItemNo, caretOffs) ? dest : udNone;
}

void TRVEditRVData::BeginUndoSequence(TRVUndoType undoType, bool allowFinalize) {
  BeginNamedUndoSequence(undoType, QString(), allowFinalize);
}

void TRVEditRVData::BeginNamedUndoSequence(TRVUndoType undoType, const QString& caption, bool allowFinalize) {
  // The nested item being edited finishes its own undo group first, before a new step is opened
  // here.
  if (allowFinalize) FinalizeUndoGroup();
  OpenSequence(*UndoList, undoType, caption, udUndo);
}

void TRVEditRVData::BeginRedoSequence(TRVUndoType undoType, const QString& caption) {
  OpenSequence(*RedoList, undoType, caption, udRedo);
}

void TRVEditRVData::EndUndoSequence() { UndoList->EndItem(); }

void TRVEditRVData::SetUndoGroupMode(bool groupUndo) { UndoList->SetUndoGroupMode(groupUndo); }

void TRVEditRVData::FinalizeUndoGroup() {
  // The flag stops a second entry should the nested item's call lead back here, and restore drops
  // it even when that call raises.
  if (State & rvstFinalizingUndo) return;
  State |= rvstFinalizingUndo;
  const auto restore = RVFinally([this] { State &= ~TRVStates(rvstFinalizingUndo); });
  if (FPartialSelectedItem)
    FPartialSelectedItem->FinalizeUndoGroup();
  else if (TCustomRVItemInfo* chosen = GetChosenItem())
    chosen->FinalizeUndoGroup();
}

// ---- caret position and current styles

int TRVEditRVData::GetCaretItemOffs(int stopIndex) const {
  // The stop index must lie within CharEnds and DrawItems must exist; GetOffsetInCurItem checks
  // the index before calling. Text can wrap over several draw items, so the stop's offset is
  // shifted by where its piece begins: a piece starting at character 11 with a stop offset of 3
  // gives 11 + 3 - 1 = 13. Items with a negative style are not split, so their offset is returned
  // as it is.
  const TRVCharPos& stop = CharEnds[size_t(stopIndex)];
  const TRVDrawLineInfo* dli = (*DrawItems)[stop.DrawItemNo];
  if (GetItem(dli->ItemNo)->StyleNo < 0) return stop.Offset;
  return dli->Offs + stop.Offset - 1;
}

// The item is looked for in order of precedence: partially selected, chosen, then the one at the
// caret. The result is -1 when there is none. On an empty document the call is not a pure query,
// since PrepareForEdit may add an item.
int TRVEditRVData::GetCurItemNo() {
  PrepareForEdit();
  if (FPartialSelectedItem) return GetItemNo(FPartialSelectedItem);
  if (TCustomRVItemInfo* chosen = GetChosenItem()) return GetItemNo(chosen);
  if (CaretDrawItemNo < 0 || !DrawItems || CaretDrawItemNo >= DrawItems->Count()) return -1;
  // The stop names its own draw item, which can differ from CaretDrawItemNo, so it is preferred
  // while CaretOffs is in range.
  if (CaretOffs >= 0 && CaretOffs < int(CharEnds.size()))
    return (*DrawItems)[CharEnds[size_t(CaretOffs)].DrawItemNo]->ItemNo;
  return (*DrawItems)[CaretDrawItemNo]->ItemNo;
}

int TRVEditRVData::GetOffsetInCurItem() {
  PrepareForEdit();
  if (FPartialSelectedItem) return 1;
  if (CaretOffs < 0 || CaretOffs >= int(CharEnds.size())) return -1;
  return GetCaretItemOffs(CaretOffs);
}

int TRVEditRVData::GetActualCurStyleNo() { return GetActualStyleEx(FCurTextStyleNo, FCurParaStyleNo); }

void TRVEditRVData::SetCurTextStyleNo(int value) {
  // With an editor the value goes through the editor's own setter; the field is written directly
  // only without one.
  if (TCustomDaruZadeEdit* editor = Editor())
    editor->StoreCurTextStyleNo(value);
  else
    FCurTextStyleNo = value;
}

void TRVEditRVData::SetCurParaStyleNo(int value) {
  if (TCustomDaruZadeEdit* editor = Editor())
    editor->StoreCurParaStyleNo(value);
  else
    FCurParaStyleNo = value;
}

namespace {
TRVEditRVData* AbsoluteRootEditData(TCustomRVData* data) {
  return dynamic_cast<TRVEditRVData*>(data->GetAbsoluteRootData());
}
}  // namespace

// The column for moving the caret up and down is kept once, in the root's coordinates, so that it
// carries over between nested documents. 2147483647 means that none is set and is returned
// unshifted. For example, 30 set in a cell whose left edge is at 100 is stored as 130, and a cell
// at 250 reads it as -120.
int TRVEditRVData::GetUpDownMovingX() {
  TRVEditRVData* root = AbsoluteRootEditData(this);
  if (!root) return 2147483647;
  int x = root->FUpDownMovingX;
  if (root != this && x != 2147483647) {
    int left = 0, top = 0;
    GetOriginEx(left, top);
    x -= left;
  }
  return x;
}

void TRVEditRVData::SetUpDownMovingX(int value) {
  TRVEditRVData* root = AbsoluteRootEditData(this);
  if (!root) return;
  // A shift by the left origin alone cannot convert an x position in rotated text, so no column is
  // remembered.
  if (IsRotationUsed()) {
    root->FUpDownMovingX = 2147483647;
    return;
  }
  if (root != this) {
    int left = 0, top = 0;
    GetOriginEx(left, top);
    value += left;
  }
  root->FUpDownMovingX = value;
}

void TRVEditRVData::ResetUpDownMovingX() {
  if (TRVEditRVData* root = AbsoluteRootEditData(this)) root->FUpDownMovingX = 2147483647;
}

// ---- selection hooks

void TRVEditRVData::GetSelStart(int& diNo, int& diOffs) {
  TDaruZadeRVData::GetSelStart(diNo, diOffs);
  // Without a selection the caret serves as its start.
  if (diNo == -1 && CaretOffs >= 0 && CaretOffs < int(CharEnds.size())) {
    diNo = CharEnds[size_t(CaretOffs)].DrawItemNo;
    diOffs = CharEnds[size_t(CaretOffs)].Offset;
  }
}

void TRVEditRVData::GetSelBounds(int& startNo, int& endNo, int& startOffs, int& endOffs, bool normalize) {
  if (FSelStartNo >= 0 && FSelEndNo >= 0) return TDaruZadeRVData::GetSelBounds(startNo, endNo, startOffs, endOffs,
                                                                               normalize);
  // Without a selection the caret is reported as an empty one, start and end being equal; the
  // offset is -1 when the caret has no stop.
  startNo = endNo = CaretDrawItemNo;
  startOffs = endOffs = CaretOffs >= 0 && CaretOffs < int(CharEnds.size()) ? CharEnds[size_t(CaretOffs)].Offset : -1;
}

void TRVEditRVData::GetSelectionBoundsEx(int& startItemNo, int& startItemOffs, int& endItemNo, int& endItemOffs,
                                         bool normalize) {
  if (SelectionExists(false, false))
    return GetSelectionBounds(startItemNo, startItemOffs, endItemNo, endItemOffs, normalize);
  // The caret stands in for a missing selection here too, this time in item coordinates.
  startItemNo = endItemNo = GetCurItemNo();
  startItemOffs = endItemOffs = GetOffsetInCurItem();
}

void TRVEditRVData::DoOnSelection(bool allowScrolling) {
  if (DrawItems && FSelEndNo >= 0 && FSelEndNo < DrawItems->Count()) {
    // A selection ending on a list marker is moved to the start of the draw item after it, so that
    // the caret does not stand on the marker.
    if (GetDrawItemStyleNo(FSelEndNo) == rvsListMarker && FSelEndNo + 1 < DrawItems->Count()) {
      ++FSelEndNo;
      FSelEndOffs = GetOffsBeforeDrawItem(FSelEndNo);
    }
    // Set before OnChangeCaretLine, which is passed only the offset and not the draw item.
    CaretDrawItemNo = FSelEndNo;
    OnChangeCaretLine(FSelEndOffs - 2);
  }
  CreateResizer();
  ChangeCaret(false, allowScrolling, false, false);
  ResetAniBackground();
}

void TRVEditRVData::Deselect(TCustomRVItemInfo* newPartiallySelected, bool makeEvent) {
  // No item stays selected whole, so its handles go (a program that drops the selection would otherwise leave
  // handles that still resize the picture); first, so that a selection the select event makes keeps its own.
  DestroyResizer();
  TDaruZadeRVData::Deselect(newPartiallySelected, makeEvent);
}

void TRVEditRVData::SetPartialSelectedItem(TCustomRVItemInfo* item) {
  // Compared before the base call replaces the field, so the editor hears of a caret move only
  // when the item really changes.
  const bool changed = item != FPartialSelectedItem;
  TDaruZadeRVData::SetPartialSelectedItem(item);
  if (changed)
    if (TCustomDaruZadeEdit* editor = Editor()) editor->AfterCaretMove();
}

void TRVEditRVData::DeselectPartiallySelectedItem(TCustomRVItemInfo* item) {
  // True only if some other item was partially selected and is now losing that state.
  const bool had = FPartialSelectedItem != nullptr && FPartialSelectedItem != item;
  TDaruZadeRVData::DeselectPartiallySelectedItem(item);
  if (!had) return;
  // The editor is not told while this document or one around it is being cleared.
  for (TCustomRVData* d = this; d; d = d->GetAbsoluteParentData())
    if (d->State & rvstClearing) return;
  if (TCustomDaruZadeEdit* editor = Editor()) editor->AfterCaretMove();
}

bool TRVEditRVData::IsSticking(int firstItemNo, bool noSound) {
  // The base check is kept silent so that the beep sounds once, after the handler has answered.
  // The handler is asked only when the base found no sticking: it can forbid an edit but not
  // permit one already refused.
  bool sticking = TDaruZadeRVData::IsSticking(firstItemNo, true);
  if (!sticking)
    if (TCustomDaruZadeEdit* root = RootEditor(); root && root->OnCheckStickingItems)
      // lifetime: asked in the middle of an edit; by Qt's convention the caller may not free it here (deleteLater)
      root->OnCheckStickingItems(root, this, firstItemNo, sticking);
  if (sticking && !noSound) Beep();
  return sticking;
}

// A document without an editor may always be changed; with a read-only editor the root's
// rvflDBDaruZadeEdit flag decides.
bool TRVEditRVData::AllowChanging() {
  TCustomDaruZadeEdit* editor = Editor();
  if (!editor || !editor->GetReadOnly()) return true;
  return (GetRootData()->GetFlags() & rvflDBDaruZadeEdit) != 0;
}

// ---- formatting

bool TRVEditRVData::Format_(bool onlyResized, bool forceFormat, bool noScroll, int depth, TCanvas* canvas,
                            bool onlyTail, bool noCaching, bool reformatting, bool callOnFormat, bool absRotation) {
  if (State & rvstSkipFormatting) return false;
  PrepareForEdit();
  // Works once: the next request is skipped and the flag is used up.
  if (AlreadyFormatted) {
    AlreadyFormatted = false;
    return false;
  }
  // Caret and selection are handled only in the outermost pass.
  const bool tracking = depth == 0 && GetRVStyle() && !(State & rvstSkipFormatting);
  int caretItemNo = -1, caretItemOffs = 0;
  // Taken as item and offset before the base call, because the layout may replace the draw items
  // that the caret refers to.
  if (tracking && (onlyTail || onlyResized) && CaretOffs >= 0 && CaretOffs < int(CharEnds.size()))
    DrawItem2Item(CharEnds[size_t(CaretOffs)].DrawItemNo, CharEnds[size_t(CaretOffs)].Offset, caretItemNo,
                  caretItemOffs);
  const bool result = TDaruZadeRVData::Format_(onlyResized, forceFormat, noScroll, depth, canvas, onlyTail,
                                               noCaching, reformatting, callOnFormat, absRotation);
  if (tracking) {
    if ((onlyTail || onlyResized) && caretItemNo >= 0 && caretItemNo < ItemCount()) {
      SetCaretToItem(caretItemNo, caretItemOffs);
    } else {
      // The selection went with the old lines; a cell being edited keeps its editor through a new layout.
      Deselect(GetChosenItem(), false);
      if (!NotFormatted()) {
        // Without a remembered position the caret goes to the start of the first item.
        CaretDrawItemNo = 0;
        OnChangeCaretLine(GetOffsBeforeItem(0) - 2);
        CaretOffs = 0;
      } else {
        CaretDrawItemNo = CaretOffs = -1;
      }
    }
    CreateResizer();
    ChangeCaret(false, false, !(State & rvstEditorUnformatted), false);
    if (callOnFormat) DoAfterFormatAndCaretPositioning(false);
  }
  // Dropped only after ChangeCaret above has read it.
  if (depth == 0) State &= ~TRVStates(rvstEditorUnformatted);
  return result;
}

// Also after a partial layout: an edit that hid every item (a style applied) leaves the keys no line either.
// The line added during an edit belongs to its undo group, so that undoing the edit takes it out again.
void TRVEditRVData::AfterFormat(int startItemNo, int endItemNo, bool partial) {
  TDaruZadeRVData::AfterFormat(startItemNo, endItemNo, partial);
  TRVStyle* style = GetRVStyle();
  if (!style || !NotFormatted() || GetFirstShownItemNo() >= 0) return;
  // The first style that is not hidden is used, since a hidden one would leave the document
  // without a line again. If all are hidden, nothing is added.
  for (int i = 0; i < style->TextStyles().Count(); ++i)
    if (!style->TextStyles().GetItem(i)->Options.Has(rvteoHidden)) {
      // During a recorded edit the item goes in through Do_InsertItem so that undo can remove it;
      // otherwise it is simply appended.
      if (partial && GetUndoList()) {
        bool fullReformat = false;
        Do_InsertItem(ItemCount(), TRVRawByteString(), CreateTextItem(int32_t{0}, 0, false, false, i), false,
                      fullReformat);
      } else {
        AddNLR(TRVRawByteString(), i, 0);
      }
      // The qualified call goes past this class's Format_, and so past its caret and selection
      // handling.
      TCustomRVFormattedData::Format_(false, true, false, 0, GetFormatCanvas(), false, false, false, false, false);
      return;
    }
}

// Gives an empty document one empty text item in the current styles and lays it out, so that the
// caret has a line to stand on. It does nothing when there are items already or no style is set.
// The layout bypasses this class's Format_, which itself begins by calling this method.
void TRVEditRVData::PrepareForEdit() {
  if (ItemCount() > 0 || !GetRVStyle()) return;
  auto item = CreateTextItem(int32_t{0}, FCurParaStyleNo, false, false, FCurTextStyleNo);
  AddItemR(TRVRawByteString(), std::move(item), false);
  TCustomRVFormattedData::Format_(false, true, false, 0, GetFormatCanvas(), false, false, false, false, false);
  if (!NotFormatted()) {
    CaretDrawItemNo = 0;
    OnChangeCaretLine(GetOffsBeforeDrawItem(0) - 2);
    CaretOffs = 0;
  }
}

// An item number out of range, or an item for which no draw item is found, leaves the caret as it
// was. ReformatEx relies on this, since it may pass -1.
void TRVEditRVData::SetCaretToItem(int itemNo, int offs) {
  if (NotFormatted() || itemNo < 0 || itemNo >= ItemCount()) return;
  int d = -1, dOffs = 0;
  Item2DrawItem(itemNo, offs, d, dOffs, rvdpBetterBelow);
  if (d < 0) return;
  CaretDrawItemNo = d;
  OnChangeCaretLine(dOffs - 2);
}

void TRVEditRVData::Reformat(bool fullFormat, bool forceFormat, bool noScroll, int itemNo, bool updateView) {
  int s = -1, e = -1, so = 0, eo = 0;
  // The selection is saved in item terms before the layout changes. Mind the order: StoreSelBounds
  // gives both numbers before the offsets, while ReformatEx takes each number with its offset.
  StoreSelBounds(s, e, so, eo, false);
  ReformatEx(fullFormat, forceFormat, noScroll, itemNo, updateView, s, so, e, eo);
}

void TRVEditRVData::ReformatEx(bool fullFormat, bool forceFormat, bool noScroll, int itemNo, bool updateView,
                               int selStartNo, int selStartOffs, int selEndNo, int selEndOffs) {
  // Read before any layout. If the caret was at offset 9 and GetOffsAfterItem now gives 5, it is
  // put back at 5.
  const int caretItem = GetCurItemNo();
  int caretItemOffs = GetOffsetInCurItem();
  // The caret's item may just have been cut short: the caret stays at its new end, not in whatever follows.
  if (caretItem >= 0 && caretItem < ItemCount()) caretItemOffs = std::min(caretItemOffs, GetOffsAfterItem(caretItem));
  bool formatted = false;
  if (fullFormat) {
    formatted = Format_(true, forceFormat, noScroll, 0, GetFormatCanvas(), false, false, false, false, false);
    Invalidate();
  }
  // A single paragraph is laid out when no full layout was asked for, or when Format_ reported
  // that it did none.
  if (!formatted && !NotFormatted() && itemNo >= 0 && itemNo < ItemCount()) {
    int d = -1;
    // The caret's draw item only when it shows this item: after a cell selection the caret may stand in
    // another paragraph, which would be laid out instead.
    if (itemNo == caretItem && CaretDrawItemNo >= 0 && CaretDrawItemNo < DrawItems->Count() &&
        (*DrawItems)[CaretDrawItemNo]->ItemNo == itemNo)
      d = CaretDrawItemNo;
    else
      Item2FirstDrawItem(itemNo, d);
    if (d >= 0) FormatParas(d, d, 0);
  }
  // The caret is placed first, then a stored selection is restored, and only then is the caret
  // display refreshed.
  SetCaretToItem(caretItem, caretItemOffs);
  if (selStartNo >= 0) RestoreSelBounds(selStartNo, selEndNo, selStartOffs, selEndOffs);
  ChangeCaret(false, updateView, false, updateView);
  DoAfterFormatAndCaretPositioning(true);
}

bool TRVEditRVData::Reformat_(bool fullFormat, int startDrawItem, int endDrawItem, int itemsAdded) {
  // A full layout is needed only when the computed width differs from the present one: with
  // DocumentWidth at 600, a result of 640 lays out everything, while 600 lays out just the given
  // draw items. True tells the caller that everything was laid out.
  if (fullFormat && CalculateMinDocWidthPlus(0, nullptr, nullptr) != DocumentWidth) {
    TCustomRVFormattedData::Format_(false, true, false, 0, GetFormatCanvas(), false, false, false, false, false);
    Invalidate();
    return true;
  }
  FormatParas(startDrawItem, endDrawItem, itemsAdded);
  return false;
}

void TRVEditRVData::DoAfterFormatAndCaretPositioning(bool updateControl) {
  if (updateControl) UpdateView();
}

void TRVEditRVData::ChangeEx(bool clearRedo) {
  ResetUpDownMovingX();
  // Set before DoChange, so that code told of the change already sees the document as modified.
  if (TCustomDaruZadeEdit* editor = Editor()) editor->Modified = true;
  // An operation that needs the current tag to outlive its own change sets rvstDoNotClearCurTag
  // first.
  if (!(State & rvstDoNotClearCurTag)) ClearCurTag();
  LastDIMovedAbove = -1;
  if (TCustomDaruZadeEdit* editor = Editor()) editor->DoChange(clearRedo);
}

// ---- tags and the text-edit notification

void TRVEditRVData::ClearCurTag() {
  FCurTag = int32_t{0};
  FCurTagStyleNo = -1;
}

// Decides whether text in one style may take the tag of text in another. Equal styles always may.
// Different ones need valid text style numbers, the same Jump and Protection, and an editor
// without rvoClearTagOnStyleApp. Two plain styles that differ only in colour therefore share a tag
// unless that option is on.
bool TRVEditRVData::CanInheritTag(int styleA, int styleB) {
  if (styleA == styleB) return true;
  TCustomDaruZadeEdit* editor = Editor();
  if ((editor && (editor->EditorOptions & rvoClearTagOnStyleApp)) || styleA < 0 || styleB < 0) return false;
  const TRVStyle* style = GetRVStyle();
  if (!style || styleA >= style->TextStyles().Count() || styleB >= style->TextStyles().Count()) return false;
  const TFontInfo* a = style->TextStyles().GetItem(styleA);
  const TFontInfo* b = style->TextStyles().GetItem(styleB);
  return a->Jump == b->Jump && a->Protection == b->Protection;
}

void TRVEditRVData::AssignCurTag() {
  // Cleared first, so that the early exit and a refused inheritance both leave no tag behind.
  ClearCurTag();
  const int itemNo = GetCurItemNo();
  if (itemNo < 0 || itemNo >= ItemCount()) return;
  if (CanInheritTag(GetItemStyle(itemNo), FCurTextStyleNo)) {
    FCurTag = CopyItemTag(GetItem(itemNo)->Tag, TagsArePChars());
    FCurTagStyleNo = FCurTextStyleNo;
  }
}

// Offers the handler the item's present tag and style and returns true only if the answer differs
// from the item. Without a handler the result is false and both outputs stay untouched.
bool TRVEditRVData::AskItemTextEdit(const TRVRawByteString& oldText, int itemNo, TRVTag& newTag, int& newStyleNo) {
  TCustomDaruZadeEdit* editor = Editor();
  if (!editor || !editor->OnItemTextEdit) return false;
  // The handler may clear itself while it runs.
  const auto handler = editor->OnItemTextEdit;
  TCustomRVItemInfo* item = GetItem(itemNo);
  newTag = item->Tag;
  newStyleNo = GetActualStyle(item);
  // lifetime: asked mid-edit: freeing the editor here is the caller's error by Qt's convention (deleteLater)
  handler(editor->GetRootEditor(), oldText, this, itemNo, newTag, newStyleNo);
  return !SameItemTags(newTag, item->Tag, TagsArePChars()) || newStyleNo != item->StyleNo;
}

namespace {

// The handler's answer about item itemNo, recorded; an undo sequence of undoType opens first when given.
bool RecordItemTextEdit(TRVEditRVData& data, const TRVRawByteString& oldText, int itemNo,
                        std::optional<TRVUndoType> undoType) {
  TRVTag newTag;
  int newStyleNo = -1;
  if (!data.AskItemTextEdit(oldText, itemNo, newTag, newStyleNo)) return false;
  // Opened only after the handler has asked for a change, so an unchanged answer leaves no empty
  // undo step. Without undoType the two records join whatever sequence the caller has open.
  if (undoType) data.BeginUndoSequence(*undoType, true);
  data.Do_Tag(itemNo, newTag, true);
  data.Do_StyleNo(itemNo, newStyleNo);
  return true;
}

}  // namespace

bool TRVEditRVData::CallItemTextEditEvent(const TRVRawByteString& oldText, int itemNo) {
  return RecordItemTextEdit(*this, oldText, itemNo, std::nullopt);
}

bool TRVEditRVData::CallItemTextEditEventUndoable(const TRVRawByteString& oldText, int itemNo,
                                                  TRVUndoType undoType) {
  return RecordItemTextEdit(*this, oldText, itemNo, undoType);
}

void TRVEditRVData::LaterSetBackLiveSpellingTo(int itemNo, int offs, bool clearPainters) {
  // Marks are cleared from one character before the offset, but not below 0: offset 5 clears from
  // 4, and offsets 1 and 0 both clear from 0.
  if (clearPainters && itemNo >= 0 && itemNo < ItemCount()) GetItem(itemNo)->ClearWordPainters(std::max(0, offs - 1));
  if (TCustomDaruZadeEdit* editor = Editor()) editor->LaterSetBackLiveSpellingTo(this, itemNo, offs);
}

// ---- taking back an operation whose handler raised

TRVEditRollback::TRVEditRollback(TRVEditRVData& data, bool* rolledBack)
    : FData(data), FOuter(data.FRollback), FExceptions(std::uncaught_exceptions()), FRolledBack(rolledBack) {
  // Guards form a chain through FOuter, innermost first, so they must be destroyed in the reverse
  // order of their creation, as local variables are.
  data.FRollback = this;
  TRVUndoList* list = data.UndoList.get();
  // Keeps records coming for a possible rollback even where the undo list's limit is 0; the
  // destructor lowers the count again.
  if (list) ++list->HeldRecording;
  // Inside an operation that takes everything back itself, nothing needs remembering.
  if (OuterTakesBack()) return;
  if (list) {
    // These three values mark where the operation's records begin. With three groups, the last
    // holding five records, whatever lies beyond the fifth record or in a fourth group belongs to
    // the operation.
    FGroup = list->Last();
    FRecords = FGroup ? FGroup->Count() : 0;
    FGroups = list->Count();
  }
  // Kept as items and offsets because the rollback makes a new layout. With no selection, the
  // caret is stored as an empty one.
  if (data.FSelStartNo >= 0 && data.FSelEndNo >= 0) {
    data.StoreSelBounds(FStartNo, FEndNo, FStartOffs, FEndOffs, false);
  } else if (!data.NotFormatted() && data.CaretOffs >= 0 && data.CaretOffs < int(data.CharEnds.size())) {
    const TRVCharPos& stop = data.CharEnds[size_t(data.CaretOffs)];
    data.DrawItem2Item(stop.DrawItemNo, stop.Offset, FStartNo, FStartOffs);
    FEndNo = FStartNo;
    FEndOffs = FStartOffs;
  }
  FTextStyleNo = data.FCurTextStyleNo;
  FParaStyleNo = data.FCurParaStyleNo;
  if (TCustomDaruZadeEdit* editor = data.Editor()) FModified = editor->Modified;
}

bool TRVEditRollback::OuterTakesBack() const {
  for (const TRVEditRollback* outer = FOuter; outer; outer = outer->FOuter)
    if (outer->FActive) return true;
  return false;
}

TRVEditRollback::~TRVEditRollback() {
  // Comparing with the count taken at construction tells an exception leaving this scope from one
  // already in flight. A guard created while one exception was unwinding acts only when the count
  // reaches two.
  if (FActive && std::uncaught_exceptions() > FExceptions) {
    // The outer guard will undo this part along with its own, so undoing it here as well would be
    // wasted; only the flag is reported.
    if (OuterTakesBack()) {
      if (FRolledBack) *FRolledBack = true;
    } else {
      RollBack();
    }
  }
  FData.FRollback = FOuter;
  // The redo steps a change cleared go now that it stays (a handler told of their items is heard only by a
  // caller that listens, TRVUndoFreeErrors).
  FRedo.clear();
  TRVUndoList* list = FData.UndoList.get();
  if (!list) return;
  --list->HeldRecording;
  // What an undo list that takes no records kept for the operations goes with the outermost of them; a handler
  // told of an item going that raises here is heard only by a caller that listens (TRVUndoFreeErrors).
  if (!FOuter && list->Limit == 0) {
    TRVUndoInfos dropped;
    TakeRecords(dropped);
  }
}

// Turns off the whole chain, outer guards included: an exception raised later leaves the changes
// in place.
void TRVEditRollback::KeepDone(TRVEditRVData& data) {
  for (TRVEditRollback* guard = data.FRollback; guard; guard = guard->FOuter) guard->FActive = false;
}

void TRVEditRollback::ClearRedo(TRVEditRVData& data) {
  TRVEditRollback* acting = nullptr;
  // The walk goes outwards, so the last active guard found is the outermost, the one that would do
  // the rolling back. It holds the redo steps in their order until the outcome is known. With no
  // active guard they are freed at once.
  for (TRVEditRollback* guard = data.FRollback; guard; guard = guard->FOuter)
    if (guard->FActive) acting = guard;
  TRVUndoList& redo = *data.RedoList;
  if (!acting) return redo.Clear();
  while (!redo.Empty()) acting->FRedo.push_back(redo.Extract(0));
}

void TRVEditRollback::TakeRecords(TRVUndoInfos& taken) {
  TRVUndoList* list = FData.UndoList.get();
  if (!list) return;
  int first = -1;
  // The group is looked up by pointer, since its index may have shifted or the group may be gone.
  for (int i = 0; i < list->Count(); ++i)
    if ((*list)[i] == FGroup) first = i;
  if (first >= 0) {
    (*list)[first]->MoveTail(FRecords, taken);
    ++first;
  } else {
    // The empty group the operation began after gave way to the operation's own.
    first = std::clamp(FRecords == 0 ? FGroups - 1 : FGroups, 0, list->Count());
  }
  // The groups after it are the operation's.
  while (list->Count() > first) {
    (*list)[first]->MoveTail(0, taken);
    // Deleting moves the next group down to the same index, so first does not advance.
    list->Delete(first);
  }
}

// Runs from a destructor during unwinding, where an exception getting out would end the program,
// so all of the work sits inside the try block.
void TRVEditRollback::RollBack() {
  // Switched off first, so that a ClearRedo caused by the undoing does not hand its steps to this
  // guard.
  FActive = false;
  if (FRolledBack) *FRolledBack = true;
  TRVEditRVData& data = FData;
  // The error on its way to the caller is the one that counts: a handler raising again here is not heard.
  try {
    TRVUndoInfos taken;
    TakeRecords(taken);
    const TRVUndoDest dest = data.UndoDest;
    // Undoing the taken records must not itself be recorded as new undo or redo steps.
    data.UndoDest = udNone;
    const auto restoreDest = RVFinally([&] { data.UndoDest = dest; });
    if (!taken.Empty()) taken.PerformUndo(&data, false);
    for (std::unique_ptr<TRVUndoInfos>& group : FRedo) data.RedoList->AddInfos(std::move(group));
    FRedo.clear();
    // Restored after the undoing, which may itself have marked the document as modified.
    if (TCustomDaruZadeEdit* editor = data.Editor()) editor->Modified = FModified;
    // A full layout comes before the selection is set, because the selection needs draw items that
    // match the restored text.
    data.TCustomRVFormattedData::Format_(false, true, false, 0, data.GetFormatCanvas(), false, false, false, false,
                                         false);
    data.Invalidate();
    // The numbers are -1 when no position was noted at the start, and the upper check covers a
    // document that ended up with fewer items.
    if (FStartNo >= 0 && FEndNo >= 0 && FStartNo < data.ItemCount() && FEndNo < data.ItemCount())
      data.DoSetSelectionBounds(FStartNo, FStartOffs, FEndNo, FEndOffs);
    // Set after the selection, so that the remembered styles have the last word.
    data.SetCurTextStyleNo(FTextStyleNo);
    data.SetCurParaStyleNo(FParaStyleNo);
    data.DoAfterFormatAndCaretPositioning(true);
  } catch (...) {
  }
}

}  // namespace tavrino::rv
