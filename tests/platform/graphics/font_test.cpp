/*
 * Checks the text forms in which fonts and string lists are stored. A font is a list of five
 * fields in braces, and a name with a blank is quoted just as a list item would be. The list tests
 * cover splitting with blanks, quotes and a chosen delimiter, and joining with quotes added.
 */
#include "platform/graphics/font.h"

#include <gtest/gtest.h>

#include "testsupport.h"

#include "platform/base/errors.h"
#include "platform/base/strutils.h"

using namespace tavrino;

// The last field is the sum of the style bits: bold with italic is written as 3, underline as 4.
// Each row is tested in both directions.
TEST(FontText, WritesTheStoredForm) {
  struct Case {
    const char* name;
    TFont font;
    const char* text;
  } cases[] = {
      {"regular", {QStringLiteral("Tahoma"), 8, 255, 1, 0}, "{Tahoma,8,255,1,0}"},
      {"bold italic", {QStringLiteral("Tahoma"), 12, 0, 1, fsBold | fsItalic}, "{Tahoma,12,0,1,3}"},
      {"blank in name", {QStringLiteral("Times New Roman"), 9, -16777208, 134, fsUnderline},
       "{\"Times New Roman\",9,-16777208,134,4}"},
      {"chinese", {QStringLiteral("宋体"), 16, 65535, 134, 0}, "{宋体,16,65535,134,0}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FontToString(c.font), QString::fromUtf8(c.text));
    TFont back;
    StringToFont(QString::fromUtf8(c.text), back);
    EXPECT_EQ(back, c.font);
  }
}

TEST(FontText, IgnoresTextWithoutBracesAndFailsOnNonNumbers) {
  TFont font{QStringLiteral("Arial"), 10, 0, 1, 0};
  const TFont before = font;
  // With either brace missing, the text is ignored without an error and the font keeps its values.
  for (const char* text : {"", "Tahoma,8,255,1,0", "{Tahoma,8,255,1,0", "Tahoma,8,255,1,0}"}) {
    StringToFont(QString::fromLatin1(text), font);
    EXPECT_EQ(font, before) << text;
  }
  EXPECT_THROW(StringToFont(QStringLiteral("{Tahoma,big,255,1,0}"), font), Exception);
  EXPECT_THROW(StringToFont(QStringLiteral("{Tahoma,8,255}"), font), Exception);
  // Both failures must leave the font whole: the name "Tahoma" was readable, yet it must not have
  // replaced "Arial".
  EXPECT_EQ(font, before);
}

TEST(CommaText, SplitsLikeAStringList) {
  // Blanks around items are dropped, a doubled quote inside quotes stands for one, and the comma
  // at the end adds an empty item.
  EXPECT_EQ(CommaTextSplit(QStringLiteral("a, b ,\"c d\",\"e\"\"f\",")),
            (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c d"), QStringLiteral("e\"f"),
                         QString()}));
  EXPECT_EQ(CommaTextSplit(QStringLiteral("x y")), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
  // The text ends at a NUL character, as a string list reads it.
  EXPECT_EQ(CommaTextSplit(QStringLiteral("a,b") + QChar(0) + QStringLiteral("c,d")),
            (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  // With F as the delimiter, the blank inside the quotes still belongs to the item.
  EXPECT_EQ(DelimitedTextSplit(QStringLiteral(" 1F \"2 3\"F"), u'F'),
            (QStringList{QStringLiteral("1"), QStringLiteral("2 3"), QString()}));
  EXPECT_EQ(CommaTextJoin({QString(), QStringLiteral("a,b"), QStringLiteral("q\"")}),
            QStringLiteral("\"\",\"a,b\",\"q\"\"\""));
}
