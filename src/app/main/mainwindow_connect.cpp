// The connection side of the main window: the start-up connection, the device search and the
// version display.
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QScopedValueRollback>

#include "app/base/guarded.h"
#include "app/device/device.h"
#include "app/device/devicedialog.h"
#include "app/device/wifiset.h"
#include "app/main/mainwindow.h"
#include "app/main/treenodedata.h"
#include "controls/base/imagelist.h"
#include "controls/composite/treeview.h"
#include "ledscreen/document/screendoc.h"
#include "protocol/base/packstream.h"
#include "platform/system/trace.h"
#include "protocol/connection/devicesearch.h"
#include "protocol/connection/dm.h"
#include "protocol/device/devicepackets.h"

namespace tavrino {
namespace {

const QString kSetting = QStringLiteral("Setting");
const QString kMacList = QStringLiteral("MacList");
constexpr int kImageTick = 11;

// The card the link goes to: its kind and its port or address.
QString CardInUse(TLEDScreenMgr& LED) {
  return QString::number(LED.ConnectType()) + u'|' + (LED.ConnectType() == ctByCOMM ? LED.COMName() : LED.ClientSocket().Host());
}

}  // namespace

void TfmMain::InitConnection() {
  ConnectCard = [](const QString& ACOM) {
    TDM* dm = TDM::Instance();
    // The saved card is given the time of any command to answer: a slow card whose sends succeed would
    // otherwise be shown as not found.
    return dm && dm->ConnectOK(ACOM, kReplyWaitMs);
  };
  if (TDM* dm = TDM::Instance()) {
    QPointer<TfmMain> alive(this);
    dm->LED().OnCardHeard = [alive](bool Answered) {
      if (alive) alive->CardHeard(Answered);
    };
  }
}

void TfmMain::CardHeard(bool Answered) {
  if (FDevicesFinding || FServingOtherCards) return;
  TDM* dm = TDM::Instance();
  if (!dm) return;
  if (!Answered) {
    ShowDeviceStatusText(QStringLiteral("系统参数/未找到串口设备"));
    return;
  }
  if (FDeviceStatusIsVersion) return;
  TLEDScreenMgr& led = dm->LED();
  const QString card = CardInUse(led);
  // The version a search or a connection read for this card, or the one shown of it before it fell silent.
  QString version = FVersionShownCard == card ? FVersionShown : QString();
  const QString address = card.section(u'|', 1);
  const TDeviceList& list = led.FDeviceList;
  for (int i = 0; i < list.Count(); ++i)
    if ((list.Key(i) == address || list.Object(i).FIp == address) &&
        list.Object(i).FVersion.split(u' ', Qt::SkipEmptyParts).size() >= 2)
      version = list.Object(i).FVersion;
  if (version.isEmpty())
    ShowDeviceStatus([] { return QStringLiteral(" "); });
  else
    DisplayVersionToStatusBar(version);
}

void TfmMain::ConnectFromIni() {
  TDM* dm = TDM::Instance();
  if (!dm) return;
  if (!UseSavedConnection()) {
    ShowDeviceStatus([] { return QStringLiteral(" "); });
    IsComBusy = false;
    return;
  }
  ShowDeviceStatusText(QStringLiteral("系统参数/正在获取设备信息"));
  bool connected = false;
  {
    // The link is the start-up connection's until the card answered: a command given meanwhile is
    // told "通讯忙".
    const TLinkHold hold(dm->LED());
    connected = ConnectCard(dm->LED().COMName());
  }
  IsComBusy = false;
  if (connected) {
    ConnectOK = true;  // the version arrives through bus message 3
    return;
  }
  ShowDeviceStatusText(QStringLiteral("系统参数/未找到串口设备"));
  // Closed meanwhile: no search opens behind the closed window.
  if (dm->IsCancelCheckCOM) return;
  if (dm->Ini().ReadBool(kSetting, QStringLiteral("AutoSearch"), false)) btnFindCardClick();
}

bool TfmMain::UseSavedConnection() {
  TDM* dm = TDM::Instance();
  if (!dm) return false;
  IniFile& ini = dm->Ini();
  bool known = false;
  const int type = ini.ReadString(kSetting, QStringLiteral("ConnectType")).trimmed().toInt(&known);
  if (!known || type < ctByCOMM || type > ctByUDP) return false;
  TLEDScreenMgr& led = dm->LED();
  led.SetActive(false);
  // The cards an earlier search listed belong to the connection left behind.
  led.ClearDevicesList();
  led.ClearDeviceMacList();
  led.SetConnectType(TLEDConnectType(type));
  const auto network = [&](const QString& host, int port) {
    led.ClientSocket().SetHost(host);
    led.ClientSocket().SetPort(port);
    // Commands refuse to go out while no device is listed.
    led.FDeviceList.Add(host);
  };
  switch (TLEDConnectType(type)) {
    case ctByCOMM:
      led.SetCOMName(ini.ReadString(kSetting, QStringLiteral("Comm")));
      led.SetBoundRate(SavedBaudRate(ini));
      break;
    case ctByTCP:
    case ctByUDP:
      network(ini.ReadString(kSetting, QStringLiteral("NetPortIP"), QStringLiteral("192.168.1.192")), 120);
      break;
    case ctByWifi:
      network(ini.ReadString(kSetting, QStringLiteral("WifiIp"), QStringLiteral("192.168.2.1")),
              ini.ReadInteger(kSetting, QStringLiteral("WifiPort"), 9090));
      break;
    case ctByServer: break;
  }
  return true;
}

TDeviceSearch& TfmMain::DeviceSearch() {
  if (!FDeviceSearch) {
    FDeviceSearch = std::make_shared<TDeviceSearch>(*TDM::Instance());
    TDeviceSearch& s = *FDeviceSearch;
    s.OnStatusPane = [this](const QString& text) {
      // The search says what it found in the language of the moment; kept by its key, it follows a switch.
      for (const char* path : {"系统参数/正在获取设备信息", "系统参数/未找到串口设备"})
        if (text == LangText(QString::fromUtf8(path))) return ShowDeviceStatusText(QString::fromUtf8(path));
      ShowDeviceStatus([text] { return text; });
    };
    s.StatusPaneCaption = [this] { return StatusPaneCaption(); };
    s.OnDisplayVersion = [this](const QString& v) { DisplayVersionToStatusBar(v); };
    s.LoadFromIni();
  }
  return *FDeviceSearch;
}

TfmDevice& TfmMain::DeviceDialog() {
  DeviceSearch();
  if (!fmDevice) fmDevice = new TfmDevice(FDeviceSearch, this);
  return *fmDevice;
}

void TfmMain::DoSetConnect(bool) {
  TDM* dm = TDM::Instance();
  if (!dm) return;
  // A search empties the device list and re-aims the link: not under another window's command.
  CheckLinkFree();
  TLEDScreenMgr& led = dm->LED();
  // The link in use may be of another kind than the one searched, and the dialog's making sets the kind
  // saved.
  const TLEDConnectType inUse = led.ConnectType();
  // lifetime: the main window lives for the whole run; a device dialog is modal and stays up until its command ends
  TfmDevice& dialog = DeviceDialog();
  if (led.ConnectType() == ctByCOMM && !led.COMName().isEmpty()) dialog.SetOldComm(SerialPortNumber(led.COMName()));
  dialog.Label1->setText(dm->Text(QStringLiteral("串口设置界面/正在查找")));
  dialog.Label2->setText(dm->Text(QStringLiteral("串口设置界面/正在检")));
  // Serial, WiFi and UDP come from the settings; the other kinds keep the dialog's own choice.
  switch (dm->Ini().ReadInteger(kSetting, QStringLiteral("ConnectType"), 0)) {
    case ctByCOMM: dialog.SetConnectType(ctByCOMM); break;
    case ctByWifi: dialog.SetConnectType(ctByWifi); break;
    case ctByUDP: dialog.SetConnectType(ctByUDP); break;
    default: break;
  }
  led.SetConnectType(dialog.CheckedConnectType());
  const bool finding = FDevicesFinding;
  FDevicesFinding = true;
  const std::function<QString()> status = FDeviceStatus;
  const bool answered = FDeviceStatusIsVersion;
  dialog.FindConnect();
  // lifetime: the main window lives for the whole run
  dialog.exec();
  FDevicesFinding = finding;
  // A search that found nothing left the card chosen before: its tick stays, and a card that answered
  // there is shown again.
  const bool kept = DeviceSearch().KeptConnection();
  if (kept) led.SetConnectType(inUse);
  if (kept && answered) ShowDeviceStatus(status, true);
  UpdateDeviceMenu(kept);
}

void TfmMain::SetMenuImage(QAction* Item, int ImageIndex) {
  Item->setProperty("ImageIndex", ImageIndex);
  Item->setIcon(ImageIndex < 0 ? QIcon() : QIcon(QPixmap::fromImage(imgResources->Image(ImageIndex))));
}

void TfmMain::UpdateDeviceMenu(bool KeepChoice) {
  int chosen = 0;
  if (KeepChoice) {
    const QList<QAction*> items = miSelectDevice->actions();
    for (int i = 0; i < items.size(); ++i)
      if (items[i]->property("ImageIndex").toInt() == kImageTick) chosen = i;
  }
  miSelectDevice->menuAction()->setVisible(false);
  miSendAllCommand->setVisible(false);
  miEditDevice->setVisible(false);
  N6->setVisible(false);
  TDM* dm = TDM::Instance();
  if (!dm) return;
  TLEDScreenMgr& led = dm->LED();
  TDeviceList& list = led.FDeviceList;
  if (list.Count() <= 1) return;
  const bool wifi = led.ConnectType() == ctByWifi;
  miSelectDevice->clear();
  miSelectDevice->menuAction()->setVisible(true);
  miSendAllCommand->setVisible(true);
  N6->setVisible(true);
  miEditDevice->setVisible(wifi);
  const QStringList remarks = dm->Ini().ReadSection(kMacList);
  for (int i = 0; i < list.Count(); ++i) {
    TDeveicInfo& info = list.Object(i);
    QString caption = list.Key(i);
    if (wifi) {
      for (const QString& mac : remarks)
        if (mac == info.FMac) info.FName = dm->Ini().ReadString(kMacList, mac);
      caption = info.FName;
    }
    QAction* item = miSelectDevice->addAction(QString(caption).replace(u'&', QStringLiteral("&&")));
    item->setData(caption);
    SetMenuImage(item, i == (chosen < list.Count() ? chosen : 0) ? kImageTick : -1);
    connect(item, &QAction::triggered, this, [this, item] { RunGuarded([this, item] { OnDeviceChange(item); }); });
  }
}

void TfmMain::OnDeviceChange(QAction* Sender) {
  TDM* dm = TDM::Instance();
  if (!dm || !Sender) return;
  // The command running holds its card until it ends.
  CheckLinkFree();
  TLEDScreenMgr& led = dm->LED();
  TDeviceList& list = led.FDeviceList;
  const QString caption = Sender->data().toString();
  // WiFi items show a card's name or remark; the card is found by the last entry of that name.
  int named = -1;
  for (int i = 0; i < list.Count(); ++i)
    if (list.Object(i).FName == caption) named = i;
  const bool wifi = led.ConnectType() == ctByWifi;
  const int index = wifi ? (named < 0 ? -1 : list.IndexOf(list.Object(named).FMac)) : list.IndexOf(caption);
  if (index < 0) return;
  switch (led.ConnectType()) {
    case ctByCOMM: led.SetCOMName(caption); break;
    case ctByTCP:
    case ctByUDP:
      // A connection still open to the previous card would take the next command there.
      led.SetActive(false);
      led.ClientSocket().SetHost(caption);
      break;
    case ctByWifi:
      led.SetActive(false);
      led.ClientSocket().SetHost(list.Object(named).FIp);
      break;
    case ctByServer: break;
  }
  // A card whose version never came says nothing yet: the model, version and effects of the card shown
  // before are not its own.
  const QString version = list.Object(index).FVersion;
  if (version.split(u' ', Qt::SkipEmptyParts).size() < 2)
    ShowNoCardHeard();
  else
    DisplayVersionToStatusBar(version);
  for (QAction* item : miSelectDevice->actions()) SetMenuImage(item, item == Sender ? kImageTick : -1);
}

void TfmMain::mi485NetClick() {
  FbIs485Net = !FbIs485Net;
  const QString mark = QStringLiteral("(for 485)");
  if (FbIs485Net) {
    setWindowTitle(windowTitle() + mark);
    SetMenuImage(mi485Net, kImageTick);
    // Without a selected screen there is no device number to address yet.
    TScreenData* screen = ScreenDataOf(TreeView1->Selected());
    DefaultUserID = screen ? screen->XML()->GetAttribute(dockey::DeviceNO).trimmed().toInt() : 0;
  } else {
    const qsizetype at = windowTitle().indexOf(mark);
    if (at >= 0) setWindowTitle(windowTitle().left(at));
    SetMenuImage(mi485Net, -1);
    DefaultUserID = 0;
  }
  if (TDM* dm = TDM::Instance()) dm->Ini().WriteBool(kSetting, QStringLiteral("Is485Net"), FbIs485Net);
}

void TfmMain::Read485NetSetting() {
  TDMServices* dm = TDMServices::Instance();
  FbIs485Net = dm && dm->Ini().ReadBool(kSetting, QStringLiteral("Is485Net"), false);
  // The caption gains its mark when the captions are loaded.
  SetMenuImage(mi485Net, FbIs485Net ? kImageTick : -1);
}

void TfmMain::RunDeviceDialog(QDialog& Dialog, const std::function<void()>& Prepare) {
  if (FDevicesFinding) return;
  TDM* dm = TDM::Instance();
  if (!dm) return;
  // The dialog closes the link when it closes: it opens only while no command holds it.
  CheckLinkFree();
  TLEDScreenMgr& led = dm->LED();
  const QString host = led.ClientSocket().Host();
  if (Prepare) Prepare();
  // The dialog reports each card's answer itself; the status bar stays with the card in use.
  const QScopedValueRollback<bool> serving(FServingOtherCards, true);
  Dialog.exec();
  led.SetActive(false);
  if (led.ConnectType() == ctByWifi || led.ConnectType() == ctByUDP) led.ClientSocket().SetHost(host);
}

TfmSetWifi& TfmMain::SetWifiDialog() {
  if (!fmSetWifi) fmSetWifi = new TfmSetWifi(this);
  return *fmSetWifi;
}

void TfmMain::mniWifiClick() {
  // Saving closes the link and aims it anew.
  CheckLinkFree();
  // lifetime: the main window lives for the whole run
  if (SetWifiDialog().exec() != QDialog::Accepted) return;
  // What was saved is the connection from now on, not only from the next start. Nothing has been
  // heard from a card there yet: the version of the card left behind is no longer shown.
  if (!UseSavedConnection()) return;
  // Commands go out only to a listed device; the network kinds list their address already.
  TLEDScreenMgr& led = TDM::Instance()->LED();
  if (led.ConnectType() == ctByCOMM) led.FDeviceList.Add(led.COMName());
  ShowNoCardHeard();
  UpdateDeviceMenu();
}

void TfmMain::ShowNoCardHeard() {
  // Pictures go coded only to a card that said it takes them, and its model decides the effects offered.
  if (TDM* dm = TDM::Instance()) dm->LED().SetCompress(false);
  ShowDeviceStatus([] { return QStringLiteral(" "); });
  LoadAnimateTypes(QString());
}

void TfmMain::ShowDeviceStatus(std::function<QString()> Text, bool Version) {
  FDeviceStatus = std::move(Text);
  FDeviceStatusIsVersion = Version;
  SetStatusPaneCaption(FDeviceStatus());
}

void TfmMain::ShowDeviceStatusText(const QString& Path) {
  ShowDeviceStatus([Path] { return LangText(Path); });
}

QString TfmMain::DeviceStatusText() const {
  // Until a connection was tried the status bar says no device was found.
  return FDeviceStatus ? FDeviceStatus() : LangText(QStringLiteral("系统参数/未找到串口设备"));
}

void TfmMain::DisplayVersionToStatusBar(const QString& V) {
  // Pictures go coded only to a card that said it takes them: whatever the card shown before said no
  // longer holds.
  if (TDM* data = TDM::Instance()) data->LED().SetCompress(VersionAcceptsCodedContent(V));
  QStringList tokens = V.split(u' ', Qt::SkipEmptyParts);
  // Fewer than two tokens hold no version at all.
  if (tokens.size() < 2) return;
  QList<uint> bytes;
  for (const QString& t : tokens) {
    bool ok = false;
    const uint b = t.toUInt(&ok, 16);
    if (!ok || b > 0xFF) {
      DebugPrint("Version reply is not hexadecimal:", V);
      return;
    }
    bytes << b;
  }
  // Built again in the language of the moment whenever the captions are.
  const auto text = [](const char* path, const char* fallback) {
    const TDMServices* dm = TDMServices::Instance();
    return dm ? dm->Text(QString::fromUtf8(path)) : QString::fromUtf8(fallback);
  };
  FVersionShown = V;
  if (TDM* data = TDM::Instance()) FVersionShownCard = CardInUse(data->LED());
  if (tokens[0] == QLatin1String("45")) {
    // A text reply: every byte is a character, and a blank parts the model from the version.
    for (int i = 0; i < tokens.size(); ++i) tokens[i] = QChar(char16_t(bytes[i]));
    const qsizetype blank = tokens.indexOf(QStringLiteral(" "));
    // A blank right after the first character leaves nothing between the model and the blank.
    const QString middle = blank < 2 ? QString() : tokens.mid(2, blank - 2).join(QString());
    const QString tail = tokens.mid(blank + 1).join(QString());
    ShowDeviceStatus([text, name = u':' + tokens[0] + tokens[1] + u'-' + middle, tail] {
      return text("系统参数/型号", "型号") + name + text("系统参数/版本", "版本") + u':' + tail;
    }, true);
  } else {
    QStringList digits;
    for (int i = 1; i <= 3 && i < bytes.size(); ++i) digits << QString::number(bytes[i]);
    ShowDeviceStatus([text, card = tokens[0], number = digits.join(u'.')] {
      return text("系统参数/型号", "型号") + QStringLiteral(":EX-") + card + u' ' + text("系统参数/版本", "版本") +
             QStringLiteral(":V ") + number;
    }, true);
  }
  LoadAnimateTypes(tokens[0]);
}


}  // namespace tavrino
