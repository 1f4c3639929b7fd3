// A header or footer saved to RTF and DOCX answers as its own viewer, whichever style sheet it is on.
#include <gtest/gtest.h>

#include <QBuffer>

#include "../viewer/rvviewerhost.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablestartup.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace {

int Count(const QByteArray& s, const QByteArray& what) { return int(s.count(what)); }

struct Package {
  std::vector<tavrino::test::ZipMember> Members;
  QByteArray Part(const char* name) const {
    for (const auto& m : Members)
      if (m.Name == name) return m.Data;
    return {};
  }
};

Package Save(TCustomDaruZade& v) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(v.SaveDocXToStream(buffer, false));
  Package p;
  QString error;
  EXPECT_TRUE(tavrino::test::ReadZip(buffer.data(), p.Members, error)) << error.toStdString();
  return p;
}

// A header in a viewer of its own is saved alike whether it shares the document's style sheet or has a sheet
// that takes its templates from the document's (then it is written from a copy in the document's sheet):
// its owner names the targets of its links by number, a link in a table cell included, and adds its own
// code to its text; the RTF settings it is written with are the document's.
TEST(HeaderFooterSaving, AHeaderOnASheetUnderTheDocumentsTemplatesAnswersAsItsOwnViewer) {
  RVTableInitialize();
  for (const bool ownSheet : {false, true}) {
    SCOPED_TRACE(ownSheet ? "a sheet under the document's templates" : "the document's sheet");
    TViewer v;
    v.AddNL(QStringLiteral("Body"), 0, 0);
    v.RTFOptions = v.RTFOptions | rvrtfSaveHeaderFooter;
    TViewer h;
    TRVStyle* sheet = ownSheet ? h.StyleSheet.get() : v.StyleSheet.get();
    if (ownSheet)
      sheet->SetMainRVStyle(v.StyleSheet.get());
    else
      h.SetStyle(sheet);
    TFontInfo* jump = sheet->TextStyles().Add();
    jump->Jump = true;
    jump->Size = 23;
    const int link = sheet->TextStyles().Count() - 1;
    h.AddNL(QStringLiteral("页眉 "), 0, 0);
    h.AddNL(QStringLiteral("top link"), link, -1);
    auto table = std::make_unique<TRVTableItemInfo>(1, 1, &h.Data());
    table->Cells(0, 0)->Clear();
    table->Cells(0, 0)->AddNL(QStringLiteral("cell link"), link, 0);
    h.AddItem(QString(), std::move(table));
    h.Format();
    h.OnURLNeeded = [](TCustomDaruZade*, int id, QString& url) { url = QStringLiteral("http://h/%1").arg(id); };
    h.OnSaveRTFExtra = [](TCustomDaruZade*, TRVRTFSaveArea area, const void* obj, int, int, bool,
                          TRVAnsiString& code) {
      if (area == rv_rtfs_TextStyle && static_cast<const TFontInfo*>(obj)->Size == 23) code = "\\hfmark";
    };
    h.OnSaveDocXExtra = [](TCustomDaruZade*, TRVDocXSaveArea area, const void* obj, int, int, TRVAnsiString& code) {
      if (area == rv_docxs_TextStyle && static_cast<const TFontInfo*>(obj)->Size == 23) code = "<w:hfmark/>";
    };
    v.RTFReadProperties().SetHeader(&h.Data(), rvhftNormal);

    QBuffer rtf;
    rtf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(v.SaveRTFToStream(rtf, false));
    const QByteArray r = rtf.data();
    EXPECT_EQ(Count(r, "HYPERLINK"), 2) << r.constData();
    EXPECT_TRUE(r.contains("HYPERLINK \"http://h/0\"")) << r.constData();
    EXPECT_TRUE(r.contains("HYPERLINK \"http://h/1\"")) << r.constData();
    EXPECT_EQ(Count(r, "\\hfmark"), 2) << r.constData();
    EXPECT_TRUE(r.contains("\\u39029 \\'d2\\'b3")) << "the Unicode text with its ANSI duplicate\n" << r.constData();

    const Package p = Save(v);
    const QByteArray head = p.Part("word/header.xml"), rels = p.Part("word/_rels/header.xml.rels");
    EXPECT_EQ(Count(head, "<w:hyperlink "), 2) << head.constData();
    EXPECT_TRUE(rels.contains("Target=\"http://h/0\"")) << rels.constData();
    EXPECT_TRUE(rels.contains("Target=\"http://h/1\"")) << rels.constData();
    EXPECT_EQ(Count(head, "<w:hfmark/>"), 2) << head.constData();
    v.RTFReadProperties().SetHeader(nullptr, rvhftNormal);
    h.SetStyle(h.StyleSheet.get());
    sheet->SetMainRVStyle(nullptr);
  }
}

}  // namespace
}  // namespace tavrino::rv::test
