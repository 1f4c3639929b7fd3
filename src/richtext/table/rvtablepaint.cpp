/*
 * Paints a table into a canvas and keeps track of which of its cells are selected. PaintFullWidth
 * hands a clip to PaintTable, which draws the background, the rules, the outer border and then the
 * cells through PaintCell; DrawBorder serves the table and the cells alike. The FSel fields hold a
 * start cell and signed offsets that count only while rvtsSelExists is set in FState.
 * GetNormalizedSelectionBounds turns them into a rectangle and drops them once they no longer fit
 * the table. Select and Deselect write these fields first and then call UpdateCellSelection, which
 * copies the result into the State flag of each cell.
 */
#include <qscopeguard.h>

#include <algorithm>

#include "richtext/base/rvgraphic.h"
#include "richtext/edit/rvedit.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtinplace.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino::rv {

namespace {

// Grid lines show in the editing colours while the user may change the document.
bool RootEditable(TCustomRVData* mainData) {
  // A null mainData, a root that is not an edit document or a root without an editor gives false,
  // so the read-only grid colours are used.
  auto* root = mainData ? dynamic_cast<TRVEditRVData*>(mainData->GetAbsoluteRootData()) : nullptr;
  TCustomDaruZadeEdit* editor = root ? root->Editor() : nullptr;
  return editor && !editor->GetReadOnly();
}

// Callers take such a rectangle to mean "no clipping", not "nothing visible"; a default QRect()
// therefore paints everything.
bool IsZeroRect(const QRect& r) { return r.isNull() || (r.left() == 0 && r.top() == 0 && r.width() == 0 && r.height() == 0); }

// Left, top, right, bottom as GDI rectangles have them: right and bottom just outside.
bool Intersects(const QRect& clip, int left, int top, int right, int bottom) {
  // Right and bottom are computed from width and height because QRect::right() is the last pixel
  // inside, one less than the edge needed here. Rectangles that merely touch do not intersect.
  return left < clip.left() + clip.width() && right > clip.left() && top < clip.top() + clip.height() &&
         bottom > clip.top();
}

void Line(TRVGraphicInterface& gi, TCanvas& canvas, int x1, int y1, int x2, int y2) {
  gi.MoveTo(canvas, x1, y1);
  gi.LineTo(canvas, x2, y2);
}

}  // namespace

// Returns the last index whose start lies strictly below v, or 0 when there is none; the list must
// be ascending. With starts 0, 20, 40, 60 and v = 45 the answer is 2. With v = 40 it is 1, so a
// clip beginning exactly on a row's start still takes in the row before, whose border may reach
// into it.
int TRVTableItemInfo::FindStartIndex(int v, const std::vector<int>& list) {
  const int n = int(list.size());
  if (n < 2) return 0;
  // From the last start on, the last index is the answer; after this test list.back() is greater
  // than v.
  if (v >= list.back()) return n - 1;
  int lo = 0, hi = n - 1;  // list[lo] < v is wanted; the answer lies in lo..hi
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (list[size_t(mid)] < v)
      lo = mid;
    else
      hi = mid;
  }
  return list[size_t(hi)] < v ? hi : lo;
}

void TRVTableItemInfo::PaintFullWidth(int left, int, int top, TCanvas& canvas, TRVItemDrawStates state,
                                      TRVStyle& style, const QRect& clipRect, const TRVDrawLineInfo&, int extraX,
                                      int extraY, const TRVPaintItemPart*) {
  // The document painter hands over canvas coordinates with the canvas origin at the clip's corner.
  QRect clip;
  // With rotation in use the clip stays empty, which turns off all clipping below and paints the
  // whole table.
  const bool rotated = FRows->FMainRVData && FRows->FMainRVData->IsRotationUsed();
  if (!IsZeroRect(clipRect) && !rotated) clip = QRect(extraX, extraY, clipRect.width(), clipRect.height());
  // The extra offsets are added here and subtracted again in PaintTable, for the clip as well as
  // for the position. A clip 300 wide at extraX 50 thus becomes one from 0 to 300 on the canvas.
  PaintTable(left + extraX, top + extraY, extraX, extraY, clip, *Fmt, canvas, state, style, rvcmColor);
}

void TRVTableItemInfo::PaintTable(int left, int top, int extraX, int extraY, QRect clip,
                                  const TRVTableItemFormattingInfo& fmt, TCanvas& canvas, TRVItemDrawStates state,
                                  TRVStyle& style, TRVColorMode colorMode) {
  TRVGraphicInterface& gi = style.GraphicInterface();
  const bool printing = state & rvidsPrinting;
  const bool useClip = !IsZeroRect(clip);
  // From here on the clip, x0 and y0 are in the same canvas coordinates and can be compared
  // directly.
  if (useClip) clip.translate(-extraX, -extraY);
  const int x0 = left - extraX, y0 = top - extraY;
  MyClientLeft = x0;
  MyClientTop = y0;
  const int BW = ToPixX(FBorderWidth), BWy = ToPixY(FBorderWidth), BHS = ToPixX(FBorderHSpacing),
            BVS = ToPixY(FBorderVSpacing), s = ToPixX(FCellHSpacing), vs = ToPixY(FCellVSpacing),
            bw = ToPixX(FCellBorderWidth), bwy = ToPixY(FCellBorderWidth);
  const TColor selColor = (state & rvidsControlFocused) ? style.SelColor : style.InactiveSelColor;
  const bool vRules = FVRuleWidth != 0 && FVRuleColor != clNone;
  const bool hRules = FHRuleWidth != 0 && FHRuleColor != clNone;
  const int rows = RowCount(), cols = ColCount();
  // The starts are indexed by row and column numbers below, so a layout made for another number of
  // rows or columns is not painted at all. The origin has already been stored by then.
  if (fmt.RowStarts.size() != size_t(rows) || fmt.ColStarts.size() != size_t(cols)) return;
  int firstRow = 0;
  // Printing starts at the first row whatever the clip; on the screen the rows above the clip are
  // skipped.
  if (useClip && !printing) firstRow = FindStartIndex(clip.top() - y0, fmt.RowStarts);
  const int lastRow = rows - 1;
  const QRect tableRect(x0, y0, fmt.FWidth, fmt.FHeight);

  // The table's background.
  {
    // Only the visible part is filled, but the picture below is still placed by the full table's
    // origin and size, so its position does not depend on the clip.
    const QRect back = useClip ? tableRect.intersected(clip) : tableRect;
    const bool white = printing && (FPrintOptions & rvtoWhiteBackground);
    if (BackgroundImage() && !back.isEmpty()) {
      // White printing replaces only a colour that is set: clNone stays clNone, and the picture is
      // then drawn without a colour of its own.
      const TColor c = FColor == clNone ? clNone : white ? clWhite : BackColorForColorMode(FColor, colorMode);
      FBackground->Draw(canvas, back, 0, 0, x0, y0, fmt.FWidth, fmt.FHeight, c, true, printing, gi,
                        FRows->FMainRVData, FBackground.get(), (state & rvidsUseWordPainters) && !printing);
    } else if (FColor != clNone && !back.isEmpty()) {
      gi.FillColorRect(canvas, back, white ? clWhite : BackColorForColorMode(FColor, colorMode));
    }
  }
  canvas.Pen.Width = 1;
  canvas.Pen.Style = psSolid;

  // Rules between the cells.
  if (vRules) {
    canvas.Pen.Color = FVRuleColor;
    const int w = ToPixX(FVRuleWidth);
    int y1 = y0, y2 = y0 + fmt.FHeight;
    // When the outermost horizontal rules are drawn too, the vertical ones end on their centre
    // lines instead of running on to the table's edge. With BWy 2 and BVS 6 they start 5 pixels
    // down.
    if (hRules && FHOutermostRule) {
      y1 += BWy + BVS / 2;
      y2 -= BWy + BVS / 2;
    }
    // One pixel is left over on each side so that the cut ends fall outside the visible part.
    if (useClip) {
      y1 = std::max(y1, clip.top() - 1);
      y2 = std::min(y2, clip.top() + clip.height() + 1);
    }
    // Draws w one-pixel lines around x: for w = 3 at x - 1, x and x + 1, for w = 2 at x - 1 and x.
    auto rule = [&](int x) {
      for (int k = 0; k < w; ++k) Line(gi, canvas, x - w / 2 + k, y1, x - w / 2 + k, y2);
    };
    for (int i = 1; i < cols; ++i) {
      // A column start is the left edge of the cell's box inside its border, so the gap to the
      // column before holds the spacing and two borders. The rule goes to the middle of that gap:
      // with s 4 and bw 1 the gap is 6 wide and the rule stands 3 pixels left of the start.
      const int x = x0 + fmt.ColStarts[size_t(i)] - (s + 2 * bw + 1) / 2;
      if (useClip && x - w > clip.left() + clip.width()) break;
      rule(x);
    }
    if (FVOutermostRule) {
      rule(x0 + BW + BHS / 2);
      rule(x0 + fmt.FWidth - BW - BHS / 2 - ((FVRuleWidth & 1) ? 1 : 0));
    }
  }
  if (hRules) {
    canvas.Pen.Color = FHRuleColor;
    const int h = ToPixY(FHRuleWidth);
    int x1 = x0, x2 = x0 + fmt.FWidth;
    if (vRules && FVOutermostRule) {
      x1 += BW + BHS / 2;
      x2 -= BW + BHS / 2;
    }
    auto rule = [&](int y) {
      for (int k = 0; k < h; ++k) Line(gi, canvas, x1, y - h / 2 + k, x2, y - h / 2 + k);
    };
    // The rule of row r lies above that row, so row 0 has none here; its place belongs to the
    // outermost rule.
    for (int r = std::max(firstRow, 1); r < rows; ++r) {
      const int y = y0 + fmt.RowStarts[size_t(r)] - (vs + 2 * bwy + 1) / 2;
      if (useClip && y - h > clip.top() + clip.height()) break;
      rule(y);
    }
    if (FHOutermostRule) {
      if (firstRow <= 1) rule(y0 + BWy + BVS / 2);
      // An odd width needs one pixel less to mirror the top rule. With BWy 1, BVS 4, h 3 and
      // height 100 the top rule covers pixels 2 to 4; this one is centred on 96 and covers 95 to
      // 97, the same distance from the bottom.
      rule(y0 + fmt.FHeight - BWy - BVS / 2 - ((h & 1) ? 1 : 0));
    }
  }

  // The outer border, then the cells.
  TColor docColor = clNone;
  if (FRows->FMainRVData) docColor = FRows->FMainRVData->GetColor();
  const bool editable = RootEditable(FRows->FMainRVData);
  const bool showGrid = !(FOptions & rvtoHideGridLines);
  // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
  DrawBorder(canvas, x0, y0, x0 + fmt.FWidth, y0 + fmt.FHeight, FBorderWidth, FBorderLightColor, FBorderColor,
             docColor, FBorderStyle, printing, FVisibleBorders, -1, -1, showGrid, editable, colorMode, clip, style);
  // Paints the cells of one row from left to right. With continuation set it paints instead the
  // merged cells that began in an earlier row and cover this one.
  auto paintRow = [&](int r, bool continuation) {
    for (int c = 0; c < cols; ++c) {
      if (useClip && x0 + fmt.ColStarts[size_t(c)] - s > clip.left() + clip.width()) break;
      TRVTableCellData* cell = GetCell(r, c);
      int cr = r, cc = c;
      if (continuation) {
        // Only the merged cells coming down from above: the row's own cells follow with the row.
        if (cell) continue;
        cell = FRows->GetMainCell(r, c, cr, cc);
        // Going on only at the main cell's own column paints each merged cell once. For a cell at
        // row 1, column 2 with two columns and three rows, and r = 3, column 2 paints it and
        // column 3 is skipped because cc is 2. A main cell in row r itself is left to the ordinary
        // pass.
        if (!cell || cr >= r || cc != c) continue;
      }
      if (!cell) continue;
      // The position comes from the main cell's row and column, so a merged cell from above is
      // drawn from its true top, which may lie above the clip.
      PaintCell(canvas, style, cr, cc, cell, x0 + fmt.ColStarts[size_t(cc)], y0 + fmt.RowStarts[size_t(cr)], fmt, state,
                selColor, useClip, clip, showGrid, editable, colorMode);
    }
  };
  // Merged cells that start above the first row painted and reach into it.
  if (firstRow > 0) paintRow(firstRow, true);
  auto* mainData = dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData);
  const bool pageBreaks = !printing && mainData && (mainData->GetOptions() & rvoShowPageBreaks);
  for (int r = firstRow; r <= lastRow; ++r) {
    if (useClip && y0 + fmt.RowStarts[size_t(r)] - vs > clip.top() + clip.height()) break;
    // The row is painted before its page break mark, so that its cells do not cover the line drawn
    // just above its start.
    paintRow(r, false);
    if (pageBreaks && r > 0 && FRows->GetItem(r)->PageBreakBefore())
      style.DrawPageBreak(canvas, y0 + fmt.RowStarts[size_t(r)] - 1, extraX, rvpbPageBreak, nullptr, mainData,
                          GetMyItemNo(), mainData->GetWidth());
  }
  // DrawBorder and the rules change the pen; the caller gets a plain solid one back.
  canvas.Pen.Width = 1;
  canvas.Pen.Style = psSolid;
}

// Paints one cell in the order background, content, border. The point x, y is the corner of the
// box inside the border, so the border is drawn outside that box and the visibility test is
// widened by its width.
void TRVTableItemInfo::PaintCell(TCanvas& canvas, TRVStyle& style, int row, int col, TRVTableCellData* cell, int x,
                                 int y, const TRVTableItemFormattingInfo&, TRVItemDrawStates state, TColor selColor,
                                 bool useClip, const QRect& clip, bool showGrid, bool editable,
                                 TRVColorMode colorMode) {
  TRVGraphicInterface& gi = style.GraphicInterface();
  const bool printing = state & rvidsPrinting;
  const int bw = ToPixX(FCellBorderWidth), bwy = ToPixY(FCellBorderWidth);
  const QRect box(x, y, cell->FWidth, cell->FHeight);
  if (useClip && !Intersects(clip, box.left() - bw, box.top() - bwy, box.left() + box.width() + bw,
                             box.top() + box.height() + bwy))
    return;
  TColor color = cell->FColor;
  const bool wasSelected = cell->State & rvstCompletelySelected;
  // When the whole table is selected as an item, each cell is painted as selected even though no
  // cell selection exists.
  if (state & rvidsSelected) {
    color = selColor;
    cell->State |= rvstCompletelySelected;
  } else if (!printing && selColor != clNone && IsCellSelected(row, col)) {
    color = selColor;
  }
  // Clears the selection flag when painting ends, but only if it was set just above for this one
  // pass. A cell that had the flag before, or whose flag was not touched, is left as it was.
  struct Back {
    TRVTableCellData* cell;
    bool was;
    ~Back() {
      if (!was) cell->State &= ~TRVStates(rvstCompletelySelected);
    }
  } back{cell, wasSelected || !(state & rvidsSelected)};
  // On the screen the cell behind an editor that scrolls its own content shows through wherever the editor
  // does not cover it: hatched, so that it reads as the edited cell, in the window colour when it has none.
  auto* editor = static_cast<TRVTableInplaceEdit*>(InplaceEditorOf(cell));
  const bool behindScrollingEditor =
      !printing && editor && editor->NormalScrolling && !(state & rvidsDrawInplaceOnMainCanvas);
  if (behindScrollingEditor && color == clNone) color = clWindow;
  if (color != clNone || cell->BackgroundImage()) {
    const bool white = printing && (FPrintOptions & rvtoWhiteBackground);
    const TColor c = color == clNone ? clNone : white ? clWhite : BackColorForColorMode(color, colorMode);
    QRect r = box;
    // With this option the fill runs on beneath the border, so gaps in it, or hidden sides, show
    // the cell's colour instead of the table's.
    if (FOptions & rvtoCellBelowBorders) r.adjust(-bw, -bwy, bw, bwy);
    // The two cases for a scrolling editor come before the picture, so the cell's background
    // picture is not drawn behind such an editor. The colour is never clNone in them, clWindow
    // having been put in above.
    if (behindScrollingEditor && FCellBorderColor != clNone) {
      const QPoint corner = canvas.LogicalToDevice(box.topLeft());
      gi.SetDiagonalBrush(canvas, c, ColorForColorMode(FCellBorderColor, colorMode), corner.x(), corner.y());
      gi.FillRect(canvas, r);
      // Otherwise the diagonal brush would stay on the canvas for whatever is filled next.
      canvas.Brush.Style = bsSolid;
    } else if (behindScrollingEditor) {
      gi.FillColorRect(canvas, r, c);
    } else if (cell->BackgroundImage()) {
      cell->FBackground->Draw(canvas, r, 0, 0, x, y, cell->FWidth, cell->FHeight, c, true, printing, gi, cell,
                              cell->FBackground.get(), (state & rvidsUseWordPainters) && !printing);
    } else if (c != clNone) {
      gi.FillColorRect(canvas, r, c);
    }
  }
  {
    // Clipping and turning hold for the content only. The block must close before the border is
    // drawn, because the border lies outside the clipped box and is not turned.
    const int saved = gi.SaveCanvasState(canvas);
    struct Restore {
      TRVGraphicInterface& gi;
      TCanvas& canvas;
      TRVTableCellData* cell;
      int saved;
      TRVStoreDocTransform turn;
      // Undone in reverse order of setting up: first the turn, then the saved canvas state with
      // its clipping.
      ~Restore() {
        cell->RestoreTransform(canvas, turn);
        gi.RestoreCanvasState(canvas, saved);
      }
    } restore{gi, canvas, cell, saved, {}};
    // Set before the transform, because box is in unturned table coordinates.
    gi.IntersectClipRect(canvas, box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
    // A turned cell is laid out unturned; the canvas turns it into its box, as hit tests and the caret turn back.
    cell->PrepareTransform(canvas, restore.turn, 0, 0, rvtrbLocal, -1);
    // Drawn on the document's own canvas (not on the screen, where the editor shows itself), an edited cell
    // shows its editor's content where its own would stand.
    if (editor && (state & rvidsDrawInplaceOnMainCanvas)) {
      TRVTableInplaceRVData& doc = editor->InplaceData();
      // The mode is on only while this call paints; the guard turns it off again even if painting
      // throws.
      doc.DrawOnParentMode = true;
      const auto parentMode = qScopeGuard([&doc] { doc.DrawOnParentMode = false; });
      doc.PaintTo(canvas, QRect(), false, false, true, printing, (state & rvidsUseWordPainters) != 0, 0, 0, 0,
                  doc.ItemCount() - 1);
    }
    cell->PaintTo(canvas, QRect(), false, false, false, printing, (state & rvidsUseWordPainters) != 0, 0, 0, 0,
                  cell->ItemCount() - 1);
  }
  // The rectangle grows by the border width on each side. A cell's own border colour wins over the
  // table's unless it is clNone. Row and column let DrawBorder look for the neighbours; the
  // table's outer border passes -1 for both.
  DrawBorder(canvas, box.left() - bw, box.top() - bwy, box.left() + box.width() + bw, box.top() + box.height() + bwy,
             FCellBorderWidth, cell->FBorderLightColor == clNone ? FCellBorderLightColor : cell->FBorderLightColor,
             cell->FBorderColor == clNone ? FCellBorderColor : cell->FBorderColor, FColor, FCellBorderStyle, printing,
             cell->FVisibleBorders, row, col, showGrid, editable, colorMode, useClip ? clip : QRect(), style);
}

// Draws the frame of the table or of one cell inside the given rectangle, whose right and bottom
// lie just outside. Sides that are hidden, or a border of width 0, may get grid lines instead. A
// handler in OnDrawBorder can take over the work completely by clearing doDefault, and then no
// grid is drawn either.
void TRVTableItemInfo::DrawBorder(TCanvas& canvas, int left, int top, int right, int bottom, TRVStyleLength width,
                                  TColor lightColor, TColor color, TColor backgroundColor, TRVTableBorderStyle style,
                                  bool printing, const TRVBooleanRect& visibleBorders, int row, int col, bool showGrid,
                                  bool editable, TRVColorMode colorMode, const QRect& clipRect, TRVStyle& rvStyle) {
  if (!IsZeroRect(clipRect) && !Intersects(clipRect, left, top, right, bottom)) return;
  if (OnDrawBorder) {
    bool doDefault = true;
    // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
    OnDrawBorder(this, canvas, left, top, right, bottom, width, lightColor, color, backgroundColor, style, printing,
                 visibleBorders, row, col, doDefault);
    if (!doDefault) return;
  }
  TRVGraphicInterface& gi = rvStyle.GraphicInterface();
  const TColor gridColor = editable ? rvStyle.GridColor : rvStyle.GridReadOnlyColor;
  const TPenStyle gridStyle = editable ? rvStyle.GridStyle : rvStyle.GridReadOnlyStyle;
  TCustomRVData* root = FRows->FMainRVData ? FRows->FMainRVData->GetAbsoluteRootData() : nullptr;
  // Grid lines need the consent of both the table, through showGrid, and the root document's
  // options, and they never appear in print.
  const bool grid = showGrid && !printing && gridStyle != psClear && gridColor != clNone && root &&
                    (root->GetOptions() & rvoShowGridLines);
  auto gridPen = [&]() {
    canvas.Pen.Color = gridColor;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = gridStyle;
    canvas.Pen.Mode = pmCopy;
  };
  // Without a width there is no border at all, so the grid frames all four sides and
  // visibleBorders is not asked.
  if (width == 0) {
    if (grid) {
      gridPen();
      canvas.Brush.Style = bsClear;
      gi.Rectangle(canvas, left, top, right, bottom);
      canvas.Pen.Mode = pmCopy;
      canvas.Pen.Style = psSolid;
    }
    return;
  }
  // Here the border has a width, so only its hidden sides are candidates for a grid line.
  if (grid && !visibleBorders.IsAllEqual(true)) {
    // A neighbour's visible border that overlaps this side already marks it.
    auto covered = [&](int dr, int dc) -> bool {
      if (row < 0) return false;
      const TRVTableCellData* cell = GetCell(row, col);
      // The spans lead past a merged cell to its real neighbour: from row 2 with a row span of 3
      // the cell below is in row 5.
      const int rs = cell ? cell->FRowSpan : 1, cs = cell ? cell->FColSpan : 1;
      const int nr = dr < 0 ? row - 1 : dr > 0 ? row + rs : row;
      const int nc = dc < 0 ? col - 1 : dc > 0 ? col + cs : col;
      const bool vertical = dr != 0;
      // Beyond the table's edge the neighbour is the outer border, which can overlap the cell only
      // when the border spacing is negative.
      if (nr < 0 || nr >= RowCount() || nc < 0 || nc >= ColCount()) {
        const TRVStyleLength spacing = vertical ? FBorderVSpacing : FBorderHSpacing;
        const bool side = dr < 0 ? FVisibleBorders.Top : dr > 0 ? FVisibleBorders.Bottom
                          : dc < 0 ? FVisibleBorders.Left : FVisibleBorders.Right;
        return spacing < 0 && FBorderWidth > 0 && side;
      }
      // Cells with zero or positive spacing do not overlap, so each marks its own hidden side.
      if ((vertical ? FCellVSpacing : FCellHSpacing) >= 0) return false;
      int mr = 0, mc = 0;
      const TRVTableCellData* n = FRows->GetMainCell(nr, nc, mr, mc);
      if (!n) return false;
      // The neighbour's facing side counts: its bottom for the cell above, its left for the cell
      // to the right.
      return dr < 0 ? n->FVisibleBorders.Bottom : dr > 0 ? n->FVisibleBorders.Top
             : dc < 0 ? n->FVisibleBorders.Right : n->FVisibleBorders.Left;
    };
    gridPen();
    if (!visibleBorders.Top && !covered(-1, 0)) Line(gi, canvas, left, top, right, top);
    if (!visibleBorders.Bottom && !covered(1, 0)) Line(gi, canvas, left, bottom - 1, right, bottom - 1);
    if (!visibleBorders.Left && !covered(0, -1)) Line(gi, canvas, left, top, left, bottom);
    if (!visibleBorders.Right && !covered(0, 1)) Line(gi, canvas, right - 1, top, right - 1, bottom);
    canvas.Pen.Style = psSolid;
  }
  canvas.Brush.Style = bsClear;
  canvas.Pen.Width = 1;
  canvas.Pen.Style = psSolid;
  canvas.Pen.Mode = pmCopy;
  const int w = ToPixY(width);
  // Without a clip these limits lie far beyond any coordinate, so the clamping below changes
  // nothing.
  int clipTop = INT_MIN / 2, clipBottom = INT_MAX / 2;
  if (!IsZeroRect(clipRect)) {
    clipTop = clipRect.top() - 1;
    clipBottom = clipRect.top() + clipRect.height() + 1;
  }
  // A printer finer than the screen draws each border one pixel wider, outwards, so that the borders of
  // neighbouring cells, rounded apart at its resolution, still meet.
  const bool finer = printing && cursad && cursad->ppiyDevice > cursad->ppiyScreen;
  const bool halftone = printing && (FPrintOptions & rvtoHalftoneBorders);
  // Printing with halftone borders: one line of width pw per side, inside the border's rectangle, instead of
  // a one-pixel line per pixel of width.
  auto wideSides = [&](int pw, int l, int t, TColor topLeft, TColor bottomRight) {
    // Only vertical bands are cut to the clip, since a table can be much taller than the visible
    // part. A band wholly outside gets equal ends and so no height.
    auto band = [&](int x1, int y1, int x2, int y2, bool vertical, TColor c) {
      if (c == clNone) return;
      if (vertical) y1 = std::clamp(y1, clipTop, clipBottom), y2 = std::clamp(y2, clipTop, clipBottom);
      gi.FillColorRect(canvas, QRect(x1, y1, x2 - x1, y2 - y1), c);
    };
    // The bottom and right bands come last and take the corners they share with the top and left
    // ones.
    if (visibleBorders.Top) band(l, t, right, t + pw, false, topLeft);
    if (visibleBorders.Left) band(l, t, l + pw, bottom, true, topLeft);
    if (visibleBorders.Bottom) band(l, bottom - pw, right, bottom, false, bottomRight);
    if (visibleBorders.Right) band(right - pw, t, right, bottom, true, bottomRight);
  };
  if (style == rvtbColor) {
    if (color == clNone) return;
    canvas.Pen.Color = ColorForColorMode(color, colorMode);
    // With left 10, right 50 and w 2 on a finer printer, pw is 3 and left0 is 9: the nested frames
    // begin at 9, 10 and 11 and end before 50, 49 and 48.
    const int pw = w + (finer ? 1 : 0);
    const int left0 = finer ? left - 1 : left, top0 = finer ? top - 1 : top;
    if (visibleBorders.IsAllEqual(true)) {
      // An inside-frame pen of width pw is pw nested one-pixel frames.
      for (int n = 0; n < pw; ++n) gi.Rectangle(canvas, left0 + n, top0 + n, right - n, bottom - n);
      return;
    }
    if (halftone) {
      const TColor c = canvas.Pen.Color;
      wideSides(pw, left0, top0, c, c);
      return;
    }
    left = left0, top = top0;
    const int w = pw;
    int l = left, t = top, r = right - 1, b = bottom - 1;
    for (int n = 0; n < w; ++n) {
      // With overlapping corners each line keeps the full length of the side, so a thick side ends
      // square. Otherwise the limits move in by one pixel on each pass and the sides get shorter
      // towards the inside, which slants their ends.
      if (FOptions & rvtoOverlappingCorners) {
        if (visibleBorders.Left) Line(gi, canvas, left + n, b + 1, left + n, t);
        if (visibleBorders.Right) Line(gi, canvas, r - n, b + 1, r - n, t);
        if (visibleBorders.Top) Line(gi, canvas, l, top + n, r + 1, top + n);
        if (visibleBorders.Bottom) Line(gi, canvas, l, b - n, r + 1, b - n);
      } else {
        if (visibleBorders.Left) Line(gi, canvas, l, b + 1, l, t);
        if (visibleBorders.Right) Line(gi, canvas, r, b + 1, r, t);
        if (visibleBorders.Top) Line(gi, canvas, l, t, r + 1, t);
        if (visibleBorders.Bottom) Line(gi, canvas, l, b, r + 1, b);
        ++l, ++t, --r, --b;
      }
    }
    return;
  }
  // On a background of the highlight colour the light sides could not be seen, so the raised and
  // lowered styles take the button face colour for them.
  const bool onHighlight = ColorToRGB(backgroundColor) == ColorToRGB(clBtnHighlight);
  TColor topLeft = clNone, bottomRight = clNone;
  switch (style) {
    case rvtbRaised:
      topLeft = onHighlight ? clBtnFace : clBtnHighlight;
      bottomRight = clBtnShadow;
      break;
    case rvtbLowered:
      topLeft = clBtnShadow;
      bottomRight = onHighlight ? clBtnFace : clBtnHighlight;
      break;
    case rvtbRaisedColor:
      topLeft = lightColor;
      bottomRight = color;
      break;
    // The remaining styles are the mirror image of rvtbRaisedColor, with the two colours changing
    // places.
    default:
      topLeft = color;
      bottomRight = lightColor;
      break;
  }
  topLeft = ColorForColorMode(topLeft, colorMode);
  bottomRight = ColorForColorMode(bottomRight, colorMode);
  if (halftone) {
    wideSides(w + (finer ? 1 : 0), finer ? left - 1 : left, finer ? top - 1 : top, topLeft, bottomRight);
    return;
  }
  const int r = right - 1, b = bottom - 1;
  // Cuts a vertical line to the clip limits, as the bands above are cut.
  auto vline = [&](int xx, int y1, int y2) {
    Line(gi, canvas, xx, std::clamp(y1, clipTop, clipBottom), xx, std::clamp(y2, clipTop, clipBottom));
  };
  for (int n = 0; n < w; ++n) {
    // Each pair of sides is skipped by itself when its colour is clNone, so a border can show only
    // its light or only its dark half.
    if (topLeft != clNone) {
      canvas.Pen.Color = topLeft;
      if (visibleBorders.Top) Line(gi, canvas, left + n, top + n, r - n + 1, top + n);
      if (visibleBorders.Left) vline(left + n, b - n + 1, top + n);
    }
    if (bottomRight != clNone) {
      canvas.Pen.Color = bottomRight;
      if (visibleBorders.Bottom) Line(gi, canvas, left + n, b - n, r - n + 1, b - n);
      if (visibleBorders.Right) vline(r - n, b - n + 1, top + n);
    }
  }
}

// Draws what the table shows behind a cell, in the cell's own coordinates. The table's origin lies
// left of and above the cell there: with FLeft 100, FTop 40 and an extra offset of 5 the picture
// starts at -100, -45 and so lines up with the one PaintTable draws.
void TRVTableItemInfo::DrawBackgroundUnderCell(TCanvas& canvas, TRVTableCellData* cell, const QRect& rect,
                                               TRVGraphicInterface& gi, bool allowThumbnails) {
  if (BackgroundImage()) {
    FBackground->Draw(canvas, rect, 0, 0, -cell->FLeft, -(cell->FTop + cell->GetExtraVOffs()), Fmt->FWidth,
                      Fmt->FHeight, FColor, false, false, gi, FRows->FMainRVData, FBackground.get(), allowThumbnails);
    return;
  }
  const TColor c = GetTableColor(false);
  if (c != clNone) gi.FillColorRect(canvas, QRect(0, 0, rect.width(), rect.height()), c);
}

void TRVTableItemInfo::AdjustInserted(int x, int y, bool, TCustomRVData*) {
  int er = -1, ec = -1;
  if (TCustomDaruZadeEdit* editor = GetEditedCell(er, ec)) {
    // The cell editor follows its cell wherever the document puts the table. On a cell of another width its
    // lines break anew, the caret and selection staying where they were.
    TRVTableCellData* cell = GetCell(er, ec);
    const int extra = cell->GetExtraVOffs();
    auto* inplace = static_cast<TRVTableInplaceEdit*>(editor);
    // The width and the state flag are read before SetInplaceBounds, so that the comparison
    // afterwards is with the old width.
    const int oldWidth = inplace->CellBoxWidth();
    const bool formatted = FState & rvtsFormatInplace;
    // The extra offset moves the editor down and comes off its height, so its bottom stays at the
    // cell's bottom: a cell 100 high with an offset of 30 gets an editor 70 high.
    SetInplaceBounds(x + cell->Left(), y + cell->Top() + extra, cell->Width(), cell->Height() - extra);
    if (inplace->CellBoxWidth() != oldWidth) {
      if (!formatted) editor->Reformat();
      // The table's rows were laid out with the editor's old line breaking.
      FInplaceLayouts = -1;
    }
  }
  // PaintTable sets the same two fields again; here they follow a move of the table before it is
  // next painted.
  MyClientLeft = x;
  MyClientTop = y;
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* cell = GetCell(r, c)) cell->AdjustChildrenCoords();
}

// ---------------------------------------------------------------------------------------------------------------
// The cell selection

void TRVTableItemInfo::Select(int startRow, int startCol, int rowOffs, int colOffs) {
  // Selects the cells between a start cell and the cell at the given offsets, both included; an
  // offset of 0 means the start row or column alone, and a negative one reaches up or left.
  // Nothing happens while the table is not inserted, has no formatted document or the document
  // does not allow selection.
  auto* data = dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData);
  if (!(FState & rvtsInserted) || !data || !(data->GetOptions() & rvoAllowSelection)) return;
  // The steps below each tell of a change (the cell closed, the old selection gone, the table made the partly
  // selected item); the control hears of the cells selected once, also when the table is in a cell, whose
  // own news go nowhere.
  TRVSelectNewsHold news(data->GetAbsoluteRootData());
  // An open cell would keep the keys: the selected cells would be highlighted, but Delete would reach the
  // cell's text only.
  CloseInplace(true);
  // A table in a viewer's cell: the cells it holds become the viewer's selection, as a click on them makes
  // them, not a second highlight beside the selection the viewer copies.
  data->ChooseMe();
  // The document's own selection moves onto the table, where a drag over its cells puts it: the caret and the
  // current item then agree with the cells selected, wherever the caret stood before.
  if (const int itemNo = GetMyItemNo(); itemNo >= 0) {
    data->DoSetSelectionBounds(itemNo, 1, itemNo, 1);
    if (auto* edit = dynamic_cast<TRVEditRVData*>(data)) {
      edit->SetCaretToItem(itemNo, 1);
      edit->ChangeCaret(false, false, true, false);
    }
  }
  data->SetPartialSelectedItem(this);
  // The fields are written only now, after the steps that give up the old selection, and before
  // UpdateCellSelection, which reads them through IsCellSelected.
  FState |= rvtsSelExists;
  FSelStartRow = startRow;
  FSelStartCol = startCol;
  FSelRowOffs = rowOffs;
  FSelColOffs = colOffs;
  UpdateCellSelection();
  data->Invalidate();
  news.Announce();
}

// A count becomes an offset by taking one off: SelectRows(2, 3) passes 2 and covers rows 2 to 4.
void TRVTableItemInfo::SelectRows(int startRow, int count) { Select(startRow, 0, count - 1, ColCount() - 1); }

void TRVTableItemInfo::SelectCols(int startCol, int count) { Select(0, startCol, RowCount() - 1, count - 1); }

void TRVTableItemInfo::Deselect() {
  // Told once to the control, like Select.
  TRVSelectNewsHold news(FRows->FMainRVData ? FRows->FMainRVData->GetAbsoluteRootData() : nullptr);
  // The editor parked when a keyboard selection left its cell does not come back once that selection is gone:
  // a later unmerge or rule drag would open it on a cell nobody is editing.
  if (FState & rvtsSelExists) FStoredInplace.Stored = false;
  // Cleared before UpdateCellSelection runs, so that IsCellSelected answers false for every cell
  // and their flags go.
  FState &= ~TRVTableStates(rvtsSelExists);
  // No cell is at -1, so UpdateCellSelection spares none and also clears the selection inside the
  // former start cell.
  FSelStartRow = FSelStartCol = -1;
  FSelRowOffs = FSelColOffs = 0;
  FMakingSelection = false;
  UpdateCellSelection();
  UnassignChosenCell();
  if (auto* data = dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData)) data->Invalidate();
  news.Announce();
}

// Hands out the raw fields, with signed offsets and merged cells not considered. They are filled
// in even when the result is false; after Deselect they are -1, -1, 0 and 0.
bool TRVTableItemInfo::GetSelectionBounds(int& startRow, int& startCol, int& rowOffs, int& colOffs) const {
  startRow = FSelStartRow;
  startCol = FSelStartCol;
  rowOffs = FSelRowOffs;
  colOffs = FSelColOffs;
  return FState & rvtsSelExists;
}

// Turns the raw selection into a top left corner and positive spans, with merged corner cells
// counted in full. A selection that no longer fits the table is dropped on the way, so a mere
// query can change state. The column span comes before the row span in the parameters, unlike the
// counts of GetSelectionRect.
bool TRVTableItemInfo::GetNormalizedSelectionBounds(bool includeEditedCell, int& topRow, int& leftCol, int& colSpan,
                                                    int& rowSpan) {
  const int rows = RowCount(), cols = ColCount();
  auto valid = [&](int r, int c) { return r >= 0 && c >= 0 && r < rows && c < cols; };
  // Both ends must still exist: after a table of 5 rows loses one, a selection from row 3 with
  // offset 1 points at row 4 and is given up.
  if ((FState & rvtsSelExists) &&
      (!valid(FSelStartRow, FSelStartCol) || !valid(FSelStartRow + FSelRowOffs, FSelStartCol + FSelColOffs))) {
    FState &= ~TRVTableStates(rvtsSelExists);
    if (auto* data = dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData)) {
      // A drag still in progress would go on extending the dropped selection, so the mouse capture
      // is released with it.
      if (data->FCaptureMouseItem == this) data->FCaptureMouseItem = nullptr;
      data->SilentReplaceChosenRVData(nullptr);
    }
    FMakingSelection = false;
  }
  if (!(FState & rvtsSelExists)) {
    // The cell being edited counts as the selection.
    int row = -1, col = -1;
    if (!includeEditedCell || !GetEditedCell(row, col) || !valid(row, col) || !GetCell(row, col)) return false;
    topRow = row;
    leftCol = col;
    colSpan = GetCell(row, col)->FColSpan;
    rowSpan = GetCell(row, col)->FRowSpan;
    return true;
  }
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  // Either end may lie inside a merged cell, so both are first traced to the cell that owns the
  // position.
  TRVTableCellData* a = FRows->GetMainCell(FSelStartRow, FSelStartCol, r1, c1);
  TRVTableCellData* b = FRows->GetMainCell(FSelStartRow + FSelRowOffs, FSelStartCol + FSelColOffs, r2, c2);
  if (!a || !b) return false;
  topRow = std::min(r1, r2);
  leftCol = std::min(c1, c2);
  // The lower end need not be the second one. For single cells with start row 3 and offset -2 the
  // top is 1, the bottom is the greater of 4 and 2, and the row span is 3.
  const int bottom = std::max(r1 + a->FRowSpan, r2 + b->FRowSpan);
  const int right = std::max(c1 + a->FColSpan, c2 + b->FColSpan);
  rowSpan = bottom - topRow;
  colSpan = right - leftCol;
  return true;
}

// Gives the selection as a rectangle that cuts through no merged cell. The edited cell does not
// count here; with no selection all four results are 0.
void TRVTableItemInfo::GetSelectionRect(int& topRow, int& leftCol, int& rowCount, int& colCount) {
  int cs = 0, rs = 0;
  if (!GetNormalizedSelectionBounds(false, topRow, leftCol, cs, rs)) {
    topRow = leftCol = rowCount = colCount = 0;
    return;
  }
  int bottom = topRow + rs, right = leftCol + cs;
  // Repeats until a whole pass changes nothing, because each growth can bring in further merged
  // cells. With columns 0 to 2 of row 0 selected and a cell of two rows in column 1, bottom goes
  // from 1 to 2 and row 1 is examined as well. It ends because the rectangle only grows and the
  // table is finite.
  for (bool grown = true; grown;) {
    grown = false;
    for (int r = topRow; r < bottom; ++r)
      for (int c = leftCol; c < right; ++c) {
        // A merged cell that sticks out must cross the edge, so looking at the outermost rows and
        // columns is enough.
        if (r != topRow && r != bottom - 1 && c != leftCol && c != right - 1) continue;
        int mr = 0, mc = 0;
        TRVTableCellData* cell = FRows->GetMainCell(r, c, mr, mc);
        if (!cell) continue;
        const int nt = std::min(topRow, mr), nl = std::min(leftCol, mc);
        const int nb = std::max(bottom, mr + cell->FRowSpan), nr = std::max(right, mc + cell->FColSpan);
        if (nt != topRow || nl != leftCol || nb != bottom || nr != right) {
          topRow = nt, leftCol = nl, bottom = nb, right = nr;
          grown = true;
        }
      }
  }
  rowCount = bottom - topRow;
  colCount = right - leftCol;
}

// True when the cell owning this position overlaps the normalized selection, so a position covered
// by a merged cell answers like that cell. The rectangle is not widened as in GetSelectionRect.
bool TRVTableItemInfo::IsCellSelected(int row, int col) {
  if (!(FState & rvtsSelExists)) return false;
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!GetNormalizedSelectionBounds(false, top, left, cs, rs)) return false;
  int mr = 0, mc = 0;
  TRVTableCellData* cell = FRows->GetMainCell(row, col, mr, mc);
  if (!cell) return false;
  // Ends are exclusive in both ranges. A cell in row 1 with two rows overlaps a selection of row 2
  // alone, as 1 < 3 and 3 > 2; with one row it would not, as 2 > 2 fails.
  return mr < top + rs && mr + cell->FRowSpan > top && mc < left + cs && mc + cell->FColSpan > left;
}

// Brings the State flag of every cell into line with the FSel fields, and must be called after
// each change of them.
void TRVTableItemInfo::UpdateCellSelection() {
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c) {
      TRVTableCellData* cell = GetCell(r, c);
      if (!cell) continue;
      if (IsCellSelected(r, c)) {
        cell->State |= rvstCompletelySelected;
      } else {
        cell->State &= ~TRVStates(rvstCompletelySelected);
        // A cell outside the selection also gives up the selection within it; the start cell is
        // left out.
        if (r != FSelStartRow || c != FSelStartCol) cell->Deselect(nullptr, false);
      }
    }
  if (auto* data = dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData)) data->ResetAniBackground();
}

}  // namespace tavrino::rv
