// Backspace and Delete without a selection: the character, item, list marker or paragraph boundary next to
// the caret.
#include <algorithm>

#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"

namespace tavrino::rv {

void TRVEditRVData::CaretParaDrawItems(int& firstDI, int& lastDI) const {
  firstDI = CharEnds.front().DrawItemNo;
  lastDI = CharEnds.back().DrawItemNo;
  GetParaBoundsEx(firstDI, lastDI, firstDI, lastDI, true);
}

void TRVEditRVData::CaretToItemPos(int itemNo, int offs, bool applyPara) {
  if (NotFormatted() || itemNo < 0 || itemNo >= ItemCount()) return;
  int d = -1, dOffs = 0;
  Item2DrawItem(itemNo, offs, d, dOffs, rvdpBetterBelow);
  if (d < 0) return;
  CaretDrawItemNo = d;
  SkipListMarkerCaret(true, dOffs);
  OnChangeCaretLine(dOffs - 2);
  ChangeCaret(false, true, false, true);
  if (applyPara) ApplyParaStyle(FCurParaStyleNo, rvscParaStyle, false, false);
}

void TRVEditRVData::OnBackSpacePress_(bool, bool, bool) {
  if (NotFormatted() || CaretOffs < 0 || CaretOffs >= int(CharEnds.size())) return;
  CaretDrawItemNo = CharEnds[size_t(CaretOffs)].DrawItemNo;
  const int itemNo = (*DrawItems)[CaretDrawItemNo]->ItemNo;
  if (IsParaProtected(GetItem(itemNo)->ParaNo, rvpaoReadOnly)) {
    Beep();
    return;
  }
  BeginUndoSequence(rvutDelete, true);
  if (CaretAtStart(false) && CaretDrawItemNo > 0 && GetDrawItemStyleNo(CaretDrawItemNo - 1) == rvsListMarker)
    DeleteItemBeforeCaret((*DrawItems)[CaretDrawItemNo - 1]->ItemNo);
}

void TRVEditRVData::DeleteItemBeforeCaret(int x) {
  TCustomDaruZadeEdit* editor = Editor();
  if (editor && !editor->BeforeChange(false)) return;
  if (IsParaProtected(GetItem(x)->ParaNo, rvpaoReadOnly) || IsProtected(x, rvprDeleteProtect) ||
      !MovePersistentCheckpoint(x, false)) {
    Beep();
    return;
  }
  int firstDI = 0, lastDI = 0;
  CaretParaDrawItems(firstDI, lastDI);
  int targetItem = x - 1, targetOffs = x > 0 ? GetOffsAfterItem(x - 1) : 0;
  int updateFrom = -1, lastMarkerIndex = -1, lastSeqIndex = -1;
  TRVIntegerList listNos;
  QStringList seqNames;
  PrepareForUpdateRangeAfterMarkersOrSeq(x, x, true, updateFrom, lastMarkerIndex, lastSeqIndex, listNos, seqNames);
  const int width = CalculateMinItemWidthPlusEx(x);
  const TCustomRVItemInfo* item = GetItem(x);
  const bool continued = item->SameAsPrev(), br = item->BR(), pageBreak = item->PageBreakBefore(),
             clearLeft = item->ClearLeft(), clearRight = item->ClearRight();
  bool fr = false, f = false;
  int added = -1;
  Do_DeleteItem(x, f);
  fr = fr || f;
  if (x < ItemCount() && GetItem(x)->SameAsPrev()) {
    if (continued && x > 0) {
      if (CanMergeAdjacentItems(x - 1, GetItem(x - 1), GetItem(x), false, false)) {
        Do_Concate(x - 1);
        --added;
        LaterSetBackLiveSpellingTo(x - 1, targetOffs, true);
      }
    } else {
      Do_NewLine(x, false, -1, f);
      fr = fr || f;
      Do_BR(x, br, f);
      fr = fr || f;
      Do_PageBreak(x, pageBreak);
      Do_ClearTextFlow(x, clearLeft, clearRight);
      targetItem = x;
      targetOffs = GetOffsBeforeItem(x);
    }
  }
  const bool full = fr || width >= DocumentWidth;
  Reformat_(full, firstDI, lastDI, added);
  if (targetItem < 0) {
    targetItem = 0;
    targetOffs = GetOffsBeforeItem(0);
  }
  CaretToItemPos(targetItem, targetOffs, false);
  if (!full) UpdateAfterMarkersOrSeq(updateFrom + added, lastMarkerIndex, lastSeqIndex, listNos, seqNames);
  DoAfterFormatAndCaretPositioning(true);
}

}  // namespace tavrino::rv
