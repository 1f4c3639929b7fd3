// Style templates in DOCX: the styles part names them, paragraphs carry pStyle and runs rStyle.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>

#include "richtext/style/rvlistinfo.h"
#include "rvtemplatehost.h"
#include "flatodt.h"
#include "../viewer/rvviewerhost.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace {

// Saves the document to memory, unpacks the result and returns the bytes of the member whose name
// matches exactly. When no member matches it returns an empty array, so a contains check on a part
// that was not written fails instead of crashing. A failed save or unzip is recorded, but the
// calling test goes on.
QByteArray DocXPart(TCustomDaruZade& v, const char* name) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(v.SaveDocXToStream(buffer, false));
  std::vector<tavrino::test::ZipMember> members;
  QString error;
  EXPECT_TRUE(tavrino::test::ReadZip(buffer.data(), members, error)) << error.toStdString();
  for (const auto& m : members)
    if (m.Name == name) return m.Data;
  return {};
}

TEST(DocXTemplates, StylesPartAndReferences) {
  TViewer v;
  while (v.StyleSheet->TextStyles().Count() < 4) v.StyleSheet->TextStyles().Add();
  while (v.StyleSheet->ParaStyles().Count() < 2) v.StyleSheet->ParaStyles().Add();
  v.UseStyleTemplates = true;
  TTemplateSet set(*v.StyleSheet);
  // Paragraph style 1 takes the heading template and paragraph style 0 is left alone, so "Title",
  // added with paragraph style 1, is the one paragraph expected to carry a pStyle.
  TRVStyleTemplate::ApplyToParaStyle(set.Heading, *v.StyleSheet->ParaStyles().Items(1));
  TFontInfo* strong = v.StyleSheet->TextStyles().Items(2);
  TRVStyleTemplate::ApplyToTextStyle(set.Strong, *strong, set.Normal);
  v.AddNL(QStringLiteral("Title"), 0, 1);
  v.AddNL(QStringLiteral("plain "), 0, 0);
  // The paragraph style -1 continues the paragraph that "plain " started, so the document has two
  // paragraphs and a single run in text style 2.
  v.AddNL(QStringLiteral("strong"), 2, -1);
  v.Format();

  const QByteArray styles = DocXPart(v, "word/styles.xml");
  // Normal (0) is the default paragraph style; "heading 1" (1) a paragraph style with its linked character
  // style c1; Strong (2) and Emph (3) character styles; Quote (4) a paragraph style.
  EXPECT_TRUE(styles.contains("<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"0\"><w:name w:val=\"Normal\"/>"))
      << styles.constData();
  EXPECT_TRUE(styles.contains("w:styleId=\"def\"><w:name w:val=\"Default Paragraph Font\"/>"));
  EXPECT_TRUE(styles.contains("<w:style w:type=\"paragraph\" w:styleId=\"1\"><w:name w:val=\"heading 1\"/><w:qFormat/>"
                              "<w:basedOn w:val=\"0\"/><w:link w:val=\"c1\"/>"));
  EXPECT_TRUE(styles.contains("<w:style w:type=\"character\" w:styleId=\"c1\"><w:name w:val=\"heading 1 Text\"/>"
                              "<w:qFormat/><w:basedOn w:val=\"def\"/><w:link w:val=\"1\"/>"));
  EXPECT_TRUE(styles.contains("<w:style w:type=\"character\" w:styleId=\"c2\"><w:name w:val=\"Strong\"/>"))
      << styles.constData();
  EXPECT_TRUE(styles.contains("<w:style w:type=\"paragraph\" w:styleId=\"4\"><w:name w:val=\"Quote\"/>"));
  // The seven are Normal, the default font, heading 1 with its linked c1, Strong, Emph and Quote.
  // A template written twice or left out changes the count even if the fragments above still
  // match.
  EXPECT_EQ(styles.count("<w:style "), 7);
  EXPECT_TRUE(styles.contains("<w:jc w:val=\"center\"/>"));
  EXPECT_TRUE(styles.endsWith("</w:styles>"));

  const QByteArray doc = DocXPart(v, "word/document.xml");
  // The match starts at the opening pPr, so it also requires pStyle to be the first paragraph
  // property.
  EXPECT_TRUE(doc.contains("<w:pPr><w:pStyle w:val=\"1\"/>")) << doc.constData();
  EXPECT_EQ(doc.count("<w:pStyle "), 1) << "the Normal paragraphs need none";
  EXPECT_TRUE(doc.contains("<w:rPr><w:rStyle w:val=\"c2\"/>"));
  EXPECT_EQ(doc.count("<w:rStyle "), 1);
}

// A numbered heading whose marker font is Arial 8 italic: with templates the marker's run properties are all
// written, so that the heading template's 20 points do not reach the number; without templates only what
// differs from the defaults is.
TEST(DocXTemplates, ListMarkerRunPropertiesWithTemplates) {
  // WordprocessingML gives font sizes in half-points, so the marker's 8 points are written as 16.
  // The string runs from the opening to the closing rPr, so an extra, missing or reordered
  // property fails the check.
  const QByteArray all = "<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:b w:val=\"0\"/>"
                         "<w:bCs w:val=\"0\"/><w:i/><w:iCs/><w:strike w:val=\"0\"/><w:sz w:val=\"16\"/>"
                         "<w:szCs w:val=\"16\"/><w:color w:val=\"auto\"/>"
                         "<w:u w:val=\"none\"/></w:rPr>";
  const QString dir = tavrino::test::OutputPath(QStringLiteral("docx-templates"));
  QDir().mkpath(dir);
  const QString file = dir + QStringLiteral("/numbered.docx");
  for (bool templates : {true, false}) {
    SCOPED_TRACE(templates ? "templates" : "no templates");
    TViewer v;
    while (v.StyleSheet->TextStyles().Count() < 2) v.StyleSheet->TextStyles().Add();
    while (v.StyleSheet->ParaStyles().Count() < 2) v.StyleSheet->ParaStyles().Add();
    v.UseStyleTemplates = templates;
    TTemplateSet set(*v.StyleSheet);
    TRVStyleTemplate::ApplyToParaStyle(set.Heading, *v.StyleSheet->ParaStyles().Items(1));
    TFontInfo* headingText = v.StyleSheet->TextStyles().Items(1);
    // The text style's own settings are emptied before the template is applied. The call passes no
    // character template, just the heading one for the paragraph, and the 20 points checked at the
    // end show that the heading's size reached the text.
    headingText->ModifiedProperties = {};
    headingText->Style = 0;
    TRVStyleTemplate::ApplyToTextStyle(nullptr, *headingText, set.Heading);
    headingText->ParaStyleTemplateId = set.HeadingId;
    TRVListLevel& level = *v.StyleSheet->ListStyles().Add()->Levels.Add();
    level.ListType = rvlstDecimal;
    level.FormatString = QStringLiteral("%0:s.");
    level.LeftIndent = 24;
    // Italic is the one font property set here. The Arial and the 8 points expected in the
    // numbering part are what the level's font has when it is created.
    level.Font().Style = fsItalic;
    v.AddNL(QStringLiteral("Numbered heading"), 1, 1);
    v.Data().SetListMarkerInfo(0, 0, 0, 1, 1, false);
    v.Format();

    const QByteArray numbering = DocXPart(v, "word/numbering.xml");
    if (templates) {
      EXPECT_TRUE(numbering.contains(all)) << numbering.constData();
    } else {
      // Matching the whole rPr element proves that the font name, bold, strike, colour and
      // underline were left out, not merely that italic and the size are present.
      EXPECT_TRUE(numbering.contains("<w:rPr><w:i/><w:iCs/><w:sz w:val=\"16\"/><w:szCs w:val=\"16\"/></w:rPr>"))
          << numbering.constData();
    }
    // The pass without templates ends here, so the file is written and converted once.
    if (!templates) continue;

    // LibreOffice shows the number in the marker's own font.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_TRUE(v.SaveDocXToStream(out, false));
    // Closing flushes the buffered bytes to disk before the converter opens the file by its name.
    out.close();
    QString error;
    ASSERT_TRUE(tavrino::test::ConvertToODT({file}, dir, error)) << error.toStdString();
    tavrino::test::FlatOdt odt;
    ASSERT_TRUE(odt.LoadPackage(dir + QStringLiteral("/numbered.odt"), dir + QStringLiteral("/numbered.png")));
    ASSERT_EQ(odt.Paragraphs.size(), 1u);
    const tavrino::test::FlatOdt::Para& p = odt.Paragraphs[0];
    EXPECT_EQ(p.ListLevel, 0);
    // The 16 half-points of the numbering part come back as 8pt, while the run in the same
    // paragraph has 20pt: neither size has spread to the other.
    EXPECT_EQ(odt.ListLevelTextProp(p.ListStyle, 0, "fo:font-size"), "8pt");
    EXPECT_EQ(odt.ListLevelTextProp(p.ListStyle, 0, "fo:font-style"), "italic");
    ASSERT_FALSE(p.Runs.empty());
    EXPECT_EQ(odt.TextProp(p, p.Runs[0], "fo:font-size"), "20pt") << "the heading's text keeps its template";
  }
}

}  // namespace
}  // namespace tavrino::rv::test
