// The main window's process life and its connection with the saved settings.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <atomic>
#include <future>
#include <thread>
#include <memory>

#include "../protocol/connection/ptypair.h"
#include "app/main/mainwindow.h"
#include "base/modaldialog.h"
#include "platform/base/timer.h"
#include "app/base/shutdownwatchdog.h"
#include "cardsim.h"
#include "controls/composite/statuspane.h"
#include "ledscreen/base/eventnotify.h"
#include "platform/base/clock.h"
#include "platform/system/inifile.h"
#include "protocol/connection/devicesearch.h"
#include "protocol/connection/dm.h"
#include "testsupport.h"

using namespace tavrino;

namespace {

// Section of the INI file that holds the update and connection keys read in these tests.
const QString kSetting = QStringLiteral("Setting");

// One launch asked of the updater, with the fields in the order of the StartUpdater arguments so
// that the recorder can brace-initialise it.
struct UpdaterCall {
  int CallType;
  uint32_t Parent;
  int Language;
  QString Folder;
};

// The manager's state copied at the moment ConnectCard ran, so an assertion sees what the
// connection would have used, whatever the window does afterwards.
struct ConnectAttempt {
  TLEDConnectType Type;
  QString COM, Host;
  int Port;
  QStringList Devices;
};

// Every test gets its own INI file, data module, watchdog and window. The updater is replaced by a
// recorder from the start, while ConnectCard stays real until a test calls RecordConnects.
class MainWindowLife : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    // The counter lives across tests and gives life1.ini, life2.ini and so on. Removing the file
    // first drops the keys of an earlier run, so a test starts from the defaults.
    iniName = test::TempRoot() + QStringLiteral("/life%1.ini").arg(++n);
    QFile::remove(iniName);
    dm = std::make_unique<TDM>(iniName);
    watchdog = std::make_unique<TShutdownWatchdog>(3000, [this] { fired = true; });
    window = std::make_unique<TfmMain>();
    window->SetShutdownWatchdog(watchdog.get());
    window->StartUpdater = [this](int t, uint32_t p, int l, const QString& f) { updaterCalls.push_back({t, p, l, f}); };
  }
  // The window goes first because it was given a raw pointer to the watchdog. A test that has
  // already reset some of these loses nothing, as resetting an empty unique_ptr does nothing.
  void TearDown() override {
    window.reset();
    watchdog.reset();
    dm.reset();
  }
  IniFile& Ini() { return dm->Ini(); }
  TLEDScreenMgr& LED() { return dm->LED(); }
  // Looks the text up in the language loaded at the time of the call, so an expected string has to
  // be built after the LoadLanguage it belongs to.
  QString Text(const char* path) const { return dm->Text(QString::fromUtf8(path)); }
  // Stands in for the card check: records where the manager points and answers as told.
  void RecordConnects(bool answer) {
    // The answer is copied into the lambda, since it is called long after RecordConnects has
    // returned.
    window->ConnectCard = [this, answer](const QString& com) {
      QStringList devices;
      for (int i = 0; i < LED().FDeviceList.Count(); ++i) devices << LED().FDeviceList.Key(i);
      attempts.push_back({LED().ConnectType(), com, LED().ClientSocket().Host(), LED().ClientSocket().Port(), devices});
      return answer;
    };
  }

  QString iniName;
  std::unique_ptr<TDM> dm;
  // Atomic because the watchdog's callback sets it from the watchdog's own thread while the test
  // reads it on the main one.
  std::atomic<bool> fired{false};
  std::unique_ptr<TShutdownWatchdog> watchdog;
  std::unique_ptr<TfmMain> window;
  std::vector<UpdaterCall> updaterCalls;
  std::vector<ConnectAttempt> attempts;
};

}  // namespace

// The handler is called directly instead of waiting out the 3000 ms interval, once for each
// combination of keys.
TEST_F(MainWindowLife, UpdateCheckLaunchesByTheSettings) {
  EXPECT_TRUE(window->UpdateTimer()->isActive());
  EXPECT_TRUE(window->UpdateTimer()->isSingleShot());
  EXPECT_EQ(window->UpdateTimer()->interval(), 3000);
  struct Case {
    const char* AutoUpdate;
    const char* DefaultUpgrade;
    std::vector<int> CallTypes;
  };
  // A nullptr leaves the key out of the file. The first case shows the defaults: AutoUpdate counts
  // as on and gives call type 4, DefaultUpgrade counts as off and gives no call type 1. With both
  // set to "1" the calls come in the order 4, 1.
  const Case cases[] = {
      {nullptr, nullptr, {4}}, {"1", "1", {4, 1}}, {"0", "1", {1}}, {"0", nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.AutoUpdate ? c.AutoUpdate : "-") << (c.DefaultUpgrade ? c.DefaultUpgrade : "-"));
    // Without this a nullptr case would read the value written by the case before it.
    Ini().EraseSection(kSetting);
    if (c.AutoUpdate) Ini().WriteString(kSetting, QStringLiteral("AutoUpdate"), QLatin1String(c.AutoUpdate));
    if (c.DefaultUpgrade) Ini().WriteString(kSetting, QStringLiteral("DefaultUpgrade"), QLatin1String(c.DefaultUpgrade));
    updaterCalls.clear();
    window->tmr1Timer();
    EXPECT_FALSE(window->UpdateTimer()->isActive());
    std::vector<int> types;
    for (const UpdaterCall& call : updaterCalls) {
      types.push_back(call.CallType);
      EXPECT_EQ(call.Parent, uint32_t(window->winId()));
      EXPECT_EQ(call.Language, 0);
      EXPECT_TRUE(call.Folder.isEmpty());
    }
    // Comparing whole vectors checks the order and number of launches as well as their types.
    EXPECT_EQ(types, c.CallTypes);
  }
}

// Message 9999 records the updater's answer in the INI file and 9998 stores its parameter in
// Fautoupdatehandl. For 9999, parameter 0 turns DefaultUpgrade on and AutoUpdate off, 1 turns both
// off, and 2 leaves both keys alone.
TEST_F(MainWindowLife, UpdaterMessagesSetTheUpdateKeys) {
  struct Case {
    qintptr LParam;
    const char* DefaultUpgrade;
    const char* AutoUpdate;
  };
  const Case cases[] = {{0, "1", "0"}, {1, "0", "0"}, {2, "x", "x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.LParam);
    // The mark "x" is a value the handler does not write, so a key left untouched can be told from
    // one set to "0".
    Ini().WriteString(kSetting, QStringLiteral("DefaultUpgrade"), QStringLiteral("x"));
    Ini().WriteString(kSetting, QStringLiteral("AutoUpdate"), QStringLiteral("x"));
    window->WMUserMessage(9999, c.LParam);
    // A second IniFile opened on the same path shows that the values have reached the disk and are
    // not just held by the data module.
    const IniFile file(iniName);
    EXPECT_EQ(file.ReadString(kSetting, QStringLiteral("DefaultUpgrade")), QLatin1String(c.DefaultUpgrade));
    EXPECT_EQ(file.ReadString(kSetting, QStringLiteral("AutoUpdate")), QLatin1String(c.AutoUpdate));
  }
  window->WMUserMessage(9998, 0x1234);
  EXPECT_EQ(window->Fautoupdatehandl, 0x1234u);
  window->WMUserMessage(7, 1);  // unknown codes change nothing
  EXPECT_EQ(window->Fautoupdatehandl, 0x1234u);
}

TEST_F(MainWindowLife, CloseBoxAndExitBothRunTheCloseRoutine) {
  for (const bool viaMenu : {false, true}) {
    SCOPED_TRACE(viaMenu ? "退出" : "close box");
    // A new watchdog for each pass, because one armed by the close box would make the Armed()
    // check of the menu pass succeed by itself.
    TShutdownWatchdog own(3000, [this] { fired = true; });
    window->SetShutdownWatchdog(&own);
    // Cleared for the same reason: the first pass leaves it true.
    dm->IsCancelCheckCOM = false;
    window->show();
    if (viaMenu)
      window->E1Click();
    else
      window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dm->IsCancelCheckCOM);
    EXPECT_TRUE(own.Armed());
    EXPECT_EQ(own.Interval(), 3000);
  }
  EXPECT_FALSE(fired);  // disarmed with each watchdog's end
}

// With no card, the close and the teardown of the window and the data module read the clock not once on
// the main thread: nothing on the way out waits for time to pass, so the process ends before the
// watchdog could matter.
TEST_F(MainWindowLife, ClosingWithoutACardWaitsForNothing) {
  const std::thread::id main = std::this_thread::get_id();
  std::atomic<int> reads{0};
  std::atomic<uint32_t> now{0};
  // Every reading jumps a second ahead, so a wait on this clock would end at once instead of hanging.
  SetTickSource([&] {
    if (std::this_thread::get_id() == main) ++reads;
    return now += 1000;
  });
  window->show();
  window->close();
  EXPECT_TRUE(watchdog->Armed());
  // Both are destroyed here and not left to TearDown, so that their destructors run while the
  // counting clock is still installed.
  window.reset();
  dm.reset();
  // The source refers to locals of this test, so it has to be taken out before they go out of
  // scope.
  SetTickSource({});
  EXPECT_EQ(reads, 0);
  EXPECT_FALSE(fired);
}

TEST(ShutdownWatchdog, FiresOnItsOwnThreadOnceArmed) {
  // Declared before the watchdog and so destroyed after it, which keeps the promise alive for as
  // long as the callback might use it. It also takes one value only: a second firing would throw
  // from set_value.
  std::promise<std::thread::id> fired;
  TShutdownWatchdog watchdog(0, [&] { fired.set_value(std::this_thread::get_id()); });
  EXPECT_FALSE(watchdog.Armed());
  watchdog.Arm();
  watchdog.Arm();  // a second close changes nothing
  std::future<std::thread::id> result = fired.get_future();
  // Has to be an ASSERT, as get() below would block for good if the watchdog had not fired.
  ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_NE(result.get(), std::this_thread::get_id());
}

TEST_F(MainWindowLife, SavedSettingsPointTheManagerAtTheCard) {
  struct Case {
    const char* Name;
    std::vector<std::pair<const char*, const char*>> Keys;
    TLEDConnectType Type;
    const char* Host;
    int Port;
  };
  const Case cases[] = {
      {"UDP default", {{"ConnectType", "4"}}, ctByUDP, "192.168.1.192", 120},
      {"TCP", {{"ConnectType", "1"}, {"NetPortIP", "127.0.0.9"}}, ctByTCP, "127.0.0.9", 120},
      {"WiFi default", {{"ConnectType", "2"}}, ctByWifi, "192.168.2.1", 9090},
      {"WiFi", {{"ConnectType", "2"}, {"WifiIp", "127.0.0.8"}, {"WifiPort", "7000"}}, ctByWifi, "127.0.0.8", 7000},
  };
  // Refusing each connection leads ConnectFromIni down its failure path, which ends in the "not
  // found" caption checked below.
  RecordConnects(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Ini().EraseSection(kSetting);
    for (const auto& [key, value] : c.Keys) Ini().WriteString(kSetting, QLatin1String(key), QLatin1String(value));
    LED().ClearDevicesList();
    attempts.clear();
    // Set by hand so that finding it false afterwards proves ConnectFromIni cleared it.
    window->IsComBusy = true;
    window->ConnectFromIni();
    ASSERT_EQ(attempts.size(), 1u);
    EXPECT_EQ(attempts[0].Type, c.Type);
    EXPECT_EQ(attempts[0].Host, QLatin1String(c.Host));
    EXPECT_EQ(attempts[0].Port, c.Port);
    // The list was emptied before the call, so its one entry shows that the card's address is
    // added before ConnectCard runs.
    EXPECT_EQ(attempts[0].Devices, QStringList{QLatin1String(c.Host)});
    EXPECT_FALSE(window->IsComBusy);
    EXPECT_FALSE(window->ConnectOK);
    EXPECT_EQ(window->StatusPaneCaption(), Text("系统参数/未找到串口设备"));
  }
}

TEST_F(MainWindowLife, WithoutAConnectTypeNothingIsTried) {
  RecordConnects(true);
  // Stands for a missing key, an empty one and a number that is no known type. All three end with
  // a caption of one blank, not with the "not found" text.
  for (const char* value : {static_cast<const char*>(nullptr), "", "9"}) {
    Ini().EraseSection(kSetting);
    if (value) Ini().WriteString(kSetting, QStringLiteral("ConnectType"), QLatin1String(value));
    window->ConnectFromIni();
    EXPECT_EQ(window->StatusPaneCaption(), QStringLiteral(" "));
  }
  EXPECT_TRUE(attempts.empty());
  // A window starts with this flag set, so it must be cleared even when there is nothing to
  // connect to.
  EXPECT_FALSE(window->IsComBusy);
}

TEST_F(MainWindowLife, DelayedStartConnectsToTheCardOnItsSerialLine) {
  cardsim::TCardSim sim;
  ASSERT_TRUE(sim.OpenPty());
  Ini().WriteString(kSetting, QStringLiteral("ConnectType"), QStringLiteral("0"));
  Ini().WriteString(kSetting, QStringLiteral("Comm"), sim.PtyPath());
  Ini().WriteString(kSetting, QStringLiteral("BaudRate"), QStringLiteral("57600"));
  LED().Comm().SetReadIntervalTimeout(1);
  // Switched off first so that the true expected below can only come from the card's version
  // reply.
  LED().SetCompress(false);
  EXPECT_TRUE(window->FDevicesFinding);
  EXPECT_TRUE(window->IsComBusy);
  EXPECT_TRUE(window->StatusPaneCaption().isEmpty());

  // Showing the window sets off the delayed start, which runs from the event loop; PumpUntil keeps
  // that loop going until the window says the finding is over.
  window->show();
  ASSERT_TRUE(test::PumpUntil([&] { return !window->FDevicesFinding; }));

  EXPECT_TRUE(window->ConnectOK);
  EXPECT_FALSE(window->IsComBusy);
  EXPECT_EQ(LED().COMName(), sim.PtyPath());
  EXPECT_EQ(window->StatusPaneCaption(), Text("系统参数/型号") + QStringLiteral(":EX-01 ") + Text("系统参数/版本") +
                                             QStringLiteral(":V 1.2.3"));
  EXPECT_TRUE(LED().Compress());
  EXPECT_EQ(window->CardModel(), QStringLiteral("01"));
  // Looks the pane up by object name to check the widget in the status bar itself and not just the
  // window's accessor.
  EXPECT_EQ(window->statusBar()->findChild<rz::TRzStatusPane*>(QStringLiteral("RzStatusPane1"))->Caption(),
            window->StatusPaneCaption());
  window->grab().save(test::OutputPath(QStringLiteral("mainwindow_connected.png")));
}

// A card that answers slowly, late or in pieces, is found at the start as a prompt one is, and the status
// bar keeps saying so, in the language of the moment, after a switch of language.
TEST_F(MainWindowLife, ASlowCardIsFoundAndItsStatusFollowsTheLanguage) {
  struct Case {
    const char* Name;
    cardsim::TReplyMode Mode;
  };
  for (const Case& c : {Case{"late", cardsim::TReplyMode::Late}, Case{"fragments", cardsim::TReplyMode::Fragments}}) {
    SCOPED_TRACE(c.Name);
    cardsim::TCardSim sim;
    ASSERT_TRUE(sim.OpenPty());
    sim.Behaviour.Mode = c.Mode;
    sim.Behaviour.DelayMs = 1000;
    // One byte at a time with 40 ms between them: a reply of ten bytes has nine gaps and takes
    // about 360 ms to arrive.
    sim.Behaviour.FragmentSize = 1;
    sim.Behaviour.FragmentGapMs = 40;
    // The start-up runs once per window, so each pass needs a new one. The language is loaded in
    // between, so that the window is built with Chinese texts even after a pass that ended in
    // English.
    window.reset();
    dm->LoadLanguage(QStringLiteral("Language\\Chinese.xml"));
    window = std::make_unique<TfmMain>();
    window->SetShutdownWatchdog(watchdog.get());
    Ini().WriteString(kSetting, QStringLiteral("ConnectType"), QStringLiteral("0"));
    Ini().WriteString(kSetting, QStringLiteral("Comm"), sim.PtyPath());
    Ini().WriteString(kSetting, QStringLiteral("BaudRate"), QStringLiteral("57600"));
    LED().Comm().SetReadIntervalTimeout(1);
    window->show();
    ASSERT_TRUE(test::PumpUntil([&] { return !window->FDevicesFinding; }, 30000));
    EXPECT_TRUE(window->ConnectOK);
    // Built now, while Chinese is loaded; after the switch the same calls return the English
    // words.
    const QString chinese = Text("系统参数/型号") + QStringLiteral(":EX-01 ") + Text("系统参数/版本") + QStringLiteral(":V 1.2.3");
    EXPECT_EQ(window->StatusPaneCaption(), chinese);

    dm->LoadLanguage(QStringLiteral("Language\\English.xml"));
    dm->EventNotify1()->NotifyEvent(kMsgLanguageChanged);
    const QString english = Text("系统参数/型号") + QStringLiteral(":EX-01 ") + Text("系统参数/版本") + QStringLiteral(":V 1.2.3");
    // If both languages gave the same text, the next check would pass even for a caption that
    // never changed.
    EXPECT_NE(english, chinese);
    EXPECT_EQ(window->StatusPaneCaption(), english);
    window->grab().save(test::OutputPath(QStringLiteral("mainwindow_slowcard_%1.png").arg(QLatin1String(c.Name))));
  }
  // Not found, and the start-up's texts, follow the language as well.
  window->ShowDeviceStatusText(QStringLiteral("系统参数/未找到串口设备"));
  dm->LoadLanguage(QStringLiteral("Language\\Chinese.xml"));
  dm->EventNotify1()->NotifyEvent(kMsgLanguageChanged);
  EXPECT_EQ(window->StatusPaneCaption(), Text("系统参数/未找到串口设备"));
}

TEST_F(MainWindowLife, AFailedConnectionStartsTheSearchWhenAsked) {
  // The delayed start first, with no connection type: it tries nothing and stays out of the search below.
  // The window then leaves the screen: its repaints under the sanitizers would only slow the search.
  window->LoadStartupScreens();
  window->hide();
  cardsim::TCardSim sim;
  ASSERT_TRUE(sim.ListenUdp());
  Ini().WriteString(kSetting, QStringLiteral("ConnectType"), QStringLiteral("4"));
  Ini().WriteString(kSetting, QStringLiteral("NetPortIP"), QStringLiteral("127.0.0.1"));
  RecordConnects(false);
  window->ConnectFromIni();
  EXPECT_TRUE(sim.Searches().isEmpty());  // AutoSearch is off by default

  Ini().WriteString(kSetting, QStringLiteral("AutoSearch"), QStringLiteral("1"));
  TDeviceSearch& search = window->DeviceSearch();
  // Keeps the search on this machine: the one local address and the broadcast target are both
  // loopback, and the port is the simulator's own.
  search.ListLocalAddresses = [] { return QStringList{QStringLiteral("127.0.0.1")}; };
  search.BroadcastAddresses = {QHostAddress(QHostAddress::LocalHost)};
  search.NetPort = sim.UdpPort();
  // One answer is enough to end the wait, so the long limit on the next line is not reached when
  // the simulator replies.
  search.AnswersExpected = 1;
  search.AnswerWaitMs = 60000;
  TTimer::UseManualClock(true);
  // Registered before ConnectFromIni because that call does not return while the search dialog is
  // open; accepting the dialog lets it go on.
  test::WhenModal([](QDialog& dialog) {
    TTimer::Advance(1000);  // the search window's first tick runs the search
    dialog.accept();
  });
  window->ConnectFromIni();
  TTimer::UseManualClock(false);
  EXPECT_EQ(sim.Searches(), QStringList{QStringLiteral("EASYNET")});
  ASSERT_EQ(LED().FDeviceList.Count(), 1);
  // The list keeps the raw reply; the pane shows the same bytes as EX-01 and V 1.2.3.
  EXPECT_EQ(LED().FDeviceList.Object(0).FVersion, QStringLiteral("01 01 02 03 01"));
  EXPECT_EQ(LED().ConnectType(), ctByUDP);
  EXPECT_EQ(window->StatusPaneCaption(), Text("系统参数/型号") + QStringLiteral(":EX-01 ") + Text("系统参数/版本") +
                                             QStringLiteral(":V 1.2.3"));
}

TEST_F(MainWindowLife, VersionRepliesShowInTheStatusPane) {
  const QString model = Text("系统参数/型号"), version = Text("系统参数/版本");
  struct Case {
    const char* Reply;
    bool CompressBefore;
    QString Pane;  // empty: left as it was
    // Coded pictures only for a reply that says the card takes them: any other reply, even one that
    // shows nothing, leaves no flag of the card shown before.
    bool Compress;
    const char* Model;
  };
  // In a full binary reply the first byte is the model and the next three are the version in
  // decimal, so 01 02 0A reads 1.2.10. The last byte's low bit allows compression: 01 and 0B do,
  // 00 and 0A do not. A two-byte reply gives a version but no flag, even for the odd 05. Replies
  // starting with 45 are text, split at the blank; without a blank the whole text lands in the
  // version. A single byte, an empty reply or a bad hex digit shows nothing.
  const Case cases[] = {
      {"01 01 02 0A 01", false, model + QStringLiteral(":EX-01 ") + version + QStringLiteral(":V 1.2.10"), true, "01"},
      {"01 01 02 0A 00", true, model + QStringLiteral(":EX-01 ") + version + QStringLiteral(":V 1.2.10"), false, "01"},
      {"02 01 02 03 0A", true, model + QStringLiteral(":EX-02 ") + version + QStringLiteral(":V 1.2.3"), false, "02"},
      {"03 01 02 03 0B", false, model + QStringLiteral(":EX-03 ") + version + QStringLiteral(":V 1.2.3"), true, "03"},
      {"04 05", true, model + QStringLiteral(":EX-04 ") + version + QStringLiteral(":V 5"), false, "04"},
      {"45 58 31 30 20 56 31", true, model + QStringLiteral(":EX-10") + version + QStringLiteral(":V1"), false, "E"},
      {"45 58 31 30", false, model + QStringLiteral(":EX-") + version + QStringLiteral(":EX10"), false, "E"},
      // A blank right after the first character: nothing lies between the model and the blank.
      {"45 20 31 2E 30", true, model + QStringLiteral(":E -") + version + QStringLiteral(":1.0"), false, "E"},
      {"01", true, {}, false, "-"},
      {"", false, {}, false, "-"},
      {"01 0G 02", true, {}, false, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Reply);
    // The caption "before" and the model "-" are marks: if they are still there afterwards, the
    // reply changed neither.
    window->SetStatusPaneCaption(QStringLiteral("before"));
    window->LoadAnimateTypes(QStringLiteral("-"));
    LED().SetCompress(c.CompressBefore);
    window->DisplayVersionToStatusBar(QLatin1String(c.Reply));
    EXPECT_EQ(window->StatusPaneCaption(), c.Pane.isEmpty() ? QStringLiteral("before") : c.Pane);
    EXPECT_EQ(LED().Compress(), c.Compress);
    EXPECT_EQ(window->CardModel(), QLatin1String(c.Model));
  }
  // The data module announces versions on the bus.
  TEventNotify bus;
  bus.NotifyEvent(kMsgCardVersion, {QStringLiteral("07 02 00 01 00")});
  EXPECT_EQ(window->StatusPaneCaption(), model + QStringLiteral(":EX-07 ") + version + QStringLiteral(":V 2.0.1"));
}
