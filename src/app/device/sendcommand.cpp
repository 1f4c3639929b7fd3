#include "app/device/sendcommand.h"

#include <QShowEvent>
#include <exception>

#include "app/base/captionfit.h"
#include "app/base/followlanguage.h"
#include "app/base/guarded.h"
#include "app/device/formbuild.h"
#include "app/device/progressshow.h"
#include "controls/composite/checktree.h"
#include "controls/widgets/button.h"
#include "platform/system/messagebox.h"
#include "protocol/connection/dm.h"
#include "protocol/send/udiskexport.h"

namespace tavrino {
namespace {

const QString kMacList = QStringLiteral("MacList");
constexpr int kImageRoot = 16, kImageCard = 0;

}  // namespace

TfmSendCommand::TfmSendCommand(QWidget* parent) : TDeviceDialog(parent) {
  setObjectName(QStringLiteral("fmSendCommand"));
  setWindowTitle(QStringLiteral("群发指令"));
  setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
  setFixedSize(380, 262);

  rzctDevices = MakeCheckTree(this, "rzctDevices", 10, 10, 250, 242, false);
  btScreenParam = MakeControl<rz::TRzButton>(this, "btScreenParam", 274, 10, 96, 27);
  btTiming = MakeControl<rz::TRzButton>(this, "btTiming", 274, 46, 96, 27);
  btClearScreen = MakeControl<rz::TRzButton>(this, "btClearScreen", 274, 82, 96, 27);
  btStateSet = MakeControl<rz::TRzButton>(this, "btStateSet", 274, 118, 96, 27);
  btLightSet = MakeControl<rz::TRzButton>(this, "btLightSet", 274, 154, 96, 27);
  btScreenParam->SetCaption(QStringLiteral("设置屏参"));
  btTiming->SetCaption(QStringLiteral("校时"));
  btClearScreen->SetCaption(QStringLiteral("清屏"));
  btStateSet->SetCaption(QStringLiteral("定时开关机"));
  btLightSet->SetCaption(QStringLiteral("亮度设置"));

  btScreenParam->OnClick = Guarded([this] { SendCommend(cmdScreenParam); });
  btTiming->OnClick = Guarded([this] { SendCommend(cmdTiming); });
  btClearScreen->OnClick = Guarded([this] { SendCommend(cmdClearScreen); });
  btStateSet->OnClick = Guarded([this] { SendCommend(cmdStateSet); });
  btLightSet->OnClick = Guarded([this] { SendCommend(cmdLightSet); });

  EventNotify1 = FollowLanguage(this, [this] { LoadLanguage(); });
}

TfmSendCommand::~TfmSendCommand() = default;

void TfmSendCommand::LoadLanguage() {
  setWindowTitle(LangText(QStringLiteral("菜单/群发指令")));
  btScreenParam->SetCaption(LangText(QStringLiteral("保存到U盘界面/屏参")));
  btLightSet->SetCaption(LangText(QStringLiteral("保存到U盘界面/亮度设置")));
  btStateSet->SetCaption(LangText(QStringLiteral("保存到U盘界面/定时开关机")));
  btTiming->SetCaption(LangText(QStringLiteral("保存到U盘界面/校时")));
  btClearScreen->SetCaption(LangText(QStringLiteral("保存到U盘界面/节目清除")));
  // The buttons share the width of the longest caption; the dialog grows with them.
  int buttons = 96;
  for (rz::TRzButton* b : {btScreenParam, btTiming, btClearScreen, btStateSet, btLightSet}) {
    FitCaption(b, buttons);
    buttons = b->width();
  }
  for (rz::TRzButton* b : {btScreenParam, btTiming, btClearScreen, btStateSet, btLightSet}) b->resize(buttons, b->height());
  setFixedSize(btScreenParam->x() + buttons + 10, height());
}

void TfmSendCommand::showEvent(QShowEvent* event) {
  // lifetime: the main window keeps this dialog for the whole run; its command keeps it open and unbuilt
  if (Opening(event)) RunGuarded([this] { FormShow(); });
  QDialog::showEvent(event);
}

void TfmSendCommand::FormShow() {
  // The settings commands are built from the screen's document.
  for (rz::TRzButton* b : {btScreenParam, btStateSet, btLightSet}) b->setEnabled(bool(ScreenXML));
  rz::TTreeNodes& items = rzctDevices->Items();
  items.Clear();
  rzctDevices->SetImages(TreeImages);
  TDM* dm = TDM::Instance();
  if (!dm) return;
  TLEDScreenMgr& led = dm->LED();
  TDeviceList& list = led.FDeviceList;
  const QStringList notes = dm->Ini().ReadSection(kMacList);
  items.BeginUpdate();
  rz::TTreeNode* root = items.AddChild(nullptr, LangText(QStringLiteral("发送节目界面/节目根结点")));
  root->SetImageIndex(kImageRoot);
  root->SetSelectedIndex(kImageRoot);
  const QString inUse = led.ConnectType() == ctByCOMM ? led.COMName() : led.ClientSocket().Host();
  rz::TTreeNode* selected = root;
  for (int i = 0; i < list.Count(); ++i) {
    TDeveicInfo& info = list.Object(i);
    for (const QString& mac : notes)
      if (mac == info.FMac) info.FName = dm->Ini().ReadString(kMacList, mac);
    // Serial entries carry no name: the port stands for the card.
    rz::TTreeNode* card = items.AddChild(root, info.FName.isEmpty() ? list.Key(i) : info.FName);
    card->SetImageIndex(kImageCard);
    card->SetSelectedIndex(kImageCard);
    // WiFi cards are listed by their identity, and the link knows their address.
    if (selected == root && (list.Key(i) == inUse || (led.ConnectType() == ctByWifi && info.FIp == inUse)))
      selected = card;
  }
  items.EndUpdate();
  root->Expand(false);
  rzctDevices->SetSelected(selected);
  rzctDevices->SetAllNodes(rz::csChecked);
}

bool TfmSendCommand::HasTickedDevice() {
  rz::TTreeNode* root = rzctDevices->Items().GetFirstNode();
  for (int i = 0; root && i < root->Count(); ++i)
    if (root->Item(i)->StateIndex() == rz::csChecked) return true;
  if (TDM* dm = TDM::Instance()) dm->ShowAlert(LangText(QStringLiteral("添加设备备注界面/请选择一个设备")));
  return false;
}

void TfmSendCommand::SelectCard(int Index) {
  TLEDScreenMgr& led = TDM::Instance()->LED();
  TDeviceList& list = led.FDeviceList;
  if (Index < 0 || Index >= list.Count()) return;
  const TDeveicInfo& info = list.Object(Index);
  switch (led.ConnectType()) {
    case ctByCOMM: led.SetCOMName(list.Key(Index)); break;
    case ctByTCP:
    case ctByUDP:
    case ctByWifi:
      // A connection still open to the previous card would take this card's command there.
      led.SetActive(false);
      led.ClientSocket().SetHost(info.FIp.isEmpty() ? list.Key(Index) : info.FIp);
      break;
    case ctByServer: break;
  }
}

void TfmSendCommand::RunCommand(int ACmd) {
  TLEDScreenMgr& led = TDM::Instance()->LED();
  switch (ACmd) {
    case cmdScreenParam: SendScreenParamCommand(led, ScreenXML); break;
    case cmdTiming: SendTimeCommand(led, Now()); break;
    case cmdClearScreen: led.ClearScreen(); break;
    case cmdStateSet: SendSwitchScreenCommand(led, ScreenXML, false, Now()); break;
    case cmdLightSet: SendLightCommand(led, ScreenXML, false, Now()); break;
    default: break;
  }
}

TfmProgressShow& TfmSendCommand::BusyWindow() {
  if (ProgressShow) return *ProgressShow;
  if (!FOwnProgress) FOwnProgress = std::make_unique<TfmProgressShow>();
  return *FOwnProgress;
}

void TfmSendCommand::SendCommend(int ACmd) {
  TDM* dm = TDM::Instance();
  if (!dm || ACmd < cmdScreenParam || ACmd > cmdLightSet) return;
  // lifetime: the main window keeps this modal dialog for the whole run
  if (!HasTickedDevice()) return;
  const bool needsScreen = ACmd == cmdScreenParam || ACmd == cmdStateSet || ACmd == cmdLightSet;
  if (needsScreen && !ScreenXML) return;
  QString log;
  bool failed = false;
  {
    // The link is the command's until every ticked card is served and the link points back.
    const TDeviceDialog::TCommand command(*this);
    setEnabled(false);
    TfmProgressShow& busy = BusyWindow();
    busy.ShowOver(parentWidget() ? parentWidget()->window() : this);
    // The cards are reached one after another; afterwards the link points at the card it pointed at
    // before, the one the device menu shows, not at the last card served.
    TLEDScreenMgr& led = dm->LED();
    struct TRestore {
      TfmSendCommand* Form;
      TfmProgressShow& Busy;
      TLEDScreenMgr& LED;
      const QString COMName, Host;
      ~TRestore() {
        try {
          if (LED.ConnectType() == ctByCOMM) {
            LED.SetCOMName(COMName);
          } else if (LED.ClientSocket().Host() != Host) {
            try {
              LED.SetActive(false);
            } catch (const std::exception&) {
            }
            LED.ClientSocket().SetHost(Host);
          }
        } catch (const std::exception&) {
          // Nothing waits any more: the link lets itself be re-aimed. Nothing may leave a destructor.
        }
        Busy.hide();
        Form->setEnabled(true);
      }
    } restore{this, busy, led, led.COMName(), led.ClientSocket().Host()};
    rz::TTreeNode* root = rzctDevices->Items().GetFirstNode();
    for (int i = 0; root && i < root->Count(); ++i) {
      rz::TTreeNode* card = root->Item(i);
      if (card->StateIndex() != rz::csChecked) continue;
      log += card->Text() + u':';
      try {
        SelectCard(i);
        RunCommand(ACmd);
        log += LangText(QStringLiteral("包返回信息/命令执行成功"));
      } catch (const std::exception& e) {
        failed = true;
        log += QString::fromUtf8(e.what());
      }
      log += QStringLiteral("\r\n");
    }
  }
  if (failed)
    ShowMessage(TMsgKind::mkInfo, QString(), log);
  else
    // In the language of the moment: it may have been switched while the cards were served.
    dm->ShowInfo(LangText(QStringLiteral("包返回信息/命令执行成功")));
}

}  // namespace tavrino
