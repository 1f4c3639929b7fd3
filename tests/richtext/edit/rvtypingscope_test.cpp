// A keystroke lays out only its own paragraph: in a document of 10,000 paragraphs every text the fixed-metric
// interface measures for it comes from paragraph 5,000. Keystrokes undone one at a time byte for byte; a
// code-page style takes a typed Chinese character as its two bytes.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include "rvedithost.h"

namespace tavrino::rv::test {
namespace {

// The fixed metrics, remembering every text measured.
class TMeasureRecorder : public TRVFakeGraphicInterface {
 public:
  QStringList Measured;
  // This override and the two below note the string and pass the call on with the same arguments,
  // so recording does not alter the layout.
  void GetTextExtentPoint32_W(TCanvas& canvas, QStringView str, QSize& size) override {
    Measured << str.toString();
    TRVFakeGraphicInterface::GetTextExtentPoint32_W(canvas, str, size);
  }
  void GetTextExtentExPoint_W(TCanvas& canvas, QStringView str, int maxExtent, int* pFit, int* pDX,
                              QSize& size) override {
    Measured << str.toString();
    TRVFakeGraphicInterface::GetTextExtentExPoint_W(canvas, str, maxExtent, pFit, pDX, size);
  }
  uint32_t GetCharacterPlacement_W(TCanvas& canvas, QStringView str, TGCPResults& results, bool ligate) override {
    Measured << str.toString();
    return TRVFakeGraphicInterface::GetCharacterPlacement_W(canvas, str, results, ligate);
  }
};

TEST(RVTypingScope, AKeystrokeInParagraph5000Of10000MeasuresOnlyThatParagraph) {
  TEditor ed;
  auto recorder = std::make_unique<TMeasureRecorder>();
  // Ownership of the recorder moves to the style sheet on the next line, so a plain pointer is
  // kept for reading the log. It is good for as long as the sheet holds that interface.
  TMeasureRecorder* measures = recorder.get();
  ed.StyleSheet->SetGraphicInterface(std::move(recorder));
  TRVEditRVData& data = ed.Data();
  // Paragraph 5,000 alone holds capitals.
  for (int i = 0; i < 10000; ++i) data.AddNL(i == 5000 ? QStringLiteral("KEY PARA") : QStringLiteral("plain text"), 0, 0);
  ed.Format();
  // Offset 4 lies between "KEY" and the space, which is where both characters go in.
  ed.Caret(5000, 4);
  data.ChangeCaret(false, true, false, false);
  // The whole layout above measured the other paragraphs as well; that log is dropped so that what
  // remains comes from the keystrokes.
  measures->Measured.clear();
  for (const QString& key : {QStringLiteral("X"), QString::fromUtf8("显")}) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
    QCoreApplication::sendEvent(&ed, &press);
  }
  EXPECT_EQ(data.GetItemTextW(5000), QString::fromUtf8("KEYX显 PARA"));
  // With an empty log the loop below would pass without checking anything.
  ASSERT_FALSE(measures->Measured.isEmpty());
  // A measured string may be a piece of the paragraph, so it has to be contained in the text after
  // the first keystroke or after the second. Neither has a lower-case letter, so "plain text" or a
  // word of it would fail.
  for (const QString& text : measures->Measured)
    EXPECT_TRUE(QString::fromUtf8("KEYX显 PARA").contains(text) || QStringLiteral("KEYX PARA").contains(text))
        << text.toStdString();
}

TEST(RVTypingUndo, ThreeKeystrokesUndoneOneAtATimeByteForByte) {
  TEditor ed;
  TRVEditRVData& data = ed.Data();
  data.AddNL("xy", 0, 0);
  ed.Format();
  ed.Caret(0, 2);
  data.ChangeCaret(false, false, false, false);
  // Entry 0 is the document before typing and entry k the one after k keystrokes, so Undo walks
  // this list down from 3 and Redo walks it up again.
  QList<QByteArray> states = {ed.SaveRVF()};
  for (const char* key : {"a", "b", "c"}) {
    QTest::keyClicks(&ed, key);
    states << ed.SaveRVF();
  }
  ASSERT_EQ(data.GetItemTextW(0), "xabcy");
  ASSERT_EQ(data.UndoList->Count(), 1);
  for (int i = 3; i > 0; --i) {
    ed.Undo();
    EXPECT_EQ(ed.SaveRVF(), states[i - 1]) << "undo " << 4 - i;
  }
  // The three keystrokes share one group, which leaves the list when its last character is taken
  // back.
  EXPECT_TRUE(data.UndoList->Empty());
  for (int i = 1; i <= 3; ++i) {
    ed.Redo();
    EXPECT_EQ(ed.SaveRVF(), states[i]) << "redo " << i;
  }
}

TEST(RVTypingUndo, ChineseTypedIntoACodePageStyleIsStoredInItsBytes) {
  TEditor ed;
  // Set before AddNL, so that the item is created in a style that is already not Unicode.
  ed.Text(1)->Unicode = false;
  ed.Text(1)->Charset = 134;  // GB2312
  TRVEditRVData& data = ed.Data();
  data.AddNL("", 1, 0);
  ed.Format();
  ed.Caret(0, 1);
  data.ChangeCaret(false, false, false, false);
  const QByteArray before = ed.SaveRVF();
  for (const QString& ch : {QString::fromUtf8("显"), QString::fromUtf8("示")}) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, ch);
    QCoreApplication::sendEvent(&ed, &press);
  }
  EXPECT_EQ(data.GetItemTextR(0), QByteArray("\xCF\xD4\xCA\xBE"));
  // Offsets in this style count bytes: two characters of two bytes make 4, and the position after
  // them is 5.
  EXPECT_EQ(ed.OffsetInCurItem(), 5);
  ExpectUndoRedo(ed, before, ed.SaveRVF());
}

}  // namespace
}  // namespace tavrino::rv::test
