// Turned cells on the screen: their text lands where print puts it for each turn and vertical alignment, a
// click in a turned cell reaches the character under it, a cell of a table in a turned cell is edited where and
// as it is drawn, and a picture of the four turns in test-output/table_rotated_screen.png.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <map>

#include "platform/base/colors.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "rvtableedithost.h"
#include "rvtablehost.h"
#include "rvtablepixels.h"
#include "testsupport.h"

using namespace tavrino::rv;
using namespace tavrino::rv::test;
namespace tv = tavrino;

namespace {

constexpr QRgb kScreenWhite = qRgb(255, 255, 255);
constexpr QRgb kScreenGray = kTurnedCellGray;

// The point d px along a turned cell's text from its start, across the middle of its line.
QPoint AlongTurnedText(const QRect& ink, TRVDocRotation rotation, int d) {
  switch (rotation) {
    case rvrot90: return QPoint(ink.center().x(), ink.top() + d);
    case rvrot180: return QPoint(ink.right() - d, ink.center().y());
    case rvrot270: return QPoint(ink.center().x(), ink.bottom() - d);
    default: return QPoint(ink.left() + d, ink.center().y());
  }
}

// No grid lines and the plain fixed metrics: every character's ink is a box of 7 x 10 px in a cell 8 px wide.
template <class Editor>
void UsePlainFixedMetrics(Editor& ed) {
  ed.Options &= ~TRVOptions(rvoShowGridLines);
  auto gi = std::make_unique<TRVFakeGraphicInterface>();
  ed.Fake = gi.get();
  ed.StyleSheet->SetGraphicInterface(std::move(gi));
}

QImage PaintScreen(TTableViewer& v, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(tv::ToQRgb(v.Color));
  TCanvas canvas(&image);
  v.RVData->PaintTo(canvas, QRect(), false, false, false, false, true, 0, 0, 0, v.ItemCount() - 1);
  return image;
}

// The turn tests' cell on the screen, laid out.
struct TTurnedScreen {
  TTurnedScreen(TRVDocRotation rotation, TRVCellVAlign vAlign) : v(300, 200) {
    v.Color = tv::clWhite;
    v.Options &= ~TRVOptions(rvoShowGridLines);
    t = v.AddTable(1, 1);
    SetUpTurnedCell(*t, rotation, vAlign);
    cell = t->Cells(0, 0);
    v.Format();
  }
  TTableViewer v;
  TRVTableItemInfo* t = nullptr;
  TRVTableCellData* cell = nullptr;
};

class TableScreenTurned : public ::testing::TestWithParam<TTurnCase> {};

// Quarter turns run the line down (90, standing at the right edge) or up (270, at the left edge) the cell;
// half a turn mirrors it both ways; the alignment moves the line across the room it leaves.
TEST_P(TableScreenTurned, TextLandsWhereTheTurnAndTheAlignmentPutIt) {
  const TTurnCase& tc = GetParam();
  TTurnedScreen s(tc.Rotation, tc.VAlign);
  const QImage image = PaintScreen(s.v, 300, 200);
  const QRect all(0, 0, 300, 200);
  const QRect box = InkOutside(image, all, {kScreenWhite});
  ASSERT_EQ(box.width(), 44) << "the cell's grey box";
  ASSERT_EQ(box.height(), s.cell->Height()) << "the cell's grey box";
  const QRect content = box.adjusted(2, 2, -2, -2);
  ASSERT_EQ(s.cell->DocumentHeight, 13);
  const bool sideways = tc.Rotation == rvrot90 || tc.Rotation == rvrot270;
  EXPECT_EQ(s.cell->TextWidth, sideways ? content.height() : content.width()) << "the line runs along the turn";
  const int spare = (sideways ? content.width() : content.height()) - 13;
  // Centred up a 270 cell, half a pixel rounds up, as the caret's mapping to the screen rounds it.
  const int half = tc.Rotation == rvrot270 ? (spare + 1) / 2 : spare / 2;
  const int shift = tc.VAlign == rvcMiddle ? half : tc.VAlign == rvcBottom ? spare : 0;
  const QRect expected = TurnedTextBox(tc.Rotation, content, shift);
  const QRect ink = InkOutside(image, all, {kScreenWhite, kScreenGray});
  EXPECT_EQ(ink, expected);
  EXPECT_EQ(InkCount(image, ink, {kScreenGray, kScreenWhite}), 3 * 7 * 10) << "the same three boxes, turned, whole";
}

INSTANTIATE_TEST_SUITE_P(Turns, TableScreenTurned, ::testing::ValuesIn(AllTurnCases), TurnCaseName);

// The four turns side by side in a real font, as a person checks them.
TEST(TableScreenTurnedPicture, FourTurnsOfACell) {
  TTableViewer v(440, 150);
  v.Color = tv::clWhite;
  v.StyleSheet = std::make_unique<TRVStyle>();
  v.StyleSheet->TextStyles().Items(0)->FontName = QStringLiteral("WenQuanYi Zen Hei");
  v.StyleSheet->TextStyles().Items(0)->Unicode = true;
  v.SetStyle(v.StyleSheet.get());
  TRVTableItemInfo* t = v.AddTable(1, 4);
  SetUpFourTurns(*t, 120);
  v.Format();
  const QImage image = PaintScreen(v, 440, 150);
  ASSERT_TRUE(image.save(tv::test::OutputPath(QStringLiteral("table_rotated_screen.png"))));
  ExpectFourTurns(image);
}

// The cell editor over a cell shows its text where the table shows it without the editor.
// Unturned, the editor itself stands at the middle or bottom offset, which its formatted height decides.
TEST_F(RVTableEdit, ACellsEditorShowsItsTextWhereTheTableDoesAtEveryTurnAndAlignment) {
  ed.Options &= ~TRVOptions(rvoShowGridLines);
  for (const TRVDocRotation rotation : {rvrotNone, rvrot90, rvrot180, rvrot270})
  for (const TRVCellVAlign va : {rvcTop, rvcMiddle, rvcBottom}) {
    SCOPED_TRACE(int(rotation));
    SCOPED_TRACE(int(va));
    TRVTableItemInfo* t = Insert(1, 1, false, [rotation, va](TRVTableItemInfo& table) {
      SetUpTurnedCell(table, rotation, va);
    });
    ed.Format();
    const QImage shown = Picture();
    const QRect box = ColourBox(shown, kScreenGray);
    ASSERT_FALSE(box.isEmpty());
    const QRect ink = InkOutside(shown, box, {kScreenGray});
    ASSERT_FALSE(ink.isEmpty());
    t->EditCell(0, 0);
    TRVTableInplaceEdit* editor = Editor(t);
    ASSERT_NE(editor, nullptr);
    const QImage edited = editor->viewport()->grab().toImage();
    const QPoint corner = editor->mapTo(&ed, QPoint(0, 0)) - ed.viewport()->mapTo(&ed, QPoint(0, 0));
    const QRect editorInk = InkOutside(edited, edited.rect(), {kScreenGray});
    EXPECT_EQ(editorInk.translated(corner), ink) << "editor at " << corner.x() << "," << corner.y();
    if (rotation != rvrotNone) {
      EXPECT_EQ(ink.height() > ink.width(), rotation != rvrot180);
    }
    data.DestroyInplaceEditor();
    data.Clear();
  }
}

// A line typed into a middle cell that keeps its height moves the editor up by half a line, as the closed cell
// shows it.
TEST_F(RVTableEdit, ALineTypedIntoAMiddleCellKeepsItsTextWhereTheTableShowsIt) {
  ed.Options &= ~TRVOptions(rvoShowGridLines);
  TRVTableItemInfo* t = Insert(1, 1, false, [](TRVTableItemInfo& table) {
    SetUpTurnedCell(table, rvrotNone, rvcMiddle);
  });
  ed.Format();
  TRVTableInplaceEdit* editor = OpenCell(t, 0, 0);
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_End);
  QTest::keyClick(editor, Qt::Key_Return);
  QTest::keyClicks(editor, "d");
  Settle();
  const QImage edited = editor->viewport()->grab().toImage();
  const QPoint corner = editor->mapTo(&ed, QPoint(0, 0)) - ed.viewport()->mapTo(&ed, QPoint(0, 0));
  const QRect editorInk = InkOutside(edited, edited.rect(), {kScreenGray}).translated(corner);
  data.DestroyInplaceEditor();
  Settle();
  ed.Format();
  const QImage shown = Picture();
  EXPECT_EQ(editorInk, InkOutside(shown, ColourBox(shown, kScreenGray), {kScreenGray}));
}

// A click on a character of a turned cell opens the cell's editor with the caret before that character when the
// click falls on its first part, after it on its last part; the characters follow the turn.
TEST_F(RVTableEdit, AClickInATurnedCellPutsTheCaretAtTheCharacterUnderIt) {
  UsePlainFixedMetrics(ed);
  for (const TRVDocRotation rotation : {rvrotNone, rvrot90, rvrot180, rvrot270}) {
    SCOPED_TRACE(int(rotation));
    TRVTableItemInfo* t = Insert(1, 1, false, [rotation](TRVTableItemInfo& table) {
      SetUpTurnedCell(table, rotation, rvcMiddle);
    });
    ed.Format();
    const QImage shown = Picture();
    const QRect ink = InkOutside(shown, ColourBox(shown, kScreenGray), {kScreenGray});
    ASSERT_EQ(ink.width() * ink.height(), 23 * 10);
    auto along = [&](int d) { return AlongTurnedText(ink, rotation, d); };
    for (int k = 0; k < 3; ++k)
      for (const auto& [d, offs] : {std::pair{8 * k + 1, k + 1}, std::pair{8 * k + 6, k + 2}}) {
        QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, along(d));
        Settle();
        TRVTableInplaceEdit* editor = Editor(t);
        ASSERT_NE(editor, nullptr) << "the click opened the cell";
        EXPECT_EQ(editor->EditData().GetCurItemNo(), 0);
        EXPECT_EQ(editor->EditData().GetOffsetInCurItem(), offs) << d << " px along the text";
        if (rotation != rvrotNone) {
          // The caret stands across the turned line where that character starts or ends.
          const QPoint corner = editor->mapTo(&ed, QPoint(0, 0)) - ed.viewport()->mapTo(&ed, QPoint(0, 0));
          const QRect caret = editor->CaretClientRect().translated(corner);
          EXPECT_TRUE(caret.adjusted(-2, -2, 2, 2).contains(along(8 * (offs - 1)))) << d << " px along the text";
          EXPECT_EQ(caret.width() > caret.height(), rotation != rvrot180) << "lying across a line running down or up";
        }
        data.DestroyInplaceEditor();
      }
    data.Clear();
  }
}

// The item under a point of a turned cell is the same character whether the cell is open or not: while open,
// it is found in the cell's editor.
TEST_F(RVTableEdit, TheItemUnderAPointOfAnOpenTurnedCellIsFoundInItsEditor) {
  UsePlainFixedMetrics(ed);
  for (const TRVDocRotation rotation : {rvrotNone, rvrot90, rvrot180, rvrot270}) {
    SCOPED_TRACE(int(rotation));
    TRVTableItemInfo* t = Insert(1, 1, false, [rotation](TRVTableItemInfo& table) {
      SetUpTurnedCell(table, rotation, rvcMiddle);
    });
    ed.Format();
    const QImage shown = Picture();
    const QRect ink = InkOutside(shown, ColourBox(shown, kScreenGray), {kScreenGray});
    auto along = [&](int d) { return AlongTurnedText(ink, rotation, d); };
    auto itemAt = [&](int d, TCustomRVFormattedData*& rvData) {
      int itemNo = -1, offs = -1;
      EXPECT_TRUE(ed.GetItemAt(along(d).x(), along(d).y(), rvData, itemNo, offs, true)) << d << " px along";
      return std::pair(itemNo, offs);
    };
    const int distances[] = {1, 9, 17};
    std::vector<std::pair<int, int>> closed;
    for (const int d : distances) {
      TCustomRVFormattedData* rvData = nullptr;
      closed.push_back(itemAt(d, rvData));
      EXPECT_EQ(rvData, t->GetCell(0, 0));
    }
    t->EditCell(0, 0);
    Settle();
    TRVTableInplaceEdit* editor = Editor(t);
    ASSERT_NE(editor, nullptr);
    for (size_t i = 0; i < std::size(distances); ++i) {
      TCustomRVFormattedData* rvData = nullptr;
      EXPECT_EQ(itemAt(distances[i], rvData), closed[i]) << distances[i] << " px along";
      EXPECT_EQ(rvData, editor->RVData.get());
    }
    data.DestroyInplaceEditor();
    data.Clear();
  }
}

constexpr QRgb kNestedGreen = qRgb(0x80, 0xFF, 0x80);

// A 1 x 2 table whose cell 0,0, turned by outer and 120 px high, holds a 1 x 2 borderless table of "aa" and
// "bbbb", that cell green and turned by inner; the turned cell opened, answers the nested table.
class RVTableInTurnedCell : public RVTableEdit {
 protected:
  TRVTableItemInfo* InsertNested(TRVDocRotation outer, TRVDocRotation inner) {
    ed.Options &= ~TRVOptions(rvoShowGridLines);
    TRVTableItemInfo* nestedTable = nullptr;
    Outer = Insert(1, 2, true, [&](TRVTableItemInfo& table) {
      TRVTableCellData* holder = table.GetCell(0, 0);
      holder->Clear();
      holder->FRotation = outer;
      holder->SetBestHeight(120);
      auto nested = std::make_unique<TRVTableItemInfo>(1, 2, holder);
      nested->SetBorderWidth(0);
      nested->SetCellBorderWidth(0);
      SetCellText(nested->GetCell(0, 0), QStringLiteral("aa"));
      SetCellText(nested->GetCell(0, 1), QStringLiteral("bbbb"));
      nested->GetCell(0, 1)->SetColor(0x0080FF80);
      nested->GetCell(0, 1)->FRotation = inner;
      nestedTable = nested.get();
      holder->AddItem(QString(), std::move(nested));
    });
    ed.Format();
    Outer->EditCell(0, 0);
    Settle();
    return nestedTable;
  }
  // Where a widget stands in the root editor's client area.
  QRect Placed(QWidget* w) { return QRect(w->mapTo(ed.viewport(), QPoint(0, 0)), w->size()); }
  TRVTableItemInfo* Outer = nullptr;
};

// The editor of a cell of a table in a turned cell stands on the cell as the turned cell draws it and turns its
// text with the cells holding it as well as with its own turn: the text stays where it was drawn, in as many
// lines. Pictures of the quarter turn, closed and open, in test-output/table_nested_turned_editor.png.
TEST_F(RVTableInTurnedCell, ACellEditorStandsOnTheCellAndTurnsItsTextAsTheTurnedCellDrawsIt) {
  struct Case {
    TRVDocRotation outer, inner;
  };
  for (const Case k : {Case{rvrot90, rvrotNone}, Case{rvrot180, rvrotNone}, Case{rvrot270, rvrotNone},
                       Case{rvrot90, rvrot90}, Case{rvrot270, rvrot180}}) {
    SCOPED_TRACE(QStringLiteral("outer %1, inner %2").arg(int(k.outer)).arg(int(k.inner)).toStdString());
    TRVTableItemInfo* nested = InsertNested(k.outer, k.inner);
    ASSERT_NE(Editor(Outer), nullptr);
    const QImage closed = Picture();
    const QRect box = ColourBox(closed, kNestedGreen);
    ASSERT_FALSE(box.isEmpty());
    const QRect ink = InkOutside(closed, box, {kNestedGreen});
    ASSERT_FALSE(ink.isEmpty());
    const int lines = nested->GetCell(0, 1)->DrawItems->Count();
    nested->EditCell(0, 1);
    Settle();
    TRVTableInplaceEdit* editor = Editor(nested);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Placed(editor), box);
    EXPECT_EQ(editor->EditData().DrawItems->Count(), lines) << qPrintable(Lines(editor->EditData()));
    const QImage open = Picture();
    EXPECT_EQ(InkOutside(open, box, {kNestedGreen}), ink);
    EXPECT_EQ(InkCount(open, box, {kNestedGreen}), InkCount(closed, box, {kNestedGreen}));
    if (k.outer == rvrot90 && k.inner == rvrotNone) {
      EXPECT_GT(ink.height(), ink.width()) << "the text runs down the turned cell";
      SavePictures(QStringLiteral("table_nested_turned_editor.png"), closed, open);
    }
    data.DestroyInplaceEditor();
    data.Clear();
  }
}

// In that editor typing, undo and redo lay the text out turned, down from the top of the cell as the cell
// grows, and a click puts the caret at the character under it, the caret standing across the line there.
TEST_F(RVTableInTurnedCell, TypingUndoAndClicksInTheEditorFollowTheTurn) {
  UsePlainFixedMetrics(ed);
  TRVTableItemInfo* nested = InsertNested(rvrot90, rvrotNone);
  nested->EditCell(0, 1);
  Settle();
  TRVTableInplaceEdit* editor = Editor(nested);
  ASSERT_NE(editor, nullptr);
  // The text's ink in the editor's box, as drawn over the turned cell.
  auto shown = [&] {
    const QRect box = Placed(editor);
    return InkOutside(Picture(), box, {kNestedGreen}).translated(-box.topLeft());
  };
  const QRect before = shown();
  ASSERT_EQ(before.size(), QSize(10, 31)) << "four characters down the cell";
  const QRect typed(before.topLeft(), QSize(10, 39));
  QTest::keyClick(editor, Qt::Key_End);
  QTest::keyClicks(editor, "c");
  Settle();
  EXPECT_EQ(CellText(*nested, 0, 1), "bbbbc");
  EXPECT_EQ(editor->EditData().DrawItems->Count(), 1) << qPrintable(Lines(editor->EditData()));
  EXPECT_EQ(shown(), typed);
  editor->Undo();
  Settle();
  EXPECT_EQ(CellText(*nested, 0, 1), "bbbb");
  EXPECT_EQ(shown(), before);
  editor->Redo();
  Settle();
  EXPECT_EQ(CellText(*nested, 0, 1), "bbbbc");
  EXPECT_EQ(shown(), typed);
  const QRect ink = typed.translated(Placed(editor).topLeft());
  const QPoint corner = editor->viewport()->mapTo(ed.viewport(), QPoint(0, 0));
  for (int k = 0; k < 5; ++k)
    for (const auto& [d, offs] : {std::pair{8 * k + 1, k + 1}, std::pair{8 * k + 6, k + 2}}) {
      QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, AlongTurnedText(ink, rvrot90, d) - corner);
      Settle();
      ASSERT_EQ(Editor(nested), editor);
      EXPECT_EQ(editor->EditData().GetOffsetInCurItem(), offs) << d << " px along the text";
      const QRect caret = editor->CaretClientRect().translated(editor->mapTo(ed.viewport(), QPoint(0, 0)));
      EXPECT_TRUE(caret.adjusted(-2, -2, 2, 2).contains(AlongTurnedText(ink, rvrot90, 8 * (offs - 1))))
          << d << " px along the text";
      EXPECT_GT(caret.width(), caret.height()) << "lying across a line running down";
    }
}

// An XOR routine installed on a turned cell's editor (a table in the cell dragging a rule, say) draws at the
// mouse in the document's coordinates: the paint turns it back to where the mouse is on the screen.
TEST_F(RVTableEdit, AnXorImageInATurnedCellsEditorIsDrawnUnderTheMouse) {
  QImage turns(4 * 52, 72, QImage::Format_RGB32);
  turns.fill(Qt::gray);
  int slot = 0;
  for (const TRVDocRotation rotation : {rvrotNone, rvrot90, rvrot180, rvrot270}) {
    SCOPED_TRACE(int(rotation));
    TRVTableItemInfo* t = Insert(1, 1, false, [rotation](TRVTableItemInfo& table) {
      SetUpTurnedCell(table, rotation, rvcTop);
    });
    ed.Format();
    t->EditCell(0, 0);
    TRVTableInplaceEdit* editor = Editor(t);
    ASSERT_NE(editor, nullptr);
    TRVControlData& d = editor->EditData();
    d.AssignXorDrawing(
        [](TCustomRVFormattedData* sender, uint32_t, int x, int y) {
          sender->GetCanvas()->FillRect(QRect(x - 2, y - 2, 5, 5), 0x0000FF);
        },
        this);
    const QPoint mouse(editor->viewport()->width() / 2 + 3, editor->viewport()->height() / 2 + 7);
    d.XorDrawingEx(mouse.x(), mouse.y());
    ASSERT_TRUE(d.XorImageDrawn);
    const QImage shown = editor->viewport()->grab().toImage();
    {
      QPainter painter(&turns);
      painter.drawImage(slot++ * 52, 0, shown);
    }
    EXPECT_EQ(shown.pixel(mouse), qRgb(255, 0, 0));
    d.UnAssignXorDrawing(this);
    data.DestroyInplaceEditor();
    data.Clear();
  }
  ASSERT_TRUE(turns.save(tv::test::OutputPath("table_rotated_xor.png")));
}


// The line keys move the caret of a turned cell's editor along the cell's own lines, at the same place along the
// line, at every turn and alignment: within the cell, when the caret comes from the cell above or below, and
// when it enters the table from the line above or below it. The keys are the screen keys that run up and down
// the turned lines (a quarter turn: Right goes up, Left down).
TEST_F(RVTableEdit, TheLineKeysMoveATurnedCellsCaretToTheSamePlaceOnTheLineBeforeOrAfter) {
  UsePlainFixedMetrics(ed);
  struct Turn {
    TRVDocRotation rotation;
    Qt::Key down, up;
  };
  const Turn turns[] = {{rvrotNone, Qt::Key_Down, Qt::Key_Up},
                        {rvrot90, Qt::Key_Left, Qt::Key_Right},
                        {rvrot180, Qt::Key_Up, Qt::Key_Down},
                        {rvrot270, Qt::Key_Right, Qt::Key_Left}};
  // Rows 0 and 2 turned with three lines, row 1 plain, a line of text above and below the table.
  const int above = 0, below = 2;
  struct Move {
    const char* name;
    int fromRow;  // -1: the line above the table, 3: the line below it
    int itemNo, offs;
    bool down;
    int toRow;  // -1: the caret left the table
    QString caret;  // item:offset in the cell reached; empty: as the unturned cell gives
  };
  const std::vector<Move> moves = {
      {"down a line in the cell", 0, 1, 3, true, 0, "2:3"},
      {"up a line in the cell", 2, 1, 3, false, 2, "0:3"},
      {"up from the cell below", 1, 0, 3, false, 0, "2:3"},
      {"down from the cell above", 1, 0, 3, true, 2, "0:3"},
      {"down into the table", -1, above, 3, true, 0, ""},
      {"up into the table", 3, below, 3, false, 2, ""},
  };
  std::map<std::string, QString> unturned;
  for (const Turn& turn : turns)
    for (const TRVCellVAlign va : {rvcTop, rvcMiddle, rvcBottom}) {
      data.Clear();
      data.AddNL("abcd", 0, 0);
      auto table = std::make_unique<TRVTableItemInfo>(3, 1, &data);
      table->SetBorderWidth(0);
      table->SetCellBorderWidth(0);
      table->SetCellPadding(2);
      for (int r = 0; r < 3; ++r) {
        TRVTableCellData* cell = table->GetCell(r, 0);
        cell->Clear();
        for (const char* line : {"abcd", "efgh", "ijkl"})
          if (r != 1 || line[0] == 'a') cell->AddNL(line, 0, 0);
        cell->SetBestWidth(60);
        if (r != 1) {
          cell->FRotation = turn.rotation;
          cell->SetVAlign(va);
          cell->SetBestHeight(90);
        }
      }
      TRVTableItemInfo* t = table.get();
      data.AddItem(QString(), std::move(table));
      data.AddNL("abcd", 0, 0);
      ed.Format();
      for (const Move& move : moves) {
        SCOPED_TRACE(std::string(move.name) + ", turn " + std::to_string(int(turn.rotation)) + ", alignment " +
                     std::to_string(int(va)));
        QWidget* target = &ed;
        bool turned = false;
        if (move.fromRow == -1 || move.fromRow == 3) {
          ed.Caret(move.itemNo, move.offs);
        } else {
          TRVTableInplaceEdit* cell = OpenCell(t, move.fromRow, 0);
          ASSERT_NE(cell, nullptr);
          cell->EditData().SetSelectionBounds(move.itemNo, move.offs, move.itemNo, move.offs);
          target = cell;
          turned = move.fromRow != 1;
        }
        const Qt::Key key = turned ? (move.down ? turn.down : turn.up) : (move.down ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(target, key);
        Settle();
        int row = -1, col = -1;
        TRVTableInplaceEdit* reached = Editor(t, &row, &col);
        ASSERT_NE(reached, nullptr);
        EXPECT_EQ(row, move.toRow);
        const QString caret =
            QStringLiteral("%1:%2").arg(reached->EditData().GetCurItemNo()).arg(reached->EditData().GetOffsetInCurItem());
        if (!move.caret.isEmpty()) {
          EXPECT_EQ(caret, move.caret);
        }
        if (turn.rotation == rvrotNone && va == rvcTop) {
          unturned[move.name] = caret;
        } else {
          EXPECT_EQ(caret, unturned[move.name]) << "the unturned cell's caret";
        }
        data.DestroyInplaceEditor();
        Settle();
      }
    }
}

// PageDown in a turned cell's editor goes three quarters of its height down the cell's own lines, as in an
// unturned cell.
TEST_F(RVTableEdit, PageDownInATurnedCellGoesDownItsOwnLines) {
  UsePlainFixedMetrics(ed);
  const TRVDocRotation turns[] = {rvrotNone, rvrot90, rvrot180, rvrot270};
  TRVTableItemInfo* t = Insert(1, 4, false, [&](TRVTableItemInfo& table) {
    table.SetCellPadding(4);
    for (int c = 0; c < 4; ++c) {
      TRVTableCellData* cell = table.GetCell(0, c);
      cell->Clear();
      for (int i = 0; i < 8; ++i) cell->AddNL("abcd", 0, 0);
      cell->FRotation = turns[c];
    }
  });
  ed.resize(600, 400);
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(int(turns[c]));
    TRVTableInplaceEdit* cell = OpenCell(t, 0, c);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->EditData().GetHeight(), cell->EditData().DocumentHeight) << "the editor as high as its text";
    cell->EditData().SetSelectionBounds(0, 3, 0, 3);
    QTest::keyClick(cell, Qt::Key_PageDown);
    Settle();
    ASSERT_EQ(Editor(t), cell);
    EXPECT_EQ(QStringLiteral("%1:%2").arg(cell->CurItemNo()).arg(cell->OffsetInCurItem()), "6:3");
    data.DestroyInplaceEditor();
    Settle();
  }
}

}  // namespace
