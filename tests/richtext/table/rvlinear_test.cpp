// Linear character positions through items and table cells, and the viewer's edit-control messages on them.
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <array>

#include "../edit/rvedithost.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/table/rvtable.h"
#include "richtext/viewer/rvlinear.h"
#include "rvtablehost.h"

using namespace tavrino::rv;

namespace {

using tavrino::rv::test::SetCellText;
using tavrino::rv::test::TEditor;

// Holds one editor and its document, and turns linear positions into values a test can compare. A
// linear position counts characters from the start of the text, with LineBreakLength positions for
// a break; a tree position is a container, an item number and an offset, which starts at 1 in a
// text item. Tests fill data, call ed.Format(), then read through Range and Selection or the EM
// calls.
class Linear : public ::testing::Test {
 protected:
  void SetUp() override { RVTableInitialize(); }
  // "a", a table of one row holding cells, "b".
  TRVTableItemInfo* TableBetween(const QStringList& cells) {
    data.AddNL("a", 0, 0);
    auto table = std::make_unique<TRVTableItemInfo>(1, int(cells.size()), &data);
    for (int c = 0; c < cells.size(); ++c) SetCellText(table->GetCell(0, c), cells[c]);
    // Taken before the move: the document owns the table afterwards, so the returned pointer is
    // good only while the item stays there.
    TRVTableItemInfo* t = table.get();
    data.AddItem(QString(), std::move(table));
    data.AddNL("b", 0, 0);
    ed.Format();
    return t;
  }
  // A negative length reads to the end of the text. The second number is a length here, whereas
  // EMSetSel and EMGetTextRange take an end position.
  QString Range(int start, int length) {
    QString text;
    GetLinearTextRange(ed, start, length, text);
    return text;
  }
  // Gives the anchor and a signed length, so a selection made backwards has a negative second
  // value.
  std::pair<int, int> Selection() {
    int start = 0, length = 0;
    GetLinearSelection(ed, start, length);
    return {start, length};
  }

  TEditor ed;
  // Bound to the editor's own document, so it must stay declared after ed.
  TRVEditRVData& data = ed.Data();
};

TEST_F(Linear, ParagraphsCountTheirCharactersAndALineBreakBetween) {
  data.AddNL("abc", 0, 0);
  ed.Format();
  ed.Caret(0, 3);
  EXPECT_EQ(Selection(), std::make_pair(2, 0)) << "the caret after b";

  data.Clear();
  data.AddNL("ab", 0, 0);
  data.AddNL("cd", 0, 0);
  ed.Format();
  ed.Caret(1, 1);
  // Two characters of "ab" and one break come first: 2 + 1 = 3.
  EXPECT_EQ(Selection(), std::make_pair(3, 0)) << "the start of cd";
  EXPECT_EQ(Range(0, 5), "ab\rcd");
  EXPECT_EQ(Range(1, 3), "b\rc");
  EXPECT_EQ(Range(2, -1), "\rcd");
  EXPECT_EQ(Range(1, 0), "");
  EXPECT_EQ(Range(0, 99), "ab\rcd") << "a range past the end stops there";
  EXPECT_EQ(Range(9, 2), "");
  // The anchor after "c" is 3 + 1 = 4 and the moving end after "a" is 1, hence the length 1 - 4 =
  // -3.
  ed.Select(1, 2, 0, 2);
  EXPECT_EQ(Selection(), std::make_pair(4, -3)) << "made backwards";
}

TEST_F(Linear, ATableGivesALineBreakBeforeEachCellAndOneAfter) {
  TableBetween({"x", "y"});
  // By index: a 0, breaks 1 and 2, x 3, break 4, y 5, breaks 6 and 7, b 8. Of the two breaks after
  // "a", one ends the paragraph and one precedes the first cell; of the two after "y", one closes
  // the table and one starts the paragraph of "b".
  EXPECT_EQ(Range(0, -1), "a\r\rx\ry\r\rb");
  EXPECT_EQ(GetRVDataLinearLength(&data), 10) << "with the document's own first line break";
  EXPECT_EQ(Range(3, 3), "x\ry");
  EXPECT_EQ(Range(6, 2), "\r\r");

  // Each linear index maps to a position and back.
  TRVTableItemInfo* t = static_cast<TRVTableItemInfo*>(data.GetItem(1));
  struct Case {
    int linear;
    TCustomRVData* rvData;
    // In a text item offset 1 is before the first character; for the table item itself, offset 1
    // is the place after it, as linear 7 shows.
    int itemNo, offs;
  } cases[] = {
      {0, &data, 0, 1}, {1, &data, 0, 2},         {3, t->GetCell(0, 0), 0, 1}, {4, t->GetCell(0, 0), 0, 2},
      {5, t->GetCell(0, 1), 0, 1}, {6, t->GetCell(0, 1), 0, 2}, {7, &data, 1, 1},  {8, &data, 2, 1},
      {9, &data, 2, 2},
  };
  for (const Case& c : cases) {
    int pos = c.linear, offs = -1, itemNo = -1;
    TCustomRVData* target = nullptr;
    ASSERT_TRUE(LinearToRVDataPos(&data, pos, offs, itemNo, target)) << c.linear;
    EXPECT_EQ(target, c.rvData) << c.linear;
    EXPECT_EQ(itemNo, c.itemNo) << c.linear;
    EXPECT_EQ(offs, c.offs) << c.linear;
    int back = 0;
    ASSERT_TRUE(GetLinearPosition(&data, c.rvData, back, c.offs, c.itemNo)) << c.linear;
    // GetLinearPosition also counts the break before the document's first paragraph, which
    // LinearToRVDataPos leaves out, so one break is taken off before comparing.
    EXPECT_EQ(back - LineBreakLength, c.linear) << "and back";
  }
  // The text has 9 characters, so 9 is the position after "b"; 11 also exceeds the 10 that
  // includes the document's first break.
  int pos = 11, offs = 0, itemNo = 0;
  TCustomRVData* target = nullptr;
  EXPECT_FALSE(LinearToRVDataPos(&data, pos, offs, itemNo, target)) << "past the end";
}

TEST_F(Linear, APictureIsOneSpaceAndATabATab) {
  data.AddNL("a", 0, 0);
  data.AddPictureEx("", std::make_unique<TBitmap>(2, 2), -1, rvvaBaseline);
  data.AddTab(0, -1);
  // Paragraph number -1 keeps the item in the paragraph of the one before, so no break is counted
  // between the four items.
  data.AddNL("b", 0, -1);
  ed.Format();
  EXPECT_EQ(Range(0, -1), "a \tb");
  // From after the picture to before "b": "a" and the picture make the start 2, and the tab is the
  // one position selected.
  ed.Select(1, 1, 3, 1);
  EXPECT_EQ(Selection(), std::make_pair(2, 1));
}

TEST_F(Linear, ACodePageItemCountsCharactersWhileItsOffsetsCountBytes) {
  ed.Text(1)->Unicode = false;  // the system code page, 936
  data.AddNL(QStringLiteral("显示"), 1, 0);
  data.AddNL(QStringLiteral("屏x"), 0, 0);
  ed.Format();
  // Two bytes for each of the two characters. The checks below need this, as byte and character
  // counts would otherwise agree.
  ASSERT_EQ(data.GetItemTextR(0).size(), 4);
  EXPECT_EQ(GetItemLinearLength(&data, 0), 3) << "2 characters and its line break";
  // The result is a number of bytes to pass over, not an offset starting at 1: one character gives
  // 2.
  EXPECT_EQ(LinearCharsToItemOffs(&data, 0, 1), 2);
  EXPECT_EQ(LinearCharsToItemOffs(&data, 0, 2), 4);
  EXPECT_EQ(LinearCharsToItemOffs(&data, 1, 1), 1) << "a Unicode item counts characters";
  EXPECT_EQ(Range(0, -1), QStringLiteral("显示\r屏x"));

  // Position 1 is after one two-byte character, so byte offset 2 + 1 = 3. Position 4 passes 2
  // characters, a break and 1 character, which is offset 2 in the Unicode item.
  ed.EMSetSel(1, 4);
  int s = -1, so = -1, e = -1, eo = -1;
  data.GetSelectionBounds(s, so, e, eo, true);
  EXPECT_EQ((std::array<int, 4>{s, so, e, eo}), (std::array<int, 4>{0, 3, 1, 2})) << "after 显: byte 3";
  EXPECT_EQ(Selection(), std::make_pair(1, 3)) << "and back in characters";
}

TEST_F(Linear, ARangeInOneCellOpensItsEditorWithItSelectedAcrossTwoCellsNothing) {
  TRVTableItemInfo* t = TableBetween({"xy", "zw"});
  ed.Caret(0, 1);
  // Here x is 3, y 4, the break 5, z 6, w 7. The two ends fall in different cells, so the caret
  // set above stays at 0 and no cell editor opens.
  ed.EMSetSel(4, 8);  // from inside "xy" to the end of "zw"
  EXPECT_EQ(Selection(), std::make_pair(0, 0)) << "nothing changed";
  int row = -1, col = -1;
  EXPECT_EQ(t->GetEditedCell(row, col), nullptr);

  ed.EMSetSel(3, 5);  // "xy"
  TCustomDaruZadeEdit* cellEditor = t->GetEditedCell(row, col);
  ASSERT_NE(cellEditor, nullptr);
  EXPECT_EQ(std::make_pair(row, col), std::make_pair(0, 0));
  EXPECT_EQ(cellEditor->GetSelText(), "xy");
  EXPECT_EQ(Selection(), std::make_pair(3, 2)) << "the chosen cell's selection";
  int start = -1, end = -1;
  // The end goes in the high 16 bits and the start in the low 16.
  EXPECT_EQ(ed.EMGetSel(&start, &end), 5 * 65536 + 3);
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(3, 5));

  // 7 is between "z" and "w" and 6 is before "z", so the anchor stays at 7 with length -1, while
  // EMGetSel puts the smaller position first.
  ed.EMSetSel(7, 6);  // backwards in the other cell
  cellEditor = t->GetEditedCell(row, col);
  ASSERT_NE(cellEditor, nullptr);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(Selection(), std::make_pair(7, -1));
  EXPECT_EQ(ed.EMGetSel(&start, &end), 7 * 65536 + 6) << "start < end";
  EXPECT_EQ(Range(0, -1), "a\r\rxy\rzw\r\rb") << "the edited cell's live content";
}

TEST_F(Linear, EMSetSelSelectsAllOrNothing) {
  data.AddNL("abc", 0, 0);
  data.AddNL("de", 0, 0);
  ed.Format();
  ed.EMSetSel(0, -1);
  EXPECT_EQ(ed.GetSelText(), "abc\r\nde");
  // "abc", one break and "de" make 6 positions, although GetSelText writes that break as two
  // characters.
  EXPECT_EQ(Selection(), std::make_pair(0, 6));
  // A negative start drops the selection, whatever the end is.
  ed.EMSetSel(-1, 5);
  EXPECT_FALSE(ed.SelectionExists());
  ed.EMSetSel(1, 5);
  EXPECT_EQ(ed.GetSelText(), "bc\r\nd");
  int start = -1;
  EXPECT_EQ(ed.EMGetSel(&start, nullptr), 5 * 65536 + 1) << "a null pointer is skipped";
  EXPECT_EQ(start, 1);
  // The anchor after "e" is 3 + 1 + 2 = 6 and the other end, after "a", is 1.
  ed.Select(1, 3, 0, 2);
  EXPECT_EQ(ed.EMGetSel(nullptr, nullptr), 6 * 65536 + 1) << "backwards: start < end";
}

TEST_F(Linear, EMGetTextRangeCopiesNoMoreThanTheBufferHolds) {
  data.AddNL("0123456789", 0, 0);
  ed.Format();
  std::array<char16_t, 5> small;
  small.fill(u'#');
  // Five units hold four characters and the closing zero; the returned count leaves the zero out.
  EXPECT_EQ(ed.EMGetTextRange(0, 10, small), 4);
  EXPECT_EQ(std::u16string(small.data(), 5), std::u16string(u"0123\0", 5));
  std::array<char16_t, 16> large;
  large.fill(u'#');
  EXPECT_EQ(ed.EMGetTextRange(3, -1, large), 7) << "cpMax < 0: to the end";
  EXPECT_EQ(std::u16string(large.data()), u"3456789");
  // Seven characters fill 0 to 6 and the zero is at 7, so index 8 must still hold the filler.
  EXPECT_EQ(large[8], u'#') << "nothing written past the zero";
  // The second argument is an end position: 2 to 4 gives two characters, not four.
  EXPECT_EQ(ed.EMGetTextRange(2, 4, large), 2);
  EXPECT_EQ(std::u16string(large.data()), u"23");
  EXPECT_EQ(ed.EMGetTextRange(0, 10, std::span<char16_t>()), 0) << "no buffer";
  std::array<char16_t, 1> one{u'#'};
  EXPECT_EQ(ed.EMGetTextRange(0, 10, one), 0);
  EXPECT_EQ(one[0], u'\0') << "room for the zero only";
}

TEST_F(Linear, WithTwoCharacterLineBreaksTheTextUsesCRLF) {
  LineBreakLength = 2;
  // LineBreakLength is global, so it is put back even when a failed assertion leaves the test
  // early; otherwise later tests would count with two.
  const auto reset = qScopeGuard([] { LineBreakLength = 1; });
  data.AddNL("ab", 0, 0);
  data.AddNL("cd", 0, 0);
  ed.Format();
  EXPECT_EQ(Range(0, -1), "ab\r\ncd");
  EXPECT_EQ(Range(0, 6), "ab\r\ncd");
  // The break takes positions 2 and 3, so 3 lies between CR and LF and reading moves on to "c" at
  // 4.
  EXPECT_EQ(Range(3, 1), "c") << "a start inside the line break starts after it";
  ed.Caret(1, 1);
  EXPECT_EQ(Selection(), std::make_pair(4, 0));
}

// Every linear position maps to a tree position and back; with CR LF breaks a position inside one is skipped.
void ExpectEveryPositionRoundTrips(TCustomRVData* data, const QString& all) {
  // Runs up to and including all.size(), the position after the last character.
  for (int p = 0; p <= all.size(); ++p) {
    // In "ab\r\ncd" this skips 3, which has no tree position of its own. The bounds on p keep both
    // lookups inside the string.
    if (p > 0 && p < all.size() && all[p - 1] == u'\r' && all[p] == u'\n') continue;
    int pos = p, offs = -1, itemNo = -1;
    TCustomRVData* target = nullptr;
    ASSERT_TRUE(LinearToRVDataPos(data, pos, offs, itemNo, target)) << p;
    int back = 0;
    ASSERT_TRUE(GetLinearPosition(data, target, back, offs, itemNo)) << p;
    EXPECT_EQ(back - LineBreakLength, p);
  }
}

TEST_F(Linear, ATableThatOpensTheDocumentHasNoLineBreakOfItsOwnBeforeIt) {
  auto table = std::make_unique<TRVTableItemInfo>(1, 2, &data);
  SetCellText(table->GetCell(0, 0), "x");
  SetCellText(table->GetCell(0, 1), "y");
  data.AddItem(QString(), std::move(table));
  data.AddNL("b", 0, 0);
  ed.Format();
  const QString all = Range(0, -1);
  // One break before "x" where a table after a paragraph shows two. The document's first break is
  // left out of the text as usual, which is why the length below is one break more.
  EXPECT_EQ(all, "\rx\ry\r\rb");
  EXPECT_EQ(GetRVDataLinearLength(&data), int(all.size()) + LineBreakLength);
  ExpectEveryPositionRoundTrips(&data, all);
  // mid() also cuts a range at the end of the string, so ranges running past the last character
  // compare equal too.
  for (int p = 0; p < all.size(); ++p)
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(Range(p, k), all.mid(p, k)) << p << " " << k;
}

TEST_F(Linear, WithTwoCharacterLineBreaksATableCountsTwoForEachBreak) {
  LineBreakLength = 2;
  const auto reset = qScopeGuard([] { LineBreakLength = 1; });
  TableBetween({"x", "yz"});
  const QString all = Range(0, -1);
  EXPECT_EQ(all, "a\r\n\r\nx\r\nyz\r\n\r\nb");
  EXPECT_EQ(GetRVDataLinearLength(&data), int(all.size()) + LineBreakLength);
  ExpectEveryPositionRoundTrips(&data, all);
  // "a", two breaks, "x" and another break take 1 + 4 + 1 + 2 = 8 positions, so "yz" is 8 to 10.
  ed.EMSetSel(8, 10);
  EXPECT_EQ(ed.GetSelText(), "yz");
  EXPECT_EQ(Selection(), std::make_pair(8, 2));
}

// Cells "x" and "p", a table nested in the second one with cells "q" and `last`, then "r" after it.
void FillWithANestedTable(TRVTableItemInfo* table, const char* last) {
  SetCellText(table->GetCell(0, 0), "x");
  TRVTableCellData* cell = table->GetCell(0, 1);
  SetCellText(cell, "p");
  auto inner = std::make_unique<TRVTableItemInfo>(1, 2, cell);
  SetCellText(inner->GetCell(0, 0), "q");
  SetCellText(inner->GetCell(0, 1), last);
  cell->AddItem(QString(), std::move(inner));
  cell->AddNL("r", 0, 0);
}

}  // namespace

// A table nested in a cell between two lines: every range of the text and every position round trip.
TEST_F(Linear, ATableNestedInACellCountsLikeATopLevelOne) {
  data.AddNL("a", 0, 0);
  auto table = std::make_unique<TRVTableItemInfo>(1, 2, &data);
  FillWithANestedTable(table.get(), "s");
  data.AddItem(QString(), std::move(table));
  data.AddNL("bc", 0, 0);
  ed.Format();
  const QString all = Range(0, -1);
  // The nested table has the same breaks inside "p" and "r" as a top-level one between paragraphs:
  // two before "q", one between its cells, two after "s".
  EXPECT_EQ(all, "a\r\rx\rp\r\rq\rs\r\rr\r\rbc");
  EXPECT_EQ(GetRVDataLinearLength(&data), int(all.size()) + LineBreakLength);
  for (int p = 0; p < all.size(); ++p)
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(Range(p, k), all.mid(p, k)) << p << " " << k;
  for (int p = 0; p <= all.size(); ++p) {
    int pos = p, offs = -1, itemNo = -1;
    TCustomRVData* target = nullptr;
    ASSERT_TRUE(LinearToRVDataPos(&data, pos, offs, itemNo, target)) << p;
    int back = 0;
    ASSERT_TRUE(GetLinearPosition(&data, target, back, offs, itemNo)) << p;
    EXPECT_EQ(back - LineBreakLength, p);
  }
}

// A range in a cell of a table nested in a closed cell selects there, in the editor (opening the cells) and in
// the viewer; one that ends after the nested table changes nothing.
TEST(LinearNested, ARangeInACellOfANestedTableSelectsItThere) {
  RVTableInitialize();
  // Two letters in the last inner cell let a case select only part of that cell's text.
  const auto fill = [](TRVTableItemInfo* table) { FillWithANestedTable(table, "st"); };
  TEditor ed;
  ed.Data().AddNL("a", 0, 0);
  auto table = std::make_unique<TRVTableItemInfo>(1, 2, &ed.Data());
  fill(table.get());
  ed.Data().AddItem(QString(), std::move(table));
  ed.Data().AddNL("bc", 0, 0);
  ed.Format();
  tavrino::rv::test::TTableViewer v;
  v.AddNL("a", 0, 0);
  fill(v.AddTable(1, 2));
  v.AddNL("bc", 0, 0);
  v.Format();

  // Both views go through the common base class, so the same positions are checked with and
  // without editing.
  for (TCustomDaruZade* view : {static_cast<TCustomDaruZade*>(&ed), static_cast<TCustomDaruZade*>(&v)}) {
    QString all;
    GetLinearTextRange(*view, 0, -1, all);
    ASSERT_EQ(all, "a\r\rx\rp\r\rq\rst\r\rr\r\rbc");
    struct Case {
      int start, end;
      const char* text;
    } cases[] = {{11, 12, "t"}, {8, 9, "q"}, {3, 4, "x"}, {14, 15, "r"}};
    for (const Case& c : cases) {
      view->EMSetSel(c.start, c.end);
      int start = -1, length = -1;
      GetLinearSelection(*view, start, length);
      EXPECT_EQ(std::make_pair(start, length), std::make_pair(c.start, c.end - c.start)) << c.text;
      EXPECT_EQ(view->GetSelText(), c.text);
    }
    // 12 is after "t" in the inner cell, while 13 is between the two breaks and belongs to the
    // outer cell, so the ends have different containers.
    view->EMSetSel(12, 13);  // from the end of "st" to after the nested table
    EXPECT_EQ(view->GetSelText(), "r") << "nothing changed";
  }
}
