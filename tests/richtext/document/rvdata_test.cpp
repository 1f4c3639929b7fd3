/*
 * Checks how a document's item list is built, read and cut down: the paragraph structure that
 * adding produces, the conversion of text between UTF-16 and 8-bit storage, the refusal of bad
 * indexes, and what happens to checkpoints and cached thumbnails when items come and go. Adding
 * settles an item's style number, paragraph number and options, and the text calls then convert
 * according to those options. A checkpoint added at the end waits in NotAddedCP until an item
 * takes it, and then joins a doubly linked chain kept in item order from FirstCP to LastCP.
 */
#include "richtext/document/rvdata.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "richtext/base/rvtext.h"
#include "richtext/document/rvtextitem.h"
#include "rvtestdata.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::test::ErrorOf;
using tavrino::rv::test::MakeStyle;
using tavrino::rv::test::TTestItem;
using tavrino::rv::test::TTestRVData;

namespace {

TEST(RVDataAdding, ParagraphStructure) {
  // One call on the document. A Break uses neither number, and a Marker uses only the paragraph
  // number.
  struct Step {
    enum Kind { Text, Break, Marker, Tab } kind;
    int styleNo, paraNo;
  };
  struct Case {
    const char* name;
    bool allowNewPara;
    // Steps and items need not match in number: a marker followed by text with a paragraph number
    // of its own gives three items, as an empty run is put in after the marker.
    std::vector<Step> steps;
    // Expected per item: StyleNo, ParaNo and the paragraph options.
    std::vector<std::tuple<int, int, TRVItemOptions>> items;
  } cases[] = {
      {"first text starts a paragraph", true, {{Step::Text, 0, -1}}, {{0, 0, 0}}},
      {"-1 continues the line", true, {{Step::Text, 0, 3}, {Step::Text, 1, -1}}, {{0, 3, 0}, {1, 3, rvioSameAsPrev}}},
      {"a paragraph number starts a paragraph", true, {{Step::Text, 0, 0}, {Step::Text, 0, 2}}, {{0, 0, 0}, {0, 2, 0}}},
      {"negative style is the paragraph default", true, {{Step::Text, -5, 0}}, {{2147483647, 0, 0}}},
      {"no new paragraphs: a line break, except first", false,
       {{Step::Text, 0, 0}, {Step::Text, 0, 1}}, {{0, 0, 0}, {0, 1, rvioBR}}},
      {"after a horizontal line -1 starts paragraph 0", true,
       {{Step::Text, 0, 4}, {Step::Break, 0, 0}, {Step::Text, 0, -1}}, {{0, 4, 0}, {-1, 0, 0}, {0, 0, 0}}},
      {"horizontal line never continues or breaks", false,
       {{Step::Text, 0, 0}, {Step::Break, 0, 0}}, {{0, 0, 0}, {-1, 0, 0}}},
      {"an empty run follows a list marker", true,
       {{Step::Marker, 0, 1}, {Step::Text, 0, 2}}, {{-11, 1, 0}, {0, 1, rvioSameAsPrev}, {0, 2, 0}}},
      {"tab with -1 continues", true, {{Step::Text, 0, 2}, {Step::Tab, 1, -1}}, {{0, 2, 0}, {-12, 2, rvioSameAsPrev}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestRVData data;
    // Set before the first item, because it decides whether a paragraph number starts a paragraph
    // or only a line break.
    data.SetAddParagraphMode(c.allowNewPara);
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Step::Text:
          data.AddNLATag("a", s.styleNo, s.paraNo, int32_t{0});
          break;
        case Step::Break:
          data.AddBreak();
          break;
        case Step::Marker: {
          auto marker = std::make_unique<TTestItem>(&data, rvsListMarker);
          // AddItemR takes no paragraph number, so the item has to carry it.
          marker->ParaNo = s.paraNo;
          data.AddItemR("", std::move(marker));
          break;
        }
        case Step::Tab:
          data.AddTab(s.styleNo, s.paraNo);
          break;
      }
    }
    // An assertion that stops the test, because the loop below indexes the expected items by the
    // document's count.
    ASSERT_EQ(data.ItemCount(), static_cast<int>(c.items.size()));
    for (int i = 0; i < data.ItemCount(); ++i) {
      SCOPED_TRACE(i);
      const auto& [styleNo, paraNo, options] = c.items[static_cast<size_t>(i)];
      EXPECT_EQ(data.GetItem(i)->StyleNo, styleNo);
      EXPECT_EQ(data.GetItem(i)->ParaNo, paraNo);
      // The mask leaves out other bits, such as rvioUnicode, so the table states the paragraph
      // options alone.
      EXPECT_EQ(data.GetItemOptions(i) & (rvioSameAsPrev | rvioBR), options);
    }
  }
}

TEST(RVDataAdding, ItemsAreToldAndTabsAndBreaksKeepTheirData) {
  TTestRVData data;
  data.AddNLTag(QStringLiteral("x"), 0, 0, int32_t{7});
  data.AddTab(3, -1);
  data.AddBreakExTag(4, rvbsDashed, 0x0000FF, int32_t{9});
  ASSERT_EQ(data.ItemCount(), 3);
  EXPECT_EQ(std::get<int32_t>(data.GetItem(0)->Tag), 7);
  // The casts rest on the order of adding: item 1 is the tab and item 2 the line.
  EXPECT_EQ(static_cast<TRVTabItemInfo*>(data.GetItem(1))->FTextStyleNo, 3);
  const auto* line = static_cast<TRVBreakItemInfo*>(data.GetItem(2));
  EXPECT_EQ(line->LineWidth, 4);
  EXPECT_EQ(line->Style, rvbsDashed);
  EXPECT_EQ(line->Color, 0x0000FF);
  EXPECT_EQ(std::get<int32_t>(line->Tag), 9);

  // Every item is announced before and after it enters the list.
  ASSERT_EQ(data.Actions.size(), 6u);
  EXPECT_EQ(data.Actions[0].Kind, rviaInserting);
  EXPECT_EQ(data.Actions[0].Text, "x");
  EXPECT_EQ(data.Actions[1].Kind, rviaInserted);
  // The object announced is the very one that the list holds afterwards.
  EXPECT_EQ(data.Actions[1].Item, data.GetItem(0));

  TTestRVData plain;
  plain.AddBreak();
  const auto* defaultLine = static_cast<TRVBreakItemInfo*>(plain.GetItem(0));
  EXPECT_EQ(defaultLine->LineWidth, 1);
  EXPECT_EQ(defaultLine->Style, rvbsLine);
  EXPECT_EQ(defaultLine->Color, clNone);
}

TEST(RVDataText, TabsStayWithoutSpacesPerTab) {
  auto style = MakeStyle(2);
  // Style 0 stays Unicode and style 1 becomes 8-bit, so both kinds of storage are tried.
  style->TextStyles().Items(1)->Unicode = false;
  // Zero keeps the tab character itself; a positive number replaces each tab by that many spaces,
  // as the next test shows with 2.
  style->SpacesInTab = 0;
  TTestRVData data(style.get());
  data.AddNLTag(QStringLiteral("a\tb"), 0, 0, int32_t{0});
  data.AddNLATag("c\td", 1, 0, int32_t{0});
  EXPECT_EQ(data.GetItemTextW(0), QStringLiteral("a\tb"));
  EXPECT_EQ(data.GetItemTextR(1), QByteArray("c\td"));
}

TEST(RVDataText, UnicodeAndAnsiForms) {
  auto style = MakeStyle(3);
  style->TextStyles().Items(1)->Unicode = false;
  style->TextStyles().Items(2)->Unicode = false;
  style->TextStyles().Items(2)->FontName = QStringLiteral("Symbol");
  style->SpacesInTab = 2;
  TTestRVData data(style.get());
  // In UTF-16 this character is 4E2D and in GBK the bytes D6 D0, so the stored bytes tell which
  // conversion was made.
  const QString chinese = QString::fromUtf8("\xe4\xb8\xad");  // 中
  data.AddNLTag(chinese + QStringLiteral("b"), 0, 0, int32_t{0});
  data.AddNLTag(chinese + QStringLiteral("\tc"), 1, -1, int32_t{0});
  data.AddNLATag("\x41", 2, -1, int32_t{0});
  data.AddNLATag("a\tb", 0, -1, int32_t{0});
  data.AddBreak();

  EXPECT_TRUE(data.GetItemOptions(0) & rvioUnicode);
  // The raw form of a Unicode item is UTF-16 with the low byte first. The length is given because
  // the text contains a zero byte, where a plain C string would end.
  EXPECT_EQ(data.GetItemTextR(0), QByteArray("\x2D\x4E\x62\x00", 4));
  EXPECT_EQ(data.GetItemTextW(0), chinese + QStringLiteral("b"));
  // The literal is split because b is a hex digit and would otherwise be read as part of the
  // escape before it.
  EXPECT_EQ(data.GetItemTextA(0), QByteArray("\xD6\xD0" "b"));
  // Length counts characters, 2 here, although the raw text has 4 bytes.
  EXPECT_EQ(data.ItemLength(0), 2);

  // 8-bit style: GBK bytes, the tab expanded to two spaces.
  EXPECT_FALSE(data.GetItemOptions(1) & rvioUnicode);
  EXPECT_EQ(data.GetItemTextR(1), QByteArray("\xD6\xD0  c"));
  EXPECT_EQ(data.GetItemText(1), chinese + QStringLiteral("  c"));
  // In an 8-bit item each byte counts: two for the Chinese character, two spaces and the c.
  EXPECT_EQ(data.ItemLength(1), 5);

  // A symbol font maps each byte into the private-use area.
  EXPECT_EQ(data.GetItemTextW(2), QString(QChar(0xF041)));
  EXPECT_TRUE(data.IsSymbolCharset(2));
  EXPECT_FALSE(data.IsSymbolCharset(1));

  // 8-bit text into a Unicode style, tabs expanded as UTF-16.
  EXPECT_EQ(data.GetItemTextW(3), QStringLiteral("a  b"));

  // Text offsets run from 1 to the length plus 1, so from 1 to 3 for two characters. An item that
  // is not text has the offsets 0 and 1 and the length 1.
  EXPECT_EQ(data.GetOffsBeforeItem(0), 1);
  EXPECT_EQ(data.GetOffsAfterItem(0), 3);
  EXPECT_EQ(data.GetOffsBeforeItem(4), 0);
  EXPECT_EQ(data.GetOffsAfterItem(4), 1);
  EXPECT_EQ(data.ItemLength(4), 1);

  // The setters convert to the item's own storage: UTF-16 into an 8-bit item here, 8-bit text into
  // a Unicode item below.
  data.SetItemTextW(1, QStringLiteral("xy"));
  EXPECT_EQ(data.GetItemTextR(1), "xy");
  data.SetItemTextA(0, "ab");
  EXPECT_EQ(data.GetItemTextR(0), QByteArray("a\0b\0", 4));
  // Three bytes are not a whole number of UTF-16 units, so raw text of odd length is refused for a
  // Unicode style.
  EXPECT_EQ(ErrorOf([&] { data.SetItemTextR(0, "abc"); }), "Can't perform Unicode operation");
  EXPECT_EQ(ErrorOf([&] { data.AddNLWTagRaw("abc", 0, 0, int32_t{0}); }), "Can't perform Unicode operation");
}

TEST(RVDataText, WithoutStyleSheet) {
  TTestRVData data;
  data.AddNLATag("a\tb", 0, 0, int32_t{0});
  data.AddNLTag(QStringLiteral("c"), 0, -1, int32_t{0});
  // With no style sheet to give a number of spaces, a tab becomes eight, and text is kept in 8
  // bits even when it was added as UTF-16.
  EXPECT_EQ(data.GetItemTextR(0), QByteArray("a") + QByteArray(8, ' ') + "b");
  EXPECT_FALSE(data.GetItemOptions(1) & rvioUnicode);
  EXPECT_EQ(data.GetItemTextW(1), QStringLiteral("c"));
  EXPECT_EQ(data.GetStyleCodePage(0), 0);
  EXPECT_EQ(data.GetDefaultCodePage(), 0);
}

TEST(RVDataText, IndexesOutOfRangeAreRefused) {
  TTestRVData data;
  // With a single item only index 0 is valid, so 1 is the first index past the end and -1 the last
  // one before the start.
  data.AddNLATag("a", 0, 0, int32_t{0});
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"GetItemTextW", [&] { data.GetItemTextW(1); }},
      {"GetItemTextA", [&] { data.GetItemTextA(-1); }},
      {"GetItemTextR", [&] { data.GetItemTextR(5); }},
      {"SetItemTextW", [&] { data.SetItemTextW(1, QStringLiteral("x")); }},
      {"ItemLength", [&] { data.ItemLength(1); }},
      {"GetOffsAfterItem", [&] { data.GetOffsAfterItem(1); }},
      {"GetItemOptions", [&] { data.GetItemOptions(-1); }},
      {"GetItem", [&] { data.GetItem(1); }},
      {"AddCheckpointToItem", [&] { data.AddCheckpointToItem(1, int32_t{0}, QStringLiteral("c"), false); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ErrorOf(call), "Item index is out of bounds");
  }
  // A refused call changes nothing; the checkpoint in particular is not counted.
  EXPECT_EQ(data.ItemCount(), 1);
  EXPECT_EQ(data.CPCount, 0);

  // The item list answers with the same error.
  TRVItemList list;
  const std::vector<std::pair<const char*, std::function<void()>>> listCalls = {
      {"GetItemObject", [&] { list.GetItemObject(0); }},
      {"SetItemObject", [&] { list.SetItemObject(-1, nullptr); }},
      {"GetItemText", [&] { list.GetItemText(2); }},
      {"InsertObject", [&] { list.InsertObject(1, {}, nullptr); }},
      {"Delete", [&] { list.Delete(0); }},
  };
  for (const auto& [name, call] : listCalls) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ErrorOf(call), "Item index is out of bounds");
  }
}

TEST(RVDataText, Delimiters) {
  TTestRVData data;
  data.Delimiters = QStringLiteral(" ,");
  // The tab delimits although the string above holds only a space and a comma.
  EXPECT_TRUE(data.IsDelimiterW(u'\t'));
  EXPECT_TRUE(data.IsDelimiterW(u','));
  EXPECT_FALSE(data.IsDelimiterW(u'a'));
  EXPECT_TRUE(data.IsDelimiterA(',', 0));
  // The text "a," in UTF-16, four bytes long. Positions count characters from 1, so position 2 is
  // the comma in bytes 2 and 3, and position 3 is already outside.
  const QByteArray unicode("a\0,\0", 4);
  EXPECT_FALSE(data.IsItemTextDelimiter(unicode, 1, 0, rvioUnicode));
  EXPECT_TRUE(data.IsItemTextDelimiter(unicode, 2, 0, rvioUnicode));
  // Positions outside the text are not delimiters, and nothing past the text is read.
  EXPECT_FALSE(data.IsItemTextDelimiter(unicode, 3, 0, rvioUnicode));
  EXPECT_FALSE(data.IsItemTextDelimiter("a,", 3, 0, 0));
  EXPECT_FALSE(data.IsItemTextDelimiter("a,", 0, 0, 0));
  EXPECT_TRUE(data.IsItemTextDelimiter("a,", 2, 0, 0));
}

TEST(RVDataStyles, ParagraphDefaultTextStyle) {
  auto style = MakeStyle(6, 2);
  // Text of paragraph style 1 that asks for the paragraph's default gets text style 5.
  style->ParaStyles().Items(1)->DefStyleNo = 5;
  TTestRVData data(style.get());
  data.AddNLATag("a", -1, 0, int32_t{0});
  data.AddNLATag("b", -1, 1, int32_t{0});
  // The largest int is the stored form of "paragraph default"; -1 lets the tab continue the
  // paragraph of style 1.
  data.AddTab(2147483647, -1);
  EXPECT_EQ(data.GetActualStyle(data.GetItem(0)), 0);
  EXPECT_EQ(data.GetActualStyle(data.GetItem(1)), 5);
  EXPECT_EQ(data.GetItem(1)->StyleNo, 2147483647);
  // For a tab the two queries differ: this one gives the kind of item, -12, and the next the text
  // style it is drawn with.
  EXPECT_EQ(data.GetActualStyle(data.GetItem(2)), -12);
  EXPECT_EQ(data.GetActualTextStyle(data.GetItem(2)), 5);
  // An explicit style passes through unchanged, whatever the paragraph's default is.
  EXPECT_EQ(data.GetActualStyleEx(3, 1), 3);
  EXPECT_EQ(data.GetItem(1)->GetActualTextStyleNo(style.get()), 5);
  EXPECT_EQ(data.GetItem(1)->GetActualTextStyleNo(&data), 5);
  // Without a style sheet or document there is nothing to look the default up in, so the stored
  // number comes back.
  EXPECT_EQ(data.GetItem(1)->GetActualTextStyleNo(), 2147483647);
}

class RVDataCheckpoints : public ::testing::Test {
 protected:
  TTestRVData data;
  // Each text is the item's number at the time of adding, so after a deletion the texts tell which
  // items are left.
  void AddItems(int count) {
    for (int i = 0; i < count; ++i) data.AddNLATag(QByteArray::number(i), 0, 0, int32_t{i});
  }
  // Names along the chain, checking the back links on the way.
  QStringList Chain() {
    QStringList names;
    TRVCPInfo* prev = nullptr;
    for (TRVCPInfo* cp = data.FirstCP; cp; cp = cp->Next) {
      EXPECT_EQ(cp->Prev, prev);
      EXPECT_EQ(cp->ItemInfo->Checkpoint, cp);
      names << cp->Name;
      prev = cp;
    }
    // For an empty chain prev is still null, so LastCP has to be null as well.
    EXPECT_EQ(data.LastCP, prev);
    return names;
  }
};

TEST_F(RVDataCheckpoints, PendingCheckpointGoesToTheNextItem) {
  EXPECT_EQ(data.AddNamedCheckpointExTag(QStringLiteral("a"), true, int32_t{1}), 0);
  // While one checkpoint is pending, a second one is dropped: the call returns the first one's
  // number, the count stays 1, and the next item gets "a".
  EXPECT_EQ(data.AddNamedCheckpointExTag(QStringLiteral("b"), false, int32_t{2}), 0);
  EXPECT_EQ(data.CPCount, 1);
  AddItems(1);
  ASSERT_TRUE(data.GetItem(0)->Checkpoint);
  EXPECT_EQ(data.GetItem(0)->Checkpoint->Name, "a");
  EXPECT_TRUE(data.GetItem(0)->Checkpoint->RaiseEvent);
  EXPECT_EQ(std::get<int32_t>(data.GetItem(0)->Checkpoint->Tag), 1);
  EXPECT_EQ(data.NotAddedCP, nullptr);
  EXPECT_EQ(data.AddNamedCheckpointExTag(QStringLiteral("c"), false, int32_t{0}), 1);
  AddItems(2);
  // The result is the checkpoint's number and not an item's: the document has three items by now,
  // yet the third checkpoint gets 2.
  EXPECT_EQ(data.AddNamedCheckpointExTag(QStringLiteral("end"), false, int32_t{0}), 2);
  EXPECT_EQ(data.CPCount, 3);
  // The pending checkpoint is counted but not linked, so the count is 3 while the chain has two
  // names.
  EXPECT_EQ(Chain(), QStringList({"a", "c"}));
  EXPECT_EQ(data.GetItem(2)->Checkpoint, nullptr);

  // A document ending with a pending checkpoint clears back to none.
  data.Clear();
  EXPECT_EQ(data.CPCount, 0);
  EXPECT_EQ(data.NotAddedCP, nullptr);
  EXPECT_EQ(data.FirstCP, nullptr);
  EXPECT_EQ(data.LastCP, nullptr);
  EXPECT_EQ(data.ItemCount(), 0);
}

// A handler that refuses an item's insertion leaves no item behind, and the pending checkpoint pending and
// out of the chain, for the next item: in an empty document and after items holding checkpoints.
TEST(RVDataAdding, AnInsertionAHandlerRefusesKeepsTheCheckpointPending) {
  class TRefusing : public TTestRVData {
   public:
    bool Refuse = true;
    void ItemAction(TRVItemAction action, TCustomRVItemInfo* item, TRVRawByteString& text,
                    TCustomRVData* rvData) override {
      // Thrown before the base class records the action, at the announcement that comes ahead of
      // the insertion.
      if (action == rviaInserting && Refuse) throw std::runtime_error("refused");
      TTestRVData::ItemAction(action, item, text, rvData);
    }
  };
  // Zero tries a chain with no ends yet; two tries one whose last link must stay as it was.
  for (const int before : {0, 2}) {
    SCOPED_TRACE(before);
    TRefusing d;
    d.Refuse = false;
    QStringList expected;
    for (int i = 0; i < before; ++i) {
      d.AddNamedCheckpointExTag(QStringLiteral("old%1").arg(i), false, int32_t{0});
      d.AddNL(QStringLiteral("old"), 0, 0);
      expected << QStringLiteral("old%1").arg(i);
    }
    d.Refuse = true;
    d.AddNamedCheckpointExTag(QStringLiteral("cp"), false, int32_t{0});
    EXPECT_THROW(d.AddNL(QStringLiteral("x"), 0, 0), std::runtime_error);
    EXPECT_EQ(d.ItemCount(), before);
    ASSERT_NE(d.NotAddedCP, nullptr);
    EXPECT_EQ(d.NotAddedCP->Name, "cp");
    auto chain = [&d] {
      QStringList names;
      TRVCPInfo* prev = nullptr;
      for (TRVCPInfo* cp = d.FirstCP; cp; cp = cp->Next) {
        EXPECT_EQ(cp->Prev, prev);
        // Here the items and their checkpoints pair up one to one, so the number of names so far
        // is also the item's index. A link left to the refused item would fail this.
        EXPECT_EQ(d.GetItemNo(cp->ItemInfo), names.size()) << "linked to an item of the document";
        names << cp->Name;
        prev = cp;
      }
      EXPECT_EQ(d.LastCP, prev);
      return names;
    };
    EXPECT_EQ(chain(), expected);
    d.Refuse = false;
    d.AddNL(QStringLiteral("y"), 0, 0);
    ASSERT_NE(d.GetItem(before)->Checkpoint, nullptr);
    EXPECT_EQ(d.GetItem(before)->Checkpoint->Name, "cp");
    EXPECT_EQ(d.NotAddedCP, nullptr);
    // The operator appends to expected itself, which then holds the old names and the new one.
    EXPECT_EQ(chain(), expected << QStringLiteral("cp"));
    EXPECT_EQ(d.CPCount, before + 1);
  }
}

TEST_F(RVDataCheckpoints, AddedToItemsInItemOrder) {
  AddItems(6);
  // The order of adding covers each place in the chain: 4 goes into an empty chain, 1 to the
  // front, 2 in between and 5 to the end.
  data.AddCheckpointToItem(4, int32_t{0}, QStringLiteral("four"), false);
  data.AddCheckpointToItem(1, int32_t{0}, QStringLiteral("one"), false);
  data.AddCheckpointToItem(2, int32_t{0}, QStringLiteral("two"), false);
  data.AddCheckpointToItem(5, int32_t{0}, QStringLiteral("five"), false);
  EXPECT_EQ(Chain(), QStringList({"one", "two", "four", "five"}));
  EXPECT_EQ(data.CPCount, 4);
  EXPECT_EQ(ErrorOf([&] { data.AddCheckpointToItem(2, int32_t{0}, QStringLiteral("again"), false); }),
            "Checkpoint already exists");
  EXPECT_EQ(data.CPCount, 4);

  // The checkpoints' item numbers are read only after this call has brought them up to date.
  data.UpdateCPItemNos();
  EXPECT_EQ(data.GetItem(4)->Checkpoint->ItemNo, 4);

  // Deleting items frees their checkpoints and closes the chain around them.
  data.DeleteItems(2, 3);
  EXPECT_EQ(Chain(), QStringList({"one", "five"}));
  EXPECT_EQ(data.CPCount, 2);

  TRVCPInfo* one = data.GetItem(1)->Checkpoint;
  // Detaching takes the checkpoint out of the chain and the count but does not free it. The test
  // then clears the item's pointer, so that the item does not refer to it, and deletes it at the
  // end.
  data.DetachCheckpoint(one, true);
  data.GetItem(1)->Checkpoint = nullptr;
  EXPECT_EQ(Chain(), QStringList({"five"}));
  EXPECT_EQ(data.CPCount, 1);
  delete one;
}

TEST_F(RVDataCheckpoints, DeleteSectionRunsToTheNextNamedCheckpoint) {
  AddItems(8);
  data.AddCheckpointToItem(2, int32_t{0}, QStringLiteral("s"), false);
  // A checkpoint without a name does not end a section: deleting "s" removes items 2 to 5, this
  // one included, and stops at "t".
  data.AddCheckpointToItem(4, int32_t{0}, QString(), false);
  data.AddCheckpointToItem(6, int32_t{0}, QStringLiteral("t"), false);
  data.DeleteSection(QStringLiteral("nothing"));
  EXPECT_EQ(data.ItemCount(), 8);
  data.DeleteSection(QStringLiteral("s"));
  ASSERT_EQ(data.ItemCount(), 4);
  EXPECT_EQ(data.GetItemTextR(2), "6");
  EXPECT_EQ(Chain(), QStringList({"t"}));
  // No named checkpoint follows "t", so its section runs to the end of the document.
  data.DeleteSection(QStringLiteral("t"));
  EXPECT_EQ(data.ItemCount(), 2);
  EXPECT_EQ(data.CPCount, 0);
}

TEST_F(RVDataCheckpoints, DeleteItemsClampsTheRange) {
  struct Case {
    const char* name;
    // A count that is too large is cut at the end: 5 and 100 remove items 5 to 7. A negative start
    // is not moved up to 0; it removes nothing.
    int first, count;
    int left;
  } cases[] = {
      {"runs past the end", 5, 100, 5},
      {"starts past the end", 8, 1, 8},
      {"negative start", -1, 2, 8},
      {"nothing", 3, 0, 8},
      {"all", 0, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data.Clear();
    AddItems(8);
    data.DeleteItems(c.first, c.count);
    ASSERT_EQ(data.ItemCount(), c.left);
    // What is left is always the front of the document.
    if (c.left) {
      EXPECT_EQ(data.GetItemTextR(c.left - 1), QByteArray::number(c.left - 1));
    }
  }
}

// A non-text item with a thumbnail in the document's cache.
class TThumbnailItem : public TTestItem, public TRVThumbnailOwner {
 public:
  using TTestItem::TTestItem;
  // The item keeps no image of its own: it claims a thumbnail so that the cache can list it, and
  // has nothing to free.
  bool HasThumbnail() const override { return true; }
  void FreeThumbnail() override {}
};

TEST(RVDataDeleting, ItemsLeaveTheThumbnailCache) {
  TTestRVData data;
  auto item = std::make_unique<TThumbnailItem>(&data, -100);
  // The cache is given a bare pointer, which stays valid when ownership moves to the document
  // below. Deleting the item must therefore take it out of the cache, or the cache would point to
  // a freed object.
  data.ThumbnailCache.AddThumbnail(item.get());
  data.AddItemR("", std::move(item));
  data.AddNLATag("a", 0, 0, int32_t{0});
  ASSERT_EQ(data.ThumbnailCache.Count(), 1);
  data.DeleteItems(0, 1);
  EXPECT_EQ(data.ThumbnailCache.Count(), 0);
  ASSERT_EQ(data.ItemCount(), 1);
  // Each freed item is announced first.
  EXPECT_EQ(data.Actions.back().Kind, rviaDestroying);
  EXPECT_EQ(data.Actions.back().Text, "");
}

TEST(RVDataStyles, TextStylesSavedInRawCodeFormats) {
  auto style = MakeStyle(3);
  // A style marked as code for some formats is saved in those alone, while the unmarked style 0 is
  // saved in the format asked about. Being hidden, as style 2 is, does not keep text out.
  style->TextStyles().Items(1)->Options = {rvteoHTMLCode};
  style->TextStyles().Items(2)->Options = {rvteoRTFCode, rvteoHidden};
  TTestRVData data(style.get());
  EXPECT_TRUE(data.IsTextStyleSavedIn(0, rvteoHTMLCode));
  EXPECT_TRUE(data.IsTextStyleSavedIn(1, rvteoHTMLCode));
  EXPECT_FALSE(data.IsTextStyleSavedIn(1, rvteoRTFCode));
  EXPECT_TRUE(data.IsTextStyleSavedIn(2, rvteoRTFCode));
  EXPECT_FALSE(data.IsTextStyleSavedIn(2, rvteoDocXCode));

  style->TextStyles().Items(1)->Charset = 134;  // GB2312
  EXPECT_EQ(data.GetStyleCodePage(1), 936);
  // A style without a charset of its own, and an invalid style number such as -1, fall back to the
  // default code page.
  EXPECT_EQ(data.GetStyleCodePage(0), style->DefCodePage);
  EXPECT_EQ(data.GetStyleCodePage(-1), style->DefCodePage);
  EXPECT_EQ(data.GetStyleLocale(1), static_cast<uint32_t>(LocaleFromPrimaryLanguage(CharsetToLanguage(134))));
  EXPECT_EQ(data.GetStyleLocale(-1), static_cast<uint32_t>(LocaleFromPrimaryLanguage(0)));
}

}  // namespace
