/*
 * Exercises the text layer of the rich-text items, from stored bytes to measured width. Item text
 * is a byte string that holds either UTF-16 code units or characters of a code page, and a flag or
 * option passed with each call says which. The tests follow that text through editing, code page
 * conversion, HTML output, file detection, preparation for display and fitting into a width.
 * Several expectations hold only while the ANSI code page is GBK. Two tests change process-wide
 * settings and put them back before they end.
 */
#include "richtext/base/rvtext.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

#include <random>

#include "richtext/base/rvfakegraphic.h"
#include "richtext/base/rvstrings.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;

namespace {

using tavrino::rv::TCanvas;  // the rich-text canvas, not the platform one it builds on

TRVRawByteString Raw(const QString& s) { return StringToRawUnicode(s); }
TRVRawByteString Hex(const char* hex) { return tavrino::test::FromHex(hex); }

// Positions count from 1 and lengths are in characters, so with rvioUnicode position 2 of "ABCD"
// starts at byte 2 and two characters take four bytes.
TEST(ItemText, CountsCopiesAndEditsInCharacters) {
  const TRVRawByteString abcd = Raw(QStringLiteral("ABCD"));
  EXPECT_EQ(ItemTextLength(abcd, rvioUnicode), 4);
  EXPECT_EQ(ItemTextLength("ABCD", 0), 4);
  EXPECT_EQ(ItemTextCopy(abcd, 2, 2, rvioUnicode), Hex("42 00 43 00"));
  EXPECT_EQ(ItemTextCopy("ABCD", 2, 2, 0), QByteArray("BC"));
  // A count that runs past the end is cut to what is left, and a start past the end gives an empty
  // string.
  EXPECT_EQ(ItemTextCopy(abcd, 4, 9, rvioUnicode), Hex("44 00"));
  EXPECT_EQ(ItemTextCopy(abcd, 9, 1, rvioUnicode), QByteArray());

  TRVRawByteString s = abcd;
  ItemTextDelete(s, 2, 2, rvioUnicode);
  EXPECT_EQ(s, Raw(QStringLiteral("AD")));
  ItemTextInsert(Raw(QStringLiteral("xy")), s, 2, rvioUnicode);
  EXPECT_EQ(s, Raw(QStringLiteral("AxyD")));
  // An insert position beyond the end appends, so callers need not clamp it first.
  ItemTextInsert(Raw(QStringLiteral("!")), s, 99, rvioUnicode);
  EXPECT_EQ(s, Raw(QStringLiteral("AxyD!")));
  ItemTextDelete(s, 0, 3, rvioUnicode);  // a position before the text changes nothing
  EXPECT_EQ(s, Raw(QStringLiteral("AxyD!")));

  EXPECT_TRUE(ItemTextCharIsSpace(Raw(QStringLiteral("a b")), 2, rvioUnicode));
  // The low byte of this unit is 0x20, the code of a space, so the test must look at both bytes of
  // the unit.
  EXPECT_FALSE(ItemTextCharIsSpace(Hex("20 01"), 1, rvioUnicode));  // U+0120
  EXPECT_TRUE(ItemTextCharIsSpace("a b", 2, 0));
  EXPECT_FALSE(ItemTextCharIsSpace("a b", 4, 0));
}

TEST(CodePages, CharsetTable) {
  struct Case {
    int charset, codePage, language;
  } cases[] = {
      {0, 1252, 0},     {1, 0, 0},        {2, 1252, 1024},  {77, 2, 1024},    {128, 932, 1041}, {129, 949, 1042},
      {130, 1361, 2066}, {134, 936, 2052}, {136, 950, 1028}, {161, 1253, 1032}, {162, 1254, 1055}, {163, 1258, 1066},
      {177, 1255, 1037}, {178, 1256, 0},   {186, 1257, 0},   {204, 1251, 1049}, {222, 874, 1054}, {238, 1250, 0},
      {254, 1252, 1024}, {255, 1, 1024},   {3, 0, 1024},
      // The Macintosh charsets after 77 (Johab has only a Windows page).
      {78, 10001, 1024}, {79, 10003, 1024}, {80, 10008, 1024}, {81, 10002, 1024}, {82, 1361, 1024},
      {83, 10005, 1024}, {84, 10004, 1024}, {85, 10006, 1024}, {86, 10081, 1024}, {87, 10021, 1024},
      {88, 10029, 1024}, {89, 10007, 1024},
  };
  // The charset is streamed as the failure message because the table rows have no names.
  for (const Case& c : cases) {
    EXPECT_EQ(CharsetToCodePage(c.charset), c.codePage) << c.charset;
    EXPECT_EQ(CharsetToLanguage(c.charset), c.language) << c.charset;
  }
  // The symbol charset maps to 1252 because this system's ANSI code page (GBK) is a double-byte one.
  EXPECT_TRUE(IsMultiByteCodePage(CP_ACP));
  // The result joins primary language 0x04 with sublanguage 1, which sits above the low ten bits:
  // 1 << 10 | 0x04 = 0x0404.
  EXPECT_EQ(LocaleFromPrimaryLanguage(0x04), 0x0404);
}

// Each row is checked in both directions, so its bytes must be the one encoding the converter
// writes for that text, not just one it can read. In the Shift-JIS pair 83 56 the second byte is
// also ASCII "V", which catches a decoder that works byte by byte.
TEST(CodePages, ConvertsBetweenCodePagesAndUtf16) {
  struct Case {
    const char* name;
    int codePage;
    const char* bytes;
    QString text;
  } cases[] = {
      {"shift-jis hiragana", 932, "82 A0", QStringLiteral("\u3042")},
      {"gbk", 936, "D6 D0 CE C4", QStringLiteral("中文")},
      {"ansi is gbk", 0, "D6 D0", QStringLiteral("中")},
      {"big5", 950, "A4 A4", QStringLiteral("中")},
      {"korean", 949, "B0 A1", QStringLiteral("\uAC00")},
      {"cyrillic", 1251, "C0", QStringLiteral("\u0410")},
      {"western", 1252, "80 E9", QStringLiteral("\u20AC\u00E9")},
      {"utf-8", 65001, "E4 B8 AD", QStringLiteral("中")},
      {"mac roman", 10000, "8E 87", QStringLiteral("\u00E9\u00E1")},
      {"mac japanese as shift-jis", 10001, "83 56", QStringLiteral("\u30B7")},
      {"mac traditional chinese as big5", 10002, "A4 A4", QStringLiteral("中")},
      {"mac korean as 949", 10003, "B0 A1", QStringLiteral("\uAC00")},
      {"mac simplified chinese as gbk", 10008, "D6 D0", QStringLiteral("中")},
      {"mac greek", 10006, "A1 E1", QStringLiteral("\u0393\u03B1")},
      {"mac turkish", 10081, "DA DC", QStringLiteral("\u011E\u0130")},
      {"mac central european", 10029, "84", QStringLiteral("\u0104")},
      {"mac cyrillic", 10007, "80 E0", QStringLiteral("\u0410\u0430")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AnsiToRawUnicode(c.codePage, Hex(c.bytes)), Raw(c.text));
    EXPECT_EQ(RawUnicodeToAnsi(c.codePage, Raw(c.text)), Hex(c.bytes));
    // The item text helpers, told that the text is not Unicode, must agree with the direct
    // conversions above.
    EXPECT_EQ(ItemTextToString(Hex(c.bytes), false, c.codePage), c.text);
    EXPECT_EQ(StringToItemText(c.text, false, c.codePage), Hex(c.bytes));
  }
  EXPECT_EQ(AnsiToRawUnicode(936, ""), QByteArray());
  EXPECT_EQ(AnsiToUTF8(932, Hex("82 A0")), QByteArray("\xE3\x81\x82"));
  // Symbol bytes are moved into the private use area by adding 0xF000, so 0x41 becomes U+F041 and
  // 0xB7 becomes U+F0B7.
  EXPECT_EQ(SymbolAnsiToRawUnicode("A\xB7"), Raw(QStringLiteral("\uF041\uF0B7")));
  EXPECT_EQ(KeyboardAnsiToRawUnicode(Hex("D6 D0")), Raw(QStringLiteral("中")));
  EXPECT_FALSE(CanConvertToCodePage(1252, Raw(QStringLiteral("a"))));
}

// Text in an unknown code page is still converted, through the ANSI page, so D6 D0 reads as it
// would in GBK.
TEST(CodePages, UnsupportedCodePageFallsBackToAnsi) {
  EXPECT_FALSE(IsCodePageSupported(12345));
  EXPECT_EQ(AnsiToRawUnicode(12345, Hex("D6 D0")), Raw(QStringLiteral("中")));
  EXPECT_EQ(RawUnicodeToAnsi(12345, Raw(QStringLiteral("中"))), Hex("D6 D0"));
}

TEST(CodePages, BadInputBecomesQuestionMarks) {
  // A bad byte costs one question mark and reading resumes right after it: in 41 FF 42 the "B"
  // survives, and in 61 C3 28 the bracket is kept although C3 announced a continuation byte.
  struct Case {
    const char* name;
    int codePage;
    const char* bytes;
    QString text;
  } toUnicode[] = {
      {"truncated shift-jis", 932, "41 82", QStringLiteral("A?")},
      {"invalid gbk pair", 936, "41 FF 42", QStringLiteral("A?B")},
      {"invalid utf-8", 65001, "61 C3 28", QStringLiteral("a?(")},
      {"lone trail byte", 950, "A4", QStringLiteral("?")},
  };
  for (const Case& c : toUnicode) EXPECT_EQ(AnsiToRawUnicode(c.codePage, Hex(c.bytes)), Raw(c.text)) << c.name;

  // A surrogate without its partner has no character to look up, so it becomes one question mark,
  // while its neighbours convert normally.
  struct Back {
    const char* name;
    int codePage;
    QString text;
    const char* bytes;
  } toAnsi[] = {
      {"lone high surrogate", 1252, QString(QChar(0xD800)) + u'a', "3F 61"},
      {"lone low surrogate", 936, QString(u'a') + QChar(0xDC00), "61 3F"},
      {"not in the code page", 1252, QStringLiteral("a中"), "61 3F"},
      {"not in mac greek", 10006, QStringLiteral("a中"), "61 3F"},
      {"lone surrogate to mac turkish", 10081, QString(QChar(0xD800)) + u'a', "3F 61"},
      {"lone surrogate to ansi", 0, QString(QChar(0xDBFF)), "3F"},
  };
  for (const Back& c : toAnsi) EXPECT_EQ(RawUnicodeToAnsi(c.codePage, Raw(c.text)), Hex(c.bytes)) << c.name;
  EXPECT_EQ(ToUtf8Checked(QString(QChar(0xD800)) + u'x'), QByteArray("?x"));

  // Three bytes cannot be a whole number of UTF-16 units, so the conversion throws instead of
  // dropping the odd byte.
  EXPECT_THROW(RawUnicodeToAnsi(1252, Hex("41 00 42")), EDaruZadeError);
  try {
    RawUnicodeToString(Hex("41"));
    // Without this the test would pass when nothing is thrown.
    FAIL();
  } catch (const EDaruZadeError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Can't perform Unicode operation"));
  }
}

TEST(CodePages, RandomBytesAndCodeUnitsAlwaysConvert) {
  // The fixed seed makes the sequence repeat from run to run, so a failing round can be
  // reproduced.
  std::mt19937 rng(17);
  for (int codePage : {0, 874, 932, 936, 949, 950, 1250, 1252, 1255, 1361, 65001, 42, 10001, 10006, 10007}) {
    SCOPED_TRACE(codePage);
    for (int round = 0; round < 20; ++round) {
      // The length is 1 to 40 and never 0, which lets the checks below demand output that is not
      // empty.
      QByteArray bytes(1 + static_cast<int>(rng() % 40), Qt::Uninitialized);
      for (char& b : bytes) b = static_cast<char>(rng());
      const TRVRawByteString raw = AnsiToRawUnicode(codePage, bytes);
      ASSERT_EQ(raw.size() % 2, 0);
      ASSERT_FALSE(raw.isEmpty());
      // No input byte may yield more than one UTF-16 unit; even a four-byte UTF-8 sequence gives
      // just two.
      ASSERT_LE(raw.size() / 2, bytes.size());
      QString units(1 + static_cast<int>(rng() % 20), Qt::Uninitialized);
      // Units are drawn from the whole 16-bit range, so lone surrogates and unassigned values turn
      // up as well.
      for (QChar& c : units) c = QChar(static_cast<char16_t>(rng()));
      const TRVAnsiString back = RawUnicodeToAnsi(codePage, StringToRawUnicode(units));
      ASSERT_FALSE(back.isEmpty());
      ASSERT_FALSE(AnsiToUTF8(codePage, back).isEmpty());
      ASSERT_FALSE(RawUnicodeToUTF8HTML(StringToRawUnicode(units), false, false).isEmpty());
    }
  }
}

TEST(UnicodeBuffers, ByteOrderMarksAndSearches) {
  char16_t le[] = {0xFEFF, 0x0041};
  char16_t* p = le;
  // The pointer is passed by reference and steps over the mark; the length counts the mark too.
  ApplyUnicodeBOM(p, 2);
  EXPECT_EQ(p, le + 1);
  EXPECT_EQ(*p, 0x0041);
  char16_t be[] = {0xFFFE, 0x4100};
  p = be;
  // A reversed mark makes the call swap the bytes of the units after it in place, 0x4100 to
  // 0x0041, so the buffer has to be writable.
  ApplyUnicodeBOM(p, 2);
  EXPECT_EQ(p, be + 1);
  EXPECT_EQ(*p, 0x0041);
  char16_t none[] = {0x0041};
  p = none;
  ApplyUnicodeBOM(p, 1);
  EXPECT_EQ(p, none);

  const char16_t text[] = u"abcabd";
  EXPECT_EQ(FindWideChar(text, u'c', 6), text + 2);
  EXPECT_EQ(FindWideChar(text, u'c', 0), nullptr);
  EXPECT_EQ(FindWideSubstring(text, u"abd", 6, 3), text + 3);
  // The match starts at index 3 and needs 3 + 3 = 6 units, so a text length of 5 must not find it.
  EXPECT_EQ(FindWideSubstring(text, u"abd", 5, 3), nullptr);
  EXPECT_EQ(FindWideSubstring(text, u"abd", 2, 3), nullptr);
  EXPECT_EQ(FindWideSubstring(nullptr, u"a", 2, 1), nullptr);
  // An empty search string counts as not found, not as a match at the start.
  EXPECT_EQ(FindWideSubstring(text, u"a", 6, 0), nullptr);
}

TEST(Html, EntitiesForUnicodeText) {
  // Browsers collapse runs of spaces, so every second space of a run is written as &nbsp;. A space
  // at a hard end is protected too. With htmlCode set, markup passes through unescaped, but the
  // ASCII writer still turns other characters into numbers. That writer works unit by unit, so
  // U+1F600 comes out as its halves 0xD83D = 55357 and 0xDE00 = 56832, while the UTF-8 writer
  // joins them into four bytes.
  struct Case {
    const char* name;
    QString text;
    bool htmlCode, hardEnd;
    const char* entities;
    const char* utf8;
  } cases[] = {
      {"two spaces", QStringLiteral("a  b"), false, false, "a &nbsp;b", "a &nbsp;b"},
      {"three spaces", QStringLiteral("a   b"), false, false, "a &nbsp; b", "a &nbsp; b"},
      {"hard end", QStringLiteral("x "), false, true, "x&nbsp;", "x&nbsp;"},
      {"soft end", QStringLiteral("x "), false, false, "x ", "x "},
      {"ideograph", QStringLiteral("中"), false, false, "&#20013;", "\xE4\xB8\xAD"},
      {"markup", QStringLiteral("<a&b>"), false, false, "&lt;a&amp;b&gt;", "&lt;a&amp;b&gt;"},
      {"html code", QStringLiteral("<b> 中"), true, false, "<b> &#20013;", "<b> \xE4\xB8\xAD"},
      // The ASCII writer lets U+00A0 keep the space rule; the UTF-8 writer counts only spaces kept in the run.
      {"nbsp between spaces", QStringLiteral(" \u00A0 "), false, false, " &nbsp;&nbsp;", " &nbsp; "},
      {"surrogate halves", QStringLiteral("\U0001F600"), false, false, "&#55357;&#56832;", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RawUnicodeToHTMLEntities(Raw(c.text), c.htmlCode, c.hardEnd), QByteArray(c.entities));
    EXPECT_EQ(RawUnicodeToUTF8HTML(Raw(c.text), c.htmlCode, c.hardEnd), QByteArray(c.utf8));
  }
}

TEST(UnicodeFiles, DetectsUtf16Text) {
  // Result 1 means UTF-16, from a mark or a zero byte; 0 rules it out, as an odd length does; 2 is
  // an even length with no such sign. The literals with zero bytes need an explicit length, and
  // the one with the reversed mark is split so that "ab" is not read as more hex digits.
  struct Case {
    const char* name;
    QByteArray bytes;
    int result;
  } cases[] = {
      {"two ansi bytes", "ab", 2},
      {"odd", "a", 0},
      {"zero bytes", QByteArray("a\0b\0", 4), 1},
      {"bom", QByteArray("\xFF\xFE", 2), 1},
      {"reversed bom", QByteArray("\xFE\xFF" "ab", 4), 1},
      {"plain", "abcd", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TestBytesUnicode(c.bytes), c.result);
    // QBuffer takes a pointer to a modifiable array, and the table row is const.
    QByteArray copy = c.bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(TestStreamUnicode(buffer), c.result);
    // Detection must put the position back, since the caller reads the same stream from its start
    // afterwards.
    EXPECT_EQ(buffer.pos(), 0);
  }
  QByteArray empty;
  QBuffer emptyBuffer(&empty);
  emptyBuffer.open(QIODevice::ReadOnly);
  // Empty input and a missing file have results of their own, 3 and 4, so neither is mistaken for
  // plain text.
  EXPECT_EQ(TestStreamUnicode(emptyBuffer), 3);
  EXPECT_EQ(TestFileUnicode(tavrino::test::TempRoot() + QStringLiteral("/none.txt")), 4);

  const QString file = tavrino::test::TempRoot() + QStringLiteral("/utf8bom.txt");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("\xEF\xBB\xBFhi");
  f.close();
  EXPECT_TRUE(FileHasUTF8BOM(file));
  // The three mark bytes plus "hi" make five, and an odd length cannot be UTF-16.
  EXPECT_EQ(TestFileUnicode(file), 0);
  QByteArray bomOnly("\xEF\xBB", 2);
  QBuffer shortBuffer(&bomOnly);
  shortBuffer.open(QIODevice::ReadOnly);
  EXPECT_FALSE(StreamHasUTF8BOM(shortBuffer));
}

TEST(DisplayText, PreparesCharactersAsDrawn) {
  const TRVRawByteString text = Raw(QStringLiteral("a\u00ADb"));
  struct Case {
    const char* name;
    bool allCaps, atLineEnd, deleteInvisible, showSpecial;
    QString output;
    int pos;  // position 3 afterwards
  } cases[] = {
      {"all caps shown", true, false, false, true, QStringLiteral("A\u00ACB"), 3},
      {"deleted", true, false, true, false, QStringLiteral("AB"), 2},
      {"kept", false, false, false, false, QStringLiteral("a\u00ADb"), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRVRawByteString out;
    // Both positions are passed in and adjusted: when the soft hyphen before position 3 is
    // deleted, the character there moves to 2.
    int pos1 = 3, pos2 = 3;
    PrepareDisplayTextEx(text, true, c.allCaps, c.atLineEnd, out, pos1, pos2, c.deleteInvisible, c.showSpecial);
    EXPECT_EQ(RawUnicodeToString(out), c.output);
    EXPECT_EQ(pos1, c.pos);
    EXPECT_EQ(pos2, c.pos);
  }
  // At a line end the soft hyphen is where the word breaks, so it is drawn as a real hyphen.
  EXPECT_EQ(RawUnicodeToString(PrepareDisplayText(Raw(QStringLiteral("ab\u00AD")), true, false, true, false, false)),
            QStringLiteral("ab-"));
  EXPECT_EQ(RawUnicodeToString(PrepareDisplayText(Raw(QStringLiteral("x\u2011y")), true, false, false, false, false)),
            QStringLiteral("x-y"));
  // Without soft hyphens among the shown special characters they are not shown.
  const TRVSpecialCharacters saved = RVShownSpecialCharacters;
  // This is a global setting, so the saved value must go back afterwards or later tests would see
  // the changed set.
  RVShownSpecialCharacters &= ~rvscSoftHyphen;
  EXPECT_EQ(RawUnicodeToString(PrepareDisplayText(text, true, false, false, false, true)),
            QStringLiteral("a\u00ADb"));
  RVShownSpecialCharacters = saved;
  // Upper case keeps one unit per unit (no "SS" for sharp s) and leaves GBK double-byte characters alone.
  EXPECT_EQ(RawUnicodeToString(PrepareDisplayText(Raw(QStringLiteral("\u00DFa")), true, true, false, false, false)),
            QStringLiteral("\u00DFA"));
  // The pair 81 61 is one GBK character whose second byte looks like "a"; only the single bytes 61
  // and 62 become 41 and 42.
  EXPECT_EQ(PrepareDisplayText(Hex("61 81 61 62"), false, true, false, false, false), Hex("41 81 61 42"));
}

// Supplies a fresh fake graphic interface and a canvas made from it to each test. The interface is
// declared first, so it is destroyed after the canvas that came from it.
class TextFitTest : public ::testing::Test {
 protected:
  void SetUp() override { canvas = gi.CreateScreenCanvas(); }
  TRVFakeGraphicInterface gi;  // 8 pixels a character
  std::unique_ptr<TCanvas> canvas;
};

TEST_F(TextFitTest, SoftHyphensTakeNoRoom) {
  QSize size;
  GetTextWidthW(*canvas, u"ab\u00ADc", gi, size);
  EXPECT_EQ(size.width(), 24);

  const TRVRawByteString s = Raw(QStringLiteral("ab\u00ADcd"));
  // Array entries are running widths, and the soft hyphen repeats the 16 before it. An extent of
  // 24 therefore fits four characters, 31 still four, and 32 all five.
  struct Case {
    int maxExtent, fit;
    std::vector<int> dx;
  } cases[] = {
      {24, 4, {8, 16, 16, 24, 32}},
      {31, 4, {8, 16, 16, 24, 32}},
      {32, 5, {8, 16, 16, 24, 32}},
      {7, 0, {8, 16, 16, 24, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxExtent);
    std::vector<int> dx(5);
    // Starting from -1 shows whether the call wrote the count at all, since 0 is a valid answer.
    int fit = -1;
    GetItemTextFit(*canvas, s, c.maxExtent, gi, rvioUnicode, dx.data(), fit);
    EXPECT_EQ(fit, c.fit);
    // Only the entries for characters that fit are compared; nothing is claimed about the rest of
    // the array.
    for (int i = 0; i < fit; ++i) EXPECT_EQ(dx[static_cast<size_t>(i)], c.dx[static_cast<size_t>(i)]) << i;
    int fitWithoutArray = -1;
    GetItemTextFit(*canvas, s, c.maxExtent, gi, rvioUnicode, nullptr, fitWithoutArray);
    EXPECT_EQ(fitWithoutArray, c.fit);
  }
  int fit = -1;
  GetItemTextFit(*canvas, "abcd", 20, gi, 0, nullptr, fit);
  EXPECT_EQ(fit, 2);
  // The variable still holds 2 from the call above, so empty text must store 0 explicitly.
  GetItemTextFit(*canvas, "", 20, gi, 0, nullptr, fit);
  EXPECT_EQ(fit, 0);
  EXPECT_EQ(ItemTextWidth(s, *canvas, rvioUnicode, gi), 32);
  EXPECT_EQ(ItemTextWidth("abc", *canvas, 0, gi), 24);
}

TEST_F(TextFitTest, ZeroWidthSpacesAreInvisibleOnlyBeforeVista) {
  QSize size;
  GetTextWidthW(*canvas, u"a\u200Bb\u2060", gi, size);
  EXPECT_EQ(size.width(), 32);
  // With the flag off, the two zero-width characters drop out and the width falls from 4 * 8 to 2
  // * 8. The flag is global and is set back before the check.
  IsVistaOrLater = false;
  GetTextWidthW(*canvas, u"a\u200Bb\u2060", gi, size);
  IsVistaOrLater = true;
  EXPECT_EQ(size.width(), 16);
}

}  // namespace
