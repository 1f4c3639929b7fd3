// RVF and RTF fragments inserted at the caret: the first item goes through the insertion core (it may split
// the caret's text item), the others are recorded as one insertion, and the seams are joined.
#include <QFile>
#include <QFileInfo>

#include "richtext/document/rvback.h"
#include "richtext/document/rvcontrolitem.h"
#include "richtext/document/rvitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvwordpaint.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/format/rvfreader.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// An RVF fragment is read here first, in the editor's style sheet and reading modes.
class TRVFragmentData : public TCustomRVData {
 public:
  explicit TRVFragmentData(TCustomRVData& target) : FTarget(target) {}
  ~TRVFragmentData() override { Clear(); }
  TRVStyle* GetRVStyle() override { return FTarget.GetRVStyle(); }
  TRVFlags GetFlags() override { return FFlags; }
  void SetFlags(TRVFlags value) override { FFlags = value; }
  TRVOptions GetOptions() override { return FTarget.GetOptions(); }
  TRVFOptions GetRVFOptions() override { return FTarget.GetRVFOptions(); }
  // Read for a table cell, the text keeps no page break.
  bool SupportsPageBreaks() override { return FTarget.SupportsPageBreaks(); }
  // What the read reports is the editor's, as when it reads into itself.
  TRVFWarnings GetRVFWarnings() override { return FTarget.GetRVFWarnings(); }
  void SetRVFWarnings(TRVFWarnings value) override { FTarget.SetRVFWarnings(value); }
  bool IsAssignedOnProgress() override { return FTarget.IsAssignedOnProgress(); }
  void DoProgress(TRVLongOperation operation, TRVProgressStage stage, uint8_t percentDone) override {
    FTarget.DoProgress(operation, stage, percentDone);
  }
  TRVFReaderStyleMode GetRVFTextStylesReadMode() override { return FTarget.GetRVFTextStylesReadMode(); }
  TRVFReaderStyleMode GetRVFParaStylesReadMode() override { return FTarget.GetRVFParaStylesReadMode(); }
  bool UseStyleTemplates() override { return FTarget.UseStyleTemplates(); }
  TRVStyleTemplateInsertMode StyleTemplateInsertMode() override { return FTarget.StyleTemplateInsertMode(); }
  void DoStyleTemplatesChange() override { FTarget.DoStyleTemplatesChange(); }
  QString GetDelimiters() override { return FTarget.GetDelimiters(); }
  std::unique_ptr<TGraphic> RVFPictureNeeded(const QString& name, TCustomRVItemInfo* item, int i1, int i2,
                                             bool inside) override {
    return FTarget.RVFPictureNeeded(name, item, i1, i2, inside);
  }
  TCustomImageList* RVFImageListNeeded(int tag) override { return FTarget.RVFImageListNeeded(tag); }
  QObject* RVFControlNeeded(const QString& name, const TRVTag& tag) override {
    return FTarget.RVFControlNeeded(name, tag);
  }
  void AfterAddStyle(TCustomRVInfo* style) override { FTarget.AfterAddStyle(style); }

 private:
  TCustomRVData& FTarget;
  TRVFlags FFlags = 0;
};

// A copy of a fragment's item for the document. A control moves to the copy, which would hold none.
std::unique_ptr<TCustomRVItemInfo> TakeFragmentItem(TCustomRVData& fragment, int i, TCustomRVData* data) {
  std::unique_ptr<TCustomRVItemInfo> copy = CloneItem(*fragment.GetItem(i), data, true);
  if (auto* control = dynamic_cast<TRVControlItemInfo*>(copy.get()))
    control->TakeControlFrom(static_cast<TRVControlItemInfo&>(*fragment.GetItem(i)));
  return copy;
}

// Moves the fragment's markers of list `from`, from item `first` on and in the documents of its items, to
// list `to`.
void MoveFragmentList(TCustomRVData& doc, int first, int from, int to) {
  for (int i = first; i < doc.ItemCount(); ++i) {
    TCustomRVItemInfo* item = doc.GetItem(i);
    if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(item); marker && marker->ListNo == from) marker->ListNo = to;
    std::unique_ptr<TRVStoreSubRVData> store;
    for (TCustomRVData* sub = item->GetSubRVData(store, rvdFirst); sub; sub = item->GetSubRVData(store, rvdNext))
      MoveFragmentList(*sub->GetRVData(), 0, from, to);
  }
}

// The document's owner hears of a control as it would had the reader put it there itself.
void FragmentItemPlaced(TCustomRVData& data, int itemNo) {
  data.ControlAction(&data, rvcaAfterRVFLoad, itemNo, data.GetItem(itemNo));
}

}  // namespace

bool TRVEditRVData::InsertFirstRVFItem(int& index, TRVRawByteString& s, std::unique_ptr<TCustomRVItemInfo>& li,
                                       bool editFlag, bool& fullReformat, int& newListNo) {
  if (!editFlag) return TDaruZadeRVData::InsertFirstRVFItem(index, s, li, editFlag, fullReformat, newListNo);
  int itemsAdded = 0, itemNo = -1;
  TRVRawByteString splitText;
  if (!InsertItemAtCaret(li, s, false, newListNo, fullReformat, itemsAdded, itemNo, false, false, splitText)) {
    Beep();
    return false;
  }
  index = itemNo;
  FRVFInserted = true;
  return true;
}

// The item the fragment goes before: the caret's, or the next one when the caret is at the end of a text
// item or behind a non-text item.
static int FragmentInsertionPoint(TRVEditRVData& data) {
  if (data.ItemCount() == 0) return 0;
  const int itemNo = data.GetCurItemNo();
  if (itemNo < 0) return data.ItemCount();
  const int offs = data.GetOffsetInCurItem();
  if (data.GetItem(itemNo)->StyleNo >= 0 ? offs >= data.GetOffsAfterItem(itemNo) : offs >= 1) return itemNo + 1;
  return itemNo;
}

void TRVEditRVData::ConcateAfterAdding(int& insertPoint, int& lastInserted, int& offs, int& itemsAdded) {
  bool trackOffs = true;
  bool fr = false;
  auto canJoin = [this](int a) {
    return a >= 0 && a + 1 < ItemCount() && CanMergeAdjacentItems(a, GetItem(a), GetItem(a + 1), false, true);
  };
  auto isEmptyText = [this](int i) { return GetItem(i)->StyleNo >= 0 && ItemLength(i) == 0; };
  // Right seam.
  if (lastInserted + 1 < ItemCount()) {
    if (canJoin(lastInserted)) {
      const bool wasEmptyText = isEmptyText(lastInserted);
      Do_Concate(lastInserted);
      TCustomRVItemInfo* joined = GetItem(lastInserted);
      if (joined->StyleNo >= 0) {
        joined->WordPaintList.reset();
      } else if (wasEmptyText) {
        offs = 0;
        trackOffs = false;
      }
      --itemsAdded;
    } else if (GetItem(lastInserted)->GetBoolValue(rvbpFullWidth) && GetItem(lastInserted + 1)->SameAsPrev()) {
      Do_NewLine(lastInserted + 1, false, -1, fr);
    }
  }
  // Inside the fragment, from its end.
  for (int a = lastInserted; a > insertPoint; --a) {
    MassSimpleConcateInItem(a);
    if (!canJoin(a - 1)) {
      trackOffs = false;
      continue;
    }
    const bool prevText = GetItem(a - 1)->StyleNo >= 0;
    const bool prevEmpty = isEmptyText(a - 1);
    if (trackOffs && prevText) offs += ItemLength(a - 1);
    Do_Concate(a - 1);
    if (trackOffs && prevEmpty && GetItem(a - 1)->StyleNo < 0) {
      offs = 0;
      trackOffs = false;
    }
    --itemsAdded;
    --lastInserted;
  }
  if (insertPoint < ItemCount()) MassSimpleConcateInItem(insertPoint);
  // Left seam.
  if (insertPoint > 0 && insertPoint < ItemCount()) {
    if (canJoin(insertPoint - 1)) {
      const bool prevText = GetItem(insertPoint - 1)->StyleNo >= 0;
      const bool prevEmpty = isEmptyText(insertPoint - 1);
      const int oldLength = ItemLength(insertPoint - 1);
      if (trackOffs && prevText) offs += oldLength;
      Do_Concate(insertPoint - 1);
      if (trackOffs && prevEmpty && GetItem(insertPoint - 1)->StyleNo < 0) offs = 0;
      LaterSetBackLiveSpellingTo(insertPoint - 1, oldLength + 1, true);
      --itemsAdded;
      --lastInserted;
    } else {
      if (isEmptyText(insertPoint) && GetItem(insertPoint)->SameAsPrev() &&
          GetItem(insertPoint - 1)->StyleNo != rvsListMarker && lastInserted > insertPoint) {
        Do_DeleteItem(insertPoint, fr);
        --itemsAdded;
        --lastInserted;
      }
      LaterSetBackLiveSpellingTo(insertPoint, 0, true);
    }
  }
}

// A read that failed after it had put items in: they stay, undoable with the first one, and the whole
// control is laid out again.
static bool FailedFragment(TRVEditRVData& data, int insertPoint, int nonFirst) {
  if (nonFirst > 0) {
    bool fr = false;
    TRVUndoInsertItemsInfo* ui = data.Do_InsertItems(insertPoint + 1, nonFirst);
    data.Do_InsertItems(insertPoint + 1, nonFirst, ui, fr);
  }
  data.Format_(false, true, false, 0, data.GetFormatCanvas(), false, false, false, false, false);
  data.Invalidate();
  data.Beep();
  return false;
}

// After the items are in: record the others, join the seams, lay out and place the caret.
static bool FinishFragment(TRVEditRVData& data, int insertPoint, int nonFirst, int countBefore, bool readerFull,
                           int firstDI, int lastDI, bool result) {
  int itemsAdded = data.ItemCount() - countBefore;
  int lastInserted = insertPoint + nonFirst;
  if (lastInserted >= data.ItemCount()) return result;
  int offs = data.GetItem(lastInserted)->StyleNo >= 0 ? data.ItemLength(lastInserted) + 1 : 1;
  // The fragment's items that go on in the paragraph of its first item (line breaks, runs) take that
  // paragraph's style, as a read into a document aligns the paragraph it began in: they came with the style
  // of the paragraph they were copied from, and a paragraph of two styles reads back as one.
  for (int i = insertPoint + 1; i <= lastInserted && !data.GetItem(i)->ParaStart(false); ++i)
    data.GetItem(i)->ParaNo = data.GetItem(i - 1)->ParaNo;
  bool full = readerFull;
  if (nonFirst > 0) {
    bool fr = false;
    TRVUndoInsertItemsInfo* ui = data.Do_InsertItems(insertPoint + 1, nonFirst);
    data.Do_InsertItems(insertPoint + 1, nonFirst, ui, fr);
    full = full || fr;
  }
  insertPoint = std::max(insertPoint, 0);
  full = full || data.CalculateMinItemsWidthPlusEx(insertPoint, lastInserted) > data.DocumentWidth;
  data.ConcateAfterAdding(insertPoint, lastInserted, offs, itemsAdded);
  if (full || firstDI < 0) {
    data.Format_(false, true, false, 0, data.GetFormatCanvas(), false, false, false, false, false);
    data.Invalidate();
  } else {
    data.FormatParasExact(firstDI, lastDI, itemsAdded, false);
  }
  lastInserted = std::clamp(lastInserted, 0, data.ItemCount() - 1);
  data.SetCaretToItem(lastInserted, offs);
  // Templates the fragment brought may have changed the caret's styles even when their numbers did not.
  if (data.UseStyleTemplates() && data.StyleTemplateInsertMode() != rvstimIgnoreSourceStyleTemplates)
    data.State |= rvstForceStyleChangeEvent;
  data.ChangeCaret(false, true, false, true);
  if (!full) data.UpdateRangeAfterMarkersOrSeq(insertPoint, lastInserted);
  data.DoAfterFormatAndCaretPositioning(true);
  return result;
}

bool TRVEditRVData::InsertRVFFromStreamEd_(QIODevice& stream) {
  TCustomDaruZadeEdit* editor = Editor();
  TColor color = editor ? editor->Color : clNone;
  TRVFragmentData fragment(*this);
  // The fragment's styles are merged into the editor's, never put in their place: the document around the
  // caret keeps pointing at its own styles and templates.
  const bool ok = InsertRVFFromStream(fragment, stream, 0, color, editor ? editor->Background.get() : nullptr,
                                      nullptr, false, true);
  const bool result = InsertFragmentEd_(fragment, ok);
  if (ok && FRVFInserted && editor) editor->Color = color;
  return result;
}

std::unique_ptr<TCustomRVData> TRVEditRVData::CreateFragment() { return std::make_unique<TRVFragmentData>(*this); }

bool TRVEditRVData::InsertFragmentEd_(TCustomRVData& fragment, bool result) {
  int firstDI = -1, lastDI = -1;
  if (!NotFormatted() && CaretOffs >= 0) CaretParaDrawItems(firstDI, lastDI);
  const int insertPoint = FragmentInsertionPoint(*this);
  BeginUndoSequence(rvutInsert, true);
  const int countBefore = ItemCount();
  FRVFInserted = false;
  if (fragment.ItemCount() == 0) return result;
  // The first item through the insertion core, the others after it as they are.
  TRVRawByteString s = fragment.GetItemTextR(0);
  std::unique_ptr<TCustomRVItemInfo> first = TakeFragmentItem(fragment, 0, this);
  int index = insertPoint, newListNo = -1;
  bool readerFull = false;
  const auto* firstMarker = dynamic_cast<const TRVMarkerItemInfo*>(fragment.GetItem(0));
  const int firstListNo = firstMarker ? firstMarker->ListNo : -1;
  if (!InsertFirstRVFItem(index, s, first, true, readerFull, newListNo) || !FRVFInserted || index < 0) return result;
  // The first paragraph joined the list it was pasted under: the pasted paragraphs of its list follow it, or
  // their numbering would start again after the first.
  if (newListNo >= 0 && firstListNo >= 0 && newListNo != firstListNo)
    MoveFragmentList(fragment, 1, firstListNo, newListNo);
  FragmentItemPlaced(*this, index);
  int nonFirst = 0;
  const int countBeforeRest = ItemCount();
  try {
    for (int i = 1; i < fragment.ItemCount(); ++i) {
      InsertItemAsIsR(index + i, fragment.GetItemTextR(i), TakeFragmentItem(fragment, i, this), false);
      FragmentItemPlaced(*this, index + i);
      ++nonFirst;
    }
  } catch (...) {
    // Not recorded yet, they go again: the guard around the insertion takes back only what was recorded.
    DropUnrecordedItems(index + 1, ItemCount() - countBeforeRest);
    throw;
  }
  if (!result) return FailedFragment(*this, index, nonFirst);
  return FinishFragment(*this, index, nonFirst, countBefore, readerFull, firstDI, lastDI, result);
}

bool TRVEditRVData::InsertRTFFromStreamEd_(QIODevice& stream) {
  if (stream.bytesAvailable() <= 0) return true;
  TRVRTFReaderProperties* props = GetRTFReadProperties();
  if (!props) return false;
  int firstDI = -1, lastDI = -1;
  if (!NotFormatted() && CaretOffs >= 0) CaretParaDrawItems(firstDI, lastDI);
  int insertPoint = FragmentInsertionPoint(*this);
  BeginUndoSequence(rvutInsert, true);
  const int countBefore = ItemCount();
  FRVFInserted = false;
  const bool ok = props->InsertFromStreamEd(stream, this, insertPoint) == rtf_ec_OK;
  if ((ok && props->FailedBecauseOfProtect) || insertPoint < 0) return ok;
  if (!ok) return FailedFragment(*this, insertPoint, props->NonFirstItemsAdded);
  return FinishFragment(*this, insertPoint, props->NonFirstItemsAdded, countBefore, props->FullReformat, firstDI,
                        lastDI, ok);
}

// ---------------------------------------------------------------------------------------------------------
// The control's calls

namespace {

// A document replaces the selection in one undo step. A refused change answers True: only a failed read
// answers False.
template <class TInsert>
bool InsertDocumentOverSelection(TCustomDaruZadeEdit& ed, TInsert&& insert) {
  if (!ed.BeforeChange(false)) return true;
  TRVEditRVData& data = ed.EditData();
  if (data.FPartialSelectedItem || !ed.CanDelete()) {
    data.Beep();
    return true;
  }
  // A handler told of the redo steps' items going, once the deletion cleared them, raises at the end.
  TRVUndoFreeErrors freeErrors;
  bool result = false;
  // A fragment refused at a protected caret records nothing, and leaves no undo step.
  RunInsertionStep(data, [&] {
    data.DeleteSelection_();
    result = insert(data);
  });
  // The document's change notification: the lines changed, so Up and Down forget their column, and the tag
  // of the text before goes.
  data.Change();
  freeErrors.Rethrow();
  return result;
}

}  // namespace

bool TCustomDaruZadeEdit::InsertRVFFromStreamEd(QIODevice& stream) {
  TCustomDaruZadeEdit* editor = GetTopLevelEditor();
  if (editor != this) return editor->InsertRVFFromStreamEd(stream);
  return InsertDocumentOverSelection(*this, [&](TRVEditRVData& data) { return data.InsertRVFFromStreamEd_(stream); });
}

bool TCustomDaruZadeEdit::InsertRVFFromFileEd(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return InsertRVFFromStreamEd(file);
}

bool TCustomDaruZadeEdit::InsertRTFFromStreamEd(QIODevice& stream) {
  TCustomDaruZadeEdit* editor = GetTopLevelEditor();
  if (editor != this) return editor->InsertRTFFromStreamEd(stream);
  RTFReadProperties();
  return InsertDocumentOverSelection(*this, [&](TRVEditRVData& data) { return data.InsertRTFFromStreamEd_(stream); });
}

bool TCustomDaruZadeEdit::InsertRTFFromFileEd(const QString& fileName) {
  TRVRTFReaderProperties& props = RTFReadProperties();
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    props.ErrorCode = rtf_ec_FileOpenError;
    props.BasePath.clear();
    return false;
  }
  props.BasePath = QFileInfo(fileName).absolutePath() + u'/';
  bool result = false;
  try {
    result = InsertRTFFromStreamEd(file);
  } catch (...) {
    props.BasePath.clear();
    throw;
  }
  props.BasePath.clear();
  return result;
}

}  // namespace tavrino::rv
