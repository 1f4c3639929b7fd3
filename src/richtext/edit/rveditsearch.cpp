/*
 * Editor side of text search: chooses where a search starts, selects the match, and turns the
 * option flags into one call. SearchTextA and SearchTextW both end in SearchTextR; the fifth
 * argument tells raw Unicode from an ANSI string.
 */
#include "richtext/base/rvtext.h"
#include "richtext/edit/rvedit.h"

namespace tavrino::rv {

void TRVEditRVData::SrchStart(bool down, bool fromStart, bool smartStart, int& strt, int& offs) {
  if (fromStart || (smartStart && SelectionExists(false, false))) {
    TDaruZadeRVData::SrchStart(down, fromStart, smartStart, strt, offs);
    return;
  }
  // Without a restart the search goes on from the caret; a negative item number means there is no
  // caret item to start from.
  strt = GetCurItemNo();
  offs = GetOffsetInCurItem();
  if (strt < 0) return;
  // A caret at the edge of an item moves to the facing edge of its neighbour: at the end of item
  // 3, a downward search starts before item 4.
  if (down && offs >= GetOffsAfterItem(strt) && strt + 1 < ItemCount()) {
    ++strt;
    offs = GetOffsBeforeItem(strt);
  } else if (!down && offs <= GetOffsBeforeItem(strt) && strt > 0) {
    --strt;
    offs = GetOffsAfterItem(strt);
  }
}

void TRVEditRVData::SrchSelectIt(int startItemNo, int startOffs, int endItemNo, int endOffs, bool invert) {
  LiveSpellingCheckCurrentItem();
  TRVSelectNewsHold news(this);
  DeselectPartiallySelectedItem(nullptr);
  // Swapped bounds cover the same text with the selection's direction reversed.
  if (invert)
    RestoreSelBounds(endItemNo, startItemNo, endOffs, startOffs);
  else
    RestoreSelBounds(startItemNo, endItemNo, startOffs, endOffs);
  Invalidate();
  DoOnSelection(true);
  news.Announce();
}

void TRVEditRVData::LiveSpellingCheckCurrentItem() {
  TCustomDaruZadeEdit* editor = Editor();
  if (!editor) return;
  TCustomDaruZadeEdit* top = editor->GetTopLevelEditor();
  editor->LiveSpellingCheckCurrentItem(top->RVData.get(), top->EditData().GetCurItemNo());
}

bool TCustomDaruZadeEdit::SearchTextA(const TRVAnsiString& s, TRVESearchOptions options) {
  return EditData().SearchTextR(options & rvseoDown, options & rvseoMatchCase, options & rvseoWholeWord, false, false,
                                options & rvseoMultiItem, options & rvseoSmartStart, s);
}

bool TCustomDaruZadeEdit::SearchTextW(const QString& s, TRVESearchOptions options) {
  return EditData().SearchTextR(options & rvseoDown, options & rvseoMatchCase, options & rvseoWholeWord, false, true,
                                options & rvseoMultiItem, options & rvseoSmartStart, StringToRawUnicode(s));
}

}  // namespace tavrino::rv
