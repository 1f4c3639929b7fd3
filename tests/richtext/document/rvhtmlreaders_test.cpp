// The HTML the writers produce, read by independent readers: the validating XML parser against the XHTML 1.1
// DTD, the SGML parser against the HTML 4.01 DTDs, the HTML parser for classic pages, and a browser that
// renders every page (all pages in one browser run).
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <map>

#include <unistd.h>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvpictures.h"
#include "richtext/document/rvback.h"
#include "richtext/document/rvbulletitem.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvtextitem.h"
#include "rvtestdata.h"
#include "rvreadbackcheck.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::test::MakeListStyle;
using tavrino::rv::test::TTestRVData;

namespace {

// The trailing slash is needed, because file names such as catalog.xml are appended directly.
const QString kDTDs = QStringLiteral("/usr/share/xml/w3c-sgml-lib/schema/dtd/");

// Hyperlinks lead to a page named after the item's text.
class TLinkData : public TTestRVData {
 public:
  using TTestRVData::TTestRVData;
  void WriteHyperlink(int, TCustomRVData* rvData, int itemNo, TRVSaveFormat, QString& target, QString&) override {
    // The & in the address must come out escaped in the markup. The text is taken from the rvData
    // passed in, since itemNo counts within that document, which can be a table cell.
    target = QStringLiteral("https://example.com/page?a=1&b=") + rvData->GetItemTextW(itemNo);
  }
};

std::unique_ptr<TGraphic> Picture(const char* kind, int width, int height, QColor color, bool line = true) {
  return tavrino::rv::test::MakePicture(kind, width, height, color, line);
}

// Data is built over a pointer to Style, so Style is declared first and destroyed after it. The
// bullet items keep the address of Images, so a filled TDocument must stay where it is.
struct TDocument {
  std::unique_ptr<TRVStyle> Style;
  std::unique_ptr<TLinkData> Data;
  TRVBackground Background{false};
  TCustomImageList Images{16, 16};
};

// Styles, a heading, links, a hint, lists, a tab, a line and pictures around the given text.
void Build(TDocument& doc, const QString& heading, const QStringList& lines, bool chinese) {
  // The caller must supply nine strings in lines. Strings 0 to 4 make running text and the link, 5
  // and 6 are the prefixes of the list items, 7 precedes the pictures and 8 closes the document. A
  // paragraph number of -1 in the calls below continues the current paragraph.
  doc.Style = MakeListStyle();
  TRVStyle& s = *doc.Style;
  while (s.TextStyles().Count() < 4) s.TextStyles().Add();
  s.TextStyles().Items(1)->Style = fsBold;
  s.TextStyles().Items(2)->Style = fsItalic;
  s.TextStyles().Items(2)->Color = 0x2020C0;
  // Text style 3 marks the links; the item made from lines[4] uses it.
  s.TextStyles().Items(3)->Jump = true;
  s.TextStyles().Items(3)->Color = 0xC00000;
  s.TextStyles().Items(3)->Style = fsUnderline;
  while (s.ParaStyles().Count() < 3) s.ParaStyles().Add();
  // Paragraph style 1 is for the heading, and style 2 is for the centred picture paragraph with
  // its own background.
  s.ParaStyles().Items(1)->OutlineLevel = 1;
  s.ParaStyles().Items(2)->Alignment = rvaCenter;
  s.ParaStyles().Items(2)->Background.Color = 0xE0F0FF;
  if (chinese) {
    // Pages saved without rvsoUTF8 are written in a code page, and 936 can hold the Chinese text.
    // The test decodes with the same number when it converts such pages.
    s.DefCodePage = 936;
    for (int i = 0; i < s.TextStyles().Count(); ++i) {
      s.TextStyles().Items(i)->Charset = GB2312_CHARSET;
      s.TextStyles().Items(i)->FontName = QStringLiteral("WenQuanYi Zen Hei");
    }
  }
  QImage bullet(16, 16, QImage::Format_ARGB32);
  bullet.fill(QColor(0, 160, 0));
  doc.Images.Add(bullet);
  doc.Background.Style = bsTiled;
  doc.Background.Image = Picture("jpg", 24, 24, QColor(250, 250, 235), false);

  doc.Data = std::make_unique<TLinkData>(doc.Style.get());
  TLinkData& d = *doc.Data;
  d.AddNL(heading, 0, 1);
  d.AddNamedCheckpointExTag(QStringLiteral("start"), false, int32_t{0});
  d.AddNL(lines[0], 0, 0);
  d.AddNL(lines[1], 1, -1);
  d.AddNL(lines[2], 2, -1);
  // Applies to the item added last, the one from lines[2]. The quotes and the & have to be escaped
  // when the hint is written into the page.
  d.GetItem(d.ItemCount() - 1)->Hint = QStringLiteral("a \"hint\" & more");
  d.AddNL(lines[3], 0, 0);
  d.AddNL(lines[4], 3, -1);
  // With the prefix "Number " this gives Number 1, Number 2, the nested Number 2.1, the plain
  // paragraph (-) and then Number 3. Only the second pass goes beyond the continue.
  for (int i = 0; i < 3; ++i) {
    d.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
    d.AddNL(lines[5] + QString::number(i + 1), 0, -1);
    if (i != 1) continue;
    d.SetListMarkerInfo(-1, 0, 1, 1, 0, false);
    d.AddNL(lines[5] + QStringLiteral("2.1"), 0, -1);
    // A paragraph between the items: the list goes on counting after it.
    d.AddNL(QStringLiteral("(-)"), 0, 0);
  }
  // These markers use the second list style, and their text is italic.
  for (int i = 0; i < 2; ++i) {
    d.SetListMarkerInfo(-1, 1, 0, 1, 0, false);
    d.AddNL(lines[6] + QString::number(i + 1), 2, -1);
  }
  d.AddNL(QStringLiteral("a"), 0, 0);
  d.AddTab(0, -1);
  d.AddNL(QStringLiteral("b"), 0, -1);
  d.AddBreakEx(2, rvbsLine, clNone);
  d.AddNL(lines[7], 0, 2);
  // The two pictures and the bullet are the images PictureSizes finds here: 40x30, 64x32 and
  // 16x16, in this order.
  d.AddPictureEx("", Picture("png", 40, 30, QColor(40, 120, 220)), -1, rvvaBaseline);
  d.AddPictureEx("", Picture("jpg", 64, 32, QColor(220, 120, 40)), -1, rvvaMiddle);
  d.AddBulletEx("", 0, &doc.Images, -1);
  d.AddNL(lines[8], 0, 0);
}

// A document another layer registered, over the list style sheet, on the page background of the others.
void BuildRegistered(TDocument& doc, const tavrino::rv::test::TReadBackDocument& registered) {
  // The registered builder gets both objects by reference, so they must exist before it is called.
  // The 24x24 background is set here because the test looks for it on every page.
  doc.Style = MakeListStyle();
  doc.Background.Style = bsTiled;
  doc.Background.Image = Picture("jpg", 24, 24, QColor(250, 250, 235), false);
  doc.Data = std::make_unique<TLinkData>(doc.Style.get());
  registered.Build(*doc.Data, *doc.Style);
}

// CSS selects SaveHTMLEx instead of SaveHTML. Together with Options it also decides which parser
// checks the page.
struct TOptionSet {
  const char* Name;
  bool CSS;
  TRVSaveOptions Options;
};

// The names become part of the file names and must be unique, or one page would overwrite another.
const TOptionSet kOptionSets[] = {
    {"classic", false, {}},
    {"classic-utf8", false, {rvsoUTF8}},
    {"classic-xhtml", false, {rvsoXHTML, rvsoUTF8}},
    {"css", true, {}},
    {"css-utf8", true, {rvsoUTF8}},
    {"css-inline", true, {rvsoInlineCSS, rvsoUTF8}},
    {"css-strict", true, {rvsoMarkersAsText, rvsoUTF8}},
    {"xhtml", true, {rvsoXHTML, rvsoUTF8}},
    {"xhtml-gb", true, {rvsoXHTML}},
    {"xhtml-inline", true, {rvsoXHTML, rvsoInlineCSS}},
};

QString Tool(const QString& name, const char* package) {
  const QString path = QStandardPaths::findExecutable(name);
  // A missing tool is recorded as a failure and an empty path is returned; the caller must not run
  // anything with it.
  if (path.isEmpty())
    ADD_FAILURE() << name.toStdString() << " is missing: install the package " << package << " (scripts/install-deps)";
  return path;
}

// ExitCode stays -1 unless the program ended normally, so a check for 0 also rules out a timeout
// and a crash.
struct TRun {
  int ExitCode = -1;
  QByteArray Out, Err;
};

TRun RunTool(const QString& program, const QStringList& arguments, const QStringList& environment = {}) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The split is at the first equals sign only: A=b=c sets A to b=c. The entries are added to the
  // inherited environment and replace variables of the same name.
  for (const QString& e : environment) env.insert(e.section(u'=', 0, 0), e.section(u'=', 1));
  p.setProcessEnvironment(env);
  p.start(program, arguments);
  TRun r;
  if (!p.waitForFinished(120000)) {
    // The second wait lets the killed process end before the QProcess object is destroyed.
    p.kill();
    p.waitForFinished();
    r.Err = "timed out";
    return r;
  }
  // The exit code means nothing after a crash, so a crash is reported as -1.
  r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.Out = p.readAllStandardOutput();
  r.Err = p.readAllStandardError();
  return r;
}

QString WithoutSpaces(QString s) {
  // HTML folds runs of white space, and a writer can break lines or use non-breaking spaces, so
  // texts are compared without any of them. U+00A0 is named separately because \s alone does not
  // match it here.
  s.remove(QRegularExpression(QStringLiteral("[\\s\\x{00A0}]")));
  return s;
}

// The text of the document's text items and labels in document order; the texts of the notes met on the way
// are gathered apart (footnotes, endnotes), found by walking the tree rather than through the document's lists.
void CollectText(TCustomRVData& d, bool markersAsText, QString& s, std::vector<TCustomRVData*>* notes) {
  // notes points to an array of two vectors, footnotes at 0 and endnotes at 1. The recursion
  // passes the same array on, so a note inside a table cell joins the others in document order.
  for (int i = 0; i < d.ItemCount(); ++i) {
    TCustomRVItemInfo* item = d.GetItem(i);
    // Sub-documents (table cells) in their order.
    std::unique_ptr<TRVStoreSubRVData> store;
    // store carries the state of the walk from rvdFirst to the rvdNext calls, so it must live as
    // long as the loop and start empty for each item. A null result ends the walk.
    for (TCustomRVData* sub = item->GetSubRVData(store, rvdFirst); sub; sub = item->GetSubRVData(store, rvdNext))
      CollectText(*sub, markersAsText, s, notes);
    // Text items are those with a style number of 0 or more; the special kinds are told apart by
    // other values such as rvsListMarker.
    if (item->StyleNo >= 0) s += d.GetItemTextW(i);
    if (item->StyleNo == rvsListMarker && markersAsText) s += static_cast<const TRVMarkerItemInfo*>(item)->DisplayString;
    if (const auto* label = dynamic_cast<const TRVLabelItemInfo*>(item)) s += label->Text();
    // The note is only recorded here, since its text belongs after the body and not at the place
    // of its reference.
    if (auto* seq = dynamic_cast<TRVSeqItemInfo*>(item); seq && seq->GetNoteDocument())
      notes[item->StyleNo == rvsFootnote ? 0 : 1].push_back(seq->GetNoteDocument());
  }
}

// The text as a reader of the page shows it: list numbers are the browser's, unless markers are written as
// text; the footnotes, then the endnotes, follow the body.
QString DocumentText(TCustomRVData& d, bool markersAsText) {
  QString s;
  std::vector<TCustomRVData*> notes[2];
  CollectText(d, markersAsText, s, notes);
  for (const std::vector<TCustomRVData*>& kind : notes)
    for (TCustomRVData* note : kind) {
      // Notes met inside a note land in these throwaway vectors, and their text is not added to
      // the result.
      std::vector<TCustomRVData*> inner[2];
      CollectText(*note, markersAsText, s, inner);
    }
  return WithoutSpaces(s);
}

// The pixel sizes of the pictures and list images, in document order.
std::vector<QSize> PictureSizes(TCustomRVData& d) {
  // Only the items of d itself are visited. Unlike CollectText, this does not go into table cells
  // or notes, so a picture there would not be in the expected list.
  std::vector<QSize> sizes;
  for (int i = 0; i < d.ItemCount(); ++i) {
    const TCustomRVItemInfo* item = d.GetItem(i);
    if (const auto* picture = dynamic_cast<const TRVGraphicItemInfo*>(item))
      sizes.emplace_back(picture->Image()->Width(), picture->Image()->Height());
    else if (const auto* bullet = dynamic_cast<const TRVBulletItemInfo*>(item))
      sizes.emplace_back(bullet->ImageList->Width(), bullet->ImageList->Height());
  }
  return sizes;
}

TEST(RVHTMLReaders, EveryPageParsesRendersAndKeepsItsText) {
  // All the tools and the DTDs are looked up before the test gives up, so a single run names
  // everything that has to be installed.
  const QString xmllint = Tool(QStringLiteral("xmllint"), "libxml2-utils");
  const QString onsgmls = Tool(QStringLiteral("onsgmls"), "opensp");
  const QString chromium = Tool(QStringLiteral("chromium"), "chromium");
  if (!QFile::exists(kDTDs + QStringLiteral("catalog.xml")))
    ADD_FAILURE() << "the W3C DTDs are missing: install the package w3c-sgml-lib (scripts/install-deps)";
  if (::testing::Test::HasFailure()) return;

  // A map keeps its elements in place when others are added. The pages below hold pointers to
  // these documents, and the bullets hold pointers to their image lists.
  std::map<QString, TDocument> docs;
  // The text includes markup characters, two spaces in a row, accented letters and a dash, which
  // the writers have to escape or encode.
  Build(docs[QStringLiteral("latin")], QStringLiteral("Report <1> & more"),
        {QStringLiteral("Plain text,  two spaces and "), QStringLiteral("bold"), QStringLiteral(" italic words"),
         QStringLiteral("A link: "), QStringLiteral("example"), QStringLiteral("Number "), QStringLiteral("Point "),
         QStringLiteral("Pictures: "), QStringLiteral("Café déjà vu — the end")},
        false);
  Build(docs[QStringLiteral("chinese")], QStringLiteral("中文标题"),
        {QStringLiteral("这是中文段落，"), QStringLiteral("粗体"), QStringLiteral("和 Latin 文字"),
         QStringLiteral("链接："), QStringLiteral("网站"), QStringLiteral("第"), QStringLiteral("要点"),
         QStringLiteral("图片："), QStringLiteral("结束。")},
        true);

  // A registered name must differ from latin and chinese, or its document would take their place.
  for (const auto& [name, registered] : tavrino::rv::test::RegisteredReadBackDocuments())
    BuildRegistered(docs[name], registered);

  const QString dir = tavrino::test::OutputPath(QStringLiteral("html-pages")) + u'/';
  // Files from an earlier run are removed first; otherwise a leftover picture could hide one that
  // is no longer written.
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  struct TPage {
    QString Name, File;
    const TOptionSet* Set;
    TDocument* Doc;
  };
  std::vector<TPage> pages;
  for (auto& [docName, doc] : docs) {
    for (const TOptionSet& set : kOptionSets) {
      // A page is called, for example, latin-css-utf8. The name is also the prefix of its
      // pictures, which keeps the pages apart in their shared directory.
      const QString name = docName + u'-' + QLatin1String(set.Name);
      const QString file = dir + name + QStringLiteral(".htm");
      int no = 0;
      TColor fileColor = clNone;
      // These two options are added for every page but are not in page.Set->Options, which the
      // checks below read.
      const TRVSaveOptions options = set.Options + TRVSaveOptions{rvsoOverrideImages, rvsoImageSizes};
      const bool ok = set.CSS ? doc.Data->SaveHTMLEx(file, name, name + QStringLiteral("-img"), {}, {}, {}, options,
                                                     0xFFFFFF, fileColor, no, 8, 8, 8, 8, &doc.Background)
                              : doc.Data->SaveHTML(file, name, name + QStringLiteral("-img"), options, 0xFFFFFF, no,
                                                   8, 8, 8, 8, &doc.Background);
      ASSERT_TRUE(ok) << name.toStdString();
      pages.push_back({name, file, &set, &doc});
    }
  }

  // The catalog leads xmllint to the local DTDs. Validation depends on it, because --nonet forbids
  // fetching them.
  const QStringList xmlCatalog = {QStringLiteral("XML_CATALOG_FILES=") + kDTDs + QStringLiteral("catalog.xml")};
  for (const TPage& page : pages) {
    SCOPED_TRACE(page.Name.toStdString());
    const TRVSaveOptions o = page.Set->Options;
    QFile file(page.File);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The markup against the document type the page declares.
    if (page.Set->CSS && o.Has(rvsoXHTML)) {
      const TRun r = RunTool(xmllint, {QStringLiteral("--noout"), QStringLiteral("--valid"), QStringLiteral("--nonet"),
                                   page.File},
                         xmlCatalog);
      // The error output must be empty as well, since a warning alone can leave the exit code at
      // 0.
      EXPECT_TRUE(r.ExitCode == 0 && r.Err.isEmpty()) << r.Err.constData();
    } else if (page.Set->CSS) {
      // The SGML parser reads the page as UTF-8: a page in a code page is handed over converted.
      QString sgmlFile = page.File;
      if (!o.Has(rvsoUTF8)) {
        // The conversion goes to a separate file, because the browser later loads the page as it
        // was saved. The copy is flushed and closed when its block ends, before the parser starts.
        sgmlFile = page.File + QStringLiteral(".utf8");
        QFile copy(sgmlFile);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(CodePageToUnicode(936, bytes).toUtf8());
      }
      // With -s the parser prints only its messages, and -c names the catalog that finds the DTDs.
      const TRun r = RunTool(onsgmls, {QStringLiteral("-s"), QStringLiteral("-c"), kDTDs + QStringLiteral("sgml.soc"),
                                   sgmlFile},
                         {QStringLiteral("SP_CHARSET_FIXED=YES"), QStringLiteral("SP_ENCODING=utf-8")});
      EXPECT_TRUE(r.ExitCode == 0 && r.Err.isEmpty()) << r.Err.constData();
    } else if (o.Has(rvsoXHTML)) {
      // A classic page names no document type, yet declares XML: it must be well-formed.
      const TRun r = RunTool(xmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), page.File});
      EXPECT_TRUE(r.ExitCode == 0 && r.Err.isEmpty()) << r.Err.constData();
    }
    // The text as an HTML reader sees it (classic pages parse here, without a message).
    const TRun text = RunTool(xmllint, {QStringLiteral("--html"), QStringLiteral("--xpath"),
                                    QStringLiteral("string(//body)"), page.File});
    EXPECT_EQ(text.ExitCode, 0);
    EXPECT_TRUE(text.Err.isEmpty()) << text.Err.constData();
    // XPath returns the text with tags removed and entities decoded: the latin heading, written
    // with &lt; and &amp;, compares as Report<1>&more. The document's list numbers count only when
    // the page writes them as text.
    EXPECT_EQ(WithoutSpaces(QString::fromUtf8(text.Out)), DocumentText(*page.Doc->Data, o.Has(rvsoMarkersAsText)));
    // Every picture is a file beside the page, of the picture's size.
    std::vector<QSize> sizes;
    // Latin-1 turns each byte into one character whatever the page's encoding is, which is enough
    // to find the ASCII markup.
    static const QRegularExpression src(QStringLiteral("<img [^>]*src=\"([^\"]+)\""));
    for (const auto& m : src.globalMatch(QString::fromLatin1(bytes))) {
      const QImage image(dir + m.captured(1));
      EXPECT_FALSE(image.isNull()) << m.captured(1).toStdString();
      sizes.push_back(image.size());
    }
    // Number, order and sizes must all agree, so a picture that is missing or written twice fails
    // here.
    EXPECT_EQ(sizes, PictureSizes(*page.Doc->Data));
    // Matches both forms the pages use: background-image: url('name') in a style sheet and
    // background="name" as an attribute. The group captures the file name.
    static const QRegularExpression background(QStringLiteral("background(?:-image: url\\(['\"]|=\")([^'\"]+)"));
    const QRegularExpressionMatch b = background.match(QString::fromLatin1(bytes));
    ASSERT_TRUE(b.hasMatch());
    EXPECT_EQ(QImage(dir + b.captured(1)).size(), QSize(24, 24));
  }

  // The browser renders all pages at once, side by side in frames of one page; each frame's picture is
  // cut out of the screenshot.
  const int w = 420, h = 420, columns = 5;
  // Rounds up: 20 pages give 24 / 5 = 4 rows, and 21 pages give 25 / 5 = 5.
  const int rows = int(pages.size() + columns - 1) / columns;
  QByteArray index = "<!DOCTYPE html><html><body style=\"margin:0\">";
  // Page 7 goes to column 2 and row 1, so its frame starts at 840, 420. The frame sources are bare
  // file names, which resolve because the index lies in the same directory.
  for (size_t i = 0; i < pages.size(); ++i)
    index += QStringLiteral("<iframe src=\"%1\" style=\"position:absolute;left:%2px;top:%3px;width:%4px;height:%5px;"
                            "border:0\"></iframe>")
                 .arg(QFileInfo(pages[i].File).fileName())
                 .arg(int(i % columns) * w)
                 .arg(int(i / columns) * h)
                 .arg(w)
                 .arg(h)
                 .toUtf8();
  index += "</body></html>";
  QFile indexFile(dir + QStringLiteral("index.html"));
  ASSERT_TRUE(indexFile.open(QIODevice::WriteOnly));
  indexFile.write(index);
  // Closing writes out the buffered data, which the browser process is about to read.
  indexFile.close();
  const QString shot = dir + QStringLiteral("all.png");
  const QString profile = tavrino::test::TempRoot() + QStringLiteral("/chromium-profile");
  // The window is exactly as large as the grid, so the screenshot holds every frame without
  // scaling. Scroll bars are hidden because they would cover part of the frames.
  QStringList arguments = {QStringLiteral("--headless"),
                           QStringLiteral("--disable-gpu"),
                           QStringLiteral("--hide-scrollbars"),
                           QStringLiteral("--allow-file-access-from-files"),
                           QStringLiteral("--no-first-run"),
                           // All frames in one renderer: a process per frame costs more than the pages.
                           QStringLiteral("--disable-site-isolation-trials"),
                           QStringLiteral("--disable-features=IsolateOrigins,site-per-process"),
                           QStringLiteral("--renderer-process-limit=1"),
                           QStringLiteral("--disable-extensions"),
                           QStringLiteral("--disable-background-networking"),
                           QStringLiteral("--disable-component-update"),
                           QStringLiteral("--user-data-dir=") + profile,
                           QStringLiteral("--window-size=%1,%2").arg(w * columns).arg(h * rows),
                           QStringLiteral("--screenshot=") + shot,
                           QUrl::fromLocalFile(dir + QStringLiteral("index.html")).toString()};
  // Chromium does not start as root with its sandbox on, as happens in containers.
  if (geteuid() == 0) arguments.prepend(QStringLiteral("--no-sandbox"));
  const TRun browser = RunTool(chromium, arguments);
  ASSERT_EQ(browser.ExitCode, 0) << browser.Err.constData();
  const QImage all(shot);
  // Must hold before frames are cut out: QImage::copy fills areas outside the image with zero
  // pixels, which the count below would take for dark ones.
  ASSERT_EQ(all.size(), QSize(w * columns, h * rows));
  for (size_t i = 0; i < pages.size(); ++i) {
    const QImage frame = all.copy(int(i % columns) * w, int(i / columns) * h, w, h);
    // The frame is saved before it is judged, so a failing page can be looked at.
    frame.save(tavrino::test::OutputPath(QStringLiteral("html_") + pages[i].Name + QStringLiteral(".png")));
    // Something was drawn besides the page background: text and pictures.
    int dark = 0;
    // Every second pixel in both directions gives 210 x 210 samples. The page background (250,
    // 250, 235) has a grey value of 247, far above the limit of 100, so it does not count as dark.
    for (int y = 0; y < h; y += 2)
      for (int x = 0; x < w; x += 2) dark += qGray(frame.pixel(x, y)) < 100;
    EXPECT_GT(dark, 50) << pages[i].Name.toStdString();
  }
  QDir(profile).removeRecursively();
}

}  // namespace
