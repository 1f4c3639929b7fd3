/*
 * Drives a pop-up panel through its own event loop. Popup blocks until the pop-up ends and returns
 * true when it was closed as accepted, false when it was cancelled, so whatever a test does
 * meanwhile has to be queued before the call. The fixture keeps one panel with two edits in a
 * focused window; the tests follow those edits into the pop-up and back, and check focus, handlers
 * and freed objects afterwards. Placement is tested apart, as plain arithmetic without a window.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>

#include "../base/focuswindow.h"
#include "../base/widgetimage.h"
#include "controls/widgets/popup.h"
#include "platform/base/errors.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::FocusWindow;

namespace {

// Runs Action once the pop-up's own loop is running.
void WhenShown(std::function<void()> action) {
  // Queued, not called: the action waits in the application's queue until a loop takes it, which
  // is the one inside Popup. A direct call would run before the pop-up exists.
  QMetaObject::invokeMethod(qApp, std::move(action), Qt::QueuedConnection);
}

struct ClickCounter : QWidget {
  using QWidget::QWidget;
  int Presses = 0;
  void mousePressEvent(QMouseEvent*) override { ++Presses; }
};

TEST(PopupPanel, PlacementKeepsThePopupInTheWorkArea) {
  const QRect work(0, 0, 800, 600);
  const QSize size(100, 80);
  // X and Y of -1 leave the placement to the alignment. Right edges: 200 + 150 - 100 = 250;
  // centred: 200 + (150 - 100) / 2 = 225. Below the low control the pop-up would end at 580 + 80 =
  // 660, past 600, so it opens at 560 - 80 = 480. Other values count from the control's top left
  // corner: 200 + 10 and 100 + 5.
  const struct {
    const char* Name;
    QRect Control;
    TAlignment Alignment;
    int X, Y;
    QPoint Expected;
  } cases[] = {
      {"right edges aligned under the control", {200, 100, 150, 20}, taRightJustify, -1, -1, {250, 120}},
      {"left edges aligned", {200, 100, 150, 20}, taLeftJustify, -1, -1, {200, 120}},
      {"centred", {200, 100, 150, 20}, taCenter, -1, -1, {225, 120}},
      {"near the bottom it opens above", {200, 560, 150, 20}, taRightJustify, -1, -1, {250, 480}},
      {"near the right edge it moves left", {760, 100, 30, 20}, taLeftJustify, -1, -1, {700, 120}},
      {"never beyond the left and top", {-50, 10, 20, 20}, taRightJustify, -1, -1, {0, 30}},
      {"offset from the control", {200, 100, 150, 20}, taRightJustify, 10, 5, {210, 105}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TRzPopupPanel::PopupPosition(c.Control, size, c.Alignment, c.X, c.Y, work), c.Expected);
  }
}

struct PopupFixture : ::testing::Test {
  FocusWindow window;
  QLineEdit* control = new QLineEdit(&window);
  ClickCounter* outside = new ClickCounter(&window);
  TRzPopupPanel* panel = new TRzPopupPanel(&window);
  // Created before the enabled edit, so that a search for the first child that can take keys has
  // one to skip.
  QLineEdit* disabledChild = new QLineEdit(panel);
  QLineEdit* child = new QLineEdit(panel);
  bool shownCorrectly = false;

  PopupFixture() {
    control->setGeometry(100, 20, 120, 21);
    outside->setGeometry(10, 100, 50, 50);
    disabledChild->setGeometry(4, 4, 60, 21);
    disabledChild->setEnabled(false);
    child->setGeometry(4, 30, 60, 21);
    control->show();
    outside->show();
    // The control holds the focus before each pop-up, which lets the tests check that it returns
    // there.
    control->setFocus();
  }
};

TEST_F(PopupFixture, ShowsTheChildrenUnderTheControlAndReturnsThem) {
  bool popupFired = false, closeFired = false;
  panel->OnPopup = [&](QObject*) { popupFired = true; };
  panel->OnClose = [&](QObject*) { closeFired = true; };
  WhenShown([this] {
    TRzPopup* popup = panel->PopupWindow();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(panel->Active());
    EXPECT_EQ(child->parentWidget(), popup);
    EXPECT_EQ(child->geometry(), QRect(4, 30, 60, 21));
    EXPECT_EQ(popup->Target(), child);
    // Right edges line up under the control.
    const QRect c(control->mapToGlobal(QPoint(0, 0)), control->size());
    // Both sides are in screen coordinates. QRect's bottom() is the last row inside the rectangle,
    // so one more is the first row beneath the control.
    EXPECT_EQ(popup->geometry().right(), c.right());
    EXPECT_EQ(popup->geometry().top(), c.bottom() + 1);
    EXPECT_FALSE(panel->Popup(control));  // already active
    // Keys go to the first enabled child.
    QTest::keyClicks(control, QStringLiteral("ab"));
    // The first two keys were sent to the control and this one to the pop-up itself; all three
    // must arrive in the child, giving "abc".
    QTest::keyClick(popup, Qt::Key_C);
    // Ends the loop as accepted, so the Popup call below returns true.
    panel->Close(child);
  });
  EXPECT_TRUE(panel->Popup(control));
  EXPECT_TRUE(popupFired && closeFired);
  EXPECT_EQ(child->text(), QStringLiteral("abc"));
  EXPECT_TRUE(control->text().isEmpty());
  EXPECT_FALSE(panel->Active());
  EXPECT_EQ(child->parentWidget(), panel);
  // QWidget::setParent hides the widget it moves, so a child that came back must have been shown
  // again.
  EXPECT_FALSE(child->isHidden());
  EXPECT_TRUE(disabledChild->parentWidget() == panel);
  EXPECT_TRUE(control->hasFocus());  // the focus comes back
}

TEST_F(PopupFixture, OutsideClickCancelsAndReachesNothing) {
  WhenShown([this] { QTest::mouseClick(outside, Qt::LeftButton, {}, QPoint(5, 5)); });
  EXPECT_FALSE(panel->Popup(control));
  EXPECT_EQ(outside->Presses, 0);
  // The same click once the pop-up is gone does arrive, which proves that the pop-up swallowed the
  // first one.
  QTest::mouseClick(outside, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(outside->Presses, 1);
}

TEST_F(PopupFixture, ClickInsideTheChildrenKeepsItOpen) {
  WhenShown([this] {
    QTest::mouseClick(child, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(panel->Active());
    // Queued once more from inside the loop, so Esc comes in a later turn, after the click has
    // been dealt with. It is Esc that makes Popup return false.
    WhenShown([this] { QTest::keyClick(child, Qt::Key_Escape); });
  });
  EXPECT_FALSE(panel->Popup(control));
}

TEST_F(PopupFixture, EscCancels) {
  WhenShown([this] { QTest::keyClick(panel->PopupWindow(), Qt::Key_Escape); });
  EXPECT_FALSE(panel->Popup(control));
  EXPECT_FALSE(panel->Active());
}

TEST_F(PopupFixture, CleanUpAlsoWhenAHandlerRaises) {
  bool closeFired = false;
  // No action is queued here, because the exception alone ends Popup. One left in the queue would
  // run during the second Popup below.
  panel->OnPopup = [](QObject*) { throw Exception(QStringLiteral("no pop-up")); };
  panel->OnClose = [&closeFired](QObject*) { closeFired = true; };
  EXPECT_THROW(panel->Popup(control), Exception);
  EXPECT_TRUE(closeFired);
  EXPECT_FALSE(panel->Active());
  EXPECT_EQ(child->parentWidget(), panel);

  panel->OnPopup = nullptr;
  panel->OnClose = [](QObject*) { throw Exception(QStringLiteral("closing failed")); };
  WhenShown([this] { panel->Close(); });
  EXPECT_THROW(panel->Popup(control), Exception);
  EXPECT_FALSE(panel->Active());
  EXPECT_EQ(child->parentWidget(), panel);
  EXPECT_TRUE(control->hasFocus());
}

// A handler run while the pop-up shows may free the panel, or the window holding it: the pop-up ends as
// cancelled (even when closed as accepted just before), the children shown go with the panel, and
// nothing freed is touched.
TEST_F(PopupFixture, FreeingThePanelWhileItShowsCancels) {
  // Turns null by itself when the edit is destroyed.
  const QPointer<QLineEdit> shownChild(child);
  bool closeFired = false;
  panel->OnClose = [&closeFired](QObject*) { closeFired = true; };
  // The action sets the member to null, so the call goes through a copy of the pointer.
  TRzPopupPanel* freed = panel;
  WhenShown([this] {
    panel->Close();
    delete panel;
    panel = nullptr;
  });
  EXPECT_FALSE(freed->Popup(control));
  EXPECT_FALSE(closeFired) << "the freed panel's handler is gone with it";
  // Carries out pending deleteLater calls at once; without a running loop they would still be
  // waiting when the child is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(shownChild.isNull());
  EXPECT_TRUE(control->hasFocus());
}

TEST(PopupPanel, FreeingTheWindowWhileThePopupShowsCancels) {
  // On the heap, since the action deletes it together with the control and the panel it owns.
  // Nothing of the three may be used after Popup returns.
  auto* form = new FocusWindow;
  auto* control = new QLineEdit(form);
  auto* panel = new TRzPopupPanel(form);
  new QLineEdit(panel);
  control->show();
  WhenShown([form] { delete form; });
  EXPECT_FALSE(panel->Popup(control));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(PopupFixture, PictureOfAPopup) {
  WhenShown([this] {
    child->setText(QStringLiteral("inside"));
    tavrino::test::SavePicture(*panel->PopupWindow(), QStringLiteral("popup.png"));
    panel->Close();
  });
  EXPECT_TRUE(panel->Popup(control));
}

}  // namespace
