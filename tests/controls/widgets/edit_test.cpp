/*
 * Exercises the single-line edit and the memo through their public members and through synthetic
 * Qt events, then compares state, notifications and rendered pixels. Tests that move the focus put
 * the controls in a FocusWindow, while simpler ones use a bare control on the stack. Two small
 * descendants of TRzCustomEdit make protected behaviour observable: one counts drop-down calls,
 * the other refuses digits. The beep hook, the message list and the clipboard are shared by the
 * whole process, so tests set or clear them before they rely on them.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "../base/focuswindow.h"
#include "virtualx11.h"
#include "../base/widgetimage.h"
#include "controls/base/beep.h"
#include "controls/base/controlerrors.h"
#include "controls/base/framecontroller.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/memo.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::FocusWindow;
using tavrino::test::PixelAt;
using tavrino::test::Render;

namespace {

// An edit with the drop button a descendant asks for.
class DropEdit : public TRzCustomEdit {
 public:
  using TRzCustomEdit::TRzCustomEdit;
  using TRzCustomEdit::ClientRect;
  using TRzCustomEdit::DoDropDownSequence;
  using TRzCustomEdit::SetDropButtonVisible;
  int DropDowns = 0, CloseUps = 0;
  // Starts as bsUp, so reading bsDown later proves that DropDown ran while the button was pressed.
  TButtonState StateDuringDropDown = bsUp;
  bool ThrowInDropDown = false;

 protected:
  // Counts and records the button state before it may throw, so both values are valid even for a
  // drop-down that fails.
  void DropDown() override {
    ++DropDowns;
    StateDuringDropDown = ButtonState();
    if (ThrowInDropDown) throw Exception(QStringLiteral("drop-down failed"));
  }
  void CloseUp() override { ++CloseUps; }
};

// Counts beeps for as long as it lives. The hook captures this object's address, so the destructor
// must clear it, or a later beep would write to a dead object.
struct BeepCounter {
  int Count = 0;
  BeepCounter() {
    SetBeepHook([this] { ++Count; });
  }
  ~BeepCounter() { SetBeepHook({}); }
};

TEST(Edit, ColourFollowsTheState) {
  FocusWindow window;
  auto* edit = new TRzEdit(&window);
  auto* other = new TRzEdit(&window);
  edit->show();
  other->show();
  EXPECT_EQ(edit->Color(), clWindow);

  // The focus colour was never set apart: one colour, focused or not.
  edit->SetColor(clYellow);
  edit->setFocus();
  EXPECT_EQ(edit->Color(), clYellow);
  other->setFocus();
  EXPECT_EQ(edit->Color(), clYellow);

  // Set apart, it shows while focused only.
  edit->SetFocusColor(clAqua);
  // Now that the focus colour has been set apart, changing the normal colour must leave it alone.
  // The focus is on the other edit here, so lime shows at once after the focus leaves this one
  // again.
  edit->SetColor(clLime);
  EXPECT_EQ(edit->FocusColor(), clAqua);
  edit->setFocus();
  EXPECT_EQ(edit->Color(), clAqua);
  other->setFocus();
  EXPECT_EQ(edit->Color(), clLime);

  // Disabling shows the disabled colour without making it the normal one.
  edit->setEnabled(false);
  EXPECT_EQ(edit->Color(), clBtnFace);
  edit->setEnabled(true);
  EXPECT_EQ(edit->Color(), clLime);

  // Without focus the read-only colour shows. With focus the focus colour wins, until
  // SetReadOnlyColorOnFocus turns that precedence round.
  edit->SetReadOnly(true);
  EXPECT_EQ(edit->Color(), clInfoBk);
  edit->setFocus();
  EXPECT_EQ(edit->Color(), clAqua);
  edit->SetReadOnlyColorOnFocus(true);
  EXPECT_EQ(edit->Color(), clInfoBk);
  edit->SetReadOnly(false);
  EXPECT_EQ(edit->Color(), clAqua);
  // The edit is empty, so its middle pixel is pure background. This ties the reported Color() to
  // what is really painted.
  EXPECT_EQ(PixelAt(Render(*edit), edit->width() / 2, edit->height() / 2), ColorToRGB(clAqua));
}

// A colour the program sets is the normal colour; whatever state the control is in keeps showing its own.
template <class Control>
void ColourSetInAStateKeepsTheStateColour() {
  // One state of the control: how to enter it, how to leave it again, and the colour it must show
  // in between. The lambdas take the concrete Control, so the same table serves both the edit and
  // the memo.
  struct Case {
    const char* name;
    std::function<void(Control&)> enter, leave;
    TColor shown;
  } cases[] = {
      {"disabled", [](Control& c) { c.setEnabled(false); }, [](Control& c) { c.setEnabled(true); }, clBtnFace},
      {"read-only", [](Control& c) { c.SetReadOnly(true); }, [](Control& c) { c.SetReadOnly(false); }, clInfoBk},
      {"focused",
       [](Control& c) {
         // The focus colour has to be set apart first. Otherwise it would follow the normal
         // colour, and the focused control would rightly turn yellow.
         c.SetFocusColor(clAqua);
         c.setFocus();
       },
       [](Control& c) { c.clearFocus(); }, clAqua},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FocusWindow window;
    auto* control = new Control(&window);
    control->show();
    k.enter(*control);
    // The colour is set after the state was entered. The state colour must stay visible, both in
    // Color() and in the pixels, while yellow is only remembered.
    control->SetColor(clYellow);
    EXPECT_EQ(control->Color(), k.shown);
    EXPECT_EQ(PixelAt(Render(*control), control->width() / 2, control->height() / 2), ColorToRGB(k.shown));
    // The last part of the class name after "::" goes into the file name, which gives for example
    // TRzEdit-colour-set-while-disabled.png. That keeps the pictures of the two controls apart.
    tavrino::test::SavePicture(*control, QStringLiteral("%1-colour-set-while-%2.png")
                                             .arg(QString::fromLatin1(Control::staticMetaObject.className()).section(QStringLiteral("::"), -1), QLatin1String(k.name)));
    // Leaving the state brings out yellow, which shows that the earlier SetColor was stored as the
    // normal colour and not dropped.
    k.leave(*control);
    EXPECT_EQ(control->Color(), clYellow);
  }
}

TEST(Edit, ColourSetInAStateKeepsTheStateColour) { ColourSetInAStateKeepsTheStateColour<TRzEdit>(); }
TEST(Memo, ColourSetInAStateKeepsTheStateColour) { ColourSetInAStateKeepsTheStateColour<TRzMemo>(); }

// The modifiers must match exactly: Alt+Down and a bare F4 drop, while an additional Shift or
// Ctrl, or a missing Alt, makes the key do nothing here.
TEST(Edit, DropDownKeys) {
  const struct {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    bool Drops;
  } cases[] = {
      {"Alt+Down", Qt::Key_Down, Qt::AltModifier, true},
      {"F4", Qt::Key_F4, Qt::NoModifier, true},
      {"Alt+Shift+Down", Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier, false},
      {"Ctrl+F4", Qt::Key_F4, Qt::ControlModifier, false},
      {"Down", Qt::Key_Down, Qt::NoModifier, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    DropEdit edit;
    edit.SetDropButtonVisible(true);
    // One click of the key runs the full sequence: button down, DropDown, CloseUp, button up. That
    // is why both counters are expected to be equal and the state is bsUp afterwards.
    QTest::keyClick(&edit, c.Key, c.Modifiers);
    EXPECT_EQ(edit.DropDowns, c.Drops ? 1 : 0);
    EXPECT_EQ(edit.CloseUps, c.Drops ? 1 : 0);
    if (c.Drops) {
      EXPECT_EQ(edit.StateDuringDropDown, bsDown);
    }
    EXPECT_EQ(edit.ButtonState(), bsUp);
  }
}

TEST(Edit, DropButtonTakesTheRightOfTheFrameAreaAndIsGoneWhileReadOnly) {
  DropEdit edit;
  edit.resize(100, 21);
  edit.SetDropButtonVisible(true);
  // The right and bottom edges are exclusive. Of the width of 100, a border of 2 on either side
  // leaves 2 to 98; the button takes the last 17 (81 to 98) and the text gets 2 to 81.
  // Right-to-left mirrors this, with the button at 2 to 19.
  EXPECT_EQ(edit.DropButtonRect(), (TRect{81, 2, 98, 19}));
  EXPECT_EQ(edit.ClientRect(), (TRect{2, 2, 81, 19}));
  edit.setLayoutDirection(Qt::RightToLeft);
  EXPECT_EQ(edit.DropButtonRect(), (TRect{2, 2, 19, 19}));
  EXPECT_EQ(edit.ClientRect(), (TRect{19, 2, 98, 19}));
  // Left-to-right has to be restored because the clicks below assume the button on the right: x =
  // 90 hits it, x = 40 hits the text.
  edit.setLayoutDirection(Qt::LeftToRight);

  QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(90, 10));
  EXPECT_EQ(edit.DropDowns, 1);
  QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(40, 10));
  EXPECT_EQ(edit.DropDowns, 1);

  // Read-only takes the button away and gives its space back to the text. Neither F4 nor a click
  // on the former button spot may drop, so the count stays at 1.
  edit.SetReadOnly(true);
  EXPECT_FALSE(edit.ShowingDropButton());
  EXPECT_TRUE(edit.DropButtonRect().IsEmpty());
  EXPECT_EQ(edit.ClientRect(), (TRect{2, 2, 98, 19}));
  QTest::keyClick(&edit, Qt::Key_F4);
  QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(90, 10));
  EXPECT_EQ(edit.DropDowns, 1);
  // The request for a button outlives the read-only state, so it returns without another
  // SetDropButtonVisible call.
  edit.SetReadOnly(false);
  EXPECT_TRUE(edit.ShowingDropButton());

  // Made read-only before the button is asked for, it still shows none.
  DropEdit readOnly;
  readOnly.SetReadOnly(true);
  readOnly.SetDropButtonVisible(true);
  EXPECT_FALSE(readOnly.ShowingDropButton());
}

// The middle click pastes the X11 selection only on X11: this case runs in a child on a virtual display.
TEST(Edit, TheDropButtonTakesNoMiddleClickPaste) {
  if (!tavrino::test::OnX11()) {
    // The string is this test's own suite and test name, so renaming the test means changing it
    // here too. The parent process returns afterwards and leaves the checks to the child.
    tavrino::test::RunOnVirtualX11(QStringLiteral("Edit.TheDropButtonTakesNoMiddleClickPaste"));
    return;
  }
  DropEdit edit;
  edit.resize(100, 21);
  edit.SetDropButtonVisible(true);
  edit.show();
  edit.setText(QStringLiteral("kept"));
  // Fills the X11 primary selection, the one a middle click pastes, and not the ordinary
  // clipboard.
  QGuiApplication::clipboard()->setText(QStringLiteral("xyz"), QClipboard::Selection);
  QTest::mouseClick(&edit, Qt::MiddleButton, {}, QPoint(90, 10));
  EXPECT_EQ(edit.text(), QStringLiteral("kept"));
  EXPECT_EQ(edit.DropDowns, 0);
  // Over the text the middle click still pastes.
  QGuiApplication::clipboard()->setText(QStringLiteral("xyz"), QClipboard::Selection);
  QTest::mouseClick(&edit, Qt::MiddleButton, {}, QPoint(40, 10));
  // Looks for the pasted text anywhere, since where it lands in "kept" depends on the character
  // under x = 40 and so on the font.
  EXPECT_TRUE(edit.text().contains(QStringLiteral("xyz"))) << edit.text().toStdString();
}

// The mouse as the window system reports it to the control.
void MouseTo(QWidget* w, QPoint at) {
  // sendEvent delivers synchronously, so the control has handled the move when this returns. No
  // button is held, which makes it plain hovering and not a drag.
  QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
}
void MouseOut(QWidget* w) {
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(w, &leave);
}
// An enter event followed by a move at the same point, so the control learns both that the mouse
// is back and where it is.
void MouseIn(QWidget* w, QPoint at) {
  QEnterEvent enter(at, at, w->mapToGlobal(at));
  QApplication::sendEvent(w, &enter);
  MouseTo(w, at);
}

// Each route starts with the mouse over the text and ends in a state whose cursor shape is
// checked. Several routes change the control under a resting mouse and send no further move, so
// the change itself has to update the cursor.
TEST(Edit, PointerIsTheArrowOverTheDropButtonOnly) {
  struct Route {
    const char* What;
    // Gets the edit, a point on its button and one on its text; ends with the mouse somewhere.
    std::function<void(DropEdit&, QPoint, QPoint)> Steps;
    Qt::CursorShape Expected;
  };
  const std::vector<Route> routes = {
      {"out from the button, back over the text",
       [](DropEdit& e, QPoint button, QPoint text) {
         MouseTo(&e, button);
         MouseOut(&e);
         MouseIn(&e, text);
       },
       Qt::IBeamCursor},
      {"out from the button, back over the button",
       [](DropEdit& e, QPoint button, QPoint) {
         MouseTo(&e, button);
         MouseOut(&e);
         MouseIn(&e, button);
       },
       Qt::ArrowCursor},
      {"disabled on the button, out, enabled, back over the text",
       [](DropEdit& e, QPoint button, QPoint text) {
         MouseTo(&e, button);
         e.setEnabled(false);
         MouseOut(&e);
         e.setEnabled(true);
         MouseIn(&e, text);
       },
       Qt::IBeamCursor},
      {"read-only on and off while resting on the button, then a move on it",
       [](DropEdit& e, QPoint button, QPoint) {
         MouseTo(&e, button);
         e.SetReadOnly(true);
         e.SetReadOnly(false);
         // One pixel lower is still on the button, which is back by now, so this move must bring
         // the arrow again.
         MouseTo(&e, button + QPoint(0, 1));
       },
       Qt::ArrowCursor},
      {"read-only while resting on the button: that spot is text now",
       [](DropEdit& e, QPoint button, QPoint) {
         MouseTo(&e, button);
         e.SetReadOnly(true);
       },
       Qt::IBeamCursor},
      {"the button hidden under the resting mouse",
       [](DropEdit& e, QPoint button, QPoint) {
         MouseTo(&e, button);
         e.SetDropButtonVisible(false);
       },
       Qt::IBeamCursor},
      {"the button shown under the resting mouse",
       [](DropEdit& e, QPoint button, QPoint) {
         // Hidden before the mouse arrives, so the spot counts as text at first; showing the
         // button then has to turn the cursor into the arrow with no move.
         e.SetDropButtonVisible(false);
         MouseTo(&e, button);
         e.SetDropButtonVisible(true);
       },
       Qt::ArrowCursor},
      {"a resize takes the button away from the resting mouse",
       [](DropEdit& e, QPoint button, QPoint) {
         MouseTo(&e, button);
         // The button keeps to the right edge and moves 40 pixels away, so the old centre now lies
         // over the text.
         e.resize(e.width() + 40, e.height());
       },
       Qt::IBeamCursor},
      {"right-to-left moves the button to the other side of the resting mouse",
       [](DropEdit& e, QPoint button, QPoint) {
         MouseTo(&e, button);
         e.setLayoutDirection(Qt::RightToLeft);
       },
       Qt::IBeamCursor},
      {"right-to-left: the arrow over the button on the left",
       [](DropEdit& e, QPoint, QPoint text) {
         MouseTo(&e, text);
         e.setLayoutDirection(Qt::RightToLeft);
         // The rectangle is read again after the flip because the button has changed sides; the
         // point handed to the route was worked out for left-to-right.
         const TRect r = e.DropButtonRect();
         MouseTo(&e, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
       },
       Qt::ArrowCursor},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.What);
    FocusWindow window;
    auto* edit = new DropEdit(&window);
    // With a width of 121 the button spans 102 to 119, so its centre works out as (110, 10). The
    // point (10, 10) is well inside the text.
    edit->setGeometry(10, 10, 121, 21);
    edit->SetDropButtonVisible(true);
    edit->show();
    const TRect r = edit->DropButtonRect();
    const QPoint button((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), text(10, 10);
    // Sets a common starting point and confirms the I-beam, so that an expected arrow can only
    // come from the route itself.
    MouseIn(edit, text);
    EXPECT_EQ(edit->cursor().shape(), Qt::IBeamCursor);
    route.Steps(*edit, button, text);
    EXPECT_EQ(edit->cursor().shape(), route.Expected);
  }
}

TEST(Edit, DropDownThatRaisesStillEndsTheSequence) {
  DropEdit edit;
  edit.SetDropButtonVisible(true);
  edit.ThrowInDropDown = true;
  // Called directly: an exception must never cross the event dispatch.
  EXPECT_THROW(edit.DoDropDownSequence(), Exception);
  // The sequence has to clear its dropped-down state on the way out of an exception too, or the
  // control would go on believing its list is open.
  EXPECT_FALSE(edit.DroppedDown());
  // The button comes up with the next release.
  QTest::mouseRelease(&edit, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(edit.ButtonState(), bsUp);
}

// An edit of a descendant that refuses digits as they are typed.
class NoDigitsEdit : public TRzCustomEdit {
 public:
  using TRzCustomEdit::TRzCustomEdit;
  int Refused = 0;

 protected:
  // Accepting the event without calling the base class swallows the digit: it is neither inserted
  // nor passed on to the parent. Only the first character of the event's text is tested, so a
  // longer text starting with a letter would get through whole.
  void keyPressEvent(QKeyEvent* event) override {
    if (!event->text().isEmpty() && event->text()[0].isDigit()) {
      ++Refused;
      event->accept();
      return;
    }
    TRzCustomEdit::keyPressEvent(event);
  }
};

// What an input method commits (Chinese text, or what it passes on while on) reaches a descendant's key
// gate as typed characters do, and its composition still shows in the edit.
TEST(Edit, InputMethodTextPassesTheKeyGateOfADescendant) {
  NoDigitsEdit edit;
  edit.setText(QStringLiteral("ab"));
  edit.setCursorPosition(2);
  // Sends one input method event. The composition and the committed text travel together; from is
  // relative to the caret, and length tells how many characters the commit replaces.
  const auto send = [&](const QString& preedit, const QString& commit, int from = 0, int length = 0) {
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit, from, length);
    QApplication::sendEvent(&edit, &event);
  };
  send(QStringLiteral("zhong"), QString());
  EXPECT_EQ(edit.text(), QStringLiteral("ab")) << "a composition is not text yet";
  EXPECT_EQ(edit.displayText(), QStringLiteral("ab"));
  // The commit holds four characters: a Chinese one, 1, a character outside the basic plane, and
  // 2. Both digits are refused, which needs one key event per character, since the gate looks at
  // the first one only. The surrogate pair must stay together in a single event.
  send(QString(), QStringLiteral("\u4e2d1\U0002000B2"));
  EXPECT_EQ(edit.text(), QStringLiteral("ab\u4e2d\U0002000B"));
  EXPECT_EQ(edit.Refused, 2);
  send(QStringLiteral("wen"), QStringLiteral("\u6587"));
  EXPECT_EQ(edit.text(), QStringLiteral("ab\u4e2d\U0002000B\u6587")) << "committed while the next is composed";
  // From -1 with length 1 covers the character just before the caret, so X takes the place of the
  // one committed last.
  send(QString(), QStringLiteral("X"), -1, 1);
  EXPECT_EQ(edit.text(), QStringLiteral("ab\u4e2d\U0002000BX")) << "a commit that replaces text before the caret";
  // Here the replacement is a digit and gets refused. The X it was meant to replace must survive,
  // so a refused commit may not cost existing text.
  send(QString(), QStringLiteral("3"), -1, 1);
  EXPECT_EQ(edit.text(), QStringLiteral("ab\u4e2d\U0002000BX")) << "a refused replacement leaves the text";
}

TEST(Edit, TabOnEnterMovesTheFocusAndInsertsNothing) {
  FocusWindow window;
  auto* edit = new TRzEdit(&window);
  auto* memo = new TRzMemo(&window);
  auto* last = new TRzEdit(&window);
  // The casts give the braced list a single element type, which the loop needs to deduce it from
  // two different classes.
  for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(memo), static_cast<QWidget*>(last)}) w->show();
  edit->SetTabOnEnter(true);
  memo->SetTabOnEnter(true);
  edit->setText(QStringLiteral("12"));
  memo->setPlainText(QStringLiteral("ab"));
  edit->setFocus();
  // Return acts as Tab here and moves on in creation order, from the edit to the memo and then to
  // the last edit. In the memo it would otherwise insert a line break, hence the text check after
  // each step.
  QTest::keyClick(edit, Qt::Key_Return);
  FocusWindow::Deliver();
  EXPECT_TRUE(memo->hasFocus());
  EXPECT_EQ(edit->text(), QStringLiteral("12"));
  QTest::keyClick(memo, Qt::Key_Return);
  FocusWindow::Deliver();
  EXPECT_TRUE(last->hasFocus());
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("ab"));
}

TEST(Edit, MaskRejectsTheTextOnLeaving) {
  FocusWindow window;
  auto* edit = new TRzEdit(&window);
  auto* other = new TRzEdit(&window);
  edit->show();
  other->show();
  edit->SetEditMask(QStringLiteral("99"));
  edit->setFocus();
  // The mask asks for two digits, so a single one leaves the text incomplete, and the edit must
  // object when the focus leaves.
  QTest::keyClicks(edit, QStringLiteral("1"));
  // Counting starts and old messages are dropped only after the typing, so whatever is seen below
  // comes from leaving the edit.
  BeepCounter beeps;
  test::Messages().clear();
  other->setFocus();
  FocusWindow::Deliver();
  // An ASSERT, because the next line indexes the first message and must not run on an empty list.
  ASSERT_EQ(test::Messages().size(), 1u);
  EXPECT_EQ(test::Messages()[0].Text, QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
  EXPECT_EQ(beeps.Count, 1);
  EXPECT_TRUE(edit->hasFocus());  // the focus comes back, the text stays
  EXPECT_EQ(edit->text(), QStringLiteral("1"));

  // The handler gets the message by reference and replaces it before the exception is raised.
  edit->OnValidateError = [](QObject*, QString& message) { message = QStringLiteral("Two digits, please"); };
  EXPECT_THROW(
      {
        try {
          edit->ValidateEdit();
        } catch (const EDBEditError& e) {
          EXPECT_EQ(e.Message(), QStringLiteral("Two digits, please"));
          // Rethrown so that EXPECT_THROW still sees the exception; the inner catch is there only
          // to check its message.
          throw;
        }
      },
      EDBEditError);
  EXPECT_EQ(beeps.Count, 1);  // an own message comes without the beep

  // Esc brings back the text the edit had when it was entered.
  QTest::keyClick(edit, Qt::Key_Escape);
  // The edit was empty when it got the focus, so Esc leads back to an empty text. Typing 42 then
  // fills the mask, and validation passes.
  EXPECT_EQ(edit->text(), QString());
  QTest::keyClicks(edit, QStringLiteral("42"));
  EXPECT_NO_THROW(edit->ValidateEdit());
}

TEST(Edit, FrameControllerReachesEveryFrameProperty) {
  // Declared before the two controls, so it is destroyed after them. Its properties are set before
  // anything is attached, so attaching alone has to hand over every value.
  TRzFrameController controller;
  controller.SetColor(clYellow);
  controller.SetFocusColor(clAqua);
  controller.SetDisabledColor(clGray);
  controller.SetReadOnlyColor(clSilver);
  controller.SetReadOnlyColorOnFocus(true);
  controller.SetFlatButtonColor(clRed);
  controller.SetFlatButtons(true);
  controller.SetFrameColor(clMaroon);
  controller.SetFrameHotColor(clNavy);
  controller.SetFrameHotStyle(fsLowered);
  controller.SetFrameSides(SideBit(sdBottom));
  controller.SetFrameStyle(fsGroove);
  controller.SetFrameVisible(true);
  controller.SetFramingPreference(fpCustomFraming);
  TRzEdit edit;
  TRzMemo memo;
  edit.SetFrameController(&controller);
  // fcpFrameColor is a bit position, and this clears just that bit. It has to happen before the
  // controller is attached, or the memo would already have taken the maroon frame. Below, the memo
  // keeps clBtnShadow but follows the controller in colour and style.
  memo.SetFrameControllerNotifications(fcpAllNotifications & ~(1u << fcpFrameColor));
  memo.SetFrameController(&controller);
  EXPECT_EQ(edit.Color(), clYellow);
  EXPECT_EQ(edit.FocusColor(), clAqua);
  EXPECT_EQ(edit.DisabledColor(), clGray);
  EXPECT_EQ(edit.ReadOnlyColor(), clSilver);
  EXPECT_TRUE(edit.ReadOnlyColorOnFocus());
  EXPECT_EQ(edit.FlatButtonColor(), clRed);
  EXPECT_TRUE(edit.FlatButtons());
  EXPECT_EQ(edit.FrameColor(), clMaroon);
  EXPECT_EQ(edit.FrameHotColor(), clNavy);
  EXPECT_EQ(edit.FrameHotStyle(), fsLowered);
  EXPECT_EQ(edit.FrameSides(), SideBit(sdBottom));
  EXPECT_EQ(edit.FrameStyle(), fsGroove);
  EXPECT_TRUE(edit.FrameVisible());
  EXPECT_EQ(edit.FramingPreference(), fpCustomFraming);
  EXPECT_EQ(memo.Color(), clYellow);
  EXPECT_EQ(memo.FrameColor(), clBtnShadow);
  EXPECT_EQ(memo.FrameStyle(), fsGroove);
  // Detaching must also take the control off the controller's list, which the final count of 0
  // confirms.
  edit.SetFrameController(nullptr);
  memo.SetFrameController(nullptr);
  EXPECT_EQ(controller.ControlCount(), 0);
}

TEST(Edit, FramePaintsOverTheBorderAreaInTheFrameColour) {
  TRzEdit edit;
  edit.resize(80, 21);
  edit.SetColor(clInfoBk);
  edit.SetFrameVisible(true);
  edit.SetFrameColor(clRed);
  QImage image = Render(edit);
  EXPECT_EQ(PixelAt(image, 0, 0), clRed);
  // Pixel coordinates start at 0, so (79, 20) is the bottom right corner of the 80 by 21 edit.
  EXPECT_EQ(PixelAt(image, 79, 20), clRed);
  EXPECT_EQ(PixelAt(image, 1, 1), ColorToRGB(clInfoBk));  // the ring inside the frame takes the colour
  // With only the bottom side left, the top row falls back to the control's own colour, while the
  // bottom row stays red.
  edit.SetFrameSides(SideBit(sdBottom));
  image = Render(edit);
  EXPECT_EQ(PixelAt(image, 40, 20), clRed);
  EXPECT_EQ(PixelAt(image, 40, 0), ColorToRGB(clInfoBk));
}

TEST(Edit, PicturesOfTheLooks) {
  FocusWindow window;
  window.resize(140, 200);
  const char* const names[] = {"normal", "framed", "hot", "read-only", "disabled", "drop button", "flat button"};
  // Draws one edit per look, 26 pixels apart, for a person to view; nothing is checked. The
  // conditions add up: every look after the first has a frame, and the last one has both a drop
  // button and flat buttons. Only the hot one takes the focus.
  for (int i = 0; i < 7; ++i) {
    auto* edit = new DropEdit(&window);
    edit->setGeometry(4, 4 + i * 26, 120, 21);
    edit->setText(QString::fromLatin1(names[i]));
    edit->show();
    if (i >= 1) edit->SetFrameVisible(true);
    if (i == 2) {
      edit->SetFrameHotTrack(true);
      edit->setFocus();
    }
    if (i == 3) edit->SetReadOnly(true);
    if (i == 4) edit->setEnabled(false);
    if (i >= 5) edit->SetDropButtonVisible(true);
    if (i == 6) edit->SetFlatButtons(true);
  }
  tavrino::test::SavePicture(window, QStringLiteral("edit-looks.png"));
}

TEST(Memo, JumpToAndTheCaretPosition) {
  TRzMemo memo;
  memo.setPlainText(QStringLiteral("first\nsecond line"));
  std::vector<std::pair<int, int>> changes;
  memo.OnLineColChange = [&changes](QObject*, int line, int column) { changes.push_back({line, column}); };
  // Lines and columns count from 1, so this puts the caret before the fourth character of "second
  // line".
  memo.JumpTo(2, 4);
  EXPECT_EQ(memo.GetLine(), 2);
  EXPECT_EQ(memo.GetColumn(), 4);
  EXPECT_EQ(changes.back(), std::make_pair(2, 4));

  // A third line does not exist: the caret stays, column included, and nothing fires.
  changes.clear();
  memo.JumpTo(3, 5);
  EXPECT_EQ(memo.GetLine(), 2);
  EXPECT_EQ(memo.GetColumn(), 4);
  EXPECT_TRUE(changes.empty());

  // A column beyond the line's end (its length + 1 is the last) is refused the same way.
  memo.SetLine(1);
  memo.SetColumn(7);
  // "first" has five letters, so columns 1 to 6 are valid. Column 7 is refused and leaves the
  // caret at column 1, where SetLine put it.
  EXPECT_EQ(memo.GetColumn(), 1);
  memo.SetColumn(6);
  EXPECT_EQ(memo.GetColumn(), 6);

  QTest::keyClick(&memo, Qt::Key_Right);
  EXPECT_EQ(changes.back(), std::make_pair(2, 1));
}

// A form sets up its line/column display and clipboard buttons from the notifications: they come when the
// memo's window is made, not only after the first key or click.
TEST(Memo, TheNotificationsFollowTheWindowsCreationOnce) {
  // Filled before the memo is shown, so the first clipboard notice has to say that there is text
  // but no selection.
  QApplication::clipboard()->setText(QStringLiteral("x"));
  TRzMemo memo;
  memo.setPlainText(QStringLiteral("ab\ncd"));
  std::vector<std::pair<int, int>> lines;
  std::vector<std::pair<bool, bool>> clips;
  memo.OnLineColChange = [&lines](QObject*, int line, int column) { lines.push_back({line, column}); };
  memo.OnClipboardChange = [&clips](QObject*, bool selection, bool text) { clips.push_back({selection, text}); };
  memo.show();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::make_pair(1, 1));
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0], std::make_pair(false, true));
  // Shown again, the window is the same one: nothing more.
  memo.hide();
  memo.show();
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(clips.size(), 1u);
}

TEST(Memo, ClipboardNotificationTellsSelectionAndText) {
  TRzMemo memo;
  memo.setPlainText(QStringLiteral("abc"));
  std::vector<std::pair<bool, bool>> seen;
  memo.OnClipboardChange = [&seen](QObject*, bool selection, bool text) { seen.push_back({selection, text}); };
  QApplication::clipboard()->setText(QStringLiteral("x"));
  memo.selectAll();
  // A release over the viewport makes the memo report. Only the last notice is compared, because
  // earlier steps may have sent notices of their own.
  QTest::mouseRelease(memo.viewport(), Qt::LeftButton, {}, QPoint(2, 2));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), std::make_pair(true, true));
}

// The caret moves after the press when the mouse drags a selection or a double click takes a word: the
// notice at the end of the click tells where it stopped.
TEST(Memo, TheCaretNoticeFollowsADragAndADoubleClick) {
  test::FocusWindow window;
  auto* memo = new TRzMemo(&window);
  memo->setGeometry(10, 10, 200, 120);
  memo->setPlainText(QStringLiteral("one\ntwo words\nthree\nfour"));
  memo->show();
  // Lets the pending show and layout events run first, as the points below are computed from the
  // laid-out text.
  QCoreApplication::processEvents();
  std::pair<int, int> told;
  memo->OnLineColChange = [&told](QObject*, int line, int column) { told = {line, column}; };
  // Turns a line and column, both counted from 1, into a viewport point. Blocks count from 0,
  // hence line - 1, and the caret starts at column 1, hence column - 1 steps. Two pixels to the
  // right put the point just inside the character that follows the caret.
  const auto at = [memo](int line, int column) {
    QTextCursor c(memo->document()->findBlockByNumber(line - 1));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column - 1);
    return memo->cursorRect(c).center() + QPoint(2, 0);
  };
  QWidget* view = memo->viewport();
  QTest::mousePress(view, Qt::LeftButton, {}, at(1, 1));
  QTest::mouseMove(view, at(3, 3));
  QTest::mouseRelease(view, Qt::LeftButton, {}, at(3, 3));
  EXPECT_EQ(memo->GetLine(), 3);
  EXPECT_EQ(told, std::make_pair(memo->GetLine(), memo->GetColumn())) << "after a drag";

  // The plain click first drops the selection left by the drag, so the one found below comes from
  // the double click. Column 6 of "two words" lies inside "words".
  QTest::mouseClick(view, Qt::LeftButton, {}, at(2, 6));
  QTest::mouseDClick(view, Qt::LeftButton, {}, at(2, 6));
  QTest::mouseRelease(view, Qt::LeftButton, {}, at(2, 6));
  EXPECT_TRUE(memo->textCursor().hasSelection());
  EXPECT_EQ(told, std::make_pair(2, memo->GetColumn())) << "after a double click";
}

TEST(Memo, WheelScrollsByTheSystemLinesAndStopsAtTheEnd) {
  TRzMemo memo;
  memo.resize(120, 80);
  memo.SetScrollBars(ssVertical);
  memo.show();
  QStringList lines;
  for (int i = 0; i < 40; ++i) lines << QString::number(i);
  memo.setPlainText(lines.join('\n'));
  // A fixed number of lines per notch makes the result independent of the system's setting.
  memo.WheelScrollLines = 3;
  QScrollBar* bar = memo.verticalScrollBar();
  // The range must reach past 6, or the first scroll would be cut short by the end of the text
  // instead of by the wheel.
  ASSERT_GT(bar->maximum(), 6);
  // A notch is 120 units, so -240 is two notches down: 2 times 3 lines gives 6. The 1200 upwards
  // would be 30 lines, but the bar stops at 0.
  QWheelEvent down(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, -240), Qt::NoButton, {}, Qt::NoScrollPhase, false);
  QApplication::sendEvent(memo.viewport(), &down);
  EXPECT_EQ(bar->value(), 6);
  QWheelEvent farUp(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, 1200), Qt::NoButton, {}, Qt::NoScrollPhase, false);
  QApplication::sendEvent(memo.viewport(), &farUp);
  EXPECT_EQ(bar->value(), 0);
  // A finer wheel or a touchpad sends parts of a notch, which add up to whole ones.
  for (int part = 0; part < 3; ++part) {
    // Three parts of -40 make one notch of -120. The bar stays at 0 for the first two and moves by
    // 3 lines with the third, so the remainder must be kept between events.
    QWheelEvent third(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, -40), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(memo.viewport(), &third);
    EXPECT_EQ(bar->value(), part < 2 ? 0 : 3) << part;
  }

  // A handler of its own takes the wheel instead.
  int calls = 0;
  memo.OnMouseWheel = [&calls](QObject*, Qt::KeyboardModifiers, int, QPoint, bool& handled) {
    ++calls;
    handled = true;
  };
  // The same two-notch event as before now goes to the handler only: with handled set, the bar
  // stays at 3.
  QApplication::sendEvent(memo.viewport(), &down);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(bar->value(), 3);
}

TEST(Memo, ColoursAndFrameAsTheEdit) {
  FocusWindow window;
  auto* memo = new TRzMemo(&window);
  memo->setGeometry(0, 0, 120, 60);
  memo->show();
  memo->SetColor(clBlack);
  memo->SetFrameVisible(true);
  memo->SetFrameColor(clRed);
  memo->SetScrollBars(ssVertical);
  memo->setPlainText(QStringLiteral("log line"));
  const QImage image = Render(*memo);
  // Column 0 is the frame and column 1 already the memo's own colour. The left edge is sampled
  // because the vertical scroll bar takes up the right one.
  EXPECT_EQ(PixelAt(image, 0, 30), clRed);
  EXPECT_EQ(PixelAt(image, 1, 30), clBlack);
  memo->setEnabled(false);
  EXPECT_EQ(memo->Color(), clBtnFace);
  memo->setEnabled(true);
  EXPECT_EQ(memo->Color(), clBlack);
  tavrino::test::SavePicture(*memo, QStringLiteral("memo.png"));
}

}  // namespace
