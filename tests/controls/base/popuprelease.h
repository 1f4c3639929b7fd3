#pragma once
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWindow>

namespace tavrino::test {

// The left button pressed at a point of a shown window, then a pop-up menu shown while it is held (a
// drop-down list or a context menu opening), which takes the release as Qt gives it; the menu is closed
// after. The control pressed never hears of the release.
inline void PressWhileAPopupTakesTheRelease(QWidget& window, QPoint at) {
  QWindow* w = window.windowHandle();
  QTest::mousePress(w, Qt::LeftButton, {}, at);
  QMenu menu;
  menu.addAction(QStringLiteral("One"));
  menu.popup(window.mapToGlobal(QPoint(window.width() - 60, window.height() - 40)));
  QCoreApplication::processEvents();
  QTest::mouseRelease(w, Qt::LeftButton, {}, at);
  menu.close();
  QCoreApplication::processEvents();
}

}  // namespace tavrino::test
