// Items that follow a table split across pages, inside a table cell and inside an endnote, are drawn below the
// table's last part on the page where it ends, as the page's own coordinates place them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvfakegraphic.h"
#include "richtext/edit/rvnoteundo.h"
#include "richtext/layout/rvnote.h"
#include "richtext/table/rvtable.h"
#include "rvtableprinthost.h"

using namespace tavrino::rv;

namespace {

// The texts drawn on every page with the y they were drawn at.
struct TDrawn {
  std::map<int, std::map<QString, int>> Y;  // page -> text -> y
  int PageOf(const QString& text) const {
    for (const auto& [page, texts] : Y)
      if (texts.count(text)) return page;
    return -1;
  }
};

TDrawn DrawAll(test::TFakeTableReport& r, int pages, int width, int height) {
  TDrawn drawn;
  for (int p = 1; p <= pages; ++p) {
    r.Fake->TextCalls.clear();
    r.DrawPage(p, width, height);
    for (const auto& call : r.Fake->TextCalls) drawn.Y[p][call.Text] = call.Y;
  }
  return drawn;
}

// Rows "n0".."n<rows-1>" of a one-column table in the document.
TRVTableItemInfo* AddRows(TCustomRVData& doc, int rows) {
  auto table = std::make_unique<TRVTableItemInfo>(rows, 1, &doc);
  TRVTableItemInfo* t = table.get();
  for (int k = 0; k < rows; ++k) {
    t->Cells(k, 0)->Clear();
    t->Cells(k, 0)->AddNL(QStringLiteral("n%1").arg(k), 0, 0);
  }
  doc.AddItem(QString(), std::move(table));
  return t;
}

void ExpectAfterBelowTheLastRow(const TDrawn& drawn, int rows, int pageHeight) {
  const int page = drawn.PageOf("after");
  ASSERT_GT(page, 1) << "the text after the table is drawn on a later page";
  ASSERT_EQ(drawn.PageOf(QStringLiteral("n%1").arg(rows - 1)), page) << "the table ends on that page";
  const std::map<QString, int>& texts = drawn.Y.at(page);
  int lowestRow = -1;
  for (const auto& [text, y] : texts)
    if (text.startsWith('n')) lowestRow = std::max(lowestRow, y);
  EXPECT_GE(texts.at("after"), lowestRow + 13) << "below the last row, not over it";
  EXPECT_LT(texts.at("after") + 13, pageHeight) << "on the page";
}

TEST(SplitPageTop, TextAfterANestedTableSplitInACellIsDrawnBelowItsLastRow) {
  test::TFakeTableReport r;
  TRVTableItemInfo* outer = r.AddTable(1, 1);
  TRVTableCellData* cell = outer->Cells(0, 0);
  cell->Clear();
  const int rows = 12;
  AddRows(*cell, rows);
  cell->AddNL("after", 0, 0);
  const int pages = r.Paginate(200, 100);
  ASSERT_GE(pages, 2);
  ExpectAfterBelowTheLastRow(DrawAll(r, pages, 200, 100), rows, 100);
}

TEST(SplitPageTop, TextAfterATableSplitInAnEndnoteIsDrawnBelowItsLastRowOnThePage) {
  test::TFakeTableReport r;
  RVNoteInitialize();
  r.Data().AddNL("text", 0, 0);
  auto note = std::make_unique<TRVEndnoteItemInfo>(&r.Data(), 0, 1, false);
  TCustomRVData& doc = *note->Document();
  doc.Clear();
  const int rows = 12;
  AddRows(doc, rows);
  doc.AddNL("after", 0, 0);
  note->ParaNo = -1;
  r.Data().AddItem(QString(), std::move(note));
  const int pages = r.Paginate(200, 200);
  ASSERT_GE(pages, 2);
  ExpectAfterBelowTheLastRow(DrawAll(r, pages, 200, 200), rows, 200);
}

}  // namespace
