// Editing beside a table: what a deletion or Enter leaves next to it is a paragraph the editor can keep and RTF
// can carry.
#include <gtest/gtest.h>

#include <QTest>

#include "richtext/document/rvmarker.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablestartup.h"
#include "../edit/rvedithost.h"

namespace tavrino::rv::test {
namespace {

TEST(RVTableEdges, TheEmptyTextOfAListParagraphBeforeATableStaysWhenASelectionEndsAtTheTable) {
  TEditor ed;
  TRVEditRVData& data = ed.Data();
  // A marker followed by the table itself is no paragraph the editor can keep: a later layout of the cell or
  // document would put the empty text back without an undo step.
  AddNumberedList(*ed.StyleSheet);
  RVTableInitialize();
  data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  data.AddNL("", 0, -1);
  data.AddItem(QString(), std::make_unique<TRVTableItemInfo>(1, 1, &data));
  data.AddNL("beta", 0, 0);
  for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
    SCOPED_TRACE(key);
    ed.Format();
    ed.Select(1, 1, 2, 0);
    data.ChangeCaret(false, false, false, false);
    QTest::keyClick(&ed, key);
    ASSERT_EQ(data.ItemCount(), 4) << ed.Dump().toStdString();
    EXPECT_EQ(data.GetItemStyle(0), rvsListMarker);
    EXPECT_EQ(data.GetItemStyle(1), 0);
    EXPECT_FALSE(data.IsParaStart(1));
    EXPECT_EQ(data.GetItemStyle(2), rvsTable);
  }
}

TEST(RVTableEdges, ShiftEnterBesideABreakLineOrATableMakesTheParagraphEnterMakes) {
  TEditor ed;
  TRVEditRVData& data = ed.Data();
  // Neither has lines of its own: a line break there would continue their paragraph, which RTF cannot carry.
  RVTableInitialize();
  struct TCase {
    const char* Name;
    bool Table;
    int Offs;
  };
  const TCase cases[] = {
      {"after a break line", false, 1},
      {"before a break line", false, 0},
      {"after a table", true, 1},
      {"before a table", true, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QByteArray results[2];
    for (const bool shift : {false, true}) {
      data.Clear();
      data.AddNL("ab", 0, 0);
      if (c.Table)
        data.AddItem(QString(), std::make_unique<TRVTableItemInfo>(1, 1, &data));
      else
        data.AddBreakEx(1, rvbsLine, clNone);
      data.AddNL("cd", 0, 0);
      ed.Format();
      ed.Caret(1, c.Offs);
      data.ChangeCaret(false, false, false, false);
      const QByteArray before = ed.SaveRVF();
      QTest::keyClick(&ed, Qt::Key_Return, shift ? Qt::ShiftModifier : Qt::KeyboardModifiers());
      ASSERT_EQ(data.ItemCount(), 4) << ed.Dump().toStdString();
      results[shift] = ed.SaveRVF();
      ASSERT_NE(before, results[shift]);
      ExpectUndoRedo(ed, before, results[shift]);
    }
    EXPECT_EQ(results[true], results[false]);
  }
}

}  // namespace
}  // namespace tavrino::rv::test
