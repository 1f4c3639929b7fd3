#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <stdexcept>

#include "../base/controlwindow.h"
#include "../base/focuswindow.h"
#include "../base/popuprelease.h"
#include "../base/widgetimage.h"
#include "controls/base/colormath.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/radiobutton.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {
namespace {

using test::PixelAt;

// Three buttons and an edit on an active window; each button counts its clicks.
class ButtonTest : public ::testing::Test {
 protected:
  ButtonTest() {
    for (int i = 0; i < 3; ++i) {
      auto* b = new TRzButton(&Window);
      b->setGeometry(10 + 90 * i, 10, 75, 25);
      b->SetCaption(QStringLiteral("Button %1").arg(i));
      b->OnClick = [this, i](QObject*) { ++Clicks[i]; };
      Buttons[i] = b;
    }
    Edit = new QLineEdit(&Window);
    Edit->setGeometry(10, 60, 80, 21);
  }
  void Show() {
    Window.Show();
    QCoreApplication::processEvents();
  }
  void ClickAt(TRzButton* b, QPoint p = {20, 10}) { QTest::mouseClick(b, Qt::LeftButton, {}, p); }
  void ResetClicks() { Clicks[0] = Clicks[1] = Clicks[2] = 0; }

  test::ControlWindow Window;
  TRzButton* Buttons[3];
  int Clicks[3] = {0, 0, 0};
  QLineEdit* Edit;
};

TEST_F(ButtonTest, DownLatchesOnlyInAGroup) {
  Show();
  TRzButton& a = *Buttons[0];
  TRzButton& b = *Buttons[1];
  a.SetDown(true);
  EXPECT_FALSE(a.Down());
  EXPECT_EQ(a.State(), bsUp);

  a.SetGroupIndex(1);
  b.SetGroupIndex(1);
  ClickAt(&a);
  EXPECT_TRUE(a.Down());
  EXPECT_EQ(a.State(), bsExclusive);
  ClickAt(&a);  // the last down button of the group stays down
  EXPECT_TRUE(a.Down());
  ClickAt(&b);
  EXPECT_TRUE(b.Down());
  EXPECT_FALSE(a.Down());
  EXPECT_EQ(a.State(), bsUp);
  EXPECT_EQ(Clicks[0], 2);
  EXPECT_EQ(Clicks[1], 1);

  // The group takes AllowAllUp from the button that last went down or changed it.
  b.SetAllowAllUp(true);
  EXPECT_TRUE(a.AllowAllUp());
  ClickAt(&b);
  EXPECT_FALSE(b.Down());
  // Buttons of another parent are of another group.
  QWidget other(&Window);
  auto* stranger = new TRzButton(&other);
  stranger->SetGroupIndex(1);
  stranger->SetDown(true);
  a.SetDown(true);
  EXPECT_TRUE(stranger->Down());
}

// A button latches only in a group: one that leaves its group while down goes up, or its face would stay
// pressed with no click able to release it.
TEST_F(ButtonTest, LeavingTheGroupReleasesALatchedButton) {
  Show();
  TRzButton& a = *Buttons[0];
  a.SetHotTrack(true);
  a.SetGroupIndex(1);
  a.SetDown(true);
  a.SetGroupIndex(0);
  EXPECT_FALSE(a.Down());
  EXPECT_EQ(a.State(), bsUp);
  ClickAt(&a);
  EXPECT_FALSE(a.Down());
  EXPECT_EQ(Clicks[0], 1);
}

TEST_F(ButtonTest, DefaultButtonFollowsTheFocus) {
  Buttons[0]->SetDefault(true);
  Buttons[2]->SetDefault(true);
  Buttons[2]->SetCancel(true);
  Show();
  Edit->setFocus();
  EXPECT_TRUE(Buttons[0]->Active());
  EXPECT_FALSE(Buttons[1]->Active());
  EXPECT_TRUE(Buttons[2]->Active());
  // Each default button reacts when the key reaches it; the window offers it to the first.
  EXPECT_TRUE(Buttons[2]->DialogKey(Qt::Key_Return, Qt::NoModifier));
  EXPECT_EQ(Clicks[2], 1);
  QTest::keyClick(Edit, Qt::Key_Return);
  EXPECT_EQ(Clicks[0], 1);
  EXPECT_EQ(Clicks[2], 1);

  // A focused button is the only active one.
  Buttons[1]->setFocus();
  EXPECT_FALSE(Buttons[0]->Active());
  EXPECT_TRUE(Buttons[1]->Active());
  EXPECT_FALSE(Buttons[2]->Active());
  ResetClicks();
  QTest::keyClick(Buttons[1], Qt::Key_Return);
  EXPECT_EQ(Clicks[1], 1);
  EXPECT_EQ(Clicks[0] + Clicks[2], 0);

  // Escape presses the Cancel button; Enter with Shift or Ctrl presses nothing.
  Edit->setFocus();
  ResetClicks();
  QTest::keyClick(Edit, Qt::Key_Escape);
  EXPECT_EQ(Clicks[2], 1);
  for (Qt::KeyboardModifier m : {Qt::ShiftModifier, Qt::ControlModifier}) QTest::keyClick(Edit, Qt::Key_Return, m);
  EXPECT_EQ(Clicks[0], 0);

  // A disabled default button does not take the key.
  Buttons[0]->setEnabled(false);
  EXPECT_FALSE(Buttons[0]->DialogKey(Qt::Key_Return, Qt::NoModifier));
  Buttons[2]->SetDefault(false);
  EXPECT_FALSE(Buttons[2]->Active());
}

// A focused button that is disabled with nothing else left to take the focus gives the focus to the
// window: it is no longer the button of Enter and no longer wears the default button's frame, which made
// it look enabled; a Default button takes the role back. Another window taking over keeps the focused
// button as it was.
TEST_F(ButtonTest, DisabledFocusedButtonGivesUpTheDefault) {
  Buttons[2]->SetDefault(true);
  Show();
  Edit->setEnabled(false);
  Buttons[0]->setEnabled(false);
  Buttons[2]->setEnabled(false);
  Buttons[1]->setFocus();
  ASSERT_TRUE(Buttons[1]->hasFocus());
  EXPECT_FALSE(Buttons[2]->Active());

  QWidget other;
  other.setAttribute(Qt::WA_DontShowOnScreen);
  other.show();
  QApplication::setActiveWindow(&other);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Buttons[1]->Active());
  Window.Show();
  ASSERT_TRUE(Buttons[1]->hasFocus());

  Buttons[1]->setEnabled(false);
  EXPECT_EQ(Window.focusWidget(), nullptr);
  EXPECT_FALSE(Buttons[1]->Active());
  EXPECT_TRUE(Buttons[2]->Active());
  const QImage image = test::Render(Window).copy(Buttons[1]->geometry());
  image.save(test::OutputPath(QStringLiteral("button-disabled-after-focus.png")));
  EXPECT_EQ(PixelAt(image, 0, 0), ColorToRGB(clBtnHighlight));  // the plain bevel, no frame
}

// A button destroyed while it holds the focus, alone or with its window, hands the focus on without
// hearing of it as a button.
TEST_F(ButtonTest, AFocusedButtonIsDestroyedWithoutHearingTheFocusGo) {
  Show();
  for (int i : {1, 2}) {
    Buttons[i]->setFocus();
    ASSERT_TRUE(Buttons[i]->hasFocus());
    delete Buttons[i];
    Buttons[i] = nullptr;
  }
  // The one left still follows the focus.
  Buttons[0]->setFocus();
  EXPECT_TRUE(Buttons[0]->Active());
}

// A dialog owned by the window keeps its own default button when a button of the window changes its
// Default: each window follows its own focus.
TEST_F(ButtonTest, DefaultOfAnotherWindowIsLeftAlone) {
  Show();
  Buttons[1]->setFocus();
  QDialog dialog(&Window);
  dialog.setAttribute(Qt::WA_DontShowOnScreen);
  auto* ok = new TRzButton(&dialog);
  ok->SetDefault(true);
  int okClicks = 0;
  ok->OnClick = [&](QObject*) { ++okClicks; };
  auto* edit = new QLineEdit(&dialog);
  edit->move(0, 40);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  edit->setFocus();
  ASSERT_TRUE(ok->Active());

  for (bool value : {true, false}) {
    Buttons[0]->SetDefault(value);
    EXPECT_TRUE(ok->Active());
  }
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(okClicks, 1);
}

TEST_F(ButtonTest, PressTracksTheMouse) {
  Show();
  TRzButton* b = Buttons[0];
  const struct {
    const char* Name;
    std::vector<QPoint> Moves;
    QPoint Release;
    int Clicks;
  } cases[] = {
      {"released inside", {}, {20, 10}, 1},
      {"released outside", {{90, 10}}, {90, 10}, 0},
      {"back inside before release", {{90, 10}, {20, 10}}, {20, 10}, 1},
      {"released on the row below", {{20, 25}}, {20, 25}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetClicks();
    QTest::mousePress(b, Qt::LeftButton, {}, {20, 10});
    for (QPoint p : c.Moves) {
      QMouseEvent move(QEvent::MouseMove, p, b->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(b, &move);
    }
    QTest::mouseRelease(b, Qt::LeftButton, {}, c.Release);
    EXPECT_EQ(Clicks[0], c.Clicks);
  }
}

TEST_F(ButtonTest, SpaceBarPressesTheFocusedButton) {
  Show();
  Buttons[1]->setFocus();
  QTest::keyPress(Buttons[1], Qt::Key_Space);
  EXPECT_EQ(Clicks[1], 0);
  QTest::keyRelease(Buttons[1], Qt::Key_Space);
  EXPECT_EQ(Clicks[1], 1);
}

TEST_F(ButtonTest, AcceleratorClicks) {
  Buttons[1]->SetCaption(QStringLiteral("&Open"));
  Show();
  Edit->setFocus();
  QTest::keyClick(Edit, Qt::Key_O, Qt::AltModifier);
  EXPECT_EQ(Clicks[1], 1);
}

// Exposes the state a running click leaves for descendants.
class ProbeButton : public TRzButton {
 public:
  using TRzButton::ClickCompleted;
  bool Clicking() const { return FClicking; }
  bool ShowsPressed() const { return FShowDownVersion || FDragging; }
  bool KeyWasPressed() const { return FKeyWasPressed; }
};

TEST_F(ButtonTest, ClickStateEndsWhenTheHandlerThrows) {
  ProbeButton probe;
  probe.SetCancel(true);
  probe.SetDropDownOnEnter(false);
  std::vector<std::pair<bool, bool>> seen;
  probe.OnClick = [&](QObject*) {
    seen.emplace_back(probe.Clicking(), probe.KeyWasPressed());
    throw std::runtime_error("handler failed");
  };
  probe.setAttribute(Qt::WA_DontShowOnScreen);
  probe.show();
  EXPECT_THROW(probe.ClickCompleted(), std::runtime_error);
  EXPECT_FALSE(probe.Clicking());
  EXPECT_THROW(probe.DialogKey(Qt::Key_Escape, Qt::NoModifier), std::runtime_error);
  EXPECT_FALSE(probe.KeyWasPressed());
  EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));
}

// Counts the mouse events that reach a widget.
struct MouseCount : QWidget {
  using QWidget::QWidget;
  int Events = 0;
  void mousePressEvent(QMouseEvent* event) override { ++Events, event->accept(); }
  void mouseMoveEvent(QMouseEvent* event) override { ++Events, event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { ++Events, event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { ++Events, event->accept(); }
};

// Pressing, dragging and releasing any mouse button on a button or a check box is theirs alone: a parent that acts
// on the mouse hears nothing of it.
TEST(ButtonPress, TheMouseOverAButtonStaysWithIt) {
  test::ControlWindow window;
  auto* parent = new MouseCount(&window);
  parent->setGeometry(0, 0, 300, 200);
  parent->setMouseTracking(true);
  auto* button = new TRzButton(parent);
  button->setGeometry(10, 10, 75, 25);
  auto* check = new TRzCheckBox(parent);
  check->setGeometry(10, 50, 100, 17);
  check->SetCaption(QStringLiteral("Check"));
  int clicks[2] = {0, 0};
  button->OnClick = [&](QObject*) { ++clicks[0]; };
  check->OnClick = [&](QObject*) { ++clicks[1]; };
  window.Show();
  for (QWidget* control : std::initializer_list<QWidget*>{button, check}) {
    for (Qt::MouseButton which : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
      QTest::mousePress(control, which, {}, {5, 5});
      QMouseEvent move(QEvent::MouseMove, QPointF(8, 6), control->mapToGlobal(QPointF(8, 6)), Qt::NoButton, which,
                       {});
      QApplication::sendEvent(control, &move);
      QTest::mouseRelease(control, which, {}, {8, 6});
      QTest::mouseDClick(control, which, {}, {8, 6});
      QTest::mouseRelease(control, which, {}, {8, 6});
    }
  }
  EXPECT_EQ(parent->Events, 0);
  EXPECT_EQ(clicks[0], 2) << "the left button clicks, also the second press of a double click";
  EXPECT_EQ(clicks[1], 2);
}

// A button disabled or hidden while the mouse holds it never sees the release: it must not come back
// pressed, nor click on a later release.
TEST(ButtonPress, DisabledOrHiddenWhileHeldComesBackUp) {
  for (const auto& c : test::TakeAwayWays()) {
    SCOPED_TRACE(c.Name);
    test::ControlWindow window;
    auto* probe = new ProbeButton;
    probe->setParent(&window);
    int clicks = 0;
    probe->OnClick = [&](QObject*) { ++clicks; };
    window.Show();
    QTest::mousePress(probe, Qt::LeftButton, {}, {10, 10});
    ASSERT_TRUE(probe->ShowsPressed());
    c.Take(*probe);
    c.Give(*probe);
    EXPECT_FALSE(probe->ShowsPressed());
    QTest::mouseRelease(probe, Qt::LeftButton, {}, {10, 10});
    EXPECT_EQ(clicks, 0);
  }
}

// The mouse as the window system gives it to the window: Qt hands every press and release to the control
// that a button still held went down on, wherever they are.
struct WindowMouse {
  QWindow* Window;
  void Press(Qt::MouseButton b, QPoint at) { QTest::mousePress(Window, b, {}, at); }
  void Release(Qt::MouseButton b, QPoint at) { QTest::mouseRelease(Window, b, {}, at); }
};

// The pressed state any button of the common base keeps for itself.
struct PressedState : TRzCustomButton {
  static bool Of(const TRzCustomButton& b) {
    return b.*(&PressedState::FDragging) || b.*(&PressedState::FShowDownVersion);
  }
};

// The buttons built on the common base, each with its clicks counted.
struct CountedControls {
  test::ControlWindow Window;
  std::vector<TRzCustomButton*> Controls;
  std::vector<int> Clicks = std::vector<int>(3);
  QWidget* Page = new QWidget(&Window);
  QLineEdit* Edit = new QLineEdit(&Window);
  CountedControls() {
    Page->setGeometry(0, 0, 150, 150);
    Controls = {new TRzButton(Page), new TRzCheckBox(Page), new TRzRadioButton(Page)};
    for (size_t i = 0; i < Controls.size(); ++i) {
      Controls[i]->setGeometry(10, 10 + 40 * int(i), 100, 25);
      Controls[i]->SetCaption(QStringLiteral("Control"));
      Controls[i]->OnClick = [this, i](QObject*) { ++Clicks[i]; };
    }
    Edit->setGeometry(200, 150, 80, 21);
    Window.Show();
  }
};

// Only the left button's press on the control and its release there click: a right release does not end a
// left press, and a left press outside that Qt hands over because the right button went down on the
// control first presses nothing.
TEST(ButtonPress, OnlyTheLeftButtonPressedOnTheControlClicks) {
  CountedControls form;
  WindowMouse mouse{form.Window.windowHandle()};
  for (size_t i = 0; i < form.Controls.size(); ++i) {
    const QPoint on = form.Controls[i]->geometry().center(), outside(300, 250);
    mouse.Press(Qt::RightButton, on);
    mouse.Press(Qt::LeftButton, outside);
    mouse.Release(Qt::RightButton, on);
    mouse.Release(Qt::LeftButton, outside);
    EXPECT_EQ(form.Clicks[i], 0) << "a right release after a left press outside, control " << i;
    mouse.Press(Qt::LeftButton, on);
    mouse.Press(Qt::RightButton, on);
    mouse.Release(Qt::RightButton, on);
    EXPECT_EQ(form.Clicks[i], 0) << "a right release while the left is held, control " << i;
    mouse.Release(Qt::LeftButton, on);
    EXPECT_EQ(form.Clicks[i], 1) << "the left release, control " << i;
  }
}

// A control hidden, or on a page turned away (by its accelerator), while the right button it was pressed
// with is held takes no left press that Qt still hands it: it neither takes the focus nor clicks.
TEST(ButtonPress, AHiddenControlTakesNoPressHandedToIt) {
  CountedControls form;
  WindowMouse mouse{form.Window.windowHandle()};
  const QPoint elsewhere = form.Edit->geometry().center();
  for (bool wholePage : {false, true})
    for (size_t i = 0; i < form.Controls.size(); ++i) {
      TRzCustomButton* control = form.Controls[i];
      QWidget* hidden = wholePage ? form.Page : control;
      form.Edit->setFocus();
      mouse.Press(Qt::RightButton, control->geometry().center());
      hidden->hide();
      mouse.Press(Qt::LeftButton, elsewhere);
      EXPECT_NE(QApplication::focusWidget(), control) << "control " << i << (wholePage ? " on its page" : "");
      mouse.Release(Qt::LeftButton, elsewhere);
      mouse.Release(Qt::RightButton, elsewhere);
      hidden->show();
      EXPECT_EQ(form.Clicks[i], 0) << "control " << i << (wholePage ? " on its page" : "");
    }
}

// A pop-up that opens while the left button holds a control takes the release: the control comes back
// up, and a later right click does not finish the press.
TEST(ButtonPress, APopupTakingTheReleaseEndsThePress) {
  CountedControls form;
  WindowMouse mouse{form.Window.windowHandle()};
  for (size_t i = 0; i < form.Controls.size(); ++i) {
    TRzCustomButton* control = form.Controls[i];
    const QPoint on = control->geometry().center();
    test::PressWhileAPopupTakesTheRelease(form.Window, on);
    EXPECT_FALSE(PressedState::Of(*control)) << "control " << i;
    mouse.Press(Qt::RightButton, on);
    mouse.Release(Qt::RightButton, on);
    EXPECT_EQ(form.Clicks[i], 0) << "control " << i;
  }
}

// A modal window that opens while the left button holds a control (a message shown meanwhile) blocks its
// window, which then hears no release: the control comes back up and a later right click does not finish the press.
TEST(ButtonPress, AModalWindowTakingTheReleaseEndsThePress) {
  CountedControls form;
  WindowMouse mouse{form.Window.windowHandle()};
  for (size_t i = 0; i < form.Controls.size(); ++i) {
    TRzCustomButton* control = form.Controls[i];
    const QPoint on = control->geometry().center();
    test::PressWhileAModalTakesTheRelease(form.Window, on);
    EXPECT_FALSE(PressedState::Of(*control)) << "control " << i;
    mouse.Press(Qt::RightButton, on);
    mouse.Release(Qt::RightButton, on);
    EXPECT_EQ(form.Clicks[i], 0) << "control " << i;
  }
}

TEST(ButtonDialog, ModalResultEndsTheDialog) {
  QDialog dialog;
  dialog.setAttribute(Qt::WA_DontShowOnScreen);
  auto* ok = new TRzButton(&dialog);
  ok->SetModalResult(2);
  auto* keep = new TRzButton(&dialog);
  keep->SetModalResult(1);
  keep->OnClick = [&](QObject*) { dialog.setResult(0); };  // the handler keeps the dialog open
  QTimer::singleShot(0, &dialog, [&] {
    keep->Click();
    EXPECT_TRUE(dialog.isVisible());
    ok->Click();
  });
  EXPECT_EQ(dialog.exec(), 2);
}

// Faces drawn on a parent of a known colour.
class ButtonPaintTest : public ::testing::Test {
 protected:
  ButtonPaintTest() {
    Parent = new test::ControlWindow;
    Parent->setAutoFillBackground(true);
    QPalette pal = Parent->palette();
    pal.setColor(QPalette::Window, ToQColor(kParent));
    Parent->setPalette(pal);
    Edit = new QLineEdit(Parent);  // takes the focus first
    Edit->setGeometry(100, 10, 50, 21);
    Button = new TRzButton(Parent);
    Button->setGeometry(10, 10, 75, 25);
    Parent->Show();
  }
  ~ButtonPaintTest() override { delete Parent; }
  // What the parent shows where the button is.
  QImage Picture(const char* name) {
    QImage image(Button->size(), QImage::Format_RGB32);
    Parent->render(&image, {}, QRegion(Button->geometry()));
    image.save(test::OutputPath(QString::fromLatin1(name)));
    return image;
  }
  static constexpr TColor kParent = 0x00507090;
  test::ControlWindow* Parent;
  QLineEdit* Edit;
  TRzButton* Button;
};

TEST_F(ButtonPaintTest, HotTrackRingsAndRoundedCorners) {
  Button->SetHotTrack(true);
  Button->SetFrameColor(clRed);
  const QImage image = Picture("button-hottrack.png");
  const TColor dark = DarkenColor(clBtnFace, 20), light = LightenColor(clBtnFace, 20);
  // The parent has no Color property: the ring shades the button face.
  EXPECT_EQ(PixelAt(image, 0, 0), kParent);  // a corner
  EXPECT_EQ(PixelAt(image, 1, 0), kParent);
  EXPECT_EQ(PixelAt(image, 1, 1), ColorToRGB(dark));
  EXPECT_EQ(PixelAt(image, 0, 12), ColorToRGB(dark));
  EXPECT_EQ(PixelAt(image, 74, 12), ColorToRGB(light));
  EXPECT_EQ(PixelAt(image, 73, 23), ColorToRGB(light));
  // The inner frame leaves its corners open.
  EXPECT_EQ(PixelAt(image, 1, 12), ColorToRGB(clRed));
  EXPECT_EQ(PixelAt(image, 30, 1), ColorToRGB(clRed));
  EXPECT_NE(PixelAt(image, 1, 1), ColorToRGB(clRed));
  EXPECT_NE(PixelAt(image, 2, 2), ColorToRGB(clRed));

  Button->setEnabled(false);
  const QImage disabled = Picture("button-hottrack-disabled.png");
  for (QPoint p : {QPoint(0, 12), QPoint(1, 1), QPoint(74, 12), QPoint(30, 0)}) {
    SCOPED_TRACE(p.x());
    EXPECT_EQ(PixelAt(disabled, p.x(), p.y()), ColorToRGB(clBtnFace));  // no ring: the parent's colour
  }
  EXPECT_EQ(PixelAt(disabled, 1, 12), ColorToRGB(LightenColor(clBtnShadow, 30)));
}

TEST_F(ButtonPaintTest, DownPatternOfALatchedButton) {
  Button->SetGroupIndex(1);
  Button->SetColor(0x00C0C0C0);
  Button->SetDown(true);
  const QImage image = Picture("button-down-pattern.png");
  // Inside the lowered border: gray where column and row have the same parity.
  for (QPoint p : {QPoint(10, 10), QPoint(11, 11), QPoint(30, 4)}) EXPECT_EQ(PixelAt(image, p.x(), p.y()), clGray);
  for (QPoint p : {QPoint(11, 10), QPoint(10, 11)}) EXPECT_EQ(PixelAt(image, p.x(), p.y()), 0x00C0C0C0);
  Button->SetColor(clBtnFace);
  const QImage face = Picture("button-down-pattern-face.png");
  EXPECT_EQ(PixelAt(face, 10, 10), clSilver);
  EXPECT_EQ(PixelAt(face, 11, 10), ColorToRGB(clBtnFace));
}

TEST_F(ButtonPaintTest, ClassicFaces) {
  const QImage up = Picture("button-normal.png");
  EXPECT_EQ(PixelAt(up, 0, 0), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelAt(up, 74, 24), ColorToRGB(cl3DDkShadow));
  Button->setFocus();
  const QImage focused = Picture("button-focused.png");
  EXPECT_EQ(PixelAt(focused, 0, 0), ColorToRGB(clWindowFrame));
  EXPECT_EQ(PixelAt(focused, 5, 4), ColorToRGB(clBlack));  // the dotted focus rectangle
  QTest::mousePress(Button, Qt::LeftButton, {}, {20, 10});
  const QImage pressed = Picture("button-pressed.png");
  EXPECT_EQ(PixelAt(pressed, 0, 0), ColorToRGB(clBtnText));
  EXPECT_EQ(PixelAt(pressed, 1, 1), ColorToRGB(clBtnShadow));
  QTest::mouseRelease(Button, Qt::LeftButton, {}, {20, 10});
  Button->SetColor(0x0080C0FF);
  const QImage colored = Picture("button-colored.png");
  EXPECT_EQ(PixelAt(colored, 30, 6), 0x0080C0FF);
}

TEST_F(ButtonPaintTest, CaptionStyles) {
  Button->SetCaption(QStringLiteral("Shadow"));
  Button->SetTextStyle(tsShadow);
  Button->SetTextShadowColor(clRed);
  const QImage shadow = Picture("button-caption-shadow.png");
  bool red = false;
  for (int y = 0; y < shadow.height(); ++y)
    for (int x = 0; x < shadow.width(); ++x) red = red || PixelAt(shadow, x, y) == clRed;
  EXPECT_TRUE(red);

  // A right-aligned caption keeps the shadow's room from the right edge in every style.
  Button->SetCaption(QStringLiteral("W"));
  Button->SetTextStyle(tsNormal);
  Button->SetAlignment(taRightJustify);
  const QImage right = Picture("button-caption-right.png");
  int rightmost = -1;
  for (int y = 0; y < right.height(); ++y)
    for (int x = 0; x < right.width(); ++x)
      if (PixelAt(right, x, y) == ColorToRGB(clWindowText) && x < 70) rightmost = std::max(rightmost, x);
  EXPECT_LE(rightmost, 75 - 5 - 2 - 1);
  EXPECT_GE(rightmost, 75 - 5 - 2 - 4);
}

}  // namespace
}  // namespace tavrino::rz
