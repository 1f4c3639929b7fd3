// The DOCX writer read back by an independent program: every document here is saved as DOCX, all files go
// through one LibreOffice run, and what LibreOffice understood is compared with the document written. Its
// rendering of each first page is kept as test-output/docx_<name>.png.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSizeF>
#include <cstdlib>
#include <functional>
#include <map>

#include "../document/rvreadbackcheck.h"
#include "../format/rvrtfimporthost.h"
#include "flatodt.h"
#include "gif/gifimage.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvpictures.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/style/rvlistinfo.h"
#include "rvnotefixture.h"
#include "rvviewerhost.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace docxreadback {

using tavrino::test::FlatOdt;

// Shared by the hook set in New and the link check in CharacterFormatting, so that a link's
// expected target can be worked out from its text alone.
const QString kLinkBase = QStringLiteral("http://example.com/");

// One document and its read-back: a Build function fills the viewer, SetUpTestSuite saves it and
// loads Odt, and the tests compare the two. Members are destroyed in reverse order, so the header
// and footer data, which are built on the viewer's style sheet, go before the viewer.
struct Written {
  std::unique_ptr<TViewer> Viewer;
  std::vector<std::unique_ptr<TImportRVData>> HeadersAndFooters;
  FlatOdt Odt;
  // Builders start here, since the viewer is null until then. A second call on the same entry
  // replaces the viewer and its content.
  TViewer& New() {
    Viewer = std::make_unique<TViewer>();
    // A hyperlink's target is made from the item's own text: the item "link" goes out as kLinkBase
    // + "link".
    Viewer->OnWriteHyperlink = [](TCustomDaruZade*, int, TCustomRVData* data, int itemNo, TRVSaveFormat,
                                  QString& target, QString&) { target = kLinkBase + data->GetItemTextW(itemNo); };
    return *Viewer;
  }
};

// Keyed by the name that is also the stem of the saved file and of the rendering. Inserting into a
// std::map leaves references to other entries valid, so a Written& stays good while more documents
// are added. Looking up an unknown name with [] adds an empty entry.
std::map<QString, Written>& Documents() {
  static std::map<QString, Written> documents;
  return documents;
}
// Keyed by the plain document name, without the "-rtf" that the files on disk carry.
std::map<QString, FlatOdt>& RTFOdts() {
  static std::map<QString, FlatOdt> odts;
  return odts;
}
// Non-empty means that the shared preparation failed; SetUp then fails each test with this text. A
// later failure overwrites an earlier one.
QString& ConversionError() {
  static QString error;
  return error;
}

// The last argument of AddNL decides the paragraph: 0 or more starts one in that paragraph style,
// -1 continues the current one. The nine items therefore make five paragraphs, the first being
// "Plain Latin Bold red". CharacterFormatting takes its expected values from the style sheet, so a
// style can be changed here without touching the test.
void BuildCharacters(Written& w) {
  TViewer& v = w.New();
  TRVStyle& s = *v.StyleSheet;
  SetFont(s, 0, QStringLiteral("Arial"), 10, clWindowText, 0);
  // Colours hold red in the low byte, so 0x0000FF is red and 0xFF0000 is blue.
  SetFont(s, 1, QStringLiteral("Times New Roman"), 14, 0x0000FF, fsBold);
  SetFont(s, 2, QStringLiteral("Courier New"), 12, 0x008000, fsItalic | fsUnderline);
  SetFont(s, 3, QStringLiteral("Arial"), 9, 0xFF0000, fsStrikeOut).SubSuperScriptType = rvsssSubscript;
  SetFont(s, 4, QStringLiteral("Arial"), 11, 0x808000, 0).SubSuperScriptType = rvsssSuperScript;
  SetFont(s, 5, QStringLiteral("SimSun"), 16, 0x00C0FF, 0).Charset = GB2312_CHARSET;
  SetFont(s, 6, QStringLiteral("Arial"), 10, 0xFF0000, fsUnderline).Jump = true;
  v.AddNL(QStringLiteral("Plain Latin "), 0, 0);
  v.AddNL(QStringLiteral("Bold red"), 1, -1);
  v.AddNL(QStringLiteral("Italic underlined"), 2, 0);
  v.AddNL(QStringLiteral("struck"), 3, -1);
  v.AddNL(QStringLiteral("up"), 4, -1);
  v.AddNL(QStringLiteral("中文字幕"), 5, 0);
  v.AddNL(QStringLiteral(" and Latin"), 0, -1);
  // The characters & and < have to be escaped in XML; written raw they would break the document
  // part.
  v.AddNL(QStringLiteral("A&B <c>"), 0, 0);
  // The link has a paragraph to itself because the test expects that paragraph's list of links to
  // hold exactly this one.
  v.AddNL(QStringLiteral("link"), 6, 0);
}

// The style index given to AddNL ties each text to its formatting: 0 to 3 are the alignments, 4
// the indents and spacing, 5 the tab stops. ParagraphFormatting looks paragraphs up by these
// texts, so they must stay distinct and match the ones named there.
void BuildParagraphs(Written& w) {
  TViewer& v = w.New();
  TRVStyle& s = *v.StyleSheet;
  SetFont(s, 0, QStringLiteral("Arial"), 10, clWindowText, 0);
  while (s.ParaStyles().Count() < 6) s.ParaStyles().Add();
  const TRVAlignment alignments[] = {rvaLeft, rvaRight, rvaCenter, rvaJustify};
  for (int i = 0; i < 4; ++i) s.ParaStyles().Items(i)->Alignment = alignments[i];
  TParaInfo& indented = *s.ParaStyles().Items(4);
  // Lengths are in pixels at 96 to the inch: 48 is read back as 0.5 inch, 24 as 0.25, 96 as 1 and
  // the 12 of space before as 0.125.
  indented.LeftIndent = 48;
  indented.FirstIndent = 24;
  indented.RightIndent = 96;
  indented.SetSpaceBefore(12);
  indented.SetSpaceAfter(24);
  TParaInfo& tabs = *s.ParaStyles().Items(5);
  tabs.Tabs.Add()->SetPosition(96);
  tabs.Tabs.Add()->SetPosition(192);
  v.AddNL(QStringLiteral("left"), 0, 0);
  v.AddNL(QStringLiteral("right"), 0, 1);
  v.AddNL(QStringLiteral("centre"), 0, 2);
  // Comes back as a paragraph without text, which the test drops from both lists before comparing
  // them.
  v.AddBreak();
  v.AddNL(QStringLiteral("justified text"), 0, 3);
  v.AddNL(QStringLiteral("indented"), 0, 4);
  // The five items from here on form one paragraph, found by the test as "a\tb\tc"; its two tabs
  // go with the stops at 1 and 2 inches.
  v.AddNL(QStringLiteral("a"), 0, 5);
  v.AddTab(0, -1);
  v.AddNL(QStringLiteral("b"), 0, -1);
  v.AddTab(0, -1);
  v.AddNL(QStringLiteral("c"), 0, -1);
}

// The expectations are in ExpectTheListFixture, so texts, levels and order have to change there
// and here together.
void BuildLists(Written& w) {
  TViewer& v = w.New();
  TRVStyle& s = *v.StyleSheet;
  SetFont(s, 0, QStringLiteral("Arial"), 10, clWindowText, 0);
  TRVListInfo& numbered = *s.ListStyles().Add();
  for (int k = 0; k < 2; ++k) {
    TRVListLevel& level = *numbered.Levels.Add();
    level.ListType = rvlstDecimal;
    // The index in the format picks the list level whose number is inserted: level 0 gives "1."
    // and "2.", level 1 gives "1.1." for the item "one.one".
    level.FormatString = k == 0 ? QStringLiteral("%0:s.") : QStringLiteral("%0:s.%1:s.");
    level.LeftIndent = 24 * (k + 1);
  }
  // Added second, so this list style has index 1, which the two bullet rows of the table refer to.
  TRVListLevel& bullet = *s.ListStyles().Add()->Levels.Add();
  bullet.ListType = rvlstBullet;
  bullet.LeftIndent = 24;
  const struct {
    int list, level;
    const char* text;
  } items[] = {{0, 0, "one"}, {0, 1, "one.one"}, {0, 0, "two"}, {1, 0, "bullet"}, {1, 0, "bullet two"}};
  v.AddNL(QStringLiteral("before"), 0, 0);
  for (const auto& item : items) {
    v.AddNL(QString::fromLatin1(item.text), 0, 0);
    // The marker goes to the paragraph just added, so the last index has to be taken after AddNL.
    v.Data().SetListMarkerInfo(v.Data().ItemCount() - 1, item.list, item.level, 1, 0, false);
  }
  v.AddNL(QStringLiteral("after"), 0, 0);
}

// A plain filled bitmap: PictureSizes looks at dimensions, not at pixels. Ownership passes to the
// caller and on to AddPictureEx.
std::unique_ptr<TGraphic> Picture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(200, 40, 40));
  return std::make_unique<TBitmap>(image);
}

void BuildPictures(Written& w) {
  TViewer& v = w.New();
  SetFont(*v.StyleSheet, 0, QStringLiteral("Arial"), 10, clWindowText, 0);
  v.AddNL(QStringLiteral("pictures"), 0, 0);
  // With -1 the three pictures join the paragraph of the text; the test expects one paragraph with
  // three frames in this order.
  v.AddPictureEx("", Picture(10, 20), -1, rvvaBaseline);
  v.AddPictureEx("", Picture(10, 20), -1, rvvaBaseline);
  // The second picture has the same 10 x 20 bitmap as the first but is shown at 40 x 30, so the
  // read-back tells the item's size from the bitmap's.
  auto* stretched = static_cast<TRVGraphicItemInfo*>(v.Data().GetItem(v.Data().ItemCount() - 1));
  stretched->ImageWidth = 40;
  stretched->ImageHeight = 30;
  v.AddPictureEx("", Picture(96, 48), -1, rvvaBaseline);
}

// A strip of two frames the viewer animates (red, then blue) and a GIF of two frames (green, then yellow),
// 96 x 96 pixels a frame. The strip has moved on to its second frame; each picture still goes out as one
// frame at a frame's size: the strip's first, the GIF's first as the viewer shows it.
void BuildAnimated(Written& w) {
  TViewer& v = w.New();
  SetFont(*v.StyleSheet, 0, QStringLiteral("Arial"), 10, clWindowText, 0);
  v.AddNL(QStringLiteral("animated"), 0, 0);
  QImage strip(192, 96, QImage::Format_RGB32);
  strip.fill(Qt::red);
  // The temporary painter is destroyed at the end of this statement, so painting has ended before
  // the strip is copied into the bitmap.
  QPainter(&strip).fillRect(96, 0, 96, 96, Qt::blue);
  v.AddPictureEx("", std::make_unique<TBitmap>(strip), -1, rvvaBaseline);
  auto* animated = static_cast<TRVGraphicItemInfo*>(v.Data().GetItem(v.Data().ItemCount() - 1));
  // The size is that of one frame, not of the bitmap: 192 pixels of strip at 96 a frame give two
  // frames.
  animated->ImageWidth = 96;
  animated->ImageHeight = 96;
  animated->Interval = 10;
  animated->UpdateAnimator(&v.Data());
  // Moves on to the blue frame, so a writer that took the current frame instead of the first would
  // be caught by the test's count of blue pixels. The animator may be null, hence the check.
  if (animated->Animator()) animated->Animator()->ChangeFrame();
  // The GIF is encoded in memory with gif::TGIFImage and then loaded into the viewer's own
  // TGIFImage, so the picture takes the path of a real GIF file.
  gif::TGIFImage frames;
  for (const QColor colour : {QColor(Qt::green), QColor(Qt::yellow)}) {
    QImage frame(96, 96, QImage::Format_RGB32);
    frame.fill(colour);
    frames.Add(frame);
  }
  QByteArray gifBytes;
  QBuffer buffer(&gifBytes);
  buffer.open(QIODevice::WriteOnly);
  frames.SaveToStream(buffer);
  auto gif = std::make_unique<TGIFImage>();
  gif->LoadFromBytes(gifBytes);
  v.AddPictureEx("", std::move(gif), -1, rvvaBaseline);
}

// An image of an image list, 48 x 32 pixels: inside a new metafile in RTF, a media file in DOCX.
TCustomImageList& ImageListOfMagenta() {
  // Static because the item is given the list's address, which has to stay good while the
  // documents exist. The image is added on the first call; later calls return the same list.
  static TCustomImageList list(48, 32);
  if (list.Count() == 0) {
    QImage image(48, 32, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    list.Add(image);
  }
  return list;
}

void BuildImageList(Written& w) {
  TViewer& v = w.New();
  SetFont(*v.StyleSheet, 0, QStringLiteral("Arial"), 10, clWindowText, 0);
  v.AddNL(QStringLiteral("image list"), 0, 0);
  // Image 0 of the list, placed in the paragraph of the text, as ExpectPicturesReadBack expects a
  // single paragraph.
  v.Data().AddBulletEx("", 0, &ImageListOfMagenta(), -1);
}

// The documents also written as RTF (their read-back under the name + "-rtf", pictures as rtf_<name>.png).
const QStringList kAlsoAsRTF = {QStringLiteral("animated"), QStringLiteral("imagelist")};

void BuildHeadersAndFooters(Written& w) {
  TViewer& v = w.New();
  SetFont(*v.StyleSheet, 0, QStringLiteral("Arial"), 10, clWindowText, 0);
  v.AddNL(QStringLiteral("Body text"), 0, 0);
  // Adds the header and footer flag while keeping the options already set.
  v.RTFOptions = v.RTFOptions | rvrtfSaveHeaderFooter;
  auto header = std::make_unique<TImportRVData>(v.StyleSheet.get());
  header->AddNL(QStringLiteral("页眉 header"), 0, 0);
  auto footer = std::make_unique<TImportRVData>(v.StyleSheet.get());
  footer->AddNL(QStringLiteral("Footer text"), 0, 0);
  // The viewer is given plain pointers, while w.HeadersAndFooters keeps the objects alive until
  // after saving. Moving the unique_ptrs into the vector does not move the objects they point to.
  v.RTFReadProperties().SetHeader(header.get(), rvhftNormal);
  v.RTFReadProperties().SetFooter(footer.get(), rvhftNormal);
  w.HeadersAndFooters.push_back(std::move(header));
  w.HeadersAndFooters.push_back(std::move(footer));
}

// Everything stays in one paragraph. The footnote comes before the endnote, and the test reads the
// notes back in that order.
void BuildNotes(Written& w) {
  TViewer& v = w.New();
  SetFont(*v.StyleSheet, 0, QStringLiteral("Arial"), 10, clWindowText, 0);
  v.AddNL(QStringLiteral("Noted"), 0, 0);
  AddMarkedNote<TRVFootnoteItemInfo>(v.Data(), QStringLiteral("脚注 footnote text"));
  v.AddNL(QStringLiteral(" and"), 0, -1);
  AddMarkedNote<TRVEndnoteItemInfo>(v.Data(), QStringLiteral("Endnote text"));
}

// Hebrew from another writer's RTF, bold, then italic in a larger size: readers take the complex-script
// twins of these properties for such text.
void BuildHebrew(Written& w) {
  TViewer& v = w.New();
  SetFont(*v.StyleSheet, 0, QStringLiteral("Arial"), 10, clWindowText, 0);
  // The bold text and the italic 16-point text need text styles of their own, which this mode lets
  // the import add to the sheet.
  v.RTFReadProperties().SetTextStyleMode(rvrsAddIfNeeded);
  QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset177 Arial;}}\\f0\\rtlch\\ab\\b "
                   "\\u1513?\\u1500?\\u1493?\\u1501?\\par\\plain\\f0\\rtlch\\i\\fs32 \\u1488?\\u1489?\\par}";
  QBuffer in(&rtf);
  in.open(QIODevice::ReadOnly);
  if (!v.LoadRTFFromStream(in)) ConversionError() = QStringLiteral("the Hebrew RTF does not load");
}

// The work is done once for the suite; the tests then read the shared maps and do no saving or
// converting themselves.
class RVDocXReadBack : public ::testing::Test {
 public:
  // Builds the documents, saves them, converts the files in one call and loads the results, in
  // that order. Any failure ends up in ConversionError, because a static set-up has no single test
  // to fail.
  static void SetUpTestSuite() {
    auto& docs = Documents();
    BuildCharacters(docs[QStringLiteral("characters")]);
    BuildParagraphs(docs[QStringLiteral("paragraphs")]);
    BuildLists(docs[QStringLiteral("lists")]);
    BuildPictures(docs[QStringLiteral("pictures")]);
    BuildHeadersAndFooters(docs[QStringLiteral("headers")]);
    BuildNotes(docs[QStringLiteral("notes")]);
    BuildHebrew(docs[QStringLiteral("hebrew")]);
    BuildAnimated(docs[QStringLiteral("animated")]);
    BuildImageList(docs[QStringLiteral("imagelist")]);
    // Each rendered as test-output/docx_<name>.png too.
    for (const auto& [name, doc] : RegisteredReadBackDocuments()) {
      // Registered documents share the map with those built above, so their names must differ from
      // these: New would replace the viewer already there.
      TViewer& v = docs[name].New();
      SetFont(*v.StyleSheet, 0, QStringLiteral("Arial"), 10, clWindowText, 0);
      doc.Build(v.Data(), *v.StyleSheet);
      v.Format();
    }
    const QString dir = tavrino::test::OutputPath(QStringLiteral("docx-readback"));
    QDir().mkpath(dir);
    QStringList files;
    for (auto& [name, w] : docs) {
      const QString file = dir + u'/' + name + QStringLiteral(".docx");
      // The loop goes on after a failed save; the check after both save loops then stops the run
      // before the conversion.
      if (!w.Viewer->SaveDocX(file, false)) ConversionError() = QStringLiteral("SaveDocX failed: ") + name;
      files << file;
    }
    for (const QString& name : kAlsoAsRTF) {
      // The "-rtf" keeps the outputs apart: animated.docx and animated.rtf would both be converted
      // to animated.odt in the same directory.
      const QString file = dir + u'/' + name + QStringLiteral("-rtf.rtf");
      if (!docs[name].Viewer->SaveRTF(file, false)) ConversionError() = QStringLiteral("SaveRTF failed: ") + name;
      files << file;
    }
    if (!ConversionError().isEmpty()) return;
    QString error;
    if (!tavrino::test::ConvertToODT(files, dir, error)) {
      ConversionError() = error;
      return;
    }
    // The second path is where the rendering of the first page goes; ExpectPicturesReadBack builds
    // the same path again to load it.
    for (auto& [name, w] : docs)
      if (!w.Odt.LoadPackage(dir + u'/' + name + QStringLiteral(".odt"),
                             tavrino::test::OutputPath(QStringLiteral("docx_") + name + QStringLiteral(".png"))))
        ConversionError() = QStringLiteral("unreadable ODF package: ") + name;
    for (const QString& name : kAlsoAsRTF)
      if (!RTFOdts()[name].LoadPackage(dir + u'/' + name + QStringLiteral("-rtf.odt"),
                                       tavrino::test::OutputPath(QStringLiteral("rtf_") + name + QStringLiteral(".png"))))
        ConversionError() = QStringLiteral("unreadable ODF package: ") + name + QStringLiteral("-rtf");
  }
  // Empties the maps while the test program is still running instead of leaving the viewers to
  // static destruction at exit. Each entry must have a viewer by now, since the pointer is
  // followed unchecked; a test that looks up a misspelt name would add an entry without one.
  static void TearDownTestSuite() {
    for (auto& [name, w] : Documents()) w.Viewer->Data().Clear();
    Documents().clear();
    RTFOdts().clear();
  }
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on documents
    // that were not read.
    if (!ConversionError().isEmpty()) FAIL() << ConversionError().toStdString();
  }
};

// Walks the items of the source document and finds, for each, the run LibreOffice has at the same
// place, then compares properties. Runs need not be cut where the items are.
TEST_F(RVDocXReadBack, CharacterFormatting) {
  Written& w = Documents()[QStringLiteral("characters")];
  TCustomRVData& data = w.Viewer->Data();
  // Must be fatal: the paragraph index and the offsets below are valid in the read-back only if
  // both sides have the same paragraphs.
  ASSERT_EQ(OdtParagraphs(w.Odt), DocumentParagraphs(data));
  // Starts at -1 because the first item opens a paragraph and brings it to 0. The offset counts
  // characters within the paragraph: "Bold red" is looked up at 12, the length of "Plain Latin ".
  int paragraph = -1, offset = 0;
  for (int i = 0; i < data.ItemCount(); ++i) {
    if (data.IsParaStart(i)) {
      ++paragraph;
      offset = 0;
    }
    const QString text = data.GetItemTextW(i);
    SCOPED_TRACE(text.toStdString());
    const FlatOdt::Para& para = w.Odt.Paragraphs[size_t(paragraph)];
    const FlatOdt::Run* run = RunAt(para, offset);
    ASSERT_NE(run, nullptr);
    offset += int(text.size());
    const TFontInfo& f = *w.Viewer->StyleSheet->TextStyles().Items(data.GetItemStyle(i));
    // The first character decides for the whole item, so items must not be empty or mix scripts.
    // CJK ideographs start at U+4E00; the first one used here is U+4E2D.
    const bool asian = text.front().unicode() >= 0x4E00;
    // ODF keeps size, weight and style for Asian text in separate properties. Colour, underline,
    // strike-out and position have no such twins and are read directly.
    auto prop = [&](const char* latin, const char* cjk) { return w.Odt.TextProp(para, *run, asian ? cjk : latin); };
    if (!asian) {
      EXPECT_EQ(w.Odt.TextProp(para, *run, "style:font-name"), f.FontName);
    }
    EXPECT_EQ(prop("fo:font-size", "style:font-size-asian"), QString::number(f.Size) + QStringLiteral("pt"));
    const QString color = w.Odt.TextProp(para, *run, "fo:color");
    // A system colour has no fixed value to expect, so both no colour and black are accepted.
    if (f.Color == clWindowText)
      EXPECT_TRUE(color.isEmpty() || color == QStringLiteral("#000000")) << color.toStdString();
    else
      EXPECT_EQ(color, Hex(f.Color));
    // Both sides are reduced to a yes or no, so formatting that turns up where the style has none
    // fails as well.
    EXPECT_EQ(prop("fo:font-weight", "style:font-weight-asian") == QStringLiteral("bold"), (f.Style & fsBold) != 0);
    EXPECT_EQ(prop("fo:font-style", "style:font-style-asian") == QStringLiteral("italic"), (f.Style & fsItalic) != 0);
    const QString underline = w.Odt.TextProp(para, *run, "style:text-underline-style");
    EXPECT_EQ(!underline.isEmpty() && underline != QStringLiteral("none"), (f.Style & fsUnderline) != 0);
    const QString strike = w.Odt.TextProp(para, *run, "style:text-line-through-style");
    EXPECT_EQ(!strike.isEmpty() && strike != QStringLiteral("none"), (f.Style & fsStrikeOut) != 0);
    const QString pos = w.Odt.TextProp(para, *run, "style:text-position");
    // ODF writes the position as a word or as a percentage: "sub 58%" and "-33% 58%" are
    // subscript, "super 58%" and "33% 58%" superscript. A leading "0%" means neither, so it is
    // excluded below.
    EXPECT_EQ(pos.startsWith(u"sub") || pos.startsWith(u'-'), f.SubSuperScriptType == rvsssSubscript) << pos.toStdString();
    EXPECT_EQ(pos.startsWith(u"super") || (!pos.isEmpty() && pos[0].isDigit() && !pos.startsWith(u"0%")),
              f.SubSuperScriptType == rvsssSuperScript)
        << pos.toStdString();
    if (f.Jump) {
      EXPECT_EQ(para.Links, QStringList{kLinkBase + text});
    }
  }
}

TEST_F(RVDocXReadBack, ComplexScriptTextKeepsBoldItalicAndSize) {
  // Letters are counted instead of runs, so spaces and other characters do not matter. The sizes,
  // however, get one entry per run with Hebrew in it, so exactly two such runs are expected.
  const FlatOdt& odt = Documents()[QStringLiteral("hebrew")].Odt;
  int letters = 0, bold = 0, italic = 0;
  QStringList sizes;
  for (const FlatOdt::Para& para : odt.Paragraphs)
    for (const FlatOdt::Run& run : para.Runs) {
      // The range is alef to tav, U+05D0 to U+05EA.
      const auto hebrew = std::count_if(run.Text.begin(), run.Text.end(),
                                        [](QChar c) { return c.unicode() >= 0x05D0 && c.unicode() <= 0x05EA; });
      if (hebrew == 0) continue;
      letters += int(hebrew);
      if (odt.TextProp(para, run, "style:font-weight-complex") == QStringLiteral("bold")) bold += int(hebrew);
      if (odt.TextProp(para, run, "style:font-style-complex") == QStringLiteral("italic")) italic += int(hebrew);
      sizes << odt.TextProp(para, run, "style:font-size-complex");
    }
  EXPECT_EQ(letters, 6);
  EXPECT_EQ(bold, 4);
  EXPECT_EQ(italic, 2);
  // The RTF default size, then 16 points.
  EXPECT_EQ(sizes, QStringList({QStringLiteral("12pt"), QStringLiteral("16pt")}));
}

TEST_F(RVDocXReadBack, ParagraphFormatting) {
  Written& w = Documents()[QStringLiteral("paragraphs")];
  QStringList expected = DocumentParagraphs(w.Viewer->Data());
  expected.removeAll(QString());  // the line is a paragraph with no text of ours
  QStringList got = OdtParagraphs(w.Odt);
  got.removeAll(QString());
  ASSERT_EQ(got, expected);
  // Returns the first paragraph with exactly this text. On a miss it falls back to the first
  // paragraph, "left", whose properties do not meet the expectations below; the list is not empty,
  // as the comparison above has passed.
  auto find = [&](const char* text) -> const FlatOdt::Para& {
    for (const FlatOdt::Para& p : w.Odt.Paragraphs)
      if (p.Text() == QLatin1String(text)) return p;
    return w.Odt.Paragraphs.front();
  };
  // Each row holds a text and the two spellings accepted for its alignment, since ODF allows "end"
  // beside "right".
  const char* alignments[][3] = {{"right", "end", "right"}, {"centre", "center", "center"},
                                 {"justified text", "justify", "justify"}};
  for (const auto& a : alignments) {
    const QString align = w.Odt.ParaProp(find(a[0]), "fo:text-align");
    EXPECT_TRUE(align == QLatin1String(a[1]) || align == QLatin1String(a[2])) << a[0] << " " << align.toStdString();
  }
  const FlatOdt::Para& indented = find("indented");
  auto inches = [&](const char* name) { return tavrino::test::InchesOf(w.Odt.ParaProp(indented, name)); };
  EXPECT_NEAR(inches("fo:margin-left"), 0.5, 0.005);
  EXPECT_NEAR(inches("fo:text-indent"), 0.25, 0.005);
  EXPECT_NEAR(inches("fo:margin-right"), 1.0, 0.005);
  EXPECT_NEAR(inches("fo:margin-top"), 0.125, 0.005);
  EXPECT_NEAR(inches("fo:margin-bottom"), 0.25, 0.005);
  const std::vector<double> stops = w.Odt.TabStops(find("a\tb\tc"));
  // Fatal, because the two stops are indexed next.
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_NEAR(stops[0], 1.0, 0.005);
  EXPECT_NEAR(stops[1], 2.0, 0.005);
}

TEST_F(RVDocXReadBack, BulletsAndNumberedLists) {
  Written& w = Documents()[QStringLiteral("lists")];
  // The helper's fatal failures return from the helper alone; this wrapper ends the test too.
  ASSERT_NO_FATAL_FAILURE(ExpectTheListFixture(w.Odt));
}

TEST_F(RVDocXReadBack, PictureSizes) {
  Written& w = Documents()[QStringLiteral("pictures")];
  ASSERT_EQ(w.Odt.Paragraphs.size(), 1u);
  const std::vector<FlatOdt::Frame>& frames = w.Odt.Paragraphs[0].Frames;
  // Shown sizes in pixels, divided by 96 for inches: 40 x 30 becomes about 0.417 x 0.313. The
  // tolerance of 0.01 inch is just under one pixel.
  const double sizes[][2] = {{10, 20}, {40, 30}, {96, 48}};
  ASSERT_EQ(frames.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(frames[i].WidthInches, sizes[i][0] / 96, 0.01) << i;
    EXPECT_NEAR(frames[i].HeightInches, sizes[i][1] / 96, 0.01) << i;
  }
}

// Pixels of a colour in LibreOffice's rendering of the first page.
int ColourCount(const QImage& page, QRgb colour) {
  int n = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QRgb p = page.pixel(x, y);
      // Each channel may be off by up to 59, which allows for slight changes in rendering. White
      // paper and black text match none of the colours the tests count, as at least one channel is
      // 255 away.
      if (std::abs(qRed(p) - qRed(colour)) < 60 && std::abs(qGreen(p) - qGreen(colour)) < 60 &&
          std::abs(qBlue(p) - qBlue(colour)) < 60)
        ++n;
    }
  return n;
}

// What LibreOffice made of a document written as DOCX and as RTF: its one paragraph holds pictures of
// the sizes given (inches), and check looks at its rendering of the page.
void ExpectPicturesReadBack(const QString& name, const std::vector<QSizeF>& sizes,
                            const std::function<void(const QImage& page)>& check) {
  // The name has to be in kAlsoAsRTF; otherwise the lookup adds an empty FlatOdt and the paragraph
  // count fails.
  const std::pair<const char*, const FlatOdt*> reads[] = {{"docx", &Documents()[name].Odt}, {"rtf", &RTFOdts()[name]}};
  for (const auto& [format, odt] : reads) {
    SCOPED_TRACE(format);
    ASSERT_EQ(odt->Paragraphs.size(), 1u);
    const std::vector<FlatOdt::Frame>& frames = odt->Paragraphs[0].Frames;
    // Fatal, because frames is indexed by the positions in sizes.
    ASSERT_EQ(frames.size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
      EXPECT_NEAR(frames[i].WidthInches, sizes[i].width(), 0.02) << i;
      EXPECT_NEAR(frames[i].HeightInches, sizes[i].height(), 0.02) << i;
    }
    // Gives docx_animated.png or rtf_animated.png, the files written while the packages were
    // loaded.
    const QImage page(tavrino::test::OutputPath(QString::fromLatin1(format) + u'_' + name + QStringLiteral(".png")));
    ASSERT_FALSE(page.isNull());
    check(page.convertToFormat(QImage::Format_RGB32));
  }
}

TEST_F(RVDocXReadBack, AnimatedPicturesGoOutAsTheFrameTheyShow) {
  // A frame of 96 x 96 pixels is one inch square, while the whole strip would be two inches wide.
  // The counts of zero also catch a strip squeezed into one inch, as its blue half would still
  // show.
  ExpectPicturesReadBack(QStringLiteral("animated"), {QSizeF(1, 1), QSizeF(1, 1)}, [](const QImage& page) {
    EXPECT_GT(ColourCount(page, qRgb(255, 0, 0)), 100) << "the strip's first frame";
    EXPECT_EQ(ColourCount(page, qRgb(0, 0, 255)), 0) << "not its second, nor the whole strip";
    EXPECT_GT(ColourCount(page, qRgb(0, 255, 0)), 100) << "the GIF's first frame";
    EXPECT_EQ(ColourCount(page, qRgb(255, 255, 0)), 0);
  });
}

TEST_F(RVDocXReadBack, ImageListImagesKeepTheirSizeAndPixels) {
  // 48 x 32 pixels at 96 to the inch.
  ExpectPicturesReadBack(QStringLiteral("imagelist"), {QSizeF(0.5, 1.0 / 3)}, [](const QImage& page) {
    EXPECT_GT(ColourCount(page, qRgb(255, 0, 255)), 50);
  });
}

TEST_F(RVDocXReadBack, HeadersAndFooters) {
  Written& w = Documents()[QStringLiteral("headers")];
  // An exact comparison, so header or footer text that strayed into the body would fail here.
  EXPECT_EQ(OdtParagraphs(w.Odt), QStringList{QStringLiteral("Body text")});
  const QStringList hf = w.Odt.HeaderFooterTexts();
  EXPECT_TRUE(hf.contains(QStringLiteral("页眉 header"))) << hf.join(u'|').toStdString();
  EXPECT_TRUE(hf.contains(QStringLiteral("Footer text"))) << hf.join(u'|').toStdString();
}

TEST_F(RVDocXReadBack, FootnoteAndEndnote) {
  Written& w = Documents()[QStringLiteral("notes")];
  ASSERT_EQ(w.Odt.Paragraphs.size(), 1u);
  const QString body = w.Odt.Paragraphs[0].Text();
  EXPECT_TRUE(body.startsWith(QStringLiteral("Noted"))) << body.toStdString();
  EXPECT_TRUE(body.contains(QStringLiteral(" and"))) << body.toStdString();
  QStringList notes = w.Odt.NoteTexts();
  // Spaces around a note's text are dropped, and the checks below look at its end, which leaves
  // room for a mark in front of the text.
  for (QString& n : notes) n = n.trimmed();
  ASSERT_EQ(notes.size(), 2) << notes.join(u'|').toStdString();
  EXPECT_TRUE(notes[0].endsWith(QStringLiteral("脚注 footnote text"))) << notes[0].toStdString();
  EXPECT_TRUE(notes[1].endsWith(QStringLiteral("Endnote text"))) << notes[1].toStdString();
}

TEST_F(RVDocXReadBack, DocumentsOfOtherLayers) {
  for (const auto& [name, doc] : RegisteredReadBackDocuments()) {
    SCOPED_TRACE(name.toStdString());
    // The Check registered with a document gets the read-back of what its Build wrote; both are
    // found under the same name.
    doc.Check(Documents()[name].Odt);
  }
}

}  // namespace docxreadback
}  // namespace tavrino::rv::test
