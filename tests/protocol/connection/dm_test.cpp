#include "protocol/connection/dm.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPlainTextEdit>
#include <functional>
#include <memory>

#include "ledscreen/base/eventnotify.h"
#include "mgrtestsupport.h"
#include "platform/system/inifile.h"
#include "protocol/connection/serialmon.h"
#include "testsupport.h"

using namespace tavrino;
using cardsim::TCardSim;
using cardsim::TReplyMode;

namespace {

class DataModule : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    iniName = test::TempRoot() + QStringLiteral("/dm%1.ini").arg(++n);
    QFile::remove(iniName);
    dm = std::make_unique<TDM>(iniName);
    ASSERT_TRUE(sim.OpenPty());
    ASSERT_TRUE(sim.ListenUdp());
    ASSERT_TRUE(sim.ListenTcp());
    bus.SetOnEventNotify([this](TEventNotify*, int msg, const QVariantList& values) {
      if (msg == kMsgCardVersion) versions << values.value(0).toString();
    });
  }
  void TearDown() override {
    if (fmSerialMon) delete fmSerialMon.data();
  }
  TLEDScreenMgr& LED() { return dm->LED(); }

  QString iniName;
  std::unique_ptr<TDM> dm;
  TCardSim sim;
  TEventNotify bus;
  QStringList versions;
};

}  // namespace

TEST_F(DataModule, WaitTimeExComesFromTheIniAndGoesBack) {
  EXPECT_EQ(dm->FWaitTimeEx, 0);  // no [Setting] section at all
  EXPECT_FALSE(dm->FMultiComm);
  EXPECT_EQ(TDM::Instance(), dm.get());
  dm.reset();
  EXPECT_EQ(IniFile(iniName).ReadString(QStringLiteral("Setting"), QStringLiteral("WaitTimeEx")), QStringLiteral("0"));

  IniFile(iniName).WriteInteger(QStringLiteral("Setting"), QStringLiteral("WaitTimeEx"), 250);
  dm = std::make_unique<TDM>(iniName);
  EXPECT_EQ(dm->FWaitTimeEx, 250);
  dm->FWaitTimeEx = 400;
  dm.reset();
  EXPECT_EQ(IniFile(iniName).ReadInteger(QStringLiteral("Setting"), QStringLiteral("WaitTimeEx"), 0), 400);
}

TEST_F(DataModule, SerialConnectionsReadTheVersionAndAddADeviceEach) {
  test::ConnectToSim(LED(), sim, ctByCOMM);
  EXPECT_TRUE(dm->ConnectOK(sim.PtyPath()));
  EXPECT_EQ(dm->VerSting, QStringLiteral("01 01 02 03 01"));
  EXPECT_EQ(versions, QStringList{dm->VerSting});  // announced on the bus
  EXPECT_TRUE(dm->ConnectOK(sim.PtyPath()));
  ASSERT_EQ(LED().FDeviceList.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(LED().FDeviceList.Key(i), sim.PtyPath());
    EXPECT_EQ(LED().FDeviceList.Object(i).FVersion, dm->VerSting);
  }
  ASSERT_EQ(sim.Received().size(), 2);
  EXPECT_EQ(uint8_t(sim.Received().first().Frame.at(14)), 0x5A);
}

TEST_F(DataModule, ConnectFailuresAreFalseWithoutAMessage) {
  test::FastClock fast(20);
  // A card that never answers.
  test::ConnectToSim(LED(), sim, ctByCOMM);
  sim.Behaviour.Mode = TReplyMode::Never;
  EXPECT_FALSE(dm->ConnectOK(sim.PtyPath()));
  EXPECT_TRUE(LED().FDeviceList.IsEmpty());
  EXPECT_TRUE(versions.isEmpty());
  // A port that does not exist.
  EXPECT_FALSE(dm->ConnectOK(QStringLiteral("/dev/no-such-port")));

  // WiFi without a host: nothing is opened or sent.
  sim.Behaviour = {};
  sim.ClearReceived();
  LED().SetConnectType(ctByWifi);
  LED().ClientSocket().SetHost(QString());
  EXPECT_FALSE(dm->ConnectOK(QString()));
  EXPECT_FALSE(LED().Active());
  EXPECT_EQ(sim.TcpConnections(), 0);

  // Cancelled before, or while the channel was being opened.
  test::ConnectToSim(LED(), sim, ctByTCP);
  dm->IsCancelCheckCOM = true;
  EXPECT_FALSE(dm->ConnectOK(QString()));
  dm->IsCancelCheckCOM = false;
  const TSocketNotifyEvent connected = LED().ClientSocket().OnConnect;
  LED().ClientSocket().OnConnect = [&](TClientSocket* s) {
    connected(s);
    dm->IsCancelCheckCOM = true;  // the user cancels while the connection is made
  };
  EXPECT_FALSE(dm->ConnectOK(QString()));
  EXPECT_TRUE(sim.Received().isEmpty());
  EXPECT_TRUE(test::Messages().empty());

  // While another command waits on the serial line, the link is not aimed at the port asked for: false,
  // nothing raised, and the command gets its card's answer.
  dm->IsCancelCheckCOM = false;
  test::ConnectToSim(LED(), sim, ctByCOMM);
  LED().FDeviceList.Add(QStringLiteral("card"));
  sim.Behaviour.Mode = TReplyMode::Held;
  bool aimed = true;
  QString port;
  sim.OnFrame = [&](const cardsim::TReceivedFrame&) {
    QTimer::singleShot(0, [&] {
      aimed = dm->ConnectOK(QStringLiteral("/dev/tavrino-other"));
      port = LED().COMName();
      sim.Behaviour = {};
      sim.ReleaseHeld();
    });
  };
  EXPECT_EQ(test::ErrorOf([&] { LED().OpenScreen(); }), QString());
  sim.OnFrame = {};
  EXPECT_FALSE(aimed);
  EXPECT_EQ(port, sim.PtyPath());
}

// A connection that fails has read no version: it leaves none, not the version of the card reached before.
TEST_F(DataModule, AFailedConnectionLeavesNoVersion) {
  // Real time for the answers; only the wait that must run out is sped up.
  test::FastClock fast(1);
  QString port;
  const struct {
    const char* Name;
    std::function<void()> Break;
  } ways[] = {
      {"the card stops answering",
       [&] {
         sim.Behaviour.Mode = TReplyMode::Never;
         fast.SetRate(20);
       }},
      {"the card answers with an error", [&] { sim.Behaviour.Mode = TReplyMode::CardError; }},
      {"a port that does not exist", [&] { port = QStringLiteral("/dev/no-such-port"); }},
      {"cancelled", [&] { dm->IsCancelCheckCOM = true; }},
      {"no host", [&] {
         LED().SetConnectType(ctByTCP);
         LED().ClientSocket().SetHost(QString());
       }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.Name);
    sim.Behaviour = {};
    fast.SetRate(1);
    dm->IsCancelCheckCOM = false;
    test::ConnectToSim(LED(), sim, ctByCOMM);
    port = sim.PtyPath();
    ASSERT_TRUE(dm->ConnectOK(port));
    ASSERT_EQ(dm->VerSting, QStringLiteral("01 01 02 03 01"));
    w.Break();
    EXPECT_FALSE(dm->ConnectOK(port));
    EXPECT_TRUE(dm->VerSting.isEmpty()) << dm->VerSting.toStdString();
  }
  dm->IsCancelCheckCOM = false;
}

TEST_F(DataModule, UdpConnectionStoresTheVersionInTheHostsEntry) {
  test::ConnectToSim(LED(), sim, ctByUDP);
  LED().FDeviceList.Add(QStringLiteral("127.0.0.1"), {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), {}, {}});
  EXPECT_TRUE(dm->ConnectOK(QString()));
  ASSERT_EQ(LED().FDeviceList.Count(), 1);
  EXPECT_EQ(LED().FDeviceList.Object(0).FVersion, QStringLiteral("01 01 02 03 01"));
}

TEST_F(DataModule, WifiConnectionStoresTheVersionUnderTheCardId) {
  test::ConnectToSim(LED(), sim, ctByWifi);
  LED().FDeviceList.Add(QStringLiteral("0A1B2C3D4E5F"),
                        {QStringLiteral("0A1B2C3D4E5F"), QStringLiteral("127.0.0.1"), QStringLiteral("0A1B2C3D4E5F"), {}});
  EXPECT_TRUE(dm->ConnectOK(QString()));
  EXPECT_EQ(LED().FDeviceList.Object(0).FVersion, QStringLiteral("01 01 02 03 01"));
}

TEST_F(DataModule, MonitorShowsOnlyTrafficWhileItIsOpen) {
  test::ConnectToSim(LED(), sim, ctByCOMM);
  ASSERT_TRUE(dm->ConnectOK(sim.PtyPath()));  // monitor closed: no trace anywhere

  fmSerialMon = new TfmSerialMon;
  EXPECT_EQ(fmSerialMon->windowTitle(), QStringLiteral("串口信息"));
  // Long hex lines wrap under the one vertical scroll bar instead of running off to the right.
  EXPECT_EQ(fmSerialMon->Memo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(fmSerialMon->Memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  LED().SetLight(7);
  const QStringList lines = fmSerialMon->Text().split(u'\n');
  ASSERT_GE(lines.size(), 8);
  EXPECT_EQ(lines[0], QStringLiteral("发出数据:"));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("A5 00 00 1F 00")));  // 31-byte brightness frame
  EXPECT_EQ(lines[2], QString());
  EXPECT_TRUE(fmSerialMon->Text().contains(QStringLiteral("//亮度控制指令")));
  const qsizetype received = lines.indexOf(QStringLiteral("收到数据:"));
  ASSERT_GT(received, 3);
  EXPECT_TRUE(lines[received + 1].startsWith(QStringLiteral("A5 00 00 13 00")));  // echo and error code 0
  EXPECT_FALSE(fmSerialMon->Text().contains(QStringLiteral("//获取设备版本指令")));  // before it opened

  // Closing frees the window and switches the hooks off.
  fmSerialMon->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(fmSerialMon.isNull());
  LED().SetLight(3);
}
