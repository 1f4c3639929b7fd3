/*
 * Checks how list markers are written as RVF records and how the reader turns such records back
 * into items. The first test goes both ways, using one record as the expected output and then as
 * input. The other two give handwritten streams to LoadRVFFromStream and look at the resulting
 * items, the list number chosen, the warning flags and the return value. They also pin the empty
 * text run that the reader adds behind a marker that would otherwise come last.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "../document/rvtestdata.h"
#include "richtext/document/rvmarker.h"
#include "richtext/format/rvfreader.h"
#include "richtext/style/rvlistinfo.h"

using namespace tavrino::rv;
using namespace tavrino::rv::test;
using tavrino::clNone;
using tavrino::TColor;

namespace {

TEST(RVFMarkers, RecordsReadBackByNumberOrName) {
  auto style = MakeListStyle();
  struct Case {
    const char* name;
    TRVFOptions options;
    int listNo;
    bool noHTMLSize;
    // The last four fields are list, level, start value and reset flag, so "1 0 4 1" is list 1,
    // level 0, starting from 4, with reset on. With rvfoUseStyleNames the list number gives way to
    // the quoted name. The field after -11 counts the extra lines, which is 1 when nohtmlsize=1
    // follows.
    QByteArray record;
  } cases[] = {
      {"by number", 0, 1, false, "-11 0 0 0 0 0 1 0 4 1\r\n"},
      {"by name", rvfoUseStyleNames, 1, false, "-11 0 \"Paragraph Style\" 0 0 0 \"Bullets\" 0 4 1\r\n"},
      {"no html size", 0, 0, true, "-11 1 0 0 0 0 0 0 4 1\r\nnohtmlsize=1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestRVData doc(style.get());
    doc.RVFOptions = c.options;
    auto marker = std::make_unique<TRVMarkerItemInfo>(&doc, c.listNo, 0, 4, true);
    marker->NoHTMLImageSize = c.noHTMLSize;
    doc.AddItemR({}, std::move(marker));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    doc.GetItem(0)->SaveRVF(out, &doc, 0, 0, {}, nullptr, false);
    EXPECT_EQ(out.data().toStdString(), c.record.toStdString());

    TTestRVData back(style.get());
    back.RVFOptions = c.options;
    // Saving a single item gives only its own record, so the line that opens the stream is put in
    // front by hand.
    QByteArray bytes = "-8 1 3 1\r\n" + c.record;
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TColor color = clNone;
    ASSERT_TRUE(LoadRVFFromStream(back, in, color, nullptr, nullptr));
    // At least one, not exactly one, since the load may add a run after the marker.
    ASSERT_GE(back.ItemCount(), 1);
    auto* read = dynamic_cast<TRVMarkerItemInfo*>(back.GetItem(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ListNo, c.listNo);
    EXPECT_EQ(read->Level, 0);
    EXPECT_EQ(read->StartFrom, 4);
    EXPECT_TRUE(read->Reset);
    EXPECT_EQ(read->NoHTMLImageSize, c.noHTMLSize);
  }
}

TEST(RVFMarkers, ListNumbersOutsideTheStyleSheetBecomeTheFirstList) {
  // An unknown reference falls back to list 0, or to -1 when the sheet has no lists. Only a number
  // raises the warning: "5" gives 0 with the flag set, while "Nowhere" gives 0 without it. An
  // explicit -1 is valid and stays as it is.
  struct Case {
    const char* name;
    bool listStyles;
    const char* listRef;
    int listNo;
    bool warned;
  } cases[] = {
      {"known list", true, "1", 1, false},
      {"beyond the lists", true, "5", 0, true},
      {"no lists at all", false, "0", -1, true},
      {"no list stays none", true, "-1", -1, false},
      {"unknown list name", true, "\"Nowhere\"", 0, false},
      {"list name without lists", false, "\"Nowhere\"", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto style = c.listStyles ? MakeListStyle() : MakeStyle(1, 1);
    TTestRVData back(style.get());
    QByteArray bytes = "-8 1 3 1\r\n-11 0 0 0 0 0 " + QByteArray(c.listRef) + " 0 1 0\r\n";
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TColor color = clNone;
    ASSERT_TRUE(LoadRVFFromStream(back, in, color, nullptr, nullptr));
    // The marker's paragraph gets an empty run: a marker never ends a document.
    ASSERT_EQ(back.ItemCount(), 2);
    EXPECT_EQ(back.GetItem(1)->StyleNo, 0);
    EXPECT_TRUE(back.GetItem(1)->SameAsPrev());
    EXPECT_EQ(static_cast<TRVMarkerItemInfo*>(back.GetItem(0))->ListNo, c.listNo);
    // RVFWarnings is a set of bits, so only the one for unknown styles is tested.
    EXPECT_EQ((back.RVFWarnings & rvfwConvUnknownStyles) != 0, c.warned);
  }
}

TEST(RVFMarkers, AMarkerBeforeAFaultStillGetsItsRun) {
  // What was read before the fault stays; a marker left last would load back with a run the first
  // document did not have, so a saved document would change on its next load and save.
  auto style = MakeListStyle();
  // An unknown record, a style name that does not parse, and a style block cut short, whose reader raises.
  for (const QByteArray& fault : {QByteArray("-77 1 0 0 0 0\r\n"), QByteArray("\"no such\"x 1 -1 9 3 0\r\n"),
                                  QByteArray("-9 2 0 0 0 0 1\r\n\r\n0E0109\r\n")}) {
    SCOPED_TRACE(fault.toStdString());
    TTestRVData back(style.get());
    // The text record after the fault is well formed, yet it must not be read: the two items
    // expected below are the marker and its added run, with no "lost" among them.
    QByteArray bytes = "-8 1 3 1\r\n-11 0 0 0 0 0 1 0 1 0\r\n" + fault + "0 0 0 0 0 0\r\nlost\r\n";
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TColor color = clNone;
    // The load reports failure but does not empty the document, so a caller that gets false still
    // holds the items read so far.
    EXPECT_FALSE(LoadRVFFromStream(back, in, color, nullptr, nullptr));
    ASSERT_EQ(back.ItemCount(), 2);
    EXPECT_EQ(back.GetItem(0)->StyleNo, rvsListMarker);
    EXPECT_EQ(back.GetItem(1)->StyleNo, 0);
    EXPECT_TRUE(back.GetItem(1)->SameAsPrev());
  }
}

}  // namespace
