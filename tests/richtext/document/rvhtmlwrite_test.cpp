/*
 * Checks the bytes that a rich text document exports as HTML through two writers, one using font
 * tags and layout attributes and one using CSS. Tests build a style, fill a THTMLData document
 * with items in order, export it through HTMLOf or its shortcuts Classic and CSS, and search the
 * result for expected fragments, sometimes cut down by BodyOf. Item order matters, because tests
 * reach items again by index to set flags on them. Picture file names are counted up from the
 * files already in the target folder, so the RVHTMLFiles fixture gives its tests an emptied one.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvpictures.h"
#include "richtext/document/rvback.h"
#include "richtext/document/rvbulletitem.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvhtml.h"
#include "richtext/document/rvtextitem.h"
#include "rvtestdata.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::test::MakeListStyle;
using tavrino::rv::test::MakeStyle;
using tavrino::rv::test::TTestRVData;

namespace {

// A root document whose owner adds marked extra code and gives hyperlinks the item's text as target.
class THTMLData : public TTestRVData {
 public:
  using TTestRVData::TTestRVData;
  // Off by default, so tests that compare whole bodies see none of the marks.
  bool ExtraCode = false;
  // The area's numeric value is the index into the marks, so the array must keep the order of the
  // enumerators: head, inside the body tag, after that tag, before the closing one.
  QString GetExtraHTMLCode(TRVHTMLSaveArea area, bool) override {
    if (!ExtraCode) return {};
    static const char* const kNames[] = {"[head]", "data-x=\"1\"", "[body]", "[end]"};
    return QString::fromLatin1(kNames[area]);
  }
  // The bare ampersand in the target is deliberate input: the tests expect it in the page as
  // &amp;. An item with the text "go" gets a target ending in "b=go".
  void WriteHyperlink(int, TCustomRVData* rvData, int itemNo, TRVSaveFormat, QString& target, QString&) override {
    target = QStringLiteral("https://example.com/?a=1&b=") + rvData->GetItemTextW(itemNo);
  }
};

// Holds the export arguments that differ between tests. The constructor takes the three common
// ones, so a call can be written as a braced list such as {css, options, path}; the rest are set
// by name afterwards.
struct THTMLCall {
  THTMLCall(bool css, TRVSaveOptions options, const QString& path = {}) : CSS(css), Options(options), Path(path) {}
  bool CSS = false;
  TRVSaveOptions Options;
  QString Path;
  // These two reach only the CSS writer; the classic call in HTMLOf has no place for them.
  QString ExternalCSS, ExtraStyles;
  TColor Color = clNone;
  // Borrowed, not owned: the background must stay alive until HTMLOf returns.
  const TRVBackground* Background = nullptr;
};

// Runs one export into memory. The margins 1, 2, 3 and 4 stand for left, top, right and bottom and
// differ on purpose, so a mixed-up order shows: the CSS writer must turn them into "2px 3px 4px
// 1px", which is top, right, bottom, left.
QByteArray HTMLOf(TCustomRVData& data, const THTMLCall& call, bool* ok = nullptr) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  // Starts at 0 on every call, so the first picture in an empty folder is img1. Exporting again
  // into the same folder moves on to unused numbers unless rvsoOverrideImages is given.
  int imgSaveNo = 0;
  TColor fileColor = clNone;
  const bool result =
      call.CSS ? data.SaveHTMLToStreamEx(buffer, call.Path, QStringLiteral("T"), QStringLiteral("img"),
                                         call.ExtraStyles, call.ExternalCSS, QString(), call.Options, call.Color,
                                         fileColor, imgSaveNo, 1, 2, 3, 4, call.Background, nullptr, nullptr)
               : data.SaveHTMLToStream(buffer, call.Path, QStringLiteral("T"), QStringLiteral("img"), call.Options,
                                       call.Color, imgSaveNo, 1, 2, 3, 4, call.Background, nullptr);
  // The bytes are returned even when the export fails, so a test can look at what was written as
  // well as at the result.
  if (ok) *ok = result;
  return buffer.data();
}

// Both shortcuts pass an empty path and drop the success flag. A test that needs picture files or
// the result calls HTMLOf itself.
QByteArray Classic(TCustomRVData& data, TRVSaveOptions options = {}) { return HTMLOf(data, {false, options}); }
QByteArray CSS(TCustomRVData& data, TRVSaveOptions options = {}) { return HTMLOf(data, {true, options}); }

// The part between the opening body tag's line and the end.
QByteArray BodyOf(const QByteArray& html) {
  // Needs a page that has both body tags; a part written with rvsoMiddleOnly has neither.
  const qsizetype start = html.indexOf("<body");
  // Searching for the bracket together with its line end finds the end of the tag whatever
  // attributes it carries. The 3 steps over the bracket, the carriage return and the line feed.
  const qsizetype open = html.indexOf(">\r\n", start) + 3;
  return html.mid(open, html.indexOf("</body>") - open);
}

// A caller may write the three parts separately and put its own content between them, so the parts
// must not overlap and must join into exactly the whole page.
TEST(RVHTMLWriter, FramesWriteHeadBodyAndEndApart) {
  auto style = MakeStyle(1, 1);
  for (bool css : {false, true}) {
    SCOPED_TRACE(css ? "CSS" : "classic");
    THTMLData data(style.get());
    data.ExtraCode = true;
    data.AddNL(QStringLiteral("zzz"), 0, 0);
    const QByteArray first = HTMLOf(data, {css, {rvsoFirstOnly}});
    EXPECT_TRUE(first.contains("[head]</head>\r\n<body")) << first.constData();
    // The extra attribute comes before the margins. Only the classic writer has margins in the
    // body tag; the CSS writer states them as declarations in the style sheet.
    EXPECT_TRUE(first.endsWith(" data-x=\"1\"" + QByteArray(css ? "" : " leftmargin=1 topmargin=2 rightmargin=3 bottommargin=4") +
                               ">\r\n[body]"))
        << first.constData();
    EXPECT_FALSE(first.contains("zzz"));
    EXPECT_EQ(HTMLOf(data, {css, {rvsoLastOnly}}), "[end]</body></html>\r\n");
    const QByteArray middle = HTMLOf(data, {css, {rvsoMiddleOnly}});
    EXPECT_TRUE(middle.contains("zzz"));
    EXPECT_FALSE(middle.contains("<body") || middle.contains("</body>") || middle.contains("[head]"));
    const QByteArray whole = HTMLOf(data, {css, {}});
    EXPECT_TRUE(whole.startsWith(css ? "<!DOCTYPE" : "<html><head><title>T</title>\r\n")) << whole.constData();
    // Byte for byte equality catches a line end that is lost or doubled where two parts meet.
    EXPECT_EQ(whole, first + middle + HTMLOf(data, {css, {rvsoLastOnly}}));
    // With rvsoUTF8 the declared encoding no longer depends on the charset of text style 0, as it
    // does in the checks below.
    EXPECT_TRUE(HTMLOf(data, {css, {rvsoXHTML, rvsoUTF8}}).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // Text style 0 in the default charset: the code page names the charset.
    EXPECT_TRUE(HTMLOf(data, {css, {rvsoXHTML}}).startsWith("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n"));
    style->TextStyles().Items(0)->Charset = 0;  // ANSI
    EXPECT_TRUE(HTMLOf(data, {css, {rvsoXHTML}}).startsWith("<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n"));
    EXPECT_TRUE(HTMLOf(data, {css, {}}).contains("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Windows-1252\">\r\n"));
    // The style is shared by both passes of the loop. Without this reset the CSS pass would start
    // with the ANSI charset and its GBK check would fail.
    style->TextStyles().Items(0)->Charset = DEFAULT_CHARSET;
  }
}

TEST(RVHTMLWriter, ClassicDocument) {
  auto style = MakeStyle(2, 2);
  style->TextStyles().Items(1)->Style = fsBold;
  // A TColor keeps red in its lowest byte, so 0x0000FF is red and appears in the page as #ff0000.
  style->TextStyles().Items(1)->Color = 0x0000FF;
  style->ParaStyles().Items(1)->Alignment = rvaCenter;
  THTMLData data(style.get());
  data.AddNL(QStringLiteral("plain"), 0, 0);
  data.AddNL(QString(), 0, 0);
  data.AddNL(QStringLiteral("bold"), 1, 1);
  const QByteArray html = Classic(data);
  EXPECT_TRUE(html.contains("<body leftmargin=1 topmargin=2 rightmargin=3 bottommargin=4>\r\n")) << html.constData();
  // The classic writer wraps the whole body in one font tag made from text style 0. Later runs
  // then state only what differs from it, which is why the bold item below has a colour but no
  // size or face.
  EXPECT_TRUE(BodyOf(html).startsWith("<font size=2 color=\"#000000\" face=\"Arial\">\r\n")) << html.constData();
  // The empty paragraph holds a break because browsers give an empty div no height, and the blank
  // line would vanish.
  EXPECT_TRUE(html.contains("<div>plain</div><div><br></div><div align=center><font color=\"#ff0000\"><b>bold</b></font></div>"))
      << html.constData();
  EXPECT_TRUE(html.contains("</font>\r\n</body></html>\r\n"));

  THTMLData zero(style.get());
  zero.AddNL(QStringLiteral("a"), 0, 0);
  zero.AddNL(QString(), 0, 0);
  zero.AddNL(QStringLiteral("b"), 0, 1);
  // rvsoDefault0Style leaves text style 0 to the reader's defaults. All three items use that
  // style, so no font tag may remain anywhere.
  const QByteArray plain = Classic(zero, {rvsoDefault0Style});
  EXPECT_FALSE(plain.contains("<font")) << plain.constData();
  // XHTML needs empty elements to be closed and attribute values to be quoted, and the next check
  // covers the quotes.
  EXPECT_TRUE(Classic(zero, {rvsoDefault0Style, rvsoXHTML}).contains("<div><br /></div>"));
  EXPECT_TRUE(Classic(zero, {rvsoXHTML}).contains("<div align=\"center\">"));

  // Line breaks inside a paragraph, clearing floats.
  THTMLData breaks(style.get());
  breaks.AddNL(QStringLiteral("a"), 0, 0);
  // Paragraph number -1 continues the paragraph before it; SetBR then makes the item start a new
  // line inside that paragraph.
  breaks.AddNL(QStringLiteral("b"), 0, -1);
  breaks.GetItem(1)->SetBR(true);
  breaks.GetItem(1)->SetClearRight(true);
  breaks.AddNL(QStringLiteral("c"), 0, -1);
  breaks.GetItem(2)->SetBR(true);
  breaks.GetItem(2)->SetClearLeft(true);
  breaks.GetItem(2)->SetClearRight(true);
  // The clearing flags belong to the item that starts the new line, so they end up on the break
  // written before it. Right alone gives "right"; left and right together give "all", which is
  // "both" in CSS.
  EXPECT_TRUE(Classic(breaks, {rvsoDefault0Style}).contains("<div>a<br clear=right>b<br clear=all>c</div>"));
  EXPECT_TRUE(Classic(breaks, {rvsoDefault0Style, rvsoXHTML}).contains("<br clear=\"right\" />"));
  EXPECT_TRUE(CSS(breaks).contains("<p>a<br style=\"clear: right;\">b<br style=\"clear: both;\">c</p>"));
}

TEST(RVHTMLWriter, CheckpointAnchors) {
  auto style = MakeStyle(1, 1);
  THTMLData data(style.get());
  for (const char* text : {"one", "two", "three"}) {
    // Only the second checkpoint gets a name. The other two pass an empty one and fall back to a
    // numbered anchor.
    data.AddNamedCheckpointExTag(QString::fromLatin1(text) == "two" ? QStringLiteral("middle") : QString(), false,
                                 int32_t{0});
    data.AddNL(QString::fromLatin1(text), 0, 0);
  }
  const QByteArray named = Classic(data, {rvsoUseCheckpointsNames});
  const QRegularExpression anchor(QStringLiteral("<a name=\"([^\"]*)\"></a>"));
  QStringList names;
  for (const auto& m : anchor.globalMatch(QString::fromLatin1(named))) names << m.captured(1);
  // A named checkpoint still uses up its number: the third anchor is 2, not 1.
  EXPECT_EQ(names, QStringList({"DaruZadeCheckpoint0", "middle", "DaruZadeCheckpoint2"}));
  // Without rvsoUseCheckpointsNames the name is ignored and the second checkpoint is numbered like
  // the others.
  EXPECT_TRUE(Classic(data).contains("<a name=\"DaruZadeCheckpoint1\"></a>"));
  EXPECT_TRUE(named.contains("<div>\r\n<a name=\"DaruZadeCheckpoint0\"></a>\r\none</div>")) << named.constData();
  // The CSS writer writes no line ends around anchors, takes the prefix given and, in XHTML, an id.
  QBuffer buffer;
  // The writer is called directly here because HTMLOf passes an empty checkpoint prefix, which
  // gives the default one.
  buffer.open(QIODevice::WriteOnly);
  int no = 0;
  TColor color;
  data.SaveHTMLToStreamEx(buffer, QString(), QString(), QString(), QString(), QString(), QStringLiteral("cp"), {},
                          clNone, color, no, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  EXPECT_TRUE(buffer.data().contains("<p><a name=\"cp0\"></a>one</p>")) << buffer.data().constData();
  EXPECT_TRUE(CSS(data, {rvsoXHTML}).contains("<p><a id=\"DaruZadeCheckpoint0\"></a>one</p>"));
}

TEST(RVHTMLWriter, TextConversion) {
  auto style = MakeStyle(1, 1);
  THTMLData data(style.get());
  // Browsers fold a run of ordinary spaces into one, so doubled spaces must be partly hard. In "a
  // b" the first space stays ordinary and the second becomes &nbsp;, which still lets the line
  // wrap between the words.
  data.AddNL(QStringLiteral("a  b <&> "), 0, 0);
  data.AddNL(QStringLiteral(" "), 0, -1);
  data.AddNL(QStringLiteral("c "), 0, -1);
  data.AddNL(QStringLiteral(" d"), 0, -1);
  // A final space stays hard before an item that begins with a space, so that the reader keeps both.
  const QByteArray html = Classic(data, {rvsoDefault0Style});
  // The four items meet at two doubled spaces. The first item's final space turns hard because the
  // second item is a space, and the one after "c" turns hard because " d" follows.
  EXPECT_TRUE(html.contains("<div>a &nbsp;b &lt;&amp;&gt;&nbsp; c&nbsp; d</div>")) << html.constData();
  EXPECT_TRUE(CSS(data).contains("<p>a &nbsp;b &lt;&amp;&gt;&nbsp; c&nbsp; d</p>")) << CSS(data).constData();
}

// An empty line made with line breaks (Shift+Enter) writes one break of its own only where it ends its
// paragraph; before the next line's break it writes none, so the page shows one empty line, not two.
TEST(RVHTMLWriter, AnEmptyLineWritesOneBreak) {
  // The expected strings are complete bodies, so a break too many fails just as one too few does.
  struct Case {
    const char* name;
    std::vector<std::pair<QString, bool>> lines;  // text, starts with a line break (else a paragraph)
    const char* classic;
    const char* css;
  } cases[] = {
      {"between two lines", {{"a", false}, {"", true}, {"b", true}}, "<div>a<br><br>b</div>", "<p>a<br><br>b</p>"},
      {"first line", {{"", false}, {"b", true}}, "<div><br>b</div>", "<p><br>b</p>"},
      {"last line", {{"a", false}, {"", true}}, "<div>a<br><br></div>", "<p>a<br><br></p>"},
      {"empty paragraph", {{"", false}}, "<div><br></div>", "<p><br></p>"},
  };
  auto style = MakeStyle(1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THTMLData data(style.get());
    for (const auto& [text, br] : c.lines) {
      // The first line opens a paragraph with style 0. A later line is added with -1, and SetBR
      // below turns it into a new line of the same paragraph.
      data.AddNL(text, 0, br || data.ItemCount() > 0 ? -1 : 0);
      if (br) data.GetItem(data.ItemCount() - 1)->SetBR(true);
      else if (data.ItemCount() > 1) data.GetItem(data.ItemCount() - 1)->SetSameAsPrev(false);
    }
    EXPECT_EQ(BodyOf(Classic(data, {rvsoDefault0Style})).toStdString(), c.classic);
    // The CSS writer ends a paragraph with a line end; the classic writer adds none, so its body
    // is compared as it is.
    EXPECT_EQ(BodyOf(CSS(data)).toStdString(), std::string(c.css) + "\r\n");
  }
}

TEST(RVHTMLWriter, TabsWriteSpacesOrTheirLeader) {
  // A tab of 8 becomes four pairs of an ordinary and a hard space, and a width of 0 is written the
  // same way as 8. A leader is repeated instead of the spaces: "-=" for a width of 3 gives two
  // whole copies, four characters, and is not cut at three.
  const struct {
    int spacesInTab;
    const char* leader;
    QByteArray expected;
  } cases[] = {
      {8, "", " &nbsp; &nbsp; &nbsp; &nbsp;"},
      {0, "", " &nbsp; &nbsp; &nbsp; &nbsp;"},
      {8, ".", "........"},
      {3, "-=", "-=-="},
  };
  for (const auto& c : cases) {
    auto style = MakeStyle(1, 1);
    style->SpacesInTab = c.spacesInTab;
    THTMLData data(style.get());
    data.AddNL(QStringLiteral("a"), 0, 0);
    data.AddTab(0, -1);
    // The cast relies on the order of the calls: the text is item 0 and the tab is item 1.
    static_cast<TRVTabItemInfo*>(data.GetItem(1))->Leader = QString::fromLatin1(c.leader);
    data.AddNL(QStringLiteral("b"), 0, -1);
    EXPECT_TRUE(Classic(data, {rvsoDefault0Style}).contains("<div>a" + c.expected + "b</div>"))
        << c.spacesInTab << c.leader;
  }
  // A hidden tab is not shown with CSS; its style attribute is CSS, not a rule block.
  auto style = MakeStyle(1, 1);
  THTMLData data(style.get());
  data.AddNL(QStringLiteral("a"), 0, 0);
  data.AddTab(0, -1);
  static_cast<TRVTabItemInfo*>(data.GetItem(1))->Hidden = true;
  EXPECT_TRUE(CSS(data).contains("<span style=\"display: none\"> &nbsp; &nbsp; &nbsp; &nbsp;</span>"));
}

std::unique_ptr<TGraphic> Picture(const char* kind, int width, int height) {
  return tavrino::rv::test::MakePicture(kind, width, height, QColor(200, 40, 40));
}

class RVHTMLFiles : public ::testing::Test {
 protected:
  // Files left by an earlier run would push the numbering past img1 and show up in Files(), so the
  // folder is removed before it is made again. Nothing deletes it after the test.
  void SetUp() override {
    // The folder carries the test's name, which keeps the tests of this fixture apart. The closing
    // slash is needed because file names are appended to Dir directly.
    Dir = tavrino::test::TempRoot() + QStringLiteral("/html-") +
          QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) + u'/';
    QDir(Dir).removeRecursively();
    QDir().mkpath(Dir);
  }
  // Sorted by name, so the lists can be compared with a fixed order.
  QStringList Files() const { return QDir(Dir).entryList(QDir::Files, QDir::Name); }
  QString Dir;
};

TEST_F(RVHTMLFiles, PicturesAreWrittenBesideThePage) {
  auto style = MakeStyle(1, 1);
  THTMLData data(style.get());
  data.AddNL(QStringLiteral("pictures"), 0, 0);
  data.AddPictureEx("", Picture("png", 30, 15), -1, rvvaBaseline);
  data.AddPictureEx("", Picture("jpg", 48, 24), -1, rvvaMiddle);
  data.AddPictureEx("", Picture("bmp", 10, 20), -1, rvvaBaseline);
  // Item 0 is the text, which makes the bitmap item 3.
  auto* stretched = static_cast<TRVGraphicItemInfo*>(data.GetItem(3));
  // Suppresses the size of this one picture although the export asks for sizes with
  // rvsoImageSizes.
  stretched->NoHTMLImageSize = true;
  stretched->Alt = QStringLiteral("say \"hi\"");
  const QByteArray html = HTMLOf(data, {false, {rvsoImageSizes, rvsoDefault0Style}, Dir});
  EXPECT_TRUE(html.contains("<img width=30 height=15 hspace=1 vspace=1 src=\"img1.png\">")) << html.constData();
  EXPECT_TRUE(html.contains("<img align=middle width=48 height=24 hspace=1 vspace=1 src=\"img2.jpg\">"));
  EXPECT_TRUE(html.contains("<img alt=\"say &quot;hi&quot;\" hspace=1 vspace=1 src=\"img3.jpg\">")) << "no size";
  // PNG and JPEG pictures keep their format, while the bitmap is written as a JPEG file.
  EXPECT_EQ(Files(), QStringList({"img1.png", "img2.jpg", "img3.jpg"}));
  EXPECT_EQ(QImage(Dir + QStringLiteral("img3.jpg")).size(), QSize(10, 20));
  // A width set on the item is written in spite of NoHTMLImageSize. The height is not scaled along
  // with it: the picture is 10 by 20, and the page says 20 by 20, not 20 by 40.
  stretched->ImageWidth = 20;
  EXPECT_TRUE(HTMLOf(data, {false, {rvsoImageSizes, rvsoOverrideImages}, Dir}).contains("width=20 height=20 alt="));
  // The CSS writer gives every picture an alternative text and its layout as CSS.
  stretched->Spacing = 2;
  stretched->BorderWidth = 1;
  stretched->BorderColor = 0x0000FF;
  // Without rvsoOverrideImages this export takes new file numbers after those already in the
  // folder, so the expected strings below stop at "img".
  const QByteArray css = HTMLOf(data, {true, {rvsoXHTML}, Dir});
  EXPECT_TRUE(css.contains("<img alt=\"\" style=\"vertical-align: middle; padding : 1px;\" src=\"img")) << css.constData();
  EXPECT_TRUE(css.contains("style=\"padding : 2px; border : #ff0000 solid 1px;\" src=\"img")) << css.constData();
}

// A shift in percent of the picture's height rounds to the nearest pixel, both ways.
TEST_F(RVHTMLFiles, PercentShiftOfAPictureRoundsToTheNearestPixel) {
  auto style = MakeStyle(1, 1);
  THTMLData data(style.get());
  data.AddPictureEx("", Picture("png", 30, 15), 0, rvvaBaseline);
  auto* picture = static_cast<TRVGraphicItemInfo*>(data.GetItem(0));
  struct TCase {
    int Shift;
    const char* Declaration;
  };
  // The picture is 15 pixels high. 50 percent is 7.5 and becomes 8, and -50 percent becomes -8, so
  // halves go away from zero. 33 percent is 4.95 and becomes 5, where cutting off the fraction
  // would give 4; 20 percent is exactly 3.
  for (const TCase& c : {TCase{50, "vertical-align : 8px;"}, TCase{-50, "vertical-align : -8px;"},
                         TCase{33, "vertical-align : 5px;"}, TCase{20, "vertical-align : 3px;"}}) {
    picture->VShift = c.Shift;
    const QByteArray html = HTMLOf(data, {true, {rvsoOverrideImages}, Dir});
    EXPECT_TRUE(html.contains(QByteArray("style=\"") + c.Declaration)) << c.Shift << html.constData();
  }
}

TEST_F(RVHTMLFiles, EachBulletImageIsSavedOncePerColour) {
  auto style = MakeStyle(1, 2);
  // The image is fully transparent and JPEG has no transparency, so the paragraph's background is
  // drawn into the file. One image on two backgrounds therefore needs two files.
  style->ParaStyles().Items(1)->Background.Color = 0x00FF00;
  // Declared before the document, so the list outlives the items that are given its address.
  TCustomImageList list(8, 8);
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  list.Add(image);
  THTMLData data(style.get());
  data.AddNL(QStringLiteral("a"), 0, 0);
  data.AddBulletEx("", 0, &list, -1);
  data.AddBulletEx("", 0, &list, -1);
  data.AddHotspotEx("", 0, 0, &list, -1);
  data.AddNL(QStringLiteral("b"), 0, 1);
  data.AddBulletEx("", 0, &list, -1);
  static_cast<TRVBulletItemInfo*>(data.GetItem(1))->Alt = QStringLiteral("a \"b\"");
  const QByteArray html = HTMLOf(data, {true, {}, Dir});
  EXPECT_EQ(Files(), QStringList({"img1.jpg", "img2.jpg"})) << html.constData();
  // Two bullets and a hotspot stand in the paragraph without the green background and share one
  // file; only the bullet after "b" needs the second.
  EXPECT_EQ(html.count("src=\"img1.jpg\""), 3);
  EXPECT_EQ(html.count("src=\"img2.jpg\""), 1);
  // JPEG loses some precision, so the check accepts a range of green and not an exact value.
  EXPECT_EQ(QImage(Dir + QStringLiteral("img2.jpg")).pixelColor(4, 4).green() > 200, true) << "drawn on green";
  EXPECT_TRUE(html.contains("alt=\"a &quot;b&quot;\"")) << html.constData();
  EXPECT_TRUE(html.contains("<img  style=\"padding : 1px;\" alt=\"\" src=\"img1.jpg\">")) << html.constData();
}

TEST(RVHTMLWriter, CSSDocument) {
  auto style = MakeStyle(2, 2);
  style->TextStyles().Items(1)->Style = fsItalic;
  // The outline level picks the heading tag: 2 gives h2 where an ordinary paragraph gives p.
  style->ParaStyles().Items(1)->OutlineLevel = 2;
  THTMLData data(style.get());
  data.AddNL(QStringLiteral("plain"), 0, 0);
  data.AddNL(QStringLiteral("italic"), 1, -1);
  data.AddNL(QStringLiteral("title"), 0, 1);
  data.AddNL(QStringLiteral("cleared"), 0, 0);
  data.GetItem(3)->SetClearRight(true);
  const QByteArray html = CSS(data);
  EXPECT_TRUE(html.startsWith("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n<html><head>"))
      << html.constData();
  // Paragraph style 0 and text style 0 are written without a class here. Inside the heading below,
  // the same text style 0 does get its own span.
  EXPECT_TRUE(html.contains("<p>plain<span class=rvts1>italic</span></p>")) << html.constData();
  EXPECT_TRUE(html.contains("<h2 class=rvps1><span class=rvts0>title</span></h2>"));
  EXPECT_TRUE(html.contains("<p style=\"clear: right;\">cleared</p>"));
  EXPECT_TRUE(html.contains("<style type=\"text/css\">\r\n<!--\r\nbody {\r\n  margin: 2px 3px 4px 1px;\r\n}\r\n"));
  EXPECT_TRUE(html.contains("span.rvts1")) << "the style sheet's rules";
  EXPECT_TRUE(CSS(data, {rvsoXHTML})
                  .contains("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                            "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\r\n"
                            "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n<head>"));
  EXPECT_TRUE(CSS(data, {rvsoMarkersAsText})
                  .startsWith("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
                              "\"http://www.w3.org/TR/html4/strict.dtd\">\r\n<html><head>"));
  EXPECT_TRUE(CSS(data, {rvsoXHTML}).contains("<span class=\"rvts1\">italic</span>"));

  // Inline mode has no style sheet, so the body margins and the styles of the runs move into style
  // attributes.
  const QByteArray inlined = CSS(data, {rvsoInlineCSS});
  EXPECT_FALSE(inlined.contains("<style")) << inlined.constData();
  EXPECT_TRUE(inlined.contains("<body style=\"margin: 2px 3px 4px 1px;\">")) << inlined.constData();
  EXPECT_TRUE(inlined.contains("<span style=\"")) << "every run carries its declarations";
  // Extra styles are given as rules and cannot be put into an attribute. They bring the style
  // element back, holding nothing else.
  THTMLCall extra{true, {rvsoInlineCSS}};
  extra.ExtraStyles = QStringLiteral("p { color: red }");
  EXPECT_TRUE(HTMLOf(data, extra).contains("<style type=\"text/css\">\r\n<!--\r\np { color: red }\r\n-->\r\n</style>"));

  // With an external sheet only the body rule stays in the page. The other rules are left to the
  // linked file, but the class names are still written because that file's rules need them.
  THTMLCall external{true, {}};
  external.ExternalCSS = QStringLiteral("x.css");
  const QByteArray linked = HTMLOf(data, external);
  EXPECT_TRUE(linked.contains("<style type=\"text/css\">\r\n<!--\r\nbody {\r\n  margin: 2px 3px 4px 1px;\r\n}\r\n-->\r\n"
                              "</style>\r\n<link type=\"text/css\" href=\"x.css\" rel=\"stylesheet\">\r\n"))
      << linked.constData();
  EXPECT_TRUE(linked.contains("class=rvts1"));
}

TEST(RVHTMLWriter, ListsNestInTheirItems) {
  auto style = MakeListStyle();
  THTMLData data(style.get());
  // The levels go down one step at a time to "subsub", back to 0, and then straight to 2 for
  // "deep", so both a normal descent and a skipped level are covered. The last item changes to
  // another list.
  const struct {
    int list, level;
    const char* text;
  } items[] = {{0, 0, "one"}, {0, 1, "sub"}, {0, 2, "subsub"}, {0, 0, "two"}, {0, 2, "deep"}, {1, 0, "dot"}};
  for (const auto& item : items) {
    // The marker is an item of its own and starts the paragraph; the text joins it with -1.
    data.SetListMarkerInfo(-1, item.list, item.level, 1, 0, false);
    data.AddNL(QString::fromLatin1(item.text), 0, -1);
  }
  data.AddNL(QStringLiteral("after"), 0, 0);
  QByteArray html = BodyOf(CSS(data, {rvsoXHTML}));
  html.replace("\r\n", "");
  // With attributes and line ends removed, only the nesting of the tags is compared.
  static const QRegularExpression attributes(QStringLiteral(" (style|class)=\"[^\"]*\""));
  html = QString::fromLatin1(html).remove(attributes).toLatin1();
  // A nested list must sit inside an li, as HTML allows no list directly within another. "deep"
  // skips level 1, so an empty item is written there to hold its list.
  EXPECT_EQ(html,
            "<ol><li>one<ol><li>sub<ol><li>subsub</li></ol></li></ol></li><li>two<ol><li><ol><li>deep</li></ol></li>"
            "</ol></li></ol><ul><li>dot</li></ul><p>after</p>");
  // Markers as text start ordinary paragraphs.
  EXPECT_TRUE(CSS(data, {rvsoMarkersAsText}).contains("\"><span class=bullet0>1.</span>one</p>"));
  EXPECT_TRUE(Classic(data, {rvsoMarkersAsText, rvsoDefault0Style}).contains("1.</font>one</div>"))
      << Classic(data, {rvsoMarkersAsText, rvsoDefault0Style}).constData();
}

// A list paragraph written with its marker as text keeps its page break and its clearing of floats, whether
// its paragraph style is the default one or is referred to by class.
TEST(RVHTMLWriter, MarkersAsTextKeepTheirParagraphsBreaks) {
  auto style = MakeListStyle();
  // Adds a style so that paragraph number 1 can be used in the loop.
  style->ParaStyles().Add();
  for (const int paraNo : {0, 1})
    for (const bool pageBreak : {false, true}) {
      SCOPED_TRACE(testing::Message() << "paragraph style " << paraNo << (pageBreak ? ", page break" : ", clear"));
      THTMLData data(style.get());
      data.AddNL(QStringLiteral("before"), 0, paraNo);
      data.SetListMarkerInfo(-1, 0, 0, 1, paraNo, false);
      data.AddNL(QStringLiteral("item"), 0, -1);
      // Item 1 is the marker. It is the first item of its paragraph, and the page break and the
      // clearing are set there.
      if (pageBreak)
        data.GetItem(1)->SetPageBreakBefore(true);
      else
        data.GetItem(1)->SetClearRight(true);
      const QByteArray html = BodyOf(CSS(data, {rvsoMarkersAsText}));
      // Searches backwards from the marker's text, which finds the tag of the paragraph around it
      // and not that of "before".
      const qsizetype open = html.lastIndexOf("<p", html.indexOf("1.</span>item"));
      ASSERT_GE(open, 0) << html.constData();
      const QByteArray tag = html.mid(open, html.indexOf('>', open) - open);
      EXPECT_TRUE(tag.contains(pageBreak ? "page-break-before: always;" : "clear: right;")) << html.constData();
      // Browsers ignore a repeated attribute, so a second style attribute would lose its
      // declarations without a trace.
      EXPECT_EQ(tag.count("style="), 1) << html.constData();
      EXPECT_EQ(tag.contains("class=rvps1"), paraNo == 1) << html.constData();
    }
}

// XHTML list items carry no number, so a line between two items of a numbered list must not end the list:
// the numbering would start again at 1 after it. The line stays inside the item before it.
TEST(RVHTMLWriter, ALineInANumberedListKeepsTheNumberingInXHTML) {
  auto style = MakeListStyle();
  THTMLData data(style.get());
  data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  data.AddNL(QStringLiteral("one"), 0, -1);
  // The line comes between two items that share the same list and level.
  data.AddBreak();
  data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  data.AddNL(QStringLiteral("two"), 0, -1);
  data.AddNL(QStringLiteral("after"), 0, 0);
  QByteArray html = BodyOf(CSS(data, {rvsoXHTML}));
  html.replace("\r\n", "");
  // The value attribute is not in this pattern, so a number written on an XHTML item would stay in
  // the text and fail the comparison.
  static const QRegularExpression attributes(QStringLiteral(" (style|class|size|color|width|align|noshade)=\"[^\"]*\""));
  html = QString::fromLatin1(html).remove(attributes).toLatin1();
  EXPECT_EQ(html, "<ol><li>one<hr /></li><li>two</li></ol><p>after</p>");
  // HTML 4 numbers its items: there the line may stand between two lists.
  const QByteArray html4 = CSS(data);
  EXPECT_TRUE(html4.contains("<li value=2")) << html4.constData();
}

// A numbered list interrupted by a paragraph is written as two lists; XHTML 1.1 has neither value nor start,
// so the first item after the paragraph sets the list counter in its style, and so does an item whose number
// is not the browser's next one (a list starting at 5, a sub-list resumed under a stand-in item).
TEST(RVHTMLWriter, AListResumedAfterAParagraphGoesOnCountingInXHTML) {
  auto style = MakeListStyle();
  THTMLData data(style.get());
  // Adds one numbered paragraph. Only the last call asks for a reset with a start number; the
  // others continue the count of their level.
  auto item = [&](int level, const char* text, int startFrom = 1, bool reset = false) {
    data.SetListMarkerInfo(-1, 0, level, startFrom, 0, reset);
    data.AddNL(QString::fromLatin1(text), 0, -1);
  };
  item(0, "one");
  item(0, "two");
  data.AddNL(QStringLiteral("between"), 0, 0);
  item(0, "three");
  item(0, "four");
  item(1, "four.one");
  data.AddNL(QStringLiteral("again"), 0, 0);
  item(1, "four.two");
  item(0, "five");
  data.AddNL(QStringLiteral("new"), 0, 0);
  item(0, "ten", 10, true);
  QByteArray html = BodyOf(CSS(data, {rvsoXHTML}));
  html.replace("\r\n", "");
  // Unlike in the tests above, style is not removed, because the counter is written there.
  static const QRegularExpression otherAttributes(QStringLiteral(" (class|size|color|width|align|noshade)=\"[^\"]*\""));
  html = QString::fromLatin1(html).remove(otherAttributes).toLatin1();
  // Cuts a style attribute down to its counter declaration. An attribute without one is left
  // alone, which is how list-style-type of the empty outer item stays visible.
  static const QRegularExpression otherDeclarations(QStringLiteral("style=\"[^\"]*(counter-set: list-item \\d+)[^\"]*\""));
  html = QString::fromLatin1(html).replace(otherDeclarations, QStringLiteral("style=\"\\1\"")).toLatin1();
  // "three" needs the counter because a new ol starts at 1, while "four" simply follows it.
  // "four.two" is the second item of its level and is nested in an empty outer item. The browser
  // counts that outer item as 1 and would number the next one 2, so "five" sets the counter to 5.
  EXPECT_EQ(html.toStdString(),
            "<ol><li>one</li><li>two</li></ol><p>between</p>"
            "<ol><li style=\"counter-set: list-item 3\">three</li><li>four<ol><li>four.one</li></ol></li></ol>"
            "<p>again</p>"
            "<ol><li style=\"list-style-type: none\"><ol><li style=\"counter-set: list-item 2\">four.two</li></ol>"
            "</li><li style=\"counter-set: list-item 5\">five</li></ol><p>new</p>"
            "<ol><li style=\"counter-set: list-item 10\">ten</li></ol>");
  // HTML 4 numbers every item itself.
  const QByteArray html4 = CSS(data);
  EXPECT_FALSE(html4.contains("counter-set")) << html4.constData();
  EXPECT_TRUE(html4.contains("<li value=3")) << html4.constData();
}

TEST_F(RVHTMLFiles, ImageMarkersShowTheirImageFile) {
  auto style = MakeListStyle();
  TCustomImageList images(6, 6);
  QImage image(6, 6, QImage::Format_RGB32);
  image.fill(Qt::red);
  images.Add(image);
  // The same picture is added twice, yet the two places in the list get a file each.
  images.Add(image);
  TRVListLevel& level = *style->ListStyles().Items(1)->Levels.Items(0);
  // With this type the item's number chooses the image: item 1 shows the first, item 2 the second,
  // and item 3 finds none in a list of two and is written without a style.
  level.ListType = rvlstImageListCounter;
  level.SetImageList(&images);
  THTMLData data(style.get());
  for (int i = 0; i < 3; ++i) {
    data.SetListMarkerInfo(-1, 1, 0, 1, 0, false);
    data.AddNL(QStringLiteral("x"), 0, -1);
  }
  const QByteArray css = HTMLOf(data, {true, {}, Dir});
  EXPECT_EQ(css.count("<li value=1 style=\"list-style-image: url('img1.jpg')\">"), 1) << css.constData();
  EXPECT_EQ(css.count("<li value=2 style=\"list-style-image: url('img2.jpg')\">"), 1) << "the counter picks the image";
  EXPECT_EQ(css.count("<li value=3>"), 1) << "no image for the third";
  EXPECT_EQ(Files(), QStringList({"img1.jpg", "img2.jpg"}));
  // Inline declarations of the paragraph and of the list item share the one style attribute.
  const QByteArray inlined = HTMLOf(data, {true, {rvsoInlineCSS}, Dir});
  EXPECT_EQ(inlined.count(" list-style-image: url('img3.jpg');\">"), 1) << inlined.constData();
  EXPECT_FALSE(inlined.contains("\" style=\""));
  EXPECT_TRUE(HTMLOf(data, {true, {rvsoMarkersAsText}, Dir}).contains("<img alt=\"\" src=\"img5.jpg\">"));
}

TEST(RVHTMLWriter, BodyDeclarationsOfTheBackground) {
  auto style = MakeStyle(1, 1);
  THTMLData data(style.get());
  data.AddNL(QStringLiteral("a"), 0, 0);
  TRVBackground background(false);
  background.Image = Picture("bmp", 4, 4);
  const QString dir = tavrino::test::TempRoot() + QStringLiteral("/html-background/");
  QDir().mkpath(dir);
  // The tiled case ends with the closing brace, which shows that no size or position follows. The
  // other two add one declaration of their own after the attachment.
  const struct {
    TBackgroundStyle style;
    const char* declarations;
  } cases[] = {
      {bsTiledAndScrolled, "background-repeat: repeat;\r\n  background-attachment: scroll;\r\n}"},
      {bsStretched, "background-repeat: no-repeat;\r\n  background-attachment: fixed;\r\n  background-size: 100% 100%;"},
      {bsTopRight, "background-attachment: fixed;\r\n  background-position: top right;"},
  };
  for (const auto& c : cases) {
    background.Style = c.style;
    // This folder is not emptied and each case exports into it again, so rvsoOverrideImages is
    // needed to keep the name img1.jpg.
    THTMLCall call{true, {rvsoOverrideImages}, dir};
    call.Color = 0x0000FF;
    call.Background = &background;
    const QByteArray html = HTMLOf(data, call);
    EXPECT_TRUE(html.contains("  background-color: #ff0000;\r\n  background-image: url(\"img1.jpg\");\r\n"))
        << html.constData();
    EXPECT_TRUE(html.contains(c.declarations)) << html.constData();
  }
  background.Style = bsTiled;
  THTMLCall classic{false, {rvsoOverrideImages}, dir};
  classic.Color = 0x0000FF;
  classic.Background = &background;
  EXPECT_TRUE(HTMLOf(data, classic).contains("<body bgcolor=\"#ff0000\" background=\"img1.jpg\" bgproperties=fixed "));
  // The same call is reused for the CSS writer. Inside a style attribute the URL is put in single
  // quotes, because double quotes would end the attribute; the style sheet above uses double ones.
  classic.Options.Include(rvsoInlineCSS);
  classic.CSS = true;
  EXPECT_TRUE(HTMLOf(data, classic).contains("background-image: url('img1.jpg');"));
}

TEST(RVHTMLWriter, EncodingsOfChineseText) {
  auto style = MakeStyle(1, 1);
  style->DefCodePage = 936;
  style->TextStyles().Items(0)->Charset = GB2312_CHARSET;
  THTMLData data(style.get());
  // The last character lies outside the 16-bit range and takes two QChar units. It must come out
  // as one reference, &#128512;, which is 0x1F600, and not as one for each half.
  const QString text = QStringLiteral("中文 Ünïcode €ト") + QString::fromUcs4(U"\U0001F600");
  data.AddNL(text, 0, 0);
  const QByteArray utf8 = CSS(data, {rvsoUTF8});
  EXPECT_TRUE(utf8.contains("content=\"text/html; charset=UTF-8\"")) << utf8.constData();
  EXPECT_TRUE(utf8.contains("<p>" + text.toUtf8() + "</p>"));
  const QByteArray gb = CSS(data);
  EXPECT_TRUE(gb.contains("content=\"text/html; charset=gb2312\""));
  // What GBK holds is written in it, the rest as references to whole characters.
  const QByteArray expected = UnicodeToCodePage(936, QStringLiteral("中文")) + " &#220;n&#239;code " +
                              UnicodeToCodePage(936, QStringLiteral("€ト")) + "&#128512;";
  EXPECT_TRUE(gb.contains("<p>" + expected + "</p>")) << gb.constData();
}

TEST_F(RVHTMLFiles, BadInputAnswersFalse) {
  // A document without a style cannot be exported: both writers must answer false and write
  // nothing at all.
  THTMLData none(nullptr);
  // Starts as true, so a false afterwards proves that the export has set it.
  bool ok = true;
  EXPECT_TRUE(HTMLOf(none, {false, {}}, &ok).isEmpty());
  EXPECT_FALSE(ok);
  EXPECT_TRUE(HTMLOf(none, {true, {}}, &ok).isEmpty());
  EXPECT_FALSE(ok);
  int no = 0;
  TColor color;
  EXPECT_FALSE(none.SaveHTML(Dir + QStringLiteral("a.htm"), {}, {}, {}, clNone, no, 0, 0, 0, 0, nullptr));
  EXPECT_TRUE(Files().isEmpty()) << "no file is made for nothing";

  auto style = MakeStyle(1, 1);
  THTMLData data(style.get());
  data.AddNL(QStringLiteral("a"), 0, 0);
  const QString missing = Dir + QStringLiteral("missing/a.htm");
  // The writer does not create a folder that is not there; it reports failure.
  EXPECT_FALSE(data.SaveHTML(missing, {}, {}, {}, clNone, no, 0, 0, 0, 0, nullptr));
  EXPECT_FALSE(data.SaveHTMLEx(missing, {}, {}, {}, {}, {}, {}, clNone, color, no, 0, 0, 0, 0, nullptr));
  // A picture that cannot be written fails the export.
  data.AddPictureEx("", Picture("png", 3, 3), -1, rvvaBaseline);
  // The page itself still goes to the stream when its picture cannot be saved, so only the result
  // tells the caller about the loss.
  EXPECT_TRUE(HTMLOf(data, {false, {}, Dir + QStringLiteral("missing/")}, &ok).startsWith("<html>"));
  EXPECT_FALSE(ok);
  EXPECT_TRUE(data.SaveHTML(Dir + QStringLiteral("a.htm"), {}, {}, {}, clNone, no, 0, 0, 0, 0, nullptr));
}

}  // namespace

namespace {

// A root document that reports its progress and adds code around paragraphs.
class TReportingData : public THTMLData {
 public:
  using THTMLData::THTMLData;
  // Keeps the reports in the order they arrive, as the test checks the first and the last ones.
  std::vector<std::pair<TRVProgressStage, int>> Reports;
  bool IsAssignedOnProgress() override { return true; }
  // Reports of other long operations are dropped, so they cannot get in front of or behind those
  // of the HTML export.
  void DoProgress(TRVLongOperation operation, TRVProgressStage stage, uint8_t percent) override {
    if (operation == rvloHTMLWrite) Reports.emplace_back(stage, percent);
  }
  // The mark shows which side of the paragraph, which item and which writer asked for it: "[0c" is
  // the start at item 0 with CSS, "]1" the end at item 1 in the classic page.
  QString GetParaHTMLCode(TCustomRVData*, int itemNo, bool paraStart, bool css) override {
    return QStringLiteral("%1%2%3").arg(paraStart ? "[" : "]").arg(itemNo).arg(css ? "c" : "");
  }
};

TEST(RVHTMLWriter, ProgressOverMoreThanAThousandItems) {
  auto style = MakeStyle(1, 1);
  // The two counts sit on either side of the limit: 1000 items are written without a report, and
  // one more turns the reports on.
  for (int count : {1000, 1001}) {
    TReportingData data(style.get());
    for (int i = 0; i < count; ++i) data.AddNL(QStringLiteral("x"), 0, 0);
    Classic(data);
    if (count == 1000) {
      EXPECT_TRUE(data.Reports.empty());
      continue;
    }
    ASSERT_FALSE(data.Reports.empty());
    EXPECT_EQ(data.Reports.front().first, rvpstgStarting);
    EXPECT_EQ(data.Reports.back().first, rvpstgEnding);
    // The export reaches 100 percent while still running, and the ending stage is a separate
    // report after it.
    EXPECT_EQ(data.Reports[data.Reports.size() - 2], std::make_pair(rvpstgRunning, 100));
  }
}

TEST(RVHTMLWriter, ParagraphCodeHyperlinksAndHints) {
  auto style = MakeStyle(2, 1);
  // Makes text style 1 a hyperlink style, so item 0 gets its target from WriteHyperlink.
  style->TextStyles().Items(1)->Jump = true;
  TReportingData data(style.get());
  data.AddNL(QStringLiteral("go"), 1, 0);
  data.AddNL(QStringLiteral("tip"), 0, 0);
  data.GetItem(1)->Hint = QStringLiteral("say \"x\"");
  const QByteArray classic = Classic(data, {rvsoDefault0Style});
  // The code before a paragraph stands outside its tag. The ampersand of the target is escaped
  // because it is inside an attribute.
  EXPECT_TRUE(classic.contains("[0<div><a href=\"https://example.com/?a=1&amp;b=go\">"));
  EXPECT_TRUE(classic.contains("</a></div>]0[1<div><span title=\"say &quot;x&quot;\">tip</span></div>]1"))
      << classic.constData();
  const QByteArray css = CSS(data);
  // The CSS writer ends the paragraph's line before the closing mark is added, whereas the classic
  // page has the marks right against the div tags.
  EXPECT_TRUE(css.contains("[0c<p><a class=rvts1 href=\"https://example.com/?a=1&amp;b=go\">go</a></p>\r\n]0c"
                           "[1c<p><span title=\"say &quot;x&quot;\">tip</span></p>\r\n]1c"))
      << css.constData();
}

}  // namespace
