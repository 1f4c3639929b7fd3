// Every document the RTF writer writes, whatever encloses it (the body, a header or footer, a cell, a note),
// ends its last paragraph once: read back, it has the paragraphs it was written with.
#include <gtest/gtest.h>

#include <QBuffer>

#include "../viewer/rvviewerhost.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/layout/rvnote.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablestartup.h"

namespace tavrino::rv::test {
namespace {

enum class TEnding { Text, Line, Table };

// A paragraph, then what the document ends with.
void Fill(TCustomRVData& d, TEnding ending) {
  d.AddNL(QStringLiteral("a"), 0, 0);
  if (ending == TEnding::Line) d.AddBreakEx(1, rvbsLine, clNone);
  if (ending == TEnding::Table) {
    auto table = std::make_unique<TRVTableItemInfo>(1, 1, &d);
    table->Cells(0, 0)->Clear();
    table->Cells(0, 0)->AddNL(QStringLiteral("c"), 0, 0);
    d.AddItem(QString(), std::move(table));
  }
}

int Paragraphs(const TCustomRVData& d) {
  int n = 0;
  for (int i = 0; i < d.ItemCount(); ++i) n += d.IsParaStart(i) ? 1 : 0;
  return n;
}

TCustomRVData* FirstSubDocument(TCustomRVData& d, int styleNo) {
  for (int i = 0; i < d.ItemCount(); ++i) {
    TCustomRVItemInfo* item = d.GetItem(i);
    if (item->StyleNo != styleNo) continue;
    if (auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(item)) return note->Document();
    return static_cast<TRVTableItemInfo*>(item)->Cells(0, 0);
  }
  return nullptr;
}

// The viewer's body, its headers and footers (one of each kind, some with their own viewer on the body's
// sheet), the cell of a table and the texts of a footnote and an endnote.
struct TDocuments {
  TViewer Main, Header, Footer, FirstHeader, FirstFooter, EvenHeader, EvenFooter;
  std::vector<std::pair<const char*, TCustomRVData*>> HeadersAndFooters() {
    return {{"header", &Header.Data()},           {"footer", &Footer.Data()},
            {"first page header", &FirstHeader.Data()}, {"first page footer", &FirstFooter.Data()},
            {"even pages header", &EvenHeader.Data()},  {"even pages footer", &EvenFooter.Data()}};
  }
  TDocuments() {
    for (TViewer* v : {&Header, &Footer, &FirstHeader, &FirstFooter, &EvenHeader, &EvenFooter})
      v->SetStyle(Main.StyleSheet.get());
    TRVRTFReaderProperties& p = Main.RTFReadProperties();
    p.SetHeader(&Header.Data(), rvhftNormal);
    p.SetFooter(&Footer.Data(), rvhftNormal);
    p.SetHeader(&FirstHeader.Data(), rvhftFirstPage);
    p.SetFooter(&FirstFooter.Data(), rvhftFirstPage);
    p.SetHeader(&EvenHeader.Data(), rvhftEvenPages);
    p.SetFooter(&EvenFooter.Data(), rvhftEvenPages);
  }
  ~TDocuments() {
    TRVRTFReaderProperties& p = Main.RTFReadProperties();
    for (TRVHFType t : {rvhftNormal, rvhftFirstPage, rvhftEvenPages}) {
      p.SetHeader(nullptr, t);
      p.SetFooter(nullptr, t);
    }
  }
  std::vector<std::pair<const char*, TCustomRVData*>> All() {
    auto all = HeadersAndFooters();
    all.insert(all.begin(), {"body", &Main.Data()});
    all.emplace_back("cell", FirstSubDocument(Main.Data(), rvsTable));
    all.emplace_back("footnote", FirstSubDocument(Main.Data(), rvsFootnote));
    all.emplace_back("endnote", FirstSubDocument(Main.Data(), rvsEndnote));
    return all;
  }
};

template <class T>
void AddNote(TCustomRVData& d, TEnding ending) {
  auto note = std::make_unique<T>(&d, 0, 1, false);
  note->Document()->Clear();
  Fill(*note->Document(), ending);
  note->ParaNo = -1;
  d.AddItem(QString(), std::move(note));
}

TEST(RVRTFDocumentEnds, EachDocumentReadsBackWithTheParagraphsItWasWrittenWith) {
  RVTableInitialize();
  const struct {
    TEnding ending;
    const char* name;
  } endings[] = {{TEnding::Text, "text"}, {TEnding::Line, "a break line"}, {TEnding::Table, "a table"}};
  for (const auto& e : endings) {
    SCOPED_TRACE(std::string("ending with ") + e.name);
    TDocuments written;
    written.Main.RTFOptions = written.Main.RTFOptions | rvrtfSaveHeaderFooter;
    TCustomRVData& body = written.Main.Data();
    Fill(body, TEnding::Text);
    auto table = std::make_unique<TRVTableItemInfo>(1, 1, &body);
    table->Cells(0, 0)->Clear();
    Fill(*table->Cells(0, 0), e.ending);
    body.AddItem(QString(), std::move(table));
    body.AddNL(QStringLiteral("noted"), 0, 0);
    AddNote<TRVFootnoteItemInfo>(body, e.ending);
    AddNote<TRVEndnoteItemInfo>(body, e.ending);
    Fill(body, e.ending);
    for (const auto& [name, d] : written.HeadersAndFooters()) Fill(*d, e.ending);

    QBuffer rtf;
    rtf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(written.Main.SaveRTFToStream(rtf, false));
    TDocuments read;
    QBuffer in(&rtf.buffer());
    in.open(QIODevice::ReadOnly);
    ASSERT_TRUE(read.Main.LoadRTFFromStream(in)) << rtf.data().constData();

    const auto before = written.All(), after = read.All();
    for (size_t i = 0; i < before.size(); ++i) {
      SCOPED_TRACE(before[i].first);
      ASSERT_NE(after[i].second, nullptr) << rtf.data().constData();
      // A table that ends a body, a header or a footer is followed by the paragraph RTF wants after a table.
      const bool closedByMark = i <= written.HeadersAndFooters().size();
      const int added = e.ending == TEnding::Table && closedByMark ? 1 : 0;
      EXPECT_EQ(Paragraphs(*after[i].second), Paragraphs(*before[i].second) + added) << rtf.data().constData();
    }
  }
}

}  // namespace
}  // namespace tavrino::rv::test
