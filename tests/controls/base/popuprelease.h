#pragma once
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>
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

// The left button pressed at a point of a shown window, then a modal dialog opened while it is held (a
// message shown meanwhile), which blocks the window: Qt hands the release to no one there. The dialog is
// closed with no click in it, and the window is made active again.
inline void PressWhileAModalTakesTheRelease(QWidget& window, QPoint at) {
  QWindow* w = window.windowHandle();
  QTest::mousePress(w, Qt::LeftButton, {}, at);
  QDialog dialog(&window);
  QTimer::singleShot(0, &dialog, [&] {
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    dialog.reject();
  });
  dialog.exec();
  QApplication::setActiveWindow(&window);
  QCoreApplication::processEvents();
}

}  // namespace tavrino::test
