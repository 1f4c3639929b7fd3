// The RTF writer read back by an independent program: every document here is written as RTF, all files
// go through one LibreOffice run to flat ODF, and what LibreOffice understood is compared with the
// document written.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <cmath>
#include <map>

#include "flatodt.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvpictures.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvgraphicitem.h"
#include "rvreadbackcheck.h"
#include "rvrtftestdata.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::test::MakeListStyle;
using tavrino::rv::test::MakeStyle;
using tavrino::rv::test::DocumentParagraphs;
using tavrino::rv::test::Hex;
using tavrino::rv::test::ExpectTheListFixture;
using tavrino::rv::test::OdtParagraphs;
using tavrino::rv::test::RunAt;
using tavrino::rv::test::SetFont;
using tavrino::rv::test::TRTFData;
using tavrino::test::FlatOdt;

namespace {

// NewData puts this prefix in front of each hyperlink's text, and CharacterFormatting expects the
// same prefix plus the item's text back, so both sides must go on using this one constant.
const QString kLinkBase = QStringLiteral("http://example.com/");

// One document on its whole way: a Build function fills Style and Data, the suite saves Data as
// RTF, and Odt takes what LibreOffice made of it. Data is built on a bare pointer to Style, so
// Style is declared first; members are destroyed in reverse order, which lets the style sheet
// outlive the document.
struct Written {
  std::unique_ptr<TRVStyle> Style;
  std::unique_ptr<TRTFData> Data;
  FlatOdt Odt;
  // The document over Style, its hyperlinks pointing below kLinkBase.
  TRTFData& NewData() {
    // Style must be set before this call, since the pointer is taken here. A second call drops the
    // earlier document.
    Data = std::make_unique<TRTFData>(Style.get());
    Data->LinkBase = kLinkBase;
    return *Data;
  }
};

// The documents of the run, by file name; filled once for the whole suite.
std::map<QString, Written>& Documents() {
  // A std::map keeps references to its entries valid while others are added, so a Written& may be
  // held during set-up. Looking up a name that was never built creates an entry whose Data is
  // null, so the tests must use exactly the names given in SetUpTestSuite.
  static std::map<QString, Written> documents;
  return documents;
}
// Empty means that every file was written, converted and loaded. SetUpTestSuite stores its failure
// here, and SetUp turns it into a failure of each test.
QString& ConversionError() {
  static QString error;
  return error;
}

// Gives each trait a text style of its own, so that a wrong property points to one item. Colours
// hold red in the low byte: 0x00C0FF has FF, C0 and 00 from the low byte up, and Hex makes
// "#ffc000" of it. In the AddNL calls a third argument of -1 continues the paragraph, while 0 or
// more starts one with that paragraph style; the eleven items make six paragraphs.
void BuildCharacters(Written& w) {
  w.Style = MakeStyle(1, 1);
  TRVStyle& s = *w.Style;
  SetFont(s, 0, QStringLiteral("Arial"), 10, clWindowText, 0);
  SetFont(s, 1, QStringLiteral("Times New Roman"), 14, 0x0000FF, fsBold);
  SetFont(s, 2, QStringLiteral("Courier New"), 12, 0x008000, fsItalic | fsUnderline);
  SetFont(s, 3, QStringLiteral("Arial"), 9, 0xFF0000, fsStrikeOut).SubSuperScriptType = rvsssSubscript;
  SetFont(s, 4, QStringLiteral("Arial"), 11, 0x808000, 0).SubSuperScriptType = rvsssSuperScript;
  TFontInfo& chinese = SetFont(s, 5, QStringLiteral("SimSun"), 16, 0x00C0FF, 0);
  chinese.Charset = GB2312_CHARSET;
  // DocumentParagraphs includes hidden text, so the word has to come back as text marked hidden,
  // not vanish.
  SetFont(s, 6, QStringLiteral("Arial"), 10, clWindowText, 0).Options.Include(rvteoHidden);
  SetFont(s, 7, QStringLiteral("Arial"), 10, 0xFF0000, fsUnderline).Jump = true;
  TRTFData& d = w.NewData();
  d.AddNL(QStringLiteral("Plain Latin "), 0, 0);
  d.AddNL(QStringLiteral("Bold red"), 1, -1);
  d.AddNL(QStringLiteral("Italic underlined"), 2, 0);
  d.AddNL(QStringLiteral("struck"), 3, -1);
  d.AddNL(QStringLiteral("up"), 4, -1);
  d.AddNL(QStringLiteral("中文字幕"), 5, 0);
  d.AddNL(QStringLiteral(" and Latin"), 0, -1);
  d.AddNL(QStringLiteral("visible "), 0, 0);
  d.AddNL(QStringLiteral("hidden"), 6, -1);
  // Braces and the backslash are RTF syntax; they come back as text only if the writer escapes
  // them.
  d.AddNL(QStringLiteral("{braces} \\ back"), 0, 0);
  // The link stands alone in its paragraph because the check compares the paragraph's whole list
  // of links with this single target.
  d.AddNL(QStringLiteral("link"), 7, 0);
}

// Distances are in pixels at 96 to the inch, which is what ParagraphFormatting converts back: the
// space before of 12 becomes 0.125 inch. The order of the AddNL calls matters too, as that test
// addresses paragraphs by number: 3 is the line, 5 the justified one, 6 the indented one and 7 the
// one with tabs.
void BuildParagraphs(Written& w) {
  w.Style = MakeStyle(1, 6);
  TRVStyle& s = *w.Style;
  SetFont(s, 0, QStringLiteral("Arial"), 10, clWindowText, 0);
  const TRVAlignment alignments[] = {rvaLeft, rvaRight, rvaCenter, rvaJustify};
  for (int i = 0; i < 4; ++i) s.ParaStyles().Items(i)->Alignment = alignments[i];
  TParaInfo& indented = *s.ParaStyles().Items(4);
  indented.LeftIndent = 48;   // half an inch
  indented.FirstIndent = 24;  // a quarter
  indented.RightIndent = 96;
  indented.SetSpaceBefore(12);
  indented.SetSpaceAfter(24);
  TParaInfo& tabs = *s.ParaStyles().Items(5);
  tabs.Tabs.Add()->SetPosition(96);
  tabs.Tabs.Add()->SetPosition(192);
  TRTFData& d = w.NewData();
  d.AddNL(QStringLiteral("left"), 0, 0);
  d.AddNL(QStringLiteral("right"), 0, 1);
  d.AddNL(QStringLiteral("centre"), 0, 2);
  // The line stands between two centred paragraphs to show that the second still gets its
  // alignment after the line has ended its own paragraph.
  d.AddBreak();
  d.AddNL(QStringLiteral("centred after a line"), 0, 2);
  d.AddNL(QStringLiteral("justified text"), 0, 3);
  d.AddNL(QStringLiteral("indented"), 0, 4);
  d.AddNL(QStringLiteral("a"), 0, 5);
  d.AddTab(0, -1);
  d.AddNL(QStringLiteral("b"), 0, -1);
  d.AddTab(0, -1);
  d.AddNL(QStringLiteral("c"), 0, -1);
}

// The texts, levels and kinds here must match the expectations in ExpectTheListFixture entry by
// entry. "two" returns to level 0 after "one.one", so going down a level and coming back are both
// covered.
void BuildLists(Written& w) {
  w.Style = MakeListStyle();
  SetFont(*w.Style, 0, QStringLiteral("Arial"), 10, clWindowText, 0);
  TRTFData& d = w.NewData();
  const struct {
    int list, level;
    const char* text;
  } items[] = {{0, 0, "one"}, {0, 1, "one.one"}, {0, 0, "two"}, {1, 0, "bullet"}, {1, 0, "bullet two"}};
  d.AddNL(QStringLiteral("before"), 0, 0);
  for (const auto& item : items) {
    // The marker opens the paragraph, so the text after it is added with -1 to join it; a
    // paragraph number of 0 or more would put the text into a paragraph of its own.
    d.SetListMarkerInfo(-1, item.list, item.level, 1, 0, false);
    d.AddNL(QString::fromLatin1(item.text), 0, -1);
  }
  d.AddNL(QStringLiteral("after"), 0, 0);
}

// Unnamed text and paragraph styles in the style sheet, each formatted differently: a reader that keeps
// one style per name would give every run the first style's look.
void BuildStyleSheet(Written& w) {
  w.Style = MakeStyle(3, 2);
  TRVStyle& s = *w.Style;
  SetFont(s, 0, QStringLiteral("Arial"), 12, 0x0080FF, fsBold | fsStrikeOut);
  SetFont(s, 1, QStringLiteral("Times New Roman"), 10, 0x000000, 0);
  SetFont(s, 2, QStringLiteral("Courier New"), 14, 0xFF0000, fsItalic);
  // All three text styles get the same default name on purpose, and the two paragraph styles below
  // share theirs, so only the formatting tells them apart.
  for (int j = 0; j < 3; ++j) s.TextStyles().Items(j)->StyleName = kDefaultFontStyleName;
  s.ParaStyles().Items(0)->Alignment = rvaCenter;
  s.ParaStyles().Items(1)->Alignment = rvaRight;
  for (int i = 0; i < 2; ++i) s.ParaStyles().Items(i)->StyleName = kDefaultParaStyleName;
  TRTFData& d = w.NewData();
  // The assignment replaces the default options of TRTFData, so the Unicode duplicate has to be
  // named again beside the style sheet.
  d.RTFOptions = rvrtfDuplicateUnicode | rvrtfSaveStyleSheet;
  d.AddNL(QStringLiteral("orange struck"), 0, 0);
  d.AddNL(QStringLiteral(" plain black"), 1, -1);
  d.AddNL(QStringLiteral("blue italic"), 2, 1);
  d.AddNL(QStringLiteral(" black again"), 1, -1);
}

// Makes a plain one-coloured picture of the given size: "bmp" gives the bitmap itself, "png" a
// PNG, and any other kind a JPEG, both filled from the bitmap through Assign.
std::unique_ptr<TGraphic> Picture(const char* kind, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(200, 40, 40));
  auto bitmap = std::make_unique<TBitmap>(image);
  if (QByteArray(kind) == "bmp") return bitmap;
  // One branch is converted to the base pointer explicitly because the two make_unique results
  // have no common type; the other then converts by itself.
  std::unique_ptr<TGraphic> g = QByteArray(kind) == "png" ? std::unique_ptr<TGraphic>(std::make_unique<TPngImage>())
                                                          : std::make_unique<TJPEGImage>();
  g->Assign(*bitmap);
  return g;
}

// Writes the same four pictures under different save options, so PictureSizes can expect equal
// frames from each variant. All of them are added with -1 and stay in the paragraph of the leading
// text.
void BuildPictures(Written& w, TRVRTFOptions options) {
  w.Style = MakeStyle(1, 1);
  SetFont(*w.Style, 0, QStringLiteral("Arial"), 10, clWindowText, 0);
  TRTFData& d = w.NewData();
  d.RTFOptions = options;
  d.AddNL(QStringLiteral("pictures"), 0, 0);
  d.AddPictureEx("", Picture("bmp", 10, 20), -1, rvvaBaseline);
  d.AddPictureEx("", Picture("bmp", 10, 20), -1, rvvaBaseline);
  // Fetches the picture just added, so this must come before the next AddPictureEx. The size set
  // here differs from the bitmap's 10 x 20 in both directions and in proportion, which shows
  // whether the stretch was written.
  auto* stretched = static_cast<TRVGraphicItemInfo*>(d.GetItem(d.ItemCount() - 1));
  stretched->ImageWidth = 40;
  stretched->ImageHeight = 30;
  d.AddPictureEx("", Picture("png", 30, 15), -1, rvvaBaseline);
  d.AddPictureEx("", Picture("jpg", 48, 24), -1, rvvaBaseline);
}

// Shares one LibreOffice conversion among all the tests, which only read the results afterwards.
class RVRTFReadBack : public ::testing::Test {
 public:
  // Runs once before the first test, in a fixed order: build all documents, save them, convert
  // them together, load the results. Each stage needs the one before it, and a failure is stored
  // in ConversionError for SetUp to report.
  static void SetUpTestSuite() {
    auto& docs = Documents();
    BuildCharacters(docs[QStringLiteral("characters")]);
    BuildParagraphs(docs[QStringLiteral("paragraphs")]);
    BuildLists(docs[QStringLiteral("lists")]);
    BuildStyleSheet(docs[QStringLiteral("stylesheet")]);
    BuildPictures(docs[QStringLiteral("pictures")], rvrtfDuplicateUnicode | rvrtfSavePngAsPng | rvrtfSaveJpegAsJpeg);
    BuildPictures(docs[QStringLiteral("pictures-binary")], rvrtfSavePicturesBinary);
    BuildPictures(docs[QStringLiteral("pictures-as-png")], rvrtfPNGInsteadOfBitmap);
    // A registered document starts with one text style and one paragraph style, to which its Build
    // may add more. Its name is also its file name and must differ from the seven above, since
    // docs[name] would otherwise replace one of them.
    for (const auto& [name, doc] : tavrino::rv::test::RegisteredReadBackDocuments()) {
      Written& w = docs[name];
      w.Style = MakeStyle(1, 1);
      SetFont(*w.Style, 0, QStringLiteral("Arial"), 10, clWindowText, 0);
      doc.Build(w.NewData(), *w.Style);
    }
    // Kept under test-output for a look at what was written and what LibreOffice made of it.
    const QString dir = tavrino::test::OutputPath(QStringLiteral("rtf-readback"));
    // The directory has to exist first, as SaveRTF returns false for a path in a missing one.
    QDir().mkpath(dir);
    QStringList files;
    for (auto& [name, w] : docs) {
      const QString file = dir + u'/' + name + QStringLiteral(".rtf");
      // The loop goes on after a failure, so with several of them the last name is the one
      // reported.
      if (!w.Data->SaveRTF(file, false, clNone, nullptr)) ConversionError() = QStringLiteral("SaveRTF failed: ") + name;
      files << file;
    }
    // One failed write stops the run here, before LibreOffice is started on an incomplete set of
    // files.
    if (!ConversionError().isEmpty()) return;
    QString error;
    if (!tavrino::test::ConvertToFlatODF(files, dir, error)) {
      ConversionError() = error;
      return;
    }
    // The converted file is expected beside the RTF under the same base name: "lists.rtf" gives
    // "lists.fodt".
    for (auto& [name, w] : docs)
      if (!w.Odt.Load(dir + u'/' + name + QStringLiteral(".fodt")))
        ConversionError() = QStringLiteral("unreadable flat ODF: ") + name;
  }
  static void TearDownTestSuite() { Documents().clear(); }

  // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may take every Odt
  // as loaded.
  void SetUp() override {
    if (!ConversionError().isEmpty()) FAIL() << ConversionError().toStdString();
  }
};

// One character from U+4E00 to U+9FFF is enough, such as 中 at U+4E2D. Text without any, the empty
// string included, counts as Latin.
bool IsCJK(const QString& text) {
  for (QChar c : text)
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
  return false;
}

TEST_F(RVRTFReadBack, CharacterFormatting) {
  Written& w = Documents()[QStringLiteral("characters")];
  // The paragraphs must agree before anything else is compared, because the loop uses paragraph
  // numbers and character offsets of the written document to find runs in LibreOffice's.
  ASSERT_EQ(OdtParagraphs(w.Odt), DocumentParagraphs(*w.Data));
  // Each text item against the run of LibreOffice that holds its first character.
  int paragraph = -1, offset = 0;
  // Keeps paragraph and offset in step with the items. The first item starts a paragraph and takes
  // the number from -1 to 0; "Plain Latin " has 12 characters, so "Bold red" is looked up at
  // offset 12 of paragraph 0.
  for (int i = 0; i < w.Data->ItemCount(); ++i) {
    if (w.Data->IsParaStart(i)) {
      ++paragraph;
      offset = 0;
    }
    const QString text = w.Data->GetItemTextW(i);
    SCOPED_TRACE(text.toStdString());
    const FlatOdt::Para& para = w.Odt.Paragraphs[size_t(paragraph)];
    const FlatOdt::Run* run = RunAt(para, offset);
    ASSERT_NE(run, nullptr);
    // Only the first two characters are compared, since LibreOffice may divide an item's text into
    // several runs.
    EXPECT_TRUE(run->Text.contains(text.left(2)));
    offset += static_cast<int>(text.size());
    const TFontInfo& f = *w.Style->TextStyles().Items(w.Data->GetItemStyle(i));
    const bool asian = IsCJK(text);
    // ODF keeps separate size, weight and slant properties for Asian text, so the item's script
    // decides which of the two names is read.
    auto prop = [&](const char* latin, const char* cjk) { return w.Odt.TextProp(para, *run, asian ? cjk : latin); };
    // LibreOffice may take the one font of a run as its western or its Asian font.
    EXPECT_TRUE(w.Odt.TextProp(para, *run, "style:font-name") == f.FontName ||
                w.Odt.TextProp(para, *run, "style:font-name-asian") == f.FontName);
    EXPECT_EQ(prop("fo:font-size", "style:font-size-asian"), QString::number(f.Size) + QStringLiteral("pt"));
    const QString color = w.Odt.TextProp(para, *run, "fo:color");
    // clWindowText is a system colour and not a fixed value, so a missing colour is accepted as
    // well as black.
    if (f.Color == clWindowText)
      EXPECT_TRUE(color.isEmpty() || color == QStringLiteral("#000000")) << color.toStdString();
    else
      EXPECT_EQ(color, Hex(f.Color));
    EXPECT_EQ(prop("fo:font-weight", "style:font-weight-asian") == QStringLiteral("bold"), (f.Style & fsBold) != 0);
    EXPECT_EQ(prop("fo:font-style", "style:font-style-asian") == QStringLiteral("italic"), (f.Style & fsItalic) != 0);
    const QString underline = w.Odt.TextProp(para, *run, "style:text-underline-style");
    EXPECT_EQ(!underline.isEmpty() && underline != QStringLiteral("none"), (f.Style & fsUnderline) != 0);
    const QString strike = w.Odt.TextProp(para, *run, "style:text-line-through-style");
    EXPECT_EQ(!strike.isEmpty() && strike != QStringLiteral("none"), (f.Style & fsStrikeOut) != 0);
    const QString position0 = w.Odt.TextProp(para, *run, "style:text-position");
    // ODF writes the position as a word or as a signed percentage followed by a font height. "sub
    // 58%" and "-33% 58%" count as subscript, "super 58%" and "33% 58%" as superscript, and "0%
    // 100%" as neither.
    const bool sub = position0.startsWith(u"sub") || position0.startsWith(u'-');
    const bool super = position0.startsWith(u"super") || (!position0.isEmpty() && position0[0].isDigit() &&
                                                           !position0.startsWith(u"0%"));
    EXPECT_EQ(sub, f.SubSuperScriptType == rvsssSubscript) << position0.toStdString();
    EXPECT_EQ(super, f.SubSuperScriptType == rvsssSuperScript) << position0.toStdString();
    EXPECT_EQ(w.Odt.TextProp(para, *run, "text:display") == QStringLiteral("none"), f.IsHidden());
    if (f.Jump) {
      EXPECT_EQ(para.Links, QStringList{kLinkBase + text});
    }
  }
}

// Each run keeps its own style's font, colour and weight, each paragraph its own alignment.
TEST_F(RVRTFReadBack, UnnamedStylesInTheStyleSheet) {
  Written& w = Documents()[QStringLiteral("stylesheet")];
  ASSERT_EQ(OdtParagraphs(w.Odt), DocumentParagraphs(*w.Data));
  // Expected values are written out instead of read from the style sheet. The first colour,
  // 0x0080FF in the document, appears as "#ff8000" because red is the low byte there.
  const struct {
    int Para;
    const char* Text;
    const char* Font;
    const char* Color;
    bool Bold, Italic, Struck;
    const char* Align;
  } runs[] = {
      {0, "orange struck", "Arial", "#ff8000", true, false, true, "center"},
      {0, " plain black", "Times New Roman", "#000000", false, false, false, "center"},
      {1, "blue italic", "Courier New", "#0000ff", false, true, false, "end"},
      {1, " black again", "Times New Roman", "#000000", false, false, false, "end"},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.Text);
    const FlatOdt::Para& para = w.Odt.Paragraphs[size_t(r.Para)];
    // The run is found by its exact text, leading space included. If LibreOffice merged two
    // neighbours or split one, nothing is found and the assertion below stops the test before the
    // iterator is used.
    const auto run = std::find_if(para.Runs.begin(), para.Runs.end(),
                                  [&](const FlatOdt::Run& x) { return x.Text == QLatin1String(r.Text); });
    ASSERT_NE(run, para.Runs.end());
    EXPECT_EQ(w.Odt.TextProp(para, *run, "style:font-name"), QLatin1String(r.Font));
    const QString color = w.Odt.TextProp(para, *run, "fo:color");
    EXPECT_TRUE(color == QLatin1String(r.Color) || (color.isEmpty() && QLatin1String(r.Color) == "#000000"))
        << color.toStdString();
    EXPECT_EQ(w.Odt.TextProp(para, *run, "fo:font-weight") == QStringLiteral("bold"), r.Bold);
    EXPECT_EQ(w.Odt.TextProp(para, *run, "fo:font-style") == QStringLiteral("italic"), r.Italic);
    const QString strike = w.Odt.TextProp(para, *run, "style:text-line-through-style");
    EXPECT_EQ(!strike.isEmpty() && strike != QStringLiteral("none"), r.Struck);
    const QString align = w.Odt.ParaProp(para, "fo:text-align");
    EXPECT_TRUE(align == QLatin1String(r.Align) || (QLatin1String(r.Align) == "end" && align == "right"))
        << align.toStdString();
  }
}

TEST_F(RVRTFReadBack, ParagraphFormatting) {
  Written& w = Documents()[QStringLiteral("paragraphs")];
  ASSERT_EQ(OdtParagraphs(w.Odt), DocumentParagraphs(*w.Data));
  // Each alignment may come back under its ODF name or under the older left and right.
  const char* alignments[][2] = {{"start", "left"}, {"end", "right"}, {"center", "center"}, {"justify", "justify"}};
  for (int i = 0; i < 4; ++i) {
    // The first three alignments sit in paragraphs 0 to 2, but the justified text is paragraph 5,
    // as the line and the second centred paragraph come between. Left may also be absent, being
    // the default.
    const QString align = w.Odt.ParaProp(w.Odt.Paragraphs[size_t(i < 3 ? i : 5)], "fo:text-align");
    EXPECT_TRUE(align == QLatin1String(alignments[i][0]) || align == QLatin1String(alignments[i][1]) ||
                (i == 0 && align.isEmpty()))
        << i << " " << align.toStdString();
  }
  // The line is an empty paragraph of its own; the paragraph after it keeps its alignment.
  EXPECT_EQ(w.Odt.ParaProp(w.Odt.Paragraphs[4], "fo:text-align"), QStringLiteral("center"));
  const FlatOdt::Para& indented = w.Odt.Paragraphs[6];
  // Pixels divided by 96 give the expected inches: 48 is 0.5, 24 is 0.25 and 96 is 1.0. The
  // tolerance of 0.005 leaves room for rounding in the unit LibreOffice writes.
  auto inches = [&](const char* name) { return tavrino::test::InchesOf(w.Odt.ParaProp(indented, name)); };
  EXPECT_NEAR(inches("fo:margin-left"), 0.5, 0.005);
  EXPECT_NEAR(inches("fo:text-indent"), 0.25, 0.005);
  EXPECT_NEAR(inches("fo:margin-right"), 1.0, 0.005);
  EXPECT_NEAR(inches("fo:margin-top"), 0.125, 0.005);
  EXPECT_NEAR(inches("fo:margin-bottom"), 0.25, 0.005);
  EXPECT_EQ(w.Odt.Paragraphs[7].Text(), QStringLiteral("a\tb\tc"));
  const std::vector<double> stops = w.Odt.TabStops(w.Odt.Paragraphs[7]);
  EXPECT_EQ(stops.size(), 2u);
  // The count is checked without ending the test, so the stops are read only when both exist.
  if (stops.size() == 2) {
    EXPECT_NEAR(stops[0], 1.0, 0.005);
    EXPECT_NEAR(stops[1], 2.0, 0.005);
  }
}

TEST_F(RVRTFReadBack, BulletsAndNumberedLists) {
  Written& w = Documents()[QStringLiteral("lists")];
  // An ASSERT inside a helper leaves only the helper. The wrapper ends this test as well, so the
  // paragraphs are not indexed below when their number may be wrong.
  ASSERT_NO_FATAL_FAILURE(ExpectTheListFixture(w.Odt));
  // Paragraph 1 is "one" and paragraph 4 is "bullet": the two lists must not be merged into one
  // list style.
  EXPECT_NE(w.Odt.Paragraphs[1].ListStyle, w.Odt.Paragraphs[4].ListStyle);
}

TEST_F(RVRTFReadBack, PictureSizes) {
  for (const char* name : {"pictures", "pictures-binary", "pictures-as-png"}) {
    SCOPED_TRACE(name);
    Written& w = Documents()[QString::fromLatin1(name)];
    // The pictures continue the paragraph of the text, so a second paragraph would mean that one
    // of them broke it.
    ASSERT_EQ(w.Odt.Paragraphs.size(), 1u);
    const std::vector<FlatOdt::Frame>& frames = w.Odt.Paragraphs[0].Frames;
    // 96 pixels an inch; the stretched copy at its stored 40 x 30.
    const double sizes[][2] = {{10, 20}, {40, 30}, {30, 15}, {48, 24}};
    ASSERT_EQ(frames.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      // A width of 30 pixels is 0.3125 inch. The tolerance of 0.01 inch is a little less than one
      // pixel, so a size that is off by a whole pixel fails.
      EXPECT_NEAR(frames[i].WidthInches, sizes[i][0] / 96, 0.01) << i;
      EXPECT_NEAR(frames[i].HeightInches, sizes[i][1] / 96, 0.01) << i;
    }
  }
}

// Hands each registered document's result to its own Check. With nothing registered the loop is
// empty and the test passes.
TEST_F(RVRTFReadBack, DocumentsOfOtherLayers) {
  for (const auto& [name, doc] : tavrino::rv::test::RegisteredReadBackDocuments()) {
    SCOPED_TRACE(name.toStdString());
    doc.Check(Documents()[name].Odt);
  }
}

}  // namespace
