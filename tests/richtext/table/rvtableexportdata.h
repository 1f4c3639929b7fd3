#pragma once
// The tables the export read-back tests write (RTF, DOCX and HTML, each read by an independent program):
// spans across columns and rows, Chinese and Latin cell text, an empty cell, a percentage width and a
// nested table; and what a reader should find in them.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "flatodt.h"
#include "richtext/document/rvdata.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablestartup.h"

namespace tavrino::rv::test {

struct TExportedSpan {
  int Row, Col, ColSpan, RowSpan;
};
struct TExportedTable {
  QString Grid;  // cell texts, slots joined by "|", rows by "/", paragraphs of a cell by "\n"
  std::vector<TExportedSpan> Spans;
  int Rows, Cols;
};

inline bool HasChinese(const QString& text) {
  for (QChar c : text)
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
  return false;
}

// Texts with Chinese characters take chineseStyle, the others latinStyle.
inline void FillCell(TRVTableCellData* cell, const QStringList& paragraphs, int latinStyle, int chineseStyle) {
  cell->Clear();
  for (const QString& p : paragraphs) cell->AddNL(p, HasChinese(p) ? chineseStyle : latinStyle, 0);
}

// In document order, as a reader lists them: a nested table after the table holding it.
inline const std::vector<TExportedTable>& ExportedTables() {
  static const std::vector<TExportedTable> tables = {
      {QStringLiteral("中文标题 Title||右 Right/Latin|拉丁文|高 tall/左下||"), {{0, 0, 2, 1}, {1, 2, 1, 2}}, 3, 3},
      {QStringLiteral("外 outer\nend|右边 right"), {}, 1, 2},
      {QStringLiteral("内 in1/in2"), {}, 2, 1},
  };
  return tables;
}

// Adds the tables of ExportedTables() to the document, each after a paragraph of its own.
inline void AddExportedTables(TCustomRVData& d, int latinStyle, int chineseStyle) {
  RVTableInitialize();
  auto fill = [&](TRVTableItemInfo& t, const std::vector<QStringList>& cells) {
    for (int i = 0; i < int(cells.size()); ++i)
      if (TRVTableCellData* cell = t.Cells(i / t.ColCount(), i % t.ColCount()))
        FillCell(cell, cells[size_t(i)], latinStyle, chineseStyle);
  };
  d.AddNL(QStringLiteral("Spans"), latinStyle, 0);
  auto spans = std::make_unique<TRVTableItemInfo>(3, 3, &d);
  spans->SetCellBorderWidth(1);
  spans->SetBorderWidth(1);
  spans->SetCellBorderStyle(rvtbColor);
  spans->SetBorderStyle(rvtbColor);
  fill(*spans, {{"中文标题 Title"}, {}, {"右 Right"}, {"Latin"}, {"拉丁文"}, {"高 tall"}, {"左下"}, {}, {}});
  spans->MergeCells(0, 0, 2, 1, false);
  spans->MergeCells(1, 2, 1, 2, false);
  d.AddItem(QString(), std::move(spans));
  d.AddNL(QStringLiteral("Nested"), latinStyle, 0);
  auto outer = std::make_unique<TRVTableItemInfo>(1, 2, &d);
  outer->SetBestWidth(-50);
  fill(*outer, {{}, {"右边 right"}});
  TRVTableCellData* host = outer->Cells(0, 0);
  host->Clear();
  host->AddNL(QStringLiteral("外 outer"), chineseStyle, 0);
  auto inner = std::make_unique<TRVTableItemInfo>(2, 1, host);
  fill(*inner, {{"内 in1"}, {"in2"}});
  host->AddItem(QString(), std::move(inner));
  host->AddNL(QStringLiteral("end"), latinStyle, 0);
  d.AddItem(QString(), std::move(outer));
  d.AddNL(QStringLiteral("After the tables"), latinStyle, 0);
}

// What a reader made of the tables: their texts, and the spans with every slot they cover marked covered.
inline void ExpectExportedTables(const tavrino::test::FlatOdt& odt) {
  const std::vector<TExportedTable>& expected = ExportedTables();
  ASSERT_EQ(odt.Tables.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const tavrino::test::FlatOdt::Table& t = odt.Tables[i];
    const TExportedTable& e = expected[i];
    EXPECT_EQ(t.Grid(), e.Grid);
    ASSERT_EQ(int(t.Rows.size()), e.Rows);
    for (int r = 0; r < e.Rows; ++r) {
      ASSERT_EQ(int(t.Rows[size_t(r)].size()), e.Cols) << r;
      for (int c = 0; c < e.Cols; ++c) {
        const tavrino::test::FlatOdt::Cell& cell = t.Rows[size_t(r)][size_t(c)];
        int colSpan = 1, rowSpan = 1;
        bool covered = false;
        for (const TExportedSpan& s : e.Spans) {
          if (s.Row == r && s.Col == c) {
            colSpan = s.ColSpan;
            rowSpan = s.RowSpan;
          } else if (r >= s.Row && r < s.Row + s.RowSpan && c >= s.Col && c < s.Col + s.ColSpan) {
            covered = true;
          }
        }
        EXPECT_EQ(cell.Covered, covered) << r << "," << c;
        EXPECT_EQ(cell.ColSpan, colSpan) << r << "," << c;
        EXPECT_EQ(cell.RowSpan, rowSpan) << r << "," << c;
      }
    }
  }
}

}  // namespace tavrino::rv::test
