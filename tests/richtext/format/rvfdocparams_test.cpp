/*
 * Saves small documents to RVF bytes and loads them again, checking what becomes of their document
 * parameters. A test sets option flags, changes or drops the parameters, saves through
 * SaveRVFBytes and loads into another document that is given the same style sheet and the same
 * options. Assertions on the raw bytes pin the text the writer produces, while those on the loaded
 * object pin the reader. One test feeds the reader a handwritten stream instead, to reach values
 * that the writer would not produce.
 */
#include <gtest/gtest.h>

#include "../document/rvtestdata.h"
#include "rvftestio.h"
#include "richtext/style/rvdocparams.h"
#include "testsupport.h"

using namespace tavrino::rv;
using namespace tavrino::rv::test;
using tavrino::clNone;
using tavrino::TColor;

namespace {

TEST(RVFDocParameters, TravelWithTheDocumentInTextAndBinaryMode) {
  auto style = MakeStyle();
  // The byte check below is the same for both passes, so the parameter lines have to stay readable
  // text even when rvfoSaveBinary is set.
  for (TRVFOptions binary : {TRVFOptions(0), TRVFOptions(rvfoSaveBinary)}) {
    SCOPED_TRACE(binary);
    TTestRVData d(style.get());
    d.RVFOptions = rvfoSaveDocProperties | rvfoLoadDocProperties | binary;
    d.AddNL(QStringLiteral("text"), 0, 0);
    TRVDocParameters* p = d.GetDocParameters(true);
    p->Orientation = poLandscape;
    p->LeftMargin = 0.5;
    p->Author = QStringLiteral("王五");
    const QByteArray saved = SaveRVFBytes(d, clNone);
    // One unbroken string also pins the order of the lines and that no unchanged field is written
    // between them. It stops at "Author=" because the name is not ASCII; its encoding is covered
    // by the comparison after the load.
    EXPECT_TRUE(saved.contains("Orientation=1\r\nLeftMargin=0.5\r\nAuthor="));

    TTestRVData back(style.get());
    back.RVFOptions = d.RVFOptions;
    ASSERT_TRUE(LoadRVFBytes(back, saved));
    ASSERT_NE(back.DocParameters, nullptr);
    EXPECT_EQ(back.DocParameters->Orientation, poLandscape);
    EXPECT_DOUBLE_EQ(back.DocParameters->LeftMargin, 0.5);
    EXPECT_EQ(back.DocParameters->Author, p->Author);
    EXPECT_EQ(back.GetItemText(0), "text");

    // Without the load option the parameters stay as they were.
    TTestRVData ignoring(style.get());
    // Only the load bit is cleared. The stream still holds the parameter block, so the reader has
    // to step over it, succeed, and create no parameters object.
    ignoring.RVFOptions = d.RVFOptions & ~TRVFOptions(rvfoLoadDocProperties);
    ASSERT_TRUE(LoadRVFBytes(ignoring, saved));
    EXPECT_EQ(ignoring.DocParameters, nullptr);
  }
}

// Lengths are written with a point under a locale of decimal commas as well, so the page setup loads again
// (a value that does not parse would leave its default).
TEST(RVFDocParameters, LengthsTravelUnderACommaLocale) {
  // Stays in scope to the end of the test, so both the save and the load run under it.
  const tavrino::test::CommaNumericLocale locale;
  auto style = MakeStyle();
  TTestRVData d(style.get());
  d.RVFOptions = rvfoSaveDocProperties | rvfoLoadDocProperties;
  d.AddNL(QStringLiteral("text"), 0, 0);
  TRVDocParameters* p = d.GetDocParameters(true);
  p->Units = rvuCentimeters;
  p->PageWidth = 21;
  p->PageHeight = 29.7;
  p->LeftMargin = 2.5;
  p->TopMargin = 0.75;
  const QByteArray saved = SaveRVFBytes(d, clNone);
  // The writer has its own order: PageHeight comes before PageWidth although the width was set
  // first. A whole number such as 21 gets no decimal part.
  EXPECT_TRUE(saved.contains("Units=1\r\nPageHeight=29.7\r\nPageWidth=21\r\nLeftMargin=2.5\r\nTopMargin=0.75\r\n"))
      << saved.toStdString();
  TTestRVData back(style.get());
  back.RVFOptions = d.RVFOptions;
  ASSERT_TRUE(LoadRVFBytes(back, saved));
  ASSERT_NE(back.DocParameters, nullptr);
  EXPECT_DOUBLE_EQ(back.DocParameters->PageWidth, 21);
  EXPECT_DOUBLE_EQ(back.DocParameters->PageHeight, 29.7);
  EXPECT_DOUBLE_EQ(back.DocParameters->LeftMargin, 2.5);
  EXPECT_DOUBLE_EQ(back.DocParameters->TopMargin, 0.75);
}

TEST(RVFDocParameters, DefaultsWriteNoLinesAndBadValuesAreSkipped) {
  auto style = MakeStyle();
  TTestRVData d(style.get());
  d.RVFOptions = rvfoSaveDocProperties | rvfoLoadDocProperties;
  // Creates the object but changes nothing, so the header is written with a line count of 0 and no
  // lines follow.
  d.GetDocParameters(true);
  d.AddNL(QStringLiteral("x"), 0, 0);
  const QByteArray saved = SaveRVFBytes(d, clNone);
  EXPECT_TRUE(saved.contains("-9 0 0 0 0 0 7\r\n")) << saved.toStdString();

  TTestRVData back(style.get());
  back.RVFOptions = d.RVFOptions;
  // The 3 after -9 is the number of lines that belong to the block. PageWidth=wide fails to parse
  // and is passed over, TitlePage=1 after it still takes effect, and finding "after" as the first
  // item shows that reading resumed right behind the third line.
  ASSERT_TRUE(LoadRVFBytes(back, "-8 1 3 1\r\n-9 3 0 0 0 0 7\r\nPageWidth=wide\r\nTitlePage=1\r\nGutter=2\r\n"
                                 "0 1 0 0 0 0\r\nafter\r\n"));
  ASSERT_NE(back.DocParameters, nullptr);
  EXPECT_TRUE(back.DocParameters->TitlePage);
  EXPECT_DOUBLE_EQ(back.DocParameters->PageWidth, TRVDocParameters().PageWidth);
  EXPECT_EQ(back.GetItemText(0), "after");
}

// The stream lists only what differs from the defaults, so a load starts from the defaults: nothing of the
// document read before stays. An insertion leaves the parameters alone.
TEST(RVFDocParameters, ALoadResetsWhatTheStreamDoesNotList) {
  auto style = MakeStyle();
  TTestRVData fresh(style.get());
  fresh.RVFOptions = rvfoSaveDocProperties | rvfoLoadDocProperties;
  fresh.AddNL(QStringLiteral("new"), 0, 0);
  fresh.GetDocParameters(true)->Author = QStringLiteral("me");
  const QByteArray withAuthor = SaveRVFBytes(fresh, clNone);
  // With no parameters object at all the save still writes the header with a count of 0, and that
  // empty block is enough to make a load reset the target.
  fresh.DocParameters.reset();
  const QByteArray withNone = SaveRVFBytes(fresh, clNone);
  ASSERT_TRUE(withNone.contains("-9 0 0 0 0 0 7\r\n")) << withNone.toStdString();

  for (const QByteArray* saved : {&withAuthor, &withNone}) {
    TTestRVData back(style.get());
    back.RVFOptions = fresh.RVFOptions;
    // This pointer is taken before the load and read after it, so the test relies on the load
    // resetting the same object in place, not putting a new one there.
    TRVDocParameters* p = back.GetDocParameters(true);
    p->Orientation = poLandscape;
    p->TopMargin = 2;
    p->Title = QStringLiteral("old");
    p->Author = QStringLiteral("old");
    ASSERT_TRUE(LoadRVFBytes(back, *saved));
    EXPECT_EQ(p->Orientation, poPortrait);
    EXPECT_DOUBLE_EQ(p->TopMargin, TRVDocParameters().TopMargin);
    EXPECT_EQ(p->Title, QString());
    // The loop goes over addresses, so comparing pointers tells which stream was loaded: "me"
    // comes from the one with an author, an empty string from the other.
    EXPECT_EQ(p->Author, saved == &withAuthor ? QStringLiteral("me") : QString());

    p->Title = QStringLiteral("kept");
    // QBuffer takes a pointer to a non-const array, hence the copy.
    QByteArray bytes = *saved;
    QBuffer b(&bytes);
    b.open(QIODevice::ReadOnly);
    TColor color = clNone;
    ASSERT_TRUE(InsertRVFFromStream(back, b, 0, color, nullptr, nullptr, false));
    EXPECT_EQ(p->Title, QStringLiteral("kept"));
  }
}

}  // namespace
