/*
 * Makes replacing a note's text undoable in the editor that holds the note. RVNoteInitialize
 * installs two hooks: one wraps the replacement in an undo sequence, the other saves the old text
 * as RVF in a record. Undoing that record feeds the saved text back through the note's
 * ReplaceDocument.
 */
#include "richtext/edit/rvnoteundo.h"

#include <QBuffer>

#include "richtext/document/rvstartup.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/layout/rvnote.h"

namespace tavrino::rv {

namespace {

// Null when the note has no parent or its parent is not an editor; both hooks then leave
// everything alone.
TRVEditRVData* EditorOf(const TCustomRVNoteItemInfo& note) { return dynamic_cast<TRVEditRVData*>(note.ParentRVData()); }

// The return value says whether an editor took the job; result carries the replacement's own
// answer and is set only then.
bool ReplaceInEditor(TCustomRVNoteItemInfo& note, QIODevice* stream, bool& result) {
  TRVEditRVData* editor = EditorOf(note);
  if (!editor) return false;
  editor->BeginUndoSequence(rvutModifyItem, true);
  // Closes the sequence even when the replacement throws, and after Change has run.
  struct TEnd {
    TRVEditRVData* data;
    ~TEnd() { data->EndUndoSequence(); }
  } end{editor};
  result = note.ReplaceDocument(stream, -1);
  editor->Change();
  return true;
}

void RecordOldText(TCustomRVNoteItemInfo& note, int itemNo) {
  TRVEditRVData* editor = EditorOf(note);
  if (!editor) return;
  // A negative number means the caller doesn't know it, so the note is looked up.
  if (itemNo < 0) itemNo = editor->GetItemNo(&note);
  TRVUndoList* list = editor->GetUndoList();
  if (itemNo < 0 || !list) return;
  auto info = std::make_unique<TRVUndoChangeItemDocInfo>();
  info->Action = rvuModifyItem;
  info->ItemNo = itemNo;
  // The list owns the record from here on; the text is written into it through the returned
  // pointer.
  TRVUndoChangeItemDocInfo* record = list->Add(std::move(info));
  TRVNoteData& document = *note.Document();
  const TRVFOptions saved = document.GetRVFOptions();
  // The old text alone: styles, background and layout stay with the document.
  document.SetRVFOptions(saved & ~TRVFOptions(rvfoSaveBack | rvfoSaveTextStyles | rvfoSaveParaStyles | rvfoSaveLayout));
  // Puts the document's own options back even if saving throws, so later saves are not cut down.
  struct TRestore {
    TRVNoteData& doc;
    TRVFOptions options;
    ~TRestore() { doc.SetRVFOptions(options); }
  } restore{document, saved};
  QBuffer buffer(&record->Stream);
  buffer.open(QIODevice::WriteOnly);
  document.SaveRVFToStream(buffer, true);
}

}  // namespace

void TRVUndoChangeItemDocInfo::Undo(TDaruZadeRVData* rvData) {
  TRVEditRVData& data = UndoTarget(rvData);
  CheckUndoItem(data, ItemNo);
  auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(data.GetItem(ItemNo));
  if (!note) RaiseRVError(TRVError::Undo);
  // The buffer reads from its own copy, not from the record's Stream, while the note is being
  // replaced.
  QByteArray bytes = Stream;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  note->ReplaceDocument(&buffer, ItemNo);
}

void RVNoteInitialize() {
  RVInitialize();
  RegisterItemClassForStyleNo(rvsEndnote, TCustomRVItemInfoClass::Of<TRVEndnoteItemInfo>());
  RegisterItemClassForStyleNo(rvsFootnote, TCustomRVItemInfoClass::Of<TRVFootnoteItemInfo>());
  RegisterItemClassForStyleNo(rvsNoteReference, TCustomRVItemInfoClass::Of<TRVNoteReferenceItemInfo>());
  RVNoteEditHooks().ReplaceInEditor = ReplaceInEditor;
  RVNoteEditHooks().RecordOldText = RecordOldText;
}

}  // namespace tavrino::rv
