// Documents with style templates inserted as RVF and as RTF into a document with templates of its own, in
// each of the three insert modes: which templates the styles end up on, what formatting they keep, and that
// the result stores and reloads as it is.
#include <gtest/gtest.h>

#include <QBuffer>

#include "richtext/format/rvfreader.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/style/rvstyletemplate.h"
#include "rvtemplatertf.h"

using namespace tavrino;
using namespace tavrino::rv;

namespace {

// A document that uses templates and reads RTF with styles added as needed.
class TTemplateTarget : public rv::test::TRTFData {
 public:
  using rv::test::TRTFData::TRTFData;
  TRVRTFReaderProperties Props;
  TRVRTFReaderProperties* GetRTFReadProperties() override { return &Props; }
};

TRVStyleTemplate* AddTemplate(TRVStyle& style, const char* name, TRVStyleTemplate* parent) {
  TRVStyleTemplate* t = style.StyleTemplates().Add();
  t->SetName(QString::fromLatin1(name));
  if (parent) t->SetParentId(parent->GetId());
  return t;
}

// The document of the RTF template tests with a fourth run, 30 points by hand, after "marked".
struct TSource : rv::test::TTemplateRTF {
  TSource() : TTemplateRTF(4) {
    Data.RVFOptions = rvfoSaveTextStyles | rvfoSaveParaStyles;
    TFontInfo* big = Style->TextStyles().Items(3);
    big->Size = 30;
    big->ModifiedProperties = {rvfiSize};
    TRVStyleTemplate::ApplyToTextStyle(nullptr, *big, Base);
    Data.AddNL(" big", 3, -1);
  }
  QByteArray Rvf() {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(SaveRVFToStreamEx(Data, b, rvfss_Full, clWhite, nullptr, nullptr, true));
    return b.data();
  }
};

// Normal (Arial 9, 3 after) <- Big Heading (14 italic, right-aligned); no Marked. One paragraph of its own.
struct TTarget {
  std::unique_ptr<TRVStyle> Style = rv::test::MakeStyle(1, 1);
  TTemplateTarget Data{Style.get()};
  explicit TTarget(TRVStyleTemplateInsertMode mode) {
    Data.StyleTemplatesUsed = true;
    Data.InsertMode = mode;
    Data.RVFOptions = rvfoSaveTextStyles | rvfoSaveParaStyles;
    Data.Props.SetTextStyleMode(rvrsAddIfNeeded);
    Data.Props.SetParaStyleMode(rvrsAddIfNeeded);
    TRVStyleTemplate* normal = AddTemplate(*Style, "Normal", nullptr);
    normal->TextStyle().FontName = "Arial";
    normal->TextStyle().Size = 9;
    normal->ValidTextProperties = {rvfiFontName, rvfiSize};
    normal->ParaStyle().SetSpaceAfter(3);
    normal->ValidParaProperties = {rvpiSpaceAfter};
    TRVStyleTemplate* heading = AddTemplate(*Style, "Big Heading", normal);
    heading->TextStyle().Size = 14;
    heading->TextStyle().Style = fsItalic;
    heading->ValidTextProperties = {rvfiSize, rvfiItalic};
    heading->ParaStyle().Alignment = rvaRight;
    heading->ValidParaProperties = {rvpiAlignment};
    TRVStyleTemplate::ApplyToParaStyle(normal, *Style->ParaStyles().Items(0));
    TFontInfo* f = Style->TextStyles().Items(0);
    f->ParaStyleTemplateId = normal->GetId();
    TRVStyleTemplate::ApplyToTextStyle(nullptr, *f, normal);
    Data.AddNL("Existing", 0, 0);
  }
  bool InsertRvf(QByteArray bytes) {
    QBuffer b(&bytes);
    b.open(QIODevice::ReadOnly);
    TColor color = clNone;
    return InsertRVFFromStream(Data, b, Data.ItemCount(), color, nullptr, nullptr, false);
  }
  bool InsertRtf(QByteArray bytes) {
    QBuffer b(&bytes);
    b.open(QIODevice::ReadOnly);
    return Data.Props.ReadFromStream(b, &Data, true) == rtf_ec_OK;
  }
  QByteArray Rvf() {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(SaveRVFToStreamEx(Data, b, rvfss_Full, clWhite, nullptr, nullptr, true));
    return b.data();
  }
  int ItemNo(const QString& text) const {
    for (int i = 0; i < Data.ItemCount(); ++i)
      if (Data.GetItemTextW(i) == text) return i;
    return -1;
  }
  const TFontInfo& Text(const char* text) const {
    const int i = ItemNo(QString::fromLatin1(text));
    EXPECT_GE(i, 0) << text;
    return *Style->TextStyles().Items(Data.GetItem(std::max(i, 0))->StyleNo);
  }
  const TParaInfo& Para(const char* text) const {
    const int i = ItemNo(QString::fromLatin1(text));
    EXPECT_GE(i, 0) << text;
    return *Style->ParaStyles().Items(Data.GetItem(std::max(i, 0))->ParaNo);
  }
  TRVStyleTemplateId Id(const char* name) const {
    const TRVStyleTemplate* t = Style->StyleTemplates().FindItemByName(QString::fromLatin1(name));
    return t ? t->GetId() : -1;
  }
};

struct TModeCase {
  const char* Name;
  TRVStyleTemplateInsertMode Mode;
  int Templates;               // in the target afterwards
  const char* HeadingTemplate; // of the heading paragraph
  TRVAlignment HeadingAlignment;
  int HeadingSize;
  TFontStyles HeadingStyle;
  int BodySize;
  int BodySpaceAfter;
  const char* MarkedTemplate;  // nullptr: none
};

const TModeCase kModes[] = {
    // The target's templates give what the source's gave; what was set by hand stays.
    {"target formatting", rvstimUseTargetFormatting, 3, "Big Heading", rvaRight, 14, fsItalic, 9, 3, "Marked"},
    // The target's templates of the same names, the source's look.
    {"source formatting", rvstimUseSourceFormatting, 3, "Big Heading", rvaCenter, 20, fsBold, 11, 12, "Marked"},
    // No template comes along: paragraphs go on Normal, text on none, the look stays.
    {"ignore templates", rvstimIgnoreSourceStyleTemplates, 2, "Normal", rvaCenter, 20, fsBold, 11, 12, nullptr},
};

void ExpectInserted(TTarget& t, const TModeCase& c, bool viaRtf) {
  EXPECT_EQ(t.Style->StyleTemplates().Count(), c.Templates);
  EXPECT_EQ(t.Text("Existing").Size, 9) << "the target's own text is left alone";

  const TParaInfo& headingPara = t.Para("Heading text");
  EXPECT_EQ(headingPara.StyleTemplateId, t.Id(c.HeadingTemplate));
  EXPECT_EQ(headingPara.Alignment, c.HeadingAlignment);
  const TFontInfo& heading = t.Text("Heading text");
  EXPECT_EQ(heading.Size, c.HeadingSize);
  EXPECT_EQ(heading.Style, c.HeadingStyle);
  EXPECT_EQ(heading.ParaStyleTemplateId, headingPara.StyleTemplateId);
  EXPECT_EQ(heading.StyleTemplateId, -1) << "the paragraph's template is not the text's";
  const TFontInfo& big = t.Text(" big");
  EXPECT_EQ(big.Size, 30) << "set by hand";
  EXPECT_EQ(big.Style, 0);

  const TParaInfo& bodyPara = t.Para("Body text ");
  EXPECT_EQ(bodyPara.StyleTemplateId, t.Id("Normal"));
  EXPECT_EQ(bodyPara.SpaceAfter(), c.BodySpaceAfter);
  EXPECT_EQ(t.Text("Body text ").Size, c.BodySize);

  const TFontInfo& marked = t.Text("marked");
  EXPECT_EQ(marked.StyleTemplateId, c.MarkedTemplate ? t.Id(c.MarkedTemplate) : -1);
  EXPECT_EQ(marked.ParaStyleTemplateId, t.Id("Normal"));
  EXPECT_EQ(marked.Color, TColor(0x0000FF));
  EXPECT_EQ(marked.Size, c.BodySize);
  if (c.Mode == rvstimUseTargetFormatting) {
    EXPECT_EQ(big.ModifiedProperties, TRVFontInfoProperties{rvfiSize});
    EXPECT_TRUE(heading.ModifiedProperties.Empty());
    EXPECT_TRUE(headingPara.ModifiedProperties.Empty());
  } else {
    // The look the templates do not give is marked as set by hand, so that it outlives template changes.
    EXPECT_TRUE(headingPara.ModifiedProperties.Has(rvpiAlignment));
    EXPECT_TRUE(heading.ModifiedProperties.Has(rvfiSize));
    EXPECT_TRUE(heading.ModifiedProperties.Has(rvfiBold));
  }

  // What the insertion made stores and reloads as it is.
  const QByteArray saved = t.Rvf();
  TTarget reloaded(c.Mode);
  reloaded.Data.Clear();
  QBuffer b(const_cast<QByteArray*>(&saved));
  b.open(QIODevice::ReadOnly);
  TColor color = clNone;
  ASSERT_TRUE(LoadRVFFromStream(reloaded.Data, b, color, nullptr, nullptr));
  EXPECT_EQ(reloaded.Rvf(), saved) << (viaRtf ? "rtf" : "rvf");
  EXPECT_EQ(reloaded.Style->StyleTemplates().Count(), c.Templates);
}

TEST(StyleTemplateInsertMode, RvfAndRtfInsertedIntoADocumentWithTemplates) {
  TSource source;
  const QByteArray rvf = source.Rvf();
  const QByteArray rtf = source.Rtf();
  for (const TModeCase& c : kModes) {
    for (bool viaRtf : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (viaRtf ? " (RTF)" : " (RVF)"));
      TTarget target(c.Mode);
      ASSERT_TRUE(viaRtf ? target.InsertRtf(rtf) : target.InsertRvf(rvf));
      ExpectInserted(target, c, viaRtf);
    }
  }
}

// Loading is no insertion: nothing is reset and no template is left out, whatever the mode.
TEST(StyleTemplateInsertMode, LoadingKeepsTheSourceTemplatesWhateverTheMode) {
  TSource source;
  const QByteArray rvf = source.Rvf();
  for (const TModeCase& c : kModes) {
    SCOPED_TRACE(c.Name);
    TTarget target(c.Mode);
    target.Data.Clear();
    QByteArray bytes = rvf;
    QBuffer b(&bytes);
    b.open(QIODevice::ReadOnly);
    TColor color = clNone;
    ASSERT_TRUE(LoadRVFFromStream(target.Data, b, color, nullptr, nullptr));
    EXPECT_EQ(target.Rvf(), rvf);
    EXPECT_EQ(target.Style->StyleTemplates().Count(), 3);
  }
}

}  // namespace
