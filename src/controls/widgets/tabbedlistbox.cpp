/*
 * Lays out list rows as columns separated by tabs and can work out the tab stops from the texts.
 * Stops are kept in average character widths; GetTabStopArray turns them into quarters and
 * PixelTabStops into pixels using FDialogUnits, which FontChanged refreshes. TabbedTextOut does
 * the layout for painting, for right-to-left measuring and for the scroll extent, so these share
 * one set of rules. In automatic mode, changes of items or fonts lead to AdjustTabStops, which
 * replaces the stops and then publishes them once through UpdateTabStops.
 */
#include "controls/widgets/tabbedlistbox.h"

#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "controls/base/texthelpers.h"

namespace tavrino::rz {

namespace {

constexpr int MaxTabStops = 1000;

// A stop may be any 32-bit value but the lowest: scaled, it saturates instead of overflowing. Pixels stop
// far beyond any screen, so that the positions added up while drawing stay in range too.
constexpr int64_t FarthestPixel = 1 << 24;
// The range is symmetric, so std::abs of a result cannot overflow, as it would for the lowest int.
int Saturated(int64_t value, int64_t limit) { return static_cast<int>(std::clamp(value, -limit, limit)); }

}  // namespace

// Places the first cell at x and each later one at the next stop beyond the text so far. With
// stops 50 and -120, origin 0 and three cells 12 wide from x = 0, the cells start at 0, 50 and
// 108, and the answer is 120.
int TabbedTextOut(TCanvas* canvas, TCanvas& measure, int x, int y, const QString& text,
                  const std::vector<int>& stops, int origin, int defaultTab) {
  const QStringList cells = text.split(QLatin1Char('\t'));
  int pos = x;
  size_t next = 0;  // the first stop not yet passed
  for (qsizetype c = 0; c < cells.size(); ++c) {
    const QString& cell = cells[c];
    const int width = measure.TextWidth(cell);
    int at = pos;
    if (c > 0) {
      while (next < stops.size() && origin + std::abs(stops[next]) <= pos) ++next;
      if (next < stops.size()) {
        const int stop = origin + std::abs(stops[next]);
        // A right-aligned cell too wide for its stop starts where the previous text ended and runs
        // past the stop, so the two do not overlap.
        at = stops[next] < 0 ? std::max(pos, stop - width) : stop;
        ++next;
      } else {
        const int step = stops.size() == 1 ? std::abs(stops[0]) : defaultTab;
        // Goes to the next multiple of the step strictly beyond pos: with a step of 40, both 80
        // and 95 lead to 120. A zero step would divide by zero, so the text then simply continues
        // at pos.
        at = step > 0 ? origin + ((pos - origin) / step + 1) * step : pos;
      }
    }
    if (canvas && !cell.isEmpty()) canvas->TextOut(at, y, cell);
    pos = at + width;
  }
  return pos - x;
}

TRzCustomTabbedListBox::TRzCustomTabbedListBox(QWidget* parent) : TRzCustomListBox(parent) {
  SetShowItemHints(false);
  // Stops edited through TabStops() reach the window copy and the screen by way of this handler.
  FTabStops.OnChanged = [this] { UpdateTabStops(); };
}

// The list member is destroyed after this body. Without clearing the handler, a late notice from
// it would call into a box already partly destroyed.
TRzCustomTabbedListBox::~TRzCustomTabbedListBox() { FTabStops.OnChanged = nullptr; }

void TRzCustomTabbedListBox::SetTabStops(const TRzIntegerList& value) {
  FTabStops.Assign(value);
  UpdateTabStops();
}

void TRzCustomTabbedListBox::SetTabStopsMode(TRzTabStopsMode value) {
  if (FTabStopsMode == value) return;
  FTabStopsMode = value;
  // Only entering automatic mode recomputes; going back to manual keeps the last computed stops as
  // a starting point.
  if (AutoStops()) AdjustTabStops();
}

std::vector<int> TRzCustomTabbedListBox::GetTabStopArray() const {
  const int n = std::min(FTabStops.Count(), MaxTabStops);
  std::vector<int> result;
  result.reserve(static_cast<size_t>(n));
  // Widened to 64 bits before multiplying; a stop of 10 becomes 40 quarters.
  for (int i = 0; i < n; ++i) result.push_back(Saturated(int64_t{FTabStops[i]} * 4, INT_MAX));
  return result;
}

void TRzCustomTabbedListBox::UpdateTabStops() {
  FWindowTabStops = GetTabStopArray();
  viewport()->update();
}

std::vector<int> TRzCustomTabbedListBox::PixelTabStops() const {
  std::vector<int> stops = GetTabStopArray();
  // A stop of 10 with 6 pixels to a character is 40 quarters, and 40 * 6 / 4 gives 60 pixels. The
  // sign survives, so right-aligned stops stay so.
  for (int& s : stops) s = Saturated(std::llround(s * double(FDialogUnits) / 4.0), FarthestPixel);
  return stops;
}

void TRzCustomTabbedListBox::CheckCell(int col, int row) const {
  // The row is checked first because the column check reads that row's text. A row with one tab
  // has columns 0 and 1.
  if (row < 0 || row >= Count()) throw EListError(QStringLiteral("Row parameter out of range"));
  if (col < 0 || CountChar(QLatin1Char('\t'), Item(row)) < col)
    throw EListError(QStringLiteral("Column parameter out of range"));
}

QString TRzCustomTabbedListBox::GetCell(int col, int row) const {
  CheckCell(col, row);
  return Item(row).split(QLatin1Char('\t'))[col];
}

void TRzCustomTabbedListBox::SetCell(int col, int row, const QString& value) {
  CheckCell(col, row);
  QStringList cells = Item(row).split(QLatin1Char('\t'));
  cells[col] = value;
  // A tab inside value is not escaped: it splits the cell and moves the later columns one to the
  // right.
  SetItem(row, cells.join(QLatin1Char('\t')));
}

int TRzCustomTabbedListBox::CellWidth(const QString& cell, bool groupItem) const {
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = groupItem ? GroupFont() : ItemFont();
  return canvas->TextWidth(cell);
}

// Takes one column after another off the front of every line and places a stop after the widest
// cell. With 6 pixels to a unit and widest cells of 45 and 20, the stops are 0 + 7 + 4 = 11 and 11
// + 3 + 4 = 18. The last column of the longest row needs no stop.
void TRzCustomTabbedListBox::AdjustTabStops() {
  if (FAdjusting) return;
  {
    // Stops a nested call from clearing the list while it is being filled; the flag falls back
    // even if something raises.
    const QScopedValueRollback<bool> adjusting(FAdjusting, true);
    // One notice for the whole computation, not one per stop.
    auto changed = std::move(FTabStops.OnChanged);
    const auto restore = qScopeGuard([&] { FTabStops.OnChanged = std::move(changed); });
    FTabStops.Clear();
    QStringList lines = ItemTexts();
    int columns = 0;
    for (const QString& line : lines) columns = std::max(columns, CountChar(QLatin1Char('\t'), line));
    // Used as a divisor below, so it must not be zero.
    const int units = std::max(1, FDialogUnits);
    for (int j = 0; j < columns; ++j) {
      int widest = 0;
      for (int k = 0; k < lines.size(); ++k) {
        QString& line = lines[k];
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        QString cell = tab < 0 ? line : line.left(tab);
        // A line that has run out of tabs becomes empty and measures as empty text for the
        // remaining columns.
        line = tab < 0 ? QString() : line.mid(tab + 1);
        const bool group = IsGroupItem(k);
        // The group prefix marks the row and is not part of the text being measured.
        if (group && j == 0) cell = cell.mid(GroupPrefix().size());
        int w = CellWidth(cell, group);
        if (!group && j == 0) w += FirstColumnOffset();
        widest = std::max(widest, w);
      }
      // Stops are counted from the row's start, not from the previous stop, so each new one builds
      // on the last.
      const int last = FTabStops.Count() > 0 ? FTabStops[FTabStops.Count() - 1] : 0;
      FTabStops.Add(last + widest / units + 4);
    }
  }
  // Called after the block has ended, when the handler is back in place, to publish the finished
  // list in one go.
  UpdateTabStops();
}

void TRzCustomTabbedListBox::UpdateFromHeader(QObject*) {
  throw EHeaderError(QStringLiteral(
      "Only THeader and THeaderControl components can be passed to TRzCustomTabbedListBox.UpdateFromHeader"));
}

void TRzCustomTabbedListBox::Loaded() {
  TRzCustomListBox::Loaded();
  // Tests the mode alone rather than AutoStops, so the stops are computed here even if an update
  // is in progress.
  if (FTabStopsMode == tsmAutomatic) AdjustTabStops();
  UpdateTabStops();
}

void TRzCustomTabbedListBox::GroupFontUpdated() {
  if (AutoStops()) AdjustTabStops();
}

void TRzCustomTabbedListBox::ItemsChanged(bool deleted) {
  TRzCustomListBox::ItemsChanged(deleted);
  // AutoStops is false while the list is being updated, which spares a full measurement for each
  // item of a batch.
  if (AutoStops()) AdjustTabStops();
}

void TRzCustomTabbedListBox::FontChanged() {
  // Must come before AdjustTabStops, which divides by this width.
  FDialogUnits = AverageCharWidth(ItemFont());
  TRzCustomListBox::FontChanged();
  if (AutoStops()) AdjustTabStops();
}

void TRzCustomTabbedListBox::DrawTabbedText(TCanvas& canvas, int x, int y, const QString& text) {
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const std::vector<int> stops = PixelTabStops();
  auto measure = TCanvas::CreateMeasuringCanvas();
  measure->Font = canvas.Font;
  const int defaultTab = 8 * std::max(1, FDialogUnits);
  // For right-to-left layout x is the right edge, so a first pass without a canvas finds the width
  // and the text starts that far to the left.
  if (rtl) x -= TabbedTextOut(nullptr, *measure, 0, 0, text, stops, 0, defaultTab);
  TabbedTextOut(&canvas, *measure, x, y, text, stops, 0, defaultTab);
}

void TRzCustomTabbedListBox::DefaultDrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState) {
  canvas.FillRect(rect.ToQRect());
  // The background is already filled, so a row beyond the last item is left blank.
  if (index >= Count()) return;
  // Measuring a fixed sample gives every row the same baseline, whatever its text.
  const int offset = (ItemHeight() - canvas.TextHeight(QStringLiteral("Pp"))) / 2;
  const int saved = canvas.SaveDC();
  // Long columns must not spill into neighbouring rows. The clip is canvas state, so it is set
  // between SaveDC and RestoreDC.
  canvas.State.Clip = canvas.LogicalToDevice(rect.ToQRect());
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  DrawTabbedText(canvas, rtl ? rect.Right - 2 : rect.Left + 2, rect.Top + offset, Item(index));
  canvas.RestoreDC(saved);
}

void TRzCustomTabbedListBox::DrawGroup(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) {
  PrepareGroupRow(canvas, rect, state);
  const int offset = (ItemHeight() - canvas.TextHeight(QStringLiteral("Pp"))) / 2;
  const int saved = canvas.SaveDC();
  canvas.State.Clip = canvas.LogicalToDevice(rect.ToQRect());
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Draws the caption, where an ordinary row draws the whole item text.
  DrawTabbedText(canvas, rtl ? rect.Right - 2 : rect.Left + 2, rect.Top + offset, ItemCaption(index));
  canvas.RestoreDC(saved);
  canvas.Brush.Style = bsSolid;
}

void TRzCustomTabbedListBox::AdjustHorzExtent() {
  std::vector<int> stops;
  for (int i = 0; i < std::min(FTabStops.Count(), MaxTabStops); ++i)
    stops.push_back(Saturated(int64_t{FTabStops[i]} * FDialogUnits, FarthestPixel));
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = ItemFont();
  const QString prefix = GetExtentPrefix();
  int widest = 0;
  for (int i = 0; i < Count(); ++i)
    widest = std::max(widest, TabbedTextOut(nullptr, *canvas, 0, 0, prefix + Item(i) + QLatin1Char('x'), stops, 0,
                                            8 * std::max(1, FDialogUnits)));
  // The extent is never narrower than the viewport. Each measured text has an "x" added, which
  // leaves a small margin after the longest row.
  SetHorzExtent(std::max(viewport()->width(), widest + 1));
}

}  // namespace tavrino::rz
