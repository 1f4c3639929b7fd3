// The main window's direct card commands, the screen page's brightness and timed power, the switch-page,
// release-notes and remarks dialogs, on the simulated card behind a pseudo-terminal.
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include "../../protocol/connection/mgrtestsupport.h"
#include "../base/modaldialog.h"
#include "cardside/cardside.h"
#include "app/base/messageboxes.h"
#include "app/device/autopoweroff.h"
#include "app/device/editdevice.h"
#include "app/device/lightset.h"
#include "app/device/sendprogram.h"
#include "app/device/switchpage.h"
#include "app/main/mainwindow.h"
#include "controls/composite/datetimepicker.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/tabsheet.h"
#include "controls/composite/trackbar.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/bitbtn.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/groupbox.h"
#include "controls/widgets/memo.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/spinedit.h"
#include "controls/widgets/toolbutton.h"
#include "devicedialogsfixture.h"
#include "protocol/base/waitctrl.h"
#include "ledscreen/base/eventnotify.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "protocol/device/devicepackets.h"
#include "protocol/send/sendprogram.h"
#include "protocol/send/udiskexport.h"

namespace tavrino::test {
namespace {

// A fixed time makes the clock frame below comparable byte for byte. The year goes out as two
// digits in binary, so 2024-05-06 07:08:09 becomes 18 05 06 07 08 09 in hex. The fourth byte, 18,
// is the length of the whole frame, 24 bytes. The two bytes before the closing AE are the sum of
// all the bytes before them, low byte first: here 14D, sent as 4D 01. Changing kNow therefore
// means changing the date bytes and the sum together.
const QDateTime kNow(QDate(2024, 5, 6), QTime(7, 8, 9));
const char* const kClockFrame = "A5 00 00 18 00 00 00 00 00 00 00 00 01 00 54 18 05 06 07 08 09 4D 01 AE";

class DeviceCommands : public DeviceDialogsFixture {
 protected:
  void SetUp() override {
    DeviceDialogsFixture::SetUp();
    // Replies get a slow line's allowance; the sped-up clock keeps the end frames' pauses short.
    LED().Comm().SetBaudRate(300);
    // The sender takes the time from this hook, so N24 and rztbTiming send kNow and match
    // kClockFrame. Where a test calls SendLightCommand itself, it passes kNow as an argument
    // instead.
    window->Sender().Now = [] { return kNow; };
  }
  // Reads from the screen that is selected at the moment of the call, so the same name gives
  // another value once the tree's selection moves.
  QString Attr(const QString& Name) const { return Screen()->GetAttribute(Name); }
  // These three build the attribute names of a timed period, counted from 1. The controls are not
  // numbered alike: period 2 is RzCheckBox2, RzTrackBar3, Label3 and RzDateTimePicker2, while
  // period 4 is RzCheckBox7, RzTrackBar5 and RzDateTimePicker6.
  static QString Level(int n) { return QStringLiteral("屏幕参数_自定义_亮度%1").arg(n); }
  static QString Use(int n) { return QStringLiteral("屏幕参数_自定义_启用%1").arg(n); }
  static QString Time(int n) { return QStringLiteral("屏幕参数_自定义_时间%1").arg(n); }
  // Types four digits the way a user does. The entry starts in the hour section and moves on to
  // the minutes after two digits, so "0705" becomes 7:05. The window has to be active first, as
  // the picker needs the keyboard focus.
  static void TypeTime(rz::TRzDateTimePicker* Picker, const char* HHmm) {
    Picker->setFocus();
    Picker->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(Picker, QLatin1String(HHmm));
  }
  // Makes the button the chosen one whatever its state. Setting a checked button to checked again
  // is no change for the page to react to, so in that case it is clicked instead.
  static void Choose(rz::TRzRadioButton* Button) {
    if (Button->Checked())
      Button->Click();
    else
      Button->SetChecked(true);
  }
  // A second screen from a file of its own, selected.
  IFreeNode OpenSecondScreen() {
    // The counter gives each call in this process a folder of its own, so the fixed name
    // second.led does not overwrite the file of an earlier call.
    static int n = 0;
    const QString folder = TempRoot() + QStringLiteral("/screenpage%1").arg(++n);
    QDir().mkpath(folder);
    TScreenProps props = DefaultScreenProps(true);
    props.DeviceNO = 2;
    props.DeviceName = QStringLiteral("第二屏");
    IFreeNode doc = CreateScreenDocument();
    WriteScreenProps(doc, props);
    const QString file = folder + QStringLiteral("/second.led");
    doc->SaveToFile(file);
    // EXPECT and not ASSERT, because a function that returns a value cannot use the fatal form.
    // The opened file is then found as the second top-level node of the tree.
    EXPECT_TRUE(window->OpenScreenFile(file, true));
    rz::TTreeNode* node = window->TreeView1->Items().GetFirstNode()->getNextSibling();
    window->TreeView1->SetSelected(node);
    return Screen();
  }
  // Forgets the frames and messages recorded so far, since the tests compare whole lists. The
  // simulated card's Behaviour and OnFrame are not touched here, so a test that changes them has
  // to set them back.
  void Reset() {
    sim.ClearReceived();
    Messages().clear();
  }

  FastClock fast{5};
};

// Each row fires one control and names the single frame it must produce; a menu item and its
// button share the same bytes. A command without data is 18 bytes long: for C1 the length byte is
// 12 in hex, and A5 + 12 + 01 + 45 gives the sum FD.
TEST_F(DeviceCommands, EachCommandSendsItsFrameWhileTheTreeWaits) {
  const struct {
    const char* Name;
    std::function<void(TfmMain&)> Run;
    const char* Frame;
  } cases[] = {
      {"N8", [](TfmMain& w) { w.N8->trigger(); }, "A5 00 00 17 00 00 00 00 00 00 00 00 01 00 52 01 00 00 00 00 10 01 AE"},
      {"RzButton5", [](TfmMain& w) { w.RzButton5->Click(); },
       "A5 00 00 17 00 00 00 00 00 00 00 00 01 00 52 01 00 00 00 00 10 01 AE"},
      {"N9", [](TfmMain& w) { w.N9->trigger(); }, "A5 00 00 17 00 00 00 00 00 00 00 00 01 00 52 00 00 00 00 00 0F 01 AE"},
      {"RzButton6", [](TfmMain& w) { w.RzButton6->Click(); },
       "A5 00 00 17 00 00 00 00 00 00 00 00 01 00 52 00 00 00 00 00 0F 01 AE"},
      {"C1", [](TfmMain& w) { w.C1->trigger(); }, "A5 00 00 12 00 00 00 00 00 00 00 00 01 00 45 FD 00 AE"},
      {"rztbClear", [](TfmMain& w) { w.rztbClear->Click(); }, "A5 00 00 12 00 00 00 00 00 00 00 00 01 00 45 FD 00 AE"},
      {"N11", [](TfmMain& w) { w.N11->trigger(); }, "A5 00 00 12 00 00 00 00 00 00 00 00 01 00 45 FD 00 AE"},
      {"N12", [](TfmMain& w) { w.N12->trigger(); }, "A5 00 00 13 00 00 00 00 00 00 00 00 01 00 45 01 FF 00 AE"},
      {"N22", [](TfmMain& w) { w.N22->trigger(); }, "A5 00 00 13 00 00 00 00 00 00 00 00 01 00 45 02 00 01 AE"},
      {"N24", [](TfmMain& w) { w.N24->trigger(); }, kClockFrame},
      {"rztbTiming", [](TfmMain& w) { w.rztbTiming->Click(); }, kClockFrame},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    // Three states are needed: empty means no frame reached the card at all, which must not be
    // mistaken for a tree that was enabled or disabled.
    std::optional<bool> treeEnabled;
    // The card calls this as the frame arrives, while the command is still running. That is the
    // moment at which the tree has to be disabled; after Run returns it is usable again.
    sim.OnFrame = [&](const cardsim::TReceivedFrame&) { treeEnabled = window->TreeView1->isEnabled(); };
    c.Run(*window);
    EXPECT_EQ(Frames(), QStringList{QLatin1String(c.Frame)});
    EXPECT_EQ(treeEnabled, std::optional<bool>(false));
    EXPECT_TRUE(window->TreeView1->isEnabled());
    EXPECT_EQ(MessageTexts(TMsgKind::mkInfo), QStringList{Text("包返回信息/命令执行成功")});
    EXPECT_EQ(Messages().size(), 1u);
  }
  // The hook refers to treeEnabled, a local of the loop body that is gone by now. Left in place,
  // it would write to a dead variable on the next frame.
  sim.OnFrame = {};

  // A card that refuses: the error box, no success, the tree usable again.
  Reset();
  sim.Behaviour.Mode = cardsim::TReplyMode::CardError;
  window->N8->trigger();
  EXPECT_EQ(MessageTexts(TMsgKind::mkInfo), QStringList());
  // The count has to stop the test when it is wrong, because the next line reads the first entry.
  ASSERT_EQ(MessageTexts(TMsgKind::mkError).size(), 1);
  EXPECT_TRUE(MessageTexts(TMsgKind::mkError)[0].contains(Text("提示框/错误码"))) << MessageTexts(TMsgKind::mkError)[0].toStdString();
  EXPECT_TRUE(window->TreeView1->isEnabled());
  // Back to normal replies, so that the clock command at the end of this test is not refused as
  // well.
  sim.Behaviour.Mode = cardsim::TReplyMode::Normal;

  // While a search runs the toolbar's clock and clear buttons do nothing; the menu's clock still works.
  Reset();
  window->FDevicesFinding = true;
  window->rztbTiming->Click();
  window->rztbClear->Click();
  EXPECT_TRUE(sim.Received().empty());
  window->N24->trigger();
  EXPECT_EQ(Frames(), QStringList{QLatin1String(kClockFrame)});
  window->FDevicesFinding = false;
}

TEST_F(DeviceCommands, TheScreenPageWritesBrightnessAndTimedPowerIntoTheSelectedScreen) {
  window->resize(1300, 700);
  // TypeTime below gives a picker the keyboard focus, which a widget only gets in an active
  // window.
  Activate(*window);
  Choose(window->RadioButton3);
  EXPECT_EQ(Attr(QStringLiteral("屏幕参数")), QStringLiteral("自定义"));
  EXPECT_EQ(window->PageControl2->ActivePage(), window->tbCustoms);

  window->RzCheckBox2->SetChecked(true);
  EXPECT_EQ(Attr(Use(2)), QStringLiteral("True"));
  EXPECT_TRUE(window->RzTrackBar3->isEnabled());
  window->RzTrackBar3->SetPosition(7);
  EXPECT_EQ(Attr(Level(2)), QStringLiteral("7"));
  EXPECT_EQ(window->Label3->text(), QStringLiteral("7"));
  TypeTime(window->RzDateTimePicker2, "0705");
  // The time is stored without a leading zero in the hour and with seconds added: "0705" as typed
  // becomes "7:05:00".
  EXPECT_EQ(Attr(Time(2)), QStringLiteral("7:05:00"));
  window->PageControl1->grab().save(OutputPath(QStringLiteral("screenpage_periods.png")));

  // While the page is being filled nothing is written, but the label follows.
  window->IsLoading = true;
  window->RzTrackBar3->SetPosition(9);
  window->IsLoading = false;
  // From here the stored level, 7, and the bar, 9, differ on purpose. This shows that IsLoading
  // holds back only the write to the screen and not the update of the page.
  EXPECT_EQ(Attr(Level(2)), QStringLiteral("7"));
  EXPECT_EQ(window->Label3->text(), QStringLiteral("9"));

  // Unticking the period stores False and also disables its picker, its bar and its label, so an
  // unused period cannot be edited.
  window->RzCheckBox2->SetChecked(false);
  EXPECT_EQ(Attr(Use(2)), QStringLiteral("False"));
  for (QWidget* w : std::initializer_list<QWidget*>{window->RzDateTimePicker2, window->RzTrackBar3, window->Label3})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

  window->RzCheckBox4->SetChecked(true);
  EXPECT_EQ(Attr(QStringLiteral("定时开关机")), QStringLiteral("True"));
  EXPECT_TRUE(window->RzDateTimePicker4->isEnabled());
  // The mode was set to the timed periods at the start, so this is a real change of mode. The bar
  // for the fixed level then writes an attribute of its own, apart from the levels of the periods.
  Choose(window->RadioButton1);
  window->RzTrackBar1->SetPosition(4);
  EXPECT_EQ(Attr(QStringLiteral("屏幕参数")), QStringLiteral("默认"));
  EXPECT_EQ(Attr(QStringLiteral("屏幕参数_默认亮度")), QStringLiteral("4"));
  EXPECT_EQ(window->lbTrackBar->text(), QStringLiteral("4"));
  window->PageControl1->grab().save(OutputPath(QStringLiteral("screenpage_brightness.png")));
}

// The page's period boxes keep the level the card reads a period's use from: an unticked period goes out
// unused, a ticked one at the level its bar shows, whatever the levels stored before.
TEST_F(DeviceCommands, APeriodTickedOnThePageGoesToTheCardAsShown) {
  window->resize(1300, 700);
  Choose(window->RadioButton3);
  ASSERT_EQ(Attr(Level(2)), QStringLiteral("255"));  // a new screen's periods are unused
  // The stored 255 marks an unused period and is not a level the bar shows. Ticking the box stores
  // what the bar shows instead, so 255 becomes 15 without the bar being moved.
  window->RzCheckBox2->SetChecked(true);
  EXPECT_EQ(window->RzTrackBar3->Position(), 15);
  EXPECT_EQ(Attr(Level(2)), QStringLiteral("15"));
  // Period 1 goes through the whole cycle: ticked and set to 7, then unticked, which stores 255,
  // then ticked again, which stores 7 once more. The level survives in the bar, not in the
  // attribute.
  window->RzCheckBox1->SetChecked(true);
  window->RzTrackBar2->SetPosition(7);
  window->RzCheckBox1->SetChecked(false);
  EXPECT_EQ(Attr(Use(1)), QStringLiteral("False"));
  EXPECT_EQ(Attr(Level(1)), QStringLiteral("255"));
  window->RzCheckBox1->SetChecked(true);
  EXPECT_EQ(Attr(Level(1)), QStringLiteral("7"));
  // Unticked again, so that period 2 is the only one in use in the plan sent below.
  window->RzCheckBox1->SetChecked(false);

  // The plan as the export and the group commands send it.
  Reset();
  SendLightCommand(LED(), Screen(), false, kNow);
  // The expected frame is built by hand. The start times are read from the screen, as this test
  // does not fix them, but the levels are literal: 15 for period 2 and 255 for the three unused
  // ones.
  TLightScreenStream sent;
  sent.SetReplyRead(rrSet);
  sent.LightStyle = lsByTime;
  const auto start = [&](int n) { return ParseDocTime(Attr(Time(n))); };
  sent.SetTimeLight1(start(1), 255);
  sent.SetTimeLight2(start(2), 15);
  sent.SetTimeLight3(start(3), 255);
  sent.SetTimeLight4(start(4), 255);
  EXPECT_EQ(Frames(), QStringList{ToHex(sent.Memory())});
}

// The values are put straight into the two documents, past the page, and the screens are then
// selected in turn. Filling the page moves its boxes and bars, and any write this caused would
// show up in the XML compared at the end.
TEST_F(DeviceCommands, SelectingAScreenShowsItsOwnBrightnessWithoutWritingIt) {
  rz::TTreeNode* first = window->TreeView1->Items().GetFirstNode();
  IFreeNode one = Screen();
  IFreeNode two = OpenSecondScreen();
  ASSERT_NE(window->TreeView1->Selected(), first);
  // Two distinct documents are a precondition: if both handles led to the same screen, the
  // comparisons below would prove nothing.
  ASSERT_NE(one->XML(), two->XML());
  const auto set = [](const IFreeNode& s, std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [k, v] : values) s->SetAttribute(QString::fromUtf8(k), QString::fromUtf8(v));
  };
  set(one, {{"屏幕参数", "自定义"}, {"屏幕参数_自定义_启用2", "True"}, {"屏幕参数_自定义_时间2", "9:40:00"},
            {"屏幕参数_自定义_亮度2", "6"}, {"屏幕参数_自定义_亮度4", "255"}, {"定时开关机", "True"},
            {"定时开关机_开机时间", "6:15:00"}});
  set(two, {{"屏幕参数", "默认"}, {"屏幕参数_默认亮度", "3"}, {"屏幕参数_自定义_启用2", "False"}});
  // Taken after the values are set and before the first change of selection, so that a write made
  // while the page is being filled counts as a difference.
  const QString oneBefore = one->XML(), twoBefore = two->XML();

  window->TreeView1->SetSelected(first);
  EXPECT_TRUE(window->RadioButton3->Checked());
  EXPECT_EQ(window->PageControl2->ActivePage(), window->tbCustoms);
  EXPECT_TRUE(window->RzCheckBox2->Checked());
  EXPECT_TRUE(window->RzTrackBar3->isEnabled());
  EXPECT_EQ(window->RzTrackBar3->Position(), 6);
  EXPECT_EQ(window->Label3->text(), QStringLiteral("6"));
  EXPECT_EQ(window->RzDateTimePicker2->time(), QTime(9, 40));
  // Period 4 was given a level of 255 and no value for its use, and its box has to come out
  // unticked.
  EXPECT_FALSE(window->RzCheckBox7->Checked());
  EXPECT_TRUE(window->RzCheckBox4->Checked());
  EXPECT_EQ(window->RzDateTimePicker4->time(), QTime(6, 15));

  // The first screen left period 2 ticked, its bar enabled and timed power on. The second screen
  // must clear all three, so nothing may linger from the screen shown before.
  window->TreeView1->SetSelected(window->TreeView1->Items().GetFirstNode()->getNextSibling());
  EXPECT_TRUE(window->RadioButton1->Checked());
  EXPECT_EQ(window->RzTrackBar1->Position(), 3);
  EXPECT_FALSE(window->RzCheckBox2->Checked());
  EXPECT_FALSE(window->RzTrackBar3->isEnabled());
  EXPECT_FALSE(window->RzCheckBox4->Checked());
  // Only the screen information's own size note may change.
  const auto plain = [](QString Xml) { return Xml.remove(QRegularExpression(QStringLiteral(" MaxSize=\"[^\"]*\""))); };
  EXPECT_EQ(plain(one->XML()), plain(oneBefore));
  EXPECT_EQ(plain(two->XML()), plain(twoBefore));
}

// Whichever way the brightness or timed power dialog is opened, the screen page under the design shows
// what the dialog stored once it closes, not what it showed before.
TEST_F(DeviceCommands, TheScreenPageFollowsWhatTheDialogsStored) {
  struct Opener {
    const char* Name;
    std::function<void()> Open;
    // Tells which dialog the control opens, brightness or timed power, and so which group of
    // checks applies after it has closed.
    bool Light;
  };
  const Opener openers[] = {
      {"RzButton3", [&] { window->RzButton3->Click(); }, true},
      {"RzBitBtn2", [&] { window->RzBitBtn2->Click(); }, true},
      {"N28", [&] { window->N28->trigger(); }, true},
      {"rztbLight", [&] { window->rztbLight->Click(); }, true},
      {"RzBitBtn3", [&] { window->RzBitBtn3->Click(); }, false},
      {"N29", [&] { window->N29->trigger(); }, false},
  };
  for (const Opener& o : openers) {
    SCOPED_TRACE(o.Name);
    // All rows share one window and one screen. Each therefore starts again from the fixed level
    // with timed power off; otherwise the second row would pass on what the first one had stored.
    window->TreeView1->SetSelected(window->TreeView1->Items().GetFirstNode());
    Choose(window->RadioButton1);
    window->RzCheckBox4->SetChecked(false);
    ASSERT_EQ(Attr(QStringLiteral("屏幕参数")), QStringLiteral("默认"));
    ASSERT_EQ(Attr(QStringLiteral("定时开关机")), QStringLiteral("False"));
    // The callback has to be in place before o.Open(), which does not return until the dialog is
    // closed. It serves both kinds of dialog by asking which type it was given.
    WhenModal([](QDialog& d) {
      if (auto* light = qobject_cast<TfmLightSet*>(&d)) {
        light->RadioButton3->SetChecked(true);
        light->PeriodBoxes[1]->SetChecked(true);
      } else if (auto* power = qobject_cast<TfmAutoPowerOff*>(&d)) {
        power->RzRadioButton1->SetChecked(true);
        power->ApplyPowerMode();
      }
      // The dialog is closed by rejecting it. What was ticked is stored by then, so the page has
      // to be refreshed whatever result the dialog returns.
      d.reject();
    });
    o.Open();
    if (o.Light) {
      ASSERT_EQ(Attr(QStringLiteral("屏幕参数")), QStringLiteral("自定义"));
      ASSERT_EQ(Attr(Use(2)), QStringLiteral("True"));
      EXPECT_TRUE(window->RadioButton3->Checked());
      EXPECT_FALSE(window->RadioButton1->Checked());
      EXPECT_EQ(window->PageControl2->ActivePage(), window->tbCustoms);
      EXPECT_TRUE(window->RzCheckBox2->Checked());
      EXPECT_TRUE(window->RzTrackBar3->isEnabled());
    } else {
      // The value is parsed and not compared as text, so this check does not depend on how the
      // dialog spells true.
      ASSERT_TRUE(TextToBoolDef(Attr(QStringLiteral("定时开关机")), false));
      EXPECT_TRUE(window->RzCheckBox4->Checked());
      EXPECT_EQ(window->RzDateTimePicker4->isEnabled(), window->RzCheckBox4->Checked());
    }
  }
  window->grab().save(OutputPath(QStringLiteral("screenpage_after_dialog.png")));
}

// A period the card reports is ticked exactly when the card uses it (255 marks one it does not; 0 is its
// darkest level): the page, the brightness dialog and what is later sent back agree with the card.
TEST_F(DeviceCommands, ReadingTheBrightnessTicksOnlyThePeriodsInUse) {
  // Only the fourth period varies. Level 0 is the case easily mistaken for "not in use": it has to
  // be ticked, and it is stored as "0", while 255 has to leave the box unticked.
  const struct {
    const char* Name;
    uint8_t Fourth;
    bool Used;
    const char* StoredLevel;
  } cases[] = {{"level 0", 0, true, "0"}, {"level 7", 7, true, "7"}, {"not in use", 255, false, "255"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    // The box starts out as the opposite of what is expected, so the check below can only succeed
    // if reading the card has changed it.
    window->RzCheckBox7->SetChecked(!c.Used);
    TLightScreenStream card;
    card.LightStyle = lsByTime;
    card.SetTimeLight1(QTime(7, 0), 3);
    card.SetTimeLight2(QTime(9, 15), 4);
    card.SetTimeLight3(QTime(13, 45), 12);
    card.SetTimeLight4(QTime(19, 0), c.Fourth);
    StoreOnCard(card);
    window->RzButton4->Click();
    EXPECT_EQ(MessageTexts(TMsgKind::mkInfo), QStringList{Text("包返回信息/读取亮度成功")});
    EXPECT_TRUE(window->RadioButton3->Checked());
    EXPECT_EQ(Attr(QStringLiteral("屏幕参数")), QStringLiteral("自定义"));
    // Periods 1 to 3 are the same in every row. The arrays count from 0 and the attributes from 1,
    // so index 0 is period 1, shown on RzTrackBar2 at level 3.
    const int levels[] = {3, 4, 12};
    rz::TRzTrackBar* bars[] = {window->RzTrackBar2, window->RzTrackBar3, window->RzTrackBar4};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Attr(Use(i + 1)), QStringLiteral("True"));
      EXPECT_EQ(bars[i]->Position(), levels[i]);
      EXPECT_EQ(Attr(Level(i + 1)), QString::number(levels[i]));
    }
    EXPECT_EQ(window->RzCheckBox7->Checked(), c.Used);
    EXPECT_EQ(window->RzTrackBar5->isEnabled(), c.Used);
    // With 255 there is no level to show, so the position of the bar is checked only for a period
    // in use.
    if (c.Used) {
      EXPECT_EQ(window->RzTrackBar5->Position(), c.Fourth);
    }
    EXPECT_EQ(Attr(Use(4)), c.Used ? QStringLiteral("True") : QStringLiteral("False"));
    EXPECT_EQ(Attr(Level(4)), QLatin1String(c.StoredLevel));
    EXPECT_EQ(Attr(Time(4)), QStringLiteral("19:00:00"));
    EXPECT_EQ(window->RzDateTimePicker6->time(), QTime(19, 0));
    EXPECT_TRUE(window->RzButton4->isEnabled());

    // The dialog shows the period as the page does, and what the screen sends back is the card's plan.
    TfmLightSet& dialog = window->LightSetDialog();
    // The dialog is filled without being shown: it is given the screen through FN, and InitData
    // then sets its boxes from that screen. PeriodBoxes counts from 0, so index 3 is period 4.
    dialog.FN = Screen();
    dialog.InitData();
    EXPECT_EQ(dialog.PeriodBoxes[3]->Checked(), c.Used);
    // The card is first given a fixed-level plan. Without this it would still hold the plan it was
    // read from, and the read-back below would succeed even if nothing had been sent.
    TLightScreenStream cleared;
    cleared.LightStyle = lsFixLight;
    StoreOnCard(cleared);
    SendLightCommand(LED(), Screen(), false, kNow);
    // Closes the circle from card to page to screen and back to the card: the fourth level must
    // return as it was, with 0 still 0 and 255 still 255.
    TLightScreenStream back;
    LED().GetLight(&back);
    EXPECT_EQ(back.LightStyle, lsByTime);
    EXPECT_EQ(back.LightValue4(), c.Fourth);
  }
}

// A card answering in a brightness mode this program does not know: the page and the screen keep their plan,
// rather than showing and storing a fixed level of 0.
TEST_F(DeviceCommands, ABrightnessModeNotKnownLeavesThePageAndTheScreenAlone) {
  // A reply written byte by byte, because its mode, 03, is one the program does not know. The
  // twelve bytes after it are all 07, so a level wrongly taken from them would differ from the 9
  // and 12 set below.
  struct UnknownMode : TPackStream {
    void WriteBody(TMemoryStream&) override {
      SetCommandID(0x49);
      WriteByte(0x03);
      for (int i = 0; i < 12; ++i) WriteByte(0x07);
    }
  } card;
  StoreOnCard(card);
  Choose(window->RadioButton3);
  window->RzCheckBox2->SetChecked(true);
  window->RzTrackBar3->SetPosition(9);
  window->RzTrackBar1->SetPosition(12);
  // Taken once the page holds its final values, since setting them writes to the screen too. From
  // here on, reading the card is the only thing that could change the document.
  const QString before = Screen()->XML();
  Reset();
  window->RzButton4->Click();
  EXPECT_EQ(Screen()->XML(), before);
  EXPECT_TRUE(window->RadioButton3->Checked());
  EXPECT_EQ(window->PageControl2->ActivePage(), window->tbCustoms);
  EXPECT_EQ(window->RzTrackBar1->Position(), 12);
  EXPECT_TRUE(window->RzCheckBox2->Checked());
  EXPECT_EQ(window->RzTrackBar3->Position(), 9);
  // The button has to be usable again even though the answer could not be applied.
  EXPECT_TRUE(window->RzButton4->isEnabled());
}

TEST_F(DeviceCommands, ThePageButtonsOpenTheirDialogsAndSendTheScreenParameters) {
  QStringList shown;
  // The hook stands in for showing the dialogs: it notes the name of each and answers Rejected at
  // once, so the clicks below return without a user.
  window->ShowDialog = [&](QDialog* d) {
    shown << d->objectName();
    // Only the first dialog is opened by RzButton3, so only then is that button expected to be
    // disabled.
    if (shown.size() == 1) {
      EXPECT_FALSE(window->RzButton3->isEnabled());
    }
    return int(QDialog::Rejected);
  };
  window->RzButton3->Click();
  window->RzBitBtn2->Click();
  window->RzBitBtn3->Click();
  EXPECT_EQ(shown, (QStringList{QStringLiteral("fmLightSet"), QStringLiteral("fmLightSet"), QStringLiteral("fmAutoPowerOff")}));
  // Once its dialog is closed the button is enabled again and has to carry its own caption.
  EXPECT_TRUE(window->RzButton3->isEnabled());
  EXPECT_EQ(window->RzButton3->Caption(), QStringLiteral("设置亮度"));

  Reset();
  window->N27->trigger();
  // The frame list is indexed right after this, so a wrong count has to end the test here.
  ASSERT_EQ(Frames().size(), 1);
  EXPECT_TRUE(Frames()[0].startsWith(QStringLiteral("A5 00 00 ")));
  EXPECT_EQ(cardside::ReadHeader(sim.Received()[0].Frame)->Command, 0x50);
  EXPECT_GT(cardside::ReadHeader(sim.Received()[0].Frame)->Length, 19);  // a set frame: the parameters follow
  EXPECT_EQ(MessageTexts(TMsgKind::mkInfo), QStringList{Text("显示屏编辑界面/屏参设置成功")});
}

TEST_F(DeviceCommands, SwitchPageMakesTheCardPlayAProgramOfItsList) {
  Reset();
  // The key is read when a main window is created, so it is written before the second window is
  // made. That window lives only inside the inner block and is gone before the dialog is opened.
  Ini().WriteBool(QStringLiteral("Setting"), QStringLiteral("CommandPage"), true);
  {
    TfmMain other;
    EXPECT_TRUE(other.miN32->isVisible());
  }
  EXPECT_FALSE(window->miN32->isVisible());  // created before the key was set
  WhenModal([&](QDialog& d) {
    auto& page = *qobject_cast<TfrmSwitchPage*>(&d);
    EXPECT_EQ(page.windowTitle(), QStringLiteral("指令翻页"));
    EXPECT_EQ(page.RzSpinEdit1->GetIntValue(), 1);
    page.RzSpinEdit1->SetIntValue(3);
    page.btnSetPage->Click();
    // Program 3 travels as 07, so the number is raised by 4 on the wire. The sum follows it: A5 +
    // 13 + 01 + 30 + 07 is F0 in hex.
    EXPECT_EQ(Frames(), QStringList{QStringLiteral("A5 00 00 13 00 00 00 00 00 00 00 00 01 00 30 07 F0 00 AE")});
    EXPECT_EQ(MessageTexts(TMsgKind::mkInfo), QStringList{Text("包返回信息/命令执行成功")});
    // A typed number beyond the list is the list's last.
    Reset();
    // The text is typed in, past SetIntValue. 15 would travel as 13 in hex with the same offset of
    // 4, but 12 is sent, which stands for 14: the number is brought down to the end of the list
    // before sending.
    page.RzSpinEdit1->setText(QStringLiteral("15"));
    page.btnSetPage->Click();
    EXPECT_EQ(Frames(), QStringList{QStringLiteral("A5 00 00 13 00 00 00 00 00 00 00 00 01 00 30 12 FB 00 AE")});
    EXPECT_TRUE(page.btnSetPage->isEnabled());
    d.grab().save(OutputPath(QStringLiteral("switchpage.png")));
    d.reject();
  });
  window->miN32->trigger();
}

TEST_F(DeviceCommands, TheReleaseNotesAreReadOnlyAndFollowTheLanguage) {
  WhenModal([&](QDialog& d) {
    auto& notes = *qobject_cast<TfrmUpdateContent*>(&d);
    EXPECT_EQ(notes.windowTitle(), QStringLiteral("更新内容"));
    EXPECT_TRUE(notes.mmo1->ReadOnly());
    EXPECT_TRUE(notes.mmo1->toPlainText().contains(QStringLiteral("集群发送")));
    EXPECT_TRUE(notes.mmo1->toPlainText().contains(QStringLiteral("Release notes")));
    d.grab().save(OutputPath(QStringLiteral("release_notes.png")));
    // Loading a language only replaces the texts; a window that is already open takes them over
    // when the event is announced. Both steps are needed, in this order.
    dm->LoadLanguage(QStringLiteral("Language\\English.xml"));
    TEventNotify bus;
    bus.NotifyEvent(kMsgLanguageChanged);
    // The first check ties the title to the language file. The second pins the words themselves,
    // so a lookup that gives the same wrong text on both sides is still noticed.
    EXPECT_EQ(notes.windowTitle(), Text("菜单/更新内容界面标题"));
    EXPECT_EQ(notes.windowTitle(), QStringLiteral("Release notes"));
    // Chinese is put back because the literals in the other tests are Chinese.
    dm->LoadLanguage(QStringLiteral("Language\\Chinese.xml"));
    bus.NotifyEvent(kMsgLanguageChanged);
    d.reject();
  });
  window->miN31->trigger();
}

// The release notes open with the block in the interface's language, also after a switch while they are open.
TEST_F(DeviceCommands, TheReleaseNotesBeginInTheInterfacesLanguage) {
  const auto first = [](const TfrmUpdateContent& notes) { return notes.mmo1->toPlainText().section(u'\n', 0, 0); };
  const struct {
    const char* Language;
    const char* First;
  } cases[] = {{"Language\\English.xml", "Release notes"}, {"Language\\Chinese.xml", "更新内容"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Language);
    dm->LoadLanguage(QString::fromUtf8(c.Language));
    TEventNotify bus;
    bus.NotifyEvent(kMsgLanguageChanged);
    QString shown, afterSwitch;
    // The dialog is opened in one language and switched to the other while it is open. The first
    // line is noted before and after, since the dialog cannot be asked once it has closed.
    WhenModal([&](QDialog& d) {
      auto& notes = *qobject_cast<TfrmUpdateContent*>(&d);
      shown = first(notes);
      const bool english = QString::fromUtf8(c.Language).contains(QStringLiteral("English"));
      dm->LoadLanguage(english ? QStringLiteral("Language\\Chinese.xml") : QStringLiteral("Language\\English.xml"));
      bus.NotifyEvent(kMsgLanguageChanged);
      afterSwitch = first(notes);
      // The switch may change only the order: both language blocks have to be in the text,
      // whichever comes first.
      EXPECT_TRUE(notes.mmo1->toPlainText().contains(QStringLiteral("集群发送")));
      EXPECT_TRUE(notes.mmo1->toPlainText().contains(QStringLiteral("Send to several cards")));
      d.reject();
    });
    window->miN31->trigger();
    EXPECT_EQ(shown, QString::fromUtf8(c.First));
    EXPECT_NE(afterSwitch, shown);
  }
  dm->LoadLanguage(QStringLiteral("Language\\Chinese.xml"));
  TEventNotify().NotifyEvent(kMsgLanguageChanged);
}

TEST_F(DeviceCommands, ARemarkNamesAWifiCardInTheDeviceMenuAtOnce) {
  LED().SetConnectType(ctByWifi);
  // The list is filled by hand with two cards, as a search would leave it, and UpdateDeviceMenu
  // then builds the menu from it. The first card added is the one the dialog shows when it opens.
  LED().FDeviceList.Clear();
  LED().FDeviceList.Add(QStringLiteral("A1B2C3D4E5F6"),
                        {QStringLiteral("A1B2C3D4E5F6"), QStringLiteral("127.0.0.4"), QStringLiteral("A1B2C3D4E5F6"), {}});
  LED().FDeviceList.Add(QStringLiteral("0A0B0C0D0E0F"),
                        {QStringLiteral("0A0B0C0D0E0F"), QStringLiteral("127.0.0.5"), QStringLiteral("0A0B0C0D0E0F"), {}});
  window->UpdateDeviceMenu();
  ASSERT_TRUE(window->miEditDevice->isVisible());
  // Opens the dialog through the menu, enters the remark and presses OK. OK leaves the dialog
  // open, so it can still be pictured and has to be closed separately.
  const auto run = [&](const char* Remark) {
    WhenModal([&](QDialog& d) {
      auto& remarks = *qobject_cast<TfrmEditDevice*>(&d);
      EXPECT_EQ(remarks.cbbWifMacList->Count(), 2);
      EXPECT_EQ(remarks.cbbWifMacList->Text(), QStringLiteral("A1B2C3D4E5F6"));
      remarks.edtWifiName->SetText(QString::fromUtf8(Remark));
      remarks.btnOk->Click();
      d.grab().save(OutputPath(QStringLiteral("editdevice.png")));
      d.reject();
    });
    window->miEditDevice->trigger();
  };
  // An empty remark is refused with an alert, and nothing may be stored under MacList.
  run("");
  EXPECT_EQ(MessageTexts(TMsgKind::mkAlert), QStringList{Text("添加设备备注界面/备注不能为空")});
  EXPECT_TRUE(Ini().ReadSection(QStringLiteral("MacList")).isEmpty());
  Messages().clear();
  run("大厅");
  EXPECT_EQ(Ini().ReadString(QStringLiteral("MacList"), QStringLiteral("A1B2C3D4E5F6")), QStringLiteral("大厅"));
  EXPECT_EQ(MessageTexts(TMsgKind::mkInfo), QStringList{Text("添加设备备注界面/设置成功")});
  // Both cards must still be in the menu before its first entry is read. That entry now shows the
  // remark in place of the address, without another call to UpdateDeviceMenu here.
  ASSERT_EQ(window->miSelectDevice->actions().size(), 2);
  EXPECT_EQ(window->miSelectDevice->actions()[0]->text(), QStringLiteral("大厅"));

  // Choosing a card shows its stored remark.
  WhenModal([&](QDialog& d) {
    auto& remarks = *qobject_cast<TfrmEditDevice*>(&d);
    remarks.edtWifiName->SetText(QStringLiteral("x"));
    remarks.cbbWifMacList->SetItemIndex(1);
    // The change handler is called by hand after the selection is set from code. It replaces the
    // text only when the card has a stored remark, which is why the "x" stays for the second card.
    remarks.cbbWifMacListChange();
    EXPECT_EQ(remarks.edtWifiName->Text(), QStringLiteral("x"));  // no remark of its own
    remarks.cbbWifMacList->SetItemIndex(0);
    remarks.cbbWifMacListChange();
    EXPECT_EQ(remarks.edtWifiName->Text(), QStringLiteral("大厅"));
    d.reject();
  });
  window->miEditDevice->trigger();
}

// The remark renames a card in the menu; the tick stays on the card chosen, where commands still go.
TEST_F(DeviceCommands, ARemarkLeavesTheChosenCardTicked) {
  LED().SetConnectType(ctByWifi);
  LED().FDeviceList.Clear();
  LED().FDeviceList.Add(QStringLiteral("A1B2C3D4E5F6"), {QStringLiteral("A1B2C3D4E5F6"), QStringLiteral("127.0.0.4"),
                                                         QStringLiteral("A1B2C3D4E5F6"), QStringLiteral("01 01 02 03 01")});
  LED().FDeviceList.Add(QStringLiteral("0A0B0C0D0E0F"), {QStringLiteral("0A0B0C0D0E0F"), QStringLiteral("127.0.0.5"),
                                                         QStringLiteral("0A0B0C0D0E0F"), QStringLiteral("02 01 02 04 00")});
  window->UpdateDeviceMenu();
  // Turns each menu entry into its text and image number. In the lists expected below, 11 is the
  // tick on the chosen card and -1 means no image.
  const auto items = [&] {
    QStringList texts;
    for (const QAction* a : window->miSelectDevice->actions()) texts << a->text() + u'/' + QString::number(ImageOf(a));
    return texts;
  };
  // Card is the position in the dialog's list, counted from 0. Inside this lambda Text is the
  // remark to type and hides the Text() lookup used elsewhere.
  const auto remark = [&](int Card, const char* Text) {
    WhenModal([&](QDialog& d) {
      auto& remarks = *qobject_cast<TfrmEditDevice*>(&d);
      remarks.cbbWifMacList->SetItemIndex(Card);
      remarks.edtWifiName->SetText(QString::fromUtf8(Text));
      remarks.btnOk->Click();
      d.reject();
    });
    window->miEditDevice->trigger();
  };
  ASSERT_EQ(window->miSelectDevice->actions().size(), 2);
  window->miSelectDevice->actions().at(1)->trigger();
  const QString status = window->StatusPaneCaption();
  // Renames first the card that is not chosen and then the one that is. Neither may move the
  // connection or change the status text.
  for (const auto& [card, text] : {std::pair{0, "Hall"}, std::pair{1, "Door"}}) {
    SCOPED_TRACE(text);
    remark(card, text);
    EXPECT_EQ(LED().ClientSocket().Host(), QStringLiteral("127.0.0.5"));
    EXPECT_EQ(window->StatusPaneCaption(), status);
  }
  EXPECT_EQ(items(), (QStringList{QStringLiteral("Hall/-1"), QStringLiteral("Door/11")}));

  // The same with the roles exchanged: the first card is chosen and the other is renamed from Door
  // to Gate. The tick must be on Hall.
  window->miSelectDevice->actions().at(0)->trigger();
  remark(1, "Gate");
  EXPECT_EQ(LED().ClientSocket().Host(), QStringLiteral("127.0.0.4"));
  EXPECT_EQ(items(), (QStringList{QStringLiteral("Hall/11"), QStringLiteral("Gate/-1")}));
}

}  // namespace
}  // namespace tavrino::test

namespace tavrino::test {
namespace {

TEST_F(DeviceCommands, TheDialogsAndThePageFollowTheLanguage) {
  // Both dialogs are created before the language changes, so their texts can only become English
  // through the announced event, not by being built in that language.
  TfmSendProgram& send = window->SendProgramDialog();
  TfrmEditDevice& remarks = window->EditDeviceDialog();
  EXPECT_EQ(send.windowTitle(), QStringLiteral("发送节目"));
  EXPECT_EQ(remarks.windowTitle(), QStringLiteral("添加设备备注"));
  EXPECT_EQ(window->GroupBox1->Caption(), QStringLiteral("屏幕亮度"));
  dm->LoadLanguage(QStringLiteral("Language\\English.xml"));
  TEventNotify bus;
  bus.NotifyEvent(kMsgLanguageChanged);
  EXPECT_EQ(send.windowTitle(), QStringLiteral("Send programs"));
  EXPECT_EQ(send.RzButton1->Caption(), QStringLiteral("Send"));
  EXPECT_EQ(remarks.windowTitle(), QStringLiteral("Device remarks"));
  EXPECT_EQ(remarks.btnClose->Caption(), QStringLiteral("Close"));
  EXPECT_EQ(window->GroupBox1->Caption(), QStringLiteral("Brightness"));
  EXPECT_EQ(window->RadioButton3->Caption(), QStringLiteral("By time"));
  // The switch-page dialog keeps its own texts.
  EXPECT_EQ(window->SwitchPageDialog().btnSetPage->Caption(), QStringLiteral("设置"));
  window->PageControl1->grab().save(OutputPath(QStringLiteral("screenpage_english.png")));
  dm->LoadLanguage(QStringLiteral("Language\\Chinese.xml"));
  bus.NotifyEvent(kMsgLanguageChanged);
}

}  // namespace
}  // namespace tavrino::test

namespace tavrino::test {

// A command's busy guard holds the hourglass until the command ends, its closing message included: the
// box waiting for the user shows the arrow, and the hourglass is back for the rest of the command.
TEST(MessageBoxes, ShowTheArrowWhileACommandHoldsTheHourglass) {
  // The round without a guard is the counterpart: there the box must not set a cursor of its own,
  // and the button keeps its caption.
  for (const bool guarded : {true, false}) {
    SCOPED_TRACE(guarded);
    // Declared before the guard, so it is destroyed after it; the guard still has its button when
    // it ends.
    QPushButton button(QStringLiteral("读取"));
    // The guard lives for one round of the outer loop and so spans all four boxes, showing that
    // the hourglass returns after each box and not just after the first.
    std::unique_ptr<TWaitCtrl> busy;
    if (guarded) busy = StartWaitCtrl(&button, QStringLiteral("处理中"));
    const struct {
      TMsgKind Kind;
      QMessageBox::StandardButton Answer;
      // What ExecMessageBox has to return: true only for a question answered with Yes. Confirming
      // an information or error box gives false.
      bool Yes;
    } cases[] = {{TMsgKind::mkInfo, QMessageBox::Ok, false},
                 {TMsgKind::mkError, QMessageBox::Ok, false},
                 {TMsgKind::mkQuestion, QMessageBox::Yes, true},
                 {TMsgKind::mkQuestion, QMessageBox::No, false}};
    for (const auto& c : cases) {
      const std::unique_ptr<QMessageBox> box = MakeMessageBox(nullptr, c.Kind, QStringLiteral("提示"), QStringLiteral("命令执行成功"));
      // -1 stands for no override cursor. The shape is read while the box is open, because the
      // hourglass is already back once ExecMessageBox returns.
      int over = -1;
      WhenModal([&](QDialog& dialog) {
        over = QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1;
        dialog.done(c.Answer);
      });
      EXPECT_EQ(ExecMessageBox(*box), c.Yes);
      EXPECT_EQ(over, guarded ? int(Qt::ArrowCursor) : -1);
      // Has to stop the test when it fails, since the cursor is dereferenced next.
      ASSERT_EQ(QApplication::overrideCursor() != nullptr, guarded);
      if (guarded) {
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
      }
      EXPECT_EQ(button.text(), guarded ? QStringLiteral("处理中") : QStringLiteral("读取"));
    }
  }
  // With both rounds over, the guard has ended too and must have taken its hourglass with it.
  EXPECT_FALSE(QApplication::overrideCursor());
}

}  // namespace tavrino::test
