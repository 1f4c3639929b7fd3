#include "protocol/connection/devicesearch.h"

#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QNetworkInterface>
#include <QRegularExpression>

#include "platform/base/clock.h"
#include "platform/system/sysinfo.h"
#include "platform/system/trace.h"
#include "protocol/base/packstream.h"
#include "protocol/connection/dm.h"
#include "protocol/device/devicepackets.h"

namespace tavrino {

namespace {

const QString kSetting = QStringLiteral("Setting");
constexpr int kProbedPorts = 32;
constexpr int kDefaultBaudRate = 57600;
// A pass that found no usable address is tried again after this pause, until the pass limit.
constexpr uint32_t kPassPauseMs = 100;

}  // namespace

std::optional<int> BaudRateOf(const QString& Text) {
  bool ok = false;
  const int rate = Text.trimmed().toInt(&ok);
  if (!ok || rate <= 0 || !TComm::IsBaudRate(uint32_t(rate))) return std::nullopt;
  return rate;
}

int SavedBaudRate(const IniFile& Ini) {
  return BaudRateOf(Ini.ReadString(kSetting, QStringLiteral("BaudRate"))).value_or(kDefaultBaudRate);
}

int SerialPortNumber(const QString& Name, int Fallback) {
  static const QRegularExpression ttyS(QStringLiteral("^/dev/ttyS(\\d+)$"));
  static const QRegularExpression com(QStringLiteral("^COM(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
  bool ok = false;
  if (const auto m = ttyS.match(Name); m.hasMatch()) {
    const int n = m.captured(1).toInt(&ok);
    if (ok) return n + 1;
  }
  if (const auto m = com.match(Name); m.hasMatch()) {
    const int n = m.captured(1).toInt(&ok);
    if (ok) return n;
  }
  return Fallback;
}

QString SerialPortName(int Number) { return QStringLiteral("/dev/ttyS%1").arg(Number - 1); }

bool ProbeSerialPort(const QString& Name) {
  const int fd = ::open(Name.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  termios t{};
  const bool ok = ::tcgetattr(fd, &t) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return ok;
}

QStringList LocalIPv4Addresses() {
  QStringList list;
  for (const QHostAddress& a : QNetworkInterface::allAddresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) list << a.toString();
  return list;
}

TDeviceSearch::TDeviceSearch(TDM& DM) : FDM(DM) {
  ListPorts = [] { return ListSerialPorts(); };
}

TLEDConnectType TDeviceSearch::LoadFromIni() {
  CommNames = ListPorts();
  CommIndex = CommNames.isEmpty() ? -1 : 0;
  BaudRate = QString::number(SavedBaudRate(FDM.Ini()));
  int type = FDM.Ini().ReadInteger(kSetting, QStringLiteral("ConnectType"), 0);
  if (type < ctByCOMM || type > ctByUDP) type = ctByCOMM;
  ConnectType = TLEDConnectType(type);
  FDM.LED().SetConnectType(ConnectType);
  return ConnectType;
}

void TDeviceSearch::ReadSettings() {
  BaudRate = QString::number(SavedBaudRate(FDM.Ini()));
  ListCommNames();
  // The ports the system does not list but this program knows to be there: the one saved in 通讯设置 and,
  // first, the one in use, which probing skips.
  PutKnownPortFirst(FDM.Ini().ReadString(kSetting, QStringLiteral("Comm")).trimmed());
  PutKnownPortFirst(FDM.LED().COMName());
  CommIndex = CommNames.isEmpty() ? -1 : 0;
  FCommNamesListed = true;
}

void TDeviceSearch::SetOldComm(int Value) { FOldComm = Value; }

void TDeviceSearch::ListCommNames() {
  CommNames = ListPorts();
  if (CommNames.isEmpty())
    for (int n = 1; n <= kProbedPorts; ++n)
      if (n != FOldComm && ProbePort(SerialPortName(n))) CommNames << SerialPortName(n);
  CommIndex = CommNames.isEmpty() ? -1 : 0;
}

int TDeviceSearch::IndexOfPort(const QString& Name) const {
  const QString device = TComm::DevicePath(Name);
  for (int i = 0; i < CommNames.size(); ++i)
    if (TComm::DevicePath(CommNames[i]) == device) return i;
  return -1;
}

// A port already listed under another spelling of its device ("ttyS0" for "/dev/ttyS0") is not listed
// twice: it would be tried twice, and a card on it found twice.
void TDeviceSearch::PutKnownPortFirst(const QString& Name) {
  if (Name.isEmpty() || IndexOfPort(Name) >= 0) return;
  CommNames.prepend(Name);
}

void TDeviceSearch::Progress(int Position) const {
  if (OnProgress) OnProgress(std::min(Position, 100));
}
void TDeviceSearch::Label1(const QString& s) const {
  if (OnLabel1) OnLabel1(s);
}
void TDeviceSearch::Label2(const QString& s) const {
  if (OnLabel2) OnLabel2(s);
}
void TDeviceSearch::NetPortIP(const QString& s) const {
  if (OnNetPortIP) OnNetPortIP(s);
}
QString TDeviceSearch::PaneCaption() const { return StatusPaneCaption ? StatusPaneCaption() : QString(); }

void TDeviceSearch::FindConnect() {
  FBaudRateBefore = FDM.LED().BoundRate();
  FDM.IsCancelCheckCOM = false;
  FCancelled = false;
  Progress(20);
  if (OnStatusPane) OnStatusPane(FDM.Text(QStringLiteral("系统参数/正在获取设备信息")));
  if (FDM.LED().ConnectType() == ctByCOMM) {
    FDM.LED().SetBoundRate(BaudRateOf(BaudRate).value_or(kDefaultBaudRate));
  }
  Progress(30);
}

bool TDeviceSearch::Cancel() {
  FDM.IsCancelCheckCOM = true;
  FCancelled = FIsSearching;
  return !FIsSearching;
}

bool TDeviceSearch::StopWhenCancelled() {
  if (!FCancelled) return false;
  FCancelled = false;
  FIsSearching = false;
  return true;
}

void TDeviceSearch::Search() {
  if (FIsSearching) return;
  FIsSearching = true;
  TLEDScreenMgr& led = FDM.LED();
  // Moved out, not copied: the search starts from empty lists anyway.
  FBefore = TConnection{std::move(led.FDeviceList),     std::move(led.FDeviceMacList),
                        led.COMName(),                  FBaudRateBefore.value_or(led.BoundRate()),
                        led.ClientSocket().Host(),      led.ClientSocket().Port(),
                        led.UDPServer().Binding(),      led.UDPServer().BindingPort(),
                        led.Compress()};
  FBaudRateBefore.reset();
  FKeptConnection = false;
  FFound = false;
  led.ClearDevicesList();
  led.ClearDeviceMacList();
  Progress(40);
  QString failure;
  try {
    switch (led.ConnectType()) {
      case ctByCOMM: SearchSerialPorts(); break;
      case ctByWifi: SearchNetwork(true); break;
      case ctByServer: SearchServer(); break;
      case ctByTCP:
      case ctByUDP: SearchNetwork(false); break;
    }
  } catch (const Exception& e) {
    failure = e.Message();
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  FinishSearch();
  if (!failure.isEmpty()) FDM.ShowErr(failure);
}

void TDeviceSearch::SearchSerialPorts() {
  TLEDScreenMgr& led = FDM.LED();
  // A list not made for this search may be empty where ports have come since: the ports are probed, all but
  // the first. One made for it was probed just now.
  if (CommNames.isEmpty() && !FCommNamesListed) {
    FOldComm = 1;
    ListCommNames();
  }
  for (int i = 0; i < CommNames.size() && !FDM.IsCancelCheckCOM; ++i) {
    const QString port = CommNames[i];
    CommIndex = i;
    QCoreApplication::processEvents();
    Progress(50 + 10 * i);
    Label2(FDM.Text(QStringLiteral("串口设置界面/检测")) + port + QStringLiteral(" ..."));
    if (StopWhenCancelled()) break;
    if (FDM.ConnectOK(port)) {
      Label1(FDM.Text(QStringLiteral("串口设置界面/已经找到")));
      Label2(PaneCaption());
      if (!FDM.FMultiComm) break;
    }
  }
  StopWhenCancelled();
  Progress(90);
  if (led.FDeviceList.IsEmpty()) return;
  const QString first = led.FDeviceList.Key(0);
  CommIndex = int(CommNames.indexOf(first));
  Label1(FDM.Text(QStringLiteral("串口设置界面/已经找到")));
  if (OnDisplayVersion) OnDisplayVersion(led.FDeviceList.Object(0).FVersion);
  Label2(PaneCaption());
  FOldComm = SerialPortNumber(first);
  led.SetCOMName(first);
}

void TDeviceSearch::SearchNetwork(bool Wifi) {
  TLEDScreenMgr& led = FDM.LED();
  TDeviceList& list = led.FDeviceList;
  const int cardPort = Wifi ? FDM.Ini().ReadInteger(kSetting, QStringLiteral("WifiPort"), 9090) : NetPort;
  const QByteArray request = Wifi ? QByteArrayLiteral("req_search:sn=1,") : QByteArrayLiteral("EASYNET");
  const quint16 searchPort = Wifi ? WifiSearchPort : NetPort;
  const QString localIP = FDM.Text(QStringLiteral("串口设置界面/本地IP")) + QStringLiteral(" :");
  NetPortIP(QString());
  IPList.clear();
  IPIndex = -1;
  uint32_t t = GetTickCount();
  QString lastAddress;
  bool used = false;
  do {
    if (StopWhenCancelled()) break;
    Progress(50);
    NetPortIP(FDM.Text(QStringLiteral("串口设置界面/正在获取本地IP")));
    const QStringList addresses = ListLocalAddresses();
    if (Wifi) list.Clear();
    for (const QString& address : addresses) {
      if (address == QLatin1String("0.0.0.0") || address.startsWith(QLatin1String("169.254"))) continue;
      used = true;
      lastAddress = address;
      TUDPServer& udp = led.UDPServer();
      udp.SetActive(false);
      udp.SetBinding(QHostAddress(address));
      udp.SetActive(true);
      for (const QHostAddress& target : BroadcastAddresses) udp.SendBuffer(target, searchPort, request);
      NetPortIP(localIP + address);
      t = GetTickCount();
      TLEDScreenMgr::Pump([&] { return AnswersExpected > 0 && list.Count() >= AnswersExpected; }, AnswerWaitMs);
      Progress(60);
      if (list.IsEmpty()) continue;
      led.ClientSocket().SetPort(cardPort);
      // Answers that come in while earlier cards are asked join the end of the list.
      for (int i = 0; i < list.Count(); ++i) {
        led.SetActive(false);
        led.ClientSocket().SetHost(list.Object(i).FIp);
        // It answered the search, so it is given the time of any command to answer for its version.
        FDM.ConnectOK(QString(), kReplyWaitMs);
      }
      break;
    }
    if (!used) TLEDScreenMgr::Pump({}, kPassPauseMs);
  } while (!used && GetTickCount() - t <= PassLimitMs);

  // A card whose version could not be read is of no use.
  for (int i = list.Count() - 1; i >= 0; --i) {
    if (list.Object(i).FVersion.isEmpty())
      list.Delete(i);
    else
      IPList << list.Key(i);
  }
  Progress(70);
  if (list.IsEmpty()) return;
  led.SetActive(false);
  led.ClientSocket().SetHost(list.Object(0).FIp);
  // The link goes to the first card, which may take other pictures, and be another model, than the card
  // whose version was read last: the status bar shows the card in use, as after a serial scan.
  led.SetCompress(VersionAcceptsCodedContent(list.Object(0).FVersion));
  if (OnDisplayVersion) OnDisplayVersion(list.Object(0).FVersion);
  IPIndex = 0;
  NetPortIP(localIP + lastAddress);
  Label1(FDM.Text(QStringLiteral("串口设置界面/已经找到")));
  Label2(PaneCaption());
  if (Wifi) {
    FDM.Ini().WriteString(kSetting, QStringLiteral("WifiIp"), led.ClientSocket().Host());
    FDM.Ini().WriteInteger(kSetting, QStringLiteral("WifiPort"), led.ClientSocket().Port());
  }
}

void TDeviceSearch::FinishSearch() {
  FFound = !FDM.LED().FDeviceList.IsEmpty();
  if (!FFound) {
    Label1(FDM.Text(QStringLiteral("串口设置界面/请确认")));
    Label2(FDM.Text(QStringLiteral("串口设置界面/找不到")));
    if (OnStatusPane) OnStatusPane(FDM.Text(QStringLiteral("系统参数/未找到串口设备")));
    if (FBefore) RestoreConnection();
  }
  FBefore.reset();
  FCommNamesListed = false;
  FIsSearching = false;
  FCancelled = false;
  Progress(100);
  if (OnFinished) OnFinished();
}

void TDeviceSearch::RestoreConnection() {
  TLEDScreenMgr& led = FDM.LED();
  TConnection before = std::move(*FBefore);
  // Whatever the search left open or bound is let go; the next command opens the old link again.
  try {
    led.SetActive(false);
    led.UDPServer().SetActive(false);
  } catch (const std::exception& e) {
    DebugPrint("Device search:", QString::fromUtf8(e.what()));
  }
  led.FDeviceList = std::move(before.Devices);
  led.FDeviceMacList = std::move(before.Macs);
  led.SetCOMName(before.COMName);
  led.SetBoundRate(before.BaudRate);
  led.ClientSocket().SetHost(before.Host);
  led.ClientSocket().SetPort(before.Port);
  led.UDPServer().SetBinding(before.Binding, before.BindingPort);
  led.SetCompress(before.Compress);
  // The port list shows the port in use again, so that OK does not store the last one tried.
  PutKnownPortFirst(before.COMName);
  if (!before.COMName.isEmpty()) CommIndex = IndexOfPort(before.COMName);
  FKeptConnection = true;
}

}  // namespace tavrino
