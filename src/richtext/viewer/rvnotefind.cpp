/*
 * Steps through the endnotes or footnotes of a control's document one at a time. The public
 * functions differ just in the style number and the starting note they pass on: a null start asks
 * for the first note.
 */
#include "richtext/viewer/rvnotefind.h"

#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino::rv {

namespace {

TCustomRVNoteItemInfo* FindNext(TCustomDaruZade* daruZade, TCustomRVNoteItemInfo* after, int styleNo,
                                bool allowHidden) {
  // A missing control ends the walk at once, so callers can loop until null without testing the
  // control first.
  if (!daruZade) return nullptr;
  return FindNextNoteOfClass(daruZade->RVData.get(), after, styleNo, allowHidden);
}

}  // namespace

TRVEndnoteItemInfo* FindFirstEndnote(TCustomDaruZade* daruZade, bool allowHidden) {
  // The downcast is unchecked and relies on rvsEndnote selecting endnote items.
  return static_cast<TRVEndnoteItemInfo*>(FindNext(daruZade, nullptr, rvsEndnote, allowHidden));
}

TRVEndnoteItemInfo* FindNextEndnote(TCustomDaruZade* daruZade, TRVEndnoteItemInfo* endnote, bool allowHidden) {
  return static_cast<TRVEndnoteItemInfo*>(FindNext(daruZade, endnote, rvsEndnote, allowHidden));
}

TRVFootnoteItemInfo* FindFirstFootnote(TCustomDaruZade* daruZade, bool allowHidden) {
  return static_cast<TRVFootnoteItemInfo*>(FindNext(daruZade, nullptr, rvsFootnote, allowHidden));
}

TRVFootnoteItemInfo* FindNextFootnote(TCustomDaruZade* daruZade, TRVFootnoteItemInfo* footnote, bool allowHidden) {
  return static_cast<TRVFootnoteItemInfo*>(FindNext(daruZade, footnote, rvsFootnote, allowHidden));
}

}  // namespace tavrino::rv
