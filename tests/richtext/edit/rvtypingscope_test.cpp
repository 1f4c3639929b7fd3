// A keystroke lays out only its own paragraph: in a document of 10,000 paragraphs every text the fixed-metric
// interface measures for it comes from paragraph 5,000.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "rvedithost.h"

namespace tavrino::rv::test {
namespace {

// The fixed metrics, remembering every text measured.
class TMeasureRecorder : public TRVFakeGraphicInterface {
 public:
  QStringList Measured;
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
  TMeasureRecorder* measures = recorder.get();
  ed.StyleSheet->SetGraphicInterface(std::move(recorder));
  TRVEditRVData& data = ed.Data();
  // Paragraph 5,000 alone holds capitals.
  for (int i = 0; i < 10000; ++i) data.AddNL(i == 5000 ? QStringLiteral("KEY PARA") : QStringLiteral("plain text"), 0, 0);
  ed.Format();
  ed.Caret(5000, 4);
  data.ChangeCaret(false, true, false, false);
  measures->Measured.clear();
  for (const QString& key : {QStringLiteral("X"), QString::fromUtf8("显")}) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
    QCoreApplication::sendEvent(&ed, &press);
  }
  EXPECT_EQ(data.GetItemTextW(5000), QString::fromUtf8("KEYX显 PARA"));
  ASSERT_FALSE(measures->Measured.isEmpty());
  for (const QString& text : measures->Measured)
    EXPECT_TRUE(QString::fromUtf8("KEYX显 PARA").contains(text) || QStringLiteral("KEYX PARA").contains(text))
        << text.toStdString();
}

}  // namespace
}  // namespace tavrino::rv::test
