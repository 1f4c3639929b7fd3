#include <gtest/gtest.h>

#include "../document/rvtestdata.h"
#include "rvftestio.h"
#include "richtext/style/rvdocparams.h"

using namespace tavrino::rv;
using namespace tavrino::rv::test;
using tavrino::clNone;

namespace {

TEST(RVFDocParameters, TravelWithTheDocumentInTextAndBinaryMode) {
  auto style = MakeStyle();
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
    ignoring.RVFOptions = d.RVFOptions & ~TRVFOptions(rvfoLoadDocProperties);
    ASSERT_TRUE(LoadRVFBytes(ignoring, saved));
    EXPECT_EQ(ignoring.DocParameters, nullptr);
  }
}

TEST(RVFDocParameters, DefaultsWriteNoLinesAndBadValuesAreSkipped) {
  auto style = MakeStyle();
  TTestRVData d(style.get());
  d.RVFOptions = rvfoSaveDocProperties | rvfoLoadDocProperties;
  d.GetDocParameters(true);
  d.AddNL(QStringLiteral("x"), 0, 0);
  const QByteArray saved = SaveRVFBytes(d, clNone);
  EXPECT_TRUE(saved.contains("-9 0 0 0 0 0 7\r\n")) << saved.toStdString();

  TTestRVData back(style.get());
  back.RVFOptions = d.RVFOptions;
  ASSERT_TRUE(LoadRVFBytes(back, "-8 1 3 1\r\n-9 3 0 0 0 0 7\r\nPageWidth=wide\r\nTitlePage=1\r\nGutter=2\r\n"
                                 "0 1 0 0 0 0\r\nafter\r\n"));
  ASSERT_NE(back.DocParameters, nullptr);
  EXPECT_TRUE(back.DocParameters->TitlePage);
  EXPECT_DOUBLE_EQ(back.DocParameters->PageWidth, TRVDocParameters().PageWidth);
  EXPECT_EQ(back.GetItemText(0), "after");
}

}  // namespace
