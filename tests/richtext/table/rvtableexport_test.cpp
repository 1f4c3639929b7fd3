// Tables written as RTF, DOCX, HTML and plain text: the markup of spans, widths, nesting and empty cells,
// the separators of the text forms, and the RTF reader getting every wanted width back.
#include <gtest/gtest.h>

#include <QBuffer>
#include <functional>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>

#include "../document/rvreadbackcheck.h"
#include "../format/rvrtfimporthost.h"
#include "flatodt.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvpictures.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvmarker.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/layout/rvnote.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablestartup.h"
#include "richtext/viewer/rvhfsaving.h"
#include "rvtableexportdata.h"
#include "rvtablehost.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace tableexport {

// The export tables go through the RTF and DOCX read-back runs of LibreOffice (test-output/docx_table.png)
// and every page of the HTML readers' option matrix (test-output/html_table-*.png).
[[maybe_unused]] const bool kTablesRegistered = [] {
  RegisteredReadBackDocuments()[QStringLiteral("table")] = {
      [](TCustomRVData& data, TRVStyle& style) {
        while (style.TextStyles().Count() < 2) style.TextStyles().Add();
        style.TextStyles().Items(1)->FontName = QStringLiteral("WenQuanYi Zen Hei");
        for (int i = 0; i < style.TextStyles().Count(); ++i) style.TextStyles().Items(i)->Charset = GB2312_CHARSET;
        style.DefCodePage = 936;
        AddExportedTables(data, 0, 1);
      },
      [](const tavrino::test::FlatOdt& odt) { ExpectExportedTables(odt); }};
  return true;
}();

// A viewer holding tables: "before", the tables the test adds, "after".
class TableExport : public ::testing::Test {
 protected:
  TTableViewer v;
  void SetUp() override { v.AddNL(QStringLiteral("before"), 0, 0); }
  TRVTableItemInfo* Add(int rows, int cols, const QStringList& texts) {
    TRVTableItemInfo* t = v.AddTable(rows, cols);
    for (int i = 0; i < texts.size() && i < rows * cols; ++i)
      if (TRVTableCellData* cell = t->Cells(i / cols, i % cols)) SetCellText(cell, texts[i]);
    return t;
  }
  void Finish() {
    v.AddNL(QStringLiteral("after"), 0, 0);
    v.Format();
  }
  QByteArray RTF(bool selectionOnly = false) {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(v.SaveRTFToStream(b, selectionOnly));
    return b.data();
  }
  // A part of the DOCX package the viewer saves; empty when the package has no such part.
  QByteArray DocX(bool selectionOnly = false, const QByteArray& part = "word/document.xml") {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(v.SaveDocXToStream(b, selectionOnly));
    std::vector<tavrino::test::ZipMember> members;
    QString error;
    EXPECT_TRUE(tavrino::test::ReadZip(b.data(), members, error)) << error.toStdString();
    for (const auto& m : members)
      if (m.Name == part) return m.Data;
    return {};
  }
  QByteArray HTML(TRVSaveOptions options, bool css) {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    const bool ok = css ? v.SaveHTMLToStreamEx(b, QString(), QStringLiteral("t"), QStringLiteral("img"), {}, {}, {},
                                               options)
                        : v.SaveHTMLToStream(b, QString(), QStringLiteral("t"), QStringLiteral("img"), options);
    EXPECT_TRUE(ok);
    return b.data();
  }
  QString Text(bool selectionOnly = false) {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(v.SaveTextToStreamW(QString(), b, 80, selectionOnly, false));
    return RawUnicodeToString(b.data());
  }
};

// Each RTF row definition: from "\trowd" to the first cell, the row end or the nested row end.
QList<QByteArray> RowDefinitions(const QByteArray& rtf) {
  QList<QByteArray> defs;
  for (qsizetype at = rtf.indexOf("\\trowd"); at >= 0; at = rtf.indexOf("\\trowd", at + 1)) {
    qsizetype end = rtf.size();
    for (const char* stop : {"{", "\\row", "\\nestrow"})
      if (const qsizetype e = rtf.indexOf(stop, at); e >= 0) end = std::min(end, e);
    defs << rtf.mid(at, end - at);
  }
  return defs;
}

TEST_F(TableExport, RTFSpansWriteOneCellxPerCellAndMergeMarksDown) {
  TRVTableItemInfo* merged = Add(2, 2, {"top", "", "left", "right"});
  merged->MergeCells(0, 0, 2, 1, false);
  TRVTableItemInfo* tall = Add(2, 2, {"tall", "a", "", "b"});
  tall->MergeCells(0, 0, 1, 2, false);
  Finish();
  const QByteArray rtf = RTF();
  const QList<QByteArray> defs = RowDefinitions(rtf);
  // Every row's definition is written before and after its cells.
  ASSERT_EQ(defs.size(), 8);
  const int cellx[] = {1, 1, 2, 2, 2, 2, 2, 2};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(defs[i].count("\\cellx"), cellx[i]) << defs[i].constData();
  EXPECT_TRUE(defs[4].contains("\\clvmgf")) << defs[4].constData();
  EXPECT_FALSE(defs[4].contains("\\clvmrg"));
  EXPECT_TRUE(defs[6].contains("\\clvmrg")) << defs[6].constData();
  EXPECT_FALSE(defs[6].contains("\\clvmgf"));
  // The covered slot is an empty cell group.
  EXPECT_TRUE(rtf.contains("{\\cell}"));
  // The merged cell reaches the right edge of the row below it.
  const QRegularExpression x(QStringLiteral("\\\\cellx(\\d+)"));
  auto edges = [&](const QByteArray& def) {
    QList<int> e;
    for (const auto& m : x.globalMatch(QString::fromLatin1(def))) e << m.captured(1).toInt();
    return e;
  };
  EXPECT_EQ(edges(defs[0]).last(), edges(defs[2]).last());
  EXPECT_TRUE(defs.last().contains("\\lastrow"));
  EXPECT_FALSE(defs[0].contains("\\lastrow"));
  // The document writer does not end the table with a paragraph mark of its own (the next paragraph's "\pard"
  // is no mark).
  const qsizetype lastRow = rtf.lastIndexOf("\\row}");
  EXPECT_FALSE(QString::fromLatin1(rtf.mid(lastRow, rtf.indexOf("after") - lastRow))
                   .contains(QRegularExpression(QStringLiteral("\\\\par(?![a-z])"))))
      << rtf.constData();
}

TEST_F(TableExport, RTFTableWidthForms) {
  const struct {
    const char* Name;
    TRVHTMLLength BestWidth;
    TRVTableOptions Options;
    const char* Expected;
  } cases[] = {
      {"percent", -50, 0, "\\trwWidth2500\\trftsWidth2"},
      {"pixels", 200, 0, "\\trwWidth3000\\trftsWidth3"},
      {"autofit", 0, rvtoRTFAllowAutofit, "\\trftsWidth1\\trautofit1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTableViewer view;
    auto table = std::make_unique<TRVTableItemInfo>(1, 1, view.RVData.get());
    table->SetBestWidth(c.BestWidth);
    table->SetOptions(c.Options);
    view.RVData->AddItem(QString(), std::move(table));
    view.Format();
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    ASSERT_TRUE(view.SaveRTFToStream(b, false));
    EXPECT_TRUE(b.data().contains(c.Expected)) << b.data().constData();
    EXPECT_TRUE(b.data().contains("\\daruzadetbw" + QByteArray::number(c.BestWidth)));
  }
}

TEST_F(TableExport, RTFNestedTableUsesNestingKeywords) {
  TRVTableItemInfo* outer = Add(1, 2, {"", "right"});
  auto inner = std::make_unique<TRVTableItemInfo>(2, 1, outer->Cells(0, 0));
  SetCellText(inner->Cells(0, 0), QStringLiteral("in1"));
  SetCellText(inner->Cells(1, 0), QStringLiteral("in2"));
  outer->Cells(0, 0)->Clear();
  outer->Cells(0, 0)->AddItem(QString(), std::move(inner));
  Finish();
  const QByteArray rtf = RTF();
  EXPECT_TRUE(rtf.contains("\\pard\\intbl\\itap2")) << rtf.constData();
  EXPECT_EQ(rtf.count("\\nestcell}"), 2);
  EXPECT_EQ(rtf.count("{\\*\\nesttableprops\\trowd"), 2);
  EXPECT_EQ(rtf.count("\\nestrow}"), 2);
  // The last row of each table is marked: twice in the outer row's definitions, once in the inner table's.
  EXPECT_EQ(rtf.count("\\lastrow"), 3);
  QList<QByteArray> nestedRows;
  for (qsizetype at = rtf.indexOf("{\\*\\nesttableprops"); at >= 0; at = rtf.indexOf("{\\*\\nesttableprops", at + 1))
    nestedRows << rtf.mid(at, rtf.indexOf("\\nestrow}", at) - at);
  ASSERT_EQ(nestedRows.size(), 2);
  EXPECT_FALSE(nestedRows[0].contains("\\lastrow")) << nestedRows[0].constData();
  EXPECT_TRUE(nestedRows[1].contains("\\lastrow")) << nestedRows[1].constData();
  const qsizetype in1 = rtf.indexOf("in1"), nestRow = rtf.indexOf("\\nestrow}"), cell = rtf.indexOf("\\cell}");
  EXPECT_LT(in1, nestRow);
  EXPECT_LT(nestRow, cell);
}

// RTF read into a document of its own, as a paste reads it.
bool ReadRTFInto(const QByteArray& rtf, TImportRVData& data) {
  TRVRTFReaderProperties props;
  QBuffer in;
  in.setData(rtf);
  in.open(QIODevice::ReadOnly);
  return props.ReadFromStream(in, &data, false) == rtf_ec_OK;
}

std::vector<TRVTableItemInfo*> TablesOf(TImportRVData& data) {
  std::vector<TRVTableItemInfo*> tables;
  for (int i = 0; i < data.ItemCount(); ++i)
    if (auto* t = dynamic_cast<TRVTableItemInfo*>(data.GetItem(i))) tables.push_back(t);
  return tables;
}

// Tables written as RTF and read back by the RTF reader: every wanted width comes back, and two tables in a row,
// the second on a new page, stay two tables (without the page break between them they are written as they were).
TEST_F(TableExport, RTFReaderGetsTheTablesBackAsWritten) {
  const TRVHTMLLength widths[] = {-50, 300, 0};
  const TRVHTMLLength cellWidths[][2] = {{-25, -75}, {120, 0}, {0, 77}};
  const struct {
    const char* what;
    std::function<void()> build;
    std::function<void(const QByteArray& rtf)> checkRTF;
    QStringList firstCells;  // the text of each table's first cell, read back
    std::function<void(int i, TRVTableItemInfo& t)> checkTable;
  } cases[] = {
      {"every wanted width",
       [&] {
         for (int i = 0; i < 3; ++i) {
           TRVTableItemInfo* t = Add(1, 2, {QStringLiteral("w%1").arg(i), QStringLiteral("x%1").arg(i)});
           t->SetBestWidth(widths[i]);
           t->Cells(0, 0)->SetBestWidth(cellWidths[i][0]);
           t->Cells(0, 1)->SetBestWidth(cellWidths[i][1]);
           t->Cells(0, 1)->SetBestHeight(10 * (i + 1));
           v.AddNL(QStringLiteral("between"), 0, 0);
         }
       },
       nullptr,
       {"w0", "w1", "w2"},
       [&](int i, TRVTableItemInfo& t) {
         EXPECT_EQ(t.BestWidth(), widths[i]);
         EXPECT_EQ(t.Cells(0, 0)->BestWidth(), cellWidths[i][0]);
         EXPECT_EQ(t.Cells(0, 1)->BestWidth(), cellWidths[i][1]);
         EXPECT_EQ(t.Cells(0, 1)->BestHeight(), 10 * (i + 1));
       }},
      {"split by a page break",
       [&] {
         Add(1, 1, {"A"});
         Add(1, 1, {"B"})->ItemOptions |= rvioPageBreakBefore;
       },
       [](const QByteArray& rtf) { EXPECT_EQ(rtf.count("\\page \\par "), 1) << rtf.constData(); },
       {"A", "B"},
       nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    v.RVData->Clear();
    v.AddNL(QStringLiteral("before"), 0, 0);
    k.build();
    Finish();
    const QByteArray rtf = RTF();
    if (k.checkRTF) k.checkRTF(rtf);
    RVTableInitialize();
    std::unique_ptr<TRVStyle> style = MakeImportStyle();
    TImportRVData data(style.get());
    ASSERT_TRUE(ReadRTFInto(rtf, data));
    const std::vector<TRVTableItemInfo*> tables = TablesOf(data);
    ASSERT_EQ(tables.size(), size_t(k.firstCells.size()));
    for (int i = 0; i < int(tables.size()); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(tables[size_t(i)]->Cells(0, 0)->GetItemTextW(0), k.firstCells[i]);
      if (k.checkTable) k.checkTable(i, *tables[size_t(i)]);
    }
  }
}

// Two tables one right after the other in a cell come back as two tables, each with its own columns.
TEST_F(TableExport, RTFKeepsTwoTablesThatFollowEachOtherInACellApart) {
  TRVTableItemInfo* outer = Add(1, 1, {""});
  TRVTableCellData* host = outer->Cells(0, 0);
  host->Clear();
  auto first = std::make_unique<TRVTableItemInfo>(1, 2, host);
  SetCellText(first->Cells(0, 0), QStringLiteral("a1"));
  SetCellText(first->Cells(0, 1), QStringLiteral("a2"));
  host->AddItem(QString(), std::move(first));
  auto second = std::make_unique<TRVTableItemInfo>(2, 1, host);
  SetCellText(second->Cells(0, 0), QStringLiteral("b1"));
  SetCellText(second->Cells(1, 0), QStringLiteral("b2"));
  host->AddItem(QString(), std::move(second));
  Finish();
  const QByteArray rtf = RTF();
  RVTableInitialize();
  std::unique_ptr<TRVStyle> style = MakeImportStyle();
  TImportRVData data(style.get());
  ASSERT_TRUE(ReadRTFInto(rtf, data));
  const std::vector<TRVTableItemInfo*> tables = TablesOf(data);
  ASSERT_EQ(tables.size(), 1u);
  TRVTableCellData* cell = tables[0]->Cells(0, 0);
  QStringList read;
  for (int i = 0; i < cell->ItemCount(); ++i)
    if (auto* t = dynamic_cast<TRVTableItemInfo*>(cell->GetItem(i)))
      read << QStringLiteral("%1x%2 %3").arg(t->RowCount()).arg(t->ColCount()).arg(t->Cells(0, 0)->GetItemTextW(0));
  EXPECT_EQ(read, QStringList({"1x2 a1", "2x1 b1"})) << rtf.constData();
}

// What a cell ends with comes back as it was: a nested table, a break line, an empty paragraph after them.
TEST_F(TableExport, RTFGivesBackTheLastItemsOfACell) {
  const struct {
    const char* Name;
    std::function<void(TRVTableCellData&)> Fill;
    QString Expected;
    QString Read = {};  // what is read back, when RTF cannot carry the items themselves
  } cases[] = {
      {"an empty paragraph between a nested table and text",
       [](TRVTableCellData& cell) {
         cell.AddNL(QStringLiteral("x"), 0, 0);
         cell.AddItem(QString(), std::make_unique<TRVTableItemInfo>(1, 1, &cell));
         cell.AddNL(QString(), 0, 0);
         cell.AddNL(QStringLiteral("y"), 0, 0);
       },
       "x|<table>||y"},
      {"a nested table",
       [](TRVTableCellData& cell) {
         cell.AddNL(QStringLiteral("x"), 0, 0);
         cell.AddItem(QString(), std::make_unique<TRVTableItemInfo>(1, 1, &cell));
       },
       "x|<table>"},
      // RTF writes a break line as an empty paragraph with a bottom border.
      {"a break line",
       [](TRVTableCellData& cell) {
         cell.AddNL(QStringLiteral("x"), 0, 0);
         cell.AddBreakEx(1, rvbsLine, clNone);
       },
       "x|<break>", "x|"},
      {"an empty paragraph after a break line",
       [](TRVTableCellData& cell) {
         cell.AddNL(QStringLiteral("x"), 0, 0);
         cell.AddBreakEx(1, rvbsLine, clNone);
         cell.AddNL(QString(), 0, 0);
       },
       "x|<break>|", "x||"},
      {"a break line after a nested table",
       [](TRVTableCellData& cell) {
         cell.AddNL(QStringLiteral("x"), 0, 0);
         cell.AddItem(QString(), std::make_unique<TRVTableItemInfo>(1, 1, &cell));
         cell.AddBreakEx(1, rvbsLine, clNone);
       },
       "x|<table>|<break>", "x|<table>|"},
      // The cell's end closes a paragraph after a nested table: RTF has no cell that ends with the table.
      {"an empty paragraph after a nested table",
       [](TRVTableCellData& cell) {
         cell.AddNL(QStringLiteral("x"), 0, 0);
         cell.AddItem(QString(), std::make_unique<TRVTableItemInfo>(1, 1, &cell));
         cell.AddNL(QString(), 0, 0);
       },
       "x|<table>|", "x|<table>"},
  };
  auto items = [](TCustomRVData& d) {
    QStringList out;
    for (int i = 0; i < d.ItemCount(); ++i)
      out << (d.GetItemStyle(i) >= 0                 ? d.GetItemTextW(i)
              : d.GetItemStyle(i) == rvsBreak        ? QStringLiteral("<break>")
              : d.GetItemStyle(i) == rvsTable        ? QStringLiteral("<table>")
                                                     : QStringLiteral("<%1>").arg(d.GetItemStyle(i)));
    return out.join('|');
  };
  RVTableInitialize();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    v.RVData->Clear();
    v.AddNL(QStringLiteral("before"), 0, 0);
    TRVTableItemInfo* outer = Add(1, 1, {""});
    outer->Cells(0, 0)->Clear();
    c.Fill(*outer->Cells(0, 0));
    ASSERT_EQ(items(*outer->Cells(0, 0)), c.Expected);
    Finish();
    const QByteArray rtf = RTF();
    std::unique_ptr<TRVStyle> style = MakeImportStyle();
    TImportRVData data(style.get());
    ASSERT_TRUE(ReadRTFInto(rtf, data));
    const std::vector<TRVTableItemInfo*> tables = TablesOf(data);
    ASSERT_FALSE(tables.empty());
    EXPECT_EQ(items(*tables[0]->Cells(0, 0)), c.Read.isEmpty() ? c.Expected : c.Read) << rtf.constData();
  }
}

// Read with lists, a list item after a nested table at the end of a cell comes back, an empty one included:
// its marker shows, so its paragraph is not the one RTF closes at the cell's end.
TEST_F(TableExport, RTFGivesBackAListItemEndingACellAfterANestedTable) {
  RVTableInitialize();
  const int listNo = v.StyleSheet->ListStyles().Count();
  v.StyleSheet->ListStyles().Add()->Levels.Add()->ListType = rvlstDecimal;
  const struct {
    const char* Name;
    const char* ListItemText;  // null: no list item
    QString Expected;
  } cases[] = {
      {"no list item", nullptr, "x|<table>"},
      {"an empty list item", "", "x|<table>|<marker>|"},
      {"a list item", "y", "x|<table>|<marker>|y"},
  };
  const auto items = [](TCustomRVData& d) {
    QStringList out;
    for (int i = 0; i < d.ItemCount(); ++i)
      out << (d.GetItemStyle(i) >= 0                ? d.GetItemTextW(i)
              : d.GetItemStyle(i) == rvsTable       ? QStringLiteral("<table>")
              : d.GetItemStyle(i) == rvsListMarker  ? QStringLiteral("<marker>")
                                                    : QStringLiteral("<%1>").arg(d.GetItemStyle(i)));
    return out.join('|');
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    v.RVData->Clear();
    v.AddNL(QStringLiteral("before"), 0, 0);
    TRVTableCellData& cell = *Add(1, 1, {""})->Cells(0, 0);
    cell.Clear();
    cell.AddNL(QStringLiteral("x"), 0, 0);
    cell.AddItem(QString(), std::make_unique<TRVTableItemInfo>(1, 1, &cell));
    if (c.ListItemText) {
      cell.SetListMarkerInfo(-1, listNo, 0, 1, 0, false);
      cell.AddNL(QString::fromUtf8(c.ListItemText), 0, -1);
    }
    ASSERT_EQ(items(cell), c.Expected);
    Finish();
    const QByteArray rtf = RTF();
    std::unique_ptr<TRVStyle> style = MakeImportStyle();
    TImportRVData data(style.get());
    TRVRTFReaderProperties props;
    props.SetTextStyleMode(rvrsAddIfNeeded);
    props.SetParaStyleMode(rvrsAddIfNeeded);
    QBuffer in;
    in.setData(rtf);
    in.open(QIODevice::ReadOnly);
    ASSERT_EQ(props.ReadFromStream(in, &data, false), rtf_ec_OK);
    const std::vector<TRVTableItemInfo*> tables = TablesOf(data);
    ASSERT_FALSE(tables.empty());
    EXPECT_EQ(items(*tables[0]->Cells(0, 0)), c.Expected) << rtf.constData();
  }
}

// A hidden table, with a table nested in a cell, read back with its hidden text: every cell holds what it held.
TEST_F(TableExport, RTFOfAHiddenTableKeepsTheTextOfItsCells) {
  TRVTableItemInfo* outer = Add(1, 2, {"", "right side"});
  TRVTableCellData* host = outer->Cells(0, 0);
  host->Clear();
  host->AddNL(QStringLiteral("o1"), 0, 0);
  auto inner = std::make_unique<TRVTableItemInfo>(1, 2, host);
  SetCellText(inner->Cells(0, 0), QStringLiteral("in a"));
  SetCellText(inner->Cells(0, 1), QStringLiteral("in b"));
  host->AddItem(QString(), std::move(inner));
  host->AddNL(QStringLiteral("o2"), 0, 0);
  outer->Hidden = true;
  Finish();
  const QByteArray rtf = RTF();
  RVTableInitialize();
  std::unique_ptr<TRVStyle> style = MakeImportStyle();
  TImportRVData data(style.get());
  TRVRTFReaderProperties props;
  props.SetSkipHiddenText(false);
  QBuffer in;
  in.setData(rtf);
  in.open(QIODevice::ReadOnly);
  ASSERT_EQ(props.ReadFromStream(in, &data, false), rtf_ec_OK);
  const std::vector<TRVTableItemInfo*> tables = TablesOf(data);
  ASSERT_EQ(tables.size(), 1u) << rtf.constData();
  EXPECT_TRUE(tables[0]->Hidden);
  // Each cell's texts, a nested table's cells in braces.
  std::function<QString(TCustomRVData&)> texts = [&](TCustomRVData& d) {
    QStringList parts;
    for (int i = 0; i < d.ItemCount(); ++i) {
      if (auto* t = dynamic_cast<TRVTableItemInfo*>(d.GetItem(i))) {
        QStringList cells;
        for (int c = 0; c < t->ColCount(); ++c) cells << texts(*t->Cells(0, c));
        parts << "{" + cells.join(u'|') + "}";
      } else if (d.GetItemStyle(i) >= 0 && !d.GetItemTextW(i).isEmpty()) {
        parts << d.GetItemTextW(i);
      }
    }
    return parts.join(u'/');
  };
  EXPECT_EQ(texts(*tables[0]->Cells(0, 0)), QStringLiteral("o1/{in a|in b}/o2")) << rtf.constData();
  EXPECT_EQ(texts(*tables[0]->Cells(0, 1)), QStringLiteral("right side"));
}

// A page break before a table or a break line comes back on that item, whatever the line before it ends with:
// an empty line or paragraph there keeps its place and takes no break.
TEST_F(TableExport, RTFKeepsAPageBreakOnTheFullWidthItemAfterAnEmptyLine) {
  const int listNo = v.StyleSheet->ListStyles().Count();
  v.StyleSheet->ListStyles().Add()->Levels.Add()->ListType = rvlstDecimal;
  const auto addEmpty = [this](TRVItemOptions start) {
    v.AddNL(QString(), 0, 0);
    v.RVData->GetItem(v.RVData->ItemCount() - 1)->ItemOptions |= start;
  };
  const struct {
    const char* Name;
    std::function<void()> Before;
    QString Expected;
    QString Read = {};  // what is read back, when RTF cannot carry the items themselves
  } befores[] = {
      {"text", [] {}, "¶x"},
      {"an empty line", [&] { addEmpty(rvioBR); }, "¶x↵"},
      {"an empty paragraph", [&] { addEmpty(0); }, "¶x¶"},
      // A control writes nothing of its own: its line is an empty one.
      {"a line of a control",
       [&] {
         auto* edit = new QLineEdit;
         v.RVData->AddControlEx("c", edit, -1, rvvaBaseline);
         TCustomRVItemInfo* control = v.RVData->GetItem(v.RVData->ItemCount() - 1);
         control->ItemOptions = (control->ItemOptions & ~TRVItemOptions(rvioSameAsPrev)) | rvioBR;
       },
       "¶x↵<control>", "¶x↵"},
      // A reader that adds no styles adds no lists either: the marker is left out.
      {"an empty list item",
       [&] {
         v.SetListMarkerInfo(-1, listNo, 0, 1, 0, false);
         v.AddNL(QString(), 0, -1);
       },
       "¶x¶<-11>", "¶x¶"},
  };
  const struct {
    const char* Name;
    std::function<void()> Add;
    QString Expected;
    QString Read = {};
  } items[] = {
      {"a table", [&] { Add(1, 1, {"c"}); }, "¶⇟<table>"},
      // RTF writes a break line as an empty paragraph with a bottom border.
      {"a break line", [&] { v.RVData->AddBreakEx(1, rvbsLine, clNone); }, "¶⇟<break>", "¶⇟"},
  };
  const auto outline = [](TCustomRVData& d) {
    QString out;
    for (int i = 0; i < d.ItemCount(); ++i) {
      const TCustomRVItemInfo* item = d.GetItem(i);
      out += d.IsParaStart(i) ? u"¶" : item->BR() ? u"↵" : u"";
      if (item->PageBreakBefore()) out += u'⇟';
      const int style = item->StyleNo;
      out += style >= 0            ? d.GetItemTextW(i)
             : style == rvsBreak   ? QStringLiteral("<break>")
             : style == rvsTable   ? QStringLiteral("<table>")
             : style == rvsComponent ? QStringLiteral("<control>")
                                   : QStringLiteral("<%1>").arg(style);
    }
    return out;
  };
  for (const auto& before : befores)
    for (const auto& item : items) {
      SCOPED_TRACE(std::string(item.Name) + " after " + before.Name);
      v.RVData->Clear();
      v.AddNL(QStringLiteral("x"), 0, 0);
      before.Before();
      item.Add();
      v.RVData->GetItem(v.RVData->ItemCount() - 1)->SetPageBreakBefore(true);
      v.AddNL(QStringLiteral("y"), 0, 0);
      ASSERT_EQ(outline(*v.RVData), before.Expected + item.Expected + "¶y");
      v.Format();
      const QByteArray rtf = RTF();
      std::unique_ptr<TRVStyle> style = MakeImportStyle();
      TImportRVData data(style.get());
      ASSERT_TRUE(ReadRTFInto(rtf, data));
      const QString read = (before.Read.isEmpty() ? before.Expected : before.Read) +
                           (item.Read.isEmpty() ? item.Expected : item.Read) + "¶y";
      EXPECT_EQ(outline(data), read) << rtf.constData();
    }
}

// Our own RTF marks each table's last row; a table that follows straight after it (no paragraph between) must
// come back as a table of its own, not as more rows of the first.
TEST_F(TableExport, RTFReaderKeepsAdjacentTablesApart) {
  struct TableShape {
    int Rows, Cols;
    QStringList Texts;
  };
  const struct {
    const char* what;
    std::vector<TableShape> tables;
    bool paragraphBetween;
  } cases[] = {
      {"two 1x1 tables", {{1, 1, {"A"}}, {1, 1, {"B"}}}, false},
      {"second table's first cell empty", {{1, 1, {"A"}}, {1, 2, {"", "B"}}}, false},
      {"three tables of different shapes", {{2, 2, {"a", "b", "c", "d"}}, {1, 3, {"e", "f", "g"}}, {3, 1, {"h", "i", "j"}}},
       false},
      {"table, paragraph, table", {{1, 1, {"A"}}, {1, 1, {"B"}}}, true},
      {"one table of two rows", {{2, 1, {"A", "B"}}}, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    v.RVData->Clear();
    v.AddNL(QStringLiteral("before"), 0, 0);
    for (size_t i = 0; i < k.tables.size(); ++i) {
      if (i > 0 && k.paragraphBetween) v.AddNL(QStringLiteral("between"), 0, 0);
      Add(k.tables[i].Rows, k.tables[i].Cols, k.tables[i].Texts);
    }
    Finish();
    const QByteArray rtf = RTF();
    RVTableInitialize();
    std::unique_ptr<TRVStyle> style = MakeImportStyle();
    TImportRVData data(style.get());
    ASSERT_TRUE(ReadRTFInto(rtf, data));
    const std::vector<TRVTableItemInfo*> tables = TablesOf(data);
    QStringList texts;
    for (int i = 0; i < data.ItemCount(); ++i)
      if (!dynamic_cast<TRVTableItemInfo*>(data.GetItem(i)) && data.GetItemStyle(i) >= 0 &&
          !data.GetItemTextW(i).isEmpty())
        texts << data.GetItemTextW(i);
    EXPECT_EQ(texts, k.paragraphBetween ? QStringList({"before", "between", "after"}) : QStringList({"before", "after"}))
        << rtf.constData();
    ASSERT_EQ(tables.size(), k.tables.size()) << rtf.constData();
    for (size_t i = 0; i < tables.size(); ++i) {
      SCOPED_TRACE(i);
      const TableShape& want = k.tables[i];
      ASSERT_EQ(tables[i]->RowCount(), want.Rows);
      ASSERT_EQ(tables[i]->ColCount(), want.Cols);
      for (int r = 0; r < want.Rows; ++r)
        for (int c = 0; c < want.Cols; ++c) {
          TRVTableCellData* cell = tables[i]->Cells(r, c);
          ASSERT_TRUE(cell);
          QString text;
          for (int n = 0; n < cell->ItemCount(); ++n) text += cell->GetItemTextW(n);
          EXPECT_EQ(text, want.Texts[r * want.Cols + c]) << r << "," << c;
        }
    }
  }
}

// The rows of a table leave their paragraph codes in force: the paragraph after the table writes its own again,
// whatever it starts with, so that the reader takes it as a paragraph after the table, not as one more row.
TEST_F(TableExport, RTFParagraphAfterATableStartsWithItsOwnCodes) {
  const struct {
    const char* what;
    std::function<void(TTableViewer&)> add;
    int styleNo;
  } cases[] = {
      {"text", [](TTableViewer& v) { v.AddNL(QStringLiteral("next"), 0, 0); }, 0},
      {"a picture",
       [](TTableViewer& v) {
         v.RVData->AddPictureEx("p", std::make_unique<TBitmap>(QImage(4, 4, QImage::Format_RGB32)), 0, rvvaBaseline);
       },
       rvsPicture},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    v.RVData->Clear();
    v.AddNL(QStringLiteral("before"), 0, 0);
    Add(1, 2, {"A", "B"});
    k.add(v);
    Finish();
    const QByteArray rtf = RTF();
    const QByteArray afterTable = rtf.mid(rtf.lastIndexOf("\\row}"));
    EXPECT_TRUE(afterTable.contains("\\pard")) << afterTable.constData();
    RVTableInitialize();
    std::unique_ptr<TRVStyle> style = MakeImportStyle();
    TImportRVData data(style.get());
    ASSERT_TRUE(ReadRTFInto(rtf, data));
    QStringList items;
    for (int i = 0; i < data.ItemCount(); ++i)
      items << (data.GetItemStyle(i) >= 0 ? data.GetItemTextW(i) : QString::number(data.GetItemStyle(i)));
    EXPECT_EQ(items, QStringList({"before", QString::number(rvsTable),
                                  k.styleNo >= 0 ? QStringLiteral("next") : QString::number(k.styleNo), "after"}))
        << rtf.constData();
  }
}

TEST_F(TableExport, DocXSpansAndPercentWidth) {
  TRVTableItemInfo* t = Add(3, 2, {"wide", "", "tall", "a", "", "b"});
  t->MergeCells(0, 0, 2, 1, false);
  t->MergeCells(1, 0, 1, 2, false);
  t->SetBestWidth(-50);
  Finish();
  const QByteArray xml = DocX();
  EXPECT_TRUE(xml.contains("<w:tblW w:w=\"2500\" w:type=\"pct\"/>")) << xml.constData();
  EXPECT_EQ(xml.count("<w:gridCol "), 2);
  EXPECT_EQ(xml.count("<w:gridSpan w:val=\"2\"/>"), 1);
  const qsizetype restart = xml.indexOf("<w:vMerge w:val=\"restart\"/>");
  const qsizetype cont = xml.indexOf("<w:vMerge/>");
  ASSERT_GE(restart, 0);
  ASSERT_GT(cont, restart);
  // The covered slot holds one empty paragraph.
  const qsizetype tcEnd = xml.indexOf("</w:tc>", cont);
  EXPECT_TRUE(xml.mid(cont, tcEnd - cont).endsWith("</w:tcPr><w:p/>")) << xml.mid(cont, tcEnd - cont).constData();
  EXPECT_EQ(xml.count("<w:tc>"), 5);
  EXPECT_EQ(xml.count("<w:tr>"), 3);
  // A cell ending in the table gets a paragraph after it; the body text goes on after the table.
  EXPECT_LT(xml.indexOf("</w:tbl>"), xml.indexOf(">after<"));
}

// Colour borders: the table's and the grid lines, written for the cells that need their own.
TEST_F(TableExport, DocXBordersOnlyWhereCellsNeedThem) {
  TRVTableItemInfo* t = Add(3, 3, {"a", "b", "c", "d", "e", "f", "g", "h", "i"});
  t->SetBorderStyle(rvtbColor);
  t->SetBorderWidth(2);
  t->SetBorderColor(0x0000FF);
  t->SetCellBorderStyle(rvtbColor);
  t->SetCellBorderWidth(1);
  t->SetCellBorderColor(0x0000FF);
  t->SetColor(clNone);
  Finish();
  const QByteArray xml = DocX();
  EXPECT_TRUE(xml.contains("<w:tblBorders><w:left w:val=\"single\" w:sz=\"12\" w:color=\"FF0000\"/>"))
      << xml.constData();
  EXPECT_TRUE(xml.contains("<w:insideH w:val=\"single\" w:sz=\"6\" w:color=\"FF0000\"/><w:insideV "));
  // Eight cells touch the edge; the middle one takes the grid lines.
  EXPECT_EQ(xml.count("<w:tcBorders>"), 8);
  EXPECT_FALSE(xml.contains("<w:shd "));
  // An inner cell with a colour of its own writes it; an invisible side is "nil".
  TTableViewer other;
  auto own = std::make_unique<TRVTableItemInfo>(3, 3, other.RVData.get());
  own->SetCellBorderStyle(rvtbColor);
  own->SetCellBorderWidth(1);
  own->SetBorderColor(0x0000FF);
  own->SetCellBorderColor(0x0000FF);
  own->Cells(1, 1)->FBorderColor = 0x00FF00;
  own->Cells(1, 1)->FVisibleBorders.Top = false;
  other.RVData->AddItem(QString(), std::move(own));
  other.Format();
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  ASSERT_TRUE(other.SaveDocXToStream(b, false));
  std::vector<tavrino::test::ZipMember> members;
  QString error;
  ASSERT_TRUE(tavrino::test::ReadZip(b.data(), members, error));
  QByteArray doc;
  for (const auto& m : members)
    if (m.Name == "word/document.xml") doc = m.Data;
  EXPECT_EQ(doc.count("<w:tcBorders>"), 9);
  EXPECT_TRUE(doc.contains("<w:tcBorders><w:left w:val=\"single\" w:sz=\"6\" w:color=\"00FF00\"/><w:top w:val=\"nil\"/>"))
      << doc.constData();
}

// The grid lines between inner cells, which write no borders of their own, come from the table's inside
// borders: they are there without an outer border too, and a cell whose colour differs from them writes its own.
TEST_F(TableExport, DocXGridLinesBetweenInnerCellsKeepTheirColour) {
  const QByteArray red = "FF0000", blue = "0000FF", green = "00FF00";
  auto inside = [](const QByteArray& hex) {
    QByteArray s;
    for (const char* side : {"insideH", "insideV"})
      s += QByteArray("<w:") + side + " w:val=\"single\" w:sz=\"6\" w:color=\"" + hex + "\"/>";
    return s;
  };
  const struct {
    const char* Name;
    TRVTableBorderStyle CellStyle;
    TRVStyleLength BorderWidth;
    TColor CellColor, CellLight;  // of the table
    TColor OwnColor, OwnLight;    // of the middle cell
    QByteArray Inside;            // the table's inside borders
    QByteArray Middle;            // the colour of the middle cell's own borders, or empty for none
  } cases[] = {
      {"no outer border", rvtbColor, 0, clRed, clNone, clNone, clNone, inside(red), {}},
      {"no outer border, two-colour style of one colour", rvtbLoweredColor, 0, clRed, clRed, clNone, clNone,
       inside(red), {}},
      {"own colour as the outer border's", rvtbColor, 1, clRed, clNone, clBlue, clNone, inside(red), blue},
      {"own colour as the grid's", rvtbColor, 1, clRed, clNone, clRed, clNone, inside(red), {}},
      {"own light colour as the outer border's", rvtbRaisedColor, 1, clRed, clRed, clNone, clLime, inside(red),
       green},
      {"own colour without an outer border", rvtbColor, 0, clRed, clNone, clBlue, clNone, inside(red), blue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    v.Clear();
    v.AddNL(QStringLiteral("before"), 0, 0);
    TRVTableItemInfo* t = Add(3, 3, {"a", "b", "c", "d", "e", "f", "g", "h", "i"});
    t->SetBorderStyle(rvtbColor);
    t->SetBorderWidth(c.BorderWidth);
    t->SetBorderColor(clBlue);
    t->SetBorderLightColor(clLime);
    t->SetCellBorderStyle(c.CellStyle);
    t->SetCellBorderWidth(1);
    t->SetCellBorderColor(c.CellColor);
    t->SetCellBorderLightColor(c.CellLight);
    t->Cells(1, 1)->FBorderColor = c.OwnColor;
    t->Cells(1, 1)->FBorderLightColor = c.OwnLight;
    Finish();
    const QByteArray xml = DocX();
    const QRegularExpression tblBorders(QStringLiteral("<w:tblBorders>(.*)</w:tblBorders>"));
    const QString table = tblBorders.match(QString::fromUtf8(xml)).captured(1);
    EXPECT_TRUE(table.endsWith(QString::fromUtf8(c.Inside))) << xml.constData();
    EXPECT_EQ(table.contains(QStringLiteral("<w:left ")), c.BorderWidth > 0);
    QList<QByteArray> cells;
    for (qsizetype at = xml.indexOf("<w:tc>"); at >= 0; at = xml.indexOf("<w:tc>", at + 1))
      cells << xml.mid(at, xml.indexOf("</w:tc>", at) - at);
    ASSERT_EQ(cells.size(), 9);
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(cells[i].contains("<w:tcBorders>"), i != 4 || !c.Middle.isEmpty()) << i;
    if (!c.Middle.isEmpty()) {
      EXPECT_TRUE(cells[4].contains("w:color=\"" + c.Middle + "\"")) << cells[4].constData();
    }
  }
}

// RTF colours go through the colour table: the cell shading and a colour border name their entries.
TEST_F(TableExport, RTFCellShadingAndBordersUseTheColourTable) {
  TRVTableItemInfo* t = Add(1, 2, {"red", "plain"});
  t->SetColor(clNone);
  t->SetCellBorderStyle(rvtbColor);
  t->SetCellBorderWidth(1);
  t->SetCellBorderColor(0x00FF00);
  t->SetCellColor(0x0000FF, 0, 0);
  Finish();
  const QByteArray rtf = RTF();
  const QRegularExpression table(QStringLiteral("\\{\\\\colortbl;([^}]*)\\}"));
  const QStringList colors = table.match(QString::fromLatin1(rtf)).captured(1).split(u';', Qt::SkipEmptyParts);
  auto index = [&](const char* rgb) { return colors.indexOf(QLatin1String(rgb)) + 1; };
  const int red = index("\\red255\\green0\\blue0"), green = index("\\red0\\green255\\blue0");
  ASSERT_GT(red, 0) << rtf.constData();
  ASSERT_GT(green, 0);
  const QByteArray def = RowDefinitions(rtf).first();
  EXPECT_EQ(def.count("\\clcbpat"), 1) << def.constData();
  EXPECT_TRUE(def.contains("\\clcbpat" + QByteArray::number(red)));
  EXPECT_EQ(def.count("\\brdrs\\brdrw15\\brdrcf" + QByteArray::number(green)), 8);
  EXPECT_TRUE(def.startsWith("\\trowd\\trgaph"));
}

TEST_F(TableExport, HTMLSpansPercentAndEmptyCells) {
  TRVTableItemInfo* t = Add(3, 2, {"wide", "", "tall", "a", "", ""});
  t->MergeCells(0, 0, 2, 1, false);
  t->MergeCells(1, 0, 1, 2, false);
  t->SetBestWidth(-50);
  Finish();
  const struct {
    const char* Name;
    bool CSS;
    TRVSaveOptions Options;
    const char* EmptyCell;
  } cases[] = {
      {"classic", false, {}, "<br>\r\n</td>"},
      {"css", true, {}, "<br>\r\n</td>"},
      {"xhtml", true, {rvsoXHTML}, "<br />\r\n</td>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QByteArray html = HTML(c.Options, c.CSS);
    EXPECT_TRUE(html.contains("<table width=\"50%\" ")) << html.constData();
    EXPECT_EQ(html.count("colspan="), 1);
    EXPECT_TRUE(html.contains("colspan=2") || html.contains("colspan=\"2\""));
    EXPECT_EQ(html.count("rowspan="), 1);
    EXPECT_TRUE(html.contains("rowspan=2") || html.contains("rowspan=\"2\""));
    // Five cells: the covered slots are not written.
    EXPECT_EQ(html.count("<td"), 4);
    EXPECT_EQ(html.count("<tr"), 3);
    // The empty cell holds only the line break.
    const QRegularExpression emptyCell(QStringLiteral("<td[^>]*>") + QRegularExpression::escape(QLatin1String(c.EmptyCell)));
    EXPECT_TRUE(emptyCell.match(QString::fromLatin1(html)).hasMatch()) << html.constData();
  }
}

// The two-colour border styles name a colour for each side: the table's and each cell's style attribute
// hold a declaration a browser reads, light and dark sides in their places.
TEST_F(TableExport, CSSBordersOfTheTwoColourStylesNameEachSide) {
  TRVTableItemInfo* t = Add(1, 2, {"a", "b"});
  t->SetBorderWidth(1);
  t->SetBorderStyle(rvtbLoweredColor);
  t->SetBorderColor(clRed);
  t->SetBorderLightColor(clLime);
  t->SetCellBorderWidth(1);
  t->SetCellBorderStyle(rvtbRaisedColor);
  t->SetCellBorderColor(clBlack);
  t->SetCellBorderLightColor(clWhite);
  t->GetCell(0, 1)->FBorderColor = clBlue;
  Finish();
  const QByteArray html = HTML({}, true);
  EXPECT_TRUE(html.contains("style=\"border-color: #ff0000 #00ff00 #00ff00 #ff0000; border-style: solid;"))
      << html.constData();
  EXPECT_TRUE(html.contains("<td style=\"border-color : #ffffff #000000 #000000 #ffffff; border-style: solid;\">"))
      << html.constData();
  EXPECT_TRUE(html.contains("<td style=\"border-color : #ffffff #0000ff #0000ff #ffffff; border-style: solid;\">"))
      << html.constData();
}

// A table between two items of a numbered list ends the list; in XHTML, whose list items carry no number,
// the item after the table sets the list counter so it is not numbered 1 again.
TEST_F(TableExport, XHTMLListResumedAfterATableGoesOnCounting) {
  const int listNo = v.StyleSheet->ListStyles().Count();
  v.StyleSheet->ListStyles().Add()->Levels.Add()->ListType = rvlstDecimal;
  v.SetListMarkerInfo(-1, listNo, 0, 1, 0, false);
  v.AddNL(QStringLiteral("one"), 0, -1);
  Add(1, 1, {"cell"});
  v.SetListMarkerInfo(-1, listNo, 0, 1, 0, false);
  v.AddNL(QStringLiteral("two"), 0, -1);
  Finish();
  const QByteArray xhtml = HTML({rvsoXHTML}, true);
  static const QRegularExpression two(QStringLiteral("<li [^>]*counter-set: list-item 2[^>]*>two"));
  EXPECT_TRUE(two.match(QString::fromLatin1(xhtml)).hasMatch()) << xhtml.constData();
  EXPECT_EQ(xhtml.count("counter-set"), 1);
  const QByteArray html4 = HTML({}, true);
  EXPECT_TRUE(html4.contains("<li value=2")) << html4.constData();
}

TEST_F(TableExport, TextSeparatorsOnlyBetweenCellsAndRows) {
  TRVTableItemInfo* t = Add(2, 3, {"a", "", "c", "d", "", "f"});
  t->MergeCells(0, 0, 2, 1, false);
  SetCellText(t->Cells(0, 0), QStringLiteral("a"));
  t->SetTextColSeparator(QStringLiteral("|"));
  t->SetTextRowSeparator(QStringLiteral("/"));
  Finish();
  // The covered slot keeps its separator; no separator after the last slot or row.
  EXPECT_EQ(Text(), QStringLiteral("before\r\na||c/d||f\r\nafter"));
  // As 8-bit text in the document's code page too.
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  ASSERT_TRUE(v.SaveTextToStream(QString(), b, 80, false, false, 0));
  EXPECT_EQ(b.data(), QByteArray("before\r\na||c/d||f\r\nafter"));
}

// The note's own mark inside a table in the note's text shows the note's number, as it does outside the table:
// a cell alone would ask the viewer, which has only its "?" for marks it cannot place.
TEST_F(TableExport, ANotesMarkInATableInsideTheNoteShowsItsNumber) {
  auto note = std::make_unique<TRVFootnoteItemInfo>(v.RVData.get(), 0, 1, false);
  TRVNoteData* text = note->Document();
  text->AddItem(QString(), std::make_unique<TRVNoteReferenceItemInfo>(text));
  text->AddNLWTag(QStringLiteral(" noted"), 0, -1, int32_t{0});
  auto table = std::make_unique<TRVTableItemInfo>(1, 1, text);
  TRVTableCellData* cell = table->Cells(0, 0);
  cell->Clear();
  auto mark = std::make_unique<TRVNoteReferenceItemInfo>(cell);
  mark->ParaNo = 0;
  TRVNoteReferenceItemInfo* inCell = mark.get();
  cell->AddItem(QString(), std::move(mark));
  cell->AddNLWTag(QStringLiteral(" celled"), 0, -1, int32_t{0});
  text->AddItem(QString(), std::move(table));
  note->ParaNo = -1;
  v.RVData->AddItem(QString(), std::move(note));
  Finish();
  EXPECT_EQ(Text(), QStringLiteral("before1 [1 noted\r\n1 celled]\r\nafter"));
  EXPECT_EQ(inCell->GetPrintedText(cell), QStringLiteral("1"));
  for (const bool css : {false, true}) {
    const QByteArray html = HTML({}, css);
    EXPECT_TRUE(html.contains("1 celled")) << html.toStdString();
    EXPECT_FALSE(html.contains("? celled")) << html.toStdString();
  }
  const QByteArray footnotes = DocX(false, "word/footnotes.xml");
  EXPECT_EQ(footnotes.count("<w:footnoteRef/>"), 2) << footnotes.toStdString();
  EXPECT_LT(footnotes.indexOf("<w:footnoteRef/>", footnotes.indexOf("<w:tbl>")), footnotes.indexOf("celled"));
}

TEST_F(TableExport, TextOfSelectedCells) {
  TRVTableItemInfo* t = Add(3, 3, {"a", "b", "c", "d", "e", "f", "g", "h", "i"});
  t->SetTextColSeparator(QStringLiteral("|"));
  t->SetTextRowSeparator(QStringLiteral("/"));
  Finish();
  t->Select(1, 1, 1, 1);
  // Each row that wrote a cell ends with the row separator, the last one too.
  EXPECT_EQ(Text(true), QStringLiteral("e|f/h|i/"));
  // What a copy puts on the clipboard as text.
  EXPECT_EQ(RawUnicodeToString(v.RVData->GetSelTextR(true)), QStringLiteral("e|f/h|i/"));
}

// Cells selected inside a table are written by the forms that can write a part of a table (text above, RVF);
// RTF and DOCX write nothing of the table rather than the whole of it.
TEST_F(TableExport, RTFAndDocXOfSelectedCellsHoldNothingOfTheTable) {
  TRVTableItemInfo* t = Add(2, 2, {"a", "b", "c", "d"});
  Finish();
  t->Select(0, 0, 0, 0);
  const QByteArray rtf = RTF(true);
  EXPECT_FALSE(rtf.contains("\\cell")) << rtf.constData();
  EXPECT_FALSE(rtf.contains("before"));
  const QByteArray docx = DocX(true);
  EXPECT_FALSE(docx.contains("<w:tbl>")) << docx.constData();
  EXPECT_FALSE(docx.contains(">d<"));
  // The whole document still holds the table.
  EXPECT_TRUE(RTF().contains("\\cell"));
  EXPECT_TRUE(DocX().contains("<w:tbl>"));
}

// The rows' properties in DOCX: heading rows repeat, kept rows do not split (every row, when the table's rows may
// not split), a wanted height is the least, and a hidden table hides every row; the same rows in RTF.
TEST_F(TableExport, DocXRowPropertiesOfHeadingKeptTallAndHiddenRows) {
  const struct {
    const char* Name;
    int Headings;
    bool Hidden;
    std::vector<QByteArray> Rows;  // each row's properties, without <w:trPr>
    bool RowsSplit = true;
  } cases[] = {
      {"plain", 0, false, {"", "<w:cantSplit/>", "", "<w:cantSplit/>", "<w:trHeight w:val=\"450\" w:hRule=\"atLeast\"/>"}},
      {"two heading rows",
       2,
       false,
       {"<w:tblHeader/>", "<w:tblHeader/><w:cantSplit/>", "", "<w:cantSplit/>",
        "<w:trHeight w:val=\"450\" w:hRule=\"atLeast\"/>"}},
      {"hidden",
       1,
       true,
       {"<w:tblHeader/><w:hidden/>", "<w:cantSplit/><w:hidden/>", "<w:hidden/>", "<w:cantSplit/><w:hidden/>",
        "<w:trHeight w:val=\"450\" w:hRule=\"atLeast\"/><w:hidden/>"}},
      {"every row a heading row",
       9,
       false,
       {"<w:tblHeader/>", "<w:tblHeader/><w:cantSplit/>", "<w:tblHeader/>", "<w:tblHeader/><w:cantSplit/>",
        "<w:tblHeader/><w:trHeight w:val=\"450\" w:hRule=\"atLeast\"/>"}},
      {"rows that may not split",
       1,
       false,
       {"<w:tblHeader/><w:cantSplit/>", "<w:cantSplit/>", "<w:cantSplit/>", "<w:cantSplit/>",
        "<w:cantSplit/><w:trHeight w:val=\"450\" w:hRule=\"atLeast\"/>"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    v.Clear();
    v.AddNL(QStringLiteral("before"), 0, 0);
    TRVTableItemInfo* t = Add(5, 2, {"h0", "h0b", "h1", "h1b", "r2", "r2b", "r3", "r3b", "r4", "r4b"});
    t->SetHeadingRowCount(c.Headings);
    t->SetRowKeepTogether(true, 1);
    t->SetRowKeepTogether(true, 3);
    t->Cells(4, 1)->SetBestHeight(30);
    t->Hidden = c.Hidden;
    if (!c.RowsSplit) t->SetPrintOptions(t->PrintOptions() & ~rvtoRowsSplit);
    Finish();
    const QByteArray xml = DocX();
    std::vector<QByteArray> rows;
    const QRegularExpression tr(QStringLiteral("<w:tr>(?:<w:trPr>(.*?)</w:trPr>)?"));
    for (auto m = tr.globalMatch(QString::fromUtf8(xml)); m.hasNext();) rows.push_back(m.next().captured(1).toUtf8());
    EXPECT_EQ(rows, c.Rows) << xml.constData();
    // RTF: the heading rows carry \trhdr, the kept rows \trkeep, a hidden table hides each row's group.
    const QByteArray rtf = RTF();
    const QList<QByteArray> defs = RowDefinitions(rtf);
    ASSERT_EQ(defs.size(), 10) << "each row defined before and after its cells";
    for (int r = 0; r < 5; ++r) {
      EXPECT_EQ(defs[2 * r].contains("\\trhdr"), r < c.Headings) << "row " << r;
      EXPECT_EQ(defs[2 * r].contains("\\trkeep\\"), !c.RowsSplit || r == 1 || r == 3) << "row " << r;
    }
    EXPECT_EQ(rtf.count("{\\v\\pard\\intbl"), c.Hidden ? 5 : 0);
  }
}

// Background pictures of the table and its cells in HTML: saved beside the page, named by their kept file
// names relative to the page, or supplied by the owner; each asked for with the colour it lies on; only a
// visible background gets a URL.
TEST_F(TableExport, HTMLBackgroundPictureURLs) {
  const QString dir = tavrino::test::TempRoot() + QStringLiteral("/table-html-backgrounds/");
  auto png = [](QColor colour) {
    auto image = std::make_unique<TPngImage>();
    QImage q(4, 4, QImage::Format_RGB32);
    q.fill(colour);
    image->Assign(TBitmap(q));
    return image;
  };
  const auto tableImage = png(Qt::yellow), cellImage = png(Qt::cyan);
  TRVTableItemInfo* t = Add(1, 3, {"a", "b", "c"});
  t->SetColor(0x00DDEEFF);
  t->SetBackgroundImage(tableImage.get());
  t->SetBackgroundStyle(rvbsTiled);
  t->FBackgroundImageFileName = dir + QStringLiteral("pics\\table back.png");
  t->Cells(0, 1)->SetColor(0x00332211);
  t->SetCellBackgroundImage(cellImage.get(), 0, 1);
  t->SetCellBackgroundStyle(rvbsStretched, 0, 1);
  t->SetCellBackgroundImageFileName(dir + QStringLiteral("pics/cell&1.png"), 0, 1);
  t->SetCellBackgroundImage(cellImage.get(), 0, 2);
  t->SetCellBackgroundStyle(rvbsColor, 0, 2);  // a picture that is not shown
  Finish();
  std::vector<std::pair<int, TColor>> asked;  // item and colour of each question to the owner
  enum TOwner { None, Supplies, Declines };
  TOwner owner = None;
  v.OnHTMLSaveImage = [&](TCustomDaruZade*, TCustomRVData*, int itemNo, const QString&, TColor colour,
                          QString& location, bool& doDefault) {
    asked.emplace_back(itemNo, colour);
    if (owner == None) return;
    location = QStringLiteral("http://cdn/%1.png?a=1&b=2").arg(asked.size());
    doDefault = owner == Declines;
  };
  const struct {
    const char* Name;
    bool CSS;
    TRVSaveOptions Options;
    TOwner Owner;
    QByteArray Table, Cell;  // the URLs
    int Files;               // pictures written beside the page
  } cases[] = {
      {"saved", false, {}, None, "img1.png", "img2.png", 2},
      {"saved with css", true, {}, None, "img1.png", "img2.png", 2},
      {"kept names", false, {rvsoUseItemImageFileNames}, None, "pics/table back.png", "pics/cell&amp;1.png", 0},
      {"kept names with css", true, {rvsoUseItemImageFileNames}, None, "pics/table back.png", "pics/cell&amp;1.png",
       0},
      {"owner", false, {}, Supplies, "http://cdn/1.png?a=1&amp;b=2", "http://cdn/2.png?a=1&amp;b=2", 0},
      {"owner lets the default happen", false, {rvsoUseItemImageFileNames}, Declines, "pics/table back.png",
       "pics/cell&amp;1.png", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    asked.clear();
    owner = c.Owner;
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    ASSERT_TRUE(c.CSS ? v.SaveHTMLToStreamEx(b, dir, QStringLiteral("t"), QStringLiteral("img"), {}, {}, {}, c.Options)
                      : v.SaveHTMLToStream(b, dir, QStringLiteral("t"), QStringLiteral("img"), c.Options));
    const QString html = QString::fromUtf8(b.data());
    const QString tableTag = QRegularExpression(QStringLiteral("<table[^>]*>")).match(html).captured(0);
    const auto tds = QRegularExpression(QStringLiteral("<td[^>]*>")).globalMatch(html);
    QStringList cells;
    for (auto m = tds; m.hasNext();) cells << m.next().captured(0);
    ASSERT_EQ(cells.size(), 3) << html.toStdString();
    const QString tableURL = QString::fromUtf8(c.Table), cellURL = QString::fromUtf8(c.Cell);
    if (c.CSS) {
      EXPECT_TRUE(tableTag.contains(QStringLiteral("background-image: url('%1');").arg(tableURL))) << tableTag.toStdString();
      EXPECT_TRUE(cells[1].contains(QStringLiteral("background-image: url('%1');").arg(cellURL))) << cells[1].toStdString();
      EXPECT_TRUE(cells[1].contains(QStringLiteral("background-size: 100%; background-repeat: no-repeat;")));
      EXPECT_FALSE(html.contains(QStringLiteral(" background=")));
    } else {
      EXPECT_TRUE(tableTag.contains(QStringLiteral(" background=\"%1\"").arg(tableURL))) << tableTag.toStdString();
      EXPECT_TRUE(cells[1].contains(QStringLiteral(" background=\"%1\"").arg(cellURL))) << cells[1].toStdString();
      EXPECT_FALSE(html.contains(QStringLiteral("background-image")));
    }
    EXPECT_FALSE(cells[0].contains(QStringLiteral("background")));
    EXPECT_FALSE(cells[2].contains(QStringLiteral("background"))) << "the hidden picture gets no URL";
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), c.Files);
    // The owner is asked once for the table, on its colour, and once for the cell, on the cell's.
    EXPECT_EQ(asked, (std::vector<std::pair<int, TColor>>{{1, 0x00DDEEFF}, {1, 0x00332211}}));
  }
}

// A header on another style sheet (style 1 of 31 pt, style 2 of 17 pt, list 1 upper Roman "%0:s)"): a
// numbered paragraph in style 1, then a 1 x 2 table whose cell 0,0 holds text in style 2 and cell 0,1 a
// numbered paragraph of the same list.
struct THeaderOnAnotherSheet {
  THeaderOnAnotherSheet() {
    RVTableInitialize();
    Style->TextStyles().Items(1)->Size = 31;
    Style->TextStyles().Items(2)->Size = 17;
    Style->ListStyles().Add()->Levels.Add()->ListType = rvlstDecimal;
    TRVListLevel* roman = Style->ListStyles().Add()->Levels.Add();
    roman->ListType = rvlstUpperRoman;
    roman->FormatString = QStringLiteral("%0:s)");
    Header.SetListMarkerInfo(-1, 1, 0, 1, 0, false);
    Header.AddNL(QStringLiteral("numbered head"), 1, -1);
    auto table = std::make_unique<TRVTableItemInfo>(1, 2, &Header);
    SetCellText(table->Cells(0, 0), QStringLiteral("cell text"), 2);
    TRVTableCellData* listed = table->Cells(0, 1);
    listed->Clear();
    listed->SetListMarkerInfo(-1, 1, 0, 1, 0, false);
    listed->AddNL(QStringLiteral("numbered cell"), 2, -1);
    Header.AddItem(QString(), std::move(table));
  }
  std::unique_ptr<TRVStyle> Style = MakeImportStyle(3, 1);
  TImportRVData Header{Style.get()};
};

// Such a header comes out whole in the DOCX: the cells' texts in their own sizes, and both markers numbered
// against an upper-Roman list like their own; the main sheet has its earlier styles back afterwards.
TEST_F(TableExport, DOCXHeaderOnAnotherStyleSheetKeepsItsTableAndNumbering) {
  Finish();
  v.RTFOptions = v.RTFOptions | rvrtfSaveHeaderFooter;
  v.StyleSheet->ListStyles().Add()->Levels.Add()->ListType = rvlstDecimal;
  THeaderOnAnotherSheet other;
  v.RTFReadProperties().SetHeader(&other.Header, rvhftNormal);
  const int texts = v.StyleSheet->TextStyles().Count(), lists = v.StyleSheet->ListStyles().Count();
  const QByteArray head = DocX(false, "word/header.xml"), numbering = DocX(false, "word/numbering.xml");
  for (const char* text : {"numbered head", "cell text", "numbered cell"})
    EXPECT_TRUE(head.contains(text)) << text << "\n" << head.constData();
  EXPECT_EQ(head.count("<w:tc>"), 2) << head.constData();
  EXPECT_TRUE(head.contains("<w:sz w:val=\"34\"/>")) << "the cell's text in its own size";
  // The upper-Roman list's instance numbers both markers.
  const qsizetype romanAt = numbering.indexOf("<w:numFmt w:val=\"upperRoman\"/>");
  ASSERT_GE(romanAt, 0) << numbering.constData();
  const QRegularExpression abstractId(QStringLiteral("<w:abstractNum w:abstractNumId=\"(\\d+)\""));
  QString romanList;
  for (auto it = abstractId.globalMatch(QString::fromUtf8(numbering.left(romanAt))); it.hasNext();)
    romanList = it.next().captured(1);
  const QRegularExpression instance(
      QStringLiteral("<w:num w:numId=\"(\\d+)\"><w:abstractNumId w:val=\"%1\"/>").arg(romanList));
  const QString numId = instance.match(QString::fromUtf8(numbering)).captured(1);
  ASSERT_FALSE(numId.isEmpty()) << numbering.constData();
  EXPECT_EQ(head.count("<w:numId w:val=\"" + numId.toUtf8() + "\"/>"), 2) << head.constData();
  EXPECT_EQ(v.StyleSheet->TextStyles().Count(), texts);
  EXPECT_EQ(v.StyleSheet->ListStyles().Count(), lists);
}

// The copy itself: its marker numbers against a main-sheet list style like its own, not whichever list has
// its number there; the text of its table's cells takes main-sheet styles; and what the copy added to the
// main sheet goes again after the save.
TEST(HeaderFooterCopy, AMarkerAndATablesCellsTakeStylesOfTheMainSheet) {
  auto mainStyle = MakeImportStyle(1, 1);
  mainStyle->ListStyles().Add()->Levels.Add()->ListType = rvlstDecimal;
  TImportRVData body(mainStyle.get());
  body.AddNL(QStringLiteral("body"), 0, 0);
  THeaderOnAnotherSheet other;
  const int texts = mainStyle->TextStyles().Count(), lists = mainStyle->ListStyles().Count();
  {
    TRVHFSavingData saving(mainStyle.get());
    TCustomRVData* copy = saving.ProcessRVData(&other.Header, &body);
    ASSERT_NE(copy, &other.Header);
    ASSERT_EQ(copy->ItemCount(), 3);
    const auto* marker = dynamic_cast<const TRVMarkerItemInfo*>(copy->GetItem(0));
    ASSERT_TRUE(marker);
    ASSERT_TRUE(marker->ListNo >= 0 && marker->ListNo < mainStyle->ListStyles().Count());
    const TRVListLevel* level = mainStyle->ListStyles().Items(marker->ListNo)->Levels.Items(0);
    EXPECT_EQ(level->ListType, rvlstUpperRoman);
    EXPECT_EQ(level->FormatString, QStringLiteral("%0:s)"));
    EXPECT_EQ(mainStyle->TextStyles().Items(copy->GetItem(1)->StyleNo)->Size, 31);
    const auto* copied = dynamic_cast<TRVTableItemInfo*>(copy->GetItem(2));
    ASSERT_TRUE(copied);
    const int cellStyle = copied->Cells(0, 0)->GetItem(0)->StyleNo;
    ASSERT_LT(cellStyle, mainStyle->TextStyles().Count());
    EXPECT_EQ(mainStyle->TextStyles().Items(cellStyle)->Size, 17) << "the cell's text in its own size";
  }
  EXPECT_EQ(mainStyle->TextStyles().Count(), texts);
  EXPECT_EQ(mainStyle->ListStyles().Count(), lists);
}

}  // namespace tableexport
}  // namespace tavrino::rv::test
