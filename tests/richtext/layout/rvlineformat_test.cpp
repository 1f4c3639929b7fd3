#include <gtest/gtest.h>

#include "richtext/base/rvstrings.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/layout/rvfdata.h"
#include "rvlayouthost.h"
#include "testsupport.h"

using namespace tavrino::rv;
using tavrino::rv::test::MakeFakeStyle;
using tavrino::rv::test::TFixedSizeItem;
using tavrino::rv::test::TTestFormattedData;

namespace {

// Documents laid out with the fixed-metric fake: every character 8 px wide, ascent 10, descent 3.
class RVLineFormatting : public ::testing::Test {
 protected:
  RVLineFormatting() : style(MakeFakeStyle(fake, 2, 1)), data(style.get()) {}

  TParaInfo* Para(int i = 0) { return style->ParaStyles().Items(i); }
  TRVDrawLineInfo* DI(int i) { return (*data.DrawItems)[i]; }
  int Count() { return data.DrawItems->Count(); }
  void Text(const QString& s, int styleNo = 0, int paraNo = -1) { data.AddNL(s, styleNo, paraNo); }
  // "ab", the item, "cd": one paragraph, laid out 400 wide.
  void ItemBetweenTexts(std::unique_ptr<TFixedSizeItem> item) {
    Text("ab", 0, 0);
    item->ParaNo = -1;
    item->SetSameAsPrev(true);
    data.AddItemR({}, std::move(item));
    Text("cd", 0, 0);
    Format(400);
  }
  void Format(int width) {
    data.Width = width;
    data.Format(false);
  }
  QString Shown(int i) { return data.GetItemTextExW(DI(i)->ItemNo, data.DrawItems->GetString(i, data.Items())); }
  // The lines as the texts of their draw items, joined with "|".
  std::vector<QString> Lines() {
    std::vector<QString> lines;
    for (int i = 0; i < Count(); ++i) {
      if (DI(i)->FromNewLine) lines.emplace_back();
      else lines.back() += u'|';
      lines.back() += data.GetItem(DI(i)->ItemNo)->StyleNo >= 0 ? Shown(i) : QStringLiteral("#");
    }
    return lines;
  }
  void AddTabStop(int position, TRVTabAlign align) {
    TRVTabInfo* tab = Para()->Tabs.Add();
    tab->SetPosition(position);
    tab->Align = align;
  }

  TRVFakeGraphicInterface* fake = nullptr;
  std::unique_ptr<TRVStyle> style;
  TTestFormattedData data;
};

TEST_F(RVLineFormatting, ExactLineHeightSplitsEightyTwenty) {
  Para()->LineSpacingType = rvlsLineHeightExact;
  Para()->LineSpacing = 20;
  Text("aaaa bbbb", 0, 0);
  Format(40);
  ASSERT_EQ(Count(), 2);
  // Ascent 16 and descent 4 whatever the font: baselines at 16 and 36.
  EXPECT_EQ(DI(0)->Top, 16 - 10);
  EXPECT_EQ(DI(1)->Top, 36 - 10);
  EXPECT_EQ(DI(0)->Top - DI(0)->GetExtraSpaceAbove(), 0);
  EXPECT_EQ(DI(0)->Top + DI(0)->Height + DI(0)->GetExtraSpaceBelow(), 20);
  EXPECT_EQ(data.DocumentHeight, 40);
}

TEST_F(RVLineFormatting, JustifiedLinesShareTheFreeSpaceAndTheLastLineStaysLeft) {
  Para()->Alignment = rvaJustify;
  Text("aa bb cc dd eeee", 0, 0);
  Format(98);  // "aa bb cc dd" is 88 px: 10 px free over 3 gaps
  EXPECT_EQ(Lines(), (std::vector<QString>{"aa| bb| cc| dd", "eeee"}));
  ASSERT_EQ(Count(), 5);
  EXPECT_EQ(DI(1)->GetSpaceAtLeft(), 3);
  EXPECT_EQ(DI(2)->GetSpaceAtLeft(), 3);
  EXPECT_EQ(DI(3)->GetSpaceAtLeft(), 4);
  EXPECT_EQ(DI(3)->Left + DI(3)->Width, 98);
  EXPECT_EQ(DI(4)->Left, 0);
  EXPECT_EQ(DI(4)->Width, 32);

  // A paragraph with a left-to-right reading direction is not stretched.
  Para()->BiDiMode = rvbdLeftToRight;
  Format(98);
  ASSERT_EQ(Count(), 5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(DI(i)->GetSpaceAtLeft(), 0);
  EXPECT_EQ(DI(3)->Left + DI(3)->Width, 88);
}

TEST_F(RVLineFormatting, RightAndCentreTabs) {
  struct Case {
    const char* name;
    int stop;
    TRVTabAlign align;
    QString before, after;
    int left, right;  // of the text after the tab
  };
  const std::vector<Case> cases = {
      {"right tab", 200, rvtaRight, "x", "abcdefg", 144, 200},
      {"right tab beyond the line", 500, rvtaRight, "", "abcdefg", 344, 400},
      {"text wider than the space before the stop", 200, rvtaRight, "x", QString(30, u'w'), 8, 248},
      {"centre tab", 300, rvtaCenter, "", "abcdefghijkl", 252, 348},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data.Clear();
    Para()->Tabs.Clear();
    AddTabStop(c.stop, c.align);
    if (!c.before.isEmpty()) Text(c.before, 0, 0);
    data.AddTab(0, c.before.isEmpty() ? 0 : -1);
    Text(c.after, 0, -1);
    Format(400);
    const TRVDrawLineInfo* last = DI(Count() - 1);
    EXPECT_EQ(Lines().size(), 1u) << Lines().back().toStdString();
    EXPECT_EQ(last->Left, c.left);
    EXPECT_EQ(last->Left + last->Width, c.right);
  }
}

TEST_F(RVLineFormatting, LineSpacingAddsBelowTheLine) {
  struct Case {
    TRVLineSpacingType type;
    int value;
    int secondTop;  // 13 px lines
  };
  const std::vector<Case> cases = {
      {rvlsPercent, 100, 13}, {rvlsPercent, 150, 19}, {rvlsPercent, 40, 13},
      {rvlsPercent, 200, 26}, {rvlsSpaceBetween, 5, 18}, {rvlsSpaceBetween, 0, 13},
      {rvlsSpaceBetween, -3, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.value);
    data.Clear();
    Para()->LineSpacingType = c.type;
    Para()->LineSpacing = c.value;
    Text("aaaa bbbb", 0, 0);
    Format(40);
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(DI(0)->Top, 0);
    EXPECT_EQ(DI(1)->Top, c.secondTop);
  }
}

TEST_F(RVLineFormatting, AtLeastLineHeightKeepsATallerItem) {
  Para()->LineSpacingType = rvlsLineHeightAtLeast;
  Para()->LineSpacing = 20;
  ItemBetweenTexts(std::make_unique<TFixedSizeItem>(&data, 30, 30));
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(DI(1)->Height, 30);
  EXPECT_EQ(DI(1)->Top, 0);
  for (int i = 0; i < 2; ++i) EXPECT_GE(DI(i)->GetExtraSpaceAbove(), 0);
  EXPECT_GE(DI(2)->Top, 30);
}

TEST_F(RVLineFormatting, Wrapping) {
  struct Case {
    const char* name;
    std::vector<QString> texts;  // the items of one paragraph, alternating text styles
    int width;
    TRVLineWrapMode mode;
    TRVFlags flags;
    std::vector<QString> lines;
  };
  const TRVFlags trim = rvflRoot | rvflTrim;
  const std::vector<Case> cases = {
      {"a too wide word breaks at the last fitting character", {"abcdefghij"}, 50, rvWrapNormal, rvflRoot,
       {"abcdef", "ghij"}},
      {"a too narrow line takes one character", {"abc"}, 3, rvWrapNormal, rvflRoot, {"a", "b", "c"}},
      {"a too narrow line takes one whole cluster", {QStringLiteral("e\u0301x")}, 3, rvWrapNormal, rvflRoot,
       {QStringLiteral("e\u0301"), "x"}},
      {"the wrap space is dropped", {"aaaa bbbb"}, 40, rvWrapNormal, rvflRoot, {"aaaa", "bbbb"}},
      {"the wrap space is dropped when trimming", {"aaaa bbbb"}, 40, rvWrapNormal, trim, {"aaaa", "bbbb"}},
      {"only one space per wrap", {"aaaa  bbbb"}, 40, rvWrapNormal, rvflRoot, {"aaaa", " bbbb"}},
      {"a word filling the line leaves the space after it", {"aaaaa bbbbb"}, 40, rvWrapNormal, rvflRoot,
       {"aaaaa", "bbbbb"}},
      {"a word filling the line leaves the space after it when trimming", {"aaaaa bbbbb"}, 40, rvWrapNormal, trim,
       {"aaaaa", "bbbbb"}},
      {"a word across items moves as one", {"xxxx ", "abc", "def"}, 80, rvWrapNormal, rvflRoot,
       {"xxxx", "abc|def"}},
      {"simple wrapping may break between the items", {"xxxx ", "abc", "def"}, 80, rvWrapSimple, rvflRoot,
       {"xxxx |abc", "def"}},
      {"anywhere breaks inside words", {"aaaa bbbb"}, 48, rvWrapAnywhere, rvflRoot, {"aaaa b", "bbb"}},
      {"trimming skips the leading space of a wrapped item", {"xxxxx", " yy"}, 40, rvWrapNormal, trim,
       {"xxxxx", "yy"}},
      {"without trimming the line begins with the space", {"xxxxx", " yy"}, 40, rvWrapNormal, rvflRoot,
       {"xxxxx", " yy"}},
      {"Chinese breaks between any characters", {QString::fromUtf8("汉字排版测试")}, 32, rvWrapNormal, rvflRoot,
       {QString::fromUtf8("汉字排版"), QString::fromUtf8("测试")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data.Clear();
    style->LineWrapMode = c.mode;
    data.Flags = c.flags;
    for (size_t i = 0; i < c.texts.size(); ++i) Text(c.texts[i], static_cast<int>(i % 2), i == 0 ? 0 : -1);
    Format(c.width);
    EXPECT_EQ(Lines(), c.lines);
  }
}

// A document cut from a larger one whose first paragraph continues a list (a cell part on a later page) has
// no marker of its own: its first paragraph's lines still stand at the list level's text indent.
TEST_F(RVLineFormatting, AContinuedListIndentsTheFirstParagraphAsTheListsText) {
  TRVListLevel* level = style->ListStyles().Add()->Levels.Add();
  level->MarkerIndent = 8;
  level->LeftIndent = 40;
  struct Case {
    const char* name;
    int listNo;
    int left;
  };
  for (const Case& c : {Case{"continuing the list", 0, 40}, Case{"continuing no list", -1, 0}}) {
    SCOPED_TRACE(c.name);
    data.Clear();
    Text("aaaaa bbbbb ccccc", 0, 0);
    Text("ddddd", 0, 0);
    data.State |= rvstFirstParaAborted;
    data.FFirstParaListNo = c.listNo;
    data.FFirstParaLevel = 0;
    data.Flags = rvflRoot | rvflTrim;
    Format(80);
    ASSERT_EQ(Lines(), (std::vector<QString>{"aaaaa", "bbbbb", "ccccc", "ddddd"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(DI(i)->Left, c.left) << "line " << i;
    EXPECT_EQ(DI(3)->Left, 0) << "the next paragraph is not in the list";
    // The minimum width of the paragraph's lines counts the indent they are laid out with.
    int firstParaItemNo = -1;
    const int listIndents = level->LeftIndent + std::max(level->FirstIndent, 0);
    EXPECT_EQ(data.CalculateEmptyParaSectionWidth(0, firstParaItemNo, nullptr, nullptr, false),
              c.listNo >= 0 ? listIndents : 0);
  }
}

TEST_F(RVLineFormatting, NoWrapParagraphKeepsOneLine) {
  Para()->Options = TRVParaOptions{rvpaoNoWrap};
  Text("aaaa bbbb cccc", 0, 0);
  Format(40);
  EXPECT_EQ(Lines(), (std::vector<QString>{"aaaa bbbb cccc"}));
  EXPECT_EQ(data.DocumentWidth, 112);
}

TEST_F(RVLineFormatting, RightToLeftLineIsPlacedInVisualOrder) {
  Para()->BiDiMode = rvbdRightToLeft;
  const QString rtl1 = QString::fromUtf8("אבג"), rtl2 = QString::fromUtf8("דה");
  Text(rtl1, 0, 0);
  Text(rtl2, 1, -1);
  Text("ab", 0, -1);
  Format(400);
  ASSERT_EQ(Count(), 3);
  // Logical RTL1, RTL2, LTR; from left to right LTR, RTL2, RTL1, each keeping its width.
  EXPECT_EQ(DI(2)->Left, 0);
  EXPECT_EQ(DI(1)->Left, 16);
  EXPECT_EQ(DI(0)->Left, 32);
  EXPECT_EQ(DI(0)->Width, 24);
}

TEST_F(RVLineFormatting, LinesBesideALeftFloat) {
  data.AddItemR({}, std::make_unique<TFixedSizeItem>(&data, 100, 80, rvvaLeft));
  Text("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn oooo pppp", 0, -1);
  Format(200);
  auto* f = dynamic_cast<TRVFloatingDrawLineInfo*>(DI(0));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->FloatLeft, 0);
  EXPECT_EQ(f->FloatTop, 0);
  EXPECT_EQ(f->ObjectWidth(), 100);
  EXPECT_EQ(f->ObjectHeight(), 80);
  // The first line starts at the float's right edge at the top; lines below the float use the full width.
  EXPECT_EQ(DI(1)->Left, 100);
  EXPECT_EQ(DI(1)->Top, 0);
  int below = 0;
  for (int i = 1; i < Count(); ++i) {
    if (!DI(i)->FromNewLine) continue;
    EXPECT_EQ(DI(i)->Left, DI(i)->Top <= 80 ? 100 : 0) << "line at " << DI(i)->Top;
    EXPECT_EQ(DI(i)->FloatingAboveUsed, DI(i)->Top <= 80) << "line at " << DI(i)->Top;
    if (DI(i)->Top > 80) ++below;
  }
  EXPECT_GT(below, 0);
  EXPECT_EQ(Lines()[0], "#|aaaa bbbb");
}

TEST_F(RVLineFormatting, ItemsAndDrawItemsMapBothWays) {
  Text("abcdefghij", 0, 0);  // 10 characters over 6 + 4 at 50 px
  Format(50);
  ASSERT_EQ(Count(), 2);
  struct Case {
    int itemOffs, drawItemNo, drawItemOffs;
  };
  // The offset where the item continues on the next line maps to the end of the first line's draw item.
  for (const Case& c : std::vector<Case>{{1, 0, 1}, {7, 0, 7}, {8, 1, 2}, {11, 1, 5}}) {
    int d = -1, o = -1;
    data.Item2DrawItem(0, c.itemOffs, d, o, rvdpStrict);
    EXPECT_EQ(d, c.drawItemNo) << c.itemOffs;
    EXPECT_EQ(o, c.drawItemOffs) << c.itemOffs;
    int itemNo = -1, itemOffs = -1;
    data.DrawItem2Item(d, o, itemNo, itemOffs);
    EXPECT_EQ(itemNo, 0);
    EXPECT_EQ(itemOffs, c.itemOffs);
  }
  int itemNo = 0, itemOffs = 0;
  data.DrawItem2Item(2, 1, itemNo, itemOffs);
  EXPECT_EQ(itemNo, -1);
  EXPECT_EQ(data.GetDrawItemNo(-5, 1), 0);
  EXPECT_EQ(data.GetDrawItemNo(100, 3), 1);
  data.Clear();
  EXPECT_EQ(data.GetDrawItemNo(10, 1), -1);
}

TEST_F(RVLineFormatting, HiddenItemsGetNoDrawItem) {
  style->TextStyles().Items(1)->Options = TRVTextOptions{rvteoHidden};
  Text("ab", 0, 0);
  Text("cd", 1, -1);
  Text("ef", 0, -1);
  Format(400);
  EXPECT_EQ(Lines(), (std::vector<QString>{"ab|ef"}));
  EXPECT_EQ(data.GetItem(1)->DrawItemNo, -1);
  int d = -1, o = -1;
  data.Item2DrawItem(1, 1, d, o, rvdpBetterAbove);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(o, 3);
  data.Item2DrawItem(1, 1, d, o, rvdpBetterBelow);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(o, 1);
  data.Item2DrawItem(1, 1, d, o, rvdpStrict);
  EXPECT_EQ(d, -1);
  data.Options = rvoShowHiddenText;
  Format(400);
  EXPECT_EQ(Lines(), (std::vector<QString>{"ab|cd|ef"}));
}

TEST_F(RVLineFormatting, AParagraphWhoseFirstItemIsHiddenIsLaidOutWithItsOwnStyle) {
  style->TextStyles().Items(1)->Options = TRVTextOptions{rvteoHidden};
  style->ParaStyles().Add()->Alignment = rvaRight;
  Text("aaa", 0, 0);
  Text("x", 1, 1);  // hidden, starts the right-aligned paragraph
  Text("bb", 0, -1);
  Format(200);
  EXPECT_EQ(Lines(), (std::vector<QString>{"aaa", "bb"}));
  EXPECT_TRUE(data.IsParaStartSkippingInvisible(2));
  EXPECT_EQ(data.GetItemParaSkippingInvisible(2), 1);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(DI(1)->Left, 200 - 16);
  // A shown item further into that paragraph gets the same style.
  Text("c", 0, -1);
  EXPECT_EQ(data.GetItemParaSkippingInvisible(3), 1);
  EXPECT_EQ(data.GetItemParaSkippingInvisible(0), 0);
}

// With special characters shown a soft hyphen is drawn as a visible sign: a word that runs on into the next item
// up to a soft hyphen needs the sign's width too, and moves to the next line whole when the sign does not fit.
TEST_F(RVLineFormatting, AWordRunningOnAcrossItemsIsMeasuredWithItsShownSpecialCharacters) {
  style->LineWrapMode = rvWrapNormal;
  data.Options = rvoShowSpecialCharacters;
  Text("x ab", 0, 0);
  Text(QStringLiteral("c\u00ADd"), 1, -1);  // shown as "c", the sign and "d": 24 px
  Format(47);
  // After "x " (16 px) the word up to the soft hyphen needs 16 + 16 px: 48 > 47.
  EXPECT_EQ(Lines(), (std::vector<QString>{"x", QStringLiteral("ab|c\u00ADd")}));
  data.Options = 0;
  Format(50);
  // The sign hidden, the whole word fits: 16 + 16 + 16 = 48.
  EXPECT_EQ(Lines(), (std::vector<QString>{QStringLiteral("x ab|c\u00ADd")}));
}

TEST_F(RVLineFormatting, AlignmentShiftsAndWidthChangesAfterLayout) {
  struct Case {
    TRVAlignment align;
    QString text;
    int width;
    int left;
  };
  // A line wider than the text width (one character that does not fit) moves left when right-aligned; a
  // centred one does not move left.
  for (const Case& c : std::vector<Case>{{rvaRight, "abcde", 100, 60}, {rvaCenter, "abcde", 100, 30},
                                         {rvaRight, "a", 5, -3}, {rvaCenter, "a", 5, 0}}) {
    data.Clear();
    Para()->Alignment = c.align;
    Text(c.text, 0, 0);
    Format(c.width);
    EXPECT_EQ(DI(0)->Left, c.left) << int(c.align) << " " << c.width;
  }

  // A draw item growing in a centred line pushes the rest right without centring the line again.
  data.Clear();
  Para()->Alignment = rvaCenter;
  Text("ab", 0, 0);
  Text("cd", 1, -1);
  Text("ef", 0, -1);
  Format(100);
  ASSERT_EQ(Count(), 3);
  const int left0 = DI(0)->Left, left2 = DI(2)->Left;
  data.ChangeDItemWidth(1, DI(1)->Width + 10);
  EXPECT_EQ(DI(0)->Left, left0);
  EXPECT_EQ(DI(2)->Left, left2 + 10);
  // Right alignment moves the draw item and those before it left instead.
  Para()->Alignment = rvaRight;
  Format(100);
  const int right1 = DI(1)->Left, right2 = DI(2)->Left;
  data.ChangeDItemWidth(1, DI(1)->Width + 10);
  EXPECT_EQ(DI(1)->Left, right1 - 10);
  EXPECT_EQ(DI(2)->Left, right2);
}

TEST_F(RVLineFormatting, WordRunsAcrossItems) {
  const int ansi = style->TextStyles().Count();
  style->TextStyles().Add()->Unicode = false;
  struct Case {
    std::vector<QString> texts;
    int itemNo, offs;  // where the run that ends item 0 ends
  };
  for (const Case& c : std::vector<Case>{{{"abc", "def"}, 1, 4},
                                         {{"abc", " def"}, 1, 1},
                                         {{"abc ", "def"}, 0, 5},
                                         {{"abc", "de fg"}, 1, 3},
                                         {{"abc", "def", "gh ij"}, 2, 3},
                                         // A middle item that ends in spaces ends the word there.
                                         {{"abc", "def ", "gh ij"}, 1, 4},
                                         {{"abc", "def  ", "gh"}, 1, 4},
                                         {{"abc", "def ", "gh", "ij"}, 1, 4}}) {
    for (bool ansiLast : {false, true}) {
      // The items after the second in 8-bit text too.
      data.Clear();
      for (size_t i = 0; i < c.texts.size(); ++i)
        Text(c.texts[i], ansiLast && i >= 2 ? ansi : static_cast<int>(i % 2), i == 0 ? 0 : -1);
      int itemNo = 0, offs = 0;
      data.FindUnbreakableRunEnd(itemNo, offs);
      EXPECT_EQ(itemNo, c.itemNo) << c.texts[1].toStdString() << ansiLast;
      EXPECT_EQ(offs, c.offs) << c.texts[1].toStdString() << ansiLast;
    }
  }
  // A hidden item that starts a line changes nothing: the spaces after it start the line as they would
  // without it, instead of following the previous line's last word.
  style->TextStyles().Items(1)->Options = TRVTextOptions{rvteoHidden};
  for (bool hidden : {false, true}) {
    data.Clear();
    Text("ab", 0, 0);
    if (hidden) Text("x", 1, 0);
    Text("  ", 0, hidden ? -1 : 0);
    Text("cd", 0, -1);
    const int spacesItem = hidden ? 2 : 1;
    int itemNo = spacesItem, offs = 0;
    data.FindUnbreakableRunEnd(itemNo, offs);
    EXPECT_EQ(itemNo - spacesItem, 1) << hidden;
    EXPECT_EQ(offs, 3) << hidden;
  }
}

}  // namespace

// Part of a word made bold with the space after it: the word ends at that space, so the item before it does
// not wrap as if the next item's first word belonged to it.
TEST_F(RVLineFormatting, AWordEndingInASpaceInsideAnItemDoesNotRunOnIntoTheNext) {
  struct Case {
    std::vector<QString> texts;
    int width;
    std::vector<QString> lines;
  };
  for (const Case& c : std::vector<Case>{
           // The space that ends a wrapped line is not shown.
           {{"x ab", "cd ", "ef gh"}, 60, {"x ab|cd", "ef gh"}},
           {{"x ab", "cd  ", "ef"}, 64, {"x ab|cd ", "ef"}},
       }) {
    SCOPED_TRACE(c.texts[0].toStdString());
    data.Clear();
    for (size_t i = 0; i < c.texts.size(); ++i) Text(c.texts[i], static_cast<int>(i % 2), i == 0 ? 0 : -1);
    Format(c.width);
    EXPECT_EQ(Lines(), c.lines);
  }
}

// An item of spaces only after an 8-bit item or a picture ends no word: the word after it may start the
// next line, and the spaces stay at the end of the line they follow.
TEST_F(RVLineFormatting, AnItemOfSpacesAfterAPictureOrAn8BitWordLetsTheNextWordWrap) {
  const int ansi = style->TextStyles().Count();
  style->TextStyles().Add()->Unicode = false;
  for (bool picture : {false, true}) {
    SCOPED_TRACE(picture);
    data.Clear();
    if (picture) {
      Text("ab", 0, 0);
      auto item = std::make_unique<TFixedSizeItem>(&data, 30, 10);
      item->ParaNo = -1;
      item->SetSameAsPrev(true);
      data.AddItemR({}, std::move(item));
    } else {
      Text("x", 0, 0);
      Text("ab", ansi, -1);
    }
    Text("  ", 0, -1);
    Text("cdefgh", 1, -1);
    int itemNo = 2, offs = 0;
    data.FindUnbreakableRunEnd(itemNo, offs);
    EXPECT_EQ(itemNo, 2);
    EXPECT_EQ(offs, 3);
    // Room for everything before the last word and the spaces, not for the last word.
    Format(picture ? 16 + 30 + 16 + 30 : 8 + 16 + 16 + 30);
    const QString first = picture ? QStringLiteral("ab|#| ") : QStringLiteral("x|ab| ");
    EXPECT_EQ(Lines(), (std::vector<QString>{first, "cdefgh"}));
  }
}

// An item's last space that alone passes the line's end breaks the line as a space inside the item does when the
// paragraph goes on with a new word in the next item: "xx ab " + "cd" wraps as "xx ab cd" does, whatever the
// alignment, direction or kind of text (the space dropped at the wrap). A space that ends its paragraph keeps
// its room on the line, so the word before it wraps; so does one the next item's word runs on from ("?" may
// not begin a line).
TEST_F(RVLineFormatting, AnItemsLastSpacePastTheLineEndBreaksAsASpaceInsideTheItem) {
  const int ansi = style->TextStyles().Count();
  style->TextStyles().Add()->Unicode = false;
  // Every draw item as its text and its extent, by lines.
  auto layout = [&](const std::vector<QString>& texts, bool ansiText) {
    data.Clear();
    for (size_t i = 0; i < texts.size(); ++i)
      Text(texts[i], ansiText ? ansi : static_cast<int>(i % 2), i == 0 ? 0 : -1);
    Format(44);  // "xx ab" is 40 px, its space 8 more
    std::vector<QString> lines;
    for (int i = 0; i < Count(); ++i) {
      if (DI(i)->FromNewLine) lines.emplace_back();
      lines.back() += QStringLiteral("[%1 %2..%3]").arg(Shown(i)).arg(DI(i)->Left).arg(DI(i)->Left + DI(i)->Width);
    }
    return lines;
  };
  for (const bool ansiText : {false, true})
    for (const TRVAlignment align : {rvaLeft, rvaRight, rvaJustify})
      for (const TRVBiDiMode biDi : {rvbdUnspecified, rvbdRightToLeft}) {
        SCOPED_TRACE(testing::Message() << "8-bit " << ansiText << ", alignment " << align << ", bidi " << biDi);
        Para()->Alignment = align;
        Para()->BiDiMode = biDi;
        const std::vector<QString> whole = layout({"xx ab cd"}, ansiText);
        ASSERT_EQ(whole.size(), 2u);
        EXPECT_EQ(layout({"xx ab ", "cd"}, ansiText), whole);
      }
  Para()->Alignment = rvaLeft;
  Para()->BiDiMode = rvbdUnspecified;
  layout({"xx ab "}, false);
  EXPECT_EQ(Lines(), (std::vector<QString>{"xx", "ab "})) << "the paragraph's last space";
  layout({"xx ab ", "?"}, false);
  EXPECT_EQ(Lines(), (std::vector<QString>{"xx", "ab |?"})) << "no break before the next item";
}

TEST_F(RVLineFormatting, AnAbsolutelyAlignedItemTallerThanTheLinePushesTheNextLineDown) {
  struct Case {
    TRVLineSpacingType type;
    int value;
    int nextLineTop;  // of the next paragraph's line box; the picture is 40 px high
  };
  // An exact line keeps its height even when an item reaches out of it.
  for (const Case& c : std::vector<Case>{{rvlsPercent, 100, 40}, {rvlsLineHeightAtLeast, 20, 40},
                                         {rvlsLineHeightExact, 20, 20}}) {
    SCOPED_TRACE(testing::Message() << int(c.type));
    data.Clear();
    Para()->LineSpacingType = c.type;
    Para()->LineSpacing = c.value;
    ItemBetweenTexts(std::make_unique<TFixedSizeItem>(&data, 30, 40, rvvaAbsTop));
    ASSERT_EQ(Count(), 3);
    EXPECT_EQ(DI(1)->Top, 0);
    EXPECT_EQ(DI(2)->Top - DI(2)->GetExtraSpaceAbove(), c.nextLineTop);
    EXPECT_GE(data.DocumentHeight, c.nextLineTop + 13);
  }
}

TEST_F(RVLineFormatting, APrintedPictureThatMaySplitOverPagesStartsItsOwnLine) {
  struct Case {
    int minHeightOnPage;  // 0: the picture is never split
    bool ownLine;
  };
  for (const Case& c : std::vector<Case>{{0, false}, {10, true}}) {
    SCOPED_TRACE(c.minHeightOnPage);
    data.Clear();
    data.Flags = rvflRoot | rvflAllowCustomDrawItems | rvflPrinting;
    Text("ab", 0, 0);
    data.AddPictureEx("picture", std::make_unique<TBitmap>(40, 40), -1, rvvaBaseline);
    static_cast<TRVGraphicItemInfo*>(data.GetItem(1))->SetExtraIntProperty(rvepMinHeightOnPage, c.minHeightOnPage);
    Format(400);
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(DI(1)->FromNewLine, c.ownLine);
    EXPECT_FALSE(DI(1)->FromNewPara);
    EXPECT_EQ(DI(1)->Left, c.ownLine ? 0 : 16);
  }
}

TEST_F(RVLineFormatting, ARightToLeftListLineMovesByTheMarkersOverhangInPixelsWhateverTheUnits) {
  TRVListLevel* level = style->ListStyles().Add()->Levels.Add();
  level->MarkerAlignment = rvmaRight;
  level->FirstIndent = 0;
  Para()->BiDiMode = rvbdRightToLeft;
  for (TRVStyleUnits units : {rvstuPixels, rvstuTwips}) {
    SCOPED_TRACE(int(units));
    data.Clear();
    style->Units = units;
    auto marker = std::make_unique<TRVMarkerItemInfo>(&data, 0, 0, 1, false);
    marker->ParaNo = 0;
    data.AddItemR({}, std::move(marker));
    Text("ab", 0, -1);
    Format(400);
    ASSERT_EQ(Count(), 2);
    ASSERT_EQ(static_cast<TRVMarkerItemInfo*>(data.GetItem(0))->GetLeftOverhang(), 8);
    // The 8 px marker stands right of the text; the line moved right by the 8 px overhang.
    EXPECT_EQ(DI(1)->Left, 16);
    EXPECT_EQ(DI(0)->Left, 32);
  }
}
