// The firmware upgrade opened from the main window: the password, the file check, the port and
// address lists, and the upgrade of the simulated card over its pseudo-terminal.
#include "app/device/updateform.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include "app/dialogs/smalldialogs.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/tabsheet.h"
#include "controls/widgets/button.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/radiobutton.h"
#include "devicedialogsfixture.h"

using namespace tavrino;

namespace {

constexpr uint8_t kCmdUpdateData = 0x46;

class UpdateForm : public test::DeviceDialogsFixture {
 protected:
  void SetUp() override {
    DeviceDialogsFixture::SetUp();
    folder = test::TempRoot() + QStringLiteral("/firmware");
    QDir().mkpath(folder);
  }
  TfmUpdateForm& Dialog() { return window->UpdateFormDialog(); }
  // Answers the password prompt with Password (or cancels it), then runs Action in the upgrade dialog.
  void Open(const QString& Password, const std::function<void(TfmUpdateForm&)>& Action = {}) {
    window->ShowDialog = [this, Password, Action](QDialog* D) {
      if (D == window->fmUpdatePass) {
        test::WhenModal([this, Password](QDialog&) {
          TfmCheckPass& pass = *window->fmUpdatePass;
          if (Password.isEmpty()) {
            Click(pass.RzButton2);
            return;
          }
          QTest::keyClicks(pass.edtPassWord, Password);
          Click(pass.RzButton1);
          if (pass.isVisible()) Click(pass.RzButton2);  // refused
        });
      } else {
        EXPECT_EQ(D, &Dialog());
        test::WhenModal([this, Action](QDialog&) {
          if (Action) Action(Dialog());
          if (Dialog().isVisible()) Click(Dialog().RzButton1);
        });
      }
      return D->exec();
    };
    window->N5->trigger();
  }
  QString MakeFile(const QString& Name, int Size) {
    const QString path = folder + u'/' + Name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray bytes(Size, '\0');
    for (int i = 0; i < Size; ++i) bytes[i] = char(i * 7 + 3);
    f.write(bytes);
    return path;
  }
  static QStringList Items(const rz::TRzComboBox* Box) {
    QStringList items;
    for (int i = 0; i < Box->Count(); ++i) items << Box->Item(i);
    return items;
  }
  static bool IsDataFrame(const cardsim::TReceivedFrame& F) {
    return F.Frame.size() > 14 && uint8_t(F.Frame[14]) == kCmdUpdateData;
  }

  QString folder;
};

TEST_F(UpdateForm, OnlyTheRightPasswordOpensIt) {
  Open(QStringLiteral("wq4716"));
  EXPECT_TRUE(window->fmUpdatePass);
  Open(QString());
  bool opened = false;
  Open(QStringLiteral("WQ4715"), [&](TfmUpdateForm& d) {
    opened = d.isVisible();
    EXPECT_EQ(d.windowTitle(), Text("升级界面/标题"));
    EXPECT_EQ(d.Panel1->Caption(), Text("升级界面/升级Bin文件"));
    EXPECT_FALSE(d.btnUpdate->isEnabled());
    EXPECT_TRUE(d.rzrbComm->Checked());
    EXPECT_EQ(d.PageControl1->ActivePage(), d.TabSheet1);
    EXPECT_FALSE(d.ProgressBar1->isVisible());
    d.grab().save(test::OutputPath(QStringLiteral("updateform.png")));
  });
  EXPECT_TRUE(opened);
  EXPECT_EQ(Dialog().result(), QDialog::Rejected);
}

TEST_F(UpdateForm, TheFileNameDecidesWhetherTheUpgradeMayRun) {
  const struct {
    const char* Name;
    bool Exists;
    const char* Panel;
    bool Ready;
  } cases[] = {{"EX1A_test.qvt", true, "升级界面/Bin文件已准备", true},
               {"ex1a_x.qvt", true, "升级界面/Bin文件已准备", true},
               {"fooEX1A.qvt", true, "升级界面/错误的升级", false},
               // Names the transfer would refuse: no model between "EX" and "_", or no "_".
               {"EX_test.qvt", true, "升级界面/错误的升级", false},
               {"EXzz_test.qvt", true, "升级界面/错误的升级", false},
               {"EX1A.qvt", true, "升级界面/错误的升级", false},
               {"EX1A_missing.qvt", false, "升级界面/升级Bin文件不存在", false}};
  Open(QStringLiteral("wq4715"), [&](TfmUpdateForm& d) {
    for (const auto& c : cases) {
      const QString path = c.Exists ? MakeFile(QLatin1String(c.Name), 10) : folder + u'/' + QLatin1String(c.Name);
      test::NextFiles() = {path};
      Click(d.SpeedButton3);
      EXPECT_EQ(d.Edit1->text(), path);
      EXPECT_EQ(d.Panel1->Caption(), Text(c.Panel)) << c.Name;
      EXPECT_EQ(d.btnUpdate->isEnabled(), c.Ready) << c.Name;
    }
    test::NextFiles().clear();  // cancelled: the path stays
    Click(d.SpeedButton3);
    EXPECT_TRUE(d.Edit1->text().endsWith(QStringLiteral("EX1A_missing.qvt")));
  });
}

// The chooser opens at home the first time, then where the last file was chosen, also after a cancel
// and when the dialog is shown again.
TEST_F(UpdateForm, TheFileChooserOpensWhereTheLastFileWasChosen) {
  const QString file = MakeFile(QStringLiteral("EX1A_test.qvt"), 10);
  test::FileRequests().clear();
  Open(QStringLiteral("wq4715"), [&](TfmUpdateForm& d) {
    test::NextFiles() = {file};
    Click(d.SpeedButton3);
    test::NextFiles().clear();
    Click(d.SpeedButton3);
  });
  Open(QStringLiteral("wq4715"), [&](TfmUpdateForm& d) { Click(d.SpeedButton3); });
  ASSERT_EQ(test::FileRequests().size(), 3u);
  EXPECT_EQ(QDir(test::FileRequests()[0].Folder), QDir::home());
  EXPECT_EQ(QDir(test::FileRequests()[1].Folder), QDir(folder));
  EXPECT_EQ(QDir(test::FileRequests()[2].Folder), QDir(folder));
}

TEST_F(UpdateForm, MissingNumberedPortsFollowTheListedOnes) {
  TfmUpdateForm& d = Dialog();
  d.ListPorts = [] { return QStringList{QStringLiteral("/dev/ttyS2")}; };
  d.FillCOMList();
  EXPECT_EQ(Items(d.lstCOM), (QStringList{"/dev/ttyS2", "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS3", "/dev/ttyS4",
                                          "/dev/ttyS5", "/dev/ttyS6", "/dev/ttyS7", "/dev/ttyS8"}));
  EXPECT_EQ(d.lstCOM->ItemIndex(), 0);
  EXPECT_EQ(Items(d.cboBoundRate).first(), QStringLiteral("115200"));
  EXPECT_EQ(d.cboBoundRate->Text(), QStringLiteral("57600"));
}

// The dialog is made once; each showing offers the ports of the moment and shows the port and rate the
// upgrade will use, as the device search or the start-up connection left them.
TEST_F(UpdateForm, EachShowingShowsTheSerialLineInUse) {
  TfmUpdateForm& d = Dialog();
  // A port plugged in after the dialog was made.
  d.ListPorts = [] { return QStringList{QStringLiteral("/dev/ttyS2"), QStringLiteral("/dev/ttyUSB1")}; };
  LED().SetConnectType(ctByCOMM);
  // Before any port was saved or found, the first port there is, not a name that is no port here.
  LED().SetCOMName(TLEDScreenMgr().COMName());
  Open(QStringLiteral("wq4715"), [&](TfmUpdateForm& shown) {
    EXPECT_EQ(Items(shown.lstCOM).first(), QStringLiteral("/dev/ttyS2"));
    EXPECT_FALSE(Items(shown.lstCOM).contains(QStringLiteral("COM1")));
    EXPECT_EQ(shown.lstCOM->Text(), QStringLiteral("/dev/ttyS2"));
  });
  const struct {
    const char* Port;
    int Rate;
    const char* ShownRate;
  } cases[] = {{"/dev/ttyS3", 9600, "9600"}, {"/dev/ttyUSB1", 115200, "115200"}, {"/dev/ttyS2", 1234, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Port);
    LED().SetCOMName(QLatin1String(c.Port));
    LED().SetBoundRate(c.Rate);
    Open(QStringLiteral("wq4715"), [&](TfmUpdateForm& shown) {
      EXPECT_TRUE(Items(shown.lstCOM).contains(QStringLiteral("/dev/ttyUSB1")));
      EXPECT_EQ(shown.lstCOM->Text(), QLatin1String(c.Port));
      EXPECT_EQ(shown.cboBoundRate->Text(), QLatin1String(c.ShownRate));
    });
    EXPECT_EQ(LED().COMName(), QLatin1String(c.Port));
    EXPECT_EQ(LED().BoundRate(), c.Rate);
  }
}

TEST_F(UpdateForm, TheCardIsUpgradedPieceByPieceWithProgress) {
  const QString file = MakeFile(QStringLiteral("EX1A_test.qvt"), 1025);
  QList<std::pair<int, int>> progress;
  sim.OnFrame = [&](const cardsim::TReceivedFrame& f) {
    if (!IsDataFrame(f)) return;
    progress << std::pair{Dialog().ProgressBar1->maximum(), Dialog().ProgressBar1->value()};
    if (progress.size() == 2) Dialog().grab().save(test::OutputPath(QStringLiteral("updateform_transfer.png")));
  };
  Open(QStringLiteral("wq4715"), [&](TfmUpdateForm& d) {
    d.Edit1->setText(file);
    Click(d.btnUpdate);
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_EQ(Dialog().result(), QDialog::Accepted);
  EXPECT_EQ(MessageTexts(TMsgKind::mkInfo), QStringList{Text("升级界面/升级成功")});
  EXPECT_EQ(progress, (QList<std::pair<int, int>>{{3, 0}, {3, 1}, {3, 2}}));
  const QList<cardsim::TReceivedFrame> frames = sim.Received();
  ASSERT_EQ(frames.size(), 4);
  EXPECT_EQ(test::ToHex(frames[0].Frame), QStringLiteral("A5 00 00 12 00 00 00 00 00 00 00 00 01 00 47 FF 00 AE"));
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(frames[i].Frame.size(), 539) << i;
    EXPECT_TRUE(IsDataFrame(frames[i])) << i;
  }
  // Controls are back for the next opening.
  EXPECT_TRUE(Dialog().Edit1->isEnabled());
  EXPECT_FALSE(Dialog().ProgressBar1->isVisibleTo(&Dialog()));
}

TEST_F(UpdateForm, ACardErrorOnAPieceRestoresTheControlsAndARetrySucceeds) {
  const QString file = MakeFile(QStringLiteral("EX1A_test.qvt"), 1025);
  int pieces = 0;
  sim.OnFrame = [&](const cardsim::TReceivedFrame& f) {
    if (IsDataFrame(f)) ++pieces;
    sim.Behaviour.Mode = pieces == 2 ? cardsim::TReplyMode::CardError : cardsim::TReplyMode::Normal;
  };
  Open(QStringLiteral("wq4715"), [&](TfmUpdateForm& d) {
    d.Edit1->setText(file);
    Click(d.btnUpdate);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(MessageTexts(TMsgKind::mkError).size(), 1);
    EXPECT_TRUE(MessageTexts(TMsgKind::mkInfo).isEmpty());
    for (QWidget* w : std::initializer_list<QWidget*>{d.Edit1, d.SpeedButton3, d.btnUpdate, d.RzButton1})
      EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(d.Panel1->isVisible());
    EXPECT_FALSE(d.ProgressBar1->isVisible());
    pieces = 10;
    Click(d.btnUpdate);
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_EQ(Dialog().result(), QDialog::Accepted);
  EXPECT_EQ(MessageTexts(TMsgKind::mkInfo), QStringList{Text("升级界面/升级成功")});
}

TEST_F(UpdateForm, AStoppedTransferShowsNoSuccess) {
  const QString file = MakeFile(QStringLiteral("EX1A_test.qvt"), 1025);
  sim.OnFrame = [&](const cardsim::TReceivedFrame& f) {
    if (IsDataFrame(f)) LED().Abort();
  };
  Open(QStringLiteral("wq4715"), [&](TfmUpdateForm& d) {
    d.Edit1->setText(file);
    Click(d.btnUpdate);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.btnUpdate->isEnabled());
    EXPECT_FALSE(d.ProgressBar1->isVisible());
  });
  EXPECT_TRUE(MessageTexts(TMsgKind::mkInfo).isEmpty());
  EXPECT_TRUE(MessageTexts(TMsgKind::mkError).isEmpty());
  EXPECT_EQ(Dialog().result(), QDialog::Rejected);
}

TEST_F(UpdateForm, TheChannelsChoicesStayWithTheManager) {
  Open(QStringLiteral("wq4715"), [&](TfmUpdateForm& d) {
    d.cboBoundRate->setFocus();
    d.cboBoundRate->ClearSearchString();
    QTest::keyClicks(d.cboBoundRate, QStringLiteral("1"));
    EXPECT_EQ(d.cboBoundRate->Text(), QStringLiteral("115200"));
  });
  EXPECT_EQ(LED().BoundRate(), 115200);

  // Over UDP the card addresses are the device list's, the current host chosen.
  LED().SetConnectType(ctByUDP);
  LED().FDeviceList.Clear();
  LED().FDeviceList.Add(QStringLiteral("a")).FIp = QStringLiteral("127.0.0.5");
  LED().FDeviceList.Add(QStringLiteral("b")).FIp = QStringLiteral("127.0.0.6");
  LED().ClientSocket().SetHost(QStringLiteral("127.0.0.6"));
  Open(QStringLiteral("wq4715"), [&](TfmUpdateForm& d) {
    EXPECT_TRUE(d.rzrbNetPort->Checked());
    EXPECT_EQ(d.PageControl1->ActivePage(), d.TabSheet2);
    EXPECT_EQ(Items(d.rzcbIPList), (QStringList{"127.0.0.5", "127.0.0.6"}));
    EXPECT_EQ(d.rzcbIPList->ItemIndex(), 1);
    d.grab().save(test::OutputPath(QStringLiteral("updateform_udp.png")));
    d.rzcbIPList->setFocus();
    QTest::keyClick(d.rzcbIPList, Qt::Key_Up);
  });
  EXPECT_EQ(LED().ClientSocket().Host(), QStringLiteral("127.0.0.5"));

  // Under WiFi nothing of the channel changes.
  LED().SetConnectType(ctByWifi);
  Open(QStringLiteral("wq4715"), [&](TfmUpdateForm& d) {
    EXPECT_TRUE(d.rzrbNetPort->Checked());
    EXPECT_FALSE(d.rzrbComm->Checked());
    EXPECT_EQ(d.PageControl1->ActivePage(), d.TabSheet2);
  });
  EXPECT_EQ(LED().ConnectType(), ctByWifi);
}

// The port the serial page shows is the one the upgrade goes through, also when the connection named no
// port yet: a first start on a serial line, or a network connection whose user ticks the serial channel.
TEST_F(UpdateForm, TheUpgradeGoesThroughThePortShown) {
  const QString file = MakeFile(QStringLiteral("EX1A_test.qvt"), 600);
  const QString pty = sim.PtyPath();
  Dialog().ListPorts = [pty] { return QStringList{pty}; };
  for (const TLEDConnectType before : {ctByCOMM, ctByUDP}) {
    SCOPED_TRACE(int(before));
    sim.ClearReceived();
    test::Messages().clear();
    LED().SetCOMName(TLEDScreenMgr().COMName());
    LED().SetConnectType(before);
    Open(QStringLiteral("wq4715"), [&](TfmUpdateForm& d) {
      if (before != ctByCOMM) QTest::mouseClick(d.rzrbComm, Qt::LeftButton, {}, QPoint(5, d.rzrbComm->height() / 2));
      ASSERT_TRUE(d.rzrbComm->Checked());
      EXPECT_EQ(d.lstCOM->Text(), pty);
      d.Edit1->setText(file);
      Click(d.btnUpdate);
    });
    EXPECT_EQ(MessageTexts(TMsgKind::mkError), QStringList());
    EXPECT_EQ(MessageTexts(TMsgKind::mkInfo), QStringList{Text("升级界面/升级成功")});
    EXPECT_EQ(sim.Received().size(), 3);
    EXPECT_EQ(LED().COMName(), pty);
  }
}

// The network page shows the card address the upgrade goes to: the found cards of the moment, and an
// address not among them as typed text, whatever the channel was when the dialog was last shown.
TEST_F(UpdateForm, TheNetworkPageShowsTheAddressInUse) {
  LED().SetConnectType(ctByUDP);
  LED().FDeviceList.Clear();
  LED().FDeviceList.Add(QStringLiteral("a")).FIp = QStringLiteral("127.0.0.5");
  LED().FDeviceList.Add(QStringLiteral("b")).FIp = QStringLiteral("127.0.0.6");
  LED().ClientSocket().SetHost(QStringLiteral("127.0.0.9"));
  Open(QStringLiteral("wq4715"), [&](TfmUpdateForm& d) {
    EXPECT_EQ(Items(d.rzcbIPList), (QStringList{"127.0.0.5", "127.0.0.6"}));
    EXPECT_EQ(d.rzcbIPList->Text(), QStringLiteral("127.0.0.9"));
  });
  EXPECT_EQ(LED().ClientSocket().Host(), QStringLiteral("127.0.0.9"));

  // Later on a serial line, with a card found there and another card address kept.
  LED().SetConnectType(ctByCOMM);
  LED().FDeviceList.Clear();
  LED().FDeviceList.Add(sim.PtyPath());
  LED().ClientSocket().SetHost(QStringLiteral("127.0.0.7"));
  Open(QStringLiteral("wq4715"), [&](TfmUpdateForm& d) {
    QTest::mouseClick(d.rzrbNetPort, Qt::LeftButton, {}, QPoint(5, d.rzrbNetPort->height() / 2));
    ASSERT_TRUE(d.rzrbNetPort->Checked());
    EXPECT_EQ(Items(d.rzcbIPList), QStringList());
    EXPECT_EQ(d.rzcbIPList->Text(), QStringLiteral("127.0.0.7"));
  });
}

// The card's address is edited as typed: Backspace over a marked part takes out that part alone, a digit
// after an address chosen from the list is added to it, and the upload host follows every change.
TEST_F(UpdateForm, TheCardAddressIsEditedAsTyped) {
  LED().SetConnectType(ctByUDP);
  LED().FDeviceList.Clear();
  LED().FDeviceList.Add(QStringLiteral("a")).FIp = QStringLiteral("192.168.1.10");
  LED().FDeviceList.Add(QStringLiteral("b")).FIp = QStringLiteral("192.168.1.20");
  LED().ClientSocket().SetHost(QStringLiteral("192.168.1.20"));
  QStringList hosts;
  Open(QStringLiteral("wq4715"), [&](TfmUpdateForm& d) {
    rz::TRzComboBox* box = d.rzcbIPList;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Up);
    hosts << LED().ClientSocket().Host();
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton, {}, QPoint(3, box->lineEdit()->height() / 2));
    box->lineEdit()->setSelection(4, 3);  // "168"
    QTest::keyClick(box, Qt::Key_Backspace);
    hosts << LED().ClientSocket().Host();
    QTest::keyClick(box, Qt::Key_Down);
    hosts << LED().ClientSocket().Host();
    QTest::keyClick(box, Qt::Key_5);
    hosts << LED().ClientSocket().Host();
    EXPECT_EQ(box->Text(), hosts.last());
  });
  EXPECT_EQ(hosts, (QStringList{"192.168.1.10", "192..1.10", "192.168.1.20", "192.168.1.205"}));
}

// The channel ticked here is the upgrade's: once it is done, commands go where they went before, over the
// connection saved, and the device menu's cards are of that connection's kind. The port chosen stays.
TEST_F(UpdateForm, AnUpgradeOverTheOtherChannelLeavesTheConnectionInUse) {
  const QString file = MakeFile(QStringLiteral("EX1A_test.qvt"), 600);
  const QString pty = sim.PtyPath();
  Dialog().ListPorts = [pty] { return QStringList{pty}; };
  for (const TLEDConnectType inUse : {ctByUDP, ctByCOMM}) {
    SCOPED_TRACE(int(inUse));
    cardsim::TCardSim net;
    ASSERT_TRUE(net.ListenUdp());
    test::ConnectToSim(LED(), sim, ctByCOMM);
    test::ConnectToSim(LED(), net, ctByUDP);
    LED().SetConnectType(inUse);
    LED().ClearDevicesList();
    if (inUse == ctByUDP) {
      LED().FDeviceList.Add(QStringLiteral("127.0.0.1"));
      LED().FDeviceList.Add(QStringLiteral("127.0.0.2"));
    } else {
      LED().FDeviceList.Add(pty);
      LED().FDeviceList.Add(QStringLiteral("/dev/tavrino-no-such-port"));
    }
    window->UpdateDeviceMenu();
    sim.ClearReceived();
    test::Messages().clear();
    rz::TRzRadioButton* other = nullptr;
    Open(QStringLiteral("wq4715"), [&](TfmUpdateForm& d) {
      other = inUse == ctByUDP ? d.rzrbComm : d.rzrbNetPort;
      QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(5, other->height() / 2));
      ASSERT_TRUE(other->Checked());
      d.Edit1->setText(file);
      Click(d.btnUpdate);
    });
    ASSERT_EQ(MessageTexts(TMsgKind::mkInfo), QStringList{Text("升级界面/升级成功")});
    cardsim::TCardSim& upgraded = inUse == ctByUDP ? sim : net;
    cardsim::TCardSim& used = inUse == ctByUDP ? net : sim;
    EXPECT_EQ(upgraded.Received().size(), 3);
    EXPECT_EQ(used.Received().size(), 0);
    EXPECT_EQ(LED().ConnectType(), inUse);
    EXPECT_EQ(LED().COMName(), pty);

    window->N8->trigger();
    EXPECT_EQ(MessageTexts(TMsgKind::mkError), QStringList());
    EXPECT_EQ(used.Received().size(), 1);
    EXPECT_EQ(upgraded.Received().size(), 3);
    // The second card of the menu is one of the kind in use: a network address never becomes a port name.
    window->miSelectDevice->actions().at(1)->trigger();
    if (inUse == ctByUDP) {
      EXPECT_EQ(LED().COMName(), pty);
      EXPECT_EQ(LED().ClientSocket().Host(), QStringLiteral("127.0.0.2"));
    } else {
      EXPECT_EQ(LED().COMName(), QStringLiteral("/dev/tavrino-no-such-port"));
      EXPECT_EQ(LED().ClientSocket().Host(), QStringLiteral("127.0.0.1"));
    }
    LED().SetActive(false);
  }
}

}  // namespace

// While pieces go out the dialog keeps handling the user's input between them; the port, the rate, the
// card address and the channel cannot be changed under the running transfer, which would close the
// line and leave the card half upgraded.
TEST_F(UpdateForm, TheChannelCannotBeChangedWhileTheCardIsUpgraded) {
  const QString file = MakeFile(QStringLiteral("EX1A_test.qvt"), 1025);
  const QString port = LED().COMName();
  const int rate = LED().BoundRate();
  int pieces = 0;
  QStringList enabledDuringTransfer;
  sim.OnFrame = [&](const cardsim::TReceivedFrame& f) {
    if (!IsDataFrame(f) || ++pieces != 2) return;
    TfmUpdateForm& d = Dialog();
    for (QWidget* w : std::initializer_list<QWidget*>{d.rzrbComm, d.rzrbNetPort, d.lstCOM, d.cboBoundRate, d.rzcbIPList})
      if (w->isEnabledTo(&d)) enabledDuringTransfer << w->objectName();
    // What a user would do between two pieces: pick the next port and rate, switch to the network.
    QTest::keyClick(d.lstCOM, Qt::Key_Down);
    QTest::keyClick(d.cboBoundRate, Qt::Key_Down);
    QTest::mouseClick(d.rzrbNetPort, Qt::LeftButton, {}, QPoint(5, d.rzrbNetPort->height() / 2));
  };
  Open(QStringLiteral("wq4715"), [&](TfmUpdateForm& d) {
    d.Edit1->setText(file);
    Click(d.btnUpdate);
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_EQ(enabledDuringTransfer, QStringList());
  EXPECT_EQ(Dialog().result(), QDialog::Accepted);
  EXPECT_EQ(MessageTexts(TMsgKind::mkInfo), QStringList{Text("升级界面/升级成功")});
  EXPECT_EQ(LED().COMName(), port);
  EXPECT_EQ(LED().BoundRate(), rate);
  EXPECT_EQ(LED().ConnectType(), ctByCOMM);
  // Afterwards they take the user's choices again.
  for (QWidget* w : std::initializer_list<QWidget*>{Dialog().rzrbComm, Dialog().rzrbNetPort, Dialog().lstCOM,
                                                    Dialog().cboBoundRate, Dialog().rzcbIPList})
    EXPECT_TRUE(w->isEnabledTo(&Dialog())) << w->objectName().toStdString();
}
