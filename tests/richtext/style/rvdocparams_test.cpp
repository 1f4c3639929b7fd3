/*
 * Drives TRVDocParameters through its text forms and compares the exact output. Writers fill an
 * in-memory buffer through Written(), so RVF lines, RTF page setup and DOCX fragments can be
 * checked byte for byte. RVF is also fed back line by line to show that a second object ends up
 * equal. Every test builds its own parameters, whose defaults are in inches; the expected RTF and
 * DOCX lengths are twips, 1440 to the inch.
 */
#include "richtext/style/rvdocparams.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "richtext/base/rvstrings.h"
#include "testsupport.h"

using namespace tavrino::rv;

// gtest finds PrintTo by argument-dependent lookup, so it must sit in QByteArray's own namespace,
// which a Qt build may rename.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

template <class F>
QByteArray Written(F write) {
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  write(b);
  return b.data();
}

QByteArray RVF(const TRVDocParameters& p) { return Written([&](QIODevice& s) { p.SaveToRVF(s); }); }

TEST(DocParameters, RVFLinesOnlyForWhatDiffersFromTheDefaults) {
  struct Case {
    const char* name;
    std::function<void(TRVDocParameters&)> set;
    // Each expected line ends in CRLF, so counting CRLFs gives the expected GetRVFLineCount(), and
    // an empty text means all values are default.
    QByteArray lines;
  } cases[] = {
      {"defaults", [](TRVDocParameters&) {}, ""},
      {"landscape", [](TRVDocParameters& p) { p.Orientation = poLandscape; }, "Orientation=1\r\n"},
      {"page width mode ignores the percentage",
       [](TRVDocParameters& p) {
         p.ZoomMode = rvzmPageWidth;
         p.ZoomPercent = 150;
       },
       "ZoomMode=1\r\n"},
      {"custom zoom", [](TRVDocParameters& p) { p.ZoomPercent = 150; }, "ZoomPercent=150\r\n"},
      {"centimetres",
       [](TRVDocParameters& p) {
         // No other length gets a line here, although the unit they are measured in has changed.
         p.Units = rvuCentimeters;
         p.PageWidth = 21;
       },
       "Units=1\r\nPageWidth=21\r\n"},
      {"lengths in order",
       [](TRVDocParameters& p) {
         // Set in reverse on purpose: the output order belongs to the writer, not to the
         // assignments.
         p.FooterY = 0.75;
         p.LeftMargin = 1.5;
         p.PageHeight = 11;
       },
       "PageHeight=11\r\nLeftMargin=1.5\r\nFooterY=0.75\r\n"},
      {"flags", [](TRVDocParameters& p) { p.TitlePage = p.MirrorMargins = true; },
       "MirrorMargins=1\r\nTitlePage=1\r\n"},
      {"texts encoded",
       [](TRVDocParameters& p) {
         p.Author = QStringLiteral("张三");
         // CR and LF become bytes 1 and 2, which keeps the value on one line. The expected literal
         // is split before "b" because \x02b would be read as a single hex escape.
         p.Comments = QStringLiteral("a\r\nb");
       },
       "Author=\xE5\xBC\xA0\xE4\xB8\x89\r\nComments=a\x01\x02" "b\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRVDocParameters p;
    c.set(p);
    EXPECT_EQ(RVF(p), c.lines);
    EXPECT_EQ(p.GetRVFLineCount(), c.lines.count("\r\n"));
    EXPECT_EQ(p.AreAllValuesDefault(), c.lines.isEmpty());
  }
}

TEST(DocParameters, RVFLinesReadBack) {
  TRVDocParameters p;
  p.Units = rvuMillimeters;
  // The conversion rescales lengths the test never sets, so PageWidth is later compared with p's
  // own value.
  p.ConvertToUnits(rvuCentimeters);
  p.Orientation = poLandscape;
  p.TopMargin = 2.125;
  p.ZoomMode = rvzmFullPage;
  p.FacingPages = true;
  p.Title = QStringLiteral("报告\n第二行");
  // Splitting leaves a CR on each line, chopped off below, and an empty last piece that the reader
  // has to ignore. The line break in Title is encoded, so it does not split.
  const QList<QByteArray> lines = RVF(p).split('\n');
  TRVDocParameters back;
  for (QByteArray line : lines) back.ReadProperyFromString(line.chopped(line.endsWith('\r') ? 1 : 0), true);
  EXPECT_EQ(back.Units, rvuCentimeters);
  EXPECT_EQ(back.Orientation, poLandscape);
  EXPECT_DOUBLE_EQ(back.TopMargin, 2.125);
  EXPECT_DOUBLE_EQ(back.PageWidth, p.PageWidth);
  EXPECT_EQ(back.ZoomMode, rvzmFullPage);
  EXPECT_TRUE(back.FacingPages);
  EXPECT_EQ(back.Title, p.Title);
  EXPECT_EQ(RVF(back), RVF(p));
}

TEST(DocParameters, ReadingSingleLines) {
  TRVDocParameters p;
  p.ReadProperyFromString("MirrorMargins=yes", true);
  EXPECT_TRUE(p.MirrorMargins);
  p.ReadProperyFromString("MirrorMargins=0", true);
  EXPECT_FALSE(p.MirrorMargins);
  p.ReadProperyFromString("mirrormargins=1", true);  // names are exact
  // An unknown name and a name without "=" are ignored, whereas a known name with a malformed
  // number throws.
  p.ReadProperyFromString("Gutter=3", true);
  p.ReadProperyFromString("ZoomPercent", true);
  EXPECT_TRUE(p.AreAllValuesDefault());
  EXPECT_THROW(p.ReadProperyFromString("PageWidth=wide", true), EConvertError);
  EXPECT_THROW(p.ReadProperyFromString("ZoomPercent=x", true), EConvertError);
  // An ordinal outside its type is kept out.
  p.ReadProperyFromString("Units=40", true);
  EXPECT_EQ(p.Units, rvuInches);
}

TEST(DocParameters, UnitsConvertAndLayoutResetsInTheCurrentUnits) {
  TRVDocParameters p;
  p.ConvertToUnits(rvuMillimeters);
  EXPECT_NEAR(p.PageWidth, 210, 1e-6);
  EXPECT_NEAR(p.PageHeight, 297, 1e-6);
  EXPECT_NEAR(p.LeftMargin, 31.75, 1e-9);
  // 210 / 25.4 * 1440 is 11905.5, rounded up to 11906.
  EXPECT_EQ(p.ToTwips(p.PageWidth), 11906);
  p.PageWidth = 100;
  p.MirrorMargins = true;
  p.ZoomPercent = 50;
  // The reset restores lengths and mirroring but keeps zoom and units, so the width returns as 210
  // mm, not as a number of inches.
  p.ResetLayout();
  EXPECT_NEAR(p.PageWidth, 210, 1e-6);
  EXPECT_FALSE(p.MirrorMargins);
  EXPECT_EQ(p.ZoomPercent, 50);
  EXPECT_EQ(p.Units, rvuMillimeters);
}

TEST(DocParameters, RTFPageSetup) {
  TRVDocParameters p;
  p.Orientation = poLandscape;
  // Landscape adds its keyword but does not swap width and height. Margins of 1.25 and 1 inch give
  // 1800 and 1440.
  EXPECT_EQ(Written([&](QIODevice& s) { p.SaveToRTF(s, true); }),
            "\\landscape\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440\\viewscale100"
            "\\viewzk0\r\n");
  p.Orientation = poPortrait;
  p.HeaderY = 0.25;
  p.ZoomMode = rvzmPageWidth;
  p.TitlePage = p.MirrorMargins = true;
  p.Author = QStringLiteral("Ann");
  p.Title = QStringLiteral("报告");
  const std::string rtf = Written([&](QIODevice& s) { p.SaveToRTF(s, true); }).toStdString();
  // Page-width zoom replaces \viewscale, and 0.25 inch gives \headery360.
  EXPECT_EQ(rtf.substr(0, rtf.find("{\\title")),
            "\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440\\headery360\\viewzk2\\titlepg"
            "\\margmirror{\\info{\\author Ann}");
  // Text beyond ASCII: the system code page's bytes, then the Unicode form for readers that take it.
  EXPECT_EQ(rtf.substr(rtf.find("{\\title")).substr(0, 38), "{\\title {\\upr{\\'b1\\'a8\\'b8\\'e6}{\\*\\ud ");
  EXPECT_NE(rtf.find("\\u25253"), std::string::npos);
  EXPECT_EQ(rtf.substr(rtf.size() - 6), "}}}}\r\n");
}

TEST(DocParameters, DOCXSettingsAndCoreProperties) {
  TRVDocParameters p;
  p.Orientation = poLandscape;
  p.TitlePage = true;
  EXPECT_EQ(Written([&](QIODevice& s) { p.SaveOOXMLSectionProperties(s); }),
            "<w:pgSz w:w=\"11906\" w:h=\"16838\" w:orient=\"landscape\"/><w:pgMar w:top=\"1440\" w:right=\"1800\" "
            "w:bottom=\"1440\" w:left=\"1800\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/><w:titlePg/>");
  p.ZoomMode = rvzmFullPage;
  p.FacingPages = true;
  EXPECT_EQ(Written([&](QIODevice& s) { p.SaveOOXMLDocumentSettings(s); }),
            "<w:zoom w:val=\"fullPage\" w:percent=\"100\"/><w:evenAndOddHeaders/>");
  EXPECT_FALSE(p.HasOOXMLCoreProperties());
  // The underscore before "x" could be taken for the start of an _xHHHH_ escape, so it is itself
  // written as _x005f_.
  p.Comments = QStringLiteral("a_x\nb");
  p.Author = QStringLiteral("A & B");
  ASSERT_TRUE(p.HasOOXMLCoreProperties());
  EXPECT_EQ(Written([&](QIODevice& s) { p.SaveOOXMLCoreProperties(s); }),
            "<dc:creator>A &amp; B</dc:creator><dc:description>a_x005f_x_x000d_b</dc:description>");
}

}  // namespace
