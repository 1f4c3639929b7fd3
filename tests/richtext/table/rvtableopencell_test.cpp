// Table commands and property changes that arrive while a cell is open in its cell editor.
#include <gtest/gtest.h>

#include <QApplication>

#include "../edit/rvtemplatehost.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/table/rvtinplace.h"
#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

class RVTableOpenCell : public RVTableEdit {
 protected:
  void SetUp() override {
    RVTableEdit::SetUp();
    ed.activateWindow();
    QApplication::setActiveWindow(&ed);
  }
  static void Key(QWidget* target, int key, Qt::KeyboardModifiers mods = {}) {
    QTest::keyClick(target, Qt::Key(key), mods);
    Settle();
  }
  // Ctrl+Z where the user's keys go: the open cell editor, else the editor.
  void CtrlZ() {
    TCustomDaruZadeEdit* cell = ed.InplaceEditEditor();
    Key(cell ? static_cast<QWidget*>(cell) : &ed, Qt::Key_Z, Qt::ControlModifier);
  }
};

// A grid command from code while a cell is open and typed in: the typed text stays where it was typed and
// both cells keep their texts; the command is one step, undone before the typing.
struct TGridCase {
  const char* name;
  bool merged;    // the first row starts as one cell
  int row, col;   // the cell opened and typed in ("x" at its start)
  std::function<void(TRVTableItemInfo&)> command;
  // Cell texts after the command, row by row ("-" for a covered slot), and the text style of the cells it made.
  std::vector<const char*> after;
  int newStyle;
  bool reopened;  // the command leaves the cell open again
};

class RVTableOpenCellGrid : public RVTableOpenCell, public ::testing::WithParamInterface<TGridCase> {};

TEST_P(RVTableOpenCellGrid, TheCommandKeepsTheTextsAndUndoesBeforeTheTyping) {
  const TGridCase& k = GetParam();
  TRVTableItemInfo* t = Insert(2, 2, true, [&k](TRVTableItemInfo& table) {
    // The first row's text in a style of its own, which cells copied from them take.
    SetCellText(table.GetCell(0, 0), QStringLiteral("0.0"), 1);
    SetCellText(table.GetCell(0, 1), QStringLiteral("0.1"), 1);
    if (k.merged) table.Rows().MergeCells(0, 0, 2, 1, true, true);
  });
  TRVTableInplaceEdit* editor = OpenCell(t, k.row, k.col);
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, QStringLiteral("x"));
  Settle();
  const QByteArray typed = ed.SaveRVF();
  k.command(*t);
  ed.Format();
  ASSERT_TRUE(SpansHold(*t));
  int r = -1, c = -1;
  EXPECT_EQ(Editor(t, &r, &c) != nullptr, k.reopened);
  if (k.reopened) {
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(k.row, k.col));
  }
  std::vector<QString> texts;
  for (int r = 0; r < t->RowCount(); ++r)
    for (int c = 0; c < t->ColCount(); ++c) texts.push_back(t->GetCell(r, c) ? CellText(*t, r, c) : QStringLiteral("-"));
  EXPECT_EQ(texts, std::vector<QString>(k.after.begin(), k.after.end()));
  for (int r = 0; r < t->RowCount(); ++r)
    for (int c = 0; c < t->ColCount(); ++c)
      if (t->GetCell(r, c) && CellText(*t, r, c).isEmpty()) {
        EXPECT_EQ(t->GetCell(r, c)->GetRVData()->GetItem(0)->StyleNo, k.newStyle) << r << "," << c;
      }
  // One Ctrl+Z takes the command back and keeps the typing; the next one takes the typing.
  CtrlZ();
  data.DestroyInplaceEditor();
  Settle();
  EXPECT_EQ(ed.SaveRVF(), typed) << ed.Dump().toStdString();
  CtrlZ();
  EXPECT_FALSE(CellText(*t, k.row, k.col).contains('x'));
}

const TGridCase kGridCases[] = {
    {"MergeFromTheRightCell", false, 0, 1, [](TRVTableItemInfo& t) { t.MergeCells(0, 0, 2, 1, true); },
     {"0.0|x0.1", "-", "1.0", "1.1"}, 0, false},
    {"MergeFromTheLeftCell", false, 0, 0, [](TRVTableItemInfo& t) { t.MergeCells(0, 0, 2, 1, true); },
     {"x0.0|0.1", "-", "1.0", "1.1"}, 0, false},
    {"MergeDown", false, 1, 0, [](TRVTableItemInfo& t) { t.MergeCells(0, 0, 1, 2, true); },
     {"0.0|x1.0", "0.1", "-", "1.1"}, 0, false},
    // Without a cell selection the open cell is split; the new cells copy it.
    {"SplitIntoRows", false, 0, 0, [](TRVTableItemInfo& t) { t.SplitSelectedCellsHorizontally(2); },
     {"x0.0", "0.1", "", "-", "1.0", "1.1"}, 1, false},
    {"SplitIntoColumns", false, 0, 1, [](TRVTableItemInfo& t) { t.SplitSelectedCellsVertically(2); },
     {"0.0", "x0.1", "", "1.0", "1.1", "-"}, 1, false},
    {"Unmerge", true, 0, 0, [](TRVTableItemInfo& t) { t.UnmergeCells(0, 0, 2, 1, false, true); },
     {"x0.0|0.1", "", "1.0", "1.1"}, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Commands, RVTableOpenCellGrid, ::testing::ValuesIn(kGridCases),
                         [](const auto& info) { return std::string(info.param.name); });


// With the caret in a cell and no cell selection, the commands on "the selected cells" act on that cell.
TEST_F(RVTableOpenCell, CommandsOnTheSelectionTakeTheCellWithTheCaret) {
  const struct {
    const char* name;
    std::function<void(TRVTableItemInfo&)> command;
    int rows, cols;
  } cases[] = {
      {"rows above", [](TRVTableItemInfo& t) { t.InsertRowsAbove(1); }, 3, 2},
      {"rows below", [](TRVTableItemInfo& t) { t.InsertRowsBelow(2); }, 4, 2},
      {"columns left", [](TRVTableItemInfo& t) { t.InsertColsLeft(1); }, 2, 3},
      {"columns right", [](TRVTableItemInfo& t) { t.InsertColsRight(1); }, 2, 3},
      {"delete rows", [](TRVTableItemInfo& t) { t.DeleteSelectedRows(); }, 1, 2},
      {"delete columns", [](TRVTableItemInfo& t) { t.DeleteSelectedCols(); }, 2, 1},
      {"split", [](TRVTableItemInfo& t) { t.SplitSelectedCellsVertically(3); }, 2, 4},
  };
  for (const auto& k : cases) {
    data.Clear();
    TRVTableItemInfo* t = Insert(2, 2);
    ASSERT_NE(OpenCell(t, 1, 1), nullptr) << k.name;
    const QByteArray before = ed.SaveRVF();
    k.command(*t);
    EXPECT_EQ(std::make_pair(t->RowCount(), t->ColCount()), std::make_pair(k.rows, k.cols)) << k.name;
    EXPECT_EQ(Beeps, 0) << k.name;
    ExpectOneStep(before, ed.SaveRVF());
  }
  // Unmerging the open cell that spans two columns.
  data.Clear();
  TRVTableItemInfo* t = Insert(2, 2, true, [](TRVTableItemInfo& table) { table.Rows().MergeCells(0, 0, 2, 1, true, true); });
  ASSERT_NE(OpenCell(t, 0, 0), nullptr);
  t->UnmergeSelectedCells(false, true);
  EXPECT_EQ(t->GetCell(0, 0)->ColSpan(), 1);
  EXPECT_NE(t->GetCell(0, 1), nullptr);
}

// New measures (another font) or another paragraph style, then the document laid out again: the cells and the
// open cell's editor break their lines anew as the document's own text does.
TEST_F(RVTableOpenCell, NewFontsAndStylesReachTheCellsWhenTheDocumentIsLaidOutAgain) {
  const struct {
    const char* name;
    bool open, font, reformat;
  } cases[] = {
      {"font, Format", false, true, false},
      {"paragraph, Format", false, false, false},
      {"font, open cell, Reformat", true, true, true},
      {"paragraph, open cell, Reformat", true, false, true},
  };
  for (const auto& k : cases) {
    data.Clear();
    ed.Fake->CharWidth = 8;
    ed.Para(0)->LeftIndent = 0;
    TRVTableItemInfo* t = Insert(1, 2);
    ed.Format();
    TCustomRVFormattedData* cell = t->GetCell(0, 0);
    if (k.open) {
      TRVTableInplaceEdit* editor = OpenCell(t, 0, 0);
      ASSERT_NE(editor, nullptr) << k.name;
      cell = &editor->EditData();
    }
    // Left and width of the first line's first piece.
    auto first = [](TCustomRVFormattedData& d) { return std::make_pair((*d.DrawItems)[0]->Left, (*d.DrawItems)[0]->Width); };
    const auto before = first(*cell), plainBefore = first(data);
    if (k.font)
      ed.Fake->CharWidth = 16;
    else
      ed.Para(0)->LeftIndent = 10;
    k.reformat ? ed.Reformat() : ed.Format();
    const auto after = first(*cell), plain = first(data);
    EXPECT_EQ(std::make_pair(after.first - before.first, after.second - before.second),
              std::make_pair(plain.first - plainBefore.first, 3 * (plain.second - plainBefore.second)))
        << k.name << ": the cell's \"r.c\" against the document's \"x\"";
    EXPECT_NE(plain, plainBefore) << k.name;
  }
}

// A change of colour, background, padding or alignment made while cell (0, 0) is open shows in its editor as
// the closed cell shows it: the open and the closed cell look the same but for the caret.
TEST_F(RVTableOpenCell, ColoursPaddingsAndAlignmentsReachTheOpenCell) {
  const struct {
    const char* name;
    std::function<void(TRVTableItemInfo&)> change;
  } cases[] = {
      {"table_colour", [](TRVTableItemInfo& t) { t.SetColor(0x40E0F0); }},
      {"cell_colour", [](TRVTableItemInfo& t) { t.SetCellColor(0xF0C080, 0, 0); }},
      {"cell_colour_none", [](TRVTableItemInfo& t) {
         t.SetColor(0x40E0F0);
         t.SetCellColor(clNone, 0, 0);
       }},
      {"padding", [](TRVTableItemInfo& t) { t.SetCellPadding(8); }},
      {"vertical_padding", [](TRVTableItemInfo& t) { t.SetCellVPadding(12); }},
      {"bottom", [](TRVTableItemInfo& t) { t.SetCellVAlign(rvcBottom, 0, 0); }},
      {"row_middle", [](TRVTableItemInfo& t) { t.SetRowVAlign(rvcMiddle, 0); }},
  };
  for (const auto& k : cases) {
    data.Clear();
    TRVTableItemInfo* t = Insert(1, 2, true, [](TRVTableItemInfo& table) {
      table.SetCellBestHeight(40, 0, 1);
      table.SetCellVAlign(rvcTop, 0, 0);
    });
    ASSERT_NE(OpenCell(t, 0, 0), nullptr) << k.name;
    k.change(*t);
    ReformatItem(t);
    ASSERT_NE(Editor(t), nullptr) << k.name;
    const QImage open = Picture();
    data.DestroyInplaceEditor();
    Settle();
    ReformatItem(t);
    const QImage closed = Picture();
    const TRVTableCellData* cell = t->GetCell(0, 0);
    int left = 0, top = 0;
    data.GetItemClientCoords(t->GetMyItemNo(), left, top);
    const QRect box(left + cell->Left(), top + cell->Top(), cell->Width(), cell->Height());
    int differing = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) differing += open.pixel(x, y) != closed.pixel(x, y);
    // The caret is at most one line high and two pixels wide.
    EXPECT_LE(differing, 2 * 13) << k.name;
    SavePictures(QStringLiteral("table_open_cell_%1.png").arg(QLatin1String(k.name)), closed, open);
  }
}

// Shift+Right out of an open cell selects cells; Shift+Left back to it ends the cell selection and gives the
// cell its editor and caret again.
// Page breaks belong to the main document: both page-break commands refuse in an open cell with a beep, also
// with the style sheet's sounds off, and change nothing, asked of the document's editor or of the cell's own.
TEST_F(RVTableOpenCell, PageBreakCommandsBeepInAnOpenCellWhateverTheSoundSetting) {
  TRVTableItemInfo* t = Insert(2, 2);
  TRVTableInplaceEdit* cell = OpenCell(t, 0, 1);
  ASSERT_NE(cell, nullptr);
  ed.StyleSheet->UseSound = false;
  const QByteArray before = ed.SaveRVF();
  for (TCustomDaruZadeEdit* editor : {static_cast<TCustomDaruZadeEdit*>(&ed), static_cast<TCustomDaruZadeEdit*>(cell)}) {
    SCOPED_TRACE(editor == &ed ? "the document's editor" : "the cell's editor");
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"insert", [&] { editor->InsertPageBreak(); }},
        {"remove", [&] { editor->RemoveCurrentPageBreak(); }},
    };
    for (const auto& [name, command] : commands) {
      SCOPED_TRACE(name);
      Beeps = 0;
      command();
      EXPECT_EQ(Beeps, 1);
      EXPECT_EQ(ed.SaveRVF(), before);
      EXPECT_EQ(Editor(t), cell);
    }
  }
}

// Backspace at the open cell's start and Delete at its end change nothing: the cell's redo list stays, and neither
// the cell's editor nor the document's is modified or tells of a change.
TEST_F(RVTableOpenCell, AKeyThatChangesNothingInTheCellKeepsItsRedoListAndTheDocumentUnmodified) {
  TRVTableItemInfo* t = Insert(1, 2);
  TCustomDaruZadeEdit* cell = OpenCell(t, 0, 1);
  ASSERT_NE(cell, nullptr);
  cell->EditData().SetSelectionBounds(0, 4, 0, 4);
  QTest::keyClicks(cell, "y");
  cell->Undo();
  ASSERT_EQ(cell->RedoAction(), rvutTyping);
  int changes = 0;
  ed.OnChange = [&](TCustomDaruZadeEdit*) { ++changes; };
  for (const auto& [key, offs] : {std::pair{Qt::Key_Backspace, 1}, std::pair{Qt::Key_Delete, 4}}) {
    SCOPED_TRACE(key == Qt::Key_Backspace ? "backspace" : "delete");
    ed.Modified = cell->Modified = false;
    cell->EditData().SetSelectionBounds(0, offs, 0, offs);
    const QByteArray before = ed.SaveRVF();
    Key(cell, key);
    EXPECT_EQ(ed.SaveRVF(), before);
    EXPECT_EQ(ed.RedoAction(), rvutTyping) << "the cell's step waits to be redone";
    EXPECT_FALSE(cell->Modified);
    EXPECT_FALSE(ed.Modified);
    EXPECT_EQ(changes, 0);
  }
  ed.Redo();
  EXPECT_EQ(CellText(*t, 0, 1), "0.1y");
}

TEST_F(RVTableOpenCell, ShiftArrowsBackToTheOpenCellReopenIt) {
  TRVTableItemInfo* t = Insert(2, 2);
  TRVTableInplaceEdit* editor = OpenCell(t, 0, 0);
  ASSERT_NE(editor, nullptr);
  Key(editor, Qt::Key_End);
  Key(editor, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Editor(t), nullptr);
  int top = 0, left = 0, cs = 0, rs = 0;
  ASSERT_TRUE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  Key(&ed, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_FALSE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  int r = -1, c = -1;
  editor = Editor(t, &r, &c);
  ASSERT_NE(editor, nullptr) << "the cell is open again";
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(0, 0));
  EXPECT_EQ(editor->EditData().GetOffsetInCurItem(), 4) << "the caret is back after 0.0";
}

// Shift+Enter beside a table whose cells are selected makes a paragraph after it and keeps the cell selection;
// Backspace then empties the selected cells and lays them out again as a whole new layout would, though the caret
// now stands in that paragraph.
TEST_F(RVTableOpenCell, CellsEmptiedAfterAParagraphWasAddedBesideTheirSelectionAreLaidOutAgain) {
  TRVTableItemInfo* t = Insert(3, 3);
  TRVTableInplaceEdit* editor = OpenCell(t, 1, 0);
  ASSERT_NE(editor, nullptr);
  editor->SelectAll();
  Key(editor, Qt::Key_Down, Qt::ShiftModifier);
  int top = 0, left = 0, cs = 0, rs = 0;
  ASSERT_TRUE(t->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  const int items = data.ItemCount();
  Key(&ed, Qt::Key_Return, Qt::ShiftModifier);
  ASSERT_EQ(data.ItemCount(), items + 1) << ed.Dump().toStdString();
  Key(&ed, Qt::Key_Backspace);
  ASSERT_EQ(CellText(*t, 1, 0), "");
  ASSERT_EQ(CellText(*t, 2, 0), "");
  for (const int row : {1, 2}) {
    const TRVTableCellData* cell = t->GetCell(row, 0);
    ASSERT_TRUE(cell->DrawItems);
    EXPECT_EQ(cell->DrawItems->Count(), 1) << "row " << row;
  }
  const QString edited = Layout(ed, *t);
  ed.Format();
  EXPECT_EQ(edited, Layout(ed, *t));
}

// A change of the templates taken back or forth with Ctrl+Z or Ctrl+Shift+Z in an open cell: the cell closes, the
// document's step runs, and the font and paragraph controls that follow the current styles hear of it.
TEST_F(RVTableOpenCell, TemplateChangesTakenBackFromAnOpenCellTellTheCurrentStyleListeners) {
  ed.UseStyleTemplates = true;
  TTemplateSet set{*ed.StyleSheet};
  TRVTableItemInfo* t = Insert(2, 2);
  ed.Format();
  const int size = ed.Text(0)->Size;
  TRVStyleTemplateCollection changed;
  changed.AssignStyleTemplates(ed.StyleSheet->StyleTemplates(), true);
  changed.FindItemByName("Normal")->TextStyle().Size = size + 4;
  ed.ChangeStyleTemplates(changed);
  ASSERT_EQ(ed.Text(0)->Size, size + 4);
  int text = 0, para = 0;
  ed.OnCurTextStyleChanged = [&](TCustomDaruZadeEdit*) { ++text; };
  ed.OnCurParaStyleChanged = [&](TCustomDaruZadeEdit*) { ++para; };
  for (const TSizeStep& s : UndoRedoSizeSteps(size, size + 4)) {
    SCOPED_TRACE(s.what);
    TRVTableInplaceEdit* editor = OpenCell(t, 1, 1);
    ASSERT_NE(editor, nullptr);
    Settle();
    text = para = 0;
    Key(editor, Qt::Key_Z, s.keys);
    EXPECT_EQ(Editor(t), nullptr);
    EXPECT_EQ(ed.Text(0)->Size, s.size);
    // The caret coming back from the cell may tell them first.
    EXPECT_GE(text, 1);
    EXPECT_GE(para, 1);
  }
}

// A number deleted in an open cell renumbers the document's numbers after the table, which lays the whole
// document out again. Ctrl+Z in the cell does that too, and leaves the cell open with its caret where it was.
TEST_F(RVTableOpenCell, TakingBackANumberDeletedInAnOpenCellKeepsTheCellAndItsCaret) {
  TRVTableItemInfo* t = Insert(1, 1, false);
  auto fig = [](TCustomRVData* d) {
    return std::make_unique<TRVSeqItemInfo>(d, QStringLiteral("Fig"), rvseqDecimal, 0, 0, false);
  };
  TRVTableCellData* cell = t->GetCell(0, 0);
  cell->Clear();
  cell->AddNL(QStringLiteral("a"), 0, 0);
  cell->AddItem(QString(), fig(cell));
  data.AddNL(QStringLiteral("b"), 0, 0);
  data.AddItem(QString(), fig(&data));
  auto shown = [](TCustomRVData& d) {
    QStringList out;
    for (int i = 0; i < d.ItemCount(); ++i)
      if (auto* seq = dynamic_cast<TRVSeqItemInfo*>(d.GetItem(i))) out << seq->Text();
    return out.join(u'|');
  };
  TRVTableInplaceEdit* editor = OpenCell(t, 0, 0);
  ASSERT_NE(editor, nullptr);
  TRVEditRVData& inCell = editor->EditData();
  ASSERT_EQ(shown(inCell), QStringLiteral("1"));
  ASSERT_EQ(shown(data), QStringLiteral("2"));
  inCell.SetSelectionBounds(1, 0, 1, 1);
  const auto caret = std::make_pair(inCell.GetCurItemNo(), inCell.GetOffsetInCurItem());
  Key(editor, Qt::Key_Delete);
  ASSERT_EQ(shown(inCell), QString());
  ASSERT_EQ(shown(data), QStringLiteral("1"));
  Key(editor, Qt::Key_Z, Qt::ControlModifier);
  int r = -1, c = -1;
  EXPECT_EQ(Editor(t, &r, &c), editor) << "the cell stays open";
  EXPECT_EQ(shown(inCell), QStringLiteral("1"));
  EXPECT_EQ(shown(data), QStringLiteral("2"));
  EXPECT_EQ(std::make_pair(inCell.GetCurItemNo(), inCell.GetOffsetInCurItem()), caret);
}

// What a transparent picture in a cell shows through is the piece of the cell's background picture under it, taken
// where the picture stands in the cell: laid out in the cell or held by the open cell's editor, at the top, in the
// middle and at the bottom. The rows of the background carry their own y in red, in bands a person can follow; the
// pictures saved show the piece pasted over the picture, which vanishes into the bands when it is taken right.
TEST_F(RVTableOpenCell, TheBackgroundUnderACellsPictureIsTakenWhereThePictureStands) {
  QImage bands(300, 256, QImage::Format_RGB32);
  for (int y = 0; y < bands.height(); ++y)
    for (int x = 0; x < bands.width(); ++x) bands.setPixel(x, y, qRgb(y, (y / 8) % 2 ? 200 : 60, 128));
  const TBitmap background(bands);
  for (const TRVCellVAlign align : {rvcTop, rvcMiddle, rvcBottom}) {
    SCOPED_TRACE(int(align));
    data.DestroyInplaceEditor();
    data.Clear();
    TRVTableItemInfo* t = Insert(1, 2, false, [&](TRVTableItemInfo& table) {
      TRVTableCellData* cell = table.GetCell(0, 0);
      cell->Clear();
      auto picture = std::make_unique<TBitmap>(24, 24);
      picture->Image.fill(Qt::black);
      cell->AddPictureEx("p", std::move(picture), 0, rvvaBaseline);
      cell->SetBestHeight(120);
      cell->SetVAlign(align);
      cell->SetBackgroundImage(&background);
      cell->SetBackgroundStyle(rvbsTiled);
    });
    TRVTableCellData* cell = t->GetCell(0, 0);
    // Where the picture stands in the cell's box, and what the cell answers lies under it, with the piece pasted
    // there on a picture of the editor.
    struct TTaken {
      int at = -1, red = -1, painted = -1;
      QImage shown;
    };
    auto take = [&](TRVTableInplaceEdit* editor) {
      TTaken taken;
      int x = 0, y = 0, tableLeft = 0, tableTop = 0;
      QPoint at;
      if (editor) {
        editor->EditData().GetItemClientCoords(0, x, y);
        at = editor->viewport()->mapTo(ed.viewport(), QPoint(x, y));
      } else {
        const TRVDrawLineInfo* d = (*cell->DrawItems)[0];
        cell->GetOrigin(x, y);
        int docLeft = 0, docTop = 0;
        data.GetItemCoords(t->GetMyItemNo(), docLeft, docTop);
        data.GetItemClientCoords(t->GetMyItemNo(), tableLeft, tableTop);
        at = QPoint(x + d->Left - docLeft + tableLeft, y + d->Top - docTop + tableTop);
      }
      data.GetItemClientCoords(t->GetMyItemNo(), tableLeft, tableTop);
      // The picture itself, inside its item's spacing.
      const TCustomRVItemInfo* picture = editor ? editor->EditData().GetItem(0) : cell->GetItem(0);
      at.ry() += ed.StyleSheet->GetAsPixels(picture->GetBorderHeight());
      taken.at = at.y() - tableTop - cell->Top();
      TColor color = clNone;
      std::unique_ptr<TBitmap> under;
      bool useBitmap = false;
      cell->GetItemBackground(0, QRect(), true, color, under, useBitmap, ed.StyleSheet->GraphicInterface(), true,
                              false);
      if (!useBitmap || !under || under->Image.isNull()) return taken;
      taken.red = qRed(under->Image.pixel(0, 0));
      taken.shown = Picture();
      // The cell's own painting beside the picture, two rows down.
      taken.painted = qRed(taken.shown.pixel(at.x() + 30, at.y() + 2)) - 2;
      QPainter painter(&taken.shown);
      painter.drawImage(at, under->Image);
      return taken;
    };
    ed.Format();
    const TTaken closed = take(nullptr);
    TRVTableInplaceEdit* editor = OpenCell(t, 0, 0);
    ASSERT_NE(editor, nullptr);
    Settle();
    const TTaken open = take(editor);
    EXPECT_EQ(open.at, closed.at) << "the picture stays where it stood when the cell opens";
    EXPECT_EQ(closed.red, closed.at);
    EXPECT_EQ(open.red, open.at);
    EXPECT_EQ(closed.painted, closed.at) << "the cell paints its picture over its own box";
    EXPECT_EQ(open.painted, open.at) << "and so does its editor";
    if (!closed.shown.isNull() && !open.shown.isNull())
      SavePictures(QStringLiteral("table_cell_background_under_picture_%1.png").arg(int(align)), closed.shown,
                   open.shown);
  }
}

}  // namespace
}  // namespace tavrino::rv::test
