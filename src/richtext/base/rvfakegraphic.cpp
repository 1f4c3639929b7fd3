/*
 * Measures and draws text with fixed widths and heights, so that layout results do not depend on
 * installed fonts. The text output methods all end in Output, which records the call, places the
 * text by the canvas's alignment and paints a box for each character. Measuring methods add up the
 * same per-character advance that Output uses, so measured and drawn widths agree unless the
 * caller passes its own distances. Methods for 8-bit text turn each byte into one character first.
 * The public metric fields are read at each call, so changing them affects later calls at once.
 */
#include "richtext/base/rvfakegraphic.h"

namespace tavrino::rv {

// The one source of character widths for both drawing and measuring. With CharWidth 8,
// CapitalWidth 12 and an extra of 1, "Ab" advances 13 and then 9.
int TRVFakeGraphicInterface::Advance(TCanvas& canvas, QChar ch) const {
  const bool capital = CapitalWidth > 0 && ch >= u'A' && ch <= u'Z';
  return (capital ? CapitalWidth : CharWidth) + canvas.State.CharExtra;
}

int TRVFakeGraphicInterface::Width(TCanvas& canvas, QStringView text) const {
  int width = 0;
  for (QChar ch : text) width += Advance(canvas, ch);
  return width;
}

// The call is recorded before anything is worked out, with x and y as passed, even when the pen
// position replaces them below. If dx is given, it must hold count distances.
void TRVFakeGraphicInterface::Output(TCanvas& canvas, int x, int y, uint32_t options, const QRect* rect,
                                     QStringView text, int count, const int* dx) {
  TextCalls.push_back({x, y, text.toString(), options});
  std::vector<int> adv(static_cast<size_t>(count), CharWidth + canvas.State.CharExtra);
  for (int i = 0; i < count && i < text.size(); ++i) adv[static_cast<size_t>(i)] = Advance(canvas, text[i]);
  // Given distances replace the advances wholly. They move the characters and change the total
  // width used for alignment, but not the width of the boxes.
  if (dx) adv.assign(dx, dx + count);
  int width = 0;
  for (int a : adv) width += a;
  const uint32_t align = canvas.State.TextAlign;
  // With TA_UPDATECP the text starts at the canvas's pen position and the passed coordinates are
  // not used.
  if (align & TA_UPDATECP) x = canvas.PenPos.x(), y = canvas.PenPos.y();
  int x0 = x;
  // The alignment values share bits: TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that
  // of TA_BOTTOM. The whole masked field must be compared, as a single bit test would mix them up.
  if ((align & TA_CENTER) == TA_RIGHT) x0 = x - width;
  else if ((align & TA_CENTER) == TA_CENTER) x0 = x - width / 2;
  int top = y;
  // From here top is the upper edge of the cell. With ascent 10, descent 3 and y = 20, baseline
  // alignment gives 10 and bottom alignment gives 7.
  if ((align & TA_BASELINE) == TA_BASELINE) top = y - Ascent;
  else if ((align & TA_BASELINE) == TA_BOTTOM) top = y - Height();

  // Saved so that changes to the state made below, such as by the clipping, last for this call
  // only.
  TDCState saved = canvas.State;
  // The opaque rectangle is filled before the clip is set, and the text background after it, so
  // the latter keeps within a clipped rectangle.
  if (rect && (options & ETO_OPAQUE)) canvas.FillRect(*rect, canvas.BackgroundColor());
  if (rect && (options & ETO_CLIPPED)) TRVWinGraphicInterface::IntersectClipRect(canvas, rect->left(), rect->top(),
                                                                                 RectRight(*rect), RectBottom(*rect));
  if (canvas.BackgroundOpaque() && width > 0)
    canvas.FillRect(QRect(x0, top, width, Height()), canvas.BackgroundColor());
  int pos = x0;
  for (int i = 0; i < count; ++i) {
    const bool space = i < text.size() && text[i] == u' ';
    const QChar ch = i < text.size() ? text[i] : QChar();
    // The box is based on the character's own width without the extra, and is one pixel narrower
    // to leave a gap to its neighbour. With width 8 and extra 2, boxes are 7 wide and start 10
    // apart.
    const int cell = ch.isNull() ? CharWidth : Advance(canvas, ch) - canvas.State.CharExtra;
    if (!space && cell > 1) DrawGlyph(canvas, QRect(pos, top, cell - 1, Ascent), ch);
    pos += adv[static_cast<size_t>(i)];
  }
  canvas.State = saved;
  // The pen moves past the text as alignment demands: from x = 100 with a width of 24 it goes to
  // 124 for left and 76 for right alignment. Centred text leaves it in place. This comes after the
  // state is restored and writes to PenPos, not to the state.
  if (align & TA_UPDATECP) {
    if ((align & TA_CENTER) == TA_RIGHT) canvas.PenPos.setX(x - width);
    else if ((align & TA_CENTER) == TA_LEFT) canvas.PenPos.setX(x + width);
  }
}

// The character is ignored here; an override may use it, but gets a null one where the count
// exceeds the text.
void TRVFakeGraphicInterface::DrawGlyph(TCanvas& canvas, const QRect& cell, QChar) {
  canvas.FillRect(cell, canvas.Font.Color);
}

void TRVFakeGraphicInterface::TextOut_A(TCanvas& canvas, int x, int y, QByteArrayView str) {
  ExtTextOut_A(canvas, x, y, 0, nullptr, str, nullptr);
}

void TRVFakeGraphicInterface::TextOut_W(TCanvas& canvas, int x, int y, QStringView str) {
  ExtTextOut_W(canvas, x, y, 0, nullptr, str, nullptr);
}

void TRVFakeGraphicInterface::TextOut_(TCanvas& canvas, int x, int y, QStringView str) {
  ExtTextOut_W(canvas, x, y, 0, nullptr, str, nullptr);
}

// Latin-1 gives exactly one character per byte, so the byte count and dx still match the converted
// text.
void TRVFakeGraphicInterface::ExtTextOut_A(TCanvas& canvas, int x, int y, uint32_t options, const QRect* rect,
                                           QByteArrayView str, const int* dx) {
  Output(canvas, x, y, options, rect, QString::fromLatin1(str.data(), str.size()), static_cast<int>(str.size()), dx);
}

void TRVFakeGraphicInterface::ExtTextOut_W(TCanvas& canvas, int x, int y, uint32_t options, const QRect* rect,
                                           QStringView str, const int* dx) {
  Output(canvas, x, y, options, rect, str, static_cast<int>(str.size()), dx);
}

void TRVFakeGraphicInterface::ExtTextOut_(TCanvas& canvas, int x, int y, uint32_t options, const QRect* rect,
                                          QStringView str, const int* dx) {
  Output(canvas, x, y, options, rect, str, static_cast<int>(str.size()), dx);
}

// Draws a single line from the top of r and leaves r unchanged. In a rectangle 100 wide at 0,
// three characters of 8 start at 38 when centred and at 76 when right-justified. Text that is too
// wide is not clipped.
void TRVFakeGraphicInterface::DrawText(TCanvas& canvas, QStringView str, QRect& r, TAlignment alignment) {
  const int width = Width(canvas, str);
  int x = r.left();
  if (alignment == taRightJustify) x = RectRight(r) - width;
  else if (alignment == taCenter) x = r.left() + (r.width() - width) / 2;
  const uint32_t align = canvas.State.TextAlign;
  // The x above is already the left edge, so the canvas's own alignment must not shift it again.
  // This also switches off TA_UPDATECP, which would ignore x. The old value is put back
  // afterwards.
  canvas.State.TextAlign = TA_LEFT | TA_TOP;
  Output(canvas, x, r.top(), 0, nullptr, str, static_cast<int>(str.size()), nullptr);
  canvas.State.TextAlign = align;
}

// Empty text has width 0 but still the full height.
void TRVFakeGraphicInterface::GetTextExtentPoint32_A(TCanvas& canvas, QByteArrayView str, QSize& size) {
  size = QSize(Width(canvas, QString::fromLatin1(str.data(), str.size())), Height());
}

void TRVFakeGraphicInterface::GetTextExtentPoint32_W(TCanvas& canvas, QStringView str, QSize& size) {
  size = QSize(Width(canvas, str), Height());
}

void TRVFakeGraphicInterface::GetTextExtentPoint32_(TCanvas& canvas, QStringView str, QSize& size) {
  GetTextExtentPoint32_W(canvas, str, size);
}

// Fills pDX with the running end of each character, not with single widths, so it needs room for
// the whole text. The size also covers the whole text, whatever fits.
void TRVFakeGraphicInterface::ExtentEx(TCanvas& canvas, QStringView text, int maxExtent, int* pFit, int* pDX,
                                       QSize& size) {
  const int count = static_cast<int>(text.size());
  int fit = 0, end = 0;
  for (int i = 0; i < count; ++i) {
    end += Advance(canvas, text[i]);
    if (pDX) pDX[i] = end;
    // The fit grows only while all earlier characters fitted. With width 8 and a limit of 20 the
    // ends are 8, 16 and 24, so 2 fit. A negative character extra cannot make a later character
    // count again.
    if (end <= maxExtent && fit == i) fit = i + 1;
  }
  if (pFit) *pFit = fit;
  size = QSize(end, Height());
}

void TRVFakeGraphicInterface::GetTextExtentExPoint_A(TCanvas& canvas, QByteArrayView str, int maxExtent, int* pFit,
                                                     int* pDX, QSize& size) {
  ExtentEx(canvas, QString::fromLatin1(str.data(), str.size()), maxExtent, pFit, pDX, size);
}

void TRVFakeGraphicInterface::GetTextExtentExPoint_W(TCanvas& canvas, QStringView str, int maxExtent, int* pFit,
                                                     int* pDX, QSize& size) {
  ExtentEx(canvas, str, maxExtent, pFit, pDX, size);
}

// Each result array is filled only as far as its size, so a caller leaves out what it does not
// need by keeping it empty. Empty text answers 0, the same as a failure.
uint32_t TRVFakeGraphicInterface::Placement(TCanvas& canvas, QStringView text, TGCPResults& results) {
  const int count = static_cast<int>(text.size());
  if (PlacementFails || count == 0) return 0;
  const auto n = static_cast<size_t>(count);
  int pos = 0;
  for (size_t i = 0; i < n; ++i) {
    const int a = Advance(canvas, text[static_cast<qsizetype>(i)]);
    if (i < results.lpOrder.size()) results.lpOrder[i] = static_cast<uint32_t>(i);
    // These are single advances, unlike the running ends of ExtentEx; the caret positions are the
    // running starts.
    if (i < results.lpDx.size()) results.lpDx[i] = a;
    if (i < results.lpClass.size()) results.lpClass[i] = GCPCLASS_LATIN;
    if (i < results.lpCaretPos.size()) results.lpCaretPos[i] = static_cast<int32_t>(pos);
    pos += a;
  }
  results.nGlyphs = static_cast<uint32_t>(n);
  results.nMaxFit = count;
  // Height goes in the high word and width in the low word: three characters of 8 at height 13
  // give 13 * 65536 + 24. A width above 65535 loses its upper bits here, while the caret positions
  // keep the full values.
  return (static_cast<uint32_t>(Height()) << 16) | static_cast<uint32_t>(pos & 0xFFFF);
}

// There are no real glyphs, so the byte value itself serves as the glyph index. Glyphs are written
// only after a successful placement.
uint32_t TRVFakeGraphicInterface::GetCharacterPlacement_A(TCanvas& canvas, QByteArrayView str, TGCPResults& results,
                                                          bool) {
  uint32_t r = Placement(canvas, QString::fromLatin1(str.data(), str.size()), results);
  if (r)
    for (size_t i = 0; i < results.lpGlyphs.size() && i < static_cast<size_t>(str.size()); ++i)
      results.lpGlyphs[i] = static_cast<unsigned char>(str[static_cast<qsizetype>(i)]);
  return r;
}

uint32_t TRVFakeGraphicInterface::GetCharacterPlacement_W(TCanvas& canvas, QStringView str, TGCPResults& results,
                                                          bool) {
  uint32_t r = Placement(canvas, str, results);
  if (r)
    for (size_t i = 0; i < results.lpGlyphs.size() && i < static_cast<size_t>(str.size()); ++i)
      results.lpGlyphs[i] = str[static_cast<qsizetype>(i)].unicode();
  return r;
}

// Follows the two-step protocol: a null potm asks for the size, and a buffer smaller than that is
// refused with 0. The check for missing metrics comes first, so that the size query fails as well.
uint32_t TRVFakeGraphicInterface::GetOutlineTextMetrics(TCanvas& canvas, uint32_t size, TOutlineTextMetric* potm) {
  const auto needed = static_cast<uint32_t>(sizeof(TOutlineTextMetric));
  if (NoOutlineMetrics) return 0;
  if (!potm) return needed;
  if (size < needed) return 0;
  TOutlineTextMetric m;
  m.otmSize = needed;
  GetTextMetrics(canvas, m.otmTextMetrics);
  m.otmEMSquare = static_cast<uint32_t>(Ascent);
  m.otmAscent = Ascent;
  // Distances are measured upwards from the baseline, so the descent and the underscore position
  // are negative. The rest derives from the two heights: ascent 10 gives sub- and superscripts of
  // size 6, a superscript offset of 5 and a strikeout position of 3.
  m.otmDescent = -Descent;
  m.otmptSubscriptSizeY = m.otmptSuperscriptSizeY = Ascent * 2 / 3;
  m.otmptSubscriptOffsetY = Descent;
  m.otmptSuperscriptOffsetY = Ascent / 2;
  m.otmsStrikeoutSize = 1;
  m.otmsStrikeoutPosition = Ascent / 3;
  m.otmsUnderscoreSize = 1;
  m.otmsUnderscorePosition = -1;
  *potm = m;
  return needed;
}

// Sizes are the fixed ones, but weight, style flags, character set and resolution come from the
// canvas, so code that looks at them sees the current font.
bool TRVFakeGraphicInterface::GetTextMetrics(TCanvas& canvas, TTextMetric& tm) {
  tm = {};
  tm.tmAscent = Ascent;
  tm.tmDescent = Descent;
  tm.tmHeight = Height();
  tm.tmAveCharWidth = tm.tmMaxCharWidth = CharWidth;
  tm.tmWeight = (canvas.Font.Style & fsBold) ? FW_BOLD : FW_NORMAL;
  tm.tmItalic = (canvas.Font.Style & fsItalic) != 0;
  tm.tmUnderlined = (canvas.Font.Style & fsUnderline) != 0;
  tm.tmStruckOut = (canvas.Font.Style & fsStrikeOut) != 0;
  tm.tmCharSet = static_cast<uint8_t>(canvas.Font.Charset);
  tm.tmDigitizedAspectX = canvas.DpiX();
  tm.tmDigitizedAspectY = canvas.DpiY();
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFFFC;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  return true;
}

}  // namespace tavrino::rv
