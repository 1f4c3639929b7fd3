/*
 * Exercises document items in memory: how a style number turns into an item, how paragraph options
 * exclude one another, how named properties are read and written, how copies are made, how style
 * numbers are remapped and how misspelling ranges follow edits. Items are built against a
 * TTestRVData declared before them, and results are read straight from their public fields.
 * Table-driven tests run the same steps for each case under SCOPED_TRACE, so a failure names its
 * case. The registry test adds entries through free functions and does not remove them, so later
 * code in the same process can find them.
 */
#include "richtext/document/rvitem.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include "richtext/document/rvbulletitem.h"
#include "richtext/document/rvcontrolitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/document/rvwordpaint.h"
#include "rvtestdata.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::test::ErrorOf;
using tavrino::rv::test::MakeStyle;
using tavrino::rv::test::TTestItem;
using tavrino::rv::test::TTestRVData;

namespace {

// Differs from TTestItem only in its type, which is enough to make a second registration under the
// same style number a conflict. NewOfSameClass is overridden so that an item made from this one
// has this type too.
class TOtherTestItem : public TTestItem {
 public:
  using TTestItem::TTestItem;
  std::unique_ptr<TCustomRVItemInfo> NewOfSameClass(TCustomRVData* rvData) const override {
    return std::make_unique<TOtherTestItem>(rvData);
  }
};

// Compared in full with the text that ErrorOf returns, so a change of wording in the message fails
// the registry test.
const char kAlreadyRegistered[] = "Can't register DaruZade item type - this StyleNo is already registered";

// Runs in three stages that depend on their order: the built-in kinds first, then a registered
// kind at -100, then registrations that must be refused or have no effect on the factory.
TEST(RVItemRegistry, FactoryMakesTheBuiltInAndRegisteredKinds) {
  TTestRVData data;
  struct Case {
    const char* name;
    int styleNo;
    const std::type_info* type;  // null: no item
  } cases[] = {
      {"text 0", 0, &typeid(TRVTextItemInfo)},
      {"text 5", 5, &typeid(TRVTextItemInfo)},
      {"horizontal line", -1, &typeid(TRVBreakItemInfo)},
      {"tab", -12, &typeid(TRVTabItemInfo)},
      {"list marker", -11, &typeid(TRVMarkerItemInfo)},
      {"control", -5, &typeid(TRVControlItemInfo)},
      {"checkpoint record", -2, nullptr},
      {"background record", -7, nullptr},
      {"version record", -8, nullptr},
      {"document property record", -9, nullptr},
      {"unregistered", -150, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TCustomRVItemInfo> item = CreateItemByStyleNo(&data, c.styleNo);
    if (!c.type) {
      EXPECT_EQ(item, nullptr);
      continue;
    }
    ASSERT_NE(item, nullptr);
    // typeid of the dereferenced pointer gives the dynamic type, so a class derived from the
    // expected one fails here, where a dynamic_cast would let it pass.
    EXPECT_EQ(typeid(*item), *c.type);
    EXPECT_EQ(item->StyleNo, c.styleNo);
    EXPECT_EQ(item->DrawItemNo, -1);
  }
  // The factory's lines start empty until a reader fills them.
  auto line = CreateItemByStyleNo(&data, -1);
  // The cast relies on the "horizontal line" case above, which has already shown that -1 gives
  // exactly this class.
  EXPECT_EQ(static_cast<TRVBreakItemInfo*>(line.get())->Color, 0);
  EXPECT_EQ(static_cast<TRVBreakItemInfo*>(line.get())->LineWidth, 0);

  // Repeating a registration with the same class is accepted and adds no entry; the count at the
  // end of the test depends on that.
  RegisterItemClassForStyleNo(-100, TCustomRVItemInfoClass::Of<TTestItem>());
  RegisterItemClassForStyleNo(-100, TCustomRVItemInfoClass::Of<TTestItem>());  // harmless twice
  auto registered = CreateItemByStyleNo(&data, -100);
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(typeid(*registered), typeid(TTestItem));
  EXPECT_EQ(registered->StyleNo, -100);

  // The same number with a different class raises, and the later count shows that the refused
  // class left no entry.
  EXPECT_EQ(ErrorOf([] { RegisterItemClassForStyleNo(-100, TCustomRVItemInfoClass::Of<TOtherTestItem>()); }),
            kAlreadyRegistered);
  // These numbers are refused although no class was registered for them here: two belong to
  // built-in kinds and two to text styles. The message is the same as for a real clash.
  for (int styleNo : {-9, -1, 0, 3}) {
    SCOPED_TRACE(styleNo);
    EXPECT_EQ(ErrorOf([=] { RegisterItemClassForStyleNo(styleNo, TCustomRVItemInfoClass::Of<TTestItem>()); }),
              kAlreadyRegistered);
  }
  // Built-in kinds below -9 may be registered, but the factory never asks the registry for them.
  RegisterItemClassForStyleNo(-12, TCustomRVItemInfoClass::Of<TOtherTestItem>());
  EXPECT_EQ(typeid(*CreateItemByStyleNo(&data, -12)), typeid(TRVTabItemInfo));
  int entries = 0;
  // The comparison adds 1 for each matching entry. The total of 2 is one entry for -100, despite
  // three attempts, and one for -12.
  for (const TDaruZadeItemTypeInfo& e : ItemTypeRegistry()) entries += e.StyleNo == -100 || e.StyleNo == -12;
  EXPECT_EQ(entries, 2);
}

// Each case compares the whole option mask after a single setter call, so a setter that disturbs
// an unrelated bit, such as rvioUnicode, fails as well as one that misses its own.
TEST(RVItemOptions, ParagraphPropertySetters) {
  constexpr TRVItemOptions all5 =
      rvioSameAsPrev | rvioPageBreakBefore | rvioBR | rvioClearLeft | rvioClearRight;  // 55
  struct Case {
    const char* name;
    // Picks a horizontal line instead of a text item. The kind matters for BR: the same call
    // leaves rvioBR on the text item but 0 on the line.
    bool fullLine;
    TRVItemOptions before;
    std::function<void(TCustomRVItemInfo&)> set;
    TRVItemOptions after;
  } cases[] = {
      {"SameAsPrev clears page break and BR", false, rvioPageBreakBefore | rvioBR | rvioUnicode,
       [](TCustomRVItemInfo& i) { i.SetSameAsPrev(true); }, rvioSameAsPrev | rvioUnicode},
      {"SameAsPrev false clears only it", false, all5, [](TCustomRVItemInfo& i) { i.SetSameAsPrev(false); },
       all5 & ~rvioSameAsPrev},
      {"PageBreakBefore clears SameAsPrev and BR", false, rvioSameAsPrev | rvioBR,
       [](TCustomRVItemInfo& i) { i.SetPageBreakBefore(true); }, rvioPageBreakBefore},
      {"BR clears SameAsPrev", false, rvioSameAsPrev, [](TCustomRVItemInfo& i) { i.SetBR(true); }, rvioBR},
      {"BR on a full-line item stays clear", true, rvioBR, [](TCustomRVItemInfo& i) { i.SetBR(true); }, 0},
      {"ClearLeft ignored on a continuing item", false, rvioSameAsPrev,
       [](TCustomRVItemInfo& i) { i.SetClearLeft(true); }, rvioSameAsPrev},
      {"ClearRight on a starting item", false, 0, [](TCustomRVItemInfo& i) { i.SetClearRight(true); },
       rvioClearRight},
      {"ClearLeft false", false, rvioClearLeft | rvioClearRight, [](TCustomRVItemInfo& i) { i.SetClearLeft(false); },
       rvioClearRight},
  };
  TTestRVData data;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TCustomRVItemInfo> item;
    if (c.fullLine)
      item = std::make_unique<TRVBreakItemInfo>(&data);
    else
      item = std::make_unique<TRVTextItemInfo>(&data);
    // The field is written directly, past the setters, so that a case can start from combinations
    // the setters would break up, such as SameAsPrev together with BR.
    item->ItemOptions = c.before;
    c.set(*item);
    EXPECT_EQ(item->ItemOptions, c.after);
  }

  TRVTextItemInfo source(&data), target(&data);
  source.ItemOptions = rvioBR | rvioClearLeft;
  target.ItemOptions = rvioSameAsPrev | rvioUnicode;
  // Only the paragraph bits are taken from the source. The target loses its own rvioSameAsPrev,
  // gains rvioBR and rvioClearLeft, and keeps rvioUnicode, which describes its text.
  target.AssignParaProperties(source);
  EXPECT_EQ(target.ItemOptions, rvioBR | rvioClearLeft | rvioUnicode);
  EXPECT_FALSE(target.CanBeBorderStart());
  // The target now has BR and no SameAsPrev. Such an item counts as a start only when the argument
  // is true, and it cannot begin a border.
  EXPECT_TRUE(target.ParaStart(true));
  EXPECT_FALSE(target.ParaStart(false));
}

// With true as the second argument, the five paragraph flags in 55 collapse to SameAsPrev alone,
// which is 1. rvioGroupWithNext (8) survives, giving 8 + 1 = 9, while rvioUnicode is left out of
// the result either way.
TEST(RVItemOptions, HeaderOptionsForcedOntoThePreviousLine) {
  EXPECT_EQ(TTestItem::RVFHeaderOptions(55, true), 1);
  EXPECT_EQ(TTestItem::RVFHeaderOptions(rvioUnicode | rvioGroupWithNext, true), 9);
  EXPECT_EQ(TTestItem::RVFHeaderOptions(rvioUnicode | rvioGroupWithNext, false), 8);
  EXPECT_EQ(TTestItem::RVFHeaderOptions(55, false), 55);
}

TEST(RVItemExtraProperties, LinesReadIntoProperties) {
  TTestRVData data;
  struct Case {
    const char* name;
    // Chooses TTestItem over a text item. Only the former has DeleteProtect and Hidden, so those
    // two expectations are reached through the dynamic_cast below and skipped for text.
    bool nonText;
    // Bytes 1 and 2 stand for CR and LF inside a value, which must itself fit on one line. The
    // literal is split before b because b is a hex digit and would be taken into the \x02 escape.
    const char* line;
    QString hint;
    bool deleteProtect, hidden;
  } cases[] = {
      {"hint", false, "hint=a", QStringLiteral("a"), false, false},
      {"hint with line breaks", false, "hint=a\x01\x02" "b", QStringLiteral("a\r\nb"), false, false},
      {"no equals sign", false, "foo", QString(), false, false},
      {"integer property of a text item dropped", false, "width=10", QString(), false, false},
      {"unknown name dropped", true, "colour=3", QString(), false, false},
      {"names are case-sensitive", true, "Hidden=1", QString(), false, false},
      {"unremovable", true, "unremovable=1", QString(), true, false},
      {"hidden any non-zero", true, "hidden=7", QString(), false, true},
      {"not a number reads 0", true, "hidden=abc", QString(), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TCustomRVItemInfo> item;
    if (c.nonText)
      item = std::make_unique<TTestItem>(&data);
    else
      item = std::make_unique<TRVTextItemInfo>(&data);
    QByteArray name;
    TRVFReadMode mode = rmText;
    TRVFReadState state = rstData;
    bool used = false;
    // The result is true in every case, including unknown names, a missing equals sign and a value
    // that is not a number: a property that cannot be used is dropped without failing the read.
    EXPECT_TRUE(item->ReadRVFLine(c.line, &data, 0, 0, 1, name, mode, state, true, used));
    EXPECT_EQ(item->Hint, c.hint);
    if (auto* nonText = dynamic_cast<TRVNonTextItemInfo*>(item.get())) {
      EXPECT_EQ(nonText->DeleteProtect, c.deleteProtect);
      EXPECT_EQ(nonText->Hidden, c.hidden);
    }
  }
}

TEST(RVItemExtraProperties, WrittenLinesMatchTheirCount) {
  TTestRVData data;
  TTestItem item(&data, -100);
  // Opens a new buffer on each call, so the second result does not contain the first.
  auto written = [&] {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    item.SaveRVFExtraProperties(b);
    return b.data();
  };
  // Properties at their defaults are neither counted nor written. The count has to agree with the
  // number of lines, because the two come from separate methods.
  EXPECT_EQ(item.GetRVFExtraPropertyCount(), 0);
  EXPECT_EQ(written(), QByteArray());
  item.Hint = QStringLiteral("x\ny");
  item.DeleteProtect = true;
  item.Hidden = true;
  EXPECT_EQ(item.GetRVFExtraPropertyCount(), 3);
  // The lone LF in the hint becomes byte 2, the same code the reading test turns back into LF, so
  // the hint still takes one line ended by CR LF.
  EXPECT_EQ(written(), QByteArray("hint=x\x02y\r\nunremovable=1\r\nhidden=1\r\n"));
  int value = 0;
  EXPECT_TRUE(item.GetExtraIntProperty(rvepHidden, value));
  EXPECT_EQ(value, 1);
  // False says that the item does not have the property; it is distinct from having it with the
  // value 0. Setting the alternative text below is refused in the same way.
  EXPECT_FALSE(item.GetExtraIntProperty(rvepVShift, value));
  QString hint;
  EXPECT_TRUE(item.GetExtraStrProperty(rvespHint, hint));
  EXPECT_EQ(hint, item.Hint);
  EXPECT_FALSE(item.SetExtraStrProperty(rvespAlt, QStringLiteral("a")));
  EXPECT_EQ(RVFExtraItemPropertyName(rvepVAlign), "valign");
  // The lookups go from name to identifier, the reverse of RVFExtraItemPropertyName, with separate
  // functions for integer and string properties.
  EXPECT_EQ(FindRVFExtraItemProperty("minheightonpage"), rvepMinHeightOnPage);
  EXPECT_EQ(FindRVFExtraItemStrProperty("filename"), rvespImageFileName);
}

TEST(RVItemCopies, CloneItemCopiesPropertiesTagAndCheckpoint) {
  TTestRVData source, target;
  // The option is set on both documents because the tags are read below with std::get<QString>,
  // which throws if a tag holds anything but a string.
  source.Options = target.Options = rvoTagsArePChars;
  // The checkpoint is added before the break and ends up attached to it; it does not take an item
  // of its own, so the break is item 0.
  source.AddNamedCheckpointExTag(QStringLiteral("cp"), true, QStringLiteral("cptag"));
  source.AddBreakExTag(3, rvbs3d, 0x123456, QStringLiteral("tag"));
  TCustomRVItemInfo& original = *source.GetItem(0);
  original.Hint = QStringLiteral("h");
  static_cast<TRVNonTextItemInfo&>(original).Hidden = true;

  std::unique_ptr<TCustomRVItemInfo> copy = CloneItem(original, &target, true);
  ASSERT_EQ(typeid(*copy), typeid(TRVBreakItemInfo));
  const auto& line = static_cast<const TRVBreakItemInfo&>(*copy);
  EXPECT_EQ(line.StyleNo, -1);
  EXPECT_EQ(line.LineWidth, 3);
  EXPECT_EQ(line.Style, rvbs3d);
  EXPECT_EQ(line.Color, 0x123456);
  EXPECT_EQ(line.Hint, "h");
  EXPECT_TRUE(line.Hidden);
  EXPECT_EQ(std::get<QString>(line.Tag), "tag");
  ASSERT_NE(line.Checkpoint, nullptr);
  // The copy has a checkpoint object of its own. Sharing the pointer would tie one checkpoint to
  // two items in two documents.
  EXPECT_NE(line.Checkpoint, original.Checkpoint);

  // Adding the copy turns its checkpoint into one of the target's chain.
  target.AddItemR("", std::move(copy));
  ASSERT_NE(target.FirstCP, nullptr);
  EXPECT_EQ(target.FirstCP->Name, "cp");
  EXPECT_TRUE(target.FirstCP->RaiseEvent);
  EXPECT_EQ(std::get<QString>(target.FirstCP->Tag), "cptag");
  EXPECT_EQ(target.FirstCP->ItemInfo, target.GetItem(0));
  EXPECT_EQ(target.CPCount, 1);

  // A copy without its checkpoint, and a copy never added, leave nothing behind.
  EXPECT_EQ(CloneItem(original, &target, false)->Checkpoint, nullptr);
  CloneItem(original, &target, true).reset();
}

// A document copied from another keeps the alternative text of its image-list images, as saving and reading
// them does: HTML written from the copy would lose it otherwise.
TEST(RVItemCopies, ImageListImagesKeepTheirAlternativeText) {
  // Two images are needed because the hotspot uses index 0 normally and index 1 when hot. The list
  // is declared before both documents and so outlives them, which matters as their items keep a
  // pointer to it.
  TCustomImageList list(8, 8);
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(Qt::red);
  list.Add(image);
  list.Add(image);
  TTestRVData source, target;
  source.AddBulletEx("", 0, &list, 0);
  source.AddHotspotEx("", 0, 1, &list, -1);
  static_cast<TRVBulletItemInfo*>(source.GetItem(0))->Alt = QStringLiteral("logo");
  static_cast<TRVBulletItemInfo*>(source.GetItem(1))->Alt = QStringLiteral("home");

  target.AppendFrom(source);
  ASSERT_EQ(target.ItemCount(), 2);
  for (int i = 0; i < 2; ++i) {
    const auto* original = static_cast<const TRVBulletItemInfo*>(source.GetItem(i));
    // The cast is checked, since a copy of the wrong kind would give null here. The hotspot passes
    // too, as its class derives from the bullet's.
    const auto* copy = dynamic_cast<const TRVBulletItemInfo*>(target.GetItem(i));
    ASSERT_NE(copy, nullptr) << i;
    EXPECT_EQ(copy->Alt, original->Alt) << i;
    EXPECT_EQ(copy->ImageIndex, original->ImageIndex) << i;
    EXPECT_EQ(copy->ImageList, &list) << i;
  }
  EXPECT_EQ(static_cast<const TRVHotspotItemInfo*>(target.GetItem(1))->HotImageIndex, 1);
}

// The order of calls is the point: flags are collected from all items, then turned into shifts,
// and only then are the items renumbered. Paragraph style 1 is the one that goes.
TEST(RVItemStyles, DeletingUnusedParagraphStylesRenumbers) {
  auto style = MakeStyle(2, 4);
  for (int i = 0; i < 4; ++i) style->ParaStyles().Items(i)->Standard = false;
  // A reference from one style to another, which has to follow style 2 to its new number, 1.
  style->ParaStyles().Items(0)->NextParaNo = 2;
  style->ParaStyles().Items(3)->Standard = true;  // kept although nothing uses it
  TTestRVData data(style.get());
  data.AddNLATag("a", 0, 0, int32_t{0});
  data.AddNLATag("b", 1, 2, int32_t{0});

  TRVDeleteUnusedStylesData cleanup(true, true, false);
  cleanup.Init(*style);
  for (int i = 0; i < data.ItemCount(); ++i) data.GetItem(i)->MarkStylesInUse(cleanup);
  EXPECT_EQ(cleanup.UsedParaStyles().Values(), (std::vector<int32_t>{1, 0, 1, 1}));
  EXPECT_EQ(cleanup.UsedTextStyles().Values(), (std::vector<int32_t>{1, 1}));
  // A kept style's flag becomes 1 plus the number of deleted styles before it, and a deleted style
  // stays 0. The new number is old - shift + 1: style 2 has shift 2 and becomes 1, style 3 becomes
  // 2.
  cleanup.ConvertFlagsToShifts(*style);
  EXPECT_EQ(cleanup.UsedParaStyles().Values(), (std::vector<int32_t>{1, 0, 2, 2}));
  for (int i = 0; i < data.ItemCount(); ++i) data.GetItem(i)->UpdateStyles(cleanup);
  EXPECT_EQ(style->ParaStyles().Count(), 3);
  EXPECT_EQ(data.GetItem(1)->ParaNo, 1);
  EXPECT_EQ(style->ParaStyles().Items(0)->NextParaNo, 1);
  EXPECT_EQ(TRVDeleteUnusedStylesData::RenumberReference(-1, cleanup.UsedParaStyles()), -1);
  // 9 lies beyond the four entries and comes back as -1, like a reference that was already -1.
  EXPECT_EQ(TRVDeleteUnusedStylesData::RenumberReference(9, cleanup.UsedParaStyles()), -1);
}

TEST(RVItemStyles, Renumbering) {
  TTestRVData data;
  TRVTextItemInfo text(&data);
  text.ParaNo = -1;
  int index = 0;
  text.ChangeParagraphStyles(nullptr, nullptr, nullptr, index);
  EXPECT_EQ(index, 0);

  // The first list is indexed by the old number: paragraph 1 finds 5 and text style 2 finds 6.
  TRVIntegerList map;
  for (int v : {4, 5, 6}) map.Add(v);
  TRVIntegerList old;
  text.ParaNo = 1;
  text.StyleNo = 2;
  text.ChangeParagraphStyles(&map, nullptr, &old, index);
  text.ChangeTextStyles(&map, nullptr, &old, index);
  EXPECT_EQ(text.ParaNo, 5);
  EXPECT_EQ(text.StyleNo, 6);
  // Each change appended the number it replaced and moved index on by one, so index counts the
  // recorded changes.
  EXPECT_EQ(old.Values(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(index, 2);

  // The paragraph default stays the paragraph default; a tab renumbers its own text style.
  text.StyleNo = 2147483647;
  text.ChangeTextStyles(&map, nullptr, nullptr, index);
  EXPECT_EQ(text.StyleNo, 2147483647);
  TRVTabItemInfo tab(&data);
  tab.FTextStyleNo = 0;
  TRVIntegerList fresh;
  for (int v : {0, 0, 9}) fresh.Add(v);
  // The second list is read at the running index, not by the old style number: index is still 2,
  // fresh[2] is 9, and the step moves it to 3. The paragraph default above therefore took no place
  // in the sequence.
  tab.ChangeTextStyles(nullptr, &fresh, nullptr, index);
  EXPECT_EQ(tab.FTextStyleNo, 9);
  EXPECT_EQ(index, 3);
}

// Ranges "start+length" of an item's painters, in list order.
QStringList Painters(const TCustomRVItemInfo& item) {
  QStringList out;
  // WordPaintList is null while an item has no painters, so it is tested before Count() and the
  // result is then empty.
  for (int i = 0; item.WordPaintList && i < item.WordPaintList->Count(); ++i)
    out << QStringLiteral("%1+%2").arg((*item.WordPaintList)[i]->StartOffs).arg((*item.WordPaintList)[i]->Length);
  return out;
}

TEST(RVItemLiveSpelling, PaintersFollowTyping) {
  TTestRVData data;
  // With the space as the only delimiter here, the apostrophe in "teh'x" does not end the word,
  // and the x typed after it drops the painter.
  data.Delimiters = QStringLiteral(" ");
  struct Case {
    const char* name;
    QString text;  // after the insertion
    // Counted from 1, like painter offsets, hence c.text[c.index - 1] for the typed character.
    int index;
    // Not a sign that the painters changed: a space right after the word gives true although 1+3
    // stays as it was. Only the letter typed far away gives false.
    bool result;
    QStringList painters;
  } cases[] = {
      {"letter after apostrophe after the word", QStringLiteral("teh'x"), 5, true, {}},
      {"space right after the word", QStringLiteral("teh "), 4, true, {"1+3"}},
      {"letter far away", QStringLiteral("teh abc x"), 9, false, {"1+3"}},
      {"letter right after the word", QStringLiteral("tehx"), 4, true, {}},
      {"letter just before the word", QStringLiteral("xteh"), 1, true, {}},
      {"space before the word moves it", QStringLiteral(" teh"), 1, true, {"2+3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRVTextItemInfo item(&data);
    item.AddMisspelling(1, 3);  // "teh"
    EXPECT_EQ(item.AdjustWordPaintersOnInsert(c.index, c.text, c.text[c.index - 1], &data), c.result);
    EXPECT_EQ(Painters(item), c.painters);
    // Removing the last painter leaves a null list, not an empty one.
    EXPECT_EQ(item.WordPaintList == nullptr, c.painters.isEmpty());
  }
}

TEST(RVItemLiveSpelling, QueriesAndClearing) {
  TTestRVData data;
  TRVTextItemInfo item(&data);
  int offs = 0, length = 0;
  EXPECT_FALSE(item.GetMisspelling(1, offs, length));
  EXPECT_FALSE(item.AdjustWordPaintersOnDelete(1, 1));
  // The three ranges match the text used further down: "abc" at 1, five spaces, "xy" at 9, a space
  // and "abc" at 12.
  item.AddMisspelling(1, 3);   // "abc"
  item.AddMisspelling(9, 2);   // "xy"
  item.AddMisspelling(12, 3);  // "abc"
  EXPECT_TRUE(item.IsMisspelled(3));
  EXPECT_FALSE(item.IsMisspelled(4));  // the end does not count
  EXPECT_TRUE(item.GetMisspelling(4, offs, length));  // but finding one at the caret does
  EXPECT_EQ(offs, 1);
  EXPECT_EQ(length, 3);
  EXPECT_FALSE(item.GetMisspelling(7, offs, length));

  const QString text = QStringLiteral("abc     xy abc");
  // Drops each painter whose text equals the word, here 1+3 and 12+3. The second call finds none
  // left and returns false.
  EXPECT_TRUE(item.ValidateMisspelledWord(text, QStringLiteral("abc")));
  EXPECT_EQ(Painters(item), QStringList({"9+2"}));
  EXPECT_FALSE(item.ValidateMisspelledWord(text, QStringLiteral("abc")));

  // Deleting two characters at 3 moves a word behind it; deleting inside a word drops it.
  EXPECT_FALSE(item.AdjustWordPaintersOnDelete(3, 2));
  EXPECT_EQ(Painters(item), QStringList({"7+2"}));
  EXPECT_TRUE(item.AdjustWordPaintersOnDelete(7, 1));
  EXPECT_EQ(item.WordPaintList, nullptr);

  item.AddMisspelling(1, 3);
  item.AddMisspelling(5, 3);
  item.ItemState |= rvisSpellChecked;
  // Position 6 lies in 5+3, which is dropped, while 1+3 ends before it and stays. The
  // spell-checked flag goes as well, even though painters remain.
  item.ClearWordPainters(6);
  EXPECT_EQ(Painters(item), QStringList({"1+3"}));
  EXPECT_EQ(item.ItemState & rvisSpellChecked, 0);
  item.ItemState |= rvisSpellChecked;
  item.ClearLiveSpellingResult();
  EXPECT_EQ(item.WordPaintList, nullptr);
  EXPECT_EQ(item.ItemState & rvisSpellChecked, 0);
  item.AddMisspelling(1, 3);
  item.ClearWordPainters(1);
  EXPECT_EQ(item.WordPaintList, nullptr);
}

TEST(RVItemDefaults, AnswersOfTheBaseItem) {
  TTestRVData data;
  TTestItem item(&data, -100);
  // Walks the enumeration by its integer values, so a property added inside the range is expected
  // to be false unless it is listed here.
  for (int p = rvbpIgnorePara; p <= rvbpDocXInRun; ++p) {
    const auto prop = static_cast<TRVItemBoolProperty>(p);
    const bool expected =
        prop == rvbpValid || prop == rvbpRequiresRVFLines || prop == rvbpSwitchToAssStyleNo || prop == rvbpDocXInRun;
    EXPECT_EQ(item.GetBoolValue(prop), expected) << p;
  }
  for (int p = rvbpDisplayActiveState; p <= rvbpActualPrintSize; ++p)
    EXPECT_EQ(item.GetBoolValueEx(static_cast<TRVItemBoolPropertyEx>(p), nullptr), p == rvbpPrintToBMP) << p;

  TRVScreenAndDevice sad;
  // The two resolutions differ so that a mix-up shows: 5 * 300 / 96 is 15.6 and rounds to 16,
  // while the vertical one would give 31.
  sad.ppixDevice = 300;
  sad.ppiyDevice = 600;
  EXPECT_EQ(item.GetMinWidth(nullptr, nullptr, &data), 5);
  EXPECT_EQ(item.GetMinWidth(&sad, nullptr, &data), 16);  // 5 * 300 / 96, rounded
  EXPECT_EQ(item.GetImageWidthEx(nullptr, &sad), 0);
  EXPECT_EQ(item.GetSoftPageBreakDY(7), 7);
  EXPECT_EQ(item.GetAssociatedTextStyleNo(), -1);
  EXPECT_EQ(item.AsText(10, &data, "x", false, true, 0), QString());
}

}  // namespace
