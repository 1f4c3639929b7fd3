// An open cell answers as its cell: text inserted into it breaks no page, its list markers count with the
// document's, it is saved as the closed cell, and every way of selecting cells closes it, so that the selected
// cells take the keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/table/rvtablemetrics.h"
#include "richtext/table/rvtinplace.h"
#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

class RVTableOpenCellQueries : public RVTableEdit {
 protected:
  void SetUp() override {
    RVTableEdit::SetUp();
    ed.activateWindow();
    QApplication::setActiveWindow(&ed);
  }
  // Items of a cell's own document that start a page.
  static int PageBreaks(TCustomRVData& cell) {
    int n = 0;
    for (int i = 0; i < cell.ItemCount(); ++i) n += cell.GetItem(i)->PageBreakBefore();
    return n;
  }
};

TEST_F(RVTableOpenCellQueries, AFormFeedInsertedIntoAnOpenCellBreaksNoPage) {
  QTemporaryDir dir;
  const QString file = dir.filePath("ff.txt");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a\fb");
  }
  QByteArray rvfWithBreak;
  {
    TEditor source;
    source.Data().AddNL(QStringLiteral("a"), 0, 0);
    source.Data().AddNL(QStringLiteral("b"), 0, 0);
    source.Data().GetItem(1)->SetPageBreakBefore(true);
    rvfWithBreak = source.SaveRVF();
  }
  struct Case {
    const char* name;
    std::function<void(TRVTableInplaceEdit&)> insert;
  } cases[] = {
      {"InsertText", [](TRVTableInplaceEdit& cell) { cell.InsertText(QStringLiteral("a\fb")); }},
      {"InsertTextA", [](TRVTableInplaceEdit& cell) { cell.InsertTextA("a\fb"); }},
      {"a text file", [&](TRVTableInplaceEdit& cell) { EXPECT_TRUE(cell.InsertTextFromFileUTF8(file)); }},
      {"RTF", [](TRVTableInplaceEdit& cell) {
         QByteArray rtf("{\\rtf1\\ansi a\\page b\\par}");
         QBuffer in(&rtf);
         in.open(QIODevice::ReadOnly);
         EXPECT_TRUE(cell.InsertRTFFromStreamEd(in));
       }},
      // A paragraph copied with its page break from a document.
      {"RVF", [&](TRVTableInplaceEdit& cell) {
         QByteArray rvf = rvfWithBreak;
         QBuffer in(&rvf);
         in.open(QIODevice::ReadOnly);
         EXPECT_TRUE(cell.InsertRVFFromStreamEd(in));
       }},
  };
  TRVTableItemInfo* t = Insert(2, 3);
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const int row = i / 3, col = i % 3;
    TRVTableInplaceEdit* cell = OpenCell(t, row, col);
    ASSERT_NE(cell, nullptr);
    cell->InplaceData().SetSelectionBounds(0, 4, 0, 4);  // after "r.c"
    c.insert(*cell);
    EXPECT_EQ(PageBreaks(*cell->RVData), 0) << "while the cell is open";
    data.DestroyInplaceEditor();
    ASSERT_EQ(Editor(t), nullptr);
    EXPECT_EQ(PageBreaks(*t->GetCell(row, col)), 0);
    EXPECT_TRUE(CellText(*t, row, col).contains(u'b')) << CellText(*t, row, col).toStdString();
  }
}

TEST_F(RVTableOpenCellQueries, AnOpenCellsDocumentAnswersPaginationAsItsCell) {
  // A printed page of the document, taken while the cell is open, paginates the open cell's document: a row
  // kept together stays whole only when that document answers for its row.
  TRVTableItemInfo* t = Insert(2, 2);
  t->SetRowKeepTogether(true, 1);
  TRVTableInplaceEdit* cell = OpenCell(t, 1, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(t->GetCell(1, 0)->KeepTogether());
  EXPECT_TRUE(cell->RVData->KeepTogether()) << "the kept row splits while its cell is open";
  EXPECT_FALSE(cell->RVData->SupportsPageBreaks());
  data.DestroyInplaceEditor();
  ASSERT_NE(OpenCell(t, 0, 0), nullptr);
  EXPECT_FALSE(Editor(t)->RVData->KeepTogether());
}

// The list markers of an open cell stay in the document's numbering: the numbers in the cell and after the
// table follow what is typed there, before the cell closes.
TEST_F(RVTableOpenCellQueries, AnOpenCellsListKeepsCountingWithTheDocument) {
  AddNumberedList(*ed.StyleSheet);
  const auto numbers = [](TCustomRVData& d) {
    QStringList out;
    for (int i = 0; i < d.ItemCount(); ++i)
      if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(d.GetItem(i))) out << marker->DisplayString;
    return out.join(u' ').toStdString();
  };
  data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  data.AddNL("x", 0, -1);
  auto table = std::make_unique<TRVTableItemInfo>(1, 1, &data);
  TRVTableCellData* source = table->GetCell(0, 0);
  source->Clear();
  for (const char* text : {"a", "b"}) {
    source->SetListMarkerInfo(-1, 0, 0, 1, 0, false);
    source->AddNL(text, 0, -1);
  }
  TRVTableItemInfo* t = table.get();
  data.AddItem(QString(), std::move(table));
  data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  data.AddNL("y", 0, -1);
  ed.Format();
  ASSERT_EQ(numbers(data) + "|" + numbers(*t->GetCell(0, 0)), "1. 4.|2. 3.");
  TRVTableInplaceEdit* cell = OpenCell(t, 0, 0);
  ASSERT_NE(cell, nullptr);
  TCustomRVData& open = *cell->RVData;
  EXPECT_EQ(numbers(open), "2. 3.");
  // Enter at the end of "a" makes a third list item in the cell.
  cell->setFocus();
  cell->InplaceData().SetSelectionBounds(1, 2, 1, 2);
  QTest::keyClick(cell, Qt::Key_Return);
  EXPECT_EQ(numbers(open), "2. 3. 4.");
  EXPECT_EQ(numbers(data), "1. 5.") << "after the table";
  // Backspace after the first marker of the cell takes it out of the list.
  cell->InplaceData().SetSelectionBounds(1, 1, 1, 1);
  QTest::keyClick(cell, Qt::Key_Backspace);
  EXPECT_EQ(numbers(open), "2. 3.");
  EXPECT_EQ(numbers(data), "1. 4.");
  data.DestroyInplaceEditor();
  EXPECT_EQ(numbers(*t->GetCell(0, 0)), "2. 3.");
  EXPECT_EQ(numbers(data), "1. 4.");
}

// Saved while a cell is open, the document is written as with the cell closed: the colours of a table in the
// cell and the numbering of its list reach the RTF tables from the editor that holds its items.
TEST_F(RVTableOpenCellQueries, AnOpenCellIsSavedAsTheClosedCell) {
  AddNumberedList(*ed.StyleSheet);
  TRVTableItemInfo* outer = Insert(1, 2, true, [](TRVTableItemInfo& t) {
    TRVTableCellData* holder = t.GetCell(0, 0);
    holder->SetListMarkerInfo(-1, 0, 0, 1, 0, false);
    holder->AddNL("n", 0, -1);
    auto nested = std::make_unique<TRVTableItemInfo>(2, 2, holder);
    nested->SetColor(0x123456);
    nested->GetCell(1, 1)->SetColor(0x654321);
    nested->SetBorderWidth(2);
    nested->SetBorderStyle(rvtbColor);
    nested->SetBorderColor(0x0A0B0C);
    holder->AddItem(QString(), std::move(nested));
  });
  ed.Format();
  const auto saved = [this] {
    std::vector<QByteArray> out(4);
    std::vector<QBuffer> streams(4);
    for (size_t i = 0; i < 4; ++i) {
      streams[i].setBuffer(&out[i]);
      streams[i].open(QIODevice::WriteOnly);
    }
    EXPECT_TRUE(ed.SaveRTFToStream(streams[0], false));
    EXPECT_TRUE(ed.SaveDocXToStream(streams[1], false));
    EXPECT_TRUE(ed.SaveHTMLToStream(streams[2], QString(), "t", "img", {}));
    EXPECT_TRUE(ed.SaveTextToStreamW(QString(), streams[3], 80, false, false));
    // Every RTF writing draws new list identities.
    static const QRegularExpression ids(QStringLiteral("(listtemplateid|listid)-?\\d+"));
    out[0] = QString::fromLatin1(out[0]).replace(ids, QStringLiteral("\\1")).toLatin1();
    // Every DOCX member carries the time it was written: two writings a second apart differ there only.
    const std::pair<QByteArray, int> stamps[] = {{QByteArray("PK\x03\x04", 4), 10}, {QByteArray("PK\x01\x02", 4), 12}};
    for (const auto& [signature, at] : stamps)
      for (qsizetype p = out[1].indexOf(signature); p >= 0 && p + at + 4 <= out[1].size();
           p = out[1].indexOf(signature, p + 4))
        out[1].replace(p + at, 4, QByteArray(4, '\0'));
    return out;
  };
  const std::vector<QByteArray> closed = saved();
  ASSERT_TRUE(closed[0].contains("\\red86\\green52\\blue18"));
  ASSERT_FALSE(closed[0].contains("cf-1"));
  ASSERT_NE(OpenCell(outer, 0, 0), nullptr);
  const std::vector<QByteArray> open = saved();
  const char* names[] = {"RTF", "DOCX", "HTML", "text"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(open[i], closed[i]) << names[i];
}

// The item and the word under a point of an open cell are those the closed cell shows there: its items are in
// its editor's document, where they are found and where the word is selected. The word selected over the closed
// cell opens it, as a search hit there does: the editor shows the selection in the cell's editor.
TEST_F(RVTableOpenCellQueries, TheItemAndWordUnderAPointOfAnOpenCellAreFoundInItsEditor) {
  TRVTableItemInfo* t = Insert(2, 2, false, [](TRVTableItemInfo& table) {
    SetCellText(table.GetCell(1, 1), QStringLiteral("ab cd"));
  });
  ed.Format();
  QRect box;
  ASSERT_TRUE(ed.GetItemCoordsEx(t->GetCell(1, 1), 0, 0, false, box));
  // On the "d" of "cd".
  const QPoint at = ed.DocumentToClient(QPoint(box.left() + 8 * 4 + 3, box.center().y()));
  struct TAnswer {
    TCustomRVFormattedData* RVData = nullptr;
    int ItemNo = -1, Offs = -1;
    bool Found = false;
    QString Word, WordW;
    TRVAnsiString WordA;
    std::tuple<int, int, int, int> Selected{-1, -1, -1, -1};
  };
  const auto ask = [&] {
    TAnswer a;
    a.Found = ed.GetItemAt(at.x(), at.y(), a.RVData, a.ItemNo, a.Offs, true);
    TCustomRVFormattedData* wordData = nullptr;
    int wordItemNo = -1;
    ed.GetWordAt(at.x(), at.y(), wordData, wordItemNo, a.Word);
    EXPECT_EQ(wordData, a.RVData);
    EXPECT_EQ(wordItemNo, a.ItemNo);
    a.WordW = ed.GetWordAtW(at.x(), at.y());
    a.WordA = ed.GetWordAtA(at.x(), at.y());
    ed.SelectWordAt(at.x(), at.y());
    Settle();
    auto& [s, so, e, eo] = a.Selected;
    static_cast<TCustomRVFormattedData*>(t->GetCell(1, 1)->GetRVData())->GetSelectionBounds(s, so, e, eo, true);
    return a;
  };
  const TAnswer closed = ask();
  ASSERT_TRUE(closed.Found);
  EXPECT_EQ(closed.RVData, t->GetCell(1, 1));
  EXPECT_EQ(closed.Word, "cd");
  EXPECT_EQ(closed.Selected, std::tuple(0, 4, 0, 6));
  ASSERT_NE(Editor(t), nullptr) << "the word opened its cell";
  EXPECT_EQ(Editor(t)->GetSelText(), "cd");
  data.DestroyInplaceEditor();
  Settle();
  ed.Format();
  TRVTableInplaceEdit* cell = OpenCell(t, 1, 1);
  ASSERT_NE(cell, nullptr);
  Settle();
  const TAnswer open = ask();
  EXPECT_TRUE(open.Found);
  EXPECT_EQ(open.RVData, cell->RVData.get());
  EXPECT_EQ(std::pair(open.ItemNo, open.Offs), std::pair(closed.ItemNo, closed.Offs));
  EXPECT_EQ(open.Word, closed.Word);
  EXPECT_EQ(open.WordW, closed.WordW);
  EXPECT_EQ(open.WordA, closed.WordA);
  EXPECT_EQ(open.Selected, closed.Selected);
  EXPECT_EQ(cell->GetSelText(), "cd");
}

// Each way of selecting, from a fresh editor with cell (0, 0) open.
class RVTableSelectClosesCell : public RVTableOpenCellQueries, public ::testing::WithParamInterface<int> {};

TEST_P(RVTableSelectClosesCell, SelectingCellsClosesTheOpenCellAndDeleteClearsThem) {
  struct Case {
    const char* name;
    std::function<void(TRVTableItemInfo&)> select;
    // A cell the selection takes besides the open one, which it takes too (a selection beside the open
    // cell deselects it, which closes it anyway).
    int row, col;
  } cases[] = {
      {"Select", [](TRVTableItemInfo& t) { t.Select(0, 0, 1, 1); }, 1, 1},
      {"SelectRows", [](TRVTableItemInfo& t) { t.SelectRows(0, 1); }, 0, 1},
      {"SelectCols", [](TRVTableItemInfo& t) { t.SelectCols(0, 1); }, 1, 0},
      // A press on the table's left border selects the row beside it.
      {"the border click",
       [this](TRVTableItemInfo& t) {
         int left = 0, top = 0;
         ASSERT_TRUE(data.GetItemClientCoords(t.GetMyItemNo(), left, top));
         const TRVTableCellData* cell = t.GetCell(0, 0);
         const QPoint at(left, top + cell->Top() + cell->Height() / 2);
         QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, at);
       },
       0, 1},
  };
  const Case& c = cases[GetParam()];
  SCOPED_TRACE(c.name);
  TRVTableItemInfo* t = Insert(2, 2);
  ASSERT_NE(OpenCell(t, 0, 0), nullptr);
  Settle();
  ASSERT_NE(Editor(t), nullptr);
  c.select(*t);
  Settle();
  EXPECT_EQ(Editor(t), nullptr) << "the cell stays open";
  ASSERT_TRUE(t->IsCellSelected(0, 0));
  ASSERT_TRUE(t->IsCellSelected(c.row, c.col));
  QTest::keyClick(&ed, Qt::Key_Delete);
  Settle();
  EXPECT_EQ(CellText(*t, 0, 0), "");
  EXPECT_EQ(CellText(*t, c.row, c.col), "");
}

INSTANTIATE_TEST_SUITE_P(EveryWay, RVTableSelectClosesCell, ::testing::Range(0, 4));

// The cell editor is a control of its own inside the editor: a selection in it is on the screen where that
// control shows it, whichever of the two is asked.
// A control in an open cell is found in the cell's editor and selected there, from the main editor as from the
// cell's own.
TEST_F(RVTableOpenCellQueries, AControlInAnOpenCellIsSelectedInItsEditor) {
  auto* edit = new QLineEdit;
  TRVTableItemInfo* t = Insert(2, 2, true, [edit](TRVTableItemInfo& table) {
    table.GetCell(1, 1)->AddControlEx("", edit, -1, rvvaBaseline);
  });
  TRVTableInplaceEdit* cell = OpenCell(t, 1, 1);
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(cell->ItemCount(), 2);
  for (TCustomDaruZade* asked : {static_cast<TCustomDaruZade*>(&ed), static_cast<TCustomDaruZade*>(cell)}) {
    cell->RVData->SetSelectionBounds(0, 1, 0, 1);
    ASSERT_TRUE(asked->SelectControl(edit)) << (asked == &ed ? "the main editor" : "the cell's editor");
    int s = -1, so = -1, e = -1, eo = -1;
    cell->GetSelectionBounds(s, so, e, eo, true);
    EXPECT_EQ(std::tuple(s, so, e, eo), std::tuple(1, 0, 1, 1));
    EXPECT_EQ(Editor(t), cell) << "the cell stays open";
  }
  QLineEdit stranger;
  EXPECT_FALSE(ed.SelectControl(&stranger));
}

// The main editor's item and word lookups at a point of an open cell find the text in the cell's editor,
// where it lives while the cell is open, as they find it in the closed cell.
TEST_F(RVTableOpenCellQueries, ItemAndWordLookupsOverAnOpenCellFindItsText) {
  TRVTableItemInfo* t = Insert(2, 2);
  ed.Format();
  TRVTableCellData* cell = t->GetCell(1, 1);
  const TTableMetrics m = Measure(*t);
  int left = 0, top = 0;
  data.GetItemClientCoords(t->GetMyItemNo(), left, top);
  const TRVDrawLineInfo* d = (*cell->DrawItems)[0];
  // On the second "1" of "1.1".
  const QPoint p(left + cell->Left() + m.p + d->Left + 2 * 8 + 1,
                 top + cell->Top() + m.vp + cell->GetExtraVOffs() + d->Top + 6);
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "open" : "closed");
    if (open) {
      ASSERT_NE(OpenCell(t, 1, 1), nullptr);
    }
    TCustomRVFormattedData* rvData = nullptr;
    int itemNo = -1, offs = -1;
    ASSERT_TRUE(ed.GetItemAt(p.x(), p.y(), rvData, itemNo, offs, true));
    EXPECT_EQ(rvData, cell->GetRVData());
    EXPECT_EQ(std::pair(itemNo, offs), std::pair(0, 3));
    TCustomRVFormattedData* wordData = nullptr;
    QString word;
    ed.GetWordAt(p.x(), p.y(), wordData, itemNo, word);
    EXPECT_EQ(wordData, cell->GetRVData());
    EXPECT_EQ(word, QStringLiteral("1"));
  }
  EXPECT_EQ(Editor(t)->RVData.get(), cell->GetRVData()) << "the lookups leave the cell open";
}

TEST_F(RVTableOpenCellQueries, TheSelectionRectangleOfAnOpenCellIsWhereItsEditorShowsIt) {
  ed.show();
  TRVTableItemInfo* t = Insert(2, 2);
  TRVTableInplaceEdit* cell = OpenCell(t, 1, 1);
  ASSERT_NE(cell, nullptr);
  Settle();
  cell->RVData->SetSelectionBounds(0, 1, 0, 4);
  const QRect inCell = cell->RVData->GetSelectionClientRect();
  ASSERT_FALSE(inCell.isEmpty());
  const QRect onScreen = inCell.translated(cell->viewport()->mapToGlobal(QPoint(0, 0)));
  ASSERT_NE(cell->viewport()->mapToGlobal(QPoint(0, 0)), ed.viewport()->mapToGlobal(QPoint(0, 0)));
  EXPECT_EQ(cell->GetSelectionRect(), onScreen);
  EXPECT_EQ(data.GetSelectionRect(), onScreen) << "the main document";
  EXPECT_EQ(ed.GetSelectionRect(), onScreen) << "the main editor";
}

// A number made in a table nested in an open cell takes its place after the numbers before the nested table in
// the open cell, which its editor holds, and not at the start of the document.
class RVTableOpenCellNumbering : public RVTableOpenCellQueries {
 protected:
  // An outer 1x2 table whose cell (0,0) holds the list paragraph "n", a "Fig" number and a 1x2 table with "b"
  // in its second cell; the list paragraph "y" and another "Fig" number after the outer table.
  TRVTableItemInfo* Build(TRVTableItemInfo*& nested) {
    AddNumberedList(*ed.StyleSheet);
    auto addFig = [](TCustomRVData& d) {
      d.AddItem(QString(), std::make_unique<TRVSeqItemInfo>(&d, QStringLiteral("Fig"), rvseqDecimal, 0, 0, false));
    };
    TRVTableItemInfo* outer = Insert(1, 2, true, [&](TRVTableItemInfo& t) {
      TRVTableCellData* holder = t.GetCell(0, 0);
      holder->Clear();
      holder->SetListMarkerInfo(-1, 0, 0, 1, 0, false);
      holder->AddNL("n", 0, -1);
      addFig(*holder);
      auto inner = std::make_unique<TRVTableItemInfo>(1, 2, holder);
      nested = inner.get();
      inner->GetCell(0, 1)->Clear();
      inner->GetCell(0, 1)->AddNL("b", 0, 0);
      holder->AddItem(QString(), std::move(inner));
    });
    data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
    data.AddNL("y", 0, -1);
    addFig(data);
    ed.Format();
    return outer;
  }
  static QString Number(TCustomRVData& d, int itemNo) {
    auto* marker = dynamic_cast<TRVMarkerItemInfo*>(d.GetItem(itemNo));
    return marker ? marker->DisplayString : QStringLiteral("no marker");
  }
};

TEST_F(RVTableOpenCellNumbering, ItemsAddedInANestedTableJoinTheListsAfterTheOpenCellsNumbers) {
  TRVTableItemInfo* nested = nullptr;
  TRVTableItemInfo* outer = Build(nested);
  ASSERT_NE(OpenCell(outer, 0, 0), nullptr);
  TRVTableCellData* inner = nested->GetCell(0, 1);
  ASSERT_EQ(inner->SetListMarkerInfo(0, 0, 0, 1, 0, false), 0);
  TRVMarkerList* markers = data.GetMarkers(false);
  ASSERT_EQ(markers->Count(), 3);
  EXPECT_EQ(markers->Items(1), inner->GetItem(0)) << "after the marker of n, before the one of y";
  EXPECT_EQ(static_cast<TRVMarkerItemInfo*>(inner->GetItem(0))->Counter, 2);

  auto seq = std::make_unique<TRVSeqItemInfo>(inner, QStringLiteral("Fig"), rvseqDecimal, 0, 0, false);
  TRVSeqItemInfo* fig = seq.get();
  inner->AddItem(QString(), std::move(seq));
  const TRVSeqList* figs = data.GetSeqList(false);
  ASSERT_EQ(figs->Count(), 3);
  EXPECT_EQ(figs->Items(1), fig);
  EXPECT_EQ(fig->Counter, 2);
}

// The user's way there: a list applied to the first paragraph of a nested cell opened inside an open cell.
TEST_F(RVTableOpenCellNumbering, AListAppliedInANestedCellEditorCountsAfterTheOpenCellsList) {
  TRVTableItemInfo* nested = nullptr;
  TRVTableItemInfo* outer = Build(nested);
  TRVTableInplaceEdit* cell = OpenCell(outer, 0, 0);
  ASSERT_NE(cell, nullptr);
  nested->EditCell(0, 1);
  int row = -1, col = -1;
  auto* inner = dynamic_cast<TRVTableInplaceEdit*>(nested->GetEditedCell(row, col));
  ASSERT_NE(inner, nullptr);
  inner->InplaceData().SetSelectionBounds(0, 1, 0, 1);
  inner->ApplyListStyle(0, 0, 1, false);
  EXPECT_EQ(Number(*cell->RVData, 0), "1.");
  EXPECT_EQ(Number(*inner->RVData, 0), "2.");
  EXPECT_EQ(Number(data, data.ItemCount() - 3), "3.");
}

}  // namespace
}  // namespace tavrino::rv::test
