/*
 * Checks that a document and its style collections stay in step when styles are deleted, looked
 * up, added or remapped. The cleanup tests name each style after its original index, so the names
 * left afterwards show which styles were kept, and the numbers in items, markers and style
 * references show whether they were moved to the new positions. Other tests cover finding an equal
 * style before adding one, remapping through a table, and the text style that a paragraph's
 * template gives its items.
 */
#include <gtest/gtest.h>

#include "richtext/document/rvdata.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/style/rvlistinfo.h"
#include "rvtestdata.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::test::MakeStyle;
using tavrino::rv::test::TTestRVData;

namespace {

// Styles named by number and none standard, so that only use keeps them.
std::unique_ptr<TRVStyle> NamedStyles(int texts, int paras, int lists) {
  auto style = MakeStyle(texts, paras);
  for (int i = 0; i < texts; ++i) {
    style->TextStyles().Items(i)->StyleName = QStringLiteral("t%1").arg(i);
    style->TextStyles().Items(i)->Standard = false;
    // Gives each text style a size of its own, so that they differ in more than their names.
    style->TextStyles().Items(i)->Size = 8 + i;
  }
  for (int i = 0; i < paras; ++i) {
    style->ParaStyles().Items(i)->StyleName = QStringLiteral("p%1").arg(i);
    style->ParaStyles().Items(i)->Standard = false;
  }
  for (int i = 0; i < lists; ++i) {
    TRVListInfo* list = style->ListStyles().Add();
    list->StyleName = QStringLiteral("l%1").arg(i);
    list->Standard = false;
    // A list needs a level before a marker can use it; the marker made further down sits on level
    // 0.
    list->Levels.Add();
  }
  return style;
}

// The names come in index order, so a name's position in the result is the style's current number.
QStringList TextNames(const TRVStyle& s) {
  QStringList out;
  for (int i = 0; i < s.TextStyles().Count(); ++i) out << s.TextStyles().Items(i)->StyleName;
  return out;
}
QStringList ParaNames(const TRVStyle& s) {
  QStringList out;
  for (int i = 0; i < s.ParaStyles().Count(); ++i) out << s.ParaStyles().Items(i)->StyleName;
  return out;
}
QStringList ListNames(const TRVStyle& s) {
  QStringList out;
  for (int i = 0; i < s.ListStyles().Count(); ++i) out << s.ListStyles().Items(i)->StyleName;
  return out;
}

// Of nine text styles, t1, t3 and t8 must go. The rest are held by an item, a base style, a
// paragraph default, the Standard flag or DefUnicodeStyle.
TEST(DeleteUnusedStyles, TextStylesOnlyKeepWhatItemsAndReferencesNeed) {
  auto style = NamedStyles(9, 3, 2);
  TTestRVData data(style.get());
  // The items themselves use just t2 and t6, and paragraph styles p0 and p2.
  data.AddNLATag("a", 2, 0, int32_t{0});
  data.AddNLATag("b", 6, 2, int32_t{0});
  // Kept by references: t2 -> base t4; para p2 (used) has default t7; t0 is standard; DefUnicodeStyle t5.
  style->TextStyles().Items(2)->BaseStyleNo = 4;
  style->TextStyles().Items(0)->Standard = true;
  style->ParaStyles().Items(2)->DefStyleNo = 7;
  style->DefUnicodeStyle = 5;
  // A used style's next style beyond the collection is repaired; an unused style's next keeps nothing.
  style->TextStyles().Items(6)->NextStyleNo = 40;
  style->TextStyles().Items(1)->NextStyleNo = 8;

  data.DeleteUnusedStyles(true, false, false);

  EXPECT_EQ(TextNames(*style), QStringList({"t0", "t2", "t4", "t5", "t6", "t7"}));
  EXPECT_EQ(ParaNames(*style), QStringList({"p0", "p1", "p2"})) << "paragraph styles are not cleaned";
  EXPECT_EQ(ListNames(*style), QStringList({"l0", "l1"}));
  // A new index is the old one less the number of deleted styles below it: t2 loses t1 and becomes
  // 1, t6 loses t1 and t3 and becomes 4.
  EXPECT_EQ(data.GetItem(0)->StyleNo, 1);
  EXPECT_EQ(data.GetItem(1)->StyleNo, 4);
  EXPECT_EQ(style->TextStyles().Items(1)->BaseStyleNo, 2) << "t2's base is t4 at its new index";
  // Index 4 is now t6, whose link to 40 was reset.
  EXPECT_EQ(style->TextStyles().Items(4)->NextStyleNo, -1);
  EXPECT_EQ(style->DefUnicodeStyle, 3) << "the same style at its new index";
  // The paragraph's default text style follows its style although paragraph styles were not cleaned.
  EXPECT_EQ(style->ParaStyles().Items(2)->DefStyleNo, 5);
  EXPECT_EQ(style->TextStyles().Items(5)->StyleName, "t7");
}

// Links that point past the end must neither keep a style nor stop the cleanup; they end up as -1.
TEST(DeleteUnusedStyles, BadReferencesBecomeMinusOne) {
  auto style = NamedStyles(3, 2, 0);
  TTestRVData data(style.get());
  data.AddNLATag("a", 1, 0, int32_t{0});
  // There are three text styles, so 9 refers to none of them.
  style->DefUnicodeStyle = 9;
  // An invalid default text style of a used paragraph is repaired rather than stopping the cleanup.
  style->ParaStyles().Items(0)->DefStyleNo = 12;
  style->ParaStyles().Items(0)->NextParaNo = 5;
  data.DeleteUnusedStyles(true, true, false);
  EXPECT_EQ(style->DefUnicodeStyle, -1);
  EXPECT_EQ(TextNames(*style), QStringList({"t1"}));
  EXPECT_EQ(ParaNames(*style), QStringList({"p0"}));
  EXPECT_EQ(style->ParaStyles().Items(0)->DefStyleNo, -1);
  EXPECT_EQ(style->ParaStyles().Items(0)->NextParaNo, -1);
  // The text used t1, now the only style left and therefore number 0.
  EXPECT_EQ(data.GetItem(0)->StyleNo, 0);
}

// Cleans the three collections in one call, where each removal shifts numbers held in several
// places.
TEST(DeleteUnusedStyles, AllKindsRenumberItemsMarkersAndChains) {
  auto style = NamedStyles(4, 4, 3);
  TTestRVData data(style.get());
  data.AddNLATag("a", 3, 3, int32_t{0});
  data.AddNLATag("b", 3, 1, int32_t{0});
  // Puts a marker of list l2 in front of "b", so the text moves to index 2 and the marker takes
  // index 1.
  ASSERT_EQ(data.SetListMarkerInfo(1, 2, 0, 1, 1, false), 1);
  // p3 -> next p2 keeps p2; list l2 -> base l1 keeps l1.
  style->ParaStyles().Items(3)->NextParaNo = 2;
  style->ListStyles().Items(2)->BaseStyleNo = 1;
  data.DeleteUnusedStyles(true, true, true);
  EXPECT_EQ(TextNames(*style), QStringList({"t3"}));
  EXPECT_EQ(ParaNames(*style), QStringList({"p1", "p2", "p3"}));
  EXPECT_EQ(ListNames(*style), QStringList({"l1", "l2"}));
  // Only p0 is deleted, so p3 becomes 2 and p1 becomes 0.
  EXPECT_EQ(data.GetItem(0)->ParaNo, 2);
  EXPECT_EQ(data.GetItem(2)->ParaNo, 0);
  EXPECT_EQ(data.GetItem(2)->StyleNo, 0);
  const auto* marker = dynamic_cast<const TRVMarkerItemInfo*>(data.GetItem(1));
  ASSERT_TRUE(marker);
  // With l0 gone, l2 moves from 2 to 1. The marker's paragraph number must change along with that
  // of the text after it, or the two would disagree about the paragraph they share.
  EXPECT_EQ(marker->ListNo, 1);
  EXPECT_EQ(marker->ParaNo, 0);
  // Links between styles are renumbered too: p3 still points to p2, now number 1, and l2 still
  // rests on l1, now number 0.
  EXPECT_EQ(style->ParaStyles().Items(2)->NextParaNo, 1);
  EXPECT_EQ(style->ListStyles().Items(1)->BaseStyleNo, 0);
}

// Labels and sequences hold their text style apart from the style number that plain text items
// use, so the cleanup has to ask them for it as well.
TEST(DeleteUnusedStyles, LabelsAndSequencesKeepTheirTextStyles) {
  auto style = NamedStyles(5, 1, 0);
  TTestRVData data(style.get());
  auto label = std::make_unique<TRVLabelItemInfo>(&data, 3, QStringLiteral("l"));
  label->ParaNo = 0;
  data.AddItem(QString(), std::move(label));
  auto seq = std::make_unique<TRVSeqItemInfo>(&data, QStringLiteral("s"), rvseqDecimal, 4, 0, false);
  seq->ParaNo = -1;
  data.AddItem(QString(), std::move(seq));
  data.DeleteUnusedStyles(true, false, false);
  EXPECT_EQ(TextNames(*style), QStringList({"t3", "t4"}));
  // With t0 to t2 deleted, t3 becomes 0 and t4 becomes 1. The sequence is read through the label
  // class, which this cast requires it to derive from.
  EXPECT_EQ(static_cast<TRVLabelItemInfo*>(data.GetItem(0))->TextStyleNo(), 0);
  EXPECT_EQ(static_cast<TRVLabelItemInfo*>(data.GetItem(1))->TextStyleNo(), 1);
}

// An equal style is looked for first and a new one is added only when none is found. The hook
// counts the additions, so a needless one shows even if the returned index looks right.
TEST(DocumentStyles, GetOrAddFindsEqualStylesAndAddsOthersOnce) {
  struct TAddsCountingData : TTestRVData {
    using TTestRVData::TTestRVData;
    int Added = 0;
    void AfterAddStyle(TCustomRVInfo*) override { ++Added; }
  };
  auto style = MakeStyle(2, 1);
  TAddsCountingData data(style.get());
  TParaInfo same;
  same.Assign(*style->ParaStyles().Items(0));
  EXPECT_EQ(data.GetOrAddParaStyle(same), 0);
  EXPECT_EQ(data.Added, 0);
  TParaInfo other;
  other.Assign(same);
  other.LeftIndent = 33;
  // The collection held one paragraph style, so the new one becomes number 1. Asking for it again
  // must find it there and leave the count alone.
  EXPECT_EQ(data.GetOrAddParaStyle(other), 1);
  EXPECT_EQ(data.Added, 1);
  EXPECT_EQ(data.GetOrAddParaStyle(other), 1);
  EXPECT_EQ(data.Added, 1);
  TFontInfo font;
  font.Assign(*style->TextStyles().Items(1));
  font.Size = 31;
  // Two text styles were present, hence 2. The counter is shared by both kinds of style and rises
  // to 2 as well.
  EXPECT_EQ(data.GetOrAddTextStyle(font), 2);
  EXPECT_EQ(data.Added, 2);
}

// Applies a table of new text style numbers and then one paragraph style to a document with a
// horizontal line in the middle, at index 1.
TEST(DocumentStyles, RemappingAndParagraphStyleForAll) {
  auto style = MakeStyle(3, 3);
  TTestRVData data(style.get());
  data.AddNLATag("a", 0, 0, int32_t{0});
  data.AddBreak();
  data.AddNLATag("b", 2, 1, int32_t{0});
  TRVIntegerList map;
  // The position in the table is the old style number and the value is the new one. Here 0 becomes
  // 2 and 2 becomes 1; entry 1 stays 0 and no item uses it.
  map.InitWith(0, 3);
  map[0] = 2;
  map[2] = 1;
  TRVIntegerList old;
  int index = 0;
  data.ChangeTextStyles(&map, nullptr, &old, index);
  EXPECT_EQ(data.GetItem(0)->StyleNo, 2);
  EXPECT_EQ(data.GetItem(2)->StyleNo, 1);
  // Two entries for three items: the line has no text style to remember.
  EXPECT_EQ(old.Count(), 2);
  data.SetParagraphStyleToAll(2);
  EXPECT_EQ(data.GetItem(0)->ParaNo, 2);
  EXPECT_EQ(data.GetItem(1)->ParaNo, 0) << "horizontal lines keep theirs";
  EXPECT_EQ(data.GetItem(2)->ParaNo, 2);
}

// A text or a label in a paragraph of a style template takes the text style the template gives it, and keeps
// it: what is saved, hovered and copied later is what was drawn.
TEST(ActualStyles, TextAndLabelsKeepTheStyleOfTheirParagraphTemplate) {
  auto style = MakeStyle(2, 2);
  TRVStyleTemplate* heading = style->StyleTemplates().Add();
  heading->TextStyle().Size = 31;
  // Only the properties listed here are taken from the template, so the size is the single thing
  // it changes.
  heading->ValidTextProperties = {rvfiSize};
  style->ParaStyles().Items(1)->StyleTemplateId = heading->GetId();
  TTestRVData data(style.get());
  // Without this flag the template link of paragraph style 1 alone would not show that templates
  // are in force for this document.
  data.StyleTemplatesUsed = true;
  auto addLabel = [&](int paraNo) {
    auto label = std::make_unique<TRVLabelItemInfo>(&data, 0, QStringLiteral("l"));
    label->ParaNo = paraNo;
    data.AddItem(QString(), std::move(label));
  };
  data.AddNLATag("heading", 0, 1, int32_t{0});
  addLabel(1);
  data.AddNLATag("plain", 0, 0, int32_t{0});
  addLabel(0);
  // Items 0 and 1 are in the paragraph style with the template, items 2 and 3 are not. All four
  // were added with text style 0, so a changed number can only come from the template.
  const struct {
    int itemNo;
    bool mapped;
  } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.itemNo);
    TCustomRVItemInfo* item = data.GetItem(c.itemNo);
    // This call works out the style; the next line then reads what the item itself has kept, so
    // the order of the two matters.
    const int actual = data.GetActualTextStyle(item);
    EXPECT_EQ(item->GetActualTextStyleNo(), actual);
    EXPECT_EQ(c.mapped, actual != 0);
    EXPECT_EQ(style->TextStyles().Items(actual)->Size == 31, c.mapped);
  }
}

}  // namespace
