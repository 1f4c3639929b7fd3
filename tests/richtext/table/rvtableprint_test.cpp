// Tables cut into page parts by the report helper: heading rows, rows kept whole or split inside their cells,
// page breaks, notes in cells, saved pages, and pictures of the pages in test-output/table_page_*.png.
#include "richtext/table/rvtableprint.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <map>
#include <set>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvfakegraphic.h"
#include "richtext/base/rvwingraphic.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvlayout.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvstartup.h"
#include "richtext/format/rvfreader.h"
#include "richtext/edit/rvnoteundo.h"
#include "richtext/layout/rvnote.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtablestartup.h"
#include "../viewer/rvreporthost.h"
#include "rvtablehost.h"
#include "rvtableprinthost.h"
#include "testsupport.h"

using namespace tavrino::rv;

namespace {

// The fake table report with notes registered.
struct TTableReport : test::TFakeTableReport {
  TTableReport() { RVNoteInitialize(); }
  // Every cell gets "r<row>c<col>" (and more lines when asked).
  static void Fill(TRVTableItemInfo* t, int lines = 1) {
    for (int r = 0; r < t->RowCount(); ++r)
      for (int c = 0; c < t->ColCount(); ++c) SetLines(t->Cells(r, c), QStringLiteral("r%1c%2").arg(r).arg(c), lines);
  }
  static void SetLines(TRVTableCellData* cell, const QString& text, int lines) {
    cell->Clear();
    for (int k = 0; k < lines; ++k) cell->AddNL(lines == 1 ? text : QStringLiteral("%1_%2").arg(text).arg(k), 0, 0);
  }
  // The texts drawn on each page, page by page.
  std::vector<std::vector<QString>> TextsByPage(int width, int height) {
    std::vector<std::vector<QString>> pages;
    for (int p = 1; p <= Helper.PagesCount(); ++p) {
      Fake->TextCalls.clear();
      DrawPage(p, width, height);
      std::vector<QString> texts;
      for (const auto& call : Fake->TextCalls) texts.push_back(call.Text);
      pages.push_back(texts);
    }
    return pages;
  }
  // The rows whose first cell's text is drawn on a page.
  static std::set<int> RowsOn(const std::vector<QString>& texts) {
    std::set<int> rows;
    for (const QString& t : texts)
      if (t.startsWith('r') && t.contains(QStringLiteral("c0"))) rows.insert(t.mid(1, t.indexOf('c') - 1).toInt());
    return rows;
  }
};

bool Contains(const std::vector<QString>& texts, const QString& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(TablePrint, FortyRowsRepeatTheirTwoHeadingRowsOnEveryPage) {
  for (bool continued : {false, true}) {
    SCOPED_TRACE(continued ? "rvtoContinue" : "plain");
    TTableReport r;
    TRVTableItemInfo* t = r.AddTable(40, 2);
    TTableReport::Fill(t);
    t->SetHeadingRowCount(2);
    if (continued) t->SetPrintOptions(t->PrintOptions() | rvtoContinue);
    const int pages = r.Paginate(600, 400);
    ASSERT_GE(pages, 2);
    const auto texts = r.TextsByPage(600, 400);
    std::set<int> seen;
    for (int p = 0; p < pages; ++p) {
      const bool headed = !(continued && p == 0);
      EXPECT_EQ(Contains(texts[p], "r0c0"), headed) << "page " << p + 1;
      EXPECT_EQ(Contains(texts[p], "r1c1"), headed) << "page " << p + 1;
      for (int row : TTableReport::RowsOn(texts[p])) {
        if (row >= 2) {
          EXPECT_TRUE(seen.insert(row).second) << "row " << row << " drawn twice";
        }
      }
    }
    EXPECT_EQ(seen.size(), 38u) << "every body row once";
    TRVTablePrintInfo* info = r.Info();
    ASSERT_TRUE(info);
    ASSERT_EQ(info->RealPartCount(), pages);
    EXPECT_EQ(info->RealPart(0)->FRowIndices.front(), 2);
    EXPECT_EQ(info->RealPart(1)->FHeadingHeight, info->Fmt.RowStarts[2] - info->Fmt.RowStarts[0]);
    for (int p = 0; p < pages; ++p) EXPECT_LE(info->RealPart(p)->Height, 390) << "part " << p;
  }
}

TEST(TablePrint, WithoutRowSplittingOrPageBreaksTheTableIsNeverCut) {
  TTableReport r;
  TRVTableItemInfo* t = r.AddTable(40, 2);
  TTableReport::Fill(t);
  t->SetPrintOptions(t->PrintOptions() & ~rvtoRowsSplit);
  r.Data().AddNL("after", 0, 0);
  const int pages = r.Paginate(600, 400);
  TRVTablePrintInfo* info = r.Info();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->PartsList.size(), 0u);
  EXPECT_GT(info->Height, 400) << "taller than a page, still one piece";
  const auto texts = r.TextsByPage(600, 400);
  ASSERT_EQ(pages, 2);
  EXPECT_TRUE(Contains(texts[0], "r0c0"));
  EXPECT_TRUE(Contains(texts[0], "r39c1")) << "drawn whole on its page";
  EXPECT_TRUE(Contains(texts[1], "after"));
  EXPECT_FALSE(Contains(texts[1], "r39c1"));
}

TEST(TablePrint, ARowWithPageBreakBeforeStartsAPage) {
  for (bool ignore : {false, true}) {
    TTableReport r;
    TRVTableItemInfo* t = r.AddTable(6, 2);
    TTableReport::Fill(t);
    t->SetPrintOptions(t->PrintOptions() & ~rvtoRowsSplit);
    t->SetRowPageBreakBefore(true, 3);
    r.Helper.IgnorePageBreaks = ignore;
    const int pages = r.Paginate(600, 400);
    TRVTablePrintInfo* info = r.Info();
    ASSERT_TRUE(info);
    if (ignore) {
      EXPECT_EQ(pages, 1);
      continue;
    }
    ASSERT_EQ(pages, 2) << "a page break alone makes the table split";
    EXPECT_EQ(info->RealPart(0)->FRowIndices, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(info->RealPart(1)->FRowIndices.front(), 3);
    const auto texts = r.TextsByPage(600, 400);
    EXPECT_EQ(TTableReport::RowsOn(texts[0]), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(TTableReport::RowsOn(texts[1]), (std::set<int>{3, 4, 5}));
  }
}

// A page break before a paragraph inside a cell cuts the table there, unless the print ignores page breaks, as
// it does for one in the text around the table.
TEST(TablePrint, APageBreakInsideACellIsIgnoredWhenThePrintIgnoresPageBreaks) {
  for (const bool ignore : {false, true}) {
    SCOPED_TRACE(ignore);
    TTableReport r;
    r.Data().AddNL("before", 0, 0);
    TRVTableItemInfo* t = r.AddTable(1, 1);
    TRVTableCellData* cell = t->Cells(0, 0);
    cell->Clear();
    for (const char* text : {"a", "b", "c"}) cell->AddNL(text, 0, 0);
    cell->GetItem(1)->SetPageBreakBefore(true);
    r.Helper.IgnorePageBreaks = ignore;
    ASSERT_EQ(r.Paginate(600, 400), ignore ? 1 : 2);
    const auto texts = r.TextsByPage(600, 400);
    EXPECT_TRUE(Contains(texts[0], "a"));
    EXPECT_TRUE(Contains(texts.back(), "b"));
    EXPECT_EQ(Contains(texts[0], "b"), ignore);
  }
}

TEST(TablePrint, ARowTallerThanTheRoomSplitsInsideItsCells) {
  TTableReport r;
  TRVTableItemInfo* t = r.AddTable(3, 2);
  TTableReport::Fill(t);
  TTableReport::SetLines(t->Cells(1, 0), "long", 40);  // 520 px
  TTableReport::SetLines(t->Cells(1, 1), "side", 30);  // 390 px
  const int pages = r.Paginate(600, 400);
  ASSERT_EQ(pages, 2);
  TRVTablePrintInfo* info = r.Info();
  const TRVTablePrintPart* first = info->RealPart(0);
  const TRVTablePrintPart* second = info->RealPart(1);
  EXPECT_FALSE(first->FRowFinished);
  EXPECT_FALSE(first->FTableTopCutLine.has_value());
  ASSERT_TRUE(second->FTableTopCutLine.has_value());
  EXPECT_EQ(*second->FTableTopCutLine, (std::vector<int>{2, 2})) << "each cell shows its page 2 next";
  EXPECT_EQ(second->FRowIndices.front(), 1);
  const auto texts = r.TextsByPage(600, 400);
  // Every line of the cut cells appears exactly once.
  for (const QString& name : {QStringLiteral("long"), QStringLiteral("side")}) {
    const int count = name == "long" ? 40 : 30;
    for (int k = 0; k < count; ++k) {
      const QString line = QStringLiteral("%1_%2").arg(name).arg(k);
      EXPECT_NE(Contains(texts[0], line), Contains(texts[1], line)) << line.toStdString();
    }
  }
  EXPECT_TRUE(Contains(texts[0], "long_0"));
  EXPECT_TRUE(Contains(texts[1], "long_39"));
  EXPECT_TRUE(Contains(texts[1], "r2c1"));
}

TEST(TablePrint, AKeepTogetherRowMovesWholeUnlessFirstOnItsPage) {
  // The kept row does not fit below row 0 and goes to the next page whole.
  TTableReport s;
  TRVTableItemInfo* u = s.AddTable(3, 1);
  TTableReport::Fill(u);
  TTableReport::SetLines(u->Cells(0, 0), "top", 15);   // 195 px
  TTableReport::SetLines(u->Cells(1, 0), "kept", 20);  // 260 px
  u->SetRowKeepTogether(true, 1);
  ASSERT_EQ(s.Paginate(600, 400), 2);
  TRVTablePrintInfo* si = s.Info();
  EXPECT_EQ(si->RealPart(0)->FRowIndices, (std::vector<int>{0, 1}));
  EXPECT_TRUE(si->RealPart(0)->FRowFinished);
  EXPECT_EQ(si->RealPart(1)->FRowIndices.front(), 1);
  EXPECT_FALSE(si->RealPart(1)->FTableTopCutLine.has_value()) << "moved whole, not split";

  // Without keeping it together, the same row is split below row 0.
  TTableReport n;
  TRVTableItemInfo* v = n.AddTable(3, 1);
  TTableReport::Fill(v);
  TTableReport::SetLines(v->Cells(0, 0), "top", 15);
  TTableReport::SetLines(v->Cells(1, 0), "kept", 20);
  ASSERT_EQ(n.Paginate(600, 400), 2);
  EXPECT_FALSE(n.Info()->RealPart(0)->FRowFinished);
  EXPECT_EQ(n.Info()->RealPart(0)->FRowIndices, (std::vector<int>{0, 1, 2}));

  // A kept row taller than a page, first on its page, is split inside its cells after all.
  TTableReport w;
  TRVTableItemInfo* x = w.AddTable(1, 1);
  TTableReport::SetLines(x->Cells(0, 0), "huge", 50);
  x->SetRowKeepTogether(true, 0);
  EXPECT_EQ(w.Paginate(600, 400), 2);
  EXPECT_FALSE(w.Info()->RealPart(0)->FRowFinished);
}

// A cell spanning into a kept row that moves to the next page runs on over the page end; its short neighbour
// ends on the first page. The next page shows the spanning cell's rest, and the neighbour is complete: drawn
// once, not again at the top of every page the spanning cell runs on to.
TEST(TablePrint, AShortCellBesideACellRunningIntoAMovedKeptRowIsDrawnOnce) {
  TTableReport r;
  TRVTableItemInfo* t = r.AddTable(2, 2);
  TTableReport::Fill(t);
  ASSERT_TRUE(t->Rows().MergeCells(0, 0, 1, 2, true));
  TTableReport::SetLines(t->Cells(0, 0), "span", 80);
  TTableReport::SetLines(t->Cells(1, 1), "kept", 40);
  t->SetRowKeepTogether(true, 1);
  const int pages = r.Paginate(600, 400);
  ASSERT_GE(pages, 3);
  std::map<QString, std::vector<int>> on;
  const auto texts = r.TextsByPage(600, 400);
  for (size_t p = 0; p < texts.size(); ++p)
    for (const QString& text : texts[p]) on[text].push_back(int(p) + 1);
  EXPECT_EQ(on["r0c1"], (std::vector<int>{1}));
  for (int k = 0; k < 80; ++k) EXPECT_EQ(on[QStringLiteral("span_%1").arg(k)].size(), 1u) << k;
  for (int k = 0; k < 40; ++k) EXPECT_EQ(on[QStringLiteral("kept_%1").arg(k)].size(), 1u) << k;
}

TEST(TablePrint, PaginationEndsAtEveryPageHeight) {
  TTableReport r;
  TRVTableItemInfo* t = r.AddTable(12, 3);
  TTableReport::Fill(t);
  TTableReport::SetLines(t->Cells(4, 1), "tall", 12);
  t->SetHeadingRowCount(1);
  t->Rows().MergeCells(6, 0, 2, 3, true);
  t->SetRowKeepTogether(true, 8);
  t->SetRowPageBreakBefore(true, 10);
  r.Data().AddNL("before", 0, 0);
  for (int height = 11; height <= 400; ++height) {
    r.Helper.Init(r.Canvas.get(), 300);
    int calls = 0;
    while (r.Helper.FormatNextPage(height) && ++calls < 2000) {
    }
    ASSERT_LT(calls, 2000) << "page height " << height;
    ASSERT_TRUE(r.Helper.Finished()) << "page height " << height;
    // Every line of the tall cell is drawn somewhere, once.
    if (height % 37 == 0) {
      std::map<QString, int> count;
      for (const auto& page : r.TextsByPage(300, height))
        for (const QString& text : page) ++count[text];
      for (int k = 0; k < 12; ++k) EXPECT_EQ(count[QStringLiteral("tall_%1").arg(k)], 1) << "height " << height;
    }
  }
}

// A footnote of lines text lines added to the end of a document (a cell placed in its table already).
TRVFootnoteItemInfo* AddFootnote(TCustomRVData& data, int lines, const QString& text = QStringLiteral("note")) {
  auto note = std::make_unique<TRVFootnoteItemInfo>(&data, 0, 1, false);
  for (int k = 0; k < lines; ++k) note->Document()->AddNL(text, 0, 0);
  note->ParaNo = -1;
  TRVFootnoteItemInfo* raw = note.get();
  data.AddItem(QString(), std::move(note));
  return raw;
}

TEST(TablePrint, AFootnoteInACellTakesItsHeightFromThePage) {
  TTableReport plain;
  TTableReport::Fill(plain.AddTable(30, 1));
  ASSERT_EQ(plain.Paginate(600, 400), 2);
  const int rowsWithout = plain.Info()->RealPart(0)->RowCount();

  TTableReport r;
  TRVTableItemInfo* t = r.AddTable(30, 1);
  TTableReport::Fill(t);
  TRVFootnoteItemInfo* note = AddFootnote(*t->Cells(5, 0), 4, "foot");
  ASSERT_EQ(r.Paginate(600, 400), 2);
  const TRVFootnoteRefList* notes = r.Main().Pages->Items(0)->FootnoteRVDataList.get();
  ASSERT_TRUE(notes);
  ASSERT_EQ(notes->Count(), 1);
  EXPECT_EQ(notes->Items(0)->Footnote, note);
  EXPECT_EQ(notes->Items(0)->FootnoteItemRVData, r.Info()->CellDoc(5, 0)) << "the reference is in the cell";
  EXPECT_FALSE(r.Main().Pages->Items(1)->FootnoteRVDataList);
  const TRVTablePrintPart* first = r.Info()->RealPart(0);
  const int noteHeight = notes->Items(0)->DocumentHeight + r.Helper.DaruZade().NoteSeparatorHeight;
  EXPECT_EQ(noteHeight, 4 * 13 + r.Helper.DaruZade().NoteSeparatorHeight);
  EXPECT_LE(first->Height + noteHeight, 390) << "the rows leave the note its room";
  EXPECT_LT(first->RowCount(), rowsWithout);
  const auto texts = r.TextsByPage(600, 400);
  EXPECT_EQ(std::count(texts[0].begin(), texts[0].end(), QStringLiteral("foot")), 4);
  EXPECT_EQ(std::count(texts[1].begin(), texts[1].end(), QStringLiteral("foot")), 0);
}

TEST(TablePrint, ATableMovedWholeTakesTheNotesInItsCells) {
  TTableReport r;
  for (int k = 0; k < 20; ++k) r.Data().AddNL("text", 0, 0);  // 260 px
  TRVTableItemInfo* t = r.AddTable(4, 1);                      // 4 x 17 px
  TTableReport::Fill(t);
  t->SetPrintOptions(t->PrintOptions() & ~rvtoRowsSplit);
  TRVFootnoteItemInfo* note = AddFootnote(*t->Cells(2, 0), 5, "foot");
  ASSERT_EQ(r.Paginate(600, 400), 2) << "the table fits below the text, but not with its note";
  EXPECT_FALSE(r.Main().Pages->Items(0)->FootnoteRVDataList);
  const TRVFootnoteRefList* notes = r.Main().Pages->Items(1)->FootnoteRVDataList.get();
  ASSERT_TRUE(notes);
  ASSERT_EQ(notes->Count(), 1);
  EXPECT_EQ(notes->Items(0)->Footnote, note);
  const auto texts = r.TextsByPage(600, 400);
  EXPECT_TRUE(Contains(texts[1], "r0c0"));
  EXPECT_EQ(std::count(texts[1].begin(), texts[1].end(), QStringLiteral("foot")), 5);
}

// 26 lines of text (338 px) leave a split table room for its first row (17 px) at the page bottom, but not
// for that row and a note of 5 lines: a table whose first row holds the note starts the next page; one whose
// second row holds it keeps its first row on the first page.
TEST(TablePrint, ATableStartsAtAPageBottomOnlyWhereItsFirstRowsNotesFit) {
  for (const int noteRow : {0, 1}) {
    SCOPED_TRACE(noteRow);
    TTableReport r;
    for (int k = 0; k < 26; ++k) r.Data().AddNL("text", 0, 0);
    TRVTableItemInfo* t = r.AddTable(10, 1);
    TTableReport::Fill(t);
    AddFootnote(*t->Cells(noteRow, 0), 5, "foot");
    ASSERT_EQ(r.Paginate(600, 400), 2);
    const auto texts = r.TextsByPage(600, 400);
    EXPECT_EQ(Contains(texts[0], "r0c0"), noteRow != 0);
    EXPECT_TRUE(Contains(texts[1], QStringLiteral("r%1c0").arg(noteRow)));
    EXPECT_EQ(std::count(texts[0].begin(), texts[0].end(), QStringLiteral("foot")), 0);
    EXPECT_EQ(std::count(texts[1].begin(), texts[1].end(), QStringLiteral("foot")), 5);
    EXPECT_FALSE(r.Main().Pages->Items(0)->FootnoteRVDataList);
  }
}

TEST(TablePrint, AWholeTableCountsItsNotesWhenAskedWhetherItFits) {
  TTableReport r;
  TRVTableItemInfo* t = r.AddTable(2, 1);
  TTableReport::Fill(t);
  t->SetPrintOptions(t->PrintOptions() & ~rvtoRowsSplit);
  AddFootnote(*t->Cells(1, 0), 2);
  r.Data().AddNL("after", 0, 0);
  r.Paginate(600, 400);
  const TRVDrawLineInfo* dli = (*r.Main().DrawItems)[0];
  const int bottom = dli->Top + dli->Height;
  const int sep = r.Helper.DaruZade().NoteSeparatorHeight;
  const TRVScreenAndDevice& sad = r.Main().GetPrintSAD();
  for (bool changeHeight : {false, true}) {
    int height = bottom + 10;
    bool hasNotes = false;
    EXPECT_EQ(r.Main().CanPlaceFirstPageHere(height, false, sad, hasNotes, changeHeight), !changeHeight);
    if (changeHeight) {
      EXPECT_EQ(height, bottom + 10 - 26 - sep) << "the notes and the separator";
      EXPECT_TRUE(hasNotes);
    }
  }
  // A page that has notes already gives no separator again.
  int height = bottom + 40;
  bool hasNotes = true;
  EXPECT_TRUE(r.Main().CanPlaceFirstPageHere(height, false, sad, hasNotes, true));
  EXPECT_EQ(height, bottom + 40 - 26);
}

// A cell of a two-row table below "top" lines: "before", a nested table of `rows` rows "n<k>" (a two-line note
// "noteN" in nested row noteRow, none for -1), then "after". The notes' pages come out as the page numbers of
// each text drawn.
struct TNestedInCell : TTableReport {
  TNestedInCell(int topLines, int rows, int noteRow) {
    Outer = AddTable(2, 1);
    SetLines(Outer->Cells(0, 0), "top", topLines);
    TRVTableCellData* cell = Outer->Cells(1, 0);
    cell->Clear();
    cell->AddNL("before", 0, 0);
    auto nested = std::make_unique<TRVTableItemInfo>(rows, 1, cell);
    Nested = nested.get();
    for (int k = 0; k < rows; ++k) SetLines(Nested->Cells(k, 0), QStringLiteral("n%1").arg(k), 1);
    if (noteRow >= 0) AddFootnote(*Nested->Cells(noteRow, 0), 2, "noteN");
    cell->AddItem(QString(), std::move(nested));
    cell->AddNL("after", 0, 0);
  }
  // The pages each text is drawn on.
  std::map<QString, std::vector<int>> DrawnOn(int width, int height) {
    std::map<QString, std::vector<int>> on;
    const auto pages = TextsByPage(width, height);
    for (size_t p = 0; p < pages.size(); ++p)
      for (const QString& text : pages[p]) on[text].push_back(int(p) + 1);
    return on;
  }
  TRVTableItemInfo* Outer = nullptr;
  TRVTableItemInfo* Nested = nullptr;
};

// A row that cannot begin at the page bottom (its wanted height is too large) is tried there first; the trial
// meets a note inside a nested table in the row's cell. The note goes with the row to the next page and is not
// printed on the page the row left.
TEST(TablePrint, ANoteMetInANestedTableGoesWithTheRowMovedToTheNextPage) {
  TNestedInCell r(10, 60, 2);
  r.Outer->Cells(1, 0)->SetBestHeight(300);
  r.Paginate(600, 400);
  const auto on = r.DrawnOn(600, 400);
  ASSERT_EQ(on.at("n2").size(), 1u);
  EXPECT_EQ(on.at("n2").front(), 2) << "the row moved";
  EXPECT_EQ(on.at("noteN"), (std::vector<int>{2, 2})) << "the note's two lines, with its reference only";
  EXPECT_FALSE(r.Main().Pages->Items(0)->FootnoteRVDataList);
}

// The row holding the nested table runs over the page ends; a note in a nested row on the second or third page
// shortens that page, so the cell lays that page out again: the nested table takes back the part it had placed
// there (and its note), and no nested row is lost or drawn twice.
TEST(TablePrint, ANestedTableInACellRunningOverPagesKeepsEveryRowWhenANoteShortensAPage) {
  for (const int noteRow : {-1, 5, 30, 45, 55}) {
    SCOPED_TRACE(noteRow);
    TNestedInCell r(1, 60, noteRow);
    ASSERT_EQ(r.Paginate(600, 400), 3);
    const auto on = r.DrawnOn(600, 400);
    for (int k = 0; k < 60; ++k) {
      const QString text = QStringLiteral("n%1").arg(k);
      ASSERT_EQ(on.count(text) ? on.at(text).size() : 0u, 1u) << text.toStdString();
      EXPECT_EQ(r.Helper.GetPageNo(r.Nested->Cells(k, 0), 0, 1), on.at(text).front()) << text.toStdString();
    }
    EXPECT_EQ(on.at("after").size(), 1u);
    if (noteRow >= 0) {
      const int page = on.at(QStringLiteral("n%1").arg(noteRow)).front();
      EXPECT_EQ(on.at("noteN"), (std::vector<int>{page, page}));
    }
  }
}

// A nested row runs over three pages in its first column; its second column ends on the second. A note on the
// third page makes the outer cell lay that page out again: the nested part taken back leaves the second
// column's pages alone, so its lines stay on the pages they were drawn on.
TEST(TablePrint, ACellCompleteBeforeANestedPartTakenBackKeepsItsPages) {
  for (const bool note : {false, true}) {
    SCOPED_TRACE(note);
    TTableReport r;
    TRVTableCellData* cell = r.AddTable(1, 1)->Cells(0, 0);
    cell->Clear();
    auto owned = std::make_unique<TRVTableItemInfo>(3, 2, cell);
    TRVTableItemInfo* nested = owned.get();
    TTableReport::Fill(nested);
    TTableReport::SetLines(nested->Cells(1, 0), "long", 75);
    TTableReport::SetLines(nested->Cells(1, 1), "side", 40);
    if (note) AddFootnote(*nested->Cells(2, 0), 2, "noteN");
    cell->AddItem(QString(), std::move(owned));
    ASSERT_EQ(r.Paginate(600, 400), 3);
    const auto texts = r.TextsByPage(600, 400);
    // The second column's lines: a first run on page 1, the rest on page 2, each once.
    int onFirst = 0;
    while (onFirst < 40 && Contains(texts[0], QStringLiteral("side_%1").arg(onFirst))) ++onFirst;
    EXPECT_GT(onFirst, 20);
    for (int k = 0; k < 40; ++k) {
      const QString line = QStringLiteral("side_%1").arg(k);
      EXPECT_EQ(Contains(texts[0], line), k < onFirst) << line.toStdString();
      EXPECT_EQ(Contains(texts[1], line), k >= onFirst) << line.toStdString();
      EXPECT_FALSE(Contains(texts[2], line)) << line.toStdString();
    }
    EXPECT_EQ(std::count(texts[2].begin(), texts[2].end(), QStringLiteral("noteN")), note ? 2 : 0);
  }
}

// A note in a heading row is printed once, on the first page that shows the heading rows: page 1, or page 2
// when the first part leaves them out (rvtoContinue).
TEST(TablePrint, ANoteInAHeadingRowIsPrintedOnTheFirstPageShowingTheRow) {
  for (const bool continued : {false, true}) {
    SCOPED_TRACE(continued);
    TTableReport r;
    TRVTableItemInfo* t = r.AddTable(60, 1);
    TTableReport::Fill(t);
    t->SetHeadingRowCount(1);
    if (continued) t->SetPrintOptions(t->PrintOptions() | rvtoContinue);
    AddFootnote(*t->Cells(0, 0), 2, "noteH");
    ASSERT_EQ(r.Paginate(600, 400), 3);
    const auto texts = r.TextsByPage(600, 400);
    const size_t page = continued ? 1 : 0;
    for (size_t p = 0; p < texts.size(); ++p) {
      EXPECT_EQ(std::count(texts[p].begin(), texts[p].end(), QStringLiteral("noteH")), p == page ? 2 : 0) << p;
      EXPECT_EQ(bool(r.Main().Pages->Items(int(p))->FootnoteRVDataList), p == page) << p;
    }
    std::set<int> rows;
    for (const auto& onPage : texts)
      for (int row : TTableReport::RowsOn(onPage)) {
        if (row > 0) {
          EXPECT_TRUE(rows.insert(row).second) << row;
        }
      }
    EXPECT_EQ(rows.size(), 59u);
  }
}

// A picture split over pages in one cell, text running on in the other cell of the row, and a note in that
// text on the second page: the row's second page is laid out again, shorter, and the picture's piece cut there
// goes back to its rest first, so every row of the picture is drawn once.
TEST(TablePrint, ASplitPictureInACellLaidOutAgainIsDrawnWhole) {
  for (const bool note : {false, true}) {
    SCOPED_TRACE(note);
    TTableReport r;
    TRVTableItemInfo* t = r.AddTable(1, 2);
    TRVTableCellData* cell = t->Cells(0, 0);
    cell->Clear();
    // Picture row y has the colour (0, y / 4, 255 - y / 4).
    QImage image(40, 1000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(0, y / 4, 255 - y / 4));
    cell->AddPictureEx("picture", std::make_unique<TBitmap>(image), 0, rvvaBaseline);
    auto* picture = static_cast<TRVGraphicItemInfo*>(cell->GetItem(0));
    picture->Spacing = 0;
    picture->SetExtraIntProperty(rvepMinHeightOnPage, 50);
    TRVTableCellData* text = t->Cells(0, 1);
    TTableReport::SetLines(text, "line", 40);
    if (note) AddFootnote(*text, 3, "noteX");
    for (int k = 40; k < 80; ++k) text->AddNL(QStringLiteral("line_%1").arg(k), 0, 0);
    const int pages = r.Paginate(600, 400);
    ASSERT_EQ(pages, 3);
    std::map<int, int> drawn;  // picture row / 4 -> times drawn
    for (int p = 1; p <= pages; ++p) {
      const QImage page = r.DrawPage(p, 600, 400);
      std::set<int> rows;
      for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < 100; ++x)
          if (const QRgb c = page.pixel(x, y); qRed(c) == 0 && qBlue(c) > 0 && qGreen(c) + qBlue(c) == 255)
            rows.insert(qGreen(c));
      for (int row : rows) ++drawn[row];
    }
    for (int row = 0; row < 250; ++row) EXPECT_EQ(drawn[row], 1) << "picture rows " << 4 * row;
  }
}

// Through the API: a part taken back (UnformatLastPage) and cut again at the same height is the part it was,
// its cells at the same pages and its notes again in the list.
TEST(TablePrint, APartTakenBackAndCutAgainIsTheSame) {
  struct Case {
    const char* name;
    bool headingNote, continued;
  } cases[] = {{"body notes", false, false},
               {"a heading note", true, false},
               {"a heading note, heading rows from the second part on", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTableReport r;
    TRVTableItemInfo* t = r.AddTable(12, 2);
    TTableReport::Fill(t);
    t->SetHeadingRowCount(1);
    TRVTableCellData* cut = t->Cells(3, 0);
    TTableReport::SetLines(cut, "long", 60);
    AddFootnote(*cut, 2, "noteA");
    for (int k = 60; k < 70; ++k) cut->AddNL(QStringLiteral("long_%1").arg(k), 0, 0);
    TTableReport::SetLines(t->Cells(3, 1), "side", 20);
    if (c.headingNote) AddFootnote(*t->Cells(0, 1), 1, "noteH");
    if (c.continued) t->SetPrintOptions(t->PrintOptions() | rvtoContinue);
    r.Paginate(600, 400);
    TRVTablePrintInfo* info = r.Info();
    ASSERT_TRUE(info);
    const TRVScreenAndDevice sad = info->sad;
    info->ResetPages();
    ASSERT_TRUE(info->InitSplit(sad, false));
    struct TState {
      std::vector<int> RowStarts, RowIndices, Top, Bottom, CellPages;
      bool RowFinished = false;
      int Height = 0, MaxHeight = 0, Notes = 0, PartCount = 0;
      bool More = false;
      bool operator==(const TState&) const = default;
    };
    auto cutPart = [&](TRVFootnoteRefList*& notes) {
      TState s;
      s.MaxHeight = 300;
      s.More = info->SplitAt(300, sad, true, notes, s.MaxHeight, true, false);
      const TRVTablePrintPart* part = info->RealPart(info->RealPartCount() - 1);
      s.RowStarts = part->FRowStarts;
      s.RowIndices = part->FRowIndices;
      s.Top = part->FTableTopCutLine.value_or(std::vector<int>{});
      s.Bottom = part->FTableBottomCutLine.value_or(std::vector<int>{});
      s.RowFinished = part->FRowFinished;
      s.Height = part->Height;
      s.Notes = notes ? notes->Count() : 0;
      s.PartCount = info->PartCount();
      info->ForEachCellDoc([&](int, int, TCellPtblRVData& doc) {
        s.CellPages.push_back(doc.CurPageNo);
        s.CellPages.push_back(doc.DrawItemNo);
      });
      return s;
    };
    bool more = true;
    for (int page = 1; more && page < 10; ++page) {
      SCOPED_TRACE(page);
      TRVFootnoteRefList* notes = nullptr;
      const TState first = cutPart(notes);
      int released = 0;
      info->UnformatLastPage(notes, released, true);
      EXPECT_FALSE(notes) << "the part's notes leave the list";
      EXPECT_EQ(released, first.Notes ? 300 - first.MaxHeight : 0) << "and give their room back";
      EXPECT_EQ(cutPart(notes), first);
      more = first.More;
      delete notes;
    }
    EXPECT_FALSE(more);
  }
}

TEST(TablePrint, ATransparentCellDrawsTheItemsOwnBackgroundUnderIt) {
  TTableReport r;
  TRVTableItemInfo* outer = r.AddTable(1, 1);
  outer->SetColor(tavrino::clNone);
  TRVTableCellData* cell = outer->Cells(0, 0);
  cell->Clear();
  auto nested = std::make_unique<TRVTableItemInfo>(1, 1, cell);
  TRVTableItemInfo* inner = nested.get();
  inner->SetColor(0x00336699);
  TTableReport::SetLines(inner->Cells(0, 0), "in", 1);
  cell->AddItem(QString(), std::move(nested));
  r.Paginate(600, 400);
  TCellPtblRVData* doc = r.Info()->CellDoc(0, 0);
  ASSERT_TRUE(doc);
  ASSERT_TRUE(doc->Transparent);
  ASSERT_TRUE(doc->DrawItems && doc->DrawItems->Count() == 1);
  doc->FDrawItem = (*doc->DrawItems)[0];
  doc->FItemTop = doc->GetPrintableAreaTop();
  for (int layer : {0, -1}) {
    TBitmap bmp(QImage(8, 8, QImage::Format_ARGB32_Premultiplied));
    bmp.Image.fill(Qt::black);
    doc->DrawBackToBitmap(0, 0, bmp, r.Main().GetPrintSAD(), layer, true, true, true);
    const QRgb expected = layer == 0 ? qRgb(255, 255, 255) : qRgb(0x99, 0x66, 0x33);
    EXPECT_EQ(bmp.Image.pixel(4, 4) & 0xFFFFFF, expected & 0xFFFFFF) << "layer " << layer;
  }
  doc->FDrawItem = nullptr;
}

TEST(TablePrint, ASavedPageHoldsTheHeadingRowsItsRowsAndItsLinesOfACutCell) {
  TTableReport r;
  TRVTableItemInfo* t = r.AddTable(40, 2);
  TTableReport::Fill(t);
  t->SetHeadingRowCount(2);
  TTableReport::SetLines(t->Cells(20, 0), "cut", 22);
  const int pages = r.Paginate(600, 400);
  ASSERT_GE(pages, 3);
  TRVTablePrintInfo* info = r.Info();
  const TRVTablePrintPart* second = info->RealPart(1);
  ASSERT_TRUE(second->FTableTopCutLine) << "row 20 is cut between pages 1 and 2";
  EXPECT_EQ(second->FRowIndices.front(), 20);
  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  ASSERT_TRUE(r.Helper.SavePageAsRVF(stream, 2));
  const auto texts = r.TextsByPage(600, 400);

  TTableReport loaded;
  stream.seek(0);
  ASSERT_TRUE(loaded.Helper.DaruZade().LoadRVFFromStream(stream));
  auto* table = dynamic_cast<TRVTableItemInfo*>(loaded.Data().GetItem(0));
  ASSERT_TRUE(table);
  ASSERT_GE(second->RowCount(), 2);
  ASSERT_EQ(table->RowCount(), 2 + second->RowCount());
  EXPECT_EQ(table->Cells(0, 0)->GetItemTextW(0), QStringLiteral("r0c0"));
  EXPECT_EQ(table->Cells(1, 1)->GetItemTextW(0), QStringLiteral("r1c1"));
  EXPECT_EQ(table->Cells(3, 0)->GetItemTextW(0), QStringLiteral("r21c0"));
  // The cut cell holds exactly the lines drawn on page 2; its neighbour, finished on page 1, nothing.
  TRVTableCellData* cut = table->Cells(2, 0);
  std::vector<QString> saved;
  for (int i = 0; i < cut->ItemCount(); ++i) saved.push_back(cut->GetItemTextW(i));
  std::vector<QString> drawn;
  for (const QString& text : texts[1])
    if (text.startsWith("cut_")) drawn.push_back(text);
  EXPECT_EQ(saved, drawn);
  EXPECT_FALSE(drawn.empty());
  EXPECT_FALSE(Contains(drawn, "cut_0"));
  EXPECT_TRUE(table->Cells(2, 1)->ItemCount() == 0 || table->Cells(2, 1)->GetItemTextW(0).isEmpty());
}

// Saved from page 2 on, a table continued from page 1 keeps its heading rows and every row from the page's
// first one to its end, and the cell cut between the pages keeps every line drawn from page 2 on.
TEST(TablePrint, SavedFromAPageATableContinuedOnItKeepsEveryRowAndLineFromThere) {
  TTableReport r;
  TRVTableItemInfo* t = r.AddTable(40, 2);
  TTableReport::Fill(t);
  t->SetHeadingRowCount(2);
  TTableReport::SetLines(t->Cells(20, 0), "cut", 22);
  ASSERT_GE(r.Paginate(600, 400), 3);
  const TRVTablePrintPart* second = r.Info()->RealPart(1);
  ASSERT_TRUE(second->FTableTopCutLine);
  ASSERT_EQ(second->FRowIndices.front(), 20);
  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  TRVLayoutInfo layout;
  ASSERT_TRUE(r.Main().SaveFromPageAsRVF(stream, 2, tavrino::clNone, nullptr, &layout));
  const auto texts = r.TextsByPage(600, 400);

  TTableReport loaded;
  stream.seek(0);
  ASSERT_TRUE(loaded.Helper.DaruZade().LoadRVFFromStream(stream));
  auto* table = dynamic_cast<TRVTableItemInfo*>(loaded.Data().GetItem(0));
  ASSERT_TRUE(table);
  ASSERT_EQ(table->RowCount(), 2 + 40 - 20);
  EXPECT_EQ(table->Cells(0, 0)->GetItemTextW(0), QStringLiteral("r0c0"));
  EXPECT_EQ(table->Cells(3, 0)->GetItemTextW(0), QStringLiteral("r21c0"));
  EXPECT_EQ(table->Cells(21, 1)->GetItemTextW(0), QStringLiteral("r39c1"));
  TRVTableCellData* cut = table->Cells(2, 0);
  std::vector<QString> saved;
  for (int i = 0; i < cut->ItemCount(); ++i) saved.push_back(cut->GetItemTextW(i));
  std::vector<QString> drawn;
  for (size_t page = 1; page < texts.size(); ++page)
    for (const QString& text : texts[page])
      if (text.startsWith("cut_")) drawn.push_back(text);
  EXPECT_EQ(saved, drawn);
  EXPECT_FALSE(Contains(saved, "cut_0"));
  EXPECT_TRUE(Contains(saved, "cut_21"));
}

// A saved page continues the numbering of the lists before it, counting the list paragraphs inside a table
// before the page: "one", a table whose cell holds "two", then on page 2 the second level under "two".
// A picture shown at another size than its own (stretched or shrunk by the user's handles) prints in the box the
// layout gave it, in the main text and in a table cell: at its own size it would leave a gap or cover the text.
TEST(TablePrint, APictureShownAtAnotherSizePrintsAtThatSizeInTheTextAndInACell) {
  struct Case {
    const char* name;
    int imageWidth, imageHeight, width, height;
  } cases[] = {{"stretched", 40, 20, 40, 20}, {"wider only", 40, 0, 40, 10}, {"shrunk", 10, 5, 10, 5}};
  for (const bool inCell : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (inCell ? " in a cell" : " in the text"));
      TTableReport r;
      TCustomRVData* doc = &r.Data();
      if (inCell) {
        doc = r.AddTable(1, 1)->Cells(0, 0);
        doc->Clear();
      }
      QImage red(20, 10, QImage::Format_RGB32);
      red.fill(Qt::red);
      doc->AddPictureEx("picture", std::make_unique<TBitmap>(red), 0, rvvaBaseline);
      auto* picture = static_cast<TRVGraphicItemInfo*>(doc->GetItem(0));
      picture->Spacing = 0;
      picture->ImageWidth = c.imageWidth;
      picture->ImageHeight = c.imageHeight;
      r.Paginate(200, 200);
      const QImage page = r.DrawPage(1, 200, 200);
      QRect drawn;
      for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
          if (page.pixelColor(x, y) == QColor(Qt::red)) drawn |= QRect(x, y, 1, 1);
      EXPECT_EQ(drawn.size(), QSize(c.width, c.height));
    }
}

// A table standing between other lines of its page, in the text or nested in a cell, is drawn whole, as the
// lines around it were laid out: the same picture as the same table never cut first on its page, whether a part
// was cut for it or not.
TEST(TablePrint, ATableBetweenOtherLinesOfItsPageIsDrawnWhole) {
  // The table's border box on page 1 and what is drawn in it.
  auto drawn = [](bool nested, bool above, bool rowsSplit, QRect& box) {
    TTableReport r;
    TCustomRVData* doc = &r.Data();
    if (nested) {
      doc = r.AddTable(1, 1)->Cells(0, 0);
      doc->Clear();
    }
    if (above) doc->AddNL(QStringLiteral("above"), 0, 0);
    auto owned = std::make_unique<TRVTableItemInfo>(2, 2, doc);
    TRVTableItemInfo* t = owned.get();
    TTableReport::Fill(t);
    t->SetBorderStyle(rvtbColor);
    t->SetBorderColor(tavrino::clRed);
    t->SetBorderWidth(2);
    t->Cells(1, 1)->SetColor(tavrino::clBlue);
    t->SetPrintOptions(rowsSplit ? TRVTablePrintOptions(rvtoRowsSplit) : TRVTablePrintOptions(0));
    doc->AddItem(QString(), std::move(owned));
    doc->AddNL(QStringLiteral("below"), 0, 0);
    EXPECT_EQ(r.Paginate(300, 400), 1);
    std::vector<QString> expected{"r0c0", "r0c1", "r1c0", "r1c1", "below"};
    if (above) expected.insert(expected.begin(), "above");
    EXPECT_EQ(r.TextsByPage(300, 400).front(), expected);
    const QImage page = r.DrawPage(1, 300, 400);
    box = QRect();
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x)
        if ((page.pixel(x, y) & 0xFFFFFF) == 0xFF0000) box |= QRect(x, y, 1, 1);
    return page.copy(box);
  };
  for (const bool nested : {false, true}) {
    QRect whole;
    const QImage reference = drawn(nested, false, false, whole);
    ASSERT_FALSE(whole.isEmpty());
    for (const bool rowsSplit : {true, false}) {
      SCOPED_TRACE(testing::Message() << (rowsSplit ? "rows split" : "never cut") << (nested ? ", nested" : ""));
      QRect box;
      const QImage table = drawn(nested, true, rowsSplit, box);
      ASSERT_FALSE(box.isEmpty()) << "the table's border";
      EXPECT_EQ(box.top() - whole.top(), 13) << "right below the line above";
      EXPECT_EQ(table, reference) << "the whole table";
    }
  }
}

// A report draws a page as soon as it is laid out: the next page, begun with the place kept for the table's next
// part, shows none of the table until that part is cut.
// Every line of the table's body is seen once, inside a page: the texts drawn wholly on each page.
std::map<QString, std::vector<int>> SeenOnPages(TTableReport& r, int width, int height) {
  std::map<QString, std::vector<int>> seen;
  for (int p = 1; p <= r.Helper.PagesCount(); ++p) {
    r.Fake->TextCalls.clear();
    r.DrawPage(p, width, height);
    for (const auto& call : r.Fake->TextCalls)
      if (call.Y >= 0 && call.Y + r.Fake->Height() <= height) seen[call.Text].push_back(p);
  }
  return seen;
}

TEST(TablePrint, HeadingRowsTallerThanAPageAreNotRepeatedAndTheRowsUnderThemAreSeen) {
  // Heading rows of 2 and 10 lines on pages of 64 px (an LED text area): repeated, they would leave no room.
  struct TCase {
    int HeadLines;
    bool Continue;
  };
  for (const TCase c : {TCase{2, false}, TCase{4, false}, TCase{4, true}, TCase{10, false}, TCase{10, true}}) {
    TTableReport r;
    TRVTableItemInfo* t = r.AddTable(6, 2);
    TTableReport::Fill(t);
    for (int col = 0; col < 2; ++col) TTableReport::SetLines(t->Cells(0, col), QStringLiteral("head%1").arg(col), c.HeadLines);
    t->SetHeadingRowCount(1);
    if (c.Continue) t->SetPrintOptions(t->PrintOptions() | rvtoContinue);
    ASSERT_LT(r.Paginate(300, 64), 50);
    const auto seen = SeenOnPages(r, 300, 64);
    for (int row = 1; row < 6; ++row) {
      const auto found = seen.find(QStringLiteral("r%1c0").arg(row));
      EXPECT_TRUE(found != seen.end() && found->second.size() == 1u)
          << c.HeadLines << " heading lines, continue " << c.Continue << ": row " << row << " seen once on a page";
    }
    if (c.HeadLines == 2) {
      EXPECT_EQ(t->RowCount(), 6);
      EXPECT_GE(seen.count(QStringLiteral("head0_0")), 1u);
      EXPECT_GT(seen.at(QStringLiteral("head0_0")).size(), 1u) << "two lines leave room: repeated on every page";
    } else {
      for (int k = 0; k < c.HeadLines; ++k)
        EXPECT_EQ(seen.count(QStringLiteral("head0_%1").arg(k)) ? seen.at(QStringLiteral("head0_%1").arg(k)).size() : 0u,
                  1u)
            << c.HeadLines << " heading lines, continue " << c.Continue << ": heading line " << k << " seen once";
    }
  }
}

// Generated tables cut over pages (heading rows, merged cells, kept rows, page breaks, borders and spacing, best
// heights): every line of the body is seen once, inside a page, on the page GetPageNo gives for it.
TEST(TablePrint, GeneratedTablesShowEveryLineOnceOnThePageItsPositionIsOn) {
  for (quint32 seed = 1; seed < 120; ++seed) {
    QRandomGenerator rnd(seed);
    TTableReport r;
    const int rows = 3 + int(rnd.bounded(10)), cols = 1 + int(rnd.bounded(3));
    r.Data().AddNL("before", 0, 0);
    TRVTableItemInfo* t = r.AddTable(rows, cols);
    const int heading = int(rnd.bounded(3));
    if (rnd.bounded(3) == 0 && rows > heading + 2 && cols > 1)
      t->MergeCells(heading + int(rnd.bounded(uint32_t(rows - heading - 1))), 0, 2, 2, true);
    std::map<QString, std::pair<TRVTableCellData*, int>> lines;
    for (int row = 0; row < rows; ++row)
      for (int c = 0; c < cols; ++c) {
        TRVTableCellData* cell = t->Cells(row, c);
        if (!cell) continue;
        cell->Clear();
        const int n = 1 + int(rnd.bounded(rnd.bounded(4) == 0 ? 40 : 4));
        for (int k = 0; k < n; ++k) {
          const QString text = QStringLiteral("r%1c%2_%3").arg(row).arg(c).arg(k);
          cell->AddNL(text, 0, 0);
          if (row >= heading) lines[text] = {cell, k};
        }
      }
    t->SetHeadingRowCount(heading);
    if (rnd.bounded(2)) t->SetPrintOptions(t->PrintOptions() | rvtoContinue);
    if (seed % 2 == 0) {
      t->SetBorderWidth(int(rnd.bounded(4)));
      t->SetCellBorderWidth(int(rnd.bounded(3)));
      t->SetCellVPadding(int(rnd.bounded(5)));
      t->SetCellVSpacing(int(rnd.bounded(5)));
      t->SetBorderVSpacing(int(rnd.bounded(4)));
      for (int row = 0; row < rows; ++row)
        for (int c = 0; c < cols; ++c)
          if (t->Cells(row, c) && rnd.bounded(6) == 0) t->SetCellBestHeight(20 + int(rnd.bounded(150)), row, c);
    }
    for (int row = heading + 1; row < rows; ++row) {
      if (rnd.bounded(6) == 0) t->Rows()[row]->FPageBreakBefore = true;
      if (rnd.bounded(5) == 0) t->Rows()[row]->FKeepTogether = true;
    }
    r.Data().AddNL("after", 0, 0);
    const int height = 120 + int(rnd.bounded(300));
    ASSERT_LT(r.Paginate(300, height), 500) << "seed " << seed;
    const auto seen = SeenOnPages(r, 300, height);
    for (const auto& [text, where] : lines) {
      const auto found = seen.find(text);
      ASSERT_TRUE(found != seen.end() && found->second.size() == 1u)
          << "seed " << seed << " page height " << height << ": " << text.toStdString() << " seen once on a page";
      ASSERT_EQ(r.Helper.GetPageNo(where.first, where.second, 1), found->second.front())
          << "seed " << seed << " page height " << height << ": " << text.toStdString();
    }
  }
}

TEST(TablePrint, ThePageAfterTheOneLaidOutShowsNoneOfTheTableYet) {
  TTableReport r;
  TRVTableItemInfo* t = r.AddTable(40, 2);
  TTableReport::Fill(t);
  r.Helper.Init(r.Canvas.get(), 600);
  ASSERT_TRUE(r.Helper.FormatNextPage(400));
  ASSERT_EQ(r.Helper.PagesCount(), 2);
  auto texts = r.TextsByPage(600, 400);
  EXPECT_TRUE(Contains(texts[0], "r0c0"));
  EXPECT_TRUE(TTableReport::RowsOn(texts[1]).empty());
  ASSERT_TRUE(r.Helper.FormatNextPage(400));
  texts = r.TextsByPage(600, 400);
  EXPECT_FALSE(TTableReport::RowsOn(texts[1]).empty());
}

TEST(TablePrint, ASavedPageContinuesANumberingThatRanThroughATableBeforeIt) {
  auto addList = [](TRVStyle& style) {
    TRVListInfo* numbered = style.ListStyles().Add();
    for (const char* format : {"%0:s.", "%0:s.%1:s"}) {
      TRVListLevel* level = numbered->Levels.Add();
      level->ListType = rvlstDecimal;
      level->FormatString = QString::fromLatin1(format);
    }
  };
  TTableReport r;
  addList(*r.StyleSheet);
  TCustomRVData& d = r.Data();
  d.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  d.AddNL(QStringLiteral("one"), 0, -1);
  TCustomRVData* cell = r.AddTable(1, 1)->Cells(0, 0);
  cell->Clear();
  cell->SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  cell->AddNL(QStringLiteral("two"), 0, -1);
  d.SetListMarkerInfo(-1, 0, 1, 1, 0, false);
  d.AddNL(QStringLiteral("sub"), 0, -1);
  auto* sub = static_cast<TRVMarkerItemInfo*>(d.GetItem(d.ItemCount() - 2));
  sub->ItemOptions |= rvioPageBreakBefore;
  ASSERT_EQ(r.Paginate(200, 400), 2);
  ASSERT_EQ(sub->DisplayString, QStringLiteral("2.1"));
  TReportDaruZade& rv = r.Helper.DaruZade();
  rv.RVFOptions = rv.RVFOptions | rvfoSaveLayout | rvfoLoadLayout;
  for (const bool binary : {true, false}) {
    if (!binary) rv.RVFOptions = rv.RVFOptions & ~TRVFOptions(rvfoSaveBinary);
    QBuffer page2;
    page2.open(QIODevice::ReadWrite);
    TRVLayoutInfo layout;
    ASSERT_TRUE(r.Main().SavePageAsRVF(page2, 2, tavrino::clNone, nullptr, &layout));
    TTableReport loaded;
    addList(*loaded.StyleSheet);
    loaded.Helper.DaruZade().RVFOptions = rv.RVFOptions;
    page2.seek(0);
    tavrino::TColor color = tavrino::clNone;
    ASSERT_TRUE(LoadRVFFromStream(loaded.Data(), page2, color, nullptr, &layout));
    const auto* marker = dynamic_cast<const TRVMarkerItemInfo*>(loaded.Data().GetItem(0));
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->DisplayString, QStringLiteral("2.1")) << binary;
    ASSERT_TRUE(loaded.Data().GetPrevMarkers());
    EXPECT_EQ(loaded.Data().GetPrevMarkers()->Count(), 2) << "the markers before the page, the cell's included";
  }
}

}  // namespace

// Pages of a table as a person sees them: heading rows on every page, a cell cut between pages, a note in a
// cell at the page bottom, coloured borders and cells.
TEST(TablePrintPictures, PagesOfALongTable) {
  RVTableInitialize();
  RVNoteInitialize();
  QDir().mkpath(tavrino::test::OutputPath(QString()));
  test::TRealFontTableReport report(40, 3, QStringLiteral("表格打印 Table printing"), 10, 2);
  report.Style.TextStyles().Items(1)->Style = tavrino::fsBold;
  TRVReportHelper& helper = report.Helper;
  TRVTableItemInfo* t = report.Table;
  for (int r = 0; r < 40; ++r)
    for (int c = 0; c < 3; ++c) {
      TRVTableCellData* cell = t->Cells(r, c);
      cell->Clear();
      if (r < 2)
        cell->AddNL(r == 0 ? QStringLiteral("标题 %1").arg(c + 1) : QStringLiteral("Heading %1").arg(c + 1), 1, 0);
      else
        cell->AddNL(QStringLiteral("行 %1 列 %2 row %1").arg(r).arg(c), 0, 0);
    }
  for (int k = 1; k < 24; ++k) t->Cells(14, 1)->AddNL(QStringLiteral("长单元格 long cell line %1").arg(k), 0, 0);
  AddFootnote(*t->Cells(9, 2), 2, QStringLiteral("脚注 footnote in a cell"));
  t->SetHeadingRowCount(2);
  t->SetBorderStyle(rvtbColor);
  t->SetCellBorderStyle(rvtbColor);
  t->SetBorderWidth(2);
  t->SetCellBorderWidth(1);
  t->SetBorderColor(0x00804000);
  t->SetCellBorderColor(0x00A0A0A0);
  for (int c = 0; c < 3; ++c) {
    t->Cells(0, c)->SetColor(0x00F0D8C0);
    t->Cells(1, c)->SetColor(0x00F8ECE0);
  }
  QImage page(600, 400, QImage::Format_RGB32);
  page.fill(Qt::white);
  TCanvas canvas(&page);
  helper.Init(&canvas, 600);
  int guard = 0;
  while (helper.FormatNextPage(400) && ++guard < 100) {
  }
  const int pages = helper.PagesCount();
  ASSERT_GE(pages, 3);
  for (int p = 1; p <= std::min(pages, 4); ++p) {
    page.fill(Qt::white);
    helper.DrawPage(p, canvas, true, 400);
    page.save(tavrino::test::OutputPath(QStringLiteral("table_page_%1.png").arg(p)));
    // Every page shows the heading's colour near its top.
    bool heading = false;
    for (int y = 0; y < 80 && !heading; ++y)
      heading = page.pixel(300, y) == qRgb(0xC0, 0xD8, 0xF0);
    EXPECT_TRUE(heading) << "page " << p;
  }
}

// A table whose first row references a three-line footnote, below as many lines of text as leave room at the
// page bottom for the row but not for the row and its note: page 1 ends with the text, page 2 starts with the
// table, its note at the bottom under the separator (test-output/table_footnote_pages.png).
TEST(TablePrintPictures, ATableWithAFootnoteInItsFirstRowAtAPageBottom) {
  RVTableInitialize();
  RVNoteInitialize();
  const QString title = QStringLiteral("脚注与表格 Footnotes and a table");
  test::TRealFontTableReport report(6, 2, title, 10);
  TCustomRVData& data = *report.Helper.DaruZade().RVData;
  TRVReportHelper& helper = report.Helper;
  const int width = 400, height = 300;
  QImage page(width, height, QImage::Format_RGB32);
  TCanvas canvas(&page);
  // The document with `lines` lines of text before the table, paginated; whether the table starts page 2.
  auto startsPage2 = [&](int lines, bool note) {
    data.Clear();
    data.AddNL(title, 0, 0);
    for (int k = 0; k < lines; ++k) data.AddNL(QStringLiteral("正文 body text line %1").arg(k + 1), 0, 0);
    auto owned = std::make_unique<TRVTableItemInfo>(6, 2, &data);
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 2; ++c) {
        owned->Cells(r, c)->Clear();
        owned->Cells(r, c)->AddNL(QStringLiteral("行 %1 列 %2 row %1").arg(r + 1).arg(c + 1), 0, 0);
      }
    owned->SetBorderStyle(rvtbColor);
    owned->SetCellBorderStyle(rvtbColor);
    owned->SetBorderWidth(1);
    owned->SetCellBorderWidth(1);
    owned->SetBorderColor(0x00804000);
    owned->SetCellBorderColor(0x00A0A0A0);
    TRVTableItemInfo* table = owned.get();
    data.AddItem(QString(), std::move(owned));
    if (note) AddFootnote(*table->Cells(0, 1), 3, QStringLiteral("脚注 footnote of the first row"));
    helper.Init(&canvas, width);
    for (int guard = 0; helper.FormatNextPage(height) && guard < 100; ++guard) {
    }
    const TCustomMainPtblRVData& main = helper.DaruZade().ReportData();
    if (helper.PagesCount() < 2) return false;
    const TRVPageInfo* second = main.Pages->Items(1);
    return second->StartDrawItemNo == main.DrawItems->Count() - 1 && second->StartPart <= 1;
  };
  int lines = 0;
  while (lines < 60 && !startsPage2(lines, true)) ++lines;
  ASSERT_LT(lines, 60);
  EXPECT_FALSE(startsPage2(lines, false)) << "without its note the first row fits below " << lines << " lines";
  ASSERT_TRUE(startsPage2(lines, true));
  ASSERT_EQ(helper.PagesCount(), 2);
  const TCustomMainPtblRVData& main = helper.DaruZade().ReportData();
  EXPECT_FALSE(main.Pages->Items(0)->FootnoteRVDataList) << "no note on the page the table left";
  EXPECT_TRUE(main.Pages->Items(1)->FootnoteRVDataList) << "the note with its row";
  QImage sheet(2 * width + 10, height, QImage::Format_RGB32);
  sheet.fill(Qt::lightGray);
  QPainter painter(&sheet);
  for (int p = 1; p <= 2; ++p) {
    page.fill(Qt::white);
    helper.DrawPage(p, canvas, true, height);
    painter.drawImage((p - 1) * (width + 10), 0, page);
  }
  painter.end();
  EXPECT_TRUE(sheet.save(tavrino::test::OutputPath(QStringLiteral("table_footnote_pages.png"))));
}

namespace {

// The width of the run of `color` found first on the middle line of the page's ink, and where it starts.
struct TBorderRun {
  int Start = -1, Width = 0;
};
TBorderRun LeftRun(const QImage& page, QRgb color) {
  int top = -1, bottom = -1;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (page.pixel(x, y) == color) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  TBorderRun run;
  if (top < 0) return run;
  const int y = (top + bottom) / 2;
  for (int x = 0; x < page.width(); ++x)
    if (page.pixel(x, y) == color) {
      if (run.Start < 0) run.Start = x;
      ++run.Width;
    } else if (run.Start >= 0) {
      break;
    }
  return run;
}

}  // namespace

// Printed on a page of 600 dpi, a border of one screen pixel is 6 device pixels; the printer draws it one pixel
// wider and one pixel further out, so that the borders of neighbouring cells meet without a gap. A 3-D border
// prints that way only with rvtoHalftoneBorders (one wide line per side instead of a line per pixel).
TEST(TablePrintPictures, BordersPrintedAtAHigherResolutionAreOnePixelWider) {
  RVTableInitialize();
  QDir().mkpath(tavrino::test::OutputPath(QString()));
  struct TCase {
    const char* Name;
    TRVTableBorderStyle Style;
    bool Halftone, AllSides, Nested;
    int Dpi, Width, Shift;  // the run's width and how far left of the 3-D border without halftone it starts
  } cases[] = {
      {"colour", rvtbColor, true, true, false, 600, 7, 1},
      {"colour_nohalftone", rvtbColor, false, true, false, 600, 7, 1},
      {"colour_sides", rvtbColor, true, false, false, 600, 7, 1},
      {"colour_sides_nohalftone", rvtbColor, false, false, false, 600, 7, 1},
      {"raised", rvtbRaisedColor, true, true, false, 600, 7, 1},
      {"raised_nohalftone", rvtbRaisedColor, false, true, false, 600, 6, 0},
      {"lowered_sides", rvtbLoweredColor, true, false, false, 600, 7, 1},
      {"nested_colour", rvtbColor, true, true, true, 600, 7, 1},
      {"nested_raised", rvtbRaisedColor, true, true, true, 600, 7, 1},
      {"colour_96dpi", rvtbColor, true, true, false, 96, 1, 0},
      {"raised_96dpi", rvtbRaisedColor, true, true, false, 96, 1, 0},
  };
  const QRgb light = qRgb(0, 0, 255), dark = qRgb(255, 0, 0);
  auto print = [&](const TCase& c, TRVTableBorderStyle style, bool halftone, const QString& file) {
    test::TRealFontTableReport report(1, 1, QStringLiteral("边框 Borders"), 10);
    TRVTableItemInfo* t = report.Table;
    if (c.Nested) {
      // The border looked at is the inner table's; the outer one has none.
      t->SetBorderWidth(0);
      t->SetCellBorderWidth(0);
      TRVTableCellData* cell = t->Cells(0, 0);
      cell->Clear();
      auto inner = std::make_unique<TRVTableItemInfo>(1, 1, cell);
      t = inner.get();
      t->Cells(0, 0)->Clear();
      t->Cells(0, 0)->AddNL(QStringLiteral("内 inner"), 0, 0);
      cell->AddItem(QString(), std::move(inner));
    }
    t->SetBorderStyle(style);
    t->SetBorderWidth(1);
    t->SetCellBorderWidth(0);
    t->SetBorderColor(tavrino::TColor(0x0000FF));       // red
    t->SetBorderLightColor(tavrino::TColor(0xFF0000));  // blue
    if (!c.AllSides) {
      TRVBooleanRect sides;
      sides.SetValues(true, false, true, false);
      t->SetVisibleBorders(sides);
    }
    t->SetPrintOptions(TRVTablePrintOptions((halftone ? rvtoHalftoneBorders : 0) | rvtoRowsSplit));
    const int scale = c.Dpi / 96;
    QImage page(600 * scale / 2, 150 * scale / 2, QImage::Format_RGB32);
    page.setDotsPerMeterX(qRound(c.Dpi / 0.0254));
    page.setDotsPerMeterY(qRound(c.Dpi / 0.0254));
    page.fill(Qt::white);
    TCanvas canvas(&page);
    canvas.SetResolution(c.Dpi, c.Dpi);
    canvas.Font.PixelsPerInch = c.Dpi;
    report.Helper.Init(&canvas, page.width());
    int guard = 0;
    while (report.Helper.FormatNextPage(page.height()) && ++guard < 10) {
    }
    report.Helper.DrawPage(1, canvas, false, page.height());
    if (!file.isEmpty()) page.save(tavrino::test::OutputPath(file));
    return page;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QImage page =
        print(c, c.Style, c.Halftone, QStringLiteral("table_border_%1.png").arg(QLatin1String(c.Name)));
    // The place of the border drawn a pixel a line: a 3-D border without halftone.
    const QImage plain = print(c, rvtbRaisedColor, false, QString());
    const TBorderRun reference = LeftRun(plain, light);
    const TBorderRun left = LeftRun(page, c.Style == rvtbColor ? dark : c.Style == rvtbLoweredColor ? dark : light);
    ASSERT_GE(reference.Start, 0);
    EXPECT_EQ(left.Width, c.Width);
    EXPECT_EQ(left.Start, reference.Start - c.Shift);
  }
}

// A printed cell is laid out at the printer's resolution in the width the table gives it, already in the
// printer's pixels: a right-aligned line ends at the cell's right and a nested table is as wide as its cell,
// instead of both being laid out 600/96 times wider and cut off at the cell's right.
TEST(TablePrint, CellsPrintedAtAHigherResolutionLayOutTheirTextAndTablesInTheirOwnWidth) {
  RVTableInitialize();
  test::TRealFontTableReport report(1, 2, QStringLiteral("单元格 Cells"), 10);
  report.Style.ParaStyles().Add()->Alignment = rvaRight;
  const int right = report.Style.ParaStyles().Count() - 1;
  TRVTableItemInfo* t = report.Table;
  TRVTableCellData* text = t->Cells(0, 0);
  text->Clear();
  text->AddNL(QStringLiteral("右 right"), 0, right);
  TRVTableCellData* holder = t->Cells(0, 1);
  holder->Clear();
  auto inner = std::make_unique<TRVTableItemInfo>(1, 1, holder);
  inner->Cells(0, 0)->Clear();
  inner->Cells(0, 0)->AddNL(QStringLiteral("内 inner"), 0, 0);
  holder->AddItem(QString(), std::move(inner));
  QImage page(1800, 450, QImage::Format_RGB32);
  page.setDotsPerMeterX(qRound(600 / 0.0254));
  page.setDotsPerMeterY(qRound(600 / 0.0254));
  page.fill(Qt::white);
  TCanvas canvas(&page);
  canvas.SetResolution(600, 600);
  canvas.Font.PixelsPerInch = 600;
  report.Helper.Init(&canvas, page.width());
  int guard = 0;
  while (report.Helper.FormatNextPage(page.height()) && ++guard < 10) {
  }
  TReportRVData& main = report.Helper.DaruZade().ReportData();
  TRVTablePrintInfo* info = nullptr;
  for (int n = 0; main.DrawItems && n < main.DrawItems->Count(); ++n)
    if (auto* i = dynamic_cast<TRVTablePrintInfo*>((*main.DrawItems)[n])) info = i;
  ASSERT_TRUE(info);
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    TCellPtblRVData* doc = info->CellDoc(0, c);
    ASSERT_TRUE(doc && doc->DrawItems && doc->DrawItems->Count() > 0);
    EXPECT_GT(doc->Width, 200);
    const TRVDrawLineInfo* last = (*doc->DrawItems)[doc->DrawItems->Count() - 1];
    EXPECT_LE(last->Left + last->Width, doc->Width);
    EXPECT_GE(last->Left + last->Width, doc->Width - 12);
  }
}

namespace {

// A table of rows x 2 with a border, cell borders and a colour per cell, every cell "r<row>c<col>"; with
// `merged` the first body row's first cell spans two rows and holds four lines, more than the two rows need.
void MakeTwinTable(TRVTableItemInfo* t, int headings, bool merged) {
  TTableReport::Fill(t);
  if (merged) {
    t->Rows().MergeCells(headings, 0, 1, 2, true);
    TTableReport::SetLines(t->Cells(headings, 0), QStringLiteral("merged"), 4);
  }
  t->SetBorderStyle(rvtbColor);
  t->SetCellBorderStyle(rvtbColor);
  t->SetBorderWidth(1);
  t->SetCellBorderWidth(1);
  t->SetBorderColor(0x00804000);
  t->SetCellBorderColor(0x00008000);
  t->SetColor(tavrino::clWhite);
  for (int r = 0; r < t->RowCount(); ++r)
    for (int c = 0; c < t->ColCount(); ++c)
      if (TRVTableCellData* cell = t->Cells(r, c)) cell->SetColor(tavrino::TColor(0x00402000 + r * 0x000C0810 + c * 0x00300000));
  t->SetHeadingRowCount(headings);
}

// Where two pictures of one size first differ, or "same".
std::string FirstDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return "sizes differ";
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        return QStringLiteral("at %1,%2: %3 against %4")
            .arg(x)
            .arg(y)
            .arg(a.pixel(x, y) & 0xFFFFFF, 6, 16, QChar(u'0'))
            .arg(b.pixel(x, y) & 0xFFFFFF, 6, 16, QChar(u'0'))
            .toStdString();
  return "same";
}

// Rows [top, bottom) of `from` stacked on `into` at row y; y moves below them.
void Stack(QImage& into, int& y, const QImage& from, int top, int bottom) {
  QPainter p(&into);
  p.drawImage(QPoint(0, y), from.copy(0, top, from.width(), bottom - top));
  y += bottom - top;
}

}  // namespace

// The table of the screen and of its pages are twins: a page shows the table as the screen shows it, every row
// as high, the heading rows as they stand at the table's top, and a page of a cut table is the screen's table
// with the rows of the other pages left out (test-output/table_twin_<rows>_<headings>_<page>.png beside
// table_twin_<rows>_<headings>_screen.png).
TEST(TablePrint, APagesTableIsTheScreensTableWithTheOtherPagesRowsLeftOut) {
  QDir().mkpath(tavrino::test::OutputPath(QString()));
  for (const int rows : {1, 3, 8})
    for (const int headings : {0, 1})
      for (const bool merged : {false, true}) {
        if (headings >= rows || (merged && rows != 8)) continue;
        const QString name = QStringLiteral("table_twin_%1_%2%3").arg(rows).arg(headings).arg(merged ? "_merged" : "");
        // The screen's table, in a viewer about 300 px wide; the page is as wide with its margins.
        test::TTableViewer v(300, 600);
        v.Color = tavrino::clWhite;
        MakeTwinTable(v.AddTable(rows, 2), headings, merged);
        auto* shown = static_cast<TRVTableItemInfo*>(v.RVData->GetItem(0));
        v.Format();
        const TRVTableItemFormattingInfo& fmt = *shown->Fmt;
        QImage screenPage(300, 600, QImage::Format_RGB32);
        screenPage.fill(Qt::white);
        TCanvas screenCanvas(&screenPage);
        v.RVData->PaintTo(screenCanvas, QRect(), false, false, false, false, true, 0, 0, 0, v.ItemCount() - 1);
        const QImage screen = screenPage.copy(0, 0, fmt.FWidth, fmt.FHeight);
        screen.save(tavrino::test::OutputPath(name + QStringLiteral("_screen.png")));
        const int bwy = 1, border = 1 + 2;  // the cell border; the table's border and its spacing
        // Where row r's band begins on the screen (its cells' top border), and where its cells' bottom border ends.
        auto bandTop = [&](int r) { return fmt.RowStarts[size_t(r)] - bwy; };
        auto bandBottom = [&](int r) { return fmt.RowStarts[size_t(r)] + fmt.RowHeights[size_t(r)] + 2 + bwy; };

        // Pages as high as the table with the margins, one dot less, and exactly as high as the heading rows and
        // one or two body rows.
        const int perPage = rows - headings > 2 ? 2 : 1;
        for (const int pageHeight : {fmt.FHeight + 10, fmt.FHeight + 9, bandBottom(headings + perPage - 1) + border + 10}) {
          if (rows - headings < 2 && pageHeight < fmt.FHeight + 10) continue;  // a single row is never cut between rows
          if (merged && pageHeight < fmt.FHeight + 9) continue;  // the merged cell would be cut
          SCOPED_TRACE(testing::Message() << name.toStdString() << ", pages of " << pageHeight);
          TTableReport r;
          r.Helper.DaruZade().Color = tavrino::clWhite;
          MakeTwinTable(r.AddTable(rows, 2), headings, merged);
          const int pageWidth = fmt.FWidth + 10;
          const int pages = r.Paginate(pageWidth, pageHeight);
          TRVTablePrintInfo* info = r.Info();
          ASSERT_TRUE(info);
          if (pageHeight == fmt.FHeight + 10) EXPECT_EQ(pages, 1) << "the whole table fits a page as high as it";
          else EXPECT_GE(pages, 2);
          for (int p = 1; p <= pages; ++p) {
            const TRVTablePrintPart* part = info->RealPart(p - 1);
            ASSERT_TRUE(part);
            const int first = part->FRowIndices.front(), last = part->FRowIndices.back() - 1;
            // The screen's table with the heading rows, the page's rows and the bottom border.
            QImage expected(fmt.FWidth, bandTop(headings) + bandBottom(last) - bandTop(first) + border,
                            QImage::Format_RGB32);
            int y = 0;
            Stack(expected, y, screen, 0, bandTop(headings));
            Stack(expected, y, screen, bandTop(first), bandBottom(last));
            Stack(expected, y, screen, fmt.FHeight - border, fmt.FHeight);
            const QImage page = r.DrawPage(p, pageWidth, pageHeight).convertToFormat(QImage::Format_RGB32);
            page.save(tavrino::test::OutputPath(name + QStringLiteral("_%1.png").arg(p)));
            EXPECT_EQ(part->Height, expected.height()) << "page " << p;
            EXPECT_EQ(FirstDifference(page.copy(5, 5, fmt.FWidth, expected.height()), expected), "same") << "page " << p;
            // Below the table the page shows its own colour.
            if (5 + expected.height() < page.height()) {
              const QImage below = page.copy(5, 5 + expected.height(), fmt.FWidth, 1);
              QImage white(below.size(), QImage::Format_RGB32);
              white.fill(Qt::white);
              EXPECT_EQ(below, white) << "page " << p << ": nothing of the table below its part";
            }
          }
        }
      }
}
