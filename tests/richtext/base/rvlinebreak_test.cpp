#include "richtext/base/rvlinebreak.h"

#include <gtest/gtest.h>

#include "richtext/base/rvcharplace.h"
#include "richtext/base/rvfakegraphic.h"
#include "richtext/base/rvtext.h"
#include "rvpixels.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;

namespace {

using tavrino::rv::TCanvas;  // the rich-text canvas, not the platform one it builds on

TEST(LineBreakClasses, ClassifiesCodeUnits) {
  struct Case {
    char16_t ch;
    int cls;
  } cases[] = {
      {u'(', lbcOP},  {u')', lbcCL},  {0x3002, lbcCL}, {u'"', lbcQU},  {0x00A0, lbcGL}, {0x3041, lbcNS},
      {u'?', lbcEX},  {u'/', lbcSY},  {u'$', lbcGL},   {u'+', lbcPR},  {u'%', lbcPO},   {u'7', lbcNU},
      {u'a', lbcAL},  {u' ', lbcAL},  {u'\n', lbcAL},  {u'.', lbcIS},  {0x4E2D, lbcID}, {0x3042, lbcID},
      {0xAC00, lbcID}, {0x2026, lbcIN}, {u'-', lbcHY},  {u'\t', lbcBA}, {0x00B4, lbcBB}, {0x2014, lbcB2},
      {0x200B, lbcZW}, {0x0301, lbcCM}, {0x0000, lbcCM}, {0xFFFF, lbcAL}, {0x9FA6, lbcAL},
  };
  for (const Case& c : cases) EXPECT_EQ(GetLineBreakClass(c.ch), c.cls) << std::hex << int(c.ch);
}

// Whether a line may end between the two characters of a pair (no space between them).
bool MayBreakBetween(const QString& pair) {
  return FindLineBreakBackward(pair, 1, false, false) == 0;
}

TEST(LineBreakPairs, FollowTheTable) {
  struct Case {
    const char* name;
    QString text;
    bool mayBreak;
  } cases[] = {
      {"letter then opening parenthesis", QStringLiteral("a("), true},
      {"opening parenthesis then letter", QStringLiteral("(a"), false},
      {"two ideographs", QStringLiteral("中文"), true},
      {"ideograph then ideographic full stop", QStringLiteral("中\u3002"), false},
      {"letter then letter", QStringLiteral("ab"), false},
      {"closing parenthesis then letter", QStringLiteral(")a"), true},
      {"letter then hyphen", QStringLiteral("a-"), false},
      {"hyphen then letter", QStringLiteral("-a"), true},
      {"digit then percent", QStringLiteral("5%"), false},
      {"zero-width space then letter", QStringLiteral("\u200Ba"), true},
      {"em dashes", QStringLiteral("\u2014\u2014"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(MayBreakBetween(c.text), c.mayBreak) << c.name;

  // 1.5 has no break on either side of the full stop: both pairs need a space.
  EXPECT_EQ(LineBreakPairValue(lbcNU, lbcIS), 1);
  EXPECT_EQ(LineBreakPairValue(lbcIS, lbcNU), 1);
  const QString number = QStringLiteral("1.5");
  EXPECT_EQ(FindLineBreakBackward(number, 2, false, false), -1);
  char16_t last = 0;
  EXPECT_EQ(FindLineBreakForward(number, 0, false, last), 3);
  EXPECT_EQ(last, u'5');
  EXPECT_EQ(LineBreakPairValue(21, 0), 2);
}

TEST(LineBreakBackward, FindsWhereTheLineMayEnd) {
  struct Case {
    const char* name;
    QString text;
    int index;
    bool isLast, skipSpaces;
    int result;
  } cases[] = {
      {"after the space", QStringLiteral("a b"), 2, false, false, 1},
      {"spaces kept on the line", QStringLiteral("ab   cd"), 5, false, false, 4},
      {"no break in a word", QStringLiteral("abc"), 2, false, false, -1},
      {"ideographs", QStringLiteral("中文字"), 2, false, false, 1},
      {"skip trailing spaces", QStringLiteral("a b  "), 4, false, true, 1},
      {"only spaces", QStringLiteral("   "), 2, false, true, -1},
      {"last space at index 1", QStringLiteral("a "), 1, true, false, -1},
      {"last space moves back", QStringLiteral("a b "), 3, true, false, 1},
      {"index outside", QStringLiteral("ab"), 5, false, false, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindLineBreakBackward(c.text, c.index, c.isLast, c.skipSpaces), c.result) << c.name;
}

TEST(LineBreakForward, CountsWhatStaysBeforeTheFirstBreak) {
  struct Case {
    const char* name;
    QString text;
    char16_t prev;
    bool reportLeading;
    int result;
    char16_t last;  // only when there is no break
  } cases[] = {
      {"word then space", QStringLiteral("ab cd"), 0, false, 2, 0},
      {"no break", QStringLiteral("abc  "), 0, false, 3, u'c'},
      {"spaces only", QStringLiteral("   "), 0, false, 0, u' '},
      {"empty", QString(), u'a', true, 0, 0},
      {"leading break reported", QStringLiteral(" cd"), u'a', true, -1, 0},
      {"leading break not reported", QStringLiteral(" cd"), u'a', false, 0, 0},
      {"continues the word before", QStringLiteral("cd ef"), u'a', false, 2, 0},
      {"a space before the text", QStringLiteral("cd ef"), u'a', true, -1, 0},
      {"ideograph after ideograph", QStringLiteral("文字"), 0x4E2D, true, -1, 0},
      {"ideographs", QStringLiteral("文字"), 0, false, 1, 0},
  };
  for (const Case& c : cases) {
    char16_t last = 0;
    EXPECT_EQ(FindLineBreakForward(c.text, c.prev, c.reportLeading, last), c.result) << c.name;
    if (c.last) {
      EXPECT_EQ(last, c.last) << c.name;
    }
  }
}

class PlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = gi.CreateScreenCanvas();
    gi.CharWidth = 5;
  }
  TRVFakeGraphicInterface gi;
  std::unique_ptr<TCanvas> canvas;
};

TEST_F(PlacementTest, CaretOffsetsOfALeftToRightRun) {
  std::vector<int> carets;
  ASSERT_TRUE(GetCharCaretOffsets(*canvas, StringToRawUnicode(u"ab"), carets, gi, rvioUnicode));
  EXPECT_EQ(carets, (std::vector<int>{0, 6, 11}));
  ASSERT_TRUE(GetCharCaretOffsets(*canvas, "abc", carets, gi, 0));
  EXPECT_EQ(carets, (std::vector<int>{0, 6, 11, 16}));
  int left = -1, right = -1;
  ASSERT_TRUE(GetCharRangeBounds(*canvas, "abc", 2, gi, right, left, 0, 2));
  EXPECT_EQ(left, 6);
  EXPECT_EQ(right, 16);
  EXPECT_FALSE(GetCharRangeBounds(*canvas, "abc", 3, gi, right, left, 0, 2));
}

TEST_F(PlacementTest, SoftHyphenHasNoAdvance) {
  std::vector<int> carets;
  ASSERT_TRUE(GetCharCaretOffsets(*canvas, StringToRawUnicode(u"a\u00ADb"), carets, gi, rvioUnicode));
  EXPECT_EQ(carets, (std::vector<int>{0, 6, 6, 11}));
}

TEST_F(PlacementTest, FailedPlacementLeavesEveryCaretUnset) {
  gi.PlacementFails = true;
  std::vector<int> carets;
  EXPECT_FALSE(GetCharCaretOffsets(*canvas, StringToRawUnicode(u"ab"), carets, gi, rvioUnicode));
  EXPECT_EQ(carets, (std::vector<int>{-1, -1, -1}));
  int left = 0, right = 0;
  EXPECT_FALSE(GetCharRangeBounds(*canvas, StringToRawUnicode(u"ab"), 1, gi, right, left, rvioUnicode, 1));
}

TEST_F(PlacementTest, GlyphPlacementGivesGlyphsAndAdvances) {
  std::vector<int> advances;
  std::vector<char16_t> glyphs;
  int count = 0;
  ASSERT_TRUE(GetGlyphPlacement(*canvas, StringToRawUnicode(u"xyz"), advances, gi, count, rvioUnicode, glyphs));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(advances.size(), 6u);
  EXPECT_EQ(std::vector<int>(advances.begin(), advances.begin() + 3), (std::vector<int>{5, 5, 5}));
  EXPECT_EQ(glyphs[1], u'y');
}

TEST_F(PlacementTest, RightToLeftRunOnTheQtInterface) {
  TRVWinGraphicInterface win;
  auto measure = win.CreateScreenCanvas();
  std::vector<int> carets;
  // Two Hebrew letters: the first stands on the right, so its leading caret is the rightmost one.
  ASSERT_TRUE(GetCharCaretOffsets(*measure, StringToRawUnicode(u"\u05D0\u05D1"), carets, win, rvioUnicode));
  ASSERT_EQ(carets.size(), 3u);
  EXPECT_GT(carets[0], carets[1]);
  EXPECT_GT(carets[1], carets[2]);
  EXPECT_EQ(carets[2], 0);
}

// Spaces between right-to-left words, and between such a word and a left-to-right one in a right-to-left
// reading, read right to left: the caret after such a space stands at its left edge, where the text after it
// begins, not on top of the caret before it.
TEST_F(PlacementTest, ASpaceInRightToLeftTextPutsItsCaretOnItsLeft) {
  TRVWinGraphicInterface win;
  struct Case {
    const char* name;
    QString text;
    uint32_t align;
  } cases[] = {
      {"hebrew words", QStringLiteral("\u05D0\u05D1 \u05D2\u05D3"), 0},
      {"hebrew then latin read right to left", QStringLiteral("\u05D0\u05D1 ab"), TA_RTLREADING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto measure = win.CreateScreenCanvas();
    measure->Font.Name = QStringLiteral("DejaVu Sans");
    measure->Font.SetSize(12);
    win.SetTextAlign(*measure, c.align);
    std::vector<int> carets;
    ASSERT_TRUE(GetCharCaretOffsets(*measure, StringToRawUnicode(c.text), carets, win, rvioUnicode));
    // The space is the third character; the caret after it is one space width left of the caret before it.
    const int space = win.TextWidth(*measure, u" ");
    ASSERT_GT(space, 0);
    EXPECT_EQ(carets[3], carets[2] - space);
  }
}

// Black text in the tests' font on white, on a canvas reading as align says.
void UseTestFont(TCanvas& canvas, TRVWinGraphicInterface& win, uint32_t align) {
  canvas.Font.Name = QStringLiteral("DejaVu Sans");
  canvas.Font.SetSize(12);
  canvas.Font.Color = clBlack;
  canvas.Brush.Color = clWhite;
  win.SetTextAlign(canvas, align);
}

// A Hebrew word with a soft hyphen after its first letter, read right to left or on a left-to-right canvas:
// the hyphen takes no room and stands between its letters, every letter keeps its own width, and a letter
// drawn alone (a selected one) is drawn where the whole word shows it.
TEST_F(PlacementTest, ARightToLeftWordWithASoftHyphenKeepsEveryLetterInPlace) {
  TRVWinGraphicInterface win;
  const QString word = QStringLiteral("\u05D0\u00AD\u05D1\u05D2\u05D3");
  const TRVRawByteString raw = StringToRawUnicode(word);
  for (uint32_t align : {uint32_t(TA_RTLREADING), uint32_t(0)}) {
    SCOPED_TRACE(align);
    auto measure = win.CreateScreenCanvas();
    measure->Font.Name = QStringLiteral("DejaVu Sans");
    measure->Font.SetSize(12);
    win.SetTextAlign(*measure, align);
    auto width = [&](int i) { return win.TextWidth(*measure, QStringView(word).mid(i, 1)); };
    std::vector<int> carets;
    ASSERT_TRUE(GetCharCaretOffsets(*measure, raw, carets, win, rvioUnicode));
    // Logical order runs right to left: after the last letter at 0, before the first at the word's right.
    const std::vector<int> expected = {width(0) + width(2) + width(3) + width(4), width(2) + width(3) + width(4),
                                       width(2) + width(3) + width(4), width(3) + width(4), width(4), 0};
    EXPECT_EQ(carets, expected);
    int left = -1, right = -1;
    ASSERT_TRUE(GetCharRangeBounds(*measure, raw, 4, win, right, left, rvioUnicode, 1));
    EXPECT_EQ(left, width(4));
    EXPECT_EQ(right, width(3) + width(4));

    // The canvas that draws measures too: characters are drawn, not glyph numbers.
    auto paint = [&](int from, int to) {
      QImage image = tavrino::rv::test::WhiteImage(60, 24);
      TCanvas canvas(&image);
      UseTestFont(canvas, win, align);
      EXPECT_TRUE(DrawTextWithPlacement(4, 2, win, false, true, rvioUnicode, from, to, canvas, canvas, raw));
      return image;
    };
    const QImage whole = paint(1, 5), one = paint(4, 4);
    int inked = 0;
    for (int x = 0; x < one.width(); ++x) {
      const QString column = tavrino::rv::test::Column(one, x);
      if (!column.contains(u'#')) continue;
      ++inked;
      EXPECT_GE(x, 4 + width(4));
      EXPECT_LT(x, 4 + width(3) + width(4));
      EXPECT_EQ(column, tavrino::rv::test::Column(whole, x)) << x;
    }
    EXPECT_GT(inked, 2) << "the letter is drawn";
  }
}

// A soft hyphen inside a word takes no room however the placed characters are drawn: by their characters on
// the canvas that measured them (the screen) or by their glyphs on another canvas (a page, the precision space).
// Latin or Hebrew, on a canvas reading either way; the whole word, two letters across the hyphen, the last.
TEST_F(PlacementTest, AWordWithASoftHyphenIsDrawnAlikeByCharactersAndByGlyphs) {
  TRVWinGraphicInterface win;
  for (const QString& word : {QStringLiteral("ab\u00ADcd"), QStringLiteral("\u05D0\u00AD\u05D1\u05D2\u05D3")}) {
    for (uint32_t align : {uint32_t(TA_RTLREADING), uint32_t(0)}) {
      SCOPED_TRACE(align);
      SCOPED_TRACE(word.toStdString());
      const TRVRawByteString raw = StringToRawUnicode(word);
      auto measure = win.CreateScreenCanvas();
      measure->Font.Name = QStringLiteral("DejaVu Sans");
      measure->Font.SetSize(12);
      win.SetTextAlign(*measure, align);
      auto paint = [&](int from, int to, bool glyphs) {
        QImage image = tavrino::rv::test::WhiteImage(80, 24);
        TCanvas canvas(&image);
        UseTestFont(canvas, win, align);
        EXPECT_TRUE(DrawTextWithPlacement(4, 2, win, false, true, rvioUnicode, from, to, glyphs ? *measure : canvas,
                                          canvas, raw));
        return image;
      };
      const int n = static_cast<int>(word.size());
      for (auto [from, to] : {std::pair{1, n}, std::pair{1, 3}, std::pair{n, n}}) {
        SCOPED_TRACE(testing::Message() << from << ".." << to);
        EXPECT_EQ(tavrino::rv::test::Rows(paint(from, to, false)), tavrino::rv::test::Rows(paint(from, to, true)));
      }
    }
  }
}

TEST_F(PlacementTest, DrawsOnlyTheWantedCharactersWhereTheyStand) {
  QImage image = tavrino::rv::test::WhiteImage(40, 14);
  {
    TCanvas canvas(&image);
    canvas.Font.Color = clBlack;
    canvas.Brush.Style = bsClear;
    gi.CharWidth = 8;
    EXPECT_FALSE(DrawTextWithPlacement(0, 0, gi, false, false, rvioUnicode, 2, 3, canvas, canvas,
                                       StringToRawUnicode(u"abcd")));
    EXPECT_TRUE(DrawTextWithPlacement(2, 1, gi, false, true, rvioUnicode, 2, 3, canvas, canvas,
                                      StringToRawUnicode(u"abcd")));
  }
  // Characters b and c only: boxes at 10..16 and 18..24.
  EXPECT_EQ(tavrino::rv::test::Row(image, 5), QStringLiteral("..........#######.#######..............."));
}

}  // namespace
