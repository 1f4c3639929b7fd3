/*
 * Loads one text record per case into a fresh document and checks how its tag turns into an
 * integer. A quoted number is converted, other quoted text becomes 0 with a warning, and unquoted
 * text that is no number fails the read.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "../document/rvtestdata.h"
#include "richtext/format/rvfreader.h"

using namespace tavrino::rv;
using namespace tavrino::rv::test;
using tavrino::clNone;
using tavrino::TColor;

namespace {

// The rich-text panel stores link targets as text tags; a document of integer tags (the report helper's)
// must still show the text.
TEST(RVFTags, TextTagsInADocumentOfIntegerTags) {
  struct Case {
    const char* name;
    QByteArray records;
    bool ok;
    int32_t tag;
    TRVFWarnings warnings;
  } cases[] = {
      {"quoted text", "0 1 0 0 0 \"http://a.cn/?q=1\"\r\nlink\r\n", true, 0, rvfwConvStringTags},
      {"quoted number", "0 1 0 0 0 \"12\"\r\nlink\r\n", true, 12, 0},
      {"plain number", "0 1 0 0 0 7\r\nlink\r\n", true, 7, 0},
      {"unquoted text still fails", "0 1 0 0 0 abc\r\nlink\r\n", false, 0, 0},
  };
  auto style = MakeStyle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestRVData d(style.get());
    QByteArray bytes = "-8 1 3 1\r\n" + c.records;
    QBuffer b(&bytes);
    b.open(QIODevice::ReadOnly);
    TColor color = clNone;
    EXPECT_EQ(LoadRVFFromStream(d, b, color, nullptr, nullptr), c.ok);
    // Masked to the one flag of interest; other warnings do not matter here.
    EXPECT_EQ(d.RVFWarnings & rvfwConvStringTags, c.warnings);
    if (!c.ok) continue;
    ASSERT_EQ(d.ItemCount(), 1);
    EXPECT_EQ(d.GetItemText(0), "link");
    // std::get throws if the tag holds text, so this checks the kind of tag as well as its value.
    EXPECT_EQ(std::get<int32_t>(d.GetItem(0)->Tag), c.tag);
  }
}

}  // namespace
