// While a command waits for its card, the window system still reaches every window: the close box,
// Alt+F4, Escape, minimize and restore, and the main window's menus. The table runs every window that
// talks to the card and every command of the main window against two simulated cards; the card the
// command goes to first holds its answer, the test clock standing still, until one route has been taken.
// Then the command must end with its own card's true answer, the link must have stayed with it, and
// nothing a running loop holds may have been freed (the sanitizers watch that).
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QMenu>
#include <QScopedValueRollback>
#include <QThread>
#include <QtTest/qtestspontaneevent.h>
#include <iostream>
#include <optional>

#include "../../protocol/connection/mgrtestsupport.h"
#include "../../protocol/send/sendtestsupport.h"
#include "app/device/autopoweroff.h"
#include "app/device/device.h"
#include "app/device/lightset.h"
#include "app/device/savetoudisk.h"
#include "app/device/sendcommand.h"
#include "app/device/sendprogram.h"
#include "app/device/switchpage.h"
#include "app/device/updateform.h"
#include "app/device/wifiset.h"
#include "app/dialogs/newscreen.h"
#include "app/main/treenodedata.h"
#include "controls/composite/checktree.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/button.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/toolbutton.h"
#include "devicewindowfixture.h"
#include "ledscreen/document/screendoc.h"
#include "protocol/send/sendprogram.h"
#include "realinput.h"
#include "virtualx11.h"
#include "xtestinput.h"

namespace tavrino::test {
namespace {

using cardsim::TCardSim;
using cardsim::TReplyMode;

const QString kCard1 = QStringLiteral("127.0.0.1"), kCard2 = QStringLiteral("127.0.0.2");
const QDateTime kNow(QDate(2024, 5, 6), QTime(7, 8, 9));

constexpr int kCommandCount = 29;

// The routes of the window system and of the main window's menus; the last two are kin: a second start of
// the program, which shows the running main window, and a switch of the language.
enum class TRoute {
  rtCloseBox,
  rtAltF4,
  rtEscape,
  rtMinimizeRestore,
  rtReopen,
  rtSelectOtherCard,
  rtFind,
  rtSecondStart,
  rtLanguage
};
constexpr TRoute kRoutes[] = {TRoute::rtCloseBox,        TRoute::rtAltF4, TRoute::rtEscape,      TRoute::rtMinimizeRestore,
                              TRoute::rtReopen,          TRoute::rtSelectOtherCard, TRoute::rtFind,
                              TRoute::rtSecondStart,     TRoute::rtLanguage};

const char* RouteName(TRoute R) {
  switch (R) {
    case TRoute::rtCloseBox: return "close box";
    case TRoute::rtAltF4: return "Alt+F4";
    case TRoute::rtEscape: return "Escape";
    case TRoute::rtMinimizeRestore: return "minimize then restore";
    case TRoute::rtReopen: return "reopening it from the menu";
    case TRoute::rtSelectOtherCard: return "选择设备 another card";
    case TRoute::rtFind: return "查找";
    case TRoute::rtSecondStart: return "a second start";
    case TRoute::rtLanguage: return "English";
  }
  return "?";
}

class LinkBusy;

// Counts the shows of the window system (a restore) a window gets.
struct TSpontaneousShows : QObject {
  explicit TSpontaneousShows(QWidget* W) : Window(W) { W->installEventFilter(this); }
  ~TSpontaneousShows() override {
    if (Window) Window->removeEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* E) override {
    if (E->type() == QEvent::Show && E->spontaneous()) ++Count;
    return false;
  }
  QPointer<QWidget> Window;
  int Count = 0;
};

// What a close request does to the window while its command waits.
enum class TClose {
  clRefused,     // the window stays and the command goes on
  clCancelSend,  // the send's own cancel: it stops, says so, and the window closes once it has
  clCancelFind,  // the search's own cancel: it stops and the window stays
  clAbortClose,  // the main window: the close query stops the command and the window closes
};

// One command of a window that talks to the card.
struct TBusyCommand {
  const char* Name;
  const char* Id;  // the row's name in the test list
  // Opens the command's window from the main window; none for a command of the main window itself.
  std::function<void(LinkBusy&)> Open;
  // Gives the command (in its window, or in the main window).
  std::function<void(LinkBusy&, QDialog*)> Start;
  // Opens the window, or gives the command, again from the main window.
  std::function<void(LinkBusy&)> Reopen;
  // The message of a command that went through, or what it leaves behind ("found 2" for the search).
  const char* Success;
  TClose Close = TClose::clRefused;
  bool ClosesWhenDone = false;  // the window closes itself once the command went through
  bool BothCards = false;       // the command serves both cards, the first one first
  bool NoCard = false;          // the command talks to no card (the route is taken at its first pause)
};

class LinkBusy : public DeviceWindowFixture, public ::testing::WithParamInterface<int> {
 public:
  using DeviceWindowFixture::LED;
  using DeviceWindowFixture::window;
  void SetUp() override {
    DeviceWindowFixture::SetUp();
    static int n = 0;
    folder = TempRoot() + QStringLiteral("/linkbusy%1").arg(++n);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // The screen page and the send roads ask nothing of the user here.
    Ini().WriteBool(QStringLiteral("Setting"), QStringLiteral("ScreenParamCheck"), false);
    Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("ConnectType"), QStringLiteral("4"));
    window->ShowDialog = [this](QDialog* D) -> int {
      if (auto* pass = qobject_cast<TfmCheckPass*>(D)) {
        pass->edtPassWord->setText(pass == window->fmUpdatePass ? QStringLiteral("wq4715") : QStringLiteral("594"));
        pass->RzButton1Click();
        return pass->result();
      }
      if (qobject_cast<TFrmCheckSP*>(D)) return TFrmCheckSP::kContinue;
      return D->exec();
    };
    window->Sender().Now = [] { return kNow; };
    screen = OpenScreen();
    ASSERT_TRUE(screen);
    window->TreeView1->SetSelected(screen);

    ASSERT_TRUE(card1.ListenUdp(QHostAddress(kCard1)));
    ASSERT_TRUE(card2.ListenUdp(QHostAddress(kCard2), card1.UdpPort()));
    // A slow line: the allowance leaves the cards in this process room on a loaded machine.
    LED().Comm().SetBaudRate(300);
    // The screen parameters the card holds are the screen's own.
    TScreenParamStream param;
    FillScreenParamFromXML(param, window->ScreenDataOf(screen)->XML());
    param.SetReplyRead(rrSet);
    ASSERT_FALSE(card1.ReplyTo(param.Memory(), 0).isEmpty());
  }

  // Before each route: the main window open on the screen, the link on the first card of two, nothing
  // said yet.
  void Reset() {
    if (!window->isVisible()) window->show();
    dm->IsCancelCheckCOM = false;
    window->TreeView1->SetSelected(screen);
    for (TCardSim* c : {&card1, &card2}) {
      c->OnFrame = {};
      c->Behaviour = {};
      c->ReleaseHeld();
      c->ClearReceived();
    }
    TLEDScreenMgr& led = LED();
    led.ToStream = nullptr;
    led.SetActive(false);
    led.SetConnectType(ctByUDP);
    led.ClientSocket().SetHost(kCard1);
    led.ClientSocket().SetPort(card1.UdpPort());
    led.UDPServer().SetBinding(QHostAddress::LocalHost);
    led.ClearDevicesList();
    led.ClearDeviceMacList();
    for (const QString& card : {kCard1, kCard2}) led.FDeviceList.Add(card, {card, card, {}, QStringLiteral("01 01 02 03 01")});
    window->UpdateDeviceMenu();
    SearchOnLoopback(card1.UdpPort(), {kCard1, kCard2});
    clock.SetRate(5);
    busy.clear();
    firstCard = nullptr;
    routeArmed = routeTaken = closing = false;
    linkKept = busyShownAfterRoute = busyShownAtEnd = true;
    linkChange.clear();
    busyErrorsAfterRoute.clear();
    foundCards = 0;
    framesAtRoute = 0;
    restoreShows = 0;
    Messages().clear();
  }

  void TearDown() override {
    for (TCardSim* c : {&card1, &card2}) c->OnFrame = {};
    DeviceWindowFixture::TearDown();
  }

  // A screen of 256 by 64 dots with one program of every kind of area the send roads pack.
  rz::TTreeNode* OpenScreen() {
    TScreenProps props = DefaultScreenProps(true);
    props.DeviceNO = 3;
    props.DeviceName = QStringLiteral("忙屏");
    props.ScreenColorIndex = 1;
    props.ScreenWidth = 256;
    props.ScreenHeight = 64;
    IFreeNode doc = CreateScreenDocument();
    WriteScreenProps(doc, props);
    FullProgram(doc)->SetAttribute(dockey::Name, QStringLiteral("节目1"));
    const QString file = folder + u'/' + props.DeviceName + QStringLiteral(".led");
    doc->SaveToFile(file);
    if (!window->OpenScreenFile(file, true)) return nullptr;
    rz::TTreeNode* node = window->TreeView1->Items().GetFirstNode();
    while (node->getNextSibling()) node = node->getNextSibling();
    return node;
  }

  // The link as it stands: its kind, its card, whether it is open, the cards listed, the card ticked in
  // 选择设备, where frames go.
  QString LinkText() {
    int ticked = -1;
    const QList<QAction*> items = window->miSelectDevice->actions();
    for (int i = 0; i < items.size(); ++i)
      if (ImageOf(items[i]) == 11) ticked = i;
    QStringList devices;
    for (int i = 0; i < LED().FDeviceList.Count(); ++i) devices << LED().FDeviceList.Key(i);
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(int(LED().ConnectType()))
        .arg(LED().ClientSocket().Host())
        .arg(LED().UDPServer().Active())
        .arg(devices.join(u','))
        .arg(ticked)
        .arg(quintptr(LED().ToStream));
  }

  // The route, taken from the event loop of the command's wait.
  void TakeRoute() {
    const std::optional<QString> before = LinkText();
    const int level = QThread::currentThread()->loopLevel();
    // A window the route opens in a loop of its own is closed again, after it has done what it does at
    // once (a search runs at its first tick).
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [this, level] { CloseOpened(level); });
    closer.start();
    QWidget* w = busy.data();
    switch (route) {
      case TRoute::rtCloseBox: WindowClose(w); break;
      case TRoute::rtAltF4:
        x11::Key(FocusOf(w), Qt::Key_F4, Qt::AltModifier);
        // The window manager takes the key and asks the window to close, as its close box does.
        WindowClose(w);
        break;
      case TRoute::rtEscape:
        if (realKeys) {
          // The user's keyboard, on the window the user looks at.
          w->activateWindow();
          EXPECT_TRUE(xtest::WaitUntil([w] { return QApplication::activeWindow() == w; }));
          EXPECT_TRUE(xtest::MoveToAwaited(w, w->rect().center()));
          xtest::Key(xtest::XK_Escape);
          EXPECT_TRUE(xtest::Settle());
        } else {
          x11::Key(FocusOf(w), Qt::Key_Escape);
        }
        break;
      case TRoute::rtMinimizeRestore: {
        // The restore reaches the window as a show of the window system's.
        TSpontaneousShows shows(w);
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
        QCoreApplication::processEvents();
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        restoreShows = shows.Count;
        break;
      }
      case TRoute::rtReopen: command->Reopen(*this); break;
      case TRoute::rtSelectOtherCard: window->miSelectDevice->actions().value(1)->trigger(); break;
      case TRoute::rtFind: window->btnFindCard->Click(); break;
      case TRoute::rtSecondStart:
        // What the running program does when it is started again.
        window->showNormal();
        window->raise();
        window->activateWindow();
        break;
      case TRoute::rtLanguage: Language(QStringLiteral("English"))->trigger(); break;
    }
    closer.stop();
    routeTaken = true;
    framesAtRoute = int(card1.Received().size() + card2.Received().size());
    linkKept = LinkText() == *before;
    if (!linkKept) linkChange = *before + QStringLiteral(" -> ") + LinkText();
    busyShownAfterRoute = busy && busy->isVisible();
    busyErrorsAfterRoute = ErrorTokens();
  }

  void CloseOpened(int Level) {
    if (closing || QThread::currentThread()->loopLevel() <= Level) return;
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    const QScopedValueRollback<bool> guard(closing, true);
    if (auto* search = qobject_cast<TfmDevice*>(d); search && !search->btnOK->isEnabled()) TTimer::Advance(1000);
    const QPointer<QDialog> alive(d);
    d->reject();
    if (alive && alive->isVisible()) alive->done(QDialog::Rejected);
  }

  QAction* Language(const QString& Caption) {
    for (QAction* a : window->L1->actions())
      if (a->text().remove(u'&') == Caption) return a;
    ADD_FAILURE() << "no language " << Caption.toStdString();
    return new QAction(window.get());
  }

  static QWidget* FocusOf(QWidget* W) { return W->focusWidget() ? W->focusWidget() : W; }

  // The close request of the window system: the close box, or Alt+F4 as the window manager passes it on.
  static void WindowClose(QWidget* W) {
    QWindow* handle = W->windowHandle();
    if (!handle) return;
    QCloseEvent e;
    QSpontaneKeyEvent::setSpontaneous(&e);
    QCoreApplication::sendEvent(handle, &e);
  }

  // Both cards keep the answer to the first frame either gets, until the route has been taken; the clock
  // stands still meanwhile, so no wait runs out. The other card answers a command meant for one card
  // with an error: a command that went astray ends with that card's error, not with the first card's
  // answer.
  void HoldFirstAnswer() {
    for (TCardSim* c : {&card1, &card2}) {
      c->Behaviour.Mode = TReplyMode::Held;
      c->OnFrame = [this, c](const cardsim::TReceivedFrame&) {
        if (routeArmed) return;
        routeArmed = true;
        firstCard = c;
        (c == &card1 ? card2 : card1).Behaviour.Mode = command->BothCards ? TReplyMode::Normal : TReplyMode::CardError;
        clock.SetRate(0);
        QTimer::singleShot(0, [this] { TakeRouteAndAnswer(); });
      };
    }
  }

  void TakeRouteAndAnswer() {
    TakeRoute();
    clock.SetRate(5);
    if (!firstCard) return;
    firstCard->Behaviour.Mode = TReplyMode::Normal;
    firstCard->ReleaseHeld();
  }

  // The messages shown, each by what it says.
  QStringList Tokens(bool ErrorsOnly = false) const {
    QStringList tokens;
    for (const RecordedMessage& m : Messages()) {
      if (ErrorsOnly && m.Kind != TMsgKind::mkError) continue;
      const QString t = m.Text;
      if (t.contains(Text("提示框/通讯忙")))
        tokens << QStringLiteral("通讯忙");
      else if (t.contains(Text("提示框/超时")))
        tokens << QStringLiteral("超时");
      else if (t.contains(Text("发送节目界面/取消提示")))
        tokens << QStringLiteral("取消");
      else if (command && command->Success && t.contains(Text(command->Success)))
        tokens << QStringLiteral("成功");
      else
        tokens << t.left(40);
    }
    return tokens;
  }
  QStringList ErrorTokens() const { return Tokens(true); }

  // Runs the command of the row with the route of the row taken while it waits.
  void Run() {
    if (!command->NoCard) HoldFirstAnswer();
    if (!command->Open) {
      busy = window.get();
      command->Start(*this, nullptr);
      busyShownAtEnd = window->isVisible();
      return;
    }
    bool opened = false;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      opened = true;
      Activate(*d);
      busy = d;
      command->Start(*this, d);
      busyShownAtEnd = d->isVisible();
      if (!d->isVisible()) return;
      const QPointer<QDialog> alive(d);
      d->reject();
      if (alive && alive->isVisible()) alive->done(QDialog::Rejected);
    });
    command->Open(*this);
    EXPECT_TRUE(opened) << "the command's window did not open";
  }

  // What the row shows: what the route did, whether the link stayed with the command, what the command
  // ended with, and whether its window is still open.
  std::string Observed() const {
    QString effect = QStringLiteral("nothing");
    if (!routeTaken)
      effect = QStringLiteral("not taken");
    else if (busyErrorsAfterRoute.contains(QStringLiteral("通讯忙")))
      effect = QStringLiteral("refused 通讯忙");
    else if (!busyShownAfterRoute)
      effect = QStringLiteral("window closed");
    QStringList result = Tokens();
    result.removeAll(QStringLiteral("通讯忙"));
    if (command->Success && QLatin1String(command->Success) == QLatin1String("found 2") && result.isEmpty())
      result << FindResult();
    // Which cards got frames: the first one asked, the other one.
    QString frames = QStringLiteral("none");
    if (firstCard) {
      const TCardSim& other = firstCard == &card1 ? card2 : card1;
      frames = other.Received().isEmpty() ? QStringLiteral("first") : QStringLiteral("both");
    }
    // The main window's close stops its command: no frame goes after it.
    QString later;
    if (!command->Open && (route == TRoute::rtCloseBox || route == TRoute::rtAltF4))
      later = QStringLiteral("; frames after the close: %1")
                  .arg(int(card1.Received().size() + card2.Received().size()) - framesAtRoute);
    return (QStringLiteral("route: ") + effect + QStringLiteral("; link: ") + (linkKept ? QStringLiteral("kept") : QStringLiteral("changed")) +
            QStringLiteral("; result: ") + (result.isEmpty() ? QStringLiteral("none") : result.join(u',')) +
            QStringLiteral("; cards: ") + frames + later + QStringLiteral("; window: ") +
            (busyShownAtEnd ? QStringLiteral("open") : QStringLiteral("closed")))
        .toStdString();
  }

  QString FindResult() const {
    TfmDevice* d = &window->DeviceDialog();
    if (d->Label1->text() == Text("串口设置界面/已经找到")) return QStringLiteral("found %1").arg(foundCards);
    return QStringLiteral("not found");
  }

  // What the row must show.
  std::string Expected() const {
    const bool mainWindow = !command->Open;
    QString effect = QStringLiteral("nothing"), result = QString::fromUtf8(command->Success ? "成功" : "none");
    QString cards = command->NoCard ? QStringLiteral("none") : command->BothCards ? QStringLiteral("both") : QStringLiteral("first");
    bool open = !command->ClosesWhenDone;
    QString later;
    if (command->Success && QLatin1String(command->Success) == QLatin1String("found 2")) result = QStringLiteral("found 2");
    if (mainWindow) open = true;
    switch (route) {
      case TRoute::rtCloseBox:
      case TRoute::rtAltF4:
      case TRoute::rtEscape:
        if (mainWindow) {
          if (route == TRoute::rtEscape) break;
          effect = QStringLiteral("window closed");
          result = QStringLiteral("none");
          later = QStringLiteral("; frames after the close: 0");
          open = false;
          break;
        }
        switch (command->Close) {
          case TClose::clRefused: break;
          case TClose::clCancelSend:
            // No later card gets a frame.
            result = QStringLiteral("取消");
            cards = QStringLiteral("first");
            open = false;
            break;
          case TClose::clCancelFind:
            result = QStringLiteral("found 1");
            cards = QStringLiteral("first");
            break;
          case TClose::clAbortClose: break;
        }
        break;
      case TRoute::rtMinimizeRestore:
      case TRoute::rtSecondStart:
      case TRoute::rtLanguage: break;
      case TRoute::rtReopen:
      case TRoute::rtSelectOtherCard:
      case TRoute::rtFind: effect = QStringLiteral("refused 通讯忙"); break;
    }
    return (QStringLiteral("route: ") + effect + QStringLiteral("; link: kept; result: ") + result +
            QStringLiteral("; cards: ") + cards + later + QStringLiteral("; window: ") +
            (open ? QStringLiteral("open") : QStringLiteral("closed")))
        .toStdString();
  }

  static std::vector<TBusyCommand>& Commands();

  QString folder;
  rz::TTreeNode* screen = nullptr;
  TCardSim card1, card2;
  FastClock clock{5};
  const TBusyCommand* command = nullptr;
  TRoute route = TRoute::rtCloseBox;
  QPointer<QWidget> busy;
  TCardSim* firstCard = nullptr;
  bool routeArmed = false, routeTaken = false, closing = false;
  bool linkKept = true, busyShownAfterRoute = true, busyShownAtEnd = true;
  QString linkChange;
  QStringList busyErrorsAfterRoute;
  int foundCards = 0;
  int framesAtRoute = 0;
  int restoreShows = 0;
  bool realKeys = false;  // Escape from the keyboard of a virtual display
};

// Starts a command of the main window on the selected tree node.
TBusyCommand MainCommand(const char* Name, const char* Id, QAction* TfmMain::*Item,
                         const char* Success = "包返回信息/命令执行成功") {
  const auto trigger = [Item](LinkBusy& t) { (t.window.get()->*Item)->trigger(); };
  return {Name, Id, {}, [trigger](LinkBusy& t, QDialog*) { trigger(t); }, trigger, Success};
}

template <typename Button>
TBusyCommand MainButton(const char* Name, const char* Id, Button* TfmMain::*B,
                        const char* Success = "包返回信息/命令执行成功") {
  const auto click = [B](LinkBusy& t) { (t.window.get()->*B)->Click(); };
  return {Name, Id, {}, [click](LinkBusy& t, QDialog*) { click(t); }, click, Success};
}

std::vector<TBusyCommand>& LinkBusy::Commands() {
  static std::vector<TBusyCommand> commands = [] {
    std::vector<TBusyCommand> c;
    const auto trigger = [](QAction* TfmMain::*Item) {
      return [Item](LinkBusy& t) { (t.window.get()->*Item)->trigger(); };
    };
    // The windows that talk to the card.
    {
      TBusyCommand send{"集群发送", "SendToCards", trigger(&TfmMain::N6),
                        [](LinkBusy& t, QDialog* d) {
                          auto& dialog = *qobject_cast<TfmSendProgram*>(d);
                          for (rz::TTreeNode* n : dialog.ckTreeView->Items().Flat())
                            if (n->Level() == 2) dialog.ckTreeView->ChangeNodeCheckState(n, rz::csChecked);
                          dialog.RzButton1->Click();
                        },
                        trigger(&TfmMain::N6), "发送节目界面/发送成功"};
      send.Close = TClose::clCancelSend;
      send.ClosesWhenDone = true;
      send.BothCards = true;
      c.push_back(send);
    }
    {
      TBusyCommand group{"群发指令 校时", "GroupClock", trigger(&TfmMain::miSendAllCommand),
                         [](LinkBusy&, QDialog* d) { qobject_cast<TfmSendCommand*>(d)->btTiming->Click(); },
                         trigger(&TfmMain::miSendAllCommand), "包返回信息/命令执行成功"};
      group.BothCards = true;
      c.push_back(group);
    }
    c.push_back({"亮度 读取", "LightRead", trigger(&TfmMain::N28),
                 [](LinkBusy&, QDialog* d) { qobject_cast<TfmLightSet*>(d)->RzButton4->Click(); }, trigger(&TfmMain::N28),
                 "包返回信息/读取亮度成功"});
    {
      TBusyCommand set{"亮度 设置", "LightSet", trigger(&TfmMain::N28),
                       [](LinkBusy&, QDialog* d) { qobject_cast<TfmLightSet*>(d)->RzButton3->Click(); },
                       trigger(&TfmMain::N28), "包返回信息/命令执行成功"};
      set.ClosesWhenDone = true;
      c.push_back(set);
    }
    {
      TBusyCommand send{"定时开关机 设置", "PowerSet", trigger(&TfmMain::N29),
                        [](LinkBusy&, QDialog* d) { qobject_cast<TfmAutoPowerOff*>(d)->RzButton5->Click(); },
                        trigger(&TfmMain::N29), "包返回信息/命令执行成功"};
      send.ClosesWhenDone = true;
      c.push_back(send);
    }
    c.push_back({"定时开关机 读取", "PowerRead", trigger(&TfmMain::N29),
                 [](LinkBusy&, QDialog* d) { qobject_cast<TfmAutoPowerOff*>(d)->RzButton6->Click(); },
                 trigger(&TfmMain::N29), "包返回信息/命令执行成功"});
    c.push_back({"指令翻页", "SwitchPage", trigger(&TfmMain::miN32),
                 [](LinkBusy&, QDialog* d) { qobject_cast<TfrmSwitchPage*>(d)->btnSetPage->Click(); },
                 trigger(&TfmMain::miN32), "包返回信息/命令执行成功"});
    {
      TBusyCommand upgrade{"升级控制卡", "Upgrade", trigger(&TfmMain::N5),
                           [](LinkBusy& t, QDialog* d) {
                             auto& dialog = *qobject_cast<TfmUpdateForm*>(d);
                             const QString path = t.folder + QStringLiteral("/EX1A_test.qvt");
                             QFile f(path);
                             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                             f.write(QByteArray(1000, '\x5a'));
                             f.close();
                             dialog.Edit1->setText(path);
                             dialog.btnUpdate->Click();
                           },
                           trigger(&TfmMain::N5), "升级界面/升级成功"};
      upgrade.ClosesWhenDone = true;
      c.push_back(upgrade);
    }
    c.push_back({"通讯设置 设置IP", "SetIP", trigger(&TfmMain::mniWifi),
                 [](LinkBusy&, QDialog* d) {
                   auto& dialog = *qobject_cast<TfmSetWifi*>(d);
                   dialog.edtNetIp->SetText(QStringLiteral("127.0.0.9"));
                   dialog.RzBtSetIp->Click();
                 },
                 trigger(&TfmMain::mniWifi), "包返回信息/命令执行成功"});
    c.push_back({"通讯设置 设置WiFi", "SetWifi", trigger(&TfmMain::mniWifi),
                 [](LinkBusy&, QDialog* d) { qobject_cast<TfmSetWifi*>(d)->RzBtSetWifi->Click(); },
                 trigger(&TfmMain::mniWifi), nullptr});
    {
      const auto find = [](LinkBusy& t) { t.window->btnFindCard->Click(); };
      TBusyCommand search{"查找", "Search", find,
                          [](LinkBusy& t, QDialog*) {
                            // The first tick on screen runs the search.
                            TTimer::Advance(1000);
                            t.foundCards = t.LED().FDeviceList.Count();
                          },
                          find, "found 2"};
      search.Close = TClose::clCancelFind;
      search.BothCards = true;
      c.push_back(search);
    }
    {
      TBusyCommand usb{"U盘", "UsbExport", [](LinkBusy& t) { t.window->rztbUSB->Click(); },
                       [](LinkBusy& t, QDialog* d) {
                         auto& dialog = *qobject_cast<TfmSaveToUDisk*>(d);
                         dialog.ComboBox1->ForceText(t.folder);
                         // No card: the route is taken at the export's first pause between pieces.
                         QTimer::singleShot(0, [&t] { t.TakeRoute(); });
                         dialog.RzButton1->Click();
                       },
                       [](LinkBusy& t) { t.window->rztbUSB->Click(); }, "保存到U盘界面/导出成功"};
      usb.ClosesWhenDone = true;
      usb.NoCard = true;
      c.push_back(usb);
    }
    c.push_back({"屏参设置 读取", "ParamRead", trigger(&TfmMain::N3),
                 [](LinkBusy&, QDialog* d) { qobject_cast<TfmNewScreen*>(d)->btnReadScreenParam->Click(); },
                 trigger(&TfmMain::N3), "显示屏编辑界面/屏参读取成功"});
    c.push_back({"屏参设置 写入", "ParamWrite", trigger(&TfmMain::N3),
                 [](LinkBusy&, QDialog* d) { qobject_cast<TfmNewScreen*>(d)->btnWriteScreenParam->Click(); },
                 trigger(&TfmMain::N3), "显示屏编辑界面/屏参设置成功"});

    // The main window's own commands.
    c.push_back(MainCommand("立即开屏", "ScreenOn", &TfmMain::N8));
    c.push_back(MainCommand("立即关屏", "ScreenOff", &TfmMain::N9));
    c.push_back(MainCommand("清屏", "Clear", &TfmMain::C1));
    c.push_back(MainCommand("删除所有节目", "DeleteAll", &TfmMain::N11));
    c.push_back(MainCommand("关闭插播信息", "EndInserted", &TfmMain::N12));
    c.push_back(MainCommand("取消报警信息", "CancelAlarm", &TfmMain::N22));
    c.push_back(MainCommand("校正时间", "SetClock", &TfmMain::N24));
    c.push_back(MainCommand("发送屏参设置", "SendParams", &TfmMain::N27, "显示屏编辑界面/屏参设置成功"));
    c.push_back(MainButton("工具栏 校时", "ToolClock", &TfmMain::rztbTiming));
    c.push_back(MainButton("工具栏 清屏", "ToolClear", &TfmMain::rztbClear));
    c.push_back(MainButton("开屏", "PageOn", &TfmMain::RzButton5));
    c.push_back(MainButton("关屏", "PageOff", &TfmMain::RzButton6));
    c.push_back(MainButton("读取亮度", "PageReadLight", &TfmMain::RzButton4, "包返回信息/读取亮度成功"));
    c.push_back(MainButton("发送节目", "SendButton", &TfmMain::btnSendProgram, "发送节目界面/发送成功"));
    {
      TBusyCommand popup = MainCommand("节目的发送节目", "SendProgramPopup", &TfmMain::N25, "包返回信息/节目发送成功");
      popup.Start = [](LinkBusy& t, QDialog*) {
        t.window->TreeView1->SetSelected(t.screen->Item(0));
        t.window->N25->trigger();
      };
      c.push_back(popup);
    }
    return c;
  }();
  return commands;
}

TEST_P(LinkBusy, TheCommandKeepsItsCardAndItsWindow) {
  ASSERT_EQ(Commands().size(), size_t(kCommandCount));
  command = &Commands()[size_t(GetParam())];
  for (const TRoute r : kRoutes) {
    route = r;
    SCOPED_TRACE(RouteName(r));
    Reset();
    Run();
    const std::string observed = Observed();
    std::cout << "[ linkbusy ] " << command->Name << " | " << RouteName(route) << " | " << observed << std::endl;
    EXPECT_TRUE(routeTaken);
    EXPECT_TRUE(linkKept) << linkChange.toStdString();
    if (route == TRoute::rtMinimizeRestore) {
      EXPECT_GT(restoreShows, 0);
    }
    EXPECT_EQ(observed, Expected());
    if (route == TRoute::rtLanguage) Language(QStringLiteral("中文"))->trigger();
  }
}

// The multi-card send on a virtual display, Escape from its keyboard: the restore builds no card tree anew
// under the send, and Escape cancels it.
class LinkBusyOnDisplay : public LinkBusy {};

TEST_F(LinkBusyOnDisplay, TheMultiCardSendTakesARestoreAndEscape) {
  if (!OnX11()) {
    RunOnVirtualX11(QStringLiteral("LinkBusyOnDisplay.TheMultiCardSendTakesARestoreAndEscape"));
    return;
  }
  ASSERT_TRUE(xtest::Available());
  realKeys = true;
  command = &Commands()[0];
  ASSERT_EQ(QLatin1String(command->Id), QLatin1String("SendToCards"));
  for (const TRoute r : {TRoute::rtMinimizeRestore, TRoute::rtEscape}) {
    route = r;
    SCOPED_TRACE(RouteName(r));
    Reset();
    Run();
    std::cout << "[ linkbusy ] on a virtual display: " << command->Name << " | " << RouteName(route) << " | "
              << Observed() << std::endl;
    EXPECT_TRUE(routeTaken);
    if (route == TRoute::rtMinimizeRestore) {
      EXPECT_GT(restoreShows, 0);
    }
    EXPECT_EQ(Observed(), Expected());
  }
}

// The start-up connection with the saved settings holds the link like any command: a command given while
// the card is asked for its version is told "通讯忙", and closing the window meanwhile stops the connection
// without starting the automatic search behind the closed window.
class StartUpConnection : public DeviceWindowFixture {};

TEST_F(StartUpConnection, HoldsTheLinkAndTheCloseStartsNoSearch) {
  TCardSim card;
  ASSERT_TRUE(card.OpenPty());
  FastClock pace(0.05);
  Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("ConnectType"), QStringLiteral("0"));
  Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("Comm"), card.PtyPath());
  Ini().WriteBool(QStringLiteral("Setting"), QStringLiteral("AutoSearch"), true);
  LED().Comm().SetReadIntervalTimeout(1);
  int searches = 0;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* d = qobject_cast<TfmDevice*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) return;
    ++searches;
    d->done(QDialog::Rejected);
  });
  watch.start();
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "closed while the card is asked" : "a command while the card is asked");
    card.ClearReceived();
    card.Behaviour.Mode = TReplyMode::Held;
    Messages().clear();
    window->ConnectOK = false;
    card.OnFrame = [&](const cardsim::TReceivedFrame&) {
      QTimer::singleShot(0, [&] {
        if (close)
          window->close();
        else
          window->RzButton5->Click();
        card.Behaviour = {};
        card.ReleaseHeld();
      });
    };
    window->ConnectFromIni();
    card.OnFrame = {};
    // Only the version request reached the card.
    EXPECT_EQ(card.Received().size(), 1);
    QStringList errors;
    for (const RecordedMessage& m : Messages())
      if (m.Kind == TMsgKind::mkError) errors << m.Text;
    EXPECT_EQ(errors, close ? QStringList() : QStringList{Text("提示框/通讯忙")});
    EXPECT_EQ(window->ConnectOK, !close);
  }
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(searches, 0);
}

std::string RowName(const ::testing::TestParamInfo<int>& Info) { return LinkBusy::Commands()[size_t(Info.param)].Id; }

INSTANTIATE_TEST_SUITE_P(EveryWindowEveryRoute, LinkBusy, ::testing::Range(0, kCommandCount), RowName);

}  // namespace
}  // namespace tavrino::test
