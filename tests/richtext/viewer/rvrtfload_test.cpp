/*
 * Loads RTF and plain text through the viewer and the report helper, saves it again, and compares
 * what comes back. Documents are compared as one flat string with a line break between paragraphs,
 * while saved bytes are searched for control words. Most round trips use a second viewer, so
 * nothing left in the first can stand in for what was read. Header and footer documents belong to
 * the test: their addresses are handed to the reader properties before a save or a load, which
 * then writes from them or fills them.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>

#include "../format/rvrtfimporthost.h"
#include "rvreporthost.h"
#include "rvviewerhost.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace rtfload {

// A file that cannot be opened gives an empty array, the same as an empty file, so a missing file
// shows up as a failed content check.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The break goes before an item that starts a paragraph, except the first, so no text begins or
// ends with a spare one. Items with a negative style number add no text, yet still add their
// break. Paragraphs "a" and "b" give "a\nb".
QString DocText(TCustomRVData& data) {
  QString s;
  for (int i = 0; i < data.ItemCount(); ++i) {
    if (i > 0 && data.IsParaStart(i)) s += u'\n';
    if (data.GetItemStyle(i) >= 0) s += data.GetItemTextW(i);
  }
  return s;
}

// Every RTF fixture imports in the rich-text panel's mode and with added styles, drawn with real fonts.
TEST(ViewerRTFLoad, EveryFixtureImportsInBothModes) {
  QStringList files;
  for (const QString& dir : {QStringLiteral("rtf"), QStringLiteral("rtf/import")})
    for (const QFileInfo& fi : QDir(tavrino::test::DataPath(dir)).entryInfoList({QStringLiteral("*.rtf")}, QDir::Files))
      files << fi.absoluteFilePath();
  // Without this floor a wrong data path would give an empty list, and the loop below would pass
  // having loaded nothing.
  ASSERT_GE(files.size(), 10);
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    for (int mode = 0; mode < 2; ++mode) {
      // Declared before the helper, which is given its address: locals are destroyed in reverse
      // order, so the style sheet outlives the helper.
      TRVStyle style;
      style.TextStyles().Items(0)->FontName = QStringLiteral("Arial");
      style.TextStyles().Items(0)->Size = 10;
      TRVReportHelper helper;
      helper.DaruZade().SetStyle(&style);
      TRVRTFReaderProperties& p = helper.DaruZade().RTFReadProperties();
      if (mode == 0) {
        p.SetTextStyleMode(rvrsUseSpecified);
        p.SetParaStyleMode(rvrsUseSpecified);
        p.SetUnicodeMode(rvruOnlyUnicode);
      } else {
        p.SetTextStyleMode(rvrsAddIfNeeded);
        p.SetParaStyleMode(rvrsAddIfNeeded);
      }
      // Taken before loading, because the first mode must map the RTF onto the styles already
      // there and leave the count as it was. The second mode may add styles, so its count is not
      // compared.
      const int texts = style.TextStyles().Count();
      ASSERT_TRUE(helper.DaruZade().LoadRTF(file));
      TCustomRVData& data = *helper.DaruZade().RVData;
      ASSERT_GT(data.ItemCount(), 0);
      if (mode == 0) {
        EXPECT_EQ(style.TextStyles().Count(), texts);
      }
      if (file.endsWith(QStringLiteral("chinese.rtf"))) {
        EXPECT_TRUE(DocText(data).contains(QString::fromUtf8("中文 文字")));
      }
      auto canvas = TCanvas::CreateMeasuringCanvas();
      PaginateReport(helper, *canvas, 400, 100000);
      // The bitmap follows the last page's height plus 10, held between 20 and 1200: a height of
      // 50 gives 60, 5 gives 20 and 5000 gives 1200.
      const int height = std::min(helper.GetLastPageHeight() + 10, 1200);
      const QImage page = DrawReportPage(helper, 1, 400, std::max(height, 20));
      const QString name = QFileInfo(file).completeBaseName();
      // No expectation compares the picture. The mode is part of the name so that the second pass
      // does not overwrite the first.
      page.save(tavrino::test::OutputPath(
          QStringLiteral("rtfimport_%1_%2.png").arg(name, mode == 0 ? QStringLiteral("panel") : QStringLiteral("added"))));
    }
  }
}

// The answer tells whether the stream was read as RTF, not whether loading worked: plain text
// answers false and still fills the document. One viewer serves all the cases, so each load must
// also replace what the previous one left. The byte array with embedded zeros is given its length,
// since a bare literal would end at the first zero.
TEST(ViewerRTFLoad, LoadFromStreamDetection) {
  TViewer v;
  struct Case {
    const char* name;
    QByteArray bytes;
    TRVYesNoAuto unicode;
    bool answer;
    QString text;
    int items;
  } cases[] = {
      {"five bytes of RTF header are text", "{\\rtf", rvynaNo, false, QStringLiteral("{\\rtf"), 1},
      {"zero bytes are an empty text", QByteArray(6, '\0'), rvynaAuto, false, QString(), 1},
      {"ANSI text", "plain text", rvynaAuto, false, QStringLiteral("plain text"), 1},
      {"UTF-16 text", QByteArray("h\0i\0", 4), rvynaAuto, false, QStringLiteral("hi"), 1},
      {"RTF", "{\\rtf1\\ansi hello\\par}", rvynaNo, true, QStringLiteral("hello"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QBuffer buffer;
    buffer.setData(c.bytes);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(v.LoadFromStream(buffer, c.unicode), c.answer);
    EXPECT_EQ(DocText(v.Data()), c.text);
    EXPECT_EQ(v.Data().ItemCount(), c.items);
  }
  // A stream not at 0 is probed and read from its position.
  QBuffer buffer;
  buffer.setData("garbage{\\rtf1\\ansi there\\par}");
  buffer.open(QIODevice::ReadOnly);
  // "garbage" is seven bytes, so the position is exactly on the opening brace.
  buffer.seek(7);
  EXPECT_TRUE(v.LoadFromStream(buffer, rvynaNo));
  EXPECT_EQ(DocText(v.Data()), QStringLiteral("there"));
  // From here the stream begins with "bage", which is no RTF header, so the markup after it is
  // kept as literal text.
  buffer.seek(3);
  EXPECT_FALSE(v.LoadFromStream(buffer, rvynaNo));
  EXPECT_EQ(DocText(v.Data()), QStringLiteral("bage{\\rtf1\\ansi there\\par}"));
}

TEST(ViewerRTFLoad, SaveRTFWithHeadersAndFooters) {
  TViewer v;
  v.AddNL(QStringLiteral("Body"), 0, 0);
  TImportRVData header(v.StyleSheet.get());
  header.AddNL(QStringLiteral("Title page header"), 0, 0);
  // The option is added to the ones already set, and the header is registered separately; the save
  // needs both.
  v.RTFOptions = v.RTFOptions | rvrtfSaveHeaderFooter;
  v.RTFReadProperties().SetHeader(&header, rvhftFirstPage);

  const QString file = tavrino::test::TempRoot() + QStringLiteral("/hf.rtf");
  ASSERT_TRUE(v.SaveRTF(file, false));
  const QByteArray plain = ReadFile(file);
  EXPECT_TRUE(plain.contains("Body"));
  EXPECT_TRUE(plain.contains("Title page header")) << "a first-page header alone is saved to a file too";
  EXPECT_TRUE(plain.contains("\\headerf"));

  QBuffer stream;
  stream.open(QIODevice::WriteOnly);
  ASSERT_TRUE(v.SaveRTFToStream(stream, false));
  EXPECT_TRUE(stream.data().contains("Title page header"));
  EXPECT_TRUE(stream.data().contains("\\headerf"));

  // Read back into a viewer with a first-page header document of its own.
  TViewer back;
  // The header document shares the style sheet of the viewer that reads it. It starts empty and is
  // filled by the load, while the body must come back without the header's text.
  TImportRVData backHeader(back.StyleSheet.get());
  back.RTFReadProperties().SetHeader(&backHeader, rvhftFirstPage);
  QBuffer in;
  in.setData(stream.data());
  in.open(QIODevice::ReadOnly);
  ASSERT_TRUE(back.LoadRTFFromStream(in));
  EXPECT_EQ(DocText(back.Data()), QStringLiteral("Body"));
  EXPECT_EQ(DocText(backHeader), QStringLiteral("Title page header"));

  // A header in another style sheet is written from a copy; the added styles go again.
  auto otherStyle = MakeImportStyle(2, 1);
  // The footer's text uses style 1 of this sheet. RTF's \fs counts half points, so size 31 must
  // appear in the file as \fs62.
  otherStyle->TextStyles().Items(1)->Size = 31;
  TImportRVData footer(otherStyle.get());
  footer.AddNL(QStringLiteral("Big footer"), 1, 0);
  v.RTFReadProperties().SetFooter(&footer, rvhftNormal);
  // Counted before the save, so that styles borrowed for the footer and left behind in the
  // viewer's sheet would show.
  const int count = v.StyleSheet->TextStyles().Count();
  ASSERT_TRUE(v.SaveRTF(file, false));
  EXPECT_TRUE(ReadFile(file).contains("Big footer"));
  EXPECT_TRUE(ReadFile(file).contains("\\fs62"));
  EXPECT_EQ(v.StyleSheet->TextStyles().Count(), count);
}

// Whichever header or footer alone a viewer has, the file keeps it as the stream does.
TEST(ViewerRTFLoad, SaveRTFKeepsAnyLoneHeaderOrFooterAsTheStreamDoes) {
  struct Case {
    bool footer;
    TRVHFType type;
    const char* control;
  };
  const Case cases[] = {{false, rvhftFirstPage, "\\headerf"},
                        {true, rvhftFirstPage, "\\footerf"},
                        {false, rvhftEvenPages, "\\headerl"},
                        {true, rvhftEvenPages, "\\footerl"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    TViewer v;
    v.AddNL(QStringLiteral("Body"), 0, 0);
    TImportRVData part(v.StyleSheet.get());
    part.AddNL(QStringLiteral("页眉页脚 lone part"), 0, 0);
    v.RTFOptions = v.RTFOptions | rvrtfSaveHeaderFooter;
    if (c.footer) v.RTFReadProperties().SetFooter(&part, c.type);
    else v.RTFReadProperties().SetHeader(&part, c.type);
    const QString file = tavrino::test::TempRoot() + QStringLiteral("/lonehf.rtf");
    ASSERT_TRUE(v.SaveRTF(file, false));
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    ASSERT_TRUE(v.SaveRTFToStream(stream, false));
    const QByteArray saved = ReadFile(file);
    // Checked before the comparison below: two outputs that both lost the part would still be
    // equal.
    EXPECT_TRUE(saved.contains(c.control));
    EXPECT_EQ(saved, stream.data());
  }
}

// A tag that holds something other than a string gives an empty string instead of throwing, so it
// looks the same as an empty string tag.
QString TagText(const TRVTag& tag) {
  const QString* text = std::get_if<QString>(&tag);
  return text ? *text : QString();
}

// Hyperlink targets and hints written in a Chinese code page read as their characters however the
// instruction's bytes are grouped and whichever font they were written in, and go out and back unchanged.
TEST(ViewerRTFLoad, HyperlinkTargetsInAChineseCodePageReadAsTheirCharacters) {
  const QByteArray fonts = "{\\fonttbl{\\f0\\froman\\fcharset0 Times;}{\\f1\\fnil\\fcharset134 SimSun;}}";
  const struct {
    const char* Name;
    QByteArray Rtf;
    const char16_t* Target;
    const char16_t* Hint;
  } cases[] = {
      {"in a GBK font", "\\f1{\\field{\\*\\fldinst HYPERLINK \"http://x/\\'c4\\'e3\\'ba\\'c3.htm\"}{\\fldrslt link}}",
       u"http://x/你好.htm", u""},
      {"a font without charset in a GBK document",
       "\\f2{\\field{\\*\\fldinst HYPERLINK \"\\'c4\\'e3\\'ba\\'c3\" \\\\o \"\\'cc\\'e1\\'ca\\'be\"}{\\fldrslt link}}",
       u"你好", u"提示"},
      {"split into groups as word processors write it",
       "\\f0{\\field{\\*\\fldinst {\\loch\\f0 HYPERLINK \"}{\\hich\\af1\\dbch\\af1\\loch\\f1 \\'c4\\'e3}{\\loch\\f1 "
       "\\'ba\\'c3}{\\loch\\f0 \"}}{\\fldrslt link}}",
       u"你好", u""},
      {"a font change inside one group", "\\f0{\\field{\\*\\fldinst HYPERLINK \"caf\\'e9/\\f1\\'c4\\'e3\\f0\\'e9\"}{\\fldrslt link}}",
       u"café/你é", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936\\deff0" + fonts;
    // Adds a third font, with no charset, inside the font table. At this point "}}" occurs once,
    // where the last font and the table close. The case's own RTF also contains "}}", so it has to
    // be appended after this step.
    rtf.replace("}}", "}{\\f2\\fnil SimHei;}}");
    rtf += c.Rtf + "}";
    TViewer v;
    // Gives the sheet a hypertext style for the link text; linkOf below finds the item by that
    // property.
    v.StyleSheet->TextStyles().Items(1)->Jump = true;
    // The two callbacks carry the target through the item's tag: reading stores it there and
    // writing takes it from there. The round trip depends on both.
    v.OnReadHyperlink = [](TCustomDaruZade*, const QString& target, const QString&, TRVLoadFormat, int&,
                           TRVTag& tag, TRVRawByteString&) { tag = target; };
    v.OnWriteHyperlink = [](TCustomDaruZade*, int, TCustomRVData* rvData, int itemNo, TRVSaveFormat,
                            QString& target, QString&) { target = TagText(rvData->GetItem(itemNo)->Tag); };
    // Returns the first hypertext item, or null if there is none. It asks the style sheet of the
    // viewer passed in, so it serves both viewers.
    const auto linkOf = [](TViewer& viewer) -> const TCustomRVItemInfo* {
      for (int i = 0; i < viewer.ItemCount(); ++i)
        if (viewer.GetItem(i)->GetBoolValueEx(rvbpJump, viewer.StyleSheet.get())) return viewer.GetItem(i);
      return nullptr;
    };
    QBuffer in;
    in.setData(rtf);
    in.open(QIODevice::ReadOnly);
    ASSERT_TRUE(v.LoadRTFFromStream(in));
    const TCustomRVItemInfo* link = linkOf(v);
    ASSERT_NE(link, nullptr) << DocText(v.Data()).toStdString();
    EXPECT_EQ(TagText(link->Tag), QString::fromUtf16(c.Target));
    EXPECT_EQ(link->Hint, QString::fromUtf16(c.Hint));
    // Written and read again.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(v.SaveRTFToStream(out, false));
    TViewer back;
    // The second viewer needs the same hypertext style and read callback. It is never saved, so it
    // gets no write callback.
    back.StyleSheet->TextStyles().Items(1)->Jump = true;
    back.OnReadHyperlink = v.OnReadHyperlink;
    QBuffer again;
    again.setData(out.data());
    again.open(QIODevice::ReadOnly);
    ASSERT_TRUE(back.LoadRTFFromStream(again));
    const TCustomRVItemInfo* backLink = linkOf(back);
    ASSERT_NE(backLink, nullptr);
    EXPECT_EQ(TagText(backLink->Tag), QString::fromUtf16(c.Target));
  }
}

TEST(ViewerRTFLoad, TextLoadAndSave) {
  TViewer v;
  const QString file = tavrino::test::TempRoot() + QStringLiteral("/text.txt");
  v.AddNL(QString::fromUtf8("一 line"), 0, 0);
  v.AddNL(QStringLiteral("two"), 0, 0);
  ASSERT_TRUE(v.SaveTextW(file, 80));
  TViewer w;
  ASSERT_TRUE(w.LoadTextW(file, 0, 0, false));
  EXPECT_EQ(DocText(w.Data()), QString::fromUtf8("一 line\ntwo"));
  // Saving and loading must name the same code page, here 936, or the Chinese character would not
  // come back.
  ASSERT_TRUE(v.SaveText(file, 80, 936));
  TViewer a;
  ASSERT_TRUE(a.LoadText(file, 0, 0, false, 936));
  EXPECT_EQ(DocText(a.Data()), QString::fromUtf8("一 line\ntwo"));
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  ASSERT_TRUE(v.SaveTextToStreamW(QString(), out, 80, false, false));
  // The size is in bytes and the string wants 16-bit units, hence the halving: the expected text
  // is 11 units, or 22 bytes. It has no byte order mark in front and no break after the last line.
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(out.data().constData()), out.data().size() / 2),
            QString::fromUtf8("一 line\r\ntwo"));
}

}  // namespace rtfload
}  // namespace tavrino::rv::test
