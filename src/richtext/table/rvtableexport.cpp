/*
 * Writes a table as RTF, DOCX, HTML or plain text. The RTF and DOCX writers first make sure the
 * table is laid out, because column positions and default widths come from the layout, then walk
 * the rows and hand each cell's content to the document inside it. HTML relies on the stored sizes
 * and leaves layout to the browser. Merged cells are written once: RTF and DOCX add continuation
 * cells in the rows below, HTML uses spans. RTF colours must be collected by FillRTFTables before
 * SaveRTF looks up their indexes.
 */
#include <QBuffer>
#include <array>
#include <cmath>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvtext.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvdocxsaving.h"
#include "richtext/document/rvdrawlineinfo.h"
#include "richtext/document/rvhtml.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvrtftables.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"

namespace tavrino::rv {

// Named, not anonymous: the unity build joins this file with others that have helpers of the same names.
namespace tableexport {

QByteArray Num(int v) { return QByteArray::number(v); }

// Round to nearest, halves to even (the default rounding mode).
int RoundEven(double v) { return int(std::nearbyint(v)); }

// The two styles that draw with a pair of colours, one for the lit sides and one for the shaded
// sides.
bool IsRaisedOrLoweredColor(TRVTableBorderStyle s) { return s == rvtbRaisedColor || s == rvtbLoweredColor; }

// The colours of the four sides (left, top, right, bottom) of a border of the given style.
std::array<TColor, 4> SideColors(TRVTableBorderStyle style, TColor color, TColor light) {
  // Raised puts the light colour on the left and top, as if lit from the upper left; lowered swaps
  // the pair.
  if (style == rvtbRaisedColor) return {light, light, color, color};
  if (style == rvtbLoweredColor) return {color, color, light, light};
  return {color, color, color, color};
}

// A null rectangle means that all four sides show. The order left, top, right, bottom must match
// SideColors and the kSide arrays, since one index runs through all of them.
std::array<bool, 4> Sides(const TRVBooleanRect* visible) {
  if (!visible) return {true, true, true, true};
  return {visible->Left, visible->Top, visible->Right, visible->Bottom};
}

}  // namespace tableexport

using namespace tableexport;

namespace {

// The table laid out for export: tables that were never formatted (or lost their draw item) are laid out
// for the width of the document that holds them.
void FormatForExport(TRVTableItemInfo& table, TCustomRVData* rvData, int itemNo) {
  auto* formatted = dynamic_cast<TCustomRVFormattedData*>(rvData);
  // A nonzero width is not enough to reuse a layout: the item must also have a draw item in a
  // formatted document.
  const bool drawn = formatted && formatted->DrawItems && itemNo >= 0 && formatted->FindDrawItemByItem(itemNo) >= 0;
  if (table.Fmt->FWidth != 0 && drawn) return;
  int docWidth = formatted ? formatted->DocumentWidth : 0;
  // Without a usable document width the columns are laid out for 600 pixels, so the exporters
  // still get column positions.
  if (docWidth <= 0) docWidth = 600;
  std::unique_ptr<TCanvas> measuring;
  TCanvas* canvas = formatted ? formatted->GetFormatCanvas() : nullptr;
  // With no canvas from the document, a measuring canvas is created and owned here, and it must
  // live until the layout call below returns.
  if (!canvas) {
    measuring = TCanvas::CreateMeasuringCanvas();
    canvas = measuring.get();
  }
  // The line info, shift and descent are required by the call but dropped afterwards; the
  // exporters read the result from the table's Fmt.
  TRVDrawLineInfo dli;
  int hShift = 0, desc = 0;
  table.OnDocWidthChange(docWidth, dli, false, *canvas, rvData, nullptr, hShift, desc, true, false, false);
}

// Returns null without a style sheet or when ParaNo is out of range. The exporters then leave out
// the alignment and treat the left indent as zero.
const TParaInfo* TableParagraph(const TRVTableItemInfo& table, TCustomRVData* rvData) {
  const TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  if (!style || table.ParaNo < 0 || table.ParaNo >= style->ParaStyles().Count()) return nullptr;
  return style->ParaStyles().Items(table.ParaNo);
}

// Lengths through the style sheet; without one the lengths are taken as pixels.
struct TLengths {
  // May be null, and each method here handles that case.
  const TRVStyle* St;
  int Twips(TRVStyleLength v) const { return St ? St->GetAsTwips(v) : TRVStyle::PixelsToTwips(v); }
  int Pixels(TRVStyleLength v) const { return St ? St->GetAsPixels(v) : v; }
  TRVStyleLength Units(int pixels) const { return St ? St->PixelsToUnits(pixels) : pixels; }
  QByteArray CSS(TRVStyleLength v) const { return St ? St->GetCSSSize(v) : Num(v) + "px"; }
  // Tells whether a length can go into an HTML attribute that holds whole pixels without losing a
  // fraction. In a document measured in twips, that means a multiple of the twips in one pixel.
  bool WholePixels(TRVStyleLength v) const {
    return !St || St->Units == rvstuPixels || v % TRVStyle::PixelsToTwips(1) == 0;
  }
};

QByteArray RTFBorder(TCustomRVRTFTables& tables, const TLengths& len, TRVTableBorderStyle style, TRVStyleLength width,
                     TColor color, TColor light, const char* prefix, const TRVBooleanRect* visible) {
  // No width means no border keywords at all, not keywords with a zero width.
  if (width <= 0) return {};
  const QByteArray w = Num(len.Twips(width));
  const std::array<TColor, 4> colors = SideColors(style, color, light);
  const std::array<bool, 4> sides = Sides(visible);
  static const char* const kSide[] = {"l", "t", "r", "b"};
  QByteArray s;
  for (int i = 0; i < 4; ++i) {
    if (!sides[size_t(i)]) continue;
    QByteArray kind;
    // The outset and inset kinds carry no colour, because the reader shades them itself. The other
    // styles become a single line with a colour index for each side.
    if (style == rvtbRaised)
      kind = "\\brdroutset\\brdrw" + w;
    else if (style == rvtbLowered)
      kind = "\\brdrinset\\brdrw" + w;
    else
      kind = "\\brdrs\\brdrw" + w + "\\brdrcf" + Num(tables.GetColorIndex(colors[size_t(i)]));
    // The prefix picks the owner: "tr" gives \trbrdrl for the left side of a row, "cl" gives
    // \clbrdrl for a cell.
    s += QByteArray("\\") + prefix + "brdr" + kSide[i] + kind;
  }
  return s;
}

}  // namespace

// ---- RTF

void TRVTableItemInfo::FillRTFTables(TCustomRVRTFTables& rtfTables, TRVIntegerList* listOverrideCountList,
                                     TCustomRVData*) {
  // clNone means no colour is set, so it must not take a place in the colour table.
  auto add = [&](TColor c) {
    if (c != clNone) rtfTables.AddColor(c);
  };
  add(FColor);
  auto borderColors = [&](TRVTableBorderStyle style, TColor color, TColor light) {
    switch (style) {
      // The plain 3D styles have no colours of their own, so the system highlight, shadow and face
      // colours are added instead.
      case rvtbRaised:
      case rvtbLowered:
        add(clBtnHighlight);
        add(clBtnShadow);
        add(clBtnFace);
        break;
      case rvtbColor: add(color); break;
      // The raised and lowered colour styles need both of their colours, one for each pair of
      // sides.
      default:
        add(color);
        add(light);
        break;
    }
  };
  borderColors(FBorderStyle, FBorderColor, FBorderLightColor);
  borderColors(FCellBorderStyle, FCellBorderColor, FCellBorderLightColor);
  if (FVRuleWidth > 0) add(FVRuleColor);
  if (FHRuleWidth > 0) add(FHRuleColor);
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c) {
      TRVTableCellData* cell = GetCell(r, c);
      // Positions covered by a merged cell hold no cell; the cell that covers them is visited at
      // its own row and column.
      if (!cell) continue;
      add(cell->Color());
      add(cell->FBorderColor);
      add(cell->FBorderLightColor);
      // An edited cell's items are in its editor.
      cell->GetRVData()->FillRTFTables(rtfTables, listOverrideCountList);
    }
}

void TRVTableItemInfo::SaveRTF(QIODevice& stream, const QString& path, TCustomRVData* rvData, int itemNo, int level,
                               TCustomRVRTFTables& rtfTables, const TRVIntegerList* styleToFont,
                               TRVIntegerList* listOverrideOffsetsList1, TRVIntegerList* listOverrideOffsetsList2,
                               bool hiddenParent) {
  FormatForExport(*this, rvData, itemNo);
  const TRVStyle* style = GetRVStyle();
  const TLengths len{style};
  const bool nested = level > 0;
  const bool hidden = Hidden || hiddenParent;
  const TParaInfo* para = TableParagraph(*this, rvData);
  // In twips. It is added to both \trleft and each \cellx, so the right edges move together with
  // the row's left edge.
  const int left = para ? len.Twips(para->LeftIndent) : 0;
  TCustomRVData* root = rvData ? rvData->GetAbsoluteRootData() : nullptr;
  // Asks the root document for extra code to insert. Column -1 stands for the row as a whole.
  auto extra = [&](TRVRTFSaveArea area, int row, int col) {
    return root ? root->GetExtraRTFCode(area, this, row, col, false) : QByteArray();
  };
  const int rows = RowCount(), cols = ColCount();
  // Builds the properties of one row, from \trowd to its last \cellx. A top-level row writes them
  // before and after its cells, a nested row after them.
  auto rowDefinition = [&](int r) {
    QByteArray s = "\\trowd";
    if (para && para->Alignment == rvaRight) s += "\\trqr";
    if (para && para->Alignment == rvaCenter) s += "\\trqc";
    // Half the gap between the contents of neighbouring cells, never below zero. Padding 1, border
    // 1 and spacing 1 give (2 * 2 + 1) / 2 = 2.5, rounded to 2 before the conversion to twips.
    s += "\\trgaph" +
         Num(len.Twips(RoundEven(std::max(0, 2 * (FCellHPadding + FCellBorderWidth) + FCellHSpacing) / 2.0))) +
         "\\trleft" + Num(left);
    if (r < FHeadingRowCount) s += "\\trhdr";
    const TRVStyleLength bestHeight = FRows->GetItem(r)->GetBestHeight();
    // A positive \trrh is a minimum height, so content taller than this still makes the row grow.
    if (bestHeight > 0) s += "\\trrh" + Num(len.Twips(bestHeight));
    const QByteArray h = Num(len.Twips(FCellHPadding)), v = Num(len.Twips(FCellVPadding));
    // Unit 3 marks the padding values as twips; a reader ignores padding whose unit is missing.
    s += "\\trpaddl" + h + "\\trpaddt" + v + "\\trpaddr" + h + "\\trpaddb" + v +
         "\\trpaddfl3\\trpaddft3\\trpaddfr3\\trpaddfb3";
    if (FCellHSpacing >= 0 || FCellVSpacing >= 0 || FBorderVSpacing > 0) {
      // Each cell takes half of the spacing, since the neighbour supplies the other half: 30 twips
      // become 15 on either side.
      const QByteArray hs = Num(RoundEven(len.Twips(FCellHSpacing) / 2.0));
      // Unit 3 means twips, while 0 tells the reader to ignore the value. Spacing no wider than
      // the cell border is therefore written but not applied.
      const QByteArray hu = FCellHSpacing > FCellBorderWidth ? "3" : "0";
      s += "\\trspdl" + hs + "\\trspdfl" + hu + "\\trspdr" + hs + "\\trspdfr" + hu;
      // The top of the first row and the bottom of the last face the table border and use its
      // spacing; the other edges use the spacing between cells.
      auto vertical = [&](bool outer) {
        if (outer)
          return std::make_pair(Num(RoundEven(len.Twips(FBorderVSpacing) / 2.0)),
                                QByteArray(FBorderVSpacing > std::max(FCellBorderWidth, FBorderWidth) ? "3" : "0"));
        return std::make_pair(Num(RoundEven(len.Twips(FCellVSpacing) / 2.0)),
                              QByteArray(FCellVSpacing > FCellBorderWidth ? "3" : "0"));
      };
      const auto top = vertical(r == 0), bottom = vertical(r == rows - 1);
      s += "\\trspdt" + top.first + "\\trspdft" + top.second + "\\trspdb" + bottom.first + "\\trspdfb" + bottom.second;
    }
    // A positive width is a fixed length, to which both table borders are added. A negative one is
    // a percentage in fiftieths, so -40 is written as 2000. Zero leads to autofit when the option
    // allows it, otherwise to the laid-out width, which is in pixels and so bypasses the style's
    // units.
    if (FBestWidth > 0)
      s += "\\trwWidth" + Num(len.Twips(FBestWidth + 2 * FBorderWidth)) + "\\trftsWidth3";
    else if (FBestWidth < 0)
      s += "\\trwWidth" + Num(-FBestWidth * 50) + "\\trftsWidth2";
    else if (FOptions & rvtoRTFAllowAutofit)
      s += "\\trftsWidth1\\trautofit1";
    else
      s += "\\trwWidth" + Num(TRVStyle::PixelsToTwips(Fmt->FWidth)) + "\\trftsWidth3";
    // When rows may not split over pages, \trkeepfollow also ties each row to the next, which
    // holds the whole table together. Otherwise a row decides for itself.
    if (!(FPrintOptions & rvtoRowsSplit))
      s += "\\trkeep\\trkeepfollow";
    else if (FRows->GetItem(r)->KeepTogether())
      s += "\\trkeep";
    // A nested table marks its last row too: without it, a table right after it in the same cell is read as
    // more rows of this one.
    if (r == rows - 1) s += "\\lastrow";
    const bool twips = style && style->Units == rvstuTwips;
    // Private keywords that keep the width unconverted, so that its sign and exact value survive.
    // The "tw" variant records that the number is in twips. Other readers skip control words they
    // do not know.
    s += (twips ? "\\daruzadetbwtw" : "\\daruzadetbw") + Num(FBestWidth);
    s += RTFBorder(rtfTables, len, FBorderStyle, FBorderWidth, FBorderColor, FBorderLightColor, "tr", &FVisibleBorders);
    s += extra(rv_rtfs_RowProps, r, -1);
    // For a column, Get finds the cell that covers it, including one that starts in a row above,
    // and gives that cell's own row and column.
    TRVRowMainCells mains(*FRows, r);
    for (int c = 0; c < cols; ++c) {
      int mRow = 0, mCol = 0;
      TRVTableCellData* main = mains.Get(c, mRow, mCol);
      // A cell spanning columns 1 to 3 is handled at column 1; at 2 and 3 mCol is smaller than c,
      // so it is not defined again.
      if (!main || mCol < c) continue;
      // False when the cell started in a higher row. Such a position still needs a definition and
      // a \cellx, or the later cells of the row would move one place to the left.
      const bool own = mRow == r;
      if (own && main->RowSpan() > 1) s += "\\clvmgf";
      if (!own) s += "\\clvmrg";
      if (own) {
        // Widths follow the table's convention: below zero a percentage, zero automatic, above
        // zero a length, which is exported only when the option asks for it.
        const TRVHTMLLength bw = main->BestWidth();
        if (bw < 0)
          s += "\\clwWidth" + Num(-bw * 50) + "\\clftsWidth2";
        else if (bw == 0)
          s += "\\clftsWidth1";
        else if (FOptions & rvtoRTFSaveCellPixelBestWidth)
          s += "\\clwWidth" + Num(len.Twips(bw)) + "\\clftsWidth3";
        else
          s += "\\clwWidth0";
        // The raw best width and height again, in the document's own units, whatever was written
        // above for other readers.
        s += (twips ? "\\daruzadecbwtw" : "\\daruzadecbw") + Num(bw) + (twips ? "\\daruzadecbhtw" : "\\daruzadecbh") +
             Num(main->BestHeight());
      }
      const TRVDocRotation rotation = main->GetRotation();
      if (rotation == rvrot90) s += "\\cltxtbrl";
      if (rotation == rvrot270) s += "\\cltxbtlr";
      // Each border colour falls back to the table's separately, so a cell may override just one
      // of the two.
      s += RTFBorder(rtfTables, len, FCellBorderStyle, FCellBorderWidth,
                     main->FBorderColor == clNone ? FCellBorderColor : main->FBorderColor,
                     main->FBorderLightColor == clNone ? FCellBorderLightColor : main->FBorderLightColor, "cl",
                     &main->VisibleBorders());
      // RTF rows get no shading of their own here, so the table's colour is repeated on each cell
      // without one.
      const TColor shading = main->Color() != clNone ? main->Color() : FColor;
      if (shading != clNone) s += "\\clcbpat" + Num(rtfTables.GetColorIndex(shading));
      const TRVCellVAlign valign = main->GetRealVAlign();
      if (valign == rvcMiddle) s += "\\clvertalc";
      if (valign == rvcBottom) s += "\\clvertalb";
      s += extra(rv_rtfs_CellProps, r, c);
      // The last column the cell covers, kept inside the grid.
      const int k = std::min(mCol + main->ColSpan() - 1, cols - 1);
      // The right edge of the cell, including both paddings and its half of the spacing. Without a
      // style sheet, a column starting at 100 and 50 wide, with padding 2 and spacing 4, ends at
      // 150 + 4 + 2 = 156 pixels.
      const double right = len.Units(Fmt->ColStarts[size_t(k)] + Fmt->ColWidths[size_t(k)]) + 2.0 * FCellHPadding +
                           FCellHSpacing / 2.0;
      s += "\\cellx" + Num(len.Twips(RoundEven(right)) + left);
    }
    return s;
  };
  // The cell writer takes a non-const pointer, so the constness has to be cast away for the call.
  auto* ownStyleToFont = const_cast<TRVIntegerList*>(styleToFont);
  for (int r = 0; r < rows; ++r) {
    QByteArray s = "{";
    if (hidden) s += "\\v";
    s += "\\pard\\intbl";
    // Paragraph nesting counts from 1 for a top-level table, which is the default and needs no
    // keyword. A table at level 1 writes \itap2.
    if (nested) s += "\\itap" + Num(level + 1);
    if (!nested) s += rowDefinition(r);
    // Opens the row's group, which the closing brace at the end of the loop body ends; the hidden
    // mark stays inside it.
    stream.write(s);
    const QByteArray cellEnd = nested ? "\\nestcell}" : "\\cell}";
    TRVRowMainCells mains(*FRows, r);
    for (int c = 0; c < cols; ++c) {
      int mRow = 0, mCol = 0;
      TRVTableCellData* main = mains.Get(c, mRow, mCol);
      // These tests must stay the same as in rowDefinition, so that the row ends as many cells as
      // it defines.
      if (!main || mCol < c) continue;
      stream.write("{");
      // An edited cell's items are in its editor: GetRVData answers that document then.
      if (mRow == r)
        main->GetRVData()->SaveRTFToStream(stream, path, false, level + 1, clNone, nullptr, &rtfTables,
                                           ownStyleToFont, listOverrideOffsetsList1, listOverrideOffsetsList2, true,
                                           hidden);
      // Also written for the continuation of a vertically merged cell, which has no content here
      // but must still take its place.
      stream.write(cellEnd);
    }
    // The nested definition goes into a \* destination, which readers without support for nested
    // tables skip as a whole.
    if (nested)
      stream.write("{\\*\\nesttableprops" + rowDefinition(r) + "\\nestrow}");
    else
      stream.write(rowDefinition(r) + "\\row");
    stream.write("}");
  }
  if (rvData) rvData->State |= rvstRTFSkipPar;
}

// ---- DOCX

namespace {

// The grid lines between cells that write no borders of their own: one colour, the table's cell border colour.
QByteArray DocXInsideBorders(const TLengths& len, const TRVTableItemInfo& table) {
  const TRVTableBorderStyle cs = table.CellBorderStyle();
  // Inside lines have one colour for the entire table. The raised and lowered colour styles
  // qualify when both of their colours are equal.
  const bool uniform =
      cs == rvtbColor || (IsRaisedOrLoweredColor(cs) && table.CellBorderColor() == table.CellBorderLightColor());
  if (table.CellBorderWidth() <= 0 || table.CellBorderColor() == clNone || !uniform) return {};
  // DOCX gives border sizes in eighths of a point and a point is 20 twips, so 15 twips become 6.
  const QByteArray cellSz = Num(RoundEven(len.Twips(table.CellBorderWidth()) * 8 / 20.0));
  const QByteArray hex = ColorToOOXMLHex(ColorToRGB(table.CellBorderColor()));
  QByteArray s;
  for (const char* inside : {"insideH", "insideV"})
    s += QByteArray("<w:") + inside + " w:val=\"single\" w:sz=\"" + cellSz + "\" w:color=\"" + hex + "\"/>";
  return s;
}

// Builds the border element of the table or of one cell. SaveOOXML falls back on the table's
// inside lines for cells that get no element of their own.
QByteArray DocXBorders(const TLengths& len, TRVStyleLength width, TRVTableBorderStyle style, TColor color,
                       TColor light, bool isTable, const TRVBooleanRect* visible, const TRVTableItemInfo& table) {
  static const char* const kSide[] = {"left", "top", "right", "bottom"};
  if (width <= 0) {
    // Inner cells rely on the inside borders for their grid lines, with or without a border around the table.
    if (isTable) {
      const QByteArray inside = DocXInsideBorders(len, table);
      return inside.isEmpty() ? QByteArray() : "<w:tblBorders>" + inside + "</w:tblBorders>";
    }
    // A cell without borders says nil for each side; leaving the element out would let the table's
    // inside lines show through.
    QByteArray s = "<w:tcBorders>";
    for (const char* side : kSide) s += QByteArray("<w:") + side + " w:val=\"nil\"/>";
    return s + "</w:tcBorders>";
  }
  const int sz = RoundEven(len.Twips(width) * 8 / 20.0);
  const std::array<TColor, 4> colors = SideColors(style, color, light);
  const std::array<bool, 4> sides = Sides(visible);
  QByteArray s = isTable ? "<w:tblBorders>" : "<w:tcBorders>";
  for (int i = 0; i < 4; ++i) {
    const QByteArray name = QByteArray("<w:") + kSide[i];
    // A hidden side of a cell must be nil to override the table's lines, while a hidden side of
    // the table can simply be left out.
    if (!sides[size_t(i)]) {
      if (!isTable) s += name + " w:val=\"nil\"/>";
      continue;
    }
    if (style == rvtbRaised)
      s += name + " w:val=\"outset\" w:sz=\"" + Num(sz) + "\"/>";
    else if (style == rvtbLowered)
      s += name + " w:val=\"inset\" w:sz=\"" + Num(sz) + "\"/>";
    else
      s += name + " w:val=\"single\" w:sz=\"" + Num(sz) + "\" w:color=\"" + ColorToOOXMLHex(ColorToRGB(colors[size_t(i)])) +
           "\"/>";
  }
  // Added after the outer sides, whatever their visibility, because the inside lines belong to the
  // cells' border settings.
  if (isTable) s += DocXInsideBorders(len, table);
  return s + (isTable ? "</w:tblBorders>" : "</w:tcBorders>");
}

}  // namespace

void TRVTableItemInfo::SaveOOXML(QIODevice& stream, TCustomRVData* rvData, int itemNo, TRVDocXSavingData& savingData,
                                 bool hiddenParent) {
  FormatForExport(*this, rvData, itemNo);
  const TLengths len{GetRVStyle()};
  const bool hidden = Hidden || hiddenParent;
  const TParaInfo* para = TableParagraph(*this, rvData);
  TCustomRVData* root = rvData ? rvData->GetAbsoluteRootData() : nullptr;
  auto extra = [&](TRVDocXSaveArea area, int row, int col) {
    return root ? root->GetExtraDocXCode(area, this, row, col) : QByteArray();
  };
  const int rows = RowCount(), cols = ColCount();
  QByteArray s = "<w:tbl><w:tblPr>";
  // Zero means no set width, so the laid-out pixel width is used. Percentages are in fiftieths:
  // -100 becomes 5000.
  if (FBestWidth == 0)
    s += "<w:tblW w:w=\"" + Num(TRVStyle::PixelsToTwips(Fmt->FWidth)) + "\" w:type=\"dxa\"/>";
  else if (FBestWidth < 0)
    s += "<w:tblW w:w=\"" + Num(-FBestWidth * 50) + "\" w:type=\"pct\"/>";
  else
    s += "<w:tblW w:w=\"" + Num(len.Twips(FBestWidth)) + "\" w:type=\"dxa\"/>";
  if (para && para->Alignment == rvaRight) s += "<w:jc w:val=\"right\"/>";
  if (para && para->Alignment == rvaCenter) s += "<w:jc w:val=\"center\"/>";
  s += DocXBorders(len, FBorderWidth, FBorderStyle, FBorderColor, FBorderLightColor, true, &FVisibleBorders, *this);
  const QByteArray h = Num(len.Twips(FCellHPadding)), v = Num(len.Twips(FCellVPadding));
  s += "<w:tblCellMar><w:top w:w=\"" + v + "\" w:type=\"dxa\"/><w:left w:w=\"" + h +
       "\" w:type=\"dxa\"/><w:bottom w:w=\"" + v + "\" w:type=\"dxa\"/><w:right w:w=\"" + h +
       "\" w:type=\"dxa\"/></w:tblCellMar>";
  // One value serves both directions, so it is the mean of the two spacings, halved: 30 and 30
  // twips give 60 / 4 = 15. Zero and negative results write nothing.
  const int spacing = RoundEven(len.Twips(FCellHSpacing + FCellVSpacing) / 4.0);
  if (spacing > 0) s += "<w:tblCellSpacing w:w=\"" + Num(spacing) + "\" w:type=\"dxa\"/>";
  if (para && para->LeftIndent != 0) s += "<w:tblInd w:w=\"" + Num(len.Twips(para->LeftIndent)) + "\" w:type=\"dxa\"/>";
  if (FColor != clNone)
    s += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + ColorToOOXMLHex(ColorToRGB(FColor)) + "\"/>";
  s += extra(rv_docxs_TableProps, -1, -1) + "</w:tblPr><w:tblGrid>";
  // Grid columns include the padding on both sides and the spacing. The laid-out width is in
  // pixels and must become style units before those are added.
  for (int c = 0; c < cols; ++c)
    s += "<w:gridCol w:w=\"" +
         Num(len.Twips(len.Units(Fmt->ColWidths[size_t(c)]) + 2 * FCellHPadding + FCellHSpacing)) + "\"/>";
  s += "</w:tblGrid>";
  stream.write(s);
  // True for cell styles that DocXInsideBorders cannot draw with one colour. It then writes no
  // inside lines, so each cell has to carry its own borders.
  const bool hasInside = FCellBorderStyle == rvtbRaised || FCellBorderStyle == rvtbLowered ||
                         (IsRaisedOrLoweredColor(FCellBorderStyle) && FCellBorderColor != FCellBorderLightColor);
  for (int r = 0; r < rows; ++r) {
    TRVTableRow* row = FRows->GetItem(r);
    QByteArray props;
    if (r < FHeadingRowCount) props += "<w:tblHeader/>";
    // As in RTF, rows that may not split over pages are each kept together.
    if (row->KeepTogether() || !(FPrintOptions & rvtoRowsSplit)) props += "<w:cantSplit/>";
    // The "atLeast" rule lets a row grow with its content; a row without a best height gets no
    // height element.
    if (row->GetBestHeight() > 0)
      props += "<w:trHeight w:val=\"" + Num(len.Twips(row->GetBestHeight())) + "\" w:hRule=\"atLeast\"/>";
    if (hidden) props += "<w:hidden/>";
    props += extra(rv_docxs_RowProps, r, -1);
    stream.write("<w:tr>" + (props.isEmpty() ? QByteArray() : "<w:trPr>" + props + "</w:trPr>"));
    TRVRowMainCells mains(*FRows, r);
    for (int c = 0; c < cols; ++c) {
      int mRow = 0, mCol = 0;
      TRVTableCellData* main = mains.Get(c, mRow, mCol);
      // Columns after the first of a spanning cell are skipped, since its gridSpan already
      // accounts for them.
      if (!main || mCol < c) continue;
      const bool own = mRow == r;
      QByteArray tc;
      // A bare vMerge continues the cell from the row above, and "restart" begins a new merged
      // cell where it starts.
      if (!own) tc += "<w:vMerge/>";
      if (own && main->RowSpan() > 1) tc += "<w:vMerge w:val=\"restart\"/>";
      const TRVHTMLLength bw = main->BestWidth();
      if (bw == 0) {
        tc += "<w:tcW w:w=\"0\" w:type=\"auto\"/>";
      } else if (bw < 0) {
        tc += "<w:tcW w:w=\"" + Num(-bw * 50) + "\" w:type=\"pct\"/>";
      } else {
        // The stored width covers the content alone, so padding and border are added on both
        // sides: width 100, padding 2 and border 1 give 106. Negative spacing makes cells overlap
        // and is taken off again.
        int w = len.Twips(2 * (FCellHPadding + FCellBorderWidth) + bw);
        if (FCellHSpacing < 0) w += len.Twips(FCellHSpacing);
        tc += "<w:tcW w:w=\"" + Num(w) + "\" w:type=\"dxa\"/>";
      }
      // Written for continuation cells too, so that each row covers the same grid columns.
      if (main->ColSpan() > 1) tc += "<w:gridSpan w:val=\"" + Num(main->ColSpan()) + "\"/>";
      if (own) {
        // The cell's own alignment wins, and the row's applies when the cell has the default.
        TRVCellVAlign valign = main->VAlign();
        if (valign == rvcVDefault) valign = row->VAlign();
        if (valign == rvcMiddle) tc += "<w:vAlign w:val=\"center\"/>";
        if (valign == rvcBottom) tc += "<w:vAlign w:val=\"bottom\"/>";
        if (FCellBorderWidth > 0) {
          // Cells on the outer edge write their own borders, since the inside lines run only
          // between cells. With 4 rows, a cell in row 2 spanning 2 rows reaches 2 + 2 = 4 and
          // counts as an edge.
          const bool edge = r == 0 || c == 0 || r + main->RowSpan() >= rows || c + main->ColSpan() >= cols;
          const bool allVisible = main->VisibleBorders().IsAllEqual(true);
          bool needed = edge || !allVisible || hasInside;
          // Against the colour of the inside borders that draw an inner cell's lines otherwise.
          if (!needed && FCellBorderStyle == rvtbColor)
            needed = main->FBorderColor != clNone && main->FBorderColor != FCellBorderColor;
          // Here a difference in either of the cell's two colours is enough to need its own
          // borders.
          if (!needed && IsRaisedOrLoweredColor(FCellBorderStyle))
            needed = (main->FBorderColor != clNone && main->FBorderColor != FCellBorderColor) ||
                     (main->FBorderLightColor != clNone && main->FBorderLightColor != FCellBorderLightColor);
          if (needed)
            tc += DocXBorders(len, FCellBorderWidth, FCellBorderStyle,
                              main->FBorderColor == clNone ? FCellBorderColor : main->FBorderColor,
                              main->FBorderLightColor == clNone ? FCellBorderLightColor : main->FBorderLightColor,
                              false, &main->VisibleBorders(), *this);
        }
        const TRVDocRotation rotation = main->GetRotation();
        if (rotation == rvrot90) tc += "<w:textDirection w:val=\"tbRl\"/>";
        if (rotation == rvrot270) tc += "<w:textDirection w:val=\"btLr\"/>";
        const TColor shading = main->Color() != clNone ? main->Color() : FColor;
        if (shading != clNone)
          tc += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + ColorToOOXMLHex(ColorToRGB(shading)) + "\"/>";
        tc += extra(rv_docxs_CellProps, r, c);
      }
      stream.write("<w:tc>" + (tc.isEmpty() ? QByteArray() : "<w:tcPr>" + tc + "</w:tcPr>"));
      // A continuation cell holds no content of its own, but DOCX requires at least one paragraph
      // in a cell, hence the empty one.
      if (own)
        main->GetRVData()->SaveOOXMLDocumentToStream(stream, QString(), false, false, true, hidden, clNone, nullptr,
                                                     savingData);
      else
        stream.write("<w:p/>");
      stream.write("</w:tc>");
    }
    // The table's checkpoint is written once, within the first row and after its cells.
    if (r == 0 && Checkpoint && rvData) stream.write(rvData->GetOOXMLCheckpointStr(Checkpoint, savingData));
    stream.write("</w:tr>");
  }
  stream.write("</w:tbl>");
}

// ---- HTML

namespace {

// Null for the default alignment, which makes the callers leave the attribute out.
const char* VAlignName(TRVCellVAlign v) {
  switch (v) {
    case rvcTop: return "top";
    case rvcMiddle: return "middle";
    case rvcBottom: return "bottom";
    default: return nullptr;
  }
}

}  // namespace

void TRVTableItemInfo::SaveToHTML(QIODevice& stream, TCustomRVData* rvData, int itemNo, const TRVRawByteString&,
                                  const QString& path, const QString& imgSavePrefix, int& imgSaveNo,
                                  TColor currentFileColor, TRVSaveOptions saveOptions, bool useCSS,
                                  TRVHTMLBulletList& bullets, const TRVHTMLListCSSList* listBullets) {
  const TRVStyle* style = GetRVStyle();
  const TLengths len{style};
  // css allows style attributes at all, while useCSS also replaces the old presentational
  // attributes such as bgcolor. cssSizes moves cell sizes into the style and needs useCSS.
  const bool css = useCSS || saveOptions.Has(rvsoForceNonTextCSS);
  const bool cssSizes = useCSS && (saveOptions.Has(rvsoXHTML) || saveOptions.Has(rvsoMarkersAsText));
  // Cell content is saved as the middle part of a page, so that no page start or end lands inside
  // a cell.
  TRVSaveOptions cellOptions = saveOptions;
  cellOptions.Set(rvsoMiddleOnly, true);
  cellOptions.Set(rvsoFirstOnly, false);
  cellOptions.Set(rvsoLastOnly, false);
  // HTML has one cellspacing for both directions, so the mean is used: 2 and 3 give 2.5, rounded
  // to 2. A negative mean later turns into collapsed borders.
  const int spacing = RoundEven((FCellVSpacing + FCellHSpacing) / 2.0);
  const TParaInfo* para = TableParagraph(*this, rvData);
  // An empty value, or one equal to the given default, produces no attribute.
  auto attr = [&](const char* name, const QByteArray& value, const QByteArray& def = QByteArray()) {
    if (value.isEmpty() || value == def) return QByteArray();
    return QByteArray(" ") + name + "=" + QuoteHTMLAttribute(value, saveOptions);
  };
  // A percentage keeps its double quotes whatever the options say.
  auto lengthAttr = [&](const char* name, TRVHTMLLength v) {
    // Zero means automatic and is left out, a negative value is a percentage, and a positive one
    // is converted to pixels.
    if (v == 0) return QByteArray();
    if (v < 0) return QByteArray(" ") + name + "=\"" + Num(-v) + "%\"";
    return attr(name, Num(len.Pixels(v)));
  };
  auto cssLength = [&](TRVHTMLLength v) { return v < 0 ? Num(-v) + "%" : len.CSS(v); };
  auto color = [&](TColor c) { return c == clNone ? QByteArray() : ColorToHTMLA(c, true); };
  // Finds the address of a background image, saving the picture if needed. An empty result means
  // there is no image to refer to.
  auto imageURL = [&](const TRVBackground* background, const QString& fileName, TColor c) {
    if (!background || !background->Visible()) return QByteArray();
    // Without a colour behind the image, the colour of the page being written is passed on
    // instead.
    if (c == clNone) c = currentFileColor;
    auto ownFile = [&]() {
      return !fileName.isEmpty() && saveOptions.Has(rvsoUseItemImageFileNames) ? MakeRelativePath(path, fileName)
                                                                              : QString();
    };
    QString location = ownFile();
    bool doDefault = true;
    // The handler may supply a location and clear doDefault. If it leaves doDefault set, the
    // location is worked out afresh below and its value is dropped.
    if (rvData) rvData->HTMLSaveImage(rvData, itemNo, path, c, location, doDefault);
    if (doDefault) {
      location = ownFile();
      // The picture is written out only when the item's own file name cannot be used; imgSaveNo
      // carries the numbering on from image to image.
      if (location.isEmpty() && rvData)
        location = rvData->DoSavePicture(rvsfHTML, rvData, itemNo, imgSavePrefix, path, imgSaveNo,
                                         saveOptions.Has(rvsoOverrideImages), c, *background->Image);
    }
    if (location.isEmpty()) return QByteArray();
    return UnicodeToHTMLTextRef(EscapeHTMLTextW(BackslashToSlash(location)), saveOptions,
                                style ? style->DefCodePage : 0);
  };
  // Puts one space between declarations and skips empty ones, so callers can pass optional parts
  // without testing them.
  auto join = [](QByteArray& s, const QByteArray& d) {
    if (d.isEmpty()) return;
    if (!s.isEmpty()) s += ' ';
    s += d;
  };
  // The cells' declaration is written with a space before its colon.
  auto borderColors = [&](TRVTableBorderStyle st, TColor c, TColor light, const char* colon) {
    // CSS lists the sides as top, right, bottom, left, unlike SideColors. Raised is therefore
    // light, dark, dark, light, and lowered is the reverse.
    if (st == rvtbRaisedColor)
      return QByteArray("border-color") + colon + " " + ColorToHTMLA(light) + " " + ColorToHTMLA(c) + " " +
             ColorToHTMLA(c) + " " + ColorToHTMLA(light) + "; border-style: solid;";
    return QByteArray("border-color") + colon + " " + ColorToHTMLA(c) + " " + ColorToHTMLA(light) + " " +
           ColorToHTMLA(light) + " " + ColorToHTMLA(c) + "; border-style: solid;";
  };
  auto noneSides = [](const TRVBooleanRect& visible) {
    // Each part starts with a space, and the final trim drops the first one because join adds its
    // own.
    QByteArray s;
    if (!visible.Top) s += " border-top: none;";
    if (!visible.Right) s += " border-right: none;";
    if (!visible.Bottom) s += " border-bottom: none;";
    if (!visible.Left) s += " border-left: none;";
    return s.trimmed();
  };

  const QByteArray tableImage = FBackground ? imageURL(FBackground.get(), FBackgroundImageFileName, FColor) : QByteArray();
  QByteArray tableStyle;
  if (css) {
    if (FBorderWidth <= 0) {
      join(tableStyle, "border-width: 0px;");
    } else {
      // The raised style needs nothing here, since browsers draw a table with a border attribute
      // as outset.
      if (FBorderStyle == rvtbLowered) join(tableStyle, "border-style: inset;");
      if (FBorderStyle == rvtbColor && useCSS)
        join(tableStyle, "border-color: " + ColorToHTMLA(FBorderColor) + "; border-style: solid;");
      if (IsRaisedOrLoweredColor(FBorderStyle))
        join(tableStyle, borderColors(FBorderStyle, FBorderColor, FBorderLightColor, ":"));
      // The border attribute below carries whole pixels, so the style repeats the width only when
      // a fraction would be lost.
      if (!len.WholePixels(FBorderWidth)) join(tableStyle, "border-width: " + len.CSS(FBorderWidth) + ";");
    }
    if (BackgroundStyle() == rvbsStretched) join(tableStyle, "background-size: 100% 100%; background-repeat: no-repeat;");
    if (BackgroundStyle() == rvbsCentered)
      join(tableStyle, "background-position: center center; background-repeat: no-repeat;");
    if (useCSS && !tableImage.isEmpty()) join(tableStyle, "background-image: url('" + tableImage + "');");
    if (FColor != clNone) join(tableStyle, "background-color: " + ColorToHTMLA(FColor) + ";");
    if (spacing < 0) join(tableStyle, "border-collapse: collapse;");
    // Has to come after the border style and colour: a later declaration wins, so an earlier
    // "none" would be undone by "border-style: solid".
    if (FBorderWidth > 0) join(tableStyle, noneSides(FVisibleBorders));
    if (para && para->Alignment == rvaRight) join(tableStyle, "margin: 0px 0px 0px auto;");
    if (para && para->Alignment == rvaCenter) join(tableStyle, "margin: 0px auto;");
  }
  QByteArray s = "<table" + lengthAttr("width", FBestWidth);
  // A zero border attribute would also switch off the cells' lines. When only the cells have
  // borders it is set to 1, and the zero border-width in the style hides the table's own frame.
  const int border = css && FBorderWidth <= 0 && FCellBorderWidth != 0 ? 1 : len.Pixels(FBorderWidth);
  s += " border=" + QuoteHTMLAttribute(Num(border), saveOptions);
  s += attr("cellpadding", Num(len.Pixels(CellPadding())));
  if (!useCSS) {
    if (FBorderStyle == rvtbColor) s += attr("bordercolor", color(FBorderColor));
    if (FBorderStyle == rvtbRaisedColor)
      s += attr("bordercolorlight", color(FBorderLightColor)) + attr("bordercolordark", color(FBorderColor));
    // Lowered swaps the two attributes, so that the shaded colour falls on the left and top.
    if (FBorderStyle == rvtbLoweredColor)
      s += attr("bordercolorlight", color(FBorderColor)) + attr("bordercolordark", color(FBorderLightColor));
  }
  s += attr("cellspacing", Num(len.Pixels(spacing)));
  if (!useCSS) {
    s += attr("bgcolor", color(FColor));
    if (!tableImage.isEmpty()) s += " background=\"" + tableImage + "\"";
  }
  if (!tableStyle.isEmpty()) s += " style=\"" + tableStyle + "\"";
  stream.write(s + ">\r\n");

  // The cell border CSS shared by the cells without border colours of their own.
  auto cellBorderCSS = [&](TColor c, TColor light) {
    QByteArray b;
    // A table with a border attribute already gives its cells lines one pixel wide, so the width
    // can be left out. Table 3 and cell 1 leave it out; table 0 and cell 1 write it.
    const bool thin = (FBorderWidth == FCellBorderWidth && len.Pixels(FCellBorderWidth) <= 1) ||
                      (len.Pixels(FCellBorderWidth) == 1 && len.Pixels(FBorderWidth) >= 2);
    if (!(thin && len.WholePixels(FCellBorderWidth))) join(b, "border-width : " + len.CSS(FCellBorderWidth) + ";");
    if (FCellBorderWidth > 0) {
      // Cells always name their style, since they do not take it from the table.
      switch (FCellBorderStyle) {
        case rvtbRaised: join(b, "border-style: outset;"); break;
        case rvtbLowered: join(b, "border-style: inset;"); break;
        case rvtbColor: join(b, "border-color: " + ColorToHTMLA(c) + "; border-style: solid;"); break;
        default: join(b, borderColors(FCellBorderStyle, c, light, " :")); break;
      }
    }
    return b;
  };
  // Built once here; a cell with either colour set builds its own below.
  const QByteArray commonCellBorder = css ? cellBorderCSS(FCellBorderColor, FCellBorderLightColor) : QByteArray();
  const int rows = RowCount(), cols = ColCount();
  for (int r = 0; r < rows; ++r) {
    TRVTableRow* row = FRows->GetItem(r);
    const char* rowAlign = VAlignName(row->VAlign());
    stream.write("<tr" + (rowAlign ? attr("valign", rowAlign) : QByteArray()) + ">\r\n");
    for (int c = 0; c < cols; ++c) {
      TRVTableCellData* cell = GetCell(r, c);
      // A position covered by a span gets no td, because the colspan or rowspan of the covering
      // cell already fills it.
      if (!cell) continue;
      // The colour that really lies behind the cell's content, passed on to the image and to the
      // nested document as their background.
      const TColor effective = GetCellColor(cell);
      const QByteArray cellImage =
          cell->FBackground ? imageURL(cell->FBackground.get(), cell->FBackgroundImageFileName, effective) : QByteArray();
      QByteArray td = "<td" + attr("colspan", Num(cell->ColSpan()), "1") + attr("rowspan", Num(cell->RowSpan()), "1");
      // Sizes go either here or into the style further down, never into both.
      if (!(useCSS && cssSizes)) td += lengthAttr("width", cell->BestWidth()) + lengthAttr("height", cell->BestHeight());
      if (const char* a = VAlignName(cell->VAlign())) td += attr("valign", a);
      if (!useCSS) {
        // A cell with the table's own colour needs no attribute; the table's bgcolor shows through
        // it.
        td += attr("bgcolor", color(cell->Color()), color(FColor));
        if (!cellImage.isEmpty()) td += " background=\"" + cellImage + "\"";
      }
      if (css) {
        QByteArray cs = cell->FBorderColor == clNone && cell->FBorderLightColor == clNone
                            ? commonCellBorder
                            : cellBorderCSS(cell->FBorderColor == clNone ? FCellBorderColor : cell->FBorderColor,
                                            cell->FBorderLightColor == clNone ? FCellBorderLightColor
                                                                              : cell->FBorderLightColor);
        const TRVItemBackgroundStyle bs = cell->BackgroundStyle();
        if (bs == rvbsStretched)
          join(cs, "background-size: 100%; background-repeat: no-repeat;");
        else if (bs == rvbsCentered)
          join(cs, "background-position: center center; background-repeat: no-repeat;");
        else if (BackgroundStyle() == rvbsStretched || BackgroundStyle() == rvbsCentered)
          join(cs, "background-position: left top; background-repeat: repeat;");
        if (useCSS && !cellImage.isEmpty()) join(cs, "background-image: url('" + cellImage + "');");
        // After the cell's border style, for the same reason as on the table.
        if (FCellBorderWidth > 0) join(cs, noneSides(cell->VisibleBorders()));
        if (cell->Color() != FColor && cell->Color() != clNone)
          join(cs, "background-color: " + ColorToHTMLA(cell->Color()) + ";");
        if (cssSizes) {
          if (cell->BestWidth() != 0) join(cs, "width: " + cssLength(cell->BestWidth()) + ";");
          if (cell->BestHeight() != 0) join(cs, "height: " + cssLength(cell->BestHeight()) + ";");
        }
        if (!cs.isEmpty()) td += " style=\"" + cs + "\"";
      }
      stream.write(td + ">");
      TCustomRVData* content = cell->GetRVData();
      // An empty cell gets a line break, which gives it the height of a line in the browser.
      if (!cell->HasData(true)) {
        stream.write("<br" + XHTMLEmptyTagEnd(saveOptions) + ">\r\n");
      } else if (useCSS) {
        // The CSS writer takes the background twice, once as a variable of its own, and also
        // receives the list styles that the plain writer below has no place for.
        TColor fileColor = effective;
        content->SaveHTMLToStreamEx(stream, path, QString(), imgSavePrefix, QString(), QString(), QString(),
                                    cellOptions, effective, fileColor, imgSaveNo, 0, 0, 0, 0, nullptr, &bullets,
                                    const_cast<TRVHTMLListCSSList*>(listBullets));
      } else {
        content->SaveHTMLToStream(stream, path, QString(), imgSavePrefix, cellOptions, effective, imgSaveNo, 0, 0,
                                  0, 0, nullptr, &bullets);
      }
      stream.write("</td>\r\n");
    }
    stream.write("</tr>\r\n");
  }
  stream.write("</table>\r\n");
}

// ---- Plain text

namespace {

// Encodes separators the same way as the cell text around them, so that a stream never mixes two
// encodings.
QByteArray EncodeText(const QString& s, bool unicode, TRVCodePage codePage) {
  return unicode ? StringToRawUnicode(s) : UnicodeToCodePage(codePage, s);
}

// Collects the cell's text through a memory buffer and decodes it with the encoding it was written
// in. Without unicode, characters that the code page lacks do not survive the trip.
QString CellText(TRVTableCellData* cell, int lineWidth, bool textOnly, bool unicode, TRVCodePage codePage) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  cell->GetRVData()->SaveTextToStream(QString(), buffer, lineWidth, false, textOnly, unicode, false, codePage,
                                      false);
  return unicode ? RawUnicodeToString(bytes) : CodePageToUnicode(codePage, bytes);
}

// Zero asks for the style's default code page; without a style sheet it stays zero.
TRVCodePage TextCodePage(const TRVStyle* style, TRVCodePage codePage) {
  return codePage == 0 && style ? style->DefCodePage : codePage;
}

}  // namespace

// Separators stand between columns and rows, not after the last. A covered position adds no text
// but keeps its separator, so a row of 3 columns has 2 separators however its cells are merged.
QString TRVTableItemInfo::AsText(int lineWidth, TCustomRVData*, const TRVRawByteString&, bool textOnly, bool unicode,
                                 TRVCodePage codePage) const {
  codePage = TextCodePage(GetRVStyle(), codePage);
  const int rows = RowCount(), cols = ColCount();
  QString text;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (TRVTableCellData* cell = GetCell(r, c)) text += CellText(cell, lineWidth, textOnly, unicode, codePage);
      if (c < cols - 1) text += FTextColSeparator;
    }
    if (r < rows - 1) text += FTextRowSeparator;
  }
  return text;
}

// Writes the selected cells straight to the stream. Unlike AsText, it separates only the cells it
// writes, and ends each row that had any, the last one included. With columns 1 and 3 selected, a
// row holds two texts and one column separator.
void TRVTableItemInfo::SaveTextSelection(QIODevice& stream, TCustomRVData*, int lineWidth, const QString&,
                                         bool textOnly, bool unicode, TRVCodePage codePage) {
  codePage = TextCodePage(GetRVStyle(), codePage);
  for (int r = 0; r < RowCount(); ++r) {
    // Set once the row has output; it places the column separator before the second and later
    // cells and keeps rows without selected cells from leaving blank lines.
    bool wrote = false;
    for (int c = 0; c < ColCount(); ++c) {
      TRVTableCellData* cell = GetCell(r, c);
      if (!cell || !IsCellSelected(r, c)) continue;
      if (wrote) stream.write(EncodeText(FTextColSeparator, unicode, codePage));
      cell->GetRVData()->SaveTextToStream(QString(), stream, lineWidth, false, textOnly, unicode, false, codePage,
                                          false);
      wrote = true;
    }
    if (wrote) stream.write(EncodeText(FTextRowSeparator, unicode, codePage));
  }
}

}  // namespace tavrino::rv
