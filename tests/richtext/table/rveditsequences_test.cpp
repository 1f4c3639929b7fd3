// Sequences of edits that generated editing runs found going wrong, replayed with the keys a user presses:
// in an open cell and, for the twin, in the main text. Undoing everything gives the document back and
// redoing everything the edited one, byte for byte, and the saved RVF loads into a fresh editor and saves
// the same.
#include <gtest/gtest.h>

#include <QBuffer>

#include "realinput.h"
#include "richtext/table/rvtablecommands.h"
#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

using tavrino::test::x11::Key;
using tavrino::test::x11::Type;

class RVGeneratedEdits : public RVTableEdit {
 protected:
  // "Alpha", a 2 x 2 table of "c00" .. "c11", "End".
  TRVTableItemInfo* Build() {
    data.AddNL("Alpha", 0, 0);
    auto table = std::make_unique<TRVTableItemInfo>(2, 2, &data);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) SetCellText(table->GetCell(r, c), QStringLiteral("c%1%2").arg(r).arg(c));
    TRVTableItemInfo* t = table.get();
    data.AddItem(QString(), std::move(table));
    data.AddNL("End", 0, 0);
    ed.Format();
    return t;
  }
  // Undo until nothing is left, then redo until nothing is left, as a user presses Ctrl+Z and Shift+Ctrl+Z: a
  // step of a cell runs once the posted request arrives, and the cell closes before the next.
  void UndoAll() {
    for (int i = 0; i < 500 && ed.UndoAction() != rvutNone; ++i) Step(false);
  }
  void RedoAll() {
    for (int i = 0; i < 500 && ed.RedoAction() != rvutNone; ++i) Step(true);
  }
  void Step(bool redo) {
    redo ? ed.Redo() : ed.Undo();
    Settle();
    data.DestroyInplaceEditor();
    Settle();
  }
  // The editor the keys go to: the open cell's, else the root.
  TCustomDaruZadeEdit* Inner() { return ed.GetTopLevelEditor(); }
  // The document saved, loaded into a fresh editor on the same style sheet and saved again.
  QByteArray Reloaded() {
    TEditor other(4, 3);
    other.SetStyle(ed.Style());
    QBuffer in;
    in.setData(ed.SaveRVF());
    in.open(QIODevice::ReadOnly);
    EXPECT_TRUE(other.LoadRVFFromStream(in));
    return other.SaveRVF();
  }
};

// The items as "text|style|paragraph style|options", for a message.
std::string Items(TCustomRVData& d) {
  QString s;
  for (int i = 0; i < d.ItemCount(); ++i)
    s += QStringLiteral("%1|%2|%3|%4\n")
             .arg(d.GetItem(i)->StyleNo >= 0 ? d.GetItemTextW(i) : QStringLiteral("<obj>"))
             .arg(d.GetItem(i)->StyleNo)
             .arg(d.GetItem(i)->ParaNo)
             .arg(d.GetItem(i)->ItemOptions);
  return s.toStdString();
}

// Where an item goes on in a paragraph with another paragraph style than the item before it; -1 when every
// paragraph has one style.
int MixedParagraphAt(TCustomRVData& d) {
  for (int i = 1; i < d.ItemCount(); ++i)
    if (!d.GetItem(i)->ParaStart(false) && d.GetItem(i)->ParaNo != d.GetItem(i - 1)->ParaNo) return i;
  return -1;
}

// A line break cut and pasted back into a paragraph given another style since: the pasted line takes the
// style of the paragraph it goes into, as a read into a document aligns the paragraph it begins in, so the
// saved RVF reads back with that style.
TEST_F(RVGeneratedEdits, ALineBreakPastedIntoAParagraphTakesItsStyle) {
  for (const bool inCell : {true, false})
    for (const bool rtf : {false, true}) {
      SCOPED_TRACE(std::string(inCell ? "in an open cell" : "in the main text") + (rtf ? ", RTF" : ", RVF"));
      data.Clear();
      TRVTableItemInfo* t = Build();
      if (inCell) {
        ASSERT_TRUE(OpenCell(t, 0, 0));
      } else {
        ed.Caret(2, 4);
      }
      Type(Inner(), "x");
      Key(Inner(), Qt::Key_Return, Qt::ShiftModifier);
      Key(Inner(), Qt::Key_Left, Qt::ShiftModifier);
      Key(Inner(), Qt::Key_X, Qt::ControlModifier);
      Settle();  // the cut is posted
      ed.ApplyParaStyle(1);
      if (rtf)
        Inner()->PasteRTF();
      else
        Inner()->PasteRVF();
      TCustomDaruZadeEdit* edited = Inner();
      ASSERT_EQ(edited == &ed, !inCell);
      EXPECT_EQ(MixedParagraphAt(*edited->RVData), -1) << Items(*edited->RVData);
      EXPECT_EQ(Reloaded(), ed.SaveRVF());
    }
}

// A paragraph style given to a cell that holds only hidden text (a row put above a row typed in with the hidden
// style, its cells taking that style) goes through the hidden editor that runs commands on cells: it adds no
// empty line to the cell on the way, so undo gives the start back and redo the styled table byte for byte.
TEST_F(RVGeneratedEdits, AStyleOverACellOfHiddenTextAddsNoLineAndIsRedone) {
  ed.StyleSheet->TextStyles().Items(3)->Options.Set(rvteoHidden, true);
  Build();
  auto* t = dynamic_cast<TRVTableItemInfo*>(data.GetItem(1));
  ASSERT_TRUE(t);
  const QByteArray start = ed.SaveRVF();
  ASSERT_TRUE(OpenCell(t, 1, 1));
  Inner()->SetCurTextStyleNo(3);
  Type(Inner(), "s");
  ASSERT_TRUE(RunTableCommand(ed, TRVTableCommand::InsertRowsAbove));
  Settle();
  ASSERT_EQ(t->RowCount(), 3);
  // The new cell under the typed one holds one empty hidden item; the style goes to the selected cell.
  t->Select(1, 1, 0, 0);
  ed.ApplyParaStyle(2);
  TCustomRVData* cell = t->GetCell(1, 1)->GetRVData();
  EXPECT_EQ(cell->ItemCount(), 1) << Items(*cell);
  EXPECT_EQ(cell->GetItem(0)->StyleNo, 3);
  EXPECT_EQ(cell->GetItem(0)->ParaNo, 2);
  const QByteArray end = ed.SaveRVF();
  UndoAll();
  EXPECT_EQ(ed.SaveRVF(), start);
  RedoAll();
  EXPECT_EQ(ed.SaveRVF(), end);
}

}  // namespace
}  // namespace tavrino::rv::test
