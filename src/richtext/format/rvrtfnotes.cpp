/*
 * Turns the note events of an RTF file into note items. A character event inserts a reference
 * label, a start event swaps that label for a footnote and sends further reading into the
 * footnote's own document, an endnote event swaps the footnote for an endnote, and an end event
 * returns to the interrupted document. FLastNoteRef carries the current item from one event to the
 * next, and FSubDataList stacks the places to return to, so each start that pushed an entry needs
 * its end.
 */
#include <QChar>

#include "richtext/base/rvtext.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/format/rvrtfsubdata.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// The document a note's text interrupted, with the table position there.
class TRVNoteSubDataInfo : public TSubDataInfo {};

}  // namespace

void TRVRTFReaderProperties::NoteEvent(TRVRTFNoteEventType what, TRVRTFPosition position) {
  if (FAborted) return;
  switch (what) {
    case rtf_ne_Character:
      InsertNoteReference(position, -1);
      break;
    case rtf_ne_Start: {
      QString mark;
      int styleNo = -1;
      // Text is touched only when no reference label is waiting. The character taken from it
      // becomes the note's mark, and a new label goes into the same paragraph with the same text
      // style, ready to be replaced like an ordinary one.
      const bool taken = !FLastNoteRef && TakeNoteMarkFromText(mark, styleNo);
      if (taken) InsertNoteReference(rtf_ts_ContinuePara, styleNo);
      if (!FLastNoteRef) return;
      TCustomRVItemInfo* note = ReplaceNoteItem(*FCurrentRVData, *FLastNoteRef, rvsFootnote, mark);
      if (!note) {
        FLastNoteRef = nullptr;
        return;
      }
      auto* seq = static_cast<TRVSeqItemInfo*>(note);
      auto info = std::make_unique<TRVNoteSubDataInfo>();
      info->PrevRVData = FCurrentRVData;
      info->ParentRow = FCurrentRow;
      info->ParentCol = FCurrentCol;
      FSubDataList.push_back(std::move(info));
      // The note's document starts outside any table; the interrupted cell position was saved
      // above and comes back at the end event.
      FCurrentRow = FCurrentCol = -1;
      FCurrentRVData = seq->GetNoteDocument();
      FLastNoteRef = note;
      break;
    }
    case rtf_ne_EndNote: {
      TSubDataInfo* info = FSubDataList.empty() ? nullptr : FSubDataList.back().get();
      if (!dynamic_cast<TRVNoteSubDataInfo*>(info) || !FLastNoteRef) return;
      // The footnote lies in the interrupted document, not in the one being read, hence
      // PrevRVData. Its replacement has a document of its own, so reading must move there at once.
      // The stack entry stays, as the place to return to is the same.
      TCustomRVItemInfo* note = ReplaceNoteItem(*info->PrevRVData, *FLastNoteRef, rvsEndnote, QString());
      if (note) FCurrentRVData = static_cast<TRVSeqItemInfo*>(note)->GetNoteDocument();
      FLastNoteRef = nullptr;
      break;
    }
    case rtf_ne_End: {
      if (FSubDataList.empty() || !dynamic_cast<TRVNoteSubDataInfo*>(FSubDataList.back().get())) return;
      const std::unique_ptr<TSubDataInfo> info = std::move(FSubDataList.back());
      FSubDataList.pop_back();
      FCurrentRVData->MassSimpleConcateAll();
      FCurrentRVData = info->PrevRVData;
      FCurrentRow = info->ParentRow;
      FCurrentCol = info->ParentCol;
      FLastNoteRef = nullptr;
      // A note just read is normally the last item, but a read into the middle of the target has
      // older items after it. With 10 items and FInsertPoint at 4, the note is item 3, not 9.
      int itemNo = FCurrentRVData->ItemCount() - 1;
      if (FCurrentRVData == FRVData && FInsertPoint > 0 && FInsertPoint <= FRVData->ItemCount())
        itemNo = FInsertPoint - 1;
      FCurrentRVData->AfterReadNote(FCurrentRVData, itemNo);
      break;
    }
  }
}

// A negative textStyleNo asks for the style of the current RTF formatting; the start event passes
// the style of the text that held the mark.
void TRVRTFReaderProperties::InsertNoteReference(TRVRTFPosition position, int textStyleNo) {
  position = AdjustPosition(position);
  const int paraNo = GetParaNoFor(position);
  if (textStyleNo < 0) textStyleNo = GetCurrentTextStyleNo(FUnicodeMode != rvruNoUnicode, true, paraNo);
  std::unique_ptr<TCustomRVItemInfo> made = CreateItemByStyleNo(FCurrentRVData, rvsNoteReference);
  auto* ref = dynamic_cast<TRVLabelItemInfo*>(made.get());
  if (!ref) return;  // the note items are not registered: the marks stay out
  ref->SetTextStyleNo(textStyleNo);
  TRVRawByteString text;
  QString target, extras, hint;
  if (ParseHyperlinkField(target, extras, hint)) {
    ref->Hint = hint;
    int linkStyle = ref->GetAssociatedTextStyleNo();
    TRVTag tag = int32_t{0};
    ReadHyperlink(target, extras, linkStyle, tag, text);
    if (linkStyle >= 0 && linkStyle < FRVStyle->TextStyles().Count()) ref->SetAssociatedTextStyleNo(linkStyle);
    ref->Tag = tag;
  }
  ref->ParaNo = paraNo;
  InsertItem(text, std::move(made), position);
  // Only a mark the document kept as an item of its own can become a note.
  FLastNoteRef = FCurrentRVData->GetItemNo(ref) >= 0 ? ref : nullptr;
}

// Cuts the last character off the text before the note: "word1" becomes "word" and mark receives
// "1". On false, neither the text nor the two outputs have changed.
bool TRVRTFReaderProperties::TakeNoteMarkFromText(QString& mark, int& textStyleNo) {
  TCustomRVData& data = *FCurrentRVData;
  int itemNo = data.ItemCount() - 1;
  if (&data == FRVData) {
    // In the target only what this read added may lose a character. An editor's first item stands alone
    // until the read ends (the seams join after it), and its undo step records the item, not its text.
    if (FFirstTime || FInsertPoint - 1 < Index) return false;
    itemNo = FInsertPoint - 1;
  }
  if (itemNo < 0 || itemNo >= data.ItemCount()) return false;
  TCustomRVItemInfo* item = data.GetItem(itemNo);
  if (item->StyleNo < 0) return false;
  const QString text = data.GetItemTextW(itemNo);
  if (text.isEmpty()) return false;
  // The last character, as one UTF-16 unit; a surrogate pair or a lone half is shown as "?".
  const QChar last = text.back();
  mark = last.isSurrogate() ? QStringLiteral("?") : QString(last);
  data.SetItemTextW(itemNo, text.left(text.size() - 1));
  textStyleNo = item->StyleNo;
  return true;
}

TCustomRVItemInfo* TRVRTFReaderProperties::ReplaceNoteItem(TCustomRVData& holder, TCustomRVItemInfo& old,
                                                           int styleNo, const QString& formatString) {
  const int itemNo = holder.GetItemNo(&old);
  if (itemNo < 0) return nullptr;
  std::unique_ptr<TCustomRVItemInfo> made = CreateItemByStyleNo(&holder, styleNo);
  // The checks come before any change to holder, so a null result leaves the old item in place.
  auto* note = dynamic_cast<TRVSeqItemInfo*>(made.get());
  if (!note || !note->GetNoteDocument()) return nullptr;
  note->StartFrom = 1;
  note->Reset = false;
  // Assign may overwrite the sequence name with that of the old item, so the new item's own name
  // is kept and put back.
  const QString seqName = note->SeqName;
  note->Assign(old);
  note->StyleNo = styleNo;
  note->SeqName = seqName;
  if (!formatString.isEmpty()) note->FormatString = formatString;
  note->Tag = old.Tag;
  // A bookmark at the mark marks the note.
  const TRVCPInfo* cp = holder.GetItemCheckpoint(itemNo);
  const bool marked = cp != nullptr;
  TRVTag cpTag = int32_t{0};
  QString cpName;
  bool cpRaise = false;
  const bool cpPersistent = marked && cp->Persistent;
  if (marked) {
    // The checkpoint's data is copied out first, because cp is of no use once the checkpoint is
    // removed.
    holder.GetCheckpointInfo(cp, cpTag, cpName, cpRaise);
    holder.RemoveCheckpoint(itemNo);
  }
  const TRVRawByteString text = holder.GetItemTextR(itemNo);
  // From here on old must not be used; callers set FLastNoteRef anew after this method.
  holder.DeleteItems(itemNo, 1);
  holder.InsertItemAsIsR(itemNo, text, std::move(made), false);
  holder.AddSeqInList(itemNo);
  if (marked) {
    holder.SetCheckpointInfo(itemNo, cpTag, cpName, cpRaise);
    holder.GetItemCheckpoint(itemNo)->Persistent = cpPersistent;
  }
  return note;
}

}  // namespace tavrino::rv
