// The viewer's document-building and item API: the values it fills in and the few operations of its own.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QLineEdit>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvitem.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvrvdata.h"
#include "rvviewerhost.h"

using namespace tavrino::rv;

namespace {

using tavrino::rv::test::TViewer;

TEST(ViewerItems, AddingFillsInParagraphAndTag) {
  TViewer v;
  v.StyleSheet->ParaStyles().Add();  // paragraph style 1 for the centred forms
  v.AddNL(QStringLiteral("first"), 0, 0);
  v.Add(QStringLiteral(" same line"), 0);
  v.AddTag(QStringLiteral(" tagged"), 1, int32_t{7});
  v.AddNL(QStringLiteral("second"), 0, 0);
  v.AddPicture(std::make_unique<TBitmap>(4, 4));
  auto* centred = new QLineEdit();
  v.AddControl(centred, true);
  auto* plain = new QLineEdit();
  v.AddControl(plain, false);
  v.AddCenterLine(QStringLiteral("centre"), 0);
  v.AddBreak();
  v.AddFmt(QStringLiteral("%2 of %1"), {QStringLiteral("9"), QStringLiteral("3")}, 0, 0);
  EXPECT_EQ(v.GetItemText(9), QStringLiteral("3 of 9"));
  EXPECT_TRUE(v.IsParaStart(9));
  ASSERT_EQ(v.ItemCount(), 10);
  EXPECT_TRUE(v.IsParaStart(0));
  EXPECT_FALSE(v.IsFromNewLine(1)) << "Add continues the line";
  EXPECT_FALSE(v.IsFromNewLine(2));
  EXPECT_EQ(std::get<int32_t>(v.GetItemTag(2)), 7);
  EXPECT_EQ(std::get<int32_t>(v.GetItemTag(1)), 0);
  EXPECT_TRUE(v.IsParaStart(3)) << "AddNL with paragraph 0 starts a paragraph";
  struct {
    int itemNo;
    int styleNo;
    int paraNo;
  } const rows[] = {{4, rvsPicture, 1}, {5, rvsComponent, 1}, {6, rvsComponent, 0}, {7, 0, 1}};
  for (const auto& row : rows) {
    EXPECT_EQ(v.GetItemStyle(row.itemNo), row.styleNo) << row.itemNo;
    EXPECT_EQ(v.GetItemPara(row.itemNo), row.paraNo) << row.itemNo;
    EXPECT_TRUE(v.IsParaStart(row.itemNo)) << row.itemNo;
  }
  EXPECT_EQ(v.FindControlItemNo(plain), 6);
  EXPECT_EQ(v.GetItemStyle(8), rvsBreak);
  EXPECT_EQ(v.GetOffsBeforeItem(0), 1);
  EXPECT_EQ(v.GetOffsAfterItem(0), 6);
  EXPECT_EQ(v.GetOffsBeforeItem(4), 0);
  EXPECT_EQ(v.GetOffsAfterItem(4), 1);
  EXPECT_EQ(v.GetItemNo(v.GetItem(3)), 3);
  EXPECT_EQ(v.AddNamedCheckpointEx(QStringLiteral("end"), true), 0);
  EXPECT_EQ(v.GetCheckpointNo(v.FindCheckpointByName(QStringLiteral("end"))), 0);
}

TEST(ViewerItems, TextIntoAnEightBitStyleGoesInItsCodePage) {
  TViewer v;
  TFontInfo* latin = v.StyleSheet->TextStyles().GetItem(1);
  latin->Unicode = false;
  latin->Charset = 0;  // ANSI_CHARSET: code page 1252
  v.AddTextNLW(QStringLiteral("a中b\r\nc"), 1, 0, 0, false);
  ASSERT_EQ(v.ItemCount(), 2);
  EXPECT_EQ(v.GetItemTextR(0), QByteArray("a?b")) << "1252 has no Chinese: a question mark, stored as 8-bit";
  EXPECT_FALSE(v.GetItem(0)->ItemOptions & rvioUnicode);
  EXPECT_TRUE(v.IsParaStart(1));
  v.AddTextNLW(QStringLiteral("x\r\ny"), 1, 0, 0, true);
  ASSERT_EQ(v.ItemCount(), 4);
  EXPECT_TRUE(v.IsFromNewLine(3));
  EXPECT_FALSE(v.IsParaStart(3)) << "as one paragraph the lines are joined by line breaks";
  // A Unicode style keeps the characters.
  v.AddTextNLW(QStringLiteral("中"), 0, 0, 0, false);
  EXPECT_EQ(v.GetItemText(4), QStringLiteral("中"));
}

// Lines added as one paragraph stay lines, as line breaks in it, whether the style is 8-bit or Unicode and also when
// the text continues the last paragraph and names no paragraph for its later lines.
TEST(ViewerItems, LinesAddedAsOneParagraphAreLineBreaksInEveryStyle) {
  for (const bool unicode : {true, false})
    for (const int otherParaNo : {0, -1}) {
      SCOPED_TRACE(testing::Message() << (unicode ? "Unicode" : "8-bit") << ", later lines in " << otherParaNo);
      TViewer v;
      TFontInfo* style = v.StyleSheet->TextStyles().GetItem(1);
      style->Unicode = unicode;
      style->Charset = 0;  // code page 1252 for the 8-bit style
      v.AddNL(QStringLiteral("x"), 1, 0);
      v.AddTextNLW(QStringLiteral("ab\r\ncd\ref"), 1, -1, otherParaNo, true);
      ASSERT_EQ(v.ItemCount(), 4);
      EXPECT_EQ(v.GetItemText(1), QStringLiteral("ab"));
      EXPECT_FALSE(v.IsFromNewLine(1)) << "the first line continues the paragraph";
      for (const int itemNo : {2, 3}) {
        EXPECT_TRUE(v.IsFromNewLine(itemNo)) << itemNo;
        EXPECT_FALSE(v.IsParaStart(itemNo)) << itemNo;
      }
      EXPECT_EQ(v.GetItemText(2), QStringLiteral("cd"));
      EXPECT_EQ(v.GetItemText(3), QStringLiteral("ef"));
    }
}

// A later line of text added or loaded as one paragraph keeps its own line also when the text opens with the line
// break or the line with a tab: "cd" never joins the line before it.
TEST(ViewerItems, ALineOfOneParagraphThatOpensWithABreakOrATabStaysALine) {
  struct {
    const char* text;
    const char* before;  // the text of the item on the line before "cd"
  } const rows[] = {{"\r\ncd", "x"}, {"ab\r\n\tcd", "ab"}, {"ab\n\tcd\n\tef", "ab"}};
  enum { Add, Load8Bit, LoadUTF16 };
  for (const auto& row : rows)
    for (const bool unicode : {true, false})
      for (const int route : {Add, Load8Bit, LoadUTF16}) {
        SCOPED_TRACE(testing::Message() << QByteArray(row.text).toPercentEncoding().constData() << ", "
                                        << (unicode ? "Unicode" : "8-bit") << ", route " << route);
        TViewer v;
        TFontInfo* style = v.StyleSheet->TextStyles().GetItem(1);
        style->Unicode = unicode;
        style->Charset = 0;  // code page 1252 for the 8-bit style
        v.AddNL(QStringLiteral("x"), 1, 0);
        const QString text = QString::fromLatin1(row.text);
        QByteArray bytes = route == Load8Bit ? text.toLatin1() : StringToRawUnicode(text);
        QBuffer file(&bytes);
        file.open(QIODevice::ReadOnly);
        if (route == Add)
          v.AddTextNLW(text, 1, -1, -1, true);
        else if (route == Load8Bit)
          ASSERT_TRUE(v.LoadTextFromStream(file, 1, -1, true, 1252));
        else
          ASSERT_TRUE(v.LoadTextFromStreamW(file, 1, -1, true));
        int cd = -1, before = -1;
        for (int i = 0; i < v.ItemCount(); ++i) {
          if (v.GetItemText(i) == QStringLiteral("cd")) cd = i;
          if (v.GetItemText(i) == QLatin1String(row.before)) before = i;
        }
        ASSERT_GT(cd, before);
        int lines = 0;
        for (int i = before + 1; i <= cd; ++i) {
          EXPECT_FALSE(v.IsParaStart(i)) << i;
          lines += v.IsFromNewLine(i);
        }
        EXPECT_EQ(lines, 1) << "\"cd\" is on the line after \"" << row.before << "\"";
        for (int i = 1; i < v.ItemCount(); ++i) EXPECT_EQ(v.GetItemPara(i), 0) << i;
      }
}

// Text in the paragraphs' default styles, whose later paragraphs default to a style of the other form: each line
// is kept in its own paragraph's style, Unicode or 8-bit, never 8-bit bytes read as UTF-16.
TEST(ViewerItems, LaterParagraphsTakeTheirOwnDefaultStyleInItsForm) {
  for (const bool firstUnicode : {true, false}) {
    SCOPED_TRACE(firstUnicode ? "Unicode, then 8-bit" : "8-bit, then Unicode");
    TViewer v;
    v.StyleSheet->ParaStyles().Add();
    v.StyleSheet->TextStyles().GetItem(0)->Unicode = true;
    TFontInfo* latin = v.StyleSheet->TextStyles().GetItem(1);
    latin->Unicode = false;
    latin->Charset = 0;  // code page 1252
    v.StyleSheet->ParaStyles().Items(0)->DefStyleNo = firstUnicode ? 0 : 1;
    v.StyleSheet->ParaStyles().Items(1)->DefStyleNo = firstUnicode ? 1 : 0;
    v.AddTextNLW(QStringLiteral("中a\r\n中b"), rvsDefStyle, 0, 1, false);
    ASSERT_EQ(v.ItemCount(), 2);
    const struct {
      bool unicode;
      const char* text;
    } expected[] = {{firstUnicode, firstUnicode ? "中a" : "?a"}, {!firstUnicode, firstUnicode ? "?b" : "中b"}};
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(v.GetItemStyle(i), expected[i].unicode ? 0 : 1) << i;
      EXPECT_EQ(bool(v.GetItem(i)->ItemOptions & rvioUnicode), expected[i].unicode) << i;
      EXPECT_EQ(v.GetItemText(i), QString::fromUtf8(expected[i].text)) << i;
    }
  }
}

TEST(ViewerItems, TheDefaultStyleOfAnEmptyDocumentIsLookedUpInParagraphZero) {
  TViewer v(true);
  v.StyleSheet->TextStyles().GetItem(1)->Unicode = false;
  v.StyleSheet->TextStyles().GetItem(1)->Charset = 0;
  v.StyleSheet->ParaStyles().Items(0)->DefStyleNo = 1;
  v.AddTextNLW(QStringLiteral("中"), rvsDefStyle, -1, 0, false);
  ASSERT_EQ(v.ItemCount(), 1);
  EXPECT_EQ(v.GetItemTextR(0), QByteArray("?")) << "paragraph 0 gives the 8-bit style 1";
}

// A negative style asks for the paragraph's default text style as the largest integer does: the text is kept
// in a Unicode default and goes in the code page of an 8-bit one.
TEST(ViewerItems, ANegativeStyleTakesTheParagraphsDefaultStyleAsTheLargestIntegerDoes) {
  for (const int styleNo : {-1, int(rvsDefStyle)}) {
    SCOPED_TRACE(styleNo);
    TViewer v;
    v.StyleSheet->TextStyles().GetItem(0)->Unicode = true;
    TFontInfo* latin = v.StyleSheet->TextStyles().GetItem(1);
    latin->Unicode = false;
    latin->Charset = 0;  // code page 1252
    v.StyleSheet->ParaStyles().Items(1)->DefStyleNo = 1;
    v.AddTextNLW(QStringLiteral("中a"), styleNo, 0, 0, false);
    v.AddTextNLW(QStringLiteral("中b"), styleNo, 1, 1, false);
    v.AddTextNLW(QStringLiteral("中c"), styleNo, -1, 1, false);
    ASSERT_EQ(v.ItemCount(), 3);
    EXPECT_EQ(v.GetItemStyle(0), 0);
    EXPECT_EQ(v.GetItemText(0), QStringLiteral("中a"));
    for (const int itemNo : {1, 2}) {
      EXPECT_EQ(v.GetItemStyle(itemNo), 1) << itemNo;
      EXPECT_FALSE(v.GetItem(itemNo)->ItemOptions & rvioUnicode) << itemNo;
    }
    EXPECT_EQ(v.GetItemTextR(1), QByteArray("?b"));
    EXPECT_EQ(v.GetItemTextR(2), QByteArray("?c")) << "continuing the paragraph of the last item";
  }
}

TEST(ViewerItems, NothingUnderAPointAnswersFalseAndAnEmptyWord) {
  TViewer v;
  v.AddNL(QStringLiteral("hello world"), 0, 0);
  v.Format();
  TCustomRVFormattedData* rvData = nullptr;
  int itemNo = -2, offs = -2;
  EXPECT_FALSE(v.GetItemAt(150, 80, rvData, itemNo, offs, true)) << "below the only line";
  EXPECT_EQ(itemNo, -1);
  EXPECT_EQ(v.GetWordAtW(150, 80), QString());
  // 5 px margin, 8 px characters: x 60 is in "world".
  ASSERT_TRUE(v.GetItemAt(60, 10, rvData, itemNo, offs, true));
  EXPECT_EQ(rvData, v.RVData.get());
  EXPECT_EQ(itemNo, 0);
  EXPECT_EQ(v.GetWordAtW(60, 10), QStringLiteral("world"));
  EXPECT_EQ(v.GetWordAtA(60, 10), QByteArray("world"));
}

TEST(ViewerItems, AnEmptySelectionIsNoneAndIsReset) {
  TViewer v;
  v.AddNL(QStringLiteral("hello"), 0, 0);
  v.Format();
  v.SetSelectionBounds(0, 3, 0, 3);
  EXPECT_FALSE(v.SelectionExists());
  int s = 0, so = 0, e = 0, eo = 0;
  v.GetSelectionBounds(s, so, e, eo, true);
  EXPECT_EQ(s, -1) << "reset";
  v.SetSelectionBounds(0, 2, 0, 4);
  EXPECT_TRUE(v.SelectionExists());
  EXPECT_EQ(v.GetSelText(), QStringLiteral("el"));
}

// A short document shown in the middle or at the bottom of the viewer: client and document coordinates convert
// as the items are painted, the shift of the alignment counted once.
TEST(ViewerItems, ClientAndDocumentCoordinatesCountTheVerticalAlignmentOnce) {
  for (const TRVVerticalAlign align : {rvveraTop, rvveraMiddle, rvveraBottom}) {
    TViewer v;
    v.VAlign = align;
    v.AddNL("line", 0, 0);
    v.Format();
    int left = 0, top = 0, clientLeft = 0, clientTop = 0;
    ASSERT_TRUE(v.GetItemCoords(0, left, top));
    ASSERT_TRUE(v.GetItemClientCoords(0, clientLeft, clientTop));
    const int shift = v.RVData->GetRVDataExtraVOffs();
    ASSERT_EQ(shift > 0, align != rvveraTop);
    ASSERT_EQ(clientTop, top + shift) << "the line is painted lower by the alignment's shift";
    EXPECT_EQ(v.DocumentToClient(QPoint(left, top)), QPoint(clientLeft, clientTop)) << int(align);
    EXPECT_EQ(v.ClientToDocument(QPoint(clientLeft, clientTop)), QPoint(left, top)) << int(align);
  }
}

TEST(ViewerItems, ClientAndDocumentCoordinatesFollowTheScrollPosition) {
  TViewer v;
  for (int i = 0; i < 30; ++i) v.AddNL(QStringLiteral("line %1").arg(i), 0, 0);
  v.Format();
  int left = 0, top = 0;
  ASSERT_TRUE(v.GetItemCoords(2, left, top));
  EXPECT_EQ(QPoint(left, top), QPoint(5, 5 + 2 * 13));
  v.SetVScrollPos(2);  // 20 px
  ASSERT_TRUE(v.GetItemClientCoords(2, left, top));
  EXPECT_EQ(QPoint(left, top), QPoint(5, 5 + 26 - 20));
  EXPECT_EQ(v.ClientToDocument(QPoint(3, 4)), QPoint(3, 24));
  EXPECT_EQ(v.DocumentToClient(v.ClientToDocument(QPoint(3, 4))), QPoint(3, 4));
  EXPECT_FALSE(v.GetItemCoords(30, left, top)) << "no such item";
}

}  // namespace
