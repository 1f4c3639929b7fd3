#include "protocol/connection/ledscreenmgr.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>
#include <functional>
#include <vector>

#include "cardside/cardside.h"
#include "mgrtestsupport.h"
#include "platform/system/dmservices.h"
#include "protocol/base/carderror.h"
#include "protocol/device/devicepackets.h"
#include "testsupport.h"

using namespace tavrino;
using cardsim::TCardSim;
using cardsim::TReplyMode;
using test::ErrorOf;
using test::FastClock;

namespace {

// A frame of the given unescaped body size, for the allowance of a long frame.
class TBulkStream : public TPackStream {
 public:
  explicit TBulkStream(int bodySize) : FBodySize(bodySize) {}

 protected:
  void WriteBody(TMemoryStream& Stream) override {
    SetCommandID(0x77);
    Stream.Write(QByteArray(FBodySize, '\x01'));
  }

 private:
  int FBodySize;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------------------

TEST(LEDScreenMgr, ReplyAllowance) {
  const struct {
    const char* Name;
    qsizetype Escaped;
    int Baud;
    int Extra;
    int Expected;
  } cases[] = {
      {"1050 bytes at 57600 with the default wait", 1050, 57600, 5000, 6531},
      {"half rounds to even, down", 36, 57600, 0, 52},   // 52.5
      {"half rounds to even, up", 12, 57600, 0, 18},     // 17.5
      {"slow line", 1050, 9600, 0, 9188},                // 9187.5
      {"rate 0 counts as 57600", 1050, 0, 5000, 6531},
      {"negative rate counts as 57600", 1050, -9600, 5000, 6531},
      {"version query with its own wait", 18, 57600, 0, 26},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TLEDScreenMgr::ReplyAllowance(c.Escaped, c.Baud, c.Extra), c.Expected) << c.Name;
}

// ---------------------------------------------------------------------------------------------------------------------
// Over each channel against the simulated card.

class MgrChannel : public ::testing::TestWithParam<TLEDConnectType> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.ListenTcp());
    ASSERT_TRUE(sim.ListenUdp());
    ASSERT_TRUE(sim.OpenPty());
    test::ConnectToSim(mgr, sim, GetParam());
    mgr.FDeviceList.Add(QStringLiteral("card"));
    mgr.OnSendStream = [this](TLEDScreenMgr* s, TPackStream* p) {
      EXPECT_EQ(s, &mgr);
      QByteArray f;
      p->SaveToStream(f);
      sent.push_back(f);
    };
  }
  QString Prefix() const {
    return (GetParam() == ctByCOMM ? sim.PtyPath() : QStringLiteral("127.0.0.1")) + QStringLiteral(":  ");
  }
  // The last frame reached the card as it was built, escaped on the wire.
  void ExpectDeliveredByteExact() {
    ASSERT_FALSE(sent.empty());
    ASSERT_FALSE(sim.Received().isEmpty());
    const cardsim::TReceivedFrame& got = sim.Received().last();
    EXPECT_EQ(test::ToHex(got.Frame), test::ToHex(sent.back()));
    EXPECT_EQ(got.Wire, EscapeFrame(sent.back()));
    EXPECT_TRUE(got.ChecksumOK);
  }

  TCardSim sim;
  TLEDScreenMgr mgr;
  std::vector<QByteArray> sent;
};

TEST_P(MgrChannel, EveryDeviceCommandReachesTheCardAndItsReplyIsRead) {
  // Answered commands wait on a slowed clock, so a reply held up by a loaded machine still comes in
  // time (the version query allows only 26 ms); only the unanswered end frame speeds it up.
  FastClock pace(0.05);
  const QDateTime clock(QDate(2024, 5, 6), QTime(7, 8, 9));
  const struct {
    const char* Name;
    std::function<void()> Call;
    uint8_t Command;
  } commands[] = {
      {"open screen", [&] { mgr.OpenScreen(); }, 0x52},
      {"close screen", [&] { mgr.CloseScreen(); }, 0x52},
      {"timed on and off", [&] { mgr.TimingScreen(QTime(8, 30), QTime(22, 15)); }, 0x52},
      {"read the timing back",
       [&] { EXPECT_EQ(mgr.ReadTimingScreenSet(), QStringLiteral("3|8:30:00|22:15:00")); }, 0x52},
      {"cancel timing", [&] { mgr.CancelTimingScreen(); }, 0x52},
      {"clear screen", [&] { mgr.ClearScreen(); }, 0x45},
      {"delete all programs", [&] { mgr.DeleteAllProgram(); }, 0x45},
      {"delete the inserted program", [&] { mgr.DeleteInsertProgram(); }, 0x45},
      {"delete the warning program", [&] { mgr.DeleteWarnProgram(); }, 0x45},
      {"delete listed programs", [&] { mgr.DeleteProgram(QStringList{QStringLiteral("6"), QStringLiteral("12")}); },
       0x45},
      {"delete program numbers", [&] { mgr.DeleteProgram(std::vector<uint8_t>{7, 9}); }, 0x45},
      {"fixed brightness", [&] { mgr.SetLight(7); }, 0x49},
      {"read the brightness back",
       [&] {
         TLightScreenStream l;
         mgr.GetLight(&l);
         EXPECT_EQ(l.LightStyle, lsFixLight);
         EXPECT_EQ(l.LightValue, 7);
       },
       0x49},
      {"brightness by time",
       [&] { mgr.SetLightByTime(QTime(6, 0), 3, QTime(12, 30), 15, QTime(18, 0), 8, QTime(23, 45), 1); }, 0x49},
      {"read the periods back",
       [&] {
         TLightScreenStream l;
         mgr.GetLight(&l);
         EXPECT_EQ(l.LightStyle, lsByTime);
         EXPECT_EQ(l.Time2(), QTime(12, 30));
         EXPECT_EQ(l.LightValue4(), 1);
       },
       0x49},
      {"automatic brightness", [&] { mgr.SetLightAutoFit(); }, 0x49},
      {"clock", [&] { mgr.SetTime(clock); }, 0x54},
      {"screen parameters", [&] { mgr.SetScreenParam(100, 36, csDouble, pkHigh, pkLow, st85, 1, 2, 9); }, 0x50},
      {"read the screen parameters back",
       [&] {
         TScreenParamStream p;
         mgr.GetScreenParam(&p);
         EXPECT_EQ(p.Width, 96);
         EXPECT_EQ(p.Height, 32);
         EXPECT_EQ(p.ColorStyle, csDouble);
         EXPECT_EQ(p.DataKind, pkHigh);
         EXPECT_EQ(p.ScanType, st85);
         EXPECT_EQ(p.Language, 1);
         EXPECT_EQ(p.DeviceId, 9);
       },
       0x50},
      {"version", [&] { EXPECT_EQ(mgr.GetDeviceVersion(0), QStringLiteral("01 01 02 03 01")); }, 0x5A},
      {"IP address", [&] { EXPECT_TRUE(mgr.SetPortIP(QStringLiteral("192.168.1.50"))); }, 0x36},
      {"switch program", [&] { mgr.SetSwitchPage(7); }, 0x30},
      {"WiFi settings",
       [&] {
         TSetWifiStream w;
         w.SSID = QStringLiteral("AB");
         w.IP = QStringLiteral("1.2.3.4");
         mgr.SendStream(&w);
       },
       0x5B},
      {"end of a program transfer, not answered",
       [&] {
         TProgramEndStream e;
         pace.SetRate(20);  // it waits half a second of this clock
         mgr.SetWaitMode(false);
         mgr.SendStream(&e);
         mgr.SetWaitMode(true);
         pace.SetRate(0.05);
       },
       0x4B},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.Name);
    const qsizetype before = sim.Received().size();
    const QString error = ErrorOf(c.Call);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(sim.Received().size(), before + 1);
    ExpectDeliveredByteExact();
    if (!sim.Received().isEmpty()) {
      EXPECT_EQ(uint8_t(sim.Received().last().Frame.at(14)), c.Command);
    }
  }
  // The IP command carries a MAC of "00-" and five random bytes.
  for (const auto& f : sim.Received())
    if (uint8_t(f.Frame.at(14)) == 0x36) {
      EXPECT_EQ(uint8_t(f.Frame.at(19)), 0);
    }
}

TEST_P(MgrChannel, FailuresRaiseTheirTextAndTheNextCommandWorks) {
  FastClock pace(0.05);
  struct Case {
    const char* Name;
    TReplyMode Mode;
    QString Error;
    bool TcpOnly;
  };
  const std::vector<Case> cases = {
      {"card never answers", TReplyMode::Never, LangText(QStringLiteral("提示框/超时")), false},
      {"bad checksum", TReplyMode::BadChecksum, LangText(QStringLiteral("提示框/无效")), false},
      {"card error code", TReplyMode::CardError,
       LangText(QStringLiteral("提示框/错误码")) + QStringLiteral("0C ") + CardErrorText(12), false},
      {"connection dropped", TReplyMode::Drop, LangText(QStringLiteral("提示框/超时")), true},
  };
  for (const Case& c : cases) {
    if (c.TcpOnly && GetParam() != ctByTCP && GetParam() != ctByWifi) continue;
    SCOPED_TRACE(c.Name);
    sim.Behaviour = {};
    sim.Behaviour.Mode = c.Mode;
    sim.Behaviour.ErrorCode = 12;
    // Only a wait that must run out is sped up: a reply, even a bad one, gets the room of a slowed clock.
    const bool runsOut = c.Mode == TReplyMode::Never || c.Mode == TReplyMode::Drop;
    pace.SetRate(runsOut ? 20 : 0.05);
    EXPECT_EQ(ErrorOf([&] { mgr.OpenScreen(); }), Prefix() + c.Error);
    EXPECT_FALSE(mgr.Active());  // every failure closes the channel
    ExpectDeliveredByteExact();
    pace.SetRate(0.05);
    sim.Behaviour = {};
    EXPECT_EQ(ErrorOf([&] { mgr.CloseScreen(); }), QString());
    ExpectDeliveredByteExact();
  }
}

TEST_P(MgrChannel, LateFragmentedAndGarbledRepliesAreRead) {
  struct Case {
    const char* Name;
    cardsim::TBehaviour Behaviour;
  };
  auto behaviour = [](TReplyMode mode, int delay, int fragment, int gap, QByteArray garbage) {
    cardsim::TBehaviour b;
    b.Mode = mode;
    b.DelayMs = delay;
    b.FragmentSize = fragment;
    b.FragmentGapMs = gap;
    b.Garbage = std::move(garbage);
    return b;
  };
  const Case cases[] = {
      {"late", behaviour(TReplyMode::Late, 30, 1, 0, {})},
      {"one byte at a time", behaviour(TReplyMode::Fragments, 0, 1, 1, {})},
      {"in pieces of seven", behaviour(TReplyMode::Fragments, 0, 7, 3, {})},
      {"after 30 bytes of garbage", behaviour(TReplyMode::Normal, 0, 1, 0, QByteArray(30, '\x5A'))},
      {"garbage with a false start, in pieces",
       behaviour(TReplyMode::Fragments, 0, 5, 2, test::FromHex("01 A5 02 03 00 00 A5 00 00 09 00 55"))},
  };
  // The version query allows 26 ms; the late and fragmented replies take about that long.
  FastClock slow(0.05);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    sim.Behaviour = c.Behaviour;
    QString version;
    EXPECT_EQ(ErrorOf([&] { version = mgr.GetDeviceVersion(0); }), QString());
    EXPECT_EQ(version, QStringLiteral("01 01 02 03 01"));
  }
}

TEST_P(MgrChannel, ASendWhileAnotherWaitsIsRefusedAndTheWindowStaysLive) {
  // The card answers only once the window's timer has turned twice during the wait, however slow the machine.
  FastClock slow(0.05);
  sim.Behaviour.Mode = TReplyMode::Held;
  int ticks = 0;
  QString nested = QStringLiteral("not run");
  QTimer ui;
  QObject::connect(&ui, &QTimer::timeout, [&] {
    if (++ticks != 2) return;
    nested = ErrorOf([&] { mgr.ClearScreen(); });
    sim.Behaviour = {};
    sim.ReleaseHeld();
  });
  ui.start(2);
  EXPECT_EQ(ErrorOf([&] { mgr.OpenScreen(); }), QString());
  EXPECT_GE(ticks, 2);  // the window's timers ran during the wait
  EXPECT_EQ(nested, LangText(QStringLiteral("提示框/通讯忙")));
  EXPECT_EQ(sim.Received().size(), 1);  // the refused command sent nothing
  EXPECT_FALSE(mgr.IsSending());
  ui.stop();
  EXPECT_EQ(ErrorOf([&] { mgr.ClearScreen(); }), QString());
}

TEST_P(MgrChannel, AbortEndsTheWaitWithoutAnError) {
  sim.Behaviour.Mode = TReplyMode::Never;
  QTimer::singleShot(5, [&] { mgr.Abort(); });
  EXPECT_EQ(ErrorOf([&] { mgr.OpenScreen(); }), QString());
  EXPECT_FALSE(mgr.IsSending());

  // A read stopped so gives the caller nothing: its parameters are not taken from the request.
  TScreenParamStream param;
  param.Width = 64;
  param.Height = 32;
  param.ColorStyle = csDouble;
  QTimer::singleShot(5, [&] { mgr.Abort(); });
  EXPECT_EQ(ErrorOf([&] { mgr.GetScreenParam(&param); }), QString());
  EXPECT_TRUE(mgr.Aborted());
  EXPECT_EQ(param.Width, 64);
  EXPECT_EQ(param.Height, 32);
  EXPECT_EQ(param.ColorStyle, csDouble);
}

// While the card is awaited, events run; none of them re-aims the link under the wait or starts another
// operation: each is told "通讯忙" and changes nothing, and the command gets its own card's answer.
// Asking for what already is changes nothing and is no re-aim (a port named anew closes the link, as
// always: that is one).
TEST_P(MgrChannel, WhileTheCardIsAwaitedNothingReAimsTheLinkOrStartsAnOperation) {
  FastClock pace(0.05);
  sim.Behaviour.Mode = TReplyMode::Held;
  const auto link = [this] {
    QStringList keys;
    for (int i = 0; i < mgr.FDeviceList.Count(); ++i) keys << mgr.FDeviceList.Key(i);
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(int(mgr.ConnectType()))
        .arg(mgr.COMName())
        .arg(mgr.BoundRate())
        .arg(mgr.ClientSocket().Host())
        .arg(mgr.ClientSocket().Port())
        .arg(mgr.UDPServer().Binding().toString())
        .arg(keys.join(u','))
        .arg(mgr.Active());
  };
  const struct {
    const char* Name;
    std::function<void()> Do;
  } reaims[] = {
      {"close", [&] { mgr.SetActive(false); }},
      {"another port", [&] { mgr.SetCOMName(QStringLiteral("/dev/tavrino-other")); }},
      {"another rate", [&] { mgr.SetBoundRate(mgr.BoundRate() == 9600 ? 19200 : 9600); }},
      {"another kind", [&] { mgr.SetConnectType(GetParam() == ctByUDP ? ctByTCP : ctByUDP); }},
      {"another host", [&] { mgr.ClientSocket().SetHost(QStringLiteral("127.0.0.9")); }},
      {"another card port", [&] { mgr.ClientSocket().SetPort(mgr.ClientSocket().Port() + 1); }},
      {"another binding", [&] { mgr.UDPServer().SetBinding(QHostAddress(QStringLiteral("127.0.0.9"))); }},
      {"no device", [&] { mgr.ClearDevicesList(); }},
      {"another operation", [&] { const TLinkHold hold(mgr); }},
  };
  QStringList refused, unchanged;
  QString before, after;
  // Once the frame has reached the card, its reply is awaited.
  sim.OnFrame = [&](const cardsim::TReceivedFrame&) { QTimer::singleShot(0, [&] {
    before = link();
    for (const auto& r : reaims) refused << QString::fromUtf8(r.Name) + u'=' + ErrorOf(r.Do);
    unchanged << ErrorOf([&] { mgr.SetActive(true); }) << ErrorOf([&] { mgr.ClientSocket().SetPort(mgr.ClientSocket().Port()); })
              << ErrorOf([&] { mgr.SetConnectType(mgr.ConnectType()); })
              << ErrorOf([&] { mgr.ClientSocket().SetHost(mgr.ClientSocket().Host()); });
    after = link();
    sim.Behaviour = {};
    sim.ReleaseHeld();
  }); };
  EXPECT_EQ(ErrorOf([&] { mgr.OpenScreen(); }), QString());
  sim.OnFrame = {};
  const QString busy = LangText(QStringLiteral("提示框/通讯忙"));
  QStringList expected;
  for (const auto& r : reaims) expected << QString::fromUtf8(r.Name) + u'=' + busy;
  EXPECT_EQ(refused, expected);
  EXPECT_EQ(unchanged, QStringList(4, QString()));
  EXPECT_EQ(after, before);
  EXPECT_EQ(sim.Received().size(), 1);
  // Between operations the link is aimed as before.
  EXPECT_FALSE(mgr.Busy());
  EXPECT_EQ(ErrorOf([&] { mgr.SetActive(false); }), QString());
  EXPECT_EQ(ErrorOf([&] { mgr.ClientSocket().SetHost(QStringLiteral("127.0.0.1")); }), QString());
}

// An operation holds the link from its start to its end, its pauses between frames included: another
// one is refused until it ends. Abort stops the operation: the wait in progress ends, and its later
// frames do not go (an export of its still does); the next operation starts afresh.
TEST_P(MgrChannel, AnOperationHoldsTheLinkAndAbortStopsItsLaterFrames) {
  FastClock pace(0.05);
  {
    const TLinkHold hold(mgr);
    EXPECT_TRUE(mgr.Busy());
    EXPECT_EQ(ErrorOf([&] { const TLinkHold second(mgr); }), LangText(QStringLiteral("提示框/通讯忙")));
    EXPECT_EQ(ErrorOf([&] { mgr.ClearScreen(); }), QString());
    sim.Behaviour.Mode = TReplyMode::Never;
    sim.OnFrame = [&](const cardsim::TReceivedFrame&) { mgr.Abort(); };
    EXPECT_EQ(ErrorOf([&] { mgr.OpenScreen(); }), QString());
    EXPECT_TRUE(mgr.Aborted());
    sim.OnFrame = {};
    sim.Behaviour = {};
    EXPECT_EQ(ErrorOf([&] { mgr.CloseScreen(); }), QString());
    EXPECT_TRUE(mgr.Aborted());
    EXPECT_EQ(sim.Received().size(), 2);
    QBuffer file;
    file.open(QIODevice::ReadWrite);
    mgr.ToStream = &file;
    mgr.ClearScreen();
    mgr.ToStream = nullptr;
    EXPECT_FALSE(file.data().isEmpty());
  }
  EXPECT_FALSE(mgr.Busy());
  EXPECT_EQ(ErrorOf([&] { mgr.CloseScreen(); }), QString());
  EXPECT_FALSE(mgr.Aborted());
  EXPECT_EQ(sim.Received().size(), 3);
  // Without an operation, Abort ends the wait only.
  sim.Behaviour.Mode = TReplyMode::Never;
  sim.OnFrame = [&](const cardsim::TReceivedFrame&) { mgr.Abort(); };
  EXPECT_EQ(ErrorOf([&] { mgr.OpenScreen(); }), QString());
  sim.OnFrame = {};
  sim.Behaviour = {};
  EXPECT_EQ(ErrorOf([&] { mgr.CloseScreen(); }), QString());
  EXPECT_FALSE(mgr.Aborted());
  EXPECT_EQ(sim.Received().size(), 5);
}

TEST_P(MgrChannel, WithoutWaitModeTheReplyIsNotLookedAt) {
  FastClock fast(20);
  sim.Behaviour.Mode = TReplyMode::CardError;
  mgr.SetWaitMode(false);
  TSwitchScreenStream s;
  s.SwitchState = ssOn;
  EXPECT_EQ(ErrorOf([&] { mgr.SendStream(&s); }), QString());
  EXPECT_TRUE(test::PumpUntil([&] { return sim.Received().size() == 1; }));
}

// After each frame it had to wait for, the manager tells whether the card answered (any reply) or was
// silent, once the send is over; a send that asked nothing of the card, or was stopped, tells nothing.
TEST_P(MgrChannel, EachSendTellsWhetherTheCardAnswered) {
  FastClock pace(0.05);
  std::vector<bool> heard;
  mgr.OnCardHeard = [&](bool answered) {
    EXPECT_FALSE(mgr.IsSending());
    heard.push_back(answered);
  };
  const struct {
    const char* Name;
    TReplyMode Mode;
    std::vector<bool> Heard;
  } cases[] = {{"answers", TReplyMode::Normal, {true}},
               {"never answers", TReplyMode::Never, {false}},
               {"answers with an error code", TReplyMode::CardError, {true}},
               {"answers garbled", TReplyMode::BadChecksum, {true}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    sim.Behaviour = {};
    sim.Behaviour.Mode = c.Mode;
    pace.SetRate(c.Mode == TReplyMode::Never ? 20 : 0.05);
    heard.clear();
    ErrorOf([&] { mgr.OpenScreen(); });
    EXPECT_EQ(heard, c.Heard);
  }
  // The frame sent without a wait gives the card half a second of this clock.
  pace.SetRate(2);
  sim.Behaviour = {};
  sim.Behaviour.Mode = TReplyMode::Never;
  const struct {
    const char* Name;
    std::function<void()> Send;
  } nothing[] = {
      {"aborted",
       [&] {
         QTimer::singleShot(5, [&] { mgr.Abort(); });
         mgr.OpenScreen();
       }},
      {"waiting for no reply",
       [&] {
         mgr.SetWaitMode(false);
         mgr.OpenScreen();
         mgr.SetWaitMode(true);
       }},
      {"an export",
       [&] {
         QBuffer file;
         file.open(QIODevice::ReadWrite);
         mgr.ToStream = &file;
         mgr.OpenScreen();
         mgr.ToStream = nullptr;
       }},
      {"no device listed",
       [&] {
         mgr.FDeviceList.Clear();
         ErrorOf([&] { mgr.OpenScreen(); });
         mgr.FDeviceList.Add(QStringLiteral("card"));
       }},
  };
  for (const auto& n : nothing) {
    SCOPED_TRACE(n.Name);
    heard.clear();
    EXPECT_EQ(ErrorOf(n.Send), QString());
    EXPECT_TRUE(heard.empty());
  }
  // A port that does not open: the card cannot have answered.
  if (GetParam() == ctByCOMM) {
    mgr.SetCOMName(QStringLiteral("/dev/no-such-port"));
    heard.clear();
    EXPECT_EQ(ErrorOf([&] { mgr.OpenScreen(); }), LangText(QStringLiteral("提示框/连接设备失败")));
    EXPECT_EQ(heard, std::vector<bool>{false});
  }
}

INSTANTIATE_TEST_SUITE_P(Channels, MgrChannel, ::testing::Values(ctByCOMM, ctByTCP, ctByWifi, ctByUDP),
                         [](const auto& info) { return std::string(test::ChannelName(info.param)); });

// ---------------------------------------------------------------------------------------------------------------------

TEST(LEDScreenMgr, TimeOutComesJustAfterTheAllowanceWithThePortInFront) {
  TCardSim sim;
  ASSERT_TRUE(sim.OpenPty());
  sim.Behaviour.Mode = TReplyMode::Never;
  TLEDScreenMgr mgr;
  test::ConnectToSim(mgr, sim, ctByCOMM);
  mgr.FDeviceList.Add(QStringLiteral("card"));
  mgr.SetActive(true);

  // The clock moves 25 ms each time the event loop turns, once the card holds the frame.
  uint32_t now = 100000;
  SetTickSource([&] { return now; });
  QTimer turn;
  QObject::connect(&turn, &QTimer::timeout, [&] {
    if (!sim.Received().isEmpty()) now += 25;
  });
  turn.start(0);
  uint32_t started = 0;
  mgr.OnSendStream = [&](TLEDScreenMgr*, TPackStream*) { started = now; };

  TBulkStream bulk(1032);
  ASSERT_EQ(EscapeFrame(bulk.Memory()).size(), 1050);
  const QString error = ErrorOf([&] { mgr.SendStream(&bulk); });
  SetTickSource({});
  EXPECT_EQ(error, sim.PtyPath() + QStringLiteral(":  ") + LangText(QStringLiteral("提示框/超时")));
  const uint32_t waited = now - started;
  EXPECT_GT(waited, 6831u);       // 1531 ms of transfer allowance, 5000 of extra wait, 300 of grace
  EXPECT_LE(waited, 6831u + 25u);  // and not a turn longer
  ASSERT_EQ(sim.Received().size(), 1);
  EXPECT_EQ(sim.Received().first().Wire.size(), 1050);
}

TEST(LEDScreenMgr, ANegativeExtraWaitTimesOutAtOnce) {
  TCardSim sim;
  ASSERT_TRUE(sim.OpenPty());
  sim.Behaviour.Mode = TReplyMode::Never;
  TLEDScreenMgr mgr;
  test::ConnectToSim(mgr, sim, ctByCOMM);

  // Each turn of the event loop moves the clock 25 ms; a wait still running after 1000 turns is
  // ended by hand, which would return without an error.
  uint32_t now = 100000;
  SetTickSource([&] { return now; });
  int turns = 0;
  QTimer turn;
  QObject::connect(&turn, &QTimer::timeout, [&] {
    now += 25;
    if (++turns == 1000) mgr.Abort();
  });
  turn.start(0);
  const QString error = ErrorOf([&] { mgr.GetDeviceVersion(-1000000); });
  SetTickSource({});
  EXPECT_EQ(error, sim.PtyPath() + QStringLiteral(":  ") + LangText(QStringLiteral("提示框/超时")));
  EXPECT_LT(turns, 1000);
}

TEST(LEDScreenMgr, AFailedWriteReopensTheChannelAndSendsOnceMore) {
  TCardSim sim;
  ASSERT_TRUE(sim.OpenPty());
  TLEDScreenMgr mgr;
  test::ConnectToSim(mgr, sim, ctByCOMM);
  mgr.FDeviceList.Add(QStringLiteral("card"));
  mgr.SetActive(true);

  // The port goes away under the manager just before it writes: the first time only, then every time.
  int hooks = 0;
  bool always = false;
  mgr.OnSendStream = [&](TLEDScreenMgr*, TPackStream*) {
    if (++hooks == 1 || always) mgr.Comm().StopComm();
  };
  EXPECT_EQ(ErrorOf([&] { mgr.OpenScreen(); }), QString());
  EXPECT_EQ(hooks, 2);  // the frame was built and announced again for the second write
  ASSERT_EQ(sim.Received().size(), 1);
  EXPECT_TRUE(sim.Received().first().ChecksumOK);
  EXPECT_TRUE(mgr.Active());

  hooks = 0;
  always = true;
  EXPECT_EQ(ErrorOf([&] { mgr.CloseScreen(); }), LangText(QStringLiteral("提示框/写入数据失败")));
  EXPECT_EQ(hooks, 2);  // no third try
  EXPECT_EQ(sim.Received().size(), 1);
  EXPECT_FALSE(mgr.Active());
}

TEST(LEDScreenMgr, AnExportDuringAReplyWaitLeavesThatWaitAlone) {
  TCardSim sim;
  ASSERT_TRUE(sim.OpenPty());
  sim.Behaviour.Mode = TReplyMode::Late;
  sim.Behaviour.DelayMs = 100;
  TLEDScreenMgr mgr;
  test::ConnectToSim(mgr, sim, ctByCOMM);
  mgr.FDeviceList.Add(QStringLiteral("card"));

  mgr.SetActive(true);

  // The user exports to a disk file while the card is still to answer.
  QBuffer file;
  file.open(QIODevice::ReadWrite);
  QString exportError = QStringLiteral("not run");
  TClearScreenStream clear;
  mgr.OnSendStream = [&](TLEDScreenMgr*, TPackStream*) {
    QTimer::singleShot(0, [&] {
      mgr.ToStream = &file;
      exportError = ErrorOf([&] { mgr.SendStream(&clear); });
      mgr.ToStream = nullptr;
    });
  };
  TLightScreenStream light;
  EXPECT_EQ(ErrorOf([&] { mgr.GetLight(&light); }), QString());
  EXPECT_TRUE(light.IsValidPacked());
  EXPECT_EQ(exportError, QString());
  EXPECT_EQ(file.data(), clear.Memory());
  EXPECT_EQ(sim.Received().size(), 1);
  EXPECT_FALSE(mgr.IsSending());
}

TEST(LEDScreenMgr, RefusalsBeforeAnythingIsSent) {
  TCardSim sim;
  ASSERT_TRUE(sim.ListenTcp());
  TLEDScreenMgr mgr;
  test::ConnectToSim(mgr, sim, ctByTCP);
  FastClock fast(20);

  EXPECT_EQ(ErrorOf([&] { mgr.OpenScreen(); }), LangText(QStringLiteral("串口设置界面/请确认")));
  mgr.FDeviceList.Add(QStringLiteral("card"));
  EXPECT_EQ(ErrorOf([&] { mgr.SetLight(16); }), LangText(QStringLiteral("提示框/亮度范围")));
  // A document's 271 is no 15 cut down to a byte.
  EXPECT_EQ(ErrorOf([&] { mgr.SetLight(271); }), LangText(QStringLiteral("提示框/亮度范围")));
  EXPECT_EQ(ErrorOf([&] { mgr.SetLight(-1); }), LangText(QStringLiteral("提示框/亮度范围")));
  EXPECT_EQ(ErrorOf([&] { mgr.DeleteProgram(QStringList{QStringLiteral("5")}); }),
            LangText(QStringLiteral("提示框/节目号必须大于5")));
  EXPECT_TRUE(sim.Received().isEmpty());

  // A port nobody listens on any more.
  QTcpServer probe;
  if (probe.listen(QHostAddress::LocalHost)) {
    const quint16 closed = probe.serverPort();
    probe.close();
    mgr.ClientSocket().SetPort(closed);
    EXPECT_EQ(ErrorOf([&] { mgr.OpenScreen(); }), LangText(QStringLiteral("提示框/连接设备失败")));
    EXPECT_FALSE(mgr.Active());
  }

  mgr.SetConnectType(ctByUDP);
  mgr.ClientSocket().SetHost(QString());
  mgr.UDPServer().SetBinding(QHostAddress::LocalHost);
  EXPECT_EQ(ErrorOf([&] { mgr.OpenScreen(); }), QStringLiteral("无效IP"));
}

TEST(LEDScreenMgr, ExportWritesUnescapedFramesWithoutAChannel) {
  TLEDScreenMgr mgr;
  mgr.SetConnectType(ctByUDP);
  bool hooked = false;
  mgr.OnSendStream = [&](TLEDScreenMgr*, TPackStream*) { hooked = true; };
  QBuffer file;
  file.open(QIODevice::ReadWrite);
  file.write("head");
  file.seek(0);
  mgr.ToStream = &file;
  TSwitchScreenStream on;
  on.SwitchState = ssOn;
  TLightScreenStream light;
  light.LightValue = 0xA5;  // would be escaped on a line
  mgr.SendStream(&on);
  mgr.SendStream(&light);
  EXPECT_EQ(file.data(), QByteArray("head") + on.Memory() + light.Memory());
  EXPECT_FALSE(hooked);
  EXPECT_FALSE(mgr.UDPServer().Active());

  // After the export the UDP channel really opens for the next send.
  TCardSim sim;
  ASSERT_TRUE(sim.ListenUdp());
  test::ConnectToSim(mgr, sim, ctByUDP);
  mgr.ToStream = nullptr;
  mgr.FDeviceList.Add(QStringLiteral("card"));
  EXPECT_EQ(ErrorOf([&] { mgr.OpenScreen(); }), QString());
  EXPECT_EQ(sim.Received().size(), 1);
}

TEST(LEDScreenMgr, SearchAnswersFillTheDeviceList) {
  TLEDScreenMgr mgr;
  mgr.SetConnectType(ctByUDP);
  mgr.UDPServer().SetBinding(QHostAddress::LocalHost);
  mgr.UDPServer().SetActive(true);
  const quint16 port = mgr.UDPServer().LocalPort();

  // Answers from cards at several loopback addresses.
  auto answer = [&](const char* from, const QByteArray& text) {
    QUdpSocket s;
    if (!s.bind(QHostAddress(QString::fromLatin1(from)), 0)) return false;
    s.writeDatagram(text, QHostAddress::LocalHost, port);
    return true;
  };
  const int before = mgr.FDeviceList.Count();
  ASSERT_TRUE(answer("127.0.0.1", "NETEASY"));
  if (!answer("127.0.0.2", "NETEASY")) GTEST_SKIP() << "no second loopback address";
  answer("127.0.0.3", "rsp_search:sn=1,mac=0A1B2C3D4E5F,ip=x");
  answer("127.0.0.3", "rsp_search:sn=1,mac=0A1B2C3D4E5F,ip=x");  // the same card again
  answer("127.0.0.1", "rsp_search:sn=1,mac=FFEEDDCCBBAA,");      // its address is known already
  answer("127.0.0.4", "NETEASY and more");                       // not an answer

  // The simulated card answers the search sent to it.
  TCardSim sim;
  ASSERT_TRUE(sim.ListenUdp(QHostAddress(QStringLiteral("127.0.0.5"))));
  mgr.UDPServer().SendBuffer(QStringLiteral("127.0.0.5"), sim.UdpPort(), "EASYNET");
  TCardSim wifi;
  wifi.CardId = QStringLiteral("112233445566");
  ASSERT_TRUE(wifi.ListenUdp(QHostAddress(QStringLiteral("127.0.0.6"))));
  mgr.UDPServer().SendBuffer(QStringLiteral("127.0.0.6"), wifi.UdpPort(), "req_search:sn=1,");
  ASSERT_TRUE(test::PumpUntil([&] { return mgr.FDeviceList.Count() >= before + 5; }));
  test::PumpUntil([] { return false; }, 20);  // stragglers would show now

  ASSERT_EQ(mgr.FDeviceList.Count(), 5);
  EXPECT_EQ(mgr.FDeviceList.Key(0), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(mgr.FDeviceList.Object(0).FName, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(mgr.FDeviceList.Object(0).FMac, QString());
  EXPECT_EQ(mgr.FDeviceList.Key(1), QStringLiteral("127.0.0.2"));
  EXPECT_EQ(mgr.FDeviceList.Key(2), QStringLiteral("0A1B2C3D4E5F"));
  EXPECT_EQ(mgr.FDeviceList.Object(2).FName, QStringLiteral("0A1B2C3D4E5F"));
  EXPECT_EQ(mgr.FDeviceList.Object(2).FIp, QStringLiteral("127.0.0.3"));
  EXPECT_EQ(mgr.FDeviceList.Object(2).FVersion, QString());
  // The two simulated cards answer in either order.
  const int easy = mgr.FDeviceList.IndexOf(QStringLiteral("127.0.0.5"));
  const int id = mgr.FDeviceList.IndexOf(QStringLiteral("112233445566"));
  EXPECT_GE(easy, 3);
  ASSERT_GE(id, 3);
  EXPECT_EQ(mgr.FDeviceList.Object(id).FIp, QStringLiteral("127.0.0.6"));
  EXPECT_EQ(sim.Searches(), QStringList{QStringLiteral("EASYNET")});
}

TEST(LEDScreenMgr, UdpRepliesCountOnlyFromTheAddressedCard) {
  TCardSim sim;
  ASSERT_TRUE(sim.ListenUdp());
  TLEDScreenMgr mgr;
  test::ConnectToSim(mgr, sim, ctByUDP);
  mgr.FDeviceList.Add(QStringLiteral("card"));
  // Another card answers first, with an error; ours answers a little later.
  QUdpSocket stranger;
  if (!stranger.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0)) GTEST_SKIP() << "no second loopback address";
  sim.Behaviour.Mode = TReplyMode::Late;
  sim.Behaviour.DelayMs = 20;
  sim.OnFrame = [&](const cardsim::TReceivedFrame& f) {
    const auto head = cardside::ReadHeader(f.Frame);
    ASSERT_TRUE(head.has_value());
    stranger.writeDatagram(cardside::BuildReply(*head, 5, {}), QHostAddress::LocalHost, mgr.UDPServer().LocalPort());
  };
  EXPECT_EQ(ErrorOf([&] { mgr.OpenScreen(); }), QString());
}

TEST(UDPServer, ABurstThatComesWhileTheMainThreadIsBusyIsReadWhole) {
  TUDPServer server;
  server.SetBinding(QHostAddress::LocalHost);
  server.SetActive(true);
  QByteArray got;
  server.OnUDPRead = [&](TUDPServer*, const QByteArray& data, const QHostAddress&, quint16) { got += data; };
  // All sent before the event loop runs once: the system must queue them all.
  QByteArray burst;
  QUdpSocket sender;
  for (int i = 0; i < 64; ++i) {
    burst += char(i);
    ASSERT_EQ(sender.writeDatagram(burst.right(1), QHostAddress::LocalHost, server.LocalPort()), 1);
  }
  test::PumpUntil([&] { return got.size() == burst.size(); }, 2000);
  EXPECT_EQ(test::ToHex(got), test::ToHex(burst));
}

TEST(LEDScreenMgr, ChangingPortOrRateClosesTheChannel) {
  TCardSim sim;
  ASSERT_TRUE(sim.OpenPty());
  TLEDScreenMgr mgr;
  test::ConnectToSim(mgr, sim, ctByCOMM);
  mgr.SetActive(true);
  EXPECT_TRUE(mgr.Comm().Opened());
  mgr.SetBoundRate(9600);
  EXPECT_FALSE(mgr.Active());
  EXPECT_FALSE(mgr.Comm().Opened());
  EXPECT_EQ(mgr.Comm().BaudRate(), 9600u);
  mgr.SetActive(true);
  mgr.SetCOMName(QStringLiteral("/dev/no-such-port"));
  EXPECT_FALSE(mgr.Comm().Opened());
  EXPECT_EQ(ErrorOf([&] { mgr.SetActive(true); }), LangText(QStringLiteral("主界面元素/没连接到显示屏")));
  EXPECT_FALSE(mgr.Active());
}

TEST(LEDScreenMgr, ChangingTheKindClosesTheLinkOfTheKindBefore) {
  TCardSim first, second;
  ASSERT_TRUE(first.OpenPty());
  ASSERT_TRUE(first.ListenTcp());
  ASSERT_TRUE(second.ListenTcp());
  TLEDScreenMgr mgr;
  mgr.FDeviceList.Add(QStringLiteral("card"));
  test::ConnectToSim(mgr, first, ctByCOMM);
  mgr.SetActive(true);
  ASSERT_TRUE(mgr.Comm().Opened());
  // Serial to network: the port is let go, not left to the next opening to find taken.
  test::ConnectToSim(mgr, first, ctByTCP);
  EXPECT_FALSE(mgr.Active());
  EXPECT_FALSE(mgr.Comm().Opened());

  // A network link left open under another kind would take the next frames to the card it reached,
  // whatever address is set since; a server link is left open by closing and is let go the same way.
  for (const TLEDConnectType before : {ctByTCP, ctByWifi, ctByServer}) {
    SCOPED_TRACE(test::ChannelName(before));
    first.ClearReceived();
    second.ClearReceived();
    test::ConnectToSim(mgr, first, before);
    mgr.ClearScreen();
    ASSERT_EQ(first.Received().size(), 1);
    mgr.SetConnectType(ctByCOMM);
    EXPECT_FALSE(mgr.Active());
    test::ConnectToSim(mgr, second, ctByTCP);
    EXPECT_EQ(ErrorOf([&] { mgr.ClearScreen(); }), QString());
    EXPECT_EQ(first.Received().size(), 1);
    EXPECT_EQ(second.Received().size(), 1);
    mgr.SetActive(false);
  }
}
