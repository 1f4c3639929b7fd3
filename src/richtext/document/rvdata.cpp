/*
 * Holds the base behaviour of a rich text document: a list of items, the checkpoints attached to
 * them, and the lookups that turn style numbers into real text styles and code pages. Settings and
 * application events are mostly not kept here but passed to the root document, with a neutral
 * default when the document is its own root. New content goes through AdjustPara, which settles
 * its paragraph and line, and then AddItemR or InsertItemAsIsR, which take the pending checkpoint,
 * tell the item about its insertion and register numbering. Removal goes through FreeItem, which
 * notifies first and then unlinks and deletes the item. FItems may point at another document's
 * list, so the deleting methods test for sharing before they free anything.
 */
#include "richtext/document/rvdata.h"

#include <utility>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvbulletitem.h"
#include "richtext/document/rvcontrolitem.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvlayout.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

constexpr int kSymbolCharset = 2;

// The text must hold one byte per character here; raw Unicode needs the pairwise version below.
// With 8 spaces per tab, "a", tab, "b" grows from 3 bytes to 10. A negative count acts as zero,
// which drops the tabs.
TRVRawByteString ExpandTabsAnsi(const TRVRawByteString& s, int spaces) {
  if (!s.contains('\t')) return s;
  TRVRawByteString out = s;
  out.replace("\t", QByteArray(std::max(spaces, 0), ' '));
  return out;
}

// Works on byte pairs, low byte first, because a plain byte search would hit half of some other
// character: U+0928 is stored as 28 09, and its 09 is not a tab. With 2 spaces per tab, "a", tab,
// "b" grows from 6 bytes to 8.
TRVRawByteString ExpandTabsRawUnicode(const TRVRawByteString& s, int spaces) {
  TRVRawByteString out;
  out.reserve(s.size());
  QByteArray space;
  for (int i = 0; i < spaces; ++i) space.append(' ').append('\0');
  for (qsizetype i = 0; i + 1 < s.size(); i += 2) {
    if (s[i] == '\t' && s[i + 1] == '\0')
      out.append(space);
    else
      out.append(s[i]).append(s[i + 1]);
  }
  // A stray last byte of odd-length text is kept, so no input byte other than a tab's is lost.
  if (s.size() % 2) out.append(s.back());
  return out;
}

}  // namespace

// FItems is the list in use and owns nothing by itself; FOwnItems owns the list made here. They
// start equal, and Clear compares them to learn whether the items are this document's to free.
TCustomRVData::TCustomRVData() : FOwnItems(std::make_unique<TRVItemList>()), FItems(FOwnItems.get()) {}

TCustomRVData::~TCustomRVData() {
  // Back to its own list, whose items are this document's to free.
  FItems = FOwnItems.get();
  // Derived documents are gone by now: only this class's own clean-up can run.
  TCustomRVData::Clear();
}

// The getters below share this pattern: ask the root, and give a fixed default when this document
// is the root. The comparison with this is what ends the chain, since without it a root that does
// not override the method would call itself for ever. Keep to the kind of root each method uses:
// GetRootData and GetAbsoluteRootData are separate lookups and need not give the same document.
bool TCustomRVData::GetWordWrap() {
  TCustomRVData* root = GetAbsoluteRootData();
  return root != this ? root->GetWordWrap() : true;
}

TRVOptions TCustomRVData::GetOptions() {
  TCustomRVData* root = GetRootData();
  return root != this ? root->GetOptions() : 0;
}

// No value is stored at this level: a document that is its own root ignores the call unless its
// class overrides it. The other option setters below act the same way.
void TCustomRVData::SetOptions(TRVOptions value) {
  if (TCustomRVData* root = GetRootData(); root != this) root->SetOptions(value);
}

TRVFOptions TCustomRVData::GetRVFOptions() {
  TCustomRVData* root = GetRootData();
  return root != this ? root->GetRVFOptions() : 0;
}

void TCustomRVData::SetRVFOptions(TRVFOptions value) {
  if (TCustomRVData* root = GetRootData(); root != this) root->SetRVFOptions(value);
}

TRVFWarnings TCustomRVData::GetRVFWarnings() {
  TCustomRVData* root = GetRootData();
  return root != this ? root->GetRVFWarnings() : 0;
}

void TCustomRVData::SetRVFWarnings(TRVFWarnings value) {
  if (TCustomRVData* root = GetRootData(); root != this) root->SetRVFWarnings(value);
}

TRVFReaderStyleMode TCustomRVData::GetRVFTextStylesReadMode() {
  TCustomRVData* root = GetRootData();
  return root != this ? root->GetRVFTextStylesReadMode() : rvf_sInsertMerge;
}

TRVFReaderStyleMode TCustomRVData::GetRVFParaStylesReadMode() {
  TCustomRVData* root = GetRootData();
  return root != this ? root->GetRVFParaStylesReadMode() : rvf_sInsertMerge;
}

// Unlike its neighbours this one also accepts a null root, and then reports the direction as
// unspecified.
TRVBiDiMode TCustomRVData::GetBiDiMode() {
  TCustomRVData* root = GetRootData();
  return root && root != this ? root->GetBiDiMode() : rvbdUnspecified;
}

int TCustomRVData::GetMaxLength() {
  TCustomRVData* root = GetAbsoluteRootData();
  return root != this ? root->GetMaxLength() : 0;
}

// Climbs parent by parent instead of jumping to the root, so an override on the way up supplies
// the style for everything nested in it. The result is null when no document on the way has one,
// and the callers in this class test for that before using it.
TRVStyle* TCustomRVData::GetRVStyle() {
  TCustomRVData* parent = GetParentData();
  return parent ? parent->GetRVStyle() : nullptr;
}

TRVPaletteAction TCustomRVData::GetDoInPaletteMode() {
  TCustomRVData* root = GetRootData();
  return root != this ? root->GetDoInPaletteMode() : rvpaDoNothing;
}

QString TCustomRVData::GetDelimiters() {
  TCustomRVData* root = GetRootData();
  return root != this ? root->GetDelimiters() : QString();
}

bool TCustomRVData::UseStyleTemplates() {
  TCustomRVData* root = GetAbsoluteRootData();
  return root != this && root->UseStyleTemplates();
}

// Compares the addresses of the two collections, not their contents, so two equal copies count as
// different. When either document has no style at all the answer is true.
bool SharesStyleTemplates(TCustomRVData& part, TCustomRVData& main) {
  TRVStyle* own = part.GetRVStyle();
  TRVStyle* mainStyle = main.GetRVStyle();
  return !own || !mainStyle || &own->StyleTemplates() == &mainStyle->StyleTemplates();
}

TRVStyleTemplateInsertMode TCustomRVData::StyleTemplateInsertMode() {
  TCustomRVData* root = GetAbsoluteRootData();
  return root != this ? root->StyleTemplateInsertMode() : rvstimUseTargetFormatting;
}

TRVThumbnailCache* TCustomRVData::GetThumbnailCache() {
  TCustomRVData* root = GetAbsoluteRootData();
  return root != this ? root->GetThumbnailCache() : nullptr;
}

TRVRTFOptions TCustomRVData::GetRTFOptions() {
  TCustomRVData* root = GetRootData();
  return root != this ? root->GetRTFOptions() : 0;
}

void TCustomRVData::SetRTFOptions(TRVRTFOptions value) {
  if (TCustomRVData* root = GetRootData(); root != this) root->SetRTFOptions(value);
}

uintptr_t TCustomRVData::GetRVPalette() {
  TCustomRVData* root = GetRootData();
  return root != this ? root->GetRVPalette() : 0;
}

const TLogPalette* TCustomRVData::GetRVLogPalette() {
  TCustomRVData* root = GetRootData();
  return root != this ? root->GetRVLogPalette() : nullptr;
}

QObject* TCustomRVData::GetParentControl() {
  TCustomRVData* root = GetRootData();
  return root != this ? root->GetParentControl() : nullptr;
}

IRVScaleDaruZadeInterface* TCustomRVData::GetScaleDaruZadeInterface() {
  TCustomRVData* root = GetAbsoluteRootData();
  return root != this ? root->GetScaleDaruZadeInterface() : nullptr;
}

// The caller owns the returned picture; null means that nobody supplied one.
std::unique_ptr<TGraphic> TCustomRVData::RVFPictureNeeded(const QString& itemName, TCustomRVItemInfo* item,
                                                          int index1, int index2, bool pictureInsideRVF) {
  TCustomRVData* root = GetRootData();
  return root != this ? root->RVFPictureNeeded(itemName, item, index1, index2, pictureInsideRVF) : nullptr;
}

QObject* TCustomRVData::RVFControlNeeded(const QString& itemName, const TRVTag& itemTag) {
  TCustomRVData* root = GetRootData();
  return root != this ? root->RVFControlNeeded(itemName, itemTag) : nullptr;
}

TCustomImageList* TCustomRVData::RVFImageListNeeded(int imageListTag) {
  TCustomRVData* root = GetRootData();
  return root != this ? root->RVFImageListNeeded(imageListTag) : nullptr;
}

// The reference arguments are the result: the root may change them, and when this document is its
// own root they keep the values the caller put in. WriteHyperlink, HTMLSaveImage and SaveImage2
// follow the same rule, so the caller must fill in sensible defaults first.
void TCustomRVData::ReadHyperlink(const QString& target, const QString& extras, TRVLoadFormat docFormat,
                                  int& styleNo, TRVTag& itemTag, TRVRawByteString& itemName) {
  if (TCustomRVData* root = GetRootData(); root != this)
    root->ReadHyperlink(target, extras, docFormat, styleNo, itemTag, itemName);
}

void TCustomRVData::WriteHyperlink(int id, TCustomRVData* rvData, int itemNo, TRVSaveFormat saveFormat,
                                   QString& target, QString& extras) {
  if (TCustomRVData* root = GetAbsoluteRootData(); root != this)
    root->WriteHyperlink(id, rvData, itemNo, saveFormat, target, extras);
}

std::unique_ptr<TGraphic> TCustomRVData::ImportPicture(const QString& location, int width, int height,
                                                       bool& invalid) {
  TCustomRVData* root = GetAbsoluteRootData();
  return root != this ? root->ImportPicture(location, width, height, invalid) : nullptr;
}

// Goes up one parent at a time, so every enclosing document that overrides the method has its
// turn; the hint is empty once there is no parent left.
QString TCustomRVData::GetItemHint(TCustomRVData* rvData, int itemNo, const QString& upperRVDataHint) {
  TCustomRVData* parent = GetAbsoluteParentData();
  return parent ? parent->GetItemHint(rvData, itemNo, upperRVDataHint) : QString();
}

void TCustomRVData::HTMLSaveImage(TCustomRVData* rvData, int itemNo, const QString& path, TColor backgroundColor,
                                  QString& location, bool& doDefault) {
  if (TCustomRVData* root = GetAbsoluteRootData(); root != this)
    root->HTMLSaveImage(rvData, itemNo, path, backgroundColor, location, doDefault);
}

void TCustomRVData::SaveImage2(TCustomRVData* rvData, int itemNo, const TGraphic* graphic, TRVSaveFormat saveFormat,
                               const QString& path, const QString& imagePrefix, int& imageSaveNo, QString& location,
                               bool& doDefault) {
  if (TCustomRVData* root = GetAbsoluteRootData(); root != this)
    root->SaveImage2(rvData, itemNo, graphic, saveFormat, path, imagePrefix, imageSaveNo, location, doDefault);
}

bool TCustomRVData::SaveItemToFile(const QString& path, TCustomRVData* rvData, int itemNo, TRVSaveFormat saveFormat,
                                   bool unicode, TRVRawByteString& text) {
  TCustomRVData* root = GetAbsoluteRootData();
  return root != this && root->SaveItemToFile(path, rvData, itemNo, saveFormat, unicode, text);
}

QString TCustomRVData::SaveComponentToFile(const QString& path, QObject* saveMe, TRVSaveFormat saveFormat) {
  TCustomRVData* root = GetAbsoluteRootData();
  return root != this ? root->SaveComponentToFile(path, saveMe, saveFormat) : QString();
}

std::unique_ptr<TBitmap> TCustomRVData::PrintComponentImage(QWidget& control, bool& supplied) {
  TCustomRVData* root = GetAbsoluteRootData();
  return root != this ? root->PrintComponentImage(control, supplied) : nullptr;
}

// Items that are not controls are ignored here, which lets FreeItem call this for any item without
// checking its kind. The control passed on may be null, as the item holds it through a guarded
// pointer that clears itself when the widget is destroyed elsewhere.
void TCustomRVData::ControlAction(TCustomRVData* rvData, TRVControlAction action, int itemNo,
                                  TCustomRVItemInfo* item) {
  auto* controlItem = dynamic_cast<TRVControlItemInfo*>(item);
  if (!controlItem) return;
  QObject* control = controlItem->Control();
  GetAbsoluteRootData()->ControlAction2(rvData, action, itemNo, control);
}

void TCustomRVData::DoStyleTemplatesChange() {
  if (TCustomRVData* root = GetAbsoluteRootData(); root != this) root->DoStyleTemplatesChange();
}

// Raises the index error for a bad number, so the methods built on it need no range check of their
// own. FreeItem and DeleteItems go to the list directly because they quietly ignore bad numbers
// instead.
TCustomRVItemInfo* TCustomRVData::GetItem(int itemNo) const {
  CheckItemIndex(itemNo);
  return FItems->GetItemObject(itemNo);
}

void TCustomRVData::CheckItemIndex(int itemNo) const {
  if (itemNo < 0 || itemNo >= ItemCount()) RaiseRVError(TRVError::ItemIndexOutOfBounds);
}

TRVRawByteString TCustomRVData::GetItemTextR(int itemNo) const { return GetItem(itemNo)->ItemText; }

// Takes text already in the item's own storage format; SetItemTextW and SetItemTextA convert to it
// first. For a Unicode item the length is checked before anything is stored, so a failed check
// leaves the old text in place.
void TCustomRVData::SetItemTextR(int itemNo, const TRVRawByteString& s) {
  TCustomRVItemInfo* item = GetItem(itemNo);
  if (item->ItemOptions & rvioUnicode) CheckRawUnicodeLength(s);
  item->ItemText = s;
}

// ---- emptying

void TCustomRVData::DestroyItemObject(TCustomRVItemInfo* item, bool clearing) {
  // Everything that refers to the item from outside is undone before the delete at the end:
  // numbering lists, checkpoint chain and thumbnail cache. Deleting first would leave those with a
  // dangling pointer.
  if (!item) return;
  // Plain text cannot be a marker, a sequence or a thumbnail owner, so it is spared the three
  // dynamic casts below. That matters when a long document is cleared.
  const bool special = !IsPlainTextItem(*item);
  // Only a registered marker leaves the list (a copy that never joined a document is not in it).
  if (auto* marker = special ? dynamic_cast<TRVMarkerItemInfo*>(item) : nullptr)
    if (marker->GetIndexInList(GetMarkers(false)) >= 0) DeleteMarkerFromList(item, clearing);
  // The same membership test as for markers: a sequence item that never joined the list has
  // nothing to leave.
  if (auto* seq = special ? dynamic_cast<TRVSeqItemInfo*>(item) : nullptr)
    if (seq->GetIndexInList(GetSeqList(false)) >= 0) DeleteSeqFromList(item, clearing);
  // A copied checkpoint is owned by the item itself and goes with it. It was never linked into the
  // chain or counted, so freeing it here would delete it twice and make CPCount too low.
  if (item->Checkpoint && item->Checkpoint != item->FCopiedCheckpoint.get())
    FreeCheckpoint(item->Checkpoint, true, true);
  // Whether or not it holds a thumbnail now, a cache entry must never outlive its item.
  if (auto* owner = special ? dynamic_cast<TRVThumbnailOwner*>(item) : nullptr)
    if (TRVThumbnailCache* cache = GetThumbnailCache()) cache->RemoveThumbnail(owner);
  delete item;
}

// Frees the item but leaves its slot in the list, so the numbers of the other items hold while a
// caller loops over a range. The caller must remove the emptied slot afterwards, as DeleteItems
// and Clear do.
void TCustomRVData::FreeItem(int itemNo, bool clearing) {
  if (itemNo < 0 || itemNo >= ItemCount()) return;
  TCustomRVItemInfo* item = FItems->GetItemObject(itemNo);
  if (!item) return;
  TRVRawByteString text = item->ItemText;
  // Both notifications come while the item is alive and still at itemNo, so handlers can look it
  // up. They must stay ahead of DestroyItemObject.
  ItemAction(rviaDestroying, item, text, this);
  ControlAction(this, rvcaDestroy, itemNo, item);
  DestroyItemObject(item, clearing);
  // The entry stays for the caller to remove; it must not point at the freed item meanwhile.
  FItems->SetItemObject(itemNo, nullptr);
}

// Does nothing on a shared list, a bad start or a count below 1, and cuts a count that runs too
// far: with 10 items, first 8 and count 5, two items go.
void TCustomRVData::DeleteItems(int firstItemNo, int count) {
  if (ShareItems() || firstItemNo < 0 || firstItemNo >= ItemCount() || count <= 0) return;
  count = std::min(count, ItemCount() - firstItemNo);
  // Frees all the items first and closes the gap in one step. Removing slots inside this loop
  // would shift the later items and make it skip some.
  for (int i = firstItemNo; i < firstItemNo + count; ++i) FreeItem(i, false);
  FItems->DeleteRange(firstItemNo, count);
}

// Deletes from the item that holds the named checkpoint up to the item before the next checkpoint
// with a name, or to the end of the document. Unnamed checkpoints do not end a section: with "a"
// at item 2, an unnamed one at 4 and "b" at 7, deleting "a" calls DeleteItems(2, 5), which removes
// items 2 to 6.
void TCustomRVData::DeleteSection(const QString& cpName) {
  if (ShareItems()) return;
  TRVCPInfo* cp = FirstCP;
  while (cp && cp->Name != cpName) cp = cp->Next;
  if (!cp) return;
  // A negative number means the checkpoint's item was not found in the list, and then nothing is
  // deleted.
  const int first = GetItemNo(cp->ItemInfo);
  if (first < 0) return;
  int last = ItemCount() - 1;
  for (TRVCPInfo* next = cp->Next; next; next = next->Next)
    if (!next->Name.isEmpty()) {
      last = GetItemNo(next->ItemInfo) - 1;
      break;
    }
  DeleteItems(first, last - first + 1);
}

void TCustomRVData::Clear() {
  // Clear may run inside another clearing, so the flag is dropped at the end only if this call was
  // the one that set it. Otherwise the outer clearing would go on with the flag already off.
  const bool wasClearing = (State & rvstClearing) != 0;
  State |= rvstClearing;
  State &= ~(rvstFirstParaAborted | rvstLastParaAborted);
  FFirstParaListNo = -1;
  FFirstParaLevel = -1;
  // Items of another document's list (shared or assigned) are that document's to free.
  if (!ShareItems() && FItems == FOwnItems.get()) {
    // Passing true tells the clean-up that the whole document is going. The slots, now null, are
    // dropped together in the next step.
    for (int i = 0; i < ItemCount(); ++i) FreeItem(i, true);
    FItems->Clear();
  }
  // The pending checkpoint belongs to no item and is not in the chain, so its links are left
  // alone, but it was counted when it was made and must leave CPCount.
  FreeCheckpoint(NotAddedCP, false, true);
  FirstCP = LastCP = nullptr;
  // GetDocProperties may return null, in which case there are no properties to empty.
  if (QStringList* props = GetDocProperties()) props->clear();
  if (!wasClearing) State &= ~rvstClearing;
}

// ---- adding

void TCustomRVData::AdjustPara(TCustomRVItemInfo* item) {
  // Decides whether the item continues the last line, starts a new line in the paragraph or starts
  // a new paragraph. A paragraph number of -1 asks to continue, which works only after an item
  // that is not full width. The result replaces the -1, so run this once per item: on a second run
  // the number is no longer -1 and a continuing item would be turned into one that starts a line.
  TCustomRVItemInfo* last = FItems->Last();
  if (item->ParaNo == -1 && last && !last->GetBoolValue(rvbpFullWidth)) {
    item->ItemOptions |= rvioSameAsPrev;
    item->ParaNo = last->ParaNo;
    return;
  }
  // A list marker is never followed directly by an item that does not continue its line.
  if (last && last->StyleNo == rvsListMarker) {
    // The empty text is added with paragraph number -1, a request to continue the marker's line.
    // It becomes the last item, which is why last is read again.
    AddNLR(TRVRawByteString(), 0, -1);
    last = FItems->Last();
  }
  item->ItemOptions &= ~rvioSameAsPrev;
  // A line break inside the paragraph needs an item before it and an item that is not full width.
  // It is used when the item asks for it, or whenever new paragraphs are not allowed.
  const bool br = last && !item->GetBoolValue(rvbpFullWidth) && ((item->ItemOptions & rvioBR) || !FAllowNewPara);
  if (br)
    item->ItemOptions |= rvioBR;
  else
    item->ItemOptions &= ~rvioBR;
  // Reached with -1 when the document is empty or its last item is full width: there is no line to
  // continue, so the first paragraph style is used.
  if (item->ParaNo == -1) item->ParaNo = 0;
}

// Appends an item and takes ownership of it. Pass adjustPara as false when AdjustPara has already
// run for the item, as NewTextItem and AddItem do.
void TCustomRVData::AddItemR(const TRVRawByteString& text, std::unique_ptr<TCustomRVItemInfo> item, bool adjustPara) {
  if (adjustPara) AdjustPara(item.get());
  if (item->Checkpoint) {
    // A checkpoint that came with the item becomes the pending one; the item takes it below.
    TRVCPInfo* carried = item->Checkpoint;
    // The field is cleared before the old checkpoint is freed, so the item never points at freed
    // memory. Its values are copied out for the same reason.
    item->Checkpoint = nullptr;
    const QString name = carried->Name;
    const bool raiseEvent = carried->RaiseEvent;
    const TRVTag tag = carried->Tag;
    const bool persistent = carried->Persistent;
    // If another checkpoint is already pending, AddNamedCheckpointExTag keeps that one and the
    // carried one is dropped. Its persistence must then not be written over the pending one
    // either.
    const bool hadPending = NotAddedCP != nullptr;
    if (carried == item->FCopiedCheckpoint.get())
      item->FCopiedCheckpoint.reset();
    else
      delete carried;
    AddNamedCheckpointExTag(name, raiseEvent, tag);
    // The name, tag and event flag travel through the pending checkpoint; so does persistence.
    if (!hadPending) NotAddedCP->Persistent = persistent;
  }
  // Links the pending checkpoint after the last one, which is right because the item is about to
  // become the last item. It also clears NotAddedCP, so the next item does not take the same
  // checkpoint.
  SetCP(item.get(), LastCP, NotAddedCP);
  TRVRawByteString itemText = text;
  try {
    item->UpdatePaletteInfo(GetDoInPaletteMode(), false);
    // The text is passed by reference: what the item leaves in itemText is what the list stores,
    // not the caller's original.
    item->Inserting(this, itemText, (State & rvstClearing) == 0);
  } catch (...) {
    // The item is not added (a handler of its insertion failed): its checkpoint leaves the chain and waits
    // for the next item again rather than pointing at a freed item.
    if (TRVCPInfo* cp = std::exchange(item->Checkpoint, nullptr)) {
      // The count is left as it is, because a checkpoint that waits as pending is still counted.
      DetachCheckpoint(cp, false);
      cp->Prev = cp->Next = nullptr;
      NotAddedCP = cp;
    }
    throw;
  }
  // From here the list holds the item. Inserted and the numbering come after this because they
  // work with the item's index, which exists only once the item is in the list.
  TCustomRVItemInfo* added = item.release();
  const int index = FItems->AddObject(itemText, added);
  added->Inserted(this, index);
  RegisterNumberedItem(index);
}

void TCustomRVData::AddItemAsIsR(const TRVRawByteString& text, std::unique_ptr<TCustomRVItemInfo> item) {
  AddItemR(text, std::move(item), false);
}

// Puts an item in at a given place; an index at or past the end becomes a plain append. The
// paragraph and line flags are taken as they stand, so the caller must have set them. With
// takePendingCP false the document's pending checkpoint goes on waiting for a later item.
void TCustomRVData::InsertItemAsIsR(int index, const TRVRawByteString& text, std::unique_ptr<TCustomRVItemInfo> item,
                                    bool takePendingCP) {
  if (index >= ItemCount()) {
    // AddItemR takes whatever is pending, so the checkpoint is hidden from it for the length of
    // the call and put back afterwards.
    if (!takePendingCP && NotAddedCP) {
      // The document's own pending checkpoint stays after the last item.
      TRVCPInfo* pending = NotAddedCP;
      NotAddedCP = nullptr;
      AddItemR(text, std::move(item), false);
      NotAddedCP = pending;
      return;
    }
    return AddItemR(text, std::move(item), false);
  }
  TRVCPInfo* cp = nullptr;
  if (takePendingCP && NotAddedCP) std::swap(cp, NotAddedCP);
  item->UpdatePaletteInfo(GetDoInPaletteMode(), false);
  TRVRawByteString itemText = text;
  item->Inserting(this, itemText, (State & rvstClearing) == 0);
  TCustomRVItemInfo* added = item.release();
  FItems->InsertObject(index, itemText, added);
  added->Inserted(this, index);
  // The checkpoint is linked after the item is in the list, because UpdateCPPos finds its place by
  // item numbers, and those must already count the new item. CPCount stays the same, as the
  // pending checkpoint was counted when it was made.
  if (cp) {
    cp->ItemInfo = added;
    added->Checkpoint = cp;
    UpdateCPPos(cp, index);
  }
  RegisterNumberedItem(index);
}

// Called for every new item, whatever its kind, once it has its place in the list.
void TCustomRVData::RegisterNumberedItem(int itemNo) {
  AddMarkerInList(itemNo);
  AddSeqInList(itemNo);
}

void TCustomRVData::AddItem(const QString& text, std::unique_ptr<TCustomRVItemInfo> item) {
  // Must come before the conversion: the code page depends on the item's actual style, and for a
  // default style that depends on the paragraph settled here.
  AdjustPara(item.get());
  const TRVRawByteString raw =
      StringToItemText(text, (item->ItemOptions & rvioUnicode) != 0, GetItemCodePage2(item.get()));
  AddItemR(raw, std::move(item), false);
}

// Expects a style number that is already resolved, since rvsDefStyle stands for the paragraph's
// default and is not an index into the text styles. Without a style, or for a negative number, the
// text counts as single-byte.
bool TCustomRVData::IsUnicodeStyle(int styleNo) const {
  const TRVStyle* style = const_cast<TCustomRVData*>(this)->GetRVStyle();
  return style && styleNo >= 0 && style->TextStyles().GetItem(styleNo)->Unicode;
}

// Makes a text item that is ready for AddItemR with adjustPara false. Any negative style number
// becomes the paragraph's default style.
std::unique_ptr<TCustomRVItemInfo> TCustomRVData::NewTextItem(int styleNo, int paraNo, const TRVTag& tag) {
  std::unique_ptr<TCustomRVItemInfo> item = TextItemClass().Create(this);
  item->StyleNo = styleNo < 0 ? rvsDefStyle : styleNo;
  item->ParaNo = paraNo;
  item->Tag = tag;
  // The order matters: the actual style depends on the paragraph number, so a -1 must be replaced
  // before the Unicode flag is worked out from that style.
  AdjustPara(item.get());
  if (IsUnicodeStyle(GetActualStyle(item.get()))) item->ItemOptions |= rvioUnicode;
  return item;
}

// The text must already be in the encoding of the style it will get, as the bytes are stored
// without conversion. Tabs are replaced here by the spaces the style sets; AddNLRTagNoTabs leaves
// them in.
void TCustomRVData::AddNLRTag(const TRVRawByteString& s, int styleNo, int paraNo, const TRVTag& tag) {
  std::unique_ptr<TCustomRVItemInfo> item = NewTextItem(styleNo, paraNo, tag);
  const TRVRawByteString text = ReplaceTabs(s, GetActualStyle(item.get()), false);
  AddItemR(text, std::move(item), false);
}

void TCustomRVData::AddNLRTagNoTabs(const TRVRawByteString& s, int styleNo, int paraNo, const TRVTag& tag) {
  AddItemR(s, NewTextItem(styleNo, paraNo, tag), false);
}

// Works out the text style before the item exists, so that callers can choose the encoding of the
// text they pass on. An explicit style is returned as it is. A default or negative one is resolved
// through the paragraph, where -1 means the paragraph of the last item, or 0 in an empty document.
int TCustomRVData::PendingTextStyle(int styleNo, int paraNo) const {
  if (styleNo >= 0 && styleNo != rvsDefStyle) return styleNo;
  if (paraNo == -1) {
    const TCustomRVItemInfo* last = FItems->Last();
    paraNo = last ? last->ParaNo : 0;
  }
  return GetActualStyleEx(rvsDefStyle, paraNo);
}

// Single-byte text is widened when the style is Unicode, read in that style's code page; otherwise
// the bytes go through unchanged.
void TCustomRVData::AddNLATagNoTabs(const TRVAnsiString& s, int styleNo, int paraNo, const TRVTag& tag) {
  const int actual = PendingTextStyle(styleNo, paraNo);
  const TRVRawByteString raw = IsUnicodeStyle(actual) ? AnsiToRawUnicode(GetStyleCodePage(actual), s) : s;
  AddNLRTagNoTabs(raw, styleNo, paraNo, tag);
}

void TCustomRVData::AddNLATag(const TRVAnsiString& s, int styleNo, int paraNo, const TRVTag& tag) {
  const int actual = PendingTextStyle(styleNo, paraNo);
  const TRVRawByteString raw = IsUnicodeStyle(actual) ? AnsiToRawUnicode(GetStyleCodePage(actual), s) : s;
  AddNLRTag(raw, styleNo, paraNo, tag);
}

// Takes UTF-16 text as raw bytes and checks its length before anything is added. For a style that
// is not Unicode the text is converted to the style's code page.
void TCustomRVData::AddNLWTagRaw(const TRVRawByteString& s, int styleNo, int paraNo, const TRVTag& tag) {
  CheckRawUnicodeLength(s);
  const int actual = PendingTextStyle(styleNo, paraNo);
  const TRVRawByteString raw = IsUnicodeStyle(actual) ? s : RawUnicodeToAnsi(GetStyleCodePage(actual), s);
  AddNLRTag(raw, styleNo, paraNo, tag);
}

void TCustomRVData::AddNLWTag(const TRVUnicodeString& s, int styleNo, int paraNo, const TRVTag& tag) {
  AddNLWTagRaw(StringToRawUnicode(s), styleNo, paraNo, tag);
}

// The flag set for -1 is only a first guess. AddItemR runs AdjustPara, which clears it again and
// uses paragraph 0 when there is no line to continue.
void TCustomRVData::AddTab(int textStyleNo, int paraNo) {
  auto item = std::make_unique<TRVTabItemInfo>(this);
  item->FTextStyleNo = textStyleNo;
  item->ParaNo = paraNo;
  if (paraNo == -1) item->ItemOptions |= rvioSameAsPrev;
  AddItemR(TRVRawByteString(), std::move(item), true);
}

void TCustomRVData::AddBreakExTag(int32_t width, TRVBreakStyle style, TColor color, const TRVTag& tag) {
  auto item = std::make_unique<TRVBreakItemInfo>(this);
  item->LineWidth = width;
  item->Style = style;
  item->Color = color;
  item->Tag = tag;
  // Paragraph 0 rather than -1, so that AdjustPara can never make the break continue the line
  // before it.
  item->ParaNo = 0;
  AddItemR(TRVRawByteString(), std::move(item), true);
}

void TCustomRVData::AddBreakEx(int32_t width, TRVBreakStyle style, TColor color) {
  AddBreakExTag(width, style, color, int32_t{0});
}

void TCustomRVData::AddBreakTag(const TRVTag& tag) { AddBreakExTag(1, rvbsLine, clNone, tag); }

void TCustomRVData::AddBreak() { AddBreakTag(int32_t{0}); }

// Takes over the picture. The name becomes the item's text, and a paragraph number of -1 places
// the picture in the current line. The hot picture, bullet and hotspot methods below treat the
// name and the paragraph number alike.
void TCustomRVData::AddPictureExTag(const TRVAnsiString& name, std::unique_ptr<TGraphic> gr, int paraNo,
                                    TRVVAlign vAlign, const TRVTag& tag) {
  auto item = std::make_unique<TRVGraphicItemInfo>(this, std::move(gr), vAlign);
  item->ParaNo = paraNo;
  item->Tag = tag;
  AddItemR(name, std::move(item), true);
}

void TCustomRVData::AddPictureEx(const TRVAnsiString& name, std::unique_ptr<TGraphic> gr, int paraNo,
                                 TRVVAlign vAlign) {
  AddPictureExTag(name, std::move(gr), paraNo, vAlign, int32_t{0});
}

void TCustomRVData::AddHotPictureTag(const TRVAnsiString& name, std::unique_ptr<TGraphic> gr, int paraNo,
                                     TRVVAlign vAlign, const TRVTag& tag) {
  auto item = std::make_unique<TRVHotGraphicItemInfo>(this, std::move(gr), vAlign);
  item->ParaNo = paraNo;
  item->Tag = tag;
  AddItemR(name, std::move(item), true);
}

void TCustomRVData::AddHotPicture(const TRVAnsiString& name, std::unique_ptr<TGraphic> gr, int paraNo,
                                  TRVVAlign vAlign) {
  AddHotPictureTag(name, std::move(gr), paraNo, vAlign, int32_t{0});
}

void TCustomRVData::AddBulletExTag(const TRVAnsiString& name, int imageIndex, TCustomImageList* imageList,
                                   int paraNo, const TRVTag& tag) {
  auto item = std::make_unique<TRVBulletItemInfo>(this, imageIndex, imageList, rvvaBaseline);
  item->ParaNo = paraNo;
  item->Tag = tag;
  AddItemR(name, std::move(item), true);
}

void TCustomRVData::AddBulletEx(const TRVAnsiString& name, int imageIndex, TCustomImageList* imageList, int paraNo) {
  AddBulletExTag(name, imageIndex, imageList, paraNo, int32_t{0});
}

void TCustomRVData::AddHotspotExTag(const TRVAnsiString& name, int imageIndex, int hotImageIndex,
                                    TCustomImageList* imageList, int paraNo, const TRVTag& tag) {
  auto item = std::make_unique<TRVHotspotItemInfo>(this, imageIndex, hotImageIndex, imageList, rvvaBaseline);
  item->ParaNo = paraNo;
  item->Tag = tag;
  AddItemR(name, std::move(item), true);
}

void TCustomRVData::AddHotspotEx(const TRVAnsiString& name, int imageIndex, int hotImageIndex,
                                 TCustomImageList* imageList, int paraNo) {
  AddHotspotExTag(name, imageIndex, hotImageIndex, imageList, paraNo, int32_t{0});
}

// Makes a checkpoint that waits for the next added item and returns its index. Only one can wait
// at a time: in an empty document the first call returns 0, and a second call before any item is
// added also returns 0 and ignores its name, tag and event flag.
int TCustomRVData::AddNamedCheckpointExTag(const QString& cpName, bool raiseEvent, const TRVTag& tag) {
  if (NotAddedCP) return CPCount - 1;
  NotAddedCP = new TRVCPInfo;
  NotAddedCP->Name = cpName;
  NotAddedCP->Tag = tag;
  NotAddedCP->RaiseEvent = raiseEvent;
  return CPCount++;
}

// ---- item text

QString TCustomRVData::GetItemTextW(int itemNo) const { return GetItemTextExW(itemNo, GetItemTextR(itemNo)); }

// Converts text that need not be the item's own, as long as it is in that item's format. Items
// that are not text are tested first, so their text is read by code page whatever their flags say.
// Symbol fonts get their own mapping, because their bytes are glyph numbers rather than letters of
// a code page.
QString TCustomRVData::GetItemTextExW(int itemNo, const TRVRawByteString& sourceStr) const {
  const TCustomRVItemInfo* item = GetItem(itemNo);
  if (item->StyleNo < 0) return CodePageToUnicode(GetItemCodePage(itemNo), sourceStr);
  if (item->ItemOptions & rvioUnicode) return RawUnicodeToString(sourceStr);
  if (IsSymbolCharset(itemNo)) return RawUnicodeToString(SymbolAnsiToRawUnicode(sourceStr));
  return CodePageToUnicode(GetItemCodePage(itemNo), sourceStr);
}

TRVAnsiString TCustomRVData::GetItemTextA(int itemNo) const { return GetItemTextExA(itemNo, GetItemCodePage(itemNo)); }

// Converts only the Unicode text of text items. In the other cases the bytes come back as stored
// and codePage is not used.
TRVAnsiString TCustomRVData::GetItemTextExA(int itemNo, TRVCodePage codePage) const {
  const TCustomRVItemInfo* item = GetItem(itemNo);
  if (item->StyleNo >= 0 && (item->ItemOptions & rvioUnicode)) return RawUnicodeToAnsi(codePage, item->ItemText);
  return item->ItemText;
}

void TCustomRVData::SetItemTextW(int itemNo, const QString& s) { SetItemTextR(itemNo, GetTextInItemFormatW(itemNo, s)); }

void TCustomRVData::SetItemTextA(int itemNo, const TRVAnsiString& s) {
  SetItemTextR(itemNo, GetTextInItemFormatA(itemNo, s));
}

// Gives the bytes that SetItemTextR expects for this item. Text that is not Unicode, and the name
// of an item that is not text, end up in the item's code page.
TRVRawByteString TCustomRVData::GetTextInItemFormatW(int itemNo, const QString& s) const {
  const TCustomRVItemInfo* item = GetItem(itemNo);
  const TRVRawByteString raw = StringToRawUnicode(s);
  if (item->StyleNo >= 0 && (item->ItemOptions & rvioUnicode)) return raw;
  return RawUnicodeToAnsi(GetItemCodePage(itemNo), raw);
}

TRVRawByteString TCustomRVData::GetTextInItemFormatA(int itemNo, const TRVAnsiString& s) const {
  const TCustomRVItemInfo* item = GetItem(itemNo);
  if (item->StyleNo >= 0 && (item->ItemOptions & rvioUnicode)) return AnsiToRawUnicode(GetItemCodePage(itemNo), s);
  return s;
}

// An item that is not text counts as one position, whatever the length of its name.
int TCustomRVData::ItemLength(int itemNo) const {
  const TCustomRVItemInfo* item = GetItem(itemNo);
  if (item->StyleNo < 0) return 1;
  return ItemTextLength(item->ItemText, item->ItemOptions);
}

// The scope is ignored at this level: the bounds span the whole document. For "abc" followed by a
// picture they run from item 0, offset 1 to item 1, offset 1. An empty document gives -1 for both
// items and 0 for both offsets.
void TCustomRVData::GetSaveScopeBounds(TRVFSaveScope, int& startItemNo, int& startOffs, int& endItemNo,
                                       int& endOffs) {
  startItemNo = ItemCount() > 0 ? 0 : -1;
  endItemNo = ItemCount() - 1;
  startOffs = endOffs = 0;
  if (startItemNo < 0) return;
  startOffs = GetOffsBeforeItem(0);
  endOffs = GetOffsAfterItem(endItemNo);
}

// Offsets in text start at 1 and end one past the last character, so "abc" runs from 1 to 4. Any
// other item has just 0 before it and 1 after it. Code that compares positions must keep the two
// schemes apart.
int TCustomRVData::GetOffsBeforeItem(int itemNo) const { return GetItem(itemNo)->StyleNo < 0 ? 0 : 1; }

int TCustomRVData::GetOffsAfterItem(int itemNo) const {
  return GetItem(itemNo)->StyleNo < 0 ? 1 : ItemLength(itemNo) + 1;
}

TRVItemOptions TCustomRVData::GetItemOptions(int itemNo) const { return GetItem(itemNo)->ItemOptions; }

TRVRawByteString TCustomRVData::ReplaceTabs(const TRVRawByteString& s, int styleNo, bool unicodeDef) const {
  const TRVStyle* style = const_cast<TCustomRVData*>(this)->GetRVStyle();
  // unicodeDef matters only here: without a style there is nothing to tell the encoding, so the
  // caller has to, and a tab becomes 8 spaces.
  if (!style) return unicodeDef ? ExpandTabsRawUnicode(s, 8) : ExpandTabsAnsi(s, 8);
  // Without spaces per tab the tabs stay: expanding them to nothing would lose them.
  if (style->SpacesInTab <= 0) return s;
  if (IsUnicodeStyle(styleNo)) return ExpandTabsRawUnicode(s, style->SpacesInTab);
  return ExpandTabsAnsi(s, style->SpacesInTab);
}

// ---- code pages and characters

TRVCodePage TCustomRVData::GetStyleCodePage(int styleNo) const {
  const TRVStyle* style = const_cast<TCustomRVData*>(this)->GetRVStyle();
  if (!style) return 0;
  if (styleNo < 0) return style->DefCodePage;
  const int charset = style->TextStyles().GetItem(styleNo)->Charset;
  return charset == DEFAULT_CHARSET ? style->DefCodePage : CharsetToCodePage(charset);
}

TRVCodePage TCustomRVData::GetItemCodePage(int itemNo) const { return GetItemCodePage2(GetItem(itemNo)); }

// The cast is needed because finding the actual style may store a new style number in the item, so
// even this read can change it.
TRVCodePage TCustomRVData::GetItemCodePage2(const TCustomRVItemInfo* item) const {
  return GetStyleCodePage(GetActualStyle(const_cast<TCustomRVItemInfo*>(item)));
}

// Either sign is enough, the charset or one of the two font names, so a style that names such a
// font counts even with another charset.
bool TCustomRVData::IsSymbolCharset(int itemNo) const {
  const TRVStyle* style = const_cast<TCustomRVData*>(this)->GetRVStyle();
  const int s = GetActualStyle(GetItem(itemNo));
  if (!style || s < 0) return false;
  const TFontInfo* textStyle = style->TextStyles().GetItem(s);
  return textStyle->Charset == kSymbolCharset || textStyle->FontName == u"Symbol" ||
         textStyle->FontName == u"Wingdings";
}

uint32_t TCustomRVData::GetStyleLocale(int styleNo) const {
  const TRVStyle* style = const_cast<TCustomRVData*>(this)->GetRVStyle();
  const int language = style && styleNo >= 0 ? CharsetToLanguage(style->TextStyles().GetItem(styleNo)->Charset) : 0;
  return static_cast<uint32_t>(LocaleFromPrimaryLanguage(language));
}

TRVCodePage TCustomRVData::GetDefaultCodePage() const {
  const TRVStyle* style = const_cast<TCustomRVData*>(this)->GetRVStyle();
  return style ? style->DefCodePage : 0;
}

// A tab separates words whatever the delimiter list holds; the remaining delimiters come from the
// root document.
bool TCustomRVData::IsDelimiterW(char16_t ch) const {
  return ch == u'\t' || const_cast<TCustomRVData*>(this)->GetDelimiters().contains(QChar(ch));
}

// Converts one byte on its own, so the code page decides which character it stands for. A byte
// that converts to nothing is not a delimiter.
bool TCustomRVData::IsDelimiterA(char ch, TRVCodePage codePage) const {
  if (ch == '\t') return true;
  const QString u = CodePageToUnicode(codePage, QByteArrayView(&ch, 1));
  return !u.isEmpty() && IsDelimiterW(u[0].unicode());
}

// pos counts characters from 1, and a position outside the text is simply not a delimiter. In
// Unicode text position 3 starts at byte (3 - 1) * 2 = 4, and bytes 4 and 5 form the character,
// low byte first. The casts to uint8_t keep a byte above 127 from being sign-extended and spoiling
// the other half.
bool TCustomRVData::IsItemTextDelimiter(const TRVRawByteString& s, int pos, TRVCodePage codePage,
                                        TRVItemOptions options) const {
  if (pos < 1) return false;
  if (options & rvioUnicode) {
    const qsizetype i = (pos - 1) * qsizetype{2};
    if (i + 1 >= s.size()) return false;
    return IsDelimiterW(static_cast<char16_t>(static_cast<uint8_t>(s[i]) | static_cast<uint8_t>(s[i + 1]) << 8));
  }
  if (pos > s.size()) return false;
  return IsDelimiterA(s[pos - 1], codePage);
}

// A style without any of these code options is saved everywhere. One that has them is saved only
// where its single code option equals codeOption; with two of them set it matches neither. The
// style number must be a valid index, as it is not checked here.
bool TCustomRVData::IsTextStyleSavedIn(int styleNo, int codeOption) const {
  const TRVStyle* style = const_cast<TCustomRVData*>(this)->GetRVStyle();
  if (!style) return true;
  const TRVTextOptions options = style->TextStyles().GetItem(styleNo)->Options;
  const TRVTextOptions codes = {rvteoHTMLCode, rvteoRTFCode, rvteoDocXCode, rvteoDocXInRunCode};
  const TRVTextOptions present = options * codes;
  return present.Empty() || present == TRVTextOptions{static_cast<TRVTextOption>(codeOption)};
}

// ---- actual styles

int TCustomRVData::GetActualStyleEx(int styleNo, int paraNo) const {
  // Resolves the paragraph's default first: a DefStyleNo of 3 gives 3, while -1 gives style 0.
  // Numbers that are still negative belong to items that are not text and come back unchanged. The
  // rest may be replaced by what the paragraph's style template calls for.
  int s = styleNo;
  if (s == rvsDefStyle) {
    const TRVStyle* style = const_cast<TCustomRVData*>(this)->GetRVStyle();
    const int def = style ? style->ParaStyles().Items(paraNo)->DefStyleNo : -1;
    s = def >= 0 ? def : 0;
  }
  if (s < 0) return s;
  return GetStyleFromStyleTemplate(s, paraNo);
}

namespace {

// The style a template gives the item is stored in it (a paragraph default stays a paragraph default), so that
// what is saved, hovered and copied later is what was drawn.
int StoreActualStyle(const TCustomRVData& data, TCustomRVItemInfo* item, int styleNo) {
  // If style 5 resolves to 8, the item holds 8 afterwards and the next call finds nothing to
  // change. This is why the const methods built on it can still alter an item.
  const int actual = data.GetActualStyleEx(styleNo, item->ParaNo);
  if (actual >= 0 && actual != styleNo && styleNo != rvsDefStyle)
    const_cast<TCustomRVData&>(data).ModifyStyleNoByTemplate(item, actual);
  return actual;
}

}  // namespace

int TCustomRVData::GetActualStyle(TCustomRVItemInfo* item) const { return StoreActualStyle(*this, item, item->StyleNo); }

// For an item that is not text, uses the text style associated with it, and a change is stored
// there rather than in StyleNo.
int TCustomRVData::GetActualTextStyle(TCustomRVItemInfo* item) const {
  return StoreActualStyle(*this, item, item->StyleNo >= 0 ? item->StyleNo : item->GetAssociatedTextStyleNo());
}

// Returns the style the text should have in the given paragraph, adding one to the text styles if
// needed. The number comes back unchanged when templates are off, when the root has suspended this
// adjustment, or when there is no valid paragraph or no style.
int TCustomRVData::GetStyleFromStyleTemplate(int styleNo, int paraNo) const {
  auto* self = const_cast<TCustomRVData*>(this);
  TCustomRVData* absRoot = self->GetAbsoluteRootData();
  if (paraNo < 0 || !absRoot->UseStyleTemplates() || (absRoot->State & rvstNoStyleTemplateAdustment)) return styleNo;
  TRVStyle* style = self->GetRVStyle();
  if (!style) return styleNo;
  const TFontInfo* t = style->TextStyles().GetItem(styleNo);
  const TParaInfo* p = style->ParaStyles().Items(paraNo);
  // The quick way out for text that already fits its paragraph. The exception is a text template
  // equal to the paragraph's own: that style goes on to be rewritten below, which replaces the
  // repeated template with -1, so the rewritten style passes this test next time.
  if (t->ParaStyleTemplateId == p->StyleTemplateId &&
      !(t->StyleTemplateId >= 1 && t->StyleTemplateId == t->ParaStyleTemplateId))
    return styleNo;
  // The text follows the template of the paragraph it now stands in; its hand-made changes stay.
  const TRVStyleTemplateCollection& templates = style->StyleTemplates();
  // The work is done on a copy, since other items may use the original style.
  TFontInfo c;
  c.Assign(*t);
  // Must run while the copy still names its old templates: it compares the text with them to learn
  // which properties were changed by hand, and ApplyToTextStyle needs that to leave those alone.
  TRVStyleTemplate::UpdateModifiedTextStyleProperties(templates.FindItemById(t->StyleTemplateId), c,
                                                      templates.FindItemById(t->ParaStyleTemplateId));
  c.ParaStyleTemplateId = p->StyleTemplateId;
  // A text template equal to the paragraph's adds nothing. With text template 4 moved into a
  // paragraph of template 4, the copy ends with -1 and follows the paragraph alone.
  if (c.ParaStyleTemplateId == c.StyleTemplateId) c.StyleTemplateId = -1;
  TRVStyleTemplate::ApplyToTextStyle(templates.FindItemById(c.StyleTemplateId), c,
                                     templates.FindItemById(c.ParaStyleTemplateId));
  return self->GetOrAddTextStyle(c);
}

void TCustomRVData::ModifyStyleNoByTemplate(TCustomRVItemInfo* item, int newStyleNo) {
  if (item->StyleNo >= 0)
    item->StyleNo = newStyleNo;
  else
    item->SetAssociatedTextStyleNo(newStyleNo);
}

// ---- checkpoints

void TCustomRVData::SetCP(TCustomRVItemInfo* item, TRVCPInfo*& prevCP, TRVCPInfo*& cp) {
  if (!cp) return;
  cp->Prev = prevCP;
  cp->ItemInfo = item;
  if (prevCP) {
    cp->Next = prevCP->Next;
  } else {
    if (FirstCP) FirstCP->Prev = cp;
    cp->Next = FirstCP;
    FirstCP = cp;
  }
  // Worked out before any link changes. AddItemR passes LastCP itself as prevCP, so the old last
  // checkpoint must get its Next link before LastCP moves; the other way round the new checkpoint
  // would be linked to itself.
  const bool afterLast = prevCP && prevCP == LastCP;
  if (prevCP) prevCP->Next = cp;
  if (cp->Next) cp->Next->Prev = cp;
  if (afterLast || !LastCP) LastCP = cp;
  item->Checkpoint = cp;
  cp = nullptr;
}

// Takes a checkpoint out of the chain without freeing it. Its own Prev and Next keep their old
// values, and the item's Checkpoint field is not touched, so a caller that reuses the checkpoint
// must reset them, as AddItemR does.
void TCustomRVData::DetachCheckpoint(TRVCPInfo* cp, bool decCPCount) {
  if (!cp) return;
  cp->ItemInfo = nullptr;
  if (FirstCP == cp) FirstCP = cp->Next;
  if (LastCP == cp) LastCP = cp->Prev;
  if (cp->Prev) cp->Prev->Next = cp->Next;
  if (cp->Next) cp->Next->Prev = cp->Prev;
  if (decCPCount) --CPCount;
}

// With adjustLinks false the checkpoint must not be in the chain, as its neighbours would go on
// pointing at it. A null pointer is accepted and leaves the count alone.
void TCustomRVData::FreeCheckpoint(TRVCPInfo*& cp, bool adjustLinks, bool decCPCount) {
  // cp may be the holding item's own field: take the checkpoint out of it first.
  TRVCPInfo* victim = cp;
  if (!victim) return;
  cp = nullptr;
  if (adjustLinks) {
    if (victim->ItemInfo && victim->ItemInfo->Checkpoint == victim) victim->ItemInfo->Checkpoint = nullptr;
    // Detached without counting, because the count is lowered once at the end if the caller asked
    // for it.
    DetachCheckpoint(victim, false);
  }
  delete victim;
  if (decCPCount) --CPCount;
}

// The item numbers kept in checkpoints go stale when items are inserted or deleted, so they are
// refreshed from the list before being compared. The loop stops once all are found; a pending
// checkpoint is counted too but sits in no item, so the scan then runs to the end.
void TCustomRVData::UpdateCPItemNos() {
  if (CPCount == 0) return;
  int seen = 0;
  for (int i = 0; i < ItemCount() && seen < CPCount; ++i)
    if (TRVCPInfo* cp = FItems->GetItemObject(i)->Checkpoint) {
      cp->ItemNo = i;
      ++seen;
    }
}

// Links a checkpoint into the chain, which is kept in item order. Its item must already be in the
// list and CPCount must already include it. With checkpoints at items 2, 5 and 9, a new one at 6
// lands between 5 and 9.
void TCustomRVData::UpdateCPPos(TRVCPInfo* cp, int itemNo) {
  if (itemNo == -1 || !cp) return;
  UpdateCPItemNos();
  cp->ItemNo = itemNo;
  cp->Next = cp->Prev = nullptr;
  if (!FirstCP) {
    FirstCP = LastCP = cp;
  } else if (itemNo < FirstCP->ItemNo) {
    cp->Next = FirstCP;
    FirstCP->Prev = cp;
    FirstCP = cp;
  } else if (itemNo < LastCP->ItemNo) {
    // The search needs no end test: LastCP lies beyond itemNo, so the loop stops there at the
    // latest. It also passes FirstCP, which is not beyond itemNo, so after->Prev below is not
    // null.
    TRVCPInfo* after = FirstCP;
    while (after->ItemNo <= itemNo) after = after->Next;
    cp->Next = after;
    cp->Prev = after->Prev;
    after->Prev->Next = cp;
    after->Prev = cp;
  } else {
    cp->Prev = LastCP;
    LastCP->Next = cp;
    LastCP = cp;
  }
}

// An item holds at most one checkpoint, so a second one raises an error before anything is
// allocated or changed.
void TCustomRVData::AddCheckpointToItem(int itemNo, const TRVTag& tag, const QString& name, bool raiseEvent) {
  TCustomRVItemInfo* item = GetItem(itemNo);
  if (item->Checkpoint) RaiseRVError(TRVError::CheckpointExists);
  auto* cp = new TRVCPInfo;
  cp->Tag = tag;
  cp->Name = name;
  cp->RaiseEvent = raiseEvent;
  cp->ItemInfo = item;
  item->Checkpoint = cp;
  // Counted before the link is made: UpdateCPItemNos stops after CPCount checkpoints, and one too
  // few would leave the last one with a stale item number.
  ++CPCount;
  UpdateCPPos(cp, itemNo);
}

// The paragraph's direction wins; an unspecified one falls back to the document's.
TRVBiDiMode TCustomRVData::GetParaBiDiMode(int paraNo) {
  const TRVStyle* style = GetRVStyle();
  const TRVBiDiMode mode = style ? style->ParaStyles().Items(paraNo)->BiDiMode : rvbdUnspecified;
  return mode != rvbdUnspecified ? mode : GetBiDiMode();
}

// Looks at the text style first, then the paragraph, then the document, and takes the first that
// is specified. Items that are not text begin at the paragraph.
TRVBiDiMode TCustomRVData::GetItemBiDiMode(int itemNo) {
  TCustomRVItemInfo* item = GetItem(itemNo);
  const TRVStyle* style = GetRVStyle();
  if (style && item->StyleNo >= 0) {
    const TRVBiDiMode mode = style->TextStyles().GetItem(GetActualStyle(item))->BiDiMode;
    if (mode != rvbdUnspecified) return mode;
  }
  return GetParaBiDiMode(item->ParaNo);
}

TRVDocRotation TCustomRVData::GetRealRotation(bool fromAbsRoot) {
  // Without fromAbsRoot a document inside a parent reports its own rotation alone. In the other
  // cases the rotations of all enclosing documents are added up.
  if (!fromAbsRoot && GetParentData()) return GetRotation();
  int angle = 0;
  for (TCustomRVData* data = this; data; data = data->GetAbsoluteParentData()) {
    angle += 90 * static_cast<int>(data->GetRotation());
    if (angle > 360) angle -= 360;
  }
  // Goes back from degrees to quarter turns. A cell turned by 270 in a document turned by 180
  // gives 450, reduced to 90, which is 1 quarter turn. A full 360 gives 4, and the remainder
  // brings that back to 0.
  return static_cast<TRVDocRotation>((angle / 90) % 4);
}

// Counts the enclosing documents too: text turned by 90 inside a document turned by 90 is upside
// down, not vertical.
bool TCustomRVData::IsReallyVerticalText() {
  const TRVDocRotation r = GetRealRotation(true);
  return r == rvrot90 || r == rvrot270;
}

// Not the same as a total rotation of zero: 90 inside 270 adds up to none, yet rotation is in use
// and this returns true.
bool TCustomRVData::IsRotationUsed() {
  for (TCustomRVData* data = this; data; data = data->GetAbsoluteParentData())
    if (data->GetRotation() != rvrotNone) return true;
  return false;
}

}  // namespace tavrino::rv
