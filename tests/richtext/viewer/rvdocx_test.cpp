// The DOCX package and its parts as bytes: names, order, relations and the WordprocessingML written.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <map>

#include "../format/rvrtfimporthost.h"
#include "flatodt.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvdocxsaving.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/style/rvlistinfo.h"
#include "rvnotefixture.h"
#include "rvviewerhost.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace docx {

// The members stay in the order in which they stand in the archive, so comparing Names with a list
// checks the order of the parts as well as their presence.
struct Package {
  std::vector<tavrino::test::ZipMember> Members;
  QStringList Names() const {
    QStringList names;
    for (const auto& m : Members) names << QString::fromUtf8(m.Name);
    return names;
  }
  // A name that is not in the package gives an empty array. A check that something is absent from
  // a part therefore also passes when the part itself is missing, so such checks need a positive
  // one on the same part beside them.
  QByteArray Part(const char* name) const {
    for (const auto& m : Members)
      if (m.Name == name) return m.Data;
    return {};
  }
};

// Failures are recorded with EXPECT, since the fatal ASSERT macros need a function that returns
// void. After a failed save the caller goes on with whatever members could be read, possibly none.
Package Save(TCustomDaruZade& v, bool selectionOnly = false) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(v.SaveDocXToStream(buffer, selectionOnly));
  Package p;
  QString error;
  EXPECT_TRUE(tavrino::test::ReadZip(buffer.data(), p.Members, error)) << error.toStdString();
  return p;
}

std::unique_ptr<TGraphic> Picture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(20, 120, 200));
  return std::make_unique<TBitmap>(image);
}

int Count(const QByteArray& s, const QByteArray& what) { return int(s.count(what)); }

// The list belongs to the style sheet, and the reference returned is only for changing it further.
TRVListInfo& AddList(TRVStyle& style, int levels, TRVListType type) {
  TRVListInfo& list = *style.ListStyles().Add();
  for (int k = 0; k < levels; ++k) {
    TRVListLevel& level = *list.Levels.Add();
    level.ListType = type;
    // Only %1 is replaced, so the first percent sign stays: k = 3 gives "%3:s.", a format that
    // shows the counter of its own level.
    level.FormatString = QStringLiteral("%%1:s.").arg(k);
    level.LeftIndent = 24 * (k + 1);
  }
  return list;
}

// Every XML part starts with the declaration and CR LF, has no other line break, and xmllint accepts it.
void ExpectWellFormedParts(const Package& p) {
  const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
  // Every member is treated as XML, so this helper suits packages without pictures; a PNG would
  // fail the first check. Where xmllint is not installed, only the checks on the bytes run.
  for (const auto& m : p.Members) {
    SCOPED_TRACE(m.Name.toStdString());
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    EXPECT_TRUE(m.Data.startsWith(declaration));
    EXPECT_FALSE(m.Data.mid(declaration.size()).contains('\n'));
    EXPECT_FALSE(m.Data.mid(declaration.size()).contains('\r'));
    if (xmllint.isEmpty()) continue;
    QProcess lint;
    // The messages of xmllint go to the error channel, and merging the channels puts them into the
    // text shown on failure.
    lint.setProcessChannelMode(QProcess::MergedChannels);
    lint.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("-")});
    lint.write(m.Data);
    // With "-" as its file name xmllint reads standard input to the end, so without closing the
    // channel it would wait until the time limit.
    lint.closeWriteChannel();
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAll().toStdString();
  }
}

TEST(DocX, PackageWithoutListsNotesAndCorePropertiesInOrder) {
  TViewer v;
  v.AddNL(QStringLiteral("Hello"), 0, 0);
  const Package p = Save(v);
  // The whole list is compared, so an extra part fails the test as much as a missing or misplaced
  // one does.
  EXPECT_EQ(p.Names(), QStringList({"word/settings.xml", "word/document.xml", "word/fontTable.xml", "word/styles.xml",
                                    "word/_rels/document.xml.rels", "_rels/.rels", "[Content_Types].xml"}));
  ExpectWellFormedParts(p);
  const QByteArray types = p.Part("[Content_Types].xml");
  EXPECT_TRUE(types.contains("<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                             "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"));
  EXPECT_FALSE(types.contains("numbering"));
  EXPECT_TRUE(p.Part("_rels/.rels").contains("Target=\"word/document.xml\""));
}

TEST(DocX, EvenPagesFooterAloneAndAHeaderOnAnotherStyleSheet) {
  TViewer v;
  v.AddNL(QStringLiteral("Body"), 0, 0);
  // DOCX shares this option with RTF, and takes its headers and footers from the RTF read
  // properties, where SetFooter puts them below.
  v.RTFOptions = v.RTFOptions | rvrtfSaveHeaderFooter;
  auto otherStyle = MakeImportStyle(2, 1);
  otherStyle->TextStyles().Items(1)->Size = 31;
  TImportRVData footer(otherStyle.get());
  footer.AddNL(QStringLiteral("Even footer"), 1, 0);
  v.RTFReadProperties().SetFooter(&footer, rvhftEvenPages);
  // To write the footer, its styles are brought into the main style sheet for the time of the
  // save. The count is taken before and compared after, so that a save leaves no styles behind in
  // the document.
  const int textStyles = v.StyleSheet->TextStyles().Count();
  const Package p = Save(v);
  EXPECT_EQ(v.StyleSheet->TextStyles().Count(), textStyles) << "the copy's styles go again";
  EXPECT_TRUE(p.Names().contains(QStringLiteral("word/footerEvenPages.xml")));
  const QByteArray footerPart = p.Part("word/footerEvenPages.xml");
  EXPECT_TRUE(footerPart.contains("<w:ftr ")) << footerPart.toStdString();
  EXPECT_FALSE(footerPart.contains("<w:body>")) << "the paragraphs stand in the footer root itself";
  EXPECT_TRUE(footerPart.endsWith("</w:p></w:ftr>"));
  EXPECT_TRUE(footerPart.contains("Even footer"));
  // The size is written in half-points, so 31 points become 62. Finding it shows that index 1 was
  // taken from the footer's own sheet and not from the style with the same number in the main one.
  EXPECT_TRUE(footerPart.contains("<w:sz w:val=\"62\"/>")) << "written in its own style, from the copy";
  const QByteArray rels = p.Part("word/_rels/document.xml.rels");
  EXPECT_TRUE(rels.contains("<Relationship Id=\"rIdHF5\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                            "2006/relationships/footer\" Target=\"footerEvenPages.xml\"/>"));
  const QByteArray doc = p.Part("word/document.xml");
  EXPECT_EQ(Count(doc, "<w:footerReference"), 1);
  EXPECT_EQ(Count(doc, "<w:headerReference"), 0);
  // The reference finds its part only through the relation id, so the id here must be the one in
  // the relations above. The type "even" is what ties the footer to even pages.
  EXPECT_TRUE(doc.contains("<w:footerReference w:type=\"even\" r:id=\"rIdHF5\"/>"));
  EXPECT_TRUE(p.Part("[Content_Types].xml").contains("/word/footerEvenPages.xml"));
}

// A header keeps its bookmarks, inside and after its text, whether it shares the main style sheet or is written
// through a copy in it; in DOCX and in RTF alike.
TEST(DocX, AHeaderOnAnotherStyleSheetKeepsItsBookmarks) {
  for (const bool ownSheet : {false, true}) {
    SCOPED_TRACE(ownSheet ? "own style sheet" : "main style sheet");
    TViewer v;
    v.AddNL(QStringLiteral("Body"), 0, 0);
    v.RTFOptions = v.RTFOptions | rvrtfSaveHeaderFooter;
    auto otherStyle = MakeImportStyle(2, 1);
    TImportRVData header(ownSheet ? otherStyle.get() : v.StyleSheet.get());
    header.AddNamedCheckpointExTag(QStringLiteral("start"), false, int32_t{0});
    header.AddNL(QStringLiteral("Header"), 1, 0);
    // No text follows this checkpoint, so it stays pending in the header and belongs to no item. A
    // writer that walks only the items, or a copy that takes only the items, would lose it.
    header.AddNamedCheckpointExTag(QStringLiteral("end"), false, int32_t{0});
    v.RTFReadProperties().SetHeader(&header, rvhftNormal);
    const QByteArray part = Save(v).Part("word/header.xml");
    EXPECT_TRUE(part.contains("w:name=\"start\"")) << part.toStdString();
    EXPECT_TRUE(part.contains("w:name=\"end\"")) << part.toStdString();
    QBuffer rtf;
    rtf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(v.SaveRTFToStream(rtf, false));
    EXPECT_TRUE(rtf.data().contains("{\\*\\bkmkstart start}"));
    EXPECT_TRUE(rtf.data().contains("{\\*\\bkmkstart end}"));
    // The text is the single item, with the start mark attached to it. Saving must not turn the
    // pending end mark into an item of the header, nor move the start mark away while copying.
    EXPECT_EQ(header.ItemCount(), 1) << "the header itself is left as it was";
    EXPECT_NE(header.GetItemCheckpoint(0), nullptr);
  }
}

// A footer on another style sheet brings the only list: its copy adds the list style to the main style sheet,
// and the package gets the numbering part the footer's paragraph refers to.
TEST(DocX, AFooterListOnAnotherStyleSheetKeepsItsNumbering) {
  TViewer v;
  v.AddNL(QStringLiteral("Body"), 0, 0);
  v.RTFOptions = v.RTFOptions | rvrtfSaveHeaderFooter;
  // With no list in the main style sheet, any numbering found in the package can only come from
  // the footer.
  ASSERT_EQ(v.StyleSheet->ListStyles().Count(), 0);
  auto otherStyle = MakeImportStyle(2, 1);
  AddList(*otherStyle, 1, rvlstDecimal);
  TImportRVData footer(otherStyle.get());
  // Given -1 instead of an item index, the call adds the marker at the end of the still empty
  // footer. The text then follows with paragraph -1, which keeps it in the marker's paragraph.
  footer.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  footer.AddNL(QStringLiteral("Listed footer"), 0, -1);
  v.RTFReadProperties().SetFooter(&footer, rvhftNormal);
  const Package p = Save(v);
  EXPECT_EQ(v.StyleSheet->ListStyles().Count(), 0) << "the copy's list goes again";
  // Numbering works only if four places agree: the numbering part, the paragraph that uses it, the
  // relation from the main document and the content type. The list arrives late, with the footer's
  // copy, so each of them is checked.
  EXPECT_TRUE(p.Names().contains(QStringLiteral("word/numbering.xml"))) << p.Names().join(' ').toStdString();
  EXPECT_TRUE(p.Part("word/numbering.xml").contains("<w:abstractNum "));
  EXPECT_TRUE(p.Part("word/footer.xml").contains("<w:numPr>"));
  EXPECT_TRUE(p.Part("word/_rels/document.xml.rels").contains("Id=\"rIdNm\""));
  EXPECT_TRUE(p.Part("[Content_Types].xml").contains("/word/numbering.xml"));
  ExpectWellFormedParts(p);
}

TEST(DocX, HyperlinksTextAndBookmarks) {
  TViewer v;
  v.StyleSheet->TextStyles().Add()->Jump = true;  // style 2
  // The target depends on the text: an item that starts with # is its own target, and all others
  // get one address. "one " and "link" thus return equal targets, which lets the writer join them.
  // The address holds an ampersand so that escaping is tested too.
  v.OnWriteHyperlink = [](TCustomDaruZade*, int, TCustomRVData* data, int itemNo, TRVSaveFormat, QString& target,
                          QString&) {
    target = data->GetItemTextW(itemNo).startsWith(u'#') ? data->GetItemTextW(itemNo)
                                                         : QStringLiteral("http://example.com/?a=1&b=2");
  };
  v.AddNL(QStringLiteral("A&B <c>"), 0, 0);
  v.AddNL(QStringLiteral("one "), 2, -1);
  v.AddNL(QStringLiteral("link"), 2, -1);
  v.AddNL(QStringLiteral(" after"), 0, -1);
  v.AddNL(QStringLiteral("#anchor"), 2, -1);
  v.AddCheckpoint();
  v.AddNL(QStringLiteral("unnamed"), 0, 0);
  v.AddNamedCheckpoint(QStringLiteral("my mark"));
  v.AddNL(QStringLiteral("named"), 0, 0);
  const Package p = Save(v);
  const QByteArray doc = p.Part("word/document.xml");
  EXPECT_TRUE(doc.contains("<w:t>A&amp;B &lt;c&gt;</w:t>"));
  // XML readers may drop spaces at the ends of a text, so the attribute is needed where a text
  // starts or ends with one. "link" has none and is written without it.
  EXPECT_TRUE(doc.contains("<w:t xml:space=\"preserve\">one </w:t>"));
  EXPECT_TRUE(doc.contains("<w:t xml:space=\"preserve\"> after</w:t>"));
  EXPECT_TRUE(doc.contains("<w:t>link</w:t>"));
  EXPECT_EQ(Count(doc, "<w:hyperlink r:id=\"hrId1\">"), 1) << "two items of one link share it";
  EXPECT_EQ(Count(doc, "hrId2"), 0);
  // A target that starts with # points into the document: it becomes an anchor without the #, and
  // uses up no relation id.
  EXPECT_TRUE(doc.contains("<w:hyperlink w:anchor=\"anchor\">"));
  EXPECT_EQ(Count(doc, "<w:hyperlink"), Count(doc, "</w:hyperlink>"));
  EXPECT_EQ(Count(doc, "<w:bookmarkStart"), 1) << "an unnamed checkpoint writes none";
  // The space in the name becomes an underscore, since bookmark names cannot hold spaces. A
  // checkpoint is a point and not a range, so the end follows the start at once.
  EXPECT_TRUE(doc.contains("<w:bookmarkStart w:id=\"0\" w:name=\"my_mark\"/><w:bookmarkEnd w:id=\"0\"/>"));
  EXPECT_TRUE(p.Part("word/_rels/document.xml.rels")
                  .contains("Id=\"hrId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                            "hyperlink\" Target=\"http://example.com/?a=1&amp;b=2\" TargetMode=\"External\"/>"));
}

// A bookmark after the last text (the document's pending checkpoint, as an RTF file ending in a bookmark
// loads) is written as RTF writes it; a selection that stops before the end leaves it out.
TEST(DocX, ABookmarkAfterTheLastTextIsKept) {
  TViewer v;
  v.AddNL(QStringLiteral("Body"), 0, 0);
  v.AddNL(QStringLiteral("tail"), 0, 0);
  v.AddNamedCheckpoint(QStringLiteral("the end"));
  // The case rests on the checkpoint being still pending, attached to no item, so this is made
  // sure of before saving.
  ASSERT_NE(v.Data().NotAddedCP, nullptr);
  const Package p = Save(v);
  ExpectWellFormedParts(p);
  const QByteArray doc = p.Part("word/document.xml");
  // The bookmark has to stand inside the last paragraph, after its run. Written after the closing
  // tag it would lie outside the paragraph.
  EXPECT_TRUE(doc.contains("<w:t>tail</w:t></w:r><w:bookmarkStart w:id=\"0\" w:name=\"the_end\"/>"
                           "<w:bookmarkEnd w:id=\"0\"/></w:p>"));
  v.Format();
  // Only the first two letters of "Body" are selected, offsets 1 to 3, so the end of the document
  // lies outside the selection.
  v.SetSelectionBounds(0, 1, 0, 3);
  EXPECT_FALSE(Save(v, true).Part("word/document.xml").contains("bookmarkStart"));
  // RTF, its twin: the whole document keeps the bookmark, a copied word does not carry it.
  for (const bool selection : {false, true}) {
    QBuffer rtf;
    rtf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(v.SaveRTFToStream(rtf, selection));
    EXPECT_EQ(rtf.data().contains("{\\*\\bkmkstart the_end}"), !selection) << (selection ? "selection" : "whole");
  }
}

// Quotes in what goes into attribute values (a sequence name, a link's bookmark, a bullet, a font name)
// leave every part well formed.
TEST(DocX, QuotesInAttributeValuesKeepThePartsWellFormed) {
  TViewer v;
  v.StyleSheet->TextStyles().Add()->Jump = true;  // style 2
  v.StyleSheet->TextStyles().Items(0)->FontName = QStringLiteral("My \"Font\"");
  v.OnWriteHyperlink = [](TCustomDaruZade*, int, TCustomRVData*, int, TRVSaveFormat, QString& target, QString&) {
    target = QStringLiteral("#say \"hi\"");
  };
  // The bullet is itself a quote and ends up in the level text attribute of the numbering part.
  // Left as it is, it would close the attribute early and break the part; the same holds for the
  // font name, the link target and the sequence name.
  AddList(*v.StyleSheet, 1, rvlstBullet).Levels.Items(0)->FormatString = QStringLiteral("\"");
  v.AddNL(QStringLiteral("item"), 0, 0);
  v.Data().SetListMarkerInfo(0, 0, 0, 1, 0, false);
  v.AddNL(QStringLiteral("link"), 2, -1);
  // The sequence name goes into the instruction of a field, which is again an attribute value, so
  // its quotes must be escaped as well.
  v.AddItem(QString(), std::make_unique<TRVSeqItemInfo>(&v.Data(), QStringLiteral("say \"hi\""), rvseqDecimal, 0, 1,
                                                        false));
  const Package p = Save(v);
  ExpectWellFormedParts(p);
  const QByteArray doc = p.Part("word/document.xml");
  EXPECT_TRUE(doc.contains("<w:fldSimple w:instr=\" SEQ say &quot;hi&quot; \\* MERGEFORMAT \">")) << doc.constData();
  EXPECT_TRUE(doc.contains("w:anchor=\"say &quot;hi&quot;\""));
  EXPECT_TRUE(p.Part("word/numbering.xml").contains("<w:lvlText w:val=\"&quot;\"/>"));
  EXPECT_TRUE(p.Part("word/fontTable.xml").contains("<w:font w:name=\"My &quot;Font&quot;\">"));
}

// Text in a style of DOCX code, outside a run or inside one, is offered to the application first, as RTF and
// HTML code is; what it leaves to the writer goes out raw.
TEST(DocX, CodeTextIsOfferedToTheApplicationFirst) {
  TViewer v;
  v.StyleSheet->TextStyles().Add()->Options = TRVTextOptions{rvteoDocXCode};       // style 2
  v.StyleSheet->TextStyles().Add()->Options = TRVTextOptions{rvteoDocXInRunCode};  // style 3
  std::vector<int> asked;
  // The handler serves all formats, so it first leaves the others alone. For DOCX it notes every
  // item it is asked about, and changes only those that contain "replace".
  v.OnSaveItemToFile = [&](TCustomDaruZade*, const QString&, TCustomRVData* data, int itemNo, TRVSaveFormat format,
                           bool unicode, TRVRawByteString& out, bool& doDefault) {
    if (format != rvsfDocX) return;
    asked.push_back(itemNo);
    EXPECT_TRUE(unicode);
    const QString text = data->GetItemTextW(itemNo);
    if (!text.contains(QStringLiteral("replace"))) return;
    out = StringToRawUnicode(QString(text).replace(QStringLiteral("replace"), QStringLiteral("mine")));
    // Clearing doDefault makes the writer use the text in out. The early return above leaves it as
    // it came, so the writer goes on with the item's own text, as the "kept" item shows.
    doDefault = false;
  };
  // Style 2 code stands directly in the paragraph and so has to bring its own run. The style 3
  // items below hold only what goes inside a run, and the writer puts the run around them.
  v.AddNL(QStringLiteral("<w:r><w:t>replace block</w:t></w:r>"), 2, 0);
  v.AddNL(QStringLiteral("plain"), 0, 0);
  v.AddNL(QStringLiteral("<w:t>replace run</w:t>"), 3, -1);
  v.AddNL(QStringLiteral("<w:t>kept</w:t>"), 3, -1);
  const Package p = Save(v);
  ExpectWellFormedParts(p);
  const QByteArray doc = p.Part("word/document.xml");
  EXPECT_TRUE(doc.contains("<w:p><w:r><w:t>mine block</w:t></w:r></w:p>")) << doc.constData();
  EXPECT_TRUE(doc.contains("<w:t>mine run</w:t></w:r>")) << doc.constData();
  EXPECT_TRUE(doc.contains("<w:t>kept</w:t></w:r>")) << doc.constData();
  EXPECT_FALSE(doc.contains("replace"));
  // The plain item 1 is offered as well, and each item is offered once and in document order.
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3}));
}

TEST(DocX, ListLevelsAndNumberingInstances) {
  TViewer v;
  AddList(*v.StyleSheet, 1, rvlstDecimal);
  AddList(*v.StyleSheet, 4, rvlstDecimal);
  // List 0 restarts twice, list 1 not at all; a marker on a list without restart takes the base instance.
  const struct {
    int List, Level;
    bool Restart;
    // Instances are numbered list by list: list 0 takes 1 as its base and then 2 and 3 for its two
    // restarts, so the base of list 1 is 4. The last marker does not restart and goes back to 1.
    int Instance;
  } markers[] = {{0, 0, false, 1}, {0, 0, true, 2}, {1, 2, false, 4}, {0, 0, true, 3}, {0, 0, false, 1}};
  for (const auto& m : markers) {
    v.AddNL(QStringLiteral("item"), 0, 0);
    // Each marker is an item of its own, so the index of the text just added is not the loop count
    // and is taken from the item count.
    v.Data().SetListMarkerInfo(v.Data().ItemCount() - 1, m.List, m.Level, 5, 0, m.Restart);
  }
  const Package p = Save(v);
  ASSERT_TRUE(p.Names().contains(QStringLiteral("word/numbering.xml")));
  const QByteArray numbering = p.Part("word/numbering.xml");
  // The part is cut where the second list begins: the first piece describes list 0, the rest holds
  // list 1 and all the instances.
  const qsizetype second = numbering.indexOf("<w:abstractNum w:abstractNumId=\"1\">");
  const QByteArray first = numbering.left(second), other = numbering.mid(second);
  EXPECT_TRUE(first.contains("<w:multiLevelType w:val=\"singleLevel\"/>"));
  EXPECT_EQ(Count(first, "<w:lvl "), 1);
  // A list with several levels is filled up to nine. List 1 defines four, so the remaining five
  // repeat the fourth, and level index 8 still shows "%4.".
  EXPECT_EQ(Count(other.left(other.indexOf("</w:abstractNum>")), "<w:lvl "), 9);
  EXPECT_TRUE(other.contains("<w:lvl w:ilvl=\"8\"><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%4.\"/>"))
      << "the last level repeats";
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(Count(numbering, "<w:num w:numId=\"" + QByteArray::number(n) + "\">"), 1);
  // The space after the name matters: without it the count would take in the numbering root and
  // the numId elements too.
  EXPECT_EQ(Count(numbering, "<w:num "), 4);
  EXPECT_TRUE(numbering.contains("<w:num w:numId=\"4\"><w:abstractNumId w:val=\"1\"/></w:num>"));
  // All five markers carry the start value 5, but only the two that restart write an override.
  EXPECT_EQ(Count(numbering, "<w:startOverride w:val=\"5\"/>"), 2);
  const QByteArray doc = p.Part("word/document.xml");
  qsizetype at = 0;
  for (const auto& m : markers) {
    const QByteArray numPr = "<w:numPr><w:ilvl w:val=\"" + QByteArray::number(m.Level) + "\"/><w:numId w:val=\"" +
                             QByteArray::number(m.Instance) + "\"/></w:numPr>";
    at = doc.indexOf(numPr, at);
    EXPECT_GE(at, 0) << numPr.toStdString();
    if (at < 0) break;
    // Moving on by one keeps the next search from finding the same place again. The first and last
    // markers write equal text, so otherwise one place could serve for both, and the order would
    // not be checked.
    ++at;
  }
  EXPECT_TRUE(p.Part("word/_rels/document.xml.rels").contains("Id=\"rIdNm\""));
}

// A list restarted in a footnote takes a numbering instance of its own, counted where the note stands: the
// restart after it and the next list keep theirs, and every instance a paragraph names exists.
TEST(DocX, ARestartedListInAFootnoteKeepsLaterListsInStep) {
  TViewer v;
  AddList(*v.StyleSheet, 1, rvlstDecimal);
  AddList(*v.StyleSheet, 1, rvlstDecimal);
  v.AddNL(QStringLiteral("first"), 0, 0);
  v.Data().SetListMarkerInfo(0, 0, 0, 1, 0, false);
  // The note comes with text of its own, which is cleared and replaced by one numbered paragraph
  // that restarts at 7. Its start differs from the 5 of the later restart, so the two instances
  // can be told apart.
  auto* note = AddMarkedNote<TRVFootnoteItemInfo>(v.Data(), QStringLiteral("x"));
  note->Document()->Clear();
  note->Document()->AddNL(QStringLiteral("noted"), 0, 0);
  note->Document()->SetListMarkerInfo(0, 0, 0, 7, 0, true);
  v.AddNL(QStringLiteral("second"), 0, 0);
  v.Data().SetListMarkerInfo(v.Data().ItemCount() - 1, 0, 0, 5, 0, true);
  v.AddNL(QStringLiteral("other list"), 0, 0);
  v.Data().SetListMarkerInfo(v.Data().ItemCount() - 1, 1, 0, 1, 0, false);
  const Package p = Save(v);
  ExpectWellFormedParts(p);
  const QByteArray numbering = p.Part("word/numbering.xml");
  // numId -> "abstract list/start override"
  std::map<QByteArray, QByteArray> instances;
  const QRegularExpression num(QStringLiteral("<w:num w:numId=\"(\\d+)\"><w:abstractNumId w:val=\"(\\d+)\"/>"
                                              "(?:<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"(\\d+)\"/>)?"));
  for (auto it = num.globalMatch(QString::fromUtf8(numbering)); it.hasNext();) {
    const auto m = it.next();
    instances[m.captured(1).toUtf8()] = (m.captured(2) + u'/' + m.captured(3)).toUtf8();
  }
  auto instanceOf = [&](const QByteArray& part, const char* text) {
    // The text is looked for between the tags around it, and the nearest instance number before it
    // is then the one of its own paragraph. The 16 added below is the length of the searched tag
    // up to the opening quote.
    const qsizetype at = part.indexOf(QByteArray(">") + text + "<");
    const qsizetype id = part.lastIndexOf("<w:numId w:val=\"", at);
    EXPECT_GE(id, 0) << text;
    const QByteArray numId = part.mid(id + 16, part.indexOf('"', id + 16) - id - 16);
    EXPECT_TRUE(instances.count(numId)) << text << " names an instance that does not exist: " << numId.toStdString();
    // An unknown number makes the map add an empty entry, which differs from every expected value,
    // so the comparison fails after the message above.
    return instances[numId];
  };
  EXPECT_EQ(instanceOf(p.Part("word/footnotes.xml"), "noted"), "0/7");
  EXPECT_EQ(instanceOf(p.Part("word/document.xml"), "second"), "0/5");
  EXPECT_EQ(instanceOf(p.Part("word/document.xml"), "other list"), "1/");
  EXPECT_EQ(instanceOf(p.Part("word/document.xml"), "first"), "0/");
}

// An image-list counter that restarts is counted, written and consumed like every numbered level.
TEST(DocX, ImageListCounterRestartsKeepLaterListsInStep) {
  TViewer v;
  // List 0 takes instance 1 as its base and 2 for the restart at 3, which leaves 3 for list 1. If
  // counting passed over this kind of level while writing did not, the decimal paragraph would
  // name the wrong instance.
  AddList(*v.StyleSheet, 1, rvlstImageListCounter);
  AddList(*v.StyleSheet, 1, rvlstDecimal);
  v.AddNL(QStringLiteral("counter"), 0, 0);
  v.Data().SetListMarkerInfo(0, 0, 0, 3, 0, true);
  v.AddNL(QStringLiteral("decimal"), 0, 0);
  v.Data().SetListMarkerInfo(v.Data().ItemCount() - 1, 1, 0, 1, 0, false);
  const Package p = Save(v);
  const QByteArray numbering = p.Part("word/numbering.xml");
  EXPECT_TRUE(numbering.contains("<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride"));
  EXPECT_TRUE(numbering.contains("<w:num w:numId=\"3\"><w:abstractNumId w:val=\"1\"/></w:num>"));
  const QByteArray doc = p.Part("word/document.xml");
  EXPECT_TRUE(doc.contains("<w:numId w:val=\"2\"/>"));
  EXPECT_TRUE(doc.contains("<w:numId w:val=\"3\"/>")) << "list 1 uses its own instance, not list 0's override";
}

// A selection that leaves out an earlier restart: each restarted paragraph still names the instance that starts
// where its own marker says.
TEST(DocX, ASelectionAfterARestartKeepsItsOwnStart) {
  TViewer v;
  AddList(*v.StyleSheet, 1, rvlstDecimal);
  const struct {
    const char* Text;
    int Start;
    bool Restart;
  } paras[] = {{"one", 1, false}, {"two", 5, true}, {"three", 1, false}, {"four", 10, true}, {"five", 1, false}};
  for (const auto& m : paras) {
    v.AddNL(QString::fromUtf8(m.Text), 0, 0);
    v.Data().SetListMarkerInfo(v.Data().ItemCount() - 1, 0, 0, m.Start, 0, m.Restart);
  }
  v.Format();
  // Five texts and five markers alternate, with the markers at the even places: "four" has its
  // marker at 6 and its text at 7, "five" has them at 8 and 9. The selection bounds below depend
  // on this.
  ASSERT_EQ(v.Data().ItemCount(), 10);
  v.SetSelectionBounds(6, 0, 9, 4);  // from the marker of "four" into "five"
  auto instances = [](const QByteArray& numbering) {
    std::map<QByteArray, QByteArray> found;  // numId -> "abstract list/start override"
    const QRegularExpression num(QStringLiteral("<w:num w:numId=\"(\\d+)\"><w:abstractNumId w:val=\"(\\d+)\"/>"
                                                "(?:<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"(\\d+)\"/>)?"));
    for (auto it = num.globalMatch(QString::fromUtf8(numbering)); it.hasNext();) {
      const auto m = it.next();
      found[m.captured(1).toUtf8()] = (m.captured(2) + u'/' + m.captured(3)).toUtf8();
    }
    return found;
  };
  for (bool selectionOnly : {false, true}) {
    SCOPED_TRACE(selectionOnly ? "selection" : "document");
    const Package p = Save(v, selectionOnly);
    auto found = instances(p.Part("word/numbering.xml"));
    const QByteArray doc = p.Part("word/document.xml");
    // Failures come back as text: "none" when the paragraph or its number is not found, and
    // "missing" with the number when no such instance was written. The comparison then shows what
    // went wrong.
    auto instanceOf = [&](const char* text) -> QByteArray {
      const qsizetype at = doc.indexOf(QByteArray(">") + text);
      const qsizetype id = doc.lastIndexOf("<w:numId w:val=\"", at);
      if (at < 0 || id < 0) return "none";
      const QByteArray numId = doc.mid(id + 16, doc.indexOf('"', id + 16) - id - 16);
      return found.count(numId) ? found[numId] : "missing " + numId;
    };
    // The restart of "two" at 5 lies outside the selection. Were it counted but never passed while
    // writing, "four" would name that instance and give "0/5" here.
    EXPECT_EQ(instanceOf("four<"), "0/10");
    // The selection ends at offset 4 of "five", after its third letter, so only "fiv" is written.
    // The shorter text, without a closing bracket, is found in both the whole document and the
    // selection.
    EXPECT_EQ(instanceOf("fiv"), "0/");
    EXPECT_EQ(doc.contains(">two<"), !selectionOnly);
  }
}

TEST(DocX, PicturesLinesAndTabs) {
  TViewer v;
  v.RTFOptions = v.RTFOptions | rvrtfSaveHeaderFooter;
  v.AddNL(QStringLiteral("pictures"), 0, 0);
  v.AddPictureEx("", Picture(10, 20), -1, rvvaBaseline);
  v.AddPictureEx("", Picture(30, 15), -1, rvvaLeft);
  // The lowest byte of a colour is red, so 0x0000FF is written as ff0000 in the fill colour
  // checked below. The width 2 becomes the height of the rectangle.
  v.AddBreakEx(2, rvbsLine, 0x0000FF);
  v.AddBreakEx(1, rvbs3d, clNone);
  v.AddNL(QStringLiteral("a"), 0, 0);
  v.AddTab(0, -1);
  v.AddNL(QStringLiteral("b"), 0, -1);
  TImportRVData header(v.StyleSheet.get());
  header.AddPictureEx("", Picture(8, 8), 0, rvvaBaseline);
  v.RTFReadProperties().SetHeader(&header, rvhftNormal);
  const Package p = Save(v);
  const QStringList names = p.Names();
  for (const char* name : {"word/media/img1.png", "word/media/img2.png", "word/media/img3.png"})
    EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
  // The header is written first, so its picture is img1 there with its own prId1.
  const QByteArray headerRels = p.Part("word/_rels/header.xml.rels");
  EXPECT_TRUE(headerRels.contains("Id=\"prId1\"")) << headerRels.toStdString();
  const QByteArray rels = p.Part("word/_rels/document.xml.rels");
  EXPECT_TRUE(rels.contains("Id=\"prId1\"") && rels.contains("Id=\"prId2\"")) << rels.toStdString();
  // File names are numbered through the whole package, relation ids anew in each part. The three
  // files are img1 to img3, but the two pictures of the body are prId1 and prId2 in its own
  // relations, so prId3 must not appear.
  EXPECT_FALSE(rels.contains("prId3"));
  EXPECT_TRUE(rels.contains("Target=\"media/img2.png\"") && rels.contains("Target=\"media/img3.png\""));
  const QByteArray doc = p.Part("word/document.xml");
  // 10 x 20 pixels at 96 dpi: 95250 x 190500 EMU.
  EXPECT_TRUE(doc.contains("<wp:extent cx=\"95250\" cy=\"190500\"/>"));
  EXPECT_TRUE(doc.contains("<wp:positionH relativeFrom=\"column\"><wp:align>left</wp:align></wp:positionH>"));
  // The picture stands at the left of the column, so the text may flow only on its right.
  EXPECT_TRUE(doc.contains("<wp:wrapSquare wrapText=\"right\"/>"));
  EXPECT_TRUE(doc.contains("<v:rect id=\"hr0\" style=\"width:0;height:2px\" o:hralign=\"center\" o:hrstd=\"t\" "
                           "o:hrnoshade=\"t\" o:hr=\"t\" fillcolor=\"#ff0000\" stroked=\"f\"/>"));
  EXPECT_TRUE(doc.contains("<v:rect id=\"hr1\"")) << "every line has an id of its own";
  EXPECT_TRUE(doc.contains("fillcolor=\"#a0a0a0\""));
  EXPECT_TRUE(doc.contains("<w:t>a</w:t></w:r><w:r><w:tab/></w:r><w:r>"));
  EXPECT_TRUE(p.Part("[Content_Types].xml").contains("<Default Extension=\"png\" ContentType=\"image/png\"/>"));
  // A content type is declared once for an extension and not for each file, although three PNG
  // files are stored.
  EXPECT_EQ(Count(p.Part("[Content_Types].xml"), "Extension=\"png\""), 1);
}

TEST(DocX, ImageListImagesAreStoredOncePerList) {
  TViewer v;
  TCustomImageList list(6, 6);
  for (int i = 0; i < 4; ++i) {
    QImage image(6, 6, QImage::Format_ARGB32);
    image.fill(QColor(40 * i, 0, 0));
    list.Add(image);
  }
  v.AddNL(QStringLiteral("bullets"), 0, 0);
  v.AddBulletEx("", 3, &list, -1);
  v.AddBulletEx("", 3, &list, -1);
  // The list has images 0 to 3, so index 9 names none. The two bullets before it share image 3,
  // which must be stored only once.
  v.AddBulletEx("", 9, &list, -1);
  const Package p = Save(v);
  int stored = 0;
  // The name is made of the number of the list and the index of the image, and the extension is
  // left open here.
  for (const QString& name : p.Names())
    if (name.startsWith(QLatin1String("word/media/bullet0_3."))) ++stored;
  EXPECT_EQ(stored, 1);
  const QByteArray doc = p.Part("word/document.xml");
  // Both bullets refer to one relation id, which the relations part may then hold only once.
  EXPECT_EQ(Count(doc, "r:embed=\"prId0_3\""), 2);
  EXPECT_EQ(Count(doc, "<w:t/>"), 1) << "a missing image writes an empty run";
  EXPECT_EQ(Count(p.Part("word/_rels/document.xml.rels"), "Id=\"prId0_3\""), 1);
}

TEST(DocX, SelectionOnlyHasNoHeadersAndAFileIsWritten) {
  TViewer v;
  v.AddNL(QStringLiteral("Body"), 0, 0);
  v.RTFOptions = v.RTFOptions | rvrtfSaveHeaderFooter;
  TImportRVData header(v.StyleSheet.get());
  header.AddNL(QStringLiteral("Head"), 0, 0);
  v.RTFReadProperties().SetHeader(&header, rvhftNormal);
  // The header is set for both saves, so the difference comes from the selection flag alone.
  EXPECT_FALSE(Save(v, true).Names().contains(QStringLiteral("word/header.xml")));
  EXPECT_TRUE(Save(v).Names().contains(QStringLiteral("word/header.xml")));
  const QString file = tavrino::test::TempRoot() + QStringLiteral("/saved.docx");
  ASSERT_TRUE(v.SaveDocX(file, false));
  EXPECT_TRUE(QFile::exists(file));
  // A file that cannot be created is reported by the return value and not by an exception.
  EXPECT_FALSE(v.SaveDocX(tavrino::test::TempRoot() + QStringLiteral("/no/such/dir/x.docx"), false));
}

TEST(DocX, FootnotesAndEndnotesNumberedInTheirOwnParts) {
  TViewer v;
  v.AddNL(QStringLiteral("Body"), 0, 0);
  // An endnote stands between two footnotes, so the ids show whether the two kinds are counted
  // apart: the expected order in the text is footnote 1, endnote 1, footnote 2.
  AddMarkedNote<TRVFootnoteItemInfo>(v.Data(), QStringLiteral("first foot"));
  AddMarkedNote<TRVEndnoteItemInfo>(v.Data(), QStringLiteral("end A&B"));
  AddMarkedNote<TRVFootnoteItemInfo>(v.Data(), QStringLiteral("second foot"));
  const Package p = Save(v);
  // Notes without links or pictures have no relations of their own.
  EXPECT_EQ(p.Names().join(u' '), QStringLiteral("word/settings.xml word/document.xml word/fontTable.xml "
                                                 "word/styles.xml word/_rels/document.xml.rels word/footnotes.xml "
                                                 "word/endnotes.xml _rels/.rels [Content_Types].xml"));
  ExpectWellFormedParts(p);
  const QByteArray doc = p.Part("word/document.xml");
  const int f1 = int(doc.indexOf("<w:footnoteReference w:id=\"1\"/>"));
  const int e1 = int(doc.indexOf("<w:endnoteReference w:id=\"1\"/>"));
  const int f2 = int(doc.indexOf("<w:footnoteReference w:id=\"2\"/>"));
  EXPECT_TRUE(f1 > 0 && e1 > f1 && f2 > e1) << doc.toStdString();
  // Neither the note text nor a sequence field reaches the main part.
  EXPECT_FALSE(doc.contains("fldSimple"));
  // Both footnote texts end in "foot", so this one check covers the two of them.
  EXPECT_FALSE(doc.contains("foot<"));
  EXPECT_FALSE(doc.contains("footnoteRef/"));

  const QByteArray foot = p.Part("word/footnotes.xml");
  // Two notes and two separators make four. The space after the name keeps the root element and
  // the footnoteRef marks out of the count.
  EXPECT_EQ(Count(foot, "<w:footnote "), 4);
  const int sep = int(foot.indexOf("<w:footnote w:type=\"separator\" w:id=\"-1\">"));
  const int cont = int(foot.indexOf("<w:footnote w:type=\"continuationSeparator\" w:id=\"0\">"));
  const int n1 = int(foot.indexOf("<w:footnote w:id=\"1\">"));
  const int n2 = int(foot.indexOf("<w:footnote w:id=\"2\">"));
  EXPECT_TRUE(sep >= 0 && cont > sep && n1 > cont && n2 > n1) << foot.toStdString();
  // Inside the note the mark has to come before its text. Both searches start at the note itself,
  // so nothing found earlier in the part can satisfy them.
  EXPECT_LT(foot.indexOf("<w:footnoteRef/>", n1), foot.indexOf("first foot", n1));
  EXPECT_GT(foot.indexOf("second foot"), n2);
  EXPECT_EQ(Count(foot, "<w:footnoteRef/>"), 2);
  EXPECT_FALSE(foot.contains("endnote"));
  const QByteArray end = p.Part("word/endnotes.xml");
  EXPECT_TRUE(end.contains("<w:endnote w:id=\"1\">")) << end.toStdString();
  EXPECT_TRUE(end.contains("<w:endnoteRef/>"));
  EXPECT_TRUE(end.contains("end A&amp;B"));
  EXPECT_FALSE(end.contains("footnote"));

  const QByteArray rels = p.Part("word/_rels/document.xml.rels");
  EXPECT_TRUE(rels.contains("Target=\"footnotes.xml\""));
  EXPECT_TRUE(rels.contains("Target=\"endnotes.xml\""));
  const QByteArray types = p.Part("[Content_Types].xml");
  EXPECT_TRUE(types.contains("PartName=\"/word/footnotes.xml\""));
  EXPECT_TRUE(types.contains("PartName=\"/word/endnotes.xml\""));
}

// The state is the caller's: a save starting from it numbers on, and the current part comes back.
TEST(DocX, FirstFootnoteIdIsOneAndTheCurrentPartIsRestored) {
  TViewer v;
  v.AddNL(QStringLiteral("x"), 0, 0);
  auto* f = AddMarkedNote<TRVFootnoteItemInfo>(v.Data(), QStringLiteral("text"));
  TRVDocXSavingData saving(nullptr);
  // The part is set to a header so that it can be seen to come back: writing the note's text is
  // work on the footnotes part in between.
  saving.CurPart = rvdocxpHeader;
  for (const char* expected : {"<w:footnoteReference w:id=\"1\"/>", "<w:footnoteReference w:id=\"2\"/>"}) {
    QBuffer run;
    run.open(QIODevice::WriteOnly);
    // One call writes to two places: the reference goes to the given buffer, and the note with its
    // text is added to the footnotes stream. Saving the same note twice gives ids 1 and 2, because
    // the counter lives in the saving data and not in the note.
    f->SaveOOXML(run, &v.Data(), 1, saving, false);
    EXPECT_EQ(run.data(), QByteArray(expected));
    EXPECT_EQ(saving.CurPart, rvdocxpHeader);
  }
  EXPECT_EQ(saving.FootnoteIndex, 2);
  EXPECT_EQ(saving.EndnoteIndex, 0);
  EXPECT_TRUE(saving.FootnotesStream.startsWith("<w:footnote w:id=\"1\"><w:p")) << saving.FootnotesStream.toStdString();
  // Outside a note's text a note reference writes nothing.
  QBuffer stray;
  stray.open(QIODevice::WriteOnly);
  // This reference belongs to the main document and not to the document of a note, so there is no
  // note whose mark it could show.
  TRVNoteReferenceItemInfo reference(&v.Data());
  reference.SaveOOXML(stray, &v.Data(), 0, saving, false);
  EXPECT_TRUE(stray.data().isEmpty());
}

}  // namespace docx
}  // namespace tavrino::rv::test
