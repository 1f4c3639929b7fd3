/*
 * Builds the printed copy of a table and paints it, whole or one page's part at a time. Creation
 * makes a separately paginated copy of the content of each cell that has any; painting then works
 * from the draw item's measurements and the part's row starts, not from the screen layout.
 * Painting goes from back to front: table background, rules, table border, then the cells,
 * repeated heading rows before the part's own rows. While a cell's page is drawn, the table
 * remembers which cell it is and where it lies, and the background routine reads this to fill in
 * what belongs under the content.
 */
#include <QScopeGuard>
#include <QTransform>
#include <algorithm>

#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvunits.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtableprint.h"

namespace tavrino::rv {

namespace {

// Where a turned cell puts a point of its content laid out unturned from the content box's corner; shift is the
// vertical alignment's, taken along the content's own downward axis. The screen turns cells the same way: an
// alignment at the far side standing for the content that leaves shift spare.
QTransform CellContentTurn(TRVDocRotation rotation, const QRect& content, int shift) {
  // In a sideways cell the content's downward axis runs along the box's width, so the spare room
  // is measured there.
  const bool sideways = rotation == rvrot90 || rotation == rvrot270;
  TXForm x;
  // The content's extent is passed as the room less the shift: a box 300 wide and 100 high, turned
  // by 90 degrees with a shift of 40, passes 260.
  MakeRotationTransform(x, rotation, -content.left(), -content.top(), content.width(), content.height(),
                        (sideways ? content.width() : content.height()) - shift, 2);
  return QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
}

void ApplyTurn(TRVGraphicInterface& gi, TCanvas& canvas, const QTransform& t) {
  const TXForm x{float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()), float(t.dx()), float(t.dy())};
  // The turn is combined with the transform already on the canvas when the mode switch reports
  // true; otherwise it replaces that transform.
  if (gi.SetGraphicsMode(canvas, true))
    gi.ModifyWorldTransform(canvas, x);
  else
    gi.SetWorldTransform(canvas, x);
}

}  // namespace

// Gives the table its draw item for printing, with one content copy per main cell. Slots are
// stored row by row, so in a table of 4 columns the cell at row 2, column 1 is entry 9.
std::unique_ptr<TRVDrawLineInfo> TRVTableItemInfo::CreatePrintingDrawItem(TCustomRVData* rvData, const TParaInfo*,
                                                                          const TRVScreenAndDevice* sad) {
  auto info = std::make_unique<TRVTablePrintInfo>(this);
  if (sad) info->sad = *sad;
  auto* parent = dynamic_cast<TCustomPrintableRVData*>(rvData);
  auto* root = rvData ? dynamic_cast<TDaruZadeRVData*>(rvData->GetAbsoluteRootData()) : nullptr;
  TCustomDaruZade* control = root ? root->DaruZade() : nullptr;
  const int rows = RowCount(), cols = ColCount();
  // Filled with nulls before the early return below, so the slot table has its full size even when
  // no copies can be made.
  info->Fmt.Rows.assign(size_t(rows) * size_t(cols), nullptr);
  if (!parent || !control) return info;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      TRVTableCellData* cell = GetCell(r, c);
      TCustomRVData* content = cell ? cell->GetRVData() : nullptr;
      if (!content) continue;
      auto doc = std::make_unique<TCellPtblRVData>(control, content, parent);
      doc->FColor = GetCellColor(cell);
      // The copy leaves its background to the table, which supplies it through
      // DrawBackgroundForPrinting.
      doc->ParentDrawsBack = true;
      doc->Transparent = cell->IsTransparent();
      // A cell continuing a list from before keeps its numbering in print.
      doc->State |= cell->State & (rvstFirstParaAborted | rvstLastParaAborted);
      doc->FFirstParaListNo = cell->FFirstParaListNo;
      doc->FFirstParaLevel = cell->FFirstParaLevel;
      // The slot only borrows the copy and FCells owns it. Moving the unique_ptr, or growing
      // FCells, leaves the object where it is, so the pointer stays good as long as FCells keeps
      // the copy.
      info->Fmt.Rows[size_t(r) * size_t(cols) + size_t(c)] = doc.get();
      info->FCells.push_back(std::move(doc));
    }
  return info;
}

// Finds out which part is asked for and whether heading rows may be repeated on it, then hands
// over to PaintPrintedTable. Draws nothing when the draw item is not a printed table or no style
// is found.
void TRVTableItemInfo::Print(TCanvas& canvas, int x, int y, int, bool preview, bool correction,
                             const TRVScreenAndDevice*, const TRVDrawLineInfo& dli, const TRVMultiDrawItemPart* part,
                             TRVColorMode colorMode, TCustomRVData* rvData) {
  // The const is cast away because painting places the cell copies by writing their offsets.
  auto* info = const_cast<TRVTablePrintInfo*>(dynamic_cast<const TRVTablePrintInfo*>(&dli));
  TRVStyle* style = rvData ? rvData->GetRVStyle() : GetRVStyle();
  if (!info || !style) return;
  // Without a part the whole table is drawn: a table standing between other lines of its page has its one part
  // there, and the page hands no part to any draw item but its first and its last.
  int partIndex = -1;
  for (size_t i = 0; i < info->PartsList.size(); ++i)
    if (info->PartsList[i].get() == part) partIndex = int(i);
  const auto* tablePart = dynamic_cast<const TRVTablePrintPart*>(part);
  const bool headings =
      tablePart && info->FHeadingRowCount > 0 && !(partIndex == 0 && (FPrintOptions & rvtoContinue));
  TRVItemDrawStates state = rvidsPrinting;
  if (preview) state |= rvidsPreview;
  if (correction) state |= rvidsPreviewCorrection;
  // Points into the draw item, so it must not outlast this call; the guard clears it on every way
  // out.
  cursad = &info->sad;
  const auto restore = qScopeGuard([this] { cursad = nullptr; });
  const int height = tablePart ? tablePart->Height : info->Fmt.FHeight;
  PaintPrintedTable(x, y, QRect(x, y, info->Fmt.FWidth, height), *info, tablePart, headings, canvas, state, *style,
                    colorMode);
}

// Paints one part, or the whole table when part is null. Sizes set in the table are converted to
// device pixels first, separately across and down, since the two resolutions may differ.
void TRVTableItemInfo::PaintPrintedTable(int left, int top, const QRect& clip, TRVTablePrintInfo& info,
                                         const TRVTablePrintPart* part, bool headingRows, TCanvas& canvas,
                                         TRVItemDrawStates state, TRVStyle& style, TRVColorMode colorMode) {
  const TRVTableItemFormattingInfo& fmt = info.Fmt;
  TRVGraphicInterface& gi = style.GraphicInterface();
  const int rows = RowCount(), cols = ColCount();
  // Measurements that do not match the present number of rows and columns would be indexed out of
  // range below.
  if (fmt.RowStarts.size() != size_t(rows) || fmt.ColStarts.size() != size_t(cols) || rows == 0) return;
  const int BW = ToPixX(FBorderWidth), BWy = ToPixY(FBorderWidth), BHS = ToPixX(FBorderHSpacing),
            BVS = ToPixY(FBorderVSpacing), s = ToPixX(FCellHSpacing), vs = ToPixY(FCellVSpacing),
            bw = ToPixX(FCellBorderWidth), bwy = ToPixY(FCellBorderWidth), vp = ToPixY(FCellVPadding);
  // Only heading rows above the part's first row are repeated, so none is shown twice. With 3
  // heading rows, a part starting at row 0 repeats none, one starting at row 1 repeats one, and
  // one starting at row 5 repeats all three.
  const int headings = headingRows ? std::min(info.FHeadingRowCount, part ? part->FRowIndices.front() : 0) : 0;
  const QRect rect(left, top, fmt.FWidth, part ? part->Height : fmt.FHeight);
  const bool white = FPrintOptions & rvtoWhiteBackground;
  MyClientLeft = left;
  MyClientTop = top;

  // The table's background.
  if (BackgroundImage()) {
    const TColor c = FColor == clNone ? clNone : white ? clWhite : BackColorForColorMode(FColor, colorMode);
    FBackground->Draw(canvas, rect, 0, 0, left, top, fmt.FWidth, rect.height(), c, true, true, gi,
                      FRows->FMainRVData, FBackground.get(), false);
  } else if (FColor != clNone) {
    gi.FillColorRect(canvas, rect, white ? clWhite : BackColorForColorMode(FColor, colorMode));
  }
  canvas.Pen.Width = 1;
  canvas.Pen.Style = psSolid;

  // Rows shown, top to bottom: the repeated heading rows at their places, then the part's rows.
  struct TShownRow {
    int Row, Y;  // the table row and the top of its cells on the canvas
  };
  std::vector<TShownRow> shown;
  for (int r = 0; r < headings; ++r) shown.push_back({r, top + fmt.RowStarts[size_t(r)]});
  const int bodyCount = part ? part->RowCount() : rows;
  auto bodyTop = [&](int k) {
    // A part's row starts lie at the outer edge of the cell borders, hence the added border width;
    // the table's own row starts are already the tops of the cells.
    return part ? top + part->FRowStarts[size_t(k)] + bwy : top + fmt.RowStarts[size_t(k)];
  };
  // The bottom of the cells of body row k spanning rowSpan rows.
  auto bodyBottom = [&](int k, int rowSpan) {
    // A span running past the part is cut at its last row. FRowStarts has one entry more than
    // there are rows, so end may equal bodyCount. With starts 100 and 160, spacing 4 and border 1,
    // a cell runs from 101 to 155 and the next one begins at 161.
    const int end = std::min(k + rowSpan, bodyCount);
    if (part) return top + part->FRowStarts[size_t(end)] - vs - bwy;
    return top + fmt.RowStarts[size_t(end - 1)] + fmt.RowHeights[size_t(end - 1)] + 2 * vp;
  };

  const bool vRules = FVRuleWidth != 0 && FVRuleColor != clNone;
  const bool hRules = FHRuleWidth != 0 && FHRuleColor != clNone;
  auto line = [&](int x1, int y1, int x2, int y2) {
    gi.MoveTo(canvas, x1, y1);
    gi.LineTo(canvas, x2, y2);
  };
  if (vRules) {
    canvas.Pen.Color = FVRuleColor;
    const int w = ToPixX(FVRuleWidth);
    int y1 = rect.top(), y2 = rect.top() + rect.height();
    // The upright rules stop at the outermost level rules instead of crossing the gap up to the
    // table border.
    if (hRules && FHOutermostRule) {
      y1 += BWy + BVS / 2;
      y2 -= BWy + BVS / 2;
    }
    auto rule = [&](int x) {
      // A thick rule is drawn as neighbouring lines of the one pixel pen: width 3 at x = 50 gives
      // lines at 49, 50 and 51.
      for (int k = 0; k < w; ++k) line(x - w / 2 + k, y1, x - w / 2 + k, y2);
    };
    for (int i = 1; i < cols; ++i) rule(left + fmt.ColStarts[size_t(i)] - (s + 2 * bw + 1) / 2);
    if (FVOutermostRule) {
      rule(left + BW + BHS / 2);
      rule(left + fmt.FWidth - BW - BHS / 2 - ((FVRuleWidth & 1) ? 1 : 0));
    }
  }
  if (hRules) {
    canvas.Pen.Color = FHRuleColor;
    const int h = ToPixY(FHRuleWidth);
    int x1 = left, x2 = left + fmt.FWidth;
    if (vRules && FVOutermostRule) {
      x1 += BW + BHS / 2;
      x2 -= BW + BHS / 2;
    }
    auto rule = [&](int y) {
      for (int k = 0; k < h; ++k) line(x1, y - h / 2 + k, x2, y - h / 2 + k);
    };
    // Half the distance between cells of neighbouring rows. With spacing 4 and border 1 it is 3,
    // so a row whose cells begin at 161 has its rule at 158, midway from the 155 where the row
    // above ends.
    const int between = (vs + 2 * bwy + 1) / 2;
    for (int r = 1; r < headings; ++r) rule(top + fmt.RowStarts[size_t(r)] - between);
    // Below repeated headings the part's first row needs a rule above it as well; without them
    // that place belongs to the table's top edge.
    for (int k = headings > 0 ? 0 : 1; k < bodyCount; ++k) rule(bodyTop(k) - between);
    if (FHOutermostRule) {
      rule(top + BWy + BVS / 2);
      rule(rect.top() + rect.height() - BWy - BVS / 2 - ((h & 1) ? 1 : 0));
    }
  }

  TColor docColor = clNone;
  if (FRows->FMainRVData) docColor = FRows->FMainRVData->GetColor();
  const bool showGrid = !(FOptions & rvtoHideGridLines);
  // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
  DrawBorder(canvas, rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height(), FBorderWidth,
             FBorderLightColor, FBorderColor, docColor, FBorderStyle, true, FVisibleBorders, -1, -1, showGrid, false,
             colorMode, clip, style);

  // One cell: its box, its background, its page of content (0: none) and its border.
  auto paintCell = [&](TRVTableCellData* cell, int row, int col, int y, int bottom, int page) {
    const QRect box(left + fmt.ColStarts[size_t(col)], y, cell->FWidth, bottom - y);
    TCellPtblRVData* doc = info.CellDoc(row, col);
    int width = 2 * ToPixX(FCellHPadding) + (doc ? doc->Width : 0);
    // Without a copy the width is added up from the columns spanned and the gaps between them. Two
    // columns of 100 and 80, padding 5, spacing 4 and border 1 give 10 + 6 + 180 = 196.
    if (!doc) {
      width = 2 * ToPixX(FCellHPadding) + (cell->FColSpan - 1) * (s + 2 * bw);
      for (int c = col; c < col + cell->FColSpan && c < cols; ++c) width += fmt.ColWidths[size_t(c)];
    }
    const QRect cellBox(box.left(), box.top(), width, box.height());
    const TColor color = cell->FColor;
    if (color != clNone || cell->BackgroundImage()) {
      const TColor c = color == clNone ? clNone : white ? clWhite : BackColorForColorMode(color, colorMode);
      QRect r = cellBox;
      if (FOptions & rvtoCellBelowBorders) r.adjust(-bw, -bwy, bw, bwy);
      if (cell->BackgroundImage())
        cell->FBackground->Draw(canvas, r, 0, 0, cellBox.left(), cellBox.top(), cellBox.width(), cellBox.height(),
                                c, true, true, gi, cell, cell->FBackground.get(), false);
      else if (c != clNone)
        gi.FillColorRect(canvas, r, c);
    }
    // Page 0, or a page past the copy's last one, leaves the cell with just its background and
    // border.
    if (doc && page > 0 && (!doc->Pages || page <= doc->Pages->Count())) {
      const TRVDocRotation rotation = cell->GetRotation();
      const bool sideways = rotation == rvrot90 || rotation == rvrot270;
      const int p = ToPixX(FCellHPadding);
      const QRect content(cellBox.left() + p, cellBox.top() + vp, cellBox.width() - 2 * p, cellBox.height() - 2 * vp);
      int shift = 0;
      // A cell shown whole on the page keeps its vertical alignment; lines running down align across the width.
      const bool whole = !doc->Pages || (doc->CurPageNo == 1 && doc->Finished());
      // A cell cut between pages keeps a shift of 0, so its content starts at the top of each
      // piece.
      if (whole) {
        const int space = sideways ? content.width() : content.height();
        const int contentHeight = doc->Pages ? doc->Pages->Items(0)->DocumentHeight : doc->DocumentHeight;
        switch (cell->GetRealVAlign()) {
          case rvcMiddle:
            // In a space of 200, content 140 high moves by 30 for the middle and by 60 for the
            // bottom. Content larger than the space stays at 0 and is not pushed out above the
            // box.
            shift = std::max(0, (space - contentHeight) / 2);
            break;
          case rvcBottom:
            shift = std::max(0, space - contentHeight);
            break;
          default:
            break;
        }
      }
      // A turned cell is laid out unturned from its content box's corner; the canvas turns it into the box.
      doc->DX = left;
      // A turned cell gets its shift from CellContentTurn instead; adding it here too would move
      // the content twice.
      doc->DY = content.top() + (rotation == rvrotNone ? shift : 0) - doc->Top;
      const int saved = gi.SaveCanvasState(canvas);
      const auto restore = qScopeGuard([&] {
        gi.RestoreCanvasState(canvas, saved);
        FPrintCell = nullptr;
      });
      // The clip is set before the turn, while coordinates are still those of the page; after it,
      // the box would be turned as well.
      gi.IntersectClipRect(canvas, cellBox.left(), cellBox.top(), cellBox.left() + cellBox.width(),
                           cellBox.top() + cellBox.height());
      if (rotation != rvrotNone) ApplyTurn(gi, canvas, CellContentTurn(rotation, content, shift));
      FPrintCell = cell;
      auto toScreen = [&](const QRect& r) {
        // Kept relative to the table's corner and in screen units, so DrawBackgroundForPrinting
        // can add the table's position in whatever rectangle it is given.
        return QRect(DeviceToScreenX(r.left() - left, &info.sad), DeviceToScreenY(r.top() - top, &info.sad),
                     DeviceToScreenX(r.width(), &info.sad), DeviceToScreenY(r.height(), &info.sad));
      };
      FPrintCellRect = toScreen(cellBox);
      FPrintCellContent = toScreen(content);
      FPrintCellShift = sideways ? DeviceToScreenX(shift, &info.sad) : DeviceToScreenY(shift, &info.sad);
      doc->DrawPage(page, canvas, state & rvidsPreview, state & rvidsPreviewCorrection);
    }
    // Drawn after the guard has undone the clip and the turn, because the border lies outside the
    // cell box and would be cut off.
    DrawBorder(canvas, cellBox.left() - bw, cellBox.top() - bwy, cellBox.left() + cellBox.width() + bw,
               cellBox.top() + cellBox.height() + bwy, FCellBorderWidth,
               cell->FBorderLightColor == clNone ? FCellBorderLightColor : cell->FBorderLightColor,
               cell->FBorderColor == clNone ? FCellBorderColor : cell->FBorderColor, FColor, FCellBorderStyle, true,
               cell->FVisibleBorders, row, col, showGrid, false, colorMode, clip, style);
  };

  for (const TShownRow& h : shown)
    for (int c = 0; c < cols; ++c)
      if (TRVTableCellData* cell = GetCell(h.Row, c)) {
        // A heading cell spanning beyond the repeated rows ends with the last of them: span 3 from
        // row 0 with 2 headings shown covers 2 rows.
        const int span = std::min(cell->FRowSpan, headings - h.Row);
        const int last = h.Row + span - 1;
        paintCell(cell, h.Row, c, h.Y, top + fmt.RowStarts[size_t(last)] + fmt.RowHeights[size_t(last)] + 2 * vp, 1);
      }
  for (int k = 0; k < bodyCount; ++k) {
    const int r = part ? part->FRowIndices[size_t(k)] : k;
    for (int c = 0; c < cols; ++c) {
      int mr = r, mc = c, page = 1;
      TRVTableCellData* cell = GetCell(r, c);
      if (k == 0 && part) {
        // The first row shows the cells cut at the part's top, continued or complete.
        cell = FRows->GetMainCell(r, c, mr, mc);
        // A cell spanning several columns is found from each of them but painted only from its own
        // first column.
        if (!cell || mc != c) continue;
        // Without cut lines, a cell begun in a row above has nothing left to show here and gets
        // page 0: its box is painted without content.
        page = part->FTableTopCutLine ? (*part->FTableTopCutLine)[size_t(c)] : (mr == r ? 1 : 0);
      }
      if (!cell) continue;
      // Only the rows still to come count towards the height: a cell from row 2 spanning 4 rows,
      // in a part starting at row 4, covers 2 + 4 - 4 = 2 rows. For a cell starting in this row
      // the sum is simply its span.
      paintCell(cell, mr, mc, bodyTop(k), bodyBottom(k, mr + cell->FRowSpan - r), page);
    }
  }
  canvas.Pen.Width = 1;
  canvas.Pen.Style = psSolid;
}

// Paints what lies behind a piece of cell content into a canvas whose origin is the corner of
// rect. Layer 0 paints nothing, 1 the table's background alone, and other values add that of the
// cell being printed, if there is one.
void TRVTableItemInfo::DrawBackgroundForPrinting(TCanvas& canvas, const QRect& rect, const QRect& fullRect,
                                                 TRVColorMode colorMode, int itemBackgroundLayer,
                                                 TRVGraphicInterface& gi, bool allowBitmaps) {
  if (itemBackgroundLayer == 0) return;
  TColor color = FColor;
  if (color != clNone) color = (FPrintOptions & rvtoWhiteBackground) ? clWhite : BackColorForColorMode(color, colorMode);
  // Everything is taken relative to the rectangle drawn into.
  QRect full = fullRect.translated(-rect.topLeft());
  QRect cellRect;
  if (FPrintCell) cellRect = FPrintCellRect.translated(full.topLeft());
  const QRect target(0, 0, rect.width(), rect.height());
  // In a turned cell the bitmap holds unturned content: each of its points shows what lies under the place the
  // turn takes that point to.
  const TRVDocRotation rotation = FPrintCell ? FPrintCell->GetRotation() : rvrotNone;
  QTransform turn;
  if (rotation != rvrotNone)
    turn = CellContentTurn(rotation, FPrintCellContent.translated(full.topLeft()), FPrintCellShift);
  // The part of the table seen through the target, as an upright rectangle. Without a turn the
  // transform is the identity and this is the target itself.
  const QRect area = turn.mapRect(QRectF(target)).toRect();
  const int saved = rotation != rvrotNone ? gi.SaveCanvasState(canvas) : 0;
  const auto restore = qScopeGuard([&] {
    if (rotation != rvrotNone) gi.RestoreCanvasState(canvas, saved);
  });
  // The inverse turn lets the backgrounds below be drawn in the table's own upright coordinates
  // and still land correctly in the unturned bitmap.
  if (rotation != rvrotNone) ApplyTurn(gi, canvas, turn.inverted());
  // When bitmaps are not allowed, a background image gives way to the plain colour, and to nothing
  // if there is no colour.
  if (allowBitmaps && BackgroundImage())
    FBackground->Draw(canvas, area, 0, 0, full.left(), full.top(), full.width(), full.height(), color, true, true,
                      gi, FRows->FMainRVData, FBackground.get(), false);
  else if (color != clNone)
    gi.FillColorRect(canvas, area, color);
  if (itemBackgroundLayer == 1 || !FPrintCell) return;
  TRVTableCellData* cell = FPrintCell;
  TColor cellColor = cell->FColor;
  if (cellColor != clNone)
    cellColor = (FPrintOptions & rvtoWhiteBackground) ? clWhite : BackColorForColorMode(cellColor, colorMode);
  // Only the visible piece is filled, but an image is still laid out from the full cell rectangle,
  // so pieces drawn separately fit together.
  const QRect under = cellRect.intersected(area);
  if (under.isEmpty()) return;
  if (allowBitmaps && cell->BackgroundImage())
    cell->FBackground->Draw(canvas, under, 0, 0, cellRect.left(), cellRect.top(),
                            cellRect.width(), cellRect.height(), cellColor, true, true, gi, cell,
                            cell->FBackground.get(), false);
  else if (cellColor != clNone)
    gi.FillColorRect(canvas, under, cellColor);
}

}  // namespace tavrino::rv
