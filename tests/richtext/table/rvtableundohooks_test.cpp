// A table moved into the undo list takes its cells' items with it: their list markers, numbers and controls
// leave the document while the table is deleted and come back when the deletion is undone, whichever command
// deleted it, and a cleared history frees them without the document's lists pointing at them.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "richtext/document/rvcontrolitem.h"
#include "richtext/document/rvmarker.h"
#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

class RVTableUndoHooks : public ::testing::Test {
 public:
  void SetUp() override { RVTableInitialize(); }

  // "x", a 1 x 2 table whose first cell is a numbered paragraph "c" and whose second holds a button, a
  // numbered paragraph "d"; laid out.
  void Build() {
    AddNumberedList(*ed.StyleSheet);
    data.AddNL(QStringLiteral("x"), 0, 0);
    auto table = std::make_unique<TRVTableItemInfo>(1, 2, &data);
    TRVTableCellData* numbered = table->Cells(0, 0);
    numbered->Clear();
    numbered->SetListMarkerInfo(-1, 0, 0, 1, 0, false);
    numbered->AddNL(QStringLiteral("c"), 0, -1);
    TRVTableCellData* withButton = table->Cells(0, 1);
    withButton->Clear();
    Button = new QPushButton(QStringLiteral("b"));
    withButton->AddControlEx("button", Button, 0, rvvaBaseline);
    Table = table.get();
    data.AddItem(QString(), std::move(table));
    data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
    data.AddNL(QStringLiteral("d"), 0, -1);
    ed.Format();
  }
  // The document as RVF, without the controls' bodies (their places follow the painting).
  QByteArray Saved() {
    ed.RVFOptions &= ~TRVFOptions(rvfoSaveControlsBody);
    const auto restore = qScopeGuard([this] { ed.RVFOptions |= rvfoSaveControlsBody; });
    return ed.SaveRVF();
  }
  // The numbers the document's list markers show, in the list's order.
  QStringList Numbers() {
    QStringList out;
    if (TRVMarkerList* list = data.GetMarkers(false))
      for (int i = 0; i < list->Count(); ++i) out << list->Items(i)->DisplayString;
    return out;
  }
  // The number the marker of "d" shows.
  QString NumberOfD() {
    for (int i = data.ItemCount() - 1; i >= 0; --i)
      if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(data.GetItem(i))) return marker->DisplayString;
    return QString();
  }

  TEditor ed{4, 3};
  TRVEditRVData& data = ed.Data();
  TRVTableItemInfo* Table = nullptr;
  QPushButton* Button = nullptr;
};

TEST_F(RVTableUndoHooks, ADeletedTablesCellsLeaveTheDocumentAndComeBackWithUndoOnEveryPath) {
  struct Case {
    const char* name;
    // Deletes the selection (the table, with or without "x" before it); the number "d" then shows.
    std::function<void(RVTableUndoHooks&)> remove;
    const char* numberAfter;
  } cases[] = {
      {"Delete", [](RVTableUndoHooks& f) { QTest::keyClick(&f.ed, Qt::Key_Delete); }, "1."},
      {"Backspace", [](RVTableUndoHooks& f) { QTest::keyClick(&f.ed, Qt::Key_Backspace); }, "1."},
      {"cut", [](RVTableUndoHooks& f) { f.ed.CutDef(); }, "1."},
      {"DeleteSelection", [](RVTableUndoHooks& f) { ASSERT_TRUE(f.ed.DeleteSelection()); }, "1."},
      {"typing over it", [](RVTableUndoHooks& f) { f.ed.InsertText(QStringLiteral("z"), false); }, "1."},
      // Moved by drag and drop after "d": the copy that lands there numbers its cell after "d".
      {"drag",
       [](RVTableUndoHooks& f) {
         QObject* source = nullptr;
         int effects = 0;
         ASSERT_TRUE(f.data.PrepareOleDrag(source, effects));
         f.data.State |= rvstCanDragDropDeleteSelection;
         std::unique_ptr<QMimeData> dragged(f.data.CreateDragData());
         const int last = f.data.ItemCount() - 1;
         EXPECT_EQ(SendDragAndDrop(f.ed.viewport(), *dragged, f.ed.PointOf(last, 2), Qt::NoModifier,
                                   Qt::CopyAction | Qt::MoveAction),
                   Qt::MoveAction);
         if (f.data.IsDragging()) f.data.FinishOleDrag(false);
       },
       "1."},
  };
  // The table selected alone, followed by the paragraph of "d", is replaced by an empty line in its place;
  // selected with "x" before it, it is deleted with "x".
  for (const bool alone : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (alone ? ", the table alone" : ", with the text before it"));
      ed.Clear();
      data.Clear();
      ed.StyleSheet->ListStyles().Clear();
      Build();
      ASSERT_EQ(Numbers(), (QStringList{"1.", "2."}));
      ASSERT_EQ(NumberOfD(), "2.");
      ASSERT_TRUE(Button->isVisible());
      QPointer<QPushButton> button(Button);
      const QByteArray before = Saved();
      if (alone)
        ed.Select(1, 0, 1, 1);
      else
        ed.Select(0, 1, 1, 1);

      c.remove(*this);
      const QByteArray after = Saved();
      ASSERT_NE(after, before);
      EXPECT_EQ(NumberOfD(), c.numberAfter);
      // The moved copy brings a marker of its own; the deleted table's is gone.
      EXPECT_EQ(Numbers().size(), std::string(c.name) == "drag" ? 2 : 1);
      ASSERT_TRUE(button);
      EXPECT_FALSE(button->isVisible()) << "a control of a deleted cell stays on screen";

      while (Saved() != before && ed.EMCanUndo()) ed.Undo();
      EXPECT_EQ(Numbers(), (QStringList{"1.", "2."}));
      EXPECT_EQ(NumberOfD(), "2.");
      EXPECT_EQ(Saved(), before);
      ed.Format();
      ASSERT_TRUE(button);
      EXPECT_TRUE(button->isVisible());

      while (Saved() != after && ed.EMCanRedo()) ed.Redo();
      EXPECT_EQ(Saved(), after);
      EXPECT_EQ(NumberOfD(), c.numberAfter);
      EXPECT_EQ(Numbers().size(), std::string(c.name) == "drag" ? 2 : 1);
      ASSERT_TRUE(button);
      EXPECT_FALSE(button->isVisible());

      // The history freed with the table in it: the document's list holds nothing of it (the sanitizers see
      // a freed marker read by the renumbering), and the owner hears of the control going from the undo list.
      std::vector<TRVControlAction> heard;
      ed.OnControlAction = [&](TCustomDaruZade*, TRVControlAction action, int, QObject*&) {
        heard.push_back(action);
      };
      ed.ClearUndo();
      ed.OnControlAction = nullptr;
      EXPECT_FALSE(button) << "the control goes with the record";
      EXPECT_EQ(std::count(heard.begin(), heard.end(), rvcaDestroyInUndoList), 1);
      if (TRVMarkerList* list = data.GetMarkers(false)) list->RecalcCounters(0, ed.StyleSheet.get());
      EXPECT_EQ(NumberOfD(), c.numberAfter);
      data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
      data.AddNL(QStringLiteral("e"), 0, -1);
      ed.Format();
      EXPECT_EQ(Numbers().size(), std::string(c.name) == "drag" ? 3 : 2);
    }
}

TEST_F(RVTableUndoHooks, ATableDeletedWithoutHistoryTakesItsCellsNumbersAndControlsAlong) {
  for (const bool alone : {false, true}) {
    SCOPED_TRACE(alone ? "the table alone" : "with the text before it");
    ed.Clear();
    data.Clear();
    ed.StyleSheet->ListStyles().Clear();
    ed.SetUndoLimit(0);
    Build();
    QPointer<QPushButton> button(Button);
    if (alone)
      ed.Select(1, 0, 1, 1);
    else
      ed.Select(0, 1, 1, 1);
    QTest::keyClick(&ed, Qt::Key_Delete);
    EXPECT_FALSE(ed.EMCanUndo());
    EXPECT_EQ(NumberOfD(), "1.");
    EXPECT_EQ(Numbers().size(), 1);
    EXPECT_FALSE(button) << "the control goes with the table";
    if (TRVMarkerList* list = data.GetMarkers(false)) list->RecalcCounters(0, ed.StyleSheet.get());
    EXPECT_EQ(NumberOfD(), "1.");
  }
}

// Undoing the deletion of a table alone puts the very table back over the empty line that replaced it, and
// the line goes into the redo record: both are told, each way, however often the step is replayed.
TEST_F(RVTableUndoHooks, ATableAloneReplacedByAnEmptyLineTravelsBetweenUndoAndRedoTold) {
  Build();
  QPointer<QPushButton> button(Button);
  const QByteArray before = Saved();
  ed.Select(1, 0, 1, 1);
  QTest::keyClick(&ed, Qt::Key_Delete);
  const QByteArray after = Saved();
  ASSERT_EQ(data.GetItem(1)->StyleNo, 0) << "an empty line stands in the table's place";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ed.Undo();
    ASSERT_EQ(data.GetItem(1), Table);
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(Numbers(), (QStringList{"1.", "2."}));
    ed.Format();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    ed.Redo();
    EXPECT_EQ(Saved(), after);
    EXPECT_EQ(Numbers(), (QStringList{"1."}));
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isVisible());
  }
  // Undone once more, the empty line waits in the redo record; the table is the document's again, and a
  // cleared history frees only the line.
  ed.Undo();
  ed.ClearUndo();
  ed.Format();
  EXPECT_EQ(Numbers(), (QStringList{"1.", "2."}));
  ASSERT_TRUE(button);
  EXPECT_TRUE(button->isVisible());
  ed.Select(1, 0, 1, 1);
  QTest::keyClick(&ed, Qt::Key_Delete);
  ed.ClearUndo();
  EXPECT_FALSE(button);
  if (TRVMarkerList* list = data.GetMarkers(false)) list->RecalcCounters(0, ed.StyleSheet.get());
  EXPECT_EQ(Numbers(), (QStringList{"1."}));
}

TEST_F(RVTableUndoHooks, ATableInsideADeletedTablesCellTakesItsNumbersAlong) {
  // "x", a 1 x 1 table whose cell holds a 1 x 1 table with a numbered paragraph "n", a numbered "d".
  AddNumberedList(*ed.StyleSheet);
  data.AddNL(QStringLiteral("x"), 0, 0);
  auto outer = std::make_unique<TRVTableItemInfo>(1, 1, &data);
  TRVTableCellData* holder = outer->Cells(0, 0);
  holder->Clear();
  auto inner = std::make_unique<TRVTableItemInfo>(1, 1, holder);
  TRVTableCellData* numbered = inner->Cells(0, 0);
  numbered->Clear();
  numbered->SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  numbered->AddNL(QStringLiteral("n"), 0, -1);
  holder->AddItem(QString(), std::move(inner));
  data.AddItem(QString(), std::move(outer));
  data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  data.AddNL(QStringLiteral("d"), 0, -1);
  ed.Format();
  ASSERT_EQ(Numbers(), (QStringList{"1.", "2."}));

  ed.Select(0, 1, 1, 1);
  QTest::keyClick(&ed, Qt::Key_Delete);
  EXPECT_EQ(NumberOfD(), "1.");
  EXPECT_EQ(Numbers().size(), 1);
  ed.Undo();
  EXPECT_EQ(Numbers(), (QStringList{"1.", "2."}));
  ed.Redo();
  EXPECT_EQ(Numbers().size(), 1);
  ed.ClearUndo();
  if (TRVMarkerList* list = data.GetMarkers(false)) list->RecalcCounters(0, ed.StyleSheet.get());
  EXPECT_EQ(NumberOfD(), "1.");
}

TEST_F(RVTableUndoHooks, ATableDeletedWhileItsCellIsOpenTakesTheOpenCellsNumbersAlong) {
  Build();
  Table->EditCell(0, 0);
  int r = -1, c = -1;
  ASSERT_NE(Table->GetEditedCell(r, c), nullptr);
  ed.Select(0, 1, 1, 1);
  ASSERT_TRUE(ed.DeleteSelection());
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(NumberOfD(), "1.");
  EXPECT_EQ(Numbers().size(), 1);
  ed.Undo();
  EXPECT_EQ(Numbers(), (QStringList{"1.", "2."}));
  ed.Redo();
  ed.ClearUndo();
  if (TRVMarkerList* list = data.GetMarkers(false)) list->RecalcCounters(0, ed.StyleSheet.get());
  EXPECT_EQ(NumberOfD(), "1.");
}

// A strip of three 10 x 10 frames shown one at a time, read as the document's own file reads it.
TEST_F(RVTableUndoHooks, AnAnimatedPictureInADeletedTablesCellAnimatesAgainAfterUndo) {
  for (const bool inCell : {false, true}) {
    SCOPED_TRACE(inCell ? "in a cell of the table" : "in the main text");
    ed.Clear();
    data.Clear();
    data.AddNL(QStringLiteral("x"), 0, 0);
    TCustomRVData* target = &data;
    std::unique_ptr<TRVTableItemInfo> table;
    if (inCell) {
      table = std::make_unique<TRVTableItemInfo>(1, 1, &data);
      target = table->Cells(0, 0);
      target->Clear();
    }
    target->AddPictureEx("strip", Picture(10, 30), 0, rvvaBaseline);
    auto* strip = static_cast<TRVGraphicItemInfo*>(target->GetItem(target->ItemCount() - 1));
    strip->ImageWidth = 10;
    strip->ImageHeight = 10;
    strip->Interval = 5;
    if (table) data.AddItem(QString(), std::move(table));
    data.AddNL(QStringLiteral("d"), 0, 0);
    QByteArray rvf = ed.SaveRVF();
    QBuffer in(&rvf);
    in.open(QIODevice::ReadOnly);
    ASSERT_TRUE(ed.LoadRVFFromStream(in));
    ed.Format();
    // Item 1 of the document, or the picture in the cell of the table there.
    auto picture = [&]() -> TRVGraphicItemInfo* {
      if (data.ItemCount() < 2) return nullptr;
      TCustomRVItemInfo* item = data.GetItem(1);
      if (auto* t = inCell ? dynamic_cast<TRVTableItemInfo*>(item) : nullptr) item = t->Cells(0, 0)->GetItem(0);
      return dynamic_cast<TRVGraphicItemInfo*>(item);
    };
    ASSERT_TRUE(picture() && picture()->Animator());
    ASSERT_EQ(data.AnimatorList()->Count(), 1);

    ed.Select(0, 1, 1, 1);
    QTest::keyClick(&ed, Qt::Key_Delete);
    ASSERT_EQ(picture(), nullptr);
    EXPECT_EQ(data.AnimatorList()->Count(), 0);
    ed.Undo();
    ASSERT_NE(picture(), nullptr);
    EXPECT_TRUE(picture()->Animator()) << "the picture shows its whole strip squeezed into one frame";
    EXPECT_EQ(data.AnimatorList()->Count(), 1);
    ed.Redo();
    EXPECT_EQ(data.AnimatorList()->Count(), 0);
  }
}

class RVTableHandlers : public RVTableEdit {
 protected:
  struct TState {
    QByteArray Rvf;
    int Undo = 0, Redo = 0;
  };
  TState State() { return TState{ed.SaveRVF(), data.UndoList->Count(), data.RedoList->Count()}; }
  // One undo (or redo) of the document carried out to its end: a cell's step is taken by a cell editor once
  // its posted request arrives, and comes back to the document's list when that editor closes.
  void Step(bool redo) {
    redo ? ed.Redo() : ed.Undo();
    Settle();
    data.DestroyInplaceEditor();
    Settle();
    ed.Format();
  }
  void All(bool redo) {
    for (int guard = 0; guard < 50 && !(redo ? data.RedoList : data.UndoList)->Empty(); ++guard) Step(redo);
  }
  // A fresh document: the text "x" and a 2 x 2 table, then the change.
  void Build(const std::function<void(TRVTableItemInfo&)>& change) {
    data.Clear();
    TRVTableItemInfo* t = Insert(2, 2);
    ed.Format();
    change(*t);
    Settle();
    data.DestroyInplaceEditor();
    Settle();
    ed.Format();
  }
};

// Undo and redo of a table's change tell the item handler of the cells' items going and coming back. A handler
// raising there used to leave the step half done, its records spent. The step now runs to its end and moves to
// the other list; the error then reaches the caller, or, for a cell's step the cell editor takes after the call
// returned, is reported. Undoing and redoing everything afterwards gives the first and last documents.
TEST_F(RVTableHandlers, AnItemHandlerRaisingInUndoOrRedoOfATableChangeLeavesTheWholeStepDone) {
  const struct {
    const char* Name;
    std::function<void(TRVTableItemInfo&)> Change;
  } rows[] = {
      {"a row inserted", [](TRVTableItemInfo& t) { t.InsertRows(1, 1, 0, false); }},
      {"a cell typed in",
       [this](TRVTableItemInfo& t) {
         ed.Format();
         t.EditCell(1, 1);
         Settle();
         auto* cell = Editor(&t);
         ASSERT_NE(cell, nullptr);
         cell->SetCurTextStyleNo(2);
         QTest::keyClicks(cell, "q");
       }},
  };
  for (const auto& row : rows) {
    for (const bool redo : {false, true}) {
      Build(row.Change);
      const TState last = State();
      if (redo) Step(false);
      Step(redo);
      const TState expected = State();
      All(false);
      const TState first = State();
      bool raised = true;
      int raisings = 0;
      for (int raiseAt = 1; raised; ++raiseAt) {
        SCOPED_TRACE(testing::Message() << row.Name << (redo ? ", redo" : ", undo") << ", notice " << raiseAt);
        Build(row.Change);
        if (redo) Step(false);
        int notices = 0;
        raised = false;
        ed.OnItemAction = [&](TCustomDaruZade*, TRVItemAction, TCustomRVItemInfo*, TRVRawByteString&,
                              TCustomRVData*) {
          RaiseAtNotice(raiseAt, notices, raised);
        };
        const int beeps = Beeps;
        bool thrown = false;
        try {
          Step(redo);
        } catch (const std::runtime_error&) {
          thrown = true;
        }
        ed.OnItemAction = nullptr;
        if (!raised) break;
        ++raisings;
        // Told by the caller's call, or reported.
        EXPECT_TRUE(thrown || Beeps > beeps);
        const TState now = State();
        EXPECT_EQ(now.Rvf, expected.Rvf) << ed.Dump().toStdString();
        EXPECT_EQ(now.Undo, expected.Undo);
        EXPECT_EQ(now.Redo, expected.Redo);
        All(false);
        EXPECT_EQ(ed.SaveRVF(), first.Rvf) << ed.Dump().toStdString();
        All(true);
        EXPECT_EQ(ed.SaveRVF(), last.Rvf) << ed.Dump().toStdString();
      }
      EXPECT_GT(raisings, 0) << row.Name << " tells the handler of no item";
    }
  }
}

// A table's own commands record into the document's undo list. An item or change handler raising while one runs
// used to leave the grid half changed, its records partial. The command now ends at the caller with the document
// as before: the same bytes, no undo step, the redo steps kept and the modified flag as it was. A command that
// opens a cell editor when it is through reports an error raised while the cell's items move into the editor;
// the command stays whole.
TEST_F(RVTableHandlers, AHandlerRaisingInATableCommandTakesTheCommandBack) {
  const struct {
    const char* Name;
    std::function<void(TRVTableItemInfo&)> Command;
    std::function<void(TRVTableItemInfo&)> Prepare = {};
  } rows[] = {
      {"rows inserted", [](TRVTableItemInfo& t) { t.InsertRows(1, 1, 0, false); }},
      {"a row deleted", [](TRVTableItemInfo& t) { t.DeleteRows(0, 1, false); }},
      {"columns inserted", [](TRVTableItemInfo& t) { t.InsertCols(1, 1, 0, false); }},
      {"a column deleted", [](TRVTableItemInfo& t) { t.DeleteCols(1, 1, false); }},
      {"cells merged", [](TRVTableItemInfo& t) { t.MergeCells(0, 0, 2, 1, false); }},
      {"a cell split",
       [](TRVTableItemInfo& t) {
         t.Select(0, 0, 0, 0);
         t.SplitSelectedCellsVertically(2);
       }},
      {"cells unmerged into rows",
       [](TRVTableItemInfo& t) {
         t.Select(0, 0, 0, 0);
         t.UnmergeSelectedCells(true, false);
       },
       [](TRVTableItemInfo& t) { t.MergeCells(0, 0, 1, 2, false); }},
      {"cells unmerged into columns",
       [](TRVTableItemInfo& t) {
         t.Select(0, 0, 0, 0);
         t.UnmergeSelectedCells(false, true);
       },
       [](TRVTableItemInfo& t) { t.MergeCells(0, 0, 2, 1, false); }},
      {"cells unmerged both ways",
       [](TRVTableItemInfo& t) {
         t.Select(0, 0, 0, 0);
         t.UnmergeSelectedCells(true, true);
       },
       [](TRVTableItemInfo& t) {
         // Merging all of a 2x2 grid would take rows and columns away.
         t.InsertRows(2, 1, -1, false);
         t.InsertCols(2, 1, -1, false);
         t.MergeCells(0, 0, 2, 2, false);
       }},
      {"a key typed in an open cell", [this](TRVTableItemInfo& t) { QTest::keyClicks(Editor(&t), "q"); },
       [this](TRVTableItemInfo& t) {
         auto* cell = OpenCell(&t, 1, 1);
         ASSERT_NE(cell, nullptr);
         cell->SetCurTextStyleNo(2);
       }},
  };
  // The handler raising: the item, the change, or the control one (a button in each cell of the first row).
  enum THandler { hItem, hChange, hControl };
  const char* const handlerNames[] = {"item", "change", "control"};
  for (const THandler handler : {hItem, hChange, hControl}) {
    for (const auto& row : rows) {
      bool raised = true;
      int raisings = 0;
      for (int raiseAt = 1; raised; ++raiseAt) {
        SCOPED_TRACE(testing::Message() << row.Name << ", " << handlerNames[handler] << ", notice " << raiseAt);
        data.Clear();
        TRVTableItemInfo* t = Insert(2, 2);
        if (handler == hControl)
          for (const int col : {0, 1}) t->Cells(0, col)->AddControlEx("b", new QPushButton("b"), -1, rvvaBaseline);
        ed.Format();
        // A step undone before, left to redo.
        ed.Caret(0, 1);
        ed.InsertText("!");
        ed.Undo();
        ed.Format();
        if (row.Prepare) row.Prepare(*t);
        const QByteArray before = ed.SaveRVF();
        const int undo = data.UndoList->Count(), redo = data.RedoList->Count();
        ed.Modified = false;
        int notices = 0;
        raised = false;
        const auto raise = [&] {
          RaiseAtNotice(raiseAt, notices, raised);
        };
        if (handler == hChange)
          ed.OnChange = [&](TCustomDaruZadeEdit*) { raise(); };
        else if (handler == hItem)
          ed.OnItemAction = [&](TCustomDaruZade*, TRVItemAction, TCustomRVItemInfo*, TRVRawByteString&,
                                TCustomRVData*) { raise(); };
        else
          ed.OnControlAction = [&](TCustomDaruZade*, TRVControlAction, int, QObject*&) { raise(); };
        const int beeps = Beeps;
        bool thrown = false;
        try {
          row.Command(*t);
          Settle();
        } catch (const std::runtime_error&) {
          thrown = true;
        }
        ed.OnItemAction = nullptr;
        ed.OnChange = nullptr;
        ed.OnControlAction = nullptr;
        if (!raised) break;
        ++raisings;
        if (!thrown) {
          // A key reports the error, as does the cell editor opening after a command: the change is taken back
          // whole or (told once it was done) stays whole.
          EXPECT_GT(Beeps, beeps);
          data.DestroyInplaceEditor();
          Settle();
          if (data.UndoList->Count() == undo)
            EXPECT_EQ(ed.SaveRVF(), before) << ed.Dump().toStdString();
          else
            EXPECT_EQ(data.UndoList->Count(), undo + 1);
          continue;
        }
        EXPECT_EQ(ed.SaveRVF(), before) << ed.Dump().toStdString();
        data.DestroyInplaceEditor();
        Settle();
        EXPECT_EQ(data.UndoList->Count(), undo);
        EXPECT_EQ(data.RedoList->Count(), redo);
        EXPECT_FALSE(ed.Modified);
      }
      if (handler == hItem) {
        EXPECT_GT(raisings, 0) << row.Name << " tells the handler of no item";
      }
      if (handler == hControl && std::string(row.Name).find("deleted") != std::string::npos) {
        EXPECT_GT(raisings, 0) << row.Name << " tells the handler of no control";
      }
    }
  }
}

}  // namespace
}  // namespace tavrino::rv::test
