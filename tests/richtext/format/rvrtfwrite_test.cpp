/*
 * Builds small documents in memory, writes them as RTF and compares the bytes with the expected
 * control words. A test makes a style, hands its raw pointer to a TRTFData, adds items and saves;
 * the style is declared first so that it outlives the data that points to it. Most tests save the
 * whole document through RTFOf, while the list, picture and progress tests also call the inner
 * writing steps with tables of their own. Options set on the data or style between two saves show
 * what a single switch changes. Near the end, saves that run out of disk space are checked for
 * other formats too, and a subclass marks the places where the control may add code.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>
#include <functional>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvmetafile.h"
#include "richtext/base/rvpictures.h"
#include "richtext/document/rvbulletitem.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvrtfout.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/style/rvrtftables.h"
#include "../document/rvrtftestdata.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::test::MakeListStyle;
using tavrino::rv::test::MakeStyle;
using tavrino::rv::test::TRTFData;

namespace {

// Saves a complete document into memory. The null pointers sit where ProgressOfLongDocuments
// passes its own font table and lists, so here the save has to make them itself. The bytes come
// back even when the save fails, so a test that cares about success must pass ok. A header
// document is written inside the output of data.
QByteArray RTFOf(TCustomRVData& data, bool* ok = nullptr, TCustomRVData* header = nullptr) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  const bool result = data.SaveRTFToStream(buffer, QString(), false, 0, clNone, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, true, false, header);
  if (ok) *ok = result;
  return buffer.data();
}

// QByteArray::count also counts overlapping matches: "}}}" holds "}}" twice. The expected numbers
// below rely on this.
int CountOf(const QByteArray& s, const QByteArray& what) { return static_cast<int>(s.count(what)); }

TEST(RVRTFWriter, HeaderAndTables) {
  auto style = MakeStyle(2, 1);
  style->TextStyles().Items(1)->FontName = QStringLiteral("SimSun");
  style->TextStyles().Items(1)->Charset = GB2312_CHARSET;
  // The red part is in the low byte and the blue part in the high one, so 0x0000FF must come out
  // as \red255\green0\blue0.
  style->TextStyles().Items(1)->Color = 0x0000FF;  // red
  TRTFData data(style.get());
  data.AddNL(QStringLiteral("a"), 0, 0);
  // The last argument is the paragraph style, and -1 continues the current paragraph. Both items
  // therefore form one paragraph, which is why no separator is expected below.
  data.AddNL(QStringLiteral("b"), 1, -1);

  bool ok = false;
  const QByteArray rtf = RTFOf(data, &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\fbidis\\ansi\\ansicpg936\\uc1\\deff0\\deflang")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil\\fcharset134 SimSun;}"));
  // The lone semicolon after \colortbl is entry 0, the automatic colour, so red becomes entry 1.
  EXPECT_TRUE(rtf.contains("{\\colortbl;\\red255\\green0\\blue0;}"));
  EXPECT_TRUE(rtf.endsWith("\\par}"));
  // The trailing space matters: it finds a separator between paragraphs but neither \pard nor the
  // closing "\par}".
  EXPECT_EQ(CountOf(rtf, "\\par "), 0) << "one paragraph: no separator";

  data.RTFOptions = rvrtfSaveDocParameters;
  const QByteArray plain = RTFOf(data);
  EXPECT_TRUE(plain.startsWith("{\\rtf1\\fbidis\\ansi\\ansicpg936\\uc0\\deff0"));
  EXPECT_TRUE(plain.contains("\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440\r\n"));

  // The code page in the header follows the style's DefCodePage; the second font still has its
  // Chinese charset and does not bring 936 back.
  style->DefCodePage = 1251;
  EXPECT_TRUE(RTFOf(data).startsWith("{\\rtf1\\fbidis\\ansi\\ansicpg1251\\uc0"));
}

// No items at all means success with zero bytes, not even an empty RTF group. One item with empty
// text is already a paragraph and gives a full document.
TEST(RVRTFWriter, EmptyDocumentWritesNothing) {
  auto style = MakeStyle(1, 1);
  TRTFData data(style.get());
  bool ok = false;
  EXPECT_TRUE(RTFOf(data, &ok).isEmpty());
  EXPECT_TRUE(ok);
  data.AddNL(QString(), 0, 0);
  const QByteArray one = RTFOf(data);
  EXPECT_TRUE(one.contains("\\pard")) << one.constData();
  EXPECT_TRUE(one.contains("\\plain "));
  EXPECT_TRUE(one.endsWith("\\par}"));
}

TEST(RVRTFWriter, TextParagraphsAndItems) {
  auto style = MakeStyle(3, 2);
  // Colour and font style are reset so that the runs checked below carry no codes but those the
  // test switches on; a colour code or \b left over would break the exact strings.
  for (int i = 1; i < 3; ++i) {
    style->TextStyles().Items(i)->Color = clWindowText;
    style->TextStyles().Items(i)->Style = 0;
  }
  style->TextStyles().Items(1)->Options.Include(rvteoHidden);
  style->TextStyles().Items(2)->Style = fsBold;
  style->ParaStyles().Items(1)->Alignment = rvaCenter;
  TRTFData data(style.get());
  data.AddNL(QStringLiteral("中{x}\\"), 0, 0);
  data.AddTab(0, -1);
  data.AddNL(QStringLiteral("hid"), 1, -1);
  data.AddNL(QStringLiteral("bold"), 2, 1);
  // A break is a paragraph of its own, drawn as a bottom border. Separators with a space stand
  // between "hid" and "bold" and between "bold" and the break; the break itself ends in
  // "\par\pard", which the count does not match, so the total is 2.
  data.AddBreak();
  data.AddNL(QStringLiteral("next"), 0, 0);
  const QByteArray rtf = RTFOf(data);
  EXPECT_TRUE(rtf.contains("\\u20013 \\'d6\\'d0\\{x\\}\\\\")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("\\tab "));
  // \v marks hidden text. \fs counts half points, so \fs20 is a size of 10.
  EXPECT_TRUE(rtf.contains("\\plain \\f0\\v\\fs20 \\ltrch hid")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("\\plain \\f0\\b\\fs20 \\ltrch bold"));
  EXPECT_TRUE(rtf.contains("\\qc"));
  EXPECT_TRUE(rtf.contains("\\brdrb\\brdrs"));
  // The line closes its own paragraph: the next one has no separator but its codes again.
  EXPECT_EQ(CountOf(rtf, "\\par "), 2) << rtf.constData();
  EXPECT_TRUE(rtf.contains("\\brdrcf0\\par\\pard\r\n\\pard"));
}

TEST(RVRTFWriter, StyleSheetAndHeaderGroups) {
  auto style = MakeStyle(2, 2);
  style->ParaStyles().Items(0)->StyleName = QStringLiteral("Body");
  // A style left out of the sheet still keeps its number. With two paragraph styles, text style 0
  // is \cs2 and text style 1 is \cs3, although \s1 is never listed; closing the gap would make the
  // body refer to the wrong entries.
  style->ParaStyles().Items(1)->Standard = false;
  style->TextStyles().Items(1)->StyleName = QStringLiteral("Strong");
  TRTFData data(style.get());
  data.RTFOptions = rvrtfSaveStyleSheet;
  data.AddNL(QStringLiteral("body"), 1, 0);
  // The header is a document of its own on the same style object, so its \s0 means the same entry
  // of the one style sheet. It goes into a \header group and ends with its own \par.
  TRTFData header(style.get());
  header.RTFOptions = rvrtfSaveStyleSheet;
  header.AddNL(QStringLiteral("head"), 0, 0);
  bool ok = false;
  const QByteArray rtf = RTFOf(data, &ok, &header);
  ASSERT_TRUE(ok);
  // Paragraph styles are numbered first, text styles after them; only standard styles are listed.
  EXPECT_TRUE(rtf.contains("{\\stylesheet{\\s0\\fi0")) << rtf.constData();
  EXPECT_TRUE(rtf.contains(" Body;}{\\*\\cs2\\f0"));
  EXPECT_TRUE(rtf.contains(" Strong;}}"));
  EXPECT_FALSE(rtf.contains("{\\s1"));
  EXPECT_TRUE(rtf.contains("{\\header \r\n\\pard\\s0"));
  EXPECT_TRUE(rtf.contains("head\\par}"));
  EXPECT_TRUE(rtf.contains("\\plain \\cs3\\f0"));
}

// Unnamed styles get their index added to the default name, never a name another style has; given names
// stay as they are, even when two styles share one.
TEST(RVRTFWriter, StyleSheetNamesAreDistinct) {
  auto style = MakeStyle(4, 2);
  for (int i = 0; i < 2; ++i) style->ParaStyles().Items(i)->StyleName = kDefaultParaStyleName;
  for (int j = 0; j < 4; ++j) style->TextStyles().Items(j)->StyleName = kDefaultFontStyleName;
  // This given name is what the default name of text style 2 runs into. "Font Style 2" differs
  // from it only in case, which counts as equal, so the unnamed style becomes "Font Style 2 (2)".
  // The two styles named "Strong" are both left alone.
  style->ParaStyles().Items(1)->StyleName = QStringLiteral("font style 2");
  style->TextStyles().Items(1)->StyleName = QStringLiteral("Strong");
  style->TextStyles().Items(3)->StyleName = QStringLiteral("Strong");
  TRTFData data(style.get());
  data.RTFOptions = rvrtfSaveStyleSheet;
  data.AddNL(QStringLiteral("body"), 0, 0);
  bool ok = false;
  const QByteArray rtf = RTFOf(data, &ok);
  ASSERT_TRUE(ok);
  QStringList names;
  // Matches one style sheet entry: \s or \*\cs with its number, any run of control words, then the
  // name up to ";}". The name may hold no backslash, brace or semicolon, so a match cannot run on
  // into the next entry. Entries of the font table do not start with \s and are skipped.
  static const QRegularExpression kEntry(QStringLiteral(R"(\\(?:s|\*\\cs)(\d+)(?:\\[a-z]+-?\d* ?)* *([^\\{};]*);\})"));
  for (const QRegularExpressionMatch& m : kEntry.globalMatch(QString::fromLatin1(rtf)))
    names << m.captured(1) + u':' + m.captured(2);
  EXPECT_EQ(names, QStringList({"0:Paragraph Style 0", "1:font style 2", "2:Font Style 0", "3:Strong",
                                "4:Font Style 2 (2)", "5:Strong"}))
      << rtf.constData();
}

TEST(RVRTFWriter, CodeStylesBookmarksAndHyperlinks) {
  auto style = MakeStyle(4, 1);
  // Text in an RTF code style goes out raw, braces and backslashes included, where other text
  // would be escaped. Text in an HTML code style is dropped from RTF altogether.
  style->TextStyles().Items(1)->Options.Include(rvteoRTFCode);
  style->TextStyles().Items(2)->Options.Include(rvteoHTMLCode);
  style->TextStyles().Items(3)->Jump = true;
  TRTFData data(style.get());
  data.AddNL(QStringLiteral("{\\b raw}"), 1, 0);
  data.AddNL(QStringLiteral("<b>html</b>"), 2, -1);
  // Spaces and hyphens in a checkpoint name become underscores in the bookmark. The start and end
  // stand next to each other because a checkpoint marks a point, not a range.
  data.AddNamedCheckpointExTag(QStringLiteral("part one-two"), false, int32_t{0});
  // A target is split at its last "#": "a#b#c.htm#d" gives the file "a#b#c.htm" and the place "d".
  // With nothing before the "#", only the \l part is written.
  data.AddNL(QStringLiteral("#only"), 3, -1);
  data.AddNL(QStringLiteral("file.htm#part"), 3, -1);
  data.AddNL(QStringLiteral("a#b#c.htm#d"), 3, -1);
  const QByteArray rtf = RTFOf(data);
  EXPECT_TRUE(rtf.contains("{\\b raw}")) << rtf.constData();
  EXPECT_FALSE(rtf.contains("html"));
  EXPECT_TRUE(rtf.contains("{\\*\\bkmkstart part_one_two}{\\*\\bkmkend part_one_two}"));
  EXPECT_TRUE(rtf.contains("{\\field{\\*\\fldinst HYPERLINK \\\\l \"only\"}{\\fldrslt "));
  EXPECT_TRUE(rtf.contains("HYPERLINK \"file.htm\" \\\\l \"part\"}"));
  EXPECT_TRUE(rtf.contains("HYPERLINK \"a#b#c.htm\" \\\\l \"d\"}"));
  EXPECT_EQ(CountOf(rtf, "}}"), 3 + 1) << "each field closed; the font table ends with one too";
}

TEST(RVRTFWriter, ListOverridesCountRestartingMarkers) {
  auto style = MakeListStyle();
  style->ListStyles().Items(1)->Levels.Items(0)->ListType = rvlstDecimal;
  style->ListStyles().Items(1)->Levels.Items(0)->FormatString = QStringLiteral("%0:s)");
  TRTFData data(style.get());
  // Each row becomes one paragraph: a marker of the given list at level 0, followed by the text
  // that joins it. Where reset is set, the numbering starts again at 5.
  const struct {
    int list;
    bool reset;
  } paragraphs[] = {{0, false}, {0, true}, {0, false}, {0, true}, {1, false}};
  for (const auto& p : paragraphs) {
    data.SetListMarkerInfo(-1, p.list, 0, 5, 0, p.reset);
    data.AddNL(QStringLiteral("item"), 0, -1);
  }
  TRVRTFTables tables;
  TRVIntegerList counts;
  // The order matters: the first call makes the tables, and the second goes through the items,
  // adds what they use and counts the overrides. A list needs one override plus one for each
  // restart, so list 0 with two restarts needs 3 and list 1 needs 1.
  data.MakeRTFTables(&tables, &counts, true);
  data.FillRTFTables(tables, &counts);
  EXPECT_EQ(counts.Values(), (std::vector<int32_t>{3, 1}));
  QBuffer table;
  table.open(QIODevice::WriteOnly);
  // The call changes counts from the number of overrides to the first \ls number of each list.
  // List 0 takes 1 to 3, so list 1 starts at 4. The paragraphs need these numbers to refer to
  // their overrides.
  data.SaveRTFListTable97(table, tables, counts, {});
  EXPECT_EQ(counts.Values(), (std::vector<int32_t>{1, 4}));
  EXPECT_EQ(CountOf(table.data(), "\\listlevel"), 9 + 1) << "three levels give nine, one level one";
  // Only the two overrides made for a restart carry a start value; the first override of each list
  // goes by the list itself.
  EXPECT_EQ(CountOf(table.data(), "\\listoverridestartat\\levelstartat5"), 2);
  for (int ls = 1; ls <= 4; ++ls) EXPECT_TRUE(table.data().contains("\\ls" + QByteArray::number(ls) + "}"));

  const QByteArray rtf = RTFOf(data);
  // The \ilvl0 and the space limit the matches to paragraphs, since in the override table \lsN is
  // followed by a closing brace.
  const QRegularExpression re(QStringLiteral("\\\\ls(\\d+)\\\\ilvl0 "));
  std::vector<int> used;
  for (auto it = re.globalMatch(QString::fromLatin1(rtf)); it.hasNext();) used.push_back(it.next().captured(1).toInt());
  EXPECT_EQ(used, (std::vector<int>{1, 2, 2, 3, 4})) << "after a restart the list goes on in its override";
  EXPECT_TRUE(rtf.contains("{\\listtext\\pard\\plain"));
}

TEST(RVRTFWriter, ListLevelText) {
  // \leveltext starts with the length of the text, and a placeholder is one character holding its
  // level number. \levelnumbers gives the positions of the placeholders, counted from 1.
  // "%0:s.%1:s" is three characters with levels at 1 and 3, hence \'03 and then \'01\'03. In the
  // malformed case "%x" takes 2, the placeholder 1, "%9:s" 4 and the last "%" 1: eight characters,
  // with the placeholder at 3.
  struct Case {
    const char* name;
    TRVListType type;
    QString format;
    const char* expected;
  } cases[] = {
      {"two placeholders", rvlstDecimal, QStringLiteral("%0:s.%1:s"),
       "{\\leveltext\\'03\\'00.\\'01;}{\\levelnumbers\\'01\\'03;}"},
      {"plain %s", rvlstLowerAlpha, QStringLiteral("(%s)"), "{\\leveltext\\'03(\\'00);}{\\levelnumbers\\'02;}"},
      {"braces as hex escapes", rvlstDecimal, QStringLiteral("{%0:s}"),
       "{\\leveltext\\'03\\'7b\\'00\\'7d;}{\\levelnumbers\\'02;}"},
      {"malformed placeholders stay literal", rvlstDecimal, QStringLiteral("%x%0:s%9:s%"),
       "{\\leveltext\\'08%x\\'00%9:s%;}{\\levelnumbers\\'03;}"},
      {"bullet", rvlstBullet, QStringLiteral("o"), "{\\leveltext\\'01o;}{\\levelnumbers;}"},
      {"picture", rvlstPicture, QString(), "{\\leveltext\\'00;}{\\levelnumbers;}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRVListLevel level;
    level.ListType = c.type;
    level.FormatString = c.format;
    EXPECT_EQ(RTFListLevelText(level, 936, true), QByteArray(c.expected));
  }
}

TEST(RVRTFWriter, Pictures) {
  auto style = MakeStyle(1, 1);
  TRTFData data(style.get());
  data.RTFOptions = 0;
  auto bitmap = std::make_unique<TBitmap>(10, 20);
  const QByteArray bmp = bitmap->SaveToBytes();
  data.AddPictureEx("", std::move(bitmap), 0, rvvaBaseline);
  auto* picture = static_cast<TRVGraphicItemInfo*>(data.GetItem(0));

  // Writes the picture item alone, without the document around it, so the checks can match the
  // whole group from "{\pict" to its closing brace.
  auto group = [&] {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TRVRTFTables tables;
    picture->SaveRTF(out, QString(), &data, 0, 0, tables, nullptr, nullptr, nullptr, false);
    return out.data();
  };
  // A pixel is 15 twips (1440 to the inch at 96 pixels), so 10 by 20 pixels give goals of 150 and
  // 300.
  const QRegularExpression dib(QStringLiteral("^\\{\\\\pict\\\\picwgoal150\\\\pichgoal300\\\\dibitmap0\\\\wbmwidthbytes(\\d+)"
                                              "\\\\picw10\\\\pich20 ([0-9A-F]+)\\}$"));
  const auto match = dib.match(QString::fromLatin1(group()));
  ASSERT_TRUE(match.hasMatch()) << group().left(120).constData();
  // A BMP file starts with a 14 byte file header that \dibitmap data must not have, so the
  // expected data begins after it.
  EXPECT_EQ(match.captured(2).toLatin1(), bmp.mid(14).toHex().toUpper());
  // The bit count is 14 bytes into the info header, which itself follows the 14 byte file header.
  // One byte is enough, as the values go no higher than 32.
  const int bitCount = static_cast<unsigned char>(bmp[28]);
  // Rows of a bitmap are padded to whole 4 byte units. At 24 bits, 10 pixels are 240 bits or 30
  // bytes, and (240 + 31) / 32 * 4 gives 32.
  EXPECT_EQ(match.captured(1).toInt(), (10 * bitCount + 31) / 32 * 4);

  // A set width is written as a scale, 20 over 10 being 200 percent, while the goal keeps the
  // natural size. The height is not set, so no vertical scale appears. Zero returns to the natural
  // width.
  picture->ImageWidth = 20;
  EXPECT_TRUE(group().startsWith("{\\pict\\picscalex200\\picwgoal150\\pichgoal300\\dibitmap0"));
  picture->ImageWidth = 0;

  data.RTFOptions = rvrtfSavePicturesBinary;
  const QByteArray binary = group();
  // \bin is followed by the byte count, one space and then that many raw bytes. A reader takes
  // them without parsing, so the count must be exact: a wrong one would make it read picture data
  // as RTF or swallow the braces.
  const QByteArray expected = "{\\bin" + QByteArray::number(bmp.size() - 14) + ' ' + bmp.mid(14) + "}}";
  EXPECT_TRUE(binary.endsWith(expected));

  picture->Hidden = true;
  EXPECT_TRUE(group().startsWith("{\\v{\\pict"));
  picture->Hidden = false;

  // JPEG: its own bytes with the option, else a bitmap with rvrtfSaveBitmapDefault, else a new metafile.
  auto jpeg = std::make_unique<TJPEGImage>();
  jpeg->Assign(TBitmap(4, 3));
  // The bytes are taken before the image is moved into the item. The group must hold exactly
  // these, because encoding a JPEG again could change them.
  const QByteArray jpegBytes = jpeg->SaveToBytes();
  picture->SetImage(std::move(jpeg), &data);
  data.RTFOptions = rvrtfSaveJpegAsJpeg;
  EXPECT_EQ(group(), "{\\pict\\picwgoal60\\pichgoal45\\jpegblip\\picw4\\pich3 " + jpegBytes.toHex().toUpper() + "}");
  data.RTFOptions = rvrtfSaveBitmapDefault;
  EXPECT_TRUE(group().contains("\\dibitmap0"));
  data.RTFOptions = rvrtfSaveBitmapDefault | rvrtfPNGInsteadOfBitmap;
  EXPECT_TRUE(group().contains("\\pngblip\\picw4\\pich3 89504E47"));
  data.RTFOptions = 0;
  EXPECT_TRUE(group().startsWith("{\\pict\\picwgoal60\\pichgoal45\\wmetafile1\\picw4\\pich3 "));
}

// Pictures kept in no form of their own go as a bitmap or as a new metafile holding their picture, by the
// options; an enhanced metafile goes as a Windows one only where it holds just a picture.
TEST(RVRTFWriter, PictureOptionsChooseTheForm) {
  auto style = MakeStyle(1, 1);
  TRTFData data(style.get());
  QImage red(4, 3, QImage::Format_RGB32);
  red.fill(Qt::red);
  auto gif = std::make_unique<TGIFImage>();
  gif->Assign(TBitmap(red));
  data.AddPictureEx("", std::move(gif), 0, rvvaBaseline);
  auto onlyPicture = std::make_unique<TMetafile>();
  // The larger target size makes this picture differ from the GIF in the output: 8 by 6 pixels
  // give goals of 120 and 90 instead of 60 and 45.
  onlyPicture->Assign(*MetafileOfBitmap(red, true, QSize(8, 6)));
  data.AddPictureEx("", std::move(onlyPicture), -1, rvvaBaseline);
  // An enhanced metafile that draws a line: no player here turns it into a Windows one.
  QByteArray drawing = MetafileOfBitmap(red, true)->SaveToBytes();
  // An enhanced metafile must end with its end-of-file record, 20 bytes long here, so the line is
  // inserted just before it.
  const int eofAt = int(drawing.size()) - 20;
  QByteArray line(16, '\0');
  qToLittleEndian<uint32_t>(54, line.data());  // EMR_LINETO
  // A record starts with its type and its size in bytes, 4 bytes each; the 8 bytes left as zero
  // are the end point of the line.
  qToLittleEndian<uint32_t>(16, line.data() + 4);
  drawing.insert(eofAt, line);
  // Offset 48 of the header holds the size of the whole file, which has grown by the inserted
  // record.
  qToLittleEndian<uint32_t>(uint32_t(drawing.size()), drawing.data() + 48);
  auto lineMetafile = std::make_unique<TMetafile>();
  lineMetafile->LoadFromBytes(drawing);
  data.AddPictureEx("", std::move(lineMetafile), -1, rvvaBaseline);
  auto group = [&](int itemNo) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TRVRTFTables tables;
    data.GetItem(itemNo)->SaveRTF(out, QString(), &data, itemNo, 0, tables, nullptr, nullptr, nullptr, false);
    return out.data();
  };
  // The first 22 bytes are the placeable header used in files; a picture in RTF starts with the
  // metafile proper.
  const QByteArray wmf = MetafileOfBitmap(red, false)->SaveToBytes().mid(22).toHex().toUpper();
  const QByteArray goal = "{\\pict\\picwgoal60\\pichgoal45";
  // With \wmetafile1 the size is in pixels, 4 by 3. With \wmetafile8 and \emfblip it is in
  // hundredths of a millimetre: 4 pixels at 96 to the inch are 4 / 96 * 2540 = 105.8, written as
  // 106, and 8 pixels give 212.
  struct Case {
    const char* name;
    int itemNo;
    TRVRTFOptions options;
    QByteArray start;
  } cases[] = {
      {"GIF, no options: a Windows metafile", 0, 0, goal + "\\wmetafile1\\picw4\\pich3 " + wmf + "}"},
      {"GIF, bitmap by default", 0, rvrtfSaveBitmapDefault, goal + "\\dibitmap0\\wbmwidthbytes"},
      {"GIF, enhanced metafile by default", 0, rvrtfSaveEMFDefault, goal + "\\emfblip\\picw106\\pich79 01000000"},
      {"enhanced metafile of a picture as Windows", 1, rvrtfSaveEMFAsWMF,
       "{\\pict\\picwgoal120\\pichgoal90\\wmetafile8\\picw212\\pich159 0100090000"},
      {"enhanced metafile kept", 1, 0, "{\\pict\\picwgoal120\\pichgoal90\\emfblip\\picw212\\pich159 01000000"},
      {"drawing enhanced metafile kept", 2, rvrtfSaveEMFAsWMF, goal + "\\emfblip\\picw106\\pich79 01000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data.RTFOptions = c.options;
    const QByteArray rtf = group(c.itemNo);
    EXPECT_TRUE(rtf.startsWith(c.start)) << rtf.left(100).constData();
    EXPECT_TRUE(rtf.endsWith("}"));
  }
}

TEST(RVRTFWriter, ImageListImages) {
  auto style = MakeStyle(1, 1);
  TRTFData data(style.get());
  TCustomImageList list(8, 6);
  QImage image(8, 6, QImage::Format_ARGB32);
  image.fill(Qt::red);
  list.Add(image);
  data.AddBulletEx("", 0, &list, 0);
  // The list has just image 0, so index 5 points at nothing. Such a bullet is passed over without
  // failing the rest of the document.
  data.AddBulletEx("", 5, &list, -1);
  const QByteArray rtf = RTFOf(data);
  EXPECT_EQ(CountOf(rtf, "{\\pict"), 1) << "a missing image writes nothing";
  // Without rvrtfSaveBitmapDefault the image goes inside a new Windows metafile, always as hexadecimal.
  QImage opaque = image.convertToFormat(QImage::Format_RGB32);
  // The expected metafile is made from a copy without alpha, since the bytes must match what the
  // writer puts in.
  EXPECT_TRUE(rtf.contains("{\\pict\\wmetafile1\\picw8\\pich6\\picwgoal120\\pichgoal90 " +
                           MetafileOfBitmap(opaque, false)->SaveToBytes().mid(22).toHex().toUpper() + '}'));
  // The binary option is set here as well, yet it has no effect on images from a list: the check
  // for \bin below must find none.
  data.RTFOptions = rvrtfSaveBitmapDefault | rvrtfSavePicturesBinary;
  const QByteArray bitmap = RTFOf(data);
  EXPECT_TRUE(bitmap.contains("{\\pict\\dibitmap0\\wbmwidthbytes"));
  EXPECT_TRUE(bitmap.contains("\\picw8\\pich6\\picwgoal120\\pichgoal90 "));
  EXPECT_FALSE(bitmap.contains("\\bin"));
}

TEST(RVRTFWriter, SaveRTFToFile) {
  auto style = MakeStyle(1, 1);
  TRTFData data(style.get());
  data.AddNL(QStringLiteral("file"), 0, 0);
  const QString name = tavrino::test::TempRoot() + "/writer.rtf";
  ASSERT_TRUE(data.SaveRTF(name, false, clNone, nullptr));
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file and the stream must give identical bytes. The last check expects false for a folder
  // that does not exist, so the save does not create folders.
  EXPECT_EQ(file.readAll(), RTFOf(data));
  EXPECT_FALSE(data.SaveRTF(tavrino::test::TempRoot() + "/missing/writer.rtf", false, clNone, nullptr));
}

// A disk that fills up during a save: each format reports the failure and the old file keeps its bytes.
TEST(RVRTFWriter, SavesThatMeetAFullDiskKeepTheOldFile) {
  auto style = MakeStyle(1, 1);
  TRTFData data(style.get());
  // 40 paragraphs of 100 characters make about 4000 bytes in any of the formats, well over the
  // limit of 1000 set below, so the limit is met in the middle of writing.
  for (int i = 0; i < 40; ++i) data.AddNL(QString(100, u'x'), 0, 0);
  const struct {
    const char* Name;
    std::function<bool(const QString&)> Save;
  } formats[] = {
      {"full.rtf", [&](const QString& f) { return data.SaveRTF(f, false, clNone, nullptr); }},
      {"full.rvf", [&](const QString& f) { return SaveRVF(data, f, false, clNone, nullptr, nullptr, true); }},
      {"full.txt", [&](const QString& f) { return data.SaveText(f, 80, false, 0); }},
      {"full.html",
       [&](const QString& f) {
         // The image counter is passed by reference, so it starts at 0 for each save; otherwise a
         // repeated save might not give the same bytes.
         int imgSaveNo = 0;
         return data.SaveHTML(f, QStringLiteral("t"), QStringLiteral("img"), {}, clNone, imgSaveNo, 0, 0, 0, 0, nullptr);
       }},
  };
  for (const auto& format : formats) {
    SCOPED_TRACE(format.Name);
    const QString name = tavrino::test::TempRoot() + u'/' + QLatin1String(format.Name);
    // Removes what an earlier run may have left, so the first save shows that the format can
    // create the file and gives the reference content.
    QFile::remove(name);
    ASSERT_TRUE(format.Save(name));
    const QByteArray whole = tavrino::test::FileContent(name);
    ASSERT_GT(whole.size(), 3000);
    {
      // The block closes the file, and so flushes it, before the save that is meant to fail.
      QFile old(name);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
      old.write("old");
    }
    {
      // The limit lasts just for this block. It has to end before the final save, which shows that
      // the failed one left nothing behind that blocks the same path.
      tavrino::test::FileSizeLimit limit(1000);
      EXPECT_FALSE(format.Save(name));
    }
    EXPECT_EQ(tavrino::test::FileContent(name), QByteArray("old"));
    ASSERT_TRUE(format.Save(name));
    EXPECT_EQ(tavrino::test::FileContent(name), whole);
  }
}

// A root whose control adds a mark for every place it is asked at, and listens to progress.
class TExtraRTFData : public TRTFData {
 public:
  using TRTFData::TRTFData;
  // Turns false at the first call whose object is not the style or list of its index, and stays
  // so; one check after the save covers all calls.
  bool ObjectsMatch = true;
  std::vector<std::pair<TRVProgressStage, int>> Reports;
  bool IsAssignedOnProgress() override { return true; }
  void DoProgress(TRVLongOperation operation, TRVProgressStage stage, uint8_t percent) override {
    // Other long operations are ignored, so the list holds reports of RTF writing alone.
    if (operation == rvloRTFWrite) Reports.push_back({stage, percent});
  }
  // The returned mark tells the place by itself: "[T1/-1/s]" is text style 1 in the style sheet,
  // "[L0/3]" is level 3 of list 0, and -1 means that an index does not apply. For the document the
  // object must be null. An area not handled here would show up as "?".
  TRVAnsiString GetExtraRTFCode(TRVRTFSaveArea area, const void* obj, int index1, int index2,
                                bool inStyleSheet) override {
    const TRVStyle* style = GetRVStyle();
    const void* expected = nullptr;
    char kind = '?';
    switch (area) {
      case rv_rtfs_TextStyle:
        kind = 'T';
        expected = style->TextStyles().Items(index1);
        break;
      case rv_rtfs_ParaStyle:
        kind = 'P';
        expected = style->ParaStyles().Items(index1);
        break;
      case rv_rtfs_ListStyle:
        kind = 'L';
        expected = style->ListStyles().Items(index1);
        break;
      case rv_rtfs_Doc:
        kind = 'D';
        break;
      default:
        break;
    }
    if (obj != expected) ObjectsMatch = false;
    return "[" + QByteArray(1, kind) + QByteArray::number(index1) + "/" + QByteArray::number(index2) +
           (inStyleSheet ? "/s" : "") + "]";
  }
};

TEST(RVRTFWriter, ExtraCodeOfTheControlAtEachPlace) {
  auto style = MakeListStyle();
  while (style->TextStyles().Count() < 2) style->TextStyles().Add();
  style->ParaStyles().Items(0)->StyleName = QStringLiteral("Body");
  style->TextStyles().Items(1)->StyleName = QStringLiteral("Strong");
  TExtraRTFData data(style.get());
  data.RTFOptions = rvrtfSaveStyleSheet;
  data.AddNL(QStringLiteral("a"), 0, 0);
  data.AddNL(QStringLiteral("b"), 1, -1);
  // The header is a plain TRTFData, so its text brings no marks of its own and the marks counted
  // below come from the main document.
  TRTFData header(style.get());
  header.AddNL(QStringLiteral("head"), 0, 0);
  bool ok = false;
  const QByteArray rtf = RTFOf(data, &ok, &header);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(data.ObjectsMatch) << "each place names its style or list";
  // The style sheet: every style's codes end with the control's code, before the name.
  EXPECT_TRUE(rtf.contains("[P0/-1/s] Body;}")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("[T1/-1/s] Strong;}"));
  // A list, then each of its levels (three levels are written as nine).
  EXPECT_TRUE(rtf.contains("\\listtemplateid")) << rtf.constData();
  EXPECT_EQ(CountOf(rtf, "[L0/-1]\r\n{\\listlevel"), 1);
  // List 0 has three levels but is written with nine, and the control is asked for the added ones
  // too, with indexes up to 8.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(CountOf(rtf, "[L0/" + QByteArray::number(k) + "]}\r\n"), 1) << k;
  EXPECT_TRUE(rtf.contains("\\listsimple1[L1/-1]\r\n"));
  EXPECT_TRUE(rtf.contains("[L1/0]}\r\n"));
  EXPECT_FALSE(rtf.contains("[L1/1]"));
  // The document's code follows the header and footer groups, on its own line before the body.
  EXPECT_TRUE(rtf.contains("head\\par}[D-1/-1]\r\n\r\n\\pard")) << rtf.constData();
  EXPECT_EQ(CountOf(rtf, "[D"), 1);
  // The body: the paragraph's codes, then each text style's.
  EXPECT_TRUE(rtf.contains("\\itap0[P0/-1] ")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("[T0/-1] \\ltrch a"));
  EXPECT_TRUE(rtf.contains("[T1/-1] \\ltrch b")) << rtf.constData();
  EXPECT_FALSE(rtf.contains("[?"));
}

TEST(RVRTFWriter, ProgressOfLongDocuments) {
  auto style = MakeStyle(1, 1);
  struct Case {
    int items;
    bool complete;
    // Progress is told for complete saves of more than 1001 items: 1001 stay silent and 1002
    // report. A save that is not complete stays silent at any length, as it is a part of a larger
    // one.
    bool reported;
  } cases[] = {{1001, true, false}, {1002, true, true}, {3000, true, true}, {3000, false, false}};
  for (const Case& c : cases) {
    TExtraRTFData data(style.get());
    for (int i = 0; i < c.items; ++i) data.AddNL(QStringLiteral("x"), 0, i % 10 == 0 ? 0 : -1);
    TRVRTFTables tables;
    TRVIntegerList styleToFont, list1, list2;
    // The font table must be filled before the save, which is given these tables instead of making
    // its own.
    data.MakeFontTable(tables, &styleToFont);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(data.SaveRTFToStream(buffer, QString(), false, 0, clNone, nullptr, &tables, &styleToFont, &list1,
                                     &list2, c.complete, false));
    EXPECT_TRUE(buffer.data().contains("x")) << c.items;
    if (!c.reported) {
      EXPECT_TRUE(data.Reports.empty()) << c.items << (c.complete ? " complete" : " nested");
      continue;
    }
    const auto& r = data.Reports;
    ASSERT_GE(r.size(), 3u) << c.items;
    EXPECT_EQ(r.front(), std::make_pair(rvpstgStarting, 0));
    EXPECT_EQ(r.back(), std::make_pair(rvpstgEnding, 0));
    EXPECT_EQ(r[r.size() - 2], std::make_pair(rvpstgRunning, 100)) << c.items;
    // Starting from 0 with a strict comparison means that 0 percent is not reported and no value
    // comes twice. Together with the total of 102 reports, this leaves exactly 1 to 100 between
    // the start and the end.
    int last = 0;
    for (size_t k = 1; k + 1 < r.size(); ++k) {
      EXPECT_EQ(r[k].first, rvpstgRunning);
      EXPECT_GT(r[k].second, last) << "whole percents, each told once";
      last = r[k].second;
    }
    EXPECT_EQ(r.size(), 100u + 2u) << c.items;
  }
}

}  // namespace
