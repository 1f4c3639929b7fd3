// Input methods: a commit goes in as one undoable insertion, a composition in progress stays out of the
// document, the input method learns the caret's rectangle and the current font, a click finishes an open
// composition, and a keyboard switched to Greek switches a code-page style to the Greek character set.
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QTest>

#include "rvedithost.h"

namespace tavrino::rv::test {
namespace {

class RVInputMethod : public ::testing::Test {
 protected:
  void SetUp() override {
    data.AddNL("ab", 0, 0);
    data.AddNL("cdef", 0, 0);
    ed.Format();
    ed.setFocus();
    ed.Caret(0, 2);
  }
  void Compose(const QString& preedit, const QString& commit = {}) {
    QInputMethodEvent event(preedit, {});
    if (!commit.isEmpty()) event.setCommitString(commit);
    QCoreApplication::sendEvent(&ed, &event);
  }
  void SwitchKeyboard(QLocale::Language language) {
    ed.InputLocale = [language] { return QLocale(language); };
    QEvent event(QEvent::KeyboardLayoutChange);
    QCoreApplication::sendEvent(&ed, &event);
  }
  QRect CaretRectangle() {
    const QRect caret = data.CaretRect.translated(-data.GetHOffs(), -data.GetVOffs());
    return caret.adjusted(0, 1, 0, 0).translated(ed.viewport()->geometry().topLeft());
  }

  TEditor ed;
  TRVEditRVData& data = ed.Data();
};

TEST_F(RVInputMethod, ACommitInsertsItsCharactersAsOneUndoStepAndAPreeditNothing) {
  const QByteArray before = ed.SaveRVF();
  Compose("xian");
  EXPECT_TRUE(ed.Composing());
  EXPECT_EQ(ed.SaveRVF(), before);
  EXPECT_TRUE(data.UndoList->Empty());
  Compose({}, QString::fromUtf8("显示屏"));
  EXPECT_FALSE(ed.Composing());
  EXPECT_EQ(data.GetItemTextW(0), QString::fromUtf8("a显示屏b"));
  EXPECT_EQ(ed.OffsetInCurItem(), 5);
  ASSERT_EQ(data.UndoList->Count(), 1);
  ExpectUndoRedo(ed, before, ed.SaveRVF());
}

TEST_F(RVInputMethod, TheInputMethodWritesAtTheCaretInTheCurrentFont) {
  ed.Text(0)->FontName = QStringLiteral("Tahoma");
  ed.Text(0)->Size = 12;
  EXPECT_TRUE(ed.inputMethodQuery(Qt::ImEnabled).toBool());
  EXPECT_EQ(ed.inputMethodQuery(Qt::ImCursorRectangle).toRect(), CaretRectangle());
  const QPoint at = data.GetIMEWinCoord() + ed.viewport()->geometry().topLeft();
  EXPECT_EQ(ed.inputMethodQuery(Qt::ImCursorRectangle).toRect().topLeft(), at);
  // The caret moves on a line down and to the right.
  ed.Caret(1, 4);
  const QRect moved = ed.inputMethodQuery(Qt::ImCursorRectangle).toRect();
  EXPECT_EQ(moved, CaretRectangle());
  EXPECT_GT(moved.top(), at.y());
  const QFont font = ed.inputMethodQuery(Qt::ImFont).value<QFont>();
  EXPECT_EQ(font.family(), "Tahoma");
  EXPECT_EQ(font.pixelSize(), 16);
  ed.SetReadOnly(true);
  EXPECT_FALSE(ed.inputMethodQuery(Qt::ImEnabled).toBool());
}

// A short document shown in the middle of the editor: the input method writes at the caret where it is drawn.
TEST_F(RVInputMethod, TheInputMethodWritesAtTheCaretOfADocumentInTheMiddleOfTheEditor) {
  ed.VAlign = rvveraMiddle;
  ed.Format();
  ed.Caret(1, 3);
  ASSERT_GT(data.GetRVDataExtraVOffs(), 0);
  const QRect caret = CaretRectangle();
  EXPECT_EQ(ed.inputMethodQuery(Qt::ImCursorRectangle).toRect(), caret);
  EXPECT_EQ(data.GetIMEWinCoord() + ed.viewport()->geometry().topLeft(), caret.topLeft());
}

TEST_F(RVInputMethod, AMousePressFinishesAnOpenComposition) {
  Compose(QString::fromUtf8("显示"));
  QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, ed.PointOf(1, 3));
  EXPECT_FALSE(ed.Composing());
  EXPECT_EQ(data.GetItemTextW(0), QString::fromUtf8("a显示b"));
  EXPECT_EQ(data.UndoList->Count(), 1);
  // The click itself still places the caret.
  EXPECT_EQ(ed.CurItemNo(), 1);
  EXPECT_EQ(ed.OffsetInCurItem(), 3);
}

TEST_F(RVInputMethod, AGreekKeyboardSwitchesACodePageStyleToTheGreekCharset) {
  ed.EditorOptions |= rvoAutoSwitchLang;
  data.Clear();
  ed.Text(0)->Unicode = false;
  ed.Text(0)->Charset = 0;
  data.AddNL("ab", 0, 0);
  ed.Format();
  ed.Caret(0, 2);
  const int styles = ed.StyleSheet->TextStyles().Count();
  SwitchKeyboard(QLocale::Greek);
  ASSERT_EQ(ed.StyleSheet->TextStyles().Count(), styles + 1);
  const TFontInfo* greek = ed.Text(styles);
  EXPECT_EQ(greek->Charset, 161);
  EXPECT_FALSE(greek->Unicode);
  EXPECT_FALSE(greek->Standard);
  EXPECT_EQ(ed.CurTextStyleNo(), styles);
  SwitchKeyboard(QLocale::English);
  EXPECT_EQ(ed.CurTextStyleNo(), 0);
  SwitchKeyboard(QLocale::Greek);
  EXPECT_EQ(ed.StyleSheet->TextStyles().Count(), styles + 1) << "the Greek copy is reused";
  EXPECT_EQ(ed.CurTextStyleNo(), styles);
  // A Unicode style needs no switching.
  ed.SetCurTextStyleNo(2);
  SwitchKeyboard(QLocale::Russian);
  EXPECT_EQ(ed.CurTextStyleNo(), 2);
  EXPECT_EQ(ed.StyleSheet->TextStyles().Count(), styles + 1);
}

}  // namespace
}  // namespace tavrino::rv::test
