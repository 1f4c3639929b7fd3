/*
 * Runs table cells inside a viewer and checks what they take from, and report to, the table and
 * document around them: cursors, selection, colours, coordinates, hints, settings and
 * notifications. A test builds its table through a viewer, usually between two lines of text, lets
 * the viewer lay it out where positions matter, then calls the cell or table directly and reads
 * back public state. Nesting matters throughout: choosing a cell travels outwards through the
 * tables around it, while colours and hints fall back from the item to the cell and further out. A
 * cell taken out of its grid loses its table and answers through an undo record instead.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>

#include "richtext/base/rvbitmap.h"
#include "richtext/edit/rvundo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "rvtablehost.h"
#include "testsupport.h"

using namespace tavrino::rv;
using namespace tavrino::rv::test;
using tavrino::test::OutputPath;
namespace tv = tavrino;

namespace {

// "before", a table, "after": the table is item 1.
TRVTableItemInfo* TableBetweenLines(TTableViewer& v, int rows, int cols) {
  // The order fixes the item numbers that the selection tests use: text 0, table 1, text 2.
  v.RVData->AddNL(QStringLiteral("before"), 0, 0);
  TRVTableItemInfo* t = v.AddTable(rows, cols);
  v.RVData->AddNL(QStringLiteral("after"), 0, 0);
  return t;
}

// A table of rows x cols put into a cell, as its last item.
TRVTableItemInfo* AddTableToCell(TRVTableCellData* cell, int rows, int cols) {
  // The table is built with the cell as its parent data, so that the new table's own cells can
  // find their way up to the document.
  auto table = std::make_unique<TRVTableItemInfo>(rows, cols, cell);
  // The plain pointer is taken before the move empties the unique_ptr. The cell owns the table
  // from then on, so the pointer is good for as long as the item stays in the cell.
  TRVTableItemInfo* t = table.get();
  cell->AddItem(QString(), std::move(table));
  return t;
}

TEST(TableCursors, RowAndColumnSelectionCursorsAreArrowsDrawnWithTheirTipAsHotSpot) {
  TRVTableItemInfo table(nullptr);  // the first table registers them
  const QCursor row = RVCursorToQCursor(TRVTableItemInfo::crRVSelectRow);
  const QCursor col = RVCursorToQCursor(TRVTableItemInfo::crRVSelectCol);
  ASSERT_EQ(row.shape(), Qt::BitmapCursor);
  ASSERT_EQ(col.shape(), Qt::BitmapCursor);
  // The two hot spots mirror each other across the diagonal, (20, 16) against (16, 20), which fits
  // the check further down that one picture is the other with x and y swapped.
  EXPECT_EQ(row.hotSpot(), QPoint(20, 16));
  EXPECT_EQ(col.hotSpot(), QPoint(16, 20));
  const QImage r = row.pixmap().toImage(), c = col.pixmap().toImage();
  // Black inside, a white edge at the tip, nothing far from the arrow.
  EXPECT_EQ(r.pixelColor(16, 16), QColor(Qt::black));
  EXPECT_EQ(c.pixelColor(16, 16), QColor(Qt::black));
  EXPECT_EQ(r.pixelColor(20, 16), QColor(Qt::white));
  EXPECT_EQ(c.pixelColor(16, 20), QColor(Qt::white));
  // A pixel far from the arrow must have zero alpha, otherwise the cursor would show as a filled
  // square over the text.
  EXPECT_EQ(r.pixelColor(28, 28).alpha(), 0);
  EXPECT_EQ(c.pixelColor(4, 4).alpha(), 0);
  // This matrix sends (x, y) to (y, x), so the column arrow's tip at (16, 20) lands on the row
  // arrow's tip at (20, 16).
  EXPECT_EQ(r, c.transformed(QTransform(0, 1, 1, 0, 0, 0))) << "one arrow turned";
  // Enlarged on grey, for a person to look at.
  QImage sheet(2 * 32 * 4 + 8, 32 * 4, QImage::Format_RGB32);
  sheet.fill(Qt::gray);
  QPainter p(&sheet);
  p.drawImage(QRect(0, 0, 128, 128), r);
  // The first arrow takes x from 0 to 127 and a gap of 8 follows, so the second starts at 136 and
  // the sheet is 264 wide.
  p.drawImage(QRect(136, 0, 128, 128), c);
  p.end();
  EXPECT_TRUE(sheet.save(OutputPath(QStringLiteral("table_cursors.png"))));
}

TEST(TableSelection, ATableIsInsideTheDocumentsSelectionWhenTheSelectionCoversItWhole) {
  TTableViewer v;
  TRVTableItemInfo* t = TableBetweenLines(v, 2, 2);
  v.Format();
  EXPECT_FALSE(t->IsInsideDocSelection()) << "no selection";
  // A table is one item with two positions, 0 before it and 1 after it, while offsets in text
  // start at 1. So (1, 0) to (1, 1) spans the whole table, and (0, 2) to (1, 0) stops at its front
  // edge.
  const struct {
    int startNo, startOffs, endNo, endOffs;
    bool inside;
  } cases[] = {
      {0, 2, 2, 3, true},   // from the text before to the text after
      {2, 3, 0, 2, true},   // the same backwards
      {1, 0, 1, 1, true},   // the table item alone
      {0, 2, 1, 1, true},   // ends right after the table
      {1, 0, 2, 1, true},   // starts right before the table
      {0, 2, 1, 0, false},  // ends before the table
      {1, 1, 2, 3, false},  // starts after the table
      {2, 1, 2, 4, false},  // only the text after
  };
  for (const auto& c : cases) {
    v.RVData->SetSelectionBounds(c.startNo, c.startOffs, c.endNo, c.endOffs);
    EXPECT_EQ(t->IsInsideDocSelection(), c.inside) << c.startNo << ":" << c.startOffs << " " << c.endNo << ":" << c.endOffs;
  }
  // The last case leaves a selection behind. It is removed first so that the next answer can come
  // from the state flag alone.
  v.RVData->Deselect(nullptr, false);
  v.RVData->State |= rvstCompletelySelected;
  EXPECT_TRUE(t->IsInsideDocSelection()) << "a completely selected document";
  // The flag was set by hand, so it is taken off by hand, leaving the other state bits as they
  // were.
  v.RVData->State &= ~TRVStates(rvstCompletelySelected);
  TRVTableItemInfo loose(2, 2, nullptr);
  EXPECT_FALSE(loose.IsInsideDocSelection()) << "a table in no document";
}

TEST(TableSelection, ACellOfATableInsideTheSelectionPaintsItsItemsOnTheSelectionColour) {
  TTableViewer v;
  v.StyleSheet->SelColor = tv::clRed;
  TRVTableItemInfo* t = TableBetweenLines(v, 1, 1);
  t->Cells(0, 0)->SetColor(tv::clBlue);
  v.Format();
  TRVTableCellData* cell = t->Cells(0, 0);
  // Asks for the background of the cell's first item. The flag starts as true, so the false found
  // afterwards shows that the call itself cleared it: a plain colour is to be painted and no
  // picture.
  auto background = [&]() {
    tv::TColor color = tv::clNone;
    std::unique_ptr<TBitmap> bmp;
    bool useBitmap = true;
    cell->GetItemBackground(0, QRect(0, 0, 8, 8), false, color, bmp, useBitmap, v.StyleSheet->GraphicInterface(), true,
                            false);
    EXPECT_FALSE(useBitmap);
    return color;
  };
  EXPECT_EQ(background(), tv::clBlue);
  // From inside the first line to inside the last: the table between them is covered whole, though
  // the cell has no selection of its own.
  v.RVData->SetSelectionBounds(0, 1, 2, 1);
  EXPECT_EQ(background(), tv::clRed);
  // The selection now lies within the last line, so the cell must go back to its own colour.
  v.RVData->SetSelectionBounds(2, 1, 2, 3);
  EXPECT_EQ(background(), tv::clBlue);
  // The document's selection is still away from the table here, so the red can come just from the
  // cell's own state.
  cell->State |= rvstCompletelySelected;
  EXPECT_EQ(background(), tv::clRed) << "a selected cell";
}

TEST(TableCellServices, TheBackgroundUnderACellsItemComesFromTheNearestColourOutwards) {
  TTableViewer v;
  v.Color = tv::clYellow;
  TRVTableItemInfo* t = TableBetweenLines(v, 1, 1);
  TRVTableCellData* cell = t->Cells(0, 0);
  // The steps outwards are cell, table, document. clNone means transparent and passes the question
  // on, so a row with clNone twice ends at the viewer's yellow.
  const struct {
    tv::TColor cell, table, expected;
    const char* what;
  } cases[] = {
      {tv::clRed, tv::clGreen, tv::clRed, "the cell's colour"},
      {tv::clNone, tv::clGreen, tv::clGreen, "the table's colour under a transparent cell"},
      {tv::clNone, tv::clNone, tv::clYellow, "the document's under a transparent table"},
  };
  for (const auto& c : cases) {
    // Both colours are set again for each case, so nothing is left over from the case before.
    cell->SetColor(c.cell);
    t->SetColor(c.table);
    v.Format();
    // None of the expected colours is clNone, so a call that left this variable untouched would
    // fail.
    tv::TColor color = tv::clNone;
    std::unique_ptr<TBitmap> bmp;
    bool useBitmap = false;
    cell->GetItemBackground(0, QRect(0, 0, 8, 8), false, color, bmp, useBitmap, v.StyleSheet->GraphicInterface(), true,
                            false);
    EXPECT_EQ(color, c.expected) << c.what;
    EXPECT_FALSE(useBitmap) << c.what;
  }
}

TEST(TableCellServices, ACellIsPlacedWhereTheDocumentPutsTheTable) {
  TTableViewer v;
  TRVTableItemInfo* t = TableBetweenLines(v, 1, 2);
  v.Format();
  TRVTableCellData* cell = t->Cells(0, 1);
  const int hp = t->CellHPadding(), vp = t->CellVPadding();
  // Places the table at (30, 40) by hand, a spot the layout would not give it, so that the offsets
  // below can be traced to these two numbers.
  t->AdjustInserted(30, 40, true, v.RVData.get());
  EXPECT_EQ(t->MyClientLeft, 30);
  EXPECT_EQ(t->MyClientTop, 40);
  // A cell's offsets are the negated position of its contents in the client area: the table's
  // place, the cell's place in the table and the padding added up. With the table at 30, the
  // horizontal offset is minus (30 + padding + the cell's left). The vertical one also counts the
  // cell's extra offset.
  EXPECT_EQ(cell->GetHOffs(), -(hp + 30 + cell->Left()));
  EXPECT_EQ(cell->GetVOffs(), -(vp + 40 + cell->GetExtraVOffs() + cell->Top()));
  // Asking the cell to refresh its coordinates takes the table's place in the document's client area.
  cell->ResetSubCoords();
  // Real coordinates overwrite these -1 values, and they must also replace the 30 and 40 set by
  // hand above.
  int left = -1, top = -1;
  ASSERT_TRUE(v.RVData->GetItemClientCoords(1, left, top));
  EXPECT_EQ(t->MyClientLeft, left);
  EXPECT_EQ(t->MyClientTop, top);
  EXPECT_EQ(top, 13) << "below the first line";
}

TEST(TableCellServices, ACellReportsItsTableAndPositionAndTheHintOfItsItems) {
  TTableViewer v;
  TRVTableItemInfo* t = TableBetweenLines(v, 2, 2);
  TRVTableCellData* cell = t->Cells(1, 0);
  int parentItemNo = -1;
  // The caller owns the returned location. It names the cell inside the table, while the item
  // number names the table inside the document, and both are needed to find the cell from outside.
  std::unique_ptr<TRVStoreSubRVData> location;
  cell->GetParentInfo(parentItemNo, location);
  EXPECT_EQ(parentItemNo, 1);
  auto* at = dynamic_cast<TRVTableStoreSubRVData*>(location.get());
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->Row, 1);
  EXPECT_EQ(at->Col, 0);
  // The parent is the document that holds the table, not the table itself. With no nesting, the
  // parent and the root are the same object.
  EXPECT_EQ(cell->GetParentData(), v.RVData.get());
  EXPECT_EQ(cell->GetAbsoluteRootData(), v.RVData.get());

  // The hint is settled in order: the item's own hint, then whatever the handler makes of it, then
  // the cell's hint if the result is empty.
  cell->FHint = QStringLiteral("cell hint");
  EXPECT_EQ(cell->GetItemHint(cell, 0, QString()), QStringLiteral("cell hint")) << "an item without a hint";
  cell->GetItem(0)->Hint = QStringLiteral("item hint");
  EXPECT_EQ(cell->GetItemHint(cell, 0, QString()), QStringLiteral("item hint"));
  QString upper;
  // The handler receives the item's hint by reference and may change it. Keeping a copy before
  // clearing shows what it was given, and the cleared text makes the cell's hint come forward.
  v.OnItemHint = [&](TCustomDaruZade*, TCustomRVData*, int, QString& hint) {
    upper = hint;
    hint.clear();
  };
  EXPECT_EQ(cell->GetItemHint(cell, 0, QString()), QStringLiteral("cell hint")) << "the handler cleared the item's";
  EXPECT_EQ(upper, QStringLiteral("item hint"));
}

TEST(TableCellServices, ACellParkedInAnUndoRecordReportsToTheOwnerOfTheUndoList) {
  TTableViewer v;
  TRVTableItemInfo* t = v.AddTable(1, 2);
  TTableViewer owner;
  // Both options are switched on in the owner, so that the cell's answer can show one passed
  // through and the other masked out.
  owner.Options |= rvoClientTextWidth | rvoShowGridLines;
  TRVUndoList undoList(owner.RVData.get());
  TRVUndoInfo record;
  // The record is the link between a parked cell and the owner: the cell knows the record, the
  // record points at the list, and the list was made for the owner's document.
  record.FUndoList = &undoList;

  struct Seen {
    TRVControlAction action;
    int itemNo;
  };
  // Two separate logs, one per viewer, so that a report sent to the wrong one is noticed.
  std::vector<Seen> inViewer, inOwner;
  std::vector<TRVItemAction> itemsInOwner;
  v.OnControlAction = [&](TCustomDaruZade*, TRVControlAction a, int itemNo, QObject*&) { inViewer.push_back({a, itemNo}); };
  owner.OnControlAction = [&](TCustomDaruZade*, TRVControlAction a, int itemNo, QObject*&) { inOwner.push_back({a, itemNo}); };
  owner.OnItemAction = [&](TCustomDaruZade*, TRVItemAction a, TCustomRVItemInfo*, TRVRawByteString&, TCustomRVData*) {
    itemsInOwner.push_back(a);
  };

  QObject* control = nullptr;
  TRVTableCellData* placed = t->Cells(0, 0);
  placed->ControlAction2(placed, rvcaDestroy, 0, control);
  ASSERT_EQ(inViewer.size(), 1u);
  EXPECT_EQ(inViewer[0].action, rvcaDestroy) << "a cell in its grid reports to the table's document";
  EXPECT_EQ(inViewer[0].itemNo, 0);
  EXPECT_NE(placed->GetMarkers(true), nullptr);

  // Extract hands the cell over to the caller. It is declared after the viewers, the list and the
  // record, so it is destroyed before the objects it reports through.
  std::unique_ptr<TRVTableCellData> parked = t->Rows()[0]->Extract(1);
  parked->MovingToUndoList(&record);
  EXPECT_EQ(parked->GetTable(), nullptr);
  // Destroying inside an undo list is a different action for the program: rvcaDestroy goes in with
  // item 0 and rvcaDestroyInUndoList comes out with item -1. The move to the list keeps its
  // action.
  parked->ControlAction2(parked.get(), rvcaDestroy, 0, control);
  parked->ControlAction2(parked.get(), rvcaMoveToUndoList, 0, control);
  ASSERT_EQ(inOwner.size(), 2u);
  EXPECT_EQ(inOwner[0].action, rvcaDestroyInUndoList);
  EXPECT_EQ(inOwner[0].itemNo, -1);
  EXPECT_EQ(inOwner[1].action, rvcaMoveToUndoList);
  // Still the one report made by the placed cell: nothing from the parked cell reached the viewer
  // it came from.
  EXPECT_EQ(inViewer.size(), 1u);
  TRVRawByteString text;
  parked->ItemAction(rviaDestroying, parked->GetItem(0), text, parked.get());
  EXPECT_EQ(itemsInOwner, std::vector<TRVItemAction>{rviaDestroying});
  const TRVOptions options = parked->GetOptions();
  EXPECT_TRUE(options & rvoShowGridLines) << "the owner's options";
  EXPECT_FALSE(options & rvoClientTextWidth) << "never for a cell";
  // The placed cell had markers through its document. A parked one has no document around it to
  // number lists in, so it gives null.
  EXPECT_EQ(parked->GetMarkers(true), nullptr);
  EXPECT_EQ(parked->GetSeqList(true), nullptr);
}

TEST(TableCellServices, UnitsConvertBestSizesButLeavePercentages) {
  TTableViewer v;
  TRVTableItemInfo* t = v.AddTable(1, 2);
  TRVTableCellData* fixed = t->Cells(0, 0);
  TRVTableCellData* percent = t->Cells(0, 1);
  // A positive best size is a length in the style sheet's units and a negative one is a
  // percentage, so -30 means 30 percent and has no unit to convert.
  fixed->SetBestWidth(40);
  fixed->SetBestHeight(20);
  percent->SetBestWidth(-30);
  percent->SetBestHeight(10);
  fixed->ConvertToDifferentUnits(rvstuTwips, v.StyleSheet.get(), true);
  percent->ConvertToDifferentUnits(rvstuTwips, v.StyleSheet.get(), true);
  EXPECT_EQ(fixed->BestWidth(), TRVStyle::GetAsDifferentUnitsOf(v.StyleSheet.get(), 40, rvstuTwips));
  EXPECT_EQ(fixed->BestHeight(), TRVStyle::GetAsDifferentUnitsOf(v.StyleSheet.get(), 20, rvstuTwips));
  // Guards the equality above: it would also hold if the conversion did nothing and returned 40 on
  // both sides.
  EXPECT_NE(fixed->BestWidth(), 40);
  EXPECT_EQ(percent->BestWidth(), -30);
  EXPECT_EQ(percent->BestHeight(), TRVStyle::GetAsDifferentUnitsOf(v.StyleSheet.get(), 10, rvstuTwips));
}

TEST(TableCellServices, SettingACellsOwnBackgroundPictureAgainChangesNothing) {
  TTableViewer v;
  TRVTableItemInfo* t = v.AddTable(1, 1);
  TRVTableCellData* cell = t->Cells(0, 0);
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  const TBitmap picture(image);
  cell->SetBackgroundImage(&picture);
  const TGraphic* kept = cell->BackgroundImage();
  ASSERT_NE(kept, nullptr);
  EXPECT_NE(kept, &picture) << "the cell keeps a copy";
  // The argument is the cell's own picture. If the old picture were released before the new one
  // was copied, the source would be gone, so the same pointer must come back.
  cell->SetBackgroundImage(kept);
  EXPECT_EQ(cell->BackgroundImage(), kept);
  cell->SetBackgroundImage(nullptr);
  EXPECT_EQ(cell->BackgroundImage(), nullptr);
  // Removing the picture also drops the object that holds the background settings.
  EXPECT_EQ(cell->FBackground, nullptr);
}

TEST(TableCellServices, AFocusedCellIsRecordedByItsTable) {
  TTableViewer v;
  TRVTableItemInfo* t = v.AddTable(2, 3);
  // The focus is set in the cell, and the cell passes its row and column up to the table.
  t->Cells(1, 2)->AdjustFocus(0, t->Cells(1, 2), 0);
  EXPECT_EQ(t->FocusedCellRow, 1);
  EXPECT_EQ(t->FocusedCellCol, 2);
}

// A 1 x 2 table whose cell (0, 1) holds a 2 x 2 table with a word in its cell (1, 1).
struct TNestedTables {
  // The viewer owns the document and through it both tables. The pointers below are for access and
  // must not outlive it.
  TTableViewer v;
  TRVTableItemInfo* outer;
  TRVTableCellData* outerCell;
  TRVTableItemInfo* inner;
  TRVTableCellData* innerCell;
  TNestedTables() {
    outer = TableBetweenLines(v, 1, 2);
    outerCell = outer->Cells(0, 1);
    // The text becomes item 0 of the outer cell, which makes the nested table item 1. The tests
    // count on that number.
    SetCellText(outerCell, QStringLiteral("nest"));
    inner = AddTableToCell(outerCell, 2, 2);
    innerCell = inner->Cells(1, 1);
    SetCellText(innerCell, QStringLiteral("words here"));
    v.Format();
  }
};

TEST(TableChosenCell, ChoosingANestedCellChoosesEveryCellAroundItAndKeepsItsSelection) {
  TNestedTables n;
  // Offsets 1 to 6 enclose the five letters of "words".
  n.innerCell->SetSelectionBounds(0, 1, 0, 6);
  n.innerCell->ChooseMe();  // what a double click on a word in the cell does
  EXPECT_EQ(n.inner->ChosenCellRow, 1);
  EXPECT_EQ(n.inner->ChosenCellCol, 1);
  EXPECT_EQ(n.outer->ChosenCellRow, 0);
  EXPECT_EQ(n.outer->ChosenCellCol, 1);
  EXPECT_EQ(n.outerCell->GetChosenRVData(), n.innerCell);
  EXPECT_EQ(n.outerCell->GetChosenItem(), n.inner);
  int s = -1, so = -1, e = -1, eo = -1;
  n.innerCell->GetSelectionBounds(s, so, e, eo, true);
  EXPECT_EQ(std::vector<int>({s, so, e, eo}), std::vector<int>({0, 1, 0, 6})) << "the word stays selected";
  n.outerCell->GetSelectionBounds(s, so, e, eo, true);
  // The nested table is item 1 of the outer cell, and offset 1 is the position behind it. Start
  // and end are equal, so at this level there is a caret and no selected range.
  EXPECT_EQ(std::vector<int>({s, so, e, eo}), std::vector<int>({1, 1, 1, 1})) << "the outer cell: after the table";
  n.v.RVData->GetSelectionBounds(s, so, e, eo, true);
  EXPECT_EQ(std::vector<int>({s, so, e, eo}), std::vector<int>({1, 1, 1, 1})) << "the document: after the table";
  // The outer cell's own range is empty, so a true answer here has to come from the chosen cell
  // inside it.
  EXPECT_TRUE(n.outerCell->SelectionExists(false, false)) << "the outer cell answers for its chosen cell";
  std::unique_ptr<TRVStoreSubRVData> store;
  EXPECT_EQ(n.inner->GetSubRVData(store, rvdChosenUp), n.innerCell);

  n.inner->ChooseCell(1, 1);  // choosing it again changes nothing
  EXPECT_EQ(n.outerCell->GetChosenRVData(), n.innerCell);
  n.innerCell->GetSelectionBounds(s, so, e, eo, true);
  EXPECT_EQ(eo, 6);
}

TEST(TableChosenCell, DeselectingAChosenCellUnchoosesIt) {
  TNestedTables n;
  n.innerCell->SetSelectionBounds(0, 1, 0, 6);
  n.innerCell->ChooseMe();
  ASSERT_EQ(n.outerCell->GetChosenRVData(), n.innerCell);
  // Deselecting works upwards as choosing does: the inner table forgets the cell, and the outer
  // cell no longer has a chosen item.
  n.innerCell->Deselect(nullptr, false);
  EXPECT_EQ(n.outerCell->GetChosenRVData(), nullptr);
  EXPECT_EQ(n.outerCell->GetChosenItem(), nullptr);
  EXPECT_EQ(n.inner->ChosenCellRow, -1);
  EXPECT_FALSE(n.innerCell->SelectionExists(false, false));

  n.innerCell->SetSelectionBounds(0, 1, 0, 6);
  n.innerCell->ChooseMe();
  ASSERT_EQ(n.outerCell->GetChosenRVData(), n.innerCell);
  // The same undoing started from the table: it must clear the cell's selection too, or a range
  // would stay in a cell that nobody treats as chosen.
  n.inner->UnassignChosenCell();
  EXPECT_EQ(n.outerCell->GetChosenRVData(), nullptr);
  EXPECT_EQ(n.inner->ChosenCellRow, -1);
  EXPECT_FALSE(n.innerCell->SelectionExists(false, false)) << "the chosen cell's selection goes with it";
}

// A cell has no viewport of its own: a search from a chosen cell with nothing selected in it starts at its first
// item going down and at its last going up, wherever the cell stands in the document.
TEST(TableChosenCell, ASearchFromAChosenCellWithoutSelectionCoversTheWholeCell) {
  TTableViewer v(400, 300);
  TRVTableItemInfo* t = TableBetweenLines(v, 3, 1);
  TRVTableCellData* cell = t->Cells(2, 0);
  cell->Clear();
  for (const char* line : {"x1", "x2", "x3"}) cell->AddNL(line, 0, 0);
  v.Format();
  for (const bool down : {false, true}) {
    SCOPED_TRACE(down ? "down" : "up");
    // An empty selection in the middle line, on purpose. A search starting there would find "x2"
    // in item 1, whereas the whole cell gives item 0 going down and item 2 going up.
    cell->SetSelectionBounds(1, 1, 1, 1);
    cell->ChooseMe();
    ASSERT_EQ(v.RVData->GetChosenRVData(), cell);
    ASSERT_EQ(v.RVData->GetChosenItem(), t);
    ASSERT_TRUE(v.SearchText("x", down ? TRVSearchOptions(rvsroDown) : TRVSearchOptions(0)));
    int s = -1, so = -1, e = -1, eo = -1;
    cell->GetSelectionBounds(s, so, e, eo, true);
    EXPECT_EQ(std::vector<int>({s, so, e, eo}), down ? std::vector<int>({0, 1, 0, 2}) : std::vector<int>({2, 1, 2, 2}));
  }
}

TEST(TableSettings, CellSettingsThroughTheTableReachTheCellAndMarkTheTable) {
  TTableViewer v;
  TRVTableItemInfo* t = v.AddTable(2, 3);
  ASSERT_TRUE(t->Rows().MergeCells(0, 1, 1, 2, true));  // (0, 1) covers (1, 1)
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(Qt::blue);
  const TBitmap picture(image);
  // Each row has a name, a setter call on cell (1, 0) and a test of that cell. The setters take
  // the value first, then row and column.
  const struct {
    const char* what;
    std::function<void()> set;
    std::function<bool(const TRVTableCellData&)> done;
  } cases[] = {
      {"BestHeight", [&] { t->SetCellBestHeight(30, 1, 0); }, [](const auto& c) { return c.BestHeight() == 30; }},
      {"BestWidth", [&] { t->SetCellBestWidth(-25, 1, 0); }, [](const auto& c) { return c.BestWidth() == -25; }},
      {"Rotation", [&] { t->SetCellRotation(rvrot90, 1, 0); }, [](const auto& c) { return c.FRotation == rvrot90; }},
      {"VAlign", [&] { t->SetCellVAlign(rvcBottom, 1, 0); }, [](const auto& c) { return c.VAlign() == rvcBottom; }},
      {"Color", [&] { t->SetCellColor(tv::clRed, 1, 0); }, [](const auto& c) { return c.Color() == tv::clRed; }},
      {"BorderColor", [&] { t->SetCellBorderColor(tv::clBlue, 1, 0); },
       [](const auto& c) { return c.FBorderColor == tv::clBlue; }},
      {"BorderLightColor", [&] { t->SetCellBorderLightColor(tv::clLime, 1, 0); },
       [](const auto& c) { return c.FBorderLightColor == tv::clLime; }},
      {"Tag", [&] { t->SetCellTag(7, 1, 0); }, [](const auto& c) { return c.FTag == 7; }},
      {"BackgroundImage", [&] { t->SetCellBackgroundImage(&picture, 1, 0); },
       [](const auto& c) { return c.BackgroundImage() && c.BackgroundImage()->Width() == 2; }},
      {"BackgroundStyle", [&] { t->SetCellBackgroundStyle(rvbsCentered, 1, 0); },
       [](const auto& c) { return c.BackgroundStyle() == rvbsCentered; }},
      {"BackgroundImageFileName", [&] { t->SetCellBackgroundImageFileName(QStringLiteral("a.png"), 1, 0); },
       [](const auto& c) { return c.FBackgroundImageFileName == QStringLiteral("a.png"); }},
      {"Hint", [&] { t->SetCellHint(QStringLiteral("tip"), 1, 0); },
       [](const auto& c) { return c.FHint == QStringLiteral("tip"); }},
      {"VisibleBorders", [&] { t->SetCellVisibleBorders(true, false, true, false, 1, 0); },
       [](const auto& c) { return c.VisibleBorders().IsEqual2(true, false, true, false); }},
  };
  for (const auto& c : cases) {
    // The flag is cleared before each setter, so a set flag afterwards belongs to that setter and
    // not to an earlier one.
    t->SetState(t->State() & ~TRVTableStates(rvtsModified));
    c.set();
    EXPECT_TRUE(c.done(*t->Cells(1, 0))) << c.what;
    EXPECT_TRUE(t->State() & rvtsModified) << c.what;
  }
  t->SetState(t->State() & ~TRVTableStates(rvtsModified));
  t->SetCellVisibleBorders(true, false, true, false, 1, 0);
  // Hands the cell its own picture, which must count as no change.
  t->SetCellBackgroundImage(t->Cells(1, 0)->BackgroundImage(), 1, 0);
  EXPECT_FALSE(t->State() & rvtsModified) << "the same borders or picture again change nothing";
  // Slots outside the grid or covered by a merged cell are refused.
  for (auto [row, col] : {std::pair{1, 1}, std::pair{2, 0}, std::pair{0, 3}, std::pair{-1, 0}}) {
    try {
      t->SetCellColor(tv::clRed, row, col);
      // Reached when no error was thrown. Row 2 and column 3 are one past the end of the 2 x 3
      // grid, -1 lies before it, and (1, 1) is in range but covered by the merged cell above.
      ADD_FAILURE() << row << " " << col;
    } catch (const EDaruZadeError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Invalid row or column index"));
    }
  }
}

TEST(TableSettings, RowSettingsAndTheTablesBordersAreStored) {
  TTableViewer v;
  TRVTableItemInfo* t = v.AddTable(2, 2);
  t->SetState(t->State() & ~TRVTableStates(rvtsModified));
  t->SetRowVAlign(rvcBottom, 1);
  t->SetRowPageBreakBefore(true, 1);
  t->SetRowKeepTogether(true, 0);
  EXPECT_EQ(t->Rows()[1]->VAlign(), rvcBottom);
  EXPECT_TRUE(t->Rows()[1]->PageBreakBefore());
  EXPECT_TRUE(t->Rows()[0]->KeepTogether());
  EXPECT_FALSE(t->State() & rvtsModified) << "row settings do not format the table";
  // The valid rows are 0 and 1, so 2 is the first one refused.
  EXPECT_THROW(t->SetRowVAlign(rvcTop, 2), EDaruZadeError);
  // All four borders are visible in a new table, so this call sets what is already there.
  t->SetTableVisibleBorders(true, true, true, true);
  EXPECT_FALSE(t->State() & rvtsModified) << "unchanged";
  t->SetTableVisibleBorders(false, true, false, true);
  EXPECT_TRUE(t->VisibleBorders().IsEqual2(false, true, false, true));
  EXPECT_TRUE(t->State() & rvtsModified);
}

TEST(TableCellServices, AFormFeedInTextAddedToACellStartsNoPageBreak) {
  TTableViewer v;
  TRVTableItemInfo* t = v.AddTable(1, 1);
  // Counts the data's own items and does not go into cells, so the document's count further down
  // cannot include anything from the table.
  auto pageBreaks = [](TCustomRVData& data) {
    int n = 0;
    for (int i = 0; i < data.ItemCount(); ++i) n += data.GetItem(i)->PageBreakBefore() ? 1 : 0;
    return n;
  };
  TRVTableCellData* cell = t->Cells(0, 0);
  cell->AddTextNLW(QStringLiteral("one\ftwo"), 0, 0, 0, false);
  // The text is still split at the form feed into separate items. What the cell drops is the page
  // break.
  EXPECT_GE(cell->ItemCount(), 2);
  EXPECT_EQ(pageBreaks(*cell), 0);
  v.RVData->AddTextNLW(QStringLiteral("one\ftwo"), 0, 0, 0, false);
  EXPECT_EQ(pageBreaks(*v.RVData), 1) << "the document itself breaks the page there";
}

}  // namespace
