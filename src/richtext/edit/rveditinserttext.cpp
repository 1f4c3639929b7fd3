// Text inserted at the caret: cut at line ends, form feeds and tabs into text items, tab items and
// paragraphs; the first piece goes in through the insertion core (which splits the caret's item), the others
// straight into the item list, all recorded as one insertion; the ends join their neighbours and only the
// touched paragraphs are laid out again. Also the two structural edits at the caret and word selection.
#include <QFile>
#include <algorithm>
#include <exception>

#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvfinally.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

// The working state of one text insertion.
class TRVTextInserter {
 public:
  // Settles once what holds for the whole insertion: the form text must have for the current
  // style, and how tabs are handled. With SpacesInTab at 4 a tab is expanded inside the text; at 0
  // or below it becomes an item of its own.
  TRVTextInserter(TRVEditRVData& data, bool autoTag, bool caretBefore)
      : D(data), AutoTag(autoTag), CaretBefore(caretBefore) {
    const TRVStyle* style = D.GetRVStyle();
    SpacesInTab = style ? style->SpacesInTab : 0;
    TabsAsItems = SpacesInTab <= 0;
    const int actual = D.GetActualCurStyleNo();
    Unicode = style && actual >= 0 && actual < style->TextStyles().Count() &&
              style->TextStyles().GetItem(actual)->Unicode;
    StyleCodePage = D.GetStyleCodePage(actual);
    PageBreaksAllowed = D.SupportsPageBreaks();
    // The paragraphs to lay out again, taken before anything changes.
    if (!D.NotFormatted() && D.CaretOffs >= 0 && D.CaretOffs < int(D.CharEnds.size())) {
      // The draw items of the caret's paragraph are remembered here because Finish needs the old
      // layout's range. Without a layout or a valid caret they stay -1, and Finish formats the
      // whole document.
      D.CaretDrawItemNo = D.CharEnds[size_t(D.CaretOffs)].DrawItemNo;
      D.GetParaBoundsEx(D.CaretDrawItemNo, D.CaretDrawItemNo, ParaFirstDI, ParaLastDI, true);
    }
  }

  // A piece of item text (already in the raw form of the current style). False: the insertion stops.
  bool AddText(const TRVRawByteString& text) {
    // An empty piece counts only at the start or after a line end. "a\n" therefore gives "a" and
    // an empty paragraph, while the empty piece after the tab in "a\t" is dropped.
    if (text.isEmpty() && !NewLine && !FirstPiece) return true;
    return Add(D.CreateTextItem(int32_t{0}, D.FCurParaStyleNo, false, false, D.FCurTextStyleNo), text);
  }

  bool AddTab() {
    auto tab = std::make_unique<TRVTabItemInfo>(&D);
    tab->FTextStyleNo = D.FCurTextStyleNo;
    tab->ParaNo = D.FCurParaStyleNo;
    const bool added = Add(std::move(tab), TRVRawByteString());
    NewLine = false;
    return added;
  }

  // Only notes how the next piece begins; nothing is inserted until Add takes that piece. True
  // asks for a new line in the same paragraph, false for a new paragraph.
  void BreakLine(bool insideParagraph) {
    NewLine = true;
    LineBreak = insideParagraph;
  }
  void BreakPage() {
    // Where page breaks are not supported, a form feed still ends the paragraph through BreakLine,
    // but no page break is set.
    if (PageBreaksAllowed) PageBreak = true;
  }

  void Finish();

  // Raising before Finish recorded them, the items put in here without a record go again: the guard around
  // the insertion takes back only what was recorded.
  ~TRVTextInserter() {
    // The count is compared with the one at construction, so an ordinary return drops nothing,
    // even if the inserter was created while another exception was in flight. The first piece is
    // left out, because the insertion core recorded it.
    if (!Recorded && std::uncaught_exceptions() > FExceptions) D.DropUnrecordedItems(First + 1, Unrecorded);
  }

  // A tag is either a number or a string; 0 and the empty string both count as no tag.
  static bool NoTag(const TRVTag& tag) {
    if (const auto* i = std::get_if<int32_t>(&tag)) return *i == 0;
    return std::get<QString>(tag).isEmpty();
  }

  TRVEditRVData& D;
  bool AutoTag, CaretBefore;
  bool Unicode = false, TabsAsItems = false, PageBreaksAllowed = true;
  int SpacesInTab = 0;
  TRVCodePage StyleCodePage = 0;
  // NewLine, LineBreak and PageBreak describe the piece still to come, and Add clears them once it
  // has used them.
  bool NewLine = false, LineBreak = false, PageBreak = false, FirstPiece = true, FullReformat = false;
  // Set only when the first piece is refused. Later pieces cannot be refused, so an insertion
  // stops before anything is in or runs to its end, unless something raises.
  bool Stopped = false;

 private:
  int FExceptions = std::uncaught_exceptions();
  bool Recorded = false;
  int Unrecorded = 0;  // the items put in after First so far
  bool Add(std::unique_ptr<TCustomRVItemInfo> item, TRVRawByteString text);

  // First and Last are the item indexes of the inserted run, both ends included. Marker is the
  // index of the list marker that begins the caret's paragraph, or -1. It lies before First, so
  // later insertions do not shift it.
  int First = -1, Last = -1, ItemsAdded = 0, Marker = -1;
  int ParaFirstDI = -1, ParaLastDI = -1;
  TRVRawByteString SplitText;
};

// Takes over one piece. The first goes through InsertItemAtCaret, which may split the caret's item
// and makes its own undo record; the rest go straight into the list behind it, unrecorded until
// Finish.
bool TRVTextInserter::Add(std::unique_ptr<TCustomRVItemInfo> item, TRVRawByteString text) {
  if (Stopped) return false;
  if (PageBreak) {
    item->SetPageBreakBefore(true);
    PageBreak = false;
  }
  if (FirstPiece) {
    FirstPiece = false;
    int newListNo = -1, added = 0, itemNo = -1;
    bool fr = false;
    item->ParaNo = D.FCurParaStyleNo;
    if (D.FPartialSelectedItem || !D.InsertItemAtCaret(item, text, false, newListNo, fr, added, itemNo, false,
                                                       AutoTag, SplitText) ||
        itemNo < 0) {
      D.Beep();
      Stopped = true;
      // Lets the caller learn of the refusal, since the text methods themselves return nothing.
      D.FTextRefused = true;
      return false;
    }
    ItemsAdded += added;
    FullReformat = FullReformat || fr;
    First = Last = itemNo;
    const int paraStart = D.GetFirstParaItem(itemNo);
    Marker = D.GetItem(paraStart)->StyleNo == rvsListMarker ? paraStart : -1;
    // A line end before the first piece has no meaning: that piece goes in at the caret, wherever
    // in the paragraph this is.
    NewLine = LineBreak = false;
    return true;
  }
  ++Last;
  ++ItemsAdded;
  if (!NewLine || LineBreak || Marker < 0) {
    item->SetSameAsPrev(!NewLine);
    if (NewLine && LineBreak) item->SetBR(true);
    // A piece that goes on in the paragraph takes the style of the item before it, so that one
    // paragraph does not hold two styles. Last was already raised, hence Last - 1.
    if (!NewLine) item->ParaNo = D.GetItem(Last - 1)->ParaNo;
  } else {
    // A new paragraph of a list starts with its own marker.
    bool fr = false;
    // A copy told it is in may raise: it is in all the same, and goes with the other unrecorded items.
    const int count = D.ItemCount();
    // Counts by the change in the item count, and also on an exception, so that a marker already
    // in the list is dropped with the rest.
    const auto placed = RVFinally([&] { Unrecorded += D.ItemCount() - count; });
    D.InsertMarkerCopy(Marker, Last, false, false, fr);
    FullReformat = FullReformat || fr;
    TCustomRVItemInfo* marker = D.GetItem(Last);
    // The marker is now the paragraph's first item, so it must carry the page break, and the text
    // goes on behind it. With First at 4 and "a\nb" in a list, the marker copy lands at 5 and "b"
    // at 6.
    marker->SetPageBreakBefore(item->PageBreakBefore());
    item->SetPageBreakBefore(false);
    item->SetSameAsPrev(true);
    item->ParaNo = marker->ParaNo;
    ++Last;
    ++ItemsAdded;
  }
  // Only text items without a tag of their own inherit the caret's tag, and only where the two
  // styles allow it. The first piece does not pass here: AutoTag went with it into the insertion
  // core.
  if (AutoTag && NoTag(item->Tag) && D.FCurTagStyleNo >= 0 && item->StyleNo >= 0 &&
      D.CanInheritTag(D.GetActualStyle(item.get()), D.FCurTagStyleNo))
    item->Tag = CopyItemTag(D.FCurTag, D.TagsArePChars());
  item->Inserting(&D, text, false);
  // The list takes ownership here; the plain pointer is kept for the call to Inserted below.
  TCustomRVItemInfo* raw = item.release();
  D.ItemList().InsertObject(Last, text, raw);
  // Counted before Inserted is called: if that raises, the item is already in the list and the
  // destructor must drop it as well.
  ++Unrecorded;
  raw->Inserted(&D, Last);
  NewLine = LineBreak = false;
  return true;
}

// Must be called once, after the last piece. The order matters: record the items, join the right
// edge, then the left, lay out, and place the caret last. Joining from the right keeps First valid
// until the left edge is reached.
void TRVTextInserter::Finish() {
  // First is still -1 when no piece went in.
  if (First < 0) return;
  bool fr = false;
  Recorded = true;
  if (Last > First) {
    // The items are already in the list. The first call returns the undo record for their range
    // and the second takes it; with First at 4 and Last at 6 the range is two items from 5.
    TRVUndoInsertItemsInfo* ui = D.Do_InsertItems(First + 1, Last - First);
    D.Do_InsertItems(First + 1, Last - First, ui, fr);
    FullReformat = FullReformat || fr;
  }
  // Text offsets count from 1, so 1 is before the first character and the length plus 1 is behind
  // the last.
  int caretOffs = CaretBefore ? 1 : D.GetOffsAfterItem(Last);
  // Worked out before the right join. A single piece that joins on both sides ends up in one item,
  // and its edit event is then sent once, by the left edge, instead of twice.
  const bool singleJoins =
      First == Last && First > 0 && D.CanMergeAdjacentItems(First - 1, D.GetItem(First - 1), D.GetItem(First), false, true);
  // Right edge: the text that followed the caret.
  if (Last + 1 < D.ItemCount() && D.CanMergeAdjacentItems(Last, D.GetItem(Last), D.GetItem(Last + 1), false, true)) {
    // Copied before Do_Concate, which merges this item away. It is the old text reported to the
    // event when no item was split.
    const TRVRawByteString followerText = D.GetItem(Last + 1)->ItemText;
    D.Do_Concate(Last);
    if (D.GetItem(Last)->StyleNo >= 0) {
      if (!singleJoins) D.CallItemTextEditEvent(SplitText.isEmpty() ? followerText : SplitText, Last);
      D.GetItem(Last)->ClearWordPainters(0);
    } else if (!CaretBefore) {
      caretOffs = 0;
    }
    --ItemsAdded;
  } else if (!SplitText.isEmpty() && Last + 1 < D.ItemCount()) {
    D.CallItemTextEditEvent(SplitText, Last + 1);
  }
  // Left edge: the text before the caret.
  int joinPos = 0;
  // Tested again rather than taken from singleJoins, which is false for several pieces, and
  // because the right join may have changed this item.
  if (First > 0 && D.CanMergeAdjacentItems(First - 1, D.GetItem(First - 1), D.GetItem(First), false, true)) {
    const bool prevText = D.GetItem(First - 1)->StyleNo >= 0;
    const int length = prevText ? D.ItemLength(First - 1) : 0;
    const TRVRawByteString prevText0 = D.GetItem(First - 1)->ItemText;
    // The caret moves along only if it stands in the item being joined. "X" put between "ab" and
    // "cd" has the caret at 2, plus 2 for "ab" gives 4, just before "c" in "abXcd". With several
    // pieces and the caret behind them, it is in another item and keeps its offset.
    if (prevText && (CaretBefore || First == Last)) caretOffs += length;
    joinPos = length;
    D.Do_Concate(First - 1);
    // The join removed one item, so both indexes move down by one.
    --First;
    --Last;
    if (D.GetItem(First)->StyleNo < 0)
      caretOffs = 1;
    else
      D.CallItemTextEditEvent(SplitText.isEmpty() ? prevText0 : SplitText, First);
    D.GetItem(First)->ClearWordPainters(joinPos);
    --ItemsAdded;
  } else if (!SplitText.isEmpty() && First > 0) {
    D.CallItemTextEditEvent(SplitText, First - 1);
  }
  // Content that needs more than the document's width can widen the document, so laying out only
  // the touched paragraphs would not be enough.
  FullReformat = FullReformat || D.CalculateMinItemsWidthPlusEx(First, Last) > D.DocumentWidth;
  bool WholeLaidOut = true;
  if (ParaFirstDI < 0) {
    D.TCustomRVFormattedData::Format_(false, true, false, 0, D.GetFormatCanvas(), false, false, false, false, false);
    D.Invalidate();
  } else {
    // ItemsAdded has been corrected by the joins, since the layout needs the net change in item
    // count to renumber what follows.
    WholeLaidOut = D.Reformat_(FullReformat, ParaFirstDI, ParaLastDI, ItemsAdded);
  }
  // The caret is placed only after the layout, because its position is an index into CharEnds,
  // which belongs to the layout.
  D.SetCaretToItem(CaretBefore ? First : Last, caretOffs);
  D.ChangeCaret(false, true, false, true);
  // After a partial layout, the markers further down still show their old numbers if the text went
  // into a list.
  if (!WholeLaidOut && D.GetItem(D.GetFirstParaItem(First))->StyleNo == rvsListMarker)
    D.UpdateRangeAfterMarkersOrSeq(First, Last);
  // joinPos is the length of the text before the joint, so joinPos + 1 is the first inserted
  // character. Without a join it is 1.
  D.LaterSetBackLiveSpellingTo(First, joinPos + 1, true);
  D.DoAfterFormatAndCaretPositioning(true);
}

// ---- text

void TRVEditRVData::InsertTextA_(const TRVAnsiString& text, bool autoTag, bool caretBefore, TRVCodePage codePage) {
  if (text.isEmpty()) {
    Invalidate();
    return;
  }
  // A text-edit handler raising where the text joins its neighbours takes the insertion back.
  TRVEditRollback rollback(*this);
  // Declared after the rollback guard and so destroyed before it: the unrecorded items leave the
  // list first, and the guard then undoes the recorded ones on a matching list.
  TRVTextInserter ins(*this, autoTag, caretBefore);
  // Code page 0 stands for the one of the current style.
  if (codePage == 0) codePage = ins.StyleCodePage;
  auto flush = [&](qsizetype from, qsizetype to) {
    TRVAnsiString piece = text.mid(from, to - from);
    // Tabs are expanded while the piece is still 8-bit; the conversion to UTF-16 comes after.
    if (!ins.TabsAsItems) piece = ExpandTabsA(piece, ins.SpacesInTab);
    return ins.AddText(ins.Unicode ? AnsiToRawUnicode(codePage, piece) : piece);
  };
  qsizetype cut = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\n' && c != '\r' && c != '\f' && !(c == '\t' && ins.TabsAsItems)) continue;
    // The text before the separator goes in first, even when empty: that is how "a\n\nb" gets its
    // empty middle paragraph. False means the first piece was refused, and Finish must not run.
    if (!flush(cut, i)) return;
    if (c == '\n' || c == '\r') {
      ins.BreakLine(false);
      const char partner = c == '\n' ? '\r' : '\n';
      // Both "\r\n" and "\n\r" count as one line end, while "\n\n" is two.
      if (i + 1 < text.size() && text[i + 1] == partner) ++i;
    } else if (c == '\f') {
      ins.BreakLine(false);
      ins.BreakPage();
    } else if (!ins.AddTab()) {
      return;
    }
    cut = i + 1;
  }
  if (!flush(cut, text.size())) return;
  ins.Finish();
}

void TRVEditRVData::InsertTextW_(const TRVRawByteString& text, bool autoTag, bool caretBefore) {
  CheckRawUnicodeLength(text);
  // Copied into 16-bit units, as the raw bytes need not be aligned for them and the buffer must be
  // writable for ApplyUnicodeBOM.
  std::u16string units(size_t(text.size() / 2), u'\0');
  if (!units.empty()) memcpy(units.data(), text.constData(), size_t(text.size()));
  size_t start = 0;
  // A byte order mark reads as 0xFEFF in this machine's order and as 0xFFFE when the bytes are
  // swapped. ApplyUnicodeBOM moves `p`, and `start` follows it.
  if (!units.empty() && (units[0] == 0xFEFF || units[0] == 0xFFFE)) {
    char16_t* p = units.data();
    ApplyUnicodeBOM(p, int(units.size()));
    start = size_t(p - units.data());
  }
  // Reached for empty text and also when nothing is left behind the mark; the document is only
  // repainted.
  if (start >= units.size()) {
    Invalidate();
    return;
  }
  // A text-edit handler raising where the text joins its neighbours takes the insertion back.
  TRVEditRollback rollback(*this);
  TRVTextInserter ins(*this, autoTag, caretBefore);
  auto flush = [&](size_t from, size_t to) {
    TRVRawByteString piece(reinterpret_cast<const char*>(units.data() + from), qsizetype((to - from) * 2));
    if (!ins.TabsAsItems) piece = ExpandTabsRawW(piece, ins.SpacesInTab);
    // Text for a style that is not Unicode is converted with that style's code page; there is no
    // code page parameter as in InsertTextA_.
    return ins.AddText(ins.Unicode ? piece : RawUnicodeToAnsi(ins.StyleCodePage, piece));
  };
  bool lastWasLineBreak = false;
  size_t cut = start;
  for (size_t i = start; i < units.size(); ++i) {
    const char16_t c = units[i];
    const bool separator = c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v' || c == 0x2028 || c == 0x2029 ||
                           (c == u'\t' && ins.TabsAsItems);
    if (!separator) continue;
    if (!flush(cut, i)) return;
    switch (c) {
      case u'\n':
      case u'\r': {
        ins.BreakLine(false);
        lastWasLineBreak = false;
        const char16_t partner = c == u'\n' ? u'\r' : u'\n';
        if (i + 1 < units.size() && units[i + 1] == partner) ++i;
        break;
      }
      case u'\f':
        // A form feed takes the kind of the last line end. In "a\vb\fc", "c" starts a new page but
        // stays in the paragraph of "a"; in "a\nb\fc" it starts a new paragraph.
        ins.BreakLine(lastWasLineBreak);
        ins.BreakPage();
        break;
      case u'\v':
      case 0x2028:
        ins.BreakLine(true);
        // Kept until a real paragraph end comes, not just for the next character.
        lastWasLineBreak = true;
        break;
      case 0x2029:
        ins.BreakLine(false);
        lastWasLineBreak = false;
        break;
      default:
        if (!ins.AddTab()) return;
    }
    cut = i + 1;
  }
  if (!flush(cut, units.size())) return;
  ins.Finish();
}

// ---- reading text

bool TRVEditRVData::InsertTextFromStream(QIODevice& stream, bool oem, bool autoTag, TRVCodePage codePage) {
  // False stands for an exception while reading or inserting. An empty stream and a refused
  // insertion both answer True; the refusal is told by FTextRefused.
  try {
    TRVAnsiString s = stream.readAll();
    if (s.isEmpty()) return true;
    // Null characters are replaced, so they do not get into the document's text.
    s.replace('\0', '?');
    // OEM text goes through Unicode to the ANSI code page, because InsertTextA_ takes one code
    // page for all of its text.
    if (oem) s = UnicodeToCodePage(CP_ACP, CodePageToUnicode(CP_OEMCP, s));
    InsertTextA_(s, autoTag, false, codePage);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Unlike the 8-bit reader it takes no code page, and it leaves a byte order mark for InsertTextW_
// to handle.
bool TRVEditRVData::InsertTextFromStreamW(QIODevice& stream, bool autoTag) {
  try {
    const TRVRawByteString s = stream.readAll();
    if (s.isEmpty()) return true;
    InsertTextW_(s, autoTag, false);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// A file that cannot be opened answers False with the document unchanged; an open one is closed
// when `file` goes out of scope.
bool TRVEditRVData::InsertTextFromFile(const QString& fileName, bool oem, bool autoTag, TRVCodePage codePage) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return InsertTextFromStream(file, oem, autoTag, codePage);
}

bool TRVEditRVData::InsertTextFromFileW(const QString& fileName, bool autoTag) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return InsertTextFromStreamW(file, autoTag);
}

// ---- structural edits at the caret

void TRVEditRVData::SplitAtCaret() {
  if (NotFormatted() || CaretOffs < 0 || CaretOffs >= int(CharEnds.size())) return;
  CaretDrawItemNo = CharEnds[size_t(CaretOffs)].DrawItemNo;
  const int itemNo = (*DrawItems)[CaretDrawItemNo]->ItemNo;
  const int offs = GetCaretItemOffs(CaretOffs);
  // Both halves must hold text. With "abcd", offsets 2 to 4 split it; 1 and 5 are its ends and
  // would leave an empty item.
  if (GetItem(itemNo)->StyleNo < 0 || offs <= 1 || offs > ItemLength(itemNo)) return;
  if (IsProtected(itemNo, rvprModifyProtect)) {
    Beep();
    return;
  }
  Deselect(nullptr, true);
  BeginUndoSequence(rvutModifyItem, true);
  SetUndoGroupMode(true);
  // Ends group mode on the way out, also when a step below raises.
  const auto groupOff = RVFinally([this] { SetUndoGroupMode(false); });
  TCustomRVItemInfo* item = GetItem(itemNo);
  // The tail is copied before it is deleted. For "abcd" at offset 3 it is 4 - 3 + 1 = 2
  // characters, "cd", and the item keeps "ab".
  const TRVRawByteString tail = ItemTextCopy(item->ItemText, offs, ItemLength(itemNo) - offs + 1, item->ItemOptions);
  Do_DeleteSubstring(itemNo, offs, -1);
  std::unique_ptr<TCustomRVItemInfo> copy = CopyTextItemForSplit(*GetItem(itemNo));
  // Keeps the new item in the same paragraph: the text looks unchanged but is now two items.
  copy->SetSameAsPrev(true);
  bool fr = false;
  Do_InsertItem(itemNo + 1, tail, std::move(copy), false, fr);
  FormatParas(CaretDrawItemNo, CaretDrawItemNo, 1);
  LaterSetBackLiveSpellingTo(itemNo, 0, true);
  // The caret stays with the first half: offset 3 is now the end of "ab".
  SetCaretToItem(itemNo, offs);
  ChangeCaret(false, true, false, false);
  DoAfterFormatAndCaretPositioning(true);
}

void TRVEditRVData::InsertPageBreak() {
  // Without a caret there is no paragraph to break.
  if (NotFormatted() || GetCurItemNo() < 0) return;
  Deselect(nullptr, true);
  BeginUndoSequence(rvutInsertPageBreak, true);
  SetUndoGroupMode(true);
  // A paragraph that may not be broken refuses the page break: no undo step stands for it.
  const auto groupOff = RVFinally([this] {
    SetUndoGroupMode(false);
    EndUndoSequence();
  });
  const int item = GetCurItemNo();
  const int offs = GetOffsetInCurItem();
  const auto isMarker = [this](int i) { return i >= 0 && i < ItemCount() && GetItem(i)->StyleNo == rvsListMarker; };
  const bool atItemStart = offs <= GetOffsBeforeItem(item);
  // In a list the paragraph starts with its marker, so the item right behind the marker also
  // counts as the paragraph's start.
  const bool afterMarker = isMarker(item - 1) && !IsParaStart(item);
  const bool atDocStart = atItemStart && (item == 0 || (item == 1 && isMarker(0)));
  const int paraFirst = afterMarker ? item - 1 : item;
  const bool hasBreak = atItemStart && (IsParaStart(item) || afterMarker) && GetItem(paraFirst)->PageBreakBefore();
  // A paragraph whose start holds the caret can simply take the page break. It is split first when
  // the caret is further in, at the document's start, where nothing precedes the break, or where
  // the paragraph already has a break and a second one needs a paragraph of its own.
  const bool breakPara = !(atItemStart && (IsParaStart(item) || afterMarker)) || atDocStart || hasBreak;
  if (breakPara && !OnEnterPress_(false, false)) return;
  int target = GetCurItemNo();
  // If the caret's paragraph kept its old break, the new one goes to the paragraph made before it.
  // Target 7 becomes 6, or 5 when item 5 is that paragraph's list marker.
  if (hasBreak && GetItem(target)->PageBreakBefore()) target = std::max(0, target - (isMarker(target - 2) ? 2 : 1));
  bool fr = false, f = false;
  // The line break mark is taken off first, so the item begins a real paragraph when the page
  // break is set on it.
  Do_BR(target, false, f);
  fr = fr || f;
  Do_PageBreak(target, true);
  Reformat(fr, true, false, GetCurItemNo(), true);
  Change();
  Invalidate();
}

// ---- word selection

void TRVEditRVData::SelectCurrentWord() {
  PrepareForEdit();
  if (NotFormatted() || CaretOffs < 0 || CaretOffs >= int(CharEnds.size())) return;
  const int itemNo = GetCurItemNo();
  const TCustomRVItemInfo* item = GetItem(itemNo);
  // Only text items have words; on a picture or a tab the selection stays as it was.
  if (item->StyleNo < 0) return;
  const int offs = GetOffsetInCurItem();
  const int length = ItemLength(itemNo);
  const TRVCodePage codePage = GetItemCodePage(itemNo);
  const TRVRawByteString& s = item->ItemText;
  // Looks at the character to the right of the caret and goes on to the item's end at most. In
  // "one two" with the caret at 6, between "t" and "w", `end` runs to 8.
  int end = offs;
  while (end <= length && !IsItemTextDelimiter(s, end, codePage, item->ItemOptions)) ++end;
  // Looks at the character to the left, so here `start` stops at 5 and "two" is selected. With
  // delimiters on both sides neither bound moves and the selection is empty.
  int start = offs;
  while (start > 1 && !IsItemTextDelimiter(s, start - 1, codePage, item->ItemOptions)) --start;
  SetSelectionBounds(itemNo, std::max(start, 1), itemNo, end);
  Invalidate();
}

// ---- the control

void TCustomDaruZadeEdit::InsertPageBreak() {
  // Page breaks belong to the main document, never to a table cell: asked of the document with a cell open or of
  // the cell's own editor.
  if (InplaceEditEditor() || !EditData().SupportsPageBreaks()) {
    // The hook is optional, so it is tested before the call.
    if (RVBeepHook) RVBeepHook();
    return;
  }
  // Permission is asked here and not in the document's own InsertPageBreak, so code calling that
  // one directly has to ask first.
  if (BeforeChange(false)) EditData().InsertPageBreak();
}

}  // namespace tavrino::rv
