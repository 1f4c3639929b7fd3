#pragma once
// Notes as word processors write them: the note text starts with the note's own mark.
#include <memory>

#include "richtext/layout/rvnote.h"

namespace tavrino::rv::test {

template <class T>
T* AddMarkedNote(TCustomRVData& d, const QString& text) {
  auto note = std::make_unique<T>(&d, 0, 1, false);
  note->Document()->AddItem(QString(), std::make_unique<TRVNoteReferenceItemInfo>(note->Document()));
  note->Document()->AddNLWTag(u' ' + text, 0, -1, int32_t{0});
  note->ParaNo = -1;
  T* raw = note.get();
  d.AddItem(QString(), std::move(note));
  return raw;
}

}  // namespace tavrino::rv::test
