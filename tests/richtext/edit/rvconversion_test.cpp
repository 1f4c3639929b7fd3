// Text style conversion through the editor's handler: splits at the selection's ends with checkpoint and tag
// copies, joins of items that became alike, the selection kept over the same characters and in its
// direction, the current style alone without a selection, re-encoding between Unicode and a code page; a
// tab item's own text style; every conversion undone and redone byte for byte.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "richtext/base/rvtext.h"
#include "richtext/base/rvwingraphic.h"
#include "richtext/document/rvtextitem.h"
#include "testsupport.h"
#include "rvedithost.h"

namespace tavrino::rv::test {
namespace {

class RVConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    ed.Text(1)->Style = fsBold;
    // Every style becomes style Target.
    ed.FCurStyleConversion = [this](TCustomDaruZadeEdit*, int, int, int userData, bool, int& newStyleNo) {
      EXPECT_EQ(userData, 77);
      newStyleNo = Target;
    };
  }
  void Format() {
    ed.Format();
    Before = ed.SaveRVF();
  }
  void Convert(int target) {
    Target = target;
    data.ApplyStyleConversion_(77, rvscTextStyleConversion, false);
    After = ed.SaveRVF();
  }
  void ExpectOneUndoStep() {
    ASSERT_EQ(data.UndoList->Count(), 1);
    EXPECT_EQ(data.UndoList->CurrentUndoType(), rvutStyleNo);
    ExpectUndoRedo(ed, Before, After);
  }
  QString Items() {
    QStringList out;
    for (int i = 0; i < data.ItemCount(); ++i)
      out << QStringLiteral("%1:%2").arg(data.GetItemTextW(i)).arg(data.GetItem(i)->StyleNo);
    return out.join(' ');
  }

  TEditor ed;
  TRVEditRVData& data = ed.Data();
  QByteArray Before, After;
  int Target = 1;
};

// Hidden text takes no line: a document whose every item became hidden gets an empty paragraph in the first
// style that shows, as a laid-out document always does, so that the keys still have a place to type; undone
// with the edit.
TEST_F(RVConversion, HidingEveryItemLeavesAnEmptyLineToTypeInto) {
  ed.Text(0)->Options = TRVTextOptions{rvteoHidden};
  ed.Text(2)->Options = TRVTextOptions{rvteoHidden};
  data.AddNL("abc", 1, 0);
  data.AddNL("de", 1, 0);
  Format();
  ed.Select(0, 1, 1, 3);
  ed.ApplyTextStyle(2);
  ASSERT_EQ(data.DrawItems->Count(), 1) << ed.Dump().toStdString();
  EXPECT_EQ(Items(), "abc:2 de:2 :1");
  // The line is part of the edit: one undo takes both back, one redo puts both in again.
  After = ed.SaveRVF();
  ASSERT_EQ(data.UndoList->Count(), 1);
  ExpectUndoRedo(ed, Before, After);
  ASSERT_EQ(data.DrawItems->Count(), 1);
  // The keys type into the new line (in the current style, which the application made the hidden one).
  ed.setFocus();
  QTest::keyClicks(&ed, "xy");
  QString typed;
  for (int i = 2; i < data.ItemCount(); ++i) typed += data.GetItemTextW(i);
  EXPECT_EQ(typed, "xy") << Items().toStdString();
}

TEST_F(RVConversion, TheMiddleOfAnItemBecomesItsOwnItemBetweenCopiesOfTheRest) {
  data.AddNamedCheckpointExTag("cp", false, QStringLiteral("cptag"));
  data.AddNLTag("abcdef", 0, 0, QStringLiteral("link"));
  Format();
  ed.Select(0, 3, 0, 5);
  Convert(1);
  ASSERT_EQ(Items(), "ab:0 cd:1 ef:0");
  EXPECT_TRUE(data.GetItem(0)->Checkpoint);
  EXPECT_FALSE(data.GetItem(1)->Checkpoint);
  EXPECT_FALSE(data.GetItem(2)->Checkpoint);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(data.GetItem(i)->Tag, TRVTag(QStringLiteral("link"))) << i;
  EXPECT_TRUE(data.IsParaStart(0));
  EXPECT_TRUE(data.GetItem(1)->SameAsPrev() && data.GetItem(2)->SameAsPrev());
  EXPECT_EQ(ed.GetSelText(), "cd");
  ExpectOneUndoStep();
}

TEST_F(RVConversion, ClearTagOnStyleAppTakesTheTagOfTheConvertedPieceOnly) {
  ed.EditorOptions |= rvoClearTagOnStyleApp;
  data.AddNLTag("abcdef", 0, 0, QStringLiteral("link"));
  Format();
  ed.Select(0, 3, 0, 5);
  Convert(1);
  ASSERT_EQ(Items(), "ab:0 cd:1 ef:0");
  EXPECT_EQ(data.GetItem(0)->Tag, TRVTag(QStringLiteral("link")));
  EXPECT_TRUE(data.GetItem(1)->Tag == TRVTag(int32_t{0}) || data.GetItem(1)->Tag == TRVTag(QString()));
  EXPECT_EQ(data.GetItem(2)->Tag, TRVTag(QStringLiteral("link")));
  ExpectOneUndoStep();
}

TEST_F(RVConversion, HeadsAndTailsSplitAcrossItemsAndParagraphs) {
  data.AddNL("first", 0, 0);
  data.AddNL("middle", 2, -1);
  data.AddNL("last", 0, 0);
  Format();
  ed.Select(0, 3, 2, 3);
  Convert(1);
  ASSERT_EQ(Items(), "fi:0 rstmiddle:1 la:1 st:0");
  EXPECT_TRUE(data.IsParaStart(2));
  EXPECT_FALSE(data.IsParaStart(3));
  EXPECT_TRUE(ed.GetSelText().startsWith("rstmiddle"));
  EXPECT_TRUE(ed.GetSelText().endsWith("\nla"));
  ExpectOneUndoStep();
}

TEST_F(RVConversion, ASelectionAlreadyInTheTargetStyleRecordsNothing) {
  data.AddNL("abc", 1, 0);
  data.AddNL("def", 0, 0);
  Format();
  ed.Select(0, 2, 0, 3);
  Convert(1);
  EXPECT_EQ(After, Before);
  EXPECT_TRUE(data.UndoList->Empty());
}

TEST_F(RVConversion, ItemsThatBecameAlikeJoinAndTheSelectionCoversTheSameCharacters) {
  data.AddNL("abc", 1, 0);
  data.AddNL("def", 0, -1);
  Format();
  ed.Select(1, 1, 1, 4);
  Convert(1);
  ASSERT_EQ(Items(), "abcdef:1");
  int startNo = 0, endNo = 0, startOffs = 0, endOffs = 0;
  data.StoreSelBounds(startNo, endNo, startOffs, endOffs, true);
  EXPECT_EQ(QList<int>({startNo, startOffs, endNo, endOffs}), QList<int>({0, 4, 0, 7}));
  ExpectOneUndoStep();
}

TEST_F(RVConversion, ABackwardSelectionStaysBackward) {
  data.AddNL("abcdef", 0, 0);
  Format();
  ed.Select(0, 6, 0, 2);
  Convert(1);
  ASSERT_EQ(Items(), "a:0 bcde:1 f:0");
  int startNo = 0, endNo = 0, startOffs = 0, endOffs = 0;
  data.StoreSelBounds(startNo, endNo, startOffs, endOffs, false);
  EXPECT_EQ(QList<int>({startNo, startOffs}), QList<int>({1, 5}));
  EXPECT_EQ(ed.GetSelText(), "bcde");
  ExpectOneUndoStep();
}

TEST_F(RVConversion, WithoutASelectionOnlyTheCurrentStyleChanges) {
  data.AddNL("abc", 0, 0);
  data.AddNL("", 0, 0);
  Format();
  ed.Caret(0, 2);
  data.ChangeCaret(false, false, false, false);
  Convert(1);
  EXPECT_EQ(After, Before);
  EXPECT_TRUE(data.UndoList->Empty());
  EXPECT_EQ(ed.CurTextStyleNo(), 1);

  // The empty paragraph's item takes the new style, undoably.
  ed.SetCurTextStyleNo(0);
  ed.Caret(1, 1);
  data.ChangeCaret(false, false, false, false);
  Convert(2);
  EXPECT_EQ(data.GetItem(1)->StyleNo, 2);
  EXPECT_EQ(ed.CurTextStyleNo(), 2);
  ExpectOneUndoStep();
}

TEST_F(RVConversion, UnicodeTextIsReencodedInTheCodePageOfTheNewStyleAndBack) {
  ed.Text(1)->Unicode = false;
  ed.Text(1)->Charset = 134;  // GB2312
  data.AddNL(QString::fromUtf8("显示屏"), 0, 0);
  Format();
  ed.Select(0, 1, 0, 3);
  Convert(1);
  ASSERT_EQ(data.ItemCount(), 2);
  EXPECT_EQ(data.GetItemTextR(0), QByteArray("\xCF\xD4\xCA\xBE"));
  EXPECT_FALSE(data.GetItem(0)->ItemOptions & rvioUnicode);
  EXPECT_EQ(data.GetItemTextR(1), StringToRawUnicode(QString::fromUtf8("屏")));
  ExpectOneUndoStep();

  data.UndoList->Clear();
  data.RedoList->Clear();
  Before = ed.SaveRVF();
  ed.Select(0, 1, 0, 5);  // 8-bit offsets count bytes
  Convert(0);
  ASSERT_EQ(data.ItemCount(), 1) << "back in one Unicode item";
  EXPECT_EQ(data.GetItemTextR(0), StringToRawUnicode(QString::fromUtf8("显示屏")));
  ExpectOneUndoStep();
}

TEST_F(RVConversion, UndoGivesBackTextTheNewCodePageCouldNotHold) {
  struct Case {
    const char* name;
    QString text;
    int charset;  // of the 8-bit target style
    int selStart, selEnd;
  };
  const Case cases[] = {
      {"Chinese into Latin, whole item", QString::fromUtf8("显示屏"), 0, 1, 4},
      {"Chinese into Latin, middle", QString::fromUtf8("显示屏"), 0, 2, 3},
      {"Arabic into GB2312, whole item", QString::fromUtf8("سلم"), 134, 1, 4},
      {"Greek into Latin, whole item", QString::fromUtf8("αβγ"), 0, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEditor e;
    e.Text(1)->Unicode = false;
    e.Text(1)->Charset = c.charset;
    e.FCurStyleConversion = [](TCustomDaruZadeEdit*, int, int, int, bool, int& newStyleNo) { newStyleNo = 1; };
    TRVEditRVData& d = e.Data();
    d.AddNL(c.text, 0, 0);
    e.Format();
    const QByteArray before = e.SaveRVF();
    e.Select(0, c.selStart, 0, c.selEnd);
    d.ApplyStyleConversion_(0, rvscTextStyleConversion, false);
    QString converted;
    for (int i = 0; i < d.ItemCount(); ++i) converted += d.GetItemTextW(i);
    EXPECT_NE(converted, c.text) << "the code page cannot hold the text";
    const QByteArray after = e.SaveRVF();
    e.Undo();
    ASSERT_EQ(d.ItemCount(), 1);
    EXPECT_EQ(d.GetItemTextW(0), c.text);
    EXPECT_TRUE(d.GetItem(0)->ItemOptions & rvioUnicode);
    EXPECT_EQ(e.SaveRVF(), before);
    e.Redo();
    EXPECT_EQ(e.SaveRVF(), after);
  }
}

// A tab in the paragraph's default style gets that style back by undo, not the style it stood for.
TEST_F(RVConversion, ATabItemConvertsItsOwnTextStyleUndoably) {
  ed.StyleSheet->SpacesInTab = 0;
  for (const int tabStyle : {0, rvsDefStyle}) {
    SCOPED_TRACE(tabStyle);
    data.Clear();
    ed.ClearUndo();
    data.AddNL("a", 0, 0);
    data.AddTab(tabStyle, -1);
    data.AddNL("b", 0, -1);
    Format();
    ed.Select(0, 1, 2, 2);
    Convert(3);
    EXPECT_EQ(static_cast<TRVTabItemInfo*>(data.GetItem(1))->FTextStyleNo, 3);
    EXPECT_EQ(Items(), "a:3 :-12 b:3");
    ExpectOneUndoStep();
    ed.Undo();
    EXPECT_EQ(static_cast<TRVTabItemInfo*>(data.GetItem(1))->FTextStyleNo, tabStyle);
  }
}

}  // namespace
}  // namespace tavrino::rv::test

namespace tavrino::rv::test {
namespace {

// For a person: Chinese and Latin typed on two lines, a word made bold, the first line centred.
TEST(RVEditTypedPicture, ChineseAndLatinTypedBoldedAndCentred) {
  TEditor ed;
  ed.StyleSheet->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
  for (int i = 0; i < 2; ++i) {
    ed.Text(i)->FontName = QString::fromUtf8("宋体");
    ed.Text(i)->Size = 14;
  }
  ed.Text(1)->Style = fsBold;
  ed.Text(1)->Color = ed.Text(0)->Color;
  ed.Para(1)->Alignment = rvaCenter;
  ed.resize(400, 160);
  TRVEditRVData& data = ed.Data();
  data.Clear();
  data.AddNL("", 0, 0);
  ed.Format();
  ed.Caret(0, 1);
  data.ChangeCaret(false, false, false, false);
  auto type = [&](const QString& text) {
    for (const QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(&ed, &press);
    }
  };
  type(QString::fromUtf8("LED 显示屏节目"));
  QTest::keyClick(&ed, Qt::Key_Return);
  type(QString::fromUtf8("Hello, 你好 world"));
  ASSERT_EQ(data.GetItemTextW(0), QString::fromUtf8("LED 显示屏节目"));
  ed.FCurStyleConversion = [](TCustomDaruZadeEdit*, int, int, int, bool, int& newStyleNo) { newStyleNo = 1; };
  ed.Select(0, 5, 0, 8);
  data.ApplyStyleConversion_(0, rvscTextStyleConversion, false);
  ed.Select(3, 8, 3, 10);
  data.ApplyStyleConversion_(0, rvscTextStyleConversion, false);
  ed.Caret(0, 2);
  data.ChangeCaret(false, false, false, false);
  ed.ApplyParaStyle(1);
  ASSERT_EQ(data.ItemCount(), 6);
  EXPECT_EQ(data.GetItemTextW(1), QString::fromUtf8("显示屏"));
  EXPECT_EQ(data.GetItem(1)->StyleNo, 1);
  EXPECT_EQ(data.GetItemTextW(4), QString::fromUtf8("你好"));
  EXPECT_EQ(data.GetItem(0)->ParaNo, 1);
  EXPECT_EQ(data.GetItem(3)->ParaNo, 0);
  ed.viewport()->grab().toImage().save(tavrino::test::OutputPath("editor_typed.png"));
}

}  // namespace
}  // namespace tavrino::rv::test
