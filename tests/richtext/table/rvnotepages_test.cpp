#include "richtext/viewer/rvnotepages.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <map>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvfakegraphic.h"
#include "richtext/edit/rvnoteundo.h"
#include "richtext/layout/rvnote.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablestartup.h"
#include "../viewer/rvreporthost.h"
#include "testsupport.h"

using namespace tavrino::rv;

namespace {

// The fake font's report (lines 13 px, characters 8 px, margins 5 px) with notes registered.
struct TNoteReport : test::TFakeReport {
  TNoteReport() { RVNoteInitialize(); }
  TReportRVData& Main() { return Helper.DaruZade().ReportData(); }
  void Line(const QString& text) { Data().AddNL(text, 0, 0); }
  template <class T>
  T* Note(int lines, const QString& text = QStringLiteral("note")) {
    auto note = std::make_unique<T>(&Data(), 0, 1, false);
    for (int k = 0; k < lines; ++k) note->Document()->AddNL(text, 0, 0);
    note->ParaNo = -1;
    T* raw = note.get();
    Data().AddItem(QString(), std::move(note));
    return raw;
  }
  const TRVFootnoteRefList* NotesOf(int pageNo) { return Main().Pages->Items(pageNo - 1)->FootnoteRVDataList.get(); }
};

TEST(NotePages, ARectangleSharesItsSourceAndDrawsAtItsOffset) {
  TNoteReport r;
  r.Line("text");
  TRVFootnoteItemInfo* f = r.Note<TRVFootnoteItemInfo>(2, "ab");
  r.Helper.Init(r.Canvas.get(), 200);
  TRectPtblRVData rect(&r.Helper.DaruZade(), f->Document(), &r.Main());
  ASSERT_EQ(rect.ItemCount(), f->Document()->ItemCount());
  EXPECT_EQ(rect.GetItem(0), f->Document()->GetItem(0)) << "shared, not copied";
  EXPECT_EQ((std::vector<int>{rect.GetLeftMargin(), rect.GetTopMargin(), rect.GetRightMargin(),
                              rect.GetBottomMargin(), rect.GetMinTextWidth(), rect.GetMaxTextWidth()}),
            (std::vector<int>{0, 0, 0, 0, 0, 0}));
  rect.Left = 30, rect.Top = 40, rect.DX = 3, rect.DY = 4, rect.Width = 100, rect.Height = 50;
  EXPECT_EQ(rect.GetPrintableAreaLeft(1), 33);
  EXPECT_EQ(rect.GetPrintableAreaTop(), 44);
  EXPECT_EQ(rect.GetParentData(), &r.Main());
  EXPECT_EQ(rect.GetAbsoluteRootData(), &r.Main());
  EXPECT_EQ(rect.GetCanvas(), r.Canvas.get());
  rect.FormatOnCanvas();
  EXPECT_EQ(rect.DocumentHeight, 26);
  QImage image(200, 120, QImage::Format_RGB888);
  image.fill(Qt::white);
  TCanvas canvas(&image);
  r.Fake->TextCalls.clear();
  rect.DrawPage(1, canvas, false, false);
  ASSERT_EQ(r.Fake->TextCalls.size(), 2u);
  EXPECT_EQ(r.Fake->TextCalls[0].X, 33);
  EXPECT_EQ(r.Fake->TextCalls[1].X, 33);
  EXPECT_EQ(r.Fake->TextCalls[1].Y - r.Fake->TextCalls[0].Y, 13);
  EXPECT_GE(r.Fake->TextCalls[0].Y, 44);
  EXPECT_LT(r.Fake->TextCalls[0].Y, 44 + 13);
  // The source keeps its items when the rectangle goes.
  EXPECT_EQ(f->Document()->ItemCount(), 2);
}

TEST(NotePages, FootnotesStackFromThePageBottomBelowTheText) {
  TNoteReport r;
  r.Line("one");
  TRVFootnoteItemInfo* f1 = r.Note<TRVFootnoteItemInfo>(1);
  r.Line("two");
  TRVFootnoteItemInfo* f2 = r.Note<TRVFootnoteItemInfo>(2);
  ASSERT_EQ(r.Paginate(200, 150), 1);
  const TRVFootnoteRefList* notes = r.NotesOf(1);
  ASSERT_TRUE(notes);
  ASSERT_EQ(notes->Count(), 2);
  TRVFootnotePtblRVData* n1 = notes->Items(0);
  TRVFootnotePtblRVData* n2 = notes->Items(1);
  EXPECT_EQ(n1->Footnote, f1);
  EXPECT_EQ(n2->Footnote, f2);
  EXPECT_EQ((std::vector<int>{n1->IndexOnPage, n2->IndexOnPage}), (std::vector<int>{1, 2}));
  EXPECT_EQ(n2->Top + n2->DocumentHeight, 150) << "the last note ends at the page bottom";
  EXPECT_EQ(n1->Top + n1->DocumentHeight, n2->Top) << "the first directly above it";
  const int textEnd = r.Main().TmpTMPix + r.Main().Pages->Items(0)->DocumentHeight;
  EXPECT_GE(n1->Top, textEnd + r.Helper.DaruZade().NoteSeparatorHeight);
  EXPECT_EQ(n1->Left, r.Main().GetPrintableAreaLeft(1) + 5);
  // A page too short for notes under its text: they move down to the text's end plus the separator.
  TNoteReport tight;
  for (int k = 0; k < 4; ++k) tight.Line("line");
  tight.Note<TRVFootnoteItemInfo>(3);
  tight.Paginate(200, 80);
  for (int p = 1; p <= tight.Main().Pages->Count(); ++p) {
    const TRVFootnoteRefList* list = tight.NotesOf(p);
    if (!list) continue;
    EXPECT_GE(list->Items(0)->Top, tight.Main().TmpTMPix + tight.Main().Pages->Items(p - 1)->DocumentHeight +
                                       tight.Helper.DaruZade().NoteSeparatorHeight);
  }
}

TEST(NotePages, PerPageNumbersStartAgainOnEachPage) {
  TNoteReport r;
  for (int page = 0; page < 2; ++page) {
    r.Line("text");
    r.Note<TRVFootnoteItemInfo>(1);
    r.Line("text");
    r.Note<TRVFootnoteItemInfo>(1);
    r.Line("text");
    r.Line("text");
  }
  ASSERT_TRUE(r.StyleSheet->FootnotePageReset);
  // Four lines, two notes and the separator fill the 100 px between the margins of a 110 px page.
  ASSERT_EQ(r.Paginate(200, 110), 2);
  for (int p = 1; p <= 2; ++p) {
    const TRVFootnoteRefList* notes = r.NotesOf(p);
    ASSERT_TRUE(notes) << p;
    ASSERT_EQ(notes->Count(), 2) << p;
    for (int k = 0; k < 2; ++k) {
      TRVFootnotePtblRVData* note = notes->Items(k);
      EXPECT_EQ(note->IndexOnPage, k + 1);
      const TRVDrawLineInfo* dli = (*r.Main().DrawItems)[note->FootnoteDItemNo];
      EXPECT_EQ(note->Footnote->GetPrintedText(&r.Main(), dli), QString::number(k + 1)) << "page " << p;
    }
  }
  EXPECT_EQ(r.NotesOf(2)->Items(0)->Footnote->Text(), "3") << "the document keeps its own count";
}

// A page lower than a line still takes the line, and with it the note referenced in it: the note is printed on
// that page and its reference shows its number, not 0.
TEST(NotePages, ANoteInALineTallerThanThePageGoesWithTheLine) {
  for (const int pageHeight : {14, 18, 22}) {
    SCOPED_TRACE(pageHeight);
    TNoteReport r;
    r.Line("text");
    TRVFootnoteItemInfo* f = r.Note<TRVFootnoteItemInfo>(1);
    r.Line("more");
    ASSERT_GE(r.Paginate(200, pageHeight), 2);
    const TRVFootnoteRefList* notes = r.NotesOf(1);
    ASSERT_TRUE(notes);
    ASSERT_EQ(notes->Count(), 1);
    EXPECT_EQ(notes->Items(0)->Footnote, f);
    const TRVDrawLineInfo* dli = (*r.Main().DrawItems)[notes->Items(0)->FootnoteDItemNo];
    EXPECT_EQ(f->GetPrintedText(&r.Main(), dli), "1");
    for (int p = 2; p <= r.Main().Pages->Count(); ++p) EXPECT_FALSE(r.NotesOf(p) && r.NotesOf(p)->Count() > 0) << p;
  }
}

TEST(NotePages, EndnotesFollowTheTextOnPagesOfTheirOwn) {
  TNoteReport r;
  // Six 13 px lines fill a 100 px page between its margins.
  for (int k = 0; k < 5; ++k) r.Line("text");
  r.Line("last");
  r.Note<TRVEndnoteItemInfo>(10, "end");
  ASSERT_EQ(r.Paginate(200, 100), 3) << "1 text page and 2 endnote pages";
  TCustomPrintableRV& control = r.Helper.DaruZade();
  ASSERT_TRUE(control.EndnoteList);
  ASSERT_EQ(control.EndnoteList->Count(), 1);
  EXPECT_TRUE(control.EndnoteList->Items(0)->FromNewPage);
  ASSERT_EQ(control.EndnoteList->Pages.size(), 3u);
  EXPECT_EQ(control.EndnoteList->Pages[0].Index, -1) << "the text's last page draws no endnote";
  EXPECT_EQ(control.EndnoteList->Pages[2].Page, 2);
  r.Fake->TextCalls.clear();
  r.DrawPage(2, 200, 100);
  int ends = 0;
  for (const auto& call : r.Fake->TextCalls) ends += call.Text == "end";
  EXPECT_EQ(ends, 5);
  // A short endnote stays on the text's last page.
  TNoteReport s;
  s.Line("text");
  s.Note<TRVEndnoteItemInfo>(1, "end");
  EXPECT_EQ(s.Paginate(200, 100), 1);
  s.Fake->TextCalls.clear();
  s.DrawPage(1, 200, 100);
  ASSERT_EQ(s.Fake->TextCalls.size(), 3u);  // the text, the mark's number and the endnote
  EXPECT_EQ(s.Fake->TextCalls[2].Text, "end");
}

// Endnotes come after the document's last item: they are drawn only when the printed range reaches it.
TEST(NotePages, EndnotesAreDrawnOnlyWhenTheLastItemIsPrinted) {
  const struct {
    int Min, Max;
    bool Drawn;
  } cases[] = {{0, -1, true}, {0, 2, true}, {2, -1, true}, {0, 1, false}, {1, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Min << ".." << c.Max);
    TNoteReport r;
    r.Line("first");
    r.Line("last");
    r.Note<TRVEndnoteItemInfo>(1, "end");  // item 2, the last, ending the second line
    r.Helper.MinPrintedItemNo = c.Min;
    r.Helper.MaxPrintedItemNo = c.Max;
    ASSERT_EQ(r.Paginate(200, 100), 1) << "the endnote shares the text's one page";
    ASSERT_EQ(r.Helper.LastPageNo(), 1);
    r.Fake->TextCalls.clear();
    r.DrawPage(1, 200, 100);
    int texts = 0, ends = 0;
    for (const auto& call : r.Fake->TextCalls) {
      texts += call.Text == "last";
      ends += call.Text == "end";
    }
    EXPECT_EQ(texts, c.Min <= 1 ? 1 : 0) << "the printed items of the page are drawn";
    EXPECT_EQ(ends, c.Drawn ? 1 : 0);
  }
}

TEST(NotePages, AnEndnoteWhoseKeptLinesDoNotFitStartsANewPage) {
  // Three text lines leave room for the first lines of a five-line endnote paragraph, not for all five.
  for (const bool keep : {false, true}) {
    TNoteReport r;
    r.StyleSheet->ParaStyles().Add();
    if (keep) r.StyleSheet->ParaStyles().Items(1)->Options.Include(rvpaoKeepLinesTogether);
    for (int k = 0; k < 3; ++k) r.Line("text");
    auto* endnote = r.Note<TRVEndnoteItemInfo>(0);
    QString words;
    for (int k = 0; k < 5; ++k) words += QString(18, QChar(u'a' + k)) + u' ';
    endnote->Document()->AddNL(words.trimmed(), 0, 1);
    ASSERT_EQ(r.Paginate(200, 100), 2) << keep;
    TCustomPrintableRV& control = r.Helper.DaruZade();
    ASSERT_TRUE(control.EndnoteList);
    ASSERT_EQ(control.EndnoteList->Count(), 1);
    EXPECT_EQ(control.EndnoteList->Items(0)->FromNewPage, keep) << "kept together: all five lines move";
  }
}

// A page break before a paragraph of an endnote's text starts a page, unless the print ignores page breaks, as
// it does for one in the main text.
TEST(NotePages, APageBreakInAnEndnoteIsIgnoredWhenThePrintIgnoresPageBreaks) {
  for (const bool ignore : {false, true}) {
    TNoteReport r;
    r.Line("text");
    auto* endnote = r.Note<TRVEndnoteItemInfo>(0);
    for (const char* text : {"a", "b", "c"}) endnote->Document()->AddNL(text, 0, 0);
    endnote->Document()->GetItem(1)->SetPageBreakBefore(true);
    r.Helper.IgnorePageBreaks = ignore;
    EXPECT_EQ(r.Paginate(200, 200), ignore ? 1 : 2) << ignore;
  }
}

// A second endnote that starts on the text's last page has only the room above that page's footnotes, as
// the first had.
TEST(NotePages, EndnotesFollowingEachOtherOnTheLastPageStayAboveItsFootnotes) {
  TNoteReport r;
  r.Line("text");
  r.Note<TRVFootnoteItemInfo>(2, "foot");
  r.Note<TRVEndnoteItemInfo>(1, "endA");
  r.Note<TRVEndnoteItemInfo>(3, "endB");
  const int pages = r.Paginate(200, 100);
  const TRVFootnoteRefList* notes = r.NotesOf(1);
  ASSERT_TRUE(notes);
  const int textBottom = notes->Items(0)->Top - r.Helper.DaruZade().NoteSeparatorHeight;
  int drawn = 0;
  for (int p = 1; p <= pages; ++p) {
    r.Fake->TextCalls.clear();
    r.DrawPage(p, 200, 100);
    for (const auto& call : r.Fake->TextCalls) {
      if (!call.Text.startsWith("end")) continue;
      ++drawn;
      if (p == 1) {
        EXPECT_LE(call.Y + 13, textBottom) << qPrintable(call.Text) << " runs into the footnotes";
      }
    }
  }
  EXPECT_EQ(drawn, 4) << "every endnote line is drawn once";
  EXPECT_EQ(pages, 2) << "the second endnote goes to a page of its own";
}

// The last page's height is where its content ends: its footnotes stay at the bottom whether or not
// endnotes follow the text.
TEST(NotePages, TheLastPageHeightReachesItsFootnotesBelowTheEndnotes) {
  for (const bool endnote : {false, true}) {
    SCOPED_TRACE(endnote ? "with an endnote" : "without endnotes");
    TNoteReport r;
    r.Line("text");
    r.Note<TRVFootnoteItemInfo>(2, "foot");
    if (endnote) r.Note<TRVEndnoteItemInfo>(1, "end");
    ASSERT_EQ(r.Paginate(200, 100), 1);
    const TRVFootnoteRefList* notes = r.NotesOf(1);
    ASSERT_TRUE(notes);
    const TRVFootnotePtblRVData* last = notes->Items(notes->Count() - 1);
    EXPECT_EQ(r.Helper.GetLastPageHeight(), last->Top + last->DocumentHeight);
  }
}

// Hyperlinks and checkpoints drawn in a footnote or an endnote reach the report's callbacks like the main
// text's.
TEST(NotePages, HyperlinksAndCheckpointsInNotesReachTheReportCallbacks) {
  TNoteReport r;
  r.StyleSheet->TextStyles().GetItem(1)->Jump = true;
  r.Line("text");
  TRVFootnoteItemInfo* f = r.Note<TRVFootnoteItemInfo>(0);
  f->Document()->AddNL(QStringLiteral("flink"), 1, 0);
  f->Document()->SetCheckpointInfo(0, int32_t{0}, QStringLiteral("f"), false);
  TRVEndnoteItemInfo* e = r.Note<TRVEndnoteItemInfo>(0);
  e->Document()->AddNL(QStringLiteral("elink"), 1, 0);
  e->Document()->SetCheckpointInfo(0, int32_t{0}, QStringLiteral("e"), false);
  ASSERT_EQ(r.Paginate(200, 100), 1);
  std::vector<TCustomRVData*> links, checkpoints;
  r.Helper.OnDrawHyperlink = [&](TRVReportHelper*, TCustomRVData* rvData, int, const QRect&) {
    links.push_back(rvData);
  };
  r.Helper.OnDrawCheckpoint = [&](TRVReportHelper*, TCustomRVData* rvData, int, int, int) {
    checkpoints.push_back(rvData);
  };
  r.DrawPage(1, 200, 100);
  const std::vector<TCustomRVData*> both{f->Document(), e->Document()};
  std::sort(links.begin(), links.end());
  std::sort(checkpoints.begin(), checkpoints.end());
  std::vector<TCustomRVData*> expected = both;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(links, expected);
  EXPECT_EQ(checkpoints, expected);
}

// A new pagination of the print component starts without the note documents of the last one, also when it
// has no canvas to lay them out again.
TEST(NotePages, PaginatingAgainWithoutACanvasForgetsTheNotes) {
  TNoteReport r;
  r.Line("text");
  r.Note<TRVFootnoteItemInfo>(1);
  r.Note<TRVEndnoteItemInfo>(20, "end");
  TReportDaruZade& rv = r.Helper.DaruZade();
  rv.SetClientSize(200, 100);
  rv.MainData().PrinterCanvas = r.Canvas.get();
  rv.InitFormatPages();
  const int textPages = rv.FormatPages();
  ASSERT_GT(r.Helper.PagesCount(), textPages) << "endnote pages after the text's";
  rv.FinalizeFormatPages();
  rv.InitFormatPages();
  EXPECT_FALSE(rv.EndnoteList);
  EXPECT_FALSE(rv.FootnoteList);
  EXPECT_EQ(r.Helper.PagesCount(), rv.MainData().Pages->Count()) << "no endnote pages left over";
}

TEST(NotePages, TheSeparatorIsAGreyLineAThirdOfTheTextWidth) {
  TNoteReport r;
  r.Line("text");
  r.Note<TRVFootnoteItemInfo>(1);
  ASSERT_EQ(r.Paginate(200, 100), 1);
  const QImage page = r.DrawPage(1, 200, 100);
  page.save(tavrino::test::OutputPath(QStringLiteral("notes_footnote_page.png")));
  int row = -1, first = -1, last = -1;
  for (int y = 0; y < page.height() && row < 0; ++y)
    for (int x = 0; x < page.width(); ++x)
      if (page.pixel(x, y) == qRgb(0x80, 0x80, 0x80)) {
        if (row < 0) row = y, first = x;
        if (y == row) last = x;
      }
  ASSERT_GE(row, 0) << "no grey line";
  const int sep = r.Helper.DaruZade().NoteSeparatorHeight;
  const int width = (200 - 10) / 3;
  EXPECT_EQ(first, 5 + sep / 2);
  EXPECT_EQ(last - first + 1, width - sep - sep / 2);
  EXPECT_EQ(row, r.NotesOf(1)->Items(0)->Top - sep / 2);
}

// Whatever the sizes of the notes and pages, pagination ends, and every footnote is on exactly one page.
TEST(NotePages, PaginationWithNotesOfAnySizeEnds) {
  for (int seed = 1; seed <= 60; ++seed) {
    QRandomGenerator rng(seed);
    TNoteReport r;
    std::vector<TRVFootnoteItemInfo*> footnotes;
    const int lines = 1 + rng.bounded(30);
    for (int k = 0; k < lines; ++k) {
      r.Line("line " + QString::number(k));
      if (rng.bounded(3) == 0) footnotes.push_back(r.Note<TRVFootnoteItemInfo>(rng.bounded(25)));
      if (rng.bounded(8) == 0) r.Note<TRVEndnoteItemInfo>(rng.bounded(25));
    }
    const int height = 24 + rng.bounded(200);
    r.Helper.Init(r.Canvas.get(), 60 + rng.bounded(200));
    int calls = 0;
    while (r.Helper.FormatNextPage(height)) ASSERT_LT(++calls, 1000) << "seed " << seed << " never ends";
    std::map<const TRVFootnoteItemInfo*, int> seen;
    for (int p = 1; p <= r.Main().Pages->Count(); ++p) {
      const TRVFootnoteRefList* notes = r.NotesOf(p);
      for (int k = 0; notes && k < notes->Count(); ++k) ++seen[notes->Items(k)->Footnote];
    }
    for (const TRVFootnoteItemInfo* f : footnotes) EXPECT_EQ(seen[f], 1) << "seed " << seed;
    EXPECT_GE(r.Helper.PagesCount(), r.Main().Pages->Count());
    for (int p = 1; p <= r.Helper.PagesCount(); ++p) r.DrawPage(p, 80, height);  // every page draws
  }
}

// A note reference prints the number its footnote prints on the page, also from a table cell of the note's
// text: the second footnote of the document is the first of its page.
TEST(NotePages, AReferenceInACellOfAFootnotePrintsThePagesNumber) {
  RVTableInitialize();
  TNoteReport r;
  r.Line("one");
  r.Note<TRVFootnoteItemInfo>(1);
  r.Line("two");
  r.Data().GetItem(r.Data().ItemCount() - 1)->SetPageBreakBefore(true);
  TRVFootnoteItemInfo* second = r.Note<TRVFootnoteItemInfo>(0);
  TRVNoteData& text = *second->Document();
  text.AddItem(QString(), std::make_unique<TRVNoteReferenceItemInfo>(&text));
  auto table = std::make_unique<TRVTableItemInfo>(1, 1, &text);
  TRVTableCellData* cell = table->Cells(0, 0);
  cell->Clear();
  cell->AddItem(QString(), std::make_unique<TRVNoteReferenceItemInfo>(cell));
  cell->AddNL(QStringLiteral(" in"), 0, -1);
  text.AddItem(QString(), std::move(table));
  ASSERT_TRUE(r.StyleSheet->FootnotePageReset);
  ASSERT_EQ(second->Text(), "2");
  ASSERT_EQ(r.Paginate(200, 150), 2);
  QImage page(200, 150, QImage::Format_RGB888);
  page.fill(Qt::white);
  TCanvas canvas(&page);
  r.Fake->TextCalls.clear();
  r.Helper.DrawPage(2, canvas, true, 150);
  QStringList texts;
  for (const auto& call : r.Fake->TextCalls) texts << call.Text;
  // The mark in the text, the reference in the note's text and the one in its cell.
  EXPECT_EQ(texts.join(u'|').toStdString(), "two|1|1|1| in");
}

TEST(NotePages, PicturesOfNotePages) {
  TNoteReport r;
  for (int k = 0; k < 7; ++k) {
    r.Line(QStringLiteral("body line %1").arg(k + 1));
    if (k % 3 == 1) r.Note<TRVFootnoteItemInfo>(1 + k % 2, QStringLiteral("footnote text"));
  }
  r.Note<TRVEndnoteItemInfo>(9, QStringLiteral("endnote text"));
  const int pages = r.Paginate(180, 140);
  ASSERT_GE(pages, 2);
  QImage sheet(pages * 190, 140, QImage::Format_RGB888);
  sheet.fill(Qt::lightGray);
  QPainter painter(&sheet);
  for (int p = 1; p <= pages; ++p) {
    QImage page(180, 140, QImage::Format_RGB888);
    page.fill(Qt::white);
    TCanvas canvas(&page);
    r.Helper.DrawPage(p, canvas, true, 140);
    painter.drawImage((p - 1) * 190, 0, page);
  }
  painter.end();
  EXPECT_TRUE(sheet.save(tavrino::test::OutputPath(QStringLiteral("notes_pages.png"))));
}

}  // namespace
