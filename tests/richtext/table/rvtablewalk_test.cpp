#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>

#include "richtext/document/rvdatatypes.h"
#include "richtext/table/rvtinplace.h"
#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

class RVTableWalk : public RVTableEdit {
 protected:
  void SetUp() override {
    RVTableEdit::SetUp();
    ed.activateWindow();
    QApplication::setActiveWindow(&ed);
  }
  // Only styles in use are kept.
  void NotStandard() {
    for (int i = 0; i < ed.StyleSheet->TextStyles().Count(); ++i) ed.Text(i)->Standard = false;
    for (int i = 0; i < ed.StyleSheet->ParaStyles().Count(); ++i) ed.Para(i)->Standard = false;
  }
  // The number the document reports for the hyperlink of a cell's first item.
  static int JumpNo(TCustomRVData* cellData) {
    return cellData->GetItem(0)->JumpID + cellData->FFirstJumpNo;
  }
};

TEST_F(RVTableWalk, HyperlinksInCellsAreNumberedInCellOrder) {
  ed.Text(1)->Jump = true;
  TRVTableItemInfo* t = Insert(2, 3, true, [](TRVTableItemInfo& table) {
    for (const auto& [r, c] : std::vector<std::pair<int, int>>{{1, 0}, {0, 2}, {0, 0}})
      SetCellText(table.GetCell(r, c), QStringLiteral("link"), 1);
  });
  // A hyperlink before the table and one after it.
  data.GetItem(0)->StyleNo = 1;
  ed.Format();
  ed.EditData().BuildJumpsInfo(true);
  EXPECT_EQ(data.GetItem(0)->JumpID + data.FFirstJumpNo, 0);
  EXPECT_EQ(JumpNo(t->GetCell(0, 0)), 1);
  EXPECT_EQ(JumpNo(t->GetCell(0, 2)), 2);
  EXPECT_EQ(JumpNo(t->GetCell(1, 0)), 3);
  // The edited cell is numbered through its editor, in its place.
  t->EditCell(0, 2);
  ASSERT_NE(Editor(t), nullptr);
  ed.EditData().BuildJumpsInfo(true);
  EXPECT_EQ(JumpNo(t->GetCell(0, 0)), 1);
  EXPECT_EQ(JumpNo(Editor(t)->RVData.get()), 2);
  EXPECT_EQ(JumpNo(t->GetCell(1, 0)), 3);
}

TEST_F(RVTableWalk, TheFocusWalksTheFocusableItemsOfTheCellsInOrder) {
  ed.Text(1)->Jump = true;
  TRVTableItemInfo* t = Insert(2, 2, true, [](TRVTableItemInfo& table) {
    SetCellText(table.GetCell(0, 1), QStringLiteral("a"), 1);
    SetCellText(table.GetCell(1, 0), QStringLiteral("b"), 1);
  });
  ed.Format();
  TCustomRVData* top = nullptr;
  int topItemNo = -1;
  ASSERT_TRUE(t->MoveFocus(true, top, topItemNo));
  EXPECT_EQ(top, t->GetCell(0, 1));
  EXPECT_EQ(topItemNo, 0);
  EXPECT_EQ(std::make_pair(t->FocusedCellRow, t->FocusedCellCol), std::make_pair(0, 1));
  ASSERT_TRUE(t->MoveFocus(true, top, topItemNo));
  EXPECT_EQ(top, t->GetCell(1, 0));
  EXPECT_FALSE(t->MoveFocus(true, top, topItemNo)) << "past the last cell";
  EXPECT_EQ(t->FocusedCellRow, -1);
  // Backwards from nothing starts in the last cell.
  ASSERT_TRUE(t->MoveFocus(false, top, topItemNo));
  EXPECT_EQ(top, t->GetCell(1, 0));
  t->ClearFocus();
  EXPECT_EQ(t->FocusedCellRow, -1);
  EXPECT_EQ(t->GetCell(1, 0)->FocusedItemNo, -1);
  // Tab from the document's start reaches the first hyperlink in a cell.
  data.TabNavigation = rvtnTab;
  data.DoTabNavigation(false, &ed);
  EXPECT_EQ(data.TopLevelFocusedRVData, t->GetCell(0, 1));
  EXPECT_EQ(data.TopLevelFocusedItemNo, 0);
}

// A click on a link outside the table takes the focus from the table: Tab and Shift+Tab then enter it again at
// its first and its last link, not after the link that had the focus before the click.
TEST_F(RVTableWalk, AfterAClickElsewhereTabEntersATableAtItsFirstOrLastLink) {
  for (const bool backward : {false, true}) {
    SCOPED_TRACE(backward ? "Shift+Tab from a link after the table" : "Tab from a link before the table");
    data.Clear();
    ed.Text(1)->Jump = true;
    TRVTableItemInfo* t = Insert(1, 2, true, [](TRVTableItemInfo& table) {
      SetCellText(table.GetCell(0, 0), QStringLiteral("a"), 1);
      SetCellText(table.GetCell(0, 1), QStringLiteral("b"), 1);
    });
    data.GetItem(0)->StyleNo = 1;
    data.AddNL("c", 1, 0);
    ed.Format();
    const int clicked = backward ? data.ItemCount() - 1 : 0;
    data.TabNavigation = rvtnTab;
    data.DoTabNavigation(false, &ed);
    data.DoTabNavigation(false, &ed);
    data.DoTabNavigation(false, &ed);
    ASSERT_EQ(data.TopLevelFocusedRVData, t->GetCell(0, 1));
    // The mouse focuses the clicked link so.
    data.AdjustFocus(clicked, &data, clicked);
    data.DoTabNavigation(backward, &ed);
    EXPECT_EQ(data.TopLevelFocusedRVData, t->GetCell(0, backward ? 1 : 0));
    EXPECT_EQ(data.TopLevelFocusedItemNo, 0);
  }
}

TEST_F(RVTableWalk, ANestedTablesCellOpensItsParentCellFirst) {
  TRVTableItemInfo* inner = nullptr;
  TRVTableItemInfo* t = Insert(2, 2, true, [&inner](TRVTableItemInfo& table) {
    TRVTableCellData* cell = table.GetCell(1, 1);
    auto nested = std::make_unique<TRVTableItemInfo>(2, 2, cell);
    inner = nested.get();
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) SetCellText(inner->GetCell(r, c), QStringLiteral("n%1%2").arg(r).arg(c));
    cell->AddItem(QString(), std::move(nested));
  });
  ed.Format();
  inner->EditCell(1, 0);
  int r = -1, c = -1;
  TRVTableInplaceEdit* outerEditor = Editor(t, &r, &c);
  ASSERT_NE(outerEditor, nullptr) << "the parent cell is edited first";
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(1, 1));
  TRVTableInplaceEdit* innerEditor = Editor(inner, &r, &c);
  ASSERT_NE(innerEditor, nullptr);
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(1, 0));
  EXPECT_EQ(innerEditor->parentWidget(), outerEditor->viewport());
  EXPECT_EQ(ed.InplaceEditEditor(), outerEditor);
  EXPECT_EQ(outerEditor->InplaceEditEditor(), innerEditor);
  // What is typed lands in the nested cell and stays there when both editors close.
  QTest::keyClick(innerEditor, Qt::Key_End);
  QTest::keyClicks(innerEditor, "!");
  Settle();
  data.DestroyInplaceEditor();
  Settle();
  EXPECT_EQ(ed.InplaceEditEditor(), nullptr);
  EXPECT_EQ(CellText(*inner, 1, 0), "n10!");
}

// Whatever closes the cell editors while the user types in a cell (Ctrl+Z reaching a step of the document, a
// search that finds text after the table, Select All) hands the keyboard back to the editor: also from a cell of
// a table nested in a cell, whose editor lies in the outer cell's editor.
TEST_F(RVTableWalk, ClosingTheCellEditorsGivesTheKeyboardBackToTheEditor) {
  const struct {
    const char* name;
    std::function<void(TRVTableInplaceEdit* typing)> close;
  } routes[] = {
      {"Ctrl+Z", [](TRVTableInplaceEdit* typing) { QTest::keyClick(typing, Qt::Key_Z, Qt::ControlModifier); }},
      {"a search", [this](TRVTableInplaceEdit*) { ASSERT_TRUE(ed.SearchText("hit", rvseoDown)); }},
      {"Select All", [this](TRVTableInplaceEdit*) { ed.SelectAll(); }}};
  for (const bool nested : {false, true})
    for (const auto& route : routes) {
      SCOPED_TRACE(std::string(route.name) + (nested ? " in a nested table's cell" : " in a cell"));
      data.Clear();
      ed.setFocus();
      TRVTableItemInfo* inner = nullptr;
      TRVTableItemInfo* t = Insert(1, 2, true, [&inner](TRVTableItemInfo& table) {
        TRVTableCellData* cell = table.GetCell(0, 0);
        auto table2 = std::make_unique<TRVTableItemInfo>(1, 2, cell);
        inner = table2.get();
        cell->AddItem(QString(), std::move(table2));
      });
      // A step of the document after the table, for Ctrl+Z to reach.
      data.AddNL("hit", 0, 0);
      ed.Format();
      const int last = data.ItemCount() - 1;
      ed.Caret(last, 4);
      QTest::keyClicks(&ed, "q");
      Settle();
      ASSERT_EQ(data.GetItemTextW(last), "hitq");
      TRVTableItemInfo* typedIn = nested ? inner : t;
      typedIn->EditCell(0, 1);
      Settle();
      TRVTableInplaceEdit* typing = Editor(typedIn);
      ASSERT_NE(typing, nullptr);
      ASSERT_TRUE(typing->hasFocus());
      route.close(typing);
      Settle();
      ASSERT_EQ(Editor(t), nullptr) << "the cell editors closed";
      QWidget* focused = QApplication::focusWidget();
      EXPECT_EQ(focused, &ed) << (focused ? focused->metaObject()->className() : "no widget");
    }
}

TEST_F(RVTableWalk, SearchFindsTextInACellAndSelectsItThere) {
  TRVTableItemInfo* t = Insert(2, 2, true, [](TRVTableItemInfo& table) {
    SetCellText(table.GetCell(1, 1), QStringLiteral("1.1 x"));
  });
  ed.Format();
  ed.Caret(0, 1);
  ASSERT_TRUE(ed.SearchText("x", rvseoDown));
  Settle();
  int r = -1, c = -1;
  TRVTableInplaceEdit* editor = Editor(t, &r, &c);
  ASSERT_NE(editor, nullptr) << "the cell is edited with the text selected";
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(1, 1));
  EXPECT_EQ(editor->GetSelTextW(), "x");
  EXPECT_EQ(ed.GetSelTextW(), "x") << "the document's selection is the cell's";
}

// The cell editor draws the grid lines its cell's box would show where the cell has no border.
TEST_F(RVTableWalk, ACellEditorDrawsTheGridLinesOfABorderlessCell) {
  ed.Options |= rvoShowGridLines;
  ed.StyleSheet->GridColor = 0x0000FF;
  ed.StyleSheet->GridStyle = psSolid;
  for (const bool hidden : {false, true}) {
    TRVTableItemInfo* t = Insert(2, 2, true, [hidden](TRVTableItemInfo& table) {
      table.SetCellBorderWidth(0);
      if (hidden) table.SetOptions(table.Options() | rvtoHideGridLines);
    });
    ed.Format();
    t->EditCell(0, 1);
    TRVTableInplaceEdit* cell = Editor(t);
    ASSERT_NE(cell, nullptr);
    const QImage image = cell->viewport()->grab().toImage();
    const QColor red(255, 0, 0);
    const int midY = image.height() / 2, midX = image.width() / 2;
    EXPECT_EQ(image.pixelColor(0, midY) == red, !hidden) << hidden;
    EXPECT_EQ(image.pixelColor(image.width() - 1, midY) == red, !hidden) << hidden;
    EXPECT_EQ(image.pixelColor(midX, image.height() - 1) == red, !hidden) << hidden;
    EXPECT_NE(image.pixelColor(midX, midY), red);
    data.DestroyInplaceEditor();
    data.Clear();
  }
}

// Grid lines take the editing grid colour in an editor the user may change, and the read-only colour once the
// editor is read-only.
TEST_F(RVTableWalk, AWritableEditorDrawsTheGridInItsEditingColour) {
  ed.Options |= rvoShowGridLines;
  ed.StyleSheet->GridStyle = ed.StyleSheet->GridReadOnlyStyle = psSolid;
  ed.StyleSheet->GridColor = 0xFF0000;  // blue
  ed.StyleSheet->GridReadOnlyColor = 0x0000FF;
  Insert(2, 2, true, [](TRVTableItemInfo& table) { table.SetCellBorderWidth(0); });
  ed.Format();
  auto has = [](const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == colour) return true;
    return false;
  };
  const QColor blue(0, 0, 255), red(255, 0, 0);
  const QImage writable = PaintedOnOwnCanvas(false);
  EXPECT_TRUE(has(writable, blue));
  EXPECT_FALSE(has(writable, red));
  ed.SetReadOnly(true);
  const QImage readOnly = PaintedOnOwnCanvas(false);
  EXPECT_TRUE(has(readOnly, red));
  EXPECT_FALSE(has(readOnly, blue));
}

// Unused styles are found with the open cell editor's text counted where its cell stands: deleting them with
// the editor open gives what deleting them after closing it gives.
TEST_F(RVTableWalk, DeletingUnusedStylesCountsTheTextOfTheOpenCell) {
  ed.Text(3)->FontName = QStringLiteral("Marker");
  ed.Para(2)->FirstIndent = 7;
  NotStandard();
  TRVStyle styles;
  styles.TextStyles().AssignFrom(ed.StyleSheet->TextStyles());
  styles.ParaStyles().AssignFrom(ed.StyleSheet->ParaStyles());
  QByteArray closedFirst;
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "deleted with the cell open" : "deleted after closing the cell");
    data.Clear();
    ed.StyleSheet->TextStyles().AssignFrom(styles.TextStyles());
    ed.StyleSheet->ParaStyles().AssignFrom(styles.ParaStyles());
    TRVTableItemInfo* t = Insert(2, 2);
    TRVTableInplaceEdit* cell = OpenCell(t, 1, 0);
    ASSERT_NE(cell, nullptr);
    QTest::keyClick(cell, Qt::Key_End);
    cell->ApplyParaStyle(2);
    cell->SetCurTextStyleNo(3);
    QTest::keyClicks(cell, "typed");
    Settle();
    if (!open) {
      data.DestroyInplaceEditor();
      Settle();
    }
    ed.DeleteUnusedStyles(true, true, true);
    ASSERT_EQ(ed.StyleSheet->TextStyles().Count(), 2) << "styles 1 and 2 go, 3 stays";
    ASSERT_EQ(ed.StyleSheet->ParaStyles().Count(), 2) << "style 1 goes, 2 stays";
    EXPECT_EQ(ed.Text(1)->FontName, "Marker");
    EXPECT_EQ(ed.Para(1)->FirstIndent, 7);
    if (open) {
      ASSERT_EQ(Editor(t), cell) << "the cell stays open";
      // The editor types on in its current style, under its new number.
      EXPECT_EQ(cell->CurTextStyleNo(), 1);
      EXPECT_EQ(cell->EditData().GetItem(cell->EditData().ItemCount() - 1)->StyleNo, 1);
      data.DestroyInplaceEditor();
      Settle();
    }
    TCustomRVData* c = t->GetCell(1, 0);
    ASSERT_EQ(c->ItemCount(), 2);
    EXPECT_EQ(c->GetItemTextW(1), "typed");
    EXPECT_EQ(c->GetItem(1)->StyleNo, 1);
    EXPECT_EQ(c->GetItem(1)->ParaNo, 1);
    ed.Format();
    if (!open) {
      closedFirst = ed.SaveRVF();
    } else {
      EXPECT_EQ(ed.SaveRVF(), closedFirst);
    }
  }
}

// A style the open cell editor is set to type in survives, as the main editor's current style does.
TEST_F(RVTableWalk, TheOpenCellsCurrentStyleSurvivesDeletingUnusedStyles) {
  TRVTableItemInfo* t = Insert(2, 2);
  TRVTableInplaceEdit* cell = OpenCell(t, 0, 1);
  ASSERT_NE(cell, nullptr);
  ed.Text(2)->FontName = QStringLiteral("Chosen");
  NotStandard();
  QTest::keyClick(cell, Qt::Key_End);
  cell->SetCurTextStyleNo(2);
  ed.DeleteUnusedStyles(true, false, false);
  ASSERT_EQ(ed.StyleSheet->TextStyles().Count(), 2);
  EXPECT_EQ(ed.Text(1)->FontName, "Chosen");
  EXPECT_EQ(cell->CurTextStyleNo(), 1);
  QTest::keyClicks(cell, "z");
  data.DestroyInplaceEditor();
  Settle();
  EXPECT_EQ(CellText(*t, 0, 1), "0.1|z");
  EXPECT_EQ(t->GetCell(0, 1)->GetItem(1)->StyleNo, 1);
}

// A search run while a cell is edited goes on from the caret in that cell: through the rest of the cell, the
// cells after it and then the document after the table (going up: before it, and the cells before).
TEST_F(RVTableWalk, SearchFromAnOpenCellGoesOnThroughTheCellsAndTheDocument) {
  struct Case {
    const char* name;
    int row, col;     // the cell edited, its caret at the end
    bool down;
    bool atStart;     // its caret at the start instead
    int foundRow, foundCol;  // the cell the hit is in; -1: the document outside the table
    int foundItemNo;  // in that cell, or in the document
  };
  const std::vector<Case> cases = {
      {"further in the cell", 0, 0, true, true, 0, 0, 0},
      {"in the next cell", 0, 0, true, false, 0, 1, 0},
      {"in the next row", 0, 1, true, false, 1, 0, 0},
      {"after the table", 1, 1, true, false, -1, -1, 2},
      {"before the table, going up", 0, 0, false, true, -1, -1, 0},
      {"in the cell before, going up", 1, 0, false, true, 0, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    data.Clear();
    TRVTableItemInfo* t = Insert(2, 2, true, [](TRVTableItemInfo& table) {
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) SetCellText(table.GetCell(r, c), QStringLiteral("c%1%2 hit").arg(r).arg(c));
    });
    data.AddNL("after hit", 0, 0);
    data.SetItemTextW(0, "hit x");
    TRVTableInplaceEdit* editor = OpenCell(t, k.row, k.col);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, k.atStart ? Qt::Key_Home : Qt::Key_End);
    // Searching from the end of the edited cell's own text finds nothing more there.
    if (!k.atStart) {
      EXPECT_FALSE(editor->SearchText("hit", rvseoDown));
    }
    ASSERT_TRUE(ed.SearchText("hit", k.down ? TRVESearchOptions(rvseoDown) : TRVESearchOptions(0)));
    Settle();
    int r = -1, c = -1;
    TRVTableInplaceEdit* now = Editor(t, &r, &c);
    if (k.foundRow < 0) {
      EXPECT_EQ(now, nullptr) << "the cell was left";
      int startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
      data.GetSelectionBounds(startNo, startOffs, endNo, endOffs, true);
      EXPECT_EQ(startNo, k.foundItemNo);
      EXPECT_EQ(ed.GetSelTextW(), "hit");
      continue;
    }
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(k.foundRow, k.foundCol));
    EXPECT_EQ(now->GetSelTextW(), "hit");
    EXPECT_EQ(ed.GetSelTextW(), "hit");
  }
}

}  // namespace
}  // namespace tavrino::rv::test
