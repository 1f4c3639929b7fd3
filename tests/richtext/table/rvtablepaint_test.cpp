/*
 * Paints small tables into in-memory images and compares exact pixels, or the presence of a
 * colour, with what the table's options, borders and selection call for. A typical test builds a
 * table in a TTableViewer, calls Format, paints through PaintDoc and reads the image with At or
 * HasColor against Rgb. Probe points come from cell and row positions, so Format has to run before
 * they are read; colours and display options can change afterwards and need only another painting.
 * Some tests call DrawBorder or PaintTable directly, or count calls of OnDrawBorder. Others check
 * selection bounds and the row search without painting, and the picture tests save images for
 * viewing.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <map>
#include <QImage>

#include "platform/base/colors.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "rvtablehost.h"
#include "testsupport.h"

using namespace tavrino::rv;
using namespace tavrino::rv::test;
using tavrino::ToQRgb;
using tavrino::test::OutputPath;
namespace tv = tavrino;

namespace {

// The document painted over its background colour at the canvas origin.
QImage PaintDoc(TTableViewer& v, int w, int h, bool printing = false) {
  QImage image(w, h, QImage::Format_RGB32);
  // The background is filled here, before the document is painted, so whatever the table leaves
  // unpainted reads as v.Color.
  image.fill(ToQRgb(v.Color));
  TCanvas canvas(&image);
  // The empty rectangle sets no clip, and the last two arguments span the items from 0 to
  // ItemCount() - 1. The printing flag is passed on so that a test can compare the same document
  // on the screen and in print.
  v.RVData->PaintTo(canvas, QRect(), false, false, false, printing, true, 0, 0, 0, v.ItemCount() - 1);
  return image;
}

// QImage::pixel returns an opaque alpha of 0xFF for this format. Masking it here and in Rgb leaves
// the colour alone to be compared, and makes a black pixel equal to plain 0.
QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
QRgb Rgb(tv::TColor c) { return ToQRgb(c) & 0xFFFFFF; }

// The match is exact, so blended edge pixels do not count. A test that expects false therefore
// needs a colour that nothing else in its document uses.
bool HasColor(const QImage& image, tv::TColor c) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (At(image, x, y) == Rgb(c)) return true;
  return false;
}

TEST(TablePaint, ATransparentTableShowsTheDocumentBackground) {
  TTableViewer v(200, 100);
  v.Color = tv::clYellow;
  TRVTableItemInfo* t = v.AddTable(1, 2);
  v.Format();
  // The probe lies 2 pixels inside the right edge of the second cell and 3 below its top, so it
  // reads the background and not text, which starts at the left.
  const int x = t->Cells(0, 1)->Left() + t->Cells(0, 1)->Width() - 2, y = t->Cells(0, 1)->Top() + 3;
  EXPECT_EQ(At(PaintDoc(v, 200, 100), x, y), Rgb(tv::clWindow));
  // With clNone the table fills nothing and the yellow fill from PaintDoc shows through. The
  // cell's own red, set next, is painted even though the table stays transparent.
  t->SetColor(tv::clNone);
  EXPECT_EQ(At(PaintDoc(v, 200, 100), x, y), Rgb(tv::clYellow));
  t->Cells(0, 1)->SetColor(tv::clRed);
  EXPECT_EQ(At(PaintDoc(v, 200, 100), x, y), Rgb(tv::clRed));
}

TEST(TablePaint, ARaisedBorderOnTheHighlightColourDrawsItsLightSideInButtonFace) {
  TTableViewer v(200, 100);
  TRVTableItemInfo* t = v.AddTable(1, 1);
  // A light side in the highlight colour would vanish on a background of that same colour, so that
  // case expects the button face. The yellow background is the ordinary case and keeps the
  // highlight.
  const struct {
    tv::TColor background, light;
  } cases[] = {{tv::clBtnHighlight, tv::clBtnFace}, {tv::clYellow, tv::clBtnHighlight}};
  for (const auto& c : cases) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    TCanvas canvas(&image);
    // The far edges of the rectangle are exclusive. With 5 to 30 and a width of 2, the left side
    // takes x = 5 and 6 and the right side x = 28 and 29, which is where the probes below look.
    // The red and blue arguments must not show there, as a raised border takes system colours.
    t->DrawBorder(canvas, 5, 5, 30, 30, 2, tv::clRed, tv::clBlue, c.background, rvtbRaised, false, TRVBooleanRect(), -1,
                  -1, false, false, rvcmColor, QRect(), *v.StyleSheet);
    EXPECT_EQ(At(image, 10, 5), Rgb(c.light));
    EXPECT_EQ(At(image, 6, 10), Rgb(c.light)) << "the second line of the left side";
    EXPECT_EQ(At(image, 10, 29), Rgb(tv::clBtnShadow));
    EXPECT_EQ(At(image, 28, 10), Rgb(tv::clBtnShadow));
    EXPECT_EQ(At(image, 10, 10), 0u) << "the inside stays";
  }
}

TEST(TablePaint, GridLinesShowOnlyWhenTheDocumentAsksAndNeverInPrint) {
  TTableViewer v(200, 100);
  v.StyleSheet->GridReadOnlyStyle = tv::psSolid;
  v.StyleSheet->GridReadOnlyColor = tv::clRed;
  // The option is cleared explicitly so that the first check does not depend on the viewer's
  // defaults. Red is used for the grid alone, so finding it anywhere means that a grid line was
  // drawn.
  v.Options &= ~TRVOptions(rvoShowGridLines);
  TRVTableItemInfo* t = v.AddTable(2, 2);
  v.Format();
  EXPECT_FALSE(HasColor(PaintDoc(v, 200, 100), tv::clRed));
  v.Options |= rvoShowGridLines;
  const QImage shown = PaintDoc(v, 200, 100);
  const TRVTableCellData* cell = t->Cells(1, 1);
  EXPECT_EQ(At(shown, cell->Left() + 5, cell->Top()), Rgb(tv::clRed)) << "the cell's top edge";
  EXPECT_EQ(At(shown, cell->Left(), cell->Top() + 5), Rgb(tv::clRed)) << "the cell's left edge";
  // The document option is still on here: printing alone suppresses the grid. In the last check
  // the table's own option does so on the screen.
  EXPECT_FALSE(HasColor(PaintDoc(v, 200, 100, true), tv::clRed));
  t->SetOptions(t->Options() | rvtoHideGridLines);
  EXPECT_FALSE(HasColor(PaintDoc(v, 200, 100), tv::clRed));
}

TEST(TablePaint, ABorderHandlerThatDeclinesTheDefaultRemovesBorderAndGridLine) {
  TTableViewer v(200, 100);
  v.StyleSheet->GridReadOnlyStyle = tv::psSolid;
  v.StyleSheet->GridReadOnlyColor = tv::clRed;
  v.Options |= rvoShowGridLines;
  TRVTableItemInfo* t = v.AddTable(1, 2);
  t->SetBorderWidth(2);
  t->SetBorderStyle(rvtbColor);
  t->SetBorderColor(tv::clBlue);
  // A hidden side of a cell border leaves room for a grid line, so one painting holds both blue
  // borders and a red line for the handler to suppress.
  t->Cells(0, 0)->FVisibleBorders.Left = false;
  t->SetCellBorderWidth(1);
  v.Format();
  const QImage drawn = PaintDoc(v, 200, 100);
  EXPECT_TRUE(HasColor(drawn, tv::clBlue));
  EXPECT_TRUE(HasColor(drawn, tv::clRed)) << "the invisible left side is a grid line";
  int calls = 0;
  // The handler is installed after the first painting, so the count covers the second one alone.
  // Setting doDefault to false has to stop the grid line of the hidden side as well as the border
  // itself.
  t->OnDrawBorder = [&](TRVTableItemInfo*, TCanvas&, int, int, int, int, TRVStyleLength, tv::TColor, tv::TColor,
                        tv::TColor, TRVTableBorderStyle, bool, const TRVBooleanRect&, int row, int col, bool& doDefault) {
    ++calls;
    doDefault = false;
  };
  const QImage declined = PaintDoc(v, 200, 100);
  EXPECT_EQ(calls, 3) << "the outer border and two cells";
  EXPECT_FALSE(HasColor(declined, tv::clBlue));
  EXPECT_FALSE(HasColor(declined, tv::clRed));
}

// Painting from a clip whose top lies inside the table starts at the row there: a merged cell reaching into it
// from above is painted first, then every cell of the row, each once.
TEST(TablePaint, FromARowInsideTheTableEachCellIsPaintedOnce) {
  TTableViewer v(300, 300);
  TRVTableItemInfo* t = v.AddTable(4, 2);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 2; ++c) SetCellText(t->Cells(r, c), QStringLiteral("ab"));
  // The cell (0, 1) becomes one column wide and two rows high, so it covers (1, 1) and reaches
  // into the row where painting will start.
  t->MergeCells(0, 1, 1, 2, false);
  v.Format();
  // Counts are kept by row and column, so comparing the whole map reveals a cell painted twice, a
  // cell left out and a cell that should not have been painted.
  std::map<std::pair<int, int>, int> painted;
  t->OnDrawBorder = [&](TRVTableItemInfo*, TCanvas&, int, int, int, int, TRVStyleLength, tv::TColor, tv::TColor,
                        tv::TColor, TRVTableBorderStyle, bool, const TRVBooleanRect&, int row, int col,
                        bool&) { ++painted[{row, col}]; };
  QImage image(300, 100, QImage::Format_RGB32);
  TCanvas canvas(&image);
  // The clip starts 3 pixels below the top of row 1, so row 0 lies above it except for the merged
  // cell.
  v.RVData->PaintTo(canvas, QRect(0, t->Fmt->RowStarts[1] + 3, 300, 100), false, false, false, false, true, 0, 0, 0,
                    v.ItemCount() - 1);
  // The key (-1, -1) is the table's outer border. (0, 0) is absent because it ends above the clip,
  // and (1, 1) because the merged cell covers it.
  EXPECT_EQ(painted, (std::map<std::pair<int, int>, int>{
                         {{-1, -1}, 1}, {{0, 1}, 1}, {{1, 0}, 1}, {{2, 0}, 1}, {{2, 1}, 1}, {{3, 0}, 1}, {{3, 1}, 1}}));
}

// A row that starts a new page is marked on the screen as a page break of the text is, when the document shows
// its page breaks; never in print.
TEST(TablePaint, ARowStartingANewPageIsMarkedWhereTheDocumentShowsPageBreaks) {
  TTableViewer v(200, 120);
  v.StyleSheet->PageBreakColor = tv::clRed;
  TRVTableItemInfo* t = v.AddTable(3, 1);
  t->Rows()[1]->FPageBreakBefore = true;
  v.Format();
  const int y = t->Fmt->RowStarts[1];
  // Scans one pixel line across the full width, as the mark need not cover all of it.
  auto markedAt = [&](const QImage& image, int row) {
    for (int x = 0; x < image.width(); ++x)
      if (At(image, x, row) == Rgb(tv::clRed)) return true;
    return false;
  };
  v.Options &= ~TRVOptions(rvoShowPageBreaks);
  EXPECT_FALSE(HasColor(PaintDoc(v, 200, 120), tv::clRed));
  v.Options |= rvoShowPageBreaks;
  const QImage shown = PaintDoc(v, 200, 120);
  // The mark sits on the pixel line before the row's start, hence y - 1. The same place above row
  // 2 must stay clear, since only row 1 starts a page.
  EXPECT_TRUE(markedAt(shown, y - 1)) << "just above the row";
  EXPECT_FALSE(markedAt(shown, t->Fmt->RowStarts[2] - 1)) << "the next row goes on on the same page";
  EXPECT_FALSE(HasColor(PaintDoc(v, 200, 120, true), tv::clRed));
}

TEST(TablePaint, CellBackgroundsFillUnderTheBordersOnlyWhenAsked) {
  TTableViewer v(200, 100);
  TRVTableItemInfo* t = v.AddTable(1, 1);
  t->SetCellBorderWidth(2);
  t->SetCellBorderStyle(rvtbColor);
  // A border colour of clNone paints nothing over the border area, so the pixel there shows
  // whether the cell's background was extended under it.
  t->SetCellBorderColor(tv::clNone);
  t->Cells(0, 0)->SetColor(tv::clRed);
  v.Format();
  const TRVTableCellData* cell = t->Cells(0, 0);
  // One pixel left of the cell falls within its 2 pixel border. Without the option that pixel
  // keeps the table's own background.
  const int x = cell->Left() - 1, y = cell->Top() + 4;
  EXPECT_EQ(At(PaintDoc(v, 200, 100), x, y), Rgb(tv::clWindow));
  t->SetOptions(t->Options() | rvtoCellBelowBorders);
  EXPECT_EQ(At(PaintDoc(v, 200, 100), x, y), Rgb(tv::clRed));
}

TEST(TablePaint, SelectedCellsTakeTheSelectionColourOfTheFocus) {
  TTableViewer v(200, 100);
  v.StyleSheet->SelColor = tv::clRed;
  v.StyleSheet->InactiveSelColor = tv::clBlue;
  TRVTableItemInfo* t = v.AddTable(2, 2);
  v.Format();
  t->Select(0, 0, 0, 1);
  EXPECT_TRUE(t->IsCellSelected(0, 1));
  EXPECT_FALSE(t->IsCellSelected(1, 0));
  EXPECT_TRUE(t->Cells(0, 1)->State & rvstCompletelySelected);
  const TRVTableCellData* a = t->Cells(0, 1);
  const TRVTableCellData* b = t->Cells(1, 0);
  const QImage unfocused = PaintDoc(v, 200, 100);
  EXPECT_EQ(At(unfocused, a->Left() + a->Width() - 2, a->Top() + 2), Rgb(tv::clBlue));
  EXPECT_EQ(At(unfocused, b->Left() + b->Width() - 2, b->Top() + 2), Rgb(tv::clWindow));
  QImage focused(200, 100, QImage::Format_RGB32);
  focused.fill(Qt::white);
  TCanvas canvas(&focused);
  // PaintTable is called directly with the focused state, so the active selection colour can be
  // checked without giving the viewer real keyboard focus.
  t->PaintTable(0, 0, 0, 0, QRect(), *t->Fmt, canvas, rvidsControlFocused, *v.StyleSheet, rvcmColor);
  EXPECT_EQ(At(focused, a->Left() + a->Width() - 2, a->Top() + 2), Rgb(tv::clRed));
  t->Deselect();
  EXPECT_FALSE(t->IsCellSelected(0, 1));
  EXPECT_FALSE(t->Cells(0, 1)->State & rvstCompletelySelected);
}

TEST(TablePaint, RowAndColumnSelectionsAndTheirBounds) {
  TTableViewer v(200, 100);
  TRVTableItemInfo* t = v.AddTable(3, 3);
  // The merged cell covers rows 1 to 2 and columns 1 to 2, and the selections below meet it from
  // different sides.
  ASSERT_TRUE(t->Rows().MergeCells(1, 1, 2, 2, true));
  t->SelectRows(1, 1);
  int top = 0, left = 0, cs = 0, rs = 0;
  // This call returns the column span before the row span, while GetSelectionRect below returns
  // the row count before the column count. Swapping them would compile unnoticed, as all are int.
  ASSERT_TRUE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  EXPECT_EQ(top, 1);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(cs, 3);
  EXPECT_EQ(rs, 2) << "the merged cell at the corner widens the rectangle";
  // Column 0 does not touch the merged cell, so this selection keeps its width of one column over
  // all three rows.
  t->SelectCols(0, 1);
  int rowCount = 0, colCount = 0;
  t->GetSelectionRect(top, left, rowCount, colCount);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(rowCount, 3);
  EXPECT_EQ(colCount, 1);
  // The selection from (0, 0) to (1, 1) meets the merged cell at its corner. That cell ends at row
  // 2 and column 2, so the rectangle grows from 2 by 2 to 3 by 3.
  t->Select(0, 0, 1, 1);
  t->GetSelectionRect(top, left, rowCount, colCount);
  EXPECT_EQ(rowCount, 3) << "a merged cell met on an edge widens the saved rectangle";
  EXPECT_EQ(colCount, 3);
  EXPECT_TRUE(t->PartiallySelected());
}

TEST(TablePaint, TheFirstVisibleRowIsFoundByHalving) {
  const std::vector<int> starts = {2, 20, 40, 60};
  EXPECT_EQ(TRVTableItemInfo::FindStartIndex(0, starts), 0);
  EXPECT_EQ(TRVTableItemInfo::FindStartIndex(21, starts), 1);
  // A position equal to an inner start may give the row before it: 40 gives row 1, although row 2
  // starts there, while 60 gives the last row itself. A position above the first start gives 0,
  // and so does a list of one row.
  EXPECT_EQ(TRVTableItemInfo::FindStartIndex(40, starts), 1);
  EXPECT_EQ(TRVTableItemInfo::FindStartIndex(60, starts), 3);
  EXPECT_EQ(TRVTableItemInfo::FindStartIndex(5, {7}), 0);
}

// Pictures for people to look at.

void SaveTable(TTableViewer& v, const QString& name, int w, int h) {
  const QImage image = PaintDoc(v, w, h);
  // A failed assertion returns from this helper only, so the calling test goes on to its next
  // picture.
  ASSERT_TRUE(image.save(OutputPath(name)));
}

TEST(TablePaint, PicturesOfMergedCellsBorderStylesRulesGridAndSelection) {
  {
    TTableViewer v(260, 120);
    v.Color = tv::clWhite;
    TRVTableItemInfo* t = v.AddTable(3, 4);
    t->SetBorderWidth(2);
    t->SetCellBorderWidth(1);
    t->SetColor(tv::clWhite);
    ASSERT_TRUE(t->Rows().MergeCells(0, 0, 2, 2, true));
    // This block covers rows 1 to 2 and columns 2 to 3, while the first covers rows 0 to 1 and
    // columns 0 to 1. They overlap in row 1, which gives a staggered layout.
    ASSERT_TRUE(t->Rows().MergeCells(1, 2, 2, 2, true));
    t->Cells(0, 0)->SetColor(0xC0FFC0);
    // TColor holds red in its low byte, so 0xFFE0C0 is red C0, green E0 and blue FF, a pale blue.
    t->Cells(1, 2)->SetColor(0xFFE0C0);
    SetCellText(t->Cells(0, 0), QStringLiteral("2 x 2"));
    SetCellText(t->Cells(1, 2), QStringLiteral("2 x 2"));
    v.Format();
    SaveTable(v, QStringLiteral("table_merged.png"), 260, 120);
  }
  {
    TTableViewer v(560, 90);
    v.Color = tv::clWhite;
    const TRVTableBorderStyle styles[] = {rvtbRaised, rvtbLowered, rvtbColor, rvtbRaisedColor, rvtbLoweredColor};
    TRVTableItemInfo* t = v.AddTable(1, 5);
    t->SetBestWidth(550);
    t->SetColor(tv::clBtnFace);
    t->SetBorderWidth(3);
    t->SetBorderStyle(rvtbRaised);
    t->SetCellBorderWidth(3);
    t->SetCellHSpacing(8);
    t->SetCellBorderColor(tv::clNavy);
    t->SetCellBorderLightColor(tv::clAqua);
    for (int c = 0; c < 5; ++c) SetCellText(t->Cells(0, c), QString::fromLatin1(RVTableBorderStyleNames[c]));
    v.Format();
    // One picture per cell border style, side by side.
    QImage all(560, 5 * 50, QImage::Format_RGB32);
    all.fill(Qt::white);
    for (int i = 0; i < 5; ++i) {
      // Only the style changes between the strips, the border width stays at 3, so the layout made
      // by Format above serves them all.
      t->SetCellBorderStyle(styles[i]);
      const QImage one = PaintDoc(v, 560, 50);
      // Strip i fills the lines from i * 50 to i * 50 + 49, so styles[2] is found at 100 to 149.
      // The cell texts are the same in every strip; its position tells which style it shows.
      for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 560; ++x) all.setPixel(x, i * 50 + y, one.pixel(x, y));
    }
    ASSERT_TRUE(all.save(OutputPath(QStringLiteral("table_borders.png"))));
  }
  {
    TTableViewer v(240, 100);
    v.Color = tv::clWhite;
    TRVTableItemInfo* t = v.AddTable(3, 3);
    t->SetVRuleWidth(1);
    t->SetVRuleColor(tv::clRed);
    t->SetHRuleWidth(2);
    t->SetHRuleColor(tv::clBlue);
    t->SetCellHSpacing(6);
    t->SetCellVSpacing(6);
    t->SetHOutermostRule(true);
    t->SetVOutermostRule(true);
    t->SetBorderHSpacing(6);
    t->SetBorderVSpacing(6);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) SetCellText(t->Cells(r, c), QStringLiteral("r%1c%2").arg(r).arg(c));
    v.Format();
    SaveTable(v, QStringLiteral("table_rules.png"), 240, 100);
  }
  {
    TTableViewer v(240, 80);
    v.Color = tv::clWhite;
    v.Options |= rvoShowGridLines;
    v.StyleSheet->GridReadOnlyStyle = tv::psDot;
    TRVTableItemInfo* t = v.AddTable(2, 3);
    v.Format();
    SaveTable(v, QStringLiteral("table_gridlines.png"), 240, 80);
    t->Select(0, 1, 1, 1);
    // A new border width changes the size of the cells, so the table is formatted again before the
    // second picture.
    t->SetCellBorderWidth(1);
    v.Format();
    SaveTable(v, QStringLiteral("table_selection.png"), 240, 80);
  }
}

TEST(TablePaint, PictureOfChineseAndLatinTextWithTheRealFonts) {
  TTableViewer v(360, 120);
  v.Color = tv::clWhite;
  // The QPainter interface and real faces instead of the fixed metrics.
  v.StyleSheet = std::make_unique<TRVStyle>();
  v.StyleSheet->TextStyles().Items(0)->FontName = QStringLiteral("Tahoma");
  v.StyleSheet->TextStyles().Items(0)->Unicode = true;
  // Assigning StyleSheet above destroyed the former style, so the viewer must receive the new
  // pointer before anything is formatted or painted.
  v.SetStyle(v.StyleSheet.get());
  TRVTableItemInfo* t = v.AddTable(2, 3);
  t->SetBorderWidth(1);
  t->SetBorderStyle(rvtbColor);
  t->SetCellBorderWidth(1);
  t->SetCellBorderStyle(rvtbColor);
  t->SetCellPadding(3);
  const char16_t* texts[] = {u"节目", u"Program", u"显示屏 LED", u"Tavrino 表格", u"字幕", u"Chinese 中文 text"};
  // Texts fill the table row by row: index 4 goes to row 1, column 1. The merge comes afterwards
  // and joins the two cells of the last column, which already hold text.
  for (int i = 0; i < 6; ++i) SetCellText(t->Cells(i / 3, i % 3), QString::fromUtf16(texts[i]));
  ASSERT_TRUE(t->Rows().MergeCells(0, 2, 1, 2, true));
  t->Cells(0, 2)->SetVAlign(rvcMiddle);
  v.Format();
  // The bound is loose because real fonts give different heights on different machines.
  EXPECT_GT(t->Fmt->FHeight, 20);
  SaveTable(v, QStringLiteral("table_text.png"), 360, 120);
}

// A cell's text is drawn in the states of the control that shows it: a selection in a cell of the focused viewer
// in the active selection colours, the text of a disabled viewer's cells in the disabled font colour, as the
// document's own text is.
TEST(TablePaint, ACellIsDrawnInTheFocusAndEnabledStatesOfItsControl) {
  TTableViewer v(200, 100);
  v.Color = tv::clWhite;
  v.StyleSheet->SelColor = tv::clRed;
  v.StyleSheet->InactiveSelColor = tv::clBlue;
  v.StyleSheet->DisabledFontColor = tv::clLime;
  TRVTableItemInfo* t = v.AddTable(1, 1);
  // A transparent table on white leaves red, blue and lime to the selection and the text alone.
  t->SetColor(tv::clNone);
  TRVTableCellData* cell = t->Cells(0, 0);
  SetCellText(cell, "hello");
  v.Format();
  v.setFocusPolicy(Qt::StrongFocus);
  v.activateWindow();
  QApplication::setActiveWindow(&v);
  v.setFocus();
  // Without focus the selection would be painted in the inactive colour, so the test stops here if
  // the window system did not grant it.
  ASSERT_TRUE(v.FocusedEx());
  // Offsets in a text item count from 1 and the end is exclusive, so 1 to 4 selects "hel".
  cell->SetSelectionBounds(0, 1, 0, 4);
  const QImage selected = PaintDoc(v, 200, 60);
  ASSERT_TRUE(selected.save(OutputPath(QStringLiteral("table_cell_focused_selection.png"))));
  EXPECT_TRUE(HasColor(selected, tv::clRed));
  EXPECT_FALSE(HasColor(selected, tv::clBlue));
  // The selection is removed first, so that the text is drawn in the disabled font colour and not
  // in that of selected text.
  cell->Deselect(nullptr, false);
  v.setEnabled(false);
  EXPECT_TRUE(HasColor(PaintDoc(v, 200, 60), tv::clLime));
}

}  // namespace
