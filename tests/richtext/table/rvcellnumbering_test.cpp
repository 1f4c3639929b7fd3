// List numbers inside a table that an edit before the table renumbers: the cells that show them are laid out
// again with the paragraphs up to them, so each marker gets the width of its new number, as a whole layout
// would give it, after the edit and after its undo and redo.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>

#include "richtext/document/rvmarker.h"
#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

class RVCellNumbering : public ::testing::Test {
 public:
  void SetUp() override { RVTableInitialize(); }

  // "x", or a picture as wide as given (a paragraph of list 0 when numbered), then a 1 x 1 table whose cell holds ten paragraphs "p" of
  // list 0; nested: that table stands in the cell of another 1 x 1 table. Laid out.
  void Build(bool numbered, bool nested, int pictureWidth = 0) {
    AddNumberedList(*ed.StyleSheet);
    if (numbered) data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
    if (pictureWidth > 0)
      data.AddPictureEx("wide", Picture(pictureWidth, 10), numbered ? -1 : 0, rvvaBaseline);
    else
      data.AddNL(QStringLiteral("x"), 0, numbered ? -1 : 0);
    TCustomRVData* holder = &data;
    std::unique_ptr<TRVTableItemInfo> outer;
    if (nested) {
      outer = std::make_unique<TRVTableItemInfo>(1, 1, &data);
      holder = outer->Cells(0, 0);
      holder->Clear();
    }
    auto table = std::make_unique<TRVTableItemInfo>(1, 1, holder);
    Cell = table->Cells(0, 0);
    Cell->Clear();
    for (int i = 0; i < 10; ++i) {
      Cell->SetListMarkerInfo(-1, 0, 0, 1, 0, false);
      Cell->AddNL(QStringLiteral("p"), 0, -1);
    }
    Table = table.get();
    holder->AddItem(QString(), std::move(table));
    if (outer) data.AddItem(QString(), std::move(outer));
    ed.Format();
  }
  // The document's lines and the table's layout down into the cell.
  QString Laid() {
    QString s = Lines(data);
    for (int i = 0; i < data.ItemCount(); ++i)
      if (auto* t = dynamic_cast<TRVTableItemInfo*>(data.GetItem(i))) s += QStringLiteral("\n") + TableLayout(*t, "");
    return s;
  }
  // The layout the step left equals the layout of the same items laid out afresh.
  void ExpectLaidOutAsAWhole(const char* when) {
    const QString edited = Laid();
    data.Format(true);
    EXPECT_EQ(edited.toStdString(), Laid().toStdString()) << when;
  }
  // The numbers the cell's markers show.
  QStringList CellNumbers() {
    QStringList out;
    for (int i = 0; i < Cell->ItemCount(); ++i)
      if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(Cell->GetItem(i))) out << marker->DisplayString;
    return out;
  }

  TEditor ed{4, 3};
  TRVEditRVData& data = ed.Data();
  TRVTableItemInfo* Table = nullptr;
  TRVTableCellData* Cell = nullptr;
};

TEST_F(RVCellNumbering, NumbersRenumberedInALaterCellAreLaidOutWithTheirNewWidths) {
  struct Case {
    const char* name;
    bool numbered;  // "x" starts as a list paragraph
    std::function<void(RVCellNumbering&)> edit;
    const char* ninth;  // the number the cell's ninth paragraph shows after the edit
    int pictureWidth = 0;  // the first paragraph is a picture this wide instead of "x"
  } cases[] = {
      {"list style applied to x", false,
       [](RVCellNumbering& f) {
         f.ed.Caret(0, 1);
         f.ed.ApplyListStyle(0, 0, 1, false);
       },
       "10."},
      {"lists removed from x", true,
       [](RVCellNumbering& f) {
         f.ed.Caret(1, 1);
         f.ed.RemoveLists();
       },
       "9."},
      {"Backspace deleting the marker of x", true,
       [](RVCellNumbering& f) {
         f.ed.Caret(1, 1);
         QTest::keyClick(&f.ed, Qt::Key_Backspace);
       },
       "9."},
      // A picture wider than the editor sets the document's width, so the edit asks for a whole reformat.
      {"Backspace deleting the marker of a picture wider than the editor", true,
       [](RVCellNumbering& f) {
         f.ed.Caret(1, 0);
         QTest::keyClick(&f.ed, Qt::Key_Backspace);
       },
       "9.", 400},
      {"list style applied to a picture wider than the editor", false,
       [](RVCellNumbering& f) {
         f.ed.Caret(0, 0);
         f.ed.ApplyListStyle(0, 0, 1, false);
       },
       "10.", 400},
      {"lists removed from a picture wider than the editor", true,
       [](RVCellNumbering& f) {
         f.ed.Caret(1, 0);
         f.ed.RemoveLists();
       },
       "9.", 400},
  };
  for (const bool nested : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (nested ? ", the table nested in another" : ""));
      ed.Clear();
      data.Clear();
      ed.StyleSheet->ListStyles().Clear();
      Build(c.numbered, nested, c.pictureWidth);
      const QStringList numbersBefore = CellNumbers();
      ASSERT_EQ(numbersBefore.size(), 10);
      const QByteArray before = ed.SaveRVF();

      c.edit(*this);
      const QByteArray after = ed.SaveRVF();
      ASSERT_NE(after, before);
      ASSERT_EQ(CellNumbers()[8], c.ninth);
      ExpectLaidOutAsAWhole("after the edit");

      ed.Undo();
      EXPECT_EQ(ed.SaveRVF(), before);
      EXPECT_EQ(CellNumbers(), numbersBefore);
      ExpectLaidOutAsAWhole("after undo");

      ed.Redo();
      EXPECT_EQ(ed.SaveRVF(), after);
      EXPECT_EQ(CellNumbers()[8], c.ninth);
      ExpectLaidOutAsAWhole("after redo");
    }
}


// A list applied in an open cell renumbers the same list's paragraphs after the table, which the whole document
// is laid out again for: the document keeps its caret on the table and the cell stays open, each time.
TEST(RVCellNumberingCaret, AListAppliedInACellKeepsTheDocumentsCaretOnTheTable) {
  RVTableInitialize();
  TEditor ed;
  TRVEditRVData& data = ed.Data();
  AddNumberedList(*ed.StyleSheet);
  auto owned = std::make_unique<TRVTableItemInfo>(1, 1, &data);
  owned->Cells(0, 0)->Clear();
  owned->Cells(0, 0)->AddNLWTag(QStringLiteral("t0"), 0, 0, QString());
  TRVTableItemInfo* table = owned.get();
  data.AddItem(QString(), std::move(owned));
  for (const char* text : {"one", "two"}) {
    data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
    data.AddNL(QString::fromLatin1(text), 0, -1);
  }
  ed.Format();
  table->EditCell(0, 0);
  TCustomDaruZadeEdit* cell = ed.InplaceEditEditor();
  ASSERT_NE(cell, nullptr);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    cell->ApplyListStyle(0, 0, 1, false);
    EXPECT_EQ(ed.CurItemNo(), 0);
    EXPECT_EQ(ed.OffsetInCurItem(), 1);
    EXPECT_EQ(ed.InplaceEditEditor(), cell);
    EXPECT_EQ(static_cast<TRVMarkerItemInfo*>(data.GetItem(1))->Counter, 2);
  }
}

}  // namespace
}  // namespace tavrino::rv::test
