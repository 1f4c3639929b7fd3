/*
 * Gives the paragraphs under the selection, or under the caret when nothing is selected, a new
 * paragraph style or a converted one, and lays them out again. Selection and caret are first
 * turned into item positions, because draw items are rebuilt by formatting while item numbers
 * stay. The change itself goes through Do_Para or Do_ParaList, which record it for undo;
 * formatting follows, and only then are the stored selection and caret put back.
 */
#include "richtext/base/rvfinally.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"

namespace tavrino::rv {

void TRVEditRVData::ApplyParaStyle(int paraStyleNo, TRVEStyleConversionType convType, bool recursive,
                                   bool callOnChange) {
  if (FPartialSelectedItem) {
    FPartialSelectedItem->ApplyStyleConversionToSubRVDatas(paraStyleNo, true, convType);
    return;
  }
  if (NotFormatted() || CaretOffs < 0 || CaretOffs >= int(CharEnds.size())) return;
  int sNo = 0, eNo = 0, sOffs = 0, eOffs = 0;
  if (SelectionExists(false, false)) {
    GetSelBounds(sNo, eNo, sOffs, eOffs, true);
  } else {
    sNo = eNo = CaretDrawItemNo;
    sOffs = eOffs = CharEnds[size_t(CaretOffs)].Offset;
  }
  int first = (*DrawItems)[sNo]->ItemNo, last = (*DrawItems)[eNo]->ItemNo;
  int caretItem = -1, caretItemOffs = 0;
  DrawItem2Item(CharEnds[size_t(CaretOffs)].DrawItemNo, CharEnds[size_t(CaretOffs)].Offset, caretItem,
                caretItemOffs);
  int selStart = -1, selEnd = -1, selStartOffs = 0, selEndOffs = 0;
  StoreSelBounds(selStart, selEnd, selStartOffs, selEndOffs, false);
  // A selection that begins at the end of an item or stops at the start of one does not reach
  // inside it. With first 4 and last 6 and both edges like that, the recursive pass visits item 5
  // alone.
  const int insideFirst = sOffs >= GetOffsAfterDrawItem(sNo) ? first + 1 : first;
  const int insideLast = eOffs <= GetOffsBeforeDrawItem(eNo) ? last - 1 : last;
  // The paragraph change covers whole paragraphs. The range is widened only after the inside
  // bounds were taken, so cells of items outside the selection stay untouched.
  ExpandToParaSkippingInvisible(first, last, first, last);
  bool fullReformat = false, changed = false;
  if (convType == rvscParaStyle) {
    changed = Do_Para(first, last, paraStyleNo, fullReformat);
  } else {
    TRVIntegerList list;
    TCustomDaruZadeEdit* editor = Editor();
    for (int i = first; i <= last; ++i) {
      int newStyleNo = GetItem(i)->ParaNo;
      if (editor && editor->FCurStyleConversion)
        editor->FCurStyleConversion(editor, GetItem(i)->ParaNo, GetItem(i)->ParaNo, paraStyleNo, false, newStyleNo);
      list.Add(newStyleNo);
    }
    changed = Do_ParaList(first, list, fullReformat);
  }
  if (recursive)
    for (int i = insideFirst; i <= insideLast; ++i) {
      // A table's cells may change when its own paragraph does not: it is laid out again all the same.
      TCustomRVItemInfo* item = GetItem(i);
      std::unique_ptr<TRVStoreSubRVData> store;
      if (!item->GetSubRVData(store, rvdFirst)) continue;
      item->ApplyStyleConversionToSubRVDatas(paraStyleNo, false, convType);
      changed = true;
    }
  if (changed) {
    int d1 = -1, d2 = -1;
    Item2FirstDrawItem(first, d1);
    Item2LastDrawItem(last, d2);
    DestroyResizer();
    // An outer caller may already hold this flag, so it is cleared afterwards only when it was
    // clear on entry.
    const bool had = (State & rvstInvalidSelection) != 0;
    State |= rvstInvalidSelection;
    {
      const auto restore = RVFinally([&] {
        if (!had) State &= ~TRVStates(rvstInvalidSelection);
      });
      if (fullReformat || d1 < 0 || d2 < 0)
        TCustomRVFormattedData::Format_(false, true, false, 0, GetFormatCanvas(), false, false, false, false,
                                        false);
      else
        FormatParas(d1, d2, 0);
    }
    RestoreSelBounds(selStart, selEnd, selStartOffs, selEndOffs);
    SetCaretToItem(caretItem, caretItemOffs);
  }
  ChangeCaret(false, true, false, true);
  DoAfterFormatAndCaretPositioning(true);
  if (callOnChange) Change();
  Invalidate();
}

}  // namespace tavrino::rv
