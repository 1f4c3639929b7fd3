// The group command dialog from the main window: one command to every ticked card of the last search,
// the busy window meanwhile, and the one message or the log of every card afterwards.
#include <QTest>

#include "../../protocol/connection/mgrtestsupport.h"
#include "app/device/progressshow.h"
#include "app/device/sendcommand.h"
#include "controls/composite/checktree.h"
#include "controls/widgets/button.h"
#include "devicewindowfixture.h"
#include "ledscreen/base/eventnotify.h"
#include "ledscreen/document/screendoc.h"
#include "protocol/send/sendprogram.h"

namespace tavrino::test {
namespace {

using cardsim::TCardSim;

// The sender's clock is pinned to this moment, so it and kClockFrame belong together: the bytes 18
// 05 06 07 08 09 are year 24 (hex 18), month 5, day 6 and 07:08:09. A change to one needs the same
// change in the other.
const QDateTime kNow(QDate(2024, 5, 6), QTime(7, 8, 9));
const char* const kClearFrame = "A5 00 00 12 00 00 00 00 00 00 00 00 01 00 45 FD 00 AE";
const char* const kClockFrame = "A5 00 00 18 00 00 00 00 00 00 00 00 01 00 54 18 05 06 07 08 09 4D 01 AE";

// The defaults are the opposite of what a running command must show, so a field left unset fails
// the checks.
struct TSeen {
  bool DialogEnabled = true, BusyVisible = false;
};

// Tests set up their cards and the device list first, then pass Open a script that clicks in the
// dialog. What the cards received and the messages shown are read back after each click.
// WatchFirstCard covers the time in between, which the script cannot see because the click returns
// when the command is over.
class SendCommand : public DeviceWindowFixture {
 protected:
  void SetUp() override {
    DeviceWindowFixture::SetUp();
    window->Sender().Now = [] { return kNow; };
  }

  // Three cards on one UDP port of 127.0.0.1, .2 and .3, the manager on the first.
  void OpenUdpCards() {
    ASSERT_TRUE(cards[0].ListenUdp(QHostAddress(QStringLiteral("127.0.0.1"))));
    // The first card gets the port and the others listen on the same one, so the cards differ by
    // address alone: i = 1 gives 127.0.0.2.
    for (int i = 1; i < 3; ++i)
      ASSERT_TRUE(cards[i].ListenUdp(QHostAddress(QStringLiteral("127.0.0.%1").arg(i + 1)), cards[0].UdpPort()));
    ConnectToSim(LED(), cards[0], ctByUDP);
    // A slow line's allowance gives the cards in this process room on a loaded machine; the sped-up
    // clock keeps the silent card's wait short.
    LED().Comm().SetBaudRate(300);
    for (int i = 0; i < 3; ++i) {
      const QString ip = QStringLiteral("127.0.0.%1").arg(i + 1);
      // The address is both the key and the first two fields. The third stays empty here; the
      // Wi-Fi test fills it with the card's identifier.
      LED().FDeviceList.Add(ip, {ip, ip, QString(), QStringLiteral("01 01 02 03 01")});
    }
  }
  // Opens "群发指令" and runs Script in the shown dialog; the dialog is closed afterwards.
  void Open(const std::function<void(TfmSendCommand&)>& Script) {
    // Stays false when no modal dialog appears, or when the one shown is not the send dialog.
    // Without this check a script that never ran would pass unnoticed.
    bool ran = false;
    // Registered before the trigger, because trigger() does not return until the modal dialog has
    // been closed.
    WhenModal([&](QDialog& shown) {
      TfmSendCommand& dialog = window->SendCommandDialog();
      ASSERT_EQ(&shown, &dialog);
      ran = true;
      Script(dialog);
      // Ends the modal loop so that trigger() returns. Checks placed after Open therefore see the
      // state the closed dialog leaves behind.
      dialog.reject();
    });
    window->miSendAllCommand->trigger();
    EXPECT_TRUE(ran);
  }
  static QStringList Items(TfmSendCommand& d) {
    QStringList items;
    for (rz::TTreeNode* n : d.rzctDevices->Items().Flat())
      items << QString::number(n->Level()) + u' ' + n->Text() + u' ' + QString::number(n->StateIndex());
    return items;
  }
  // Frames come in order of arrival. Comparing the result with a list of one frame also proves
  // that nothing was sent twice and nothing else went out.
  static QStringList Frames(const TCardSim& card) {
    QStringList frames;
    for (const cardsim::TReceivedFrame& f : card.Received()) frames << ToHex(f.Frame);
    return frames;
  }
  // Also gives the dialog back the focus that the offscreen platform hands the busy window.
  void ClearCards(TfmSendCommand& d) {
    // Both records add up from click to click. Unless they are emptied, the checks for exactly one
    // frame or one message would count the previous command too.
    for (TCardSim& c : cards) c.ClearReceived();
    Messages().clear();
    Activate(d);
  }
  // Watches the dialog and the busy window when the first card gets its frame.
  void WatchFirstCard(TfmSendCommand& d) {
    seen.reset();
    // Runs inside the click, at the moment the frame arrives. Only the first frame is kept: later
    // ones return before touching the dialog, until the next reset.
    cards[0].OnFrame = [this, &d](const cardsim::TReceivedFrame&) {
      if (seen) return;
      seen = TSeen{d.isEnabled(), window->ProgressShow().isVisible()};
    };
  }

  FastClock fast{5};
  TCardSim cards[3];
  // Empty until the first card receives a frame, so testing it also proves that the handler ran.
  std::optional<TSeen> seen;
};

// The silent card is the middle one on purpose: the third must still get its command after the
// second has timed out.
TEST_F(SendCommand, ClearsEveryCardAndLogsTheOneThatFailed) {
  OpenUdpCards();
  // The card still records what it receives and only withholds the reply, so its frame is expected
  // below like the others.
  cards[1].Behaviour.Mode = cardsim::TReplyMode::Never;
  Open([&](TfmSendCommand& d) {
    EXPECT_EQ(d.windowTitle(), Text("菜单/群发指令"));
    const QString root = Text("发送节目界面/节目根结点");
    EXPECT_EQ(Items(d), (QStringList{QStringLiteral("0 ") + root + QStringLiteral(" 2"), QStringLiteral("1 127.0.0.1 2"),
                                     QStringLiteral("1 127.0.0.2 2"), QStringLiteral("1 127.0.0.3 2")}));
    rz::TTreeNode* top = d.rzctDevices->Items().GetFirstNode();
    EXPECT_EQ(top->ImageIndex(), 16);
    EXPECT_EQ(top->Item(0)->ImageIndex(), 0);
    EXPECT_TRUE(top->Expanded());
    EXPECT_EQ(d.rzctDevices->Selected(), top->Item(0));  // the card in use
    EXPECT_EQ(d.rzctDevices->Images(), window->TreeView1->Images());
    EXPECT_EQ(d.rzctDevices->Indent(), 19);
    d.grab().save(OutputPath(QStringLiteral("sendcommand.png")));

    // Must come before the click, which runs the whole command before it returns.
    WatchFirstCard(d);
    QTest::mouseClick(d.btClearScreen, Qt::LeftButton);
    // The silent card also has exactly one frame, so a time-out does not lead to a second try.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Frames(cards[i]), QStringList{kClearFrame}) << i;
    ASSERT_TRUE(seen);
    EXPECT_FALSE(seen->DialogEnabled);
    EXPECT_TRUE(seen->BusyVisible);
    EXPECT_TRUE(d.isEnabled());
    EXPECT_FALSE(window->ProgressShow().isVisible());
    const QString ok = Text("包返回信息/命令执行成功");
    const QString timeout = QStringLiteral("127.0.0.2:  ") + Text("提示框/超时");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkInfo);
    // One line per card in list order, each ended by a line break, the last one included.
    EXPECT_EQ(Messages()[0].Text, QStringLiteral("127.0.0.1:") + ok + QStringLiteral("\r\n127.0.0.2:") + timeout +
                                      QStringLiteral("\r\n127.0.0.3:") + ok + QStringLiteral("\r\n"));

    // Every card answering: one success message; the clock frame carries the window's clock.
    cards[1].Behaviour.Mode = cardsim::TReplyMode::Normal;
    ClearCards(d);
    QTest::mouseClick(d.btTiming, Qt::LeftButton);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Frames(cards[i]), QStringList{kClockFrame}) << i;
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkInfo);
    // When no card failed, the text is the bare success message, without names or line breaks.
    EXPECT_EQ(Messages()[0].Text, ok);
  });
  // The command went to three addresses, yet afterwards the link is closed and the host is again
  // that of the card in use.
  EXPECT_FALSE(LED().Active());
  EXPECT_EQ(LED().ClientSocket().Host(), QStringLiteral("127.0.0.1"));
}

TEST_F(SendCommand, SettingsCommandsCarryNoClockFrameAndUntickedCardsGetNothing) {
  OpenUdpCards();
  IFreeNode screen = window->ScreenDocument();
  // Read, changed and written back as a whole, so the settings not named here keep their values.
  TScreenProps props = ReadScreenProps(screen);
  props.LightMode = dockey::LightByTime;
  props.AutoPower = true;
  props.PowerOnTime = QTime(6, 30);
  props.PowerOffTime = QTime(22, 0);
  // Four periods starting at 6, 10, 14 and 18 o'clock, with levels 3, 4, 5 and 6.
  for (int n = 0; n < 4; ++n) props.LightPoints[size_t(n)] = {true, QTime(6 + 4 * n, 0), 3 + n};
  WriteScreenProps(screen, props);
  Open([&](TfmSendCommand& d) {
    rz::TTreeNode* top = d.rzctDevices->Items().GetFirstNode();
    d.rzctDevices->ChangeNodeCheckState(top->Item(1), rz::csUnchecked);
    struct TCase {
      rz::TRzButton* Button;
      uint8_t Command;
    };
    for (const TCase& c : {TCase{d.btLightSet, 0x49}, TCase{d.btStateSet, 0x52}, TCase{d.btScreenParam, 0x50}}) {
      SCOPED_TRACE(c.Command);
      ClearCards(d);
      QTest::mouseClick(c.Button, Qt::LeftButton);
      for (int i : {0, 2}) {
        // Exactly one frame means that no clock frame went ahead of the settings.
        ASSERT_EQ(cards[i].Received().size(), 1u) << i;
        // The command byte follows directly after the frame head. The cast is needed because
        // QByteArray::at returns a char, which may be signed.
        EXPECT_EQ(uint8_t(cards[i].Received()[0].Frame.at(kFrameHeadSize)), c.Command);
      }
      EXPECT_TRUE(cards[1].Received().isEmpty());
      ASSERT_EQ(Messages().size(), 1u);
      EXPECT_EQ(Messages()[0].Text, Text("包返回信息/命令执行成功"));
    }

    // No card ticked: the user is told, nothing goes out.
    d.rzctDevices->ChangeNodeCheckState(top, rz::csUnchecked);
    EXPECT_EQ(top->StateIndex(), rz::csUnchecked);
    ClearCards(d);
    QTest::mouseClick(d.btClearScreen, Qt::LeftButton);
    for (const TCardSim& c : cards) EXPECT_TRUE(c.Received().isEmpty());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkAlert);
    EXPECT_EQ(Messages()[0].Text, Text("添加设备备注界面/请选择一个设备"));
  });
}

// A mode word of none of the three (a screen file made by hand or in another language) is the fixed level
// the screen page shows, not level 0.
TEST_F(SendCommand, AModeWordOfNoneOfTheThreeSendsTheFixedLevel) {
  OpenUdpCards();
  IFreeNode screen = window->ScreenDocument();
  // Written straight to the node as text, because the case is about a word that a hand-made file
  // could hold.
  screen->SetAttribute(dockey::LightMode, QStringLiteral("Fixed"));
  screen->SetAttribute(dockey::FixLight, QStringLiteral("7"));
  Open([&](TfmSendCommand& d) {
    ClearCards(d);
    QTest::mouseClick(d.btLightSet, Qt::LeftButton);
    for (const TCardSim& card : cards) {
      ASSERT_EQ(card.Received().size(), 1u);
      const QByteArray f = card.Received()[0].Frame;
      EXPECT_EQ(uint8_t(f.at(kFrameHeadSize)), 0x49);
      EXPECT_EQ(uint8_t(f.at(kFrameHeadSize + 1)), 0);  // fixed
      EXPECT_EQ(uint8_t(f.at(kFrameHeadSize + 2)), 7);
    }
  });
}

// A period marked unused in a screen file made by hand keeps a level of its own: it goes as unused (255).
TEST_F(SendCommand, APeriodNotInUseGoesAsUnused) {
  OpenUdpCards();
  IFreeNode screen = window->ScreenDocument();
  TScreenProps props = ReadScreenProps(screen);
  props.LightMode = dockey::LightByTime;
  for (int n = 0; n < 4; ++n) props.LightPoints[size_t(n)] = {true, QTime(6 + 4 * n, 0), 3 + n};
  WriteScreenProps(screen, props);
  // Set after WriteScreenProps, which has just stored this period as used.
  screen->SetAttribute(dockey::LightUse(3), QStringLiteral("False"));
  Open([&](TfmSendCommand& d) {
    ClearCards(d);
    QTest::mouseClick(d.btLightSet, Qt::LeftButton);
    for (const TCardSim& card : cards) {
      ASSERT_EQ(card.Received().size(), 1u);
      // One byte per period. Levels 3, 4, 5, 6 become 03 04 FF 06, which also shows that LightUse
      // counts periods from 1.
      EXPECT_EQ(ToHex(card.Received()[0].Frame.mid(kFrameHeadSize + 10, 4)), QStringLiteral("03 04 FF 06"));
    }
  });
}

TEST_F(SendCommand, AWifiCardIsListedAndAddressedByItsNote) {
  ASSERT_TRUE(cards[0].ListenTcp(QHostAddress(QStringLiteral("127.0.0.4"))));
  // Same port as the first card again, so only the address tells the two apart.
  ASSERT_TRUE(cards[1].ListenTcp(QHostAddress(QStringLiteral("127.0.0.5")), cards[0].TcpPort()));
  LED().SetConnectType(ctByWifi);
  LED().ClientSocket().SetHost(QStringLiteral("127.0.0.4"));
  LED().ClientSocket().SetPort(cards[0].TcpPort());
  LED().FDeviceList.Add(QStringLiteral("A1B2C3D4E5F6"), {QStringLiteral("A1B2C3D4E5F6"), QStringLiteral("127.0.0.4"),
                                                         QStringLiteral("A1B2C3D4E5F6"), QStringLiteral("01 01 02 03 01")});
  LED().FDeviceList.Add(QStringLiteral("0A0B0C0D0E0F"), {QStringLiteral("0A0B0C0D0E0F"), QStringLiteral("127.0.0.5"),
                                                         QStringLiteral("0A0B0C0D0E0F"), QStringLiteral("01 01 02 03 01")});
  // Only the second card gets a note, so the list must show one card by its identifier and the
  // other by its note.
  Ini().WriteString(QStringLiteral("MacList"), QStringLiteral("0A0B0C0D0E0F"), QStringLiteral("大厅"));
  window->UpdateDeviceMenu();
  Open([&](TfmSendCommand& d) {
    rz::TTreeNode* top = d.rzctDevices->Items().GetFirstNode();
    ASSERT_EQ(top->Count(), 2);
    EXPECT_EQ(top->Item(0)->Text(), QStringLiteral("A1B2C3D4E5F6"));
    EXPECT_EQ(top->Item(1)->Text(), QStringLiteral("大厅"));
    EXPECT_EQ(d.rzctDevices->Selected(), top->Item(0));
    // The card in use is unticked and the other one stays ticked, so the command has to leave the
    // current address to reach its target.
    d.rzctDevices->ChangeNodeCheckState(top->Item(0), rz::csUnchecked);
    QTest::mouseClick(d.btClearScreen, Qt::LeftButton);
    EXPECT_TRUE(cards[0].Received().isEmpty());
    EXPECT_EQ(Frames(cards[1]), QStringList{kClearFrame});
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].Text, Text("包返回信息/命令执行成功"));
  });
  EXPECT_EQ(LED().FDeviceList.Object(1).FName, QStringLiteral("大厅"));
  EXPECT_FALSE(LED().Active());
  // Back on the first card's address, although the command went only to the second.
  EXPECT_EQ(LED().ClientSocket().Host(), QStringLiteral("127.0.0.4"));
}

TEST_F(SendCommand, TcpCardsEachGetTheirOwnConnection) {
  ASSERT_TRUE(cards[0].ListenTcp(QHostAddress(QStringLiteral("127.0.0.1"))));
  ASSERT_TRUE(cards[1].ListenTcp(QHostAddress(QStringLiteral("127.0.0.2")), cards[0].TcpPort()));
  ConnectToSim(LED(), cards[0], ctByTCP);
  LED().Comm().SetBaudRate(300);
  // Entries added by key alone, without the detail fields that the UDP and Wi-Fi tests give.
  for (const char* ip : {"127.0.0.1", "127.0.0.2"}) LED().FDeviceList.Add(QLatin1String(ip));
  // The link is open to the first card when the dialog starts.
  LED().OpenScreen();
  // Drops whatever opening the link sent, so the single frame expected below comes from the
  // dialog.
  cards[0].ClearReceived();
  Open([&](TfmSendCommand& d) {
    QTest::mouseClick(d.btClearScreen, Qt::LeftButton);
    EXPECT_EQ(Frames(cards[0]), QStringList{kClearFrame});
    EXPECT_EQ(Frames(cards[1]), QStringList{kClearFrame});
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].Text, Text("包返回信息/命令执行成功"));
  });
  EXPECT_FALSE(LED().Active());
  // The next command goes to the card the link was on, not to the last card of the group.
  EXPECT_EQ(LED().ClientSocket().Host(), QStringLiteral("127.0.0.1"));
  for (TCardSim& c : cards) c.ClearReceived();
  // Sent through the manager itself, without the dialog, to show where its link points after a
  // group command.
  LED().ClearScreen();
  EXPECT_EQ(Frames(cards[0]), QStringList{kClearFrame});
  EXPECT_TRUE(Frames(cards[1]).isEmpty());
}

TEST_F(SendCommand, ASerialCardWithoutANameShowsAndUsesItsPort) {
  ASSERT_TRUE(cards[0].OpenPty());
  ConnectToSim(LED(), cards[0], ctByCOMM);
  LED().Comm().SetBaudRate(300);
  // A path meant not to open, so the second entry fails without a card behind it.
  const QString missing = QStringLiteral("/dev/tavrino-no-such-port");
  LED().FDeviceList.Add(cards[0].PtyPath());
  LED().FDeviceList.Add(missing);
  Open([&](TfmSendCommand& d) {
    rz::TTreeNode* top = d.rzctDevices->Items().GetFirstNode();
    ASSERT_EQ(top->Count(), 2);
    EXPECT_EQ(top->Item(0)->Text(), cards[0].PtyPath());
    EXPECT_EQ(top->Item(1)->Text(), missing);
    EXPECT_EQ(d.rzctDevices->Selected(), top->Item(0));
    QTest::mouseClick(d.btClearScreen, Qt::LeftButton);
    EXPECT_EQ(Frames(cards[0]), QStringList{kClearFrame});
    ASSERT_EQ(Messages().size(), 1u);
    const QStringList lines = Messages()[0].Text.split(QStringLiteral("\r\n"));
    // Two log lines, each ended by a line break, split into three parts with an empty last one.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], cards[0].PtyPath() + u':' + Text("包返回信息/命令执行成功"));
    // The wording of the failure is left open: the line must start with the port and must not
    // report success.
    EXPECT_TRUE(lines[1].startsWith(missing + u':')) << lines[1].toStdString();
    EXPECT_NE(lines[1], missing + u':' + Text("包返回信息/命令执行成功"));
    EXPECT_EQ(lines[2], QString());
  });
  // The port the link was on, not the last one tried.
  EXPECT_EQ(LED().COMName(), cards[0].PtyPath());
}

TEST_F(SendCommand, TheCaptionsFollowTheLanguage) {
  Open([&](TfmSendCommand& d) {
    EXPECT_EQ(d.btScreenParam->Caption(), Text("保存到U盘界面/屏参"));
    dm->LoadLanguage(QStringLiteral("Language\\English.xml"));
    // Loading a language does not count as the signal. The open dialog is expected to change its
    // captions on this event, sent from a bus of its own.
    TEventNotify bus;
    bus.NotifyEvent(kMsgLanguageChanged);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Command to all cards"));
    EXPECT_EQ(d.btTiming->Caption(), QStringLiteral("Set clock"));
    EXPECT_EQ(d.btClearScreen->Caption(), Text("保存到U盘界面/节目清除"));
    EXPECT_EQ(d.btLightSet->Caption(), Text("保存到U盘界面/亮度设置"));
    EXPECT_EQ(d.btStateSet->Caption(), Text("保存到U盘界面/定时开关机"));
    // Switches back while the dialog is still open, which tests the change in both directions and
    // leaves Chinese loaded.
    dm->LoadLanguage(QStringLiteral("Language\\Chinese.xml"));
    bus.NotifyEvent(kMsgLanguageChanged);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("群发指令"));
  });
}

// With no screen open the clock and clear-screen commands still reach the cards; the commands built
// from a screen's settings cannot be chosen.
TEST_F(SendCommand, OpensWithNoScreenForTheCommandsThatNeedNone) {
  OpenUdpCards();
  rz::TTreeNode* screen = window->TreeView1->Items().GetFirstNode();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(window->CloseScreen(window->DesignOf(screen), screen));
  // Proves that the closed screen was the only one, so the dialog really opens without a screen.
  ASSERT_EQ(window->TreeView1->Items().GetFirstNode(), nullptr);
  window->miSendAllCommand->setVisible(true);  // as a search that found several cards leaves it
  // A disabled action ignores trigger(), so this check reports that cause here, before Open finds
  // that no dialog came up.
  ASSERT_TRUE(window->miSendAllCommand->isEnabled());
  Open([&](TfmSendCommand& d) {
    EXPECT_FALSE(d.btScreenParam->isEnabled());
    EXPECT_FALSE(d.btStateSet->isEnabled());
    EXPECT_FALSE(d.btLightSet->isEnabled());
    EXPECT_TRUE(d.btTiming->isEnabled());
    ClearCards(d);
    QTest::mouseClick(d.btTiming, Qt::LeftButton);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Frames(cards[i]), QStringList{kClockFrame}) << i;
    ClearCards(d);
    QTest::mouseClick(d.btClearScreen, Qt::LeftButton);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Frames(cards[i]), QStringList{kClearFrame}) << i;
    d.grab().save(OutputPath(QStringLiteral("sendcommand_noscreen.png")));
  });
}

TEST_F(SendCommand, NothingOpensWhileASearchRuns) {
  window->FDevicesFinding = true;
  // The handler is called directly and no modal script is registered, because the call has to
  // return without showing a dialog.
  window->miSendAllCommandClick();
  // The flag is put back before the check, so the window is not left in a search when the test
  // ends.
  window->FDevicesFinding = false;
  EXPECT_FALSE(window->SendCommandDialog().isVisible());
}

}  // namespace
}  // namespace tavrino::test
