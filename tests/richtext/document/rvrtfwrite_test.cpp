/*
 * Checks the RTF writer's output as bytes, without another program reading it. Most tests build a
 * small document over a style sheet, save it into memory through RTFOf and look for the exact
 * control words expected. The tests for list tables, list level text and pictures call the
 * lower-level functions directly, where the order of calls or the current options decide the
 * result. In each test the style sheet is created before the document that points to it and so
 * outlives it.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvpictures.h"
#include "richtext/document/rvbulletitem.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvrtfout.h"
#include "richtext/style/rvrtftables.h"
#include "rvrtftestdata.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::test::MakeListStyle;
using tavrino::rv::test::MakeStyle;
using tavrino::rv::test::TRTFData;

namespace {

// Saves the whole document into a memory buffer and returns the bytes. The writer's success flag
// goes to ok when the caller asks for it; an empty result alone does not mean failure, as
// EmptyDocumentWritesNothing shows.
QByteArray RTFOf(TCustomRVData& data, bool* ok = nullptr) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  const bool result = data.SaveRTFToStream(buffer, QString(), false, 0, clNone, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, true, false);
  if (ok) *ok = result;
  return buffer.data();
}

// Overlapping matches count, so "}}}" holds "}}" twice. Searching for "\par " with its space
// leaves out "\pard" and the closing "\par}".
int CountOf(const QByteArray& s, const QByteArray& what) { return static_cast<int>(s.count(what)); }

TEST(RVRTFWriter, HeaderAndTables) {
  auto style = MakeStyle(2, 1);
  style->TextStyles().Items(1)->FontName = QStringLiteral("SimSun");
  style->TextStyles().Items(1)->Charset = GB2312_CHARSET;
  style->TextStyles().Items(1)->Color = 0x0000FF;  // red
  TRTFData data(style.get());
  data.AddNL(QStringLiteral("a"), 0, 0);
  data.AddNL(QStringLiteral("b"), 1, -1);

  bool ok = false;
  const QByteArray rtf = RTFOf(data, &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\fbidis\\ansi\\ansicpg936\\uc1\\deff0\\deflang")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil\\fcharset134 SimSun;}"));
  // The lone semicolon is the automatic colour at index 0, so red becomes index 1.
  EXPECT_TRUE(rtf.contains("{\\colortbl;\\red255\\green0\\blue0;}"));
  EXPECT_TRUE(rtf.endsWith("\\par}"));
  EXPECT_EQ(CountOf(rtf, "\\par "), 0) << "one paragraph: no separator";

  // This replaces the options instead of adding to them, so the Unicode duplicate is switched off
  // too.
  data.RTFOptions = rvrtfSaveDocParameters;
  const QByteArray plain = RTFOf(data);
  EXPECT_TRUE(plain.startsWith("{\\rtf1\\fbidis\\ansi\\ansicpg936\\uc0\\deff0"));
  // Sizes are in twips, 1440 to the inch: A4 paper with side margins of 1.25 inches and 1 inch at
  // top and bottom.
  EXPECT_TRUE(plain.contains("\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440\r\n"));

  // The header's code page follows DefCodePage, even though a font with the GB2312 charset is
  // still in use.
  style->DefCodePage = 1251;
  EXPECT_TRUE(RTFOf(data).startsWith("{\\rtf1\\fbidis\\ansi\\ansicpg1251\\uc0"));
}

// A document without items gives no bytes and still reports success, while a single empty text
// item is enough for a complete RTF document.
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
  // Clears colour and font style so that the character codes checked below contain nothing but the
  // trait each style adds.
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
  // The line shapes the count of separators below. One "\par " stands between the first two
  // paragraphs and one before the line; the line ends with "\par\pard" and the document with
  // "\par}", neither of which matches.
  data.AddBreak();
  data.AddNL(QStringLiteral("next"), 0, 0);
  const QByteArray rtf = RTFOf(data);
  // 中 is U+4E2D, decimal 20013, followed by its two bytes in code page 936. Braces and backslash
  // are escaped.
  EXPECT_TRUE(rtf.contains("\\u20013 \\'d6\\'d0\\{x\\}\\\\")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("\\tab "));
  // \fs counts half points, so \fs20 is a 10 point font.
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
  style->ParaStyles().Items(1)->Standard = false;
  style->TextStyles().Items(1)->StyleName = QStringLiteral("Strong");
  TRTFData data(style.get());
  data.RTFOptions = rvrtfSaveStyleSheet;
  data.AddNL(QStringLiteral("body"), 1, 0);
  // The header is a document of its own with its own options, so it needs the style sheet option
  // as well for its paragraphs to refer to \s0.
  TRTFData header(style.get());
  header.RTFOptions = rvrtfSaveStyleSheet;
  header.AddNL(QStringLiteral("head"), 0, 0);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(data.SaveRTFToStream(buffer, QString(), false, 0, clNone, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   true, false, &header));
  const QByteArray rtf = buffer.data();
  // Paragraph styles are numbered first, text styles after them; only standard styles are listed.
  EXPECT_TRUE(rtf.contains("{\\stylesheet{\\s0\\fi0")) << rtf.constData();
  // Two paragraph styles take the numbers 0 and 1, so text style 0 is \cs2 and "Strong" is \cs3.
  // The non-standard paragraph style is left out of the list but still uses up its number.
  EXPECT_TRUE(rtf.contains(" Body;}{\\*\\cs2\\f0"));
  EXPECT_TRUE(rtf.contains(" Strong;}}"));
  EXPECT_FALSE(rtf.contains("{\\s1"));
  EXPECT_TRUE(rtf.contains("{\\header \r\n\\pard\\s0"));
  EXPECT_TRUE(rtf.contains("head\\par}"));
  EXPECT_TRUE(rtf.contains("\\plain \\cs3\\f0"));
}

TEST(RVRTFWriter, CodeStylesBookmarksAndHyperlinks) {
  auto style = MakeStyle(4, 1);
  // Text in an RTF code style goes out unescaped as RTF, while text in an HTML code style is left
  // out of the file.
  style->TextStyles().Items(1)->Options.Include(rvteoRTFCode);
  style->TextStyles().Items(2)->Options.Include(rvteoHTMLCode);
  style->TextStyles().Items(3)->Jump = true;
  TRTFData data(style.get());
  data.AddNL(QStringLiteral("{\\b raw}"), 1, 0);
  data.AddNL(QStringLiteral("<b>html</b>"), 2, -1);
  // Spaces and hyphens in the checkpoint's name become underscores in the bookmark: "part one-two"
  // is written as part_one_two.
  data.AddNamedCheckpointExTag(QStringLiteral("part one-two"), false, int32_t{0});
  data.AddNL(QStringLiteral("#only"), 3, -1);
  data.AddNL(QStringLiteral("file.htm#part"), 3, -1);
  // The target is split at its last #, so "a#b#c.htm#d" gives the file "a#b#c.htm" and the place
  // "d". "#only" has no file part and is written with the \l switch alone.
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
  const struct {
    int list;
    bool reset;
  } paragraphs[] = {{0, false}, {0, true}, {0, false}, {0, true}, {1, false}};
  for (const auto& p : paragraphs) {
    // The 5 is the number a restarted list begins with; it appears as \levelstartat5 for the two
    // paragraphs that reset.
    data.SetListMarkerInfo(-1, p.list, 0, 5, 0, p.reset);
    data.AddNL(QStringLiteral("item"), 0, -1);
  }
  TRVRTFTables tables;
  TRVIntegerList counts;
  data.MakeRTFTables(&tables, &counts, true);
  data.FillRTFTables(tables, &counts);
  // Each list needs one override plus one for each restart: list 0 restarts twice and gets 3, list
  // 1 gets 1.
  EXPECT_EQ(counts.Values(), (std::vector<int32_t>{3, 1}));
  QBuffer table;
  table.open(QIODevice::WriteOnly);
  data.SaveRTFListTable97(table, tables, counts, {});
  // Writing the table changes the counts in place into each list's first override number. List 0
  // holds 1 to 3, so list 1 begins at 4.
  EXPECT_EQ(counts.Values(), (std::vector<int32_t>{1, 4}));
  EXPECT_EQ(CountOf(table.data(), "\\listlevel"), 9 + 1) << "three levels give nine, one level one";
  EXPECT_EQ(CountOf(table.data(), "\\listoverridestartat\\levelstartat5"), 2);
  for (int ls = 1; ls <= 4; ++ls) EXPECT_TRUE(table.data().contains("\\ls" + QByteArray::number(ls) + "}"));

  const QByteArray rtf = RTFOf(data);
  // Collects the override number of each paragraph in document order. The third paragraph does not
  // restart and so stays in override 2, which the second one opened.
  const QRegularExpression re(QStringLiteral("\\\\ls(\\d+)\\\\ilvl0 "));
  std::vector<int> used;
  for (auto it = re.globalMatch(QString::fromLatin1(rtf)); it.hasNext();) used.push_back(it.next().captured(1).toInt());
  EXPECT_EQ(used, (std::vector<int>{1, 2, 2, 3, 4})) << "after a restart the list goes on in its override";
  EXPECT_TRUE(rtf.contains("{\\listtext\\pard\\plain"));
}

// In \leveltext the first hex pair is the length, and a placeholder is a single character holding
// its level number; \levelnumbers lists the placeholders' positions, counted from 1. "%0:s.%1:s"
// becomes three characters with placeholders at 1 and 3. In "%x%0:s%9:s%" only "%0:s" is a
// placeholder, so the length is 8 and its position 3. An escaped brace counts as one character.
TEST(RVRTFWriter, ListLevelText) {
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
  // The bytes are taken before the bitmap is moved into the document, to be compared with the
  // written picture later.
  const QByteArray bmp = bitmap->SaveToBytes();
  data.AddPictureEx("", std::move(bitmap), 0, rvvaBaseline);
  auto* picture = static_cast<TRVGraphicItemInfo*>(data.GetItem(0));

  // Writes only the picture group. It reads the options, the picture's size and its image at the
  // moment of the call, so the steps below change one of them and call it again.
  auto group = [&] {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TRVRTFTables tables;
    picture->SaveRTF(out, QString(), &data, 0, 0, tables, nullptr, nullptr, nullptr, false);
    return out.data();
  };
  // Goal sizes are twips at 15 to the pixel, so 10 x 20 pixels give 150 and 300.
  const QRegularExpression dib(QStringLiteral("^\\{\\\\pict\\\\picwgoal150\\\\pichgoal300\\\\dibitmap0\\\\wbmwidthbytes(\\d+)"
                                              "\\\\picw10\\\\pich20 ([0-9A-F]+)\\}$"));
  const auto match = dib.match(QString::fromLatin1(group()));
  ASSERT_TRUE(match.hasMatch()) << group().left(120).constData();
  // RTF stores the bitmap without its 14-byte file header, hence mid(14).
  EXPECT_EQ(match.captured(2).toLatin1(), bmp.mid(14).toHex().toUpper());
  // Offset 28 holds the bits per pixel. Rows are padded to whole 32-bit units: at 24 bits, 10
  // pixels take 240 bits, which rounds up to 8 units or 32 bytes.
  const int bitCount = static_cast<unsigned char>(bmp[28]);
  EXPECT_EQ(match.captured(1).toInt(), (10 * bitCount + 31) / 32 * 4);

  // Doubling the width is written as a scale of 200 percent, while the goal size stays that of the
  // image. Setting it back to 0 returns to the natural size.
  picture->ImageWidth = 20;
  EXPECT_TRUE(group().startsWith("{\\pict\\picscalex200\\picwgoal150\\pichgoal300\\dibitmap0"));
  picture->ImageWidth = 0;

  data.RTFOptions = rvrtfSavePicturesBinary;
  const QByteArray binary = group();
  // The number after \bin is the exact count of raw bytes that follow its single space. A reader
  // skips that many without parsing them, so braces inside the data do no harm.
  const QByteArray expected = "{\\bin" + QByteArray::number(bmp.size() - 14) + ' ' + bmp.mid(14) + "}}";
  EXPECT_TRUE(binary.endsWith(expected));

  picture->Hidden = true;
  EXPECT_TRUE(group().startsWith("{\\v{\\pict"));
  picture->Hidden = false;

  // JPEG: its own bytes with the option, else a bitmap.
  auto jpeg = std::make_unique<TJPEGImage>();
  // The JPEG is encoded before it is handed over, so its own bytes can be expected unchanged in
  // the output.
  jpeg->Assign(TBitmap(4, 3));
  const QByteArray jpegBytes = jpeg->SaveToBytes();
  picture->SetImage(std::move(jpeg), &data);
  data.RTFOptions = rvrtfSaveJpegAsJpeg;
  EXPECT_EQ(group(), "{\\pict\\picwgoal60\\pichgoal45\\jpegblip\\picw4\\pich3 " + jpegBytes.toHex().toUpper() + "}");
  data.RTFOptions = 0;
  EXPECT_TRUE(group().contains("\\dibitmap0"));
  // This option applies to the JPEG as well: without rvrtfSaveJpegAsJpeg it is converted, and the
  // data begins with the PNG signature.
  data.RTFOptions = rvrtfPNGInsteadOfBitmap;
  EXPECT_TRUE(group().contains("\\pngblip\\picw4\\pich3 89504E47"));
}

TEST(RVRTFWriter, ImageListImages) {
  auto style = MakeStyle(1, 1);
  TRTFData data(style.get());
  TCustomImageList list(8, 6);
  QImage image(8, 6, QImage::Format_ARGB32);
  image.fill(Qt::red);
  list.Add(image);
  data.AddBulletEx("", 0, &list, 0);
  // The list holds one image, so index 5 does not exist and must not leave an empty picture group
  // behind.
  data.AddBulletEx("", 5, &list, -1);
  const QByteArray rtf = RTFOf(data);
  EXPECT_EQ(CountOf(rtf, "{\\pict"), 1) << "a missing image writes nothing";
  EXPECT_TRUE(rtf.contains("{\\pict\\dibitmap0\\wbmwidthbytes"));
  // 8 x 6 pixels at 15 twips each give 120 and 90. Image list pictures state their goal size after
  // the pixel size, unlike the graphic items above.
  EXPECT_TRUE(rtf.contains("\\picw8\\pich6\\picwgoal120\\pichgoal90 "));
}

TEST(RVRTFWriter, SaveRTFToFile) {
  auto style = MakeStyle(1, 1);
  TRTFData data(style.get());
  data.AddNL(QStringLiteral("file"), 0, 0);
  const QString name = tavrino::test::TempRoot() + "/writer.rtf";
  ASSERT_TRUE(data.SaveRTF(name, false, clNone, nullptr));
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file must hold the same bytes as the stream, so what the other tests find through RTFOf
  // applies to saved files too.
  EXPECT_EQ(file.readAll(), RTFOf(data));
  // A file that cannot be created, here because its directory is missing, is reported through the
  // return value.
  EXPECT_FALSE(data.SaveRTF(tavrino::test::TempRoot() + "/missing/writer.rtf", false, clNone, nullptr));
}

}  // namespace
