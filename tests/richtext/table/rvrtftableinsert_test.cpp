#include <gtest/gtest.h>

#include <QBuffer>

#include "../edit/rvedithost.h"
#include "richtext/document/rvmarker.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/table/rvtable.h"

namespace tavrino::rv::test {
namespace {

// Pasting RTF with a table and a list into the middle of a paragraph: the table and the numbered
// paragraph arrive as items of the editor, and one undo takes all of it back.
TEST(RTFTableInsert, TableAndListPastedIntoAParagraphUndoAndRedo) {
  RVTableInitialize();
  TEditor ed;
  ed.RTFReadProperties().SetTextStyleMode(rvrsAddIfNeeded);
  ed.RTFReadProperties().SetParaStyleMode(rvrsAddIfNeeded);
  ed.Data().AddNL(QStringLiteral("abcdef"), 0, 0);
  ed.Format();
  const QString before = ed.Dump();
  ed.Caret(0, 4);
  QBuffer buffer;
  buffer.setData(
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
      "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\leveljc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
      "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid1}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
      "one\\par\\trowd\\clvmgf\\cellx1000\\cellx2000\\pard\\intbl A\\cell B\\cell\\row"
      "\\trowd\\clvmrg\\cellx1000\\cellx2000\\pard\\intbl\\cell C\\cell\\row"
      "\\pard\\ls1\\fi-360\\li720 item\\par\\pard two}");
  buffer.open(QIODevice::ReadOnly);
  ASSERT_TRUE(ed.InsertRTFFromStreamEd(buffer));
  TRVTableItemInfo* table = nullptr;
  TRVMarkerItemInfo* marker = nullptr;
  for (int i = 0; i < ed.ItemCount(); ++i) {
    if (auto* t = dynamic_cast<TRVTableItemInfo*>(ed.Data().GetItem(i))) table = t;
    if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(ed.Data().GetItem(i))) marker = m;
  }
  ASSERT_TRUE(table) << ed.Dump().toStdString();
  EXPECT_EQ(table->RowCount(), 2);
  EXPECT_EQ(table->Cells(0, 0)->RowSpan(), 2);
  ASSERT_TRUE(marker) << ed.Dump().toStdString();
  EXPECT_GE(marker->ListNo, 0);
  // The pasted runs take styles of their own, so the text around them stays in items of its own.
  EXPECT_EQ(ed.Data().GetItemTextW(0), QStringLiteral("abc"));
  EXPECT_EQ(ed.Data().GetItemTextW(ed.ItemCount() - 1), QStringLiteral("def"));
  // Styles the paste added stay in the style sheet; the items go and come back.
  const QString after = ed.Dump();
  int groups = 0;
  for (; !ed.Data().UndoList->Empty(); ++groups) ed.Undo();
  EXPECT_EQ(ed.Dump(), before);
  for (int i = 0; i < groups; ++i) ed.Redo();
  EXPECT_EQ(ed.Dump(), after);
}

// Word's block merged both ways, pasted: every row arrives, the text of each cell in its own cell.
TEST(RTFTableInsert, BlockMergedBothWaysPastedKeepsItsRows) {
  RVTableInitialize();
  TEditor ed;
  ed.Data().AddNL(QStringLiteral("ab"), 0, 0);
  ed.Format();
  ed.Caret(0, 2);
  QBuffer buffer;
  buffer.setData(
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
      "\\trowd\\clmgf\\clvmgf\\cellx1000\\clmrg\\clvmgf\\cellx2000\\cellx3000\\pard\\intbl A\\cell\\cell C\\cell\\row"
      "\\trowd\\clmgf\\clvmrg\\cellx1000\\clmrg\\clvmrg\\cellx2000\\cellx3000\\pard\\intbl\\cell\\cell F\\cell\\row"
      "\\pard after\\par}");
  buffer.open(QIODevice::ReadOnly);
  ASSERT_TRUE(ed.InsertRTFFromStreamEd(buffer));
  TRVTableItemInfo* table = nullptr;
  for (int i = 0; i < ed.ItemCount() && !table; ++i) table = dynamic_cast<TRVTableItemInfo*>(ed.Data().GetItem(i));
  ASSERT_TRUE(table) << ed.Dump().toStdString();
  ASSERT_EQ(table->RowCount(), 2);
  ASSERT_EQ(table->ColCount(), 3);
  ASSERT_TRUE(table->Cells(0, 0) && table->Cells(0, 2) && table->Cells(1, 2));
  EXPECT_EQ(table->Cells(0, 0)->RowSpan(), 2);
  EXPECT_EQ(table->Cells(0, 0)->ColSpan(), 2);
  EXPECT_EQ(table->Cells(0, 0)->GetItemTextW(0), QStringLiteral("A"));
  EXPECT_EQ(table->Cells(0, 2)->GetItemTextW(0), QStringLiteral("C"));
  EXPECT_EQ(table->Cells(1, 2)->GetItemTextW(0), QStringLiteral("F"));
}

}  // namespace
}  // namespace tavrino::rv::test
