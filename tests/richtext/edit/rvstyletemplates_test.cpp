// Style templates in the editor: replacing the collection (styles derived again, merged, one undo step) and
// applying templates to the selection.
#include <gtest/gtest.h>

#include <QTest>

#include <QBuffer>

#include "richtext/document/rvitemlist.h"
#include "rvtemplateeditor.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace {

// The tests share one pattern: give styles their templates, take a Copy, change the copy and pass
// it to ChangeStyleTemplates, which derives the styles again. Saved RVF bytes then show whether
// undo and redo restore the document exactly.
class RVStyleTemplates : public TemplateEditorTest {
 protected:
  void SetUp() override {
    TemplateEditorTest::SetUp();
    ed.setFocus();
  }

  TRVStyleTemplateCollection& Templates() { return ed.StyleSheet->StyleTemplates(); }
  // A copy of the templates with the same ids, to be changed and handed to ChangeStyleTemplates.
  std::unique_ptr<TRVStyleTemplateCollection> Copy() {
    auto c = std::make_unique<TRVStyleTemplateCollection>();
    // Styles refer to their template by id, so keeping the ids lets the existing styles find their
    // templates in the changed collection.
    c->AssignStyleTemplates(Templates(), true);
    return c;
  }
  // Looks the style up through the item on each call, because a merge can renumber styles. It
  // reads the item's stored number; tests where the text may take its style from the paragraph go
  // through GetActualStyle instead.
  const TFontInfo* TextOf(int itemNo) { return ed.Text(data.GetItem(itemNo)->StyleNo); }
  const TParaInfo* ParaOf(int itemNo) { return ed.Para(data.GetItem(itemNo)->ParaNo); }
  // One Ctrl+Z gives `before` back, one Ctrl+Shift+Z `after`, byte for byte.
  void ExpectOneStep(const QByteArray& before, const QByteArray& after) {
    // The editor is left in the redone state, so a caller that wants to look at the undone state
    // must press Ctrl+Z once more.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ed.SaveRVF(), before);
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ed.SaveRVF(), after);
  }
  // Saves a picture for viewing and compares it with nothing; only a failed save is an error. It
  // formats first so that the grab shows the current styles.
  void Picture(const char* name) {
    ed.Format();
    ASSERT_TRUE(ed.viewport()->grab().toImage().save(tavrino::test::OutputPath(name)));
  }
};

TEST_F(RVStyleTemplates, NormalFontChangeReachesDerivedTextButHandMadeBoldStays) {
  data.AddNL("plain ", 0, 0);
  data.AddNL("bold", 1, -1);
  data.AddNL("second", 0, 1);
  ed.Format();
  ed.Caret(0, 1);
  Picture("templates_before.png");
  const QByteArray before = ed.SaveRVF();
  auto changed = Copy();
  changed->FindItemByName("Normal")->TextStyle().FontName = "Courier New";
  changed->FindItemByName("Normal")->TextStyle().Size = 14;
  changed->FindItemByName("Normal")->ParaStyle().SetSpaceAfter(20);  // visible in the pictures
  ed.ChangeStyleTemplates(*changed);
  Picture("templates_after.png");
  // The loop covers the plain item, the bold one with text style 1 and the one in the second
  // paragraph, so both text styles in use must have been derived again.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(TextOf(i)->FontName, "Courier New") << i;
    EXPECT_EQ(TextOf(i)->Size, 14) << i;
  }
  EXPECT_EQ(TextOf(0)->Style, 0);
  EXPECT_EQ(TextOf(1)->Style, fsBold) << "bold by hand stays";
  EXPECT_EQ(ParaOf(2)->SpaceAfter(), 20);
  EXPECT_EQ(Templates().FindItemByName("Normal")->TextStyle().FontName, "Courier New");
  // The template keeps its id through the replacement, so the styles that refer to it remain
  // linked.
  EXPECT_EQ(Templates().FindItemByName("Normal")->GetId(), set.NormalId);
  EXPECT_EQ(Beeps, 0);
  ExpectOneStep(before, ed.SaveRVF());
}

TEST_F(RVStyleTemplates, ChangedTemplatesLeaveTheSelectionAndTheCaretWhereTheyWere) {
  data.AddNL("first", 0, 0);
  data.AddNL("second", 0, 1);
  ed.Format();
  ed.Select(1, 2, 1, 5);
  auto changed = Copy();
  changed->FindItemByName("Normal")->TextStyle().Size = 14;
  ed.ChangeStyleTemplates(*changed);
  // Makes sure the styles were really derived again; otherwise an untouched selection would prove
  // nothing.
  ASSERT_EQ(TextOf(1)->Size, 14);
  int startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
  data.GetSelectionBounds(startNo, startOffs, endNo, endOffs, false);
  EXPECT_EQ(QList<int>({startNo, startOffs, endNo, endOffs}), QList<int>({1, 2, 1, 5}));
  EXPECT_EQ(ed.CurItemNo(), 1);
  // The caret sits at the end of the selection, offset 5, and not at its start, 2.
  EXPECT_EQ(ed.OffsetInCurItem(), 5);
}

TEST_F(RVStyleTemplates, DeletedTemplateLeavesItsParagraphsOnNormal) {
  // Paragraph style 1 takes its indent of 30 from Quote, so the indent has to disappear together
  // with the template.
  TRVStyleTemplate::ApplyToParaStyle(set.Quote, *ed.Para(1));
  ASSERT_EQ(ed.Para(1)->LeftIndent, 30);
  data.AddNL("quoted", 0, 1);
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  auto changed = Copy();
  // Only the copy loses the template here; the editor's own collection still has it until
  // ChangeStyleTemplates runs.
  changed->Delete(changed->FindByName("Quote"));
  ed.ChangeStyleTemplates(*changed);
  // A style whose template is gone falls back to Normal and is derived from it, so the indent goes
  // from 30 to 0.
  EXPECT_EQ(ParaOf(0)->StyleTemplateId, set.NormalId);
  EXPECT_EQ(ParaOf(0)->LeftIndent, 0);
  EXPECT_EQ(ParaOf(0)->SpaceAfter(), 4);
  EXPECT_EQ(Templates().FindByName("Quote"), -1);
  ExpectOneStep(before, ed.SaveRVF());
}

TEST_F(RVStyleTemplates, TextStylesMadeEqualMergeAndOneUndoRestoresBoth) {
  RedStrongAndEmph();
  ASSERT_EQ(ed.Text(2)->Style, fsBold);
  ASSERT_EQ(ed.Text(3)->Style, fsItalic);
  data.AddNL("a", 2, 0);
  data.AddNL("b", 0, -1);
  data.AddNL("c", 3, -1);
  // An item with the last style, 5, shows whether numbers above a removed style are moved down.
  data.AddNL("d", 5, -1);
  ed.Format();
  const int count = ed.StyleSheet->TextStyles().Count();
  const QByteArray before = ed.SaveRVF();
  auto changed = Copy();
  // Styles 2 and 3 are both red and differ only by the bold and italic of these templates. Without
  // the templates they are equal, so 3 is merged into 2, 4 becomes 3 and 5 becomes 4.
  changed->Delete(changed->FindByName("Strong"));
  changed->Delete(changed->FindByName("Emph"));
  ed.ChangeStyleTemplates(*changed);
  EXPECT_EQ(ed.StyleSheet->TextStyles().Count(), count - 1);
  EXPECT_EQ(data.GetItem(0)->StyleNo, 2);
  EXPECT_EQ(data.GetItem(2)->StyleNo, 2) << "the removed style's items use the kept one";
  EXPECT_EQ(data.GetItem(3)->StyleNo, 4) << "styles after the removed one move down";
  EXPECT_EQ(TextOf(2)->Style, 0);
  // Colours are stored as blue, green, red from the high byte down, so this value is red.
  EXPECT_EQ(TextOf(2)->Color, 0x0000FF);
  ExpectOneStep(before, ed.SaveRVF());
  // ExpectOneStep ended with a redo, so this goes back again to see that the style list itself,
  // and not just the items, is restored.
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ed.StyleSheet->TextStyles().Count(), count);
  EXPECT_EQ(ed.Text(3)->Style, fsItalic);
}

TEST_F(RVStyleTemplates, TextTemplateEqualToItsParagraphTemplateIsDropped) {
  TFontInfo* f = ed.Text(4);
  f->ParaStyleTemplateId = set.Heading->GetId();
  TRVStyleTemplate::ApplyToTextStyle(set.Heading, *f, set.Heading);
  // Applying the template leaves the redundant id in place, so its removal further down is the
  // work of ChangeStyleTemplates.
  ASSERT_EQ(f->StyleTemplateId, set.Heading->GetId());
  data.AddNL("x", 0, 0);
  ed.Format();
  // An unchanged copy is enough, since handing it over already derives the styles again.
  auto same = Copy();
  ed.ChangeStyleTemplates(*same);
  // -1 means no text template. No item uses style 4, so unused styles are cleaned as well.
  EXPECT_EQ(ed.Text(4)->StyleTemplateId, -1);
  EXPECT_EQ(ed.Text(4)->ParaStyleTemplateId, set.HeadingId);
  EXPECT_EQ(ed.Text(4)->Size, 20) << "the paragraph template gives the text";
}

// The application's font and paragraph controls follow the current styles: taking a change of the templates back
// or forth tells them once each, as the change itself did, though the caret's style numbers stay the same.
TEST_F(RVStyleTemplates, UndoAndRedoOfATemplateChangeTellTheCurrentStyleListeners) {
  data.AddNL("plain", 0, 0);
  ed.Format();
  ed.Caret(0, 2);
  const int size = ed.Text(ed.CurTextStyleNo())->Size;
  auto changed = Copy();
  // The new size is relative to the current one, so the change is a real one whatever size the
  // style starts with.
  changed->FindItemByName("Normal")->TextStyle().Size = size + 4;
  changed->FindItemByName("Normal")->ParaStyle().SetSpaceAfter(20);
  int text = 0, para = 0;
  // Set after the caret is placed, so the counters see only the template change and the undo and
  // redo after it.
  ed.OnCurTextStyleChanged = [&](TCustomDaruZadeEdit*) { ++text; };
  ed.OnCurParaStyleChanged = [&](TCustomDaruZadeEdit*) { ++para; };
  ed.ChangeStyleTemplates(*changed);
  EXPECT_EQ(std::make_pair(text, para), std::make_pair(1, 1));
  for (const TSizeStep& s : UndoRedoSizeSteps(size, size + 4)) {
    SCOPED_TRACE(s.what);
    // Each step starts from zero, so an undo that told twice could not be balanced by a redo that
    // told nobody.
    text = para = 0;
    Key(Qt::Key_Z, s.keys);
    EXPECT_EQ(ed.Text(ed.CurTextStyleNo())->Size, s.size);
    EXPECT_EQ(std::make_pair(text, para), std::make_pair(1, 1));
  }
}

// Text that may not become the current style (rvprDoNotAutoSwitch) hands the caret the style it came from; styles
// renumbered by a merge must not give it the one that now stands at that style's old number.
TEST_F(RVStyleTemplates, ProtectedTextEnteredAfterAMergeKeepsTheStyleTheCaretCameFrom) {
  RedStrongAndEmph();
  for (const int i : {4, 5}) {
    ed.Text(i)->Standard = false;
    ed.Text(i)->Color = i == 4 ? 0x00FF00 : 0xFF0000;
    // Marks the colour as changed by hand, which keeps it when the styles are derived again. Green
    // and blue therefore stay distinct and do not join the merge.
    ed.Text(i)->ModifiedProperties = {rvfiColor};
  }
  ed.Text(1)->Protection.Include(rvprDoNotAutoSwitch);
  data.AddNL("aa", 2, 0);
  data.AddNL("gg", 4, -1);  // green
  data.AddNL("pp", 1, -1);  // protected
  data.AddNL("cc", 3, -1);
  data.AddNL("bb", 5, -1);  // blue
  ed.Format();
  ed.Caret(1, 2);
  ed.Caret(2, 2);
  // Entering "pp" from the green item leaves style 4 current instead of the protected style 1.
  // This checks the rule before any renumbering.
  ASSERT_EQ(ed.CurTextStyleNo(), 4);
  // Back into the green item, so that its style number, 4, is what the editor holds while the
  // merge renumbers the styles.
  ed.Caret(1, 2);
  auto changed = Copy();
  changed->Delete(changed->FindByName("Strong"));
  changed->Delete(changed->FindByName("Emph"));
  ed.ChangeStyleTemplates(*changed);
  ASSERT_EQ(data.GetItem(1)->StyleNo, 3) << "styles 2 and 3 merged, the green one moved down";
  ed.Caret(2, 2);
  // Green moved from 4 to 3 and blue from 5 to 4. A remembered 4 that was not adjusted would now
  // pick blue.
  EXPECT_EQ(ed.CurTextStyleNo(), 3);
  EXPECT_EQ(ed.Text(ed.CurTextStyleNo())->Color, 0x00FF00);
  QTest::keyClicks(&ed, "x");
  // The caret stood inside "pp", so typing splits it: aa, gg, p, x, p, which puts the new letter
  // at index 3.
  ASSERT_EQ(data.GetItemTextW(3), "x") << ed.Dump().toStdString();
  EXPECT_EQ(data.GetItem(3)->StyleNo, 3) << "typed in the green style";
}

TEST_F(RVStyleTemplates, ChangeWithoutTemplatesInUseOnlyBeeps) {
  ed.UseStyleTemplates = false;
  data.AddNL("x", 0, 0);
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  auto changed = Copy();
  // An emptied copy makes the refusal plain: had it been accepted, the five templates would be
  // gone.
  changed->Clear();
  ed.ChangeStyleTemplates(*changed);
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(Templates().Count(), 5);
  EXPECT_EQ(ed.SaveRVF(), before);
}

TEST_F(RVStyleTemplates, ApplyStyleTemplateConvertsTheSelectionOrTheCaretParagraph) {
  data.AddNL("hello world", 0, 0);
  data.AddNL("next", 0, 0);
  ed.Format();
  // ApplyStyleTemplate takes a position in the collection, whereas styles store the template's id;
  // the two must not be mixed.
  const int heading = set.Heading->Index();
  // Part of one paragraph is selected, so the template goes to the text only. Offsets 1 to 6 cover
  // "hello", and the split leaves three items: "hello", " world" and "next".
  ed.Select(0, 1, 0, 6);
  ed.ApplyStyleTemplate(heading);
  ed.Format();
  ASSERT_EQ(ed.ItemCount(), 3) << ed.Dump().toStdString();
  EXPECT_EQ(data.GetItemTextW(0), "hello");
  EXPECT_EQ(TextOf(0)->Size, 20);
  EXPECT_EQ(TextOf(0)->StyleTemplateId, set.Heading->GetId());
  EXPECT_EQ(TextOf(1)->Size, 10);
  EXPECT_EQ(ParaOf(0)->StyleTemplateId, set.Normal->GetId()) << "the paragraph keeps its template";
  // Undo leaves the styles that were added; the items come back.
  const QString afterText = ed.Dump();

  // Without a selection the same call converts the whole paragraph at the caret, here "next",
  // which became item 2 after the split.
  ed.Caret(2, 2);
  ed.ApplyStyleTemplate(heading);
  ed.Format();
  EXPECT_EQ(ParaOf(2)->StyleTemplateId, set.Heading->GetId());
  EXPECT_EQ(ParaOf(2)->Alignment, rvaCenter);
  // The item's own style number need not be the one it is drawn with, so the style in effect is
  // asked for.
  EXPECT_EQ(ed.Text(data.GetActualStyle(data.GetItem(2)))->Size, 20) << "its text follows the paragraph template";
  EXPECT_EQ(ParaOf(0)->StyleTemplateId, set.Normal->GetId());
  Key(Qt::Key_Z, Qt::ControlModifier);
  // One undo takes back the paragraph change alone; the earlier change of "hello" is a separate
  // step and stays.
  EXPECT_EQ(ed.Dump(), afterText);
  EXPECT_EQ(ParaOf(2)->StyleTemplateId, set.Normal->GetId());
  EXPECT_EQ(Beeps, 0);
}

// A word of a "Note" paragraph (blue text) made "heading 1": its colour comes from the paragraph's template, not
// from a change by hand, so it follows that template when the templates change, as the rest of the paragraph does.
TEST_F(RVStyleTemplates, TextUnderAHeadingTemplateFollowsItsParagraphTemplatesChanges) {
  TRVStyleTemplate* note = Templates().Add();
  note->SetName("Note");
  note->SetKind(rvstkPara);
  note->SetParentId(set.Normal->GetId());
  note->TextStyle().Color = 0xFF0000;
  // Lists what the template defines. Only the colour is named, so the other text properties are
  // left to its parent, Normal.
  note->ValidTextProperties = {rvfiColor};
  TRVStyleTemplate::ApplyToParaStyle(note, *ed.Para(1));
  TFontInfo* f = ed.Text(2);
  f->ParaStyleTemplateId = note->GetId();
  // No text template is given, just the paragraph's, so style 2 gets its blue from Note without
  // any mark of a hand change.
  TRVStyleTemplate::ApplyToTextStyle(nullptr, *f, note);
  data.AddNL("see this word", 2, 1);
  ed.Format();
  // Offsets 5 to 9 cover "this", which leaves the items "see ", "this" and " word".
  ed.Select(0, 5, 0, 9);
  ed.ApplyStyleTemplate(set.Heading->Index());
  ed.Format();
  ASSERT_EQ(ed.ItemCount(), 3) << ed.Dump().toStdString();
  ASSERT_EQ(TextOf(1)->StyleTemplateId, set.Heading->GetId());
  ASSERT_EQ(TextOf(1)->Size, 20);
  // Heading supplies the size and Note still supplies the blue, so the word now draws on two
  // templates at once.
  ASSERT_EQ(TextOf(1)->Color, TColor(0xFF0000));
  auto changed = Copy();
  changed->FindItemByName("Note")->TextStyle().Color = 0x008000;
  ed.ChangeStyleTemplates(*changed);
  // Had the conversion recorded the blue as a change by hand, the middle item would stay blue
  // while its neighbours turned green.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(TextOf(i)->Color, TColor(0x008000)) << i;
  EXPECT_EQ(TextOf(1)->Size, 20);
  EXPECT_EQ(Beeps, 0);
}

TEST_F(RVStyleTemplates, TemplatesOfTheWrongKindBeepAndChangeNothing) {
  data.AddNL("x", 0, 0);
  ed.Format();
  ed.Caret(0, 1);
  const QByteArray before = ed.SaveRVF();
  // Strong is refused as a paragraph template and Quote, below, as a text template; each refusal
  // beeps once and leaves the document as it was.
  ed.ApplyParaStyleTemplate(set.Strong->Index(), true);
  EXPECT_EQ(Beeps, 1);
  ed.ApplyTextStyleTemplate(set.Quote->Index(), true);
  EXPECT_EQ(Beeps, 2);
  // Positions start at 0, so Count is the first number past the end.
  ed.ApplyStyleTemplate(Templates().Count());
  EXPECT_EQ(Beeps, 3) << "a number beyond the templates";
  EXPECT_EQ(ed.SaveRVF(), before);
  // Called only after the bytes were compared, because this template is accepted and may change
  // the document.
  ed.ApplyTextStyleTemplate(set.Normal->Index(), true);
  EXPECT_EQ(Beeps, 3) << "Normal is accepted as a text template";
}

TEST_F(RVStyleTemplates, TextTemplateWithAndWithoutReset) {
  // Red by hand on top of Normal.
  TFontInfo* f = ed.Text(2);
  f->Color = 0x0000FF;
  // The mark is what makes the red count as a hand change. Without reset it survives the new
  // template, and with reset it is dropped.
  f->ModifiedProperties = {rvfiColor};
  data.AddNL("word", 2, 0);
  ed.Format();
  ed.Select(0, 1, 0, 5);
  ed.ApplyTextStyleTemplate(set.Strong->Index(), false);
  EXPECT_EQ(TextOf(0)->Style, fsBold);
  EXPECT_EQ(TextOf(0)->Color, 0x0000FF) << "without reset the hand-made colour stays";
  ed.Select(0, 1, 0, 5);
  ed.ApplyTextStyleTemplate(set.Emph->Index(), true);
  EXPECT_EQ(TextOf(0)->Style, fsItalic);
  EXPECT_EQ(TextOf(0)->Color, clWindowText) << "reset drops it";
}

TEST_F(RVStyleTemplates, DeleteUnusedStylesKeepsTheCurrentStyleAndEmptiesUndo) {
  // A colour of its own lets this style be recognised after its number has changed.
  ed.Text(3)->Color = 0x00FF00;
  // Style 0 is left as a standard style; "abc" uses it in any case.
  for (int i = 1; i < 6; ++i) ed.Text(i)->Standard = false;
  data.AddNL("abc", 0, 0);
  data.AddNL("def", 2, -1);
  ed.Format();
  ed.Caret(0, 2);
  // Puts something into the undo list, so that finding it empty after the deletion means
  // something.
  QTest::keyClicks(&ed, "x");
  ASSERT_FALSE(data.UndoList->Empty());
  // No item uses style 3, so being the current style is all that can save it.
  ed.SetCurTextStyleNo(3);
  int curTextChanges = 0;
  ed.OnCurTextStyleChanged = [&](TCustomDaruZadeEdit*) { ++curTextChanges; };
  ed.DeleteUnusedStyles(true, true, false);
  EXPECT_EQ(ed.StyleSheet->TextStyles().Count(), 3) << "styles 0, 2 and the current 3 stay";
  // Styles 1, 4 and 5 go. Removing 1 moves 2 to 1 and 3 to 2, and the current number has to
  // follow.
  EXPECT_EQ(ed.CurTextStyleNo(), 2);
  EXPECT_EQ(ed.Text(ed.CurTextStyleNo())->Color, 0x00FF00);
  EXPECT_TRUE(data.UndoList->Empty());
  EXPECT_GE(curTextChanges, 1) << "the callbacks run even though the caller asked nothing";
}

// Pasted RVF whose "heading 1" is 30 points against the editor's 20, in each insert mode.
TEST_F(RVStyleTemplates, PastedTemplatesFollowTheInsertMode) {
  TEditor source{6, 3};
  source.UseStyleTemplates = true;
  TTemplateSet sourceSet(*source.StyleSheet);
  sourceSet.Heading->TextStyle().Size = 30;
  TRVStyleTemplate::ApplyToParaStyle(sourceSet.Heading, *source.Para(1));
  source.Text(4)->ParaStyleTemplateId = sourceSet.HeadingId;
  // The source's text style has no text template and gets its 30 points through the paragraph
  // template, so the pasted size depends on how the insert mode treats the Heading template.
  TRVStyleTemplate::ApplyToTextStyle(nullptr, *source.Text(4), sourceSet.Heading);
  // The first paragraph joins the caret's; the heading comes as a paragraph of its own.
  source.Data().AddNL("first", 0, 0);
  source.Data().AddNL("Pasted heading", 4, 1);
  const QByteArray rvf = source.SaveRVF();
  // Target formatting keeps the link and takes the editor's 20. Source formatting keeps the link
  // and the pasted 30. Ignoring the source templates also keeps 30 but puts the paragraph on
  // Normal and reports no template change. The expected changes cover both pastes and the undo
  // between them.
  const struct {
    TRVStyleTemplateInsertMode Mode;
    int Size;
    bool OnHeading;  // else on Normal
    int TemplateChanges;
  } cases[] = {{rvstimUseTargetFormatting, 20, true, 2},
               {rvstimUseSourceFormatting, 30, true, 2},
               {rvstimIgnoreSourceStyleTemplates, 30, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Mode));
    ed.StyleTemplateInsertMode = c.Mode;
    data.Clear();
    data.AddNL("target", 0, 0);
    ed.Format();
    // Offset 7 is the end of the six-letter "target", so "first" is appended to that paragraph.
    ed.Caret(0, 7);
    int changes = 0;
    ed.OnStyleTemplatesChange = [&](TCustomDaruZade*) { ++changes; };
    auto paste = [&] {
      // Each paste opens a new buffer over its own copy, so reading starts at the first byte every
      // time.
      QByteArray bytes = rvf;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::ReadOnly);
      EXPECT_TRUE(ed.InsertRVFFromStreamEd(buffer));
    };
    // Once, so that the styles it adds exist and the bytes before and after an undo can be compared.
    paste();
    Key(Qt::Key_Z, Qt::ControlModifier);
    const QByteArray before = ed.SaveRVF();
    paste();
    EXPECT_EQ(changes, c.TemplateChanges);
    EXPECT_EQ(Templates().Count(), 5) << "the pasted templates are all known by name";
    // The heading comes last in the pasted text and the caret was at the end of the document, so
    // it is the last item.
    const int itemNo = ed.ItemCount() - 1;
    ASSERT_EQ(data.GetItemTextW(itemNo), "Pasted heading");
    EXPECT_EQ(ParaOf(itemNo)->StyleTemplateId, c.OnHeading ? set.HeadingId : set.NormalId);
    EXPECT_EQ(ed.Text(data.GetActualStyle(data.GetItem(itemNo)))->Size, c.Size);
    ExpectOneStep(before, ed.SaveRVF());
  }
  EXPECT_EQ(Beeps, 0);
}

// A document of its own whose style sheet takes the editor's templates changes with the editor's text, and
// one Ctrl+Z gives both back.
TEST_F(RVStyleTemplates, ExtraDocumentSharingTheTemplatesChangesInTheSameStep) {
  TEditor extra{1, 1};
  TRVStyle* extraStyle = extra.StyleSheet.get();
  // Links the second style sheet to the editor's, so its styles can refer to the template ids of
  // set.
  extraStyle->SetMainRVStyle(ed.StyleSheet.get());
  TRVStyleTemplate::ApplyToParaStyle(set.Normal, *extraStyle->ParaStyles().Items(0));
  TFontInfo* extraText = extraStyle->TextStyles().Items(0);
  extraText->ParaStyleTemplateId = set.NormalId;
  TRVStyleTemplate::ApplyToTextStyle(nullptr, *extraText, set.Normal);
  extra.Data().AddNL("extra", 0, 0);
  // The list holds a pointer to the local editor's document, so it is cleared at the end of the
  // test, before that editor is destroyed.
  data.GetExtraDocumentsList()->push_back({QStringLiteral("extra"), &extra.Data()});
  auto extraRvf = [&] { return extra.SaveRVF(); };
  data.AddNL("main", 0, 0);
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  const QByteArray extraBefore = extraRvf();
  auto changed = Copy();
  changed->FindItemByName("Normal")->TextStyle().Size = 14;
  // Called on the main editor alone; the extra document is reached through the list.
  ed.ChangeStyleTemplates(*changed);
  EXPECT_EQ(TextOf(0)->Size, 14);
  EXPECT_EQ(extraStyle->TextStyles().Items(0)->Size, 14);
  // Taken before any undo, as the state that the redo must bring back.
  const QByteArray extraAfter = extraRvf();
  // This compares the main document's bytes only and ends redone, so the undo and redo are
  // repeated below for the extra document.
  ExpectOneStep(before, ed.SaveRVF());
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(extraRvf(), extraBefore);
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(extraRvf(), extraAfter);
  data.GetExtraDocumentsList()->clear();
}

TEST_F(RVStyleTemplates, EnterAtTheEndOfAHeadingStartsAParagraphOfItsNextTemplate) {
  struct Case {
    const char* name;
    bool hasNext;
  };
  for (const Case c : {Case{"heading followed by Normal", true}, Case{"heading without a next template", false}}) {
    SCOPED_TRACE(c.name);
    // Each case gets an editor and templates of its own, so the next template set in the first
    // case cannot leak into the second.
    TEditor e{6, 3};
    e.UseStyleTemplates = true;
    TTemplateSet t{*e.StyleSheet};
    // Without a next template the new paragraph goes on with Heading itself, which gives the
    // centred, 20 point expectations below.
    if (c.hasNext) t.Heading->SetNextId(t.NormalId);
    TParaInfo* heading = e.Para(1);
    // Clears the marks of hand changes, so that the paragraph's look comes from the template.
    heading->ModifiedProperties = {};
    TRVStyleTemplate::ApplyToParaStyle(t.Heading, *heading);
    TFontInfo* title = e.Text(2);
    title->ParaStyleTemplateId = t.HeadingId;
    TRVStyleTemplate::ApplyToTextStyle(nullptr, *title, t.Heading);
    ASSERT_EQ(title->Size, 20);
    e.Data().AddNL("Title", 2, 1);
    e.Format();
    // Offset 6 is the end of the five-letter "Title"; the case concerns Enter pressed there and
    // not inside the heading.
    e.Caret(0, 6);
    e.Data().ChangeCaret(false, false, false, false);
    QTest::keyClick(&e, Qt::Key_Return);
    // The typed letter gives the new paragraph an item with text, whose style number shows what
    // typing there produces.
    QTest::keyClicks(&e, "x");
    ASSERT_EQ(e.ItemCount(), 2) << e.Dump().toStdString();
    const TParaInfo* next = e.Para(e.Data().GetItem(1)->ParaNo);
    const TFontInfo* text = e.Text(e.Data().GetItem(1)->StyleNo);
    EXPECT_EQ(next->StyleTemplateId, c.hasNext ? t.NormalId : t.HeadingId);
    EXPECT_EQ(next->Alignment, c.hasNext ? rvaLeft : rvaCenter);
    // The text style must move along with the paragraph; otherwise a Normal paragraph would be
    // typed in the heading's 20 points.
    EXPECT_EQ(text->ParaStyleTemplateId, c.hasNext ? t.NormalId : t.HeadingId);
    EXPECT_EQ(text->Size, c.hasNext ? 10 : 20);
    EXPECT_EQ(e.Data().GetItem(0)->ParaNo, 1) << "the heading keeps its style";
  }
}

}  // namespace
}  // namespace tavrino::rv::test
