#include "app/device/wifiset.h"

#include <QLabel>
#include <QShowEvent>
#include <QRegularExpression>
#include <QSysInfo>

#include "app/base/guarded.h"
#include "app/device/formbuild.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/radiobutton.h"
#include "ledscreen/base/eventnotify.h"
#include "platform/system/sysinfo.h"
#include "protocol/connection/devicesearch.h"
#include "protocol/connection/dm.h"
#include "protocol/send/udiskexport.h"

namespace tavrino {
namespace {

const QString kSetting = QStringLiteral("Setting");

IniFile& Ini() { return TDM::Instance()->Ini(); }

}  // namespace

TfmSetWifi::TfmSetWifi(QWidget* parent) : TDeviceDialog(parent), EventNotify1(new TEventNotify(this)) {
  setObjectName(QStringLiteral("fmSetWifi"));
  setWindowTitle(QStringLiteral("通讯设置"));
  setFixedSize(390, 300);
  ListLocalAddresses = LocalIPv4Addresses;

  rbCom = MakeControl<rz::TRzRadioButton>(this, "rbCom", 16, 12, 110, 20);
  rbNet = MakeControl<rz::TRzRadioButton>(this, "rbNet", 136, 12, 110, 20);
  rbWifi = MakeControl<rz::TRzRadioButton>(this, "rbWifi", 256, 12, 110, 20);

  PageControl1 = MakeControl<rz::TRzPageControl>(this, "PageControl1", 10, 40, 370, 180);
  tsSetCom = AddHiddenTabPage(PageControl1, "tsSetCom");
  tsSetNet = AddHiddenTabPage(PageControl1, "tsSetNet");
  tsSetWifi = AddHiddenTabPage(PageControl1, "tsSetWifi");

  lblCom = MakeLabel(tsSetCom, "lblCom", 24, 30);
  RzCbCom = MakeControl<rz::TRzComboBox>(tsSetCom, "RzCbCom", 120, 28, 180, 22);
  lblBort = MakeLabel(tsSetCom, "lblBort", 24, 70);
  RzCbRate = MakeControl<rz::TRzComboBox>(tsSetCom, "RzCbRate", 120, 68, 180, 22);
  AddBaudRates(RzCbRate);

  chkSetIp = MakeControl<rz::TRzCheckBox>(tsSetNet, "chkSetIp", 24, 16, 200, 20);
  LbIp = MakeControl<QLabel>(tsSetNet, "LbIp", 24, 50, 320, 20);
  edtNetIp = MakeControl<rz::TRzEdit>(tsSetNet, "edtNetIp", 24, 80, 180, 22);
  RzBtSetIp = MakeControl<rz::TRzButton>(tsSetNet, "RzBtSetIp", 220, 78, 100, 25);

  chkSetWifi = MakeControl<rz::TRzCheckBox>(tsSetWifi, "chkSetWifi", 24, 10, 220, 20);
  chkSetWifi->SetChecked(true);
  lblMode = MakeLabel(tsSetWifi, "lblMode", 24, 42);
  rbAP = MakeControl<rz::TRzRadioButton>(tsSetWifi, "rbAP", 120, 42, 100, 20);
  rbSTA = MakeControl<rz::TRzRadioButton>(tsSetWifi, "rbSTA", 230, 42, 100, 20);
  lblSSID = MakeLabel(tsSetWifi, "lblSSID", 24, 74);
  edtSSID = MakeControl<rz::TRzEdit>(tsSetWifi, "edtSSID", 120, 72, 180, 22);
  lblPsw = MakeLabel(tsSetWifi, "lblPsw", 24, 106);
  edtpw = MakeControl<rz::TRzEdit>(tsSetWifi, "edtpw", 120, 104, 180, 22);
  // The card's address and port stay out of sight; the USB-disk export still carries them.
  lblIP = MakeLabel(tsSetWifi, "lblIP", 24, 138);
  edtIP = MakeControl<rz::TRzEdit>(tsSetWifi, "edtIP", 120, 136, 100, 22);
  lblPort = MakeLabel(tsSetWifi, "lblPort", 230, 138);
  edtPort = MakeControl<rz::TRzEdit>(tsSetWifi, "edtPort", 290, 136, 60, 22);
  RzBtSetWifi = MakeControl<rz::TRzButton>(tsSetWifi, "RzBtSetWifi", 230, 8, 120, 25);
  for (QWidget* w : std::initializer_list<QWidget*>{lblIP, edtIP, lblPort, edtPort, RzBtSetWifi}) w->hide();

  RzCheckbRzCkbAuto = MakeControl<rz::TRzCheckBox>(this, "RzCheckbRzCkbAuto", 16, 232, 200, 20);
  RzBtOK = MakeControl<rz::TRzButton>(this, "RzBtOK", 190, 262, 90, 27);
  RzBtCancel = MakeControl<rz::TRzButton>(this, "RzBtCancel", 290, 262, 90, 27);

  rbCom->OnClick = Guarded([this] { ShowSettingsPage(tsSetCom); });
  rbNet->OnClick = Guarded([this] { ShowSettingsPage(tsSetNet); });
  rbWifi->OnClick = Guarded([this] { ShowSettingsPage(tsSetWifi); });
  rbAP->OnClick = Guarded([this] { rbAPClick(); });
  rbSTA->OnClick = Guarded([this] { rbSTAClick(); });
  chkSetIp->OnClick = Guarded([this] { chkSetIpClick(); });
  chkSetWifi->OnClick = Guarded([this] { chkSetWifiClick(); });
  RzBtSetIp->OnClick = Guarded([this] { RzBtSetIpClick(); });
  RzBtSetWifi->OnClick = Guarded([this] { RzBtSetWifiClick(); });
  RzBtOK->OnClick = Guarded([this] { RzBtOKClick(); });
  RzBtCancel->OnClick = Guarded([this] { RzBtCancelClick(); });
  EventNotify1->SetOnEventNotify([this](TEventNotify*, int MsgNum, const QVariantList&) {
    if (MsgNum == kMsgLanguageChanged) LoadLanguage();
  });

  LoadLanguage();
  ListPorts = ListSerialPorts;
  FillPortList();
  RzCbRate->SetItemIndex(0);
  rbCom->SetChecked(true);
  // The USB-disk export reads the WiFi controls, possibly before the dialog was ever shown.
  ReadIni();
}

TfmSetWifi::~TfmSetWifi() = default;

void TfmSetWifi::LoadLanguage() {
  setWindowTitle(LangText(QStringLiteral("通讯设置界面/标题")));
  rbCom->SetCaption(LangText(QStringLiteral("通讯设置界面/串口设置")));
  rbNet->SetCaption(LangText(QStringLiteral("通讯设置界面/网口设置")));
  rbWifi->SetCaption(LangText(QStringLiteral("通讯设置界面/wifi设置")));
  lblCom->setText(LangText(QStringLiteral("串口设置界面/串口")));
  lblBort->setText(LangText(QStringLiteral("串口设置界面/波特率")));
  LbIp->setText(LangText(QStringLiteral("串口设置界面/本地IP")));
  RzBtSetIp->SetCaption(LangText(QStringLiteral("串口设置界面/设置IP")));
  chkSetIp->SetCaption(LangText(QStringLiteral("串口设置界面/设置IP")));
  chkSetWifi->SetCaption(LangText(QStringLiteral("通讯设置界面/wifi设置")));
  lblMode->setText(LangText(QStringLiteral("通讯设置界面/模式")));
  rbSTA->SetCaption(LangText(QStringLiteral("通讯设置界面/STA模式")));
  rbAP->SetCaption(LangText(QStringLiteral("通讯设置界面/AP模式")));
  lblSSID->setText(LangText(QStringLiteral("通讯设置界面/SSID")));
  lblPsw->setText(LangText(QStringLiteral("通讯设置界面/密码")));
  lblIP->setText(LangText(QStringLiteral("通讯设置界面/IP")));
  lblPort->setText(LangText(QStringLiteral("通讯设置界面/端口")));
  RzCheckbRzCkbAuto->SetCaption(LangText(QStringLiteral("通讯设置界面/启动时自动查屏")));
  RzBtOK->SetCaption(LangText(QStringLiteral("通讯设置界面/保存参数")));
  RzBtCancel->SetCaption(LangText(QStringLiteral("通讯设置界面/取消")));
}

void TfmSetWifi::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (Opening(event)) RunGuarded([this] { FormShow(); });
}

void TfmSetWifi::FillPortList() {
  RzCbCom->Clear();
  for (const QString& port : ListPorts()) RzCbCom->Add(port);
  RzCbCom->SetItemIndex(RzCbCom->Count() > 0 ? 0 : -1);
}

void TfmSetWifi::FormShow() {
  // Ports plugged in or out since the last showing.
  FillPortList();
  ReadIni();
  // The computer's name until an address is found: an address listed at an earlier showing that the
  // computer no longer has is no duplicate.
  str = QSysInfo::machineHostName();
  LbIp->setText(LangText(QStringLiteral("串口设置界面/正在获取本地IP")));
  for (const QString& address : ListLocalAddresses()) {
    str = address;
    if (address != QLatin1String("0.0.0.0") && !address.startsWith(QLatin1String("169.254")))
      LbIp->setText(LangText(QStringLiteral("串口设置界面/本地IP")) + QStringLiteral(" :") + address);
  }
  chkSetIpClick();
  // The card's address and port are laid out hidden at every showing: one refused at an earlier showing
  // came into sight only to be mended there.
  for (QWidget* w : std::initializer_list<QWidget*>{lblIP, edtIP, lblPort, edtPort}) w->hide();
  // The WiFi fields are in sight at every showing, as at the first: unticking them only hid them then.
  chkSetWifi->SetChecked(true);
  chkSetWifiClick();
}

void TfmSetWifi::ReadIni() {
  IniFile& ini = Ini();
  const auto tick = [](rz::TRzRadioButton* Button, const std::function<void()>& Click) {
    Button->SetChecked(true);
    Click();  // also when it was ticked already
  };
  switch (ini.ReadInteger(kSetting, QStringLiteral("ConnectType"), 0)) {
    case 0: tick(rbCom, [this] { ShowSettingsPage(tsSetCom); }); break;
    case 2: tick(rbWifi, [this] { ShowSettingsPage(tsSetWifi); }); break;
    case 4: tick(rbNet, [this] { ShowSettingsPage(tsSetNet); }); break;
    default: break;
  }
  // As saved: a port that is gone is not completed into another that begins alike ("/dev/ttyS1" into
  // "/dev/ttyS10"), which OK would then store.
  RzCbCom->ForceText(ini.ReadString(kSetting, QStringLiteral("Comm")));
  // The rate the saved connection runs at, whatever text an older save left.
  RzCbRate->ForceText(QString::number(SavedBaudRate(ini)));
  edtNetIp->SetText(ini.ReadString(kSetting, QStringLiteral("NetPortIP")));
  // A stored card address is shown: the tick that shows it is on; without one it is off, whatever was
  // ticked at an earlier showing that was cancelled.
  chkSetIp->SetChecked(!edtNetIp->Text().isEmpty());
  const TWifiSettings defaults;
  switch (ini.ReadInteger(kSetting, QStringLiteral("WifiMode"), 0)) {
    case 0: tick(rbAP, [this] { rbAPClick(); }); break;
    case 1: tick(rbSTA, [this] { rbSTAClick(); }); break;
    default: break;
  }
  edtSSID->SetText(ini.ReadString(kSetting, QStringLiteral("WifiSSID"), defaults.SSID));
  edtpw->SetText(ini.ReadString(kSetting, QStringLiteral("WifiPw"), defaults.PW));
  edtIP->SetText(ini.ReadString(kSetting, QStringLiteral("WifiIp"), defaults.IP));
  edtPort->SetText(QString::number(ini.ReadInteger(kSetting, QStringLiteral("WifiPort"), defaults.Port)));
  RzCheckbRzCkbAuto->SetChecked(ini.ReadBool(kSetting, QStringLiteral("AutoSearch"), false));
}

int TfmSetWifi::WifiMode() const { return rbSTA->Checked() ? 1 : 0; }

bool TfmSetWifi::PortValid() const {
  bool ok = false;
  const int port = edtPort->Text().trimmed().toInt(&ok);
  if (ok && port >= 0 && port <= 0xFFFF) return true;
  TDM::Instance()->ShowErr(LangText(QStringLiteral("通讯设置界面/端口无效")));
  return false;
}

bool TfmSetWifi::RateValid() const {
  if (BaudRateOf(RzCbRate->Text())) return true;
  TDM::Instance()->ShowErr(LangText(QStringLiteral("通讯设置界面/波特率无效")));
  return false;
}

void TfmSetWifi::WriteIni() {
  IniFile& ini = Ini();
  if (rbAP->Checked() || rbSTA->Checked()) ini.WriteInteger(kSetting, QStringLiteral("WifiMode"), WifiMode());
  ini.WriteString(kSetting, QStringLiteral("WifiSSID"), edtSSID->Text());
  ini.WriteString(kSetting, QStringLiteral("WifiPw"), edtpw->Text());
  ini.WriteString(kSetting, QStringLiteral("WifiIp"), edtIP->Text());
  ini.WriteInteger(kSetting, QStringLiteral("WifiPort"), edtPort->Text().trimmed().toInt());
}

bool TfmSetWifi::CardAddressValid(rz::TRzEdit* Edit) {
  const QString ip = Edit->Text().trimmed();
  Edit->SetText(ip);
  if (ip != str && IsValidIPv4(ip)) return true;
  TDM::Instance()->ShowInfo(LangText(QStringLiteral("串口设置界面/IP重复")));
  return false;
}

void TfmSetWifi::ShowRefused(QWidget* Field) {
  if (Field == RzCbRate) {
    // On the serial page, which is the one shown while serial is chosen.
  } else if (Field == edtNetIp) {
    chkSetIp->SetChecked(true);
    chkSetIpClick();
  } else {
    // The WiFi address and port are laid out hidden; the one refused comes into sight to be mended.
    (Field == edtIP ? lblIP : lblPort)->show();
    auto* edit = static_cast<rz::TRzEdit*>(Field);
    edit->setEnabled(true);
    edit->SetColor(clWindow);
  }
  Field->show();
  Field->setFocus();
}

void TfmSetWifi::RzBtOKClick() {
  // A bad address or port would be stored silently and make every later send fail: nothing is stored.
  // Only what the chosen connection uses is checked (STA mode has no card address of its own).
  QWidget* refused = nullptr;
  // lifetime: the main window keeps this modal dialog for the whole run
  if (rbCom->Checked() && !RateValid()) refused = RzCbRate;
  // lifetime: the main window keeps this modal dialog for the whole run
  if (rbNet->Checked() && !CardAddressValid(edtNetIp)) refused = edtNetIp;
  if (rbWifi->Checked()) {
    // lifetime: the main window keeps this modal dialog for the whole run
    if (!rbSTA->Checked() && !CardAddressValid(edtIP))
      refused = edtIP;
    // lifetime: the main window keeps this modal dialog for the whole run
    else if (!PortValid())
      refused = edtPort;
  }
  if (refused) return ShowRefused(refused);
  IniFile& ini = Ini();
  if (rbCom->Checked()) {
    ini.WriteString(kSetting, QStringLiteral("ConnectType"), QStringLiteral("0"));
    ini.WriteString(kSetting, QStringLiteral("Comm"), RzCbCom->Text());
    ini.WriteString(kSetting, QStringLiteral("BaudRate"), QString::number(*BaudRateOf(RzCbRate->Text())));
  } else if (rbNet->Checked()) {
    ini.WriteString(kSetting, QStringLiteral("ConnectType"), QStringLiteral("4"));
    ini.WriteString(kSetting, QStringLiteral("NetPortIP"), edtNetIp->Text());
  } else if (rbWifi->Checked()) {
    ini.WriteString(kSetting, QStringLiteral("ConnectType"), QStringLiteral("2"));
    WriteIni();
  }
  ini.WriteBool(kSetting, QStringLiteral("AutoSearch"), RzCheckbRzCkbAuto->Checked());
  // The stored settings take effect at the next start-up connection.
  TDM::Instance()->LED().SetActive(false);
  accept();
}

bool TfmSetWifi::IsValidIPv4(const QString& Text) {
  static const QRegularExpression separators(QStringLiteral("[. ]"));
  const QStringList parts = Text.split(separators);
  if (parts.size() != 4) return false;
  for (const QString& part : parts) {
    bool ok = false;
    const int value = part.toInt(&ok);
    if (!ok || value < 0 || value > 255) return false;
  }
  return true;
}

void TfmSetWifi::RzBtSetIpClick() {
  // lifetime: the main window keeps this modal dialog for the whole run
  if (!CardAddressValid(edtNetIp)) return;
  const QString ip = edtNetIp->Text();
  TDM* dm = TDM::Instance();
  {
    const TCommand command(*this);
    if (!dm->LED().SetPortIP(ip)) return;
    dm->LED().ClientSocket().SetHost(ip);
  }
  dm->ShowInfo(LangText(QStringLiteral("包返回信息/命令执行成功")));
}

void TfmSetWifi::RzBtSetWifiClick() {
  // lifetime: the main window keeps this modal dialog for the whole run
  if (!PortValid()) return;
  TWifiSettings wifi;
  wifi.Mode = WifiMode();
  wifi.SSID = edtSSID->Text();
  wifi.PW = edtpw->Text();
  wifi.IP = edtIP->Text();
  wifi.Port = edtPort->Text().trimmed().toInt();
  {
    const TCommand command(*this);
    SendWifiCommand(TDM::Instance()->LED(), wifi);
  }
  WriteIni();
}

void TfmSetWifi::rbAPClick() {
  if (!rbAP->Checked()) return;
  edtIP->setEnabled(true);
  edtIP->SetColor(clWindow);
  edtPort->setEnabled(false);
  edtPort->SetColor(clBtnFace);
}

void TfmSetWifi::rbSTAClick() {
  if (!rbSTA->Checked()) return;
  edtIP->setEnabled(false);
  edtIP->SetColor(clBtnFace);
  edtPort->setEnabled(false);
  edtPort->SetColor(clBtnFace);
}

void TfmSetWifi::chkSetIpClick() {
  const bool on = chkSetIp->Checked();
  for (QWidget* w : std::initializer_list<QWidget*>{LbIp, edtNetIp, RzBtSetIp}) w->setVisible(on);
}

void TfmSetWifi::chkSetWifiClick() {
  const bool on = chkSetWifi->Checked();
  for (QWidget* w : std::initializer_list<QWidget*>{lblMode, rbSTA, rbAP, lblSSID, lblPsw, edtSSID, edtpw})
    w->setVisible(on);
}

void TfmSetWifi::ShowSettingsPage(rz::TRzTabSheet* Page) {
  for (rz::TRzTabSheet* p : {tsSetCom, tsSetNet, tsSetWifi}) p->setVisible(p == Page);
  PageControl1->SetActivePage(Page);
}

}  // namespace tavrino
