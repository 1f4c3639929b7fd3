// A document's list markers: the top-level document's marker list, list paragraphs, and the searches that
// find a marker's place in document order across nested documents.
#include <algorithm>
#include <functional>

#include "richtext/base/rvstrings.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvtextitem.h"

namespace tavrino::rv {

// Climbs to the document that has no parent, so a whole tree of nested documents shares one list.
// Returns null when no list exists and allowCreate is false, so callers must check the result.
TRVMarkerList* TCustomRVData::GetMarkers(bool allowCreate) {
  if (TCustomRVData* parent = GetAbsoluteParentData()) return parent->GetMarkers(allowCreate);
  if (!FMarkers && allowCreate) {
    FMarkers = std::make_unique<TRVMarkerList>();
    // The link to the preceding list is set once, when the list is created.
    FMarkers->PrevMarkerList = GetPrevMarkers();
  }
  return FMarkers.get();
}

// Goes up the same way as GetMarkers, so a call from a nested document drops the list shared by
// the whole tree. Pointers obtained earlier from GetMarkers dangle afterwards.
void TCustomRVData::FreeMarkerList() {
  if (TCustomRVData* parent = GetAbsoluteParentData()) return parent->FreeMarkerList();
  FMarkers.reset();
}

// Registers the marker at itemNo in the shared list and renumbers from it. An index out of range,
// a text item, an item of another class and a marker already listed are ignored, so a repeated
// call does no harm.
void TCustomRVData::AddMarkerInList(int itemNo) {
  if (itemNo < 0 || itemNo >= ItemCount() || IsPlainTextItem(*GetItem(itemNo))) return;
  auto* marker = dynamic_cast<TRVMarkerItemInfo*>(GetItem(itemNo));
  if (!marker) return;
  TRVMarkerList* list = GetMarkers(true);
  // A sub-document whose holder is not in a document yet has no list to join.
  if (!list || marker->GetIndexInList(list) >= 0) return;
  // The search for the predecessor starts at itemNo - 1, so that the marker cannot find itself. It
  // crosses nested documents, which keeps the list in document order, and the counters depend on
  // that order.
  const int index = list->InsertAfter(marker, FindPrevMarkerItem(itemNo - 1));
  // When the batch takes the note, the recount is skipped here. A marker with a negative ListNo
  // bypasses the batch.
  if (marker->ListNo >= 0 && TRVMarkerBatch::Note(GetAbsoluteRootData(), marker->ListNo, index)) return;
  list->RecalcCounters(index, GetRVStyle());
}

// Takes a marker out of the shared list and renumbers the later markers of its list. Does nothing
// for an item that is no marker or when there is no list, but throws, before changing anything,
// when a list exists and the marker is not in it.
void TCustomRVData::DeleteMarkerFromList(TCustomRVItemInfo* item, bool clearing) {
  auto* marker = dynamic_cast<TRVMarkerItemInfo*>(item);
  TRVMarkerList* list = GetMarkers(false);
  if (!marker || !list) return;
  const int index = marker->GetIndexInList(list);
  if (index < 0) throw EListError(index);
  list->Delete(index);
  // The cached index pointed into the list the marker has just left.
  marker->FCachedIndexInList = -1;
  // An empty list is freed at once, so GetMarkers(false) returns null again. The local list
  // pointer is dead from here, hence the return.
  if (list->Count() == 0) {
    FreeMarkerList();
    return;
  }
  // When the caller is clearing items, the recount is skipped.
  if (clearing) return;
  if (marker->ListNo >= 0 && TRVMarkerBatch::Note(GetAbsoluteRootData(), marker->ListNo, index)) return;
  // Renumbering starts at the next marker of the same list: the one now at index may belong to another.
  for (int i = index; i < list->Count(); ++i)
    if (list->Items(i)->ListNo == marker->ListNo) {
      list->RecalcCounters(i, GetRVStyle());
      break;
    }
}

// Renumbers from the marker at itemNo onwards. With allowCreateList false a missing list stays
// missing, and a marker that is not in the list is left alone.
void TCustomRVData::RecalcMarker(int itemNo, bool allowCreateList) {
  if (itemNo < 0 || itemNo >= ItemCount()) return;
  auto* marker = dynamic_cast<TRVMarkerItemInfo*>(GetItem(itemNo));
  TRVMarkerList* list = marker ? GetMarkers(allowCreateList) : nullptr;
  if (!list) return;
  const int index = marker->GetIndexInList(list);
  if (index >= 0) list->RecalcCounters(index, GetRVStyle());
}

// Puts a marker at the start of the paragraph holding itemNo, or changes the one already there,
// and returns its item index. An itemNo out of range appends a new marker at the end of the
// document. Returns -1 when the paragraph starts with a full-width item, which cannot follow a
// marker on its line.
int TCustomRVData::SetListMarkerInfo(int itemNo, int listNo, int listLevel, int startFrom, int paraNo,
                                     bool useStartFrom) {
  const int count = ItemCount();
  // The value count means that there is no paragraph to work on and the marker is appended.
  int first = count;
  if (itemNo >= 0 && itemNo < count) {
    first = GetFirstParaItem(itemNo);
    if (GetItem(first)->GetBoolValue(rvbpFullWidth)) return -1;
  }
  if (first < count) {
    if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(GetItem(first))) {
      // Kept because the old list must be recounted too, after ListNo has been overwritten.
      const int oldListNo = marker->ListNo;
      marker->ListNo = listNo;
      marker->Level = listLevel;
      marker->StartFrom = startFrom;
      marker->Reset = useStartFrom;
      RecalcMarker(first, false);
      // The list the marker left counts one marker less from here.
      if (TRVMarkerList* list = oldListNo != listNo && oldListNo >= 0 ? GetMarkers(false) : nullptr)
        if (const int index = marker->GetIndexInList(list); index >= 0)
          list->RecalcListCounters(index, oldListNo, GetRVStyle());
      return first;
    }
  }
  auto marker = std::make_unique<TRVMarkerItemInfo>(this, listNo, listLevel, startFrom, useStartFrom);
  TRVRawByteString text;
  marker->Inserting(this, text, true);
  if (first < count) {
    TCustomRVItemInfo* former = GetItem(first);
    // The page break belongs to the paragraph: it goes to the item that now starts it.
    if (former->PageBreakBefore()) marker->SetPageBreakBefore(true);
    // The marker now starts the paragraph, so the former first item becomes its continuation.
    // Without this the marker would stand in a paragraph of its own.
    former->SetSameAsPrev(true);
    marker->ParaNo = former->ParaNo;
  } else {
    // An appended marker takes paraNo when it is given, otherwise the style of the last item, or 0
    // in an empty document.
    marker->ParaNo = paraNo >= 0 ? paraNo : (count > 0 ? GetItem(count - 1)->ParaNo : 0);
  }
  // The item list takes the raw pointer; added stays usable for the calls below.
  TRVMarkerItemInfo* added = marker.release();
  ItemList().InsertObject(first, TRVRawByteString(), added);
  added->Inserted(this, first);
  // This has to follow the insertion, because AddMarkerInList looks the marker up by its item
  // index.
  AddMarkerInList(first);
  return first;
}

// Deletes the marker of the paragraph holding itemNo, whichever item of that paragraph is given.
// Nothing happens when the paragraph has no marker.
void TCustomRVData::RemoveListMarker(int itemNo) {
  if (itemNo < 0 || itemNo >= ItemCount()) return;
  const int first = GetFirstParaItem(itemNo);
  if (GetItem(first)->StyleNo != rvsListMarker) return;
  // Read before the deletion, since the flag goes away with the marker.
  const bool pageBreak = GetItem(first)->PageBreakBefore();
  DeleteItems(first, 1);
  if (first < ItemCount()) {
    TCustomRVItemInfo* next = GetItem(first);
    // The item after the marker was its continuation and has to start the paragraph now, or it
    // would run on into the paragraph before.
    next->SetSameAsPrev(false);
    if (pageBreak) next->SetPageBreakBefore(true);
  }
}

// Returns the index of the paragraph's marker and fills the four outputs. On -1 the outputs keep
// the values the caller gave them.
int TCustomRVData::GetListMarkerInfo(int itemNo, int& listNo, int& listLevel, int& startFrom, bool& useStartFrom) {
  if (itemNo < 0 || itemNo >= ItemCount()) return -1;
  const int first = GetFirstParaItem(itemNo);
  const auto* marker = dynamic_cast<const TRVMarkerItemInfo*>(GetItem(first));
  if (!marker) return -1;
  listNo = marker->ListNo;
  listLevel = marker->Level;
  startFrom = marker->StartFrom;
  useStartFrom = marker->Reset;
  return first;
}

namespace {

// The last item of class T in rvData at or before itemNo, looking into each item's sub-documents from the
// last one.
template <class T>
T* LastOfClassUpTo(TCustomRVData* rvData, int itemNo);

// Walks backwards from sub, searching each sub-document from its end. The store holds the position
// between calls, so it must be the one that sub was obtained with.
template <class T>
T* LastOfClassInSubDocuments(TCustomRVItemInfo* item, std::unique_ptr<TRVStoreSubRVData>& store,
                             TCustomRVData* sub) {
  for (; sub; sub = item->GetSubRVData(store, rvdPrev)) {
    TCustomRVData* data = sub->GetRVData();
    if (T* found = LastOfClassUpTo<T>(data, data->ItemCount() - 1)) return found;
  }
  return nullptr;
}

// Calls itself through LastOfClassInSubDocuments to any depth. An item that is itself a T wins
// over whatever its sub-documents hold. An itemNo past the end is cut to the last item, and a
// negative one finds nothing.
template <class T>
T* LastOfClassUpTo(TCustomRVData* rvData, int itemNo) {
  for (int i = std::min(itemNo, rvData->ItemCount() - 1); i >= 0; --i) {
    TCustomRVItemInfo* item = rvData->GetItem(i);
    if (auto* found = dynamic_cast<T*>(item)) return found;
    std::unique_ptr<TRVStoreSubRVData> store;
    TCustomRVData* last = item->GetSubRVData(store, rvdLast);
    if (T* found = LastOfClassInSubDocuments<T>(item, store, last)) return found;
  }
  return nullptr;
}

// The nearest item of class T at or before itemNo of data in document order, going up the tree.
template <class T>
T* FindPrevItemOfClass(TCustomRVData* data, int itemNo) {
  // Each round searches one document up to itemNo, then the earlier sub-documents of the item that
  // holds it, then moves up one level. It ends with a find or at the top.
  while (true) {
    if (T* found = LastOfClassUpTo<T>(data, itemNo)) return found;
    int parentItemNo = -1;
    std::unique_ptr<TRVStoreSubRVData> location;
    data->GetParentInfo(parentItemNo, location);
    TCustomRVData* parent = data->GetAbsoluteParentData();
    if (!parent || parentItemNo < 0) return nullptr;
    // The document that holds the holder's items: a cell open in an editor holds none, its editor does.
    parent = parent->GetSourceRVData()->GetRVData();
    // The sub-documents of the holding item that come before this one.
    if (location && parentItemNo < parent->ItemCount()) {
      TCustomRVItemInfo* holder = parent->GetItem(parentItemNo);
      // Stepping back from a copy of the location starts just before the sub-document already
      // searched. For the third cell of a table, that means the second and then the first.
      std::unique_ptr<TRVStoreSubRVData> store = location->Duplicate();
      if (store) {
        TCustomRVData* before = holder->GetSubRVData(store, rvdPrev);
        if (T* found = LastOfClassInSubDocuments<T>(holder, store, before)) return found;
      }
    }
    data = parent;
    // The holding item has been dealt with, so the parent is searched from the item before it:
    // with the holder at 5, from item 4 down.
    itemNo = parentItemNo - 1;
  }
}

}  // namespace

TRVMarkerItemInfo* TCustomRVData::FindPrevMarkerItem(int itemNo) {
  return FindPrevItemOfClass<TRVMarkerItemInfo>(this, itemNo);
}

TRVSeqItemInfo* TCustomRVData::FindPrevSeqItem(int itemNo) { return FindPrevItemOfClass<TRVSeqItemInfo>(this, itemNo); }

// The sequence items follow the same scheme as the markers: one list in the topmost document,
// created on demand, and null when it is absent and allowCreate is false.
TRVSeqList* TCustomRVData::GetSeqList(bool allowCreate) {
  if (TCustomRVData* parent = GetAbsoluteParentData()) return parent->GetSeqList(allowCreate);
  if (!FSeqList && allowCreate) FSeqList = std::make_unique<TRVSeqList>();
  return FSeqList.get();
}

void TCustomRVData::FreeSeqList() {
  if (TCustomRVData* parent = GetAbsoluteParentData()) return parent->FreeSeqList();
  FSeqList.reset();
}

// Mirrors AddMarkerInList, except that the recount always runs at once, with no batch to defer it.
void TCustomRVData::AddSeqInList(int itemNo) {
  if (itemNo < 0 || itemNo >= ItemCount() || IsPlainTextItem(*GetItem(itemNo))) return;
  auto* seq = dynamic_cast<TRVSeqItemInfo*>(GetItem(itemNo));
  if (!seq) return;
  TRVSeqList* list = GetSeqList(true);
  if (!list || seq->GetIndexInList(list) >= 0) return;
  const int index = list->InsertAfter(seq, FindPrevSeqItem(itemNo - 1));
  list->RecalcCounters(index, GetRVStyle());
}

// Removes the item, frees the list when it becomes empty, and otherwise recounts from the next
// item of the same name unless the caller is clearing.
void TCustomRVData::DeleteSeqFromList(TCustomRVItemInfo* item, bool clearing) {
  auto* seq = dynamic_cast<TRVSeqItemInfo*>(item);
  TRVSeqList* list = GetSeqList(false);
  if (!seq || !list) return;
  const int index = seq->GetIndexInList(list);
  list->Delete(index);
  seq->FCachedIndexInList = -1;
  if (list->Count() == 0) {
    FreeSeqList();
    return;
  }
  if (clearing) return;
  // Recounting starts at the next item of the same name: the one now at index may be named otherwise.
  const QString name = seq->SeqName.toLower();
  for (int i = index; i < list->Count(); ++i)
    if (list->Items(i)->SeqName.toLower() == name) {
      list->RecalcCounters(i, GetRVStyle());
      break;
    }
}

// Searches backwards for the last listed item with one of the names, ignoring case. Returns -1
// when there is none after afterIndex or no list at all.
int TCustomRVData::FindLastSeqIndexByNames(int afterIndex, const QStringList& names) {
  const TRVSeqList* list = GetSeqList(false);
  if (!list) return -1;
  // The lower bound is exclusive: with five items and afterIndex 2, indices 4 and 3 are tried.
  for (int i = list->Count() - 1; i > afterIndex; --i)
    if (names.contains(list->Items(i)->SeqName, Qt::CaseInsensitive)) return i;
  return -1;
}

namespace {

// Searches the holder and, recursively, all its sub-documents by identity, so the item is only
// compared by address and never read.
bool HoldsItem(TCustomRVItemInfo* holder, const TCustomRVItemInfo* item) {
  if (holder == item) return true;
  std::unique_ptr<TRVStoreSubRVData> store;
  for (TCustomRVData* sub = holder->GetSubRVData(store, rvdFirst); sub; sub = holder->GetSubRVData(store, rvdNext)) {
    TCustomRVData* data = sub->GetRVData();
    for (int i = 0; i < data->ItemCount(); ++i)
      if (HoldsItem(data->GetItem(i), item)) return true;
  }
  return false;
}

}  // namespace

// Returns the index in this document of the item itself or of the top-level item that contains it
// at any depth, or -1. A negative start counts as 0.
int TCustomRVData::FindItemOrHolder(int startItemNo, const TCustomRVItemInfo* item) {
  for (int i = std::max(startItemNo, 0); i < ItemCount(); ++i)
    if (HoldsItem(GetItem(i), item)) return i;
  return -1;
}

// The counterpart of FindLastSeqIndexByNames for markers, matching on list numbers; afterIndex
// itself is excluded here too.
int TCustomRVData::FindLastMarkerIndexByListNos(int afterIndex, const TRVIntegerList& listNos) {
  const TRVMarkerList* list = GetMarkers(false);
  if (!list) return -1;
  const std::vector<int32_t>& values = listNos.Values();
  for (int i = list->Count() - 1; i > afterIndex; --i)
    if (std::find(values.begin(), values.end(), list->Items(i)->ListNo) != values.end()) return i;
  return -1;
}

}  // namespace tavrino::rv
