/*
 * Pins the exact output of small helpers that turn colours, fonts, text and numbers into pieces of
 * HTML, CSS, RTF and DOCX. The calls do not depend on each other: they return a string, change the
 * one passed in or write to a device. The expectations show where the formats differ for the same
 * input, for example in quoting, in the colour for "none" and in the fallback for characters a
 * code page lacks.
 */
#include "richtext/style/rvoutput.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "richtext/base/rvtext.h"
#include "richtext/style/rvfontinfo.h"

#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;

// The printer has to be in Qt's own namespace, if there is one, for GoogleTest to find it through
// its argument.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
QT_END_NAMESPACE

TEST(OutputHelpers, Colours) {
  EXPECT_EQ(ColorToHTMLA(0x000000FF), QByteArray("#ff0000"));
  // A colour value keeps red in its lowest byte, HTML writes red first: 0x123456 becomes 56, 34,
  // 12. The second argument adds the quotes.
  EXPECT_EQ(ColorToHTMLA(0x00123456, true), QByteArray("\"#563412\""));
  EXPECT_EQ(ColorToHTMLA(clWindowText), QByteArray("#000000"));
  // No colour gives an empty string even when quotes are asked for, so a caller can test for it.
  // CSS and DOCX have words of their own for this case.
  EXPECT_EQ(ColorToHTMLA(clNone, true), QByteArray());
  EXPECT_EQ(ColorToHTMLA(clWindow), QByteArray("#ffffff"));
  EXPECT_EQ(ColorToCSS(clNone), QByteArray("transparent"));
  EXPECT_EQ(ColorToOOXMLHex(0x000000FF), QByteArray("FF0000"));
  EXPECT_EQ(ColorToOOXMLHex(clWindowText), QByteArray("auto"));
  EXPECT_EQ(ColorToOOXMLHex(clNone), QByteArray("auto"));
}

TEST(OutputHelpers, FontsAndAttributes) {
  TFont f;
  f.Name = QStringLiteral("Arial");
  f.Size = 10;
  f.Style = fsBold;
  f.Color = clRed;
  EXPECT_EQ(FontToCSS(f, true),
            QByteArray("font-weight: bold; font-size: 10pt; font-family: 'Arial'; color: #ff0000;"));
  f.Style = fsUnderline | fsStrikeOut | fsItalic;
  // The symbol font is replaced by Unicode fonts in CSS, and its name is matched without regard to
  // case.
  f.Name = QStringLiteral("wingdings");
  EXPECT_EQ(FontToCSS(f, true),
            QByteArray("font-style: italic; font-size: 10pt; font-family: 'Arial Unicode MS', 'Lucida Sans Unicode', "
                       "'Arial'; text-decoration: underline line-through; color: #ff0000;"));
  // A size between two steps goes to the higher one, as 9 does to 2, and anything above 24 ends at
  // 7.
  const int sizes[][2] = {{8, 1}, {9, 2}, {10, 2}, {12, 3}, {14, 4}, {18, 5}, {24, 6}, {25, 7}};
  for (auto [size, html] : sizes) EXPECT_EQ(FontSizeToHTMLSize(size), html) << size;

  // The hint is quoted to suit its format: RTF turns inner double quotes into single ones, HTML
  // and DOCX escape special characters. An empty hint gives no attribute.
  EXPECT_EQ(FormatHintAttribute(rvsfRTF, QStringLiteral("say \"hi\"")), QStringLiteral("\\o \"say 'hi'\""));
  EXPECT_EQ(FormatHintAttribute(rvsfHTML, QStringLiteral("a<b \"c\"")), QStringLiteral("title=\"a&lt;b &quot;c&quot;\""));
  EXPECT_EQ(FormatHintAttribute(rvsfDocX, QStringLiteral("a&b")), QStringLiteral("w:tooltip=\"a&amp;b\""));
  EXPECT_EQ(FormatHintAttribute(rvsfHTML, QString()), QString());
  EXPECT_EQ(HTMLBoolAttribute("checked", {rvsoXHTML}), QByteArray("checked=\"checked\""));
  EXPECT_EQ(HTMLIntAttributeA(5, {rvsoXHTML}), QByteArray("\"5\""));
  EXPECT_EQ(QuoteHTMLAttribute("\"x\"", {rvsoXHTML}), QByteArray("\"x\""));
  EXPECT_EQ(QuoteHTMLAttribute("x", {rvsoXHTML}), QByteArray("\"x\""));
  EXPECT_EQ(XHTMLEmptyTagEnd({}), QByteArray());
  EXPECT_EQ(CharsetToHTMLCharsetName(134), QByteArray("gb2312"));
  EXPECT_EQ(CharsetToHTMLCharsetName(1), QByteArray());
  EXPECT_EQ(MakeSafeName(QStringLiteral("a b.c中")), QStringLiteral("a_b_c中"));
}

TEST(OutputHelpers, Escaping) {
  // The last space of a run stays an ordinary one unless the third argument asks otherwise.
  EXPECT_EQ(EscapeHTMLTextA("   "), QByteArray("&nbsp;&nbsp; "));
  EXPECT_EQ(EscapeHTMLTextA("   ", false, true), QByteArray("&nbsp;&nbsp;&nbsp;"));
  EXPECT_EQ(EscapeHTMLTextA("a&<b>", false), QByteArray("a&amp;&lt;b&gt;"));
  // With the second argument true the text passes through as ready HTML.
  EXPECT_EQ(EscapeHTMLTextA("a&<b>", true), QByteArray("a&<b>"));
  // XML escaping does not recognise entities already in the text, so their ampersand is escaped
  // again.
  EXPECT_EQ(EscapeXMLTextA("&amp;<"), QByteArray("&amp;amp;&lt;"));
  EXPECT_EQ(EncodeOOXMLText(QStringLiteral("é&")), QByteArray("\xC3\xA9&amp;"));
  EXPECT_EQ(EscapeRTFTextA("a{b"), QByteArray("a\\{b"));
  EXPECT_EQ(EscapeRTFTextA("a{b", false, false, true), QByteArray("a\\'7bb"));
  EXPECT_EQ(EscapeRTFTextA("\xE9\\"), QByteArray("\\'e9\\\\"));
  // The third argument allows keywords for special characters. The space after the keyword ends it
  // and is not part of the text.
  EXPECT_EQ(EscapeRTFTextA("\x95\xA0", false, true), QByteArray("\\bullet \\~"));
  EXPECT_EQ(EscapeRTFTextA("\x95", false, false), QByteArray("\\'95"));
}

TEST(OutputHelpers, DOCXFragments) {
  EXPECT_EQ(OOXMLBoolProperty("b", true), QByteArray("<w:b/>"));
  // False is written out, because a missing element would let an inherited value through.
  EXPECT_EQ(OOXMLBoolProperty("b", false), QByteArray("<w:b w:val=\"0\"/>"));
  EXPECT_EQ(OOXMLIntProperty("sz", 24), QByteArray("<w:sz w:val=\"24\"/>"));
  EXPECT_EQ(OOXMLColorProperty("color", clBlue), QByteArray("<w:color w:val=\"0000FF\"/>"));
  // The name "rel" is declared under the prefix r, and the unknown "zz" is skipped.
  EXPECT_EQ(MakeOOXMLNamespaces({"w", "rel", "zz", "v"}),
            QByteArray("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                       "xmlns:v=\"urn:schemas-microsoft-com:vml\""));
}

TEST(OutputHelpers, NumbersAndStrings) {
  EXPECT_EQ(IntToRoman(1994), QByteArray("MCMXCIV"));
  EXPECT_EQ(IntToRoman(0), QByteArray("?"));
  EXPECT_EQ(IntToRoman(4000), QByteArray("MMMM"));
  EXPECT_EQ(IntToLetters(1), QByteArray("A"));
  EXPECT_EQ(IntToLetters(26), QByteArray("Z"));
  // Letters count in base 26 without a zero digit: 28 = 1 * 26 + 2 gives AB, 703 = 676 + 26 + 1
  // gives AAA.
  EXPECT_EQ(IntToLetters(28), QByteArray("AB"));
  EXPECT_EQ(IntToLetters(703), QByteArray("AAA"));
  EXPECT_EQ(IntToLetters(0), QByteArray());
  // A tab becomes a fixed number of spaces, whatever its column; a stop at every second column
  // would give one space here.
  EXPECT_EQ(ExpandTabsA("a\tb", 2), QByteArray("a  b"));
  // The data is UTF-16 with zero bytes inside, so the lengths are passed explicitly.
  EXPECT_EQ(ExpandTabsRawW(QByteArray("a\0\t\0", 4), 2), QByteArray("a\0 \0 \0", 6));
  QByteArray s = "aaa";
  // Inserted text is not searched again, otherwise this replacement would never end.
  ReplaceEachStrA(s, "a", "aa");
  EXPECT_EQ(s, QByteArray("aaaaaa"));
  s = "xaab";
  // Here the result is searched again: xaab becomes xab, then xb.
  ReplaceAllStrA(s, "ab", "b");
  EXPECT_EQ(s, QByteArray("xb"));
  QString w = QStringLiteral("a:b/c");
  ReplaceCharsInSetW(w, ":/", u'_');
  EXPECT_EQ(w, QStringLiteral("a_b_c"));
  s = "a'b";
  InsertBeforeCharsInSetA(s, '\\', "'");
  EXPECT_EQ(s, QByteArray("a\\'b"));
  QByteArray list;
  AppendWithSeparatorA(list, "x", ", ");
  AppendWithSeparatorA(list, "", ", ");
  AppendWithSeparatorA(list, "y", ", ");
  EXPECT_EQ(list, QByteArray("x, y"));
}

TEST(OutputHelpers, RTFUnicodeText) {
  struct Case {
    const char* Name;
    QString Text;
    int CodePage;
    // True means the reader already expects one fallback byte per Unicode character. A two-byte
    // fallback therefore has to announce uc2 and restore uc1 afterwards, as in the 936 row.
    bool CurrentUC1;
    const char* Rtf;
  };
  const Case cases[] = {
      {"latin with its one-byte fallback", QString(QChar(0xE9)), 1252, true, "\\u233 \\'e9"},
      {"chinese in 1252 falls back to one question mark", QString(QChar(0x4E2D)), 1252, true, "\\u20013 ?"},
      {"chinese in 936 has two fallback bytes", QString(QChar(0x4E2D)), 936, true, "\\uc2\\u20013 \\'d6\\'d0\\uc1"},
      {"keywords and escapes", QString::fromUtf16(u"a{\u2014\u00A0"), 1252, false, "a\\{\\emdash \\~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(EscapeRTFTextWDefault(c.Text, c.CodePage, c.CurrentUC1), QByteArray(c.Rtf));
  }
  // Without fallback only the number is written; the backslash doubling is the caller's choice.
  EXPECT_EQ(EscapeRTFTextW(QString(QChar(0x4E2D)), 936, false, false, false, false), QByteArray("\\u20013 "));
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  const QString slash = QStringLiteral("\\");
  // Escaping turns the backslash into two, and the doubling turns those into four.
  WriteRTFUnicodeText(b, QByteArray(reinterpret_cast<const char*>(slash.utf16()), 2), 1252, false, true, false, false,
                      false);
  EXPECT_EQ(b.data(), QByteArray("\\\\\\\\"));
}

TEST(OutputHelpers, SymbolAndWingdingsText) {
  // Byte 0x7F yields no character and is left out, whereas byte 0x01 in the Wingdings case below
  // yields a bullet.
  EXPECT_EQ(RawUnicodeToString(SymbolTextToRawUnicode("a\x22\xB7\x7F")),
            QString::fromUtf16(u"\u03B1\u2200\u2022"));
  EXPECT_EQ(SymbolFontTextToHTML("a&\"\xC6 ", false, true), QByteArray("&alpha;&amp;&forall;&empty;&nbsp;"));
  EXPECT_EQ(SymbolFontTextToHTML("a<", true, false), QByteArray("\xCE\xB1&lt;"));
  EXPECT_EQ(RawUnicodeToString(WingdingsTextToRawUnicode("\x6C\x2B\x01")), QString::fromUtf16(u"\u25CF\u2709\u2022"));
  EXPECT_EQ(WingdingsTextToHTML("\x6C", false, false), QByteArray("&#9679;"));
  const QString privateUse = QString::fromUtf16(u"\uF06C\uF0FFa\uFB01\u4E2D");
  // Characters from U+F000 to U+F0FF give their low byte, the ligature U+FB01 is dropped, and
  // U+4E2D gives its two bytes in code page 936. The expected literal is split because the letter
  // a would otherwise be read as part of the hexadecimal escape.
  EXPECT_EQ(RawUnicodeToFontBytes(QByteArray(reinterpret_cast<const char*>(privateUse.utf16()), privateUse.size() * 2)),
            QByteArray("\x6C\xFF" "a\xD6\xD0"));
}

TEST(OutputHelpers, ClassicHTMLTagsOfATextStyle) {
  TFontInfo normal;
  TFontInfo s;
  s.Assign(normal);
  s.Style = fsBold | fsUnderline;
  s.Size = 14;
  s.SubSuperScriptType = rvsssSuperScript;
  // Relative to the normal style, colour and face are equal and left out; size 14 maps to 4. The
  // closing tags run in reverse order.
  EXPECT_EQ(TextStyleToHTMLOpenTags(s, normal, true, {}), QStringLiteral("<font size=4><b><u><sup>"));
  EXPECT_EQ(TextStyleToHTMLCloseTags(s, normal, true), QByteArray("</sup></u></b></font>"));
  EXPECT_EQ(TextStyleToHTMLOpenTags(s, normal, false, {rvsoXHTML}),
            QStringLiteral("<font size=\"4\" color=\"#000000\" face=\"Arial\"><b><u><sup>"));
  // Relative to a bold italic default: italic closes, underline opens, and the closing tags mirror that.
  TFontInfo d;
  d.Style = fsBold | fsItalic;
  // The size now equals the default's, so no font tag is needed, and the negative shift alone
  // makes the text a subscript.
  s.Size = 10;
  s.SubSuperScriptType = rvsssNormal;
  s.VShift = -5;
  EXPECT_EQ(TextStyleToHTMLOpenTags(s, d, true, {}), QStringLiteral("</i><u><sub>"));
  EXPECT_EQ(TextStyleToHTMLCloseTags(s, d, true), QByteArray("</sub></u><i>"));
  TFont marker;
  marker.Name = QStringLiteral("Symbol");
  marker.Size = 10;
  marker.Color = clWindowText;
  // The third argument decides whether the Symbol face is written at all; the closing call has to
  // get the same value to match.
  EXPECT_EQ(FontToHTMLOpenTags(marker, normal, false, {}), QString());
  EXPECT_EQ(FontToHTMLOpenTags(marker, normal, true, {}), QStringLiteral("<font face=\"Symbol\">"));
  EXPECT_EQ(FontToHTMLCloseTags(marker, normal, true), QByteArray("</font>"));
}
