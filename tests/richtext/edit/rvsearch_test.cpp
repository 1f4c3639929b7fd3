// Text search in the editor and the viewer: whole words, case, direction, runs across items of a line, tabs,
// texts in another encoding than the searched string, where a search starts and what a hit selects.
#include <gtest/gtest.h>

#include <functional>

#include "../viewer/rvviewerhost.h"
#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvtext.h"
#include "rvedithost.h"

namespace tavrino::rv::test {
namespace {

// Code page 936 stores ASCII in one byte and a Chinese character in two, so offsets in an item
// holding such text count bytes, not characters.
QByteArray Gbk(const QString& s) { return UnicodeToCodePage(936, s); }

// Anchor and caret end of the selection as item positions.
struct Sel {
  // Text offsets start at 1 and stand between characters: in "cab ab" the second "ab" runs from 5
  // to 7. The default item of -1 keeps an unfilled value from matching a real hit.
  int AnchorItem = -1, AnchorOffs = 0, EndItem = -1, EndOffs = 0;
  bool operator==(const Sel&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Sel. A
// failed comparison then prints "(0,5)-(0,7)" instead of raw bytes.
void PrintTo(const Sel& s, std::ostream* os) {
  *os << "(" << s.AnchorItem << "," << s.AnchorOffs << ")-(" << s.EndItem << "," << s.EndOffs << ")";
}

// The last argument, false, keeps the direction of the selection. A hit found upwards comes back
// with its anchor behind its end, such as (0,7)-(0,5), and the tables depend on that.
Sel SelectionOf(TRVEditRVData& data) {
  Sel s;
  data.GetSelectionBounds(s.AnchorItem, s.AnchorOffs, s.EndItem, s.EndOffs, false);
  return s;
}

// One row of the table test: Build fills a new editor, the caret is placed, one search runs, and
// both its answer and the selection are compared. A row that finds nothing expects the collapsed
// selection at the caret it started from.
struct SearchCase {
  const char* Name;
  std::function<void(TEditor&)> Build;
  int CaretItem, CaretOffs;
  QString Text;         // searched as UTF-16 unless Ansi is set
  // An empty value here selects the UTF-16 search, so the row with an empty searched string goes
  // through SearchText.
  QByteArray Ansi;      // searched as 8-bit text
  // Direction is the presence or absence of rvseoDown: a value without it, plain 0 included,
  // searches upwards.
  TRVESearchOptions Options;
  bool Found;
  Sel Expected;         // the selection afterwards
};

// The last argument of AddNL is the paragraph: 0 starts a new one, while -1 in the rows below
// continues the line of the item before.
void OneLine(TEditor& ed, const QString& text) { ed.Data().AddNL(text, 0, 0); }

// Style 1 holds 8-bit text in the system code page.
void AnsiStyle(TEditor& ed) {
  ed.Text(1)->Unicode = false;
  ed.Text(1)->Style = fsBold;
}

// The table is built once, on the first call, and lives until the program ends. The Build
// functions capture nothing, so a row depends on no other row.
const std::vector<SearchCase>& Cases() {
  static const std::vector<SearchCase> cases = {
      {"WholeWordSkipsTheOccurrenceInsideAWord", [](TEditor& ed) { OneLine(ed, "cab ab"); }, 0, 1, "ab", {},
       rvseoDown | rvseoWholeWord, true, {0, 5, 0, 7}},
      {"WithoutWholeWordTheFirstOccurrence", [](TEditor& ed) { OneLine(ed, "cab ab"); }, 0, 1, "ab", {}, rvseoDown,
       true, {0, 2, 0, 4}},
      {"CaseFoldedByDefault", [](TEditor& ed) { OneLine(ed, "cab ab"); }, 0, 1, "AB", {}, rvseoDown, true,
       {0, 2, 0, 4}},
      {"MatchCaseFindsNoOtherCase", [](TEditor& ed) { OneLine(ed, "cab ab"); }, 0, 1, "AB", {},
       rvseoDown | rvseoMatchCase, false, {0, 1, 0, 1}},
      {"UpPutsTheAnchorAtTheHitsEnd", [](TEditor& ed) { OneLine(ed, "cab ab x"); }, 0, 9, "ab", {}, 0, true,
       {0, 7, 0, 5}},
      {"UpWholeWordTakesTheLastWord", [](TEditor& ed) { OneLine(ed, "ab cab"); }, 0, 7, "ab", {}, rvseoWholeWord,
       true, {0, 3, 0, 1}},
      // A whole word is bounded by the text around the hit, wherever the search starts and however the word is
      // split into items.
      {"WholeWordFromInsideAWordSkipsItsTail", [](TEditor& ed) { OneLine(ed, "xab ab"); }, 0, 2, "ab", {},
       rvseoDown | rvseoWholeWord, true, {0, 5, 0, 7}},
      {"WholeWordRunFromInsideAWordSkipsItsTail", [](TEditor& ed) { OneLine(ed, "xab ab"); }, 0, 2, "ab", {},
       rvseoDown | rvseoWholeWord | rvseoMultiItem, true, {0, 5, 0, 7}},
      {"WholeWordUpFromInsideAWordSkipsItsHead", [](TEditor& ed) { OneLine(ed, "ab abx"); }, 0, 6, "ab", {},
       rvseoWholeWord, true, {0, 3, 0, 1}},
      {"WholeWordGoesOnIntoABoldItem",
       [](TEditor& ed) {
         // The line reads "x abc ab". The "ab" ending item 0 runs on into the "c" of item 1, so it
         // is no whole word, and the hit is the one at 3 to 5 in item 1.
         ed.Text(1)->Style = fsBold;
         ed.Data().AddNL("x ab", 0, 0);
         ed.Data().AddNL("c ab", 1, -1);
       },
       0, 1, "ab", {}, rvseoDown | rvseoWholeWord, true, {1, 3, 1, 5}},
      {"WholeWordUpComesBackFromABoldItem",
       [](TEditor& ed) {
         // The line reads "abc x". Going up, the search reaches "ab" in item 0, must still see the
         // "c" that follows it in item 1, and so finds nothing.
         ed.Text(1)->Style = fsBold;
         ed.Data().AddNL("ab", 0, 0);
         ed.Data().AddNL("c x", 1, -1);
       },
       1, 4, "ab", {}, rvseoWholeWord, false, {1, 4, 1, 4}},
      {"WholeWordEndsAtAParagraphBreak",
       [](TEditor& ed) {
         // Here the "c" opens a new paragraph, so it does not lengthen the "ab" before it, and the
         // hit counts as a whole word.
         ed.Data().AddNL("x ab", 0, 0);
         ed.Data().AddNL("c", 0, 0);
       },
       0, 1, "ab", {}, rvseoDown | rvseoWholeWord, true, {0, 3, 0, 5}},
      {"MultiItemAcrossABoldAndAPlainItem",
       [](TEditor& ed) {
         // Together the items read "xaby". The hit starts before the "a" at offset 2 of item 0 and
         // ends behind the "b" at offset 2 of item 1.
         ed.Text(1)->Style = fsBold;
         ed.Data().AddNL("xa", 1, 0);
         ed.Data().AddNL("by", 0, -1);
       },
       0, 1, "ab", {}, rvseoDown | rvseoMultiItem, true, {0, 2, 1, 2}},
      {"MultiItemUpAcrossTwoItems",
       [](TEditor& ed) {
         // The same run found upwards: the anchor is behind the "b" in item 1 and the caret end
         // before the "a" in item 0.
         ed.Data().AddNL("xa", 1, 0);
         ed.Data().AddNL("by", 0, -1);
       },
       1, 3, "ab", {}, rvseoMultiItem, true, {1, 2, 0, 2}},
      {"WithoutMultiItemNoHitAcrossItems",
       [](TEditor& ed) {
         ed.Data().AddNL("xa", 1, 0);
         ed.Data().AddNL("by", 0, -1);
       },
       0, 1, "ab", {}, rvseoDown, false, {0, 1, 0, 1}},
      {"MultiItemNotAcrossAParagraphBreak",
       [](TEditor& ed) {
         ed.Data().AddNL("xa", 1, 0);
         ed.Data().AddNL("by", 0, 0);
       },
       0, 1, "ab", {}, rvseoDown | rvseoMultiItem, false, {0, 1, 0, 1}},
      {"MultiItemRunWithATab",
       [](TEditor& ed) {
         // The tab is an item of its own between two text items and matches "\t" in the searched
         // string, so the hit spans items 0 to 2.
         ed.Data().AddNL("a", 0, 0);
         ed.Data().AddTab(0, -1);
         ed.Data().AddNL("b", 0, -1);
       },
       0, 1, "a\tb", {}, rvseoDown | rvseoMultiItem, true, {0, 1, 2, 2}},
      {"ATabSelectsTheTabItem",
       [](TEditor& ed) {
         // An item that is not text has only the offsets 0, before it, and 1, behind it, hence the
         // selection from (1,0) to (1,1).
         ed.Data().AddNL("a", 0, 0);
         ed.Data().AddTab(0, -1);
         ed.Data().AddNL("b", 0, -1);
       },
       0, 1, "\t", {}, rvseoDown, true, {1, 0, 1, 1}},
      {"SmartStartFromTheCaretSelectsTheFirstPair", [](TEditor& ed) { OneLine(ed, "aaaa"); }, 0, 1, "aa", {},
       rvseoDown | rvseoSmartStart, true, {0, 1, 0, 3}},
      {"ChineseUtf16InA936ItemSelectsByteOffsets",
       [](TEditor& ed) {
         // In bytes, "a" and "b" take offsets 1 and 2, the first Chinese character 3 and 4, the
         // second 5 and 6, and "c" 7. The hit therefore runs from 5 to 8, where UTF-16 would give
         // 4 to 6.
         AnsiStyle(ed);
         ed.Data().AddNLATag(Gbk(QStringLiteral(u"ab中文cd")), 1, 0, int32_t{0});
       },
       0, 1, QStringLiteral(u"文c"), {}, rvseoDown, true, {0, 5, 0, 8}},
      {"Chinese8BitInAUtf16ItemSelectsCharacterOffsets",
       [](TEditor& ed) { OneLine(ed, QStringLiteral(u"ab中文cd")); }, 0, 1, {}, Gbk(QStringLiteral(u"文c")),
       rvseoDown, true, {0, 4, 0, 6}},
      {"BytesAcrossTwoChineseCharactersAreNoHit",
       [](TEditor& ed) {
         // The searched bytes are the second half of one character and the first half of the next.
         // They do occur in the item at offset 2, but a hit may only start and end between
         // characters.
         AnsiStyle(ed);
         ed.Data().AddNLATag(Gbk(QStringLiteral(u"中文")), 1, 0, int32_t{0});
       },
       0, 1, {}, Gbk(QStringLiteral(u"中文")).mid(1, 2), rvseoDown, false, {0, 1, 0, 1}},
      {"ASecondByteThatLooksLikeALetterIsNoHit",
       [](TEditor& ed) {
         AnsiStyle(ed);
         // The second byte of this character is "@" (0x40).
         ed.Data().AddNLATag(QByteArray("x\x81\x40y"), 1, 0, int32_t{0});
       },
       0, 1, {}, QByteArray("@"), rvseoDown, false, {0, 1, 0, 1}},
      {"EmptyStringAnswersFalse", [](TEditor& ed) { OneLine(ed, "abc"); }, 0, 2, "", {}, rvseoDown, false,
       {0, 2, 0, 2}},
  };
  return cases;
}

TEST(RVSearch, TableOfOptions) {
  for (const SearchCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    TEditor ed;
    c.Build(ed);
    // Build only adds items; they are laid out here before the caret is set, and the search takes
    // its start from that caret.
    ed.Format();
    ed.Caret(c.CaretItem, c.CaretOffs);
    const bool found = c.Ansi.isEmpty() ? ed.SearchText(c.Text, c.Options) : ed.SearchTextA(c.Ansi, c.Options);
    EXPECT_EQ(found, c.Found);
    EXPECT_EQ(SelectionOf(ed.Data()), c.Expected);
  }
}

// With smart start the next search begins one character behind the start of the last hit, not at
// its end. From 1 to 3 in "aaaa" it goes on to 2 to 4, then 3 to 5, and then no pair is left.
TEST(RVSearch, SmartStartFindsTheOverlappingNextOccurrenceThenNoneAfterTheLast) {
  TEditor ed;
  OneLine(ed, "aaaa");
  ed.Format();
  ed.Caret(0, 1);
  std::vector<Sel> hits;
  while (ed.SearchText("aa", rvseoDown | rvseoSmartStart)) hits.push_back(SelectionOf(ed.Data()));
  EXPECT_EQ(hits, (std::vector<Sel>{{0, 1, 0, 3}, {0, 2, 0, 4}, {0, 3, 0, 5}}));
  // The failed search kept the last hit.
  EXPECT_EQ(SelectionOf(ed.Data()), (Sel{0, 3, 0, 5}));
}

// Without smart start a search goes on from the caret at the hit's end. The loops end only because
// a search does not wrap around at the end or the beginning of the document.
TEST(RVSearch, RepeatedSearchWithoutSmartStartContinuesAfterTheHit) {
  TEditor ed;
  OneLine(ed, "ab ab");
  ed.Data().AddNL("ab", 0, 0);
  ed.Format();
  ed.Caret(0, 1);
  std::vector<Sel> hits;
  while (ed.SearchText("AB", rvseoDown)) hits.push_back(SelectionOf(ed.Data()));
  EXPECT_EQ(hits, (std::vector<Sel>{{0, 1, 0, 3}, {0, 4, 0, 6}, {1, 1, 1, 3}}));
  // And back up from the caret at the last hit's end: that hit first, then the ones before it, each with the
  // caret at its start.
  hits.clear();
  while (ed.SearchText("ab", 0)) hits.push_back(SelectionOf(ed.Data()));
  EXPECT_EQ(hits, (std::vector<Sel>{{1, 3, 1, 1}, {0, 6, 0, 4}, {0, 3, 0, 1}}));
}

TEST(RVSearch, TheEditorStartsAtTheCaretAndStepsOverItemEnds) {
  TEditor ed;
  ed.Data().AddNL("ab", 0, 0);
  ed.Data().AddNL("xab", 1, -1);
  ed.Format();
  TRVEditRVData& data = ed.Data();
  int strt = -1, offs = -1;
  ed.Caret(0, 3);
  // The first argument is the direction, true for down, and the second asks for the start of the
  // document. The caret behind "ab" has nothing left to search in item 0, so the start moves to
  // the first offset of item 1.
  data.SrchStart(true, false, false, strt, offs);
  EXPECT_EQ(std::pair(strt, offs), std::pair(1, 1));
  ed.Caret(1, 1);
  // The mirrored case: upwards from the first offset of item 1 the start becomes the end of item
  // 0, offset 3.
  data.SrchStart(false, false, false, strt, offs);
  EXPECT_EQ(std::pair(strt, offs), std::pair(0, 3));
  // A search from the start ignores the caret.
  data.SrchStart(true, true, false, strt, offs);
  EXPECT_EQ(std::pair(strt, offs), std::pair(0, 1));

  ed.Caret(0, 3);
  ASSERT_TRUE(ed.SearchText("ab", rvseoDown));
  EXPECT_EQ(SelectionOf(data), (Sel{1, 2, 1, 4}));
  // The caret follows the hit's end.
  EXPECT_EQ(ed.CurItemNo(), 1);
  EXPECT_EQ(ed.OffsetInCurItem(), 4);
}

TEST(RVSearch, NothingToSearchAnswersFalseAndKeepsTheSelection) {
  {
    TEditor empty;
    EXPECT_FALSE(empty.SearchText("a", rvseoDown));
  }
  TEditor ed;
  OneLine(ed, "abcabc");
  ed.Format();
  // A real selection, "bc", rather than a bare caret, so a failed search that collapsed or moved
  // it would show in the last check.
  ed.Select(0, 2, 0, 4);
  EXPECT_FALSE(ed.SearchText("", rvseoDown));
  EXPECT_FALSE(ed.SearchText("zz", rvseoDown));
  EXPECT_FALSE(ed.SearchText("zz", 0));
  EXPECT_EQ(SelectionOf(ed.Data()), (Sel{0, 2, 0, 4}));
}

TEST(RVSearch, ViewerOptionsMapOntoTheSearch) {
  struct Row {
    const char* Name;
    TRVSearchOptions Options;
    bool Found;
    Sel Expected;
  };
  // The text is "ABc" and then "x ab". Folding case, a downward search stops at "AB"; whole word
  // rejects that because of the "c", match case because of the capitals, and both go on to 3 to 5
  // in item 1. Upwards from the start means from the document's end.
  const Row rows[] = {
      {"FromStartDown", rvsroFromStart | rvsroDown, true, {0, 1, 0, 3}},
      {"FromStartUp", rvsroFromStart, true, {1, 5, 1, 3}},
      {"FromStartDownWholeWord", rvsroFromStart | rvsroDown | rvsroWholeWord, true, {1, 3, 1, 5}},
      {"FromStartDownMatchCase", rvsroFromStart | rvsroDown | rvsroMatchCase, true, {1, 3, 1, 5}},
      {"FromStartDownMultiItem", rvsroFromStart | rvsroDown | rvsroMultiItem, true, {0, 1, 0, 3}},
      {"FromTheTopWithoutASelection", rvsroDown, true, {0, 1, 0, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TViewer v;
    v.Options |= rvoAllowSelection;
    v.AddNL("ABc", 0, 0);
    v.AddNL("x ab", 0, 0);
    v.Format();
    EXPECT_EQ(v.SearchText("ab", row.Options), row.Found);
    Sel s;
    v.GetSelectionBounds(s.AnchorItem, s.AnchorOffs, s.EndItem, s.EndOffs, false);
    EXPECT_EQ(s, row.Expected);
  }
}

}  // namespace
}  // namespace tavrino::rv::test
