// Keeping list numbers and sequence numbers laid out after edits: the markers and sequence items the document
// renumbers itself change their text, so the paragraphs up to the last affected one are laid out again.
#include <algorithm>

#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

bool IsVariableWidthList(const TRVStyle* style, int listNo) {
  return style && listNo >= 0 && listNo < style->ListStyles().Count() &&
         style->ListStyles().Items(listNo)->HasVariableWidth();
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
    // It lies in another document of the root: only laying out the whole root shows it.
    if (itemNo < 0) fullUpdate = true;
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
    root->TCustomRVFormattedData::Format_(false, true, false, 0, root->GetFormatCanvas(), false, true, false, false,
                                          false);
    Do_ReformateRange(-1, -1, true);
    root->Invalidate();
    return;
  }
  if (lastItem < 0 || NotFormatted()) return;
  int first = 0, last = 0;
  ExpandToParaSkippingInvisible(std::min(start, lastItem), lastItem, first, last);
  Do_ReformateRange(first, last, false);
  int firstDI = -1, lastDI = -1;
  Item2FirstDrawItem(first, firstDI);
  Item2LastDrawItem(last, lastDI);
  if (firstDI < 0 || lastDI < firstDI) return;
  FormatParasExact(firstDI, lastDI, 0, false);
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
  added->Inserted(this, index);
  AddMarkerInList(index);
  return true;
}

}  // namespace tavrino::rv
