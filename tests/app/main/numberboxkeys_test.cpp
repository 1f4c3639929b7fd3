// Delete and Backspace in the number boxes a user meets (the new-screen dialog's boards and dots, an area's move
// speed and stay time, a background's delay) and in a program's play-period list, pressed on a virtual X display
// through XTEST as a user's keyboard presses them: X11 gives Delete the text "\x7f", which the boxes once refused
// with a beep and the list searched for with a beep.
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTest>

#include "../base/modaldialog.h"
#include "app/dialogs/newscreen.h"
#include "areapagesfixture.h"
#include "controls/base/beep.h"
#include "controls/composite/pagecontrol.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/listbox.h"
#include "controls/widgets/spinedit.h"
#include "platform/base/timer.h"
#include "virtualx11.h"
#include "xtestinput.h"

namespace tavrino::test {
namespace {

namespace xk = tavrino::test::xtest;

struct BeepCount {
  int Count = 0;
  BeepCount() {
    rz::SetBeepHook([this] { ++Count; });
  }
  ~BeepCount() { rz::SetBeepHook({}); }
};

// Runs the case in a child on a virtual display; true in that child, where the case goes on.
bool OnTheDisplay(const char* test) {
  if (!OnX11()) {
    RunOnVirtualX11(QString::fromLatin1(test));
    return false;
  }
  EXPECT_TRUE(xk::Available()) << "the display has no XTEST";
  return xk::Available();
}

// A key as the user's keyboard presses it, awaited.
void Press(uint32_t keysym) {
  xk::Key(keysym);
  EXPECT_TRUE(xk::Settle());
}

// Gives the box the focus with the pointer over it (XTEST's settling moves the pointer over a window of ours).
void FocusOn(QWidget* box) {
  QWidget* top = box->window();
  top->activateWindow();
  EXPECT_TRUE(xk::WaitUntil([top] { return QApplication::activeWindow() == top; }));
  box->setFocus();
  EXPECT_TRUE(xk::WaitUntil([box] { return box->hasFocus(); }));
  EXPECT_TRUE(xk::MoveToAwaited(box, box->rect().center()));
}

// In a number box holding 12: End, Backspace gives 1; 5 gives 15; Home, Delete gives 5. No beep.
void EditNumberBox(rz::TRzSpinEdit* box) {
  SCOPED_TRACE(box->objectName().toStdString());
  ASSERT_TRUE(box->isVisible() && box->isEnabled());
  box->SetValue(12);
  FocusOn(box);
  BeepCount beeps;
  Press(xk::XK_End);
  Press(xk::XK_BackSpace);
  EXPECT_EQ(box->text(), QStringLiteral("1"));
  xk::Type(QStringLiteral("5"));
  EXPECT_TRUE(xk::Settle());
  EXPECT_EQ(box->text(), QStringLiteral("15"));
  Press(xk::XK_Home);
  Press(xk::XK_Delete);
  EXPECT_EQ(box->text(), QStringLiteral("5"));
  EXPECT_EQ(beeps.Count, 0);
}

class NumberBoxKeys : public AreaPagesWindowFixture {};

TEST_F(NumberBoxKeys, DeleteAndBackspaceEditTheNumberBoxesAndLeaveThePeriodList) {
  if (!OnTheDisplay("NumberBoxKeys.DeleteAndBackspaceEditTheNumberBoxesAndLeaveThePeriodList")) return;
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

  // An area's move speed and stay time.
  Click(Node(apSubtitle));
  EditNumberBox(window->edtMoveSpeed);
  EXPECT_EQ(window->GetElementXML(Node(apSubtitle))->GetAttribute(dockey::AnimateSpeed), QStringLiteral("5"));
  EditNumberBox(window->edtStayTime);
  EXPECT_EQ(window->GetElementXML(Node(apSubtitle))->GetAttribute(dockey::StaySeconds), QStringLiteral("5"));

  // A background's delay, with a picture background chosen.
  window->PageControl4->SetActivePage(window->TabSheet2);
  window->edtBgAnimateType->SetItemIndex(window->edtBgAnimateType->findText(QStringLiteral("自定义GIF")));
  window->edtBgDelay->setEnabled(true);
  EditNumberBox(window->edtBgDelay);

  // The play-period list: Delete neither searches nor beeps nor moves the selection; Backspace erases the
  // searched letter, going back to the first period as the list's search does.
  Click(program);
  window->rzcbEnableTime->SetChecked(true);
  rz::TRzListBox* periods = window->rzlistbox1;
  // The search lapses on the test's clock only.
  TTimer::UseManualClock(true);
  const auto realClock = qScopeGuard([] { TTimer::UseManualClock(false); });
  while (periods->Count() > 0) periods->Delete(0);
  for (const char* p : {"8:00-9:30", "10:00-11:00", "12:00-13:00"}) periods->Add(QString::fromLatin1(p));
  periods->SetItemIndex(2);
  FocusOn(periods);
  {
    BeepCount beeps;
    Press(xk::XK_Delete);
    EXPECT_EQ(periods->ItemIndex(), 2);
    EXPECT_EQ(periods->SearchString(), QString());
    EXPECT_EQ(beeps.Count, 0);
    xk::Type(QStringLiteral("1"));
    EXPECT_TRUE(xk::Settle());
    EXPECT_EQ(periods->ItemIndex(), 1);
    EXPECT_EQ(periods->SearchString(), QStringLiteral("1"));
    Press(xk::XK_Delete);
    EXPECT_EQ(periods->SearchString(), QStringLiteral("1"));
    EXPECT_EQ(periods->ItemIndex(), 1);
    Press(xk::XK_BackSpace);
    EXPECT_EQ(periods->SearchString(), QString());
    EXPECT_EQ(periods->ItemIndex(), 0);
    EXPECT_EQ(beeps.Count, 0);
  }
  EXPECT_EQ(periods->Count(), 3);

  // The new-screen dialog's boards and dots.
  TfmNewScreen dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  for (rz::TRzSpinEdit* box : {dialog.edtScreenWidth2, dialog.edtScreenWidth, dialog.edtScreenHeight2,
                                dialog.edtScreenHeight})
    EditNumberBox(box);
}

}  // namespace
}  // namespace tavrino::test
