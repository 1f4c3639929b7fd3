#include "protocol/connection/devicesearch.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <atomic>
#include <memory>

#include "mgrtestsupport.h"
#include "platform/system/inifile.h"
#include "protocol/connection/dm.h"
#include "testsupport.h"

using namespace tavrino;
using cardsim::TCardSim;
using cardsim::TReplyMode;

namespace {

constexpr uint8_t kVersionCommand = 0x5A;

bool IsVersionQuery(const cardsim::TReceivedFrame& f) {
  return f.ChecksumOK && f.Frame.size() > 14 && uint8_t(f.Frame.at(14)) == kVersionCommand;
}

// The search with a data module of its own, pointed at the loopback: nothing leaves this machine.
class DeviceSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    iniName = test::TempRoot() + QStringLiteral("/search%1.ini").arg(++n);
    QFile::remove(iniName);
    dm = std::make_unique<TDM>(iniName);
    search = std::make_unique<TDeviceSearch>(*dm);
    search->ListLocalAddresses = [] { return QStringList{QStringLiteral("127.0.0.1")}; };
    search->BroadcastAddresses = {QHostAddress(QHostAddress::LocalHost)};
    search->AnswerWaitMs = 300;
    search->ListPorts = [] { return QStringList(); };
    search->ProbePort = [](const QString&) { return false; };
    search->OnLabel1 = [this](const QString& s) { label1 = s; };
    search->OnLabel2 = [this](const QString& s) { label2 = s; };
    search->OnNetPortIP = [this](const QString& s) { netPortIP = s; };
    search->OnStatusPane = [this](const QString& s) { pane = s; };
    search->StatusPaneCaption = [this] { return pane; };
    search->OnDisplayVersion = [this](const QString& v) { pane = QStringLiteral("version ") + v; };
    search->OnProgress = [this](int p) { progress << p; };
    test::Messages().clear();
  }
  TLEDScreenMgr& LED() { return dm->LED(); }
  QString Text(const char* path) const { return dm->Text(QString::fromUtf8(path)); }
  // The answer wait ends when this many cards answered, however slow the machine (300 ms where none does).
  void AwaitAnswers(int Cards) {
    search->AnswersExpected = Cards;
    search->AnswerWaitMs = 60000;
  }
  void Run(TLEDConnectType type) {
    LED().SetConnectType(type);
    search->FindConnect();
    search->Search();
  }
  QStringList Keys() {
    QStringList keys;
    for (int i = 0; i < LED().FDeviceList.Count(); ++i) keys << LED().FDeviceList.Key(i);
    return keys;
  }
  void ExpectNotFound() {
    EXPECT_TRUE(LED().FDeviceList.IsEmpty());
    EXPECT_EQ(label1, Text("串口设置界面/请确认"));
    EXPECT_EQ(label2, Text("串口设置界面/找不到"));
    EXPECT_EQ(pane, Text("系统参数/未找到串口设备"));
    EXPECT_EQ(progress.value(progress.size() - 1), 100);
    EXPECT_FALSE(search->IsSearching());
  }

  QString iniName;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TDeviceSearch> search;
  QString label1, label2, netPortIP, pane;
  QList<int> progress;
};

}  // namespace

TEST(SerialPortNumbers, FollowTheDeviceNumberFromOne) {
  const std::pair<const char*, int> cases[] = {
      {"/dev/ttyS0", 1}, {"/dev/ttyS31", 32}, {"COM3", 3}, {"com12", 12},
      {"/dev/ttyUSB0", 1}, {"/dev/pts/4", 1}, {"/dev/ttyS", 1}, {"", 1},
  };
  for (const auto& [name, number] : cases) EXPECT_EQ(SerialPortNumber(QString::fromLatin1(name)), number) << name;
  EXPECT_EQ(SerialPortNumber(QStringLiteral("/dev/ttyUSB0"), 0), 0);
  EXPECT_EQ(SerialPortName(1), QStringLiteral("/dev/ttyS0"));
  EXPECT_EQ(SerialPortName(32), QStringLiteral("/dev/ttyS31"));
  EXPECT_FALSE(ProbeSerialPort(QStringLiteral("/dev/tavrino-no-such-port")));
  EXPECT_FALSE(ProbeSerialPort(QStringLiteral("/dev/null")));  // opens, but is no terminal
}

// Ports the system does not list are probed once for a search, when it is armed, without the port in use.
TEST_F(DeviceSearch, UnlistedPortsAreProbedOnceWithoutTheOldOne) {
  QStringList probed;
  bool answering = true;
  search->ProbePort = [&](const QString& name) {
    probed << name;
    return answering && (name == QLatin1String("/dev/ttyS0") || name == QLatin1String("/dev/ttyS5"));
  };
  search->SetOldComm(3);
  EXPECT_TRUE(probed.isEmpty());
  search->ReadSettings();
  EXPECT_EQ(probed.size(), 31);
  EXPECT_FALSE(probed.contains(QStringLiteral("/dev/ttyS2")));
  EXPECT_EQ(probed.first(), QStringLiteral("/dev/ttyS0"));
  EXPECT_EQ(probed.last(), QStringLiteral("/dev/ttyS31"));
  EXPECT_EQ(search->CommNames, (QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS5")}));

  // Listed ports are taken as they are.
  probed.clear();
  search->ListPorts = [] { return QStringList{QStringLiteral("/dev/ttyUSB0")}; };
  search->ReadSettings();
  EXPECT_TRUE(probed.isEmpty());
  EXPECT_EQ(search->CommNames, QStringList{QStringLiteral("/dev/ttyUSB0")});

  // Where probing found nothing, the scan probes no port again.
  search->ListPorts = [] { return QStringList(); };
  answering = false;
  search->ReadSettings();
  probed.clear();
  Run(ctByCOMM);
  EXPECT_TRUE(probed.isEmpty());
  ExpectNotFound();

  // A scan of an empty list not made for it probes all but the first.
  probed.clear();
  Run(ctByCOMM);
  EXPECT_EQ(probed.size(), 31);
  EXPECT_FALSE(probed.contains(QStringLiteral("/dev/ttyS0")));
  ExpectNotFound();
}

// The card in use answers on a port the system does not list (a port typed by hand, a pseudo terminal) or
// that probing skips: the scan still looks there, first, and finds it.
TEST_F(DeviceSearch, TheScanLooksOnThePortInUse) {
  for (const bool listing : {true, false}) {
    SCOPED_TRACE(listing ? "other ports listed" : "ports probed");
    TCardSim card;
    ASSERT_TRUE(card.OpenPty());
    LED().Comm().SetReadIntervalTimeout(1);
    LED().SetConnectType(ctByCOMM);
    LED().SetCOMName(card.PtyPath());
    search->ListPorts = [listing] {
      return listing ? QStringList{QStringLiteral("/dev/tavrino-no-such-port")} : QStringList();
    };
    search->SetOldComm(SerialPortNumber(card.PtyPath()));
    search->ReadSettings();
    EXPECT_EQ(search->CommNames.value(0), card.PtyPath());
    Run(ctByCOMM);
    EXPECT_EQ(Keys(), QStringList{card.PtyPath()});
    EXPECT_EQ(LED().COMName(), card.PtyPath());
    EXPECT_EQ(card.Received().size(), 1);
    LED().SetActive(false);
  }
}

// A port saved or in use under another spelling of a listed device ("pts/3" for "/dev/pts/3") is one port:
// it is tried once, and a scan of every port finds its card once.
TEST_F(DeviceSearch, APortUnderAnotherSpellingIsListedOnce) {
  TCardSim card;
  ASSERT_TRUE(card.OpenPty());
  const QString pty = card.PtyPath();
  ASSERT_TRUE(pty.startsWith(QLatin1String("/dev/")));
  const QString shortName = pty.mid(5);
  const QString missing = QStringLiteral("/dev/tavrino-no-such-port");
  search->ListPorts = [&] { return QStringList{missing, pty}; };
  dm->Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("Comm"), shortName);
  LED().SetConnectType(ctByCOMM);
  LED().SetCOMName(shortName);
  LED().Comm().SetReadIntervalTimeout(1);
  dm->FMultiComm = true;
  search->ReadSettings();
  EXPECT_EQ(search->CommNames, (QStringList{missing, pty}));
  Run(ctByCOMM);
  EXPECT_EQ(Keys(), QStringList{pty});
  EXPECT_EQ(card.Received().size(), 1);
}

TEST_F(DeviceSearch, SerialScanStopsAtTheFirstCardUnlessAllAreWanted) {
  for (const bool multi : {false, true}) {
    SCOPED_TRACE(multi ? "every port" : "first port");
    TCardSim first, second;
    ASSERT_TRUE(first.OpenPty());
    ASSERT_TRUE(second.OpenPty());
    second.VersionData = QByteArray::fromHex("0201020401");
    const QString missing = QStringLiteral("/dev/tavrino-no-such-port");
    search->CommNames = {missing, first.PtyPath(), second.PtyPath()};
    LED().Comm().SetReadIntervalTimeout(1);
    dm->FMultiComm = multi;
    pane.clear();

    Run(ctByCOMM);

    EXPECT_EQ(first.Received().size(), 1);
    EXPECT_EQ(second.Received().size(), multi ? 1 : 0);
    EXPECT_EQ(Keys(), multi ? (QStringList{first.PtyPath(), second.PtyPath()}) : QStringList{first.PtyPath()});
    // The first port that answered is the one in use, whichever answered last.
    EXPECT_EQ(LED().COMName(), first.PtyPath());
    EXPECT_EQ(search->CommIndex, 1);
    EXPECT_EQ(pane, QStringLiteral("version 01 01 02 03 01"));
    EXPECT_EQ(label1, Text("串口设置界面/已经找到"));
    EXPECT_EQ(label2, pane);
    EXPECT_EQ(search->OldComm(), 1);  // a pty has no port number
    EXPECT_EQ(progress.value(progress.size() - 1), 100);
  }
}

TEST_F(DeviceSearch, CancelStopsTheScanBeforeTheNextPort) {
  TCardSim first, second;
  ASSERT_TRUE(first.OpenPty());
  ASSERT_TRUE(second.OpenPty());
  search->CommNames = {first.PtyPath(), second.PtyPath()};
  LED().Comm().SetReadIntervalTimeout(1);
  dm->FMultiComm = true;
  bool answered = true;
  first.OnFrame = [&](const cardsim::TReceivedFrame&) { answered = search->Cancel(); };
  Run(ctByCOMM);
  EXPECT_FALSE(answered);  // a running search is not closed by Cancel
  EXPECT_EQ(first.Received().size(), 1);
  EXPECT_TRUE(second.Received().isEmpty());
  EXPECT_FALSE(search->IsSearching());
  EXPECT_EQ(progress.value(progress.size() - 1), 100);
  EXPECT_TRUE(search->Cancel());  // after the search it is
  EXPECT_TRUE(dm->IsCancelCheckCOM);
  search->FindConnect();
  EXPECT_FALSE(dm->IsCancelCheckCOM);
}

TEST_F(DeviceSearch, NetworkSearchChecksEveryAnswerAndKeepsTheCardsWithAVersion) {
  // Three cards on loopback addresses sharing one port; the third never tells its version.
  TCardSim a, b, silent;
  ASSERT_TRUE(a.ListenUdp(QHostAddress(QStringLiteral("127.0.0.1"))));
  const quint16 port = a.UdpPort();
  ASSERT_TRUE(b.ListenUdp(QHostAddress(QStringLiteral("127.0.0.2")), port));
  ASSERT_TRUE(silent.ListenUdp(QHostAddress(QStringLiteral("127.0.0.3")), port));
  silent.Behaviour.Mode = TReplyMode::Never;
  QStringList queried;
  const auto record = [&](const char* host) {
    return [&queried, host](const cardsim::TReceivedFrame& f) {
      if (IsVersionQuery(f)) queried << QString::fromLatin1(host);
    };
  };
  a.OnFrame = record("127.0.0.1");
  b.OnFrame = record("127.0.0.2");
  silent.OnFrame = record("127.0.0.3");
  search->NetPort = port;
  search->BroadcastAddresses = {QHostAddress(QStringLiteral("127.0.0.1")), QHostAddress(QStringLiteral("127.0.0.2")),
                                QHostAddress(QStringLiteral("127.0.0.3"))};
  AwaitAnswers(3);

  Run(ctByUDP);

  for (TCardSim* sim : {&a, &b, &silent}) EXPECT_EQ(sim->Searches(), QStringList{QStringLiteral("EASYNET")});
  EXPECT_EQ(queried.size(), 3);  // each answer was asked for its version once
  const QStringList keys = Keys();
  ASSERT_EQ(keys.size(), 2);
  EXPECT_FALSE(keys.contains(QStringLiteral("127.0.0.3")));
  queried.removeAll(QStringLiteral("127.0.0.3"));
  EXPECT_EQ(queried, keys);  // asked in list order
  EXPECT_EQ(search->IPList, (QStringList{keys[1], keys[0]}));
  EXPECT_EQ(search->IPIndex, 0);
  EXPECT_EQ(LED().ClientSocket().Host(), keys[0]);
  EXPECT_EQ(LED().ClientSocket().Port(), port);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(LED().FDeviceList.Object(i).FVersion, QStringLiteral("01 01 02 03 01"));
  EXPECT_EQ(netPortIP, Text("串口设置界面/本地IP") + QStringLiteral(" :127.0.0.1"));
  EXPECT_EQ(label1, Text("串口设置界面/已经找到"));
  EXPECT_EQ(progress.value(progress.size() - 1), 100);
  EXPECT_TRUE(test::Messages().empty());
}

TEST_F(DeviceSearch, WithoutAUsableLocalAddressNothingIsSent) {
  TCardSim sim;
  ASSERT_TRUE(sim.ListenUdp());
  search->NetPort = sim.UdpPort();
  search->PassLimitMs = 300;
  // The pass limit runs on a clock that moves only as it is read, so a process the machine holds up
  // still gets the pass after the pause.
  std::atomic<uint32_t> now{1000};
  SetTickSource([&now] { return now += 10; });
  const auto realClock = qScopeGuard([] { SetTickSource({}); });
  int listings = 0;
  search->ListLocalAddresses = [&] {
    ++listings;
    return QStringList{QStringLiteral("0.0.0.0"), QStringLiteral("169.254.10.20")};
  };
  Run(ctByUDP);
  EXPECT_GE(listings, 2);  // tried again until the pass limit
  EXPECT_TRUE(sim.Searches().isEmpty());
  EXPECT_FALSE(LED().UDPServer().Active());
  EXPECT_TRUE(search->IPList.isEmpty());
  ExpectNotFound();
}

TEST_F(DeviceSearch, WifiSearchKeysTheCardByItsIdAndRemembersWhereItIs) {
  TCardSim sim;
  ASSERT_TRUE(sim.ListenUdp());
  ASSERT_TRUE(sim.ListenTcp());
  search->WifiSearchPort = sim.UdpPort();
  dm->Ini().WriteInteger(QStringLiteral("Setting"), QStringLiteral("WifiPort"), sim.TcpPort());
  AwaitAnswers(1);

  Run(ctByWifi);

  EXPECT_EQ(sim.Searches(), QStringList{QStringLiteral("req_search:sn=1,")});
  ASSERT_EQ(Keys(), QStringList{QStringLiteral("A1B2C3D4E5F6")});
  const TDeveicInfo& card = LED().FDeviceList.Object(0);
  EXPECT_EQ(card.FMac, QStringLiteral("A1B2C3D4E5F6"));
  EXPECT_EQ(card.FIp, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(card.FVersion, QStringLiteral("01 01 02 03 01"));
  EXPECT_EQ(search->IPList, QStringList{QStringLiteral("A1B2C3D4E5F6")});
  const IniFile ini(iniName);
  EXPECT_EQ(ini.ReadString(QStringLiteral("Setting"), QStringLiteral("WifiIp")), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Setting"), QStringLiteral("WifiPort"), 0), sim.TcpPort());
}

TEST_F(DeviceSearch, AFailureInsideTheSearchStillFinishesAndIsShown) {
  // An address that is not this machine's cannot be bound: the search fails before sending.
  search->ListLocalAddresses = [] { return QStringList{QStringLiteral("192.0.2.7")}; };
  Run(ctByUDP);
  ExpectNotFound();
  ASSERT_EQ(test::Messages().size(), 1u);
  EXPECT_EQ(test::Messages()[0].Kind, TMsgKind::mkError);
  EXPECT_TRUE(test::Messages()[0].Text.contains(QStringLiteral("192.0.2.7")));

  // A server connection has nothing to search.
  test::Messages().clear();
  Run(ctByServer);
  ExpectNotFound();
  EXPECT_TRUE(test::Messages().empty());
}
