// The main window's small dialogs and the key sequence that opens the serial monitor.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "app/dialogs/smalldialogs.h"
#include "mainwindowfixture.h"
#include "protocol/connection/serialmon.h"

namespace tavrino::test {
namespace {

class MainWindowDialogs : public MainWindowFixture {};

TEST_F(MainWindowDialogs, TypingQZVKPOpensOneSerialMonitor) {
  // Counts the frames by the type of widget they hold, because the single fmSerialMon pointer
  // could not reveal a second monitor.
  auto monitors = [&] {
    int n = 0;
    for (QMdiSubWindow* w : window->sbShow->subWindowList())
      if (qobject_cast<TfmSerialMon*>(w->widget())) ++n;
    return n;
  };
  // The keys go to the native window rather than to a chosen widget, so they take the usual route
  // through whatever has the focus. The handle is null until the native window exists.
  QWindow* handle = window->windowHandle();
  ASSERT_TRUE(handle);
  // The doubled Q must not spoil the sequence: Q, Q, Z, V, K, P still has to match from the second
  // Q. The second round types it again with the monitor already open and must not add another.
  for (int round = 0; round < 2; ++round)
    for (Qt::Key k : {Qt::Key_Q, Qt::Key_Q, Qt::Key_Z, Qt::Key_V, Qt::Key_K, Qt::Key_P}) {
      QTest::keyPress(handle, k);
      QTest::keyRelease(handle, k);
    }
  EXPECT_EQ(monitors(), 1);
  EXPECT_EQ(fmSerialMon->windowTitle(), QStringLiteral("串口信息"));
}

// The monitor opens at the design area's top-left corner with its own client size, not the small size the
// frame would take from its memo; closed, it can be opened again.
TEST_F(MainWindowDialogs, TheSerialMonitorOpensWithItsOwnClientSize) {
  // The second round shows that closing leaves nothing behind that would stop the monitor from
  // opening again.
  for (int round = 0; round < 2; ++round) {
    for (Qt::Key k : {Qt::Key_Q, Qt::Key_Z, Qt::Key_V, Qt::Key_K, Qt::Key_P}) {
      QTest::keyPress(window->windowHandle(), k);
      QTest::keyRelease(window->windowHandle(), k);
    }
    ASSERT_TRUE(fmSerialMon);
    EXPECT_EQ(fmSerialMon->size(), QSize(920, 446));
    auto* frame = qobject_cast<QMdiSubWindow*>(fmSerialMon->parentWidget());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pos(), QPoint(0, 0));
    if (round == 0) SaveWindow(QStringLiteral("serial_monitor.png"));
    frame->close();
    // A deferred delete waits for an event loop, and none runs here, so it is delivered by hand.
    // Only then can fmSerialMon be expected to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(fmSerialMon);
  }
}

TEST_F(MainWindowDialogs, ThePasswordIsAskedOncePerRun) {
  int shown = 0;
  int answer = QDialog::Rejected;
  // Stands in for showing the dialog, which would otherwise wait for a user. It captures answer by
  // reference, so the later assignment changes what the next call returns.
  window->ShowDialog = [&](QDialog*) {
    ++shown;
    return answer;
  };
  EXPECT_FALSE(window->CheckScreenParamPass());
  answer = QDialog::Accepted;
  EXPECT_TRUE(window->CheckScreenParamPass());
  EXPECT_TRUE(window->CheckScreenParamPass());
  // The refused call and the accepted one each showed a dialog; the third call relied on the
  // earlier acceptance, which leaves the count at 2. A refusal is not remembered.
  EXPECT_EQ(shown, 2);
  window->N4->trigger();
  EXPECT_EQ(shown, 3);
  EXPECT_TRUE(window->AboutBox);
}

TEST_F(MainWindowDialogs, TreePicturesStayPicturesWhenTheTreeIsDisabled) {
  rz::TTreeNode* screen = window->TreeView1->Items().GetFirstNode();
  const QRect screenRow = window->TreeView1->visualItemRect(screen);

  // Disabled, as in preview: each picture in greys, not a grey square.
  window->TreeView1->setEnabled(false);
  QCoreApplication::processEvents();
  // The viewport is grabbed, not the whole tree, because visualItemRect gives viewport
  // coordinates.
  const QImage tree = window->TreeView1->viewport()->grab().toImage();
  window->TreeView1->grab().save(OutputPath(QStringLiteral("tree_disabled.png")));
  QSet<QRgb> greys;
  for (int y = screenRow.top(); y <= screenRow.bottom(); ++y)
    for (int x = screenRow.left(); x < std::min(screenRow.left() + 80, tree.width()); ++x) {
      const QRgb p = tree.pixel(x, y);
      EXPECT_EQ(qRed(p), qBlue(p));
      greys.insert(p);
    }
  // A flat grey square would give one or two shades, so more than five distinct values show that
  // the picture's detail is still there.
  EXPECT_GT(greys.size(), 5);
  window->TreeView1->setEnabled(true);
}

TEST_F(MainWindowDialogs, TreeRowsAreAsHighAsTheirPictures) {
  rz::TRzCustomTreeView* tree = window->TreeView1;
  rz::TTreeNode* screen = tree->Items().GetFirstNode();
  tree->SetSelected(screen);
  window->rztbProgram->Click();
  ASSERT_TRUE(screen && screen->getFirstChild());
  // An item under a collapsed parent has no visible rectangle, so the tree is expanded before the
  // rows are measured.
  tree->FullExpand();
  QCoreApplication::processEvents();
  const QRect screenRow = tree->visualItemRect(screen);
  const QRect programRow = tree->visualItemRect(screen->getFirstChild());
  EXPECT_GE(screenRow.height(), tree->Images()->Height());
  // QRect::bottom() is the last row of pixels inside the rectangle: a row at 0 with height 20 ends
  // at 19, and the next may start at 20.
  EXPECT_LE(screenRow.bottom(), programRow.top());
  tree->grab().save(OutputPath(QStringLiteral("tree_rows.png")));
}

TEST_F(MainWindowDialogs, EveryWindowAndTheAboutBoxShowTheApplicationsOwnIcon) {
  const QImage icon(QStringLiteral(":/app/TAVRINO.xpm"));
  ASSERT_FALSE(icon.isNull());
  // Both images are brought to one pixel format first, since QImage's comparison also takes the
  // format into account.
  const auto same = [&icon](const QIcon& shown) {
    return shown.pixmap(icon.size()).toImage().convertToFormat(QImage::Format_ARGB32) ==
           icon.convertToFormat(QImage::Format_ARGB32);
  };
  EXPECT_TRUE(same(window->windowIcon()));
  EXPECT_TRUE(same(window->DesignOf(window->TreeView1->Items().GetFirstNode())->windowIcon()));
  window->ShowDialog = [](QDialog*) { return int(QDialog::Accepted); };
  window->N4->trigger();
  ASSERT_TRUE(window->AboutBox);
  EXPECT_TRUE(same(window->AboutBox->windowIcon()));
  const QPixmap picture = window->AboutBox->ProgramIcon->pixmap();
  ASSERT_FALSE(picture.isNull());
  // The picture may be shown at another size, so it is scaled back to the icon's size before the
  // pixels are compared.
  EXPECT_EQ(picture.toImage().convertToFormat(QImage::Format_ARGB32).scaled(icon.size()),
            icon.convertToFormat(QImage::Format_ARGB32));
  // The replaced ShowDialog never put the box on screen, so it is shown here without blocking, for
  // the saved picture.
  window->AboutBox->show();
  window->AboutBox->grab().save(OutputPath(QStringLiteral("about_box.png")));
  window->AboutBox->hide();

  // The desktop entry starts the program with that icon, drawn to the same picture.
  QFile entry(SourcePath(QStringLiteral("src/app/tavrino.desktop")));
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(entry.readAll());
  // The line breaks on both sides make this match a whole line, so "TryExec=tavrino" or a command
  // with arguments would not pass.
  EXPECT_TRUE(text.contains(QStringLiteral("\nExec=tavrino\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=tavrino\n")));
  EXPECT_EQ(QImage(SourcePath(QStringLiteral("src/app/main/art/tavrino.png"))).convertToFormat(QImage::Format_ARGB32),
            icon.convertToFormat(QImage::Format_ARGB32));
}

}  // namespace
}  // namespace tavrino::test
