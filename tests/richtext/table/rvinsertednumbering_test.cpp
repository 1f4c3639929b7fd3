// Sequence numbers and notes that arrive in the middle of a document join its numbering as appended ones do:
// whether they come from RVF inserted at an index, pasted into an editor, or RTF inserted at the caret.
#include <gtest/gtest.h>

#include <QBuffer>

#include "../edit/rvedithost.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/format/rvfreader.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/layout/rvnote.h"
#include "richtext/table/rvtable.h"
#include "richtext/edit/rvnoteundo.h"
#include "richtext/table/rvtablestartup.h"

namespace tavrino::rv::test {
namespace {

std::unique_ptr<TRVSeqItemInfo> Fig(TCustomRVData* data) {
  return std::make_unique<TRVSeqItemInfo>(data, QStringLiteral("Fig"), rvseqDecimal, 0, 0, false);
}

// "a, Fig, b, Fig", each in a paragraph of its own.
void AddFigures(TCustomRVData& data) {
  data.AddNL(QStringLiteral("a"), 0, 0);
  data.AddItem(QString(), Fig(&data));
  data.AddNL(QStringLiteral("b"), 0, 0);
  data.AddItem(QString(), Fig(&data));
}

// Text items by their text (empty ones left out), sequence items by the number they show ("(none)" for no
// number).
QString Shown(TCustomRVData& data) {
  QStringList out;
  for (int i = 0; i < data.ItemCount(); ++i) {
    if (auto* seq = dynamic_cast<TRVSeqItemInfo*>(data.GetItem(i)))
      out << (seq->Text().isEmpty() ? QStringLiteral("(none)") : seq->Text());
    else if (!data.GetItemTextW(i).isEmpty())
      out << data.GetItemTextW(i);
  }
  return out.join(u'|');
}

// "x, Fig" as RVF, written by an editor like the one it goes into.
QByteArray XFigRVF() {
  TEditor source;
  source.Data().AddNL(QStringLiteral("x"), 0, 0);
  source.Data().AddItem(QString(), Fig(&source.Data()));
  return source.SaveRVF();
}

bool InsertRVFAt(TCustomRVData& data, QByteArray bytes, int index) {
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  TColor color = clNone;
  return InsertRVFFromStream(data, in, index, color, nullptr, nullptr, false);
}

const QByteArray kXFigRTF = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard x"
                            "{\\field{\\*\\fldinst {SEQ Fig \\\\* MERGEFORMAT }}{\\fldrslt {9}}}\\par}";

TEST(RVInsertedNumbering, SequenceItemsInsertedAnywhereAreCountedInDocumentOrder) {
  RVTableInitialize();
  struct Case {
    const char* name;
    bool inCell;
    bool beforeB;
    const char* expected;
  } cases[] = {
      {"mid-document", false, true, "a|1|x|2|b|3"},
      {"at the end", false, false, "a|1|b|2|x|3"},
      // After a number of the main text before the table: the cell's numbers continue it.
      {"mid-cell", true, true, "a|2|x|3|b|4"},
      {"at the end of a cell", true, false, "a|2|b|3|x|4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEditor ed;
    TCustomRVData& doc = ed.Data();
    TCustomRVData* target = &doc;
    if (c.inCell) {
      doc.AddItem(QString(), Fig(&doc));
      auto table = std::make_unique<TRVTableItemInfo>(1, 1, &doc);
      TRVTableCellData* cell = table->Cells(0, 0);
      cell->Clear();
      doc.AddItem(QString(), std::move(table));
      target = cell;
    }
    AddFigures(*target);
    // Before "b", or after the last item.
    const int index = c.beforeB ? target->ItemCount() - 2 : target->ItemCount();
    ASSERT_TRUE(InsertRVFAt(*target, XFigRVF(), index));
    EXPECT_EQ(Shown(*target).toStdString(), c.expected);
    ASSERT_NE(doc.GetSeqList(false), nullptr);
    EXPECT_EQ(doc.GetSeqList(false)->Count(), c.inCell ? 4 : 3);
  }
}

TEST(RVInsertedNumbering, PastedAndRTFInsertedNumbersAreCountedWhereTheyLand) {
  struct Case {
    const char* name;
    bool rtf;
    bool atEnd;
    const char* expected;
  } cases[] = {
      {"RVF pasted before b", false, false, "a|1|x|2|b|3"},
      {"RVF pasted at the end", false, true, "a|1|b|2|x|3"},
      {"RTF inserted before b", true, false, "a|1|x|2|b|3"},
      {"RTF inserted at the end", true, true, "a|1|b|2|x|3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEditor ed;
    TRVEditRVData& data = ed.Data();
    AddFigures(data);
    ed.Format();
    if (c.atEnd)
      ed.Caret(data.ItemCount() - 1, 1);
    else
      ed.Caret(2, 1);
    QByteArray bytes = c.rtf ? kXFigRTF : XFigRVF();
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    ASSERT_TRUE(c.rtf ? ed.InsertRTFFromStreamEd(in) : ed.InsertRVFFromStreamEd(in));
    EXPECT_EQ(Shown(data).toStdString(), c.expected) << ed.Dump().toStdString();
  }
}

// A footnote pasted into the middle of a text is among the document's notes: the HTML page holds its text
// after the mark, as it does for a footnote typed in place.
TEST(RVInsertedNumbering, AFootnotePastedMidTextIsExportedWithItsText) {
  RVNoteInitialize();
  for (bool atEnd : {false, true}) {
    SCOPED_TRACE(atEnd ? "at the end" : "mid-text");
    TEditor ed;
    TRVEditRVData& data = ed.Data();
    data.AddNL(QStringLiteral("before after"), 0, 0);
    ed.Format();
    ed.Caret(0, atEnd ? 13 : 7);
    TEditor source;
    auto note = std::make_unique<TRVFootnoteItemInfo>(&source.Data(), 0, 1, false);
    note->Document()->AddNL(QStringLiteral("the text of the note"), 0, 0);
    source.Data().AddItem(QString(), std::move(note));
    QByteArray bytes = source.SaveRVF();
    QBuffer rvf(&bytes);
    rvf.open(QIODevice::ReadOnly);
    ASSERT_TRUE(ed.InsertRVFFromStreamEd(rvf));
    ASSERT_NE(data.GetSeqList(false), nullptr);
    EXPECT_EQ(data.GetSeqList(false)->Count(), 1);
    QBuffer html;
    html.open(QIODevice::WriteOnly);
    int imgNo = 0;
    ASSERT_TRUE(data.SaveHTMLToStream(html, QString(), "t", "img", {}, clNone, imgNo, 0, 0, 0, 0, nullptr, nullptr));
    const QByteArray page = html.data();
    const qsizetype mark = page.indexOf("<a href=\"#footnote0\">1</a>");
    ASSERT_GE(mark, 0) << page.toStdString();
    EXPECT_GT(page.indexOf("the text of the note"), mark) << page.toStdString();
  }
}

}  // namespace
}  // namespace tavrino::rv::test
