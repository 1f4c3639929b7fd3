// Line formatting: items become draw items on lines (breaking, tabs, floats, full-width items), and each
// line is finished (tabs, alignment, justification, line spacing, right-to-left order, floats).
#include <QTextBoundaryFinder>
#include <algorithm>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvlinebreak.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvmultidraw.h"
#include "richtext/document/rvrectitem.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/layout/rvfontcache.h"
#include "richtext/layout/rvlinestate.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

inline constexpr char16_t kSoftHyphen = 0x00AD;

// Only strongly right-to-left characters count, Arabic letters included. Digits, spaces and
// punctuation give false, which lets ReorderBiDiLine fall back to the direction of the text style.
bool IsRTLChar(QChar c) {
  const QChar::Direction d = c.direction();
  return d == QChar::DirR || d == QChar::DirAL;
}

}  // namespace

// The steps of line formatting for one item, sharing the pass state.
class TRVLineFormatter {
 public:
  // Holds references and no state of its own, so a formatter can be made for a single call;
  // whatever must survive until the next item lives in the shared state.
  TRVLineFormatter(TCustomRVFormattedData& data, TRVLineFormattingState& state, TRVScreenAndDevice& sad)
      : D(data), S(state), Sad(sad), Style(*data.GetRVStyle()), GI(Style.GraphicInterface()) {}

  void FormatItem(const TRVRawByteString& displayText, int itemNo, int length);
  void StartNewLine(int itemNo, bool continuation);
  void FinishLine(bool lastLineOfPara, int& extra);
  void ApplyPendingTab();

 private:
  // Text
  void FormatText(const TRVRawByteString& displayText, int itemNo, int length);
  void ApplyTextStyle(int styleNo, int paraNo);
  int Measure(const QString& u, const QByteArray& a, bool unicode, int from, int count, int* height = nullptr);
  int FitCount(const QString& u, const QByteArray& a, bool unicode, int from, int remaining, int avail, bool wrap,
               TRVItemOptions options);
  int BackToCluster(const QString& u, int from, int count) const;
  int ClusterLength(const QString& u, int from) const;
  int FindBreak(const QString& u, const QByteArray& a, bool unicode, int from, int remaining, int fit, bool retry);
  bool ContinuesFromPrevious(int itemNo);
  bool WordRunsOn(int itemNo);
  int RunWidthAfter(int itemNo, int& chars);
  void AddTextPiece(int itemNo, int offs, int length, const QString& u, const QByteArray& a, bool unicode,
                    bool fromNewLine, bool justify);
  TRVDrawLineInfo* AddDrawItem(std::unique_ptr<TRVDrawLineInfo> dli, int itemNo, bool fromNewLine, bool fromNewPara);
  void PlaceOnLine(TRVDrawLineInfo& dli, int ascent, int descent, bool absAligned, int paraNo);
  // The formatting canvas, for items and measurements that apply fonts of their own. With a cache that keeps a
  // canvas per text style, S.Canvas is that style's canvas and must keep its font.
  TCanvas* ScratchCanvas() const { return S.FontCache ? S.FontCache->Canvas() : S.Canvas; }
  // The canvas font was changed behind the cache's back: the next text style is applied again.
  void ForgetTextStyle() {
    // Both records must go, since either one left standing could skip applying the font again:
    // ApplyTextStyle compares the first and the low-resource cache the second.
    S.CurTextStyle = -1;
    if (S.FontCache) S.FontCache->LastTextStyle = -1;
  }

  // Non-text
  void PlaceInlineItem(int itemNo);
  void PlaceFullLineItem(int itemNo);
  void SizeNonText(TCustomRVItemInfo* item, TRVDrawLineInfo& dli, int docWidth, int& hShift, int& desc);
  void PlaceFloatingItem(int& y, int dItemNo);
  void PlaceLineFloats(int lineFirst, int extra);
  void ApplyFloatsToLine(int itemNo);

  // Lines
  int LineFirst() const;
  void GetLineIndents(int itemNo, bool firstLine, int& firstIndent, int& rightIndent, int& leftIndent);
  void AlignAbsoluteItems(int lineFirst, int& lowerExtra);
  void ReorderBiDiLine(int lineFirst);
  bool DrawItemStartsWithSpace(int n) const;
  bool IsWrap(int paraNo) const;
  bool Printing() const { return (D.GetFlags() & rvflPrinting) != 0; }
  int DX(TRVStyleLength v) const { return Style.GetAsDevicePixelsX(v, &Sad); }
  int DY(TRVStyleLength v) const { return Style.GetAsDevicePixelsY(v, &Sad); }
  TParaInfo* Para(int paraNo) const { return Style.ParaStyles().Items(paraNo); }
  TRVDrawLineInfo* DI(int n) const { return (*D.DrawItems)[n]; }

  TCustomRVFormattedData& D;
  TRVLineFormattingState& S;
  TRVScreenAndDevice& Sad;
  TRVStyle& Style;
  TRVGraphicInterface& GI;
};

// ---------------------------------------------------------------------------------------------------------------
// Common helpers

bool TRVLineFormatter::IsWrap(int paraNo) const { return S.WordWrap && !Para(paraNo)->Options.Has(rvpaoNoWrap); }

int TRVLineFormatter::LineFirst() const {
  int i = S.Count - 1;
  while (i > 0 && !DI(i)->FromNewLine) --i;
  return i;
}

void TRVLineFormatter::ApplyTextStyle(int styleNo, int paraNo) {
  // The metrics in the state go with CurTextStyle, so nothing is done while the style stays the
  // same; ForgetTextStyle forces a fresh apply.
  if (styleNo == S.CurTextStyle && S.Canvas) return;
  S.FontCache->CurParaBiDiMode = D.GetParaBiDiMode(paraNo);
  TRVFontInfoCacheItem* m = S.FontCache->GetStyleMetrics(styleNo);
  S.Canvas = m->Canvas;
  S.TextMetric = m->TextMetric;
  S.TextVOffset = m->VerticalOffset;
  S.EmptyLineHeight = m->EmptyLineHeight;
  S.HyphenWidth = m->HyphenWidth;
  S.CurTextStyle = styleNo;
  const TFontInfo* font = m->FontInfo;
  // Text with a direction, its own or its paragraph's, has no character spacing, as the cache's font says.
  if ((Sad.ppixScreen != Sad.ppixDevice || Sad.ppiyScreen != Sad.ppiyDevice) &&
      S.FontCache->CurParaBiDiMode == rvbdUnspecified)
    font->ApplyDeviceCharSpacing(*S.Canvas, Style, Sad, S.Precision);
}

// Width of count characters from the 1-based position from, soft hyphens and invisible characters taking no
// room; the height of the text when asked.
int TRVLineFormatter::Measure(const QString& u, const QByteArray& a, bool unicode, int from, int count, int* height) {
  QSize size;
  if (count <= 0) {
    if (height) *height = S.EmptyLineHeight;
    return 0;
  }
  if (unicode) GetTextWidthW(*S.Canvas, QStringView(u).mid(from - 1, count), GI, size);
  else GI.GetTextExtentPoint32_A(*S.Canvas, QByteArrayView(a).sliced(from - 1, count), size);
  if (height) *height = ScaleDownFromPrecision(size.height(), S.Precision);
  return ScaleDownFromPrecision(size.width(), S.Precision);
}

// Returns the largest count, up to the given one, that does not cut a grapheme. For a letter with
// a combining accent, a count of 1 falls between the two and becomes 0.
int TRVLineFormatter::BackToCluster(const QString& u, int from, int count) const {
  if (count <= 0) return count;
  const QString rest = u.mid(from - 1);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, rest);
  finder.setPosition(count);
  if (finder.isAtBoundary()) return count;
  const qsizetype p = finder.toPreviousBoundary();
  return p < 0 ? 0 : static_cast<int>(p);
}

int TRVLineFormatter::ClusterLength(const QString& u, int from) const {
  const QString rest = u.mid(from - 1);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, rest);
  const qsizetype p = finder.toNextBoundary();
  return p <= 0 ? 1 : static_cast<int>(p);
}

// How many of the remaining characters fit into avail pixels: the whole text measured first, then an
// interpolation search between a count that fits and one that does not.
int TRVLineFormatter::FitCount(const QString& u, const QByteArray& a, bool unicode, int from, int remaining,
                               int avail, bool wrap, TRVItemOptions options) {
  if (!wrap) return remaining;
  int limit = remaining;
  if (S.MaxLineChars > 0) {
    // CharsOnLine already includes earlier items on this line, so the limit applies to the line
    // and not to the item.
    if (S.CharsOnLine >= S.MaxLineChars) return 0;
    limit = std::min(limit, S.MaxLineChars - S.CharsOnLine);
  }
  // Tests the last of count characters. A piece ending in a soft hyphen shows a hyphen at the
  // break and needs room for it.
  auto endsInSoftHyphen = [&](int count) { return unicode && count > 0 && u[from - 2 + count] == kSoftHyphen; };
  int fit = 0;
  if (!Printing() && !S.Precision) {
    int wHigh = Measure(u, a, unicode, from, remaining);
    if (wHigh <= avail) {
      fit = remaining;
    } else {
      // low is a count that fits and high one that does not. Ten characters of 10 pixels in a room
      // of 45 first guess 4, which fits at 40; the next guess is clamped to 5, is too wide at 50,
      // and the search ends with 4.
      int low = 0, wLow = 0, high = remaining;
      while (high > low + 1) {
        // Equal widths at both ends would divide by zero.
        if (wHigh == wLow) ++wHigh;
        int guess = low + static_cast<int>(static_cast<int64_t>(high - low) * (avail - wLow) / (wHigh - wLow));
        // Strictly between the bounds, so each round narrows the range and the loop ends.
        guess = std::clamp(guess, low + 1, high - 1);
        int w = Measure(u, a, unicode, from, guess);
        if (endsInSoftHyphen(guess)) w += S.HyphenWidth;
        if (w == avail) {
          low = guess;
          break;
        }
        if (w < avail && w > 0) {
          low = guess;
          wLow = w;
        } else {
          high = guess;
          wHigh = w;
        }
      }
      fit = low;
      if (unicode) {
        // Text cut just before a soft hyphen would leave the hyphen to the next line, so one more
        // character is given up.
        if (fit < remaining && fit > 0 && u[from - 1 + fit] == kSoftHyphen) --fit;
        fit = BackToCluster(u, from, fit);
      }
    }
  } else {
    QSize size;
    const QByteArray raw = unicode ? StringToRawUnicode(QStringView(u).mid(from - 1, remaining))
                                   : a.mid(from - 1, remaining);
    const int scaled = ScaleUpToPrecision(avail, S.Precision);
    GetTextFit(*S.Canvas, raw, GI, size, options, nullptr, fit, scaled);
    if (unicode && fit > 0) {
      if (endsInSoftHyphen(fit) && Measure(u, a, unicode, from, fit) + S.HyphenWidth > avail) --fit;
      if (fit < remaining && fit > 0 && u[from - 1 + fit] == kSoftHyphen) --fit;
      fit = BackToCluster(u, from, fit);
    }
  }
  return std::clamp(fit, 0, limit);
}

// A break opportunity in the remaining text at or before the fit position: the 0-based index of the last
// character that stays, or -1.
int TRVLineFormatter::FindBreak(const QString& u, const QByteArray& a, bool unicode, int from, int remaining,
                                int fit, bool retry) {
  if (unicode) {
    const QStringView rest = QStringView(u).mid(from - 1, remaining);
    return FindLineBreakBackward(rest, fit, fit == remaining - 1, retry);
  }
  // Index fit is the first character beyond the edge, and a space there may still end the line. In
  // "ab cd ef" with 5 fitting, index 5 is that space and is returned; with 4 fitting the search
  // goes back to index 2.
  const int last = fit < remaining - 1 ? fit : fit - 1;
  for (int k = last; k >= 0; --k)
    if (a[from - 1 + k] == ' ') return k;
  return -1;
}

// Whether the word that ends item itemNo runs on into the next shown item (a break between them not allowed).
bool TRVLineFormatter::WordRunsOn(int itemNo) {
  if (Style.LineWrapMode != rvWrapNormal) return false;
  int runItem = itemNo, runOffs = 0;
  D.FindUnbreakableRunEnd(runItem, runOffs);
  return runItem > itemNo;
}

// Starts from the previous shown text item and asks where its unbreakable run ends. If that is
// beyond this item, or inside it past the first position, the first word here is the tail of a
// word begun earlier and should not be moved away on its own.
bool TRVLineFormatter::ContinuesFromPrevious(int itemNo) {
  if (Style.LineWrapMode != rvWrapNormal) return false;
  const int prev = D.GetPrevShownItemNo(itemNo);
  if (prev < 0 || D.GetItem(prev)->StyleNo < 0) return false;
  int runItem = prev, runOffs = 0;
  D.FindUnbreakableRunEnd(runItem, runOffs);
  return runItem > itemNo || (runItem == itemNo && runOffs > D.GetOffsBeforeItem(itemNo));
}

// The width the word ending item itemNo still needs in the items after it (-1 when it ends in the item);
// chars receives their characters (1 per non-text item).
int TRVLineFormatter::RunWidthAfter(int itemNo, int& chars) {
  chars = 0;
  int runItem = itemNo, runOffs = 0;
  D.FindUnbreakableRunEnd(runItem, runOffs);
  if (runItem <= itemNo) return -1;
  const int savedStyle = S.CurTextStyle;
  const int paraNo = D.GetItemPara(itemNo);
  int width = 0;
  for (int j = itemNo + 1; j <= runItem; ++j) {
    if (D.IsInvisibleItem(j)) continue;
    TCustomRVItemInfo* item = D.GetItem(j);
    if (item->StyleNo >= 0) {
      const int len = D.ItemLength(j);
      const int count = j == runItem ? runOffs - 1 : len;
      if (count <= 0) continue;
      const bool unicode = (item->ItemOptions & rvioUnicode) != 0;
      const TRVRawByteString display = D.ItemDisplayText(j);
      ApplyTextStyle(D.GetActualStyle(item), paraNo);
      const QString u = unicode ? RawUnicodeView(display) : QString();
      width += Measure(u, display, unicode, 1, std::min(count, len));
      chars += count;
    } else {
      if (j == runItem && runOffs <= D.GetOffsBeforeItem(j)) continue;
      auto dli = std::make_unique<TRVDrawLineInfo>();
      int hShift = 0, desc = 0;
      SizeNonText(item, *dli, D.TextWidth, hShift, desc);
      width += dli->Width + hShift;
      chars += 1;
    }
  }
  if (S.CurTextStyle != savedStyle && savedStyle >= 0) {
    ForgetTextStyle();
    ApplyTextStyle(savedStyle, paraNo);
  }
  return width;
}

TRVDrawLineInfo* TRVLineFormatter::AddDrawItem(std::unique_ptr<TRVDrawLineInfo> dli, int itemNo, bool fromNewLine,
                                               bool fromNewPara) {
  dli->ItemNo = itemNo;
  dli->FromNewLine = fromNewLine;
  dli->FromNewPara = fromNewPara;
  // A line start records whether floats can reach into the line, and the rest of the line copies
  // it; hit testing uses it to decide how far back to look for floats.
  if (fromNewLine) dli->FloatingAboveUsed = S.MovedByFloats || (S.Floats && S.Floats->Count() > 0);
  else if (S.Count > 0) dli->FloatingAboveUsed = DI(S.Count - 1)->FloatingAboveUsed;
  TRVDrawLineInfo* raw = dli.get();
  // Inserted at S.Count and not appended, so draw items standing behind that index are kept and
  // move up by one.
  D.DrawItems->Insert(S.Count, std::move(dli));
  TCustomRVItemInfo* item = D.GetItem(itemNo);
  if (!D.ShareItems() && (S.Count == 0 || DI(S.Count - 1)->ItemNo != itemNo)) item->DrawItemNo = S.Count;
  ++S.Count;
  return raw;
}

// Vertical placement of a draw item joining the open line.
void TRVLineFormatter::PlaceOnLine(TRVDrawLineInfo& dli, int ascent, int descent, bool absAligned, int paraNo) {
  const TParaInfo* para = Para(paraNo);
  const bool exact = para->LineSpacingType == rvlsLineHeightExact;
  const bool atLeast = para->LineSpacingType == rvlsLineHeightAtLeast;
  // An absolutely aligned item does not decide the baseline. It is put in provisionally, and
  // AlignAbsoluteItems gives it its final top when the line ends.
  if (absAligned) {
    S.HasAbsAligned = true;
    ascent = 0;
  }
  // The first item sets the baseline. S.Descent still holds what lies below the previous baseline,
  // paragraph spacing included: baseline 100, descent 5 and ascent 15 give 120.
  if (S.LineEmpty) {
    int a = ascent, d = absAligned ? 0 : descent;
    if (exact) {
      a = S.ExactAbove;
      d = S.ExactBelow;
    } else if (atLeast) {
      a = std::max(a, S.ExactAbove);
      d = std::max(d, S.ExactBelow);
    }
    S.Ascent = a;
    S.BaseLine += S.Descent + a;
    S.Descent = d;
    S.LineEmpty = false;
  } else if (!exact) {
    // A taller item pushes the baseline down and takes the earlier items along. With ascent 15 and
    // baseline 120, an ascent of 25 moves them by 10 to baseline 130, and the new item's top is
    // 105. The new item is already in the list and is left out, as its top is set last.
    if (ascent > S.Ascent) {
      const int diff = ascent - S.Ascent;
      for (int i = LineFirst(); i < S.Count; ++i)
        if (DI(i) != &dli) DI(i)->Top += diff;
      S.BaseLine += diff;
      S.Ascent = ascent;
    }
    if (!absAligned) S.Descent = std::max(S.Descent, descent);
  }
  dli.Top = S.BaseLine - ascent;
}

// ---------------------------------------------------------------------------------------------------------------
// Lines

void TRVLineFormatter::GetLineIndents(int itemNo, bool firstLine, int& firstIndent, int& rightIndent,
                                      int& leftIndent) {
  const int paraNo = D.GetItemParaSkippingInvisible(itemNo);
  const TParaInfo* para = Para(paraNo);
  leftIndent = para->LeftIndent;
  rightIndent = para->RightIndent;
  firstIndent = 0;
  const int paraStart = D.GetParaStartSkippingInvisible(itemNo);
  if ((D.State & rvstFirstParaAborted) && paraStart == D.GetFirstShownItemNo()) firstLine = false;
  const TRVListLevel* level = GetParaListLevel(D, paraStart);
  // A list level replaces the paragraph indent on the reading side: the marker's indent on the
  // first line, the level's left indent on the others. The paragraph's first-line indent is not
  // used then.
  if (level) {
    const bool rtl = D.GetParaBiDiMode(paraNo) == rvbdRightToLeft;
    const int edge = firstLine ? level->MarkerIndent : level->LeftIndent;
    if (rtl) rightIndent = edge;
    else leftIndent = edge;
  } else if (firstLine && !D.GetItem(itemNo)->GetBoolValue(rvbpFullWidth) && !(D.GetItem(itemNo)->ItemOptions & rvioBR)) {
    firstIndent = para->FirstIndent;
  }
}

// Closes the open line and prepares the next one. continuation tells a wrap inside running text
// from a forced start, and just a wrap trims the trailing space and widens a soft hyphen. The old
// line has to be complete before the new indents are stored, because ApplyPendingTab and
// FinishLine still read the old LineLeft and LineWidth.
void TRVLineFormatter::StartNewLine(int itemNo, bool continuation) {
  // A wrapped line loses the space it ends in.
  if (continuation && !S.SpaceSkipped && S.Count > 0) {
    const int n = S.Count - 1;
    TRVDrawLineInfo* d = DI(n);
    TCustomRVItemInfo* item = D.GetItem(d->ItemNo);
    const bool afterMarker = n > 0 && D.GetItem(DI(n - 1)->ItemNo)->StyleNo == rvsListMarker;
    // A lone space that begins its line (or follows a list marker) stays.
    const bool lone = d->Length == 1 && (d->FromNewLine || afterMarker);
    if (item->StyleNo >= 0 && d->Length > 0 && !lone &&
        ItemTextCharIsSpace(item->ItemText, d->Offs + d->Length - 1, item->ItemOptions)) {
      // A longer piece is shortened. A piece that is nothing but the space is removed if the item
      // has another draw item before it; otherwise it stays with length 0, so the item keeps a
      // draw item.
      if (d->Length > 1 || n == 0 || DI(n - 1)->ItemNo != d->ItemNo) {
        --d->Length;
        const int style = D.GetActualStyle(item);
        const int cur = S.CurTextStyle;
        ApplyTextStyle(style, item->ParaNo);
        const bool unicode = (item->ItemOptions & rvioUnicode) != 0;
        const TRVRawByteString piece =
            ItemTextCopy(D.ItemDisplayText(d->ItemNo), d->Offs, d->Length, item->ItemOptions);
        d->Width = Measure(unicode ? RawUnicodeView(piece) : QString(), piece, unicode, 1, d->Length);
        if (cur >= 0) ApplyTextStyle(cur, D.GetItemPara(itemNo));
      } else {
        D.DrawItems->Delete(n);
        --S.Count;
      }
      S.SpaceSkipped = true;
    }
  }
  // A soft hyphen at the end of a wrapped line is drawn as a hyphen.
  if (continuation && S.Count > 0) {
    TRVDrawLineInfo* d = DI(S.Count - 1);
    TCustomRVItemInfo* item = D.GetItem(d->ItemNo);
    const bool shown = (D.GetOptions() & rvoShowSpecialCharacters) && !(D.State & rvstNoSpecialCharacters) &&
                       (RVShownSpecialCharacters & rvscSoftHyphen);
    if (item->StyleNo >= 0 && (item->ItemOptions & rvioUnicode) && d->Length > 0 && !shown) {
      const QString text = RawUnicodeView(item->ItemText);
      // Offs is 1-based: with Offs 5 and Length 3 the last character is at index 6.
      const int last = d->Offs + d->Length - 2;
      if (last >= 0 && last < text.size() && text[last] == kSoftHyphen) d->Width += S.HyphenWidth;
    }
  }
  // The pending tab comes first, because alignment in FinishLine works from the right edge of the
  // last draw item.
  ApplyPendingTab();
  int extra = 0;
  // NewLineFollows is true when the next line is a forced one, so the line closed here counts as a
  // last line and is not justified.
  FinishLine(S.NewLineFollows, extra);
  S.BaseLine += extra;

  const bool paraStart = !continuation && D.IsParaStartSkippingInvisible(itemNo);
  int fi = 0, ri = 0, li = 0;
  GetLineIndents(itemNo, paraStart, fi, ri, li);
  S.FirstIndent = DX(fi);
  S.RightIndent = DX(ri);
  S.LeftIndent = DX(li);
  // Paragraph spacing is stored in Descent: it enters LineTop below, and the baseline once the
  // first item is placed.
  if (S.NewLineFollows && paraStart) {
    const int prev = D.GetPrevShownItemNo(itemNo);
    if (prev >= 0) S.Descent += DY(Para(D.GetItemParaSkippingInvisible(prev))->SpaceAfter());
    S.Descent += DY(Para(D.GetItemParaSkippingInvisible(itemNo))->SpaceBefore());
  }
  S.LineTop = S.BaseLine + S.Descent;
  const int paraNo = D.GetItemParaSkippingInvisible(itemNo);
  const int t = IsWrap(paraNo) ? D.TextWidth : D.DocumentWidth;
  S.LineWidth = t - S.LeftIndent - S.RightIndent;
  S.MinLeft = Sad.LeftMargin + S.LeftIndent;
  S.MaxRight = Sad.LeftMargin + t - S.RightIndent;
  if (!continuation && S.ClearIgnore) S.ClearIgnore->Clear();
  S.MovedByFloats = false;
  ApplyFloatsToLine(itemNo);
  S.CharsOnLine = 0;
  S.HasFloats = S.HasAbsAligned = false;
  S.LineEmpty = true;
  S.X = 0;
  const TParaInfo* para = Para(paraNo);
  if (para->LineSpacingType == rvlsLineHeightAtLeast || para->LineSpacingType == rvlsLineHeightExact) {
    // Fixed line heights are split 80 to 20 around the baseline, with a minimum of 4: a height of
    // 20 gives 16 above and 4 below.
    const int v = std::max(DY(para->LineSpacing), 4);
    S.ExactAbove = RV_Round(v * 0.8);
    S.ExactBelow = v - S.ExactAbove;
  }
}

// Narrows the new line to the band the floats leave free (and moves it below them when it must).
void TRVLineFormatter::ApplyFloatsToLine(int itemNo) {
  if (S.Floats) {
    TCustomRVItemInfo* item = D.GetItem(itemNo);
    S.LineWidth += S.FirstIndent;
    int y = S.LineTop, left = Sad.LeftMargin + S.LeftIndent;
    const int minWidth = D.CalculateMinLineWidth(itemNo, &Sad, ScratchCanvas());
    const bool clearLeft = item->ClearLeft() || item->PageBreakBefore();
    const bool clearRight = item->ClearRight() || item->PageBreakBefore();
    S.Floats->AdjustLineSize(S.MinLeft, minWidth, S.MaxRight, y, left, S.LineWidth, true, clearLeft, clearRight,
                             S.ClearIgnore.get());
    // What depends on the line's position follows the band: the left indent is taken from the
    // band's left edge, and the baseline moves by the same distance as LineTop, since PlaceOnLine
    // builds on it.
    S.LeftIndent = left - Sad.LeftMargin;
    ForgetTextStyle();
    S.MovedByFloats = y != S.LineTop;
    S.BaseLine += y - S.LineTop;
    S.LineTop = y;
  }
  // The first-line indent moves the left edge in and shortens the line equally, which keeps the
  // right edge in place.
  S.LineWidth -= S.FirstIndent;
  S.LineLeft = Sad.LeftMargin + S.LeftIndent + S.FirstIndent;
}

// AddTextPiece cuts justified text in front of spaces, so a draw item starting with one marks a
// gap that can be stretched.
bool TRVLineFormatter::DrawItemStartsWithSpace(int n) const {
  const TRVDrawLineInfo* d = DI(n);
  const TCustomRVItemInfo* item = D.GetItem(d->ItemNo);
  return item->StyleNo >= 0 && d->Length > 0 && ItemTextCharIsSpace(item->ItemText, d->Offs, item->ItemOptions);
}

// Right and centre tabs get their width when the text after them is complete. For a tab at 100
// with no width, text ending at 140 and a tab position of 200, a right tab grows by 60 and the
// text ends at 200; a centre tab grows by 80 and the text runs from 180 to 220.
void TRVLineFormatter::ApplyPendingTab() {
  if (S.PendingTab < 0) return;
  TRVDrawLineInfo* tab = DI(S.PendingTab);
  TRVDrawLineInfo* last = DI(S.Count - 1);
  const int p = std::min(S.PendingTabPos, S.LineLeft + S.LineWidth);
  int d = S.PendingTabAlign == rvtaRight ? p - (last->Left + last->Width)
                                         : (2 * p - tab->Left - tab->Width - last->Left - last->Width) / 2;
  // Text too long for the tab position keeps its place instead of moving back over the tab.
  d = std::max(d, 0);
  tab->Width += d;
  for (int i = S.PendingTab + 1; i < S.Count; ++i) DI(i)->Left += d;
  S.X += d;
  S.PendingTab = -1;
}

// Works on the draw items of the last line in a fixed order: absolutely aligned items, line
// spacing, horizontal alignment, visual order, floats. The later steps use tops and lefts the
// former ones settled. extra returns the height the caller must add to BaseLine before starting
// the next line.
void TRVLineFormatter::FinishLine(bool lastLineOfPara, int& extra) {
  extra = 0;
  if (S.NoLineYet) {
    S.NoLineYet = false;
    return;
  }
  if (S.Count == 0) return;
  const int lastNo = S.Count - 1;
  TRVDrawLineInfo* last = DI(lastNo);
  if (D.GetItem(last->ItemNo)->GetBoolValue(rvbpFullWidth)) return;
  const int first = LineFirst();
  const int paraNo = D.GetItemParaSkippingInvisible(last->ItemNo);
  const TParaInfo* para = Para(paraNo);
  TRVAlignment align = para->Alignment;
  const TRVBiDiMode bidi = D.GetParaBiDiMode(paraNo);
  // Paragraphs with a direction are not justified but aligned to their reading side.
  if (align == rvaJustify && bidi == rvbdLeftToRight) align = rvaLeft;
  else if (align == rvaJustify && bidi == rvbdRightToLeft) align = rvaRight;
  int free = S.LineLeft + S.LineWidth - (last->Left + last->Width);
  int shift = 0;
  // On an overfull line free is negative: right alignment lets the text stick out at the left,
  // while centring keeps it at the line's start.
  if (align == rvaRight) shift = free;
  else if (align == rvaCenter) shift = std::max(free / 2, 0);

  int absExtra = 0;
  if (S.HasAbsAligned) AlignAbsoluteItems(first, absExtra);

  // Line spacing.
  int top = INT_MAX, bottom = INT_MIN;
  const bool exactType = para->LineSpacingType == rvlsLineHeightExact;
  switch (para->LineSpacingType) {
    case rvlsPercent:
      // Percent spacing looks at text only, so a tall picture does not enlarge the gap. Text 20
      // high at 150 percent gives 10 extra; values under 50 are ignored.
      if (para->LineSpacing != 100 && para->LineSpacing >= 50) {
        for (int i = first; i <= lastNo; ++i)
          if (D.GetItem(DI(i)->ItemNo)->StyleNo >= 0) {
            top = std::min(top, DI(i)->Top);
            bottom = std::max(bottom, DI(i)->Top + DI(i)->Height);
          }
        if (top <= bottom) extra = (bottom - top) * (para->LineSpacing - 100) / 100;
      }
      break;
    case rvlsSpaceBetween:
      if (para->LineSpacing >= 0) extra = DY(para->LineSpacing);
      break;
    default: {
      for (int i = first; i <= lastNo; ++i) {
        top = std::min(top, DI(i)->Top);
        bottom = std::max(bottom, DI(i)->Top + DI(i)->Height);
      }
      // Fills the line up to its fixed extent. With 16 above and 4 below, baseline 116 and a box
      // from 104 to 120, 4 are added above and 0 below. An exact line can get negative values,
      // which an at-least line cuts to 0.
      int above = S.ExactAbove + top - S.BaseLine;
      if (!exactType) above = std::max(above, 0);
      if (above != 0)
        for (int i = first; i <= lastNo; ++i) DI(i)->SetExtraSpaceAbove(above);
      extra = S.ExactBelow + S.BaseLine - bottom;
      if (!exactType) extra = std::max(extra, 0);
      break;
    }
  }
  if (extra != 0)
    for (int i = first; i <= lastNo; ++i) DI(i)->SetExtraSpaceBelow(extra);
  // The spacing of an at-least or exact line is part of the line, but a tall absolutely aligned item below
  // an at-least line is not: dropping it would let the next line paint over the item.
  if (exactType) extra = 0;
  else if (para->LineSpacingType == rvlsLineHeightAtLeast) extra = absExtra;
  else extra += absExtra;

  if (align != rvaJustify || lastLineOfPara) {
    for (int i = lastNo; i >= first; --i) DI(i)->Left += shift;
  } else {
    // Only text behind the last tab is stretched, so that tab positions hold. The scan stops
    // before the line's first draw item, whose leading space is not counted as a gap.
    int stop = lastNo;
    int spaces = 0;
    for (; stop > first && D.GetItem(DI(stop)->ItemNo)->StyleNo != rvsTab; --stop)
      if (DrawItemStartsWithSpace(stop)) ++spaces;
    for (int i = stop + 1; i <= lastNo; ++i) {
      TRVDrawLineInfo* d = DI(i);
      if (spaces > 0 && DrawItemStartsWithSpace(i)) {
        // Dividing anew at each gap spreads the remainder: 10 pixels over 3 gaps become 3, 3 and
        // 4, so the line ends exactly at the edge.
        const int add = free / spaces;
        d->SetSpaceAtLeft(add);
        d->Width += add;
        free -= add;
        --spaces;
      }
      if (!d->FromNewLine) d->Left = DI(i - 1)->Left + DI(i - 1)->Width;
    }
  }
  ReorderBiDiLine(first);
  if (S.HasFloats) PlaceLineFloats(first, absExtra);
}

// Items at the line's absolute top, bottom or middle go to the band the other items of the line span.
void TRVLineFormatter::AlignAbsoluteItems(int lineFirst, int& lowerExtra) {
  const int lastNo = S.Count - 1;
  const TParaInfo* para = Para(D.GetItemParaSkippingInvisible(DI(lastNo)->ItemNo));
  const bool exact = para->LineSpacingType == rvlsLineHeightExact;
  const bool atLeast = para->LineSpacingType == rvlsLineHeightAtLeast;
  auto vAlignOf = [&](int i) -> int {
    auto* rect = dynamic_cast<TRVRectItemInfo*>(D.GetItem(DI(i)->ItemNo));
    return rect ? rect->VAlign : rvvaBaseline;
  };
  auto isAbs = [&](int i) {
    const int v = vAlignOf(i);
    return v == rvvaAbsTop || v == rvvaAbsBottom || v == rvvaAbsMiddle;
  };
  int bandTop, bandBottom;
  if (exact || atLeast) {
    // For fixed line heights the band is the line box, which items on an at-least line can still
    // extend; for other spacing types it is the span of the items that are not absolutely aligned.
    bandTop = S.BaseLine - S.ExactAbove;
    bandBottom = S.BaseLine + S.ExactBelow;
  } else {
    bandTop = bandBottom = DI(lineFirst)->Top;
  }
  int lowest = INT_MIN;
  if (!exact)
    for (int i = lineFirst; i <= lastNo; ++i)
      if (!isAbs(i)) {
        bandTop = std::min(bandTop, DI(i)->Top);
        bandBottom = std::max(bandBottom, DI(i)->Top + DI(i)->Height);
      }
  int highest = INT_MAX;
  for (int i = lineFirst; i <= lastNo; ++i) {
    if (!isAbs(i)) continue;
    TRVDrawLineInfo* d = DI(i);
    switch (vAlignOf(i)) {
      case rvvaAbsTop: d->Top = bandTop; break;
      case rvvaAbsBottom: d->Top = bandBottom - d->Height; break;
      default: d->Top = (bandTop + bandBottom - d->Height) / 2; break;
    }
    highest = std::min(highest, d->Top);
  }
  // An item that sticks out at the top would run into the line above, so the whole line moves
  // down. In a band from 100 to 120, a bottom-aligned item 50 high starts at 70; all tops and the
  // baseline move by 30.
  if (!exact && highest < bandTop) {
    const int diff = bandTop - highest;
    for (int i = lineFirst; i <= lastNo; ++i) DI(i)->Top += diff;
    S.BaseLine += diff;
  }
  for (int i = lineFirst; i <= lastNo; ++i) lowest = std::max(lowest, DI(i)->Top + DI(i)->Height);
  // The band moved too if the line did. What still hangs below it becomes lowerExtra: a
  // top-aligned item 50 high in a band from 100 to 120 leaves 30.
  const int bandBottomNow = (!exact && highest < bandTop) ? bandBottom + (bandTop - highest) : bandBottom;
  lowerExtra = std::max(lowest - bandBottomNow, 0);
}

// Visual order of a line in a paragraph with a reading direction: runs of the other direction are laid
// out as a whole, each draw item keeping the gap it had before it.
void TRVLineFormatter::ReorderBiDiLine(int lineFirst) {
  const int lastNo = S.Count - 1;
  const int paraNo = D.GetItemParaSkippingInvisible(DI(lastNo)->ItemNo);
  const TRVBiDiMode paraDir = D.GetParaBiDiMode(paraNo);
  if (paraDir == rvbdUnspecified) return;
  TRVDrawLineInfo* first = DI(lineFirst);
  TCustomRVItemInfo* firstItem = D.GetItem(first->ItemNo);
  // The first-line indent was taken at the left edge; in a right-to-left paragraph the line is
  // moved left by it, so the indent shows at the right. Wrapped lines are excluded, because their
  // first draw item begins past the item's start.
  if (paraDir == rvbdRightToLeft && !firstItem->SameAsPrev() && first->Offs <= D.GetOffsBeforeItem(first->ItemNo)) {
    int move = 0;
    if (firstItem->StyleNo == rvsListMarker) {
      if (auto* marker = dynamic_cast<TRVNonTextItemInfo*>(firstItem)) move = ScreenToDeviceX(marker->GetLeftOverhang(), &Sad);  // screen px, not a style length
    } else if (!firstItem->BR()) {
      move = -DX(Para(paraNo)->FirstIndent);
    }
    for (int i = lineFirst; i <= lastNo; ++i) DI(i)->Left += move;
  }
  if (lastNo == lineFirst) return;
  const int n = lastNo - lineFirst + 1;
  std::vector<TRVBiDiMode> starts(static_cast<size_t>(n)), ends(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const TRVDrawLineInfo* d = DI(lineFirst + i);
    const TCustomRVItemInfo* item = D.GetItem(d->ItemNo);
    TRVBiDiMode def = paraDir;
    TRVBiDiMode start = paraDir, end = paraDir;
    if (item->StyleNo >= 0) {
      const TRVBiDiMode own = Style.TextStyles().GetItem(D.GetActualStyle(const_cast<TCustomRVItemInfo*>(item)))->BiDiMode;
      if (own != rvbdUnspecified) def = own;
      start = end = def;
      const QString text = D.GetItemTextExW(d->ItemNo, D.DrawItems->GetString(lineFirst + i, D.Items()));
      auto dir = [&](QChar c, TRVBiDiMode fallback) {
        if (IsRTLChar(c)) return rvbdRightToLeft;
        if (c.direction() == QChar::DirL) return rvbdLeftToRight;
        return fallback;
      };
      if (!text.isEmpty()) {
        // Runs are recognised by the directions of the first and last characters; characters
        // without a strong direction take that of the style, or else the paragraph's.
        start = dir(text.front(), def);
        end = dir(text.back(), def);
      }
    }
    starts[static_cast<size_t>(i)] = start;
    ends[static_cast<size_t>(i)] = end;
  }
  // order lists draw items from left to right. In a left-to-right paragraph with items A, B, C, D
  // where B and C are right-to-left, B opens a run at position 1, C is inserted at the same
  // position in front of it, and D goes to the end: A, C, B, D. In a right-to-left paragraph items
  // go to the front, except that a left-to-right run grows behind its previous item.
  std::vector<int> order;
  size_t insertPos = 0;
  TRVBiDiMode prevEnd = paraDir;
  for (int i = 0; i < n; ++i) {
    TRVBiDiMode dir = paraDir;
    if (prevEnd == starts[static_cast<size_t>(i)]) dir = prevEnd;
    prevEnd = ends[static_cast<size_t>(i)];
    if (dir == rvbdLeftToRight) insertPos = paraDir == rvbdLeftToRight ? order.size() : std::min(insertPos + 1, order.size());
    else if (paraDir == rvbdRightToLeft) insertPos = 0;
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(insertPos), i);
  }
  // Gaps have to be read before any left edge changes, as they come from the logical neighbours.
  std::vector<int> gaps(static_cast<size_t>(n), 0);
  for (int i = 1; i < n; ++i)
    gaps[static_cast<size_t>(i)] = DI(lineFirst + i)->Left - (DI(lineFirst + i - 1)->Left + DI(lineFirst + i - 1)->Width);
  int x = first->Left;
  for (int i : order) {
    TRVDrawLineInfo* d = DI(lineFirst + i);
    x += gaps[static_cast<size_t>(i)];
    d->Left = x;
    x += d->Width;
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Floats

void TRVLineFormatter::PlaceFloatingItem(int& y, int dItemNo) {
  // The draw item must be of the floating kind, as the cast is unchecked. y goes in as the wanted
  // top and comes back as the one used.
  auto* f = static_cast<TRVFloatingDrawLineInfo*>(DI(dItemNo));
  TCustomRVItemInfo* item = D.GetItem(f->ItemNo);
  auto* rect = dynamic_cast<TRVRectItemInfo*>(item);
  auto* nonText = dynamic_cast<TRVNonTextItemInfo*>(item);
  f->FloatType = rect && rect->VAlign == rvvaRight ? rvdifRight : rvdifLeft;
  f->FloatTop = y;
  if (nonText) {
    f->FloatWidth = Printing() ? nonText->GetWidthEx(&Style, &Sad) : nonText->GetWidth(&Style);
    f->FloatHeight = Printing() ? nonText->GetHeightEx(&Style, &Sad) : nonText->GetHeight(&Style);
  }
  if (!S.Floats) S.Floats = std::make_unique<TRVFloatingDrawItems>();
  if (!S.ClearIgnore) S.ClearIgnore = std::make_unique<TRVFloatingDrawItems>();
  int left = S.MinLeft, width = S.MaxRight - S.MinLeft;
  // AdjustLineSize is asked for a band with room for the float's width and may change y to find
  // it, which is why FloatTop is set again afterwards.
  S.Floats->AdjustLineSize(S.MinLeft, f->FloatWidth, S.MaxRight, y, left, width, false, item->ClearLeft(),
                           item->ClearRight(), S.ClearIgnore.get());
  f->FloatTop = y;
  f->FloatLeft = f->FloatType == rvdifRight ? left + width - f->FloatWidth : left;
  S.Floats->Add(f);
  S.ClearIgnore->Add(f);
}

// Floats that follow text on the line go below it, from its lowest edge (spacing and the overhang of
// absolutely aligned items included).
void TRVLineFormatter::PlaceLineFloats(int lineFirst, int extra) {
  const int lastNo = S.Count - 1;
  int top = INT_MAX, bottom = INT_MIN, below = 0;
  for (int i = lineFirst; i <= lastNo; ++i) {
    top = std::min(top, DI(i)->Top);
    bottom = std::max(bottom, DI(i)->Top + DI(i)->Height);
    below = std::max(below, DI(i)->GetExtraSpaceBelow());
  }
  // A line with nearly no height, such as one holding floats alone, still gets 5 pixels for the
  // float's draw item.
  if (bottom - top < 5) bottom = top + 5;
  int y = bottom + below + extra;
  bool afterText = false;
  for (int i = lineFirst; i <= lastNo; ++i) {
    auto* f = dynamic_cast<TRVFloatingDrawLineInfo*>(DI(i));
    if (!f) {
      afterText = true;
      continue;
    }
    f->Top = top;
    f->Height = bottom - top;
    // Floats in front of all text were placed by PlaceInlineItem when they arrived. y is passed on
    // from float to float, so each starts its search at the top found for the one before.
    if (afterText) {
      PlaceFloatingItem(y, i);
    }
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Items

void TRVLineFormatter::SizeNonText(TCustomRVItemInfo* item, TRVDrawLineInfo& dli, int docWidth, int& hShift,
                                   int& desc) {
  hShift = desc = 0;
  const TParaInfo* para = Para(item->ParaNo);
  // Indents are taken off here for inline items; for a full-width item the caller has already
  // subtracted them.
  if (!item->GetBoolValue(rvbpFullWidth))
    docWidth -= DX(para->LeftIndent) + DX(para->RightIndent) + DX(para->FirstIndent);
  TCanvas* canvas = item->GetBoolValue(rvbpDrawingChangesFont) ? ScratchCanvas() : S.Canvas;
  item->OnDocWidthChange(docWidth, dli, Printing(), *canvas, &D, &Sad, hShift, desc, S.NoCaching, S.Reformatting,
                         S.Precision);
  if (item->GetBoolValue(rvbpFloating)) {
    // On the line a float takes no width and just a token height; its real size goes to FloatWidth
    // and FloatHeight in PlaceFloatingItem.
    dli.Width = 0;
    dli.Height = 1;
    return;
  }
  if (item->GetBoolValueEx(rvbpActualPrintSize, &Style)) return;
  auto* nonText = dynamic_cast<TRVNonTextItemInfo*>(item);
  if (!nonText) return;
  const int w = Printing() ? nonText->GetWidthEx(&Style, &Sad) : nonText->GetWidth(&Style);
  const int h = Printing() ? nonText->GetHeightEx(&Style, &Sad) : nonText->GetHeight(&Style);
  // Items that size their draw item themselves (tabs, lines) answer no size of their own.
  if (w != 0 || h != 0) {
    dli.Width = w;
    dli.Height = h;
  }
}

void TRVLineFormatter::FormatItem(const TRVRawByteString& displayText, int itemNo, int length) {
  TCustomRVItemInfo* item = D.GetItem(itemNo);
  if (item->StyleNo >= 0) FormatText(displayText, itemNo, length);
  else if (item->GetBoolValue(rvbpFullWidth)) PlaceFullLineItem(itemNo);
  else PlaceInlineItem(itemNo);
}

void TRVLineFormatter::AddTextPiece(int itemNo, int offs, int length, const QString& u, const QByteArray& a,
                                    bool unicode, bool fromNewLine, bool justify) {
  TCustomRVItemInfo* item = D.GetItem(itemNo);
  TParaInfo* para = Para(item->ParaNo);
  const bool fromNewPara = fromNewLine && offs == 1 && D.IsFromNewLineSkippingInvisible(itemNo);
  auto add = [&](int from, int count, bool newLine, bool newPara) {
    int height = 0;
    const int width = Measure(u, a, unicode, from, count, &height);
    auto dli = D.GetStandardDrawLineInfoClass(item, para);
    dli->Offs = from;
    dli->Length = count;
    dli->Left = S.LineLeft + S.X;
    dli->Width = width;
    dli->Height = count > 0 ? height : S.EmptyLineHeight;
    TRVDrawLineInfo* d = AddDrawItem(std::move(dli), itemNo, newLine, newPara);
    // Raised text needs more room above the baseline and less below, so the offset is added to one
    // and taken from the other.
    PlaceOnLine(*d, S.TextMetric.tmAscent + S.TextVOffset, S.TextMetric.tmDescent - S.TextVOffset, false,
                item->ParaNo);
    S.X += width;
  };
  if (!justify || length == 0) {
    add(offs, length, fromNewLine, fromNewPara);
  } else {
    // Cuts before each space, so the space leads its piece: "one two three" becomes "one", " two"
    // and " three". Starting at offs + 1 keeps a leading space with the word after it and avoids
    // an empty piece.
    int start = offs;
    const int end = offs + length;
    bool newLine = fromNewLine, newPara = fromNewPara;
    for (int i = offs + 1; i <= end; ++i) {
      const bool space = i < end && (unicode ? u[i - 1] == u' ' : a[i - 1] == ' ');
      if (i == end || space) {
        add(start, i - start, newLine, newPara);
        newLine = newPara = false;
        start = i;
      }
    }
  }
  S.CharsOnLine += length;
}

// Places an item piece by piece. Each round measures what fits in the room left, looks for a
// break, and then either adds a piece or sets newLine so that the next round opens a line and
// tries again with the same pos. Positions are 1-based. firstPiece together with afterMarker keeps
// text on the line of its list marker.
void TRVLineFormatter::FormatText(const TRVRawByteString& displayText, int itemNo, int length) {
  TCustomRVItemInfo* item = D.GetItem(itemNo);
  const int styleNo = D.GetActualStyle(item);
  const int paraNo = item->ParaNo;
  const bool unicode = (item->ItemOptions & rvioUnicode) != 0;
  const bool wrap = IsWrap(paraNo);
  const bool justify = Para(paraNo)->Alignment == rvaJustify;
  const bool trim = (D.GetFlags() & rvflTrim) != 0;
  const TRVLineWrapMode mode = Style.LineWrapMode;
  // Positions must match the item's own text, so the display text is used only if it has the same
  // size.
  const TRVRawByteString& text = displayText.size() == item->ItemText.size() ? displayText : item->ItemText;
  const QString u = unicode ? RawUnicodeView(text) : QString();
  const QByteArray& a = text;
  length = unicode ? static_cast<int>(u.size()) : static_cast<int>(a.size());
  const int prevShown = D.GetPrevShownItemNo(itemNo);
  const bool afterMarker = prevShown >= 0 && D.GetItem(prevShown)->StyleNo == rvsListMarker &&
                           !D.IsFromNewLineSkippingInvisible(itemNo);

  bool newLine = false;
  if (D.IsFromNewLineSkippingInvisible(itemNo)) {
    S.NewLineFollows = true;
    S.SpaceSkipped = false;
    newLine = true;
  }
  ApplyTextStyle(styleNo, paraNo);
  if (length == 0) {
    if (newLine) {
      StartNewLine(itemNo, false);
      S.NewLineFollows = false;
      ApplyTextStyle(styleNo, paraNo);
    }
    AddTextPiece(itemNo, 1, 0, u, a, unicode, newLine, false);
    if (Style.TextStyles().GetItem(styleNo)->Jump) item->JumpID = -3;
    return;
  }

  int pos = 1;
  bool firstPiece = true;
  bool pieceFromNewLine = newLine;
  int guard = 0;
  while (pos <= length) {
    if (++guard > 4 * length + 16) break;  // a safety net; every round places or moves to a new line
    if (newLine) {
      const bool continuation = !S.NewLineFollows;
      StartNewLine(itemNo, continuation);
      S.NewLineFollows = false;
      ApplyTextStyle(styleNo, paraNo);
      S.X = 0;
      newLine = false;
      pieceFromNewLine = true;
      // One space at the wrap is dropped here if the previous line has not dropped one already,
      // unless it is the last character left.
      if (trim && continuation && !S.SpaceSkipped && length - pos + 1 > 1 &&
          (unicode ? u[pos - 1] == u' ' : a[pos - 1] == ' '))
        ++pos;
    }
    const int remaining = length - pos + 1;
    const int avail = std::max(0, S.LineWidth - S.X);
    int fit = FitCount(u, a, unicode, pos, remaining, avail, wrap, item->ItemOptions);
    if (fit == 0) {
      // Nothing fits: a line that already holds something is left for a new one. On an empty line,
      // or right after a list marker, at least one cluster is forced, as the loop would otherwise
      // not advance.
      if (!S.LineEmpty && !(firstPiece && afterMarker)) {
        newLine = true;
        continue;
      }
      fit = unicode ? std::min(ClusterLength(u, pos), remaining) : 1;
    }
    int piece = fit;
    bool skipSpace = false;
    bool moveToNewLine = false;
    auto isSpaceAt = [&](int k) { return unicode ? u[pos - 1 + k] == u' ' : a[pos - 1 + k] == ' '; };
    auto applyBreak = [&](int k) {
      // k is the last character to stay. For "one two" broken at the space, k is 3: with trimming
      // the piece is 3 long and pos goes from 1 to 5, so the space is in no draw item.
      piece = k + 1;
      if (trim && k > 0 && isSpaceAt(k)) {
        piece = k;
        skipSpace = true;
      }
    };
    if (fit < remaining && wrap && mode != rvWrapAnywhere) {
      int k = FindBreak(u, a, unicode, pos, remaining, fit, false);
      // A word that fills the line exactly keeps the space after it, as in ANSI text: the space is dropped at
      // the wrap instead of beginning the next line.
      if (unicode && (k < 0 || (k == fit - 1 && !isSpaceAt(k))) && fit < remaining - 1 && isSpaceAt(fit)) k = fit;
      // So does the item's last space when the line goes on with a new word in the next item, which wraps
      // anyway: the space is dropped at that wrap as one inside the item is. Only a space that ends its line
      // for good, or one the next item's word runs on from, keeps its room on the line.
      if (k < fit && fit == remaining - 1 && isSpaceAt(fit) && !D.IsLineEndSkippingInvisible(itemNo) &&
          !WordRunsOn(itemNo))
        k = fit;
      if (k >= 0) {
        applyBreak(k);
      } else if (trim && isSpaceAt(fit) &&
                 !(fit == remaining - 1 && D.IsLineEndSkippingInvisible(itemNo))) {
        piece = fit;
        skipSpace = true;
      } else if (!S.LineEmpty && !(firstPiece && (afterMarker || ContinuesFromPrevious(itemNo)))) {
        // No break was found, so the whole word moves to a new line. It is cut at the fit instead
        // when the line is empty, or when this is the item's start and the word belongs to what
        // precedes it.
        moveToNewLine = true;
      }
    } else if (fit == remaining && wrap && mode == rvWrapNormal) {
      // The item fits, yet its last word may go on in the next items, so the width of that tail is
      // added before deciding.
      int chars = 0;
      int need = RunWidthAfter(itemNo, chars);
      // A word ending in a soft hyphen at the item's end needs room for the hyphen drawn there.
      if (need < 0 && unicode && u.endsWith(kSoftHyphen)) need = S.HyphenWidth;
      if (need >= 0) {
        const int used = Measure(u, a, unicode, pos, remaining);
        const bool tooWide = S.X + used + need > S.LineWidth ||
                             (S.MaxLineChars > 0 && S.CharsOnLine + remaining + chars > S.MaxLineChars);
        if (tooWide) {
          // Looks for an earlier break in this item, leaving out the last character and trailing
          // spaces, so that the unfinished word moves to the next line with its tail. Without one
          // the whole rest moves, unless the line is empty.
          int refit = remaining - 1;
          if (unicode)
            while (refit > 0 && u[pos - 1 + refit - 1] == u' ') --refit;
          const int k = refit >= 0 && refit < remaining ? FindBreak(u, a, unicode, pos, remaining, refit, true) : -1;
          if (k >= 0 && k < remaining - 1) applyBreak(k);
          else if (!S.LineEmpty) moveToNewLine = true;
        }
      }
    }
    if (moveToNewLine) {
      newLine = true;
      continue;
    }
    if (piece <= 0) piece = 1;
    AddTextPiece(itemNo, pos, piece, u, a, unicode, pieceFromNewLine, justify);
    pieceFromNewLine = false;
    pos += piece + (skipSpace ? 1 : 0);
    firstPiece = false;
    if (pos <= length) {
      newLine = true;
      S.NewLineFollows = false;
      // Tells StartNewLine whether the wrap has used up its space, so that it does not trim a
      // second one.
      S.SpaceSkipped = skipSpace;
    } else if (skipSpace) {
      S.SpaceSkipped = true;
    }
  }
  if (Style.TextStyles().GetItem(styleNo)->Jump) item->JumpID = D.nJmps++;
}

// Sizes the item, decides whether it stays on the line, then adds it, sets its vertical place and,
// for a float, finds its band. The tab width is worked out twice: an estimate for the decision and
// the real one once the line is known, since a new line changes the starting position.
void TRVLineFormatter::PlaceInlineItem(int itemNo) {
  TCustomRVItemInfo* item = D.GetItem(itemNo);
  const int paraNo = item->ParaNo;
  TParaInfo* para = Para(paraNo);
  const bool floating = item->GetBoolValue(rvbpFloating);
  if (!D.ShareItems()) item->Unhiding(&D);
  if (!S.Canvas) ApplyTextStyle(std::max(D.GetActualTextStyle(item), 0), paraNo);
  auto dli = D.GetStandardDrawLineInfoClass(item, para, &Sad);
  int hShift = 0, desc = 0;
  SizeNonText(item, *dli, D.TextWidth, hShift, desc);
  if (item->GetBoolValue(rvbpDrawingChangesFont)) ForgetTextStyle();
  int width = dli->Width;
  const bool isTab = item->StyleNo == rvsTab;
  bool newLine = D.IsFromNewLineSkippingInvisible(itemNo);
  if (newLine) {
    S.NewLineFollows = true;
    S.SpaceSkipped = false;
  }
  const int prevShown = D.GetPrevShownItemNo(itemNo);
  const bool afterMarker = !newLine && prevShown >= 0 && D.GetItem(prevShown)->StyleNo == rvsListMarker;
  int tabPos = 0;
  QString leader;
  TRVTabAlign tabAlign = rvtaLeft;
  auto nextTab = [&](int x) {
    Style.GetNextTab(paraNo, x, Sad, tabPos, leader, tabAlign, D.GetParaBiDiMode(paraNo), S.LeftIndent,
                     S.RightIndent);
  };
  if (isTab && !newLine) {
    ApplyPendingTab();
    nextTab(S.LineLeft + S.X);
    width = tabPos - S.LineLeft - S.X;
    if (tabPos <= S.LineLeft + S.LineWidth) {
      if (tabAlign == rvtaRight) width = 0;
      else if (tabAlign == rvtaCenter) width = std::max(width + (tabPos - S.LineLeft - S.LineWidth), 0);
    }
  }
  if (!newLine && !afterMarker) {
    bool stays;
    const bool wrap = IsWrap(paraNo);
    if (dynamic_cast<TRVMultiDrawItemInfo*>(dli.get())) {
      // A printed item that may be split over pages cannot share its line with what precedes it.
      stays = false;
    } else if (!wrap) {
      stays = true;
    } else if (Style.LineWrapMode == rvWrapNormal) {
      int chars = 0;
      // Text glued to the item counts as well: if the item and the word after it do not fit
      // together, both wrap.
      int need = RunWidthAfter(itemNo, chars);
      if (need < 0) {
        need = 0;
        chars = 0;
      }
      stays = S.X + width + hShift + need <= S.LineWidth &&
              !(S.MaxLineChars > 0 && S.CharsOnLine + 1 + chars > S.MaxLineChars);
    } else {
      stays = S.LineWidth >= width + S.X && !(S.MaxLineChars > 0 && S.CharsOnLine >= S.MaxLineChars);
    }
    if (floating) stays = true;
    if (!stays) newLine = true;
  }
  if (newLine) {
    StartNewLine(itemNo, !S.NewLineFollows);
    S.NewLineFollows = false;
    S.X = 0;
  }
  const bool fromNewPara = newLine && D.IsFromNewLineSkippingInvisible(itemNo);
  dli->Left = S.LineLeft + S.X + hShift;
  dli->Offs = 0;
  dli->Length = 0;
  if (isTab) {
    ApplyPendingTab();
    nextTab(dli->Left);
    if (auto* tab = dynamic_cast<TRVTabItemInfo*>(item)) tab->Leader = leader;
    if (tabAlign == rvtaLeft) {
      width = tabPos - dli->Left;
    } else {
      S.PendingTab = S.Count;
      S.PendingTabAlign = tabAlign;
      S.PendingTabPos = tabPos;
      // A centre tab starts with a width that leaves equal room on both sides of its position. At
      // left 100 with the tab at 300 and the edge at 350, text has 50 on each side, so the tab is
      // at least 150 wide.
      width = tabAlign == rvtaRight ? 0 : std::max(tabPos - dli->Left - (S.LineLeft + S.LineWidth - tabPos), 0);
    }
    dli->Width = std::max(width, 0);
  }
  TRVDrawLineInfo* d = AddDrawItem(std::move(dli), itemNo, newLine, fromNewPara);
  // Vertical placement.
  auto* rect = dynamic_cast<TRVRectItemInfo*>(item);
  const TRVVAlign vAlign = rect ? rect->VAlign : rvvaBaseline;
  int ascent = d->Height - desc;
  bool absAligned = false;
  if (vAlign == rvvaMiddle) ascent = d->Height / 2;
  else if (vAlign == rvvaAbsTop || vAlign == rvvaAbsBottom || vAlign == rvvaAbsMiddle) absAligned = true;
  int raise = 0;
  const int assoc = item->GetAssociatedTextStyleNo();
  if (assoc >= 0 && !absAligned) {
    // An item tied to a text style is raised like that style's text; asking the cache may switch
    // the canvas font, so the current style is forgotten.
    raise = S.FontCache->GetStyleMetrics(D.GetActualTextStyle(item))->VerticalOffset;
    ForgetTextStyle();
  } else if (rect && rect->VShift != 0) {
    raise = rect->VShiftAbs ? DY(rect->VShift) : RV_MulDiv(d->Height, rect->VShift, 100);
  }
  ascent += raise;
  PlaceOnLine(*d, ascent, d->Height - ascent, absAligned, paraNo);
  S.X += d->Width + hShift;
  S.CharsOnLine += 1;
  if (auto* root = D.GetAbsoluteRootData(); root->GetFlags() & rvflUseJumps) item->BuildJumps(D.nJmps);
  if (item->GetBoolValueEx(rvbpJump, &Style)) item->JumpID = D.nJmps++;
  if (floating) {
    S.HasFloats = true;
    bool lineEmpty = true;
    for (int i = LineFirst(); i < S.Count - 1; ++i)
      if (!dynamic_cast<TRVFloatingDrawLineInfo*>(DI(i))) lineEmpty = false;
    // A float with nothing but floats before it goes to the top of this line at once. The line is
    // then reset to its full width and narrowed again around all floats, and the draw items
    // already on it follow the new left edge. A float after text waits for PlaceLineFloats.
    if (lineEmpty) {
      int y = S.LineTop;
      PlaceFloatingItem(y, S.Count - 1);
      const int oldLeft = S.LineLeft;
      S.LineWidth = S.MaxRight - S.MinLeft;
      S.LeftIndent = S.MinLeft - Sad.LeftMargin;
      ApplyFloatsToLine(itemNo);
      for (int i = LineFirst(); i < S.Count; ++i) DI(i)->Left += S.LineLeft - oldLeft;
    }
  }
}

// Gives an item a line of its own. The open line is closed as a last line, so it is not justified,
// and the state is left as if the item were a finished line: BaseLine at its bottom edge, no
// descent, and a new line requested.
void TRVLineFormatter::PlaceFullLineItem(int itemNo) {
  TCustomRVItemInfo* item = D.GetItem(itemNo);
  ApplyPendingTab();
  int extra = 0;
  FinishLine(true, extra);
  S.BaseLine += extra;
  if (S.ClearIgnore) S.ClearIgnore->Clear();
  const bool ignorePara = item->GetBoolValue(rvbpIgnorePara);
  // With rvbpIgnorePara the item has no indents, is centred, and takes its space before from
  // paragraph style 0.
  const int paraNo = ignorePara ? 0 : item->ParaNo;
  const TParaInfo* para = Para(paraNo);
  const int prev = D.GetPrevShownItemNo(itemNo);
  if (prev >= 0) S.Descent += DY(Para(D.GetItemParaSkippingInvisible(prev))->SpaceAfter());
  S.Descent += DY(para->SpaceBefore());
  const int li = ignorePara ? 0 : DX(para->LeftIndent);
  const int ri = ignorePara ? 0 : DX(para->RightIndent);
  int y = S.BaseLine + S.Descent;
  const int y0 = y;
  int left = Sad.LeftMargin + li;
  int width = D.TextWidth - li - ri;
  if (S.Floats) {
    const bool clearLeft = item->ClearLeft() || item->PageBreakBefore();
    const bool clearRight = item->ClearRight() || item->PageBreakBefore();
    S.Floats->AdjustLineSize(Sad.LeftMargin + li, D.CalculateMinLineWidth(itemNo, &Sad, ScratchCanvas()),
                             Sad.LeftMargin + D.TextWidth - ri, y, left, width, true, clearLeft, clearRight,
                             S.ClearIgnore.get());
  }
  ForgetTextStyle();
  if (!D.ShareItems()) item->Unhiding(&D);
  auto dli = D.GetStandardDrawLineInfoClass(item, Style.ParaStyles().Items(item->ParaNo), &Sad);
  int hShift = 0, desc = 0;
  if (!S.Canvas) ApplyTextStyle(0, paraNo);
  SizeNonText(item, *dli, width, hShift, desc);
  int x = left + hShift;
  if (ignorePara) {
    x = left + std::max((width - dli->Width) / 2, 0);
  } else if (para->Alignment == rvaRight) {
    x = left + width - dli->Width;
  } else if (para->Alignment == rvaCenter) {
    x = left + std::max((width - dli->Width) / 2, 0);
  }
  dli->Left = x;
  dli->Top = y;
  const bool moved = y != y0;
  S.MovedByFloats = moved;
  TRVDrawLineInfo* d = AddDrawItem(std::move(dli), itemNo, true, D.IsFromNewLineSkippingInvisible(itemNo));
  d->FloatingAboveUsed = moved || (S.Floats && S.Floats->Count() > 0);
  if (auto* root = D.GetAbsoluteRootData(); root->GetFlags() & rvflUseJumps) item->BuildJumps(D.nJmps);
  // The sum equals y plus the item's height: baseline 100, descent 10, a move of 30 below floats
  // and a height of 50 give 190.
  S.BaseLine += S.Descent + d->Height + (y - y0);
  S.Ascent = d->Height;
  S.Descent = 0;
  S.LineEmpty = false;
  S.NewLineFollows = true;
  S.X = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// The document's entry points

void TCustomRVFormattedData::FormatItem(const TRVRawByteString& displayText, const TRVRawByteString&,
                                        TRVLineFormattingState& state, TRVScreenAndDevice& sad, int itemNo,
                                        int length) {
  TRVLineFormatter(*this, state, sad).FormatItem(displayText, itemNo, length);
}

void TCustomRVFormattedData::FinishLine(TRVScreenAndDevice& sad, bool lastLineOfPara, TRVLineFormattingState& state,
                                        int& extra) {
  TRVLineFormatter(*this, state, sad).FinishLine(lastLineOfPara, extra);
}

void TCustomRVFormattedData::ApplyPendingTab(TRVLineFormattingState& state) {
  // A default device record is enough, as applying a pending tab reads just the state and the draw
  // items.
  TRVScreenAndDevice sad;
  TRVLineFormatter(*this, state, sad).ApplyPendingTab();
}

// Changes the width of one placed draw item and repairs its line without formatting it again. What
// moves depends on the alignment: the right edge stays for right-aligned lines, the gaps absorb
// the change for justified ones, and otherwise the following draw items shift.
void TCustomRVFormattedData::ChangeDItemWidth(int dItemNo, int newWidth) {
  TRVDrawLineInfo* d = (*DrawItems)[dItemNo];
  const int delta = newWidth - d->Width;
  d->Width = newWidth;
  if (delta == 0) return;
  int first = dItemNo;
  while (first > 0 && !(*DrawItems)[first]->FromNewLine) --first;
  int last = dItemNo;
  while (last + 1 < DrawItems->Count() && !(*DrawItems)[last + 1]->FromNewLine) ++last;
  const int paraNo = GetItemParaSkippingInvisible(d->ItemNo);
  TRVAlignment align = GetRVStyle()->ParaStyles().Items(paraNo)->Alignment;
  const TRVBiDiMode bidi = GetParaBiDiMode(paraNo);
  if (align == rvaJustify && bidi == rvbdLeftToRight) align = rvaLeft;
  else if (align == rvaJustify && bidi == rvbdRightToLeft) align = rvaRight;
  auto startsWithSpace = [&](int i) {
    const TRVDrawLineInfo* di = (*DrawItems)[i];
    const TCustomRVItemInfo* item = GetItem(di->ItemNo);
    return item->StyleNo >= 0 && di->Length > 0 && ItemTextCharIsSpace(item->ItemText, di->Offs, item->ItemOptions);
  };
  if (align == rvaRight) {
    for (int i = first; i <= dItemNo; ++i) (*DrawItems)[i]->Left -= delta;
    return;
  }
  if (align == rvaJustify) {
    int spaces = 0;
    for (int i = first; i <= last; ++i)
      if (startsWithSpace(i)) ++spaces;
    if (spaces > 0) {
      // Growth is taken out of the gaps. With a delta of 9 and three gaps of 5, each gives up 3,
      // and the draw items behind them move left by 3, 6 and 9. A negative delta widens the gaps
      // instead.
      int left = delta, reduction = 0;
      for (int i = first; i <= last; ++i) {
        TRVDrawLineInfo* di = (*DrawItems)[i];
        di->Left -= reduction;
        if (startsWithSpace(i)) {
          // A gap cannot give more than it has; the remainder is spread over the gaps still to
          // come.
          const int r = std::min(left / spaces, di->GetSpaceAtLeft());
          di->SetSpaceAtLeft(di->GetSpaceAtLeft() - r);
          di->Width -= r;
          reduction += r;
          left -= r;
          --spaces;
        }
      }
    }
  }
  // In a justified line this offsets the reduction above, so the line end stays where it was if
  // the gaps could absorb the change.
  for (int i = dItemNo + 1; i <= last; ++i) (*DrawItems)[i]->Left += delta;
}

}  // namespace tavrino::rv
