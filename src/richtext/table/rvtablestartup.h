#pragma once

namespace tavrino::rv {

// The rich-text start-up with the note items (RVNoteInitialize), then the table item registered for its
// style number in the item-type registry; a second call does nothing.
void RVTableInitialize();
// The names by which the editor and its undo records set table and cell properties; registered once.
void RegisterTableProperties();

}  // namespace tavrino::rv
