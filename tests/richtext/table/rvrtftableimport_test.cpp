/*
 * Feeds hand-written RTF and sample RTF files to the RTF reader and checks the tables that come
 * out: their grid, spans, cell text, padding, borders and colors. Most tests share a fixture
 * holding one style sheet, one document and one set of reader properties; a test reads into the
 * document, picks a table out of it and compares it slot by slot. Document and properties keep
 * their state within a test, so a test that reads several sources clears the document before each
 * further read. The last test reads into a viewer instead, paints the table into an image, saves
 * it and looks for its colors.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include "../format/rvrtfimporthost.h"
#include "platform/base/colors.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/table/rvrtftableimport.h"
#include "richtext/style/rvstyletemplate.h"
#include "richtext/table/rvtable.h"
#include "rvtablehost.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace {

// The helpers turn a document or cell into a short string, so a test can compare structure and
// text at once. None of them clears the document, so a test that reads twice has to do that
// itself.
class RTFTableImport : public ::testing::Test {
 protected:
  void SetUp() override { RVTableInitialize(); }

  TRVRTFErrorCode Read(const QByteArray& rtf) {
    QBuffer buffer;
    buffer.setData(rtf);
    buffer.open(QIODevice::ReadOnly);
    return props.ReadFromStream(buffer, &data, false);
  }
  // The n-th table of the document.
  TRVTableItemInfo* Table(int n = 0) {
    // The counter goes down only when the item is a table, because the && stops earlier for other
    // items. With n = 1 the first table lowers it to 0 and the second is returned. Past the last
    // table the result is null, which loops over all tables use as their end.
    for (int i = 0; i < data.ItemCount(); ++i)
      if (auto* t = dynamic_cast<TRVTableItemInfo*>(data.GetItem(i)); t && n-- == 0) return t;
    return nullptr;
  }
  static QString Text(TCustomRVData* d) {
    if (!d) return QStringLiteral("<none>");
    QString s;
    for (int i = 0; i < d->ItemCount(); ++i) {
      // The bar marks a new paragraph and is left out before the first item. Items with a negative
      // style aren't text and show as their style number, so a table followed by a paragraph reads
      // "<-60>|after".
      if (i > 0 && d->IsParaStart(i)) s += u'|';
      s += d->GetItemStyle(i) >= 0 ? d->GetItemTextW(i) : QStringLiteral("<%1>").arg(d->GetItemStyle(i));
    }
    return s;
  }
  QString CellText(TRVTableItemInfo* t, int r, int c) { return Text(t->Cells(r, c)); }
  // The first table of the RTF read, null (and a failure) when the read fails or makes none.
  TRVTableItemInfo* ReadTable(const QByteArray& rtf) {
    // These are EXPECT checks because a gtest ASSERT can't be used in a function that returns a
    // value. The caller has to assert the returned pointer before using it.
    EXPECT_EQ(Read(rtf), rtf_ec_OK);
    EXPECT_TRUE(Table());
    return Table();
  }

  // The document is built from this pointer, so the style sheet must be declared before it:
  // members are constructed in this order and destroyed in reverse.
  std::unique_ptr<TRVStyle> style = MakeImportStyle();
  TImportRVData data{style.get()};
  TRVRTFReaderProperties props;
};

// The closing \pard leaves the table, so "after" becomes an ordinary paragraph. Tests use it to
// see that the text following a table doesn't slip into the last cell.
QByteArray Doc(const QByteArray& body) { return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + body + "\\pard after\\par}"; }

// Single borders 10 twips wide on all four sides. In RTF a cell's properties come before the
// \cellx that ends its definition, so this goes in front of each \cellx it is meant for.
const QByteArray kBorders = "\\clbrdrl\\brdrs\\brdrw10\\clbrdrt\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10";

// The first row has its inner boundary at 1000 and the second row moves its own around that. At
// 999 or 1001 both rows still share one grid line and the table has two columns; at 1002 the
// boundary becomes a line of its own and makes a third.
TEST_F(RTFTableImport, BoundariesOneTwipApartShareAGridLineTwoTwipsMakeTwoColumns) {
  const struct {
    const char* Name;
    int SecondRowBoundary;
    int Cols;
  } cases[] = {{"same", 1000, 2}, {"1 twip", 1001, 2}, {"1 twip left", 999, 2}, {"2 twips", 1002, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    data.Clear();
    const QByteArray rtf =
        Doc("\\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell B\\cell\\row"
            "\\trowd\\cellx" + QByteArray::number(c.SecondRowBoundary) + "\\cellx2000\\pard\\intbl C\\cell D\\cell\\row");
    TRVTableItemInfo* t = ReadTable(rtf);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->RowCount(), 2);
    ASSERT_EQ(t->ColCount(), c.Cols);
    // One table item and one paragraph: the two rows were joined into a single table.
    EXPECT_EQ(Text(&data), "<-60>|after");
    if (c.Cols == 2) {
      EXPECT_EQ(CellText(t, 0, 0), "A");
      EXPECT_EQ(CellText(t, 1, 1), "D");
      // A near miss must not leave a sliver column behind, which would show as a span greater than
      // 1.
      for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 2; ++k) EXPECT_EQ(t->Cells(r, k)->ColSpan(), 1);
    } else {
      // 0, 1000, 1002, 2000: B spans the two right columns, C the two left ones.
      EXPECT_EQ(CellText(t, 0, 0), "A");
      EXPECT_EQ(CellText(t, 0, 1), "B");
      EXPECT_EQ(t->Cells(0, 1)->ColSpan(), 2);
      EXPECT_EQ(CellText(t, 1, 0), "C");
      EXPECT_EQ(t->Cells(1, 0)->ColSpan(), 2);
      EXPECT_EQ(CellText(t, 1, 2), "D");
    }
  }
}

// The left edges 0 and 720 and the cell ends 1000 and 2000 give three columns. In the first row A
// reaches from 0 to 1000 and so spans two of them; the second row starts at 720, which leaves the
// first column to a filler.
TEST_F(RTFTableImport, RowFurtherRightGetsABorderlessFillerAndNarrowRowsFillersAtTheirEnd) {
  const QByteArray rtf = Doc("\\trowd" + kBorders + "\\cellx1000" + kBorders + "\\cellx2000\\pard\\intbl A\\cell B\\cell\\row"
                             "\\trowd\\trleft720" + kBorders + "\\cellx1000" + kBorders + "\\cellx2000\\pard\\intbl C\\cell D\\cell\\row"
                             "\\trowd" + kBorders + "\\cellx1000\\pard\\intbl E\\cell\\row");
  TRVTableItemInfo* t = ReadTable(rtf);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->RowCount(), 3);
  ASSERT_EQ(t->ColCount(), 3);  // 0, 720, 1000, 2000
  EXPECT_EQ(CellText(t, 0, 0), "A");
  EXPECT_EQ(t->Cells(0, 0)->ColSpan(), 2);
  EXPECT_TRUE(t->Cells(0, 0)->VisibleBorders().IsAllEqual(true));
  TRVTableCellData* filler = t->Cells(1, 0);
  ASSERT_TRUE(filler);
  // The filler is a real cell with no text and no visible borders, unlike a slot covered by a
  // span, which has no cell at all.
  EXPECT_EQ(Text(filler), "");
  EXPECT_TRUE(filler->VisibleBorders().IsAllEqual(false));
  EXPECT_EQ(filler->ColSpan(), 1);
  EXPECT_EQ(CellText(t, 1, 1), "C");
  EXPECT_EQ(CellText(t, 1, 2), "D");
  // The third row ends at 1000: a filler covers the rest.
  EXPECT_EQ(CellText(t, 2, 0), "E");
  ASSERT_TRUE(t->Cells(2, 2));
  EXPECT_TRUE(t->Cells(2, 2)->VisibleBorders().IsAllEqual(false));
}

// Spans: a wider later row gives the rows above one filler, merge flags span cells, and a row that every
// cell above spans wholly is dropped.
TEST_F(RTFTableImport, SpansOfRowsAndColumns) {
  // What one slot of the grid should hold. The spans default to 1, so a case spells them out only
  // for merged cells and fillers.
  struct CellWant {
    int Row, Col;
    const char* Text;  // null: the slot is covered by a merged cell
    int RowSpan = 1, ColSpan = 1;
  };
  // Only the slots listed in a case are checked. In the first case the boundary at 2000 appears in
  // the third row only, so the two rows above get one filler at 0,1 that is two rows high, and
  // slot 1,1 is covered by it. In the last case three rows are read but two expected, since both
  // cells of the middle one continue the cells above.
  const struct {
    const char* Name;
    QByteArray Rows;
    int RowCount, ColCount;
    std::vector<CellWant> Cells;
  } cases[] = {
      {"wider later row",
       "\\trowd\\cellx1000\\pard\\intbl A\\cell\\row\\trowd\\cellx1000\\pard\\intbl B\\cell\\row"
       "\\trowd\\cellx1000\\cellx2000\\pard\\intbl C\\cell D\\cell\\row",
       3, 2, {{0, 1, "", 2, 1}, {1, 1, nullptr}, {2, 1, "D"}}},
      {"vertical and horizontal merges",
       "\\trowd\\clvmgf\\cellx1000\\clmgf\\cellx2000\\clmrg\\cellx3000\\pard\\intbl A\\cell B\\cell\\cell\\row"
       "\\trowd\\clvmrg\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl\\cell C\\cell D\\cell\\row",
       2, 3, {{0, 0, "A", 2, 1}, {1, 0, nullptr}, {0, 1, "B", 1, 2}, {1, 1, "C"}, {1, 2, "D"}}},
      // Word's form of a block merged both ways: every covered cell carries both flags.
      {"block merged both ways",
       "\\trowd\\clmgf\\clvmgf\\cellx1000\\clmrg\\clvmgf\\cellx2000\\cellx3000\\pard\\intbl A\\cell\\cell C\\cell\\row"
       "\\trowd\\clmgf\\clvmrg\\cellx1000\\clmrg\\clvmrg\\cellx2000\\cellx3000\\pard\\intbl\\cell\\cell F\\cell\\row"
       "\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl G\\cell H\\cell I\\cell\\row",
       3, 3, {{0, 0, "A", 2, 2}, {0, 1, nullptr}, {1, 0, nullptr}, {1, 1, nullptr}, {0, 2, "C"}, {1, 2, "F"},
              {2, 0, "G"}, {2, 1, "H"}, {2, 2, "I"}}},
      {"block merged both ways over three rows at the right",
       "\\trowd\\cellx1000\\clmgf\\clvmgf\\cellx2000\\clmrg\\clvmgf\\cellx3000\\pard\\intbl A\\cell B\\cell\\cell\\row"
       "\\trowd\\cellx1000\\clmgf\\clvmrg\\cellx2000\\clmrg\\clvmrg\\cellx3000\\pard\\intbl D\\cell\\cell\\cell\\row"
       "\\trowd\\cellx1000\\clmgf\\clvmrg\\cellx2000\\clmrg\\clvmrg\\cellx3000\\pard\\intbl G\\cell\\cell\\cell\\row",
       3, 3, {{0, 0, "A"}, {0, 1, "B", 3, 2}, {1, 0, "D"}, {1, 1, nullptr}, {2, 0, "G"}, {2, 2, nullptr}}},
      {"one wide cell above two continuations",
       "\\trowd\\clvmgf\\cellx2000\\cellx3000\\pard\\intbl A\\cell C\\cell\\row"
       "\\trowd\\clvmrg\\cellx1000\\clvmrg\\cellx2000\\cellx3000\\pard\\intbl\\cell\\cell F\\cell\\row",
       2, 3, {{0, 0, "A", 2, 2}, {1, 0, nullptr}, {1, 1, nullptr}, {0, 2, "C"}, {1, 2, "F"}}},
      {"row spanned wholly from above",
       "\\trowd\\clvmgf\\cellx1000\\clvmgf\\cellx2000\\pard\\intbl A\\cell B\\cell\\row"
       "\\trowd\\clvmrg\\cellx1000\\clvmrg\\cellx2000\\pard\\intbl\\cell\\cell\\row"
       "\\trowd\\cellx1000\\cellx2000\\pard\\intbl C\\cell D\\cell\\row",
       2, 2, {{0, 0, "A"}, {0, 1, "B"}, {1, 0, "C"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    data.Clear();
    TRVTableItemInfo* t = ReadTable(Doc(c.Rows));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->RowCount(), c.RowCount);
    // The wrong row count is already reported; going on to the next case avoids asking for slots
    // in rows that don't exist and still runs the remaining cases.
    if (t->RowCount() != c.RowCount) continue;
    ASSERT_EQ(t->ColCount(), c.ColCount);
    for (const CellWant& want : c.Cells) {
      SCOPED_TRACE(testing::Message() << want.Row << "," << want.Col);
      TRVTableCellData* cell = t->Cells(want.Row, want.Col);
      if (!want.Text) {
        EXPECT_FALSE(cell);
        continue;
      }
      ASSERT_TRUE(cell);
      EXPECT_EQ(Text(cell), QString::fromUtf8(want.Text));
      EXPECT_EQ(cell->RowSpan(), want.RowSpan);
      EXPECT_EQ(cell->ColSpan(), want.ColSpan);
    }
  }
}

TEST_F(RTFTableImport, PaddingSpacingAndBorderWidths) {
  // With the style sheet in twips the lengths in the RTF can be compared with the table's
  // properties as they are.
  style->ConvertToDifferentUnits(rvstuTwips);
  // The row gives padding for the left and right sides only, 100 twips each, where the unit code 3
  // stands for twips. The results below follow these values and not the 108 of \trgaph.
  const QByteArray row = "\\trowd\\trgaph108\\trpaddl100\\trpaddr100\\trpaddfl3\\trpaddfr3" + kBorders +
                         "\\cellx1000" + kBorders + "\\cellx2000\\pard\\intbl x\\cell y\\cell\\row";
  for (bool single : {true, false}) {
    SCOPED_TRACE(single);
    data.Clear();
    // With a single padding both directions get the same value: 50 is the mean of the four sides
    // 100, 100, 0 and 0. Otherwise the horizontal padding stays 100 and the vertical 0. The
    // properties outlive a read, so each pass sets this anew.
    props.SetUseSingleCellPadding(single);
    TRVTableItemInfo* t = ReadTable(Doc(row + row + row));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->CellHPadding(), single ? 50 : 100);
    EXPECT_EQ(t->CellVPadding(), single ? 50 : 0);
    // No spacing given: cells and table borders overlap; equal widths drop the table border.
    EXPECT_EQ(t->CellBorderWidth(), 10);
    EXPECT_EQ(t->CellHSpacing(), -10);
    EXPECT_EQ(t->CellVSpacing(), -10);
    EXPECT_EQ(t->BorderWidth(), 0);
    EXPECT_EQ(t->CellBorderStyle(), rvtbColor);
    // The grid width less twice the padding.
    EXPECT_EQ(t->Cells(0, 0)->BestWidth(), single ? 900 : 800);
  }
}

// The paragraph made for an indented table follows the document's Normal template, as every paragraph the
// read makes without a template of its own does.
TEST_F(RTFTableImport, AnIndentedTablesParagraphFollowsNormal) {
  // A document that reports style templates as in use. It is separate from the fixture's document
  // but works on the same style sheet, which is where the results are looked up.
  struct TTemplateData : TImportRVData {
    using TImportRVData::TImportRVData;
    bool UseStyleTemplates() override { return true; }
  } doc(style.get());
  TRVStyleTemplate* normal = style->StyleTemplates().Add();
  normal->SetName("Normal");
  // The sheet has to recognize this template as its Normal one before the read, or the last check
  // would prove nothing.
  ASSERT_EQ(style->StyleTemplates().NormalStyleTemplate(), normal);
  // The paragraph style that exists beforehand has no template, so a template found on the table's
  // paragraph must come from the read.
  ASSERT_EQ(style->ParaStyles().Items(0)->StyleTemplateId, -1);
  // The read needs to be able to add styles: the indent is checked through the paragraph style
  // that the table's ParaNo points to.
  props.SetTextStyleMode(rvrsAddIfNeeded);
  props.SetParaStyleMode(rvrsAddIfNeeded);
  QBuffer buffer;
  buffer.setData(Doc("\\trowd\\trleft720\\cellx3000\\pard\\intbl x\\cell\\row"));
  buffer.open(QIODevice::ReadOnly);
  ASSERT_EQ(props.ReadFromStream(buffer, &doc, true), rtf_ec_OK);
  const TCustomRVItemInfo* table = nullptr;
  for (int i = 0; i < doc.ItemCount(); ++i)
    if (doc.GetItem(i)->StyleNo == rvsTable) table = doc.GetItem(i);
  ASSERT_TRUE(table);
  const TParaInfo& para = *style->ParaStyles().Items(table->ParaNo);
  // The table's \trleft720 has become the left indent of its paragraph. The sheet isn't switched
  // to twips here, so the value is converted before it is compared.
  EXPECT_EQ(style->GetAsTwips(para.LeftIndent), 720);
  EXPECT_EQ(para.StyleTemplateId, normal->GetId());
}

TEST_F(RTFTableImport, NestedTableGoesIntoItsCell) {
  // The inner cell's text comes first, at level \itap2, and its row definition only afterwards, in
  // \nesttableprops before \nestrow. The inner table can therefore be built only once its row
  // ends, and it has to land in the outer cell that is still open.
  const QByteArray rtf = Doc(
      "\\trowd\\cellx3000\\pard\\intbl outer"
      "\\par\\itap2 inner\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\nestrow}"
      "\\pard\\intbl\\itap1 \\cell\\row");
  TRVTableItemInfo* t = ReadTable(rtf);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->RowCount(), 1);
  TRVTableCellData* cell = t->Cells(0, 0);
  TRVTableItemInfo* inner = nullptr;
  for (int i = 0; i < cell->ItemCount(); ++i)
    if (auto* it = dynamic_cast<TRVTableItemInfo*>(cell->GetItem(i))) inner = it;
  ASSERT_TRUE(inner) << Text(cell).toStdString();
  EXPECT_EQ(CellText(inner, 0, 0), "inner");
  // Only the start is compared, so the test doesn't fix what stands in the cell after the text.
  EXPECT_TRUE(Text(cell).startsWith("outer"));
}

// A row marked as the table's last ends the table: a row that follows at once starts a new table, whatever
// its first cell holds.
TEST_F(RTFTableImport, LastRowEndsTheTable) {
  // The last case is the counterpart of the others: the same kind of rows without \lastrow stay
  // one table. In the expected strings "/B" is an empty cell followed by B, and "B|C" is one cell
  // with two paragraphs.
  const struct {
    const char* Name;
    QByteArray Body;
    QList<QStringList> Tables;  // each table's rows, cells joined by '/'
  } cases[] = {
      {"last row, then a row", "\\trowd\\cellx1000\\lastrow\\pard\\intbl A\\cell\\row\\trowd\\cellx2000\\pard\\intbl B\\cell\\row",
       {{"A"}, {"B"}}},
      {"next table's first cell empty",
       "\\trowd\\cellx1000\\lastrow\\pard\\intbl A\\cell\\row\\trowd\\cellx1000\\cellx2000\\pard\\intbl\\cell B\\cell\\row",
       {{"A"}, {"/B"}}},
      {"next table's first cell has two paragraphs",
       "\\trowd\\cellx1000\\lastrow\\pard\\intbl A\\cell\\row\\trowd\\cellx1000\\pard\\intbl B\\par C\\cell\\row",
       {{"A"}, {"B|C"}}},
      {"last row of two", "\\trowd\\cellx1000\\pard\\intbl A\\cell\\row\\trowd\\cellx1000\\lastrow\\pard\\intbl B\\cell\\row"
       "\\trowd\\cellx1000\\pard\\intbl C\\cell\\row",
       {{"A", "B"}, {"C"}}},
      {"no last row", "\\trowd\\cellx1000\\pard\\intbl A\\cell\\row\\trowd\\cellx1000\\pard\\intbl B\\cell\\row", {{"A", "B"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    data.Clear();
    ASSERT_EQ(Read(Doc(c.Body)), rtf_ec_OK);
    QList<QStringList> tables;
    for (int n = 0; TRVTableItemInfo* t = Table(n); ++n) {
      QStringList rows;
      for (int r = 0; r < t->RowCount(); ++r) {
        QStringList cells;
        for (int k = 0; k < t->ColCount(); ++k) cells << CellText(t, r, k);
        rows << cells.join(u'/');
      }
      tables << rows;
    }
    EXPECT_EQ(tables, c.Tables);
    // The text behind the tables must still be a paragraph of its own, also after a table closed
    // by \lastrow.
    EXPECT_TRUE(Text(&data).endsWith("|after")) << Text(&data).toStdString();
  }
}

// The cells have no borders in the RTF, so the first read can show that the table is told to hide
// its grid lines. The second read uses the same RTF with tables ignored.
TEST_F(RTFTableImport, IgnoreTablesAndAutoHideGridLines) {
  const QByteArray rtf = Doc("\\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell B\\cell\\row");
  props.SetAutoHideTableGridLines(true);
  ASSERT_EQ(Read(rtf), rtf_ec_OK);
  ASSERT_TRUE(Table());
  EXPECT_TRUE(Table()->Options() & rvtoHideGridLines);
  data.Clear();
  props.SetIgnoreTables(true);
  ASSERT_EQ(Read(rtf), rtf_ec_OK);
  EXPECT_FALSE(Table());
  // With tables ignored there is no table item, but the cell text still arrives, now directly in
  // the document.
  EXPECT_TRUE(Text(&data).contains("A")) << Text(&data).toStdString();
}

// Tables the writer broke: their text stays in the document, nothing crashes. (The reader itself drops
// the text an unclosed group leaves open and the text before a \row.)
TEST_F(RTFTableImport, MalformedTablesKeepTheirText) {
  // Ok tells whether the read should report success. Only the source cut inside a row should fail,
  // and even then the finished cell A must be in the document; B isn't expected because its cell
  // was never closed. The huge numbers are the limits of a 32-bit signed integer, so arithmetic on
  // cell edges and padding is tried at both ends of the range.
  const struct {
    const char* Name;
    QByteArray Rtf;
    bool Ok;
    QStringList Words;
  } cases[] = {
      {"cut inside a row", "{\\rtf1\\ansi\\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell B", false, {"A"}},
      {"no boundaries", "{\\rtf1\\ansi\\trowd\\pard\\intbl A\\cell B\\cell\\row\\pard after\\par}", true, {"A", "B"}},
      {"boundaries going back",
       "{\\rtf1\\ansi\\trowd\\cellx2000\\cellx1000\\cellx1000\\pard\\intbl A\\cell B\\cell C\\cell\\row\\pard after\\par}", true,
       {"A", "B", "C"}},
      {"more cells than boundaries",
       "{\\rtf1\\ansi\\trowd\\cellx1000\\pard\\intbl A\\cell B\\cell C\\cell\\row\\pard after\\par}", true, {"A", "B", "C"}},
      {"left edge past the cells", "{\\rtf1\\ansi\\trowd\\trleft5000\\cellx1000\\pard\\intbl A\\cell\\row\\pard after\\par}",
       true, {"A"}},
      {"huge numbers",
       "{\\rtf1\\ansi\\trowd\\trleft-2147483648\\trgaph2147483647\\trpaddl2147483647\\trpaddfl3\\trspdt2147483647\\trspdft3"
       "\\cellx2147483647\\clvmrg\\clmrg\\cellx-2147483648\\pard\\intbl A\\cell B\\cell\\row\\pard after\\par}",
       true, {"A", "B"}},
      {"merge flags without a main cell",
       "{\\rtf1\\ansi\\trowd\\clvmrg\\cellx1000\\clmrg\\cellx2000\\pard\\intbl A\\cell B\\cell\\row\\pard after\\par}", true,
       {"A", "B"}},
      {"cells without a table", "{\\rtf1\\ansi A\\cell B\\cell\\row C\\par}", true, {"A", "B", "C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    data.Clear();
    const TRVRTFErrorCode code = Read(c.Rtf);
    EXPECT_EQ(code == rtf_ec_OK, c.Ok) << int(code);
    // The text of the document and of all its table cells goes into one string, because these
    // cases fix only that the words survive, not whether they end up in a cell or outside a table.
    QString all = Text(&data);
    for (int i = 0; i < data.ItemCount(); ++i)
      if (auto* t = dynamic_cast<TRVTableItemInfo*>(data.GetItem(i)))
        for (int r = 0; r < t->RowCount(); ++r)
          for (int k = 0; k < t->ColCount(); ++k)
            if (t->Cells(r, k)) all += u'[' + Text(t->Cells(r, k)) + u']';
    // The comparison is case sensitive, so the "a" of the closing "after" can't pass for the word
    // "A".
    for (const QString& word : c.Words) EXPECT_TRUE(all.contains(word)) << all.toStdString();
  }
}

// LibreOffice's export of a 3 x 3 table whose first column merges two rows and whose second row merges
// two columns; the third cell of the first row is yellow.
TEST_F(RTFTableImport, LibreOfficeMergedTable) {
  QFile file(tavrino::test::DataPath(QStringLiteral("rtf/document.rtf")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  ASSERT_EQ(Read(file.readAll()), rtf_ec_OK);
  TRVTableItemInfo* t = Table();
  ASSERT_TRUE(t);
  ASSERT_EQ(t->RowCount(), 3);
  ASSERT_EQ(t->ColCount(), 3);
  EXPECT_EQ(CellText(t, 0, 0), "A1 and A2");
  EXPECT_EQ(t->Cells(0, 0)->RowSpan(), 2);
  EXPECT_EQ(CellText(t, 0, 1), "B1");
  EXPECT_EQ(CellText(t, 0, 2), "C1");
  // TColor keeps red in its lowest byte, so 0x00FFFF is full red and green, which is yellow; read
  // as RGB it would be cyan.
  EXPECT_EQ(t->Cells(0, 2)->Color(), TColor(0x00FFFF));
  EXPECT_EQ(t->Cells(0, 1)->Color(), clNone);
  EXPECT_FALSE(t->Cells(1, 0));
  EXPECT_EQ(CellText(t, 1, 1), "B2 and C2");
  EXPECT_EQ(t->Cells(1, 1)->ColSpan(), 2);
  EXPECT_EQ(CellText(t, 2, 0), "A3");
  EXPECT_TRUE(t->Cells(2, 2));
  // Seven of the nine slots hold a cell: 1,0 is covered by the tall cell above it and 1,2 by the
  // wide cell to its left.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (t->Cells(r, c)) {
        EXPECT_TRUE(t->Cells(r, c)->VisibleBorders().IsAllEqual(true)) << r << c;
      }
}

// Every merged shape of the tables LibreOffice writes (from its own document, from the .docx it saved and from
// HTML) arrives as written: src/merged.fodt names each table by the paragraph before it; a merged cell holds
// its letter, every other cell "r<row>c<col>".
TEST_F(RTFTableImport, LibreOfficeMergedShapes) {
  // A merged area given by its top left slot and its size. The cell object is expected at that
  // slot only, and the other slots of the area must be empty.
  struct TBlock {
    int Row, Col, RowSpan, ColSpan;
    const char* Text;
  };
  // The order matters: the tables read are matched to this list by position, and the name before
  // each table then confirms the match.
  const struct {
    const char* Name;
    int Rows, Cols;
    std::vector<TBlock> Blocks;
  } tables[] = {
      {"Block2x2TopLeft", 3, 3, {{0, 0, 2, 2, "M"}}},
      {"WideAboveTwo", 3, 3, {{0, 0, 1, 2, "W"}}},
      {"Block2x2Middle", 4, 4, {{1, 1, 2, 2, "M"}}},
      {"Block2x2Right", 3, 4, {{0, 2, 2, 2, "M"}}},
      {"Block3x2Bottom", 4, 3, {{1, 1, 3, 2, "M"}}},
      {"TallAndWide", 3, 3, {{0, 2, 3, 1, "V"}, {2, 0, 1, 2, "H"}}},
      {"TwoBlocks", 4, 4, {{0, 0, 2, 2, "P"}, {2, 2, 2, 2, "Q"}}},
  };
  // All three files must give the same tables, so one list of expectations serves them all.
  for (const char* file : {"rtf/merged.rtf", "rtf/merged-docx.rtf", "rtf/merged-html.rtf"}) {
    SCOPED_TRACE(file);
    data.Clear();
    QFile in(tavrino::test::DataPath(QString::fromLatin1(file)));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_EQ(Read(in.readAll()), rtf_ec_OK);
    QStringList names;
    std::vector<TRVTableItemInfo*> read;
    // The loop starts at 1 because each table's name is taken from the item just before it.
    for (int i = 1; i < data.ItemCount(); ++i)
      if (auto* t = dynamic_cast<TRVTableItemInfo*>(data.GetItem(i))) {
        names << data.GetItemTextW(i - 1);
        read.push_back(t);
      }
    // A missing or extra table would shift every later comparison, so the test stops here and
    // prints the names it found.
    ASSERT_EQ(read.size(), std::size(tables)) << names.join(u' ').toStdString();
    for (size_t n = 0; n < read.size(); ++n) {
      const auto& want = tables[n];
      SCOPED_TRACE(want.Name);
      EXPECT_EQ(names[qsizetype(n)], QString::fromLatin1(want.Name));
      TRVTableItemInfo* t = read[n];
      ASSERT_EQ(t->RowCount(), want.Rows);
      ASSERT_EQ(t->ColCount(), want.Cols);
      for (int r = 0; r < want.Rows; ++r)
        for (int c = 0; c < want.Cols; ++c) {
          SCOPED_TRACE(testing::Message() << r << "," << c);
          const TBlock* block = nullptr;
          // Finds the merged area this slot lies in, if any. For Block2x2Middle the slot 1,2 is
          // inside rows 1 to 2 and columns 1 to 2 but isn't the top left one, so no cell may be
          // there; slot 0,0 lies in no area and must hold "r0c0".
          for (const TBlock& b : want.Blocks)
            if (r >= b.Row && r < b.Row + b.RowSpan && c >= b.Col && c < b.Col + b.ColSpan) block = &b;
          TRVTableCellData* cell = t->Cells(r, c);
          if (block && (block->Row != r || block->Col != c)) {
            EXPECT_FALSE(cell);
            continue;
          }
          ASSERT_TRUE(cell);
          EXPECT_EQ(Text(cell), block ? QString::fromLatin1(block->Text) : QStringLiteral("r%1c%2").arg(r).arg(c));
          EXPECT_EQ(cell->RowSpan(), block ? block->RowSpan : 1);
          EXPECT_EQ(cell->ColSpan(), block ? block->ColSpan : 1);
        }
    }
  }
}

// For people to look at: LibreOffice's merged table as the viewer shows it.
TEST(RTFTableImportPicture, LibreOfficeMergedTable) {
  TTableViewer v(600, 60);
  v.Color = clWhite;
  QFile file(tavrino::test::DataPath(QStringLiteral("rtf/document.rtf")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QBuffer buffer;
  buffer.setData(file.readAll());
  buffer.open(QIODevice::ReadOnly);
  TRVRTFReaderProperties props;
  ASSERT_EQ(props.ReadFromStream(buffer, v.RVData.get(), false), rtf_ec_OK);
  int tableNo = -1;
  for (int i = 0; i < v.ItemCount() && tableNo < 0; ++i)
    if (v.RVData->GetItemStyle(i) == rvsTable) tableNo = i;
  ASSERT_GE(tableNo, 0);
  // Only the table: the rest of the document goes.
  v.RVData->DeleteItems(tableNo + 1, v.ItemCount() - tableNo - 1);
  v.RVData->DeleteItems(0, tableNo);
  // Word's borders overlap: the cells reach one border width out of the table's box.
  v.LeftMargin = v.TopMargin = 4;
  // The layout has to be made after the deletions and the margins, since the painting below draws
  // what was formatted.
  v.Format();
  QImage image(600, 60, QImage::Format_RGB32);
  image.fill(ToQRgb(v.Color));
  TCanvas canvas(&image);
  v.RVData->PaintTo(canvas, QRect(), false, false, false, false, true, 0, 0, 0, v.ItemCount() - 1);
  // The picture is saved before its colors are checked, so it can be looked at even when those
  // checks fail.
  ASSERT_TRUE(image.save(tavrino::test::OutputPath(QStringLiteral("rtf_import_table.png"))));
  bool yellow = false, black = false;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // The mask drops the alpha byte. Unlike TColor, a QImage pixel has red in the high byte, so
      // the yellow cell is 0xFFFF00 here.
      yellow = yellow || (image.pixel(x, y) & 0xFFFFFF) == 0xFFFF00;
      black = black || (image.pixel(x, y) & 0xFFFFFF) == 0;
    }
  EXPECT_TRUE(yellow);
  EXPECT_TRUE(black);
}

}  // namespace
}  // namespace tavrino::rv::test
