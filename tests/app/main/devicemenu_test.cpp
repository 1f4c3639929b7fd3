// The device search window reached from the main window, the device menu it leaves, switching
// between the cards found, and 485-net mode.
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include "../../protocol/connection/mgrtestsupport.h"
#include "app/device/device.h"
#include "app/device/sendcommand.h"
#include "app/device/wifiset.h"
#include "app/main/treenodedata.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/button.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/toolbutton.h"
#include "devicewindowfixture.h"
#include "ledscreen/document/screendoc.h"

using namespace tavrino;
using cardsim::TCardSim;

namespace {

class DeviceMenu : public test::DeviceWindowFixture {
 protected:
  // Clicks "查找屏" and runs the search in the shown window: Script acts on the window once the
  // search has ended (before that, Meanwhile acts during the search's wait).
  void FindCards(const std::function<void(TfmDevice&)>& Script, const std::function<void(TfmDevice&)>& Meanwhile = {}) {
    test::WhenModal([&](QDialog& shown) {
      TfmDevice& dialog = window->DeviceDialog();
      ASSERT_EQ(&shown, &dialog);
      EXPECT_FALSE(dialog.btnOK->isEnabled());
      if (Meanwhile) QTimer::singleShot(0, [&] { Meanwhile(dialog); });
      TTimer::Advance(1000);  // the first tick on screen runs the search
      EXPECT_TRUE(dialog.btnOK->isEnabled());
      Script(dialog);
    });
    QTest::mouseClick(window->btnFindCard, Qt::LeftButton);
  }
  QStringList Items(const rz::TRzComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.Count(); ++i) items << combo.Item(i);
    return items;
  }
  QStringList MenuItems() {
    QStringList items;
    for (const QAction* a : window->miSelectDevice->actions()) items << a->text() + u'/' + QString::number(ImageOf(a));
    return items;
  }
  bool DeviceMenuShown() { return window->miSelectDevice->menuAction()->isVisible(); }
  // 通讯设置: the serial line on this port at this rate, saved.
  void SaveSerialLine(const QString& Port, const QString& Rate) {
    test::WhenModal([&](QDialog&) {
      TfmSetWifi& d = window->SetWifiDialog();
      QTest::mouseClick(d.rbCom, Qt::LeftButton, {}, QPoint(8, d.rbCom->height() / 2));
      d.RzCbCom->SetText(Port);
      d.RzCbRate->SetText(Rate);
      QTest::mouseClick(d.RzBtOK, Qt::LeftButton);
    });
    window->mniWifi->trigger();
  }
};

// A first search on a fresh settings file looks on the serial line; where the system lists no port it
// finds nothing and proposes no port name of another system ("COM1"), and OK stores nothing.
TEST_F(DeviceMenu, AFirstSearchWithoutPortsProposesNone) {
  TDeviceSearch& search = window->DeviceSearch();
  search.ListPorts = [] { return QStringList(); };
  search.ProbePort = [](const QString&) { return false; };
  const QByteArray before = IniBytes();
  FindCards([&](TfmDevice& d) {
    EXPECT_EQ(d.Label2->text(), Text("串口设置界面/找不到"));
    EXPECT_EQ(Items(*d.rzcbCommName), QStringList());
    QTest::mouseClick(d.btnOK, Qt::LeftButton);
  });
  EXPECT_EQ(IniBytes(), before);
  EXPECT_TRUE(LED().COMName().isEmpty());
}

// The search window is made once and kept; what it uses is what was saved and listed last: the rate
// saved in 通讯设置 after it was made, a port the system now lists under another name (an adapter
// plugged in again), and a port typed in 通讯设置 that the system does not list at all.
TEST_F(DeviceMenu, ASearchUsesTheRateAndThePortsOfTheMoment) {
  TCardSim sim;
  ASSERT_TRUE(sim.OpenPty());
  // The serial search gives the card's version a third of a second; the card here answers from this
  // process, which a loaded machine may hold up longer: the manager's clock runs at a twentieth.
  test::FastClock slow(0.05);
  LED().Comm().SetReadIntervalTimeout(1);
  const QString a = QStringLiteral("/dev/tavrino-no-such-port-a");
  QStringList listed{a, QStringLiteral("/dev/tavrino-no-such-port-b")};
  TDeviceSearch& search = window->DeviceSearch();
  search.ListPorts = [&] { return listed; };
  search.ProbePort = [](const QString&) { return false; };
  window->DeviceDialog();
  SaveSerialLine(a, QStringLiteral("9600"));
  listed = {a, sim.PtyPath()};

  FindCards([&](TfmDevice& d) {
    EXPECT_EQ(d.Label1->text(), Text("串口设置界面/已经找到"));
    EXPECT_EQ(d.rzcbCommName->Text(), sim.PtyPath());
    QTest::mouseClick(d.btnOK, Qt::LeftButton);
  });
  EXPECT_EQ(LED().COMName(), sim.PtyPath());
  EXPECT_EQ(LED().BoundRate(), 9600);
  EXPECT_EQ(Setting("Comm"), sim.PtyPath());
  EXPECT_EQ(Setting("BaudRate"), QStringLiteral("9600"));

  listed.clear();
  SaveSerialLine(sim.PtyPath(), QStringLiteral("57600"));
  sim.ClearReceived();
  FindCards([&](TfmDevice& d) {
    EXPECT_EQ(d.Label1->text(), Text("串口设置界面/已经找到"));
    QTest::mouseClick(d.btnOK, Qt::LeftButton);
  });
  EXPECT_EQ(sim.Received().size(), 1);
  EXPECT_EQ(LED().COMName(), sim.PtyPath());
  EXPECT_EQ(LED().BoundRate(), 57600);
}

TEST_F(DeviceMenu, SearchFindsTwoCardsAndTheMenuSwitchesBetweenThem) {
  TCardSim a, b;
  ASSERT_TRUE(a.ListenUdp(QHostAddress(QStringLiteral("127.0.0.1"))));
  ASSERT_TRUE(b.ListenUdp(QHostAddress(QStringLiteral("127.0.0.2")), a.UdpPort()));
  b.VersionData = QByteArray::fromHex("0102030401");
  SearchOnLoopback(a.UdpPort(), {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")});
  Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("ConnectType"), QStringLiteral("4"));
  TfmDevice& dialog = window->DeviceDialog();
  QList<int> progress;
  QObject::connect(dialog.ProgressBar1, &QProgressBar::valueChanged, [&](int v) { progress << v; });
  QStringList dots;

  FindCards(
      [&](TfmDevice& d) {
        EXPECT_EQ(d.Label1->text(), Text("串口设置界面/已经找到"));
        // The pane shows the card the link goes to, the first one found, not the one read last.
        EXPECT_EQ(d.Label2->text(), window->StatusPaneCaption());
        EXPECT_EQ(d.Label2->text(), VersionText("01", "1.2.3"));
        EXPECT_EQ(Items(*d.rzcbIPList), (QStringList{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1")}));
        EXPECT_EQ(d.rzcbIPList->ItemIndex(), 0);
        EXPECT_FALSE(d.SearchTimer().Enabled());
        d.grab().save(test::OutputPath(QStringLiteral("device_search_found.png")));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
        EXPECT_EQ(d.result(), 1);
      },
      [&](TfmDevice& d) {
        EXPECT_TRUE(window->FDevicesFinding);
        // Ticks while the search waits only animate the first line.
        dots << d.Label1->text();
        for (int i = 0; i < 7; ++i) {
          TTimer::Advance(1000);
          dots << d.Label1->text();
        }
      });

  const QString looking = Text("串口设置界面/正在查");
  ASSERT_EQ(dots.size(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(dots[i], looking + QString(i % 7, u'.')) << i;
  ASSERT_GE(progress.size(), 3);
  EXPECT_EQ(progress.mid(0, 2), (QList<int>{20, 30}));
  EXPECT_EQ(progress.last(), 100);
  EXPECT_FALSE(window->FDevicesFinding);

  EXPECT_EQ(Setting("ConnectType"), QStringLiteral("4"));
  EXPECT_EQ(Setting("NetPortIP"), QStringLiteral("127.0.0.1"));
  // A network search decides nothing of the serial line.
  EXPECT_FALSE(Ini().ValueExists(QStringLiteral("Setting"), QStringLiteral("Comm")));
  EXPECT_FALSE(Ini().ValueExists(QStringLiteral("Setting"), QStringLiteral("BaudRate")));

  EXPECT_TRUE(DeviceMenuShown());
  EXPECT_EQ(MenuItems(), (QStringList{QStringLiteral("127.0.0.1/11"), QStringLiteral("127.0.0.2/-1")}));
  EXPECT_TRUE(window->miSendAllCommand->isVisible());
  EXPECT_TRUE(window->N6->isVisible());
  EXPECT_FALSE(window->miEditDevice->isVisible());
  window->miSelectDevice->popup(window->mapToGlobal(QPoint(40, 40)));
  QCoreApplication::processEvents();
  window->miSelectDevice->grab().save(test::OutputPath(QStringLiteral("device_menu.png")));
  window->miSelectDevice->hide();

  // The second card: its version, the tick, and the next command goes to it alone.
  ASSERT_EQ(window->miSelectDevice->actions().size(), 2);
  window->miSelectDevice->actions().at(1)->trigger();
  EXPECT_EQ(LED().ClientSocket().Host(), QStringLiteral("127.0.0.2"));
  EXPECT_EQ(window->StatusPaneCaption(), VersionText("01", "2.3.4"));
  EXPECT_EQ(MenuItems(), (QStringList{QStringLiteral("127.0.0.1/-1"), QStringLiteral("127.0.0.2/11")}));
  a.ClearReceived();
  b.ClearReceived();
  LED().OpenScreen();
  EXPECT_TRUE(a.Received().isEmpty());
  ASSERT_EQ(b.Received().size(), 1);
  EXPECT_EQ(uint8_t(b.Received()[0].Frame.at(14)), 0x52);

  window->miSelectDevice->actions().at(0)->trigger();
  EXPECT_EQ(LED().ClientSocket().Host(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(window->StatusPaneCaption(), VersionText("01", "1.2.3"));
  EXPECT_EQ(MenuItems(), (QStringList{QStringLiteral("127.0.0.1/11"), QStringLiteral("127.0.0.2/-1")}));
  a.ClearReceived();
  b.ClearReceived();
  LED().OpenScreen();
  EXPECT_EQ(a.Received().size(), 1);
  EXPECT_TRUE(b.Received().isEmpty());
}

// Two cards of other models answer the network search: the link goes to the first, and the status bar
// and the effects offered are that card's, not those of the card whose version was read last.
TEST_F(DeviceMenu, ANetworkSearchShowsTheCardTheLinkGoesTo) {
  TCardSim a, b;
  ASSERT_TRUE(a.ListenUdp(QHostAddress(QStringLiteral("127.0.0.1"))));
  ASSERT_TRUE(b.ListenUdp(QHostAddress(QStringLiteral("127.0.0.2")), a.UdpPort()));
  a.VersionData = QByteArray::fromHex("1001020301");
  b.VersionData = QByteArray::fromHex("3002030400");
  SearchOnLoopback(a.UdpPort(), {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")});
  Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("ConnectType"), QStringLiteral("4"));
  FindCards([&](TfmDevice& d) {
    EXPECT_EQ(d.Label2->text(), VersionText("10", "1.2.3"));
    QTest::mouseClick(d.btnOK, Qt::LeftButton);
  });
  EXPECT_EQ(LED().ClientSocket().Host(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(MenuItems(), (QStringList{QStringLiteral("127.0.0.1/11"), QStringLiteral("127.0.0.2/-1")}));
  EXPECT_EQ(window->StatusPaneCaption(), VersionText("10", "1.2.3"));
  EXPECT_EQ(window->CardModel(), QStringLiteral("10"));
  EXPECT_TRUE(LED().Compress());
}

// Pictures go run-length coded only to a card that said it takes them: switching to a card whose
// version says nothing of it (a text reply) leaves no coding behind from the card shown before.
TEST_F(DeviceMenu, SwitchingCardsTakesTheCodingFlagOfTheCardSwitchedTo) {
  TCardSim a, b;
  ASSERT_TRUE(a.ListenUdp(QHostAddress(QStringLiteral("127.0.0.1"))));
  ASSERT_TRUE(b.ListenUdp(QHostAddress(QStringLiteral("127.0.0.2")), a.UdpPort()));
  a.VersionData = QByteArray::fromHex("0101020301");      // numeric, coded pictures taken
  b.VersionData = QByteArray::fromHex("4531413220563031");  // the text "E1A2 V01"
  SearchOnLoopback(a.UdpPort(), {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")});
  Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("ConnectType"), QStringLiteral("4"));
  FindCards([](TfmDevice& d) { QTest::mouseClick(d.btnOK, Qt::LeftButton); });
  ASSERT_EQ(window->miSelectDevice->actions().size(), 2);
  // The search leaves the link on the first card, whose pictures go coded, although the version read
  // last was the second card's.
  EXPECT_EQ(LED().ClientSocket().Host(), QStringLiteral("127.0.0.1"));
  EXPECT_TRUE(LED().Compress());

  window->miSelectDevice->actions().at(0)->trigger();
  EXPECT_TRUE(LED().Compress());
  window->miSelectDevice->actions().at(1)->trigger();
  EXPECT_EQ(window->StatusPaneCaption(),
            Text("系统参数/型号") + QStringLiteral(":E1-A2") + Text("系统参数/版本") + QStringLiteral(":V01"));
  EXPECT_FALSE(LED().Compress());
  window->miSelectDevice->actions().at(0)->trigger();
  EXPECT_TRUE(LED().Compress());
}

// A card listed without a version (its answer to the version query never came) says nothing of itself:
// the status bar, the coding flag and the effects offered are not those of the card chosen before.
TEST_F(DeviceMenu, ACardChosenWithoutAVersionKeepsNothingOfTheCardBefore) {
  LED().SetConnectType(ctByUDP);
  LED().ClearDevicesList();
  LED().FDeviceList.Add(QStringLiteral("127.0.0.1")).FVersion = QStringLiteral("10 01 02 03 01");
  LED().FDeviceList.Add(QStringLiteral("127.0.0.2"));
  window->UpdateDeviceMenu();
  window->LoadAnimateTypes(QString());
  const int plainEffects = window->edtAnimateStyle->Count();
  ASSERT_EQ(window->miSelectDevice->actions().size(), 2);
  window->miSelectDevice->actions().at(0)->trigger();
  ASSERT_EQ(window->StatusPaneCaption(), VersionText("10", "1.2.3"));
  ASSERT_EQ(window->CardModel(), QStringLiteral("10"));
  ASSERT_NE(window->edtAnimateStyle->Count(), plainEffects);
  ASSERT_TRUE(LED().Compress());

  window->miSelectDevice->actions().at(1)->trigger();
  EXPECT_EQ(LED().ClientSocket().Host(), QStringLiteral("127.0.0.2"));
  EXPECT_EQ(window->StatusPaneCaption(), QStringLiteral(" "));
  EXPECT_EQ(window->CardModel(), QString());
  EXPECT_EQ(window->edtAnimateStyle->Count(), plainEffects);
  EXPECT_FALSE(LED().Compress());
  EXPECT_EQ(MenuItems(), (QStringList{QStringLiteral("127.0.0.1/-1"), QStringLiteral("127.0.0.2/11")}));
}

TEST_F(DeviceMenu, OneCardLeavesTheDeviceMenuHidden) {
  TCardSim a;
  ASSERT_TRUE(a.ListenUdp(QHostAddress(QStringLiteral("127.0.0.1"))));
  SearchOnLoopback(a.UdpPort(), {QStringLiteral("127.0.0.1")});
  Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("ConnectType"), QStringLiteral("4"));
  // A menu left from an earlier search with two cards goes away.
  LED().SetConnectType(ctByUDP);
  LED().FDeviceList.Add(QStringLiteral("127.0.0.8"));
  LED().FDeviceList.Add(QStringLiteral("127.0.0.9"));
  window->UpdateDeviceMenu();
  ASSERT_TRUE(DeviceMenuShown());

  FindCards([](TfmDevice& d) { QTest::mouseClick(d.btnOK, Qt::LeftButton); });

  EXPECT_EQ(LED().FDeviceList.Count(), 1);
  EXPECT_FALSE(DeviceMenuShown());
  EXPECT_FALSE(window->miSendAllCommand->isVisible());
  EXPECT_FALSE(window->N6->isVisible());
  EXPECT_FALSE(window->miEditDevice->isVisible());
}

TEST_F(DeviceMenu, NoCardTellsSoAndCancelWaitsForTheSearchToEnd) {
  TCardSim silent;
  ASSERT_TRUE(silent.ListenUdp(QHostAddress(QStringLiteral("127.0.0.1"))));
  silent.Behaviour.Mode = cardsim::TReplyMode::Never;
  SearchOnLoopback(silent.UdpPort(), {QStringLiteral("127.0.0.3")}, 0);  // nobody listens there
  Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("ConnectType"), QStringLiteral("4"));
  const QByteArray before = IniBytes();
  bool openWhileSearching = false;

  FindCards(
      [&](TfmDevice& d) {
        EXPECT_EQ(d.Label1->text(), Text("串口设置界面/请确认"));
        EXPECT_EQ(d.Label2->text(), Text("串口设置界面/找不到"));
        EXPECT_TRUE(d.btnCancel->isEnabled());
        EXPECT_TRUE(d.isVisible());
        d.grab().save(test::OutputPath(QStringLiteral("device_search_none.png")));
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);  // now it closes
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), 2);
      },
      [&](TfmDevice& d) {
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        openWhileSearching = d.isVisible();
      });

  EXPECT_TRUE(openWhileSearching);
  EXPECT_EQ(window->StatusPaneCaption(), Text("系统参数/未找到串口设备"));
  EXPECT_TRUE(LED().FDeviceList.IsEmpty());
  EXPECT_EQ(IniBytes(), before);
  EXPECT_FALSE(DeviceMenuShown());
}

TEST_F(DeviceMenu, WifiCardsShowTheirRemarks) {
  Ini().WriteString(QStringLiteral("MacList"), QStringLiteral("A1B2C3D4E5F6"), QStringLiteral("大厅"));
  LED().SetConnectType(ctByWifi);
  LED().FDeviceList.Add(QStringLiteral("A1B2C3D4E5F6"),
                        {QStringLiteral("A1B2C3D4E5F6"), QStringLiteral("127.0.0.4"), QStringLiteral("A1B2C3D4E5F6"),
                         QStringLiteral("01 01 02 03 01")});
  LED().FDeviceList.Add(QStringLiteral("0A0B0C0D0E0F"),
                        {QStringLiteral("0A0B0C0D0E0F"), QStringLiteral("127.0.0.5"), QStringLiteral("0A0B0C0D0E0F"),
                         QStringLiteral("01 02 03 04 01")});
  window->UpdateDeviceMenu();
  EXPECT_EQ(MenuItems(), (QStringList{QStringLiteral("大厅/11"), QStringLiteral("0A0B0C0D0E0F/-1")}));
  EXPECT_TRUE(window->miEditDevice->isVisible());
  EXPECT_TRUE(window->miSendAllCommand->isVisible());

  ASSERT_EQ(window->miSelectDevice->actions().size(), 2);
  window->miSelectDevice->actions().at(1)->trigger();
  EXPECT_EQ(LED().ClientSocket().Host(), QStringLiteral("127.0.0.5"));
  EXPECT_EQ(window->StatusPaneCaption(), VersionText("01", "2.3.4"));
  window->miSelectDevice->actions().at(0)->trigger();
  EXPECT_EQ(LED().ClientSocket().Host(), QStringLiteral("127.0.0.4"));
  EXPECT_EQ(MenuItems(), (QStringList{QStringLiteral("大厅/11"), QStringLiteral("0A0B0C0D0E0F/-1")}));
}

TEST_F(DeviceMenu, DialogOpenersKeepTheHostAndWaitForTheSearch) {
  LED().SetConnectType(ctByUDP);
  LED().ClientSocket().SetHost(QStringLiteral("127.0.0.1"));
  QDialog other(window.get());
  bool prepared = false;
  test::WhenModal([&](QDialog& shown) {
    EXPECT_EQ(&shown, &other);
    LED().ClientSocket().SetHost(QStringLiteral("127.0.0.7"));  // the dialog walks the cards
    shown.accept();
  });
  window->RunDeviceDialog(other, [&] { prepared = true; });
  EXPECT_TRUE(prepared);
  EXPECT_EQ(LED().ClientSocket().Host(), QStringLiteral("127.0.0.1"));

  // TCP keeps the last card's host; nothing opens while a search runs.
  LED().SetConnectType(ctByTCP);
  test::WhenModal([&](QDialog& shown) {
    LED().ClientSocket().SetHost(QStringLiteral("127.0.0.7"));
    shown.accept();
  });
  window->RunDeviceDialog(other);
  EXPECT_EQ(LED().ClientSocket().Host(), QStringLiteral("127.0.0.7"));
  window->FDevicesFinding = true;
  prepared = false;
  window->RunDeviceDialog(other, [&] { prepared = true; });
  EXPECT_FALSE(prepared);
  window->FDevicesFinding = false;
}

TEST_F(DeviceMenu, Net485ModeAddressesTheSelectedScreen) {
  TCardSim sim;
  test::OpenOnSim(LED(), sim, ctByUDP);
  const QString title = window->windowTitle();
  rz::TRzCustomTreeView& tree = *window->TreeView1;
  rz::TTreeNode* screen = tree.NodeOf(tree.topLevelItem(0));
  window->ScreenDataOf(screen)->XML()->SetAttribute(dockey::DeviceNO, QStringLiteral("3"));

  // No screen selected: no device number yet.
  tree.SetSelected(nullptr);
  window->mi485Net->trigger();
  EXPECT_EQ(DefaultUserID, 0);
  window->mi485Net->trigger();

  tree.SetSelected(screen);
  window->mi485Net->trigger();
  EXPECT_TRUE(window->FbIs485Net);
  EXPECT_EQ(window->windowTitle(), title + QStringLiteral("(for 485)"));
  EXPECT_EQ(ImageOf(window->mi485Net), 11);
  EXPECT_EQ(Setting("Is485Net"), QStringLiteral("1"));
  EXPECT_EQ(DefaultUserID, 3);
  LED().OpenScreen();
  ASSERT_EQ(sim.Received().size(), 1);
  EXPECT_EQ(test::ToHex(sim.Received()[0].Frame),
            QStringLiteral("A5 00 00 17 00 00 00 00 00 03 00 00 01 00 52 01 00 00 00 00 13 01 AE"));

  window->mi485Net->trigger();
  EXPECT_FALSE(window->FbIs485Net);
  EXPECT_EQ(window->windowTitle(), title);
  EXPECT_EQ(ImageOf(window->mi485Net), -1);
  EXPECT_EQ(Setting("Is485Net"), QStringLiteral("0"));
  sim.ClearReceived();
  LED().OpenScreen();
  ASSERT_EQ(sim.Received().size(), 1);
  EXPECT_EQ(sim.Received()[0].Frame.mid(9, 2), QByteArray(2, '\0'));

  // The next start comes up in the mode the last one left.
  for (const bool on : {false, true}) {
    Ini().WriteBool(QStringLiteral("Setting"), QStringLiteral("Is485Net"), on);
    TfmMain next;
    EXPECT_EQ(next.FbIs485Net, on);
    EXPECT_EQ(next.windowTitle().endsWith(QStringLiteral("(for 485)")), on);
    EXPECT_EQ(ImageOf(next.mi485Net), on ? 11 : -1);
  }
}

TEST_F(DeviceMenu, SerialSearchKeepsThePortThatAnswered) {
  TCardSim sim;
  ASSERT_TRUE(sim.OpenPty());
  test::FastClock slow(0.05);  // the card answers from this process, which a loaded machine may hold up
  LED().Comm().SetReadIntervalTimeout(1);
  TDeviceSearch& search = window->DeviceSearch();
  search.ListPorts = [&] { return QStringList{QStringLiteral("/dev/tavrino-no-such-port"), sim.PtyPath()}; };
  Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("ConnectType"), QStringLiteral("0"));
  Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("BaudRate"), QStringLiteral("9600"));
  LED().SetConnectType(ctByCOMM);
  LED().SetCOMName(QStringLiteral("COM3"));

  FindCards([&](TfmDevice& d) {
    EXPECT_EQ(d.Label1->text(), Text("串口设置界面/已经找到"));
    EXPECT_EQ(d.Label2->text(), VersionText("01", "1.2.3"));
    EXPECT_EQ(d.rzcbCommName->Text(), sim.PtyPath());
    QTest::mouseClick(d.btnOK, Qt::LeftButton);
  });

  EXPECT_EQ(search.OldComm(), 1);  // a pty has no port number
  EXPECT_EQ(LED().COMName(), sim.PtyPath());
  EXPECT_EQ(LED().BoundRate(), 9600);
  EXPECT_EQ(Setting("ConnectType"), QStringLiteral("0"));
  EXPECT_EQ(Setting("Comm"), sim.PtyPath());
  EXPECT_EQ(Setting("BaudRate"), QStringLiteral("9600"));
  EXPECT_FALSE(DeviceMenuShown());
}

// The card in use answers on a port the system does not list, and the port saved in 通讯设置 is another: a
// search from the main window looks on the port in use first and finds it there.
TEST_F(DeviceMenu, ASerialSearchLooksOnThePortInUse) {
  TCardSim sim;
  ASSERT_TRUE(sim.OpenPty());
  test::FastClock slow(0.05);  // the card answers from this process, which a loaded machine may hold up
  LED().Comm().SetReadIntervalTimeout(1);
  TDeviceSearch& search = window->DeviceSearch();
  const QString missing = QStringLiteral("/dev/tavrino-no-such-port");
  search.ListPorts = [&] { return QStringList{missing}; };
  search.ProbePort = [](const QString&) { return false; };
  SaveSerialLine(QStringLiteral("/dev/tavrino-no-such-port-b"), QStringLiteral("57600"));
  LED().SetCOMName(sim.PtyPath());

  FindCards([&](TfmDevice& d) {
    EXPECT_EQ(d.Label1->text(), Text("串口设置界面/已经找到"));
    EXPECT_EQ(Items(*d.rzcbCommName),
              (QStringList{sim.PtyPath(), QStringLiteral("/dev/tavrino-no-such-port-b"), missing}));
    EXPECT_EQ(d.rzcbCommName->Text(), sim.PtyPath());
    QTest::mouseClick(d.btnOK, Qt::LeftButton);
  });
  EXPECT_EQ(sim.Received().size(), 1);
  EXPECT_EQ(LED().COMName(), sim.PtyPath());
  EXPECT_EQ(Setting("Comm"), sim.PtyPath());
}

// A search that finds no card leaves the connection in use as it was: the card that answered before still
// takes the next command, on each kind of link, and OK stores what was in use. The link in use may be of
// another kind than the one saved and searched: it keeps its kind too.
// The status bar shows what the last exchange with the card in use said: a card that falls silent is no
// longer shown with its version, and its version is back when it answers again; a card that answers while
// the bar says none was found is no longer "not found", though its version was never read. What the
// dialogs serving several cards hear stays theirs.
TEST_F(DeviceMenu, TheStatusBarShowsWhatTheCardSaidLast) {
  test::FastClock fast(20);
  TCardSim card, other;
  ASSERT_TRUE(card.ListenTcp(QHostAddress(QStringLiteral("127.0.0.1"))));
  ASSERT_TRUE(other.ListenTcp(QHostAddress(QStringLiteral("127.0.0.2")), card.TcpPort()));
  test::ConnectToSim(LED(), card, ctByTCP);
  LED().ClearDevicesList();
  LED().FDeviceList.Add(QStringLiteral("127.0.0.1"));
  ASSERT_TRUE(dm->ConnectOK(QString()));
  ASSERT_EQ(window->StatusPaneCaption(), VersionText("01", "1.2.3"));
  const QString notFound = Text("系统参数/未找到串口设备");
  const auto openScreen = [&](cardsim::TReplyMode Mode) {
    card.Behaviour.Mode = other.Behaviour.Mode = Mode;
    test::Messages().clear();
    window->N8->trigger();
    card.Behaviour.Mode = other.Behaviour.Mode = cardsim::TReplyMode::Normal;
    return test::Messages().empty() ? QString() : test::Messages()[0].Text;
  };
  EXPECT_TRUE(openScreen(cardsim::TReplyMode::Never).endsWith(Text("提示框/超时")));
  EXPECT_EQ(window->StatusPaneCaption(), notFound);
  EXPECT_EQ(openScreen(cardsim::TReplyMode::Normal), Text("包返回信息/命令执行成功"));
  EXPECT_EQ(window->StatusPaneCaption(), VersionText("01", "1.2.3"));
  // An error code is an answer too.
  openScreen(cardsim::TReplyMode::Never);
  openScreen(cardsim::TReplyMode::CardError);
  EXPECT_EQ(window->StatusPaneCaption(), VersionText("01", "1.2.3"));

  // Another card, never read: after "not found" it answers; nothing is known against it, nor its version.
  LED().SetActive(false);
  LED().ClientSocket().SetHost(QStringLiteral("127.0.0.2"));
  window->ShowDeviceStatusText(QStringLiteral("系统参数/未找到串口设备"));
  EXPECT_EQ(openScreen(cardsim::TReplyMode::Normal), Text("包返回信息/命令执行成功"));
  EXPECT_EQ(window->StatusPaneCaption(), QStringLiteral(" "));

  // The group commands serve every listed card and report each; the bar stays as it was.
  LED().FDeviceList.Add(QStringLiteral("127.0.0.2"));
  LED().SetActive(false);
  LED().ClientSocket().SetHost(QStringLiteral("127.0.0.1"));
  ASSERT_TRUE(dm->ConnectOK(QString()));
  ASSERT_EQ(window->StatusPaneCaption(), VersionText("01", "1.2.3"));
  other.Behaviour.Mode = cardsim::TReplyMode::Never;
  test::WhenModal([&](QDialog&) {
    TfmSendCommand& d = window->SendCommandDialog();
    QTest::mouseClick(d.btClearScreen, Qt::LeftButton);
    d.reject();
  });
  window->miSendAllCommand->trigger();
  other.Behaviour.Mode = cardsim::TReplyMode::Normal;
  ASSERT_FALSE(test::Messages().empty());
  EXPECT_TRUE(test::Messages().back().Text.contains(Text("提示框/超时")));
  EXPECT_EQ(window->StatusPaneCaption(), VersionText("01", "1.2.3"));
  LED().SetActive(false);
}

TEST_F(DeviceMenu, ASearchThatFindsNothingKeepsTheWorkingConnection) {
  const struct {
    const char* Name;
    TLEDConnectType Type, Saved;
  } links[] = {{"WiFi", ctByWifi, ctByWifi},
               {"UDP", ctByUDP, ctByUDP},
               {"serial", ctByCOMM, ctByCOMM},
               {"UDP link, serial saved", ctByUDP, ctByCOMM},
               {"serial link, UDP saved", ctByCOMM, ctByUDP}};
  // Made before any link is set up: its making takes the kind saved.
  window->DeviceSearch();
  for (const auto& link : links) {
    SCOPED_TRACE(link.Name);
    TCardSim card, silent;
    ASSERT_TRUE(link.Type == ctByUDP ? card.ListenUdp() : card.ListenTcp());
    ASSERT_TRUE(card.OpenPty());
    ASSERT_TRUE(silent.ListenUdp(QHostAddress(QStringLiteral("127.0.0.1"))));
    silent.Behaviour.Mode = cardsim::TReplyMode::Never;
    test::ConnectToSim(LED(), card, link.Type);
    LED().SetBoundRate(57600);
    LED().ClearDevicesList();
    LED().FDeviceList.Add(QStringLiteral("card"), {QStringLiteral("card"), QStringLiteral("127.0.0.1"), {}, QStringLiteral("01 01 02 03 01")});
    LED().SetCompress(true);
    const QString host = LED().ClientSocket().Host();
    const int port = LED().ClientSocket().Port();
    const QString comName = LED().COMName();
    Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("ConnectType"), QString::number(int(link.Saved)));
    Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("BaudRate"), QStringLiteral("9600"));
    SearchOnLoopback(silent.UdpPort(), {QStringLiteral("127.0.0.3")}, 0);  // nobody answers there
    TDeviceSearch& search = window->DeviceSearch();
    search.WifiSearchPort = silent.UdpPort();
    search.ListPorts = [] { return QStringList{QStringLiteral("/dev/tavrino-no-such-port")}; };
    const QByteArray saved = IniBytes();
    window->DisplayVersionToStatusBar(QStringLiteral("01 01 02 03 01"));
    // A serial scan looks on the port in use too: there the card keeps silent while it is searched.
    if (link.Saved == ctByCOMM) card.Behaviour.Mode = cardsim::TReplyMode::Never;

    FindCards([&](TfmDevice& d) {
      EXPECT_EQ(d.Label2->text(), Text("串口设置界面/找不到"));
      QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    card.Behaviour.Mode = cardsim::TReplyMode::Normal;
    ASSERT_EQ(LED().FDeviceList.Count(), 1);
    EXPECT_EQ(LED().ConnectType(), link.Type);
    EXPECT_EQ(LED().ClientSocket().Host(), host);
    EXPECT_EQ(LED().ClientSocket().Port(), port);
    EXPECT_EQ(LED().COMName(), comName);
    EXPECT_EQ(LED().BoundRate(), 57600);
    EXPECT_TRUE(LED().Compress());
    // The search decided nothing: OK leaves what the user saved, and the status bar shows the card in use.
    EXPECT_EQ(IniBytes(), saved);
    EXPECT_EQ(window->StatusPaneCaption(), VersionText("01", "1.2.3"));

    card.ClearReceived();
    test::Messages().clear();
    window->N8->trigger();
    QStringList frames;
    for (const auto& r : card.Received()) frames << QString::fromLatin1(r.Frame.toHex(' ').toUpper());
    EXPECT_EQ(frames, QStringList{QStringLiteral("A5 00 00 17 00 00 00 00 00 00 00 00 01 00 52 01 00 00 00 00 10 01 AE")});
    ASSERT_EQ(test::Messages().size(), 1u);
    EXPECT_EQ(test::Messages()[0].Text, Text("包返回信息/命令执行成功"));
    LED().SetActive(false);
  }
}

}  // namespace
