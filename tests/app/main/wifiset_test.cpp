// The communication settings dialog: what it shows, what it stores, setting the card's address and
// sending the WiFi parameters.
#include <QLabel>
#include <QTest>

#include "../../protocol/connection/mgrtestsupport.h"
#include "app/device/wifiset.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/tabsheet.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/radiobutton.h"
#include "devicewindowfixture.h"
#include "ledscreen/base/eventnotify.h"

using namespace tavrino;
using cardsim::TCardSim;

namespace {

// Most tests register their steps with test::WhenModal, then open the dialog by triggering
// window->mniWifi. The steps run while it is shown and end in a click that closes it, and the
// lines after the trigger compare the settings file or the LED() connection with what was chosen.
// Tests of the two sending commands instead show the dialog without a modal loop and read the
// frames a TCardSim received. The dialog object outlives a showing, so ticks and texts carry over
// unless opening resets them, and test::Messages() grows until a test clears it.
class SetWifi : public test::DeviceWindowFixture {
 protected:
  TfmSetWifi& Dialog() { return window->SetWifiDialog(); }
  // The old text goes first, since key clicks insert into what is there. The text arrives as key
  // events, so the edit must be enabled to take it; where a box is disabled the tests use SetText
  // instead.
  static void Type(rz::TRzEdit* edit, const QString& text) {
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  // Hits 8 pixels from the left edge at half height instead of the centre, so a check box or radio
  // button wider than its caption is still struck at its left end.
  static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }
  // Gives the texts in the order recorded since the last clear, without their kind. Comparing with
  // a one-element list therefore also proves that no second message was shown.
  QStringList InfoTexts() {
    QStringList texts;
    for (const test::RecordedMessage& m : test::Messages()) texts << m.Text;
    return texts;
  }
};

TEST_F(SetWifi, AFreshIniShowsTheDefaultsAndCancelStoresNothing) {
  const QByteArray before = IniBytes();
  // Registered before the trigger further down, because the dialog is already open when the
  // callback runs. A failed ASSERT inside leaves just this lambda, not the test.
  test::WhenModal([&](QDialog& shown) {
    TfmSetWifi& d = Dialog();
    ASSERT_EQ(&shown, &d);
    EXPECT_TRUE(d.rbCom->Checked());
    EXPECT_EQ(d.PageControl1->ActivePage(), d.tsSetCom);
    EXPECT_EQ(d.RzCbRate->Text(), QStringLiteral("57600"));
    EXPECT_TRUE(d.RzCbCom->Text().isEmpty());
    EXPECT_TRUE(d.rbAP->Checked());
    EXPECT_EQ(d.edtSSID->Text(), QStringLiteral("QUVAN_LED"));
    EXPECT_EQ(d.edtpw->Text(), QStringLiteral("73915046"));
    EXPECT_EQ(d.edtIP->Text(), QStringLiteral("192.168.5.1"));
    EXPECT_EQ(d.edtPort->Text(), QStringLiteral("9090"));
    EXPECT_FALSE(d.RzCheckbRzCkbAuto->Checked());
    EXPECT_FALSE(d.edtIP->isVisible());
    EXPECT_FALSE(d.RzBtSetWifi->isVisible());

    // Every page in both languages.
    TEventNotify bus;
    // Loading a language changes the texts; the event is what makes the open dialog take them up,
    // so both steps are needed before the title and caption are compared.
    for (const char* language : {"Chinese", "English"}) {
      dm->LoadLanguage(QStringLiteral("Language\\%1.xml").arg(QLatin1String(language)));
      bus.NotifyEvent(kMsgLanguageChanged);
      EXPECT_EQ(d.windowTitle(), Text("通讯设置界面/标题"));
      EXPECT_EQ(d.RzBtOK->Caption(), Text("通讯设置界面/保存参数"));
      // Ticked for the three screenshots so that the address controls are in the picture, and
      // clicked off again after them, which leaves the second language the same starting state.
      Click(d.chkSetIp);
      for (rz::TRzRadioButton* page : {d.rbCom, d.rbNet, d.rbWifi}) {
        Click(page);
        d.grab().save(test::OutputPath(QStringLiteral("setwifi_%1_%2.png").arg(page->objectName(), QLatin1String(language))));
      }
      Click(d.chkSetIp);
    }
    // The loop ends on English, so Chinese is loaded and announced again before the dialog closes.
    dm->LoadLanguage(QStringLiteral("Language\\Chinese.xml"));
    bus.NotifyEvent(kMsgLanguageChanged);
    Click(d.RzBtCancel);
  });
  window->mniWifi->trigger();
  // Compares whole file contents, so a key written by merely switching pages, ticking the box or
  // changing the language would show up as well.
  EXPECT_EQ(IniBytes(), before);
}

// A refused WiFi address brings its field, laid out hidden, into sight to be mended; cancelled, the next
// showing is laid out as the first.
TEST_F(SetWifi, AnAddressFieldShownForARefusalIsHiddenAgainAtTheNextShowing) {
  // ConnectType 2 opens the dialog on the WiFi page and WifiMode 0 is AP mode, the mode whose save
  // checks the address. "1.2.3" has three parts and is refused.
  Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("ConnectType"), QStringLiteral("2"));
  Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("WifiIp"), QStringLiteral("1.2.3"));
  Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("WifiMode"), QStringLiteral("0"));
  test::WhenModal([&](QDialog&) {
    TfmSetWifi& d = Dialog();
    ASSERT_FALSE(d.edtIP->isVisible());
    Click(d.RzBtOK);
    EXPECT_TRUE(d.edtIP->isVisible());
    EXPECT_TRUE(d.lblIP->isVisible());
    Click(d.RzBtCancel);
  });
  window->mniWifi->trigger();
  // STA mode refuses a stored port out of range, through the port field.
  Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("WifiMode"), QStringLiteral("1"));
  // 70000 lies above 65535, the highest port. The three-part address is still stored, but STA mode
  // does not check it, so the port alone causes this refusal.
  Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("WifiPort"), QStringLiteral("70000"));
  test::WhenModal([&](QDialog&) {
    TfmSetWifi& d = Dialog();
    for (QWidget* w : std::initializer_list<QWidget*>{d.lblIP, d.edtIP, d.lblPort, d.edtPort})
      EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    Click(d.RzBtOK);
    EXPECT_TRUE(d.edtPort->isVisible());
    Click(d.RzBtCancel);
  });
  window->mniWifi->trigger();
  // A third showing with the same bad port still stored: the field that the refusal revealed must
  // be hidden and disabled again, though the dialog object is the same one.
  test::WhenModal([&](QDialog&) {
    TfmSetWifi& d = Dialog();
    for (QWidget* w : std::initializer_list<QWidget*>{d.lblIP, d.edtIP, d.lblPort, d.edtPort})
      EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_FALSE(d.edtPort->isEnabled());
    Click(d.RzBtCancel);
  });
  window->mniWifi->trigger();
}

TEST_F(SetWifi, SavingTheNetworkPortConnectsThereOverUdpNextTime) {
  test::WhenModal([&](QDialog&) {
    TfmSetWifi& d = Dialog();
    Click(d.rbNet);
    Click(d.chkSetIp);
    ASSERT_TRUE(d.edtNetIp->isVisible());
    Type(d.edtNetIp, QStringLiteral("10.0.0.9"));
    Click(d.RzBtOK);
  });
  window->mniWifi->trigger();
  // The network page is stored as 4. AutoSearch was never touched, yet the save writes its key
  // too, as 0 for the empty tick.
  EXPECT_EQ(Setting("ConnectType"), QStringLiteral("4"));
  EXPECT_EQ(Setting("NetPortIP"), QStringLiteral("10.0.0.9"));
  EXPECT_EQ(Setting("AutoSearch"), QStringLiteral("0"));

  QString host;
  int port = 0;
  // Stands in for the real connecting step and notes the target at the moment of the call. It must
  // be set before ConnectFromIni, which calls it after applying the settings.
  window->ConnectCard = [&](const QString&) {
    EXPECT_EQ(LED().ConnectType(), ctByUDP);
    host = LED().ClientSocket().Host();
    port = LED().ClientSocket().Port();
    return true;
  };
  window->ConnectFromIni();
  EXPECT_EQ(host, QStringLiteral("10.0.0.9"));
  EXPECT_EQ(port, 120);
}

// 保存参数 moves the connection at once: the next command goes over the line just saved, not over the
// one in use before, and not only after a restart.
TEST_F(SetWifi, SavedSettingsAreTheConnectionOfTheNextCommand) {
  // Both simulated cards stay open through both cases, so a command sent over the wrong line is
  // caught there and not merely missed on the right one.
  TCardSim serial, wifi;
  ASSERT_TRUE(serial.OpenPty());
  ASSERT_TRUE(wifi.ListenTcp());
  LED().Comm().SetReadIntervalTimeout(1);
  // The frame N8 must send. Its fourth byte 17 is the length, 23 bytes in all. The two bytes
  // before the closing AE are the sum of those ahead of them, low byte first: A5+17+01+52+01 =
  // 0x0110, sent as 10 01.
  const QString on = QStringLiteral("A5 00 00 17 00 00 00 00 00 00 00 00 01 00 52 01 00 00 00 00 10 01 AE");
  // Before is the line in use when the dialog opens, After the one chosen in it. They are
  // references, so comparing their addresses below tells which connection type to start with.
  const struct {
    const char* Name;
    TCardSim& Before;
    TCardSim& After;
    std::function<void(TfmSetWifi&)> Choose;
  } cases[] = {
      {"WiFi to serial", wifi, serial,
       [&](TfmSetWifi& d) {
         Click(d.rbCom);
         d.RzCbCom->SetText(serial.PtyPath());
       }},
      {"serial to WiFi", serial, wifi,
       [&](TfmSetWifi& d) {
         Click(d.rbWifi);
         Type(d.edtIP, QStringLiteral("127.0.0.1"));
         // The port box is disabled in AP mode and a disabled widget takes no key events, so it is
         // enabled before the simulator's port is typed.
         d.edtPort->setEnabled(true);
         Type(d.edtPort, QString::number(wifi.TcpPort()));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    test::ConnectToSim(LED(), c.Before, &c.Before == &wifi ? ctByWifi : ctByCOMM);
    LED().ClearDevicesList();
    LED().FDeviceList.Add(QStringLiteral("card"));
    // Fills the status pane, so that the blank expected after the save proves it was cleared and
    // not just never set.
    window->DisplayVersionToStatusBar(QStringLiteral("01 01 02 03 01"));
    test::WhenModal([&](QDialog&) {
      c.Choose(Dialog());
      Click(Dialog().RzBtOK);
    });
    window->mniWifi->trigger();
    // Nothing has been heard from a card on the new line yet: neither the version of the card left behind
    // nor its leave to take coded pictures holds there.
    EXPECT_EQ(window->StatusPaneCaption(), QStringLiteral(" "));
    EXPECT_FALSE(LED().Compress());
    // Drops what either card received while connecting or saving; the counts below then belong to
    // N8 alone.
    serial.ClearReceived();
    wifi.ClearReceived();
    test::Messages().clear();
    window->N8->trigger();
    EXPECT_TRUE(c.Before.Received().isEmpty());
    ASSERT_EQ(c.After.Received().size(), 1);
    EXPECT_EQ(QString::fromLatin1(c.After.Received()[0].Frame.toHex(' ').toUpper()), on);
    ASSERT_EQ(InfoTexts(), QStringList{Text("包返回信息/命令执行成功")});
    // Ends this connection so that the next case starts from its own Before line.
    LED().SetActive(false);
  }
}

// The dialog is made once at start-up; each showing lists the serial ports there are now, the port
// saved last selected.
TEST_F(SetWifi, EachShowingListsThePortsOfTheMoment) {
  // Captured by reference in ListPorts, so changing this list between showings is like plugging a
  // port in or out.
  QStringList listed{QStringLiteral("/dev/ttyS0")};
  Dialog().ListPorts = [&] { return listed; };
  // Returns the listed ports followed by the selected text as one last element. A port that is
  // both listed and selected therefore appears twice in the result.
  const auto shownPorts = [&] {
    QStringList items;
    QString chosen;
    test::WhenModal([&](QDialog&) {
      for (int i = 0; i < Dialog().RzCbCom->Count(); ++i) items << Dialog().RzCbCom->Item(i);
      chosen = Dialog().RzCbCom->Text();
      Click(Dialog().RzBtCancel);
    });
    window->mniWifi->trigger();
    return items << chosen;
  };
  EXPECT_EQ(shownPorts(), (QStringList{"/dev/ttyS0", ""}));  // no port saved yet
  listed << QStringLiteral("/dev/ttyUSB0");
  Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("Comm"), QStringLiteral("/dev/ttyUSB0"));
  EXPECT_EQ(shownPorts(), (QStringList{"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB0"}));
  // A saved port that is gone shows as saved, not as a listed port whose name begins alike.
  listed = QStringList{QStringLiteral("/dev/ttyS10"), QStringLiteral("/dev/ttyS11")};
  Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("Comm"), QStringLiteral("/dev/ttyS1"));
  EXPECT_EQ(shownPorts(), (QStringList{"/dev/ttyS10", "/dev/ttyS11", "/dev/ttyS1"}));
}

TEST_F(SetWifi, SaveRefusesABadCardAddressShowsAndFocusesItAndStoresNothing) {
  const QByteArray before = IniBytes();
  test::WhenModal([&](QDialog& shown) {
    TfmSetWifi& d = Dialog();
    d.str = QStringLiteral("127.0.0.5");
    // A fresh settings file: the address box is hidden until its tick is on, and Save says why it
    // refuses by bringing the box into sight with the focus in it.
    Click(d.rbNet);
    ASSERT_FALSE(d.edtNetIp->isVisible());
    test::Messages().clear();
    Click(d.RzBtOK);
    EXPECT_TRUE(shown.isVisible());
    EXPECT_EQ(InfoTexts(), QStringList{Text("串口设置界面/IP重复")});
    EXPECT_TRUE(d.chkSetIp->Checked());
    EXPECT_TRUE(d.edtNetIp->isVisible());
    EXPECT_TRUE(d.edtNetIp->hasFocus());
    d.grab().save(test::OutputPath(QStringLiteral("setwifi_refused_network.png")));
    // One case for each way to fail: too few parts, a part above 255, the computer's own address,
    // and no number at all. They share one message text, and the focus must return to the box each
    // time.
    for (const char* bad : {"999.1.1", "10.0.0.256", "127.0.0.5", "card"}) {
      SCOPED_TRACE(bad);
      test::Messages().clear();
      Type(d.edtNetIp, QLatin1String(bad));
      Click(d.RzBtOK);
      EXPECT_TRUE(shown.isVisible());
      EXPECT_EQ(InfoTexts(), QStringList{Text("串口设置界面/IP重复")});
      EXPECT_TRUE(d.edtNetIp->hasFocus());
    }
    Click(d.RzBtCancel);
  });
  window->mniWifi->trigger();
  EXPECT_EQ(IniBytes(), before);

  // A good address is stored trimmed, and the tick that shows it is on when the dialog opens again.
  test::WhenModal([&](QDialog&) {
    TfmSetWifi& d = Dialog();
    Click(d.rbNet);
    Type(d.edtNetIp, QStringLiteral(" 10.0.0.9 "));
    Click(d.RzBtOK);
  });
  window->mniWifi->trigger();
  EXPECT_EQ(Setting("NetPortIP"), QStringLiteral("10.0.0.9"));
  // The dialog keeps its state while closed, so the tick would still be on from the last showing.
  // Clearing it here proves that opening sets it from the stored address.
  Dialog().chkSetIp->SetChecked(false);
  test::WhenModal([&](QDialog&) {
    TfmSetWifi& d = Dialog();
    EXPECT_TRUE(d.chkSetIp->Checked());
    EXPECT_TRUE(d.edtNetIp->isVisible());
    EXPECT_EQ(d.edtNetIp->Text(), QStringLiteral("10.0.0.9"));
    Click(d.RzBtCancel);
  });
  window->mniWifi->trigger();
}

TEST_F(SetWifi, ABadStoredWifiAddressStopsOnlyAnApModeSave) {
  // An address mended by hand in the settings file, which the dialog keeps out of sight.
  Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("WifiIp"), QStringLiteral("card"));
  // Taken after the bad address is written, so the comparison below expects that address to stay
  // in the file.
  const QByteArray before = IniBytes();
  test::WhenModal([&](QDialog& shown) {
    TfmSetWifi& d = Dialog();
    Click(d.rbWifi);
    // The refusal depends on AP mode, so the test stops here if a fresh file should open in
    // another mode.
    ASSERT_TRUE(d.rbAP->Checked());
    ASSERT_FALSE(d.edtIP->isVisible());
    test::Messages().clear();
    Click(d.RzBtOK);
    EXPECT_TRUE(shown.isVisible());
    EXPECT_EQ(InfoTexts(), QStringList{Text("串口设置界面/IP重复")});
    EXPECT_TRUE(d.edtIP->isVisible());
    EXPECT_TRUE(d.lblIP->isVisible());
    EXPECT_TRUE(d.edtIP->hasFocus());
    d.grab().save(test::OutputPath(QStringLiteral("setwifi_refused_wifi.png")));
    Click(d.RzBtCancel);
  });
  window->mniWifi->trigger();
  EXPECT_EQ(IniBytes(), before);

  // STA mode does not use the address: Save stores the choice and leaves the address as it was.
  test::WhenModal([&](QDialog&) {
    TfmSetWifi& d = Dialog();
    Click(d.rbWifi);
    Click(d.rbSTA);
    test::Messages().clear();
    Click(d.RzBtOK);
    EXPECT_TRUE(test::Messages().empty());
  });
  window->mniWifi->trigger();
  EXPECT_EQ(Setting("ConnectType"), QStringLiteral("2"));
  EXPECT_EQ(Setting("WifiMode"), QStringLiteral("1"));
  EXPECT_EQ(Setting("WifiIp"), QStringLiteral("card"));

  // Back in AP mode the shown address is typed anew and saves.
  test::WhenModal([&](QDialog&) {
    // The page needs no click this time: the STA save stored ConnectType 2, so the dialog opens on
    // WiFi.
    TfmSetWifi& d = Dialog();
    Click(d.rbAP);
    // This first Save is meant to be refused. It brings the hidden address box into sight with the
    // focus, which the typing below relies on.
    Click(d.RzBtOK);
    ASSERT_TRUE(d.edtIP->hasFocus());
    Type(d.edtIP, QStringLiteral("192.168.5.7"));
    Click(d.RzBtOK);
  });
  window->mniWifi->trigger();
  EXPECT_EQ(Setting("WifiMode"), QStringLiteral("0"));
  EXPECT_EQ(Setting("WifiIp"), QStringLiteral("192.168.5.7"));
}

TEST_F(SetWifi, WifiKeysAreWrittenEvenWithTheirControlsHidden) {
  test::WhenModal([&](QDialog&) {
    TfmSetWifi& d = Dialog();
    Click(d.rbWifi);
    ASSERT_TRUE(d.chkSetWifi->Checked());
    Type(d.edtSSID, QStringLiteral("HALL"));
    Click(d.rbSTA);
    // Unticked after the name and the mode were changed, so the save has to read those values from
    // controls that are hidden by then.
    Click(d.chkSetWifi);
    EXPECT_FALSE(d.edtSSID->isVisible());
    EXPECT_FALSE(d.rbSTA->isVisible());
    Click(d.RzCheckbRzCkbAuto);
    Click(d.RzBtOK);
  });
  window->mniWifi->trigger();
  // WifiSSID, WifiMode and AutoSearch hold what was changed above; the password, address and port
  // are the defaults, written although nobody touched them.
  const std::pair<const char*, const char*> expected[] = {
      {"ConnectType", "2"}, {"WifiMode", "1"}, {"WifiSSID", "HALL"}, {"WifiPw", "73915046"},
      {"WifiIp", "192.168.5.1"}, {"WifiPort", "9090"}, {"AutoSearch", "1"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(Setting(key), QLatin1String(value)) << key;
}

TEST_F(SetWifi, APortThatIsNoNumberStoresAndSendsNothing) {
  TCardSim sim;
  test::OpenOnSim(LED(), sim, ctByUDP);
  Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("ConnectType"), QStringLiteral("2"));
  const QByteArray before = IniBytes();
  test::WhenModal([&](QDialog& shown) {
    TfmSetWifi& d = Dialog();
    // A valid change beside the bad port: had the save written its keys before checking the port,
    // the file comparison at the end would fail.
    Type(d.edtSSID, QStringLiteral("CHANGED"));
    // A trailing letter, one above 65535, one below zero and no text. They are put in with
    // SetText, which works on the port box even while it is disabled.
    for (const char* port : {"90a", "65536", "-1", ""}) {
      SCOPED_TRACE(port);
      test::Messages().clear();
      d.edtPort->SetText(QLatin1String(port));
      Click(d.RzBtOK);
      EXPECT_TRUE(shown.isVisible());
      EXPECT_TRUE(d.edtPort->isVisible());
      EXPECT_TRUE(d.edtPort->hasFocus());
      // Calls the handler directly, without a click on its button. Save has already recorded one
      // error for this port and sending adds the second, hence the count of two.
      d.RzBtSetWifiClick();
      ASSERT_EQ(test::Messages().size(), 2u);
      EXPECT_EQ(test::Messages()[0].Kind, TMsgKind::mkError);
      EXPECT_EQ(test::Messages()[0].Text, Text("通讯设置界面/端口无效"));
    }
    Click(d.RzBtCancel);
  });
  window->mniWifi->trigger();
  EXPECT_EQ(IniBytes(), before);
  EXPECT_TRUE(sim.Received().isEmpty());
}

// A rate is a speed the serial line runs at: anything else is refused as the address and port are, and
// the saved connection, the device search and the dialog read the stored key alike.
TEST_F(SetWifi, ARateThatIsNoRateIsRefusedAndEveryReaderTakesTheSavedRateAlike) {
  const QByteArray before = IniBytes();
  test::WhenModal([&](QDialog& shown) {
    TfmSetWifi& d = Dialog();
    Click(d.rbCom);
    // 12345 and -9600 are numbers but not line speeds, and 9600x only begins with one, so the
    // check must be on the whole text and against known rates.
    for (const char* bad : {"abc", "0", "-9600", "12345", "", "9600x"}) {
      SCOPED_TRACE(bad);
      test::Messages().clear();
      d.RzCbRate->SetText(QLatin1String(bad));
      Click(d.RzBtOK);
      EXPECT_TRUE(shown.isVisible());
      ASSERT_EQ(test::Messages().size(), 1u);
      EXPECT_EQ(test::Messages()[0].Kind, TMsgKind::mkError);
      EXPECT_EQ(test::Messages()[0].Text, Text("通讯设置界面/波特率无效"));
      EXPECT_TRUE(d.RzCbRate->isVisible());
      EXPECT_TRUE(d.RzCbRate->hasFocus());
    }
    Click(d.RzBtCancel);
  });
  window->mniWifi->trigger();
  EXPECT_EQ(IniBytes(), before);

  test::WhenModal([&](QDialog&) {
    TfmSetWifi& d = Dialog();
    Click(d.rbCom);
    d.RzCbRate->SetText(QStringLiteral(" 115200 "));
    Click(d.RzBtOK);
  });
  window->mniWifi->trigger();
  EXPECT_EQ(Setting("BaudRate"), QStringLiteral("115200"));

  // What older saves or hand edits left.
  const struct {
    const char* Stored;  // nullptr: no key
    int Rate;
  } stored[] = {{"9600", 9600}, {"abc", 57600}, {nullptr, 57600}, {"12345", 57600}, {"0", 57600}};
  for (const auto& c : stored) {
    SCOPED_TRACE(c.Stored ? c.Stored : "no key");
    Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("ConnectType"), QStringLiteral("0"));
    if (c.Stored)
      Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("BaudRate"), QLatin1String(c.Stored));
    else
      Ini().DeleteKey(QStringLiteral("Setting"), QStringLiteral("BaudRate"));
    // Stays at -1 if ConnectFromIni never reaches ConnectCard, which the comparison with the
    // expected rate then reports.
    int connectedAt = -1;
    window->ConnectCard = [&](const QString&) {
      connectedAt = LED().BoundRate();
      return false;
    };
    // 300 is none of the expected rates, so a reader that leaves the rate alone fails. It is set
    // again before the device search, or the search could pass on the rate ConnectFromIni left.
    LED().SetBoundRate(300);
    window->ConnectFromIni();
    EXPECT_EQ(connectedAt, c.Rate);
    LED().SetBoundRate(300);
    LED().SetConnectType(ctByCOMM);
    // The search takes the stored rate in ReadSettings and applies it in FindConnect, so both run
    // before the bound rate is checked.
    window->DeviceSearch().ReadSettings();
    window->DeviceSearch().FindConnect();
    EXPECT_EQ(LED().BoundRate(), c.Rate);
    test::WhenModal([&](QDialog&) {
      EXPECT_EQ(Dialog().RzCbRate->Text(), QString::number(c.Rate));
      Click(Dialog().RzBtCancel);
    });
    window->mniWifi->trigger();
  }
}

TEST_F(SetWifi, SetIPRefusesBadAndOwnAddressesAndSendsAGoodOne) {
  TCardSim sim;
  test::OpenOnSim(LED(), sim, ctByUDP);
  TfmSetWifi& d = Dialog();
  d.ListLocalAddresses = [] { return QStringList{QStringLiteral("169.254.3.3"), QStringLiteral("127.0.0.5")}; };
  d.show();
  test::Activate(d);
  EXPECT_EQ(d.LbIp->text(), Text("串口设置界面/本地IP") + QStringLiteral(" :127.0.0.5"));
  Click(d.rbNet);
  Click(d.chkSetIp);
  for (const char* bad : {"192.168.1.300", "192.168.1", "a.1.2.3", "127.0.0.5", "1..2.3", "1.2.3.4.5"}) {
    SCOPED_TRACE(bad);
    test::Messages().clear();
    Type(d.edtNetIp, QLatin1String(bad));
    Click(d.RzBtSetIp);
    EXPECT_EQ(InfoTexts(), QStringList{Text("串口设置界面/IP重复")});
  }
  EXPECT_TRUE(sim.Received().isEmpty());

  test::Messages().clear();
  Type(d.edtNetIp, QStringLiteral(" 192.168.1.50 "));
  Click(d.RzBtSetIp);
  EXPECT_EQ(d.edtNetIp->Text(), QStringLiteral("192.168.1.50"));
  ASSERT_EQ(sim.Received().size(), 1);
  const QByteArray frame = sim.Received()[0].Frame;
  EXPECT_EQ(uint8_t(frame.at(14)), 0x36);
  EXPECT_EQ(uint8_t(frame.at(11)), 0x01);
  // 15 bytes up to and including the command byte at offset 14, 10 bytes of data, then two
  // checksum bytes and the end byte: 28 in all.
  EXPECT_EQ(frame.size(), 15 + 10 + 3);
  EXPECT_EQ(frame.mid(15, 5), test::FromHex("C0 A8 01 32 00"));
  // The frame itself still went to the old host, where the simulator got it. After the success the
  // socket points at the new address, so later commands follow the card.
  EXPECT_EQ(LED().ClientSocket().Host(), QStringLiteral("192.168.1.50"));
  EXPECT_EQ(InfoTexts(), QStringList{Text("包返回信息/命令执行成功")});
  d.hide();
}

// Each showing looks up the computer's addresses anew: one it had at an earlier showing is a card
// address like any other once it is gone.
TEST_F(SetWifi, SetIPRefusesOnlyTheAddressTheComputerHasNow) {
  TCardSim sim;
  test::OpenOnSim(LED(), sim, ctByUDP);
  TfmSetWifi& d = Dialog();
  QStringList local{QStringLiteral("10.0.0.5")};
  d.ListLocalAddresses = [&] { return local; };
  // The same address is tried twice: refused while the computer has it, then sent to the card
  // after the list is emptied at the end of the first pass.
  for (const bool had : {true, false}) {
    SCOPED_TRACE(had);
    d.show();
    test::Activate(d);
    EXPECT_EQ(d.LbIp->text(), had ? Text("串口设置界面/本地IP") + QStringLiteral(" :10.0.0.5")
                                  : Text("串口设置界面/正在获取本地IP"));
    Click(d.rbNet);
    // Set, not clicked, because the tick survives hiding the dialog and a click in the second pass
    // could turn it off.
    d.chkSetIp->SetChecked(true);
    test::Messages().clear();
    sim.ClearReceived();
    // Points the socket at the loopback address, where the simulator can receive the command of
    // the pass that is accepted.
    LED().ClientSocket().SetHost(QStringLiteral("127.0.0.1"));
    Type(d.edtNetIp, QStringLiteral("10.0.0.5"));
    Click(d.RzBtSetIp);
    EXPECT_EQ(InfoTexts(), QStringList{Text(had ? "串口设置界面/IP重复" : "包返回信息/命令执行成功")});
    EXPECT_EQ(sim.Received().size(), had ? 0 : 1);
    d.hide();
    local.clear();
  }
}

TEST_F(SetWifi, ModeButtonsEnableTheAddressAndTheWifiCommandGoesOut) {
  TCardSim sim;
  test::OpenOnSim(LED(), sim, ctByUDP);
  TfmSetWifi& d = Dialog();
  d.show();
  test::Activate(d);
  Click(d.rbWifi);
  Click(d.rbSTA);
  EXPECT_FALSE(d.edtIP->isEnabled());
  EXPECT_EQ(d.edtIP->Color(), clBtnFace);
  EXPECT_FALSE(d.edtPort->isEnabled());
  Click(d.rbAP);
  EXPECT_TRUE(d.edtIP->isEnabled());
  EXPECT_EQ(d.edtIP->Color(), clWindow);
  // The port box stays disabled in both modes; AP mode gives back just the address.
  EXPECT_FALSE(d.edtPort->isEnabled());
  EXPECT_EQ(d.edtPort->Color(), clBtnFace);

  Type(d.edtSSID, QStringLiteral("AB"));
  d.edtpw->clear();
  d.edtIP->SetText(QStringLiteral("1.2.3.4"));
  d.edtPort->SetText(QStringLiteral("9090"));
  d.RzBtSetWifiClick();
  ASSERT_EQ(sim.Received().size(), 1);
  // Name, password and address stand as text, each followed by a comma, 2C. The empty password
  // leaves two commas together after "AB". The port follows low byte first: 9090 is 0x2382, sent
  // as 82 23. Length 21 is 33 bytes, and the sum 0x0422 goes out as 22 04.
  EXPECT_EQ(test::ToHex(sim.Received()[0].Frame),
            QStringLiteral("A5 00 00 21 00 00 00 00 00 00 00 00 01 00 5B 00 41 42 2C 2C 31 2E 32 2E 33 2E 34 2C 82 "
                           "23 22 04 AE"));
  // Sending stores the parameters as well, without a click on Save.
  EXPECT_EQ(Setting("WifiSSID"), QStringLiteral("AB"));
  EXPECT_EQ(Setting("WifiIp"), QStringLiteral("1.2.3.4"));
  d.hide();
}

TEST(SetWifiAddress, FourPartsOfAByteEach) {
  // Covers both ends of the range, 0 and 255, with failures for a sign, hexadecimal, an empty part
  // and a wrong number of parts. A blank in place of a dot is accepted, as in "1.2.3 4".
  const std::pair<const char*, bool> cases[] = {
      {"192.168.1.50", true}, {"0.0.0.0", true},     {"255.255.255.255", true}, {"192.168.1.300", false},
      {"192.168.1", false},   {"a.1.2.3", false},    {"1.2.3.-1", false},       {"1..2.3", false},
      {"1.2.3 4", true},      {"1.2.3.4.5", false},  {"", false},               {"1.2.3.0x4", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(TfmSetWifi::IsValidIPv4(QLatin1String(text)), valid) << text;
}

}  // namespace
