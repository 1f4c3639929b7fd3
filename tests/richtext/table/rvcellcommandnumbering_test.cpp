// List numbers and sequence numbers in cells that a table command changes: a style applied over selected
// cells, rows deleted with and without undo, and the undo of a change in a table in a closed cell leave the
// document numbered in document order, every list and every sequence name.
#include <gtest/gtest.h>

#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvmarker.h"
#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

std::unique_ptr<TRVSeqItemInfo> Seq(TCustomRVData* data, const char* name) {
  return std::make_unique<TRVSeqItemInfo>(data, QString::fromLatin1(name), rvseqDecimal, 0, 0, false);
}

// A paragraph "text" of list listNo (none when negative) ending in a sequence item named seqName (none when
// null).
void AddPara(TCustomRVData& data, const char* text, int listNo, const char* seqName = nullptr) {
  if (listNo >= 0) data.SetListMarkerInfo(-1, listNo, 0, 1, 0, false);
  data.AddNL(QString::fromLatin1(text), 0, listNo >= 0 ? -1 : 0);
  if (seqName) data.AddItem(QString(), Seq(&data, seqName));
}

// The numbers shown in document order, cells row by row and down into nested tables: each marker as its
// list and string ("0:1."), each sequence item as its name and number ("Fig:1").
void CollectNumbers(TCustomRVData& data, QStringList& out) {
  for (int i = 0; i < data.ItemCount(); ++i) {
    TCustomRVItemInfo* item = data.GetItem(i);
    if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(item))
      out << QStringLiteral("%1:%2").arg(marker->ListNo).arg(marker->DisplayString);
    else if (auto* seq = dynamic_cast<TRVSeqItemInfo*>(item))
      out << QStringLiteral("%1:%2").arg(seq->SeqName, seq->Text());
    else if (auto* table = dynamic_cast<TRVTableItemInfo*>(item))
      for (int r = 0; r < table->RowCount(); ++r)
        for (int c = 0; c < table->ColCount(); ++c)
          if (TRVTableCellData* cell = table->GetCell(r, c)) CollectNumbers(*cell->GetRVData(), out);
  }
}

class RVCellCommandNumbering : public RVTableEdit {
 protected:
  void SetUp() override {
    RVTableEdit::SetUp();
    AddNumberedList(*ed.StyleSheet);
    AddNumberedList(*ed.StyleSheet);
  }
  std::string Numbers() {
    QStringList out;
    CollectNumbers(data, out);
    return out.join(u' ').toStdString();
  }
  // "a" (list 0, Fig), a table of rows x 1 whose row r holds "r" (list 0, Fig) and, with twoKinds, a
  // paragraph of list 1 ending in a Tab item, then "z" (list 0, Fig). With closedCell the table stands in the
  // cell of a 1 x 1 table. Answers the table of the numbered rows.
  TRVTableItemInfo* Build(int rows, bool twoKinds, bool closedCell) {
    AddPara(data, "a", 0, "Fig");
    auto table = std::make_unique<TRVTableItemInfo>(rows, 1, &data);
    for (int r = 0; r < rows; ++r) {
      TRVTableCellData* cell = table->GetCell(r, 0);
      cell->Clear();
      AddPara(*cell, "r", 0, "Fig");
      if (twoKinds) AddPara(*cell, "s", 1, "Tab");
    }
    TRVTableItemInfo* numbered = table.get();
    if (closedCell) {
      auto holder = std::make_unique<TRVTableItemInfo>(1, 1, &data);
      TRVTableCellData* cell = holder->GetCell(0, 0);
      cell->Clear();
      cell->AddItem(QString(), std::move(table));
      data.AddItem(QString(), std::move(holder));
    } else {
      data.AddItem(QString(), std::move(table));
    }
    AddPara(data, "z", 0, "Fig");
    ed.Format();
    return numbered;
  }
};

TEST_F(RVCellCommandNumbering, AStyleOverSelectedCellsKeepsTheNumbers) {
  const char* expected = "0:1. Fig:1 0:2. Fig:2 0:3. Fig:3 0:4. Fig:4 0:5. Fig:5";
  struct Case {
    const char* name;
    std::function<void(TEditor&)> apply;
  } cases[] = {
      {"text style", [](TEditor& e) { e.ApplyTextStyle(1); }},
      {"paragraph style", [](TEditor& e) { e.ApplyParaStyle(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ed.Clear();
    ed.ClearUndo();
    TRVTableItemInfo* t = Build(3, false, false);
    ASSERT_EQ(Numbers(), expected);
    const QByteArray before = ed.SaveRVF();
    ed.Caret(t->GetMyItemNo(), 0);
    t->Select(0, 0, 2, 0);
    c.apply(ed);
    EXPECT_EQ(Numbers(), expected);
    ed.Undo();
    EXPECT_EQ(Numbers(), expected);
    EXPECT_EQ(ed.SaveRVF(), before);
    ed.Redo();
    EXPECT_EQ(Numbers(), expected);
  }
}

// Every list and every sequence name that lost an item counts again, whether the rows go to the undo list
// or are freed, and the undo of a deletion in a table in a closed cell puts the numbers back in order: the
// first row has no number before it in its table, so its items find their place through the closed cell.
TEST_F(RVCellCommandNumbering, DeletedRowsRenumberEveryListAndName) {
  const char* full = "0:1. Fig:1 0:2. Fig:2 1:1. Tab:1 0:3. Fig:3 1:2. Tab:2 0:4. Fig:4 1:3. Tab:3 0:5. Fig:5";
  const char* shorter = "0:1. Fig:1 0:2. Fig:2 1:1. Tab:1 0:3. Fig:3 1:2. Tab:2 0:4. Fig:4";
  for (const bool undo : {true, false})
    for (const bool closedCell : {false, true}) {
      SCOPED_TRACE(std::string(undo ? "with undo" : "without undo") + (closedCell ? ", in a closed cell" : ""));
      ed.Clear();
      ed.ClearUndo();
      ed.SetUndoLimit(undo ? -1 : 0);
      TRVTableItemInfo* t = Build(3, true, closedCell);
      ASSERT_EQ(Numbers(), full);
      t->DeleteRows(0, 1, true);
      ed.Format();
      EXPECT_EQ(Numbers(), shorter);
      if (!undo) continue;
      ed.Undo();
      Settle();
      EXPECT_EQ(Numbers(), full);
      ed.Redo();
      Settle();
      EXPECT_EQ(Numbers(), shorter);
    }
  ed.SetUndoLimit(-1);
}

}  // namespace
}  // namespace tavrino::rv::test
