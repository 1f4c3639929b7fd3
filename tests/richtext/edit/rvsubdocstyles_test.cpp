// Changing the style templates reaches header and footer documents edited in editors of their own.
#include <gtest/gtest.h>

#include "rvtemplateeditor.h"

namespace tavrino::rv::test {
namespace {

class RVSubDocStyles : public TemplateEditorTest {
 protected:
  void SetUp() override {
    TemplateEditorTest::SetUp();
    RedStrongAndEmph();
  }
  // The templates without Strong and Emph: style 3 merges into 2, styles after it move down by one.
  std::unique_ptr<TRVStyleTemplateCollection> WithoutStrongAndEmph() {
    auto c = std::make_unique<TRVStyleTemplateCollection>();
    c->AssignStyleTemplates(ed.StyleSheet->StyleTemplates(), true);
    c->Delete(c->FindByName("Strong"));
    c->Delete(c->FindByName("Emph"));
    return c;
  }
  static std::vector<int> Styles(TCustomRVData& doc) {
    std::vector<int> styles;
    for (int i = 0; i < doc.ItemCount(); ++i) styles.push_back(doc.GetItem(i)->StyleNo);
    return styles;
  }
};

// A header edited in an editor of its own on the same style sheet, listed among the document's extra documents.
TEST_F(RVSubDocStyles, HeaderOnTheSameStyleSheetFollowsMergedStylesAndUndo) {
  TEditor header{1, 1};
  header.SetStyle(ed.StyleSheet.get());
  header.Data().AddNL("strong", 2, 0);
  header.Data().AddNL("emph", 3, -1);
  header.Data().AddNL("last", 5, -1);
  header.Format();
  data.GetExtraDocumentsList()->push_back({QStringLiteral("header"), &header.Data()});
  data.AddNL("a", 2, 0);
  ed.Format();
  ed.ChangeStyleTemplates(*WithoutStrongAndEmph());
  EXPECT_EQ(Styles(header.Data()), (std::vector<int>{2, 2, 4}));
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Styles(header.Data()), (std::vector<int>{2, 3, 5}));
  data.GetExtraDocumentsList()->clear();
  header.SetStyle(header.StyleSheet.get());
}

// A header and a footer on one style sheet of their own that takes its templates from the document's: the sheet
// is derived again once, so what the change brought is not taken for a change by hand, and the next change of
// the template reaches their text too.
TEST_F(RVSubDocStyles, AHeaderAndAFooterOnOneSheetFollowEveryChange) {
  TEditor header{1, 1}, footer{1, 1};
  TRVStyle* sheet = header.StyleSheet.get();
  sheet->SetMainRVStyle(ed.StyleSheet.get());
  TRVStyleTemplate::ApplyToParaStyle(set.Normal, *sheet->ParaStyles().Items(0));
  TFontInfo* text = sheet->TextStyles().Items(0);
  text->ParaStyleTemplateId = set.NormalId;
  TRVStyleTemplate::ApplyToTextStyle(nullptr, *text, set.Normal);
  footer.SetStyle(sheet);
  header.Data().AddNL("header", 0, 0);
  footer.Data().AddNL("footer", 0, 0);
  data.GetExtraDocumentsList()->push_back({QStringLiteral("header"), &header.Data()});
  data.GetExtraDocumentsList()->push_back({QStringLiteral("footer"), &footer.Data()});
  data.AddNL("main", 0, 0);
  ed.Format();
  const int original = text->Size;
  for (const int size : {14, 18}) {
    SCOPED_TRACE(size);
    auto changed = std::make_unique<TRVStyleTemplateCollection>();
    changed->AssignStyleTemplates(ed.StyleSheet->StyleTemplates(), true);
    changed->FindItemByName("Normal")->TextStyle().Size = size;
    ed.ChangeStyleTemplates(*changed);
    EXPECT_EQ(ed.Text(0)->Size, size);
    EXPECT_EQ(sheet->TextStyles().Items(0)->Size, size);
    EXPECT_FALSE(sheet->TextStyles().Items(0)->ModifiedProperties.Has(rvfiSize));
  }
  Key(Qt::Key_Z, Qt::ControlModifier);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(sheet->TextStyles().Items(0)->Size, original);
  data.GetExtraDocumentsList()->clear();
  footer.SetStyle(footer.StyleSheet.get());
  sheet->SetMainRVStyle(nullptr);
}

// Taking a change of the templates back or forth lays out a header again with the styles the step put back,
// whether it shares the document's style sheet or has a sheet of its own under the document's templates; the
// change and each step tell the header's font and paragraph controls too.
TEST_F(RVSubDocStyles, UndoAndRedoLayOutTheHeaderAgain) {
  for (const bool mainSheet : {false, true}) {
    SCOPED_TRACE(mainSheet ? "templates of the main sheet" : "the same style sheet");
    TEditor header{1, 1};
    if (mainSheet) {
      TRVStyle* sheet = header.StyleSheet.get();
      sheet->SetMainRVStyle(ed.StyleSheet.get());
      TRVStyleTemplate::ApplyToParaStyle(ed.StyleSheet->StyleTemplates().FindItemById(set.NormalId),
                                         *sheet->ParaStyles().Items(0));
    } else {
      header.SetStyle(ed.StyleSheet.get());
    }
    header.Data().AddNL("header", 0, 0);
    header.Data().AddNL("second", 0, 0);
    header.Format();
    data.GetExtraDocumentsList()->push_back({QStringLiteral("header"), &header.Data()});
    data.AddNL("main", 0, 0);
    ed.Format();
    // The second paragraph stands below the first one's space after.
    auto secondTop = [&] { return (*header.Data().DrawItems)[1]->Top; };
    const int before = secondTop();
    int text = 0, para = 0;
    header.OnCurTextStyleChanged = [&](TCustomDaruZadeEdit*) { ++text; };
    header.OnCurParaStyleChanged = [&](TCustomDaruZadeEdit*) { ++para; };
    auto toldOnce = [&] {
      const bool told = text == 1 && para == 1;
      text = para = 0;
      return told;
    };
    auto changed = std::make_unique<TRVStyleTemplateCollection>();
    changed->AssignStyleTemplates(ed.StyleSheet->StyleTemplates(), true);
    changed->FindItemByName("Normal")->ParaStyle().SetSpaceAfter(30);
    ed.ChangeStyleTemplates(*changed);
    const int after = secondTop();
    ASSERT_EQ(after, before + 26);
    EXPECT_TRUE(toldOnce());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(secondTop(), before);
    EXPECT_TRUE(toldOnce());
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(secondTop(), after);
    EXPECT_TRUE(toldOnce());
    Key(Qt::Key_Z, Qt::ControlModifier);
    data.GetExtraDocumentsList()->clear();
    ed.Clear();
    header.SetStyle(header.StyleSheet.get());
    header.StyleSheet->SetMainRVStyle(nullptr);
  }
}

// A header whose items take new style numbers from the change can no longer take back its own earlier steps:
// they hold items with the old numbers (a deleted item in a style that is gone would come back in it). Its
// history goes, as it does when unused styles are deleted; so it does when the document's undo renumbers it back.
TEST_F(RVSubDocStyles, AHeaderRenumberedByTheChangeLosesItsOwnHistory) {
  for (const bool mainSheet : {false, true}) {
    SCOPED_TRACE(mainSheet ? "templates of the main sheet" : "the same style sheet");
    TEditor header{6, 3};
    if (mainSheet) {
      header.StyleSheet->SetMainRVStyle(ed.StyleSheet.get());
      for (int i : {2, 3}) header.Text(i)->Assign(*ed.Text(i));
    } else {
      header.SetStyle(ed.StyleSheet.get());
    }
    header.Data().AddNL("strong", 2, 0);
    header.Data().AddNL("emph", 3, 0);
    header.Data().AddNL("last", 5, 0);
    header.Format();
    header.setFocus();
    header.Select(2, 1, 2, 5);
    QTest::keyClick(&header, Qt::Key_Delete);
    ASSERT_FALSE(header.Data().UndoList->Empty());
    data.GetExtraDocumentsList()->push_back({QStringLiteral("header"), &header.Data()});
    data.AddNL("a", 2, 0);
    ed.Format();
    ed.ChangeStyleTemplates(*WithoutStrongAndEmph());
    ASSERT_EQ(Styles(header.Data()), (std::vector<int>{2, 2, 4}));
    EXPECT_TRUE(header.Data().UndoList->Empty());
    header.Undo();
    EXPECT_EQ(Styles(header.Data()), (std::vector<int>{2, 2, 4})) << "nothing comes back in a style that is gone";
    header.Select(0, 1, 0, 1);
    QTest::keyClicks(&header, "x");
    ASSERT_FALSE(header.Data().UndoList->Empty());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Styles(header.Data()), (std::vector<int>{2, 3, 5}));
    EXPECT_TRUE(header.Data().UndoList->Empty());
    data.GetExtraDocumentsList()->clear();
    ed.Clear();
    data.UndoList->Clear();
    data.RedoList->Clear();
    header.SetStyle(header.StyleSheet.get());
    header.StyleSheet->SetMainRVStyle(nullptr);
  }
}

// A header whose style sheet takes its templates from the main one cannot replace them, and an editor that uses
// no templates does not either: each beeps, and neither the document, the templates, the undo list nor the owner
// hears of a change.
TEST_F(RVSubDocStyles, AnEditorThatCannotReplaceTheTemplatesOnlyBeeps) {
  for (const bool mainSheet : {true, false}) {
    SCOPED_TRACE(mainSheet ? "templates of the main sheet" : "no templates in use");
    TEditor header{6, 3};
    header.UseStyleTemplates = mainSheet;
    header.StyleSheet->UseSound = true;
    if (mainSheet) header.StyleSheet->SetMainRVStyle(ed.StyleSheet.get());
    for (int i : {2, 3}) header.Text(i)->Assign(*ed.Text(i));
    header.Data().AddNL("strong", 2, 0);
    header.Data().AddNL("emph", 3, -1);
    header.Format();
    int changes = 0;
    header.OnChange = [&](TCustomDaruZadeEdit*) { ++changes; };
    const QByteArray before = header.SaveRVF();
    const int templates = ed.StyleSheet->StyleTemplates().Count();
    const int styles = header.StyleSheet->TextStyles().Count();
    Beeps = 0;
    EXPECT_EQ(ErrorOf([&] { header.ChangeStyleTemplates(*WithoutStrongAndEmph()); }), "");
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(header.Modified);
    EXPECT_EQ(header.SaveRVF(), before);
    EXPECT_EQ(header.StyleSheet->TextStyles().Count(), styles);
    EXPECT_EQ(ed.StyleSheet->StyleTemplates().Count(), templates);
    EXPECT_TRUE(header.Data().UndoList->Empty());
    header.StyleSheet->SetMainRVStyle(nullptr);
  }
}

// Deleting the unused styles of a document keeps those that only a header on its style sheet uses (31 px text
// in a paragraph with 17 px space before): the header's text, its current styles and the document's all take
// the new numbers, and the header's history, which speaks of the old ones, goes as the document's does, so
// taking its steps back or forth brings no style number that is gone.
TEST_F(RVSubDocStyles, DeletingUnusedStylesKeepsWhatOnlyAHeaderUses) {
  TEditor header{1, 1};
  header.SetStyle(ed.StyleSheet.get());
  for (int i = 1; i < 6; ++i) ed.Text(i)->Standard = false;
  for (int i = 1; i < 3; ++i) ed.Para(i)->Standard = false;
  ed.Text(5)->Size = 31;
  ed.Para(2)->SetSpaceBefore(17);
  header.Data().AddNL("header", 5, 2);
  header.Format();
  header.setFocus();
  header.Caret(0, 0);
  QTest::keyClicks(&header, "x");
  ASSERT_FALSE(header.Data().UndoList->Empty());
  data.GetExtraDocumentsList()->push_back({QStringLiteral("header"), &header.Data()});
  data.AddNL("main", 0, 0);
  ed.Format();
  const int texts = ed.StyleSheet->TextStyles().Count();
  ed.DeleteUnusedStyles(true, true, true);
  ASSERT_LT(ed.StyleSheet->TextStyles().Count(), texts) << "styles 1 to 4 are used by nothing";
  auto expectHeaderStyles = [&] {
    ASSERT_EQ(header.Data().ItemCount(), 1);
    const TCustomRVItemInfo* item = header.Data().GetItem(0);
    ASSERT_LT(item->StyleNo, ed.StyleSheet->TextStyles().Count());
    ASSERT_LT(item->ParaNo, ed.StyleSheet->ParaStyles().Count());
    EXPECT_EQ(ed.Text(item->StyleNo)->Size, 31);
    EXPECT_EQ(ed.Para(item->ParaNo)->SpaceBefore(), 17);
  };
  expectHeaderStyles();
  EXPECT_EQ(header.Data().GetItemTextW(0), QStringLiteral("xheader"));
  EXPECT_EQ(header.CurTextStyleNo(), header.Data().GetItem(0)->StyleNo);
  EXPECT_EQ(header.CurParaStyleNo(), header.Data().GetItem(0)->ParaNo);
  EXPECT_TRUE(header.Data().UndoList->Empty());
  header.Undo();
  expectHeaderStyles();
  EXPECT_EQ(header.Data().GetItemTextW(0), QStringLiteral("xheader")) << "nothing to take back";
  QTest::keyClicks(&header, "y");
  header.Undo();
  header.Redo();
  expectHeaderStyles();
  EXPECT_EQ(header.Data().GetItemTextW(0), QStringLiteral("xyheader"));
  data.GetExtraDocumentsList()->clear();
  header.SetStyle(header.StyleSheet.get());
}

}  // namespace
}  // namespace tavrino::rv::test
