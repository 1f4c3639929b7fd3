// Pages saved in the component's own format, extra documents and insertion inside a document.
#include <gtest/gtest.h>

#include <QBuffer>

#include "richtext/base/rvcanvas.h"
#include "richtext/document/rvitemlist.h"
#include "richtext/document/rvlayout.h"
#include "richtext/document/rvmarker.h"
#include "richtext/format/rvfreader.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvreport.h"
#include "rvreporthost.h"

using namespace tavrino::rv;
using tavrino::clNone;
using tavrino::TColor;

namespace {

// A report over the fake font (13 px lines) whose style sheet has a numbered list "%0:s." / "%0:s.%1:s".
struct TListReport : test::TFakeReport {
  // Adds the list with two levels, so level 0 shows "2." and level 1 shows "2.1": the second
  // format puts the number of the level above in front of its own. The tests reach this list as
  // number 0.
  TListReport() {
    TRVListInfo* numbered = StyleSheet->ListStyles().Add();
    for (const char* format : {"%0:s.", "%0:s.%1:s"}) {
      TRVListLevel* level = numbered->Levels.Add();
      level->ListType = rvlstDecimal;
      level->FormatString = QString::fromLatin1(format);
    }
  }
  // Appends two items, a marker and its text; the -1 given to AddNL keeps the text in the marker's
  // paragraph. Item numbers therefore go up by two a paragraph, and the third paragraph's marker
  // is item 4.
  void AddListParagraph(int level, const QString& text) {
    Data().SetListMarkerInfo(-1, 0, level, 1, 0, false);
    Data().AddNL(text, 0, -1);
  }
  // Gives one string per item, with a marker's shown number in brackets, so one comparison covers
  // the items, their order and their numbering.
  QStringList Texts() {
    QStringList texts;
    for (int i = 0; i < Data().ItemCount(); ++i) {
      const auto* marker = dynamic_cast<const TRVMarkerItemInfo*>(Data().GetItem(i));
      texts << (marker ? "[" + marker->DisplayString + "]" : Data().GetItemText(i));
    }
    return texts;
  }
};

TEST(PageSave, APageHoldsItsItemsAndTheMarkerStateBeforeIt) {
  for (const bool binary : {true, false}) {
    TListReport r;
    TReportDaruZade& rv = r.Helper.DaruZade();
    // The text pass clears rvfoSaveBinary; the binary pass masks with ~0 and leaves that flag as
    // the control has it.
    rv.RVFOptions = (rv.RVFOptions | rvfoSaveLayout | rvfoLoadLayout) & ~(binary ? 0u : uint32_t(rvfoSaveBinary));
    r.AddListParagraph(0, QStringLiteral("one"));
    r.AddListParagraph(0, QStringLiteral("two"));
    r.AddListParagraph(1, QStringLiteral("sub"));
    r.AddListParagraph(0, QStringLiteral("three"));
    ASSERT_EQ(r.Texts(), QStringList({"[1.]", "one", "[2.]", "two", "[2.1]", "sub", "[3.]", "three"}));
    // Two 13 px lines a page between the 5 px margins.
    ASSERT_EQ(r.Paginate(200, 36), 2);

    QBuffer page2;
    page2.open(QIODevice::WriteOnly);
    TRVLayoutInfo layout;
    ASSERT_TRUE(rv.MainData().SavePageAsRVF(page2, 2, clNone, nullptr, &layout));
    // The saving state must not outlive the call, or later work on the same document would still
    // run as part of a page save.
    EXPECT_FALSE(rv.RVData->State & rvstSavingPage);
    if (!binary) {
      EXPECT_TRUE(page2.data().contains("\r\n-9 2 0 0 0 0 6\r\n\r\n")) << page2.data().toStdString();
    }

    TListReport loaded;
    loaded.Helper.DaruZade().RVFOptions = rv.RVFOptions;
    // A QBuffer has to be closed before it can be opened in another mode; opening it to read
    // starts again at its first byte.
    page2.close();
    page2.open(QIODevice::ReadOnly);
    TColor color = clNone;
    TRVLayoutInfo readLayout;
    ASSERT_TRUE(LoadRVFFromStream(loaded.Data(), page2, color, nullptr, &readLayout));
    EXPECT_EQ(loaded.Texts(), QStringList({"[2.1]", "sub", "[3.]", "three"}))
        << "page 2 continues the numbering of page 1" << binary;
    const TRVMarkerList* prev = loaded.Data().GetPrevMarkers();
    ASSERT_NE(prev, nullptr);
    ASSERT_EQ(prev->Count(), 2) << "the markers before the page";
    // The second of the two earlier markers is the "2." of "two". Its counter is what lets the
    // page's first marker show "2.1" although "two" itself is not on the page.
    EXPECT_EQ(prev->Items(1)->Counter, 2);
    // The saved page's markers restart where the page's stood; the document's own are as they were.
    const auto* first = static_cast<const TRVMarkerItemInfo*>(loaded.Data().GetItem(0));
    EXPECT_TRUE(first->Reset);
    EXPECT_EQ(first->StartFrom, 1);
    // Item 4 is the marker of "sub", the one page 2 starts with. Saving must put the restart into
    // the stream without changing this marker.
    const auto* source = static_cast<const TRVMarkerItemInfo*>(r.Data().GetItem(4));
    EXPECT_FALSE(source->Reset);

    // The print component saves the same page with the control's own layout.
    QBuffer viaHelper;
    viaHelper.open(QIODevice::WriteOnly);
    ASSERT_TRUE(r.Helper.SavePageAsRVF(viaHelper, 2));
    TListReport loaded2;
    loaded2.Helper.DaruZade().RVFOptions = rv.RVFOptions;
    viaHelper.close();
    viaHelper.open(QIODevice::ReadOnly);
    ASSERT_TRUE(loaded2.Helper.DaruZade().LoadRVFFromStream(viaHelper));
    EXPECT_EQ(loaded2.Texts(), QStringList({"[2.1]", "sub", "[3.]", "three"}));
    EXPECT_EQ(loaded2.Helper.DaruZade().LeftMargin, rv.LeftMargin);

    // Page 1 starts the document: no marker state.
    QBuffer page1;
    page1.open(QIODevice::WriteOnly);
    ASSERT_TRUE(rv.MainData().SavePageAsRVF(page1, 1, clNone, nullptr, &layout));
    EXPECT_FALSE(page1.data().contains(" 0 0 6\r\n"));
    TListReport loaded1;
    page1.close();
    page1.open(QIODevice::ReadOnly);
    ASSERT_TRUE(LoadRVFFromStream(loaded1.Data(), page1, color, nullptr, nullptr));
    EXPECT_EQ(loaded1.Texts(), QStringList({"[1.]", "one", "[2.]", "two"}));

    // From page 1 on: everything.
    QBuffer all;
    all.open(QIODevice::WriteOnly);
    // Unlike SavePageAsRVF, this call goes on past the given page to the document's end, so
    // starting at page 1 must bring back all eight items.
    ASSERT_TRUE(rv.MainData().SaveFromPageAsRVF(all, 1, clNone, nullptr, &layout));
    TListReport loadedAll;
    all.close();
    all.open(QIODevice::ReadOnly);
    ASSERT_TRUE(LoadRVFFromStream(loadedAll.Data(), all, color, nullptr, nullptr));
    EXPECT_EQ(loadedAll.Texts(), r.Texts());
  }
}

TEST(PageSave, APageStartingInsideAParagraphSavesTheRestOfItsText) {
  TListReport r;
  TReportDaruZade& rv = r.Helper.DaruZade();
  // Three words wrap onto three lines of a 70 px page width (60 px of text, 8 px characters).
  r.Data().AddNL(QStringLiteral("alpha beta gamma"), 0, 0);
  // 60 px hold seven characters of 8 px. "alpha beta" would need 80 px, so each word gets a line
  // and the single text item becomes three draw items.
  r.Helper.Init(r.Canvas.get(), 70);
  ASSERT_EQ(rv.RVData->DrawItems->Count(), 3);
  // 23 px less the margins leaves 13 px, one line a page. The loop runs until FormatNextPage
  // returns false, and the pages must exist before one can be saved.
  while (r.Helper.FormatNextPage(23)) {
  }
  ASSERT_EQ(r.Helper.PagesCount(), 3);
  QBuffer page2;
  page2.open(QIODevice::WriteOnly);
  TRVLayoutInfo layout;
  ASSERT_TRUE(rv.MainData().SavePageAsRVF(page2, 2, clNone, nullptr, &layout));
  TListReport loaded;
  page2.close();
  page2.open(QIODevice::ReadOnly);
  TColor color = clNone;
  ASSERT_TRUE(LoadRVFFromStream(loaded.Data(), page2, color, nullptr, nullptr));
  EXPECT_EQ(loaded.Texts(), QStringList({"beta"})) << "the line's own characters";
  // "beta" is the middle of a paragraph in the source, yet as the first item of a loaded document
  // it needs a real paragraph number, not the -1 of an item that continues another.
  EXPECT_EQ(loaded.Data().GetItem(0)->ParaNo, 0) << "the page's first item keeps its paragraph";
}

TEST(RVFRecords, ExtraDocumentsTravelByName) {
  TListReport main, header, footer;
  header.Data().AddNL(QStringLiteral("head"), 0, 0);
  footer.Data().AddNL(QStringLiteral("foot"), 0, 0);
  main.Data().AddNL(QStringLiteral("body"), 0, 0);
  // The list of extra documents is reached through TDaruZadeRVData, hence the cast. The list holds
  // pointers, so the header and footer reports have to live as long as it is used.
  auto& mainData = static_cast<TDaruZadeRVData&>(main.Data());
  *mainData.GetExtraDocumentsList() = {{"header", &header.Data()}, {"footer", &footer.Data()}};
  // Runs the same round trip in text and in binary form. The assignment below replaces the whole
  // option set, so no other option is on in either pass.
  for (const uint32_t mode : {0u, uint32_t(rvfoSaveBinary)}) {
    main.Helper.DaruZade().RVFOptions = mode;
    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    ASSERT_TRUE(SaveRVFToStream(main.Data(), saved, false, clNone, nullptr, nullptr, true));

    // The reader fills the extra documents it holds under the same names and skips the others.
    TListReport copy, header2, stale;
    // Gives "notes" some old content. The stream has no document of that name, so an empty result
    // can come only from the load clearing it, not from new text replacing the old.
    stale.Data().AddNL(QStringLiteral("old"), 0, 0);
    auto& copyData = static_cast<TDaruZadeRVData&>(copy.Data());
    *copyData.GetExtraDocumentsList() = {{"header", &header2.Data()}, {"notes", &stale.Data()}};
    copy.Helper.DaruZade().RVFOptions = mode;
    saved.close();
    saved.open(QIODevice::ReadOnly);
    TColor color = clNone;
    ASSERT_TRUE(LoadRVFFromStream(copy.Data(), saved, color, nullptr, nullptr)) << mode;
    EXPECT_EQ(copy.Texts(), QStringList({"body"}));
    EXPECT_EQ(header2.Texts(), QStringList({"head"})) << mode;
    EXPECT_EQ(stale.Texts(), QStringList()) << "a load empties every extra document first";
  }
}

TEST(RVFRecords, InsertionInsideADocumentKeepsItemsAndCheckpointsInOrder) {
  TListReport target, source;
  for (const char* text : {"a", "b", "c"}) target.Data().AddNL(QString::fromLatin1(text), 0, 0);
  // The checkpoint sits on "c", behind the place of insertion, so its item number has to move
  // along with the item.
  target.Data().SetCheckpointInfo(2, int32_t{0}, QStringLiteral("at c"), false);
  source.Data().AddNL(QStringLiteral("x"), 0, 0);
  source.Data().SetCheckpointInfo(0, int32_t{0}, QStringLiteral("at x"), false);
  source.Data().AddNL(QStringLiteral("y"), 0, -1);
  QBuffer saved;
  saved.open(QIODevice::WriteOnly);
  ASSERT_TRUE(SaveRVFToStream(source.Data(), saved, false, clNone, nullptr, nullptr, true));
  saved.close();
  saved.open(QIODevice::ReadOnly);
  // Inserts before item 1, which is "b". The two new items push "b" from 1 to 3 and "c" from 2 to
  // 4.
  ASSERT_TRUE(target.Helper.DaruZade().InsertRVFFromStream(saved, 1));
  EXPECT_EQ(target.Texts(), QStringList({"a", "x", "y", "b", "c"}));
  EXPECT_TRUE(target.Data().GetItem(2)->SameAsPrev()) << "y continues x's paragraph";
  // "b" now follows an item that continues a paragraph, but it must still start its own.
  EXPECT_FALSE(target.Data().GetItem(3)->SameAsPrev());
  QStringList chain;
  // The checkpoints form a linked list that must follow document order. The inserted "at x" at
  // item 1 therefore comes before "at c", which was there first and has moved from item 2 to 4.
  for (const TRVCPInfo* cp = target.Data().GetFirstCheckpoint(); cp; cp = cp->Next)
    chain << cp->Name + "@" + QString::number(target.Data().GetCheckpointItemNo(cp));
  EXPECT_EQ(chain, QStringList({"at x@1", "at c@4"}));
  // The count is kept apart from the chain, so it has to be checked as well: one checkpoint from
  // each document.
  EXPECT_EQ(target.Data().CPCount, 2);
}

TEST(RVFRecords, MarkersInsertedInsideADocumentAreNumberedInPlace) {
  TListReport target, source;
  target.AddListParagraph(0, QStringLiteral("one"));
  target.AddListParagraph(0, QStringLiteral("three"));
  // Alone in its document this paragraph would be number 1; the "2." expected below has to come
  // from its new place.
  source.AddListParagraph(0, QStringLiteral("two"));
  QBuffer saved;
  saved.open(QIODevice::WriteOnly);
  ASSERT_TRUE(SaveRVFToStream(source.Data(), saved, false, clNone, nullptr, nullptr, true));
  saved.close();
  saved.open(QIODevice::ReadOnly);
  // Index 2 is behind the marker and text of "one". The paragraph after the insertion must be
  // renumbered too, from "2." to "3.".
  ASSERT_TRUE(target.Helper.DaruZade().InsertRVFFromStream(saved, 2));
  EXPECT_EQ(target.Texts(), QStringList({"[1.]", "one", "[2.]", "two", "[3.]", "three"}));
}

}  // namespace

namespace {

// A page saved from the middle of a list paragraph and loaded into another report's control goes on
// continuing it: no first-line indent, the marker's list and level of the page before, and a last line that
// is not the paragraph's last.
TEST(PageSave, APageLoadedIntoAReportKeepsContinuingItsParagraph) {
  TListReport r;
  TReportDaruZade& rv = r.Helper.DaruZade();
  rv.RVFOptions = rv.RVFOptions | rvfoSaveLayout | rvfoLoadLayout;
  // Sets the paragraph's first line off from the lines after it, so the comparison of left edges
  // at the end can tell a continued line from a first one.
  r.StyleSheet->ParaStyles().Items(0)->FirstIndent = 16;
  r.Data().SetListMarkerInfo(-1, 0, 1, 1, 0, false);
  r.Data().AddNL(QStringLiteral("alpha beta gamma delta"), 0, -1);
  // One line a page: the marker and "alpha", then "beta", "gamma" and "delta".
  ASSERT_GE(r.Paginate(100, 23), 3);
  QBuffer page2;
  page2.open(QIODevice::WriteOnly);
  ASSERT_TRUE(r.Helper.SavePageAsRVF(page2, 2));
  page2.close();

  TListReport loaded;
  TReportDaruZade& target = loaded.Helper.DaruZade();
  target.RVFOptions = rv.RVFOptions;
  // What an earlier load left must not stay either.
  target.RVData->State |= rvstLastParaAborted;
  page2.open(QIODevice::ReadOnly);
  ASSERT_TRUE(target.LoadRVFFromStream(page2));
  EXPECT_TRUE(target.RVData->State & rvstFirstParaAborted);
  EXPECT_TRUE(target.RVData->State & rvstLastParaAborted);
  // Start values that differ from the expected list 0 and level 1, so a call that filled in
  // nothing would be noticed.
  int listNo = -1, level = -1;
  EXPECT_TRUE(target.RVData->GetFirstParaListInfo(listNo, level));
  EXPECT_EQ(listNo, 0);
  EXPECT_EQ(level, 1);
  // The marker stands on page 1 and is not saved with page 2. The loaded document holds just the
  // text, and the marker's list and level come from the state checked above.
  ASSERT_EQ(loaded.Texts().size(), 1);
  EXPECT_TRUE(loaded.Texts()[0].startsWith(QStringLiteral("beta"))) << "page 2 starts with the second line";
  // Uses the width of the first report, as left edges can be compared only between equal widths.
  // The height of 200 px has room for the whole piece.
  loaded.Paginate(100, 200);
  ASSERT_EQ(target.RVData->DrawItems->Count(), 1);
  const TRVDrawLines& source = *rv.RVData->DrawItems;
  // Looks for the first draw item after item 0 that begins a new line. The marker is item 0 and
  // "alpha" shares its line, so the search passes over "alpha" and stops at the line of "beta".
  int second = 1;
  while (second < source.Count() && !source[second]->FromNewLine) ++second;
  ASSERT_LT(second, source.Count());
  EXPECT_EQ((*target.RVData->DrawItems)[0]->Left, source[second]->Left)
      << "the line stands where it stood in the paragraph: no first-line indent";

  // Page 1 starts the paragraph: a load of it takes the states away again.
  QBuffer page1;
  page1.open(QIODevice::WriteOnly);
  ASSERT_TRUE(r.Helper.SavePageAsRVF(page1, 1));
  page1.close();
  page1.open(QIODevice::ReadOnly);
  // Loads into the control that still holds page 2, so the states checked next show what a second
  // load replaces.
  ASSERT_TRUE(target.LoadRVFFromStream(page1));
  EXPECT_FALSE(target.RVData->State & rvstFirstParaAborted);
  EXPECT_TRUE(target.RVData->State & rvstLastParaAborted) << "page 1 ends inside the paragraph";
  // Page 1 brings the marker itself as an item, so there is no earlier paragraph whose list and
  // level would have to be remembered.
  EXPECT_FALSE(target.RVData->GetFirstParaListInfo(listNo, level));
}

}  // namespace
