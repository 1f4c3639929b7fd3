// The connection side of the main window: the start-up connection, the device search and the
// version display.
#include <QLabel>

#include "app/main/mainwindow.h"
#include "platform/system/trace.h"
#include "protocol/connection/devicesearch.h"
#include "protocol/connection/dm.h"

namespace tavrino {
namespace {

const QString kSetting = QStringLiteral("Setting");

}  // namespace

void TfmMain::InitConnection() {
  ConnectCard = [](const QString& ACOM) {
    TDM* dm = TDM::Instance();
    return dm && dm->ConnectOK(ACOM);
  };
}

void TfmMain::ConnectFromIni() {
  TDM* dm = TDM::Instance();
  if (!dm) return;
  IniFile& ini = dm->Ini();
  bool known = false;
  const int type = ini.ReadString(kSetting, QStringLiteral("ConnectType")).trimmed().toInt(&known);
  if (!known || type < ctByCOMM || type > ctByUDP) {
    SetStatusPaneCaption(QStringLiteral(" "));
    IsComBusy = false;
    return;
  }
  TLEDScreenMgr& led = dm->LED();
  led.SetConnectType(TLEDConnectType(type));
  SetStatusPaneCaption(dm->Text(QStringLiteral("系统参数/正在获取设备信息")));
  const auto network = [&](const QString& host, int port) {
    led.SetActive(false);
    led.ClientSocket().SetHost(host);
    led.ClientSocket().SetPort(port);
    // Commands refuse to go out while no device is listed.
    led.FDeviceList.Add(host);
  };
  switch (TLEDConnectType(type)) {
    case ctByCOMM:
      led.SetCOMName(ini.ReadString(kSetting, QStringLiteral("Comm")));
      led.SetBoundRate(ini.ReadInteger(kSetting, QStringLiteral("BaudRate"), 0));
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
  const bool connected = ConnectCard(led.COMName());
  IsComBusy = false;
  if (connected) {
    ConnectOK = true;  // the version arrives through bus message 3
    return;
  }
  SetStatusPaneCaption(dm->Text(QStringLiteral("系统参数/未找到串口设备")));
  if (ini.ReadBool(kSetting, QStringLiteral("AutoSearch"), false)) btnFindCardClick();
}

TDeviceSearch& TfmMain::DeviceSearch() {
  if (!FDeviceSearch) {
    FDeviceSearch = std::make_shared<TDeviceSearch>(*TDM::Instance());
    TDeviceSearch& s = *FDeviceSearch;
    s.OnStatusPane = [this](const QString& text) { SetStatusPaneCaption(text); };
    s.StatusPaneCaption = [this] { return StatusPaneCaption(); };
    s.OnDisplayVersion = [this](const QString& v) { DisplayVersionToStatusBar(v); };
    s.LoadFromIni();
  }
  return *FDeviceSearch;
}

void TfmMain::DoSetConnect(bool) {
  TDM* dm = TDM::Instance();
  if (!dm) return;
  TLEDScreenMgr& led = dm->LED();
  TDeviceSearch& search = DeviceSearch();
  if (led.ConnectType() == ctByCOMM && !led.COMName().isEmpty()) search.SetOldComm(SerialPortNumber(led.COMName()));
  // Serial, WiFi and UDP come from the settings; the other kinds keep the search's own choice.
  switch (dm->Ini().ReadInteger(kSetting, QStringLiteral("ConnectType"), 0)) {
    case ctByCOMM: search.ConnectType = ctByCOMM; break;
    case ctByWifi: search.ConnectType = ctByWifi; break;
    case ctByUDP: search.ConnectType = ctByUDP; break;
    default: break;
  }
  led.SetConnectType(search.ConnectType);
  const bool finding = FDevicesFinding;
  FDevicesFinding = true;
  search.FindConnect();
  search.Search();
  FDevicesFinding = finding;
}

void TfmMain::DisplayVersionToStatusBar(const QString& V) {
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
  const TDMServices* dm = TDMServices::Instance();
  const QString model = dm ? dm->Text(QStringLiteral("系统参数/型号")) : QStringLiteral("型号");
  const QString version = dm ? dm->Text(QStringLiteral("系统参数/版本")) : QStringLiteral("版本");
  if (tokens[0] == QLatin1String("45")) {
    // A text reply: every byte is a character, and a blank parts the model from the version.
    for (int i = 0; i < tokens.size(); ++i) tokens[i] = QChar(char16_t(bytes[i]));
    const qsizetype blank = tokens.indexOf(QStringLiteral(" "));
    const QString middle = blank < 0 ? QString() : tokens.mid(2, blank - 2).join(QString());
    const QString tail = tokens.mid(blank + 1).join(QString());
    SetStatusPaneCaption(model + u':' + tokens[0] + tokens[1] + u'-' + middle + version + u':' + tail);
  } else {
    QStringList digits;
    for (int i = 1; i <= 3 && i < bytes.size(); ++i) digits << QString::number(bytes[i]);
    // Bit 0 of the fifth byte: the card takes run-length coded pictures.
    if (bytes.size() > 4)
      if (TDM* data = TDM::Instance()) data->LED().SetCompress((bytes[4] & 1) != 0);
    SetStatusPaneCaption(model + QStringLiteral(":EX-") + tokens[0] + u' ' + version + QStringLiteral(":V ") +
                         digits.join(u'.'));
  }
  LoadAnimateTypes(tokens[0]);
}

void TfmMain::LoadAnimateTypes(const QString& Model) { FCardModel = Model; }

}  // namespace tavrino
