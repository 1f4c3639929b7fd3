// A selection change made through a table, or one that takes a cell selection away, reaches the control's
// OnSelect once, whether the table is in the document or in a cell, in a viewer or an editor.
#include <gtest/gtest.h>

#include <functional>

#include "richtext/table/rvtable.h"
#include "rvtableedithost.h"
#include "rvtablehost.h"

namespace tavrino::rv::test {
namespace {

struct TChange {
  const char* what;
  bool fromCells;  // made while cells of the table are selected
  std::function<void(TCustomDaruZade& control, TRVTableItemInfo& table)> make;
};

const TChange kChanges[] = {
    {"cells selected", false, [](TCustomDaruZade&, TRVTableItemInfo& t) { t.Select(0, 0, 0, 1); }},
    {"other cells selected", true, [](TCustomDaruZade&, TRVTableItemInfo& t) { t.Select(0, 0, 1, 1); }},
    {"a row selected", true, [](TCustomDaruZade&, TRVTableItemInfo& t) { t.SelectRows(1, 1); }},
    {"a column selected", true, [](TCustomDaruZade&, TRVTableItemInfo& t) { t.SelectCols(1, 1); }},
    {"the cells deselected", true, [](TCustomDaruZade&, TRVTableItemInfo& t) { t.Deselect(); }},
    {"everything selected", true, [](TCustomDaruZade& c, TRVTableItemInfo&) { c.SelectAll(); }},
    {"the control deselected", true, [](TCustomDaruZade& c, TRVTableItemInfo&) { c.Deselect(); }},
    {"text selected", true, [](TCustomDaruZade& c, TRVTableItemInfo&) { c.SetSelectionBounds(0, 1, 0, 2); }},
    {"a word found", true,
     [](TCustomDaruZade& c, TRVTableItemInfo&) { EXPECT_TRUE(c.SearchText(QStringLiteral("top"), rvsroFromStart | rvsroDown)); }},
};

void ExpectEachChangeToldOnce(TCustomDaruZade& control, TRVTableItemInfo& table) {
  for (const TChange& change : kChanges) {
    SCOPED_TRACE(change.what);
    control.Deselect();
    if (change.fromCells) table.Select(0, 0, 0, 0);
    int selects = 0;
    control.OnSelect = [&selects](TCustomDaruZade*) { ++selects; };
    change.make(control, table);
    control.OnSelect = nullptr;
    EXPECT_EQ(selects, 1);
  }
}

TEST(RVTableSelectNews, EachChangeReachesAViewerOnce) {
  for (const bool inCell : {false, true}) {
    SCOPED_TRACE(inCell ? "a table in a cell" : "a table in the document");
    TTableViewer v(400, 200);
    v.AddNL(QStringLiteral("top"), 0, 0);
    TRVTableItemInfo* table = v.AddTable(2, 2);
    if (inCell) {
      TRVTableCellData* host = table->Cells(1, 1);
      auto nested = std::make_unique<TRVTableItemInfo>(2, 2, host);
      table = nested.get();
      host->AddItem(QString(), std::move(nested));
    }
    v.Format();
    ExpectEachChangeToldOnce(v, *table);
  }
}

class RVTableSelectNewsEdit : public RVTableEdit {};

TEST_F(RVTableSelectNewsEdit, EachChangeReachesAnEditorOnce) {
  TRVTableItemInfo* table = Insert(2, 2);
  data.AddNL(QStringLiteral("top"), 0, 0);
  ed.Format();
  ExpectEachChangeToldOnce(ed, *table);
  // Opening a cell moves the selection off the selected cells onto the table.
  table->Select(0, 0, 0, 1);
  int selects = 0;
  ed.OnSelect = [&selects](TCustomDaruZade*) { ++selects; };
  table->EditCell(1, 1);
  ed.OnSelect = nullptr;
  EXPECT_EQ(selects, 1);
}

}  // namespace
}  // namespace tavrino::rv::test
