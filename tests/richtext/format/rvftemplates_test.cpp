// Style templates in RVF: the -9 record of subtype 10, the links of the styles, loading into a document
// with templates of its own, and broken template blocks.
#include <gtest/gtest.h>

#include <QBuffer>

#include "../document/rvtestdata.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/format/rvfreader.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/style/rvstylestream.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::test::MakeStyle;
using tavrino::rv::test::TTestRVData;

namespace {

// A document together with the style it refers to. Text and paragraph styles are saved with it
// because the links to templates are stored in those styles.
struct TTemplateDoc {
  // Must precede Data, which is constructed with its pointer.
  std::unique_ptr<TRVStyle> Style = MakeStyle(3, 2);
  TTestRVData Data{Style.get()};
  TTemplateDoc(bool binary = false) {
    Data.StyleTemplatesUsed = true;
    Data.RVFOptions = rvfoSaveTextStyles | rvfoSaveParaStyles | (binary ? TRVFOptions(rvfoSaveBinary) : TRVFOptions(0));
  }
  QByteArray Save() {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(SaveRVFToStreamEx(Data, b, rvfss_Full, clWhite, nullptr, nullptr, true));
    return b.data();
  }
  // Takes the bytes by value because QBuffer needs a non-const array that outlives the read. With
  // append the stream is added to what the document holds; otherwise it replaces it.
  bool Load(QByteArray bytes, bool append = false) {
    QBuffer b(&bytes);
    b.open(QIODevice::ReadOnly);
    TColor color = clNone;
    return append ? AppendRVFFromStream(Data, b, -1, color, nullptr)
                  : LoadRVFFromStream(Data, b, color, nullptr, nullptr);
  }
};

// Normal <- Title (next: Normal); Link (text only). Paragraph style 1 and text style 1 follow Title.
void AddTemplates(TRVStyle& style) {
  TRVStyleTemplateCollection& t = style.StyleTemplates();
  TRVStyleTemplate* normal = t.Add();
  normal->SetName("Normal");
  normal->ParaStyle().SetSpaceAfter(6);
  normal->ValidParaProperties = {rvpiSpaceAfter};
  TRVStyleTemplate* title = t.Add();
  title->SetName("Title");
  title->SetParentId(normal->GetId());
  title->SetNextId(normal->GetId());
  title->TextStyle().Size = 24;
  title->ValidTextProperties = {rvfiSize};
  title->ParaStyle().Alignment = rvaCenter;
  title->ValidParaProperties = {rvpiAlignment};
  TRVStyleTemplate* link = t.Add();
  link->SetName("Link");
  link->SetKind(rvstkText);
  link->TextStyle().Color = 0x00FF0000;
  link->ValidTextProperties = {rvfiColor};
  TRVStyleTemplate::ApplyToParaStyle(normal, *style.ParaStyles().Items(0));
  TRVStyleTemplate::ApplyToParaStyle(title, *style.ParaStyles().Items(1));
  // Text style 0 gets Normal as its paragraph template and no text template, style 1 gets Title
  // likewise, and style 2 gets Link on top of Normal. The two kinds of link can so be told apart
  // after a load.
  for (int i = 0; i < style.TextStyles().Count(); ++i) {
    TFontInfo* f = style.TextStyles().Items(i);
    f->ParaStyleTemplateId = i == 1 ? title->GetId() : normal->GetId();
    TRVStyleTemplate::ApplyToTextStyle(i == 2 ? link : nullptr, *f, i == 1 ? title : normal);
  }
}

}  // namespace

// Ids, names, links between templates and links from styles must survive, in text and in binary
// mode, and a second save must give the same bytes.
TEST(RVFTemplates, RoundTripKeepsTemplatesIdsAndLinks) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    TTemplateDoc source(binary);
    AddTemplates(*source.Style);
    source.Data.AddNL("title", 1, 1);
    source.Data.AddNL("body ", 0, 0);
    source.Data.AddNL("link", 2, -1);
    const QByteArray bytes = source.Save();
    // The two modes differ in the fifth number of the header, 0 for text and 2 for binary.
    const qsizetype record = bytes.indexOf(binary ? "-9 2 0 0 2 0 10" : "-9 2 0 0 0 0 10");
    ASSERT_GE(record, 0);
    // The CR after the 1 keeps the search from matching the beginning of "10", which is the
    // template record itself. If the text styles were absent, indexOf would give -1 and the
    // comparison would fail too.
    EXPECT_LT(record, bytes.indexOf(binary ? "-9 2 0 0 2 0 1\r" : "-9 2 0 0 0 0 1\r")) << "before the text styles";

    TTemplateDoc loaded(binary);
    ASSERT_TRUE(loaded.Load(bytes));
    const TRVStyleTemplateCollection& t = loaded.Style->StyleTemplates();
    const TRVStyleTemplateCollection& s = source.Style->StyleTemplates();
    ASSERT_EQ(t.Count(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(t[i]->GetId(), s[i]->GetId());
      EXPECT_EQ(t[i]->Name(), s[i]->Name());
    }
    // Compared by pointer: the stored ids must lead to templates of the loaded collection.
    EXPECT_EQ(t[1]->Parent(), t[0]);
    EXPECT_EQ(t[1]->Next(), t[0]);
    EXPECT_EQ(t.NormalStyleTemplate(), t[0]);
    EXPECT_EQ(loaded.Style->ParaStyles().Items(1)->StyleTemplateId, s[1]->GetId());
    EXPECT_EQ(loaded.Style->TextStyles().Items(2)->StyleTemplateId, s[2]->GetId());
    EXPECT_EQ(loaded.Style->TextStyles().Items(1)->ParaStyleTemplateId, s[1]->GetId());
    EXPECT_EQ(loaded.Save(), bytes);
  }
}

// The same document is saved twice with the flag off and on, so the record depends on
// StyleTemplatesUsed and not on whether templates exist.
TEST(RVFTemplates, WithoutTemplatesInUseNoRecordIsWrittenAndLinksAreDroppedOnInsert) {
  TTemplateDoc source;
  AddTemplates(*source.Style);
  source.Data.AddNL("x", 1, 1);
  source.Data.StyleTemplatesUsed = false;
  const QByteArray plain = source.Save();
  const QByteArray record = "-9 2 0 0 0 0 10\r\n";
  EXPECT_FALSE(plain.contains(record));
  source.Data.StyleTemplatesUsed = true;
  const QByteArray withTemplates = source.Save();
  EXPECT_TRUE(withTemplates.contains(record));

  // Appended into a document without templates: the styles lose their template links.
  TTemplateDoc target;
  // The stream still carries the template block; the target has to read past it without failing or
  // keeping the templates.
  target.Data.StyleTemplatesUsed = false;
  target.Data.AddNL("a", 0, 0);
  ASSERT_TRUE(target.Load(withTemplates, true));
  // Covers the target's own styles and any added by the insert; -1 means no template.
  for (int i = 0; i < target.Style->TextStyles().Count(); ++i) {
    EXPECT_EQ(target.Style->TextStyles().Items(i)->StyleTemplateId, -1) << i;
    EXPECT_EQ(target.Style->TextStyles().Items(i)->ParaStyleTemplateId, -1) << i;
  }
  EXPECT_EQ(target.Style->StyleTemplates().Count(), 0);
}

// The target knows only Normal, so Title and Link are added: 1 + 2 = 3 templates.
TEST(RVFTemplates, InsertedTemplatesMergeByNameAndStylesFollowTheTargetTemplates) {
  TTemplateDoc source;
  AddTemplates(*source.Style);
  source.Data.AddNL("body", 0, 0);
  source.Data.AddNL("title", 1, 1);
  const QByteArray bytes = source.Save();

  TTemplateDoc target;
  TRVStyleTemplate* normal = target.Style->StyleTemplates().Add();
  normal->SetName("Normal");
  target.Data.AddNL("a", 0, 0);
  ASSERT_TRUE(target.Load(bytes, true));
  const TRVStyleTemplateCollection& t = target.Style->StyleTemplates();
  ASSERT_EQ(t.Count(), 3) << "Normal is not added twice";
  EXPECT_EQ(t[0], normal);
  // In the source, Title hangs under the source's Normal; after the merge its parent must be the
  // object the target had before.
  EXPECT_EQ(t.FindItemByName("Title")->Parent(), normal);
  // The paragraph style is looked up through the last inserted item, since its number may differ
  // from the 1 it had in the source.
  const int paraNo = target.Data.GetItem(target.Data.ItemCount() - 1)->ParaNo;
  EXPECT_EQ(target.Style->ParaStyles().Items(paraNo)->StyleTemplateId, t.FindItemByName("Title")->GetId());
}

TEST(RVFTemplates, BrokenTemplateBlocks) {
  TTemplateDoc source;
  AddTemplates(*source.Style);
  // A cycle and a wrong-kind parent written as they are.
  source.Style->StyleTemplates()[0]->SetParentIdRaw(source.Style->StyleTemplates()[1]->GetId());
  // Normal and Title now name each other as parent, and the text template Link names the paragraph
  // template Normal.
  source.Style->StyleTemplates()[2]->SetParentIdRaw(source.Style->StyleTemplates()[0]->GetId());
  source.Data.AddNL("x", 0, 0);
  QByteArray bytes = source.Save();
  TTemplateDoc loaded;
  // Bad parent links are mended while reading; they do not fail it.
  ASSERT_TRUE(loaded.Load(bytes));
  const TRVStyleTemplateCollection& t = loaded.Style->StyleTemplates();
  ASSERT_EQ(t.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    int steps = 0;
    // Three templates allow a chain of at most three steps. The limit of four makes a remaining
    // cycle fail here instead of looping for ever.
    for (TRVStyleTemplate* p = t[i]; p; p = p->Parent()) ASSERT_LT(++steps, 5);
  }
  EXPECT_EQ(t[2]->ParentId(), -1) << "a text template under a paragraph template";

  // A second template block aborts the read.
  const qsizetype at = bytes.indexOf("-9 ");
  // The template block is the first "-9" record and reaches up to the next one.
  const qsizetype end = bytes.indexOf("-9 ", at + 1);
  ASSERT_GT(end, at);
  QByteArray twice = bytes;
  // Inserted at its own end, the block stands twice in a row.
  twice.insert(end, bytes.mid(at, end - at));
  // A fresh document, so the failure comes from the repeated block and not from templates of the
  // earlier load.
  TTemplateDoc again;
  EXPECT_FALSE(again.Load(twice));
}
