/*
 * Drives the RTF reader with small inputs and checks what it leaves in a document. A test builds a
 * style sheet, sets up a TRVRTFReaderProperties, feeds it a fixture file or a literal RTF string,
 * and then looks at the items, styles, links, checkpoints or parameters in a TImportRVData, often
 * flattened to one string by AllText. The style sheet is shared by the documents built over it and
 * a read may add styles to it, so it must outlive them and its state carries over between reads in
 * one test. Other tests go round the parser and call the conversion of paragraph properties or
 * borders directly, or write a document out and read it back. The last one also sends metafile
 * pictures through the RVF format.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>

#include "rvrtfimporthost.h"
#include "rvftestio.h"
#include "../base/rvpicturedata.h"
#include "richtext/base/rvmetafile.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/style/rvdocparams.h"
#include "richtext/style/rvstyle.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace rtfimport {

// An empty name gives the fixture folder itself, which the hyperlink test uses to work out the
// base path it expects.
inline QString Fixture(const QString& name) { return tavrino::test::DataPath(QStringLiteral("rtf/import/") + name); }

// Reads RTF held in memory through the same stream entry point a file would use. Passing insert as
// false does not promise a replacement: a document that already holds items is inserted into all
// the same.
inline TRVRTFErrorCode ReadBytes(TRVRTFReaderProperties& props, TCustomRVData& data, const QByteArray& rtf,
                          bool insert = false) {
  QBuffer buffer;
  buffer.setData(rtf);
  buffer.open(QIODevice::ReadOnly);
  return props.ReadFromStream(buffer, &data, insert);
}

// Flattens a document so that one comparison covers text, order and paragraph breaks. A bar goes
// before each item that starts a paragraph, except the first, and an item with a negative style
// number shows that number: text A, a picture of style -3 and text B in one paragraph give
// "A<-3>B". Borders between runs of one paragraph leave no trace, so a test that cares about them
// must check ItemCount as well.
inline QString AllText(TCustomRVData& data) {
  QString s;
  for (int i = 0; i < data.ItemCount(); ++i) {
    if (i > 0 && data.IsParaStart(i)) s += u'|';
    s += data.GetItemStyle(i) >= 0 ? data.GetItemTextW(i) : QStringLiteral("<%1>").arg(data.GetItemStyle(i));
  }
  return s;
}

// Pins the default settings, then which of them Assign copies, and last that a negative style
// number is refused without disturbing the stored one.
TEST(RTFImportSettings, DefaultsAssignAndNegativeStyleNumbers) {
  TRVRTFReaderProperties p;
  EXPECT_EQ(p.UnicodeMode(), rvruOnlyUnicode);
  EXPECT_EQ(p.TextStyleMode(), rvrsUseClosest);
  EXPECT_EQ(p.ParaStyleMode(), rvrsUseClosest);
  EXPECT_TRUE(p.SkipHiddenText());
  EXPECT_TRUE(p.ExtractMetafileBitmaps());
  EXPECT_TRUE(p.BasePathLinks());
  EXPECT_EQ(p.ConvertHighlight(), rtfhlColorTable);
  EXPECT_EQ(p.CharsetForUnicode(), 1);
  EXPECT_TRUE(p.AllowNewPara);
  for (bool v : {p.IgnorePictures(), p.IgnoreNotes(), p.IgnoreSequences(), p.IgnoreTables(), p.IgnoreBookmarks(),
                 p.UseHypertextStyles(), p.AutoHideTableGridLines(), p.LineBreaksAsParagraphs(),
                 p.ReadDocParameters(), p.UseSingleCellPadding(), p.StoreImagesFileNames(), p.UseCharsetForUnicode()})
    EXPECT_FALSE(v);
  EXPECT_EQ(p.TextStyleNo(), 0);
  // The value -1 stands for a distance that no read has supplied, as the header and footer test
  // shows.
  EXPECT_EQ(p.HeaderYMM(), -1);

  // The source gets values away from the defaults, so a setting that was copied can be told from
  // one that was not.
  TRVRTFReaderProperties src;
  src.SetUnicodeMode(rvruMixed);
  src.SetTextStyleMode(rvrsAddIfNeeded);
  src.SetParaStyleMode(rvrsUseSpecified);
  src.SetTextStyleNo(3);
  src.SetParaStyleNo(2);
  src.SetIgnorePictures(true);
  src.SetSkipHiddenText(false);
  src.SetConvertHighlight(rtfhlIgnore);
  // The eight that Assign leaves alone.
  src.SetIgnoreBookmarks(true);
  src.SetAutoHideTableGridLines(true);
  src.SetReadDocParameters(true);
  src.SetUseSingleCellPadding(true);
  src.SetStoreImagesFileNames(true);
  src.SetBasePathLinks(false);
  src.SetUseCharsetForUnicode(true);
  src.SetCharsetForUnicode(134);
  // A fresh target still has its defaults, so for the eight settings Assign skips, the checks
  // below expect the default and not the value of src.
  TRVRTFReaderProperties dst;
  dst.Assign(src);
  EXPECT_EQ(dst.UnicodeMode(), rvruMixed);
  EXPECT_EQ(dst.TextStyleMode(), rvrsAddIfNeeded);
  EXPECT_EQ(dst.ParaStyleMode(), rvrsUseSpecified);
  EXPECT_EQ(dst.TextStyleNo(), 3);
  EXPECT_EQ(dst.ParaStyleNo(), 2);
  EXPECT_TRUE(dst.IgnorePictures());
  EXPECT_FALSE(dst.SkipHiddenText());
  EXPECT_EQ(dst.ConvertHighlight(), rtfhlIgnore);
  EXPECT_FALSE(dst.IgnoreBookmarks());
  EXPECT_FALSE(dst.AutoHideTableGridLines());
  EXPECT_FALSE(dst.ReadDocParameters());
  EXPECT_FALSE(dst.UseSingleCellPadding());
  EXPECT_FALSE(dst.StoreImagesFileNames());
  EXPECT_TRUE(dst.BasePathLinks());
  EXPECT_FALSE(dst.UseCharsetForUnicode());
  EXPECT_EQ(dst.CharsetForUnicode(), 1);

  // Written out by hand because the message is checked too, which EXPECT_THROW cannot do.
  try {
    dst.SetTextStyleNo(-1);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Value must not be negative"));
  }
  EXPECT_THROW(dst.SetParaStyleNo(-5), Exception);
  // The setter must refuse before it stores: the 3 and 2 that came from Assign are still there
  // after -1 and -5 were rejected.
  EXPECT_EQ(dst.TextStyleNo(), 3);
  EXPECT_EQ(dst.ParaStyleNo(), 2);
}

// Counts the calls of the Changed hook. A setter given the value it already holds must stay
// silent, so that a listener is not told of changes that did not happen.
TEST(RTFImportSettings, ChangedRunsOnlyWhenAValueChanges) {
  struct TCounting : TRVRTFReaderProperties {
    int Count = 0;
    void Changed() override { ++Count; }
  } p;
  // Both values are the defaults, so neither call changes anything and the count stays 0.
  p.SetIgnoreTables(false);
  p.SetTextStyleMode(rvrsUseClosest);
  EXPECT_EQ(p.Count, 0);
  // Two real changes, false to true and 0 to 4, give two calls.
  p.SetIgnoreTables(true);
  p.SetTextStyleNo(4);
  EXPECT_EQ(p.Count, 2);
  TRVRTFReaderProperties other;
  // This does alter p, since the text style number goes from 4 back to 0, yet the count stays at
  // 2. Code that relies on Changed has to react to Assign by itself.
  p.Assign(other);
  EXPECT_EQ(p.Count, 2) << "Assign does not call Changed";
}

// Reads the same landscape file into a filled and an empty document with one reader. The flag that
// asks for document parameters stays on throughout, so the difference in the results comes from
// the documents alone.
TEST(RTFImport, ReadIntoANonEmptyDocumentInsertsAndReadsNoParameters) {
  auto style = MakeImportStyle(1, 1);
  TImportRVData data(style.get());
  TRVRTFReaderProperties p;
  p.SetReadDocParameters(true);
  data.AddNL(QStringLiteral("old"), 0, 0);
  QFile f(Fixture("landscape.rtf"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The caller passes false for insert, but the document holds "old", so the reader turns the read
  // into an insertion and reports that in InsertFlag.
  EXPECT_EQ(p.ReadFromStream(f, &data, false), rtf_ec_OK);
  EXPECT_TRUE(p.InsertFlag);
  EXPECT_EQ(AllText(data), QStringLiteral("old|Wide"));
  // Item 0 is "old", so 1 is the place of "Wide", the item this read brought in.
  EXPECT_EQ(p.Index, 1);
  EXPECT_EQ(data.DocParameters, nullptr) << "an insertion reads no document parameters";

  // The same reader is used again: InsertFlag must be worked out anew for each read and not keep
  // the true of the insertion above.
  TImportRVData empty(style.get());
  EXPECT_EQ(p.ReadFromFile(Fixture("landscape.rtf"), &empty, false), rtf_ec_OK);
  EXPECT_FALSE(p.InsertFlag);
  ASSERT_NE(empty.DocParameters, nullptr);
  EXPECT_EQ(empty.DocParameters->Orientation, poLandscape);
  EXPECT_EQ(empty.DocParameters->Title, QStringLiteral("Wide page"));
  // The margin is stored in the units of the parameters object, so it is converted before it is
  // compared: 720 twips are half an inch.
  EXPECT_EQ(empty.DocParameters->ToTwips(empty.DocParameters->LeftMargin), 720);

  TImportRVData none(style.get());
  EXPECT_EQ(ReadBytes(p, none, "{\\rtf1\\ansi }"), rtf_ec_OK);
  EXPECT_EQ(p.Index, -1) << "RTF without items";
  EXPECT_EQ(none.ItemCount(), 0);
}

// Text that a header or footer group interrupts stays in the text it belongs to, as it does at a note; the
// part's own paragraph mark ends the part's paragraph, not the main text's.
TEST(RTFImport, AHeaderInTheMiddleOfARunLeavesTheRunInTheMainText) {
  auto style = MakeImportStyle(1, 1);
  TImportRVData data(style.get()), header(style.get()), footer(style.get());
  TRVRTFReaderProperties p;
  // The reader is handed plain addresses of the two documents, so they have to live until the read
  // is over.
  p.SetHeader(&header, rvhftNormal);
  p.SetFooter(&footer, rvhftNormal);
  // Both shapes of a part are covered: the header group has no paragraph mark, the footer group
  // ends with one. If that mark leaked into the main text, "three" and "four" would fall into
  // different paragraphs.
  ASSERT_EQ(ReadBytes(p, data, "{\\rtf1\\ansi one{\\header head}two\\par three{\\footer foot\\par}four}"), rtf_ec_OK);
  EXPECT_EQ(AllText(header), QStringLiteral("head"));
  EXPECT_EQ(AllText(footer), QStringLiteral("foot"));
  data.MassSimpleConcateAll();
  EXPECT_EQ(AllText(data), QStringLiteral("onetwo|threefour"));
}

// The header and footer distances are read whenever headers and footers are noticed, also for the part that
// has no document set to receive its text; without any document set, neither is noticed.
TEST(RTFImport, HeaderAndFooterDistancesWithOneDocumentSet) {
  auto style = MakeImportStyle(1, 1);
  // 1440 twips are one inch, or 25.4 mm, and 720 twips are 12.7 mm. The distances are kept in
  // whole millimetres, rounded to the nearest, which gives the 25 and 13 of the table.
  const QByteArray rtf = "{\\rtf1\\ansi\\headery1440\\footery720{\\header head\\par}{\\footer foot\\par}main}";
  struct Case {
    const char* name;
    bool header, footer;
    int headerMM, footerMM;
    const char* partText;
  } cases[] = {
      {"footer only", false, true, 25, 13, "foot"},
      {"header only", true, false, 25, 13, "head"},
      {"neither", false, false, -1, -1, ""},
  };
  for (const Case& c : cases) {
    // One document plays whichever part the row asks for. In the last row it is attached to
    // nothing, so it must stay empty and both distances must keep their -1.
    TImportRVData data(style.get()), part(style.get());
    TRVRTFReaderProperties p;
    if (c.header) p.SetHeader(&part, rvhftNormal);
    if (c.footer) p.SetFooter(&part, rvhftNormal);
    ASSERT_EQ(ReadBytes(p, data, rtf), rtf_ec_OK) << c.name;
    EXPECT_EQ(p.HeaderYMM(), c.headerMM) << c.name;
    EXPECT_EQ(p.FooterYMM(), c.footerMM) << c.name;
    EXPECT_EQ(AllText(data), QStringLiteral("main")) << c.name;
    EXPECT_EQ(AllText(part), QString::fromLatin1(c.partText)) << c.name;
  }
}

// The document's own loaders join the runs a read leaves apart (a group that changes nothing is a run of its
// own), from the item before the first new one, never across paragraphs; without reader settings they read
// nothing.
TEST(RTFImport, DocumentLoadersJoinRunsOfOneStyle) {
  // One input for both loaders. The number of bars in the expected text also gives the expected
  // number of items, because after joining each paragraph here is a single run.
  struct Case {
    const char* name;
    const char* before;  // a paragraph the document holds already; none when null
    QByteArray rtf;
    const char* expected;
  };
  const Case cases[] = {
      {"a group that changes nothing", nullptr, "{\\rtf1\\ansi a{\\b0 b}c}", "abc"},
      {"runs of two paragraphs", nullptr, "{\\rtf1\\ansi a{\\b0 b}\\par {\\i0 c}d}", "ab|cd"},
      {"after a paragraph of the same style", "old", "{\\rtf1\\ansi a{\\b0 b}c}", "old|abc"},
  };
  const QString file = tavrino::test::OutputPath(QStringLiteral("join.rtf"));
  auto style = MakeImportStyle(1, 1);
  // Runs each row through the file loader and the stream loader, which must agree.
  for (const bool fromFile : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (fromFile ? " from a file" : " from a stream"));
      TImportRVData data(style.get());
      TRVRTFReaderProperties props;
      // The loaders take their reader settings from the document, so this must be set before the
      // call; the bare document further down shows what happens otherwise.
      data.Props = &props;
      if (c.before) data.AddNL(QString::fromUtf8(c.before), 0, 0);
      TRVRTFErrorCode result = rtf_ec_OK;
      if (fromFile) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.rtf);
        // Closing flushes the bytes to disk; LoadRTF opens the file by name and could otherwise
        // find it incomplete.
        out.close();
        result = LoadRTF(data, file);
      } else {
        QBuffer in;
        in.setData(c.rtf);
        in.open(QIODevice::ReadOnly);
        result = LoadRTFFromStream(data, in);
      }
      EXPECT_EQ(result, rtf_ec_OK);
      EXPECT_EQ(AllText(data), QString::fromUtf8(c.expected));
      // AllText cannot show whether runs were joined, so the count does: "ab|cd" has one bar and
      // must be two items, where four runs were read.
      EXPECT_EQ(data.ItemCount(), QString::fromUtf8(c.expected).count(u'|') + 1);

      // A document without reader settings must answer with rtf_ec_Assertion and keep what it had,
      // through either loader.
      TImportRVData bare(style.get());
      bare.AddNL(QStringLiteral("kept"), 0, 0);
      QBuffer in;
      in.setData(c.rtf);
      in.open(QIODevice::ReadOnly);
      EXPECT_EQ(fromFile ? LoadRTF(bare, file) : LoadRTFFromStream(bare, in), rtf_ec_Assertion);
      EXPECT_EQ(AllText(bare), QStringLiteral("kept"));
    }
}

// The tab setting belongs to the style sheet, not to the reader, so one reader serves both halves
// and only SpacesInTab changes between them.
TEST(RTFImport, TabsBecomeTabItemsOrSpaces) {
  auto style = MakeImportStyle(1, 1);
  TRVRTFReaderProperties p;
  {
    // With 0 a tab becomes an item of its own between the two texts, hence three items. It carries
    // a text style of its surroundings and stays in their paragraph.
    style->SpacesInTab = 0;
    TImportRVData data(style.get());
    ASSERT_EQ(p.ReadFromFile(Fixture("tab.rtf"), &data, false), rtf_ec_OK);
    ASSERT_EQ(data.ItemCount(), 3) << AllText(data).toStdString();
    EXPECT_EQ(data.GetItem(1)->StyleNo, rvsTab);
    EXPECT_EQ(data.GetItem(1)->GetAssociatedTextStyleNo(), 0);
    EXPECT_TRUE(data.GetItem(1)->SameAsPrev());
  }
  {
    // With a positive number the tab turns into that many spaces inside the text, so "a", four
    // spaces and "b" come out.
    style->SpacesInTab = 4;
    TImportRVData data(style.get());
    ASSERT_EQ(p.ReadFromFile(Fixture("tab.rtf"), &data, false), rtf_ec_OK);
    EXPECT_EQ(AllText(data), QStringLiteral("a    b"));
  }
}

// Follows link targets through the reader: a relative one is put behind the base path, one with a
// drive is left alone. It also checks the hint, the style and the tag of the link's item.
TEST(RTFImport, HyperlinkTargetsHintsAndBasePath) {
  auto style = MakeImportStyle(2, 1);
  // Marking style 1 as a hypertext style gives the reader something to choose for link text; style
  // 0 stays the choice for plain text.
  style->TextStyles().Items(1)->Jump = true;
  TImportRVData data(style.get());
  TRVRTFReaderProperties p;
  p.BasePath = QStringLiteral("/srv/F/");
  ASSERT_EQ(p.ReadFromFile(Fixture("hyperlink.rtf"), &data, false), rtf_ec_OK);
  ASSERT_EQ(data.Links.size(), 2u);
  // The relative target "a.htm#x" is simply appended to the base path, which therefore has to end
  // with a slash.
  EXPECT_EQ(data.Links[0].Target, QStringLiteral("/srv/F/a.htm#x"));
  EXPECT_EQ(data.Links[1].Target, QStringLiteral("c:\\docs\\b.htm")) << "doubled backslashes collapse";
  // The link's place depends on how the reader splits the text around it, so the item is looked up
  // by its text. The start value -1 lets the assertion below stop the test before the index is
  // used.
  int linkItem = -1;
  for (int i = 0; i < data.ItemCount(); ++i)
    if (data.GetItemTextW(i) == QStringLiteral("link")) linkItem = i;
  ASSERT_GE(linkItem, 0) << AllText(data).toStdString();
  EXPECT_EQ(data.GetItem(linkItem)->Hint, QStringLiteral("tip"));
  EXPECT_EQ(data.GetItem(linkItem)->Tag, TRVTag(QStringLiteral("link")));
  EXPECT_EQ(data.GetItem(linkItem)->StyleNo, 1) << "the closest style inside a link is a hypertext one";
  EXPECT_EQ(data.GetItem(0)->StyleNo, 0);

  // The owner may give a link's text, as it may its style and tag.
  TImportRVData renamed(style.get());
  // This switch makes the test document change the text it is offered for a link. Only "link" may
  // turn to capitals; the text before and after the field is not link text and must come through
  // unchanged.
  renamed.UpperLinkText = true;
  ASSERT_EQ(ReadBytes(p, renamed, "{\\rtf1 a {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}} b}"), rtf_ec_OK);
  EXPECT_EQ(AllText(renamed), QStringLiteral("a LINK b"));

  // Read through the document's file loader: the file's folder is the base, and it is cleared afterwards.
  TImportRVData owner(style.get());
  TRVRTFReaderProperties ownerProps;
  owner.Props = &ownerProps;
  ASSERT_EQ(LoadRTF(owner, Fixture("hyperlink.rtf")), rtf_ec_OK);
  ASSERT_FALSE(owner.Links.empty());
  // An absolute path from QDir has no slash at its end, so the expected target adds one before the
  // file name.
  EXPECT_EQ(owner.Links[0].Target, QDir(Fixture("")).absolutePath() + QStringLiteral("/a.htm#x"));
  // A base path left behind would be applied to the next read made with the same settings, even
  // one from another folder.
  EXPECT_TRUE(ownerProps.BasePath.isEmpty());
}

// A link to a bookmark of the same document names only the location switch: as Word writes it and as our
// writer writes a "#" target. It stays a link into the document, whatever the base path.
// A document whose hypertext items link to the bookmark their text names.
class TBookmarkLinkData : public TImportRVData {
 public:
  using TImportRVData::TImportRVData;
  // Makes the target out of the item's own text, so an item reading "mark" is written as a link to
  // "#mark". The text is fetched from the document passed in, which is the one the item number
  // refers to.
  void WriteHyperlink(int, TCustomRVData* rvData, int itemNo, TRVSaveFormat, QString& target, QString&) override {
    target = u'#' + rvData->GetItemTextW(itemNo);
  }
};

// Checks the location switch in two ways: in literal RTF, with and without a hint, and in RTF that
// the library's own writer has made. The base path is set throughout and must not show up in a
// target.
TEST(RTFImport, LinkToABookmarkAloneStaysALinkIntoTheDocument) {
  auto style = MakeImportStyle(2, 1);
  style->TextStyles().Items(1)->Jump = true;
  TRVRTFReaderProperties p;
  p.BasePath = QStringLiteral("/srv/F/");
  TImportRVData data(style.get());
  // Four backslashes in the C++ literal are two in the RTF, and those stand for one in the field's
  // instruction, which thus reads HYPERLINK \l "_Toc1".
  ASSERT_EQ(ReadBytes(p, data,
                      "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \\\\l \"_Toc1\"}{\\fldrslt one}} "
                      "{\\field{\\*\\fldinst HYPERLINK \\\\l \"two\" \\\\o \"tip\"}{\\fldrslt two}}}"),
            rtf_ec_OK);
  ASSERT_EQ(data.Links.size(), 2u);
  EXPECT_EQ(data.Links[0].Target, QStringLiteral("#_Toc1"));
  EXPECT_EQ(data.Links[1].Target, QStringLiteral("#two"));
  // The second link ends the input, so its text is the last item, and the "tip" of its \o switch
  // belongs there.
  EXPECT_EQ(data.GetItem(data.ItemCount() - 1)->Hint, QStringLiteral("tip"));

  // Our own writer's link to a bookmark reads back as it was.
  TBookmarkLinkData written(style.get());
  // Style 1 is the hypertext style, which is what makes the writer ask WriteHyperlink for a
  // target.
  written.AddNL(QStringLiteral("mark"), 1, 0);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  ASSERT_TRUE(written.SaveRTFToStream(out, QString(), false, 0, clNone, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      true, false));
  TImportRVData back(style.get());
  ASSERT_EQ(ReadBytes(p, back, out.data()), rtf_ec_OK);
  // The written RTF goes into the failure message, since a mismatch here may come from the writer
  // as well as from the reader.
  ASSERT_EQ(back.Links.size(), 1u) << out.data().constData();
  EXPECT_EQ(back.Links[0].Target, QStringLiteral("#mark")) << out.data().constData();
}

// Four small fixtures, each read into a fresh document so that no read turns into an insertion.
TEST(RTFImport, SequencesHiddenPicturesPageBreaksAndBookmarks) {
  auto style = MakeImportStyle(1, 1);
  TRVRTFReaderProperties p;
  {
    TImportRVData data(style.get());
    ASSERT_EQ(p.ReadFromFile(Fixture("seq.rtf"), &data, false), rtf_ec_OK);
    // Collects the names in document order. The cast also accepts classes derived from
    // TRVSeqItemInfo, which is how the footnote shows up beside the ordinary "Figure" sequence.
    QStringList names;
    for (int i = 0; i < data.ItemCount(); ++i)
      if (auto* seq = dynamic_cast<TRVSeqItemInfo*>(data.GetItem(i))) names << seq->SeqName;
    EXPECT_EQ(names, (QStringList{QStringLiteral("_@footnote@"), QStringLiteral("Figure")}));
  }
  {
    TImportRVData data(style.get());
    ASSERT_EQ(p.ReadFromFile(Fixture("hidden-picture.rtf"), &data, false), rtf_ec_OK);
    EXPECT_EQ(AllText(data), QStringLiteral("AB")) << "a hidden picture is dropped";
  }
  {
    // With hidden text kept, the same picture must arrive as an item between the letters, and it
    // must still be marked hidden rather than become visible.
    TRVRTFReaderProperties keep;
    keep.SetSkipHiddenText(false);
    TImportRVData data(style.get());
    ASSERT_EQ(keep.ReadFromFile(Fixture("hidden-picture.rtf"), &data, false), rtf_ec_OK);
    ASSERT_EQ(AllText(data), QStringLiteral("A<-3>B"));
    auto* pic = dynamic_cast<TRVGraphicItemInfo*>(data.GetItem(1));
    ASSERT_NE(pic, nullptr);
    EXPECT_TRUE(pic->Hidden);
    EXPECT_EQ(pic->Image()->Width(), 4);
  }
  {
    TImportRVData data(style.get());
    ASSERT_EQ(p.ReadFromFile(Fixture("bookmark-break.rtf"), &data, false), rtf_ec_OK);
    // AllText puts no bar before "third" because a line break does not start a paragraph; the
    // break is only seen through BR on item 2.
    ASSERT_EQ(AllText(data), QStringLiteral("First|Secondthird"));
    EXPECT_TRUE(data.GetItem(1)->PageBreakBefore());
    EXPECT_TRUE(data.GetItem(2)->BR());
    TRVCPInfo* cp = data.FindCheckpointByName(QStringLiteral("mark"));
    ASSERT_NE(cp, nullptr);
    // The checkpoint hangs on item 1, "Second", the same item that has the page break before it.
    EXPECT_EQ(data.GetCheckpointItemNo(cp), 1);
    // The other way round: the line break now starts a paragraph, so a second bar appears, and the
    // bookmark leaves no checkpoint.
    TRVRTFReaderProperties asParas;
    asParas.SetLineBreaksAsParagraphs(true);
    asParas.SetIgnoreBookmarks(true);
    TImportRVData other(style.get());
    ASSERT_EQ(asParas.ReadFromFile(Fixture("bookmark-break.rtf"), &other, false), rtf_ec_OK);
    EXPECT_EQ(AllText(other), QStringLiteral("First|Second|third"));
    EXPECT_EQ(other.FindCheckpointByName(QStringLiteral("mark")), nullptr);
  }
}

// A picture the application makes an item of itself takes the document's units and the size the RTF gives it,
// as the reader's own picture item does.
TEST(RTFImport, AnApplicationsPictureItemTakesTheUnitsAndTheSizeOfTheRTF) {
  // The bitmap is 4 by 2 pixels, unlike either size expected below, so a size taken from the image
  // and not from the RTF would be noticed.
  const QByteArray png = Encoded(Filled(4, 2, qRgb(200, 30, 30)), "PNG");
  const QByteArray rtf = "{\\rtf1\\ansi A{\\pict\\pngblip\\picwgoal300\\pichgoal150 " + png.toHex() + "}B}";
  // Reads in the sheet's first units and then in twips. At 96 dots per inch a pixel is 15 twips,
  // so the goal of 300 by 150 twips is 20 by 10 pixels.
  for (const bool twips : {false, true}) {
    SCOPED_TRACE(twips);
    auto style = MakeImportStyle(1, 1);
    if (twips) style->ConvertToDifferentUnits(rvstuTwips);
    struct Size {
      int Width, Height, Spacing;
    };
    // Reads the RTF once with the reader's own picture item or once with an item made by the
    // callback, and returns the measures of the picture. It uses EXPECT and not ASSERT because a
    // fatal assertion cannot return from a function that has a result.
    auto read = [&](bool custom) {
      TRVRTFReaderProperties p;
      if (custom)
        p.OnCustomImageItem = [](TCustomRVData* data, std::unique_ptr<TGraphic>& graphic, bool,
                                 std::unique_ptr<TCustomRVItemInfo>& item, TRVRTFPicture*, const QString&,
                                 TRVRawByteString&) {
          // The graphic moves into the new item, which owns it from here on. No size is set, so
          // the size found later must have come from the reader.
          item = std::make_unique<TRVGraphicItemInfo>(data, std::move(graphic), rvvaMiddle);
        };
      TImportRVData data(style.get());
      EXPECT_EQ(ReadBytes(p, data, rtf), rtf_ec_OK);
      // The letter A is item 0, so the picture is looked for at 1, but only if there is such an
      // item. Without a picture the lambda returns zeros, which fail the size checks instead of
      // crashing them.
      auto* pic = dynamic_cast<TRVGraphicItemInfo*>(data.ItemCount() > 1 ? data.GetItem(1) : nullptr);
      EXPECT_NE(pic, nullptr);
      return pic ? Size{pic->ImageWidth, pic->ImageHeight, pic->Spacing} : Size{};
    };
    const Size own = read(false), custom = read(true);
    EXPECT_EQ(custom.Width, twips ? 300 : 20);
    EXPECT_EQ(custom.Height, twips ? 150 : 10);
    EXPECT_EQ(custom.Width, own.Width);
    EXPECT_EQ(custom.Height, own.Height);
    // Spacing has no figure of its own in the RTF, so it is only compared with what the reader's
    // own item gets.
    EXPECT_EQ(custom.Spacing, own.Spacing) << "lengths in the document's units";
  }
}

// A picture group that holds no picture data (as written for a linked picture whose file is not at hand) is a
// missing picture: the invalid-picture sign stands for it, or, inside a shape, the shape's alternative picture.
TEST(RTFImport, APictureWithoutDataIsAMissingPicture) {
  const QByteArray png = Encoded(Filled(4, 2, qRgb(200, 30, 30)), "PNG").toHex();
  // The picture groups to try. In the rows with 0 the RTF states a size, but the item must show
  // the size of the sign, since there is no image that the size could describe.
  struct Case {
    const char* name;
    QByteArray group;
    int width, height;  // of the picture item's graphic; 0: the invalid-picture sign's
  } cases[] = {
      {"PNG without data", "{\\pict\\pngblip\\picw4\\pich2\\picwgoal60\\pichgoal30 }", 0, 0},
      {"JPEG without data", "{\\pict\\jpegblip\\picw4\\pich2 }", 0, 0},
      {"bitmap without data", "{\\pict\\dibitmap0\\picw4\\pich2 }", 0, 0},
      {"shape without data, alternative with it",
       "{\\*\\shppict{\\pict\\pngblip\\picw4\\pich2 }}{\\nonshppict{\\pict\\pngblip\\picw4\\pich2 " + png + "}}", 4, 2},
      {"shape and alternative without data",
       "{\\*\\shppict{\\pict\\pngblip\\picw4\\pich2 }}{\\nonshppict{\\pict\\pngblip\\picw4\\pich2 }}", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto style = MakeImportStyle(1, 1);
    TImportRVData data(style.get());
    TRVRTFReaderProperties p;
    ASSERT_EQ(ReadBytes(p, data, "{\\rtf1\\ansi A" + c.group + "B}"), rtf_ec_OK);
    // One picture item is expected in all rows, also where the RTF holds both a shape picture and
    // its alternative; keeping both would give two.
    ASSERT_EQ(AllText(data), QStringLiteral("A<-3>B"));
    auto* pic = dynamic_cast<TRVGraphicItemInfo*>(data.GetItem(1));
    ASSERT_NE(pic, nullptr);
    ASSERT_NE(pic->Image(), nullptr);
    EXPECT_FALSE(pic->Image()->Empty());
    // A zero in the table falls back to the invalid picture of the style sheet. The alternative
    // picture is really 4 by 2 pixels, so that row proves it was used in place of the sign.
    EXPECT_EQ(pic->Image()->Width(), c.width ? c.width : style->InvalidPicture().Width());
    EXPECT_EQ(pic->Image()->Height(), c.height ? c.height : style->InvalidPicture().Height());
  }
}

// A read in a Unicode mode into an empty document over one text and one paragraph style, adding styles.
struct TModeRead {
  // The settings go in here, in the constructor's body, when the members below have already been
  // built. Adding styles lets the reader create an 8-bit or a Unicode style as the mode demands,
  // which the one style of the sheet could not offer.
  explicit TModeRead(TRVReaderUnicode mode) {
    Props.SetUnicodeMode(mode);
    Props.SetTextStyleMode(rvrsAddIfNeeded);
  }
  // Must stay declared before Data: members are built in this order, Data takes the pointer to the
  // sheet, and the reverse order of destruction lets the document go before its sheet.
  std::unique_ptr<TRVStyle> Style = MakeImportStyle(1, 1);
  TImportRVData Data{Style.get()};
  TRVRTFReaderProperties Props;
};

TEST(RTFImport, UnicodeModesChooseTheItemKind) {
  // For each mode, whether the style of the Latin item and that of the Chinese item should be
  // Unicode ones. Mixed mode goes over to Unicode only where an 8-bit item would lose characters,
  // so here it ends with the same item kinds as no Unicode at all, though the text differs.
  struct Case {
    const char* name;
    TRVReaderUnicode mode;
    bool latinUnicode, chineseUnicode;
  } cases[] = {
      {"only Unicode", rvruOnlyUnicode, true, true},
      {"no Unicode", rvruNoUnicode, false, false},
      {"mixed", rvruMixed, false, false},  // the Chinese converts to GBK without loss
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TModeRead r(c.mode);
    ASSERT_EQ(r.Props.ReadFromFile(Fixture("chinese.rtf"), &r.Data, false), rtf_ec_OK);
    // Without Unicode runs the parser gives the 8-bit fallback of each \u.
    EXPECT_EQ(AllText(r.Data),
              QString::fromUtf8(c.mode == rvruNoUnicode ? "Chinese: 中文 ?? end" : "Chinese: 中文 文字 end"));
    EXPECT_EQ(r.Style->TextStyles().Items(r.Data.GetItem(0)->StyleNo)->Unicode, c.latinUnicode);
    EXPECT_EQ(r.Style->TextStyles().Items(r.Data.GetItem(1)->StyleNo)->Unicode, c.chineseUnicode);
  }
}

// Text in a Macintosh font reads through its table into code page 1252 whatever kind of item it becomes,
// and a no-break space in a GBK document stays one character of its own.
TEST(RTFImport, MacintoshTextAndNoBreakSpacesInEveryUnicodeMode) {
  const QByteArray mac = "{\\rtf1\\mac\\ansicpg10001{\\fonttbl\\f0\\fswiss\\fcharset77 Helvetica;}\\f0 copyright "
                         "\\'a9 caf\\'8e\\par}";
  const QByteArray macUnicode = "{\\rtf1\\mac{\\fonttbl\\f0\\fcharset77 Helvetica;}\\f0 \\'8e\\u233?\\'8e\\par}";
  const QByteArray nbsp = "{\\rtf1 a\\~b\\par}";
  const struct {
    const char* Name;
    // A reference to one of the strings above, which live until the end of the test and so outlast
    // the table.
    const QByteArray& Rtf;
    TRVReaderUnicode Mode;
    QString Text;
  } cases[] = {
      {"mac only Unicode", mac, rvruOnlyUnicode, QStringLiteral("copyright \u00A9 caf\u00E9")},
      {"mac mixed", mac, rvruMixed, QStringLiteral("copyright \u00A9 caf\u00E9")},
      {"mac no Unicode", mac, rvruNoUnicode, QStringLiteral("copyright \u00A9 caf\u00E9")},
      {"mac with \\u, only Unicode", macUnicode, rvruOnlyUnicode, QStringLiteral("\u00E9\u00E9\u00E9")},
      {"mac with \\u, mixed", macUnicode, rvruMixed, QStringLiteral("\u00E9\u00E9\u00E9")},
      {"nbsp only Unicode", nbsp, rvruOnlyUnicode, QStringLiteral("a\u00A0b")},
      {"nbsp mixed", nbsp, rvruMixed, QStringLiteral("a\u00A0b")},
      // An 8-bit GBK item cannot hold it: the space it is.
      {"nbsp no Unicode", nbsp, rvruNoUnicode, QStringLiteral("a b")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TModeRead r(c.Mode);
    ASSERT_EQ(ReadBytes(r.Props, r.Data, c.Rtf), rtf_ec_OK);
    EXPECT_EQ(AllText(r.Data), c.Text);
  }
}

// Covers the ways of choosing a style: a fixed number, the closest style of the sheet with a
// callback that may refuse some, and adding what is missing.
TEST(RTFImportStyles, SpecifiedClosestAndAdded) {
  auto style = MakeImportStyle(3, 2);
  TRVRTFReaderProperties p;
  // In this mode the formatting in the file has no say: all items get text style 2 and paragraph
  // style 1, and the sheet must not grow.
  p.SetTextStyleMode(rvrsUseSpecified);
  p.SetParaStyleMode(rvrsUseSpecified);
  p.SetTextStyleNo(2);
  p.SetParaStyleNo(1);
  {
    TImportRVData data(style.get());
    ASSERT_EQ(p.ReadFromFile(Fixture("formatting.rtf"), &data, false), rtf_ec_OK);
    for (int i = 0; i < data.ItemCount(); ++i) {
      EXPECT_EQ(data.GetItem(i)->StyleNo, 2);
      EXPECT_EQ(data.GetItem(i)->ParaNo, 1);
    }
    EXPECT_EQ(style->TextStyles().Count(), 3);
    EXPECT_EQ(style->ParaStyles().Count(), 2);
  }
  {
    TImportRVData data(style.get());
    TRVRTFReaderProperties closest;
    // Refuses text style 1 only. The test on textStyle matters because the callback is also asked
    // about paragraph styles, whose numbers overlap.
    closest.OnAllowUseStyle = [](int styleNo, bool textStyle, bool& allow) { allow = !(textStyle && styleNo == 1); };
    // Made bold so that style 1 is an attractive match for bold runs; with the callback in place
    // it still must not be used.
    style->TextStyles().Items(1)->Style = fsBold;
    ASSERT_EQ(closest.ReadFromFile(Fixture("formatting.rtf"), &data, false), rtf_ec_OK);
    for (int i = 0; i < data.ItemCount(); ++i) EXPECT_NE(data.GetItem(i)->StyleNo, 1) << "refused style";
  }
  {
    auto one = MakeImportStyle(1, 1);
    TImportRVData data(one.get());
    TRVRTFReaderProperties closest;
    // With each style refused the reader still needs one, and falls back to style 0.
    closest.OnAllowUseStyle = [](int, bool, bool& allow) { allow = false; };
    ASSERT_EQ(closest.ReadFromFile(Fixture("formatting.rtf"), &data, false), rtf_ec_OK);
    for (int i = 0; i < data.ItemCount(); ++i) EXPECT_EQ(data.GetItem(i)->StyleNo, 0);
  }
  {
    auto sheet = MakeImportStyle(1, 1);
    TImportRVData data(sheet.get());
    TRVRTFReaderProperties add;
    add.SetTextStyleMode(rvrsAddIfNeeded);
    add.SetParaStyleMode(rvrsAddIfNeeded);
    ASSERT_EQ(add.ReadFromFile(Fixture("formatting.rtf"), &data, false), rtf_ec_OK);
    const int texts = sheet->TextStyles().Count(), paras = sheet->ParaStyles().Count();
    EXPECT_GT(texts, 4);
    // The document is no longer empty, so this is an insertion. The styles added by the first read
    // must be found again, as repeated reads would otherwise make the sheet grow without end.
    ASSERT_EQ(add.ReadFromFile(Fixture("formatting.rtf"), &data, false), rtf_ec_OK);
    EXPECT_EQ(sheet->TextStyles().Count(), texts) << "nothing added the second time";
    EXPECT_EQ(sheet->ParaStyles().Count(), paras);
  }
}

// Adds a style for each kind of formatting in the fixture and checks the converted properties. The
// items are found by their text, so the test does not depend on how the reader numbers items or
// styles.
TEST(RTFImportStyles, ConvertedPropertiesOfRunsAndParagraphs) {
  auto sheet = MakeImportStyle(1, 1);
  // With the sheet in twips, lengths from the RTF can be compared as they are, without rounding to
  // pixels.
  sheet->ConvertToDifferentUnits(rvstuTwips);
  TImportRVData data(sheet.get());
  TRVRTFReaderProperties add;
  add.SetTextStyleMode(rvrsAddIfNeeded);
  add.SetParaStyleMode(rvrsAddIfNeeded);
  ASSERT_EQ(add.ReadFromFile(Fixture("formatting.rtf"), &data, false), rtf_ec_OK);
  // Gives the first item whose text contains the fragment, or null, so the fragments have to be
  // distinctive within the fixture.
  auto itemWith = [&](const QString& text) -> const TCustomRVItemInfo* {
    for (int i = 0; i < data.ItemCount(); ++i)
      if (data.GetItemTextW(i).contains(text)) return data.GetItem(i);
    return nullptr;
  };
  const TCustomRVItemInfo* sup = itemWith(QStringLiteral("2"));
  ASSERT_NE(sup, nullptr);
  // The shift is a percentage of the font size: 6 half points are 3 points, and 3 of 12 is 25.
  EXPECT_EQ(sheet->TextStyles().Items(sup->StyleNo)->VShift, 25) << "6 half points up in 12 pt";
  const TFontInfo* red = sheet->TextStyles().Items(itemWith(QStringLiteral("red"))->StyleNo);
  // The red part is in the lowest byte of a TColor, so 0x0000FF is red and not blue.
  EXPECT_EQ(red->Color, TColor(0x0000FF));
  EXPECT_EQ(red->Style, fsItalic);
  const TFontInfo* big = sheet->TextStyles().Items(itemWith(QStringLiteral("big"))->StyleNo);
  EXPECT_EQ(big->FontName, QStringLiteral("Times New Roman"));
  EXPECT_EQ(big->Size, 16);

  const TParaInfo* exact = sheet->ParaStyles().Items(itemWith(QStringLiteral("Exact"))->ParaNo);
  EXPECT_EQ(exact->LineSpacingType, rvlsLineHeightExact);
  EXPECT_EQ(exact->LineSpacing, 360);
  EXPECT_EQ(exact->LeftIndent, 720);
  EXPECT_EQ(exact->RightIndent, 360);
  // A negative first indent makes a hanging paragraph: its first line starts at 720 - 360 = 360
  // twips, the lines after it at 720.
  EXPECT_EQ(exact->FirstIndent, -360);
  EXPECT_EQ(exact->SpaceBefore(), 120);
  EXPECT_EQ(exact->SpaceAfter(), 240);
  const TParaInfo* half = sheet->ParaStyles().Items(itemWith(QStringLiteral("One and"))->ParaNo);
  EXPECT_EQ(half->LineSpacingType, rvlsPercent);
  EXPECT_EQ(half->LineSpacing, 150);
  EXPECT_EQ(sheet->ParaStyles().Items(itemWith(QStringLiteral("Plain"))->ParaNo)->Alignment, rvaCenter);
  const TParaInfo* bordered = sheet->ParaStyles().Items(itemWith(QStringLiteral("Bordered"))->ParaNo);
  EXPECT_EQ(bordered->Border.Style, rvbSingle);
  EXPECT_EQ(bordered->Border.Width, 30);
  EXPECT_EQ(bordered->Border.Color, TColor(0x0000FF));
  EXPECT_TRUE(bordered->Border.VisibleBorders.IsEqual2(false, true, false, false));
  EXPECT_EQ(bordered->Border.BorderOffsets.Top, 200);
  // Here 229: the offset of 200 and the border width of 30, less 1. The space has to make room for
  // the border.
  EXPECT_EQ(bordered->SpaceBefore(), 200 + 30 - 1) << "offset above the space before raises it";
}

TEST(RTFImportStyles, LineSpacingTable) {
  auto sheet = MakeImportStyle(1, 1);
  sheet->ConvertToDifferentUnits(rvstuTwips);
  TImportRVData data(sheet.get());
  TRVRTFReaderProperties p;
  // Spacing as RTF gives it and what it should become. A multiple counts in 240ths of a line, so
  // 360 is 150 percent; without the multiple flag a negative value is an exact height and a
  // positive one a minimum. Zero means single spacing, and so does an exact height as tiny as 30
  // twips, which would squash the text.
  struct Case {
    const char* name;
    int value;
    bool multi;
    TRVLineSpacingType type;
    int spacing;
  } cases[] = {
      {"exact", -360, false, rvlsLineHeightExact, 360},   {"proportional", 360, true, rvlsPercent, 150},
      {"zero", 0, false, rvlsPercent, 100},               {"zero multiple", 0, true, rvlsPercent, 100},
      {"at least", 300, false, rvlsLineHeightAtLeast, 300}, {"tiny exact", -30, false, rvlsPercent, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The properties are filled in by hand, so the conversion is tested apart from the parser.
    TRVRTFParaProperties props;
    props.LineSpacing = c.value;
    props.LineSpacingMulti = c.multi;
    TParaInfo para;
    // The conversion needs the style sheet of a read: run an empty one first.
    ASSERT_EQ(ReadBytes(p, data, "{\\rtf1 }"), rtf_ec_OK);
    p.ParaPropsToStyle(para, props);
    EXPECT_EQ(para.LineSpacingType, c.type);
    EXPECT_EQ(para.LineSpacing, c.spacing);
  }
}

TEST(RTFImportStyles, BorderTable) {
  auto sheet = MakeImportStyle(1, 1);
  sheet->ConvertToDifferentUnits(rvstuTwips);
  // One RTF border type and width with the style, line width and inner gap expected in twips. A
  // double line of 20 gets a gap of 2 * 20 - 1 = 39, and the medium triple one, drawn at 20, gets
  // 3 * 20 - 1 = 59. The two ThickThinSmall rows differ only in the flag, which moves the thick
  // line from outside to inside and leaves the widths alone.
  struct Case {
    TRVRTFBorderType type;
    int w;
    bool rb;
    TRVBorderStyle style;
    int width, internal;
  } cases[] = {
      {rtf_brdr_None, 20, false, rvbNone, 0, 0},
      {rtf_brdr_DoubleThickness, 20, false, rvbSingle, 40, 0},
      {rtf_brdr_Double, 20, false, rvbDouble, 20, 39},
      {rtf_brdr_Hairline, 20, false, rvbSingle, 1, 0},
      {rtf_brdr_Triple, 10, false, rvbTriple, 10, 19},
      {rtf_brdr_ThickThinSmall, 40, false, rvbThickOutside, 20, 30},
      {rtf_brdr_ThickThinSmall, 40, true, rvbThickInside, 20, 30},
      {rtf_brdr_ThinThickSmall, 40, false, rvbThickInside, 30, 45},
      {rtf_brdr_ThinThickThinSmall, 30, false, rvbTriple, 10, 19},
      {rtf_brdr_ThickThinMed, 40, false, rvbThickOutside, 20, 50},
      {rtf_brdr_ThinThickThinMed, 40, false, rvbTriple, 20, 59},
      {rtf_brdr_ThinThickLarge, 40, true, rvbThickOutside, 15, 55},
      {rtf_brdr_ThinThickThinLarge, 40, false, rvbTriple, 15, 40},
      {rtf_brdr_Dot, 25, false, rvbSingle, 25, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    TRVBorderStyle style;
    // No row expects -1, so an output the conversion failed to set would be noticed.
    int width = -1, internal = -1;
    // Called on the class with the style sheet as an argument, so unlike ParaPropsToStyle it needs
    // no read before it.
    TRVRTFReaderProperties::ConvertRTFBorder(*sheet, c.type, c.w, c.rb, style, width, internal);
    EXPECT_EQ(style, c.style);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(internal, c.internal);
  }
}

// Feeds the reader cut, altered and unbalanced input. The point is that each call comes back,
// whatever code it returns.
TEST(RTFImport, BadInputGivesAnErrorNeverACrash) {
  auto style = MakeImportStyle(1, 1);
  QFile f(Fixture("formatting.rtf"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray good = f.readAll();
  // The cuts fall inside the opening header, a little after it, in the middle, and just before the
  // end, so the input stops in different states of the parser.
  for (int cut : {1, 5, 40, int(good.size() / 2), int(good.size() - 2)}) {
    TImportRVData data(style.get());
    TRVRTFReaderProperties p;
    p.SetTextStyleMode(rvrsAddIfNeeded);
    p.SetParaStyleMode(rvrsAddIfNeeded);
    ReadBytes(p, data, good.left(cut));
  }
  QByteArray corrupt = good;
  // Changes bytes 7, 20, 33 and so on. The first seven stay as they were, so the input still opens
  // like RTF and the damage reaches the code behind the header check.
  for (qsizetype i = 7; i < corrupt.size(); i += 13) corrupt[i] = char(corrupt[i] ^ 0x5A);
  TImportRVData data(style.get());
  TRVRTFReaderProperties p;
  ReadBytes(p, data, corrupt);
  TImportRVData unbalanced(style.get());
  // Too many closing braces first, then groups that are never closed, read into the same document
  // so that the second read meets whatever the first one left.
  ReadBytes(p, unbalanced, "{\\rtf1 abc}}}");
  ReadBytes(p, unbalanced, "{\\rtf1 {abc");
}

// Writes a document with several styles to RTF, reads it into a document over a fresh sheet and
// compares them item by item. The style numbers may differ between the two sheets, so the
// properties behind them are compared.
TEST(RTFImport, WrittenDocumentReadsBackRunByRun) {
  auto source = MakeImportStyle(1, 1);
  TFontInfos& ts = source->TextStyles();
  ts.Items(0)->FontName = QStringLiteral("Arial");
  ts.Items(0)->Size = 10;
  // Adds a text style and returns its number, which is its place at the end of the list.
  auto addText = [&](const QString& font, int size, TColor color, TFontStyles style) {
    TFontInfo* f = ts.Add();
    f->FontName = font;
    f->Size = size;
    f->Color = color;
    f->Style = style;
    return ts.Count() - 1;
  };
  const int bold = addText(QStringLiteral("Arial"), 12, clBlack, fsBold);
  const int red = addText(QStringLiteral("Times New Roman"), 14, TColor(0x0000FF), fsItalic | fsUnderline);
  const int blue = addText(QStringLiteral("Courier New"), 9, TColor(0xFF0000), 0);
  TParaInfos& ps = source->ParaStyles();
  TParaInfo* centred = ps.Add();
  centred->Alignment = rvaCenter;
  TParaInfo* indented = ps.Add();
  indented->LeftIndent = 24;
  indented->RightIndent = 12;
  indented->FirstIndent = -8;
  indented->Alignment = rvaRight;
  TImportRVData written(source.get());
  // A paragraph number of -1 continues the paragraph of the item before, so these five items make
  // three paragraphs of two, two and one.
  written.AddNL(QStringLiteral("Plain "), 0, 0);
  written.AddNL(QStringLiteral("bold"), bold, -1);
  written.AddNL(QStringLiteral("Centred red"), red, 1);
  // Chinese and Latin in one run make the parser deliver it in pieces, which is why the runs are
  // joined before the counts are compared.
  written.AddNL(QString::fromUtf8(" 中文 blue"), blue, -1);
  written.AddNL(QStringLiteral("Indented"), 0, 2);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(written.SaveRTFToStream(buffer, QString(), false, 0, clNone, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      true, false));
  buffer.close();

  // A separate sheet with one style of each kind: formatting can only get into it through the RTF.
  auto target = MakeImportStyle(1, 1);
  TImportRVData read(target.get());
  TRVRTFReaderProperties p;
  p.SetTextStyleMode(rvrsAddIfNeeded);
  p.SetParaStyleMode(rvrsAddIfNeeded);
  // Opening the closed buffer again sets it back to the start of the written bytes.
  buffer.open(QIODevice::ReadOnly);
  ASSERT_EQ(p.ReadFromStream(buffer, &read, false), rtf_ec_OK);
  // The parser gives 8-bit and Unicode stretches of one run as separate runs.
  read.MassSimpleConcateAll();
  // Fatal, because the loop below uses one index for both documents.
  ASSERT_EQ(read.ItemCount(), written.ItemCount()) << AllText(read).toStdString();
  for (int i = 0; i < written.ItemCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read.GetItemTextW(i), written.GetItemTextW(i));
    EXPECT_EQ(read.IsParaStart(i), written.IsParaStart(i));
    const TFontInfo& a = *source->TextStyles().Items(written.GetItem(i)->StyleNo);
    const TFontInfo& b = *target->TextStyles().Items(read.GetItem(i)->StyleNo);
    EXPECT_EQ(b.FontName, a.FontName);
    EXPECT_EQ(b.Size, a.Size);
    // The window text colour is the system's choice and not a fixed one, so for it the check
    // compares the value with itself and accepts what was read.
    EXPECT_EQ(b.Color, a.Color == clWindowText ? b.Color : a.Color);
    EXPECT_EQ(b.Style, a.Style);
    const TParaInfo& pa = *source->ParaStyles().Items(written.GetItem(i)->ParaNo);
    const TParaInfo& pb = *target->ParaStyles().Items(read.GetItem(i)->ParaNo);
    EXPECT_EQ(pb.Alignment, pa.Alignment);
    EXPECT_EQ(pb.LeftIndent, pa.LeftIndent);
    EXPECT_EQ(pb.RightIndent, pa.RightIndent);
    EXPECT_EQ(pb.FirstIndent, pa.FirstIndent);
  }
}

// A bookmark after the last text of the file is a checkpoint at the end of the document, not lost.
TEST(RTFImport, BookmarkAtTheEndOfTheInputIsKept) {
  auto style = MakeImportStyle(1, 1);
  TRVRTFReaderProperties p;
  // Tries an empty document and an insertion after existing text, as both must keep the bookmark.
  for (bool insert : {false, true}) {
    SCOPED_TRACE(insert);
    TImportRVData data(style.get());
    if (insert) data.AddNL(QStringLiteral("before"), 0, 0);
    ASSERT_EQ(ReadBytes(p, data, "{\\rtf1\\ansi First\\par Last{\\*\\bkmkstart end}{\\*\\bkmkend end}}", insert),
              rtf_ec_OK);
    EXPECT_EQ(AllText(data), insert ? QStringLiteral("before|First|Last") : QStringLiteral("First|Last"));
    const TRVCPInfo* cp = data.FindCheckpointByName(QStringLiteral("end"));
    ASSERT_NE(cp, nullptr);
    // No item follows that could carry the checkpoint, so the document holds it in NotAddedCP. It
    // must be that very object, and the search by name must find it there.
    EXPECT_EQ(cp, data.NotAddedCP) << "the checkpoint stands after the last item";
  }
}

// A metafile that wraps more than one bitmap cannot be drawn here, but it is the user's picture: it stays a
// metafile with its size, so that saving the document keeps it.
TEST(RTFImport, MetafilesKeepTheirBytesAndSizeThroughAnRVFSave) {
  const QImage image = Filled(3, 2, qRgb(0, 0, 255));
  // The second record beside the bitmap keeps the metafile from being a mere wrapper of one image.
  // The first 22 bytes are the placeable header, which RTF does not store, so they are cut off.
  const QByteArray wmf = PlaceableWmf({WmfStretchDib(image), WmfRecord(0x0213, Bytes().u16(1).u16(1).b)}, 3, 2, 96).mid(22);
  const QByteArray emf = Emf({EmfStretchDib(image), EmfLineTo(5, 5)});
  // The expected sizes are for 96 dots per inch. A goal of 1440 by 720 twips is 1 by 0.5 inch, so
  // 96 by 48 pixels, and it wins over the picw and pich given beside it. Without a goal, 2540 by
  // 1270 hundredths of a millimetre give the same result, and the last row has only the frame
  // inside the metafile to go by.
  struct Case {
    const char* Name;
    QByteArray Rtf, Bytes;
    int Width, Height;  // pixels
  } cases[] = {
      {"Windows metafile, goal size", "{\\rtf1{\\pict\\wmetafile8\\picw100\\pich100\\picwgoal1440\\pichgoal720 " + wmf.toHex() + "}}",
       wmf, 96, 48},
      {"Windows metafile, size in 0.01 mm", "{\\rtf1{\\pict\\wmetafile8\\picw2540\\pich1270 " + wmf.toHex() + "}}", wmf,
       96, 48},
      {"enhanced metafile, goal size", "{\\rtf1{\\pict\\emfblip\\picwgoal720\\pichgoal1440 " + emf.toHex() + "}}", emf,
       48, 96},
      {"enhanced metafile, its own frame", "{\\rtf1{\\pict\\emfblip " + emf.toHex() + "}}", emf, 96, 48},
  };
  struct TPictureData : TImportRVData {
    using TImportRVData::TImportRVData;
    // Asks for picture bodies to be saved in the RVF data, so that the reloaded document can have
    // the metafile's bytes.
    TRVFOptions GetRVFOptions() override { return rvfoSavePicturesBody; }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto style = MakeImportStyle(1, 1);
    TPictureData data(style.get());
    TRVRTFReaderProperties p;
    // Extraction is on, and still neither metafile may be turned into a bitmap, because the line
    // drawn beside the image would be lost.
    p.SetExtractMetafileBitmaps(true);
    ASSERT_EQ(ReadBytes(p, data, c.Rtf), rtf_ec_OK);
    // Run on the document as read and again after the RVF round trip. The lambda returns nothing,
    // so the fatal assertions may be used; they leave the lambda only, not the test.
    auto check = [&](TCustomRVData& d) {
      ASSERT_EQ(d.ItemCount(), 1);
      auto* pic = dynamic_cast<TRVGraphicItemInfo*>(d.GetItem(0));
      ASSERT_NE(pic, nullptr);
      auto* metafile = dynamic_cast<const TMetafile*>(pic->Image());
      ASSERT_NE(metafile, nullptr) << "replaced by the invalid picture";
      ASSERT_TRUE(metafile->Handle());
      EXPECT_EQ(*metafile->Handle(), c.Bytes);
      // An item size of 0 means that the picture is shown in its own size, so the metafile's width
      // is taken then; the same goes for the height.
      EXPECT_EQ(pic->ImageWidth > 0 ? pic->ImageWidth : metafile->Width(), c.Width);
      EXPECT_EQ(pic->ImageHeight > 0 ? pic->ImageHeight : metafile->Height(), c.Height);
    };
    check(data);
    // The reload uses the same sheet, so the style numbers in the saved data still fit.
    TPictureData reloaded(style.get());
    ASSERT_TRUE(LoadRVFBytes(reloaded, SaveRVFBytes(data)));
    check(reloaded);
  }
}

}  // namespace rtfimport
}  // namespace tavrino::rv::test
