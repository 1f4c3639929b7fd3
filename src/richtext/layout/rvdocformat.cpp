// Whole-document formatting, minimum widths, coordinates of rotated documents, hit testing and invalidation.
#include <QWidget>
#include <algorithm>
#include <climits>
#include <vector>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvctrlimage.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvlinebreak.h"
#include "richtext/base/rvtext.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/layout/rvfontcache.h"
#include "richtext/layout/rvlinestate.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

// Gives the item's text in the form in which it is drawn, with capitals and special characters
// applied. FormatItems and the no-wrap width calculation both measure this form, so their widths
// agree with each other.
TRVRawByteString TCustomRVFormattedData::ItemDisplayText(int itemNo) {
  TCustomRVItemInfo* item = GetItem(itemNo);
  const TRVStyle* style = GetRVStyle();
  const bool allCaps = style && style->TextStyles().GetItem(GetActualStyle(item))->StyleEx.Has(rvfsAllCaps);
  return PrepareDisplayText(item->ItemText, (item->ItemOptions & rvioUnicode) != 0, allCaps, false, false,
                            SpecialCharactersShown());
}

void TCustomRVFormattedData::FormatItems(int firstItemNo, int lastItemNo, TRVLineFormattingState& state,
                                         TRVScreenAndDevice& sad) {
  for (int i = firstItemNo; i <= lastItemNo; ++i) {
    TCustomRVItemInfo* item = GetItem(i);
    if (IsInvisibleItem(i)) {
      // Shared items belong to another document's layout as well, so their draw item number is
      // left alone. For items of its own, -1 marks "not laid out", which AdjustChildrenCoords
      // relies on to skip them.
      if (!ShareItems()) {
        item->DrawItemNo = -1;
        item->Hiding();
      }
      continue;
    }
    if (IsParaStartSkippingInvisible(i)) state.ParaFirstItem = i;
    // Styles from 0 up are text; negative ones are other kinds of item, laid out with empty text
    // and length 0.
    if (item->StyleNo >= 0) FormatItem(ItemDisplayText(i), item->ItemText, state, sad, i, ItemLength(i));
    else FormatItem({}, {}, state, sad, i, 0);
  }
}

// Forces a layout of the whole document even when the width is unchanged.
void TCustomRVFormattedData::Format(bool noCaching, bool absRotation) {
  Format_(false, true, false, 0, GetFormatCanvas(), false, noCaching, false, false, absRotation);
}

// Lays out the whole document, or only the items added after LastItemFormatted when onlyTail is
// set. It measures the widths, decides whether the lines must be rebuilt, builds them and then
// sets the scrollable area. The result is true only when lines were rebuilt. Depth is 0 for an
// outside call and 1 for the repeat that a changed control size causes.
bool TCustomRVFormattedData::Format_(bool onlyResized, bool forceFormat, bool noScroll, int depth, TCanvas* canvas,
                                     bool onlyTail, bool noCaching, bool reformatting, bool callOnFormat,
                                     bool absRotation) {
  // The flag is set around SetDocumentAreaSize. A resize that calls back into formatting during
  // that time ends here, and the flag is used up by that one call.
  if (AlreadyFormatted) {
    AlreadyFormatted = false;
    return false;
  }
  TRVStyle* style = GetRVStyle();
  // Depth 2 is refused, so scroll bars that appear and vanish in turn cannot make the layout
  // repeat without end.
  if (depth > 1 || !style || (State & rvstSkipFormatting)) return false;
  if (onlyTail && LastItemFormatted >= ItemCount() - 1) return false;
  if (!canvas) canvas = GetFormatCanvas();
  if (!canvas) return false;
  if (depth == 0) SetFormattingState();

  bool relayout = false;
  TRVStoreDocTransform oldState;
  bool transformed = false;
  // Runs after success and after an exception alike. The canvas is restored only if its transform
  // was really changed, and the outer pass alone ends the formatting state and reports completion.
  auto finish = [&] {
    if (transformed) RestoreTransform(*canvas, oldState);
    if (depth == 0) {
      ClearFormattingState();
      LastItemFormatted = ItemCount() - 1;
      // Also after a failed pass: the editor's document counts on them to end every pass.
      AfterFormat(0, ItemCount() - 1, false);
      FormatCompleted();
    }
  };
  try {
    int keepItem = -1, keepDistance = 0, oldVOffs = 0;
    int selStartItem = -1, selStartOffs = 0, selEndItem = -1, selEndOffs = 0;
    if (depth == 0) {
      if (onlyResized) {
        // The draw items may be rebuilt below, so the selection is stored before that and put back
        // by RestoreSelBounds at the very end.
        StoreSelBounds(selStartItem, selEndItem, selStartOffs, selEndOffs, false);
        if (!noScroll) {
          // Remembers the item at the top of the view and how far the view has scrolled past its
          // top. With the item at 500 and the view at 530 the distance is 30; if the item moves to
          // 620, the view is scrolled to 650.
          int d = GetDrawItemNo(GetVOffs(), 1);
          if (d >= 0) {
            keepItem = (*DrawItems)[d]->ItemNo;
            // The item is looked up again with the same function that is used after the layout, so
            // both distances are measured from the same draw item of that item.
            d = FindDrawItemByItem(keepItem);
            keepDistance = GetVOffs() - (*DrawItems)[d]->Top;
          }
        }
      }
      if (onlyTail) oldVOffs = GetVOffs();
    }
    PrepareTransform(*canvas, oldState, 0, 0, absRotation ? rvtrbAbsRoot : rvtrbRoot, -1);
    transformed = true;

    TRVScreenAndDevice sad;
    GetScreenAndDevice(*canvas, sad);
    sad.LeftMargin = ScreenToDeviceX(GetLeftMargin(), &sad);
    sad.RightMargin = ScreenToDeviceX(GetRightMargin(), &sad);
    // The tail goes on below the last shown line laid out, from where its paragraph's space after begins. A tail
    // whose first shown item goes on in that line, that has no shown line above it, or beside which a floating
    // box laid out before still reaches down cannot be laid out alone: then the whole document is.
    int tailTop = 0;
    bool tail = false;
    const int tailShown = onlyTail && LastItemFormatted >= 0 ? GetNextShownItemNo(LastItemFormatted) : -1;
    if (onlyTail && LastItemFormatted >= 0 && (tailShown < 0 || IsFromNewLineSkippingInvisible(tailShown))) {
      const int lastShown = GetPrevShownItemNo(LastItemFormatted + 1);
      if (lastShown >= 0) {
        // Takes the height sum made at the end of a layout apart again. With a height of 1000, a
        // bottom margin of 10 and a space after of 20, the tail starts at 970. The space after
        // must come off because the tail's own layout starts from the line's bottom edge.
        tailTop = DocumentHeight - GetBottomMargin() -
                  style->GetAsDevicePixelsY(
                      style->ParaStyles().Items(GetItemParaSkippingInvisible(lastShown))->SpaceAfter(), &sad);
        tail = true;
        for (int d = 0; d < DrawItems->Count() && tail; ++d)
          if (const auto* box = dynamic_cast<const TRVFloatingDrawLineInfo*>((*DrawItems)[d]))
            tail = box->FloatBottom() < tailTop - 1;
      }
    }
    int first = tail ? LastItemFormatted + 1 : 0;
    const int oldTextWidth = TextWidth, oldDocumentWidth = DocumentWidth;
    const int clientWidth = GetDeviceWidthRot(sad) - sad.LeftMargin - sad.RightMargin;
    const int minTextWidth = ScreenToDeviceX(GetMinTextWidth(), &sad);
    auto measureWidths = [&] {
      // The document is as wide as the largest of three needs: the visible width, the widest
      // content that cannot be broken, and the set minimum.
      DocumentWidth = std::max({clientWidth, CalculateMinDocWidthPlus(first, &sad, canvas), minTextWidth});
      // The tail is measured alone, but the lines above it keep what they need (a wide picture): the document
      // stays as wide, and the tail wraps at the width they were laid out with.
      if (tail) DocumentWidth = std::max(DocumentWidth, oldDocumentWidth);
      // With this option text wraps at the visible width even if something wider stretches the
      // document. For a client width of 600 and a picture needing 800, DocumentWidth is 800 and
      // TextWidth is 600. Without the option TextWidth would be 800 too, unless a maximum lowers
      // it.
      if (GetOptions() & rvoClientTextWidth) {
        TextWidth = std::max(clientWidth, minTextWidth);
      } else {
        TextWidth = DocumentWidth;
        const int maxTextWidth = ScreenToDeviceX(GetMaxTextWidth(), &sad);
        // A maximum below 1 means that there is no limit.
        if (maxTextWidth >= 1) TextWidth = std::min(TextWidth, maxTextWidth);
      }
    };
    measureWidths();
    // A tail that widens the document widens the lines above it too (they wrap, centre and fill to the new
    // width): then the whole document is laid out.
    if (tail && (DocumentWidth != oldDocumentWidth || TextWidth != oldTextWidth)) {
      tail = false;
      first = 0;
      measureWidths();
    }
    // After a mere resize the old lines still fit if the wrap width is the same. A document that
    // is not a root is also laid out again when its total width changed.
    relayout = forceFormat || !onlyResized || TextWidth != oldTextWidth ||
               (!(GetFlags() & rvflRoot) && DocumentWidth != oldDocumentWidth);
    if (relayout) {
      int startY;
      if (tail) {
        startY = tailTop;
      } else {
        // A full layout drops the old draw items first. A tail keeps them, so state.Count below
        // starts at their number and the new ones are added behind them.
        ClearTemporal();
        startY = GetTopMargin();
      }
      TRVLineFormattingState state;
      state.Count = DrawItems->Count();
      state.BaseLine = startY;
      state.MaxLineChars = GetMaxLength();
      state.WordWrap = GetWordWrap();
      state.Precision = GetFormatCanvasEx(nullptr) != nullptr;
      state.NoCaching = noCaching;
      state.Reformatting = reformatting;
      // The cache made here must be destroyed on both ways out of the block: after the last line
      // is finished, and in the handler that rethrows.
      CreateFontInfoCache(GetCanvas(), canvas);
      TRVFontInfoCache* cache = GetFontInfoCache(GetCanvas(), canvas, this);
      cache->Rotation = GetRealRotation(true);
      state.FontCache = cache;
      try {
        FormatItems(first, ItemCount() - 1, state, sad);
        // A tab may still be waiting for the text after it, so it has to be settled before the
        // last line is closed and its height is taken.
        ApplyPendingTab(state);
        int extra = 0;
        // When the last paragraph was cut off, its final line is closed as a line that goes on,
        // not as a paragraph end.
        FinishLine(sad, !(State & rvstLastParaAborted), state, extra);
        DestroyFontInfoCache(cache);
        const int lastShown = GetLastShownItemNo();
        const int spaceAfter =
            lastShown >= 0
                ? style->GetAsDevicePixelsY(
                      style->ParaStyles().Items(GetItemParaSkippingInvisible(lastShown))->SpaceAfter(), &sad)
                : 0;
        const int floatsBottom = state.Floats ? state.Floats->GetFloatBottom() : 0;
        // A floating box may reach below the last line of text, so the taller of the two decides.
        // With text ending at 300, a box ending at 420 and a bottom margin of 10, the height is
        // 430.
        DocumentHeight = std::max(GetBottomMargin() + state.BaseLine + state.Descent + extra + spaceAfter,
                                  GetBottomMargin() + floatsBottom);
      } catch (...) {
        DestroyFontInfoCache(cache);
        throw;
      }
      AdjustVScrollUnits();

      const int width = GetWidth(), height = GetHeight();
      // Setting the area size can resize the control, which may ask for formatting again; the flag
      // swallows that request. The size change is detected and handled just below instead.
      AlreadyFormatted = true;
      // For a turned document the height of the content is passed as the width of the area,
      // because its lines then run along the other axis.
      if (GetRealRotation(absRotation) != rvrotNone) SetDocumentAreaSize(DocumentHeight, GetHeight(), true);
      else SetDocumentAreaSize(GetLeftMargin() + DocumentWidth + GetRightMargin(), DocumentHeight, true);
      AlreadyFormatted = false;
      if (GetWidth() != width || GetHeight() != height) {
        // The new size showed or hid a scroll bar: once more at the control's new size.
        ClearFormattingState();
        // The repeat is forced and covers the whole document, since the lines above a tail were
        // laid out for the old size too. At depth 1 it leaves the scrolling, the selection and
        // AfterFormat to this outer pass, so they happen once.
        Format_(onlyResized, true, false, depth + 1, canvas, false, noCaching, reformatting, callOnFormat,
                absRotation);
        SetFormattingState();
      }
    }
    if (depth == 0) {
      if (onlyResized && !noScroll) {
        const int d = FindDrawItemByItem(keepItem);
        // If the remembered item has no draw item any more, the view goes to the top.
        ScrollTo(d >= 0 ? (*DrawItems)[d]->Top + keepDistance : 0, false);
      }
      AdjustChildrenCoords();
      // Text added at the end either pulls the view down to it or leaves the reader where they
      // were, depending on the option.
      if (onlyTail) ScrollTo((GetOptions() & rvoScrollToEnd) ? DocumentHeight : oldVOffs, false);
      if (onlyResized) RestoreSelBounds(selStartItem, selEndItem, selStartOffs, selEndOffs);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return relayout;
}

// ---------------------------------------------------------------------------------------------------------------
// Minimum widths


int TCustomRVFormattedData::WidestUnbreakablePiece(int itemNo, TCanvas* canvas) {
  // Splits the item's text at the places where a line may end and returns the width of the widest
  // piece. For the 8-bit text "to be measured" the pieces are "to", "be" and "measured", and the
  // last one decides. Text made of spaces alone gives 0, as does a missing style or canvas.
  TRVStyle* style = GetRVStyle();
  if (!style || !canvas) return 0;
  TCustomRVItemInfo* item = GetItem(itemNo);
  TRVGraphicInterface& gi = style->GraphicInterface();
  // A canvas other than the document's own is measured at higher precision, and every width is
  // scaled back down before it is compared.
  const bool precision = canvas != GetCanvas();
  style->ApplyStyle(*canvas, GetActualStyle(item), GetParaBiDiMode(item->ParaNo), false, false, nullptr, false,
                    precision);
  // Cut where the line formatter may end a line: the line-breaking table for Unicode text, spaces for 8-bit
  // text. Trailing spaces hang.
  const QString text = GetItemTextW(itemNo);
  const bool unicode = (item->ItemOptions & rvioUnicode) != 0;
  const bool allCaps = style->TextStyles().GetItem(GetActualStyle(item))->StyleEx.Has(rvfsAllCaps);
  int widest = 0;
  qsizetype start = 0;
  while (start < text.size()) {
    while (start < text.size() && text[start] == u' ') ++start;
    if (start == text.size()) break;
    const QStringView rest = QStringView(text).mid(start);
    qsizetype length = 0;
    if (unicode) {
      char16_t lastChar = 0;
      length = FindLineBreakForward(rest, 0, false, lastChar);
    } else {
      // The rest never begins with a space here, because leading spaces were skipped above. The
      // piece found is therefore at least one character long and the loop moves on.
      length = rest.indexOf(u' ');
      if (length < 0) length = rest.size();
    }
    // Measured as it is drawn (in capitals for an all-caps style).
    const TRVRawByteString piece = PrepareDisplayText(GetTextInItemFormatW(itemNo, text.mid(start, length)),
                                                      unicode, allCaps, false, false, SpecialCharactersShown());
    widest = std::max(widest, ScaleDownFromPrecision(ItemTextWidth(piece, *canvas, item->ItemOptions, gi), precision));
    start += length;
  }
  return widest;
}

// The least width the item needs when the line may wrap around it. A list marker cannot be parted
// from the item that follows it, so the two are added: a marker of 20 before an item needing 80
// gives 100.
int TCustomRVFormattedData::CalculateMinItemWidthWrap(int itemNo, const TRVScreenAndDevice* sad, TCanvas* canvas,
                                                      bool ignoreFloating) {
  if (IsInvisibleItem(itemNo)) return 0;
  TCustomRVItemInfo* item = GetItem(itemNo);
  if (ignoreFloating && item->GetBoolValue(rvbpFloating)) return 0;
  if (!canvas) canvas = GetFormatCanvas();
  int w = item->GetMinWidth(sad, canvas, this);
  if (item->SameAsPrev() && itemNo > 0 && GetItem(itemNo - 1)->StyleNo == rvsListMarker)
    w += GetItem(itemNo - 1)->GetMinWidth(sad, canvas, this);
  return w;
}

// The width of a run of items set on one line without wrapping. It walks through them with x as
// the running position and lets tabs move x as they would in the layout. Floating items take no
// room in the line; the widest one only sets a lower limit for the result.
int TCustomRVFormattedData::CalculateMinItemsWidthNoWrap(int startItemNo, int endItemNo,
                                                         const TRVScreenAndDevice* sad, TCanvas* canvas,
                                                         bool ignoreFloating) {
  TRVStyle* style = GetRVStyle();
  if (!style) return 0;
  if (!canvas) canvas = GetFormatCanvas();
  TRVGraphicInterface& gi = style->GraphicInterface();
  const bool precision = canvas != GetCanvas();
  TRVScreenAndDevice screen;
  const TRVScreenAndDevice& tabSad = sad ? *sad : screen;
  int x = 0, widestFloat = 0;
  int pendingAdvance = 0, pendingText = 0;
  TRVTabAlign pendingAlign = rvtaLeft;
  // Text after a right or centre tab grows back into the gap the tab opened. With a gap of 100 and
  // 30 of text, a right tab takes 30 off x and a centre tab takes 15. No more than the gap itself
  // can be taken back, so 130 of text after a right tab takes off 100.
  auto settleTab = [&] {
    if (pendingAlign == rvtaRight) x -= std::min(pendingAdvance, pendingText);
    else if (pendingAlign == rvtaCenter) x -= std::min(pendingAdvance, pendingText / 2);
    pendingAlign = rvtaLeft;
    pendingAdvance = pendingText = 0;
  };
  for (int i = startItemNo; i <= endItemNo && i < ItemCount(); ++i) {
    TCustomRVItemInfo* item = GetItem(i);
    if (IsInvisibleItem(i)) {
      item->DrawItemNo = -1;
      continue;
    }
    int w = 0;
    if (item->StyleNo >= 0) {
      style->ApplyStyle(*canvas, GetActualStyle(item), GetParaBiDiMode(item->ParaNo), false, false, nullptr, false,
                        precision);
      w = ScaleDownFromPrecision(ItemTextWidth(ItemDisplayText(i), *canvas, item->ItemOptions, gi),
                                 precision);
      pendingText += w;
    } else if (item->StyleNo == rvsTab) {
      // Text after the previous tab ends at this one, so that tab must be settled before x is used
      // to find the next stop.
      settleTab();
      int pos = 0;
      QString leader;
      TRVTabAlign align = rvtaLeft;
      style->GetNextTab(item->ParaNo, x + tabSad.LeftMargin, tabSad, pos, leader, align, GetParaBiDiMode(item->ParaNo),
                        0, 0);
      // Tab positions include the left margin while x does not, so it is added for the lookup and
      // taken off again here. A stop that lies behind x gives a gap of 0, not a negative one.
      w = std::max(pos - tabSad.LeftMargin - x, 0);
      pendingAlign = align;
      pendingAdvance = w;
    } else if (item->GetBoolValue(rvbpFloating)) {
      if (!ignoreFloating) widestFloat = std::max(widestFloat, item->GetMinWidth(sad, canvas, this));
    } else {
      w = item->GetMinWidth(sad, canvas, this);
      pendingText += w;
    }
    x += w;
  }
  // The last tab has no other tab after it to settle it, so this is done before x is read.
  settleTab();
  return std::max(x, widestFloat);
}

// The width that indents alone take from the line holding the item. The caller keeps
// firstParaItemNo between calls, starting at -1, so that a scan through one paragraph looks up its
// start only once. A line whose items are all hidden needs nothing.
int TCustomRVFormattedData::CalculateEmptyParaSectionWidth(int itemNo, int& firstParaItemNo,
                                                           const TRVScreenAndDevice* sad, TCanvas* canvas,
                                                           bool eventNegativeFirstIndent) {
  TRVStyle* style = GetRVStyle();
  if (!style || ItemCount() == 0) return 0;
  const int lineStart = GetLineStartSkippingInvisible(itemNo);
  if (IsInvisibleToLineEnd(lineStart)) return 0;
  // The remembered paragraph start is kept only while the scan stays in that paragraph.
  if (firstParaItemNo < 0 || firstParaItemNo > lineStart || IsParaStartSkippingInvisible(lineStart))
    firstParaItemNo = GetParaStartSkippingInvisible(lineStart);
  const int paraNo = GetItemParaSkippingInvisible(lineStart);
  const TParaInfo* para = style->ParaStyles().Items(paraNo);
  auto px = [&](TRVStyleLength v) { return style->GetAsDevicePixelsX(v, sad); };
  const TRVListLevel* level = GetParaListLevel(*this, firstParaItemNo);
  // In a list the level's indents replace the paragraph's indent on the marker's side, and the
  // opposite one stays. With a left indent of 40, a first indent of -20 and a right indent of 10
  // in left-to-right text, the result is 50, as a negative first indent counts as 0.
  if (level) {
    const bool rtl = GetParaBiDiMode(paraNo) == rvbdRightToLeft;
    return px(level->LeftIndent) + std::max(px(level->FirstIndent), 0) +
           px(rtl ? para->LeftIndent : para->RightIndent);
  }
  int w = px(para->LeftIndent) + px(para->RightIndent);
  // Only the paragraph's first line has the first-line indent. A negative one narrows that line
  // alone, and wrapped lines below it still need the full left indent. So the wrapping case passes
  // false: a left indent of 30 and a first indent of -20 count as 30 there, but as 10 for a single
  // unwrapped line.
  if (lineStart == firstParaItemNo && !GetItem(lineStart)->GetBoolValue(rvbpFullWidth) &&
      (para->FirstIndent > 0 || eventNegativeFirstIndent))
    w += px(para->FirstIndent);
  return w;
}

// When lines wrap, each item may end up on a line of its own, so the answer is the largest single
// need plus its indents and not a sum.
int TCustomRVFormattedData::CalculateMinItemsWidthPlusWrap(int startItemNo, int endItemNo, int& firstParaItemNo,
                                                           const TRVScreenAndDevice* sad, TCanvas* canvas) {
  int result = 0;
  for (int i = startItemNo; i <= endItemNo && i < ItemCount(); ++i) {
    const int indents = CalculateEmptyParaSectionWidth(i, firstParaItemNo, sad, canvas, false);
    result = std::max(result, indents + CalculateMinItemWidthWrap(i, sad, canvas, false));
  }
  return result;
}

// Measures the stretch of items between two forced line starts that holds startItemNo. Wrapping
// must be allowed by both the document and the paragraph; otherwise the whole stretch is added up
// as one line.
int TCustomRVFormattedData::CalculateParaSectionMinWidth(int startItemNo, int& firstParaItemNo,
                                                         const TRVScreenAndDevice* sad, TCanvas* canvas) {
  int first = 0, last = 0;
  ExpandToLineSkippingInvisible(startItemNo, startItemNo, first, last);
  TRVStyle* style = GetRVStyle();
  const int paraNo = GetItemParaSkippingInvisible(first);
  const bool wrap = GetWordWrap() && !style->ParaStyles().Items(paraNo)->Options.Has(rvpaoNoWrap);
  if (wrap) return CalculateMinItemsWidthPlusWrap(first, last, firstParaItemNo, sad, canvas);
  return CalculateEmptyParaSectionWidth(first, firstParaItemNo, sad, canvas, true) +
         CalculateMinItemsWidthNoWrap(first, last, sad, canvas, false);
}

// Measures without a target device: the null canvas makes the helpers fall back to the format
// canvas, and -1 makes them look up the paragraph start.
int TCustomRVFormattedData::CalculateParaSectionMinWidthDef(int startItemNo) {
  int firstParaItemNo = -1;
  return CalculateParaSectionMinWidth(startItemNo, firstParaItemNo, nullptr, nullptr);
}

// The range is widened to whole lines first, so a start or end in the middle of a line still
// counts all of that line. The widest stretch decides. An empty or reversed range gives 0.
int TCustomRVFormattedData::CalculateParaSectionsMinWidth(int startItemNo, int endItemNo, int& firstParaItemNo,
                                                          const TRVScreenAndDevice* sad, TCanvas* canvas) {
  if (ItemCount() == 0 || startItemNo > endItemNo) return 0;
  int first = 0, last = 0;
  ExpandToLineSkippingInvisible(std::max(startItemNo, 0), std::min(endItemNo, ItemCount() - 1), first, last);
  int result = 0;
  for (int i = first; i <= last;) {
    int secFirst = 0, secLast = 0;
    ExpandToLineSkippingInvisible(i, i, secFirst, secLast);
    result = std::max(result, CalculateParaSectionMinWidth(i, firstParaItemNo, sad, canvas));
    // Goes on behind the stretch just measured; the second value makes sure that the loop moves at
    // least one item forward.
    i = std::max(secLast + 1, i + 1);
  }
  return result;
}

int TCustomRVFormattedData::CalculateParaSectionsMinWidthDef(int startItemNo, int endItemNo) {
  int firstParaItemNo = -1;
  return CalculateParaSectionsMinWidth(startItemNo, endItemNo, firstParaItemNo, nullptr, nullptr);
}

// The least width needed to begin a line with this item, with floating items left out. Without
// wrapping the complete stretch around the item counts; with wrapping only the first item does.
int TCustomRVFormattedData::CalculateMinLineWidth(int firstItemNo, const TRVScreenAndDevice* sad, TCanvas* canvas) {
  TRVStyle* style = GetRVStyle();
  const int paraNo = GetItemParaSkippingInvisible(firstItemNo);
  const TParaInfo* para = style->ParaStyles().Items(paraNo);
  int w;
  if (!GetWordWrap() || para->Options.Has(rvpaoNoWrap)) {
    int first = 0, last = 0;
    ExpandToLineSkippingInvisible(firstItemNo, firstItemNo, first, last);
    w = CalculateMinItemsWidthNoWrap(first, last, sad, canvas, true);
  } else {
    int itemNo = firstItemNo;
    // Steps from the marker to the item after it, because CalculateMinItemWidthWrap adds the
    // marker's width to that item.
    if (GetItem(itemNo)->StyleNo == rvsListMarker && itemNo + 1 < ItemCount()) ++itemNo;
    w = CalculateMinItemWidthWrap(itemNo, sad, canvas, true);
  }
  TCustomRVItemInfo* item = GetItem(firstItemNo);
  // The first-line indent is added with its sign, so a hanging indent lowers the result. After a
  // list marker it does not apply.
  if (IsParaStartSkippingInvisible(firstItemNo) && item->StyleNo != rvsListMarker && !IsInvisibleItem(firstItemNo) &&
      !item->GetBoolValue(rvbpFullWidth))
    w += style->GetAsDevicePixelsX(para->FirstIndent, sad);
  return w;
}

int TCustomRVFormattedData::CalculateMinDocWidthPlus(int firstItemNo, const TRVScreenAndDevice* sad,
                                                     TCanvas* canvas) {
  // With equal resolutions for screen and device there is nothing to convert, and null stands for
  // that in the calls below.
  if (sad && sad->ppixScreen == sad->ppixDevice && sad->ppiyScreen == sad->ppiyDevice) sad = nullptr;
  int firstParaItemNo = -1;
  return CalculateParaSectionsMinWidth(firstItemNo, ItemCount() - 1, firstParaItemNo, sad, canvas);
}

int TCustomRVFormattedData::CalculateMinItemWidthPlusEx(int itemNo) {
  return CalculateMinItemsWidthPlusEx(itemNo, itemNo);
}

// Unlike CalculateParaSectionsMinWidth this counts only the items in the range itself where the
// text wraps. Where it does not wrap, the complete stretch is measured, because one item cannot be
// separated from its line.
int TCustomRVFormattedData::CalculateMinItemsWidthPlusEx(int startItemNo, int endItemNo) {
  if (startItemNo > endItemNo || ItemCount() == 0) return 0;
  // A list marker's width is counted in the item that follows it on its line, so a range ending at a marker
  // takes that item too: removing or bringing back a marker then changes the width the document needs.
  if (endItemNo + 1 < ItemCount() && GetItemStyle(endItemNo) == rvsListMarker && GetItem(endItemNo + 1)->SameAsPrev())
    ++endItemNo;
  TRVStyle* style = GetRVStyle();
  int result = 0, firstParaItemNo = -1;
  for (int i = startItemNo; i <= endItemNo;) {
    int secFirst = 0, secLast = 0;
    ExpandToLineSkippingInvisible(i, i, secFirst, secLast);
    const int paraNo = GetItemParaSkippingInvisible(secFirst);
    const bool wrap = GetWordWrap() && !style->ParaStyles().Items(paraNo)->Options.Has(rvpaoNoWrap);
    if (wrap)
      result = std::max(result, CalculateMinItemsWidthPlusWrap(std::max(secFirst, startItemNo),
                                                               std::min(secLast, endItemNo), firstParaItemNo,
                                                               nullptr, nullptr));
    else
      result = std::max(result, CalculateParaSectionMinWidth(secFirst, firstParaItemNo, nullptr, nullptr));
    i = std::max(secLast + 1, i + 1);
  }
  return result;
}

// Estimates the width needed once the item is inserted. In a line that cannot wrap it pushes the
// others along, so an item of 120 put into a stretch needing 300 gives 420. With wrapping, or at a
// position outside the items, only its own 120 counts.
int TCustomRVFormattedData::CalculateMinWidthAfterInsert(TCustomRVItemInfo* item, int insertItemNo) {
  int w = IsInvisibleItemObj(item) ? 0 : item->GetMinWidth(nullptr, GetFormatCanvas(), this);
  if (insertItemNo >= 0 && insertItemNo < ItemCount()) {
    const TParaInfo* para = GetRVStyle()->ParaStyles().Items(GetItemParaSkippingInvisible(insertItemNo));
    if (!GetWordWrap() || para->Options.Has(rvpaoNoWrap)) w += CalculateParaSectionMinWidthDef(insertItemNo);
  }
  return w;
}

// ---------------------------------------------------------------------------------------------------------------
// Coordinates

void TCustomRVFormattedData::RotateCoordsFromScreenToDoc(int& x, int& y, bool alwaysLocal, bool parentInplace) {
  TRVDocRotation r;
  int w = GetWidth(), h = GetHeight();
  TRVVerticalAlign vAlign = GetVerticalAlign();
  // This mode takes the turn from the outermost parent, if there is one, and leaves vertical
  // alignment out.
  if (alwaysLocal) {
    TCustomRVData* parent = GetAbsoluteParentData();
    r = parent ? parent->GetRealRotation(true) : GetRealRotation(true);
    vAlign = rvveraTop;
  } else if (parentInplace) {
    // Here only the document's own turn is undone, measured in the size its box had before the
    // parents turned it.
    r = GetRotation();
    GetPrerotatedSize(w, h);
  } else {
    // A cell editor's document turns with the cells holding it as well as with its own.
    r = GetRealRotation(false);
    // Unturned, a document's vertical alignment is carried by its offsets (a root's GetVOffs, a cell's origin),
    // which the caller has added already.
    if (r == rvrotNone) return;
  }
  const int docH = DocumentHeight;
  const bool middle = vAlign == rvveraMiddle, bottom = vAlign == rvveraBottom;
  switch (r) {
    case rvrot90: {
      // First the alignment gap is removed, then the axes are swapped. For a width of 400 and a
      // document height of 300 set in the middle, the point (340, 20) moves to x = 390 and becomes
      // (20, 10) in the document.
      if (middle) x += (w - docH) / 2;
      else if (bottom) x += w - docH;
      const int nx = y, ny = w - x;
      x = nx;
      y = ny;
      break;
    }
    case rvrot180:
      if (middle) y += (h - docH) / 2;
      else if (bottom) y += h - docH;
      x = w - x;
      y = h - y;
      break;
    // The opposite quarter turn: with a height of 300 and no alignment gap, the point (10, 280)
    // becomes (20, 10).
    case rvrot270: {
      if (middle) x -= (w - docH) / 2;
      else if (bottom) x += docH - w;
      const int nx = h - y, ny = x;
      x = nx;
      y = ny;
      break;
    }
    // An unturned document reaches this case only through the first two modes, and the first has
    // set the alignment to top. So the gap is subtracted only for parentInplace.
    default:
      if (middle) y -= (h - docH) / 2;
      else if (bottom) y -= h - docH;
      break;
  }
}

// Works from the outermost document inwards: the parents undo their turns first, then the point is
// moved from the parent's origin to this one's, and last this document's own turn is undone. With
// origins of 100 for the parent and 160 here, x = 200 becomes 140 before the last step.
void TCustomRVFormattedData::RotateCoordsFromScreenToDocAbs(int& x, int& y) {
  if (auto* parent = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteParentData())) {
    parent->RotateCoordsFromScreenToDocAbs(x, y);
    int pl = 0, pt = 0, l = 0, t = 0;
    parent->GetOriginEx(pl, pt);
    GetOriginEx(l, t);
    x += pl - l;
    y += pt - t;
  }
  RotateCoordsFromScreenToDoc(x, y, false, true);
}

// Goes the other way from RotateCoordsFromScreenToDoc, so the turn comes first and the alignment
// gap after it. The local base stops at this document's own box; the other bases carry the point
// on through the parents.
void TCustomRVFormattedData::RotateCoordsFromDocToScreen(int& x, int& y, TRVTransformBase base) {
  TRVDocRotation r;
  int w = GetWidth(), h = GetHeight();
  if (base == rvtrbRoot) {
    r = GetRealRotation(false);
  } else {
    r = GetRotation();
    GetPrerotatedSize(w, h);
  }
  auto* parent = dynamic_cast<TCustomRVFormattedData*>(base == rvtrbAbsRoot ? GetAbsoluteParentData()
                                                                              : GetParentData());
  const int docH = DocumentHeight;
  const TRVVerticalAlign vAlign = GetVerticalAlign();
  const bool middle = vAlign == rvveraMiddle, bottom = vAlign == rvveraBottom;
  switch (r) {
    // Reverses the example of the quarter turn: with a width of 400 and a document height of 300
    // in the middle, (20, 10) turns into (390, 20) and the gap of 50 brings it to (340, 20).
    case rvrot90: {
      const int nx = w - y, ny = x;
      x = nx;
      y = ny;
      if (middle) x -= (w - docH) / 2;
      else if (bottom) x += docH - w;
      break;
    }
    case rvrot180:
      x = w - x;
      y = h - y;
      if (middle) y -= (h - docH) / 2;
      else if (bottom) y += docH - h;
      break;
    case rvrot270: {
      const int nx = y, ny = h - x;
      x = nx;
      y = ny;
      if (middle) x += (w - docH + 1) / 2;
      else if (bottom) x += w - docH;
      break;
    }
    default:
      // A document without a parent (a root) carries its alignment in its offsets, which take the point on to
      // the client area; only a cell's own box shows its alignment here.
      if (parent && base == rvtrbLocal) {
        if (middle) y += (h - docH + 1) / 2;
        else if (bottom) y += h - docH;
      }
      break;
  }
  // The point is now in this document's box. The difference of the origins places it in the
  // parent, which then applies its own turn and alignment in the same way.
  if (base != rvtrbLocal && parent) {
    int l = 0, t = 0, pl = 0, pt = 0;
    GetOriginEx(l, t);
    parent->GetOriginEx(pl, pt);
    x += l - pl;
    y += t - pt;
    parent->RotateCoordsFromDocToScreen(x, y, base);
  }
}

void TCustomRVFormattedData::RotateRectFromDocToScreen(QRect& r, TRVTransformBase base) {
  int x1 = r.left(), y1 = r.top(), x2 = RectRight(r), y2 = RectBottom(r);
  RotateCoordsFromDocToScreen(x1, y1, base);
  RotateCoordsFromDocToScreen(x2, y2, base);
  // A turn can swap left with right or top with bottom, so the corners are sorted again to keep
  // the rectangle from having a negative size.
  r = RectLTRB(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

bool TCustomRVFormattedData::IsAboveLineSelectMargin(int x, int y) {
  RotateCoordsFromScreenToDoc(x, y, false, false);
  return x < GetLeftMargin();
}

bool TCustomRVFormattedData::HasChildControls() {
  QWidget* client = RVClientWidget(GetParentControl());
  return client && !client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
}

void TCustomRVFormattedData::AdjustChildrenCoords() {
  // Controls are moved only if the control has direct children, the contents are not shared, and
  // moving has not been switched off by the state.
  if ((GetFlags() & rvflShareContents) || !HasChildControls() || (State & rvstDoNotMoveChildren)) return;
  for (int i = 0; i < ItemCount(); ++i) {
    auto* item = dynamic_cast<TRVNonTextItemInfo*>(GetItem(i));
    // Hidden items have -1 here, and a number past the end may be left from an earlier layout;
    // neither has a place to move to.
    if (!item || item->DrawItemNo < 0 || item->DrawItemNo >= DrawItems->Count()) continue;
    const TRVDrawLineInfo* d = (*DrawItems)[item->DrawItemNo];
    // Draw items are kept in document coordinates, so the scroll offsets are taken off to get the
    // place in the client area.
    item->AdjustInserted(d->ObjectLeft() - GetHOffs(), d->ObjectTop() - GetVOffs(), true, this);
  }
  if (auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData())) root->AdjustSpecialControlsCoords(this);
}

// ---------------------------------------------------------------------------------------------------------------
// What is shown and where

QPoint TCustomRVFormattedData::ClientToScreen(const QPoint& p) {
  QWidget* w = RVClientWidget(GetParentControl());
  return w ? w->mapToGlobal(p) : p;
}

QPoint TCustomRVFormattedData::ScreenToClient(const QPoint& p) {
  QWidget* w = RVClientWidget(GetParentControl());
  return w ? w->mapFromGlobal(p) : p;
}

// Returns -1 when no draw item is found at the top of the view.
int TCustomRVFormattedData::GetFirstItemVisible() {
  const int d = GetDrawItemNo(GetVOffs(), 1);
  return d < 0 ? -1 : (*DrawItems)[d]->ItemNo;
}

int TCustomRVFormattedData::GetLastItemVisible() {
  int d = GetDrawItemNo(GetVOffs() + GetHeight(), 3);
  if (d < 0) return -1;
  d = std::min(d, DrawItems->Count() - 1);
  return (*DrawItems)[d]->ItemNo;
}

// Finds the draw item under a point in document coordinates. A binary search by top edge gets near
// the line, a scan from there tests the boxes, and floating items are tried only when no ordinary
// box holds the point. Right and bottom edges do not belong to a box, so neighbours that touch are
// not both hit.
int TCustomRVFormattedData::FindDrawItemAtPos(int x, int y) {
  const TRVDrawLines& d = *DrawItems;
  const int count = d.Count();
  if (count == 0) return -1;
  auto top = [&](int i) { return d[i]->Top - d[i]->GetExtraSpaceAbove(); };
  auto contains = [&](int i) {
    return x >= d[i]->Left && x < d[i]->Left + d[i]->Width && y >= top(i) && y < d[i]->Top + d[i]->Height;
  };
  // The first draw item is tested by itself, because the search below starts at 1.
  if (contains(0)) return 0;
  if (count == 1) return FindFloatingDrawItemAt(x, y, 0);
  int low = 1, high = count - 1;
  while (high - low > 1) {
    const int mid = (low + high) / 2;
    if (y < top(mid)) high = mid;
    else low = mid;
  }
  // Items on one line can have different heights and so different tops, which means that the
  // search may land past the right one. The start goes back over the items whose bottom lies below
  // the top of the one found.
  int i = low;
  while (i > 0 && d[i - 1]->Top + d[i - 1]->Height > top(low)) --i;
  // The scan stops once it has gone through a complete line in which no item starts above y. The
  // line where the scan begins is not judged, since it may have been entered in the middle;
  // counting starts at the first new line after it.
  bool passedLine = false, lineBelow = true;
  for (; i < count; ++i) {
    if (d[i]->FromNewLine && i > low) {
      if (passedLine && lineBelow) break;
      passedLine = true;
      lineBelow = true;
    }
    if (contains(i)) return i;
    if (top(i) < y) lineBelow = false;
  }
  // The scan may have run past the end, so the index is brought back to the last draw item.
  return FindFloatingDrawItemAt(x, y, std::min(i, count - 1));
}

void TCustomRVFormattedData::UpdateDrawItemUnderMouse(int x, int y, int xShift, int yShift) {
  // While an item holds the mouse, it stays the current one wherever the pointer goes.
  if (FCaptureMouseItem) return;
  x += xShift;
  y += yShift;
  RotateCoordsFromScreenToDoc(x, y, false, false);
  // The remembered draw item is kept as long as the pointer is inside its object box, which saves
  // the search on small moves. A number beyond the current count is dropped before it is used as
  // an index.
  if (LastDIMovedAbove >= 0) {
    if (LastDIMovedAbove >= DrawItems->Count()) {
      LastDIMovedAbove = -1;
    } else {
      const TRVDrawLineInfo* d = (*DrawItems)[LastDIMovedAbove];
      if (!PointInBox(x, y, d->ObjectLeft(), d->ObjectTop(), d->ObjectWidth(), d->ObjectHeight()))
        LastDIMovedAbove = -1;
    }
  }
  if (LastDIMovedAbove < 0) LastDIMovedAbove = FindDrawItemAtPos(x, y);
}

void TCustomRVFormattedData::InvalidateDrawItem(int drawItemNo, int spacing, bool fromLiveSpelling) {
  ResetSubCoords();
  const TRVDrawLineInfo* d = (*DrawItems)[drawItemNo];
  // The box grows on all sides: with a left edge of 100, a width of 50 and a spacing of 5 it runs
  // from 95 to 155. The offsets then turn it into client coordinates.
  QRect r(d->ObjectLeft() - spacing, d->ObjectTop() - spacing, d->ObjectWidth() + 2 * spacing,
          d->ObjectHeight() + 2 * spacing);
  r.translate(-GetHOffs(), -GetVOffs());
  InvalidateRect(r, fromLiveSpelling);
}

void TCustomRVFormattedData::InvalidateHighlightedJump() {
  // A first index of -1 means that no link is highlighted. The upper end is checked against the
  // count too, since a new layout may have fewer draw items.
  if (LastJumpDIMovedAboveFirst < 0) return;
  for (int i = LastJumpDIMovedAboveFirst; i <= LastJumpDIMovedAboveLast && i < DrawItems->Count(); ++i)
    InvalidateDrawItem(i, 5, false);
}

namespace {

// The document a document without a control of its own is shown in; null for one with a control.
TCustomRVFormattedData* ShowingHolder(TCustomRVFormattedData& d) {
  // A document can be its own parent; taking it as its holder would make the forwarding methods
  // below call themselves without end.
  auto* holder = dynamic_cast<TCustomRVFormattedData*>(d.GetParentData());
  return holder != &d ? holder : nullptr;
}

}  // namespace

// Climbs through the holding documents. At the top this version returns null, which makes
// InvalidateRect do nothing.
TRVInvalidateTarget* TCustomRVFormattedData::GetInvalidateTarget() {
  TCustomRVFormattedData* holder = ShowingHolder(*this);
  return holder ? holder->GetInvalidateTarget() : nullptr;
}

// Passes the request up to the holding document, as Refresh and UpdateView do below; with no
// holder these versions do nothing.
void TCustomRVFormattedData::Invalidate() {
  if (TCustomRVFormattedData* holder = ShowingHolder(*this)) holder->Invalidate();
}

void TCustomRVFormattedData::Refresh() {
  if (TCustomRVFormattedData* holder = ShowingHolder(*this)) holder->Refresh();
}

void TCustomRVFormattedData::UpdateView() {
  if (TCustomRVFormattedData* holder = ShowingHolder(*this)) holder->UpdateView();
}

void TCustomRVFormattedData::InvalidateRect(const QRect& r, bool) {
  // The rectangle is given in unturned coordinates and would mark the wrong area of a turned
  // document, so everything is repainted.
  if (IsRotationUsed()) {
    Invalidate();
    return;
  }
  TRVInvalidateTarget* target = GetInvalidateTarget();
  TRVStyle* style = GetRVStyle();
  if (target && style) style->GraphicInterface().InvalidateRect(target, &r);
}

void TCustomRVFormattedData::MouseLeave() {
  // The hover lit the link by the flags of the control at the top (a cell editor has no jumps of its own).
  if (!(GetAbsoluteRootData()->GetFlags() & rvflUseJumps)) return;
  // The item under the pointer is told only if its draw item still exists and no item has captured
  // the mouse.
  if (!FCaptureMouseItem && LastDIMovedAbove >= 0 && LastDIMovedAbove < DrawItems->Count())
    GetItem((*DrawItems)[LastDIMovedAbove]->ItemNo)->MouseLeave();
  LastDIMovedAbove = -1;
  // The range is copied before ClearJumps, which may reset it, and the repaint comes after, so the
  // links are drawn without their highlight.
  const int first = LastJumpDIMovedAboveFirst, last = LastJumpDIMovedAboveLast;
  ClearJumps(true);
  for (int i = first; i >= 0 && i <= last && i < DrawItems->Count(); ++i) InvalidateDrawItem(i, 5, false);
}

}  // namespace tavrino::rv

// ---------------------------------------------------------------------------------------------------------------
// Partial formatting

namespace tavrino::rv {

// Widens a range of draw items to whole paragraphs. With paragraphs starting at 0, 3 and 7 among
// 10 draw items, the range 4 to 5 becomes 3 to 6, and with includeAdjacent it becomes 0 to 9. The
// inputs are passed by value, so a caller may give the same variables as outputs.
void TCustomRVFormattedData::GetParaBoundsEx(int diNo1, int diNo2, int& paraStart, int& paraEnd,
                                             bool includeAdjacent) const {
  const TRVDrawLines& d = *DrawItems;
  paraStart = diNo1;
  while (paraStart > 0 && !d[paraStart]->FromNewPara) --paraStart;
  if (includeAdjacent && paraStart > 0) {
    --paraStart;
    while (paraStart > 0 && !d[paraStart]->FromNewPara) --paraStart;
  }
  paraEnd = diNo2 + 1;
  while (paraEnd < d.Count() && !d[paraEnd]->FromNewPara) ++paraEnd;
  if (includeAdjacent && paraEnd < d.Count()) {
    ++paraEnd;
    while (paraEnd < d.Count() && !d[paraEnd]->FromNewPara) ++paraEnd;
  }
  paraEnd = std::min(paraEnd - 1, d.Count() - 1);
}

void TCustomRVFormattedData::AdjustDrawItemsForFormatParas(int& startDrawItemNo, int& endDrawItemNo) {
  GetParaBoundsEx(startDrawItemNo, endDrawItemNo, startDrawItemNo, endDrawItemNo, false);
}

// Lays out again the paragraphs that the draw items belong to. The numbers must refer to the
// layout from before the change, while itemsInserted says how many items the change has added.
void TCustomRVFormattedData::FormatParas(int startDrawItemNo, int endDrawItemNo, int itemsInserted) {
  AdjustDrawItemsForFormatParas(startDrawItemNo, endDrawItemNo);
  FormatParasExact(startDrawItemNo, endDrawItemNo, itemsInserted, false);
}

namespace {

// The top of the line that begins at draw item n: its highest draw item with the spacing above it.
int LineTopAt(const TRVDrawLines& d, int n) {
  int top = d[n]->Top - d[n]->GetExtraSpaceAbove();
  for (int i = n + 1; i < d.Count() && !d[i]->FromNewLine; ++i)
    top = std::min(top, d[i]->Top - d[i]->GetExtraSpaceAbove());
  return top;
}

// What a draw item shows and where: a line laid out again that shows the same as the line it replaces
// needs no repaint.
struct TRVDrawnPiece {
  int ItemNo, Offs, Length, Left, Top, Width, Height, SpaceAtLeft, Above, Below;
  bool FromNewLine, FromNewPara, Floating;
};

// Copies the values out, because the draw items themselves are replaced by the new layout before
// the comparison takes place.
std::vector<TRVDrawnPiece> DrawnPieces(const TRVDrawLines& d, int first, int last) {
  std::vector<TRVDrawnPiece> pieces;
  for (int i = first; i <= last; ++i) {
    const TRVDrawLineInfo& p = *d[i];
    pieces.push_back({p.ItemNo, p.Offs, p.Length, p.Left, p.Top, p.Width, p.Height, p.GetSpaceAtLeft(),
                      p.GetExtraSpaceAbove(), p.GetExtraSpaceBelow(), p.FromNewLine, p.FromNewPara,
                      dynamic_cast<const TRVFloatingDrawLineInfo*>(&p) != nullptr});
  }
  return pieces;
}

// The old piece shows the same characters in the same place as the new one, the text change counted.
bool SameDrawnPiece(const TRVDrawnPiece& o, const TRVDrawnPiece& n,
                    const TCustomRVFormattedData::TRVTextChange& change) {
  // Offsets behind a change are moved to where they are now. After 2 characters are inserted at 5,
  // an old piece at 10 is expected at 12, and one covering 0 to 8 counts as changed. After 3 are
  // deleted at 5, an old piece at 8 is expected at 5. A piece that ends exactly at the change
  // keeps its offset.
  int offs = o.Offs;
  if (o.ItemNo == change.ItemNo) {
    const int removed = std::max(0, -change.Delta);
    if (o.Offs >= change.Offs + removed) offs += change.Delta;
    else if (o.Offs + o.Length > change.Offs) return false;
  }
  return n.ItemNo == o.ItemNo && n.Offs == offs && n.Length == o.Length && n.Left == o.Left && n.Top == o.Top &&
         n.Width == o.Width && n.Height == o.Height && n.SpaceAtLeft == o.SpaceAtLeft && n.Above == o.Above &&
         n.Below == o.Below && n.FromNewLine == o.FromNewLine && n.FromNewPara == o.FromNewPara;
}

// The vertical extent (document coordinates) of the lines that show something else after the text change:
// the old and the new place of each. Empty when every line shows what it did.
QRect ChangedLinesExtent(const std::vector<TRVDrawnPiece>& before, const std::vector<TRVDrawnPiece>& after,
                         const TCustomRVFormattedData::TRVTextChange& change) {
  auto lineEnd = [](const std::vector<TRVDrawnPiece>& pieces, size_t from) {
    size_t e = from + 1;
    while (e < pieces.size() && !pieces[e].FromNewLine) ++e;
    return e;
  };
  auto extent = [](const std::vector<TRVDrawnPiece>& pieces, size_t from, size_t to) {
    int top = INT_MAX, bottom = INT_MIN;
    for (size_t i = from; i < to; ++i) {
      top = std::min(top, pieces[i].Top - pieces[i].Above);
      bottom = std::max(bottom, pieces[i].Top + pieces[i].Height + pieces[i].Below);
    }
    // Only top and height matter to the caller. The width of 1 keeps the rectangle from being
    // empty, so that it counts when rectangles are united.
    return QRect(0, top, 1, bottom - top);
  };
  QRect changed;
  size_t o = 0, n = 0;
  // Old and new lines are compared in pairs by their order. When one side has run out of lines,
  // each one left on the other side counts as changed.
  while (o < before.size() || n < after.size()) {
    const size_t oe = o < before.size() ? lineEnd(before, o) : o;
    const size_t ne = n < after.size() ? lineEnd(after, n) : n;
    bool same = oe - o == ne - n;
    for (size_t i = 0; same && i < oe - o; ++i) same = SameDrawnPiece(before[o + i], after[n + i], change);
    if (!same) {
      if (oe > o) changed |= extent(before, o, oe);
      if (ne > n) changed |= extent(after, n, ne);
    }
    o = oe;
    n = ne;
  }
  return changed;
}

}  // namespace

// Lays out exactly the paragraphs from draw item start to end and moves everything below them by
// the difference in height. The range must already cover whole paragraphs, as FormatParas makes
// sure. Afterwards only the band that can look different is repainted. On failure the layout is
// dropped, a full one is tried and the exception goes on to the caller.
void TCustomRVFormattedData::FormatParasExact(int start, int end, int itemsInserted, bool noCaching) {
  // The noted change is taken and cleared before the early return, so that it cannot be applied to
  // a later, unrelated call.
  const TRVTextChange change = PendingTextChange;
  PendingTextChange = {};
  TRVStyle* style = GetRVStyle();
  TCanvas* canvas = GetFormatCanvas();
  if (!style || !canvas || !DrawItems) return;
  StartPartialFormatting();
  TCustomRVData* absRoot = GetAbsoluteRootData();
  absRoot->State |= rvstFormattingPart;
  TRVStoreDocTransform oldState;
  PrepareTransform(*canvas, oldState, 0, 0, rvtrbAbsRoot, -1);
  // Undoes the canvas transform and the root's state flag; both the normal end and the exception
  // handler have to call it.
  auto leave = [&] {
    RestoreTransform(*canvas, oldState);
    absRoot->State &= ~TRVStates(rvstFormattingPart);
  };
  TRVDrawLines& d = *DrawItems;
  int firstItemNo = 0, lastItemNo = -1;
  QRect band(0, 0, GetWidth(), 0);
  TRVLineFormattingState state;
  state.NoCaching = noCaching;
  TRVFontInfoCache* cache = nullptr;
  try {
    const int count0 = d.Count();
    const bool endIsLast = end >= count0 - 1;
    // Lines shaped by a float above them are laid out again with the paragraphs that hold the float.
    int extEnd = end;
    for (int i = end + 1; i < count0 && d[i]->FloatingAboveUsed; ++i) extEnd = i;
    if (extEnd != end) {
      // Only the widened end is wanted here; the start is changed in a copy.
      int s2 = start;
      AdjustDrawItemsForFormatParas(s2, extEnd);
    }
    // The item range comes from the draw items around the gap, because hidden and newly inserted
    // items have none of their own. Those below still carry old numbers: if the next one says item
    // 10 and 2 items were inserted, the last item to lay out is 11.
    firstItemNo = start == 0 ? 0 : d[start - 1]->ItemNo + 1;
    lastItemNo = endIsLast ? ItemCount() - 1 : d[end + 1]->ItemNo + itemsInserted - 1;
    if (extEnd > end) {
      const int extLast = extEnd >= count0 - 1 ? ItemCount() - 1 : d[extEnd + 1]->ItemNo + itemsInserted - 1;
      if (extLast > lastItemNo) {
        lastItemNo = extLast;
        end = extEnd;
      }
    }
    // In an empty document this gives 0 for the first item and -1 for the last, so FormatItems has
    // nothing to do.
    firstItemNo = std::max(0, std::min(firstItemNo, ItemCount() - 1));
    lastItemNo = std::max(lastItemNo, -1);
    // The new lines start under the lowest draw item of the line above, which is read back to its
    // first draw item. With nothing above, they start at the top margin.
    int topY = GetTopMargin();
    for (int i = start - 1; i >= 0; --i) {
      topY = std::max(topY, d[i]->Top + d[i]->Height + d[i]->GetExtraSpaceBelow());
      if (d[i]->FromNewLine) break;
    }
    band.setTop(topY - GetVOffs() - 10);
    // -1 says that nothing lies below the range, so nothing will have to be shifted.
    int oldNextTop = end >= d.Count() - 1 ? -1 : LineTopAt(d, end + 1);

    TRVScreenAndDevice sad;
    GetScreenAndDevice(*canvas, sad);
    sad.LeftMargin = ScreenToDeviceX(GetLeftMargin(), &sad);
    sad.RightMargin = ScreenToDeviceX(GetRightMargin(), &sad);
    state.BaseLine = topY;
    // New draw items go in from this index, ahead of the old ones that remain below. After the
    // layout state.Count is therefore the index of the first draw item under the new lines.
    state.Count = start;
    state.MaxLineChars = GetMaxLength();
    state.WordWrap = GetWordWrap();
    state.Precision = GetFormatCanvasEx(nullptr) != nullptr;
    // A floating box from an earlier paragraph can still reach down beside the first line, so it
    // is handed to the formatter, which otherwise would know nothing of it.
    if (start < d.Count() && d[start]->FloatingAboveUsed) {
      state.Floats = std::make_unique<TRVFloatingDrawItems>();
      state.Floats->FillFloatingCrossingY(topY, start, d);
    }
    const int countBefore = d.Count();
    // Only a change of one item's text in paragraphs without floats is followed line by line.
    std::vector<TRVDrawnPiece> before;
    if (change.ItemNo >= 0 && itemsInserted == 0 && extEnd == end && start <= end && end < d.Count()) {
      before = DrawnPieces(d, start, end);
      if (std::any_of(before.begin(), before.end(), [](const TRVDrawnPiece& p) { return p.Floating; })) before.clear();
    }
    bool oneRun = true;
    // The old draw items are only marked here and are removed by DeleteMarked once the new ones
    // are in place.
    if (start <= end && end < d.Count()) d.MarkForDelete(start, end);
    CreateFontInfoCache(GetCanvas(), canvas);
    cache = GetFontInfoCache(GetCanvas(), canvas, this);
    cache->Rotation = GetRealRotation(true);
    state.FontCache = cache;
    // The number of draw items for which the items below still have matching DrawItemNo values.
    // Each later difference from it shows by how much they are off.
    int countNoted = countBefore;
    for (;;) {
      FormatItems(firstItemNo, lastItemNo, state, sad);
      if (lastItemNo >= ItemCount() - 1 || ((!state.Floats || state.Floats->Count() == 0) && !state.HasFloats)) break;
      // A float still reaches the next paragraph: it is laid out too.
      oneRun = false;
      d.DeleteMarked();
      // The numbers below are corrected before they are used to find the next paragraph. Setting
      // itemsInserted to 0 keeps the shift at the end from adding it a second time.
      if (itemsInserted != 0) {
        for (int i = state.Count; i < d.Count(); ++i) d[i]->ItemNo += itemsInserted;
        itemsInserted = 0;
      }
      if (d.Count() != countNoted) {
        for (int i = lastItemNo + 1; i < ItemCount(); ++i)
          if (GetItem(i)->DrawItemNo >= 0) GetItem(i)->DrawItemNo += d.Count() - countNoted;
        countNoted = d.Count();
      }
      int nextFirst = 0, nextLast = 0;
      ExpandToLineSkippingInvisible(lastItemNo + 1, lastItemNo + 1, nextFirst, nextLast);
      firstItemNo = lastItemNo + 1;
      lastItemNo = nextLast;
      int s2 = -1, e2 = -1;
      Item2FirstDrawItem(firstItemNo, s2);
      Item2LastDrawItem(lastItemNo, e2);
      if (s2 < 0 || e2 < 0) break;
      end = e2;
      // The block that stays as it is now begins further down, so its old top must be read again;
      // the final shift is measured against it.
      oldNextTop = end >= d.Count() - 1 ? -1 : LineTopAt(d, end + 1);
      d.MarkForDelete(s2, e2);
    }
    ApplyPendingTab(state);
    int extraBelow = 0;
    // As in a whole layout: a last paragraph that goes on in the next part does not end here.
    const bool endsPara = lastItemNo < ItemCount() - 1 || !(State & rvstLastParaAborted);
    FinishLine(sad, endsPara, state, extraBelow);
    state.BaseLine += extraBelow;
    d.DeleteMarked();
    DestroyFontInfoCache(cache);
    cache = nullptr;

    // The paragraph that ends the range is the last one shown in it: hidden items at the range's end may
    // already start the next paragraph, whose space after is not due here.
    int lastShown = lastItemNo;
    // Finds the last item in the range that is really shown.
    if (lastShown >= 0 && IsInvisibleItem(lastShown)) lastShown = GetPrevShownItemNo(lastShown);
    if (lastShown >= 0 && IsParaEndSkippingInvisible(lastShown))
      state.Descent += style->GetAsDevicePixelsY(
          style->ParaStyles().Items(GetItemParaSkippingInvisible(lastShown))->SpaceAfter(), &sad);
    // The next paragraph is not laid out here, but its space before takes up room above its first
    // line and so belongs in the sum for where that line must begin.
    const int nextShown = GetNextShownItemNo(lastItemNo);
    if (nextShown >= 0 && IsParaStartSkippingInvisible(nextShown))
      state.Descent += style->GetAsDevicePixelsY(
          style->ParaStyles().Items(GetItemParaSkippingInvisible(nextShown))->SpaceBefore(), &sad);
    const int newNextTop = state.BaseLine + state.Descent;
    band.setBottom(newNextTop - GetVOffs() + 10);
    const int insIndex = state.Count;
    if (itemsInserted != 0 || d.Count() != countNoted || newNextTop != oldNextTop) {
      // If the next line began at 400 and now has to begin at 430, everything below moves down by
      // 30.
      const int shift = oldNextTop < 0 ? 0 : newNextTop - oldNextTop;
      int prevItemNo = -1;
      for (int i = insIndex; i < d.Count(); ++i) {
        TRVDrawLineInfo* dli = d[i];
        dli->Top += shift;
        dli->ItemNo += itemsInserted;
        if (auto* f = dynamic_cast<TRVFloatingDrawLineInfo*>(dli)) f->FloatTop += shift;
        // Each item gets the number of its first draw item below the new lines; the check against
        // prevItemNo skips its further pieces. Shared items are not written to.
        if (dli->ItemNo != prevItemNo && !ShareItems()) GetItem(dli->ItemNo)->DrawItemNo = i;
        prevItemNo = dli->ItemNo;
      }
      // Everything below moved as one block, so the old extent moves with it.
      int newBottom = insIndex < d.Count() ? DocumentHeight - GetBottomMargin() + shift : newNextTop;
      if (state.Floats) newBottom = std::max(newBottom, state.Floats->GetFloatBottom());
      // The band reaches to the lower of the old and new ends, so that text left over from a
      // longer document is painted over. It does not go beyond the view.
      band.setBottom(std::min(
          std::max(newBottom - GetVOffs() + 10, DocumentHeight - GetBottomMargin() - GetVOffs() + 10), GetHeight()));
      if (GetBottomMargin() + newBottom != DocumentHeight) {
        const int oldVOffs = GetVOffs();
        DocumentHeight = GetBottomMargin() + newBottom;
        AdjustVScrollUnits();
        // As in Format_, the flag keeps a resize caused by the new area size from starting a full
        // layout in the middle of this one.
        AlreadyFormatted = true;
        if (IsVerticalText()) SetDocumentAreaSize(DocumentHeight, GetAreaWidth(), false);
        else SetDocumentAreaSize(GetAreaWidth(), DocumentHeight, false);
        AlreadyFormatted = false;
        // A change in height can move the scroll position, and then all that is visible has moved.
        if (GetVOffs() != oldVOffs) band = QRect(0, 0, GetWidth(), GetHeight());
      }
    }
    // The band can be narrowed to single lines only if the layout below did not move: one pass, no
    // floating items, the same number of draw items and the same top for the next line.
    if (!before.empty() && oneRun && !state.HasFloats && band.height() > 0 && d.Count() == countNoted &&
        newNextTop == oldNextTop) {
      const std::vector<TRVDrawnPiece> after = DrawnPieces(d, start, insIndex - 1);
      // A paragraph's background and border span all its lines.
      bool framed = style->OnDrawParaBack != nullptr;
      for (int i = firstItemNo; !framed && i <= lastItemNo; ++i) {
        const TParaInfo* para = style->ParaStyles().Items(GetItemParaSkippingInvisible(i));
        framed = para->Border.IsDrawn() || para->Background.Color != clNone;
      }
      if (!framed && std::none_of(after.begin(), after.end(), [](const TRVDrawnPiece& p) { return p.Floating; })) {
        const QRect lines = ChangedLinesExtent(before, after, change);
        // When each line shows what it did before, the band becomes empty. Otherwise it covers the
        // full width from the first changed line to the last.
        band = lines.isEmpty() ? QRect() : QRect(0, lines.top() - GetVOffs(), GetWidth(), lines.height());
      }
    }
    state.Floats.reset();
    // Inserted controls are placed by their draw items, which must have their final positions by
    // now.
    AdjustChildrenCoords();
    LastItemFormatted = ItemCount() - 1;
  } catch (...) {
    // The pointer is null once the cache has been destroyed on the normal path, so it is not
    // destroyed twice.
    if (cache) DestroyFontInfoCache(cache);
    leave();
    // Draw items marked for deletion and item numbers out of step would mislead painting and hit tests:
    // the layout is dropped and the whole document laid out again.
    d.DeleteMarked();
    // The selection refers to draw items that are about to be thrown away, so it is dropped along
    // with them.
    FSelStartNo = FSelEndNo = -1;
    FSelStartOffs = FSelEndOffs = 0;
    ClearTemporal();
    try {
      Format(false);
    } catch (...) {
      // If the full layout fails as well, the document is left without draw items. The second
      // exception ends here, and the first one is thrown on below.
      ClearTemporal();
    }
    Invalidate();
    throw;
  }
  // The transform and the state flag are undone before the repaint is requested and AfterFormat
  // runs.
  leave();
  LastPartialBand = band;
  InvalidateRect(band, false);
  AfterFormat(firstItemNo, lastItemNo, true);
}

}  // namespace tavrino::rv
