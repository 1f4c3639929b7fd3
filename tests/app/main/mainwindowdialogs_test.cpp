// The main window's small dialogs and the key sequence that opens the serial monitor.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "mainwindowfixture.h"
#include "protocol/connection/serialmon.h"

namespace tavrino::test {
namespace {

class MainWindowDialogs : public MainWindowFixture {};

TEST_F(MainWindowDialogs, TypingQZVKPOpensOneSerialMonitor) {
  auto monitors = [&] {
    int n = 0;
    for (QMdiSubWindow* w : window->sbShow->subWindowList())
      if (qobject_cast<TfmSerialMon*>(w->widget())) ++n;
    return n;
  };
  QWindow* handle = window->windowHandle();
  ASSERT_TRUE(handle);
  for (int round = 0; round < 2; ++round)
    for (Qt::Key k : {Qt::Key_Q, Qt::Key_Q, Qt::Key_Z, Qt::Key_V, Qt::Key_K, Qt::Key_P}) {
      QTest::keyPress(handle, k);
      QTest::keyRelease(handle, k);
    }
  EXPECT_EQ(monitors(), 1);
  EXPECT_EQ(fmSerialMon->windowTitle(), QStringLiteral("串口信息"));
}

TEST_F(MainWindowDialogs, ThePasswordIsAskedOncePerRun) {
  int shown = 0;
  int answer = QDialog::Rejected;
  window->ShowDialog = [&](QDialog*) {
    ++shown;
    return answer;
  };
  EXPECT_FALSE(window->CheckScreenParamPass());
  answer = QDialog::Accepted;
  EXPECT_TRUE(window->CheckScreenParamPass());
  EXPECT_TRUE(window->CheckScreenParamPass());
  EXPECT_EQ(shown, 2);
  window->N4->trigger();
  EXPECT_EQ(shown, 3);
  EXPECT_TRUE(window->AboutBox);
}

}  // namespace
}  // namespace tavrino::test
