/*
 * Shows the progress of a search for controller cards and stores its outcome in the ini file on
 * OK. FindConnect hands the ticked connection type to the shared TDeviceSearch, locks the inputs
 * and arms the window; a timer tick then starts the search once the window is visible and the link
 * is free. The search reports through callbacks set in the constructor, the last of which,
 * FinishSearch, unlocks the inputs. The hidden radio buttons hold the connection type, and the
 * enabled state of btnOK tells Cancel whether a search is pending.
 */
#include "app/device/device.h"

#include <QProgressBar>
#include <QShowEvent>

#include "app/base/guarded.h"
#include "app/device/formbuild.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/radiogroup.h"
#include "ledscreen/base/eventnotify.h"
#include "platform/base/timer.h"
#include "protocol/connection/devicesearch.h"
#include "protocol/connection/dm.h"

namespace tavrino {
namespace {

const QString kSetting = QStringLiteral("Setting");
constexpr int kSearchTickMs = 1000;
constexpr int kMostDots = 6;

}  // namespace

// FSearch refers to the object that FSearchOwner keeps alive. FSearchOwner is declared first in
// the class and so is initialized first; the parameter Search is already moved from when FSearch
// is bound.
TfmDevice::TfmDevice(std::shared_ptr<TDeviceSearch> Search, QWidget* parent)
    : TDeviceDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FSearchOwner(std::move(Search)),
      FSearch(*FSearchOwner),
      tmrSearch(std::make_unique<TTimer>()),
      Event1(new TEventNotify(this)) {
  setObjectName(QStringLiteral("fmDevice"));
  setFixedSize(360, 140);

  Label1 = MakeLabel(this, "Label1", 20, 14, 320);
  Label2 = MakeLabel(this, "Label2", 20, 40, 320);
  ProgressBar1 = MakeControl<QProgressBar>(this, "ProgressBar1", 20, 68, 320, 18);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setTextVisible(false);
  btnOK = MakeControl<rz::TRzButton>(this, "btnOK", 150, 100, 90, 27);
  btnCancel = MakeControl<rz::TRzButton>(this, "btnCancel", 250, 100, 90, 27);

  // The state of the search: never shown.
  RzRadioGroup1 = MakeControl<rz::TRzRadioGroup>(this, "RzRadioGroup1", 0, 0, 360, 60);
  rzrbComm = MakeControl<rz::TRzRadioButton>(RzRadioGroup1, "rzrbComm", 8, 16, 80, 20);
  rzrbNetPort = MakeControl<rz::TRzRadioButton>(RzRadioGroup1, "rzrbNetPort", 90, 16, 80, 20);
  rzrbNetPortUDP = MakeControl<rz::TRzRadioButton>(RzRadioGroup1, "rzrbNetPortUDP", 180, 16, 80, 20);
  rzrbWifi = MakeControl<rz::TRzRadioButton>(RzRadioGroup1, "rzrbWifi", 8, 36, 80, 20);
  rzrbServer = MakeControl<rz::TRzRadioButton>(RzRadioGroup1, "rzrbServer", 90, 36, 80, 20);
  PageControl1 = MakeControl<rz::TRzPageControl>(this, "PageControl1", 0, 60, 360, 80);
  tsComm = AddHiddenTabPage(PageControl1, "tsComm");
  tsNetPort = AddHiddenTabPage(PageControl1, "tsNetPort");
  tsWifi = AddHiddenTabPage(PageControl1, "tsWifi");
  tsServer = AddHiddenTabPage(PageControl1, "tsServer");
  lbCommName = MakeLabel(tsComm, "lbCommName", 8, 8);
  rzcbCommName = MakeControl<rz::TRzComboBox>(tsComm, "rzcbCommName", 100, 6, 160, 22);
  lbBaudRate = MakeLabel(tsComm, "lbBaudRate", 8, 36);
  rzcbBaudRate = MakeControl<rz::TRzComboBox>(tsComm, "rzcbBaudRate", 100, 34, 160, 22);
  AddBaudRates(rzcbBaudRate);
  lbNetPortIP = MakeLabel(tsNetPort, "lbNetPortIP", 8, 8, 250);
  lbDeviceIP = MakeLabel(tsNetPort, "lbDeviceIP", 8, 36);
  rzcbIPList = MakeControl<rz::TRzComboBox>(tsNetPort, "rzcbIPList", 100, 34, 140, 22);
  btSetIP = MakeControl<rz::TRzButton>(tsNetPort, "btSetIP", 250, 32, 80, 25);
  lbWifiInfo = MakeLabel(tsWifi, "lbWifiInfo", 8, 8, 250);
  btnSearch = MakeControl<rz::TRzButton>(this, "btnSearch", 0, 0, 80, 25);
  rzcAutoSearch = MakeControl<rz::TRzCheckBox>(this, "rzcAutoSearch", 0, 0, 120, 20);
  for (QWidget* w : std::initializer_list<QWidget*>{RzRadioGroup1, PageControl1, btnSearch, rzcAutoSearch}) w->hide();

  tmrSearch->SetEnabled(false);
  tmrSearch->SetInterval(kSearchTickMs);
  tmrSearch->OnTimer = [this] { tmrSearchTimer(); };
  btnOK->OnClick = [this](QObject*) { RunGuarded([this] { btnOKClick(); }); };
  btnCancel->OnClick = [this](QObject*) { RunGuarded([this] { btnCancelClick(); }); };
  // The five buttons share a handler, which asks CheckedConnectType for the tick instead of
  // looking at the sender.
  for (rz::TRzRadioButton* b : {rzrbComm, rzrbNetPort, rzrbWifi, rzrbServer, rzrbNetPortUDP})
    b->OnClick = [this](QObject*) { rzrbCommClick(); };
  Event1->SetOnEventNotify([this](TEventNotify*, int MsgNum, const QVariantList&) {
    if (MsgNum == kMsgLanguageChanged) LoadLanguage();
  });

  // The port list is refreshed with each progress report, so names and selection follow the search
  // while it runs.
  FSearch.OnProgress = [this](int Position) {
    ProgressBar1->setValue(Position);
    ShowCommNames();
  };
  FSearch.OnLabel1 = [this](const QString& s) { Label1->setText(s); };
  FSearch.OnLabel2 = [this](const QString& s) { Label2->setText(s); };
  FSearch.OnNetPortIP = [this](const QString& s) { lbNetPortIP->setText(s); };
  FSearch.OnFinished = [this] { FinishSearch(); };
  // Comes last because it writes to the controls made above.
  FormCreate();
}

// The search is shared and can outlive this window. Its callbacks capture this, so they are
// emptied here; a later report would otherwise reach a destroyed window.
TfmDevice::~TfmDevice() {
  FSearch.OnProgress = {};
  FSearch.OnLabel1 = {};
  FSearch.OnLabel2 = {};
  FSearch.OnNetPortIP = {};
  FSearch.OnFinished = {};
}

void TfmDevice::FormCreate() {
  LoadLanguage();
  SetConnectType(FSearch.LoadFromIni());
  rzcbBaudRate->ForceText(FSearch.BaudRate);
  ShowCommNames();
  // The two labels stay hidden until FindConnect shows them.
  for (QWidget* w : std::initializer_list<QWidget*>{rzrbServer, rzrbNetPort, Label1, Label2}) w->hide();
}

void TfmDevice::LoadLanguage() {
  setWindowTitle(LangText(QStringLiteral("串口设置界面/标题")));
  Label1->setText(LangText(QStringLiteral("串口设置界面/正在查找")));
  Label2->setText(LangText(QStringLiteral("串口设置界面/正在检测")));
  lbCommName->setText(LangText(QStringLiteral("串口设置界面/串口")));
  lbBaudRate->setText(LangText(QStringLiteral("串口设置界面/波特率")));
  btnOK->SetCaption(LangText(QStringLiteral("串口设置界面/确定按钮")));
  btnCancel->SetCaption(LangText(QStringLiteral("串口设置界面/取消按钮")));
  btnSearch->SetCaption(LangText(QStringLiteral("串口设置界面/查找")));
  rzcAutoSearch->SetCaption(LangText(QStringLiteral("串口设置界面/自动查找")));
  rzrbComm->SetCaption(LangText(QStringLiteral("串口设置界面/串口设置")));
  rzrbNetPort->SetCaption(LangText(QStringLiteral("串口设置界面/网口TCP查询")));
  rzrbNetPortUDP->SetCaption(LangText(QStringLiteral("串口设置界面/网口UDP查询")));
  rzrbServer->SetCaption(LangText(QStringLiteral("串口设置界面/连接到服务器")));
  lbNetPortIP->setText(LangText(QStringLiteral("串口设置界面/本地IP")));
  lbDeviceIP->setText(LangText(QStringLiteral("串口设置界面/卡IP")));
  btSetIP->SetCaption(LangText(QStringLiteral("串口设置界面/设置IP")));
}

void TfmDevice::SetOldComm(int Value) { FSearch.SetOldComm(Value); }

void TfmDevice::ShowCommNames() {
  QStringList shown;
  for (int i = 0; i < rzcbCommName->Count(); ++i) shown << rzcbCommName->Item(i);
  // A port renamed in place (an adapter plugged in again) keeps the count: every name is compared.
  if (shown != FSearch.CommNames) {
    rzcbCommName->Clear();
    for (const QString& name : FSearch.CommNames) rzcbCommName->Add(name);
  }
  // Set outside the comparison, so that a changed CommIndex shows even when the names are the
  // same, and the selection returns after Clear().
  rzcbCommName->SetItemIndex(FSearch.CommIndex);
}

void TfmDevice::SetConnectType(TLEDConnectType Type) {
  switch (Type) {
    case ctByCOMM: rzrbComm->SetChecked(true); break;
    case ctByTCP: rzrbNetPort->SetChecked(true); break;
    case ctByWifi: rzrbWifi->SetChecked(true); break;
    case ctByServer: rzrbServer->SetChecked(true); break;
    case ctByUDP: rzrbNetPortUDP->SetChecked(true); break;
  }
  // Called directly, so the page matches the tick without relying on SetChecked to run the click
  // handler.
  rzrbCommClick();
}

// Serial is the fallback: with no button ticked the result is ctByCOMM.
TLEDConnectType TfmDevice::CheckedConnectType() const {
  if (rzrbNetPort->Checked()) return ctByTCP;
  if (rzrbNetPortUDP->Checked()) return ctByUDP;
  if (rzrbWifi->Checked()) return ctByWifi;
  if (rzrbServer->Checked()) return ctByServer;
  return ctByCOMM;
}

void TfmDevice::rzrbCommClick() {
  rz::TRzTabSheet* page = tsComm;
  switch (CheckedConnectType()) {
    case ctByCOMM: page = tsComm; break;
    // Both network types share one page.
    case ctByTCP:
    case ctByUDP: page = tsNetPort; break;
    case ctByWifi: page = tsWifi; break;
    case ctByServer: page = tsServer; break;
  }
  PageControl1->SetActivePage(page);
}

void TfmDevice::SetRadiosEnabled(bool Enabled) {
  for (rz::TRzRadioButton* b : {rzrbComm, rzrbNetPort, rzrbWifi, rzrbNetPortUDP}) b->setEnabled(Enabled);
}

void TfmDevice::FindConnect() {
  Label1->show();
  Label2->show();
  btnSearch->setEnabled(false);
  // Besides blocking OK this marks a search as pending: btnCancelClick reads it to choose between
  // stopping the search and closing the window.
  btnOK->setEnabled(false);
  SetRadiosEnabled(false);
  rzrbServer->setEnabled(false);
  rzcbIPList->setEnabled(false);
  btSetIP->setEnabled(false);
  btnCancel->setEnabled(true);
  FSearch.ConnectType = CheckedConnectType();
  // The rate and the ports as they are now: 通讯设置 or the system may have changed them since.
  FSearch.ReadSettings();
  rzcbBaudRate->ForceText(FSearch.BaudRate);
  ShowCommNames();
  // Allows one search for each FindConnect: the tick that starts the search clears the flag. The
  // timer is enabled last, so the search begins a second later at the earliest.
  FArmed = true;
  FSearch.FindConnect();
  tmrSearch->SetEnabled(true);
}

void TfmDevice::tmrSearchTimer() {
  Label1->setText(LangText(QStringLiteral("串口设置界面/正在查")) + QString(FTimerTag, u'.'));
  Label2->setText(LangText(QStringLiteral("串口设置界面/正在检")));
  // The caption above used the old value, so it shows 0, 1 and so on up to 6 dots, then none
  // again: at 6 the test against kMostDots resets the count, a cycle of seven ticks.
  FTimerTag = FTimerTag >= kMostDots ? 0 : FTimerTag + 1;
  // The captions have moved on by now even if no search starts. The timer stays enabled during a
  // search to keep the dots going, so ticks arriving meanwhile have to be turned away here.
  if (!isVisible() || FSearch.IsSearching() || !FArmed) return;
  // The link may be another window's a while yet: the search waits for a later tick.
  if (TDM* dm = TDM::Instance(); dm && dm->LED().Busy()) return;
  // Cleared before Search(), during which events keep running, so that a tick arriving in the
  // meantime cannot start a second search.
  FArmed = false;
  // The link is the search's until it has finished.
  const TCommand command(*this);
  FSearch.Search();
}

void TfmDevice::FinishSearch() {
  btnCancel->setEnabled(true);
  btnOK->setEnabled(true);
  btnSearch->setEnabled(true);
  SetRadiosEnabled(true);
  tmrSearch->SetEnabled(false);
  FArmed = false;
  rzcbIPList->Clear();
  for (const QString& key : FSearch.IPList) rzcbIPList->Add(key);
  rzcbIPList->SetItemIndex(FSearch.IPIndex);
  // With no address found, both the list and its button stay disabled.
  rzcbIPList->setEnabled(rzcbIPList->Count() > 0);
  btSetIP->setEnabled(rzcbIPList->Count() > 0);
  ShowCommNames();
}

// Serves the Cancel button and, through reject(), the close box and Escape. During a search it
// asks the search to stop and keeps the window open; when idle it closes the window.
void TfmDevice::btnCancelClick() {
  // Read before Cancel(): should that lead to FinishSearch, which enables btnOK, the same press
  // would otherwise also close the window.
  const bool idle = btnOK->isEnabled();
  TDM::Instance()->IsCancelCheckCOM = true;
  FSearch.Cancel();
  btnCancel->setEnabled(false);
  if (!idle) return;
  // Not armed any more: a tick still due finds nothing to start.
  FArmed = false;
  tmrSearch->SetEnabled(false);
  // Enabled again so that the button works the next time the window is shown.
  btnCancel->setEnabled(true);
  // 2 is neither QDialog::Rejected (0) nor QDialog::Accepted (1), so a caller can tell this from
  // OK, which ends with 1.
  done(2);
}

void TfmDevice::btnOKClick() {
  TDM* dm = TDM::Instance();
  IniFile& ini = dm->Ini();
  TLEDScreenMgr& led = dm->LED();
  // Only what the search decided is stored: a search that found nothing leaves what the user saved in
  // 通讯设置, and a network search leaves the serial keys.
  if (FSearch.Found()) {
    // The type comes from the connection manager, which the search has set, not from the radio
    // buttons. It is stored as the enum's number, so existing ini files depend on TLEDConnectType
    // keeping its values.
    ini.WriteString(kSetting, QStringLiteral("ConnectType"), QString::number(int(led.ConnectType())));
    // A serial result writes ConnectType, Comm and BaudRate; a UDP result writes ConnectType and
    // NetPortIP; the other types write ConnectType alone.
    if (led.ConnectType() == ctByCOMM) {
      ini.WriteString(kSetting, QStringLiteral("Comm"), rzcbCommName->Text());
      ini.WriteString(kSetting, QStringLiteral("BaudRate"), rzcbBaudRate->Text());
    }
    if (led.ConnectType() == ctByUDP)
      ini.WriteString(kSetting, QStringLiteral("NetPortIP"), led.ClientSocket().Host());
  }
  // Reached whether or not a card was found: 1 says that OK was pressed, not that the search
  // succeeded.
  done(1);
}

}  // namespace tavrino
