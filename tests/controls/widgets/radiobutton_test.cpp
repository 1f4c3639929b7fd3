/*
 * Checks how radio buttons sharing a parent exclude one another, and how mouse, keyboard focus and
 * accelerators check them. Buttons are grouped by parent widget alone, so the one on the second
 * panel serves as a control that must stay unaffected. State can be set before the window is
 * shown, but the tests that send mouse or key events call Show first. The last test reads single
 * pixels of the drawn glyph.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "../base/controlwindow.h"
#include "../base/widgetimage.h"
#include "controls/widgets/radiobutton.h"

namespace tavrino::rz {
namespace {

using test::PixelAt;

// Three radio buttons on one panel, one on another, and an edit before them in the tab order.
class RadioButtonTest : public ::testing::Test {
 protected:
  RadioButtonTest() {
    Edit = new QLineEdit(&Window);
    Edit->setGeometry(10, 10, 80, 21);
    First = new QWidget(&Window);
    First->setGeometry(0, 40, 200, 100);
    Second = new QWidget(&Window);
    Second->setGeometry(200, 40, 200, 100);
    for (int i = 0; i < 3; ++i) {
      Radios[i] = new TRzRadioButton(First);
      Radios[i]->move(5, 5 + 25 * i);
      // The ampersand makes the digit an accelerator: i = 1 gives "Option &2", reached with Alt+2.
      Radios[i]->SetCaption(QStringLiteral("Option &%1").arg(i + 1));
      Radios[i]->OnClick = [this, i](QObject*) { ++Clicks[i]; };
    }
    Stranger = new TRzRadioButton(Second);
    Stranger->SetCaption(QStringLiteral("Elsewhere"));
  }
  void Show() {
    Window.Show();
    // Delivers the events that showing the window has posted, so that focus and input work from
    // here on.
    QCoreApplication::processEvents();
  }
  std::vector<bool> Checked() const {
    // The three siblings in order, then the button on the other panel.
    return {Radios[0]->Checked(), Radios[1]->Checked(), Radios[2]->Checked(), Stranger->Checked()};
  }

  test::ControlWindow Window;
  QLineEdit* Edit;
  QWidget* First;
  QWidget* Second;
  TRzRadioButton* Radios[3];
  TRzRadioButton* Stranger;
  int Clicks[3] = {0, 0, 0};
};

TEST_F(RadioButtonTest, CheckingOneUnchecksItsSiblingsOnly) {
  Stranger->SetChecked(true);
  Radios[0]->SetChecked(true);
  Radios[2]->SetChecked(true);
  EXPECT_EQ(Checked(), (std::vector<bool>{false, false, true, true}));
  // Counted when it was checked; losing the check to the third button adds no click.
  EXPECT_EQ(Clicks[0], 1);
  EXPECT_EQ(Clicks[2], 1);
  Radios[2]->SetChecked(true);
  EXPECT_EQ(Clicks[2], 1);
  // Only the checked one is a tab stop.
  EXPECT_EQ(Radios[2]->focusPolicy(), Qt::StrongFocus);
  // StrongFocus includes Tab, ClickFocus does not, so Tab enters the group at its checked button.
  EXPECT_EQ(Radios[0]->focusPolicy(), Qt::ClickFocus);

  Show();
  QTest::mouseClick(Radios[1], Qt::LeftButton, {}, {5, 5});
  EXPECT_EQ(Checked(), (std::vector<bool>{false, true, false, true}));
  // A click on the button already checked neither unchecks it nor counts again.
  QTest::mouseClick(Radios[1], Qt::LeftButton, {}, {5, 5});
  EXPECT_EQ(Clicks[1], 1);
}

TEST_F(RadioButtonTest, ReadOnlySpreadsToTheSiblings) {
  Show();
  Radios[1]->SetReadOnly(true);
  EXPECT_TRUE(Radios[0]->ReadOnly());
  EXPECT_TRUE(Radios[2]->ReadOnly());
  EXPECT_FALSE(Stranger->ReadOnly());
  QTest::mouseClick(Radios[0], Qt::LeftButton, {}, {5, 5});
  // Focus arriving by keyboard would normally check the button; read-only has to stop that as well
  // as the click.
  Radios[2]->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(Checked(), (std::vector<bool>{false, false, false, false}));
  // Switched off through another button than the one that switched it on: the siblings share the
  // state both ways.
  Radios[0]->SetReadOnly(false);
  EXPECT_FALSE(Radios[1]->ReadOnly());
}

TEST_F(RadioButtonTest, KeyboardFocusChecks) {
  Radios[1]->SetChecked(true);
  Show();
  Edit->setFocus();
  QTest::keyClick(Edit, Qt::Key_Tab);
  EXPECT_TRUE(Radios[1]->hasFocus());  // the unchecked ones are no tab stops
  QTest::keyClick(Radios[1], Qt::Key_Down);
  EXPECT_TRUE(Radios[2]->hasFocus());
  EXPECT_EQ(Checked(), (std::vector<bool>{false, false, true, false}));
  // Down on the last button wraps round to the first, and Up on the first goes back to the last.
  QTest::keyClick(Radios[2], Qt::Key_Down);
  EXPECT_EQ(Checked(), (std::vector<bool>{true, false, false, false}));
  QTest::keyClick(Radios[0], Qt::Key_Up);
  EXPECT_TRUE(Radios[2]->Checked());
  // The accelerator focuses the button, which checks it.
  QTest::keyClick(Radios[2], Qt::Key_2, Qt::AltModifier);
  EXPECT_TRUE(Radios[1]->Checked());
  // One click from SetChecked at the start and one from the accelerator.
  EXPECT_EQ(Clicks[1], 2);
}

// A context menu opened on the press, or a drag, takes the release away from the button; focus that comes
// later by keyboard still checks it.
TEST_F(RadioButtonTest, KeyboardFocusChecksAfterAPressWhoseReleaseWentElsewhere) {
  Radios[0]->SetChecked(true);
  Show();
  // The press lands on the second button but its release goes to the edit. If the button went on
  // counting itself as pressed, it could take the later keyboard focus for the mouse's, which does
  // not check.
  QTest::mousePress(Radios[1], Qt::RightButton, {}, {5, 5});
  QTest::mouseRelease(Edit, Qt::RightButton, {}, {5, 5});
  Edit->setFocus();
  QTest::keyClick(Edit, Qt::Key_Tab);
  ASSERT_TRUE(Radios[0]->hasFocus());
  QTest::keyClick(Radios[0], Qt::Key_Down);
  ASSERT_TRUE(Radios[1]->hasFocus());
  EXPECT_EQ(Checked(), (std::vector<bool>{false, true, false, false}));
  test::SavePicture(*First, QStringLiteral("radiobutton-focused-after-lost-release.png"));
}

// The press only moves the focus; the check follows on the release, unlike focus that comes by
// keyboard.
TEST_F(RadioButtonTest, MousePressFocusesWithoutChecking) {
  Show();
  QTest::mousePress(Radios[0], Qt::LeftButton, {}, {5, 5});
  EXPECT_TRUE(Radios[0]->hasFocus());
  EXPECT_FALSE(Radios[0]->Checked());
  QTest::mouseRelease(Radios[0], Qt::LeftButton, {}, {5, 5});
  EXPECT_TRUE(Radios[0]->Checked());
  int doubles = 0;
  Radios[0]->OnDblClick = [&](QObject*) { ++doubles; };
  QTest::mouseDClick(Radios[0], Qt::LeftButton, {}, {5, 5});
  EXPECT_EQ(doubles, 1);
}

TEST_F(RadioButtonTest, ClassicRoundGlyph) {
  First->setAutoFillBackground(true);
  Radios[0]->SetColor(clYellow);
  Radios[0]->SetChecked(true);
  Show();
  // The glyph is 13 pixels wide, columns 0 to 12, and starts at row 2, so row 2 + 6 = 8 runs
  // through its middle. Going in from the left, that row meets the outer ring, the inner ring, the
  // filling and the dot. The yellow corner shows that the button's own colour reaches up to the
  // circle.
  QImage image = test::Render(*Radios[0]);
  // The glyph lies at (0, 2).
  EXPECT_EQ(PixelAt(image, 0, 2), clYellow);                       // outside the circle
  EXPECT_EQ(PixelAt(image, 0, 2 + 6), ColorToRGB(clBtnShadow));    // outer ring, left
  EXPECT_EQ(PixelAt(image, 12, 2 + 6), ColorToRGB(clBtnHighlight));  // outer ring, right
  EXPECT_EQ(PixelAt(image, 1, 2 + 6), ColorToRGB(cl3DDkShadow));
  EXPECT_EQ(PixelAt(image, 3, 2 + 6), ColorToRGB(clWindow));
  EXPECT_EQ(PixelAt(image, 6, 2 + 6), ColorToRGB(clWindowText));  // the dot
  EXPECT_EQ(PixelAt(image, 4, 2 + 4), ColorToRGB(clWindow));       // its cut corner
  Radios[0]->setEnabled(false);
  image = test::Render(*Radios[0]);
  // Disabled, the filling takes the button face colour and the dot the shadow colour, while the
  // check stays visible.
  EXPECT_EQ(PixelAt(image, 3, 2 + 6), ColorToRGB(clBtnFace));
  EXPECT_EQ(PixelAt(image, 6, 2 + 6), ColorToRGB(clBtnShadow));
}

}  // namespace
}  // namespace tavrino::rz
