/*
 * Keeps live spelling marks in step with the text while a word enumeration thread walks the
 * document. The root control owns that thread, and nested inplace editors reach the same one
 * through it. StartLiveSpelling wipes the old marks and starts a pass. Edits then shift the marks
 * of an item already checked and, where that is not enough, queue the item to be gone over again,
 * and ContinueLiveSpelling sets the thread going.
 */
#include "richtext/document/rvitem.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvrvdata.h"
#include "richtext/viewer/rvthread.h"

namespace tavrino::rv {

namespace {

// Every item of a document and of its sub-documents.
void ForEachItem(TCustomRVData* rvData, const std::function<void(TCustomRVData*, int)>& f) {
  int unused = 0;
  rvData->EnumItems([&](TCustomRVData* data, int itemNo, int&, const QString&, bool&) { f(data, itemNo); }, unused,
                    QString());
}

void ClearAllMarks(TCustomRVData* rvData) {
  ForEachItem(rvData, [](TCustomRVData* data, int itemNo) { data->GetItem(itemNo)->ClearLiveSpellingResult(); });
}

}  // namespace

// Null until the root has started live spelling and again once the results are cleared, so callers
// test it first.
TRVWordEnumThread* TCustomDaruZade::WordEnumThread() { return RootControl()->FWordEnumThread.get(); }

void TCustomDaruZade::InvalidateWithEditors() {
  // Goes from this viewer down through the chain of open inplace editors, since each paints its
  // own viewport.
  for (TCustomDaruZade* viewer = this; viewer; viewer = dynamic_cast<TCustomDaruZade*>(viewer->RVData->GetInplaceEditor()))
    viewer->viewport()->update();
}

void TCustomDaruZade::StartLiveSpelling() {
  if (!(Flags & rvflRoot) || !OnSpellingCheck || !Style()) return;
  if (FWordEnumThread)
    FWordEnumThread->Stop(true, true);
  else
    FWordEnumThread = RVWordEnumThreadClass();
  // An earlier pass has been stopped by now, so the marks go before the new one begins.
  ClearAllMarks(RVData.get());
  FWordEnumThread->Reset(this);
  FWordEnumThread->DoContinueCheck();
}

void TCustomDaruZade::ClearLiveSpellingResults() {
  if (!FWordEnumThread) return;
  FWordEnumThread->Finish();
  FWordEnumThread.reset();
  if (RVData) ClearAllMarks(RVData.get());
  if (!Destroying()) InvalidateWithEditors();
}

void TCustomDaruZade::LiveSpellingValidateWord(const QString& aWord) {
  bool changed = false;
  ForEachItem(RVData.get(), [&](TCustomRVData* data, int itemNo) {
    TCustomRVItemInfo* item = data->GetItem(itemNo);
    // Items without painted words are skipped, and the flag gathers all changes into a single
    // repaint.
    if (item->WordPaintList && item->ValidateMisspelledWord(data->GetItemTextW(itemNo), aWord)) changed = true;
  });
  if (changed) InvalidateWithEditors();
}

void TCustomDaruZade::LaterSetBackLiveSpellingTo(TCustomRVData* rvData, int itemNo, int offs) {
  if (TRVWordEnumThread* thread = WordEnumThread()) thread->LaterSetBackTo(rvData->GetSourceRVData(), itemNo, offs);
}

void TCustomDaruZade::RemoveRVDataFromLiveSpelling(TCustomRVData* rvData) {
  if (TRVWordEnumThread* thread = WordEnumThread()) thread->RemoveRVData(rvData);
}

void TCustomDaruZade::AdjustLiveSpellingOnKeyPress(TCustomRVData* rvData, int itemNo, int index, QChar ch) {
  TRVWordEnumThread* thread = WordEnumThread();
  if (!thread || !thread->IsChecked(rvData->GetSourceRVData(), itemNo)) return;
  TCustomRVItemInfo* item = rvData->GetItem(itemNo);
  // True sends the thread back to offset 0 of this item. False only records a modified word, whose
  // check waits for LiveSpellingCheckCurrentItem.
  if (item->AdjustWordPaintersOnInsert(index, rvData->GetItemTextW(itemNo), ch, rvData)) {
    thread->HasModifiedWord = false;
    thread->CheckUnchecked = true;
    thread->LaterSetBackTo(rvData->GetSourceRVData(), itemNo, 0);
  } else {
    thread->HasModifiedWord = true;
  }
}

void TCustomDaruZade::AdjustLiveSpellingOnDelete(TCustomRVData* rvData, int itemNo, int index, int count) {
  TRVWordEnumThread* thread = WordEnumThread();
  if (!thread || !thread->IsChecked(rvData->GetSourceRVData(), itemNo)) return;
  if (rvData->GetItem(itemNo)->AdjustWordPaintersOnDelete(index, count)) {
    thread->HasModifiedWord = false;
    thread->CheckUnchecked = true;
    thread->LaterSetBackTo(rvData->GetSourceRVData(), itemNo, 0);
  } else {
    thread->HasModifiedWord = true;
  }
}

void TCustomDaruZade::ContinueLiveSpelling() {
  if (TRVWordEnumThread* thread = WordEnumThread()) {
    thread->Stop(false, false);
    thread->ContinueCheck();
  }
}

void TCustomDaruZade::LiveSpellingCheckCurrentItem(TCustomRVData* rvData, int itemNo) {
  TRVWordEnumThread* thread = WordEnumThread();
  // Without a pending modified word there is nothing to recheck, so the thread is not disturbed.
  if (!thread || !thread->HasModifiedWord) return;
  thread->Stop(true, false);
  thread->HasModifiedWord = false;
  thread->CheckUnchecked = true;
  thread->LaterSetBackTo(rvData->GetSourceRVData(), itemNo, 0);
  thread->ContinueCheck();
}

}  // namespace tavrino::rv
