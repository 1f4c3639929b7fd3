// The RTF style sheet made of style templates: written, read back by our import with templates and by
// LibreOffice; a second style sheet while inserting is refused.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <stdexcept>

#include "flatodt.h"
#include "richtext/base/rvstrings.h"
#include "richtext/format/rvrtfimport.h"
#include "rvrtfimporthost.h"
#include "rvtemplatertf.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::test::TTemplateRTF;

namespace {

class TTemplateImportData : public rv::test::TImportRVData {
 public:
  using rv::test::TImportRVData::TImportRVData;
  bool UseStyleTemplates() override { return true; }
};

// A document with templates in use that adds styles as the RTF needs them.
struct TTemplateImport {
  std::unique_ptr<TRVStyle> Style = rv::test::MakeImportStyle(1, 1);
  TTemplateImportData Data{Style.get()};
  TRVRTFReaderProperties Props;
  QByteArray Bytes;
  QBuffer Buffer{&Bytes};
  explicit TTemplateImport(const QByteArray& rtf) : Bytes(rtf) {
    Props.SetTextStyleMode(rvrsAddIfNeeded);
    Props.SetParaStyleMode(rvrsAddIfNeeded);
    Data.Props = &Props;
    Buffer.open(QIODevice::ReadOnly);
  }
};

}  // namespace

TEST(RTFTemplates, StyleSheetIsMadeOfTheTemplates) {
  TTemplateRTF doc;
  const QByteArray rtf = doc.Rtf();
  // Normal (paragraph only) is \s0; Default Paragraph Font is \cs1; Big Heading \s2 with linked \cs3;
  // Marked \cs4.
  EXPECT_TRUE(rtf.contains("{\\stylesheet{\\s0")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("{\\*\\cs1 \\additive \\ssemihidden \\sunhideused Default Paragraph Font;}"));
  EXPECT_TRUE(rtf.contains("{\\s2")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("\\sbasedon0\\snext0\\slink3"));
  EXPECT_TRUE(rtf.contains(" Big Heading;}"));
  EXPECT_TRUE(rtf.contains("{\\*\\cs3 \\additive\\slink2\\sbasedon1"));
  EXPECT_TRUE(rtf.contains(" Big Heading Text;}"));
  EXPECT_TRUE(rtf.contains("{\\*\\cs4 \\additive"));
  EXPECT_TRUE(rtf.contains(" Marked;}"));
  // The body refers to the templates.
  EXPECT_TRUE(rtf.contains("\\s2"));
  EXPECT_TRUE(rtf.contains("\\cs4"));
}

// A font only a template uses stands in the font table of both writers: the RTF style sheet and the DOCX
// styles part refer to it.
TEST(RTFTemplates, FontTablesHoldFontsOnlyATemplateUses) {
  TTemplateRTF doc;
  doc.Marked->TextStyle().FontName = "Courier New";
  doc.Marked->ValidTextProperties.Include(rvfiFontName);
  QBuffer docx;
  docx.open(QIODevice::WriteOnly);
  doc.Data.SaveOOXMLFontTableToStream(docx);
  const struct {
    const char* writer;
    QByteArray table;
    QByteArray entry;
  } cases[] = {{"RTF", doc.Rtf(), "\\fnil Courier New;}"},
               {"DOCX", docx.data(), "<w:font w:name=\"Courier New\">"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.writer);
    EXPECT_TRUE(c.table.contains(c.entry)) << c.table.constData();
    EXPECT_TRUE(c.table.contains("Arial")) << "the text styles' font";
  }
}

TEST(RTFTemplates, OurImportRebuildsTheTemplates) {
  TTemplateRTF doc;
  TTemplateImport import(doc.Rtf());
  ASSERT_EQ(import.Props.ReadFromStream(import.Buffer, &import.Data, false), rtf_ec_OK);
  TRVStyle* style = import.Style.get();
  TTemplateImportData& data = import.Data;
  const TRVStyleTemplateCollection& t = style->StyleTemplates();
  ASSERT_EQ(t.Count(), 3);
  const TRVStyleTemplate* heading = t.FindItemByName("Big Heading");
  const TRVStyleTemplate* marked = t.FindItemByName("Marked");
  ASSERT_TRUE(heading && marked && t.NormalStyleTemplate());
  EXPECT_EQ(heading->Kind(), rvstkParaText);
  EXPECT_EQ(marked->Kind(), rvstkText);
  EXPECT_EQ(heading->Parent(), t.NormalStyleTemplate());
  EXPECT_EQ(heading->Next(), t.NormalStyleTemplate());
  EXPECT_EQ(heading->TextStyle().Size, 20);
  EXPECT_TRUE(heading->ValidTextProperties.Has(rvfiSize));
  EXPECT_EQ(heading->ParaStyle().Alignment, rvaCenter);
  EXPECT_TRUE(heading->ValidParaProperties.Has(rvpiAlignment));
  EXPECT_EQ(marked->TextStyle().Color, 0x0000FF);
  // The paragraphs and runs point at them.
  ASSERT_GE(data.ItemCount(), 3);
  EXPECT_EQ(style->ParaStyles().Items(data.GetItem(0)->ParaNo)->StyleTemplateId, heading->GetId());
  EXPECT_EQ(style->ParaStyles().Items(data.GetItem(1)->ParaNo)->StyleTemplateId, t.NormalStyleTemplate()->GetId());
  const TFontInfo* markedRun = style->TextStyles().Items(data.GetItem(2)->StyleNo);
  EXPECT_EQ(markedRun->StyleTemplateId, marked->GetId());
  EXPECT_EQ(markedRun->Color, 0x0000FF);
}

TEST(RTFTemplates, SecondStyleSheetWhileInsertingIsRefused) {
  // The refusal ("RTF must have a single style sheet") stops the parser, which reports the exception.
  const QByteArray sheet = "{\\stylesheet{\\s0 Normal;}{\\s1\\sbasedon0 Other;}}";
  for (int sheets : {1, 2}) {
    QByteArray rtf = "{\\rtf1\\ansi" + sheet;
    if (sheets == 2) rtf += sheet;
    TTemplateImport import(rtf + "\\pard\\s1 text\\par}");
    int index = 0;
    EXPECT_EQ(import.Props.InsertFromStreamEd(import.Buffer, &import.Data, index),
              sheets == 1 ? rtf_ec_OK : rtf_ec_Exception)
        << sheets;
    EXPECT_EQ(import.Style->StyleTemplates().Count(), 2) << "the first style sheet is merged";
  }
}

// A second style sheet in a loaded file does not start the styles afresh under the text already read: every
// item keeps a style that exists and its own look, and the later text still finds its templates.
TEST(RTFTemplates, SecondStyleSheetWhileLoadingKeepsTheTextReadBefore) {
  const QByteArray rtf =
      "{\\rtf1\\ansi{\\stylesheet{\\s0 Normal;}{\\s1\\sbasedon0\\qc\\b\\fs32 Title;}}"
      "\\pard\\s1\\qc\\b\\fs32 First\\par"
      "{\\stylesheet{\\s0 Normal;}{\\s1\\sbasedon0\\qr\\i Quote;}}"
      "\\pard\\plain\\s1\\qr\\i Second\\par}";
  TTemplateImport import(rtf);
  ASSERT_EQ(import.Props.ReadFromStream(import.Buffer, &import.Data, false), rtf_ec_OK);
  TRVStyle* style = import.Style.get();
  TTemplateImportData& data = import.Data;
  ASSERT_EQ(data.ItemCount(), 2);
  for (int i = 0; i < 2; ++i) {
    ASSERT_LT(data.GetItem(i)->StyleNo, style->TextStyles().Count()) << i;
    ASSERT_LT(data.GetItem(i)->ParaNo, style->ParaStyles().Count()) << i;
  }
  const TFontInfo* first = style->TextStyles().Items(data.GetItem(0)->StyleNo);
  const TFontInfo* second = style->TextStyles().Items(data.GetItem(1)->StyleNo);
  EXPECT_EQ(first->Style, fsBold);
  EXPECT_EQ(first->Size, 16);
  EXPECT_EQ(style->ParaStyles().Items(data.GetItem(0)->ParaNo)->Alignment, rvaCenter);
  EXPECT_EQ(second->Style, fsItalic);
  EXPECT_EQ(style->ParaStyles().Items(data.GetItem(1)->ParaNo)->Alignment, rvaRight);
  const TRVStyleTemplateCollection& t = style->StyleTemplates();
  const TRVStyleTemplate* title = t.FindItemByName("Title");
  const TRVStyleTemplate* quote = t.FindItemByName("Quote");
  ASSERT_TRUE(title && quote);
  EXPECT_EQ(style->ParaStyles().Items(data.GetItem(0)->ParaNo)->StyleTemplateId, title->GetId());
  EXPECT_EQ(style->ParaStyles().Items(data.GetItem(1)->ParaNo)->StyleTemplateId, quote->GetId());
}

// Every read into a document using templates ends with the style-template notification: a load, and the
// editor's insertion, also when a failing progress handler breaks the insertion off (its failure still
// reaches the editor).
TEST(RTFTemplates, EveryReadEndsWithTheStyleTemplateNotification) {
  class TNotified : public TTemplateImportData {
   public:
    using TTemplateImportData::TTemplateImportData;
    bool ProgressFails = false;
    int Notified = 0;
    bool IsAssignedOnProgress() override { return ProgressFails; }
    void DoProgress(TRVLongOperation, TRVProgressStage, uint8_t) override { throw std::runtime_error("stopped"); }
    void DoStyleTemplatesChange() override { ++Notified; }
  };
  // Long enough for a read to tell its progress.
  const QByteArray rtf = "{\\rtf1\\ansi{\\stylesheet{\\s0 Normal;}}\\pard\\s0 " + QByteArray(30000, 'a') + "\\par}";
  for (const bool insertion : {false, true})
    for (const bool fails : {false, true}) {
      SCOPED_TRACE(std::string(insertion ? "insertion" : "load") + (fails ? ", progress fails" : ""));
      auto style = rv::test::MakeImportStyle(1, 1);
      TNotified data(style.get());
      TRVRTFReaderProperties props;
      props.SetTextStyleMode(rvrsAddIfNeeded);
      props.SetParaStyleMode(rvrsAddIfNeeded);
      data.Props = &props;
      data.ProgressFails = fails;
      QBuffer in;
      in.setData(rtf);
      in.open(QIODevice::ReadOnly);
      if (!insertion) {
        EXPECT_EQ(props.ReadFromStream(in, &data, false), fails ? rtf_ec_Exception : rtf_ec_OK);
      } else if (fails) {
        int index = 0;
        EXPECT_THROW(props.InsertFromStreamEd(in, &data, index), std::runtime_error);
        EXPECT_EQ(index, -1);
      } else {
        int index = 0;
        EXPECT_EQ(props.InsertFromStreamEd(in, &data, index), rtf_ec_OK);
      }
      EXPECT_EQ(data.Notified, 1);
    }
}

TEST(RTFTemplates, LibreOfficeKeepsStyleNamesAndProperties) {
  TTemplateRTF doc;
  const QString dir = tavrino::test::OutputPath(QStringLiteral("rtf-templates"));
  QDir().mkpath(dir);
  const QString file = dir + QStringLiteral("/templates.rtf");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(doc.Rtf());
  }
  QString error;
  ASSERT_TRUE(tavrino::test::ConvertToFlatODF({file}, dir, error)) << error.toStdString();
  tavrino::test::FlatOdt odt;
  ASSERT_TRUE(odt.Load(dir + QStringLiteral("/templates.fodt")));
  ASSERT_GE(odt.Paragraphs.size(), 2u);
  const auto& heading = odt.Paragraphs[0];
  EXPECT_EQ(heading.Text(), "Heading text");
  QFile fodt(dir + QStringLiteral("/templates.fodt"));
  ASSERT_TRUE(fodt.open(QIODevice::ReadOnly));
  const QByteArray xml = fodt.readAll();
  EXPECT_TRUE(xml.contains("style:display-name=\"Big Heading\""));
  EXPECT_TRUE(xml.contains("style:parent-style-name=\"Big_20_Heading\""));
  EXPECT_TRUE(xml.contains("style:name=\"Marked\""));
  EXPECT_EQ(odt.ParaProp(heading, "fo:text-align"), "center");
  ASSERT_FALSE(heading.Runs.empty());
  EXPECT_EQ(odt.TextProp(heading, heading.Runs[0], "fo:font-size"), "20pt");
  EXPECT_EQ(odt.TextProp(heading, heading.Runs[0], "fo:font-weight"), "bold");
}
