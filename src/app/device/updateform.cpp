#include "app/device/updateform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>

#include "app/base/followlanguage.h"
#include "app/device/formbuild.h"
#include "controls/widgets/button.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/radiogroup.h"
#include "platform/system/filechooser.h"
#include "platform/system/sysinfo.h"
#include "protocol/connection/devicesearch.h"
#include "protocol/connection/dm.h"
#include "protocol/device/updatestream.h"

namespace tavrino {
namespace {

constexpr int kNumberedPorts = 9;

}  // namespace

TfmUpdateForm::TfmUpdateForm(QWidget* parent) : TDeviceDialog(parent) {
  setObjectName(QStringLiteral("fmUpdateForm"));
  setWindowTitle(QStringLiteral("升级控制卡"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  setFixedSize(420, 250);
  ListPorts = ListSerialPorts;

  RzRadioGroup1 = MakeControl<rz::TRzRadioGroup>(this, "RzRadioGroup1", 10, 8, 400, 44);
  rzrbComm = MakeControl<rz::TRzRadioButton>(RzRadioGroup1, "rzrbComm", 16, 14, 120, 20);
  rzrbNetPort = MakeControl<rz::TRzRadioButton>(RzRadioGroup1, "rzrbNetPort", 146, 14, 130, 20);
  rzrbWifi = MakeControl<rz::TRzRadioButton>(RzRadioGroup1, "rzrbWifi", 286, 14, 50, 20);
  rzrbServer = MakeControl<rz::TRzRadioButton>(RzRadioGroup1, "rzrbServer", 340, 14, 56, 20);
  rzrbWifi->SetCaption(QStringLiteral("Wifi"));
  rzrbServer->SetCaption(QStringLiteral("服务器"));
  rzrbWifi->hide();

  PageControl1 = MakeControl<rz::TRzPageControl>(this, "PageControl1", 10, 56, 400, 72);
  TabSheet1 = AddHiddenTabPage(PageControl1, "TabSheet1");
  TabSheet2 = AddHiddenTabPage(PageControl1, "TabSheet2");
  Label3 = MakeLabel(TabSheet1, "Label3", 12, 10, 60);
  lstCOM = MakeControl<rz::TRzComboBox>(TabSheet1, "lstCOM", 80, 8, 110, 22);
  Label8 = MakeLabel(TabSheet1, "Label8", 206, 10, 60);
  cboBoundRate = MakeControl<rz::TRzComboBox>(TabSheet1, "cboBoundRate", 272, 8, 110, 22);
  cboBoundRate->SetStyle(rz::csDropDownList);
  for (const char* rate : {"115200", "57600", "38400", "19200", "9600", "4800", "2400", "1200", "600", "300"})
    cboBoundRate->Add(QLatin1String(rate));
  lbDeviceIP = MakeLabel(TabSheet2, "lbDeviceIP", 12, 10, 60);
  rzcbIPList = MakeControl<rz::TRzComboBox>(TabSheet2, "rzcbIPList", 80, 8, 160, 22);

  Label1 = MakeLabel(this, "Label1", 12, 140, 70);
  Edit1 = MakeControl<rz::TRzEdit>(this, "Edit1", 84, 138, 240, 22);
  SpeedButton3 = MakeControl<rz::TRzButton>(this, "SpeedButton3", 330, 136, 80, 25);
  Panel1 = MakeControl<rz::TRzPanel>(this, "Panel1", 10, 170, 400, 28);
  Panel1->SetBorderOuter(rz::fsLowered);
  Panel1->SetCaption(QStringLiteral("请选择待升级的Bin文件"));
  ProgressBar1 = MakeControl<QProgressBar>(this, "ProgressBar1", 10, 174, 400, 20);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();
  btnUpdate = MakeControl<rz::TRzButton>(this, "btnUpdate", 230, 212, 85, 27);
  RzButton1 = MakeControl<rz::TRzButton>(this, "RzButton1", 325, 212, 85, 27);

  for (rz::TRzRadioButton* b : {rzrbComm, rzrbNetPort, rzrbWifi, rzrbServer})
    b->OnClick = Guarded([this] { rzrbCommClick(); });
  lstCOM->OnChange = Guarded([this] { lstCOMChange(); });
  cboBoundRate->OnChange = Guarded([this] { cboBoundRateChange(); });
  rzcbIPList->OnChange = Guarded([this] { rzcbIPListChange(); });
  connect(Edit1, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { Edit1Change(); }); });
  SpeedButton3->OnClick = Guarded([this] { SpeedButton3Click(); });
  btnUpdate->OnClick = Guarded([this] { btnUpdateClick(); });
  RzButton1->OnClick = Guarded([this] { RzButton1Click(); });

  Event = FollowLanguage(this, [this] { LoadLanguage(); });
  FillCOMList();
  cboBoundRate->SetItemIndex(cboBoundRate->IndexOf(QStringLiteral("57600")));
  rzrbServer->hide();
}

TfmUpdateForm::~TfmUpdateForm() = default;

void TfmUpdateForm::LoadLanguage() {
  const auto text = [](const char* Key) { return LangText(QString::fromUtf8(Key)); };
  setWindowTitle(text("升级界面/标题"));
  Label1->setText(text("升级界面/升级文件按钮"));
  SpeedButton3->SetCaption(text("升级界面/打开按钮"));
  btnUpdate->SetCaption(text("升级界面/执行升级按钮"));
  RzButton1->SetCaption(text("升级界面/取消按钮"));
  Label3->setText(text("串口设置界面/串口"));
  Label8->setText(text("串口设置界面/波特率"));
  rzrbComm->SetCaption(text("串口设置界面/串口设置"));
  rzrbNetPort->SetCaption(text("串口设置界面/网口UDP查询"));
  lbDeviceIP->setText(text("串口设置界面/卡IP"));
}

void TfmUpdateForm::FillCOMList() {
  const QStringList listed = ListPorts ? ListPorts() : QStringList();
  QStringList ports = listed;
  for (int n = 1; n <= kNumberedPorts; ++n) {
    const bool present =
        std::any_of(listed.begin(), listed.end(), [n](const QString& p) { return SerialPortNumber(p, 0) == n; });
    if (!present) ports << SerialPortName(n);
  }
  lstCOM->Clear();
  for (const QString& p : ports) lstCOM->Add(p);
  lstCOM->SetItemIndex(0);
}

void TfmUpdateForm::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) FormShow();
  QDialog::showEvent(event);
}

void TfmUpdateForm::FormShow() {
  // A focused control on the page about to be hidden would hand the focus on to a radio button,
  // which ticks it.
  Edit1->setFocus();
  {
    const QSignalBlocker quiet(Edit1);
    Edit1->clear();
  }
  Panel1->show();
  Panel1->SetCaption(LangText(QStringLiteral("升级界面/升级Bin文件")));
  btnUpdate->setEnabled(false);
  TDM* dm = TDM::Instance();
  if (!dm) return;
  ShowSerialLine(dm->LED());
  // The network page may be chosen whatever the channel is now: it shows the addresses of the moment.
  FillCardIPList();
  switch (TDM::Instance()->LED().ConnectType()) {
    case ctByCOMM:
      rzrbComm->SetChecked(true);
      ShowPage(TabSheet1);
      break;
    case ctByUDP:
      rzrbNetPort->SetChecked(true);
      ShowPage(TabSheet2);
      break;
    default: break;
  }
}

void TfmUpdateForm::ShowSerialLine(const TLEDScreenMgr& Led) {
  // The ports of the moment, and the port and rate the upgrade will use: the manager's, which the
  // device search or an earlier showing may have changed since.
  const QSignalBlocker quietPorts(lstCOM);
  const QSignalBlocker quietRates(cboBoundRate);
  FillCOMList();
  if (Led.COMName().isEmpty()) {
    lstCOM->SetItemIndex(lstCOM->Count() > 0 ? 0 : -1);
  } else {
    if (lstCOM->IndexOf(Led.COMName()) < 0) lstCOM->Insert(0, Led.COMName());
    lstCOM->SetItemIndex(lstCOM->IndexOf(Led.COMName()));
  }
  cboBoundRate->SetItemIndex(cboBoundRate->IndexOf(QString::number(Led.BoundRate())));
}

void TfmUpdateForm::ShowPage(rz::TRzTabSheet* Page) {
  for (rz::TRzTabSheet* p : {TabSheet1, TabSheet2}) p->setVisible(p == Page);
  PageControl1->SetActivePage(Page);
}

void TfmUpdateForm::rzrbCommClick() {
  if (rzrbComm->Checked()) ShowPage(TabSheet1);
  if (rzrbNetPort->Checked()) ShowPage(TabSheet2);
}

void TfmUpdateForm::lstCOMChange() { TDM::Instance()->LED().SetCOMName(lstCOM->Text()); }

void TfmUpdateForm::cboBoundRateChange() {
  bool ok = false;
  const int rate = cboBoundRate->Text().toInt(&ok);
  TDM::Instance()->LED().SetBoundRate(ok ? rate : 0);
}

void TfmUpdateForm::rzcbIPListChange() { TDM::Instance()->LED().ClientSocket().SetHost(rzcbIPList->Text()); }

void TfmUpdateForm::FillCardIPList() {
  TLEDScreenMgr& led = TDM::Instance()->LED();
  rzcbIPList->Clear();
  // Cards found on a serial line have no address.
  for (int i = 0; i < led.FDeviceList.Count(); ++i)
    if (!led.FDeviceList.Object(i).FIp.isEmpty()) rzcbIPList->Add(led.FDeviceList.Object(i).FIp);
  const int current = rzcbIPList->IndexOf(led.ClientSocket().Host());
  // A card address not among the found ones is still where the upgrade goes: it is shown.
  if (current >= 0)
    rzcbIPList->SetItemIndex(current);
  else
    rzcbIPList->ForceText(led.ClientSocket().Host());
}

void TfmUpdateForm::SpeedButton3Click() {
  // Firmware files are kept together: the chooser opens where the last one was chosen, at first at home.
  if (FChooserFolder.isEmpty()) FChooserFolder = QDir::homePath();
  // lifetime: a dialog the main window keeps for the whole run; modal, nothing frees it while the box shows
  const QString file =
      // lifetime: the main window keeps this modal dialog for the whole run
      ChooseFile({TFileDialogKind::fdOpen, QString(), FChooserFolder, QStringLiteral("*.qvt (*.qvt)|*.qvt")});
  if (file.isEmpty()) return;
  FChooserFolder = QFileInfo(file).absolutePath();
  Edit1->setText(file);
}

void TfmUpdateForm::Edit1Change() {
  btnUpdate->setEnabled(false);
  const QFileInfo file(Edit1->text());
  if (!file.isFile()) {
    Panel1->SetCaption(LangText(QStringLiteral("升级界面/升级Bin文件不存在")));
    return;
  }
  // The name the transfer reads the card model from: a name it would refuse is refused here.
  if (TUpdateStream::CardStyleFromFileName(file.fileName())) {
    Panel1->SetCaption(LangText(QStringLiteral("升级界面/Bin文件已准备")));
    btnUpdate->setEnabled(true);
  } else {
    Panel1->SetCaption(LangText(QStringLiteral("升级界面/错误的升级")));
  }
}

void TfmUpdateForm::SetInputEnabled(bool Value) {
  // The pieces go out between the user's events: a port, rate, address or channel changed under them
  // would close the line and leave the card half upgraded.
  for (QWidget* w : std::initializer_list<QWidget*>{btnUpdate, RzButton1, Edit1, SpeedButton3, RzRadioGroup1, PageControl1})
    w->setEnabled(Value);
}

void TfmUpdateForm::RestoreControls() {
  SetInputEnabled(true);
  Panel1->show();
  ProgressBar1->hide();
}

void TfmUpdateForm::btnUpdateClick() {
  // A running upgrade keeps the window open: the card would be left half upgraded.
  // lifetime: the main window keeps this dialog for the whole run; its command keeps it open and unbuilt
  if (!Upgrade()) return;
  // lifetime: a dialog the main window keeps for the whole run; modal, nothing frees it while the box shows
  TDM::Instance()->ShowInfo(LangText(QStringLiteral("升级界面/升级成功")));
  accept();
}

bool TfmUpdateForm::Upgrade() {
  const TCommand command(*this);
  SetInputEnabled(false);
  ProgressBar1->show();
  Panel1->hide();
  ProgressBar1->setRange(0, 0);
  TLEDScreenMgr& led = TDM::Instance()->LED();
  // The channel ticked here is the upgrade's alone: afterwards commands go over the connection in use
  // before, which the device menu and the status bar show.
  struct Restore {
    TfmUpdateForm* Form;
    TLEDScreenMgr& Led;
    TLEDConnectType InUse;
    ~Restore() {
      if (Led.ConnectType() != InUse) {
        // The next command opens the channel in use afresh whatever the close did; nothing may leave here.
        try {
          Led.SetActive(false);
        } catch (const std::exception&) {
        }
        try {
          Led.SetConnectType(InUse);
        } catch (const std::exception&) {
        }
      }
      Form->RestoreControls();
    }
  } restore{this, led, led.ConnectType()};
  if (rzrbComm->Checked()) {
    // The port shown is the port used: a manager that named no port yet takes the one the list shows.
    if (!lstCOM->Text().isEmpty() && lstCOM->Text() != led.COMName()) led.SetCOMName(lstCOM->Text());
    led.SetConnectType(ctByCOMM);
  } else if (rzrbNetPort->Checked())
    led.SetConnectType(ctByUDP);
  return led.UpdateBin(Edit1->text(), [this](int Position, int MaxValue) { ShowUpdateProgress(Position, MaxValue); });
}

void TfmUpdateForm::ShowUpdateProgress(int Position, int MaxValue) {
  if (ProgressBar1->maximum() == 0) ProgressBar1->setMaximum(MaxValue);
  ProgressBar1->setValue(Position);
  QCoreApplication::processEvents();
}

}  // namespace tavrino
