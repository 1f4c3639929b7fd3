// The item at the caret and the current styles as a program sees them, and the undoable changes of single
// items: each opens its own undo group (joining an outer one in group mode) and notifies the change.
#include <QWidget>
#include <algorithm>

#include "richtext/base/rvfinally.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvlayout.h"
#include "richtext/document/rvbulletitem.h"
#include "richtext/document/rvcontrolitem.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// Looks up an item and demands its concrete kind. The index is checked before GetItem uses it, and
// an item of another class raises CantGetSetItemInfo, so callers use the result without a null
// test. That relies on RaiseRVError not returning. Some callers drop the result and want only the
// check.
template <class T>
T* CheckedItem(TRVEditRVData& data, int itemNo) {
  data.CheckItemIndex(itemNo);
  auto* item = dynamic_cast<T*>(data.GetItem(itemNo));
  if (!item) RaiseRVError(TRVError::CantGetSetItemInfo);
  return item;
}

// One undo group around an item change; an outer group in group mode takes the records instead.
class TItemUndoGroup {
 public:
  TItemUndoGroup(TRVEditRVData& data, TRVUndoType undoType) : FData(data) { data.BeginUndoSequence(undoType, true); }
  // Closing in the destructor ends the sequence on an early return or an exception too. Callers
  // scope the object in a block where the group has to be closed before Change() is called.
  ~TItemUndoGroup() { FData.EndUndoSequence(); }

 private:
  // Held by reference: the group must not outlive the editor data it was opened on.
  TRVEditRVData& FData;
};

}  // namespace

// ---- current styles

int TCustomDaruZadeEdit::CurTextStyleNo() {
  // Both numbers are read from the same, top-level editor's data, and GetActualStyleEx resolves
  // the text style against the current paragraph style. The result can therefore differ from the
  // stored number that ActualCurTextStyleNo returns.
  TRVEditRVData& data = GetTopLevelEditor()->EditData();
  return data.GetActualStyleEx(data.FCurTextStyleNo, data.FCurParaStyleNo);
}

// The stored number as it is, without the paragraph style being taken into account.
int TCustomDaruZadeEdit::ActualCurTextStyleNo() { return GetTopLevelEditor()->EditData().FCurTextStyleNo; }

// The setter walks down the chain of inplace cell editors, each call handing over to the next, and
// stores the style only in the innermost one.
void TCustomDaruZadeEdit::SetCurTextStyleNo(int value) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->SetCurTextStyleNo(value);
  StoreCurTextStyleNo(value);
}

int TCustomDaruZadeEdit::CurParaStyleNo() { return GetTopLevelEditor()->EditData().FCurParaStyleNo; }

void TCustomDaruZadeEdit::SetCurParaStyleNo(int value) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->SetCurParaStyleNo(value);
  StoreCurParaStyleNo(value);
}

// The style of the item at the caret, which is not the same as the current text style used for
// typing. With no caret item it falls back to rvsDefStyle.
int TCustomDaruZadeEdit::CurItemStyle() {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->CurItemStyle();
  TRVEditRVData& data = EditData();
  data.PrepareForEdit();
  const int itemNo = data.GetCurItemNo();
  return itemNo < 0 ? rvsDefStyle : data.GetItemStyle(itemNo);
}

// Switches the current text style to the default Unicode one when the current style is not
// Unicode. A current number outside the style list counts as not Unicode. With five styles, a
// DefUnicodeStyle of 3 is applied, while -1 or 7 leaves the current style alone.
void TCustomDaruZadeEdit::BeforeUnicode() {
  const TRVStyle* style = Style();
  if (!style) return;
  const int current = CurTextStyleNo();
  const bool unicode = current >= 0 && current < style->TextStyles().Count() &&
                       style->TextStyles().GetItem(current)->Unicode;
  // DefUnicodeStyle is range-checked because it is a plain number that may be unset or point past
  // the end of the text styles.
  if (!unicode && style->DefUnicodeStyle >= 0 && style->DefUnicodeStyle < style->TextStyles().Count())
    SetCurTextStyleNo(style->DefUnicodeStyle);
}

// ---- the caret's item

TCustomRVItemInfo* TCustomDaruZadeEdit::GetCurrentItem() {
  // The pattern of the caret methods below: while a cell is being edited inplace, the call is
  // passed to the cell's editor, which does the same in turn, so the innermost editor answers.
  // Item numbers are therefore local to that editor, not to this one.
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->GetCurrentItem();
  // A negative number means there is no item at the caret; the result is then null, which callers
  // must expect.
  const int itemNo = CurItemNo();
  return itemNo < 0 ? nullptr : GetItem(itemNo);
}

TRVTag TCustomDaruZadeEdit::GetCurrentTag() {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->GetCurrentTag();
  EditData().PrepareForEdit();
  return GetItemTag(CurItemNo());
}

TRVVAlign TCustomDaruZadeEdit::GetCurrentItemVAlign() {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->GetCurrentItemVAlign();
  EditData().PrepareForEdit();
  return GetItemVAlign(CurItemNo());
}

TRVRawByteString TCustomDaruZadeEdit::GetCurrentItemTextR() {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->GetCurrentItemTextR();
  EditData().PrepareForEdit();
  return GetItemTextR(CurItemNo());
}

TRVAnsiString TCustomDaruZadeEdit::GetCurrentItemTextA() {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->GetCurrentItemTextA();
  EditData().PrepareForEdit();
  return GetItemTextA(CurItemNo());
}

QString TCustomDaruZadeEdit::GetCurrentItemTextW() {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->GetCurrentItemTextW();
  EditData().PrepareForEdit();
  return GetItemTextW(CurItemNo());
}

void TCustomDaruZadeEdit::GetCurrentBreakInfo(TRVStyleLength& width, TRVBreakStyle& style, TColor& color,
                                              TRVTag& tag) {
  // The output parameters are passed on by reference, so the cell's editor fills the caller's
  // variables directly.
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->GetCurrentBreakInfo(width, style, color, tag);
  GetBreakInfo(CurItemNo(), width, style, color, tag);
}

void TCustomDaruZadeEdit::GetCurrentBulletInfo(TRVAnsiString& name, int& imageIndex, TCustomImageList*& imageList,
                                               TRVTag& tag) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor())
    return cell->GetCurrentBulletInfo(name, imageIndex, imageList, tag);
  GetBulletInfo(CurItemNo(), name, imageIndex, imageList, tag);
}

void TCustomDaruZadeEdit::GetCurrentHotspotInfo(TRVAnsiString& name, int& imageIndex, int& hotImageIndex,
                                                TCustomImageList*& imageList, TRVTag& tag) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor())
    return cell->GetCurrentHotspotInfo(name, imageIndex, hotImageIndex, imageList, tag);
  GetHotspotInfo(CurItemNo(), name, imageIndex, hotImageIndex, imageList, tag);
}

void TCustomDaruZadeEdit::GetCurrentPictureInfo(TRVAnsiString& name, TGraphic*& gr, TRVVAlign& vAlign, TRVTag& tag) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->GetCurrentPictureInfo(name, gr, vAlign, tag);
  GetPictureInfo(CurItemNo(), name, gr, vAlign, tag);
}

void TCustomDaruZadeEdit::GetCurrentControlInfo(TRVAnsiString& name, QWidget*& ctrl, TRVVAlign& vAlign,
                                                TRVTag& tag) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->GetCurrentControlInfo(name, ctrl, vAlign, tag);
  GetControlInfo(CurItemNo(), name, ctrl, vAlign, tag);
}

void TCustomDaruZadeEdit::GetCurrentTextInfo(QString& text, TRVTag& tag) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->GetCurrentTextInfo(text, tag);
  GetTextInfo(CurItemNo(), text, tag);
}

// Returns what GetItemExtraIntProperty returns, so the caller has to test the result before using
// value.
bool TCustomDaruZadeEdit::GetCurrentItemExtraIntProperty(TRVExtraItemProperty prop, int& value) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->GetCurrentItemExtraIntProperty(prop, value);
  return GetItemExtraIntProperty(CurItemNo(), prop, value);
}

bool TCustomDaruZadeEdit::GetCurrentItemExtraStrProperty(TRVExtraItemStrProperty prop, QString& value) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->GetCurrentItemExtraStrProperty(prop, value);
  return GetItemExtraStrProperty(CurItemNo(), prop, value);
}

void TCustomDaruZadeEdit::GetCurrentLineCol(int& line, int& column) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->GetCurrentLineCol(line, column);
  TRVEditRVData& data = EditData();
  const int itemNo = data.GetCurItemNo();
  // Without a caret item the line is reported as 0. Otherwise it is looked up from the item and
  // the offset in it, because one text item can be wrapped over several lines.
  line = itemNo < 0 ? 0 : data.GetLineNo(itemNo, data.GetOffsetInCurItem());
  // The column counts from 1: a CaretOffs of 0 gives column 1.
  column = data.CaretOffs + 1;
}

// Finds the misspelled word at the caret and reports its text and style, optionally selecting it.
// The outputs are set only when true is returned; on false, word and styleNo keep what the caller
// had in them.
bool TCustomDaruZadeEdit::GetCurrentMisspelling(bool selectIt, QString& word, int& styleNo) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->GetCurrentMisspelling(selectIt, word, styleNo);
  TRVEditRVData& data = EditData();
  int itemNo = data.GetCurItemNo(), offs = data.GetOffsetInCurItem();
  if (itemNo < 0) return false;
  // A negative StyleNo marks an item that is not text. A caret on one may still touch a word that
  // starts right after it, so the next item is tried, provided that it exists, continues the same
  // line and is text.
  if (data.GetItem(itemNo)->StyleNo < 0) {
    if (itemNo + 1 >= data.ItemCount() || data.IsFromNewLine(itemNo + 1) || data.GetItem(itemNo + 1)->StyleNo < 0)
      return false;
    ++itemNo;
    // The offset belonged to the item just left; it has to be replaced by the start of the next
    // one before the misspelling lookup.
    offs = data.GetOffsBeforeItem(itemNo);
  }
  int misOffs = 0, misLength = 0;
  if (!data.GetItem(itemNo)->GetMisspelling(offs, misOffs, misLength)) return false;
  // Item offsets count from 1 and QString positions from 0. With misOffs 5 and misLength 3 the
  // word is mid(4, 3), and the selection below runs from offset 5 to offset 8, just behind its
  // last character.
  word = data.GetItemTextW(itemNo).mid(misOffs - 1, misLength);
  styleNo = data.GetItem(itemNo)->StyleNo;
  if (selectIt) {
    data.SetSelectionBounds(itemNo, misOffs, itemNo, misOffs + misLength);
    viewport()->update();
  }
  return true;
}

// Unlike the other caret methods, this one looks at its own item first and then descends. The
// deepest match wins, but when nothing inside a cell matches, the outer item, such as the one
// holding the cell, remains the result. itemEditor tells which editor the item belongs to.
bool TCustomDaruZadeEdit::GetCurrentItemEx(const std::function<bool(const TCustomRVItemInfo*)>& isOfClass,
                                           TCustomDaruZadeEdit*& itemEditor, TCustomRVItemInfo*& item) {
  // Both outputs are cleared first, so they are null together when false is returned.
  itemEditor = nullptr;
  item = nullptr;
  const int itemNo = CurItemNo();
  if (itemNo >= 0 && isOfClass(GetItem(itemNo))) {
    item = GetItem(itemNo);
    itemEditor = this;
  }
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor(); cell && cell->CurItemNo() >= 0) {
    // The inner search writes to separate variables, since it clears its outputs at the start and
    // would otherwise wipe out a match already found at this level.
    TCustomDaruZadeEdit* innerEditor = nullptr;
    TCustomRVItemInfo* inner = nullptr;
    if (cell->GetCurrentItemEx(isOfClass, innerEditor, inner)) {
      itemEditor = innerEditor;
      item = inner;
    }
  }
  return item != nullptr;
}

void TCustomDaruZadeEdit::SelectCurrentWord() {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->SelectCurrentWord();
  EditData().SelectCurrentWord();
}

void TCustomDaruZadeEdit::SplitAtCaret() {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->SplitAtCaret();
  // A split changes the document (undoably) like any edit, so read-only and the owner's veto apply.
  if (!BeforeChange(false)) return;
  // A caret at an item's edge, or in protected text, splits nothing: nothing is told.
  const int count = ItemCount();
  EditData().SplitAtCaret();
  // An unchanged item count is the sign that no split took place, so neither Change() nor a
  // repaint follows.
  if (ItemCount() == count) return;
  EditData().Change();
  viewport()->update();
}

void TCustomDaruZadeEdit::SelectCurrentLine() {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->SelectCurrentLine();
  TRVEditRVData& data = EditData();
  const int itemNo = data.GetCurItemNo();
  if (itemNo < 0) return;
  // The caret's offset goes along with the item number, because the line wanted is the one the
  // caret is on and the item may span more than one.
  data.SelectLine(itemNo, data.GetOffsetInCurItem());
  viewport()->update();
}

// ---- undoable item changes

void TCustomDaruZadeEdit::SetItemTextEdR(int itemNo, const TRVRawByteString& s) {
  // The base of the text setters: the A and W variants convert their string to the item's own
  // format and end here. It asks for permission first, then replaces the text inside one undo
  // group and lays the item out again.
  if (!BeforeChange(false)) return;
  TRVEditRVData& data = EditData();
  data.CheckItemIndex(itemNo);
  {
    TItemUndoGroup group(data, rvutModifyItem);
    int startNo = -1, endNo = -1, startOffs = 0, endOffs = 0;
    // The selection is taken before the text changes, because its bounds refer to the old text. It
    // is given back to EndItemModifyEx once adjusted. Note the argument order here: both item
    // numbers come first, then both offsets.
    data.StoreSelBounds(startNo, endNo, startOffs, endOffs, false);
    int modifyData = 0;
    data.BeginItemModify(itemNo, modifyData);
    data.Do_ChangeTextR(itemNo, s);
    // A selection end beyond the item's new end would point at characters that are gone.
    const int itemEnd = data.GetOffsAfterItem(itemNo);
    // Only an end of the selection that lies in this item is adjusted. If the selection ended at
    // offset 9 and the new text ends at offset 4, the end becomes 4; an offset of 2 stays as it
    // is.
    if (startNo == itemNo) startOffs = std::min(startOffs, itemEnd);
    if (endNo == itemNo) endOffs = std::min(endOffs, itemEnd);
    // Live spelling is set back for this item, since what was found in the old text no longer
    // applies to the new one.
    data.LaterSetBackLiveSpellingTo(itemNo, 0, true);
    data.EndItemModifyEx(itemNo, modifyData, startNo, startOffs, endNo, endOffs);
  }
  data.Change();
}

void TCustomDaruZadeEdit::SetItemTextEdA(int itemNo, const TRVAnsiString& s) {
  // The index is checked here as well, because GetTextInItemFormatA looks at the item before
  // SetItemTextEdR makes its own check.
  EditData().CheckItemIndex(itemNo);
  SetItemTextEdR(itemNo, EditData().GetTextInItemFormatA(itemNo, s));
}

void TCustomDaruZadeEdit::SetItemTextEdW(int itemNo, const QString& s) {
  EditData().CheckItemIndex(itemNo);
  SetItemTextEdR(itemNo, EditData().GetTextInItemFormatW(itemNo, s));
}

void TCustomDaruZadeEdit::SetItemTagEd(int itemNo, const TRVTag& tag) {
  TRVEditRVData& data = EditData();
  data.CheckItemIndex(itemNo);
  // The comparison comes before BeforeChange, so setting an equal tag neither asks the owner nor
  // leaves an undo record. TagsArePChars decides how two tags are compared.
  if (SameItemTags(data.GetItem(itemNo)->Tag, tag, data.TagsArePChars())) return;
  if (!BeforeChange(false)) return;
  {
    TItemUndoGroup group(data, rvutTag);
    data.Do_Tag(itemNo, tag, true);
  }
  data.Change();
}

void TCustomDaruZadeEdit::SetItemVAlignEd(int itemNo, TRVVAlign vAlign) {
  TRVEditRVData& data = EditData();
  // Vertical alignment exists only on items derived from TRVRectItemInfo; a text item, for
  // example, raises an error here.
  auto* item = CheckedItem<TRVRectItemInfo>(data, itemNo);
  if (item->VAlign == vAlign || !BeforeChange(false)) return;
  {
    TItemUndoGroup group(data, rvutModifyItem);
    int modifyData = 0;
    // Begin and End enclose the change: modifyData is filled by the first and has to be handed
    // unchanged to the second for the same item.
    data.BeginItemModify(itemNo, modifyData);
    data.Do_ChangeVAlign(itemNo, vAlign);
    data.EndItemModify(itemNo, modifyData);
  }
  data.Change();
}

void TCustomDaruZadeEdit::SetItemExtraIntPropertyEd(int itemNo, TRVExtraItemProperty prop, int value,
                                                    bool autoReformat) {
  TRVEditRVData& data = EditData();
  data.CheckItemIndex(itemNo);
  int old = 0;
  // Nothing happens when the item does not know the property, when the value is already set, or
  // when the change is refused. The order matters: the owner is asked only about a change that
  // would really be made.
  if (!data.GetItem(itemNo)->GetExtraIntProperty(prop, old) || old == value || !BeforeChange(false)) return;
  {
    TItemUndoGroup group(data, rvutModifyItem);
    int modifyData = 0;
    // With autoReformat off the property is still changed undoably, but the item is not laid out
    // again and Change() is not called; both are then left to the caller.
    if (autoReformat) data.BeginItemModify(itemNo, modifyData);
    data.Do_ExtraIntProperty(itemNo, prop, value);
    if (autoReformat) data.EndItemModify(itemNo, modifyData);
  }
  if (autoReformat) data.Change();
}

void TCustomDaruZadeEdit::SetItemExtraStrPropertyEd(int itemNo, TRVExtraItemStrProperty prop, const QString& value,
                                                    bool autoReformat) {
  TRVEditRVData& data = EditData();
  data.CheckItemIndex(itemNo);
  QString old;
  if (!data.GetItem(itemNo)->GetExtraStrProperty(prop, old) || old == value || !BeforeChange(false)) return;
  {
    TItemUndoGroup group(data, rvutModifyItem);
    // No BeginItemModify bracket here, unlike the integer version: a string property does not lead
    // to a new layout, and autoReformat decides only whether Change() is called.
    data.Do_ExtraStrProperty(itemNo, prop, value);
  }
  if (autoReformat) data.Change();
}

void TCustomDaruZadeEdit::SetBreakInfoEd(int itemNo, TRVStyleLength width, TRVBreakStyle style, TColor color,
                                         const TRVTag& tag) {
  if (!BeforeChange(false)) return;
  TRVEditRVData& data = EditData();
  // Called only for its check: the item must be a break. It is replaced by a new one below instead
  // of being altered in place.
  CheckedItem<TRVBreakItemInfo>(data, itemNo);
  // A line width is one byte: a wider one is the widest, not its low byte.
  auto item = std::make_unique<TRVBreakItemInfo>(&data, uint8_t(std::clamp<TRVStyleLength>(width, 0, 255)), style,
                                                 color);
  // The new item gets its own copy of the tag, made as TagsArePChars requires, so it does not
  // depend on the caller's.
  item->Tag = CopyItemTag(tag, data.TagsArePChars());
  {
    TItemUndoGroup group(data, rvutModifyItem);
    // Ownership of the new item passes to Do_ModifyItem; item is null from here on.
    data.Do_ModifyItem(itemNo, TRVRawByteString(), std::move(item));
  }
  data.Change();
  // Laid out again for the item's new size, keeping the caret and the selection.
  Reformat();
  viewport()->update();
}

void TCustomDaruZadeEdit::SetBulletInfoEd(int itemNo, const TRVAnsiString& name, int imageIndex, TCustomImageList*,
                                          const TRVTag& tag) {
  // The image list argument is unnamed and not used: the new bullet keeps the list and the
  // alignment of the old one. Only the name, the image index and the tag change.
  if (!BeforeChange(false)) return;
  TRVEditRVData& data = EditData();
  auto* old = CheckedItem<TRVBulletItemInfo>(data, itemNo);
  // A hotspot is a kind of bullet and passes the check above. It is sent on to SetHotspotInfoEd
  // with its present hot image, because building a plain bullet here would turn it into one and
  // lose that index.
  if (dynamic_cast<TRVHotspotItemInfo*>(old)) {
    auto* hotspot = static_cast<TRVHotspotItemInfo*>(old);
    return SetHotspotInfoEd(itemNo, name, imageIndex, hotspot->HotImageIndex, nullptr, tag);
  }
  auto item = std::make_unique<TRVBulletItemInfo>(&data, imageIndex, old->ImageList, old->VAlign);
  item->Tag = CopyItemTag(tag, data.TagsArePChars());
  {
    TItemUndoGroup group(data, rvutModifyItem);
    data.Do_ModifyItem(itemNo, name, std::move(item));
  }
  data.Change();
  Reformat();
  viewport()->update();
}

void TCustomDaruZadeEdit::SetHotspotInfoEd(int itemNo, const TRVAnsiString& name, int imageIndex, int hotImageIndex,
                                           TCustomImageList*, const TRVTag& tag) {
  if (!BeforeChange(false)) return;
  TRVEditRVData& data = EditData();
  auto* old = CheckedItem<TRVHotspotItemInfo>(data, itemNo);
  // As with bullets, the image list and the alignment come from the old item, and the list passed
  // in is ignored.
  auto item = std::make_unique<TRVHotspotItemInfo>(&data, imageIndex, hotImageIndex, old->ImageList, old->VAlign);
  item->Tag = CopyItemTag(tag, data.TagsArePChars());
  {
    TItemUndoGroup group(data, rvutModifyItem);
    data.Do_ModifyItem(itemNo, name, std::move(item));
  }
  data.Change();
  Reformat();
  viewport()->update();
}

void TCustomDaruZadeEdit::SetPictureInfoEd(int itemNo, const TRVAnsiString& name, TGraphic* gr, TRVVAlign vAlign,
                                           const TRVTag& tag) {
  // Raised before anything is touched, as there is no picture to take over.
  if (!gr) RaiseRVError(TRVError::NilParameter);
  TRVEditRVData& data = EditData();
  // The index is tested by hand, since this runs before CheckedItem. Who owns gr has to be settled
  // before any step that can refuse or raise. An invalid index or another kind of item gives null,
  // and the picture counts as taken.
  const auto* current = itemNo >= 0 && itemNo < data.ItemCount()
                            ? dynamic_cast<const TRVGraphicItemInfo*>(data.GetItem(itemNo))
                            : nullptr;
  // A picture other than the item's own is the document's from here on; a refusal frees it.
  std::unique_ptr<TGraphic> taken(current && gr == current->Image() ? nullptr : gr);
  if (!BeforeChange(false)) return;
  auto* old = CheckedItem<TRVGraphicItemInfo>(data, itemNo);
  TItemUndoGroup group(data, rvutModifyItem);
  if (old->HasThumbnail()) {
    // The cache drops its entry before the thumbnail itself is freed, so that it does not keep an
    // item whose thumbnail is gone.
    if (TRVThumbnailCache* cache = data.GetThumbnailCache()) cache->RemoveThumbnail(old);
    old->FreeThumbnail();
  }
  int modifyData = 0;
  data.BeginItemModify(itemNo, modifyData);
  const TGraphic* oldImage = old->Image();
  // The old item keeps its picture for undo: the new one gets a copy of it. A picture marked shared (by its
  // property, or read so from a file) is still freed with the old item, so it is copied as well.
  if (!taken) {
    taken = gr->NewOfSameClass();
    taken->Assign(*gr);
    taken->SetTransparent(gr->Transparent());
  }
  // A plain pointer for the size comparison, taken while taken still owns the picture; SetImage
  // receives the ownership further down.
  const TGraphic* newImage = taken.get();
  // The same width, height and alignment mean the layout still fits. Replacing a 100 by 50 picture
  // with another of 100 by 50 needs no new layout, while 100 by 60, a new alignment or a missing
  // old picture does.
  const bool sizeChanged = !(oldImage && newImage && oldImage->Width() == newImage->Width() &&
                             oldImage->Height() == newImage->Height() && vAlign == old->VAlign);
  // Creating the item through the old one keeps its class, so a hot picture stays a hot picture.
  std::unique_ptr<TCustomRVItemInfo> created = old->NewOfSameClass(&data);
  auto* item = dynamic_cast<TRVGraphicItemInfo*>(created.get());
  // Everything is copied from the old item first and the new values are set afterwards; in the
  // reverse order Assign could overwrite them.
  item->Assign(*old);
  item->SetImage(std::move(taken), &data);
  item->VAlign = vAlign;
  item->ItemOptions = 0;
  item->ParaNo = old->ParaNo;
  item->Tag = CopyItemTag(tag, data.TagsArePChars());
  data.Do_ModifyItem(itemNo, name, std::move(created));
  if (sizeChanged) data.EndItemModify(itemNo, modifyData);
  data.Change();
  viewport()->update();
}

void TCustomDaruZadeEdit::SetControlInfoEd(int itemNo, const TRVAnsiString& name, TRVVAlign vAlign,
                                           const TRVTag& tag) {
  if (!BeforeChange(false)) return;
  TRVEditRVData& data = EditData();
  auto* item = CheckedItem<TRVControlItemInfo>(data, itemNo);
  // Compared before the changes, because the item is altered in place and would afterwards already
  // hold the new alignment.
  const bool alignChanged = item->VAlign != vAlign;
  {
    TItemUndoGroup group(data, rvutModifyItem);
    // Group mode makes the group that SetItemTagEd opens join this one, so name, alignment and tag
    // are undone in one step. It is switched on only after this group has begun. groupOff is
    // destroyed before group, so the mode is off again when the sequence ends.
    data.SetUndoGroupMode(true);
    const auto groupOff = RVFinally([&] { data.SetUndoGroupMode(false); });
    data.Do_ChangeTextR(itemNo, name);
    data.Do_ChangeVAlign(itemNo, vAlign);
    SetItemTagEd(itemNo, tag);
  }
  if (alignChanged) data.Reformat(false, false, true, itemNo, false);
  data.Change();
}

void TCustomDaruZadeEdit::ResizeControl(int itemNo, int newWidth, int newHeight) {
  TRVEditRVData& data = EditData();
  CheckedItem<TRVControlItemInfo>(data, itemNo);
  {
    TItemUndoGroup group(data, rvutModifyItem);
    data.Do_Resize(itemNo, newWidth, newHeight, true);
  }
  data.Change();
}

namespace {

// Exchanges a picture item for a hot one or the reverse. An index out of range, or an item whose
// style is not exactly fromStyle, is passed over silently, so converting a picture that is already
// of the wanted kind does nothing.
void ConvertPictureKind(TCustomDaruZadeEdit& editor, int itemNo, int fromStyle, bool toHot) {
  TRVEditRVData& data = editor.EditData();
  if (itemNo < 0 || itemNo >= data.ItemCount() || data.GetItem(itemNo)->StyleNo != fromStyle) return;
  if (!editor.BeforeChange(false)) return;
  std::unique_ptr<TRVGraphicItemInfo> item = toHot ? std::make_unique<TRVHotGraphicItemInfo>(&data)
                                                   : std::make_unique<TRVGraphicItemInfo>(&data);
  {
    TItemUndoGroup group(data, rvutModifyItem);
    data.SetUndoGroupMode(true);
    const auto groupOff = RVFinally([&] { data.SetUndoGroupMode(false); });
    data.Do_ReplaceItem(itemNo, std::move(item));
  }
  data.Change();
  editor.viewport()->update();
}

}  // namespace

void TCustomDaruZadeEdit::ConvertToPicture(int itemNo) {
  // A negative number stands for the item at the caret. It is passed on unchanged, so that each
  // cell editor goes further down and the innermost one puts in its own caret item. A number of 0
  // or more refers to this editor's items, even while a cell is being edited.
  if (itemNo < 0) {
    if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->ConvertToPicture(itemNo);
    itemNo = CurItemNo();
  }
  ConvertPictureKind(*this, itemNo, rvsHotPicture, false);
}

void TCustomDaruZadeEdit::ConvertToHotPicture(int itemNo) {
  if (itemNo < 0) {
    if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->ConvertToHotPicture(itemNo);
    itemNo = CurItemNo();
  }
  ConvertPictureKind(*this, itemNo, rvsPicture, true);
}

void TCustomDaruZadeEdit::ClearTextFlow(bool left, bool right) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->ClearTextFlow(left, right);
  if (!BeforeChange(false)) return;
  TRVEditRVData& data = EditData();
  int startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
  // The bounds are requested in normalized order, and without them there is nothing to change.
  data.GetSelectionBoundsEx(startNo, startOffs, endNo, endOffs, true);
  if (startNo < 0 || endNo < 0) return;
  int firstNo = startNo, lastNo = endNo;
  // The range grows to whole paragraph sections, since the text flow setting concerns a
  // paragraph's start and not the selected part of it.
  data.ExpandToParaSection(startNo, endNo, firstNo, lastNo);
  {
    TItemUndoGroup group(data, rvutModifyItem);
    for (int i = firstNo; i <= lastNo; ++i) data.Do_ClearTextFlow(i, left, right);
  }
  bool floatingAbove = false;
  // Draw items are there only when the document has been formatted. From the first draw item of
  // firstNo the search steps back to the one that starts its line: if draw item 7 is wanted and
  // the line starts at 5, the flag is read from 5.
  if (!data.NotFormatted()) {
    int d = -1;
    data.Item2FirstDrawItem(firstNo, d);
    while (d > 0 && !(*data.DrawItems)[d]->FromNewLine) --d;
    floatingAbove = d >= 0 && (*data.DrawItems)[d]->FloatingAboveUsed;
  }
  // A full layout is made only when that line was placed with floating items above it in mind;
  // otherwise only the change notification and the repaint follow.
  if (floatingAbove) Reformat();
  data.Change();
  viewport()->update();
}

void TCustomDaruZadeEdit::AdjustControlPlacement(int itemNo) { EditData().AdjustControlPlacement(itemNo); }

void TCustomDaruZadeEdit::AdjustControlPlacement2(QWidget* control) {
  // There is no return here on purpose of the search: the cell's editor looks for the control
  // among its items, and this editor then looks among its own. Where the control is not found, the
  // negative number ends the matter.
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) cell->AdjustControlPlacement2(control);
  const int itemNo = FindControlItemNo(control);
  if (itemNo >= 0 && dynamic_cast<TRVControlItemInfo*>(GetItem(itemNo))) AdjustControlPlacement(itemNo);
}

// ---- the same for the caret's item

void TCustomDaruZadeEdit::SetCurrentItemTextR(const TRVRawByteString& s) {
  // The setters from here on resolve the caret's item in the innermost editor and leave the
  // checks, the undo group and the notification to the matching Ed method.
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->SetCurrentItemTextR(s);
  SetItemTextEdR(CurItemNo(), s);
}

void TCustomDaruZadeEdit::SetCurrentItemText(const QString& s) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->SetCurrentItemText(s);
  SetItemTextEd(CurItemNo(), s);
}

void TCustomDaruZadeEdit::SetCurrentItemTextA(const TRVAnsiString& s) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->SetCurrentItemTextA(s);
  EditData().PrepareForEdit();
  SetItemTextEdA(CurItemNo(), s);
}

void TCustomDaruZadeEdit::SetCurrentItemTextW(const QString& s) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->SetCurrentItemTextW(s);
  EditData().PrepareForEdit();
  SetItemTextEdW(CurItemNo(), s);
}

void TCustomDaruZadeEdit::SetCurrentTag(const TRVTag& tag) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->SetCurrentTag(tag);
  // Asked ahead of the index check in SetItemTagEd, so a refused change ends quietly even when
  // there is no item at the caret.
  if (!BeforeChange(false)) return;
  SetItemTagEd(CurItemNo(), tag);
}

void TCustomDaruZadeEdit::SetCurrentItemVAlign(TRVVAlign vAlign) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->SetCurrentItemVAlign(vAlign);
  if (!BeforeChange(false)) return;
  SetItemVAlignEd(CurItemNo(), vAlign);
}

void TCustomDaruZadeEdit::SetCurrentItemExtraIntProperty(TRVExtraItemProperty prop, int value, bool autoReformat) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor())
    return cell->SetCurrentItemExtraIntProperty(prop, value, autoReformat);
  SetItemExtraIntPropertyEd(CurItemNo(), prop, value, autoReformat);
}

void TCustomDaruZadeEdit::SetCurrentItemExtraStrProperty(TRVExtraItemStrProperty prop, const QString& value,
                                                         bool autoReformat) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor())
    return cell->SetCurrentItemExtraStrProperty(prop, value, autoReformat);
  SetItemExtraStrPropertyEd(CurItemNo(), prop, value, autoReformat);
}

void TCustomDaruZadeEdit::SetCurrentBreakInfo(TRVStyleLength width, TRVBreakStyle style, TColor color,
                                              const TRVTag& tag) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->SetCurrentBreakInfo(width, style, color, tag);
  SetBreakInfoEd(CurItemNo(), width, style, color, tag);
}

void TCustomDaruZadeEdit::SetCurrentBulletInfo(const TRVAnsiString& name, int imageIndex,
                                               TCustomImageList* imageList, const TRVTag& tag) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor())
    return cell->SetCurrentBulletInfo(name, imageIndex, imageList, tag);
  SetBulletInfoEd(CurItemNo(), name, imageIndex, imageList, tag);
}

void TCustomDaruZadeEdit::SetCurrentHotspotInfo(const TRVAnsiString& name, int imageIndex, int hotImageIndex,
                                                TCustomImageList* imageList, const TRVTag& tag) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor())
    return cell->SetCurrentHotspotInfo(name, imageIndex, hotImageIndex, imageList, tag);
  SetHotspotInfoEd(CurItemNo(), name, imageIndex, hotImageIndex, imageList, tag);
}

void TCustomDaruZadeEdit::SetCurrentPictureInfo(const TRVAnsiString& name, TGraphic* gr, TRVVAlign vAlign,
                                                const TRVTag& tag) {
  // gr goes on untouched, so the ownership rules of SetPictureInfoEd hold for this caller too: a
  // picture other than the item's own is taken over, even when the change is refused.
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->SetCurrentPictureInfo(name, gr, vAlign, tag);
  SetPictureInfoEd(CurItemNo(), name, gr, vAlign, tag);
}

void TCustomDaruZadeEdit::SetCurrentControlInfo(const TRVAnsiString& name, TRVVAlign vAlign, const TRVTag& tag) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->SetCurrentControlInfo(name, vAlign, tag);
  SetControlInfoEd(CurItemNo(), name, vAlign, tag);
}

void TCustomDaruZadeEdit::ResizeCurrentControl(int newWidth, int newHeight) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->ResizeCurrentControl(newWidth, newHeight);
  ResizeControl(CurItemNo(), newWidth, newHeight);
}

// ---- the direct-change bracket

void TCustomDaruZadeEdit::BeginItemModify(int itemNo, int& modifyData) {
  // For code that changes an item directly. The caller keeps modifyData and gives it to
  // EndItemModify with the same item number; no undo group is opened and Change() is not called
  // here.
  EditData().BeginItemModify(itemNo, modifyData);
}

void TCustomDaruZadeEdit::EndItemModify(int itemNo, int modifyData) {
  EditData().EndItemModify(itemNo, modifyData);
}

void TCustomDaruZadeEdit::BeginCurrentItemModify(int& modifyData) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->BeginCurrentItemModify(modifyData);
  // The caret's item is looked up anew in both the begin and the end call, so the caret must stay
  // in the same item, and in the same cell, between them.
  BeginItemModify(CurItemNo(), modifyData);
}

void TCustomDaruZadeEdit::EndCurrentItemModify(int modifyData) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->EndCurrentItemModify(modifyData);
  EndItemModify(CurItemNo(), modifyData);
}

}  // namespace tavrino::rv
