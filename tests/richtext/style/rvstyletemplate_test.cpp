/*
 * Tests the style templates of a rich text style sheet: their names, kinds and parent links, how
 * they are applied to text and paragraph styles, and how they are merged, copied and stored. Most
 * tests start from TemplateSheet, a small tree of three templates, and change or store it, then
 * check the links both as ids and as pointers. A template gives a style only the properties in its
 * valid sets, and a style's own ModifiedProperties protect changes made by hand. The storage tests
 * cover INI text, RVST files and the component stream, with damaged input as well as round trips.
 */
#include "richtext/style/rvstyletemplate.h"

#include <gtest/gtest.h>

#include <QFile>

#include "richtext/base/rvstrings.h"
#include "richtext/style/rvstyle.h"
#include "richtext/style/rvstylestream.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;

namespace {

// Runs f and returns the message of an EDaruZadeError, or an empty string if nothing was thrown,
// so a comparison with an expected message also fails when the call is accepted. Other exception
// types pass through to the test framework.
QString TemplateError(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDaruZadeError& e) {
    return e.Message();
  }
  return {};
}

// Normal (para) <- Body (para+text, left indent, bold); Emphasis (text: italic, red).
struct TemplateSheet {
  TRVStyle style;
  // Refers into style, so it must stay declared after it: members are initialised in the order of
  // declaration.
  TRVStyleTemplateCollection& t = style.StyleTemplates();
  TRVStyleTemplate* normal;
  TRVStyleTemplate* body;
  TRVStyleTemplate* emphasis;
  TemplateSheet() {
    normal = t.Add();
    normal->SetName("Normal");
    normal->TextStyle().FontName = "Times New Roman";
    normal->TextStyle().Size = 12;
    // Setting a value on TextStyle() is not enough. Only the properties named in the valid sets
    // count as defined by the template, so each value in this fixture is paired with an entry
    // here.
    normal->ValidTextProperties = {rvfiFontName, rvfiSize};
    normal->ParaStyle().SetSpaceAfter(6);
    normal->ValidParaProperties = {rvpiSpaceAfter};
    body = t.Add();
    body->SetName("Body");
    body->SetParentId(normal->GetId());
    body->TextStyle().Style = fsBold;
    body->ValidTextProperties = {rvfiBold};
    body->ParaStyle().LeftIndent = 20;
    body->ValidParaProperties = {rvpiLeftIndent};
    emphasis = t.Add();
    emphasis->SetName("Emphasis");
    // A text-only template cannot hang below a paragraph template, so Emphasis is left without a
    // parent.
    emphasis->SetKind(rvstkText);
    emphasis->TextStyle().Style = fsItalic;
    emphasis->TextStyle().Color = 0x0000FF;
    emphasis->ValidTextProperties = {rvfiItalic, rvfiColor};
  }
};

}  // namespace

TEST(StyleTemplates, GeneratedNamesRestartWhenTheCollectionEmpties) {
  TRVStyle style;
  TRVStyleTemplateCollection& t = style.StyleTemplates();
  t.Add();
  t.Add();
  t.Add();
  EXPECT_EQ(t[0]->Name(), "Style 1");
  EXPECT_EQ(t[1]->Name(), "Style 2");
  EXPECT_EQ(t[2]->Name(), "Style 3");
  // Emptying the collection also resets the numbering, so the next generated name is "Style 1"
  // again and not "Style 4".
  t.Clear();
  EXPECT_EQ(t.Add()->Name(), "Style 1");
  // The only template now occupies the next number. The following Add() tries "Style 2", finds it
  // taken and goes on to "Style 3".
  t[0]->SetName("Style 2");
  EXPECT_EQ(t.Add()->Name(), "Style 3") << "a name in use is skipped";
  EXPECT_EQ(t.MakeNameUnique("Style 2"), "Style 2_");
}

TEST(StyleTemplates, SpecialNamesFixKindParentAndNormal) {
  TemplateSheet s;
  TRVStyleTemplate* x = s.t.Add();
  x->SetParentId(s.body->GetId());
  // The name alone has three effects: the kind becomes paragraph, the parent set just before is
  // dropped, and the template becomes the collection's Normal one, although the fixture has
  // already named another template so.
  x->SetName("Normal");
  EXPECT_EQ(x->Kind(), rvstkPara);
  EXPECT_EQ(x->ParentId(), -1);
  EXPECT_EQ(x->Parent(), nullptr);
  EXPECT_EQ(s.t.NormalStyleTemplate(), x);
  x->SetName("Plain");
  // Renaming leaves the collection with no Normal template; the role does not go back to s.normal.
  EXPECT_EQ(s.t.NormalStyleTemplate(), nullptr);

  struct Case {
    const char* name;
    TRVStyleTemplateKind set, expected;
  } cases[] = {{"heading 2", rvstkText, rvstkParaText},
               {"Heading 2", rvstkText, rvstkText},
               {"heading 10", rvstkText, rvstkText},
               {"Hyperlink", rvstkPara, rvstkText}};
  // The name is set first and the kind second, so a special name must hold out against a later
  // SetKind(). "heading 2" turns the text kind into paragraph-and-text, while a capital H or a
  // two-digit number makes the name an ordinary one.
  for (const Case& c : cases) {
    TRVStyleTemplate* h = s.t.Add();
    h->SetName(c.name);
    h->SetKind(c.set);
    EXPECT_EQ(h->Kind(), c.expected) << c.name;
  }
}

TEST(StyleTemplates, ParentErrorsLeaveNoParent) {
  TemplateSheet s;
  // Emphasis is text-only and Body is not, so the link is refused and both the id and the pointer
  // stay empty.
  EXPECT_EQ(TemplateError([&] { s.emphasis->SetParentId(s.body->GetId()); }), "Wrong kind of StyleTemplate parent");
  EXPECT_EQ(s.emphasis->ParentId(), -1);
  EXPECT_EQ(s.emphasis->Parent(), nullptr);

  TRVStyleTemplate* a = s.t.Add();
  TRVStyleTemplate* b = s.t.Add();
  b->SetParentId(a->GetId());
  EXPECT_EQ(b->Parent(), a);
  // b already hangs below a, so making b the parent of a would close a loop. The refused call must
  // leave a without a parent and the existing link from b untouched.
  EXPECT_EQ(TemplateError([&] { a->SetParentId(b->GetId()); }), "Circular references in StyleTemplates are not allowed");
  EXPECT_EQ(a->ParentId(), -1);
  EXPECT_EQ(TemplateError([&] { a->SetParentId(a->GetId()); }), "Circular references in StyleTemplates are not allowed");
  EXPECT_EQ(b->Parent(), a) << "the child keeps its parent";

  // Deleting a parent frees its children; deleting a next template clears the links to it.
  b->SetNextId(a->GetId());
  EXPECT_EQ(b->Next(), a);
  // b refers to a both as parent and as next template, so one deletion has to clear both links.
  // The pointer a is dangling after this line.
  s.t.Delete(a->Index());
  EXPECT_EQ(b->ParentId(), -1);
  EXPECT_EQ(b->Parent(), nullptr);
  EXPECT_EQ(b->NextId(), -1);
  EXPECT_EQ(b->Next(), nullptr);
}

// A kind or a special name that turns a template text-only, or no longer text-only, parts it from a parent and
// from children of the other kind, as a wrong-kind parent is refused; so the tree it has is the one it keeps
// when it is stored and read again.
TEST(StyleTemplates, AKindChangeLeavesParentsAndChildrenOfTheOtherKind) {
  struct Case {
    const char* name;
    std::function<void(TRVStyleTemplate& parent, TRVStyleTemplate& child)> change;
    // Whether child still hangs below parent after the change. Only the border between text-only
    // and the other kinds matters, so a paragraph-only child may stay below a paragraph-and-text
    // parent.
    bool linked;
  } cases[] = {
      {"child made text-only", [](TRVStyleTemplate&, TRVStyleTemplate& c) { c.SetKind(rvstkText); }, false},
      {"parent made text-only", [](TRVStyleTemplate& p, TRVStyleTemplate&) { p.SetKind(rvstkText); }, false},
      {"child named Hyperlink", [](TRVStyleTemplate&, TRVStyleTemplate& c) { c.SetName("Hyperlink"); }, false},
      {"child made paragraph-only", [](TRVStyleTemplate&, TRVStyleTemplate& c) { c.SetKind(rvstkPara); }, true},
      {"both made text-only",
       [](TRVStyleTemplate& p, TRVStyleTemplate& c) {
         // The child changes first and loses its parent at once. When the parent becomes text-only
         // too, the kinds match again, but the link is not restored.
         c.SetKind(rvstkText);
         p.SetKind(rvstkText);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRVStyle style;
    TRVStyleTemplateCollection& t = style.StyleTemplates();
    TRVStyleTemplate* parent = t.Add();
    TRVStyleTemplate* child = t.Add();
    child->SetParentId(parent->GetId());
    c.change(*parent, *child);
    // The pointer, the stored id and the parent's child count must agree after the change.
    EXPECT_EQ(child->Parent(), c.linked ? parent : nullptr);
    EXPECT_EQ(child->ParentId(), c.linked ? parent->GetId() : -1);
    EXPECT_EQ(parent->ChildCount(), c.linked ? 1 : 0);
    // Ids are stored as they are, so the parent id read back can be compared directly with the one
    // in memory. A link the loader would refuse shows up here as a difference.
    IniFile ini;
    t.SaveToINI(ini, "S");
    TRVStyleTemplateCollection back;
    back.LoadFromINI(ini, "S");
    EXPECT_EQ(back.Items(1)->ParentId(), child->ParentId()) << "read back";
  }
  // A text-only child of a text-only parent that is named as a heading becomes a paragraph template on its own.
  TRVStyle style;
  TRVStyleTemplate* text = style.StyleTemplates().Add();
  text->SetKind(rvstkText);
  TRVStyleTemplate* heading = style.StyleTemplates().Add();
  heading->SetKind(rvstkText);
  heading->SetParentId(text->GetId());
  // The heading name forces the paragraph-and-text kind, which no longer fits the text-only
  // parent, so the link goes.
  heading->SetName("heading 1");
  EXPECT_EQ(heading->Kind(), rvstkParaText);
  EXPECT_EQ(heading->Parent(), nullptr);
  EXPECT_EQ(heading->ParentId(), -1);

  // Copied within its collection a template takes the other's parent id as it is, whatever it was linked to.
  TRVStyleTemplate* para = style.StyleTemplates().Add();
  TRVStyleTemplate* copy = style.StyleTemplates().Add();
  copy->SetParentId(para->GetId());
  TRVStyleTemplate* textChild = style.StyleTemplates().Add();
  textChild->SetKind(rvstkText);
  textChild->SetParentId(text->GetId());
  // copy is linked to a paragraph-and-text template and takes over both the text-only kind and the
  // parent of textChild. The kind change must not end with the old link or with none.
  copy->Assign(*textChild);
  EXPECT_EQ(copy->Kind(), rvstkText);
  EXPECT_EQ(copy->ParentId(), text->GetId());
}

TEST(StyleTemplates, HoldersRefuseCollectionProperties) {
  TemplateSheet s;
  // Base style, style name, standard flag and template id have a meaning only for styles in a
  // collection. The style objects held by a template refuse them in their setters.
  const QString refused = "This property is not valid here";
  EXPECT_EQ(TemplateError([&] { s.body->TextStyle().SetStyleTemplateId(5); }), refused);
  EXPECT_EQ(TemplateError([&] { s.body->ParaStyle().SetStyleTemplateId(5); }), refused);
  EXPECT_EQ(TemplateError([&] { s.body->TextStyle().SetStyleName("x"); }), refused);
  EXPECT_EQ(TemplateError([&] { s.body->ParaStyle().SetStandard(false); }), refused);
  EXPECT_EQ(TemplateError([&] { s.body->ListStyle().SetBaseStyleNo(1); }), refused);
  EXPECT_EQ(TemplateError([&] { s.body->ListStyle().SetStyleTemplateId(5); }), refused);
  // Though they are in no style collection, the held styles still find the style sheet through
  // their template.
  EXPECT_EQ(s.body->TextStyle().GetRVStyle(), &s.style);
  EXPECT_EQ(s.body->ParaStyle().GetRVStyle(), &s.style);
  EXPECT_EQ(s.body->ListStyle().GetRVStyle(), &s.style);
  EXPECT_EQ(s.body->ListStyle().GetOwner(), s.body);
}

TEST(StyleTemplates, MainStyleSheetSharesTemplatesAndIsForgottenWhenFreed) {
  TRVStyleTemplateCollection other;
  // On the heap, so that the test decides when it is freed: after the first main style sheet, but
  // before the second.
  auto sub = std::make_unique<TRVStyle>();
  {
    TRVStyle main;
    main.StyleTemplates().Add()->SetName("Normal");
    // From here on sub hands out the main sheet's templates, and replacing them through sub is
    // refused.
    sub->SetMainRVStyle(&main);
    EXPECT_EQ(&sub->StyleTemplates(), &main.StyleTemplates());
    EXPECT_EQ(TemplateError([&] { sub->SetStyleTemplates(other); }),
              "Cannot assign StyleTemplate property because MainRVStyle is assigned");
  }
  // The block has destroyed main, so sub must have been told to drop its pointer.
  EXPECT_EQ(sub->MainRVStyle(), nullptr);
  EXPECT_EQ(sub->StyleTemplates().Count(), 0) << "falls back to its own templates";
  // The other way round: a dependent freed first is forgotten by its main style sheet.
  TRVStyle main;
  sub->SetMainRVStyle(&main);
  // main is destroyed at the end of the test, after sub. If it still kept sub in its list of
  // dependents, its destructor would touch freed memory.
  sub.reset();
  SUCCEED();
}

TEST(StyleTemplates, ApplyingKeepsHandMadeChangesAndDefaultsTheRest) {
  TemplateSheet s;
  TFontInfos fonts(&s.style);
  TFontInfo* f = fonts.Add();
  f->Size = 30;  // by hand
  f->CharScale = 150;  // no template defines it
  // Marks the size as changed by hand. Without this entry, applying the templates would replace 30
  // with Normal's 12.
  f->ModifiedProperties = {rvfiSize};
  // The values come from Emphasis first and then from Body and its parent Normal. Bold and italic
  // are separate properties, so the two templates each add their own bit to Style.
  TRVStyleTemplate::ApplyToTextStyle(s.emphasis, *f, s.body);
  EXPECT_EQ(f->StyleTemplateId, s.emphasis->GetId());
  EXPECT_EQ(f->Size, 30);
  EXPECT_EQ(f->FontName, "Times New Roman") << "from the paragraph template's parent";
  EXPECT_EQ(f->Style, fsBold | fsItalic) << "bold from the paragraph template, italic from the text template";
  EXPECT_EQ(f->Color, 0x0000FF);
  EXPECT_EQ(f->CharScale, 100) << "defined by no template: back to the default";

  // Modified properties are computed against the same chain.
  f->Size = 12;
  f->Color = 0x00FF00;
  // Size is now the 12 that Normal gives, so its earlier mark is cleared, while green differs from
  // the red of Emphasis and is recorded. The set is worked out afresh, not added to.
  TRVStyleTemplate::UpdateModifiedTextStyleProperties(s.emphasis, *f, s.body);
  EXPECT_TRUE(f->ModifiedProperties.Has(rvfiColor));
  EXPECT_FALSE(f->ModifiedProperties.Has(rvfiSize));
  EXPECT_FALSE(f->ModifiedProperties.Has(rvfiFontName));

  TParaInfos paras(&s.style);
  TParaInfo* p = paras.Add();
  p->Alignment = rvaCenter;
  p->ModifiedProperties = {rvpiAlignment};
  // Not listed in ModifiedProperties, so it counts as a leftover and returns to the default 0,
  // while the centred alignment above stays.
  p->RightIndent = 9;
  TRVStyleTemplate::ApplyToParaStyle(s.body, *p);
  EXPECT_EQ(p->StyleTemplateId, s.body->GetId());
  EXPECT_EQ(p->LeftIndent, 20);
  EXPECT_EQ(p->SpaceAfter(), 6);
  EXPECT_EQ(p->Alignment, rvaCenter);
  EXPECT_EQ(p->RightIndent, 0);
  TRVStyleTemplate::ApplyToParaStyle(nullptr, *p);
  EXPECT_EQ(p->StyleTemplateId, -1);
  EXPECT_EQ(p->LeftIndent, 20) << "no template: only the link goes";
}

// A text style just made from its templates holds no change by hand, whatever kinds of template it was made from:
// what the paragraph's template gives under a paragraph-and-text template outside its chain included.
TEST(StyleTemplates, AStyleMadeFromItsTemplatesRecordsNoHandMadeChange) {
  TemplateSheet s;
  TRVStyleTemplate* aside = s.t.Add();  // a paragraph template beside Body, with a colour of its own
  aside->SetName("Aside");
  aside->SetKind(rvstkPara);
  // A paragraph template can define text properties as well; these two are what the paragraph side
  // contributes in the cases below.
  aside->TextStyle().Color = 0x808000;
  aside->TextStyle().CharScale = 80;
  aside->ValidTextProperties = {rvfiColor, rvfiCharScale};
  const struct {
    const char* what;
    TRVStyleTemplate* text;
    TRVStyleTemplate* para;
  } cases[] = {
      {"no text template", nullptr, aside},           {"text-only template", s.emphasis, aside},
      {"paragraph-and-text template", s.body, aside}, {"its own paragraph's template", s.body, s.body},
      {"text-only, no paragraph", s.emphasis, nullptr}, {"paragraph-and-text, no paragraph", s.body, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TFontInfos fonts(&s.style);
    TFontInfo* f = fonts.Add();
    // Size and underline start away from the templates' values without being marked as modified,
    // so applying has to overwrite them or the next step would report them.
    f->Size = 30;
    f->Style = fsUnderline;
    TRVStyleTemplate::ApplyToTextStyle(c.text, *f, c.para);
    // Takes the same pair of templates as the line before. Both functions must work out the same
    // expected values for each pair, otherwise a difference is recorded as a change by hand.
    TRVStyleTemplate::UpdateModifiedTextStyleProperties(c.text, *f, c.para);
    EXPECT_TRUE(f->ModifiedProperties.Empty()) << f->ModifiedProperties.Bits();
  }
}

TEST(StyleTemplates, MergeAddsOnlyMissingNamesAndLinksByName) {
  TemplateSheet target;
  TRVStyle other;
  TRVStyleTemplateCollection& source = other.StyleTemplates();
  TRVStyleTemplate* n = source.Add();
  n->SetName("Normal");
  TRVStyleTemplate* quote = source.Add();
  quote->SetName("Quote");
  quote->SetParentId(n->GetId());
  TRVIntegerList map;
  // The map gives, for each source template, its index in the target: Normal is already there at
  // 0, and Quote is appended after the three existing templates at 3.
  target.t.MergeWith(source, &map);
  ASSERT_EQ(target.t.Count(), 4);
  EXPECT_EQ(map.Values(), (std::vector<int32_t>{0, 3}));
  // The ids of the two collections are unrelated, so Quote's parent is found through the name
  // "Normal" and points to the target's own template.
  EXPECT_EQ(target.t[3]->Parent(), target.normal);

  target.t.MergeWith(source, &map);
  EXPECT_EQ(target.t.Count(), 4) << "nothing new the second time";
}

TEST(StyleTemplates, AssignCopiesLinksByPositionOrById) {
  TemplateSheet s;
  TRVStyleTemplateCollection copy;
  // With false the copies get new ids and the parent links are rebuilt by position; with true,
  // further down, the ids are kept as well.
  copy.AssignStyleTemplates(s.t, false);
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_NE(copy[1]->GetId(), s.body->GetId());
  EXPECT_EQ(copy[1]->Parent(), copy[0]);
  EXPECT_EQ(copy.NormalStyleTemplate(), copy[0]);
  copy.AssignStyleTemplates(s.t, true);
  EXPECT_EQ(copy[1]->GetId(), s.body->GetId());
  EXPECT_EQ(copy[1]->Parent(), copy[0]);
}

TEST(StyleTemplates, SeededGeneratorRepeatsIds) {
  auto ids = [] {
    // Seeding is static, so it also fixes the ids that a newly made collection hands out.
    TRVStyleTemplateCollection::SeedIdGenerator(1234);
    TRVStyleTemplateCollection c;
    std::vector<int> r;
    for (int i = 0; i < 5; ++i) r.push_back(c.Add()->GetId());
    return r;
  };
  const std::vector<int> first = ids();
  EXPECT_EQ(ids(), first);
  for (int id : first) EXPECT_GT(id, 0);
  // A forbidden id is never given.
  TRVStyleTemplateCollection::SeedIdGenerator(1234);
  TRVStyleTemplateCollection c;
  // With the same seed the first candidate would again be first[0]; forbidding it forces the
  // generator on to another id.
  c.GetForbiddenIds().Add(first[0]);
  EXPECT_NE(c.Add()->GetId(), first[0]);
}

TEST(StyleTemplates, IniKeysAndRoundTrip) {
  TemplateSheet s;
  s.body->SetNextId(s.normal->GetId());
  s.body->QuickAccess = false;
  IniFile ini;
  s.t.SaveToINI(ini, "S");
  // The number at the end of a key, or after ST, is the template's index in the collection, while
  // STParentId holds the parent's id. Body at index 1 therefore refers to Normal by its id and not
  // by 0.
  EXPECT_EQ(ini.ReadString("S", "STItemCount"), "3");
  EXPECT_EQ(ini.ReadString("S", "STId0"), QString::number(s.normal->GetId()));
  EXPECT_EQ(ini.ReadString("S", "STName0"), "Normal");
  EXPECT_EQ(ini.ReadString("S", "ST0FontName"), "Times New Roman");
  EXPECT_EQ(ini.ReadString("S", "ST0FontSize"), "12");
  EXPECT_EQ(ini.ReadString("S", "ST0ParaSpaceAfter"), "6");
  EXPECT_EQ(ini.ReadString("S", "STValidTextProperties0"), "FontName Size");
  EXPECT_EQ(ini.ReadString("S", "STParentId1"), QString::number(s.normal->GetId()));
  EXPECT_EQ(ini.ReadString("S", "STQuickAccess1"), "No");
  EXPECT_EQ(ini.ReadString("S", "STKind2"), "2");
  EXPECT_FALSE(ini.ValueExists("S", "ST1FontSize")) << "only valid properties are written";

  TRVStyle loaded;
  loaded.StyleTemplates().LoadFromINI(ini, "S");
  TRVStyleTemplateCollection& t = loaded.StyleTemplates();
  ASSERT_EQ(t.Count(), 3);
  EXPECT_EQ(t[1]->GetId(), s.body->GetId());
  EXPECT_EQ(t[1]->Parent(), t[0]);
  EXPECT_EQ(t[1]->Next(), t[0]);
  EXPECT_FALSE(t[1]->QuickAccess);
  EXPECT_EQ(t[2]->Kind(), rvstkText);
  EXPECT_EQ(t[0]->TextStyle().FontName, "Times New Roman");
  EXPECT_EQ(t.NormalStyleTemplate(), t[0]);
  EXPECT_EQ(t[2]->ValidTextProperties, s.emphasis->ValidTextProperties);

  // The whole style sheet stores its templates too.
  IniFile sheetIni;
  // Goes through the style sheet's own save and load, which have to include the templates.
  s.style.SaveToINI(sheetIni, "RV");
  TRVStyle fromSheet;
  fromSheet.LoadFromINI(sheetIni, "RV");
  EXPECT_EQ(fromSheet.StyleTemplates().Count(), 3);
}

TEST(StyleTemplates, IniKeepsTheTextStylesHyperlinkCursor) {
  TRVStyle sheet;
  TRVStyleTemplate* t = sheet.StyleTemplates().Add();
  // Needed for the cursor to be stored at all, as only valid properties are written.
  t->ValidTextProperties = {rvfiJumpCursor};
  t->TextStyle().JumpCursor = 42;
  IniFile ini;
  sheet.StyleTemplates().SaveToINI(ini, "S");
  TRVStyle loaded;
  loaded.StyleTemplates().LoadFromINI(ini, "S");
  ASSERT_EQ(loaded.StyleTemplates().Count(), 1);
  EXPECT_EQ(loaded.StyleTemplates()[0]->TextStyle().JumpCursor, 42);
}

TEST(StyleTemplates, BrokenIniLoadsBoundedAndAcyclic) {
  struct Case {
    const char* name;
    const char* text;
    int count;
  } cases[] = {
      {"cycle", "[S]\nSTItemCount=2\nSTId0=10\nSTParentId0=11\nSTId1=11\nSTParentId1=10\n", 2},
      {"self parent", "[S]\nSTItemCount=1\nSTId0=10\nSTParentId0=10\n", 1},
      {"count beyond entries", "[S]\nSTItemCount=2000000000\nSTId0=10\nSTName0=A\n", 1},
      {"negative count", "[S]\nSTItemCount=-5\nSTId0=10\n", 0},
      {"one entry far away", "[S]\nSTItemCount=2000000000\nSTId1999999999=5\n", 2},
      {"wrong kind parent", "[S]\nSTItemCount=2\nSTId0=10\nSTId1=11\nSTKind1=2\nSTParentId1=10\n", 2},
  };
  // STItemCount is not trusted as a number of templates to create: 2000000000 gives one template
  // when only entry 0 exists, and two when the only entry is the last one. The tests after the
  // loop refer to cases 0 and 4 by index, so keep the order.
  for (const Case& c : cases) {
    IniFile ini;
    ini.SetText(c.text);
    TRVStyle style;
    TRVStyleTemplateCollection& t = style.StyleTemplates();
    t.LoadFromINI(ini, "S");
    ASSERT_EQ(t.Count(), c.count) << c.name;
    for (int i = 0; i < t.Count(); ++i) {
      // Every chain ends, and applying walks it.
      int steps = 0;
      // The longest chain in these inputs has two templates, so a limit of 10 turns an endless
      // loop into a failure.
      for (TRVStyleTemplate* p = t[i]; p; p = p->Parent()) ASSERT_LT(++steps, 10) << c.name;
      TFontInfos fonts(&style);
      TRVStyleTemplate::ApplyToTextStyle(t[i], *fonts.Add(), t[0]);
      TParaInfos paras(&style);
      TRVStyleTemplate::ApplyToParaStyle(t[i], *paras.Add());
    }
    // The same entries as an RVST file.
    const QString file = tavrino::test::TempRoot() + "/broken.rvst";
    {
      // The inner block closes the file before it is loaded below. Opening it for writing empties
      // what the previous case left.
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      // An RVST file keeps the templates in a section named Styles.
      f.write(QByteArray(c.text).replace("[S]", "[Styles]"));
    }
    TRVStyleTemplateCollection fromFile;
    ASSERT_TRUE(fromFile.LoadFromRVST(file, rvstuTwips)) << c.name;
    ASSERT_EQ(fromFile.Count(), c.count) << c.name;
    for (int i = 0; i < fromFile.Count(); ++i) {
      int steps = 0;
      for (TRVStyleTemplate* p = fromFile[i]; p; p = p->Parent()) ASSERT_LT(++steps, 10) << c.name;
    }
  }
  IniFile ini;
  ini.SetText(cases[0].text);
  TRVStyleTemplateCollection t;
  t.LoadFromINI(ini, "S");
  // The test leaves open which of the two links is dropped, as either breaks the cycle.
  EXPECT_TRUE(t[0]->ParentId() == -1 || t[1]->ParentId() == -1) << "one link of the cycle is dropped";
  ini.SetText(cases[4].text);
  t.LoadFromINI(ini, "S");
  EXPECT_EQ(t[1]->ParentId(), -1);
}

TEST(StyleTemplates, RvstConvertsUnitsAndReportsFailure) {
  TemplateSheet s;
  s.body->ParaStyle().LeftIndent = 96;
  s.body->ParaStyle().FirstIndent = -48;
  // The fixture marks only the left indent as valid, and a property outside the set would not
  // reach the file.
  s.body->ValidParaProperties.Include(rvpiFirstIndent);
  s.body->TextStyle().CharSpacing = 2;
  s.body->ValidTextProperties.Include(rvfiCharSpacing);
  const QString file = tavrino::test::TempRoot() + "/templates.rvst";
  ASSERT_TRUE(s.t.SaveToRVST(file, rvstuPixels));
  TRVStyleTemplateCollection twips;
  ASSERT_TRUE(twips.LoadFromRVST(file, rvstuTwips));
  // One pixel is 15 twips here: 96 gives 1440, -48 gives -720, Normal's space after of 6 gives 90
  // and the character spacing of 2 gives 30.
  EXPECT_EQ(twips[1]->ParaStyle().LeftIndent, 1440);
  EXPECT_EQ(twips[1]->ParaStyle().FirstIndent, -720);
  EXPECT_EQ(twips[0]->ParaStyle().SpaceAfter(), 90);
  EXPECT_EQ(twips[1]->TextStyle().CharSpacing, 30);
  TRVStyleTemplateCollection pixels;
  ASSERT_TRUE(pixels.LoadFromRVST(file, rvstuPixels));
  EXPECT_EQ(pixels[1]->ParaStyle().LeftIndent, 96);

  EXPECT_FALSE(twips.LoadFromRVST(tavrino::test::TempRoot() + "/missing.rvst", rvstuPixels));
  // The path uses an existing file as a directory, so the file cannot be created. Both failures
  // are reported by the result and not by an exception.
  EXPECT_FALSE(s.t.SaveToRVST(file + "/x.rvst", rvstuPixels));
}

TEST(StyleTemplates, ComponentStreamRoundTripAndBadValues) {
  TemplateSheet s;
  // A template may be its own next template, unlike its own parent, and this link must survive the
  // stream.
  s.body->SetNextId(s.body->GetId());
  const QByteArray bytes = WriteStyleTemplateCollection(s.t);
  EXPECT_TRUE(bytes.contains("IDProp"));
  EXPECT_TRUE(bytes.contains("rvfiBold"));
  EXPECT_TRUE(bytes.contains("ValidParaProps"));
  TRVStyleTemplateCollection read;
  ReadStyleTemplateCollection(bytes, read);
  ASSERT_EQ(read.Count(), 3);
  EXPECT_EQ(read[1]->GetId(), s.body->GetId());
  EXPECT_EQ(read[1]->Parent(), read[0]);
  EXPECT_EQ(read[1]->Next(), read[1]);
  EXPECT_EQ(read[2]->Kind(), rvstkText);
  EXPECT_EQ(read[0]->TextStyle().Size, 12);
  EXPECT_EQ(read[1]->ValidParaProperties, s.body->ValidParaProperties);
  // Writing what was read must give the same bytes, which also covers properties not compared one
  // by one above.
  EXPECT_EQ(WriteStyleTemplateCollection(read), bytes);

  // ValidTextProps that is not a set; StyleTemplateId on a holder.
  QByteArray notSet = bytes;
  const qsizetype at = notSet.indexOf("ValidTextProps");
  ASSERT_GT(at, 0);
  // Cuts right after the 14 characters of the first "ValidTextProps", then puts the integer 5 in
  // place of the set and two zeros to close the item and the collection.
  notSet.truncate(at + 14);
  notSet += QByteArray("\x02\x05\x00\x00", 4);
  TRVStyleTemplateCollection bad;
  EXPECT_EQ(TemplateError([&] { ReadStyleTemplateCollection(notSet, bad); }), "Invalid value of property ValidTextProps");
  // The failed read leaves no half-built template behind.
  EXPECT_EQ(bad.Count(), 0);
  // A single item whose only property is StyleTemplateId of the held text style; 19 in hex is the
  // 25 characters of that name. The reader must give the same refusal as the setter does.
  QByteArray holder("\x0e\x01\x19TextStyle.StyleTemplateId\x02\x05\x00\x00", 32);
  EXPECT_EQ(TemplateError([&] { ReadStyleTemplateCollection(holder, bad); }), "This property is not valid here");
}
