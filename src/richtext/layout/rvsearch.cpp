#include <string>
#include <vector>

#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvitem.h"
#include "richtext/layout/rvfdata.h"

namespace tavrino::rv {

namespace {

// Code units of the search's encoding: UTF-16 units, or ANSI bytes widened one to one.
using TUnits = std::u16string;

TUnits UnitsOfRaw(const QByteArray& raw, bool unicode) {
  TUnits u;
  if (unicode) {
    u.resize(size_t(raw.size() / 2));
    for (size_t i = 0; i < u.size(); ++i)
      u[i] = char16_t(uint8_t(raw[qsizetype(2 * i)]) | uint8_t(raw[qsizetype(2 * i + 1)]) << 8);
  } else {
    u.resize(size_t(raw.size()));
    for (size_t i = 0; i < u.size(); ++i) u[i] = char16_t(uint8_t(raw[qsizetype(i)]));
  }
  return u;
}

QByteArray AnsiOfUnits(const TUnits& u, size_t from, size_t count) {
  QByteArray bytes(qsizetype(count), '\0');
  for (size_t i = 0; i < count; ++i) bytes[qsizetype(i)] = char(u[from + i]);
  return bytes;
}

// A lead byte of the system's double-byte code page: it and the byte after it are one character.
bool IsLeadByte(char16_t b) { return b >= 0x81 && b <= 0xFE; }

// Case folding keeps the length: UTF-16 by simple per-character upper-casing, ANSI as the system code page
// does it (Latin letters only; double-byte characters, whose second byte may look like a letter, stay).
void Fold(TUnits& u, bool unicode) {
  if (unicode) {
    for (char16_t& c : u)
      if (!QChar::isSurrogate(c)) c = QChar(c).toUpper().unicode();
    return;
  }
  for (size_t i = 0; i < u.size(); ++i) {
    if (IsLeadByte(u[i]) && i + 1 < u.size()) {
      ++i;
      continue;
    }
    if (u[i] >= u'a' && u[i] <= u'z') u[i] = char16_t(u[i] - 32);
  }
}

// One item's share of the searched text.
struct TPiece {
  int ItemNo = -1;
  int BaseOffs = 1;  // the item offset where Text begins; 0 for a tab
  TUnits Text;       // in the search's encoding, not folded
  bool Converted = false;
  TRVCodePage CodePage = 0;  // of the item (or, for converted UTF-16 items, the default one)
  bool MultiByte = false;    // ANSI text of a double-byte code page
  // The item's characters just outside Text, when Text begins or ends inside the item: a whole word is bounded
  // by the item's text, not by where the search happens to start.
  TUnits Before, After;
};

class TSearcher {
 public:
  TSearcher(TCustomRVFormattedData& data, bool down, bool matchCase, bool wholeWord, bool unicode,
            const TRVRawByteString& s)
      : FData(data), FDown(down), FMatchCase(matchCase), FWholeWord(wholeWord), FUnicode(unicode) {
    Pattern = UnitsOfRaw(s, unicode);
    if (!matchCase) Fold(Pattern, unicode);
    FDefCodePage = data.GetDefaultCodePage();
  }

  TUnits Pattern;
  std::vector<TPiece> Run;

  bool PatternIsTab() const { return Pattern == u"\t"; }

  // The item's text from offset first up to (not including) offset last, in the search's encoding.
  TPiece TextPiece(int itemNo, int first, int last, bool withNeighbours = true) const {
    TPiece p;
    p.ItemNo = itemNo;
    p.BaseOffs = first;
    const TCustomRVItemInfo* item = FData.GetItem(itemNo);
    const bool itemUnicode = (item->ItemOptions & rvioUnicode) != 0;
    const int unit = itemUnicode ? 2 : 1;
    const int length = int(item->ItemText.size()) / unit;
    p.Converted = FUnicode != itemUnicode;
    p.CodePage = FUnicode ? (itemUnicode ? 0 : FData.GetItemCodePage(itemNo))
                          : (itemUnicode ? FDefCodePage : FData.GetItemCodePage(itemNo));
    auto units = [&](int from, int count) {
      const QByteArray raw = item->ItemText.mid(qsizetype(from - 1) * unit, qsizetype(std::max(0, count)) * unit);
      if (FUnicode && !itemUnicode) return UnitsOfRaw(AnsiToRawUnicode(p.CodePage, raw), true);
      if (!FUnicode && itemUnicode) return UnitsOfRaw(RawUnicodeToAnsi(p.CodePage, raw), false);
      return UnitsOfRaw(raw, FUnicode);
    };
    p.Text = units(first, last - first);
    p.MultiByte = !FUnicode && IsMultiByteCodePage(p.CodePage);
    if (!withNeighbours) return p;
    if (first > 1)
      p.Before = units(first - 1, 1);
    else if (const int prev = NeighbourText(itemNo, -1); prev >= 0)
      p.Before = TextPiece(prev, FData.ItemLength(prev), FData.ItemLength(prev) + 1, false).Text;
    if (last <= length)
      p.After = units(last, 1);
    else if (const int next = NeighbourText(itemNo, 1); next >= 0)
      p.After = TextPiece(next, 1, 2, false).Text;
    return p;
  }

  // The shown text item next to itemNo on its line (step -1 or 1), or -1: a word runs on across items of a line.
  int NeighbourText(int itemNo, int step) const {
    int i = itemNo + step;
    while (i >= 0 && i < FData.ItemCount() && FData.IsInvisibleItem(i)) i += step;
    if (i < 0 || i >= FData.ItemCount() || FData.GetItemStyle(i) < 0) return -1;
    return FData.IsFromNewLineSkippingInvisible(step < 0 ? itemNo : i) ? -1 : i;
  }

  TPiece TabPiece(int itemNo) const {
    TPiece p;
    p.ItemNo = itemNo;
    p.BaseOffs = 0;
    p.Text = u"\t";
    p.CodePage = FDefCodePage;
    return p;
  }

  // Searches the pieces as one text; a hit is mapped back to item positions. False without one.
  bool Find(const std::vector<TPiece>& pieces, int& startItemNo, int& startOffs, int& endItemNo, int& endOffs) {
    if (pieces.empty() || Pattern.empty()) return false;
    FText.clear();
    FCharStart.clear();
    FCodePages.clear();
    std::vector<size_t> starts;
    for (const TPiece& p : pieces) {
      starts.push_back(FText.size());
      TUnits t = p.Text;
      if (!FMatchCase) Fold(t, FUnicode);
      for (size_t i = 0; i < t.size(); ++i) {
        FCodePages.push_back(p.CodePage);
        bool charStart = true;
        // A byte after a lead byte that itself began a character is the second half of that character.
        if (p.MultiByte && i > 0) charStart = !(FCharStart.back() && IsLeadByte(t[i - 1]));
        FCharStart.push_back(charStart);
      }
      FText += t;
    }
    FCharStart.push_back(true);
    FBefore = pieces.front().Before.empty() ? 0 : pieces.front().Before.back();
    FBeforeCodePage = pieces.front().CodePage;
    FAfter = pieces.back().After.empty() ? 0 : pieces.back().After.front();
    FAfterCodePage = pieces.back().CodePage;
    const int pos = FDown ? FindForward(0) : FindBackward();
    if (pos < 0) return false;
    const size_t hitStart = size_t(pos), hitEnd = size_t(pos) + Pattern.size();
    size_t k = 0;
    while (k + 1 < pieces.size() && starts[k] + pieces[k].Text.size() <= hitStart) ++k;
    size_t m = k;
    while (m + 1 < pieces.size() && starts[m] + pieces[m].Text.size() < hitEnd) ++m;
    startItemNo = pieces[k].ItemNo;
    startOffs = pieces[k].BaseOffs + Measure(pieces[k], hitStart - starts[k]);
    endItemNo = pieces[m].ItemNo;
    endOffs = pieces[m].BaseOffs + Measure(pieces[m], hitEnd - starts[m]);
    return true;
  }

 private:
  // The length in the item's own encoding of the piece's first count units.
  int Measure(const TPiece& p, size_t count) const {
    if (!p.Converted) return int(count);
    if (FUnicode) {
      const QString prefix = QString::fromUtf16(p.Text.data(), qsizetype(count));
      return int(UnicodeToCodePage(p.CodePage, prefix).size());
    }
    return int(CodePageToUnicode(p.CodePage, AnsiOfUnits(p.Text, 0, count)).size());
  }

  bool IsDelimiter(char16_t c, TRVCodePage codePage) const {
    if (FUnicode) return FData.IsDelimiterW(c);
    // A byte of a double-byte character is part of a word.
    if (c >= 0x80 && IsMultiByteCodePage(codePage)) return false;
    return FData.IsDelimiterA(char(c), codePage);
  }
  // Outside the searched text: the item's own neighbour character, or nothing (a word edge).
  bool IsDelimiterAt(size_t i) const { return IsDelimiter(FText[i], FCodePages[i]); }
  bool IsWordEdgeBefore() const { return !FBefore || IsDelimiter(FBefore, FBeforeCodePage); }
  bool IsWordEdgeAfter() const { return !FAfter || IsDelimiter(FAfter, FAfterCodePage); }

  // 0: a hit; 1: not a word (skip the occurrence); 2: not on character boundaries (try one unit on).
  int Check(size_t pos) const {
    const size_t end = pos + Pattern.size();
    if (!FCharStart[pos] || !FCharStart[end]) return 2;
    if (!FWholeWord) return 0;
    if (pos > 0 ? !IsDelimiterAt(pos - 1) : !IsWordEdgeBefore()) return 1;
    if (end < FText.size() ? !IsDelimiterAt(end) : !IsWordEdgeAfter()) return 1;
    return 0;
  }

  int FindForward(size_t from) const {
    while (true) {
      const size_t pos = FText.find(Pattern, from);
      if (pos == TUnits::npos) return -1;
      const int check = Check(pos);
      if (check == 0) return int(pos);
      from = check == 1 ? pos + Pattern.size() : pos + 1;
    }
  }

  int FindBackward() const {
    int last = -1;
    size_t from = 0;
    for (int pos; (pos = FindForward(from)) >= 0; from = size_t(pos) + 1) last = pos;
    return last;
  }

  TCustomRVFormattedData& FData;
  bool FDown, FMatchCase, FWholeWord, FUnicode;
  TRVCodePage FDefCodePage = 0;
  TUnits FText;
  std::vector<bool> FCharStart;
  std::vector<TRVCodePage> FCodePages;
  char16_t FBefore = 0, FAfter = 0;
  TRVCodePage FBeforeCodePage = 0, FAfterCodePage = 0;
};

}  // namespace

void TCustomRVFormattedData::SrchStart(bool down, bool fromStart, bool smartStart, int& strt, int& offs) {
  if (fromStart) {
    strt = down ? GetFirstShownItemNo() : GetLastShownItemNo();
    offs = strt < 0 ? 0 : down ? GetOffsBeforeItem(strt) : GetOffsAfterItem(strt);
    return;
  }
  if (SelectionExists(true, false)) {
    int startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
    if (!smartStart) {
      StoreSelBounds(startNo, endNo, startOffs, endOffs, false);
      strt = endNo;
      offs = endOffs;
    } else {
      StoreSelBounds(startNo, endNo, startOffs, endOffs, true);
      if (down) {
        if (startOffs < GetOffsAfterItem(startNo)) {
          strt = startNo;
          offs = startOffs + 1;
        } else {
          strt = startNo + 1;
          offs = strt < ItemCount() ? GetOffsBeforeItem(strt) + 1 : 0;
        }
      } else {
        if (endOffs > GetOffsBeforeItem(endNo)) {
          strt = endNo;
          offs = endOffs - 1;
        } else {
          strt = endNo - 1;
          offs = strt >= 0 ? GetOffsAfterItem(strt) - 1 : 0;
        }
      }
    }
  } else {
    strt = down ? GetFirstItemVisible() : GetLastItemVisible();
    offs = strt < 0 ? 0 : down ? GetOffsBeforeItem(strt) : GetOffsAfterItem(strt);
  }
  if (strt < 0) strt = 0;
}

void TCustomRVFormattedData::SrchSelectIt(int startItemNo, int startOffs, int endItemNo, int endOffs, bool invert) {
  TRVSelectNewsHold news(this);
  BeforeCaretMove();
  DeselectPartiallySelectedItem(nullptr);
  if (invert)
    RestoreSelBounds(endItemNo, startItemNo, endOffs, startOffs);
  else
    RestoreSelBounds(startItemNo, endItemNo, startOffs, endOffs);
  if (FSelStartNo >= 0 && FSelStartNo < DrawItems->Count()) {
    const TRVDrawLineInfo* d = (*DrawItems)[FSelStartNo];
    ShowRectangle(d->Left, d->Top, d->Width, d->Height);
  }
  Invalidate();
  DoOnSelection(true);
  news.Announce();
}

bool TCustomRVFormattedData::SearchTextR(bool down, bool matchCase, bool wholeWord, bool fromStart, bool unicode,
                                         bool multiItem, bool smartStart, const TRVRawByteString& s) {
  if (s.isEmpty() || ItemCount() == 0 || (unicode && s.size() % 2 != 0)) return false;
  TSearcher searcher(*this, down, matchCase, wholeWord, unicode, s);

  auto select = [&](int startItemNo, int startOffs, int endItemNo, int endOffs) {
    if (auto* target = dynamic_cast<TCustomRVFormattedData*>(Edit())) {
      // A hit outside the cell being edited ends its editing.
      if (target == this) DestroyInplaceEditor();
      target->SrchSelectIt(startItemNo, startOffs, endItemNo, endOffs, !down);
    }
    return true;
  };
  auto searchPieces = [&](const std::vector<TPiece>& pieces) {
    int si = -1, so = 0, ei = -1, eo = 0;
    return searcher.Find(pieces, si, so, ei, eo) && select(si, so, ei, eo);
  };
  auto searchRun = [&] {
    const bool hit = searchPieces(searcher.Run);
    searcher.Run.clear();
    return hit;
  };
  // The sub-documents of an item from position first on. The current one continues from its selection;
  // the ones after it are searched whole.
  auto searchSubDocs = [&](TCustomRVItemInfo* item, TRVSubRVDataPos first) {
    std::unique_ptr<TRVStoreSubRVData> store;
    TCustomRVData* sub = item->GetSubRVData(store, first);
    bool whole = first != rvdChosenDown && first != rvdChosenUp;
    while (sub) {
      // An edited cell's content is in its editor's document.
      auto* formatted = dynamic_cast<TCustomRVFormattedData*>(sub->GetRVData());
      if (formatted &&
          formatted->SearchTextR(down, matchCase, wholeWord, whole || fromStart, unicode, multiItem, smartStart, s)) {
        item->ChooseSubRVData(store.get());
        return true;
      }
      whole = true;
      sub = item->GetSubRVData(store, down ? rvdNext : rvdPrev);
    }
    return false;
  };

  TCustomRVItemInfo* current = nullptr;
  if (!fromStart) {
    current = GetChosenItem();
    if (!current) current = FPartialSelectedItem;
    if (current && searchSubDocs(current, down ? rvdChosenDown : rvdChosenUp)) return true;
  }

  int strt = -1, offs = 0;
  SrchStart(down, fromStart, smartStart, strt, offs);
  if (strt < 0 || strt >= ItemCount()) return false;

  if (current && GetItem(strt) == current) {
    strt += down ? 1 : -1;
    if (strt < 0 || strt >= ItemCount()) return false;
  } else if (GetItemStyle(strt) >= 0 && !IsInvisibleItem(strt)) {
    const int length = ItemLength(strt);
    const int from = std::clamp(offs, 1, length + 1);
    TPiece piece = down ? searcher.TextPiece(strt, from, length + 1) : searcher.TextPiece(strt, 1, from);
    if (multiItem) {
      searcher.Run.push_back(std::move(piece));
    } else if (searchPieces({piece})) {
      return true;
    }
    strt += down ? 1 : -1;
  }

  if (down) {
    for (int i = strt; i < ItemCount(); ++i) {
      if (IsInvisibleItem(i)) continue;
      if (multiItem && IsFromNewLineSkippingInvisible(i) && searchRun()) return true;
      const int style = GetItemStyle(i);
      if (style == rvsTab) {
        if (multiItem)
          searcher.Run.push_back(searcher.TabPiece(i));
        else if (searcher.PatternIsTab())
          return select(i, 0, i, 1);
      } else if (style < 0) {
        if (multiItem && searchRun()) return true;
        if (searchSubDocs(GetItem(i), rvdFirst)) return true;
      } else {
        TPiece piece = searcher.TextPiece(i, 1, ItemLength(i) + 1);
        if (multiItem)
          searcher.Run.push_back(std::move(piece));
        else if (searchPieces({piece}))
          return true;
      }
    }
    return multiItem && searchRun();
  }

  if (multiItem && !searcher.Run.empty() && IsFromNewLineSkippingInvisible(searcher.Run.front().ItemNo) &&
      searchRun())
    return true;
  for (int i = strt; i >= 0; --i) {
    if (IsInvisibleItem(i)) continue;
    const int style = GetItemStyle(i);
    if (style == rvsTab) {
      if (multiItem)
        searcher.Run.insert(searcher.Run.begin(), searcher.TabPiece(i));
      else if (searcher.PatternIsTab())
        return select(i, 0, i, 1);
    } else if (style < 0) {
      if (multiItem && searchRun()) return true;
      if (searchSubDocs(GetItem(i), rvdLast)) return true;
    } else {
      TPiece piece = searcher.TextPiece(i, 1, ItemLength(i) + 1);
      if (multiItem)
        searcher.Run.insert(searcher.Run.begin(), std::move(piece));
      else if (searchPieces({piece}))
        return true;
    }
    if (multiItem && (i == 0 || IsFromNewLineSkippingInvisible(i)) && searchRun()) return true;
  }
  return multiItem && searchRun();
}

}  // namespace tavrino::rv
