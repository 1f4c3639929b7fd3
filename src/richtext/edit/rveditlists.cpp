// Keeping list numbers and sequence numbers laid out after edits: the markers and sequence items the document
// renumbers itself change their text, so the paragraphs up to the last affected one are laid out again.
#include <algorithm>

#include "richtext/base/rvfinally.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvitemlist.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

bool IsVariableWidthList(const TRVStyle* style, int listNo) {
  return style && listNo >= 0 && listNo < style->ListStyles().Count() &&
         style->ListStyles().Items(listNo)->HasVariableWidth();
}

// Whether a sub-document of the item, at any depth, holds a marker of the lists or a sequence item of the
// names: its layout shows numbers that may have changed.
bool HoldsNumbersInside(TCustomRVItemInfo* holder, const TRVIntegerList& listNos, const QStringList& seqNames) {
  std::unique_ptr<TRVStoreSubRVData> store;
  for (TCustomRVData* sub = holder->GetSubRVData(store, rvdFirst); sub; sub = holder->GetSubRVData(store, rvdNext)) {
    TCustomRVData* data = sub->GetRVData();
    for (int i = 0; i < data->ItemCount(); ++i) {
      TCustomRVItemInfo* item = data->GetItem(i);
      if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(item)) {
        if (listNos.IndexOf(marker->ListNo) >= 0) return true;
      } else if (auto* seq = dynamic_cast<TRVSeqItemInfo*>(item)) {
        if (seqNames.contains(seq->SeqName.toLower())) return true;
      } else if (HoldsNumbersInside(item, listNos, seqNames)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

void TRVEditRVData::PrepareForUpdateRangeAfterMarkersOrSeq(int startNo, int endNo, bool forDeletion,
                                                           int& firstItemNo, int& lastMarkerIndex,
                                                           int& lastSeqIndex, TRVIntegerList& listNos,
                                                           QStringList& seqNames) {
  listNos.Clear();
  seqNames.clear();
  lastMarkerIndex = lastSeqIndex = -1;
  firstItemNo = -1;
  TRVMarkerList* markers = GetMarkers(false);
  TRVSeqList* seqList = GetSeqList(false);
  if (startNo < 0 || ItemCount() == 0 || (!markers && !seqList)) return;
  startNo = std::min(startNo, ItemCount() - 1);
  endNo = std::clamp(endNo, startNo, ItemCount() - 1);
  ExpandToParaSkippingInvisible(startNo, endNo, startNo, endNo);
  const TRVStyle* style = GetRVStyle();
  for (int i = startNo; i <= endNo; ++i) {
    TCustomRVItemInfo* item = GetItem(i);
    if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(item); marker && markers) {
      if (!IsVariableWidthList(style, marker->ListNo)) continue;
      listNos.AddUnique(marker->ListNo);
      if (!forDeletion || lastMarkerIndex < 0) lastMarkerIndex = marker->GetIndexInList(markers);
    } else if (auto* seq = dynamic_cast<TRVSeqItemInfo*>(item); seq && seqList) {
      const QString name = seq->SeqName.toLower();
      if (!seqNames.contains(name)) seqNames.append(name);
      if (!forDeletion || lastSeqIndex < 0) lastSeqIndex = seqList->IndexOf(seq);
    }
  }
  seqNames.sort();
  if (forDeletion) {
    // They now name the last one before the range, which survives the deletion.
    if (lastMarkerIndex >= 0) --lastMarkerIndex;
    if (lastSeqIndex >= 0) --lastSeqIndex;
  }
  firstItemNo = endNo;
}

void TRVEditRVData::UpdateAfterMarkersOrSeq(int firstItemNo, int lastMarkerIndex, int lastSeqIndex,
                                            const TRVIntegerList& listNos, const QStringList& seqNames) {
  TRVMarkerList* markers = GetMarkers(false);
  TRVSeqList* seqList = GetSeqList(false);
  if ((!markers && !seqList) || (listNos.Count() == 0 && seqNames.isEmpty()) || ItemCount() == 0) return;
  const int start = std::max(firstItemNo + 1, 0);
  bool fullUpdate = false;
  int lastItem = -1;
  auto holderOf = [&](const TCustomRVItemInfo* item) {
    const int itemNo = start < ItemCount() ? FindItemOrHolder(start, item) : -1;
    // It lies in another document of the root: only laying out the whole root shows it. One that still stands
    // here before the range (the marker of a paragraph whose end was deleted) shows no number that changed.
    if (itemNo < 0 && FindItemOrHolder(0, item) < 0) fullUpdate = true;
    lastItem = std::max(lastItem, itemNo);
  };
  if (markers && listNos.Count() > 0) {
    const int index = FindLastMarkerIndexByListNos(lastMarkerIndex, listNos);
    if (index >= 0) holderOf(markers->Items(index));
  }
  if (seqList && !seqNames.isEmpty()) {
    const int index = FindLastSeqIndexByNames(lastSeqIndex, seqNames);
    if (index >= 0) holderOf(seqList->Items(index));
  }
  if (fullUpdate) {
    auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData());
    if (!root) return;
    // Only laid out again, as an undo step does: the root keeps its selection and an open cell editor.
    root->Format_(true, true, true, 0, nullptr, false, true, false, false, false);
    Do_ReformateRange(-1, -1, true);
    root->Invalidate();
    return;
  }
  if (lastItem < 0 || NotFormatted()) return;
  int first = 0, last = 0;
  ExpandToParaSkippingInvisible(std::min(start, lastItem), lastItem, first, last);
  // A table keeps its cells' last layout unless told otherwise: cells that show renumbered markers must be
  // laid out again with their new widths.
  bool subDocs = false;
  for (int i = first; i <= last && !subDocs; ++i) subDocs = HoldsNumbersInside(GetItem(i), listNos, seqNames);
  Do_ReformateRange(first, last, false, subDocs);
  int firstDI = -1, lastDI = -1;
  Item2FirstDrawItem(first, firstDI);
  Item2LastDrawItem(last, lastDI);
  if (firstDI < 0 || lastDI < firstDI) return;
  FormatParasExact(firstDI, lastDI, 0, subDocs);
  Invalidate();
}

void TRVEditRVData::UpdateRangeAfterMarkersOrSeq(int startNo, int endNo) {
  int firstItemNo = -1, lastMarkerIndex = -1, lastSeqIndex = -1;
  TRVIntegerList listNos;
  QStringList seqNames;
  PrepareForUpdateRangeAfterMarkersOrSeq(startNo, endNo, false, firstItemNo, lastMarkerIndex, lastSeqIndex, listNos,
                                         seqNames);
  UpdateAfterMarkersOrSeq(firstItemNo, lastMarkerIndex, lastSeqIndex, listNos, seqNames);
}

bool TRVEditRVData::InsertMarkerCopy(int paraItemNo, int index, bool skipHidden, bool undoable, bool& fullReformat) {
  if (paraItemNo < 0 || paraItemNo >= ItemCount()) return false;
  auto* marker = dynamic_cast<TRVMarkerItemInfo*>(GetItem(GetFirstParaItem(paraItemNo)));
  if (!marker || (skipHidden && marker->Hidden)) return false;
  std::unique_ptr<TCustomRVItemInfo> copy = CloneItem(*marker, this, false);
  auto* newMarker = static_cast<TRVMarkerItemInfo*>(copy.get());
  newMarker->DeleteProtect = false;
  newMarker->Reset = false;
  newMarker->Hidden = false;
  if (undoable) {
    Do_InsertItem(index, TRVRawByteString(), std::move(copy), false, fullReformat);
    return true;
  }
  TRVRawByteString text;
  copy->Inserting(this, text, false);
  TCustomRVItemInfo* added = copy.release();
  ItemList().InsertObject(index, text, added);
  // Told it is in, the copy is numbered also when the handler raises: whoever takes it out again finds it listed.
  const auto listed = RVFinally([&] { AddMarkerInList(index); });
  added->Inserted(this, index);
  return true;
}

namespace {

// An item position of the selection, followed through the deletion and insertion of whole items.
struct TSelEnd {
  int& No;
  int& Offs;
};

}  // namespace

void TRVEditRVData::ApplyListStyle_(int aListNo, int aListLevel, int aStartFrom, bool aUseStartFrom, bool,
                                    TRVParaListOperation operation, int& itemsAdded, int& startNo, int& endNo,
                                    int& selStartNo, int& selStartOffs, int& selEndNo, int& selEndOffs,
                                    TRVIntegerList& listNos, int& lastVWMarkerIndex) {
  itemsAdded = 0;
  lastVWMarkerIndex = -1;
  if (ItemCount() == 0) return;
  ExpandToPara(startNo, endNo, startNo, endNo);
  const TRVStyle* style = GetRVStyle();
  TSelEnd ends[2] = {{selStartNo, selStartOffs}, {selEndNo, selEndOffs}};
  int lastTouched = -1;
  // Renumbered once at the end, not at every marker.
  TRVMarkerBatch renumbering(this);
  // Each paragraph changes only items from its start on. Markers join the marker list cheaply after the
  // previous one and leave it cheaply at its end, so new markers go in from the first paragraph on and
  // removals run from the last.
  const bool backwards = operation == rvplopRemove;
  for (int itemNo = backwards ? endNo : startNo; backwards ? itemNo >= startNo : itemNo <= endNo;
       backwards ? --itemNo : ++itemNo) {
    if (!IsParaStart(itemNo)) continue;
    TCustomRVItemInfo* first = GetItem(itemNo);
    if (first->GetBoolValue(rvbpFullWidth) || IsParaProtected(first->ParaNo, rvpaoReadOnly)) continue;
    auto* old = dynamic_cast<TRVMarkerItemInfo*>(first);
    int oldListNo = -1, oldLevel = 0, oldStartFrom = 0;
    bool oldReset = false, oldDeleteProtect = false;
    std::unique_ptr<TRVCPInfo> oldCheckpoint;
    TRVTag oldTag = int32_t{0};
    // A paragraph's page break belongs to its first item: the marker taking that place takes it over.
    const bool pageBreak = first->PageBreakBefore();
    bool fullReformat = false, continues = true;
    if (old) {
      if (operation == rvplopRemove && IsProtected(itemNo, rvprDeleteProtect)) continue;
      if (IsVariableWidthList(style, old->ListNo)) {
        listNos.AddUnique(old->ListNo);
        if (TRVMarkerList* markers = GetMarkers(false)) lastVWMarkerIndex = old->GetIndexInList(markers);
      }
      oldListNo = old->ListNo;
      oldLevel = old->Level;
      oldStartFrom = old->StartFrom;
      oldReset = old->Reset;
      oldDeleteProtect = old->DeleteProtect;
      if (old->Checkpoint) oldCheckpoint = old->Checkpoint->CreateCopy(TagsArePChars());
      oldTag = old->Tag;
      // A marker alone in its paragraph leaves nothing behind to continue it.
      continues = itemNo + 1 < ItemCount() && !IsParaStart(itemNo + 1);
      if (operation == rvplopRemove && continues) {
        // Taken off the marker first: undoing the new paragraph start would clear it there unrecorded.
        if (pageBreak) Do_PageBreak(itemNo, false);
        Do_NewLine(itemNo + 1, false, -1, fullReformat);
      }
      Do_DeleteItem(itemNo, fullReformat);
      --itemsAdded;
      --endNo;
      for (TSelEnd& end : ends) {
        if (end.No > itemNo) {
          --end.No;
        } else if (end.No == itemNo && itemNo < ItemCount()) {
          // An end on the marker goes to the start of what took its place.
          end.Offs = GetOffsBeforeItem(itemNo);
        } else if (end.No == itemNo) {
          end.No = itemNo - 1;
          end.Offs = GetOffsAfterItem(itemNo - 1);
        }
      }
      if (pageBreak && operation == rvplopRemove && continues) Do_PageBreak(itemNo, true);
      lastTouched = itemNo;
    }
    if (operation == rvplopRemove || (old && itemNo >= ItemCount())) continue;
    if (operation == rvplopLevel && !old) continue;
    // At the document's start the first item itself may refuse anything before it.
    // lifetime: asked mid-edit: freeing the editor here is the caller's error by Qt's convention (deleteLater)
    if (operation == rvplopChange && !old && IsSticking(itemNo - 1, true)) continue;
    auto marker = std::make_unique<TRVMarkerItemInfo>(this);
    if (operation == rvplopLevel) {
      const int levels = style && oldListNo >= 0 && oldListNo < style->ListStyles().Count()
                             ? style->ListStyles().Items(oldListNo)->Levels.Count()
                             : 1;
      marker->ListNo = oldListNo;
      marker->Level = std::clamp(oldLevel + aListLevel, 0, std::max(levels - 1, 0));
      marker->Reset = oldReset;
      marker->StartFrom = oldStartFrom;
    } else {
      marker->ListNo = aListNo;
      marker->Level = aListLevel >= 0 ? aListLevel : (old ? std::max(oldLevel, 0) : 0);
      marker->Reset = aUseStartFrom && itemNo == startNo;
      marker->StartFrom = aStartFrom;
    }
    if (old) {
      // The insertion takes it over.
      marker->Checkpoint = oldCheckpoint.release();
      marker->Tag = oldTag;
      marker->DeleteProtect = oldDeleteProtect;
    }
    if (IsVariableWidthList(style, marker->ListNo)) listNos.AddUnique(marker->ListNo);
    const int paraNo = GetItem(itemNo)->ParaNo;
    marker->ParaNo = paraNo;
    for (TSelEnd& end : ends)
      if (end.No >= itemNo) ++end.No;
    ++endNo;
    bool fr = false;
    if (GetItem(itemNo)->PageBreakBefore()) Do_PageBreak(itemNo, false);
    Do_InsertItem(itemNo, TRVRawByteString(), std::move(marker), false, fr);
    if (continues) Do_NewLine(itemNo + 1, true, paraNo, fr);
    if (pageBreak) Do_PageBreak(itemNo, true);
    ++itemsAdded;
    lastTouched = itemNo;
  }
  if (lastTouched >= 0) LaterSetBackLiveSpellingTo(std::min(lastTouched, ItemCount() - 1), 0, false);
}

void TRVEditRVData::ApplyListStyle(int aListNo, int aListLevel, int aStartFrom, bool aUseStartFrom, bool aRecursive,
                                   TRVParaListOperation operation) {
  const TRVStyle* style = GetRVStyle();
  if (operation == rvplopChange && (!style || aListNo < 0 || aListNo >= style->ListStyles().Count()))
    RaiseRVError(TRVError::InvalidPropertyValue, QStringLiteral("ListNo"));
  if (NotFormatted() || CaretOffs < 0 || CaretOffs >= int(CharEnds.size())) return;
  BeginUndoSequence(rvutList, true);
  SetUndoGroupMode(true);
  TRVIntegerList listNos;
  int endNo = 0, lastVWMarkerIndex = -1;
  bool renumbered = false;
  // Markers of the same lists after the range were renumbered; they are laid out from the range's end up to
  // the last of them.
  auto layOutRenumbered = [&] {
    renumbered = true;
    int lastMarkerIndex = -1;
    if (TRVMarkerList* markers = GetMarkers(false); markers && endNo >= 0 && endNo < ItemCount())
      if (TRVMarkerItemInfo* last = FindPrevMarkerItem(endNo)) lastMarkerIndex = last->GetIndexInList(markers);
    UpdateAfterMarkersOrSeq(endNo, lastMarkerIndex, -1, listNos, {});
  };
  const auto finish = RVFinally([&] {
    SetUndoGroupMode(false);
    if (!renumbered) layOutRenumbered();
    // Paragraphs that were all skipped recorded nothing: no undo step stands for them.
    EndUndoSequence();
    DoAfterFormatAndCaretPositioning(true);
    Change();
    Invalidate();
  });
  int startDI = 0, endDI = 0, startDIOffs = 0, endDIOffs = 0;
  GetSelBounds(startDI, endDI, startDIOffs, endDIOffs, true);
  int startNo = 0, startOffs = 0, endOffs = 0;
  StoreSelBounds(startNo, endNo, startOffs, endOffs, true);
  int selStartNo = 0, selEndNo = 0, selStartOffs = 0, selEndOffs = 0;
  StoreSelBounds(selStartNo, selEndNo, selStartOffs, selEndOffs, false);
  int paraStart = 0, paraEnd = 0;
  GetParaBoundsEx(startDI, endDI, paraStart, paraEnd, true);
  ExpandToPara(startNo, endNo, startNo, endNo);
  const int minBefore = CalculateParaSectionsMinWidthDef(startNo, endNo);
  int itemsAdded = 0;
  ApplyListStyle_(aListNo, aListLevel, aStartFrom, aUseStartFrom, aRecursive, operation, itemsAdded, startNo, endNo,
                  selStartNo, selStartOffs, selEndNo, selEndOffs, listNos, lastVWMarkerIndex);
  const int minAfter = CalculateParaSectionsMinWidthDef(startNo, endNo);
  const bool fullFormat =
      !(minAfter == minBefore || (minAfter <= DocumentWidth && minBefore < DocumentWidth));
  {
    const bool had = (State & rvstInvalidSelection) != 0;
    State |= rvstInvalidSelection;
    const auto restore = RVFinally([&] {
      if (!had) State &= ~TRVStates(rvstInvalidSelection);
    });
    Reformat_(fullFormat, paraStart, paraEnd, itemsAdded);
  }
  // Before the selection comes back, which a later layout would lose.
  layOutRenumbered();
  SetSelectionBounds(selStartNo, selStartOffs, selEndNo, selEndOffs);
  CaretDrawItemNo = FSelEndNo;
  OnChangeCaretLine(FSelEndOffs - 2);
  ChangeCaret(false, true, false, false);
}

}  // namespace tavrino::rv
