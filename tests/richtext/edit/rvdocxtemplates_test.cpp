// Style templates in DOCX: the styles part names them, paragraphs carry pStyle and runs rStyle.
#include <gtest/gtest.h>

#include <QBuffer>

#include "rvtemplatehost.h"
#include "flatodt.h"
#include "../viewer/rvviewerhost.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace {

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
  TRVStyleTemplate::ApplyToParaStyle(set.Heading, *v.StyleSheet->ParaStyles().Items(1));
  TFontInfo* strong = v.StyleSheet->TextStyles().Items(2);
  TRVStyleTemplate::ApplyToTextStyle(set.Strong, *strong, set.Normal);
  v.AddNL(QStringLiteral("Title"), 0, 1);
  v.AddNL(QStringLiteral("plain "), 0, 0);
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
  EXPECT_EQ(styles.count("<w:style "), 7);
  EXPECT_TRUE(styles.contains("<w:jc w:val=\"center\"/>"));
  EXPECT_TRUE(styles.endsWith("</w:styles>"));

  const QByteArray doc = DocXPart(v, "word/document.xml");
  EXPECT_TRUE(doc.contains("<w:pPr><w:pStyle w:val=\"1\"/>")) << doc.constData();
  EXPECT_EQ(doc.count("<w:pStyle "), 1) << "the Normal paragraphs need none";
  EXPECT_TRUE(doc.contains("<w:rPr><w:rStyle w:val=\"c2\"/>"));
  EXPECT_EQ(doc.count("<w:rStyle "), 1);
}

}  // namespace
}  // namespace tavrino::rv::test
