// The tab layout: tab sizes, rows, the mapping of layout coordinates onto the control, cards, the
// display area, scrolling a single row and the places of the buttons.
#include <QStringList>
#include <algorithm>

#include "controls/composite/tabcontrol.h"
#include "controls/composite/tabcontrol_p.h"
#include "controls/composite/tabscroller.h"

namespace tavrino::rz {

// Only CR LF breaks a line; a lone line feed stays inside it. One trailing empty line is dropped,
// so "a\r\n" gives one line, "a\r\n\r\n" gives "a" and an empty line, and an empty caption gives
// no lines.
QStringList TRzCustomTabControl::SplitCaption(const QString& caption) {
  QStringList lines = caption.split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// Saves the canvas state and pushes its font, so each call must be paired with RestoreTabFont. The
// throw comes before the push, which keeps FHFonts unchanged when the save fails.
void TRzCustomTabControl::SelectTabFont(TCanvas& canvas, bool bold) {
  if (canvas.SaveDC() == 0) throw ERzTabControlError(TControlMessage::TabSaveDC);
  d->FHFonts.push_back(canvas.Font);
  TCanvasFont f = d->FTextFont;
  if (bold) f.Style |= fsBold;
  // The weight follows the combined style, so a tab font that is bold already stays bold when the
  // bold argument is false.
  f.Weight = (f.Style & fsBold) ? FW_BOLD : FW_NORMAL;
  f.Width = 0;
  // Escapement is in tenths of a degree, counter-clockwise: turned text stands at 270 degrees on
  // right-hand tabs and at 90 degrees on the other sides.
  f.Escapement = !d->VerticalText() ? 0 : d->TabOrientation == toRight ? 2700 : 900;
  f.Color = canvas.Font.Color;
  canvas.Font = f;
}

void TRzCustomTabControl::RestoreTabFont(TCanvas& canvas) {
  // The argument -1 means the most recently saved state. The font goes back from FHFonts after
  // that, last in, first out, so nested selections unwind in order.
  canvas.RestoreDC(-1);
  if (!d->FHFonts.empty()) {
    canvas.Font = d->FHFonts.back();
    d->FHFonts.pop_back();
  }
}

// A line without its accelerator prefix; vertical text swaps width and height.
QSize TRzCustomTabControl::LineExtent(TCanvas& canvas, const QString& line) {
  const TAcceleratedLine parts = SplitAccelerator(line);
  const QSize size = canvas.TextExtent(parts.Before + parts.Key + parts.After);
  return d->VerticalText() ? size.transposed() : size;
}

// Level lines stack downwards, turned lines stand side by side. Two lines measuring 30x12 and
// 20x12 unturned give 30x24 for level text and 24x30 for turned text, since LineExtent has already
// swapped each pair.
QSize TRzCustomTabControl::TextExtent(const QString& caption, bool bold) {
  TCanvas& canvas = Measure();
  SelectTabFont(canvas, bold);
  int w = 0, h = 0;
  for (const QString& line : SplitCaption(caption)) {
    const QSize e = LineExtent(canvas, line);
    if (d->VerticalText()) {
      w += e.width();
      h = std::max(h, e.height());
    } else {
      w = std::max(w, e.width());
      h += e.height();
    }
  }
  RestoreTabFont(canvas);
  return {w, h};
}

// Gives the least content size, so that a tab with an empty or very short caption keeps a usable
// size. The font height can be negative by the Windows convention, hence the absolute value.
QSize TRzCustomTabControl::SampleMetric() {
  const QString sample = d->RoundOrSquare() ? QStringLiteral("AAA") : QStringLiteral("A");
  const QSize e = TextExtent(sample, d->BoldCurrentTab);
  const int fontHeight = std::abs(d->FTextFont.Height);
  return d->VerticalText() ? QSize(fontHeight, e.height()) : QSize(e.width(), fontHeight);
}

// How far neighbours overlap along the row, from the tab's size across it. With x = 20 a single
// slant gives 10 and a double slant 20; the corner styles ignore x. PlaceTabs and CountRows
// advance by length - overlap + 1.
int TRzCustomTabControl::OverlapFor(int x) const {
  switch (d->TabStyle) {
    case tsSingleSlant:
    case tsBackSlant: return x / 2;
    case tsDoubleSlant: return x;
    case tsCutCorner:
    case tsRoundCorners: return d->TabOverlap;
    case tsSquareCorners: return d->TabOverlap + 1;
  }
  return 0;
}

QSize TRzCustomTabControl::TabContentSize(int index) {
  const TRzTabData* tab = d->Tab(index);
  if (!tab->Visible) return {0, 0};
  QSize image(0, 0);
  if (d->Images && tab->ImageIndex != -1) image = QSize(d->Images->Width(), d->Images->Height());
  const QSize text = tab->Caption.isEmpty() ? QSize(0, 0) : TextExtent(tab->Caption, d->BoldCurrentTab);
  QSize c;
  // Beside or above the text the image adds to the size, and ImageMargin is added even when there
  // is no image. Behind the text the larger of the two counts; a stretched image adds nothing.
  switch (d->ImagePosition) {
    case ipLeft:
    case ipRight:
      c = QSize(d->ImageMargin + image.width() + text.width(), std::max(image.height(), text.height()));
      break;
    case ipTop:
    case ipBottom:
      c = QSize(std::max(image.width(), text.width()), d->ImageMargin + image.height() + text.height());
      break;
    case ipBack: c = image.expandedTo(text); break;
    case ipStretch: c = text; break;
  }
  const QSize sample = SampleMetric();
  // A TabWidth or TabHeight of 0 means automatic sizing, and only then does the sample size act as
  // a minimum.
  if (d->TabWidth == 0) c.setWidth(std::max(c.width(), sample.width()));
  if (d->TabHeight == 0) c.setHeight(std::max(c.height(), sample.height()));
  if (d->ShowCloseButtonOnActiveTab) {
    // Reserves 20 pixels along the row for the close button, and only when the text runs along the
    // row. Every visible tab gets them, not just the current one, so changing the selection does
    // not change tab lengths.
    if (d->Horizontal() && !d->VerticalText()) c.rwidth() += 20;
    if (!d->Horizontal() && d->VerticalText()) c.rheight() += 20;
  }
  return c;
}

// Turns a content size into an outer tab size. The slant allowance grows with the size across the
// row: for horizontal tabs with a double slant and automatic height, content of 50x16 becomes w =
// 52, h = 18, and the result is 52 + 2 * 18 + 4 = 92 wide and 22 high.
QSize TRzCustomTabControl::AddTabDecoration(QSize content) const {
  const int w = content.width() + 2, h = content.height() + 2;
  const int cut = d->CutCornerSize;
  const bool horizontalText = !d->VerticalText();
  if (d->Horizontal()) {
    switch (d->TabStyle) {
      case tsSingleSlant:
      case tsBackSlant: return {w + 2 * OverlapFor(h + 4) + 4 + d->TabHeight / 2, h + 4};
      case tsDoubleSlant: return {w + 2 * OverlapFor(h) + 4 + d->TabHeight, h + 4};
      case tsCutCorner: return horizontalText ? QSize(w + 2 * cut + 6, h + 5) : QSize(w + 8, h + cut + 5);
      case tsRoundCorners:
      case tsSquareCorners: return {w + 4, h + 4};
    }
  } else {
    switch (d->TabStyle) {
      case tsSingleSlant:
      case tsBackSlant: return {w + 4, h + 2 * OverlapFor(w + 4) + 4 + d->TabHeight / 2};
      case tsDoubleSlant: return {w + 4, h + 2 * OverlapFor(w) + 4 + d->TabHeight};
      case tsCutCorner: return horizontalText ? QSize(w + cut + 5, h + 8) : QSize(w + 5, h + 2 * cut + 6);
      case tsRoundCorners:
      case tsSquareCorners: return {w + 4, h + 4};
    }
  }
  return {w, h};
}

// Right and bottom are the last pixel inside the control, not one past it: a width of 200 gives
// Right = 199.
TRect TRzCustomTabControl::ClientBox() const { return {0, 0, width() - 1, height() - 1}; }

// Depth of the tab strip across the rows. With a row size of 22, RowOverlap 2, three rows and
// round or square tabs it is 3 + 22 + 20 * 2 = 65; the 3 leaves space for the current tab, which
// TabLayoutRect raises by 2. Without a card the strip takes the whole control.
int TRzCustomTabControl::TabAreaExtent() const {
  if (!d->FShowCard) return d->Horizontal() ? height() - 1 : width() - 1;
  const int dim = d->FFixedDimension;
  return (d->RoundOrSquare() ? 3 : 0) + dim + (dim - d->RowOverlap) * (d->FRowExtent - 1);
}

TRect TRzCustomTabControl::TabAreaRect() const {
  const int w = width(), h = height(), e = TabAreaExtent();
  switch (d->TabOrientation) {
    case toTop: return {0, 0, w - 1 - (d->ShowShadow && !d->Reverse() ? 2 : 0), e};
    case toLeft: return {0, 0, e, h - 1};
    case toBottom: return {0, h - 1 - e, w - 1, h - 1};
    case toRight: return {w - 1 - e, 0, w - 1, h - 1};
  }
  return {};
}

int TRzCustomTabControl::TabAreaLength() const {
  const TRect t = TabAreaRect();
  return d->Horizontal() ? t.Right - t.Left : t.Bottom - t.Top;
}

// The height of "A" in the tab font, plus 2 for turned text or 4 for level text.
int TRzCustomTabControl::ButtonBase() const {
  // Measuring needs the non-const canvas and pushes onto the font stack; the matching restore
  // takes that entry off again, which is what lets this method be const.
  auto* self = const_cast<TRzCustomTabControl*>(this);
  TCanvas& canvas = self->Measure();
  self->SelectTabFont(canvas, false);
  const int base = canvas.TextHeight(QStringLiteral("A")) + (d->VerticalText() ? 2 : 4);
  self->RestoreTabFont(canvas);
  return base;
}

// Size of a button along the row, whichever side the tabs are on; the callers swap width and
// height for vertical rows. A fixed tab size across the row lets the button grow to the row size
// less 2.
int TRzCustomTabControl::ButtonWidth() const {
  const int base = ButtonBase();
  const int dim = d->FFixedDimension;
  if ((d->Horizontal() && !d->VerticalText() && d->TabHeight > 0) ||
      (!d->Horizontal() && d->VerticalText() && d->TabWidth > 0))
    return std::max(base, dim - 2);
  return base;
}

// Size of a button across the row. With a base of 20 and a row size of 18 it is cut to 16, so it
// stays inside the row; with a base of 16 and a fixed size of 24 it grows to 22.
int TRzCustomTabControl::ButtonHeight() const {
  const int base = ButtonBase();
  const int dim = d->FFixedDimension;
  if ((d->Horizontal() && !d->VerticalText() && base <= d->TabHeight) ||
      (!d->Horizontal() && d->VerticalText() && base <= d->TabWidth))
    return std::max(base, dim - 2);
  return std::min(base, dim - 2);
}

namespace {

// The along-row size of the close and menu buttons plus 2, 0 when not shown.
int ButtonRoom(bool shown, int tabCount, int buttonWidth) { return shown && tabCount > 0 ? buttonWidth + 2 : 0; }

}  // namespace

// Builds every RawRect in layout coordinates, where x runs along the row and y across it. The
// order matters: FFixedDimension must be set before rows are counted or placed, because the
// overlap, the strip depth and the button sizes are all derived from it.
void TRzCustomTabControl::CalcTabRects() {
  const int count = d->TabCount();
  const bool horizontal = d->Horizontal();
  std::vector<QSize> content(static_cast<size_t>(count));
  QSize maxContent(0, 0), maxTab(0, 0);
  const QSize sample = SampleMetric();
  bool anyVisible = false;
  for (int i = 0; i < count; ++i) {
    if (!d->Tab(i)->Visible) continue;
    anyVisible = true;
    content[size_t(i)] = TabContentSize(i);
    maxContent = maxContent.expandedTo(content[size_t(i)]);
    maxTab = maxTab.expandedTo(AddTabDecoration(content[size_t(i)].expandedTo(sample)));
  }
  if (!anyVisible) maxTab = QSize(0, 0);
  if (d->TabWidth > 0) maxTab.setWidth(d->TabWidth);
  if (d->TabHeight > 0) maxTab.setHeight(d->TabHeight);
  d->FFixedDimension = horizontal ? maxTab.height() : maxTab.width();

  // Each tab's along-row length, before it is cut to the room of its row.
  std::vector<int> length(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; ++i) {
    if (!d->Tab(i)->Visible) continue;
    // All tabs take the largest content size across the row before decoration, so slanted tabs get
    // the same slant allowance whatever their own image or caption.
    QSize c = content[size_t(i)];
    if (horizontal)
      c.setHeight(maxContent.height());
    else
      c.setWidth(maxContent.width());
    QSize t = AddTabDecoration(c);
    if (d->TabWidth > 0) t.setWidth(d->TabWidth);
    if (d->TabHeight > 0) t.setHeight(d->TabHeight);
    length[size_t(i)] = horizontal ? t.width() : t.height();
  }
  // These lengths are kept uncut, with 0 for hidden tabs, because the room is not known yet and
  // shrinks as rows are added; TabLength cuts them on each use.
  d->FRawLengths = std::move(length);

  SetRowExtent(d->MultiLine ? CountRows() : 1);
  PlaceTabs();
  JustifyRows();
}

// Cuts a tab to its row. Round and square tabs leave 4 free, matching the 2 pixels TabLayoutRect
// adds at both ends of the current tab: a length of 120 in a room of 100 becomes 96.
int TRzCustomTabControl::TabLength(int index, int room) const {
  const int s = d->FRawLengths[size_t(index)];
  return std::min(s, room - (d->RoundOrSquare() ? 4 : 0));
}

// Each added row costs RowIndent of room in all rows, so the count starts over whenever one more
// row is allowed. Take L = 204, margin 2, RowIndent 10, overlap 1 and three tabs of 90: two fit in
// the room of 200, the third does not, so a second row is allowed, the room drops to 190 and the
// new pass ends with 2 rows.
int TRzCustomTabControl::CountRows() {
  const int L = TabAreaLength(), margin = d->Margin, overlap = OverlapFor(d->FFixedDimension);
  std::vector<int> visible;
  for (int i = 0; i < d->TabCount(); ++i)
    if (d->Tab(i)->Visible) visible.push_back(i);
  int room = L - 2 * margin, allowed = 1, current = 1, pos = margin;
  for (size_t k = 0; k < visible.size();) {
    const int s = TabLength(visible[k], room);
    if (pos + s < room) {
      pos += s - overlap + 1;
      ++k;
      continue;
    }
    const bool empty = pos == margin;
    if (current < allowed) {
      ++current;
      if (empty) ++k;  // a tab longer than the row keeps the row it did not fit to itself
    } else if ((!empty || k + 1 < visible.size()) && allowed < int(visible.size())) {
      ++allowed;
      room -= d->RowIndent;
      k = 0;
      current = 1;
    } else {
      ++k;
    }
    pos = margin;
  }
  return current;
}

// Assigns Row and RawRect in tab order. Row 0 lies next to the card at the largest y, and each
// further row moves away from it by the row size less RowOverlap.
void TRzCustomTabControl::PlaceTabs() {
  const int L = TabAreaLength(), margin = d->Margin, dim = d->FFixedDimension, overlap = OverlapFor(dim);
  int room = L - 2 * margin;
  if (d->MultiLine)
    room -= (d->FRowExtent - 1) * d->RowIndent;
  else
    room -= ButtonRoom(d->ShowCloseButton, d->TabCount(), ButtonWidth()) +
            ButtonRoom(d->ShowMenuButton, d->TabCount(), ButtonWidth()) + 2 * ButtonWidth() + 2;
  int y = TabAreaExtent() - dim, row = 0;
  const bool reverse = d->Reverse();
  int pos = reverse ? -margin : margin;
  const int start = pos;
  for (int i = 0; i < d->TabCount();) {
    TRzTabData* tab = d->Tab(i);
    if (!tab->Visible) {
      ++i;
      continue;
    }
    const int s = TabLength(i, room);
    const bool fits = reverse ? pos - s > -room : pos + s < room;
    if (d->MultiLine && !fits) {
      // A tab that does not fit even an empty row is placed there anyway and the index moves on;
      // otherwise the same tab is tried again on the next row. Without the first case the loop
      // would never end.
      const bool empty = pos == start;
      if (empty) {
        tab->Row = row;
        tab->RawRect = reverse ? TRect{pos - s, y, pos, y + dim} : TRect{pos, y, pos + s, y + dim};
        ++i;
      }
      pos = start;
      y += d->RowOverlap - dim;
      ++row;
      continue;
    }
    tab->Row = row;
    if (reverse) {
      tab->RawRect = {pos - s, y, pos, y + dim};
      pos += overlap - s - 1;
    } else {
      tab->RawRect = {pos, y, pos + s, y + dim};
      pos += s - overlap + 1;
    }
    ++i;
  }
  // Reversed rows run into negative coordinates; the mapping takes the shift back out.
  if (reverse) {
    // In a single row the shift brings the far end of the row to about 0. With margin 2, overlap 1
    // and two tabs of 50, pos ends at -102, so the first tab lands at 50 to 100 and the second at
    // 0 to 50.
    const int shift = d->MultiLine ? width() : std::abs(pos);
    for (int i = 0; i < d->TabCount(); ++i)
      if (d->Tab(i)->Visible) {
        TRect& r = d->Tab(i)->RawRect;
        r.Left += shift;
        r.Right += shift;
      }
  }
}

// Stretches each row to the full length. It applies only to several rows with automatic tab
// length, since a fixed size must not be changed.
void TRzCustomTabControl::JustifyRows() {
  if (!d->MultiLine || !d->AlignTabs) return;
  if (d->Horizontal() ? d->TabWidth != 0 : d->TabHeight != 0) return;
  const int L = TabAreaLength();
  const bool reverse = d->Reverse();
  std::vector<int> run;
  auto justify = [&] {
    if (run.empty()) return;
    const TRect& first = d->Tab(run.front())->RawRect;
    const TRect& last = d->Tab(run.back())->RawRect;
    const int used = (reverse ? first.Right - last.Left : last.Right - first.Left) + (d->RoundOrSquare() ? 4 : 0);
    const int freeRoom = L - 2 * d->Margin - (d->FRowExtent - 1) * d->RowIndent - used;
    if (freeRoom >= 1) {
      const int n = int(run.size());
      const int q = freeRoom / n;
      int rest = freeRoom % n, grown = 0;
      for (int i : run) {
        // The remainder goes to the first tabs, one pixel each: 7 free pixels over three tabs give
        // 3, 2 and 2. Each tab is also moved by what the tabs before it have grown, so the
        // overlaps stay the same.
        const int g = q + (rest > 0 ? 1 : 0);
        if (rest > 0) --rest;
        TRect& r = d->Tab(i)->RawRect;
        if (reverse) {
          r.Right -= grown;
          r.Left -= grown + g;
        } else {
          r.Left += grown;
          r.Right += grown + g;
        }
        grown += g;
      }
    }
    run.clear();
  };
  // No tab has row -1, so the first visible tab starts a new run. The call after the loop handles
  // the last row, which no change of row would trigger.
  int row = -1;
  for (int i = 0; i < d->TabCount(); ++i) {
    if (!d->Tab(i)->Visible) continue;
    if (d->Tab(i)->Row != row) {
      justify();
      row = d->Tab(i)->Row;
    }
    run.push_back(i);
  }
  justify();
}

// The current tab's row comes next to the card; the rows beyond it follow, those before it go last.
void TRzCustomTabControl::MoveRowToFront() {
  if (!d->MultiLine || !d->ValidIndex(d->TabIndex)) return;
  const int a = d->Tab(d->TabIndex)->Row;
  int b = 0;
  for (int i = 0; i < d->TabCount(); ++i)
    if (d->Tab(i)->Visible) b = std::max(b, d->Tab(i)->Row);
  // The row positions are copied first because the loop below overwrites Top and Bottom while
  // other tabs still need the old values. Positions along the row are left alone.
  std::vector<TRect> rowRects(size_t(b + 1));
  std::vector<bool> seen(size_t(b + 1), false);
  for (int i = 0; i < d->TabCount(); ++i) {
    const TRzTabData* t = d->Tab(i);
    if (t->Visible && !seen[size_t(t->Row)]) {
      seen[size_t(t->Row)] = true;
      rowRects[size_t(t->Row)] = t->RawRect;
    }
  }
  for (int i = 0; i < d->TabCount(); ++i) {
    TRzTabData* t = d->Tab(i);
    if (!t->Visible) continue;
    // Rotates the row numbers. With three rows (b = 2) and the current tab in row 1, row 1 becomes
    // 0, row 2 becomes 1 and row 0 becomes 2.
    t->Row = (t->Row + b - a + 1) % (b + 1);
    t->RawRect.Top = rowRects[size_t(t->Row)].Top;
    t->RawRect.Bottom = rowRects[size_t(t->Row)].Bottom;
  }
}

// The layout x that falls on the starting edge of the strip. It is chosen so that the first tab in
// view lands Margin pixels inside, plus 2 for round and square tabs, which leaves space for their
// widening when current. An invalid index means no scrolling.
int TRzCustomTabControl::ScrollOffset() const {
  if (!d->ValidIndex(d->FFirstInView)) return 0;
  const TRect& r = d->Tab(d->FFirstInView)->RawRect;
  const int g = d->RoundOrSquare() ? 2 : 0;
  return d->Reverse() ? r.Right + d->Margin + g : r.Left - d->Margin - g;
}

// Larger y is nearer the card on every side. In the standard sequence x runs rightwards for top
// and bottom tabs, upwards for left tabs and downwards for right tabs; the reverse sequence starts
// from the opposite end.
QPoint TRzCustomTabControl::MapLogicalPoint(QPoint p) const {
  const int o = ScrollOffset(), x = p.x(), y = p.y();
  const TRect t = TabAreaRect();
  const bool reverse = d->Reverse();
  switch (d->TabOrientation) {
    case toTop: return reverse ? QPoint(t.Right - (o - x), y + t.Top) : QPoint(x - o + t.Left, y + t.Top);
    case toLeft: return reverse ? QPoint(y + t.Left, (o - x) + t.Top) : QPoint(y + t.Left, t.Bottom - (x - o));
    case toBottom: return reverse ? QPoint(t.Right - (o - x), t.Bottom - y) : QPoint(x - o + t.Left, t.Bottom - y);
    case toRight: return reverse ? QPoint(t.Right - y, t.Bottom - (o - x)) : QPoint(t.Right - y, (x - o) + t.Top);
  }
  return p;
}

TRect TRzCustomTabControl::MapLogicalRect(const TRect& r) const {
  // Mapping may mirror an axis and so swap the corners; taking the smaller and larger values keeps
  // Left <= Right and Top <= Bottom.
  const QPoint a = MapLogicalPoint({r.Left, r.Top}), b = MapLogicalPoint({r.Right, r.Bottom});
  return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

// Adds what RawRect leaves out: the indent of the row, 20 for row 2 with RowIndent 10 and negated
// in reverse, and the enlargement of a round or square current tab. RawRect itself stays
// unchanged, so scrolling and fitting do not depend on the selection.
TRect TRzCustomTabControl::TabLayoutRect(int index) const {
  const TRzTabData* tab = d->Tab(index);
  TRect r = tab->RawRect;
  const int shift = tab->Row * d->RowIndent * (d->Reverse() ? -1 : 1);
  r.Left += shift;
  r.Right += shift;
  if (index == d->TabIndex && d->RoundOrSquare()) {
    r.Left -= 2;
    r.Right += 2;
    r.Top -= 2;
  }
  return r;
}

TRect TRzCustomTabControl::TabClientRect(int index) const { return MapLogicalRect(TabLayoutRect(index)); }

// Each row has its own card, offset like a stack of cards. For top tabs in a 200x150 control with
// three rows, RowIndent 10 and a strip depth of 65 in steps of 20, row 0 gives (0, 65, 179, 149)
// and row 2 gives (20, 25, 199, 109).
TRect TRzCustomTabControl::CardRect(int row) const {
  const TRect box = ClientBox();
  TRect r;
  if (d->TabCount() == 0 && d->FShowCard) {
    r = box;
  } else {
    const int i = row * d->RowIndent, k = (d->FRowExtent - row - 1) * d->RowIndent;
    const int s = row * (d->FFixedDimension - d->RowOverlap), e = TabAreaExtent() - s;
    const int l = box.Left, t = box.Top, rt = box.Right, b = box.Bottom;
    const bool reverse = d->Reverse();
    switch (d->TabOrientation) {
      case toTop: r = reverse ? TRect{l + k, t + e, rt - i, b - s} : TRect{l + i, t + e, rt - k, b - s}; break;
      case toLeft: r = reverse ? TRect{l + e, t + i, rt - s, b - k} : TRect{l + e, t + k, rt - s, b - i}; break;
      case toBottom: r = reverse ? TRect{l + k, t + s, rt - i, b - e} : TRect{l + i, t + s, rt - k, b - e}; break;
      case toRight: r = reverse ? TRect{l + s, t + k, rt - e, b - i} : TRect{l + s, t + i, rt - e, b - k}; break;
    }
    // A control too small for its rows gives an empty rectangle instead of an inverted one, and
    // skips the widening below.
    if (r.Right < r.Left || r.Bottom < r.Top) return {0, 0, 0, 0};
  }
  if (!d->FShowCard) {
    // The frame falls outside the control on the three sides away from the tabs.
    if (d->TabOrientation != toLeft) r.Left -= 3;
    if (d->TabOrientation != toTop) r.Top -= 3;
    if (d->TabOrientation != toRight) r.Right += 3;
    if (d->TabOrientation != toBottom) r.Bottom += 3;
  }
  return r;
}

TRect TRzCustomTabControl::DisplayRect() const {
  // Without a card there is no page area, so the result lies wholly outside the control.
  if (!d->FShowCard) return {-2, -2, -1, -1};
  TRect r = CardRect(0);
  // CardRect ends on the last pixel. A full frame moves left and top in by one and leaves right
  // and bottom as they are; the other branches add one there, so a card ending at 199 reaches 200.
  if (d->ShowCardFrame && d->ShowFullFrame) {
    ++r.Left;
    ++r.Top;
    if (d->TabOrientation == toTop && !d->Reverse() && d->ShowShadow) {
      r.Right -= 2;
      r.Bottom -= 2;
    }
  } else if (d->ShowCardFrame) {
    if (d->TabOrientation == toTop) ++r.Top;
    ++r.Right;
    ++r.Bottom;
  } else {
    if (!d->ShowFullFrame) {
      if (d->TabOrientation == toLeft) --r.Left;
      if (d->TabOrientation == toBottom) ++r.Bottom;
      if (d->TabOrientation == toRight) ++r.Right;
    }
    ++r.Right;
    ++r.Bottom;
  }
  return r;
}

// Compares the end of the row with the room left when no scroller is shown, so its own width is
// not deducted here. In reverse the first visible tab has the largest Right, as PlaceTabs lays the
// row out backwards.
bool TRzCustomTabControl::CheckScrollerNeeded() const {
  if (d->MultiLine) return false;
  const int first = d->FirstVisible(), last = d->LastVisible();
  if (first < 0) return false;
  const int bw = ButtonWidth();
  const int room = TabAreaLength() - 2 * d->Margin - ButtonRoom(d->ShowCloseButton, d->TabCount(), bw) -
                   ButtonRoom(d->ShowMenuButton, d->TabCount(), bw);
  return d->Reverse() ? room < d->Tab(first)->RawRect.Right : room < d->Tab(last)->RawRect.Right;
}

// A tab counts as in view only when it fits completely, with the room for the two scroll buttons
// deducted. When no scroller is needed, every visible tab is in view.
bool TRzCustomTabControl::TabInView(const TRzTabData* tab) const {
  if (!tab->Visible) return false;
  if (!d->FScrollerNeeded) return true;
  const int bw = ButtonWidth();
  const int room = TabAreaLength() - 2 * bw - 2 * d->Margin - ButtonRoom(d->ShowCloseButton, d->TabCount(), bw) -
                   ButtonRoom(d->ShowMenuButton, d->TabCount(), bw);
  const int o = ScrollOffset();
  const TRect& r = tab->RawRect;
  return d->Reverse() ? o >= r.Right && o - r.Left <= room : r.Left >= o && r.Right - o <= room;
}

bool TRzCustomTabControl::TabIndexInView(int index) const {
  return d->ValidIndex(index) && TabInView(d->Tab(index));
}

// Moves FFirstInView to the next tab that would be fully in view, and stops once the last tab, or
// the first when going back, is in view. TabInView reads FFirstInView through ScrollOffset, so
// each step is tested against the new position. Hidden tabs fail that test and are skipped.
void TRzCustomTabControl::ScrollTabs(bool forward) {
  const int first = d->FirstVisible(), last = d->LastVisible();
  if (first >= 0) {
    const int old = d->FFirstInView;
    if (forward) {
      if (d->FFirstInView < d->TabCount() - 1 && !TabInView(d->Tab(last))) {
        // flag: an index stepped through the tabs, not a flag
        do ++d->FFirstInView;
        while (d->FFirstInView < d->TabCount() && !TabInView(d->Tab(d->FFirstInView)));
        // No tab passed the test, for instance because none fits the room, so the old position is
        // restored rather than leaving an index outside the tabs.
        if (d->FFirstInView >= d->TabCount())
          d->FFirstInView = old;
        else
          InvalidateTabs();
      }
    } else if (d->FFirstInView > 0 && !TabInView(d->Tab(first))) {
      do --d->FFirstInView;
      while (d->FFirstInView >= 0 && !TabInView(d->Tab(d->FFirstInView)));
      if (d->FFirstInView < 0)
        d->FFirstInView = old;
      else
        InvalidateTabs();
    }
  }
  // This and the event below run on every call, even when nothing has moved.
  UpdateActiveTabCloseButton();
  if (OnScrolledTabs) OnScrolledTabs(this);
}

// Layout coordinate just past the end of the single row; 0 for several rows or when no tab is
// visible.
int TRzCustomTabControl::GetExtentOfAllTabs() const {
  const int first = d->FirstVisible(), last = d->LastVisible();
  if (d->MultiLine || first < 0) return 0;
  const int right = d->Reverse() ? d->Tab(first)->RawRect.Right : d->Tab(last)->RawRect.Right;
  return right + (d->TabOrientation == toTop && d->ShowShadow && !d->Reverse() ? 3 : 1);
}

void TRzCustomTabControl::UpdateActiveTabCloseButton() {
  if (d->ShowCloseButtonOnActiveTab && d->FActiveTabCloseButton)
    d->FActiveTabCloseButton->setVisible(TabIndexInView(d->TabIndex));
}

// Up-right scrolls forward for top, left and bottom tabs in the standard sequence and for right tabs
// in the reverse one.
void TRzCustomTabControl::ScrollUpRight() { ScrollTabs((d->TabOrientation == toRight) == d->Reverse()); }
void TRzCustomTabControl::ScrollDownLeft() { ScrollTabs((d->TabOrientation == toRight) != d->Reverse()); }

// The offset counts inwards from the end of the row opposite the one where the tabs start, so
// buttons with growing offsets line up towards the tabs. Across the row they keep 2 pixels from
// the edge next to the card.
QPoint TRzCustomTabControl::ButtonPosition(int offset, int w, int h) const {
  const TRect t = TabAreaRect();
  const int m = d->Margin, sh = d->ShowShadow ? -1 : 1, x = offset;
  const bool reverse = d->Reverse();
  switch (d->TabOrientation) {
    case toTop: return reverse ? QPoint(t.Left + m + x, t.Bottom - h - 2) : QPoint(t.Right + sh - m - w - x, t.Bottom - h - 2);
    case toLeft: return reverse ? QPoint(t.Right - w - 2, t.Bottom - h - m + 1 - x) : QPoint(t.Right - w - 2, t.Top + m + x);
    case toBottom: return reverse ? QPoint(t.Left + m + x, t.Top + 2) : QPoint(t.Right - w - m + 1 - x, t.Top + 2);
    case toRight: return reverse ? QPoint(t.Left + 2, t.Top + m + x) : QPoint(t.Left + 2, t.Bottom - h - m + 1 - x);
  }
  return {};
}

void TRzCustomTabControl::PositionCloseButton() {
  if (Loading || !d->ShowCloseButton || !d->FCloseButton) return;
  const int bw = ButtonWidth(), bh = ButtonHeight();
  // ButtonWidth is measured along the row, so the two sizes change places when the tabs stand at
  // the left or right.
  const int w = d->Horizontal() ? bw : bh, h = d->Horizontal() ? bh : bw;
  d->FCloseButton->setGeometry(QRect(ButtonPosition(0, w, h), QSize(w, h)));
}

void TRzCustomTabControl::PositionMenuButton() {
  if (Loading || !d->ShowMenuButton || !d->FMenuButton) return;
  const int bw = ButtonWidth(), bh = ButtonHeight();
  const int w = d->Horizontal() ? bw : bh, h = d->Horizontal() ? bh : bw;
  // The close button takes the outermost place and the menu button follows it: with a button width
  // of 16 the offset is 18, or 0 when no close button is shown.
  d->FMenuButton->setGeometry(
      QRect(ButtonPosition(ButtonRoom(d->ShowCloseButton, d->TabCount(), bw), w, h), QSize(w, h)));
}

// The scroller is created the first time it is needed and then kept. Later calls only move it, so
// the frame colour is set here just once.
void TRzCustomTabControl::PositionScroller() {
  if (Loading) return;
  if (!d->FScrollerNeeded && !d->FScroller) return;
  if (!d->FScroller) {
    d->FScroller = new TRzTabScroller(this);
    d->FScroller->SetFrameColor(FrameColor());
    d->FScroller->show();
  }
  const int bw = ButtonWidth(), bh = ButtonHeight();
  const int along = 2 * bw - 1;
  const int w = d->Horizontal() ? along : bh, h = d->Horizontal() ? bh : along;
  d->FScroller->SetOrientation(d->Horizontal() ? orHorizontal : orVertical);
  if (!d->FScrollerNeeded) {
    // An unneeded scroller is parked just outside the top left corner instead of being hidden or
    // deleted.
    d->FScroller->setGeometry(-1 - w, -1 - h, w, h);
    return;
  }
  const int offset = ButtonRoom(d->ShowCloseButton, d->TabCount(), bw) + ButtonRoom(d->ShowMenuButton, d->TabCount(), bw);
  d->FScroller->setGeometry(QRect(ButtonPosition(offset, w, h), QSize(w, h)));
}

}  // namespace tavrino::rz
