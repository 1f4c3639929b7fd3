#include "richtext/edit/rvundo.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "richtext/base/rvfinally.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvmarker.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/edit/rvundorecords.h"

namespace tavrino::rv {

TCustomRVFormattedData* TRVUndoInfo::GetUndoListOwnerRVData() const {
  return FUndoList ? FUndoList->FRVData : nullptr;
}

bool WidthChangeRequiresFullReformat(int itemNo, int oldWidth, TCustomRVFormattedData* rvData) {
  if (itemNo < 0 || itemNo >= rvData->ItemCount()) return false;
  const int newWidth = rvData->CalculateMinItemWidthPlusEx(itemNo);
  const int docWidth = rvData->DocumentWidth;
  return newWidth != oldWidth && (oldWidth >= docWidth || newWidth > docWidth);
}

namespace {
thread_local TRVUndoFreeErrors* gFreeErrors = nullptr;
}  // namespace

TRVUndoFreeErrors::TRVUndoFreeErrors(bool holdHandlers) : FOuter(gFreeErrors), FHoldHandlers(holdHandlers) {
  gFreeErrors = this;
}

TRVUndoFreeErrors::~TRVUndoFreeErrors() { gFreeErrors = FOuter; }

void TRVUndoFreeErrors::Rethrow() {
  if (!FOuter && FError) std::rethrow_exception(std::exchange(FError, nullptr));
}

void TRVUndoFreeErrors::Note(std::exception_ptr error) {
  TRVUndoFreeErrors* outermost = gFreeErrors;
  if (!outermost) return;
  while (outermost->FOuter) outermost = outermost->FOuter;
  if (!outermost->FError) outermost->FError = std::move(error);
}

bool TRVUndoFreeErrors::HoldsHandlers() {
  for (const TRVUndoFreeErrors* scope = gFreeErrors; scope; scope = scope->FOuter)
    if (scope->FHoldHandlers) return true;
  return false;
}

void FreeUndoItem(TCustomRVItemInfo* item, TCustomRVData* rvData) {
  if (!item) return;
  if (rvData) {
    // The item goes whatever the handlers answer.
    try {
      TRVRawByteString text;
      rvData->ItemAction(rviaDestroying, item, text, nullptr);
    } catch (...) {
      TRVUndoFreeErrors::Note(std::current_exception());
    }
    try {
      rvData->ControlAction(rvData, rvcaDestroyInUndoList, -1, item);
    } catch (...) {
      TRVUndoFreeErrors::Note(std::current_exception());
    }
  }
  item->Tag = int32_t{0};
  if (item->Checkpoint) {
    delete item->Checkpoint;
    item->Checkpoint = nullptr;
  }
  delete item;
}

// ---- groups

bool TRVUndoInfos::CanDelete() const {
  if (FItems.empty()) return true;
  if (auto* typing = dynamic_cast<const TRVUndoTypingInfo*>(First())) return typing->Length == 0;
  if (auto* redo = dynamic_cast<const TRVRedoTypingInfo*>(First())) return redo->s.isEmpty();
  if (auto* composite = dynamic_cast<const TRVCompositeUndo*>(First()))
    return !composite->UndoList || composite->UndoList->Empty();
  return true;
}

void TRVUndoInfos::ChangeUndoList(TRVUndoList* undoList) {
  for (auto& info : FItems) info->FUndoList = undoList;
}

void TRVUndoInfos::Undo(TDaruZadeRVData* rvData, bool reformat) {
  UndoTarget(rvData).BeginRedoSequence(UndoType, Caption);
  PerformUndo(rvData, reformat);
}

void TRVUndoInfos::Redo(TDaruZadeRVData* rvData, bool reformat) {
  UndoTarget(rvData).BeginNamedUndoSequence(UndoType, Caption, true);
  PerformUndo(rvData, reformat);
}

void TRVUndoInfos::PerformUndo(TDaruZadeRVData* rvData, bool reformat) {
  TRVEditRVData& data = UndoTarget(rvData);
  TCustomRVData* absRoot = data.GetAbsoluteRootData();
  const bool hadNoAdjustment = (absRoot->State & rvstNoStyleTemplateAdustment) != 0;
  absRoot->State |= rvstNoStyleTemplateAdustment;
  const auto restore = RVFinally([&] {
    if (!hadNoAdjustment) absRoot->State &= ~TRVStates(rvstNoStyleTemplateAdustment);
  });
  if (FItems.empty()) return;
  data.Deselect(nullptr, true);
  bool requiresFormat = false, changesStyles = false, superFormat = false;
  int startNo = data.ItemCount() - 1, endNo = 0, added = 0;
  for (int i = Count() - 1; i >= 0; --i) {
    TRVUndoInfo* info = FItems[size_t(i)].get();
    if (!requiresFormat) requiresFormat = info->RequiresFormat();
    if (!changesStyles) changesStyles = info->ChangesStyles();
    if (!superFormat) superFormat = info->RequiresSuperFormat();
    int a = 0, b = 0;
    const bool hasRange = info->SetItemsRange(a, b, &data);
    // Records met after others that added or removed items name items of the state those left; counted in
    // today's items, the range reaches as many items further (a redone deletion's relayout of the numbers after it).
    if (hasRange && added != 0) b += std::abs(added);
    const int n = info->ItemsAdded();
    if (hasRange && n > 0) b += n;
    added += n;
    if (hasRange) {
      startNo = std::min(startNo, a);
      endNo = std::max(endNo, b);
    }
  }
  if (endNo < startNo) std::swap(startNo, endNo);
  startNo = std::max(startNo, 0);
  endNo = std::max(endNo, startNo);
  if (endNo + added < startNo) endNo = startNo - added;
  endNo = std::min(endNo, data.ItemCount() - 1);
  int firstDI = -1, lastDI = -1;
  const bool formatted = !data.NotFormatted();
  if (formatted) {
    int offs = 0;
    if (startNo < data.ItemCount()) data.Item2DrawItem(startNo, 1, firstDI, offs, rvdpBetterBelow);
    if (endNo >= 0 && endNo < data.ItemCount()) data.Item2DrawItem(endNo, 1, lastDI, offs, rvdpBetterBelow);
    if (firstDI < 0) firstDI = 0;
    if (lastDI < 0) lastDI = data.DrawItems->Count() - 1;
    data.GetParaBoundsEx(firstDI, lastDI, firstDI, lastDI, true);
  }
  int depth = 0, terminatorW = 0;
  bool fullReformat = false, repaginate = false;
  // A record that needs the document laid out before it lays it out whole; the records performed after it (a
  // redo runs them in the order they were made) change lines that layout made, so they need one again.
  bool laidOutBefore = false, wholeAfter = false;
  // Markers taken out and put back are renumbered once when the group is through, not at each record,
  // unless a record lays the document out in between (it must see them numbered).
  std::optional<TRVMarkerBatch> renumbering;
  if (std::none_of(FItems.begin(), FItems.end(), [](const auto& info) { return info->RequiresFormattedDocBefore(); }))
    renumbering.emplace(&data);
  for (int i = Count() - 1; i >= 0; --i) {
    TRVUndoInfo* info = FItems[size_t(i)].get();
    if (depth == 0) fullReformat = requiresFormat && (fullReformat || info->RequiresFullReformat1(&data));
    repaginate = repaginate || info->RequiresRepagination(&data);
    if (auto* terminator = dynamic_cast<TRVUndoModifyItemTerminator*>(info)) {
      if (!terminator->Opening) {
        if (depth == 0) terminatorW = terminator->OldW;
        ++depth;
      } else if (--depth == 0) {
        terminator->OldW = terminatorW;
      }
    }
    if (info->RequiresFormattedDocBefore()) {
      data.Format(false);
      requiresFormat = false;
      laidOutBefore = true;
    }
    info->Undo(&data);
    if (laidOutBefore && info->RequiresFormat()) requiresFormat = wholeAfter = true;
    if (depth == 0) fullReformat = requiresFormat && (fullReformat || info->RequiresFullReformat2(&data));
  }
  // The records are performed and the step spent whatever follows: an error laying it out or raised by a
  // handler told of it (the caret, the styles) waits until the step has moved to the other list.
  TRVUndoFreeErrors tailErrors;
  try {
    renumbering.reset();
    if (data.ItemCount() > 0) {
      data.AdjustInItemsRange(startNo);
      data.AdjustInItemsRange(endNo);
      data.ExpandToParaSection(startNo, endNo, startNo, endNo);
      for (int i = startNo; i <= endNo; ++i) data.GetItem(i)->ClearLiveSpellingResult();
      data.LaterSetBackLiveSpellingTo(startNo, 0, false);
    }
    if (reformat && requiresFormat && formatted) {
      // Numbers renumbered inside a table of the range: its cells are laid out afresh, not kept as they were.
      const bool noCaching = std::any_of(FItems.begin(), FItems.end(), [](const auto& info) {
        const auto* range = dynamic_cast<const TRVUndoReformateRange*>(info.get());
        return range && range->SubDocs;
      });
      if (wholeAfter || (fullReformat && data.CalculateMinDocWidthPlus(0, nullptr, nullptr) != data.DocumentWidth)) {
        data.Format(noCaching);
      } else if (noCaching) {
        data.AdjustDrawItemsForFormatParas(firstDI, lastDI);
        data.FormatParasExact(firstDI, lastDI, added, true);
      } else {
        data.FormatParas(firstDI, lastDI, added);
      }
    }
    // With a cell editor open the caret is the editor's.
    if (reformat && formatted && !data.GetInplaceEditor()) {
      const int caretItemNo = std::clamp(CaretItemNo, 0, std::max(0, data.ItemCount() - 1));
      const int caretOffs = std::clamp(CaretOffs, data.GetOffsBeforeItem(caretItemNo),
                                       data.GetOffsAfterItem(caretItemNo));
      data.DoSetSelectionBounds(caretItemNo, caretOffs, caretItemNo, caretOffs);
    }
    data.Invalidate();
    // Only laid out again, the root keeps its selection, its scroll position and an open cell editor.
    if (superFormat)
      if (auto* root = dynamic_cast<TCustomRVFormattedData*>(data.GetAbsoluteRootData()))
        root->Format_(true, true, true, 0, nullptr, false, true, false, false, false);
    data.DoAfterFormatAndCaretPositioning(true);
    // A header or footer shown with the styles the step put back is laid out with them too, and its editor's
    // controls hear of them.
    if (changesStyles) data.RefreshStyleSharingDocuments(reformat);
    // The controls that show the current styles must see the styles the step put back.
    if (changesStyles) data.CallStyleChangeEvents();
  } catch (...) {
    TRVUndoFreeErrors::Note(std::current_exception());
  }
  tailErrors.Rethrow();
}

// ---- lists

bool TRVUndoList::LastIsLoneTyping() const {
  const TRVUndoInfos* last = Last();
  return last && last->Count() == 1 && last->First()->Action == rvuTyping;
}

void TRVUndoList::Clear() {
  TRVUndoFreeErrors errors;
  std::vector<std::unique_ptr<TRVUndoInfos>> groups = std::move(FGroups);
  FGroups.clear();
  groups.clear();
  errors.Rethrow();
}

void TRVUndoList::Delete(int index) {
  TRVUndoFreeErrors errors;
  std::unique_ptr<TRVUndoInfos> group = std::move(FGroups[size_t(index)]);
  FGroups.erase(FGroups.begin() + index);
  group.reset();
  errors.Rethrow();
}

bool TRVUndoList::BeginItem(TRVUndoType undoType, const QString& caption, int caretItemNo, int caretOffs) {
  if (!Records()) return false;
  if (GroupModeCount > 0 && !Empty() && !LastIsLoneTyping()) return true;
  auto group = std::make_unique<TRVUndoInfos>();
  group->UndoType = undoType;
  group->Caption = caption;
  group->CaretItemNo = caretItemNo;
  group->CaretOffs = caretOffs;
  if (TRVUndoInfos* last = Last(); last && last->Empty()) {
    // An outer sequence that recorded nothing yet lends its caption and caret to the group opened inside it.
    group->Caption = last->Caption;
    group->CaretItemNo = last->CaretItemNo;
    group->CaretOffs = last->CaretOffs;
    FGroups.pop_back();
  }
  // Room is made only after the empty group gave way: it would otherwise cost a real group, or be the one dropped.
  // A limit lowered after the history grew drops every group beyond it, not one a step.
  if (Limit > 0)
    while (Count() >= Limit) Delete(0);
  FGroups.push_back(std::move(group));
  return true;
}

void TRVUndoList::EndItem() {
  // In group mode the open group belongs to the bracket around this step: dropping it while still empty
  // would make the bracket's later records join the step before it.
  if (GroupModeCount <= 0 && Last() && Last()->Empty()) FGroups.pop_back();
}

void TRVUndoList::PopIfEmpty() { EndItem(); }

TRVUndoInfo* TRVUndoList::AddInfo(std::unique_ptr<TRVUndoInfo>&& info) {
  if (Empty()) RaiseRVError(TRVError::CantModifyEmptyUndoList);
  if (LastIsLoneTyping()) RaiseRVError(TRVError::IncorrectUndoAdding);
  TRVUndoInfo* raw = info.get();
  raw->FUndoList = this;
  Last()->Add(std::move(info));
  return raw;
}

TRVUndoInfo* TRVUndoList::AddInfoIfPossible(std::unique_ptr<TRVUndoInfo> info) {
  if (Empty() || LastIsLoneTyping()) return nullptr;
  return AddInfo(std::move(info));
}

void TRVUndoList::AddInfos(std::unique_ptr<TRVUndoInfos> infos) {
  infos->ChangeUndoList(this);
  FGroups.push_back(std::move(infos));
}

std::unique_ptr<TRVUndoInfos> TRVUndoList::Extract(int index) {
  std::unique_ptr<TRVUndoInfos> group = std::move(FGroups[size_t(index)]);
  FGroups.erase(FGroups.begin() + index);
  return group;
}

void TRVUndoList::AddTyping(int caretItemNo, int caretOffs, bool unicode) {
  if (!Records()) return;
  EndItem();
  if (TRVUndoInfos* last = Last())
    if (auto* typing = dynamic_cast<TRVUndoTypingInfo*>(last->First());
        typing && typing->ItemNo == caretItemNo && typing->Index + typing->Length == caretOffs) {
      ++typing->Length;
      ++last->CaretOffs;
      return;
    }
  BeginItem(rvutTyping, QString(), caretItemNo, caretOffs);
  auto typing = std::make_unique<TRVUndoTypingInfo>();
  typing->Action = rvuTyping;
  typing->ItemNo = caretItemNo;
  typing->Index = caretOffs;
  typing->Length = 1;
  typing->Unicode = unicode;
  Add(std::move(typing));
}

void TRVUndoList::AddUntyping(const TRVRawByteString& c, int caretItemNo, int caretOffs) {
  const bool unicode = c.size() > 1;
  EndItem();
  if (TRVUndoInfos* last = Last())
    if (auto* redo = dynamic_cast<TRVRedoTypingInfo*>(last->First());
        redo && redo->ItemNo == caretItemNo &&
        redo->Index - ItemTextLength(redo->s, unicode ? rvioUnicode : 0) == caretOffs) {
      redo->s += c;
      --last->CaretOffs;
      return;
    }
  BeginItem(rvutTyping, QString(), caretItemNo, caretOffs);
  auto redo = std::make_unique<TRVRedoTypingInfo>();
  redo->Action = rvuTyping;
  redo->ItemNo = caretItemNo;
  redo->Index = caretOffs;
  redo->s = c;
  redo->Unicode = unicode;
  Add(std::move(redo));
}

void TRVUndoList::Perform(TDaruZadeRVData* rvData, bool redo) {
  if (Empty()) RaiseRVError(TRVError::UndoBufferEmpty);
  TRVUndoInfos* group = Last();
  // Records performed hand their items over: stopping part-way would leave a step neither list can replay.
  TRVUndoFreeErrors handlerErrors(true);
  if (redo)
    group->Redo(rvData, FReformatLock < 1);
  else
    group->Undo(rvData, FReformatLock < 1);
  RemoveLastIfDone();
  handlerErrors.Rethrow();
}

void TRVUndoList::Undo(TDaruZadeRVData* rvData) { Perform(rvData, false); }
void TRVUndoList::Redo(TDaruZadeRVData* rvData) { Perform(rvData, true); }

void TRVUndoList::RemoveLastIfDone() {
  TRVUndoInfos* last = Last();
  if (!last) return;
  if (last->CanDelete())
    FGroups.pop_back();
  else
    last->CaretOffs += dynamic_cast<TRVUndoTypingInfo*>(last->First()) ? -1 : 1;
}

}  // namespace tavrino::rv
