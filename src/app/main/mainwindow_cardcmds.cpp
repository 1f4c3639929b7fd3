// The main window's direct card commands, the single-program send of the tree's popup, and the
// multi-card send, remarks, switch-page and release-notes dialogs.
#include <QAction>
#include <QScopedValueRollback>

#include "app/base/guarded.h"
#include "app/device/autopoweroff.h"
#include "app/device/devicedialog.h"
#include "app/device/editdevice.h"
#include "app/device/lightset.h"
#include "app/device/progressshow.h"
#include "app/device/sendprogram.h"
#include "app/device/switchpage.h"
#include "app/base/messageboxes.h"
#include "app/main/mainwindow.h"
#include "app/main/treenodedata.h"
#include "controls/composite/toolbar.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/bitbtn.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/spinedit.h"
#include "controls/widgets/toolbutton.h"
#include "protocol/base/waitctrl.h"
#include "protocol/connection/dm.h"
#include "protocol/send/sendprogram.h"
#include "protocol/send/udiskexport.h"

namespace tavrino {

void TfmMain::InitCardCommands() {
  const auto item = [this](QAction* Item, std::function<void()> Action) {
    connect(Item, &QAction::triggered, this, [Action] { RunGuarded(Action); });
  };
  const auto button = [](rz::TRzButton* Button, std::function<void()> Action) {
    Button->OnClick = [Action](QObject*) { RunGuarded(Action); };
  };
  const auto command = [this](void (TLEDScreenMgr::*Command)()) {
    return [this, Command] { RunCardCommand([Command](TLEDScreenMgr& LED) { (LED.*Command)(); }); };
  };
  item(N8, command(&TLEDScreenMgr::OpenScreen));
  button(RzButton5, command(&TLEDScreenMgr::OpenScreen));
  item(N9, command(&TLEDScreenMgr::CloseScreen));
  button(RzButton6, command(&TLEDScreenMgr::CloseScreen));
  item(C1, command(&TLEDScreenMgr::ClearScreen));
  item(N11, command(&TLEDScreenMgr::DeleteAllProgram));
  item(N12, command(&TLEDScreenMgr::DeleteInsertProgram));
  item(N22, command(&TLEDScreenMgr::DeleteWarnProgram));
  item(N24, [this] { N24Click(); });
  rztbTiming->OnClick = [this](QObject*) { RunGuarded([this] { rztbTimingClick(); }); };
  rztbClear->OnClick = [this](QObject*) { RunGuarded([this] { rztbClearClick(); }); };
  button(RzButton4, [this] { RzButton4Click(); });
  button(RzButton3, [this] { RzButton3Click(); });
  button(RzBitBtn2, [this] { RzBitBtn2Click(); });
  button(RzBitBtn3, [this] { RzBitBtn3Click(); });
  button(RzBitBtn1, [this] { N3->trigger(); });
  item(N27, [this] { N27Click(); });
  item(N25, [this] { N25Click(); });
  item(N6, [this] { N6Click(); });
  item(miEditDevice, [this] { miEditDeviceClick(); });
  item(miN32, [this] { miN32Click(); });
  item(miN31, [this] { miN31Click(); });
  if (TDMServices* dm = TDMServices::Instance())
    miN32->setVisible(dm->Ini().ReadBool(QStringLiteral("Setting"), QStringLiteral("CommandPage"), false));
}

void TfmMain::RunCardCommand(const std::function<void(TLEDScreenMgr& LED)>& Command) {
  TDM* dm = TDM::Instance();
  if (!dm) return;
  {
    // The link is the command's until its card answered: another command, a search or another card
    // chosen meanwhile is told "通讯忙".
    const TLinkHold hold(dm->LED());
    const auto busy = StartWaitCtrl(TreeView1);
    Command(dm->LED());
  }
  // Stopped by the close: the card's answer never came, so nothing is said of it.
  if (dm->LED().Aborted()) return;
  dm->ShowInfo(LangText(QStringLiteral("包返回信息/命令执行成功")));
}

void TfmMain::N24Click() {
  RunCardCommand([this](TLEDScreenMgr& LED) { LED.SetTime(Sender().Now()); });
}

void TfmMain::rztbTimingClick() {
  if (FDevicesFinding) return;
  N24Click();
}

void TfmMain::rztbClearClick() {
  if (FDevicesFinding) return;
  C1->trigger();
}

void TfmMain::RzButton3Click() {
  CheckLinkFree();
  const auto busy = StartWaitCtrl(RzButton3, LangText(QStringLiteral("包返回信息/执行中")));
  const IFreeNode screen = ScreenDocument();
  if (!screen) return;
  // lifetime: the main window lives for the whole run; a device dialog is modal and stays up until its command ends
  TfmLightSet& dialog = LightSetDialog();
  dialog.FN = screen;
  dialog.InitData();
  {
    // The button stays busy until the dialog closes; the dialog itself waits for the user.
    const TUserWaitArrow arrow;
    ShowDialog(&dialog);
  }
  // The dialog writes the screen's document: the screen page shows what it wrote.
  LoadScreenPageSettings(screen);
}

void TfmMain::RzBitBtn2Click() {
  if (!TreeView1->Selected()) return;
  CheckLinkFree();
  // lifetime: the main window lives for the whole run; a device dialog is modal and stays up until its command ends
  TfmLightSet& dialog = LightSetDialog();
  const IFreeNode screen = ScreenDocument();
  dialog.FN = screen;
  dialog.InitData();
  ShowDialog(&dialog);
  LoadScreenPageSettings(screen);
}

void TfmMain::RzBitBtn3Click() {
  if (!TreeView1->Selected()) return;
  CheckLinkFree();
  // lifetime: the main window lives for the whole run; a device dialog is modal and stays up until its command ends
  TfmAutoPowerOff& dialog = AutoPowerOffDialog();
  const IFreeNode screen = ScreenDocument();
  dialog.FN = screen;
  dialog.InitData();
  ShowDialog(&dialog);
  LoadScreenPageSettings(screen);
}

void TfmMain::N27Click() {
  TScreenData* screen = ScreenDataOf(TreeView1->Selected());
  TDM* dm = TDM::Instance();
  if (!screen || !dm) return;
  {
    const TLinkHold hold(dm->LED());
    SendScreenParamCommand(dm->LED(), screen->XML());
  }
  if (dm->LED().Aborted()) return;
  dm->ShowInfo(LangText(QStringLiteral("显示屏编辑界面/屏参设置成功")));
}

void TfmMain::N25Click() {
  rz::TTreeNode* node = TreeView1->Selected();
  TDM* dm = TDM::Instance();
  // The popup offers it on program nodes only.
  if (!node || node->Level() != 1 || !dm) return;
  // The link is this send's until its end frame went.
  const TLinkHold hold(dm->LED());
  setEnabled(false);
  TfmProgressShow& progress = ProgressShow();
  progress.ShowOver(this);
  const auto finish = [this, &progress] {
    progress.hide();
    setEnabled(true);
  };
  try {
    const auto busy = StartWaitCtrl(TreeView1);
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    SaveAll();
    const IFreeNode program = GetProgramXML(node);
    TLEDScreenMgr& led = dm->LED();
    led.ToStream = nullptr;
    TProgramSender& sender = Sender();
    sender.FbIs485Net = FbIs485Net;
    // Checked and built before the parameter check talks to the card: a refused program changes nothing there.
    TProgramFrames frames = sender.PrepareProgram(GetScreenType(node), GetScreenID(node), node->Index() + 5, program);
    if (dm->Ini().ReadBool(QStringLiteral("Setting"), QStringLiteral("ScreenParamCheck"), true) &&
        !CheckScreenParam(led, ScreenDataOf(node)->XML(), [this] { return AskScreenParamMismatch(); })) {
      finish();
      return;
    }
    if (!sender.SendPrepared(frames)) {
      finish();
      return;
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  dm->ShowInfo(LangText(QStringLiteral("包返回信息/节目发送成功")));
}

void TfmMain::N6Click() {
  TfmSendProgram& dialog = SendProgramDialog();
  RunDeviceDialog(dialog, [this, &dialog] {
    dialog.ScreenXML = ScreenDocument();
    dialog.Sender = [this]() -> TProgramSender& {
      TProgramSender& sender = Sender();
      sender.FbIs485Net = FbIs485Net;
      return sender;
    };
    dialog.ProgramXML = [this](rz::TTreeNode* Node) { return GetProgramXML(Node); };
    dialog.SaveAll = [this] { SaveAll(); };
    dialog.AskMismatch = [this] { return AskScreenParamMismatch(); };
    // Below the toolbar, its right edge on the send button's.
    const QPoint right = btnSendProgram->mapToGlobal(QPoint(btnSendProgram->width(), 0));
    const int below = RzToolbar1->mapToGlobal(QPoint(0, RzToolbar1->height())).y();
    dialog.SetTopRight(QPoint(right.x(), below));
    dialog.SetTreeView(TreeView1);
  });
}

void TfmMain::miEditDeviceClick() {
  if (FDevicesFinding) return;
  ShowDialog(&EditDeviceDialog());
}

void TfmMain::miN32Click() {
  CheckLinkFree();
  // lifetime: the main window lives for the whole run; a device dialog is modal and stays up until its command ends
  TfrmSwitchPage& dialog = SwitchPageDialog();
  // Every opening starts at the first program, as the first one did: the program is chosen anew each time.
  dialog.RzSpinEdit1->SetIntValue(1);
  ShowDialog(&dialog);
}

void TfmMain::miN31Click() {
  // The upgrade may go to another port or address than the card in use.
  const QScopedValueRollback<bool> serving(FServingOtherCards, true);
  ShowDialog(&UpdateContentDialog());
}

TfrmEditDevice& TfmMain::EditDeviceDialog() {
  if (!frmEditDevice) {
    // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
    frmEditDevice = new TfrmEditDevice(this);
    frmEditDevice->OnDeviceMenuChanged = [this] { UpdateDeviceMenu(true); };
  }
  return *frmEditDevice;
}

TfrmSwitchPage& TfmMain::SwitchPageDialog() {
  if (!frmSwitchPage) frmSwitchPage = new TfrmSwitchPage(this);
  return *frmSwitchPage;
}

TfrmUpdateContent& TfmMain::UpdateContentDialog() {
  if (!frmUpdateContent) frmUpdateContent = new TfrmUpdateContent(this);
  return *frmUpdateContent;
}

}  // namespace tavrino
