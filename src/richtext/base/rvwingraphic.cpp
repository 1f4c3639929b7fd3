#include "richtext/base/rvwingraphic.h"

#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvdraw.h"
#include "richtext/base/rvtext.h"
#include "richtext/base/rvunits.h"

namespace tavrino::rv {

namespace {

// Bytes that start a two-byte character in a double-byte code page.
bool IsLeadByte(TRVCodePage cp, unsigned char b) {
  switch (cp) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936: case 949: case 950: case 1361: return b >= 0x81 && b <= 0xFE;
    default: return false;
  }
}

int Utf8Length(unsigned char b) {
  if (b >= 0xF0 && b < 0xF8) return 4;
  if (b >= 0xE0) return 3;
  if (b >= 0xC0) return 2;
  return 1;
}

TRVCodePage CanvasCodePage(const TCanvas& canvas) {
  TRVCodePage cp = CharsetToCodePage(canvas.Font.Charset);
  return cp == CP_ACP || cp == CP_OEMCP ? kAnsiCodePage : cp;
}

QTransform ToQTransform(const TXForm& x) { return QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy); }

TXForm FromQTransform(const QTransform& t) {
  return TXForm{static_cast<float>(t.m11()), static_cast<float>(t.m12()), static_cast<float>(t.m21()),
                static_cast<float>(t.m22()), static_cast<float>(t.dx()),  static_cast<float>(t.dy())};
}

bool IsRightToLeft(QChar c) {
  QChar::Direction d = c.direction();
  return d == QChar::DirR || d == QChar::DirAL;
}

// The characters reading order passes over (the soft hyphen, the zero-width joiners, the embedding controls,
// which this layout does not honour): they take the level of the character before them.
bool IsIgnoredByReordering(QChar::Direction d) {
  return d == QChar::DirBN || d == QChar::DirLRE || d == QChar::DirRLE || d == QChar::DirLRO || d == QChar::DirRLO ||
         d == QChar::DirPDF;
}

// The embedding level of every code unit, resolved as the system's text output resolves it (the weak and
// neutral types, then the implicit levels): a neutral between two runs of one direction takes it, numbers
// inside right-to-left text keep their own order, and neutrals between runs of two directions, or at an end
// facing the other direction, follow the base.
std::vector<int> EmbeddingLevels(QStringView text, bool rightToLeftBase) {
  using D = QChar::Direction;
  const auto n = static_cast<size_t>(text.size());
  const int base = rightToLeftBase ? 1 : 0;
  const D baseDir = rightToLeftBase ? QChar::DirR : QChar::DirL;
  std::vector<D> original(n);
  for (size_t i = 0; i < n; ++i) {
    const QChar c = text[static_cast<qsizetype>(i)];
    if (c.isHighSurrogate() && i + 1 < n && text[static_cast<qsizetype>(i) + 1].isLowSurrogate()) {
      original[i] = original[i + 1] =
          QChar::direction(QChar::surrogateToUcs4(c, text[static_cast<qsizetype>(i) + 1]));
      ++i;
    } else {
      original[i] = c.direction();
    }
  }
  // The characters that take part, the low half of a surrogate pair going with its high half.
  std::vector<size_t> at;
  for (size_t i = 0; i < n; ++i) {
    const QChar c = text[static_cast<qsizetype>(i)];
    const bool secondHalf = c.isLowSurrogate() && i > 0 && text[static_cast<qsizetype>(i) - 1].isHighSurrogate();
    if (!secondHalf && !IsIgnoredByReordering(original[i])) at.push_back(i);
  }
  const size_t m = at.size();
  std::vector<D> t(m);
  for (size_t k = 0; k < m; ++k) {
    const D d = original[at[k]];
    const bool isolate = d == QChar::DirLRI || d == QChar::DirRLI || d == QChar::DirFSI || d == QChar::DirPDI;
    t[k] = isolate ? QChar::DirON : d;
  }
  // Weak types.
  for (size_t k = 0; k < m; ++k)
    if (t[k] == QChar::DirNSM) t[k] = k == 0 ? baseDir : t[k - 1];
  D strong = baseDir;
  for (size_t k = 0; k < m; ++k) {
    if (t[k] == QChar::DirL || t[k] == QChar::DirR || t[k] == QChar::DirAL) strong = t[k];
    else if (t[k] == QChar::DirEN && strong == QChar::DirAL) t[k] = QChar::DirAN;
  }
  for (D& d : t)
    if (d == QChar::DirAL) d = QChar::DirR;
  for (size_t k = 1; k + 1 < m; ++k) {
    if (t[k] == QChar::DirES && t[k - 1] == QChar::DirEN && t[k + 1] == QChar::DirEN) t[k] = QChar::DirEN;
    else if (t[k] == QChar::DirCS && t[k - 1] == t[k + 1] && (t[k - 1] == QChar::DirEN || t[k - 1] == QChar::DirAN))
      t[k] = t[k - 1];
  }
  for (size_t k = 0; k < m;) {
    if (t[k] != QChar::DirET) {
      ++k;
      continue;
    }
    size_t e = k;
    while (e < m && t[e] == QChar::DirET) ++e;
    if ((k > 0 && t[k - 1] == QChar::DirEN) || (e < m && t[e] == QChar::DirEN))
      for (size_t q = k; q < e; ++q) t[q] = QChar::DirEN;
    k = e;
  }
  for (D& d : t)
    if (d == QChar::DirES || d == QChar::DirET || d == QChar::DirCS) d = QChar::DirON;
  strong = baseDir;
  for (size_t k = 0; k < m; ++k) {
    if (t[k] == QChar::DirL || t[k] == QChar::DirR) strong = t[k];
    else if (t[k] == QChar::DirEN && strong == QChar::DirL) t[k] = QChar::DirL;
  }
  // Neutrals.
  auto isNeutral = [](D d) { return d == QChar::DirB || d == QChar::DirS || d == QChar::DirWS || d == QChar::DirON; };
  auto direction = [](D d) { return d == QChar::DirL ? QChar::DirL : QChar::DirR; };  // numbers count as R
  for (size_t k = 0; k < m;) {
    if (!isNeutral(t[k])) {
      ++k;
      continue;
    }
    size_t e = k;
    while (e < m && isNeutral(t[e])) ++e;
    const D before = k == 0 ? baseDir : direction(t[k - 1]);
    const D after = e == m ? baseDir : direction(t[e]);
    for (size_t q = k; q < e; ++q) t[q] = before == after ? before : baseDir;
    k = e;
  }
  // Implicit levels.
  std::vector<int> levels(n, base);
  for (size_t k = 0; k < m; ++k) {
    int level = base;
    if (base == 0) level = t[k] == QChar::DirR ? 1 : t[k] == QChar::DirL ? 0 : 2;
    else level = t[k] == QChar::DirR ? 1 : 2;
    levels[at[k]] = level;
  }
  // Separators, and whitespace before them or at the end, stand at the base level.
  bool trailing = true;
  for (size_t i = n; i-- > 0;) {
    const D d = original[i];
    if (d == QChar::DirS || d == QChar::DirB) {
      levels[i] = base;
      trailing = true;
    } else if (trailing && (d == QChar::DirWS || d == QChar::DirLRI || d == QChar::DirRLI || d == QChar::DirFSI ||
                            d == QChar::DirPDI)) {
      levels[i] = base;
    } else if (!IsIgnoredByReordering(d)) {
      trailing = false;
    }
  }
  // The characters that took no part go with the character before them (the first one with the one after it).
  for (size_t i = 0, k = 0; i < n; ++i) {
    if (k < m && at[k] == i) {
      ++k;
      continue;
    }
    if (i > 0) levels[i] = levels[i - 1];
    else if (m > 0) levels[i] = levels[at[0]];
  }
  return levels;
}

// The text with every mirrorable character at an odd level replaced by its mirror image.
QString MirroredText(QStringView text, const std::vector<int>& levels) {
  QString shown = text.toString();
  for (qsizetype i = 0; i < shown.size(); ++i)
    if (levels[static_cast<size_t>(i)] % 2 != 0 && shown[i].hasMirrored()) shown[i] = shown[i].mirroredChar();
  return shown;
}

// Visual position of every code unit: the runs of each level from the highest down to the lowest odd one
// are reversed, a surrogate pair staying whole.
std::vector<uint32_t> VisualOrder(QStringView text, bool rightToLeftBase = false) {
  const auto n = static_cast<size_t>(text.size());
  const std::vector<int> levels = EmbeddingLevels(text, rightToLeftBase);
  std::vector<size_t> visual(n);
  for (size_t i = 0; i < n; ++i) visual[i] = i;
  const int highest = n ? *std::max_element(levels.begin(), levels.end()) : 0;
  for (int level = highest; level >= 1; --level)
    for (size_t v = 0; v < n;) {
      if (levels[visual[v]] < level) {
        ++v;
        continue;
      }
      size_t e = v;
      while (e < n && levels[visual[e]] >= level) ++e;
      std::reverse(visual.begin() + static_cast<std::ptrdiff_t>(v), visual.begin() + static_cast<std::ptrdiff_t>(e));
      v = e;
    }
  for (size_t v = 0; v + 1 < n; ++v)
    if (text[static_cast<qsizetype>(visual[v])].isLowSurrogate() && visual[v + 1] + 1 == visual[v] &&
        text[static_cast<qsizetype>(visual[v + 1])].isHighSurrogate())
      std::swap(visual[v], visual[v + 1]);
  std::vector<uint32_t> order(n);
  for (size_t v = 0; v < n; ++v) order[visual[v]] = static_cast<uint32_t>(v);
  return order;
}

// The base direction of text output: the right-to-left reading flag of the canvas, or of the one output, for
// any text: the neutral characters at the ends of a Latin run read right to left too ("abc." shows ".abc"),
// as they do when the line puts them in a draw item of their own.
bool RightToLeftBase(const TCanvas& canvas, uint32_t options = 0) {
  return (canvas.State.TextAlign & TA_RTLREADING) || (options & ETO_RTLREADING);
}

// Letters of the scripts that join (Arabic, Syriac, Thaana, N'Ko and the Arabic presentation forms): their
// shapes, and so their widths, depend on their neighbours.
bool IsJoining(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x0600 && u <= 0x07FF) || (u >= 0x0860 && u <= 0x08FF) || (u >= 0xFB50 && u <= 0xFDFF) ||
         (u >= 0xFE70 && u <= 0xFEFF);
}

// A run of joining letters with their marks: [Start, End) in code units.
struct TJoiningRun {
  size_t Start = 0, End = 0;
};

std::vector<TJoiningRun> JoiningRuns(QStringView text) {
  std::vector<TJoiningRun> runs;
  const auto n = static_cast<size_t>(text.size());
  size_t i = 0;
  while (i < n) {
    if (!IsJoining(text[static_cast<qsizetype>(i)])) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < n && (IsJoining(text[static_cast<qsizetype>(end)]) || text[static_cast<qsizetype>(end)].isMark()))
      ++end;
    runs.push_back({i, end});
    i = end;
  }
  return runs;
}

// The advance of every character of a run of joining letters as the shaping engine places them (the distance
// between the cursor positions around it, without the character extra); marks take none.
std::vector<int> ShapedAdvances(TCanvas& canvas, QStringView run) {
  const auto n = static_cast<size_t>(run.size());
  QTextLayout layout(run.toString(), canvas.CurrentQFont());
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1e6);
  layout.endLayout();
  auto cursorX = [&](size_t i) { return static_cast<int>(std::lround(line.cursorToX(static_cast<int>(i)))); };
  std::vector<int> adv(n, 0);
  size_t i = 0;
  while (i < n) {
    size_t next = i + 1;
    while (next < n && run[static_cast<qsizetype>(next)].isMark()) ++next;
    adv[i] = std::abs(cursorX(i) - cursorX(next));
    i = next;
  }
  return adv;
}

// The advance of every code unit as the text is drawn, the character extra included: joining letters are
// measured shaped, as they are drawn, everything else as the canvas measures it.
std::vector<int> Advances(TCanvas& canvas, QStringView text) {
  std::vector<int> adv = canvas.CharAdvances(text);
  for (const TJoiningRun& r : JoiningRuns(text)) {
    const std::vector<int> shaped = ShapedAdvances(canvas, text.mid(static_cast<qsizetype>(r.Start),
                                                                     static_cast<qsizetype>(r.End - r.Start)));
    for (size_t k = 0; k < shaped.size(); ++k) adv[r.Start + k] = shaped[k] + canvas.State.CharExtra;
  }
  return adv;
}

// Draws text whose characters come in drawing order with their advances; each run of joining letters is
// drawn whole and shaped (right-aligned in the room its advances give it, as the run reads from the right),
// the rest one character after the other. Alignment, the current position and the background are handled
// here for the whole text.
void OutputPieces(TCanvas& canvas, int x, int y, uint32_t options, const QRect* rect, QStringView str,
                  const std::vector<size_t>& sequence, const std::vector<int>& adv, bool visualRuns) {
  const auto n = static_cast<size_t>(str.size());
  // In glyph output the runs stand reversed already.
  const std::vector<TJoiningRun> runs = JoiningRuns(str);
  std::vector<int> runOf(n, -1);
  for (size_t r = 0; r < runs.size(); ++r)
    for (size_t k = runs[r].Start; k < runs[r].End; ++k) runOf[k] = static_cast<int>(r);
  int width = 0;
  for (size_t u : sequence) width += adv[u];

  const uint32_t align = canvas.State.TextAlign;
  const bool updateCP = align & TA_UPDATECP;
  if (updateCP) {
    x = canvas.PenPos.x();
    y = canvas.PenPos.y();
  }
  int left = x;
  switch (align & TA_CENTER) {
    case TA_RIGHT: left = x - width; break;
    case TA_CENTER: left = x - width / 2; break;
    default: break;
  }
  const QFontMetrics& fm = canvas.Metrics();
  int top = y;
  switch (align & TA_BASELINE) {
    case TA_BASELINE: top = y - fm.ascent(); break;
    case TA_BOTTOM: top = y - fm.ascent() - fm.descent(); break;
    default: break;
  }
  if (rect && (options & ETO_OPAQUE)) canvas.FillRect(*rect, canvas.BackgroundColor());
  if (canvas.BackgroundOpaque() && width > 0)
    canvas.FillRect(QRect(left, top, width, fm.ascent() + fm.descent()), canvas.BackgroundColor());
  const TBrushStyle brush = canvas.Brush.Style;
  const int extra = canvas.State.CharExtra;
  canvas.Brush.Style = bsClear;
  canvas.State.TextAlign = TA_LEFT | (align & TA_BASELINE);
  options &= ~(ETO_OPAQUE | ETO_GLYPH_INDEX);

  QString text;
  std::vector<int> textDx;
  int at = left, textLeft = left;
  auto flush = [&] {
    if (!text.isEmpty()) canvas.ExtTextOut(textLeft, y, options, rect, text, textDx.data());
    text.clear();
    textDx.clear();
  };
  std::vector<bool> drawn(runs.size(), false);
  for (size_t u : sequence) {
    const int r = runOf[u];
    if (r < 0) {
      if (text.isEmpty()) textLeft = at;
      text += str[static_cast<qsizetype>(u)];
      textDx.push_back(adv[u]);
      at += adv[u];
      continue;
    }
    if (drawn[static_cast<size_t>(r)]) continue;
    drawn[static_cast<size_t>(r)] = true;
    flush();
    const TJoiningRun& run = runs[static_cast<size_t>(r)];
    QString logical = str.mid(static_cast<qsizetype>(run.Start), static_cast<qsizetype>(run.End - run.Start)).toString();
    if (visualRuns) std::reverse(logical.begin(), logical.end());
    int room = 0;
    for (size_t k = run.Start; k < run.End; ++k) room += adv[k];
    int natural = 0;
    for (int a : ShapedAdvances(canvas, logical)) natural += a;
    canvas.State.CharExtra = 0;
    canvas.ExtTextOut(at + room - natural, y, options, rect, logical, nullptr);
    canvas.State.CharExtra = extra;
    at += room;
  }
  flush();
  canvas.Brush.Style = brush;
  canvas.State.TextAlign = align;
  if (updateCP) {
    switch (align & TA_CENTER) {
      case TA_RIGHT: canvas.PenPos.setX(x - width); break;
      case TA_CENTER: break;
      default: canvas.PenPos.setX(x + width); break;
    }
  }
}

// The system's text output lays right-to-left runs out right to left and shapes joining letters. The canvas
// draws text that comes with advances (given ones or a character extra) one character after the other as it
// is given, so such text is handed over in the visual order that character placement reports, each character
// with its marks; joining letters go through OutputPieces, so that they are drawn joined and where they were
// measured.
void OutputText(TCanvas& canvas, int x, int y, uint32_t options, const QRect* rect, QStringView str, const int* dx) {
  const bool glyphs = options & ETO_GLYPH_INDEX;
  const bool joining = canvas.Font.Escapement == 0 && std::any_of(str.begin(), str.end(), IsJoining);
  // The canvas lays text out in one piece, and so orders it, only when a letter of the blocks from Hebrew to
  // Ethiopic or from Khmer to Mongolian is in it; other right-to-left text (the Hebrew presentation forms of
  // Yiddish) it would draw in reading order, so that is placed here character by character.
  const bool laidOutWhole = std::any_of(str.begin(), str.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0590 && u <= 0x10FF) || (u >= 0x1780 && u <= 0x18AF);
  });
  const bool perCharacter = dx || canvas.State.CharExtra != 0 || !laidOutWhole;
  const bool rightToLeftBase = !glyphs && RightToLeftBase(canvas, options);
  if (!joining && (glyphs || (!rightToLeftBase && std::none_of(str.begin(), str.end(), IsRightToLeft)))) {
    canvas.ExtTextOut(x, y, options, rect, str, dx);
    return;
  }
  if (!joining && !perCharacter) {
    // Shaped in one piece: the painter's layout direction is the base direction.
    QPainter& painter = canvas.Painter();
    const Qt::LayoutDirection saved = painter.layoutDirection();
    painter.setLayoutDirection(rightToLeftBase ? Qt::RightToLeft : Qt::LeftToRight);
    canvas.ExtTextOut(x, y, options, rect, str, dx);
    painter.setLayoutDirection(saved);
    return;
  }
  const auto n = static_cast<size_t>(str.size());
  const std::vector<int> adv = dx ? std::vector<int>(dx, dx + n) : Advances(canvas, str);
  std::vector<size_t> sequence;
  if (glyphs) {
    for (size_t i = 0; i < n; ++i) sequence.push_back(i);
  } else {
    const std::vector<uint32_t> order = VisualOrder(str, rightToLeftBase);
    std::vector<size_t> visual(n);
    for (size_t i = 0; i < n; ++i) visual[order[i]] = i;
    // A combining mark, or the second half of a surrogate pair, goes with the character before it.
    auto isMark = [&](size_t i) {
      const QChar c = str[static_cast<qsizetype>(i)];
      return c.isMark() || (c.isLowSurrogate() && i > 0 && str[static_cast<qsizetype>(i) - 1].isHighSurrogate());
    };
    auto hasBase = [&](size_t i) {
      while (i > 0 && isMark(i)) --i;
      return !isMark(i);
    };
    for (size_t v = 0; v < n; ++v) {
      const size_t u = visual[v];
      if (isMark(u) && hasBase(u)) continue;  // drawn after its base character
      sequence.push_back(u);
      for (size_t k = u + 1; k < n && isMark(k); ++k) sequence.push_back(k);
    }
  }
  // Characters are drawn one by one left to right, so each shows as it stands: a bracket reading right to
  // left in its mirrored form, as the system's output and character placement show it.
  const QString shown = glyphs ? str.toString() : MirroredText(str, EmbeddingLevels(str, rightToLeftBase));
  QPainter& painter = canvas.Painter();
  const Qt::LayoutDirection saved = painter.layoutDirection();
  painter.setLayoutDirection(Qt::LeftToRight);
  if (joining) {
    OutputPieces(canvas, x, y, options, rect, shown, sequence, adv, glyphs);
  } else {
    QString text;
    std::vector<int> visualDx;
    for (size_t u : sequence) {
      text += shown[static_cast<qsizetype>(u)];
      visualDx.push_back(adv[u]);
    }
    canvas.ExtTextOut(x, y, options, rect, text, visualDx.data());
  }
  painter.setLayoutDirection(saved);
}

}  // namespace

TAnsiRun DecodeAnsiRun(TRVCodePage codePage, QByteArrayView bytes) {
  TAnsiRun run;
  TRVCodePage cp = codePage == CP_ACP || codePage == CP_OEMCP ? kAnsiCodePage : codePage;
  run.UnitOfByte.assign(static_cast<size_t>(bytes.size()), 0);
  qsizetype i = 0;
  while (i < bytes.size()) {
    auto b = static_cast<unsigned char>(bytes[i]);
    qsizetype len = 1;
    if (cp == CP_UTF8) len = Utf8Length(b);
    else if (IsLeadByte(cp, b)) len = 2;
    len = std::min(len, bytes.size() - i);
    QString chars = CodePageToUnicode(cp, bytes.sliced(i, len));
    if (chars.isEmpty()) chars = QStringLiteral("?");
    for (qsizetype k = 0; k < len; ++k) run.UnitOfByte[static_cast<size_t>(i + k)] = static_cast<int>(run.Text.size());
    for (qsizetype k = 0; k < chars.size(); ++k) run.FirstByteOfUnit.push_back(k == 0 ? static_cast<int>(i) : -1);
    run.Text += chars;
    i += len;
  }
  return run;
}

void TRVWinGraphicInterface::TextOut_A(TCanvas& canvas, int x, int y, QByteArrayView str) {
  ExtTextOut_A(canvas, x, y, 0, nullptr, str, nullptr);
}

namespace {

// The system's output of UTF-16 text shows no soft hyphen inside a line (nor, before Vista, a zero-width space
// or word joiner): they take no room, as the text measuring that leaves their widths out expects.
void OutputUnicodeText(TCanvas& canvas, int x, int y, uint32_t options, const QRect* rect, QStringView str,
                       const int* dx) {
  if (dx || (options & ETO_GLYPH_INDEX) ||
      std::none_of(str.begin(), str.end(), [](QChar c) { return IsInvisibleChar(c.unicode()); })) {
    OutputText(canvas, x, y, options, rect, str, dx);
    return;
  }
  std::vector<int> adv = Advances(canvas, str);
  for (size_t i = 0; i < adv.size(); ++i)
    if (IsInvisibleChar(str[static_cast<qsizetype>(i)].unicode())) adv[i] = 0;
  OutputText(canvas, x, y, options, rect, str, adv.data());
}

}  // namespace

void TRVWinGraphicInterface::TextOut_W(TCanvas& canvas, int x, int y, QStringView str) {
  OutputUnicodeText(canvas, x, y, 0, nullptr, str, nullptr);
}

void TRVWinGraphicInterface::TextOut_(TCanvas& canvas, int x, int y, QStringView str) { TextOut_W(canvas, x, y, str); }

void TRVWinGraphicInterface::ExtTextOut_A(TCanvas& canvas, int x, int y, uint32_t options, const QRect* rect,
                                          QByteArrayView str, const int* dx) {
  TAnsiRun run = DecodeAnsiRun(CanvasCodePage(canvas), str);
  std::vector<int> unitDx;
  if (dx) {
    unitDx.assign(static_cast<size_t>(run.Text.size()), 0);
    for (size_t b = 0; b < run.UnitOfByte.size(); ++b) unitDx[static_cast<size_t>(run.UnitOfByte[b])] += dx[b];
  }
  OutputText(canvas, x, y, options, rect, run.Text, dx ? unitDx.data() : nullptr);
}

void TRVWinGraphicInterface::ExtTextOut_W(TCanvas& canvas, int x, int y, uint32_t options, const QRect* rect,
                                          QStringView str, const int* dx) {
  OutputUnicodeText(canvas, x, y, options, rect, str, dx);
}

void TRVWinGraphicInterface::ExtTextOut_(TCanvas& canvas, int x, int y, uint32_t options, const QRect* rect,
                                         QStringView str, const int* dx) {
  OutputUnicodeText(canvas, x, y, options, rect, str, dx);
}

void TRVWinGraphicInterface::DrawText(TCanvas& canvas, QStringView str, QRect& r, TAlignment alignment) {
  QSize size;
  GetTextExtentPoint32_W(canvas, str, size);
  int x = r.left();
  if (alignment == taRightJustify) x = RectRight(r) - size.width();
  else if (alignment == taCenter) x = r.left() + (r.width() - size.width()) / 2;
  uint32_t align = canvas.State.TextAlign;
  canvas.State.TextAlign = TA_LEFT | TA_TOP;
  OutputText(canvas, x, r.top(), 0, nullptr, str, nullptr);
  canvas.State.TextAlign = align;
}

void TRVWinGraphicInterface::GetTextExtentPoint32_A(TCanvas& canvas, QByteArrayView str, QSize& size) {
  GetTextExtentPoint32_W(canvas, DecodeAnsiRun(CanvasCodePage(canvas), str).Text, size);
}

void TRVWinGraphicInterface::GetTextExtentPoint32_W(TCanvas& canvas, QStringView str, QSize& size) {
  int width = 0;
  for (int a : Advances(canvas, str)) width += a;
  size = QSize(width, canvas.Metrics().ascent() + canvas.Metrics().descent());
}

void TRVWinGraphicInterface::GetTextExtentPoint32_(TCanvas& canvas, QStringView str, QSize& size) {
  GetTextExtentPoint32_W(canvas, str, size);
}

void TRVWinGraphicInterface::GetTextExtentExPoint_A(TCanvas& canvas, QByteArrayView str, int maxExtent, int* pFit,
                                                    int* pDX, QSize& size) {
  TAnsiRun run = DecodeAnsiRun(CanvasCodePage(canvas), str);
  std::vector<int> adv = Advances(canvas, run.Text);
  std::vector<int> unitEnd(adv.size());
  int sum = 0;
  for (size_t u = 0; u < adv.size(); ++u) unitEnd[u] = sum += adv[u];
  // Every byte of a character ends where the character ends; a character fits whole or not at all.
  int fit = 0;
  for (size_t b = 0; b < run.UnitOfByte.size(); ++b) {
    size_t u = static_cast<size_t>(run.UnitOfByte[b]);
    while (u + 1 < unitEnd.size() && run.FirstByteOfUnit[u + 1] < 0) ++u;
    int end = unitEnd.empty() ? 0 : unitEnd[u];
    if (pDX) pDX[b] = end;
    if (end <= maxExtent && fit == static_cast<int>(b)) fit = static_cast<int>(b) + 1;
  }
  for (size_t b = static_cast<size_t>(fit); b > 0; --b) {
    // Do not cut a double-byte character in two.
    if (b < run.UnitOfByte.size() && run.UnitOfByte[b] == run.UnitOfByte[b - 1]) fit = static_cast<int>(b) - 1;
    else break;
  }
  if (pFit) *pFit = fit;
  size = QSize(sum, canvas.Metrics().ascent() + canvas.Metrics().descent());
}

void TRVWinGraphicInterface::GetTextExtentExPoint_W(TCanvas& canvas, QStringView str, int maxExtent, int* pFit,
                                                    int* pDX, QSize& size) {
  std::vector<int> adv = Advances(canvas, str);
  int sum = 0, fit = 0;
  for (size_t i = 0; i < adv.size(); ++i) {
    sum += adv[i];
    if (pDX) pDX[i] = sum;
    if (sum <= maxExtent && fit == static_cast<int>(i)) fit = static_cast<int>(i) + 1;
  }
  if (pFit) *pFit = fit;
  size = QSize(sum, canvas.Metrics().ascent() + canvas.Metrics().descent());
}

namespace {

uint32_t PlaceCharacters(TCanvas& canvas, QStringView str, TGCPResults& results, bool hideInvisible) {
  const auto n = static_cast<size_t>(str.size());
  if (n == 0) return 0;
  std::vector<int> adv = Advances(canvas, str);
  // Placed as the system's output of UTF-16 text shows them: invisible characters take no room.
  if (hideInvisible)
    for (size_t i = 0; i < n; ++i)
      if (IsInvisibleChar(str[static_cast<qsizetype>(i)].unicode())) adv[i] = 0;
  const bool rightToLeftBase = RightToLeftBase(canvas);
  std::vector<uint32_t> order = VisualOrder(str, rightToLeftBase);
  int width = 0;
  for (int a : adv) width += a;
  if (results.lpOrder.size() >= n) std::copy(order.begin(), order.end(), results.lpOrder.begin());
  // A character reads in the direction of its resolved level: a space between two right-to-left words reads
  // right to left, and so does a mark or a soft hyphen in such a word.
  const std::vector<int> levels = EmbeddingLevels(str, rightToLeftBase);
  std::vector<bool> rightToLeft(n);
  for (size_t i = 0; i < n; ++i) rightToLeft[i] = levels[i] % 2 != 0;
  if (results.lpClass.size() >= n)
    for (size_t i = 0; i < n; ++i) results.lpClass[i] = rightToLeft[i] ? GCPCLASS_HEBREW : GCPCLASS_LATIN;
  if (results.lpDx.size() >= n)
    for (size_t i = 0; i < n; ++i) results.lpDx[order[i]] = adv[i];
  if (results.lpGlyphs.size() >= n) {
    const QString shown = MirroredText(str, levels);
    for (size_t i = 0; i < n; ++i) results.lpGlyphs[order[i]] = shown[static_cast<qsizetype>(i)].unicode();
  }
  if (results.lpCaretPos.size() >= n) {
    int x = 0;
    std::vector<int> start(n);
    for (size_t v = 0; v < n; ++v)
      for (size_t i = 0; i < n; ++i)
        if (order[i] == v) {
          start[i] = x;
          x += adv[i];
        }
    for (size_t i = 0; i < n; ++i)
      results.lpCaretPos[i] = rightToLeft[i] ? start[i] + adv[i] : start[i];
  }
  results.nGlyphs = static_cast<uint32_t>(n);
  results.nMaxFit = static_cast<int32_t>(n);
  const int height = canvas.Metrics().ascent() + canvas.Metrics().descent();
  return (static_cast<uint32_t>(height & 0xFFFF) << 16) | static_cast<uint32_t>(width & 0xFFFF);
}

}  // namespace

uint32_t TRVWinGraphicInterface::GetCharacterPlacement_W(TCanvas& canvas, QStringView str, TGCPResults& results,
                                                         bool ligate) {
  return PlaceCharacters(canvas, str, results, true);
}

uint32_t TRVWinGraphicInterface::GetCharacterPlacement_A(TCanvas& canvas, QByteArrayView str, TGCPResults& results,
                                                         bool ligate) {
  const auto nBytes = static_cast<size_t>(str.size());
  TAnsiRun run = DecodeAnsiRun(CanvasCodePage(canvas), str);
  const auto nUnits = static_cast<size_t>(run.Text.size());
  TGCPResults unitResults;
  unitResults.lpOrder.resize(nUnits);
  unitResults.lpDx.resize(nUnits);
  unitResults.lpClass.resize(nUnits);
  uint32_t r = PlaceCharacters(canvas, run.Text, unitResults, false);
  if (r == 0) return 0;
  // Lay the bytes out in the visual order of their characters; a character's advance goes to its first byte.
  std::vector<size_t> visualUnits(nUnits);
  for (size_t u = 0; u < nUnits; ++u) visualUnits[unitResults.lpOrder[u]] = u;
  std::vector<uint32_t> byteOrder(nBytes);
  std::vector<int32_t> byteDx(nBytes, 0);
  std::vector<char16_t> byteGlyphs(nBytes, 0);
  size_t pos = 0;
  for (size_t v = 0; v < nUnits; ++v) {
    size_t u = visualUnits[v];
    bool first = true;
    for (size_t b = 0; b < nBytes; ++b) {
      if (static_cast<size_t>(run.UnitOfByte[b]) != u) continue;
      byteOrder[b] = static_cast<uint32_t>(pos);
      byteDx[pos] = first ? unitResults.lpDx[v] : 0;
      byteGlyphs[pos] = first ? run.Text[static_cast<qsizetype>(u)].unicode() : 0;
      first = false;
      ++pos;
    }
    if (first && pos > 0) byteDx[pos - 1] += unitResults.lpDx[v];  // second unit of a pair
  }
  if (results.lpOrder.size() >= nBytes) std::copy(byteOrder.begin(), byteOrder.end(), results.lpOrder.begin());
  if (results.lpDx.size() >= nBytes) std::copy(byteDx.begin(), byteDx.end(), results.lpDx.begin());
  if (results.lpGlyphs.size() >= nBytes) std::copy(byteGlyphs.begin(), byteGlyphs.end(), results.lpGlyphs.begin());
  if (results.lpClass.size() >= nBytes)
    for (size_t b = 0; b < nBytes; ++b) results.lpClass[b] = unitResults.lpClass[static_cast<size_t>(run.UnitOfByte[b])];
  if (results.lpCaretPos.size() >= nBytes) {
    int x = 0;
    std::vector<int> visualStart(nBytes + 1, 0);
    for (size_t p = 0; p < nBytes; ++p) {
      visualStart[p] = x;
      x += byteDx[p];
    }
    for (size_t b = 0; b < nBytes; ++b) results.lpCaretPos[b] = visualStart[byteOrder[b]];
  }
  results.nGlyphs = static_cast<uint32_t>(nBytes);
  results.nMaxFit = static_cast<int32_t>(nBytes);
  return r;
}

uint32_t TRVWinGraphicInterface::GetOutlineTextMetrics(TCanvas& canvas, uint32_t size, TOutlineTextMetric* potm) {
  // Only fonts with an OS/2 table (TrueType and OpenType outlines) have outline metrics.
  QRawFont raw = QRawFont::fromFont(canvas.CurrentQFont());
  const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
  if (os2.size() < 30) return 0;
  const auto needed = static_cast<uint32_t>(sizeof(TOutlineTextMetric));
  if (!potm) return needed;
  if (size < needed) return 0;
  TOutlineTextMetric m;
  m.otmSize = needed;
  canvas.GetTextMetrics(m.otmTextMetrics);
  const QFontMetrics& fm = canvas.Metrics();
  const int unitsPerEm = std::max(1, raw.unitsPerEm() > 0 ? static_cast<int>(raw.unitsPerEm()) : 2048);
  const int em = canvas.CurrentQFont().pixelSize();
  m.otmEMSquare = static_cast<uint32_t>(unitsPerEm);
  m.otmAscent = fm.ascent();
  m.otmDescent = -fm.descent();
  m.otmLineGap = static_cast<uint32_t>(std::max(0, fm.leading()));
  m.otmMacAscent = m.otmAscent;
  m.otmMacDescent = m.otmDescent;
  m.otmMacLineGap = m.otmLineGap;
  // The script sizes and offsets of the OS/2 table, in font units (big-endian), scaled to the pixel size.
  auto field = [&](int offset) {
    const auto* p = reinterpret_cast<const unsigned char*>(os2.constData()) + offset;
    const auto units = static_cast<int16_t>((p[0] << 8) | p[1]);
    return static_cast<int>(std::lround(static_cast<double>(units) * em / unitsPerEm));
  };
  m.otmptSubscriptSizeX = field(10);
  m.otmptSubscriptSizeY = field(12);
  m.otmptSubscriptOffsetX = field(14);
  m.otmptSubscriptOffsetY = field(16);
  m.otmptSuperscriptSizeX = field(18);
  m.otmptSuperscriptSizeY = field(20);
  m.otmptSuperscriptOffsetX = field(22);
  m.otmptSuperscriptOffsetY = field(24);
  m.otmsStrikeoutSize = static_cast<uint32_t>(std::max(1, fm.lineWidth()));
  m.otmsStrikeoutPosition = fm.strikeOutPos();
  m.otmsUnderscoreSize = std::max(1, fm.lineWidth());
  m.otmsUnderscorePosition = -fm.underlinePos();
  *potm = m;
  return needed;
}

bool TRVWinGraphicInterface::GetTextMetrics(TCanvas& canvas, TTextMetric& tm) {
  canvas.GetTextMetrics(tm);
  return true;
}

bool TRVWinGraphicInterface::FontHasLigationGlyphs(TCanvas&) { return false; }

void TRVWinGraphicInterface::SetTextAlign(TCanvas& canvas, uint32_t flags) { canvas.State.TextAlign = flags; }

uint32_t TRVWinGraphicInterface::GetTextAlign(TCanvas& canvas) { return canvas.State.TextAlign; }

int TRVWinGraphicInterface::GetTextCharacterExtra(TCanvas& canvas) { return canvas.State.CharExtra; }

void TRVWinGraphicInterface::SetTextCharacterExtra(TCanvas& canvas, int charExtra) {
  canvas.State.CharExtra = charExtra;
}

void TRVWinGraphicInterface::SetLogFont(TCanvas& canvas, const TLogFont& logFont) {
  TCanvasFont& f = canvas.Font;
  f.Name = logFont.lfFaceName;
  f.Height = logFont.lfHeight;
  f.Width = logFont.lfWidth;
  f.Escapement = logFont.lfEscapement;
  f.Weight = logFont.lfWeight;
  f.Charset = logFont.lfCharSet;
  f.Style = (logFont.lfWeight >= 600 ? fsBold : 0) | (logFont.lfItalic ? fsItalic : 0) |
            (logFont.lfUnderline ? fsUnderline : 0) | (logFont.lfStrikeOut ? fsStrikeOut : 0);
}

TFontHandle TRVWinGraphicInterface::SetFontHandle(TCanvas& canvas, const TFontHandle& fontHandle) {
  TFontHandle previous = GetFontHandle(canvas);
  if (fontHandle) canvas.Font = *fontHandle;
  return previous;
}

void TRVWinGraphicInterface::SetDiagonalBrush(TCanvas& canvas, TColor backColor, TColor foreColor, int xOrg,
                                              int yOrg) {
  canvas.State.BkColor = backColor;
  canvas.Brush.Style = bsFDiagonal;
  canvas.Brush.Color = foreColor;
  canvas.State.BrushOrg = QPoint(xOrg, yOrg);
}

std::unique_ptr<TCanvas> TRVWinGraphicInterface::CreateScreenCanvas() { return TCanvas::CreateMeasuringCanvas(); }

void TRVWinGraphicInterface::DestroyScreenCanvas(std::unique_ptr<TCanvas> canvas) { canvas.reset(); }

std::unique_ptr<TCanvas> TRVWinGraphicInterface::CreateCompatibleCanvas(TCanvas& canvas) {
  auto result = TCanvas::CreateMeasuringCanvas();
  result->SetResolution(canvas.DpiX(), canvas.DpiY());
  result->State.Advanced = canvas.State.Advanced;
  if (canvas.State.Advanced) result->State.World = canvas.State.World;
  result->Font.PixelsPerInch = canvas.Font.PixelsPerInch;
  return result;
}

void TRVWinGraphicInterface::DestroyCompatibleCanvas(std::unique_ptr<TCanvas> canvas) { canvas.reset(); }

// Printing goes through the print component, which makes its own canvas on a QPrinter.
std::unique_ptr<TCanvas> TRVWinGraphicInterface::CreatePrinterCanvas() { return nullptr; }

void TRVWinGraphicInterface::GetViewportExtEx(TCanvas& canvas, QSize& size) { size = canvas.State.ViewportExt; }

void TRVWinGraphicInterface::GetViewportOrgEx(TCanvas& canvas, QPoint& point) { point = canvas.State.ViewportOrg; }

void TRVWinGraphicInterface::GetWindowExtEx(TCanvas& canvas, QSize& size) { size = canvas.State.WindowExt; }

void TRVWinGraphicInterface::GetWindowOrgEx(TCanvas& canvas, QPoint& point) { point = canvas.State.WindowOrg; }

void TRVWinGraphicInterface::SetViewportExtEx(TCanvas& canvas, int xExt, int yExt, QSize* previous) {
  if (previous) *previous = canvas.State.ViewportExt;
  // Only the scalable mapping modes have extents of their own.
  if ((canvas.State.MapMode == MM_ISOTROPIC || canvas.State.MapMode == MM_ANISOTROPIC) && xExt != 0 && yExt != 0)
    canvas.State.ViewportExt = QSize(xExt, yExt);
}

void TRVWinGraphicInterface::SetViewportOrgEx(TCanvas& canvas, int x, int y, QPoint* previous) {
  if (previous) *previous = canvas.State.ViewportOrg;
  canvas.State.ViewportOrg = QPoint(x, y);
}

void TRVWinGraphicInterface::SetWindowExtEx(TCanvas& canvas, int xExt, int yExt, QSize* previous) {
  if (previous) *previous = canvas.State.WindowExt;
  if ((canvas.State.MapMode == MM_ISOTROPIC || canvas.State.MapMode == MM_ANISOTROPIC) && xExt != 0 && yExt != 0)
    canvas.State.WindowExt = QSize(xExt, yExt);
}

void TRVWinGraphicInterface::SetWindowOrgEx(TCanvas& canvas, int x, int y, QPoint* previous) {
  if (previous) *previous = canvas.State.WindowOrg;
  canvas.State.WindowOrg = QPoint(x, y);
}

int TRVWinGraphicInterface::GetMapMode(TCanvas& canvas) { return canvas.State.MapMode; }

int TRVWinGraphicInterface::SetMapMode(TCanvas& canvas, int mode) {
  int previous = canvas.State.MapMode;
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  canvas.State.MapMode = mode;
  if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) {
    canvas.State.WindowExt = QSize(1, 1);
    canvas.State.ViewportExt = QSize(1, 1);
  }
  return previous;
}

bool TRVWinGraphicInterface::SetGraphicsMode(TCanvas& canvas, bool advanced) {
  bool was = canvas.State.Advanced;
  if (was == advanced) return was;
  if (!advanced) canvas.State.World = TXForm{};
  canvas.State.Advanced = advanced;
  return was;
}

bool TRVWinGraphicInterface::IsAdvancedGraphicsMode(TCanvas& canvas) { return canvas.State.Advanced; }

bool TRVWinGraphicInterface::GetWorldTransform(TCanvas& canvas, TXForm& xform) {
  xform = canvas.State.World;
  return true;
}

bool TRVWinGraphicInterface::SetWorldTransform(TCanvas& canvas, const TXForm& xform) {
  if (!canvas.State.Advanced) return false;
  canvas.State.World = xform;
  return true;
}

bool TRVWinGraphicInterface::ModifyWorldTransform(TCanvas& canvas, const TXForm& xform) {
  if (!canvas.State.Advanced) return false;
  canvas.State.World = FromQTransform(ToQTransform(xform) * ToQTransform(canvas.State.World));
  return true;
}

void TRVWinGraphicInterface::InvalidateRect(TRVInvalidateTarget* control, const QRect* rect) {
  if (control) control->InvalidateRect(rect);
}

void TRVWinGraphicInterface::IntersectClipRect(TCanvas& canvas, int x1, int y1, int x2, int y2) {
  QRegion r = canvas.LogicalToDevice(RectLTRB(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)));
  canvas.State.Clip = canvas.State.Clip ? canvas.State.Clip->intersected(r) : r;
}

void TRVWinGraphicInterface::IntersectClipRectEx(TCanvas& canvas, int x1, int y1, int x2, int y2, TRVRegion& rgn,
                                                 bool& rgnValid) {
  rgn = std::make_unique<QRegion>();
  rgnValid = canvas.State.Clip.has_value();
  if (rgnValid) *rgn = *canvas.State.Clip;
  IntersectClipRect(canvas, x1, y1, x2, y2);
}

void TRVWinGraphicInterface::RemoveClipRgn(TCanvas& canvas, TRVRegion& rgn, bool& rgnValid) {
  rgn = std::make_unique<QRegion>();
  rgnValid = canvas.State.Clip.has_value();
  if (rgnValid) *rgn = *canvas.State.Clip;
  canvas.State.Clip.reset();
}

void TRVWinGraphicInterface::RestoreClipRgn(TCanvas& canvas, TRVRegion& rgn, bool rgnValid) {
  if (rgnValid && rgn)
    canvas.State.Clip = *rgn;
  else
    canvas.State.Clip.reset();
  rgn.reset();
}

int TRVWinGraphicInterface::SaveCanvasState(TCanvas& canvas) { return canvas.SaveDC(); }

void TRVWinGraphicInterface::RestoreCanvasState(TCanvas& canvas, int state) { canvas.RestoreDC(state); }

void TRVWinGraphicInterface::FillColorRect(TCanvas& canvas, const QRect& r, TColor color) { canvas.FillRect(r, color); }

void TRVWinGraphicInterface::Polyline(TCanvas& canvas, std::span<const QPoint> points) { canvas.Polyline(points); }

void TRVWinGraphicInterface::DrawBitmap(TCanvas& canvas, int x, int y, const TBitmap& bmp) {
  canvas.DrawImage(QRect(x, y, bmp.Width(), bmp.Height()), bmp.Image);
}

void TRVWinGraphicInterface::StretchDrawBitmap(TCanvas& canvas, const QRect& r, const TBitmap& bmp) {
  canvas.DrawImage(r, bmp.Image);
}

void TRVWinGraphicInterface::PrintBitmap(TCanvas& canvas, const QRect& r, const TBitmap& bmp) {
  if (PrintBitmapsHalftone)
    PrintBitmapHalftone(canvas, r.x(), r.y(), r.width(), r.height(), bmp);
  else
    PrintBitmapPalette(canvas, r.x(), r.y(), r.width(), r.height(), bmp);
}

void TRVWinGraphicInterface::DrawImageList(TCanvas& canvas, const TCustomImageList& imageList, int index, int x,
                                           int y, TColor blendColor) {
  if (index < 0 || index >= imageList.Count()) return;
  QImage image = imageList.Image(index);
  if (blendColor != clNone) {
    const QRgb blend = ToQRgb(blendColor);
    for (int row = 0; row < image.height(); ++row) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
      for (int col = 0; col < image.width(); ++col) {
        QRgb p = line[col];
        line[col] = qRgba((qRed(p) + qRed(blend)) / 2, (qGreen(p) + qGreen(blend)) / 2, (qBlue(p) + qBlue(blend)) / 2,
                          qAlpha(p));
      }
    }
  }
  canvas.DrawImage(QRect(x, y, imageList.Width(), imageList.Height()), image);
}

int TRVWinGraphicInterface::GetDeviceCaps(TCanvas& canvas, int index) {
  QPaintDevice* d = canvas.Device();
  switch (index) {
    case LOGPIXELSX: return canvas.DpiX();
    case LOGPIXELSY: return canvas.DpiY();
    case HORZRES: return d ? d->width() : 0;
    case VERTRES: return d ? d->height() : 0;
    case HORZSIZE: return d ? static_cast<int>(std::lround(d->width() * 25.4 / canvas.DpiX())) : 0;
    case VERTSIZE: return d ? static_cast<int>(std::lround(d->height() * 25.4 / canvas.DpiY())) : 0;
    case BITSPIXEL: return d ? d->depth() : 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB;
    case TECHNOLOGY: return canvas.IsPrinter() ? DT_RASPRINTER : DT_RASDISPLAY;
    case PHYSICALWIDTH: return canvas.IsPrinter() && d ? d->width() : 0;
    case PHYSICALHEIGHT: return canvas.IsPrinter() && d ? d->height() : 0;
    default: return 0;
  }
}

}  // namespace tavrino::rv
