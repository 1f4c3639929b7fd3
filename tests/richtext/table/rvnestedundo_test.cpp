// A table in a cell of a table in an editor records its changes like a table of the editor's own document:
// with the cell closed, with the cell open in its cell editor, and one level deeper. Each change is one
// undo step; undo gives the document back byte for byte and redo repeats the change.
#include <gtest/gtest.h>

#include <QTest>

#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

struct NestedChange {
  const char* name;
  std::function<void(TRVTableItemInfo&)> change;
  // What the change shows, read from the table.
  std::function<QString(TRVTableItemInfo&)> read;
};

class RVNestedUndo : public RVTableEdit {
 protected:
  // A 1 x 2 table whose cell 0,0 holds "0.0" and a 2 x 2 table; with deeper, that table's cell 1,1 holds
  // another 2 x 2 table. Answers the innermost table, its cell 1,0 blue.
  TRVTableItemInfo* InsertNested(bool deeper = false) {
    TRVTableItemInfo* inner = nullptr;
    Outer = Insert(1, 2, true, [&inner, deeper](TRVTableItemInfo& t) {
      TRVTableCellData* holder = t.GetCell(0, 0);
      auto nested = std::make_unique<TRVTableItemInfo>(2, 2, holder);
      inner = nested.get();
      if (deeper) {
        TRVTableCellData* deep = nested->GetCell(1, 1);
        auto innermost = std::make_unique<TRVTableItemInfo>(2, 2, deep);
        inner = innermost.get();
        deep->AddItem(QString(), std::move(innermost));
      }
      inner->GetCell(1, 0)->SetColor(clBlue);
      holder->AddItem(QString(), std::move(nested));
    });
    ed.Format();
    return inner;
  }
  // One undo or redo of the root editor, carried out to the end: a step of a cell's content is done by its
  // cell editor when the posted request arrives, and its opposite comes back when that editor closes.
  void Step(bool redo) {
    if (redo)
      ed.Redo();
    else
      ed.Undo();
    Settle();
    data.DestroyInplaceEditor();
    ed.Format();
  }
  // Undo gives the document back as it was before the change (before) and redo as it was after.
  void ExpectUndoAndRedo(const NestedChange& c, TRVTableItemInfo* t, const QString& old, const QString& changed,
                         const QByteArray& before) {
    ed.Format();
    const QByteArray after = ed.SaveRVF();
    Step(false);
    EXPECT_EQ(c.read(*t), old);
    EXPECT_EQ(ed.SaveRVF(), before);
    Step(true);
    EXPECT_EQ(c.read(*t), changed);
    EXPECT_EQ(ed.SaveRVF(), after);
  }
  TRVTableItemInfo* Outer = nullptr;
};

QString Borders(const TRVBooleanRect& b) { return QStringLiteral("%1%2%3%4").arg(b.Left).arg(b.Top).arg(b.Right).arg(b.Bottom); }

const std::vector<NestedChange>& NestedChanges() {
  static const std::unique_ptr<TGraphic> picture = Picture(8, 8);
  static const std::vector<NestedChange> cases = {
      {"border width", [](TRVTableItemInfo& t) { t.SetBorderWidth(5); },
       [](TRVTableItemInfo& t) { return QString::number(t.BorderWidth()); }},
      {"cell colour", [](TRVTableItemInfo& t) { t.SetCellColor(clRed, 0, 0); },
       [](TRVTableItemInfo& t) { return QString::number(t.GetCell(0, 0)->Color()); }},
      {"cell borders", [](TRVTableItemInfo& t) { t.SetCellVisibleBorders(false, true, false, true, 1, 0); },
       [](TRVTableItemInfo& t) { return Borders(t.GetCell(1, 0)->FVisibleBorders); }},
      {"table borders", [](TRVTableItemInfo& t) { t.SetTableVisibleBorders(false, true, true, false); },
       [](TRVTableItemInfo& t) { return Borders(t.FVisibleBorders); }},
      {"row kept together", [](TRVTableItemInfo& t) { t.SetRowKeepTogether(true, 1); },
       [](TRVTableItemInfo& t) { return QString::number(t.Rows()[1]->KeepTogether()); }},
      {"row alignment", [](TRVTableItemInfo& t) { t.SetRowVAlign(rvcBottom, 0); },
       [](TRVTableItemInfo& t) { return QString::number(t.Rows()[0]->VAlign()); }},
      {"row page break", [](TRVTableItemInfo& t) { t.SetRowPageBreakBefore(true, 1); },
       [](TRVTableItemInfo& t) { return QString::number(t.Rows()[1]->PageBreakBefore()); }},
      {"cell hint", [](TRVTableItemInfo& t) { t.SetCellHint(QStringLiteral("提示"), 0, 1); },
       [](TRVTableItemInfo& t) { return t.GetCell(0, 1)->FHint; }},
      {"cell best width", [](TRVTableItemInfo& t) { t.SetCellBestWidth(40, 1, 1); },
       [](TRVTableItemInfo& t) { return QString::number(t.GetCell(1, 1)->BestWidth()); }},
      {"cell padding", [](TRVTableItemInfo& t) { t.SetCellPadding(4); },
       [](TRVTableItemInfo& t) { return QStringLiteral("%1,%2").arg(t.CellHPadding()).arg(t.CellVPadding()); }},
      {"table picture", [](TRVTableItemInfo& t) { t.SetBackgroundImage(picture.get()); },
       [](TRVTableItemInfo& t) { return QString::number(t.BackgroundImage() != nullptr); }},
      {"cell picture", [](TRVTableItemInfo& t) { t.SetCellBackgroundImage(picture.get(), 0, 1); },
       [](TRVTableItemInfo& t) { return QString::number(t.GetCell(0, 1)->BackgroundImage() != nullptr); }},
      {"merge", [](TRVTableItemInfo& t) { t.MergeCells(0, 0, 2, 1, false); },
       [](TRVTableItemInfo& t) { return QString::number(t.GetCell(0, 0)->ColSpan()); }},
      {"row added with the model's attributes",
       [](TRVTableItemInfo& t) { t.InsertRows(2, 1, 1, false); },
       [](TRVTableItemInfo& t) {
         return QStringLiteral("%1 %2").arg(t.RowCount()).arg(t.RowCount() > 2 ? t.GetCell(2, 0)->Color() : 0);
       }},
      {"column deleted", [](TRVTableItemInfo& t) { t.DeleteCols(1, 1, false); },
       [](TRVTableItemInfo& t) { return QString::number(t.ColCount()); }},
      // Both columns of both rows take a best width: one step gives all of them back.
      {"column rule moved", [](TRVTableItemInfo& t) { t.ResizeCol(0, 50, false); },
       [](TRVTableItemInfo& t) {
         return QStringLiteral("%1 %2 %3 %4")
             .arg(t.GetCell(0, 0)->BestWidth())
             .arg(t.GetCell(1, 0)->BestWidth())
             .arg(t.GetCell(0, 1)->BestWidth())
             .arg(t.GetCell(1, 1)->BestWidth());
       }},
      {"row rule moved", [](TRVTableItemInfo& t) { t.ResizeRow(0, 40); },
       [](TRVTableItemInfo& t) {
         return QStringLiteral("%1 %2").arg(t.GetCell(0, 0)->BestHeight()).arg(t.GetCell(0, 1)->BestHeight());
       }},
      // The grid is uneven while a split adds cells: nothing may lay the holder out before it is even again.
      {"cell split into columns",
       [](TRVTableItemInfo& t) {
         t.Select(0, 1, 1, 0);
         t.SplitSelectedCellsVertically(3);
       },
       [](TRVTableItemInfo& t) { return QStringLiteral("%1 %2").arg(t.ColCount()).arg(SpansHold(t) ? "even" : "uneven"); }},
      {"cell split into rows",
       [](TRVTableItemInfo& t) {
         t.Select(1, 0, 0, 0);
         t.SplitSelectedCellsHorizontally(2);
       },
       [](TRVTableItemInfo& t) { return QStringLiteral("%1 %2").arg(t.RowCount()).arg(SpansHold(t) ? "even" : "uneven"); }},
  };
  return cases;
}

TEST_F(RVNestedUndo, EveryChangeOfATableInAClosedCellIsOneUndoStep) {
  for (const bool deeper : {false, true})
    for (const NestedChange& c : NestedChanges()) {
      SCOPED_TRACE(std::string(c.name) + (deeper ? " two levels down" : ""));
      ed.Clear();
      ed.ClearUndo();
      TRVTableItemInfo* t = InsertNested(deeper);
      const QByteArray before = ed.SaveRVF();
      const QString old = c.read(*t);
      const int groups = Groups();
      c.change(*t);
      const QString changed = c.read(*t);
      ASSERT_NE(changed, old);
      EXPECT_EQ(Groups(), groups + 1);
      EXPECT_EQ(data.UndoList->CurrentUndoType(), rvutModifyItem);
      ExpectUndoAndRedo(c, t, old, changed, before);
      EXPECT_EQ(Editor(Outer), nullptr);
    }
}

TEST_F(RVNestedUndo, EveryChangeOfATableInAnOpenCellIsOneUndoStep) {
  for (const NestedChange& c : NestedChanges()) {
    SCOPED_TRACE(c.name);
    ed.Clear();
    ed.ClearUndo();
    TRVTableItemInfo* t = InsertNested();
    const QByteArray before = ed.SaveRVF();
    const QString old = c.read(*t);
    const int groups = Groups();
    TRVTableInplaceEdit* cellEditor = OpenCell(Outer, 0, 0);
    ASSERT_NE(cellEditor, nullptr);
    c.change(*t);
    const QString changed = c.read(*t);
    ASSERT_NE(changed, old);
    EXPECT_EQ(cellEditor->EditData().UndoList->Count(), 1);
    data.DestroyInplaceEditor();
    EXPECT_EQ(Groups(), groups + 1);
    ExpectUndoAndRedo(c, t, old, changed, before);
  }
}

TEST_F(RVNestedUndo, FiveChangesAreFiveStepsUndoneOneByOne) {
  TRVTableItemInfo* t = InsertNested();
  const int groups = Groups();
  const std::vector<NestedChange>& all = NestedChanges();
  std::vector<QString> olds;
  for (size_t i = 0; i < 5; ++i) {
    olds.push_back(all[i].read(*t));
    all[i].change(*t);
  }
  ASSERT_EQ(Groups(), groups + 5);
  for (int i = 4; i >= 0; --i) {
    Step(false);
    EXPECT_EQ(all[size_t(i)].read(*t), olds[size_t(i)]) << all[size_t(i)].name;
  }
  EXPECT_EQ(Groups(), groups);
}

// The step of a change made with the holding cell closed is undone from that cell's editor as well: Ctrl+Z
// there reaches the document's step, which takes the cell back from the editor first.
TEST_F(RVNestedUndo, CtrlZInTheHoldingCellsEditorUndoesTheChange) {
  TRVTableItemInfo* t = InsertNested();
  const QByteArray before = ed.SaveRVF();
  t->SetCellColor(clRed, 0, 0);
  ed.Format();
  TRVTableInplaceEdit* holder = OpenCell(Outer, 0, 0);
  ASSERT_NE(holder, nullptr);
  QTest::keyClick(holder, Qt::Key_Z, Qt::ControlModifier);
  Settle();
  data.DestroyInplaceEditor();
  ed.Format();
  EXPECT_EQ(t->GetCell(0, 0)->Color(), clNone);
  EXPECT_EQ(ed.SaveRVF(), before);
}

// The program's Undo and Redo on the document, and those of the holding cell's editor, while the steps are
// held by the editor of a cell open inside an open cell: each call takes one step back or forward, where the
// calls once went between the document and the holding cell's editor until the stack ran out.
TEST_F(RVNestedUndo, UndoAndRedoFromOutsideReachTheStepsOfACellOpenInsideAnOpenCell) {
  for (const bool fromHolder : {false, true}) {
    SCOPED_TRACE(fromHolder ? "the holding cell's editor" : "the document's editor");
    data.Clear();
    TRVTableItemInfo* t = InsertNested();
    data.UndoList->Clear();
    const QByteArray before = ed.SaveRVF();
    TRVTableInplaceEdit* holder = OpenCell(Outer, 0, 0);
    ASSERT_NE(holder, nullptr);
    t->EditCell(0, 0);
    Settle();
    TRVTableInplaceEdit* cell = Editor(t);
    ASSERT_NE(cell, nullptr);
    cell->setFocus();
    const QString old = CellText(*t, 0, 0);
    QTest::keyClick(cell, Qt::Key_Return);
    QTest::keyClick(cell, Qt::Key_Return);
    Settle();
    ASSERT_EQ(cell->EditData().UndoList->Count(), 2);
    ASSERT_EQ(holder->EditData().UndoList->Count(), 0);
    const QString typed = CellText(*t, 0, 0);
    TCustomDaruZadeEdit& caller = fromHolder ? static_cast<TCustomDaruZadeEdit&>(*holder) : ed;
    caller.Undo();
    Settle();
    ASSERT_EQ(Editor(t), cell);
    EXPECT_EQ(cell->EditData().UndoList->Count(), 1);
    caller.Undo();
    Settle();
    EXPECT_EQ(CellText(*t, 0, 0), old);
    caller.Redo();
    caller.Redo();
    Settle();
    EXPECT_EQ(CellText(*t, 0, 0), typed);
    // Closed, the cells hand their steps to the document, whose undo then goes back to the start.
    data.DestroyInplaceEditor();
    Settle();
    for (int i = 0; i < 2; ++i) Step(false);
    EXPECT_EQ(ed.SaveRVF(), before);
  }
}

TEST_F(RVNestedUndo, AClosedCellShowsItsChangedTableAtOnce) {
  TRVTableItemInfo* t = InsertNested();
  t->SetCellColor(clRed, 0, 0);
  const QImage shown = Picture();
  ed.Format();
  SavePictures("rvnestedundo-closed-cell-changed.png", shown, Picture());
  EXPECT_EQ(shown, Picture()) << "the holder's cell is laid out again, not left empty";
}

}  // namespace
}  // namespace tavrino::rv::test
