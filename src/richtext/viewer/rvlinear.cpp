/*
 * Converts between linear character indexes and places in the document tree, and serves the
 * viewer's edit-control messages on top of that. Three recursive walks must count line breaks,
 * sub-documents and non-text items alike: the one that measures and locates, the one that turns an
 * index back into an item and offset, and the one that extracts text. A change in how one counts
 * has to be made in the others, or selections and extracted text drift apart. All of them read
 * LineBreakLength at run time, so an index computed under one value does not fit another.
 */
#include "richtext/viewer/rvlinear.h"

#include <algorithm>
#include <memory>

#include "richtext/base/rvcodepage.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvitem.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino::rv {

namespace {

bool HasSubDocuments(TCustomRVData* rvData, int itemNo) {
  return rvData->GetItem(itemNo)->GetBoolValue(rvbpHasSubRVData);
}

bool IsTextItem(TCustomRVData* rvData, int itemNo) { return rvData->GetItemStyle(itemNo) >= 0; }

// Calls visit with each sub-document of the item (the live one of a cell being edited) until it answers
// true; answers whether one did.
template <typename Visit>
bool ForEachSubDocument(TCustomRVData* rvData, int itemNo, Visit&& visit) {
  // The same store goes into the first call and each following one, so it has to outlive the loop.
  TCustomRVItemInfo* item = rvData->GetItem(itemNo);
  std::unique_ptr<TRVStoreSubRVData> store;
  for (TCustomRVData* sub = item->GetSubRVData(store, rvdFirst); sub; sub = item->GetSubRVData(store, rvdNext))
    if (visit(sub->GetRVData())) return true;
  return false;
}

// Descends through chosen sub-documents until one has none of its own; without any, rvData itself
// is the answer.
TCustomRVData* InnermostChosen(TCustomRVData* rvData) {
  while (TCustomRVData* chosen = rvData->GetChosenRVData()) rvData = chosen;
  return rvData;
}

// The walk that extracts a range of text: Remaining counts down to the range's start, then (collecting) to
// its end; a negative length never reaches it.
class TTextRangeWalk {
 public:
  TTextRangeWalk(int rangeStart, int rangeLength, QString& text)
      : FRemaining(rangeStart), FLength(rangeLength), FText(text) {}

  // True once the range is complete.
  bool Walk(TCustomRVData* rvData) {
    for (int i = 0; i < rvData->ItemCount(); ++i) {
      // The first item's break is left out here: at the root it does not count, and for a
      // sub-document the caller has already added one before calling Walk.
      const bool newLine = i > 0 && rvData->IsFromNewLine(i);
      if (HasSubDocuments(rvData, i)) {
        if (newLine) LineBreak();
        if (StartTest()) return true;
        if (ForEachSubDocument(rvData, i, [&](TCustomRVData* sub) {
              LineBreak();
              return Walk(sub);
            }))
          return true;
        LineBreak();
        if (StartTest()) return true;
        continue;
      }
      // Tested before the break is counted, so a range starting at the end of the previous item
      // includes the break, and one ending there stops without it.
      if (StartTest()) return true;
      if (newLine) {
        LineBreak();
        if (StartTest()) return true;
      }
      if (!IsTextItem(rvData, i)) {
        // The character is appended only if collecting was on before this step; the test that
        // follows may turn it on for what comes next.
        Step(1);
        if (FCollecting) FText += rvData->GetItemStyle(i) == rvsTab ? QChar(u'\t') : NonTextChar;
        if (StartTest()) return true;
      } else if (Text(rvData->GetItemTextW(i))) {
        return true;
      }
    }
    return false;
  }

 private:
  // A step that would jump over the range's start or end stops there: the range then starts after a CR LF
  // it would cut, and ends after it.
  void Step(int count) {
    if (FRemaining > 0 && FRemaining < count)
      FRemaining = 0;
    else
      FRemaining -= count;
  }
  void LineBreak() {
    Step(LineBreakLength);
    if (FCollecting) FText += LineBreakLength == 2 ? QStringLiteral("\r\n") : QStringLiteral("\r");
  }
  // Serves both ends of the range. The first time the counter reaches 0 it switches to collecting
  // and reloads the counter with the length; the second time it reports completion. A negative
  // length only moves further from 0, so collecting goes on to the end of the document.
  bool StartTest() {
    if (FRemaining != 0) return false;
    if (FCollecting) return true;
    FCollecting = true;
    FRemaining = FLength;
    return false;
  }
  // Cuts the item's text where the counter runs out, which can happen twice in one item. For
  // "abcdef" with start 2 and length 3, the first pass skips "ab" and reloads the counter with 3,
  // the second appends "cde" and returns true.
  bool Text(const QString& s) {
    qsizetype pos = 0;
    while (true) {
      const qsizetype rest = s.size() - pos;
      if (FRemaining < 0 || rest < FRemaining) {
        if (FCollecting) FText += s.mid(pos);
        FRemaining -= int(rest);
        return false;
      }
      if (FCollecting) FText += s.mid(pos, FRemaining);
      pos += FRemaining;
      FRemaining = 0;
      if (StartTest()) return true;
    }
  }

  int FRemaining;
  const int FLength;
  QString& FText;
  bool FCollecting = false;
};

}  // namespace

// With one-character breaks, a table that starts a line and has cells "ab" and "c", whose items
// start lines too, counts 1 + (1 + 2) + (1 + 1) + 1 = 7.
int GetItemLinearLength(TCustomRVData* rvData, int itemNo) {
  int length = rvData->IsFromNewLine(itemNo) ? LineBreakLength : 0;
  if (HasSubDocuments(rvData, itemNo)) {
    ForEachSubDocument(rvData, itemNo, [&](TCustomRVData* sub) {
      length += GetRVDataLinearLength(sub);
      return false;
    });
    return length + LineBreakLength;
  }
  if (!IsTextItem(rvData, itemNo)) return length + 1;
  // Unicode text is counted without being converted: the walk runs over every item before a position.
  const TCustomRVItemInfo* item = rvData->GetItem(itemNo);
  // The raw text holds two bytes per UTF-16 unit.
  if (item->ItemOptions & rvioUnicode) return length + int(item->ItemText.size() / 2);
  return length + int(rvData->GetItemTextW(itemNo).size());
}

int GetRVDataLinearLength(TCustomRVData* rvData) {
  int length = 0;
  for (int i = 0; i < rvData->ItemCount(); ++i) length += GetItemLinearLength(rvData, i);
  return length;
}

// Gives a zero-based count, to which the caller adds 1 for a text offset. In code page 932, two
// characters of which the second takes two bytes give 3.
int LinearCharsToItemOffs(TCustomRVData* rvData, int itemNo, int chars) {
  if (rvData->GetItemOptions(itemNo) & rvioUnicode) return chars;
  const QString text = rvData->GetItemTextW(itemNo).left(std::max(chars, 0));
  return int(UnicodeToCodePage(rvData->GetItemCodePage(itemNo), text).size());
}

// An offset in an item stored in a code page counts bytes, and linear positions count characters.
int ItemOffsToLinearChars(TCustomRVData* rvData, int itemNo, int offs) {
  if (offs <= 1 || (rvData->GetItemOptions(itemNo) & rvioUnicode)) return offs;
  const TRVRawByteString raw = rvData->GetItemTextR(itemNo);
  return int(CodePageToUnicode(rvData->GetItemCodePage(itemNo), raw.left(offs - 1)).size()) + 1;
}

// The count includes the document's own first break, which GetLinearSelection takes off again. For
// lines "abc" and "de" with one-character breaks, offset 2 in the second gives 4 + 1 + 2 - 1 = 6,
// hence index 5.
bool GetLinearPosition(TCustomRVData* rvData, TCustomRVData* targetRVData, int& pos, int offs, int itemNo) {
  pos = 0;
  if (rvData == targetRVData) {
    for (int i = 0; i < itemNo; ++i) pos += GetItemLinearLength(rvData, i);
    if (IsTextItem(rvData, itemNo)) {
      if (rvData->IsFromNewLine(itemNo)) pos += LineBreakLength;
      pos += ItemOffsToLinearChars(rvData, itemNo, offs) - 1;
    } else if (offs > 0) {
      // Any offset above 0 means behind the whole item, including its sub-documents and the break
      // after them.
      pos += GetItemLinearLength(rvData, itemNo);
    } else if (rvData->IsFromNewLine(itemNo)) {
      pos += LineBreakLength;
    }
    return true;
  }
  for (int i = 0; i < rvData->ItemCount(); ++i) {
    if (!HasSubDocuments(rvData, i)) {
      pos += GetItemLinearLength(rvData, i);
      continue;
    }
    if (rvData->IsFromNewLine(i)) pos += LineBreakLength;
    const bool found = ForEachSubDocument(rvData, i, [&](TCustomRVData* sub) {
      int subPos = 0;
      const bool hit = GetLinearPosition(sub, targetRVData, subPos, offs, itemNo);
      // Added on a miss as well, since a sub-document without the target contributes its full
      // length to the position.
      pos += subPos;
      return hit;
    });
    if (found) return true;
    pos += LineBreakLength;
  }
  return false;
}

// Consumes pos as it walks, and nested calls share the same counter, so after a miss in one
// sub-document the next continues with what is left. An index beyond the end answers false.
bool LinearToRVDataPos(TCustomRVData* rvData, int& pos, int& offs, int& itemNo, TCustomRVData*& targetRVData) {
  for (int i = 0; i < rvData->ItemCount(); ++i) {
    const bool newLine = i > 0 && rvData->IsFromNewLine(i);
    if (HasSubDocuments(rvData, i)) {
      if (newLine) pos -= LineBreakLength;
      if (pos == 0) {
        targetRVData = rvData;
        itemNo = i;
        offs = 0;
        return true;
      }
      if (ForEachSubDocument(rvData, i, [&](TCustomRVData* sub) {
            // Stands for the break of the sub-document's first item, which the nested call does
            // not subtract itself.
            pos -= LineBreakLength;
            return LinearToRVDataPos(sub, pos, offs, itemNo, targetRVData);
          }))
        return true;
      pos -= LineBreakLength;
      if (pos == 0) {
        targetRVData = rvData;
        itemNo = i;
        offs = 1;
        return true;
      }
      continue;
    }
    // The measured length includes the first item's break, which this walk does not count, so it
    // is taken out.
    const int length = GetItemLinearLength(rvData, i) - (i == 0 ? LineBreakLength : 0);
    // An index exactly at an item's end stays in that item. For lines "abc" and "de", index 3 is
    // offset 4 of the first, while index 5 leaves 2, loses 1 for the break and becomes offset 2 of
    // the second.
    if (length < pos) {
      pos -= length;
      continue;
    }
    if (newLine) pos -= LineBreakLength;
    offs = IsTextItem(rvData, i) ? LinearCharsToItemOffs(rvData, i, pos) + 1 : pos;
    // With two-character breaks an index can fall inside a break and leave pos negative; the clamp
    // puts it at the item's start.
    offs = std::clamp(offs, rvData->GetOffsBeforeItem(i), rvData->GetOffsAfterItem(i));
    targetRVData = rvData;
    itemNo = i;
    return true;
  }
  return false;
}

void GetLinearSelection(TCustomDaruZade& view, int& selStart, int& selLength) {
  selStart = selLength = 0;
  TCustomRVData* root = view.RVData.get();
  auto* chosen = dynamic_cast<TCustomRVFormattedData*>(InnermostChosen(root));
  if (!chosen) return;
  int startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
  chosen->GetSelectionBounds(startNo, startOffs, endNo, endOffs, false);
  if (startNo < 0 || endNo < 0) return;
  int start = 0, end = 0;
  GetLinearPosition(root, chosen, start, startOffs, startNo);
  GetLinearPosition(root, chosen, end, endOffs, endNo);
  selStart = start - LineBreakLength;
  // Both ends carry the extra first break, so it cancels out here.
  selLength = end - start;
}

void SetLinearSelection(TCustomDaruZade& view, int selStart, int selLength) {
  TCustomRVData* root = view.RVData.get();
  int startPos = selStart, startOffs = 0, startNo = -1;
  int endPos = selStart + selLength, endOffs = 0, endNo = -1;
  TCustomRVData *startData = nullptr, *endData = nullptr;
  // Both ends are resolved before Edit is called, so a range that cannot be selected opens no cell
  // editor.
  if (!LinearToRVDataPos(root, startPos, startOffs, startNo, startData) ||
      !LinearToRVDataPos(root, endPos, endOffs, endNo, endData) || startData != endData)
    return;
  auto* edited = dynamic_cast<TCustomRVFormattedData*>(startData->Edit());
  if (!edited) return;
  edited->SetSelectionBounds(startNo, startOffs, endNo, endOffs);
  edited->Invalidate();
}

void GetLinearTextRange(TCustomDaruZade& view, int rangeStart, int rangeLength, QString& text) {
  text.clear();
  // A zero length must not reach the walk's counter, where 0 means that a boundary has been
  // reached.
  if (rangeLength == 0) return;
  TTextRangeWalk(rangeStart, rangeLength, text).Walk(view.RVData.get());
}

// ---- The edit-control messages of the viewer

int64_t TCustomDaruZade::EMGetSel(int* start, int* end) {
  int selStart = 0, selLength = 0;
  GetLinearSelection(*this, selStart, selLength);
  const int first = std::min(selStart, selStart + selLength), last = std::max(selStart, selStart + selLength);
  if (start) *start = first;
  if (end) *end = last;
  // The end goes above the low 16 bits and the start into them: 3 and 10 give 10 * 65536 + 3 =
  // 655363. A start above 65535 is cut here, but arrives whole through the pointer.
  return int64_t(last) * 65536 + (first & 0xFFFF);
}

// A start of -1 clears the selection, and 0 with -1 selects everything. Otherwise an end before
// the start makes a backwards selection: 10 and 3 pass a length of -7.
void TCustomDaruZade::EMSetSel(int start, int end) {
  if (start == -1)
    RVData->Deselect(nullptr, true);
  else if (start == 0 && end == -1)
    RVData->SelectAll();
  else
    SetLinearSelection(*this, start, end - start);
  RVData->Invalidate();
}

int TCustomDaruZade::EMGetTextRange(int cpMin, int cpMax, std::span<char16_t> buffer) {
  // An empty buffer has no room even for the zero, and size - 1 would wrap around below.
  if (!buffer.data() || buffer.empty()) return 0;
  QString text;
  GetLinearTextRange(*this, cpMin, cpMax < 0 ? -1 : cpMax - cpMin, text);
  // The caller's buffer holds at most size - 1 characters and the zero.
  const size_t count = std::min(size_t(text.size()), buffer.size() - 1);
  std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), count, buffer.begin());
  buffer[count] = u'\0';
  // The terminating zero is not counted.
  return int(count);
}

}  // namespace tavrino::rv
