#include <gtest/gtest.h>

#include "richtext/base/rvtext.h"
#include "richtext/table/rvtablemetrics.h"
#include "richtext/table/rvtinplace.h"
#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

class RVTableMouse : public RVTableEdit {
 protected:
  void SetUp() override {
    RVTableEdit::SetUp();
    ed.activateWindow();
    QApplication::setActiveWindow(&ed);
    ed.OnItemResize = [this](TCustomDaruZadeEdit*, TCustomRVData*, int itemNo, int what, int index) {
      Resizes.push_back({itemNo, what, index});
    };
  }
  // A point of the table (its own coordinates) in the editor's client area.
  QPoint Client(TRVTableItemInfo* t, int x, int y) {
    int left = 0, top = 0;
    data.GetItemClientCoords(t->GetMyItemNo(), left, top);
    return QPoint(left + x, top + y);
  }
  QPoint CellCentre(TRVTableItemInfo* t, int r, int c) {
    const TRVTableCellData* cell = t->GetCell(r, c);
    return Client(t, cell->Left() + cell->Width() / 2, cell->Top() + cell->Height() / 2);
  }
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
    QTest::mousePress(ed.viewport(), Qt::LeftButton, mods, from);
    QTest::mouseMove(ed.viewport(), (from + to) / 2);
    QTest::mouseMove(ed.viewport(), to);
    QTest::mouseRelease(ed.viewport(), Qt::LeftButton, mods, to);
    Settle();
  }
  // The zero-change line of the rule after column (row) i, in table coordinates.
  int ColRule(TRVTableItemInfo* t, int i) {
    const TTableMetrics m = Measure(*t);
    return t->Fmt->ColStarts[size_t(i + 1)] - (m.s + 2 * m.bw + 1) / 2;
  }
  int RowRule(TRVTableItemInfo* t, int i) {
    const TTableMetrics m = Measure(*t);
    return t->Fmt->RowStarts[size_t(i + 1)] - (m.vs + 2 * m.bwy + 1) / 2;
  }
  int Right(TRVTableItemInfo* t, int col) {
    const TRVTableCellData* cell = t->GetCell(0, col);
    return cell->Left() + cell->Width();
  }
  // A move with no button down: the release went to another window.
  static void MoveWithoutButton(QWidget* w, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(w, &move);
  }
  // The colour a picture shows near the bottom right corner of a cell, away from its text.
  QRgb CellCorner(const QImage& image, TRVTableItemInfo* t, int r, int c) {
    const TRVTableCellData* cell = t->GetCell(r, c);
    return image.pixel(CellCentre(t, r, c) + QPoint(cell->Width() / 2 - 4, cell->Height() / 2 - 4)) | 0xFF000000;
  }
  struct TResize {
    int itemNo, what, index;
  };
  std::vector<TResize> Resizes;
};

// With Ctrl held a link with a hover colour in a closed cell lights and darkens where the editor shows it:
// entering and leaving it repaint its box, grown by 5, in the editor's client area.
TEST_F(RVTableMouse, HoveringALinkInAClosedCellRepaintsItWhereTheEditorShowsIt) {
  TFontInfo* link = ed.Text(1);
  link->Jump = true;
  link->HoverColor = clRed;
  TRVTableItemInfo* t = Insert(2, 2, true, [](TRVTableItemInfo& table) {
    SetCellText(table.GetCell(1, 1), QStringLiteral("second"), 1);
  });
  ed.Format();
  QRect box;
  ASSERT_TRUE(ed.GetItemCoordsEx(t->GetCell(1, 1), 0, 0, false, box));
  box = box.translated(-data.GetHOffs(), -data.GetVOffs()).adjusted(-5, -5, 5, 5);
  QTest::keyPress(&ed, Qt::Key_Control);
  ed.LastInvalidRect = QRect();
  MoveWithoutButton(ed.viewport(), box.center());
  EXPECT_EQ(ed.LastInvalidRect, box) << "entering";
  ed.LastInvalidRect = QRect();
  MoveWithoutButton(ed.viewport(), QPoint(ed.viewport()->width() - 2, ed.viewport()->height() - 2));
  EXPECT_EQ(ed.LastInvalidRect, box) << "leaving";
  QTest::keyRelease(&ed, Qt::Key_Control);
}

TEST_F(RVTableMouse, DraggingAcrossCellsSelectsTheirRectangle) {
  TRVTableItemInfo* t = Insert(3, 3);
  ed.Format();
  Drag(CellCentre(t, 0, 0), CellCentre(t, 1, 2));
  int top = 0, left = 0, cs = 0, rs = 0;
  ASSERT_TRUE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  EXPECT_EQ(std::vector<int>({top, left, rs, cs}), std::vector<int>({0, 0, 2, 3}));
  EXPECT_EQ(ed.InplaceEditEditor(), nullptr) << "the cell editor closed for the cell selection";
  // A right click on a selected cell is left to the document (a context menu): the cells stay selected.
  QTest::mouseClick(ed.viewport(), Qt::RightButton, {}, CellCentre(t, 1, 1));
  Settle();
  ASSERT_TRUE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  EXPECT_EQ(std::vector<int>({top, left, rs, cs}), std::vector<int>({0, 0, 2, 3}));
  EXPECT_EQ(ed.InplaceEditEditor(), nullptr);
  const QImage selected = Picture();
  // A click outside the selection opens the cell editor; what is typed there shows in the cell.
  QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, CellCentre(t, 2, 1));
  Settle();
  EXPECT_FALSE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  TCustomDaruZadeEdit* cell = ed.InplaceEditEditor();
  ASSERT_NE(cell, nullptr);
  QTest::keyClick(cell, Qt::Key_End);
  QTest::keyClicks(cell, QStringLiteral(" ok"));
  Settle();
  EXPECT_EQ(CellText(*t, 2, 1), "2.1 ok");
  SavePictures("table_editing.png", selected, Picture());
}

TEST_F(RVTableMouse, NoCellSelectLeavesADragInTheCell) {
  TRVTableItemInfo* t = Insert(3, 3, true, [](TRVTableItemInfo& table) {
    table.SetOptions(table.Options() | rvtoNoCellSelect);
  });
  ed.Format();
  Drag(CellCentre(t, 0, 0), CellCentre(t, 1, 2));
  int top = 0, left = 0, cs = 0, rs = 0;
  EXPECT_FALSE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
}

TEST_F(RVTableMouse, AClickInACellOpensItsEditorThere) {
  TRVTableItemInfo* t = Insert(2, 2);
  ed.Format();
  QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, CellCentre(t, 1, 0));
  Settle();
  int r = -1, c = -1;
  auto* editor = dynamic_cast<TRVTableInplaceEdit*>(t->GetEditedCell(r, c));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(1, 0));
  EXPECT_EQ(ed.InplaceEditEditor(), editor);
  QTest::keyClicks(editor, "!");
  data.DestroyInplaceEditor();
  EXPECT_TRUE(CellText(*t, 1, 0).contains("!"));
}

// A table whose cells a click does not open, with a cell editor the program opened: the click that closes that
// editor puts the caret in the clicked cell where the pointer is, as it does with no editor open.
TEST_F(RVTableMouse, AClickThatClosesACellEditorLandsWhereItPoints) {
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "an editor was open" : "no editor");
    data.Clear();
    TRVTableItemInfo* t = Insert(2, 2, true, [](TRVTableItemInfo& table) {
      table.SetOptions(table.Options() & ~TRVTableOptions(rvtoEditing));
      TRVTableCellData* cell = table.GetCell(1, 1);
      cell->Clear();
      for (const char* line : {"aaaa", "bbbb", "cccc"}) cell->AddNL(line, 0, 0);
    });
    ed.Format();
    if (open) t->EditCellEx(0, 0, true);
    int r = -1, c = -1;
    ASSERT_EQ(t->GetEditedCell(r, c) != nullptr, open);
    TRVTableCellData* cell = t->GetCell(1, 1);
    QRect box;
    ASSERT_TRUE(ed.GetItemCoordsEx(cell, 1, 0, false, box));
    // Between the second and third letters of the middle line.
    const QPoint at = box.translated(-data.GetHOffs(), -data.GetVOffs()).center();
    QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, at);
    Settle();
    int startNo = -1, startOffs = -1, endNo = -1, endOffs = -1;
    cell->GetSelectionBounds(startNo, startOffs, endNo, endOffs, true);
    EXPECT_EQ(std::vector<int>({startNo, startOffs, endNo, endOffs}), std::vector<int>({1, 3, 1, 3}));
  }
}

TEST_F(RVTableMouse, TheLeftBorderSelectsTheRow) {
  TRVTableItemInfo* t = Insert(3, 2);
  ed.Format();
  const TTableMetrics m = Measure(*t);
  const int f = (m.BW + m.BHS + m.bw) / 2;
  QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, Client(t, f, t->Fmt->RowStarts[1] + 3));
  Settle();
  int top = 0, left = 0, cs = 0, rs = 0;
  ASSERT_TRUE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  EXPECT_EQ(std::vector<int>({top, left, rs, cs}), std::vector<int>({1, 0, 1, 2}));
}

TEST_F(RVTableMouse, AnInnerRuleOfFixedColumnsKeepsTheNextRightEdgeUnlessShiftIsHeld) {
  TRVTableItemInfo* t = Insert(2, 3, true, [](TRVTableItemInfo& table) {
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c) table.SetCellBestWidth(60, r, c);
  });
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  const int groups = Groups();
  const int right1 = Right(t, 1), right0 = Right(t, 0), width = t->Fmt->FWidth;
  const int rule = ColRule(t, 0);
  Drag(Client(t, rule, 10), Client(t, rule + 20, 10));
  ed.Format();
  EXPECT_EQ(Right(t, 0), right0 + 20);
  EXPECT_EQ(Right(t, 1), right1) << "the next column gave the width up";
  EXPECT_EQ(t->Fmt->FWidth, width);
  EXPECT_EQ(Groups(), groups + 1);
  ASSERT_EQ(Resizes.size(), 1u);
  EXPECT_EQ(Resizes[0].what, 1);
  EXPECT_EQ(Resizes[0].index, 0);
  const QByteArray after = ed.SaveRVF();
  ExpectOneStep(before, after);
  ed.Undo();
  ed.Format();
  Drag(Client(t, rule, 10), Client(t, rule + 20, 10), Qt::ShiftModifier);
  ed.Format();
  EXPECT_EQ(Right(t, 0), right0 + 20);
  EXPECT_EQ(Right(t, 1), right1 + 20) << "with Shift the next column keeps its width";
  EXPECT_EQ(t->Fmt->FWidth, width + 20);
}

// An editor parked by a keyboard selection that left its cell stays away once the user has gone on in the text:
// a rule dragged later (or an unmerge) opens no cell nobody is editing.
TEST_F(RVTableMouse, ACellLeftByKeysAndThenByAClickStaysClosedAfterARuleDrag) {
  TRVTableItemInfo* t = Insert(2, 3, true, [](TRVTableItemInfo& table) {
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c) table.SetCellBestWidth(60, r, c);
  });
  for (const bool byUnmerge : {false, true}) {
    SCOPED_TRACE(byUnmerge ? "unmerge" : "rule drag");
    ed.Format();
    t->EditCell(0, 0);
    ASSERT_NE(Editor(t), nullptr);
    QTest::keyClick(Editor(t), Qt::Key_End);
    QTest::keyClick(Editor(t), Qt::Key_Right, Qt::ShiftModifier);
    Settle();
    ASSERT_EQ(Editor(t), nullptr);
    ASSERT_TRUE(t->State() & rvtsSelExists);
    QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, ed.PointOf(0, 1));
    Settle();
    ASSERT_FALSE(t->State() & rvtsSelExists);
    ASSERT_EQ(Editor(t), nullptr);
    if (byUnmerge) {
      t->UnmergeCells(0, 0, 3, 2, true, true);
    } else {
      const int rule = ColRule(t, 0);
      Drag(Client(t, rule, 10), Client(t, rule + 20, 10));
    }
    Settle();
    EXPECT_EQ(Editor(t), nullptr);
  }
}

// Cells close together (a gap of two pixels or less) leave their edges to the rules between them, which show
// the sizing cursor and drag: the default table without cell borders, and the application's own tables (no
// spacing, one-pixel borders).
TEST_F(RVTableMouse, TheRulesBetweenCloseCellsShowTheirCursorAndDrag) {
  const struct {
    int spacing, cellBorder;
  } cases[] = {{2, 0}, {0, 1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "spacing " << k.spacing << ", cell border " << k.cellBorder);
    data.Clear();
    ed.ClearUndo();
    Resizes.clear();
    TRVTableItemInfo* t = Insert(2, 3, true, [&k](TRVTableItemInfo& table) {
      table.SetCellHSpacing(k.spacing);
      table.SetCellVSpacing(k.spacing);
      table.SetCellBorderWidth(k.cellBorder);
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) table.SetCellBestWidth(60, r, c);
    });
    ed.Format();
    const TRVTableCellData* first = t->GetCell(0, 0);
    const int colRule = ColRule(t, 0), rowRule = RowRule(t, 0), y = first->Top() + 5, x = first->Left() + 10;
    MoveWithoutButton(ed.viewport(), Client(t, colRule, y));
    EXPECT_EQ(ed.ShownCursor(), -14) << "crHSplit";
    MoveWithoutButton(ed.viewport(), Client(t, x, rowRule));
    EXPECT_EQ(ed.ShownCursor(), -15) << "crVSplit";
    MoveWithoutButton(ed.viewport(), Client(t, x, y));
    EXPECT_NE(ed.ShownCursor(), -15) << "inside the cell";
    const int right0 = Right(t, 0), bottom0 = first->Top() + first->Height();
    Drag(Client(t, colRule, y), Client(t, colRule + 20, y));
    ed.Format();
    EXPECT_EQ(Right(t, 0), right0 + 20);
    Drag(Client(t, x, rowRule), Client(t, x, rowRule + 20));
    ed.Format();
    EXPECT_EQ(first->Top() + first->Height(), bottom0 + 20);
    EXPECT_EQ(Resizes.size(), 2u);
  }
}

TEST_F(RVTableMouse, ARowRuleDraggedAboveItsRowGivesHeightZero) {
  TRVTableItemInfo* t = Insert(3, 2, true, [](TRVTableItemInfo& table) {
    for (int c = 0; c < 2; ++c) table.SetCellBestHeight(40, 1, c);
  });
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  const int rule = RowRule(t, 1);
  QTest::mousePress(ed.viewport(), Qt::LeftButton, {}, Client(t, 10, rule));
  QTest::mouseMove(ed.viewport(), Client(t, 10, t->Fmt->RowStarts[1] - 5));
  SavePicture("table_resize.png");
  QTest::mouseRelease(ed.viewport(), Qt::LeftButton, {}, Client(t, 10, t->Fmt->RowStarts[1] - 5));
  Settle();
  EXPECT_EQ(t->GetCell(1, 0)->BestHeight(), 0);
  EXPECT_EQ(t->GetCell(1, 1)->BestHeight(), 0);
  ASSERT_EQ(Resizes.size(), 1u);
  EXPECT_EQ(Resizes[0].what, 0);
  EXPECT_EQ(Resizes[0].index, 1);
  ExpectOneStep(before, ed.SaveRVF());
}

// A read-only editor shows no split cursor over a rule, and a press there starts no drag either: no line follows
// the mouse and the release neither resizes nor beeps. Both rules, and again once the editor may change.
TEST_F(RVTableMouse, ARuleOfAReadOnlyEditorsTableStartsNoDrag) {
  TRVTableItemInfo* t = Insert(2, 3, true, [](TRVTableItemInfo& table) {
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c) table.SetCellBestWidth(60, r, c);
  });
  ed.Format();
  const TRVTableCellData* first = t->GetCell(0, 0);
  const struct {
    const char* name;
    QPoint from, to;
    int cursor;
  } rules[] = {{"column", Client(t, ColRule(t, 0), first->Top() + 5), Client(t, ColRule(t, 0) + 20, first->Top() + 5), -14},
               {"row", Client(t, first->Left() + 10, RowRule(t, 0)), Client(t, first->Left() + 10, RowRule(t, 0) + 20), -15}};
  for (const bool readOnly : {true, false}) {
    ed.SetReadOnly(readOnly);
    for (const auto& k : rules) {
      SCOPED_TRACE(testing::Message() << k.name << (readOnly ? ", read-only" : ", editable"));
      ed.Format();
      const QByteArray before = ed.SaveRVF();
      Beeps = 0;
      Resizes.clear();
      MoveWithoutButton(ed.viewport(), k.from);
      EXPECT_EQ(ed.ShownCursor() == k.cursor, !readOnly) << "the split cursor";
      QTest::mousePress(ed.viewport(), Qt::LeftButton, {}, k.from);
      EXPECT_EQ(data.UsingThisXorDrawing(t), !readOnly) << "the dragged line";
      QTest::mouseMove(ed.viewport(), k.to);
      QTest::mouseRelease(ed.viewport(), Qt::LeftButton, {}, k.to);
      Settle();
      EXPECT_EQ(Beeps, 0);
      EXPECT_EQ(Resizes.size(), readOnly ? 0u : 1u);
      if (readOnly) {
        EXPECT_EQ(ed.SaveRVF(), before);
      }
    }
  }
}

// A table that leaves the document while one of its rules is dragged takes the dragged line and its hold on
// the mouse with it: nothing calls back into it when the document paints, and the release changes nothing.
TEST_F(RVTableMouse, ATableGoneWhileItsRuleIsDraggedLeavesNoLineBehind) {
  for (const bool cleared : {false, true}) {
    data.Clear();
    TRVTableItemInfo* t = Insert(2, 3);
    ed.Format();
    const int rule = ColRule(t, 0);
    const QPoint to = Client(t, rule + 20, 10);
    QTest::mousePress(ed.viewport(), Qt::LeftButton, {}, Client(t, rule, 10));
    QTest::mouseMove(ed.viewport(), to);
    ASSERT_TRUE(data.UsingThisXorDrawing(t));
    if (cleared) {
      data.Clear();
      ed.Format();
    } else {
      ed.Undo();  // the insertion: the table waits in the redo list
    }
    EXPECT_FALSE(data.FXORDrawing) << cleared;
    EXPECT_EQ(data.FCaptureMouseItem, nullptr) << cleared;
    Picture();
    const QByteArray before = ed.SaveRVF();
    QTest::mouseRelease(ed.viewport(), Qt::LeftButton, {}, to);
    Settle();
    EXPECT_EQ(ed.SaveRVF(), before) << cleared;
    EXPECT_TRUE(Resizes.empty()) << cleared;
  }
}

TEST_F(RVTableMouse, APercentColumnDraggedToNothingKeepsOnePercent) {
  TRVTableItemInfo* t = Insert(1, 2, true, [](TRVTableItemInfo& table) {
    table.SetBestWidth(-100);
    table.SetCellBestWidth(-50, 0, 0);
    table.SetCellBestWidth(-50, 0, 1);
  });
  ed.Format();
  t->ResizeCol(0, 0, true);
  EXPECT_EQ(t->GetCell(0, 0)->BestWidth(), -1);
  t->ResizeCol(0, -40, true);
  EXPECT_EQ(t->GetCell(0, 0)->BestWidth(), -1);
}

// The release that ends a cell selection goes to another window: the next move over the table, with no button
// down, ends the selection where it was, and the cells stay selected as the picture shows them.
TEST_F(RVTableMouse, ACellSelectionEndsOnceTheButtonIsNoLongerDown) {
  TRVTableItemInfo* t = Insert(3, 3);
  ed.Format();
  QTest::mousePress(ed.viewport(), Qt::LeftButton, {}, CellCentre(t, 0, 0));
  QTest::mouseMove(ed.viewport(), CellCentre(t, 1, 1));
  ASSERT_TRUE(t->FMakingSelection);
  QWidget elsewhere;
  QTest::mouseRelease(&elsewhere, Qt::LeftButton, {}, QPoint(1, 1));
  for (const QPoint at : {CellCentre(t, 2, 2), CellCentre(t, 2, 1)}) MoveWithoutButton(ed.viewport(), at);
  Settle();
  EXPECT_FALSE(t->FMakingSelection);
  EXPECT_EQ(data.FCaptureMouseItem, nullptr) << "the table lets the mouse go";
  int top = 0, left = 0, cs = 0, rs = 0;
  ASSERT_TRUE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  EXPECT_EQ(std::vector<int>({top, left, rs, cs}), std::vector<int>({0, 0, 2, 2}));
  const QImage shown = Picture();
  SavePicture("table-selection-button-lost.png");
  // The selected cells are filled with the selection colour; the cell the mouse went on to is not.
  const QRgb white = qRgb(255, 255, 255);
  auto corner = [&](int r, int c) { return CellCorner(shown, t, r, c); };
  EXPECT_NE(corner(1, 1), white);
  EXPECT_EQ(corner(1, 1), corner(0, 0));
  EXPECT_EQ(corner(2, 2), white);
  EXPECT_EQ(corner(2, 1), white);
}

// A press inside an open cell editor starts a cell selection at its cell (the document scrolls while the mouse
// is beyond it); dragged over other cells the editor shows its cell selected with them, and the release (or the
// first move once the button is up) leaves the cells selected and closes the editor. Within the cell, the drag
// selects text and the editor stays.
TEST_F(RVTableMouse, ADragFromInsideAnOpenCellEditorSelectsCells) {
  const struct {
    const char* name;
    bool lostRelease;  // the release went to another window
  } cases[] = {{"released over the cells", false}, {"the release lost", true}};
  int heardUp = 0;
  ed.OnRVMouseUp = [&heardUp, this](TCustomDaruZade* sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int, int) {
    EXPECT_EQ(sender, &ed);
    ++heardUp;
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    data.Clear();
    TRVTableItemInfo* t = Insert(3, 3);
    heardUp = 0;
    TRVTableInplaceEdit* cell = OpenCell(t, 0, 0);
    ASSERT_NE(cell, nullptr);
    Settle();
    const auto InEditor = [cell, this](QPoint client) { return cell->viewport()->mapFrom(ed.viewport(), client); };
    QTest::mousePress(cell->viewport(), Qt::LeftButton, {}, QPoint(cell->LeftMargin + 4, cell->TopMargin + 4));
    EXPECT_TRUE(t->FMakingSelection);
    EXPECT_EQ(ed.ScrollTimerInterval(), 100) << "the document scrolls while the mouse is beyond it";
    QTest::mouseMove(cell->viewport(), InEditor(CellCentre(t, 0, 1)));
    QTest::mouseMove(cell->viewport(), InEditor(CellCentre(t, 1, 1)));
    int top = 0, left = 0, cs = 0, rs = 0;
    ASSERT_TRUE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
    EXPECT_EQ(std::vector<int>({top, left, rs, cs}), std::vector<int>({0, 0, 2, 2}));
    EXPECT_NE(cell->EditData().State & rvstCompletelySelected, 0u) << "the editor shows its cell selected";
    ASSERT_EQ(Editor(t), cell);
    const QImage dragging = Picture();
    if (k.lostRelease) {
      QWidget elsewhere;
      QTest::mouseRelease(&elsewhere, Qt::LeftButton, {}, QPoint(1, 1));
      MoveWithoutButton(cell->viewport(), InEditor(CellCentre(t, 1, 1)));
    } else {
      QTest::mouseRelease(cell->viewport(), Qt::LeftButton, {}, InEditor(CellCentre(t, 1, 1)));
    }
    Settle();
    EXPECT_FALSE(t->FMakingSelection);
    EXPECT_EQ(ed.ScrollTimerInterval(), -1);
    EXPECT_EQ(data.FCaptureMouseItem, nullptr);
    EXPECT_EQ(Editor(t), nullptr) << "the editor closed for the cell selection";
    ASSERT_TRUE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
    EXPECT_EQ(std::vector<int>({top, left, rs, cs}), std::vector<int>({0, 0, 2, 2}));
    if (!k.lostRelease) {
      EXPECT_EQ(heardUp, 1) << "the program hears the release once";
      // The cells are filled with the selection colour, the edited one as well; the cell below is not.
      const QImage after = Picture();
      SavePictures("table-selection-from-cell-editor.png", dragging, after);
      const QRgb white = qRgb(255, 255, 255);
      auto corner = [&](const QImage& image, int r, int c) { return CellCorner(image, t, r, c); };
      for (const QImage* image : {&dragging, &after}) {
        EXPECT_NE(corner(*image, 0, 0), white);
        EXPECT_EQ(corner(*image, 0, 0), corner(*image, 1, 1));
        EXPECT_EQ(corner(*image, 2, 0), white);
      }
    }
  }
  ed.OnRVMouseUp = nullptr;
  // Within the cell the drag selects the editor's text; no cell selection, the editor stays.
  data.Clear();
  TRVTableItemInfo* t = Insert(2, 2);
  TRVTableInplaceEdit* cell = OpenCell(t, 1, 0);
  ASSERT_NE(cell, nullptr);
  QTest::mousePress(cell->viewport(), Qt::LeftButton, {}, QPoint(cell->LeftMargin + 1, cell->TopMargin + 4));
  QTest::mouseMove(cell->viewport(), QPoint(cell->LeftMargin + 2 * 8 + 1, cell->TopMargin + 4));
  QTest::mouseRelease(cell->viewport(), Qt::LeftButton, {}, QPoint(cell->LeftMargin + 2 * 8 + 1, cell->TopMargin + 4));
  Settle();
  EXPECT_EQ(Editor(t), cell);
  EXPECT_EQ(cell->GetSelTextW(), "1.");
  EXPECT_EQ(cell->EditData().State & rvstCompletelySelected, 0u);
  int top = 0, left = 0, cs = 0, rs = 0;
  EXPECT_FALSE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  EXPECT_FALSE(t->FMakingSelection);
  EXPECT_EQ(ed.ScrollTimerInterval(), -1);
}

// Without cell selection the press in an open editor starts none: a drag out of the cell selects the editor's
// text, and the editor stays.
TEST_F(RVTableMouse, NoCellSelectLeavesADragFromAnOpenCellInTheCell) {
  TRVTableItemInfo* t = Insert(2, 2, true, [](TRVTableItemInfo& table) {
    table.SetOptions(table.Options() | rvtoNoCellSelect);
  });
  TRVTableInplaceEdit* cell = OpenCell(t, 0, 0);
  ASSERT_NE(cell, nullptr);
  const QPoint to = cell->viewport()->mapFrom(ed.viewport(), CellCentre(t, 1, 1));
  QTest::mousePress(cell->viewport(), Qt::LeftButton, {}, QPoint(cell->LeftMargin + 1, cell->TopMargin + 4));
  EXPECT_FALSE(t->FMakingSelection);
  QTest::mouseMove(cell->viewport(), to);
  QTest::mouseRelease(cell->viewport(), Qt::LeftButton, {}, to);
  Settle();
  EXPECT_EQ(Editor(t), cell);
  EXPECT_EQ(cell->GetSelTextW(), "0.0");
  int top = 0, left = 0, cs = 0, rs = 0;
  EXPECT_FALSE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
}

// A table in a viewer, driven by mouse events with their own clock (presses 1 s apart are never double
// clicks); text style 1 is a hyperlink.
class RVTableViewerMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    v.StyleSheet->TextStyles().GetItem(1)->Jump = true;
    v.StyleSheet->SelectionMode = rvsmChar;
    v.Options |= rvoRClickDeselects;
    v.OnJump = [this](TCustomDaruZade* sender, int id) {
      EXPECT_EQ(sender, &v);
      Jumps.push_back(id);
    };
    v.AddNL(QStringLiteral("top"), 1, 0);
    t = v.AddTable(2, 2);
    SetCellText(t->GetCell(0, 0), QStringLiteral("first"), 1);
    SetCellText(t->GetCell(0, 1), QStringLiteral("abcdef"), 0);
    SetCellText(t->GetCell(1, 0), QStringLiteral("plain"), 0);
    SetCellText(t->GetCell(1, 1), QStringLiteral("second"), 1);
    v.Format();
  }
  void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(p), QPointF(v.viewport()->mapToGlobal(p)), button, buttons, {});
    e.setTimestamp(Now += (type == QEvent::MouseButtonPress ? 1000 : 10));
    QCoreApplication::sendEvent(v.viewport(), &e);
  }
  void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
    Send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    Send(QEvent::MouseButtonPress, from, button, button);
    Send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, button);
    Send(QEvent::MouseMove, to, Qt::NoButton, button);
    Send(QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    QCoreApplication::sendPostedEvents();
  }
  void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton) { Drag(at, at, button); }
  // The client point 1 px into character ch (0-based) of the first line of cell (r, c).
  QPoint InCell(int r, int c, int ch) {
    TRVTableCellData* cell = t->GetCell(r, c);
    const TTableMetrics m = Measure(*t);
    int left = 0, top = 0;
    v.RVData->GetItemClientCoords(t->GetMyItemNo(), left, top);
    const TRVDrawLineInfo* d = (*cell->DrawItems)[0];
    return QPoint(left + cell->Left() + m.p + d->Left + ch * 8 + 1,
                  top + cell->Top() + m.vp + cell->GetExtraVOffs() + d->Top + 6);
  }
  struct Sel {
    int s, so, e, eo;
    bool operator==(const Sel&) const = default;
  };
  friend std::ostream& operator<<(std::ostream& os, const Sel& s) {
    return os << "(" << s.s << "," << s.so << ")-(" << s.e << "," << s.eo << ")";
  }
  static Sel SelectionOf(TCustomRVFormattedData& d) {
    Sel r{};
    d.GetSelectionBounds(r.s, r.so, r.e, r.eo, true);
    return r;
  }

  TTableViewer v;
  TRVTableItemInfo* t = nullptr;
  std::vector<int> Jumps;
  ulong Now = 100000;
};

// A point on the table's frame is on the table item of the viewer's document, not in the nearest cell;
// only a lookup that asks for the closest cell gets one there.
TEST_F(RVTableViewerMouse, APointOnTheTablesFrameFindsTheTableAndACellOnlyWhenTheClosestIsAsked) {
  TCustomRVFormattedData* rvData = nullptr;
  int itemNo = -1, offs = -1;
  const QPoint text = InCell(0, 1, 2);
  ASSERT_TRUE(v.GetItemAt(text.x(), text.y(), rvData, itemNo, offs, true));
  EXPECT_EQ(rvData, t->GetCell(0, 1)->GetRVData());
  EXPECT_EQ(offs, 3);
  int left = 0, top = 0;
  v.RVData->GetItemClientCoords(t->GetMyItemNo(), left, top);
  const QPoint frame(left + 1, top + 1);
  bool onOwner = false;
  for (const bool closest : {false, true}) {
    SCOPED_TRACE(closest ? "closest" : "under the point");
    v.RVData->GetItemAtEx(frame.x() + v.RVData->GetHOffs(), frame.y() + v.RVData->GetVOffs(), rvData, itemNo, offs,
                          false, closest, onOwner, false, true);
    if (closest) {
      EXPECT_EQ(rvData, t->GetCell(0, 0)->GetRVData());
      EXPECT_FALSE(onOwner);
    } else {
      EXPECT_EQ(rvData, v.RVData.get());
      EXPECT_EQ(itemNo, t->GetMyItemNo());
      EXPECT_TRUE(onOwner) << "on an item that owns cells, outside them";
    }
  }
  EXPECT_TRUE(v.GetItemAt(frame.x(), frame.y(), rvData, itemNo, offs, true));
  EXPECT_EQ(rvData, v.RVData.get());
  EXPECT_EQ(itemNo, t->GetMyItemNo());
  TCustomRVFormattedData* wordData = nullptr;
  int wordItem = -1;
  QString word;
  v.GetWordAt(frame.x(), frame.y(), wordData, wordItem, word);
  EXPECT_EQ(wordData, v.RVData.get()) << "the word lookup does not descend into a cell either";
}

TEST_F(RVTableViewerMouse, AClickOnALinkInACellJumpsWithItsNumber) {
  Click(InCell(1, 1, 2));
  ASSERT_EQ(Jumps.size(), 1u);
  TCustomRVFormattedData* where = nullptr;
  int itemNo = -1;
  v.RVData->GetJumpPointLocation(Jumps[0], where, itemNo);
  EXPECT_EQ(where, t->GetCell(1, 1)) << "the number leads back to the link clicked";
  EXPECT_EQ(itemNo, 0);
  Click(InCell(0, 0, 1));
  ASSERT_EQ(Jumps.size(), 2u);
  EXPECT_NE(Jumps[1], Jumps[0]);
  v.RVData->GetJumpPointLocation(Jumps[1], where, itemNo);
  EXPECT_EQ(where, t->GetCell(0, 0));
  // A press on one link released over another is no click on either.
  Drag(InCell(0, 0, 1), InCell(1, 1, 1));
  EXPECT_EQ(Jumps.size(), 2u);
  // Without selection in the viewer the table starts no cell selection, and the cell still takes the click.
  v.Options &= ~TRVOptions(rvoAllowSelection);
  Click(InCell(1, 1, 2));
  EXPECT_EQ(Jumps.size(), 3u);
}

// Hovering a link in a cell is reported to the viewer as hovering a link of its own document is: its number
// while the mouse is over it, -1 once the mouse has left it.
TEST_F(RVTableViewerMouse, HoveringALinkInACellIsReportedWithItsNumberAndLeavingItWithMinusOne) {
  std::vector<int> moves;
  v.OnRVMouseMove = [&moves](TCustomDaruZade*, int id) { moves.push_back(id); };
  Send(QEvent::MouseMove, InCell(1, 1, 2), Qt::NoButton, Qt::NoButton);
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(moves.size(), 1u);
  TCustomRVFormattedData* where = nullptr;
  int itemNo = -1;
  v.RVData->GetJumpPointLocation(moves[0], where, itemNo);
  EXPECT_EQ(where, t->GetCell(1, 1));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&v, &leave);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(moves, (std::vector<int>{moves[0], -1}));
}

// The viewer reports a right click on a word in a cell once, at the point of the screen that was clicked.
TEST_F(RVTableViewerMouse, ARightClickOnAWordInACellIsReportedOnceWhereItWasClicked) {
  std::vector<std::pair<QString, QPoint>> heard;
  v.OnRVRightClick = [&heard](TCustomDaruZade*, const TRVRawByteString& word, int, int x, int y) {
    heard.push_back({RawUnicodeToString(word), QPoint(x, y)});
  };
  const QPoint at = InCell(1, 0, 2);
  Click(at, Qt::RightButton);
  EXPECT_EQ(heard, (std::vector<std::pair<QString, QPoint>>{{"plain", v.viewport()->mapToGlobal(at)}}));
}

// With Tab navigation a clicked link takes the keyboard focus where it stands: the cell keeps it as its focused
// item, the table keeps the cell as its focused cell, and the document the table as its focused item, the link
// being the focused item at the top of that chain. Without Tab navigation a click focuses nothing.
TEST_F(RVTableViewerMouse, AClickOnALinkInACellGivesItTheFocusThroughItsCellAndTable) {
  v.SetTabNavigation(rvtnTab);
  TDaruZadeRVData& root = *v.RVData;
  const int tableNo = t->GetMyItemNo();
  for (const auto& [r, c] : {std::pair{1, 1}, std::pair{0, 0}}) {
    SCOPED_TRACE(testing::Message() << r << "," << c);
    Click(InCell(r, c, 2));
    EXPECT_EQ(std::make_pair(t->FocusedCellRow, t->FocusedCellCol), std::make_pair(r, c));
    EXPECT_EQ(t->GetCell(r, c)->FocusedItemNo, 0);
    EXPECT_EQ(root.FocusedItemNo, tableNo);
    EXPECT_EQ(root.TopLevelFocusedRVData, t->GetCell(r, c));
    EXPECT_EQ(root.TopLevelFocusedItemNo, 0);
  }
  v.SetTabNavigation(rvtnNone);
  t->ClearFocus();
  root.FocusedItemNo = -1;
  Click(InCell(1, 1, 2));
  EXPECT_EQ(t->FocusedCellRow, -1);
  EXPECT_EQ(t->GetCell(1, 1)->FocusedItemNo, -1);
  EXPECT_EQ(root.FocusedItemNo, -1);
  EXPECT_EQ(Jumps.size(), 3u) << "the link still jumps";
}

// A link with a hover colour in a closed cell lights and darkens where the viewer shows it: entering and leaving
// it repaint its box, grown by 5, in the viewer's client area, as they do for a link of the viewer's own text.
TEST_F(RVTableViewerMouse, HoveringALinkInACellRepaintsItWhereTheViewerShowsIt) {
  v.StyleSheet->TextStyles().GetItem(1)->HoverColor = clRed;
  v.Clear();
  v.AddNL(QStringLiteral("link"), 1, 0);
  t = v.AddTable(2, 2);
  SetCellText(t->GetCell(1, 1), QStringLiteral("second"), 1);
  v.Format();
  struct Case {
    const char* name;
    TCustomRVFormattedData* data;
    QPoint at;
  };
  const Case cases[] = {{"the viewer's text", v.RVData.get(), QPoint(12, 6)},
                        {"a closed cell", t->GetCell(1, 1), InCell(1, 1, 2)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QRect link;
    ASSERT_TRUE(v.GetItemCoordsEx(c.data, 0, 0, false, link));
    link = link.translated(-v.RVData->GetHOffs(), -v.RVData->GetVOffs()).adjusted(-5, -5, 5, 5);
    v.LastInvalidRect = QRect();
    Send(QEvent::MouseMove, c.at, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(v.LastInvalidRect, link) << "entering";
    v.LastInvalidRect = QRect();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&v, &leave);
    EXPECT_EQ(v.LastInvalidRect, link) << "leaving";
  }
}

TEST_F(RVTableViewerMouse, ADragInACellSelectsItsText) {
  Drag(InCell(0, 1, 1), InCell(0, 1, 4));
  TRVTableCellData* cell = t->GetCell(0, 1);
  EXPECT_EQ(SelectionOf(*cell), (Sel{0, 2, 0, 5}));
  EXPECT_EQ(v.GetSelTextW(), "bcd");
  int top = 0, left = 0, cs = 0, rs = 0;
  EXPECT_FALSE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs)) << "no cell selection within one cell";
  EXPECT_TRUE(Jumps.empty());
  // Dragged on into the next cell, the selection is the cells' (a press inside "bcd" would drag it out).
  Drag(InCell(0, 1, 0), InCell(1, 1, 1));
  ASSERT_TRUE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  EXPECT_EQ(std::vector<int>({top, left, rs, cs}), std::vector<int>({0, 1, 2, 1}));
  EXPECT_EQ(v.RVData->GetChosenRVData(), nullptr) << "no single cell stays chosen";
}

// The selection lies in the chosen cell: its rectangle is where the cell shows the selected line in the
// viewer, and on the screen.
TEST_F(RVTableViewerMouse, TheSelectionRectangleOfAChosenCellIsWhereTheCellShowsIt) {
  Drag(InCell(0, 1, 1), InCell(0, 1, 4));
  ASSERT_EQ(v.RVData->GetChosenRVData(), t->GetCell(0, 1));
  const TRVDrawLineInfo* line = (*t->GetCell(0, 1)->DrawItems)[0];
  const QPoint at = InCell(0, 1, 0) - QPoint(1, 6);
  const QRect shown(at, QSize(line->Width, line->Height));
  EXPECT_EQ(v.RVData->GetSelectionClientRect(), shown);
  EXPECT_EQ(v.GetSelectionRect(), shown.translated(v.viewport()->mapToGlobal(QPoint(0, 0))));
}

// A word or a control selected through the API in a cell is the viewer's selection, as one selected by a double
// click there: the cell is chosen, and a word selected elsewhere afterwards takes its place.
TEST_F(RVTableViewerMouse, AWordOrAControlSelectedInACellIsTheViewersSelection) {
  auto* control = new QWidget;
  control->setAttribute(Qt::WA_DontShowOnScreen);
  control->resize(30, 16);
  t->GetCell(1, 0)->AddControlEx("control", control, -1, rvvaBaseline);
  t->Changed();
  v.Format();
  struct Case {
    const char* Name;
    std::function<void()> Select;
    Sel Bounds;
    const char* Text;
  };
  const Case cases[] = {
      {"a word",
       [&] {
         const QPoint inCell = InCell(1, 0, 2);
         v.SelectWordAt(inCell.x(), inCell.y());
       },
       {0, 1, 0, 6}, "plain"},
      {"a control", [&] { ASSERT_TRUE(v.SelectControl(control)); }, {1, 0, 1, 1}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    int selects = 0;
    v.OnSelect = [&](TCustomDaruZade*) { ++selects; };
    c.Select();
    EXPECT_EQ(SelectionOf(*t->GetCell(1, 0)), c.Bounds);
    EXPECT_EQ(v.RVData->GetChosenRVData(), t->GetCell(1, 0));
    EXPECT_TRUE(v.SelectionExists());
    EXPECT_EQ(v.GetSelTextW(), c.Text);
    EXPECT_GT(selects, 0);
    // The word at the top of the document: the cell gives the selection back.
    v.SelectWordAt(8 * 1 + 1 + v.LeftMargin, 6 + v.TopMargin);
    EXPECT_EQ(v.RVData->GetChosenRVData(), nullptr);
    EXPECT_EQ(v.GetSelTextW(), "top");
    EXPECT_FALSE(t->GetCell(1, 0)->SelectionExists(false, true));
    v.OnSelect = nullptr;
  }
}

// The selection a drag makes in a table, in one cell or over several, is news for the viewer when the drag ends.
TEST_F(RVTableViewerMouse, ADragInATableTellsTheViewerWhenItEnds) {
  const struct {
    const char* what;
    QPoint from, to;
  } cases[] = {{"in one cell", InCell(0, 1, 1), InCell(0, 1, 4)}, {"over two cells", InCell(0, 0, 1), InCell(1, 1, 2)}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Send(QEvent::MouseMove, k.from, Qt::NoButton, Qt::NoButton);
    Send(QEvent::MouseButtonPress, k.from, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseMove, k.to, Qt::NoButton, Qt::LeftButton);
    int selects = 0;
    v.OnSelect = [&](TCustomDaruZade*) { ++selects; };
    Send(QEvent::MouseButtonRelease, k.to, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::sendPostedEvents();
    v.OnSelect = nullptr;
    EXPECT_TRUE(v.SelectionExists());
    EXPECT_EQ(selects, 1);
  }
}

TEST_F(RVTableViewerMouse, ARightClickOutsideTheSelectionDropsItWhenTheViewerSaysSo) {
  TRVTableCellData* selected = t->GetCell(0, 1);
  const Sel bcd{0, 2, 0, 5};
  const int tableNo = t->GetMyItemNo();
  const struct {
    const char* what;
    bool deselects;
    int r, c;
    bool kept;
  } cases[] = {
      {"on the selection", true, 0, 1, true},
      {"in another cell, without the option", false, 1, 0, true},
      {"in another cell", true, 1, 0, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Drag(InCell(0, 1, 1), InCell(0, 1, 4));
    ASSERT_EQ(SelectionOf(*selected), bcd);
    if (k.deselects)
      v.Options |= rvoRClickDeselects;
    else
      v.Options &= ~TRVOptions(rvoRClickDeselects);
    Click(InCell(k.r, k.c, 2), Qt::RightButton);
    if (k.kept) {
      EXPECT_EQ(SelectionOf(*selected), bcd);
      EXPECT_EQ(v.GetSelTextW(), "bcd");
    } else {
      EXPECT_FALSE(selected->SelectionExists(false, false));
      EXPECT_EQ(SelectionOf(*v.RVData), (Sel{tableNo, 1, tableNo, 1})) << "the caret stands after the table";
      EXPECT_EQ(v.GetSelTextW(), "");
    }
  }
}

TEST_F(RVTableMouse, CellsSelectedByTheProgramLeaveTheStateADragOverThemLeaves) {
  // The caret stands in the paragraph after the table; the cells are then selected by a drag or by Select().
  // Either way the document's selection, caret and current item are the table's, a typed letter is refused
  // as over any cell selection, and Delete empties the selected cells.
  struct TState {
    std::vector<int> Selection;
    int CurItem = -1, CurOffs = -1, CaretDrawItem = -1;
    QByteArray AfterTyping, AfterDelete;
  };
  TState states[2];
  for (const bool byMouse : {true, false}) {
    SCOPED_TRACE(byMouse ? "drag" : "Select");
    data.Clear();
    TRVTableItemInfo* t = Insert(3, 3);
    data.AddNL("after", 0, 0);
    ed.Format();
    ed.Caret(2, 3);
    data.ChangeCaret(false, false, false, false);
    if (byMouse)
      Drag(CellCentre(t, 0, 0), CellCentre(t, 1, 2));
    else
      t->Select(0, 0, 1, 2);
    TState& st = states[byMouse];
    int s = 0, so = 0, e = 0, eo = 0;
    data.GetSelectionBounds(s, so, e, eo, true);
    st.Selection = {s, so, e, eo};
    st.CurItem = ed.CurItemNo();
    st.CurOffs = ed.OffsetInCurItem();
    st.CaretDrawItem = data.CaretDrawItemNo;
    QTest::keyClicks(&ed, "z");
    Settle();
    st.AfterTyping = ed.SaveRVF();
    QTest::keyClick(&ed, Qt::Key_Delete);
    Settle();
    st.AfterDelete = ed.SaveRVF();
    EXPECT_EQ(CellText(*t, 0, 0), "");
    EXPECT_EQ(CellText(*t, 2, 0), "2.0");
  }
  EXPECT_EQ(states[false].Selection, states[true].Selection);
  EXPECT_EQ(states[false].CurItem, states[true].CurItem);
  EXPECT_EQ(states[false].CurOffs, states[true].CurOffs);
  EXPECT_EQ(states[false].CaretDrawItem, states[true].CaretDrawItem);
  EXPECT_EQ(states[false].AfterTyping, states[true].AfterTyping);
  EXPECT_EQ(states[false].AfterDelete, states[true].AfterDelete);
}

}  // namespace
}  // namespace tavrino::rv::test
