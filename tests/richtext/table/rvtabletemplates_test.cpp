// Paragraph and text templates over selected table cells: one undo group through the temporal editor.
#include "../edit/rvtemplatehost.h"
#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

class RVTableTemplates : public RVTableEdit {
 protected:
  // The base class sets up the editor first; templates are then switched on for the tests here.
  void SetUp() override {
    RVTableEdit::SetUp();
    ed.UseStyleTemplates = true;
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(&ed, key, modifiers); }
  // A 2 x 2 table, all selected, whose cell 0,0 paragraph is right-aligned by hand.
  TRVTableItemInfo* HandAlignedTable() {
    TParaInfo right;
    right.Assign(*ed.Para(0));
    right.Alignment = rvaRight;
    // Lists the alignment as set by hand. This is what separates it from a value of the template,
    // so that applying one without reset keeps it.
    right.ModifiedProperties = {rvpiAlignment};
    const int rightNo = data.GetOrAddParaStyle(right);
    TRVTableItemInfo* t = Insert(2, 2, true, [&](TRVTableItemInfo& table) {
      table.GetCell(0, 0)->GetItem(0)->ParaNo = rightNo;
    });
    t->Select(0, 0, 1, 1);
    return t;
  }
  const TParaInfo* CellPara(TRVTableItemInfo* t, int r, int c) {
    // Looks the style up through the item's current number, so it has to be called again after a
    // template was applied.
    return ed.Para(t->GetCell(r, c)->GetItem(0)->ParaNo);
  }

  // Built with the fixture, before SetUp runs, from the style sheet of the already constructed
  // base's editor.
  TTemplateSet set{*ed.StyleSheet};
};

TEST_F(RVTableTemplates, ParagraphTemplateOverFourCellsIsOneStepAndResetDropsTheHandMadeAlignment) {
  for (bool reset : {true, false}) {
    SCOPED_TRACE(reset ? "reset" : "no reset");
    data.Clear();
    TRVTableItemInfo* t = HandAlignedTable();
    // Once, so that the styles it adds exist and the bytes before and after an undo can be compared.
    ed.ApplyParaStyleTemplate(set.Quote->Index(), reset);
    data.DestroyInplaceEditor();
    ed.Undo();
    Reformat(t);
    // The cells are selected again after the trial run was undone, so the measured run starts from
    // the same selection.
    t->Select(0, 0, 1, 1);
    const QByteArray before = ed.SaveRVF();
    const int groups = Groups();
    ed.ApplyParaStyleTemplate(set.Quote->Index(), reset);
    Reformat(t);
    // Four cells change, but the count grows by one, so a single undo takes them all back.
    EXPECT_EQ(Groups(), groups + 1);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(CellPara(t, r, c)->StyleTemplateId, set.Quote->GetId()) << r << "," << c;
        EXPECT_EQ(CellPara(t, r, c)->LeftIndent, 30) << r << "," << c;
      }
    // Only this cell was aligned by hand, so only here does reset make a difference; (1,1) is
    // left-aligned either way.
    EXPECT_EQ(CellPara(t, 0, 0)->Alignment, reset ? rvaLeft : rvaRight);
    EXPECT_EQ(CellPara(t, 1, 1)->Alignment, rvaLeft);
    const QByteArray after = ed.SaveRVF();
    data.DestroyInplaceEditor();
    Key(Qt::Key_Z, Qt::ControlModifier);
    // The keys go to the control itself: Ctrl+Z must restore the exact earlier bytes, and
    // Ctrl+Shift+Z the later ones.
    EXPECT_EQ(ed.SaveRVF(), before);
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ed.SaveRVF(), after);
    SavePicture(reset ? "templates_cells_reset.png" : "templates_cells_noreset.png");
  }
  EXPECT_EQ(Beeps, 0);
}

TEST_F(RVTableTemplates, TextTemplateOverSelectedCellsWithAndWithoutReset) {
  for (bool reset : {true, false}) {
    SCOPED_TRACE(reset ? "reset" : "no reset");
    data.Clear();
    // Cell 0,0 is red by hand.
    TFontInfo red;
    red.Assign(*ed.Text(0));
    // TColor keeps red in the lowest byte, so 0x0000FF is pure red.
    red.Color = 0x0000FF;
    red.ModifiedProperties = {rvfiColor};
    const int redNo = data.GetOrAddTextStyle(red);
    TRVTableItemInfo* t = Insert(2, 2, true, [&](TRVTableItemInfo& table) {
      table.GetCell(0, 0)->GetItem(0)->StyleNo = redNo;
    });
    // Only the top row is selected; row 1 stays as the untouched comparison.
    t->Select(0, 0, 0, 1);
    ed.ApplyTextStyleTemplate(set.Strong->Index(), reset);
    data.DestroyInplaceEditor();
    ed.Undo();
    Reformat(t);
    t->Select(0, 0, 0, 1);
    const QByteArray before = ed.SaveRVF();
    const int groups = Groups();
    ed.ApplyTextStyleTemplate(set.Strong->Index(), reset);
    Reformat(t);
    EXPECT_EQ(Groups(), groups + 1);
    auto style = [&](int r, int c) { return ed.Text(t->GetCell(r, c)->GetItem(0)->StyleNo); };
    EXPECT_EQ(style(0, 0)->Style, fsBold);
    // Bold arrives with or without reset, while the hand-made red gives way to clWindowText only
    // with it.
    EXPECT_EQ(style(0, 0)->Color, reset ? clWindowText : TColor(0x0000FF));
    EXPECT_EQ(style(0, 1)->StyleTemplateId, set.Strong->GetId());
    EXPECT_EQ(style(1, 0)->Style, 0) << "not selected";
    ExpectOneStep(before, ed.SaveRVF());
  }
  // Checked after the loop, so it covers both passes.
  EXPECT_EQ(Beeps, 0);
}

}  // namespace
}  // namespace tavrino::rv::test
