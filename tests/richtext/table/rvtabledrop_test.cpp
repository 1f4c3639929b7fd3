#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QScopeGuard>
#include <array>
#include <vector>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/edit/rvedit.h"
#include "richtext/viewer/rvdragdrop.h"
#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

// The client point of a position in a cell editor's text: its draw item's left edge plus 8 px a character.
QPoint CellPointOf(TCustomDaruZadeEdit& cell, int itemNo, int offs) {
  auto& data = dynamic_cast<TCustomRVFormattedData&>(*cell.RVData);
  int d = -1, dOffs = 0;
  data.Item2DrawItem(itemNo, offs, d, dOffs, rvdpBetterBelow);
  const TRVDrawLineInfo* item = (*data.DrawItems)[d];
  return QPoint(item->Left + (dOffs - 1) * 8 - data.GetHOffs(), item->Top + item->Height / 2 - data.GetVOffs());
}

TEST_F(RVTableEdit, ADragOverAnEditedCellTellsMainEditorPointsAndDropsIntoTheCell) {
  TRVTableItemInfo* t = Insert(2, 2);
  ed.Format();
  t->EditCell(1, 1);
  Settle();
  TRVTableInplaceEdit* cell = Editor(t);
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(cell->parentWidget(), ed.viewport());
  ASSERT_NE(cell->pos(), QPoint(0, 0)) << "the conversion would go unseen";
  const QByteArray before = ed.SaveRVF();

  QPoint entered(-1, -1), over(-1, -1);
  TCustomDaruZadeEdit* enterSender = nullptr;
  ed.OnOleDragEnter = [&](TCustomDaruZadeEdit* sender, const QMimeData*, Qt::KeyboardModifiers, int x, int y,
                          TRVOleDropEffects, TRVOleDropEffect&) {
    enterSender = sender;
    entered = {x, y};
  };
  ed.OnOleDragOver = [&](TCustomDaruZadeEdit*, Qt::KeyboardModifiers, int x, int y, TRVOleDropEffects,
                         TRVOleDropEffect&) { over = {x, y}; };

  // "1.1": the drop goes between "1" and ".".
  const QPoint at = CellPointOf(*cell, 0, 2);
  const QPoint inMain = cell->viewport()->mapTo(ed.viewport(), at);
  QMimeData text;
  text.setText(QStringLiteral("new"));
  const Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction;
  QDragEnterEvent enter(at, allowed, &text, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(cell->viewport(), &enter);
  EXPECT_EQ(enterSender, &ed);
  EXPECT_EQ(entered, inMain);
  QDragMoveEvent move(at, allowed, &text, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(cell->viewport(), &move);
  EXPECT_TRUE(move.isAccepted());
  EXPECT_EQ(over, inMain);
  // The drag caret stands in the cell's own document, at the cell editor's point.
  const TRVDragDropCaretInfo* info = cell->RVData->GetDragDropCaretInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->RVData->GetSourceRVData(), t->GetCell(1, 1)->GetRVData()->GetSourceRVData());
  EXPECT_EQ(info->ItemNo, 0);
  EXPECT_EQ(info->ItemOffs, 2);

  QDropEvent drop(QPointF(at), allowed, &text, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(cell->viewport(), &drop);
  Settle();
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
  EXPECT_EQ(CellText(*t, 1, 1), "1new.1");
  EXPECT_EQ(CellText(*t, 0, 0), "0.0");
  EXPECT_EQ(ed.RVData->GetDragDropCaretInfo(), nullptr);
  // The keys in the cell editor: one Ctrl+Z takes the drop back, one Shift+Ctrl+Z puts it in again.
  const QByteArray after = ed.SaveRVF();
  QTest::keyClick(Editor(t), Qt::Key_Z, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(ed.SaveRVF(), before);
  EXPECT_EQ(CellText(*t, 1, 1), "1.1");
  ASSERT_NE(Editor(t), nullptr);
  QTest::keyClick(Editor(t), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  Settle();
  EXPECT_EQ(ed.SaveRVF(), after);
  EXPECT_EQ(CellText(*t, 1, 1), "1new.1");
}

// A drop on an open cell takes only what the main editor takes from drops, and places a picture as it does.
TEST_F(RVTableEdit, ADropOnAnOpenCellTakesTheMainEditorsFormats) {
  TRVTableItemInfo* t = Insert(2, 2);
  ed.AcceptDragDropFormats = rvddText | rvddUnicodeText;
  ed.DefaultPictureVAlign = rvvaMiddle;
  ed.Format();
  t->EditCell(1, 1);
  Settle();
  TRVTableInplaceEdit* cell = Editor(t);
  ASSERT_NE(cell, nullptr);
  QImage image(10, 10, QImage::Format_RGB32);
  image.fill(Qt::red);
  QMimeData picture;
  picture.setImageData(image);
  const QPoint at = CellPointOf(*cell, 0, 2);
  EXPECT_EQ(SendDragAndDrop(cell->viewport(), picture, at, Qt::NoModifier, Qt::CopyAction), Qt::IgnoreAction);
  Settle();
  EXPECT_EQ(CellText(*t, 1, 1), "1.1");
  EXPECT_EQ(SendDragAndDrop(ed.viewport(), picture, ed.PointOf(0, 1), Qt::NoModifier, Qt::CopyAction),
            Qt::IgnoreAction)
      << "as on the main editor's own text";
  QMimeData text;
  text.setText(QStringLiteral("new"));
  EXPECT_EQ(SendDragAndDrop(cell->viewport(), text, at, Qt::NoModifier, Qt::CopyAction), Qt::CopyAction);
  Settle();
  EXPECT_EQ(CellText(*t, 1, 1), "1new.1");

  data.DestroyInplaceEditor();
  ed.AcceptDragDropFormats |= rvddBitmap;
  t->EditCell(1, 1);
  Settle();
  cell = Editor(t);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(SendDragAndDrop(cell->viewport(), picture, CellPointOf(*cell, 0, 1), Qt::NoModifier, Qt::CopyAction),
            Qt::CopyAction);
  Settle();
  ASSERT_EQ(Editor(t), cell);
  ASSERT_LT(cell->GetItemStyle(0), 0) << CellText(*t, 1, 1).toStdString();
  EXPECT_EQ(cell->GetItemVAlign(0), rvvaMiddle);
}

// The drag of a cell editor's text from offset `from` to `to` of its first item, as a mouse drag starts it.
std::unique_ptr<QMimeData> DragSelection(TCustomDaruZadeEdit& cell, int from, int to) {
  cell.SetSelectionBounds(0, from, 0, to);
  QObject* source = nullptr;
  int effects = 0;
  EXPECT_TRUE(cell.RVData->PrepareOleDrag(source, effects));
  cell.RVData->GetAbsoluteRootData()->State |= rvstCanDragDropDeleteSelection;
  return std::unique_ptr<QMimeData>(cell.RVData->CreateDragData());
}

// The innermost open editor: where the keys go.
QWidget* KeysTarget(TCustomDaruZadeEdit& ed) {
  TCustomDaruZadeEdit* e = &ed;
  while (auto* inner = dynamic_cast<TCustomDaruZadeEdit*>(e->RVData->GetInplaceEditor())) e = inner;
  return e;
}

Qt::DropAction DropAt(QWidget* window, const QMimeData& data, QPoint at, Qt::KeyboardModifiers keys) {
  return SendDragAndDrop(window, data, at, keys, Qt::CopyAction | Qt::MoveAction);
}

// Ctrl+Z and Shift+Ctrl+Z where the keys go give the document back before and after the step, byte for byte.
// The posted requests of the cell editors run between the keys.
void ExpectUndoRedoByKeys(TEditor& ed, const QByteArray& before, const QByteArray& after, void (*settle)()) {
  QTest::keyClick(KeysTarget(ed), Qt::Key_Z, Qt::ControlModifier);
  settle();
  EXPECT_EQ(ed.SaveRVF(), before);
  QTest::keyClick(KeysTarget(ed), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  settle();
  EXPECT_EQ(ed.SaveRVF(), after);
}

// A drag of an open cell's selection dropped further on in the same cell, as a mouse drag runs it: moved or
// copied, then one Ctrl+Z in the cell takes the whole drop back and one Shift+Ctrl+Z puts it in again.
TEST_F(RVTableEdit, AWordDraggedInsideAnOpenCellIsOneUndoStep) {
  struct Case {
    Qt::KeyboardModifiers keys;
    Qt::DropAction action;
    const char* text;
  } cases[] = {{Qt::NoModifier, Qt::MoveAction, "00."}, {Qt::ControlModifier, Qt::CopyAction, "0.00."}};
  TRVTableItemInfo* t = Insert(2, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ed.Format();
    const QByteArray before = ed.SaveRVF();
    TRVTableInplaceEdit* cell = OpenCell(t, 0, 0);
    Settle();
    ASSERT_NE(cell, nullptr);
    TCustomRVData* root = cell->RVData->GetAbsoluteRootData();
    std::unique_ptr<QMimeData> mime = DragSelection(*cell, 1, 3);  // "0." of "0.0"
    const Qt::DropAction action = DropAt(cell->viewport(), *mime, CellPointOf(*cell, 0, 4), c.keys);  // after "0.0"
    EXPECT_EQ(action, c.action);
    // The end of the drag: a move made by the drop itself leaves nothing more to delete.
    cell->RVData->FinishOleDrag(action == Qt::MoveAction && (root->State & rvstCanDragDropDeleteSelection));
    Settle();
    EXPECT_EQ(CellText(*t, 0, 0), c.text);
    EXPECT_EQ(CellText(*t, 1, 1), "1.1");
    const QByteArray after = ed.SaveRVF();

    ASSERT_NE(Editor(t), nullptr);
    QTest::keyClick(Editor(t), Qt::Key_Z, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(CellText(*t, 0, 0), "0.0");
    EXPECT_EQ(ed.SaveRVF(), before);
    ASSERT_NE(Editor(t), nullptr);
    QTest::keyClick(Editor(t), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(CellText(*t, 0, 0), c.text);
    EXPECT_EQ(ed.SaveRVF(), after);
    // Back to the table as inserted for the next case.
    ASSERT_NE(Editor(t), nullptr);
    QTest::keyClick(Editor(t), Qt::Key_Z, Qt::ControlModifier);
    Settle();
    ASSERT_EQ(ed.SaveRVF(), before);
  }
}

// The last table among a cell's items.
TRVTableItemInfo* NestedIn(TRVTableItemInfo& t, int row, int col) {
  TRVTableItemInfo* nested = nullptr;
  TCustomRVData* cell = t.GetCell(row, col)->GetRVData();
  for (int i = 0; i < cell->ItemCount(); ++i)
    if (auto* table = dynamic_cast<TRVTableItemInfo*>(cell->GetItem(i))) nested = table;
  return nested;
}

// A word moved between the document, the cells of a table and the cells of tables nested in them: the
// deletion and the insertion, each made by the editor of its own text, are one step each way, whichever
// editor the keys reach (the document's, or a cell editor the step reopened).
// The document's lines as the editor left them are those a whole new layout makes.
void ExpectLaidOutAsNew(TEditor& ed) {
  const auto lines = [&] {
    std::vector<std::array<int, 3>> rows;
    for (int d = 0; d < ed.RVData->DrawItems->Count(); ++d) {
      const TRVDrawLineInfo* dli = (*ed.RVData->DrawItems)[d];
      rows.push_back({dli->ItemNo, dli->Offs, dli->Length});
    }
    return rows;
  };
  const auto kept = lines();
  ed.Format();
  EXPECT_EQ(kept, lines());
}

TEST_F(RVTableEdit, AWordMovedBetweenTheDocumentAndCellsIsOneUndoStep) {
  enum Place { Document, Cell, NestedCell };
  struct Case {
    const char* name;
    Place from, into;
    const char *doc, *source, *target;
  } cases[] = {{"cell to document", Cell, Document, "x0.", "0", "x0."},
               {"document to cell", Document, Cell, "", "", "1.1x"},
               {"cell to cell", Cell, Cell, "x", "0", "1.10."},
               {"document to nested cell", Document, NestedCell, "", "", "inx"},
               {"cell to nested cell", Cell, NestedCell, "x", "0", "in0."},
               {"nested cell to document", NestedCell, Document, "xi", "n", "xi"},
               {"nested cell to cell", NestedCell, Cell, "x", "n", "1.1i"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data.Clear();
    ed.ClearUndo();
    // The source cell is (0,0), the target (1,1); each holds a nested table where the case needs one.
    TRVTableItemInfo* t = Insert(2, 2, true, [&](TRVTableItemInfo& table) {
      for (const auto& [place, row] : {std::pair{c.from, 0}, std::pair{c.into, 1}}) {
        if (place != NestedCell) continue;
        auto nested = std::make_unique<TRVTableItemInfo>(1, 1, table.GetCell(row, row));
        SetCellText(nested->GetCell(0, 0), QStringLiteral("in"));
        table.GetCell(row, row)->AddItem(QString(), std::move(nested));
      }
    });
    ed.Format();
    const QByteArray before = ed.SaveRVF();
    // The editor of the text at place in cell (row, row); the document's for the document.
    const auto open = [&](Place place, int row) -> TCustomDaruZadeEdit* {
      if (place == Document) return &ed;
      TCustomDaruZadeEdit* cell = OpenCell(t, row, row);
      Settle();
      if (cell && place == NestedCell) {
        cell = OpenCell(NestedIn(*t, row, row), 0, 0);
        Settle();
      }
      return cell;
    };
    TCustomDaruZadeEdit* target = open(c.into, 1);
    ASSERT_NE(target, nullptr);
    // After "x" in the document, after "1.1" in the cell, after "in" in the nested cell.
    const QPoint at = c.into == Document ? ed.PointOf(0, 2)
                                         : target->viewport()->mapTo(ed.viewport(),
                                                                     CellPointOf(*target, 0, c.into == Cell ? 4 : 3));
    data.DestroyInplaceEditor();
    TCustomDaruZadeEdit* source = open(c.from, 0);
    ASSERT_NE(source, nullptr);
    // "x" of the document, "0." of "0.0", "i" of "in".
    std::unique_ptr<QMimeData> mime = DragSelection(*source, 1, c.from == Cell ? 3 : 2);
    TCustomRVData* root = ed.RVData->GetAbsoluteRootData();
    EXPECT_EQ(DropAt(ed.viewport(), *mime, at, Qt::NoModifier), Qt::MoveAction);
    ed.RVData->FinishOleDrag(root->State & rvstCanDragDropDeleteSelection);
    Settle();
    const auto text = [&](Place place, int row) {
      return place == Document ? ed.RVData->GetItemTextW(0)
             : place == Cell   ? CellText(*t, row, row)
                               : CellText(*NestedIn(*t, row, row), 0, 0);
    };
    EXPECT_EQ(ed.RVData->GetItemTextW(0), c.doc);
    EXPECT_EQ(text(c.from, 0), c.source);
    EXPECT_EQ(text(c.into, 1), c.target);
    // The drop put the caret in the document: the cell it came from closed.
    if (c.into == Document) {
      EXPECT_EQ(ed.RVData->GetInplaceEditor(), nullptr);
    }
    const QByteArray after = ed.SaveRVF();
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      ExpectUndoRedoByKeys(ed, before, after, Settle);
      EXPECT_EQ(text(c.into, 1), c.target);
      // Redo performs the cell's deletion first, which lays the document out, and the drop after it.
      ExpectLaidOutAsNew(ed);
    }
  }
}

// A paragraph before a table moved into one of its cells: the step's two halves, the document's deletion and the
// cell's insertion, undo and redo together, though undoing the deletion puts an item back in front of the table.
TEST_F(RVTableEdit, AParagraphMovedIntoACellOfTheTableAfterItUndoesWhole) {
  TRVTableItemInfo* t = Insert(2, 2);
  ed.Caret(0, 1);
  ed.InsertText("moved\n");
  ed.Format();
  ASSERT_EQ(t->GetMyItemNo(), 2);
  const QByteArray before = ed.SaveRVF();
  TCustomDaruZadeEdit* target = OpenCell(t, 1, 1);
  Settle();
  ASSERT_NE(target, nullptr);
  const QPoint at = target->viewport()->mapTo(ed.viewport(), CellPointOf(*target, 0, 4));  // after "1.1"
  data.DestroyInplaceEditor();
  // "moved" with its paragraph's end.
  ed.SetSelectionBounds(0, 1, 1, 1);
  QObject* source = nullptr;
  int effects = 0;
  ASSERT_TRUE(ed.RVData->PrepareOleDrag(source, effects));
  TCustomRVData* root = ed.RVData->GetAbsoluteRootData();
  root->State |= rvstCanDragDropDeleteSelection;
  std::unique_ptr<QMimeData> mime(ed.RVData->CreateDragData());
  EXPECT_EQ(DropAt(ed.viewport(), *mime, at, Qt::NoModifier), Qt::MoveAction);
  ed.RVData->FinishOleDrag(root->State & rvstCanDragDropDeleteSelection);
  Settle();
  ASSERT_EQ(t->GetMyItemNo(), 1);
  EXPECT_TRUE(CellText(*t, 1, 1).contains("moved")) << CellText(*t, 1, 1).toStdString();
  const QByteArray after = ed.SaveRVF();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ExpectUndoRedoByKeys(ed, before, after, Settle);
  }
}

// Text before a table dragged into one of its cells: a selection that ends right before the table (what a mouse
// drag to the left of the table's line gives) does not hold the table's cells, so the text moves in; one that
// takes the table in holds them, and the drop only places the caret.
TEST_F(RVTableEdit, TextDraggedFromBeforeATableDropsIntoItsCellUnlessTheSelectionHoldsTheTable) {
  struct Case {
    const char* Name;
    int EndOffs;  // the selection's end in the table: 0 before it, 1 after it
    Qt::DropAction Effect;
    const char* Cell;
  } cases[] = {{"ending before the table", 0, Qt::MoveAction, "1.1x"},
               {"holding the table", 1, Qt::IgnoreAction, "1.1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    data.Clear();
    ed.ClearUndo();
    TRVTableItemInfo* t = Insert(2, 2);
    TCustomDaruZadeEdit* target = OpenCell(t, 1, 1);
    Settle();
    ASSERT_NE(target, nullptr);
    const QPoint at = target->viewport()->mapTo(ed.viewport(), CellPointOf(*target, 0, 4));  // after "1.1"
    data.DestroyInplaceEditor();
    Settle();
    ed.SetSelectionBounds(0, 1, 1, c.EndOffs);
    EXPECT_EQ(t->GetCell(1, 1)->Item_InsideSelection(0, 1, true), c.EndOffs == 1);
    QObject* source = nullptr;
    int effects = 0;
    ASSERT_TRUE(ed.RVData->PrepareOleDrag(source, effects));
    TCustomRVData* root = ed.RVData->GetAbsoluteRootData();
    root->State |= rvstCanDragDropDeleteSelection;
    std::unique_ptr<QMimeData> mime(ed.RVData->CreateDragData());
    const Qt::DropAction effect = DropAt(ed.viewport(), *mime, at, Qt::NoModifier);
    EXPECT_EQ(effect, c.Effect);
    ed.RVData->FinishOleDrag(effect == Qt::MoveAction && (root->State & rvstCanDragDropDeleteSelection));
    Settle();
    EXPECT_EQ(CellText(*t, 1, 1), c.Cell);
    EXPECT_EQ(data.GetItemTextW(0), c.Effect == Qt::MoveAction ? "" : "x");
  }
}

// Unicode text dropped from another program onto a cell that is not being edited goes into that cell, where
// the drop opened an editor for it, as one undo step, and ends selected.
TEST_F(RVTableEdit, UnicodeTextDroppedOnAClosedCellGoesIntoThatCell) {
  TRVTableItemInfo* t = Insert(2, 2);
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  TCustomDaruZadeEdit* cell = OpenCell(t, 1, 1);
  ASSERT_NE(cell, nullptr);
  Settle();
  // "1.1": the drop goes between "1" and ".".
  const QPoint at = cell->viewport()->mapTo(ed.viewport(), CellPointOf(*cell, 0, 2));
  data.DestroyInplaceEditor();
  Settle();
  ASSERT_EQ(Editor(t), nullptr);
  QMimeData text;
  text.setText(QStringLiteral("new"));
  ASSERT_FALSE(TRVDropTarget::HasFormat(&text, CF_TEXT)) << "the Unicode form alone must be offered";
  EXPECT_EQ(DropAt(ed.viewport(), text, at, Qt::NoModifier), Qt::CopyAction);
  Settle();
  EXPECT_EQ(CellText(*t, 1, 1), "1new.1");
  EXPECT_EQ(ed.RVData->GetItemTextW(0), "x");
  ASSERT_EQ(data.ItemCount(), 2) << ed.Dump().toStdString();
  ASSERT_NE(Editor(t), nullptr);
  EXPECT_EQ(Editor(t)->GetSelTextW(), "new");
  ExpectUndoRedoByKeys(ed, before, ed.SaveRVF(), Settle);
}


// While a cell is open the document's own bounds are only its caret, which opening the cell put after the table:
// that place is no selection, so a word dragged out of the cell drops there, and the document finds none of its
// places inside a selection, in an editor as in a viewer whose chosen cell holds the selection.
TEST_F(RVTableEdit, AWordDraggedOutOfAnOpenCellDropsWhereTheDocumentsCaretIs) {
  TRVTableItemInfo* t = Insert(2, 2, true, [](TRVTableItemInfo& table) { table.SetBestWidth(120); });
  ed.Format();
  int left = 0, top = 0;
  data.GetItemClientCoords(t->GetMyItemNo(), left, top);
  const QPoint afterTable(left + t->Fmt->FWidth + 6, top + t->Fmt->FHeight / 2);
  TRVTableInplaceEdit* cell = OpenCell(t, 0, 0);
  ASSERT_NE(cell, nullptr);
  Settle();
  std::unique_ptr<QMimeData> mime = DragSelection(*cell, 1, 3);  // "0." of "0.0"
  int s = -1, so = -1, e = -1, eo = -1;
  data.GetSelectionBounds(s, so, e, eo, true);
  ASSERT_EQ(std::tuple(s, so, e, eo), std::tuple(1, 1, 1, 1)) << "the document's caret is after the table";
  EXPECT_FALSE(data.Item_InsideSelection(1, 1, true));
  TCustomRVData* root = ed.RVData->GetAbsoluteRootData();
  EXPECT_EQ(DropAt(ed.viewport(), *mime, afterTable, Qt::NoModifier), Qt::MoveAction);
  ed.RVData->FinishOleDrag(root->State & rvstCanDragDropDeleteSelection);
  Settle();
  EXPECT_EQ(CellText(*t, 0, 0), "0");
  ASSERT_EQ(data.ItemCount(), 3);
  EXPECT_EQ(data.GetItemTextW(2), "0.");

  TTableViewer viewer;
  viewer.Data().AddNL("x", 0, 0);
  TRVTableItemInfo* shown = viewer.AddTable(1, 1);
  SetCellText(shown->GetCell(0, 0), QStringLiteral("hello"));
  viewer.Format();
  TRVTableCellData* closed = shown->GetCell(0, 0);
  closed->SetSelectionBounds(0, 1, 0, 4);
  closed->ChooseMe();
  ASSERT_EQ(viewer.GetSelText(), "hel");
  for (int no = 0; no < viewer.Data().DrawItems->Count(); ++no)
    for (const int offs : {0, 1, 2})
      EXPECT_FALSE(viewer.Data().IsDrawPositionInSelection(no, offs, true)) << no << "," << offs;
}

// A picture selected in a closed cell of a viewer goes with the drag as a picture too.
TEST(TableDragSource, APictureSelectedInAClosedCellOfAViewerIsDraggedAsAPicture) {
  TTableViewer v;
  v.AddNL("a", 0, 0);
  TRVTableItemInfo* t = v.AddTable(1, 2);
  SetCellText(t->GetCell(0, 0), "xy");
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::green);
  t->GetCell(0, 1)->Clear();
  t->GetCell(0, 1)->AddPictureEx("", std::make_unique<TBitmap>(image), 0, rvvaBaseline);
  v.Format();
  QStringList formats;
  QString text;
  RVDragExecHook = [&](const QMimeData& data, Qt::DropActions) {
    formats = data.formats();
    text = data.text();
    return Qt::CopyAction;
  };
  const auto reset = qScopeGuard([] { RVDragExecHook = nullptr; });
  v.EMSetSel(6, 7);  // the picture
  ASSERT_NE(v.GetSelectedImage(), nullptr);
  v.RVData->DoDrag();
  EXPECT_EQ(formats, (QStringList{RVFMimeType, "text/rtf", RVAnsiTextMimeType, "text/plain", "image/png"}));
  v.EMSetSel(3, 5);
  v.RVData->DoDrag();
  EXPECT_EQ(formats.size(), 4);
  EXPECT_EQ(text, "xy");
}

}  // namespace
}  // namespace tavrino::rv::test
