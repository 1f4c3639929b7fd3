/*
 * Checks the low-level text routines of RVF, both the writers that turn values into bytes and the
 * readers that take them back. Writers are compared as hex dumps or by decoding their output
 * again. The header-field readers take a QByteArrayView by reference and move its start, so the
 * tests compare the unread rest as well as the value and the result. Tables of named cases cover
 * the edge conditions, and the last test runs the readers over truncated lines in exactly sized
 * buffers. No state passes from one test to the next.
 */
#include "richtext/base/rvfprimitives.h"
#include "richtext/document/rvfstylerefs.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include "richtext/style/rvstyle.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;

namespace {

// Runs a writer against an in-memory device and hands back what it wrote. The bytes are returned
// by value, so they outlive the local buffer.
QByteArray Written(const std::function<void(QIODevice&)>& write) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  write(buffer);
  return buffer.data();
}

TEST(RVFStrings, EncodeKeepsLineBreaksOnOneLine) {
  const QString text = QStringLiteral("a\r\nb");
  // CR becomes 01 and LF becomes 02, so the encoded text holds no real line end and stays on one
  // line of the file.
  const QByteArray encoded = EncodeRVFString(text);
  EXPECT_EQ(tavrino::test::ToHex(encoded), "61 01 02 62");
  EXPECT_EQ(DecodeRVFString(encoded, true), text);

  const QString chinese = QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87");  // 中文
  EXPECT_EQ(DecodeRVFString(EncodeRVFString(chinese), true), chinese);
  // Without UTF-8 the bytes are the system's 8-bit code page (GBK).
  EXPECT_EQ(DecodeRVFString(tavrino::test::FromHex("D6 D0 CE C4 01"), false), chinese + u'\r');
  EXPECT_EQ(UnescapeRVFLineBreaks(EscapeRVFLineBreaks("x\ny\r")), "x\ny\r");

  // U+0000 would cut the line, U+0001 and U+0002 would read back as line ends: they go as C0 80 to C0 82.
  const QString controls = QString::fromUtf16(u"\0\1\2\r", 4);
  // The real CR at the end becomes a plain 01, while U+0001 takes the two bytes C0 81. That
  // difference lets the decoder tell them apart.
  EXPECT_EQ(tavrino::test::ToHex(EncodeRVFString(controls)), "C0 80 C0 81 C0 82 01");
  EXPECT_EQ(DecodeRVFString(EncodeRVFString(controls), true), controls);
}

TEST(RVFStrings, ItemTextLines) {
  struct Case {
    const char* name;
    QByteArray text;
    bool unicode, hex;
    const char* bytes;
  } cases[] = {
      {"ansi, NUL to ?", QByteArray("a\0b", 3), false, false, "61 3F 62 0D 0A"},
      {"unicode raw, NUL unit to ?", QByteArray("\x41\x00\x00\x00", 4), true, false, "41 00 3F 00 29 20"},
      {"unicode hex", QByteArray("\x41\x00\x2D\x4E", 4), true, true, "34 31 30 30 32 44 34 45 0D 0A"},
      {"empty ansi", QByteArray(), false, false, "0D 0A"},
  };
  // The ansi and hex lines end with CR LF. The raw Unicode line ends with 29 20, which is U+2029
  // in the little-endian order of the text itself.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray out = Written([&](QIODevice& s) { WriteRVFItemTextLine(s, c.text, c.unicode, c.hex); });
    EXPECT_EQ(tavrino::test::ToHex(out), c.bytes);
  }
}

TEST(RVFStrings, SizedStreamHasLittleEndianLength) {
  TRVMemoryStream ms;
  ms.Write(QByteArray("abc"));
  // Three bytes of content give the four-byte length 03 00 00 00, followed by the content.
  EXPECT_EQ(tavrino::test::ToHex(Written([&](QIODevice& s) { WriteSizedStream(ms, s); })), "03 00 00 00 61 62 63");
}

TEST(RVFHex, RoundTripsAndRejectsMalformedText) {
  // Hex is written in upper case, but both cases are accepted when reading.
  EXPECT_EQ(StringToHex(tavrino::test::FromHex("00 0A FF")), "000AFF");
  EXPECT_EQ(HexToString("0a0B"), tavrino::test::FromHex("0A 0B"));

  TRVMemoryStream ms;
  EXPECT_TRUE(HexToMemoryStream("0a0B", ms));
  EXPECT_EQ(tavrino::test::ToHex(ms.Bytes()), "0A 0B");
  EXPECT_EQ(MemoryStreamToHex(ms), "0A0B");

  struct Bad {
    const char* name;
    const char* text;
  } bad[] = {{"not a digit", "0G"}, {"odd length", "abc"}, {"space", "0 "}, {"sign", "-1"}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    TRVMemoryStream s;
    EXPECT_FALSE(HexToMemoryStream(b.text, s));
    // HexToString has no way to report an error except an empty result. For "abc" even the valid
    // pair "ab" is dropped: an odd length is refused as a whole.
    EXPECT_EQ(HexToString(b.text), QByteArray());
  }
  // What was decoded before the bad pair stays.
  TRVMemoryStream partial;
  EXPECT_FALSE(HexToMemoryStream("41zz", partial));
  // The size is half the text length, 4 / 2 = 2, although only one byte was decoded. Callers must
  // go by the result and not by the size.
  EXPECT_EQ(partial.Size(), 2);
  EXPECT_EQ(partial.Memory()[0], 'A');
  // Decoding stops at the first bad pair, so the valid 42 behind it is not picked up.
  EXPECT_EQ(HexToString("41zz42"), "A");

  // The rejected characters include the ASCII neighbours of the accepted ranges: '/' and ':'
  // around the digits, '@' before 'A', 'G' after 'F' and 'g' after 'f'.
  for (auto [c, v] : {std::pair{'0', 0}, {'9', 9}, {'a', 10}, {'F', 15}, {'g', -1}, {'G', -1}, {'/', -1},
                      {':', -1}, {'@', -1}, {' ', -1}})
    EXPECT_EQ(HexDigitValue(c), v) << c;

  // Each UTF-16 unit becomes four digits with the high byte first, so U+0041 gives 0041. The hex
  // item text lines above put the low byte first and give 4100.
  EXPECT_EQ(UnicodeToHex4(u"A\x4E2D"), "00414E2D");
  EXPECT_EQ(Hex4ToUnicode("00414e2d"), QString::fromUtf16(u"A\x4E2D"));
  // Fewer than four digits make no unit. A bad group ends the decoding and keeps the units before
  // it.
  EXPECT_EQ(Hex4ToUnicode("004"), QString());
  EXPECT_EQ(Hex4ToUnicode("0041zz42"), QStringLiteral("A"));

  auto stream = StringToMemoryStream("xyz");
  // The stream comes back rewound, so a caller can read it at once.
  EXPECT_EQ(stream->Position(), 0);
  EXPECT_EQ(stream->Bytes(), "xyz");
}

TEST(RVFHeaderFields, Tags) {
  EXPECT_EQ(FormatRVFTag(false, int32_t{-7}), "-7");
  EXPECT_EQ(FormatRVFTag(true, QStringLiteral("x\"y")), "\"x\"\"y\"");
  // An empty string tag is written as a bare 0. The text "0" therefore has to stand in quotes to
  // be read as a tag, as the cases below show.
  EXPECT_EQ(FormatRVFTag(true, QString()), "0");
  EXPECT_EQ(FormatRVFTag(true, int32_t{0}), "0");
  // The literal is split after \x02 because a hex escape would otherwise take the b as another
  // digit.
  EXPECT_EQ(FormatRVFTag(true, QStringLiteral("a\nb")), "\"a\x02" "b\"");

  struct Case {
    const char* name;
    const char* line;
    bool pchars, allowQuoted;
    bool ok;
    TRVTag tag;
    const char* rest;
  } cases[] = {
      {"integer", "12 x", false, false, true, int32_t{12}, "x"},
      {"negative integer at end", "-3", false, false, true, int32_t{-3}, ""},
      {"integer not a number", "1a x", false, false, false, int32_t{0}, "x"},
      {"empty token", " x", false, false, false, int32_t{0}, "x"},
      {"end of line", "", false, true, false, int32_t{0}, ""},
      {"string tag unquoted 0 is none", "0 x", true, true, true, int32_t{0}, "x"},
      {"string tag quoted 0", "\"0\" x", true, true, true, QStringLiteral("0"), "x"},
      {"string tag with doubled quote", "\"a\"\"b\" x", true, true, true, QStringLiteral("a\"b"), "x"},
      {"string tag line breaks", "\"a\x01\x02\"", true, true, true, QStringLiteral("a\r\n"), ""},
      {"unterminated quote", "\"abc", true, true, true, QStringLiteral("abc"), ""},
      {"quote not allowed", "\"ab\" x", true, false, true, QStringLiteral("\"ab\""), "x"},
      {"quoted number, integer tags", "\"5\" x", false, true, true, int32_t{5}, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArrayView p(c.line);
    // No case expects 99, so a reader that reports success without setting the tag is noticed.
    TRVTag tag = int32_t{99};
    EXPECT_EQ(ReadRVFTag(p, c.pchars, c.allowQuoted, true, tag), c.ok);
    if (c.ok) {
      EXPECT_EQ(tag, c.tag);
    }
    // The rest is compared after a failure too: "1a x" is refused, yet the token and the space
    // behind it are consumed.
    EXPECT_EQ(p.toByteArray(), QByteArray(c.rest));
  }
}

TEST(RVFHeaderFields, Integers) {
  struct Case {
    const char* name;
    const char* line;
    bool ok;
    int32_t value;
    const char* rest;
  } cases[] = {
      {"number and next field", "-12 5", true, -12, "5"},
      {"at end", "7", true, 7, ""},
      {"lone minus", "- 3", true, 0, "3"},
      {"trailing letter", "12x", false, 0, "x"},
      {"letter first, nothing consumed", "x1", false, 0, "x1"},
      {"empty", "", false, 0, ""},
      {"space first", " 1", false, 0, " 1"},
      {"minus then letter", "-x", false, 0, "x"},
  };
  // A successful read also skips one space, so "-12 5" leaves "5". On failure the view stays at
  // the offending character: "12x" leaves "x", and "-x" has lost its minus.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArrayView p(c.line);
    int32_t v = 0;
    EXPECT_EQ(ParseRVFInteger(p, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
    EXPECT_EQ(p.toByteArray(), QByteArray(c.rest));
  }
  // A NUL ends the line: nothing behind it is read.
  const QByteArray withNul("12\0" "34", 5);
  QByteArrayView p(withNul);
  int32_t v = 0;
  EXPECT_TRUE(ParseRVFInteger(p, v));
  EXPECT_EQ(v, 12);
  EXPECT_TRUE(AtRVFLineEnd(p));
  // Digits never run past the end of the view.
  const QByteArray longer("123 456");
  // The view covers only "12"; the 3 behind it is readable memory but must not become part of the
  // number.
  QByteArrayView cut = QByteArrayView(longer).first(2);
  EXPECT_TRUE(ParseRVFInteger(cut, v));
  EXPECT_EQ(v, 12);
}

TEST(RVFHeaderFields, TokensAndQuotedStrings) {
  QByteArrayView p("ab cd");
  QByteArray s;
  EXPECT_TRUE(ReadRVFToken(p, s));
  EXPECT_EQ(s, "ab");
  EXPECT_TRUE(ReadRVFToken(p, s));
  EXPECT_EQ(s, "cd");
  // The second token used up the view, and an empty view yields no token.
  EXPECT_FALSE(ReadRVFToken(p, s));

  struct Case {
    const char* name;
    const char* line;
    const char* value;
    const char* rest;
  } cases[] = {
      {"simple", "\"a b\" c", "a b", " c"},
      {"doubled quote", "\"a\"\"b\"x", "a\"b", "x"},
      {"no closing quote", "\"abc", "abc", ""},
      {"not on a quote", "abc", "", "abc"},
      {"empty quotes", "\"\"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArrayView q(c.line);
    QByteArray v;
    // The closing quote is the last character consumed, so a following space stays in the rest.
    // Without an opening quote nothing is consumed.
    ExtractQuotedStrA(q, '"', v);
    EXPECT_EQ(v, QByteArray(c.value));
    EXPECT_EQ(q.toByteArray(), QByteArray(c.rest));
  }
  QByteArrayView q("\"n\" 1");
  // Unlike ExtractQuotedStrA, this one also skips the space behind the closing quote, which leaves
  // the view on the next field.
  ParseRVFQuotedString(q, s);
  EXPECT_EQ(s, "n");
  EXPECT_EQ(q.toByteArray(), "1");
}

TEST(RVFHeaderFields, StyleReferences) {
  // Two styles of each kind are needed, because 0 is also the answer for an unknown name; only
  // index 1 proves that a name was found.
  TRVStyle style;
  while (style.ParaStyles().Count() < 2) style.ParaStyles().Add();
  while (style.TextStyles().Count() < 2) style.TextStyles().Add();
  style.ParaStyles().Items(1)->StyleName = QStringLiteral("Body");
  style.TextStyles().Items(1)->StyleName = QString::fromUtf8("\xe6\xa0\x87\xe9\xa2\x98");  // 标题

  EXPECT_EQ(FormatRVFParaNo(&style, true, 1), "\"Body\"");
  EXPECT_EQ(FormatRVFParaNo(&style, false, 1), "1");
  EXPECT_EQ(FormatRVFParaNo(&style, true, -1), "-1");
  EXPECT_EQ(FormatRVFParaNo(&style, true, 9), "9");  // no such style: the number
  // The largest int must pass the range check without overflowing, for example in an index + 1.
  EXPECT_EQ(FormatRVFStyleNo(&style, true, 2147483647), "2147483647");
  EXPECT_EQ(FormatRVFStyleNo(&style, true, 1), "\"" + style.TextStyles().Items(1)->StyleName.toUtf8() + "\"");
  // A name that an earlier style has, or that does not read back as written, would name another style.
  style.ParaStyles().Add()->StyleName = QStringLiteral("Body");
  EXPECT_EQ(FormatRVFParaNo(&style, true, 2), "2");
  // A lone high surrogate has no valid UTF-8 form, so this name would not survive being written
  // and read.
  style.ParaStyles().Items(2)->StyleName = QString(QChar(0xD800));
  EXPECT_EQ(FormatRVFParaNo(&style, true, 2), "2");

  struct Case {
    const char* name;
    const char* line;
    bool ok;
    int value;
    bool nameUsed;
    const char* rest;
  } cases[] = {
      {"number", "1 x", true, 1, false, "x"},
      {"negative number", "-1", true, -1, false, ""},
      {"name", "\"Body\" x", true, 1, true, "x"},
      {"unknown name gives 0", "\"Nope\"", true, 0, true, ""},
      {"malformed number", "1x", false, -5, false, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArrayView p(c.line);
    // The start value -5 shows that a malformed number leaves the variable alone, while an unknown
    // name sets it to 0 and still counts as success.
    int value = -5;
    bool nameUsed = false;
    EXPECT_EQ(ReadRVFParaNo(&style, p, value, nameUsed, true), c.ok);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(nameUsed, c.nameUsed);
    EXPECT_EQ(p.toByteArray(), QByteArray(c.rest));
  }
  QByteArrayView p("\"\xe6\xa0\x87\xe9\xa2\x98\"");
  int value = 0;
  bool nameUsed = false;
  EXPECT_TRUE(ReadRVFStyleNo(&style, p, value, nameUsed, true));
  EXPECT_EQ(value, 1);
}

TEST(RVFHeaderFields, ParsersStayInsideTheirInput) {
  // Every prefix of each line is copied into a buffer of exactly its size, so that a read past the end
  // is caught by the address sanitizer instead of landing on a terminating zero.
  const char* lines[] = {"-12 5", "\"a\"\"b", "\"", "12x", "-", "\"abc\" 7", "0 \"0\"", "\"Body\" 1 2"};
  TRVStyle style;
  for (const char* line : lines) {
    const QByteArray full(line);
    // The loop takes in both the empty prefix and the full line.
    for (qsizetype n = 0; n <= full.size(); ++n) {
      SCOPED_TRACE(full.left(n).toStdString());
      std::vector<char> exact(full.begin(), full.begin() + n);
      const QByteArrayView input(exact.data(), n);
      auto check = [&](const std::function<void(QByteArrayView&)>& parse) {
        QByteArrayView p = input;
        parse(p);
        // A parser may only narrow its view: the start must not move back and the end must not
        // move past the input. The parsed values are not compared here.
        EXPECT_GE(p.data(), input.data());
        EXPECT_LE(p.data() + p.size(), input.data() + input.size());
      };
      QByteArray s;
      int32_t v = 0;
      int styleNo = 0;
      bool used = false;
      TRVTag tag;
      check([&](QByteArrayView& p) { ReadRVFToken(p, s); });
      check([&](QByteArrayView& p) { ParseRVFInteger(p, v); });
      check([&](QByteArrayView& p) { ExtractQuotedStrA(p, '"', s); });
      check([&](QByteArrayView& p) { ParseRVFQuotedString(p, s); });
      check([&](QByteArrayView& p) { ReadRVFTag(p, true, true, true, tag); });
      check([&](QByteArrayView& p) { ReadRVFTag(p, false, true, false, tag); });
      check([&](QByteArrayView& p) { ReadRVFStyleNo(&style, p, styleNo, used, true); });
      // Without a style sheet there are no names to look up, and the parser has to cope with the
      // null pointer.
      check([&](QByteArrayView& p) { ReadRVFParaNo(nullptr, p, styleNo, used, true); });
      TRVMemoryStream ms;
      // The decoders do not move a view, so they are only run here; a read past the end would show
      // up in the sanitizer.
      HexToMemoryStream(input, ms);
      HexToString(input);
      Hex4ToUnicode(input);
      DecodeRVFString(input, true);
    }
  }
}

}  // namespace
