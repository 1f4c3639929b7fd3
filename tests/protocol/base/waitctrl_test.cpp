/*
 * Checks the guard that marks a control as busy: it disables the control, shows another text and
 * sets the wait cursor until it goes out of scope. Each test lets the guard end and then looks at
 * the control and at the cursor, which belongs to the whole application.
 */
#include "protocol/base/waitctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>

#include "testsupport.h"

using namespace tavrino;

TEST(WaitCtrl, RestoresTextEnabledAndCursorAlsoOnFailure) {
  QPushButton button(QStringLiteral("发送"));
  // Unwinding destroys the guard before the handler is entered, so the checks below see the
  // restored state.
  try {
    auto guard = StartWaitCtrl(&button, QStringLiteral("发送中..."));
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.text(), QStringLiteral("发送中..."));
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    throw std::runtime_error("command failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(button.isEnabled());
  EXPECT_EQ(button.text(), QStringLiteral("发送"));
  EXPECT_FALSE(QApplication::overrideCursor());
}

TEST(WaitCtrl, EditsWindowsAndVanishedControls) {
  QLineEdit edit(QStringLiteral("old"));
  edit.setEnabled(false);
  { auto guard = StartWaitCtrl(&edit, QStringLiteral("busy")); }
  EXPECT_EQ(edit.text(), QStringLiteral("old"));
  EXPECT_TRUE(edit.isEnabled());  // enabled afterwards even when it was disabled before

  QWidget window;
  window.setWindowTitle(QStringLiteral("title"));
  {
    auto guard = StartWaitCtrl(&window, QStringLiteral("busy"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("busy"));
  }
  EXPECT_EQ(window.windowTitle(), QStringLiteral("title"));

  auto* doomed = new QPushButton(QStringLiteral("x"));
  {
    auto guard = StartWaitCtrl(doomed, QStringLiteral("busy"));
    delete doomed;  // a command may close the form it runs on
  }
  { auto guard = StartWaitCtrl(nullptr); }
  // Still seeing no override cursor shows that each guard took its own back, also the one whose
  // button was deleted.
  EXPECT_FALSE(QApplication::overrideCursor());
}
