// The flat ODT reader the LibreOffice read-back tests use, on a small document of tables: heading rows,
// spans and covered slots, repeated rows and cells, paragraphs, spaces and tabs of cell texts, and a nested
// table after the table holding it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "flatodt.h"
#include "testsupport.h"

namespace {

// Writes this XML to a temporary file, loads it through FlatOdt and compares the parsed tables
// with literals. One grid string checks texts and slot positions; a list of slots then checks
// spans and covered flags, which the string cannot show. Both count rows after repeats are
// expanded, so a row added to the XML shifts the indices in both.
const char kTables[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
    xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
    xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0">
 <office:body><office:text>
  <text:p>before</text:p>
  <table:table table:name="T1">
   <table:table-column table:number-columns-repeated="3"/>
   <table:table-header-rows>
    <table:table-row>
     <table:table-cell><text:p>标题</text:p></table:table-cell>
     <table:table-cell><text:p>H2<text:s text:c="2"/>x</text:p></table:table-cell>
     <table:table-cell><text:p><text:span>h</text:span>3</text:p></table:table-cell>
    </table:table-row>
   </table:table-header-rows>
   <table:table-row>
    <table:table-cell table:number-columns-spanned="2"><text:p>wide</text:p></table:table-cell>
    <table:covered-table-cell/>
    <table:table-cell><text:p>a<text:tab/>b</text:p></table:table-cell>
   </table:table-row>
   <table:table-row table:number-rows-repeated="2">
    <table:table-cell table:number-columns-repeated="3"><text:p>e</text:p></table:table-cell>
   </table:table-row>
   <table:table-row>
    <table:table-cell table:number-rows-spanned="2">
     <text:p>p1</text:p>
     <table:table table:name="T2"><table:table-row>
      <table:table-cell><text:p>in</text:p></table:table-cell>
     </table:table-row></table:table>
     <text:list><text:list-item><text:p>p2</text:p></text:list-item></text:list>
    </table:table-cell>
    <table:table-cell><text:p>x</text:p></table:table-cell>
    <table:table-cell><text:p>y</text:p></table:table-cell>
   </table:table-row>
   <table:table-row>
    <table:covered-table-cell/>
    <table:table-cell><text:p>u</text:p></table:table-cell>
    <table:table-cell/>
   </table:table-row>
  </table:table>
 </office:text></office:body>
</office:document>
)";

TEST(FlatOdtTables, ReadsTextsSpansCoveredSlotsAndNestedTables) {
  const QString file = tavrino::test::TempRoot() + QStringLiteral("/flatodt-tables.fodt");
  // QFile does not create missing directories, so the folder has to exist before the open.
  QDir().mkpath(tavrino::test::TempRoot());
  {
    // The scope closes the file, which flushes the buffered bytes before Load reads it.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kTables);
  }
  tavrino::test::FlatOdt odt;
  ASSERT_TRUE(odt.Load(file));
  ASSERT_EQ(odt.Tables.size(), 2u);
  const auto& t = odt.Tables[0];
  EXPECT_EQ(t.HeaderRows, 1);
  // Slots are joined by "|", rows by "/" and paragraphs by a line break. The last row, "|u|",
  // starts with a covered slot and ends with an empty cell, which look alike here. The nested "in"
  // stays out of its holder's text, while the list paragraph "p2" counts.
  EXPECT_EQ(t.Grid(), QStringLiteral("标题|H2  x|h3/wide||a\tb/e|e|e/e|e|e/p1\np2|x|y/|u|"));
  // Row 4 is the "p1" row: heading 0, "wide" 1, the repeated row 2 and 3. Slots (5,0) and (5,2)
  // tell covered from merely empty, and (3,2) is the last copy of a repeated cell in a repeated
  // row.
  const struct {
    int Row, Col, ColSpan, RowSpan;
    bool Covered;
  } expected[] = {
      {1, 0, 2, 1, false}, {1, 1, 1, 1, true}, {1, 2, 1, 1, false}, {4, 0, 1, 2, false},
      {5, 0, 1, 1, true},  {5, 2, 1, 1, false}, {3, 2, 1, 1, false},
  };
  for (const auto& s : expected) {
    const auto& cell = t.Rows[size_t(s.Row)][size_t(s.Col)];
    EXPECT_EQ(cell.ColSpan, s.ColSpan) << s.Row << "," << s.Col;
    EXPECT_EQ(cell.RowSpan, s.RowSpan) << s.Row << "," << s.Col;
    EXPECT_EQ(cell.Covered, s.Covered) << s.Row << "," << s.Col;
  }
  EXPECT_EQ(odt.Tables[1].Grid(), QStringLiteral("in")) << "the nested table comes after its holder";
  EXPECT_EQ(odt.Tables[1].HeaderRows, 0);
}

}  // namespace
