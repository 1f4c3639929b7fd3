#pragma once
#include <QByteArray>

#include "richtext/edit/rvundorecords.h"

namespace tavrino::rv {

// A note's text before it was replaced, as RVF; undoing it replaces the text again and so records redo.
class TRVUndoChangeItemDocInfo : public TRVUndoItemNoInfo {
 public:
  QByteArray Stream;

  // Refused with "Undo error", nothing changed, when the item at ItemNo is no longer a note.
  void Undo(TDaruZadeRVData* rvData) override;
  bool RequiresFormat() override { return false; }
};

// The rich-text start-up, then the note items (endnote, footnote, note reference) registered for their
// style numbers and the editor's undo of note texts installed; a second call changes nothing.
void RVNoteInitialize();

}  // namespace tavrino::rv
