// The system's DrawText on the GDI-shaped canvas.
#include <QStringList>

#include "platform/graphics/canvas.h"

namespace tavrino {
namespace {

const QString kEllipsis = QStringLiteral("...");

// A line of text ready to draw: its characters and which of them carry an accelerator underline.
struct TextLine {
  QString Text;
  // Must stay as long as Text, since DrawText looks up each drawn character's mark by its position
  // in Text.
  std::vector<bool> Underline;  // per character of Text
};

bool IsCjk(QChar c) {
  char16_t u = c.unicode();
  return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF);
}

// Strips "&" prefixes: "&x" underlines x, "&&" gives one "&", a trailing "&" stays.
TextLine StripPrefixes(const QString& text, bool keepUnderline) {
  TextLine out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar c = text[i];
    if (c == u'&' && i + 1 < text.size()) {
      ++i;
      out.Text += text[i];
      // A mark is added with the character even when underlines are hidden; "a && &b" gives "a &
      // b" with only the b marked.
      out.Underline.push_back(keepUnderline && text[i] != u'&');
      continue;
    }
    out.Text += c;
    out.Underline.push_back(false);
  }
  return out;
}

// Needs from within 0 to the length; a count past the end is cut by QString, and the marks follow
// the length that came out.
TextLine Mid(const TextLine& line, qsizetype from, qsizetype count = -1) {
  if (count < 0) count = line.Text.size() - from;
  TextLine out;
  out.Text = line.Text.mid(from, count);
  out.Underline.assign(line.Underline.begin() + from, line.Underline.begin() + from + out.Text.size());
  return out;
}

TextLine Plain(const QString& s) { return {s, std::vector<bool>(static_cast<size_t>(s.size()), false)}; }

TextLine Concat(TextLine a, const TextLine& b) {
  a.Text += b.Text;
  a.Underline.insert(a.Underline.end(), b.Underline.begin(), b.Underline.end());
  return a;
}

class Layout {
 public:
  Layout(TCanvas& canvas, uint32_t flags) : FCanvas(canvas), FFlags(flags) {
    TTextMetric tm;
    canvas.GetTextMetrics(tm);
    // Stops are 8 average characters apart unless DT_TABSTOP gives the number in bits 8 to 15.
    // Both factors are kept at 1 or more because Width and DrawText divide by the result.
    int chars = (flags & DT_TABSTOP) ? static_cast<int>((flags >> 8) & 0xFF) : 8;
    FTabWidth = std::max(1, chars) * std::max(1, tm.tmAveCharWidth);
  }

  // Width of a line as drawn, tabs going to the next stop when they are expanded.
  int Width(const QString& s) {
    if (!(FFlags & DT_EXPANDTABS) || !s.contains(u'\t')) return FCanvas.TextWidth(s);
    int x = 0;
    const QStringList parts = s.split(u'\t');
    for (qsizetype i = 0; i < parts.size(); ++i) {
      x += FCanvas.TextWidth(parts[i]);
      // A part ending exactly on a stop still moves on: with stops every 48, 12 goes to 48 and 48
      // goes to 96.
      if (i + 1 < parts.size()) x = (x / FTabWidth + 1) * FTabWidth;
    }
    return x;
  }

  int TabWidth() const { return FTabWidth; }

 private:
  TCanvas& FCanvas;
  uint32_t FFlags;
  int FTabWidth;
};

// Greedy word wrapping: breaks after blanks and between ideographs; a word wider than the line stays
// whole unless the edit-control rule asks for breaking inside words.
std::vector<TextLine> WrapLine(const TextLine& line, int width, Layout& layout, bool breakWords) {
  std::vector<TextLine> out;
  TextLine rest = line;
  while (!rest.Text.isEmpty()) {
    if (layout.Width(rest.Text) <= width) {
      out.push_back(rest);
      break;
    }
    qsizetype fit = 0;  // characters that fit
    while (fit < rest.Text.size() && layout.Width(rest.Text.left(fit + 1)) <= width) ++fit;
    qsizetype cut = -1;
    // Looks back from the first character that does not fit, so a blank just past the edge can end
    // the line. With room for 9 characters of "one two three", the blank at 7 is found, giving
    // "one two" and then "three".
    for (qsizetype i = std::min(fit, rest.Text.size() - 1); i > 0; --i) {
      if (rest.Text[i] == u' ' || (IsCjk(rest.Text[i]) || IsCjk(rest.Text[i - 1]))) {
        cut = i;
        break;
      }
    }
    if (cut <= 0) {
      if (breakWords) {
        // Taking at least one character ends the loop even when the width has room for none.
        cut = std::max<qsizetype>(1, fit);
      } else {
        // The whole word goes on a line of its own.
        cut = rest.Text.indexOf(u' ');
        if (cut < 0) cut = rest.Text.size();
      }
    }
    TextLine head = Mid(rest, 0, cut);
    while (head.Text.endsWith(u' ')) head = Mid(head, 0, head.Text.size() - 1);
    out.push_back(head);
    // Skipping the blanks also moves the loop on when cut is 0, which can happen when an overlong
    // rest starts with a blank.
    qsizetype next = cut;
    while (next < rest.Text.size() && rest.Text[next] == u' ') ++next;
    rest = Mid(rest, next);
  }
  // Only an empty paragraph gets here without lines; it must still take up one line of height.
  if (out.empty()) out.push_back(TextLine{});
  return out;
}

TextLine EndEllipsis(const TextLine& line, int width, Layout& layout, bool atWord) {
  qsizetype keep = line.Text.size();
  while (keep > 0 && layout.Width(line.Text.left(keep) + kEllipsis) > width) --keep;
  if (atWord) {
    // Looks at the character at keep too, so a word ending exactly there stays whole: in "one
    // two", keep 5 falls back to 3, while keep 3 stays.
    qsizetype blank = line.Text.left(keep + 1).lastIndexOf(u' ');
    if (blank > 0 && blank < keep) keep = blank;
  }
  return Concat(Mid(line, 0, keep), Plain(kEllipsis));
}

// Keeps the last path element and drops characters before it, from its end, until the line fits.
TextLine PathEllipsis(const TextLine& line, int width, Layout& layout) {
  qsizetype sep = std::max(line.Text.lastIndexOf(u'\\'), line.Text.lastIndexOf(u'/'));
  if (sep < 0) return EndEllipsis(line, width, layout, false);
  TextLine tail = Mid(line, sep);
  // "C:\dir\file.txt" is tried as "C:\dir...\file.txt", then "C:\di...\file.txt", down to
  // "...\file.txt".
  for (qsizetype keep = sep; keep >= 0; --keep) {
    TextLine candidate = Concat(Concat(Mid(line, 0, keep), Plain(kEllipsis)), tail);
    if (layout.Width(candidate.Text) <= width || keep == 0) {
      // Even the bare last element is too wide, so its end is cut as well.
      if (layout.Width(candidate.Text) > width) return EndEllipsis(candidate, width, layout, false);
      return candidate;
    }
  }
  return line;
}

}  // namespace

// Turns the text into lines, shortens those that are too wide, then either stores the measured
// size in rect or draws. Both use the same Layout, so a measured size agrees with what is drawn.
int TCanvas::DrawText(const QString& text, QRect& rect, uint32_t flags) {
  const bool singleLine = flags & DT_SINGLELINE;
  const bool prefixes = !(flags & DT_NOPREFIX);
  TextLine all = prefixes ? StripPrefixes(text, !(flags & DT_HIDEPREFIX)) : Plain(text);
  if (all.Text.isEmpty()) {
    if (flags & DT_CALCRECT) rect = QRect(rect.topLeft(), QSize(0, 0));
    return 0;
  }
  Layout layout(*this, flags);
  const int width = rect.width();

  // Lines: paragraphs split at line breaks, then wrapped.
  std::vector<TextLine> lines;
  if (singleLine) {
    TextLine one;
    for (qsizetype i = 0; i < all.Text.size(); ++i)
      if (all.Text[i] != u'\r' && all.Text[i] != u'\n') one = Concat(one, Mid(all, i, 1));
    lines.push_back(one);
  } else {
    qsizetype start = 0;
    // Runs one past the end to close the last paragraph, so "a\n" gives "a" and an empty line;
    // "\r\n" counts as one break.
    for (qsizetype i = 0; i <= all.Text.size(); ++i) {
      if (i < all.Text.size() && all.Text[i] != u'\r' && all.Text[i] != u'\n') continue;
      TextLine para = Mid(all, start, i - start);
      if (flags & DT_WORDBREAK) {
        for (TextLine& l : WrapLine(para, width, layout, flags & DT_EDITCONTROL)) lines.push_back(std::move(l));
      } else {
        lines.push_back(para);
      }
      if (i + 1 < all.Text.size() && all.Text[i] == u'\r' && all.Text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  for (TextLine& l : lines) {
    if (layout.Width(l.Text) <= width) continue;
    if (flags & DT_PATH_ELLIPSIS)
      l = PathEllipsis(l, width, layout);
    else if (flags & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))
      l = EndEllipsis(l, width, layout, flags & DT_WORD_ELLIPSIS);
  }

  TTextMetric tm;
  GetTextMetrics(tm);
  const int lineHeight = tm.tmHeight + ((flags & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  const int total = lineHeight * static_cast<int>(lines.size());
  int widest = 0;
  for (const TextLine& l : lines) widest = std::max(widest, layout.Width(l.Text));

  if (flags & DT_CALCRECT) {
    rect = QRect(rect.left(), rect.top(), widest, total);
    return total;
  }

  // Only a single line is placed vertically: 13 high in a rectangle of 21, it starts 4 down when
  // centred.
  int y = rect.top();
  if (singleLine && (flags & DT_VCENTER))
    y = rect.top() + (rect.height() - lineHeight) / 2;
  else if (singleLine && (flags & DT_BOTTOM))
    y = RectBottom(rect) - lineHeight;

  // The positions computed below are top left corners, so the alignment is forced here and the
  // caller's whole state is put back at the end.
  TDCState saved = State;
  State.TextAlign = TA_LEFT | TA_TOP;
  if (!(flags & DT_NOCLIP)) {
    QRegion clip = LogicalToDevice(rect);
    State.Clip = State.Clip ? State.Clip->intersected(clip) : clip;
  }
  for (const TextLine& l : lines) {
    int lw = layout.Width(l.Text);
    int x = rect.left();
    if (flags & DT_CENTER)
      x = rect.left() + (width - lw) / 2;
    else if (flags & DT_RIGHT)
      x = RectRight(rect) - lw;
    const bool onlyPrefix = flags & DT_PREFIXONLY;
    // Draw the runs between tabs, then the accelerator underlines under their characters.
    int pos = x;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= l.Text.size(); ++i) {
      bool tab = i < l.Text.size() && l.Text[i] == u'\t' && (flags & DT_EXPANDTABS);
      if (i < l.Text.size() && !tab) continue;
      QString run = l.Text.mid(runStart, i - runStart);
      if (!onlyPrefix && !run.isEmpty()) ExtTextOut(pos, y, 0, nullptr, run, nullptr);
      // The advances are needed even when only underlines are drawn, as they also move pos past
      // the run.
      std::vector<int> adv = CharAdvances(run);
      int cx = pos;
      for (qsizetype k = 0; k < run.size(); ++k) {
        if (l.Underline[static_cast<size_t>(runStart + k)])
          FillRect(QRect(cx, y + tm.tmAscent + 1, adv[static_cast<size_t>(k)], 1), Font.Color);
        cx += adv[static_cast<size_t>(k)];
      }
      pos = cx;
      // Stops count from the line's own start x, as in Layout::Width, so a centred line takes up
      // the width it was placed by.
      if (tab) pos = x + ((pos - x) / layout.TabWidth() + 1) * layout.TabWidth();
      runStart = i + 1;
    }
    y += lineHeight;
  }
  State = saved;

  // y is already past the line, so this is the distance from the rectangle's top to the text's
  // bottom, 4 + 13 = 17 for the centred line above.
  if (singleLine && (flags & (DT_VCENTER | DT_BOTTOM))) return y - rect.top();
  return total;
}

}  // namespace tavrino
