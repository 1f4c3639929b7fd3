/*
 * Finds where the characters of a text item land once the graphic interface has placed them, and
 * draws a range of them without breaking the shaping of the whole string. Placement results come
 * in two orders: advances by visual position, order and class by character, and InverseOrder links
 * the two. Caret offsets are built from both, and range bounds from the carets.
 * DrawTextWithPlacement walks the visual order to find the runs it must paint. The functions
 * report false when placement gives no height.
 */
#include "richtext/base/rvcharplace.h"

#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvtext.h"

namespace tavrino::rv {

namespace {

struct Placement {
  TGCPResults results;
  uint32_t result = 0;
  // The upper 16 bits of the result are the text height, so a height of zero stands for a failed
  // call.
  bool ok() const { return (result >> 16) > 0; }
};

Placement Place(TCanvas& canvas, const TRVRawByteString& s, TRVGraphicInterface& gi, TRVItemOptions options,
                bool glyphs) {
  Placement p;
  const bool unicode = options & rvioUnicode;
  const auto n = static_cast<size_t>(ItemTextLength(s, options));
  p.results.lpOrder.assign(n, 0);
  p.results.lpDx.assign(n, 0);
  p.results.lpClass.assign(n, 0);
  if (glyphs) p.results.lpGlyphs.assign(n, 0);
  // Leaves result at 0, so an empty text counts as not placed and callers take their failure path.
  if (n == 0) return p;
  if (unicode)
    p.result = gi.GetCharacterPlacement_W(canvas, RawUnicodeView(s), p.results, true);
  else
    p.result = gi.GetCharacterPlacement_A(canvas, s, p.results, gi.FontHasLigationGlyphs(canvas));
  return p;
}

// Turns "visual position of character i" into "character at visual position j". When characters
// share a position, as in a ligature, the last one wins and unclaimed positions stay -1: order 0,
// 0, 1 gives 1, 2, -1.
std::vector<int> InverseOrder(const TGCPResults& r) {
  std::vector<int> inverse(r.lpOrder.size(), -1);
  for (size_t i = 0; i < r.lpOrder.size(); ++i)
    if (r.lpOrder[i] < inverse.size()) inverse[r.lpOrder[i]] = static_cast<int>(i);
  return inverse;
}

// The advances run in visual order and the text in logical order: the advance at a visual position goes
// when the character shown there is not drawn.
void ZeroInvisibleAdvances(TGCPResults& r, const QString& text, const std::vector<int>& inverse) {
  for (size_t j = 0; j < r.lpDx.size() && j < inverse.size(); ++j) {
    const int ch = inverse[j];
    if (ch >= 0 && ch < text.size() && IsInvisibleChar(text[ch].unicode())) r.lpDx[j] = 0;
  }
}

}  // namespace

// Entry 0 is the edge before the first character and entry i + 1 the edge after character i. Left
// to right, advances 10 and 8 give 0, 11, 19; right to left, with 10 and 8 in visual order, they
// give 18, 10, 0. On failure the entries stay -1.
bool GetCharCaretOffsets(TCanvas& canvas, const TRVRawByteString& s, std::vector<int>& carets,
                         TRVGraphicInterface& gi, TRVItemOptions options) {
  const int n = ItemTextLength(s, options);
  carets.assign(static_cast<size_t>(n) + 1, -1);
  Placement p = Place(canvas, s, gi, options, false);
  if (!p.ok()) return false;
  std::vector<int> inverse = InverseOrder(p.results);
  if (options & rvioUnicode) ZeroInvisibleAdvances(p.results, RawUnicodeView(s), inverse);
  bool gaps = false;
  int sum = 0;
  for (int j = 0; j < n; ++j) {
    int ch = inverse[static_cast<size_t>(j)];
    if (ch < 0) {
      gaps = true;
      continue;
    }
    const int adv = p.results.lpDx[static_cast<size_t>(j)];
    const auto pos = static_cast<size_t>(ch);
    if (p.results.lpClass[pos] == GCPCLASS_HEBREW) {
      carets[pos + 1] = sum;
      if (ch == 0) carets[0] = sum + adv;
    } else {
      carets[pos + 1] = sum + adv + 1;
      if (ch == 0) carets[0] = sum;
    }
    sum += adv;
  }
  // Characters that no visual position points to take the caret of the character before them.
  // Going upwards lets a value carry across several such holes in a row.
  if (gaps)
    for (size_t i = 0; i < carets.size(); ++i)
      if (carets[i] < 0) carets[i] = i == 0 ? 0 : carets[i - 1];
  return true;
}

bool GetCharRangeBounds(TCanvas& canvas, const TRVRawByteString& s, int from, TRVGraphicInterface& gi, int& right,
                        int& left, TRVItemOptions options, int count) {
  std::vector<int> carets;
  if (!GetCharCaretOffsets(canvas, s, carets, gi, options)) return false;
  // The character number from is 1-based. With carets 0, 11, 19, from 2 and count 1 give left 11
  // and right 19; count 0 gives an empty range at one caret.
  if (from < 1 || count < 0 || from + count - 1 >= static_cast<int>(carets.size())) return false;
  left = carets[static_cast<size_t>(from - 1)];
  right = carets[static_cast<size_t>(from + count - 1)];
  // Carets fall from character to character in right-to-left text. Just the two end carets are
  // looked at, not those in between.
  if (right < left) std::swap(left, right);
  return true;
}

bool GetGlyphPlacement(TCanvas& canvas, const TRVRawByteString& s, std::vector<int>& advances,
                       TRVGraphicInterface& gi, int& glyphCount, TRVItemOptions options,
                       std::vector<char16_t>& glyphs) {
  const auto n = static_cast<size_t>(ItemTextLength(s, options));
  // Room for twice the characters, since shaping can produce more glyphs than there are
  // characters. The arrays keep this length on return; on success glyphCount says how many entries
  // count.
  advances.assign(2 * n, 0);
  glyphs.assign(2 * n, 0);
  glyphCount = static_cast<int>(2 * n);
  if (n == 0) return false;
  TGCPResults r;
  r.lpDx.assign(2 * n, 0);
  r.lpGlyphs.assign(2 * n, 0);
  uint32_t result = (options & rvioUnicode)
                        ? gi.GetCharacterPlacement_W(canvas, RawUnicodeView(s), r, true)
                        : gi.GetCharacterPlacement_A(canvas, s, r, gi.FontHasLigationGlyphs(canvas));
  if ((result >> 16) == 0) return false;
  std::copy(r.lpDx.begin(), r.lpDx.end(), advances.begin());
  std::copy(r.lpGlyphs.begin(), r.lpGlyphs.end(), glyphs.begin());
  glyphCount = static_cast<int>(r.nGlyphs);
  return true;
}

namespace {

// Puts a canvas into the high-precision space for the life of the object.
class PrecisionSpace {
 public:
  PrecisionSpace(TCanvas& canvas, TRVGraphicInterface& gi, bool active) : FCanvas(canvas), FGi(gi), FActive(active) {
    if (!FActive) return;
    FAdvanced = gi.IsAdvancedGraphicsMode(canvas);
    if (FAdvanced) {
      gi.GetWorldTransform(canvas, FSavedXForm);
      // Shrinking the scale terms by the factor makes coordinates multiplied by it land where they
      // did before. The transform's offsets are left alone.
      TXForm x = FSavedXForm;
      const auto f = static_cast<float>(RVPrecisionFactor);
      x.eM11 /= f;
      x.eM12 /= f;
      x.eM21 /= f;
      x.eM22 /= f;
      gi.SetWorldTransform(canvas, x);
    } else {
      // This first call is there to fetch the old origin. Origin and extent then grow by the same
      // factor, so the window covers the same area in finer units.
      gi.SetWindowOrgEx(canvas, 0, 0, &FSavedOrg);
      gi.SetWindowOrgEx(canvas, FSavedOrg.x() * RVPrecisionFactor, FSavedOrg.y() * RVPrecisionFactor, nullptr);
      gi.GetWindowExtEx(canvas, FSavedExt);
      gi.SetWindowExtEx(canvas, FSavedExt.width() * RVPrecisionFactor, FSavedExt.height() * RVPrecisionFactor,
                        nullptr);
    }
  }
  ~PrecisionSpace() {
    if (!FActive) return;
    if (FAdvanced) {
      FGi.SetWorldTransform(FCanvas, FSavedXForm);
    } else {
      FGi.SetWindowExtEx(FCanvas, FSavedExt.width(), FSavedExt.height(), nullptr);
      FGi.SetWindowOrgEx(FCanvas, FSavedOrg.x(), FSavedOrg.y(), nullptr);
    }
  }

 private:
  TCanvas& FCanvas;
  TRVGraphicInterface& FGi;
  bool FActive, FAdvanced = false;
  TXForm FSavedXForm;
  QPoint FSavedOrg;
  QSize FSavedExt;
};

}  // namespace

// Paints characters fromIndex to toIndex, 1-based and inclusive. The whole string is output at the
// same point for each run and clipped to that run, so letters at its edges keep the shapes they
// have in context. A range that matches no character draws nothing and still returns true.
bool DrawTextWithPlacement(int x, int y, TRVGraphicInterface& gi, bool inPrecisionSpace, bool usePlacement,
                           TRVItemOptions options, int fromIndex, int toIndex, TCanvas& measureCanvas,
                           TCanvas& drawCanvas, const TRVRawByteString& s) {
  if (!usePlacement) return false;
  PrecisionSpace precision(drawCanvas, gi, inPrecisionSpace);
  if (inPrecisionSpace) {
    x *= RVPrecisionFactor;
    y *= RVPrecisionFactor;
  }
  const bool unicode = options & rvioUnicode;
  // With separate canvases the text goes out as glyph indices with the advances taken from
  // measureCanvas, so its layout does not depend on the drawing canvas's own metrics.
  const bool useGlyphs = &drawCanvas != &measureCanvas;
  Placement p = Place(measureCanvas, s, gi, options, useGlyphs);
  if (!p.ok()) return false;
  const QString text = unicode ? RawUnicodeView(s) : QString();
  const std::vector<int> inverse = InverseOrder(p.results);
  if (unicode && !useGlyphs) ZeroInvisibleAdvances(p.results, text, inverse);
  const int n = static_cast<int>(inverse.size());
  const int height = static_cast<int>(p.result >> 16);
  // Marks characters already painted. Each pass marks at least one more or finds none and ends the
  // loop.
  std::vector<bool> drawn(static_cast<size_t>(n), false);
  auto wanted = [&](int ch) { return ch >= fromIndex - 1 && ch <= toIndex - 1 && !drawn[static_cast<size_t>(ch)]; };
  QString glyphText;
  if (useGlyphs)
    for (char16_t g : p.results.lpGlyphs) glyphText += QChar(g);

  while (true) {
    int offset = 0, groupStart = -1, groupWidth = 0;
    for (int j = 0; j < n; ++j) {
      const int ch = inverse[static_cast<size_t>(j)];
      if (ch < 0 || !wanted(ch)) {
        // Skipped characters still push the run to the right: with advances 10, 8, 6 and only the
        // third wanted, the run starts at 18.
        offset += p.results.lpDx[static_cast<size_t>(j)];
        continue;
      }
      groupStart = offset;
      int last = ch, step = 0;
      for (int k = j; k < n; ++k) {
        const int c = inverse[static_cast<size_t>(k)];
        if (c < 0 || !wanted(c)) break;
        if (k > j) {
          // A run goes on while the neighbour on screen is also the neighbour in the text, in one
          // direction. Characters shown as 0 1 5 4 3 are painted as 0 1 in one pass and 5 4 3 in
          // the next.
          const int d = c - last;
          if ((d != 1 && d != -1) || (step != 0 && d != step)) break;
          step = d;
        }
        drawn[static_cast<size_t>(c)] = true;
        groupWidth += p.results.lpDx[static_cast<size_t>(k)];
        last = c;
      }
      break;
    }
    if (groupStart < 0) break;
    // Limits both the text and the opaque background to this run, so what surrounds it is not
    // painted over.
    const QRect clip(x + groupStart, y, groupWidth, height);
    const uint32_t flags = ETO_OPAQUE | ETO_CLIPPED | (useGlyphs ? ETO_GLYPH_INDEX : 0);
    if (useGlyphs) {
      std::vector<int> dx(p.results.lpDx.begin(), p.results.lpDx.end());
      gi.ExtTextOut_W(drawCanvas, x, y, flags, &clip, glyphText, dx.data());
    } else if (unicode) {
      gi.ExtTextOut_W(drawCanvas, x, y, flags, &clip, text, nullptr);
    } else {
      gi.ExtTextOut_A(drawCanvas, x, y, flags, &clip, s, nullptr);
    }
  }
  return true;
}

}  // namespace tavrino::rv
