// A document's queries and changes of single items by index, and the navigation over its checkpoints.
#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvstrings.h"
#include "richtext/document/rvbulletitem.h"
#include "richtext/document/rvcontrolitem.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvtextitem.h"

namespace tavrino::rv {

namespace {

// Reads and changes single document items by index, and walks the document's checkpoints. The
// accessors for breaks, bullets, hotspots, controls, pictures and vertical alignment go through
// one checked cast, so an item of the wrong class raises an error before any value is copied or
// changed. The setters here store values and do not lay out or repaint; some return whether the
// change can affect layout. Questions about extra export code and progress are passed to the
// absolute root document. Checkpoints form a linked list from FirstCP to LastCP, with NotAddedCP
// treated as one more entry after the last.
template <class T>
T* ItemOfClass(const TCustomRVData& data, int itemNo) {
  // The cast accepts classes derived from T as well, and a null item fails it just as a wrong
  // class does.
  auto* item = dynamic_cast<T*>(data.GetItem(itemNo));
  if (!item) RaiseRVError(TRVError::CantGetSetItemInfo);
  return item;
}

}  // namespace

void TCustomRVData::GetBreakInfo(int itemNo, TRVStyleLength& aWidth, TRVBreakStyle& aStyle, TColor& aColor,
                                 TRVTag& aTag) const {
  const auto* item = ItemOfClass<TRVBreakItemInfo>(*this, itemNo);
  aWidth = item->LineWidth;
  aStyle = item->Style;
  aColor = item->Color;
  aTag = item->Tag;
}

void TCustomRVData::SetBreakInfo(int itemNo, TRVStyleLength aWidth, TRVBreakStyle aStyle, TColor aColor,
                                 const TRVTag& aTag) {
  auto* item = ItemOfClass<TRVBreakItemInfo>(*this, itemNo);
  item->LineWidth = aWidth;
  item->Style = aStyle;
  item->Color = aColor;
  SetItemTag(itemNo, aTag);
}

void TCustomRVData::GetBulletInfo(int itemNo, TRVAnsiString& aName, int& aImageIndex, TCustomImageList*& aImageList,
                                  TRVTag& aTag) const {
  const auto* item = ItemOfClass<TRVBulletItemInfo>(*this, itemNo);
  aName = item->ItemText;
  aImageIndex = item->ImageIndex;
  aImageList = item->ImageList;
  aTag = item->Tag;
}

// The image list argument is ignored: the item keeps the list it has, and aImageIndex is stored
// without a range check.
void TCustomRVData::SetBulletInfo(int itemNo, const TRVAnsiString& aName, int aImageIndex, TCustomImageList*,
                                  const TRVTag& aTag) {
  auto* item = ItemOfClass<TRVBulletItemInfo>(*this, itemNo);
  item->ImageIndex = aImageIndex;
  SetItemTag(itemNo, aTag);
  FItems->SetItemText(itemNo, aName);
}

void TCustomRVData::GetHotspotInfo(int itemNo, TRVAnsiString& aName, int& aImageIndex, int& aHotImageIndex,
                                   TCustomImageList*& aImageList, TRVTag& aTag) const {
  const auto* item = ItemOfClass<TRVHotspotItemInfo>(*this, itemNo);
  aName = item->ItemText;
  aImageIndex = item->ImageIndex;
  aHotImageIndex = item->HotImageIndex;
  aImageList = item->ImageList;
  aTag = item->Tag;
}

void TCustomRVData::SetHotspotInfo(int itemNo, const TRVAnsiString& aName, int aImageIndex, int aHotImageIndex,
                                   TCustomImageList*, const TRVTag& aTag) {
  auto* item = ItemOfClass<TRVHotspotItemInfo>(*this, itemNo);
  item->ImageIndex = aImageIndex;
  item->HotImageIndex = aHotImageIndex;
  SetItemTag(itemNo, aTag);
  FItems->SetItemText(itemNo, aName);
}

// Tag and paragraph number have to be set before the move, because AddItemR takes over the item
// and leaves the local pointer empty.
void TCustomRVData::AddControlExTag(const TRVAnsiString& name, QWidget* control, int paraNo, TRVVAlign vAlign,
                                    const TRVTag& tag) {
  auto item = std::make_unique<TRVControlItemInfo>(this, control, vAlign);
  item->ParaNo = paraNo;
  item->Tag = tag;
  AddItemR(name, std::move(item), true);
}

void TCustomRVData::AddControlEx(const TRVAnsiString& name, QWidget* control, int paraNo, TRVVAlign vAlign) {
  AddControlExTag(name, control, paraNo, vAlign, int32_t{0});
}

void TCustomRVData::GetControlInfo(int itemNo, TRVAnsiString& aName, QWidget*& aCtrl, TRVVAlign& aVAlign,
                                   TRVTag& aTag) const {
  const auto* item = ItemOfClass<TRVControlItemInfo>(*this, itemNo);
  aName = item->ItemText;
  aCtrl = item->Control();
  aVAlign = item->VAlign;
  aTag = item->Tag;
}

// Returns true only when the vertical alignment changes; a new name or tag alone gives false. The
// comparison must come before the assignment, or it would always find the two equal.
bool TCustomRVData::SetControlInfo(int itemNo, const TRVAnsiString& aName, TRVVAlign aVAlign, const TRVTag& aTag) {
  auto* item = ItemOfClass<TRVControlItemInfo>(*this, itemNo);
  const bool result = item->VAlign != aVAlign;
  item->VAlign = aVAlign;
  SetItemTag(itemNo, aTag);
  FItems->SetItemText(itemNo, aName);
  return result;
}

// Asks the items in order and returns the index of the first one that owns the control, or -1 when
// none does.
int TCustomRVData::FindControlItemNo(const QObject* control) const {
  for (int i = 0; i < ItemCount(); ++i)
    if (GetItem(i)->OwnsControl(control)) return i;
  return -1;
}

void TCustomRVData::GetPictureInfo(int itemNo, TRVAnsiString& aName, TGraphic*& aGr, TRVVAlign& aVAlign,
                                   TRVTag& aTag) const {
  const auto* item = ItemOfClass<TRVGraphicItemInfo>(*this, itemNo);
  aName = item->ItemText;
  aGr = item->Image();
  aVAlign = item->VAlign;
  aTag = item->Tag;
}

// Takes ownership of the picture and returns true when the item's size or alignment differs from
// before. Replacing a 100x50 picture with another 100x50 one at the same alignment gives false; a
// 100x60 one gives true, and so does an item that had no picture.
bool TCustomRVData::SetPictureInfo(int itemNo, const TRVAnsiString& aName, std::unique_ptr<TGraphic> aGr,
                                   TRVVAlign aVAlign, const TRVTag& aTag) {
  auto* item = ItemOfClass<TRVGraphicItemInfo>(*this, itemNo);
  // A picture item without a picture would fail at its next measuring or painting.
  if (!aGr) RaiseRVError(TRVError::NilParameter);
  const TGraphic* old = item->Image();
  // Both sizes are read before SetImage, since afterwards aGr has been moved from and the old
  // picture may be gone.
  const bool sameSize = old && old->Width() == aGr->Width() && old->Height() == aGr->Height();
  const bool result = !(sameSize && aVAlign == item->VAlign);
  // Handed its own picture back (to change only the alignment), the item keeps it rather than freeing it.
  item->SetImage(std::move(aGr), this);
  item->VAlign = aVAlign;
  SetItemTag(itemNo, aTag);
  FItems->SetItemText(itemNo, aName);
  item->UpdatePaletteInfo(GetDoInPaletteMode(), true);
  return result;
}

// Text items are told by a style number of zero or more; a negative one marks a non-text item and
// raises the error.
void TCustomRVData::GetTextInfo(int itemNo, QString& aText, TRVTag& aTag) const {
  TCustomRVItemInfo* item = GetItem(itemNo);
  if (GetActualStyle(item) < 0) RaiseRVError(TRVError::CantGetSetItemInfo);
  aText = GetItemText(itemNo);
  aTag = item->Tag;
}

void TCustomRVData::SetItemTag(int itemNo, const TRVTag& aTag) {
  TCustomRVItemInfo* item = GetItem(itemNo);
  if (item->Tag == aTag) return;
  item->Tag = aTag;
}

// Works for every item class derived from TRVRectItemInfo; for other items, such as plain text, it
// raises an error.
TRVVAlign TCustomRVData::GetItemVAlign(int itemNo) const { return ItemOfClass<TRVRectItemInfo>(*this, itemNo)->VAlign; }

void TCustomRVData::SetItemVAlign(int itemNo, TRVVAlign aVAlign) {
  ItemOfClass<TRVRectItemInfo>(*this, itemNo)->VAlign = aVAlign;
}

// Returns what the item answers: false means it did not accept the property. The animator is
// updated only after an accepted change of image width, image height or animation interval, so
// that it sees the new value.
bool TCustomRVData::SetItemExtraIntProperty(int itemNo, TRVExtraItemProperty prop, int value) {
  TCustomRVItemInfo* item = GetItem(itemNo);
  const bool result = item->SetExtraIntProperty(prop, value);
  if (result && (prop == rvepImageWidth || prop == rvepImageHeight || prop == rvepAnimationInterval))
    item->UpdateAnimator(this);
  return result;
}

bool TCustomRVData::GetItemExtraIntProperty(int itemNo, TRVExtraItemProperty prop, int& value) const {
  return GetItem(itemNo)->GetExtraIntProperty(prop, value);
}

bool TCustomRVData::SetItemExtraStrProperty(int itemNo, TRVExtraItemStrProperty prop, const QString& value) {
  return GetItem(itemNo)->SetExtraStrProperty(prop, value);
}

bool TCustomRVData::GetItemExtraStrProperty(int itemNo, TRVExtraItemStrProperty prop, QString& value) const {
  return GetItem(itemNo)->GetExtraStrProperty(prop, value);
}

void TCustomRVData::SetGrouped(int itemNo, bool grouped) {
  TCustomRVItemInfo* item = GetItem(itemNo);
  if (grouped)
    item->ItemOptions |= rvioGroupWithNext;
  else
    item->ItemOptions &= ~rvioGroupWithNext;
}

// Tells whether the item after itemNo continues the same line with text that begins with a space.
// The last item, a following item on a new line and a following non-text item all give false.
bool TCustomRVData::NextItemFromSpace(int itemNo) const {
  // The range test comes first, so IsFromNewLine is not asked about an index past the end.
  if (itemNo + 1 >= ItemCount() || IsFromNewLine(itemNo + 1)) return false;
  const TCustomRVItemInfo* next = GetItem(itemNo + 1);
  if (next->StyleNo < 0) return false;
  // A Unicode text begins with a space when its first UTF-16 unit is one, whatever follows it.
  if (next->ItemOptions & rvioUnicode) return next->ItemText.startsWith(QByteArray(" \0", 2));
  return next->ItemText.startsWith(' ');
}

bool TCustomRVData::GetItemPageBreakBefore(int itemNo) const {
  // The index is checked before the step back. With 5 items, index 5 would otherwise quietly
  // become the valid index 4 if item 4 were a list marker.
  CheckItemIndex(itemNo);
  // The setter puts the break of a list paragraph on its marker: it is read back from there.
  if (itemNo > 0 && GetItem(itemNo - 1)->StyleNo == rvsListMarker) --itemNo;
  return GetItem(itemNo)->PageBreakBefore();
}

void TCustomRVData::SetItemPageBreakBefore(int itemNo, bool value) {
  CheckItemIndex(itemNo);
  // The break goes on the marker because the marker is the item that starts the paragraph; the
  // getter makes the same step, and the two must stay in agreement.
  if (itemNo > 0 && GetItem(itemNo - 1)->StyleNo == rvsListMarker) --itemNo;
  GetItem(itemNo)->SetPageBreakBefore(value);
}

// Gives all items of one paragraph the ParaNo of its first item. With paragraph starts at items 0
// and 3, a call for item 2 goes back to 0 and copies its ParaNo to items 1 and 2, leaving item 3
// onwards alone. Item 0 counts as a start whatever it answers.
void TCustomRVData::NormalizeParagraphParaNo(int itemNo) {
  if (ItemCount() == 0) return;
  // An index past the end is taken as the last item, so the last paragraph is normalized.
  itemNo = std::min(itemNo, ItemCount() - 1);
  while (itemNo > 0 && !GetItem(itemNo)->CanBeBorderStart()) --itemNo;
  const int paraNo = GetItem(itemNo)->ParaNo;
  for (int i = itemNo + 1; i < ItemCount() && !GetItem(i)->CanBeBorderStart(); ++i) GetItem(i)->ParaNo = paraNo;
}

// ---- asking the root

TRVAnsiString TCustomRVData::GetExtraRTFCode(TRVRTFSaveArea area, const void* obj, int index1, int index2,
                                             bool inStyleSheet) {
  // The root itself answers with an empty string. Without the comparison it would go on calling
  // itself without end; the forwarding methods below rely on the same test.
  TCustomRVData* root = GetAbsoluteRootData();
  return root != this ? root->GetExtraRTFCode(area, obj, index1, index2, inStyleSheet) : TRVAnsiString();
}

TRVAnsiString TCustomRVData::GetExtraDocXCode(TRVDocXSaveArea area, const void* obj, int index1, int index2) {
  TCustomRVData* root = GetAbsoluteRootData();
  return root != this ? root->GetExtraDocXCode(area, obj, index1, index2) : TRVAnsiString();
}

QString TCustomRVData::GetExtraHTMLCode(TRVHTMLSaveArea area, bool cssVersion) {
  TCustomRVData* root = GetAbsoluteRootData();
  return root != this ? root->GetExtraHTMLCode(area, cssVersion) : QString();
}

// rvData is passed on unchanged, because itemNo is an index in that document and not in the root
// that answers.
QString TCustomRVData::GetParaHTMLCode(TCustomRVData* rvData, int itemNo, bool paraStart, bool cssVersion) {
  TCustomRVData* root = GetAbsoluteRootData();
  return root != this ? root->GetParaHTMLCode(rvData, itemNo, paraStart, cssVersion) : QString();
}

TRVRawByteString TCustomRVData::GetParaHTMLCode2(TCustomRVData* rvData, int itemNo, bool paraStart, bool cssVersion,
                                                 TRVSaveOptions options, const TRVStyle* rvStyle) {
  return UnicodeToHTMLText(GetParaHTMLCode(rvData, itemNo, paraStart, cssVersion), options, rvStyle);
}

// The root answers false here, so without a root that says otherwise SaveProgressInit reports
// nothing.
bool TCustomRVData::IsAssignedOnProgress() {
  TCustomRVData* root = GetAbsoluteRootData();
  return root != this && root->IsAssignedOnProgress();
}

void TCustomRVData::DoProgress(TRVLongOperation operation, TRVProgressStage stage, uint8_t percentDone) {
  if (TCustomRVData* root = GetAbsoluteRootData(); root != this) root->DoProgress(operation, stage, percentDone);
}

// Resets progress in every case, but reports the start and returns true only for more than 1000
// steps and an assigned handler: a max of 1000 gives false, 1001 can give true.
bool TCustomRVData::SaveProgressInit(int& progress, int max, TRVLongOperation operation) {
  progress = 0;
  if (max <= 1000 || !IsAssignedOnProgress()) return false;
  DoProgress(operation, rvpstgStarting, 0);
  return true;
}

// Reports only when the whole percentage changes. With max 2000, position 500 gives 25 and is
// reported, while position 501 still gives 25 and is not. As progress starts at 0, a first value
// of 0 percent is not reported either.
void TCustomRVData::SaveProgressRun(int& progress, int position, int max, TRVLongOperation operation) {
  if (max <= 0) return;
  const int percent = RV_MulDiv(position, 100, max);
  if (percent == progress) return;
  progress = percent;
  // The clamp must precede the cast: 300 percent would otherwise wrap to 44 in eight bits.
  DoProgress(operation, rvpstgRunning, static_cast<uint8_t>(std::clamp(percent, 0, 100)));
}

void TCustomRVData::SaveProgressDone(TRVLongOperation operation) { DoProgress(operation, rvpstgEnding, 0); }

// ---- checkpoints

TRVCPInfo* TCustomRVData::GetNextCheckpoint(const TRVCPInfo* cp) const {
  // Null has to be refused first. When there is no NotAddedCP, a null cp would compare equal to it
  // and pass for a real checkpoint.
  if (!cp) RaiseRVError(TRVError::NilParameter);
  if (cp == NotAddedCP) return nullptr;
  // After the last listed checkpoint comes NotAddedCP, which may be null and then ends the walk.
  return cp->Next ? cp->Next : NotAddedCP;
}

TRVCPInfo* TCustomRVData::GetPrevCheckpoint(const TRVCPInfo* cp) const {
  if (!cp) RaiseRVError(TRVError::NilParameter);
  if (cp == NotAddedCP) return LastCP;
  return cp->Prev;
}

// CPCount includes NotAddedCP, which takes the highest number. With a CPCount of 3 and a
// NotAddedCP, numbers 0 and 1 come from the list and 2 is NotAddedCP.
TRVCPInfo* TCustomRVData::GetCheckpointByNo(int no) const {
  if (no < 0 || no >= CPCount) RaiseRVError(TRVError::InvalidCheckpointIndex, no);
  if (NotAddedCP && no == CPCount - 1) return NotAddedCP;
  TRVCPInfo* cp = FirstCP;
  for (int i = 0; i < no && cp; ++i) cp = cp->Next;
  // Reached with null only if the list is shorter than CPCount says.
  if (!cp) RaiseRVError(TRVError::InvalidCheckpointIndex, no);
  return cp;
}

int TCustomRVData::GetCheckpointNo(const TRVCPInfo* cp) const {
  if (!cp) RaiseRVError(TRVError::NilParameter);
  int no = 0;
  for (const TRVCPInfo* c = FirstCP; c; c = c->Next, ++no)
    if (c == cp) return no;
  // After the full walk, no equals the length of the list, which is the number GetCheckpointByNo
  // expects for NotAddedCP.
  if (cp == NotAddedCP) return no;
  RaiseRVError(TRVError::InvalidCheckpointData);
}

// A result of -1 is valid and means NotAddedCP, which belongs to no item yet. A listed checkpoint
// whose item is missing or not found in this document raises an error instead.
int TCustomRVData::GetCheckpointItemNo(const TRVCPInfo* cp) const {
  if (!cp) RaiseRVError(TRVError::NilParameter);
  if (cp == NotAddedCP) return -1;
  const int itemNo = cp->ItemInfo ? GetItemNo(cp->ItemInfo) : -1;
  if (itemNo < 0) RaiseRVError(TRVError::InvalidCheckpointData);
  return itemNo;
}

void TCustomRVData::GetCheckpointInfo(const TRVCPInfo* cp, TRVTag& tag, QString& name, bool& raiseEvent) const {
  if (!cp) RaiseRVError(TRVError::NilParameter);
  tag = cp->Tag;
  name = cp->Name;
  raiseEvent = cp->RaiseEvent;
}

// Names need not be unique: the first match in list order wins, and NotAddedCP is tried last. The
// comparison is case-sensitive.
TRVCPInfo* TCustomRVData::FindCheckpointByName(const QString& name) const {
  for (TRVCPInfo* cp = FirstCP; cp; cp = cp->Next)
    if (cp->Name == name) return cp;
  if (NotAddedCP && NotAddedCP->Name == name) return NotAddedCP;
  return nullptr;
}

TRVCPInfo* TCustomRVData::FindCheckpointByTag(const TRVTag& tag) {
  // The tag mode is read once and decides how SameItemTags compares every pair.
  const bool strings = TagsArePChars();
  for (TRVCPInfo* cp = FirstCP; cp; cp = cp->Next)
    if (SameItemTags(cp->Tag, tag, strings)) return cp;
  if (NotAddedCP && SameItemTags(NotAddedCP->Tag, tag, strings)) return NotAddedCP;
  return nullptr;
}

void TCustomRVData::SetCheckpointInfo(int itemNo, const TRVTag& aTag, const QString& aName, bool aRaiseEvent) {
  TCustomRVItemInfo* item = GetItem(itemNo);
  // An existing checkpoint is changed in place, so its place in the list and pointers to it stay
  // valid.
  if (TRVCPInfo* cp = item->Checkpoint) {
    cp->Tag = aTag;
    cp->Name = aName;
    cp->RaiseEvent = aRaiseEvent;
    return;
  }
  AddCheckpointToItem(itemNo, aTag, aName, aRaiseEvent);
}

bool TCustomRVData::RemoveCheckpoint(int itemNo) {
  TCustomRVItemInfo* item = GetItem(itemNo);
  if (!item->Checkpoint) return false;
  FreeCheckpoint(item->Checkpoint, true, true);
  return true;
}

// Returns the last checkpoint strictly before the item. With checkpoints on items 2, 5 and 9,
// itemNo 5 gives the one on item 2, and itemNo 2 gives null. NotAddedCP is not considered.
TRVCPInfo* TCustomRVData::FindCheckpointBeforeItem(int itemNo) {
  // The loop reads the ItemNo stored in each checkpoint, so these numbers must be refreshed first.
  // It stops at the first one that is not smaller, which relies on the list being in item order.
  UpdateCPItemNos();
  TRVCPInfo* found = nullptr;
  for (TRVCPInfo* cp = FirstCP; cp && cp->ItemNo < itemNo; cp = cp->Next) found = cp;
  return found;
}

}  // namespace tavrino::rv
