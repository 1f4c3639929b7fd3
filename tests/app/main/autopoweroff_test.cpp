// The timed power dialog opened from the main window: what it stores, sends and reads back.
#include "app/device/autopoweroff.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "controls/composite/datetimepicker.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/radiobutton.h"
#include "devicedialogsfixture.h"
#include "protocol/device/devicepackets.h"
#include "protocol/send/udiskexport.h"

using namespace tavrino;

namespace {

class AutoPowerOff : public test::DeviceDialogsFixture {
 protected:
  TfmAutoPowerOff& Dialog() { return window->AutoPowerOffDialog(); }
  QString Attr(const char* Name) const { return Screen()->GetAttribute(QString::fromUtf8(Name)); }
  // Arranges the action before triggering the menu entry, since the modal dialog needs something
  // to drive it once it is up. The action has to end with a step that closes the dialog: a
  // successful send, the close button or Escape. The assertion leaves only the callback, so with a
  // wrong dialog the action is skipped.
  void Open(const std::function<void(TfmAutoPowerOff&)>& Action) {
    test::WhenModal([&](QDialog& shown) {
      ASSERT_EQ(&shown, &Dialog());
      Action(Dialog());
    });
    window->N29->trigger();
  }
  // The card holds timed power on between the two times.
  void StoreTimedPowerOnCard(QTime On, QTime Off) {
    TSwitchScreenStream card;
    card.SwitchState = ssTimingOn;
    card.TimeOn = On;
    card.TimeOff = Off;
    StoreOnCard(card);
  }
  // Types a time of day into a picker as a user does.
  static void TypeTime(rz::TRzDateTimePicker* Picker, const char* HHmm) {
    Picker->setFocus();
    // Selecting the hour first makes the digits fill the sections in turn: "0730" gives hour 07,
    // then moves on to minute 30.
    Picker->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(Picker, QLatin1String(HHmm));
  }
};

// Starts from a screen stored as "True" with both times set, so the test also covers loading that
// spelling; the dialog itself writes "0" for off and "-1" for on.
TEST_F(AutoPowerOff, CancellingSendsTheCancelCommandAndStoresZero) {
  Screen()->SetAttribute(QStringLiteral("定时开关机"), QStringLiteral("True"));
  Screen()->SetAttribute(QStringLiteral("定时开关机_开机时间"), QStringLiteral("6:00:00"));
  Screen()->SetAttribute(QStringLiteral("定时开关机_关机时间"), QStringLiteral("23:15:00"));
  Open([&](TfmAutoPowerOff& d) {
    EXPECT_TRUE(d.RzRadioButton1->Checked());
    EXPECT_EQ(d.RzDateTimePicker4->time(), QTime(6, 0));
    EXPECT_EQ(d.RzDateTimePicker5->time(), QTime(23, 15));
    EXPECT_TRUE(d.RzDateTimePicker4->isEnabled());
    Click(d.RzRadioButton2);
    // The choice is in the document as soon as it is clicked, before anything is sent.
    EXPECT_EQ(Attr("定时开关机"), QStringLiteral("0"));
    EXPECT_FALSE(d.RzDateTimePicker4->isEnabled());
    EXPECT_FALSE(d.Label10->isEnabled());
    Click(d.RzButton5);
  });
  // The stored 6:00 and 23:15 do not travel with a cancel: the four bytes after 03, which hold the
  // times in a set command, are zero.
  EXPECT_EQ(Frames(), QStringList{QStringLiteral("A5 00 00 17 00 00 00 00 00 00 00 00 01 00 52 03 00 00 00 00 12 01 AE")});
  EXPECT_EQ(MessageTexts(TMsgKind::mkInfo), QStringList{Text("包返回信息/命令执行成功")});
  EXPECT_FALSE(Dialog().isVisible());
}

TEST_F(AutoPowerOff, TypedTimesAreStoredAndSent) {
  Screen()->SetAttribute(QStringLiteral("定时开关机"), QStringLiteral("False"));
  Open([&](TfmAutoPowerOff& d) {
    EXPECT_TRUE(d.RzRadioButton2->Checked());
    EXPECT_FALSE(d.RzDateTimePicker5->isEnabled());
    Click(d.RzRadioButton1);
    EXPECT_EQ(Attr("定时开关机"), QStringLiteral("-1"));
    TypeTime(d.RzDateTimePicker4, "0730");
    TypeTime(d.RzDateTimePicker5, "2200");
    EXPECT_EQ(Attr("定时开关机_开机时间"), QStringLiteral("7:30:00"));
    EXPECT_EQ(Attr("定时开关机_关机时间"), QStringLiteral("22:00:00"));
    d.grab().save(test::OutputPath(QStringLiteral("autopoweroff.png")));
    Click(d.RzButton5);
  });
  // After 02 come the hour and minute of each time in hexadecimal: 07 1E is 7:30 and 16 00 is
  // 22:00. Other times also change the 4C near the end.
  EXPECT_EQ(Frames(), QStringList{QStringLiteral("A5 00 00 17 00 00 00 00 00 00 00 00 01 00 52 02 07 1E 16 00 4C 01 AE")});
}

TEST_F(AutoPowerOff, ReadingShowsTheCardsTimesAndStaysOpen) {
  Screen()->SetAttribute(QStringLiteral("定时开关机"), QStringLiteral("0"));
  StoreTimedPowerOnCard(QTime(8, 0), QTime(20, 0));
  // Drops what storing the card's state left in the simulator, so the final check sees only the
  // frames of the dialog.
  sim.ClearReceived();
  Open([&](TfmAutoPowerOff& d) {
    Click(d.RzButton6);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.RzRadioButton1->Checked());
    EXPECT_FALSE(d.RzRadioButton2->Checked());
    EXPECT_EQ(d.RzDateTimePicker4->text(), QStringLiteral("08:00"));
    EXPECT_EQ(d.RzDateTimePicker5->text(), QStringLiteral("20:00"));
    EXPECT_EQ(Attr("定时开关机"), QStringLiteral("-1"));
    EXPECT_EQ(MessageTexts(TMsgKind::mkInfo), QStringList{Text("包返回信息/命令执行成功")});
    // A read leaves the dialog open, unlike a successful send, so the action closes it itself.
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  // Exactly one frame: showing the card's times on the page must not send them back as a set
  // command.
  EXPECT_EQ(Frames(), QStringList{QStringLiteral("A5 00 00 17 00 00 00 00 00 00 00 02 01 00 52 01 00 00 00 00 12 01 AE")});
}

// The times read are stored as shown: the screen page, a later set, the USB-disk export and the group
// command all give the card back what it reported, not the screen's earlier times with the card's state.
TEST_F(AutoPowerOff, ReadingStoresTheCardsTimesWithItsState) {
  // The screen starts with a state and times that all differ from the card's, so a value left over
  // from before the read would show up below.
  Screen()->SetAttribute(QStringLiteral("定时开关机"), QStringLiteral("0"));
  Screen()->SetAttribute(QStringLiteral("定时开关机_开机时间"), QStringLiteral("6:00:00"));
  Screen()->SetAttribute(QStringLiteral("定时开关机_关机时间"), QStringLiteral("23:15:00"));
  StoreTimedPowerOnCard(QTime(8, 0), QTime(20, 0));
  Open([&](TfmAutoPowerOff& d) {
    Click(d.RzButton6);
    EXPECT_EQ(Attr("定时开关机"), QStringLiteral("-1"));
    EXPECT_EQ(Attr("定时开关机_开机时间"), QStringLiteral("8:00:00"));
    EXPECT_EQ(Attr("定时开关机_关机时间"), QStringLiteral("20:00:00"));
    Click(d.Rzbtn1);
  });
  // The main window's own controls must have followed the read as well, not just the attributes.
  EXPECT_TRUE(window->RzCheckBox4->Checked());
  EXPECT_EQ(window->RzDateTimePicker4->time(), QTime(8, 0));
  EXPECT_EQ(window->RzDateTimePicker5->time(), QTime(20, 0));
  // Without this the frame of the read would be counted with the one sent next.
  sim.ClearReceived();
  // Sent straight from the screen's attributes, without the dialog. 08 00 14 00 is 8:00 and 20:00,
  // the card's times; the current time passed in does not appear in the expected bytes.
  SendSwitchScreenCommand(LED(), Screen(), false, QDateTime::currentDateTime());
  EXPECT_EQ(Frames(), QStringList{QStringLiteral("A5 00 00 17 00 00 00 00 00 00 00 00 01 00 52 02 08 00 14 00 2D 01 AE")});
}

TEST_F(AutoPowerOff, ACardErrorLeavesTheDialogOpen) {
  Screen()->SetAttribute(QStringLiteral("定时开关机"), QStringLiteral("0"));
  // The simulated card now answers with an error, which must give one error message, no success
  // message and a send button ready for another try.
  sim.Behaviour.Mode = cardsim::TReplyMode::CardError;
  Open([&](TfmAutoPowerOff& d) {
    Click(d.RzButton5);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(MessageTexts(TMsgKind::mkInfo).isEmpty());
    EXPECT_EQ(MessageTexts(TMsgKind::mkError).size(), 1);
    EXPECT_TRUE(d.RzButton5->isEnabled());
    EXPECT_EQ(d.RzButton5->Caption(), Text("定时开关机/发送按钮"));
    Click(d.Rzbtn1);
  });
}

// Typed with the caret before the hour, as after a click there: the hour takes its digits too.
TEST_F(AutoPowerOff, TimesTypedBeforeTheHourAreStoredWhole) {
  // Timed power has to be on, because the pickers are disabled while it is off.
  Screen()->SetAttribute(QStringLiteral("定时开关机"), QStringLiteral("True"));
  Open([&](TfmAutoPowerOff& d) {
    // One time is typed with its colon and one without; both must fill hour and minute.
    for (auto [picker, typed] : {std::pair{d.RzDateTimePicker4, "08:30"}, std::pair{d.RzDateTimePicker5, "2215"}}) {
      picker->setFocus();
      // The caret is set in the picker's inner line edit, without selecting a section as TypeTime
      // does.
      picker->findChild<QLineEdit*>()->setCursorPosition(0);
      QTest::keyClicks(picker, QLatin1String(typed));
    }
    // Moves the focus out of the second picker, so both have been left once before their texts are
    // compared.
    d.RzDateTimePicker4->setFocus();
    EXPECT_EQ(d.RzDateTimePicker4->text(), QStringLiteral("08:30"));
    EXPECT_EQ(d.RzDateTimePicker5->text(), QStringLiteral("22:15"));
    // The box shows "08:30", while the stored form drops the leading zero of the hour and adds
    // seconds: "8:30:00".
    EXPECT_EQ(Attr("定时开关机_开机时间"), QStringLiteral("8:30:00"));
    EXPECT_EQ(Attr("定时开关机_关机时间"), QStringLiteral("22:15:00"));
    QTest::keyClick(&d, Qt::Key_Escape);
  });
}

}  // namespace
